/*
 * Checks the date and time texts, first with a clock set by hand, then with the real one, and last
 * the conversion of a yyyymmdd text. The fixture's guard resets the foundation modules, so a time
 * set in one test does not reach the next.
 */
#include "foundation/utility/jurvak.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

class DatesTest : public testing::Test {
protected:
    support::ResetGuard<support::reset_foundation> resets_;
};

}  // namespace

TEST_F(DatesTest, TodayAndNowInTheSystemsForms)
{
    // The month counts from 1 here: 3 gives MAR.
    jurvak::set_time_for_tests(support::local_time(2026, 3, 5, 7, 4, 9));
    std::string text = "xx";
    jurvak::DATTXT(text);
    EXPECT_EQ(text, "05-MAR-2026");
    jurvak::DATYMD(text);
    EXPECT_EQ(text, "20260305");
    jurvak::TIMTXT(text);
    EXPECT_EQ(text, "07:04:09");

    jurvak::set_time_for_tests(support::local_time(1999, 12, 31, 23, 59, 58));
    jurvak::DATTXT(text);
    EXPECT_EQ(text, "31-DEC-1999");
}

TEST_F(DatesTest, TheRealClockGivesWellFormedTexts)
{
    std::string date;
    std::string time;
    jurvak::DATTXT(date);
    jurvak::TIMTXT(time);
    EXPECT_TRUE(
        std::regex_match(date, std::regex("[0-3][0-9]-(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)-[0-9]{4}")))
        << date;
    // Seconds may begin with 6, as a clock can report a leap second as 60.
    EXPECT_TRUE(std::regex_match(time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << time;
}

TEST_F(DatesTest, DatcnvLeavesTheTextAloneForAMonthOutsideTheYear)
{
    struct Case {
        const char* date;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {"20100103", "03-JAN-2010"},
        {"20101103", "03-NOV-2010"},
        {"20101303", "unchanged"},
        {"20100003", "unchanged"},
        {"2010-1-3", "unchanged"},
        {"201001", "unchanged"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // The starting text doubles as the expected one for refused dates: months 13 and 00, "-1"
        // where the month belongs, and a date without its day.
        std::string text = "unchanged";
        jurvak::DATCNV(c.date, text);
        EXPECT_EQ(text, c.text);
    }
}
