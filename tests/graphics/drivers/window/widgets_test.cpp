// The device windows' widgets driven by synthetic Qt events, with Qt's event
// loop as the event source.

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/graphics/drivers/window/scripted.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdlib>

namespace {

using wintest::WindowDriverTest;

// Feeds synthetic mouse, keyboard, close and resize events to the Qt widget of window 1 and checks
// what the input wait reports for them. The fixture opens the window and keeps its widget; next()
// runs one wait, returns the four event words and leaves the position and window number in the
// fixture's fields. Several tests send their events first and take them afterwards one at a time,
// so they depend on the events being queued in order. The screenshot test replaces Qt's event loop
// with a scripted event source.
class WidgetsTest : public WindowDriverTest {
protected:
    // A fatal failure here keeps the test body from running, so the bodies use widget without a
    // null check.
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        ASSERT_EQ(open_small(), 0);
        widget = kirowin::window_widget(1);
        ASSERT_NE(widget, nullptr);
    }

    // The next event of window 1: value, kind, modifiers, press or key code.
    std::array<int, 4> next(int echo = 0)
    {
        std::array<int, 4> event{};
        const std::array<int, 1> windows{1};
        // The wait writes x, y and window as well as event, so a test must check them before it
        // calls next() again.
        kirowin::WaitForInput(echo, {}, 0.0, 0.0, windows, x, y, anchor_x, anchor_y, event, window);
        return event;
    }

    QWidget* widget = nullptr;
    int x = 0, y = 0, anchor_x = 0, anchor_y = 0, window = 0;
};

TEST_F(WidgetsTest, MouseAndKeysReachTheWaitInOrder)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
    QTest::keyClick(widget, Qt::Key_F2);
    QTest::keyClicks(widget, "hi");
    QTest::keyClick(widget, Qt::Key_End);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(next(), (std::array<int, 4>{1, 1, 1, 0}));
    EXPECT_EQ(QPoint(x, y), QPoint(10, 20));
    EXPECT_EQ(window, 1);
    // The click's button release gives no event of its own: the wait after the press already
    // returns F2.
    EXPECT_EQ(next(), (std::array<int, 4>{2, 3, 0, 0}));
    EXPECT_EQ(next()[0], 'h');
    EXPECT_EQ(next()[0], 'i');
    // End has no character, so the value is 0 and the key code comes in the last word.
    EXPECT_EQ(next(), (std::array<int, 4>{0, 4, 0, 35}));
    // Ctrl+C comes as character 3, C being the third letter, with 4 for Control; Shift was 1
    // above.
    EXPECT_EQ(next(), (std::array<int, 4>{3, 2, 4, 0}));
}

TEST_F(WidgetsTest, TheWaitBlocksUntilTheUserActs)
{
    // The timer can only fire while Qt's event loop runs, so the blocked wait has to keep that
    // loop going.
    QTimer::singleShot(20, widget, [this] { QTest::keyClick(widget, Qt::Key_X); });
    EXPECT_EQ(next()[0], 'x');
}

TEST_F(WidgetsTest, CtrlVTypesTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("p\nq\x16"));
    QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(next()[0], 'p');
    EXPECT_EQ(next()[0], '\r');
    EXPECT_EQ(next()[0], 'q');
    // Z is pressed only after q was taken, so a pasted \x16 still in the queue would come out
    // ahead of it.
    QTest::keyClick(widget, Qt::Key_Z);
    EXPECT_EQ(next()[0], 'z') << "the pasted Ctrl+V was dropped";
}

TEST_F(WidgetsTest, ClosingIsARequestAndShiftEscapeAsksTheShell)
{
    widget->close();
    EXPECT_TRUE(widget->isVisible());
    int status = -1;
    kirowin::WindowSpecial(911, std::array<int, 1>{1}, {}, status);
    EXPECT_EQ(next(), (std::array<int, 4>{1, 13, 0, 0}));

    auto* shell = new wintest::WindowedShell;
    // The shell is owned by the platform from here on; the raw pointer is kept only to read its
    // events.
    platform::install_shell(std::unique_ptr<platform::ShellUi>(shell));
    QTest::keyClick(widget, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_EQ(shell->events, std::vector<std::string>{"ask Abort command: Enter YES to abort command, NO to continue"});
}

TEST_F(WidgetsTest, AUserResizeIsReportedAndKeepsThePicture)
{
    begin();
    move(0.0f, 1.0f);
    draw(2.0f, 1.0f);  // the top row
    end();
    int status = -1;
    kirowin::WindowSpecial(911, std::array<int, 1>{1}, {}, status);
    widget->resize(260, 130);
    QCoreApplication::processEvents();
    EXPECT_EQ(next(), (std::array<int, 4>{1, 11, 0, 0}));
    EXPECT_EQ(window, 1);
    EXPECT_EQ(widget->grab().toImage().pixelColor(100, 0), kWhite);
    // Column 250 lies beyond the old width of 201, so it shows the background, while column 100
    // keeps the line.
    EXPECT_EQ(widget->grab().toImage().pixelColor(250, 0), kBlack);
}

// Under a display (QT_QPA_PLATFORM=xcb with Xvfb), QUBRIX_SCREENSHOT names a
// PNG file that receives the screen with a picture and a rubber band on it.
TEST_F(WidgetsTest, ScreenshotWhenAsked)
{
    const char* path = std::getenv("QUBRIX_SCREENSHOT");
    if (path == nullptr)
        GTEST_SKIP() << "QUBRIX_SCREENSHOT not set";
    begin();
    for (int c = 2; c <= 7; ++c) {
        colour(c);
        move(0.1f * c, 0.1f);
        draw(0.1f * c + 0.5f, 0.9f);
    }
    end();
    bool shot = false;
    wintest::ScriptedEvents script;
    script.add({wintest::press(1, 30, 20)});
    script.add({wintest::mouse_move(1, 170, 80, 1)});
    script.add({wintest::release(1, 170, 80)}, [&] {  // arrives before the wait takes it
        QTest::qWait(500);                            // the band is painted and the screen settles
        shot = QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(path));
    });
    kirowin::set_event_source(&script);
    EXPECT_EQ(next(8)[1], 1);
    // The script is a local registered by address, so it must be taken out before it goes out of
    // scope.
    kirowin::set_event_source(nullptr);
    EXPECT_TRUE(shot);
}

}  // namespace
