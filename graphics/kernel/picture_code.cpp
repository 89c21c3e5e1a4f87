// The driver block, the packers, the send loop and the driver switch with its
// device-type table and the placeholder entries of drivers not present.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using kiro::detail::State;
using kiro::detail::state;

// Device types 1..64: the device code of each, and for a type whose driver is
// not part of the family here, the identifier its placeholder entry prints.
struct TypeEntry {
    int code;
    const char* placeholder;  // nullptr: a driver of this code may be registered
};

// clang-format off
constexpr TypeEntry kTypes[kiro::detail::kTypes] = {
    {0, nullptr},   {1, nullptr},   {2, "SNAP"},    {3, "META"},    {4, nullptr},   {5, "HP20"},    {6, nullptr},
    {7, "NA68"},    {8, nullptr},   {9, nullptr},   {10, "TX63"},   {11, "HP21"},   {12, "TX62"},   {13, nullptr},
    {14, "KING"},   {15, "VERS"},   {16, "PRIN"},   {18, nullptr},  {19, "CC81"},   {20, "TX14"},   {21, "TX14"},
    {22, "TX44"},   {31, "IWS1"},   {33, "APOL"},   {40, "C600"},   {41, "ALTK"},   {51, "HP48"},   {52, "RAMT"},
    {53, "TX27"},   {54, "TX25"},   {55, "TD22"},   {57, "REGI"},   {58, "TX42"},   {59, "TX43"},   {61, "IRGW"},
    {62, "TX05"},   {63, "TDGO"},   {64, "REGI"},   {65, "WW32"},   {66, "WW32"},   {67, "TX29"},   {68, "TPAZ"},
    {69, "WWGM"},   {80, nullptr},  {81, "CPCI"},   {82, "CNA2"},   {83, nullptr},  {84, "TA10"},   {85, "VCOL"},
    {86, "CC81"},   {87, "LASR"},   {70, "TPAZ"},   {88, "CCOL"},   {71, "RUBY"},   {89, "TX45"},   {35, nullptr},
    {72, nullptr},  {90, nullptr},  {74, "REGI"},   {92, "GTEC"},   {91, "NDLA"},   {34, "UISD"},   {93, nullptr},
    {46, "IBGD"},   {94, nullptr},  {95, nullptr},
};
// clang-format on

constexpr int kDummyType = 2;
constexpr int kMaxOperands = kiro::kWords - 1;

// The common body of the placeholder entries. A code whose driver the program
// did not register answers the same way, under the identifier "D" and its
// three-digit code.
void missing_driver(int function_code, const std::string& id)
{
    kiro::DriverBlock& block = state().block;
    if (function_code == kiro::DRVOPN)
        kiro::GERLIN(id + "-Driver not impl. or at least not loaded", 0);
    if (function_code == kiro::DRVBUF && block.words[0] == 0) {
        block.words[0] = static_cast<std::uint32_t>(-1);  // the probe: not available
        return;
    }
    block.set_param(1, 133);
    if (function_code == kiro::DRVBUF)
        kiro::SIGERR(134, function_code);
}

std::string registered_id(int code)
{
    std::string id = std::to_string(code);
    return "D" + std::string(3 - id.size(), '0') + id;
}

// The instruction word about to be sent makes the kernel forget what it
// noted the device holds: the window or viewport (a replayed segment sends
// them), or the colour index (a segment's begin or end, a clear, a pen, a
// colour or a colour table).
void forget_what_the_device_holds(kiro::detail::Slot& slot, std::uint32_t word)
{
    const std::uint32_t opcode = word & 15u;
    const std::uint32_t sub_code = (word >> 4) & 15u;
    if (opcode == 4 && (sub_code == 8 || sub_code == 9))
        slot.viewport_known = false;
    else if (opcode == 4 && (sub_code == 10 || sub_code == 11))
        slot.window_known = false;
    else if (opcode == 10 || opcode == 11 || (opcode == 8 && (sub_code == 3 || sub_code == 4)))
        slot.colour_sent = -1;
}

void send_to_engine_or_device()
{
    State& s = state();
    if ((!s.engine.recording && !s.engine.recording_live) || !s.engine.entry) {
        kiro::DRVSWT(kiro::DRVBUF);
        return;
    }
    s.engine.entry(kiro::DRVBUF);
    if (s.block.status == 0 && (s.engine.pass_through || s.engine.recording_live)) {
        kiro::DRVSWT(kiro::DRVBUF);
        s.block.status = 0;  // the device's answer is not examined here
    }
}

}  // namespace

void kiro::DriverBlock::set_real(int i, float v) { word(i) = std::bit_cast<std::uint32_t>(v); }
float kiro::DriverBlock::real_param(int i) const
{
    return std::bit_cast<float>(params.at(static_cast<std::size_t>(i - 1)));
}
void kiro::DriverBlock::set_real_param(int i, float v)
{
    params.at(static_cast<std::size_t>(i - 1)) = std::bit_cast<std::uint32_t>(v);
}

kiro::DriverBlock& kiro::DRVBLK() { return state().block; }

