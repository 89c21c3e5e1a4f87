// Where the command input meets its neighbours: the message module, the
// utilities, the call-out registry and the graphics window's hand-over
// routines. Kept in one place so the rest of the library reads as its own
// rules.

#include "commandinput/state.h"

#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/signals.h"

void vestul::detail::put_message(std::string_view text) { zantip::MSGPUT(text); }

void vestul::detail::put_message_text(std::string_view value) { zantip::MSGTXT(value); }

void vestul::detail::issue_message(int level) { zantip::MSGUSE(level); }

void vestul::detail::system_error(std::string_view routine) { zantip::SYSERR(routine); }

// A line that never reaches the command log (journal kind -1).
void vestul::detail::output_line(std::string_view text) { zantip::MSGOUT(-1, -1, text); }

void vestul::detail::end_information() { zantip::MSGOUT(0, -1, " "); }

std::string vestul::detail::io_status_text(int status)
{
    std::string text;
    jurvak::IOSTXT(status, text);
    return std::string(trimmed(text));
}

void vestul::detail::to_upper_case(std::string& text) { jurvak::UPCASE(text); }

void vestul::detail::idle_hook() { jurvak::IDLEHK(); }

int vestul::detail::abort_key()
{
    int value = 0;
    zantip::CheckAbortKey(value);
    return value;
}

int vestul::detail::abort_wake_fd() { return platform::abort_wake_fd(); }

std::string_view vestul::detail::stop_signal_name() { return platform::signal_name(platform::stop_signal()); }

bool vestul::detail::stop_requested() { return platform::stop_requested(); }

int vestul::detail::argument_text(std::string_view name, std::string& value, std::size_t width)
{
    value.assign(width, ' ');
    int status = 0;
    jurvak::ARGTXT(name, value, status);
    return status;
}

int vestul::detail::run_command_line(std::string_view command) { return rosnak::SYSCMD(command); }

void vestul::detail::picture_line(int unit, std::string& line, int& status)
{
    zantip::picture().PWILIN(unit, line, status);
}

void vestul::detail::picture_switch(int option) { zantip::picture().PWISWT(option); }

int vestul::detail::picture_status()
{
    int flag = 0;
    zantip::picture().PWISTA(flag);
    return flag;
}
