/*
 * Covers the start of a run: filling and using the HELP menu, choosing where the commands come
 * from, and settling the name and status of the model file. A test usually writes its files, hands
 * the qualifiers to the argument parser, and then calls STAINP, which takes them up once and
 * switches the input; the reads that follow show which source is in use. Qualifiers and reader
 * state are shared and outlast a call, so tests that go through several cases reset both between
 * them.
 */
#include "tests/commandinput/fixture.h"

#include <array>

using vestul_test::CommandInputTest;
using vestul_test::Parameter;

namespace {

class StartupTest : public CommandInputTest {
protected:
    void SetUp() override
    {
        CommandInputTest::SetUp();
        vestul::INICOM(10, 2147483647, vestul_test::kInputUnit, vestul_test::kPromptUnit);
    }

    static void qualifiers(const std::vector<std::string>& words)
    {
        // The parser gets the program name and one single string in which all the words are joined
        // into a command line.
        const std::array<std::string, 2> argv = {"QUBRIX", jurvak::ArgWordsToCmdLine(words)};
        jurvak::ParseArgs("QUBRIX", argv);
    }

    static void register_program()
    {
        rosnak::REGVRS([](std::string& name, std::string& description, std::string& version, std::string& information,
                          std::string& remark, std::string& date) {
            name = "QUBRIX";
            description = "Superelement assembly";
            version = "9.9-01";
            information = "NONE";
            remark = "";
            date = "01-JAN-2026";
        });
        // Registers the library beside the program; the support report lists it in its own table,
        // as the VESTUL row.
        rosnak::REGVRS(vestul::VESVRS);
    }
};

}  // namespace

TEST_F(StartupTest, TheHelpMenuHoldsEachWordOnceAndAtMostTwenty)
{
    EXPECT_EQ(vestul::detail::state().help_entries,
              (std::vector<std::string>{"SUPPORT", "GENERAL-SYNTAX", "SPECIAL-KEYS", "STATUS-LIST"}));
    int status = -9;
    // The lower-case spelling shows that letter case does not make a new entry: the word counts as
    // the SUPPORT already there, and status 1 reports it.
    vestul::HLPADD(
        "support", [](std::string&) {}, status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(message_window().find("SUPPORT command already exists in HELP menu"), std::string::npos);
    // Four entries exist already, so the sixteen added here, 5 to 20, fill the menu to its limit.
    // The next one gets status 2 and the size stays at 20.
    for (int k = 5; k <= 20; ++k) {
        vestul::HLPADD(
            "EXTRA" + std::to_string(k), [](std::string&) {}, status);
        EXPECT_EQ(status, 0);
    }
    vestul::HLPADD(
        "ONE-MORE", [](std::string&) {}, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(vestul::detail::state().help_entries.size(), 20u);
    EXPECT_NE(message_window().find("Too many commands in HELP menu. Max 20 allowed"), std::string::npos);
}

TEST_F(StartupTest, HelpRunsTheChosenEntryAndOffersItAgain)
{
    register_program();
    // One answer for each of the three HLPCMD calls: the first entry by default, SPECIAL-KEYS by
    // abbreviation, and then the previous choice by default.
    type("\nSPECIAL\n\n");
    vestul::HLPCMD();  // an empty answer: SUPPORT, the first entry
    std::string window = message_window();
    EXPECT_NE(window.find("Please enclose the following information at a support request:"), std::string::npos);
    EXPECT_NE(window.find("Program          :  QUBRIX  9.9-01"), std::string::npos);
    EXPECT_NE(window.find("Impl. update     :  NONE"), std::string::npos);
    EXPECT_NE(window.find("Library      Version      Date               Implementation update"), std::string::npos);
    EXPECT_NE(window.find("VESTUL       7.1-02        2-DEC-2005"), std::string::npos);
    EXPECT_TRUE(vestul::TRMNAT() == false);
    vestul::HLPCMD();
    EXPECT_NE(message_window().find("KEY(S)   Function"), std::string::npos);
    EXPECT_NE(message_window().find("  ..     Abort the command"), std::string::npos);
    vestul::TRMNAT();
    vestul::HLPCMD();  // the empty answer now takes SPECIAL-KEYS, the last choice
    EXPECT_EQ(vestul::detail::state().last_help_choice, 3);
}

TEST_F(StartupTest, WithoutTheProgramsVersionStatusListIsNotOffered)
{
    // STATUS would be a valid abbreviation of STATUS-LIST, which is in the menu; it is refused
    // because this test does not call register_program.
    type("STATUS\n");
    vestul::HLPCMD();
    EXPECT_TRUE(vestul::TRMNAT());  // STATUS-LIST is no alternative; the tries end in a file-less way
    EXPECT_NE(message_window().find("ILLEGAL ALTERNATIVE"), std::string::npos);
}

TEST_F(StartupTest, ACommandFileIsReadOnceAndKeepsTheSpellingFoundOnDisk)
{
    write_file("steps.jnl", "FIRST\n");
    // The name is given without an extension. STAINP adds .JNL, finds the file although its
    // extension is in lower case on disk, and reports it in the disk's spelling.
    qualifiers({"/COMMAND-FILE=" + path("steps")});
    vestul::STAINP(vestul_test::kFileUnit, ".JNL");
    EXPECT_FALSE(vestul::TRMINP());
    EXPECT_NE(message_window().find("READING COMMAND INPUT FILE: " + path("steps.jnl")), std::string::npos);
    type("");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"FIRST"}}));
    vestul::RETTRM();
    // The qualifier is still set, so a STAINP that took it up again would leave the terminal and
    // make the check below fail.
    vestul::STAINP(vestul_test::kFileUnit, ".JNL");  // a second call changes nothing
    EXPECT_TRUE(vestul::TRMINP());
}

