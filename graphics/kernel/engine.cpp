// The pick and redraw engine of devices of kind 4 (the graphics window, the
// printer): it keeps each retained segment in its picture-buffer block as
// 16-bit items in fixed-point normalised device coordinates (times 8192),
// draws a segment from the store when it ends, erases, highlights and
// redraws segments, and searches the stored items for hits.
//
// Segment block: 1 length, 2 key word, 3 device window, 4 priority, 5 and 6
// translation x and y (fixed point), then the items, two per word (the first
// in bits 0-15). Items are signed: a point whose X or Y lies outside
// 0..32767 takes the long form (word + 1024, X / 16384, X mod 16384,
// Y / 16384, Y mod 16384, the quotients rounded down), so points left of or
// below the viewport come back where they were.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace {

using kiro::detail::Engine;
using kiro::detail::Found;
using kiro::detail::PictureBlock;
using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;

// Flags in the two top bits of a segment's key word, tested together by mask when segments are
// drawn or searched.
constexpr std::uint32_t kVisible = 1u << 30;
constexpr std::uint32_t kDetectable = 1u << 31;
constexpr std::uint32_t kKeyBits = (1u << 30) - 1;
constexpr int kHeaderWords = 6;  // length, key, window, priority, translation x and y
// Bit 10, just above the ten bits record_point keeps of the instruction word, so the mark cannot
// clash with them.
constexpr int kLongForm = 1024;
// One unit of normalised coordinates is 8192 steps, so the short form's limit of 32767 lies just
// below 4.0.
constexpr double kFixed = 8192.0;

// The guard of the engine's entry points: null when no device is current or the current one is of
// another kind.
Slot* engine_slot()
{
    Slot* slot = kiro::detail::current_slot();
    return slot != nullptr && slot->kind == kiro::kKindEngine ? slot : nullptr;
}

// --- Fixed point ----------------------------------------------------------------

struct Factors {
    double ax, bx, ay, by;  // X = ax * x + bx
};

// Window and viewport hold extent and centre for x, then for y. A window of extent 10 centred on 5
// and a viewport of extent 1 centred on 0.5 give ax = 819.2 and bx = 0, so x = 5 becomes 4096. An
// extent of 0 takes scale 1 to avoid dividing by zero.
Factors current_factors()
{
    const kiro::detail::Transformation& t = state().t;
    const double wx0 = t.window[1] - t.window[0] / 2.0;
    const double wy0 = t.window[3] - t.window[2] / 2.0;
    const double vx0 = t.viewport[1] - t.viewport[0] / 2.0;
    const double vy0 = t.viewport[3] - t.viewport[2] / 2.0;
    const double sx = t.window[0] != 0 ? t.viewport[0] / t.window[0] : 1.0;
    const double sy = t.window[2] != 0 ? t.viewport[2] / t.window[2] : 1.0;
    return {kFixed * sx, kFixed * (vx0 - wx0 * sx), kFixed * sy, kFixed * (vy0 - wy0 * sy)};
}

// The limits are -2^29 and 2^29 - 1. Divided by 16384 and rounded down, such a value stays within
// -32768..32767, so the quotient of the long form fits a signed item. NaN and infinities become 0.
int to_fixed(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::llround(std::clamp(v, -536870912.0, 536870911.0)));
}

std::uint16_t as_item(int v) { return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) & 0xffffu); }
// Reverses as_item for negative values: -1 is stored as 65535 and read back as -1.
int signed_item(std::uint16_t item) { return static_cast<std::int16_t>(item); }

// Plain division rounds towards zero. Rounding down keeps the remainder in 0..16383: -5 over 16384
// gives -1 with remainder 16379. The divisor has to be positive.
int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// --- Recording ---------------------------------------------------------------------

// Copies the pending items into the window; false at its end (the rest
// stays pending).
bool drain()
{
    Engine& e = state().eng;
    PictureBlock* b = kiro::detail::picture_block(e.block);
    if (b == nullptr) {
        // With no block to write to, the items are dropped and success is answered, so the
        // instruction is not asked for again.
        e.pending.clear();
        return true;
    }
    std::size_t k = 0;
    for (; k < e.pending.size(); ++k) {
        const std::uint32_t item = e.pending[k];
        if (e.half) {
            // Or-ing is enough because the upper half was zeroed when the lower item was stored as
            // a whole word.
            b->word(e.current - 1) |= item << 16;
            e.half = false;
        } else {
            // Only a new word can meet the end; a free upper half is filled even when no further
            // word is left. e.end itself lies outside the window.
            if (e.current >= e.end || e.current > b->size())
                break;
            b->word(e.current) = item;
            ++e.current;
            e.half = true;
        }
    }
    // What is left keeps its order, so the next call goes on at the exact item where this one
    // stopped.
    e.pending.erase(e.pending.begin(), e.pending.begin() + static_cast<std::ptrdiff_t>(k));
    return e.pending.empty();
}

