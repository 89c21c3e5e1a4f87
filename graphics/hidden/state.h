#pragma once
// The hidden-line module's state; included by graphics/hidden/*.cpp and its tests.

#include "graphics/hidden/hlhs.h"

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
    int edge_option = 0;  // option 2 of INSHID: 1 leaves cut lines undrawn
    // Crossings of the current plane cut, sorted along the cut line; grows
    // as needed, so a complex outline never overflows it.
    std::vector<Crossing> cut;
};
State& state();

}  // namespace hlhs
