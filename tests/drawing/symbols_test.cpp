/*
 * Checks node, element and direction symbols by the pen strokes that reach a capture display.
 * SetUp opens the display and then projects the node p to get the origin; each drawing test hands
 * its call to a helper that returns the strokes relative to that origin. Expected positions are
 * symbol sizes in millimetres turned into window units, or model points sent through the same
 * projection. The last test checks that codes outside the tables stop the run and that a valid
 * option is stored.
 */
#include "tests/drawing/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

using drawingtest::DrawingTest;

class SymbolsTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        open_display();
        origin = window(p);
    }

    struct Stroke {
        // False for a move, which places the pen without leaving a line.
        bool draw;
        float x;  // window units, relative to the symbol's origin
        float y;
    };
    // The strokes drawn by f. The kernel holds back the last point of a
    // line until more comes: a short stroke in the corner pushes it out.
    std::vector<Stroke> strokes(const std::function<void()>& f)
    {
        // Sends out a point still held from earlier drawing, so that the clear removes it and it
        // is not counted as part of f.
        kirotest::push_held_point();
        display.clear();
        f();
        kirotest::push_held_point();
        std::vector<Stroke> out;
        for (const kirotest::PenPoint& p : kirotest::pen_points(display.instructions()))
            if (p.x > 0.01F)
                out.push_back({p.line, p.x - origin[0], p.y - origin[1]});
        return out;
    }

    // Projects a model point with transformation 1. The result is absolute, so tests subtract
    // origin before comparing it with strokes.
    std::array<float, 3> window(std::array<float, 3> q) const
    {
        std::array<float, 3> w{};
        ylda::TRNPNT(ylda::transformation(1), q, w);
        return w;
    }

    const std::array<float, 3> p{0.5F, 0.5F, 0.5F};
    std::array<float, 3> origin{};
    // This is 0.004, so a symbol of size 4 is 0.016 window units wide.
    const float mm = 0.001F / 0.25F;  // window units per millimetre on the capture display
};

TEST_F(SymbolsTest, NodeSymbolsAreDrawnFromTheirStrokesAtTheirSize)
{
    // Code 2, a square of one symbol unit around the node.
    std::vector<Stroke> s = strokes([&] { drawing::NDSYMB(2, 4.0F, p); });
    const float h = 0.5F * 4.0F * mm;
    std::vector<std::array<float, 2>> ends;
    // Moves are left out. Four drawn ends make the closed square, so the pen starts at (h, h),
    // here (0.008, 0.008), and comes back to it.
    for (const Stroke& k : s)
        if (k.draw)
            ends.push_back({k.x, k.y});
    const std::vector<std::array<float, 2>> corners{{h, -h}, {-h, -h}, {-h, h}, {h, h}};
    ASSERT_EQ(ends.size(), corners.size());
    for (std::size_t k = 0; k < corners.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(ends[k][0], corners[k][0], 1e-5F);
        EXPECT_NEAR(ends[k][1], corners[k][1], 1e-5F);
    }
    // Code 4 starts drawing from the node itself.
    s = strokes([&] { drawing::NDSYMB(4, 4.0F, p); });
    const auto first = std::find_if(s.begin(), s.end(), [](const Stroke& k) { return k.draw; });
    ASSERT_NE(first, s.end());
    EXPECT_NEAR(first->x, 0.0F, 1e-5F);
    EXPECT_NEAR(first->y, h, 1e-5F);
}

TEST_F(SymbolsTest, ElementSymbolsSpanTheirPointsAndTheCircleHasRadiusHalfTheSize)
{
    const std::array<float, 3> q{1.5F, 0.5F, 0.5F};
    const std::array<float, 3> wq = window(q);
    std::vector<Stroke> s = strokes([&] { drawing::ELSYMB(201, p, q, 9.0F); });
    ASSERT_FALSE(s.empty());
    EXPECT_NEAR(s.back().x, wq[0] - origin[0], 1e-5F);  // the spring ends at the second point
    EXPECT_NEAR(s.back().y, wq[1] - origin[1], 1e-5F);

    // 203 with equal points: a circle around the node, 36 steps.
    s = strokes([&] { drawing::ELSYMB(203, p, p, 4.0F); });
    // Half of 4 mm is 0.008 window units. The loop counts drawn ends at that distance from the
    // node, one for each step of 10 degrees.
    const float r = 0.5F * 4.0F * mm;
    int on_circle = 0;
    for (const Stroke& k : s)
        if (k.draw && std::abs(std::hypot(k.x, k.y) - r) < 1e-5F)
            ++on_circle;
    EXPECT_EQ(on_circle, 36);
}

