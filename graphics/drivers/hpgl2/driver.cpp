// The HP-GL/2 driver: output buffer and number formats, open and preamble,
// attributes, polylines in PE form, markers, arcs, polygons, raster patterns,
// text and page ends.

#include "graphics/drivers/hpgl2/drv093.h"

#include "graphics/drivers/common/kirodrv.h"
#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kirohp2 {

namespace {

// Also the limit that text() checks before it starts a label, so that a short label is not split
// between two buffer loads.
constexpr std::size_t kBufferSize = 228;
constexpr char kEsc = 27;
// open_plot() announces this code to the plotter with DT, and text() puts it after each label.
// Label characters cannot contain it, because codes below 32 go out as blanks.
constexpr char kLabelEnd = 7;

struct Point {
    long x = 0;
    long y = 0;
};

// clang-format off
constexpr std::array<std::array<int, 3>, 8> kDefaultPalette = {{
    {255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255}, {255, 255, 0},
}};
// clang-format on
constexpr std::array<int, 7> kShadings = {2, 5, 15, 30, 40, 60, 90};
// Indexed by State::national, so a set number above 11 must not get through; open_plot() and
// national_set() both test for that.
constexpr std::array<int, 12> kSymbolSets = {3, 21, 4, 19, 39, 38, 37, 9, 83, 21, 4, 19};
constexpr std::array<int, 8> kTypefaces = {48, 52, 5, 5, 52, 101, 5, 3};
// Maps the kind (last digit of the line type) to the LT pattern number, at index kind - 3: kind 5
// gives pattern 5, kind 8 gives pattern 6.
constexpr std::array<char, 7> kPatternDigits = {'1', '2', '5', '3', '4', '6', '8'};  // kinds 3..9

// Holds wanted values beside the values last sent. The picture code changes the wanted ones
// freely, and the plotter hears of a difference at the next drawing or label.
struct State {
    bool open = false;
    kirodrv::Output output{kBufferSize};  // file descriptor 1 until the plot opens

    // Paper and mapping.
    bool pcl = false;
    bool portrait = false;
    int colour_mode = 0;
    int highest_pen = 1;
    int highest_pattern = 7;
    // Shorter side of the plot area in plotter units, 40 to the millimetre. The two ratios below
    // are the sides divided by it, so the smaller one is 1.
    double u = 7800.0;
    double x_ratio = 1.0, y_ratio = 1.0;
    std::array<double, 4> window{1.0, 0.5, 1.0, 0.5};
    std::array<double, 4> viewport{1.0, 0.5, 1.0, 0.5};
    double sx = 0.0, sy = 0.0, ox = 0.0, oy = 0.0;
    // Cleared by a new viewport and set by compute_scale(). A segment begin recomputes the mapping
    // if it is still clear.
    bool scale_valid = false;

    // Points and the PE state.
    Point last;     // last point written to the file
    Point current;  // the latest position of the picture code
    Point second, third;
    // A move is first just recorded in current. Several moves in a row therefore cost one written
    // move, made by write_pending_move() before the next stroke.
    bool move_pending = false;
    // Makes write_point() use PA with full coordinates. Set it wherever the plotter's pen may no
    // longer stand at last, since a PE offset would then start from the wrong place.
    bool absolute_pending = true;
    bool pe_open = false;
    // True once PE data has gone out after the last PA. The pen may then be down, so PU has to
    // come before the next absolute move.
    bool relative_written = false;
    bool arc_pen_down = false;

    // Attributes: set and last written (-1: unknown, written at the next use).
    int pen = 1, pen_written = -1;
    int colour = 1;
    int line_type = 1, line_type_written = -1;
    double type_scale = 1.0, type_scale_written = -1.0;
    double width = 0.2, width_written = -1.0;
    int fill_type = -1, fill_parameter = -1;
    int national = 2, national_written = -1;
    int font = 0, font_written = -1;
    double char_width = -1.0, char_height = -1.0;
    // Far outside the -127..127 that a direction component can take, so the first label always
    // writes DI.
    long dir_x = 0x7fffffff, dir_y = 0x7fffffff;
    double extra_space = -1e9, slant = -1e9;

    // Polygons and patterns.
    bool in_polygon = false;
    bool polygon_fill = false;
    int saved_pen = -1;
    // A pattern's cells may come in several instructions. While this is true, the RF command is
    // still open and waits for more cells.
    bool pattern_continues = false;

