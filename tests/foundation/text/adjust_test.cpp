/*
 * Checks in-place adjustment of a text by an option word, appending at a running position, and
 * quoting. The tables run one row at a time on a fresh text, so their rows do not depend on order.
 * The append steps share one line and one position, so they have to run as written.
 */
#include "foundation/text/wimpel.h"

#include <gtest/gtest.h>

#include <string>

TEST(TxtadjTest, ChangesTheTextInPlaceByTheOptionWord)
{
    using namespace std::string_literals;
    struct Case {
        // Both texts are strings rather than C pointers so that the row with an inner NUL keeps
        // its full length.
        std::string text;
        const char* option;
        std::string result;
    };
    // An odd number of blanks tells Centre from CentreL: ABC leaves 7 of 10, which go 3 and 4 or 4
    // and 3, while AB leaves 8 and both give 4 and 4.
    const Case cases[] = {
        {"Super element-1 ", "Upper", "SUPER ELEMENT-1 "},
        {"SUPER Elem", "lower", "super elem"},
        {"SUPER ELEMENT", "Initial", "Super Element"},
        {"SUPER-ELEMENT", "Initial", "Super-element"},
        {"Node A", "Initial", "Node A"},
        {"A\0BC"s, "Initial", "A\0Bc"s},
        {"   ABC  ", "Left", "ABC     "},
        {"ABC", "Left", "ABC"},
        {" ABC  ", "Right", "   ABC"},
        {"ABC       ", "Centre", "   ABC    "},
        {"ABC       ", "CentreL", "    ABC   "},
        {"AB        ", "Centre", "    AB    "},
        {"AB        ", "CentreL", "    AB    "},
        {" A B  C ", "+H", " A-B--C "},
        {" -A-B-C- ", "-H", " -A B C- "},
        {"A.B,C D", "X:.,", "ABC D  "},
        {"\tA\tB\t ", "-Tab", " A B  "},
        {"    ", "Centre", "    "},
        {"abc", "Q", "abc"},
        {"abc", "", "abc"},
        {"", "Right", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.text << "] by " << c.option);
        std::string text = c.text;
        wimpel::TXTADJ(text, c.option);
        EXPECT_EQ(text, c.result);
    }
}

TEST(TxtappTest, AppendsAtTheRunningPositionAndBlanksTheRest)
{
    std::string line = "ABCDEFGHIJ";
    int p = 2;
    wimpel::TXTAPP(line, p, 1, "xyz", 3);
    EXPECT_EQ(line, "AB xyz    ");
    EXPECT_EQ(p, 6);
    wimpel::TXTAPP(line, p, 2, "LONGPIECE", 9);  // cut at the line's end
    EXPECT_EQ(line, "AB xyz  LO");
    // The position advances by the gap and the full piece, not by what fitted: 6 + 2 + 9 = 17.
    EXPECT_EQ(p, 17);
    wimpel::TXTAPP(line, p, 0, "Z", 1);  // beyond the line: nothing to put
    EXPECT_EQ(line, "AB xyz  LO");
    EXPECT_EQ(p, 18);
}

TEST(TxtquoTest, QuotesWhatWouldNotReadBackAsOneWord)
{
    struct Case {
        const char* text;
        const char* result;
    };
    // clang-format off
    const Case cases[] = {
        {"A B", "'A B'"},
        {"A B   ", "'A B'"},
        {"it's", "it's"},
        {"ABC  ", "ABC  "},
        {"'X Y'", "'X Y'"},
        {"  'X Y'  ", "  'X Y'  "},
        {"'it''s'", "'it''s'"},
        {"it's a", "'it''s a'"},
        {"'A' B 'C'", "'''A'' B ''C'''"},
        {"'", "''''"},
        {"'AB", "'''AB'"},
        {"", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The old content shows that an empty text really gives an empty result.
        std::string result = "old";
        wimpel::TXTQUO(c.text, result);
        EXPECT_EQ(result, c.result);
    }
}
