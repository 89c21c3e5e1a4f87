// PRINT on the assembly of the editing tests: the pages it writes to the
// print file and to the print window, and its dialogue.

#include "reports/reports.h"

#include "application/application.h"
#include "commandinput/state.h"
#include "foundation/print/trevin.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "tests/application/editing_fixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace setting = application::setting;

// Feeds typed answers to reports::PRINT and compares the text that reaches the print file, the
// print window and the message window. SetUp names the print file, and print() then queues the
// answers and runs the command. The answers have to match the prompts one for one: a question too
// many or too few shifts every later answer to the wrong prompt. print_file() and the window
// helpers take out what varies or does not matter, such as the clock, trailing blanks and carriage
// returns. The fixtures further down build on this one and add helpers for constraints, trees,
// loads, paging and reduction estimates.
class PrintTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        trevin::INIPRT();
        // The prefix is put straight in front of the name, so it carries its own closing slash.
        // The name P gives the file P.LIS.
        application::PUTC(setting::kFilePrefix, dir.string() + "/");
        application::PUTC(setting::kPrintFileName, "P");
    }

    // PRINT with the typed lines; how it ended.
    application::CommandEnd print(const std::string& lines)
    {
        type(lines);
        return reports::PRINT(2);
    }

    // The print file with the clock masked and trailing blanks dropped.
    std::string print_file() const
    {
        std::string text = read_file("P.LIS");
        // The mask is as wide as what it replaces, 11 characters for the date and 8 for the time,
        // so the columns behind it stay where they were.
        text = std::regex_replace(text, std::regex("DATE: .{11} TIME: .{8}"), "DATE: dd-Mmm-yyyy TIME: hh:mm:ss");
        return std::regex_replace(text, std::regex(" +\n"), "\n");
    }

    // A window's text with its lines ended by line feeds alone.
    static std::string window_text(platform::TextWindowKind kind)
    {
        // Works on a copy, so the window keeps its carriage returns. Offsets that tests take from
        // the size of this text fit only text from the same helper, not the raw window.
        std::string text = platform::FindTextWindow(kind)->text;
        std::erase(text, '\r');
        return text;
    }
    static std::string print_window() { return window_text(platform::TextWindowKind::print); }
    static std::string said() { return window_text(platform::TextWindowKind::message); }

    static std::string current()
    {
        std::int32_t type = 0;
        std::int32_t index = 0;
        int ierr = 0;
        pg::WHCSEL(type, index, ierr);
        return std::to_string(type) + "," + std::to_string(index);
    }
};

// Each page of the print file opens with a form feed on a line of its own.
const std::string kPageMark = "\f\n";

TEST_F(PrintTest, NodeCoordinatesOnTheFileRepeatTheHeadingsOnEveryPageAndListEachFurtherIdentification)
{
    application::PUTI(setting::kPrintDestination, 0);
    // Counting the form feed line, the headings take 11 lines, so a page of 13 has room for two
    // value lines. The four expected lines therefore fill two pages.
    application::PUTI(setting::kFilePagesize, 13);
    tag({{1, 1, 1}, {1, 2, 3}, {2, 1, 4}});
    pg::Ptr node = node_of({1, 1, 1});
    int ierr = 0;
    // The node gets a second identification. It is listed on a line of its own, with the same
    // internal number but without coordinates, and it takes up room on the page like any other
    // line.
    pg::NEWNTP({2, 1, 9}, node, ierr);
    ASSERT_EQ(ierr, 0);
    give_condition({2, 1, 4}, {1, 0, 0, -1, -1, -1});
    EXPECT_EQ(print("NODE COORDINATES TAGGED\nEND\nEND\n"), application::CommandEnd::Logged);
    const std::string heading =
        kPageMark + " DATE: dd-Mmm-yyyy TIME: hh:mm:ss   PROGRAM: TARNO    QUBRIX"
                    "                                                            PAGE:     N\n"
                    "\n"
                    "                                    NODE COORDINATES\n"
                    "                                    ================                                        "
                    "                        SUB PAGE:     S\n"
                    "\n"
                    " SUPER ELEMENT TYPE:       10  LEVEL:        2\n"
                    "\n"
                    " SUP.EL  SUP.EL  EXT.    INT.                C O O R D I N A T E S           BOU\n"
                    " TYPE    INDEX   NO.     NO.            X              Y              Z      /ND\n"
                    " ------- ------- ------- ------- -------------- -------------- -------------- --\n";
    // Puts the page and sub page numbers into the heading. Each is a single character written over
    // its placeholder, at offset 10 behind the start of PAGE and 14 behind the start of SUB PAGE,
    // so this serves pages 1 to 9 only.
    auto page = [&](char n, char s) {
        std::string h = heading;
        h[h.find("PAGE:     N") + 10] = n;
        h[h.find("SUB PAGE:     S") + 14] = s;
        return h;
    };
    EXPECT_EQ(print_file(), page('1', '1') +
                                "       1       1       1       1       1.000000       0.000000       0.000000  6\n"
                                "       2       1       9       1\n" +
                                page('2', '2') +
                                "       1       2       3      13       3.000000       1.000000       0.000000  6\n"
                                "       2       1       4      18      -2.000000       0.000000       0.000000 X3\n");
}

TEST_F(PrintTest, OnTheScreenAFullPageAsksContinueOrEndAndEndStopsOnlyThatReport)
{
    // Ten lines hold the headings and two nodes. CONTINUE after nodes 1 and 2 brings 3 and 4, and
    // END at the next question stops the report before node 5.
    application::PUTI(setting::kScreenPagesize, 10);
    tag({});
    // CONTINUE once, END at the second page; then the node menu and PRINT
    // still read their END.
    EXPECT_EQ(print("NODE COORDINATES UNTAGGED\nCONTINUE\nEND\nEND\nEND\n"), application::CommandEnd::Logged);
    const std::string window = print_window();
    // The column heading is printed once a page, so counting it counts the pages shown.
    std::size_t headings = 0;
    for (std::size_t at = window.find("SUP.EL  SUP.EL"); at != std::string::npos;
         at = window.find("SUP.EL  SUP.EL", at + 1))
        ++headings;
    EXPECT_EQ(headings, 2U);
    EXPECT_NE(window.find("      1       1       4       4       4.000000"), std::string::npos);
    EXPECT_EQ(window.find("      1       1       5       5"), std::string::npos);  // ended before it
    EXPECT_FALSE(std::filesystem::exists(dir / "P.LIS"));
}

