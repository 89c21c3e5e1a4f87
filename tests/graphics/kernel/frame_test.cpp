// The entry check and the error scheme.

#include "tests/graphics/kernel/fixture.h"

namespace {

using kirotest::CaptureDriver;
using kirotest::KernelTest;
using testing::ElementsAre;

using FrameTest = KernelTest;

TEST_F(FrameTest, ErrorSchemeStopsOnlyOnAKeptSeverityThreeOrAnySeverityFour)
{
    // What the hook does with the record decides whether the run goes on and
    // what the caller gets back as the value.
    struct Case {
        int code;
        int lower_to;                // 0 keeps the severity
        std::optional<int> correct;  // the hook's corrected value
        bool stops;
        int value_after;  // the caller's value (raised with 50)
    };
    const Case cases[] = {
        {82, 0, {}, false, 50},                          // a warning goes on
        {113, 0, {}, true, 50},                          // an error the hook keeps stops
        {113, 1, 7, false, 7},                           // lowered and corrected: the caller gets the correction
        {113, 1, {}, false, 50},                         // lowered without a correction
        {113, 2, 9, false, 9},   {82, 1, 9, false, 50},  // only a severity-3 error takes a correction back
        {134, 1, {}, true, 50},                          // fatal stays fatal whatever the hook does
        {134, 0, {}, true, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << ", lowered to " << c.lower_to);
        SetUp();
        errors.clear();
        CaptureDriver device;
        attach(device, 90);
        lower_to = c.lower_to;
        corrected = c.correct;
        int value = 50;
        bool stopped = false;
        try {
            kiro::SIGERR(c.code, value);
        } catch (const jurvak::ExitRequested& exit) {
            stopped = true;
            EXPECT_EQ(exit.code, 1);
        }
        EXPECT_EQ(stopped, c.stops);
        EXPECT_EQ(value, c.value_after);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0][0], c.code / 10);
        EXPECT_EQ(errors[0][3], c.code % 10);
        EXPECT_EQ(errors[0][5], 50);
        EXPECT_EQ(errors[0][6], 9408);
        // A stop closes the open device first, so its output is ended.
        if (c.stops)
            EXPECT_THAT(device.log(), ElementsAre("8.4 255", "close"));
        else
            EXPECT_TRUE(device.log().empty());
        TearDown();
    }
}

TEST_F(FrameTest, AStopEndsTheOpenSegmentAndClosesEveryDevice)
{
    CaptureDriver first;
    CaptureDriver second;
    attach(first, 90, 1);
    attach(second, 72, 3);
    kiro::detail::state().open_segment = 12;
    EXPECT_THROW(kiro::SIGERR(134, 0), jurvak::ExitRequested);
    // The error flushes the device that holds the segment before the hook runs.
    EXPECT_THAT(second.log(), ElementsAre("G0", "10 0", "8.4 255", "close"));
    EXPECT_THAT(first.log(), ElementsAre("8.4 255", "close"));
    // The next entry sets the kernel up afresh.
    EXPECT_TRUE(kiro::ENTCHK(kiro::kWINDW, -1));
    EXPECT_EQ(kiro::detail::state().calls, 1);
    EXPECT_EQ(kiro::detail::state().slot, 0);
}

TEST_F(FrameTest, ErrorRecordNamesRoutineArgumentAndCallNumber)
{
    kiro::ENTCHK(kiro::kWINDW, -1);
    kiro::ENTCHK(kiro::kVPORT, -1);
    kiro::set_argument(3);
    lower_to = 1;
    kiro::SIGERR(113, -4);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ElementsAre(11, kiro::kVPORT, 3, 3, 2, -4, 9408));
}

TEST_F(FrameTest, ArgumentCheckRetriesOnlyWhileTheHookCorrects)
{
    lower_to = 1;
    int value = 10;
    EXPECT_TRUE(kiro::ARGCHK(value, 0, 10));  // in range: no error
    EXPECT_TRUE(errors.empty());

    corrected = 4;
    value = 12;
    EXPECT_TRUE(kiro::ARGCHK(value, 0, 10));
    EXPECT_EQ(value, 4);
    EXPECT_THAT(codes(), ElementsAre(113));

    // A hook that lowers without correcting would loop for ever; the check
    // reports once and fails.
    errors.clear();
    corrected.reset();
    value = -3;
    EXPECT_FALSE(kiro::ARGCHK(value, 0, 10));
    EXPECT_EQ(value, -3);
    EXPECT_THAT(codes(), ElementsAre(113));

    // A correction that is still out of range is checked again.
    errors.clear();
    int calls = 0;
    kiro::set_error_hook([&](kiro::ErrorRecord& record) {
        record[3] = 1;
        record[5] = ++calls == 1 ? 99 : 5;
    });
    value = 20;
    EXPECT_TRUE(kiro::ARGCHK(value, 0, 10));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(calls, 2);
}

