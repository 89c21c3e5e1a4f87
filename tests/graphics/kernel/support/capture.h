#pragma once
// Test support for the kernel and the drivers.
//
// CaptureDriver is a driver that records what reaches it: every instruction
// block of DRVBUF and every control operation with the parameters the caller
// set. It answers '@' with a configurable kind and capability words, 'C'
// with a configurable status, and 'A' with configurable description values.
//
// PictureCode drives any driver entry without the kernel's primitives: it
// packs instructions with the kernel's packers into the kernel's block and
// calls the entry, as the send loop would.

#include "graphics/kernel/kiro.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kirotest {

struct Call {
    int function_code = 0;
    std::vector<std::uint32_t> words;  // DRVBUF: word 1 and its operands
    std::uint32_t control = 0;         // DRVCTL: class * 256 + letter
    std::array<std::uint32_t, kiro::kParameters> params{};
};

// "x.y operands..." for sub-coded opcodes, "x value operands..." for the
// others; reals for opcodes 4 and 5, characters in quotes for 7, integers
// otherwise.
std::string render(std::span<const std::uint32_t> words);

// A point of the pen among rendered instructions: "5.1 x y" moves to it,
// the other sub-codes of opcode 5 draw to it.
struct PenPoint {
    bool line = false;  // drawn to; false: moved to
    float x = 0, y = 0;
};
std::vector<PenPoint> pen_points(const std::vector<std::string>& instructions);  // in order

// The kernel holds back the last point of a line until more comes: a short
// stroke in the window's lower left corner pushes it out to the device.
void push_held_point();

class CaptureDriver {
public:
    int kind = kiro::kKindPlotFile;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    int status_answer = 0;                                   // p1 of 'C'
    std::vector<std::int32_t> integers;                      // 'A': words 1..
    std::vector<float> reals;                                // 'A': words 81..
    std::function<void(kiro::DriverBlock&)> on_instruction;  // may set the status
    std::function<void(kiro::DriverBlock&)> on_control;      // after the answers above; may answer more

    std::vector<Call> calls;

    kiro::DriverEntry entry();  // bound to this object, which must outlive it
    void install(int device_code) { kiro::set_driver(device_code, entry()); }
    void clear() { calls.clear(); }

    std::vector<std::string> instructions() const;  // DRVBUF calls, rendered
    // Every call in order: "open", "close", "<rendered instruction>", or the
    // control letter with its class as "C1", "@16", "G0".
    std::vector<std::string> log() const;

private:
    void serve(int function_code);
};

class PictureCode {
public:
    explicit PictureCode(kiro::DriverEntry driver) : driver_(std::move(driver)) {}

    // Each returns the status the driver left.
    int value(int opcode, std::uint32_t value);
    int sub(int opcode, int sub_code, std::uint32_t value);
    int reals(int opcode, int sub_code, std::initializer_list<float> operands);
    int ints(int opcode, int sub_code, std::initializer_list<std::int32_t> operands);
    int text(int sub_code, std::string_view characters);
    // Word 1 as given (kiro::instruction), for instructions whose bits 8-31
    // carry a value rather than the count: 2.op, 13.4, 14, 15.
    int words(std::uint32_t first, std::initializer_list<std::int32_t> operands);
    // Sets parameters 1.. (the rest 0) and calls DRVCTL; the block holds the
    // answers afterwards.
    void control(int control_class, char letter, std::initializer_list<std::int32_t> params = {});
    // DRVOPN, '@' for slot 1 and the code, then 'C'; returns p1 of 'C'.
    int open(int device_code, int variant = 0, std::span<const std::int32_t> options = {});
    void close() { driver_(kiro::DRVCLS); }

private:
    int send();
    kiro::DriverEntry driver_;
};

}  // namespace kirotest
