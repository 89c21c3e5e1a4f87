// The graphics window's panel, Select list, prompt line and pick list drawn
// by the picture module on the real window driver. QUBRIX_SCREENSHOT names a
// PNG file that receives the window as drawn, to be looked at.

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/picture/fixture.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdlib>
#include <set>

namespace {

// Puts the real window driver under the picture module's own fixture. The driver is reset on both
// sides of a test, because its windows are state shared by the whole process; on the way out this
// happens before the base fixture is taken down.
class PanelOnWindowTest : public picturetest::PictureTest {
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
};

TEST_F(PanelOnWindowTest, PanelSelectListPromptLineAndPickListAreDrawn)
{
    // The shell that offers a window system has to be in place before the device is started, since
    // the open looks for one.
    platform::install_shell(std::make_unique<wintest::WindowedShell>());
    ylda::PWIUNI(5);
    start(wintest::kCode);
    ylda::PWISWT(1);
    ASSERT_EQ(ylda::window_open(), 1);
    ylda::PWVBTN([] {});
    const std::vector<std::string> lines{"DISPLAY CURRENT"};
    ylda::PWBSEC("Display:", 2);
    ylda::PWBCMD("Current", lines, 1);
    ylda::PWBTGL("Filled", lines, 1, "Wire", lines, 1, 1);
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::DEFPCK(170, "SET", 11, 2);
    // The code 170 ties three calls together: the pick type defined as SET, the list filled here
    // and the pick switched on below.
    ylda::NEWLST("SET", 8, 170);
    for (int i = 1; i <= 14; ++i) {
        // The length is passed beside each name and grows with the number: SET9 has 4 characters,
        // SET10 has 5.
        const std::string name = "SET" + std::to_string(i);
        ylda::ADDLST("SET", name, static_cast<int>(name.size()));
    }
    ylda::PWLSTW(0);
    ylda::PCKSWT(170, 1);

    const std::vector<std::string> words{"EXIT", "DISPLAY", "LABEL", "END", "ROTATE"};
    ylda::PWIPRM("#", "", "");
    ylda::PWIALT(5, words, 5, "", 2, 0, 1);
    ylda::PWPANL();
    ylda::PWSELL();
    ylda::PWPRML("", 0, 2);
    ylda::PWHOVR("12 7  300");
    // Entry 1 is the second word handed over, and it comes back filled up with blanks, so the
    // trailing blanks are part of the comparison.
    EXPECT_EQ(ylda::select_entry(1), "DISPLAY                       ");
    EXPECT_EQ(ylda::pick_list(1).state, 3);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());

    QWidget* window = kirowin::window_widget(1);
    ASSERT_NE(window, nullptr);
    // Lets Qt handle the events still pending from the drawing before the images are examined or
    // the window is grabbed.
    QCoreApplication::processEvents();
    // The names reached the pick list's window.
    const QImage* list = kirowin::window_image(8);
    ASSERT_NE(list, nullptr);
    // Counting distinct colours avoids depending on fonts or exact positions. A window left at its
    // background would give 1, and background with edges alone would give 2 if each is in one
    // plain colour.
    std::set<QRgb> colours;
    for (int y = 0; y < list->height(); ++y)
        for (int x = 0; x < list->width(); ++x)
            colours.insert(list->pixel(x, y));
    EXPECT_GE(colours.size(), 3U) << "the background, the box edges and the names";
    // Without the variable nothing is written. With it, a file that cannot be saved fails the
    // test.
    if (const char* path = std::getenv("QUBRIX_SCREENSHOT")) {
        EXPECT_TRUE(window->grab().save(QString::fromLocal8Bit(path)));
    }
}

}  // namespace
