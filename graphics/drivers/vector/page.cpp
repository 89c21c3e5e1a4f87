// The page core of the PDF and SVG drivers: the open, the decoded
// instructions drawn as the PostScript driver draws them (mapping, paths,
// line types and widths, polygons, markers, colours, device texts, pages),
// and the output both formats write through.

#include "graphics/drivers/vector/drvvec.h"
#include "graphics/drivers/vector/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace kirovec::detail {

namespace {

State g_state;  // the module's one instance; reset_for_tests() rebuilds it

constexpr double kBaseWidth = 1.5;
constexpr int kCapabilityB = 683;
constexpr std::size_t kPathPieces = 64;  // lines of a path held before it is stroked

using kirodrv::round_tenth;

// What the picture code has set, and what the page draws with.
struct Pen {
    std::array<double, 4> window{1.0, 0.5, 1.0, 0.5};
    std::array<double, 4> viewport{1.0, 0.5, 1.0, 0.5};
    kirodrv::Mapping mapping;
    bool mapping_stale = true;
    Point current, second, third;

    Path subpaths;         // the path not yet stroked or filled
    bool drawing = false;  // the last subpath goes on from the current point
    Path shapes;           // dots, a marker or a polygon's outline on their way out
    // Simple polygons of one colour that followed one another, each turned
    // counter-clockwise, not yet filled: filled as one path (nonzero), so
    // that a reader that smooths edges draws no seam where two of them
    // meet (an element filled as two triangles, the visible pieces of one).
    Path fills;
    std::array<int, 3> fill_rgb{};

    std::array<std::array<int, 3>, 256> rgb{};
    int colour_index = 1;
    int line_type = 1, line_type_written = 999;
    double type_scale = 1.0, type_scale_written = -1.0;
    double width = 1.0, width_written = -1.0;  // what the page strokes with: the width last taken
    std::vector<double> dashes;
    int cap = 0, join = 0;
    double miter = 2.613;
    double marker_size = 14.7;
    double width_factor = 0.7, height_factor = 0.5;
    double justification = 0.0;
    int font = 0;
    int national = 2;

