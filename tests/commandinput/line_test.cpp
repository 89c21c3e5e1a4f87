#include "tests/commandinput/fixture.h"

using vestul_test::CommandInputTest;
using vestul_test::Parameter;

namespace {

struct LineCase {
    std::string line;
    int count;  // parameters asked for
    std::vector<Parameter> parameters;
    std::string log;  // the log line afterwards
    bool ended;       // the command was ended
};

}  // namespace

TEST_F(CommandInputTest, LinesSplitIntoParametersAndTheirLogLine)
{
    const std::vector<LineCase> cases = {
        {"BOUNDARY FIXED,,FREE", 4, {{"BOUNDARY"}, {"FIXED"}, {" "}, {"FREE"}}, "BOUNDARY FIXED,,FREE", false},
        {"A  ,  B", 2, {{"A"}, {"B"}}, "A,B", false},
        {"'A B' 'IT''S'", 2, {{"A B"}, {"IT'S"}}, "'A B' 'IT''S'", false},
        {"'OPEN", 1, {{"OPEN"}}, "'OPEN'", false},
        {".. X", 1, {{".."}}, "..", true},
        {"A.. '..' X", 3, {{"A.."}, {".."}, {"X"}}, "A.. '..' X", false},
        {"B?", 1, {{"B?", 1}}, "B?", false},
        {"?", 1, {{"?", 1}}, "?", false},
        {"A;B C", 4, {{"A"}, {" "}, {" "}, {" "}}, "A,,,", false},
        {"A $ B", 1, {{".."}}, "..", true},
        {"'$' B", 2, {{"$"}, {"B"}}, "'$' B", false},
        {"abc 'de'", 2, {{"ABC"}, {"DE"}}, "ABC 'DE'", false},
        {"A\tB", 2, {{"A"}, {"B"}}, "A B", false},
        {"", 1, {{" "}}, ",", false},
        {"A,", 2, {{"A"}, {" "}}, "A,", false},
        {"''", 1, {{" "}}, "''", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        fresh_reader();
        type(c.line + "\nNEXT\n");
        EXPECT_EQ(read(c.count), c.parameters);
        EXPECT_EQ(vestul::log_line(), c.log);
        EXPECT_EQ(vestul::TRMNAT(), c.ended);
    }
}

TEST_F(CommandInputTest, TheEndOfALineActsAsACommaAndTheCommandGoesOn)
{
    type("LOAD 1\n2 3\n");
    EXPECT_EQ(read(4), (std::vector<Parameter>{{"LOAD"}, {"1"}, {"2"}, {"3"}}));
    EXPECT_EQ(vestul::log_line(), "LOAD 1 2 3");
}

TEST_F(CommandInputTest, PromptsAreWrittenWithoutEndingTheLine)
{
    type("A\nB\n");
    read(2, "NAME? ");
    EXPECT_EQ(prompts(), " NAME?  NAME? ");
    vestul::detail::state().prompt_output = false;
    read(1, "X? ");
    EXPECT_EQ(prompts(), " NAME?  NAME? ");
}

TEST_F(CommandInputTest, CommentLinesAreLoggedUnlessDoubledAndNeverParsed)
{
    open_log();
    type("% first\n  % second\n%% private\nWORD\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"WORD"}}));
    EXPECT_EQ(log_file(), " % FIRST\n  % SECOND\n");  // read in upper case like any line
}

TEST_F(CommandInputTest, ShellLinesRunTheirCommandKeepTheirCaseAndAreNotLogged)
{
    open_log();
    const std::string target = path("made by shell");
    type("!\n  !echo 'Mixed\tCase' > '" + target + "'\nWORD\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"WORD"}}));
    EXPECT_EQ(read_file("made by shell"), "Mixed\tCase\n");
    EXPECT_NE(message_window().find("!echo 'Mixed\tCase'"), std::string::npos);
    EXPECT_EQ(vestul::log_line(), "WORD");
    EXPECT_EQ(log_file(), "");
}

TEST_F(CommandInputTest, TheEndOfTerminalInputMakesUpAnAbortLine)
{
    type("");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{".."}}));
    EXPECT_TRUE(vestul::TRMNAT());
    EXPECT_TRUE(vestul::detail::state().made_up_line);
    EXPECT_NE(message_window().find("* TERMINATED BY END-OF-FILE OR CONTROL-Z"), std::string::npos);
}

