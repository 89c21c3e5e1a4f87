// INSERT: replays a segment stored on the segment recorder into the open
// segment, as if its primitives were drawn again under the current
// transformation and attributes. Stored picture code is read word by word;
// nested references are followed, attributes are sent before a level's first
// drawing only where they differ from what the device has, and the state at
// entry is sent back at the end.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace {

using kiro::detail::Found;
using kiro::detail::PictureBlock;
using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;

// Nesting limit below the segment INSERT names: with the outermost level counted, up to eleven
// levels can be open at once.
constexpr int kReferences = 10;

// The attributes a level keeps: opcode 8 sub-codes 1, 2, 5, 6, 7, the two
// line widths (12.2, 12.3) and the colour index.
struct Attributes {
    std::array<std::uint32_t, 8> eight{};  // by sub-code; 1, 2, 5, 6, 7 used
    // Line width first, in tenths, so 10 is the nominal width; then the line-type scale.
    std::array<std::uint32_t, 2> widths = {10, 10};
    std::uint32_t colour = 1;
};
constexpr int kKept[] = {1, 2, 5, 6, 7};

// One segment being replayed. INSERT works on the last level until its words are used up, then
// drops it and goes on in the one that referred to it.
struct Level {
    std::uint32_t number = 0;
    // A copy of the instruction words, so the replay holds no pointer into the picture buffer
    // while it sends.
    std::vector<std::uint32_t> words;
    std::size_t next = 0;
    Attributes attributes;
    bool sent = false;
};

// State shared by the levels of one INSERT. What is sent must also be noted in `device`, since
// send_differences compares against it both at a level's first drawing and when the entry state is
// put back.
struct Replay {
    std::vector<Level> levels;
    Attributes device;  // what the device has now
    // The last point read; stored points leave out coordinates equal to it.
    std::array<float, 3> last{};
    std::array<float, 3> text1{};
    std::array<float, 3> text2{};
    float f1 = 0.7f;  // cell factors stored in the segment
    float f2 = 0.5f;
    int recorder_slot = 0;
};

// Reinterprets the bits and converts nothing: 0x3F800000 gives 1.0.
float real(std::uint32_t w) { return std::bit_cast<float>(w); }

void send_word(std::uint32_t first, std::span<const std::uint32_t> operands = {})
{
    kiro::DriverBlock& block = state().block;
    block.words[0] = first;
    // The first word takes one of the block's 126 places, which leaves 125 for operands; 16
    // operands give a word count of 17.
    const std::size_t n = std::min(operands.size(), static_cast<std::size_t>(kiro::kWords - 1));
    std::copy_n(operands.begin(), n, block.words.begin() + 1);
    block.word_count = static_cast<std::int32_t>(n + 1);
    kiro::SNDINS();
}

void send_colour(std::uint32_t index)
{
    State& s = state();
    const Slot* slot = kiro::detail::current_slot();
    // A device without a colour table gets a pen instead (8.3). There are pens for indices 0 to 7,
    // and a higher index such as 12 takes pen 1.
    if (slot != nullptr && (slot->b & kiro::kCapColourTable) == 0) {
        const std::size_t i = index <= 7 ? index : 1;
        kiro::INSSUB(8, 3, static_cast<std::uint32_t>(slot->pens[i]));
    } else {
        const std::uint32_t operand[1] = {index};
        // The word is 11 + 1 * 256 = 267: opcode 11, sub-code 0, one operand.
        send_word(kiro::instruction(11, 0, 1), operand);
    }
    // Kept current because a nested reference may hand this colour on to the segment it opens.
    s.p.colour_index = static_cast<int>(index);
}

