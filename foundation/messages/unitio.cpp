// The message module's use of the file units: the log unit, the run log unit
// and the orderly exit.

#include "foundation/messages/state.h"
#include "foundation/runtime/runtime.h"
#include "platform/units.h"

#include <string>
#include <string_view>

using zantip::detail::State;
using zantip::detail::state;

int zantip::detail::run_log_unit()
{
    int input = 0;
    int log = 0;
    runtime::IOUNIT(2, input, log);
    return log;
}

bool zantip::detail::unit_is_open(int unit) { return platform::unit_is_open(unit); }

void zantip::detail::write_log_line(int unit, std::string_view line)
{
    // These writes have no caller to hand a status to; the unit layer reports
    // a failure once.
    const int status = platform::write_line(unit, line);
    if (status != platform::kIoOk)
        platform::report_unchecked_failure(unit, status);
}

void zantip::EXITRN(int code)
{
    // A stop ends the run here, with the run log still open.
    platform::sync_log_at_end(detail::run_log_unit());
    platform::close_all_units();
    runtime::SYSXIT(code);
}

void zantip::MSGOPR(int iostat)
{
    detail::make_room_for_line("MSGOPR");
    std::string text;
    runtime::IOSTXT(iostat, text, detail::kWidth);
    State& s = state();
    detail::store_appended(++s.count, text, 0);  // outside text: no fields in it
}

void zantip::say_missing_folder(int iostat, std::string_view path)
{
    if (iostat != platform::kIoNotFound)
        return;
    const std::size_t end = path.find_last_not_of(std::string_view(" \0", 2));  // a name in its field
    const std::string name(path.substr(0, end == std::string_view::npos ? 0 : end + 1));
    if (const std::string folder = platform::missing_folder(name); !folder.empty())
        MSGPUT("THE FOLDER " + folder + " DOES NOT EXIST");
}
