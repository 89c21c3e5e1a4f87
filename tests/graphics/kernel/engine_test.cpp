// The pick and redraw engine of kind-4 devices: stored segments drawn,
// erased, highlighted and redrawn, and the hit search.

#include "tests/graphics/kernel/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace {

using kirotest::CaptureDriver;
using testing::Contains;
using testing::ElementsAre;

// Runs the kernel against a capture driver that keeps no segments itself, so drawing, erasing and
// hit search come from the kernel's store. segment() records and makes detectable, pick() starts a
// search at a point, and next() continues that same search, so it needs a pick() or SMPHIT before
// it. Expected lines are what the driver was sent since the last window.clear().
class EngineTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the kernel and installs the error hook, so it has to run before
        // any device is opened.
        KernelTest::SetUp();
        // The open copies kind and capabilities into the slot, so they are set before it. Tests
        // that change a capability later write to the slot instead.
        window.kind = kiro::kKindEngine;
        window.a = kiro::kCapHighlight;
        window.b = kiro::kCapColourTable;
        // The hit tool: the driver leaves the search to the kernel and
        // reports the position and aperture set here.
        window.on_control = [this](kiro::DriverBlock& block) {
            if (block.letter() != 'H')
                return;
            // Parameter 2 gives the number of path places. They are filled with -1, the integer
            // after them gets 1, and the four reals of hit follow in the real part of the block.
            for (int k = 1; k <= block.param(2); ++k)
                block.set_int(k, -1);
            block.set_int(block.param(2) + 1, 1);
            for (int k = 0; k < 4; ++k)
                block.set_real(kiro::kFirstReal + k, hit[static_cast<std::size_t>(k)]);
        };
        open(window, 90);
        int id = 0;
        kiro::ALOBUF(20000, 0, 0, id);
        // From here on segments go into the buffer allocated above and are drawn from it;
        // RETAIN(0) switches back to direct drawing.
        kiro::RETAIN(1);
        // Drops the traffic of the open, so a test sees its own output.
        window.clear();
    }

    // The device's window is (0, 1) both ways, so window and normalised
    // coordinates agree.
    void segment(int n, const std::function<void()>& draw, int priority = 0)
    {
        kiro::BGNPIC(n);
        draw();
        kiro::ENDPIC();
        kiro::PRIPIC(n, priority);
        // Without this the hit search passes over the segment.
        kiro::LPSPIC(n, 1);
    }

    // Returns the path of the first hit, the segment number followed by its names, or an empty
    // path for a miss. The aperture is a square of the given size.
    std::vector<int> pick(float x, float y, float size = 0.02f)
    {
        hit = {x, y, size, size};
        std::array<int, 10> path{};
        // A start value that shows up as a miss if SMPHIT leaves the count unset.
        int count = -2;
        kiro::SMPHIT(3, 10, path, count);
        // A negative count would put the end before the beginning, so it is raised to 0.
        return {path.begin(), path.begin() + std::max(count, 0)};
    }
    std::vector<int> next()
    {
        std::array<int, 10> path{};
        int count = -2;
        kiro::NXTHIT(10, path, count);
        // The end of the search becomes {-1}, which cannot be confused with a hit whose path is
        // empty.
        if (count < 0)
            return {-1};
        return {path.begin(), path.begin() + count};
    }
    std::vector<std::string> drawn() const
    {
        std::vector<std::string> out;
        // Leaves out controls that do not bear on the picture but keeps the G0 flushes, so the
        // expected lists also fix where output is flushed.
        for (const std::string& line : window.log())
            if (line[0] != '@' && line.substr(0, 2) != "C1" && line[0] != 'H' && line[0] != 'I' && line[0] != 'D')
                out.push_back(line);
        return out;
    }

    CaptureDriver window;
    std::array<float, 4> hit{};
};

