// The event side through the scripted source: translation of what the window
// system reports, the input wait with its rubber band, window events, paste,
// the pump, the abort key, the backing's resize rules and scrolling.

#include "tests/graphics/drivers/window/fixture.h"
#include "tests/graphics/drivers/window/scripted.h"

#include "platform/signals.h"

#include <QMetaObject>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

using namespace wintest;

// Gathers what WaitForInput returns through its reference arguments. The zeros matter: a kind of 0
// in event[1] means the wait ended without an event.
struct Outcome {
    int x = 0;
    int y = 0;
    int anchor_x = 0;
    int anchor_y = 0;
    // The kinds met here are 1 button, 2 character, 3 function key, 4 navigation key, 5 mouse
    // move, 11 resize and 13 close or destroyed. The value depends on the kind: button number,
    // character code, function key number, held buttons for a navigation key, or the window's
    // number for 11 and 13.
    std::array<int, 4> event{};  // value, kind, modifiers, press or key code
    int window = 0;
};

// Opens a real window but feeds the driver from a script, so that events come in a known order
// without a user. Tests add batches of events, then call wait() or pump and look at what comes
// back.
class EventsTest : public WindowDriverTest {
protected:
    void SetUp() override
    {
        WindowDriverTest::SetUp();
        ASSERT_EQ(open_small(), 0);  // window 1: 201 x 101, black
        kirowin::set_event_source(&script);
    }

    void TearDown() override
    {
        // The script is a member of this fixture, so the driver must let go of its pointer before
        // the fixture is destroyed.
        kirowin::set_event_source(nullptr);
        WindowDriverTest::TearDown();
    }

    // With the scripted source, a wait that has used up its events returns kind 0 instead of
    // blocking. The tests rely on this to show that nothing is left over.
    Outcome wait(std::vector<int> windows = {1}, int echo = 0, kirowin::LocatorOptions options = {},
                 double start_x = 0.0, double start_y = 0.0)
    {
        Outcome o;
        kirowin::WaitForInput(echo, options, start_x, start_y, windows, o.x, o.y, o.anchor_x, o.anchor_y, o.event,
                              o.window);
        return o;
    }

    void report_window_events(int on)
    {
        // Begins at a value the call is not expected to return, so a status left unset fails the
        // check instead of passing as 0.
        int status = -1;
        const std::array<int, 1> integers{on};
        kirowin::WindowSpecial(911, integers, {}, status);
        ASSERT_EQ(status, 0);
    }

    // A second top-level window, 101 x 51.
    void open_second()
    {
        // The horizontal limits 10 and 111 give the width 101, and the vertical limits 0 and 51
        // give the height 51.
        options({0, 0, 10, 111, 0, 51, 1});
        ASSERT_EQ(window_op(0, 2, {1, 0}), 0);
    }

    ScriptedEvents script;
};

