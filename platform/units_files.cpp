// Plain byte files beside a unit: the calls a file that keeps another one
// whole needs, each behind the test seam.
#include "platform/units.h"
#include "platform/units_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

using namespace platform::detail;

namespace {

// Reads errno as it stands, so it has to run straight after the failed call; a close, unlink or
// print in between could replace the error being reported.
int status_of(platform::SystemOp op) { return platform::io_status_of_errno(errno, op); }

// Copies a file byte for byte into `to`, created exclusively, and syncs it:
// the backup of a file system without hard links. A failed copy is removed.
int copy_file(const std::string& from, const std::string& to, mode_t mode)
{
    // Both callers have looked at `from` with lstat and found a plain file; O_NOFOLLOW makes the
    // open fail if a link has taken the name since.
    const int in = sys_open(from.c_str(), O_RDONLY | O_NOFOLLOW, 0);
    if (in < 0)
        return status_of(platform::SystemOp::Open);
    // Only the permission and set-id/sticky bits of `mode` are passed on, since st_mode also holds
    // the file type: 0100644 & 07777 gives 0644. The process umask still applies to them.
    const int out = create_exclusive(to, O_WRONLY, static_cast<int>(mode & 07777));
    if (out < 0) {
        // Taken before the close below, which may change errno.
        const int status = status_of(platform::SystemOp::Open);
        ::close(in);
        return status;
    }
    Unit source;
    source.fd = in;
    Unit copy;
    copy.fd = out;
    int status = platform::kIoOk;
    char chunk[1 << 16];
    // The offset moves on by what each read returned, so short reads are fine. With full reads a
    // 70000-byte file takes 65536 bytes at 0, 4464 at 65536, then a read of 0 that ends the loop
    // with kIoOk. A failed write ends it through the loop condition.
    for (std::int64_t offset = 0; status == platform::kIoOk;) {
        const ssize_t n = sys_read(source, chunk, sizeof chunk, offset);
        if (n < 0)
            status = status_of(platform::SystemOp::Read);
        if (n <= 0)
            break;
        status = sys_write_all(copy, chunk, static_cast<std::size_t>(n), offset);
        offset += n;
    }
    // The data are synced before the copy counts as made; the new name itself becomes durable only
    // when the caller syncs the folder.
    if (status == platform::kIoOk && sync_fd(out) != 0)
        status = status_of(platform::SystemOp::Write);
    ::close(in);
    // A close can report a late write error, but it must not hide an earlier status. EINTR is
    // passed over because the data have been synced by then.
    if (::close(out) != 0 && status == platform::kIoOk && errno != EINTR)
        status = status_of(platform::SystemOp::Write);
    if (status != platform::kIoOk)
        sys_unlink(to.c_str());
    return status;
}

// Keeps the regular file at `target` as "<target>.bak", replacing an older
// backup: a second name of the same file where the file system allows one.
int keep_backup(const std::string& target, const struct stat& old)
{
    const std::string backup = target + ".bak";
    struct stat st {};
    // lstat looks at the name itself, so a link standing there is seen as a link and not as the
    // file it leads to.
    if (sys_lstat(backup.c_str(), st) == 0) {
        if (S_ISLNK(st.st_mode))
            return refuse_link(backup);
        // Same device and inode means the backup is already a second name of the target. Removing
        // and linking it again would gain nothing.
        if (S_ISREG(st.st_mode) && st.st_dev == old.st_dev && st.st_ino == old.st_ino)
            return platform::kIoOk;  // kept already (platform::ready_to_place)
        if (S_ISDIR(st.st_mode))  // the status its removal would give
            return refuse_folder(backup, platform::io_status_of_errno(EISDIR, platform::SystemOp::Other));
        // link() does not replace an existing name but fails with EEXIST, so the older backup has
        // to go first. The target keeps its own name throughout.
        if (sys_unlink(backup.c_str()) != 0)
            return status_of(platform::SystemOp::Other);
    } else if (errno != ENOENT) {
        return status_of(platform::SystemOp::Other);
    }
    if (sys_link(target.c_str(), backup.c_str()) != 0) {
        // These errors mean that a hard link cannot be made here, for instance at the file's link
        // limit (EMLINK), so the bytes are copied instead. Any other error would likely stop a
        // copy too and is reported.
        switch (errno) {
        case EPERM:
        case EXDEV:
        case EMLINK:
        case ENOSYS:
        case EOPNOTSUPP:
            if (const int status = copy_file(target, backup, old.st_mode); status != platform::kIoOk)
                return status;
            break;
        default:
            return status_of(platform::SystemOp::Other);
        }
    }
    return sync_folder_of(backup);
}

}  // namespace

