// The drawing state of the raster drivers: the transformation to pixels, the
// point buffer with its flush rules, polygons, markers, texts, arcs, colours
// and rows of pattern cells.

#include "graphics/drivers/raster/kiroras.h"

#include "graphics/drivers/common/kirodrv.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kMinimumMarkerMm = 0.5;
constexpr double kSmallMarkerMm = 2.5;
constexpr double kMaxTextHeight = 8192.0;  // pixels, half the font's cell

// Operands count from 0 with the opcode word as number 0, while the block's words count from 1,
// hence the i + 1. An operand beyond word_count reads as 0, so a short instruction never picks up
// stale words.
double operand(const kiro::DriverBlock& block, int i)
{
    return block.word_count > i ? static_cast<double>(block.real_word(i + 1)) : 0.0;
}

std::int32_t int_operand(const kiro::DriverBlock& block, int i)
{
    return block.word_count > i ? block.int_word(i + 1) : 0;
}

}  // namespace

int kiroras::pixel(double v)
{
    // The limits come before the cast because converting a NaN or an out-of-range double to int is
    // undefined. The floor matters left of and below the origin: -0.5 becomes pixel -1, where a
    // plain cast would give 0.
    if (!std::isfinite(v))
        return 0;
    constexpr double kLimit = 1.0e8;  // far outside any device, still an int
    return static_cast<int>(std::floor(std::clamp(v, -kLimit, kLimit)));
}

void kiroras::Core::reset()
{
    // The national character set is not reset here; start_open sets it after this call. The
    // impossible attributes in buffered (-99) make the first line drawn differ from them, so its
    // own colour, width and type are taken over.
    window = {1.0, 0.5, 1.0, 0.5};
    viewport = {1.0, 0.5, 1.0, 0.5};
    scale_valid = false;
    sx = sy = 1.0;
    ox = oy = 0.0;
    current = second = third = text_end = {};
    pen = Pen::drawing;
    colour = 1;
    line_type = 1;
    line_width = 0;
    marker_full = -1;
    alignment = 0.0;
    width_factor = 0.7;
    height_factor = 0.5;
    face = 0;
    fill = 0;
    bank = 0;
    collecting = false;
    mode = Mode::normal;
    highlight_colour = 1;
    buffer.clear();
    buffered = {-99, -99, -99};
    saved_ = {};
}

void kiroras::Core::recompute_scale()
{
    // A zero width or height would divide by zero below. scale_valid is left as it was too.
    if (window[0] == 0.0 || window[2] == 0.0)
        return;  // a degenerate window keeps the last scale
    const double unit = target_.unit();
    // Maps the window's centre onto the viewport's centre. With the default window and viewport
    // and a unit of 1000 pixels, sx is 1000 and ox is 500 - 500 + 0.5, so x = 0.25 gives 250.5 and
    // pixel() makes it 250. The 0.5 turns that floor into rounding to the nearest pixel.
    sx = viewport[0] / window[0] * unit;
    ox = viewport[1] * unit - window[1] * sx + 0.5;
    sy = viewport[2] / window[2] * unit;
    oy = viewport[3] * unit - window[3] * sy + 0.5;
    scale_valid = true;
}

kiroras::RealPoint kiroras::Core::transform(float x, float y) const { return {sx * x + ox, sy * y + oy}; }

// --- The point buffer -------------------------------------------------------------

void kiroras::Core::draw_buffer()
{
    // The line is drawn with the attributes in buffered, not the current ones, so callers may
    // change colour, width or type before the points are drawn. A lone point is dropped, and the
    // pen is lifted in either case, which makes the next draw_to start again from the current
    // position.
    if (buffer.size() >= 2) {
        painter_.DrawPolyline(buffer, buffered);
        target_.drawn();
    }
    buffer.clear();
    pen = Pen::lifted;
}

void kiroras::Core::flush()
{
    // polygon() ends the collection whatever value it gets, so the 0 serves only as a placeholder.
    if (collecting) {
        polygon(0);
        return;
    }
    if (buffer.size() >= 2)
        draw_buffer();
}

