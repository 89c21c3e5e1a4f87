// Device text: placement, national characters, the left-aligned
// continuation, turned text, the text extent, and one whole picture.

#include "tests/graphics/drivers/window/fixture.h"

#include <QRect>

#include <cmath>

namespace {

class TextTest : public wintest::WindowDriverTest {
protected:
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        ASSERT_EQ(open_small(), 0);
        begin();
        log.clear();
    }

    // A text from (x, y) along the base-line vector (dx, dy) with the up vector (ux, uy).
    void text(std::string_view characters, float x, float y, float dx, float dy, float ux, float uy)
    {
        move(x, y);
        code.reals(5, 5, {x + dx, y + dy, 0.0f});
        code.reals(5, 9, {x + ux, y + uy, 0.0f});
        code.text(1, characters);
    }

    // The box of the pixels of this colour in window 1, y upward.
    static QRect ink(const QColor& colour = kWhite)
    {
        const QImage* image = kirowin::window_image(1);
        QRect box;
        for (int y = 0; image != nullptr && y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                if (image->pixelColor(x, y) == colour)
                    box |= QRect(x, image->height() - 1 - y, 1, 1);
        return box;
    }

    // The width of a text as the extent control measures it, in pixels.
    int extent(std::string_view characters, float dx, float ux_up)
    {
        kiro::DriverBlock& block = kiro::DRVBLK();
        for (std::size_t k = 0; k < characters.size(); ++k)
            block.words[k] = static_cast<unsigned char>(characters[k]);
        block.params.fill(0);
        block.set_param(1, -static_cast<int>(characters.size()));
        block.set_real_param(2, dx);
        block.set_real_param(3, 0.0f);
        block.set_real_param(4, 0.0f);
        block.set_real_param(5, ux_up);
        block.control = 5 * 256 + 'J';
        kirowin::DRV072(kiro::DRVCTL);
        EXPECT_EQ(block.real_param(3), 0.0f);
        return static_cast<int>(std::lround(block.real_param(2) * 100.0f));
    }
};

TEST_F(TextTest, ATextStandsOnItsBaseLineFromItsStart)
{
    text("HELLO", 0.1f, 0.3f, 0.8f, 0.0f, 0.0f, 0.4f);
    ASSERT_EQ(calls("text"), std::vector<std::string>{"text 10,30 1 0 20 0 0 0: \"HELLO\""});
    const QRect box = ink();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left(), 10);
    EXPECT_LE(box.left(), 14);
    EXPECT_GE(box.top(), 30) << "capitals stand on the base line";
    EXPECT_LE(box.top(), 31);
    // The cell is 40 pixels: capitals are roughly two thirds of the em.
    EXPECT_GE(box.height(), 20);
    EXPECT_LE(box.height(), 30);
    const int width = extent("HELLO", 0.8f, 0.4f);
    EXPECT_LT(box.right(), 10 + width) << "the ink ends inside the measured width";
    EXPECT_GT(box.right(), 10 + width - 8);
}

TEST_F(TextTest, TheExtentMeasuresWithoutDrawing)
{
    const int width = extent("HELLO", 0.8f, 0.4f);
    EXPECT_GT(width, 50);
    EXPECT_TRUE(ink().isEmpty());
    EXPECT_EQ(extent("HELLO WORLD", 0.8f, 0.4f) > width, true);
    EXPECT_EQ(extent("HELLO", 0.8f, 0.0f), 0) << "no height, no text";
}

TEST_F(TextTest, ALeftAlignedTextGoesOnWhereThePreviousEnded)
{
    text("AB", 0.1f, 0.3f, 0.4f, 0.0f, 0.0f, 0.4f);
    const int width = extent("AB", 0.4f, 0.4f);
    // The next text comes without a move: it continues the first.
    code.reals(5, 5, {0.9f, 0.3f, 0.0f});
    code.reals(5, 9, {0.5f, 0.7f, 0.0f});
    code.text(1, "CD");
    const std::vector<std::string> texts = calls("text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "text " + std::to_string(10 + width) + ",30 1 0 20 0 0 0: \"CD\"");

    // Centred text starts half way along and is shifted back by half its width.
    log.clear();
    code.reals(4, 4, {0.5f, 0.0f});
    text("AB", 0.1f, 0.6f, 0.4f, 0.0f, 0.0f, 0.4f);
    ASSERT_EQ(calls("text").size(), 1u);
    const int along = static_cast<int>(10.5 + (40.0 - 0.3 * 20.0) * 0.5);
    EXPECT_EQ(calls("text")[0], "text " + std::to_string(along) + ",60 1 0 20 0 500 0: \"AB\"");
}

