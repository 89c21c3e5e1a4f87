// Output of visible parts: the line pieces and polygon pieces that the
// resolution leaves visible go to the open segment through the kernel.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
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

}  // namespace

void hlhs::HIDPRE()
{
    State& s = state();
    // Back from collection space to window coordinates: x = (x' - ox) / sx.
    s.ix = s.sx != 0 ? 1 / s.sx : 0;
    s.iy = s.sy != 0 ? 1 / s.sy : 0;
    s.iz = s.sz != 0 ? 1 / s.sz : 0;
    if (s.polygons_added || s.place.size() != s.polygons.size())
        build_orders();
}

void hlhs::HIDOLN(const LinePiece& piece)
{
    const State& s = state();
    KeepRoutine keep;
    if (s.line_probe)
        s.line_probe(piece);
    if (s.fill_option != 3)
        set_colour(piece.colour);
    kiro::LINE3((piece.x1 - s.ox) * s.ix, (piece.y1 - s.oy) * s.iy, (piece.z1 - s.oz) * s.iz, 0);
    kiro::LINE3((piece.x2 - s.ox) * s.ix, (piece.y2 - s.oy) * s.iy, (piece.z2 - s.oz) * s.iz, piece.line_type);
}

void hlhs::HIDOPL(const Polygon& piece)
{
    State& s = state();
    const Polygon& q = s.source != nullptr ? *s.source : piece;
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

    int kind = q.fill_kind;
    int outline = q.edge_colour;
    if (s.fill_option > 0 && kind == 1) {
        outline = s.fill_option == 2 && q.edge_colour >= 0 ? q.edge_colour : q.fill_colour;
        kind = 0;
    } else if (s.fill_option > 0 && kind == 2) {
        outline = q.edge_colour >= 0 ? q.edge_colour : 1;
        kind = 0;
    }

    if (kind != 0) {
        kiro::InteriorSettings in = kiro::interior_settings();
        if (s.fill_option != 3 && kind != 2)
            set_colour(q.fill_colour);
        int style = 1;
        if (kind == 2) {
            in.realisation = 2;
            style = q.fill_colour / 4;
            in.reference_mode = q.fill_colour % 4;
        } else if (kind < 0 && q.hatch_spacing == 0) {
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
            in.spacing = s.ix * q.hatch_spacing;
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
