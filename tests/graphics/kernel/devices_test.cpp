// Opening, selecting, clearing and releasing devices; options; plot files.

#include "tests/graphics/kernel/fixture.h"

#include <sys/stat.h>

namespace {

using kirotest::CaptureDriver;
using kirotest::KernelTest;
using testing::ElementsAre;

using DevicesTest = KernelTest;

TEST_F(DevicesTest, OpenHandsSlotVariantCodeAndOptionsToTheDriverAndKeepsItsAnswers)
{
    const int options[] = {11, 12, 13};
    kiro::NITOPT(options, 3);
    const float reals[] = {2.5f};
    const std::string texts[] = {"TITLE   "};
    // The zero integer count leaves alone what NITOPT stored, so the driver still receives 11, 12
    // and 13 below.
    kiro::DEVOPT({}, 0, reals, 1, texts, 1);
    CaptureDriver device;
    device.kind = 4;
    device.a = 417;
    device.b = 35 + (5u << 7) + (15u << 11);  // patterns up to 7, all hatches
    // The number is variant times 100 plus code: 335 is variant 3 of code 35. The fixture
    // registers the driver under 335 % 100.
    open(device, 335);

    ASSERT_THAT(device.log(), ElementsAre("open", "@16", "C1"));
    const kirotest::Call& at_open = device.calls[1];
    EXPECT_EQ(at_open.params[0], 3u);  // slot 1, variant 3
    // The code sits above the low byte: 35 * 256 + 2 = 8962.
    EXPECT_EQ(at_open.params[2], 35u * 256u + 2u);
    // The integer options travel from parameter 6 on, in ten places; those that were not set
    // arrive as 0.
    EXPECT_THAT(std::vector<std::uint32_t>(at_open.params.begin() + 6, at_open.params.end()),
                ElementsAre(11u, 12u, 13u, 0u, 0u, 0u, 0u, 0u, 0u, 0u));
    EXPECT_EQ(kiro::current_device_code(), 35);
    const kiro::detail::Slot& slot = kiro::detail::state().slots[0];
    EXPECT_EQ(slot.kind, 4);
    EXPECT_EQ(slot.a, 417u);
    EXPECT_EQ(slot.highest_pattern, 7);
    EXPECT_EQ(slot.highest_hatch, 127);
    EXPECT_THAT(slot.pens, ElementsAre(100, 0, 60, 30, 20, 50, 10, 40));

    // Numbers and lengths are cleared after an open; the texts stay.
    const kiro::OptionBlock& after = kiro::OPTBLK();
    // Without this reset the options of one open would leak into the next.
    EXPECT_EQ(after.integers[0], 0);
    EXPECT_EQ(after.reals[0], 0.0f);
    EXPECT_EQ(after.lengths[0], 0);
    EXPECT_EQ(after.texts[0], "TITLE   ");

    // One device per code: 235 cannot join 335.
    lower_to = 1;
    // 235 % 100 is 35 again, and slot 1 already holds that code. Error 13 has severity 3 and would
    // end the run, so the hook lowers it first; codes() still shows 133 because the record is
    // copied before the change.
    kiro::NITDEV(235);
    EXPECT_THAT(codes(), ElementsAre(133));
    EXPECT_EQ(errors[0][5], 35);
    // Type 0 marks a free slot, so the refused open has taken nothing.
    EXPECT_EQ(kiro::detail::state().slots[1].type, 0);
}

TEST_F(DevicesTest, DriverErrorAtOpenKeepsOrRefusesTheDeviceByItsSeverity)
{
    CaptureDriver screen;
    // A device that is already current shows what a refused open falls back to.
    open(screen, 72);
    struct Case {
        int answer;
        bool kept;
    };
    // The last digit of the answer is the severity: 231 and 232 leave the plotter open, 233
    // refuses it.
    for (const Case c : {Case{232, true}, Case{231, true}, Case{233, false}}) {
        SCOPED_TRACE(c.answer);
        errors.clear();
        lower_to = 1;
        CaptureDriver plotter;
        plotter.status_answer = c.answer;
        open(plotter, 90);
        // Raised once with the code as value: the open is not tried again
        // when the hook names no other device.
        ASSERT_THAT(codes(), ElementsAre(c.answer));
        EXPECT_EQ(errors[0][5], 90);
        EXPECT_EQ(kiro::current_device_code(), c.kept ? 90 : 72);
        EXPECT_EQ(kiro::detail::state().slots[1].type != 0, c.kept);
        // Code 90 must be free again before the next round, because a second open of the same code
        // is refused.
        if (c.kept)
            kiro::RLSDEV(90);
        // Makes 72 current for the next case, whichever way this one ended.
        kiro::SELDEV(72);
    }
}

TEST_F(DevicesTest, TheHookMayNameAnotherDeviceToOpenInstead)
{
    CaptureDriver failing;
    failing.status_answer = 233;
    CaptureDriver other;
    // Registered but not opened: the kernel itself has to open it once the hook puts 13 into the
    // value field of the error record.
    other.install(13);
    lower_to = 1;
    corrected = 13;
    // The open of 90 fails with severity 3. The hook lowers that to 1 and corrects the value from
    // 90 to 13, and the open is then repeated with 13.
    open(failing, 90);
    EXPECT_EQ(kiro::current_device_code(), 13);
    EXPECT_THAT(other.log(), ElementsAre("open", "@16", "C1"));
}

TEST_F(DevicesTest, MissingDriverGivesTheKernelErrorAndLeavesTheCurrentDevice)
{
    CaptureDriver screen;
    open(screen, 90);
    lower_to = 1;
    kiro::NITDEV(33);  // a placeholder
    kiro::NITDEV(72);  // a code whose driver nobody registered
    EXPECT_THAT(codes(), ElementsAre(133, 133));
    EXPECT_EQ(kiro::current_device_code(), 90);
    // The registered hook takes the place of the printed error report, so the log holds just the
    // two driver lines. Code 72 appears there as D072, while placeholder 33 has a name of its own.
    EXPECT_THAT(log_lines(), ElementsAre(" APOL-Driver not impl. or at least not loaded          0",
                                         " D072-Driver not impl. or at least not loaded          0"));
    // Index 0 belongs to device 90. The failed opens must not leave a half-filled slot behind.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(kiro::detail::state().slots[static_cast<std::size_t>(k)].type, 0);
}

TEST_F(DevicesTest, ReleaseEndsTheDeviceAndKeepsAnotherCurrentDevice)
{
    CaptureDriver one;
    CaptureDriver two;
    open(one, 90);
    open(two, 35);
    // Device 90 is not the current one here; it still gets its closing instruction before the
    // close, and 35 stays selected.
    kiro::RLSDEV(90);
    EXPECT_THAT(one.log(), ElementsAre("open", "@16", "C1", "8.4 255", "close"));
    EXPECT_EQ(kiro::current_device_code(), 35);

    kiro::RLSDEV(35);
    // -1 stands for no current device.
    EXPECT_EQ(kiro::current_device_code(), -1);
    lower_to = 1;
    kiro::CLRDEV(35, 0);  // nothing open any more
    EXPECT_THAT(codes(), ElementsAre(133));
}

TEST_F(DevicesTest, SelectFlushesTheOldDeviceWhileASegmentIsOpen)
{
    CaptureDriver one;
    CaptureDriver two;
    open(one, 90);
    open(two, 35);
    // The logs are emptied after both opens, and the segment is begun later still, because opening
    // a device is a class 3 call and would close it.
    one.clear();
    two.clear();
    // SELDEV (class 3) closes a segment first; the internal selection used by
    // the segment routines keeps it open and flushes the old device.
    open_segment(5);
    int number = 90;
    kiro::detail::DEVSEL(number);
    // The flush goes to 35, the device being left, not to the one selected.
    EXPECT_THAT(two.log(), ElementsAre("G0"));
    EXPECT_EQ(kiro::current_device_code(), 90);

    lower_to = 1;
    int missing = 13;
    kiro::detail::DEVSEL(missing);
    // A code without an open device is refused, and the selection made before it stands.
    EXPECT_THAT(codes(), ElementsAre(133));
    EXPECT_EQ(kiro::current_device_code(), 90);
}

TEST_F(DevicesTest, ClearGoesToTheNamedDeviceAndTheCurrentOneStays)
{
    CaptureDriver one;
    CaptureDriver two;
    open(one, 90);
    open(two, 35);
    one.clear();
    // The hundreds are dropped when the device is looked up, so 190 finds the device opened as 90.
    // The 7 is passed through to its driver.
    kiro::CLRDEV(190, 7);
    EXPECT_THAT(one.instructions(), ElementsAre("8.4 7"));
    EXPECT_EQ(kiro::current_device_code(), 35);
}

TEST_F(DevicesTest, InquiryProbesTheDriverOfACode)
{
    CaptureDriver device;
    device.install(35);
    struct Case {
        int code;
        int result;
    };
    // Code 1 answers without any registration. 33 and 72 are known codes without a driver and give
    // -1; 17 gives -2, and so does 135, since the hundreds are not dropped here as they are at an
    // open.
    for (const Case c : {Case{35, 1}, Case{1, 1}, Case{33, -1}, Case{72, -1}, Case{17, -2}, Case{135, -2}}) {
        int result = 0;
        kiro::INQDRV(c.code, result);
        EXPECT_EQ(result, c.result) << c.code;
    }
    // One probe reached the driver, from code 35; asking for 135 did not get through to it.
    EXPECT_THAT(device.instructions(), ElementsAre("0 0"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(DevicesTest, DescriptionPresetsValuesAndTakesTheSecondStepFromTheFirst)
{
    CaptureDriver device;
    device.integers = {0, 1};
    device.reals = {1.5f, 1.0f, 1.0f, 0.2f, 0.001f, 1.0f, 1.0f};
    open(device, 90);
    std::array<int, 3> ints{};
    std::array<float, 8> reals{};
    kiro::DATDEV(ints, 3, reals, 8);
    // The driver supplies two integers and three are asked for; the third reads 0.
    EXPECT_THAT(ints, ElementsAre(0, 1, 0));
    // The value at index 6 equals the 0.001 at index 4, although the driver's own seventh value is
    // 1.0: the second step is taken from the first.
    EXPECT_THAT(reals, ElementsAre(1.5f, 1.0f, 1.0f, 0.2f, 0.001f, 1.0f, 0.001f, 1.0f));
    // The control letter is in the low byte: 4 * 256 + 65 = 1089.
    EXPECT_EQ(device.calls.back().control, 4u * 256u + 'A');
    EXPECT_EQ(device.calls.back().params[3], 81u);
}

TEST_F(DevicesTest, OptionsAreSetByCountOrBySinglePosition)
{
    const int first[] = {1, 2, 3, 4, 5};
    kiro::DEVOPT(first, 5, {}, 0, {}, 0);
    const int three[] = {7, 8, 9};
    // NITOPT replaces the whole set: 7 and 8 go in, the 9 lies beyond the count, and the earlier
    // 3, 4 and 5 become 0.
    kiro::NITOPT(three, 2);
    EXPECT_THAT(std::vector<int>(kiro::OPTBLK().integers.begin(), kiro::OPTBLK().integers.begin() + 6),
                ElementsAre(7, 8, 0, 0, 0, 0));

    kiro::DEVOPT(first, 5, {}, 0, {}, 0);
    kiro::DEVOPT(three, 3, {}, 0, {}, 0);  // options 4 and 5 keep their values
    EXPECT_THAT(std::vector<int>(kiro::OPTBLK().integers.begin(), kiro::OPTBLK().integers.begin() + 6),
                ElementsAre(7, 8, 9, 4, 5, 0));

    const std::string texts[] = {"only this one  ", "ignored"};
    // A negative count names one position and takes the first array element for it: -20 puts 7 at
    // index 19, and -2 puts the first text at index 1.
    kiro::DEVOPT(three, -20, {}, 0, texts, -2);
    EXPECT_EQ(kiro::OPTBLK().integers[19], 7);
    EXPECT_EQ(kiro::OPTBLK().texts[0], "");
    EXPECT_EQ(kiro::OPTBLK().texts[1], "only this one  ");
    // The length leaves out trailing blanks, 13 of 15 characters, while the stored text keeps
    // them.
    EXPECT_EQ(kiro::OPTBLK().lengths[1], 13);

    const std::string long_text[] = {std::string(50, 'x')};
    kiro::DEVOPT({}, 0, {}, 0, long_text, 1);
    EXPECT_EQ(kiro::OPTBLK().texts[0], std::string(40, 'x'));

    lower_to = 1;
    // There are 20 integer options, so 21 is out of range. The record names argument 2, the count.
    kiro::DEVOPT(three, 21, {}, 0, {}, 0);
    EXPECT_THAT(codes(), ElementsAre(113));
    EXPECT_EQ(errors[0][2], 2);
}

TEST_F(DevicesTest, PlotFileIsOpenedWholeOrRefused)
{
    EXPECT_EQ(kiro::DEVFIL(8, "RECORDS         "), 99);
    EXPECT_EQ(kiro::OPTBLK().texts[0], "RECORDS");
    EXPECT_EQ(kiro::OPTBLK().lengths[0], 7);
    // One character over the 40 of an option text. DEVOPT cuts such a text, but a file name is
    // refused, since a cut name would be a different file.
    EXPECT_EQ(kiro::DEVFIL(3, std::string(41, 'n')), -1);

    // Trailing blanks end the name; a blank inside belongs to it.
    const std::string path = (folder / "my plots.ps").string();
    // This path is itself longer than 40 characters, so for code 90 that limit does not apply.
    const int fd = kiro::DEVFIL(90, path + "     ");
    ASSERT_GE(fd, 0);
    // The descriptor belongs to the caller, who has to close it.
    kiro::CloseFd(fd);
    EXPECT_TRUE(std::filesystem::exists(path));
    // A name cut at its first blank would have created this file.
    EXPECT_FALSE(std::filesystem::exists(folder / "my"));

    const std::string too_long = (folder / std::string(130, 'p')).string();
    EXPECT_EQ(kiro::DEVFIL(90, too_long), -1);
    // A count of two also shows that the overlong name did not create a file under a shortened
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);  // the log and the plot
}

TEST_F(DevicesTest, DummyDeviceAnswersForItselfAndTakesEverything)
{
    // No driver is installed: code 1 is served by the kernel itself.
    kiro::NITDEV(1);
    EXPECT_EQ(kiro::current_device_code(), 1);
    EXPECT_EQ(kiro::detail::state().slots[0].b, 1u);
    open_segment();
    kiro::LINE(1, 1, 1);
    // The segment was opened by setting the state, so it is ended the same way. Closing a segment
    // that still stands open would raise a warning, and the test expects no errors.
    kiro::detail::state().open_segment = 0;
    kiro::RLSDEV(1);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
