// Output of visible parts: the line pieces and polygon pieces that the
// resolution leaves visible go to the open segment through the kernel.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The kernel calls made for output count neither as calls nor as the
// current routine.
class KeepRoutine {
public:
    KeepRoutine() : mark_(kiro::call_mark()) {}
    ~KeepRoutine() { kiro::restore_call_mark(mark_); }
    KeepRoutine(const KeepRoutine&) = delete;
    KeepRoutine& operator=(const KeepRoutine&) = delete;

private:
    kiro::CallMark mark_;
};

void set_colour(int colour)
{
    if (kiro::current_colour() != colour)
        kiro::COTIND(colour);
}

// How near the border of a picture's piece, in collection units, a line is
// kept to be drawn again: a thousandth of the device's surface, more than
// half the width of a line as the drivers draw it.
constexpr float kBorderBand = 1.0f;

}  // namespace

void hlhs::HIDPRE()
{
    State& s = state();
    // Back from collection space to window coordinates: x = (x' - ox) / sx.
    s.ix = s.sx != 0 ? 1 / s.sx : 0;
    s.iy = s.sy != 0 ? 1 / s.sy : 0;
    s.iz = s.sz != 0 ? 1 / s.sz : 0;
    // The orders are built as the resolution first needs them.
    if (s.polygons_added)
        drop_orders();
    s.expanded.held.clear();  // polygons may have been added, or a hatch given
}

void hlhs::HIDOLN(const LinePiece& piece)
{
    State& s = state();
    KeepRoutine keep;
    if (s.line_probe)
        s.line_probe(piece);
    if (s.fill_option != 3)
        set_colour(piece.colour());
    const LinePiece drawn{(piece.x1 - s.ox) * s.ix, (piece.y1 - s.oy) * s.iy, (piece.z1 - s.oz) * s.iz,
                          (piece.x2 - s.ox) * s.ix, (piece.y2 - s.oy) * s.iy, (piece.z2 - s.oz) * s.iz,
                          piece.style};
    const int colour = kiro::current_colour();  // the colour drawn in, kept with a border line
    // A move and a draw, as one polyline: the kernel hands them to a driver
    // that takes runs of points in one call.
    const float x[2] = {drawn.x1, drawn.x2};
    const float y[2] = {drawn.y1, drawn.y2};
    const float z[2] = {drawn.z1, drawn.z2};
    kiro::POLYL3(x, y, z, 2, piece.line_type());
    // Inside the window, a piece comes nearest its border at an end.
    const auto at_border = [&](float x, float y) {
        return std::min({x - s.border[0], s.border[1] - x, y - s.border[2], s.border[3] - y}) <= kBorderBand;
    };
    if (s.keep_border && (at_border(piece.x1, piece.y1) || at_border(piece.x2, piece.y2))) {
        s.border_lines.push_back(drawn);
        s.border_lines.back().style = line_style(colour, piece.line_type());
    }
}

void hlhs::keep_border_lines(bool keep)
{
    State& s = state();
    s.keep_border = keep;
    if (!keep) {
        s.border_lines = {};
        return;
    }
    // The window's border in collection units, as HIDSCL maps it.
    std::array<float, 6> window{}, viewport{};
    kiro::window_and_viewport(window, viewport);
    s.border = {1000 * (viewport[1] - viewport[0] / 2), 1000 * (viewport[1] + viewport[0] / 2),
                1000 * (viewport[3] - viewport[2] / 2), 1000 * (viewport[3] + viewport[2] / 2)};
}

void hlhs::draw_border_lines()
{
    State& s = state();
    if (s.border_lines.empty())
        return;
    KeepRoutine keep;
    const int colour = kiro::current_colour();
    const int clipping = kiro::clipping();
    kiro::set_clipping(0);
    kiro::BGNTRN();
    kiro::IDEN();
    for (const LinePiece& l : s.border_lines) {
        set_colour(l.colour());
        kiro::LINE3(l.x1, l.y1, l.z1, 0);
        kiro::LINE3(l.x2, l.y2, l.z2, l.line_type());
    }
    kiro::ENDTRN();
    kiro::set_clipping(clipping);
    set_colour(colour);
    s.border_lines = {};
}

void hlhs::HIDOPL(const Polygon& piece)
{
    State& s = state();
    const std::uint32_t set = s.source != nullptr ? s.source->fill : piece.fill;
    const int n = piece.edges();
    if (n < 1)
        return;
    if (s.polygon_probe)
        s.polygon_probe(piece);
    KeepRoutine keep;
    // The window coordinates of the outline, closed, in lists kept from
    // piece to piece.
    std::vector<float>& x = s.output_x;
    std::vector<float>& y = s.output_y;
    std::vector<float>& z = s.output_z;
    x.resize(static_cast<std::size_t>(n) + 1);
    y.resize(x.size());
    z.resize(x.size());
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        x[k] = (piece.v[k].x - s.ox) * s.ix;
        y[k] = (piece.v[k].y - s.oy) * s.iy;
        z[k] = (piece.v[k].z - s.oz) * s.iz;
    }
    x[static_cast<std::size_t>(n)] = x[0];
    y[static_cast<std::size_t>(n)] = y[0];
    z[static_cast<std::size_t>(n)] = z[0];

    const Fill fill = fill_of(set);
    int kind = fill.kind;
    int outline = fill.edge_colour;
    if (s.fill_option > 0 && kind == 1) {
        outline = s.fill_option == 2 && fill.edge_colour >= 0 ? fill.edge_colour : fill.colour;
        kind = 0;
    } else if (s.fill_option > 0 && kind == 2) {
        outline = fill.edge_colour >= 0 ? fill.edge_colour : 1;
        kind = 0;
    }

    if (kind != 0) {
        kiro::InteriorSettings in = kiro::interior_settings();
        if (s.fill_option != 3 && kind != 2)
            set_colour(fill.colour);
        int style = 1;
        if (kind == 2) {
            in.realisation = 2;
            style = fill.colour / 4;
            in.reference_mode = fill.colour % 4;
        } else if (kind < 0 && fill.hatch_spacing == 0) {
            in.realisation = 1;
            style = -kind / 4;
            in.reference_mode = -kind % 4;
        } else if (kind != 1) {
            in.realisation = 1;
            style = 3;
            in.reference_mode = kind >= 3 ? 1 : 0;
            const float angle = static_cast<float>(std::abs(kind) - 3) * std::numbers::pi_v<float> / 1800.0f;
            if (in.angles[0] != angle) {
                kiro::HTCDEF(3, angle);
                in.angles = kiro::interior_settings().angles;
            }
            in.spacing = s.ix * fill.hatch_spacing;
        }
        kiro::set_interior_settings(in);
        kiro::POLY3(std::span<const float>(x.data(), x.size()), std::span<const float>(y.data(), y.size()),
                    std::span<const float>(z.data(), z.size()), n, style);
    }

    if (outline < 0)
        return;
    if (s.fill_option != 3)
        set_colour(outline);
    bool drawing = false;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        if (s.edge_option != 2 && piece.v[k].code <= 0) {
            drawing = false;
            continue;
        }
        if (!drawing)
            kiro::LINE3(x[k], y[k], z[k], 0);
        kiro::LINE3(x[k + 1], y[k + 1], z[k + 1], 1);
        drawing = true;
    }
}
