/*
 * Checks the message and prompt tables, whose entries are asked for by negative number. QBXMSG
 * places a message in a buffer, the MSG routines then fill its fields from left to right, and
 * take_lines hands over the finished lines. QBXNXA returns a menu prompt with its alternatives and
 * default, while QBXNXT returns a prompt for a value, whose field the caller may fill through the
 * same buffer. Misuse ends in a stop, which stop_report turns into a log text the tests can
 * search.
 */
#include "application_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace {

class TablesTest : public ApplicationTest {};

TEST_F(TablesTest, MessagesComeWithTheirFieldsFilledInOrder)
{
    // The text has to be in the buffer before its fields can be filled, so QBXMSG comes first and
    // the values follow in the order of their fields.
    application::QBXMSG(-1);
    zantip::MSGTXT("LSTR");
    zantip::MSGINT(3);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"ILLEGAL VALUE OF LSTR   =          3"}));

    application::QBXMSG(-13);
    zantip::MSGINT(15);
    zantip::MSGINT(14);
    EXPECT_EQ(take_lines(),
              (std::vector<std::string>{"ILLEGAL COMBINATION OF NALT AND MALT", "NALT =       15  MALT =       14"}));

    // A real field is written with six decimals, so 0.5 becomes 0.500000.
    application::QBXMSG(-309);
    zantip::MSGREA(0.5F);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"POINTS TOO CLOSE, DISTANCE:           0.500000"}));

    // Six fields stand on one line with fixed text after them, so the calls must fill them without
    // disturbing what follows or the second line.
    application::QBXMSG(-326);
    for (int dof = 1; dof <= 6; ++dof)
        zantip::MSGINT(dof);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"ASSEMBLY DOF:  1  2  3  4  5  6 ILLEGAL DUE TO",
                                                      "SPECIFIED ROTATION AND REDUCED SUPER DOF"}));
}

