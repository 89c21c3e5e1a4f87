// The sub-modelling task's dialogue on typed answers: the scope list and
// its flag, LIST, the SET items and their refusals, and how TASK and the
// task's loop end. RUN and the data input file are tested in whole runs
// with a stand-in program (tests/e2e/submodelling_test.sh).

#include "application_fixture.h"

#include "application/application.h"
#include "application/state.h"
#include "commandinput/vestul.h"
#include "platform/units.h"
#include "tests/support/files.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using support::TempDir;
using Entries = std::vector<std::array<int, 2>>;

// The settings that settings() returns outlive a run: type() resets only the command input, so a
// second run_task() in a test starts from what the first one left. Tests that need the starting
// values again call application::SMDEFS() first.
class SubModellingTest : public ApplicationTest {
protected:
    // The task's loop on the typed answers, read as from the terminal;
    // what it said is in output_.
    void run_task(const std::string& answers, bool keep_case = false)
    {
        type(
            answers, [this] { application::SMCMDS(task_, exit_flag_); }, keep_case);
    }

    // Writes the answers to a file, opens it on the unit that INICOM was given as input, and calls
    // f while standard output is captured. The reset has to come before INICOM and TXTCAS, since
    // it would wipe out what they set. A failed open returns from this function only: f is not
    // called, output_ keeps the text of the previous run, and the test itself goes on.
    void type(const std::string& answers, const std::function<void()>& f, bool keep_case = false)
    {
        const std::string file = (dir_.path() / "answers").string();
        std::ofstream(file, std::ios::binary) << answers;
        vestul::reset_for_tests();  // each run of answers on a fresh command input
        vestul::INICOM(10, 10000000, kInput, 6);
        if (keep_case)
            vestul::TXTCAS("INPUT");  // the folder's name as it is
        platform::OpenRequest request;
        request.path = file;
        request.disposition = platform::Disposition::Old;
        ASSERT_EQ(platform::open_unit(kInput, request), 0);
        // Capturing starts after the set-up, so output_ holds only what was printed during f.
        testing::internal::CaptureStdout();
        f();
        output_ = testing::internal::GetCapturedStdout();
        vestul::reset_for_tests();
    }

    bool said(const std::string& text) const { return output_.find(text) != std::string::npos; }

    // A reference to the live state, so a test can also set a value through it before it calls the
    // program.
    static application::detail::SubModelling& settings() { return application::detail::state().sub_modelling; }

    static constexpr int kInput = 21;
    TempDir dir_;
    // Both start at values that no test here expects back (tasks are 1 and 2, exit flags 0 and 1),
    // so a command that left them unset would be noticed.
    int task_ = 0;
    int exit_flag_ = -1;
    std::string output_;
};

