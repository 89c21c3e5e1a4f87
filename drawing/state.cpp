// The drawing module's one state and its reset.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "foundation/btindex/btindex.h"

namespace drawing {
namespace detail {
namespace {

State the_state;  // the module's one state; reset_for_tests() rebuilds it

}  // namespace

State& state() { return the_state; }

}  // namespace detail

LoadView load_view() { return detail::state().load.view; }

void set_load_view(const LoadView& view) { detail::state().load.view = view; }

void reset_for_tests()
{
    detail::LoadDisplay& load = detail::state().load;
    for (int* tree : {&load.type_set, &load.occurrences, &load.load_cases, &load.contributions, &load.lower_cases})
        btindex::IBTDEL(*tree);
    detail::state() = detail::State{};
}

}  // namespace drawing
