#pragma once
// State of the graphics kernel; included by graphics/kernel/*.cpp only.

#include "graphics/kernel/kiro.h"

#include <array>
#include <cassert>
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
inline constexpr int kTypes = 66;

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
    // The window and viewport (width, centre x, height, centre y, depth,
    // centre z) last sent to a device that keeps them (kCapKeepsFrame),
    // while the kernel knows them: a window or viewport sent any other way
    // makes the kernel forget it.
    std::array<float, 6> window_sent{};
    std::array<float, 6> viewport_sent{};
    bool window_known = false;
    bool viewport_known = false;
    // The colour index last sent in the open segment to a device that
    // keeps it (kCapKeepsColour); -1 when not known. A segment's begin or
    // end, a clear, a pen and any other colour instruction forget it.
    int colour_sent = -1;
};

using Matrix = std::array<float, 16>;  // 4 x 4 by columns: row i, column j at 4 j + i
using Vector = std::array<float, 4>;
inline constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Window, viewport, modelling matrix and current point.
struct Transformation {
    std::array<float, 6> limits = {0, 1, 0, 1, 0, 1};           // x min, x max, y min, y max, z min, z max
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

// One block of a picture buffer: the primary block or an extension block.
// The words hold the header, the segment blocks, the tail block and the
// directory's trailer exactly as laid out for the buffer; the directory's
// entries live in an ordered map, while its nodes are counted so that the
// words they would take are reserved and taken from the tail as it grows.
struct PictureBlock {
    std::vector<std::uint32_t> words;        // word k at words[k - 1]
    std::map<std::uint32_t, int> directory;  // segment key -> position of its block
    int nodes = 1;                           // directory nodes in use
    int free_nodes = 0;                      // nodes on the free list
    int height = 1;                          // levels of the directory

