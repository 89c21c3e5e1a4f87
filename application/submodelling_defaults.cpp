// The settings of the sub-modelling task at their defaults.

#include "application/application.h"
#include "application/state.h"

void application::SMDEFS() { detail::state().sub_modelling = detail::SubModelling{}; }
