// The module's state and its reset.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

namespace {

interfacefile::detail::State the_state;

}  // namespace

interfacefile::detail::State& interfacefile::detail::state() { return the_state; }