// Stores a point in fixed point, independent of the window and viewport in force at a later
// replay.
void record_point(std::uint32_t word, float x, float y)
{
    Engine& e = state().eng;
    const Factors f = current_factors();
    const int fx = to_fixed(f.ax * x + f.bx);
    const int fy = to_fixed(f.ay * y + f.by);
    const std::uint16_t w = as_item(static_cast<int>(word & 0x3ffu));
    // Both coordinates must fit for the short form of three items; if one does not, both take the
    // long form of five.
    if (fx >= 0 && fx <= 32767 && fy >= 0 && fy <= 32767) {
        e.pending.insert(e.pending.end(), {w, as_item(fx), as_item(fy)});
        return;
    }
    // 40000 is split into 2 and 7232, since 2 * 16384 + 7232 = 40000.
    const int xh = floor_div(fx, 16384);
    const int yh = floor_div(fy, 16384);
    e.pending.insert(e.pending.end(), {static_cast<std::uint16_t>(w + kLongForm), as_item(xh), as_item(fx - xh * 16384),
                                       as_item(yh), as_item(fy - yh * 16384)});
}

// The items an instruction is kept as; nothing for what only matters while
// drawing.
void record(const kiro::DriverBlock& block)
{
    Engine& e = state().eng;
    const std::uint32_t first = block.words[0];
    const int opcode = static_cast<int>(first & 15u);
    const int sub = static_cast<int>((first >> 4) & 15u);
    const int count = std::clamp(block.word_count, 1, kiro::kWords);
    // Keeps the low 16 bits of each word as one item.
    auto words = [&] {
        for (int k = 0; k < count; ++k)
            e.pending.push_back(as_item(static_cast<int>(block.words[static_cast<std::size_t>(k)])));
    };
    switch (opcode) {
    // A point is kept only when both x and y were supplied.
    case 5:
        if (sub < 10 && count >= 3)
            record_point(first, block.real_word(2), block.real_word(3));
        break;
    case 4:
        // Subcode 6 carries one value, 4 and 7 carry two. The first item is rebuilt with that
        // number in it, and values not supplied are stored as 0.
        if (sub == 4 || sub == 6 || sub == 7) {
            const int n = sub == 6 ? 1 : 2;
            e.pending.push_back(as_item(static_cast<int>(kiro::instruction(4, sub, static_cast<std::uint32_t>(n)))));
            for (int k = 0; k < n; ++k) {
                const double v = k + 2 <= count ? block.real_word(k + 2) : 0.0f;
                // Each value has a single signed item, so it is limited to about -4..4.
                e.pending.push_back(as_item(std::clamp(to_fixed(v * kFixed), -32768, 32767)));
            }
        }
        break;
    case 3:
    case 8:
        words();
        break;
    case 7:
        if (sub == 1)
            words();
        break;
    case 11:
        // Colour table definitions, subcode 1, are not kept with a segment.
        if (sub != 1)
            words();
        break;
    case 12:
        if (sub <= 3)
            words();
        break;
    default:
        break;
    }
}

// --- Reading a stored segment -------------------------------------------------------

struct Segment {
    PictureBlock* b = nullptr;
    int position = 0;
    int items = 0;
    int window() const { return b->int_word(position + 2); }
    int priority() const { return b->int_word(position + 3); }
    int tx() const { return b->int_word(position + 4); }
    int ty() const { return b->int_word(position + 5); }
    // Items 0 and 1 share the first word after the header, with the even one in the lower half.
    std::uint16_t item(int k) const
    {
        const std::uint32_t w = b->word(position + kHeaderWords + k / 2);
        return static_cast<std::uint16_t>((k % 2) == 0 ? w & 0xffffu : w >> 16);
    }
};

// Callers that use the block must test b, which is null when the block is gone or its check word
// is wrong.
Segment segment_at(const Found& f)
{
    Segment seg;
    seg.b = kiro::detail::picture_block(f.block);
    if (seg.b == nullptr)
        return seg;
    // The last word of a block has to hold 12345; anything else is reported as error 194 and the
    // segment is not read.
    if (seg.b->word(seg.b->size()) != 12345) {
        int size = seg.b->size();
        kiro::SIGERR(194, size);
        seg.b = nullptr;
        return seg;
    }
    seg.position = f.position;
    // The stored length is held between the header size and what is left of the block, so item
    // reads stay inside it. A length of 10 words gives 2 * (10 - 6) = 8 items.
    const int length = std::clamp(seg.b->int_word(f.position), kHeaderWords, seg.b->size() - f.position + 1);
    seg.items = 2 * (length - kHeaderWords);
    return seg;
}

// The number of items of the instruction whose first item is given, with
// the fixed-point point it carries (opcode 5).
int item_count(const Segment& seg, int k, int& x, int& y)
{
    const std::uint16_t w = seg.item(k);
    const int opcode = w & 15;
    const int sub = (w >> 4) & 15;
    // An instruction cut short at the segment's end reads its lacking items as 0.
    auto at = [&](int j) { return k + j < seg.items ? seg.item(k + j) : std::uint16_t{0}; };
    switch (opcode) {
    case 5:
        if ((w & kLongForm) != 0) {
            // The quotient is signed, the remainder is not: -1 and 16379 give -16384 + 16379 = -5.
            // The segment's translation is added here, so drawing and searching both see it.
            x = signed_item(at(1)) * 16384 + at(2) + seg.tx();
            y = signed_item(at(3)) * 16384 + at(4) + seg.ty();
            return 5;
        }
        x = at(1) + seg.tx();
        y = at(2) + seg.ty();
        return 3;
    case 4:
        return sub == 6 ? 2 : 3;
    case 7:
        // The upper byte counts characters, packed two to an item: 5 characters take 1 + 6 / 2 = 4
        // items.
        return 1 + ((w >> 8) + 1) / 2;
    case 11:
        return 1 + (w >> 8);
    default:
        return 1;
    }
}

