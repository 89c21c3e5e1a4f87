// Text output: character attributes, texts with escape commands, number
// fields, text extents and boxes.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

using kiro::detail::GlyphPoint;
using kiro::detail::State;
using kiro::detail::state;
using kiro::detail::Text;
using kiro::detail::Vector;

constexpr int kRun = 80;
constexpr float kDegrees = 0.017453292f;

// Full means the run has its 80 codes and the line may go on; Return and NewLine end a line, End
// and Error end the text. A text of exactly 80 codes gives Full first and then an empty run with
// End.
enum class RunEnd { Full, Return, NewLine, End, Error };

// A run of at most kRun codes, held in place: a text is read a run at a
// time, and a plot reads many short texts.
class Run {
public:
    void clear() { size_ = 0; }
    // No bound is checked here: Reader::run keeps the size below kRun before it adds a code.
    void push_back(int code) { codes_[size_++] = code; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int operator[](std::size_t k) const { return codes_[k]; }
    // The view points into this run, so it holds only until the run is cleared, refilled or
    // destroyed.
    operator std::span<const int>() const { return {codes_.data(), size_}; }

private:
    std::array<int, kRun> codes_;  // the first size_ are the run's; the rest are never read
    std::size_t size_ = 0;
};

// The effective stroke font: 0-7, a higher number draws as font 0.
int stroke_font()
{
    const int font = state().text.font;
    return font > 7 ? 0 : font;
}

// Fonts above 0 in stroke mode advance by the width of each glyph; font 0 and device characters
// advance by the full character width.
bool proportional() { return state().text.mode == 1 && stroke_font() > 0; }

// Reads the characters of a text as runs of at most 80 codes.
struct Reader {
    // Not owned: the caller's codes must outlive the reader.
    std::span<const int> codes;
    bool commands;  // escape commands are read (texts, not numbers)
    bool report;    // errors are raised (not while only measuring)
    // The next three fields live on from run to run, so a case shift holds over line ends and a
    // row of zero codes is noticed even when a run border splits it.
    std::size_t next = 0;
    bool upper = true;
    int zeros = 0;