TEST_F(PrintTest, AnEmptyReportLeavesNoTraceOnTheFileAndSaysSoOnTheScreen)
{
    // No node is left tagged, so a report on tagged nodes has nothing to list. The same answers
    // are given twice, with only the destination changed: 0 is the file, 1 the screen.
    tag({});
    application::PUTI(setting::kPrintDestination, 0);
    print("NODE COORDINATES TAGGED\nEND\nEND\n");
    EXPECT_EQ(print_file(), "");
    application::PUTI(setting::kPrintDestination, 1);
    print("NODE COORDINATES TAGGED\nEND\nEND\n");
    EXPECT_NE(said().find("NODE COORDINATE TABLE IS EMPTY"), std::string::npos);
    EXPECT_EQ(print_window().find("SUP.EL"), std::string::npos);
}

TEST_F(PrintTest, TransformationsShowTheirMatrixByRowsAndStarsForAValueThatDoesNotFit)
{
    pg::Ptr t;
    int ierr = 0;
    // The twelve values are stored column by column: printed row 1 takes values 1, 4, 7 and 10.
    // The fourth column is the origin, and 123456789 with three decimals needs 13 characters in a
    // field of 12, hence the stars.
    pg::NEWTRN(9, std::array<float, 12>{0, 1, 0, -1, 0, 0, 0, 0, 1, 123456789.0F, 2, 3}, t, ierr);
    ASSERT_EQ(ierr, 0);
    print("TRANSFORMATION 7\n1\n9\nEND\nEND\n");
    EXPECT_NE(said().find("TRANSFORMATION      7 UNDEFINED"), std::string::npos);
    const std::string window = print_window();
    EXPECT_NE(window.find(" Transformation number:                1\n"
                          "    T:                    1.000        0.000        0.000        0.000\n"
                          "                          0.000        1.000        0.000        0.000\n"
                          "                          0.000        0.000        1.000        0.000\n"),
              std::string::npos)
        << window;
    EXPECT_NE(window.find(" Transformation number:                9\n"
                          "    T:                    0.000       -1.000        0.000 ************\n"
                          "                          1.000        0.000        0.000        2.000\n"),
              std::string::npos)
        << window;
}

TEST_F(PrintTest, ACompleteListingGoesToTheFileInItsOrderAndRestoresTheCurrentSuperelement)
{
    int ierr = 0;
    // The listing works through the superelement types, so a type other than 10 is made current
    // first. Coming back to 2,0 shows that the old choice was restored and not just left at the
    // last type listed.
    pg::CURSEL(2, 0, ierr);
    ASSERT_EQ(ierr, 0);
    application::PUTI(setting::kPrintDestination, 1);  // the screen does not count for it
    print("ALL\nEND\n");
    EXPECT_EQ(current(), "2,0");
    const std::string file = print_file();
    // The titles in the order of the listing; type 10 is the only one with
    // nodes and transformations, none has dependencies or inequalities.
    std::size_t at = 0;
    // Each search starts where the title before it was found, which makes the order count. The
    // title of the empty assembly table is in the list twice, and its second match has to lie
    // behind TRANSFORMATIONS.
    for (const char* title :
         {"STATUS\n", "SUPER ELEMENT HIERARCHY\n", "SUPER EL. TYPES IN MODEL\n",
          "ASSEMBLY TABLE OF LOWER LEVEL SUPER ELEMENTS IS EMPTY", "NODE COORDINATES\n", "NODE NUMBERS\n",
          "TRANSFORMATIONS\n", "ASSEMBLY TABLE OF LOWER LEVEL SUPER ELEMENTS IS EMPTY"}) {
        const std::size_t found = file.find(title, at);
        ASSERT_NE(found, std::string::npos) << title << " after " << at << "\n" << file;
        at = found;
    }
    EXPECT_NE(file.find(" SUPER ELEMENT TYPE:       10"), std::string::npos);
    EXPECT_NE(file.find(" Transformation number:                3"), std::string::npos);
    EXPECT_NE(file.find("MATRIX REDUCTION ESTIMATES\n"), std::string::npos);
    EXPECT_EQ(said().find("NOT AVAILABLE"), std::string::npos);
}

TEST_F(PrintTest, RefusedAnswersAreAskedAgain)
{
    struct Case {
        const char* lines;
        int current_type;  // -1: none current
        const char* message;
    };
    // In each case a line the dialogue has to refuse comes first, and the lines after it are read
    // by the prompt that is asked again. A bare number at the PRINT menu is taken as a
    // superelement type.
    const Case cases[] = {
        {"7\nEND\n", 10, "SUPER ELEMENT TYPE      7 DONOT EXIST"},
        {"NODE\nEND\n", -1, "NO CURRENT SUPER ELEMENT"},
        {"SUPER-ELEMENT-HIERARCHY 10 5\n10 1\nEND\n", 10, "DOES NOT EXIST"},
    };
    for (const Case& c : cases) {
        int ierr = 0;
        pg::CURSEL(c.current_type, 0, ierr);
        EXPECT_EQ(print(c.lines), application::CommandEnd::Logged) << c.lines;
        // Messages pile up in the window over the cases, but the three texts differ, so one left
        // by an earlier case cannot satisfy a later check.
        EXPECT_NE(said().find(c.message), std::string::npos) << c.lines;
    }
}

TEST_F(PrintTest, APrintFileThatCannotBeOpenedIsReportedAndTheMenuGoesOn)
{
    // Nothing creates this folder, so the file cannot be opened. The message is expected to name
    // both the file and the folder, the latter without its closing slash.
    application::PUTC(setting::kFilePrefix, dir.string() + "/missing/");
    application::PUTI(setting::kPrintDestination, 0);
    EXPECT_EQ(print("STATUS\nEND\n"), application::CommandEnd::Logged);  // END read by the PRINT prompt
    EXPECT_NE(said().find("ERROR WHEN OPENING PRINT"), std::string::npos);
    EXPECT_NE(said().find("P.LIS"), std::string::npos) << said();
    EXPECT_NE(said().find("THE FOLDER " + dir.string() + "/missing DOES NOT EXIST"), std::string::npos) << said();
}