    bool in_polygon = false;
    int bank = 0;
};

Pen g_pen;

Paint paint_now()
{
    const Pen& p = g_pen;
    Paint paint;
    const auto& c = p.rgb[static_cast<std::size_t>(p.colour_index)];
    if (g_state.colour) {
        paint.rgb = c;
    } else {
        // 30 R + 59 G + 11 B, as PostScript's grey pages.
        const int grey = static_cast<int>(std::lround((30 * c[0] + 59 * c[1] + 11 * c[2]) / 100.0));
        paint.rgb = {grey, grey, grey};
    }
    paint.width = p.width_written >= 0.0 ? p.width_written : 1.0;
    paint.cap = p.line_type_written == 2 ? 1 : p.cap;
    paint.join = p.join;
    paint.miter = p.miter;
    paint.dashes = p.dashes;
    return paint;
}

void compute_mapping()
{
    Pen& p = g_pen;
    if (kirodrv::map_frame(p.window, p.viewport, g_state.frame.D, p.mapping))
        p.mapping_stale = false;
}

Point map_point(double x, double y)
{
    const kirodrv::Mapping& m = g_pen.mapping;
    return {m.x0 + m.kx * x, m.y0 + m.ky * y};
}

void flush_fills()
{
    Pen& p = g_pen;
    if (p.fills.empty())
        return;
    Paint paint;
    paint.rgb = p.fill_rgb;
    g_state.writer->fill(p.fills, paint, true);
    p.fills.clear();
}

// Every stroke and text goes out after the fills drawn before it.
void write_stroke(const Path& path, const Paint& paint)
{
    flush_fills();
    g_state.writer->stroke(path, paint);
}

// Strokes or fills what is drawn so far.
void end_pending()
{
    Pen& p = g_pen;
    if (p.in_polygon)
        return;  // a polygon ends only with its closing instruction
    p.subpaths.remove_short();
    if (!p.subpaths.empty()) {
        const Paint paint = paint_now();
        if (p.line_type_written == 2) {
            // Dots: a round cap at every point after the first of a line.
            Path& dots = p.shapes;
            dots.clear();
            for (std::size_t k = 0; k < p.subpaths.size(); ++k)
                for (const Point& point : p.subpaths[k].subspan(1)) {
                    dots.start(point);
                    dots.add(point);
                }
            write_stroke(dots, paint);
        } else if (p.line_type_written == 1 && paint.cap == 0) {
            // A lone solid segment shorter than the line is wide (the dot
            // of a stroked "." or ":") is a round dot twice the line's
            // width across. PostScript widens it to a square of the line's
            // width, which a printer inks whole; a reader that smooths
            // edges would draw that square a fraction of a pixel at screen
            // resolution, and lose it.
            Path& dots = p.shapes;
            dots.clear();
            p.subpaths.remove_if([&](std::span<const Point> line) {
                if (line.size() != 2 || std::hypot(line[1].x - line[0].x, line[1].y - line[0].y) >= paint.width)
                    return false;
                const Point middle{round_tenth((line[0].x + line[1].x) / 2.0), round_tenth((line[0].y + line[1].y) / 2.0)};
                dots.start(middle);
                dots.add(middle);
                return true;
            });
            if (!p.subpaths.empty())
                write_stroke(p.subpaths, paint);
            if (!dots.empty()) {
                Paint round = paint;
                round.cap = 1;
                round.width = 2.0 * paint.width;
                write_stroke(dots, round);
            }
        } else {
            write_stroke(p.subpaths, paint);
        }
    }
    p.subpaths.clear();
    p.drawing = false;
}

void draw_to(Point point)
{
    Pen& p = g_pen;
    // A long run of lines goes out in pieces, as PostScript strokes its
    // paths: the page looks the same, and little is held.
    if (!p.drawing && p.subpaths.size() >= kPathPieces)
        end_pending();
    if (!p.drawing) {
        p.subpaths.start({round_tenth(p.current.x), round_tenth(p.current.y)});
        p.drawing = true;
    }
    p.subpaths.add({round_tenth(point.x), round_tenth(point.y)});
}

// --- Attributes -------------------------------------------------------------------

void write_width(double width)
{
    Pen& p = g_pen;
    p.width = width;
    if (std::fabs(width - p.width_written) <= 0.1)
        return;
    end_pending();
    p.width_written = width;
}

// The dashes of PostScript's line types 3..8 for a pattern of `size` dots on
// a line of width `wid`.
std::vector<double> dashes_of(int type, double size, double wid)
{
    switch (type) {
    case 3: return {wid, size - wid};
    case 4: return {size};
    case 5: {
        const double gap = (size - wid) * 0.5;
        return {size, gap, wid, gap};
    }
    case 7: {
        const double gap = (size - 2.0 * wid) / 3.0;
        return {size, gap, wid, gap, wid, gap};
    }
    case 8: {
        const double a = size * 0.5;
        return {a, a * 0.5, a, a * 1.5};
    }
    default: return {size * 1.5, size * 0.5};
    }
}

void write_line_style(int type, double scale)
{
    Pen& p = g_pen;
    if (type == p.line_type_written && scale == p.type_scale_written) {
        p.line_type = type;
        p.type_scale = scale;
        return;
    }
    end_pending();
    p.line_type = type;
    p.type_scale = scale;
    p.dashes.clear();
    if (type >= 3) {
        const double length = type == 6 ? 15.0 : 30.0;
        const double width = p.width_written >= 0.0 ? p.width_written : 1.0;
        const double size =
            std::max(std::trunc(scale * length + 0.5), std::trunc(std::ceil(2.0 * width)) + 1.0);
        p.dashes = dashes_of(type == 6 ? 4 : type, size, width);
    }
    p.line_type_written = type;
    p.type_scale_written = scale;
}

void set_colour(int index)
{
    Pen& p = g_pen;
    if (index != p.colour_index)
        end_pending();
    p.colour_index = index;
}

// --- Markers ------------------------------------------------------------------------

// The strokes of PostScript's marker procedure on its grid of -2..2; closed
// shapes end where they start.
std::vector<std::vector<Point>> marker_lines(int type)
{
    switch (type) {
    case 1: return {{{0, 2}, {-2, -2}, {2, -2}, {0, 2}}};
    case 2: return {{{0, -2}, {2, 2}, {-2, 2}, {0, -2}}};
    case 3: return {{{2, 0}, {-2, 0}}, {{0, 2}, {0, -2}}};
    case 4: return {{{2, -2}, {-2, 2}}, {{2, 2}, {-2, -2}}};
    case 5: return {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {-2, -2}}};
    case 6: return {{{-2, 0}, {0, -2}, {2, 0}, {0, 2}, {-2, 0}}};
    case 7: return {{{-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}, {-2, -1}, {-1, -2}}};
    default: return {{{2, -2}, {-2, 2}}, {{2, 2}, {-2, -2}}, {{2, 0}, {-2, 0}}, {{0, 2}, {0, -2}}};
    }
}

