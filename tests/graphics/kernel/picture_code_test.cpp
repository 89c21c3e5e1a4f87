// The packers, the send loop and the driver switch.

#include "tests/graphics/kernel/fixture.h"

#include <bit>

namespace {

using kirotest::CaptureDriver;
using kirotest::KernelTest;
using kirotest::PictureCode;
using testing::ElementsAre;

using PictureCodeTest = KernelTest;

// Plain tests without the fixture, so each resets the kernel itself. The packers leave their
// result in the shared driver block, and the word layout is checked there with no device involved.
TEST(PackerTest, WordsCarryOpcodeSubCodeAndCountInTheirBits)
{
    kiro::reset_for_tests();
    // One reference serves the whole test because every packer writes from words[0] again and sets
    // word_count anew: 1, 4, 17, then 4.
    kiro::DriverBlock& block = kiro::DRVBLK();

    // The opcode takes the low four bits and the value the 28 above them: 268435455 * 16 + 10
    // fills the word to 0xFFFFFFFA.
    kiro::pack_value(10, kiro::kMaxValue);  // the largest segment number
    EXPECT_EQ(block.words[0], 0xFFFFFFFAu);
    EXPECT_EQ(block.opcode(), 10);
    EXPECT_EQ(block.value(), 268435455u);
    EXPECT_EQ(block.word_count, 1);

    const float point[] = {0.5f, -1.0f, 2.0f};
    // The header is 5 + 16 * 3 = 53, and three reals follow it. real_word counts from one with the
    // header as word 1, so -1.0, the second operand, is word 3.
    kiro::pack_operands(5, 3, point);  // opcode 5 carries no count
    EXPECT_EQ(block.words[0], 5u + 16u * 3u);
    EXPECT_EQ(block.word_count, 4);
    EXPECT_EQ(block.real_word(3), -1.0f);

    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Here the operand count sits from bit 8 up: 16 * 256 = 4096, beside sub-code 12 * 16 = 192.
    kiro::pack_operands(4, 12, matrix);
    EXPECT_EQ(block.words[0], 4u + 192u + 4096u);
    EXPECT_EQ(block.word_count, 17);
    EXPECT_EQ(block.count(), 16u);

    // The count is in characters, not words: HELLO gives 5, packed two to a word with the first in
    // the high byte, so three words follow the header.
    kiro::pack_text(1, "HELLO");  // an odd length leaves the last low byte empty
    EXPECT_EQ(block.word_count, 4);
    EXPECT_EQ(block.words[0], 7u + 16u + 256u * 5u);
    EXPECT_EQ(block.words[1], ('H' << 8) | 'E');
    EXPECT_EQ(block.words[3], static_cast<std::uint32_t>('O' << 8));

    kiro::pack_sub(8, 4, 255);
    EXPECT_EQ(block.sub_code(), 4);
    EXPECT_EQ(block.count(), 255u);
}

TEST(PackerTest, RenderedInstructionsRoundTrip)
{
    kiro::reset_for_tests();
    CaptureDriver driver;
    PictureCode code(driver.entry());
    code.value(10, 268435455);
    code.sub(8, 1, 3);
    code.reals(5, 1, {0.25f, 0.5f, 0.f});
    code.ints(11, 1, {1, 255, 0, 0});
    code.text(2, "ABC");
    code.words(kiro::instruction(13, 4, 1), {5});
    EXPECT_THAT(driver.instructions(),
                ElementsAre("10 268435455", "8.1 3", "5.1 0.25 0.5 0", "11.1 1 255 0 0", "7.2 'ABC'", "13.4 1 5"));
}

// Attaching makes a device current, so the first instruction reaches the second device.
// make_current takes a slot number counted from one.
TEST_F(PictureCodeTest, SendGoesToTheCurrentDeviceOnly)
{
    CaptureDriver one;
    CaptureDriver two;
    attach(one, 90, 1);
    attach(two, 35, 2);
    kiro::INSSUB(8, 1, 2);
    kiro::detail::make_current(1);
    kiro::INSVAL(3, 7);
    EXPECT_THAT(one.instructions(), ElementsAre("3 7"));
    EXPECT_THAT(two.instructions(), ElementsAre("8.1 2"));
}

// Two instructions and a control call share one report: error 43 appears a single time.
TEST_F(PictureCodeTest, NoDeviceIsReportedOnceBySendAndControl)
{
    lower_to = 1;
    kiro::ENTCHK(0, -1);
    kiro::INSVAL(0, 0);
    kiro::INSVAL(0, 0);
    kiro::SNDCTL(0, 'G');
    EXPECT_THAT(codes(), ElementsAre(43));
}

TEST_F(PictureCodeTest, DriverFailureRaisesTheStatusAsError233)
{
    CaptureDriver device;
    device.on_instruction = [](kiro::DriverBlock& block) { block.status = 5; };
    attach(device, 90);
    lower_to = 2;
    // The driver's status travels in the sixth error field, while the code stays 233 whatever the
    // status was.
    kiro::INSVAL(0, 0);
    ASSERT_THAT(codes(), ElementsAre(233));
    EXPECT_EQ(errors[0][5], 5);
    // End of medium where nothing is being stored is a failure too.
    errors.clear();
    device.on_instruction = [](kiro::DriverBlock& block) { block.status = 1; };
    kiro::INSVAL(0, 0);
    EXPECT_THAT(codes(), ElementsAre(233));
}

TEST_F(PictureCodeTest, FullStoreStopsStoringTheSegmentAndTheDeviceStillDraws)
{
    CaptureDriver recorder;
    attach(recorder, 90);
    kiro::detail::State& s = kiro::detail::state();
    s.store_kind = 1;
    s.open_segment = 4;
    s.once_flag = 0;
    int growths = 0;
    // A negative answer means the segment could not be enlarged. It must be asked for only once,
    // although the instruction is sent twice.
    s.grow_open_segment = [&] {
        ++growths;
        return -1;
    };
    // The recorder answers end of medium until it is told to stop storing.
    bool storing = true;
    recorder.on_instruction = [&](kiro::DriverBlock& block) {
        if (storing)
            block.status = 1;
    };
    // Wraps the recorder's own entry so that the control letter B ends the simulated full store
    // before the call is passed on. Without that, the repeated instruction would meet end of
    // medium again.
    kiro::set_driver(90, [&, inner = recorder.entry()](int fc) {
        if (fc == kiro::DRVCTL && kiro::DRVBLK().letter() == 'B')
            storing = false;
        inner(fc);
    });
    kiro::INSSUB(5, 1, 0);
    EXPECT_EQ(growths, 1);
    // A warning, once for the segment: the picture goes on.
    EXPECT_THAT(codes(), ElementsAre(12));
    // The warning carries the number of the open segment, set to 4 above.
    EXPECT_EQ(errors[0][5], 4);
    // The warning flushes the device; then the recorder stops storing and
    // the instruction goes again.
    ASSERT_EQ(recorder.calls.size(), 4u);
    // The four calls are the refused instruction, control 71 (the letter G), control B, and the
    // same instruction again.
    EXPECT_EQ(recorder.calls[1].control, 71u);
    EXPECT_EQ(recorder.calls[2].control, 6u * 256u + 'B');
    EXPECT_THAT(recorder.calls[2].params,
                testing::ElementsAreArray({0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}));
    EXPECT_EQ(recorder.calls[3].words, recorder.calls[0].words);
}

TEST_F(PictureCodeTest, MissingDriverPrintsItsLineAnswersTheProbeAndStopsOnDrawing)
{
    lower_to = 0;
    struct Case {
        int code;
        const char* line;
    };
    const Case cases[] = {
        {33, " APOL-Driver not impl. or at least not loaded          0"},
        {72, " D072-Driver not impl. or at least not loaded          0"},  // not registered
    };
    // Each case goes through opening, probing and drawing in that order, since a missing driver
    // answers each differently: a log line, a value of -1, and a stop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        kiro::ENTCHK(0, -1);
        kiro::detail::State& s = kiro::detail::state();
        s.slots[0] = {kiro::device_type_of_code(c.code), c.code, 0, 0, 0, 0};
        kiro::detail::make_current(1);
        // Lines are counted relative to this point, so that opening must add exactly one.
        const std::size_t before = log_lines().size();
        kiro::DRVSWT(kiro::DRVOPN);
        ASSERT_EQ(log_lines().size(), before + 1);
        EXPECT_EQ(log_lines().back(), c.line);
        EXPECT_EQ(kiro::DRVBLK().param(1), 133);

        // The probe is opcode 0 with value 0. Its answer comes back in the driver block, and no
        // error is raised.
        kiro::pack_value(0, 0);
        kiro::DRVSWT(kiro::DRVBUF);
        EXPECT_EQ(kiro::DRVBLK().int_word(1), -1);
        EXPECT_TRUE(errors.empty());

        kiro::detail::state().slots[0] = {};  // nothing left to close at the stop
        kiro::detail::state().slots[1] = {kiro::device_type_of_code(c.code), c.code, 0, 0, 0, 0};
        kiro::detail::make_current(2);
        kiro::pack_sub(5, 1, 0);
        // Drawing ends the program, which shows up here as an exception. Only the first error code
        // is checked, so later ones from the stop do not matter.
        EXPECT_THROW(kiro::DRVSWT(kiro::DRVBUF), jurvak::ExitRequested);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(codes().front(), 134);
        TearDown();  // the stop closed the run log
        // The next case reads the log again, so the fixture is set up afresh, and the errors of
        // the stop are dropped to keep its empty check valid.
        SetUp();
        errors.clear();
    }
}