TEST_F(StartupTest, ACommandFileFollowsTheStartUpFile)
{
    write_file("later.JNL", "SECOND\n");
    open_input(vestul_test::kFileUnit, "startup.INI", "FIRST\n");
    vestul::SETCMF(vestul_test::kFileUnit, 100000);
    qualifiers({"/COMMAND-FILE=" + path("later.JNL")});
    // A start-up file is being read at this point, so the command file has to wait until that one
    // is used up.
    vestul::STAINP(vestul_test::kFileUnit, ".JNL");
    type("THIRD\n");
    EXPECT_EQ(read(3), (std::vector<Parameter>{{"FIRST"}, {"SECOND"}, {"THIRD"}}));
    const std::string window = message_window();
    const std::size_t end_note = window.find("END OF COMMAND INPUT FILE");
    ASSERT_NE(end_note, std::string::npos);
    // The step from the start-up file to the command file goes unannounced: there is a single end
    // note, and it comes after SECOND.
    EXPECT_EQ(window.find("END OF COMMAND INPUT FILE", end_note + 1), std::string::npos);
    EXPECT_LT(window.find("SECOND"), end_note);
}

TEST_F(StartupTest, ARefusedAnswerInTheStartUpFileGivesUpInputAndSaysTheCommandFileIsNotRead)
{
    write_file("later.JNL", "SECOND\n");
    open_input(vestul_test::kFileUnit, "startup.INI", "FIRST\nNEXT\n");
    vestul::SETCMF(vestul_test::kFileUnit, 100000);
    qualifiers({"/COMMAND-FILE=" + path("later")});
    vestul::STAINP(vestul_test::kFileUnit, ".JNL");
    type("TYPED\n");
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"FIRST"}}));
    EXPECT_FALSE(vestul::command_input_abandoned());
    vestul::NEWTRY(1);  // FIRST refused
    EXPECT_TRUE(vestul::TRMINP());
    EXPECT_TRUE(vestul::command_input_abandoned());
    EXPECT_NE(message_window().find("COMMAND INPUT FILE NOT READ: " + path("later.JNL")), std::string::npos);
    // Once input is abandoned a read delivers the abort sign, even though TYPED is waiting at the
    // terminal.
    EXPECT_EQ(read(1), (std::vector<Parameter>{{".."}})) << "the command ends";
}

