// The driver behind the kernel: the open sequence, drawing and the release
// as the kernel sends them.

#include "graphics/drivers/postscript/drv090.h"
#include "tests/graphics/drivers/support/through_kernel.h"
#include "tests/support/resets.h"

namespace {

class PostScriptThroughKernelTest : public drvtest::ThroughKernelTest {
    support::ResetGuard<support::reset_driver_postscript> resets_;
};

TEST_F(PostScriptThroughKernelTest, AFileOpenedDrawnAndReleasedIsComplete)
{
    const std::string ps = draw_line(90, kirops::DRV090, "kernel.ps", {0, 0, 1});
    // Releasing with the segment still open is the kernel's warning 7;
    // nothing from the device.
    for (const int code : codes())
        EXPECT_EQ(code, 72);
    EXPECT_EQ(ps.rfind("%!PS-Adobe-2.0 EPSF-1.2\n", 0), 0u);
    EXPECT_NE(ps.find("KrS 1 1156 0 1 KrV\nPgEnd\n%%Trailer\n"), std::string::npos) << ps.substr(ps.find("%%Page"));
    EXPECT_NE(ps.find("%%BoundingBox: 158 302 437 303\n%%Pages: 1\n"), std::string::npos);
}

TEST_F(PostScriptThroughKernelTest, AFileThatCannotBeWrittenRefusesTheOpen)
{
    kiro::set_driver(90, kirops::DRV090);
    const int fd = kiro::OpenWrite("/dev/full");
    ASSERT_GE(fd, 0);
    const std::array<int, 1> options = {fd};
    kiro::NITOPT(options, 1);
    lower_to = 2;  // as the picture module's hook does
    kiro::NITDEV(90);
    kiro::CloseFd(fd);
    ASSERT_FALSE(codes().empty());
    EXPECT_EQ(errors.front()[0], 23);
    EXPECT_EQ(kiro::current_device_code(), -1) << "the device did not open";
}

}  // namespace
