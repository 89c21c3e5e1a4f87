/*
 * Checks how units become connected and disconnected: which file an open picks, what happens to a
 * file already there, and which status a refusal gives. Tests fill in a request, open a unit with
 * it, and then compare the status, the table and the bytes on disk. Failures of the system are
 * staged with fail_system_call, which is armed before the call that must meet it. Units 5 and 6
 * start out connected, and releasing 6 must leave the process's standard output open.
 */
#include "platform/units.h"
#include "tests/platform/units_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>

namespace fs = std::filesystem;
using platform::Disposition;

TEST(UnitTableTest, StandardUnitsAreConnectedAndOnlyDetachedWhenClosed)
{
    platform::reset_for_tests();
    EXPECT_TRUE(platform::unit_is_open(5));
    EXPECT_TRUE(platform::unit_is_open(6));
    EXPECT_FALSE(platform::unit_is_open(7));
    EXPECT_EQ(platform::close_unit(6), 0);
    EXPECT_FALSE(platform::unit_is_open(6));
    // F_GETFD fails on a closed descriptor, which makes it a cheap probe for whether the
    // descriptor survived.
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1) << "standard output must stay open";
    platform::reset_for_tests();
    EXPECT_TRUE(platform::unit_is_open(6));
}

TEST(UnitTableTest, ErrnoTableGivesTheSystemsCodes)
{
    using platform::SystemOp;
    struct Case {
        int error_number;
        SystemOp op;
        int status;
    };
    // The status depends on the operation as well as on the error: EIO is 38 when writing, 39 when
    // reading and 1000 + EIO when opening. Errors with no status of their own fall through to 1000
    // plus the number, so on Linux EBUSY, 16, gives 1016.
    const Case cases[] = {
        {ENOENT, SystemOp::Open, 29},
        {EEXIST, SystemOp::Open, 601},
        {EACCES, SystemOp::Open, 600},
        {EPERM, SystemOp::Open, 600},
        {EMFILE, SystemOp::Open, 603},
        {ENFILE, SystemOp::Open, 603},
        {EROFS, SystemOp::Write, 607},
        {ENOSPC, SystemOp::Write, 608},
        {EDQUOT, SystemOp::Write, 608},
        {EIO, SystemOp::Write, 38},
        {EIO, SystemOp::Read, 39},
        {ENAMETOOLONG, SystemOp::Open, 43},
        {EIO, SystemOp::Open, 1000 + EIO},
        {EBUSY, SystemOp::Other, 1000 + EBUSY},
        {EISDIR, SystemOp::Open, 30},  // a folder: a status with a text of its own
        {EISDIR, SystemOp::Other, 1000 + EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "errno " << c.error_number);
        EXPECT_EQ(platform::io_status_of_errno(c.error_number, c.op), c.status);
    }
}

TEST_F(UnitsTest, EveryDispositionAgainstAnExistingAndAMissingFile)
{
    struct Case {
        Disposition disposition;
        bool read_only;
        bool exists;
        int status;
        const char* content_after;
    };
    // Read as disposition, read-only, file present, status, content afterwards; a null content
    // means that no file may exist. New on an existing file succeeds with an empty file, since the
    // old content has moved to the backup, while Old on a missing file gives 29 and creates
    // nothing.
    const Case cases[] = {
        {Disposition::Old, false, true, 0, "old\n"},     {Disposition::Old, false, false, 29, nullptr},
        {Disposition::Old, true, true, 0, "old\n"},      {Disposition::Old, true, false, 29, nullptr},
        {Disposition::Unknown, false, true, 0, "old\n"}, {Disposition::Unknown, false, false, 0, ""},
        {Disposition::New, false, true, 0, ""},          {Disposition::New, false, false, 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = path("f" + std::to_string(++n));
        SCOPED_TRACE(file);
        if (c.exists)
            spit(file, "old\n");
        platform::OpenRequest r = request(file, c.disposition);
        r.read_only = c.read_only;
        EXPECT_EQ(platform::open_unit(10, r), c.status);
        EXPECT_EQ(platform::unit_is_open(10), c.status == 0);
        // Also reached after a refused open, so closing a unit that isn't connected must count as
        // success.
        EXPECT_EQ(platform::close_unit(10), 0);
        if (c.content_after == nullptr)
            EXPECT_FALSE(fs::exists(file));
        else
            EXPECT_EQ(slurp(file), c.content_after);
        // A backup appears just when New met an existing file; the other combinations must leave
        // none.
        EXPECT_EQ(fs::exists(file + ".bak"), c.disposition == Disposition::New && c.exists);
    }
}

TEST_F(UnitsTest, NewKeepsTheOlderFileAsBackupReplacingAnOlderBackup)
{
    const std::string file = path("MODEL.MOD");
    spit(file, "second\n");
    // Both names are taken beforehand, so the open has to drop "first" from the backup and move
    // "second" into it.
    spit(file + ".bak", "first\n");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::New)), 0);
    ASSERT_EQ(platform::write_line(10, "third"), 0);
    ASSERT_EQ(platform::close_unit(10), 0);
    EXPECT_EQ(slurp(file), "third\n");
    EXPECT_EQ(slurp(file + ".bak"), "second\n");
}

