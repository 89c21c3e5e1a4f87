// The driver behind the kernel: the open sequence, a picture drawn through
// the kernel's routines, device windows, and the open without a window
// system.

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/graphics/kernel/fixture.h"

namespace {

class WindowThroughKernelTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        wintest::application();
        kirowin::reset_for_tests();
        platform::install_shell(std::make_unique<wintest::WindowedShell>());
        kiro::set_driver(wintest::kCode, kirowin::DRV072);
        kirowin::set_call_log(&calls);
    }
    void TearDown() override
    {
        kirowin::reset_for_tests();  // the Qt driver, above the kernel the fixture resets
        KernelTest::TearDown();
    }

    // Window 1 of 201 x 101 pixels.
    static void window_options()
    {
        std::vector<int> ints = {0, 0, 0, 201, 0, 101, 1};
        ints.resize(20, 0);
        kiro::DEVOPT(ints, 20, {}, 0, {}, 0);
    }

    static QColor pixel(int x, int y, int n = 1)
    {
        const QImage* image = kirowin::window_image(n);
        return image == nullptr ? QColor() : image->pixelColor(x, image->height() - 1 - y);
    }

    std::vector<std::string> calls;
};

TEST_F(WindowThroughKernelTest, APictureDrawnThroughTheKernelLandsInWindowOne)
{
    window_options();
    kiro::NITDEV(wintest::kCode);
    ASSERT_EQ(kiro::current_device_code(), wintest::kCode);
    EXPECT_TRUE(codes().empty());
    kiro::BGNPIC(1);
    kiro::COTIND(2);
    kiro::LINE(0.1f, 0.5f, 0);
    kiro::LINE(0.9f, 0.5f, 1);
    kiro::ENDPIC();
    kiro::SELDEV(wintest::kCode);
    EXPECT_EQ(pixel(50, 50), QColor(255, 0, 0)) << testing::PrintToString(calls);
    EXPECT_TRUE(codes().empty()) << testing::PrintToString(codes());
}

TEST_F(WindowThroughKernelTest, DeviceWindowErrorsReachTheKernel)
{
    window_options();
    kiro::NITDEV(wintest::kCode);
    ASSERT_EQ(kiro::current_device_code(), wintest::kCode);
    EXPECT_EQ(kiro::NITDWI(2, 2, 9), 1);  // child of a window that is not open
    EXPECT_EQ(kiro::NITDWI(2, 1, 0), 0);
    EXPECT_NE(kirowin::window_widget(2), nullptr);
    ASSERT_FALSE(codes().empty());
    EXPECT_EQ(errors.front()[0], 107);
}

TEST_F(WindowThroughKernelTest, WithoutAWindowSystemTheDeviceDoesNotOpen)
{
    platform::install_shell(std::make_unique<platform::RecordingShell>());
    lower_to = 1;  // as the picture module's hook does
    kiro::NITDEV(wintest::kCode);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front()[0], 23);
    EXPECT_EQ(kiro::current_device_code(), -1);
}

}  // namespace
