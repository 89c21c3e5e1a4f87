// Files that replace others, and outputs that meet a link at their name.
#include "platform/units.h"
#include "tests/platform/units_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using platform::Disposition;
using platform::SystemCall;

namespace {

const int kLinkRefused = platform::io_status_of_errno(ELOOP, platform::SystemOp::Open);

std::string contents(const std::string& file)
{
    std::error_code ignored;
    if (!fs::exists(file, ignored))
        return {};
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

bool is_link(const std::string& file)
{
    std::error_code ignored;
    return fs::is_symlink(fs::symlink_status(file, ignored));
}

// Writes the new file through the unit layer as the given disposition:
// the status of the first failing step.
int write_file(int unit, const platform::OpenRequest& request, const std::vector<std::string>& lines)
{
    int status = platform::open_unit(unit, request);
    for (const std::string& line : lines) {
        if (status == 0)
            status = platform::write_line(unit, line);
    }
    const int closed = platform::unit_is_open(unit) ? platform::close_unit(unit) : 0;
    return status != 0 ? status : closed;
}

std::vector<std::string> new_lines()
{
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i)  // several writes of the unit's buffer
        lines.push_back("line " + std::to_string(i) + std::string(40, 'x'));
    return lines;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// Looks at the target between any two system calls: it must hold the old
// file or the whole new one, never nothing and never part of the new one.
struct Watch {
    std::string target;
    std::string old_bytes;
    std::string new_bytes;
    std::vector<SystemCall> calls;
    int bad_instants = 0;
    static void look(SystemCall call, void* context)
    {
        auto* w = static_cast<Watch*>(context);
        w->calls.push_back(call);
        const std::string now = contents(w->target);
        if (now != w->old_bytes && now != w->new_bytes)
            ++w->bad_instants;
    }
};

class ReplaceTest : public UnitsTest {
protected:
    void TearDown() override
    {
        platform::observe_system_calls(nullptr, nullptr);
        UnitsTest::TearDown();
    }
};

}  // namespace

TEST_F(ReplaceTest, AReplacementIsPutInPlaceWholeAtItsCloseWithTheOldFileKeptAsBackup)
{
    const std::string file = path("T10.FEM");
    spit(file, "old\n");
    spit(file + ".bak", "older\n");
    spit(file + ".tmp", "left by a killed run\n");
    const std::vector<std::string> lines = new_lines();

    Watch watch{file, "old\n", joined(lines), {}, 0};
    platform::observe_system_calls(&Watch::look, &watch);
    ASSERT_EQ(write_file(10, request(file, Disposition::Replace), lines), 0);
    platform::observe_system_calls(nullptr, nullptr);

    EXPECT_EQ(watch.bad_instants, 0);
    EXPECT_EQ(slurp(file), joined(lines));
    EXPECT_EQ(slurp(file + ".bak"), "old\n");
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    // The new file is synced before the rename puts it in place, and the
    // folder after it, so that a power loss keeps one whole file too.
    const auto rename = std::find(watch.calls.begin(), watch.calls.end(), SystemCall::Rename);
    ASSERT_NE(rename, watch.calls.end());
    EXPECT_NE(std::find(watch.calls.begin(), rename, SystemCall::Sync), rename);
    EXPECT_NE(std::find(rename, watch.calls.end(), SystemCall::Sync), watch.calls.end());
    EXPECT_NE(std::find(watch.calls.begin(), rename, SystemCall::Link), rename) << "the backup is a hard link";
}

TEST_F(ReplaceTest, AFailureAtAnyStepOfAReplacementLeavesTheOldFileAndNoLeftover)
{
    const std::vector<std::string> lines = new_lines();
    const SystemCall kinds[] = {SystemCall::Open, SystemCall::Write,  SystemCall::Sync,  SystemCall::Stat,
                                SystemCall::Link, SystemCall::Remove, SystemCall::Rename};
    int n = 0;
    for (const Disposition disposition : {Disposition::Replace, Disposition::New}) {
        for (const SystemCall kind : kinds) {
            for (int skip = 0; skip < 4; ++skip) {
                const std::string file = path("f" + std::to_string(++n));
                SCOPED_TRACE(testing::Message() << file << ", call " << static_cast<int>(kind) << ", skip " << skip);
                spit(file, "old\n");
                spit(file + ".bak", "older\n");
                // NEW is in place at its open, empty, and then grows.
                Watch watch{file, "old\n", disposition == Disposition::New ? std::string() : joined(lines), {}, 0};
                platform::observe_system_calls(disposition == Disposition::Replace ? &Watch::look : nullptr, &watch);
                platform::fail_system_call(kind, EIO, skip);
                const int status = disposition == Disposition::Replace
                                       ? write_file(10, request(file, disposition), lines)
                                       : platform::open_unit(10, request(file, disposition));
                const bool failed = !platform::system_call_failure_pending();
                platform::reset_for_tests();
                EXPECT_EQ(watch.bad_instants, 0);
                EXPECT_FALSE(fs::exists(file + ".tmp"));
                if (status != 0) {
                    // Only the folder's sync comes after the rename: a
                    // failure there leaves the new file in place.
                    EXPECT_TRUE(failed);
                    if (kind != SystemCall::Sync || slurp(file) != watch.new_bytes) {
                        EXPECT_EQ(slurp(file), "old\n");
                    }
                } else if (disposition == Disposition::Replace) {
                    EXPECT_EQ(slurp(file), joined(lines));
                    EXPECT_EQ(slurp(file + ".bak"), "old\n");
                } else {
                    EXPECT_EQ(slurp(file), "");
                    EXPECT_EQ(slurp(file + ".bak"), "old\n");
                }
                const std::string backup = contents(file + ".bak");
                EXPECT_TRUE(backup == "old\n" || backup == "older\n" || backup.empty()) << backup;
            }
        }
    }
}

// Two files put in place together (a new model and its log): readied, each
// has its older file kept as ".bak" while its name still holds that file,
// and nothing but the rename and the folder's sync is left for
// put_in_place: a link or a copy that fails can no longer stop it.
TEST_F(ReplaceTest, AReadiedReplacementHasOnlyItsRenameLeft)
{
    const std::string file = path("J.JNL");
    spit(file, "old\n");
    spit(file + ".bak", "older\n");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Replace)), 0);
    ASSERT_EQ(platform::write_line(10, "new"), 0);
    ASSERT_EQ(platform::ready_to_place(10), 0);
    EXPECT_EQ(slurp(file), "old\n");
    EXPECT_EQ(slurp(file + ".tmp"), "new\n");
    EXPECT_TRUE(fs::equivalent(file, file + ".bak"));

    Watch watch{file, "old\n", "new\n", {}, 0};
    platform::observe_system_calls(&Watch::look, &watch);
    platform::fail_system_call(SystemCall::Link, EIO);
    platform::fail_system_call(SystemCall::Remove, EIO);
    EXPECT_EQ(platform::put_in_place(10), 0);
    platform::observe_system_calls(nullptr, nullptr);
    EXPECT_TRUE(platform::system_call_failure_pending());
    EXPECT_EQ(watch.bad_instants, 0);
    EXPECT_EQ(slurp(file), "new\n");
    EXPECT_EQ(slurp(file + ".bak"), "old\n");

    // A failure while readying leaves the name as it was.
    platform::reset_for_tests();
    spit(file, "old\n");
    fs::remove(file + ".bak");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Replace)), 0);
    platform::fail_system_call(SystemCall::Link, EIO);
    EXPECT_NE(platform::ready_to_place(10), 0);
    EXPECT_EQ(platform::last_failed_replace_step(), platform::ReplaceStep::KeepBackup);
    EXPECT_EQ(platform::discard_unit(10), 0);
    EXPECT_EQ(slurp(file), "old\n");
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(ReplaceTest, WithoutHardLinksTheBackupIsACopy)
{
    const std::string file = path("PELKAN.INP");
    spit(file, "old\n");
    platform::fail_system_call(SystemCall::Link, EPERM);
    ASSERT_EQ(write_file(10, request(file, Disposition::Replace), {"new"}), 0);
    EXPECT_EQ(slurp(file), "new\n");
    EXPECT_EQ(slurp(file + ".bak"), "old\n");
}