TEST_F(CommandInputTest, TheEndOfACommandFileReturnsToTheTerminal)
{
    type("FROM TERMINAL\n");
    open_input(vestul_test::kFileUnit, "commands", "FROM FILE\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    EXPECT_FALSE(vestul::TRMINP());
    EXPECT_EQ(read(3), (std::vector<Parameter>{{"FROM"}, {"FILE"}, {"FROM"}}));
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_NE(message_window().find("FROM FILE\r\nEND OF COMMAND INPUT FILE\r\n"), std::string::npos);
}

TEST_F(CommandInputTest, AForcedExitGivesExitOnlyToTheCommandReader)
{
    vestul::FRCEXT("ON");
    // Waiting for a command word: the end of the file reads as EXIT.
    type("");
    open_input(vestul_test::kFileUnit, "commands", "");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    vestul::detail::state().reading_command_word = true;
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"EXIT"}}));
    EXPECT_NE(message_window().find("PROGRAM EXIT REQUESTED FROM COMMAND LINE"), std::string::npos);

    // Inside a command: the command ends instead; EXIT is never taken as a value.
    open_input(vestul_test::kFileUnit, "commands", "NAME\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    vestul::detail::state().reading_command_word = false;
    EXPECT_EQ(read(3), (std::vector<Parameter>{{"NAME"}, {".."}}));
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_FALSE(vestul::detail::state().made_up_line);
}

TEST_F(CommandInputTest, ALineLongerThan512CharactersIsNeverCut)
{
    // At the terminal it is refused and the next line is read.
    std::string long_line(513, 'A');
    long_line.append("\nNEXT\n");
    type(long_line);
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"NEXT"}}));
    EXPECT_NE(message_window().find("INPUT LINE LONGER THAN 512 CHARACTERS"), std::string::npos);
    EXPECT_FALSE(vestul::command_input_abandoned());

    // In a command file it ends the command and the file: the file is given up.
    type("");
    std::string longer_line(600, 'A');
    longer_line.append("\nNEXT\n");
    open_input(vestul_test::kFileUnit, "commands", longer_line);
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    EXPECT_EQ(read(2), (std::vector<Parameter>{{".."}}));
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_TRUE(vestul::command_input_abandoned());

    // 512 characters are a line.
    std::string full(512, 'B');
    full.push_back('\n');
    type(full);
    fresh_reader();
    EXPECT_EQ(read(1), (std::vector<Parameter>{{std::string(512, 'B')}}));
}

TEST_F(CommandInputTest, TerminalInputWithoutLineEndsEndsAfterTheTries)
{
    platform::OpenRequest request;
    request.path = "/dev/zero";
    request.disposition = platform::Disposition::Old;
    request.read_only = true;
    ASSERT_EQ(platform::open_unit(vestul_test::kInputUnit, request), 0);
    vestul::detail::state().tries = 3;
    EXPECT_EQ(read(1), (std::vector<Parameter>{{".."}}));
    EXPECT_TRUE(vestul::detail::state().made_up_line);
    EXPECT_TRUE(vestul::command_input_abandoned());
}