    // Fills `out` with codes ready to draw and tells what stopped it. Codes read before a command,
    // the end or an error stay in `out`, so callers must use the run before they act on the
    // result.
    RunEnd run(Run& out)
    {
        const Text& tx = state().text;
        out.clear();
        // Lasts for one character. A command adds no code, so the run cannot fill up between S and
        // the character it raises.
        bool raise = false;
        while (out.size() < static_cast<std::size_t>(kRun)) {
            if (next >= codes.size())
                return RunEnd::End;
            int code = codes[next++] & 255;
            if (commands && code == tx.escape) {
                if (next >= codes.size())
                    return RunEnd::End;
                const int command = codes[next++] & 255;
                // `continue` here goes on with the while loop. An escape code that is doubled, and
                // is not itself a command letter, falls out of the switch and is drawn as a
                // character.
                switch (command) {
                // clang-format off
                case '.': return RunEnd::End;
                case 'C': return RunEnd::Return;
                case 'N': return RunEnd::NewLine;
                case 'U': upper = true; continue;
                case 'L': upper = false; continue;
                case 'S': raise = true; continue;
                case 'P': continue;
                // clang-format on
                default:
                    if (command != tx.escape) {
                        if (report)
                            kiro::SIGERR(172, command);
                        return RunEnd::Error;
                    }
                }
            }
            // Commands skip this line, so they neither count nor break a row of zero codes. The
            // first two zeros of a row become blanks; the third ends the text.
            zeros = code == 0 ? zeros + 1 : 0;
            if (zeros == 3) {
                if (report)
                    kiro::SIGERR(172, 0);
                return RunEnd::Error;
            }
            // The range goes past Z on purpose of the arithmetic: A (65) becomes a (97), and the
            // brackets and backslash (91-93) become the braces and bar (123-125).
            if (!upper && code >= 65 && code <= 93)
                code += 32;
            // Comes after the case shift, so a raised A is 193 in upper case and 225 in lower
            // case. A code that is already 128 or more passes 255 and ends as a blank below.
            if (raise) {
                code += 128;
                raise = false;
            }
            // Stroke font 6 has its own gap: 176-223 are blanked there, and 128-159 are kept.
            const bool font6 = tx.mode == 1 && stroke_font() == 6;
            // A code past 255 has no glyph anywhere: it is drawn as a blank.
            if (code < 32 || code > 255 || (font6 ? (code >= 176 && code <= 223) : (code >= 128 && code <= 159)))
                code = 32;
            out.push_back(code);
        }
        return RunEnd::Full;
    }
};

// Advance of a run along the base line, in user coordinates, with the gap after the last character
// included. Three codes at width 2 give 6; a proportional glyph 14 units wide at character width 3
// gives 14 * 3 / 21 = 2.
float run_length(std::span<const int> run)
{
    const State& s = state();
    const float w = s.p.char_width;
    if (!proportional())
        return static_cast<float>(run.size()) * w;
    float length = 0;
    for (int code : run)
        length += static_cast<float>(kiro::detail::glyph_width(stroke_font(), code, s.text.language)) * w / 21.0f;
    return length;
}

// The vector from the base line to the top of a character, shear first and then rotation. Without
// shear, a text turned by 90 degrees (s = 1, c = 0) gets (-h, 0): it runs upwards and its tops
// point left.
std::array<float, 2> up_vector()
{
    const State& s = state();
    const Text& tx = s.text;
    const float h = s.p.char_height;
    return {(tx.shear * tx.c - tx.s) * h, (tx.shear * tx.s + tx.c) * h};
}

// The state LINOUT reads for a step of the current position in user
// coordinates; pen 1 draws.
void prepare_step(float dx, float dy, int pen)
{
    // The current position moves here, before anything is put out, so `work` must carry the step
    // itself and not the target.
    State& s = state();
    s.p.work = {dx, dy, 0, 0};
    s.p.relative = 1;
    s.p.line_type = pen != 0 ? 1 : 0;
    s.t.current[0] += dx;
    s.t.current[1] += dy;
}

// A step of the current position in user coordinates; pen 1 draws.
void step(float dx, float dy, int pen)
{
    prepare_step(dx, dy, pen);
    kiro::detail::LINOUT();
}

void move_to(float x, float y)
{
    // Steps are relative, so the target is turned into a difference from the current position; the
    // pen is up.
    const State& s = state();
    step(x - s.t.current[0], y - s.t.current[1], 0);
}

// Outcode of a user point (window coordinates after the modelling matrix).
int user_code(float x, float y, float z)
{
    const State& s = state();
    Vector v = {x, y, z, 1};
    if (s.t.matrix_set != 0)
        v = kiro::detail::VECMUL(v, s.t.m);
    // A point that cannot be divided gets all six low bits: it never counts as inside, and in
    // box_state it leaves the shared bits of the other corners as they are.
    if (v[3] == 0)
        return 63;
    return kiro::detail::OUTCOD(kiro::detail::divided(v));
}

// The box of a run: 0 wholly inside, 1 partly, 2 wholly outside.
int box_state(float length)
{
    // The corners are the run's start, the end of its base line and both of these moved by the up
    // vector, so shear and rotation are included.
    const State& s = state();
    const auto& p = s.t.current;
    const std::array<float, 2> u = up_vector();
    const float bx = length * s.text.c;
    const float by = length * s.text.s;
    const int codes[4] = {user_code(p[0], p[1], p[2]), user_code(p[0] + bx, p[1] + by, p[2]),
                          user_code(p[0] + u[0], p[1] + u[1], p[2]), user_code(p[0] + bx + u[0], p[1] + by + u[1], p[2])};
    // No bit in any corner means all are inside. A bit common to all four means the box lies
    // beyond one plane; corners outside different planes still give 1, since the box may cross the
    // window.
    if ((codes[0] | codes[1] | codes[2] | codes[3]) == 0)
        return 0;
    return (codes[0] & codes[1] & codes[2] & codes[3]) != 0 ? 2 : 1;
}

// Draws the glyph points from the character's start, then moves to the next
// character's start, each step through `step` (dx, dy, pen).
template <typename Step>
void draw_points(const std::vector<GlyphPoint>& points, float xs, float ys, float advance, Step&& step)
{
    // Points are offsets from the character's start while `step` wants differences, so px and py
    // hold the last offset. Offsets (2,0) and (2,3) give the steps (2,0) and (0,3); with an
    // advance of 4 the closing step is (2,-3). A glyph without points makes only the closing step.
    const Text& tx = state().text;
    float px = 0;
    float py = 0;
    for (const GlyphPoint& g : points) {
        const float y = static_cast<float>(g.y) * ys;
        // The shear acts on the scaled glyph before the rotation; the other order would slant the
        // text along the page and not along its base line.
        const float x = static_cast<float>(g.x) * xs + tx.shear * y;
        const float rx = x * tx.c - y * tx.s;
        const float ry = x * tx.s + y * tx.c;
        step(rx - px, ry - py, g.pen);
        px = rx;
        py = ry;
    }
    step(advance * tx.c - px, advance * tx.s - py, 0);
}

// step() with the moves and draws it sends gathered into a run, where
// nothing clips (the text lies wholly inside) and no hidden lines are
// collected.
void step_into(kiro::detail::PointRun& run, float dx, float dy, int pen)
{
    // The current position moves at once, though the point itself may still wait in the run.
    prepare_step(dx, dy, pen);
    kiro::detail::LINOUT_UNCLIPPED(run, {dx, dy, 0, 0});
}

// Lets the device draw a run in font 0 through a character matrix. stroke_run comes here only for
// runs wholly inside the window, as the run is sent whole with no test of single characters.
void device_font0(std::span<const int> run)
{
    State& s = state();
    Text& tx = s.text;
    kiro::detail::Primitives& p = s.p;
    // Attribute setters only raise a flag; the value goes out with the next text that needs it,
    // and once.
    if (tx.cell_flag == 1) {
        const float cell[2] = {tx.f1, tx.f2};
        kiro::INSOPS(4, 7, std::span<const float>(cell));
        tx.cell_flag = 0;
    }
    // The device must stand at the current point before it draws from there.
    if (p.position_pending != 0) {
        const std::array<float, 3> point = kiro::detail::divided(s.t.transformed);
        kiro::INSOPS(5, 1, std::span<const float>(point));
        p.position_pending = 0;
    }
    if (p.line_type_sent != 1) {
        kiro::INSSUB(8, 1, 1);
        p.line_type_sent = 1;
    }
    const float w = p.char_width;
    const std::array<float, 2> u = up_vector();
    // Maps a unit cell to a character: its x axis becomes the character width along the base line,
    // its y axis the up vector, so size, shear and rotation travel together.
    kiro::detail::Matrix m = {w * tx.c, w * tx.s, 0, 0, u[0], u[1], 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (s.t.matrix_set != 0)
        m = kiro::detail::MATMUL(s.t.m, m);
    kiro::INSOPS(4, 12, std::span<const float>(m));
    std::string text;
    for (int code : run)
        text += static_cast<char>(code);
    kiro::pack_text(2, text);
    kiro::SNDINS();
    kiro::INSOPS(4, 14, std::span<const float>());
    // The current position has to follow the text, so a pen-up step covers the run's length and
    // the next run starts there.
    const float length = run_length(run);
    step(length * tx.c, length * tx.s, 0);
}

// Draws one run in a stroke font by the cheapest way its place in the window allows, and leaves
// the current position at the run's end in every branch.
void stroke_run(std::span<const int> run)
{
    State& s = state();
    const Text& tx = s.text;
    const float w = s.p.char_width;
    const float h = s.p.char_height;
    const int font = stroke_font();
    const float length = run_length(run);
    const int clipping = s.t.clipping;
    // Without clipping the run is treated as wholly inside and the corners are not computed.
    const int box = clipping != 0 ? box_state(length) : 0;
    // A run known to be inside needs no test for each stroke. Clipping is put back at the end of
    // the function, so no path may return before that.
    if (box == 0)
        s.t.clipping = 0;
    const kiro::detail::Slot* slot = kiro::detail::current_slot();
    std::vector<GlyphPoint> points;
    // Only font 0 is skipped when its box is outside; the other fonts are still drawn stroke by
    // stroke, with clipping on.
    if (font == 0 && box == 2) {
        step(length * tx.c, length * tx.s, 0);
    } else if (font == 0 && box == 0 && run.size() >= 3 && slot != nullptr && (slot->a & kiro::kCapDeviceText) != 0) {
        device_font0(run);
    } else {
        // The glyphs' strokes, each step through `stepper`.
        const auto strokes = [&](auto&& stepper) {
            if (font == 0) {
                for (int code : run)
                    draw_points(kiro::detail::glyph0_points(code, tx.language), w * tx.f1 / 4.0f, h * tx.f2 / 6.0f, w,
                                stepper);
                return;
            }
            // The division by 0.7 makes f1 = 0.7 the natural width, w / 21 for a glyph unit. The
            // advance below does not use f1, so a change of f1 widens the glyphs but not their
            // spacing.
            const float xs = (w * tx.f1 / 21.0f) / 0.7f;
            const float ys = h * tx.f2 / 21.0f;
            for (int code : run) {
                const int width = kiro::detail::GLYPHD(font, code, tx.language, points);
                draw_points(points, xs, ys, static_cast<float>(width) * w / 21.0f, stepper);
            }
        };
        // step_into does no clipping and collects no hidden lines, so both must be off before the
        // points may be gathered.
        if (s.t.clipping == 0 && s.hidden_on != 1 && kiro::detail::takes_point_runs()) {
            // The same strokes, the device's points a run at a time: nothing
            // else is sent on the way but a line type, which sends the run first.
            kiro::detail::PointRun points_run;
            strokes([&points_run](float dx, float dy, int pen) { step_into(points_run, dx, dy, pen); });
        } else {
            strokes(step);
        }
    }
    s.t.clipping = clipping;
}

// Device characters: with clipping, only the continuous part of the run
// whose cells are inside is sent.
void TXTDEV(std::span<const int> run)
{
    // The current position ends at the end of the whole run, however much of it is sent, so that
    // following text keeps its place.
    State& s = state();
    Text& tx = s.text;
    const float w = s.p.char_width;
    const std::array<float, 2> u = up_vector();
    const auto start = s.t.current;
    std::size_t first = 0;
    std::size_t last = run.size();
    if (s.t.clipping != 0 && box_state(run_length(run)) != 0) {
        // Tests the glyph's part of cell k, scaled by f1 and f2, and not the gap beside it. One
        // corner outside leaves out the whole character.
        const auto inside = [&](std::size_t k) {
            const float x0 = start[0] + static_cast<float>(k) * w * tx.c;
            const float y0 = start[1] + static_cast<float>(k) * w * tx.s;
            const float cx = w * tx.f1 * tx.c;
            const float cy = w * tx.f1 * tx.s;
            const float ux = tx.f2 * u[0];
            const float uy = tx.f2 * u[1];
            const float z = start[2];
            return (user_code(x0, y0, z) | user_code(x0 + cx, y0 + cy, z) | user_code(x0 + ux, y0 + uy, z) |
                    user_code(x0 + cx + ux, y0 + cy + uy, z)) == 0;
        };
        // Finds the first unbroken stretch. For cells out, in, in, out, in the result is first = 1
        // and last = 3, and the fifth character is not sent though it is inside.
        first = 0;
        while (first < run.size() && !inside(first))
            ++first;
        last = first;
        while (last < run.size() && inside(last))
            ++last;
    }
    const float total = static_cast<float>(run.size()) * w;
    // No character is inside: only the position moves on.
    if (first == last) {
        step(total * tx.c, total * tx.s, 0);
        return;
    }
    // Language and font share one flag and are sent together.
    if (tx.font_flag == 1) {
        kiro::INSSUB(8, 12, static_cast<std::uint32_t>(tx.language));
        kiro::INSSUB(8, 13, static_cast<std::uint32_t>(tx.font));
        tx.font_flag = 0;
    }
    if (first > 0)
        step(static_cast<float>(first) * w * tx.c, static_cast<float>(first) * w * tx.s, 0);
    // The text points: the end of the base line (which becomes the current
    // point), then the top of the first character.
    const float part = static_cast<float>(last - first) * w;
    const float bx = part * tx.c;
    const float by = part * tx.s;
    // With f1 below 1 the base line ends past the last tested cell, perhaps outside the window;
    // clipping would move this point and so is off for both text points.
    const int clipping = s.t.clipping;
    s.t.clipping = 0;
    kiro::detail::Primitives& p = s.p;
    p.line_type = p.line_type_sent;
    p.work = {bx, by, 0, 0};
    p.relative = 2;
    s.t.current[0] += bx;
    s.t.current[1] += by;
    kiro::detail::LINOUT();
    // Relative to the end of the base line, as the first point has moved there: going back by (bx,
    // by) and up by u reaches the top of the first character. This point does not change the
    // current position.
    p.work = {u[0] - bx, u[1] - by, 0, 0};
    p.relative = 3;
    kiro::detail::LINOUT();
    s.t.clipping = clipping;
    if (tx.cell_flag == 1) {
        const float cell[2] = {tx.f1, tx.f2};
        kiro::INSOPS(4, 7, std::span<const float>(cell));
        tx.cell_flag = 0;
    }
    if (tx.just_flag == 1) {
        const float just[2] = {tx.hj, tx.vj};
        kiro::INSOPS(4, 4, std::span<const float>(just));
        tx.just_flag = 0;
    }
    std::string text;
    for (std::size_t k = first; k < last; ++k)
        text += static_cast<char>(run[k]);
    kiro::pack_text(1, text);
    kiro::SNDINS();
    // Covers the characters left out at the end. With five codes, first = 1 and last = 3 the steps
    // are 1, 2 and 2 widths, five in all.
    if (last < run.size()) {
        const float rest = static_cast<float>(run.size() - last) * w;
        step(rest * tx.c, rest * tx.s, 0);
    }
}

// The length of the longest line and the number of lines.
void TXTEXT(std::span<const int> codes, bool commands, float& longest, int& lines)
{
    const State& s = state();
    const float f1 = proportional() ? s.text.f1 / 0.7f : s.text.f1;
    // The blank part of the last cell is not counted: at f1 = 0.7 and width 10 three characters
    // measure 30 - 3 = 27. Proportional glyphs are scaled by f1 / 0.7, so at 0.7 they have no gap.
    const float gap = (1.0f - f1) * s.p.char_width;
    // Errors stay silent here, as TXTOUT reads the same codes again and raises them then.
    Reader reader{codes, commands, false};
    Run run;
    float line = 0;
    longest = 0;
    lines = 1;
    bool first = true;
    for (;;) {
        const RunEnd end = reader.run(run);
        line += run_length(run);
        // A full run is not the end of a line, so its length is carried over to the next run.
        if (end == RunEnd::Full)
            continue;
        const float length = line - gap;
        // The first line sets the value even when it is negative: an empty text measures -gap and
        // not 0.
        longest = first ? length : std::max(longest, length);
        first = false;
        line = 0;
        if (end != RunEnd::Return && end != RunEnd::NewLine)
            return;
        // A line end as the last thing in a text still counts one more, empty line.
        ++lines;
    }
}

// Draws a text run by run from the current position. Justified text is measured first and shifted,
// and the position returns to where it was; other text leaves the position at its end.
void TXTOUT(std::span<const int> codes, bool commands)
{
    State& s = state();
    const Text& tx = s.text;
    const float h = s.p.char_height;
    const bool justify = std::fabs(tx.hj) + std::fabs(tx.vj) >= 1e-6f;
    const auto kept_current = s.t.current;
    const Vector kept_transformed = s.t.transformed;
    if (justify) {
        float length = 0;
        int lines = 0;
        TXTEXT(codes, commands, length, lines);
        // The shift is hj times the length back along the base line and vj times the height down,
        // turned with the text. For length 20, hj = 0.5, vj = 0 and no rotation it is (-10, 0).
        step(tx.s * tx.vj * h - tx.c * tx.hj * length, -(tx.s * tx.hj * length + tx.c * tx.vj * h), 0);
    }
    // The start of the line, kept apart from the current position, which moves with each run. It
    // is taken after the shift, so all lines start at the justified edge.
    float line_x = s.t.current[0];
    float line_y = s.t.current[1];
    Reader reader{codes, commands, true};
    Run run;
    for (bool going = true; going;) {
        const RunEnd end = reader.run(run);
        // Drawn before `end` is looked at, so characters in front of a command or an error still
        // appear.
        if (!run.empty()) {
            if (tx.mode == 1)
                stroke_run(run);
            else
                TXTDEV(run);
        }
        switch (end) {
        case RunEnd::Full:
            break;
        case RunEnd::NewLine:
            // One character height at right angles to the base line; shear plays no part.
            line_x += h * tx.s;
            line_y -= h * tx.c;
            move_to(line_x, line_y);
            break;
        case RunEnd::Return:
            move_to(line_x, line_y);
            break;
        default:
            going = false;
        }
    }
    if (justify) {
        s.t.current = kept_current;
        s.t.transformed = kept_transformed;
        s.p.position_pending = 1;  // the device's pen is wherever the text ended
    }
}

std::vector<int> codes_of(std::string_view text)
{
    std::vector<int> out;
    out.reserve(text.size());
    // Through unsigned char, so that a byte such as 228 does not become -28 where char is signed.
    for (char ch : text)
        out.push_back(static_cast<unsigned char>(ch));
    return out;
}

void number(int routine, const std::string& field)
{
    (void)routine;
    // Commands are off: CESCAP accepts digits and signs as the escape code, and a number must
    // still be drawn in full.
    TXTOUT(codes_of(field), false);
}

}  // namespace

// --- Attributes ----------------------------------------------------------------------------

void kiro::SOFCHA(int mode)
{
    if (!kiro::detail::entry_check(kSOFCHA, -1))
        return;
    // The number is the position of the argument that the next ARGCHK tests. If the test fails,
    // the old mode stays.
    set_argument(1);
    if (ARGCHK(mode, 0, 1))
        detail::state().text.mode = mode;
}

void kiro::CESCAP(int code)
{
    if (!kiro::detail::entry_check(kCESCAP, -1))
        return;
    // Only the low byte counts, so 300 is taken as 44.
    int low = code & 255;
    set_argument(1);
    if (ARGCHK(low, 32, 127))
        detail::state().text.escape = low;
}

void kiro::CSIZES(float w, float h)
{
    if (!kiro::detail::entry_check(kCSIZES, -1))
        return;
    detail::Primitives& p = detail::state().p;
    // The width is the advance from cell to cell and the height the distance between lines, both
    // in user coordinates. How much of the cell a glyph fills is set by CSIZEL.
    p.char_width = w;
    p.char_height = h;
    p.char_size_set = true;
}

void kiro::CSIZEL(float f1, float f2)
{
    if (!kiro::detail::entry_check(kCSIZEL, -1))
        return;
    Text& tx = detail::state().text;
    tx.f1 = f1;
    tx.f2 = f2;
    tx.cell_flag = 1;
}

void kiro::CSHEA(float k)
{
    if (!kiro::detail::entry_check(kCSHEA, -1))
        return;
    // Shift along the base line per unit of height: 0.5 at height 4 moves the tops by 2.
    detail::state().text.shear = k;
}

void kiro::CROTAD(float degrees)
{
    if (!kiro::detail::entry_check(kCROTAD, -1))
        return;
    Text& tx = detail::state().text;
    // Drawing reads only the sine and cosine, so they must change together with the angle.
    tx.angle = degrees * kDegrees;
    tx.s = std::sin(tx.angle);
    tx.c = std::cos(tx.angle);
}

void kiro::CJUST(float hj, float vj)
{
    if (!kiro::detail::entry_check(kCJUST, -1))
        return;
    Text& tx = detail::state().text;
    // Fractions of the text's length and of the character height: hj = 0.5 centres the text, hj =
    // 1 ends it at the current point.
    tx.hj = hj;
    tx.vj = vj;
    tx.just_flag = 1;
}

void kiro::CFONT(int font)
{
    if (!kiro::detail::entry_check(kCFONT, -1))
        return;
    set_argument(1);
    if (!ARGCHK(font, 0, 127))
        return;
    Text& tx = detail::state().text;
    // Numbers from 8 to 127 are kept as given for device characters; as stroke fonts they draw as
    // font 0.
    tx.font = font;
    tx.font_flag = 1;
}

void kiro::CLANG(int language)
{
    if (!kiro::detail::entry_check(kCLANG, -1))
        return;
    set_argument(1);
    if (!ARGCHK(language, 0, 127))
        return;
    Text& tx = detail::state().text;
    // Language 0 stands for the default, 2.
    tx.language = language == 0 ? 2 : language;
    tx.font_flag = 1;
}

namespace {

kiro::TextAttributes attributes_of(const Text& tx)
{
    return {tx.f1, tx.f2, tx.angle, tx.shear, tx.hj, tx.vj, tx.font, tx.language, tx.mode};
}

}  // namespace

kiro::TextAttributes kiro::text_attributes() { return attributes_of(detail::state().text); }

// A fresh Text holds the values of its member initialisers, so the current state is not touched.
kiro::TextAttributes kiro::startup_text_attributes() { return attributes_of(Text{}); }

void kiro::set_text_attributes(const TextAttributes& a)
{
    // Values are stored without the checks of the single setters; language 0, for one, is not
    // turned into 2. The sine and cosine are not among the attributes and are computed anew, and
    // all flags are raised so that the next device text sends everything.
    Text& tx = detail::state().text;
    tx.f1 = a.f1;
    tx.f2 = a.f2;
    tx.angle = a.angle;
    tx.s = std::sin(a.angle);
    tx.c = std::cos(a.angle);
    tx.shear = a.shear;
    tx.hj = a.hj;
    tx.vj = a.vj;
    tx.font = a.font;
    tx.language = a.language;
    tx.mode = a.mode;
    tx.cell_flag = 1;
    tx.font_flag = 1;
    tx.just_flag = 1;
}

// --- Texts and numbers -----------------------------------------------------------------------

void kiro::CHARA(std::span<const int> codes, int n)
{
    if (!kiro::detail::entry_check(kCHARA, 0))
        return;
    set_argument(2);
    // The upper limit keeps first() below within the span; n = 0 is allowed and draws nothing.
    if (!ARGCHK(n, 0, static_cast<int>(codes.size())))
        return;
    TXTOUT(codes.first(static_cast<std::size_t>(n)), true);
}

void kiro::CHARC(std::string_view text)
{
    if (!kiro::detail::entry_check(kCHARC, 0))
        return;
    TXTOUT(codes_of(text), true);
}

void kiro::CHARI(int i, int width)
{
    if (!kiro::detail::entry_check(kCHARI, 0))
        return;
    set_argument(2);
    if (!ARGCHK(width, 1, 30))
        return;
    number(kCHARI, FMTINT(i, width, 10));
}

void kiro::CHARE(float x, int width, int decimals)
{
    if (!kiro::detail::entry_check(kCHARE, 0))
        return;
    set_argument(2);
    if (!ARGCHK(width, 1, 30))
        return;
    number(kCHARE, FMTREA('E', x, width, decimals));
}

void kiro::CHARF(float x, int width, int decimals)
{
    if (!kiro::detail::entry_check(kCHARF, 0))
        return;
    set_argument(2);
    if (!ARGCHK(width, 1, 30))
        return;
    number(kCHARF, FMTREA('F', x, width, decimals));
}

std::string kiro::FMTINT(long long i, int width, int base)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    const int w = std::max(width, 0);
    base = std::clamp(base, 2, 16);
    // The magnitude in 64 bits without a sign, so the most negative value
    // has one too.
    unsigned long long magnitude = i < 0 ? 0ull - static_cast<unsigned long long>(i) : static_cast<unsigned long long>(i);
    std::string digits;
    // Runs at least once, so 0 gives the digit 0.
    do {
        digits.insert(digits.begin(), kDigits[magnitude % static_cast<unsigned>(base)]);
        magnitude /= static_cast<unsigned>(base);
    } while (magnitude != 0);
    if (i < 0)
        digits.insert(digits.begin(), '-');
    // The sign takes a place too: -123 fits a width of 4, while a width of 3 gives three stars.
    if (static_cast<int>(digits.size()) > w)
        return std::string(static_cast<std::size_t>(w), '*');
    return std::string(static_cast<std::size_t>(w) - digits.size(), ' ') + digits;
}

