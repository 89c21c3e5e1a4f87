// The windowed form on Qt's offscreen platform: the real widgets, boxes
// answered by the test hook, clicks queued as the window system queues them.

#include "platform/qtshell/qtshell.h"

#include "platform/shell.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::TextWindowKind;

namespace {

// What the box hook notes of a box. The defaulted comparison lets a whole list of boxes be checked
// against the expected one, order included.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    bool operator==(const SeenBox&) const = default;
};

// Gives each test a newly opened form with both text windows created and arranged. The shell and
// the form live in global state, so they are reset before and after each test.
class WindowedFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::reset_shell_for_tests();
        qtshell::reset_for_tests();
        std::unique_ptr<platform::ShellUi> form = qtshell::open_windowed_form("QUBRIX");
        ASSERT_NE(form, nullptr);
        // The shell takes over the form here, and this must precede CreateTextWindows(), which
        // works through the installed shell.
        platform::install_shell(std::move(form));
        platform::CreateTextWindows("QUBRIX  1.0");
        platform::ArrangeTextWindows();
    }

    void TearDown() override
    {
        qtshell::reset_for_tests();
        platform::reset_shell_for_tests();
        // Widgets given up with deleteLater() wait for an event loop, which these tests do not
        // run. Sending the deferred deletions here keeps them from reaching into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Past the form's throttle, so the next poll serves every event.
    static void pump()
    {
        std::this_thread::sleep_for(qtshell::kPumpInterval + std::chrono::milliseconds(5));
        platform::shell().pump_events();
    }

    static QString shown(TextWindowKind kind)
    {
        const QPlainTextEdit* area = qtshell::text_area(kind);
        // A missing text area gives a text of its own, so a closed window cannot be mistaken for
        // an empty one.
        return area != nullptr ? area->toPlainText() : QStringLiteral("<none>");
    }

    // The text as the window's record holds it, without its carriage returns, so that it can be
    // compared with shown(). The record must exist, but the widget need not.
    static QString model(TextWindowKind kind)
    {
        const platform::TextWindow* window = platform::FindTextWindow(kind);
        QString text = QString::fromUtf8(window->text.data(), static_cast<qsizetype>(window->text.size()));
        text.remove(QLatin1Char('\r'));
        return text;
    }

    // Searches the print window alone and compares the whole label, so the blanks around it must
    // be given. The result is null when no button matches or when the label is misspelt.
    static QPushButton* button(const QString& label)
    {
        for (QPushButton* b : qtshell::frame_widget(TextWindowKind::print)->findChildren<QPushButton*>()) {
            if (b->text() == label)
                return b;
        }
        return nullptr;
    }

    // Every box is answered with the given button and noted.
    void answer_boxes(QMessageBox::StandardButton with)
    {
        qtshell::set_box_hook([this, with](QMessageBox& box) {
            // Noted before the click, since the click ends the box.
            boxes.push_back({box.windowTitle(), box.text(), box.icon()});
            // The box must offer the button asked for, because button() returns null for one it
            // lacks.
            box.button(with)->click();
        });
    }

    std::vector<SeenBox> boxes;
};

}  // namespace

TEST_F(WindowedFormTest, StartsWithAHiddenMainWindowAndAWindowContext)
{
    EXPECT_NE(platform::WindowSystemContext(), nullptr);
    QWidget* main = qtshell::main_window();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), "QUBRIX: System window");
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(qtshell::outside_window(qtshell::kMainWindowHandle), main);
    EXPECT_EQ(qtshell::outside_window(0), nullptr);
    EXPECT_EQ(qtshell::outside_window(2), nullptr);
    int exists = 0;
    // The message window counts as existing from its creation, although nothing has shown it yet.
    EXPECT_EQ(platform::MsgWinExists(exists), 1);
}

