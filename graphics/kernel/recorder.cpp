// The segment recorder, device code 0: copies the instructions sent to it
// into the open segment's block of the picture buffer, leaving out what only
// matters at drawing time and shortening moves and draws whose coordinates
// repeat. It is also the driver of every device type without one of its own.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <bit>

namespace {

using kiro::detail::Recorder;
using kiro::detail::State;
using kiro::detail::state;

// DRV000 takes control letters that open, close or measure a window of the picture buffer, and
// hands DRVBUF calls to RECBUF. RECBUF filters the instruction in the driver block and packs it
// into the pending words, RECCPY moves these to staging, and flush_staging writes staging to the
// block. They share state().recorder, where positions count from 1 and the staged words are the
// ones just before current. Nothing is kept until a 'B' control sets a nonzero mode. RECEXP goes
// the other way and turns shortened words back into full instructions.
constexpr std::uint32_t kSameX = 256;
constexpr std::uint32_t kSameY = 512;
constexpr std::uint32_t kSameZ = 1024;

// Writes the staging block to the store at (current - fill).
void flush_staging()
{
    // With current 21 and fill 5 the staged words belong at positions 16 to 20, which are indexes
    // 15 to 19 of the block. When the block is missing or too short they are dropped, yet fill
    // still returns to 0.
    Recorder& r = state().recorder;
    if (r.fill == 0)
        return;
    kiro::detail::PictureBlock* b = kiro::detail::picture_block(r.block);
    const int first = r.current - r.fill;
    if (b != nullptr && first >= 1 && r.current - 1 <= b->size())
        std::copy_n(r.staging.begin(), r.fill, b->words.begin() + (first - 1));
    r.fill = 0;
}

// Copies the pending words; status 1 (end of medium) when the window ends
// first, and the rest stays pending.
void RECCPY()
{
    State& s = state();
    Recorder& r = s.recorder;
    while (r.next < r.pending.size()) {
        // The end is exclusive: the last word goes to position end - 1. Staging is flushed before
        // status 1 is set, so the full window is complete in the store when the caller sees it.
        if (r.current >= r.end) {
            flush_staging();
            s.block.status = 1;
            return;
        }
        r.staging[static_cast<std::size_t>(r.fill++)] = r.pending[r.next++];
        ++r.current;
        // Flushing as soon as staging fills keeps the next write inside the array.
        if (r.fill == static_cast<int>(r.staging.size()) || r.current >= r.end)
            flush_staging();
    }
    r.pending.clear();
    r.next = 0;
}

bool recorded(std::uint32_t word)
{
    // The low four bits are the opcode and the next four the subcode. Opcode 8 with subcode 10,
    // the update instruction of UPDSND, and the attribute changes 14 and 15 of SEGATR are
    // therefore never stored.
    const int opcode = static_cast<int>(word & 15u);
    const int sub = static_cast<int>((word >> 4) & 15u);
    switch (opcode) {
    // clang-format off
    case 0: case 6: case 9: case 10: case 13: case 14: case 15:
        // clang-format on
        return false;
    case 8:
        return sub != 10;
    case 11:
        return sub == 0 || sub == 2 || sub == 3;
    default:
        return true;
    }
}

void RECBUF()
{
    State& s = state();
    Recorder& r = s.recorder;
    kiro::DriverBlock& block = s.block;
    if (r.mode == 0)
        return;
    // Words left over from a full window go first. Such a call only continues the copy and does
    // not look at the instruction in the driver block.
    if (!r.pending.empty()) {
        RECCPY();
        return;
    }
    const std::uint32_t first = block.words[0];
    const int opcode = static_cast<int>(first & 15u);
    const int count = std::clamp(block.word_count, 1, kiro::kWords);
    // Opcode 10 marks a segment's start or end. Forgetting the last coordinates makes the next
    // move carry all three, and the flush puts every staged word in the block before its length is
    // asked for.
    if (opcode == 10) {
        r.last_known = false;
        flush_staging();
        return;
    }
    if (!recorded(first))
        return;
    // Only a plain four-word move or draw is shortened; the flags go into bits 8 to 10, which must
    // be free. After (1, 2, 3), a move to (1, 5, 3) gets 256 + 1024 added to its first word and
    // keeps just the 5, so two words are stored instead of four.
    if (opcode == 5 && (first >> 8) == 0 && ((first >> 4) & 15u) < 12 && count == 4) {
        std::uint32_t word = first;
        r.pending.assign(1, 0);
        for (int k = 0; k < 3; ++k) {
            const float v = block.real_word(k + 2);
            if (r.last_known && v == r.last[static_cast<std::size_t>(k)]) {
                word += kSameX << k;
            } else {
                r.pending.push_back(block.words[static_cast<std::size_t>(k + 1)]);
                r.last[static_cast<std::size_t>(k)] = v;
            }
        }
        r.last_known = true;
        r.pending[0] = word;
    } else {
        r.pending.assign(block.words.begin(), block.words.begin() + count);
    }
    r.next = 0;
    RECCPY();
    // RECEXP clears its coordinates at opcode 1, so the recorder must forget its own here, or a
    // later repeat flag would refer to a value the reader no longer has.
    if (opcode == 1 && r.pending.empty()) {
        r.last_known = false;
        flush_staging();
    }
}

}  // namespace

