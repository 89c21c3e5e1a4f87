// The HP-GL pen-plotter driver: models and paper, the plotter's on/off and
// handshake sequences, read-back with time limits, positioning, line types,
// pens and pages, markers, labels with national characters, end of plot.

#include "graphics/drivers/hpgl/drvhpgl.h"

#include "graphics/drivers/common/kirodrv.h"
#include "graphics/drivers/hpgl2/drv093.h"
#include "graphics/kernel/kiro.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kirohpgl {

namespace {

// Turns picture instructions into HP-GL text for several plotter models, all through one shared
// state that opening a plot resets. The entry routes controls, instructions and the close; the
// instruction sink records moves and attributes, and the drawing routines write them out only when
// something is drawn. Before drawing, the plotter is switched on and a waiting page or pen change
// is carried out. The state remembers what was last written, so that repeated settings are left
// out. When the plotter can be read, its replies supply the plot area and pace page changes;
// otherwise tables by model and paper are used.
constexpr std::size_t kBufferSize = 228;
constexpr char kEsc = 27;
constexpr char kLabelEnd = 7;
constexpr int kReplyWaitMs = 5000;

struct Point {
    long x = 0;
    long y = 0;
};

// How the next coordinate must be written: as a full PA, as a new PR instruction, or as two more
// numbers in the PR list already begun. After any other instruction the list cannot simply be
// continued.
enum class Positioning { absolute_pending, needs_pr, relative };

struct State {
    bool open = false;
    int code = 80;
    // Compared by size throughout: up to 7475 markers are drawn as strokes, from 7550 labels get
    // their own spacing, and from 7580 the origin lies at the centre of the sheet. A new model
    // number must fall on the right side of each such test.
    int model = 7550;
    int pens = 8;
    // True when option 3 is 0. Without it no status is asked for, and the waits for a digitised
    // point return at once.
    bool read_back = false;
    int paper = 3;
    bool roll = false;
    bool option_7440 = false;
    bool pattern_mode = false;
    kirodrv::Output output{kBufferSize};  // file descriptor 1 until the plot opens

    bool on = false;
    bool pen_down = false;
    Positioning positioning = Positioning::absolute_pending;
    // The point last written, from which the PR steps are counted; it must change with every
    // coordinate sent.
    Point last;
    // -1 matches no pen, so the next pen change always writes its SP.
    int current_pen = -1;
    int pen = 1;
    bool pen_change = false;
    bool page_change = false;
    bool manual_pen = false;
    bool segment_open = false;

    Point p1, p2;
    // Plotter units to one unit of the drawing area, normally the shorter side of the plot area.
    double s = 1.0;
    double offset_x = 0.0, offset_y = 0.0;
    double aspect_x = 1.0, aspect_y = 1.0;
    // The length of the drawing area's side in metres: 0.000025 a unit times 7600 units gives
    // 0.19.
    double metres = 0.000025;
    std::array<double, 4> window{1.0, 0.5, 1.0, 0.5};
    std::array<double, 4> viewport{1.0, 0.5, 1.0, 0.5};

    // The start, baseline end and upper point of the next text, in plotter units. The first is
    // also the picture's current point, which may differ from where the pen stands.
    Point current, second, third;
    // The current point has not been sent yet; the next line or label goes there first with the
    // pen up.
    bool move_pending = false;

    int line_type = 1;
    double type_scale = 1.0;
    double base_length = 2.0;
    // No LT instruction equals "?", so it forces the next line to write its type.
    std::string lt_written = "?";
    double marker_size = 80.0;
    double width_factor = 0.67, height_factor = 0.5;
    // Sizes, directions and spacings start at values no label produces, so the first label writes
    // them all.
    double si_w = -1.0, si_h = -1.0;
    long di_x = 0x7fffffff, di_y = 0x7fffffff;
    double es_a = -1e9, es_b = -1e9;
    double slant = 0.0;
    bool slant_written = false;
    bool marker_direction = false;  // the direction is not horizontal
    int national = 1;
    int cs_written = -1;
    bool alternate = false;  // "SA" selected