TEST_F(StartupTest, ACommandFileOrInputFileThatCannotBeOpenedGivesUpInput)
{
    struct Case {
        const char* qualifier;
        const char* said;
    };
    const Case cases[] = {
        {"/COMMAND-FILE=", "COMMAND INPUT FILE NOT FOUND: "},
        {"/INPUT-FILE=", "INPUT FILE NOT FOUND: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualifier);
        // Both resets are needed in each pass: the qualifier of the previous case would still be
        // set, and its failure would have left the input abandoned.
        vestul::reset_for_tests();
        jurvak::reset_qualifiers_for_tests();
        qualifiers({c.qualifier + path("missing")});
        vestul::STAINP(vestul_test::kFileUnit, ".JNL");
        EXPECT_TRUE(vestul::TRMINP());
        EXPECT_TRUE(vestul::command_input_abandoned());
        EXPECT_NE(message_window().find(c.said), std::string::npos);
    }
}

TEST_F(StartupTest, TheStartCommandFileIsNamedAsStainpWillOpenIt)
{
    qualifiers({"/COMMAND-FILE=job.jnl"});
    // An extension typed by the user is replaced by the one passed in, so job.jnl becomes job.JNL.
    EXPECT_EQ(vestul::start_command_file(".JNL"), "job.JNL");
    qualifiers({"/COMMAND-FILE=job", "/INPUT-FILE=answers"});
    EXPECT_EQ(vestul::start_command_file(".JNL"), "") << "the input file wins";
    // Drops the input file qualifier, which would otherwise take precedence over the command file
    // in the STAINP call below.
    jurvak::reset_qualifiers_for_tests();
    qualifiers({"/COMMAND-FILE=job"});
    vestul::STAINP(vestul_test::kFileUnit, ".JNL");
    EXPECT_EQ(vestul::start_command_file(".JNL"), "") << "the start-up input has been taken";
}

TEST_F(StartupTest, AnInputFileBecomesTheTerminalAndSwitchesTheForcedExitOff)
{
    write_file("batch", "FROM BATCH\n");
    qualifiers({"/INPUT-FILE=" + path("batch"), "/FORCED-EXIT"});
    EXPECT_TRUE(vestul::FRCEXT(" "));
    vestul::STAINP(vestul_test::kFileUnit, ".JNL");
    EXPECT_FALSE(vestul::FRCEXT(" "));
    EXPECT_EQ(read(1), (std::vector<Parameter>{{"FROM"}}));
    EXPECT_NE(message_window().find("INPUT FILE FOUND: " + path("batch")), std::string::npos);
}

TEST_F(StartupTest, TheHashCommandRunsSoManyCommandsOrReturnsToTheTerminal)
{
    vestul::RUNCMF(vestul_test::kFileUnit);
    EXPECT_NE(message_window().find("NO COMMAND INPUT FILE IS OPEN"), std::string::npos);

    open_input(vestul_test::kFileUnit, "commands", "A\n");
    // Called from the terminal, RUNCMF asks how many commands to run; called while the file is
    // being read, it goes back to the terminal.
    type("3\n");
    vestul::RUNCMF(vestul_test::kFileUnit);
    // The count is one more than the 3 typed, just as a count of 2 given to SETCMF runs a single
    // command before the step prompt.
    EXPECT_EQ(vestul::detail::state().command_count, 4);
    vestul::RUNCMF(vestul_test::kFileUnit);  // "#" inside the file
    EXPECT_TRUE(vestul::TRMINP());
}

TEST_F(StartupTest, ModelFileQualifiersAnswerOnlyTheFirstTime)
{
    qualifiers({"/PREFIX=/models/", "/STATUS=N"});
    std::string prefix = "OLDPREFIX";
    std::string name = "QUBRIX";
    std::string status = "OLD";
    int from = -1;
    int code = -1;
    vestul::ASKDBF(" ", prefix, name, status, from, code);
    // The flag is 1 when the qualifiers gave the answers, and no prompt appears. In the second
    // call it is 0, although the same qualifiers are still set, and the typed lines are used. The
    // abbreviated N has been turned into NEW.
    EXPECT_EQ(from, 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(std::string(vestul::detail::trimmed(prefix)), "/models/");
    EXPECT_EQ(name, "QUBRIX");
    EXPECT_EQ(status, "NEW");
    EXPECT_TRUE(prompts().empty());

    // Asked the second time: an empty status answer is OLD, never NEW.
    type("\nOTHER\n\n");
    vestul::ASKDBF(" ", prefix, name, status, from, code);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(std::string(vestul::detail::trimmed(name)), "OTHER");
    EXPECT_EQ(status, "OLD");
    EXPECT_NE(prompts().find(" Database File Status? /OLD/ "), std::string::npos);
}

TEST_F(StartupTest, AStatusOtherThanOldOrNewIsRefused)
{
    qualifiers({"/STATUS=UNKNOWN"});
    std::string prefix;
    std::string name;
    // Neither a valid status nor the expected one, so OLD can only have been written by ASKDBF.
    std::string status = "garbage";
    int from = 0;
    int code = 0;
    vestul::ASKDBF(" ", prefix, name, status, from, code);
    EXPECT_EQ(status, "OLD");
    EXPECT_NE(message_window().find("STATUS MUST BE OLD OR NEW: UNKNOWN"), std::string::npos);
}

// In a batch run a confirmed abort ends the command input: the command file
// is given up at its line, and every later command read finds the input
// ended without reading; without the forced exit it only leaves the file.
TEST_F(StartupTest, AnAbortInABatchRunEndsItsCommandInput)
{
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "batch" : "at the terminal");
        if (!batch) {  // a fresh reader
            TearDown();
            vestul::reset_for_tests();
            platform::reset_shell_for_tests();  // a message window without the first case's lines
            SetUp();
        }
        jurvak::reset_qualifiers_for_tests();
        qualifiers(batch ? std::vector<std::string>{"/FORCED-EXIT"} : std::vector<std::string>{});
        EXPECT_EQ(vestul::batch_input(), batch);
        type("TYPED\n");
        open_input(vestul_test::kFileUnit, "commands", "ONE TWO\nTHREE\n");
        vestul::SETCMF(vestul_test::kFileUnit, 5);
        const std::vector<std::string> words = {"ONE", "THREE", "TYPED", "EXIT"};
        int index = 0;
        vestul::NXTCOM(index, "#", words, 4);
        ASSERT_EQ(index, 1);
        ASSERT_FALSE(vestul::TRMNAT());
        shell->pending_aborts = 1;
        EXPECT_TRUE(vestul::TRMNAT());
        EXPECT_EQ(vestul::input_interrupted(), batch);
        EXPECT_EQ(vestul::command_input_abandoned(), batch);
        EXPECT_EQ(message_window().find("GIVEN UP AT LINE 1;") != std::string::npos, batch);
        vestul::NXTCOM(index, "#", words, 4);
        // Without the forced exit the abort leaves the file, THREE is skipped, and the terminal's
        // TYPED is matched as word 3. In the batch run the same line stays unread and the index is
        // -1.
        EXPECT_EQ(index, batch ? -1 : 3) << "after a batch interrupt nothing more is read";
    }
}