TEST_F(EventsTest, TheWindowSystemsEventsBecomeTheWaitsResults)
{
    // Modifiers are added up as bits, so Ctrl with Alt is reported as 12.
    constexpr int kShift = 1;
    constexpr int kCtrl = 4;
    constexpr int kAlt = 8;
    // One row holds the events of one batch and the single result they must give. Rows about
    // something ignored end with an ordinary key: if the ignored event were reported, it would
    // come back in place of that key.
    struct Case {
        const char* what;
        std::vector<kirowin::WindowEvent> events;
        int echo;
        // Three switches in order: the band starts at the given start point, moves are reported,
        // presses are reported. With none set, a button ends the wait on its release and a move
        // just updates the position.
        kirowin::LocatorOptions options;
        std::array<int, 4> event;
        int x;  // -1: not looked at
        int y;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"a click ends on the release", {press(1, 3, 4), release(1, 5, 6)}, 0, {}, {1, 1, 0, 0}, 5, 6},
        {"a press ends when presses are reported", {press(1, 3, 4, 2)}, 0, {false, false, true}, {2, 1, 0, 1}, 3, 4},
        {"the hit echo waits for the release", {press(1, 3, 4), release(1, 7, 8, 1, kCtrl)}, -1, {},
         {1, 1, kCtrl, 0}, 7, 8},
        {"a middle button is no event", {press(1, 1, 1, 0), release(1, 1, 1, 0), key(1, Qt::Key_Z, "z")}, 0, {},
         {'z', 2, 0, 0}, -1, -1},
        {"a move ends when moves are reported", {mouse_move(1, 9, 10)}, 0, {false, true, false}, {0, 5, 0, 0}, 9, 10},
        {"a move alone does not", {mouse_move(1, 9, 10), key(1, Qt::Key_Q, "q")}, 0, {}, {'q', 2, 0, 0}, 9, 10},
        {"a character", {key(1, Qt::Key_A, "a")}, 0, {}, {'a', 2, 0, 0}, -1, -1},
        {"a shifted character", {key(1, Qt::Key_A, "A", kShift)}, 0, {}, {'A', 2, kShift, 0}, -1, -1},
        {"Ctrl with a letter types its control code", {key(1, Qt::Key_C, "", kCtrl)}, 0, {}, {3, 2, kCtrl, 0}, -1, -1},
        {"Return without text", {key(1, Qt::Key_Return)}, 0, {}, {13, 2, 0, 0}, -1, -1},
        {"Escape", {key(1, Qt::Key_Escape, "\x1b")}, 0, {}, {27, 2, 0, 0}, -1, -1},
        {"a Latin-1 character", {key(1, Qt::Key_Eacute, "\xe9")}, 0, {}, {0xe9, 2, 0, 0}, -1, -1},
        {"Alt with a key types nothing", {key(1, Qt::Key_X, "x", kAlt), key(1, Qt::Key_Y, "y")}, 0, {},
         {'y', 2, 0, 0}, -1, -1},
        {"a modifier alone is nothing", {key(1, Qt::Key_Shift, "", kShift), key(1, Qt::Key_Y, "y")}, 0, {},
         {'y', 2, 0, 0}, -1, -1},
        {"F1", {key(1, Qt::Key_F1)}, 0, {}, {1, 3, 0, 0}, -1, -1},
        {"F16 with Ctrl and Alt", {key(1, Qt::Key_F16, "", kCtrl | kAlt)}, 0, {}, {16, 3, kCtrl | kAlt, 0}, -1, -1},
        {"page up", {key(1, Qt::Key_PageUp)}, 0, {}, {0, 4, 0, 33}, -1, -1},
        {"home", {key(1, Qt::Key_Home)}, 0, {}, {0, 4, 0, 36}, -1, -1},
        {"down", {key(1, Qt::Key_Down)}, 0, {}, {0, 4, 0, 40}, -1, -1},
        {"print screen", {key(1, Qt::Key_Print)}, 0, {}, {0, 4, 0, 44}, -1, -1},
        {"delete types no character", {key(1, Qt::Key_Delete, "\x7f")}, 0, {}, {0, 4, 0, 46}, -1, -1},
        {"help", {key(1, Qt::Key_Help)}, 0, {}, {0, 4, 0, 47}, -1, -1},
        {"a navigation key with both buttons held",
         {press(1, 2, 2, 1), press(1, 2, 2, 2), key(1, Qt::Key_Left)}, -1, {}, {3, 4, 0, 37}, 2, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.add(c.events);
        const Outcome o = wait({1}, c.echo, c.options);
        // For a navigation key the first number adds up the held buttons: left 1 and right 2 give
        // 3. That row uses echo -1, under which the presses are taken in without ending the wait.
        EXPECT_EQ(o.event, c.event);
        EXPECT_EQ(o.window, 1);
        if (c.x >= 0) {
            EXPECT_EQ(QPoint(o.x, o.y), QPoint(c.x, c.y));
        }
        // Queued events outlive a wait, so a leftover would end the next case's wait and make the
        // wrong row fail.
        EXPECT_EQ(wait().event[1], 0) << "nothing is left for the next case";
    }
}