TEST_F(UnitsTest, NewWhoseBackupFailsLeavesTheOriginalIntact)
{
    const std::string file = path("keep.txt");
    spit(file, "precious\n");
    // The backup step is made to fail at its link call; the open must stop there, before the
    // original is emptied.
    platform::fail_system_call(platform::SystemCall::Link, EACCES);
    EXPECT_EQ(platform::open_unit(10, request(file, Disposition::New)), platform::kIoNoAccess);
    EXPECT_FALSE(platform::unit_is_open(10));
    EXPECT_EQ(slurp(file), "precious\n");
    EXPECT_FALSE(fs::exists(file + ".bak"));
}

TEST_F(UnitsTest, ScratchFileLeavesNothingBehind)
{
    ::setenv("TMPDIR", dir_.c_str(), 1);
    platform::OpenRequest r = request("", Disposition::Scratch);
    ASSERT_EQ(platform::open_unit(11, r), 0);
    ::unsetenv("TMPDIR");
    // TMPDIR named this directory during the open, yet it is empty while the unit is still in use:
    // the scratch file has no name left once the open returns.
    EXPECT_TRUE(fs::is_empty(dir_));
    ASSERT_EQ(platform::write_line(11, "temporary"), 0);
    ASSERT_EQ(platform::rewind_unit(11), 0);
    std::string line;
    ASSERT_EQ(platform::read_line(11, line), 0);
    EXPECT_EQ(line, "temporary");
    EXPECT_EQ(platform::unit_path(11), "");
    EXPECT_EQ(platform::close_unit(11), 0);
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(UnitsTest, RefusedOpensGiveTheirStatus)
{
    const std::string file = path("x");
    spit(file, "x\n");
    struct Case {
        const char* what;
        platform::SystemCall call;
        int error_number;
        int skip;
        int status;
    };
    const Case cases[] = {
        {"no access", platform::SystemCall::Open, EACCES, 0, 600},
        {"too many files", platform::SystemCall::Open, EMFILE, 0, 603},
        {"read-only file system, twice", platform::SystemCall::Open, EROFS, 0, 607},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Old may try twice, read-write and then read-only, so one failure is armed for each
        // attempt; with just the first, the second attempt could succeed and hide the status.
        platform::fail_system_call(c.call, c.error_number, c.skip);
        platform::fail_system_call(c.call, c.error_number, c.skip);  // the read-only retry fails too
        EXPECT_EQ(platform::open_unit(10, request(file, Disposition::Old)), c.status);
        EXPECT_FALSE(platform::unit_is_open(10));
        platform::reset_for_tests();
    }
    EXPECT_EQ(platform::open_unit(10, request("", Disposition::Old)), platform::kIoNameError);
    EXPECT_EQ(platform::open_unit(10, request(std::string(PATH_MAX + 10, 'a'), Disposition::Old)),
              platform::kIoNameError);
    EXPECT_EQ(platform::open_unit(-1, request(file, Disposition::Old)), platform::kIoInvalidUnit);
    EXPECT_NE(platform::open_unit(10, request(dir_.string(), Disposition::Old)), 0);
    EXPECT_FALSE(platform::unit_is_open(10));
    platform::OpenRequest direct = request(file, Disposition::Old);
    direct.access = platform::Access::Direct;
    EXPECT_EQ(platform::open_unit(10, direct), platform::kIoKeywordError) << "direct access needs a record length";
}

// The folder named when a file is not found: the first one on its way that
// does not exist, as the path writes it.
TEST_F(UnitsTest, TheFirstMissingFolderOnAPathIsNamed)
{
    std::filesystem::create_directory(dir_ / "there");
    const std::string d = dir_.string();
    // Pairs a file path with the folder to be named. In the first, /no, /no/such and the file are
    // all missing, and the outermost wins; doubled slashes are kept as written, and an empty
    // result means that no folder is missing.
    const std::pair<std::string, std::string> cases[] = {
        {d + "/no/such/M.PS", d + "/no"},
        {d + "/there/no/M.PS", d + "/there/no"},
        {d + "//there//no//M.PS", d + "//there//no"},
        {d + "/there/M.PS", ""},  // only the file is missing
        {"/M.PS", ""},
    };
    for (const auto& [file, folder] : cases)
        EXPECT_EQ(platform::missing_folder(file), folder) << file;
}

TEST_F(UnitsTest, AFileThatCannotBeWrittenIsOpenedForReadingOnly)
{
    const std::string file = path("ro.txt");
    spit(file, "line\n");
    platform::fail_system_call(platform::SystemCall::Open, EACCES);  // the read-write attempt
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old)), 0);
    std::string line;
    EXPECT_EQ(platform::read_line(10, line), 0);
    EXPECT_EQ(line, "line");
    // The open succeeded with 0, so this is where the caller learns that the unit can't be
    // written.
    EXPECT_EQ(platform::write_line(10, "more"), platform::kIoWriteReadOnly);
    EXPECT_EQ(platform::close_unit(10), 0);
    EXPECT_EQ(slurp(file), "line\n");
}