TEST_F(CommandInputTest, AConfirmedAbortEndsTheCommandAndLeavesTheCommandFile)
{
    type("");
    open_input(vestul_test::kFileUnit, "commands", "ONE TWO\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    int help = 0;
    vestul::GETPAR("P", help);
    shell->pending_aborts = 1;
    EXPECT_TRUE(vestul::TRMNAT());
    EXPECT_TRUE(vestul::TRMINP());
    const std::string window = message_window();
    EXPECT_NE(window.find("TERMINATED BY CONTROL-C OR <SHIFT><ESC>"), std::string::npos);
    EXPECT_NE(window.find("STOPPED READING FROM COMMAND INPUT FILE"), std::string::npos);
}

TEST_F(CommandInputTest, ReadingWithoutTheAbortTestIsASystemError)
{
    type("A B\n");
    int help = 0;
    vestul::GETPAR("PROMPT", help);
    EXPECT_THROW(vestul::GETPAR("PROMPT", help), jurvak::ExitRequested);
    EXPECT_NE(message_window().find("NOT CALLED TRMNAT OR NXTCOM."), std::string::npos);
}

TEST_F(CommandInputTest, CaseOptionsAndForcedExitSwitches)
{
    vestul::TXTCAS("input");
    type("Mixed\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"Mixed"}}));
    EXPECT_THROW(vestul::TXTCAS("LOWER"), jurvak::ExitRequested);
    EXPECT_NE(message_window().find("Illegal case option: LOWER"), std::string::npos);

    EXPECT_FALSE(vestul::FRCEXT(" "));
    EXPECT_TRUE(vestul::FRCEXT("on "));
    EXPECT_TRUE(vestul::FRCEXT("XYZ"));
    EXPECT_FALSE(vestul::FRCEXT("OFF"));
}

TEST_F(CommandInputTest, SwitchingInteractionOnMidCommandLetsTheCommandReadOn)
{
    // SET GRAPHICS INPUT ON: the switch comes between two reads of one
    // command, and the next read must neither stop the program nor lose
    // the answer that follows.
    type("INPUT ON\nEND\n");
    EXPECT_EQ(read(2), (std::vector<Parameter>{{"INPUT"}, {"ON"}}));
    vestul::SETPCK(1);
    EXPECT_FALSE(vestul::TRMNAT());
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"END"}}));
    // Without a window to answer, the prompts stay on.
    EXPECT_TRUE(vestul::detail::state().prompt_output);
    int flag = -1;
    vestul::GETPCK(flag);
    EXPECT_EQ(flag, 0);
}

