/*
 * Drives ylda's zoom and its neighbours against a recording device and checks the transformation,
 * return codes, messages and command log they leave. Most zoom tests open a device through show(),
 * give corners and call ZOMINP. The corners come either from a file that type() opens as the
 * terminal or from a control handler that plays the locator. Both routes meet in the shared state
 * of vestul, whose log line must afterwards hold the corners in a form that can be typed again.
 * The remaining tests cover clipping, presentation modes, the window test, hidden-line collection
 * and the overview frame.
 */
#include "tests/picture/fixture.h"

#include "commandinput/state.h"
#include "commandinput/vestul.h"
#include "graphics/hidden/hlhs.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <fstream>

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using picturetest::PictureTest;

// The two units are open at the same time, so their numbers must differ.
constexpr int kInputUnit = 31;
constexpr int kPromptUnit = 32;

class ZoomTest : public PictureTest {
protected:
    // The commands come from the terminal, which holds these lines.
    void type(const std::string& lines)
    {
        vestul::reset_for_tests();  // each run of lines on a fresh command input
        std::ofstream(folder / "terminal") << lines;
        platform::OpenRequest request;
        request.path = (folder / "terminal").string();
        request.disposition = platform::Disposition::Old;
        request.read_only = true;
        ASSERT_EQ(platform::open_unit(kInputUnit, request), 0);
        // Starts again from a blank request so that read_only, set for the terminal file, does not
        // carry over to the prompts.
        request = {};
        request.path = (folder / "prompts").string();
        request.disposition = platform::Disposition::Unknown;
        ASSERT_EQ(platform::open_unit(kPromptUnit, request), 0);
        // The units are entered after reset_for_tests(), which comes first in this helper, and
        // after both files are open, so the next read finds the new lines.
        vestul::detail::State& s = vestul::detail::state();
        s.terminal_input_unit = s.current_unit = kInputUnit;
        s.terminal_output_unit = kPromptUnit;
    }

    static std::string log_line() { return vestul::detail::state().log_line; }

    // A device open and current, its first slot showing a sphere of radius
    // 1 about the origin.
    void show(int device)
    {
        start(device);
        ASSERT_EQ(ylda::INIDEV(), 0);
        const float centre[3] = {0.0F, 0.0F, 0.0F};
        ylda::SCLTRN(1.0F, centre, 1);
    }

    // Applies slot 1's transformation as it stands at the call, so the same model point gives
    // another result after a zoom.
    static std::array<float, 3> window_point(float x, float y, float z)
    {
        const float p[3] = {x, y, z};
        std::array<float, 3> q{};
        ylda::TRNPNT(ylda::transformation(1), p, q);
        return q;
    }

    // A model point shown at window point (x, y).
    static std::array<float, 3> at_window(float x, float y)
    {
        const ylda::Matrix& t = ylda::transformation(1);
        // The matrix is stored by columns with the translation in 12 to 14, and its 3 x 3 part is
        // taken as a rotation times one scale k. The inverse is then the transpose divided by k
        // squared, and k squared is the squared length of the first row. With k = 2 a row has
        // squared length 4, and an entry of 2 becomes 2 / 4 = 0.5.
        const float k2 = t[0] * t[0] + t[4] * t[4] + t[8] * t[8];
        // Window depth is taken as 0, hence -t[14]: of the model points seen at (x, y), the one at
        // that depth is returned.
        const float d[3] = {x - t[12], y - t[13], -t[14]};
        std::array<float, 3> p{};
        for (std::size_t j = 0; j < 3; ++j)
            p[j] = (t[4 * j] * d[0] + t[4 * j + 1] * d[1] + t[4 * j + 2] * d[2]) / k2;
        return p;
    }
};

