// A piece split around a hider inside it.

#include "tests/graphics/hidden/outline.h"

#include <cmath>
#include <random>

namespace {

using hlhstest::area;
using hlhstest::corners;
using hlhstest::Corners;

class HidholTest : public hlhstest::HiddenTest {};

TEST_F(HidholTest, SplitsAFarPolygonIntoThePartsAboveAndBelowTheHider)
{
    const hlhs::Polygon a = hlhstest::planar({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}});
    const hlhs::Polygon b = hlhstest::planar({{10, 5, 1}, {20, 5, 1}, {20, 15, 1}, {10, 15, 1}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(
        corners(pieces[0]),
        (Corners{{0, 5, -1}, {10, 5, -3}, {10, 15, -1}, {20, 15, -7}, {20, 5, -1}, {30, 5, 3}, {30, 20, 5}, {0, 20, 7}}));
    EXPECT_EQ(corners(pieces[1]), (Corners{{30, 5, -1}, {20, 5, -5}, {10, 5, -1}, {0, 5, 7}, {0, 0, 1}, {30, 0, 3}}));
    EXPECT_FLOAT_EQ(area(pieces[0]), 350);
    EXPECT_FLOAT_EQ(area(pieces[1]), 150);
    for (const hlhs::Polygon& p : pieces)
        for (const hlhs::Vertex& v : p.v)
            EXPECT_FLOAT_EQ(v.z, 0);  // on a's plane
}

TEST_F(HidholTest, JoinsDirectlyWhereACutIsShortAndGivesUpWithoutAnOutline)
{
    // The hider's leftmost vertex lies on the piece's left edge.
    const hlhs::Polygon a = hlhstest::planar({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}});
    const hlhs::Polygon b = hlhstest::planar({{0.01f, 10, 1}, {20, 5, 1}, {20, 15, 1}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    // Joining directly gives up the sliver between the vertex and the edge.
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), 600 - 99.95f - 0.1f, 0.01);
    EXPECT_EQ(pieces[0].edges(), 6);

    hlhs::HIDHOL(b, a, pieces);  // a is not inside b
    EXPECT_TRUE(pieces.empty());
}

TEST_F(HidholTest, CutsFromAHiderVertexJustBelowThePieceToTheEdgeEndingThere)
{
    // The hider's rightmost vertex lies 0.024 below the piece's lower edge,
    // on its outline: the cut from it meets the right edge at its end.
    const hlhs::Polygon a = hlhstest::planar({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}});
    const hlhs::Polygon b = hlhstest::planar({{20, -0.024f, 1}, {10, 15, 1}, {10, 5, 1}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), 600 - area(b), 0.5);
    for (const hlhs::Polygon& p : pieces)
        for (const hlhs::Vertex& v : p.v)
            EXPECT_GE(hlhs::HIDPIN(v.x, v.y, a), 0) << v.x << ", " << v.y;
}

TEST_F(HidholTest, SplitsThroughAVertexTheHiderSharesWithThePiece)
{
    // The hider's top vertex sits on the piece's top vertex: the split goes
    // through it, not along a cut from the hider's leftmost vertex, which
    // would pinch the part above at that vertex.
    const hlhs::Polygon a = hlhstest::planar({{0, 0, 0}, {10, 0, 0}, {10, 8, 0}, {5, 10, 0}, {0, 8, 0}});
    const hlhs::Polygon b = hlhstest::planar({{3, 4, 1}, {7, 4, 1}, {5.01f, 10, 1}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(corners(pieces[0]), (Corners{{5.01f, 10, -8}, {7, 4, -1}, {10, 4, 3}, {10, 8, 4}}));
    EXPECT_EQ(corners(pieces[1]),
              (Corners{{10, 4, -1}, {7, 4, -5}, {3, 4, -2}, {5, 10, 6}, {0, 8, 7}, {0, 0, 1}, {10, 0, 3}}));
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), area(a) - area(b), 0.05);  // the 0.01 gap joined
    for (const hlhs::Polygon& p : pieces)
        for (int i = 0; i < p.edges(); ++i)
            for (int k = i + 1; k < p.edges(); ++k)
                EXPECT_FALSE(std::abs(p.v[std::size_t(i)].x - p.v[std::size_t(k)].x) < 0.03f &&
                             std::abs(p.v[std::size_t(i)].y - p.v[std::size_t(k)].y) < 0.03f)
                    << "a part passes vertex " << i << " twice";
}

