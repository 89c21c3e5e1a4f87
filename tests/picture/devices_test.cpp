#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

using picturetest::PictureTest;
using DevicesTest = PictureTest;

TEST_F(DevicesTest, SetdevFollowsTheSlotRules)
{
    struct Case {
        const char* name;
        std::vector<int> steps;  // > 0 SETDEV, 0 INIDEV
        std::vector<std::string> expected;
        int current;
    };
    const Case cases[] = {
        // clang-format off
        {"a new variant of the current code", {335, 235}, {"235:2", "-1:0", "-1:0", "-1:0"}, 235},
        {"an open current display gives way", {72, 0, 90}, {"72:1", "90:2", "-1:0", "-1:0"}, 90},
        {"an unopened current slot is reused", {72, 0, 90, 13}, {"72:1", "13:2", "-1:0", "-1:0"}, 13},
        {"an open device is current again", {72, 0, 90, 0, 72}, {"72:3", "90:1", "-1:0", "-1:0"}, 72},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_picture();
        display.install(72);
        hardcopy.install(90);
        start(c.steps.front());
        for (std::size_t i = 1; i < c.steps.size(); ++i) {
            if (c.steps[i] == 0)
                EXPECT_EQ(ylda::INIDEV(), 0);
            else
                EXPECT_EQ(ylda::SETDEV(c.steps[i]), 0);
        }
        EXPECT_THAT(table(), ElementsAreArray(c.expected));
        EXPECT_EQ(ylda::IGDEV(), c.current);
    }
}

TEST_F(DevicesTest, AFifthCodeIsRefusedAndTheCurrentDeviceStays)
{
    kirotest::CaptureDriver pens;
    pens.install(80);
    start(1);
    ylda::INIDEV();
    for (int device : {72, 90, 80}) {
        ASSERT_EQ(ylda::SETDEV(device), 0);
        ASSERT_EQ(ylda::INIDEV(), 0);
    }
    const std::vector<std::string> before = table();
    EXPECT_EQ(ylda::SETDEV(93), 1);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(ylda::IGDEV(), 80);
    EXPECT_TRUE(logged("MAXIMUM NUMBER OF ACTIVE DEVICES IS 4."));
    EXPECT_TRUE(logged("RESTART PROGRAM RUN IF NEW DEVICE IS NECESSARY"));
}

TEST_F(DevicesTest, AnOpenedDisplayGivesItsDescriptionToTheSlotAndLaysOutTheViewports)
{
    start(72);
    ASSERT_EQ(ylda::INIDEV(), 0);
    const ylda::SlotView slot = ylda::device_slot(1);
    EXPECT_EQ(slot.state, 3);
    EXPECT_EQ(slot.colour_kind, 3);
    EXPECT_EQ(slot.colours, 16);
    EXPECT_EQ(slot.screen, 1);
    EXPECT_EQ(ylda::interactive(), 1);
    float box[4];
    ylda::SLTBOX(1, box);
    // Laid out with the margin the layout gives itself: e = 0.001 (1 - 2e).
    const float e = 0.001F / 1.002F;
    EXPECT_NEAR(box[0], 0.4F + e, 1e-7);
    EXPECT_NEAR(box[1], 1.4F - e, 1e-7);
    EXPECT_NEAR(ylda::margin_tolerance(), e, 1e-9);

    // The window's options: geometry 3-6, 10 = 15, no window handles.
    const kirotest::Call& at_open = display.calls[1];
    EXPECT_THAT(std::vector<std::uint32_t>(at_open.params.begin() + 6, at_open.params.end()),
                ElementsAre(0u, 0u, 30u, 120u, 5u, 95u, 0u, 0u, 0u, 15u));
}

TEST_F(DevicesTest, ADisplayThatCannotOpenFallsBackToTheDummy)
{
    display.status_answer = 233;  // driver error at open, severity 3
    start(72);
    EXPECT_EQ(ylda::INIDEV(), 0);
    EXPECT_THAT(table(), ElementsAre("1:3", "-1:0", "-1:0", "-1:0"));
    EXPECT_EQ(kiro::current_device_code(), 1);
    EXPECT_EQ(ylda::interactive(), 0);
    EXPECT_EQ(ylda::device_slot(1).colour_kind, 6);
    int saved = -1;
    ylda::GSVERR(saved);
    EXPECT_EQ(saved, 0);
    EXPECT_TRUE(logged("Cannot open display"));
    EXPECT_TRUE(logged("Use \"setenv DISPLAY xxx\" on unix,"));
    EXPECT_TRUE(logged("Using dummy device for display"));
}

TEST_F(DevicesTest, AHardcopyThatCannotOpenFailsAndLeavesTheDisplayCurrent)
{
    hardcopy.status_answer = 233;
    start(72);
    ASSERT_EQ(ylda::INIDEV(), 0);
    ASSERT_EQ(ylda::SETDEV(90), 0);
    EXPECT_EQ(ylda::INIDEV(), 1);
    EXPECT_THAT(table(), ElementsAre("72:3", "-1:0", "-1:0", "-1:0"));
    EXPECT_EQ(kiro::current_device_code(), 72);
    EXPECT_EQ(ylda::IGOPEN(), 1);
}

