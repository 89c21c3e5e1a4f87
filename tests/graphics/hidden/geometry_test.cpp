// Edge codes, point tests, interior points, turns and repeated vertices.

#include "tests/graphics/hidden/outline.h"

#include <cmath>
#include <random>

namespace {

using hlhstest::outline;

// HIDEDG works on one edge at a time: it writes code, slope and intercept into the vertex the edge
// starts from and may move the vertex it ends at. Codes run counter-clockwise from 1 for +x to 8,
// odd when parallel to an axis and even when sloped. A vertical edge gets slope 0, so slope alone
// can't tell it from a horizontal one.
TEST(HidedgTest, CodesEachDirectionAndSnapsNearlyAxisParallelEdges)
{
    struct Case {
        float dx, dy;
        int code;
        float slope;
        float end_x, end_y;
    };
    // For the edge (500, 0.004) the limit is 500 / 100000 = 0.005. The minor part is smaller, so
    // the end goes from y = 100.004 back to 100 and the code is 1 rather than 2.
    const Case cases[] = {
        {10, 0, 1, 0, 110, 100},
        {10, 10, 2, 1, 110, 110},
        {0, 10, 3, 0, 100, 110},
        {-10, 10, 4, -1, 90, 110},
        {-10, 0, 5, 0, 90, 100},
        {-10, -10, 6, 1, 90, 90},
        {0, -10, 7, 0, 100, 90},
        {10, -10, 8, -1, 110, 90},
        {10, 5, 2, 0.5f, 110, 105},
        // a minor component below 1/100000 of the major one moves the end onto the axis
        {500, 0.004f, 1, 0, 600, 100},
        {0.004f, -500, 7, 0, 100, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << ", dy " << c.dy);
        hlhs::Polygon q;
        q.v = {{100, 100, 0}, {100 + c.dx, 100 + c.dy, 0}};
        hlhs::HIDEDG(q, 0);
        EXPECT_EQ(q.v[0].code, c.code);
        EXPECT_FLOAT_EQ(q.v[0].slope, c.slope);
        // The intercept is checked on sloped edges alone, as y - slope * x at the start: slope 0.5
        // gives 100 - 50 = 50.
        if (c.code % 2 == 0) {
            EXPECT_FLOAT_EQ(q.v[0].intercept, 100 - c.slope * 100);
        }
        EXPECT_FLOAT_EQ(q.v[1].x, c.end_x);
        EXPECT_FLOAT_EQ(q.v[1].y, c.end_y);
    }
}

TEST(HidpinTest, TellsInsideOutsideAndOnTheOutlineOfConvexAndConcaveOutlines)
{
    // A square, a diamond (sloped edges, two of them steep) and an L whose
    // notch is outside.
    const hlhs::Polygon square = outline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // The sides have slope 5 or -5. At y = 7 the lower right one is at x = 5 + 7 / 5 = 6.4, so x =
    // 6.45 still counts as on the outline and 6.7 is outside.
    const hlhs::Polygon steep = outline({{5, 0, 0}, {7, 10, 0}, {5, 20, 0}, {3, 10, 0}});
    // The points (10.1, 10.1) and (9.9, 9.9) straddle the reflex corner at (10, 10): the first is
    // in the notch, the second in the body.
    const hlhs::Polygon ell = outline({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}});
    struct Case {
        const hlhs::Polygon* q;
        float x, y;
        int result;
    };
    // (7.04, 10.2) lies beyond the end of a steep edge, near the line the
    // edge lies on: outside.
    const Case cases[] = {
        {&square, 5, 5, 1},         {&square, 11, 5, -1},     {&square, 5, -0.2f, -1},      {&square, 5, 0.04f, 0},
        {&square, 10.03f, 5, 0},    {&square, 0, 0, 0},       {&square, -0.04f, 10.04f, 0}, {&square, 5, 9.9f, 1},
        {&square, 0.1f, 5, 1},      {&steep, 5, 10, 1},       {&steep, 6.45f, 7, 0},        {&steep, 6.7f, 7, -1},
        {&steep, 3.2f, 10, 1},      {&steep, 2.9f, 10, -1},   {&steep, 5, 19.5f, 1},        {&ell, 5, 5, 1},
        {&ell, 15, 5, 1},           {&ell, 5, 15, 1},         {&ell, 15, 15, -1},           {&ell, 10, 15, 0},
        {&ell, 15, 10, 0},          {&ell, 10.1f, 10.1f, -1}, {&ell, 9.9f, 9.9f, 1},        {&ell, 30, 5, -1},
        {&steep, 7.04f, 10.2f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y);
        EXPECT_EQ(hlhs::HIDPIN(c.x, c.y, *c.q), c.result);
    }
}

