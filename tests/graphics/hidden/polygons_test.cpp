// Collecting polygons.

#include "tests/graphics/hidden/outline.h"

#include "graphics/kernel/state.h"

#include <cmath>
#include <numbers>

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
    const hlhs::Polygon& q = hlhs::polygons()[0];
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
    const hlhs::Polygon& kept = hlhs::polygons()[1];
    EXPECT_EQ(corners(kept), (Points{{100, 100, 0}, {300, 100, 0}, {100, 300, 0}, {100, 100, 0}}));
    EXPECT_GT(kept.c, 0);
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
        const hlhs::Polygon& q = hlhs::polygons().back();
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
    const hlhs::Polygon hatched = kept[1];
    hlhs::NITHID();
    add(square, 1);
    EXPECT_EQ(hatched.fill_kind(), 3);
    EXPECT_FLOAT_EQ(hatched.hatch_spacing(), 20);
    EXPECT_EQ(hlhs::polygons().back().fill_colour(), 6);
}

// The kept polygons' outlines view one store in collection order, across
// its chunks; a copy owns its vertices and outlives the store's reuse, and
// an outline that grows past its view takes its vertices along, leaving
// the store as it was.
TEST_F(PolygonCollectionTest, KeptOutlinesViewOneStoreAndCopiesOwnTheirVertices)
{
    const int count = static_cast<int>(hlhs::VertexStore::kChunk / 4) + 100;  // past a chunk
    for (int n = 0; n < count; ++n) {
        const float x = 0.1f + 0.0001f * static_cast<float>(n % 1000);
        add({{x, 0.1f, 0}, {x + 0.01f, 0.1f, 0}, {x + 0.01f, 0.2f, 0}});
    }
    const hlhs::Polygons& kept = hlhs::polygons();
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(count));
    int breaks = 0;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        ASSERT_TRUE(kept[k].v.is_view()) << k;
        ASSERT_EQ(kept[k].v.size(), 4u);
        if (k > 0 && kept[k].v.data() != kept[k - 1].v.data() + 4)
            ++breaks;
    }
    EXPECT_EQ(breaks, 1);  // the one step to the next chunk

    const hlhs::Polygon copy = kept[7];
    EXPECT_FALSE(copy.v.is_view());
    EXPECT_TRUE(copy.v == kept[7].v);
    const Points before = corners(copy);

    hlhs::Polygon grown = std::move(hlhs::state().polygons[8]);
    EXPECT_TRUE(grown.v.is_view());
    const hlhs::Vertex* const viewed = grown.v.data();
    const hlhs::Vertex next = viewed[4];  // the next polygon's first vertex
    grown.v.pop_back();
    grown.v.push_back({1, 2, 3});
    EXPECT_FALSE(grown.v.is_view());
    EXPECT_EQ(corners(grown).back(), (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(viewed[4].x, next.x);  // nothing written past the view

    const hlhs::Vertex* const first = kept[0].v.data();
    hlhs::NITHID();
    add({{0.5f, 0.5f, 0.5f}, {0.6f, 0.5f, 0.5f}, {0.6f, 0.6f, 0.5f}});
    ASSERT_EQ(hlhs::polygons().size(), 1u);
    EXPECT_EQ(hlhs::polygons()[0].v.data(), first);  // the store is used again from its start
    EXPECT_EQ(corners(copy), before);
    EXPECT_TRUE(errors.empty());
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