TEST_F(PrintTest, APrintFileThatCannotBeWrittenWholeIsReportedAndTheOlderFileKept)
{
    struct Case {
        platform::SystemCall call;
        int error_number;
        const char* reason;
        bool older;  // an older file stands at the name
    };
    // The print file's writes are handed to the system at its close, after
    // every other write of the command: a full disk is met in the whole runs.
    const Case cases[] = {
        {platform::SystemCall::Sync, ENOSPC, "NO SPACE LEFT ON DEVICE", true},
        {platform::SystemCall::Link, EIO, "", true},
        {platform::SystemCall::Rename, EIO, "", true},
        {platform::SystemCall::Sync, ENOSPC, "NO SPACE LEFT ON DEVICE", false},
    };
    application::PUTI(setting::kPrintDestination, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        SCOPED_TRACE(c.older ? "an older file" : "no older file");
        // The window is emptied for each case. The last case checks that a sentence is absent, and
        // the cases before it have already written that sentence.
        platform::FindTextWindow(platform::TextWindowKind::message)->text.clear();
        std::filesystem::remove(path("P.LIS"));
        if (c.older)
            write_file("P.LIS", "older\n");
        // The failure is set up only after the old file has been removed or written, so that the
        // test's own file work cannot use it up.
        platform::fail_system_call(c.call, c.error_number);
        EXPECT_EQ(print("STATUS\nEND\n"), application::CommandEnd::Logged);
        // Nothing pending means that the command really met the failure. Without this check a case
        // could pass although PRINT never made that system call.
        EXPECT_FALSE(platform::system_call_failure_pending());
        EXPECT_NE(said().find("ERROR WHEN WRITING PRINT FILE"), std::string::npos) << said();
        EXPECT_NE(said().find("P.LIS"), std::string::npos) << said();
        // An empty reason is found in any text, so the two EIO cases do not check the wording of
        // the cause.
        EXPECT_NE(said().find(c.reason), std::string::npos) << said();
        EXPECT_NE(said().find("ITS REPORTS ARE LOST"), std::string::npos) << said();
        // Said only when it is so.
        EXPECT_EQ(said().find("AN OLDER FILE OF THAT NAME IS KEPT") != std::string::npos, c.older) << said();
        if (c.older)
            EXPECT_EQ(read_file("P.LIS"), "older\n");
        else
            EXPECT_FALSE(std::filesystem::exists(path("P.LIS")));
        // Neither the unfinished text nor its temporary name may stay behind, whichever of the
        // steps failed.
        EXPECT_FALSE(std::filesystem::exists(path("P.LIS.tmp")));
    }
}

// The same command file runs on a model without sets and on one with: in
// both ALL-SETS is answered (said or printed), the SET prompt is asked
// again, its END ends PRINT, the log line holds both answers as given, and
// the command file goes on with its next line.
class AllSetsTest : public PrintTest, public testing::WithParamInterface<bool> {};

TEST_P(AllSetsTest, AllSetsThenEndRunsAlikeWithAndWithoutSets)
{
    const bool with_sets = GetParam();
    open_log();
    if (with_sets)
        named_set("S1", {{1, 1, 2}});
    // Nothing is typed at the terminal, so all answers have to come from the command file.
    type("");
    open_input(vestul_test::kFileUnit, "commands", "SET ALL-SETS\nEND\nSTATUS\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    EXPECT_EQ(reports::PRINT(2), application::CommandEnd::Logged);
    if (with_sets)
        EXPECT_NE(print_window().find("SET: S1"), std::string::npos) << print_window();
    else
        EXPECT_NE(said().find("No set exists."), std::string::npos) << said();
    EXPECT_FALSE(vestul::command_input_abandoned());
    // Input still comes from the command file. Had an answer been refused and the file given up,
    // the next question would have gone to the terminal.
    EXPECT_FALSE(vestul::TRMINP());
    EXPECT_EQ(vestul::detail::state().log_line.find(".."), std::string::npos) << vestul::detail::state().log_line;
    const std::array<std::string, 2> commands = {"PRINT", "STATUS"};
    int next = 0;
    // Reads the next command to see where the file stands. STATUS is the second word of the list,
    // so 2 comes back only if PRINT took exactly the two lines before it.
    vestul::NXTCOM(next, "COMMAND", commands, 2);
    EXPECT_EQ(next, 2);
}

INSTANTIATE_TEST_SUITE_P(Models, AllSetsTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "WithASet" : "WithoutSets";
});

TEST_F(PrintTest, SetReportCountsIdentificationsAndNamesTheSet)
{
    pg::Ptr node = node_of({1, 1, 2});
    int ierr = 0;
    // With these two the node has three identifications, the count expected beside it in the set
    // report. Node 2,1,3 has only its own and shows 1.
    pg::NEWNTP({2, 1, 8}, node, ierr);
    pg::NEWNTP({2, 1, 9}, node, ierr);
    named_set("LONGSETNAME", {{1, 1, 2}, {2, 1, 3}});
    print("SET LONGSETNAME\nEND\n");
    const std::string window = print_window();
    // The heading has room for eight characters of the set name, so LONGSETNAME appears as
    // LONGSETN, although the set is found by its full name.
    EXPECT_NE(window.find("SUPER ELEMENT TYPE:       10  LEVEL:        2  SET: LONGSETN\n"), std::string::npos) << window;
    EXPECT_NE(window.find("      1       1       2       3       2.000000"), std::string::npos) << window;
    EXPECT_NE(window.find("      2       1       3       1       0.000000       2.000000"), std::string::npos);
    print("SET NOSUCH\nEND\n");
    EXPECT_NE(said().find("SET NOSUCH does not exist. Please give a new name"), std::string::npos);
}

