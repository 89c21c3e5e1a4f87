#pragma once
// The drawing module's state; included by drawing/*.cpp only.

#include "application/application.h"
#include "drawing/drawing.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace drawing::detail {

// The application's settings by number.
inline int geti(int number)
{
    int value = 0;
    application::GETI(number, value);
    return value;
}

inline float getr(int number)
{
    float value = 0.0F;
    application::GETR(number, value);
    return value;
}

// The load part of the display state and the trees it keeps from one
// drawing to the next.
struct LoadDisplay {
    LoadView view;
    bool trees_made = false;  // the trees below were set to "no tree" once
    int type_set = 0;         // key and data: superelement type
    int type_count = 0;
    int occurrences = 0;  // key (type, index); data (count, factor sum bits)
    int occurrence_count = 0;
    int load_cases = 0;  // key lower load case; data factor sum bits
    int load_case_count = 0;
    int contributions = 0;  // key running number; data (case, type, index, factor bits)
    int contribution_count = 0;
    int lower_cases = 0;  // key and data: lower load case
    int lower_count = 0;
};

// An occurrence on the walk's path, with what the walk read of it.
struct Place {
    pg::Ptr occurrence;
    std::int32_t type = 0;
    std::int32_t index = 0;
    std::int32_t level = 0;
    // The occurrence that stands for it below the first occurrence of its
    // parent's type (itself when the parent is that one): its index keys
    // the superelement element. None while not known.
    pg::Ptr counterpart;
};

// Where the walk over an assembly started and ends, and the level it
// started at; a walk that goes on after a given occurrence needs them.
// Occurrences whose placement is not finite are left out of the walk, and
// with them everything below them.
struct Walk {
    pg::Ptr start;
    pg::Ptr end;
    std::int32_t start_level = 0;
    std::set<pg::Ptr> unplaced;
    // From the start to the occurrence the walk reached last. The next one
    // is the first child of the last or the next sibling of one of them, so
    // its parent and counterpart are found without stepping over the
    // siblings before it. Made afresh when a walk starts, and when it goes
    // on after an occurrence the path does not end at.
    std::vector<Place> path;
};

// What the display shows besides the load part: the displayed superelement,
// the extra superelement with its placement, and the node label options.
struct Display {
    std::int32_t type = 0;  // the displayed superelement
    std::int32_t index = 0;
    std::int32_t extra_type = 0;  // drawn over the display with `extra`; 0 none
    int valid = 0;                // 1 once a superelement was selected
    TMatrix extra = kIdentity;
    int node_symbols = 0;          // 0 none, 1 all nodes, 2 super nodes only
    int boundary = 0;              // 0 or 1
    int node_numbers = 0;          // 0 .. 10
    std::int32_t filter_type = 0;  // triplet filter of node number options 4 .. 7; 0 any
    std::int32_t filter_index = 0;
    int coordinate_mode = 0;
    int labels = 0;                 // 1 when node symbols or labels are part of the display
    int origin = 0;                 // 1 when LABEL drew the origin symbol on the display
    float node_symbol_size = 0.0F;  // millimetres
    float boundary_size = 0.0F;
    float node_number_size = 0.0F;
    // Where DRWDSP, RDRDSP and ZOOMCM last put the graphics window's prompt line.
    std::array<std::array<float, 2>, 3> prompt_positions{{{-1.0F, 0.0F}, {-1.0F, 0.0F}, {-1.0F, 0.0F}}};
};

struct State {
    std::array<int, 15> options{};  // DWESIN
    Walk walk;
    LoadDisplay load;
    Display display;
};

// The picture of ZOOM IN and OUT: the elements of superelement (type, index)
// and the legend in a new picture, piece by piece; the real device current
// again afterwards and (type, index) current.
void zoomed_picture(std::int32_t type, std::int32_t index, int device);

// When the rescale switch is set, every viewport is scaled to the displayed
// superelement as DISPLAY scales it and the switch is cleared. False on a
// data-model error.
bool scale_to_display();
// SHWDSP without its scaling, on the current page: the display drawn in the
// view as it stands, a zoomed one too, with the labels LABEL gave it (the
// display state keeps them). PLOT AS-LAST-DISPLAY draws with it in the view
// it fitted to the page, at the scale its title block shows.
void show_as_set(int& shown);

State& state();  // the only instance; reset_for_tests() rebuilds it

// Whether every value of a placement is finite: one that is not is not drawn.
bool finite(std::span<const float, 12> matrix);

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
NodeLabel node_label(int option, pg::Ptr node, std::int32_t ISUTP_filter, std::int32_t ISUIN_filter);

// Calls visit with each node of the model in store order; with ITAGNO >= 1
// only with the nodes whose tag digit ITAGNO holds tag_value.
void for_each_node(int ITAGNO, int tag_value, const std::function<void(pg::Ptr)>& visit);

}  // namespace drawing::detail
