/*
 * Pins down the optional-string helpers, where an absent string (nullopt) is a value of its own,
 * distinct from an empty one. Copying, trimming and joining come first, then quoting, then the
 * token readers that undo the quoting. The readers take a position by reference and move it past
 * what they consumed, so repeated calls walk along a line.
 */
#include "foundation/utility/jurvak.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using jurvak::String;

TEST(CharacterStringTest, AbsentStringsAreAcceptedEverywhere)
{
    EXPECT_EQ(jurvak::SafeStrLen(std::nullopt), 0);
    EXPECT_EQ(jurvak::DupString(std::nullopt), std::nullopt);
    EXPECT_EQ(jurvak::DupStringN(std::nullopt, 3), std::nullopt);
    EXPECT_EQ(jurvak::ConcatStrings(std::nullopt, std::nullopt), std::nullopt);
    EXPECT_EQ(jurvak::ConcatStrings("ab", std::nullopt), "ab");
    EXPECT_EQ(jurvak::ConcatStrings(std::nullopt, "cd"), "cd");
    // Absent counts as empty but not as blank, whereas "" counts as blank; a caller that tests
    // only for blank still has to handle nullopt.
    EXPECT_EQ(jurvak::IsEmptyString(std::nullopt), 1);
    EXPECT_EQ(jurvak::IsBlankString(std::nullopt), 0);
    EXPECT_EQ(jurvak::TrimCopy(std::nullopt), std::nullopt);
    EXPECT_EQ(jurvak::UpperCopy(std::nullopt), std::nullopt);
    EXPECT_EQ(jurvak::QuoteString(std::nullopt, '"'), std::nullopt);
    int position = 0;
    EXPECT_EQ(jurvak::NextToken(std::nullopt, '"', position), std::nullopt);
}

TEST(CharacterStringTest, CopiesAndSlots)
{
    EXPECT_EQ(jurvak::DupStringN("abcdef", 3), "abc");
    EXPECT_EQ(jurvak::DupStringN("ab", 5), "ab");
    EXPECT_EQ(jurvak::DupStringN("ab", -1), "");
    EXPECT_EQ(jurvak::ConcatStrings("ab", "cd"), "abcd");
    EXPECT_EQ(jurvak::TrimCopy(" \t a b \r\n"), "a b");
    // Text that trims away to nothing becomes absent, not "".
    EXPECT_EQ(jurvak::TrimCopy(" \t "), std::nullopt);
    EXPECT_EQ(jurvak::UpperCopy("aBz1"), "ABZ1");
    EXPECT_EQ(jurvak::LowerCopy("aBZ1"), "abz1");
    EXPECT_EQ(jurvak::IsBlankString(""), 1);
    EXPECT_EQ(jurvak::IsBlankString(" \t"), 1);
    EXPECT_EQ(jurvak::IsBlankString(" x"), 0);
    EXPECT_EQ(jurvak::IsEmptyString(" "), 0);

    String slot;
    jurvak::AppendString(slot, "ab");
    jurvak::AppendString(slot, "cd");
    // Appending an absent string leaves the slot as it was.
    jurvak::AppendString(slot, std::nullopt);
    EXPECT_EQ(slot, "abcd");
    jurvak::ReplaceString(slot, String("new"));
    EXPECT_EQ(slot, "new");
    EXPECT_TRUE(jurvak::FreeString(slot));
    EXPECT_EQ(slot, std::nullopt);
    // FreeString reports whether there was something to free, so the second call says no.
    EXPECT_FALSE(jurvak::FreeString(slot));
}

TEST(CharacterStringTest, QuotingReadsBackAsTheSameText)
{
    struct Case {
        const char* text;
        const char* quoted;
    };
    // clang-format off
    const Case cases[] = {
        {"it's", "'it''s'"},
        {"", "' '"},
        {"'a b'", "'a b'"},   // already one quoted token
        {"'", "''''"},        // a lone quote is not a quoted token
        {"'a'b'", "'''a''b'''"},
        {"a'' b", "'a'''' b'"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const String quoted = jurvak::QuoteString(c.text, '\'');
        ASSERT_EQ(quoted, c.quoted);
        // Two kinds can't read back unchanged: "" is quoted as one blank, and "'a b'" is passed
        // through as it stands, so reading it would strip its own quotes.
        if (*c.text == '\0' || (std::string_view(c.text).front() == '\'' && quoted == c.text))
            continue;
        int position = 0;
        EXPECT_EQ(jurvak::QuotedToken(quoted, '\'', position), c.text);
        EXPECT_EQ(position, static_cast<int>(quoted->size()));
    }
    EXPECT_EQ(jurvak::QuoteIfBlank("abc", '"'), "abc");
    EXPECT_EQ(jurvak::QuoteIfBlank("a c", '"'), "\"a c\"");
    EXPECT_EQ(jurvak::QuoteIfBlank("", '"'), "\" \"");
}

TEST(CharacterStringTest, QuotedTokenNeedsBothQuotes)
{
    // Starting at the first quote, the empty pair reads as a single blank and the position moves
    // from 1 to 3, onto the y.
    int position = 1;
    EXPECT_EQ(jurvak::QuotedToken("x''y", '\'', position), " ");
    EXPECT_EQ(position, 3);
    position = 0;
    // Without a closing quote there is no token, and the position stays put so the caller can try
    // another reading.
    EXPECT_EQ(jurvak::QuotedToken("'abc", '\'', position), std::nullopt);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(jurvak::QuotedToken("abc", '\'', position), std::nullopt);
    // A position beyond the end, 7 in a text of 3, is accepted and yields no token.
    position = 7;
    EXPECT_EQ(jurvak::QuotedToken("abc", '\'', position), std::nullopt);
}

TEST(CharacterStringTest, NextTokenWalksWordsAndQuotedWords)
{
    // Only the quote character passed in groups words. Here it is the single quote, so the
    // double-quoted "a b" splits at its blank, while 'it''s' comes back as one word with the
    // doubled quote made single.
    const std::string line = "  /NAME=\"a b\"  'it''s' last";
    int position = 0;
    EXPECT_EQ(jurvak::NextToken(line, '\'', position), "/NAME=\"a");
    EXPECT_EQ(jurvak::NextToken(line, '\'', position), "b\"");
    EXPECT_EQ(jurvak::NextToken(line, '\'', position), "it's");
    EXPECT_EQ(jurvak::NextToken(line, '\'', position), "last");
    EXPECT_EQ(position, static_cast<int>(line.size()));
    EXPECT_EQ(jurvak::NextToken(line, '\'', position), std::nullopt);

    position = 0;
    EXPECT_EQ(jurvak::NextToken("'x' y", '\0', position), "'x'");  // NUL: no quoting
}
