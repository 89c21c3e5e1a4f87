// Picture segments, the segment store and the segment recorder.

#include "tests/graphics/kernel/fixture.h"
#include "tests/support/iterations.h"

#include <gmock/gmock.h>

#include <map>
#include <random>
#include <set>

namespace {

using kirotest::CaptureDriver;
using kirotest::PictureCode;
using testing::ElementsAre;

using Words = std::vector<std::uint32_t>;

// Drives the recorder through the public drawing routines and checks the store from two sides.
// open_recorder logs in `sent` what the recorder accepted, and replay expands the stored body for
// comparison with that log. check_blocks walks the raw words of each block, so a broken length,
// key or free count shows even when the segments still replay correctly.
class SegmentTest : public kirotest::KernelTest {
protected:
    // Opens the segment recorder (device code 0) and logs the instructions it
    // is sent while a segment is being recorded.
    void open_recorder()
    {
        // The handler must be in place before NITDEV opens device 0. Opcode 10, which brackets a
        // segment, is not part of the stored body and stays out of the log. Status is read after
        // DRV000 has run, so an instruction that did not fit is logged only on the pass that
        // completes it.
        kiro::set_driver(0, [this](int fc) {
            const kiro::DriverBlock& block = kiro::DRVBLK();
            // Taken before DRV000 runs, because that call may itself change the mode.
            const bool recording = kiro::detail::state().recorder.mode != 0;
            kiro::detail::DRV000(fc);
            // An instruction that met the end of the store's window comes again.
            if (fc == kiro::DRVBUF && recording && block.opcode() != 10 && block.status == 0)
                sent.emplace_back(block.words.begin(), block.words.begin() + block.word_count);
        });
        kiro::NITDEV(0);
    }

    // The recorded body of a stored segment, expanded again.
    std::vector<Words> replay(int slot, std::uint32_t n)
    {
        // SEGLOC answers block 0 for a segment that is not stored, and replay turns that into an
        // empty list. Tests use this to see that a segment is gone.
        const kiro::detail::Found f = kiro::detail::SEGLOC(kiro::detail::segment_key(slot, n));
        if (f.block == 0)
            return {};
        kiro::detail::PictureBlock& b = *kiro::detail::picture_block(f.block);
        // The length counts itself and the key word, so the body has length - 2 words. word() and
        // int_word() count from 1 but `words` from 0: for a segment at position 9 the body starts
        // at word 11, which is index 10.
        const int length = b.int_word(f.position);
        return kiro::detail::RECEXP(std::span<const std::uint32_t>(b.words).subspan(
            static_cast<std::size_t>(f.position + 1), static_cast<std::size_t>(length - 2)));
    }

    // `seed` shifts x, so two drawings of the same segment number differ and a stale body cannot
    // pass for the new one. Markers come at k = 3, 10, 17 and so on, so a segment of three lines
    // or fewer has none.
    void draw_segment(int n, int lines, float seed = 0)
    {
        kiro::BGNPIC(n);
        for (int k = 0; k < lines; ++k) {
            // Every third point repeats y, so the recorder compresses.
            kiro::LINE(seed + static_cast<float>(k), k % 3 == 0 ? 1.0f : static_cast<float>(k) * 0.5f, 1);
            if (k % 7 == 3)
                kiro::MARKER(k % 5);
        }
        kiro::ENDPIC();
    }

    // Every block adds up: header, segment blocks, tail and directory fill it
    // exactly, the garbage is the words of deleted segments and the
    // directory names exactly the live ones.
    static void check_blocks()
    {
        for (auto& [handle, b] : kiro::detail::state().store.blocks) {
            SCOPED_TRACE(handle);
            const int n = b.size();
            const int tail = b.int_word(2);
            int garbage = 0;
            std::map<std::uint32_t, int> live;
            // Segments lie end to end from word 9, after eight header words, up to the tail. A
            // length below 2 could not hold the length and key words, and a length of 0 would keep
            // this loop from ever advancing.
            for (int position = 9; position < tail;) {
                const int length = b.int_word(position);
                ASSERT_GE(length, 2);
                const std::uint32_t key = b.word(position + 1);
                // Deleting zeroes the key but leaves the length, so the walk can still step over
                // the hole. For a live segment the top two bits hold attributes and are masked
                // off, as the directory is keyed by the low 30 bits.
                if (key == 0)
                    garbage += length;
                else
                    live[key & ((1u << 30) - 1)] = position;
                position += length;
            }
            EXPECT_EQ(b.int_word(5), garbage);
            EXPECT_EQ(live, b.directory);
            // The word at the tail is the free count, and word n - 2 holds a negative amount for
            // the directory end. In a new block of 500 words this gives 9 + 424 + 63 + 5 = 501,
            // which is n + 1.
            EXPECT_EQ(tail + b.int_word(tail) - b.int_word(n - 2) + 5, n + 1);
            EXPECT_EQ(b.word(n), 12345u);
            EXPECT_GE(b.int_word(tail), 0);
        }
    }

