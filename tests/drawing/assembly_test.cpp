#include "tests/drawing/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

namespace {

using drawingtest::DrawingTest;

class AssemblyTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        open_display({-12, -1, -1, 12, 102, 3});
        assembly();
        select(1);
        element(2, 1, {nodes1[0], nodes1[1]});
        select(2);
        element(2, 1, {nodes2[0], nodes2[1]});
    }

    std::array<float, 2> window(const std::array<float, 3>& q) const
    {
        std::array<float, 3> w{};
        ylda::TRNPNT(ylda::transformation(1), q, w);
        return {w[0], w[1]};
    }

    // The window lines drawn since the last clear, each from where the pen
    // was to its end.
    std::vector<std::array<float, 4>> drawn_lines()
    {
        kirotest::push_held_point();
        std::vector<std::array<float, 4>> out;
        float px = 0, py = 0;
        for (const kirotest::PenPoint& p : kirotest::pen_points(display.instructions())) {
            if (p.line && (p.x > 0.01F || p.y > 0.01F))
                out.push_back({px, py, p.x, p.y});
            px = p.x;
            py = p.y;
        }
        return out;
    }

    static void draw_assembly(int& colour, int& fill)
    {
        int ierr = 0;
        drawing::DRWASM(drawing::kIdentity, 20, 0, 0, 1.0F, 1, 1, colour, fill, 0, 20.0F, ierr);
        EXPECT_EQ(ierr, 0);
    }
};

TEST_F(AssemblyTest, EveryFirstLevelOccurrenceIsDrawnInItsPlace)
{
    display.clear();
    int colour = 4, fill = 6;
    draw_assembly(colour, fill);
    const std::vector<std::array<float, 3>> ends{{10, 0, 0},    {11, 0, 0},  {0, 0, 0},   {0, 1, 0}, {-10, 100, 0},
                                                 {-11, 100, 0}, {0, 100, 0}, {0, 101, 0}, {0, 0, 0}, {0, 0, 2}};
    const auto lines = drawn_lines();
    ASSERT_EQ(lines.size(), 5U);
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        const auto a = window(ends[2 * k]);
        const auto b = window(ends[2 * k + 1]);
        EXPECT_NEAR(lines[k][0], a[0], 1e-4F);
        EXPECT_NEAR(lines[k][1], a[1], 1e-4F);
        EXPECT_NEAR(lines[k][2], b[0], 1e-4F);
        EXPECT_NEAR(lines[k][3], b[1], 1e-4F);
    }
    EXPECT_EQ(colour, 4);  // mode 1 without colour-superelements keeps the colours
    EXPECT_EQ(fill, 6);
}

TEST_F(AssemblyTest, ALocatedTypeTakesTheFirstLegendColourAndTheRestOther)
{
    ylda::INILEG(1, 0.0F);
    drawing::set_located_type(2);
    select(20);
    drawing::LEGDSP();
    int colour = 4, fill = 6;
    display.clear();
    draw_assembly(colour, fill);
    // (2,1) comes last: type 2 is legend position 1 (colour 5); the types
    // before it were "Other", position 2 (colour 8).
    EXPECT_EQ(colour, 5);
    EXPECT_EQ(fill, 5);
    int c = 0, f = 0;
    ylda::GCLLEG(3, 0, c, f);
    EXPECT_EQ(c, 8);

    // The plot draws without the load colours.
    colour = 4;
    fill = 6;
    int ierr = 0;
    drawing::PLTASM(drawing::kIdentity, 20, 0, 0, 1.0F, 1, 1, colour, fill, 0, 20.0F, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(colour, 4);
    EXPECT_EQ(fill, 6);
}

}  // namespace

namespace {

class CullingTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        open_display();
        kiro::DATWIN(window);
    }

    // Whether the box's eight corners, seen in viewport 1, meet the window.
    bool meets_window(const std::array<float, 3>& low, const std::array<float, 3>& high) const
    {
        float x0 = 1e30F, x1 = -1e30F, y0 = 1e30F, y1 = -1e30F;
        for (int c = 0; c < 8; ++c) {
            const std::array<float, 3> p{(c & 4) ? low[0] : high[0], (c & 2) ? low[1] : high[1],
                                         (c & 1) ? low[2] : high[2]};
            std::array<float, 3> q{};
            ylda::TRNPNT(ylda::transformation(1), p, q);
            x0 = std::min(x0, q[0]);
            x1 = std::max(x1, q[0]);
            y0 = std::min(y0, q[1]);
            y1 = std::max(y1, q[1]);
        }
        return x1 >= window[0] && x0 <= window[1] && y1 >= window[2] && y0 <= window[3];
    }

    std::array<float, 6> window{};
};