    // Percentage of black for each colour index, used as polygon shading when colour mode is 0.
    std::array<int, 256> shading{};
    double width_factor = 0.67, height_factor = 0.5;
    double marker_size = 80.0;
};

State g_state;  // the module's one instance; reset_for_tests() rebuilds it

State& state() { return g_state; }

// --- Output -------------------------------------------------------------------------

void write_buffer() { state().output.flush(); }
void put(std::string_view text) { state().output.put(text); }

void put_char(char c) { put(std::string_view(&c, 1)); }
void put_int(long value) { put(format_int(value)); }
void put_real(double value) { put(format_real(value)); }

// PE data runs until ";", so a following command would be read as coordinates. Call this before
// writing another command; it writes nothing when no PE is open.
void close_pe()
{
    State& s = state();
    if (s.pe_open) {
        put(";");
        s.pe_open = false;
    }
}

// Ends a command sequence with ";": the one closing PE, or a lone one.
void terminate()
{
    // Written even when no PE is open, unlike in close_pe().
    put(";");
    state().pe_open = false;
}

// --- Mapping -----------------------------------------------------------------------

void compute_scale()
{
    State& s = state();
    kirodrv::Mapping mapping;
    // A frame that cannot be mapped leaves the previous factors in use and scale_valid as it was.
    if (!kirodrv::map_frame(s.window, s.viewport, s.u, mapping))
        return;
    s.sx = mapping.kx;
    s.ox = mapping.x0;
    s.sy = mapping.ky;
    s.oy = mapping.y0;
    s.scale_valid = true;
}

// Cuts towards zero: 12.9 gives 12 and -12.9 gives -12. Infinite and NaN values give 0, and the
// clamp to 1e8 keeps the cast within the range of long.
long to_units(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<long>(std::trunc(std::clamp(value, -1e8, 1e8)));
}

Point map_point(double x, double y)
{
    const State& s = state();
    return {to_units(s.sx * x + s.ox), to_units(s.sy * y + s.oy)};
}

// --- Points ------------------------------------------------------------------------

void write_point(Point p, bool draw)
{
    State& s = state();
    // Two forms: an absolute PA after a break in the known position, otherwise an offset from last
    // inside a PE that stays open across calls.
    if (s.absolute_pending) {
        close_pe();
        if (s.relative_written)
            put("PU");
        put("PA");
        put_int(p.x);
        put(",");
        put_int(p.y);
        s.absolute_pending = false;
        s.relative_written = false;
        s.arc_pen_down = false;
    } else {
        const long dx = p.x - s.last.x, dy = p.y - s.last.y;
        // An offset of zero writes nothing, so repeated points add no bytes.
        if (dx == 0 && dy == 0)
            return;
        if (!s.pe_open) {
            // The 7 selects PE's seven-bit coding in base 32, which is what format_pe() produces.
            put("PE7");
            s.pe_open = true;
        }
        // "<" lifts the pen for the next coordinate pair only.
        if (!draw)
            put("<");
        put(format_pe(dx));
        put(format_pe(dy));
        // Each "_" is a coded zero, so this is a pen-down stroke of no length. It puts the pen
        // down at the new place, ready for the next draw.
        if (!draw)
            put("__");
        s.relative_written = true;
    }
    s.last = p;
}

// Goes to current, so callers must run it before they replace current with the end of the new
// stroke.
void write_pending_move()
{
    State& s = state();
    if (s.move_pending) {
        write_point(s.current, false);
        s.move_pending = false;
    }
}

// --- Attributes ----------------------------------------------------------------------

int kind_of(int line_type) { return line_type % 10; }

// Sends only what differs from the last written value, and closes an open PE before each command.
// Drawing calls it before points, so the stroke gets the attributes in force now.
void write_attributes()
{
    State& s = state();
    if (s.pen != s.pen_written) {
        close_pe();
        put("SP");
        put_int(s.pen);
        s.pen_written = s.pen;
    }
    const int kind = kind_of(s.line_type);
    if (s.line_type != s.line_type_written || s.type_scale != s.type_scale_written) {
        close_pe();
        // An unknown previous type counts as solid, so no LA is sent to undo round ends.
        const int previous = s.line_type_written < 0 ? 1 : kind_of(s.line_type_written);
        if (kind == 2 || kind == 3)
            put("LA1,4");
        else if (previous == 2 || previous == 3)
            put("LA");
        put("LT");
        if (kind >= 3) {
            // The digits above the kind give the pattern length, and 10 or more there adds the
            // minus sign. Type 125 has kind 5 and tens 12, which becomes "-" and 2, so
            // "LT-5,2.0,0" goes out.
            int tens = s.line_type / 10;
            if (tens >= 10) {
                put("-");
                tens -= 10;
            }
            const int pattern = kPatternDigits[static_cast<std::size_t>(kind - 3)] - '0';
            // Without a length digit the length is 5 mm times the type scale, sent with mode 1
            // (millimetres); otherwise the digit goes out with mode 0 (percent). Type 3 at scale 1
            // is halved to "LT1,2.5,1", and type 8 is doubled to "LT6,10.0,1".
            double length = tens == 0 ? s.type_scale * 5.0 : tens;
            if (kind == 3)
                length /= 2.0;
            if (pattern == 6 || pattern == 8)
                length *= 2.0;
            put_char(kPatternDigits[static_cast<std::size_t>(kind - 3)]);
            put(",");
            put_real(length);
            put(tens == 0 ? ",1" : ",0");
        }
        s.line_type_written = s.line_type;
        s.type_scale_written = s.type_scale;
    }
    // Dots and dotted lines keep round ends of at least 0.36 mm while that
    // line type is in effect, so a dot stays visible.
    const double width = kind == 2 || kind == 3 ? std::max(s.width, 0.36) : s.width;
    // Compares the width really used, not the one set. A dotted line at 0.2 writes "PW.36", and
    // going back to solid writes the 0.2 again.
    if (width != s.width_written) {
        close_pe();
        put("PW");
        put_real(width);
        s.width_written = width;
    }
}

// Gives each written value one that no setting can equal, so the next use sends it again. The
// wanted pen, line type and width stay. page_end() needs this because the next page cannot count
// on the old settings.
void forget_attributes()
{
    State& s = state();
    s.pen_written = -1;
    s.line_type_written = -1;
    s.type_scale_written = -1.0;
    s.width_written = -1.0;
    s.fill_type = s.fill_parameter = -1;
    s.national_written = s.font_written = -1;
    s.char_width = s.char_height = -1.0;
    s.dir_x = s.dir_y = 0x7fffffff;
    s.extra_space = s.slant = -1e9;
}

// --- Open and description --------------------------------------------------------------

void define_colours(int first, std::span<const std::array<int, 3>> colours)
{
    State& s = state();
    // Mode 2 keeps the plotter's own colours, so no table is sent.
    if (s.colour_mode == 2 || first < 0)
        return;
    // In mode 0 the whole shading table can be filled although there is one pen; in the other
    // modes the index is a pen number.
    const int limit = s.colour_mode == 0 ? 255 : s.highest_pen;
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const int index = first + static_cast<int>(k);
        if (index > limit)
            break;
        const auto& c = colours[k];
        if (s.colour_mode == 0) {
            // Weighted brightness turned into darkness: white gives 0, black 100 and pure red 100
            // - 30 = 70.
            s.shading[static_cast<std::size_t>(index)] = 100 - (30 * c[0] + 59 * c[1] + 11 * c[2]) / 255;
        } else {
            close_pe();
            put("PC");
            put_int(index);
            for (const int v : c) {
                put(",");
                put_int(v);
            }
        }
    }
}