TEST_F(EngineTest, ARetainedSegmentIsDrawnFromTheStoreWhenItEnds)
{
    kiro::BGNPIC(1);
    // A last argument of 0 moves (5.1) and 1 draws (5.3).
    kiro::LINE(0.25f, 0.5f, 0);
    kiro::LINE(0.75f, 0.5f, 1);
    kiro::MARKER(3);
    // Outside the viewport on the left, and beyond the short form's reach:
    // both take the long form and come back where they were.
    kiro::LINE(-0.5f, -0.25f, 1);
    // 40000 / 8192 is 4.8828125, which the log shows as 4.88281.
    kiro::LINE(40000.0f / 8192.0f, 0.125f, 1);
    EXPECT_THAT(window.instructions(), ElementsAre()) << "nothing is drawn while the segment is recorded";
    kiro::ENDPIC();
    EXPECT_THAT(window.instructions(), ElementsAre("13.1 0", "5.1 0.25 0.5 0", "5.3 0.75 0.5 0", "4.6 0", "8.0 3",
                                                   "5.3 -0.5 -0.25 0", "5.3 4.88281 0.125 0"));
    EXPECT_TRUE(errors.empty());

    // The same primitives drawn directly reach the device alike.
    kiro::RETAIN(0);
    window.clear();
    kiro::BGNPIC(2);
    kiro::LINE(0.25f, 0.5f, 0);
    kiro::LINE(0.75f, 0.5f, 1);
    kiro::ENDPIC();
    // Direct drawing is bracketed by 10 with the segment number and 10 with 0; the drawing from
    // the store above has no such bracket.
    EXPECT_THAT(window.instructions(), ElementsAre("10 2", "5.1 0.25 0.5 0", "5.3 0.75 0.5 0", "10 0"));
}

TEST_F(EngineTest, AHiddenSegmentIsNotDrawnAtItsEndNorByRedraw)
{
    kiro::BGNPIC(1);
    // The segment is hidden while still open, so its end must already respect that.
    kiro::VISPIC(1, 0);
    kiro::LINE(0.5f, 0.5f, 1);
    kiro::ENDPIC();
    segment(2, [] { kiro::LINE(0.25f, 0.25f, 1); });
    window.clear();
    kiro::REDRAW();
    // Segment 2 starts with a draw and no move, so its replay first goes to the starting point (0,
    // 0). Nothing of segment 1 appears.
    EXPECT_THAT(drawn(), ElementsAre("13.0 1", "13.1 0", "5.1 0 0 0", "5.3 0.25 0.25 0", "G0", "G0"));
    // The line of segment 2 ends at (0.25, 0.25), so a hit here could come from the hidden segment
    // alone.
    EXPECT_THAT(pick(0.5f, 0.5f), ElementsAre());
}

TEST_F(EngineTest, EraseHighlightAndVisibilityRedrawOnlyWhatIsShown)
{
    segment(1, [] { kiro::LINE(0.5f, 0.5f, 1); });
    segment(2, [] { kiro::LINE(0.25f, 0.75f, 1); });
    window.clear();
    // Without erase-by-redraw the window is cleared and the others drawn.
    kiro::VISPIC(1, 0);
    EXPECT_THAT(drawn(), ElementsAre("13.0 1", "13.1 0", "5.1 0 0 0", "5.3 0.25 0.75 0", "G0"));
    window.clear();
    kiro::VISPIC(1, 1);
    // Showing a segment again needs no clearing: it is drawn over what is there.
    EXPECT_THAT(drawn(), ElementsAre("13.1 0", "5.1 0 0 0", "5.3 0.5 0.5 0", "G0"));
    window.clear();
    kiro::HGHPIC(2, 5);  // the colour goes with the highlight
    // Highlighting is switched on with colour 5 and off again after the segment, so later output
    // is not affected.
    EXPECT_THAT(drawn(), ElementsAre("13.4 1 5", "13.1 0", "5.1 0 0 0", "5.3 0.25 0.75 0", "G0", "13.4 0"));
    window.clear();
    kiro::DELPIC(2);
    // Deleting removes the picture as hiding does: clear, then draw what remains, here segment 1.
    EXPECT_THAT(drawn(), ElementsAre("13.0 1", "13.1 0", "5.1 0 0 0", "5.3 0.5 0.5 0", "G0"));
    EXPECT_TRUE(errors.empty());

    // A device that erases by drawing in erase mode gets only the segment.
    kiro::detail::current_slot()->a |= kiro::kCapEraseByRedraw;
    window.clear();
    kiro::VISPIC(1, 0);
    // The segment is drawn between 13.3 1 and 13.3 0, with no 13.0 to clear the window. Leaving
    // the mode on would make later drawing erase.
    EXPECT_THAT(drawn(), ElementsAre("13.3 1", "13.1 0", "5.1 0 0 0", "5.3 0.5 0.5 0", "13.3 0", "G0"));
}

