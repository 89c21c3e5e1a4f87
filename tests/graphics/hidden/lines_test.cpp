// Line parts: crossings of a line with an outline and the split into parts.

#include "tests/graphics/hidden/outline.h"

#include <map>

namespace {

class LinesTest : public hlhstest::HiddenTest {};

hlhs::Polygon segment(float x1, float y1, float x2, float y2)
{
    hlhs::Polygon part;
    part.v = {hlhs::Vertex{x1, y1, 0}, hlhs::Vertex{x2, y2, 0}};
    hlhs::HIDEDG(part, 0);
    part.v[1].code = part.v[0].code;
    return part;
}

std::vector<int> all(const hlhs::Polygon& q)
{
    std::vector<int> edges;
    for (int e = 0; e < q.edges(); ++e)
        edges.push_back(e);
    return edges;
}

TEST_F(LinesTest, CrossingsAlongALineTellInsideStartsAndVertexTouches)
{
    const hlhs::Polygon square = hlhstest::outline({{100, 100, 0}, {200, 100, 0}, {200, 200, 0}, {100, 200, 0}});
    const hlhs::Polygon diamond = hlhstest::outline({{150, 100, 0}, {200, 150, 0}, {150, 200, 0}, {100, 150, 0}});
    // A line passing 0.005 from the last corner meets the edge after it
    // within the snapping distance of the corner, the edge before it 0.014
    // away.
    const hlhs::Polygon corner = hlhstest::outline({{272.035249f, 302.940889f, 0},
                                                    {306.433115f, 223.220842f, 0},
                                                    {392.347705f, 299.691567f, 0},
                                                    {397.643805f, 327.903053f, 0}});
    // A line passing 0.011 from the second corner, nearly parallel to the
    // edge that ends there, meets that edge 0.4 before the corner.
    const hlhs::Polygon flat = hlhstest::outline({{468.63013f, 352.122103f, 0},
                                                  {594.078306f, 354.872394f, 0},
                                                  {560.046837f, 441.018581f, 0},
                                                  {510.692346f, 510.507623f, 0},
                                                  {415.239026f, 555.844629f, 0}});
    // A triangle 0.78 wide and 369 tall, its apex 0.03 beside a line that
    // lies outside it everywhere else: the line meets both long edges
    // within a millionth of its length of each other.
    const hlhs::Polygon thin = hlhstest::outline(
        {{589.585667f, 275.732871f, 0}, {590.362185f, 275.106973f, 0}, {590.362185f, 644.571379f, 0}});
    // A triangle whose edge from its last corner to its first lies 0.01
    // to 0.03 beside a line, both corners within the outline tolerance of
    // it, the triangle on the other side.
    const hlhs::Polygon beside = hlhstest::outline(
        {{493.640869f, 455.672815f, 0}, {495.400048f, 467.621373f, 0}, {483.451491f, 465.514363f, 0}});
    // A thin triangle whose edge from its first corner to its second
    // crosses a line at a small angle, both corners within 0.04 of it; the
    // next edges turn away from the line without meeting it.
    const hlhs::Polygon along_thin = hlhstest::outline(
        {{611.354691f, 550.096469f, 0}, {592.319722f, 554.918139f, 0}, {713.069626f, 493.908401f, 0}});
    // A sliver 0.09 wide at its short end, which a line crosses at a
    // slant, 0.012 beside one corner there and 0.024 beside the other; the
    // long edge from the second corner meets the line 0.06 beyond it.
    const hlhs::Polygon sliver = hlhstest::outline(
        {{320.812134f, 613.849426f, 0}, {442.763123f, 446.158447f, 0}, {442.844635f, 446.130249f, 0}});
    // The short end of a sliver, 0.64 long, 0.02 to 0.05 beside a line, the
    // sliver on the other side; the long edge out of its first corner
    // meets the line 0.055 beyond it.
    const hlhs::Polygon end_beside = hlhstest::outline(
        {{722.712708f, 653.606628f, 0}, {667.460632f, 554.110718f, 0}, {722.932068f, 653.008789f, 0}});
    // A triangle whose first corner lies 0.048 across a line that starts
    // beside it, the start 0.051 below it and 0.0505 below its first edge:
    // just clear of the triangle's outline, though the corner lies on the
    // line at its start.
    const hlhs::Polygon at_start = hlhstest::outline({{200, 200, 0}, {300, 210, 0}, {190, 260, 0}});
    // A thin pentagon whose first edge, 0.29 long, lies along a line, both
    // its ends within the outline tolerance of it but at an angle of 10
    // degrees to it; the next edge turns less than that away, so the line
    // runs on into the pentagon beyond the edge.
    const hlhs::Polygon short_along = hlhstest::outline({{283.84241f, 780.6048f, 0},
                                                         {284.03693f, 780.3916f, 0},
                                                         {303.05225f, 761.6499f, 0},
                                                         {319.79761f, 746.8468f, 0},
                                                         {485.14874f, 663.69873f, 0}});
    // A triangle whose first corner lies 0.032 and 0.037 beside a line's
    // start in x and y, 0.05 along the line from it; its edge from its
    // last corner, which lies 0.007 beside the line, to that corner runs
    // along the line, the triangle on one side.
    const hlhs::Polygon at_start_along = hlhstest::outline(
        {{419.649055f, 646.193284f, 0}, {419.383335f, 644.543349f, 0}, {421.81917f, 643.976741f, 0}});
    struct Case {
        const char* what;
        const hlhs::Polygon* q;
        std::array<float, 4> line;
        int count;
        std::vector<float> at;
    };
    const Case cases[] = {
        {"through", &square, {0, 150, 400, 150}, 2, {0.25f, 0.5f}},
        {"starting inside", &square, {150, 150, 350, 150}, -1, {0.25f}},
        {"sloped through", &square, {50, 0, 250, 400}, 2, {0.25f, 0.5f}},
        {"through two vertices", &diamond, {0, 150, 400, 150}, 2, {0.25f, 0.5f}},
        {"touching a vertex", &diamond, {0, 100, 400, 100}, 0, {}},
        {"starting on a vertex, going out", &diamond, {200, 150, 400, 150}, 0, {}},
        {"missing", &square, {0, 300, 400, 300}, 0, {}},
        {"cutting a corner's tip within the snapping distance", &corner, {388.794f, 375, 412.268f, 250}, 0, {}},
        {"cutting a corner's tip along an edge", &flat, {381.708472f, 344.594825f, 613.656686f, 355.830996f}, 0, {}},
        {"passing a thin corner's tip within the outline tolerance",
         &thin,
         {137.900627f, 279.40054f, 886.436965f, 883.481019f},
         0,
         {}},
        // Either way along the edge, the line takes the stretch beside it,
        // on the outline, as inside, as it takes a line lying wholly there.
        {"along an edge within the outline tolerance",
         &beside,
         {549.32097f, 401.690439f, 401.290616f, 545.097196f},
         2,
         {1 - 0.623863f, 1 - 0.555028f}},
        {"along an edge within the outline tolerance, the other way",
         &beside,
         {401.290616f, 545.097196f, 549.32097f, 401.690439f},
         2,
         {0.555028f, 0.623863f}},
        // Covered along the edge between its two corners, and outside
        // beyond both.
        {"along an edge within the outline tolerance, the next edges turning away",
         &along_thin,
         {500, 578.609253f, 625, 546.586243f},
         2,
         {0.738558f, 0.890838f}},
        {"across a sliver's short end at a slant",
         &sliver,
         {111.148308f, 713.968036f, 844.044411f, 122.117704f},
         2,
         {0.452472f, 0.452583f}},
        {"beside a sliver's short end",
         &end_beside,
         {738.347717f, 605.497742f, 678.494263f, 790.239563f},
         2,
         {0.257175f, 0.260411f}},
        // Inside from that corner on to the far edge, not outside.
        {"starting at a corner just clear of the outline, going in",
         &at_start,
         {199.995f, 199.949f, 299.995f, 264.949f},
         -1,
         {0.50254f}},
        // Inside from the short edge's first end on, not out again at its
        // second.
        {"along a short edge at an angle, then into the polygon",
         &short_along,
         {250, 811.7495f, 317.0053f, 750},
         1,
         {0.50507f}},
        // The first corner is met at the start, not entered there with no
        // way out.
        {"starting at a corner, on along an edge and past it",
         &at_start_along,
         {419.6813f, 646.23f, 431.392136f, 633.845683f},
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const hlhs::Polygon line = segment(c.line[0], c.line[1], c.line[2], c.line[3]);
        std::vector<float> at;
        EXPECT_EQ(hlhs::HIDLXS(line, *c.q, all(*c.q), at), c.count);
        ASSERT_EQ(at.size(), c.at.size());
        for (std::size_t k = 0; k < at.size(); ++k)
            EXPECT_NEAR(at[k], c.at[k], 1e-5);
    }
    // A comb crossed 48 times: every crossing is held.
    hlhstest::Corners comb;
    for (int k = 0; k < 24; ++k) {
        const float left = 100 + 30 * float(k);
        comb.insert(comb.end(), {{left, 600, 0}, {left + 15, 600, 0}, {left + 15, 400, 0}, {left + 30, 400, 0}});
    }
    comb.insert(comb.end(), {{820, 200, 0}, {100, 200, 0}});
    std::reverse(comb.begin(), comb.end());
    const hlhs::Polygon teeth = hlhstest::outline(comb);
    std::vector<float> at;
    EXPECT_EQ(hlhs::HIDLXS(segment(50, 500, 950, 500), teeth, all(teeth), at), 48);
}

TEST_F(LinesTest, SplitKeepsTheOutsidePartsAndStacksAllButOne)
{
    struct Case {
        int count;
        bool keep_last;
        std::vector<std::array<float, 2>> parts;  // x from, to; the first is kept
    };
    const Case cases[] = {
        {2, false, {{0, 100}, {300, 400}}},
        {2, true, {{300, 400}, {0, 100}}},
        {-2, false, {{100, 300}}},
        {-3, false, {{100, 300}, {350, 400}}},
        {1, false, {{0, 100}}},
    };
    const std::vector<float> at = {0.25f, 0.75f, 0.875f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.keep_last);
        hlhs::Polygon part = segment(0, 0, 400, 0);
        part.v[0].z = 0;
        part.v[1].z = 40;
        std::vector<hlhs::LinePart> stack;
        hlhs::HIDLSP(part, at, c.count, c.keep_last, stack, 7);
        std::vector<std::array<float, 2>> got = {{part.v[0].x, part.v[1].x}};
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            got.push_back({it->line.v[0].x, it->line.v[1].x});
            EXPECT_EQ(it->resume, 7u);
            EXPECT_EQ(it->line.v[0].code, 1);  // the whole line's direction
        }
        EXPECT_EQ(got, c.parts);
        EXPECT_FLOAT_EQ(part.v[0].z, part.v[0].x / 10);  // z interpolated
        EXPECT_EQ(part.box[0], part.v[0].x);
        EXPECT_EQ(part.box[1], part.v[1].x);
    }
}

}  // namespace

