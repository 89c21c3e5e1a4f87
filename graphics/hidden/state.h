#pragma once
// The hidden-line module's state; included by graphics/hidden/*.cpp and its tests.

#include "graphics/hidden/hlhs.h"

#include <array>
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
};
State& state();

}  // namespace hlhs