TEST_F(CullingTest, ATurnedOccurrenceIsCulledByItsWholeBox)
{
    // A unit square type with its box stored, and an element across it.
    superelement(5);
    select(5);
    const pg::Ptr a = node(5, 1, {1, 0, 0});
    const pg::Ptr b = node(5, 2, {0, 1, 0});
    element(2, 1, {a, b});
    int ierr = 0;
    pg::PCOSEL(5, 0, 1, std::array<float, 3>{0, 0, 0}, std::array<float, 3>{1, 1, 0}, ierr);
    superelement(50);

    // Turned 45 degrees about Z, the square's two placed corners (t and
    // t + (0, 1.41, 0)) do not bound it: it reaches 0.71 to either side.
    // Find a place where that pair of corners lies outside the window but
    // one end of the element does not.
    const float c = std::sqrt(0.5F);
    drawing::TMatrix turn{c, c, 0, -c, c, 0, 0, 0, 1, 0, 0.5F, 0.5F};
    bool found = false;
    for (float x = -30.0F; x < 0.0F && !found; x += 0.05F) {
        const std::array<float, 3> t{x, 0.5F, 0.5F};
        const std::array<float, 3> top{x, 0.5F + 2 * c, 0.5F};
        const std::array<float, 3> end{x + c, 0.5F + c, 0.5F};  // where node 1 goes
        if (!meets_window(t, top) && meets_window(end, end)) {
            turn[9] = x;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    include(50, 5, turn);
    select(50);

    display.clear();
    int colour = 4, fill = 6;
    drawing::DRWASM(drawing::kIdentity, 50, 0, 0, 1.0F, 1, 1, colour, fill, 0, 20.0F, ierr);
    EXPECT_EQ(ierr, 0);
    kiro::LINE(0.0F, 0.0F, 0);  // the kernel holds back the last point until more comes
    kiro::SNDINS();
    int lines = 0;
    for (const std::string& i : display.instructions())
        lines += i.starts_with("5.3") ? 1 : 0;
    EXPECT_GT(lines, 0);  // drawn, as far as it shows
}

}  // namespace

namespace {

// An assembly of three occurrences of one type: its elements are read at
// the first and placed again at the others.
class CopiesTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        open_display({-40, -10, -10, 40, 10, 10});
        superelement(3);
        select(3);
        const std::vector<pg::Ptr> n = {node(3, 1, {0, 0, 0}), node(3, 2, {2, 0, 0}), node(3, 3, {2, 1, 0}),
                                        node(3, 4, {0, 1, 0}), node(3, 5, {1, 2, 1})};
        element(24, 1, {n[0], n[1], n[2], n[3]});  // a shell: one side polygon
        element(23, 2, {n[3], n[4], n[2]});        // a three-node beam: masked in mode 1
        element(2, 3, {n[0], n[4]});               // a line
        element(11, 4, {n[4]});                    // a one-node mass symbol
        superelement(60);
        for (const drawing::TMatrix& m : placements)
            include(60, 3, m);
    }

    // The instructions f sent, from the pen at the origin to the last point.
    std::vector<std::string> sent(const std::function<void()>& f)
    {
        kirotest::push_held_point();
        display.clear();
        f();
        kirotest::push_held_point();
        return display.instructions();
    }

    // Shifted, turned about Z, mirrored (its solids' back faces shown).
    const std::array<drawing::TMatrix, 3> placements{drawing::TMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, -20, 0, 0},
                                                     drawingtest::kTurnZ,
                                                     drawing::TMatrix{-1, 0, 0, 0, 1, 0, 0, 0, 1, 20, 1, 0}};
};

TEST_F(CopiesTest, EveryOccurrenceOfATypeIsDrawnAsItsElementsReadInItsPlace)
{
    for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "presentation mode " << mode);
        const auto each_occurrence = [&] {
            for (const drawing::TMatrix& m : placements) {
                select(3);
                drawing::DRWSEL(m, 0, 0, 0.8F, 1, 1, 4, 6, mode, 0, 2.0F);
            }
        };
        sent(each_occurrence);  // the picture begun at the start ends here
        const auto by_occurrence = sent(each_occurrence);
        const auto assembly = sent([&] {
            int colour = 4, fill = 6, ierr = 0;
            drawing::PLTASM(drawing::kIdentity, 60, 0, 0, 0.8F, 1, 1, colour, fill, mode, 2.0F, ierr);
            EXPECT_EQ(ierr, 0);
        });
        EXPECT_GT(by_occurrence.size(), 30U);
        EXPECT_EQ(assembly, by_occurrence);
    }
}

}  // namespace
