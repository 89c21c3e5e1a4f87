// Drawing: the point buffer and its flush rules, line types and widths,
// polygons, markers, cell rows, the drawing modes and the saved state.

#include "tests/graphics/drivers/window/fixture.h"

#include <cmath>

namespace {

// Begins each test with a small window open and a picture begun, where one unit is 100 pixels and
// y counts upward: 0.1, 0.2 is logged as 10,20, and pixel() takes the same coordinates. The log is
// emptied after the opening calls, so calls() returns just what the test itself causes.
class DrawingTest : public wintest::WindowDriverTest {
protected:
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        ASSERT_EQ(open_small(), 0);
        begin();
        log.clear();
    }

    // The number of points of a logged polyline or polygon.
    static int points_of(const std::string& line)
    {
        // Each point is written as x,y, so the commas after the colon count the points: "10,20
        // 90,20 90,80" has three. The part before the colon holds the attributes and is cut off
        // first.
        const std::string list = line.substr(line.find(':') + 1);
        return static_cast<int>(std::count(list.begin(), list.end(), ','));
    }
};

TEST_F(DrawingTest, ALineLandsOnThePixelsOfTheWindowsUnitSquare)
{
    move(0.1f, 0.2f);
    draw(0.9f, 0.2f);
    draw(0.9f, 0.8f);
    end();
    ASSERT_EQ(calls("polyline"), std::vector<std::string>{"polyline 1 1 0: 10,20 90,20 90,80"});
    EXPECT_EQ(pixel(50, 20), kWhite);
    EXPECT_EQ(pixel(90, 50), kWhite);
    EXPECT_EQ(pixel(50, 21), kBlack);
    EXPECT_EQ(pixel(50, 50), kBlack);
}

TEST_F(DrawingTest, AViewportAndAWindowScaleThePoints)
{
    // Each axis has an extent followed by a centre: 0.5 around 0.25 spans 0 to 0.5 in x, and 0.5
    // around 0.75 spans 0.5 to 1 in y. With the window below, the point 10,10 becomes 0.5,1.0 and
    // is logged as 50,100.
    code.reals(4, 9, {0.5f, 0.25f, 0.5f, 0.75f, 1.0f, 0.5f});   // the left top quarter
    code.reals(4, 11, {10.0f, 5.0f, 10.0f, 5.0f, 1.0f, 0.5f});  // 0..10 in both
    begin();
    move(0.0f, 0.0f);
    draw(10.0f, 10.0f);
    end();
    EXPECT_EQ(calls("polyline"), std::vector<std::string>{"polyline 1 1 0: 0,50 50,100"});
}

TEST_F(DrawingTest, TwoHundredAndFiftyDrawsGiveTwoPolylinesThatJoin)
{
    // The move and 250 draws make 251 points. A full buffer goes out at 200, and its last point is
    // repeated as the first of the next polyline so that no gap appears: 200 + 52 is 251 + 1.
    // Steps of 0.4 pixel also show that neighbours on the same pixel are kept.
    move(0.0f, 0.5f);
    for (int k = 1; k <= 250; ++k)
        draw(0.004f * static_cast<float>(k), 0.5f);
    end();
    const std::vector<std::string> lines = calls("polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(points_of(lines[0]), 200);
    EXPECT_EQ(points_of(lines[1]), 52);
    // The text after the last space is the final point. The second line is cut to the same length
    // after its colon, so the two points compare as plain text.
    const std::string last_of_first = lines[0].substr(lines[0].rfind(' ') + 1);
    const std::string first_of_second = lines[1].substr(lines[1].find(": ") + 2, last_of_first.size());
    EXPECT_EQ(first_of_second, last_of_first);
}

TEST_F(DrawingTest, AChangeOfColourWidthOrTypeDrawsWhatCameBefore)
{
    move(0.1f, 0.5f);
    draw(0.5f, 0.5f);
    // Points are buffered without their attributes, so a change must first put out what is
    // waiting, or the earlier stroke would take the new colour. The current point, 50,50, then
    // opens the next polyline. The three numbers in the log are colour, line type and width.
    colour(2);
    draw(0.9f, 0.5f);
    code.sub(12, 2, 40);  // width 4
    draw(0.9f, 0.9f);
    code.sub(8, 1, 4);  // dashes
    draw(0.1f, 0.9f);
    code.sub(8, 1, 11);  // above 10: solid
    // The change of type just above has already put out the dashed line. The lone current point
    // left in the buffer makes no stroke, so this flush adds no fifth entry.
    flush();
    EXPECT_EQ(calls("polyline"),
              (std::vector<std::string>{"polyline 1 1 0: 10,50 50,50", "polyline 2 1 0: 50,50 90,50",
                                        "polyline 2 1 4: 90,50 90,90", "polyline 2 4 4: 90,90 10,90"}));
    EXPECT_EQ(pixel(30, 50), kWhite);
    EXPECT_EQ(pixel(70, 50), kRed);
}

TEST_F(DrawingTest, LineWidthsFromBothInstructions)
{
    struct Case {
        int opcode;
        int value;
        int width;
    };
    // Opcode 12 counts in tenths and drops the fraction: 45 gives 4, a result of 1 is drawn as 0
    // (19), and 200 is held at 6. Opcode 8 stays at 0 up to 140, jumps to 2 at 141 and passes 6
    // freely: 400 gives 12.
    for (const Case& c : {Case{8, 100, 0}, Case{8, 140, 0}, Case{8, 141, 2}, Case{8, 167, 3}, Case{8, 400, 12},
                          Case{12, 10, 0}, Case{12, 19, 0}, Case{12, 20, 2}, Case{12, 45, 4}, Case{12, 200, 6}}) {
        log.clear();
        code.sub(c.opcode, 2, static_cast<std::uint32_t>(c.value));
        move(0.1f, 0.1f);
        draw(0.2f, 0.2f);
        // Without this the line would stay in the buffer until the next case changes the width,
        // after the log was cleared, and that case would then find two polylines.
        flush();
        const std::vector<std::string> lines = calls("polyline");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, lines[0].find(':')), "polyline 1 1 " + std::to_string(c.width))
            << c.opcode << ".2 " << c.value;
    }
}

