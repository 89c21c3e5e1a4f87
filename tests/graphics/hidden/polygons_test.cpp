// Collecting polygons.

#include "tests/graphics/hidden/outline.h"

#include "graphics/kernel/state.h"

#include <cmath>
#include <numbers>
#include <random>

namespace {

using Points = std::vector<std::array<float, 3>>;

class PolygonCollectionTest : public hlhstest::HiddenTest {
protected:
    void SetUp() override
    {
        HiddenTest::SetUp();
        hlhs::NITHID();
    }
    void add(const Points& points, int style = 1)
    {
        std::vector<float> x, y, z;
        for (const auto& p : points) {
            x.push_back(p[0]);
            y.push_back(p[1]);
            z.push_back(p[2]);
        }
        hlhs::HIDPOL(x, y, z, style);
    }
    // Collected polygon k as the resolution reads it.
    static hlhs::Polygon kept(std::size_t k)
    {
        hlhs::Polygon q;
        hlhs::expand(hlhs::polygons()[k], q);
        return q;
    }
    static Points corners(const hlhs::Polygon& q)
    {
        Points out;
        for (const hlhs::Vertex& v : q.v)
            out.push_back({v.x, v.y, v.z});
        return out;
    }
};

TEST_F(PolygonCollectionTest, StoresFrontFacesClosedAndCodedAndDropsWhatCannotBeSeen)
{
    add({{0.1f, 0.1f, 0.5f}, {0.3f, 0.1f, 0.5f}, {0.3f, 0.1f, 0.5f}, {0.3f, 0.3f, 0.5f}, {0.1f, 0.1f, 0.5f}});
    ASSERT_EQ(hlhs::polygons().size(), 1u);
    const hlhs::Polygon q = kept(0);
    // The repeated vertex is dropped and the repeated first one closes it.
    EXPECT_EQ(corners(q), (Points{{100, 100, 500}, {300, 100, 500}, {300, 300, 500}, {100, 100, 500}}));
    EXPECT_EQ(q.v[0].code, 1);
    EXPECT_EQ(q.v[1].code, 3);
    EXPECT_EQ(q.v[2].code, 6);
    EXPECT_GT(q.c, 0);
    EXPECT_NEAR(q.a * 200 + q.b * 150 + q.c * 500 + q.d, 0, 1e-3);
    EXPECT_EQ(q.box, (std::array<float, 6>{100, 300, 100, 300, 500, 500}));

    add({{0.1f, 0.1f, 0}, {0.1f, 0.3f, 0}, {0.3f, 0.1f, 0}});     // clockwise: a back face
    add({{0.1f, 0.1f, 0}, {0.3f, 0.1f, 0}, {0.3f, 0.1f, 0.4f}});  // edge-on
    add({{0.1f, 0.1f, 0}, {0.3f, 0.1f, 0}, {0.1f, 0.1f, 0}});     // two distinct vertices
    EXPECT_EQ(hlhs::polygons().size(), 1u);

    hlhs::BFACEV(1);
    add({{0.1f, 0.1f, 0}, {0.1f, 0.3f, 0}, {0.3f, 0.1f, 0}});
    ASSERT_EQ(hlhs::polygons().size(), 2u);
    const hlhs::Polygon back = kept(1);
    EXPECT_EQ(corners(back), (Points{{100, 100, 0}, {300, 100, 0}, {100, 300, 0}, {100, 100, 0}}));
    EXPECT_GT(back.c, 0);
    EXPECT_TRUE(errors.empty());
}

// Seen edge-on is a matter of the face's angle to the view, not of how
// large it comes out: a face a fraction of a unit across, seen face-on,
// is kept, while a large face within a few hundredths of a degree of
// edge-on is dropped.
TEST_F(PolygonCollectionTest, SeenEdgeOnIsAnAngleWhateverTheSize)
{
    struct Case {
        const char* name;
        Points points;
        bool kept;
    };
    const auto tilted = [](float h) {
        return Points{{0.1f, 0.5f, 0}, {0.9f, 0.5f, 0}, {0.9f, 0.5f + h, 0.8f}, {0.1f, 0.5f + h, 0.8f}};
    };
    const Case cases[] = {
        {"face-on, 0.4 units a side",
         {{0.5f, 0.5f, 0.2f}, {0.5004f, 0.5f, 0.2f}, {0.5004f, 0.5004f, 0.2f}, {0.5f, 0.5004f, 0.2f}},
         true},
        {"face-on, 0.02 units a side",
         {{0.5f, 0.5f, 0.2f}, {0.50002f, 0.5f, 0.2f}, {0.50002f, 0.50002f, 0.2f}},
         true},
        {"large, 0.14 degrees from edge-on", tilted(0.002f), true},
        {"large, 0.014 degrees from edge-on", tilted(0.0002f), false},
        {"small, edge-on", {{0.5f, 0.5f, 0.1f}, {0.5004f, 0.5f, 0.1f}, {0.5004f, 0.5f, 0.5f}}, false},
        {"edge-on along a sloped line",
         {{0.3f, 0.4f, 0.1f}, {0.3008f, 0.4006f, 0.1f}, {0.3004f, 0.4003f, 0.5f}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hlhs::NITHID();
        add(c.points);
        EXPECT_EQ(hlhs::polygons().size(), c.kept ? 1u : 0u);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PolygonCollectionTest, OverflowsAreReportedOncePerSegmentAndDropThePolygon)
{
    Points big;
    for (int i = 0; i < 101; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * i / 101;
        big.push_back({0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a), 0});
    }
    add(big);
    add(big);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0] * 10 + errors[0][3], 932);
    EXPECT_EQ(errors[0][5], 101);
    EXPECT_TRUE(hlhs::polygons().empty());

    // The collection grows past the old fixed tables (25,000 polygons,
    // 275,000 vertices) without a report.
    hlhs::NITHID();
    const Points triangle = {{0.1f, 0.1f, 0}, {0.2f, 0.1f, 0}, {0.2f, 0.2f, 0}};
    for (int n = 0; n < 25001; ++n)
        add(triangle);
    big.resize(99);
    for (int n = 0; n < 2800; ++n)
        add(big);
    EXPECT_EQ(hlhs::polygons().size(), 27801u);
    EXPECT_EQ(errors.size(), 1u);

    // Past its memory budget a polygon is dropped with error 91, once per
    // segment; the budget holds across NITHID.
    hlhs::set_memory_budget(3 * hlhs::polygon_bytes(4) + hlhs::polygon_bytes(100));
    hlhs::NITHID();
    for (int n = 0; n < 3; ++n)
        add(triangle);
    add(big);
    EXPECT_EQ(errors.size(), 1u);
    kiro::detail::state().once_flag = 0;  // a new segment
    add(big);
    add(triangle);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1][0] * 10 + errors[1][3], 912);
    EXPECT_EQ(errors[1][5], 4);
    EXPECT_EQ(hlhs::polygons().size(), 4u);
    hlhs::set_memory_budget(0);
}