void kiroras::Core::move(RealPoint p)
{
    // The buffer is not drawn here; the lifted pen makes the next draw_to do that, so a run of
    // moves costs nothing. While a polygon is collected a move adds no vertex and leaves the pen
    // alone.
    current = p;
    if (!collecting)
        pen = Pen::lifted;
}

void kiroras::Core::draw_to(RealPoint p)
{
    const QPoint point(pixel(p.x), pixel(p.y));
    if (collecting) {
        // A polygon keeps every point, however many.
        buffer.push_back(point);
        current = p;
        return;
    }
    // The old points must be drawn before buffered takes the new colour and width, or they would
    // change with it. draw_buffer lifts the pen, so the test further down restarts the buffer at
    // the current position and the line stays joined.
    if (colour != buffered.colour || line_width != buffered.width) {
        if (buffer.size() >= 2)
            draw_buffer();
        buffered.colour = colour;
        buffered.width = line_width;
    }
    // A long polyline is cut without a gap: when the 201st point arrives, the 200 held are drawn
    // and the buffer restarts with point 200 followed by point 201.
    if (buffer.size() >= static_cast<std::size_t>(kBufferPoints))
        draw_buffer();
    if (line_type != buffered.type) {
        if (buffer.size() >= 2)
            draw_buffer();
        buffered.type = line_type;
    }
    // Reached with a lifted pen after a move or after one of the draws above, and also after a
    // text. The new polyline needs the current position as its first point.
    if (pen != Pen::drawing) {
        if (buffer.size() >= 2)
            draw_buffer();
        buffer.clear();
        buffer.emplace_back(pixel(current.x), pixel(current.y));
    }
    buffer.push_back(point);
    pen = Pen::drawing;
    current = p;
}

// --- Polygons ---------------------------------------------------------------------

void kiroras::Core::polygon(int value)
{
    // The second call closes the polygon, whatever its value. The colour is the one set at this
    // moment, the fill the one chosen when collecting began. collecting must be cleared, or later
    // lines would go on being gathered as vertices.
    if (collecting) {
        painter_.FillPolygon(buffer, colour, fill);
        target_.drawn();
        buffer.clear();
        pen = Pen::lifted;
        collecting = false;
        return;
    }
    if (value == 0)
        return;
    // Erasing and highlighting fill solid even when a pattern is asked for.
    if (mode != Mode::normal || value == 1) {
        fill = 1;
    } else if (value >= 128) {
        // Value 128 in bank 0 is pattern 1 of the device, since 128 - 127 = 1. Bank 1 with value
        // 130 gives 258, which needs a highest pattern of at least 131; a pattern beyond the
        // highest gives no fill.
        const int pattern = bank * 128 + value;
        fill = pattern - 127 <= target_.highest_pattern() ? pattern : 0;
    } else {
        fill = 0;
    }
    // Without a fill nothing is collected, and the lines that follow are drawn as an ordinary
    // polyline.
    if (fill == 0)
        return;
    // The same buffer holds polylines and polygon vertices, so a pending line is drawn first and
    // its points cannot become vertices.
    if (buffer.size() >= 2)
        draw_buffer();
    buffer.clear();
    collecting = true;
}

// --- Markers ----------------------------------------------------------------------

void kiroras::Core::marker(int type)
{
    if (buffer.size() >= 2)
        draw_buffer();
    const double mm_per_unit = target_.millimetres_per_unit();
    // Until a size was set, 2.5 mm is converted to pixels: with 200 mm and 1000 pixels per unit
    // that is 12. The test for a positive length avoids a division by zero.
    int full = marker_full;
    if (full < 0)
        full = mm_per_unit > 0.0 ? static_cast<int>(kSmallMarkerMm / mm_per_unit * target_.unit()) : 0;
    // One step of the stroke grid is a quarter of the marker size, with grid point 2 on the
    // current position. A size of 12 gives q = 3, so grid x = 4 lies 6 pixels to the right. A size
    // below 4 gives 0 and the whole shape falls on one pixel.
    const int q = full / 2 / 2;
    const int px = pixel(current.x);
    const int py = pixel(current.y);
    // Markers are drawn solid and thin whatever line type and width are set.
    const LineStyle line{colour, 1, 0};
    const auto draw_shape = [&](int shape) {
        std::vector<QPoint> points;
        for (const kirodrv::MarkerStroke& stroke : kirodrv::marker_strokes(shape)) {
            // A stroke with draw off starts a new polyline: what was gathered is drawn, the list
            // is emptied, and the point becomes the first of the next piece.
            if (!stroke.draw && points.size() >= 2)
                painter_.DrawPolyline(points, line);
            if (!stroke.draw)
                points.clear();
            points.emplace_back(px + (stroke.x - 2) * q, py + (stroke.y - 2) * q);
        }
        if (points.size() >= 2)
            painter_.DrawPolyline(points, line);
    };
    if (type >= 0 && type < kirodrv::kMarkerShapes) {
        draw_shape(type);
    } else if (type >= kirodrv::kMarkerShapes) {
        // Types beyond the known shapes get shapes 3 and 4 on top of each other; a negative type
        // draws neither.
        draw_shape(3);
        draw_shape(4);
    }
    target_.drawn();
    buffer.clear();
    pen = Pen::lifted;
}