void marker(int value)
{
    Pen& p = g_pen;
    end_pending();
    const int type = value > 8 ? 0 : value;
    const double half = p.marker_size / 2.0;
    const Point at{round_tenth(p.current.x), round_tenth(p.current.y)};
    Paint paint = paint_now();
    paint.dashes.clear();
    paint.cap = p.cap;
    Path& lines = p.shapes;
    lines.clear();
    if (type == 0) {
        paint.cap = 1;
        paint.width = 2.0 * half;
        lines.start(at);
        lines.add(at);
    } else {
        paint.width = 0.2 * half;
        for (const std::vector<Point>& line : marker_lines(type)) {
            lines.start({at.x + line[0].x * half, at.y + line[0].y * half});
            for (const Point& point : std::span(line).subspan(1))
                lines.add({at.x + point.x * half, at.y + point.y * half});
        }
    }
    write_stroke(lines, paint);
}

// --- Polygons -----------------------------------------------------------------------

void begin_polygon(int value)
{
    Pen& p = g_pen;
    int style = 0;
    if (value >= 128)
        style = p.bank * 128 + value;
    else if (value != 2 && value <= 7)
        style = value;
    if (style <= 0)
        return;
    end_pending();
    p.in_polygon = true;
    p.subpaths.clear();
    p.drawing = false;
}

// Every interior is filled in the colour of the moment: the patterns of the
// other styles are PostScript's own. A simple outline joins the fills that
// wait, turned counter-clockwise; any other is filled even-odd on its own.
void end_polygon()
{
    Pen& p = g_pen;
    Path& outline = p.shapes;
    outline.clear();
    std::size_t points = 0;
    for (std::size_t k = 0; k < p.subpaths.size(); ++k)
        for (const Point& point : p.subpaths[k].subspan(points == 0 ? 0 : 1)) {
            if (points++ == 0)
                outline.start(point);
            else
                outline.add(point);
        }
    if (points > 2) {
        const Paint paint = paint_now();
        if (!p.fills.empty() && p.fill_rgb != paint.rgb)
            flush_fills();
        // The outline as the reader closes it: its first point again.
        if (const std::span<Point> ring = outline[0]; ring.back().x != ring.front().x || ring.back().y != ring.front().y)
            outline.add(ring.front());
        const std::span<Point> ring = outline[0];
        if (kirodrv::simple_outline(ring)) {
            if (kirodrv::twice_area(ring) < 0.0)
                std::reverse(ring.begin(), ring.end());
            p.fill_rgb = paint.rgb;
            p.fills.start(ring.front());
            for (const Point& point : ring.subspan(1))
                p.fills.add(point);
        } else {
            flush_fills();
            g_state.writer->fill(outline, paint, false);
        }
    }
    p.subpaths.clear();
    p.drawing = false;
    p.in_polygon = false;
}

