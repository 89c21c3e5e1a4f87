// Device windows and input tools.

#include "tests/graphics/kernel/fixture.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

using kirotest::CaptureDriver;
using testing::ElementsAre;

// Opens one captured engine device under code 90 for each test. Whatever set-up and opening logged
// is cleared at the end, so calls[0] in a test is the first call that test causes.
class ToolsTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        window.kind = kiro::kKindEngine;
        open(window, 90);
        window.clear();
    }
    CaptureDriver window;
};

TEST_F(ToolsTest, DeviceWindowOperationsSendTheirWordsOrRefuseBadOperands)
{
    // Each test here that expects a kernel error sets this before the failing call.
    lower_to = 2;
    struct Case {
        const char* what;
        std::function<int()> call;
        std::vector<std::string> log;
        int argument;  // of the error 113; 0 none
    };
    // An accepted call logs its opcode with the operands in call order, then C1. A refused one
    // logs nothing, so its operands are checked before anything goes out. The argument counts
    // operands from 1: MOVDWI(2, 10, 20, 2, 1) fails on the relation, its fourth operand.
    const Case cases[] = {
        {"create", [] { return kiro::NITDWI(3, 2, 77); }, {"2.0 3 2 77", "C1"}, 0},
        {"create kind 5", [] { return kiro::NITDWI(3, 5, 0); }, {}, 2},
        {"clear", [] { return kiro::CLRDWI(4); }, {"2.2 4", "C1"}, 0},
        {"visible", [] { return kiro::VISDWI(2, 1); }, {"2.4 2 1", "C1"}, 0},
        {"visible 2", [] { return kiro::VISDWI(2, 2); }, {}, 2},
        {"move", [] { return kiro::MOVDWI(2, 10, -20, 1, 4); }, {"2.7 2 10 -20 1 4", "C1"}, 0},
        {"move relation 2", [] { return kiro::MOVDWI(2, 10, 20, 2, 1); }, {}, 4},
        {"move anchor 5", [] { return kiro::MOVDWI(2, 10, 20, 0, 5); }, {}, 5},
        {"resize", [] { return kiro::RSZDWI(2, 300, 200, 0); }, {"2.8 2 300 200 0", "C1"}, 0},
        {"resize relation -1", [] { return kiro::RSZDWI(2, 300, 200, -1); }, {}, 4},
        // The engine redraws the window's segments (none here) between selections.
        {"redraw", [] { return kiro::RDRDWI(6); }, {"2.3 6", "2.3 3", "G0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both records grow from call to call, so they are emptied for each row; errors[0] must
        // belong to this row.
        window.clear();
        errors.clear();
        const int status = c.call();
        EXPECT_EQ(window.log(), c.log);
        if (c.argument != 0) {
            EXPECT_EQ(status, 1);
            // This has to be an ASSERT: without an error recorded, errors[0] below would read past
            // the end.
            ASSERT_THAT(codes(), ElementsAre(113));
            EXPECT_EQ(errors[0][2], c.argument);
        } else {
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(errors.empty());
        }
    }
}

// NITDWI makes the window it creates current, while a SELDWI that the driver refuses changes
// nothing: the slot goes from 1 to 5 and stays at 5 when 9 is refused.
TEST_F(ToolsTest, TheCurrentWindowChangesOnlyWhenTheDriverAgrees)
{
    lower_to = 2;
    // A reference to the live slot, so the later checks see each change without fetching it again.
    const kiro::detail::Slot& slot = kiro::detail::state().slots[0];
    EXPECT_EQ(slot.window, 1);
    // These options wait for the next window creation; OPTBLK reads 0 after NITDWI has passed them
    // on.
    kiro::DEVOPT(std::array{640, 480}, 2, {}, 0, {}, 0);
    EXPECT_EQ(kiro::NITDWI(5, 1, 0), 0);
    EXPECT_EQ(slot.window, 5);
    EXPECT_EQ(kiro::OPTBLK().integers[0], 0);  // the driver took them
    // The driver's answer becomes the code of the reported error, and the window asked for, 9,
    // goes into word 5 of the record.
    window.status_answer = 1003;
    EXPECT_EQ(kiro::SELDWI(9), 1);
    EXPECT_EQ(slot.window, 5);
    ASSERT_THAT(codes(), ElementsAre(1003));
    EXPECT_EQ(errors[0][2], 1);
    EXPECT_EQ(errors[0][5], 9);
}

TEST_F(ToolsTest, AWaitAnswersThePositionOfTheToolThatFiredAndReadsItsData)
{
    std::vector<std::int32_t> listed;
    // Plays the engine: 'F' is the wait, answered in parameter 3 with the position of the tool
    // that fired, and 'H' is the read of that tool's data.
    window.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() == 'F') {
            // Parameter 2 says how many tool words were sent; words past it are not part of the
            // list.
            listed.assign(block.words.begin(), block.words.begin() + block.param(2));
            block.set_param(3, 2);
        }
        if (block.letter() == 'H') {
            block.set_int(1, 42);
            block.set_real(kiro::kFirstReal, 0.25f);
            // The window follows the integer area, whose length parameter 2 gives, so its place
            // moves with that length.
            block.set_int(block.param(2) + 1, 7);  // the event's window
        }
    };
    // The list ends at -1, so 301 must not reach the driver. A tool goes out as class * 256 +
    // number: 401 becomes 4 * 256 + 1.
    const int tools[] = {401, 201, -1, 301};
    std::array<int, 1> ints{};
    std::array<float, 1> reals{};
    // The answer 2 is a position counted from 1 and means 201, the second tool.
    EXPECT_EQ(kiro::INWAIT(2.5f, tools, ints, 1, reals, 1), 2);
    EXPECT_THAT(listed, ElementsAre(4 * 256 + 1, 2 * 256 + 1));
    EXPECT_EQ(ints[0], 42);
    EXPECT_EQ(reals[0], 0.25f);
    int w = 0;
    kiro::READWI(w);
    EXPECT_EQ(w, 7);
    // The wait, then the tool's data read back and its status.
    const kirotest::Call& wait = window.calls[0];
    EXPECT_EQ(wait.control, 5u * 256u + 'F');
    // The waiting time travels as the bits of a float in an integer parameter, so it must be cast
    // back bitwise, not converted.
    EXPECT_EQ(std::bit_cast<float>(wait.params[4]), 2.5f);
    EXPECT_THAT(window.log(), ElementsAre("F5", "H5", "C0"));
    // The read names the tool that fired, 201, and not the first one of the list.
    EXPECT_EQ(window.calls[1].params[0], 2u * 256u + 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ToolsTest, WaitAnswersAndBadToolListsAreReported)
{
    lower_to = 2;
    struct Case {
        const char* what;
        std::vector<int> tools;
        int answer;  // p3 of 'F'
        int result;
        std::vector<int> codes;
    };
    std::vector<int> many(21, 201);
    // A driver answer of -1 is a quiet end, 0 and an answer past the list are errors. An empty
    // list fails even though this driver would answer 1. With 21 tools the error is reported, yet
    // the wait still returns the driver's 1.
    const Case cases[] = {
        {"nothing came", {201, -1}, -1, 0, {}},
        {"not served", {201, -1}, 0, -1, {403}},
        {"unexpected answer", {201, -1}, 5, -1, {193}},
        {"no tools", {-1}, 1, -1, {403}},
        {"21 tools", many, 1, 1, {421}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        errors.clear();
        window.on_control = [&](kiro::DriverBlock& block) {
            if (block.letter() == 'F')
                block.set_param(3, c.answer);
        };
        std::array<int, 1> ints{};
        EXPECT_EQ(kiro::INWAIT(-1, c.tools, ints, 0, {}, 0), c.result);
        EXPECT_EQ(codes(), c.codes);
    }
}

TEST_F(ToolsTest, AToolMayNameItsDeviceWhichIsCurrentOnlyForTheExchange)
{
    CaptureDriver other;
    open(other, 72);
    // Device 90 is selected again, so traffic on the other device can only come from the device
    // code in the tool number.
    kiro::SELDEV(90);
    window.clear();
    other.clear();
    int first = 0;
    other.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() == 'F') {
            first = block.int_word(1);
            block.set_param(3, 1);
        }
        if (block.letter() == 'H') {
            block.set_real(kiro::kFirstReal, 0.5f);
            block.set_real(kiro::kFirstReal + 1, 0.75f);
        }
    };
    float x = 0;
    float y = 0;
    // The device sits above the tool in units of 1024: 201 + 1024 * 72 = 73929 splits into device
    // 72 and tool 201, and the driver sees only 2 * 256 + 1 = 513.
    kiro::REQLOC(201 + 1024 * 72, x, y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.75f);
    EXPECT_THAT(other.log(), ElementsAre("F5", "H5", "C0"));
    EXPECT_EQ(first, 513);
    EXPECT_TRUE(window.log().empty());
    EXPECT_EQ(kiro::current_device_code(), 90);
    // Named anywhere but first, the device is an error.
    lower_to = 2;
    const int tools[] = {201, 202 + 1024 * 72, -1};
    window.on_control = [](kiro::DriverBlock& block) {
        if (block.letter() == 'F')
            block.set_param(3, -1);
    };
    kiro::INWAIT(0, tools, {}, 0, {}, 0);
    EXPECT_THAT(codes(), ElementsAre(412));
}

