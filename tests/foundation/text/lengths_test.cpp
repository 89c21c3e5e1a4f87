/*
 * Checks that the search for the last and first nonblank character takes NUL for a blank, and what
 * the trimmed, plain and upper-case copies keep.
 */
#include "foundation/text/wimpel.h"

#include <gtest/gtest.h>

#include <string>

TEST(TxtlenTest, CountsNulAsBlankAtBothEnds)
{
    using namespace std::string_literals;
    // Without a nonblank character, last is 0 and first is the length plus 1, so four blanks give
    // 0 and 5.
    struct Case {
        std::string text;
        int last;
        int first;
    };
    // clang-format off
    const Case cases[] = {
        {"", 0, 1},
        {"    ", 0, 5},
        {"\0\0 \0"s, 0, 5},
        {"AB  ", 2, 1},
        {"  AB\0 "s, 4, 3},
        {"\0X"s, 2, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text of " << c.text.size() << " bytes");
        EXPECT_EQ(wimpel::TXTLEN(c.text), c.last);
        EXPECT_EQ(wimpel::TXTFNB(c.text), c.first);
        EXPECT_EQ(wimpel::trimmed(c.text), std::string_view(c.text).substr(0, static_cast<std::size_t>(c.last)));
    }
}

TEST(PlainTextTest, KeepsOneCharacterOfABlankTextAndUpperCasesOnlyLetters)
{
    using namespace std::string_literals;
    EXPECT_EQ(wimpel::plain_text("  A B \0 "s), "  A B");
    EXPECT_EQ(wimpel::plain_text("    "), " ");
    EXPECT_EQ(wimpel::plain_text(""), "");
    // The characters right beside the letter ranges must not change, nor the byte above 127.
    EXPECT_EQ(wimpel::upper_copy("abz-AZ{\xe4}@`"), "ABZ-AZ{\xe4}@`");
}
