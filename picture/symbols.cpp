// Symbols: small two-dimensional figures attached to a model point, sized in
// millimetres or stretched to a second point, and turned along a model
// direction. Flags enforce the order of the calls for one symbol.

#include "picture/state.h"

#include "foundation/messages/zantip.h"

#include <cmath>

namespace ylda {
namespace {

using detail::state;
using Point = std::array<float, 3>;

// SYMNIT clears these, SYMSTR opens a symbol, then either SYMSIZ with an optional SYMDIR or SYMEND
// alone sets the frame, and SYMDRW strokes follow. Each routine checks the flags and refuses a
// call out of turn.
enum Flag : std::size_t { kStarted, kSize, kDirection, kEnd, kDrawn };

bool set(Flag f) { return state().symbol_flags[f] != 0; }

// Returning void lets a routine leave with "return refuse(...)" before it touches any frame or
// flag.
void refuse(int message, std::string_view routine)
{
    PICMSG(message);
    zantip::SYSERR(routine);
}

std::size_t at(int n) { return static_cast<std::size_t>(n - 1); }

// The symbol's x axis along u in the window plane; its y axis is u turned
// by 90 degrees counter-clockwise.
void turn(detail::SymbolFrame& f, float ux, float uy, std::string_view routine)
{
    const float vx = -uy;
    const float vy = ux;
    const float l = std::hypot(vx, vy);
    if (l == 0.0F)
        zantip::SYSERR(routine);
    // Stored by columns: the x axis, the y axis, then the origin. For u = (0.6, 0.8) the axes are
    // (0.6, 0.8) and (-0.8, 0.6).
    f.a = {ux, uy, vx / l, vy / l, f.origin[0], f.origin[1]};
}

void collapse(detail::SymbolFrame& f) { f.a = {0.0F, 0.0F, 0.0F, 0.0F, f.origin[0], f.origin[1]}; }

}  // namespace

void SYMNIT() { state().symbol_flags = {}; }

void SYMSTR(std::span<const float, 3> p)
{
    auto& s = state();
    // A flag left from the symbol before refuses the start, so SYMNIT has to run between two
    // symbols.
    for (int flag : s.symbol_flags)
        if (flag != 0)
            return refuse(-3003, "SYMSTR");
    for (int n = 1; n <= s.viewport_count; ++n) {
        auto& f = s.symbols[at(n)];
        TRNPNT(transformation(n), p, f.origin);
        f.pen = f.origin;
        s.viewports[at(n)].pen = f.origin;
    }
    s.symbol_flags[kStarted] = 1;
}

void SYMSIZ(float size)
{
    auto& s = state();
    if (!set(kStarted))
        return refuse(-3001, "SYMSIZ");
    if (set(kSize) || set(kDirection) || set(kEnd) || set(kDrawn))
        return refuse(-3004, "SYMSIZ");
    std::array<float, 4> r{};
    GDVDAT(r);
    // A device entry r[3] that is not positive gives scale 0 instead of a division by zero; every
    // stroke then falls on the origin.
    const float scale = r[3] > 0.0F ? size * 0.001F * device_size_factor() / r[3] : 0.0F;
    for (int n = 1; n <= s.viewport_count; ++n) {
        auto& f = s.symbols[at(n)];
        f.scale = scale;
        // The symbol stands upright in the window unless SYMDIR turns it afterwards.
        f.a = {1.0F, 0.0F, 0.0F, 1.0F, f.origin[0], f.origin[1]};
    }
    s.symbol_flags[kSize] = 1;
}

void SYMDIR(std::span<const float, 3> d)
{
    auto& s = state();
    if (set(kDirection) || set(kEnd) || set(kDrawn))
        return refuse(-3005, "SYMDIR");
    if (!set(kSize) || !set(kStarted))
        return refuse(-3006, "SYMDIR");
    for (int n = 1; n <= s.viewport_count; ++n) {
        auto& f = s.symbols[at(n)];
        const Matrix& t = transformation(n);
        // The direction only: the translation column is left out.
        const float dx = t[0] * d[0] + t[4] * d[1] + t[8] * d[2];
        const float dy = t[1] * d[0] + t[5] * d[1] + t[9] * d[2];
        // Only the angle of the projected direction is used: a projected (3, 4) becomes (0.6,
        // 0.8), and the size stays the one SYMSIZ set.
        const float l = std::hypot(dx, dy);
        if (l > clipping_tolerance())
            turn(f, dx / l, dy / l, "SYMDIR");
        else
            collapse(f);  // seen end-on: the symbol shrinks to its origin
    }
    s.symbol_flags[kDirection] = 1;
}

// Stands in for SYMSIZ and SYMDIR together: one symbol unit spans the projected distance from
// origin to e. With the origin at (0.2, 0.2) and e at (0.5, 0.6) the scale is 0.5, and symbol
// point (1, 0) lands on e.
void SYMEND(std::span<const float, 3> e)
{
    auto& s = state();
    if (set(kSize) || set(kDirection) || set(kEnd) || set(kDrawn))
        return refuse(-3004, "SYMEND");
    if (!set(kStarted))
        return refuse(-3001, "SYMEND");
    for (int n = 1; n <= s.viewport_count; ++n) {
        auto& f = s.symbols[at(n)];
        Point q{};
        TRNPNT(transformation(n), e, q);
        const float dx = q[0] - f.origin[0];
        const float dy = q[1] - f.origin[1];
        const float l = std::hypot(dx, dy);
        if (l > 0.0F) {
            f.scale = l;
            turn(f, dx / l, dy / l, "SYMEND");
        } else {
            f.scale = 0.0F;
            collapse(f);
        }
    }
    s.symbol_flags[kEnd] = 1;
}

void SYMDRW(float x, float y, int pen)
{
    auto& s = state();
    // kDrawn is not tested, so strokes may follow one another; once it is set, the sizing and
    // turning routines refuse to change the frame under a half-drawn symbol.
    if (!set(kStarted) || !(set(kSize) || set(kDirection) || set(kEnd)))
        return refuse(-3002, "SYMDRW");
    for (int n = 1; n <= s.viewport_count; ++n) {
        if (IGVFLG(n, 1) == 0)
            continue;
        auto& f = s.symbols[at(n)];
        const float sx = x * f.scale;
        const float sy = y * f.scale;
        // The depth is the origin's throughout, so the figure lies flat in the window plane.
        const Point next{f.a[0] * sx + f.a[2] * sy + f.a[4], f.a[1] * sx + f.a[3] * sy + f.a[5], f.origin[2]};
        Point a = f.pen;
        Point end{};
        std::array<float, 4> r{};
        SLTBOX(n, r);
        if (!detail::draws_nothing() && detail::clip_to_slot(a, next, r, clipping_tolerance(), end)) {
            kiro::LINE(a[0], a[1], 0);
            kiro::LINE(end[0], end[1], pen);
        }
        // The pen keeps the unclipped point, so a stroke that leaves the slot and comes back still
        // starts from its true position.
        f.pen = next;
    }
    s.symbol_flags[kDrawn] = 1;
}

}  // namespace ylda