TEST_F(EventsTest, OnlyListedWindowsCountAndTheWindowIsItsPlaceInTheList)
{
    open_second();
    script.add({key(2, Qt::Key_A, "a"), key(1, Qt::Key_B, "b")});
    Outcome o = wait({1});
    EXPECT_EQ(o.event[0], 'b');
    EXPECT_EQ(o.window, 1);
    script.add({key(1, Qt::Key_A, "a")});
    // Both keys of window 2 and window 1 are "a" on purpose. Had the earlier wait kept the key of
    // window 2 instead of dropping it, it would come first here with place 1.
    o = wait({2, 1});
    EXPECT_EQ(o.event[0], 'a');
    EXPECT_EQ(o.window, 2) << "the second in the list";

    // An empty list answers at once with nothing.
    script.add({key(1, Qt::Key_C, "c")});
    o = wait({});
    EXPECT_EQ(o.event[1], 0);
    // The batch is still in the script, so the wait returned before it even asked for events.
    EXPECT_EQ(script.batches.size(), 1u);
}

TEST_F(EventsTest, EventsWaitInOrderWhilePumpingAndOnlyTheEndingOneIsTaken)
{
    // While a command runs, the shell pumps the window system: what arrives
    // is queued, in order, for the waits that follow.
    auto* shell = new WindowedShell;
    // Ownership passes to the platform here. The plain pointer is kept just to set the hook and
    // the answers while the shell is installed.
    platform::install_shell(std::unique_ptr<platform::ShellUi>(shell));
    shell->on_pump = [this] { script.pump(); };
    script.add({press(1, 1, 1), key(1, Qt::Key_A, "a")});
    script.add({mouse_move(1, 5, 5), mouse_move(1, 6, 6), mouse_move(1, 7, 7), release(1, 8, 8)});
    script.add({key(1, Qt::Key_F3)});
    // A query for an abort pumps the shell, and a pump takes one batch, so three queries empty the
    // script.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(platform::QueryAbortRequest(), 0);
    ASSERT_TRUE(script.batches.empty());

    const kirowin::LocatorOptions moves{false, true, false};
    std::vector<std::array<int, 4>> seen;
    std::vector<int> xs;
    // Reads until a wait comes back with kind 0. The moves at 5, 6 and 7 merge into the latest
    // one, so x is 7; the release that follows is not merged and keeps its own x of 8.
    for (Outcome o = wait({1}, 0, moves); o.event[1] != 0; o = wait({1}, 0, moves)) {
        seen.push_back(o.event);
        xs.push_back(o.x);
    }
    const std::vector<std::array<int, 4>> expected = {{'a', 2, 0, 0}, {0, 5, 0, 0}, {1, 1, 0, 0}, {3, 3, 0, 0}};
    EXPECT_EQ(seen, expected) << "the press is not reported; three moves in a row are one";
    EXPECT_EQ(xs[1], 7);
    EXPECT_EQ(xs[2], 8);
}

TEST_F(EventsTest, TheAbortKeyRaisesTheShellsRequestAndKeepsTheOtherEvents)
{
    auto* shell = new WindowedShell;
    platform::install_shell(std::unique_ptr<platform::ShellUi>(shell));
    shell->on_pump = [this] { script.pump(); };
    shell->answers = {true, false};
    // The last argument is Shift, which makes Escape the abort key. It sits between two ordinary
    // keys to show that taking it out disturbs neither of them nor their order.
    script.add({key(1, Qt::Key_A, "a"), key(1, Qt::Key_Escape, "\x1b", 1), key(1, Qt::Key_B, "b")});
    EXPECT_EQ(platform::QueryAbortRequest(), 1) << "Yes";
    ASSERT_EQ(shell->events.size(), 1u);
    EXPECT_EQ(shell->events[0], "ask Abort command: Enter YES to abort command, NO to continue");
    // An accepted abort is handed out once. The count of dialogs below stays at 1, so this query
    // did not ask the user again either.
    EXPECT_EQ(platform::QueryAbortRequest(), 0) << "the request was taken";
    EXPECT_EQ(shell->events.size(), 1u);

    script.add({key(1, Qt::Key_Escape, "\x1b", 1)});
    EXPECT_EQ(platform::QueryAbortRequest(), 0) << "No";
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    // The first of the two queries asked and got No; the second did not ask, so a refused request
    // is forgotten too.
    EXPECT_EQ(shell->events.size(), 2u);

    EXPECT_EQ(wait().event[0], 'a');
    EXPECT_EQ(wait().event[0], 'b');
    EXPECT_EQ(wait().event[1], 0) << "the abort key is no event";
}

