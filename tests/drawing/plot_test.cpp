#include "drawing/drawing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScaleRowTest, ShowsStandardScalesAsOneToNAndOthersInFixedOrExponentForm)
{
    struct Case {
        float scale;
        int standard;
        const char* row;
    };
    const Case cases[] = {
        {200.0F, 0, "SCALE        1:  200"},  // w = 5: the number in 5 characters
        {60.0F, 0, "SCALE         1:  60"},
        {1000.0F, 0, "SCALE       1:  1000"},
        {1.0F, 0, "SCALE          1:  1"},
        {0.2F, 1, "SCALE          0.200"},  // w = 3: three decimals in 6 characters
        {0.5F, 1, "SCALE          0.500"},
        {25.0F, 1, "SCALE          25.00"},  // w = 4: two decimals in 6 characters
        {0.05F, 1, "SCALE         0.0500"},  // w = -4: four decimals in 7 characters
        {1.0E12F, 1, "SCALE      0.100E+13"},  // a fixed field of 17 characters: exponent form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", standard flag " << c.standard);
        const std::string row = drawing::scale_row(c.scale, c.standard);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(row.size(), 20U);
    }
}

TEST(ScaleRowTest, LeavesTheRowOutWithoutAScale)
{
    EXPECT_EQ(drawing::scale_row(0.0F, 0), "");
    EXPECT_EQ(drawing::scale_row(-2.0F, 1), "");
}

}  // namespace
