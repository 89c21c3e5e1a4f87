#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <functional>
#include <sstream>

namespace {

using picturetest::PictureTest;
using testing::ElementsAre;
using testing::ElementsAreArray;

class DrawingTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        start(72);
        ASSERT_EQ(ylda::INIDEV(), 0);
        ASSERT_EQ(ylda::IGVFLG(1, 1), 1);
        ylda::PBXADD(-1, -1, -1);
        ylda::PBXADD(2, 2, 2);
        ylda::FITSCL();
        ylda::NEWPIC();
        ylda::PICWIN(1);
        kiro::BGNPIC(1);
        display.clear();
    }

    // Window x and y of every point instruction, in order, with the opcode
    // ("5.1" moves, "5.3" draws); "fill" and "end" mark polygons.
    struct Item {
        std::string kind;
        float x = 0.0F;
        float y = 0.0F;
        float z = 0.0F;
    };
    std::vector<Item> items() const
    {
        std::vector<Item> out;
        for (const std::string& i : display.instructions()) {
            if (i.starts_with("8.11 ")) {
                out.push_back({i == "8.11 0" ? "end" : "fill"});
            } else if (i.starts_with("5.")) {
                std::istringstream in(i.substr(4));
                Item it{i.substr(0, 3)};
                in >> it.x >> it.y >> it.z;
                out.push_back(it);
            } else if (i.starts_with("7.")) {
                out.push_back({i});
            }
        }
        return out;
    }

    std::array<float, 3> window(std::span<const float, 3> p) const
    {
        std::array<float, 3> q{};
        ylda::TRNPNT(ylda::transformation(1), p, q);
        return q;
    }

    // Model points on a circle in the x-y plane, as DRAWPL takes them.
    static std::vector<float> ring(int n)
    {
        std::vector<float> p;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / n;
            p.push_back(static_cast<float>(std::cos(a)));
            p.push_back(static_cast<float>(std::sin(a)));
            p.push_back(0.0F);
        }
        return p;
    }

    // The filled polygons and the outline as 1-based point numbers.
    struct Drawn {
        std::vector<std::vector<int>> fills;
        std::vector<int> outline;
        bool raised = true;  // every outline point lies above its point
    };
    Drawn drawn(const std::vector<float>& p, int n)
    {
        std::vector<std::array<float, 3>> q;
        for (int i = 0; i < n; ++i)
            q.push_back(window(std::span<const float, 3>(p.data() + 3 * i, 3)));
        auto number = [&](const Item& it) {
            for (int i = 0; i < n; ++i)
                if (std::fabs(q[static_cast<std::size_t>(i)][0] - it.x) < 1e-4F &&
                    std::fabs(q[static_cast<std::size_t>(i)][1] - it.y) < 1e-4F)
                    return i + 1;
            return 0;
        };
        Drawn d;
        bool in_fill = false;
        for (const Item& it : items()) {
            if (it.kind == "fill") {
                in_fill = true;
                d.fills.emplace_back();
            } else if (it.kind == "end") {
                in_fill = false;
                if (d.fills.back().size() > 1 && d.fills.back().back() == d.fills.back().front())
                    d.fills.back().pop_back();  // the kernel closes the polygon
            } else if (in_fill) {
                d.fills.back().push_back(number(it));
            } else if (it.kind.starts_with("5.")) {
                const int k = number(it);
                if (d.outline.empty() || d.outline.back() != k)
                    d.outline.push_back(k);
                if (k > 0 && !(it.z > q[static_cast<std::size_t>(k - 1)][2]))
                    d.raised = false;
            }
        }
        return d;
    }
};