TEST_F(ZoomTest, WithoutALocatorTheCornersAreReadAsTypedValues)
{
    show(1);  // the dummy device has no locator
    float before = 0.0F;
    ylda::GETSCL(1, before);
    // Taken before the zoom, because at_window() inverts the current transformation. (0.4, 0.35)
    // is the middle of the corners typed below: (0.3 + 0.5) / 2 and (0.3 + 0.4) / 2.
    const std::array<float, 3> aimed = at_window(0.4F, 0.35F);
    type("0.3 0.3 0.5 0.4\n");
    // A start value that ZOMINP must overwrite, so the check for 0 cannot pass on an untouched
    // variable.
    int ierr = 99;
    ylda::ZOMINP(1, ierr);
    ASSERT_EQ(ierr, 0);
    float after = 0.0F;
    ylda::GETSCL(1, after);
    std::array<float, 4> slot{};
    ylda::SLTBOX(1, slot);
    // A rectangle 0.2 x 0.1 becomes a square of side 0.2 filling the slot.
    EXPECT_NEAR(after / before, (slot[1] - slot[0]) / 0.2F, 1e-3);
    // The model point aimed at before the zoom must now lie in the middle of the slot, which shows
    // that the zoom centres the rectangle as well as scaling it.
    const std::array<float, 3> q = window_point(aimed[0], aimed[1], aimed[2]);
    EXPECT_NEAR(q[0], (slot[0] + slot[1]) / 2.0F, 1e-5);
    EXPECT_NEAR(q[1], (slot[2] + slot[3]) / 2.0F, 1e-5);
    EXPECT_EQ(ylda::IGZOOM(), 1);
    EXPECT_EQ(ylda::IGFSCL(1), 0);
    EXPECT_EQ(log_line(), "0.3 0.3 0.5 0.4");
}

TEST_F(ZoomTest, ZoomingOutShrinksTheViewIntoTheRectangle)
{
    show(1);
    const std::array<float, 3> centre = at_window(0.5F, 0.5F);
    float before = 0.0F;
    ylda::GETSCL(1, before);
    type("0.2 0.2 0.4 0.4\n");
    int ierr = 99;
    ylda::ZOMINP(2, ierr);
    ASSERT_EQ(ierr, 0);
    float after = 0.0F;
    ylda::GETSCL(1, after);
    std::array<float, 4> slot{};
    ylda::SLTBOX(1, slot);
    // The inverse of zooming in: the slot's whole width shrinks to the rectangle's 0.4 - 0.2 =
    // 0.2, so a slot 0.8 wide would give a factor of 0.25.
    EXPECT_NEAR(after / before, 0.2F / (slot[1] - slot[0]), 1e-4);
    const std::array<float, 3> q = window_point(centre[0], centre[1], centre[2]);
    // The middle of the typed rectangle, (0.2 + 0.4) / 2 = 0.3 on both axes.
    EXPECT_NEAR(q[0], 0.3F, 1e-5);
    EXPECT_NEAR(q[1], 0.3F, 1e-5);
}

TEST_F(ZoomTest, LocatedCornersGoIntoTheCommandLogAsIfTyped)
{
    // Set before show(), so the device already reports its tools when it is started and
    // initialised.
    hardcopy.integers[1] = 1;  // a device with input tools
    std::vector<std::array<float, 2>> events{{0.25F, 0.5F}, {0.625F, 0.75F}};
    std::size_t next = 0;
    bool waited = false;  // event data answer only a wait
    // Plays the locator: an 'F' call reports an event and arms the answer, and the next 'H' call
    // hands over one point and disarms it. Reading twice after one wait therefore does not yield
    // the second corner.
    hardcopy.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() == 'F') {
            block.set_param(3, 1);
            waited = true;
        }
        if (block.letter() == 'H' && waited && next < events.size()) {
            waited = false;
            block.set_real(81, events[next][0]);
            block.set_real(82, events[next][1]);
            ++next;
        }
    };
    show(90);
    // An empty terminal leaves no typed values to fall back on, so the corners can come from the
    // events alone. The call also resets the log.
    type("");
    int ierr = 99;
    ylda::ZOMINP(1, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(next, 2U);
    // A blank precedes each located number, the first included. These four values are exact in
    // binary, so no rounding shows here.
    EXPECT_EQ(log_line(), " 0.25 0.5 0.625 0.75");
    EXPECT_EQ(ylda::IGZOOM(), 1);
}