TEST_F(DrawingTest, LineTypeZeroDrawsNothingAndTypeTwoOnlyTheLastPoint)
{
    code.sub(8, 1, 0);
    move(0.1f, 0.3f);
    draw(0.9f, 0.3f);
    code.sub(8, 1, 2);
    move(0.1f, 0.6f);
    draw(0.5f, 0.6f);
    draw(0.9f, 0.6f);
    end();
    EXPECT_EQ(pixel(50, 30), kBlack);
    EXPECT_EQ(pixel(50, 60), kBlack);
    EXPECT_EQ(pixel(10, 60), kBlack);
    EXPECT_EQ(pixel(90, 60), kWhite);
    // Counts over the whole picture, so it also rules out stray pixels of the type 0 line and the
    // first points of the type 2 line.
    EXPECT_EQ(count(kWhite), 1);
}

TEST_F(DrawingTest, ALineOfNoLengthIsADot)
{
    // The dot of a stroke font's "." or ";".
    move(0.5f, 0.5f);
    // Both ends fall on the same pixel. The stroke must still reach the window and set that pixel
    // instead of being dropped as empty.
    draw(0.5f, 0.5f);
    end();
    EXPECT_EQ(pixel(50, 50), kWhite);
    EXPECT_EQ(count(kWhite), 1);
}

TEST_F(DrawingTest, PolygonsFillEvenOddAndPatternedOnesGetABackgroundOutline)
{
    // A solid square with a square hole (even-odd), in red.
    colour(2);
    code.sub(8, 11, 1);
    // The path runs round the outer square, crosses to the inner one, goes round it and returns
    // the same way. The crossing is traced twice and so cancels under the even-odd rule; a ray
    // from 50,50 meets two edges and stays outside, one from 20,50 an odd number.
    move(0.1f, 0.1f);
    // clang-format off
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{
             {0.9f, 0.1f}, {0.9f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.1f}, {0.4f, 0.4f}, {0.6f, 0.4f}, {0.6f, 0.6f},
             {0.4f, 0.6f}, {0.4f, 0.4f}, {0.1f, 0.1f}})
        draw(x, y);
    // clang-format on
    code.sub(8, 11, 0);
    EXPECT_EQ(pixel(20, 50), kRed);
    EXPECT_EQ(pixel(50, 50), kBlack) << "the hole";
    EXPECT_EQ(pixel(10, 50), kRed) << "the outline in the colour";

    // A pattern: filled in the colour, outlined in the background.
    code.sub(8, 11, 130);
    // This square lies from pixel 110 to 190, clear of the first one, so the colours checked here
    // can't come from the red fill before it.
    move(1.1f, 0.1f);
    draw(1.9f, 0.1f);
    draw(1.9f, 0.9f);
    draw(1.1f, 0.9f);
    draw(1.1f, 0.1f);
    code.sub(8, 11, 0);
    EXPECT_EQ(pixel(150, 50), kRed);
    // A pixel on the left edge: the outline goes over the fill, and here it is in the background
    // colour.
    EXPECT_EQ(pixel(110, 50), kBlack);
    const std::vector<std::string> polygons = calls("polygon");
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_EQ(polygons[1].substr(0, polygons[1].find(':')), "polygon 2 130");
    EXPECT_TRUE(calls("polyline").empty()) << "the outlines were collected, not drawn";
}

