// Intersections of a piece's outline with a hider's.

#include "tests/graphics/hidden/outline.h"

#include <cmath>
#include <numeric>
#include <random>

namespace {

using hlhstest::all_edges;
using hlhstest::outline;

int intersect(const hlhs::Polygon& a, const hlhs::Polygon& b) { return hlhs::HIDXSC(a, b, all_edges(a), all_edges(b)); }

hlhs::Polygon box(float x1, float y1, float x2, float y2)
{
    return outline({{x1, y1, 0}, {x2, y1, 0}, {x2, y2, 0}, {x1, y2, 0}});
}

using Points = std::vector<std::array<float, 3>>;  // x, y, 1 entering or -1 leaving

Points crossings()
{
    Points out;
    for (const hlhs::Intersection& p : hlhs::intersections())
        out.push_back({std::round(p.x * 100) / 100, std::round(p.y * 100) / 100, p.entering ? 1.0f : -1.0f});
    return out;
}

class HidxscTest : public hlhstest::HiddenTest {};

TEST_F(HidxscTest, KeepsCrossingsAndDropsTouchings)
{
    const hlhs::Polygon a = box(0, 0, 10, 10);
    const hlhs::Polygon overlapping = box(5, 5, 15, 15);
    const hlhs::Polygon corner_to_corner = box(10, 10, 20, 20);
    const hlhs::Polygon side_by_side = box(10, 0, 20, 10);
    const hlhs::Polygon along_part_of_a_side = box(10, 2, 20, 8);
    const hlhs::Polygon inside = box(2, 2, 8, 8);
    const hlhs::Polygon diamond_on_the_edge = outline({{10, 2, 0}, {14, 5, 0}, {10, 8, 0}, {6, 5, 0}});
    const hlhs::Polygon tip_on_the_edge = outline({{10, 5, 0}, {20, 0, 0}, {20, 10, 0}});
    const hlhs::Polygon tip_through_a_corner = outline({{10, 10, 0}, {4, 12, 0}, {12, 4, 0}});
    // A slanted corner 0.08 beyond the edge: its two crossings lie within
    // the outline tolerance of each other and of the hider's outline.
    const hlhs::Polygon corner_just_beyond = outline({{10.08f, 5, 0}, {8.92f, 6.16f, 0}, {7.39f, 6.16f, 0}});
    struct Case {
        const char* what;
        const hlhs::Polygon* b;
        Points points;
    };
    const Case cases[] = {
        {"two squares overlapping", &overlapping, {{10, 5, 1}, {5, 10, -1}}},
        {"meeting at a corner", &corner_to_corner, {}},
        {"sharing a side", &side_by_side, {}},
        {"along part of a side", &along_part_of_a_side, {}},
        {"wholly inside", &inside, {}},
        {"through two vertices of the hider", &diamond_on_the_edge, {{10, 2, 1}, {10, 8, -1}}},
        {"a hider's vertex touching the edge", &tip_on_the_edge, {}},
        {"a hider wedged into a corner", &tip_through_a_corner, {{10, 6, 1}, {6, 10, -1}}},
        {"a hider's corner just beyond the edge", &corner_just_beyond, {{10, 5.03f, 1}, {10, 5.08f, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int count = intersect(a, *c.b);
        EXPECT_EQ(count, static_cast<int>(c.points.size()));
        EXPECT_EQ(crossings(), c.points);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidxscTest, TrianglesOfAFanMeetOnlyAtTheirSharedCornerAndEdge)
{
    // Two triangles of a fan sharing their first corner and an edge; the
    // second one's other edge from that corner runs 0.05 units beside the
    // shared one over 300 units. Worked out from slopes and intercepts,
    // those two edges would meet 0.07 units from the corner.
    const hlhs::Polygon first =
        outline({{425.699341f, 351.054657f, 0}, {791.952454f, 372.539093f, 0}, {735.600342f, 370.142303f, 0}});
    const hlhs::Polygon second =
        outline({{425.699341f, 351.054657f, 0}, {735.600342f, 370.142303f, 0}, {724.271729f, 369.490448f, 0}});
    EXPECT_EQ(intersect(first, second), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidxscTest, AStretchAlongAHiderThinnerThanTheToleranceLiesInsideItWhereItRunsThrough)
{
    // A piece whose lower outline runs along two edges of a sliver that
    // lies on it, 0.1 to 0.3 thick: the piece enters the sliver at its
    // first corner and leaves it at its last.
    const hlhs::Polygon under = outline({{475.2925f, 446.4903f, 0},
                                         {482.3725f, 446.7168f, 0},
                                         {650.4358f, 446.7168f, 0},
                                         {650.4358f, 475.9768f, 0},
                                         {404.9667f, 458.4081f, 0},
                                         {404.9667f, 446.4903f, 0},
                                         {461.2197f, 446.4903f, 0},
                                         {460.9830f, 446.8347f, 0}});
    const hlhs::Polygon on = outline({{460.9830f, 446.8347f, 0}, {475.2925f, 446.4903f, 0}, {482.3725f, 446.7168f, 0}});
    EXPECT_EQ(intersect(under, on), 2);
    EXPECT_EQ(crossings(), (Points{{482.37f, 446.72f, -1}, {460.98f, 446.83f, 1}}));

    // A piece's edge starting at a corner of a sliver 0.04 thick runs
    // through the sliver for 0.18 units, at a slant, before it leaves
    // across the sliver's far edge; further on the sliver runs out of the
    // piece across another edge.
    const hlhs::Polygon across = outline({{408.9161f, 431.7202f, 0},
                                          {603.3926f, 431.7202f, 0},
                                          {610.0336f, 443.3521f, 0},
                                          {612.4466f, 434.1044f, 0},
                                          {646.4118f, 434.1044f, 0},
                                          {714.8171f, 555.3384f, 0},
                                          {454.4077f, 512.3444f, 0}});
    const hlhs::Polygon sliver = outline(
        {{666.9373f, 448.1167f, 0}, {612.4466f, 434.1044f, 0}, {603.3926f, 431.7202f, 0}});
    EXPECT_EQ(intersect(across, sliver), 4);
    EXPECT_EQ(crossings(),
              (Points{{612.45f, 434.1f, 1}, {612.63f, 434.1f, -1}, {652.17f, 444.31f, 1}, {652.18f, 444.32f, -1}}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidxscTest, AnEdgePassingAHidersCornerWithinTheToleranceEntersWhereItCrossesTheCornersOtherEdge)
{
    // A wedge in front of a quad: its lower edge runs 0.047 inside the
    // quad's lower edge, and its corner there lies 0.06 beyond the quad's
    // corner, outside it. The quad's left edge crosses the wedge's long
    // edge 0.09 before its end, then passes the corner within the outline
    // tolerance. The stretch from that crossing to the quad's corner runs
    // across the wedge's lower edge, not along it: it settles no side, and
    // the quad enters the wedge where its edge crosses, not at its own
    // corner, from where the part outside would be closed round the wedge's
    // corner and cross itself.
    const hlhs::Polygon quad = outline({{552.460674f, 484.298023f, 0},
                                        {515.575953f, 490.895315f, 0},
                                        {507.173934f, 454.333392f, 0},
                                        {544.058655f, 447.7361f, 0}});
    const hlhs::Polygon wedge =
        outline({{549.2786f, 482.2666f, 0}, {507.141882f, 454.386226f, 0}, {515.0131f, 452.9784f, 0}});
    EXPECT_EQ(intersect(quad, wedge), 2);
    EXPECT_EQ(crossings(), (Points{{507.19f, 454.42f, 1}, {515.01f, 452.98f, -1}}));
    std::vector<hlhs::Polygon> parts;
    ASSERT_TRUE(hlhs::HIDCLP(quad, wedge, parts));
    ASSERT_EQ(parts.size(), 1u);
    for (const hlhs::Vertex& v : parts[0].v)
        EXPECT_FALSE(v.x == wedge.v[1].x && v.y == wedge.v[1].y) << "the part passes the wedge's corner";
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidxscTest, HoldsMoreThanFortyCrossingsAndOrdersThemAlongTheHider)
{
    // A comb of 25 teeth across a bar: 50 crossings.
    const hlhs::Polygon a = hlhstest::comb();
    const hlhs::Polygon bar = box(-5, 10, 255, 15);
    ASSERT_EQ(intersect(a, bar), 100);
    EXPECT_TRUE(errors.empty());
    const std::vector<hlhs::Intersection>& table = hlhs::intersections();
    for (std::size_t k = 0; k < table.size(); ++k)
        EXPECT_EQ(table[k].entering, k % 2 == 0) << k;
    // Along the bar: its bottom edge left to right (u rising), then its top.
    const std::vector<int> order = hlhs::HIDBOR();
    ASSERT_EQ(order.size(), table.size());
    for (std::size_t k = 1; k < order.size(); ++k) {
        const hlhs::Intersection& p = table[std::size_t(order[k - 1])];
        const hlhs::Intersection& q = table[std::size_t(order[k])];
        EXPECT_TRUE(p.b_edge < q.b_edge || (p.b_edge == q.b_edge && p.u <= q.u));
    }
    EXPECT_EQ(table[std::size_t(order[0])].b_edge, 0);
    EXPECT_FLOAT_EQ(table[std::size_t(order[0])].x, 2);
}

TEST_F(HidxscTest, CrossingsOfRandomOutlinesAlternateAndLieOnBoth)
{
    std::mt19937 random(59);
    std::uniform_real_distribution<float> unit(0, 1);
    auto star = [&](float cx, float cy) { return hlhstest::star(random, cx, cy, 12); };
    for (int n = 0; n < 500; ++n) {
        const hlhs::Polygon a = star(100, 100);
        const hlhs::Polygon b = star(100 + 100 * unit(random), 100 + 100 * unit(random));
        if (a.edges() < 3 || b.edges() < 3)
            continue;
        const int count = intersect(a, b);
        SCOPED_TRACE(testing::Message() << "pair " << n);
        ASSERT_EQ(count % 2, 0);
        const std::vector<hlhs::Intersection>& table = hlhs::intersections();
        for (std::size_t k = 0; k < table.size(); ++k) {
            ASSERT_NE(table[k].entering, table[(k + 1) % table.size()].entering) << "crossing " << k;
            EXPECT_EQ(hlhs::HIDPIN(table[k].x, table[k].y, a), 0);
            EXPECT_EQ(hlhs::HIDPIN(table[k].x, table[k].y, b), 0);
        }
    }
}

}  // namespace