    // The log only grows. A test that compares it with one segment must clear it just before
    // drawing that segment.
    std::vector<Words> sent;  // the instructions the recorder got while recording
};

// With no segments the tail sits directly behind the header at word 9 and holds the 424 free
// words. DATBUF then gives that count twice, the block size, and 0 because no further block was
// added.
TEST_F(SegmentTest, ANewBufferOf500WordsHasItsExactLayout)
{
    int id = 0;
    kiro::ALOBUF(500, 0, 0, id);
    ASSERT_NE(id, 0);
    kiro::detail::PictureBlock& b = *kiro::detail::picture_block(id);
    EXPECT_EQ(b.int_word(2), 9);
    EXPECT_EQ(b.int_word(9), 424);
    EXPECT_EQ(b.int_word(498), -63);
    EXPECT_EQ(b.int_word(499), 496);
    EXPECT_EQ(b.word(500), 12345u);
    std::array<int, 4> values{};
    kiro::DATBUF(values, 4);
    EXPECT_THAT(values, ElementsAre(424, 424, 500, 0));
}

TEST_F(SegmentTest, BufferArgumentsAndSelectionAreChecked)
{
    lower_to = 2;
    int id = 0;
    // Each call has one bad argument: a size just under the accepted 500, a negative extension
    // count, and an extension size of 499 with an extension allowed. None of them may touch `id`.
    kiro::ALOBUF(499, 0, 0, id);
    kiro::ALOBUF(500, 0, -1, id);
    kiro::ALOBUF(500, 499, 1, id);
    EXPECT_EQ(id, 0);
    EXPECT_THAT(codes(), ElementsAre(113, 113, 113));
    // The third number of an error record is the position of the refused argument, here the
    // extension size.
    EXPECT_EQ(errors[2][2], 2);
    errors.clear();
    std::array<int, 4> values{};
    // The second call has no buffer either, yet it reports 112 for its count of 0 and not 32, so
    // the count is checked before the buffer.
    kiro::DATBUF(values, 4);  // no buffer
    kiro::DATBUF(values, 0);
    kiro::SELBUF(77);
    EXPECT_THAT(codes(), ElementsAre(32, 112, 22));

    int first = 0;
    int second = 0;
    kiro::ALOBUF(600, 0, 0, first);
    kiro::ALOBUF(700, 0, 0, second);
    // The buffer allocated last is the current one, so the size is 700 until SELBUF goes back to
    // the first.
    kiro::DATBUF(values, 3);
    EXPECT_EQ(values[2], 700);
    kiro::SELBUF(first);
    kiro::DATBUF(values, 3);
    EXPECT_EQ(values[2], 600);
    EXPECT_EQ(kiro::detail::state().buffer_chain, first);
}

TEST_F(SegmentTest, RecordedSegmentsReplayAsTheyWereSent)
{
    open_recorder();
    int id = 0;
    kiro::ALOBUF(4000, 0, 0, id);
    kiro::BGNPIC(7);
    kiro::COTIND(3);
    kiro::LINE(1, 2, 1);
    kiro::LINE(1, 5, 2);  // x repeats
    kiro::LINE(1, 5, 2);  // all repeat
    kiro::MARKER(4);
    kiro::REDRAW();  // 8.10 never reaches the store
    kiro::LINE(-3, 5, 1);
    kiro::ENDPIC();
    EXPECT_TRUE(errors.empty());
    std::vector<Words> expected;
    // The low byte holds the opcode in its low four bits and the subcode in the next four, so 8.10
    // is 0xA8. The log includes that instruction because the handler filters only opcode 10.
    for (const Words& w : sent)
        if (!((w[0] & 255u) == 0xA8u))  // 8.10
            expected.push_back(w);
    EXPECT_EQ(replay(1, 7), expected);
    // Keeps the comparison above from passing on two empty or nearly empty lists.
    EXPECT_GE(expected.size(), 8u);
    check_blocks();
}

TEST_F(SegmentTest, TheRecorderCompressesRepeatedCoordinatesAndDropsDrawingOnlyWords)
{
    int id = 0;
    kiro::ALOBUF(600, 0, 0, id);
    PictureCode code(kiro::detail::DRV000);
    // The block is fed to DRV000 directly, so the test fixes the window itself: 100 words at
    // position 9 of buffer `id`, of which 2 are already taken by the length and key words.
    code.control(6, 'B', {0, 100, 2, 2, id, 9});
    code.reals(5, 1, {1, 2, 3});
    code.reals(5, 3, {4, 2, 3});  // only x differs: 1536 added
    code.value(1, 12);            // a segment reference forgets the last point
    code.reals(5, 1, {4, 2, 3});
    code.sub(8, 10, 2);  // redraw control: dropped
    code.words(kiro::instruction(14, 5), {257});
    code.ints(11, 1, {1, 2, 3, 4});  // colour table: dropped
    code.ints(11, 0, {6});
    code.value(10, 0);
    code.control(1, 'E');
    // After the 'E' control, parameter 1 is the segment length with its two leading words. Here
    // that is 13 recorded words + 2 = 15, and the slice below takes indexes 10 to 22.
    const int length = kiro::DRVBLK().param(1);
    kiro::detail::PictureBlock& b = *kiro::detail::picture_block(id);
    const Words recorded(b.words.begin() + 10, b.words.begin() + 8 + length);
    const auto f = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    // The second point keeps only its changed x behind a marked header, two words instead of four.
    // After the reference the same point is written in full again, since what the reference draws
    // may leave a different last point. Of the later instructions only 11.0 remains.
    EXPECT_EQ(recorded, (Words{kiro::instruction(5, 1, 0), f(1), f(2), f(3), kiro::instruction(5, 3, 0) + 1536, f(4),
                               kiro::instruction(1, 12), kiro::instruction(5, 1, 0), f(4), f(2), f(3),
                               kiro::instruction(11, 0, 1), 6}));
}

TEST_F(SegmentTest, EndOfMediumLeavesTheCopyPendingUntilTheWindowIsRenewed)
{
    int id = 0;
    kiro::ALOBUF(1000, 0, 0, id);
    PictureCode code(kiro::detail::DRV000);
    code.control(6, 'B', {0, 62, 2, 2, id, 9});  // room for 60 words
    std::vector<std::int32_t> operands(69);
    for (int k = 0; k < 69; ++k)
        operands[static_cast<std::size_t>(k)] = 100 + k;
    kiro::pack_operands(11, 2, std::span<const std::int32_t>(operands));
    // DRV000 reports through the status word, so it is cleared before each call; a 1 afterwards
    // means the instruction is only partly stored.
    kiro::DRVBLK().status = 0;
    kiro::detail::DRV000(kiro::DRVBUF);
    EXPECT_EQ(kiro::DRVBLK().status, 1);
    code.control(1, 'E');
    EXPECT_EQ(kiro::DRVBLK().param(1), 62);
    // A new window elsewhere; the same block is sent again.
    code.control(6, 'B', {0, 100, 2, 2, id, 300});
    // The whole instruction is sent again, but the recorder goes on from the operand where it
    // stopped. The first window took the header and operands 0 to 58, which makes 60 words, so
    // operands 59 to 68 remain. With the two leading words that gives the length 12 below.
    kiro::pack_operands(11, 2, std::span<const std::int32_t>(operands));
    kiro::DRVBLK().status = 0;
    kiro::detail::DRV000(kiro::DRVBUF);
    EXPECT_EQ(kiro::DRVBLK().status, 0);
    code.control(1, 'E');
    EXPECT_EQ(kiro::DRVBLK().param(1), 12);
    kiro::pack_value(10, 0);
    kiro::detail::DRV000(kiro::DRVBUF);
    kiro::detail::PictureBlock& b = *kiro::detail::picture_block(id);
    // The header carries the full count of 69 although only 59 operands follow it here, so this
    // piece cannot be read as a body until the rest is joined to it. The rest starts at word 302,
    // behind the two leading words at 300.
    EXPECT_EQ(b.word(11), kiro::instruction(11, 2, 69));
    EXPECT_EQ(b.int_word(70), 100 + 58);
    EXPECT_EQ(b.int_word(302), 100 + 59);
    EXPECT_EQ(b.int_word(311), 100 + 68);
}

TEST_F(SegmentTest, RandomWorkKeepsTheBlocksConsistentWithAPlainModel)
{
    open_recorder();
    int id = 0;
    kiro::ALOBUF(800, 800, 1000, id);
    lower_to = 2;
    // A fixed seed makes a failing round come up again at the same number.
    std::mt19937 random(47);
    std::map<std::uint32_t, std::vector<Words>> model;
    const int rounds = support::iterations(300);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int what = static_cast<int>(random() % 10);
        const auto n = static_cast<std::uint32_t>(1 + random() % 40);
        if (what < 6) {
            // Values 0 to 5 draw, 6 to 8 delete, and 9 asks for the buffer data, as do 6 to 8
            // while the model is empty. With only 40 segment numbers, many drawings replace a
            // stored segment, and the model entry is overwritten in the same way.
            sent.clear();
            // Now and then a segment longer than a whole block.
            const int lines = static_cast<int>(random() % (what == 0 ? 400 : 40));
            draw_segment(static_cast<int>(n), lines, static_cast<float>(round));
            model[n] = sent;
        } else if (what < 9 && !model.empty()) {
            // Only segments in the model are deleted, so a report of a missing segment would be a
            // real failure in the last check.
            auto it = model.begin();
            std::advance(it, static_cast<long>(random() % model.size()));
            kiro::DELPIC(static_cast<int>(it->first));
            model.erase(it);
        } else {
            std::array<int, 4> values{};
            // Called for its side effect: DATBUF compacts the store, so no block may hold garbage
            // afterwards. The values are not looked at.
            kiro::DATBUF(values, 4);
            for (auto& [handle, b] : kiro::detail::state().store.blocks)
                EXPECT_EQ(b.int_word(5), 0);
        }
        check_blocks();
        // The assertions in check_blocks only leave that function, so the test stops itself here
        // and does not pile up failures from a broken store.
        if (testing::Test::HasFailure())
            return;
    }
    for (const auto& [n, instructions] : model)
        EXPECT_EQ(replay(1, n), instructions) << n;
    for (const kiro::ErrorRecord& r : errors)
        EXPECT_EQ(r[0], 10) << "only replaced segments are reported";
}