TEST_F(EventsTest, WithoutATopLevelWindowShiftEscapeIsAnEscape)
{
    QWidget main_window;
    main_window.resize(300, 200);
    // Drops the window opened by SetUp, which was a top-level one, and the event source with it.
    // That is why the source is set again before the child window is opened.
    kirowin::reset_for_tests();
    kirowin::set_outside_windows([&](int handle) { return handle == 41 ? &main_window : nullptr; });
    kirowin::set_event_source(&script);
    std::vector<int> ints(16, 0);
    ints[13] = 41;
    ints[15] = 1;  // window 1 as a child of the application window
    options(ints);
    ASSERT_EQ(code.open(kCode), 0);
    ASSERT_EQ(kirowin::window_kind(1), 3);
    auto* shell = new WindowedShell;
    platform::install_shell(std::unique_ptr<platform::ShellUi>(shell));
    shell->on_pump = [this] { script.pump(); };
    script.add({key(1, Qt::Key_Escape, "\x1b", 1)});
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    const Outcome o = wait();
    // With no top-level window the pump leaves the key in the queue, and the wait reports it as
    // character 27 with the Shift bit.
    EXPECT_EQ(o.event, (std::array<int, 4>{27, 2, 1, 0}));
    // The child window and the lookup both refer to the local main_window, so they must be gone
    // before it is destroyed at the end of the test.
    kirowin::reset_for_tests();
    kirowin::set_outside_windows({});
}

TEST_F(EventsTest, PasteTypesTheClipboardFilteredAndBounded)
{
    // Collects characters until a wait returns another kind, normally 0 once the pasted text is
    // used up. The cast keeps the byte, so 0xe9 compares equal to the Latin-1 character.
    const auto typed = [this] {
        std::string text;
        for (Outcome o = wait(); o.event[1] == 2; o = wait())
            text += static_cast<char>(o.event[0]);
        return text;
    };
    const kirowin::WindowEvent paste = key(1, Qt::Key_V, "\x16", 4);
    // CR LF and a lone LF both become one CR, as if Return were typed, and a tab passes. Ctrl+V
    // inside the text must be dropped: treated as a key it would paste the clipboard again from
    // within the paste.
    struct Case {
        const char* what;
        std::string clipboard;
        std::string typed;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"line ends and tabs", "ab\r\ncd\nx\ty", "ab\rcd\rx\ty"},
        {"control characters go, a pasted Ctrl+V does not paste", "e\x16\x01\x1b\x7f" "f\x85g", "efg"},
        {"Latin-1 stays", "caf\xe9", "caf\xe9"},
        {"an empty clipboard types nothing", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.clipboard = c.clipboard;
        script.add({paste});
        EXPECT_EQ(typed(), c.typed);
    }
    // What exceeds the limit is dropped, not held back for a later wait, so the "z" typed after
    // the paste follows the last "k" directly.
    script.clipboard = std::string(5000, 'k');
    script.add({paste, key(1, Qt::Key_Z, "z")});
    EXPECT_EQ(typed(), std::string(kirowin::kPasteLimit, 'k') + "z");
}