// Sends each attribute of `want` that differs from what the device has.
void send_differences(Replay& r, const Attributes& want)
{
    State& s = state();
    for (int sub : kKept) {
        const auto k = static_cast<std::size_t>(sub);
        if (want.eight[k] != r.device.eight[k]) {
            kiro::INSSUB(8, sub, want.eight[k]);
            r.device.eight[k] = want.eight[k];
        }
    }
    // The kernel's own copies follow the device even when nothing was sent; line_to takes its line
    // type from here.
    s.p.line_type_sent = static_cast<int>(r.device.eight[1]);
    s.p.pick_sensitivity = static_cast<int>(r.device.eight[7]);
    for (std::size_t k = 0; k < 2; ++k) {
        if (want.widths[k] != r.device.widths[k]) {
            // Index 0 goes out as 12.2 and index 1 as 12.3.
            kiro::INSSUB(12, static_cast<int>(k) + 2, want.widths[k]);
            r.device.widths[k] = want.widths[k];
        }
    }
    s.p.line_width = static_cast<int>(r.device.widths[0]);
    if (want.colour != r.device.colour) {
        send_colour(want.colour);
        r.device.colour = want.colour;
    }
}

// Must run before anything is drawn. It acts once per level; attribute instructions met later are
// sent directly by step_instruction, which updates the level and device records itself.
void INSATR(Replay& r)
{
    Level& level = r.levels.back();
    if (level.sent)
        return;
    send_differences(r, level.attributes);
    level.sent = true;
}

// A point through the kernel's line drawing: moves with line type 0.
void line_to(const std::array<float, 3>& p, bool draw, bool relative = false)
{
    State& s = state();
    // In homogeneous coordinates a fourth component of 0 marks a displacement, which a translation
    // does not shift, and 1 marks a point.
    s.p.work = {p[0], p[1], p[2], relative ? 0.0f : 1.0f};
    s.p.relative = relative ? 1 : 0;
    if (relative)
        s.t.current = {s.t.current[0] + p[0], s.t.current[1] + p[1], s.t.current[2] + p[2]};
    else
        s.t.current = p;
    // Type 0 would turn a draw into a move, so a draw uses at least type 1.
    s.p.line_type = draw ? std::max(1, s.p.line_type_sent) : 0;
    kiro::detail::LINOUT();
}

// A text point sent again after the modelling transformation.
void send_point(int sub, const std::array<float, 3>& p)
{
    const State& s = state();
    kiro::detail::Vector v = {p[0], p[1], p[2], 1};
    if (s.t.matrix_set != 0)
        v = kiro::detail::VECMUL(v, s.t.m);
    // Dividing by the fourth component gives the plain point; a zero is replaced by 1 to avoid
    // dividing by it.
    const float w = v[3] != 0 ? v[3] : 1.0f;
    const float point[3] = {v[0] / w, v[1] / w, v[2] / w};
    kiro::INSOPS(5, sub, std::span<const float>(point));
}

// Font-0 codes drawn again by the kernel's strokes in unit size, under the
// local transformation the segment began for them.
void stroke_font0(Replay& r, std::span<const std::uint32_t> words, int count)
{
    State& s = state();
    std::vector<kiro::detail::GlyphPoint> points;
    for (int k = 0; k < count; ++k) {
        const std::uint32_t w = words[static_cast<std::size_t>(k / 2)];
        // Even positions are in the high byte and odd ones in the low byte, so code 3 is the low
        // byte of word 1.
        const int code = static_cast<int>(k % 2 == 0 ? (w >> 8) & 127u : w & 127u);
        kiro::detail::GLYPH0(code, s.text.language, points);
        float px = 0;
        float py = 0;
        for (const auto& g : points) {
            // The glyph grid is 4 wide and 6 high: with factors 0.7 and 0.5 its top right corner
            // (4, 6) lands at (0.7, 0.5).
            const float x = static_cast<float>(g.x) * r.f1 / 4.0f;
            const float y = static_cast<float>(g.y) * r.f2 / 6.0f;
            // Strokes are sent as differences from the previous point, held in px and py.
            line_to({x - px, y - py, 0}, g.pen != 0, true);
            px = x;
            py = y;
        }
        // Moves from the last stroke's end to (1, 0) from this glyph's origin, where the next
        // glyph starts.
        line_to({1.0f - px, -py, 0}, false, true);
    }
}

