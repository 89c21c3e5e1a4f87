/*
 * Checks how words are matched against command words, keywords, name lists and wildcard patterns,
 * and how texts that may be absent compare. Several results are numbers that carry more than one
 * outcome: a position or length for a match, and zero or a negative value for failure, ambiguity
 * or an exact hit, depending on the routine. The position counts from 1 in TXTALT and from 0 in
 * MatchInList, so the two must not be mixed up.
 */
#include "foundation/text/wimpel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(TxtaltTest, MatchesCommandWordsAndAlternatives)
{
    struct Case {
        const char* word;
        std::vector<std::string_view> alternatives;
        int result;
    };
    // Beginnings count in both directions: OLD begins the longer word OLDX, and NE begins both NEW
    // and NEXT, which is ambiguous and gives -2. Hyphen parts are shortened separately, so LI-S
    // fits LINEAR-SET.
    const Case cases[] = {
        {"OLDX", {"OLD", "NEW"}, 1},
        {"old  ", {"OLD", "NEW"}, 1},
        {"LI-S", {"LINE", "LINEAR-SET"}, 2},
        {"LI-S", {"LINEAR SET"}, 0},  // a blank ends the hyphen part
        {"N", {"NAME", "NEW"}, -2},
        {"NE", {"NAME", "NEW", "NEXT"}, -2},
        {"NEW", {"NEWER", "NEW", "NEWEST"}, 2},  // the exact match wins
        {"X", {"NAME", "NEW"}, 0},
        {"L-S-T", {"LINEAR-SET-TYPE"}, 1},
        {"LINEAR-X", {"LINEAR-SET"}, 0},
        {"", {"OLD", "NEW"}, 0},    // a blank word begins no alternative
        {"OLDX", {"", "OLD"}, 2},   // and a blank alternative begins no word
        {"  ", {"NEW", "   "}, 2},  // blank against blank is exact
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(wimpel::TXTALT(c.word, c.alternatives, static_cast<int>(c.alternatives.size())), c.result);
    }
    const std::string_view two[] = {"OLD", "NEW"};
    EXPECT_EQ(wimpel::TXTALT("NEW", two, 1), 0);  // only the first count alternatives
    EXPECT_EQ(wimpel::TXTALT("NEW", two, 9), 2);  // a count beyond the array stops at its end
}

TEST(MatchAbbrevTest, QualifierKeywordsAndAbbreviations)
{
    struct Case {
        std::optional<std::string_view> keyword;
        std::optional<std::string_view> word;
        // -1 is an exact match without regard to case, a positive number is the length of the
        // abbreviated keyword (PLOT-FORMAT has 4 + 1 + 6 = 11), and 0 is no match. EXIT has to be
        // written out, so EX gives 0.
        int result;
    };
    // clang-format off
    const Case cases[] = {
        {"EXIT", "EX", 0},
        {"EXIT", "exit", -1},
        {"EXIT", "EXITS", 0},
        {"NAME", "na", 4},
        {"PLOT-FORMAT", "P-F", 11},
        {"PLOT-FORMAT", "PLOT-F", 11},
        {"PLOT FORMAT", "P-F", 0},   // no hyphen parts in a keyword with a blank
        {"NAME", "-N", 0},           // a leading hyphen is a plain character
        {"PLOT", "P-F", 0},          // no hyphen left in the keyword
        {"NAME", "", 0},
        {"NAME", std::nullopt, 0},
        {std::nullopt, "N", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyword.value_or("(absent)") << " / " << c.word.value_or("(absent)"));
        EXPECT_EQ(wimpel::MatchAbbrev(c.keyword, c.word), c.result);
    }
}

TEST(MatchInListTest, ExactBeatsAbbreviationAndAmbiguityIsReported)
{
    using Names = std::vector<std::optional<std::string_view>>;
    const auto match = [](const Names& names, std::string_view word) {
        return wimpel::MatchInList(names, static_cast<int>(names.size()), word);
    };
    // P-F shortens both names and gives -1, while PR-F leaves just the one at index 1.
    EXPECT_EQ(match({"PLOT-FORMAT", "PRINT-FORMFEED"}, "P-F"), -1);
    EXPECT_EQ(match({"PLOT-FORMAT", "PRINT-FORMFEED"}, "PR-F"), 1);
    EXPECT_EQ(match({"STATUS", "STAT"}, "stat"), 1);
    // Two exact matches are as ambiguous as two abbreviations.
    EXPECT_EQ(match({"NAME", "name"}, "NAME"), -1);
    EXPECT_EQ(match({"NAME", std::nullopt}, "X"), -2);
    // An absent entry matches nothing but keeps its index, so NAME is still 1.
    EXPECT_EQ(match({std::nullopt, "NAME"}, "N"), 1);
}