TEST_F(SegmentTest, ASegmentLargerThanTheIncrementGrowsWhole)
{
    open_recorder();
    int id = 0;
    kiro::ALOBUF(500, 500, 3, id);
    sent.clear();
    draw_segment(9, 600);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(replay(1, 9), sent);
    std::array<int, 4> values{};
    kiro::DATBUF(values, 4);
    EXPECT_GE(values[3], 1);
    check_blocks();
}

TEST_F(SegmentTest, AStoreThatCannotGrowWarnsOnceAndThePictureGoesOn)
{
    const struct {
        int k;
        std::size_t limit;
    } cases[] = {{0, 0}, {5, 600}};  // no growth allowed; memory refused
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        // Both cases run inside one test, so the fixture is taken down and set up by hand to give
        // the second a fresh kernel.
        TearDown();
        SetUp();
        errors.clear();
        kiro::set_store_limit_for_tests(c.limit);
        open_recorder();
        int id = 0;
        kiro::ALOBUF(500, 500, c.k, id);
        sent.clear();
        draw_segment(3, 300);
        EXPECT_THAT(codes(), ElementsAre(12));
        // The sixth number of the record carries the segment number, 3. The 300 lines bring a
        // single report, although most of them come after the store is full.
        EXPECT_EQ(errors[0][5], 3);
        // The segment keeps what was recorded before the store was full.
        const std::vector<Words> kept = replay(1, 3);
        ASSERT_GT(kept.size(), 10u);
        ASSERT_LT(kept.size(), 300u);
        // The last kept instruction is not compared, because the store can fill up in the middle
        // of one.
        for (std::size_t k = 0; k + 1 < kept.size(); ++k)
            EXPECT_EQ(kept[k], sent[k]);
        check_blocks();
    }
}

