// The driver behind the kernel: the open sequence, drawing and the release
// as the kernel sends them.

#include "graphics/drivers/hpgl2/drv093.h"
#include "tests/graphics/drivers/support/through_kernel.h"
#include "tests/support/resets.h"

namespace {

class Hpgl2ThroughKernelTest : public drvtest::ThroughKernelTest {
    support::ResetGuard<support::reset_driver_hpgl2> resets_;
};

TEST_F(Hpgl2ThroughKernelTest, AFileOpenedDrawnAndReleasedIsComplete)
{
    const std::string hpgl = draw_line(93, kirohp2::DRV093, "kernel.hpg2", {0, 1});
    EXPECT_EQ(hpgl.rfind("INTR0AC;DT\x07", 0), 0u) << hpgl;
    EXPECT_NE(hpgl.find("SP1LTPW.2PA"), std::string::npos) << hpgl;
    EXPECT_NE(hpgl.find("PE7"), std::string::npos) << hpgl;
    EXPECT_EQ(hpgl.substr(hpgl.size() - 7), "SPPG;\r\n") << hpgl;
}

}  // namespace