TEST_F(CommandInputTest, AReportPageInACommandFileTakesOnlyAnAnswerStandingNext)
{
    const std::vector<std::string> answers = {"CONTINUE", "END"};
    struct Case {
        std::string file;
        int answer;                        // 0: not asked
        std::vector<Parameter> read_next;  // what the readers read after the page
    };
    const std::vector<Case> cases = {
        // On the report's own line, where a command log writes typed answers.
        {"REPORT END\nNEXT\n", 2, {{"NEXT"}}},
        {"REPORT CONTINUE END\n", 1, {{"END"}}},
        {"REPORT NEXT\n", 0, {{"NEXT"}}},
        // On the next line only the go-on answer; an END there is the menu's.
        {"REPORT\nC\nNEXT\n", 1, {{"NEXT"}}},
        {"REPORT\n%% A NOTE\n! \nCONTINUE\n", 1, {{"EXIT"}}},
        {"REPORT\nend\n", 0, {{"END"}}},
        {"REPORT\n END END\n", 0, {{"END"}, {"END"}}},
        {"REPORT\n\nNEXT\n", 0, {{" "}, {"NEXT"}}},
        {"REPORT\nPERFORM-INCLUDE\n", 0, {{"PERFORM-INCLUDE"}}},
        {"REPORT\n", 0, {{"EXIT"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fresh_reader();
        vestul::FRCEXT("ON");
        type("");
        open_input(vestul_test::kFileUnit, "commands", c.file);
        vestul::SETCMF(vestul_test::kFileUnit, 5);
        vestul::detail::state().reading_command_word = true;
        EXPECT_EQ(read(1), (std::vector<Parameter>{{"REPORT"}}));
        vestul::detail::state().reading_command_word = false;
        EXPECT_EQ(vestul::ask_page("CONTINUE or END", answers, 1, true), c.answer);
        EXPECT_FALSE(vestul::TRMNAT());
        if (c.answer == 0) {
            // Looking twice reads no further.
            EXPECT_EQ(vestul::ask_page("CONTINUE or END", answers, 1, true), 0);
        }
        vestul::detail::state().reading_command_word = true;
        EXPECT_EQ(read(static_cast<int>(c.read_next.size())), c.read_next);
    }

    // Lines read ahead of a file are not read from another file opened on
    // the unit afterwards.
    fresh_reader();
    type("");
    open_input(vestul_test::kFileUnit, "first", "REPORT\nNEXT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"REPORT"}}));
    EXPECT_EQ(vestul::ask_page("CONTINUE or END", answers, 1, false), 0);
    open_input(vestul_test::kFileUnit, "second", "OTHER\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"OTHER"}}));
}

TEST_F(CommandInputTest, ATypedPageAnswerJoinsTheCommandsLogLine)
{
    // Also after a message waits for the log, and after the rest of the
    // typed line was passed over: the log reads back with the answer on
    // the report's line, where a command file's page takes it.
    const std::vector<std::string> answers = {"CONTINUE", "END"};
    open_log();
    type("REPORT TYPED AHEAD\nEND\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"REPORT"}}));
    vestul::LOGMSG(2, "A MESSAGE");
    EXPECT_EQ(vestul::ask_page("CONTINUE or END", answers, 1, true), 2);
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " REPORT END\n%% A MESSAGE\n");
    EXPECT_EQ(message_window().find("LEFT OVER"), std::string::npos);
}

TEST_F(CommandInputTest, WordsACommandLeavesOnItsLineAreSaidAndGiveUpACommandFile)
{
    const std::string said = "WORDS LEFT OVER AT THE END OF THE COMMAND: ";
    // Typed: said, naming them; input goes on.
    type("WRITE 10 11,'A B'\n");
    EXPECT_EQ(read(2), (std::vector<Parameter>{{"WRITE"}, {"10"}}));
    vestul::end_of_command();
    EXPECT_NE(message_window().find(said + "11,'A B'"), std::string::npos);
    EXPECT_FALSE(vestul::command_input_abandoned());
    // Nothing reads past a ";" either: every later parameter is empty.
    fresh_reader();
    type("KIND SOLID ; NAME\n");
    EXPECT_EQ(read(3), (std::vector<Parameter>{{"KIND"}, {"SOLID"}, {" "}}));
    vestul::end_of_command();
    EXPECT_NE(message_window().find(said + "NAME\r\n"), std::string::npos);

    // From a command file: said, then the file is given up at that line.
    fresh_reader();
    type("");
    open_input(vestul_test::kFileUnit, "job.JNL", "ASSEMBLY NEW 5\nWRITE 10 11\nNEXT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 10);
    EXPECT_EQ(read(5), (std::vector<Parameter>{{"ASSEMBLY"}, {"NEW"}, {"5"}, {"WRITE"}, {"10"}}));
    vestul::end_of_command();
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_TRUE(vestul::command_input_abandoned());
    const std::string window = message_window();
    const std::size_t words = window.find(said + "11");
    const std::size_t given_up = window.find("job.JNL GIVEN UP AT LINE 2;");
    ASSERT_NE(words, std::string::npos);
    ASSERT_NE(given_up, std::string::npos);
    EXPECT_LT(words, given_up);
}

TEST_F(CommandInputTest, WordsPassedOverOnPurposeOrEndedAreNotLeftOver)
{
    const std::vector<std::string> answers = {"CONTINUE", "END"};
    struct Case {
        std::string line;
        int count;  // parameters read
        std::function<void()> then;
    };
    const auto none = [] {};
    const std::vector<Case> cases = {
        {"A , ,", 1, none},
        {"A;", 1, none},
        {"A", 1, none},
        {"A .. B", 2, none},                                                // ended by ".."
        {"A B", 1, [] { vestul::skip_rest_of_line(); }},                    // PRINT, SET PRINT, DELETE
        {"A B", 1, [] { vestul::detail::state().line_mode = 2; }},          // a typed answer refused
        {"A CONTINUE,END", 1, [&] { vestul::page_answers_may_follow(answers); }},  // pages not asked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh_reader();
        type("");
        open_input(vestul_test::kFileUnit, "commands", c.line + "\nNEXT\n");
        vestul::SETCMF(vestul_test::kFileUnit, 10);
        read(c.count);
        c.then();
        vestul::end_of_command();
        EXPECT_FALSE(vestul::command_input_abandoned());
        EXPECT_EQ(message_window().find("LEFT OVER"), std::string::npos);
    }
    // A page answer is no excuse for other words beside it.
    fresh_reader();
    type("A END B\n");
    read(1);
    vestul::page_answers_may_follow(answers);
    vestul::end_of_command();
    EXPECT_NE(message_window().find("LEFT OVER AT THE END OF THE COMMAND: END B"), std::string::npos);
}

TEST_F(CommandInputTest, ASkipOverWordsEndsTheCommandFromAFileAndIsSaidWhenTyped)
{
    // TRANSLATE 2,5 0 0: the comma separates values, so the last 0 is left
    // over when the menu passes over the rest of the line.
    const std::vector<Parameter> translate = {{"TRANSLATE"}, {"2"}, {"5"}, {"0"}};
    const auto said_times = [this] {
        const std::string window = message_window();
        int times = 0;
        for (std::size_t at = window.find("LEFT OVER"); at != std::string::npos; at = window.find("LEFT OVER", at + 1))
            ++times;
        return times;
    };
    type("");
    open_input(vestul_test::kFileUnit, "job.JNL", "TRANSLATE 2,5 0 0\nNEXT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 10);
    open_log();
    EXPECT_EQ(read(4), translate);
    vestul::SKPCOM();
    EXPECT_EQ(read(1), (std::vector<Parameter>{{".."}}));
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_TRUE(vestul::command_input_abandoned());
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " TRANSLATE 2,5 0\n ..\n");
    EXPECT_NE(message_window().find("LEFT OVER AT THE END OF THE COMMAND: 0\r\n"), std::string::npos);

    // Typed: said, and the menu reads on from the next line.
    fresh_reader();
    type("TRANSLATE 2,5 0 0\nNEXT\n");
    EXPECT_EQ(read(4), translate);
    vestul::SKPCOM();
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"NEXT"}}));
    EXPECT_FALSE(vestul::command_input_abandoned());
    EXPECT_EQ(said_times(), 2);

    // On purpose: nothing said.
    fresh_reader();
    type("PRINT STATUS MORE\nNEXT\n");
    read(2);
    vestul::skip_rest_of_line();
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"NEXT"}}));
    EXPECT_EQ(said_times(), 2);
}