// True for the segment the store is still filling, which must not be redrawn or changed as if it
// were complete. Block 0 stands for none.
bool open_here(const Found& f)
{
    const kiro::detail::Store& st = state().store;
    return st.open_block == f.block && st.open_position == f.position && f.block != 0;
}

// --- Output to the device ---------------------------------------------------------------

void emit()
{
    State& s = state();
    s.block.status = 0;
    kiro::DRVSWT(kiro::DRVBUF);
    s.block.status = 0;
}

void emit_sub(int opcode, int sub, std::uint32_t value)
{
    kiro::pack_sub(opcode, sub, value);
    emit();
}

// Sends a stored segment to the device.
void replay(const Found& f)
{
    State& s = state();
    const Segment seg = segment_at(f);
    if (seg.b == nullptr)
        return;
    const kiro::detail::Transformation& t = s.t;
    // The device is given the current viewport and window first, since the points below are
    // computed back through the same transformation.
    if (t.viewport_set != 0 && s.open_segment == 0) {
        kiro::pack_operands(4, 9, std::span<const float>(t.viewport));
        emit();
    }
    if (t.window_dimension != 0) {
        kiro::pack_operands(4, 11, std::span<const float>(t.window));
        emit();
    }
    emit_sub(13, 1, 0);
    const Factors fac = current_factors();
    kiro::DriverBlock& block = s.block;
    for (int k = 0; k < seg.items;) {
        int x = 0;
        int y = 0;
        const int n = item_count(seg, k, x, y);
        const std::uint16_t w = seg.item(k);
        const int opcode = w & 15;
        const int sub = (w >> 4) & 15;
        switch (opcode) {
        // Names matter only to the search. Opcode 0 is the empty upper half left behind when a
        // segment has an odd number of items.
        case 0:
        case 3:
            break;
        case 5: {
            // The inverse of record_point: through the current factors the point lands at its
            // stored place, plus the translation, even if the transformation has changed since.
            const float point[3] = {static_cast<float>((x - fac.bx) / fac.ax),
                                    static_cast<float>((y - fac.by) / fac.ay), 0.0f};
            kiro::pack_operands(5, sub, std::span<const float>(point));
            emit();
            break;
        }
        case 4: {
            float values[2] = {0, 0};
            for (int j = 1; j < n && k + j < seg.items; ++j)
                values[j - 1] = static_cast<float>(signed_item(seg.item(k + j)) / kFixed);
            kiro::pack_operands(4, sub, std::span<const float>(values, static_cast<std::size_t>(n - 1)));
            emit();
            break;
        }
        case 7:
        case 8:
        case 11:
        case 12:
            // Items go out one per word, as record took them in.
            block.words[0] = w;
            for (int j = 1; j < n; ++j)
                block.words.at(static_cast<std::size_t>(j)) = k + j < seg.items ? seg.item(k + j) : 0u;
            block.word_count = std::min(n, kiro::kWords);
            emit();
            break;
        default: {
            int value = opcode;
            // An unknown opcode has no known length, so the rest of the segment cannot be found
            // and is not drawn.
            kiro::SIGERR(233, value);
            return;
        }
        }
        k += n;
    }
}

// The device's segments, in drawing order (ascending priority) or in search
// order (descending); equal priorities in key order.
std::vector<std::pair<std::uint32_t, Found>> segments_of(int slot, std::uint32_t need, bool descending, int window)
{
    State& s = state();
    const std::uint32_t low = kiro::detail::segment_key(slot, 0);
    // The keys of one slot fill a range of 2^28 values, so the ordered directory gives them as one
    // run.
    const std::uint32_t high = low + (1u << 28);
    std::vector<std::tuple<int, std::uint32_t, Found>> found;
    for (auto& [handle, b] : s.store.blocks) {
        for (auto it = b.directory.lower_bound(low); it != b.directory.end() && it->first < high; ++it) {
            const Found f{handle, it->second};
            if (open_here(f) || b.int_word(f.position) < kHeaderWords)
                continue;
            if ((b.word(f.position + 1) & need) != need)
                continue;
            if (window != 0 && b.int_word(f.position + 2) != window)
                continue;
            const int p = b.int_word(f.position + 3);
            // Search order reverses the priority but not the key: priorities 9 and 2 sort as 32758
            // and 32765, while equal ones still compare by ascending key.
            found.emplace_back(descending ? 32767 - p : p, it->first, f);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& l, const auto& r) {
        return std::tie(std::get<0>(l), std::get<1>(l)) < std::tie(std::get<0>(r), std::get<1>(r));
    });
    std::vector<std::pair<std::uint32_t, Found>> out;
    out.reserve(found.size());
    for (const auto& [p, key, f] : found)
        out.emplace_back(key, f);
    return out;
}

// Draws every visible segment (of one device window when window > 0),
// selecting each one's device window as needed; `selected` is the window
// selected on the device now, and is selected again at the end.
void draw_all(int window, int selected)
{
    State& s = state();
    Slot* slot = engine_slot();
    if (slot == nullptr)
        return;
    const int at_start = selected;
    for (const auto& [key, f] : segments_of(s.slot, kVisible, false, window)) {
        const int w = kiro::detail::picture_block(f.block)->int_word(f.position + 2);
        if (w != selected) {
            emit_sub(2, 3, static_cast<std::uint32_t>(w));
            selected = w;
        }
        replay(f);
    }
    if (selected != at_start)
        emit_sub(2, 3, static_cast<std::uint32_t>(at_start));
}

