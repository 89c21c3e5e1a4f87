#include "foundation/utility/jurvak.h"
#include "tests/commandinput/fixture.h"

#include <cerrno>

using vestul_test::CommandInputTest;
using vestul_test::Parameter;

TEST(NeedqtTest, QuotesWhatWouldNotReadBackAsItself)
{
    vestul::reset_for_tests();
    struct Case {
        std::string text;
        bool quote;
    };
    const Case cases[] = {
        {"BOUNDARY", false}, {"A-B.C", false},    {"12.5", false}, {"", true},     {"   ", true},  {"A B", true},
        {"  LEAD", false},   {"TRAIL   ", false}, {"A$B", true},   {"X..Y", true}, {"A;B", true},  {"A,B", true},
        {"WHY?", true},      {"IT'S", true},      {"!RM", true},   {"%C", true},   {"A\tB", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vestul::NEEDQT(c.text), c.quote);
    }
}

TEST_F(CommandInputTest, FullWordsAndDefaultsReplaceWhatWasTyped)
{
    open_log();
    type("bo,fi,, 'x'\n");
    read(4);
    // The reader puts the full words and the default in place, one by one.
    vestul::detail::State& s = vestul::detail::state();
    s.log_line = "BO";
    s.parameter_start = 0;
    s.complete_length = 2;
    vestul::FULLOG("BOUNDARY");
    EXPECT_EQ(vestul::log_line(), "BOUNDARY");
    s.log_line += ",FI";
    s.parameter_start = 9;
    s.complete_length = 11;
    vestul::FULLOG("FIXED   ");
    EXPECT_EQ(vestul::log_line(), "BOUNDARY FIXED");
    s.log_line += ",";
    s.parameter_start = 15;
    s.complete_length = 15;
    vestul::FULLOG("TWO WORDS");
    EXPECT_EQ(vestul::log_line(), "BOUNDARY FIXED 'TWO WORDS'");
    s.log_line += ",";
    s.parameter_start = static_cast<int>(s.log_line.size());
    s.complete_length = s.parameter_start;
    vestul::FULLOG("'ALREADY ''QUOTED'''");
    EXPECT_EQ(vestul::log_line(), "BOUNDARY FIXED 'TWO WORDS' 'ALREADY ''QUOTED'''");
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " BOUNDARY FIXED 'TWO WORDS' 'ALREADY ''QUOTED'''\n");
}

TEST_F(CommandInputTest, TheLogReadsBackAsTheSameParameters)
{
    vestul::TXTCAS("INPUT");
    open_log();
    // Texts as readers hand them over: one already in quotes stays as it is,
    // and tabs are blanks in any input line.
    const std::string already_quoted = "'a ''b'''";
    const std::vector<std::string> values = {
        "Plain",
        "two words",
        "a,b",
        "why?",
        "it's",
        "!rm -rf x",
        "%comment",
        " ",
        "",
        "$dollar",
        "dots..",
        "semi;colon",
        already_quoted,
        std::string(300, 'L'),
        "!" + std::string(300, 'M'),
    };
    std::string line = "CMD";
    line.append(values.size(), ',');
    type(line + "\n");
    int help = 0;
    vestul::GETPAR("P", help);
    vestul::TRMNAT();
    for (const std::string& value : values) {
        vestul::detail::state().line_mode = 0;
        vestul::GETPAR("P", help);
        ASSERT_EQ(vestul::parameter(), " ");
        vestul::FULLOG(value);
        ASSERT_FALSE(vestul::TRMNAT());
    }
    vestul::WRTLOG();
    const std::string log = log_file();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);  // the long values forced a second record

    fresh_reader();
    vestul::TXTCAS("INPUT");
    type(log);
    std::vector<Parameter> expected = {{"CMD"}};
    for (const std::string& value : values)
        expected.push_back({value == " " || value.empty() ? " " : value == already_quoted ? "a 'b'" : value});
    EXPECT_EQ(read(static_cast<int>(expected.size())), expected);
}