TEST_F(WindowedFormTest, TextWindowsWaitHiddenStackedAtTheBottomLeft)
{
    QWidget* message = qtshell::frame_widget(TextWindowKind::message);
    QWidget* print = qtshell::frame_widget(TextWindowKind::print);
    ASSERT_NE(message, nullptr);
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(print->isVisible());
    EXPECT_EQ(message->windowTitle(), "QUBRIX  1.0    Message");
    EXPECT_EQ(print->windowTitle(), "QUBRIX  1.0    Print");

    // Writing shows the windows, so the geometry below is that of visible frames.
    platform::WriteMsgWin("SHOWN");
    platform::WritePrintWin("SHOWN");
    platform::Rect desktop;
    platform::GetDesktopRect(desktop);
    EXPECT_EQ(message->frameGeometry().left(), desktop.left);
    // QRect::bottom() is the last row inside, one less than top plus height: a frame 200 high at
    // 400 has bottom() 599 and ends at 600.
    EXPECT_EQ(message->frameGeometry().bottom() + 1, desktop.bottom);
    // The i-th window's top lies i of its own heights above the bottom.
    EXPECT_EQ(print->frameGeometry().top(), desktop.bottom - 2 * print->frameGeometry().height());
    // The message window's text area holds 80 columns by 8 lines of the
    // fixed-pitch face.
    const QPlainTextEdit* area = qtshell::text_area(TextWindowKind::message);
    const QFontMetrics metrics(area->font());
    // The document keeps this margin on both sides, so twice its size is taken off before the room
    // for text is measured.
    const int margin = static_cast<int>(area->document()->documentMargin());
    EXPECT_GE(area->viewport()->width() - 2 * margin, metrics.horizontalAdvance(QString(80, QLatin1Char('M'))));
    EXPECT_GE(area->viewport()->height() - 2 * margin, 8 * metrics.height());
    EXPECT_GE(print->height(), 24 * metrics.height());
    // QFontInfo describes the font really in use, where the requested QFont could claim a fixed
    // pitch that its replacement lacks.
    EXPECT_TRUE(QFontInfo(qtshell::text_area(TextWindowKind::message)->font()).fixedPitch());

    const std::vector<std::pair<QString, QString>> labels = {
        // clang-format off
        {" Clear ", "Remove all text from window"},
        {" Stop ", "Stop adding text to window"},
        {" Print All ", "Hardcopy of all text"},
        {" Print Selected ", "Hardcopy of selected text"},
        // clang-format on
    };
    for (const auto& [label, tip] : labels) {
        const QPushButton* b = button(label);
        ASSERT_NE(b, nullptr) << label.toStdString();
        EXPECT_EQ(b->toolTip(), tip);
        EXPECT_GE(b->geometry().top(), qtshell::text_area(TextWindowKind::print)->geometry().bottom());
    }
}

TEST_F(WindowedFormTest, MessageLinesAppearTrimmedAndShowTheWindow)
{
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    // It counts 10 letters and blanks of the text, 2 blanks, a tab, the zero byte and a last
    // blank: 15.
    platform::WriteMsgWin(std::string("FIRST LINE  \t\0 ", 15));
    // The byte C4 opens a two-byte sequence in UTF-8, and the blank after it cannot continue one,
    // so the line has to be read the other way.
    platform::WriteMsgWin("SECOND \xC4 LINE");  // not UTF-8: read as ISO 8859-1
    EXPECT_TRUE(qtshell::frame_widget(TextWindowKind::message)->isVisible());
    EXPECT_FALSE(qtshell::frame_widget(TextWindowKind::print)->isVisible());
    EXPECT_EQ(shown(TextWindowKind::message), QString::fromUtf8("FIRST LINE\nSECOND \u00C4 LINE\n"));
}

// The text area follows the window's text through appends, trimming and
// clearing, line for line.
TEST_F(WindowedFormTest, TheTextAreaFollowsTrimmingOfEveryKind)
{
    // Eleven lengths used in turn, from an empty filler to 5000 characters, so that trimming meets
    // short and long lines in changing mixtures.
    const std::string lengths_of_lines = "7,75,3,0,140,33,1000,12,79,5000,61";
    std::size_t n = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::size_t comma = lengths_of_lines.find(',', n);
        // After the last comma find() gives npos, and substr() then stops at the end of the
        // string. The next round starts again at 0.
        const int length = std::stoi(lengths_of_lines.substr(n, comma - n));
        n = comma == std::string::npos ? 0 : comma + 1;
        platform::WriteMsgWin(std::to_string(i) + ' ' + std::string(static_cast<std::size_t>(length), 'a' + i % 26));
        // 97 is no multiple of 11, so the 31 spaced checks fall after lines of every length in the
        // list. The last nine lines are checked one by one.
        if (i % 97 == 0 || i > 2990) {
            ASSERT_EQ(shown(TextWindowKind::message), model(TextWindowKind::message)) << "after line " << i;
        }
    }
    EXPECT_LE(platform::FindTextWindow(TextWindowKind::message)->text.size(), platform::kTextLimit);
    // One text past the limit replaces everything.
    platform::WriteMsgWin(std::string(platform::kTextLimit + 10, 'z'));
    EXPECT_EQ(shown(TextWindowKind::message), model(TextWindowKind::message));
    // The limit plus 10 letters plus the line end: a single text longer than the limit is kept
    // whole and not cut.
    EXPECT_EQ(shown(TextWindowKind::message).size(), static_cast<qsizetype>(platform::kTextLimit + 11));

    platform::WritePrintWin("REPORT 1");
    platform::WritePrintWin("REPORT 2");
    // click() runs the button's action before it returns, so no pump is needed before the text is
    // read.
    button(" Clear ")->click();
    EXPECT_EQ(shown(TextWindowKind::print), "");
    platform::WritePrintWin("REPORT 3");
    EXPECT_EQ(shown(TextWindowKind::print), "REPORT 3\n");
}

