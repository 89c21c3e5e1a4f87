// Picture segments: begin and end, attributes, pick names, buffers and
// redraw.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

namespace {

using kiro::detail::Found;
using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;
using kiro::detail::Store;

// Each entry point checks its call and arguments, then changes the shared state and sends
// instructions or controls to the current device. BGNPIC decides through the store whether the
// segment is kept, and end_open_segment closes what BGNPIC opened, in an order that lets the
// device finish its words before their length is read. Attribute calls work on the open segment or
// on one found in the store. Names nest inside a segment and are closed with it. UPDSND and REDRAW
// ask the device to update its picture.
constexpr std::uint32_t kVisibleBit = 30;
constexpr std::uint32_t kDetectableBit = 31;

// Segments of this device are kept in memory: always on the recorder, on a
// device the kernel redraws when they are retained, never on plot files.
bool stores_segments(const Slot& slot, int retain)
{
    return slot.kind == kiro::kKindRecorder || (slot.kind == kiro::kKindEngine && retain == 1);
}

bool check_number(int& n)
{
    // The argument position is set before the check so that it belongs to this argument; the
    // callers then set 2 for their second one.
    kiro::set_argument(1);
    return kiro::ARGCHK(n, 1, static_cast<int>(kiro::kMaxValue));
}

// Sends a two-word instruction: opcode with the segment number, then the
// second word.
void send_pair(int opcode, int n, std::int32_t second)
{
    kiro::DriverBlock& block = state().block;
    block.words[0] = kiro::instruction(opcode, static_cast<std::uint32_t>(n));
    // set_int counts words from 1, so index 2 is words[1], right behind the instruction word.
    block.set_int(2, second);
    block.word_count = 2;
    kiro::SNDINS();
}

// The common body of VISPIC (bit 30), LPSPIC (bit 31) and PRIPIC.
void SEGATR(int routine, int n, int v, int highest)
{
    if (!kiro::detail::entry_check(routine, 1))
        return;
    if (!check_number(n))
        return;
    kiro::set_argument(2);
    if (!kiro::ARGCHK(v, 0, highest))
        return;
    State& s = state();
    Store& st = s.store;
    Found found;
    // The open segment's place is taken from the store's own fields instead of a search. If it has
    // no block, nothing is marked in memory but the instruction is still sent. A closed segment
    // that is not found ends the call without sending anything.
    const bool open = s.open_segment == static_cast<std::uint32_t>(n);
    if (open) {
        found = {st.open_block, st.open_position};
    } else {
        found = kiro::detail::SEGFND(static_cast<std::uint32_t>(n));
        if (found.block == 0)
            return;
    }
    // SEGANN and the sending below run with the engine state in use, so its two recording flags
    // are kept here and put back at the end. An attribute change thus leaves recording as it was;
    // the other engine fields are not restored.
    const kiro::detail::EngineSeam saved = s.engine;
    if (found.block != 0) {
        if (routine != kiro::kPRIPIC) {
            // Visibility and detectability are single bits in the word after the segment's
            // position, so setting one leaves the other as it was. Priority is not written here.
            std::uint32_t& key = kiro::detail::picture_block(found.block)->word(found.position + 1);
            const int bit = static_cast<int>(routine == kiro::kVISPIC ? kVisibleBit : kDetectableBit);
            key = v == 1 ? kiro::BITSET(key, bit) : kiro::BITCLR(key, bit);
        }
        kiro::detail::SEGANN(found, 0);
    }
    if (routine == kiro::kPRIPIC)
        send_pair(15, n, v);
    else
        send_pair(14, n, routine == kiro::kVISPIC ? 256 * v + 1 : 512 * v + 2);
    s.engine.recording = saved.recording;
    s.engine.recording_live = saved.recording_live;
}

}  // namespace