std::string kiro::FMTREA(char form, float x, int width, int decimals)
{
    const int w = std::max(width, 0);
    const std::string stars(static_cast<std::size_t>(w), '*');
    if (!std::isfinite(x))
        return stars;
    const int d = std::max(decimals, 0);
    const bool e_form = form == 'E' || form == 'e';
    const bool negative = x < 0;
    const int sign = negative ? 1 : 0;
    const double r = 0.5000001192092896;
    double m = std::fabs(static_cast<double>(x));
    int n = 0;
    // Brings m into 1 to 10 with n as the power of ten. Magnitudes up to 1e-30 count as zero.
    if (m > 1.0e-30) {
        while (m >= 10.0) {
            m /= 10.0;
            ++n;
        }
        while (m < 1.0) {
            m *= 10.0;
            --n;
        }
        // Adds half a unit of the last place shown, which in F form depends on n. For 12.36 with
        // one decimal, m = 1.236 and n = 1, so about 0.005 is added and the digits read 12.4.
        m += r * std::pow(10.0, e_form ? -d : -(d + n));
        // Rounding can carry: 9.96 with one decimal becomes 10.01, then 1.001 with n = 1, and
        // prints as 10.0.
        if (m >= 10.0) {
            m /= 10.0;
            ++n;
        }
    } else {
        m = 0;
        // In F form -1 leads zero into the branch for values below 1, which writes its leading 0.
        n = e_form ? 0 : -1;
    }
    std::string out;
    // Takes the leading digit off m and moves the next one up, so calls must follow the order of
    // the places. The limit of 9 guards against rounding errors in m.
    const auto digit = [&m] {
        const int k = std::min(static_cast<int>(m), 9);
        m = (m - k) * 10.0;
        return static_cast<char>('0' + k);
    };
    if (!e_form) {
        std::string body;
        int blanks = 0;
        if (n >= 0) {
            // What is left after the sign, n + 1 digits, the point and d decimals.
            blanks = w - sign - d - n - 2;
            for (int k = 0; k <= n; ++k)
                body += digit();
            body += '.';
            for (int k = 0; k < d; ++k)
                body += digit();
        } else {
            blanks = w - sign - d - 2;
            // Zeros between the point and the first digit, never more than the decimals asked for:
            // 0.001 with one decimal gives 0.0.
            const int zeros = std::min(d, -n - 1);
            body = "0.";
            // One place short: the 0 in front of the point is given up, so 0.25 fits a width of 3
            // as .25.
            if (blanks == -1) {
                body = ".";
                blanks = 0;
            }
            body += std::string(static_cast<std::size_t>(zeros), '0');
            for (int k = zeros; k < d; ++k)
                body += digit();
        }
        if (blanks < 0)
            return stars;
        return std::string(static_cast<std::size_t>(blanks), ' ') + (negative ? "-" : "") + body;
    }
    // Six places go to the leading digit, the point and the four characters of the exponent.
    // 1234.5 with width 10 and three decimals leaves one blank before 1.235E+03.
    int blanks = w - sign - d - 6;
    std::string mantissa;
    if (blanks == -1) {
        // Only the leading digit is left out: the exponent is one higher.
        blanks = 0;
        mantissa = ".";
        for (int k = 0; k < d; ++k)
            mantissa += digit();
        // Zero keeps the exponent 0. The digits may have used up m for a value like 1, where n is
        // 0 as well, so x itself is also tested. 250 with width 7 and two decimals becomes
        // .25E+03.
        if (m != 0 || n != 0 || std::fabs(x) > 1.0e-30f)
            ++n;
    } else {
        mantissa += digit();
        mantissa += '.';
        for (int k = 0; k < d; ++k)
            mantissa += digit();
    }
    if (blanks < 0 || std::abs(n) > 99)
        return stars;
    out = std::string(static_cast<std::size_t>(blanks), ' ') + (negative ? "-" : "") + mantissa + 'E' +
          (n < 0 ? '-' : '+');
    out += static_cast<char>('0' + std::abs(n) / 10);
    out += static_cast<char>('0' + std::abs(n) % 10);
    return out;
}