// --- Text -------------------------------------------------------------------------

int kiroras::Core::place_text(std::span<const unsigned char> codes, RealPoint baseline, RealPoint up, bool draw)
{
    // baseline and up are vectors from the current position, in pixels. The lower bounds on the
    // length and on the number of codes keep the divisions below away from zero.
    const double dx = baseline.x;
    const double dy = baseline.y;
    const double length = std::max(std::hypot(dx, dy), 1.0);
    const std::size_t n = std::max<std::size_t>(codes.size(), 1);
    const double pitch = length / static_cast<double>(n);
    RealPoint start;
    if (draw && pen == Pen::after_text) {
        start = text_end;  // a left-aligned text goes on where the last one ended
    } else {
        // The gap after the last character does not count towards the alignment. For length 100,
        // ten codes and a width factor of 0.7 the pitch is 10 and the gap 3, so alignment 0.5
        // starts at 0.97 * 0.5 = 0.485 of the base line. The painter then shifts the text left by
        // half its own width.
        const double along = (length - (1.0 - width_factor) * pitch) / length * alignment;
        start = {current.x + dx * along, current.y + dy * along};
    }
    if (draw)
        text_end = start;  // stays there when nothing is drawn
    // cross / length is the height of the up vector at right angles to the base line. A base line
    // (100, 0) with up (0, 40) gives 4000 / 100 = 40, and a height factor of 0.5 makes the height
    // 20. An up vector on the right-hand side of the base line gives a negative value, and nothing
    // is drawn.
    const double cross = dx * up.y - dy * up.x;
    // A text taller than any screen or page is drawn at that limit rather
    // than rasterised glyph by glyph at an absurd size.
    const int height = static_cast<int>(std::min(cross / length * height_factor, kMaxTextHeight));
    if (height < 1 || cross < 1.0 || codes.empty())
        return 0;
    double angle = -1.0;
    if (std::abs(dx) >= 1.0 || std::abs(dy) >= 1.0) {
        angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        if (angle < 0.0)
            angle += 360.0;
        // The escapement drops fractions of a degree, so an almost level 359.999 would be drawn at
        // 359 degrees; it is taken as 0 instead.
        if (angle >= 359.995)
            angle = 0.0;
    }
    const int escapement = static_cast<int>(angle) * 10;

    std::string text;
    text.reserve(codes.size());
    for (const unsigned char c : codes)
        text.push_back(static_cast<char>(kirodrv::national_char(national, c)));

    // lean is the part of up that runs along the base line. Above a tenth of the upright part the
    // text is slanted: on a level base line, up (5, 40) gives 5 > 4. Faces from 8 on are slanted
    // regardless.
    const double lean = (dx * up.x + dy * up.y) / length;
    TextPlacement placement;
    placement.x = pixel(start.x);
    placement.y = pixel(start.y);
    placement.colour = colour;
    placement.face = face;
    placement.height = height;
    placement.slant = lean > 0.1 * (cross / length) || face >= 8;
    placement.alignment = static_cast<int>(alignment * 1000.0);
    const int width = painter_.DrawGraphText(text, placement, escapement, draw);
    if (draw) {
        target_.drawn();
        // The end of the text follows from the measured width, not from the base line given. The
        // added 0.5 fits the floor in pixel() when the next text starts there.
        const double radians = angle * std::numbers::pi / 180.0;
        text_end = {placement.x + width * std::cos(radians) + 0.5, placement.y + width * std::sin(radians) + 0.5};
    }
    return width;
}

