// Device windows and input tools: the kernel packs the requests for the
// driver and unpacks its answers; what the tools' words mean is the
// driver's.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <vector>

namespace {

using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;

// TOLWAI waits for at most this many tools: a longer list raises error 421, and the wait goes
// ahead with the tools before the cut.
constexpr int kMaxTools = 20;
// INPDWI writes the window number and the mode to this tool. TOLSPC splits 802 into class 8 and
// index 2, so the driver is given 8 * 256 + 2 = 2050.
constexpr int kWindowTool = 802;

// Answers the status control; a refusal is raised naming argument 1 with the
// window number. 0 done, 1 refused.
int window_status(int n)
{
    kiro::DriverBlock& block = state().block;
    // Parameter 1 also carries the answer, so it is zeroed first; otherwise a value left from an
    // earlier request could be read back as a refusal.
    block.set_param(1, 0);
    kiro::SNDCTL(1, 'C');
    const int answer = block.param(1);
    if (answer == 0)
        return 0;
    kiro::set_argument(1);
    kiro::SIGERR(answer, n);
    return 1;
}

// A range test for one operand of DWIOPR. Arguments are numbered as the public routine's caller
// sees them, with the window as 1, so the first operand is argument 2.
struct Check {
    int argument;  // 0: none
    int lowest;
    int highest;
};

// The common body of the device-window routines: checks the operands, sends
// opcode 2 with the operation and the window, then asks for the status.
int DWIOPR(int routine, int n, std::initializer_list<int> operands, std::initializer_list<Check> checks)
{
    if (!kiro::detail::entry_check(routine, 2))
        return 1;
    std::vector<int> values(operands);
    // The checks come before the block is written, so a refused operand leaves the routine with
    // nothing sent.
    for (const Check& c : checks) {
        kiro::set_argument(c.argument);
        // Subtracting 2 turns the argument number into an index: MOVDWI checks its anchor as
        // argument 5, which is values[3].
        if (!kiro::ARGCHK(values[static_cast<std::size_t>(c.argument - 2)], c.lowest, c.highest))
            return 1;
    }
    kiro::DriverBlock& block = state().block;
    // The driver's operation is the routine number less 400, so renumbering one of the routines
    // that come through here changes what the driver is told to do.
    const int operation = routine - 400;
    block.words[0] = kiro::instruction(2, operation, static_cast<std::uint32_t>(n));
    // Operands start at word 2, after the instruction word, and the count includes that word: the
    // four operands of MOVDWI fill words 2 to 5 and give a count of 5.
    for (std::size_t k = 0; k < values.size(); ++k)
        block.set_int(static_cast<int>(k) + 2, values[k]);
    block.word_count = static_cast<std::int32_t>(values.size()) + 1;
    kiro::SNDINS();
    return window_status(n);
}

// The driver's code of a tool (class * 256 + index). A device named in the
// tool number becomes current when the tool is the first of its list; 0
// when another device is named later, or the named device is not open.
int TOLSPC(int tool, int position, int& previous)
{
    // A tool number is device * 1024 + number. For example 1127 is number 103 on device 1, and the
    // code returned for it is 1 * 256 + 3 = 259.
    const int number = tool % 1024;
    const int device = tool / 1024;
    if (device != 0) {
        if (position != 1) {
            kiro::SIGERR(412, tool);
        } else if (device != state().current_code) {
            // The old device is noted before the switch, so that the caller can hand it to
            // restore_device. When no switch is made, previous keeps the value the caller gave it.
            previous = state().current_code;
            int code = device;
            kiro::detail::DEVSEL(code);
        }
    }
    return number / 100 * 256 + number % 100;
}

void restore_device(int previous)
{
    // Callers start previous at -2, which here means that TOLSPC did not change the device.
    if (previous != -2) {
        int code = previous;
        kiro::detail::DEVSEL(code);
    }
}

// The range of tool numbers of a class.
bool TOLCHK(int routine, int& tool, int tool_class)
{
    if (!kiro::detail::entry_check(routine, 1))
        return false;
    struct Range {
        int lowest;
        int highest;
    };
    constexpr Range kRanges[] = {{2, 2}, {3, 3}, {101, 199}, {201, 299}, {301, 399}, {400, 499}};
    // Classes 1 to 6 pick their row of the table, so class 4 admits 201 to 299; any other class,
    // such as the 0 from ECHTOL, admits 2 to 999.
    const Range range = tool_class >= 1 && tool_class <= 6 ? kRanges[tool_class - 1] : Range{2, 999};
    int number = tool % 1024;
    const int device = tool / 1024;
    kiro::set_argument(1);
    if (!kiro::ARGCHK(number, range.lowest, range.highest))
        return false;
    // The device part is left out of the range test and put back here, around the number as it
    // stands after ARGCHK.
    tool = device * 1024 + number;
    return true;
}

// Exchanges a tool's data with the driver: 'I' writes, 'H' reads.
bool TOLDAT(char letter, int offset, int tool, std::span<int> ints, int ni, std::span<float> reals, int nr)
{
    // The offset shifts the argument numbers named in errors; with 0 the counts are arguments 3
    // and 5, as in WRITOL and REATOL.
    kiro::set_argument(offset + 3);
    // A count may exceed neither the fixed limit nor the caller's span, which keeps the copy loops
    // below inside both. These tests precede TOLSPC, so an early return has no device switch to
    // undo.
    if (!kiro::ARGCHK(ni, 0, std::min(80, static_cast<int>(ints.size()))))
        return false;
    kiro::set_argument(offset + 5);
    if (!kiro::ARGCHK(nr, 0, std::min(40, static_cast<int>(reals.size()))))
        return false;
    State& s = state();
    kiro::DriverBlock& block = s.block;
    int previous = -2;
    const int code = TOLSPC(tool, 1, previous);
    if (letter == 'I') {
        for (int k = 0; k < ni; ++k)
            block.set_int(k + 1, ints[static_cast<std::size_t>(k)]);
        for (int k = 0; k < nr; ++k)
            block.set_real(kiro::kFirstReal + k, reals[static_cast<std::size_t>(k)]);
    }
    // The word after the last integer is reserved for the window of the event, preset to 1 here
    // and read back after an 'H' request.
    block.set_int(ni + 1, 1);
    block.params.fill(0);
    block.set_param(1, code);
    // Parameters 2 and 3 give the count and first word of the integers, 4 and 5 the same for the
    // reals.
    block.set_param(2, ni);
    block.set_param(3, 1);
    block.set_param(4, nr);
    block.set_param(5, kiro::kFirstReal);
    kiro::SNDCTL(5, letter);
    // The data is copied out before the status is known, so the caller's spans can be overwritten
    // even when the result is false. Routines such as SMPLOC therefore read into local arrays
    // first.
    if (letter == 'H') {
        for (int k = 0; k < ni; ++k)
            ints[static_cast<std::size_t>(k)] = block.int_word(k + 1);
        for (int k = 0; k < nr; ++k)
            reals[static_cast<std::size_t>(k)] = block.real_word(kiro::kFirstReal + k);
        s.tools.last_event_window = block.int_word(ni + 1);
    }
    block.set_param(1, 0);
    kiro::SNDCTL(0, 'C');
    const int answer = block.param(1);
    if (answer != 0)
        kiro::SIGERR(answer, 0);
    // The old device comes back only after the status request, since both requests have to reach
    // the device that owns the tool.
    restore_device(previous);
    return answer == 0;
}

void write_tool(int tool, std::span<const int> ints, int ni, std::span<const float> reals, int nr)
{
    // TOLDAT takes writable spans because it also reads; the copies let constant data pass through
    // it, and an 'I' request leaves them unchanged.
    std::vector<int> i(ints.begin(), ints.end());
    std::vector<float> r(reals.begin(), reals.end());
    TOLDAT('I', 0, tool, i, ni, r, nr);
}

// Waits for the first of the tools; the position of the one that fired,
// 0 when nothing came, -1 on an error.
int TOLWAI(float time, std::span<const int> tools, std::span<int> ints, int ni, std::span<float> reals, int nr)
{
    State& s = state();
    kiro::set_argument(2);
    std::vector<int> listed;
    // The list ends at -1 or at the end of the span, whichever comes first.
    for (int tool : tools) {
        if (tool == -1)
            break;
        if (static_cast<int>(listed.size()) == kMaxTools) {
            kiro::SIGERR(421, kMaxTools);
            break;
        }
        listed.push_back(tool);
    }
    if (listed.empty()) {
        kiro::SIGERR(403, 0);
        return -1;
    }
    int previous = -2;
    std::vector<int> codes;
    // Positions count from 1, and only the tool at position 1 may switch the device, so one device
    // is current for the whole wait.
    for (std::size_t k = 0; k < listed.size(); ++k)
        codes.push_back(TOLSPC(listed[k], static_cast<int>(k) + 1, previous));
    kiro::DriverBlock& block = s.block;
    for (std::size_t k = 0; k < codes.size(); ++k)
        block.set_int(static_cast<int>(k) + 1, codes[k]);
    block.params.fill(0);
    block.set_param(1, 1);
    block.set_param(2, static_cast<int>(codes.size()));
    block.set_real_param(5, time);
    kiro::SNDCTL(5, 'F');
    const int answer = block.param(3);
    int result = -1;
    // The answer is used as an index into the list, so it is checked against the number of codes
    // sent first.
    if (answer > 0 && answer <= static_cast<int>(codes.size())) {
        // The data of the tool that fired, read from the device it belongs to.
        const int number = listed[static_cast<std::size_t>(answer - 1)] % 1024;
        // The device part was stripped from the number, so TOLSPC makes no second switch and the
        // read goes to the device already selected for the wait.
        TOLDAT('H', 2, number, ints, ni, reals, nr);
        result = answer;
    } else if (answer == 0) {
        kiro::SIGERR(403, 0);
    } else if (answer == -1) {
        result = 0;
    } else {
        kiro::SIGERR(193, answer);
    }
    restore_device(previous);
    return result;
}

}  // namespace