    Point digitised;
    int digitised_pen = 0;
};

// One state serves all five driver entries, so only one plot can be open at a time.
State g_state;
PlotterLink g_link;

State& state() { return g_state; }

std::string fmt_int(long v) { return kirohp2::format_int(v); }
std::string fmt_real(double v) { return kirohp2::format_real(v); }

// --- Output ------------------------------------------------------------------------

void write_buffer() { state().output.flush(); }
void put(std::string_view text) { state().output.put(text); }

void put_char(char c) { put(std::string_view(&c, 1)); }

void pause(int ms)
{
    if (g_link.pause)
        g_link.pause(ms);
    else
        kiro::SleepMillis(ms);
}

// One reply parsed into at most four numbers; false when none came.
bool read_reply(std::array<long, 4>& numbers, int& count)
{
    State& s = state();
    write_buffer();
    // Cleared on each call, so a caller that tests a bit of the first number sees 0 when the reply
    // had none.
    numbers = {};
    count = 0;
    std::string line;
    bool got = false;
    if (g_link.read_reply) {
        got = g_link.read_reply(s.output.fd, line);
    } else {
        // The line is polled first, so a silent plotter cannot block the read.
        pollfd p{s.output.fd == 1 ? 0 : s.output.fd, POLLIN, 0};
        got = ::poll(&p, 1, kReplyWaitMs) == 1 && (p.revents & POLLIN) != 0 &&
              kiro::ReadLineChars(s.output.fd, line, 80) > 0;
    }
    if (!got) {
        s.output.status = kNoAnswer;
        return false;
    }
    // Success with a count of 0, which is why callers needing numbers test the count as well.
    if (line.empty() || line[0] == 6)
        return true;  // an acknowledgement: no numbers
    bool negative = false, in_number = false;
    for (const char c : line) {
        if (c >= '0' && c <= '9') {
            if (!in_number) {
                // A fifth number ends the parse before in_number is set, so the sign step after
                // the loop leaves the fourth alone.
                if (count == 4)
                    break;
                in_number = true;
                ++count;
            }
            long& n = numbers[static_cast<std::size_t>(count - 1)];
            // The cap keeps the next step, at most 999999999, inside a 32-bit long.
            n = std::min(n * 10 + (c - '0'), 99999999L);
        } else {
            // The sign is applied when the number ends: "12,-34" gives 12 and -34. It is then
            // dropped, so that it does not reach the following number.
            if (in_number && negative)
                numbers[static_cast<std::size_t>(count - 1)] = -numbers[static_cast<std::size_t>(count - 1)];
            if (in_number)
                negative = false;
            in_number = false;
            if (c == '-')
                negative = true;
        }
    }
    if (in_number && negative)
        numbers[static_cast<std::size_t>(count - 1)] = -numbers[static_cast<std::size_t>(count - 1)];
    return true;
}

// Asks `question` until the status has the wanted bits; false when the
// plotter stopped answering or the limit passed.
bool wait_status(std::string_view question, const std::function<bool(long)>& ready)
{
    State& s = state();
    // Each turn asks afresh and waits half a second if the answer is not yet the wanted one. An
    // acknowledgement without numbers counts as not ready, while a missing reply ends the wait at
    // once.
    for (int poll_count = 0; poll_count < kMaxPolls; ++poll_count) {
        put(question);
        std::array<long, 4> n{};
        int count = 0;
        if (!read_reply(n, count))
            return false;
        if (count >= 1 && ready(n[0]))
            return true;
        pause(500);
    }
    s.output.status = kNoAnswer;
    return false;
}

// Does nothing while the plotter is on, so every drawing routine may call it first. The 7440 gets
// no escape sequence, but its flag is set all the same.
void plotter_on()
{
    State& s = state();
    if (s.on)
        return;
    if (s.read_back)
        pause(500);
    if (s.model != 7440) {
        put_char(kEsc);
        put(".(");
    }
    s.on = true;
}

void plotter_off()
{
    State& s = state();
    if (s.model != 7440) {
        put_char(kEsc);
        put(".)");
    }
    s.on = false;
    write_buffer();
}

// On standard output the plotter is switched off after each burst, so that other text sent there
// is not taken as plot data. With a descriptor of its own it stays on, and only the buffer goes
// out.
void off_or_flush()
{
    if (state().output.fd == 1)
        plotter_off();
    else
        write_buffer();
}

// --- Positioning ------------------------------------------------------------------------

void position(Point p, bool down)
{
    State& s = state();
    // The pen instruction goes out before the coordinates, so the pen is already up or down for
    // the whole step. A waiting PA stays waiting, as it needs no list to continue.
    if (down != s.pen_down) {
        put(down ? "PD" : "PU");
        s.pen_down = down;
        // A relative list cannot go on after another instruction.
        if (s.positioning == Positioning::relative)
            s.positioning = Positioning::needs_pr;
    }
    // From a pending PA, the points 100,100 then 150,120 then 160,120 with an unchanged pen give
    // "PA100,100", "PR50,20" and ",10,0".
    switch (s.positioning) {
    case Positioning::absolute_pending:
        put("PA" + fmt_int(p.x) + "," + fmt_int(p.y));
        s.positioning = Positioning::needs_pr;
        break;
    case Positioning::needs_pr:
        put("PR" + fmt_int(p.x - s.last.x) + "," + fmt_int(p.y - s.last.y));
        s.positioning = Positioning::relative;
        break;
    case Positioning::relative:
        put("," + fmt_int(p.x - s.last.x) + "," + fmt_int(p.y - s.last.y));
        break;
    }
    s.last = p;
}

// An instruction other than a relative step follows.
void end_relative()
{
    State& s = state();
    if (s.positioning == Positioning::relative)
        s.positioning = Positioning::needs_pr;
}

Point map_point(double x, double y)
{
    // Scales about the window's centre into the viewport, then to plotter units. With window and
    // viewport both of width 1 and centre 0.5, x = 0.25 at scale 7600 and no offset gives 1900.
    const State& s = state();
    const auto& w = s.window;
    const auto& v = s.viewport;
    const auto map = [](double c, double vw, double vc, double ww, double wc, double off, double scale) {
        // A window of no width gives 0 and skips the division. The clamp keeps the value within
        // what a long can hold before the conversion, and a result that is not finite becomes 0.
        const double r = ww == 0.0 ? 0.0 : scale * (vc + vw * (c - wc) / ww) + off;
        return static_cast<long>(std::isfinite(r) ? std::clamp(r, -1e8, 1e8) : 0.0);
    };
    return {map(x, v[0], v[1], w[0], w[1], s.offset_x, s.s), map(y, v[2], v[3], w[2], w[3], s.offset_y, s.s)};
}

// --- Digitising and the plot area ------------------------------------------------------

void wait_digitised()
{
    // Lifts the pen, lets the operator enter a point, and waits until bit 4 of the status says
    // that one is there. The pen changes use the same wait as a pause for handling pens and paper,
    // so the point itself matters only to the input controls. Point and pen keep their old values
    // when no complete answer comes.
    State& s = state();
    if (!s.read_back)
        return;
    if (s.pen_down) {
        put("PU");
        s.pen_down = false;
        end_relative();
    }
    put("DP;");
    if (!wait_status("OS;", [](long st) { return (st & 4) != 0; }))
        return;
    put("OD;");
    std::array<long, 4> n{};
    int count = 0;
    if (read_reply(n, count) && count >= 3) {
        s.digitised = {n[0], n[1]};
        s.digitised_pen = static_cast<int>(n[2]);
    }
}

void plot_area()
{
    State& s = state();
    s.p1 = {0, 0};
    bool asked = false;
    if (s.read_back && s.model >= 7550) {
        std::array<long, 4> n{};
        int count = 0;
        put_char(kEsc);
        put(".L");
        // The numbers are not used, but the answer must be read, or it would be taken as the reply
        // to the next question.
        read_reply(n, count);
        put_char(kEsc);
        put(".O");
        // Waits only if the first status is not already right: both bits of 0x30 clear and bit 8
        // set.
        if (read_reply(n, count) && count >= 1 && (((n[0] & 0x30) != 0) || (n[0] & 8) == 0)) {
            const std::string question = std::string(1, kEsc) + ".O";
            wait_status(question, [](long st) { return (st & 0x30) == 0 && (st & 8) != 0; });
        }
        put("OH;");
        // All four numbers are needed; with fewer, the tables below supply the area.
        if (read_reply(n, count) && count >= 4) {
            s.p1 = {n[0], n[1]};
            s.p2 = {n[2], n[3]};
            asked = true;
        }
    }
    if (!asked) {
        const bool a4 = s.paper == 4;
        switch (s.model) {
        // clang-format off
        case 7475: s.p2 = a4 ? Point{11040, 7721} : Point{16158, 11040}; break;
        case 7550: s.p2 = a4 ? Point{10870, 7600} : Point{15970, 10870}; break;
        case 7440: case 7470: s.p2 = {7649, 7649}; break;  // a fixed unit scale
        default:
            switch (s.paper) {
            case 0: s.p2 = {22790, 16340}; break;
            case 1: s.p2 = {15720, 11360}; break;
            case 2: s.p2 = s.model == 7580 ? Point{10880, 7860} : Point{7475, 11385}; break;
            case 3: s.p2 = {7380, 5430}; break;
            case 4: s.p2 = {3300, 5430}; break;
            // Any other paper number holds width and height in centimetres, two digits for the
            // height. 5943 gives 59 and 43, half sides of 11800 and 8600 units, and with the
            // corners mirrored about the origin a sheet 23600 units wide, which is 59 cm at 400
            // units each.
            default: s.p2 = {200 * (s.paper / 100), 200 * (s.paper % 100)}; break;
            }
            s.p1 = {-s.p2.x, -s.p2.y};
            break;
            // clang-format on
        }
    }
    const double width = static_cast<double>(s.p2.x - s.p1.x);
    const double height = static_cast<double>(s.p2.y - s.p1.y);
    // The shorter side becomes the unit square, so the longer side's aspect is above 1: a 10870 by
    // 7600 area gives 1.43 and 1. The lower bound of 1 keeps the divisions below from meeting
    // zero.
    s.s = s.model == 7440 || s.model == 7470 ? 7649.0 : std::max(std::min(width, height), 1.0);
    const bool centred = s.model >= 7580;
    s.offset_x = centred ? static_cast<double>(s.p1.x) : 0.0;
    s.offset_y = centred ? static_cast<double>(s.p1.y) : 0.0;
    s.aspect_x = width / s.s;
    s.aspect_y = height / s.s;
    s.metres = (s.model == 7475 ? 1.0 / 40200.0 : 0.000025) * s.s;
    if (!s.pattern_mode)
        s.base_length = 2.0;
    else if (s.model <= 7550)
        s.base_length = s.p2.y <= 10000 ? 1.623 : 1.099;
    else {
        const double w = width / 400.0, h = height / 400.0;  // centimetres
        // Makes the pattern length shrink as the sheet grows: 59 by 43 cm leaves 56 and 40, a
        // diagonal of about 68.8, and so a length of about 0.73. The lower bound of 1 covers very
        // small sheets.
        s.base_length = 50.0 / std::max(std::sqrt((w - 3) * (w - 3) + (h - 3) * (h - 3)), 1.0);
    }
}

// --- Pens and pages -------------------------------------------------------------------------

void select_pen()
{
    State& s = state();
    if (!s.pen_change && !s.page_change)
        return;
    if (s.model >= 7550 && s.pen_down) {
        put("PU");
        s.pen_down = false;
        end_relative();
    }
    // Models up to 7475 that cannot be read get no page step, since there is no way to wait for
    // the new sheet.
    if (s.page_change && !(s.model <= 7475 && !s.read_back)) {
        if (s.model >= 7550 && s.roll) {
            put(s.model == 9001 ? "AH;" : "PG;");
            if (s.read_back) {
                const std::string question = std::string(1, kEsc) + ".O";
                wait_status(question, [](long st) { return (st & 4) != 0; });
            }
        } else if (s.model == 7550) {
            put("PG1;");
        } else if (s.model >= 7580) {
            put("NR;");
        }
        if (s.model >= 7550) {
            // The new sheet may have other limits, so the area is worked out again and the next
            // point is absolute.
            s.positioning = Positioning::absolute_pending;
            plot_area();
        } else {
            s.current_pen = -1;
            position({0, 0}, false);
            wait_digitised();
        }
    }
    s.page_change = false;
    if (s.pen_change && s.pen != s.current_pen) {
        // A pen put in by hand must be taken out by hand before another can be selected.
        if (s.model == 7470 && s.manual_pen)
            wait_digitised();
        if (s.model == 7440 || s.model == 7475)
            position({0, 0}, false);
        else if (s.model == 7470)
            position({0, 3820}, false);
        end_relative();
        // The 7470 is treated as having two pens of its own. For a higher number SP alone puts the
        // present pen away, and the wait gives the operator time to mount the other.
        if (s.model == 7470 && s.pen > 2) {
            put("SP");
            wait_digitised();
            s.manual_pen = true;
        } else {
            put("SP" + fmt_int(s.pen));
            s.manual_pen = false;
        }
        s.current_pen = s.pen;
    }
    s.pen_change = false;
    // These models have moved away from the drawing, so the current point must be sent again
    // before the next line.
    if (s.model <= 7475) {
        s.move_pending = true;
        s.positioning = Positioning::absolute_pending;
    }
}

void write_line_type()
{
    State& s = state();
    // The units digit picks the pattern, the rest gives the length. Type 2 is written as solid,
    // because draw_to makes its dots with the pen.
    const int t = s.line_type == 2 ? 1 : s.line_type;
    const int m = t % 10;
    int k = t / 10;
    std::string lt = "LT";
    if (m >= 3 && m <= 8) {
        static constexpr std::array<int, 6> kPatterns = {1, 2, 5, 3, 4, 6};
        const int pattern = kPatterns[static_cast<std::size_t>(m - 3)];
        // A hundreds part asks for the negative pattern number: type 125 becomes 5 and 12, the 12
        // drops to 2, and the result is pattern -5 with length 2.
        if (s.model >= 7550 && k >= 10) {
            lt += "-";
            k -= 10;
        }
        // Without a length of its own a type takes the base length times the scale. Type 3 at base
        // 2 and scale 1 is pattern 1, halved below to length 1.
        double length = k > 0 ? k : s.base_length * s.type_scale;
        if (k == 0 && m == 3)
            length /= 2.0;
        if (k == 0 && s.pattern_mode && pattern > 3)
            length *= 2.0;
        lt += fmt_int(pattern) + "," + fmt_real(length);
    }
    if (lt != s.lt_written) {
        put(lt);
        end_relative();
        s.lt_written = lt;
    }
}

// Comes before any drawing output, in this order: the page and pen instructions reach the plotter
// only once it is on.
void prepare()
{
    plotter_on();
    select_pen();
}

void draw_to(Point p)
{
    State& s = state();
    prepare();
    // The start of the line must come from the current point, because a pen change in prepare may
    // have moved the pen away.
    if (s.move_pending) {
        position(s.current, false);
        s.move_pending = false;
    }
    write_line_type();
    // Travels with the pen up and lowers it at the end, leaving a dot at the point and no line.
    if (s.line_type == 2)
        position(p, false);
    position(p, true);
}

// --- Markers and labels --------------------------------------------------------------------

constexpr std::string_view kMarkerLetters = "OCHDEAFBLGIJKNM";

struct Stroke {
    int pen, dx, dy;
};
const std::array<std::vector<Stroke>, 8> kStrokes = {{
    {{0, 1, 1}, {1, 1, 3}, {1, 3, 3}, {1, 3, 1}, {1, 1, 1}},
    {{0, 0, 0}, {1, 4, 0}, {1, 2, 4}, {1, 0, 0}},
    {{0, 2, 0}, {1, 4, 4}, {1, 0, 4}, {1, 2, 0}},
    {{0, 2, 0}, {1, 2, 4}, {0, 0, 2}, {1, 4, 2}},
    {{0, 0, 0}, {1, 4, 4}, {0, 0, 4}, {1, 4, 0}},
    {{0, 0, 0}, {1, 4, 0}, {1, 4, 4}, {1, 0, 4}, {1, 0, 0}},
    {{0, 2, 0}, {1, 4, 2}, {1, 2, 4}, {1, 0, 2}, {1, 2, 0}},
    {{0, 1, 0}, {1, 3, 0}, {1, 4, 1}, {1, 4, 3}, {1, 3, 4}, {1, 1, 4}, {1, 0, 3}, {1, 0, 1}, {1, 1, 0}},
}};

void marker(int type)
{
    State& s = state();
    prepare();
    const Point centre = s.current;
    // Larger models write the marker as one letter of the alternate character set; the others draw
    // its strokes.
    if (s.model > 7475) {
        position(centre, false);
        s.move_pending = false;
        end_relative();
        if (!s.alternate) {
            put("SA");
            s.alternate = true;
        }
        // The letter's height is 4/3 of its width, so 0.3 cm gives 0.4 cm.
        const double w = s.marker_size, h = s.marker_size * 5.0 / 3.75;
        if (std::fabs(w - s.si_w) > 0.01 || std::fabs(h - s.si_h) > 0.01) {
            put("SI" + fmt_real(w) + "," + fmt_real(h));
            s.si_w = w;
            s.si_h = h;
        }
        // A marker stands upright whatever direction the last label had. The remembered direction
        // is changed with it, so that the next slanting label writes its own again.
        if (s.marker_direction || s.di_x != 127 || s.di_y != 0) {
            put("DI20.0,.0");
            s.marker_direction = false;
            s.di_x = 127;
            s.di_y = 0;
        }
        if (s.slant_written && s.slant != 0.0) {
            put("SL");
            s.slant = 0.0;
        }
        put("LB");
        put_char(kMarkerLetters[static_cast<std::size_t>(type >= 0 && type <= 14 ? type : 0)]);
        put_char(kLabelEnd);
        // A label moves the pen by the plotter's own rules, so a relative step could not be
        // reckoned from here.
        s.positioning = Positioning::absolute_pending;
        return;
    }
    const double half = s.marker_size / 2.0;
    const auto shape = [&](int n) {
        for (const Stroke& st : kStrokes[static_cast<std::size_t>(n)]) {
            // Grid 2 falls on the centre: at size 80, grid 0 lies 80 units before it and grid 4
            // lies 80 after, so the marker is 160 units wide.
            const Point p{centre.x - static_cast<long>(s.marker_size) + static_cast<long>(st.dx * half),
                          centre.y - static_cast<long>(s.marker_size) + static_cast<long>(st.dy * half)};
            if (st.pen == 0)
                position(p, false);
            else
                position(p, true);
        }
    };
    write_line_type();
    if (type == 8) {
        shape(3);
        shape(4);
    } else {
        shape(type >= 0 && type < 8 ? type : 0);
    }
    // The strokes left the pen on the outline; the next line starts from the centre again.
    s.current = centre;
    s.move_pending = true;
}

int charset_number(int national)
{
    const State& s = state();
    static constexpr std::array<int, 12> kModern = {0, 0, 32, 30, 33, 34, 35, 36, 37, 38, 39, 31};
    static constexpr std::array<int, 12> kOld = {0, 0, 3, 3, 2, 2, 0, 2, 4, 4, 3, 2};
    // The newer numbering sends the national set itself to the plotter; with the older one,
    // label_text may have to build the letters. Set 4 is 33 in the one and 2 in the other.
    const bool modern = s.model >= 7475 || (s.model == 7440 && s.option_7440);
    return (modern ? kModern : kOld)[static_cast<std::size_t>(std::clamp(national, 0, 11))];
}

// Base and accent per national set for ' @ [ \ ] ^ ` { | } ~ ("=" unchanged).
constexpr std::string_view kNationalKeys = "'@[\\]^`{|}~";
using Replacements = std::array<std::string_view, 11>;
// Each row follows the order of kNationalKeys. For set 4, '[' is key 2 and becomes "A{", two
// characters in the label. Sets without replacements give a null pointer, which the caller tests.
const Replacements* replacements(int set)
{
    static const std::array<Replacements, 12> kTable = {{
        {},
        {},
        {"=", "=", "\\", "[", "A|", " ", "=", "^", "]", "a~", " "},
        {"=", "=", "A{", "O{", "A|", " ", "=", "a}", "o}", "a~", " "},
        {"~", "=", "A{", "O{", "U{", " ^", " `", "a}", "o}", "u}", " "},
        {"~", "a`", " |", "=", " ", " ^", " `", "e'", "u`", "e`", " }"},
        {},
        {"~", "=", " |", "=", "e'", " ^", "u`", "a`", "o`", "e`", "i`"},
        {" '", "=", "\\", "N|", "#", " ^", "=", " ", "n~", "c", " ~"},
        {" '", "=", "A|", "C", "O|", " ^", "=", "a~", "c", "o~", " "},
        {"=", "=", "A{", "O{", "A|", " ", "=", "a}", "o}", "a~", " "},
        {"~", "E", "A{", "O{", "A|", "U{", "e'", "a}", "o}", "a|", "u}"},
    }};
    if (set < 2 || set > 11 || set == 6)
        return nullptr;
    return &kTable[static_cast<std::size_t>(set)];
}

std::string label_text(const std::string& characters)
{
    const State& s = state();
    const int cs = charset_number(s.national);
    // Only the older character sets 2 to 4 need composed letters; under any other number the
    // characters pass unchanged.
    const bool accents = cs >= 2 && cs <= 4;
    std::string text;
    for (char c : characters) {
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';  // a control character could end the label
        if (accents) {
            if (c == '#' && (s.national == 8 || s.national == 9)) {
                text += ' ';
                continue;
            }
            if (c == '_') {
                text += " _";
                continue;
            }
            const std::size_t key = kNationalKeys.find(c);
            if (const Replacements* r = replacements(s.national); r != nullptr && key != std::string_view::npos) {
                const std::string_view with = (*r)[key];
                text += with == "=" ? std::string(1, c) : std::string(with);
                continue;
            }
        }
        text += c;
    }
    return text;
}

void label(const kiro::DriverBlock& block)
{
    State& s = state();
    const std::vector<unsigned char> codes = kirodrv::text_operand(block, 127u);
    if (codes.empty())
        return;
    const int n = static_cast<int>(codes.size());
    const std::string characters(codes.begin(), codes.end());
    // Comes before the settings below, since a pen change may move the pen and make the start
    // point be sent again.
    prepare();
    const int cs = charset_number(s.national);
    if (cs != s.cs_written) {
        end_relative();
        put("CS" + fmt_int(cs));
        s.cs_written = cs;
    }
    if (s.move_pending || s.positioning == Positioning::absolute_pending) {
        position(s.current, false);
        s.move_pending = false;
    }
    if (s.pen_down) {
        put("PU");
        s.pen_down = false;
    }
    end_relative();
    const double dx = static_cast<double>(s.second.x - s.current.x);
    const double dy = static_cast<double>(s.second.y - s.current.y);
    const double ux = static_cast<double>(s.third.x - s.current.x);
    const double uy = static_cast<double>(s.third.y - s.current.y);
    const double L = std::hypot(dx, dy);
    // A baseline shorter than one unit has no direction, so nothing is written, though the current
    // point still moves to the text's end.
    if (L >= 1.0) {
        if (s.model >= 7550 && s.alternate) {
            put("SS");
            s.alternate = false;
        }
        const double cross = dx * uy - dy * ux;
        // The cross product over the length is the height at right angles to the baseline, so a
        // slanted upper point does not make the letters taller. 800 units at factor 0.5 give 1 cm.
        const double h = std::fabs(cross) / L * s.height_factor / 400.0;
        // In centimetres: a baseline of 4000 units for 10 characters at factor 0.67 gives 0.67.
        const double w = L / n * s.width_factor / 400.0;
        if (std::fabs(w - s.si_w) > 0.01 || std::fabs(h - s.si_h) > 0.01) {
            put("SI" + fmt_real(w) + "," + fmt_real(h));
            s.si_w = w;
            s.si_h = h;
        }
        double rx = dx, ry = dy;
        const double larger = std::max(std::fabs(dx), std::fabs(dy));
        // Long baselines are scaled down to 127 with their direction kept: 4000,3000 becomes
        // 127,95 after truncation. The test below ignores a change of one unit, which rounding
        // alone can cause.
        if (larger > 127.0) {
            rx = dx / larger * 127.0;
            ry = dy / larger * 127.0;
        }
        const auto ix = static_cast<long>(rx), iy = static_cast<long>(ry);
        if (std::labs(ix - s.di_x) > 1 || std::labs(iy - s.di_y) > 1) {
            put("DI" + fmt_int(ix) + "," + fmt_int(iy));
            s.di_x = ix;
            s.di_y = iy;
            s.marker_direction = iy != 0;
        }
        if (s.model >= 7550 && s.width_factor != 0.0 && s.height_factor != 0.0) {
            // An HP-GL character cell is one and a half times the letter's width and twice its
            // height. These extras make the cell fill the box again: at width factor 0.5 the value
            // is 0.333, and 1.5 times 1.333 is twice the letter's width.
            const double a = 2.0 / (3.0 * s.width_factor) - 1.0, b = 1.0 / (2.0 * s.height_factor) - 1.0;
            if (a != s.es_a || b != s.es_b) {
                put("ES" + fmt_real(a) + "," + fmt_real(b));
                s.es_a = a;
                s.es_b = b;
            }
        }
        // The lean along the baseline over the height: baseline 1000,0 and upper point 200,800
        // give 200000 over 800000, or 0.25.
        const double slant = cross != 0.0 ? (ux * dx + uy * dy) / cross : 0.0;
        if (!s.slant_written || slant != s.slant) {
            put(std::fabs(slant) < 0.01 ? std::string("SL") : "SL" + fmt_real(slant));
            s.slant = slant;
            s.slant_written = true;
        }
        const std::string text = label_text(characters);
        // The 3 counts "LB" and the end character. Emptying the buffer first lets a label that
        // fits it go out in one piece.
        if (s.output.size() + text.size() + 3 > kBufferSize)
            write_buffer();
        put("LB" + text);
        put_char(kLabelEnd);
    }
    // The text counts as ending at its given baseline end, wherever the plotter's pen stops, so a
    // following text joins there.
    s.last = s.second;
    s.current = s.second;
    s.positioning = Positioning::absolute_pending;
}

// --- Open, controls and the end ------------------------------------------------------------

void open_plot(kiro::DriverBlock& block, int code)
{
    State& s = state();
    s = State{};
    s.code = code;
    const std::array<int, 11> option = kirodrv::device_options(block);
    switch (code) {
    // clang-format off
    case 4: s.model = 7475; s.pens = 6; break;
    case 9: s.model = 7470; s.pens = 2; break;
    case 18: s.model = 7580; break;
    case 83: s.model = 7440; break;
    default: s.model = 7550; break;
        // clang-format on
    }
    // The descriptor is the largest of the control word's low 12 bits, option 1 and 1, so without
    // either it is standard output.
    s.output.fd = std::max({block.param(1) & 4095, option[1], 1});
    // The set comes from the open's code word; only 0..11 exist.
    s.national = std::clamp(block.param(3) % 256, 0, 11);
    s.read_back = option[3] == 0;
    s.pattern_mode = option[6] == 0;
    // Paper and exact model are taken from the options only when the plotter cannot be asked.
    if (!s.read_back) {
        if (code == 4 || code == 80)
            s.paper = std::clamp(option[4], 3, 4);
        if (code == 83)
            s.option_7440 = option[4] == 1;
        if (code == 18) {
            s.paper = option[4] < 0 ? 1 : option[4];
            switch (option[5]) {
            // clang-format off
            case 9001: s.model = 9001; s.roll = true; break;
            case 7586: s.model = 7586; s.roll = true; break;
            case -7586: s.model = 7586; break;
            case 7585: s.model = 7585; break;
            default: s.model = 7580; break;
                // clang-format on
            }
            if (s.paper == 0 && s.model == 7580)
                s.paper = 1;
        }
    }
    // The smaller models begin with a page and pen change waiting, so the first drawing call sees
    // to both.
    s.pen_change = s.page_change = s.model <= 7475;
    s.marker_size = s.model > 7475 ? 0.3 : 80.0;  // centimetres for lettered markers, else plotter units
    block.set_param(4, kiro::kKindPlotFile);
    block.set_param(5, 1);
    block.set_param(6, 1);
    s.open = true;

    plotter_on();
    put_char(kEsc);
    put(".I30;;17:");
    // Sent before the pause, so that the plotter has the sequence while the driver waits.
    write_buffer();
    if (s.read_back)
        pause(500);
    put_char(kEsc);
    put(".N;19:");
    put_char(kEsc);
    put(".M;0;10:");
    write_buffer();
    if (s.read_back)
        pause(500);
    std::array<long, 4> n{};
    int count = 0;
    if (s.model == 7550 && s.read_back) {
        put_char(kEsc);
        put(".T;;;;1000:");
        put_char(kEsc);
        put(".L");
        // Read and dropped, so that it does not stand before a later answer.
        read_reply(n, count);
    }
    put("DF");
    // CA5 names the alternate set from which the marker letters are taken.
    if (s.model >= 7550)
        put("AP7CA5");
    // Makes character 7 end a label. It must be the one that label and marker write, or the
    // plotter would go on printing the instructions that follow.
    put("DT");
    put_char(kLabelEnd);
    put("VS;");
    if (s.model == 7440 && s.read_back) {
        put("OO;");
        std::string line;
        if (g_link.read_reply ? g_link.read_reply(s.output.fd, line) : false)
            s.option_7440 = line.size() >= 9 && line[8] == '1';
    }
    bool area = s.model >= 7475;
    if (s.model == 7550)
        put("CV0;");
    if (s.model >= 7580 && s.read_back) {
        put_char(kEsc);
        put(".O");
        if (read_reply(n, count) && (n[0] & 1) != 0) {
            s.roll = true;
        } else {
            // Without the status bit the sheet change and the plot area are put off until the
            // description is asked for.
            s.page_change = s.pen_change = true;
            area = false;
        }
    }
    if (area || s.model < 7475)
        plot_area();
    off_or_flush();
}

void describe(kiro::DriverBlock& block)
{
    State& s = state();
    // A waiting page is carried out first, because it can change the plot area that the answer is
    // computed from.
    if (s.page_change && s.model >= 7550) {
        plotter_on();
        select_pen();
    }
    std::array<int, 24> integers = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 33, 1, 1, 1, 0, s.pens, 0, 0, 0, 0, 0, 0};
    if (s.model == 7470 || (s.model == 7440 && !s.option_7440))
        integers[14] = 0;
    std::array<double, 6> reals = {1.424, 1.0, 10000.0, 0.19125, 0.0001307, 0.6};
    // For a 7550 area of 10870 by 7600 these are aspects 1.43 and 1, 0.19 metres, and 1/7600 for
    // one plotter unit.
    if (s.model != 7440 && s.model != 7470)
        reals = {s.aspect_x, s.aspect_y, 10000.0, s.metres, 1.0 / s.s, 0.6};
    kirodrv::put_description(block, integers, reals);
}