// Draws (1), erases (0) or highlights (8) one segment.
void ENGSEG(const Found& f, int mode, bool ending)
{
    State& s = state();
    Slot* slot = engine_slot();
    if (slot == nullptr)
        return;
    int& pending_redraw = s.eng.redraw[static_cast<std::size_t>(s.slot - 1)];
    // With a redraw value of 1, drawing goes ahead but an erase is put off and leaves 3. When the
    // value is later set to 0, ENGBUF sees a value above 1 and redraws everything once.
    if (pending_redraw > mode) {
        pending_redraw = 3;
        return;
    }
    const bool nested = s.open_segment != 0 && !ending;
    // While another segment is open, the work is enclosed in a pair of instructions (13, 2), with
    // 1 before and 0 after.
    if (nested)
        emit_sub(13, 2, 1);
    const int w = kiro::detail::picture_block(f.block)->int_word(f.position + 2);
    const bool select = w != slot->window;
    if (select)
        emit_sub(2, 3, static_cast<std::uint32_t>(w));
    if (mode != 0) {
        replay(f);
    } else if ((slot->a & kiro::kCapEraseByRedraw) == 0) {
        // The whole window is cleared and its visible segments drawn again, so the segment must
        // have lost its visible flag by now or it would reappear.
        emit_sub(13, 0, static_cast<std::uint32_t>(w));
        draw_all(w, w);
    } else {
        // Here the segment is erased by replaying it between (13, 3) set to 1 and back to 0,
        // without touching the others.
        emit_sub(13, 3, 1);
        replay(f);
        emit_sub(13, 3, 0);
    }
    // Later output relies on the slot's own window being selected, so it is put back.
    if (select)
        emit_sub(2, 3, static_cast<std::uint32_t>(slot->window));
    if (nested)
        emit_sub(13, 2, 0);
    s.block.params.fill(0);
    kiro::SNDCTL(0, 'G');
}

// Takes the instruction in the shared block. Segment operations are carried out here; the rest is
// stored while recording, or else passed straight to the device. On return, status 1 asks for the
// same instruction again.
void ENGBUF()
{
    State& s = state();
    Engine& e = s.eng;
    kiro::DriverBlock& block = s.block;
    block.status = 0;
    Slot* slot = engine_slot();
    if (slot == nullptr)
        return;
    const std::uint32_t first = block.words[0];
    const int opcode = static_cast<int>(first & 15u);
    const int sub = static_cast<int>((first >> 4) & 15u);
    const std::uint32_t value = first >> 4;
    PictureBlock* announced = kiro::detail::picture_block(e.announced.block);
    switch (opcode) {
    case 10:
        // A segment begins: its header is completed with the window, priority 0 and no
        // translation. This is done only if four more words fit.
        if (value != 0) {
            PictureBlock* b = kiro::detail::picture_block(e.block);
            if (e.mode == 0 || b == nullptr || e.current + 4 > std::min(e.end, b->size() + 1))
                return;
            b->set_int(e.current, slot->window);
            b->set_int(e.current + 1, 0);
            b->set_int(e.current + 2, 0);
            b->set_int(e.current + 3, 0);
            e.current += 4;
            e.half = false;
            // e.whole marks the end of the last complete instruction, the point ENGCTL falls back
            // to when storing stops midway.
            e.whole = e.current;
            e.whole_half = false;
            e.pending.clear();
            e.drawn_live = s.engine.recording_live;
            return;
        }
        if (e.mode != 0) {
            drain();
            // Closes a half-filled word, as a segment takes up whole words.
            e.half = false;
            PictureBlock* b = kiro::detail::picture_block(e.block);
            if (b == nullptr)
                return;
            // The length is known only now; it counts the header and is written to the segment's
            // first word.
            b->set_int(e.base, e.current - e.base);
            const Found f{e.block, e.base};
            // The segment was not drawn while it was recorded, so it is drawn here, provided it is
            // visible and holds at least a header.
            if (e.mode == 2 && !e.drawn_live && (b->word(e.base + 1) & kVisible) != 0 &&
                e.current - e.base >= kHeaderWords) {
                // The store still counts the segment as open; replay it as
                // closed.
                kiro::detail::Store& st = s.store;
                const auto saved = std::pair{st.open_block, st.open_position};
                st.open_block = 0;
                st.open_position = 0;
                ENGSEG(f, 1, true);
                st.open_block = saved.first;
                st.open_position = saved.second;
            }
            e.mode = 0;
            block.status = 0;
        }
        return;
    case 9:
        if (announced != nullptr && !open_here(e.announced) &&
            (announced->word(e.announced.position + 1) & kVisible) != 0) {
            // Cleared before erasing, so that a redraw of the window leaves this segment out.
            announced->word(e.announced.position + 1) &= ~kVisible;
            ENGSEG(e.announced, 0, false);
        }
        return;
    case 14: {
        // Word 2: 256 * v + 1 visibility, 512 * v + 2 detectability.
        const int attribute = block.word_count >= 2 ? block.int_word(2) : 0;
        // Only visibility changes the picture: 257 draws the segment, 1 erases it. Detectability
        // draws nothing.
        if (announced != nullptr && !open_here(e.announced) && (attribute & 255) == 1)
            ENGSEG(e.announced, (attribute >> 8) == 1 ? 1 : 0, false);
        return;
    }
    case 15:
        if (announced != nullptr && block.word_count >= 2)
            announced->set_int(e.announced.position + 3, block.int_word(2));
        return;
    case 2:
        // Redraws a single device window, then returns to the slot's own.
        if (sub == 5) {
            const int w = static_cast<int>(first >> 8);
            emit_sub(2, 3, static_cast<std::uint32_t>(w));
            draw_all(w, w);
            emit_sub(2, 3, static_cast<std::uint32_t>(slot->window));
            return;
        }
        // Other device-window operations take effect at once; a stored
        // segment keeps its window in its block.
        emit();
        return;
    case 8:
        if (sub == 10) {
            int& kept = e.redraw[static_cast<std::size_t>(s.slot - 1)];
            const int v = static_cast<int>(first >> 8);
            // Drawing was held back and is now released: one clear and one full redraw replace the
            // changes put off by ENGSEG.
            if (v == 0 && kept > 1) {
                kept = 0;
                emit_sub(13, 0, static_cast<std::uint32_t>(slot->window));
                draw_all(0, slot->window);
            }
            kept = v;
            return;
        }
        break;
    default:
        break;
    }
    // Nothing is being stored, so the instruction goes out at once.
    if (e.mode == 0 || !s.engine.recording) {
        emit();
        return;
    }
    if (!e.pending.empty()) {
        // The instruction came again after an end of medium: only what was
        // left of it is copied.
        block.status = drain() ? 0 : 1;
    } else {
        record(block);
        block.status = drain() ? 0 : 1;
    }
    // Moved on only after the last item is stored, so a partly copied instruction is never counted
    // as complete.
    if (block.status == 0) {
        e.whole = e.current;
        e.whole_half = e.half;
    }
}