TEST_F(ReplaceTest, ADiscardedReplacementOrOneNeverClosedLeavesTheOldFile)
{
    const std::string file = path("PRINT.LIS");
    spit(file, "old\n");
    ASSERT_EQ(platform::open_unit(10, request(file, Disposition::Replace)), 0);
    ASSERT_EQ(platform::write_line(10, "half"), 0);
    EXPECT_EQ(platform::discard_unit(10), 0);
    EXPECT_FALSE(platform::unit_is_open(10));
    ASSERT_EQ(platform::open_unit(11, request(file, Disposition::Replace)), 0);
    ASSERT_EQ(platform::write_line(11, "half"), 0);
    platform::close_all_units();
    EXPECT_EQ(slurp(file), "old\n");
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    EXPECT_FALSE(fs::exists(file + ".bak"));
}

TEST_F(ReplaceTest, ALinkAtAnOutputsNameIsRefusedAndNothingIsWrittenThroughIt)
{
    const std::string victim = path("victim");
    struct Case {
        const char* what;
        Disposition disposition;
        bool append;
        const char* linked;  // the name that holds the link, after the file's own
        bool victim_exists;
        bool file_exists;
    };
    const Case cases[] = {
        {"NEW, dangling", Disposition::New, false, "", false, false},
        {"NEW, to a file", Disposition::New, false, "", true, false},
        {"REPLACE, dangling", Disposition::Replace, false, "", false, false},
        {"REPLACE, to a file", Disposition::Replace, false, "", true, false},
        {"UNKNOWN, dangling", Disposition::Unknown, false, "", false, false},
        {"UNKNOWN, to a file", Disposition::Unknown, false, "", true, false},
        {"APPEND, to a file", Disposition::Old, true, "", true, false},
        {"REPLACE, at .tmp", Disposition::Replace, false, ".tmp", false, true},
        {"REPLACE, at .bak", Disposition::Replace, false, ".bak", true, true},
        {"NEW, at .bak", Disposition::New, false, ".bak", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("out" + std::to_string(++n));
        const std::string link = file + c.linked;
        std::error_code ignored;
        fs::remove(victim, ignored);
        if (c.victim_exists)
            spit(victim, "victim\n");
        if (c.file_exists)
            spit(file, "old\n");
        fs::create_symlink(victim, link);
        platform::OpenRequest r = request(file, c.disposition);
        r.append = c.append;
        const int status = write_file(10, r, {"written"});
        EXPECT_EQ(status, kLinkRefused);
        EXPECT_FALSE(platform::unit_is_open(10));
        EXPECT_TRUE(is_link(link));
        EXPECT_EQ(fs::read_symlink(link), victim);
        EXPECT_EQ(contents(victim), c.victim_exists ? "victim\n" : "");
        EXPECT_EQ(fs::exists(victim), c.victim_exists);
        if (c.file_exists) {
            EXPECT_EQ(slurp(file), "old\n");
        }
    }

    // A plain file made anew (a model file's journal) refuses a link too.
    fs::create_symlink(victim, path("M.MOD.journal"));
    int handle = -1;
    EXPECT_EQ(platform::file_open(path("M.MOD.journal"), true, handle), kLinkRefused);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(slurp(victim), "victim\n");
}

// A hard link planted at an output's name: the file under its other name is
// never written. A file written in place at its name (UNKNOWN, APPEND) is
// refused, one replaced or made anew takes the name from the link, and a
// pipe at a name written in place is still written there.
TEST_F(ReplaceTest, AHardLinkAtAnOutputsNameIsNeverWrittenThrough)
{
    const int kHardLinkRefused = platform::io_status_of_errno(EMLINK, platform::SystemOp::Open);
    const std::string victim = path("victim");
    struct Case {
        const char* what;
        Disposition disposition;
        bool append;
        const char* linked;  // the name that holds the link, after the file's own
        int status;
    };
    const Case cases[] = {
        {"UNKNOWN", Disposition::Unknown, false, "", kHardLinkRefused},
        {"APPEND", Disposition::Old, true, "", kHardLinkRefused},
        {"NEW", Disposition::New, false, "", 0},
        {"REPLACE", Disposition::Replace, false, "", 0},
        {"REPLACE, at .tmp", Disposition::Replace, false, ".tmp", 0},
        {"REPLACE, at .bak", Disposition::Replace, false, ".bak", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("out" + std::to_string(++n));
        const std::string link = file + c.linked;
        spit(victim, "victim\n");
        std::error_code ignored;
        fs::remove(link, ignored);
        fs::create_hard_link(victim, link);
        platform::OpenRequest r = request(file, c.disposition);
        r.append = c.append;
        EXPECT_EQ(write_file(10, r, {"written"}), c.status);
        EXPECT_FALSE(platform::unit_is_open(10));
        EXPECT_EQ(slurp(victim), "victim\n");
        if (c.status == 0) {
            EXPECT_EQ(slurp(file), "written\n");
        }
        fs::remove(victim);
    }

    // A pipe at a name written in place is written as it is.
    const std::string pipe = path("PRINT");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(write_file(10, request(pipe, Disposition::Unknown), {"through the pipe"}), 0);
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got - 1), 17);
    EXPECT_STREQ(got, "through the pipe\n");
    ::close(reader);

    // A plain file made anew (a model file's journal) over a hard link: the
    // name gets a file of its own and the other name keeps its bytes.
    spit(victim, "victim\n");
    fs::create_hard_link(victim, path("M.MOD.journal"));
    int handle = -1;
    ASSERT_EQ(platform::file_open(path("M.MOD.journal"), true, handle), 0);
    const std::byte entry[] = {std::byte{1}, std::byte{2}};
    EXPECT_EQ(platform::file_write_at(handle, 0, entry), 0);
    EXPECT_EQ(platform::file_close(handle), 0);
    EXPECT_EQ(slurp(victim), "victim\n");
    EXPECT_EQ(fs::file_size(path("M.MOD.journal")), 2U);
    EXPECT_EQ(fs::hard_link_count(victim), 1U);
}

