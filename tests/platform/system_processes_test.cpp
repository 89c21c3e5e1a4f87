/*
 * Exercises starting programs: direct runs with an argument list, runs through the shell, and the
 * splitting of a Windows-style command line into words. Small scripts in a temporary directory act
 * as the children and leave files behind, from which the parent learns what they received or did.
 * A waited run yields the exit code, or 128 plus the signal number; a detached run yields 0 once
 * started. The file-size test changes state of the whole process, so it puts the limit and the
 * signal handling back before it checks its results.
 */
#include "platform/system.h"

#include "platform/units.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>

#include <cerrno>
#include <chrono>
#include <thread>

using support::read_file;
using support::TempDir;
using support::write_script;

namespace {

// Polls up to 500 times with 10 ms between tries, about five seconds in all, then gives up, so a
// child that doesn't write its file fails the test instead of hanging it.
bool wait_for_file(const std::string& path)
{
    for (int i = 0; i < 500; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(RunProgramTest, ReturnsTheExitCodeOfAWaitedChild)
{
    TempDir dir;
    struct Case {
        std::string body;
        int code;
    };
    // A child killed by signal 9 reports 128 + 9 = 137, the shell's convention.
    const Case cases[] = {
        {"exit 0\n", 0},
        {"exit 7\n", 7},
        {"exit 255\n", 255},
        {"kill -9 $$\n", 128 + 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        write_script(dir / "prog", c.body);
        const std::string argv[] = {dir / "prog"};
        EXPECT_EQ(platform::run_program(argv, true), c.code);
    }
}

TEST(RunProgramTest, HandsEachArgumentOverVerbatimWithoutAShell)
{
    TempDir dir;
    write_script(dir / "prog", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n");
    const std::string argv[] = {dir / "prog", "two words", "$(touch pwned)", "a;b", "*", ""};
    ASSERT_EQ(platform::run_program(argv, true), 0);
    EXPECT_EQ(read_file(dir / "args"), "two words\n$(touch pwned)\na;b\n*\n\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

TEST(RunProgramTest, CannotStartWhatIsMissingOrNotExecutable)
{
    TempDir dir;
    support::write_file(dir / "plain", "exit 0\n");
    for (const std::string& path : {dir / "missing", dir / "plain", dir.path().string(), std::string()}) {
        SCOPED_TRACE(path);
        const std::string argv[] = {path};
        EXPECT_EQ(platform::run_program(argv, true), platform::kCannotStart);
        EXPECT_EQ(platform::run_program(argv, false), platform::kCannotStart);
    }
    EXPECT_EQ(platform::run_program({}, true), platform::kCannotStart);
}

TEST(RunProgramTest, ADetachedChildRunsAndLeavesNoChildBehind)
{
    TempDir dir;
    write_script(dir / "prog", "sleep 0.2; touch \"$1\"\n");
    const std::string argv[] = {dir / "prog", dir / "done"};
    EXPECT_EQ(platform::run_program(argv, false), 0);
    // The program is not this process's child: nothing is left to reap.
    int status = 0;
    // waitpid fails with ECHILD when there is no child at all, neither running nor a zombie, which
    // shows that the program was handed off.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_TRUE(wait_for_file(dir / "done"));
}

// Past the file-size limit a write of this program fails with its status,
// while a program it starts is ended by the limit's signal as it would be
// from a shell.
TEST(RunProgramTest, TheFileSizeLimitFailsOurWritesAndEndsChildrenAsUsual)
{
    TempDir dir;
    platform::fail_writes_past_size_limit();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    platform::OpenRequest request;
    request.path = dir / "ours";
    request.disposition = platform::Disposition::Unknown;
    int status = platform::open_unit(20, request);
    // Each line takes 101 bytes, so 100 of them, 10100 bytes, go well past 4096; buffering decides
    // whether a write or the close reports it.
    for (int i = 0; status == 0 && i < 100; ++i)
        status = platform::write_line(20, std::string(100, 'x'));
    if (status == 0)
        status = platform::close_unit(20);
    else
        platform::close_unit(20);
    // Run while the limit is still lowered, because a child inherits it; 8192 bytes exceed the
    // 4096 allowed.
    const int child = platform::run_shell("head -c 8192 /dev/zero > '" + (dir / "theirs") + "'", true);

    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(status, platform::kIoSystemBase + EFBIG);
    EXPECT_EQ(child, 128 + SIGXFSZ);
}

TEST(RunShellTest, RunsTheLineThroughTheShellAndReturnsItsExitCode)
{
    TempDir dir;
    EXPECT_EQ(platform::run_shell("cd '" + dir.path().string() + "' && touch made; exit 3", true), 3);
    EXPECT_TRUE(std::filesystem::exists(dir / "made"));
    EXPECT_EQ(platform::run_shell("no-such-command-anywhere 2>/dev/null", true), 127);
}

TEST(SplitWindowsArgumentsTest, FollowsTheWindowsCommandLineRules)
{
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // Backslashes are special just before a quote: two of them give one backslash and leave the
    // quote to open a quoted part, one makes the quote literal, and elsewhere they stay as
    // written.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a\\\\b", {"a\\\\b"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"C:\\dir\\file.dat /X", {"C:\\dir\\file.dat", "/X"}},
        {"\"open to the end", {"open to the end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(platform::split_windows_arguments(c.line), c.words);
    }
}
