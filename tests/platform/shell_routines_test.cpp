/*
 * Checks the shell routines through a form that records what it is told as event strings, so no
 * display is needed. The fixture installs a new form before each test, creates the text windows
 * and clears the event list, so that a test sees just the events it caused. Tests steer the form
 * through its fields (on_pump, answers, pending_aborts, printer, desktop) and compare the recorded
 * events and the text kept in the windows. The shell outlives a single test, which is why it is
 * reset before and after each one.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace std::string_literals;

namespace {

// The shell with the recording form and, unless asked otherwise, both text
// windows made as a windowed start makes them.
class RecordingShellTest : public testing::Test {
protected:
    void SetUp() override { start(true); }
    void TearDown() override { platform::reset_shell_for_tests(); }

    // A test may call this again to replace the form SetUp made; recording then points at the new
    // form and the old pointer must not be used.
    void start(bool windows)
    {
        platform::reset_shell_for_tests();
        auto form = std::make_unique<platform::RecordingShell>(windows);
        // Taken before the move below, which leaves form empty.
        recording = form.get();
        platform::install_shell(std::move(form));
        platform::CreateTextWindows("QUBRIX  1.0");
        // Tests that compare the whole event list rely on it being empty here, whatever creating
        // the windows recorded.
        recording->events.clear();
    }

    std::string text_of(platform::TextWindowKind kind)
    {
        platform::TextWindow* window = platform::FindTextWindow(kind);
        // The marker keeps a missing window apart from one whose text is empty.
        return window != nullptr ? window->text : "<none>";
    }

    // Counts events equal to the whole string, so a longer event that merely starts with it does
    // not match.
    std::size_t count(std::string_view event)
    {
        return static_cast<std::size_t>(std::count(recording->events.begin(), recording->events.end(), event));
    }

    // Not owned: install_shell received the ownership, so this is good only while that form stays
    // installed.
    platform::RecordingShell* recording = nullptr;
};

}  // namespace

TEST_F(RecordingShellTest, WindowsCarryTheirTitlesAndThePrintButtons)
{
    platform::TextWindow* message = platform::FindTextWindow(platform::TextWindowKind::message);
    platform::TextWindow* print = platform::FindTextWindow(platform::TextWindowKind::print);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(message->title, "QUBRIX  1.0    Message");
    EXPECT_EQ(print->title, "QUBRIX  1.0    Print");
    EXPECT_EQ(message->rows, 8);
    EXPECT_EQ(print->rows, 24);
    EXPECT_TRUE(message->buttons.empty());
    ASSERT_EQ(print->buttons.size(), 4u);
    EXPECT_EQ(print->buttons[3].label, " Print Selected ");
    EXPECT_EQ(print->buttons[3].tooltip, "Hardcopy of selected text");
    EXPECT_FALSE(message->shown);
    // Neither 0 nor 1, so the check below proves that the call wrote the flag as well as returning
    // the value.
    int flag = -1;
    EXPECT_EQ(platform::MsgWinExists(flag), 1);
    EXPECT_EQ(flag, 1);
}

TEST_F(RecordingShellTest, MessageLinesAreTrimmedAndShowTheWindow)
{
    platform::WriteMsgWin("  *** FIRST   ");
    // The s suffix makes the two NULs part of the string; as a plain literal it could end at the
    // first one.
    platform::WriteMsgWin("second\0\0"s);
    EXPECT_EQ(text_of(platform::TextWindowKind::message), "  *** FIRST\r\nsecond\r\n");
    EXPECT_TRUE(platform::FindTextWindow(platform::TextWindowKind::message)->shown);
    // Each line written asks for the window to be shown, even when it is shown already.
    EXPECT_EQ(count("show Message"), 2u);
}

TEST_F(RecordingShellTest, AClosedWindowComesBackEmptyAtItsPlace)
{
    platform::WriteMsgWin("old line");
    platform::TextWindowClosed(platform::TextWindowKind::message, {5, 6, 7, 8});
    recording->events.clear();
    platform::WriteMsgWin("new line");
    platform::TextWindow* message = platform::FindTextWindow(platform::TextWindowKind::message);
    EXPECT_EQ(message->text, "new line\r\n");
    EXPECT_EQ(message->saved, (platform::Rect{5, 6, 7, 8}));
    // The frame has to be made again before it can be shown, and the closing rectangle above
    // survives in saved.
    EXPECT_EQ(recording->events, (std::vector<std::string>{"frame Message", "show Message"}));
}

TEST_F(RecordingShellTest, StopDropsScreenReportsUntilTheNextReportStarts)
{
    platform::WritePrintWin("line 1");
    // The user presses Stop while the report runs; the pump inside
    // WritePrintWin serves the press before the next line.
    recording->on_pump = [] { platform::PressTextButton(platform::TextWindowKind::print, 1, ""); };
    platform::WritePrintWin("line 2");
    // Without this the next pump would press Stop again, and the report started below would be
    // dropped too.
    recording->on_pump = nullptr;
    // No press happens during this call, so its loss shows that the stopped state lasts from one
    // line to the next.
    platform::WritePrintWin("line 3");
    EXPECT_TRUE(platform::PrintOutputStopped());
    EXPECT_EQ(text_of(platform::TextWindowKind::print), "line 1\r\n");

    // Lifts the stop but leaves the text already in the window.
    platform::StartPrintReport();
    platform::WritePrintWin("next report");
    EXPECT_EQ(text_of(platform::TextWindowKind::print), "line 1\r\nnext report\r\n");
    EXPECT_EQ(count("restore Print"), 1u);  // only the first print text restores
}

TEST_F(RecordingShellTest, ThePrintWindowTrimsLikeTheMessageWindow)
{
    // 98 characters, one digit and CR LF make 101 per line, so the loop writes 40,400 characters
    // in all.
    const std::string line(98, 'p');
    for (int i = 0; i < 400; ++i)
        platform::WritePrintWin(line + std::to_string(i % 10));
    const std::string text = text_of(platform::TextWindowKind::print);
    EXPECT_LE(text.size(), platform::kTextLimit);
    // The last i is 399, hence the digit 9: trimming takes old lines and leaves the newest whole.
    EXPECT_EQ(text.substr(text.size() - 101), line + "9\r\n");
}

TEST_F(RecordingShellTest, ClearEmptiesTheWindow)
{
    platform::WritePrintWin("something");
    // Buttons are addressed by their place in the row: 0 clears, 1 stops, 2 prints all, 3 prints
    // the selection passed as the last argument.
    platform::PressTextButton(platform::TextWindowKind::print, 0, "");
    EXPECT_EQ(text_of(platform::TextWindowKind::print), "");
}

TEST_F(RecordingShellTest, HardcopyPrintsLinesAndSaysWhenThereIsNoPrinter)
{
    platform::PressTextButton(platform::TextWindowKind::print, 2, "");  // Print All, empty window
    platform::PressTextButton(platform::TextWindowKind::print, 3, "");  // Print Selected, nothing selected
    EXPECT_TRUE(recording->hardcopies.empty());

    platform::WritePrintWin("one");
    platform::WritePrintWin("two");
    platform::WritePrintWin("three");
    platform::PressTextButton(platform::TextWindowKind::print, 2, "");
    ASSERT_EQ(recording->hardcopies.size(), 1u);
    EXPECT_EQ(recording->hardcopies[0], (std::vector<std::string>{"one", "two", "three"}));
    // The number at the end of the event is the count of lines printed.
    EXPECT_EQ(count("hardcopy Print 3"), 1u);

    // Without a window the text is still printed, under the name Hardcopy.
    platform::HardcopyText(nullptr, "x\r\n");
    EXPECT_EQ(count("hardcopy Hardcopy 1"), 1u);

    recording->printer = false;
    platform::PressTextButton(platform::TextWindowKind::print, 3, "two\r\n");
    EXPECT_EQ(recording->events.back(), "box Warning: No default printer: the text was not printed");
}

TEST_F(RecordingShellTest, BoxesCarryTheirCaptionsAndTheErrorBoxBeepsFirst)
{
    platform::ShowMsgBox(102, "Error opening QUBRIX.MLG   \t\0"s);
    platform::ShowMsgBox(5, "odd code");
    platform::ShowMsgBox(100, "note");
    // Comparing the whole list also proves that the other two boxes do not beep; the unknown code
    // 5 leaves the caption before the colon empty.
    EXPECT_EQ(recording->events, (std::vector<std::string>{"beep 440 100", "box Error: Error opening QUBRIX.MLG",
                                                           "box : odd code", "box Information: note"}));
}

TEST_F(RecordingShellTest, AnAbortRequestCountsOnlyWhenConfirmed)
{
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    EXPECT_TRUE(recording->events.empty());  // nothing asked without a request

    recording->pending_aborts = 2;
    // Answers are used in order. The refusal uses up one of the two requests, the second query
    // asks again and gets yes, and the third finds nothing pending.
    recording->answers = {false, true};
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);  // the request was cleared
    EXPECT_EQ(count("ask Abort command: Enter YES to abort command, NO to continue"), 2u);
}

TEST_F(RecordingShellTest, AnAbortRaisedOutsideTheShellIsAskedOnceLikeItsOwn)
{
    recording->on_pump = [] { platform::RaiseAbortRequest(); };  // the key comes while pumping
    recording->answers = {true, false};
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    // Otherwise each later query would raise a fresh request while pumping.
    recording->on_pump = nullptr;
    EXPECT_EQ(platform::QueryAbortRequest(), 0) << "taken by the query";

    platform::RaiseAbortRequest();
    // Two sources are pending at once, yet one question settles both, so the total below is two
    // questions and not three.
    recording->pending_aborts = 1;  // and Ctrl+C as well
    EXPECT_EQ(platform::QueryAbortRequest(), 0) << "No";
    EXPECT_EQ(platform::QueryAbortRequest(), 0) << "both were taken";
    EXPECT_EQ(count("ask Abort command: Enter YES to abort command, NO to continue"), 2u);
}

TEST_F(RecordingShellTest, WindowsStackUpFromTheBottomLeftOfTheDesktop)
{
    platform::Rect desktop;
    platform::GetDesktopRect(desktop);
    EXPECT_EQ(desktop, (platform::Rect{0, 0, 1024, 768}));

    recording->desktop = platform::Rect{0, 0, 1600, 1200};
    platform::ArrangeTextWindows();
    // Both frames are 660 by 140: Message takes 1060 to 1200 at the bottom, and Print ends at 1060
    // where Message begins.
    EXPECT_EQ(recording->events,
              (std::vector<std::string>{"move Message 0 1060 660 1200", "move Print 0 920 660 1060"}));
    EXPECT_EQ(platform::FindTextWindow(platform::TextWindowKind::print)->saved, (platform::Rect{0, 920, 660, 1060}));
}

TEST_F(RecordingShellTest, WithoutWindowsTextGoesAsScreenReportsOrNowhere)
{
    start(false);
    int flag = -1;
    EXPECT_EQ(platform::MsgWinExists(flag), 0);
    EXPECT_EQ(flag, 0);
    platform::WriteMsgWin("message line");
    platform::WritePrintWin("report line   ");
    platform::ArrangeTextWindows();
    // The message line leaves no event, the report line arrives trimmed, and arranging has nothing
    // to move.
    EXPECT_EQ(recording->events, (std::vector<std::string>{"report report line"}));
}

TEST_F(RecordingShellTest, OnlyTenTextWindowsAreKept)
{
    // The fixture has made two windows, so eight more reach ten and the next is refused. A kind
    // may occur more than once.
    for (int i = 2; i < 10; ++i)
        EXPECT_TRUE(platform::CreateTextWindow(platform::TextWindowKind::message, "More", "t", "", 10, 2));
    EXPECT_FALSE(platform::CreateTextWindow(platform::TextWindowKind::message, "More", "t", "", 10, 2));
}
