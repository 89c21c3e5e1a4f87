#include "platform/memory.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class StopSignalTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::catch_stop_signals();
        platform::reset_signals_for_tests();
        platform::reset_shell_for_tests();
        auto form = std::make_unique<platform::RecordingShell>();
        form->answers = {false, false};  // a question would refuse the abort
        shell = form.get();
        platform::install_shell(std::move(form));
    }
    void TearDown() override
    {
        platform::reset_signals_for_tests();
        platform::reset_shell_for_tests();
    }

    static bool wake_readable()
    {
        pollfd wait{platform::abort_wake_fd(), POLLIN, 0};
        return wait.fd >= 0 && ::poll(&wait, 1, 0) == 1;
    }

    platform::RecordingShell* shell = nullptr;
};

TEST_F(StopSignalTest, IsTakenOnceWithoutAQuestionAndTheFirstSignalIsKept)
{
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    ::raise(SIGTERM);
    EXPECT_TRUE(wake_readable());
    ::raise(SIGHUP);  // the run is already ending
    EXPECT_EQ(platform::stop_signal(), SIGTERM);
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);
    EXPECT_FALSE(wake_readable());
    for (const std::string& event : shell->events)
        EXPECT_EQ(event.find("ask"), std::string::npos) << event;
    EXPECT_EQ(platform::signal_name(platform::stop_signal()), "SIGTERM");
}

// A write to a pipe whose reader went away does not end the process: the
// write fails, and the run is asked to stop as for a closed terminal.
TEST_F(StopSignalTest, AWriteToAPipeWithoutReaderAsksTheRunToStop)
{
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const char byte = 'x';
    EXPECT_EQ(::write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(ends[1]);
    EXPECT_EQ(platform::stop_signal(), SIGPIPE);
    EXPECT_EQ(platform::signal_name(SIGPIPE), "SIGPIPE");
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
}

// Window events wait while a hold lives (a save, a command taken back) and
// for good once a stop signal came: the run is ending.
TEST_F(StopSignalTest, HoldsWindowEventsWhileHeldAndOnceTheRunIsEnding)
{
    EXPECT_FALSE(platform::events_held());
    {
        const platform::EventHold save;
        {
            const platform::EventHold take_back;
            EXPECT_TRUE(platform::events_held());
        }
        EXPECT_TRUE(platform::events_held());
    }
    EXPECT_FALSE(platform::events_held());
    platform::raise_for_tests(SIGTERM);
    EXPECT_TRUE(platform::events_held());
}

TEST_F(StopSignalTest, WinsOverAnInterruptWaitingForItsQuestion)
{
    shell->pending_aborts = 1;
    platform::raise_for_tests(SIGHUP);
    EXPECT_EQ(platform::QueryAbortRequest(), 1);
    EXPECT_EQ(platform::stop_signal(), SIGHUP);
    EXPECT_EQ(platform::QueryAbortRequest(), 0);  // Ctrl+C then asks, and NO refuses it
    EXPECT_EQ(shell->events.back(), "ask Abort command: Enter YES to abort command, NO to continue");
}

TEST_F(StopSignalTest, StaysReadableForAWaitingReadUntilTaken)
{
    platform::raise_for_tests(SIGTERM);
    platform::drain_signal_wake();  // a Ctrl+C taken meanwhile drains the pipe
    EXPECT_TRUE(wake_readable());
}

// A child waited for gets the stop signal, whether it came before the
// child was named or while it ran.
TEST_F(StopSignalTest, IsPassedOnToTheChildTheRunWaitsFor)
{
    for (const bool before : {false, true}) {
        SCOPED_TRACE(before ? "signal before the child" : "signal while it runs");
        platform::reset_signals_for_tests();
        // Blocked across the fork, so that the child has the default action
        // before the signal can reach it.
        sigset_t term, previous;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        ::sigprocmask(SIG_BLOCK, &term, &previous);
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGTERM, SIG_DFL);
            ::sigprocmask(SIG_SETMASK, &previous, nullptr);
            ::sleep(30);
            ::_exit(0);
        }
        ::sigprocmask(SIG_SETMASK, &previous, nullptr);
        ASSERT_GE(child, 0);
        if (before)
            platform::raise_for_tests(SIGTERM);
        platform::set_signal_child(child);
        if (!before)
            platform::raise_for_tests(SIGTERM);
        platform::set_signal_child(0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
}

TEST(MemoryRoomTest, IsTheLowestRoomUnderTheLimitsThatAreSet)
{
    struct Case {
        const char* what;
        platform::MemoryFigures figures;
        std::optional<std::size_t> room;
    };
    const Case cases[] = {
        {"no limit", {std::nullopt, 500, std::nullopt, 100, {{std::nullopt, 7}}}, std::nullopt},
        {"address space", {1000, 400, std::nullopt, 100, {}}, 600},
        {"data lower", {1000, 400, 300, 100, {}}, 200},
        {"a group above is lower", {1000, 100, std::nullopt, 0, {{5000, 100}, {800, 500}}}, 300},
        {"past a limit", {1000, 1200, std::nullopt, 0, {}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::memory_room_of(c.figures), c.room);
    }
    EXPECT_EQ(platform::group_limit_of("max\n"), std::nullopt);
    EXPECT_EQ(platform::group_limit_of("1073741824\n"), std::size_t{1073741824});
    EXPECT_EQ(platform::group_limit_of(""), std::nullopt);
}

}  // namespace