TEST_F(PolygonCollectionTest, TakesFillAttributesFromStyleHatchAndPatternMode)
{
    kiro::detail::State& kernel = kiro::detail::state();
    kernel.p.colour_index = 5;
    kernel.interiors.edge_colour = 7;
    kernel.interiors.spacing = 0.01f;
    struct Case {
        int style;
        int realisation;
        int mode;
        int kind;
        int fill;
        int edge;
        float spacing;
    };
    const Case cases[] = {
        {1, 0, 1, 1, 5, 7, 0},     {2, 0, 1, 0, 0, 5, 0},    {140, 2, 1, 2, 4 * 140 + 1, 7, 0},
        {3, 1, 1, 1353, 5, 7, 10},  // the kernel's angle of style 3, 135 degrees
        {6, 1, 0, -3, 5, 7, 10},    // 0 degrees; negated for mode 0
        {3, 1, 2, -1, 5, 7, 0},     // waits for HIDHAT
        {12, 1, 0, -48, 5, 7, 0},  {12, 1, 1, -49, 5, 7, 0},
    };
    const Points square = {{0.1f, 0.1f, 0}, {0.2f, 0.1f, 0}, {0.2f, 0.2f, 0}, {0.1f, 0.2f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", mode " << c.mode);
        kernel.interiors.realisation = c.realisation;
        kernel.interiors.reference_mode = c.mode;
        add(square, c.style);
        const hlhs::Collected& q = hlhs::polygons().back();
        EXPECT_EQ(q.fill_kind(), c.kind);
        EXPECT_EQ(q.fill_colour(), c.fill);
        EXPECT_EQ(q.edge_colour(), c.edge);
        EXPECT_FLOAT_EQ(q.hatch_spacing(), c.spacing);
    }
    // The kernel's hatch generator hands over the projected direction.
    hlhs::HIDHAT(-std::numbers::pi_v<float> / 4, 0.02f);
    EXPECT_EQ(hlhs::polygons().back().fill_kind(), -49);  // only a waiting polygon takes it
    kernel.interiors.reference_mode = 2;
    add(square, 4);
    hlhs::HIDHAT(-std::numbers::pi_v<float> / 4, 0.02f);
    EXPECT_EQ(hlhs::polygons().back().fill_kind(), 1353);
    EXPECT_FLOAT_EQ(hlhs::polygons().back().hatch_spacing(), 20);
}

