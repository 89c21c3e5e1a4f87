// The neutral plot file driver: picture code to pen moves in centimetres,
// with its own dash patterns, markers and stroke text.

#include "graphics/drivers/neutral/drv013.h"
#include "graphics/drivers/neutral/state.h"

#include "graphics/drivers/common/kirodrv.h"
#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace kirontr::detail {

namespace {
// Turns decoded picture instructions into pen moves in centimetres, passing them on through
// PLTMOV, PLTPEN and PLTFRM. DRV013 dispatches on the function code: a buffer is decoded into
// calls on the instruction sink, which update the shared driver state or draw lines, markers and
// text. Points pass through the window-to-viewport mapping, and pen_move is the one exit for
// drawing. Page, pen and line-start changes are only flagged and take effect with the next stroke
// that needs them. DRVOPN resets the driver state, so it has to come before the control call that
// opens the plot and sets the national set.
State g_state;  // the module's one instance; reset_for_tests() rebuilds it

struct Element {
    double length;  // cm before the dash scale
    int code;       // 2 draw, 3 move
};
constexpr std::array<Element, 2> kDots = {{{0.02, 2}, {0.25, 3}}};
constexpr std::array<Element, 2> kDashes = {{{0.25, 2}, {0.25, 3}}};
// The zero-length draw makes the dot: at scale 1 the pen draws to 0.25, lifts to 0.375, touches
// down there, then lifts to 0.5.
constexpr std::array<Element, 4> kDashDot = {{{0.25, 2}, {0.125, 3}, {0.0, 2}, {0.125, 3}}};

std::span<const Element> pattern_of(int type)
{
    switch (type) {
    case 3:
        return kDots;
    case 4:
        return kDashes;
    default:
        return kDashDot;
    }
}

constexpr int kToolDashScale = 2317;
}  // namespace

State& state() { return g_state; }

