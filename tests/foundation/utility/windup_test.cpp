/*
 * Drives the flag that SWNDUP sets, CWNDUP clears and GWNDUP reads, and SYSXIT in its throwing
 * mode; both tests reset the shared run state first.
 */
#include "foundation/utility/jurvak.h"

#include <gtest/gtest.h>

namespace {

TEST(WindupFlagTest, SetAndClear)
{
    jurvak::reset_run_state_for_tests();
    int flag = -1;
    jurvak::GWNDUP(flag);
    EXPECT_EQ(flag, 0);
    jurvak::SWNDUP();
    jurvak::GWNDUP(flag);
    EXPECT_EQ(flag, 1);
    jurvak::CWNDUP();
    jurvak::GWNDUP(flag);
    EXPECT_EQ(flag, 0);
}

TEST(SysxitTest, TestSeamThrowsTheExitCode)
{
    jurvak::reset_run_state_for_tests();
    jurvak::throw_on_exit_for_tests(true);
    try {
        jurvak::SYSXIT(3);
        FAIL() << "SYSXIT returned";
    } catch (const jurvak::ExitRequested& exit) {
        EXPECT_EQ(exit.code, 3);
    }
    // Reset again so that later tests do not start from the state left by this one.
    jurvak::reset_run_state_for_tests();
}

}  // namespace