TEST_F(DevicesTest, APlotOpensWithPageOptionsAndADummyTakesItsSizeFactorFromTheDevicesBefore)
{
    ylda::SETPCL(1);
    ylda::SETPAP("L", "A3");
    start(90);
    ASSERT_EQ(ylda::INIDEV(), 0);
    const kirotest::Call& at_open = hardcopy.calls[1];
    EXPECT_THAT(std::vector<std::uint32_t>(at_open.params.begin() + 6, at_open.params.begin() + 13),
                ElementsAre(0u, 0u, 1u, 0u, 0u, 420u, 297u));
    EXPECT_EQ(ylda::device_slot(1).colour_kind, 2);
    EXPECT_EQ(ylda::device_slot(1).colours, 256);

    ASSERT_EQ(ylda::SETDEV(1), 0);
    ASSERT_EQ(ylda::INIDEV(), 0);
    EXPECT_NEAR(ylda::device_size_factor(), 1.0F / 0.21F, 1e-4);  // the dummy's 1.0 over the page's 0.21
    EXPECT_EQ(ylda::device_slot(2).colours, 256);
}

// HP-GL/2 gets its paper longer side first with portrait mode on an
// upright page, and as it lies on a landscape page: the PCL wrapper then
// asks for a landscape page that the picture frame fits.
TEST_F(DevicesTest, HpglTwoTakesALandscapePageAsItLies)
{
    kirotest::CaptureDriver plotter;
    plotter.integers = hardcopy.integers;
    plotter.reals = hardcopy.reals;
    plotter.install(93);
    struct Case {
        const char* orientation;
        std::array<std::uint32_t, 3> options;  // 6, 7 and 8
    };
    const Case cases[] = {{"P", {297u, 210u, 1u}}, {"L", {297u, 210u, 0u}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        ylda::SETPAP(c.orientation, "A4");
        plotter.calls.clear();
        start(93);
        ASSERT_EQ(ylda::INIDEV(), 0);
        ASSERT_GE(plotter.calls.size(), 2U);
        const kirotest::Call& at_open = plotter.calls[1];
        EXPECT_THAT(std::vector<std::uint32_t>(at_open.params.begin() + 11, at_open.params.begin() + 14),
                    ElementsAreArray(c.options));
        ylda::CLSDEV(93);
    }
}

TEST_F(DevicesTest, WithoutACurrentDeviceIgdevStops)
{
    EXPECT_THROW(ylda::IGDEV(), jurvak::ExitRequested);
    EXPECT_TRUE(logged("NO CURRENT DEVICE"));
}

TEST_F(DevicesTest, ReleasingByCodeFreesTheSlotAndEndsTheDevice)
{
    start(72);
    ylda::INIDEV();
    ylda::SETDEV(290);
    ylda::INIDEV();
    ylda::CLSDEV(90);
    EXPECT_THAT(table(), ElementsAre("72:1", "-1:0", "-1:0", "-1:0"));
    EXPECT_EQ(hardcopy.log().back(), "close");
    ylda::SETDEV(13);  // current, never opened
    ylda::CLSDEV(0);
    EXPECT_THAT(table(), ElementsAre("-1:0", "13:2", "-1:0", "-1:0"));
    EXPECT_EQ(display.log().back(), "close");
}

TEST_F(DevicesTest, PageSizeAndOrientationChooseTheOffers)
{
    struct Case {
        const char* orientation;
        const char* size;
        int size_default;         // from the page's larger side
        int orientation_default;  // 1 landscape, 2 portrait
    };
    // Applied in order from A4 portrait.
    const Case cases[] = {
        // clang-format off
        {"L", "A4", 4, 1},         // 297 x 210
        {"L", "A4", 4, 1},         // unchanged
        {" ", "A3", 3, 1},         // 420 x 297, still landscape
        {"P", "US-LETTER", 4, 2},  // 216 x 279
        {"P", "B5", 4, 2},         // an unknown name keeps the size
        {"LANDSCAPE", "A1       ", 1, 1},  // 840 x 594
        {"x", "A2", 2, 1},         // 594 x 420; another letter keeps the orientation
        // clang-format on
    };
    int hardcopy_default = 90;
    ylda::set_hardcopy_default_source([&] { return hardcopy_default; });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + c.size);
        ylda::SETPAP(c.orientation, c.size);
        std::string names[6];
        int count = 0;
        int def = 0;
        ylda::KRISIZ(names, count, def, 6);
        EXPECT_THAT(std::vector<std::string>(names, names + count),
                    ElementsAre("A1", "A2", "A3", "A4", "A5", "US-LETTER"));
        EXPECT_EQ(def, c.size_default);
        ylda::KRIORI(names, count, def, 6);
        EXPECT_THAT(std::vector<std::string>(names, names + count), ElementsAre("LANDSCAPE", "PORTRAIT"));
        EXPECT_EQ(def, c.orientation_default);
    }
    std::string names[6];
    int count = 0;
    int def = 0;
    hardcopy_default = 13;
    ylda::KRISIZ(names, count, def, 6);
    EXPECT_THAT(std::vector<std::string>(names, names + count), ElementsAre("A4"));
    hardcopy_default = 80;
    ylda::KRISIZ(names, count, def, 6);
    EXPECT_THAT(std::vector<std::string>(names, names + count), ElementsAre("A4", "US-LETTER"));
    ylda::KRIORI(names, count, def, 6);
    EXPECT_THAT(std::vector<std::string>(names, names + count), ElementsAre("PORTRAIT"));
    hardcopy_default = 90;
    EXPECT_THROW(ylda::KRISIZ(names, count, def, 4), jurvak::ExitRequested);
}

}  // namespace