TEST_F(ToolsTest, SamplingWritesSampleModeThenReadsAndChecksTheToolClass)
{
    window.on_control = [](kiro::DriverBlock& block) {
        if (block.letter() == 'H') {
            block.set_int(1, 3);
            block.set_real(kiro::kFirstReal, 0.125f);
            block.set_real(kiro::kFirstReal + 1, 0.5f);
        }
    };
    int state = 0;
    kiro::SMPBUT(401, state);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(window.calls[0].params[0], 4u * 256u + 1u);
    EXPECT_EQ(std::bit_cast<std::int32_t>(window.calls[0].params[1]), 1);
    float x = 0;
    float y = 0;
    kiro::SMPLOC(205, x, y);
    EXPECT_EQ(x, 0.125f);
    EXPECT_EQ(y, 0.5f);
    // Each sample is two exchanges, the mode ('I') and the data ('H'), each followed by its
    // status.
    EXPECT_THAT(window.log(), ElementsAre("I5", "C0", "H5", "C0", "I5", "C0", "H5", "C0"));
    kiro::INPDWI(3, 1);
    EXPECT_EQ(window.calls.back().function_code, kiro::DRVCTL);
    EXPECT_EQ(window.calls[window.calls.size() - 2].params[0], 8u * 256u + 2u);

    lower_to = 2;
    window.clear();
    // Tool 101 is no locator and 201 no button, though 205 and 401 passed above. The empty log
    // shows that the class is checked before the mode is written.
    kiro::SMPLOC(101, x, y);
    kiro::SMPBUT(201, state);
    kiro::ECHTOL(1000, {}, 0, {}, 0);
    EXPECT_THAT(codes(), ElementsAre(113, 113, 113));
    EXPECT_TRUE(window.log().empty());
}

