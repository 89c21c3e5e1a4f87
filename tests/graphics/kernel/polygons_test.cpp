// Polygons, polygon clipping, hatching and patterns.

#include "tests/graphics/kernel/fixture.h"

#include <gmock/gmock.h>

#include <bit>
#include <cmath>

namespace {

using kirotest::CaptureDriver;
using testing::ElementsAre;

using Points = std::vector<std::array<float, 2>>;

class PolygonTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        device.reals = {1, 1, 1, 1, 0.1f, 1, 0.1f};  // ten device steps a side
        open(device, 90);
        const float w[4] = {0, 1, 0, 1};
        kiro::WINDW(w);
        kiro::BGNPIC(1);
        device.clear();
    }

    void poly(const Points& points, int style)
    {
        std::vector<float> x;
        std::vector<float> y;
        for (const auto& p : points) {
            x.push_back(p[0]);
            y.push_back(p[1]);
        }
        kiro::POLY(x, y, static_cast<int>(points.size()), style);
    }

    // The moves and draws sent, as (sub-code, x, y).
    std::vector<std::array<float, 3>> strokes() const
    {
        std::vector<std::array<float, 3>> out;
        for (const kirotest::Call& call : device.calls)
            if (call.function_code == kiro::DRVBUF && (call.words[0] & 15u) == 5)
                out.push_back({static_cast<float>((call.words[0] >> 4) & 15u), std::bit_cast<float>(call.words[1]),
                               std::bit_cast<float>(call.words[2])});
        return out;
    }

    std::vector<std::string> without_points() const
    {
        std::vector<std::string> out;
        for (const std::string& line : device.instructions())
            if (line.rfind("5.", 0) != 0)
                out.push_back(line);
        return out;
    }

    static void expect_strokes(const std::vector<std::array<float, 3>>& got, const std::vector<std::array<float, 3>>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(got[k][0], want[k][0]);
            EXPECT_NEAR(got[k][1], want[k][1], 1e-5);
            EXPECT_NEAR(got[k][2], want[k][2], 1e-5);
        }
    }

    CaptureDriver device;
};

const Points kSquare = {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}};

TEST_F(PolygonTest, PlainStylesBracketTheClosedOutline)
{
    poly(kSquare, 2);
    EXPECT_THAT(device.instructions(), ElementsAre("8.11 2", "5.1 0.2 0.2 0", "5.3 0.8 0.2 0", "5.3 0.8 0.8 0",
                                                   "5.3 0.2 0.8 0", "5.3 0.2 0.2 0", "8.11 0"));
    // A pattern the device can realise in no way is filled plainly.
    device.clear();
    kiro::PITYP(2);
    poly(kSquare, 7);
    EXPECT_THAT(without_points(), ElementsAre("12.1 2", "8.11 2", "8.11 0"));
    EXPECT_EQ(strokes().size(), 5u);
}