void kiro::set_driver(int device_code, DriverEntry entry)
{
    State& s = state();
    if (entry)
        s.drivers[device_code] = std::move(entry);
    else
        s.drivers.erase(device_code);
    s.plain_driver_type = -1;
    s.plain_point_run = nullptr;
}

void kiro::set_point_run(int device_code, PointRunEntry entry)
{
    State& s = state();
    if (entry != nullptr)
        s.point_runs[device_code] = entry;
    else
        s.point_runs.erase(device_code);
    s.plain_driver_type = -1;
    s.plain_point_run = nullptr;
}

bool kiro::detail::takes_point_runs()
{
    const State& s = state();
    // As SNDINS and DRVSWT would send: a device, no segment being recorded
    // by the engine, and the plain driver DRVSWT found for the device's type.
    return s.slot > 0 && ((!s.engine.recording && !s.engine.recording_live) || !s.engine.entry) &&
           s.current_type == s.plain_driver_type && s.plain_point_run != nullptr;
}

bool kiro::detail::sends_nowhere()
{
    const State& s = state();
    return s.slot > 0 && s.current_type == kDummyType &&
           ((!s.engine.recording && !s.engine.recording_live) || !s.engine.entry);
}

namespace {

// A move or draw in the block, as the kernel sends it.
void pack_point(const kiro::RunPoint& point)
{
    kiro::DriverBlock& block = state().block;
    block.words[0] = kiro::instruction(5, point.sub_code, 0u);
    block.words[1] = std::bit_cast<std::uint32_t>(point.x);
    block.words[2] = std::bit_cast<std::uint32_t>(point.y);
    block.words[3] = std::bit_cast<std::uint32_t>(point.z);
    block.word_count = 4;
}

}  // namespace

void kiro::detail::send_point_run(std::span<const RunPoint> points)
{
    State& s = state();
    if (points.empty())
        return;
    // The block is left as the run's last instruction would have left it.
    pack_point(points.back());
    while (!points.empty()) {
        int status = 0;
        const std::size_t taken = std::clamp<std::size_t>(s.plain_point_run(points, status), 1, points.size());
        points = points.subspan(taken);
        if (status == 0)
            continue;
        // What SNDINS does with the failure of a plot file's driver; the
        // error hook may change the device, so the rest go as instructions.
        SIGERR(233, status);
        for (const RunPoint& point : points) {
            pack_point(point);
            SNDINS();
        }
        return;
    }
}

int kiro::device_code_of_type(int type)
{
    if (type < 1 || type > detail::kTypes)
        return -1;
    return kTypes[type - 1].code;
}

int kiro::device_type_of_code(int code)
{
    for (int type = 1; type <= detail::kTypes; ++type)
        if (kTypes[type - 1].code == code)
            return type;
    return 0;
}

// --- Packers ------------------------------------------------------------------

void kiro::pack_value(int opcode, std::uint32_t value)
{
    assert(value <= kMaxValue && "an instruction value must fit bits 4-31");
    DriverBlock& block = state().block;
    block.words[0] = instruction(opcode, value);
    block.word_count = 1;
}

void kiro::pack_sub(int opcode, int sub_code, std::uint32_t value)
{
    DriverBlock& block = state().block;
    block.words[0] = instruction(opcode, sub_code, value);
    block.word_count = 1;
}

namespace {

template <typename T>
void pack_words(int opcode, int sub_code, std::span<const T> operands)
{
    kiro::DriverBlock& block = state().block;
    assert(operands.size() <= static_cast<std::size_t>(kMaxOperands) && "an instruction holds 125 operands");
    if (operands.size() > static_cast<std::size_t>(kMaxOperands))
        throw std::out_of_range("an instruction holds 125 operands");
    const auto n = static_cast<std::uint32_t>(operands.size());
    block.words[0] = kiro::instruction(opcode, sub_code, opcode == 5 ? 0u : n);
    static_assert(sizeof(T) == sizeof(std::uint32_t));
    if (!operands.empty())  // an empty span may hold no address at all
        std::memcpy(block.words.data() + 1, operands.data(), operands.size() * sizeof(T));
    block.word_count = static_cast<std::int32_t>(n + 1);
}

}  // namespace

void kiro::pack_operands(int opcode, int sub_code, std::span<const float> operands)
{
    pack_words(opcode, sub_code, operands);
}

void kiro::pack_operands(int opcode, int sub_code, std::span<const std::int32_t> operands)
{
    pack_words(opcode, sub_code, operands);
}

void kiro::pack_text(int sub_code, std::string_view text)
{
    DriverBlock& block = state().block;
    assert(text.size() <= 2 * static_cast<std::size_t>(kMaxOperands) && "a text instruction holds 250 characters");
    const auto n = static_cast<std::uint32_t>(text.size());
    block.words[0] = instruction(7, sub_code, n);
    const std::size_t count = (text.size() + 1) / 2;
    for (std::size_t k = 0; k < count; ++k) {
        const auto high = static_cast<unsigned char>(text[2 * k]);
        const auto low = 2 * k + 1 < text.size() ? static_cast<unsigned char>(text[2 * k + 1]) : 0u;
        block.words.at(k + 1) = (static_cast<std::uint32_t>(high) << 8) | low;
    }
    block.word_count = static_cast<std::int32_t>(count + 1);
}

