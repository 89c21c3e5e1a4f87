// What lands on paper: pictures rendered back from the PDF files the driver
// prints to through its test seam, the quarter turn, line widths and texts.

#include "tests/graphics/drivers/printer/fixture.h"

#include <cmath>

namespace {

using prntest::PrinterDriverTest;

// A4 in millimetres, and the margins of one millimetre in pixels.
constexpr int kWidthMm = 210;
constexpr int kHeightMm = 297;

class PageTest : public PrinterDriverTest {
protected:
    void SetUp() override
    {
        PrinterDriverTest::SetUp();
        if (!have_poppler())
            GTEST_SKIP() << "pdftoppm is not installed (tools/install-deps.sh)";
    }
};

TEST_F(PageTest, APictureLandsInsideTheMarginAtTheDriversPixels)
{
    ASSERT_EQ(open(), 0);
    begin();
    code.sub(12, 2, 40);  // width 4
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    code.sub(12, 2, 0);
    colour(2);  // red
    code.sub(8, 11, 1);
    move(0.2f, 0.7f);
    draw(0.4f, 0.7f);
    draw(0.4f, 0.9f);
    draw(0.2f, 0.9f);
    draw(0.2f, 0.7f);
    code.sub(8, 11, 0);
    end();
    release();
    ASSERT_EQ(jobs(), std::vector<std::string>{"job-1.pdf"});
    EXPECT_EQ(info(1, "Pages"), "1");
    EXPECT_EQ(info(1, "Title"), "KIRO Printer");

    const QImage image = page(1);
    ASSERT_FALSE(image.isNull());
    // The page's pixels, as the printer reports them; one millimetre of margin.
    const int mx = image.width() / kWidthMm;
    const int my = image.height() / kHeightMm;
    const int unit = std::min(image.width() - 2 * mx - 1, image.height() - 2 * my - 1);
    const auto page_x = [&](double x) { return static_cast<int>(std::floor(x * unit + 0.5)) + mx; };
    const auto page_y = [&](double y) { return image.height() - static_cast<int>(std::floor(y * unit + 0.5)) - my; };

    // The line is 4 widths of 2 pixels thick, across the middle.
    const QRect line = ink(image, QRect(page_x(0.5), page_y(0.5) - 20, 1, 41));
    EXPECT_EQ(line.height(), 8) << line.top() << ".." << line.bottom();
    EXPECT_NEAR(line.center().y(), page_y(0.5), 1);
    EXPECT_TRUE(dark(image, page_x(0.11), page_y(0.5)));
    EXPECT_TRUE(white(image, page_x(0.09), page_y(0.5)));
    EXPECT_TRUE(white(image, page_x(0.91), page_y(0.5)));
    // The square is filled red.
    for (const auto& [x, y] : {std::pair{0.21, 0.71}, std::pair{0.3, 0.8}, std::pair{0.39, 0.89}})
        EXPECT_EQ(image.pixelColor(page_x(x), page_y(y)), QColor(255, 0, 0)) << x << "," << y;
    EXPECT_TRUE(white(image, page_x(0.45), page_y(0.8)));
    EXPECT_TRUE(white(image, page_x(0.3), page_y(0.95)));
}

TEST_F(PageTest, TheAskedOrientationTurnsThePictureAQuarterTurnOnPaperOfTheOtherShape)
{
    struct Case {
        const char* name;
        bool landscape_paper;
        int orientation;
        int turn;  // 0, 1 x runs up the page, -1 x runs down
    };
    // clang-format off
    const Case cases[] = {
        {"portrait on portrait paper", false, 1, 0},
        {"landscape on portrait paper", false, 2, -1},
        {"portrait on landscape paper", true, 1, 1},
        {"landscape on landscape paper", true, 2, 0},
        {"no orientation on landscape paper", true, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kiroprn::reset_for_tests();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ASSERT_EQ(open(c.orientation, 0, c.landscape_paper), 0);
        begin();
        // An L: a long stroke along x and a short one along y, from near the origin.
        code.sub(12, 2, 40);
        move(0.05f, 0.05f);
        draw(0.45f, 0.05f);
        move(0.05f, 0.05f);
        draw(0.05f, 0.25f);
        end();
        release();
        const QImage image = page(1);
        ASSERT_FALSE(image.isNull());
        // The page's W and H turn with the picture.
        const bool turned = c.turn != 0;
        const int hres = image.width();
        const int vres = image.height();
        const int hmm = c.landscape_paper ? kHeightMm : kWidthMm;
        const int vmm = c.landscape_paper ? kWidthMm : kHeightMm;
        const int w = turned ? vres : hres;
        const int h = turned ? hres : vres;
        const int mx = turned ? vres / vmm : hres / hmm;
        const int my = turned ? hres / hmm : vres / vmm;
        const int unit = std::min(w - 2 * mx - 1, h - 2 * my - 1);
        const auto at = [&](double x, double y) {
            const int px = static_cast<int>(std::floor(x * unit + 0.5));
            const int py = static_cast<int>(std::floor(y * unit + 0.5));
            switch (c.turn) {
            case 1:
                return QPoint(h - py - mx, w - px - my);
            case -1:
                return QPoint(py + mx, px + my);
            default:
                return QPoint(px + mx, h - py - my);
            }
        };
        for (const double along : {0.15, 0.3, 0.44}) {
            const QPoint p = at(along, 0.05);
            EXPECT_TRUE(dark(image, p.x(), p.y())) << "x " << along << " at " << p.x() << "," << p.y();
        }
        const QPoint up = at(0.05, 0.2);
        EXPECT_TRUE(dark(image, up.x(), up.y())) << "y at " << up.x() << "," << up.y();
        const QPoint beyond = at(0.5, 0.05);
        EXPECT_TRUE(white(image, beyond.x(), beyond.y()));
        const QPoint off = at(0.2, 0.2);
        EXPECT_TRUE(white(image, off.x(), off.y()));
    }
}

TEST_F(PageTest, ATextTurnsWithThePage)
{
    ASSERT_EQ(open(1, 0, true), 0);  // portrait asked on landscape paper: x runs up the page
    begin();
    move(0.1f, 0.1f);
    code.reals(5, 5, {0.6f, 0.1f, 0.0f});
    code.reals(5, 9, {0.1f, 0.2f, 0.0f});
    code.text(1, "KIRO PRINTER");
    end();
    release();
    const QImage image = page(1);
    ASSERT_FALSE(image.isNull());
    const QRect box = ink(image, image.rect());
    ASSERT_FALSE(box.isEmpty());
    // Along the page's height, and in the right part of the page (driver y
    // runs from right to left).
    EXPECT_GT(box.height(), 4 * box.width());
    EXPECT_GT(box.left(), image.width() / 2);
}

TEST_F(PageTest, ARowOfPatternCellsLiesAlongTheDriversXOnAnyPage)
{
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "upright");
        kiroprn::reset_for_tests();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ASSERT_EQ(open(1, 0, turned), 0);  // portrait asked: turned on landscape paper
        begin();
        kiro::DriverBlock& block = kiro::DRVBLK();
        constexpr int kCells = 100;
        block.words[0] = kiro::instruction(11, 6, kCells + 2);
        block.set_int(2, 300);  // driver pixels
        block.set_int(3, 400);
        for (int k = 0; k < kCells; ++k)
            block.set_int(4 + k, 1);
        block.word_count = kCells + 3;
        block.status = 0;
        kiroprn::DRV006(kiro::DRVBUF);
        end();
        release();
        const QImage image = page(1);
        ASSERT_FALSE(image.isNull());
        const QRect box = ink(image, image.rect());
        // One printer pixel wide; the renderer may round an image's edge
        // out by a pixel.
        const QSize expected = turned ? QSize(1, kCells) : QSize(kCells, 1);
        EXPECT_NEAR(box.width(), expected.width(), 1);
        EXPECT_NEAR(box.height(), expected.height(), 1);
    }
}

}  // namespace