TEST_F(UnitsTest, ADirectAccessFileThatCannotBeWrittenIsRefusedUntouched)
{
    const std::string file = path("model.dat");
    spit(file, std::string(16, 'm'));
    platform::OpenRequest direct = request(file, Disposition::Old, platform::Form::Unformatted);
    direct.access = platform::Access::Direct;
    direct.record_length = 8;
    // A sequential file falls back to reading only after EACCES; direct access gives up with
    // kIoReadOnly instead, so the caller can't take the file for a writable one.
    for (int error_number : {EACCES, EROFS, EPERM}) {
        SCOPED_TRACE(error_number);
        platform::fail_system_call(platform::SystemCall::Open, error_number);  // the read-write attempt
        EXPECT_EQ(platform::open_unit(10, direct), platform::kIoReadOnly);
        EXPECT_FALSE(platform::unit_is_open(10));
    }
    EXPECT_EQ(slurp(file), std::string(16, 'm'));
    // Counts the directory's entries: one means that neither a backup nor a temporary file was
    // left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "nothing beside the file";
}

TEST_F(UnitsTest, AnExistingFileIsFoundWhenItsNameDiffersOnlyInLetterCase)
{
    spit(path("sub.JNL"), "from disk\n");
    for (Disposition disposition : {Disposition::Old, Disposition::Unknown}) {
        ASSERT_EQ(platform::open_unit(10, request(path("SUB.JNL"), disposition)), 0);
        EXPECT_EQ(platform::unit_path(10), path("sub.JNL"));
        std::string line;
        EXPECT_EQ(platform::read_line(10, line), 0);
        EXPECT_EQ(line, "from disk");
        EXPECT_EQ(platform::close_unit(10), 0);
    }
    // A new file takes the name as given; so does UNKNOWN when no spelling exists.
    ASSERT_EQ(platform::open_unit(10, request(path("SUB.JNL"), Disposition::New)), 0);
    EXPECT_EQ(platform::unit_path(10), path("SUB.JNL"));
    ASSERT_EQ(platform::open_unit(11, request(path("Other.txt"), Disposition::Unknown)), 0);
    EXPECT_EQ(platform::unit_path(11), path("Other.txt"));
    platform::close_all_units();
    EXPECT_EQ(slurp(path("sub.JNL")), "from disk\n");
    // The name as given wins over other spellings.
    ASSERT_EQ(platform::open_unit(10, request(path("SUB.JNL"), Disposition::Old)), 0);
    EXPECT_EQ(platform::unit_path(10), path("SUB.JNL"));
}