namespace {

// Lines under a crowd of faces in one cell of the line grid: strips wider
// than most faces by far, and columns of small squares. How much of each
// line is drawn tells whether its resolution met every face over it: a
// strip or a square missed leaves its stretch of the line drawn. With few
// strips they are tried by every piece; with many the candidates' grid is
// made coarser to hold them.
TEST_F(LinesTest, LinesUnderACrowdOfWideAndSmallFacesAreHiddenWhereverTheyPass)
{
    open_segment();
    struct Case {
        int strips;
    };
    for (const Case c : {Case{12}, Case{24}}) {
        SCOPED_TRACE(c.strips);
        hlhs::NITHID();
        auto face = [](float x0, float x1, float y0, float y1) {
            const std::array<float, 4> xs = {x0, x1, x1, x0};
            const std::array<float, 4> ys = {y0, y0, y1, y1};
            const std::array<float, 4> zs = {0.8f, 0.8f, 0.8f, 0.8f};
            hlhs::HIDPOL(xs, ys, zs, 1);
        };
        auto line = [](float x, float y0, float y1) {
            const float a[3] = {x, y0, 0.2f};
            const float b[3] = {x, y1, 0.2f};
            hlhs::HIDLIN(a, 0);
            hlhs::HIDLIN(b, 1);
        };
        constexpr float low = 0.13f, high = 0.245f, strip = 0.002f;
        const float step = (high - low) / static_cast<float>(c.strips);
        for (int i = 0; i < c.strips; ++i)
            face(low, 0.2f, low + step * static_cast<float>(i), low + step * static_cast<float>(i) + strip);
        constexpr int squares = 30;
        constexpr float pitch = (high - low) / squares, square = 0.003f;
        for (int i = 0; i < squares; ++i)
            for (int j = 0; j < 10; ++j)
                face(0.205f + pitch * static_cast<float>(j), 0.205f + pitch * static_cast<float>(j) + square,
                     low + pitch * static_cast<float>(i), low + pitch * static_cast<float>(i) + square);
        // One line clear of every face (what is drawn of it gives the
        // scale), one under the strips, where they begin far to its left,
        // and one under a column of squares.
        constexpr float bottom = 0.128f, top = 0.247f;
        for (const float x : {0.127f, 0.19f, 0.205f + 5 * pitch + square / 2})
            line(x, bottom, top);
        std::vector<hlhs::LinePiece> drawn;
        hlhs::state().line_probe = [&](const hlhs::LinePiece& l) { drawn.push_back(l); };
        const int options[1] = {0};
        hlhs::INSHID(options, 1);
        hlhs::state().line_probe = nullptr;
        // What is drawn of each line, the lines told apart by their x, in
        // the order of x.
        std::map<long, double> lengths;
        for (const hlhs::LinePiece& l : drawn) {
            EXPECT_EQ(l.x1, l.x2);
            lengths[std::lround(l.x1 * 1000)] += std::abs(double(l.y2) - l.y1);
        }
        ASSERT_EQ(lengths.size(), 3u);
        const double whole = top - bottom;
        const double scale = lengths.begin()->second / whole;
        const double expected[2] = {whole - c.strips * double(strip), whole - squares * double(square)};
        auto length = std::next(lengths.begin());
        for (const double e : expected)
            EXPECT_NEAR((length++)->second / scale, e, 1e-4);
        EXPECT_TRUE(errors.empty());
    }
}

}  // namespace

