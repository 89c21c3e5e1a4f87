// The driver behind the kernel: the open sequence, drawing and the release
// as the kernel sends them.

#include "graphics/drivers/hpgl2/drv093.h"
#include "tests/graphics/kernel/fixture.h"

namespace {

class Hpgl2ThroughKernelTest : public kirotest::KernelTest {};

TEST_F(Hpgl2ThroughKernelTest, AFileOpenedDrawnAndReleasedIsComplete)
{
    kirohp2::reset_for_tests();
    kiro::set_driver(93, kirohp2::DRV093);
    const std::filesystem::path file = folder / "kernel.hpg2";
    const int fd = kiro::DEVFIL(93, file.string());
    ASSERT_GE(fd, 0);
    const std::array<int, 3> options = {fd, 0, 1};
    kiro::NITOPT(options, 3);
    kiro::NITDEV(93);
    open_segment();
    kiro::LINE(0.25f, 0.5f, 0);
    kiro::LINE(0.75f, 0.5f, 1);
    kiro::RLSDEV(93);
    kiro::CloseFd(fd);

    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string hpgl = text.str();
    EXPECT_EQ(hpgl.rfind("INTR0AC;DT\x07", 0), 0u) << hpgl;
    EXPECT_NE(hpgl.find("SP1LTPW.2PA"), std::string::npos) << hpgl;
    EXPECT_NE(hpgl.find("PE7"), std::string::npos) << hpgl;
    EXPECT_EQ(hpgl.substr(hpgl.size() - 7), "SPPG;\r\n") << hpgl;
}

}  // namespace
