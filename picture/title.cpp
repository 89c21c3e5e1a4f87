// The title page the graphics window shows before any model is displayed:
// the page, the logo in its box, rules, the family and program names and
// the version line; and the outline routines the logo is drawn with.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace {

using ylda::LogoPoint;
using ylda::detail::State;
using ylda::detail::state;

// The logo's coordinates: x from 8 to 384, y from 12 to 600.
constexpr float kLogoLeft = 8.0F;
constexpr float kLogoBottom = 12.0F;
constexpr float kLogoWidth = 376.0F;
constexpr float kLogoHeight = 588.0F;
// 8 + 376 = 384 to the right and 12 + 588 = 600 at the top, the limits that clamped() holds points
// to.
constexpr float kLogoRight = kLogoLeft + kLogoWidth;
constexpr float kLogoTop = kLogoBottom + kLogoHeight;

constexpr int kPageIndex = 1;
constexpr int kTextIndex = 0;
// Counts the closing escape pair too: DRWTIT cuts the text to 128 characters and then adds two.
constexpr std::size_t kVersionLineWidth = 130;

[[noreturn]] void stop(std::string_view routine)
{
    zantip::SYSERR(routine);
    throw std::logic_error("SYSERR returned");  // not reached: SYSERR ends the run
}

std::string trimmed(std::string_view text) { return std::string(wimpel::trimmed(text)); }

// --- The logo -----------------------------------------------------------------
//
// Three rounded blocks stacked as a staircase, each with a round opening
// and a dot in its middle; a block that lies over another is set off from
// it by a margin in the page's colour. All shapes are drawn from straight
// and cubic Bezier pieces.

constexpr float kCircle = 0.5523F;  // Bezier handle length of a quarter circle, per radius

// Edges in the order left, right, bottom, top, not as two corner points.
struct Block {
    float x1, x2, y1, y2;
};

// Needed for the margins of blocks that touch the logo's edge: the top block's margin would reach
// x = -2 and y = 610, and is held at 8 and 600.
LogoPoint clamped(float x, float y)
{
    return {std::clamp(x, kLogoLeft, kLogoRight), std::clamp(y, kLogoBottom, kLogoTop)};
}

// A rectangle with quarter-circle corners of radius r, kept inside the box.
void rounded(const Block& b, float r, int colour)
{
    const float k = kCircle * r;
    // The path starts on the bottom edge just after the lower left corner and runs
    // counter-clockwise. Each call moves cur on to its end point, so the order of the pieces
    // matters.
    LogoPoint cur = clamped(b.x1 + r, b.y1);
    ylda::LOGBGN(cur);
    ylda::LOGLIN(cur, clamped(b.x2 - r, b.y1));
    ylda::LOGBEZ(cur, clamped(b.x2 - r + k, b.y1), clamped(b.x2, b.y1 + r - k), clamped(b.x2, b.y1 + r));
    ylda::LOGLIN(cur, clamped(b.x2, b.y2 - r));
    ylda::LOGBEZ(cur, clamped(b.x2, b.y2 - r + k), clamped(b.x2 - r + k, b.y2), clamped(b.x2 - r, b.y2));
    ylda::LOGLIN(cur, clamped(b.x1 + r, b.y2));
    ylda::LOGBEZ(cur, clamped(b.x1 + r - k, b.y2), clamped(b.x1, b.y2 - r + k), clamped(b.x1, b.y2 - r));
    ylda::LOGLIN(cur, clamped(b.x1, b.y1 + r));
    ylda::LOGBEZ(cur, clamped(b.x1, b.y1 + r - k), clamped(b.x1 + r - k, b.y1), clamped(b.x1 + r, b.y1));
    ylda::LOGEND(colour);
}

