// The application's state, its reset and the registration of the graphics side.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

namespace {

application::detail::State the_state;

}  // namespace

application::detail::State& application::detail::state() { return the_state; }

void application::reset_for_tests() { the_state = detail::State{}; }

void application::set_graphics_side(GraphicsSide* graphics) { the_state.graphics = graphics; }

application::GraphicsSide& application::graphics()
{
    return the_state.graphics != nullptr ? *the_state.graphics : *the_state.default_graphics;
}