TEST_F(SegmentTest, BeginningASegmentTwiceReplacesIt)
{
    open_recorder();
    int id = 0;
    kiro::ALOBUF(2000, 0, 0, id);
    lower_to = 2;
    draw_segment(5, 3);
    // Cleared between the two drawings, so the log holds only the second body, whose x values
    // start at 10.
    sent.clear();
    draw_segment(5, 6, 10);
    EXPECT_THAT(codes(), ElementsAre(102));
    EXPECT_EQ(replay(1, 5), sent);
    std::array<int, 4> values{};
    // DATBUF has to run before the garbage check, since it does the compacting. Its first value is
    // the free count found at the tail, whose position is in word 2.
    kiro::DATBUF(values, 1);
    const int before = values[0];
    kiro::detail::PictureBlock& b = *kiro::detail::picture_block(id);
    EXPECT_EQ(b.int_word(5), 0);  // compacted
    EXPECT_EQ(before, b.int_word(b.int_word(2)));
    check_blocks();
}

TEST_F(SegmentTest, SegmentsAreKeptPerSlotAndClearingOneSlotLeavesTheOthers)
{
    open_recorder();
    CaptureDriver window;
    window.kind = kiro::kKindEngine;
    CaptureDriver printer;
    printer.kind = kiro::kKindEngine;
    open(window, 90);
    open(printer, 72);
    int id = 0;
    kiro::ALOBUF(3000, 0, 0, id);
    kiro::RETAIN(1);
    // The same number 5 is drawn on three devices. Slots follow the order of opening, so codes 0,
    // 90 and 72 have slots 1, 2 and 3, and the slot in the key keeps the segments apart.
    for (int code : {0, 90, 72}) {
        kiro::SELDEV(code);
        draw_segment(5, 2);
    }
    const auto present = [](int slot) { return kiro::detail::SEGLOC(kiro::detail::segment_key(slot, 5)).block != 0; };
    EXPECT_TRUE(present(1) && present(2) && present(3));
    kiro::CLRDEV(90, 0);
    EXPECT_TRUE(present(1));
    EXPECT_FALSE(present(2));
    EXPECT_TRUE(present(3));
    // A plot-file device never stores, so deleting there finds nothing.
    CaptureDriver plot;
    open(plot, 80);
    draw_segment(6, 1);
    lower_to = 2;
    kiro::DELPIC(6);
    EXPECT_THAT(codes(), ElementsAre(92));
    // The empty test guards the index: a failed expectation on the line before does not stop the
    // test.
    EXPECT_TRUE(errors.empty() || errors[0][5] == 6);
    check_blocks();
}