// --- Device text --------------------------------------------------------------------

// The size and width factors of the PostScript driver's fonts.
constexpr std::array<std::array<double, 2>, 20> kFontFactors = {{
    {1.7153, 0.87}, {1.3717, 0.8},  {1.5106, 0.72}, {1.5151, 0.72}, {1.3717, 0.8},
    {1.4684, 0.89}, {1.4684, 0.72}, {1.3717, 0.8},  {1.3532, 0.8},  {1.385, 0.8},
    {1.4409, 0.72}, {1.4684, 0.94}, {1.3532, 0.8},  {1.385, 0.81},  {1.4641, 0.72},
    {1.4684, 0.94}, {1.3532, 0.8},  {1.7036, 0.63}, {1.4859, 0.71}, {1.3351, 1.15},
}};

void draw_text(const std::vector<unsigned char>& characters)
{
    Pen& p = g_pen;
    end_pending();
    const int n = static_cast<int>(characters.size());
    const kirodrv::TextBox box = kirodrv::text_box(p.current.x, p.current.y, p.second.x, p.second.y, p.third.x,
                                                   p.third.y, n, p.width_factor, p.height_factor);
    const Point start = p.current;
    p.current = p.second;
    if (!box.shown)
        return;
    const double dx = box.dx, dy = box.dy, length = box.length, advance = box.advance;
    const double width = box.width, height = box.height, slant = box.slant;
    const double angle = std::atan2(dy, dx);
    const auto& factors = kFontFactors[static_cast<std::size_t>(p.font)];
    // makefont [a 0 c d 0 0], then the turn by the text's angle.
    const double a = width * factors[0] / 0.7;
    const double c = height * factors[0] * slant;
    const double d = height * factors[0];
    const double cs = std::cos(angle), sn = std::sin(angle);
    Text text;
    text.font = p.font;
    const bool national = p.national >= 2 && p.font < 18;
    for (const unsigned char ch : characters)
        text.characters += static_cast<char>(national ? kirodrv::national_char(p.national, ch) : ch);
    const double extra = (0.7 - p.width_factor) * advance * factors[0] * factors[1];
    if (std::fabs(p.width_factor - 0.7) > 0.01)
        text.spacing = extra / a;
    double x = start.x, y = start.y;
    if (p.justification != 0.0) {
        // PostScript moves back from the anchor by the factor times the
        // width the glyphs take, with the extra spacing between them.
        const double along = (length - advance + width) / length * p.justification;
        const double shown = a * text_width(text.font, text.characters) + (n - 1) * (text.spacing * a);
        x += dx * along - cs * shown * p.justification;
        y += dy * along - sn * shown * p.justification;
    }
    text.matrix = {a * cs, a * sn, c * cs - d * sn, c * sn + d * cs, x, y};
    flush_fills();
    g_state.writer->text(text, paint_now());
}

// --- Pages ----------------------------------------------------------------------------

void start_page()
{
    State& s = g_state;
    Pen& p = g_pen;
    ++s.pages;
    s.writer->begin_page();
    s.page_open = true;
    p.width_written = -1.0;
    p.type_scale_written = -1.0;
    p.line_type_written = 999;
    p.dashes.clear();
    p.subpaths.clear();
    p.fills.clear();
    p.drawing = false;
}

void page(int value)
{
    State& s = g_state;
    if (g_pen.in_polygon)
        end_polygon();
    end_pending();
    flush_fills();
    s.writer->end_page();
    s.page_open = false;
    if (value == 255) {
        s.writer->end_document();
        s.output.flush();
        s.open = false;
        return;
    }
    start_page();
}

// --- Instructions -------------------------------------------------------------------

