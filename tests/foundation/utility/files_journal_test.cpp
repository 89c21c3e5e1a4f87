#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "tests/foundation/utility/files_fixture.h"
#include "tests/support/sync_watch.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The clock stands at 5 March 2026, 09:07:03 for every journal test.
class JournalTest : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        std::tm at{};
        at.tm_year = 2026 - 1900;
        at.tm_mon = 2;
        at.tm_mday = 5;
        at.tm_hour = 9;
        at.tm_min = 7;
        at.tm_sec = 3;
        jurvak::set_time_for_tests(at);
    }
    void TearDown() override
    {
        jurvak::reset_dates_for_tests();
        FilesTest::TearDown();
    }
};

const std::string kOpened = "%% OPENED DATE: 05-MAR-2026  09:07:03";
const std::string kClosed = "%% CLOSED DATE: 05-MAR-2026  09:07:03";

}  // namespace

TEST_F(JournalTest, AJournalOpenedNewOrForAppendingGetsTheOpeningNote)
{
    int iostat = -5;
    jurvak::OPNJOU(10, prefix_, "QUBRIX", ".JNL", "NEW", iostat);
    ASSERT_EQ(iostat, 0);
    ASSERT_EQ(platform::write_line(10, "DISPLAY"), 0);
    jurvak::CLSSEQ(10, iostat);
    std::vector<std::string> lines = lines_of(path("QUBRIX.JNL"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "%%");
    EXPECT_EQ(lines[1], kOpened);
    EXPECT_EQ(lines[2], "%%");
    EXPECT_EQ(lines[3], "DISPLAY");

    jurvak::OPNJOU(10, prefix_, "QUBRIX", ".JNL", "APPEND", iostat);
    ASSERT_EQ(iostat, 0);
    jurvak::CLSSEQ(10, iostat);
    lines = lines_of(path("QUBRIX.JNL"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "DISPLAY");
    EXPECT_EQ(lines[5], kOpened);

    for (const char* status : {"OLD", "UNKNOWN"}) {
        SCOPED_TRACE(status);
        jurvak::OPNJOU(10, prefix_, "QUBRIX", ".JNL", status, iostat);
        ASSERT_EQ(iostat, 0);
        jurvak::CLSSEQ(10, iostat);
        EXPECT_EQ(lines_of(path("QUBRIX.JNL")).size(), 7u);
    }

    jurvak::OPNJOU(10, prefix_, "NONE", ".JNL", "APPEND", iostat);
    EXPECT_EQ(iostat, platform::kIoNotFound);
}

// A new journal written beside its name: the older journal stays at the
// name until the new one is put in place, and a discarded one never takes it.
TEST_F(JournalTest, ANewJournalBesideItsNameTakesItOnlyWhenPutInPlace)
{
    spit(path("B.JNL"), "older\n");
    for (const bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "put in place" : "discarded");
        int iostat = -5;
        jurvak::open_new_journal_beside(10, prefix_, "B", ".JNL", iostat);
        ASSERT_EQ(iostat, 0);
        ASSERT_EQ(platform::write_line(10, "ASSEMBLY NEW 5"), 0);
        ASSERT_EQ(platform::flush_unit(10), 0);
        EXPECT_EQ(slurp(path("B.JNL")), "older\n");
        if (!placed) {
            EXPECT_EQ(platform::discard_unit(10), 0);
            EXPECT_EQ(slurp(path("B.JNL")), "older\n");
            continue;
        }
        ASSERT_EQ(platform::put_in_place(10), 0);
        ASSERT_EQ(platform::write_line(10, "EXIT"), 0);  // still connected, now at its name
        jurvak::CLSSEQ(10, iostat);
        EXPECT_EQ(iostat, 0);
        EXPECT_EQ(lines_of(path("B.JNL")), (std::vector<std::string>{"%%", kOpened, "%%", "ASSEMBLY NEW 5", "EXIT"}));
        EXPECT_EQ(slurp(path("B.JNL.bak")), "older\n");
    }
    EXPECT_FALSE(std::filesystem::exists(path("B.JNL.tmp")));
}

TEST_F(JournalTest, ClsjouWritesTheClosingNoteOnlyWhenAskedAndEndsTheFileThere)
{
    spit(path("C.JNL"), "keep\ndropped\n");
    int iostat = -5;
    jurvak::OPNJOU(10, prefix_, "C", ".JNL", "OLD", iostat);
    ASSERT_EQ(iostat, 0);
    std::string line;
    ASSERT_EQ(platform::read_line(10, line), 0);
    iostat = -1;
    jurvak::CLSJOU(10, iostat);
    EXPECT_EQ(iostat, 0);
    EXPECT_FALSE(platform::unit_is_open(10));
    const std::vector<std::string> lines = lines_of(path("C.JNL"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "keep");
    EXPECT_EQ(lines[1], "%%");
    EXPECT_EQ(lines[2], kClosed);
    EXPECT_EQ(lines[3], "%%");

    jurvak::OPNJOU(10, prefix_, "C", ".JNL", "OLD", iostat);
    iostat = 0;
    jurvak::CLSJOU(10, iostat);
    EXPECT_EQ(iostat, 0);
    EXPECT_EQ(lines_of(path("C.JNL")).size(), 4u);
}

TEST_F(JournalTest, AClosingNoteLostOnAFullDiskIsReported)
{
    int iostat = -5;
    jurvak::OPNJOU(10, prefix_, "F", ".JNL", "NEW", iostat);
    ASSERT_EQ(iostat, 0);
    platform::fail_system_call(platform::SystemCall::Write, ENOSPC);
    iostat = -1;
    jurvak::CLSJOU(10, iostat);
    EXPECT_EQ(iostat, platform::kIoNoSpace);
    EXPECT_FALSE(platform::unit_is_open(10));
}

TEST_F(JournalTest, TheClosedLogIsSyncedWithItsClosingNoteAndAFailedSyncIsAFailedClose)
{
    const auto write_and_close = [this](const std::string& name) {
        int iostat = -5;
        jurvak::OPNJOU(10, prefix_, name, ".JNL", "NEW", iostat);
        EXPECT_EQ(iostat, 0);
        EXPECT_EQ(platform::write_line(10, " ASSEMBLY NEW 5"), 0);
        iostat = -1;
        jurvak::CLSJOU(10, iostat);
        EXPECT_FALSE(platform::unit_is_open(10));
        return iostat;
    };
    {
        support::SyncWatch watch(path("S.JNL"));
        ASSERT_EQ(write_and_close("S"), 0);
        ASSERT_FALSE(watch.seen().empty()) << "the log was never synced";
        EXPECT_EQ(watch.seen().back(), slurp(path("S.JNL")));
    }
    EXPECT_EQ(lines_of(path("S.JNL")).back(), "%%");

    // The failed sync is the close's status, as a failed write of the
    // closing note is; the bytes written stay the same.
    platform::fail_system_call(platform::SystemCall::Sync, EIO);
    EXPECT_EQ(write_and_close("E"), platform::kIoWriteError);
    EXPECT_EQ(slurp(path("E.JNL")), slurp(path("S.JNL")));
}

TEST_F(JournalTest, AJournalWhoseOpeningNoteFailsIsNotLeftOpen)
{
    int iostat = -5;
    // /dev/full takes each record at once, so the first note line fails.
    jurvak::OPNJOU(10, "/dev/", "full", "", "APPEND", iostat);
    EXPECT_EQ(iostat, platform::kIoNoSpace);
    EXPECT_FALSE(platform::unit_is_open(10));
}

TEST_F(JournalTest, JouhdrWritesIdentificationLinesTwoToFourAsComments)
{
    std::vector<std::string> expected(4, std::string(72, ' '));
    jurvak::LOGHDR("QUBRIX", "5.1-01", "12-JAN-2026", 4, expected);
    int iostat = -5;
    jurvak::OPNJOU(10, prefix_, "H", ".JNL", "UNKNOWN", iostat);
    ASSERT_EQ(iostat, 0);
    jurvak::JOUHDR(10, "QUBRIX", "5.1-01", "12-JAN-2026", iostat);
    EXPECT_EQ(iostat, 0);
    jurvak::CLSSEQ(10, iostat);
    const std::vector<std::string> lines = lines_of(path("H.JNL"));
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i) {
        std::string text = expected[i].substr(8);
        text.erase(text.find_last_not_of(' ') + 1);
        EXPECT_EQ(lines[i - 1], "%% " + text);
        EXPECT_TRUE(lines[i - 1].size() > 3);
    }
    EXPECT_EQ(lines[3], "%%");
    EXPECT_NE(lines[0].find("PROGRAM:"), std::string::npos);
    EXPECT_NE(lines[0].find("QUBRIX"), std::string::npos);
    EXPECT_NE(lines[2].find("USER:"), std::string::npos);

    jurvak::JOUHDR(11, "QUBRIX", "5.1-01", "12-JAN-2026", iostat);
    EXPECT_EQ(iostat, platform::kIoNotConnected);
}

// A log opened for a model whose open counter is raised. The last run
// before this one that logged a command or closed did not save its work
// when the counter the run after it found is one higher than it found (its
// note, or 0 without one) and it has no closing note: its lines a command
// file would run become comments after "%%", a note before them, and the
// log as it was stays as ".bak". Otherwise nothing is marked and nothing
// rewritten. Either way the opening's own note with the counter it found
// ends the log, and the run goes on appending to it.
TEST_F(JournalTest, TheCommandsOfARunThatDidNotSaveItsWorkBecomeCommentsOfTheLog)
{
    const std::string long_command = " LOAD" + std::string(506, 'X') + "END";
    const std::string opened = "%%\n" + kOpened + "\n%%\n";
    const std::string closing = "%%\n" + kClosed + "\n%%\n";
    const std::string saved = opened + " ASSEMBLY NEW 5\n" + closing;
    const std::string commands = " READ\n%%       A MESSAGE\n 5\n END\n % a comment\n" + long_command + "\n";
    const std::string as_comments = "%% NOT SAVED: THE RUN BELOW ENDED WITHOUT CLOSING THE MODEL FILE, WHICH WAS\n"
                                    "%% ROLLED BACK TO ITS OPENING. ITS COMMANDS ARE KEPT AS COMMENTS, EACH AFTER %%.\n"
                                    "%%READ\n%%       A MESSAGE\n%%5\n%%END\n%%% a comment\n%%" +
                                    long_command.substr(1, 510) + "\n%%" + long_command.substr(511) + "\n";
    const auto note = [](int counter) { return "%% OPEN COUNTER AT THIS OPENING: " + std::to_string(counter) + "\n"; };
    struct Case {
        const char* run_before;
        std::string log;      // up to this run's opening
        int counter;          // the open counter this run found
        int marked;           // lines made comments
        std::string written;  // the log up to this run's opening, when marked
    };
    const Case cases[] = {
        {"found 0, not saved", saved + opened + commands, 1, 5, saved + opened + as_comments},
        {"found 1, not saved", saved + opened + note(1) + commands, 2, 5, saved + opened + note(1) + as_comments},
        {"found 1, saved without its closing note", saved + opened + note(1) + commands, 1, 0, ""},
        {"closed", saved + opened + note(1) + commands + closing, 2, 0, ""},
        {"its own run before marked already", saved + opened + as_comments + opened + note(1), 2, 0, ""},
        // A reopening that logged nothing and did not close (killed before
        // its marking was in place, or its marking failed) found the counter
        // the run before it left: that run is still the one to look at.
        {"found 1, not saved, then a reopening killed at its marking",
         saved + opened + note(1) + commands + opened + note(2), 2, 5,
         saved + opened + note(1) + as_comments + opened + note(2)},
        {"found 0, not saved, then a reopening killed at its marking", saved + opened + commands + opened + note(1), 1,
         5, saved + opened + as_comments + opened + note(1)},
        {"found 1, not saved, then a reopening that raised the counter",
         saved + opened + note(1) + commands + opened + note(2), 3, 5,
         saved + opened + note(1) + as_comments + opened + note(2)},
        {"found 1, saved without its closing note, then a reopening that raised the counter",
         saved + opened + note(1) + commands + opened + note(1), 2, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run_before);
        std::filesystem::remove(path("K.JNL.bak"));
        spit(path("K.JNL"), c.log);
        int iostat = -5;
        jurvak::OPNJOU(10, prefix_, "K", ".JNL", "APPEND", iostat);
        ASSERT_EQ(iostat, 0);
        int lines = -1;
        jurvak::mark_unsaved_commands(10, c.counter, lines, iostat);
        EXPECT_EQ(iostat, 0);
        EXPECT_EQ(lines, c.marked);
        ASSERT_TRUE(platform::unit_is_open(10));
        ASSERT_EQ(platform::write_line(10, " ASSEMBLY NEW 6"), 0);
        jurvak::CLSSEQ(10, iostat);
        const std::string written = c.marked > 0 ? c.written : c.log;
        EXPECT_EQ(slurp(path("K.JNL")), written + opened + note(c.counter) + " ASSEMBLY NEW 6\n");
        if (c.marked > 0)
            EXPECT_EQ(slurp(path("K.JNL.bak")), c.log + opened + note(c.counter));
        else
            EXPECT_FALSE(std::filesystem::exists(path("K.JNL.bak")));
    }
}

// The log opened for a model that keeps the log's length at its last whole
// command: the lines past it a command file would run (a stopped command)
// become comments after a note, whatever openings cut off before their
// save left past it; runs of NUL bytes there (writes lost to a power loss)
// are cut out with a note. Past a length that a run after it did not keep
// (a run logged commands after an opening note: a build that knows no such
// length, whose commands the model holds) nothing is marked.
TEST_F(JournalTest, TheLinesOfAStoppedCommandPastTheKeptLengthBecomeComments)
{
    const std::string opened = "%%\n" + kOpened + "\n%%\n";
    const std::string saved = opened + " ASSEMBLY NEW 5\n";
    const std::string stopped = " READ\n 7\n";
    const std::string stopped_note = "%% NOT SAVED: THE COMMAND BELOW WAS STOPPED BEFORE ITS END, AND THE MODEL FILE\n"
                                     "%% WAS SAVED WITHOUT IT. ITS LINES ARE KEPT AS COMMENTS, EACH AFTER %%.\n";
    const std::string as_comments = stopped_note + "%%READ\n%%7\n";
    const std::string nul_note = "%% CUT HERE: 5 NUL BYTES, BYTES OF THE LOG THAT NEVER REACHED THE DISK\n";
    const std::string nuls(5, '\0');
    struct Case {
        const char* past_the_length;
        std::string log;  // up to this run's opening
        int marked;
        int nul_runs;
        std::string written;
    };
    const Case cases[] = {
        {"a stopped command", saved + stopped, 2, 0, saved + as_comments},
        {"a stopped command, then notes", saved + stopped + "%% a note\n", 2, 0, saved + as_comments + "%% a note\n"},
        {"comments only", saved + "%% a note\n", 0, 0, ""},
        {"a run that did not keep the length", saved + opened + stopped, 0, 0, ""},
        {"a stopped command, then two openings cut off before their save", saved + stopped + opened + opened, 2, 0,
         saved + as_comments + opened + opened},
        {"NULs after a whole line", saved + nuls + "%%\n", 0, 1, saved + nul_note + "%%\n"},
        {"NULs inside a command, then a command", saved + " ASS" + nuls + "EMBLY NEW 6\n ASSEMBLY NEW 7\n", 2, 1,
         saved + stopped_note + "%%ASS\n" + nul_note + "%%EMBLY NEW 6\n%%ASSEMBLY NEW 7\n"},
        {"NULs at the end", saved + stopped + nuls, 2, 1, saved + as_comments + nul_note},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.past_the_length);
        std::filesystem::remove(path("K.JNL.bak"));
        spit(path("K.JNL"), c.log);
        int iostat = -5;
        jurvak::OPNJOU(10, prefix_, "K", ".JNL", "APPEND", iostat);
        ASSERT_EQ(iostat, 0);
        int lines = -1;
        int nul_runs = -1;
        std::int64_t length = 0;
        jurvak::mark_commands_past(10, static_cast<std::int64_t>(saved.size()), lines, nul_runs, length, iostat);
        EXPECT_EQ(iostat, 0);
        EXPECT_EQ(lines, c.marked);
        EXPECT_EQ(nul_runs, c.nul_runs);
        jurvak::CLSSEQ(10, iostat);
        EXPECT_EQ(slurp(path("K.JNL")), (c.marked + c.nul_runs > 0 ? c.written : c.log) + opened);
        EXPECT_EQ(length, static_cast<std::int64_t>(slurp(path("K.JNL")).size()));
    }
}