    std::uint32_t& word(int position) { return words.at(static_cast<std::size_t>(position - 1)); }
    std::int32_t int_word(int position) const
    {
        return static_cast<std::int32_t>(words.at(static_cast<std::size_t>(position - 1)));
    }
    void set_int(int position, std::int32_t v) { word(position) = static_cast<std::uint32_t>(v); }
    int size() const { return static_cast<int>(words.size()); }
};

// The segment store: picture buffers by handle (an opaque number, never an
// address), the open segment's place and the segment state of the API.
struct Store {
    std::map<int, PictureBlock> blocks;  // primary and extension blocks by handle
    int next_handle = 1;
    int current = 0;     // the block new segments go to; 0 none
    int open_block = 0;  // block and position of the open segment's block
    int open_position = 0;
    int open_tail = 0;           // the tail's length when the segment began
    std::size_t word_limit = 0;  // test seam: refuse blocks beyond this many words in all (0 no limit)
    std::size_t words_held = 0;
    // Segment API
    int retain = 0;
    int name_depth = 0;
    int insert_colour = 0;
    bool stored = false;     // the open segment is kept in the store
    float intensity = 0.5f;  // the entry state a replay starts from
};

// The segment recorder (device code 0).
struct Recorder {
    int mode = 0;
    int block = 0;
    int base = 0;
    int end = 0;
    int current = 0;
    std::array<std::uint32_t, 50> staging{};
    int fill = 0;
    std::vector<std::uint32_t> pending;  // words still to copy after an end of medium
    std::size_t next = 0;
    std::array<float, 3> last{};
    bool last_known = false;
};

// Character attributes. The size is kept in Primitives (the window sets it
// until CSIZES has been called).
struct Text {
    float f1 = 0.7f;  // cell factors
    float f2 = 0.5f;
    float angle = 0;  // radians
    float s = 0;
    float c = 1;
    float shear = 0;
    float hj = 0;
    float vj = 0;
    int font = 0;
    int language = 2;
    int escape = '*';
    int mode = 1;  // 1 stroke fonts, 0 device characters
    // Resend flags: 1 must be sent before the next text, 0 sent.
    int cell_flag = 1;
    int font_flag = 1;
    int just_flag = 1;
};

// Interiors of polygons.
struct Interiors {
    int realisation = 0;     // 0 the device's choice, 1 hatching, 2 pattern
    int reference_mode = 1;  // 1 window, 2 the polygon's plane, 0 not realised
    float cell_width = 0.01f;
    float cell_height = 0.01f;
    float spacing = 0.01f;
    float reference_x = 0;
    float reference_y = 0;
    std::array<float, 8> angles = {2.3561945f, 1.5707964f, 0.7853982f, 0.0f,
                                   2.7488936f, 1.9634954f, 1.1780972f, 0.3926991f};  // styles 3-10
    int edge_colour = -1;
};

// A polygon's working lists, kept from polygon to polygon so that drawing
// many polygons does not allocate them each time: the vertices transformed,
// the outline between clipping planes, the outline clipped, and what goes
// to the hidden-line collection.
struct PolygonWork {
    std::vector<Vector> homogeneous, clip_in, clip_out;
    std::vector<std::array<float, 3>> clipped, stored;
    std::vector<float> xs, ys, zs;
    // The realisation's lists: the outline back in user coordinates, in
    // window coordinates, turned for hatching, and the crossings of a line.
    std::vector<std::array<float, 3>> user, window, turned;
    std::vector<std::array<float, 2>> crossings;
    // The inverse of the last modelling matrix inverted for a realisation,
    // kept while the matrix stays bit for bit the same: the polygons of a
    // picture share one matrix, and inverting it anew gives the same result.
    Matrix inverted_of{};
    Matrix inverse{};
    int inverse_status = 0;
    bool inverse_kept = false;
};

struct Found {
    int block = 0;  // 0: not found
    int position = 0;
};

// The pick and redraw engine: the recording window of the open segment,
// the announced segment, the redraw control per slot and the hit search.
struct Engine {
    int block = 0;  // recording window: block, base, end and next word
    int base = 0;
    int end = 0;
    int current = 0;
    int mode = 0;
    bool drawn_live = false;
    std::vector<std::uint16_t> pending;  // items waiting for room
    bool half = false;                   // the word at current holds one item so far
    int whole = 0;                       // current and half after the last whole instruction
    bool whole_half = false;
    Found announced;                   // the segment control D named
    std::array<int, kSlots> redraw{};  // last 8.10 value per slot
    // Fixed-point factors of the current window and viewport
    bool factors_set = false;
    double ax = 0, bx = 0, ay = 0, by = 0;
    // Hit search
    int search_slot = 0;
    int search_window = 0;
    int search_mode = -1;  // -1 none, 0 box, 1 polygon, 2 elements inside, 3 groups inside
    int cx = 0, cy = 0, hx = 0, hy = 0;
    std::vector<std::array<int, 2>> polygon;  // closed
    std::vector<std::array<int, 2>> collecting;
    int polygon_x = 0, polygon_y = 0;  // the hit position the polygon belongs to
    bool polygon_has_position = false;
    std::vector<std::uint32_t> walk;  // keys of the segments to search, in order
    std::size_t walk_next = 0;
    int item_next = 0;  // item to resume at within walk[walk_next]; 0 from the start
    std::array<int, 10> path{};
};

// Input tools
struct Tools {
    int last_event_window = 0;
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
    int slot = 0;  // current device slot 1-4; 0 none; -1 none, already reported
    std::uint32_t open_segment = 0;
    int once_flag = -1;    // once-per-segment report flag
    bool closing = false;  // CLSALL is running

    // Driver switch
    DriverBlock block;
    std::array<Slot, kSlots> slots{};
    int current_type = 0;
    int current_code = -1;
    int background_code = -1;
    OptionBlock options;
    EngineSeam engine;
    int store_kind = 0;                      // 1 while segments are stored in memory
    std::function<int()> grow_open_segment;  // test seam replacing the store's growth; -1 when it cannot
    bool buffer_present = false;             // a picture buffer exists
    int buffer_chain = 0;                    // handle of the picture-buffer chain, 0 none
    Store store;
    Recorder recorder;
    Tools tools;
    Engine eng;
    Text text;
    Interiors interiors;
    PolygonWork polygon_work;

    Transformation t;
    Primitives p;

    // Registrations
    std::map<int, DriverEntry> drivers;  // by device code
    // The device type whose driver DRVSWT last found to be a plain function,
    // and that function: every instruction of a plot goes through the
    // switch. Forgotten (-1) when a driver is registered or removed.
    int plain_driver_type = -1;
    void (*plain_driver)(int) = nullptr;
    std::map<int, PointRunEntry> point_runs;  // by device code
    PointRunEntry plain_point_run = nullptr;  // the plain driver's, when it has one
    ErrorHook hook;
    HiddenLineSink* sink = nullptr;
    int hidden_on = 0;
    int hidden_on_saved = 0;  // the collection switch while a polygon has it off