// The model file is written in place whatever its status: a link at its
// name, or another name of its file, refuses the open and nothing is
// written. The one other name taken is its own ".bak" twin, which a
// replacement killed between keeping the old file and renaming the new one
// leaves: it goes and the file opens, unless the file has a third name or
// another run holds it. The command log, appended, follows the same rule.
TEST_F(ReplaceTest, AFileWrittenInPlaceTakesNoOtherNameButItsOwnBackupTwin)
{
    const int kHardLinkRefused = platform::io_status_of_errno(EMLINK, platform::SystemOp::Open);
    enum class Other { SymbolicLink, HardLink, Twin, TwinAndThirdName, TwinHeldByAnotherRun, SeparateBackup };
    struct Case {
        const char* what;
        bool direct;
        Other other;
        int status;
    };
    const Case cases[] = {
        {"model, symbolic link", true, Other::SymbolicLink, kLinkRefused},
        {"model, hard link", true, Other::HardLink, kHardLinkRefused},
        {"model, its .bak twin", true, Other::Twin, 0},
        {"model, twin and a third name", true, Other::TwinAndThirdName, kHardLinkRefused},
        {"model, twin held by another run", true, Other::TwinHeldByAnotherRun, platform::kIoReadOnly},
        {"model, hard link beside a .bak of its own", true, Other::SeparateBackup, kHardLinkRefused},
        {"log, its .bak twin", false, Other::Twin, 0},
        {"log, twin and a third name", false, Other::TwinAndThirdName, kHardLinkRefused},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("M" + std::to_string(++n) + ".MOD");
        const std::string backup = file + ".bak";
        const std::string other = path("keep" + std::to_string(n));
        const std::string old_bytes(c.direct ? 65536 : 4, 'o');
        std::string target = file;
        if (c.other == Other::SymbolicLink) {
            target = other;
            fs::create_symlink(other, file);
        }
        spit(target, old_bytes);
        if (c.other == Other::HardLink || c.other == Other::TwinAndThirdName || c.other == Other::SeparateBackup)
            fs::create_hard_link(file, other);
        if (c.other == Other::SeparateBackup)
            spit(backup, old_bytes);
        if (c.other != Other::SymbolicLink && c.other != Other::HardLink && c.other != Other::SeparateBackup)
            fs::create_hard_link(file, backup);
        const int holder = c.other == Other::TwinHeldByAnotherRun ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (holder >= 0) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }

        platform::OpenRequest r = request(file, Disposition::Old);
        if (c.direct) {
            r = direct_request(file);
            r.disposition = Disposition::Old;
        } else {
            r.append = true;
        }
        int status = platform::open_unit(10, r);
        if (status == 0) {
            const std::vector<std::byte> record(65536, std::byte{'n'});
            status = c.direct ? platform::write_direct(10, 1, record) : platform::write_line(10, "new");
        }
        if (platform::unit_is_open(10)) {
            const int closed = platform::close_unit(10);
            if (status == 0)
                status = closed;
        }
        if (holder >= 0)
            ::close(holder);
        EXPECT_EQ(status, c.status);
        if (c.status == 0) {
            EXPECT_FALSE(fs::exists(backup));
            EXPECT_EQ(fs::hard_link_count(file), 1U);
            EXPECT_NE(slurp(file), old_bytes);
            continue;
        }
        // Refused: every name stays and holds what it held.
        EXPECT_EQ(slurp(target), old_bytes);
        EXPECT_EQ(is_link(file), c.other == Other::SymbolicLink);
        if (c.other != Other::SymbolicLink && c.other != Other::HardLink) {
            EXPECT_EQ(slurp(backup), old_bytes);
        }
        if (c.other == Other::HardLink || c.other == Other::TwinAndThirdName || c.other == Other::SeparateBackup) {
            EXPECT_EQ(slurp(other), old_bytes);
        }
    }
}