TEST_F(CommandInputTest, ARecordNeverBeginsWithAShellOrCommentKey)
{
    open_log();
    vestul::detail::State& s = vestul::detail::state();
    s.log_line = " !X' 'Y %Z";
    s.complete_length = static_cast<int>(s.log_line.size());
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), "  '!X Y' %Z\n");
}

TEST_F(CommandInputTest, MessageCommentsFollowTheCommandAndOnlyWhileLogged)
{
    open_log();
    vestul::detail::State& s = vestul::detail::state();
    s.log_line = "ONE";
    s.complete_length = 3;
    vestul::LOGMSG(2, "first message" + std::string(100, 'x'));
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " ONE\n%% first message" + std::string(64, 'x') + "\n");

    vestul::LOGCOF();
    s.log_line = "TWO";
    s.complete_length = 3;
    vestul::LOGMSG(2, "not logged");
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " ONE\n%% first message" + std::string(64, 'x') + "\n");
    // The command was shown where it was read; writing the log shows nothing again.
    EXPECT_EQ(message_window().find("TWO\r\n"), std::string::npos);
}

// The messages of a refused answer go with the answer, however many lines
// they have: the command is logged on one line, as the log read again
// (which never meets the refusal) logs it.
TEST_F(CommandInputTest, ARefusalSayingSixLinesLeavesTheCommandWhole)
{
    std::string logs[2];
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        fresh_reader();
        open_log();
        type(refused ? "BOUNDARY\nBAD\nFIXED\n" : "BOUNDARY\nFIXED\n");
        read(1);
        if (refused) {
            read(1);
            for (int k = 1; k <= 6; ++k)
                vestul::LOGMSG(2, "REFUSED, LINE " + std::to_string(k));
            vestul::NEWTRY(1);
        }
        read(1);
        vestul::LOGMSG(2, "DONE");
        vestul::WRTLOG();
        logs[refused ? 1 : 0] = log_file();
    }
    EXPECT_EQ(logs[0], " BOUNDARY FIXED\n%% DONE\n");
    EXPECT_EQ(logs[1], logs[0]);
}

// A command whose line cannot be logged is not run: the failure is said,
// logging stays off and the run stops (the windup then saves the commands
// before it). While the windup runs, the log is only given up.
TEST_F(CommandInputTest, AFailedLogWriteIsSaidAndStopsTheRunOutsideTheWindup)
{
    for (const bool winding_up : {false, true}) {
        SCOPED_TRACE(winding_up ? "in the windup" : "in a command");
        platform::OpenRequest request;
        request.path = "/dev/full";
        request.disposition = platform::Disposition::Old;
        ASSERT_EQ(platform::open_unit(vestul_test::kLogUnit, request), 0);
        vestul::SETLOG(vestul_test::kLogUnit);
        vestul::LOGCON();
        vestul::detail::State& s = vestul::detail::state();
        s.log_line = "CMD";
        s.complete_length = 3;
        if (winding_up) {
            jurvak::SWNDUP();
            EXPECT_NO_THROW(vestul::WRTLOG());
            jurvak::CWNDUP();
        } else {
            EXPECT_ANY_THROW(vestul::WRTLOG());
        }
        EXPECT_NE(message_window().find("     FAILED TO WRITE ON LOG FILE\r\n"), std::string::npos);
        EXPECT_TRUE(vestul::log_write_failed());
        EXPECT_FALSE(s.log_open);
        vestul::LOGCON();
        EXPECT_FALSE(s.log_open);
        platform::close_unit(vestul_test::kLogUnit);
    }
}

// Lines logged before a command (an opening note) that fail when they are
// handed to the system at the command's start are a failed log write like
// any other: said, and the run stops; the log ends with the last line
// written whole.
TEST_F(CommandInputTest, ALogWriteThatFailsAtACommandsStartStopsTheRun)
{
    open_log();
    ASSERT_EQ(platform::write_line(vestul_test::kLogUnit, "%% WHOLE"), 0);
    ASSERT_EQ(platform::flush_unit(vestul_test::kLogUnit), 0);
    ASSERT_EQ(platform::write_line(vestul_test::kLogUnit, "%% OPENED DATE: LOST"), 0);
    platform::fail_system_call(platform::SystemCall::Write, EIO);
    EXPECT_ANY_THROW(vestul::detail::hand_log_to_system());
    EXPECT_NE(message_window().find("     FAILED TO WRITE ON LOG FILE\r\n"), std::string::npos);
    EXPECT_TRUE(vestul::log_write_failed());
    EXPECT_EQ(log_file(), "%% WHOLE\n");
}