TEST(WildMatchTest, StarAndAmpersandOverTheWholeString)
{
    struct Case {
        const char* pattern;
        const char* s;
        // 1 compares letters exactly, 0 ignores their case.
        int case_flag;
        int result;
    };
    // The long row has many stars and no final b to find: a matcher that tried each split of the
    // text for each star would hardly come to an end.
    const Case cases[] = {
        {"A*B", "AB", 1, 1},
        {"A&B", "AB", 1, 0},
        {"A&B", "AXB", 1, 1},
        {"*", "", 1, 1},
        {"&", "", 1, 0},
        {"", "", 1, 1},
        {"*AB", "AAB", 1, 1},
        {"*A*B*C", "XAYBZC", 1, 1},
        {"*A*B*C", "XAYBZ", 1, 0},
        {"a*b", "AXB", 0, 1},
        {"a*b", "AXB", 1, 0},
        {"NODE*", "NODE", 1, 1},
        {"*a*a*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern << " / " << c.s);
        EXPECT_EQ(wimpel::WildMatch(c.pattern, c.s, c.case_flag), c.result);
    }
    EXPECT_EQ(wimpel::WildMatch(std::nullopt, "A", 1), 0);
    EXPECT_EQ(wimpel::HasWildcard("A&B"), 1);
    EXPECT_EQ(wimpel::HasWildcard("AB"), 0);
}

TEST(TxtwldTest, ComparesTheGivenLengthsWithoutTrailingBlanks)
{
    EXPECT_TRUE(wimpel::TXTWLD("NODE12  ", 8, "NODE*   ", 8));
    EXPECT_TRUE(wimpel::TXTWLD("NODE12  ", 4, "NODE*", 4));  // "NODE" against "NODE"
    EXPECT_FALSE(wimpel::TXTWLD("NODE12", 6, "node*", 5));
    EXPECT_TRUE(wimpel::TXTWLD("        ", 8, "*", 1));
    // An ampersand stands for one character, and two follow NODE.
    EXPECT_FALSE(wimpel::TXTWLD("NODE12", 6, "NODE&", 5));
}

TEST(CharacterStringCompareTest, AbsentNeverEquals)
{
    EXPECT_EQ(wimpel::StrEqual("ab", "ab"), 1);
    EXPECT_EQ(wimpel::StrEqual("ab", "aB"), 0);
    EXPECT_EQ(wimpel::StrEqual(std::nullopt, std::nullopt), 0);
    EXPECT_EQ(wimpel::StrNEqual("abcX", "abcY", 3), 1);
    EXPECT_EQ(wimpel::StrNEqual("ab", "abc", 3), 0);
    // A count past both ends compares the whole strings.
    EXPECT_EQ(wimpel::StrNEqual("ab", "ab", 5), 1);
    EXPECT_EQ(wimpel::StrEqualNoCase("Name", "nAME"), 1);
    EXPECT_EQ(wimpel::StrEqualNoCase("Name", "Names"), 0);
    EXPECT_EQ(wimpel::StrEqualNoCase("", ""), 1);
    EXPECT_EQ(wimpel::StrPrefixNoCase("NAMEx", "namey", 4), 1);
    EXPECT_EQ(wimpel::StrPrefixNoCase("NA", "na", 4), 1);  // both end before n
    EXPECT_EQ(wimpel::StrPrefixNoCase("NA", "nam", 4), 0);
    // Even with nothing to compare, an absent string is not equal.
    EXPECT_EQ(wimpel::StrPrefixNoCase("NA", std::nullopt, 0), 0);
    // The text looked for comes first, and the index counts from 0.
    EXPECT_EQ(wimpel::FindSubstring("cd", "abcdcd"), 2);
    EXPECT_EQ(wimpel::FindSubstring("x", "abc"), -1);
    EXPECT_EQ(wimpel::FindSubstring(std::nullopt, "abc"), -1);
    EXPECT_EQ(wimpel::AllocZeroed(0), std::nullopt);
    EXPECT_EQ(wimpel::AllocZeroed(3), (std::vector<std::int32_t>{0, 0, 0}));
}