TEST_F(EngineTest, SegmentsComeBackInTheirDeviceWindows)
{
    segment(1, [] { kiro::LINE(0.5f, 0.5f, 1); });
    // Segment 2 is recorded while device window 4 is selected and has to return there.
    EXPECT_EQ(kiro::SELDWI(4), 0);
    segment(2, [] { kiro::LINE(0.25f, 0.25f, 1); });
    // Back to window 1, so that the redraw has to switch for segment 2 and restore the selection
    // afterwards.
    EXPECT_EQ(kiro::SELDWI(1), 0);
    window.clear();
    kiro::REDRAW();
    // Segment 1 needs no switch; 2.3 4 and 2.3 1 enclose segment 2.
    EXPECT_THAT(drawn(), ElementsAre("13.0 1", "13.1 0", "5.1 0 0 0", "5.3 0.5 0.5 0", "2.3 4", "13.1 0", "5.1 0 0 0",
                                     "5.3 0.25 0.25 0", "2.3 1", "G0", "G0"));
    window.clear();
    EXPECT_EQ(kiro::RDRDWI(4), 0);
    // Redrawing one device window replays its own segment, sends no 13.0, and again returns to
    // window 1.
    EXPECT_THAT(drawn(), ElementsAre("2.3 4", "13.1 0", "5.1 0 0 0", "5.3 0.25 0.25 0", "2.3 1", "G0"));
}

