#include "foundation/text/wimpel.h"

#include <gtest/gtest.h>

#include <string>

TEST(TxtshrTest, ShortensTheLongestWordsAndSharesTheExcess)
{
    struct Case {
        const char* text;
        int maximum;
        const char* result;
    };
    const Case cases[] = {
        // lengths 3, 10, 10, 6 and an excess of 3: the first 10 loses 1, the second 2
        {"ABC DEFGHIJKLM NOPQRSTUVW XYZABC", 29, "ABC DEFGHIJKL NOPQRSTU XYZABC   "},
        // 8, 6, 5 down to 15: three rounds
        {"ABCDEFGH IJKLMN OPQRS", 15, "ABCDE IJKL OPQR      "},
        {"SUPERCALIFRAGILISTIC", 5, "SUPERCALIFRAGILISTIC"},  // one word is never shortened
        {"ABCD EFGH IJKL", 5, "ABCD EFGH IJKL"},              // no word above 4 characters
        {"SHORT TEXT", 20, "SHORT TEXT"},
        // runs of separators keep their last character; cutting stops at 4
        {"AAAAAAA---BBBBBBB  CC", 14, "AAAA-BBBB CC         "},
        // the tenth word runs to the end, blanks and all
        {"A B C D E F G H I JJJJJJ KKKKKK", 25, "A B C D E F G H I JJJJJJ       "},
        {"  LEADING WORDSXX", 14, "  LEADIN WORDS   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        int length = -1;
        wimpel::TXTSHR(text, c.maximum, length);
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(length, wimpel::TXTLEN(c.result));
    }
}