TEST_F(SegmentTest, SegmentRoutinesSendTheirWordsInOrder)
{
    CaptureDriver device;
    open(device, 90);
    // Drops what opening the device sent, so the log below starts with the viewport.
    device.clear();
    const float v[4] = {0, 0.5f, 0, 0.5f};
    kiro::VPORT(v);
    kiro::BGNPIC(268435455);
    kiro::BGNNAM(1);
    kiro::BGNNAM(4095);
    kiro::BGNNAM(3);
    kiro::LPSCTL(0);
    kiro::PRIPIC(268435455, 32767);
    lower_to = 2;
    // Three names are still open. ENDPIC reports 161 with that count and closes each with its own
    // "3 0" before it sends "10 0", so the brackets on the device stay balanced.
    kiro::ENDPIC();
    EXPECT_THAT(codes(), ElementsAre(161));
    EXPECT_EQ(errors[0][5], 3);
    EXPECT_THAT(device.log(), ElementsAre("4.9 0.5 0.25 0.5 0.25 1 0.5", "B6", "10 268435455", "3 1", "3 4095", "3 3",
                                          "8.7 0", "15 268435455 32767", "G0", "3 0", "3 0", "3 0", "10 0", "B6"));
    EXPECT_EQ(kiro::detail::state().p.pick_sensitivity, 1);
}