TEST_F(EngineTest, HitsFollowTheElementsAndThePriorities)
{
    // A square from 0.6 to 0.9 both ways, clear of the lines and the marker.
    const std::vector<float> px = {0.6f, 0.9f, 0.9f, 0.6f};
    const std::vector<float> py = {0.6f, 0.6f, 0.9f, 0.9f};
    segment(
        1,
        [] {
            // The names 11, 12, 21 and 22 tell the elements apart: a hit reports the segment and
            // then the name open when the element was drawn.
            kiro::BGNNAM(11);
            kiro::LINE(0.1f, 0.1f, 0);
            kiro::LINE(0.4f, 0.4f, 1);  // a diagonal
            kiro::ENDNAM();
            kiro::BGNNAM(12);
            kiro::LINE(0.1f, 0.5f, 0);
            kiro::MARKER(1);
            kiro::ENDNAM();
        },
        5);
    segment(
        2,
        [&] {
            kiro::BGNNAM(21);
            kiro::POLY(px, py, 4, 1);
            kiro::ENDNAM();
            kiro::BGNNAM(22);
            kiro::LINE(0.1f, 0.3f, 0);
            kiro::LINE(0.4f, 0.3f, 1);  // crosses the diagonal at (0.3, 0.3)
            kiro::ENDNAM();
        },
        9);
    EXPECT_TRUE(errors.empty());
    struct Case {
        const char* what;
        float x, y, size;
        std::vector<int> path;
    };
    // The size is the full width of the aperture. At (0.2, 0.25) with 0.04 it covers x 0.18 to
    // 0.22 and y 0.23 to 0.27, and the diagonal only reaches 0.22 there: a miss. At (0.2, 0.21) it
    // covers y 0.19 to 0.23 and the diagonal runs through it.
    const Case cases[] = {
        {"on the diagonal", 0.2f, 0.2f, 0.02f, {1, 11}},
        {"beside it within the aperture", 0.2f, 0.21f, 0.04f, {1, 11}},
        {"beside it outside the aperture", 0.2f, 0.25f, 0.04f, {}},
        {"on the marker", 0.105f, 0.5f, 0.02f, {1, 12}},
        {"inside the filled polygon", 0.75f, 0.75f, 0.02f, {2, 21}},
        {"on the polygon's edge", 0.9f, 0.75f, 0.01f, {2, 21}},
        {"outside the polygon", 0.95f, 0.5f, 0.02f, {}},
        {"where priority 9 overlaps 5", 0.3f, 0.3f, 0.02f, {2, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pick(c.x, c.y, c.size), c.path);
    }
    // The search goes on in the segment below.
    pick(0.3f, 0.3f);
    // Priority 9 was reported first; the search then goes down to priority 5, whose diagonal
    // passes through the same point.
    EXPECT_THAT(next(), ElementsAre(1, 11));
    EXPECT_THAT(next(), ElementsAre(-1));
    // Segments that are hidden or not detectable are never found.
    kiro::VISPIC(2, 0);
    // With segment 2 hidden, the first hit at the crossing is the one that was second before.
    EXPECT_THAT(pick(0.3f, 0.3f), ElementsAre(1, 11));
    kiro::LPSPIC(1, 0);
    EXPECT_THAT(pick(0.3f, 0.3f), ElementsAre());
    // After a search that found nothing there is nothing to continue.
    EXPECT_THAT(next(), ElementsAre(-1));
}

TEST_F(EngineTest, PickSensitivityAndDeepNamesShapeThePath)
{
    segment(4, [] {
        for (int k = 1; k <= 10; ++k)
            kiro::BGNNAM(100 + k);
        kiro::LINE(0.5f, 0.5f, 1);
        // Elements drawn from here to LPSCTL(1) are not detectable, though they are part of the
        // segment: the line from (0.5, 0.5) to (0.5, 0.9).
        kiro::LPSCTL(0);
        kiro::LINE(0.5f, 0.9f, 1);
        kiro::LPSCTL(1);
        kiro::LINE(0.9f, 0.9f, 1);
        for (int k = 1; k <= 10; ++k)
            kiro::ENDNAM();
    });
    // The segment and ten names make 11 entries for 10 places. The outer names 101 to 108 are
    // kept, 109 is dropped, and the last place goes to the innermost name, 110.
    EXPECT_THAT(pick(0.25f, 0.25f), ElementsAre(4, 101, 102, 103, 104, 105, 106, 107, 108, 110));
    EXPECT_THAT(pick(0.5f, 0.7f), ElementsAre());
    // This point lies on the line drawn after detection was switched on again.
    EXPECT_THAT(pick(0.7f, 0.9f).size(), 10u);
}

TEST_F(EngineTest, APolygonSearchFindsWhatLiesInsideIt)
{
    segment(1, [] {
        kiro::BGNNAM(1);
        kiro::LINE(0.1f, 0.1f, 0);
        kiro::LINE(0.2f, 0.2f, 1);
        kiro::ENDNAM();
        kiro::BGNNAM(2);
        // This line runs from x = 0.5 to 0.9 and leaves the search polygon at x = 0.6, so it
        // touches the polygon without lying in it.
        kiro::LINE(0.5f, 0.1f, 0);
        kiro::LINE(0.9f, 0.1f, 1);
        kiro::ENDNAM();
    });
    const float x[] = {0.05f, 0.6f, 0.6f, 0.05f};
    const float y[] = {0.05f, 0.05f, 0.3f, 0.3f};
    kiro::HITPOL(x, y, 4);
    EXPECT_TRUE(errors.empty());
    // -10.5: anything touching the polygon; -20.5: only what lies wholly in it.
    hit = {0.3f, 0.2f, -10.5f, 0};
    std::array<int, 10> path{};
    int count = 0;
    kiro::SMPHIT(3, 10, path, count);
    EXPECT_THAT(std::vector<int>(path.begin(), path.begin() + count), ElementsAre(1, 1));
    EXPECT_THAT(next(), ElementsAre(1, 2));
    // The third value selects the kind of search instead of an aperture, so hit is set directly
    // and not through pick(). Name 2 now drops out because part of it is outside.
    hit = {0.3f, 0.2f, -20.5f, 0};
    kiro::SMPHIT(3, 10, path, count);
    EXPECT_THAT(std::vector<int>(path.begin(), path.begin() + count), ElementsAre(1, 1));
    EXPECT_THAT(next(), ElementsAre(-1));
}

}  // namespace