int kiro::NITDWI(int n, int kind, int parent)
{
    const int status = DWIOPR(kNITDWI, n, {kind, parent}, {{2, 1, 4}});
    if (status == 0) {
        // The slot's window and the option tables change only after the driver has accepted the
        // new window.
        State& s = state();
        if (Slot* slot = detail::current_slot())
            slot->window = n;
        s.options.integers.fill(0);
        s.options.reals.fill(0);
        s.options.lengths.fill(0);
    }
    return status;
}

int kiro::CLRDWI(int n)
{
    if (!kiro::detail::entry_check(kCLRDWI, 2))
        return 1;
    DriverBlock& block = state().block;
    // This does not go through DWIOPR because the answer words must be prepared between the
    // instruction and the status request.
    block.words[0] = instruction(2, 2, static_cast<std::uint32_t>(n));
    block.word_count = 1;
    SNDINS();
    // The driver answers the windows it cleared (a window and its
    // sub-windows) in words 1.., ended by 0.
    block.set_int(1, n);
    // With n in word 1 and 0 in word 2, a driver that writes no list of its own leaves a list
    // holding just window n.
    block.set_int(2, 0);
    if (window_status(n) != 0)
        return 1;
    std::vector<int> cleared;
    // The kWords bound stops the scan when no 0 ends the list.
    for (int k = 1; k <= kWords && block.int_word(k) != 0; ++k)
        cleared.push_back(block.int_word(k));
    State& s = state();
    const Slot* slot = detail::current_slot();
    if (slot != nullptr && slot->kind == kKindEngine && s.buffer_present)
        detail::forget_window_segments(cleared);
    return 0;
}

