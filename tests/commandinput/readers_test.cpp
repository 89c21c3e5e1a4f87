/*
 * Drives the command readers with lines laid out beforehand, as terminal input or as a command
 * file, and checks the values they return together with the command log, the message window and
 * the prompts. A typical test opens the log, types its lines, calls readers that consume those
 * lines word by word, asks TRMNAT whether the command ended, and compares the log after WRTLOG.
 * The reader state is shared by the whole library, so the order of calls within a test decides
 * which word each reader gets. The first two tests do without the fixture and reset that state
 * themselves.
 */
#include "tests/commandinput/fixture.h"

#include <array>
#include <cmath>
#include <limits>

using vestul_test::CommandInputTest;

namespace {

// The expected results below are 1-based positions in this list: BOUNDARY is 2, NODE 4, LINEAR 7
// and EXIT 9. NODE with NODES and LINE with LINEAR are there because one word begins the other, so
// adding or reordering words changes what the tests must expect.
const std::vector<std::string> kCommands = {"ASSEMBLY", "BOUNDARY", "TRANSFORMATION",     "NODE", "NODES",
                                            "LINE",     "LINEAR",   "COMMAND-INPUT-FILE", "EXIT"};

}  // namespace

TEST(MatlstTest, AbbreviationsPartByPartExactBeforeWeak)
{
    vestul::reset_for_tests();
    struct Case {
        std::string word;
        int index;
    };
    // A positive result is the position, 0 means no match and -2 means several. NOD shortens both
    // NODE and NODES and gives -2, while NODE in full gives 4. Letters beyond the end of a word
    // match only weakly: boundaryx still gives 2, NODESX overruns both NODE and NODES and gives
    // -2, and LINEA gives 7 because shortening LINEAR beats overrunning LINE. In a word with
    // hyphens each part may be shortened and later parts left out, so co-i finds
    // COMMAND-INPUT-FILE.
    const Case cases[] = {
        {"B", 2},     {"boundaryx", 2}, {"X", 0},    {"NODE", 4}, {"NOD", -2}, {"NODESX", -2},        {"LINEA", 7},
        {"C-I-F", 8}, {"COMM", 8},      {"co-i", 8}, {"C-", 0},   {"CX", 0},   {"TRANSFORMATION", 3}, {"T", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(vestul::MATLST(c.word, kCommands, static_cast<int>(kCommands.size())), c.index);
    }
}

TEST(NumberTextTest, ConversionsFollowTheNumericFieldRules)
{
    vestul::reset_for_tests();
    struct IntCase {
        std::string text;
        int value;
        int status;
    };
    // Status 0 goes with a whole number in whatever notation, -2 with a fraction that is cut
    // towards zero (-2.7 gives -2), -1 with a value held at the limit, and -3 with text such as
    // ABC. The lower limit is -2147483647, one above the smallest 32-bit integer. A sign inside
    // the digits starts an exponent, so 1+2 is 1 times 10 to the power 2, or 100. Blanks count as
    // a valid zero.
    const IntCase ints[] = {
        {"1.0", 1, 0},
        {"1E3", 1000, 0},
        {"1.5", 1, -2},
        {"-2.7", -2, -2},
        {"4294967294", 2147483647, -1},
        {"-4294967294", -2147483647, -1},
        {"ABC", 0, -3},
        {"   ", 0, 0},
        {"1+2", 100, 0},
        {"2D1", 20, 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        // Preset to a value that no case expects, so a conversion that leaves the status unset
        // fails the check.
        int status = 99;
        EXPECT_EQ(vestul::CNVINT(c.text, status), c.value);
        EXPECT_EQ(status, c.status);
    }
    int status = 0;
    // Text that starts as a number and then breaks off gives a positive status, unlike ABC above
    // with its -3.
    vestul::CNVINT("1X2", status);
    EXPECT_GT(status, 0);
    EXPECT_FLOAT_EQ(vestul::TXTREA("2.5E2", status), 250.0F);
    EXPECT_EQ(status, 0);
    vestul::TXTREA("1E39", status);  // beyond a 32-bit real
    EXPECT_GT(status, 0);

    struct RealCase {
        float value;
        std::string text;
    };
    // Values outside the plain range get a mantissa below one: 1.0E8 is written as 0.1 times 10 to
    // the power 9, and 0.05 as 0.5E-01. The seven digits of 1234567 leave none to follow the
    // point, so the text ends with the point itself.
    const RealCase reals[] = {
        {1.5F, "1.5"}, {100.0F, "100.0"}, {0.05F, "0.5E-01"},  {5.0F, "5.0"},
        {0.0F, "0.0"}, {-2.25F, "-2.25"}, {1.0E8F, "0.1E+09"}, {1234567.0F, "1234567."},
    };
    for (const RealCase& c : reals) {
        SCOPED_TRACE(c.text);
        const std::string text = vestul::RTOTXT(c.value);
        // The text comes back padded with blanks to a fixed width of 24, which is why it is
        // trimmed before the comparison.
        EXPECT_EQ(text.size(), 24u);
        EXPECT_EQ(std::string(vestul::detail::trimmed(text)), c.text);
    }
}

TEST_F(CommandInputTest, CommandWordsAreMatchedAndLoggedInFull)
{
    open_log();
    // The first line answers two reads: b is the command word and fixed stays behind for NXTTXT.
    // The next four lines hold one refused word each, and only the full word exit is accepted at
    // the end.
    type("b fixed\nexi\nEXITS\nnod\nx\nexit\n");
    int index = 0;
    vestul::NXTCOM(index, "#", kCommands, static_cast<int>(kCommands.size()));
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(index, 2);
    std::string text(8, ' ');
    int length = 0;
    vestul::NXTTXT(text, length, "", "WHAT");
    EXPECT_FALSE(vestul::TRMNAT());
    for (int attempt = 0; attempt < 4; ++attempt) {  // EXI, EXITS, NOD, X
        // Cleared on each pass so that the check below catches a refused word that still hands
        // over a position, such as 9 for EXI.
        index = 0;
        vestul::NXTCOM(index, "#", kCommands, static_cast<int>(kCommands.size()));
        EXPECT_TRUE(vestul::TRMNAT());
        EXPECT_EQ(index, 0);
    }
    vestul::NXTCOM(index, "#", kCommands, static_cast<int>(kCommands.size()));
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(index, 9);
    vestul::WRTLOG();
    // The log holds the matched word in full, BOUNDARY for the typed b, and the four refused words
    // leave nothing in it.
    EXPECT_EQ(log_file(), " BOUNDARY FIXED\n EXIT\n");
    const std::string window = message_window();
    EXPECT_NE(window.find("EXIT command may not be abbreviated"), std::string::npos);
    EXPECT_NE(window.find("   ?EXITS?  ILLEGAL COMMAND\r\n"), std::string::npos);
    EXPECT_NE(window.find("   ?NOD?  NOT UNIQUE COMMAND\r\n"), std::string::npos);
    EXPECT_NE(window.find("   ?X?  ILLEGAL COMMAND\r\n"), std::string::npos);
    EXPECT_EQ(prompts().substr(0, 8), " # # # #");  // WHAT was answered on the first line
}

TEST_F(CommandInputTest, HelpListsTheCommandsAndHelpIsAddedWhenTheMenuHasEntries)
{
    // An entry in the HELP menu is what makes NXTCOM add HELP behind the caller's own words; the
    // test sets one directly instead of building the menu.
    vestul::detail::state().help_entries = {"SUPPORT"};
    type("?\nN?\n");
    int index = 0;
    vestul::NXTCOM(index, "#", kCommands, static_cast<int>(kCommands.size()));
    // A request for help ends the command read just as a refused word does, so a second NXTCOM is
    // needed for N?. NXTALT differs: it answers the request and goes on asking within the same
    // call.
    EXPECT_TRUE(vestul::TRMNAT());
    vestul::NXTCOM(index, "#", kCommands, static_cast<int>(kCommands.size()));
    EXPECT_TRUE(vestul::TRMNAT());
    const std::string window = message_window();
    EXPECT_NE(window.find("     ASSEMBLY\r\n"), std::string::npos);
    EXPECT_NE(window.find("     EXIT\r\n     HELP\r\n"), std::string::npos);
    // Each typed line is shown where it was read, before the list it asks for.
    EXPECT_NE(window.find("     HELP\r\nN?\r\n     NODE\r\n     NODES\r\n"), std::string::npos);

    // Fifty words fill the command list, so there is no place left for HELP although the menu
    // still has its entry. The typed lines are used up by now, hence the -1.
    std::vector<std::string> fifty(50, "WORD");
    vestul::NXTCOM(index, "#", fifty, 50);  // end of input: no HELP added and a forced exit
    EXPECT_EQ(vestul::detail::state().command_list.size(), 50u);
    EXPECT_EQ(index, -1);
    EXPECT_NE(message_window().find("     * FORCED EXIT FROM PROGRAM"), std::string::npos);
}

TEST_F(CommandInputTest, MoreCommandWordsThanTheListHoldsIsASystemError)
{
    // One word more than the fifty that fit. The system error leaves NXTCOM as an exception, so no
    // index is delivered.
    std::vector<std::string> many(51, "WORD");
    int index = 0;
    EXPECT_THROW(vestul::NXTCOM(index, "#", many, 51), jurvak::ExitRequested);
}

TEST_F(CommandInputTest, AlternativesTakeDefaultsValuesAndRetries)
{
    open_log();
    const std::vector<std::string> kinds = {"FREE", "FIXED", "PRESCRIBED"};
    // The empty line takes the default FIXED in the first call, 12 answers the second, and the
    // last three lines all belong to the third call, which refuses 12.5 and xx before it accepts
    // PR.
    type("\n12\n12.5\nxx\nPR\n");
    int index = -1;
    vestul::NXTALT(index, 2, "KIND", kinds, 3);
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(vestul::TRMNAT());
    // ALWINT lets the next prompt accept an integer in place of an alternative. Index 0 then tells
    // the caller that a number was given, and ANSINT delivers it.
    vestul::ALWINT();
    vestul::NXTALT(index, 1, "KIND", kinds, 3);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(vestul::ANSINT(), 12);
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::ALWINT();
    vestul::NXTALT(index, 1, "KIND", kinds, 3);  // 12.5, then xx, then PR
    EXPECT_EQ(index, 3);
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::WRTLOG();
    // The refused answers and their error lines leave no trace in the log.
    EXPECT_EQ(log_file(), " FIXED 12 PRESCRIBED\n");
    const std::string window = message_window();
    // The second line of the message depends on why the integer was refused: 12.5 is a number but
    // not a whole one, whereas XX is no number at all.
    EXPECT_NE(window.find("   ?12.5?  ILLEGAL ALTERNATIVE\r\n           OR <REAL>, NOT <INTEGER>\r\n"),
              std::string::npos);
    EXPECT_NE(window.find("   ?XX?  ILLEGAL ALTERNATIVE\r\n         OR ILLEGAL <INTEGER>\r\n"), std::string::npos);
    EXPECT_NE(prompts().find(" KIND? /FIXED/ "), std::string::npos);
}

TEST_F(CommandInputTest, TheSelectListOffersTheValueDefaultOnlyWhenItIsThePromptsDefault)
{
    // The hand-over of each alternatives prompt: its heading and flag.
    struct Recorder : zantip::PictureHandOver {
        std::vector<std::pair<std::string, int>> headings;
        void PWIALT(int, std::span<const std::string>, int, std::string_view heading, int, int heading_flag, int) override
        {
            const std::string_view text = vestul::detail::trimmed(heading);
            // A heading of blanks only would make find_first_not_of return npos, and substr would
            // throw on that. The minimum with the size turns this case into an empty text.
            headings.emplace_back(text.substr(std::min(text.find_first_not_of(' '), text.size())), heading_flag);
        }
    } recorder;
    zantip::set_picture_hand_over(&recorder);
    const std::vector<std::string> kinds = {"FREE", "FIXED"};
    type("5\n\n\n");
    int index = -1;
    vestul::ALWINT();
    vestul::NXTALT(index, 1, "KIND", kinds, 2);  // 5 answered
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::ALWINT();
    vestul::NXTALT(index, 2, "KIND", kinds, 2);  // FIXED is the default: the 5 is not offered
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::ALWINT();
    vestul::NXTALT(index, 0, "KIND", kinds, 2);  // no default alternative: the value is the default
    EXPECT_EQ(index, 0);
    // Removed before the ASSERT below, which can leave the test early: recorder is a local object,
    // and a pointer still installed would outlive it.
    zantip::set_picture_hand_over(nullptr);
    ASSERT_EQ(recorder.headings.size(), 3u);
    // The 5 answered at the first prompt is handed over as the heading both times, but the flag is
    // 1 only in the third call, where default 0 leaves no alternative to compete with it.
    EXPECT_EQ(recorder.headings[1], (std::pair<std::string, int>{"5", 0}));
    EXPECT_EQ(recorder.headings[2], (std::pair<std::string, int>{"5", 1}));
}

TEST_F(CommandInputTest, TheLastTryEndsTheCommandAndHelpDoesNotCount)
{
    vestul::detail::state().tries = 3;
    const std::vector<std::string> kinds = {"FREE", "FIXED"};
    // The two requests for help are not counted, so A, B and C are the three tries that the
    // setting above allows.
    type("?\nA\nF?\nB\nC\n");
    int index = -1;
    vestul::NXTALT(index, 1, "KIND", kinds, 2);
    EXPECT_TRUE(vestul::TRMNAT());
    const std::string window = message_window();
    EXPECT_NE(window.find("   GIVE\r\n       FREE\r\n       FIXED\r\n"), std::string::npos);
    EXPECT_NE(window.find("   ?B?  ILLEGAL ALTERNATIVE"), std::string::npos);
    EXPECT_EQ(window.find("   ?C?"), std::string::npos);  // the third try is the last
    EXPECT_NE(window.find("     END COMMAND\r\n"), std::string::npos);
}

TEST_F(CommandInputTest, ABadAnswerInACommandFileEndsTheCommandAndTheFile)
{
    type("");
    // FREE would be a good answer to a second try. It stands here to show that a refused answer
    // from a file gets none: one call to NXTALT already ends the command.
    open_input(vestul_test::kFileUnit, "commands", "WRONG\nFREE\n");
    vestul::SETCMF(vestul_test::kFileUnit, 10);
    const std::vector<std::string> kinds = {"FREE", "FIXED"};
    int index = -1;
    vestul::NXTALT(index, 1, "KIND", kinds, 2);
    EXPECT_TRUE(vestul::TRMNAT());
    EXPECT_TRUE(vestul::TRMINP());

    // Where the file was given up is said after the reason, before the
    // command's end; a command word refused says it when the next is read.
    open_input(vestul_test::kFileUnit, "job.JNL", "ASSEMBLY\nASEMBLY\nNEXT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 10);
    int command = 0;
    vestul::NXTCOM(command, "#", kCommands, static_cast<int>(kCommands.size()));
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::NXTCOM(command, "#", kCommands, static_cast<int>(kCommands.size()));
    EXPECT_TRUE(vestul::TRMNAT());
    // The file was given up at its second line, so NEXT is not read, and the terminal input is
    // empty. Nothing is left to read, which gives -1.
    vestul::NXTCOM(command, "#", kCommands, static_cast<int>(kCommands.size()));
    EXPECT_EQ(command, -1);
    const std::string window = message_window();
    const std::vector<std::string> order = {
        "?WRONG?  ILLEGAL ALTERNATIVE", "commands GIVEN UP AT LINE 1;", "END COMMAND",
        "?ASEMBLY?  ILLEGAL COMMAND",   "job.JNL GIVEN UP AT LINE 2;",
    };
    // Each search starts where the previous text was found, so the loop checks the order of the
    // messages and not just their presence.
    std::size_t at = 0;
    for (const std::string& line : order) {
        SCOPED_TRACE(line);
        const std::size_t found = window.find(line, at);
        ASSERT_NE(found, std::string::npos);
        at = found;
    }
}

TEST_F(CommandInputTest, IntegersAndRealsAreCheckedAndLoggedAsRead)
{
    open_log();
    type("\n1E1\n2.5\n7\n5\n5.00\n");
    int value = 0;
    vestul::NXTINT(value, 5, "COUNT");
    EXPECT_EQ(value, 5);
    vestul::TRMNAT();
    vestul::NXTINT(value, 5, "COUNT");
    EXPECT_EQ(value, 10);
    vestul::TRMNAT();
    vestul::NXTINT(value, 5, "COUNT");  // 2.5 refused, then 7
    EXPECT_EQ(value, 7);
    vestul::TRMNAT();
    float real = 0.0F;
    vestul::NXTREA(real, 1.0F, "SIZE");
    EXPECT_EQ(real, 5.0F);
    vestul::TRMNAT();
    vestul::NXTREA(real, 1.0F, "SIZE");
    vestul::TRMNAT();
    vestul::WRTLOG();
    // Answers are logged as typed, 1E1 and 5.00 included, and a default is written out. The
    // exception is the 5 given to a real prompt, which gains a decimal point and becomes 5.0. The
    // refused 2.5 is left out.
    EXPECT_EQ(log_file(), " 5 1E1 7 5.0 5.00\n");
    EXPECT_NE(message_window().find("   ?2.5?  IS <REAL>, NOT <INTEGER>"), std::string::npos);
    EXPECT_NE(prompts().find(" COUNT? /5/ "), std::string::npos);
}

TEST_F(CommandInputTest, WithoutADefaultAnEmptyAnswerIsAskedAgain)
{
    type("\n3\n");
    // Withdraws the default for the next prompt, so the 5 passed below is neither shown between
    // slashes nor taken for the empty line. The reader says what it wants and asks again, which
    // gives the two prompts checked below.
    vestul::NODEFT();
    int value = 0;
    vestul::NXTINT(value, 5, "COUNT");
    EXPECT_EQ(value, 3);
    EXPECT_EQ(prompts(), " COUNT?  COUNT? ");
    EXPECT_NE(message_window().find("   GIVE\r\n       <INTEGER>\r\n"), std::string::npos);
}

TEST_F(CommandInputTest, TextsKeepQuotesDefaultsAndTheCallersCapacity)
{
    open_log();
    type("\n'x, y'\n''\n" + std::string(9, 'L') + "\nshort\n");
    // The size of the string passed in is the room for the answer: shorter answers are padded with
    // blanks to eight characters, and longer ones are refused, not cut.
    std::string text(8, ' ');
    int length = -1;
    vestul::NXTTXT(text, length, "A B", "NAME");
    EXPECT_EQ(text, "A B     ");
    EXPECT_EQ(length, 3);
    vestul::TRMNAT();
    vestul::NXTTXT(text, length, "A B", "NAME");
    EXPECT_EQ(text, "X, Y    ");
    EXPECT_EQ(length, 4);
    vestul::TRMNAT();
    vestul::NXTTXT(text, length, "A B", "NAME");  // a pair of apostrophes is an answer
    // The empty pair of apostrophes counts as a text of length 1, so the caller can tell it from a
    // blank default, which gives length 0 further down.
    EXPECT_EQ(length, 1);
    vestul::TRMNAT();
    vestul::NXTTXT(text, length, " ", "NAME");  // nine characters do not fit in eight
    EXPECT_EQ(text, "SHORT   ");
    EXPECT_EQ(length, 5);
    vestul::TRMNAT();
    vestul::WRTLOG();
    // Texts with a blank or a comma are logged between apostrophes so that they read back as one
    // answer, while SHORT needs none.
    EXPECT_EQ(log_file(), " 'A B' 'X, Y' '' SHORT\n");
    EXPECT_NE(message_window().find("   ?LLLLLLLLL?  TEXT TOO LONG"), std::string::npos);
    EXPECT_NE(prompts().find(" NAME? /'A B'/ "), std::string::npos);

    type("\n");
    vestul::NXTTXT(text, length, "   ", "NAME");
    EXPECT_EQ(length, 0);
    vestul::TRMNAT();
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " 'A B' 'X, Y' '' SHORT\n ' '\n");
}

// A name keeps its letters as typed, on the line and in the log, while the
// words around it are upper-cased; a text read alike beside it is not.
TEST_F(CommandInputTest, NextNameKeepsTheLettersOfANameAsTyped)
{
    open_log();
    // One line answers all three reads, so the treatment of letters must be decided word by word
    // and not for the line as a whole.
    type("'/data/Run1/' plotx title\n");
    std::string prefix(20, ' ');
    int length = 0;
    vestul::next_name(prefix, length, " ", "PREFIX");
    EXPECT_EQ(prefix.substr(0, static_cast<std::size_t>(length)), "/data/Run1/");
    vestul::TRMNAT();
    std::string name(8, ' ');
    vestul::next_name(name, length, " ", "NAME");
    EXPECT_EQ(name, "plotx   ");
    vestul::TRMNAT();
    std::string title(8, ' ');
    vestul::NXTTXT(title, length, " ", "TITLE");
    EXPECT_EQ(title, "TITLE   ");
    vestul::TRMNAT();
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " '/data/Run1/' plotx TITLE\n");
}

TEST_F(CommandInputTest, TheStepPromptRunsACommandFileCommandByCommand)
{
    open_input(vestul_test::kFileUnit, "commands", "ASSEMBLY\nBOUNDARY\nNODE\nLINE\n");
    // These lines answer the step prompt first and a command prompt last: the empty line lets one
    // more command run, # leaves the file with NODE and LINE unread, and EXIT is then read as a
    // terminal command.
    type("\n#\nEXIT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 2);  // one command, then the step prompt
    int index = 0;
    std::vector<int> read;
    for (int k = 0; k < 3; ++k) {
        vestul::NXTCOM(index, "#", kCommands, static_cast<int>(kCommands.size()));
        vestul::TRMNAT();
        read.push_back(index);
    }
    // ASSEMBLY; an empty answer at ">" gives BOUNDARY; "#" returns to the terminal.
    EXPECT_EQ(read, (std::vector<int>{1, 2, 9}));
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_NE(prompts().find(" >"), std::string::npos);
}

// Colour lists with a hidden alternative, an old one that names another, and
// one kept back while typing at the terminal.
TEST_F(CommandInputTest, OldAndHiddenAlternativesAreHelpedMatchedAndReplaced)
{
    const std::vector<std::string> colours = {"RED", "GREEN", "CYAN", "SECRET", "CRIMSON", "VALUE"};
    // The three lists run in parallel. NXTALO returns the ordinal number and not the position:
    // CRIMSON stands fifth but shares ordinal 1 with RED, so typing it gives 1.
    const std::vector<int> ordinals = {1, 2, 3, 4, 1, 6};
    const std::vector<int> attributes = {0, 0, 8, 2, 4 | 16 | 32, 512};
    type("?\nRE\nCRIMSON\nSECRET\n\n");
    int index = -1;
    vestul::NXTALO(index, 2, 3, "COLOUR", colours, ordinals, attributes, 6);  // help, then RE
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(index, 1);
    std::string window = message_window();
    // The help list: entries of kind 0, the old one after the others; the
    // alternative held back at the terminal and the hidden one are not shown.
    EXPECT_NE(window.find("   GIVE\r\n       RED\r\n       GREEN\r\n       CRIMSON\r\n"), std::string::npos) << window;
    EXPECT_EQ(window.find("       SECRET"), std::string::npos);
    EXPECT_EQ(window.find("       CYAN"), std::string::npos);

    // An old alternative typed in full stands for the other one of its
    // ordinal number, and says so.
    vestul::NXTALO(index, 2, 1, "COLOUR", colours, ordinals, attributes, 6);
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(index, 1);
    window = message_window();
    EXPECT_NE(window.find("CRIMSON was used"), std::string::npos) << window;
    EXPECT_NE(window.find("This is an old alternative, may be removed"), std::string::npos);
    EXPECT_NE(window.find("in future versions"), std::string::npos);

    vestul::NXTALO(index, 2, 3, "COLOUR", colours, ordinals, attributes, 6);  // hidden, typed in full
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(index, 4);
    vestul::NXTALO(index, 2, 3, "COLOUR", colours, ordinals, attributes, 6);  // the default, by ordinal
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(index, 2);
}
