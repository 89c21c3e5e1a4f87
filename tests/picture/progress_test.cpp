// The progress bar: when it redraws, and that it leaves everything alone
// where it is not to be shown.

#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <vector>

namespace {

using picturetest::InteractiveTest;
using picturetest::kTerminal;

class ProgressTest : public InteractiveTest {
protected:
    void switch_on()
    {
        InteractiveTest::switch_on();
        ASSERT_EQ(ylda::window_open(), 1);
    }
    // Runs a whole bar of total items; returns the counters of the steps
    // that drew on the display.
    std::vector<int> run(int total, int steps)
    {
        std::vector<int> redrawn;
        int counter = 0;
        int mode = 1;
        ylda::PRGBAR("Writing GNODE", counter, total, 100, mode);
        for (int i = 0; i < steps; ++i) {
            display.clear();
            ylda::PRGBAR("Writing GNODE", counter, total, 100, mode);
            if (!display.calls.empty())
                redrawn.push_back(counter);
        }
        ylda::PRGBAR("Writing GNODE", counter, total, 100, (mode = 3));
        last_counter = counter;
        last_mode = mode;
        return redrawn;
    }
    int last_counter = 0;
    int last_mode = 0;
};

TEST_F(ProgressTest, ABarOfAThousandRedrawsEveryTenthStep)
{
    switch_on();
    EXPECT_THAT(run(1000, 40), testing::ElementsAre(11, 21, 31, 41));
    EXPECT_EQ(last_counter, 41);
    EXPECT_THAT(run(250, 8), testing::ElementsAre(3, 5, 7, 9));  // 250 / 100 = 2 steps a redraw
    EXPECT_TRUE(errors.empty());
}

TEST_F(ProgressTest, NothingIsShownOrCountedWhereTheBarIsNotToBeShown)
{
    // Interaction off: the steps count nothing.
    start(72);
    EXPECT_TRUE(run(1000, 5).empty());
    EXPECT_EQ(last_counter, 0);

    // A total not above the minimum: neither counter nor mode changes.
    switch_on();
    int counter = 7;
    int mode = 2;
    display.clear();
    ylda::PRGBAR("Writing GCOORD", counter, 100, 100, mode);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(mode, 2);

    // Hidden lines on.
    ylda::SETHID(1);
    EXPECT_TRUE(run(1000, 20).empty());
    EXPECT_EQ(last_counter, 0);
    EXPECT_EQ(last_mode, 3);  // mode 1 was never taken up
    EXPECT_TRUE(errors.empty());
}

}  // namespace