int kiro::SELDWI(int n)
{
    const int status = DWIOPR(kSELDWI, n, {}, {});
    if (status == 0)
        if (Slot* slot = detail::current_slot())
            slot->window = n;
    return status;
}

int kiro::VISDWI(int n, int v) { return DWIOPR(kVISDWI, n, {v}, {{2, 0, 1}}); }

int kiro::RDRDWI(int n)
{
    if (!kiro::detail::entry_check(kRDRDWI, 2))
        return 1;
    State& s = state();
    pack_sub(2, 5, static_cast<std::uint32_t>(n));
    const Slot* slot = detail::current_slot();
    if (slot != nullptr && slot->kind == kKindEngine && s.engine.entry) {
        // The engine's entry is called directly here instead of through SNDINS, so the block's
        // status is cleared by hand first.
        s.block.status = 0;
        s.engine.entry(DRVBUF);
    } else {
        SNDINS();
    }
    SNDCTL(0, 'G');
    return 0;
}

int kiro::MOVDWI(int n, int x, int y, int rel, int anchor)
{
    // The position itself is not range checked; only rel (argument 4) and anchor (argument 5) are.
    return DWIOPR(kMOVDWI, n, {x, y, rel, anchor}, {{4, 0, 1}, {5, 1, 4}});
}