TEST_F(DrawingTest, APolygonOfManyPointsIsFilledWhole)
{
    colour(3);
    code.sub(8, 11, 1);
    const int n = 600;
    // A circle of radius 45 pixels around 100,50. The last call, with k equal to n, gives the
    // starting point again and closes the shape.
    const auto at = [&](int k) {
        const double a = 2.0 * 3.14159265358979 * k / n;
        return std::pair<float, float>{static_cast<float>(1.0 + 0.45 * std::cos(a)),
                                       static_cast<float>(0.5 + 0.45 * std::sin(a))};
    };
    move(at(0).first, at(0).second);
    for (int k = 1; k <= n; ++k)
        draw(at(k).first, at(k).second);
    code.sub(8, 11, 0);
    const std::vector<std::string> polygons = calls("polygon");
    ASSERT_EQ(polygons.size(), 1u);
    // The 601 points given come out as 600 because the closing one coincides with the first. The
    // polygon is not split at 200 as a polyline is, since pieces would fill as separate shapes.
    EXPECT_EQ(points_of(polygons[0]), n);
    // Points on the far side of the circle are inside: the shape is whole.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{60, 50}, {140, 50}, {100, 10}, {100, 90}, {70, 20}})
        EXPECT_EQ(pixel(x, y), kGreen) << x << "," << y;
}

TEST_F(DrawingTest, MarkersHaveTheirShapesAndAtLeastTheSmallSize)
{
    // Size 0: drawn 2.5 mm large.
    code.reals(4, 6, {0.0f});
    move(0.5f, 0.5f);
    code.sub(8, 0, 5);  // square
    const std::vector<std::string> square = calls("polyline");
    ASSERT_EQ(square.size(), 1u);
    EXPECT_EQ(points_of(square[0]), 5);
    // Its side is 4q with q a quarter of the full size in pixels.
    const QImage* image = kirowin::window_image(1);
    ASSERT_NE(image, nullptr);
    code.control(4, 'A', {0, 1, 4, 81});
    // The block gives the length of a unit in metres. If a unit were 25 mm, 2.5 mm would be 10
    // pixels, q would be 2 after truncation and the side 8, a little under the full size.
    const double mm_per_unit = kiro::DRVBLK().real_word(84) * 1000.0;
    const int full = static_cast<int>(2.5 / mm_per_unit * 100.0);
    const int q = full / 4;
    // With q at 0 the five corners would coincide and the comparison below would prove nothing
    // about the shape.
    ASSERT_GT(q, 0);
    EXPECT_EQ(square[0], "polyline 1 1 0: " + std::to_string(50 - 2 * q) + "," + std::to_string(50 - 2 * q) + " " +
                             std::to_string(50 + 2 * q) + "," + std::to_string(50 - 2 * q) + " " +
                             std::to_string(50 + 2 * q) + "," + std::to_string(50 + 2 * q) + " " +
                             std::to_string(50 - 2 * q) + "," + std::to_string(50 + 2 * q) + " " +
                             std::to_string(50 - 2 * q) + "," + std::to_string(50 - 2 * q));
    EXPECT_EQ(pixel(50 + 2 * q, 50), kWhite);

    // Type 8 and above: a plus with a cross over it, four strokes.
    log.clear();
    // 0.2 is 20 pixels, so q is 5 and the strokes reach 2q, or 10 pixels, from 50,50. The
    // diagonals go as far on both axes, to the corners of that square.
    code.reals(4, 6, {0.2f});
    code.sub(8, 0, 9);
    const std::vector<std::string> star = calls("polyline");
    ASSERT_EQ(star.size(), 4u);
    EXPECT_EQ(star[0], "polyline 1 1 0: 50,40 50,60");
    EXPECT_EQ(star[2], "polyline 1 1 0: 40,40 60,60");
}

