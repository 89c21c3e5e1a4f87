#pragma once
// Every module back to its state before start-up, in layer order: the modules
// of a layer are reset before those below them, so no reset sees a lower
// module already reset under it. One function per layer resets that layer and
// everything below; a test calls the one of its own layer (an inline
// function that is not called links nothing), or holds a ResetGuard, which
// resets when the test begins and again when it ends.
//
// The layers above the foundation form two branches: the store, the data
// model and the command input; the graphics kernel and hidden-line removal.

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/btindex/btindex.h"
#include "foundation/callout/rosnak.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/runtime/runtime.h"
#include "foundation/utility/jurvak.h"
#include "graphics/hidden/hlhs.h"
#include "graphics/kernel/kiro.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "store/dorvel.h"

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

inline void reset_store()
{
    dorvel::reset_for_tests();
    reset_foundation();
}

inline void reset_datamodel()
{
    pg::reset_for_tests();
    reset_store();
}

inline void reset_commandinput()
{
    vestul::reset_for_tests();
    reset_foundation();
}

inline void reset_graphics_kernel()
{
    kiro::reset_for_tests();
    reset_foundation();
}

inline void reset_graphics_hidden()
{
    hlhs::reset_for_tests();
    reset_graphics_kernel();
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