int kiro::RSZDWI(int n, int w, int h, int rel) { return DWIOPR(kRSZDWI, n, {w, h, rel}, {{4, 0, 1}}); }

void kiro::WRITOL(int tool, std::span<const int> ints, int ni, std::span<const float> reals, int nr)
{
    if (!kiro::detail::entry_check(kWRITOL, 1))
        return;
    write_tool(tool, ints, ni, reals, nr);
}

void kiro::REATOL(int tool, std::span<int> ints, int ni, std::span<float> reals, int nr)
{
    if (!kiro::detail::entry_check(kREATOL, 1))
        return;
    TOLDAT('H', 0, tool, ints, ni, reals, nr);
}

void kiro::ECHTOL(int tool, std::span<const int> ints, int ni, std::span<const float> reals, int nr)
{
    if (!TOLCHK(kECHTOL, tool, 0))
        return;
    write_tool(tool, ints, ni, reals, nr);
}

void kiro::INPDWI(int n, int mode)
{
    if (!kiro::detail::entry_check(kINPDWI, 1))
        return;
    const int ints[2] = {n, mode};
    write_tool(kWindowTool, ints, 2, {}, 0);
}

void kiro::SMPBUT(int tool, int& state_out)
{
    if (!TOLCHK(kSMPBUT, tool, 6))
        return;
    // The sampling routines write -2 to the tool first and then read the tool back with an 'H'
    // request.
    const int sample[1] = {-2};
    write_tool(tool, sample, 1, {}, 0);
    int answer[1] = {0};
    // The caller's variable is set only after a successful read; otherwise it keeps its old value.
    if (TOLDAT('H', 0, tool, answer, 1, {}, 0))
        state_out = answer[0];
}

void kiro::SMPLOC(int tool, float& x, float& y)
{
    if (!TOLCHK(kSMPLOC, tool, 4))
        return;
    const int sample[1] = {-2};
    write_tool(tool, sample, 1, {}, 0);
    float position[2] = {0, 0};
    if (TOLDAT('H', 0, tool, {}, 0, position, 2)) {
        x = position[0];
        y = position[1];
    }
}

void kiro::REQLOC(int tool, float& x, float& y)
{
    if (!TOLCHK(kREQLOC, tool, 4))
        return;
    const int tools[2] = {tool, -1};
    float position[2] = {0, 0};
    if (TOLWAI(-1.0f, tools, {}, 0, position, 2) > 0) {
        x = position[0];
        y = position[1];
    }
}

int kiro::INWAIT(float time, std::span<const int> tools, std::span<int> ints, int ni, std::span<float> reals, int nr)
{
    if (!kiro::detail::entry_check(kINWAIT, 1))
        return -1;
    return TOLWAI(time, tools, ints, ni, reals, nr);
}

void kiro::READWI(int& w)
{
    if (!kiro::detail::entry_check(kREADWI, 1))
        return;
    // This is the window left by the latest 'H' request in TOLDAT, whichever routine made it.
    w = state().tools.last_event_window;
}