// Polygons of one style share its fill set: a hatch direction given to the
// polygon added last changes its own attributes only, a set told apart by
// a sign alone keeps it, and the sets outlast the collection.
TEST_F(PolygonCollectionTest, PolygonsSharingAFillSetKeepTheirOwnAttributes)
{
    kiro::detail::State& kernel = kiro::detail::state();
    kernel.p.colour_index = 5;
    kernel.interiors.edge_colour = 7;
    kernel.interiors.realisation = 1;
    kernel.interiors.reference_mode = 2;
    const Points square = {{0.1f, 0.1f, 0}, {0.2f, 0.1f, 0}, {0.2f, 0.2f, 0}, {0.1f, 0.2f, 0}};
    add(square, 3);
    add(square, 3);
    EXPECT_EQ(hlhs::polygons()[0].fill, hlhs::polygons()[1].fill);
    hlhs::HIDHAT(0, 0.02f);
    kernel.p.colour_index = 6;
    add(square, 1);
    const hlhs::Polygons& kept = hlhs::polygons();
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].fill_kind(), -1);
    EXPECT_EQ(kept[0].hatch_spacing(), 0);
    EXPECT_EQ(kept[1].fill_kind(), 3);
    EXPECT_FLOAT_EQ(kept[1].hatch_spacing(), 20);
    EXPECT_EQ(kept[0].fill_colour(), 5);
    EXPECT_EQ(kept[2].fill_colour(), 6);
    EXPECT_EQ(kept[2].edge_colour(), 7);

    EXPECT_EQ(hlhs::fill_set({}), 0u);
    const std::uint32_t negative_zero = hlhs::fill_set({1, 2, 3, -0.0f});
    EXPECT_NE(negative_zero, hlhs::fill_set({1, 2, 3, 0.0f}));
    EXPECT_EQ(negative_zero, hlhs::fill_set({1, 2, 3, -0.0f}));
    EXPECT_TRUE(std::signbit(hlhs::fill_of(negative_zero).hatch_spacing));

    // A polygon kept from one picture draws as it did in the next.
    const hlhs::Collected hatched = kept[1];
    hlhs::NITHID();
    add(square, 1);
    EXPECT_EQ(hatched.fill_kind(), 3);
    EXPECT_FLOAT_EQ(hatched.hatch_spacing(), 20);
    EXPECT_EQ(hlhs::polygons().back().fill_colour(), 6);
}

// The kept polygons' vertices lie in one store in collection order, each
// polygon's together, across its chunks, and the store is used again from
// its start after NITHID.
TEST_F(PolygonCollectionTest, KeptVerticesLieInOneStoreAcrossItsChunks)
{
    const int count = static_cast<int>(hlhs::VertexStore::kChunk / 3) + 100;  // past a chunk
    const auto triangle = [](int n) {
        const float x = 0.1f + 0.0001f * static_cast<float>(n % 1000);
        return Points{{x, 0.1f, 0}, {x + 0.01f, 0.1f, 0}, {x + 0.01f, 0.2f, 0}};
    };
    for (int n = 0; n < count; ++n)
        add(triangle(n));
    const hlhs::Polygons& collected = hlhs::polygons();
    ASSERT_EQ(collected.size(), static_cast<std::size_t>(count));
    std::vector<std::size_t> breaks;
    for (std::size_t k = 0; k < collected.size(); ++k) {
        ASSERT_EQ(collected[k].edges(), 3) << k;
        if (k > 0 && collected[k].first != collected[k - 1].first + 3)
            breaks.push_back(k);
    }
    ASSERT_EQ(breaks.size(), 1u);  // the one step to the next chunk
    for (const std::size_t k : {std::size_t{0}, breaks[0] - 1, breaks[0], collected.size() - 1}) {
        Points expected;
        for (const auto& p : triangle(static_cast<int>(k)))
            expected.push_back({1000 * p[0], 1000 * p[1], 1000 * p[2]});
        expected.push_back(expected.front());
        EXPECT_EQ(corners(kept(k)), expected) << k;
    }

    hlhs::NITHID();
    add({{0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.5f}});
    ASSERT_EQ(hlhs::polygons().size(), 1u);
    EXPECT_EQ(hlhs::polygons()[0].first, 0u);
    EXPECT_EQ(corners(kept(0)), (Points{{500, 500, 500}, {600, 500, 500}, {600, 600, 500}, {500, 500, 500}}));
    EXPECT_TRUE(errors.empty());
}