TEST_F(CommandInputTest, ARefusedCommandGivesUpACommandFileAndNamesTheRestWhenTyped)
{
    // From a command file: given up at the refused command's line, the rest
    // of the line going with it unsaid.
    type("");
    open_input(vestul_test::kFileUnit, "job.JNL", "ASSEMBLY OLD 1\nBOUNDARY FIXED FIXED\nNEXT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 10);
    EXPECT_EQ(read(4), (std::vector<Parameter>{{"ASSEMBLY"}, {"OLD"}, {"1"}, {"BOUNDARY"}}));
    vestul::refuse_command();
    vestul::end_of_command();
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_TRUE(vestul::command_input_abandoned());
    EXPECT_NE(message_window().find("job.JNL GIVEN UP AT LINE 2;"), std::string::npos);
    EXPECT_EQ(message_window().find("LEFT OVER"), std::string::npos);

    // Typed (the input file alike): the rest of the line is named as words
    // left over, and input goes on.
    fresh_reader();
    type("BOUNDARY FIXED FIXED\nNEXT\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"BOUNDARY"}}));
    vestul::refuse_command();
    vestul::end_of_command();
    EXPECT_FALSE(vestul::command_input_abandoned());
    EXPECT_NE(message_window().find("LEFT OVER AT THE END OF THE COMMAND: FIXED FIXED\r\n"), std::string::npos);
    vestul::detail::state().line_mode = 2;
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"NEXT"}}));
}