TEST_F(DrawingTest, PolygonsAreFilledByTheTriangulationTableAndOutlinedAbove)
{
    using V = std::vector<int>;
    using VV = std::vector<V>;
    struct Case {
        int n;
        int code;
        VV fills;
        V outline;
    };
    const Case cases[] = {
        // clang-format off
        {4, 0, {}, {1, 2, 3, 4, 1}},
        {4, 1, {}, {1, 2, 3, 4, 1}},  // odd with fewer than five points: every point
        {5, 1, {}, {1, 3, 5, 1}},
        {3, 4, {{1, 2, 3}}, {1, 2, 3, 1}},
        {6, 2, {{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 6, 1}},
        {4, 4, {{1, 2, 3}, {1, 3, 4}}, {1, 2, 3, 4, 1}},
        {6, 4, {{1, 2, 6}, {2, 4, 6}, {2, 3, 4}, {4, 5, 6}}, {1, 2, 3, 4, 5, 6, 1}},
        {6, 5, {{1, 3, 5}}, {1, 3, 5, 1}},
        {8, 4, {{1, 2, 8}, {2, 6, 8}, {2, 3, 4}, {2, 4, 6}, {4, 5, 6}, {6, 7, 8}}, {1, 2, 3, 4, 5, 6, 7, 8, 1}},
        {8, 5, {{1, 3, 5}, {1, 5, 7}}, {1, 3, 5, 7, 1}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " points, code " << c.code);
        display.clear();
        const std::vector<float> p = ring(c.n);
        ylda::DRAWPL(p, c.n, c.code, 3, 4, 1, 1);
        kiro::SNDINS();
        const Drawn d = drawn(p, c.n);
        EXPECT_EQ(d.fills, c.fills);
        EXPECT_EQ(d.outline, c.outline);
        EXPECT_TRUE(d.raised);
    }
}

TEST_F(DrawingTest, TriangulatedPolygonsOfOtherSizesStop)
{
    const std::vector<float> p = ring(5);
    EXPECT_THROW(ylda::DRAWPL(p, 5, 4, 3, 4, 1, 1), jurvak::ExitRequested);
    EXPECT_TRUE(logged("DRAWPL"));
}

TEST_F(DrawingTest, NothingIsDrawnInAnUndrawnSlot)
{
    ylda::STVFLG(1, 1, 0);
    const std::vector<float> p = ring(4);
    ylda::DRAWPL(p, 4, 4, 3, 4, 1, 1);
    const float a[3] = {0, 0, 0};
    ylda::DRAWLN(a, 1);
    kiro::SNDINS();
    EXPECT_TRUE(items().empty());
}

// Every model line is held to its slot, zoomed or not: no line of a
// picture runs over the frame or the title block of a plot.
TEST_F(DrawingTest, LinesAreCutAtTheSlotsSidesOnZoomedAndUnzoomedSlots)
{
    float r[4];
    ylda::SLTBOX(1, r);
    const float a[3] = {0.5F, 0.5F, 0.5F};
    const float far[3] = {40.0F, 0.5F, 0.5F};
    const std::array<float, 3> wa = window(a);
    const std::array<float, 3> wf = window(far);
    const auto last_point = [&] {
        kirotest::push_held_point();
        std::vector<Item> drawn;
        for (const Item& i : items())
            if (i.kind == "5.3" && i.x > 0.01F)
                drawn.push_back(i);
        return drawn;
    };
    for (int follows : {0, 1}) {
        SCOPED_TRACE(follows == 0 ? "zoomed" : "not zoomed");
        ylda::STFSCL(1, follows);
        last_point();
        display.clear();
        ylda::DRAWLN(a, 0);
        ylda::DRAWLN(far, 1);
        std::vector<Item> d = last_point();
        ASSERT_FALSE(d.empty());
        const float side = wf[0] < wa[0] ? r[0] : r[1];
        const float t = (side - wa[0]) / (wf[0] - wa[0]);
        EXPECT_NEAR(d.back().x, side, 1e-4);
        EXPECT_NEAR(d.back().y, wa[1] + t * (wf[1] - wa[1]), 1e-4);
        EXPECT_NEAR(ylda::pen_point(1)[0], wf[0], 1e-3);  // the pen is at the point itself

        display.clear();
        const float beyond[3] = {60.0F, 0.5F, 0.5F};
        ylda::DRAWLN(beyond, 1);  // wholly right of the slot: nothing
        EXPECT_TRUE(last_point().empty());

        display.clear();
        ylda::DRAWLN(a, 1);  // back in: from the side to the point
        d = last_point();
        ASSERT_FALSE(d.empty());
        EXPECT_NEAR(d.back().x, wa[0], 1e-4);
    }
}

// Where no one sees what they send (the collect-only switch; the dummy
// display, below), lines, polygons, symbols and labels send nothing, yet
// leave the picture box and the pen points as drawing leaves them: ZOOM,
// LABEL and PLOT AS-LAST-DISPLAY read those.
TEST_F(DrawingTest, CollectingLeavesWhatDrawingLeavesAndSendsNothing)
{
    struct After {
        std::array<float, 6> box;
        std::array<float, 3> pen;
        std::size_t items;
    };
    const auto draw = [&](bool collect) {
        kiro::ENDPIC();
        ylda::NEWPIC();  // an empty picture box
        ylda::PICWIN(1);
        kiro::BGNPIC(1);
        ylda::set_collect_only_for_tests(collect);
        display.clear();
        const std::vector<float> p = {3, 0, 0, 4, 1, 0, 3, 2, 1, 2, 1, 0};
        ylda::DRAWPL(p, 4, 4, 5, 7, 1, 1);
        const float a[3] = {-2.0F, 0.5F, 0.5F};
        const float far[3] = {40.0F, -7.0F, 0.5F};
        ylda::DRAWLN(a, 0);
        ylda::DRAWLN(far, 1);
        ylda::SYMNIT();
        ylda::SYMSTR(a);
        ylda::SYMSIZ(1.0F);
        ylda::SYMDRW(1.0F, 1.0F, 1);
        ylda::SYMDRW(2.0F, 0.0F, 1);
        const float inside[3] = {0.5F, 0.5F, 0.5F};
        ylda::DRAWLN(inside, 0);
        ylda::LABINT(12, 2);
        ylda::LABTXT(1.0F, 0.0F, 0.0F, "AB", 2);
        kiro::SNDINS();
        ylda::set_collect_only_for_tests(false);
        return After{ylda::picture_box(), ylda::pen_point(1), items().size()};
    };
    const After drawn = draw(false);
    const After collected = draw(true);
    EXPECT_GT(drawn.items, 0U);
    EXPECT_EQ(collected.items, 0U);
    EXPECT_EQ(collected.box, drawn.box);
    EXPECT_EQ(collected.box[3], 40.0F);
    EXPECT_EQ(collected.pen, drawn.pen);
}

// On the dummy display a hidden-line collection is the one that sees lines
// and polygons: they reach it while it collects, and the kernel not at all
// otherwise.
TEST_F(DrawingTest, OnTheDummyLinesReachOnlyAHiddenLineCollection)
{
    struct Counting : kiro::HiddenLineSink {
        int lines = 0;
        int polygons = 0;
        void HIDLIN(std::span<const float, 3>, int) override { ++lines; }
        void HIDPOL(std::span<const float>, std::span<const float>, std::span<const float>, int) override
        {
            ++polygons;
        }
    } sink;
    kiro::set_hidden_line_sink(&sink);
    ASSERT_EQ(ylda::SETDEV(1), 0);
    ASSERT_EQ(ylda::INIDEV(), 0);
    ASSERT_EQ(kiro::current_device_code(), 1);
    kiro::BGNPIC(1);
    const std::vector<float> p = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float a[3] = {0.1F, 0.1F, 0.1F};
    const float b[3] = {0.9F, 0.4F, 0.1F};
    for (int collecting : {0, 1}) {
        SCOPED_TRACE(collecting == 1 ? "collecting" : "not collecting");
        kiro::set_hidden_collection(collecting);
        sink = Counting{};
        const std::size_t errors_before = errors.size();
        ylda::DRAWLN(a, 0);
        ylda::DRAWLN(b, 1);
        ylda::DRAWPL(p, 4, 4, 5, 7, 1, 1);
        EXPECT_EQ(sink.lines > 0, collecting == 1);
        EXPECT_EQ(sink.polygons > 0, collecting == 1);
        EXPECT_EQ(errors.size(), errors_before);
    }
    kiro::set_hidden_collection(0);
    kiro::ENDPIC();
    kiro::set_hidden_line_sink(nullptr);
}

class LabelTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        ylda::SCRSIZ(1, w);
        ylda::SCRSIZ(2, h);
        kiro::CSIZES(w, h);  // the kernel draws and measures at the stored size
        ylda::SLTBOX(1, r);
    }

    // Whether anything was drawn, and how far the pen point moved in x.
    std::pair<bool, float> label(float x, float y, const std::function<void()>& write)
    {
        const float p[3] = {x, y, 0.0F};
        ylda::set_pen_point(1, p);
        // The stroke that pushes out the held-back point lies in the
        // corner, far from any label.
        kirotest::push_held_point();
        display.clear();
        write();
        const float moved = ylda::pen_point(1)[0] - x;
        kirotest::push_held_point();
        const std::vector<Item> drawn = items();
        const bool lines = std::any_of(drawn.begin(), drawn.end(),
                                       [](const Item& i) { return i.kind == "5.3" && i.x > 0.01F; });
        return {lines, moved};
    }

    const float w = 0.02F;
    const float h = 0.03F;
    float r[4]{};  // x min, x max, y min, y max
};

