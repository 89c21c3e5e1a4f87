/*
 * Checks the jurvak text helpers with literal inputs. TRMLEN, FNBPOS, UPCHAR and SAMWRD answer
 * through their return value, while UPCASE and CAPWRD change the string they are given.
 */
#include "foundation/utility/jurvak.h"

#include <gtest/gtest.h>

#include <string>

TEST(UtilityTextTest, LengthsCountNulAsBlank)
{
    using namespace std::string_literals;
    EXPECT_EQ(jurvak::TRMLEN("AB \0 "s), 2);
    EXPECT_EQ(jurvak::TRMLEN("  \0"s), 0);
    // Positions count from 1: the NUL is 1, the blank 2 and A is 3. The s suffix keeps the NUL in
    // the string.
    EXPECT_EQ(jurvak::FNBPOS("\0 AB"s), 3);
    EXPECT_EQ(jurvak::FNBPOS("  \0"s), -1);
    EXPECT_EQ(jurvak::FNBPOS(""), -1);
}

TEST(UtilityTextTest, UpperCaseTouchesOnlyAsciiLetters)
{
    // The characters ` and { are the neighbours of a and z, so a letter range one too wide would
    // change them.
    std::string text = "abz{`}AZ09 \xe4\xc4";
    jurvak::UPCASE(text);
    EXPECT_EQ(text, "ABZ{`}AZ09 \xe4\xc4");
    EXPECT_EQ(jurvak::UPCHAR('q'), 'Q');
    EXPECT_EQ(jurvak::UPCHAR('\xe4'), '\xe4');
}

TEST(UtilityTextTest, CapwrdKeepsOnlyInitialsUnlessTheTextHasLowerCase)
{
    std::string text = "NODE COORDINATES";
    jurvak::CAPWRD(text);
    EXPECT_EQ(text, "Node Coordinates");
    text = "Node COORDINATES";
    jurvak::CAPWRD(text);
    EXPECT_EQ(text, "Node COORDINATES");
}

TEST(UtilityTextTest, SamwrdComparesFirstWordsIgnoringCase)
{
    struct Case {
        const char* a;
        const char* b;
        int same;
    };
    const Case cases[] = {
        {"  print all", "PRINT", 1},
        {"PRINT", "PRINTER", 0},
        {"   ", "", 1},
        {"A", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.a << "] [" << c.b << "]");
        EXPECT_EQ(jurvak::SAMWRD(c.a, c.b), c.same);
        EXPECT_EQ(jurvak::SAMWRD(c.b, c.a), c.same);
    }
    // Only the first 150 characters count.
    std::string late(151, ' ');
    // Index 150 holds the 151st character, so the text still compares as blank; index 149 is the
    // last one that counts.
    late[150] = 'X';
    EXPECT_EQ(jurvak::SAMWRD(late, ""), 1);
    late[149] = 'X';
    EXPECT_EQ(jurvak::SAMWRD(late, "x"), 1);
}