// An edge is numbered by the vertex it starts from, and a point clear of the outline has index -1.
// A vertex within the tolerance wins over the edges that meet there.
TEST(PlaceOfTest, FindsAPointAtAVertexOnAnEdgeOrClearOfTheOutlineOnce)
{
    const hlhs::Polygon square = outline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // A triangle 0.8 wide and 369 tall: near its apex every point lies
    // within the tolerance of both long edges.
    const hlhs::Polygon thin = outline({{0, 0, 0}, {0.8f, -0.6f, 0}, {0.8f, 368.8f, 0}});
    using enum hlhs::Place::Kind;
    struct Case {
        const hlhs::Polygon* q;
        float x, y;
        hlhs::Place::Kind kind;
        int index;
    };
    // Between two edges within the tolerance the nearer one is expected, not the first. At y =
    // 368.4 the slanted edge 2 of the thin triangle is at x = 0.79913 and the upright edge 1 at
    // 0.8, so x = 0.7985 belongs to edge 2 and x = 0.84 to edge 1.
    const Case cases[] = {
        {&square, 0.03f, 0.04f, vertex, 0}, {&square, -0.04f, 10.04f, vertex, 3}, {&square, 5, 0.04f, edge, 0},
        {&square, 10.03f, 5, edge, 1},      {&square, 5, 5, inside, -1},          {&square, 11, 5, outside, -1},
        {&thin, 0.8f, 368.77f, vertex, 2},  {&thin, 0.78f, 300, edge, 1},         {&thin, 0.7985f, 368.4f, edge, 2},
        {&thin, 0.84f, 368.4f, edge, 1},    {&thin, 0.7f, 368.7f, outside, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << ", " << c.y);
        const hlhs::Place place = hlhs::place_of(c.x, c.y, *c.q);
        EXPECT_EQ(place.kind, c.kind);
        EXPECT_EQ(place.index, c.index);
        // Vertex and edge places both stand for HIDPIN's 0. Here inside is the enumerator brought
        // in by the using enum above, not the function of that name further down.
        EXPECT_EQ(hlhs::HIDPIN(c.x, c.y, *c.q), place.on_outline() ? 0 : (c.kind == inside ? 1 : -1));
    }
}

// Distance from a point to the segment p-q.
float distance(float x, float y, const hlhs::Vertex& p, const hlhs::Vertex& q)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    // Projects the point onto the line through p and q, with t = 0 at p and 1 at q. The two must
    // differ, or this is 0 / 0.
    double t = ((x - p.x) * dx + (y - p.y) * dy) / (dx * dx + dy * dy);
    // Past either end the nearest point of the segment is the end itself.
    t = std::clamp(t, 0.0, 1.0);
    return static_cast<float>(std::hypot(x - (p.x + t * dx), y - (p.y + t * dy)));
}

// The plain even-odd ray-crossing count, in doubles.
bool inside(float x, float y, const hlhs::Polygon& q)
{
    bool in = false;
    for (int i = 0; i < q.edges(); ++i) {
        const hlhs::Vertex& p = q.v[static_cast<std::size_t>(i)];
        // Index i + 1 stays in range for the last edge because the outline repeats its first
        // vertex at the end.
        const hlhs::Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
        // One strict and one non-strict side make a vertex level with the point count once for an
        // outline passing through it. A horizontal edge fails the test, so the division below
        // never has a zero divisor.
        if ((p.y > y) != (n.y > y)) {
            const double cx = p.x + (double(y) - p.y) * (double(n.x) - p.x) / (double(n.y) - p.y);
            // Counts crossings to the right of the point; an odd number means inside.
            if (x < cx)
                in = !in;
        }
    }
    return in;
}