void kiro::detail::DRV000(int function_code)
{
    State& s = state();
    Recorder& r = s.recorder;
    DriverBlock& block = s.block;
    if (function_code == DRVBUF) {
        RECBUF();
        return;
    }
    if (function_code != DRVCTL)
        return;
    switch (static_cast<char>(block.control & 127u)) {
    case '@':
        r = Recorder{};
        block.set_param(4, kKindRecorder);
        block.set_param(5, 0);
        block.set_param(6, 1);
        break;
    case 'A': {
        // The caller says how many integers and reals it has room for, and only values within
        // those counts are filled in.
        const int n = block.param(1);
        const int m = block.param(3);
        if (n >= 8)
            block.set_int(8, 1);
        if (n >= 16)
            block.set_int(16, 5);
        constexpr float kReals[6] = {1.0f, 1.0f, 10000.0f, 1.0f, 0.00001f, 1.0f};
        for (int k = 0; k < std::min(m, 6); ++k)
            block.set_real(kFirstReal + k, kReals[k]);
        break;
    }
    case 'B':
        // The flush must come before the new window is taken over, because the staged words belong
        // to the old block and position.
        flush_staging();
        r.mode = block.param(4) & 7;
        if (r.mode == 0) {
            // Stopping keeps the window, so the length recorded so far can
            // still be asked for and the words are kept.
            r.pending.clear();
            r.next = 0;
            break;
        }
        r.block = block.param(5);
        r.base = block.param(6);
        // Parameter 6 is the base, 2 the length and 3 the words already used. Base 101, length 50
        // and 0 used give positions 101 to 150, with end at 151.
        r.end = block.param(2) + block.param(6);
        r.current = block.param(6) + block.param(3);
        break;
    case 'E':
        // The length counts from the base, so it includes the words that parameter 3 declared as
        // used when the window was set.
        block.set_param(1, r.current - r.base);
        break;
    default:
        break;
    }
}

std::vector<std::vector<std::uint32_t>> kiro::detail::RECEXP(std::span<const std::uint32_t> recorded)
{
    // Follows the recorder's shortening in reverse: last holds the latest stored value of each
    // coordinate and fills in those flagged as repeated. Input that stops early ends the loop
    // without reading past it; a missing coordinate then takes its last value, and other
    // instructions come out short.
    std::vector<std::vector<std::uint32_t>> out;
    std::array<std::uint32_t, 3> last{};
    std::size_t k = 0;
    while (k < recorded.size()) {
        const std::uint32_t word = recorded[k++];
        const int opcode = static_cast<int>(word & 15u);
        std::vector<std::uint32_t> instruction;
        if (opcode == 5 && ((word >> 11) == 0) && ((word >> 4) & 15u) < 12) {
            // The mask removes the repeat flags, so the result is again the plain four-word form.
            instruction.push_back(word & 255u);
            for (int c = 0; c < 3; ++c) {
                if ((word & (kSameX << c)) == 0 && k < recorded.size())
                    last[static_cast<std::size_t>(c)] = recorded[k++];
                instruction.push_back(last[static_cast<std::size_t>(c)]);
            }
        } else {
            // Operand counts: bits 8-31 for 4, 7 (characters) and 11; opcode 5
            // with a value part carries three coordinates; the rest none.
            std::size_t n = 0;
            if (opcode == 4 || opcode == 11)
                n = word >> 8;
            else if (opcode == 7)
                n = ((word >> 8) + 1) / 2;
            else if (opcode == 5)
                n = 3;
            else if (opcode == 2) {
                // Indexed by subcode: 0 has two operands, 4 has one, 7 four and 8 three; the
                // entries not listed are zero.
                constexpr std::size_t kWindowOperands[16] = {2, 0, 0, 0, 1, 0, 0, 4, 3};
                n = kWindowOperands[(word >> 4) & 15u];
            }
            instruction.push_back(word);
            for (std::size_t c = 0; c < n && k < recorded.size(); ++c)
                instruction.push_back(recorded[k++]);
            if (opcode == 1)
                last = {};
        }
        out.push_back(std::move(instruction));
    }
    return out;
}

void kiro::record(int function_code) { detail::DRV000(function_code); }

std::span<const std::uint32_t> kiro::picture_buffer_words(int id)
{
    // The span looks into the block itself and owns nothing, so it must not outlive the block's
    // words. An unknown id gives an empty span.
    const detail::PictureBlock* block = detail::picture_block(id);
    if (block == nullptr)
        return {};
    return block->words;
}

std::vector<std::vector<std::uint32_t>> kiro::expand_recorded(std::span<const std::uint32_t> recorded)
{
    return detail::RECEXP(recorded);
}