TEST_F(PictureCodeTest, DummyDeviceTakesEverythingSilently)
{
    kiro::ENTCHK(0, -1);
    kiro::detail::State& s = kiro::detail::state();
    // The slot starts with the device type, then the device code: type 2, code 1.
    s.slots[0] = {2, 1, 0, 0, 0, 0};
    kiro::detail::make_current(1);
    kiro::INSSUB(5, 3, 0);
    kiro::SNDCTL(1, 'C');
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(log_lines().empty());
}

// The two lookups signal an unknown entry differently: -1 for a type without a code, 0 for a code
// without a type.
TEST_F(PictureCodeTest, DeviceTableBindsTypesToCodes)
{
    EXPECT_EQ(kiro::device_code_of_type(57), 72);
    EXPECT_EQ(kiro::device_code_of_type(24), 33);
    EXPECT_EQ(kiro::device_code_of_type(65), 94);  // PDF
    EXPECT_EQ(kiro::device_code_of_type(66), 95);  // SVG
    EXPECT_EQ(kiro::device_code_of_type(67), -1);
    EXPECT_EQ(kiro::device_type_of_code(93), 63);
    for (int code : {17, 23, 50, 73, 96, 99})
        EXPECT_EQ(kiro::device_type_of_code(code), 0) << code;
}

}  // namespace
