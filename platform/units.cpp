#include "platform/units.h"
#include "platform/units_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace platform::detail {

namespace {

Unit standard_stream(int fd, bool read_only)
{
    Unit unit;
    unit.fd = fd;
    unit.owns_fd = false;
    unit.seekable = false;  // read and written in order, whatever the stream is connected to
    unit.read_only = read_only;
    return unit;
}

void connect_standard_units(State& s)
{
    s.units[5] = standard_stream(STDIN_FILENO, true);
    s.units[6] = standard_stream(STDOUT_FILENO, false);
}

}  // namespace

State::State() { connect_standard_units(*this); }

namespace {
State the_state;  // the only instance; reset_for_tests() rebuilds it
}  // namespace

State& state() { return the_state; }

Unit* find_unit(int unit)
{
    auto& units = state().units;
    auto it = units.find(unit);
    return it == units.end() ? nullptr : &it->second;
}

bool injected_failure(SystemCall call)
{
    if (const SystemCallObserver observer = state().observer)
        observer(call, state().observer_context);
    auto& injections = state().injections;
    for (auto it = injections.begin(); it != injections.end(); ++it) {
        if (it->call != call)
            continue;
        if (it->skip > 0) {
            --it->skip;
            return false;
        }
        errno = it->error_number;
        injections.erase(it);
        return true;
    }
    return false;
}