class Instructions final : public kirodrv::InstructionSink {
public:
    void justification(double value) override { g_pen.justification = value; }
    void marker_size(double fraction) override
    {
        g_pen.marker_size = g_state.frame.D * fraction * 0.5;
        if (g_pen.marker_size < 3.0)
            g_pen.marker_size = 14.7;
    }
    void character_factors(double width, double height) override
    {
        g_pen.width_factor = width;
        g_pen.height_factor = height;
    }
    void viewport(const std::array<double, 4>& frame) override
    {
        g_pen.viewport = frame;
        g_pen.mapping_stale = true;
    }
    void window(const std::array<double, 4>& frame) override
    {
        g_pen.window = frame;
        compute_mapping();
    }

    void move(double x, double y) override
    {
        if (!g_pen.in_polygon)
            g_pen.drawing = false;
        g_pen.current = map_point(x, y);
    }
    void draw(double x, double y) override
    {
        const Point point = map_point(x, y);
        draw_to(point);
        g_pen.current = point;
    }
    void text_end(double x, double y) override { g_pen.second = map_point(x, y); }
    void text_up(double x, double y) override { g_pen.third = map_point(x, y); }
    void text(const kiro::DriverBlock& block) override
    {
        const std::vector<unsigned char> characters = kirodrv::text_operand(block, 255u);
        if (!characters.empty())
            draw_text(characters);
    }

    void marker(int type) override { detail::marker(type); }
    void line_type(int value) override { write_line_style(value >= 10 || value < 1 ? 1 : value, g_pen.type_scale); }
    void line_width(int value) override
    {
        write_width(value < 128 ? std::max(value * kBaseWidth / 128.0, 0.01)
                                : kBaseWidth + (12.0 - kBaseWidth) * (value - 128) / 127.0);
    }
    void page(int value) override { detail::page(value); }
    void polygon(int value) override
    {
        if (g_pen.in_polygon)
            end_polygon();
        else if (value != 0)
            begin_polygon(value);
    }
    void national_set(int value) override { g_pen.national = std::min(value, 11); }
    void font(int value) override { g_pen.font = value < 20 && value >= 0 ? value : 0; }
    void segment(std::int32_t number) override
    {
        end_pending();
        if (number <= 0) {
            flush_fills();
            g_state.output.flush();
            return;
        }
        if (g_pen.mapping_stale)
            compute_mapping();
        write_width(kBaseWidth);
        write_line_style(1, 1.0);
        set_colour(1);
    }

    void colour(int value) override { set_colour(value >= 0 && value < 256 ? value : 1); }
    void colour_table(const kiro::DriverBlock& block) override
    {
        if (block.word_count < 2)
            return;
        const int first = block.int_word(2);
        if (first < 0 || first > 255)
            return;
        end_pending();
        const int triples = (block.word_count - 2) / 3;
        for (int t = 0; t < triples && first + t <= 255; ++t) {
            auto& entry = g_pen.rgb[static_cast<std::size_t>(first + t)];
            for (int c = 0; c < 3; ++c)
                entry[static_cast<std::size_t>(c)] = std::clamp(block.int_word(3 + 3 * t + c), 0, 255);
        }
    }

    void interior_bank(int value) override { g_pen.bank = value >> 2; }
    void width_tenths(int value) override { write_width(value / 10 == 0 ? 0.01 : (value / 10) * kBaseWidth); }
    void type_scale(int value) override
    {
        const double scale = value == 0 ? 1.0 : value / 10.0;
        if (g_pen.line_type > 2)
            write_line_style(g_pen.line_type, scale);
        else
            g_pen.type_scale = scale;
    }
};

Instructions g_instructions;

// --- Open and controls ------------------------------------------------------------

