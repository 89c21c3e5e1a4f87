/*
 * Checks helpers for plot-file drivers: copying device options out of the kernel's block, the
 * header and version texts, national characters and marker shapes. The fixture fills the option
 * block through DEVOPT, and the copy tests read it back with OPTCPY. Where entries must stay
 * untouched, the buffers start with values the block does not hold. The version and table tests
 * need no option block and go without the fixture.
 */
#include "graphics/drivers/common/kirodrv.h"

#include "graphics/kernel/kiro.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <string>
#include <vector>

namespace {

class DriverOptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::vector<int> ints(20);
        // Integer option i holds 100 + i, so a value copied to the wrong place shows.
        for (int i = 0; i < 20; ++i)
            ints[static_cast<std::size_t>(i)] = 100 + i;
        std::vector<float> reals(20, 2.5f);
        std::vector<std::string> texts = {"KIRO window", "icon"};
        kiro::DEVOPT(ints, 20, reals, 20, texts, 2);
    }

private:
    support::ResetGuard<support::reset_graphics_kernel> resets_;
};

TEST_F(DriverOptionsTest, CopiesAtMostTheBlockAndLeavesKindsNotAskedForAlone)
{
    std::vector<int> ints(25, -1);
    std::vector<float> reals(3, -1.0f);
    std::array<int, 10> lengths;
    lengths.fill(-7);
    std::array<std::string, 10> texts;
    texts.fill("untouched");

    // The integers stop at the block's 20 and the reals at the 2 asked for, and a text count of 0
    // leaves lengths and texts as they were.
    kirodrv::OPTCPY(ints, 25, reals, 2, lengths, texts, 0);

    EXPECT_EQ(ints[0], 100);
    EXPECT_EQ(ints[19], 119);
    EXPECT_EQ(ints[20], -1) << "the block holds 20 integer options";
    EXPECT_EQ(reals[1], 2.5f);
    EXPECT_EQ(reals[2], -1.0f);
    EXPECT_EQ(lengths[0], -7);
    EXPECT_EQ(texts[0], "untouched");

    // A count larger than the caller's span copies what fits, never past it.
    std::array<int, 2> two{};
    kirodrv::OPTCPY(two, 16, {}, 0, {}, {}, 0);
    EXPECT_EQ(two[1], 101);
}

TEST_F(DriverOptionsTest, TextsArriveWithTheirLengthAndBlankPadded)
{
    std::array<int, 2> lengths{};
    std::array<std::string, 2> texts;
    // The width is 40 unless given: 11 characters and 29 blanks. The length counts the text
    // without its padding.
    kirodrv::OPTCPY({}, 0, {}, 0, lengths, texts, 2);
    EXPECT_EQ(lengths[0], 11);
    EXPECT_EQ(texts[0], "KIRO window" + std::string(29, ' '));
    EXPECT_EQ(lengths[1], 4);

    kirodrv::OPTCPY({}, 0, {}, 0, lengths, texts, 1, 50);
    EXPECT_EQ(texts[0].size(), 50u) << "the command-record file takes 50 characters";
}

TEST_F(DriverOptionsTest, HeaderTexts)
{
    // std::tm counts years from 1900 and months from 0, so 11 is December. The weekday is set by
    // hand because nothing here works it out from the date.
    std::tm fixed{};
    fixed.tm_year = 2026 - 1900;
    fixed.tm_mon = 11;
    fixed.tm_mday = 3;
    fixed.tm_wday = 4;
    fixed.tm_hour = 9;
    fixed.tm_min = 5;
    fixed.tm_sec = 7;
    kiro::set_local_time_for_tests(fixed);
    struct Case {
        int code;
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
        {1, "TARNO(KIRO-F)"}, {2, "?"}, {3, "Thu Dec  3 2026"}, {4, "09:05:07"},
        {5, "Thu Dec  3 09:05:07 2026"}, {0, "?"}, {6, "?"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string text;
        int length = 0;
        kirodrv::DRVTXT(c.code, text, length);
        EXPECT_EQ(length, static_cast<int>(c.text.size()));
        EXPECT_EQ(text, c.text + std::string(40 - c.text.size(), ' '));
    }
}

TEST(DriverVersionTest, PadsEachTextToItsArgument)
{
    // The size of a string on entry is its field width: KIRODRV is padded from 7 to 10 and the
    // date from 11 to 12. An empty string takes the text at its own length.
    std::array<std::string, 6> texts = {std::string(10, 'x'), "", "", "", "", std::string(12, 'x')};
    kirodrv::DRVVRS(texts);
    EXPECT_EQ(texts[0], "KIRODRV   ");
    EXPECT_EQ(texts[1], "KIRO driver library");
    EXPECT_EQ(texts[3], " ");
    EXPECT_EQ(texts[5], "10-FEB-2004 ");
}

TEST(DriverTablesTest, NationalSetsReplaceOnlyTheTwelveCharacters)
{
    struct Case {
        int set;
        char c;
        int expected;
    };
    // clang-format off
    const Case cases[] = {
        {2, '[', 198},  {2, '~', 175},  {3, '$', 164}, {4, ']', 220}, {5, '@', 224}, {7, '`', 249},
        {8, '~', '~'},  {11, '^', 220}, {11, '|', 246}, {10, '#', 167},
        // No replacement outside sets 2..11.
        {1, '[', '['},  {0, '#', '#'},  {12, '[', '['}, {-3, '[', '['}, {255, '~', '~'},
        {2, 'A', 'A'},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " '" << c.c << "'");
        EXPECT_EQ(kirodrv::national_char(c.set, static_cast<unsigned char>(c.c)), c.expected);
    }
}

TEST(DriverTablesTest, MarkerShapesStayOnTheGridAndStartWithAMove)
{
    // Starting with a move keeps a marker from drawing a line from wherever the pen was before.
    // The grid runs from 0 to 4 in both directions.
    for (int shape = 0; shape < kirodrv::kMarkerShapes; ++shape) {
        SCOPED_TRACE(shape);
        const auto strokes = kirodrv::marker_strokes(shape);
        ASSERT_GE(strokes.size(), 4u);
        EXPECT_FALSE(strokes.front().draw);
        for (const kirodrv::MarkerStroke& s : strokes) {
            EXPECT_TRUE(s.x >= 0 && s.x <= 4 && s.y >= 0 && s.y <= 4);
        }
    }
    // The closed shapes end where they began; plus and cross are two strokes.
    EXPECT_EQ(kirodrv::marker_strokes(7).back().x, 1);
    // The third stroke of shape 3 lifts the pen to start its second line.
    EXPECT_FALSE(kirodrv::marker_strokes(3)[2].draw);
    EXPECT_TRUE(kirodrv::marker_strokes(8).empty());
}

}  // namespace