int sys_open(const char* path, int flags, int mode)
{
    if (injected_failure(SystemCall::Open))
        return -1;
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int sys_write_all(const Unit& unit, const char* bytes, std::size_t size, std::int64_t offset)
{
    while (size > 0) {
        ssize_t n;
        if (injected_failure(SystemCall::Write))
            n = -1;
        else if (unit.seekable)
            n = ::pwrite(unit.fd, bytes, size, static_cast<off_t>(offset));
        else
            n = ::write(unit.fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return io_status_of_errno(errno, SystemOp::Write);
        if (n == 0)
            return kIoWriteError;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return kIoOk;
}

int sys_allocate(const Unit& unit, std::int64_t offset, std::int64_t length)
{
    // It stands for a write of zeros: a failure injected into writes meets it.
    if (injected_failure(SystemCall::Write))
        return io_status_of_errno(errno, SystemOp::Write);
    int rc;
    do {
        rc = ::fallocate(unit.fd, 0, static_cast<off_t>(offset), static_cast<off_t>(length));
    } while (rc < 0 && errno == EINTR);
    if (rc == 0)
        return kIoOk;
    if (errno == EOPNOTSUPP || errno == ENOSYS)
        return kIoCannotAllocate;
    return io_status_of_errno(errno, SystemOp::Write);
}

ssize_t sys_read(const Unit& unit, char* bytes, std::size_t size, std::int64_t offset)
{
    if (injected_failure(SystemCall::Read))
        return -1;
    ssize_t n;
    do {
        n = unit.seekable ? ::pread(unit.fd, bytes, size, static_cast<off_t>(offset)) : ::read(unit.fd, bytes, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

int sys_read_exact(const Unit& unit, char* bytes, std::size_t size, std::int64_t offset, std::size_t& got)
{
    got = 0;
    while (got < size) {
        ssize_t n = sys_read(unit, bytes + got, size - got, offset + static_cast<std::int64_t>(got));
        if (n < 0)
            return io_status_of_errno(errno, SystemOp::Read);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return kIoOk;
}

int sys_truncate(int fd, std::int64_t length)
{
    if (injected_failure(SystemCall::Truncate))
        return -1;
    int rc;
    do {
        rc = ::ftruncate(fd, static_cast<off_t>(length));
    } while (rc < 0 && errno == EINTR);
    return rc;
}

int sys_rename(const char* from, const char* to)
{
    if (injected_failure(SystemCall::Rename))
        return -1;
    return ::rename(from, to);
}

int sys_link(const char* from, const char* to)
{
    if (injected_failure(SystemCall::Link))
        return -1;
    return ::link(from, to);  // a link at `from` would be linked itself, never followed
}

int sys_unlink(const char* path)
{
    if (injected_failure(SystemCall::Remove))
        return -1;
    return ::unlink(path);
}

int sys_lstat(const char* path, struct stat& st)
{
    if (injected_failure(SystemCall::Stat))
        return -1;
    return ::lstat(path, &st);
}

int flush_pending(Unit& unit)
{
    if (unit.pending.empty())
        return kIoOk;
    const auto size = static_cast<std::int64_t>(unit.pending.size());
    const std::int64_t start = unit.position - size;
    const int status = sys_write_all(unit, unit.pending.data(), unit.pending.size(), start);
    unit.pending.clear();  // a failed write is not retried: its status reaches the caller once
    if (status != kIoOk && unit.write_failure == kIoOk)
        unit.write_failure = status;
    if (status != kIoOk && unit.seekable) {
        // The file is left as it was before the write: a part of it that
        // reached the file is cut off, and the next write begins where this
        // one did, so no hole and no half line stays between whole ones.
        (void)sys_truncate(unit.fd, start);
        unit.position = start;
        unit.end = std::min(unit.end, start);
    }
    if (status == kIoOk && unit.position > unit.end)
        unit.end = unit.position;
    return status;
}

void report_failure_once(Unit& unit, int unit_number, int status)
{
    if (unit.failure_reported)
        return;
    unit.failure_reported = true;
    const std::string name = unit.path.empty() ? std::string("no file name") : unit.path;
    std::fprintf(stderr, "I/O error %d on unit %d (%s)\n", status, unit_number, name.c_str());
    std::fflush(stderr);
}

}  // namespace platform::detail

using namespace platform::detail;

int platform::io_status_of_errno(int error_number, SystemOp op)
{
    switch (error_number) {
    case 0:
        return kIoOk;
    case ENOENT:
        return kIoNotFound;
    case EEXIST:
        return kIoExists;
    case EACCES:
    case EPERM:
        return kIoNoAccess;
    case EMFILE:
    case ENFILE:
        return kIoTooManyFiles;
    case EROFS:
        return kIoReadOnly;
    case ENOSPC:
    case EDQUOT:
        return kIoNoSpace;
    case ENAMETOOLONG:
        return kIoNameError;
    case EISDIR:
        if (op == SystemOp::Open)
            return kIoOpenFailure;
        break;
    case EIO:
        if (op == SystemOp::Write)
            return kIoWriteError;
        if (op == SystemOp::Read)
            return kIoReadError;
        break;
    default:
        break;
    }
    return kIoSystemBase + error_number;
}

// A leftover the program removes before it makes a file of that name anew
// (a replacement a killed run did not finish, a journal): a link there is
// left alone and refused.
int platform::remove_leftover(const std::string& path)
{
    struct stat st {};
    if (sys_lstat(path.c_str(), st) != 0)
        return errno == ENOENT ? kIoOk : io_status_of_errno(errno, SystemOp::Other);
    if (S_ISLNK(st.st_mode))
        return refuse_link(path);
    if (S_ISDIR(st.st_mode))
        return refuse_folder(path, io_status_of_errno(EISDIR, SystemOp::Other));
    if (sys_unlink(path.c_str()) != 0)
        return io_status_of_errno(errno, SystemOp::Other);
    return kIoOk;
}

namespace {

// Flags of an open at an existing name (OLD, APPEND, UNKNOWN). A file
// written there is never reached through a link: a sequential one written
// at its name (UNKNOWN, APPEND), and a direct-access one (the model file),
// which is written in place whatever its status.
int open_flags(const platform::OpenRequest& request, bool read_only)
{
    using platform::Disposition;
    int flags = read_only ? O_RDONLY : O_RDWR;
    const bool sequential = request.access == platform::Access::Sequential;
    if (request.disposition == Disposition::Unknown && sequential)
        flags |= O_CREAT | O_NOFOLLOW;
    if ((request.append || !sequential) && !read_only)
        flags |= O_NOFOLLOW;
    return flags;
}

// A file written at its existing name, the opens that never follow a link
// there either.
bool writes_in_place(const platform::OpenRequest& request, bool read_only)
{
    return !read_only && (open_flags(request, read_only) & O_NOFOLLOW) != 0;
}

// A file written in place whose file has other names (`st`, of the open
// `fd`) would be written under every one of them, so it is refused. One
// other name is the program's own: a replacement cut short after the old
// file was kept as "<path>.bak", a second name of it, and before the new one
// took its name, leaves the old file whole at its name with that twin. The
// twin goes, unless another run holds the file (its replacement may be under
// way), and the file is written at its one name. 0, or the status to refuse.
int drop_backup_twin(const std::string& path, int fd, struct stat& st)
{
    const std::string backup = path + ".bak";
    struct stat twin {};
    const bool own_twin = st.st_nlink == 2 && sys_lstat(backup.c_str(), twin) == 0 && S_ISREG(twin.st_mode) &&
                          twin.st_dev == st.st_dev && twin.st_ino == st.st_ino;
    if (!own_twin)
        return refuse_hard_link(path, static_cast<std::uint64_t>(st.st_nlink));
    if (injected_failure(platform::SystemCall::Lock) || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? platform::kIoReadOnly
                                    : platform::io_status_of_errno(errno, platform::SystemOp::Other);
    int status = platform::kIoOk;
    if (sys_unlink(backup.c_str()) != 0)
        status = platform::io_status_of_errno(errno, platform::SystemOp::Other);
    if (status == platform::kIoOk)
        status = sync_folder_of(backup);
    ::flock(fd, LOCK_UN);
    if (status != platform::kIoOk)
        return status;
    std::fprintf(stderr, "%s: a second name of %s, left by a replacement that did not finish; removed\n",
                 backup.c_str(), path.c_str());
    std::fflush(stderr);
    if (::fstat(fd, &st) != 0)
        return platform::io_status_of_errno(errno, platform::SystemOp::Other);
    return st.st_nlink > 1 ? refuse_hard_link(path, static_cast<std::uint64_t>(st.st_nlink)) : platform::kIoOk;
}

// Creates the file of a NEW or REPLACE open: fd, or an I/O status. A new
// file over an existing one is made beside it and put in its place at once,
// the old one kept as ".bak"; a REPLACE file stays beside until its close.
int create_output(const platform::OpenRequest& request, const std::string& path, std::string& temporary, int& fd)
{
    using platform::Disposition;
    fd = -1;
    temporary.clear();
    const int flags = O_RDWR;
    struct stat st {};
    const bool exists = sys_lstat(path.c_str(), st) == 0;
    if (!exists && errno != ENOENT)
        return platform::io_status_of_errno(errno, platform::SystemOp::Open);
    if (exists && S_ISLNK(st.st_mode))
        return refuse_link(path);
    if (exists && S_ISDIR(st.st_mode))
        return refuse_folder(path, platform::kIoExists);
    if (exists && !S_ISREG(st.st_mode))
        return platform::kIoExists;
    if (!exists && request.disposition == Disposition::New) {
        fd = create_exclusive(path, flags, 0666);
        return fd < 0 ? platform::io_status_of_errno(errno, platform::SystemOp::Open) : platform::kIoOk;
    }
    const std::string beside = path + ".tmp";
    if (const int status = platform::remove_leftover(beside); status != platform::kIoOk)
        return status;
    // The new file takes the permissions of the one it replaces: a private
    // model, log or output stays private whatever the umask lets a new file
    // have, from the moment it is made.
    fd = exists ? create_with_modes(beside, flags, st.st_mode & 0777) : create_exclusive(beside, flags, 0666);
    if (fd < 0)
        return platform::io_status_of_errno(errno, platform::SystemOp::Open);
    if (request.disposition == Disposition::Replace) {
        temporary = beside;
        return platform::kIoOk;
    }
    if (const int status = platform::replace_file(beside, path); status != platform::kIoOk) {
        ::close(fd);
        fd = -1;
        ::unlink(beside.c_str());
        return status;
    }
    return platform::kIoOk;
}

// The regular file a direct-access REPLACE file will replace, opened and
// locked against other runs until then: fd, -1 when there is none (or a
// link, which the creation refuses), or an I/O status through `status`.
int hold_replaced(const std::string& path, int& status)
{
    status = platform::kIoOk;
    const int fd = sys_open(path.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (fd < 0) {
        if (errno != ENOENT && errno != ELOOP)
            status = platform::io_status_of_errno(errno, platform::SystemOp::Open);
        return -1;
    }
    if (injected_failure(platform::SystemCall::Lock) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        status = errno == EWOULDBLOCK ? platform::kIoReadOnly
                                      : platform::io_status_of_errno(errno, platform::SystemOp::Other);
        ::close(fd);
        return -1;
    }
    return fd;
}

void release_replaced(Unit& u)
{
    if (u.replaced_fd >= 0)
        ::close(u.replaced_fd);
    u.replaced_fd = -1;
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int open_scratch()
{
    const char* dir = std::getenv("TMPDIR");
    std::string name = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
    name += "/qubrix-scratch-XXXXXX";
    if (injected_failure(platform::SystemCall::Open))
        return -1;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.c_str());  // unnamed from the start: removed at close, even after a crash
    return fd;
}

}  // namespace

int platform::resolve_letter_case(const std::string& path, std::string& found)
{
    found = path;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) == 0 || errno != ENOENT)
        return kIoOk;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    const std::string prefix = slash == std::string::npos ? std::string() : folder;
    const std::string wanted = path.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr)
        return kIoOk;  // the open that follows reports why
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name.size() == wanted.size() && std::equal(name.begin(), name.end(), wanted.begin(),
                                                       [](char a, char b) { return ascii_upper(a) == ascii_upper(b); }))
            matches.emplace_back(name);
    }
    ::closedir(directory);
    std::sort(matches.begin(), matches.end());
    if (matches.size() == 1) {
        found = prefix + matches.front();
        return kIoOk;
    }
    if (matches.empty())
        return kIoOk;
    std::string names;
    for (const std::string& name : matches)
        names += (names.empty() ? "" : ", ") + prefix + name;
    std::fprintf(stderr, "%s: several files differ from it only in letter case: %s\n", path.c_str(), names.c_str());
    std::fflush(stderr);
    return kIoDuplicateName;
}

int platform::open_unit(int unit, const OpenRequest& request)
{
    if (unit < 0)
        return kIoInvalidUnit;
    if (request.access == Access::Direct && request.record_length <= 0)
        return kIoKeywordError;
    if (request.record_length < 0)
        return kIoKeywordError;
    const bool creates = request.disposition == Disposition::New || request.disposition == Disposition::Replace ||
                         request.disposition == Disposition::Scratch;
    if (request.read_only && creates)
        return kIoInconsistent;
    if (request.disposition != Disposition::Scratch && request.path.empty())
        return kIoNameError;

    if (Unit* old = find_unit(unit)) {
        // The old file goes first, as a record-file open does; a failure to
        // flush it has no caller left to tell but the user.
        const std::string old_path = old->path;
        const int status = close_unit(unit);
        if (status > 0) {
            Unit report;
            report.path = old_path;
            report_failure_once(report, unit, status);
        }
    }

    bool read_only = request.read_only;
    int fd = -1;
    std::string path = request.path;
    std::string temporary;
    int replaced_fd = -1;
    if (request.disposition == Disposition::Scratch) {
        fd = open_scratch();
    } else if (request.disposition == Disposition::New || request.disposition == Disposition::Replace) {
        if (request.disposition == Disposition::Replace && request.access == Access::Direct) {
            int status = kIoOk;
            replaced_fd = hold_replaced(path, status);
            if (status != kIoOk)
                return status;
        }
        const auto give_up = [&replaced_fd](int status) {
            if (replaced_fd >= 0)
                ::close(replaced_fd);
            return status;
        };
        // A file that cannot first be made whole stays where it is.
        const BackupCheck check = state().backup_check;
        if (check != nullptr && request.access == Access::Direct) {
            struct stat existing {};
            if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
                if (const int status = check(path); status != kIoOk)
                    return give_up(status);
            }
        }
        if (const int status = create_output(request, path, temporary, fd); status != kIoOk)
            return give_up(status);
    } else {
        if (request.disposition == Disposition::Old || request.disposition == Disposition::Unknown) {
            const int status = resolve_letter_case(request.path, path);
            if (status != kIoOk)
                return status;
        }
        fd = sys_open(path.c_str(), open_flags(request, read_only), 0666);
        if (fd < 0 && request.disposition == Disposition::Unknown && errno == ENOENT)
            fd = create_exclusive(path, open_flags(request, read_only), 0666);
        if (fd < 0 && errno == ELOOP) {
            struct stat st {};
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return refuse_link(path);
        }
        // Reading a sequential file the run may not write is no failure until
        // a write is tried. A direct-access file is opened to be written
        // (the model file): one that cannot be is refused here, before
        // anything is read from it or written beside it.
        if (fd < 0 && !read_only && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            const int first_error = errno;
            fd = sys_open(path.c_str(), O_RDONLY, 0);
            if (fd >= 0 && request.access == Access::Direct) {
                ::close(fd);
                return kIoReadOnly;
            }
            read_only = fd >= 0;
            if (fd < 0)
                errno = first_error;
        }
    }
    if (fd < 0)
        return io_status_of_errno(errno, SystemOp::Open);

    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error_number = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        if (replaced_fd >= 0)
            ::close(replaced_fd);
        return io_status_of_errno(error_number, SystemOp::Open);
    }
    // A file written in place at its existing name is written under every
    // name it has: a regular file with another name is refused, as a
    // symbolic link is. A pipe or a device there is written as it is.
    if (writes_in_place(request, read_only) && S_ISREG(st.st_mode) && st.st_nlink > 1) {
        if (const int status = drop_backup_twin(path, fd, st); status != kIoOk) {
            ::close(fd);
            return status;
        }
    }

    Unit connected;
    connected.fd = fd;
    connected.seekable = S_ISREG(st.st_mode);
    connected.scratch = request.disposition == Disposition::Scratch;
    connected.read_only = read_only;
    connected.path = connected.scratch ? std::string() : path;
    connected.temporary = std::move(temporary);
    connected.replaced_fd = replaced_fd;
    connected.access = request.access;
    connected.form = request.form;
    connected.record_length = request.record_length;
    connected.end = connected.seekable ? static_cast<std::int64_t>(st.st_size) : 0;
    if (request.append && request.access == Access::Sequential)
        connected.position = connected.end;
    state().units[unit] = std::move(connected);
    return kIoOk;
}

int platform::close_unit(int unit)
{
    if (unit < 0)
        return kIoInvalidUnit;
    auto& units = state().units;
    auto it = units.find(unit);
    if (it == units.end())
        return kIoOk;  // closing what is not connected does nothing
    Unit& u = it->second;
    state().failed_replace_step = ReplaceStep::None;
    int status = flush_pending(u);
    const bool replaces = !u.temporary.empty();
    if (replaces && status == kIoOk)
        status = u.write_failure;
    if (replaces && status == kIoOk && sync_fd(u.fd) != 0)
        status = io_status_of_errno(errno, SystemOp::Write);
    if (u.owns_fd && ::close(u.fd) != 0 && status == kIoOk && errno != EINTR)
        status = io_status_of_errno(errno, SystemOp::Write);
    if (replaces) {
        if (status == kIoOk)
            status = replace_file(u.temporary, u.path);
        if (status != kIoOk)
            sys_unlink(u.temporary.c_str());  // the old file stays whole; the new one is not
    }
    release_replaced(u);
    units.erase(it);
    return status;
}

namespace {

// A connected REPLACE file written out and synced, as it must be before it
// takes its name: 0, or the status that keeps it beside the name. `u` is
// empty when there is nothing to do, with the status of the unit's absence.
int sync_replacement(int unit, Unit*& u)
{
    u = find_unit(unit);
    if (u == nullptr)
        return unit < 0 ? platform::kIoInvalidUnit : platform::kIoNotConnected;
    if (u->temporary.empty()) {
        u = nullptr;
        return platform::kIoOk;
    }
    state().failed_replace_step = platform::ReplaceStep::None;
    int status = flush_pending(*u);
    if (status == platform::kIoOk)
        status = u->write_failure;
    if (status == platform::kIoOk && sync_fd(u->fd) != 0)
        status = platform::io_status_of_errno(errno, platform::SystemOp::Write);
    return status;
}

}  // namespace

int platform::ready_to_place(int unit)
{
    Unit* u = nullptr;
    int status = sync_replacement(unit, u);
    if (status == kIoOk && u != nullptr) {
        state().failed_replace_step = ReplaceStep::KeepBackup;
        status = keep_old_file(u->path);
        if (status == kIoOk)
            state().failed_replace_step = ReplaceStep::None;
    }
    return status;
}

int platform::sync_to_place(int unit)
{
    Unit* u = nullptr;
    return sync_replacement(unit, u);
}

int platform::check_place(int unit)
{
    const Unit* u = find_unit(unit);
    if (u == nullptr)
        return unit < 0 ? kIoInvalidUnit : kIoNotConnected;
    return u->temporary.empty() ? kIoOk : detail::check_old_file(u->path);
}

int platform::put_in_place(int unit)
{
    Unit* u = nullptr;
    int status = sync_replacement(unit, u);
    if (u == nullptr)
        return status;
    if (status == kIoOk)
        status = replace_file(u->temporary, u->path);
    if (status == kIoOk || state().failed_replace_step == ReplaceStep::MakeDurable) {
        // Renamed: the file is at its name, whether or not the folder's sync
        // made that durable.
        u->temporary.clear();
        release_replaced(*u);
    }
    return status;
}

bool platform::unit_awaits_place(int unit)
{
    const Unit* u = find_unit(unit);
    return u != nullptr && !u->temporary.empty();
}

int platform::discard_unit(int unit)
{
    Unit* u = find_unit(unit);
    if (u == nullptr || u->temporary.empty())
        return close_unit(unit);
    u->pending.clear();
    const std::string temporary = u->temporary;
    if (u->owns_fd)
        ::close(u->fd);
    release_replaced(*u);
    state().units.erase(unit);
    return sys_unlink(temporary.c_str()) == 0 ? kIoOk : io_status_of_errno(errno, SystemOp::Other);
}

void platform::close_all_units()
{
    auto& units = state().units;
    while (!units.empty()) {
        const int unit = units.begin()->first;
        Unit copy_for_report;
        copy_for_report.path = units.begin()->second.path;
        const bool unfinished = !units.begin()->second.temporary.empty();
        const int status = unfinished ? discard_unit(unit) : close_unit(unit);
        if (status > 0)
            report_failure_once(copy_for_report, unit, status);
    }
}

bool platform::unit_is_open(int unit) { return find_unit(unit) != nullptr; }

bool platform::unit_hung_up(int unit)
{
    const Unit* u = find_unit(unit);
    if (u == nullptr || u->fd < 0)
        return false;
    // A terminal that hung up answers every inquiry with EIO, the one
    // whether it is a terminal too; anything else is not a terminal (a
    // pipe whose writer ended also polls as hung up, and is only at its end).
    if (::isatty(u->fd) == 0 && errno != EIO)
        return false;
    pollfd hangup{u->fd, POLLIN, 0};
    return ::poll(&hangup, 1, 0) == 1 && (hangup.revents & POLLHUP) != 0;
}

std::string platform::unit_path(int unit)
{
    const Unit* u = find_unit(unit);
    return u == nullptr ? std::string() : u->path;
}

std::int64_t platform::unit_lines_read(int unit)
{
    const Unit* u = find_unit(unit);
    return u == nullptr ? 0 : u->lines_read;
}

int platform::unit_write_failure(int unit)
{
    const Unit* u = find_unit(unit);
    return u != nullptr ? u->write_failure : kIoOk;
}

int platform::sync_unit(int unit)
{
    Unit* u = find_unit(unit);
    if (u == nullptr)
        return unit < 0 ? kIoInvalidUnit : kIoNotConnected;
    const int status = flush_pending(*u);
    if (status != kIoOk)
        return status;
    if (!u->seekable)
        return kIoOk;
    if (sync_fd(u->fd) != 0)
        return io_status_of_errno(errno, SystemOp::Write);
    return kIoOk;
}

int platform::lock_unit(int unit)
{
    Unit* u = find_unit(unit);
    if (u == nullptr)
        return unit < 0 ? kIoInvalidUnit : kIoNotConnected;
    if (injected_failure(SystemCall::Lock) || ::flock(u->fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return kIoReadOnly;
        return io_status_of_errno(errno, SystemOp::Other);
    }
    return kIoOk;
}

bool platform::held_by_another_run(const std::string& path)
{
    // A probe, not an open of the file: it takes no injected failure.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused only while a run holds the exclusive one.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

platform::FolderHold::FolderHold(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
}

platform::FolderHold::~FolderHold()
{
    if (fd_ >= 0)
        ::close(fd_);  // ends the hold
}

void platform::set_echo_to_standard_output(int unit, bool echo)
{
    if (Unit* u = find_unit(unit))
        u->echo = echo && !(u->fd == STDOUT_FILENO && !u->owns_fd);
}

void platform::set_write_through(int unit, bool on)
{
    if (Unit* u = find_unit(unit))
        u->write_through = on;
}

void platform::report_unchecked_failure(int unit, int status)
{
    if (Unit* u = find_unit(unit)) {
        report_failure_once(*u, unit, status);
        return;
    }
    Unit unconnected;
    report_failure_once(unconnected, unit, status);
}

void platform::sync_log_at_end(int unit)
{
    if (unit_path(unit).empty())
        return;
    if (const int status = sync_unit(unit); status != kIoOk)
        report_unchecked_failure(unit, status);
}

void platform::fail_system_call(SystemCall call, int error_number, int skip)
{
    state().injections.push_back({call, error_number, skip});
}

void platform::observe_system_calls(SystemCallObserver observer, void* context)
{
    state().observer = observer;
    state().observer_context = context;
}

void platform::reset_for_tests()
{
    State& s = state();
    s.injections.clear();
    for (auto& [number, unit] : s.units) {
        if (unit.owns_fd)
            ::close(unit.fd);
        if (!unit.temporary.empty())
            ::unlink(unit.temporary.c_str());
        release_replaced(unit);
    }
    s.units.clear();
    s = State();
}