// --- Extents ---------------------------------------------------------------------------------

void kiro::DATCXC(std::string_view text, float& length, int& lines)
{
    if (!kiro::detail::entry_check(kDATCXC, -1))
        return;
    State& s = state();
    Text& tx = s.text;
    const std::vector<int> codes = codes_of(text);
    const detail::Slot* slot = detail::current_slot();
    // The device is asked only with an open segment, device characters and a slot that can
    // measure; otherwise the length is computed here.
    if (s.open_segment == 0 || tx.mode != 0 || slot == nullptr || (slot->a & kCapTextExtent) == 0) {
        TXTEXT(codes, true, length, lines);
        return;
    }
    // The device measures each run; its answer is a vector in normalised
    // device coordinates.
    if (tx.font_flag == 1) {
        INSSUB(8, 12, static_cast<std::uint32_t>(tx.language));
        INSSUB(8, 13, static_cast<std::uint32_t>(tx.font));
        tx.font_flag = 0;
    }
    if (tx.cell_flag == 1) {
        const float cell[2] = {tx.f1, tx.f2};
        INSOPS(4, 7, std::span<const float>(cell));
        tx.cell_flag = 0;
    }
    if (tx.just_flag == 1) {
        const float just[2] = {tx.hj, tx.vj};
        INSOPS(4, 4, std::span<const float>(just));
        tx.just_flag = 0;
    }
    const auto& win = s.t.window;
    const auto& vp = s.t.viewport;
    // Scales from user to normalised coordinates; the answer is divided by the same factors. At a
    // factor of 0.01 an answer of 0.2 is 20 user units.
    const float to_ndc_x = vp[0] / win[0];
    const float to_ndc_y = vp[2] / win[2];
    const std::array<float, 2> u = up_vector();
    Reader reader{codes, true, false};
    Run run;
    float line = 0;
    length = 0;
    lines = 1;
    for (;;) {
        const RunEnd end = reader.run(run);
        if (!run.empty()) {
            DriverBlock& block = s.block;
            // The block is shared state and carries both question and answer, so it is cleared for
            // each run and read right after SNDCTL.
            block.params.fill(0);
            for (std::size_t k = 0; k < run.size(); ++k)
                block.set_int(static_cast<int>(k) + 1, run[k]);
            block.set_param(1, -static_cast<int>(run.size()));
            block.set_real_param(2, tx.c * to_ndc_x);
            block.set_real_param(3, tx.s * to_ndc_y);
            block.set_real_param(4, u[0] * to_ndc_x);
            block.set_real_param(5, u[1] * to_ndc_y);
            SNDCTL(5, 'J');
            line += std::hypot(block.real_param(2) / to_ndc_x, block.real_param(3) / to_ndc_y);
        }
        if (end == RunEnd::Full)
            continue;
        // No gap is taken off here, unlike in TXTEXT, and an empty text measures 0.
        length = std::max(length, line);
        line = 0;
        if (end != RunEnd::Return && end != RunEnd::NewLine)
            return;
        ++lines;
    }
}

