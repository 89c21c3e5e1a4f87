/*
 * Checks what application::commands() hands out before, during and after a command side is
 * registered. With none registered the commands are refused with a message in the window; after
 * set_command_side the calls reach the given object until nullptr takes it back. The counting side
 * shows whether a call arrived and with which mode.
 */
#include "application_fixture.h"

#include "application/commands.h"

#include <string>

namespace {

using CommandSideTest = ApplicationTest;

// A command side that only counts the calls it gets.
class CountingSide : public application::CommandSide {
public:
    application::CommandEnd READCM(int mode, int& status) override
    {
        ++reads;
        last_mode = mode;
        status = 0;
        return application::CommandEnd::Logged;
    }
    int reads = 0;
    int last_mode = 0;
};

TEST_F(CommandSideTest, WithoutARegisteredSideACommandSaysItIsNotAvailable)
{
    int status = -1;
    EXPECT_EQ(application::commands().READCM(2, status), application::CommandEnd::Refused);
    // A refused read sets the status to 0, so the -1 from above must be gone, while the refused
    // write below leaves it nonzero.
    EXPECT_EQ(status, 0);
    EXPECT_NE(window_lines().back().find("READ IS NOT AVAILABLE YET"), std::string::npos);
    // A write at EXIT that cannot happen is a failure the run's exit code shows.
    EXPECT_EQ(application::commands().WRITCM(2, 1, status), application::CommandEnd::Refused);
    EXPECT_NE(status, 0);
    EXPECT_NE(window_lines().back().find("WRITE-SUPERELEMENT AT EXIT IS NOT AVAILABLE YET"), std::string::npos);
}

TEST_F(CommandSideTest, TheRegisteredSideGetsTheCommandUntilItIsTakenBack)
{
    CountingSide side;
    application::set_command_side(&side);
    int status = -1;
    EXPECT_EQ(application::commands().READCM(2, status), application::CommandEnd::Logged);
    EXPECT_EQ(side.reads, 1);
    EXPECT_EQ(side.last_mode, 2);
    // side is a local object, so it has to be taken back before the test ends and it is destroyed.
    application::set_command_side(nullptr);
    EXPECT_EQ(application::commands().READCM(2, status), application::CommandEnd::Refused);
    // Still 1: the refused call did not reach the earlier side.
    EXPECT_EQ(side.reads, 1);
}

}  // namespace
