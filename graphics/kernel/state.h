#pragma once
// State of the graphics kernel; included by graphics/kernel/*.cpp only.

#include "graphics/kernel/kiro.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kiro::detail {

inline constexpr int kSlots = 4;
inline constexpr int kTypes = 64;

inline constexpr std::array<int, 8> kDefaultPens = {100, 0, 60, 30, 20, 50, 10, 40};

// One open device.
struct Slot {
    int type = 0;  // 0: the slot is free
    int code = 0;
    int variant = 0;
    int kind = 0;
    std::uint32_t a = 0;  // capability words
    std::uint32_t b = 0;
    int highest_pattern = 0;
    int highest_hatch = 0;
    int window = 1;  // current device window
    std::array<int, 8> pens = kDefaultPens;
    std::array<bool, 8> hatch_sent{};    // styles 3-10
    std::array<bool, 8> pattern_sent{};  // patterns 3-10
};

using Matrix = std::array<float, 16>;  // 4 x 4 by columns: row i, column j at 4 j + i
using Vector = std::array<float, 4>;
inline constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Window, viewport, modelling matrix and current point.
struct Transformation {
    std::array<float, 6> limits = {0, 1, 0, 1, 0, 1};          // x min, x max, y min, y max, z min, z max
    std::array<float, 6> window = {1, 0.5f, 1, 0.5f, 1, 0.5f};  // width, centre x, height, centre y, depth, centre z
    int window_dimension = 0;                                   // 0 never set, 2 set in two dimensions
    std::array<float, 6> viewport = {1, 0.5f, 1, 0.5f, 1, 0.5f};
    int viewport_set = 0;
    float tolerance = 1e-6f;
    int clipping = 0;
    Matrix m = kIdentity;
    int matrix_set = 0;
    int order = 0;  // composition order of MATCMP
    struct Saved {
        Matrix m;
        int matrix_set;
    };
    std::vector<Saved> stack;  // at most 10
    int order_bits = 0;        // the pushed composition orders, the last in bit 0
    Matrix inverse = kIdentity;
    bool inverse_valid = false;
    std::array<float, 3> current{};  // user coordinates
    Vector transformed{};            // homogeneous window coordinates
};

// Lines, markers, arcs, colours.
struct Primitives {
    Vector work{};
    int line_type = 1;  // of the line being drawn
    int relative = 0;
    int line_type_sent = 1;
    int position_pending = 0;
    int one_shot_name = 0;
    float marker_size = 0;
    bool marker_size_pending = true;
    int arc_resolution = 1;
    int colour_index = 1;
    int line_width = 10;
    int pick_sensitivity = 1;
    // Character size (the text routines own it; the window sets it until
    // they have).
    float char_width = 0.0125f;
    float char_height = 0.025f;
    bool char_size_set = false;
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
    int background_code = -1;
    OptionBlock options;
    EngineSeam engine;
    int store_kind = 0;                      // 1 while segments are stored in memory
    std::function<int()> grow_open_segment;  // the store's growth; -1 when it cannot
    std::function<void()> release_store;     // frees the picture buffers at close-all
    std::function<void()> forget_segments;   // the store forgets the current device's segments
    bool buffer_present = false;             // a picture buffer exists
    int buffer_chain = 0;                    // handle of the picture-buffer chain, 0 none

    Transformation t;
    Primitives p;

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
Slot* current_slot();                   // nullptr without a current device
void reset_transformation();
void reset_primitives();

// Devices
void DEVSEL(int& n);  // makes the device with code n mod 100 current; -1 none
void CLRPIC(int v);
void DATINQ(std::span<int> ints, int n, std::span<float> reals, int m);

// Matrices, conversions and clipping
Matrix MATMUL(const Matrix& a, const Matrix& b);  // a x b
Vector VECMUL(const Vector& v, const Matrix& m);  // m v
void MATCMP(const Matrix& local);
void MATINV(Matrix& a, int& status);
int OUTCOD(const std::array<float, 3>& p);
int PNTCOD(const std::array<float, 3>& p);  // p a user point; coded as its displacement from the current point
int BOXCOD(std::span<const std::array<float, 3>> points);
// Clips the line from p to q (window coordinates; p0 and q0 their homogeneous
// forms for the points behind the eye): 0 inside, 1 start moved, 2 end moved,
// 3 both, 4 nothing visible.
int CLPSEG(const Vector& p0, const Vector& q0, std::array<float, 3>& p, std::array<float, 3>& q);
void CLPPNT(std::array<float, 3>& p, const std::array<float, 3>& q, int code);

// Lines
void LINFAM(int routine, int relative, float x, float y, float z, int line_type, int argument);
void LINOUT();
void ARCGEN(float angle, float radius, int visibility);
int ARCBOX(float angle, float radius, float cos_angle, float sin_angle);

// Colours
float RNGREA(float value, float low, float high);
std::array<float, 3> HLSRGB(float h, float l, float s);
int PENMAP(int r, int g, int b);

}  // namespace kiro::detail