// Starts from a fresh State, takes the device options, works out the plot area and then sends the
// preamble. The mode, the paper and the mapping must be settled first, because the preamble
// depends on them.
void open_plot(kiro::DriverBlock& block)
{
    State& s = state();
    s = State{};
    const std::array<int, 11> option = kirodrv::device_options(block);  // this driver reads 1..8
    s.output.fd = std::max(option[1], 1);
    // A larger descriptor in the low byte of the first parameter wins over the one from the
    // options.
    if ((block.param(1) & 255) > s.output.fd)
        s.output.fd = block.param(1) & 255;
    s.pcl = option[3] == 0;
    s.colour_mode = option[5] >= 0 && option[5] <= 3 ? option[5] : 0;
    s.portrait = option[8] > 0;
    s.highest_pen = s.colour_mode == 0 ? 1 : s.colour_mode == 2 ? 7 : 255;
    // Seven shadings for each pen that begin_polygon() can choose: 1 x 7 in mode 0, 7 x 7
    // otherwise.
    s.highest_pattern = s.colour_mode == 0 ? 7 : 49;

    double X = 11200.0, Y = 7800.0;
    // A size in millimetres replaces the paper format, but only if both sides are given. 600
    // units, 15 mm, are taken off each side: 297 x 210 gives 11280 x 7800.
    if (option[6] > 0 && option[7] > 0) {
        X = option[6] * 40.0 - 600.0;
        Y = option[7] * 40.0 - 600.0;
    } else {
        switch (option[4]) {
        // clang-format off
        case 10: X = 46080; Y = 33200; break;
        case 1: X = 32160; Y = 22280; break;
        case 2: X = 23320; Y = 15320; break;
        case 3: X = s.colour_mode == 2 ? 15320 : 16000; Y = s.colour_mode == 2 ? 11440 : 11200; break;
        default: X = s.colour_mode == 2 ? 10440 : 11200; Y = 7800; break;
            // clang-format on
        }
    }
    // A paper given smaller than the margins still gets a plot area.
    X = std::max(X, 40.0);
    Y = std::max(Y, 40.0);
    s.u = std::min(X, Y);
    // Portrait swaps the sides here, so the mapping and the description already see the turned
    // page.
    s.x_ratio = (s.portrait ? Y : X) / s.u;
    s.y_ratio = (s.portrait ? X : Y) / s.u;
    block.set_param(4, kiro::kKindPlotFile);
    block.set_param(5, 0);
    block.set_param(6, s.colour_mode == 2 ? 1 : 1033);
    // The set comes from the open's code word; only 0..11 exist.
    const int national = block.param(3) & 255;
    s.national = national <= 11 ? national : 2;
    s.open = true;
    compute_scale();  // a drawing sent before any segment begin is mapped too

    // Wraps the plot for a PCL printer: reset, page set-up, picture frame, then the switch to
    // HP-GL/2. The frame has to be set before "%0B", while the printer still reads PCL.
    if (s.pcl) {
        put_char(kEsc);
        put("E");
        put_char(kEsc);
        // The PCL page size: 2 for US Letter (279 x 216 mm given), 26 (A4)
        // for every other paper.
        const bool letter = option[6] == 279 && option[7] == 216;
        put(letter ? "&l2a" : "&l26a");
        put(s.portrait ? "0" : "1");
        put("o");
        put(option[2] != 0 ? "2" : "1");
        put("h0E");
        put_char(kEsc);
        put("*p0x0Y");
        put_char(kEsc);
        put("*c");
        // Plotter units to decipoints: 720 / 1016 to the inch is about 0.709. A side of 11200
        // units gives 7941 + 180 = 8121.
        put_int(static_cast<long>(std::trunc(s.u * s.x_ratio * 0.709 + 0.5)) + 180);
        put("x");
        put_int(static_cast<long>(std::trunc(s.u * s.y_ratio * 0.709 + 0.5)) + 180);
        put("y0T");
        put_char(kEsc);
        put("%0B");
    }
    put("IN");
    // With PCL the page orientation has already been chosen above, so the plot itself is turned
    // only without it.
    if (s.portrait && !s.pcl)
        put("RO90;IP;");
    if (s.colour_mode == 2)
        put("NP8");
    else if (s.colour_mode != 0)
        put("NP256");
    if (s.colour_mode != 2)
        put("TR0AC");
    // Must come before the first label, or the plotter would not take kLabelEnd as its end.
    put(";DT");
    put_char(kLabelEnd);
    define_colours(0, kDefaultPalette);
    write_buffer();
}