// A press on Stop that waits in the queue while the program is busy takes
// effect at the next print line; the next report starts again.
TEST_F(WindowedFormTest, AQueuedStopClickEndsTheReport)
{
    platform::WritePrintWin("LINE 1");
    QPushButton* stop = button(" Stop ");
    const QPointF centre(stop->width() / 2.0, stop->height() / 2.0);
    // Posted and not sent, so the press and the release stay queued until something serves events.
    QCoreApplication::postEvent(stop, new QMouseEvent(QEvent::MouseButtonPress, centre, stop->mapToGlobal(centre),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(stop, new QMouseEvent(QEvent::MouseButtonRelease, centre, stop->mapToGlobal(centre),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // Asking for the state does not serve the queue, so the click has not taken effect yet.
    EXPECT_FALSE(platform::PrintOutputStopped());
    platform::WritePrintWin("LINE 2");
    EXPECT_TRUE(platform::PrintOutputStopped());
    platform::WritePrintWin("LINE 3");
    EXPECT_EQ(shown(TextWindowKind::print), "LINE 1\n");
    platform::StartPrintReport();
    platform::WritePrintWin("NEXT REPORT");
    EXPECT_EQ(shown(TextWindowKind::print), "LINE 1\nNEXT REPORT\n");
}

TEST_F(WindowedFormTest, AClosedWindowComesBackEmptyWhereItWas)
{
    platform::WriteMsgWin("OLD");
    QWidget* message = qtshell::frame_widget(TextWindowKind::message);
    message->move(40, 30);
    // The frame's corner as it stands after the move, so that the comparison below uses what the
    // platform made of the request.
    const QPoint where = message->frameGeometry().topLeft();
    message->close();
    // Lets the form serve the close. After that the widget is gone, while the window's record
    // remains.
    pump();
    EXPECT_EQ(qtshell::frame_widget(TextWindowKind::message), nullptr);
    int exists = 0;
    EXPECT_EQ(platform::MsgWinExists(exists), 1);  // the record stays

    // Writing to a window without a widget builds a new one at the old place. Its text starts
    // anew, so OLD does not return.
    platform::WriteMsgWin("NEW");
    QWidget* again = qtshell::frame_widget(TextWindowKind::message);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->frameGeometry().topLeft(), where);
    EXPECT_EQ(shown(TextWindowKind::message), "NEW\n");
}

TEST_F(WindowedFormTest, BoxesCarryTheCaptionAndIconOfTheirCode)
{
    answer_boxes(QMessageBox::Ok);
    platform::ShowMsgBox(100, "NOTE");
    platform::ShowMsgBox(101, "CAREFUL");
    // Ten characters: FAILED, two blanks, a zero byte and a tab. The box must show the six letters
    // alone.
    platform::ShowMsgBox(102, std::string("FAILED  \0\t", 10));
    platform::ShowMsgBox(110, "HELP TEXT");
    // A code outside the known ones still raises a box, with an empty caption and the icon of an
    // error.
    platform::ShowMsgBox(5, "ODD CODE");
    const std::vector<SeenBox> expected = {
        // clang-format off
        {"Information", "NOTE", QMessageBox::Information},
        {"Warning", "CAREFUL", QMessageBox::Warning},
        {"Error", "FAILED", QMessageBox::Critical},
        {"Help", "HELP TEXT", QMessageBox::Question},
        {"", "ODD CODE", QMessageBox::Critical},
        // clang-format on
    };
    EXPECT_EQ(boxes, expected);
}

// Shift+Esc on a graphics window asks; YES aborts, NO goes on. The text
// windows and plain Esc raise nothing.
TEST_F(WindowedFormTest, ShiftEscOnAGraphicsWindowAsksToAbort)
{
    QWidget graphics;
    graphics.show();
    // sendEvent() delivers the key before it returns, so QueryAbortRequest() can be asked at once
    // without pumping.
    const auto press = [](QWidget& window, Qt::KeyboardModifiers modifiers) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, modifiers);
        QApplication::sendEvent(&window, &key);
    };

    answer_boxes(QMessageBox::Yes);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    press(graphics, Qt::ShiftModifier);
    // The answer YES is held until it is asked for, and asking takes it: the first query gives 1,
    // the second 0.
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);  // the request was taken
    const std::vector<SeenBox> asked = {
        {"Abort command", "Enter YES to abort command, NO to continue", QMessageBox::Question}};
    EXPECT_EQ(boxes, asked);

    answer_boxes(QMessageBox::No);
    press(graphics, Qt::ShiftModifier);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);

    // Two boxes have been noted by now, one answered YES and one NO. The list is emptied so that
    // the last check sees new boxes only.
    boxes.clear();
    press(graphics, Qt::NoModifier);
    platform::WriteMsgWin("M");
    press(*qtshell::frame_widget(TextWindowKind::message), Qt::ShiftModifier);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    EXPECT_TRUE(boxes.empty());
}