TEST_F(LabelTest, LabelsAreWrittenOnlyWhenTheyFitStrictlyInsideTheSlot)
{
    // The width is tested against the top, the height against the right
    // side and for the advance.
    const float ym = (r[2] + r[3]) / 2.0F;
    const float xm = (r[0] + r[1]) / 2.0F;
    const auto text = [] { ylda::LABTXT(0, 0, 0, "ABCDE", 5); };
    const auto number = [] { ylda::LABINT(42, 3); };
    const auto codes = [] {
        const int c[3] = {65, 66, 67};
        ylda::LABCHA(c, 3);
    };
    struct Case {
        const char* what;
        float x, y;
        std::function<void()> write;
        bool written;
        float advance;  // in character heights
    };
    const Case cases[] = {
        // clang-format off
        {"text 2.5 heights from the right", r[1] - 2.5F * h, ym, text, true, 2},
        {"text 2 heights from the right", r[1] - 2.0F * h, ym, text, true, 1},
        {"text 1 height from the right", r[1] - h, ym, text, false, 0},
        {"text inside", xm - 0.2F, ym, text, true, 5},
        {"text on the left side", r[0], ym, text, false, 0},
        {"text one width below the top", xm, r[3] - w, text, false, 0},
        {"integer inside", xm, ym, number, true, 3},
        {"integer on the bottom", xm, r[2], number, false, 0},
        {"integer above the top minus a width", xm, r[3] - 0.5F * w, number, false, 0},
        {"integer 3 heights from the right", r[1] - 3.0F * h, ym, number, false, 0},
        {"integer 3.5 heights from the right", r[1] - 3.5F * h, ym, number, true, 3},
        {"codes inside advance once", xm, ym, codes, true, 1},
        {"codes 3 heights from the right", r[1] - 3.0F * h, ym, codes, false, 0},
        // The pen point passes, the characters' descent would reach below.
        {"integer just above the bottom", xm, r[2] + 0.05F * h, number, false, 0},
        {"codes just above the bottom", xm, r[2] + 0.05F * h, codes, false, 0},
        {"text just above the bottom", xm, r[2] + 0.05F * h, text, false, 0},
        {"integer a height above the bottom", xm, r[2] + h, number, true, 3},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [written, advance] = label(c.x, c.y, c.write);
        EXPECT_EQ(written, c.written);
        EXPECT_NEAR(advance, c.advance * h, 1e-5);
    }
}