// Four quarter arcs, counter-clockwise from the rightmost point. The points are not clamped, so
// the caller keeps the circle inside the logo box.
void disc(float cx, float cy, float r, int colour)
{
    const float k = kCircle * r;
    LogoPoint cur{cx + r, cy};
    ylda::LOGBGN(cur);
    ylda::LOGBEZ(cur, {cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    ylda::LOGBEZ(cur, {cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    ylda::LOGBEZ(cur, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    ylda::LOGBEZ(cur, {cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
    ylda::LOGEND(colour);
}

void block(const Block& b, bool set_off, int colour, int dot_colour, int page_colour)
{
    constexpr float kRadius = 36.0F;
    constexpr float kMargin = 10.0F;
    // Painted before the block itself, the margin covers part of whatever was drawn earlier.
    // Radius and sides both grow by 10, so the corner arcs share their centres and the gap stays
    // even.
    if (set_off)
        rounded({b.x1 - kMargin, b.x2 + kMargin, b.y1 - kMargin, b.y2 + kMargin}, kRadius + kMargin, page_colour);
    rounded(b, kRadius, colour);
    const float cx = (b.x1 + b.x2) / 2.0F;
    const float cy = (b.y1 + b.y2) / 2.0F;
    // The opening is no hole but a disc in the page's colour, so it must follow the block and
    // precede the dot.
    disc(cx, cy, 56.0F, page_colour);
    disc(cx, cy, 24.0F, dot_colour);
}

}  // namespace

// --- Outline routines ----------------------------------------------------------

void ylda::LOGMAP(const LogoPoint& p)
{
    State& s = state();
    if (static_cast<int>(s.outline.size()) >= kMaxOutline)
        return;  // a longer outline is cut rather than written past its table
    // The map holds x scale, y scale, x shift and y shift. LOGDRW sets it before the first
    // outline.
    const auto& m = s.logo_map;
    s.outline.push_back({m[2] + m[0] * p[0], m[3] + m[1] * p[1], 0.0F});
}

void ylda::LOGBGN(const LogoPoint& p)
{
    State& s = state();
    s.outline.clear();
    LOGMAP(p);
    // outline_last is the last point kept, against which LOGLIN measures; outline_current is where
    // the path really stands.
    s.outline_last = p;
    s.outline_current = p;
}

// The distance to the last kept point is compared with the tolerance in
// logo coordinates, whatever the size of the box.
void ylda::LOGLIN(LogoPoint& current, const LogoPoint& p)
{
    State& s = state();
    const float dx = std::abs(p[0] - s.outline_last[0]);
    const float dy = std::abs(p[1] - s.outline_last[1]);
    // Since outline_last moves only when a point is kept, short steps add up instead of being
    // lost: with a tolerance of 1, steps of 0.4 along x drop 0.4 and 0.8 and keep 1.2.
    if (dx > s.outline_tolerance || dy > s.outline_tolerance) {
        LOGMAP(p);
        s.outline_last = p;
    }
    // The path moves on even when the point was dropped, so the next piece starts at the exact
    // place.
    current = p;
    s.outline_current = p;
}

void ylda::LOGBEZ(LogoPoint& current, const LogoPoint& p1, const LogoPoint& p2, const LogoPoint& p3)
{
    // Copied because LOGLIN overwrites current at every step, while the curve needs its fixed
    // start point.
    const LogoPoint p0 = current;
    for (int step = 1; step <= 10; ++step) {
        // The curve becomes ten chords. At step 5, t is 0.5 and the four points weigh 0.125,
        // 0.375, 0.375 and 0.125.
        const float t = static_cast<float>(step) / 10.0F;
        const float u = 1.0F - t;
        const float a = u * u * u;
        const float b = 3.0F * t * u * u;
        const float c = 3.0F * t * t * u;
        const float d = t * t * t;
        LOGLIN(current, {a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]});
    }
    current = p3;
    state().outline_current = p3;
}

void ylda::LOGEND(int colour_index)
{
    const auto& points = state().outline;
    // Fewer than three points enclose no area, as when a tiny box or the tolerance thins the
    // outline; nothing is drawn then.
    if (points.size() < 3)
        return;
    std::vector<float> xs;
    std::vector<float> ys;
    std::vector<float> zs;
    for (const auto& p : points) {
        xs.push_back(p[0]);
        ys.push_back(p[1]);
        zs.push_back(p[2]);
    }
    kiro::BGNPIC(1);
    kiro::COTIND(colour_index);
    kiro::POLY3(xs, ys, zs, static_cast<int>(points.size()), 1);
    kiro::ENDPIC();
}

// A reference to the shared outline, not a copy: the next LOGBGN empties it.
const std::vector<std::array<float, 3>>& ylda::logo_outline() { return state().outline; }

// --- Logo, box and colours --------------------------------------------------------

void ylda::HKZSIZ(std::string_view anchor, float x, float y, std::string_view wh, float s, float& x1, float& x2,
                  float& y1, float& y2)
{
    float w = 0.0F;
    float h = 0.0F;
    if (wh == "W" || wh == "w") {
        w = s;
        // The logo's proportions are kept whichever side is given: a height of 0.22 gives a width
        // of 0.22 * 376 / 588, about 0.141.
        h = s * kLogoHeight / kLogoWidth;
    } else if (wh == "H" || wh == "h") {
        h = s;
        w = s * kLogoWidth / kLogoHeight;
    } else {
        stop("HKZSIZ");
    }
    // Each anchor fixes only the left and top edges; the right and bottom ones follow from the
    // size at the end.
    if (anchor == "UL") {
        x1 = x;
        y2 = y;
    } else if (anchor == "UR") {
        x1 = x - w;
        y2 = y;
    } else if (anchor == "LL") {
        x1 = x;
        y2 = y + h;
    } else if (anchor == "LR") {
        x1 = x - w;
        y2 = y + h;
    } else if (anchor == "C") {
        x1 = x - w / 2.0F;
        y2 = y + h / 2.0F;
    } else {
        stop("HKZSIZ");
    }
    x2 = x1 + w;
    y1 = y2 - h;
}

void ylda::LOGCOL(int index_a, int index_b)
{
    // A mid grey and a deep blue.
    const std::array<float, 2> r{0.5F, 0.0F};
    const std::array<float, 2> g{0.5F, 0.4F};
    const std::array<float, 2> b{0.5F, 0.6F};
    // Neighbouring indices, such as 16 and 17, load as one table of two; otherwise each colour
    // goes in by itself.
    if (index_b == index_a + 1) {
        kiro::COTRGB(index_a, r, g, b, 2);
        return;
    }
    kiro::COTRGB(index_a, std::span(r).first(1), std::span(g).first(1), std::span(b).first(1), 1);
    kiro::COTRGB(index_b, std::span(r).last(1), std::span(g).last(1), std::span(b).last(1), 1);
}

void ylda::LOGDRW(float x1, float x2, float y1, float y2, int colour_a, int colour_b, int colour_c)
{
    State& s = state();
    const float sx = (x2 - x1) / kLogoWidth;
    const float sy = (y2 - y1) / kLogoHeight;
    // The shifts make logo point (8, 12) land on (x1, y1) and (384, 600) on (x2, y2).
    s.logo_map = {sx, sy, x1 - kLogoLeft * sx, y1 - kLogoBottom * sy};
    std::array<int, 1> none{};
    std::array<float, 7> reals{};
    detail::describe(none, 0, reals, 7);
    // Set before any block is drawn, because LOGLIN thins the outlines with it.
    s.outline_tolerance = std::min(reals[4], reals[6]) / 2.0F;

    // Drawn from the bottom up: each later block overlaps the one before, the middle one at x 164
    // to 228 and y 196 to 232, and its margin cuts into that one. Colours a and b swap from block
    // to block.
    block({8.0F, 228.0F, 12.0F, 232.0F}, false, colour_a, colour_b, colour_c);
    block({164.0F, 384.0F, 196.0F, 416.0F}, true, colour_b, colour_a, colour_c);
    block({8.0F, 228.0F, 380.0F, 600.0F}, true, colour_a, colour_b, colour_c);
}

// --- The page ---------------------------------------------------------------------

void ylda::DRWTIT(std::string_view name, std::string_view description, std::string_view version,
                  std::string_view information, std::string_view, std::string_view date, int mode, float& x1, float& x2,
                  float& y1, float& y2)
{
    float bx1 = 0.0F;
    float bx2 = 0.0F;
    float by1 = 0.0F;
    float by2 = 0.0F;
    HKZSIZ("C", 0.5F, 0.879F, "H", 0.22F, bx1, bx2, by1, by2);
    // The logo is centred at 0.879 with height 0.22, so its foot is at 0.769. In mode 1 the lines
    // below then lie at 0.699, 0.684, 0.624 and 0.594, with the description apart at 0.15.
    const float y0 = by1;
    const bool one = mode == 1;
    const float family_line = y0 - (one ? 0.07F : 0.08F);
    const float rule_line = family_line - (one ? 0.015F : 0.02F);
    const float program_line = rule_line - (one ? 0.06F : 0.08F);
    const float description_line = one ? 0.15F : program_line - 0.08F;
    const float version_line = one ? program_line - 0.03F : description_line - 0.08F;

    // The page, then the logo over it.
    kiro::CESCAP(kEscape);
    // The page fills the unit square and has to come first, as it would cover the logo and the
    // text.
    kiro::BGNPIC(1);
    kiro::COTIND(kPageIndex);
    const std::array<float, 4> xs{0.0F, 1.0F, 1.0F, 0.0F};
    const std::array<float, 4> ys{0.0F, 0.0F, 1.0F, 1.0F};
    kiro::POLY(xs, ys, 4, 1);
    kiro::ENDPIC();
    LOGDRW(bx1, bx2, by1, by2, 16, 17, kPageIndex);

    kiro::BGNPIC(1);
    kiro::COTIND(kTextIndex);
    kiro::CFONT(2);
    // The upper rule runs level with the logo's foot and breaks off 0.02 short of it on either
    // side; a last argument of 0 moves, 1 draws.
    kiro::LINE(0.01F, y0, 0);
    kiro::LINE(bx1 - 0.02F, y0, 1);
    kiro::LINE(bx2 + 0.02F, y0, 0);
    kiro::LINE(0.99F, y0, 1);
    kiro::LINE(0.01F, rule_line, 0);
    kiro::LINE(0.99F, rule_line, 1);

    const std::string end = detail::text_end();
    kiro::CJUST(0.5F, 0.0F);
    struct Line {
        float y;
        std::string text;
        float width;
        float height;
        float line_width;
    };
    const Line lines[] = {
        // clang-format off
        {family_line, "TARNO", 0.049F, 0.07F, 5.0F},
        {program_line, user_text(trimmed(name)), 0.035F, 0.05F, 3.0F},
        {description_line, user_text(trimmed(description)), 0.014F, 0.02F, 2.0F},
        // clang-format on
    };
    for (const Line& l : lines) {
        kiro::CSIZES(l.width, l.height);
        kiro::LINWID(l.line_width);
        kiro::LINE(0.5F, l.y, 0);
        kiro::CHARC(l.text + end);
    }

    std::string text = "Version: " + user_text(trimmed(version));
    const std::string info = trimmed(information);
    if (!info.empty() && info != "NONE")
        text += "/" + user_text(info);
    text += "     " + user_text(trimmed(date));
    // Cut before the closing escape pair is added, so that a long version line still ends with it.
    text.resize(std::min(text.size(), kVersionLineWidth - 2));
    text += std::string{static_cast<char>(kEscape), 'N'};
    kiro::CSIZES(0.0105F, 0.015F);
    kiro::CFONT(1);
    kiro::LINE(0.5F, version_line, 0);
    kiro::CHARC(text);
    kiro::CJUST(0.0F, 0.0F);
    kiro::LINWID(1.0F);
    kiro::CFONT(1);
    kiro::ENDPIC();

    if (one) {
        // Mode 1 hands back a centred square between the description and the version line: top is
        // 0.594 - 0.05 = 0.544, the side 0.344, and x runs from 0.328 to 0.672. Any other mode
        // returns the whole page.
        const float top = version_line - 0.05F;
        const float w = top - 0.2F;
        x1 = 0.5F - w / 2.0F;
        x2 = 0.5F + w / 2.0F;
        y1 = 0.2F;
        y2 = top;
    } else {
        x1 = 0.0F;
        x2 = 1.0F;
        y1 = 0.0F;
        y2 = 1.0F;
    }
}