namespace {

// A line collected more than once, as the edge two faces share is: each
// copy is drawn as the first was, part for part and in the same order,
// each in its own colour. Lines that are drawn whole, in parts, or not at
// all, and one crossing a cell border, among others collected between the
// copies.
TEST_F(LinesTest, ALineCollectedAgainIsDrawnAsTheFirstCopyInItsOwnColour)
{
    open_segment();
    auto face = [] {
        const std::array<float, 4> xs = {0.30f, 0.45f, 0.45f, 0.30f};
        const std::array<float, 4> ys = {0.30f, 0.30f, 0.45f, 0.45f};
        const std::array<float, 4> zs = {0.8f, 0.8f, 0.8f, 0.8f};
        hlhs::HIDPOL(xs, ys, zs, 1);
    };
    using Line = std::array<float, 6>;
    const Line lines[] = {
        {0.20f, 0.35f, 0.2f, 0.55f, 0.40f, 0.2f},  // in parts, across a cell border
        {0.32f, 0.32f, 0.2f, 0.43f, 0.42f, 0.2f},  // hidden
        {0.05f, 0.05f, 0.2f, 0.10f, 0.08f, 0.2f},  // clear of the face
        {0.35f, 0.20f, 0.9f, 0.35f, 0.50f, 0.9f},  // in front
    };
    auto collect = [](const Line& l, int colour) {
        kiro::COTIND(colour);
        hlhs::HIDLIN(std::span<const float, 3>(l.data(), 3), 0);
        hlhs::HIDLIN(std::span<const float, 3>(l.data() + 3, 3), 1);
    };
    auto resolve = [&](int copies) {
        hlhs::NITHID();
        face();
        for (int copy = 0; copy < copies; ++copy)
            for (std::size_t k = 0; k < std::size(lines); ++k)
                collect(lines[k], 2 + copy);
        std::vector<hlhs::LinePiece> drawn;
        hlhs::state().line_probe = [&](const hlhs::LinePiece& l) { drawn.push_back(l); };
        const int options[1] = {0};
        hlhs::INSHID(options, 1);
        hlhs::state().line_probe = nullptr;
        return drawn;
    };
    auto ends = [](const hlhs::LinePiece& l) { return Line{l.x1, l.y1, l.z1, l.x2, l.y2, l.z2}; };
    const std::vector<hlhs::LinePiece> once = resolve(1);
    const std::vector<hlhs::LinePiece> thrice = resolve(3);
    ASSERT_GT(once.size(), std::size(lines) - 1);  // the hidden line drawn not at all, one drawn in parts
    // Per colour, the pieces drawn are those drawn once, in that order.
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        std::vector<Line> got, expected;
        for (const hlhs::LinePiece& l : thrice)
            if (l.colour() == 2 + copy)
                got.push_back(ends(l));
        for (const hlhs::LinePiece& l : once)
            expected.push_back(ends(l));
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(thrice.size(), 3 * once.size());
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// A page of lines alone sorts the extents for its line resolution and
// builds none of the orders a resolution of faces keeps; it draws what it
// draws with those orders built, part for part and in the same order.
// Faces on a coarse lattice, so that many extents are equal, reach over
// the cells' borders, in front of and behind lines crossing the page.
TEST_F(LinesTest, ALinePageBuildsNoOrdersAndDrawsAsWithThemBuilt)
{
    open_segment();
    auto resolve = [&](bool orders_built) {
        hlhs::NITHID();
        std::mt19937 random(99);
        std::uniform_int_distribution<int> lattice(1, 36);
        std::uniform_real_distribution<float> depth(0.3f, 0.7f), at(0.02f, 0.98f);
        for (int k = 0; k < 500; ++k) {
            const float x = 0.025f * static_cast<float>(lattice(random));
            const float y = 0.025f * static_cast<float>(lattice(random));
            const float w = 0.025f * static_cast<float>(1 + k % 4), z = depth(random);
            const std::array<float, 4> xs = {x, x + w, x + w, x};
            const std::array<float, 4> ys = {y, y, y + w, y + w};
            const std::array<float, 4> zs = {z, z, z + 0.05f, z + 0.05f};
            hlhs::HIDPOL(xs, ys, zs, 1);
        }
        for (int k = 0; k < 200; ++k) {
            const float a[3] = {at(random), at(random), depth(random)};
            const float b[3] = {at(random), at(random), depth(random)};
            hlhs::HIDLIN(a, 0);
            hlhs::HIDLIN(b, 1);
        }
        hlhs::State& s = hlhs::state();
        if (orders_built) {
            hlhs::HIDPRE();
            hlhs::need_extent_orders();
            s.polygons_added = false;
        }
        std::vector<std::array<float, 6>> drawn;
        s.line_probe = [&](const hlhs::LinePiece& l) { drawn.push_back({l.x1, l.y1, l.z1, l.x2, l.y2, l.z2}); };
        const int options[1] = {99};
        hlhs::INSHID(options, 1);
        s.line_probe = nullptr;
        return drawn;
    };
    const std::vector<std::array<float, 6>> sorted_afresh = resolve(false);
    const hlhs::State& s = hlhs::state();
    EXPECT_FALSE(s.depth_built || s.extents_built);
    EXPECT_TRUE(s.depth_order.empty() && s.settled_head.empty() && s.x_order.by_min.empty());
    EXPECT_GT(sorted_afresh.size(), 300u);  // lines split by the faces, parts hidden
    EXPECT_EQ(resolve(true), sorted_afresh);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