// Handles the store's control calls: B sets or ends the recording window, D announces a segment, E
// reports the number of words used so far.
void ENGCTL()
{
    State& s = state();
    Engine& e = s.eng;
    kiro::DriverBlock& block = s.block;
    if (engine_slot() == nullptr)
        return;
    switch (block.letter()) {
    case 'B': {
        const int mode = block.param(4) & 7;
        if (mode == 0) {
            PictureBlock* b = kiro::detail::picture_block(e.block);
            if (e.mode != 0 && s.engine.recording && b != nullptr && b->word(e.base + 1) != 0 &&
                e.current - e.base >= kHeaderWords) {
                // The store stopped keeping the open segment: what was
                // recorded so far is drawn, and the rest goes to the device
                // as it comes.
                // Only whole instructions: the one that met the end is sent
                // again, live.
                const kiro::DriverBlock saved = block;
                // The length, and the last word when it is half used, are cut back to the last
                // complete instruction for the replay and restored afterwards.
                const std::int32_t length = b->int_word(e.base);
                const std::uint32_t last = b->word(e.whole - 1);
                b->set_int(e.base, e.whole - e.base);
                if (e.whole_half)
                    b->word(e.whole - 1) = last & 0xffffu;
                replay({e.block, e.base});
                b->word(e.whole - 1) = last;
                b->set_int(e.base, length);
                // The replay overwrote the shared block, which the caller still needs.
                block = saved;
            }
            e.mode = 0;
            s.engine.recording = false;
            e.pending.clear();
            break;
        }
        // The window is given as a base, a size and the words already used: base 41, size 100 and
        // 2 used give e.end = 141 and e.current = 43.
        e.mode = mode;
        e.block = block.param(5);
        e.base = block.param(6);
        e.end = block.param(2) + block.param(6);
        e.current = block.param(6) + block.param(3);
        break;
    }
    case 'D': {
        const Found f{block.param(5), block.param(6)};
        const int mode = block.param(1);
        if (mode == 2 && e.announced.block == e.block && e.announced.position == e.base && e.mode != 0 &&
            f.block == e.block) {
            // Compaction moved the segment being recorded.
            const int shift = f.position - e.base;
            e.base += shift;
            e.end += shift;
            e.current += shift;
        }
        // Remembered for the delete, visibility and priority instructions, which do not name their
        // segment themselves.
        e.announced = f;
        if (mode == 0)
            s.engine.recording = true;
        break;
    }
    case 'E':
        // Counts started words, including one whose upper half is still free.
        block.set_param(1, e.current - e.base);
        break;
    default:
        break;
    }
}

// --- Hit search ----------------------------------------------------------------------

int OUTCOD(const Engine& e, int x, int y)
{
    int code = 0;
    if (x < e.cx - e.hx)
        code |= 1;
    else if (x > e.cx + e.hx)
        code |= 8;
    if (y < e.cy - e.hy)
        code |= 2;
    else if (y > e.cy + e.hy)
        code |= 4;
    return code;
}

// The crossing rule: a ray to the left of (x, y).
bool inside(const std::vector<std::array<int, 2>>& poly, double x, double y)
{
    bool in = false;
    for (std::size_t k = 1; k < poly.size(); ++k) {
        const double x1 = poly[k - 1][0];
        const double y1 = poly[k - 1][1];
        const double x2 = poly[k][0];
        const double y2 = poly[k][1];
        // One end of an edge is included and the other is not, so a corner at height y is not
        // counted twice. Horizontal edges fail the test, which also keeps the division below from
        // zero.
        if ((y1 <= y && y < y2) || (y2 <= y && y < y1)) {
            const double xc = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
            if (xc <= x)
                in = !in;
        }
    }
    return in;
}