void describe(kiro::DriverBlock& block)
{
    const State& s = state();
    std::array<int, 24> integers = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 33, 8, 1, 3, 1, s.highest_pen,
                                    1, 1, 8, 0, 0, 0};
    if (s.colour_mode == 1) {
        integers[16] = 0;
    } else if (s.colour_mode == 2) {
        integers[15] = 1;
        integers[16] = 0;
        integers[18] = 0;
    }
    // The fourth value is the shorter side in metres, at 40000 units to the metre: 7800 gives
    // 0.195.
    const std::array<double, 6> reals = {s.x_ratio, s.y_ratio, 10000.0, s.u / 40000.0, 1.0 / s.u, 5.0};
    kirodrv::put_description(block, integers, reals);
}

void tool_data(kiro::DriverBlock& block)
{
    State& s = state();
    // Brings the plotter up to date and ends the PE, so that the raw bytes start at a command
    // boundary.
    write_attributes();
    close_pe();
    if (block.param(1) == 2324 && block.param(2) > 0) {
        // Raw plotter commands the application passes through as they are.
        const int n = std::min(block.param(2), kiro::kWords);
        for (int k = 1; k <= n; ++k)
            put_char(static_cast<char>(block.int_word(k)));
        write_buffer();
        // The raw commands may have moved the pen. The next stroke therefore first returns to
        // current with absolute coordinates.
        s.move_pending = true;
        s.absolute_pending = true;
    }
}

// --- Drawing -------------------------------------------------------------------------

void draw_to(Point p)
{
    State& s = state();
    write_attributes();
    // Kind 2 sets a dot at each point instead of joining the points. The pending move is dropped
    // because no line starts there.
    if (kind_of(s.line_type) != 2) {
        write_pending_move();
        write_point(p, true);
    } else {
        s.move_pending = false;
        write_point(p, false);
        write_point(p, true);
    }
}

// Draws the symbol with solid strokes around current, then puts back the line type and the
// position, so a marker does not disturb the polyline around it.
void marker(int type)
{
    State& s = state();
    const int saved = s.line_type;
    s.line_type = 1;
    write_attributes();
    const Point centre = s.current;
    const long h = std::lround(s.marker_size) / 2;
    const auto shape = [&](int n) {
        for (const kirodrv::MarkerStroke& m : kirodrv::marker_strokes(n)) {
            // Grid value 2 is the centre and each step is h / 2. At the default size 80, h is 40,
            // so a grid x of 4 lies 40 units to the right.
            const Point p{centre.x + (m.x - 2) * h / 2, centre.y + (m.y - 2) * h / 2};
            if (m.draw) {
                write_pending_move();
                write_point(p, true);
            } else {
                s.current = p;
                s.move_pending = true;
            }
        }
    };
    // Type 8 is shapes 3 and 4 drawn over each other.
    if (type == 8) {
        shape(3);
        shape(4);
    } else {
        // A type outside 0..8 falls back to shape 0.
        shape(type >= 0 && type < 8 ? type : 0);
    }
    s.line_type = saved;
    s.current = centre;
    s.move_pending = true;
}

