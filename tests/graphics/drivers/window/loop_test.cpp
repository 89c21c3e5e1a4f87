// The graphics window's event loop on the real window driver: what the
// window system reports reaches the loop through the kernel's input tools,
// with the tools set as the loop needs them (window events reported while
// waiting, pointer shapes, the hit search at the click).

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/graphics/drivers/window/scripted.h"
#include "tests/picture/fixture.h"

#include <QImage>

#include <algorithm>

namespace {

using wintest::key;
using wintest::press;
using wintest::release;

using picturetest::kTerminal;

class LoopOnWindowTest : public picturetest::PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        wintest::application();
        kirowin::reset_for_tests();
        kiro::set_driver(wintest::kCode, kirowin::DRV072);
        platform::install_shell(std::make_unique<wintest::WindowedShell>());
        kirowin::set_call_log(&calls);
        ylda::PWIUNI(kTerminal);
        start(wintest::kCode);
        ylda::PWISWT(1);
        ylda::PWVBTN([] {});
        kirowin::set_event_source(&script);
        ylda::PWIPRM("#", " ", "");
    }
    void TearDown() override
    {
        kirowin::reset_for_tests();
        PictureTest::TearDown();
    }

    static std::pair<int, std::string> read() { return picturetest::read_window_line(); }

    static std::vector<kirowin::WindowEvent> typed(std::string_view text)
    {
        std::vector<kirowin::WindowEvent> out;
        for (const char c : text)
            out.push_back(c == '\r' ? key(1, Qt::Key_Return) : key(1, Qt::Key_A, std::string(1, c)));
        return out;
    }

    bool noted(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    wintest::ScriptedEvents script;
    std::vector<std::string> calls;
};

using Answer = std::pair<int, std::string>;

TEST_F(LoopOnWindowTest, TypedLinesResizesButtonsAndTheCloseReachTheLoop)
{
    ASSERT_EQ(ylda::window_open(), 1);
    ASSERT_EQ(ylda::input_tools().front(), 211);
    EXPECT_FALSE(logged("KIRO ERROR")) << "the sub-windows were made without a complaint";

    script.add(typed("DIR\r"));
    EXPECT_EQ(read(), Answer(1, "DIR"));
    // While waiting each sub-window had its pointer shape; once the line
    // was answered every one is busy.
    EXPECT_TRUE(noted("cursor 2 8"));
    EXPECT_TRUE(noted("cursor 3 5"));

    // A resize is a window event: reported while the loop waits, it lays
    // the sub-windows out anew and the loop waits on.
    QWidget* window = kirowin::window_widget(1);
    ASSERT_NE(window, nullptr);
    script.add({wintest::resize(1, window->width() + 40, window->height() + 30)});
    script.add(typed("OK\r"));
    EXPECT_EQ(read(), Answer(1, "OK"));

    // A command button of the application's part, clicked where it is drawn.
    const std::vector<std::string> lines{"ASSEMBLY NEW 5", "DISPLAY"};
    ylda::PWBCMD("NEW", lines, 2);
    ylda::PWPANL();
    const QImage* panel = kirowin::window_image(7);
    ASSERT_NE(panel, nullptr);
    const QWidget* panel_widget = kirowin::window_widget(7);
    // The rows of its label: the black pixels inside the window's edges.
    int top = -1;
    int bottom = -1;
    for (int y = 2; y < panel_widget->height() - 2; ++y)
        for (int x = 2; x < panel_widget->width() - 2; ++x)
            if (QColor(panel->pixel(x, y)) == QColor(0, 0, 0)) {
                top = top < 0 ? y : top;
                bottom = y;
            }
    ASSERT_GT(top, -1) << "the button is drawn";
    const int x = panel_widget->width() / 2;
    const int y = (top + bottom) / 2;
    script.add({press(7, x, y), release(7, x, y)});
    EXPECT_EQ(read(), Answer(1, "ASSEMBLY NEW 5"));
    EXPECT_EQ(read(), Answer(1, "DISPLAY"));

    // Closing the window ends input.
    script.add({wintest::event(wintest::Type::close, 1)});
    EXPECT_EQ(read(), Answer(-1, ""));
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

TEST_F(LoopOnWindowTest, KeysTypedBeforeAHoverAreAllRead)
{
    // The pointer moves over the picture and a line is typed at once: the
    // move is taken first, and its hover search samples the hit tool while
    // the keys still wait in the queue.
    std::vector<kirowin::WindowEvent> events{wintest::mouse_move(3, 60, 40)};
    const std::vector<kirowin::WindowEvent> keys = typed("DIR\r");
    events.insert(events.end(), keys.begin(), keys.end());
    script.add(events);
    EXPECT_EQ(read(), Answer(1, "DIR"));
    // A click's hit search on the panel leaves the keys after it as well.
    script.add({press(7, 1, 1), release(7, 1, 1), key(1, Qt::Key_O, "O"), key(1, Qt::Key_K, "K"), key(1, Qt::Key_Return)});
    EXPECT_EQ(read(), Answer(1, "OK"));
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

TEST_F(LoopOnWindowTest, ARectangleNeedsADragOfMoreThanTwoPixelsEitherWay)
{
    // The device's pixel, across and up, as the picture module reads it.
    kiro::SELDWI(3);
    float r1 = 0.0F, r2 = 0.0F, r4 = 0.0F, r5 = 0.0F, r7 = 0.0F;
    ylda::GDVSIZ(r1, r2, r4, r5, r7);
    const QWidget* picture = kirowin::window_widget(3);
    ASSERT_NE(picture, nullptr);
    const int side = std::min(picture->width(), picture->height()) - 1;
    EXPECT_FLOAT_EQ(r5, 1.0F / (static_cast<float>(side) + 0.1F));
    EXPECT_FLOAT_EQ(r7, r5);

    const auto unit = [&](int x, int y) {
        return std::array<float, 2>{static_cast<float>(x) / static_cast<float>(side),
                                    static_cast<float>(picture->height() - 1 - y) / static_cast<float>(side)};
    };
    struct Case {
        const char* what;
        int dx;
        int dy;
        bool rectangle;
    };
    const std::vector<Case> cases = {
        {"straight up by three pixels", 0, -3, true},
        {"straight across by three pixels", 3, 0, true},
        {"a pixel each way is a click", 1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.add({press(3, 40, 50), release(3, 40 + c.dx, 50 + c.dy)});
        // A click draws a cross and takes the second corner from the next click.
        script.add({press(3, 70, 20), release(3, 70, 20)});
        std::array<float, 2> p1{};
        std::array<float, 2> p2{};
        ASSERT_TRUE(ylda::ZOMBOX(p1, p2));
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(p1[k], unit(40, 50)[k], 1e-6) << k;
        const std::array<float, 2> second = c.rectangle ? unit(40 + c.dx, 50 + c.dy) : unit(70, 20);
        for (std::size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(p2[k], second[k], 1e-6) << k;
        script.batches.clear();
    }
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

TEST_F(LoopOnWindowTest, AWaitAfterWhichNothingCanComeReturnsToTheReader)
{
    script.add(typed("ab"));
    EXPECT_EQ(read(), Answer(0, ""));
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

}  // namespace