void kiro::detail::reset_segment_attributes()
{
    State& s = state();
    s.p.colour_index = 1;
    const Slot* slot = current_slot();
    // A device without a colour table is sent the pen assigned to colour 1, unless that pen is 0.
    if (slot != nullptr && (slot->b & kCapColourTable) == 0 && slot->pens[1] != 0)
        INSSUB(8, 3, static_cast<std::uint32_t>(slot->pens[1]));
    s.p.line_width = 10;
    s.p.marker_size_pending = true;
    s.text.cell_flag = 1;
    s.text.font_flag = 1;
    s.text.just_flag = 1;
    s.t.current = {0, 0, 0};
    // The origin is held with a fourth component of 1 and goes through the matrix if one is set,
    // so current stays in user coordinates while transformed matches the matrix.
    s.t.transformed = {0, 0, 0, 1};
    if (s.t.matrix_set != 0)
        s.t.transformed = VECMUL(s.t.transformed, s.t.m);
    s.p.position_pending = 1;
}

void kiro::BGNPIC(int n)
{
    if (!kiro::detail::entry_check(kBGNPIC, 2))
        return;
    if (!check_number(n))
        return;
    State& s = state();
    detail::Transformation& t = s.t;
    // The hidden-line collection hears of the frame at each segment: it is
    // then sent whether it changed or not.
    const bool only_changed = s.hidden_on != 1;
    // Viewport and window go out before storing begins and before the opcode 10 that opens the
    // segment, so they come ahead of the segment's own instructions.
    bool sent = false;
    if (t.viewport_set != 0) {
        detail::send_viewport(only_changed);
        sent = true;
    }
    if (t.window_dimension != 0) {
        detail::send_window(only_changed);
        sent = true;
    }
    if (sent && s.hidden_on == 1)
        detail::sink().HIDSCL();
    s.block.params.fill(0);
    Store& st = s.store;
    st.stored = false;
    const Slot* slot = detail::current_slot();
    if (slot != nullptr && stores_segments(*slot, st.retain)) {
        // Without a store error 53 is signalled, but the segment still opens and is drawn unkept.
        // A result of 0 from BUFSTO means that storing has begun; stored remembers this for the
        // end of the segment.
        if (s.store_kind == 0) {
            SIGERR(53, n);
        } else {
            st.stored = detail::BUFSTO(detail::kStoreBegin, n) == 0;
            if (st.stored && slot->kind == kKindEngine)
                s.engine.recording = true;
        }
    }
    s.open_segment = static_cast<std::uint32_t>(n);
    s.once_flag = 0;
    // The recorder reads its window from parameters 2 to 6 of this control, so it must come before
    // the instructions that are to be recorded, starting with the opcode 10 below.
    SNDCTL(6, 'B');
    INSVAL(10, static_cast<std::uint32_t>(n));
    detail::reset_segment_attributes();
}

void kiro::detail::end_open_segment()
{
    State& s = state();
    Store& st = s.store;
    // With no segment open nothing happens, so a second call does no harm.
    if (s.open_segment == 0)
        return;
    // Names still open are reported once with their number and then closed one by one: a depth of
    // 2 sends two closing instructions. This comes before the opcode 10, so they still belong to
    // the segment.
    if (st.name_depth > 0) {
        SIGERR(161, st.name_depth);
        for (; st.name_depth > 0; --st.name_depth)
            INSVAL(3, 0);
    }
    // The recorder flushes its staged words on opcode 10, so this must come before the 'E' control
    // that asks for the length.
    INSVAL(10, 0);
    if (st.stored) {
        s.block.params.fill(0);
        SNDCTL(1, 'E');
        // The device has put the recorded length in parameter 1, and the store takes it as the
        // segment's final size.
        BUFSTO(kStoreEnd, s.block.param(1));
        st.stored = false;
    }
    s.open_segment = 0;
    s.p.pick_sensitivity = 1;
    s.once_flag = -1;
    st.intensity = 0.5f;
    // All parameters zero means mode 0 for the recorder, which stops recording until the next
    // segment sets a window.
    s.block.params.fill(0);
    SNDCTL(6, 'B');
}

void kiro::ENDPIC()
{
    if (!kiro::detail::entry_check(kENDPIC, 0))
        return;
    detail::end_open_segment();
}

void kiro::PRIPIC(int n, int p) { SEGATR(kPRIPIC, n, p, 32767); }
void kiro::VISPIC(int n, int v) { SEGATR(kVISPIC, n, v, 1); }
void kiro::LPSPIC(int n, int v) { SEGATR(kLPSPIC, n, v, 1); }

