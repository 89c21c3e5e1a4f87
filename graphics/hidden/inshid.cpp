// Resolving and drawing what was collected.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int kINSHID = 262;
constexpr int kNotInitialised = 901;  // error 90, severity 1

// Paints polygons farthest first, each line piece just before the first
// polygon that reaches in front of it.
void paint(bool lines)
{
    const hlhs::State& s = hlhs::state();
    std::vector<int> pieces;
    if (lines) {
        // Every piece as it was collected, a repeated one again where it came.
        std::vector<int> collected;
        collected.reserve(s.pieces.size() + s.repeated.size());
        std::size_t r = 0;
        for (std::size_t k = 0; k <= s.pieces.size(); ++k) {
            for (; r < s.repeated.size() && s.repeated[r].after == k; ++r)
                collected.push_back(static_cast<int>(s.repeated[r].piece));
            if (k < s.pieces.size())
                collected.push_back(static_cast<int>(k));
        }
        std::vector<float> keys(collected.size());
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const hlhs::LinePiece& piece = s.pieces[static_cast<std::size_t>(collected[k])];
            keys[k] = std::max(piece.z1, piece.z2);
        }
        pieces.resize(keys.size());
        std::iota(pieces.begin(), pieces.end(), 0);
        hlhs::HIDSRA(keys, pieces, static_cast<int>(pieces.size()));
        for (int& k : pieces)
            k = collected[static_cast<std::size_t>(k)];
    }
    std::size_t next = 0;
    hlhs::Polygon whole;
    for (auto it = s.depth_order.rbegin(); it != s.depth_order.rend(); ++it) {
        const int p = *it;
        const hlhs::Collected& polygon = s.polygons[static_cast<std::size_t>(p)];
        for (; next < pieces.size(); ++next) {
            const hlhs::LinePiece& piece = s.pieces[static_cast<std::size_t>(pieces[next])];
            if (std::max(piece.z1, piece.z2) >= polygon.box[5])
                break;
            hlhs::HIDOLN(piece);
        }
        hlhs::expand(polygon, whole);
        hlhs::HIDOPL(whole);
    }
    for (; next < pieces.size(); ++next)
        hlhs::HIDOLN(s.pieces[static_cast<std::size_t>(pieces[next])]);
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
    // What INSHID changes in the kernel while it draws, to be put back.
    const kiro::InteriorSettings interiors = kiro::interior_settings();
    const int collection = kiro::hidden_collection();
    const int clipping = kiro::clipping();
    const int colour = kiro::current_colour();
    kiro::set_clipping(0);
    kiro::set_hidden_collection(0);
    kiro::InteriorSettings no_edges = interiors;
    no_edges.edge_colour = -1;
    kiro::set_interior_settings(no_edges);
    // The kernel calls INSHID makes for itself count neither as calls nor
    // as the current routine.
    const kiro::CallMark mark = kiro::call_mark();
    kiro::BGNTRN();
    kiro::IDEN();
    kiro::restore_call_mark(mark);

    // The collection is complete: the pages its lists took past their ends
    // go back before the resolution takes memory of its own.
    s.polygons.trim();
    s.pieces.trim();
    s.vertex_store.trim();
    HIDPRE();
    s.polygons_added = false;

    const int count = std::clamp(n, 0, static_cast<int>(options.size()));
    const int mode = count >= 1 ? options[0] : 0;
    s.edge_option = count >= 2 ? options[1] : 0;
    s.fill_option = count >= 3 ? options[2] : 0;
    // Everything in colour 1, set once here; nothing after changes it.
    if (s.fill_option == 3 && kiro::current_colour() != 1) {
        kiro::COTIND(1);
        kiro::restore_call_mark(mark);
    }
    const bool lines = !s.pieces.empty() && (mode < 10 || mode > 12);
    const int kind = mode >= 10 && mode <= 12 ? mode - 10 : mode;

    if (kind != 2) {
        if (mode < 98) {
            need_depth_order();
            need_extent_orders();
            // Nearest top first in mode 0, farthest first otherwise; HIDRES
            // reads the mode to know which candidates come after.
            s.mode = kind == 0 ? 0 : 1;
            // By place, read afresh for each polygon: the depth order is
            // not copied, as it would take memory of its own while the
            // resolution needs it most.
            const std::size_t n = s.depth_order.size();
            for (std::size_t k = 0; k < n && k < s.depth_order.size(); ++k)
                HIDRES(s.depth_order[s.mode == 0 ? k : n - 1 - k]);
        }
        if (lines) {
            HIDLNS();
            if (mode == 98) {
                s.pieces.clear();
                s.repeated.clear();
                s.recent_pieces.entries.clear();
                for (hlhs::CellPieces& cell : s.cells)
                    cell.clear();
            }
        }
    } else {
        need_depth_order();
        paint(lines);
    }

    kiro::set_clipping(clipping);
    kiro::set_hidden_collection(collection);
    if (kiro::current_colour() != colour)
        kiro::COTIND(colour);
    // Edge colour, pattern reference mode, interior type and hatch spacing
    // as they were; the style-3 angle through HTCDEF when it changed.
    kiro::InteriorSettings now = kiro::interior_settings();
    const float angle = now.angles[0];
    now.edge_colour = interiors.edge_colour;
    now.reference_mode = interiors.reference_mode;
    now.realisation = interiors.realisation;
    now.spacing = interiors.spacing;
    kiro::set_interior_settings(now);
    if (angle != interiors.angles[0])
        kiro::HTCDEF(3, interiors.angles[0]);
    kiro::ENDTRN();
    kiro::restore_call_mark(mark);
}