void kiro::SMPHIT(int tool, int n, std::span<int> path, int& count)
{
    if (!TOLCHK(kSMPHIT, tool, 2))
        return;
    set_argument(2);
    if (!ARGCHK(n, 1, std::min(10, static_cast<int>(path.size()))))
        return;
    const int sample[1] = {-2};
    write_tool(tool, sample, 1, {}, 0);
    int ints[10] = {};
    float reals[4] = {};
    // From here on a failed read leaves the caller with a count of 0.
    count = 0;
    if (!TOLDAT('H', 0, tool, ints, 10, reals, 4))
        return;
    if (ints[0] == -1) {
        // The driver leaves the search to the kernel.
        detail::engine_search(reals[0], reals[1], reals[2], reals[3], state().tools.last_event_window);
        // A negative result from the search is reported as 0 here, whereas NXTHIT passes it on
        // unchanged.
        count = std::max(0, detail::engine_next(path.first(static_cast<std::size_t>(n))));
        return;
    }
    // A 0 ends the path early: with n = 5 and the answer 7, 3, 0 the count is 2.
    for (int k = 0; k < n && ints[k] != 0; ++k) {
        path[static_cast<std::size_t>(k)] = ints[k];
        ++count;
    }
}

void kiro::NXTHIT(int n, std::span<int> path, int& count)
{
    if (!kiro::detail::entry_check(kNXTHIT, 1))
        return;
    set_argument(1);
    if (!ARGCHK(n, 1, std::min(10, static_cast<int>(path.size()))))
        return;
    State& s = state();
    const int previous = s.slot;
    const int slot = s.eng.search_slot;
    // The slot number is tested before it is used as an index, and a slot of type 0 cannot be
    // searched; in these cases the count is -1.
    if (s.eng.search_mode < 0 || slot < 1 || s.slots[static_cast<std::size_t>(slot - 1)].type == 0) {
        count = -1;
        return;
    }
    // The search continues with its own slot current, and the caller's slot is put back
    // afterwards.
    detail::make_current(slot);
    count = detail::engine_next(path.first(static_cast<std::size_t>(n)));
    detail::make_current(previous);
}

void kiro::HITPOL(std::span<const float> x, std::span<const float> y, int n)
{
    if (!kiro::detail::entry_check(kHITPOL, 1))
        return;
    set_argument(3);
    if (!ARGCHK(n, 3, std::min({10000, static_cast<int>(x.size()), static_cast<int>(y.size())})))
        return;
    State& s = state();
    DriverBlock& block = s.block;
    constexpr int kPiece = 58;
    for (int first = 0; first < n; first += kPiece) {
        const int k = std::min(kPiece, n - first);
        // A negative count tells the receiver that more points follow. With n = 100 the pieces
        // start at points 1 and 59, with counts -58 and 42.
        const int count = first + k < n ? -k : k;
        block.set_int(1, -3);
        block.set_int(2, 0);
        block.set_int(3, first + 1);
        block.set_int(4, count);
        std::vector<float> xy;
        for (int j = 0; j < k; ++j) {
            const auto at = static_cast<std::size_t>(first + j);
            block.set_real(5 + 2 * j, x[at]);
            block.set_real(6 + 2 * j, y[at]);
            xy.push_back(x[at]);
            xy.push_back(y[at]);
        }
        block.params.fill(0);
        block.set_param(1, 3);
        block.set_param(2, 4);
        block.set_param(3, 1);
        // A full piece sends 116 reals, more than the 40 TOLDAT accepts, so the request is built
        // here. The reals start at word 5, right after the four integers.
        block.set_param(4, 2 * k);
        block.set_param(5, 5);
        SNDCTL(5, 'I');
        block.set_param(1, 0);
        SNDCTL(0, 'C');
        const int answer = block.param(1);
        if (answer != 0)
            SIGERR(answer, 0);
        // The engine is given the same numbering, signed count and points as the driver, even
        // after a refused piece.
        detail::engine_polygon_piece(first + 1, count, xy);
    }
}