TEST_F(LabelTest, TextOffsetsAreMillimetresAndMoveThePen)
{
    // 0.25 m per window unit: 5 mm is 0.02 units.
    const float ym = (r[2] + r[3]) / 2.0F;
    const auto [written, advance] = label(r[0] + 0.1F, ym, [] { ylda::LABTXT(5, 0, 0, "AB", 2); });
    EXPECT_TRUE(written);
    EXPECT_NEAR(advance, 0.02F + 2 * h, 1e-5);
    EXPECT_FALSE(label(r[0] + 0.1F, ym, [] { ylda::LABTXT(0, 0, 0, "AB", 0); }).first);

    // An offset of 20 mm (0.08 units) carries the text past the right side:
    // it is left out, the pen point stays.
    const auto far = [] { ylda::LABTXT(20, 0, 0, "AB", 2); };
    const auto [past, still] = label(r[1] - 3.0F * h, ym, far);
    EXPECT_FALSE(past);
    EXPECT_EQ(still, 0.0F);
    EXPECT_TRUE(label(r[1] - 5.0F * h, ym, far).first);
    // Upward past the top likewise.
    EXPECT_FALSE(label(r[0] + 0.1F, r[3] - 2.0F * h, [] { ylda::LABTXT(0, 20, 0, "AB", 2); }).first);
    EXPECT_TRUE(label(r[0] + 0.1F, r[3] - 6.0F * h, [] { ylda::LABTXT(0, 20, 0, "AB", 2); }).first);
}

TEST_F(LabelTest, CharacterSizesComeFromMillimetresOnTheDevice)
{
    ylda::SETCSZ(7.0F);  // 7 mm on a device of 0.25 m per unit, size factor 1
    EXPECT_NEAR(ylda::GCRSIZ(2), 0.028F / 0.7F, 1e-6);
    EXPECT_NEAR(ylda::GCRSIZ(1), 0.028F / 0.7F / 1.5F, 1e-6);
    ylda::PNLCSZ(3.5F);  // not stored
    EXPECT_NEAR(ylda::GCRSIZ(2), 0.04F, 1e-6);
    EXPECT_EQ(ylda::GRATIO(1), 0.5F);
    EXPECT_THROW(ylda::GRATIO(3), jurvak::ExitRequested);
    EXPECT_TRUE(logged("GRATIO"));
    after_stop();
    EXPECT_THROW(ylda::GCRSIZ(0), jurvak::ExitRequested);
    after_stop();
    EXPECT_THROW(ylda::AXLAB(4), jurvak::ExitRequested);
    EXPECT_TRUE(logged("WRONG NUMBER. PROGRAMMING ERROR."));
}

}  // namespace