void kiro::DELPIC(int n)
{
    if (!kiro::detail::entry_check(kDELPIC, 1))
        return;
    if (!check_number(n))
        return;
    if (detail::state().store_kind == 0) {
        SIGERR(92, n);
        return;
    }
    detail::BUFSTO(detail::kStoreDelete, n);
}

void kiro::HGHPIC(int n, int v)
{
    if (!kiro::detail::entry_check(kHGHPIC, 1))
        return;
    if (!check_number(n))
        return;
    set_argument(2);
    if (!ARGCHK(v, 0, 32767))
        return;
    State& s = state();
    const Slot* slot = detail::current_slot();
    // Highlighting needs a device with that capability, a store of kind 1 and the kernel's own
    // engine. Otherwise the call returns without an error, as it does for a segment that is not
    // found.
    if (slot == nullptr || (slot->a & kCapHighlight) == 0 || s.store_kind != 1 || slot->kind != kKindEngine)
        return;
    // The pick and redraw engine draws the segment highlighted in colour v.
    const Found found = detail::SEGFND(static_cast<std::uint32_t>(n));
    if (found.block != 0)
        detail::engine_highlight(found, v);
}

void kiro::INSCOL(int v)
{
    if (!kiro::detail::entry_check(kINSCOL, -1))
        return;
    set_argument(1);
    if (!ARGCHK(v, 0, 1))
        return;
    detail::state().store.insert_colour = v;
}

void kiro::RETAIN(int v)
{
    if (!kiro::detail::entry_check(kRETAIN, 3))
        return;
    set_argument(1);
    if (!ARGCHK(v, 0, 1))
        return;
    // BGNPIC reads this when it opens a segment, so a change applies from the next one; the open
    // segment keeps the choice made at its start.
    detail::state().store.retain = v;
}

void kiro::BACDRW()
{
    if (!kiro::detail::entry_check(kBACDRW, 2))
        return;
    SIGERR(142, 0);
}

void kiro::LPSCTL(int v)
{
    if (!kiro::detail::entry_check(kLPSCTL, 0))
        return;
    set_argument(1);
    if (!ARGCHK(v, 0, 1))
        return;
    // The setting lasts until the segment ends, where end_open_segment puts it back to 1.
    detail::state().p.pick_sensitivity = v;
    INSSUB(8, 7, static_cast<std::uint32_t>(v));
}

void kiro::BGNNAM(int name)
{
    if (!kiro::detail::entry_check(kBGNNAM, 0))
        return;
    set_argument(1);
    // Names start at 1 because opcode 3 with value 0 closes a name.
    if (!ARGCHK(name, 1, 4095))
        return;
    Store& st = detail::state().store;
    // At most ten names can be nested. A refused one is neither counted nor sent.
    if (st.name_depth >= 10) {
        SIGERR(212, st.name_depth);
        return;
    }
    ++st.name_depth;
    INSVAL(3, static_cast<std::uint32_t>(name));
}

void kiro::ENDNAM()
{
    if (!kiro::detail::entry_check(kENDNAM, 0))
        return;
    Store& st = detail::state().store;
    // Closing without an open name signals 161 with 0 and sends nothing, so the depth cannot go
    // below zero.
    if (st.name_depth == 0) {
        SIGERR(161, 0);
        return;
    }
    --st.name_depth;
    INSVAL(3, 0);
}

void kiro::detail::UPDSND(int v)
{
    State& s = state();
    const Slot* slot = current_slot();
    // On an engine device the instruction goes straight to the engine's entry and not through
    // INSSUB, with the status cleared first so that no older result remains. Other devices get it
    // the usual way.
    if (slot != nullptr && slot->kind == kKindEngine && s.engine.entry) {
        pack_sub(8, 10, static_cast<std::uint32_t>(v));
        s.block.status = 0;
        s.engine.entry(DRVBUF);
    } else {
        INSSUB(8, 10, static_cast<std::uint32_t>(v));
    }
    // Only the value 0 is followed by a 'G' control.
    if (v == 0)
        SNDCTL(0, 'G');
}

void kiro::REDRAW()
{
    if (!kiro::detail::entry_check(kREDRAW, 1))
        return;
    // The order matters: the 2 goes first, and the 0 then sends its own 'G' before the one below.
    detail::UPDSND(2);
    detail::UPDSND(0);
    SNDCTL(0, 'G');
}
