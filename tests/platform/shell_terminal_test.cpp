/*
 * Exercises the terminal form with real descriptors and signals: output goes to files in a
 * temporary directory, which the tests read back and compare. A test calls install with the mix of
 * options it needs, then writes through the shell routines or raises SIGINT in its own process and
 * queries the abort request. The interrupt has to be caught before it is raised, since its default
 * action would end the test program. One test also joins the shell to the unit reader through the
 * wake descriptor.
 */
#include "platform/shell.h"
#include "platform/units.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The terminal form writing into two files of a fresh temporary directory.
class TerminalShellTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qubrix-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        out_fd = ::open((dir / "out").c_str(), O_CREAT | O_RDWR | O_TRUNC | O_CLOEXEC, 0600);
        err_fd = ::open((dir / "err").c_str(), O_CREAT | O_RDWR | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out_fd, 0);
        ASSERT_GE(err_fd, 0);
        platform::reset_shell_for_tests();
    }

    void TearDown() override
    {
        // The form goes first, while the descriptors it was given are still open.
        platform::reset_shell_for_tests();
        ::close(out_fd);
        ::close(err_fd);
        std::filesystem::remove_all(dir);
    }

    // The default tty path does not exist, so a test that wants a question answered must pass a
    // file of its own.
    void install(bool interactive, bool catch_interrupt, std::string tty = "/nonexistent/tty")
    {
        platform::TerminalOptions options;
        options.output_fd = out_fd;
        options.error_fd = err_fd;
        options.interactive = interactive;
        options.catch_interrupt = catch_interrupt;
        options.tty_path = std::move(tty);
        platform::install_shell(platform::make_terminal_shell(options));
        platform::CreateTextWindows("QUBRIX  1.0");  // a windowed start without a display
    }

    // Reads from the start through its own stream, so the write position of out_fd or err_fd does
    // not matter; binary mode keeps the bytes as written.
    std::string file(const char* name)
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
    int out_fd = -1;
    int err_fd = -1;
};

}  // namespace

TEST_F(TerminalShellTest, ReportsGoToStandardOutputBoxesToStandardErrorMessagesNowhere)
{
    install(false, false);
    int flag = -1;
    EXPECT_EQ(platform::MsgWinExists(flag), 0);
    platform::WriteMsgWin("a message line");
    platform::WritePrintWin("  REPORT LINE   ");
    // An empty report line still produces a line end, seen as the second newline below.
    platform::WritePrintWin("");
    platform::ShowMsgBox(101, "careful  ");
    platform::ShowMsgBox(102, "broken");
    // With an unknown code the text stands alone, without a caption or colon in front.
    platform::ShowMsgBox(7, "Vesmain: Could not register main window");
    EXPECT_EQ(file("out"), "  REPORT LINE\n\n");
    // Not a terminal, so the error box does not ring the bell.
    EXPECT_EQ(file("err"), "Warning: careful\nError: broken\nVesmain: Could not register main window\n");
    platform::Rect desktop;
    platform::GetDesktopRect(desktop);
    EXPECT_EQ(desktop, (platform::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(platform::WindowSystemContext(), nullptr);
}

TEST_F(TerminalShellTest, CtrlCIsAnAbortRequestAcceptedWhenNoOneCanBeAsked)
{
    install(false, true);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    // raise returns after the handler has run, so the next query is sure to find the request.
    std::raise(SIGINT);
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
}

TEST_F(TerminalShellTest, AnInteractiveAbortIsConfirmedOnTheTerminal)
{
    struct Case {
        std::string answer;
        int result;
    };
    // Blanks around the answer and its case do not matter, but the word must match as a whole:
    // "yesno" is refused although it starts with yes.
    const Case cases[] = {{"yes\n", 1}, {"  Y \n", 1}, {"NO\n", 0}, {"yesno\n", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::filesystem::path tty = dir / "tty";
        // The temporary stream closes at the end of this statement, so the answer is in the file
        // before the form reads it.
        std::ofstream(tty, std::ios::binary) << c.answer;
        install(true, true, tty.string());
        std::raise(SIGINT);
        EXPECT_EQ(platform::QueryAbortRequest(), c.result);
        // One plain file serves as keyboard and screen, so it ends up holding the prepared answer
        // followed by the question.
        EXPECT_EQ(file("tty"), c.answer + "\nAbort command: Enter YES to abort command, NO to continue? ");
        platform::reset_shell_for_tests();
    }
}

// A line read that waits at a pipe (as at a terminal) wakes on Ctrl+C,
// taking nothing of the line begun, and waits again once the request was
// taken; without a request it reads as ever.
TEST_F(TerminalShellTest, CtrlCWakesALineReadWaitingForInput)
{
    install(false, true);
    const int wake = platform::abort_wake_fd();
    ASSERT_GE(wake, 0);
    const std::filesystem::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Keeping this end open also stops the reader from seeing end of file when the pipe runs
    // empty.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // opened first, so the unit's open does not wait
    ASSERT_GE(writer, 0);
    constexpr int kUnit = 40;
    platform::OpenRequest request;
    request.path = fifo.string();
    request.disposition = platform::Disposition::Old;
    request.read_only = true;
    ASSERT_EQ(platform::open_unit(kUnit, request), platform::kIoOk);

    // Six bytes without a line feed: a line has begun but cannot be returned yet.
    ASSERT_EQ(::write(writer, "PRINT ", 6), 6);
    std::raise(SIGINT);
    std::string line = "untouched";
    EXPECT_EQ(platform::read_line(kUnit, line, 512, wake), platform::kIoInterrupted);
    EXPECT_EQ(line, "untouched");
    // Taking the request is what lets the next read wait for input again instead of being
    // interrupted at once.
    EXPECT_EQ(platform::QueryAbortRequest(), 1);

    // Seven bytes finish the line begun before the interrupt and five form the next, so both reads
    // below find a full line. Had the interrupted read lost its bytes, the first would give just
    // STATUS.
    ASSERT_EQ(::write(writer, "STATUS\nEXIT\n", 12), 12);
    EXPECT_EQ(platform::read_line(kUnit, line, 512, wake), platform::kIoOk) << "the request was taken";
    EXPECT_EQ(line, "PRINT STATUS");
    EXPECT_EQ(platform::read_line(kUnit, line, 512, wake), platform::kIoOk);
    EXPECT_EQ(line, "EXIT");
    platform::close_unit(kUnit);
    ::close(writer);
}

TEST_F(TerminalShellTest, ReplacingTheFormKeepsCtrlCCaught)
{
    install(false, true);
    // If removing the first form put the previous signal action back, the raise below would end
    // the process instead of making a request.
    install(false, true);  // the first form goes after the second took over
    std::raise(SIGINT);
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
}

TEST_F(TerminalShellTest, AFailedScreenWriteIsReportedOnce)
{
    // On Linux each write to this device fails with ENOSPC, which gives a repeatable screen
    // failure.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    platform::TerminalOptions options;
    options.output_fd = full;
    options.error_fd = err_fd;
    // Installed directly because install() would send the output to out_fd.
    platform::install_shell(platform::make_terminal_shell(options));
    platform::WritePrintWin("one");
    platform::WritePrintWin("two");
    ::close(full);
    EXPECT_EQ(file("err"), "Screen output failed: No space left on device\n");
}
