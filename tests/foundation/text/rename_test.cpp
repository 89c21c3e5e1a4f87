/*
 * Checks two ways of building a new name from an old one, both driven by an old and a new pattern.
 * One works by position, the other puts in what each wildcard matched. Both return the name in a
 * text given by the caller together with a status, and on failure that text holds no name.
 */
#include "foundation/text/wimpel.h"

#include <gtest/gtest.h>

#include <string>

TEST(TxtrenTest, RenamesPositionByPosition)
{
    struct Case {
        const char* name;
        const char* old_pattern;
        const char* new_pattern;
        int case_option;
        // The size of the caller's text: a nonzero width is kept and filled with blanks, while an
        // empty text takes the length of the new name.
        std::size_t width;
        const char* new_name;
        int status;
    };
    // The last star of the new pattern takes the rest of the name: in A1B2C3 the X and Y replace A
    // and B, and 2C3 is carried over with its C.
    const Case cases[] = {
        {"AXYZ", "A*", "B*", 0, 8, "BXYZ    ", wimpel::kRenameDone},
        {"PART1.OLD", "*.OLD", "*.NEW", 0, 10, "PART1.NEW ", wimpel::kRenameDone},
        {"ABXREST", "&&X*", "&&Y*", 0, 8, "ABYREST ", wimpel::kRenameDone},
        {"AB", "*", "&&&&Z", 0, 6, "AB  Z ", wimpel::kRenameDone},  // past the name: blanks
        {"abc", "AB*", "X*", 1, 4, "Xbc ", wimpel::kRenameDone},
        {"abc", "AB*", "X*", 0, 4, "    ", wimpel::kRenameNoMatch},
        {"ABC", "X*", "Y*", 0, 4, "    ", wimpel::kRenameNoMatch},
        {"ABC", "A*", "b*", 0, 4, "    ", wimpel::kRenameBadCharacter},
        {"PART1.OLD", "*.OLD", "X*.NEW", 0, 10, "          ", wimpel::kRenameNoCounterpart},
        {"AB", "*", "ABCDEF", 0, 4, "    ", wimpel::kRenameTooLong},
        {"AB", "*", "ABCDEF", 0, 0, "ABCDEF", wimpel::kRenameDone},
        {"A1B2C3", "A*B*C*", "X*Y*", 0, 8, "X1Y2C3  ", wimpel::kRenameDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.old_pattern << " -> " << c.new_pattern);
        std::string new_name(c.width, '?');
        int status = -1;
        wimpel::TXTREN(c.name, c.old_pattern, c.new_pattern, c.case_option, new_name, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(new_name, c.new_name);
    }
}

TEST(SubstituteWildcardsTest, PutsWhatEachWildcardMatchedWhereTheNewPatternHasItsWildcard)
{
    struct Case {
        const char* name;
        const char* old_pattern;
        const char* new_pattern;
        std::size_t width;
        const char* new_name;
        int status;
    };
    // In PLATE.HOLE1 the stars match PLATE and 1, so the literal between them may change its
    // length: the new name has 5 + 1 + 7 + 1 = 14 characters, too long for a width of 8. A third
    // star in the new pattern has nothing to stand for.
    const Case cases[] = {
        {"PLATE.HOLE1", "*.HOLE*", "*.OPENING*", 16, "PLATE.OPENING1  ", wimpel::kRenameDone},
        {"PLATE.HOLE12", "*.HOLE*", "*.OPENING*", 0, "PLATE.OPENING12", wimpel::kRenameDone},
        {"PLATE.HOLE", "*.HOLE*", "*.OPENING*", 0, "PLATE.OPENING", wimpel::kRenameDone},  // an empty match
        {"PLATE.AB7", "*.&&*", "*.X&&", 0, "PLATE.XAB", wimpel::kRenameDone},              // a run of "&" counts as one
        {"A.B.C", "*.*", "*-*", 0, "", wimpel::kRenameBadCharacter},
        {"PLATE.HOLE1", "*.HOLE*", "*.*.*", 12, "            ", wimpel::kRenameNoCounterpart},
        {"PLATE.HOLE1", "*.HOLE*", "*.OPENING*", 8, "        ", wimpel::kRenameTooLong},
        {"PLATE.RIB1", "*.HOLE*", "*.OPENING*", 0, "", wimpel::kRenameNoMatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.old_pattern << " -> " << c.new_pattern);
        std::string new_name(c.width, '?');
        int status = -1;
        wimpel::substitute_wildcards(c.name, c.old_pattern, c.new_pattern, 1, new_name, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(new_name, c.new_name);
    }
}