TEST_F(EventsTest, ARubberBandIsDrawnOverThePictureAndEndsOnTheRelease)
{
    QWidget* widget = kirowin::window_widget(1);
    QColor on_band;
    // The press fixes the anchor at 20,50 and starts the band. The key is there to show that
    // typing doesn't end it.
    script.add({press(1, 20, 50), key(1, Qt::Key_A, "a")});
    // A batch's check runs when it arrives, before the wait took its events.
    script.add({mouse_move(1, 80, 50, 1)});
    // The band on screen at this moment is still the one from 20,50 to 80,50, which covers the
    // pixel 50,50; the move to 500,-9 has not been drawn yet.
    script.add({mouse_move(1, 500, -9, 1)}, [&] { on_band = widget->grab().toImage().pixelColor(50, 50); });
    script.add({release(1, 500, -9)});
    const Outcome o = wait({1}, 7);
    EXPECT_EQ(on_band, kWhite) << "the black picture inverted under the band";
    // The band is painted on the widget and not into the backing, so grab() shows it while pixel()
    // doesn't.
    EXPECT_EQ(pixel(50, 50), kBlack) << "the picture itself is untouched";
    EXPECT_EQ(o.event, (std::array<int, 4>{1, 1, 0, 0})) << "the key during the band was ignored";
    // A position outside the window is returned as it came and not clipped to the edge.
    EXPECT_EQ(QPoint(o.x, o.y), QPoint(500, -9));
    EXPECT_EQ(QPoint(o.anchor_x, o.anchor_y), QPoint(20, 50));
    EXPECT_EQ(widget->grab().toImage().pixelColor(50, 50), kBlack) << "and gone afterwards";
    EXPECT_EQ(wait().event[1], 0) << "the key was taken with the band";

    // A rectangle from the start point: fractions of the smaller side (100), y up.
    int edge = 0;
    script.add({press(1, 150, 80)});
    script.add({mouse_move(1, 190, 90, 1)});
    script.add({release(1, 190, 90)}, [&] {
        const QImage shown = widget->grab().toImage();
        // The corners are 50,20 and 190,90, so the right edge runs over 71 pixels at x 190. It is
        // dotted and just part of them turn white, hence a lower bound and not an exact count.
        for (int y = 20; y <= 90; ++y)
            edge += shown.pixelColor(190, y) == kWhite ? 1 : 0;
    });
    // The first switch makes the start point the anchor in place of the press at 150,80: 0.5
    // becomes x 50, and 0.8 measured upward becomes y 20 measured downward.
    const Outcome r = wait({1}, 8, {true, false, false}, 0.5, 0.8);
    EXPECT_EQ(QPoint(r.anchor_x, r.anchor_y), QPoint(50, 100 - 80));
    EXPECT_GT(edge, 15) << "the rectangle's dotted right edge";
}

TEST_F(EventsTest, CloseResizeAndDestroyAreReportedOnlyWhenAsked)
{
    open_second();
    QWidget* second = kirowin::window_widget(2);
    script.add({event(Type::close, 1), key(1, Qt::Key_A, "a")});
    EXPECT_EQ(wait().event[0], 'a') << "not reported: the close request waits";
    EXPECT_TRUE(kirowin::window_widget(1)->isVisible()) << "a close request leaves the window open";

    // The close request came while reporting was off. It was remembered and not thrown away, so
    // the next wait finds it as soon as reporting is on.
    report_window_events(1);
    Outcome o = wait({2});
    EXPECT_EQ(o.event, (std::array<int, 4>{1, 13, 0, 0})) << "the pending request, of any window";
    // A window event gives the window's number here, not its place in the list: window 1 isn't in
    // the list at all, and window 2 further down is reported as 2 though it stands first.
    EXPECT_EQ(o.window, 1);
    o = wait({2});
    EXPECT_EQ(o.event[1], 13) << "it stays until the window is released";

    // The standing request of window 1 does not hide newer events: the queued notice of window 2
    // comes first, and then the key. A repeated close of the same window adds no second notice.
    script.add({event(Type::close, 2), event(Type::close, 2), key(2, Qt::Key_B, "b")});
    o = wait({2});
    EXPECT_EQ(o.event, (std::array<int, 4>{2, 13, 0, 0})) << "the close notice";
    EXPECT_EQ(o.window, 2);
    EXPECT_EQ(wait({2}).event[0], 'b') << "the second request posted nothing";
    EXPECT_TRUE(second->isVisible());
}

TEST_F(EventsTest, AResizeIsReportedOnceAndTheSameSizeNotAtAll)
{
    report_window_events(1);
    script.add({resize(1, 201, 101)});
    EXPECT_EQ(wait().event[1], 0) << "the size it had";
    script.add({resize(1, 300, 150)});
    const Outcome o = wait();
    EXPECT_EQ(o.event, (std::array<int, 4>{1, 11, 0, 0}));
    EXPECT_EQ(o.window, 1);
    EXPECT_EQ(wait().event[1], 0) << "reported once";
    script.add({event(Type::expose, 1)});
    EXPECT_EQ(wait().event[1], 0) << "a window with its backing repaints itself";
    report_window_events(0);
    // The size differs from the last one, 300 x 150, so it is the switch that keeps this resize
    // quiet and not the rule about equal sizes.
    script.add({resize(1, 250, 120), key(1, Qt::Key_A, "a")});
    EXPECT_EQ(wait().event[1], 2) << "not reported when not asked";
}

