// The system-error stop, the illegal-use reports, the walkback and the exit.
//
// Every stop runs the same sequence: its report, the windup (which saves the
// model file), the walkback and exit code 1 through the one process exit.
// A stop raised inside that sequence never starts it again: one raised while
// the report is written ends at once, one raised while the windup saves takes
// the windup's second entry (see WINDUP).

#include "foundation/messages/state.h"
#include "foundation/numbers/fortran.h"
#include "foundation/runtime/runtime.h"
#include "platform/shell.h"

#include <memory>
#include <string>

using zantip::detail::State;
using zantip::detail::state;
using zantip::detail::Stop;

namespace {

std::string stars(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), '*'); }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n > 0 ? n : 0), ' '); }

std::string at_least_one(std::string_view text) { return text.empty() ? std::string(" ") : std::string(text); }

// A stop raised while a stop writes its own report: the report cannot be
// trusted to finish, so end now.
void end_if_reporting(State& s)
{
    if (s.stop == Stop::Reporting || s.stop == Stop::Ending) {
        s.stop = Stop::Ending;
        zantip::WALK();
        zantip::EXITRN(1);
    }
}

[[noreturn]] void save_and_end(State& s)
{
    s.stop = Stop::Saving;
    zantip::WINDUP();
    s.stop = Stop::Ending;
    zantip::WALK();
    zantip::EXITRN(1);
}

}  // namespace

void zantip::SYSERR(std::string_view routine)
{
    stop_command("SYSTEM ERROR IN ROUTINE: " + std::string(routine));
}

void zantip::stop_command(std::string_view headline)
{
    State& s = state();
    end_if_reporting(s);
    s.stop = Stop::Reporting;

    // The stop counts as a message of level NSTARS.
    const bool journalled = s.journal != 0 && (s.journal_threshold == -1 || s.journal_threshold <= s.nstars);
    const int kind = journalled ? 2 : -1;

    std::string star_line = stars(s.nstars) + " " + std::string(headline) + " " + stars(s.nstars);
    if (star_line.size() > 100)
        star_line.resize(100);
    MSGOUT(-1, kind, star_line);

    // Copy the caller's lines out first: the output hooks may issue messages.
    std::vector<std::string> lines;
    for (int k = 1; k <= s.count; ++k)
        lines.push_back(blanks(s.nstars + 1) + at_least_one(detail::trimmed(detail::line_of(s, k))));
    s.count = 0;
    s.j = 1;
    detail::blank_buffer(s);
    for (const std::string& line : lines)
        MSGOUT(-1, kind, line);
    MSGOUT(-1, kind, " ");

    // Save before the box: a box may wait for a user who is not there.
    s.stop = Stop::Saving;
    WINDUP();
    s.stop = Stop::Ending;
    platform::ShowMsgBox(platform::kBoxError, detail::trimmed(star_line));
    s.kept.clear();
    WALK();
    EXITRN(1);
}

void zantip::keep_memory_reserve(std::size_t bytes)
{
    State& s = state();
    s.memory_reserve.reset();
    if (bytes > 0)
        s.memory_reserve = std::make_unique_for_overwrite<char[]>(bytes);
}

void zantip::stop_for_memory(std::string_view command)
{
    State& s = state();
    // The stop needs memory of its own (its lines, the windup's save): the
    // reserve kept for it is given back first. Whatever the command had
    // half put into the message buffer is no message of its own.
    s.memory_reserve.reset();
    if (s.stop == Stop::None) {
        s.count = 0;
        s.j = 1;
        detail::blank_buffer(s);
    }
    const std::string name(detail::trimmed(command));
    if (name.empty()) {
        MSGPUT("MEMORY RAN OUT: THE RUN IS STOPPED");
        stop_command("OUT OF MEMORY");
    }
    MSGPUT("MEMORY RAN OUT IN THE COMMAND " + name + ": IT IS TAKEN BACK");
    stop_command("OUT OF MEMORY IN COMMAND: " + name);
}

void zantip::stop_for_lost_display()
{
    State& s = state();
    if (s.stop == Stop::None) {
        s.count = 0;
        s.j = 1;
        detail::blank_buffer(s);
    }
    MSGPUT("THE DISPLAY WAS LOST: THE RUN IS STOPPED");
    stop_command("DISPLAY LOST");
}

void zantip::MSGILL(std::string_view routine, std::string_view message, int value)
{
    State& s = state();
    if (detail::trimmed(routine) == "NO ABORT") {
        s.abort = false;
        return;
    }
    const bool fatal = s.abort;
    if (fatal)
        end_if_reporting(s);

    const int unit = detail::run_log_unit();
    detail::write_log_line(unit, "***** ILLEGAL USE OF \"ZANTIP\" MODULE *****");
    detail::write_log_line(unit, "      SUBROUTINE: " + std::string(routine));
    std::string value_text;
    value_text.resize(8, ' ');
    const std::string digits = std::to_string(value);
    if (digits.size() <= 8)
        value_text.replace(8 - digits.size(), digits.size(), digits);
    else
        value_text.assign(8, '*');
    detail::write_log_line(unit, "      " + std::string(message) + " " + value_text);
    if (s.count > 0) {
        detail::write_log_line(unit, "      CONTENTS OF MESSAGE BUFFER:");
        for (int k = 1; k <= s.count; ++k) {
            const std::string_view line = detail::trimmed(detail::line_of(s, k));
            detail::write_log_line(unit, line.empty() ? std::string(" ") : "      " + std::string(line));
        }
    } else {
        detail::write_log_line(unit, "      MESSAGE BUFFER IS EMPTY.");
    }
    detail::write_log_line(unit, " ");

    if (!fatal) {
        s.abort = true;
        return;
    }
    // A fresh save attempt, unless this report comes from inside the windup's
    // own save: clearing the flag then would enter the windup again.
    if (!s.in_windup)
        runtime::CWNDUP();
    save_and_end(s);
}

void zantip::PRTILL(std::string_view routine, std::string_view message, int value)
{
    State& s = state();
    end_if_reporting(s);
    s.stop = Stop::Reporting;
    // The run log unit is standard output until the run log is open, so the
    // report is seen in both cases.
    const int unit = detail::run_log_unit();
    detail::write_log_line(unit, "***** ILLEGAL USE OF \"TREVIN\" MODULE *****");
    detail::write_log_line(unit, "      SUBROUTINE: " + std::string(routine));
    // Free form: the value stands in the default integer width of 12.
    detail::write_log_line(unit, "     " + std::string(message) + " " + fortran::I(12, value));
    save_and_end(s);
}

void zantip::WALK()
{
    const int unit = detail::run_log_unit();
    detail::write_log_line(unit, "        ");
    detail::write_log_line(unit, "        ");
    detail::write_log_line(unit, " %PROGRAM WALKBACK BY JURVAK:WALK:");
    detail::write_log_line(unit, " " + std::string(33, '_'));
    detail::write_log_line(unit, "        ");
    detail::write_log_line(unit, " %NOT IMPLEMENTED");
}

void zantip::detail::report(std::string_view routine, std::string_view message, int value)
{
    MSGILL("NO ABORT", " ", 0);
    MSGILL(routine, message, value);
}