// A word that only abbreviates END or ALL-SETS names a set of that name when
// there is one; without one it is the alternative. Typed whole, END and
// ALL-SETS stay the alternatives whatever sets exist.
TEST_F(PrintTest, AnAbbreviationIsASetOfThatNameWhenOneExists)
{
    named_set("ABC", {{1, 1, 2}});
    struct Case {
        const char* typed;
        int answer;
    };
    // Types one word and checks how PRISNM takes it: 0 is the name of a set, 1 stands for ALL-SETS
    // and 2 for END. Name and length are looked at only for 0.
    const auto ask = [this](const Case& c) {
        type(std::string(c.typed) + "\n");
        std::string name(64, ' ');
        int length = 0;
        int wildcard = 0;
        int answer = -1;
        reports::PRISNM(-157, 1, name, length, wildcard, answer);
        EXPECT_EQ(answer, c.answer) << c.typed;
        if (answer == 0) {
            EXPECT_EQ(name.substr(0, static_cast<std::size_t>(length)), c.typed);
        }
    };
    // Only ABC exists so far. E therefore means END, and A and AL mean ALL-SETS: a set that merely
    // begins with the typed letters does not count.
    for (const Case& c : {Case{"E", 2}, Case{"AL", 1}, Case{"A", 1}, Case{"ABC", 0}})
        ask(c);
    // Now E and AL are sets and win over the abbreviations. A is still no set of its own and stays
    // ALL-SETS, and the set named END is not reached by typing END.
    named_set("E", {{1, 1, 2}});
    named_set("AL", {{1, 1, 2}});
    named_set("END", {{1, 1, 2}});
    for (const Case& c : {Case{"E", 0}, Case{"AL", 0}, Case{"A", 1}, Case{"END", 2}, Case{"ALL-SETS", 1}})
        ask(c);
}

TEST_F(PrintTest, SetNamesAreCheckedCharacterByCharacter)
{
    struct Case {
        const char* typed;
        int mode;
        const char* caret;  // the caret line, "" when the name passes
        int wildcard;
    };
    // clang-format off
    const Case cases[] = {
        {"A-1", 1, "", 0},  {"AB12", 1, "", 0},         {"1A", 1, "^", 0},
        {"AB*", 1, "  ^", 0}, {"AB*", 2, "", 1},        {"A&B", 2, "", 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The END behind the name answers the repeated prompt when the name is refused, so a
        // refusal shows as answer 2.
        type(std::string(c.typed) + "\nEND\n");
        std::string name(64, ' ');
        int length = 0;
        int wildcard = 0;
        int answer = -1;
        const std::size_t before = said().size();
        reports::PRISNM(-157, c.mode, name, length, wildcard, answer);
        const std::string now = said().substr(before);
        if (*c.caret == '\0') {
            EXPECT_EQ(answer, 0) << c.typed;
            EXPECT_EQ(name.substr(0, static_cast<std::size_t>(length)), c.typed);
            EXPECT_EQ(wildcard, c.wildcard) << c.typed;
            EXPECT_EQ(now.find("Illegal character"), std::string::npos) << c.typed;
        } else {
            EXPECT_EQ(answer, 2) << c.typed;  // asked again, then END
            EXPECT_NE(now.find(std::string("Illegal character in ") + c.typed), std::string::npos) << now;
            // The 21 blanks are the length of the words in front of the name in the message, so
            // the caret falls under the wrong character: for AB* two places further on, under the
            // star.
            EXPECT_NE(now.find(std::string(21, ' ') + c.caret + "\n"), std::string::npos) << now;
        }
    }
}

}  // namespace

namespace {

class NodeTableTest : public PrintTest {};

TEST_F(NodeTableTest, BoundaryConditionsAsTextOrDigitsListOnlyNodesWithACodeAboveZeroOrATransformation)
{
    tag({});
    // One node carries the different codes side by side. As text they read FIXED, LINEAR, a blank
    // for 0, X for -1 and SUPERL for 104; as digits 104 is shown as 4.
    give_condition({1, 1, 1}, {1, 3, 0, -1, -1, 104});
    give_condition({1, 1, 2}, {0, 0, 0, 0, 0, 0});  // all free: not listed
    pg::Ptr cylinder;
    pg::GIPTRN(1, cylinder);
    // The transformation alone brings this node into the table, since all its codes are 0. Node 4
    // gets the same transformation but no condition and stays out, so a condition is needed in any
    // case.
    pg::PNODIP(node_of({1, 1, 3}), 0, pg::lip::Transformation, cylinder);
    give_condition({1, 1, 3}, {0, 0, 0, 0, 0, 0});                         // free, but transformed: listed
    pg::PNODIP(node_of({1, 1, 4}), 0, pg::lip::Transformation, cylinder);  // no condition: not listed
    const std::string text_lines = "      1      1       1      1         FIXED  LINEAR           X      X   SUPERL\n"
                                   "      1      1       3      3       1\n";
    const std::string digit_lines = "      1      1       1      1            1      3      0     -1     -1      4\n"
                                    "      1      1       3      3       1    0      0      0      0      0      0\n";
    for (int mode : {1, 2}) {
        application::PUTI(setting::kBoundaryTableForm, mode);
        const std::size_t before = print_window().size();
        print("NODE BOUNDARY-CONDITIONS UNTAGGED\nEND\nEND\n");
        const std::string window = print_window().substr(before);
        // The value lines start behind the last dashed line, and 7 is its six matched dashes and
        // the line feed. The other tables are cut out the same way, with their own lengths.
        const std::string body = window.substr(window.rfind("------\n") + 7);
        EXPECT_EQ(body, mode == 1 ? text_lines : digit_lines) << window;
    }
}

TEST_F(NodeTableTest, NodeNumbersFollowTheIdentificationsAndMarkNotCouple)
{
    pg::Ptr node = node_of({1, 1, 2});
    int ierr = 0;
    pg::NEWNTP({2, 1, 9}, node, ierr);
    pg::PNODTG(node_of({2, 1, 3}), 5, 1);
    tag({{1, 1, 2}, {2, 1, 3}});
    print("NODE NUMBER TAGGED\nEND\nEND\n");
    const std::string window = print_window();
    // The lines follow the identifications, not the internal numbers: 2, 17, 2. Node 1,1,2 comes
    // back at the end under its second identification with the same internal number.
    EXPECT_EQ(window.substr(window.rfind("---------\n") + 10), "      1       1       2       2\n"
                                                               "      2       1       3      17 NOT-COUPLE\n"
                                                               "      2       1       9       2\n");
}

TEST_F(NodeTableTest, TheTypeOverviewMarksTheCurrentOneOnTheScreenAndKeepsItCurrent)
{
    print("OVERVIEW-OF-SUPER-ELEMENTS\nEND\n");
    const std::string window = print_window();
    // The plus signs mark type 10, the current one, which has 18 nodes. Going through the types
    // for the overview must not move that choice.
    EXPECT_EQ(window.substr(window.rfind("---------\n") + 10),
              "          1            1          0          0          0\n"
              "          2            1          0          0          0\n"
              "++       10            2         18          0          0\n");
    EXPECT_EQ(current(), "10,0");
}

}  // namespace