TEST_F(CommandInputTest, PickedValuesAreLoggedAsIfTyped)
{
    vestul::detail::State& s = vestul::detail::state();
    s.log_line = "ZOOM";
    vestul::PUTPAR("  12.5 rest");
    EXPECT_EQ(vestul::log_line(), "ZOOM 12.5");
    EXPECT_EQ(s.complete_length, 9);
    vestul::PUTPAR("   ");
    EXPECT_EQ(vestul::log_line(), "ZOOM 12.5");
}

TEST_F(CommandInputTest, NewtryWithdrawsWholeParametersQuotedOnesIncluded)
{
    struct Case {
        std::string line;
        int read;
        int dropped;
        std::string log;
    };
    const Case cases[] = {
        {"CMD A B", 3, 1, "CMD A"},     {"CMD A 'B C'", 3, 2, "CMD"}, {"CMD 'X Y' Z", 3, 2, "CMD"},
        {"CMD 'IT''S' Z", 3, 2, "CMD"}, {"CMD,,X", 3, 2, "CMD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fresh_reader();
        type(c.line + "\nNEXT\n");
        read(c.read);
        vestul::NEWTRY(c.dropped);
        EXPECT_EQ(vestul::log_line(), c.log);
        EXPECT_EQ(vestul::detail::state().line_mode, 2);         // at the terminal the rest of the line goes
        EXPECT_THROW(vestul::NEWTRY(1), jurvak::ExitRequested);  // twice without a read
    }
}

TEST_F(CommandInputTest, ALongCommandGoesOnInRecordsThatReadBackAsLines)
{
    // 504 characters of values and a last parameter whose full word brings
    // the command to 512 characters: one blank more would not read back.
    open_log();
    std::string line = "LISTWORD";
    std::vector<Parameter> expected = {{"LISTWORD"}};
    for (int k = 0; k < 62; ++k) {
        const std::string value = std::to_string(1000000 + k);
        line += ' ' + value;
        expected.push_back({value});
    }
    line += " X";
    type(line + "\n");
    read(static_cast<int>(expected.size()) + 1);
    vestul::FULLOG("XXXXXXX");
    expected.push_back({"XXXXXXX"});
    vestul::WRTLOG();
    const std::string log = log_file();
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = log.find('\n', start);
        EXPECT_LE(end - start, 512u);
        start = end + 1;
    }

    fresh_reader();
    type(log);
    EXPECT_EQ(read(static_cast<int>(expected.size())), expected);
}

// A record is one blank and at most 511 characters of the log line, so a
// parameter of 512 characters cannot be logged whole: it is refused and the
// command ends, logged as ended.
TEST_F(CommandInputTest, AParameterTooLongForTheLogEndsTheCommand)
{
    open_log();
    type("NAME\n" + std::string(512, 'B') + "\nNEXT\n");
    const std::vector<Parameter> expected = {{"NAME"}, {std::string(512, 'B')}};
    EXPECT_EQ(read(3), expected);
    EXPECT_TRUE(vestul::TRMNAT());
    EXPECT_NE(message_window().find("PARAMETER TOO LONG FOR THE COMMAND LOG"), std::string::npos);
    vestul::WRTLOG();
    EXPECT_EQ(log_file(), " NAME\n ..\n");
}