// A box refused for its corners leaves the view alone; a located one leaves
// none of its corners in the command log either (a typed one keeps its
// first corner, as typed), so the log never holds half a box.
TEST_F(ZoomTest, ARefusedLocatedBoxLeavesNoCornerInTheLog)
{
    struct Case {
        const char* name;
        std::array<float, 2> first;
        std::array<float, 2> second;
        int ierr;
    };
    // The corner outside the slot is tried once as the second and once as the first. Both give -1,
    // while two equal corners inside the slot give -3.
    const Case cases[] = {
        {"ends beyond the slot", {0.25F, 0.5F}, {1.25F, 0.75F}, -1},
        {"starts below the slot", {0.25F, -0.5F}, {0.5F, 0.75F}, -1},
        {"one point", {0.25F, 0.5F}, {0.25F, 0.5F}, -3},
    };
    hardcopy.integers[1] = 1;  // a device with input tools
    std::vector<std::array<float, 2>> events;
    std::size_t next = 0;
    bool waited = false;
    hardcopy.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() == 'F') {
            block.set_param(3, 1);
            waited = true;
        }
        if (block.letter() == 'H' && waited && next < events.size()) {
            waited = false;
            block.set_real(81, events[next][0]);
            block.set_real(82, events[next][1]);
            ++next;
        }
    };
    show(90);
    // Taken once for the whole loop, since no refused box may change the view for the cases after
    // it.
    const ylda::Matrix before = ylda::transformation(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler holds events and next by reference, so refilling the one and rewinding the
        // other gives each case its own two points.
        events = {c.first, c.second};
        next = 0;
        type("");
        // The command as ZOOM has read it: its last answer, IN, logged.
        vestul::detail::State& s = vestul::detail::state();
        s.log_line = "ZOOM IN";
        s.parameter_start = 5;
        s.parameter_read = true;
        int ierr = 0;
        ylda::ZOMINP(1, ierr);
        // Both corners are fetched even when the first already lies outside, so no event is left
        // over for a later command.
        EXPECT_EQ(next, 2U);
        EXPECT_EQ(ierr, c.ierr);
        EXPECT_EQ(ylda::transformation(1), before);
        EXPECT_EQ(log_line(), "ZOOM IN");
    }
    // From here the corners are typed: the handler is gone and a fresh picture is opened on the
    // dummy device.
    hardcopy.on_control = nullptr;
    fresh_picture();
    show(1);
    type("0.3 0.3 1.5 0.4\n");
    int ierr = 0;
    ylda::ZOMINP(1, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(log_line(), "0.3 0.3");
}

