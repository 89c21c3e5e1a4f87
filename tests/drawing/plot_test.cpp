#include "drawing/drawing.h"
#include "tests/picture/fixture.h"

#include "foundation/utility/jurvak.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(ScaleRowTest, ShowsStandardScalesAsOneToNAndOthersInFixedOrExponentForm)
{
    struct Case {
        float scale;
        int standard;
        const char* row;
    };
    const Case cases[] = {
        // clang-format off
        {200.0F, 0, "SCALE        1:  200"},  // w = 5: the number in 5 characters
        {60.0F, 0, "SCALE         1:  60"},
        {1000.0F, 0, "SCALE       1:  1000"},
        {1.0F, 0, "SCALE          1:  1"},
        {0.2F, 1, "SCALE          0.200"},  // w = 3: three decimals in 6 characters
        {0.5F, 1, "SCALE          0.500"},
        {25.0F, 1, "SCALE          25.00"},  // w = 4: two decimals in 6 characters
        {0.05F, 1, "SCALE         0.0500"},  // w = -4: four decimals in 7 characters
        {1.0E12F, 1, "SCALE      0.100E+13"},  // a fixed field of 17 characters: exponent form
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", standard flag " << c.standard);
        const std::string row = drawing::scale_row(c.scale, c.standard);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(row.size(), 20U);
    }
}

TEST(ScaleRowTest, LeavesTheRowOutWithoutAScale)
{
    EXPECT_EQ(drawing::scale_row(0.0F, 0), "");
    EXPECT_EQ(drawing::scale_row(-2.0F, 1), "");
}

}  // namespace

namespace {

class TitleBlockTest : public picturetest::PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        std::tm clock{};
        clock.tm_mday = 2;
        clock.tm_year = 126;
        jurvak::set_time_for_tests(clock);
        start(90);
        ASSERT_EQ(ylda::INIDEV(), 0);
        hardcopy.clear();
    }
    // Draws the block of width 2 and returns the instructions the device got.
    std::vector<std::string> draw(int orientation, std::array<float, 3>& axis, std::array<float, 4>& area)
    {
        const std::array<std::string, 4> lines{"First", "", "Third", ""};
        kiro::BGNPIC(1);
        drawing::PLTTIT(2.0F, 200.0F, 0, 10, 0, 2, 0, lines, 24, 4, "TARNO", "QUBRIX", "7.4-03", orientation, axis, area);
        kiro::ENDPIC();
        kiro::SNDINS();
        return hardcopy.instructions();
    }
};

// The points of the pen's moves and draws ("5.1 x y z", "5.3 x y z").
struct Pen {
    bool draw;
    float x;
    float y;
};
std::vector<Pen> pens(const std::vector<std::string>& instructions)
{
    std::vector<Pen> out;
    for (const std::string& text : instructions) {
        std::istringstream in(text);
        std::string code;
        Pen p{};
        if (in >> code >> p.x >> p.y && (code == "5.1" || code == "5.3")) {
            p.draw = code == "5.3";
            out.push_back(p);
        }
    }
    return out;
}

// Whether a stroke point lies in the rectangle x0 <= x < x1, y0 <= y < y1.
bool ink_in(const std::vector<Pen>& points, float x0, float x1, float y0, float y1)
{
    return std::any_of(points.begin(), points.end(),
                       [&](const Pen& p) { return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1; });
}

TEST_F(TitleBlockTest, DrawsTheFrameAndPlacesAxisAndAreaInBothOrientations)
{
    struct Case {
        int orientation;
        std::array<std::array<float, 2>, 5> frame;
        std::array<float, 3> axis;
        std::array<float, 4> area;
    };
    const Case cases[] = {
        {1, {{{0, 0}, {0, 2.8F}, {2, 2.8F}, {2, 0}, {0, 0}}}, {0.3F, 0.6F, 0.2F}, {0, 2, 0.8F, 2.8F}},
        {0, {{{0, 2}, {2.8F, 2}, {2.8F, 0}, {0, 0}, {0, 2}}}, {0.6F, 1.7F, 0.2F}, {0.8F, 2.8F, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation);
        hardcopy.clear();
        std::array<float, 3> axis{};
        std::array<float, 4> area{};
        const std::vector<Pen> points = pens(draw(c.orientation, axis, area));
        ASSERT_GE(points.size(), 5U);
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(points[k].draw, k != 0);
            EXPECT_NEAR(points[k].x, c.frame[k][0], 1e-5);
            EXPECT_NEAR(points[k].y, c.frame[k][1], 1e-5);
        }
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(axis[k], c.axis[k], 1e-5);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(area[k], c.area[k], 1e-5);
    }
}

TEST_F(TitleBlockTest, LeavesOutEmptyTextLinesAndRowsWithoutAValue)
{
    std::array<float, 3> axis{};
    std::array<float, 4> area{};
    const std::vector<Pen> points = pens(draw(1, axis, area));
    // Text lines 1 and 3 at y 0.7 and 0.5 (0.05 high); 2 and 4 are empty.
    EXPECT_TRUE(ink_in(points, 0.7F, 2.0F, 0.7F, 0.75F));
    EXPECT_FALSE(ink_in(points, 0.7F, 2.0F, 0.6F, 0.65F));
    EXPECT_TRUE(ink_in(points, 0.7F, 2.0F, 0.5F, 0.55F));
    EXPECT_FALSE(ink_in(points, 0.7F, 2.0F, 0.4F, 0.45F));
    // Rows of 0.025: SUP.EL.TYPE at 0.2 and SUP.EL.LEVEL at 0.1 shown;
    // SUP.EL.INDEX at 0.15 and LOADCASE at 0.05 have no value.
    EXPECT_TRUE(ink_in(points, 0.01F, 0.59F, 0.2F, 0.225F));
    EXPECT_FALSE(ink_in(points, 0.01F, 0.59F, 0.15F, 0.175F));
    EXPECT_TRUE(ink_in(points, 0.01F, 0.59F, 0.1F, 0.125F));
    EXPECT_FALSE(ink_in(points, 0.01F, 0.59F, 0.05F, 0.075F));
}

}  // namespace
