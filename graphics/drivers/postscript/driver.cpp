// The PostScript driver's entry: open and page set-up, control operations,
// the decoding of instructions, paths, polygons with their fills, rasters,
// attributes and pages.

#include "graphics/drivers/postscript/drv090.h"
#include "graphics/drivers/postscript/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace kirops::detail {

// Paths, waiting fills and attributes are shared through state(). For width, line style and colour
// it holds both the value asked for and the value last written, so an operator goes out when the
// two differ.
State the_state;

// The first point sets both corners, so the origin does not slip into a box that lies away from
// it.
void Box::grow(double x, double y)
{
    if (empty) {
        x0 = x1 = x;
        y0 = y1 = y;
        empty = false;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

namespace {

// The width a segment starts with, the one line_width gives for 128, and the unit that
// width_tenths multiplies.
constexpr double kBaseWidth = 1.5;
constexpr int kCapabilityB = 683;
constexpr int kPredefinedGrey = 24;
// 28 pairs of the eight basic colours times 24 patterns; fill_pattern takes a style apart again
// into pair and pattern.
constexpr int kPredefinedColour = 672;

// --- Mapping ----------------------------------------------------------------------

void compute_mapping()
{
    State& s = state();
    kirodrv::Mapping mapping;
    // A frame that cannot be mapped leaves the former mapping in use and the stale mark as it was,
    // so the next segment tries again.
    if (!kirodrv::map_frame(s.window, s.viewport, s.D, mapping))
        return;
    s.kx = mapping.kx;
    s.x0 = mapping.x0;
    s.ky = mapping.ky;
    s.y0 = mapping.y0;
    s.mapping_stale = false;
}

Point map_point(double x, double y)
{
    const State& s = state();
    return {s.x0 + s.kx * x, s.y0 + s.ky * y};
}

// --- Paths ------------------------------------------------------------------------

void flush_fills();

void widen_short_segment()
{
    State& s = state();
    PathPoint& a = s.points[0];
    PathPoint& b = s.points[1];
    Point from = {a.x, a.y};
    Point to = {b.x, b.y};
    kirodrv::widen_short_segment(from.x, from.y, to.x, to.y, s.width);
    // Points that were not moved keep the rounded values they already have.
    if (from.x != a.x || from.y != a.y || to.x != b.x || to.y != b.y) {
        a = path_point(from);
        b = path_point(to);
    }
}

// Writes the buffered points as one piece of a path and empties the buffer. Flag 1 ends the path
// and lifts the pen; flag 0 leaves it open, and the caller then sets the mode for the next piece.
// Fewer than two points make no segment and are dropped.
void flush(int flag)
{
    State& s = state();
    if (s.points.size() < 2) {
        s.points.clear();
        return;
    }
    // A continuation is left out: its first point repeats the last one written, and moving it
    // would open a gap in the line.
    if (s.points.size() == 2 && (s.mode == PathMode::new_path || s.mode == PathMode::relative) && s.line_type == 1 &&
        s.cap == 0)
        widen_short_segment();
    const bool starts = s.mode == PathMode::new_path || s.mode == PathMode::polygon_start;
    // Every point of a path is rounded to a tenth: its numbers are steps.
    PathText text;
    if (starts) {
        // Measured from the origin, so the path starts at an absolute position; the later points
        // are steps.
        text.steps(s.points[0], PathPoint{});
        text.word("KrS ");
    }
    // Type 2 outside a polygon goes out without a flag, as draw_to and end_path write it with flag
    // 1 only.
    if (s.line_type != 2 || s.in_polygon) {
        text.integer(flag);
    }
    text.steps_back(s.points);
    text.integer(static_cast<long>(s.points.size() - 1));
    switch (s.mode) {
    case PathMode::relative:
        text.break_after(60);
        // A new subpath is placed by its step from the last point written, which the flush before
        // it has just recorded.
        text.steps(s.points[0], s.last_written);
        text.line("KrR");
        break;
    case PathMode::polygon_start:
    case PathMode::polygon_continuation:
        text.line("KrP");
        break;
    default:
        text.line(s.line_type == 2 ? "Kr2" : "KrV");
        break;
    }
    text.finish();
    s.last_written = s.points.back();
    // Counts what has gone out since the path began; draw_to compares it with kStrokeAfter to
    // decide when to stroke.
    s.path_points += static_cast<int>(s.points.size());
    s.points.clear();
    if (flag == 1) {
        s.path_points = 0;
        s.mode = PathMode::none;
        s.pen = Pen::up;
    }
}

// Adds a line from the current point. While the pen is drawing the point just joins the buffer;
// after a move the waiting path is either kept open and continued as a relative subpath, or
// stroked and a new one begun. The caller updates the current point afterwards, since it is needed
// here as the start.
void draw_to(Point point)
{
    State& s = state();
    if (s.pen == Pen::drawing) {
        if (s.points.size() >= kPathPoints) {
            const bool stroke = s.line_type == 2 || s.path_points > kStrokeAfter;
            // Copied before the flush, which clears the buffer; the next piece repeats this point
            // so that the line goes on without a break.
            const PathPoint last = s.points.back();
            flush(stroke ? 1 : 0);
            // Set after the flush, because a stroking flush resets the mode to none.
            s.mode = stroke ? PathMode::new_path : PathMode::continuation;
            s.points.push_back(last);
        }
    } else {
        if (s.points.size() < 2) {
            // An open raster is closed before the first line after it; a path with two or more
            // points cannot wait beside one, since raster_row ends it first.
            if (s.raster_pending) {
                put("PxE^");
                s.raster_pending = false;
            }
            s.points.clear();
            // The same limit as above: up to kStrokeAfter points written, the path stays open and
            // the move becomes part of it.
            s.mode = PathMode::new_path;
        } else if (s.line_type != 2 && s.path_points < kStrokeAfter + 1) {
            flush(0);
            s.mode = PathMode::relative;
        } else {
            flush(1);
            s.mode = PathMode::new_path;
        }
        s.points.push_back(rounded_point(s.current.x, s.current.y));
    }
    s.points.push_back(rounded_point(point.x, point.y));
    s.pen = Pen::drawing;
}

// --- Attributes --------------------------------------------------------------------

// Attributes apply to what follows: a pending path is ended with the values
// it was drawn with before a new value is taken.
void write_width(double width)
{
    // The comparison is with the width written, not the one last asked for, so small changes
    // cannot add up unseen: after 1.5 a request for 1.58 writes nothing, and a following 1.66
    // does. The requested value is still kept for widening short segments.
    State& s = state();
    if (std::fabs(width - s.width_written) <= 0.1) {
        s.width = width;
        return;
    }
    end_pending();
    s.width = width;
    put_real(s.width, 2);
    put("SlW^");
    s.width_written = s.width;
}

void write_line_style(int type, double scale)
{
    State& s = state();
    if (type == s.line_type_written && scale == s.type_scale_written) {
        s.line_type = type;
        s.type_scale = scale;
        return;
    }
    end_pending();
    s.line_type = type;
    s.type_scale = scale;
    // Leaving type 2 puts back the chosen cap in place of the 1 that the type was entered with.
    if (s.line_type_written == 2) {
        put_int(s.cap);
        put("SlC^");
    } else if (s.line_type == 2) {
        put("1 SlC^");
    }
    if (s.line_type >= 3) {
        // Type 6 is type 4 at half the length: 15 steps against 30 at scale 1.
        const double length = s.line_type == 6 ? 15.0 : 30.0;
        long size = whole_part(s.type_scale * length + 0.5);
        // Ldef takes the line width from the dashes; a pattern at least twice
        // the width plus one dot keeps every dash and gap above zero.
        const double width = s.width_written >= 0.0 ? s.width_written : 1.0;
        // With scale 0.1 and width 1.5, type 3 asks for 3 steps and gets 4, twice the width plus
        // one.
        size = std::max(size, whole_part(std::ceil(2.0 * width)) + 1);
        put_int(s.line_type == 6 ? 4 : s.line_type);
        put_int(size);
        put("Ldef^");
    } else if (s.line_type_written > 2) {
        put("Lt1^");
    }
    s.line_type_written = s.line_type;
    s.type_scale_written = s.type_scale;
}

// --- Polygons and patterns ------------------------------------------------------------

void write_user_pattern(int style)
{
    State& s = state();
    UserPattern& pattern = s.patterns[static_cast<std::size_t>(style - 3)];
    if (pattern.written || pattern.width <= 0)
        return;
    put_int(style - 3);
    put("<");
    std::vector<int> samples = pattern.samples;
    // A definition may bring fewer samples than its width times height; the rest become 1. The
    // copy leaves the stored samples as they are for a further instruction to extend.
    samples.resize(static_cast<std::size_t>(pattern.width * pattern.height), 1);
    put_packed(samples);
    put("> ");
    put_int(static_cast<long>(samples.size()));
    put("UdP^");
    pattern.written = true;
}

bool contains_plane(int basic, int plane)
{
    // 1 white, 2 black, 3 red, 4 green, 5 blue, 6 cyan, 7 magenta, 8 yellow.
    static constexpr bool kPlanes[9][3] = {{false, false, false}, {true, true, true},   {false, false, false},
                                           {true, false, false},  {false, true, false}, {false, false, true},
                                           {false, true, true},   {true, false, true},  {true, true, false}};
    return kPlanes[basic][plane];
}

// Covers the polygon's box with pattern cells, clipped to the path that was written just before.
// The start is a multiple of the cell size counted from the page origin, not from the polygon, so
// neighbouring polygons with one pattern line up.
void fill_pattern()
{
    State& s = state();
    const Box& box = s.polygon_box;
    const bool user = s.style < 128;
    double cell = 0.0;
    double height = 0.0;
    if (user) {
        const UserPattern& pattern = s.patterns[static_cast<std::size_t>(s.style - 3)];
        cell = std::trunc(pattern.width * s.p);
        height = pattern.height * s.p;
    } else {
        cell = std::trunc(8.0 * s.p);
        height = 8.0 * s.p;
    }
    cell = std::max(cell, 1.0);
    height = std::max(height, 1.0);
    // With cells of 16 and a box from 20 to 100 in x, the start is 16 and the count 5 + 1, which
    // reaches 112.
    const double x0 = std::trunc(box.x0 / cell) * cell;
    const long count = whole_part((box.x1 - x0 + 1.0) / cell) + 1;
    double y0 = 0.0;
    long rows = 0;
    if (user) {
        // A user pattern starts above the box and counts its rows down to the bottom edge. For a
        // height of 16, rows of 2 and a box from 20 to 100 in y, the start is 112 and there are 47
        // rows.
        y0 = std::trunc(box.y1 / height + 1.0) * height;
        rows = whole_part((y0 - box.y0) / s.p) + 1;
    } else {
        // A predefined pattern starts at or below the bottom edge and counts upwards: the same box
        // gives 16 and 43 rows, up to 102.
        y0 = std::trunc(box.y0 / height) * height;
        rows = whole_part((box.y1 - y0 + 1.0) / s.p) + 1;
    }
    put("ClP ");
    put_int(count);
    put_real(x0, 1);
    put_real(y0, 1);
    if (user) {
        put_int(s.style - 3);
        put_int(s.patterns[static_cast<std::size_t>(s.style - 3)].width);
    } else if (!s.colour) {
        put_int(s.style - 128);
    } else {
        // Styles run through 24 patterns for one pair of basic colours before going on to the next
        // pair.
        const int i = s.style - 128;
        const int r = i % 24;
        int k = i / 24;
        int a = 1, b = 2;
        // Finds pair k in the order (1,2), (1,3), (2,3), (1,4) and so on: b has b - 1 partners,
        // and k drops by that many until it fits. k = 2 gives (2,3), and the last, k = 27, gives
        // (7,8).
        for (b = 2; b <= 8; ++b) {
            if (k < b - 1) {
                a = k + 1;
                break;
            }
            k -= b - 1;
        }
        b = std::min(b, 8);
        for (int plane = 0; plane < 3; ++plane) {
            const bool in_a = contains_plane(a, plane);
            const bool in_b = contains_plane(b, plane);
            // A plane found in neither colour gets 24 and one found in both gets 25, outside the
            // pattern numbers 0 to 23. One colour's planes use pattern r and the other's the
            // pattern 12 away. Style 158 has r = 6 and the pair (1,3), white and red: red gets 25,
            // green and blue get 6.
            int number = 24;
            if (in_a && in_b)
                number = 25;
            else if (in_a)
                number = r;
            else if (in_b)
                number = r < 12 ? r + 12 : r - 12;
            put_int(number);
        }
    }
    put_int(rows);
    put(user ? "Fudf^" : "Fpdf^");
}

// The values of a path's points, without their tenths, closed, in room
// kept from polygon to polygon.
std::span<const Point> values_of(std::span<const PathPoint> points)
{
    // The result views this shared room, so it holds until the next call.
    std::vector<Point>& values = state().ring_values;
    values.clear();
    for (const PathPoint& p : points)
        values.push_back({p.x, p.y});
    return values;
}

// Whether the points of a polygon (its first point not repeated) outline it
// without crossing or folding back.
bool simple(std::span<const PathPoint> points)
{
    // The points must not be empty, as the last and first are compared to close the ring;
    // end_polygon asks with three or more.
    values_of(points);
    std::vector<Point>& ring = state().ring_values;
    if (ring.back().x != ring.front().x || ring.back().y != ring.front().y)
        ring.push_back(ring.front());
    return kirodrv::simple_outline(ring);
}

// Writes the solid polygons that wait, before anything drawn after them.
// One alone is filled even-odd, as every polygon is; two or more are one
// path, each turned counter-clockwise and the whole filled nonzero, so that
// the edges they share leave no seam. The path under way is kept as it was.
void flush_fills()
{
    State& s = state();
    if (s.fill_ends.empty())
        return;
    // flush works on the shared buffer and with flag 1 also resets mode, pen and count, so the
    // path under way is set aside here and put back at the end.
    std::swap(s.points, s.held_points);
    const PathMode mode = s.mode;
    const bool in_polygon = s.in_polygon;
    const Pen pen = s.pen;
    const int path_points = s.path_points;
    // Without this, line type 2 would make flush leave out the flag that a polygon needs.
    s.in_polygon = true;
    // fill_ends holds the end of each ring in fill_points: with ends 4 and 7, ring 0 is points 0
    // to 3 and ring 1 points 4 to 6.
    const auto ring = [&](std::size_t k) {
        const auto first = s.fill_points.begin() + static_cast<std::ptrdiff_t>(k == 0 ? 0 : s.fill_ends[k - 1]);
        const auto end = s.fill_points.begin() + static_cast<std::ptrdiff_t>(s.fill_ends[k]);
        return std::span<PathPoint>(first, end);
    };
    if (s.fill_ends.size() == 1) {
        const std::span<PathPoint> points = ring(0);
        s.points.assign(points.begin(), points.end());
        s.mode = PathMode::polygon_start;
        flush(1);
    } else {
        for (std::size_t k = 0; k < s.fill_ends.size(); ++k) {
            const std::span<PathPoint> points = ring(k);
            if (kirodrv::twice_area(values_of(points)) < 0.0)
                std::reverse(points.begin() + 1, points.end());
            if (k == 0) {
                s.mode = PathMode::polygon_start;
            } else {
                // flush writes a starting point for the first ring only, so a later one needs its
                // own moveto.
                put_real(points.front().x, 1);
                put_real(points.front().y, 1);
                put("moveto ");
                s.mode = PathMode::polygon_continuation;
            }
            s.points.assign(points.begin(), points.end());
            flush(0);
        }
        put("fill^");
    }
    s.fill_points.clear();
    s.fill_ends.clear();
    std::swap(s.points, s.held_points);
    s.held_points.clear();
    s.mode = mode;
    s.in_polygon = in_polygon;
    s.pen = pen;
    s.path_points = path_points;
}

// Turns the instruction's value into a style and opens the polygon. A value without a usable style
// opens none, and the draws that follow are then written as ordinary lines.
void begin_polygon(int value)
{
    State& s = state();
    int style = 0;
    if (value >= 128) {
        // The bank extends the range beyond one byte: bank 1 with value 128 is style 256. Without
        // colour the styles 128 to 151 exist, with colour 128 to 799.
        style = s.bank * 128 + value;
        if (style - 127 > (s.colour ? kPredefinedColour : kPredefinedGrey))
            style = 0;
    } else if (value != 2 && value <= 7) {
        style = value;
    }
    if (style >= 3 && style <= 7 && s.patterns[static_cast<std::size_t>(style - 3)].width <= 0)
        style = 0;  // a pattern never defined cannot tile
    if (style <= 0)
        return;
    // A solid polygon may join the solid ones that wait.
    if (style == 1)
        end_path();
    else
        end_pending();
    // Set after the pending output is ended: end_path does not end a path once in_polygon is true.
    s.style = style;
    s.in_polygon = true;
    s.mode = PathMode::polygon_start;
    s.path_points = 0;
    s.points.clear();
    if (style >= 3 && style <= 7)
        write_user_pattern(style);
    s.polygon_box = Box{};
}

void end_polygon()
{
    State& s = state();
    // Two points make only a line and are dropped; a continuation has already put points in the
    // output and must be finished.
    const bool fill = s.mode == PathMode::polygon_continuation || s.points.size() > 2;
    if (fill && s.points.size() >= 2) {
        // A solid polygon still wholly in the buffer and with a simple outline is set aside to
        // share one path with its neighbours. The others are written now, after the waiting ones,
        // so that the painting order holds.
        if (s.style == 1 && s.mode == PathMode::polygon_start && simple(s.points)) {
            s.fill_points.insert(s.fill_points.end(), s.points.begin(), s.points.end());
            s.fill_ends.push_back(s.fill_points.size());
        } else if (s.style == 1) {
            flush_fills();
            flush(1);
        } else {
            flush_fills();
            // The path is left open, because the pattern operator needs it for clipping.
            flush(0);
            fill_pattern();
        }
    } else if (fill && s.mode == PathMode::polygon_continuation) {
        // The path is already written; only the fill is left.
        if (s.style == 1)
            put("1 0 KrP^");
        else
            fill_pattern();
    }
    s.points.clear();
    s.in_polygon = false;
    s.style = 0;
    s.mode = PathMode::none;
    s.path_points = 0;
    s.pen = Pen::up;
}

// Collects the outline, which begins at the current point when the first draw arrives. A long
// outline goes out in pieces, and from then on it can no longer wait among the solid fills.
void polygon_point(Point point)
{
    State& s = state();
    if (s.points.size() >= kPathPoints) {
        const PathPoint last = s.points.back();
        // This polygon's first piece goes straight to the output, so the older fills have to be
        // there before it.
        flush_fills();
        flush(0);
        s.mode = PathMode::polygon_continuation;
        s.points.push_back(last);
    }
    if (s.points.empty() && s.mode == PathMode::polygon_start) {
        s.points.push_back(rounded_point(s.current.x, s.current.y));
        s.polygon_box.grow(s.current.x, s.current.y);
    }
    s.points.push_back(rounded_point(point.x, point.y));
    s.polygon_box.grow(point.x, point.y);
}

// --- Rasters and colours ----------------------------------------------------------------

void raster_row(const kiro::DriverBlock& block)
{
    State& s = state();
    const int n = block.word_count - 3;
    if (n < 1)
        return;
    if (!s.raster_pending) {
        end_pending();
        put("PsS^");
        s.raster_pending = true;
        s.raster_bytes = 0;
    } else if (s.raster_bytes > 10000) {
        put("PxE PsS^");
        s.raster_bytes = 0;
    }
    const double x = block.int_word(2) * s.p;
    const double y = block.int_word(3) * s.p;
    put_real(x, 1);
    put_real(y, 1);
    put("<");
    std::vector<int> samples(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        samples[static_cast<std::size_t>(k)] = block.int_word(4 + k);
    put_packed(samples);
    put("> ");
    put_int(n);
    put("PxW^");
    // With cells of 2, a row of 50 samples at (10, 20) covers 20 to 120 in x and 40 to 42 in y.
    s.box.grow(x, y);
    s.box.grow(x + n * s.p, y + s.p);
}

void define_colours(const kiro::DriverBlock& block)
{
    State& s = state();
    if (block.word_count < 2)
        return;
    const int first = block.int_word(2);
    if (first < 0 || first > 255)
        return;
    // A triple that is not complete is dropped: 9 words hold two triples and one word left over.
    const int triples = (block.word_count - 2) / 3;
    int last = first - 1;
    for (int t = 0; t < triples && first + t <= 255; ++t) {
        auto& entry = s.rgb[static_cast<std::size_t>(first + t)];
        for (int c = 0; c < 3; ++c)
            entry[static_cast<std::size_t>(c)] = std::clamp(block.int_word(3 + 3 * t + c), 0, 255);
        last = first + t;
    }
    // Without one whole triple nothing has changed, so nothing is written again.
    if (last < first)
        return;
    // Patterns carry colours: each is written again at its next use.
    for (UserPattern& pattern : s.patterns)
        pattern.written = false;
    // The colour in use was redefined. Clearing the written index keeps write_colour from
    // returning early; it first ends what was drawn in the old colour.
    if (s.colour_written >= first && s.colour_written <= last) {
        s.colour_written = -1;
        write_colour();
    }
}

void define_pattern(const kiro::DriverBlock& block)
{
    State& s = state();
    if (block.word_count < 4)
        return;
    const std::int32_t head = block.int_word(2);
    // The low byte is read as signed, so 200 becomes -56 and is refused below; anything in the
    // higher bits announces a further instruction for the same pattern.
    const int style = static_cast<std::int8_t>(head & 255);
    const bool more = (head >> 8) != 0;
    if (style < 3 || style > 7)
        return;
    UserPattern& pattern = s.patterns[static_cast<std::size_t>(style - 3)];
    // A continuation skips words 3 and 4 and adds its samples to those already there.
    if (!pattern.more_expected) {
        const int width = block.int_word(3);
        const int height = block.int_word(4);
        // A pattern without width or height could not be tiled.
        if (width < 1 || height < 1) {
            pattern = UserPattern{};
            return;
        }
        pattern.width = std::min(width, static_cast<int>(kPatternSamples));
        // The width is capped first, so the quotient is at least 1 and width times height stays
        // within kPatternSamples.
        pattern.height = std::min(height, static_cast<int>(kPatternSamples) / pattern.width);
        pattern.samples.clear();
        pattern.written = false;
    }
    for (int k = 5; k <= block.word_count && pattern.samples.size() < kPatternSamples; ++k) {
        const int sample = block.int_word(k);
        // A sample that is no colour index becomes 1, the same value that fills missing samples.
        pattern.samples.push_back(sample < 0 || sample > 255 ? 1 : sample);
    }
    pattern.more_expected = more;
}

// --- Pages -------------------------------------------------------------------------------

void start_page()
{
    State& s = state();
    ++s.pages;
    put("%%Page: ? ");
    put_digits(s.pages);
    put("^PgSta^");
    // Cap, join and miter limit outlive the page in the state, so they are written for the new
    // one.
    put_int(s.cap);
    put("SlC ");
    put_int(s.join);
    put("SlJ ");
    put_real(s.miter, 3);
    put("SmL^");
    // Values no request can match, so the next width, style and colour instructions write their
    // operators even when nothing changed from the last page.
    s.width_written = -1.0;
    s.type_scale_written = -1.0;
    s.colour_written = -1;
    s.line_type_written = 999;
    for (UserPattern& pattern : s.patterns)
        pattern.written = false;
    s.font_defined.fill(false);
    // The page's restore dropped the font and the end point a text would
    // go on from.
    s.matrix_font = -1;
    s.pen = Pen::up;
    write_buffer();
}

void write_trailer()
{
    State& s = state();
    put("%%Trailer^Kr$End Kr$Ps restore^%%BoundingBox: ");
    long llx = 0, lly = 0, urx = 0, ury = 0;
    // The box is in steps of 1/300 inch and a point is 1/72 inch, so the factor is 72/300: 1000
    // steps are 240 points. The upper corner gets one more to cover the fraction cut off.
    const auto t = [](double v) { return whole_part(v * 0.24); };
    if (s.box.empty) {
        // Nothing drawn: the printable area, so the box is never inverted.
        llx = s.mx;
        lly = s.my;
        urx = s.mx + (s.landscape ? s.H : s.W);
        ury = s.my + (s.landscape ? s.W : s.H);
    } else if (!s.landscape) {
        llx = s.mx + t(s.box.x0);
        lly = s.my + t(s.box.y0);
        urx = s.mx + t(s.box.x1) + 1;
        ury = s.my + t(s.box.y1) + 1;
    } else {
        // The page is turned: the drawing's y runs along the sheet's x, and its x runs down from
        // W. The largest x therefore gives the lower edge.
        llx = s.mx + t(s.box.y0);
        lly = s.W + s.my - t(s.box.x1);
        urx = s.mx + t(s.box.y1) + 1;
        ury = s.W + s.my - t(s.box.x0) + 1;
    }
    put_int(llx);
    put_int(lly);
    put_int(urx);
    put_digits(ury);
    put("\n%%Pages: ");
    put_digits(s.pages);
    put("\n");
    write_buffer();
}

void page(int value)
{
    State& s = state();
    // An open polygon is closed first, since end_pending leaves its points alone and they would be
    // carried over the page's end.
    if (s.in_polygon)
        end_polygon();
    end_pending();
    put("PgEnd^");
    // 255 ends the document with the trailer; another value starts the next page at once.
    if (value == 255) {
        write_trailer();
        s.open = false;
        return;
    }
    start_page();
}

// --- Open and controls ---------------------------------------------------------------------

void open_document(kiro::DriverBlock& block)
{
    State& s = state();
    s = State{};  // a new document starts from the defaults
    const int variant = block.param(1) & 127;
    const std::array<int, 11> option = kirodrv::device_options(block);
    // The larger of the two given numbers is taken, and at least 1, so the output goes to standard
    // output when neither names one.
    s.output.fd = std::max({variant, option[1], 1});
    s.national = std::clamp(block.param(3) % 256, 0, 11);
    block.set_param(4, kiro::kKindPlotFile);
    // The window and viewport stay as they were last sent, through segments
    // and pages, and a colour index sent again inside a segment finds it
    // written already: the kernel need not send them again unchanged.
    block.set_param(5, static_cast<std::int32_t>(kiro::kCapKeepsFrame | kiro::kCapKeepsColour));
    block.set_param(6, kCapabilityB);

    const kirodrv::PageFrame frame = kirodrv::page_frame(option);
    s.landscape = frame.landscape;
    s.mx = frame.mx;
    s.my = frame.my;
    s.W = frame.W;
    s.H = frame.H;
    s.D = frame.D;
    s.sheet_width = std::lround(frame.shorter);
    s.sheet_height = std::lround(frame.longer);
    s.media = frame.media;
    // The size of a raster cell in steps of 1/300 inch: 150 cells per inch give 2, which is also
    // the default.
    s.p = option[5] > 0 ? 300.0 / option[5] : 2.0;
    s.colour = option[3] == 1;
    s.showpage = option[2] != 1;
    std::copy(kirodrv::kPageColours.begin(), kirodrv::kPageColours.end(), s.rgb.begin());
    // Needs the page size D from above. The prologue and the first page follow once the page and
    // colour settings are in place.
    compute_mapping();
    s.open = true;
    PSPROL();
    start_page();
}

void describe(kiro::DriverBlock& block)
{
    const State& s = state();
    const int grey = s.colour ? 0 : 1;
    const std::array<int, 24> integers = {0,  0,  0, 0, 0,    0,   0, 0, 0, 1, 0, 1,
                                          33, 20, 1, 3, grey, 255, 1, 2, 5, 0, 1, 0};
    // The sides are given relative to the shorter one; the lower limit of 1 keeps the division
    // defined.
    const double shorter = std::max(std::min(s.W, s.H), 1);
    const std::array<double, 6> reals = {s.W / shorter,        s.H / shorter,     10000.0,
                                         s.D / 300.0 * 0.0254, s.p / (s.D + 0.1), 5.0};
    kirodrv::put_description(block, integers, reals);
}

void tool_data(kiro::DriverBlock& block)
{
    State& s = state();
    // What was drawn before keeps the old cap, join and miter limit. Parameters 2 and 4 are
    // checked before an integer or a real is read.
    end_pending();
    const int tool = block.param(1);
    if (tool == 2335 && block.param(2) >= 1) {
        s.cap = std::clamp(block.int_word(1), 0, 2);
        put_int(s.cap);
        put("SlC^");
    } else if (tool == 2336) {
        if (block.param(2) >= 1) {
            s.join = std::clamp(block.int_word(1), 0, 2);
            put_int(s.join);
            put("SlJ^");
        }
        if (block.param(4) >= 1) {
            // PostScript accepts no miter limit below 1.
            s.miter = std::max(static_cast<double>(block.real_word(kiro::kFirstReal)), 1.0);
            put_real(s.miter, 3);
            put("SmL^");
        }
    }
}

void flush()
{
    end_pending();
    // The path has been ended, so the next draw begins a new one at the current point.
    state().pen = Pen::up;
    write_buffer();
}

// --- Instructions ----------------------------------------------------------------------

class Instructions final : public kirodrv::InstructionSink {
public:
    void justification(double value) override { state().justification = value; }
    void marker_size(double fraction) override
    {
        State& s = state();
        // Half the fraction of D; a result under 3 steps is replaced by 14.7. With D = 2400, 0.01
        // gives 12, while 0.002 gives 2.4 and so 14.7.
        s.marker_size = s.D * fraction * 0.5;
        if (s.marker_size < 3.0)
            s.marker_size = 14.7;
    }
    void character_factors(double width, double height) override
    {
        state().width_factor = width;
        state().height_factor = height;
    }
    void viewport(const std::array<double, 4>& frame) override
    {
        state().viewport = frame;
        // Only marked here: the mapping is computed when the window arrives or, failing that, when
        // the next segment starts.
        state().mapping_stale = true;
    }
    void window(const std::array<double, 4>& frame) override
    {
        state().window = frame;
        compute_mapping();
    }

    void move(double x, double y) override
    {
        State& s = state();
        const Point point = map_point(x, y);
        // Outside a polygon the lifted pen leaves the waiting path as it is; the next draw decides
        // whether to join or stroke it. Inside one, a move after the first draw adds no point and
        // begins no new outline.
        if (!s.in_polygon)
            s.pen = Pen::up;
        s.current = point;
        s.box.grow(point.x, point.y);
    }
    void draw(double x, double y) override
    {
        State& s = state();
        const Point point = map_point(x, y);
        if (s.in_polygon) {
            polygon_point(point);
        } else {
            // Waiting fills are older than this line and have to be painted beneath it.
            if (!s.fill_ends.empty())
                flush_fills();
            draw_to(point);
        }
        s.current = point;
        s.box.grow(point.x, point.y);
    }
    void text_end(double x, double y) override { state().second = map_point(x, y); }
    void text_up(double x, double y) override { state().third = map_point(x, y); }
    void text(const kiro::DriverBlock& block) override
    {
        const std::vector<unsigned char> characters = kirodrv::text_operand(block, 255u);
        if (!characters.empty())
            draw_text(characters);
    }

    void marker(int type) override
    {
        State& s = state();
        end_pending();
        put_int(type > 8 ? 0 : type);
        put_real(s.marker_size, 1);
        put_real(s.current.x, 1);
        put_real(s.current.y, 1);
        put("Mark^");
        // The marker ended the path, so a following draw starts afresh from the current point.
        s.pen = Pen::up;
    }
    void line_type(int value) override { write_line_style(value >= 10 || value < 1 ? 1 : value, state().type_scale); }
    void line_width(int value) override
    {
        // Two straight scales that meet at 128: 64 gives 0.75, 128 gives 1.5 and 255 gives 12.
        // Zero becomes 0.01.
        write_width(value < 128 ? std::max(value * kBaseWidth / 128.0, 0.01)
                                : kBaseWidth + (12.0 - kBaseWidth) * (value - 128) / 127.0);
    }
    void page(int value) override { kirops::detail::page(value); }
    void polygon(int value) override
    {
        // While a polygon is open, any value closes it and opens no other.
        if (state().in_polygon)
            end_polygon();
        else if (value != 0)
            begin_polygon(value);
    }
    void national_set(int value) override { state().national = std::min(value, 11); }
    void font(int value) override { state().font = value < 20 ? value : 0; }
    void segment(std::int32_t number) override
    {
        State& s = state();
        end_pending();
        // The end of a segment: what is pending is written out and the attributes stay.
        if (number <= 0) {
            write_buffer();
            return;
        }
        if (s.mapping_stale)
            compute_mapping();
        // A segment starts with base width, line type 1 and colour 1, whatever the last one left;
        // values already in the output are not written again.
        write_width(kBaseWidth);
        write_line_style(1, 1.0);
        s.colour_index = 1;
        write_colour();
        s.mode = PathMode::none;
    }

    void colour(int value) override
    {
        State& s = state();
        const int index = value >= 0 && value < 256 ? value : 1;
        // The same colour again does not break the path under way.
        if (index != s.colour_written)
            end_pending();
        s.colour_index = index;
        write_colour();
    }
    void colour_table(const kiro::DriverBlock& block) override { define_colours(block); }
    void pattern(const kiro::DriverBlock& block) override { define_pattern(block); }
    void cell_row(const kiro::DriverBlock& block) override { raster_row(block); }

    // begin_polygon adds 128 styles for each bank; a value of 4 to 7 selects bank 1.
    void interior_bank(int value) override { state().bank = value >> 2; }
    // The division is whole: 25 gives twice the base width, and values below 10 give the thinnest
    // line.
    void width_tenths(int value) override { write_width(value / 10 == 0 ? 0.01 : (value / 10) * kBaseWidth); }
    void type_scale(int value) override
    {
        State& s = state();
        // Only a dashed type has to be written again for a new scale; types 1 and 2 keep it for
        // the next line_type. 15 means 1.5 and 0 means 1.
        if (s.line_type > 2)
            write_line_style(s.line_type, value == 0 ? 1.0 : value / 10.0);
        else
            s.type_scale = value == 0 ? 1.0 : value / 10.0;
    }
};

Instructions g_instructions;

void instruction(kiro::DriverBlock& block) { kirodrv::decode_instruction(block, g_instructions); }

constexpr kirodrv::FileDriver kDriver = {
    .open = open_document,
    .describe = describe,
    .flush = flush,
    .tool_data = tool_data,
    .instruction = instruction,
    .is_open = [] { return state().open; },
    .status = [] { return state().output.status; },
};

}  // namespace

// Ends what waits before an attribute, marker, raster or page is written. Solid fills come before
// the path because a line is begun only after they are out.
void end_pending()
{
    flush_fills();
    end_path();
}

void end_path()
{
    State& s = state();
    if (s.in_polygon) {
        // A polygon ends only with its closing instruction; a raster state
        // opened inside it still closes, so no page ends inside one.
        if (s.raster_pending) {
            put("PxE^");
            s.raster_pending = false;
        }
        return;
    }
    // A path partly written has at least two points in the buffer, as draw_to adds the repeated or
    // starting point and the new one together. A single point therefore leaves nothing unfinished
    // and is dropped.
    if (s.points.size() > 1) {
        flush(1);
    } else if (s.raster_pending) {
        put("PxE^");
        s.raster_pending = false;
    }
    s.points.clear();
}

void write_colour()
{
    State& s = state();
    if (s.colour_index == s.colour_written)
        return;
    // Pending lines and fills must reach the output while the old colour is in force there.
    end_pending();
    const auto& c = s.rgb[static_cast<std::size_t>(s.colour_index)];
    if (s.colour) {
        put_real(c[0] / 255.0, 2);
        put_real(c[1] / 255.0, 2);
        put_real(c[2] / 255.0, 2);
        put("RGB^");
    } else {
        put_real(grey_of(s.colour_index) / 25500.0, 3);
        put("Gv^");
    }
    s.colour_written = s.colour_index;
}

}  // namespace kirops::detail

void kirops::DRV090(int function_code)
{
    using namespace kirops::detail;
    // Moves and draws, most of a page's instructions, go straight to the
    // driver's own: the entry and the decoding would do the same, slower.
    kiro::DriverBlock& block = kiro::DRVBLK();
    // The length check keeps words 2 and 3 within the block; anything else, such as another opcode
    // or a closed document, goes through serve_file_driver.
    if (function_code == kiro::DRVBUF && block.opcode() == 5 && block.word_count >= 3 &&
        block.word_count <= kiro::kWords && state().open) {
        const auto x = static_cast<double>(block.real_word(2));
        const auto y = static_cast<double>(block.real_word(3));
        switch (block.sub_code()) {
        case 0:
        case 1:
        case 2:
            g_instructions.move(x, y);
            break;
        case 3:
            g_instructions.draw(x, y);
            break;
        default:
            kirodrv::decode_instruction(block, g_instructions);
            break;
        }
        // A failure is handed to the kernel here, as this path does not pass through
        // serve_file_driver; without one the block status stays untouched.
        if (state().output.status != 0)
            block.status = state().output.status;
        return;
    }
    kirodrv::serve_file_driver(function_code, kDriver);
}

std::size_t kirops::DRV090_RUN(std::span<const kiro::RunPoint> points, int& status)
{
    using namespace kirops::detail;
    // Uses the same instruction object and state as DRV090, so points from a run and single
    // instructions continue one another's path.
    return kirodrv::take_point_run(points, status, g_instructions, [] { return state().open; },
                                   [] { return state().output.status; }, DRV090);
}

// Waiting paths and fills are dropped without being written.
void kirops::reset_for_tests() { detail::state() = detail::State{}; }