TEST_F(EventsTest, AWindowDestroyedFromOutsideIsReportedAndTheOthersKeepTheirColours)
{
    QWidget outside;
    outside.resize(200, 200);
    kirowin::set_outside_windows([&](int handle) { return handle == 5 ? &outside : nullptr; });
    options({0, 0, 0, 50, 0, 50, 1});
    ASSERT_EQ(window_op(0, 3, {3, 5}), 0);
    ASSERT_NE(kirowin::window_widget(3), nullptr);
    report_window_events(1);
    // Deletes the widget behind the driver's back, as the owner of the surrounding window might.
    // The driver must notice by itself, forget the pointer and post the event.
    delete kirowin::window_widget(3);
    EXPECT_EQ(kirowin::window_widget(3), nullptr);
    // Naming the destroyed window in the list is still allowed, and the event carries its number
    // although the window is gone.
    const Outcome o = wait({3});
    EXPECT_EQ(o.event, (std::array<int, 4>{3, 13, 0, 0}));
    EXPECT_EQ(o.window, 3);

    // Makes window 1 current again and draws in red, which would fail if losing window 3 had taken
    // the shared colours with it.
    window_op(3, 1);
    begin();
    colour(2);
    move(0.1f, 0.5f);
    draw(0.9f, 0.5f);
    end();
    EXPECT_EQ(pixel(50, 50), kRed);
    // The lookup holds a reference to the local widget, so it is taken away before that widget
    // goes out of scope.
    kirowin::set_outside_windows({});
}

TEST_F(EventsTest, ThePumpTellsWhereTheMouseIsAndLeavesTheEventsQueued)
{
    open_second();
    script.add({mouse_move(1, 3, 4), press(2, 7, 8), key(1, Qt::Key_A, "a")});
    int x = 0, y = 0, w = 0, held = 0;
    // The position is that of the latest mouse event, the press at 7,8 in window 2; the key after
    // it changes nothing. The fourth argument chooses the button whose state is returned in the
    // last.
    kirowin::PumpMessages(x, y, w, 1, held);
    EXPECT_EQ((std::array<int, 4>{x, y, w, held}), (std::array<int, 4>{7, 8, 2, 1}));
    kirowin::PumpMessages(x, y, w, 2, held);
    EXPECT_EQ(held, 0) << "the right button";
    script.add({release(2, 9, 9)});
    kirowin::PumpMessages(x, y, w, 1, held);
    EXPECT_EQ(held, 0);
    // What came while pumping waits, in order, for the waits that follow.
    Outcome o = wait({1, 2});
    // The move and the press came earlier but aren't reported without their switches, so the key
    // is the first result.
    EXPECT_EQ(o.event, (std::array<int, 4>{'a', 2, 0, 0}));
    EXPECT_EQ(o.window, 1);
    o = wait({1, 2});
    EXPECT_EQ(o.event, (std::array<int, 4>{1, 1, 0, 0})) << "the release";
    EXPECT_EQ(QPoint(o.x, o.y), QPoint(9, 9));
    EXPECT_EQ(o.window, 2);
    EXPECT_EQ(wait({1, 2}).event[1], 0) << "nothing more";
}