// A device that keeps the window and viewport it was sent gets them at a
// segment's begin only when they differ from what it was last sent; one
// sent any other way, a device that does not keep them, and the hidden-line
// collection, which hears of the frame at each segment, get them every time.
TEST_F(SegmentTest, AFrameKeepingDeviceGetsTheFrameAtASegmentOnlyWhenItChanged)
{
    // Limits are sent as size and centre per axis: 0 to 2 and 0 to 1 become "2 1 1 0.5", followed
    // by "1 0.5" for depth.
    const float w1[4] = {0, 2, 0, 1};
    const float w2[4] = {0, 4, 0, 1};
    const float v[4] = {0, 0.5f, 0, 0.5f};
    const auto frames = [](const CaptureDriver& device) {
        // This local list hides the fixture's `sent`, which the test does not use.
        std::vector<std::string> sent;
        for (const std::string& instruction : device.instructions())
            if (instruction.starts_with("4.9 ") || instruction.starts_with("4.11 "))
                sent.push_back(instruction);
        return sent;
    };
    const auto segment = [](int n) {
        kiro::BGNPIC(n);
        kiro::ENDPIC();
    };
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "keeps its frame" : "forgets its frame");
        CaptureDriver device;
        device.a = keeps ? kiro::kCapKeepsFrame : 0u;
        open(device, 90);
        // Outside a segment these two only set the frame. The device gets it at the next BGNPIC,
        // which is why segment 1 still sends both after the log is cleared.
        kiro::WINDW(w1);
        kiro::VPORT(v);
        device.clear();
        segment(1);
        segment(2);
        const std::string first_window = "4.11 2 1 1 0.5 1 0.5";
        const std::string viewport = "4.9 0.5 0.25 0.5 0.25 1 0.5";
        if (keeps) {
            EXPECT_THAT(frames(device), ElementsAre(viewport, first_window));
        } else {
            EXPECT_THAT(frames(device), ElementsAre(viewport, first_window, viewport, first_window));
        }

        // A new window inside a segment is sent there; back to the first
        // outside one, it is sent again at the next segment.
        device.clear();
        kiro::BGNPIC(3);
        kiro::WINDW(w2);
        kiro::ENDPIC();
        kiro::WINDW(w1);
        segment(4);
        const std::string second_window = "4.11 4 2 1 0.5 1 0.5";
        if (keeps) {
            // The viewport has not changed since segment 1, so only the two windows are sent.
            EXPECT_THAT(frames(device), ElementsAre(second_window, first_window));
        } else {
            EXPECT_THAT(frames(device), ElementsAre(viewport, first_window, second_window, viewport, first_window));
        }

        // A window sent by other means leaves what the device holds unknown.
        device.clear();
        // Only the window becomes unknown this way. The viewport is still the one last sent, so a
        // keeping device does not get it again.
        kiro::INSOPS(4, 11, std::span<const float>(std::array<float, 6>{8, 4, 8, 4, 1, 0.5f}));
        segment(5);
        const std::string sent_otherwise = "4.11 8 4 8 4 1 0.5";
        if (keeps) {
            EXPECT_THAT(frames(device), ElementsAre(sent_otherwise, first_window));
        } else {
            EXPECT_THAT(frames(device), ElementsAre(sent_otherwise, viewport, first_window));
        }

        // With hidden lines collected the frame goes at each segment.
        device.clear();
        kiro::detail::state().hidden_on = 1;
        segment(6);
        kiro::detail::state().hidden_on = 0;
        EXPECT_THAT(frames(device), ElementsAre(viewport, first_window));
        // The device is local to this pass, so it must be released before it goes out of scope;
        // the next pass opens code 90 again.
        kiro::RLSDEV(90);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(SegmentTest, SegmentArgumentsAndStatesAreChecked)
{
    CaptureDriver device;
    open(device, 90);
    lower_to = 2;
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
        int argument;
    };
    // The order matters. The first two cases need no open segment; from "name 0" on, segment 1 is
    // opened once and stays open. An argument of 0 means that no argument position is checked.
    const Case cases[] = {
        {"background", [] { kiro::BACDRW(); }, 142, 0},
        {"segment 0", [] { kiro::BGNPIC(0); }, 113, 1},
        {"name 0", [] { kiro::BGNNAM(0); }, 113, 1},
        {"name 4096", [] { kiro::BGNNAM(4096); }, 113, 1},
        {"priority 32768", [] { kiro::PRIPIC(1, 32768); }, 113, 2},
        {"no name open", [] { kiro::ENDNAM(); }, 161, 0},
        {"not stored", [] { kiro::VISPIC(2, 0); }, 92, 0},
        {"no recorder", [] { kiro::INSERT(2); }, 92, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        if (kiro::detail::state().open_segment == 0 && what != "background" && what != "segment 0")
            kiro::BGNPIC(1);
        errors.clear();
        device.clear();
        c.call();
        ASSERT_THAT(codes(), ElementsAre(c.code));
        if (c.argument != 0) {
            EXPECT_EQ(errors[0][2], c.argument);
        }
        // A refused call may send nothing but the flush.
        for (const std::string& line : device.log())
            EXPECT_EQ(line, "G0");
    }
    // Eleven names: the eleventh is refused.
    kiro::BGNPIC(1);
    errors.clear();
    // Ten names may be open at once. The eleventh reports 212 with the limit 10 in the sixth
    // number.
    for (int k = 1; k <= 11; ++k)
        kiro::BGNNAM(k);
    EXPECT_THAT(codes(), ElementsAre(212));
    EXPECT_EQ(errors[0][5], 10);
}