namespace platform::detail {

namespace {

// What stands at the name an output replaces: nothing (kIoOk, `found`
// false), a plain file (kIoOk, `found` true, described in `old`), or what
// refuses the replacement: a link, anything but a plain file, a name that
// cannot be looked at (I/O status).
int old_file_at(const std::string& target, struct stat& old, bool& found)
{
    found = false;
    // A missing file is no failure: `found` stays false and the status is kIoOk, so callers must
    // test both before using `old`.
    if (sys_lstat(target.c_str(), old) != 0)
        return errno == ENOENT ? kIoOk : status_of(SystemOp::Other);
    if (S_ISLNK(old.st_mode))
        return refuse_link(target);
    if (S_ISDIR(old.st_mode))
        return refuse_folder(target, kIoExists);
    if (!S_ISREG(old.st_mode))
        return kIoExists;
    found = true;
    return kIoOk;
}

}  // namespace

// Makes the checks for a replacement ahead of time and changes nothing on disk. With no file at
// `target` it returns kIoOk without looking at the backup name, since there would be nothing to
// back up.
int check_old_file(const std::string& target)
{
    struct stat old {};
    bool found = false;
    if (const int status = old_file_at(target, old, found); status != kIoOk || !found)
        return status;
    const std::string backup = target + ".bak";
    struct stat st {};
    if (sys_lstat(backup.c_str(), st) == 0) {
        if (S_ISLNK(st.st_mode))
            return refuse_link(backup);
        if (S_ISDIR(st.st_mode))
            return refuse_folder(backup, kIoExists);  // a folder there cannot be replaced by the backup
        return S_ISREG(st.st_mode) ? kIoOk : kIoExists;
    }
    return errno == ENOENT ? kIoOk : status_of(SystemOp::Other);
}

int keep_old_file(const std::string& target)
{
    struct stat old {};
    bool found = false;
    // With no old file this returns kIoOk at once, and a "<target>.bak" from an earlier run stays
    // untouched.
    if (const int status = old_file_at(target, old, found); status != kIoOk || !found)
        return status;
    return keep_backup(target, old);
}

namespace {

// Shared by file and folder syncs, which pass fdatasync or fsync as `sync`. It returns -1 on
// failure and leaves the reason in errno for the caller; a sync broken off by a signal is
// repeated.
int sync_with(int (*sync)(int), int fd)
{
    if (injected_failure(platform::SystemCall::Sync))
        return -1;
    int rc;
    do {
        rc = sync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

}  // namespace

// A file's data and what it takes to read them back (its length), not its
// times: a sync that also writes the modification time costs a write more.
int sync_fd(int fd) { return sync_with(::fdatasync, fd); }

// Makes a created, renamed or removed name durable: syncing a file alone does not promise that its
// folder entry survives a crash.
int sync_folder_of(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "run.log" has an empty parent path, and open("") would fail with ENOENT,
    // so the current folder is opened instead.
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return status_of(platform::SystemOp::Other);
    const int rc = sync_with(::fsync, fd);  // a folder's entries, whole
    // The close may overwrite errno, which status_of reads below.
    const int error_number = errno;
    ::close(fd);
    errno = error_number;
    return rc == 0 ? platform::kIoOk : status_of(platform::SystemOp::Write);
}

int refuse_link(const std::string& path)
{
    std::fprintf(stderr, "%s: a link stands at this name; it is not followed and nothing is written through it\n",
                 path.c_str());
    std::fflush(stderr);
    // The status is built from a fixed ELOOP, not from errno, so this can be called after a
    // successful lstat, when errno means nothing.
    return platform::io_status_of_errno(ELOOP, platform::SystemOp::Open);
}

// The caller chooses the status because the same obstruction is reported differently by operation:
// kIoExists from the checks before a replacement, an errno-based status from opening or removing.
int refuse_folder(const std::string& path, int status)
{
    std::fprintf(stderr, "%s: a folder stands at this name; it is left as it is and nothing is written there\n",
                 path.c_str());
    std::fflush(stderr);
    return status;
}

int refuse_hard_link(const std::string& path, std::uint64_t names)
{
    std::fprintf(stderr, "%s: a hard link stands at this name (its file has %llu names); nothing is written through it\n",
                 path.c_str(), static_cast<unsigned long long>(names));
    std::fflush(stderr);
    return platform::io_status_of_errno(EMLINK, platform::SystemOp::Open);
}

// Returns a descriptor, or -1 with errno set as by open. O_EXCL makes the call fail when anything
// stands at the name, even a link that leads nowhere, so existing data are never opened here.
int create_exclusive(const std::string& path, int flags, int mode)
{
    const int fd = sys_open(path.c_str(), flags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0) {
        // The lstat calls and the printing may change errno, yet callers turn it into their
        // status, so it is saved here and put back at the end.
        const int error_number = errno;
        struct stat st {};
        if (error_number == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            refuse_link(path);
        else if (error_number == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            refuse_folder(path, 0);
        errno = error_number;
    }
    return fd;
}

int create_with_modes(const std::string& path, int flags, mode_t modes)
{
    const int fd = create_exclusive(path, flags, static_cast<int>(modes));
    // The mode given to open is cut by the umask: 0664 under umask 022 becomes 0644. fchmod is not
    // subject to it and sets the bits exactly.
    if (fd < 0 || ::fchmod(fd, modes) == 0)
        return fd;
    // A file whose bits could not be set is closed and removed, so failure leaves nothing behind;
    // errno still tells why fchmod failed.
    const int error_number = errno;
    ::close(fd);
    ::unlink(path.c_str());
    errno = error_number;
    return -1;
}

// Gives no value for a missing name, a link or anything but a plain file; open_file then falls
// back to 0644. Set-id and sticky bits are dropped, so 04755 gives 0755.
std::optional<mode_t> permission_bits(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return st.st_mode & 0777;
}

}  // namespace platform::detail

// Keeps the old file, renames the new one over it, then syncs the folder. The backup is a further
// name or a copy, so `target` is there until the rename swaps it in one step. `replacement` must
// be on the same file system, as rename cannot cross to another.
int platform::replace_file(const std::string& replacement, const std::string& target)
{
    ReplaceStep& failed = detail::state().failed_replace_step;
    // Each step is noted before it is tried, so an early return leaves the failed one on record.
    // MakeDurable means the new file already stands at `target` and only the sync failed.
    failed = ReplaceStep::KeepBackup;
    if (const int status = keep_old_file(target); status != kIoOk)
        return status;
    failed = ReplaceStep::PutInPlace;
    if (sys_rename(replacement.c_str(), target.c_str()) != 0)
        return status_of(SystemOp::Other);
    failed = ReplaceStep::MakeDurable;
    const int status = sync_folder_of(target);
    if (status == kIoOk)
        failed = ReplaceStep::None;
    return status;
}

platform::ReplaceStep platform::last_failed_replace_step() { return detail::state().failed_replace_step; }

namespace {

int open_file(const std::string& path, bool create, const std::string& like, int& handle, bool through_link)
{
    using platform::kIoOk;
    using platform::kIoNameError;
    using platform::SystemOp;
    // Stays -1 on every failing path; file_close accepts that value, so a caller may close without
    // checking.
    handle = -1;
    if (path.empty())
        return kIoNameError;
    int fd = -1;
    if (create) {
        // The name is the program's own: a file left there goes and the new
        // one is made in its place exclusively. Emptying it instead would
        // write through to every other name a hard link planted there has.
        if (const int status = platform::remove_leftover(path); status != kIoOk)
            return status;
        const std::optional<mode_t> modes = like.empty() ? std::nullopt : permission_bits(like);
        // With a model file its permission bits are set exactly; without one, or when it gives
        // none, 0644 applies, less the umask.
        fd = modes ? create_with_modes(path, O_RDWR, *modes) : create_exclusive(path, O_RDWR, 0644);
    } else {
        fd = sys_open(path.c_str(), O_RDWR | (through_link ? 0 : O_NOFOLLOW), 0);
    }
    if (fd < 0) {
        const int error_number = errno;
        struct stat st {};
        // ELOOP can also come from links among the folders of the path, so the name itself is
        // looked at before a link there is blamed.
        if (!create && !through_link && error_number == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return refuse_link(path);
        errno = error_number;
        // A folder at the name is named as the obstruction, as one at a
        // name the program writes or keeps is.
        if (error_number == EISDIR)
            return refuse_folder(path, status_of(SystemOp::Open));
        return status_of(SystemOp::Open);
    }
    if (create) {
        // The new name must be durable before the handle is given out. If the sync fails, the
        // descriptor is closed here because the caller never gets it.
        if (const int status = sync_folder_of(path); status != kIoOk) {
            ::close(fd);
            return status;
        }
    }
    handle = fd;
    return kIoOk;
}

}  // namespace

int platform::file_open(const std::string& path, bool create, int& handle, bool through_link)
{
    return open_file(path, create, {}, handle, through_link);
}

int platform::file_create_like(const std::string& path, const std::string& like, int& handle)
{
    // The last argument has no effect when creating: a leftover at the name is removed and the
    // file is made exclusively.
    return open_file(path, true, like, handle, true);
}

int platform::file_write_at(int handle, std::int64_t offset, std::span<const std::byte> bytes)
{
    // sys_write_all works on a Unit, so a temporary one carries the descriptor; the handle stays
    // open and remains the caller's to close.
    Unit file;
    file.fd = handle;
    return sys_write_all(file, reinterpret_cast<const char*>(bytes.data()), bytes.size(), offset);
}

int platform::file_read_all(int handle, std::vector<std::byte>& bytes)
{
    bytes.clear();
    Unit file;
    file.fd = handle;
    char chunk[1 << 16];
    for (;;) {
        // The count of bytes gathered so far is also the next offset, so reading starts at the
        // beginning of the file wherever the handle's own position is. After a failed read `bytes`
        // holds what came before it.
        const ssize_t n = sys_read(file, chunk, sizeof chunk, static_cast<std::int64_t>(bytes.size()));
        if (n < 0)
            return status_of(SystemOp::Read);
        if (n == 0)
            return kIoOk;
        const auto* first = reinterpret_cast<const std::byte*>(chunk);
        bytes.insert(bytes.end(), first, first + n);
    }
}

// A file that ends early is not an error: the status can be kIoOk with `got` below the size asked
// for, so callers must compare the two.
int platform::file_read_at(int handle, std::int64_t offset, std::span<std::byte> bytes, std::size_t& got)
{
    Unit file;
    file.fd = handle;
    return sys_read_exact(file, reinterpret_cast<char*>(bytes.data()), bytes.size(), offset, got);
}

int platform::file_resize(int handle, std::int64_t length)
{
    return sys_truncate(handle, length) == 0 ? kIoOk : status_of(SystemOp::Write);
}

int platform::file_sync(int handle) { return sync_fd(handle) == 0 ? kIoOk : status_of(SystemOp::Write); }

int platform::file_close(int handle)
{
    if (handle < 0)
        return kIoOk;
    // After EINTR the close is not tried again: on Linux the descriptor is already released and
    // its number may belong to another open file.
    return ::close(handle) == 0 || errno == EINTR ? kIoOk : status_of(SystemOp::Write);
}

int platform::file_remove(const std::string& path)
{
    // A missing file is reported as a failure here, whereas file_copy accepts one at its
    // destination.
    if (sys_unlink(path.c_str()) != 0)
        return errno == EISDIR ? refuse_folder(path, status_of(SystemOp::Other)) : status_of(SystemOp::Other);
    return sync_folder_of(path);
}

std::string platform::missing_folder(const std::string& path)
{
    // Tries each leading folder from the top and returns the first that does not exist:
    // "/a/b/c.txt" tests "/a", then "/a/b", never the last part. Starting at 1 skips the root
    // slash, and a prefix ending in a slash, from a doubled one, is passed over. Errors other than
    // ENOENT do not count as missing.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        struct stat st {};
        if (folder.back() != '/' && ::stat(folder.c_str(), &st) != 0 && errno == ENOENT)
            return folder;
    }
    return {};
}

int platform::file_copy(const std::string& from, const std::string& to)
{
    struct stat st {};
    if (sys_lstat(from.c_str(), st) != 0)
        return status_of(SystemOp::Other);
    if (!S_ISREG(st.st_mode))
        return kIoExists;
    // copy_file creates its output exclusively, so an existing file at `to` has to go first; none
    // being there is fine.
    if (sys_unlink(to.c_str()) != 0 && errno != ENOENT)
        return status_of(SystemOp::Other);
    if (const int status = copy_file(from, to, st.st_mode); status != kIoOk)
        return status;
    return sync_folder_of(to);
}

int platform::file_rename(const std::string& from, const std::string& to)
{
    if (sys_rename(from.c_str(), to.c_str()) != 0)
        return status_of(SystemOp::Other);
    return sync_folder_of(to);
}

namespace {

std::uint64_t identity_of(const struct stat& st)
{
    // Packs device and inode into one number: device 2, inode 5 gives 2 * 2^40 + 5. The two parts
    // stay apart while inodes are below 2^40 and devices below 2^24.
    return (static_cast<std::uint64_t>(st.st_dev) << 40) ^ static_cast<std::uint64_t>(st.st_ino);
}

}  // namespace

int platform::file_status(const std::string& path, bool& exists, std::uint64_t& identity)
{
    exists = false;
    identity = 0;
    struct stat st {};
    // stat follows links, unlike the lstat used for replacing, so a link and the file it leads to
    // get the same identity.
    if (injected_failure(SystemCall::Stat) || ::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a part of the path is not a folder, so nothing can exist under it.
        // Both cases are kIoOk with `exists` false and identity 0.
        if (errno == ENOENT || errno == ENOTDIR)
            return kIoOk;
        return status_of(SystemOp::Other);
    }
    exists = true;
    identity = identity_of(st);
    return kIoOk;
}

// Uses the same packing as file_status, so the results can be compared to tell whether an open
// handle and a path mean the same file.
int platform::file_identity(int handle, std::uint64_t& identity)
{
    identity = 0;
    struct stat st {};
    if (injected_failure(SystemCall::Stat) || ::fstat(handle, &st) != 0)
        return status_of(SystemOp::Other);
    identity = identity_of(st);
    return kIoOk;
}

void platform::set_backup_check(BackupCheck check) { state().backup_check = check; }

bool platform::system_call_failure_pending() { return !state().injections.empty(); }
