// The calls every plot-file driver takes alike: which control letters reach
// the driver while its file is closed or open, the buffer call's guards, and
// the status, description and operand helpers.

#include "graphics/drivers/common/kirodrv.h"

#include "graphics/kernel/kiro.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// What the driver's routines were called with, in order.
struct Fake {
    // Set by the fake's open routine and answered by its is_open; a test may also set it directly.
    bool open = false;
    int status = 0;
    std::string calls;
};
// Global because the routines in the table are lambdas without captures and need a fixed place to
// record in. SetUp clears it, or calls would carry over from one test to the next.
Fake g_fake;

// The routines that do work append one letter: the control letter that leads to them, or a small i
// for the buffer call. is_open and status answer from g_fake and leave no trace in calls.
constexpr kirodrv::FileDriver kFake = {
    .open =
        [](kiro::DriverBlock&) {
            g_fake.calls += '@';
            g_fake.open = true;
        },
    .describe = [](kiro::DriverBlock&) { g_fake.calls += 'A'; },
    .flush = [] { g_fake.calls += 'G'; },
    .tool_data = [](kiro::DriverBlock&) { g_fake.calls += 'I'; },
    .instruction = [](kiro::DriverBlock&) { g_fake.calls += 'i'; },
    .is_open = [] { return g_fake.open; },
    .status = [] { return g_fake.status; },
};

class FileDriverCallsTest : public testing::Test {
protected:
    void SetUp() override { g_fake = Fake{}; }

    // Issues a control call: the letter goes into the shared block, and DRVCTL is the function
    // code. The second argument lets a test pass a changed table.
    static void control(char letter, const kirodrv::FileDriver& driver = kFake)
    {
        kiro::DRVBLK().control = static_cast<unsigned char>(letter);
        kirodrv::serve_file_driver(kiro::DRVCTL, driver);
    }

private:
    support::ResetGuard<support::reset_graphics_kernel> resets_;
};

TEST_F(FileDriverCallsTest, OnlyOpenAndStatusReachAClosedDriver)
{
    for (const char letter : std::string("AGIF"))
        control(letter);
    EXPECT_EQ(g_fake.calls, "");

    g_fake.status = 0;
    control('C');
    EXPECT_EQ(kiro::DRVBLK().param(1), 0);
    // The driver's own code is not handed on as it is: 38 comes out as 23 * 10 + 3.
    g_fake.status = 38;
    control('C');
    EXPECT_EQ(kiro::DRVBLK().param(1), 233) << "the kernel's error 23 of severity 3";

    control('@');
    for (const char letter : std::string("AGIF"))
        control(letter);
    EXPECT_EQ(g_fake.calls, "@AGI") << "F is no plot-file driver's";
}

TEST_F(FileDriverCallsTest, ADriverWithoutToolDataPassesItOver)
{
    kirodrv::FileDriver without = kFake;
    without.tool_data = nullptr;
    control('@', without);
    control('I', without);
    control('G', without);
    EXPECT_EQ(g_fake.calls, "@G");
}

TEST_F(FileDriverCallsTest, TheBufferCallRunsSoundInstructionsOfAnOpenFile)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    struct Case {
        bool open;
        int word_count;
        int function_code;
        const char* calls;
    };
    // One word and kWords words are the two ends of what is accepted; 0 and kWords + 1 lie just
    // outside. The open and close function codes run nothing, even with a file open.
    const Case cases[] = {
        {false, 1, kiro::DRVBUF, ""},
        {true, 1, kiro::DRVBUF, "i"},
        {true, kiro::kWords, kiro::DRVBUF, "i"},
        {true, 0, kiro::DRVBUF, ""},
        {true, kiro::kWords + 1, kiro::DRVBUF, ""},
        {true, 1, kiro::DRVOPN, ""},
        {true, 1, kiro::DRVCLS, ""},
    };
    for (const Case& c : cases) {
        g_fake = Fake{};
        g_fake.open = c.open;
        block.word_count = c.word_count;
        kirodrv::serve_file_driver(c.function_code, kFake);
        EXPECT_EQ(g_fake.calls, c.calls) << c.open << " " << c.word_count << " " << c.function_code;
    }

    // A failed write shows in the block's status; a sound one leaves it.
    g_fake = Fake{.open = true, .status = 0, .calls = {}};
    block.word_count = 1;
    block.status = 0;
    kirodrv::serve_file_driver(kiro::DRVBUF, kFake);
    EXPECT_EQ(block.status, 0);
    g_fake.status = kirodrv::kWriteError;
    kirodrv::serve_file_driver(kiro::DRVBUF, kFake);
    EXPECT_EQ(block.status, kirodrv::kWriteError);
}

TEST_F(FileDriverCallsTest, TheDescriptionGivesWhatIsAskedAndNoMoreThanTheDriverHas)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    const std::array<int, 3> integers = {7, 8, 9};
    const std::array<double, 2> reals = {0.5, 1.5};
    block.words.fill(0);
    // Asks for two of three integers and five of two reals. The smaller number counts, so two of
    // each are written.
    block.set_param(1, 2);
    block.set_param(3, 5);
    kirodrv::put_description(block, integers, reals);
    EXPECT_EQ(block.int_word(1), 7);
    EXPECT_EQ(block.int_word(2), 8);
    EXPECT_EQ(block.int_word(3), 0) << "only two were asked for";
    EXPECT_EQ(block.real_word(kiro::kFirstReal), 0.5f);
    EXPECT_EQ(block.real_word(kiro::kFirstReal + 1), 1.5f);
    EXPECT_EQ(block.int_word(kiro::kFirstReal + 2), 0) << "the driver has two";

    block.words.fill(0);
    // Neither a negative count nor zero may write a word.
    block.set_param(1, -4);
    block.set_param(3, 0);
    kirodrv::put_description(block, integers, reals);
    EXPECT_EQ(block.int_word(1), 0);
    EXPECT_EQ(block.int_word(kiro::kFirstReal), 0);
}

TEST_F(FileDriverCallsTest, OperandsBeyondTheInstructionAreZero)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    // The instruction says two, which count_operand returns, but word_count below covers just the
    // instruction and one operand. Word 3 is filled with 0.75 all the same, so that reading it
    // would show.
    block.words[0] = kiro::instruction(5, 3, 2);
    block.set_real(2, 0.25f);
    block.set_real(3, 0.75f);
    block.word_count = 2;
    EXPECT_EQ(kirodrv::real_operand(block, 1), 0.25);
    EXPECT_EQ(kirodrv::real_operand(block, 2), 0.0) << "word 3 is not part of the instruction";
    EXPECT_EQ(kirodrv::count_operand(block), 2);
}

}  // namespace
