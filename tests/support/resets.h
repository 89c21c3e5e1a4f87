#pragma once
// Every module back to its state before start-up, in layer order: the modules
// of a layer are reset before those below them, so no reset sees a lower
// module already reset under it. One function per layer resets that layer and
// everything below; a test calls the one of its own layer (an inline
// function that is not called links nothing), or holds a ResetGuard, which
// resets when the test begins and again when it ends.
//
// The layers above the foundation form two branches that meet again higher
// up: the store, the data model, the command input, the application, the
// reports and the interface files; the graphics kernel, hidden-line removal
// and the picture, which sits on the command input too; drawing sits on both
// the application and the picture. A layer above two branches resets the
// modules of each branch down to where they meet, and the shared layers
// below once. The reports and renumbering hold no state of their own: their
// tests reset the application's layer. Each graphics driver is a module of
// its own on the kernel; the drivers that draw with Qt (window, printer) are
// reset by their own tests.

#include "application/application.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "drawing/drawing.h"
#include "foundation/btindex/btindex.h"
#include "foundation/callout/rosnak.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/runtime/runtime.h"
#include "foundation/utility/jurvak.h"
#include "graphics/drivers/cgm/drv035.h"
#include "graphics/drivers/commandrecord/drv008.h"
#include "graphics/drivers/hpgl/drvhpgl.h"
#include "graphics/drivers/hpgl2/drv093.h"
#include "graphics/drivers/neutral/drv013.h"
#include "graphics/drivers/postscript/drv090.h"
#include "graphics/hidden/hlhs.h"
#include "graphics/kernel/kiro.h"
#include "interfacefile/interfacefile.h"
#include "picture/ylda.h"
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

inline void reset_application()
{
    application::reset_for_tests();
    vestul::reset_for_tests();  // the command input, whose foundation the data model's reset resets
    reset_datamodel();
}

inline void reset_interfacefile()
{
    interfacefile::reset_for_tests();
    reset_application();  // the reports between hold no state
}

inline void reset_picture()
{
    ylda::reset_for_tests();
    vestul::reset_for_tests();  // the command input, whose foundation the graphics' reset resets
    reset_graphics_hidden();
}

inline void reset_drawing()
{
    drawing::reset_for_tests();
    drawing::reset_plot_for_tests();
    application::reset_for_tests();  // the two layers drawing sits on
    ylda::reset_for_tests();
    vestul::reset_for_tests();  // the command input under both
    hlhs::reset_for_tests();    // the graphics under the picture
    kiro::reset_for_tests();
    reset_datamodel();  // the data model under the application, and the foundation
}

// One driver and the kernel under it.
inline void reset_driver_cgm()
{
    kirocgm::reset_for_tests();
    reset_graphics_kernel();
}

inline void reset_driver_commandrecord()
{
    kirocr::reset_for_tests();
    reset_graphics_kernel();
}

inline void reset_driver_hpgl2()
{
    kirohp2::reset_for_tests();
    reset_graphics_kernel();
}

inline void reset_driver_hpgl()  // numbers written as the HP-GL/2 driver writes them
{
    kirohpgl::reset_for_tests();
    reset_driver_hpgl2();
}

inline void reset_driver_neutral()
{
    kirontr::reset_for_tests();
    reset_graphics_kernel();
}

inline void reset_driver_postscript()
{
    kirops::reset_for_tests();
    reset_graphics_kernel();
}

// Resets the layers up to and including Reset's when it is made and when it
// goes, e.g. support::ResetGuard<support::reset_foundation>. A fixture built
// on one that arms the stop seam in a member (the command input's) takes the
// guard as its first base, so that it resets before the seam is armed and
// after the seam is gone.
template <void (*Reset)()>
class ResetGuard {
public:
    ResetGuard() { Reset(); }
    ~ResetGuard() { Reset(); }
    ResetGuard(const ResetGuard&) = delete;
    ResetGuard& operator=(const ResetGuard&) = delete;
};

}  // namespace support
