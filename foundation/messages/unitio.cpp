// The message module's use of the file units: the log unit, the run log unit
// and the orderly exit.

#include "foundation/messages/state.h"
#include "foundation/utility/jurvak.h"

#include <cstdio>

int zantip::detail::run_log_unit() { return 6; }

bool zantip::detail::unit_is_open(int unit) { return unit == 6; }

void zantip::detail::write_log_line(int unit, std::string_view line)
{
    if (unit != 6)
        return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void zantip::EXITRN(int code)
{
    jurvak::SYSXIT(code);
}