TEST_F(HidholTest, BothCutsOnOneEdgeBoundThePartBelowTheHider)
{
    // A sliver hider above the piece's shallow lower edge, its rightmost
    // vertex a unit below that edge: both cuts reach the same edge, and the
    // part below the hider lies between them, not round the whole piece.
    const hlhs::Polygon a = hlhstest::planar({{0, 50, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}});
    const hlhs::Polygon b = hlhstest::planar({{40, 31, 1}, {60, 19, 1}, {50, 26, 1}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_GT(pieces[1].box[0], 37.9f);
    EXPECT_LT(pieces[1].box[1], 62.1f);
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), area(a) - area(b), 1.5);  // the unit b sticks out
}

TEST_F(HidholTest, BothCutsOnAHorizontalEdgeLeaveNoPartOverTheHider)
{
    // A near plate standing on the far one's lower side in the view, or
    // just above or below it: both extreme vertices of the hider lie on
    // that horizontal edge. The parts cover the piece less the hider, and
    // none reaches round the whole outline over it.
    for (const float y0 : {0.0f, 0.01f, -0.01f}) {
        SCOPED_TRACE(y0);
        const hlhs::Polygon a = hlhstest::planar({{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}});
        const hlhs::Polygon b = hlhstest::planar({{10, y0, 1}, {20, y0, 1}, {20, 5, 1}, {10, 5, 1}});
        std::vector<hlhs::Polygon> pieces;
        hlhs::HIDHOL(a, b, pieces);
        ASSERT_FALSE(pieces.empty());
        float total = 0;
        for (const hlhs::Polygon& p : pieces)
            total += area(p);
        EXPECT_NEAR(total, 550, 0.5);
    }
}