TEST_F(UnitsTest, SeveralFilesDifferingOnlyInLetterCaseAreAnError)
{
    // Neither name equals the requested Job.JNL, so no exact match can settle the choice.
    spit(path("job.jnl"), "a\n");
    spit(path("JOB.jnl"), "b\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::open_unit(10, request(path("Job.JNL"), Disposition::Old)), platform::kIoDuplicateName);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(platform::unit_is_open(10));
    // The message lists the candidates in byte order, where capitals come before small letters.
    EXPECT_NE(said.find(path("JOB.jnl") + ", " + path("job.jnl")), std::string::npos) << said;
}

TEST_F(UnitsTest, ReopeningAConnectedUnitClosesTheOldFileFirst)
{
    ASSERT_EQ(platform::open_unit(10, request(path("a"), Disposition::New)), 0);
    ASSERT_EQ(platform::write_line(10, "into a"), 0);
    ASSERT_EQ(platform::open_unit(10, request(path("b"), Disposition::New)), 0);
    // Read while b is connected: the line reached a because the second open closed that file,
    // without an explicit close.
    EXPECT_EQ(slurp(path("a")), "into a\n");
    EXPECT_EQ(platform::unit_path(10), path("b"));
    // Unit 6 is connected to standard output at this point, and redirecting it to a file must
    // leave that descriptor open.
    ASSERT_EQ(platform::open_unit(6, request(path("log"), Disposition::New)), 0);
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(UnitsTest, FilesAreOpenedCloseOnExec)
{
    const std::string file = path("c");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::New)), 0);
    int found = 0;
    // Each entry is a link named after an open descriptor and pointing at its file, so the search
    // finds the unit's descriptor without asking the unit layer.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // A descriptor may vanish during the walk; with the error code a failed read gives an
        // empty path that simply doesn't match.
        if (fs::read_symlink(entry.path(), ec) != fs::path(file))
            continue;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
        ++found;
    }
    // Without this count the test would pass if no descriptor had been found at all.
    EXPECT_EQ(found, 1);
}

TEST_F(UnitsTest, CloseAllFlushesEveryUnitAndLeavesNoneConnected)
{
    ASSERT_EQ(platform::open_unit(12, request(path("b"), Disposition::New)), 0);
    ASSERT_EQ(platform::open_unit(11, request(path("a"), Disposition::New)), 0);
    ASSERT_EQ(platform::write_line(11, "a"), 0);
    ASSERT_EQ(platform::write_line(12, "b"), 0);
    // Nothing has been flushed by hand, so the bytes checked below show that closing did it.
    platform::close_all_units();
    EXPECT_FALSE(platform::unit_is_open(11));
    EXPECT_FALSE(platform::unit_is_open(6));
    EXPECT_EQ(slurp(path("a")), "a\n");
    EXPECT_EQ(slurp(path("b")), "b\n");
    EXPECT_NE(::fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(UnitsTest, ASecondLockOnTheSameFileIsRefused)
{
    const std::string file = path("MODEL.MOD");
    spit(file, "");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Old)), 0);
    ASSERT_EQ(platform::open_unit(11, request(file, Disposition::Old)), 0);
    // Two units of one process compete here. Locks that belong to a process, as classic fcntl
    // record locks do, would be granted to both, so the lock has to tell the two opens apart.
    EXPECT_EQ(platform::lock_unit(10), 0);
    EXPECT_EQ(platform::lock_unit(11), platform::kIoReadOnly);
    EXPECT_EQ(platform::lock_unit(12), platform::kIoNotConnected);
}

// A unit on a terminal knows when the terminal has hung up (its other side
// closed), which its reads alone do not tell from an end-of-file; a file
// never has.
TEST_F(UnitsTest, AUnitKnowsItsTerminalHungUp)
{
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    platform::OpenRequest r = request(terminal, Disposition::Old);
    ASSERT_EQ(platform::open_unit(40, r), 0);
    ASSERT_EQ(platform::open_unit(41, request(path("f.txt"), Disposition::New)), 0);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    // The /proc path gives the unit a descriptor of its own, so both original ends can be closed
    // below while the unit stays connected.
    ASSERT_EQ(platform::open_unit(43, request("/proc/self/fd/" + std::to_string(ends[0]), Disposition::Old)), 0);
    EXPECT_FALSE(platform::unit_hung_up(40));
    EXPECT_FALSE(platform::unit_hung_up(41));
    ::close(master);
    ::close(ends[1]);  // a pipe whose writer ended is at its end, not hung up
    ::close(ends[0]);
    EXPECT_TRUE(platform::unit_hung_up(40));
    EXPECT_FALSE(platform::unit_hung_up(41));
    EXPECT_FALSE(platform::unit_hung_up(43));
    EXPECT_FALSE(platform::unit_hung_up(42));  // not connected
    for (const int unit : {40, 41, 43})
        platform::close_unit(unit);
}