namespace {

// Adds what the dependency and inequality reports need: a builder that puts an inequality on a
// node, and body(), which returns only the lines that one run added behind its dashed line.
class ConstraintReportTest : public PrintTest {
protected:
    // The report's value lines on the screen: what follows its dashed line.
    std::string body(const std::string& answers)
    {
        const std::size_t before = print_window().size();
        print(answers);
        const std::string window = print_window().substr(before);
        const std::size_t dashes = window.rfind("-------\n");
        // Without a dashed line the whole new text is returned, so a failed comparison shows what
        // was printed instead.
        return dashes == std::string::npos ? window : window.substr(dashes + 8);
    }

    static void inequality(const pg::Nodext& dependent, const pg::Nodext& independent,
                           std::initializer_list<std::tuple<int, int, int, float>> terms)  // d, c, sign, value
    {
        std::array<float, 42> values{};
        std::array<std::int32_t, 42> codes{};
        // The tables have six rows for the dependent degrees of freedom and seven columns, the
        // seventh for the constant, stored by column. Dependent 2 with column 2 lands in place 7,
        // dependent 1 with the constant in place 36. Places left at code 0 are not printed.
        for (const auto& [d, c, sign, value] : terms) {
            codes[static_cast<std::size_t>(d - 1 + 6 * (c - 1))] = sign;
            values[static_cast<std::size_t>(d - 1 + 6 * (c - 1))] = value;
        }
        pg::Ptr made;
        int ierr = 0;
        const pg::Ptr first = node_of(dependent);
        pg::NEWIEQ(first, node_of(independent), values, codes, made, ierr);
        ASSERT_EQ(ierr, 0);
        pg::Ptr newest;
        // The chain is extended at its front: the node's present first inequality is read, linked
        // behind the new one, and only then replaced on the node. Setting the node first would
        // lose the way to the older ones.
        pg::GNODIP(first, 0, pg::lip::FirstInequality, newest);
        pg::PIEQLK(made, newest);
        pg::PNODIP(first, 0, pg::lip::FirstInequality, made);
    }
};

TEST_F(ConstraintReportTest, ALinearDependencyShowsEachCoefficientUnderItsDependentDegreeOfFreedom)
{
    tag({});
    give_condition({1, 1, 1}, {0, 0, 0, 0, 0, 3});
    pg::Ptr condition;
    pg::GNODIP(node_of({1, 1, 1}), 0, pg::lip::Boundary, condition);
    pg::Ptr chain;
    int ierr = 0;
    const std::array<pg::Ptr, 1> others = {node_of({2, 1, 4})};
    const std::array<std::int32_t, 1> kinds = {pg::number(pg::DataType::Node)};
    // The dependent RZ (6) on the independent TY (2).
    pg::PDEPCO(chain, 1, node_of({1, 1, 1}), kinds[0], others, kinds, 1, 0.5F, 6, 2, ierr);
    ASSERT_EQ(ierr, 0);
    std::int32_t number = 0;
    pg::Bndcod codes{};
    pg::Ptr head;
    // The condition is read and written back with the same number and codes, so that only the head
    // of its dependency chain changes.
    pg::GBNDIP(condition, number, codes, head);
    pg::PBNDIP(condition, number, codes, chain);
    // The coefficient stands where the row of the independent TY meets the column of the dependent
    // RZ. The line above the rows holds the type and index of both nodes, the next one their
    // external numbers 1 and 4.
    EXPECT_EQ(body("NODE LINEAR-DEPENDENCY UNTAGGED\nEND\nEND\n"),
              "     1-  1-        2-  1-\n"
              "          1             4   TX\n"
              "                            TY                                           0.500\n"
              "                            TZ\n"
              "                            RX\n"
              "                            RY\n"
              "                            RZ\n");
}

TEST_F(ConstraintReportTest, InequalityRowsTakeTheConstantFirstAndAllSevenRowsFit)
{
    tag({});
    // Has a constant and nothing else, yet fills three lines, because type, index and number of
    // the two nodes stand below one another.
    inequality({1, 1, 1}, {1, 1, 2}, {{1, 7, 1, 2.5F}});
    // One term for each row a block can have, the constant and six degrees of freedom. The sign of
    // the code picks the mark, > above zero and < below, whether its size is 1 or 2.
    std::initializer_list<std::tuple<int, int, int, float>> all = {
        {1, 7, -1, 1.0F}, {1, 1, 2, 1.0F}, {2, 2, 2, 2.0F}, {3, 3, -2, 3.0F},
        {4, 4, 2, 4.0F},  {5, 5, 2, 5.0F}, {6, 6, 2, 6.0F},
    };
    inequality({1, 1, 3}, {1, 1, 4}, all);
    EXPECT_EQ(body("NODE INEQUALITY UNTAGGED\nEND\nEND\n"),
              "      1       1    >   2.500\n"
              "      1       1\n"
              "      1       2\n"
              "\n"
              "      1       1    <   1.000\n"
              "      1       1 TX >   1.000\n"
              "      3       4 TY           >   2.000\n"
              "                TZ                     <   3.000\n"
              "                RX                               >   4.000\n"
              "                RY                                         >   5.000\n"
              "                RZ                                                   >   6.000\n"
              "\n");
}

TEST_F(ConstraintReportTest, EmptyTablesSayWhichTableIsEmpty)
{
    tag({});
    // The node menu stays open after the first empty table, so INEQUALITY answers it directly,
    // without NODE in front.
    print("NODE LINEAR-DEPENDENCY UNTAGGED\nINEQUALITY UNTAGGED\nEND\nEND\n");
    EXPECT_NE(said().find("NODE LINEAR DEPENDENCY TABLE IS EMPTY"), std::string::npos);
    EXPECT_NE(said().find("NODE INEQUALITY TABLE IS EMPTY"), std::string::npos);
}

}  // namespace