void kiroras::Core::text(const kiro::DriverBlock& block)
{
    if (buffer.size() >= 2)
        draw_buffer();
    buffer.clear();
    const std::vector<unsigned char> codes = kirodrv::text_operand(block, 255u);
    // All three points are brought to whole pixels before subtracting, so the vectors match what
    // is drawn.
    const RealPoint from{static_cast<double>(pixel(current.x)), static_cast<double>(pixel(current.y))};
    const RealPoint baseline{pixel(second.x) - from.x, pixel(second.y) - from.y};
    const RealPoint up{pixel(third.x) - from.x, pixel(third.y) - from.y};
    place_text(codes, baseline, up, true);
    // The current position goes to the end of the base line, while text_end keeps where the
    // characters really ended. Only a following left-aligned text uses text_end, and a move or a
    // marker in between cancels that by lifting the pen.
    current = second;
    pen = alignment == 0.0 ? Pen::after_text : Pen::lifted;
}

int kiroras::Core::measure(std::span<const unsigned char> codes, RealPoint baseline, RealPoint up)
{
    return place_text(codes, baseline, up, false);
}

// --- Arcs -------------------------------------------------------------------------

void kiroras::Core::arc(int value)
{
    if (buffer.size() >= 2)
        draw_buffer();
    const RealPoint start = current;
    const RealPoint end = second;
    const RealPoint centre = third;
    const double rx = start.x - centre.x;
    const double ry = start.y - centre.y;
    // An arc whose radius is under one pixel on both axes is skipped, but the current position
    // still moves to its end.
    if (std::abs(std::trunc(rx)) >= 1.0 || std::abs(std::trunc(ry)) >= 1.0) {
        const double r = std::hypot(rx, ry);
        const int left = pixel(centre.x - r);  // the points already hold the half pixel
        const int top = pixel(centre.y + r);
        const int side = pixel(2.0 * r + 0.5);
        int start64 = 0;
        // Angles are in 1/64 degree, so 360 * 64 = 23040 is the full circle. It is kept when start
        // and end lie less than 2 pixels apart on both axes.
        int sweep64 = 23040;
        if (std::abs(end.x - start.x) >= 2.0 || std::abs(end.y - start.y) >= 2.0) {
            const double a0 = std::atan2(ry, rx) * 180.0 / std::numbers::pi;
            double sweep = std::atan2(end.y - centre.y, end.x - centre.x) * 180.0 / std::numbers::pi - a0;
            // Value 0 runs counterclockwise, any other clockwise, y being upward. From 90 degrees
            // to 0 the raw sweep is -90: value 0 makes it 270, any other leaves it at -90.
            if (value == 0) {
                while (sweep < 0.0)
                    sweep += 360.0;
                while (sweep > 360.0)
                    sweep -= 360.0;
            } else {
                while (sweep > 0.0)
                    sweep -= 360.0;
                while (sweep < -360.0)
                    sweep += 360.0;
            }
            start64 = static_cast<int>(a0 * 64.0);
            sweep64 = static_cast<int>(sweep * 64.0);
            // A sweep under 1/64 degree is cut to 0 by the cast; the smallest step keeps it from
            // vanishing.
            if (sweep64 == 0)
                sweep64 = 1;
        }
        painter_.DrawGraphArc(left, top, side, start64, sweep64, style());
    }
    current = end;
    pen = Pen::lifted;
}

// --- Colours and cells ------------------------------------------------------------