void tool_data(kiro::DriverBlock& block)
{
    State& s = state();
    if (block.param(1) == 2316) {
        plotter_on();
        end_relative();
        put("VS");
        if (block.param(4) > 0)
            put(fmt_int(static_cast<long>(block.real_word(kiro::kFirstReal))));
        if (s.model >= 7550) {
            put("AS");
            if (block.param(4) > 1)
                put(fmt_int(static_cast<long>(block.real_word(kiro::kFirstReal + 1))));
        }
        put(";");
    } else if (block.param(1) == 2324 && block.param(2) > 0) {
        plotter_on();
        // One character comes in each integer word, so the count is held to the words of the
        // block.
        const int n = std::min(block.param(2), kiro::kWords);
        for (int k = 1; k <= n; ++k)
            put_char(static_cast<char>(block.int_word(k)));
        write_buffer();
        if (s.read_back)
            pause(1000);
    }
    if (s.output.fd == 1)
        plotter_off();
    // The characters passed through may have moved the pen, so the next drawing starts with an
    // absolute move.
    s.move_pending = true;
    s.positioning = Positioning::absolute_pending;
}

void control(kiro::DriverBlock& block, int code)
{
    State& s = state();
    const int letter = kirodrv::control_letter(block);
    // Open and file status are answered before the test below, as they must work without an open
    // plot.
    if (letter == '@' % 64) {
        open_plot(block, code);
        return;
    }
    if (letter == 'C' % 64) {
        kirodrv::put_file_status(block, s.output.status);
        s.output.status = 0;
        return;
    }
    if (!s.open)
        return;
    switch (letter) {
    // clang-format off
    case 'A' % 64: describe(block); break;
    // Looks for tool 513 among the given words and answers with its place, or 0 when it is not
    // there or the plotter cannot be read. Finding it also waits for the operator's point, which
    // control 'H' then hands over.
    case 'F' % 64: {
        int found = 0;
        const int n = std::min(block.param(2), kiro::kWords);
        for (int k = 1; k <= n && s.read_back; ++k)
            if (block.int_word(k) == 513) {
                found = k;
                break;
            }
        if (found > 0) {
            prepare();
            wait_digitised();
            s.positioning = Positioning::absolute_pending;
            if (s.output.fd == 1 && !s.segment_open)
                plotter_off();
        }
        block.set_param(3, found);
        break;
    }
    case 'G' % 64: off_or_flush(); break;
    case 'H' % 64:
        if (block.param(1) == 513) {
            block.set_int(1, s.digitised_pen);
            // Undoes the offset and scale of map_point: on an area of scale 7600 without offset,
            // 3800 gives 0.5. Window and viewport are not undone.
            block.set_real(kiro::kFirstReal, static_cast<float>((s.digitised.x - s.offset_x) / s.s));
            block.set_real(kiro::kFirstReal + 1, static_cast<float>((s.digitised.y - s.offset_y) / s.s));
        } else if (block.param(1) == 2325 && block.param(2) > 0) {
            write_buffer();
            std::string line;
            const bool got = g_link.read_reply ? g_link.read_reply(s.output.fd, line)
                                               : kiro::ReadLineChars(s.output.fd, line, 80) >= 0;
            if (!got)
                s.output.status = kNoAnswer;
            // Held to the words asked for, the length of the reply and 80.
            const int m = std::min({block.param(2), static_cast<int>(line.size()), 80});
            for (int k = 0; k < m; ++k)
                block.set_int(k + 1, static_cast<unsigned char>(line[static_cast<std::size_t>(k)]));
        }
        break;
    case 'I' % 64: tool_data(block); break;
    default: break;
        // clang-format on
    }
}