namespace {

class TreeReportTest : public PrintTest {
protected:
    std::string screen_report(const std::string& answers)
    {
        // Remembers how long the window was before the run and returns only what was added, since
        // earlier reports stay in it.
        const std::size_t before = print_window().size();
        print(answers);
        return print_window().substr(before);
    }
};

TEST_F(TreeReportTest, AThreeLevelTreeDrawsOneLinePerLeafWithBarsForOpenBranches)
{
    int ierr = 0;
    // Type 20 is made with level 2 but includes type 10, itself of level 2, and so it is drawn
    // under level 3. Its second part, 2.2, is a first-level one and its branch runs straight
    // through to the last column.
    superelement(20, 2);
    std::int32_t index = 0;
    pg::NEWASU(20, 10, index, ierr);
    ASSERT_EQ(ierr, 0);
    pg::NEWASU(20, 2, index, ierr);
    ASSERT_EQ(ierr, 0);
    // Ten characters for each level: the level numbers in the heading stand ten apart, and so do
    // the bars of the open branches.
    application::PUTI(setting::kHierarchyColumnWidth, 10);
    EXPECT_EQ(screen_report("SUPER-ELEMENT-HIERARCHY 0 1\nEND\n"), "\n"
                                                                   "SUPER ELEMENT LEVEL\n"
                                                                   "    4         3         2         1\n"
                                                                   "\n"
                                                                   "---ROOT----1:20.1----1:10.1-----1:1.1\n"
                                                                   "                   !         !\n"
                                                                   "                   !         !--2:1.2\n"
                                                                   "                   !         !\n"
                                                                   "                   !         !--3:2.1\n"
                                                                   "                   !\n"
                                                                   "                   !------------2:2.2\n");
    // A first-level superelement has no tree below it.
    print("SUPER-ELEMENT-HIERARCHY 1 1\nEND\n");
    EXPECT_NE(said().find("ACTUAL SUPER ELEMENT TREE TABLE IS EMPTY"), std::string::npos);
}

TEST_F(TreeReportTest, TheAssemblyTableShowsMirrorRotationsAndOriginAndStarsForAMatrixItCannotResolve)
{
    int ierr = 0;
    // Stored by columns, with the origin last. The second has determinant -1, so no rotation alone
    // gives it: it is the X-Y mirror (1, 1, -1) combined with (-1, 1, -1), which is a half turn
    // about X and one about Z. The third doubles every length, so its angles become stars while
    // its origin is still printed.
    const std::array<std::array<float, 12>, 3> matrices = {{
        {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3},  // 90 degrees about Z
        {-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},  // a mirror: in X-Y, turned 180 about X and Z
        {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0},   // not a rotation
    }};
    const std::array<pg::Nodext, 3> occurrences = {{{1, 1, 0}, {1, 2, 0}, {2, 1, 0}}};
    for (std::size_t k = 0; k < 3; ++k) {
        pg::Ptr element;
        pg::NEWELS(occurrences[k][0], occurrences[k][1], 0, {}, 0, element, ierr);
        ASSERT_EQ(ierr, 0);
        pg::PELTMT(element, matrices[k]);
    }
    const std::string window = screen_report("ELEMENT\nEND\n");
    // The matrix that cannot be resolved costs only its own line: the two before it are complete,
    // and the error is told in the message window.
    EXPECT_EQ(window.substr(window.rfind("----------\n") + 11),
              "     1      1      1  NO    0.0    0.0   90.0      1.000      2.000      3.000\n"
              "     1      2      1 YES  180.0    0.0  180.0      0.000      0.000      0.000\n"
              "     2      1      1 *** ****** ****** ******      0.000      0.000      0.000\n")
        << window;
    EXPECT_NE(said().find("ERROR WHEN DECODING TRANSFORMATION MATRIX"), std::string::npos);
}

}  // namespace

namespace {

class LoadReportTest : public PrintTest {
protected:
    std::string screen_report(const std::string& answers)
    {
        const std::size_t before = print_window().size();
        print(answers);
        return print_window().substr(before);
    }