// The log keeps a located corner to six digits: the zoom takes the corners
// as logged, so that the log's replay, typed without a locator, zooms to
// the same view to the last bit.
TEST_F(ZoomTest, ALocatedZoomIsTheZoomItsLogReplays)
{
    hardcopy.integers[1] = 1;  // a device with input tools
    // More digits than the log keeps, so a zoom that used the raw values would differ from its
    // replay: 0.2718281828 is logged as 0.271828.
    std::vector<std::array<float, 2>> events{{0.2718281828F, 0.3141592654F}, {0.6931471806F, 0.7071067812F}};
    std::size_t next = 0;
    bool waited = false;
    hardcopy.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() == 'F') {
            block.set_param(3, 1);
            waited = true;
        }
        if (block.letter() == 'H' && waited && next < events.size()) {
            waited = false;
            block.set_real(81, events[next][0]);
            block.set_real(82, events[next][1]);
            ++next;
        }
    };
    show(90);
    type("");
    int ierr = 99;
    ylda::ZOMINP(1, ierr);
    ASSERT_EQ(ierr, 0);
    // Copied now, because the later type() resets the state that holds the log line.
    const std::string logged_corners = log_line();
    EXPECT_EQ(logged_corners, " 0.271828 0.314159 0.693147 0.707107");
    const ylda::Matrix located = ylda::transformation(1);

    // The view fitted again (the zoom ended), and the corners typed as the
    // log holds them, on a device without a locator.
    hardcopy.integers[1] = 0;
    hardcopy.on_control = nullptr;
    const float centre[3] = {0.0F, 0.0F, 0.0F};
    ylda::SCLTRN(1.0F, centre, 1);
    EXPECT_EQ(ylda::IGZOOM(), 0);
    type(logged_corners + "\n");
    ylda::ZOMINP(1, ierr);
    ASSERT_EQ(ierr, 0);
    // Compared without a tolerance: both runs must start from the same fitted view and read the
    // same decimal text to give equal matrices.
    EXPECT_EQ(ylda::transformation(1), located);
}

TEST_F(ZoomTest, BadCornersLeaveTheViewAlone)
{
    struct Case {
        const char* name;
        std::string corners;
        int ierr;
        std::string message;
    };
    const Case cases[] = {
        {"outside", "0.3 0.3 1.5 0.4\n", -1, "OUTSIDE CURRENT VIEWPORT"},
        {"one point", "0.3 0.3 0.3 0.3\n", -3, "DEGENERATE TO ONE POINT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a fresh picture, so neither the view nor the zoom flag is inherited
        // from the one before.
        fresh_picture();
        show(1);
        const ylda::Matrix before = ylda::transformation(1);
        type(c.corners);
        int ierr = 0;
        ylda::ZOMINP(1, ierr);
        EXPECT_EQ(ierr, c.ierr);
        EXPECT_EQ(ylda::transformation(1), before);
        EXPECT_EQ(ylda::IGZOOM(), 0);
        EXPECT_TRUE(logged(c.message));
    }
    fresh_picture();
    // start() without INIDEV() leaves no device open, and ZOMINP must answer -4 without any
    // corners having been supplied.
    start(1);  // nothing open
    int ierr = 0;
    ylda::ZOMINP(1, ierr);
    EXPECT_EQ(ierr, -4);
    EXPECT_TRUE(logged("PLEASE DISPLAY FIRST."));
}

TEST_F(ZoomTest, TheZoomInButtonBeforeAnythingWasDrawnAsksForADisplayAndWaitsForNoBox)
{
    hardcopy.integers[1] = 1;  // a device with input tools
    int waits = 0;
    hardcopy.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() == 'F') {
            block.set_param(3, 1);
            ++waits;
        }
    };
    show(90);
    // The precondition of this test: show() has set a transformation, but nothing has been drawn
    // into the picture.
    ASSERT_TRUE(ylda::picture_box_empty());
    int ierr = 99;
    ylda::ZOMINP(3, ierr);
    EXPECT_EQ(ierr, -4);
    // The refusal has to come before the first 'F' call, or the user would be asked for a box that
    // cannot be used.
    EXPECT_EQ(waits, 0);
    EXPECT_TRUE(logged("PLEASE DISPLAY FIRST."));
    EXPECT_FALSE(logged("OUTSIDE CURRENT VIEWPORT"));
}