TEST_F(SegmentTest, AttributesChangeTheStoredKeyWord)
{
    open_recorder();
    int id = 0;
    kiro::ALOBUF(1000, 0, 0, id);
    draw_segment(4, 1);
    // Looks the segment up afresh on each call, and needs it to be stored, as the block is used
    // without a test. After DELPIC the test therefore turns to replay.
    const auto key = [] {
        const kiro::detail::Found f = kiro::detail::SEGLOC(kiro::detail::segment_key(1, 4));
        return kiro::detail::picture_block(f.block)->word(f.position + 1);
    };
    // Bit 30 is visibility, set from the start, and bit 31 is what LPSPIC sets. The top bits go
    // from 1 to 3 and, once VISPIC clears bit 30, to 2, while the number 4 below them stays.
    EXPECT_EQ(key(), (1u << 30) | 4u);
    kiro::LPSPIC(4, 1);
    EXPECT_EQ(key(), (3u << 30) | 4u);
    kiro::VISPIC(4, 0);
    EXPECT_EQ(key(), (2u << 30) | 4u);
    kiro::DELPIC(4);
    EXPECT_TRUE(replay(1, 4).empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(SegmentTest, DeletingTheOpenSegmentStopsStoringItAndLeavesTheBlockWhole)
{
    open_recorder();
    int id = 0;
    kiro::ALOBUF(1000, 0, 0, id);
    draw_segment(1, 3);
    kiro::BGNPIC(2);
    kiro::LINE(0.5f, 0.5f, 1);
    // The segment is deleted while it is being recorded. The next line must not be stored, ENDPIC
    // must close without an error, and segment 3 must then be recorded as usual.
    kiro::DELPIC(2);
    kiro::LINE(0.7f, 0.5f, 1);
    kiro::ENDPIC();
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(replay(1, 2).empty());
    EXPECT_FALSE(replay(1, 1).empty());
    check_blocks();
    draw_segment(3, 2);
    EXPECT_FALSE(replay(1, 3).empty());
    check_blocks();
}

TEST_F(SegmentTest, RedrawSendsTheRedrawBracketAndTwoFlushes)
{
    CaptureDriver device;
    open(device, 90);
    device.clear();
    kiro::REDRAW();
    // 8.10 is sent with 2 to open the redraw and with 0 to close it, before the two flushes.
    EXPECT_THAT(device.log(), ElementsAre("8.10 2", "8.10 0", "G0", "G0"));
}

}  // namespace