void kiro::DATCBX(float x, float y, float length, int lines, float& xn, float& yn, std::span<float, 4> xs,
                  std::span<float, 4> ys)
{
    if (!kiro::detail::entry_check(kDATCBX, -1))
        return;
    const State& s = state();
    const Text& tx = s.text;
    const float w = s.p.char_width;
    const float h = s.p.char_height;
    // Room below the last base line, a quarter of the glyph height. With h = 4, f2 = 0.5 and three
    // lines, a is 0.5, the box is 10.5 high and its lower edge lies 8.5 below the first base line.
    const float a = h * tx.f2 * 0.25f;
    const float height = (static_cast<float>(lines - 1) + tx.f2) * h + a;
    const float down = static_cast<float>(lines - 1) * h + a;
    // Up direction without shear.
    const float ux = -tx.s;
    const float uy = tx.c;
    // The same justification shift as in TXTOUT, then down to the lower edge. The corners follow
    // as lower left, lower right, upper right and upper left, seen along the text.
    const float x1 = x - (tx.c * tx.hj * length - tx.s * tx.vj * h) - down * ux;
    const float y1 = y - (tx.s * tx.hj * length + tx.c * tx.vj * h) - down * uy;
    xs[0] = x1;
    ys[0] = y1;
    xs[1] = x1 + length * tx.c;
    ys[1] = y1 + length * tx.s;
    xs[2] = xs[1] + height * ux;
    ys[2] = ys[1] + height * uy;
    xs[3] = x1 + height * ux;
    ys[3] = y1 + height * uy;
    // Puts back the gap that is missing from the length of fixed-width text, 27 to 30 at f1 = 0.7
    // and width 10; adding `a` upwards returns to the last base line.
    const float next = length + (1.0f - tx.f1) * w;
    xn = x1 + next * tx.c + a * ux;
    yn = y1 + next * tx.s + a * uy;
}

int kiro::LENTRM(std::string_view text)
{
    // The length 2 is given because the set contains a zero character, at which a plain literal
    // would stop. A text of only blanks and zeros has length 0.
    const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
    return end == std::string_view::npos ? 0 : static_cast<int>(end + 1);
}
