#include "graphics/drivers/common/kirodrv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(WidenShortSegmentTest, LeavesSegmentsAsLongAsTheLineIsWideAndWidensShorterOnesAboutTheirMiddle)
{
    struct Case {
        double ax, ay, bx, by;
        bool widened;
    };
    constexpr double kWidth = 1.5;
    // clang-format off
    const Case cases[] = {
        {10, 20, 25, 20, false},      // long along x
        {10, 20, 10, 4, false},       // long along y, downwards
        {10, 20, 8.5, 20, false},     // exactly as long as the line is wide
        {10, 20, 11.2, 21.2, false},  // each step shorter than the width, the whole longer
        {10, 20, 8.8, 18.8, false},   // the same, backwards
        {10, 20, 11, 21, true},       // diagonal, shorter than the width
        {10, 20, 11.4, 20, true},     // just short along x
        {10, 20, 10, 19.6, true},     // just short along y
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.ax << ", " << c.ay << ") to (" << c.bx << ", " << c.by << ")");
        double ax = c.ax, ay = c.ay, bx = c.bx, by = c.by;
        kirodrv::widen_short_segment(ax, ay, bx, by, kWidth);
        if (!c.widened) {
            EXPECT_EQ(ax, c.ax);
            EXPECT_EQ(ay, c.ay);
            EXPECT_EQ(bx, c.bx);
            EXPECT_EQ(by, c.by);
            continue;
        }
        // About the same middle, along the same direction, the width long
        // but for the rounding of its ends to tenths.
        EXPECT_NEAR(std::hypot(bx - ax, by - ay), kWidth, 0.15);
        EXPECT_NEAR((ax + bx) / 2, (c.ax + c.bx) / 2, 0.1);
        EXPECT_NEAR((ay + by) / 2, (c.ay + c.by) / 2, 0.1);
        EXPECT_GT((bx - ax) * (c.bx - c.ax) + (by - ay) * (c.by - c.ay), 0);
    }
}

TEST(WidenShortSegmentTest, ASegmentOfNoLengthLiesAlongX)
{
    double ax = 10, ay = 20, bx = 10, by = 20;
    kirodrv::widen_short_segment(ax, ay, bx, by, 1.5);
    EXPECT_DOUBLE_EQ(ax, 9.3);
    EXPECT_DOUBLE_EQ(bx, 10.7);
    EXPECT_EQ(ay, 20);
    EXPECT_EQ(by, 20);
}

}  // namespace