class Instructions final : public kirodrv::InstructionSink {
public:
    void marker_size(double fraction) override
    {
        State& s = state();
        if (s.model > 7475) {
            // Centimetres for the lettered markers: 0.02 of a 0.19 metre area is 0.38. A size
            // under 0.1 falls back to the 0.3 set at the open.
            s.marker_size = fraction * s.metres * 100.0;
            if (s.marker_size < 0.1)
                s.marker_size = 0.3;
        } else {
            // Plotter units for the drawn ones: 0.01 at scale 11040 gives 110.4, and under 5 the
            // size returns to 80.
            s.marker_size = fraction * s.s;
            if (s.marker_size < 5.0)
                s.marker_size = 80.0;
        }
    }
    void character_factors(double width, double height) override
    {
        State& s = state();
        // Smaller models get no ES instruction, so their width stays at 0.67, which nearly fills
        // the plotter's fixed spacing.
        if (s.model >= 7550)
            s.width_factor = width;
        s.height_factor = height;
    }
    void viewport(const std::array<double, 4>& frame) override { state().viewport = frame; }
    void window(const std::array<double, 4>& frame) override { state().window = frame; }

    // Writes nothing, so of several moves in a row only the last reaches the plotter.
    void move(double x, double y) override
    {
        State& s = state();
        s.current = map_point(x, y);
        s.move_pending = true;
        s.positioning = Positioning::absolute_pending;
    }
    void draw(double x, double y) override
    {
        const Point p = map_point(x, y);
        draw_to(p);
        // Set after the drawing, which may first have to return to the old point.
        state().current = p;
    }
    void text_end(double x, double y) override { state().second = map_point(x, y); }
    void text_up(double x, double y) override { state().third = map_point(x, y); }
    void text(const kiro::DriverBlock& block) override { label(block); }