namespace {

// Counts the page objects in the raw bytes of a PDF. A file that cannot be opened gives -1, which
// the tests read as "nothing was printed", as distinct from 0 for a file without pages.
int pages_in(const std::string& pdf)
{
    QFile file(QString::fromStdString(pdf));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1)) {
        // The search text is 11 characters long, so this looks at the character behind it. An s
        // there means /Pages, the node that groups pages, which is not a page itself.
        if (bytes.mid(at + 11, 1) != "s")
            ++pages;
    }
    return pages;
}

}  // namespace

TEST_F(WindowedFormTest, PrintAllAndPrintSelectedMakeHardcopies)
{
    // The process number keeps test runs at the same time from writing to one file.
    const std::string pdf = testing::TempDir() + "qubrix_hardcopy_" + std::to_string(::getpid()) + ".pdf";
    // A file left from an earlier run would spoil the checks for -1.
    std::remove(pdf.c_str());
    qtshell::set_hardcopy_file(pdf);

    button(" Print All ")->click();  // an empty window prints nothing
    EXPECT_EQ(pages_in(pdf), -1);
    platform::WritePrintWin("ONE");
    platform::WritePrintWin("TWO");
    platform::WritePrintWin("THREE");
    button(" Print Selected ")->click();  // nothing selected
    EXPECT_EQ(pages_in(pdf), -1);
    button(" Print All ")->click();
    EXPECT_EQ(pages_in(pdf), 1);

    // Removed between the prints, so that each count belongs to the click just before it.
    std::remove(pdf.c_str());
    for (int i = 0; i < 300; ++i)
        platform::WritePrintWin("LINE " + std::to_string(i));
    QPlainTextEdit* area = qtshell::text_area(TextWindowKind::print);
    QTextCursor selection(area->document());
    selection.setPosition(0);
    // Moving down two lines with the anchor kept at 0 selects the lines ONE and TWO. One page must
    // result, although the window now holds 303 lines.
    selection.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 2);
    // The cursor built above is separate from the widget's own, so the selection does not count
    // until it is set here.
    area->setTextCursor(selection);
    button(" Print Selected ")->click();
    EXPECT_EQ(pages_in(pdf), 1);
    std::remove(pdf.c_str());
    button(" Print All ")->click();
    EXPECT_GT(pages_in(pdf), 3);  // 303 lines do not fit on three pages
    std::remove(pdf.c_str());
}

TEST_F(WindowedFormTest, WithoutADefaultPrinterAHardcopySaysSo)
{
    // The message depends on the machine having no default printer, so the test is skipped where
    // there is one.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    answer_boxes(QMessageBox::Ok);
    platform::WritePrintWin("ONE");
    button(" Print All ")->click();
    const std::vector<SeenBox> expected = {
        {"Warning", "No default printer: the text was not printed", QMessageBox::Warning}};
    EXPECT_EQ(boxes, expected);
}

TEST_F(WindowedFormTest, AHardcopyThePrinterCannotStartSaysSo)
{
    // The folder is missing, so the printer cannot create its file and the job fails at the start.
    qtshell::set_hardcopy_file("/nonexistent-folder/qubrix_hardcopy.pdf");
    answer_boxes(QMessageBox::Ok);
    platform::WritePrintWin("ONE");
    button(" Print All ")->click();
    // Must hold before boxes[0] is read, so a failure here ends the test.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("not printed"))) << boxes[0].text.toStdString();
}

// The toolkit's warning of a broken connection to the window system hands
// the run to the program's hook, once; from then no box is shown or waited
// for and no event is served, while the message window's text is kept.
TEST_F(WindowedFormTest, ABrokenConnectionHandsTheRunToTheHookOnceAndShowsNothingMore)
{
    // Static, so that the hook below can count without capturing anything. It is set to 0 again on
    // the next line because a static keeps its value when the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    platform::set_display_lost_hook([] { ++calls; });
    answer_boxes(QMessageBox::Ok);
    // An ordinary warning passes through the same message route and must not count as a lost
    // display.
    qWarning("Nothing is wrong with the display");
    EXPECT_FALSE(platform::display_lost());
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(platform::display_lost());
    platform::ShowMsgBox(100, "NOTE");
    EXPECT_TRUE(boxes.empty());
    platform::WriteMsgWin("AFTER THE DISPLAY");
    pump();
    // Checks the record and not the widget, since after the loss the text is still stored while no
    // event is served to show it.
    EXPECT_EQ(model(TextWindowKind::message), "AFTER THE DISPLAY\n");
}