void kiroras::Core::colours(const kiro::DriverBlock& block)
{
    const int first = int_operand(block, 1);
    // Two words come before the colours and each colour takes three: 8 words give 2 colours, and
    // an incomplete last triple is dropped.
    const int count = std::max((block.word_count - 2) / 3, 0);
    const int highest = target_.highest_colour();
    if (!target_.colour_screen() || first > highest || first < 0)
        return;
    // Buffered points carry a colour index that is looked up only when they are drawn, so they go
    // out before the table changes.
    if (buffer.size() >= 2)
        draw_buffer();
    std::vector<Rgb> rgb;
    for (int i = 0; i < count && first + i <= highest; ++i)
        rgb.push_back({int_operand(block, 2 + 3 * i), int_operand(block, 3 + 3 * i), int_operand(block, 4 + 3 * i)});
    painter_.colours.set(first, rgb);
}

void kiroras::Core::cell_row(const kiro::DriverBlock& block)
{
    // x and y are device pixels already and do not pass through the window transformation.
    const int x = int_operand(block, 1);
    const int y = int_operand(block, 2);
    const int count = std::max(block.word_count - 3, 0);
    if (buffer.size() >= 2)
        draw_buffer();
    buffer.clear();
    if (count == 0)
        return;
    target_.drawn();
    // Outside normal mode the cells' own colours do not matter: the row becomes one line of the
    // same length in the background colour, which the override replaces while highlighting.
    if (mode != Mode::normal) {
        const std::array<QPoint, 2> line = {QPoint(x, y), QPoint(x + count - 1, y)};
        painter_.DrawPolyline(line, {target_.background(), 1, 0});
        return;
    }
    const int highest = target_.highest_colour();
    std::vector<int> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int c = int_operand(block, 3 + i);
        // Indexes beyond the highest colour or below the fixed -3 become the foreground.
        cells.push_back(c > highest || c < -3 ? 1 : c);
    }
    for (int from = 0; from < count; from += kCellPiece) {
        // A row of 450 cells goes out as 200, 200 and 50, at x, x + 200 and x + 400.
        const int n = std::min(kCellPiece, count - from);
        painter_.DrawCellRow(
            x + from, y,
            std::span<const int>(cells).subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(n)));
    }
}

// --- Modes and the saved copy -----------------------------------------------------

void kiroras::Core::begin()
{
    line_type = 1;
    line_width = 0;
    // Erasing works by drawing in the background colour. In highlight mode the override set below
    // decides the colour, and it stays until set_highlight turns highlighting off.
    colour = mode == Mode::erase ? target_.background() : 1;
    if (mode == Mode::highlight)
        painter_.override_colour = highlight_colour;
}

void kiroras::Core::save()
{
    // There is one saved copy, so a second save replaces the first. Alignment, width factor, scale
    // and fill are not part of it.
    saved_ = {current, height_factor, line_type, line_width, colour, marker_full, face, national};
}

void kiroras::Core::restore()
{
    // Pending points are drawn before the position jumps, and the pen ends up lifted so that no
    // line joins the old position to the restored one. Without an earlier save the defaults of
    // Saved come back.
    draw_buffer();
    current = saved_.current;
    height_factor = saved_.height_factor;
    line_type = saved_.line_type;
    line_width = saved_.line_width;
    colour = saved_.colour;
    marker_full = saved_.marker_full;
    face = saved_.face;
    national = saved_.national;
    pen = Pen::lifted;
}

void kiroras::Core::set_mode(int value)
{
    // The mode alone does not change the line colour; begin() does that, so a begin has to follow.
    mode = value == 1 ? Mode::erase : value == 2 ? Mode::highlight : Mode::normal;
    if (buffer.size() >= 2)
        draw_buffer();
}

void kiroras::Core::set_highlight(int on, int colour_index)
{
    if (on == 1) {
        highlight_colour = colour_index;
        mode = Mode::highlight;
        return;
    }
    // The pending line is drawn before the override goes, so that it still appears in the
    // highlight colour. Turning highlighting on only records it; the override is set by the next
    // begin().
    mode = Mode::normal;
    if (buffer.size() >= 2)
        draw_buffer();
    painter_.override_colour = -1;
}

// --- Decoding ---------------------------------------------------------------------

