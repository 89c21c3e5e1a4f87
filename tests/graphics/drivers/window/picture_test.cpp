// The picture module on the real window driver: the display opens, a filled
// face and a label reach window 1; without a window system the picture
// module goes on with the dummy device.

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/picture/fixture.h"

#include <cmath>

namespace {

// Runs the picture module's fixture with the window driver registered under its device code. No
// shell is installed here, because the tests differ in just that: one installs a shell with a
// window system before starting, the other does not.
class PictureOnWindowTest : public picturetest::PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        wintest::application();
        kirowin::reset_for_tests();
        kiro::set_driver(wintest::kCode, kirowin::DRV072);
    }
    void TearDown() override
    {
        kirowin::reset_for_tests();
        PictureTest::TearDown();
    }

    // Counts exact matches, so a pixel blended at an edge belongs to no colour asked for. Without
    // an image for window 1 the loop is never entered and the answer is 0.
    static int pixels_of(const QColor& colour)
    {
        const QImage* image = kirowin::window_image(1);
        int found = 0;
        for (int y = 0; image != nullptr && y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                found += image->pixelColor(x, y) == colour ? 1 : 0;
        return found;
    }
};

TEST_F(PictureOnWindowTest, AFaceAndALabelAreDrawnInWindowOne)
{
    platform::install_shell(std::make_unique<wintest::WindowedShell>());
    start(wintest::kCode);
    ASSERT_EQ(ylda::INIDEV(), 0);
    // INIDEV also answers 0 when the dummy device takes over, so only the device code shows that
    // the window driver really opened.
    ASSERT_EQ(kiro::current_device_code(), wintest::kCode);
    ASSERT_EQ(ylda::IGVFLG(1, 1), 1);
    ylda::PBXADD(-1, -1, -1);
    ylda::PBXADD(2, 2, 2);
    ylda::FITSCL();
    ylda::NEWPIC();
    ylda::PICWIN(1);
    kiro::BGNPIC(1);
    std::vector<float> p;
    for (int i = 0; i < 6; ++i) {
        // Six corners of a hexagon of radius 1 in the plane z = 0, three floats each: i = 1 gives
        // 60 degrees, about (0.5, 0.866, 0). It lies inside the box from -1 to 2 set above.
        const double a = 2.0 * 3.14159265358979 * i / 6;
        p.push_back(static_cast<float>(std::cos(a)));
        p.push_back(static_cast<float>(std::sin(a)));
        p.push_back(0.0F);
    }
    ylda::DRAWPL(p, 6, 4, 3, 4, 1, 1);
    const std::array<float, 3> at{0.0F, 0.0F, 0.0F};
    ylda::DRAWLN(at, 0);
    ylda::LABTXT(0.0F, 0.0F, 0.0F, "NODE 12", 7);
    kiro::ENDPIC();
    kiro::SELDEV(wintest::kCode);
    ASSERT_NE(kirowin::window_image(1), nullptr);
    EXPECT_TRUE(kirowin::window_image(1)->save("picture_on_window.png"));
    // The face in the fill colour the picture module defined, the label over it.
    const QImage* image = kirowin::window_image(1);
    // QImage counts rows downward, so this samples 40 rows below the middle of the window. The
    // colour is taken from the picture instead of being written into the test.
    const QColor fill = image->pixelColor(image->width() / 2, image->height() / 2 + 40);
    // This has to hold for the last count: were the sample black, the same pixels would be
    // subtracted twice there.
    EXPECT_NE(fill, QColor(0, 0, 0));
    // The large count shows that the sample came from a filled area and not from a line or a
    // letter.
    EXPECT_GT(pixels_of(fill), 10000);
    EXPECT_GT(image->width() * image->height() - pixels_of(fill) - pixels_of(QColor(0, 0, 0)), 100)
        << "the outline and the label";
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

// The open still reports success here, but under another device code and without a widget, so a
// program can go on drawing with no window system.
TEST_F(PictureOnWindowTest, WithoutAWindowSystemTheDummyDeviceServes)
{
    start(wintest::kCode);
    EXPECT_EQ(ylda::INIDEV(), 0);
    EXPECT_NE(kiro::current_device_code(), wintest::kCode);
    EXPECT_EQ(kirowin::window_widget(1), nullptr);
}

}  // namespace