TEST_F(SymbolsTest, DirectionSymbolsTurnAlongTheDirectionAndShiftByTheOffset)
{
    const std::array<float, 3> along_y{0, 1, 0};
    const std::array<float, 3> wy = window({p[0], p[1] + 1, p[2]});
    // The direction is given in the model, so its course in the window comes from projecting p and
    // a point one unit further. Dividing by l leaves a pure direction.
    const float ux = wy[0] - origin[0];
    const float uy = wy[1] - origin[1];
    const float l = std::hypot(ux, uy);
    std::vector<Stroke> s = strokes([&] { drawing::DISYMB(109, 5.0F, 0.0F, p, along_y); });
    // One move and one draw. The line ends 5 mm, or 0.02 window units, from the node, however long
    // the projected unit is.
    ASSERT_EQ(s.size(), 2U);
    EXPECT_NEAR(s[1].x, 5.0F * mm * ux / l, 1e-5F);
    EXPECT_NEAR(s[1].y, 5.0F * mm * uy / l, 1e-5F);

    // Codes 103 to 106 are shifted along the direction by the offset;
    // the others are not.
    const std::array<float, 3> along_x{1, 0, 0};
    const std::array<float, 3> wx = window({p[0] + 1, p[1], p[2]});
    const float vx = (wx[0] - origin[0]) / std::hypot(wx[0] - origin[0], wx[1] - origin[1]);
    s = strokes([&] { drawing::DISYMB(103, 5.0F, 0.5F, p, along_x); });
    ASSERT_GE(s.size(), 2U);
    // The offset counts in symbol sizes: 0.5 of 5 mm is 0.01 window units.
    EXPECT_NEAR(s[1].x, 0.5F * 5.0F * mm * vx, 1e-5F);
    s = strokes([&] { drawing::DISYMB(101, 5.0F, 0.5F, p, along_x); });
    ASSERT_GE(s.size(), 2U);
    // The same offset has no effect here: the point lies at 0.4 of the size, which is the symbol's
    // own shape.
    EXPECT_NEAR(s[1].x, 0.4F * 5.0F * mm * vx, 1e-5F);
}

TEST_F(SymbolsTest, CodesOutsideTheTablesStopWithTheRoutinesName)
{
    const std::array<float, 3> d{1, 0, 0};
    struct Case {
        std::function<void()> call;
        const char* routine;
    };
    // Several codes are direct neighbours of accepted ones: 100 is refused while 101 is drawn
    // above, and 204 while 203 is.
    const Case cases[] = {
        // clang-format off
        {[&] { drawing::NDSYMB(0, 1.0F, p); }, "NDSYMB"},
        {[&] { drawing::NDSYMB(8, 1.0F, p); }, "NDSYMB"},
        {[&] { drawing::DISYMB(100, 1.0F, 0.0F, p, d); }, "DISYMB"},
        {[&] { drawing::DISYMB(113, 1.0F, 0.0F, p, d); }, "DISYMB"},
        {[&] { drawing::ELSYMB(204, p, p, 1.0F); }, "ELSYMB"},
        {[&] { drawing::DWESIN(16, 1); }, "DWESIN"},
        {[&] { drawing::DWESIN(0, 1); }, "DWESIN"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        // The stop arrives as an exception, so the test can read the log and go on to the next
        // case after after_stop.
        EXPECT_THROW(c.call(), jurvak::ExitRequested);
        EXPECT_TRUE(logged(std::string("SYSTEM ERROR IN ROUTINE: ") + c.routine));
        after_stop();
    }
    drawing::DWESIN(13, 3);
    EXPECT_EQ(drawing::drawing_option(13), 3);
}

}  // namespace
