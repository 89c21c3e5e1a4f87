/*
 * Follows a run log from BGNRUN through LOGLIN to ENDRUN or EXITRN, and checks the files left on
 * disk, the message boxes and standard error. The fixture enters a temporary directory, records
 * shell events instead of showing them, and turns a process exit into an ExitRequested exception.
 * Injected system call failures and a held file lock stand in for a full range of bad starts and
 * ends. The program name QUBRIX gives the log its file name, QUBRIX.MLG.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/messages/zantip.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"
#include "tests/support/sync_watch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

using support::read_file;
using support::ScopedCwd;
using support::ScopedEnv;
using support::TempDir;
using support::write_file;

namespace {

class RunLogTest : public testing::Test {
protected:
    RunLogTest() : config_("TARNO_CONFIG", (dir_ / "tarno.cfg").c_str()), cwd_(dir_.path())
    {
        support::reset_foundation();
        auto form = std::make_unique<platform::RecordingShell>(false);
        // The raw pointer is taken before ownership moves to install_shell, and boxes() reads
        // through it, so it is good only while this shell stays installed.
        shell_ = form.get();
        platform::install_shell(std::move(form));
        jurvak::throw_on_exit_for_tests(true);
    }
    // The body runs before the members are destroyed, so the reset happens while the directory and
    // the environment settings are still in place.
    ~RunLogTest() override { support::reset_foundation(); }

    // Starts a run whose name is blank-padded, and expects done to change from 0 to 1. Only the
    // header size word varies between tests.
    static void start(std::string_view size)
    {
        int done = 0;
        jurvak::BGNRUN("QUBRIX    ", "Preprocessor for Assembly of Super Elements", "7.4-03", " ", " ", "18-JAN-2011",
                       size, done);
        EXPECT_EQ(done, 1);
    }

    // Passes only if the start asks to exit with code 1; a start that returns normally is reported
    // as a failure.
    static void expect_stop_on_start()
    {
        try {
            start("SHORT");
            ADD_FAILURE() << "the run went on";
        } catch (const jurvak::ExitRequested& exit) {
            EXPECT_EQ(exit.code, 1);
        }
    }

    // Picks the box events in the order recorded and drops the four-character prefix, so "box
    // Error: x" becomes "Error: x".
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> found;
        for (const std::string& event : shell_->events)
            if (event.starts_with("box "))
                found.push_back(event.substr(4));
        return found;
    }

    TempDir dir_;
    ScopedEnv config_;
    ScopedCwd cwd_;
    platform::RecordingShell* shell_ = nullptr;
};

}  // namespace

TEST_F(RunLogTest, StartWritesTheBannerIntoANewRunLogAndKeepsTheOldOne)
{
    write_file(dir_ / "QUBRIX.MLG", "an earlier run\n");
    start("SHORT");
    std::string name;
    jurvak::PRGNAM("GET", name);
    EXPECT_EQ(name, "QUBRIX");
    // A first argument of 0 writes the line; the 1 on the next call suppresses it.
    jurvak::LOGLIN(0, " A LINE AFTER THE BANNER");
    jurvak::LOGLIN(1, " NOT WRITTEN");
    jurvak::ENDRUN("QUBRIX");

    EXPECT_EQ(read_file(dir_ / "QUBRIX.MLG.bak"), "an earlier run\n");
    const std::string log = read_file(dir_ / "QUBRIX.MLG");
    EXPECT_NE(log.find("Q U B R I X"), std::string::npos);
    EXPECT_NE(log.find("Preprocessor for Assembly of Super Elements"), std::string::npos);
    EXPECT_NE(log.find("Program id   : 7.4-03"), std::string::npos);
    EXPECT_TRUE(log.ends_with("\n A LINE AFTER THE BANNER\n"));
    EXPECT_EQ(log.find("NOT WRITTEN"), std::string::npos);
}

TEST_F(RunLogTest, HeaderNoneGivesAnEmptyRunLogAndTheSizeWordIsCutToFive)
{
    start("NONE");
    jurvak::ENDRUN("QUBRIX");
    EXPECT_EQ(read_file(dir_ / "QUBRIX.MLG"), "");

    // "NARROW" arrives as "NARRO", no size word: the short layout without eject.
    start("NARROW");
    jurvak::ENDRUN("QUBRIX");
    const std::string log = read_file(dir_ / "QUBRIX.MLG");
    // A leading "1" is the page eject of Fortran carriage control, which the short layout must not
    // write.
    EXPECT_FALSE(log.starts_with("1"));
    EXPECT_NE(log.find("Q U B R I X"), std::string::npos);
}

TEST_F(RunLogTest, TheRunLogIsSyncedWithItsLastLineWhenTheRunEndsOrStops)
{
    const std::string log = dir_ / "QUBRIX.MLG";
    {
        start("NONE");
        support::SyncWatch watch(log);
        jurvak::LOGLIN(0, " THE LAST LINE");
        jurvak::ENDRUN("QUBRIX");
        ASSERT_FALSE(watch.seen().empty()) << "the run log was never synced";
        // The last content seen at a sync has to include the last line, so a sync made before that
        // line was written is not enough.
        EXPECT_EQ(watch.seen().back(), " THE LAST LINE\n");
    }
    {
        start("NONE");
        support::SyncWatch watch(log);
        jurvak::LOGLIN(0, " STOPPED");
        EXPECT_THROW(zantip::EXITRN(1), jurvak::ExitRequested);
        ASSERT_FALSE(watch.seen().empty()) << "the run log of a stopped run was never synced";
        EXPECT_EQ(watch.seen().back(), " STOPPED\n");
    }

    // A failed sync is reported as a failed write of the run log is; the
    // bytes written stay.
    start("NONE");
    jurvak::LOGLIN(0, " KEPT");
    // Armed after the line is written, so the failure meets the sync made while ending the run.
    platform::fail_system_call(platform::SystemCall::Sync, EIO);
    testing::internal::CaptureStderr();
    jurvak::ENDRUN("QUBRIX");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I/O error 38 on unit 6 (QUBRIX.MLG)\n");
    EXPECT_EQ(read_file(log), " KEPT\n");
}

TEST_F(RunLogTest, ARunLogThatCannotBeOpenedShowsBoxesAndEndsTheRun)
{
    // Both the reason for the failed open and the end of the run get a box here, since the run is
    // interactive.
    platform::fail_system_call(platform::SystemCall::Open, EACCES);
    expect_stop_on_start();
    const std::vector<std::string> shown = boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].starts_with("Error: Error opening ")) << shown[0];
    EXPECT_NE(shown[0].find("QUBRIX.MLG"), std::string::npos);
    EXPECT_TRUE(shown[1].starts_with("Error: ")) << shown[1];
}

TEST_F(RunLogTest, InBatchOnlyTheFirstBoxIsShownAndStandardErrorSaysWhy)
{
    // The batch qualifier has to be parsed before the start, because it decides how the failure is
    // shown.
    jurvak::reset_qualifiers_for_tests();
    const std::string argv[] = {"qubrix", "/RUN-MODE=BATCH"};
    jurvak::ParseArgs("QUBRIX", argv);
    platform::fail_system_call(platform::SystemCall::Open, EACCES);
    testing::internal::CaptureStderr();
    expect_stop_on_start();
    const std::string told = testing::internal::GetCapturedStderr();
    // Cleared before the assertion, which leaves the test when it fails and would carry the batch
    // qualifier into later tests.
    jurvak::reset_qualifiers_for_tests();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_TRUE(boxes()[0].starts_with("Error: Error opening "));
    // Without text windows the boxes are the terminal's lines on standard
    // error: it has the heading before them, and the reason no box shows.
    EXPECT_EQ(told, "QUBRIX COULD NOT START:\n600:ACCESS NOT ALLOWED\n");
}

// A run log another run holds stays its own: the start writes the next
// free numbered name, says so, and leaves the held file and its .bak alone.
TEST_F(RunLogTest, ARunLogAnotherRunHoldsIsLeftToItAndTheNextNameTaken)
{
    write_file(dir_ / "QUBRIX.MLG", "the live run's lines\n");
    write_file(dir_ / "QUBRIX-2.MLG", "an earlier second run\n");
    // A flock lock belongs to the open file description, so a second open in this same process
    // conflicts just as another process would. The descriptor stays open until after ENDRUN, which
    // keeps the lock for the whole run.
    const int held = ::open((dir_ / "QUBRIX.MLG").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    testing::internal::CaptureStderr();
    start("NONE");
    const std::string told = testing::internal::GetCapturedStderr();
    jurvak::LOGLIN(0, " THIS RUN");
    jurvak::ENDRUN("QUBRIX");
    ::close(held);

    EXPECT_EQ(told, "THE RUN LOG QUBRIX.MLG IS WRITTEN BY ANOTHER RUN: THIS RUN'S LOG IS QUBRIX-2.MLG\n");
    EXPECT_EQ(read_file(dir_ / "QUBRIX.MLG"), "the live run's lines\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "QUBRIX.MLG.bak"));
    EXPECT_EQ(read_file(dir_ / "QUBRIX-2.MLG"), " THIS RUN\n");
    EXPECT_EQ(read_file(dir_ / "QUBRIX-2.MLG.bak"), "an earlier second run\n");

    // Once nobody holds it, the next run takes the usual name again.
    testing::internal::CaptureStderr();
    // With the lock released, the file that was left alone before is now an ordinary old log and
    // moves to .bak.
    start("NONE");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    jurvak::ENDRUN("QUBRIX");
    EXPECT_EQ(read_file(dir_ / "QUBRIX.MLG.bak"), "the live run's lines\n");
}