// Draws from current to second around third, which text_end() and text_up() must have set before.
// The direction depends on value: 1 takes the way round with the negative sweep.
void arc(int value)
{
    State& s = state();
    write_attributes();
    close_pe();
    write_pending_move();
    // The pending move may have opened a new PE, so it is closed a second time before PD or AA.
    close_pe();
    if (!s.arc_pen_down) {
        put("PD");
        s.arc_pen_down = true;
    }
    const auto small = [](double v) { return std::fabs(v) < 1.0 ? 0.0 : v; };
    const double ex = small(static_cast<double>(s.second.x - s.current.x));
    const double ey = small(static_cast<double>(s.second.y - s.current.y));
    const double cx = small(static_cast<double>(s.third.x - s.current.x));
    const double cy = small(static_cast<double>(s.third.y - s.current.y));
    // Start and centre coincide, so there is no radius to draw with or to divide by.
    if (cx == 0.0 && cy == 0.0)
        return;
    const double dot = ex * cx + ey * cy;
    const double e = std::hypot(ex, ey), c = std::hypot(cx, cy);
    // Stands for a closed arc: when the end equals the start, dot is 0 and the sweep becomes (90 +
    // 90) * 2 = 360.
    double a = -90.0;
    if (dot != 0.0 && e > 0.0)
        a = std::acos(std::clamp(dot / (e * c), -1.0, 1.0)) * 180.0 / M_PI;
    // Chord and radius meet at angle a in an isosceles triangle, so the centre angle is 180 - 2a.
    // From (100,0) to (0,100) around (0,0), a is 45 and the sweep 90; with value 1 it becomes
    // -270.
    double sweep = (90.0 - a) * 2.0;
    if (value == 1 && sweep != 360.0)
        sweep -= 360.0;
    put("AA");
    put_int(s.third.x);
    put(",");
    put_int(s.third.y);
    put(",");
    put_real(sweep);
    put(",");
    // The chord angle shrinks for large circles to keep them smooth: 5 degrees up to radius 1600,
    // 2 degrees at 4000.
    put_real(std::min(8000.0 / c, 5.0));
    put(";");
    // AA leaves the pen at the arc's end, so later PE offsets count from there.
    s.last = s.second;
    s.current = s.second;
}

// Turns the fill value into an FT type and parameter. A value that fits no case leaves
// polygon_fill false, and the outline is then drawn as ordinary lines.
void begin_polygon(int value)
{
    State& s = state();
    s.in_polygon = true;
    s.polygon_fill = false;
    s.saved_pen = -1;
    int type = 0, parameter = 0;
    if (value == 1) {
        if (s.pen < 1 || s.colour_mode != 0) {
            type = 1;
        } else {
            type = 10;
            parameter = s.shading[static_cast<std::size_t>(s.colour)];
        }
    } else if (value >= 3 && value <= 10) {
        type = 11;
        // Values 3..10 select raster patterns 1..8, the same numbering as in define_pattern().
        parameter = value - 2;
    } else if (value >= 128 && value - 127 <= s.highest_pattern) {
        type = 10;
        s.saved_pen = s.pen;
        // The value holds pen and shading together: 137 - 128 = 9 gives pen 9 / 7 + 1 = 2 and
        // shading entry 2, which is 15 percent. end_polygon() brings the old pen back.
        s.pen = std::min((value - 128) / 7 + 1, s.highest_pen);
        parameter = kShadings[static_cast<std::size_t>((value - 128) % 7)];
    }
    if (type == 0)
        return;
    s.polygon_fill = true;
    s.line_type = 1;
    write_attributes();
    close_pe();
    if (type != s.fill_type || parameter != s.fill_parameter) {
        put("FT");
        put_int(type);
        if (type == 10 || type == 11) {
            put(",");
            put_int(parameter);
        }
        s.fill_type = type;
        s.fill_parameter = parameter;
    }
}

void end_polygon()
{
    State& s = state();
    if (s.polygon_fill) {
        // Ends the outline's coordinates before PM2 closes the polygon and FP fills it.
        terminate();
        put("PM2FP");
    }
    if (s.saved_pen >= 0)
        s.pen = s.saved_pen;
    s.saved_pen = -1;
    s.in_polygon = false;
    s.polygon_fill = false;
    // Filling may leave the pen elsewhere, so the next stroke starts with an absolute move.
    s.move_pending = true;
    s.absolute_pending = true;
}

