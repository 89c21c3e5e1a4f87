// Stands between the program and fsync/fdatasync when preloaded (LD_PRELOAD), for the
// whole runs that show which files a run makes durable and what a failed
// sync does:
//
//   QUBRIX_SYNC_RECORD=file  every sync of a regular file appends a line
//                            "<name> <size>" to the file: the synced file's
//                            last path component and its size at the sync
//   QUBRIX_SYNC_FAIL=name    a sync of the file of that name (its last
//                            path component) fails with EIO
//   QUBRIX_SYNC_KILL=n       the process is killed (SIGKILL) at its nth sync
//                            of a regular file, before that sync: a run cut
//                            off at each point where it makes a file durable
//
// Any other sync goes through to the C library's.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Fsync = int (*)(int);

int regular_syncs = 0;  // syncs of regular files so far, for QUBRIX_SYNC_KILL

// The last path component of the file open on fd; empty when unknown.
std::string name_of(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[4096];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    const std::string path(target, static_cast<std::size_t>(length));
    return path.substr(path.find_last_of('/') + 1);
}

void record(const char* file, const std::string& name, long long size)
{
    const std::string line = name + " " + std::to_string(size) + "\n";
    const int out = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0)
        return;
    const ssize_t written = ::write(out, line.data(), line.size());
    static_cast<void>(written);
    ::close(out);
}

// One sync of fd, recorded or failed as asked, else passed to the C
// library's function of that name.
int sync_through(int fd, const char* function)
{
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::string name = regular ? name_of(fd) : std::string();
    if (const char* kill_at = std::getenv("QUBRIX_SYNC_KILL"); kill_at != nullptr && regular) {
        if (++regular_syncs == std::atoi(kill_at))
            ::kill(::getpid(), SIGKILL);
    }
    if (const char* failing = std::getenv("QUBRIX_SYNC_FAIL"); failing != nullptr && !name.empty() && name == failing) {
        errno = EIO;
        return -1;
    }
    if (const char* file = std::getenv("QUBRIX_SYNC_RECORD"); file != nullptr && !name.empty())
        record(file, name, static_cast<long long>(st.st_size));
    Fsync next = nullptr;
    void* symbol = ::dlsym(RTLD_NEXT, function);
    std::memcpy(&next, &symbol, sizeof next);
    return next != nullptr ? next(fd) : (errno = ENOSYS, -1);
}

}  // namespace

extern "C" int fsync(int fd) { return sync_through(fd, "fsync"); }

extern "C" int fdatasync(int fd) { return sync_through(fd, "fdatasync"); }