// Two segments meet when neither has both ends strictly on one side of the other. Touching ends
// count as meeting; segments on one common line do not.
bool segments_cross(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    const int d1 = side(cx, cy, dx, dy, ax, ay);
    const int d2 = side(cx, cy, dx, dy, bx, by);
    const int d3 = side(ax, ay, bx, by, cx, cy);
    const int d4 = side(ax, ay, bx, by, dx, dy);
    return d1 * d2 <= 0 && d3 * d4 <= 0 && !(d1 == 0 && d2 == 0 && d3 == 0 && d4 == 0);
}

bool crosses_polygon(const Engine& e, int x1, int y1, int x2, int y2)
{
    for (std::size_t k = 1; k < e.polygon.size(); ++k)
        if (segments_cross(x1, y1, x2, y2, e.polygon[k - 1][0], e.polygon[k - 1][1], e.polygon[k][0], e.polygon[k][1]))
            return true;
    return false;
}

// How a piece of line meets the search: 0 misses, 1 touches, 2 lies wholly
// inside the hit polygon (polygon modes).
int line_test(const Engine& e, int x1, int y1, int x2, int y2)
{
    const int c1 = OUTCOD(e, x1, y1);
    const int c2 = OUTCOD(e, x2, y2);
    // Both ends lie beyond the same side, so the line cannot reach the box.
    if ((c1 & c2) != 0)
        return 0;
    if (e.search_mode == 0) {
        // An end inside is a hit. Codes 1 and 8 together mean that the line runs from left to
        // right at a height within the box.
        if (c1 == 0 || c2 == 0 || (c1 | c2) == 9)
            return 1;
        if (y2 == y1)
            return 0;
        const double k = static_cast<double>(x2 - x1) / (y2 - y1);
        // Compares the line's x at the box's centre height with the half width, widened by the
        // slope. For a box of half size 10 at the origin, the line from (-20, 0) to (0, 20) has k
        // = 1 and gives 20 <= 10 + 10, so it just touches the corner (-10, 10).
        return std::abs(x1 + std::llround((e.cy - y1) * k) - e.cx) <= e.hx + std::llabs(std::llround(e.hy * k)) ? 1 : 0;
    }
    if (crosses_polygon(e, x1, y1, x2, y2))
        return 1;
    // No edge is crossed, so normally both ends lie on the same side; a difference still counts as
    // a touch.
    const bool in1 = inside(e.polygon, x1, y1);
    const bool in2 = inside(e.polygon, x2, y2);
    if (in1 && in2)
        return 2;
    return in1 || in2 ? 1 : 0;
}

int point_test(const Engine& e, int x, int y)
{
    if (OUTCOD(e, x, y) != 0)
        return 0;
    if (e.search_mode == 0)
        return 1;
    // In the polygon modes a point is either wholly inside or missed; it has no partial result.
    return inside(e.polygon, x, y) ? 2 : 0;
}

// Device text at (x, y): its box, with the extent the device measures
// (control J, capability A bit 8) and the character height, must meet the
// search window. A device that cannot measure text has it never found.
int text_test(const Segment& seg, int k, int x, int y)
{
    State& s = state();
    Engine& e = s.eng;
    const Slot* slot = engine_slot();
    if (slot == nullptr || (slot->a & kiro::kCapTextExtent) == 0)
        return 0;
    const std::uint16_t w = seg.item(k);
    // The upper byte is the character count, limited to the words the block holds.
    const int count = std::min(w >> 8, kiro::kWords);
    kiro::DriverBlock& block = s.block;
    for (int c = 0; c < count; ++c) {
        const int at = k + 1 + c / 2;
        const std::uint16_t pair = at < seg.items ? seg.item(at) : std::uint16_t{0};
        // The first character of each pair is in the upper byte.
        block.set_int(c + 1, c % 2 == 0 ? pair >> 8 : pair & 255);
    }
    const Factors f = current_factors();
    // Takes the character height from user units to normalised coordinates; the factor 8192 in
    // f.ay cancels out.
    const float height = static_cast<float>(s.p.char_height * f.ay / kFixed);
    block.params.fill(0);
    block.set_param(1, -count);
    block.set_real_param(2, 1.0f);
    block.set_real_param(3, 0.0f);
    block.set_real_param(4, 0.0f);
    block.set_real_param(5, height);
    kiro::SNDCTL(5, 'J');
    // Parameter 2 held 1.0 on the way in and holds the measured width on return.
    const int width = to_fixed(static_cast<double>(block.real_param(2)) * kFixed);
    const int top = y + to_fixed(static_cast<double>(height) * kFixed);
    const bool meets = x <= e.cx + e.hx && x + width >= e.cx - e.hx && y <= e.cy + e.hy && top >= e.cy - e.hy;
    if (!meets)
        return 0;
    if (e.search_mode == 0)
        return 1;
    // Wholly inside means that the lower left and upper right corners both lie in the polygon; any
    // other meeting of the boxes is a touch.
    return inside(e.polygon, x, y) && inside(e.polygon, x + width, top) ? 2 : 1;
}