TEST_F(DrawingTest, EraseModeIgnoresColoursAndDrawsInTheBackground)
{
    colour(2);
    code.sub(12, 2, 30);
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    // Ends the first picture so that the red line is really in the window before erase mode is
    // switched on.
    end();
    ASSERT_EQ(pixel(50, 50), kRed);
    code.words(kiro::instruction(13, 3, 1), {});  // erase on
    begin();
    colour(2);
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    end();
    EXPECT_EQ(calls("polyline").back().substr(0, calls("polyline").back().find(':')), "polyline 0 1 0");
    EXPECT_EQ(pixel(50, 50), kBlack);
}

TEST_F(DrawingTest, HighlightDrawsEverythingInTheHighlightColour)
{
    code.words(kiro::instruction(13, 4, 1), {4});
    begin();
    colour(2);
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    // Switching the override off must first put out the waiting line in blue. The pixel is read
    // straight afterwards with no flush between, so it depends on that order.
    code.words(kiro::instruction(13, 4, 0), {});
    EXPECT_EQ(pixel(50, 50), kBlue);
    colour(2);
    move(0.1f, 0.3f);
    draw(0.9f, 0.3f);
    end();
    EXPECT_EQ(pixel(50, 30), kRed) << "the override is off again";
}

TEST_F(DrawingTest, CellRowsGoThroughTheColourTable)
{
    // The first two values are the starting x and y, and one colour index per pixel follows. 120
    // cells from x 5 end at 5 + 119, or 124.
    std::vector<std::int32_t> row = {5, 60};
    for (int k = 0; k < 120; ++k)
        row.push_back(k % 2 == 0 ? 2 : 999);  // above the highest index: 1
    kiro::pack_operands(11, 6, std::span<const std::int32_t>(row));
    kirowin::DRV072(kiro::DRVBUF);
    EXPECT_EQ(calls("cells").size(), 1u);
    EXPECT_EQ(pixel(5, 60), kRed);
    EXPECT_EQ(pixel(6, 60), kWhite);
    EXPECT_EQ(pixel(124, 60), kWhite);
    EXPECT_EQ(pixel(125, 60), kBlack);
    EXPECT_EQ(pixel(5, 61), kBlack);

    // In erase mode the row is a line in the background.
    code.words(kiro::instruction(13, 3, 1), {});
    kiro::pack_operands(11, 6, std::span<const std::int32_t>(row));
    kirowin::DRV072(kiro::DRVBUF);
    // The indices no longer matter in erase mode, so one stroke from the first cell to the last
    // does for the row.
    EXPECT_EQ(calls("polyline").back(), "polyline 0 1 0: 5,60 124,60");
    EXPECT_EQ(pixel(5, 60), kBlack);
}

TEST_F(DrawingTest, SaveAndRestoreKeepTheAttributes)
{
    colour(3);
    code.sub(12, 2, 30);
    // No move has come yet, so the point saved with colour 3 and width 3 is 0,0.
    code.words(kiro::instruction(13, 2, 1), {});  // save
    colour(4);
    code.sub(12, 2, 60);
    move(0.1f, 0.5f);
    draw(0.2f, 0.5f);
    code.words(kiro::instruction(13, 2, 0), {});  // restore: the buffer goes first
    draw(0.9f, 0.9f);
    flush();
    // The pen goes on from the current point saved with the attributes.
    EXPECT_EQ(calls("polyline"),
              (std::vector<std::string>{"polyline 4 1 6: 10,50 20,50", "polyline 3 1 3: 0,0 90,90"}));
}

}  // namespace

namespace {

class ArcTest : public wintest::WindowDriverTest {};

TEST_F(ArcTest, AnArcIsComputedButNotDrawnAndThePenGoesOnFromItsEnd)
{
    ASSERT_EQ(open_small(), 0);
    begin();
    log.clear();
    move(0.9f, 0.5f);                      // start
    code.reals(5, 5, {0.5f, 0.9f, 0.0f});  // end
    code.reals(5, 9, {0.5f, 0.5f, 0.0f});  // centre
    code.sub(8, 8, 0);
    draw(0.1f, 0.5f);
    flush();
    // The arc is logged by the box round its circle: centre 50,50 and radius 40 give the left top
    // corner 10,90 and the side 80.
    ASSERT_EQ(calls("arc"), std::vector<std::string>{"arc 10,90 80 0 5760 1"});
    EXPECT_EQ(calls("polyline"), std::vector<std::string>{"polyline 1 1 0: 50,90 10,50"});
    // A diagonal over 40 columns has 41 pixels, so one pixel of a drawn arc away from the line
    // would break the count.
    EXPECT_EQ(count(kWhite), 41) << "only the line";
}

}  // namespace
