// The work-space budget: one byte pool per run from which the commands with
// large temporary lists (the INCLUDE check, OPTIMIZE) learn how many items
// they may allocate, and to which they give them back.

#include "application/application.h"
#include "application/state.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::int64_t kDefaultPool = 250000;  // bytes, when "WORK" has no configured size

}  // namespace

int application::RESWRK(int n, int double_words, int real_words, int integer_words, int logical_words, int characters)
{
    const std::int64_t item = 8 * std::int64_t{double_words} +
                              4 * (std::int64_t{real_words} + integer_words + logical_words) + characters;
    if (item < 1) {
        // A list of items without size, or of negative size, would make the
        // arithmetic below meaningless: a caller's mistake.
        QBXMSG(msg::kInvalidInput);
        zantip::MSGTXT("RESWRK");
        zantip::SYSERR("RESWRK");
    }

    // Set up once: a pool used up exactly stays empty until items come back.
    detail::State& s = detail::state();
    if (!s.work_pool_ready) {
        int configured = 0;
        jurvak::GMSIZE("WORK", configured);
        s.work_pool = configured > 0 ? configured : kDefaultPool;
        s.work_pool_ready = true;
    }

    if (n <= 0) {
        s.work_pool += item * -std::int64_t{n};
        return 0;
    }
    const auto granted = static_cast<int>(std::min<std::int64_t>(n, s.work_pool / item));
    s.work_pool -= item * granted;
    return granted;
}