    void marker(int type) override { kirohpgl::marker(type); }
    void line_type(int value) override { state().line_type = value; }
    void page(int value) override
    {
        if (value < 255)
            state().page_change = state().pen_change = true;
    }
    void national_set(int value) override { state().national = std::clamp(value, 0, 11); }
    void segment(std::int32_t number) override
    {
        State& s = state();
        if (number <= 0) {
            // The pen is lifted only while the plotter is on; otherwise the instruction would go
            // out as plain text.
            if (s.on) {
                end_relative();
                put("PU;");
                s.pen_down = false;
            }
            s.segment_open = false;
            off_or_flush();
        } else {
            // A new segment starts with pen 1 and a solid line whatever came before, and with an
            // absolute point, so it does not build on the previous one's last step.
            s.segment_open = true;
            s.positioning = Positioning::absolute_pending;
            s.type_scale = 1.0;
            s.line_type = 1;
            s.pen = 1;
            s.pen_change = true;
        }
    }
    void colour(int pen) override
    {
        State& s = state();
        // A 7470 that can be read accepts pens beyond its own, since select_pen can wait for one
        // to be mounted; elsewhere pen 5 of 2 becomes pen 1.
        const bool manual = s.model == 7470 && s.read_back;
        s.pen = pen >= 0 && (pen <= s.pens || manual) ? pen : 1;
        s.pen_change = true;
    }
    void type_scale(int value) override
    {
        State& s = state();
        s.type_scale = value == 0 ? 1.0 : value / 10.0;
        // Forces the pattern to be written again with its new length.
        if (s.line_type % 10 >= 3)
            s.lt_written = "?";
    }
};