// Tests the elements of one segment; answers the item after the element
// that hit (elements up to `from` are passed over), 0 when none hit, -1 when
// the segment holds an item that ends the whole search.
int ENGELM(const Segment& seg, std::uint32_t number, int from)
{
    Engine& e = state().eng;
    const bool whole = e.search_mode >= 2;
    std::vector<int> names;
    int x = 0;
    int y = 0;
    int px = 0;
    int py = 0;
    int p5x = 0, p5y = 0, p9x = 0, p9y = 0;
    bool detectable = true;
    int fill = 0;
    std::vector<std::array<int, 2>> outline;
    bool area_touch = false;
    bool area_out = false;
    // Groups wholly inside: per open name, whether an element of it lay
    // outside and whether it holds any element.
    struct Group {
        bool out = false;
        bool any = false;
    };
    std::vector<Group> groups;
    // The path is the segment number followed by the open names from the outside in. With more
    // than nine names, the last place takes the innermost one. Unused places stay 0, which is
    // where engine_next stops copying.
    auto hit_path = [&](const std::vector<int>& at) {
        e.path.fill(0);
        e.path[0] = static_cast<int>(number);
        const std::size_t n = at.size();
        for (std::size_t k = 0; k < n && k < 9; ++k)
            e.path[k + 1] = at[k];
        if (n > 9)
            e.path[9] = at.back();
    };
    // An element's outcome; in group mode it only marks the groups.
    auto element = [&](int result) -> bool {
        if (e.search_mode == 3) {
            for (Group& g : groups) {
                g.any = true;
                g.out = g.out || result != 2;
            }
            return false;
        }
        return whole ? result == 2 : result != 0;
    };
    for (int k = 0; k < seg.items;) {
        const std::uint16_t w = seg.item(k);
        const int n = item_count(seg, k, x, y);
        const int opcode = w & 15;
        const int sub = (w >> 4) & 15;
        const int value = w >> 8;
        // k has to reach from, or a repeated call would find the same element again.
        const bool test = detectable && k >= from;
        bool hit = false;
        switch (opcode) {
        case 7:
            if (sub == 1 && test)
                hit = element(text_test(seg, k, px, py));
            break;
        case 0:
        case 4:
        case 11:
        case 12:
            break;
        case 3:
            // A nonzero value opens a name, and 0 closes the innermost one.
            if ((w >> 4) != 0) {
                names.push_back(w >> 4);
                groups.push_back({});
            } else if (!names.empty()) {
                // The group hits if it held a tested element and none of them lay outside. The
                // path is taken before the name is removed, so it still includes the group.
                if (e.search_mode == 3 && test && groups.back().any && !groups.back().out) {
                    hit_path(names);
                    hit = true;
                }
                names.pop_back();
                groups.pop_back();
            }
            break;
        case 5:
            if (sub == 1 || sub == 3) {
                if (sub == 3 && test) {
                    const int r = line_test(e, px, py, x, y);
                    // Edges of a filled area are only gathered; the area is judged as one element
                    // when the fill ends.
                    if (fill != 0) {
                        area_touch = area_touch || r != 0;
                        area_out = area_out || r != 2;
                    } else {
                        hit = element(r);
                    }
                }
                if (fill != 0)
                    outline.push_back({x, y});
                px = x;
                py = y;
            } else if (sub == 5) {
                p5x = x;
                p5y = y;
            } else if (sub == 9) {
                p9x = x;
                p9y = y;
            }
            break;
        case 8:
            if (sub == 7) {
                detectable = value != 0;
            } else if (sub == 0 && test) {
                hit = element(point_test(e, px, py));
            } else if (sub == 11) {
                if (value != 0) {
                    // The outline starts at the current position, which was reached before the
                    // fill began.
                    fill = value;
                    outline.assign(1, {px, py});
                    area_touch = false;
                    area_out = false;
                } else if (fill != 0) {
                    fill = 0;
                    if (test) {
                        outline.push_back(outline.front());
                        int r = area_touch ? (area_out ? 1 : 2) : 0;
                        // No edge met the search box, but its centre lies within the outline, so
                        // the box is inside the area and the area is hit.
                        if (r == 0 && e.search_mode == 0 && inside(outline, e.cx, e.cy))
                            r = 1;
                        hit = element(r);
                    }
                }
            } else if ((sub == 8 || sub == 9 || sub == 14) && test) {
                // Arcs and rectangles: their boxes must meet the window.
                int x0, x1, y0, y1;
                if (sub == 14) {
                    x0 = std::min(p5x, p9x), x1 = std::max(p5x, p9x), y0 = std::min(p5y, p9y), y1 = std::max(p5y, p9y);
                } else {
                    // The radius is the distance from the current position to the centre, rounded
                    // up: 5 stays 5, and 5.1 becomes 6.
                    const int r = static_cast<int>(std::hypot(px - p9x, py - p9y) + 0.9999);
                    x0 = p9x - r, x1 = p9x + r, y0 = p9y - r, y1 = p9y + r;
                }
                const bool meets = x0 <= e.cx + e.hx && x1 >= e.cx - e.hx && y0 <= e.cy + e.hy && y1 >= e.cy - e.hy;
                // A box can only be touched, never wholly inside, so these elements do not satisfy
                // mode 2 and rule out their groups in mode 3.
                hit = element(meets ? 1 : 0);
            } else if (sub == 4 || sub == 10) {
                return -1;
            }
            break;
        default:
            return -1;
        }
        k += n;
        if (hit) {
            if (e.search_mode != 3)
                hit_path(names);
            // k is already past the element and so above 0, which leaves 0 free to mean no hit.
            return k;
        }
    }
    return 0;
}

Found find_segment(std::uint32_t key) { return kiro::detail::SEGLOC(key); }

}  // namespace

void kiro::detail::ENGINE(int function_code)
{
    if (function_code == DRVBUF)
        ENGBUF();
    else if (function_code == DRVCTL)
        ENGCTL();
}