bool kiroras::Core::decode(const kiro::DriverBlock& block)
{
    const int opcode = block.opcode();
    const int sub = block.sub_code();
    const auto value = static_cast<std::int64_t>(block.count());
    switch (opcode) {
    // These opcodes are accepted without effect, so that the caller does not take them for its
    // own.
    case 0:
    case 1:
    case 3:
    case 6:
    case 9:
    case 14:
    case 15:
        return true;
    case 4:
        switch (sub) {
        case 4:
            alignment = operand(block, 1);
            break;
        case 6: {
            const double mm_per_unit = target_.millimetres_per_unit();
            // The size comes in units and is checked in millimetres. With 200 mm and 1000 pixels
            // per unit, 0.01 is 2 mm and gives 10 pixels; 0.002 is 0.4 mm, under the minimum, and
            // becomes 2.5 mm or 12 pixels. A missing operand counts as 0 and takes the same path.
            double mm = operand(block, 1) * mm_per_unit;
            if (mm < kMinimumMarkerMm)
                mm = kSmallMarkerMm;
            marker_full = mm_per_unit > 0.0 ? pixel(mm / mm_per_unit * target_.unit()) : 0;
            break;
        }
        case 7:
            width_factor = operand(block, 1);
            height_factor = operand(block, 2);
            break;
        case 8:
        case 9:
            for (int i = 0; i < 4; ++i)
                viewport[static_cast<std::size_t>(i)] = operand(block, i + 1);
            // A new viewport only marks the scale as out of date, while a new window recomputes it
            // at once. When no window follows, ready_to_draw does it at the next begin.
            scale_valid = false;
            break;
        case 10:
        case 11:
            for (int i = 0; i < 4; ++i)
                window[static_cast<std::size_t>(i)] = operand(block, i + 1);
            recompute_scale();
            break;
        default:
            break;
        }
        return true;
    case 5: {
        const RealPoint p = transform(static_cast<float>(operand(block, 1)), static_cast<float>(operand(block, 2)));
        switch (sub) {
        case 0:
        case 1:
        case 2:
            move(p);
            break;
        case 3:
            draw_to(p);
            break;
        case 5:
            // second is the end of a text's base line or of an arc; third, set by sub-code 9, is
            // the text's up point or the arc's centre. Both must be set before the instruction
            // that uses them.
            second = p;
            break;
        case 9:
            third = p;
            break;
        default:
            break;
        }
        return true;
    }
    case 7:
        if (sub == 1)
            text(block);
        return true;
    case 8:
        switch (sub) {
        case 0:
            marker(static_cast<int>(value));
            return true;
        case 1:
            line_type = value < 11 ? static_cast<int>(value) : 1;
            return true;
        case 2: {
            // Value 128 gives 0.5, cut to 0, plus 1: width 1, kept as 0 for thin. The first value
            // with two pixels is 141, as 25.75 / 25.5 just passes 1.
            const int w = static_cast<int>((static_cast<double>(value) - 115.25) / 25.5) + 1;
            line_width = w > 1 ? w : 0;
            return true;
        }
        case 4:
            return false;
        case 8:
        case 9:
            arc(static_cast<int>(value));
            return true;
        case 11:
            polygon(static_cast<int>(value));
            return true;
        case 12:
            national = static_cast<int>(std::min<std::int64_t>(value, 11));
            return true;
        case 13:
            face = value < kFaces ? static_cast<int>(value) : 0;
            return true;
        default:
            return true;
        }
    case 11:
        switch (sub) {
        case 0:
            // While erasing or highlighting, colour changes are ignored, or the picture's own
            // colours would undo the one begin() set.
            if (mode == Mode::normal) {
                const int c = int_operand(block, 1);
                colour = c > target_.highest_colour() || c < -3 ? 1 : c;
            }
            return true;
        case 1:
            colours(block);
            return true;
        case 6:
            cell_row(block);
            return true;
        default:
            return true;
        }
    case 12:
        if (sub == 1) {
            // Four values share a bank, so 4 to 7 select bank 1; polygon() adds 128 pattern
            // numbers per bank.
            bank = static_cast<int>(value / 4);
        } else if (sub == 2) {
            // Tens give the width, at most 6: 35 gives 3 and 100 gives 6, while anything below 20
            // is thin.
            const int w = static_cast<int>(std::min<std::int64_t>(value / 10, 6));
            line_width = w > 1 ? w : 0;
        }
        return true;
    default:
        return false;  // 2, 8.4, 10 and 13 belong to the driver
    }
}
