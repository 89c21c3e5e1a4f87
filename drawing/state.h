#pragma once
// The drawing module's state; included by drawing/*.cpp only.

#include "drawing/drawing.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace drawing::detail {

// The load part of the display state and the trees it keeps from one
// drawing to the next.
struct LoadDisplay {
    LoadView view;
    bool trees_made = false;      // the trees below were set to "no tree" once
    int type_set = 0;             // key and data: superelement type
    int type_count = 0;
    int occurrences = 0;          // key (type, index); data (count, factor sum bits)
    int occurrence_count = 0;
    int load_cases = 0;           // key lower load case; data factor sum bits
    int load_case_count = 0;
    int contributions = 0;        // key running number; data (case, type, index, factor bits)
    int contribution_count = 0;
    int lower_cases = 0;          // key and data: lower load case
    int lower_count = 0;
};

// Where the walk over an assembly ends, and the level it started at; a
// walk that goes on after a given occurrence needs both.
struct Walk {
    pg::Ptr end;
    std::int32_t start_level = 0;
};

struct State {
    std::array<int, 15> options{};  // DWESIN
    Walk walk;
    LoadDisplay load;
};

State& state();

// The items of the colour legend of the display mode (at most 15), with
// the legend words of the display state set as the legend needs them.
struct Legend {
    std::vector<int> codes;
    std::vector<std::string> names;  // 8 characters each
};
Legend legend();

// The label of a node by node number option 1 .. 10: an integer in a field
// (LABINT), or characters (LABCHA); neither when the node has none.
struct NodeLabel {
    bool integer = false;
    std::int32_t value = 0;
    int width = 0;
    std::string text;
};
NodeLabel node_label(int option, pg::Ptr node, std::int32_t ISUTP_filter, std::int32_t ISUIN_filter);  // the only instance; reset_for_tests() rebuilds it

}  // namespace drawing::detail