// Opens segment `number` as the innermost level. When the recorder holds no such segment it raises
// 92 and returns false, leaving the levels as they were.
bool begin_level(Replay& r, std::uint32_t number, std::uint32_t colour)
{
    const Found f = kiro::detail::SEGLOC(kiro::detail::segment_key(r.recorder_slot, number));
    PictureBlock* b = kiro::detail::picture_block(f.block);
    if (b == nullptr) {
        int n = static_cast<int>(number);
        kiro::SIGERR(92, n);
        return false;
    }
    Level level;
    level.number = number;
    // The word at f.position is the length, counted with two leading words that are not
    // instructions. The limits keep the copy inside the block, and a length of 2 gives an empty
    // level.
    const int length = std::clamp(b->int_word(f.position), 2, b->size() - f.position + 1);
    // With position 5 and length 10 this copies the eight words at positions 7 to 14, counted from
    // 1.
    level.words.assign(b->words.begin() + f.position + 1, b->words.begin() + (f.position - 1 + length));
    Attributes& a = level.attributes;
    a.eight[1] = 1;
    a.eight[2] = 1;
    a.eight[5] = 128;
    // Pick sensitivity is inherited from the enclosing level, or from the device for the
    // outermost; the other attributes start from fixed values.
    a.eight[7] = r.levels.empty() ? r.device.eight[7] : r.levels.back().attributes.eight[7];
    // With the insert-colour switch at 1 the segment starts in the caller's colour, otherwise in
    // colour 1.
    a.colour = state().store.insert_colour == 1 ? colour : 1;
    r.levels.push_back(std::move(level));
    return true;
}

