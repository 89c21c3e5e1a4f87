#pragma once
// Every module back to its state before start-up, in layer order: the modules
// of a layer are reset before those below them, so no reset sees a lower
// module already reset under it. One function per layer resets that layer and
// everything below; a test calls the one of its own layer (an inline
// function that is not called links nothing), or holds a ResetGuard, which
// resets when the test begins and again when it ends.

#include "foundation/btindex/btindex.h"
#include "foundation/callout/rosnak.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/runtime/runtime.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"

namespace support {

inline void reset_platform()
{
    platform::reset_shell_for_tests();
    platform::reset_for_tests();
}

inline void reset_foundation()
{
    btindex::reset_for_tests();
    trevin::reset_for_tests();
    jurvak::reset_for_tests();
    zantip::reset_for_tests();
    rosnak::reset_for_tests();
    hosper::reset_for_tests();
    runtime::reset_for_tests();
    reset_platform();
}

// Resets the layers up to and including Reset's when it is made and when it
// goes, e.g. support::ResetGuard<support::reset_foundation>.
template <void (*Reset)()>
class ResetGuard {
public:
    ResetGuard() { Reset(); }
    ~ResetGuard() { Reset(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;
};

}  // namespace support