TEST_F(ToolsTest, ClearingAWindowDeletesTheRetainedSegmentsDrawnInIt)
{
    int id = 0;
    kiro::ALOBUF(2000, 0, 0, id);
    kiro::RETAIN(1);
    // The engine keeps the device window in the third word of each segment;
    // here the length and window are set as it would.
    const auto segment = [](int n, int w) {
        kiro::BGNPIC(n);
        kiro::detail::Store& st = kiro::detail::state().store;
        kiro::detail::PictureBlock& b = *kiro::detail::picture_block(st.open_block);
        // The word must be written before ENDPIC, while open_block and open_position still locate
        // the segment.
        b.set_int(st.open_position + 2, w);
        kiro::ENDPIC();
    };
    window.on_control = [](kiro::DriverBlock& block) {
        if (block.letter() == 'E')
            block.set_param(1, 3);
        // Answers the question for window 4 with its list of children, ended by 0. Segment 3 in
        // window 6 must therefore go as well, while segment 2 in window 5 stays.
        if (block.letter() == 'C' && block.int_word(1) == 4) {
            block.set_int(2, 6);  // window 4 and its child 6
            block.set_int(3, 0);
        }
    };
    segment(1, 4);
    segment(2, 5);
    segment(3, 6);
    EXPECT_EQ(kiro::CLRDWI(4), 0);
    // SEGLOC gives block 0 for a segment that is not in the store.
    const auto present = [](int n) { return kiro::detail::SEGLOC(kiro::detail::segment_key(1, n)).block != 0; };
    EXPECT_FALSE(present(1));
    EXPECT_TRUE(present(2));
    EXPECT_FALSE(present(3));
}

}  // namespace