TEST(HidpinTest, AgreesWithAPlainRayCrossingCountOnRandomStarOutlines)
{
    // The fixed seed keeps the shapes the same from run to run, so a failure can be repeated by
    // its shape number.
    std::mt19937 random(59);
    std::uniform_real_distribution<float> unit(0, 1);
    int checked = 0;
    for (int shape = 0; shape < 200; ++shape) {
        // A star-shaped outline around (500, 500), counter-clockwise, with
        // corners on a 0.25 grid as collected coordinates often are.
        const int corners = 3 + static_cast<int>(unit(random) * 30);
        hlhstest::Corners c;
        for (int k = 0; k < corners; ++k) {
            // The random part is at most 0.8 of a step, so the angles keep rising and the corners
            // stay in counter-clockwise order.
            const float angle = 6.2831853f * (k + 0.8f * unit(random)) / corners;
            const float radius = 20 + 400 * unit(random);
            c.push_back({std::round(4 * (500 + radius * std::cos(angle))) / 4,
                         std::round(4 * (500 + radius * std::sin(angle))) / 4, 0});
        }
        const hlhs::Polygon q = outline(c);
        for (int sample = 0; sample < 200; ++sample) {
            const float x = 50 + 900 * unit(random);
            const float y = 50 + 900 * unit(random);
            float nearest = 1e9f;
            for (int i = 0; i < q.edges(); ++i)
                nearest = std::min(nearest, distance(x, y, q.v[std::size_t(i)], q.v[std::size_t(i) + 1]));
            const int result = hlhs::HIDPIN(x, y, q);
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", point " << x << ", " << y);
            // Points between 0.03 and 0.1 from the outline are not judged, since the tolerance
            // band ends somewhere in that range depending on the edge's direction.
            if (nearest > 0.1f) {
                ASSERT_EQ(result, inside(x, y, q) ? 1 : -1);
                ++checked;
            } else if (nearest < 0.03f) {
                // The band is 0.05 along an axis, at least 0.035 across a
                // diagonal edge.
                ASSERT_EQ(result, 0) << "distance " << nearest;
            }
        }
    }
    // Guards against a run in which no sample was far enough from the outline to be compared.
    EXPECT_GT(checked, 0);
}

// HIDPIN asks only whether a point lies on the outline, not where, and
// stops at the first vertex or edge within the tolerance; points strewn
// along the outlines of random stars, across the edge of the tolerance
// band and round the corners, find it where place_of does.
TEST(HidpinTest, AgreesWithPlaceOfAlongTheOutlinesOfRandomStars)
{
    std::mt19937 random(61);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int shape = 0; shape < 100; ++shape) {
        const int corners = 3 + static_cast<int>(unit(random) * 12);
        hlhstest::Corners c;
        for (int k = 0; k < corners; ++k) {
            const float angle = 6.2831853f * (k + 0.8f * unit(random)) / corners;
            // Even shapes may have corners as close as 0.2 to the centre, which gives narrow
            // spikes and crowded vertices; odd ones stay at least 20 away.
            const float radius = (shape % 2 == 0 ? 0.2f : 20) + 40 * unit(random);
            c.push_back({500 + radius * std::cos(angle), 500 + radius * std::sin(angle), 0});
        }
        const hlhs::Polygon q = outline(c);
        for (int sample = 0; sample < 300; ++sample) {
            const auto& p = q.v[static_cast<std::size_t>(sample % q.edges())];
            const auto& n = q.v[static_cast<std::size_t>(sample % q.edges()) + 1];
            // Runs from -0.1 to 1.1, so some points fall beyond the ends of the edge, round its
            // corners.
            const float t = 1.2f * unit(random) - 0.1f;
            // The shift of up to 0.08 each way reaches past the 0.05 tolerance, giving points on
            // both sides of its limit.
            const float x = p.x + t * (n.x - p.x) + 0.16f * unit(random) - 0.08f;
            const float y = p.y + t * (n.y - p.y) + 0.16f * unit(random) - 0.08f;
            const hlhs::Place place = hlhs::place_of(x, y, q);
            SCOPED_TRACE(testing::Message() << "shape " << shape << ", point " << x << ", " << y);
            ASSERT_EQ(hlhs::HIDPIN(x, y, q), place.on_outline() ? 0 : place.kind == hlhs::Place::inside ? 1 : -1);
        }
    }
}