TEST_F(SubModellingTest, TheScopeListHoldsTheExceptionsOfItsFlag)
{
    struct Case {
        const char* answers;  // after DEFINE SCOPE SUPER-ELEMENT
        // Tells how to read the list: when true, selected holds the super-elements left out of the
        // scope; when false, it holds the only ones in it.
        bool scope_all;
        Entries selected;
        const char* message;
    };
    // In the third case EXCLUDE ALL turns the flag off with an empty list, INCLUDE adds {5, 1} and
    // {7, 2}, and EXCLUDE then takes {5, 1} out again, leaving {7, 2}. With the flag on the roles
    // swap: EXCLUDE adds to the list, and INCLUDE ALL empties it.
    const Case cases[] = {
        {"EXCLUDE 5 1 6 2 END END", true, {{5, 1}, {6, 2}}, ""},
        {"EXCLUDE ALL END INCLUDE 5 1 END END", false, {{5, 1}}, ""},
        {"EXCLUDE ALL END INCLUDE 5 1 7 2 END EXCLUDE 5 1 END END", false, {{7, 2}}, ""},
        {"INCLUDE ALL END EXCLUDE 5 1 END INCLUDE ALL END END", true, {}, ""},
        {"EXCLUDE 5 1 5 1 END END", true, {{5, 1}}, "This super-element has already been defined"},
        {"EXCLUDE 5 1 END INCLUDE 6 1 END END", true, {{5, 1}}, "This super-element has not been selected previously"},
        {"EXCLUDE 0\n3 4 END END", true, {{3, 4}}, "Super-element type number must be given positive"},
        {"INCLUDE 5\nEND END", true, {}, "All super-elements are already defined in scope."},
        {"EXCLUDE ALL 5\nEND INCLUDE 2 2 END END", false, {{2, 2}}, "No super-elements are defined in scope."},
        // END with an empty scope asks again.
        {"EXCLUDE ALL END END INCLUDE 8 9 END END", false, {{8, 9}}, "No super-elements are included in scope\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        // Without this the list and flag of the previous case would carry over into the next.
        application::SMDEFS();
        run_task(std::string("DEFINE SCOPE SUPER-ELEMENT ") + c.answers + "\nEXIT\n");
        EXPECT_EQ(settings().scope_all, c.scope_all);
        EXPECT_EQ(settings().selected, c.selected);
        // An empty message means that nothing is looked for, not that nothing was printed.
        if (*c.message != '\0') {
            EXPECT_TRUE(said(c.message)) << output_;
        }
        // The flag is 1 because the task's loop itself read EXIT, so the scope dialogue had given
        // control back after its last END.
        EXPECT_EQ(exit_flag_, 1);
    }
}

TEST_F(SubModellingTest, ListSaysWhatTheScopeHolds)
{
    struct Case {
        const char* answers;
        std::vector<std::string> lines;
    };
    // The numbers are right-aligned under their headings: type 4 has one more blank before it than
    // type 12, so both end in the same column.
    const Case cases[] = {
        {"LIST", {"All super-elements are included in scope.\n"}},
        {"EXCLUDE 12 3 END LIST",
         {"All super-elements are included in scope, except:", "Super-element   type:     index:",
          "                    12          3"}},
        {"EXCLUDE ALL END INCLUDE 4 2 END LIST",
         {"The following super-elements are included in scope:", "                     4          2"}},
        {"EXCLUDE ALL END LIST", {"No super-elements are included in scope.\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        application::SMDEFS();
        // LIST does not close the scope dialogue, so the line with two dots leaves it. END would
        // not do for the last case, because an empty scope makes it ask again.
        run_task(std::string("DEFINE SCOPE SUPER-ELEMENT ") + c.answers + "\n..\nEXIT\n");
        for (const std::string& line : c.lines)
            EXPECT_TRUE(said(line)) << output_;
    }
}

TEST_F(SubModellingTest, TheListTakesNoMoreThanAThousandEntries)
{
    std::string answers = "DEFINE SCOPE SUPER-ELEMENT EXCLUDE";
    // The entries are {1, 1} to {1, 1001}, all different, so the last one is refused for the limit
    // and not as a duplicate.
    for (int k = 1; k <= 1001; ++k)
        answers += "\n1 " + std::to_string(k);  // a line of its own: lines are at most 512 characters
    // Under EXCLUDE the list holds exceptions, so INCLUDE 1 1 removes the first entry. That leaves
    // {1, 2} to {1, 1000}.
    answers += "\nEND INCLUDE 1 1 END END\nEXIT\n";
    run_task(answers);
    EXPECT_TRUE(said("No more than 1000 super-elements can be listed in the scope"));
    // Must stop the test on failure, since front() and back() below need a list that is not empty.
    ASSERT_EQ(settings().selected.size(), 999U);  // 1000 kept, then one taken out
    EXPECT_EQ(settings().selected.front(), (std::array<int, 2>{1, 2}));
    EXPECT_EQ(settings().selected.back(), (std::array<int, 2>{1, 1000}));
}

TEST_F(SubModellingTest, SetItemsKeepWhatTheyAccept)
{
    // A refused value is asked for again, so the line after it answers the same question: -1 is
    // refused as tolerance and the 0 is taken. An empty line accepts the default offered.
    run_task("SET COORDINATE-TOLERANCE -1\n0\n"
             "SET MATCH NODE\nSET MATCH\n\n"
             "SET MIX-3-6-DOF\n\n"
             "SET GLOBAL-RESULTS-FILE '' ''\nRESULT\n"
             "SET SUB-MODEL-INTERFACE-FILE PRE\n\nEXIT\n");
    EXPECT_TRUE(said("Coordinate tolerance must be given positive"));
    EXPECT_TRUE(said("No name specified, blank is illegal"));
    EXPECT_EQ(settings().coordinate_tolerance, 0.0F);
    EXPECT_EQ(settings().match, 2);       // the default offered is the current value
    EXPECT_EQ(settings().mixed_dofs, 2);  // the default offered is the other value
    EXPECT_EQ(settings().results_prefix, "");
    EXPECT_EQ(settings().results_name, "RESULT");
    EXPECT_EQ(settings().submodel_prefix, "PRE");
    EXPECT_EQ(settings().submodel_name, "T1");

    // Relies on the 2 left by the run above: the empty line takes the other value, which is now 1.
    run_task("SET MIX-3-6-DOF\n\nEXIT\n");
    EXPECT_EQ(settings().mixed_dofs, 1);
}

TEST_F(SubModellingTest, TaskSaysWhetherItSwitchesAndTheLoopEndsAccordingly)
{
    // The first TASK names the task already running, so the loop goes on. The second one switches,
    // which ends the loop with exit flag 0 and leaves the SET line unread.
    run_task("TASK SUB-MODELLING\nTASK ASSEMBLY\nSET MATCH NODE\n");
    EXPECT_TRUE(said("No change in task requested."));
    EXPECT_FALSE(said("Task ASSEMBLY is kept"));
    EXPECT_TRUE(said("Task is switched to ASSEMBLY"));
    EXPECT_EQ(task_, 1);
    EXPECT_EQ(exit_flag_, 0);
    EXPECT_EQ(settings().match, 1);  // the loop ended before SET

    // task_ still holds 1 from the run above, so getting 2 back shows that the loop sets the task
    // itself and doesn't just leave the caller's value.
    run_task("EXIT\nSET MATCH NODE\n");
    EXPECT_EQ(task_, 2);
    EXPECT_EQ(exit_flag_, 1);
    EXPECT_EQ(settings().match, 1);

    // TSKCMD takes the current task and changes it in place. Starting from 1, ASSEMBLY is no
    // change.
    int task = 1;
    type("ASSEMBLY\n", [&] { application::TSKCMD(task); });
    EXPECT_TRUE(said("No change in task requested."));
    EXPECT_TRUE(said("Task ASSEMBLY is kept"));
    EXPECT_EQ(task, 1);
    type("\n", [&] { application::TSKCMD(task); });  // the default is the other task
    EXPECT_TRUE(said("Task is switched to SUB-MODELLING"));
    EXPECT_EQ(task, 2);
}

TEST_F(SubModellingTest, CommandInputFileOpensAnotherFileThanTheCommandLog)
{
    // Model name and journal extension together name the command log, JOB.JNL, which is why the
    // answer JOB is refused below.
    application::PUTC(application::setting::kModelName, "JOB");
    application::PUTC(application::setting::kJournalExtension, ".JNL");
    std::ofstream(dir_.path() / "SUB.JNL") << "SET MATCH NODE\n";
    // The slash belongs to the prefix, and the extension is not typed: the answer SUB finds
    // SUB.JNL.
    const std::string prefix = dir_.path().string() + "/";

    run_task("SET COMMAND-INPUT-FILE '" + prefix + "' JOB\nMATCH NODE\nEXIT\n", true);
    EXPECT_TRUE(said("COMMAND-INPUT-FILE IS SAME AS COMMAND-LOG-FILE"));
    EXPECT_EQ(settings().match, 2);  // "Set" was asked again
    int open = 0;
    application::GETI(application::setting::kCommandInputOpen, open);
    EXPECT_EQ(open, 0);

    // As after the first refusal, the next line goes without SET, because the item is asked for
    // again.
    run_task("SET COMMAND-INPUT-FILE '" + prefix + "' MISSING\nMIX-3-6-DOF ON\nEXIT\n", true);
    EXPECT_TRUE(said("ERROR WHEN OPENING")) << output_;
    EXPECT_EQ(settings().mixed_dofs, 2);

    run_task("SET COMMAND-INPUT-FILE '" + prefix + "' SUB\nEXIT\n", true);
    application::GETI(application::setting::kCommandInputOpen, open);
    EXPECT_EQ(open, 1);
    std::string name;
    application::GETC(application::setting::kCommandInputFile, name, 3);
    EXPECT_EQ(name, "SUB");
    int iostat = 0;
    // An accepted file stays open when the loop ends, so the test closes it on the unit the
    // settings hold.
    jurvak::CLSJOU(application::detail::geti(application::setting::kCommandInputUnit), iostat);
}

// RUN in a folder of its own, with no program to be found.
class RunTest : public SubModellingTest {
protected:
    void SetUp() override
    {
        SubModellingTest::SetUp();
        // The run writes its files under bare names, so the test moves into the temporary folder
        // and remembers where it was.
        before_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        ::setenv("TARNO_PELKAN", (dir_.path() / "missing").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);  // no INI file names a home directory
    }
    void TearDown() override
    {
        ::unsetenv("TARNO_PELKAN");
        ::unsetenv("XDG_CONFIG_HOME");
        // Go back before dir_ is destroyed, which happens after TearDown; otherwise the process
        // would be standing in a folder that is being removed.
        std::filesystem::current_path(before_);
        SubModellingTest::TearDown();
    }

    // Plants a scratch file before every run, so that its absence afterwards shows that SMEXEC
    // removed it and not merely that none was made.
    int run()
    {
        std::ofstream("PELKANEL.MOD") << "left behind\n";
        int status = 0;
        testing::internal::CaptureStdout();
        application::SMEXEC(status);
        output_ = testing::internal::GetCapturedStdout();
        return status;
    }

    std::filesystem::path before_;
};

TEST_F(RunTest, AFileThatCannotBeWrittenWholeRunsNothingAndTheScratchFileGoes)
{
    struct Case {
        platform::SystemCall call;
        int error_number;
        const char* message;
    };
    // A failed write comes to light when the file is closed, hence the closing message in the
    // second case.
    const Case cases[] = {
        {platform::SystemCall::Open, EACCES, "Error opening data inpu file to PELKAN."},
        {platform::SystemCall::Write, ENOSPC, "Error closing data input file to PELKAN."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        platform::fail_system_call(c.call, c.error_number);
        EXPECT_NE(run(), 0);
        EXPECT_TRUE(said(c.message)) << output_;
        // The input file is written before the program is looked for, so a failure there must end
        // the run without this message.
        EXPECT_FALSE(said("Cannot find PELKAN executable file.")) << "PELKAN was looked for";
        EXPECT_FALSE(std::filesystem::exists("PELKANEL.MOD"));
    }
}

TEST_F(RunTest, AnEmptyScopeWritesNothing)
{
    // With the flag off and nothing listed, no super-element is in scope. The same empty list with
    // the flag on, as below, means no exceptions.
    settings().scope_all = false;
    EXPECT_EQ(run(), -1);
    EXPECT_TRUE(said("No super-elements are included in scope."));
    EXPECT_FALSE(std::filesystem::exists("PELKAN.INP"));

    settings().scope_all = true;
    // A program that cannot be found still gives status 0, and the finished input file stays while
    // the scratch file goes.
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(said("Cannot find PELKAN executable file."));
    EXPECT_TRUE(std::filesystem::exists("PELKAN.INP"));
    EXPECT_FALSE(std::filesystem::exists("PELKANEL.MOD"));
}

}  // namespace
