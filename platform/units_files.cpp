// Plain byte files beside a unit: the calls a file that keeps another one
// whole needs, each behind the test seam.
#include "platform/units.h"
#include "platform/units_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

using namespace platform::detail;

namespace {

int status_of(platform::SystemOp op) { return platform::io_status_of_errno(errno, op); }

int sync_fd(int fd)
{
    if (injected_failure(platform::SystemCall::Sync))
        return -1;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc < 0 && errno == EINTR);
    return rc;
}

// Makes a name's creation or removal durable: the folder holding it is synced.
int sync_folder_of(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return status_of(platform::SystemOp::Other);
    const int rc = sync_fd(fd);
    const int error_number = errno;
    ::close(fd);
    errno = error_number;
    return rc == 0 ? platform::kIoOk : status_of(platform::SystemOp::Write);
}

}  // namespace

int platform::file_open(const std::string& path, bool create, int& handle)
{
    handle = -1;
    if (path.empty())
        return kIoNameError;
    const int fd = sys_open(path.c_str(), create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0644);
    if (fd < 0)
        return status_of(SystemOp::Open);
    if (create) {
        if (const int status = sync_folder_of(path); status != kIoOk) {
            ::close(fd);
            return status;
        }
    }
    handle = fd;
    return kIoOk;
}

int platform::file_write_at(int handle, std::int64_t offset, std::span<const std::byte> bytes)
{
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
        const ssize_t n = sys_read(file, chunk, sizeof chunk, static_cast<std::int64_t>(bytes.size()));
        if (n < 0)
            return status_of(SystemOp::Read);
        if (n == 0)
            return kIoOk;
        const auto* first = reinterpret_cast<const std::byte*>(chunk);
        bytes.insert(bytes.end(), first, first + n);
    }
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
    return ::close(handle) == 0 || errno == EINTR ? kIoOk : status_of(SystemOp::Write);
}

int platform::file_remove(const std::string& path)
{
    if (injected_failure(SystemCall::Remove) || ::unlink(path.c_str()) != 0)
        return status_of(SystemOp::Other);
    return sync_folder_of(path);
}

int platform::file_rename(const std::string& from, const std::string& to)
{
    if (sys_rename(from.c_str(), to.c_str()) != 0)
        return status_of(SystemOp::Other);
    return sync_folder_of(to);
}

int platform::file_status(const std::string& path, bool& exists, std::uint64_t& identity)
{
    exists = false;
    identity = 0;
    struct stat st {};
    if (injected_failure(SystemCall::Stat) || ::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return kIoOk;
        return status_of(SystemOp::Other);
    }
    exists = true;
    identity = (static_cast<std::uint64_t>(st.st_dev) << 40) ^ static_cast<std::uint64_t>(st.st_ino);
    return kIoOk;
}

void platform::set_backup_check(BackupCheck check) { state().backup_check = check; }

bool platform::system_call_failure_pending() { return !state().injections.empty(); }