// One instruction of the innermost level; false when the segment ends
// inside it.
bool step_instruction(Replay& r)
{
    State& s = state();
    Level& level = r.levels.back();
    const std::vector<std::uint32_t>& words = level.words;
    const std::uint32_t w = words[level.next++];
    const int opcode = static_cast<int>(w & 15u);
    const int sub = static_cast<int>((w >> 4) & 15u);
    // Copies the next n words out and steps past them; when fewer remain it takes nothing.
    auto take = [&](std::size_t n, std::vector<std::uint32_t>& out) {
        if (level.next + n > words.size())
            return false;
        out.assign(words.begin() + static_cast<std::ptrdiff_t>(level.next),
                   words.begin() + static_cast<std::ptrdiff_t>(level.next + n));
        level.next += n;
        return true;
    };
    std::vector<std::uint32_t> ops;
    switch (opcode) {
    case 0:
    case 2:
    case 3:
        send_word(w);
        return true;
    case 1: {
        const std::uint32_t number = w >> 4;
        int value = static_cast<int>(number);
        // Refused references are skipped and the current level carries on.
        if (r.levels.size() > kReferences) {
            kiro::SIGERR(162, value);
            return true;
        }
        // A segment that is still open may not be entered again, or the replay would never end.
        // Using it twice in a row is fine, since a finished level has been removed.
        for (const Level& l : r.levels)
            if (l.number == number) {
                kiro::SIGERR(222, value);
                return true;
            }
        // Adding a level can move the vector's elements, so `level` and `words` must not be used
        // after this call. A missing segment has raised its error by then and the outer level
        // continues.
        begin_level(r, number, static_cast<std::uint32_t>(s.p.colour_index));
        return true;
    }
    case 4: {
        const std::size_t n = w >> 8;
        // Operands are taken before the sub-code is looked at, so one with no branch below, such
        // as 4.9, is still stepped over whole.
        if (!take(n, ops))
            return false;
        if (sub == 4 || sub == 6 || sub == 7) {
            send_word(w, ops);
            if (sub == 7 && ops.size() >= 2) {
                // The factors are also kept here because stroke_font0 scales its glyphs with them.
                r.f1 = real(ops[0]);
                r.f2 = real(ops[1]);
            }
        } else if (sub == 5 && ops.size() >= 3) {
            INSATR(r);
            kiro::detail::ARCGEN(real(ops[1]), real(ops[0]), 1);
        } else if ((sub == 12 || sub == 13) && ops.size() >= 16) {
            kiro::detail::Transformation& t = s.t;
            if (t.stack.size() < 10) {
                t.stack.push_back({t.m, t.matrix_set});
                // The order flags are stacked as bits: pushing 1 onto 2 (binary 10) gives 5
                // (binary 101), and the pop takes 1 back and leaves 2.
                t.order_bits = 2 * t.order_bits + t.order;
            }
            kiro::detail::Matrix m{};
            for (std::size_t k = 0; k < 16; ++k)
                m[k] = real(ops[k]);
            // Sub-code 12 gives order 0 and 13 gives order 1. It is set before MATCMP combines the
            // matrix, after the old value was saved.
            t.order = sub & 1;
            kiro::detail::MATCMP(m);
        } else if (sub == 14) {
            kiro::detail::Transformation& t = s.t;
            if (!t.stack.empty()) {
                t.m = t.stack.back().m;
                t.matrix_set = t.stack.back().matrix_set;
                t.stack.pop_back();
                t.order = t.order_bits & 1;
                t.order_bits >>= 1;
            }
        }
        return true;
    }
    case 5: {
        std::array<float, 3> p = r.last;
        for (std::size_t c = 0; c < 3; ++c) {
            // A set bit 8, 9 or 10 means x, y or z is unchanged and has no word. 0x435 is a draw
            // with bit 10 set: two words are read and z comes from the last point.
            if ((w & (256u << c)) != 0)
                continue;
            if (level.next >= words.size())
                return false;
            p[c] = real(words[level.next++]);
        }
        // Text points update this too, so the next point's omitted coordinates refer to them.
        r.last = p;
        // Sub-codes 1 and 3 are a move and a draw, told apart by bit 1; 5 and 9 are text points,
        // which are only kept here and sent by the cases below.
        if (sub / 4 == 0) {
            INSATR(r);
            line_to(p, (sub & 2) != 0);
        } else if (sub / 4 == 1) {
            r.text1 = p;
        } else {
            r.text2 = p;
        }
        return true;
    }
    case 7: {
        const std::size_t count = w >> 8;
        // Two characters share a word, so 5 characters take 3 words.
        if (!take((count + 1) / 2, ops))
            return false;
        INSATR(r);
        if (sub == 2) {
            stroke_font0(r, ops, static_cast<int>(count));
            return true;
        }
        if (s.t.matrix_set != 0) {
            send_point(5, r.text1);
            send_point(9, r.text2);
        }
        send_word(w, ops);
        return true;
    }
    case 8: {
        const std::uint32_t value = w >> 8;
        // A marker is drawn at the device's current point, so a position not yet sent has to go
        // out as a move first.
        if (sub == 0 && s.p.position_pending != 0) {
            const kiro::detail::Vector& v = s.t.transformed;
            const float wv = v[3] != 0 ? v[3] : 1.0f;
            const float point[3] = {v[0] / wv, v[1] / wv, v[2] / wv};
            kiro::INSOPS(5, 1, std::span<const float>(point));
            s.p.position_pending = 0;
        }
        if (sub == 8 || sub == 9) {
            send_point(5, r.text1);
            send_point(9, r.text2);
        }
        if (sub == 1 || sub == 2 || sub == 5 || sub == 6 || sub == 7) {
            level.attributes.eight[static_cast<std::size_t>(sub)] = value;
            // Noted as already on the device, because the instruction itself is sent below; INSATR
            // then finds no difference to send.
            r.device.eight[static_cast<std::size_t>(sub)] = value;
            if (sub == 1)
                s.p.line_type_sent = static_cast<int>(value);
        }
        send_word(w);
        return true;
    }
    case 11: {
        const std::size_t n = w >> 8;
        if (!take(n, ops))
            return false;
        if (sub == 0 && !ops.empty()) {
            level.attributes.colour = ops[0];
            // Goes through send_colour and not send_word, since the device may need a pen in place
            // of a colour index.
            send_colour(ops[0]);
            r.device.colour = ops[0];
        } else if ((sub == 2 || sub == 3) && !ops.empty()) {
            const int number = static_cast<int>(ops[0]);
            Slot* slot = kiro::detail::current_slot();
            if (slot != nullptr && number >= 3 && number <= 10)
                (sub == 3 ? slot->hatch_sent : slot->pattern_sent)[static_cast<std::size_t>(number - 3)] = false;
            send_word(w, ops);
        } else {
            int value = static_cast<int>(w);
            kiro::SIGERR(252, value);
        }
        return true;
    }
    case 12:
        if (sub == 2 || sub == 3) {
            level.attributes.widths[static_cast<std::size_t>(sub - 2)] = w >> 8;
            r.device.widths[static_cast<std::size_t>(sub - 2)] = w >> 8;
        }
        send_word(w);
        return true;
    default: {
        int value = opcode;
        // Only this one word is skipped; the next word is read as a new instruction.
        kiro::SIGERR(252, value);
        return true;
    }
    }
}