TEST_F(PolygonTest, ClippingKeepsThePartInsideTheWindow)
{
    kiro::CLICTL(1);
    struct Case {
        const char* what;
        Points polygon;
        std::vector<std::array<float, 2>> outline;  // as sent, closed
    };
    const Case cases[] = {
        {"inside", kSquare, {{0.2f, 0.2f}, {0.8f, 0.2f}, {0.8f, 0.8f}, {0.2f, 0.8f}, {0.2f, 0.2f}}},
        {"across the right edge",
         {{0.5f, 0.2f}, {1.5f, 0.2f}, {1.5f, 0.6f}, {0.5f, 0.6f}},
         {{0.5f, 0.2f}, {1, 0.2f}, {1, 0.6f}, {0.5f, 0.6f}, {0.5f, 0.2f}}},
        {"a corner cut off",
         {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}},
         {{0.5f, 0.5f}, {1, 0.5f}, {1, 1}, {1, 1}, {0.5f, 1}, {0.5f, 0.5f}}},
        {"concave",
         {{0.1f, -0.5f}, {0.3f, -0.5f}, {0.3f, 0.5f}, {0.6f, 0.5f}, {0.6f, -0.5f}, {0.9f, -0.5f}, {0.9f, 0.8f}, {0.1f, 0.8f}},
         {{0.3f, 0}, {0.3f, 0.5f}, {0.6f, 0.5f}, {0.6f, 0}, {0.9f, 0}, {0.9f, 0.8f}, {0.1f, 0.8f}, {0.1f, 0}, {0.3f, 0}}},
        {"outside", {{2, 2}, {3, 2}, {3, 3}}, {}},
        {"around the window", {{-1, -1}, {2, -1}, {2, 2}, {-1, 2}}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        {"a line", {{0.2f, 0.2f}, {0.5f, 0.5f}, {0.8f, 0.8f}}, {{0.2f, 0.2f}, {0.5f, 0.5f}, {0.8f, 0.8f}, {0.2f, 0.2f}}},
        {"a point", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.clear();
        poly(c.polygon, 1);
        std::vector<std::array<float, 3>> want;
        for (std::size_t k = 0; k < c.outline.size(); ++k)
            want.push_back({k == 0 ? 1.0f : 3.0f, c.outline[k][0], c.outline[k][1]});
        expect_strokes(strokes(), want);
        EXPECT_THAT(without_points(), ElementsAre("8.11 1", "8.11 0"));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(PolygonTest, TheUnitSquareIsHatchedOnTheReferenceLine)
{
    kiro::PITYP(1);
    kiro::PISIZ(0, 0, 0.25f);
    kiro::PIREF(0, 0.1f);
    poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 6);  // angle 0
    EXPECT_THAT(without_points(), ElementsAre("12.1 1"));
    expect_strokes(
        strokes(),
        {{1, 0, 0.85f}, {3, 1, 0.85f}, {1, 1, 0.6f}, {3, 0, 0.6f}, {1, 0, 0.35f}, {3, 1, 0.35f}, {1, 1, 0.1f}, {3, 0, 0.1f}});
}

TEST_F(PolygonTest, AConcavePolygonGetsAPairOfEndsPerCrossedPart)
{
    kiro::PITYP(1);
    kiro::PISIZ(0, 0, 0.2f);
    kiro::PIREF(0.1f, 0);
    // A U: the middle hatch line stops at the notch; vertical lines (style 4).
    poly({{0, 0}, {0.6f, 0}, {0.6f, 0.6f}, {0.4f, 0.6f}, {0.4f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.6f}, {0, 0.6f}}, 4);
    expect_strokes(strokes(),
                   {{1, 0.1f, 0}, {3, 0.1f, 0.6f}, {1, 0.3f, 0.2f}, {3, 0.3f, 0}, {1, 0.5f, 0}, {3, 0.5f, 0.6f}});
    // At 45 degrees (style 5) through the vertices: every line has two ends
    // and nothing is reported.
    device.clear();
    kiro::PISIZ(0, 0, 0.1f * std::sqrt(2.0f));
    kiro::PIREF(0, 0);
    poly({{0, 0}, {0.6f, 0}, {0.6f, 0.6f}, {0.4f, 0.6f}, {0.4f, 0.2f}, {0.2f, 0.2f}, {0.2f, 0.6f}, {0, 0.6f}}, 5);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(strokes().size() % 2, 0u);
    EXPECT_GT(strokes().size(), 10u);
}

TEST_F(PolygonTest, StyleIndexesWrapOntoTheEightTables)
{
    kiro::PITYP(1);
    const auto lines = [&](int style) {
        device.clear();
        poly(kSquare, style);
        return strokes();
    };
    struct Case {
        int style;
        int as;
    };
    for (const Case& c : {Case{11, 3}, Case{18, 10}, Case{19, 3}}) {
        SCOPED_TRACE(c.style);
        const auto got = lines(c.style);
        EXPECT_FALSE(got.empty());
        EXPECT_EQ(got, lines(c.as));
    }
    lower_to = 2;
    poly(kSquare, 128);
    EXPECT_THAT(codes(), ElementsAre(113));
    EXPECT_EQ(errors[0][2], 4);
    // Where interiors are not realised, styles reach 8191 and name a bank:
    // the device gets them as they are.
    errors.clear();
    kiro::set_interior_reference(0);
    device.clear();
    poly(kSquare, 300);  // bank 1, index 172
    EXPECT_THAT(without_points(), ElementsAre("12.1 5", "8.11 172", "8.11 0"));
    poly(kSquare, 8192);
    EXPECT_THAT(codes(), ElementsAre(113));
}

TEST_F(PolygonTest, DevicesHatchAndFillWhatTheyCanWithTheDefinitionSentOnce)
{
    kiro::detail::Slot& slot = kiro::detail::state().slots[0];
    slot.b = kiro::kCapHatches | kiro::kCapFillsPatterns;
    slot.highest_hatch = 127;
    slot.highest_pattern = 127;
    kiro::PITYP(1);
    poly(kSquare, 3);
    poly(kSquare, 3);
    EXPECT_THAT(without_points(), ElementsAre("12.1 1", "11.3 3 235", "8.11 3", "8.11 0", "12.1 1", "8.11 3", "8.11 0"));
    device.clear();
    kiro::PITYP(2);
    poly(kSquare, 8);
    EXPECT_THAT(without_points(),
                ElementsAre("12.1 2", "11.2 8 4 4 0 0 1 0 0 0 1 0 1 1 1 1 0 0 1 0", "8.11 8", "8.11 0"));
    // Redefining a hatch angle sends it again; a style from 11 goes at once.
    device.clear();
    kiro::HTCDEF(3, 1.0f);
    kiro::PITYP(1);
    poly(kSquare, 3);
    kiro::HTCDEF(12, 0.5f);
    kiro::HTCDEF(12, 0.019f);
    EXPECT_THAT(without_points(), ElementsAre("12.1 1", "11.3 3 100", "8.11 3", "8.11 0", "11.3 12 50", "11.3 12 1"));
}

TEST_F(PolygonTest, PatternRowsGoInDeviceStepsCellByCell)
{
    kiro::detail::Slot& slot = kiro::detail::state().slots[0];
    slot.b = kiro::kCapPatternRows;
    slot.highest_pattern = 127;
    kiro::PITYP(2);
    // Device steps 2 to 5 on both axes; the top edge lies on a row.
    poly({{0.2f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0.2f, 0.5f}}, 6);
    EXPECT_THAT(device.instructions(),
                ElementsAre("12.1 2", "12.0 1", "11.6 2 4 0 0 0 0", "11.6 2 3 0 0 1 0", "11.6 2 2 0 1 0 1", "12.0 0"));
    EXPECT_TRUE(errors.empty());
    // Laid in the polygon's plane from the reference point, cells of one
    // device step fall as they do on the picture.
    device.clear();
    kiro::set_interior_reference(2);
    kiro::PISIZ(0.1f, 0.1f, 0);
    poly({{0.2f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0.2f, 0.5f}}, 6);
    EXPECT_THAT(device.instructions(),
                ElementsAre("12.1 2", "12.0 1", "11.6 2 4 0 0 0 0", "11.6 2 3 0 0 1 0", "11.6 2 2 0 1 0 1", "12.0 0"));
    // Moved by one cell, the pattern moves with its reference point.
    device.clear();
    kiro::PIREF(0.1f, 0);
    poly({{0.2f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0.2f, 0.5f}}, 6);
    EXPECT_THAT(device.instructions(),
                ElementsAre("12.1 2", "12.0 1", "11.6 2 4 0 0 0 0", "11.6 2 3 0 0 0 1", "11.6 2 2 1 0 1 0", "12.0 0"));
    kiro::set_interior_reference(1);
    // A device that fills rows gets their ends only.
    device.clear();
    slot.b = kiro::kCapFillsRows;
    poly({{0.2f, 0.2f}, {0.5f, 0.2f}, {0.5f, 0.5f}, {0.2f, 0.5f}}, 6);
    EXPECT_THAT(device.instructions(), ElementsAre("12.1 2", "11.2 6 4 4 1 0 0 0 0 1 0 1 0 0 1 0 0 0 0 0", "11.8 2 5 4",
                                                   "11.8 2 5 3", "11.8 2 5 2"));
}

TEST_F(PolygonTest, CollectedPolygonsReachTheHiddenLineModuleInWindowCoordinates)
{
    struct Sink : kiro::HiddenLineSink {
        std::vector<float> x;
        int style = 0;
        int lines = 0;
        void HIDPOL(std::span<const float> px, std::span<const float>, std::span<const float>, int s) override
        {
            x.assign(px.begin(), px.end());
            style = s;
        }
        void HIDLIN(std::span<const float, 3>, int) override { ++lines; }
    } sink;
    kiro::set_hidden_line_sink(&sink);
    kiro::set_hidden_collection(1);
    poly({{0, 0}, {0.5f, 0}, {0.5f, 0.5f}}, 2);
    EXPECT_THAT(sink.x, ElementsAre(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(sink.style, 2);
    EXPECT_EQ(sink.lines, 0);
    EXPECT_EQ(kiro::hidden_collection(), 1);
    lower_to = 2;
    std::vector<float> many(10001, 0.5f);
    kiro::POLY(many, many, 10001, 1);
    EXPECT_THAT(codes(), ElementsAre(113));
    EXPECT_EQ(errors[0][2], 3);
}

}  // namespace

namespace {

TEST_F(PolygonTest, InThePolygonsPlaneHatchLinesStayInThatPlane)
{
    kiro::PITYP(1);
    kiro::PISIZ(0, 0, 0.25f);
    kiro::PIREF(0, 0.1f);
    kiro::set_interior_reference(2);
    const float x[4] = {0, 1, 1, 0};
    const float y[4] = {0, 0, 1, 1};
    const float z[4] = {0, 0, 0, 0};
    kiro::POLY3(x, y, z, 4, 6);
    // In the plane z = 0 the frame is the identity: the lines of the window.
    expect_strokes(
        strokes(),
        {{1, 0, 0.85f}, {3, 1, 0.85f}, {1, 1, 0.6f}, {3, 0, 0.6f}, {1, 0, 0.35f}, {3, 1, 0.35f}, {1, 1, 0.1f}, {3, 0, 0.1f}});
    // A wall at y = 0.5: every end lies on it and each line keeps its depth.
    device.clear();
    const float wx[4] = {0, 1, 1, 0};
    const float wy[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    const float wz[4] = {0, 0, 1, 1};
    kiro::POLY3(wx, wy, wz, 4, 6);
    std::vector<std::array<float, 3>> ends;
    for (const kirotest::Call& call : device.calls)
        if (call.function_code == kiro::DRVBUF && (call.words[0] & 15u) == 5)
            ends.push_back({std::bit_cast<float>(call.words[1]), std::bit_cast<float>(call.words[2]),
                            std::bit_cast<float>(call.words[3])});
    ASSERT_GE(ends.size(), 6u);
    for (std::size_t k = 0; k < ends.size(); k += 2) {
        EXPECT_NEAR(ends[k][1], 0.5f, 1e-5);
        EXPECT_NEAR(ends[k + 1][1], 0.5f, 1e-5);
        EXPECT_NEAR(ends[k][2], ends[k + 1][2], 1e-5);
        EXPECT_NEAR(std::fabs(ends[k][0] - ends[k + 1][0]), 1.0f, 1e-5);
    }
    // A polygon without a plane draws nothing.
    lower_to = 2;
    device.clear();
    const float line[3] = {0, 0.5f, 1};
    kiro::POLY3(line, line, line, 3, 6);
    EXPECT_THAT(codes(), ElementsAre(523));
    EXPECT_THAT(device.instructions(), ElementsAre("12.1 1"));
}

}  // namespace

namespace {

// The strokes' x range, the moves and draws taken together.
std::array<float, 2> x_range(const std::vector<std::array<float, 3>>& strokes)
{
    std::array<float, 2> range = {INFINITY, -INFINITY};
    for (const auto& s : strokes) {
        range[0] = std::min(range[0], s[1]);
        range[1] = std::max(range[1], s[1]);
    }
    return range;
}

TEST_F(PolygonTest, HatchLinesFollowEachModellingMatrixInTurn)
{
    // The realisation takes the outline back through the matrix's inverse:
    // each matrix in turn, and the same one again, must give its own lines.
    kiro::PITYP(1);
    kiro::PISIZ(0, 0, 0.25f);
    kiro::detail::Transformation& t = kiro::detail::state().t;
    for (const float shift : {0.1f, -0.1f, -0.1f, 0.0f}) {
        SCOPED_TRACE(shift);
        t.m = kiro::detail::kIdentity;
        t.m[12] = shift;
        t.matrix_set = 1;
        device.clear();
        poly(kSquare, 6);
        const auto range = x_range(strokes());
        EXPECT_NEAR(range[0], 0.2f + shift, 1e-5);
        EXPECT_NEAR(range[1], 0.8f + shift, 1e-5);
    }
    // A matrix without an inverse is reported every time.
    lower_to = 2;
    t.m = kiro::detail::kIdentity;
    t.m[0] = 0;
    poly(kSquare, 6);
    poly(kSquare, 6);
    EXPECT_THAT(codes(), ElementsAre(503, 503));
}

TEST_F(PolygonTest, ClippingOnTheDepthPlanesCutsAnOutlineInsideInXAndY)
{
    // A window never set in two dimensions clips on six planes, z from 0 to 1.
    kiro::detail::state().t.window_dimension = 0;
    kiro::CLICTL(1);
    const float x[3] = {0.2f, 0.8f, 0.2f};
    const float y[3] = {0.2f, 0.2f, 0.8f};
    struct Case {
        const char* what;
        std::array<float, 3> z;
        std::size_t points;  // sent, the closing one included
    };
    const Case cases[] = {
        {"inside, one corner on the far plane", {0.5f, 1.0f, 0.5f}, 4},
        {"one corner beyond the far plane", {0.5f, 1.5f, 0.5f}, 5},
        {"wholly in front of the near plane", {-1, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device.clear();
        kiro::POLY3(x, y, c.z, 3, 1);
        EXPECT_EQ(strokes().size(), c.points);
    }
}

TEST_F(PolygonTest, OnTheDummyDeviceAHatchedPolygonIsCollectedAndReportsAsOnAnyDevice)
{
    struct Sink : kiro::HiddenLineSink {
        int polygons = 0;
        void HIDPOL(std::span<const float>, std::span<const float>, std::span<const float>, int) override { ++polygons; }
    };
    // A vertex whose y is not a number leaves hatch lines with one end:
    // each is reported, wherever the lines go.
    const Points broken = {{0.2f, 0.2f}, {0.8f, NAN}, {0.8f, 0.8f}, {0.2f, 0.8f}};
    const auto run = [&] {
        errors.clear();
        lower_to = 2;
        const float w[4] = {0, 1, 0, 1};
        kiro::WINDW(w);
        kiro::BGNPIC(1);
        kiro::PITYP(1);
        kiro::PISIZ(0, 0, 0.25f);
        Sink sink;
        kiro::set_hidden_line_sink(&sink);
        kiro::set_hidden_collection(1);
        poly(kSquare, 6);
        poly(broken, 6);
        kiro::set_hidden_collection(0);
        kiro::set_hidden_line_sink(nullptr);
        kiro::ENDPIC();
        EXPECT_EQ(sink.polygons, 2);
        return codes();
    };
    kiro::ENDPIC();  // the fixture's picture
    const std::vector<int> on_a_device = run();
    EXPECT_FALSE(on_a_device.empty());
    kiro::NITDEV(1);
    ASSERT_EQ(kiro::current_device_code(), 1);
    EXPECT_EQ(run(), on_a_device);
}


TEST_F(PolygonTest, OnTheDummyDeviceACollectedPictureLeavesWhatItLeavesOnAnyDevice)
{
    // What the collection receives, and what the kernel holds afterwards,
    // are the same whether the picture's instructions go to a device or
    // to the dummy, which takes them and does nothing with them.
    struct Sink : kiro::HiddenLineSink {
        std::vector<float> seen;  // polygons and line points in order, with their styles and flags
        void HIDLIN(std::span<const float, 3> point, int flag) override
        {
            seen.insert(seen.end(), {point[0], point[1], point[2], static_cast<float>(flag)});
        }
        void HIDPOL(std::span<const float> x, std::span<const float> y, std::span<const float> z, int style) override
        {
            for (std::size_t k = 0; k < x.size(); ++k)
                seen.insert(seen.end(), {x[k], y[k], z[k]});
            seen.push_back(static_cast<float>(-style));
        }
    };
    struct After {
        std::vector<float> seen;
        std::array<float, 4> transformed;
        std::array<float, 3> current;
        int position_pending, line_type_sent, colour_index;
        bool operator==(const After&) const = default;
    };
    const auto run = [&](bool clipped, int style) {
        const float w[4] = {0, 1, 0, 1};
        kiro::WINDW(w);
        kiro::BGNPIC(1);
        kiro::CLICTL(clipped ? 1 : 0);
        Sink sink;
        kiro::set_hidden_line_sink(&sink);
        kiro::set_hidden_collection(1);
        const float x[4] = {0.2f, 0.8f, 0.9f, 1.4f};  // the last corner beyond the window
        const float y[4] = {0.2f, 0.25f, 0.8f, 0.5f};
        const float z[4] = {0.1f, 0.2f, 0.3f, 0.2f};
        kiro::COTIND(3);
        kiro::POLY3(x, y, z, 3, style);
        kiro::POLY3(x, y, z, 4, style);
        kiro::COTIND(2);
        kiro::POLYL3(x, y, z, 4, 2);
        kiro::POLYL3(x, y, z, 3, 2);  // wholly inside the window
        kiro::POLY3(x, y, z, 3, style);
        kiro::set_hidden_collection(0);
        kiro::set_hidden_line_sink(nullptr);
        const kiro::detail::State& s = kiro::detail::state();
        After after{sink.seen,           s.t.transformed,     s.t.current,
                    s.p.position_pending, s.p.line_type_sent, s.p.colour_index};
        kiro::ENDPIC();
        return after;
    };
    kiro::ENDPIC();  // the fixture's picture
    struct Case {
        bool clipped;
        int style;
    };
    for (const Case c : {Case{false, 1}, Case{true, 1}, Case{false, 3}, Case{true, 3}}) {
        SCOPED_TRACE(testing::Message() << "clipped " << c.clipped << ", style " << c.style);
        support::reset_graphics_kernel();
        open(device, 90);
        device.clear();
        const After on_a_device = run(c.clipped, c.style);
        EXPECT_FALSE(device.instructions().empty());
        kiro::NITDEV(1);
        ASSERT_EQ(kiro::current_device_code(), 1);
        EXPECT_TRUE(run(c.clipped, c.style) == on_a_device);
    }
}
}  // namespace
