#pragma once
// The picture module's state; included by picture/*.cpp only.

#include "picture/ylda.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ylda::detail {

// The panel's colour numbers: text, dark edge and dimmed text, background,
// light edge.
inline constexpr int kText = 21;
inline constexpr int kDark = 22;
inline constexpr int kBackground = 23;
inline constexpr int kLight = 24;

// A text cut or padded with blanks to width.
inline std::string fixed(std::string_view text, std::size_t width)
{
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

// The margin the slots of a device are laid out with until its first
// layout has given one (a thousandth of slot 1's larger side).
inline constexpr float kStartMargin = 0.001F;

struct DeviceSlot {
    int device = -1;
    int state = 0;
    int colour_kind = 1;
    int colours = 0;
    int screen = 0;
};

struct Colour {
    std::string name;
    float hue = 0.0F;
    float lightness = 0.0F;
    float saturation = 0.0F;
    int shade = 0;  // 1 dark, 2 medium, 3 light, 0 plain, -1 not offered
};

struct LegendEntry {
    int code = 0;
    std::string name = std::string(8, ' ');
    int colour = 0;
    int used = 0;
};

// A legend held until the picture's pieces are drawn: its title and the
// table as DRWLEG found it, the rows of every piece marked used.
struct HeldLegend {
    std::string title;
    std::array<LegendEntry, kLegendSize> legend{};
    int count = 0;
};

struct Viewport {
    std::array<float, 3> eye{1.0F, 1.0F, 1.0F};
    Matrix view{};
    std::array<float, 3> centre{};
    float radius = 0.0F;
    float scale = 1.0F;
    int follows = 1;
    Matrix transform{};
    std::array<float, 3> pen{};
};

struct SymbolFrame {
    std::array<float, 3> origin{};
    std::array<float, 3> pen{};
    float scale = 0.0F;
    std::array<float, 6> a{};  // a11, a21, a12, a22, tx, ty
};

inline constexpr Matrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct PickCategory {
    int key = 0;
    std::string name;
    int colour = 0;
    int mode = 1;
    int pickable = 0;
    int names = 1;
};

// A pick list: its names packed two words each (CHRINT), so the set keeps
// them in the order of the packed words.
struct PickList {
    std::string name;
    int state = 1;
    int key = 0;
    std::set<std::array<std::int32_t, 2>> names;
};

// The display of a pick list: its scroll position and the names shown.
struct ListWindow {
    int scroll = 1;
    std::array<std::string, kListRows> shown{};
};

struct State {
    // Devices
    std::array<DeviceSlot, kSlots> slots{};
    int current = 0;
    int interactive = 0;
    float size_factor = 1.0F;
    int page_width = 210;
    int page_height = 297;
    int portrait = 1;
    int plot_colour = 0;
    std::array<float, 3> default_eye{1.0F, 1.0F, 1.0F};
    std::array<int, 4> geometry{30, 120, 5, 95};
    int geometry_changed = 0;
    std::string program_name = std::string(10, ' ');
    std::string program_version = std::string(10, ' ');
    int last_option8 = 0;  // option 8 as last set for another device
    std::function<int()> hardcopy_default;
    std::array<float, kItems> item_sizes{};

    // Error hook
    std::array<int, 6> saved{};
    std::array<int, 201> printed{};
    bool closing = false;

    // Lines, polygons, symbols and labels only keep what later commands read
    // (see draws_nothing); a test switch for the benchmark that measures
    // what collecting a drawing costs.
    bool collect_only = false;

    // Viewing
    float margin = kStartMargin;
    float clipping = 1.0E-8F;
    std::array<std::array<float, 6>, kViewportSlots> slot_boxes{};
    std::array<Viewport, kViewportSlots> viewports{};
    std::array<std::array<int, 2>, kViewportSlots> slot_flags{};
    std::array<int, 10> item_line_types{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int viewport_count = 1;
    int current_viewport = 1;
    int rescale = 1;
    int zoom = 0;
    std::array<float, 6> box{};
    bool box_empty = true;
    float picture_size = 1.0F;
    long long piece = 0;
    int next_segment = 100;
    int interaction = 0;  // graphic interaction (the window's event loop) on

    // Colours and legend
    std::array<Colour, kColours> colours{};
    std::array<int, 127> index{};
    bool legend_greys = false;  // the table of one pen gives the legend's classes greys
    int next = 1;
    std::array<int, kItems> item_colours{};
    int legend_mode = 0;
    std::array<LegendEntry, kLegendSize> legend{};
    int legend_count = 0;
    // Legends asked for while a hidden-line collection is open or a piece of
    // a split picture is drawn: drawn once, whole, after the last piece.
    std::vector<HeldLegend> held_legends;
    bool collecting = false;  // a hidden-line collection is open (BGNHID .. ENDHID)
    // The open collection takes the picture's faces and lines and ENDHID
    // resolves them; not when the picture is drawn on the dummy display.
    bool resolving = false;
    float head_height = 0.0F;
    float head_width = 0.0F;
    float head_right = 0.0F;
    float head_top = 0.0F;
    float head_millimetre = 0.0F;  // one millimetre on the device, in window units
    int plot_flag = 0;
    std::optional<std::array<float, 4>> slot_before_plot;  // the slot's box while PLTVPT has set the plot's

    // Drawing and labels
    std::array<float, 2> char_size{};  // stored character width and height
    int pick_wrap = 0;
    std::string pick_before = std::string(8, ' ');
    std::string pick_after = std::string(8, ' ');

    // Segments and the pick index. The object index keeps every record of a
    // key in the order stored, so its first is the group's first segment.
    int segment = 1;
    std::array<int, 5> segment_args{};  // key, item, mode, colour, extra of the open BGNSEG
    int segment_record = 0;
    int record_counter = 0;
    int name_counter = 0;
    std::multimap<std::array<int, 2>, int> by_object;
    std::map<std::array<int, 2>, int> by_name;
    std::map<int, PickRecord> records;
    std::set<int> prioritised;
    std::array<int, 4> last_pick{};  // key, open levels, name counter, category number
    int picture_buffer = 0;
    std::vector<PickCategory> categories;         // the table as shown; empty while interaction is off
    std::vector<PickCategory> hidden_categories;  // kept while interaction is off
    std::vector<PickList> pick_lists;

    // Command input hand-over
    int terminal_unit = 0;
    int window_open = 0;  // 0 closed, 1 open, 2 the Select list drawn
    std::vector<int> tools{201, -1, -1};
    HandOverBlock block;
    int program_flag = 0;  // PWIFLG's flag
    bool buffers_made = false;
    int panel_buffer = 0;

    // Sub-windows: definitions and the sides in pixels they were laid out to
    std::array<SubWindow, kSubWindows> subwindows{};
    std::array<bool, kSubWindows> defined{};
    std::array<std::array<int, 4>, kSubWindows> sides{};
    int highest_subwindow = 0;

    // Button table
    std::vector<Button> buttons;
    std::vector<std::string> button_lines;
    int view_end = 0;
    int application_start = 0;

    // Hidden lines and zoom
    int hidden = 0;
    int filled = 0;
    std::array<int, 3> hidden_options{0, 99, 2};

    // Device lists: compacted on first use
    bool lists_made = false;
    std::vector<std::pair<std::string, int>> display_list;
    std::vector<std::pair<std::string, int>> hardcopy_list;
    int display_default = 0;
    int hardcopy_default_device = 0;

    // The open plot file: written under `temporary` beside `target`, which
    // it replaces only when it is closed whole.
    struct PlotFile {
        std::string target;
        std::string temporary;
        bool unit = false;  // a sequential unit; else a byte-output descriptor
        int handle = -1;
        // The first file of a run of one-page files (NAME.SVG): the older
        // files of the run (NAME-k.SVG) stand under this start and the
        // extension, and are kept as ".bak" when it is put in place.
        std::string run_start;
        std::string run_extension;
    };
    std::optional<PlotFile> plot_file;
    // One-page files: the prefix and name of the run and how many plots it
    // has opened. A file of another device or name starts a new run.
    std::string page_run_name;
    int page_run_count = 0;
    PlotCloseStep plot_close_step = PlotCloseStep::None;  // of the last CLSPLF

    // Symbols: the call-order flags (started, size, direction, end, drawn)
    // and per viewport the origin, pen, scale and affine frame.
    std::array<int, 5> symbol_flags{};
    std::array<SymbolFrame, kViewportSlots> symbols{};

    // Select list and pick-list windows
    std::vector<std::string> select_entries;  // 30 characters each, in the order drawn
    int select_segment = 0;                   // 1 while segment 4 holds a Select list
    std::array<ListWindow, kMaxPickLists> list_windows{};

    // Event loop: the replay of a command button's lines, the position of
    // the last counted pointer move, the redraw request and the input source.
    int replay_next = 0;
    int replay_last = 0;
    bool redraw_requested = false;
    // A group being returned: its objects' hit paths by object key, the
    // next one to return and the closing text; the objects highlighted.
    std::map<std::array<int, 4>, std::array<int, 3>> group;  // by key, segment, names
    bool group_on = false;
    std::string group_closing = std::string(8, ' ');
    std::set<int> highlighted;
    int picked_key = 0;                                // the object highlighted by the last pick; 0 none
    std::string hover_text;                            // what the right of the prompt line shows
    std::array<float, 2> last_move{-1.0E6F, -1.0E6F};  // the last counted pointer position
    int clicks = 0;                                    // right clicks that stepped through the objects at that position
    InputSource* input = nullptr;

    // Learn: the learn lines (each command's answers on a line of 80
    // characters, continued on the next past column 80) and the answers
    // themselves, which the learned button gives back one per read.
    int learning = 0;
    std::string learn_name = std::string(8, ' ');
    std::array<std::string, kLearnLines> learn_lines{};
    int learn_count = 0;
    int learn_column = 1;
    std::vector<std::string> learn_answers;  // each cut to a line
    std::size_t learn_command_answer = 0;    // the first answer of the command being recorded
    int learn_command_line = 1;              // its first learn line

    // Title page: the logo outline being built, in window coordinates, and
    // the mapping from logo coordinates into the logo box.
    std::vector<std::array<float, 3>> outline;
    std::array<float, 2> outline_last{};                    // the last kept point, logo coordinates
    std::array<float, 2> outline_current{};                 // where the next piece starts, logo coordinates
    float outline_tolerance = 0.0F;                         // window units
    std::array<float, 4> logo_map{1.0F, 1.0F, 0.0F, 0.0F};  // sx, sy, x offset, y offset

    // Progress bar: the counter value at which the bar was last drawn.
    int progress_drawn = 0;
    bool progress_shown = false;  // the bar in progress is drawn: its device has input
};

// The module's one state, inline: nearly every routine asks for it.
extern State the_state;
inline State& state() { return the_state; }

// The first n integers and m reals of the current device's description;
// the kernel's presets when no device is current.
void describe(std::span<int> ints, int n, std::span<float> reals, int m);

// The ten slot boxes for a picture area of W x H window units, inset by the
// margin tolerance.
void lay_out_slots(float W, float H);

// The margin that slots laid out on a picture area of W x H give
// themselves: a thousandth of the larger side of a slot 1 laid out with it.
float settled_margin(float W, float H);

// What a plot draws viewport n's view with: the scale, the transformation
// and the slot (x min, x max, y min, y max) that PLTVPT maps onto the page.
// A view fitted to the model (its scale follows the slot, nothing zoomed)
// is fitted again to the slots of a unit area: its scale to slot n laid
// out with the start-up margin, mapped from slot n laid out with the
// settled margin (the layout every device has). The start-up margin's
// fit keeps the roundings, and so the numbers, that plot files of fitted
// views have always been written with. So the plot depends on the model,
// the view and the plot's settings alone, not on the screen's size, whose
// roundings would reach the page. Any other view (zoomed, or with its
// scale fixed) is plotted as its device shows it: every device lays out
// its slots alike, so a window and a run without one show it alike.
struct PlotView {
    float scale = 1.0F;
    Matrix transform{};
    std::array<float, 4> slot{};
};
PlotView plot_view(int n);

// Empties the pick index (a new picture).
void clear_pick_index();

// Deletes the segments kept on the segment recorder, when it is open: a new
// picture records its groups under the numbers the last one used.
void clear_recorder();

// The text end mark: the escape character and ".".
std::string text_end();

// Whether what lines, polygons, symbols and labels send to the kernel is
// seen: not on the dummy display while no hidden-line collection takes it
// (nor under the collect-only test switch). They then keep only what later
// commands read: the picture box, the pen points and the colours taken.
bool draws_nothing();

// Whether the current device is the dummy display, which shows nothing.
bool on_dummy_display();

// The slot the picture device table calls current (nullptr when none).
// While a segment is recorded the kernel draws into the recorder, but the
// table names the real device, so its screen flag decides.
const DeviceSlot* table_current();
int screen_flag();  // the current slot's screen flag, 0 without one

// Clips segment a-b to the rectangle (x min, x max, y min, y max) in x and
// y. Returns false when nothing of it is visible; else a and q hold the
// visible part.
bool clip_to_slot(std::array<float, 3>& a, const std::array<float, 3>& b, std::span<const float, 4> rect,
                  float tolerance, std::array<float, 3>& q);

// The window's width and height (description values 1 and 2) and its pixel
// in x and y (values 5 and 7).
struct WindowSize {
    float w = 0.0F;
    float h = 0.0F;
    float px = 0.0F;
    float py = 0.0F;
};
WindowSize window_size();

}  // namespace ylda::detail
