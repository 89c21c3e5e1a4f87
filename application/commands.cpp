// The defaults of the command side: commands whose module is not part of
// the program say so.

#include "application/commands.h"
#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"

namespace {

// Default handlers report their command as not available, skip its rest and return Refused, which
// keeps it out of the command log; a registered side replaces them all.
application::CommandEnd not_available(std::string_view words)
{
    application::say_not_available(words);
    vestul::skip_rest_of_line();
    return application::CommandEnd::Refused;
}

}  // namespace

application::CommandEnd application::CommandSide::READCM(int /*mode*/, int& status)
{
    // No data-model call is made here, so there is no failure to pass on.
    status = 0;
    return not_available("READ");
}

application::CommandEnd application::CommandSide::OPTICM() { return not_available("OPTIMIZE"); }

application::CommandEnd application::CommandSide::WRITCM(int /*mode*/, int at_exit, int& status)
{
    // Nothing is written, and 0 would report every file as written.
    status = 1;
    return not_available(at_exit != 0 ? "WRITE-SUPERELEMENT AT EXIT" : "WRITE");
}

application::CommandEnd application::CommandSide::PRINT(int /*count*/) { return not_available("PRINT"); }

// Only the pointer is kept, so the side must outlive its registration.
void application::set_command_side(CommandSide* side) { detail::state().commands = side; }

application::CommandSide& application::commands()
{
    detail::State& s = detail::state();
    return s.commands != nullptr ? *s.commands : s.default_commands;
}