TEST_F(ZoomTest, SltclpKeepsTheVisiblePartAndDropsTouchingSegments)
{
    struct Case {
        const char* name;
        std::array<float, 3> a;
        std::array<float, 3> b;
        int status;
        std::array<float, 3> from;
        std::array<float, 3> to;
    };
    // In "passes by" the line reaches x = 0 at two thirds of its length, where y = 0.5 + 2 * 2/3 =
    // 1.83, already above the square. In "touches a corner" x + y = 2 holds throughout, so (1, 1)
    // is the one shared point, and the segment is dropped.
    const Case cases[] = {
        // clang-format off
        {"inside", {0.2F, 0.2F, 0}, {0.8F, 0.5F, 0}, 0, {0.2F, 0.2F, 0}, {0.8F, 0.5F, 0}},
        {"leaves right", {0.5F, 0.5F, 0}, {1.5F, 0.5F, 0}, 0, {0.5F, 0.5F, 0}, {1.0F, 0.5F, 0}},
        {"enters from left", {-1.0F, 0.5F, 0}, {0.5F, 0.5F, 0}, 0, {0.0F, 0.5F, 0}, {0.5F, 0.5F, 0}},
        {"crosses", {-1.0F, 0.5F, 0}, {2.0F, 0.5F, 0}, 0, {0.0F, 0.5F, 0}, {1.0F, 0.5F, 0}},
        {"along an edge", {-1.0F, 0.0F, 0}, {2.0F, 0.0F, 0}, 0, {0.0F, 0.0F, 0}, {1.0F, 0.0F, 0}},
        {"beyond one side", {-1.0F, 0.0F, 0}, {-0.5F, 1.0F, 0}, -1, {}, {}},
        {"passes by", {-1.0F, 0.5F, 0}, {0.5F, 2.5F, 0}, -1, {}, {}},
        {"touches a corner", {0.5F, 1.5F, 0}, {1.5F, 0.5F, 0}, -1, {}, {}},
        // clang-format on
    };
    const std::array<float, 4> rect{0.0F, 1.0F, 0.0F, 1.0F};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because SLTCLP moves the first end in place and returns the clipped second end
        // in q.
        std::array<float, 3> a = c.a;
        std::array<float, 3> q{};
        int status = 9;
        ylda::SLTCLP(a, c.b, rect, 1e-6F, q, status);
        EXPECT_EQ(status, c.status);
        // A dropped segment has no ends to compare, and its from and to are left empty in the
        // table.
        if (c.status != 0)
            continue;
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(a[i], c.from[i], 1e-6);
            EXPECT_NEAR(q[i], c.to[i], 1e-6);
        }
    }
}

TEST_F(ZoomTest, HidmodGivesThePresentationMode)
{
    show(90);  // a raster hardcopy fills polygons itself
    struct Case {
        int hidden, filled, colour, mode, option;
    };
    // Option follows filled in these rows, 1 with it and 3 without, while mode also tells hidden
    // from not hidden: 3 against 5 for filled pictures, 0 against 4 for unfilled ones.
    const Case cases[] = {{0, 0, 0, 0, 3}, {0, 1, 1, 3, 1}, {1, 0, 0, 4, 3}, {1, 1, 1, 5, 1}};
    for (const Case& c : cases) {
        int mode = -1;
        int option = -1;
        ylda::HIDMOD(c.hidden, c.filled, c.colour, mode, option);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(option, c.option);
    }
}

TEST_F(ZoomTest, InswinTellsWhetherABoxMeetsTheWindow)
{
    show(1);
    // The window is set up from slot 1 before INSWIN is asked about boxes in model coordinates.
    ylda::PICWIN(1);
    const float near_min[3] = {-0.2F, -0.2F, -0.2F};
    const float near_max[3] = {0.2F, 0.2F, 0.2F};
    EXPECT_EQ(ylda::INSWIN(near_min, near_max), 1);
    const float far_min[3] = {10.0F, 10.0F, 10.0F};
    const float far_max[3] = {11.0F, 11.0F, 11.0F};
    EXPECT_EQ(ylda::INSWIN(far_min, far_max), 0);
}