    // System services
    std::map<int, std::string> pending_input;          // bytes read past a line end, by descriptor
    std::set<int> opened;                              // descriptors handed out by OpenWrite
    std::map<int, std::string> held_output;            // bytes WriteChars holds for a plain file, by descriptor
    std::map<int, int> write_failures;                 // errno of the first failed write, by descriptor
    int open_failure = 0;                              // errno of the last OpenWrite that failed
    std::optional<std::pair<int, int>> failing_write;  // test seam: errno and writes still to pass
    std::map<int, std::vector<std::uint32_t>> blocks;
    int next_handle = 1;
    std::optional<std::tm> fixed_time;
    std::function<void(int)> sleep;
};

// The kernel's one state; every instruction of a picture reaches it several
// times, so its accessor is inline. reset_for_tests() rebuilds it.
extern State the_state;
inline State& state() { return the_state; }

// The current device's slot; nullptr without a current device.
inline Slot* current_slot()
{
    State& s = state();
    if (s.slot < 1 || s.slot > kSlots || s.slots[static_cast<std::size_t>(s.slot - 1)].type == 0)
        return nullptr;
    return &s.slots[static_cast<std::size_t>(s.slot - 1)];
}

// ENTCHK, inline where the kernel calls it for every primitive: the call
// counted and the routine named, then the checks of its class; what fails
// goes out of line to raise its error.
bool entry_refused(int check_class);
inline bool entry_check(int routine, int check_class)
{
    State& s = state();
    if (!s.set_up) [[unlikely]] {
        s.set_up = true;
        KERDEF();
    }
    ++s.calls;
    s.routine = routine;
    s.argument = 0;
    s.record[0] = 0;
    if (check_class < 0 || (check_class == 0 && s.open_segment != 0)) [[likely]]
        return true;
    return entry_refused(check_class);
}

HiddenLineSink& sink();       // the registered sink or the one that does nothing
void end_open_segment();      // ends the open segment on the device
void reset_devices();         // the device-type table, free slots, no current device
void make_current(int slot);  // slot 1-4 or 0
void reset_transformation();
void reset_primitives();

// Devices
void DEVSEL(int& n);  // makes the device with code n mod 100 current; -1 none
void CLRPIC(int v);
void DATINQ(std::span<int> ints, int n, std::span<float> reals, int m);

// Matrices, conversions and clipping
Matrix MATMUL(const Matrix& a, const Matrix& b);  // a x b
Vector VECMUL(const Vector& v, const Matrix& m);  // m v
// A homogeneous point's coordinates, divided by its w. Every point but a
// perspective's has w 1, and x / 1 is x: the divisions are skipped then.
inline std::array<float, 3> divided(const Vector& v)
{
    if (v[3] == 1.0F) [[likely]]
        return {v[0], v[1], v[2]};
    return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
}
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
// Runs of moves and draws (picture_code.cpp): whether the points sent now
// would reach only the current device's driver, which takes runs; and the
// sending of a run, with the error 233 of each failure as SNDINS raises it.
bool takes_point_runs();
// Whether what is sent now goes nowhere: the current device is the dummy,
// which takes every instruction and does nothing with it, and no segment
// is being recorded by the engine.
bool sends_nowhere();
void send_point_run(std::span<const RunPoint> points);
void LINFAM(int routine, int relative, float x, float y, float z, int line_type, int argument);
void LINOUT();
// Moves and draws gathered for the driver while takes_point_runs() holds:
// sent when full, before any other instruction LINOUT sends, and at the
// latest when the run ends.
class PointRun {
public:
    PointRun() = default;
    PointRun(const PointRun&) = delete;
    PointRun& operator=(const PointRun&) = delete;
    ~PointRun() { send(); }
    void add(int sub_code, const std::array<float, 3>& point)
    {
        if (used_ == points_.size())
            send();
        points_[used_++] = {point[0], point[1], point[2], sub_code};
    }
    void send()
    {
        if (used_ == 0)
            return;
        const std::size_t used = used_;
        used_ = 0;
        send_point_run(std::span<const RunPoint>(points_.data(), used));
    }

private:
    std::array<RunPoint, 128> points_;  // the first used_ are the run's; the rest are never read
    std::size_t used_ = 0;
};
void LINOUT(PointRun& run);  // LINOUT with its moves and draws gathered into the run
// The same for an absolute or relative move or draw while nothing clips
// and no hidden lines are collected: only what LINOUT does then, of the
// point `input` the caller has also put in p.work (taken as an argument,
// so that it is not read back from where it was just written). Inline:
// the strokes of a text and the points of a polyline each take it.
inline void LINOUT_UNCLIPPED(PointRun& run, const Vector input)
{
    State& s = state();
    Transformation& t = s.t;
    Primitives& p = s.p;
    assert(t.clipping == 0 && s.hidden_on != 1 && (p.relative == 0 || p.relative == 1) && input == p.work &&
           "only a move or draw that nothing clips or collects takes the short way");
    Vector work = input;
    if (t.matrix_set != 0)
        work = VECMUL(work, t.m);
    if (p.relative == 1)
        for (std::size_t k = 0; k < 4; ++k)
            work[k] += t.transformed[k];
    if (p.line_type != 0) {
        if (p.position_pending != 0)
            run.add(1, divided(t.transformed));
        if (p.line_type != p.line_type_sent) {
            run.send();
            INSSUB(8, 1, static_cast<std::uint32_t>(p.line_type));
            p.line_type_sent = p.line_type;
        }
        run.add(3, divided(work));
        p.position_pending = 0;
    }
    t.transformed = work;
    if (p.line_type == 0)
        p.position_pending = 1;
}
void ARCGEN(float angle, float radius, int visibility);
int ARCBOX(float angle, float radius, float cos_angle, float sin_angle);

// Segment store (operation codes of BUFSTO)
inline constexpr int kStoreBegin = 1;
inline constexpr int kStoreEnd = 2;
inline constexpr int kStoreDelete = 3;
inline constexpr int kStoreDeleteSlot = 4;
inline constexpr int kStoreGrow = 6;
int BUFSTO(int operation, int argument);  // the grow answers 0 done, -1 impossible
std::uint32_t segment_key(int slot, std::uint32_t number);
Found SEGLOC(std::uint32_t key);              // in every buffer
Found SEGFND(std::uint32_t number);           // of the current slot; error 92 when absent
void SEGANN(const Found& segment, int mode);  // control D
void BUFCMP(int block);
void release_store();                                       // frees every picture buffer (close-all)
void forget_window_segments(std::span<const int> windows);  // of the current slot
PictureBlock* picture_block(int handle);

// Segment recorder
void DRV000(int function_code);
// Expands recorded words back into instructions as they were sent: each
// instruction as its words, compressed moves and draws with every
// coordinate restored.
std::vector<std::vector<std::uint32_t>> RECEXP(std::span<const std::uint32_t> recorded);

// Window and viewport to the current device: sent with INSOPS unless the
// device keeps what it was last sent and that was this (only_changed).
void send_window(bool only_changed);
void send_viewport(bool only_changed);

// Segments and tools
void UPDSND(int v);
void reset_segment_attributes();  // the per-segment state a begin resets

// Stroke fonts
int FNTPOS(int code, int language);  // byte position of a font-0 glyph; -1 for a code above 255
int FNTBYT(int n);
// A glyph's points in its font's units, from its origin on the baseline:
// font 0 in grid units (x 0-4, capitals 6 high), fonts 1-7 in units of a
// 21-unit cell. Pen 1 draws to the point, 0 moves.
using GlyphPoint = kiro::GlyphPoint;
void GLYPH0(int code, int language, std::vector<GlyphPoint>& points);
// GLYPH0's points, decoded once for every code and language: a text drawn
// in strokes reads them for each of its characters.
const std::vector<GlyphPoint>& glyph0_points(int code, int language);
// Fonts 1-7: the points and the glyph's width in units.
int GLYPHD(int font, int code, int language, std::vector<GlyphPoint>& points);
int glyph_width(int font, int code, int language);
int stroke_glyph_index(int font, int code);  // 1-based glyph index of a code in fonts 1-7

// Colours
float RNGREA(float value, float low, float high);
std::array<float, 3> HLSRGB(float h, float l, float s);
int PENMAP(int r, int g, int b);

// Pick and redraw engine
void ENGINE(int function_code);  // the engine's entry in the send loop (DRVBUF, DRVCTL)
void engine_highlight(const Found& segment, int colour);
// Starts a hit search at (x, y) with the aperture or polygon mode in w
// (below -10 a polygon mode) and h, in the device window.
void engine_search(float x, float y, float w, float h, int window);
int engine_next(std::span<int> path);  // the next hit's path length, -1 none
void engine_polygon_piece(int first, int count, std::span<const float> xy);

}  // namespace kiro::detail
