// Load records when read: only the load-case number is kept, as a marker
// that makes the load case known in the first-level superelement.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "datamodel/pg.h"

#include <array>

void interfacefile::detail::RLOAD(Reading& r, int& good)
{
    good = 1;
    std::int32_t load_case = 0;
    if (!integer_field(r, 1, "LOADCAS", load_case, good))
        return;
    pg::Ptr existing;
    pg::GIPLCA(load_case, existing);
    if (!existing.is_none())
        return;
    // Load kind 1, no loaded object, one index word 0, one integer and one real.
    constexpr std::array<std::int32_t, 1> kIndex = {0};
    pg::Ptr marker;
    pg::NEWLOD(load_case, 1, pg::Ptr::none(), 2, kIndex, 1, 1, marker, r.status);
    if (r.status != 0)
        good = 0;
}