namespace {

TEST_F(EngineTest, ASegmentTheStoreCannotKeepStillReachesTheDeviceWhole)
{
    lower_to = 2;
    // The buffer cannot grow: the segment outgrows it part way.
    constexpr int kLines = 16000;
    kiro::BGNPIC(1);
    for (int k = 0; k < kLines; ++k)
        kiro::LINE(static_cast<float>(k % 2) * 0.5f, static_cast<float>(k % 3) * 0.25f, 1);
    kiro::ENDPIC();
    // 12 is error 1 with severity 2, a warning, so the run goes on. It is raised once, although
    // many lines follow after the buffer is full.
    EXPECT_THAT(codes(), ElementsAre(12));
    const auto sent = window.instructions();
    // One draw per LINE call: the part already stored and the rest together make up the whole
    // segment.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("5.3", 0) == 0; }),
              kLines);
    // Nothing is drawn twice and each point is where it was drawn.
    std::vector<std::string> points;
    for (const std::string& s : sent)
        if (s.rfind("5.3", 0) == 0)
            points.push_back(s);
    // 997 leaves 1 when divided by 6, so successive samples step through the six combinations of k
    // % 2 and k % 3. For k = 997 the point is (0.5, 0.25).
    for (int k = 0; k < kLines; k += 997) {
        SCOPED_TRACE(k);
        const std::string x = k % 2 == 0 ? "0" : "0.5";
        const std::string y = k % 3 == 0 ? "0" : (k % 3 == 1 ? "0.25" : "0.5");
        EXPECT_EQ(points[static_cast<std::size_t>(k)], "5.3 " + x + " " + y + " 0");
    }
}

}  // namespace

namespace {

TEST_F(EngineTest, DeviceTextIsFoundInTheBoxTheDeviceMeasures)
{
    kiro::detail::current_slot()->a |= kiro::kCapDeviceText | kiro::kCapTextExtent;
    // The handler is copied first because the new one replaces it and still has to answer the hit
    // control.
    auto on_hit = window.on_control;
    window.on_control = [on_hit](kiro::DriverBlock& block) {
        on_hit(block);
        if (block.letter() == 'J') {
            // For "AB" this is -0.2, a text 0.2 long.
            block.set_real_param(2, -0.1f * static_cast<float>(block.param(1)));  // 0.1 a character
            block.set_param(3, 0);
        }
    };
    kiro::SOFCHA(0);
    segment(1, [] {
        kiro::LINE(0.5f, 0.5f, 0);
        kiro::BGNNAM(7);
        kiro::CHARC("AB");
        kiro::ENDNAM();
    });
    // Makes sure the device writes the text itself; otherwise the measured box would not be what
    // is tested.
    ASSERT_THAT(window.instructions(), Contains("7.1 'AB'"));
    // The box starts at (0.5, 0.5) and is 0.2 wide, so it ends at x = 0.7. 0.65 is inside; at 0.75
    // the aperture reaches back to 0.74 and misses, and at y = 0.45 it reaches up to 0.46, below
    // the text.
    EXPECT_THAT(pick(0.65f, 0.51f), ElementsAre(1, 7));
    EXPECT_THAT(pick(0.75f, 0.51f), ElementsAre());
    EXPECT_THAT(pick(0.6f, 0.45f), ElementsAre());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
