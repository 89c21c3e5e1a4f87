// The 7550 behind the kernel: the open sequence, drawing and the release as
// the kernel sends them.

#include "graphics/drivers/hpgl/drvhpgl.h"
#include "tests/graphics/drivers/support/through_kernel.h"
#include "tests/support/resets.h"

namespace {

class PlotterThroughKernelTest : public drvtest::ThroughKernelTest {
    support::ResetGuard<support::reset_driver_hpgl> resets_;
};

TEST_F(PlotterThroughKernelTest, APlotFileOpenedDrawnAndReleasedIsComplete)
{
    const std::string hpgl = draw_line(80, kirohpgl::DRV080, "kernel.hp70", {0, 1});
    for (const int code : codes())
        EXPECT_EQ(code, 72);
    EXPECT_EQ(hpgl.rfind("\x1b.(\x1b.I30;;17:", 0), 0u) << hpgl;
    EXPECT_NE(hpgl.find("PA2717,5435LTPDPR5435,0"), std::string::npos) << hpgl;
    EXPECT_EQ(hpgl.substr(hpgl.size() - 8), "SPPG;\x1b.)") << hpgl;
}

}  // namespace