namespace {

// Element 1 of window and viewport is a centre and element 0 an extent, so u = w[1] lands on v[1]
// * U. With U = 20, v = {0.5, 0.5} and w = {10, 10}, ax is 1 and bx is 0. On a degenerate window
// the stale flag stays set, so the next point tries again.
void compute_mapping()
{
    Driver& d = state().driver;
    const auto& w = d.window;
    const auto& v = d.viewport;
    if (w[0] == 0.0 || w[2] == 0.0)
        return;  // a degenerate window keeps the last mapping
    d.ax = v[0] / w[0] * d.U;
    d.bx = v[1] * d.U - w[1] * d.ax;
    d.ay = v[2] / w[2] * d.H;
    d.by = v[3] * d.H - w[3] * d.ay;
    d.x_limit = std::max((2.0 * v[1] + v[0]) * d.U, 2.0 * d.U);
    d.mapping_stale = false;
}

Point mapped(double u, double v)
{
    Driver& d = state().driver;
    if (d.mapping_stale)
        compute_mapping();
    return {d.ax * u + d.bx, d.ay * v + d.by};
}

// Every pen move: pending frame and pen first, then the point kept on the paper.
void pen_move(Point p, int code)
{
    Driver& d = state().driver;
    // Deferring the frame means several page instructions with no drawing between them cause a
    // single PLTFRM.
    if (d.frame_pending) {
        PLTFRM();
        d.frame_pending = false;
    }
    if (d.pen_pending) {
        PLTPEN(d.pen);
        d.pen_pending = false;
    }
    // Only the left edge is enforced for x here; the right-hand limit is applied by limited(),
    // which marker and glyph strokes do not pass through.
    const double x = std::max(p.x, 0.0);
    const double y = std::clamp(p.y, 0.0, d.H);
    PLTMOV(static_cast<float>(x), static_cast<float>(y), code);
}

Point limited(Point p)
{
    p.x = std::min(p.x, state().driver.x_limit);
    return p;
}

// Walks the line from q to p, one pen move per finished pattern element, and carries the
// unfinished remainder into the next line so dashes run on around corners. Type 4 at scale 1 over
// 0.6 cm draws to 0.25, lifts to 0.5, draws to 0.6 and leaves 0.15 of that dash for the next call.
void dash_to(Point q, Point p)
{
    Driver& d = state().driver;
    const auto pattern = pattern_of(d.line_type);
    const double scale = d.dash_scale > 0.0 ? d.dash_scale : 1.0;
    // A changed type must also reset the index, since index 3 of the dash-dot pattern would lie
    // outside the two-element ones.
    if (d.pattern_left < 0.0 || d.pattern_type != d.line_type) {
        d.pattern_index = 0;
        d.pattern_left = pattern[0].length * scale;
        d.pattern_type = d.line_type;
    }
    const double dx = p.x - q.x, dy = p.y - q.y;
    const double length = std::hypot(dx, dy);
    double walked = 0.0;
    while (d.pattern_left <= length - walked) {
        walked += d.pattern_left;
        // The dash-dot pattern's zero element can finish on a line of no length, where the
        // division would be 0/0.
        const double t = length > 0.0 ? walked / length : 0.0;
        pen_move({q.x + dx * t, q.y + dy * t}, pattern[static_cast<std::size_t>(d.pattern_index)].code);
        d.pattern_index = (d.pattern_index + 1) % static_cast<int>(pattern.size());
        d.pattern_left = pattern[static_cast<std::size_t>(d.pattern_index)].length * scale;
    }
    d.pattern_left -= length - walked;
    pen_move(p, pattern[static_cast<std::size_t>(d.pattern_index)].code);
}

void draw_to(Point p)
{
    Driver& d = state().driver;
    p = limited(p);
    const Point q = d.last;
    // Type 2 only touches the pen down at each end point, without a connecting line.
    if (d.line_type == 2) {
        pen_move(p, 3);
        pen_move(p, 2);
    } else if (d.line_type >= 3 && d.line_type <= 5) {
        // The move to the start is made only now, so a run of moves without a draw produces no pen
        // travel.
        if (d.move_pending) {
            pen_move(q, 3);
            d.pattern_left = -1.0;  // a move restarts the pattern
        }
        dash_to(q, p);
    } else {
        if (d.move_pending)
            pen_move(q, 3);
        pen_move(p, 2);
    }
    d.last = p;
    d.current = p;
    d.move_pending = false;
}

void marker(int type)
{
    Driver& d = state().driver;
    if (type > 8 || type < 0)
        type = 0;
    const double half = d.marker_size / 2.0;
    // The corner lies one marker size below and left of the current point, and strokes scale by
    // half a size, so stroke coordinate (2, 2) falls exactly on the point.
    const Point corner{d.current.x - d.marker_size, d.current.y - d.marker_size};
    const auto shape = [&](int shape_type) {
        for (const kirodrv::MarkerStroke& s : kirodrv::marker_strokes(shape_type))
            pen_move({corner.x + s.x * half, corner.y + s.y * half}, s.draw ? 2 : 3);
    };
    if (type == 8) {
        shape(3);
        shape(4);
    } else {
        shape(type);
    }
    // The strokes left the pen elsewhere, so the next line must first return to d.last, which the
    // marker does not change.
    d.move_pending = true;
}

// Needs the start, end and up points set beforehand by move, text_end and text_up. The characters
// share the baseline equally. Even when nothing can be drawn, the current point advances to the
// end point.
void text(const kiro::DriverBlock& block)
{
    Driver& d = state().driver;
    const int n = static_cast<int>(std::min<std::uint32_t>(block.count(), 2u * (kiro::kWords - 1)));
    const Point s = d.current, e = d.second, u = d.third;
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double ux = u.x - s.x, uy = u.y - s.y;
    const double length = std::hypot(dx, dy);
    const double cross = dx * uy - dy * ux;
    // A near-zero cross product means the up vector runs along the baseline, which gives no height
    // and would make the slant division blow up.
    if (n > 0 && length >= 0.01 && std::fabs(cross) >= 0.0001) {
        const double w = length / n * d.width_factor;
        const double h = cross / length * d.height_factor;
        // Sideways shift per unit of height. Baseline (4, 0) with up vector (1, 2) gives cross 8,
        // height 2 and slant 0.5, so the top shifts by 1.
        const double slant = (ux * dx + uy * dy) / cross;
        const double c = dx / length, sn = dy / length;
        std::vector<kiro::GlyphPoint> points;
        for (int i = 0; i < n; ++i) {
            if (1 + i / 2 >= block.word_count)
                break;
            // Characters start at word 1, two to a word with the high byte first, and are cut to 7
            // bits.
            const std::uint32_t word = block.words[static_cast<std::size_t>(1 + i / 2)];
            const int code = static_cast<int>((i % 2 == 0 ? word >> 8 : word) & 127u);
            const Point origin{s.x + dx * i / n, s.y + dy * i / n};
            kiro::hardware_glyph(code, d.national, points);
            for (const kiro::GlyphPoint& g : points) {
                // Glyph coordinates are divided by a cell 4 wide and 6 high, then slanted, then
                // rotated onto the baseline.
                const double cu = g.x * w / 4.0, cv = g.y * h / 6.0;
                const double along = cu + cv * slant;
                pen_move({origin.x + along * c - cv * sn, origin.y + along * sn + cv * c}, g.pen == 1 ? 2 : 3);
            }
        }
    }
    d.current = e;
    d.last = e;
    d.move_pending = true;
}

void set_pen(int pen)
{
    Driver& d = state().driver;
    if (pen != d.pen)
        d.pen_pending = true;
    d.pen = pen;
}

class Instructions final : public kirodrv::InstructionSink {
public:
    void marker_size(double fraction) override
    {
        Driver& d = state().driver;
        // A fraction of 0.02 gives a marker size of 0.01 * U; tiny or negative fractions fall back
        // to 0.1 cm.
        d.marker_size = fraction <= 0.00001 ? 0.1 : d.U * fraction * 0.5;
    }
    void character_factors(double width, double height) override
    {
        state().driver.width_factor = width;
        state().driver.height_factor = height;
    }
    void viewport(const std::array<double, 4>& frame) override
    {
        state().driver.viewport = frame;
        state().driver.mapping_stale = true;
    }
    void window(const std::array<double, 4>& frame) override
    {
        state().driver.window = frame;
        state().driver.mapping_stale = true;
    }