TEST_F(TablesTest, MessageTextsKeepQuotesBlankLinesAndTheirSpelling)
{
    // No fields are filled here, so the dollar signs that mark them stay in the lines and their
    // widths are compared too.
    struct Case {
        int number;
        std::vector<std::string> lines;
    };
    // clang-format off
    const Case cases[] = {
        {305, {"\"PERFORM-INCLUDE\" CANNOT BE DONE BEFORE", "\"CHECK-INCLUDE\" OR \"NOPRINT-CHECK-INCLUDE\"",
               "HAS SUCCESSFULLY BEEN COMPLETED"}},
        {145, {"", "WRITING: SUPER ELEMENT TYPE=$$$$$$$$", "         LEVEL             =$$$$$$$$"}},
        {116, {"SUPER ELEMENT TYPE $$$$$$$$$ ALLREADY EXISTS"}},
        {329, {"AT LEAST FIVE NODES OF THE SUPER ELEMENT TO", "INCLUDE ARE WITHIN COORDINATE TOLERANCE OF",
               "EACH OTHER. PLEASE REDUCE THE COORDINATE", "TOLERANCE AND INCLUDE AGAIN."}},
        {7014, {"$$$$ LOADS DELETED", "", "LOAD INDEX MAY HAVE BEEN CHANGED"}},
        {8003, {"NO NODES SELECTED"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The cases list the numbers without their sign; QBXMSG accepts only negative ones.
        application::QBXMSG(-c.number);
        EXPECT_EQ(take_lines(), c.lines) << c.number;
    }
}

TEST_F(TablesTest, TheMessageTableHoldsItsNumbersAndNoOthers)
{
    // Announced as not fatal, a missing number reports and returns, so the
    // whole range can be walked in one run.
    std::vector<int> found;
    std::string log;
    run_capturing(
        [&] {
            for (int n = 1; n <= 9000; ++n) {
                // Repeated before each call, so that no pass depends on an earlier announcement
                // still being in force.
                zantip::MSGILL("NO ABORT", " ", 0);
                application::QBXMSG(-n);
                // take_lines also empties the buffer, so the text of one number cannot be counted
                // for the next. A missing number gives no lines.
                if (!take_lines().empty())
                    found.push_back(n);
            }
        },
        log);
    EXPECT_EQ(found.size(), 167U);
    EXPECT_EQ(found.front(), 1);
    EXPECT_EQ(found.back(), 8003);
    // The count and both ends would still agree if one number were swapped for another, so some of
    // the gaps are checked by themselves.
    for (int absent : {2, 3, 4, 10, 19, 316, 410, 7016, 7022})
        EXPECT_EQ(std::count(found.begin(), found.end(), absent), 0) << absent;
}

TEST_F(TablesTest, MessageMisuseStopsWithTheIllegalUseReport)
{
    // There are two kinds of misuse with reports of their own: a number that is not negative, and
    // a negative one that the table lacks.
    std::string log = stop_report([] { application::QBXMSG(0); });
    EXPECT_NE(log.find("SUBROUTINE: QBXMSG"), std::string::npos) << log;
    EXPECT_NE(log.find("\"I\" MUST BE NEGATIVE, I=        0"), std::string::npos) << log;
    log = stop_report([] { application::QBXMSG(-2); });
    EXPECT_NE(log.find("NO ERRROR MESSAGE CORRESPONDING TO I=       -2"), std::string::npos) << log;
}

TEST_F(TablesTest, PromptsGiveTheirAlternativesInOrderWithTheDefault)
{
    struct Case {
        int number;
        std::string prompt;
        // Counts from 1: in the DELETE menu 8 is END, the last of eight. It is 0 where the prompt
        // has no default.
        int default_index;
        std::vector<std::string> alternatives;
    };
    // clang-format off
    const Case cases[] = {
        {1, "OLD OR NEW FILE", 2, {"NEW", "OLD"}},
        {102, "DELETE", 8,
         {"ASSEMBLY", "INCLUDED", "TRANSFORMATION", "BOUNDARY", "LINEAR-DEPENDENT", "LOAD", "SET", "END"}},
        {141, "** DUMMY PROMPT **", 0, {"END"}},
        {127, "COORDINATE SYSTEM TYPE", 1, {"CYLINDRICAL"}},
        {605, "SET GRAPHICS DEVICE", 0, {}},
        {112, "BOUNDARY CONDITION IN DEGREE OF FREEDOM $$", 1, {"FREE", "FIXED", "PRESCRIBED", "SUPER", "END"}},
        {2011, "LOAD INDEX", 0, {"ALL"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::array<std::string, 20> room;
        // The marks show how far QBXNXA writes: after the call, the element just past the last
        // alternative must still be untouched.
        room.fill("untouched");
        std::string prompt;
        int default_index = -5;
        int count = -5;
        application::QBXNXA(-c.number, 20, default_index, prompt, room, count);
        EXPECT_EQ(prompt, c.prompt);
        EXPECT_EQ(default_index, c.default_index);
        // Must stop the test on failure, because count is used as an index into room below.
        ASSERT_EQ(count, static_cast<int>(c.alternatives.size()));
        EXPECT_TRUE(std::equal(c.alternatives.begin(), c.alternatives.end(), room.begin()));
        EXPECT_EQ(room[static_cast<std::size_t>(count)], "untouched");
    }

    // The longest menu fills exactly the room it needs.
    std::array<std::string, 16> sixteen;
    std::string prompt;
    int default_index = 0;
    int count = 0;
    // The maximum may equal the number of alternatives: 16 fit in 16, and the default is the last
    // of them.
    application::QBXNXA(-601, 16, default_index, prompt, sixteen, count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(default_index, 16);
    EXPECT_EQ(sixteen[15], "END");
}

TEST_F(TablesTest, PromptMisuseStopsWithItsMessage)
{
    struct Case {
        int number;
        int maximum;
        std::string lines;
    };
    // The last case is one short: menu 104 has 15 alternatives, so a maximum of 14 is refused.
    const Case cases[] = {
        {5, 20, "IASET IS NOT NEGATIVE, IASET =        5"},
        {-2, 20, "NO ALTERNATIVE SET CORRESPONDING TO\n      IASET =       -2"},
        {-104, 14, "ILLEGAL COMBINATION OF NALT AND MALT\n      NALT =       15  MALT =       14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        std::array<std::string, 20> room;
        std::string prompt;
        int default_index = 0;
        int count = 0;
        const std::string log = stop_report(
            [&] { application::QBXNXA(c.number, c.maximum, default_index, prompt, room, count); });
        // The line breaks on both sides make sure that whole lines match, not just the start of a
        // longer one.
        EXPECT_NE(log.find("SYSTEM ERROR IN ROUTINE: QBXNXA *****\n      " + c.lines + "\n"), std::string::npos) << log;
        EXPECT_EQ(count, 0);
    }
}

TEST_F(TablesTest, ValuePromptsAndTheirFields)
{
    std::string prompt;
    application::QBXNXT(-5001, prompt);
    EXPECT_EQ(prompt, "GENERAL FILE NAME PREFIX");
    application::QBXNXT(-7035, prompt);
    EXPECT_EQ(prompt, "DISTANCE FROM PROJECTION OF NODE $ ON ELEMENT AXIS");
    // The blank before the field is part of the prompt and must come back with it.
    application::QBXNXT(-7026, prompt);
    EXPECT_EQ(prompt, " $ COORDINATE");

    // A caller completes a field through the message buffer.
    application::QBXNXT(-5202, prompt);
    // MSGPUT puts the prompt into the buffer just as QBXMSG does with a message, so MSGTXT can set
    // Y in its one-character field.
    zantip::MSGPUT(prompt);
    zantip::MSGTXT("Y");
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"Y-COORDINATE"}));

    // 7020 is a gap between numbers that do exist, such as 7026, so being in the right range is
    // not enough.
    std::string log = stop_report([&] { application::QBXNXT(-7020, prompt); });
    EXPECT_NE(log.find("SYSTEM ERROR IN ROUTINE: QBXNXT *****\n      NO PROMPT CORRESPONDING TO\n"
                       "      IPMT =    -7020\n"),
              std::string::npos)
        << log;
    log = stop_report([&] { application::QBXNXT(0, prompt); });
    EXPECT_NE(log.find("IPMT IS NOT NEGATIVE, IPMT =        0"), std::string::npos) << log;
}

}  // namespace