TEST_F(TextTest, NationalSetsReplaceTheTwelveCharacters)
{
    code.sub(8, 12, 5);
    text("#@[x", 0.1f, 0.3f, 0.8f, 0.0f, 0.0f, 0.4f);
    ASSERT_EQ(calls("text").size(), 1u);
    const std::string line = calls("text")[0];
    EXPECT_EQ(line.substr(line.find('"')), "\"\xa3\xe0\xb0x\"");
    log.clear();
    code.sub(8, 12, 200);  // above 11: set 11
    text("@", 0.1f, 0.6f, 0.8f, 0.0f, 0.0f, 0.4f);
    ASSERT_EQ(calls("text").size(), 1u) << testing::PrintToString(log);
    EXPECT_EQ(calls("text")[0].substr(calls("text")[0].find('"')), "\"\xc9\"");
}

TEST_F(TextTest, ATurnedTextRisesFromItsBaseLinePoint)
{
    text("TURN", 1.5f, 0.1f, 0.0f, 0.8f, -0.4f, 0.0f);
    ASSERT_EQ(calls("text"), std::vector<std::string>{"text 150,10 1 0 20 0 0 900: \"TURN\""});
    const QRect box = ink();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_LE(box.right(), 151) << "the letters lie left of a text going up";
    EXPECT_GE(box.left(), 150 - 30);
    EXPECT_GE(box.top(), 10);
    EXPECT_LE(box.top(), 14);
}

TEST_F(TextTest, ATextTooSmallIsNotDrawnButThePointMoves)
{
    text("tiny", 0.1f, 0.3f, 0.8f, 0.0f, 0.0f, 0.01f);
    EXPECT_TRUE(calls("text").empty());
    EXPECT_TRUE(ink().isEmpty());
    draw(0.9f, 0.9f);
    flush();
    EXPECT_EQ(calls("polyline"), std::vector<std::string>{"polyline 1 1 0: 90,30 90,90"});
}

// One whole picture, written beside the test as window_picture.png to look at.
TEST_F(TextTest, AWholePicture)
{
    kirowin::reset_for_tests();
    options({0, 0, 0, 481, 0, 321, 1, 0, 1});
    ASSERT_EQ(code.open(wintest::kCode), 0);
    code.reals(4, 9, {1.5f, 0.75f, 1.0f, 0.5f, 1.0f, 0.5f});
    code.reals(4, 11, {1.5f, 0.75f, 1.0f, 0.5f, 1.0f, 0.5f});
    begin();
    // A patterned and a solid face with their outlines.
    colour(9);
    code.sub(8, 11, 130);
    move(0.1f, 0.1f);
    draw(0.6f, 0.1f);
    draw(0.6f, 0.5f);
    draw(0.1f, 0.5f);
    draw(0.1f, 0.1f);
    code.sub(8, 11, 0);
    colour(2);
    code.sub(8, 11, 1);
    move(0.35f, 0.3f);
    draw(0.9f, 0.3f);
    draw(0.7f, 0.7f);
    draw(0.35f, 0.3f);
    code.sub(8, 11, 0);
    colour(1);
    code.sub(12, 2, 20);
    move(0.35f, 0.3f);
    draw(0.9f, 0.3f);
    draw(0.7f, 0.7f);
    draw(0.35f, 0.3f);
    // Dashed and dotted lines.
    code.sub(12, 2, 0);
    for (int type = 3; type <= 5; ++type) {
        code.sub(8, 1, static_cast<std::uint32_t>(type));
        colour(type + 1);
        move(1.0f, 0.1f * static_cast<float>(type - 2));
        draw(1.45f, 0.1f * static_cast<float>(type - 2));
    }
    code.sub(8, 1, 1);
    // Markers of every type.
    colour(4);
    code.reals(4, 6, {0.04f});
    for (int type = 0; type <= 8; ++type) {
        move(0.1f + 0.1f * static_cast<float>(type), 0.85f);
        code.sub(8, 0, static_cast<std::uint32_t>(type));
    }
    // Texts: left, turned and in another face.
    colour(1);
    text("KIRO-F window", 0.1f, 0.62f, 0.6f, 0.0f, 0.0f, 0.12f);
    code.sub(8, 13, 9);
    colour(10);
    text("Arial italic", 1.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.1f);
    code.sub(8, 13, 6);
    text("Up", 1.4f, 0.55f, 0.0f, 0.3f, -0.1f, 0.0f);
    end();
    const QImage* image = kirowin::window_image(1);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->save("window_picture.png"));
    EXPECT_GT(count(kRed), 1000);
    EXPECT_GT(count(QColor(35, 107, 142)), 1000);
}

}  // namespace
