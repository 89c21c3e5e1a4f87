// The 7550 behind the kernel: the open sequence, drawing and the release as
// the kernel sends them.

#include "graphics/drivers/hpgl/drvhpgl.h"
#include "tests/graphics/kernel/fixture.h"

namespace {

class PlotterThroughKernelTest : public kirotest::KernelTest {};

TEST_F(PlotterThroughKernelTest, APlotFileOpenedDrawnAndReleasedIsComplete)
{
    kirohpgl::reset_for_tests();
    kiro::set_driver(80, kirohpgl::DRV080);
    const std::filesystem::path file = folder / "kernel.hp70";
    const int fd = kiro::DEVFIL(80, file.string());
    ASSERT_GE(fd, 0);
    const std::array<int, 3> options = {fd, 0, 1};
    kiro::NITOPT(options, 3);
    kiro::NITDEV(80);
    open_segment();
    kiro::LINE(0.25f, 0.5f, 0);
    kiro::LINE(0.75f, 0.5f, 1);
    kiro::RLSDEV(80);
    kiro::CloseFd(fd);
    for (const int code : codes())
        EXPECT_EQ(code, 72);

    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string hpgl = text.str();
    EXPECT_EQ(hpgl.rfind("\x1b.(\x1b.I30;;17:", 0), 0u) << hpgl;
    EXPECT_NE(hpgl.find("PA2717,5435LTPDPR5435,0"), std::string::npos) << hpgl;
    EXPECT_EQ(hpgl.substr(hpgl.size() - 8), "SPPG;\x1b.)") << hpgl;
}

}  // namespace