TEST_F(EventsTest, TheBackingKeepsItsPictureAcrossResizes)
{
    QWidget* widget = kirowin::window_widget(1);
    begin();
    move(0.0f, 0.0f);
    // The y of the drawing counts upward and that of the image downward, so the line ends at the
    // image's top right corner, 200,0.
    draw(2.0f, 1.0f);  // corner to corner
    end();
    ASSERT_EQ(kirowin::window_image(1)->size(), QSize(201, 101));
    widget->resize(100, 50);
    EXPECT_EQ(kirowin::window_image(1)->size(), QSize(201, 101)) << "smaller both ways: kept";
    // 300 exceeds the old width of 201, so the backing is made anew at 300 x 80, though 80 is less
    // than the old height. The picture stays fixed at the top left and loses its lowest rows.
    widget->resize(300, 80);
    // Fetched again after the resize, because the earlier image may no longer be the window's
    // backing.
    const QImage* image = kirowin::window_image(1);
    ASSERT_EQ(image->size(), QSize(300, 80)) << "larger one way: the client's size";
    EXPECT_EQ(image->pixelColor(200, 0), kWhite) << "the old top right corner stays where it was";
    EXPECT_EQ(image->pixelColor(250, 40), kBlack) << "the new area in the background";

    // Scrolling moves the picture down; the strip left keeps what was there.
    ASSERT_EQ(image->pixelColor(0, 79), kBlack);
    int status = -1;
    // Moves the picture of window 1 down by 10 rows. The line passed x 180 at row 10, so 200,10
    // was black before, and white there must be the corner brought down from row 0.
    kirowin::WindowSpecial(912, std::array<int, 2>{1, 10}, {}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(kirowin::window_image(1)->pixelColor(200, 10), kWhite);
    EXPECT_EQ(kirowin::window_image(1)->pixelColor(200, 0), kWhite);
}

// Qt's own event loop, waiting with nothing to come, is woken by a stop
// signal from another thread: the wait ends with no event, and one that
// begins while the stop is still untaken ends at once. Should the signal
// not wake it, a key typed into the window after a while ends the wait, and
// the test fails instead of waiting for good.
TEST_F(EventsTest, AStopSignalEndsTheWaitOfTheEventLoop)
{
    // Removes the script so that the wait runs Qt's real event loop, which blocks when nothing
    // comes.
    kirowin::set_event_source(nullptr);
    platform::catch_stop_signals();
    // Clears a stop left by an earlier test, which would end the first wait at once and hide
    // whether the signal wakes it.
    platform::reset_signals_for_tests();
    std::atomic<bool> ended{false};
    std::thread signaller([&ended] {
        // Gives the main thread time to enter the wait, so that the signal meets a loop already
        // asleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::raise_for_tests(SIGTERM);
        // Waits up to 100 times 100 ms, about ten seconds, in short steps so that the thread
        // finishes soon after the wait has ended.
        for (int tenth = 0; tenth < 100 && !ended; ++tenth)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The key is queued to the application's thread and not delivered from this one, because
        // Qt widgets belong to the thread of the application.
        if (!ended)
            QMetaObject::invokeMethod(
                &wintest::application(), [] { kirowin::deliver(key(1, Qt::Key_Z, "z")); }, Qt::QueuedConnection);
    });
    const Outcome woken = wait();
    // Set before the join; otherwise the thread would sit out its ten seconds and then send a key
    // into the later wait.
    ended = true;
    signaller.join();
    EXPECT_EQ(woken.event[1], 0) << "the wait went on past the signal";
    EXPECT_EQ(woken.window, 0);
    EXPECT_TRUE(platform::stop_requested());
    // The stop is still pending, since ending a wait doesn't take it. It is cleared by
    // take_stop_request() below.
    EXPECT_EQ(wait().event[1], 0);
    EXPECT_TRUE(platform::take_stop_request());
    platform::reset_signals_for_tests();
}

TEST_F(EventsTest, SpecialToolsRefuseWhatTheyDoNotServe)
{
    struct Case {
        int tool;
        std::vector<int> integers;
        int status;
    };
    // A tool not served gives 411. For scrolling, a missing window number or one out of range, 0
    // or 31, gives 1051, while 4 is in range but not open and gives 1001. Tool 911 accepts an
    // empty list.
    for (const Case& c : {Case{913, {1}, 411}, Case{912, {31, 5}, 1051}, Case{912, {0, 5}, 1051}, Case{912, {}, 1051},
                          Case{912, {4, 5}, 1001}, Case{911, {}, 0}}) {
        int status = -1;
        kirowin::WindowSpecial(c.tool, c.integers, {}, status);
        EXPECT_EQ(status, c.status) << c.tool;
    }
}

}  // namespace