TEST_F(CommandInputTest, APageAnswerLineThatNoPageAskedForIsPassedOver)
{
    // A report that fit its screen asked no page question: the CONTINUE a
    // larger model's page took is passed over by the reader after it.
    const std::vector<std::string> answers = {"CONTINUE", "END"};
    struct Case {
        std::string file;
        bool from_file;
        bool report;                       // the command's report paged on the screen
        std::vector<Parameter> read_next;  // what the reader after the report reads
    };
    const std::vector<Case> cases = {
        {"REPORT\nCONTINUE\nEND\n", true, true, {{"END"}}},
        {"REPORT\n cont , END\nNEXT\n", true, true, {{"NEXT"}}},
        {"REPORT\n%% A NOTE\nCONTINUE\nCONTINUE\nEND\n", true, true, {{"END"}}},
        // Not a line of page answers, or no report: read as ever.
        {"REPORT\nEND CONTINUE\n", true, true, {{"END"}}},
        {"REPORT\nCONTINUE NEXT\n", true, true, {{"CONTINUE"}}},
        {"REPORT\nCONTINUE\n", true, false, {{"CONTINUE"}}},
        // Typed, a CONTINUE is what the user typed to the reader.
        {"REPORT\nCONTINUE\n", false, true, {{"CONTINUE"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fresh_reader();
        if (c.from_file) {
            type("");
            open_input(vestul_test::kFileUnit, "commands", c.file);
            vestul::SETCMF(vestul_test::kFileUnit, 5);
        } else {
            type(c.file);
        }
        EXPECT_EQ(read(1), (std::vector<Parameter>{{"REPORT"}}));
        if (c.report)
            vestul::page_answers_may_follow(answers);
        vestul::detail::state().line_mode = 2;
        EXPECT_EQ(read(static_cast<int>(c.read_next.size())), c.read_next);
        EXPECT_FALSE(vestul::command_input_abandoned());
    }

    // The command prompt after the report's command passes it over too; a
    // page question takes it as its answer.
    fresh_reader();
    type("");
    open_input(vestul_test::kFileUnit, "commands", "REPORT\nCONTINUE\nNEXT\nCONTINUE\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    read(1);
    vestul::page_answers_may_follow(answers);
    vestul::end_of_command();
    vestul::detail::state().reading_command_word = true;
    vestul::detail::state().line_mode = 2;
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"NEXT"}}));
    vestul::detail::state().reading_command_word = false;
    EXPECT_EQ(vestul::ask_page("CONTINUE or END", answers, 1, false), 1);
}

TEST_F(CommandInputTest, AByteOrderMarkStartingAFileIsPassedOver)
{
    const std::string mark = "\xEF\xBB\xBF";
    // A command file's first line; the same bytes later on are text.
    type("");
    open_input(vestul_test::kFileUnit, "job.JNL", mark + "READ 1\n" + mark + "X\n");
    vestul::SETCMF(vestul_test::kFileUnit, 5);
    EXPECT_EQ(read(2), (std::vector<Parameter>{{"READ"}, {"1"}}));
    EXPECT_EQ(read(1), (std::vector<Parameter>{{mark + "X"}}));
    // Terminal input (or the input file) alike; the mark takes no room of
    // the 512 characters of a line.
    fresh_reader();
    type(mark + std::string(512, 'B') + "\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{std::string(512, 'B')}}));
    EXPECT_EQ(message_window().find("LONGER THAN"), std::string::npos);
}