TEST_F(ZoomTest, AHiddenLinePictureIsCollectedOnTheDummyAndDrawnOnTheDevice)
{
    kiro::set_hidden_line_sink(&hlhs::collector());
    show(72);
    // Drops what opening the device wrote, so the emptiness check further down concerns the lines
    // drawn between BGNHID and ENDHID.
    display.clear();
    ylda::BGNHID(1);
    EXPECT_EQ(kiro::current_device_code(), 1);
    kiro::BGNPIC(1);
    kiro::LINE(0.2F, 0.2F, 0);
    kiro::LINE(0.6F, 0.4F, 1);
    kiro::ENDPIC();
    EXPECT_TRUE(display.instructions().empty());
    // Makes 72 current again and draws the collected picture there. The 0.6 looked for below is
    // the x of the last LINE call.
    ylda::ENDHID(72, 1);
    EXPECT_EQ(kiro::current_device_code(), 72);
    EXPECT_EQ(ylda::IGDEV(), 72);
    const std::vector<std::string> out = display.instructions();
    EXPECT_THAT(out, Contains("10 1"));
    EXPECT_THAT(out, Contains(HasSubstr("5.3 0.6")));
    EXPECT_TRUE(errors.empty()) << codes().front();
}

TEST_F(ZoomTest, ZomfrmFramesInTheOverviewWhatTheMagnifiedSlotShows)
{
    display.integers[1] = 0;  // no locator: the corners are typed
    start(72);
    ASSERT_EQ(ylda::INIDEV(), 0);
    const std::array<float, 9> eyes{1, 2, 3, 1, 2, 3, 1, 2, 3};
    const std::array<int, 3> up{3, 3, 3};
    ylda::SETVPT(eyes, up, 3);
    const float centre[3] = {0.0F, 0.0F, 0.0F};
    for (int n = 1; n <= 3; ++n) {
        ylda::STVFLG(n, 1, n == 1 ? 0 : 1);  // the two slots side by side
        ylda::SCLTRN(1.0F, centre, n);
    }
    std::array<float, 4> overview{};
    ylda::SLTBOX(2, overview);
    std::array<float, 4> zoomed{};
    ylda::SLTBOX(3, zoomed);
    // Half the slot's width, and the square starts half of that from the edge. In a slot 0.4 wide
    // the side is 0.2 with 0.1 left free on either side.
    const float side = (zoomed[1] - zoomed[0]) / 2.0F;
    const float x = zoomed[0] + side / 2.0F;
    const float y = zoomed[2] + side / 2.0F;
    type(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + side) + " " + std::to_string(y + side) +
         "\n");
    int ierr = 99;
    ylda::ZOMINP(1, ierr);
    ASSERT_EQ(ierr, 0);
    // Leaves the frame's own instructions as the only ones to be read back.
    display.clear();
    ylda::ZOMFRM();
    std::vector<std::array<float, 2>> points;
    for (const std::string& line : display.instructions()) {
        float px = 0.0F;
        float py = 0.0F;
        // The number after "5." is skipped and not counted, so a result of 2 means that both
        // coordinates were read.
        if (std::sscanf(line.c_str(), "5.%*d %f %f", &px, &py) == 2)
            points.push_back({px, py});
    }
    // Four sides, half the overview's size, centred where it shows the
    // middle of the magnified slot: the overview's own centre here.
    ASSERT_EQ(points.size(), 8U);
    // Four sides with two ends each give the 8 points, and each end is a corner. Its distance from
    // the centre is therefore the same half side on both axes, whatever its sign.
    const float cx = (overview[0] + overview[1]) / 2.0F;
    const float cy = (overview[2] + overview[3]) / 2.0F;
    // The frame is half as wide as the slot, so its half side is a quarter of the width: 0.1 for a
    // slot 0.4 wide.
    const float half = (zoomed[1] - zoomed[0]) / 4.0F;
    for (const auto& p : points) {
        EXPECT_NEAR(std::fabs(p[0] - cx), half, 1e-4);
        EXPECT_NEAR(std::fabs(p[1] - cy), half, 1e-4);
    }
}

}  // namespace