// Sub 3 adds an edge to the outline. Other values start an outline: an absolute move to the first
// point, then PM, which takes the pen position as the polygon's start.
void polygon_point(int sub, Point p)
{
    State& s = state();
    if (sub == 3) {
        write_attributes();
        write_pending_move();
        write_point(p, true);
        return;
    }
    s.absolute_pending = true;
    s.move_pending = false;
    write_point(p, false);
    put("PM");
}

void define_pattern(const kiro::DriverBlock& block)
{
    State& s = state();
    // Cells are read up to word n + 1, so n has to stay below the block's word count.
    const int n = std::min(static_cast<int>(block.count()), block.word_count - 1);
    if (n < 3)
        return;
    const int first = block.int_word(2);
    // The low byte is the fill value 3..10 and gives pattern 1..8; the rest tells whether more
    // cells follow. 260 is 256 + 4: pattern 2, to be continued.
    const int index = (first & 255) - 2;
    if ((first & 255) >= 11 || index < 1)
        return;
    const int width = std::clamp(block.int_word(3), 0, 64);
    const int height = std::clamp(block.int_word(4), 0, 64);
    close_pe();
    // A continuing instruction adds cells to the open RF list, so the header must not be repeated.
    if (!s.pattern_continues) {
        put("RF");
        put_int(index);
        put(",");
        put_int(width);
        put(",");
        put_int(height);
    }
    for (int k = 4; k <= n; ++k) {
        const int cell = block.int_word(k + 1);
        put(",");
        // A cell that names no existing pen is drawn with pen 1.
        put_int(cell < 0 || cell > s.highest_pen ? 1 : cell);
    }
    s.pattern_continues = first / 256 != 0;
    if (!s.pattern_continues)
        put(";");
}

// Fits the label into the frame given by current (start), second (end of the baseline) and third
// (a point giving height and slant). Size, direction, spacing and slant are sent only when they
// have changed.
void text(const kiro::DriverBlock& block)
{
    State& s = state();
    const std::vector<unsigned char> codes = kirodrv::text_operand(block, 127u);
    if (codes.empty())
        return;
    const int n = static_cast<int>(codes.size());
    std::string characters;
    for (const unsigned char c : codes) {
        // A control character could end the label: it goes out as a blank.
        characters.push_back(c < 32 || c == 127 ? ' ' : static_cast<char>(c));
    }
    write_attributes();
    close_pe();
    if (s.move_pending) {
        // Labels start from an absolute position, not from a PE offset.
        s.absolute_pending = true;
        write_pending_move();
    }
    if (s.national != s.national_written || s.font != s.font_written) {
        const auto f = static_cast<std::size_t>(s.font);
        // SD takes pairs of kind and value: 1 symbol set, 2 spacing (0 fixed, for font 7), 5
        // posture, 6 stroke weight, 7 typeface. Size is left out because SI sets it below.
        put("SD1,");
        put_int(kSymbolSets[static_cast<std::size_t>(s.national)]);
        put(",2,");
        put_int(s.font == 7 ? 0 : 1);
        put(",5,");
        put_int(s.font == 3 ? 1 : 0);
        put(",6,");
        put_int(s.font == 4 || s.font == 6 ? 3 : 0);
        put(",7,");
        put_int(kTypefaces[f]);
        put("SS");
        s.national_written = s.national;
        s.font_written = s.font;
    }
    const double dx = static_cast<double>(s.second.x - s.current.x);
    const double dy = static_cast<double>(s.second.y - s.current.y);
    const double tx = static_cast<double>(s.third.x - s.current.x);
    const double ty = static_cast<double>(s.third.y - s.current.y);
    const double L = std::hypot(dx, dy);
    // With a baseline shorter than one unit there is no direction and L could be a zero divisor.
    // Nothing is printed, but the position still moves on.
    if (L >= 1.0) {
        const double cross = dx * ty - dy * tx;
        // SI wants centimetres, 400 units each. Ten characters over 4000 units at factor 0.67
        // become 0.67 cm wide.
        const double width = L / n * s.width_factor / 400.0;
        // The cross product over L is the height at right angles to the baseline, so a slanted
        // frame does not make the letters taller.
        const double height = std::fabs(cross) / L * s.height_factor / 400.0;
        if (std::fabs(width - s.char_width) > 0.0005 || std::fabs(height - s.char_height) > 0.0005) {
            put("SI");
            put_real(width);
            put(",");
            put_real(height);
            s.char_width = width;
            s.char_height = height;
        }
        double ddx = dx, ddy = dy;
        const double larger = std::max(std::fabs(dx), std::fabs(dy));
        // DI needs just the ratio of the components, so a long baseline is scaled to 127: (4000,
        // 0) becomes (127, 0).
        if (larger > 127.0) {
            ddx = dx / larger * 127.0;
            ddy = dy / larger * 127.0;
        }
        const long ix = to_units(ddx), iy = to_units(ddy);
        if (std::labs(ix - s.dir_x) > 1 || std::labs(iy - s.dir_y) > 1) {
            put("DI");
            put_int(ix);
            put(",");
            put_int(iy);
            s.dir_x = ix;
            s.dir_y = iy;
        }
        if (s.width_factor != 0.0) {
            // Extra space as a share of the character width: at factor 0.67 it is 0.03 / 0.67,
            // sent as "ES.045".
            const double extra = (0.7 - s.width_factor) / s.width_factor;
            if (std::fabs(extra - s.extra_space) > 0.0005) {
                put("ES");
                put_real(extra);
                s.extra_space = extra;
            }
        }
        // Tangent of the lean: 0 when third is square to the baseline, 1 for a lean of 45 degrees.
        // A value below 0.01 goes out as a bare SL, which means upright.
        const double slant = cross != 0.0 ? (dx * tx + dy * ty) / cross : 0.0;
        if (slant != s.slant) {
            put("SL");
            if (std::fabs(slant) >= 0.01)
                put_real(slant);
            s.slant = slant;
        }
        if (s.output.size() + characters.size() + 6 >= kBufferSize)
            write_buffer();
        put("LB");
        put(characters);
        put_char(kLabelEnd);
    }
    s.current = s.second;
    s.last = s.second;
    s.move_pending = false;
    // Where the plotter's pen stops after a label depends on its font, so the next point must not
    // be an offset.
    s.absolute_pending = true;
}