TEST_F(HidholTest, AHiderNarrowerThanAPokeCutsToItsOwnSides)
{
    // A hider 0.4 wide inside the piece, its rightmost vertex on the corner
    // of a notch: the notch's edge lies just right of the hider's leftmost
    // vertex, yet the cut from there goes left to the piece's own edge.
    const hlhs::Polygon a = hlhstest::planar({{40, 10, 0}, {50, 20, 0}, {0, 20, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const hlhs::Polygon b = hlhstest::planar({{9.6f, 9.6f, 1}, {10, 10, 1}, {9.6f, 10, 1}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), area(a) - area(b), 0.01);
    for (const hlhs::Polygon& p : pieces)
        EXPECT_GT(area(p), 1);  // neither part is the hider's place
}

TEST_F(HidholTest, AnEdgeGoingOnAlongThePieceFromAShortCutTakesThePiecesSlope)
{
    // The hider's rightmost vertex lies 0.02 left of the piece's steep
    // right edge: the part goes on from it along that edge, which a later
    // hider with the slope of the first hider's next edge still crosses.
    const hlhs::Polygon a = hlhstest::planar(
        {{450.137024f, 468.364685f, 0}, {465.781342f, 464.961395f, 0}, {465.280243f, 480.605774f, 0}});
    const hlhs::Polygon b = hlhstest::planar(
        {{457.016006f, 467.197388f, 1}, {465.746674f, 465.352509f, 1}, {459.479523f, 475.928070f, 1}});
    const hlhs::Polygon later = hlhstest::outline(
        {{459.479523f, 475.928070f, 2}, {468.210205f, 474.083191f, 2}, {461.943054f, 484.658752f, 2}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_FALSE(pieces.empty());
    int crossed = 0;
    for (const hlhs::Polygon& p : pieces) {
        hlhs::HIDXSC(p, later, hlhstest::all_edges(p), hlhstest::all_edges(later));
        for (const hlhs::Intersection& x : hlhs::intersections())
            crossed += std::abs(x.x - 465.33f) < 0.01f && std::abs(x.y - 478.94f) < 0.01f ? 1 : 0;
    }
    EXPECT_EQ(crossed, 1);
}

TEST_F(HidholTest, APartGoingOnFromAHiderVertexAtANotchTakesTheNotchsNextEdge)
{
    // The hider's rightmost vertex sits at the piece's reflex corner, where
    // a notch cuts in from the right: the cut from it reaches the edge
    // into the corner, and the part above goes on along the edge out of it.
    // That edge carries its own code and slope, so a later hider's edge
    // with the slope of the edge into the corner meets it where it crosses.
    const hlhs::Polygon a = hlhstest::planar(
        {{0, 0, 0}, {30, 0, 0}, {30, 4, 0}, {20, 10, 0}, {30, 16, 0}, {30, 20, 0}, {0, 20, 0}});
    const hlhs::Polygon b = hlhstest::planar({{5, 8, 1}, {20, 10, 1}, {5, 12, 1}});
    const hlhs::Polygon later = hlhstest::outline({{28, 11, 2}, {28, 14, 2}, {23, 14, 2}});
    std::vector<hlhs::Polygon> pieces;
    hlhs::HIDHOL(a, b, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), area(a) - area(b), 0.01);
    int going_on = 0, crossed = 0;
    for (const hlhs::Polygon& p : pieces) {
        for (int i = 0; i < p.edges(); ++i) {
            const hlhs::Vertex& v = p.v[std::size_t(i)];
            if (v.x != 20 || v.y != 10 || p.v[std::size_t(i) + 1].x != 30)
                continue;
            ++going_on;
            EXPECT_EQ(v.code, 2);
            EXPECT_FLOAT_EQ(v.slope, 0.6f);
        }
        hlhs::HIDXSC(p, later, hlhstest::all_edges(p), hlhstest::all_edges(later));
        for (const hlhs::Intersection& x : hlhs::intersections())
            crossed += std::abs(x.x - 24.833f) < 0.01f && std::abs(x.y - 12.9f) < 0.01f ? 1 : 0;
    }
    EXPECT_EQ(going_on, 1);
    EXPECT_EQ(crossed, 1);
}

TEST_F(HidholTest, RandomHolesLeaveTheRestOfThePieceCoveredOnce)
{
    std::mt19937 random(59);
    std::uniform_real_distribution<float> unit(0, 1);
    int checked = 0;
    for (int n = 0; n < 200; ++n) {
        // A convex piece and a small star well inside it.
        hlhstest::Corners outer, inner;
        const int k = 3 + static_cast<int>(unit(random) * 8);
        for (int i = 0; i < k; ++i) {
            const float angle = 6.2831853f * (i + 0.5f * unit(random)) / k;
            outer.push_back({std::round(100 + 100 * std::cos(angle)), std::round(100 + 100 * std::sin(angle)), 0});
        }
        const int m = 3 + static_cast<int>(unit(random) * 8);
        for (int i = 0; i < m; ++i) {
            const float angle = 6.2831853f * (i + 0.8f * unit(random)) / m;
            const float radius = 5 + 15 * unit(random);
            inner.push_back({std::round(100 + radius * std::cos(angle)), std::round(100 + radius * std::sin(angle)), 1});
        }
        const hlhs::Polygon a = hlhstest::planar(outer);
        const hlhs::Polygon b = hlhstest::outline(inner);
        if (a.c <= 0 || b.edges() < 3 || area(b) <= 0)
            continue;
        bool inside = true;
        for (const hlhs::Vertex& v : b.v)
            inside = inside && hlhs::HIDPIN(v.x, v.y, a) == 1;
        if (!inside)
            continue;  // a thin piece the star does not fit in
        std::vector<hlhs::Polygon> pieces;
        hlhs::HIDHOL(a, b, pieces);
        SCOPED_TRACE(testing::Message() << "pair " << n);
        ASSERT_EQ(pieces.size(), 2u) << testing::PrintToString(outer) << testing::PrintToString(inner);
        EXPECT_NEAR(area(pieces[0]) + area(pieces[1]), area(a) - area(b), 0.5);
        for (int sample = 0; sample < 200; ++sample) {
            const float x = 100 + 100 * (2 * unit(random) - 1);
            const float y = 100 + 100 * (2 * unit(random) - 1);
            const int in_a = hlhs::HIDPIN(x, y, a);
            const int in_b = hlhs::HIDPIN(x, y, b);
            int covering = 0;
            bool near = false;
            for (const hlhs::Polygon& p : pieces) {
                covering += hlhs::HIDPIN(x, y, p) == 1;
                near = near || hlhs::HIDPIN(x, y, p) == 0;
            }
            if (in_a == 0 || in_b == 0 || near)
                continue;
            ASSERT_EQ(covering, in_a == 1 && in_b == -1 ? 1 : 0) << "point " << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
