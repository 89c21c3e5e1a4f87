/*
 * Owns the single State object shared by the command input code and hands it out by reference, so
 * a change made through state() is seen by later callers.
 */
#include "commandinput/state.h"
#include "commandinput/vestul.h"

namespace {
vestul::detail::State the_state;  // the only instance; reset_for_tests() rebuilds it
}

vestul::detail::State& vestul::detail::state() { return the_state; }

int vestul::detail::last_nonblank(std::string_view text)
{
    // n stays one above the index, so empty text never wraps the unsigned count.
    for (std::size_t n = text.size(); n > 0; --n)
        if (text[n - 1] != ' ' && text[n - 1] != '\0')
            return static_cast<int>(n);
    return 0;
}

std::string vestul::parameter() { return detail::state().parameter; }

std::string vestul::log_line() { return detail::state().log_line; }

void vestul::reset_for_tests() { detail::state() = detail::State{}; }