void kiro::INSVAL(int opcode, std::uint32_t value)
{
    pack_value(opcode, value);
    SNDINS();
}

void kiro::INSSUB(int opcode, int sub_code, std::uint32_t value)
{
    pack_sub(opcode, sub_code, value);
    SNDINS();
}

void kiro::INSOPS(int opcode, int sub_code, std::span<const float> operands)
{
    pack_operands(opcode, sub_code, operands);
    SNDINS();
}

void kiro::INSOPS(int opcode, int sub_code, std::span<const std::int32_t> operands)
{
    pack_operands(opcode, sub_code, operands);
    SNDINS();
}

// --- Sending ------------------------------------------------------------------

void kiro::SNDINS()
{
    State& s = state();
    bool storing_stopped = false;
    if (s.slot > 0) {
        // The dummy device takes every instruction and does nothing with
        // it: a DISPLAY in batch sends it all its picture.
        if (detail::sends_nowhere()) {
            s.block.status = 0;
            return;
        }
        // What a device that keeps its frame or colour was sent: an
        // instruction that may change it makes the kernel forget it.
        detail::Slot* slot = detail::current_slot();
        if (slot != nullptr && (slot->a & (kCapKeepsFrame | kCapKeepsColour)) != 0)
            forget_what_the_device_holds(*slot, s.block.words[0]);
    }
    while (s.slot > 0) {
        s.block.status = 0;
        send_to_engine_or_device();
        int status = s.block.status;
        if (status == 0)
            return;
        if (status != 1 || s.store_kind != 1 || storing_stopped) {
            SIGERR(233, status);
            return;
        }
        // End of medium while segments are stored in memory: the store grows
        // the open segment, or the recorder stops storing it and the device
        // still gets the instruction. The report is a warning: the picture
        // goes on, only the segment is not kept.
        const int window = s.grow_open_segment ? s.grow_open_segment() : detail::BUFSTO(detail::kStoreGrow, 0);
        if (window == -1) {
            if (s.once_flag != 1) {
                SIGERR(12, static_cast<int>(s.open_segment));
                s.once_flag = 1;
            }
            s.block.set_param(1, 0);
            s.block.set_param(2, 0);
            s.block.set_param(3, 2);
            s.block.set_param(4, 0);
            SNDCTL(6, 'B');
            storing_stopped = true;
        }
    }
    if (s.slot == 0) {
        SIGERR(43, s.slot);
        s.slot = -1;
    }
}

void kiro::SNDCTL(int control_class, char letter)
{
    State& s = state();
    s.block.control = static_cast<std::uint32_t>(control_class * 256 + static_cast<unsigned char>(letter));
    if (s.slot > 0) {
        if (!s.engine.background && letter >= 'B' && letter <= 'E' && s.engine.entry)
            s.engine.entry(DRVCTL);
        DRVSWT(DRVCTL);
        return;
    }
    if (s.slot == 0) {
        SIGERR(43, s.slot);
        s.slot = -1;
    }
}

void kiro::DRVSWT(int function_code)
{
    State& s = state();
    const int type = s.current_type;
    if (type == s.plain_driver_type) {
        const auto entry = s.plain_driver;  // a copy, as below
        entry(function_code);
        return;
    }
    if (type == kDummyType)
        return;
    int code = 0;  // a type without a case of its own goes to the recorder
    if (type >= 1 && type <= detail::kTypes) {
        const TypeEntry& entry = kTypes[type - 1];
        if (entry.placeholder != nullptr) {
            missing_driver(function_code, entry.placeholder);
            return;
        }
        code = entry.code;
    }
    const auto found = s.drivers.find(code);
    if (found == s.drivers.end() && code == 0) {
        detail::DRV000(function_code);
        return;
    }
    if (found == s.drivers.end()) {
        missing_driver(function_code, registered_id(code));
        return;
    }
    // The entry is copied: a driver may replace its own registration. A
    // plain function, as the program's drivers are, is copied as itself.
    if (const auto* plain = found->second.target<void (*)(int)>(); plain != nullptr) {
        const auto entry = *plain;
        s.plain_driver_type = type;
        s.plain_driver = entry;
        const auto run = s.point_runs.find(code);
        s.plain_point_run = run != s.point_runs.end() ? run->second : nullptr;
        entry(function_code);
        return;
    }
    const DriverEntry driver = found->second;
    driver(function_code);
}

// --- Device slots ------------------------------------------------------------------

void kiro::detail::reset_devices()
{
    State& s = state();
    s.slots = {};
    s.slot = 0;
    s.current_type = 0;
    s.current_code = -1;
}

void kiro::detail::make_current(int slot)
{
    State& s = state();
    s.slot = slot;
    if (slot >= 1 && slot <= kSlots) {
        s.current_type = s.slots[slot - 1].type;
        s.current_code = s.slots[slot - 1].code;
    } else {
        s.current_type = 0;
        s.current_code = -1;
    }
}