    void move(double x, double y) override
    {
        Driver& d = state().driver;
        d.current = limited(mapped(x, y));
        d.last = d.current;
        d.move_pending = true;
    }
    void draw(double x, double y) override { draw_to(mapped(x, y)); }
    void text_end(double x, double y) override { state().driver.second = mapped(x, y); }
    void text_up(double x, double y) override { state().driver.third = mapped(x, y); }
    void text(const kiro::DriverBlock& block) override { detail::text(block); }

    void marker(int type) override { detail::marker(type); }
    void line_type(int value) override { state().driver.line_type = value; }
    void page(int value) override
    {
        if (value != 255)
            state().driver.frame_pending = true;
    }
    void national_set(int value) override
    {
        state().driver.national = std::clamp(value, 0, kirodrv::kNationalSets - 1);
    }
    void segment(std::int32_t number) override
    {
        // A positive number starts from a fresh mapping, solid lines and pen 1; zero and negative
        // numbers change nothing.
        if (number <= 0)
            return;
        compute_mapping();
        state().driver.line_type = 1;
        set_pen(1);
    }
    // Pens 1 to 7 pass through; anything else, such as 0 or 8, selects pen 1.
    void colour(int pen) override { set_pen(pen >= 1 && pen < 8 ? pen : 1); }
};

Instructions g_instructions;

void instruction(kiro::DriverBlock& block) { kirodrv::decode_instruction(block, g_instructions); }

void describe(kiro::DriverBlock& block)
{
    const Driver& d = state().driver;
    std::array<int, 24> integers{};
    const std::array<int, 6> middle = {33, 1, 0, 1, 0, 7};
    std::copy(middle.begin(), middle.end(), integers.begin() + 12);
    // H is held in centimetres, so dividing by 100 reports it in metres.
    const std::array<double, 6> reals = {45.0, 1.0, 10000.0, d.H / 100.0, 0.0000625, 1.0};
    kirodrv::put_description(block, integers, reals);
}

void control(kiro::DriverBlock& block)
{
    Driver& d = state().driver;
    switch (kirodrv::control_letter(block)) {
    // Control letters are compared modulo 64, so '@' is 0, 'A' is 1, 'C' is 3 and 'I' is 9.
    case '@' % 64: {
        // The larger of the two parameters wins, with a floor of 1, and a result of 1 is replaced
        // by 13; both parameters zero therefore opens unit 13.
        int unit = std::max({block.param(1) & 127, block.param(7), 1});
        if (unit == 1)
            unit = 13;
        PLOTS(0, unit);
        d.national = std::clamp(block.param(3) % 256, 0, kirodrv::kNationalSets - 1);
        block.set_param(4, 0);
        block.set_param(5, 0);
        block.set_param(6, 1);
        break;
    }
    case 'A' % 64:
        describe(block);
        break;
    case 'C' % 64:
        kirodrv::put_file_status(block, plot_status());
        break;
    case 'I' % 64:
        // The scale is taken only when the tool number matches and param 4 is positive; dash_to
        // treats a scale of zero or less as 1.
        if (block.param(1) == kToolDashScale && block.param(4) > 0)
            d.dash_scale = block.real_word(kiro::kFirstReal);
        break;
    default:
        break;
    }
}

}  // namespace

}  // namespace kirontr::detail

void kirontr::DRV013(int function_code)
{
    using namespace detail;
    kiro::DriverBlock& block = kiro::DRVBLK();
    switch (function_code) {
    case kiro::DRVOPN:
        state().driver = Driver{};
        break;
    case kiro::DRVBUF:
        if (block.word_count >= 1 && block.word_count <= kiro::kWords)
            instruction(block);
        // The status is written only on failure, so a good buffer does not clear a status already
        // in the block.
        if (plot_status() != 0)
            block.status = plot_status();
        break;
    case kiro::DRVCLS:
        // Calls PLTMOV directly instead of pen_move, so a frame or pen change still pending is not
        // written at the close.
        PLTMOV(0.0f, 0.0f, 999);
        if (plot_status() != 0)
            block.status = plot_status();
        break;
    case kiro::DRVCTL:
        control(block);
        break;
    default:
        break;
    }
}

void kirontr::reset_for_tests() { detail::state() = detail::State{}; }
