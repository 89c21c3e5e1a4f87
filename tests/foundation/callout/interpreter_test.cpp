/*
 * Runs shell commands through both entry points and checks the returned exit codes and the files
 * that the commands leave in a temporary directory.
 */
#include "foundation/callout/rosnak.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(InterpreterTest, RunsTheCommandLineThroughTheShellAndPassesTheExitCodeBack)
{
    support::TempDir dir;
    const std::string quoted = "'" + dir.path().string() + "'";

    EXPECT_EQ(rosnak::SYSCMD("touch " + quoted + "/one && exit 4      "), 4);
    EXPECT_TRUE(std::filesystem::exists(dir / "one"));
    EXPECT_EQ(rosnak::RunCmdInterpreter("exit 0", 0), 0);
    EXPECT_EQ(rosnak::RunCmdInterpreter(std::nullopt, 0), -1);

    EXPECT_EQ(rosnak::RunCmdInterpreter("sleep 0.1; touch " + quoted + "/two", 1), 0);
    bool seen = false;
    // The call returned without proof that touch has run, so the loop polls for about 5 seconds at
    // most.
    for (int i = 0; i < 500 && !seen; ++i) {
        seen = std::filesystem::exists(dir / "two");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(seen);
}
