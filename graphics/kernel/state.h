#pragma once
// State of the graphics kernel; included by graphics/kernel/*.cpp only.

#include "graphics/kernel/kiro.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kiro::detail {

inline constexpr int kSlots = 4;
inline constexpr int kTypes = 64;

// One open device.
struct Slot {
    int type = 0;  // 0: the slot is free
    int code = 0;
    int variant = 0;
    int kind = 0;
    std::uint32_t a = 0;  // capability words
    std::uint32_t b = 0;
};

// The pick and redraw engine's side of the send loop. The engine fills these
// when it exists; until then they stay clear and every block goes to the
// device.
struct EngineSeam {
    bool recording = false;       // recording a retained segment of a kind-4 device
    bool recording_live = false;  // recording while the device also draws
    bool pass_through = false;    // colour tables go to both engine and device
    bool background = false;      // a background redraw is running
    DriverEntry entry;
};

// Everything the kernel frame keeps between calls. The registrations
// (drivers, hook, sink) and the system services' descriptors and blocks
// outlive a restart; the rest is the kernel's default state.
struct State {
    // Kernel frame
    bool set_up = false;
    int routine = 0;
    int calls = 0;
    int argument = 0;
    ErrorRecord record{};
    int slot = 0;                  // current device slot 1-4; 0 none; -1 none, already reported
    std::uint32_t open_segment = 0;
    int once_flag = -1;            // once-per-segment report flag
    bool closing = false;          // CLSALL is running

    // Driver switch
    DriverBlock block;
    std::array<Slot, kSlots> slots{};
    int current_type = 0;
    int current_code = -1;
    EngineSeam engine;
    int store_kind = 0;                      // 1 while segments are stored in memory
    std::function<int()> grow_open_segment;  // the store's growth; -1 when it cannot
    std::function<void()> release_store;     // frees the picture buffers at close-all

    // Registrations
    std::map<int, DriverEntry> drivers;  // by device code
    ErrorHook hook;
    HiddenLineSink* sink = nullptr;
    int hidden_on = 0;

    // System services
    std::map<int, std::string> pending_input;  // bytes read past a line end, by descriptor
    std::set<int> opened;                      // descriptors handed out by OpenWrite
    std::map<int, std::vector<std::uint32_t>> blocks;
    int next_handle = 1;
    std::optional<std::tm> fixed_time;
    std::function<void(int)> sleep;
};

State& state();

HiddenLineSink& sink();                 // the registered sink or the one that does nothing
void end_open_segment();                // ends the open segment on the device
void reset_devices();                   // the device-type table, free slots, no current device
void make_current(int slot);            // slot 1-4 or 0

}  // namespace kiro::detail
