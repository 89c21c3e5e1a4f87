/*
 * Holds the module's single state object and hands it out by reference. Each reset assigns a newly
 * built part over the old one, so references to the state stay good while cached answers are
 * dropped.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/utility/state.h"

namespace {
jurvak::detail::State the_state;
}

jurvak::detail::State& jurvak::detail::state() { return the_state; }

void jurvak::reset_for_tests() { the_state = detail::State{}; }
void jurvak::reset_qualifiers_for_tests() { the_state.qualifiers = detail::Qualifiers{}; }
void jurvak::reset_configuration_for_tests() { the_state.configuration = detail::Configuration{}; }
void jurvak::reset_system_for_tests() { the_state.system = detail::SystemTexts{}; }
void jurvak::reset_dates_for_tests() { the_state.dates = detail::Dates{}; }
void jurvak::reset_run_log_for_tests() { the_state.run = detail::RunStart{}; }
