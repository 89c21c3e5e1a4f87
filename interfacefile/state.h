#pragma once
// State of the interface-file module; included by interfacefile/*.cpp only.

#include <array>
#include <string>

namespace interfacefile::detail {

// The identifier card of the next record, held between calls of REAREC.
struct LookAhead {
    std::string identifier = std::string(8, ' ');
    std::array<float, 4> values = {1.0F, 1.0F, 1.0F, 1.0F};
};

struct State {
    LookAhead look_ahead;
    std::string line;  // the line buffer of REAREC, kept to save allocations
};

State& state();

}  // namespace interfacefile::detail