// A file made in place of another, or beside a file it keeps whole, is no
// more open to others than that file: a private model's replacement and
// journal stay private whatever the umask, and bits the umask would take
// from a group-writable file are kept. Where there is no such file the
// umask rules.
TEST_F(ReplaceTest, ANewFileTakesThePermissionsOfTheFileItReplacesOrKeepsWhole)
{
    const mode_t umask_before = ::umask(022);
    const auto modes = [](const std::string& file) { return fs::status(file).permissions() & fs::perms::mask; };
    using fs::perms;
    struct Case {
        const char* name;
        Disposition disposition;
        perms before;
    };
    for (const Case& c : {Case{"private", Disposition::New, perms(0600)}, Case{"shared", Disposition::New, perms(0664)},
                          Case{"replaced", Disposition::Replace, perms(0640)}}) {
        SCOPED_TRACE(c.name);
        const std::string file = path(std::string(c.name) + ".LIS");
        spit(file, "old\n");
        fs::permissions(file, c.before);
        ASSERT_EQ(write_file(10, request(file, c.disposition), {"new"}), 0);
        EXPECT_EQ(slurp(file), "new\n");
        EXPECT_EQ(modes(file), c.before);
        EXPECT_EQ(modes(file + ".bak"), c.before);
    }

    const std::string model = path("M.MOD");
    spit(model, "model\n");
    fs::permissions(model, perms(0600));
    int handle = -1;
    ASSERT_EQ(platform::file_create_like(path("M.MOD.journal"), model, handle), 0);
    EXPECT_EQ(platform::file_close(handle), 0);
    EXPECT_EQ(modes(path("M.MOD.journal")), perms(0600));
    ASSERT_EQ(platform::file_create_like(path("N.MOD.journal"), path("N.MOD"), handle), 0);
    EXPECT_EQ(platform::file_close(handle), 0);
    EXPECT_EQ(modes(path("N.MOD.journal")), perms(0644));
    ASSERT_EQ(write_file(10, request(path("first.LIS"), Disposition::New), {"new"}), 0);
    EXPECT_EQ(modes(path("first.LIS")), perms(0644));
    ::umask(umask_before);
}