// Replays the segment between an instruction that switches highlighting on with the given colour
// and one that switches it off. Mode 8 is held back only by a redraw value above 8.
void kiro::detail::engine_highlight(const Found& segment, int colour)
{
    State& s = state();
    if (engine_slot() == nullptr || segment.block == 0)
        return;
    DriverBlock& block = s.block;
    block.words[0] = instruction(13, 4, 1);
    block.set_int(2, colour);
    block.word_count = 2;
    emit();
    ENGSEG(segment, 8, false);
    emit_sub(13, 4, 0);
}

// Prepares a search and finds nothing itself; engine_next then delivers one hit per call. The
// width also selects the mode: from -10 up it is a box, below that the stored polygon is used.
void kiro::detail::engine_search(float x, float y, float w, float h, int window)
{
    State& s = state();
    Engine& e = s.eng;
    // Stays -1 if the function returns early, so engine_next reports the end at once.
    e.search_mode = -1;
    e.walk.clear();
    if (engine_slot() == nullptr)
        return;
    e.cx = to_fixed(static_cast<double>(x) * kFixed);
    e.cy = to_fixed(static_cast<double>(y) * kFixed);
    // Three corners and the repeated first one make four points, the smallest usable polygon.
    if (w < -10.0f && e.polygon.size() < 4)
        return;  // a polygon search without a polygon finds nothing
    if (w >= -10.0f) {
        e.search_mode = 0;
        e.hx = to_fixed(std::abs(w) * kFixed * 0.5);
        e.hy = to_fixed(std::abs(h) * kFixed * 0.5);
    } else {
        // -15 selects mode 1 (touching), -25 mode 2 (wholly inside) and -35 mode 3 (whole groups).
        e.search_mode = w < -30.0f ? 3 : (w < -20.0f ? 2 : 1);
        // The first search takes its position as the polygon's reference, so nothing moves. Later
        // searches shift the polygon by the distance from the previous position.
        if (!e.polygon_has_position) {
            e.polygon_x = e.cx;
            e.polygon_y = e.cy;
            e.polygon_has_position = true;
        }
        const int dx = e.cx - e.polygon_x;
        const int dy = e.cy - e.polygon_y;
        int x0 = e.polygon[0][0], x1 = x0, y0 = e.polygon[0][1], y1 = y0;
        for (auto& p : e.polygon) {
            p[0] += dx;
            p[1] += dy;
            x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]), y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
        }
        e.polygon_x = e.cx;
        e.polygon_y = e.cy;
        // The box now encloses the polygon for quick rejection. Half sizes are rounded up: 0 to 5
        // gives centre 2 and half size 3, which covers -1 to 5.
        e.cx = (x0 + x1) / 2;
        e.cy = (y0 + y1) / 2;
        e.hx = (x1 - x0 + 1) / 2;
        e.hy = (y1 - y0 + 1) / 2;
    }
    e.search_slot = s.slot;
    e.search_window = window;
    for (const auto& [key, f] : segments_of(s.slot, kVisible | kDetectable, true, window))
        e.walk.push_back(key);
    e.walk_next = 0;
    e.item_next = 0;
}

// Answers the length of the next hit's path, or -1 when the search is over. Entries of path beyond
// that length are not written.
int kiro::detail::engine_next(std::span<int> path)
{
    State& s = state();
    Engine& e = s.eng;
    if (e.search_mode < 0)
        return -1;
    while (e.walk_next < e.walk.size()) {
        const std::uint32_t key = e.walk[e.walk_next];
        const Found f = find_segment(key);
        PictureBlock* b = picture_block(f.block);
        // A segment deleted or changed since the search began is passed over.
        if (b == nullptr || (b->word(f.position + 1) & (kVisible | kDetectable)) != (kVisible | kDetectable)) {
            ++e.walk_next;
            e.item_next = 0;
            continue;
        }
        const int at = ENGELM(segment_at(f), key & kMaxValue, e.item_next);
        if (at < 0) {
            // An item that ends the search ends it for later calls too.
            e.search_mode = -1;
            return -1;
        }
        if (at == 0) {
            ++e.walk_next;
            e.item_next = 0;
            continue;
        }
        // The same segment is searched further on the next call, from just after this hit.
        e.item_next = at;
        int count = 0;
        for (std::size_t k = 0; k < path.size() && k < e.path.size() && e.path[k] != 0; ++k) {
            path[k] = e.path[k];
            ++count;
        }
        return count;
    }
    return -1;
}

// Collects the hit polygon over several calls. A first index of 1 or less starts afresh; a
// negative count means that more points follow, a positive one completes the polygon.
void kiro::detail::engine_polygon_piece(int first, int count, std::span<const float> xy)
{
    Engine& e = state().eng;
    const int n = std::abs(count);
    if (first <= 1)
        e.collecting.clear();
    // Stops at the last full pair when the array holds fewer points than the count says.
    for (int k = 0; k < n && 2 * k + 1 < static_cast<int>(xy.size()); ++k)
        e.collecting.push_back({to_fixed(static_cast<double>(xy[static_cast<std::size_t>(2 * k)]) * kFixed),
                                to_fixed(static_cast<double>(xy[static_cast<std::size_t>(2 * k + 1)]) * kFixed)});
    if (count > 0 && !e.collecting.empty()) {
        e.polygon = e.collecting;
        // Closed by repeating the first point, as inside and crosses_polygon walk only the listed
        // edges.
        e.polygon.push_back(e.polygon.front());
        // The next search fixes the new polygon's reference position.
        e.polygon_has_position = false;
        e.collecting.clear();
    }
}