void open_document(kiro::DriverBlock& block, std::unique_ptr<Writer> writer)
{
    State& s = g_state;
    const std::size_t held_page_limit = s.held_page_limit;
    s = State{};
    s.held_page_limit = held_page_limit;
    g_pen = Pen{};
    const int variant = block.param(1) & 127;
    const std::array<int, 11> option = kirodrv::device_options(block);
    s.output.fd = std::max({variant, option[1], 1});
    g_pen.national = std::clamp(block.param(3) % 256, 0, 11);
    block.set_param(4, kiro::kKindPlotFile);
    // The window and viewport stay as they were last sent, through segments
    // and pages, and a colour index sent again inside a segment changes
    // nothing: the kernel need not send them again unchanged.
    block.set_param(5, static_cast<std::int32_t>(kiro::kCapKeepsFrame | kiro::kCapKeepsColour));
    block.set_param(6, kCapabilityB);
    s.frame = kirodrv::page_frame(option);
    s.colour = option[3] == 1;
    std::copy(kirodrv::kPageColours.begin(), kirodrv::kPageColours.end(), g_pen.rgb.begin());
    compute_mapping();
    s.writer = std::move(writer);
    s.open = true;
    s.writer->begin_document();
    start_page();
}

void describe(kiro::DriverBlock& block)
{
    const kirodrv::PageFrame& f = g_state.frame;
    const int grey = g_state.colour ? 0 : 1;
    const std::array<int, 24> integers = {0,  0,  0, 0, 0,    0,   0, 0, 0, 1, 0, 1,
                                          33, 20, 1, 3, grey, 255, 1, 2, 5, 0, 1, 0};
    const double shorter = std::max(std::min(f.W, f.H), 1);
    const std::array<double, 6> reals = {f.W / shorter, f.H / shorter, 10000.0, f.D / 300.0 * 0.0254,
                                         2.0 / (f.D + 0.1), 5.0};
    kirodrv::put_description(block, integers, reals);
}

void tool_data(kiro::DriverBlock& block)
{
    end_pending();
    const int tool = block.param(1);
    if (tool == 2335 && block.param(2) >= 1) {
        g_pen.cap = std::clamp(block.int_word(1), 0, 2);
    } else if (tool == 2336) {
        if (block.param(2) >= 1)
            g_pen.join = std::clamp(block.int_word(1), 0, 2);
        if (block.param(4) >= 1)
            g_pen.miter = std::max(static_cast<double>(block.real_word(kiro::kFirstReal)), 1.0);
    }
}

void flush()
{
    end_pending();
    flush_fills();
    g_state.output.flush();
}

void instruction(kiro::DriverBlock& block) { kirodrv::decode_instruction(block, g_instructions); }

kirodrv::FileDriver file_driver(void (*open)(kiro::DriverBlock&))
{
    return {
        .open = open,
        .describe = describe,
        .flush = flush,
        .tool_data = tool_data,
        .instruction = instruction,
        .is_open = [] { return g_state.open; },
        .status = [] { return g_state.output.status; },
    };
}

}  // namespace

State& state() { return g_state; }

void Path::remove_short()
{
    remove_if([](std::span<const Point> line) { return line.size() < 2; });
}

void put(std::string_view text)
{
    g_state.output.put(text);
    g_state.written += text.size();
}