Instructions g_instructions;

void instruction(kiro::DriverBlock& block) { kirodrv::decode_instruction(block, g_instructions); }

// Puts the pen away, ejects or advances the sheet as the model needs, and switches the plotter
// off. Without an open plot it does nothing, so a second close writes nothing more.
void end_plot()
{
    State& s = state();
    if (!s.open)
        return;
    // A pen mounted by hand is left to the operator, so only the buffer is sent.
    if (!(s.model == 7470 && s.manual_pen)) {
        plotter_on();
        end_relative();
        put("SP");
        if (s.model < 7500)
            position({0, 0}, false);
        if (s.model == 7550 || s.model == 7586)
            put("PG");
        else if (s.model == 9001)
            put("AH");
        else if (s.model == 7580 || s.model == 7585)
            put("NR");
        put(";");
        plotter_off();
    }
    write_buffer();
    s.open = false;
}

void entry(int code, int function_code)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    State& s = state();
    if (function_code == kiro::DRVCTL) {
        control(block, code);
        return;
    }
    if (function_code == kiro::DRVCLS) {
        end_plot();
        return;
    }
    if (function_code != kiro::DRVBUF || !s.open)
        return;
    // A block whose count is out of range is passed over, as its operand words could not be relied
    // on.
    if (block.word_count >= 1 && block.word_count <= kiro::kWords)
        instruction(block);
    // The failure stays in the output status, so it is reported with each later instruction until
    // control 'C' clears it.
    if (s.output.status != 0)
        block.status = s.output.status;
}

}  // namespace

void DRV004(int function_code) { entry(4, function_code); }
void DRV009(int function_code) { entry(9, function_code); }
void DRV018(int function_code) { entry(18, function_code); }
void DRV080(int function_code) { entry(80, function_code); }
void DRV083(int function_code) { entry(83, function_code); }

// Replaces the pauses and the reading of replies with the caller's functions; those left empty
// keep the kernel's own calls where a drawing routine has one.
void set_link_for_tests(PlotterLink link) { g_link = std::move(link); }

void reset_for_tests()
{
    state() = State{};
    g_link = PlotterLink{};
}

}  // namespace kirohpgl