// However a command ends (tries used up, a confirmed abort, a refusal after
// part of it was written), the log ends it with ".." where the run ended it,
// and the answer that was not acted upon leaves no trace.
TEST_F(CommandInputTest, ACommandEndedOtherThanByDotsIsLoggedAsEndedThere)
{
    const std::vector<std::string> kinds = {"FREE", "FIXED"};
    struct Case {
        std::string name;
        std::string typed;
        std::string log;
    };
    const Case cases[] = {
        {"tries used up", "CMD\nFREE\nX\nY\nZ\nNEXT\n", " CMD FREE ..\n"},
        {"abort after an answer", "CMD\nFREE\nFIXED\nNEXT\n", " CMD FREE ..\n"},
        {"abort after the command word", "CMD\nNEXT\n", ""},
        {"refused after a written part", "CMD\nFREE\nFIXED\nNEXT\n", " CMD FREE\n ..\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_reader();
        vestul::detail::state().tries = 3;
        const std::string log_name = "log " + c.name;
        open_output(vestul_test::kLogUnit, log_name);
        vestul::SETLOG(vestul_test::kLogUnit);
        vestul::LOGCON();
        type(c.typed);
        const std::vector<std::string> words = {"CMD"};
        int index = 0;
        vestul::NXTCOM(index, "#", words, 1);
        ASSERT_EQ(index, 1);
        if (c.name == "abort after the command word") {
            shell->pending_aborts = 1;
            EXPECT_TRUE(vestul::TRMNAT());
        } else {
            EXPECT_FALSE(vestul::TRMNAT());
            vestul::NXTALT(index, 1, "KIND", kinds, 2);
            EXPECT_FALSE(vestul::TRMNAT());
            if (c.name == "refused after a written part")
                vestul::WRTLOG();  // a skip to ";" writes what was read so far
            vestul::NXTALT(index, 1, "KIND", kinds, 2);
            if (c.name == "abort after an answer") {
                shell->pending_aborts = 1;
                EXPECT_TRUE(vestul::TRMNAT());
            } else if (c.name == "refused after a written part") {
                EXPECT_FALSE(vestul::TRMNAT());
                vestul::take_back_and_end();
                EXPECT_TRUE(vestul::TRMNAT());
            } else {
                EXPECT_TRUE(vestul::TRMNAT());
            }
        }
        vestul::NXTCOM(index, "#", words, 1);  // writes the ended command
        platform::flush_unit(vestul_test::kLogUnit);
        EXPECT_EQ(read_file(log_name), c.log);
    }
}

TEST_F(CommandInputTest, NewtrySteppingBackToTheLineStartDropsTheWholeParameter)
{
    // "CMD" was written already; the two answers after it are taken back.
    type("CMD\nOLD 4\nNEXT\n");
    read(1);
    vestul::WRTLOG();
    read(2);
    ASSERT_EQ(vestul::log_line(), "OLD 4");
    vestul::NEWTRY(2);
    EXPECT_EQ(vestul::log_line(), "");
    EXPECT_EQ(vestul::detail::state().line_mode, 2);  // asked again on a new line
}

// What is not in the log must not shape it: a "%%" line and an empty answer
// at the command prompt leave the log as if they were not there, and a
// blank never starts a log record.
TEST_F(CommandInputTest, UnloggedLinesDoNotBreakTheLogLine)
{
    open_log();
    type("CMD\n%% not logged\nFREE ; FIXED\n\n,\nCMD FREE\n");
    const std::vector<std::string> words = {"CMD"};
    const std::vector<std::string> kinds = {"FREE", "FIXED"};
    int index = 0;
    vestul::NXTCOM(index, "#", words, 1);
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::NXTALT(index, 1, "KIND", kinds, 2);
    EXPECT_FALSE(vestul::TRMNAT());
    vestul::SKPCOM();
    vestul::NXTALT(index, 1, "KIND", kinds, 2);
    EXPECT_FALSE(vestul::TRMNAT());
    for (int k = 0; k < 2; ++k) {
        vestul::NXTCOM(index, "#", words, 1);  // the empty answers
        EXPECT_TRUE(vestul::TRMNAT());
    }
    vestul::NXTCOM(index, "#", words, 1);
    EXPECT_EQ(log_file(), " CMD FREE\n FIXED\n");
}