TEST(HidinpTest, FindsAPointInsideConvexConcaveAndThinOutlines)
{
    // The mean of the corners won't do as an answer: for the L it is (10, 10) and for the
    // arrowhead (1, 1), each the reflex corner itself and so on the outline.
    const hlhstest::Corners shapes[] = {
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}},
        {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}},
        {{0, 0, 0}, {100, 0.5f, 0}, {0, 1, 0}},  // a sliver: only the small steps land inside
        {{0, 0, 0}, {3, 1, 0}, {0, 2, 0}, {1, 1, 0}},
    };
    for (const auto& corners : shapes) {
        const hlhs::Polygon q = outline(corners);
        // The start (-1, -1) lies outside all the shapes, so a result left unset would fail the
        // check below.
        float x = -1, y = -1;
        ASSERT_TRUE(hlhs::HIDINP(q, x, y));
        EXPECT_EQ(hlhs::HIDPIN(x, y, q), 1) << x << ", " << y;
    }
}

TEST(HidinpTest, ReportsNoneForAnOutlineTooThinToHoldAPoint)
{
    // At its widest, x = 0, the outline is 0.04 high, so a point within it is at most 0.02 above
    // or below an edge. That is inside the tolerance, and HIDPIN would call it on the outline.
    const hlhs::Polygon q = outline({{0, 0, 0}, {100, 0.02f, 0}, {0, 0.04f, 0}});
    float x = 0, y = 0;
    EXPECT_FALSE(hlhs::HIDINP(q, x, y));
}

// The result is 1 for a left turn, -1 for a right turn and 0 for going straight on or straight
// back. The sign of a code, which marks a hidden edge, has no effect.
TEST(HidtrnTest, TurnsByDirectionCodeAndBySlopeAlongOneLine)
{
    auto edge = [](int code, float slope) {
        hlhs::Vertex e;
        e.code = code;
        e.slope = slope;
        return e;
    };
    // With equal codes a rising slope turns left: 1 to 2 gives 1. Codes 2 and 6 point opposite
    // ways, so the same rise gives -1: (1, 1) followed by (-1, -2) has cross product -2 + 1 = -1.
    struct Case {
        hlhs::Vertex e1, e2;
        int turn;
    };
    // clang-format off
    const Case cases[] = {
        {edge(1, 0), edge(3, 0), 1},     {edge(1, 0), edge(7, 0), -1},   {edge(1, 0), edge(5, 0), 0},
        {edge(7, 0), edge(1, 0), 1},     {edge(8, 0), edge(1, 0), 1},    {edge(-1, 0), edge(-2, 1), 1},
        {edge(2, 1), edge(2, 2), 1},     {edge(2, 1), edge(2, 0.5f), -1}, {edge(2, 1), edge(2, 1), 0},
        {edge(2, 1), edge(6, 2), -1},    {edge(4, -1), edge(4, -2), -1},  {edge(3, 0), edge(3, 0), 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e1.code << " to " << c.e2.code);
        EXPECT_EQ(hlhs::HIDTRN(c.e1, c.e2), c.turn);
    }
}

TEST(HiddupTest, FlagsRepeatsAndRecodesAnEdgeMadeAxisParallel)
{
    hlhs::Polygon q;
    q.v = {{0, 0, 0}, {10, 5, 0}, {10.02f, 5.01f, 0}};
    hlhs::HIDEDG(q, 0);
    // Vertex 2 is only 0.02 and 0.01 away from vertex 1, so it is a repeat; vertex 1 is well clear
    // of vertex 0.
    EXPECT_EQ(hlhs::HIDDUP(q, 2, true), 1);
    EXPECT_EQ(hlhs::HIDDUP(q, 1, true), 0);
    EXPECT_EQ(q.v[0].code, 2);

    // The vertex after a hidden sloped edge moved onto the horizontal.
    q.v[0].code = -2;
    // The edge now runs from (0, 0) to (10, 0), but its stored code and slope still describe the
    // old sloped edge.
    q.v[1].y = 0;
    EXPECT_EQ(hlhs::HIDDUP(q, 1, false), 0);
    EXPECT_EQ(q.v[0].code, -2);
    // Only a last argument of true rewrites the edge before the vertex. The direction becomes 1
    // while the minus sign stays, so a hidden edge remains hidden.
    EXPECT_EQ(hlhs::HIDDUP(q, 1, true), 0);
    EXPECT_EQ(q.v[0].code, -1);
    EXPECT_FLOAT_EQ(q.v[0].slope, 0);
}

}  // namespace
