// Resolving and drawing what was collected.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kINSHID = 262;
constexpr int kNotInitialised = 901;  // error 90, severity 1

// What INSHID changes in the kernel while it draws, to be put back.
struct KernelSettings {
    int edge_colour;
    float spacing;
    int realisation;
    int reference_mode;
    int collection;
    int clipping;
    int colour;
    float style3_angle;
};

// Polygons by their top z, nearest first.
std::vector<int> depth_order()
{
    const std::vector<hlhs::Polygon>& polygons = hlhs::state().polygons;
    std::vector<int> order(polygons.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
        return polygons[static_cast<std::size_t>(l)].box[5] > polygons[static_cast<std::size_t>(r)].box[5];
    });
    return order;
}

// Paints polygons farthest first, each line piece just before the first
// polygon that reaches in front of it.
void paint(bool lines)
{
    const hlhs::State& s = hlhs::state();
    std::vector<int> order = depth_order();
    std::reverse(order.begin(), order.end());
    std::vector<std::size_t> pieces;
    if (lines) {
        pieces.resize(s.pieces.size());
        std::iota(pieces.begin(), pieces.end(), std::size_t{0});
        auto key = [&](std::size_t k) { return std::max(s.pieces[k].z1, s.pieces[k].z2); };
        std::stable_sort(pieces.begin(), pieces.end(), [&](std::size_t l, std::size_t r) { return key(l) < key(r); });
    }
    std::size_t next = 0;
    for (int p : order) {
        const hlhs::Polygon& polygon = s.polygons[static_cast<std::size_t>(p)];
        for (; next < pieces.size(); ++next) {
            const hlhs::LinePiece& piece = s.pieces[pieces[next]];
            if (std::max(piece.z1, piece.z2) >= polygon.box[5])
                break;
            hlhs::HIDOLN(piece);
        }
        hlhs::HIDOPL(polygon);
    }
    for (; next < pieces.size(); ++next)
        hlhs::HIDOLN(s.pieces[pieces[next]]);
}

}  // namespace

void hlhs::INSHID(std::span<const int> options, int n)
{
    if (!kiro::ENTCHK(kINSHID, 0))
        return;
    State& s = state();
    if (!s.initialised) {
        kiro::SIGERR(kNotInitialised, 0);
        return;
    }
    kiro::detail::State& kernel = kiro::detail::state();
    const KernelSettings saved{kernel.interiors.edge_colour,    kernel.interiors.spacing,
                               kernel.interiors.realisation,    kernel.interiors.reference_mode,
                               kernel.hidden_on,                kernel.t.clipping,
                               kernel.p.colour_index,           kernel.interiors.angles[0]};
    kernel.t.clipping = 0;
    kiro::set_hidden_collection(0);
    kernel.interiors.edge_colour = -1;
    // The kernel calls INSHID makes for itself count neither as calls nor
    // as the current routine.
    const int routine = kernel.routine;
    const int calls = kernel.calls;
    kiro::BGNTRN();
    kiro::IDEN();
    kernel.routine = routine;
    kernel.calls = calls;

    HIDPRE();
    s.polygons_added = false;

    const int count = std::clamp(n, 0, static_cast<int>(options.size()));
    const int mode = count >= 1 ? options[0] : 0;
    s.edge_option = count >= 2 ? options[1] : 0;
    s.fill_option = count >= 3 ? options[2] : 0;
    const bool lines = !s.pieces.empty() && (mode < 10 || mode > 12);
    const int kind = mode >= 10 && mode <= 12 ? mode - 10 : mode;

    if (kind != 2) {
        if (mode < 98) {
            std::vector<int> order = depth_order();
            if (kind != 0)
                std::reverse(order.begin(), order.end());
            for (int p : order)
                HIDRES(p);
        }
        if (lines) {
            HIDLNS();
            if (mode == 98) {
                s.pieces.clear();
                for (std::vector<int>& cell : s.cells)
                    cell.clear();
            }
        }
    } else {
        paint(lines);
    }

    kernel.t.clipping = saved.clipping;
    kiro::set_hidden_collection(saved.collection);
    kernel.interiors.edge_colour = saved.edge_colour;
    if (kernel.p.colour_index != saved.colour)
        kiro::COTIND(saved.colour);
    kernel.interiors.reference_mode = saved.reference_mode;
    kernel.interiors.realisation = saved.realisation;
    kernel.interiors.spacing = saved.spacing;
    if (kernel.interiors.angles[0] != saved.style3_angle)
        kiro::HTCDEF(3, saved.style3_angle);
    kiro::ENDTRN();
    kernel.routine = routine;
    kernel.calls = calls;
}