// Returns the slot number counted from 1, so that 0 can mean no recorder is open.
int recorder_slot()
{
    const State& s = state();
    for (int k = 0; k < kiro::detail::kSlots; ++k)
        if (s.slots[static_cast<std::size_t>(k)].type != 0 &&
            s.slots[static_cast<std::size_t>(k)].kind == kiro::kKindRecorder)
            return k + 1;
    return 0;
}

}  // namespace

void kiro::INSERT(int n)
{
    if (!kiro::detail::entry_check(kINSERT, 0))
        return;
    set_argument(1);
    if (!ARGCHK(n, 1, static_cast<int>(kMaxValue)))
        return;
    State& s = state();
    Replay r;
    r.recorder_slot = recorder_slot();
    if (r.recorder_slot == 0) {
        SIGERR(92, n);
        return;
    }
    // The entry state: what the device has now.
    const auto position = s.t.current;
    const auto transformed = s.t.transformed;
    // Marks which saved transformations belong to the caller; the clean-up after the loop stops at
    // this depth.
    const auto stack_depth = s.t.stack.size();
    Attributes& entry = r.device;
    entry.eight[1] = static_cast<std::uint32_t>(s.p.line_type_sent);
    entry.eight[2] = 1;
    // Rounds to the nearest step: intensity 0.5 gives 128.01, cut to 128, and 1.0 gives 255.
    entry.eight[5] = static_cast<std::uint32_t>(s.store.intensity * 255.0f + 0.51f);
    entry.eight[7] = static_cast<std::uint32_t>(s.p.pick_sensitivity);
    entry.widths = {static_cast<std::uint32_t>(s.p.line_width), 10};
    entry.colour = static_cast<std::uint32_t>(s.p.colour_index);
    // A separate copy, because r.device changes with each attribute the replay sends.
    const Attributes at_entry = entry;
    if (!begin_level(r, static_cast<std::uint32_t>(n), entry.colour))
        return;
    while (!r.levels.empty()) {
        Level& level = r.levels.back();
        if (level.next >= level.words.size()) {
            r.levels.pop_back();
            continue;
        }
        if (!step_instruction(r)) {
            int value = static_cast<int>(r.levels.back().number);
            // A segment cut off inside an instruction is reported by its own number and dropped;
            // the level that referred to it goes on.
            SIGERR(262, value);
            r.levels.pop_back();
        }
    }
    // Local transformations the segment left open end with it.
    while (s.t.stack.size() > stack_depth) {
        // Same steps as for 4.14, so the matrix and its order flag come back together.
        s.t.m = s.t.stack.back().m;
        s.t.matrix_set = s.t.stack.back().matrix_set;
        s.t.stack.pop_back();
        s.t.order = s.t.order_bits & 1;
        s.t.order_bits >>= 1;
    }
    send_differences(r, at_entry);
    s.t.current = position;
    s.t.transformed = transformed;
    s.p.position_pending = 1;  // the device's pen is where the replay left it
    // Marker size, cell factors, font and justification pass through the replay without being
    // tracked in Attributes, so these flags mark them to be sent again.
    s.p.marker_size_pending = true;
    s.text.cell_flag = 1;
    s.text.font_flag = 1;
    s.text.just_flag = 1;
}