    // Puts one load on a node. Reals that are not given are 0, so {20} sets the first of the
    // twelve and leaves eleven zeros, which the report shows as blanks.
    static void node_load(std::int32_t load_case, const pg::Nodext& node, std::int32_t sub_kind, std::int32_t load_index,
                          std::int32_t type, std::array<float, 12> reals, std::int32_t representation = 0)
    {
        pg::Ptr entry;
        int ierr = 0;
        const std::array<std::int32_t, 2> index = {sub_kind, load_index};
        pg::NEWLOD(load_case, 2, node_of(node), 2, index, 2, 12, entry, ierr);
        ASSERT_EQ(ierr, 0);
        // The order differs from that of the parameters: representation is stored first, type
        // second. Swapped, a load of type 1 would be printed under another heading.
        const std::array<std::int32_t, 2> integers = {representation, type};
        pg::PLODAR(entry, 2, integers, 12, reals);
    }
};

TEST_F(LoadReportTest, NodeLoadsAreSortedByExternalNodeNumberAndCountedInTheOverview)
{
    // The loads of load case 1 are made in the node order 3, 1, 2 and are expected in the order 1,
    // 2, 3, so the sorting is the report's work.
    node_load(1, {1, 1, 3}, 3, 1, 0, {0, 5, 0});
    node_load(1, {1, 1, 1}, 5, 1, 1, {20});
    node_load(1, {1, 1, 2}, 5, 1, 2, {1});
    node_load(2, {1, 1, 2}, 3, 1, 0, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(screen_report("LOAD 1 ALL-TYPES-NODES-COMBINATIONS\nCONTINUE\nEND\nEND\nEND\n").substr(0, 1200),
              "\n"
              "L O A D C A S E          :                                            1\n"
              "\n"
              "NODE                     :              1              1              1\n"
              "         INDEX  LOADCASE :                             1              1\n"
              "TEMPRATURE      TX TY TZ :        20.0000                                REAL\n"
              "                RX RY RZ :                                               REAL\n"
              "\n"
              "NODE                     :              1              1              2\n"
              "         INDEX  LOADCASE :                             1              1\n"
              "TEMP. 1 DERIV.  TX TY TZ :         1.0000                                REAL\n"
              "                RX RY RZ :                                               REAL\n"
              "\n"
              "NODE                     :              1              1              3\n"
              "         INDEX  LOADCASE :                             1              1\n"
              "FORCE           TX TY TZ :                        5.0000                 REAL\n"
              "MOMENT          RX RY RZ :                                               REAL\n");
    const std::string overview = screen_report("LOAD OVERVIEW ALL-LOADCASES\nEND\nEND\nEND\n");
    EXPECT_EQ(overview.substr(overview.rfind("--------\n") + 9),
              "       1         1                                       3         1\n"
              "       2         1\n");
}

TEST_F(LoadReportTest, CombinationsStandThreePairsToALineUnderTheirLoadCaseAndOccurrence)
{
    pg::Ptr element;
    int ierr = 0;
    pg::NEWELS(1, 2, 0, {}, 0, element, ierr);
    ASSERT_EQ(ierr, 0);
    // Seven pairs at three to a line give lines of three, three and one. The factor is half the
    // number of the lower load case, 3.5 for the seventh, so a factor beside the wrong number
    // would be seen. Load case and occurrence stand on the first line only.
    for (std::int32_t lower = 1; lower <= 7; ++lower) {
        pg::Ptr entry;
        pg::NEWLOD(4, 9, element, 1, {}, 1, 1, entry, ierr);
        ASSERT_EQ(ierr, 0);
        const std::array<std::int32_t, 1> number = {lower};
        const std::array<float, 1> factor = {0.5F * static_cast<float>(lower)};
        pg::PLODAR(entry, 1, number, 1, factor);
    }
    const std::string window = screen_report("LOAD 4 COMBINATIONS\nEND\nEND\nEND\n");
    EXPECT_EQ(window.substr(window.rfind("--------\n") + 9),
              "     4       1      2      1       1    0.500       2    1.000       3    1.500\n"
              "                                   4    2.000       5    2.500       6    3.000\n"
              "                                   7    3.500\n")
        << window;
}

// Paging on the screen, over every report that pages: five included
// superelements, node loads and three load cases of combinations in the
// assembly of 18 nodes.
class ScreenPagingTest : public LoadReportTest {
protected:
    void SetUp() override
    {
        LoadReportTest::SetUp();
        tag({});
        int ierr = 0;
        const std::array<float, 12> unit = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        for (std::int32_t index = 1; index <= 5; ++index) {
            pg::Ptr element;
            pg::NEWELS(1, index, 0, {}, 0, element, ierr);
            ASSERT_EQ(ierr, 0);
            pg::PELTMT(element, unit);
            // Only the first occurrence gets combinations: seven in each of the load cases 4, 5
            // and 6, which makes three lines a case and nine in all.
            if (index > 1)
                continue;
            for (std::int32_t load_case = 4; load_case <= 6; ++load_case)
                for (std::int32_t lower = 1; lower <= 7; ++lower) {
                    pg::Ptr entry;
                    pg::NEWLOD(load_case, 9, element, 1, {}, 1, 1, entry, ierr);
                    ASSERT_EQ(ierr, 0);
                    const std::array<std::int32_t, 1> number = {lower};
                    const std::array<float, 1> factor = {1.0F};
                    pg::PLODAR(entry, 1, number, 1, factor);
                }
        }
        // The node load shares load case 4 with the combinations, so a report on all types has
        // both parts and a page break between them.
        node_load(4, {1, 1, 3}, 3, 1, 0, {0, 5, 0});
    }

    // How often the screen asked to go on since the last look.
    int questions()
    {
        // The prompts gather over the whole test. Remembering how far they were read makes each
        // call count the new questions only, so it has to be called once for every run.
        const std::string all = prompts();
        int count = 0;
        for (std::size_t at = all.find("? /CONTINUE/", seen_); at != std::string::npos;
             at = all.find("? /CONTINUE/", at + 1))
            ++count;
        seen_ = all.size();
        return count;
    }

private:
    std::size_t seen_ = 0;
};

// Every report, answered as a batch job without paging answers it: each
// line is shown and each answer reaches the prompt it was meant for. A page
// of 5 lines is too small for the headings of the tables, not for the node
// loads, which have none: it still asks at the page break between them and
// the combinations.
TEST_F(ScreenPagingTest, AScreenWithoutPagingAsksNothingInAnyReport)
{
    struct Case {
        int size;
        const char* at_break;  // the answer to the question at the page break
        int questions;
    };
    for (const Case& c : {Case{0, "", 0}, Case{-4, "", 0}, Case{5, "CONTINUE\n", 1}}) {
        SCOPED_TRACE(c.size);
        application::PUTI(setting::kScreenPagesize, c.size);
        const std::size_t before = print_window().size();
        // The answer for the page break is put in at the place where the question comes. One
        // answer too many or too few would shift the rest, and the overview at the end would be
        // missing from the window.
        EXPECT_EQ(print(std::string("ELEMENT\n"
                                    "NODE COORDINATES UNTAGGED\nEND\n"
                                    "LOAD 4 COMBINATIONS\nALL-TYPES-NODES-COMBINATIONS\n") +
                        c.at_break + "END\nEND\nOVERVIEW-OF-SUPER-ELEMENTS\nEND\n"),
                  application::CommandEnd::Logged);
        EXPECT_EQ(questions(), c.questions);
        const std::string window = print_window().substr(before);
        EXPECT_NE(window.find("     1      5      0  NO"), std::string::npos) << window;  // the last element
        EXPECT_NE(window.find("      2       1       4      18"), std::string::npos);     // the last node
        const std::string last_case = "     6       1      1      1       1    1.000";
        EXPECT_NE(window.find(last_case), std::string::npos);
        // The same line was already printed by the first combinations report. Searching from the
        // node loads onwards shows that the second report reached its last line as well.
        EXPECT_NE(window.find(last_case, window.find("FORCE           TX TY TZ :")), std::string::npos);
        EXPECT_NE(window.find("++       10"), std::string::npos);
    }
}

// A page of 10 lines holds the 6 heading lines and 2 or 3 value lines: the
// table of included superelements and the combinations ask after 3, the
// node table after 2; END ends the report only, and the question at the
// page break between the node loads and the combinations ends the command.
// A page of 8 has room for the node table's headings, not for a line and
// the question below them: asking would not make room, so it asks nothing.
TEST_F(ScreenPagingTest, APagedScreenStillAsksWhereAPageIsFull)
{
    struct Case {
        int size;
        const char* answers;
        int questions;
        const char* shown;      // on the last page shown
        const char* not_shown;  // after the report ended
    };
    // Five elements at three a page give one question, nine combination lines at three a page give
    // two, and no question follows the last line. The node table, at two a page, is ended at its
    // second question, after node 4. Where nothing is named as not shown, the report ran to its
    // end.
    const Case cases[] = {
        {10, "ELEMENT\nCONTINUE\nEND\n", 1, "     1      5      0  NO", nullptr},
        {10, "ELEMENT\nEND\nEND\n", 1, "     1      3      0  NO", "     1      4      0  NO"},
        {10, "NODE COORDINATES UNTAGGED\nCONTINUE\nEND\nEND\nEND\n", 2, "      1       1       4       4",
         "      1       1       5       5"},
        {10, "LOAD 4 COMBINATIONS\nCONTINUE\nCONTINUE\nEND\nEND\nEND\n", 2,
         "     6       1      1      1       1    1.000", nullptr},
        {10, "LOAD 4 ALL-TYPES-NODES-COMBINATIONS\nEND\nSTATUS\nEND\n", 1, "FORCE           TX TY TZ :", "LC      TYPE"},
        {8, "NODE COORDINATES UNTAGGED\nEND\nEND\n", 0, "      2       1       4      18", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        application::PUTI(setting::kScreenPagesize, c.size);
        const std::size_t before = print_window().size();
        EXPECT_EQ(print(c.answers), application::CommandEnd::Logged);
        EXPECT_EQ(questions(), c.questions);
        const std::string window = print_window().substr(before);
        EXPECT_NE(window.find(c.shown), std::string::npos) << window;
        if (c.not_shown != nullptr) {
            EXPECT_EQ(window.find(c.not_shown), std::string::npos) << window;
        }
    }
}

}  // namespace

namespace {

// Superelements large enough for the estimates to show: n free, b the
// bandwidth, s super degrees of freedom.
class EstimatesTest : public PrintTest {
protected:
    // Superelement type with 100 nodes of the given codes and one element
    // on all of them, so that the bandwidth is n - 1.
    static void big_superelement(std::int32_t type, const pg::Bndcod& codes)
    {
        superelement(type, 2);
        int ierr = 0;
        // Nodes and elements go to the current superelement, so the new type is made current
        // first. It stays current afterwards, and the caller has to choose again if that matters.
        pg::CURSEL(type, 0, ierr);
        ASSERT_EQ(ierr, 0);
        std::vector<pg::Ptr> on;
        for (std::int32_t k = 1; k <= 100; ++k) {
            pg::Ptr made;
            pg::NEWNOD({1, 1, k}, {static_cast<float>(k), 0, 0}, made, ierr);
            ASSERT_EQ(ierr, 0);
            pg::Ptr b;
            pg::NEWBND(0, codes, pg::Ptr::none(), b, ierr);
            pg::PNODIP(made, 0, pg::lip::Boundary, b);
            on.push_back(made);
        }
        pg::Ptr element;
        pg::NEWELB(1, 1, 100, on, 100, element, ierr);
        ASSERT_EQ(ierr, 0);
    }
};

TEST_F(EstimatesTest, SplittingATimeTruncatesAtEveryStep)
{
    struct Case {
        float seconds;
        int days, hours, minutes, whole;
    };
    // 90061 is one day, one hour, one minute and one second. 86399.5 stays at 23:59:59 instead of
    // rounding up to a day, and 200 hours come out as 8 days and 8 hours.
    for (const Case c : {Case{90061.0F, 1, 1, 1, 1}, Case{0.9F, 0, 0, 0, 0}, Case{86399.5F, 0, 23, 59, 59},
                         Case{86400.0F, 1, 0, 0, 0}, Case{3600.0F * 200, 8, 8, 0, 0}}) {
        // The results start at -1, a value no case expects, so one that was not set would show.
        int days = -1;
        int hours = -1;
        int minutes = -1;
        float rest = -1.0F;
        reports::SECDHM(c.seconds, days, hours, minutes, rest);
        EXPECT_EQ(std::vector<int>({days, hours, minutes, static_cast<int>(rest)}),
                  std::vector<int>({c.days, c.hours, c.minutes, c.whole}))
            << c.seconds;
    }
}

TEST_F(EstimatesTest, TheFormulaFollowsFreeAgainstSuperAndAllAddsATotal)
{
    // 20: n 400 = 2s, the middle formula; 30: n 300 = s, the last one;
    // 40: n 500 > 2s, the first.
    big_superelement(20, {4, 4, 0, 0, 0, 0});
    // Three super codes and three free ones on 100 nodes give s = 300 and n = 300. The one element
    // spans from the first to the last free degree of freedom, so the bandwidth is 299.
    big_superelement(30, {4, 4, 4, 0, 0, 0});
    big_superelement(40, {4, 0, 0, 0, 0, 0});
    int ierr = 0;
    // The builder left type 40 current. Choosing 20 here lets the check below show that an
    // estimate for 30 puts the old choice back.
    pg::CURSEL(20, 0, ierr);
    print("CPU-TIME-ESTIMATES-IN-REDUCTION 30\nEND\n");
    std::string window = print_window();
    EXPECT_EQ(window.substr(window.rfind("------------\n") + 13),
              "         30        300      299      300     60.749    0  0  0  6    0  0  0  0\n");
    EXPECT_EQ(current(), "20,0");

    print("CPU-TIME-ESTIMATES-IN-REDUCTION ALL\nEND\n");
    // The window still holds the first table as well, and cutting at the last dashed line picks
    // the newer one.
    window = print_window();
    // The last line adds the columns: 108 + 400 + 300 + 500 = 1308 free, and 42.786 + 60.749 +
    // 55.643 = 159.178. Type 10 brings 18 nodes of six free degrees of freedom but no bandwidth,
    // so its estimate is 0.
    EXPECT_EQ(window.substr(window.rfind("------------\n") + 13),
              "          1          0        0        0      0.000    0  0  0  0    0  0  0  0\n"
              "          2          0        0        0      0.000    0  0  0  0    0  0  0  0\n"
              "         10        108        0        0      0.000    0  0  0  0    0  0  0  0\n"
              "++       20        400      399      200     42.786    0  0  0  4    0  0  0  0\n"
              "         30        300      299      300     60.749    0  0  0  6    0  0  0  0\n"
              "         40        500      499      100     55.643    0  0  0  5    0  0  0  0\n"
              "  TOTAL           1308     1197      600    159.178    0  0  0 15\n");
    EXPECT_NE(window.find("                       BANDW.            STIFF. MATRIX REDUCTION BY DRAVOK:\n"), std::string::npos)
        << window;
}

}  // namespace