// A collected polygon keeps its distinct vertices alone: expanded, it is
// the polygon as it was collected, bit for bit, its closing copy and every
// edge's code, slope and intercept worked out again. Each edge snaps only
// its own end, so working them out from the snapped vertices gives them
// again: shown over random polygons, many with edges a rounding away from
// the axes, front and back faces.
TEST_F(PolygonCollectionTest, ExpandedPolygonsAreThePolygonsAsCollected)
{
    hlhs::BFACEV(1);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.05f, 0.95f), depth(0, 1), tilt(-2.0e-5f, 2.0e-5f);
    std::uniform_int_distribution<int> corners_of(3, 12), kind(0, 3);
    int compared = 0, snapped = 0;
    for (int n = 0; n < 4000; ++n) {
        Points points;
        const int m = corners_of(random);
        for (int i = 0; i < m; ++i) {
            std::array<float, 3> p = {at(random), at(random), depth(random)};
            if (i > 0) {
                const std::array<float, 3>& last = points.back();
                switch (kind(random)) {
                case 0:  // nearly horizontal
                    p[1] = last[1] + (p[0] - last[0]) * tilt(random);
                    break;
                case 1:  // nearly vertical
                    p[0] = last[0] + (p[1] - last[1]) * tilt(random);
                    break;
                case 2:  // a rounding away from a diagonal
                    p[1] = last[1] + (p[0] - last[0]) * (1 + tilt(random));
                    break;
                default:
                    break;
                }
            }
            points.push_back(p);
        }
        const std::size_t before = hlhs::polygons().size();
        add(points);
        if (hlhs::polygons().size() == before)
            continue;  // edge-on or too few vertices
        const hlhs::Polygon& collecting = hlhs::state().collecting;
        const hlhs::Polygon q = kept(before);
        ASSERT_TRUE(q.v == collecting.v) << n;
        EXPECT_EQ(q.a, collecting.a);
        EXPECT_EQ(q.b, collecting.b);
        EXPECT_EQ(q.c, collecting.c);
        EXPECT_EQ(q.d, collecting.d);
        EXPECT_EQ(q.box, collecting.box);
        EXPECT_EQ(q.fill, collecting.fill);
        for (std::size_t i = 0; i + 1 < collecting.v.size(); ++i) {
            const hlhs::Vertex& v = collecting.v[i];
            const hlhs::Vertex& w = collecting.v[i + 1];
            snapped += v.x == w.x || v.y == w.y ? 1 : 0;
        }
        ++compared;
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(snapped, 1000);  // axis-parallel edges, most of them snapped so
}

TEST_F(PolygonCollectionTest, TheCollectorReceivesWhatTheKernelHandsOver)
{
    kiro::HiddenLineSink& sink = hlhs::collector();
    const float p[3] = {0.01f, 0.01f, 0};
    const float q[3] = {0.02f, 0.01f, 0};
    sink.HIDLIN(p, 0);
    sink.HIDLIN(q, 1);
    const float x[3] = {0.1f, 0.2f, 0.2f}, y[3] = {0.1f, 0.1f, 0.2f}, z[3] = {0, 0, 0};
    sink.HIDPOL(x, y, z, 1);
    EXPECT_EQ(hlhs::line_pieces().size(), 1u);
    EXPECT_EQ(hlhs::polygons().size(), 1u);
}

}  // namespace