// Ends a page; value 255 marks the last one. Without PCL, PG ejects the page. With PCL, the
// printer leaves HP-GL/2 and then gets a form feed and the way back in, or a reset at the end.
void page_end(int value)
{
    State& s = state();
    if (!s.pcl) {
        write_point({0, 0}, false);
        terminate();
        if (value == 255)
            put("SP");
        put("PG;");
    } else {
        close_pe();
        put_char(kEsc);
        put("%0A");
        if (value < 255) {
            put_char(12);
            put_char(kEsc);
            put("%0B");
        } else {
            put_char(kEsc);
            put("E");
        }
    }
    forget_attributes();
    put("\r\n");
    write_buffer();
}

// Receives the decoded instructions. It has no data of its own; its methods change the shared
// State, and the drawing ones call the functions above.
class Instructions final : public kirodrv::InstructionSink {
public:
    void marker_size(double fraction) override
    {
        State& s = state();
        s.marker_size = s.u * fraction;
        // A size under 5 units would hardly be visible, so the default of 80 units (2 mm) is used.
        if (s.marker_size < 5.0)
            s.marker_size = 80.0;
    }
    void character_factors(double width, double height) override
    {
        state().width_factor = width;
        state().height_factor = height;
    }
    void viewport(const std::array<double, 4>& frame) override
    {
        state().viewport = frame;
        // The mapping needs both frames, so it is left to the window that follows or to the next
        // segment begin.
        state().scale_valid = false;
    }
    void window(const std::array<double, 4>& frame) override
    {
        state().window = frame;
        compute_scale();
    }

    void move(double x, double y) override
    {
        State& s = state();
        const Point p = map_point(x, y);
        // Moves write nothing unless a filled polygon is open; there each move must start an
        // outline at once.
        s.current = p;
        if (s.in_polygon && s.polygon_fill)
            polygon_point(0, p);
        else
            s.move_pending = true;
    }
    void draw(double x, double y) override
    {
        State& s = state();
        const Point p = map_point(x, y);
        if (s.in_polygon && s.polygon_fill)
            polygon_point(3, p);
        else
            draw_to(p);
        // Set after drawing, because a pending move inside draw_to() or polygon_point() still
        // needs the old position.
        s.current = p;
    }
    void text_end(double x, double y) override { state().second = map_point(x, y); }
    void text_up(double x, double y) override { state().third = map_point(x, y); }
    void text(const kiro::DriverBlock& block) override { kirohp2::text(block); }