void append_number(std::string& text, double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    // Most numbers are coordinates: formatted as a whole number of tenths
    // (or hundredths, ...), which is much faster than formatting a double.
    static constexpr double kScales[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    if (decimals >= 0 && decimals <= 4 && std::fabs(value) < 1e9) {
        long long scaled = std::llround(value * kScales[decimals]);
        const bool negative = scaled < 0;
        unsigned long long magnitude = negative ? static_cast<unsigned long long>(-scaled) : static_cast<unsigned long long>(scaled);
        int shown = decimals;
        while (shown > 0 && magnitude % 10 == 0) {
            magnitude /= 10;
            --shown;
        }
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
        std::string_view whole(digits, static_cast<std::size_t>(end - digits));
        if (negative && magnitude != 0)
            text += '-';
        if (shown == 0) {
            text += whole;
            return;
        }
        if (whole.size() <= static_cast<std::size_t>(shown)) {
            text += "0.";
            text.append(static_cast<std::size_t>(shown) - whole.size(), '0');
            text += whole;
            return;
        }
        text += whole.substr(0, whole.size() - static_cast<std::size_t>(shown));
        text += '.';
        text += whole.substr(whole.size() - static_cast<std::size_t>(shown));
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (digits.find('.') != std::string_view::npos) {
        while (digits.back() == '0')
            digits.remove_suffix(1);
        if (digits.back() == '.')
            digits.remove_suffix(1);
    }
    if (digits == "-0")
        digits = "0";
    text += digits;
}

char* put_tenths(char* at, double value)
{
    // As append_number writes it: the tenths the value rounds to, the
    // tenth after a point where it is not 0.
    if (std::fabs(value) < 1e9) [[likely]] {
        const long long tenths = std::llround(value * 10.0);
        const long long magnitude = tenths < 0 ? -tenths : tenths;
        if (tenths < 0)
            *at++ = '-';
        at = put_integer(at, magnitude / 10);
        if (const long long tenth = magnitude % 10; tenth != 0) {
            *at++ = '.';
            *at++ = static_cast<char>('0' + tenth);
        }
        return at;
    }
    const std::string text = number_text(value, 1);
    const std::size_t length = std::min(text.size(), kTenthsRoom);
    std::memcpy(at, text.data(), length);
    return at + length;
}

std::string number_text(double value, int decimals)
{
    std::string text;
    append_number(text, value, decimals);
    return text;
}

void put_number(double value, int decimals) { put(number_text(value, decimals)); }

Placement placement(const kirodrv::PageFrame& frame)
{
    // The picture lies upright on the page: a landscape page is the sheet
    // turned, its margins swapped with it.
    if (frame.landscape)
        return {frame.longer, frame.shorter, static_cast<double>(frame.my), static_cast<double>(frame.mx)};
    return {frame.shorter, frame.longer, static_cast<double>(frame.mx), static_cast<double>(frame.my)};
}

std::string_view base_font(int font)
{
    switch (font) {
    // clang-format off
    case 0: return "Courier";
    case 2: case 5: case 9: case 10: return "Times-Roman";
    case 3: case 17: return "Times-Italic";
    case 4: case 7: case 11: case 12: case 13: case 15: case 16: return "Helvetica-Bold";
    case 6: case 14: return "Times-Bold";
    case 18: return "Symbol";
    case 19: return "ZapfDingbats";
    default: return "Helvetica";
        // clang-format on
    }
}

std::string_view css_family(int font)
{
    const std::string_view base = base_font(font);
    if (base == "Courier")
        return "Courier, 'Nimbus Mono PS', monospace";
    if (base.starts_with("Times"))
        return "Times, 'Nimbus Roman', serif";
    return "Helvetica, 'Nimbus Sans', Arial, sans-serif";
}

}  // namespace kirovec::detail

void kirovec::DRV094(int function_code)
{
    static constexpr auto open = [](kiro::DriverBlock& block) { detail::open_document(block, detail::pdf_writer()); };
    kirodrv::serve_file_driver(function_code, detail::file_driver(open));
}

void kirovec::DRV095(int function_code)
{
    static constexpr auto open = [](kiro::DriverBlock& block) { detail::open_document(block, detail::svg_writer()); };
    kirodrv::serve_file_driver(function_code, detail::file_driver(open));
}

std::size_t kirovec::DRV094_RUN(std::span<const kiro::RunPoint> points, int& status)
{
    return kirodrv::take_point_run(points, status, detail::g_instructions, [] { return detail::g_state.open; },
                                   [] { return detail::g_state.output.status; }, DRV094);
}

std::size_t kirovec::DRV095_RUN(std::span<const kiro::RunPoint> points, int& status)
{
    return kirodrv::take_point_run(points, status, detail::g_instructions, [] { return detail::g_state.open; },
                                   [] { return detail::g_state.output.status; }, DRV095);
}

void kirovec::reset_for_tests()
{
    detail::state() = detail::State{};
}

void kirovec::set_held_page_limit_for_tests(std::size_t bytes)
{
    detail::state().held_page_limit = bytes;
}
