#pragma once
// The hidden-line module's state; included by graphics/hidden/*.cpp and its tests.

#include "graphics/hidden/hlhs.h"

#include <array>
#include <functional>
#include <vector>

namespace hlhs {

// One crossing of an outline with a plane.
struct Crossing {
    int edge = 0;          // edge of the cut polygon
    float t = 0;           // position along it
    float x = 0, y = 0, z = 0;
    bool entering = false;  // the outline enters the positive side here
    bool used = false;      // a part already started here
};

struct State {
    bool initialised = false;
    int back_faces = 1;  // 1 removes polygons facing away, 0 keeps them
    // Collection space: x' = sx x + ox, and so on.
    float sx = 1000, ox = 0, sy = 1000, oy = 0, sz = 1000, oz = 0;
    std::array<float, 3> last_point{};  // window coordinates, not mapped
    std::vector<LinePiece> pieces;
    std::vector<Polygon> polygons;
    int vertices = 0;             // stored over all polygons
    bool polygons_added = false;  // since the last resolution
    std::array<std::vector<int>, kGridCells * kGridCells> cells;  // column-major, each in collection order
    int edge_option = 0;  // option 2 of INSHID: 1 leaves cut lines undrawn
    int fill_option = 0;  // option 3 of INSHID
    // Crossings of the current plane cut, sorted along the cut line; grows
    // as needed, so a complex outline never overflows it.
    std::vector<Crossing> cut;
    std::vector<Intersection> xsc;  // of the last HIDXSC; grows as needed
    std::vector<char> on_hider;
    // Output: window coordinates = (collection - o) * i, and the polygon
    // whose attributes the pieces drawn take (the piece itself when none).
    float ix = 0.001f, iy = 0.001f, iz = 0.001f;
    const Polygon* source = nullptr;
    // Per collected polygon: found wholly hidden, so never a hider again.
    std::vector<char> invisible;
    // The polygons by the bins of a square grid over collection space that
    // their boxes reach, for finding the ones that may overlap a box.
    int bins = 0;                   // per side
    float bin_low = 0, bin_size = 1;  // the grid's lower left and bin side, in x and y alike
    std::vector<std::vector<int>> binned;
    std::vector<int> stamp;  // per polygon: the last search that met it
    int search = 0;
    // Sees every piece drawn, before it goes to the kernel (tests only).
    std::function<void(const Polygon&)> polygon_probe;
    std::function<void(const LinePiece&)> line_probe;
};
State& state();

// Builds the bins of the collected polygons.
void bin_polygons();

// Calls f with each bin that the box (xmin, xmax, ymin, ymax) reaches;
// boxes beyond the grid take its outer bins.
template <typename F>
void for_bins(float xmin, float xmax, float ymin, float ymax, F&& f)
{
    State& s = state();
    if (s.bins == 0)
        return;
    auto index = [&](float v) {
        const float k = (v - s.bin_low) / s.bin_size;
        return k <= 0 ? 0 : k >= static_cast<float>(s.bins - 1) ? s.bins - 1 : static_cast<int>(k);
    };
    const int c1 = index(xmin), c2 = index(xmax), r1 = index(ymin), r2 = index(ymax);
    for (int c = c1; c <= c2; ++c)
        for (int r = r1; r <= r2; ++r)
            f(s.binned[static_cast<std::size_t>(c) * static_cast<std::size_t>(s.bins) + static_cast<std::size_t>(r)]);
}

// Calls f once with each polygon whose box may overlap the given one.
template <typename F>
void for_near_polygons(float xmin, float xmax, float ymin, float ymax, F&& f)
{
    State& s = state();
    const int search = ++s.search;
    for_bins(xmin, xmax, ymin, ymax, [&](const std::vector<int>& bin) {
        for (int q : bin) {
            int& seen = s.stamp[static_cast<std::size_t>(q)];
            if (seen != search) {
                seen = search;
                f(q);
            }
        }
    });
}

}  // namespace hlhs