    void marker(int type) override { kirohp2::marker(type); }
    void line_type(int value) override
    {
        State& s = state();
        // Kinds 3 and up keep three digits, for length and minus sign: 1125 becomes 125. Lower
        // kinds have no pattern, so their other digits are dropped.
        s.line_type = kind_of(value) >= 3 ? value % 1000 : kind_of(value);
        if (kind_of(value) == 2)
            s.line_type_written = -1;
    }
    void page(int value) override { page_end(value); }
    void arc(int, int value) override { kirohp2::arc(value); }
    void polygon(int value) override
    {
        State& s = state();
        if (s.colour_mode == 2)
            return;
        // While a polygon is open, the next call ends it whatever its value; otherwise a value
        // other than 0 begins one.
        if (s.in_polygon)
            end_polygon();
        else if (value != 0)
            begin_polygon(value);
    }
    void national_set(int value) override
    {
        if (value <= 11)
            state().national = value;
    }
    void font(int value) override { state().font = value < 8 ? value : 0; }
    void segment(std::int32_t number) override
    {
        State& s = state();
        // A segment begins with default attributes and an absolute point, so it does not depend on
        // the one before. The written values stay, which avoids sending unchanged settings again.
        if (number >= 1) {
            if (!s.scale_valid)
                compute_scale();
            s.type_scale = 1.0;
            s.line_type = 1;
            s.width = 0.2;
            s.pen = 1;
            s.colour = 1;
            s.absolute_pending = true;
        } else {
            // A number below 1 ends the PE, lifts the pen and hands the buffered bytes on.
            close_pe();
            if (s.relative_written)
                put("PU;");
            write_buffer();
        }
    }

    void colour(int index) override
    {
        State& s = state();
        s.pen = index >= 0 && index <= s.highest_pen ? index : 1;
        // Kept apart from the pen: in mode 0 colour 5 is drawn with pen 1, but polygons take the
        // shading of entry 5.
        s.colour = index >= 0 && index <= 255 ? index : 1;
    }
    void colour_table(const kiro::DriverBlock& block) override
    {
        const int n = std::min(static_cast<int>(block.count()), block.word_count - 1);
        if (n < 1)
            return;
        std::vector<std::array<int, 3>> colours;
        // Word 2 is the first index and the triples start at word 3, so n = 4 holds exactly one.
        // An incomplete triple at the end is dropped.
        for (int k = 1; k + 2 < n; k += 3)
            colours.push_back({std::clamp(block.int_word(k + 2), 0, 255), std::clamp(block.int_word(k + 3), 0, 255),
                               std::clamp(block.int_word(k + 4), 0, 255)});
        define_colours(block.int_word(2), colours);
    }
    void pattern(const kiro::DriverBlock& block) override
    {
        if (state().colour_mode != 2)
            define_pattern(block);
    }

    void width_tenths(int value) override
    {
        // Steps of 0.2 mm by whole tens: 34 gives 3 * 0.2 = 0.6, below 10 gives 0.2, and 5.0 is
        // the ceiling.
        state().width = value / 10 == 0 ? 0.2 : std::min(value / 10 * 0.2, 5.0);
    }
    void type_scale(int value) override { state().type_scale = value == 0 ? 1.0 : value / 10.0; }
};

Instructions g_instructions;

void instruction(kiro::DriverBlock& block) { kirodrv::decode_instruction(block, g_instructions); }

constexpr kirodrv::FileDriver kDriver = {
    .open = open_plot,
    .describe = describe,
    .flush = write_buffer,
    .tool_data = tool_data,
    .instruction = instruction,
    .is_open = [] { return state().open; },
    .status = [] { return state().output.status; },
};

}  // namespace

std::string format_int(long value) { return std::to_string(value); }

std::string format_real(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Adding half a thousandth before cutting rounds to three decimals; the cap keeps the whole
    // part within long.
    const double v = std::min(std::fabs(value), 1e8) + 0.0005;
    const auto i = static_cast<long>(std::trunc(v));
    const auto f = static_cast<long>(std::trunc((v - static_cast<double>(i)) * 1000.0));
    std::string text = value < 0.0 ? "-" : "";
    // A zero whole part is left out and one decimal is always kept: -0.25 gives "-.25" and 5 gives
    // "5.0".
    if (i > 0)
        text += std::to_string(i);
    text += '.';
    text += static_cast<char>('0' + f / 100);
    if (f % 100 != 0)
        text += static_cast<char>('0' + f / 10 % 10);
    if (f % 10 != 0)
        text += static_cast<char>('0' + f % 10);
    return text;
}

std::string format_pe(long value)
{
    // The sign goes into the lowest bit, as PE requires: 5 becomes 10 and -5 becomes 11.
    unsigned long u = value >= 0 ? 2ul * static_cast<unsigned long>(value) : 2ul * static_cast<unsigned long>(-value) + 1;
    std::string text;
    // Base-32 digits, lowest first. Codes 63..94 mean more digits follow and 95..126 end the
    // number, so no separator is needed. 100 becomes 200 = 6 * 32 + 8, written "Ge".
    while (u > 31) {
        text += static_cast<char>(63 + u % 32);
        u /= 32;
    }
    text += static_cast<char>(95 + u);
    return text;
}

void DRV093(int function_code) { kirodrv::serve_file_driver(function_code, kDriver); }

void reset_for_tests() { state() = State{}; }

}  // namespace kirohp2
