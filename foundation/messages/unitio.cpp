// The message module's use of the file units: the log unit, the run log unit
// and the orderly exit.

#include "foundation/messages/state.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"


int zantip::detail::run_log_unit() { return 6; }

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
    platform::close_all_units();
    jurvak::SYSXIT(code);
}