TEST_F(FrameTest, DrawingWithoutASegmentIsReportedOncePerStretch)
{
    EXPECT_FALSE(kiro::ENTCHK(kiro::kLINE, 0));
    EXPECT_FALSE(kiro::ENTCHK(kiro::kLINE, 0));
    EXPECT_THAT(codes(), ElementsAre(82));
    kiro::detail::state().open_segment = 3;
    EXPECT_TRUE(kiro::ENTCHK(kiro::kLINE, 0));
}

TEST_F(FrameTest, NoDeviceIsReportedOnceThenSilent)
{
    lower_to = 1;
    EXPECT_FALSE(kiro::ENTCHK(kiro::kDATDEV, 1));
    EXPECT_EQ(kiro::detail::state().slot, -1);
    EXPECT_FALSE(kiro::ENTCHK(kiro::kDATDEV, 2));
    EXPECT_THAT(codes(), ElementsAre(43));
    EXPECT_TRUE(kiro::ENTCHK(kiro::kNITDEV, 3));  // class 3 needs no device
}

TEST_F(FrameTest, AnOpenSegmentIsClosedByClassTwoAndThreeButNotOne)
{
    CaptureDriver device;
    attach(device, 90);
    kiro::detail::State& s = kiro::detail::state();
    s.open_segment = 268435455;

    EXPECT_TRUE(kiro::ENTCHK(kiro::kDATDEV, 1));
    EXPECT_TRUE(errors.empty());

    EXPECT_TRUE(kiro::ENTCHK(kiro::kBGNPIC, 2));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0] * 10 + errors[0][3], 72);
    EXPECT_EQ(errors[0][5], 268435455);
    EXPECT_EQ(s.open_segment, 0u);
    EXPECT_THAT(device.log(), ElementsAre("G0", "10 0", "B6"));
}

TEST_F(FrameTest, RestartRunsTheDefaultsAgain)
{
    kiro::ENTCHK(kiro::kWINDW, -1);
    kiro::ENTCHK(kiro::kWINDW, -1);
    kiro::detail::state().once_flag = 1;
    kiro::KIRO();
    EXPECT_EQ(kiro::detail::state().calls, 1);
    EXPECT_EQ(kiro::detail::state().routine, kiro::kKIRO);
    EXPECT_EQ(kiro::detail::state().once_flag, -1);
}

TEST_F(FrameTest, ReportLinesCarryLabelAndValueInTenColumns)
{
    kiro::GERPRT({11, 249, 2, 3, 17, -123456, 9408});
    EXPECT_THAT(log_lines(),
                ElementsAre(" **KIRO ERROR            11", " * SEVERITY               3", " * CALL NO.              17",
                            " * ROUTINE NO.          249", " * ARGUMENT NO.           2", " * VALUE            -123456",
                            " **KIRO VERSION        9408"));
}

TEST_F(FrameTest, WithoutARegisteredHookTheReportIsPrintedAndAnErrorStops)
{
    kiro::set_error_hook({});
    // A raised code is ten times the error number plus the severity: code 82
    // is error 8 ("no open segment") of severity 2, not a cut "82".
    kiro::SIGERR(82, 0);
    const auto lines = log_lines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], " **KIRO ERROR             8");
    EXPECT_EQ(lines[1], " * SEVERITY               2");
    EXPECT_THROW(kiro::SIGERR(113, 0), jurvak::ExitRequested);
}

TEST_F(FrameTest, TheCatalogueHoldsEachMessageLineByLine)
{
    EXPECT_THAT(kiro::error_text(94), ElementsAre("Too complex polygon in HLHS module.",
                                                  "Cannot hold all intersections between two polygons."));
    EXPECT_THAT(kiro::error_text(93), ElementsAre("Too many vertices in polygon  added to HLHS module."));
    EXPECT_THAT(kiro::error_text(4),
                ElementsAre("No device.", "Graphical output generated but no device is \"current\"."));
    for (int number = 90; number <= 96; ++number)
        EXPECT_FALSE(kiro::error_text(number).empty()) << number;
    EXPECT_EQ(kiro::error_text(107).size(), 1u);
    EXPECT_TRUE(kiro::error_text(28).empty());
    EXPECT_TRUE(kiro::error_text(0).empty());
    EXPECT_TRUE(kiro::error_text(108).empty());
}

TEST_F(FrameTest, TheOncePerSegmentReportIsTakenOnce)
{
    kiro::ENTCHK(0, -1);
    kiro::detail::state().once_flag = 0;
    EXPECT_TRUE(kiro::take_once_per_segment_report());
    EXPECT_FALSE(kiro::take_once_per_segment_report());
}

}  // namespace
