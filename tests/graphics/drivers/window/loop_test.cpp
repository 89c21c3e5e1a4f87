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

TEST_F(LoopOnWindowTest, TheZoomInButtonZoomsToTheRectangleDraggedInThePicture)
{
    // A model drawn, and a pick list made but never shown: its window does
    // not exist, and the zoom must not ask it to stop taking input.
    ylda::NEWLST("SET", 8, 20);
    ASSERT_EQ(ylda::INIDEV(), 0);  // as a display does: the slots laid out in the picture
    ylda::PBXADD(-1.0F, -1.0F, -1.0F);
    ylda::PBXADD(1.0F, 1.0F, 1.0F);
    ylda::FITSCL();
    float before = 0.0F;
    ylda::GETSCL(1, before);
    ylda::PWPANL();
    // Zoom In, the seventh View button: row 8 of the panel's 35.
    const QWidget* panel = kirowin::window_widget(6);
    ASSERT_NE(panel, nullptr);
    const int x = panel->width() / 2;
    const int y = static_cast<int>(7.5 * panel->height() / 35.0);
    script.add({press(6, x, y), release(6, x, y)});
    script.add({press(3, 40, 50), release(3, 100, 80)});  // 60 pixels across, 30 up
    script.add(typed("OK\r"));
    EXPECT_EQ(read(), Answer(1, "OK"));
    EXPECT_FALSE(logged("KIRO ERROR")) << testing::PrintToString(log_lines());
    ASSERT_EQ(ylda::IGZOOM(), 1);
    // The rectangle, made square on its longer side, fills the slot.
    const QWidget* picture = kirowin::window_widget(3);
    const float side = static_cast<float>(std::min(picture->width(), picture->height()) - 1);
    std::array<float, 4> slot{};
    ylda::SLTBOX(1, slot);
    const float m = std::min(slot[1] - slot[0], slot[3] - slot[2]) / (60.0F / side);
    float after = 0.0F;
    ylda::GETSCL(1, after);
    EXPECT_NEAR(after / before, m, 1e-3F * m);
    // Input is given back to every sub-window that took it.
    script.add(typed("DIR\r"));
    EXPECT_EQ(read(), Answer(1, "DIR"));
}

TEST_F(LoopOnWindowTest, AWaitAfterWhichNothingCanComeReturnsToTheReader)
{
    script.add(typed("ab"));
    EXPECT_EQ(read(), Answer(0, ""));
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

TEST_F(LoopOnWindowTest, TheNamesUnderThePointerStayInThePromptLineWhileTheLoopWaits)
{
    // Three nodes of the category NODE, as marks at 0.1, 0.2 and 0.3.
    ylda::DEFPCK(10, "NODE", 9, 1);
    ylda::BGNSEG(10, 1, 1, 8, 3);
    for (int n = 1; n <= 3; ++n) {
        const int number[1] = {10 * n};
        ylda::PBNAMN(10, n, number, 1);
        kiro::LINE(0.1F * static_cast<float>(n), 0.1F * static_cast<float>(n), 0);
        kiro::MARKER(1);
        ylda::PENAMN();
    }
    ylda::ENDSEG();
    const QWidget* picture = kirowin::window_widget(3);
    ASSERT_NE(picture, nullptr);
    const int side = std::min(picture->width(), picture->height()) - 1;
    const auto at = [&](float unit) {
        return std::array<int, 2>{static_cast<int>(unit * static_cast<float>(side)),
                                  picture->height() - 1 - static_cast<int>(unit * static_cast<float>(side))};
    };
    // Black pixels in the right quarter of the prompt line, where the names go.
    const auto names_shown = [] {
        const QImage* line = kirowin::window_image(2);
        const QWidget* widget = kirowin::window_widget(2);
        int black = 0;
        for (int y = 0; y < widget->height(); ++y)
            for (int x = widget->width() * 3 / 4 + 4; x < widget->width(); ++x)
                black += QColor(line->pixel(x, y)) == QColor(0, 0, 0) ? 1 : 0;
        return black;
    };
    int shown = -1;
    std::string text;
    const std::array<int, 2> node = at(0.2F);
    script.add({wintest::mouse_move(3, node[0], node[1])});
    // The loop waits again after the move: what the windows show at its
    // last wait before the keys is what the user sees. The hover's own hit
    // search pumps the events too, so several empty batches pass first.
    const auto look = [&] {
        shown = names_shown();
        text = ylda::hover_text();
    };
    for (int k = 0; k < 5; ++k)
        script.add({}, look);
    script.add(typed("DIR\r"));
    EXPECT_EQ(read(), Answer(1, "DIR"));
    EXPECT_EQ(text, "20");
    EXPECT_GT(shown, 0) << "the name is drawn and stays";

    // The category's line in the Select section is drawn pressed while its
    // names are shown: filled in the light edge colour, unlike the raised
    // lines around it. The rows more than half filled with it are that line.
    ylda::PCKSWT(10, 1);
    const auto pressed_rows = [] {
        const QImage* panel = kirowin::window_image(6);
        const QColor light(panel->pixel(0, 0));  // the raised frame's top left corner
        // The longest run of rows more than half filled with that colour
        // (the raised boxes' edges are single rows).
        std::vector<int> run;
        std::vector<int> longest;
        for (int y = 2; y < panel->height() - 2; ++y) {
            int n = 0;
            for (int x = 2; x < panel->width() - 2; ++x)
                n += QColor(panel->pixel(x, y)) == light ? 1 : 0;
            if (2 * n > panel->width()) {
                run.push_back(y);
            } else {
                longest = run.size() > longest.size() ? run : longest;
                run.clear();
            }
        }
        return longest.size() > 2 ? longest : std::vector<int>{};
    };
    ylda::PWPANL();
    const std::vector<int> rows = pressed_rows();
    ASSERT_GT(rows.size(), 5U) << "the NODE line is drawn pressed";
    // A click on it switches the names off and draws it raised; a click on
    // a node then picks nothing and says why.
    const int x = kirowin::window_widget(6)->width() / 2;
    const int y = (rows.front() + rows.back()) / 2;
    std::vector<int> after;
    script.add({press(6, x, y), release(6, x, y)});
    script.add({press(3, node[0], node[1]), release(3, node[0], node[1])});
    for (int k = 0; k < 5; ++k)
        script.add({}, [&] {
            after = pressed_rows();
            text = ylda::hover_text();
        });
    script.add(typed("OK\r"));
    EXPECT_EQ(read(), Answer(1, "OK"));
    EXPECT_EQ(ylda::pick_category(1).names, 0);
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(text, "picking is off");
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(codes());
}

}  // namespace
