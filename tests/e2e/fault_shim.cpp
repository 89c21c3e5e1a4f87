// Stands between the program and the system calls that change files when
// preloaded (LD_PRELOAD), for the whole runs that cut a run off at each of
// them or interrupt it there, fail one write, or record what a power loss
// could leave:
//
//   QUBRIX_FAULT_KILL=n     the process is killed (SIGKILL) before its nth
//                           call that changes a file: a write to a regular
//                           file, a sync, a rename, a link, an unlink, a
//                           truncation, an allocation, an open that creates
//   QUBRIX_FAULT_INTERRUPT=n
//                           the process gets SIGINT (Ctrl+C) before its nth
//                           such call, and goes on to meet it
//   QUBRIX_FAULT_FAIL=name:n
//                           the nth write to the file of that name (its last
//                           path component) fails with EIO, writing nothing;
//                           an allocation that lengthens it counts as a write
//   QUBRIX_FAULT_TRACE=file every change to a file of the working folder is
//                           appended to the file, in order, for power_replay:
//                             I <name> <inode>        a file there at the start
//                             W <inode> <offset> <n>  then the n bytes written
//                             T <inode> <length>      a truncation
//                             S <inode>               a sync of the file
//                             C <name> <inode>        a file made at the name
//                             R <from> <to>           a rename
//                             L <from> <to>           a second name
//                             U <name>                a name removed
//
// Names outside the working folder are left out of the trace; calls go
// through to the C library's functions of the same names.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function next_of(const char* name)
{
    void* symbol = ::dlsym(RTLD_NEXT, name);
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

long changes = 0;      // calls that change a file so far, for QUBRIX_FAULT_KILL and _INTERRUPT
long failing_writes = 0;  // writes to the failing file so far
int trace_fd = -1;
bool trace_checked = false;

// Writes through the system call itself, never through the wrappers below.
void raw_write(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const long n = ::syscall(SYS_write, fd, bytes, size);
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

int trace()
{
    if (!trace_checked) {
        trace_checked = true;
        if (const char* file = std::getenv("QUBRIX_FAULT_TRACE"); file != nullptr)
            trace_fd = static_cast<int>(::syscall(SYS_openat, AT_FDCWD, file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    }
    return trace_fd;
}

void record(const std::string& line)
{
    if (trace() >= 0)
        raw_write(trace_fd, line.data(), line.size());
}

// The name inside the working folder a path gives, or empty for a path
// elsewhere (or the trace file itself).
std::string local_name(const char* path)
{
    if (path == nullptr)
        return {};
    std::string name = path;
    while (name.starts_with("./"))
        name.erase(0, 2);
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    if (const char* file = std::getenv("QUBRIX_FAULT_TRACE"); file != nullptr) {
        std::string own = file;
        own = own.substr(own.find_last_of('/') + 1);
        if (own == name)
            return {};
    }
    return name;
}

bool regular(int fd, struct stat& st) { return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode); }

std::string last_component(int fd)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    const std::string path(target, static_cast<std::size_t>(length));
    return path.substr(path.find_last_of('/') + 1);
}

// One more call that changes a file: the process dies, or is interrupted,
// before it when asked.
void count_change()
{
    ++changes;
    if (const char* kill_at = std::getenv("QUBRIX_FAULT_KILL"); kill_at != nullptr && changes == std::atol(kill_at))
        ::kill(::getpid(), SIGKILL);
    if (const char* interrupt_at = std::getenv("QUBRIX_FAULT_INTERRUPT");
        interrupt_at != nullptr && changes == std::atol(interrupt_at))
        ::kill(::getpid(), SIGINT);
}

// True when this write to fd is the one to fail.
bool write_fails(int fd)
{
    const char* failing = std::getenv("QUBRIX_FAULT_FAIL");
    if (failing == nullptr)
        return false;
    const char* colon = std::strrchr(failing, ':');
    if (colon == nullptr)
        return false;
    const std::string name(failing, static_cast<std::size_t>(colon - failing));
    if (last_component(fd) != name)
        return false;
    return ++failing_writes == std::atol(colon + 1);
}

void record_write(int fd, const struct stat& st, long long offset, const void* bytes, long long n)
{
    if (n <= 0 || trace() < 0)
        return;
    record("W " + std::to_string(st.st_ino) + " " + std::to_string(offset) + " " + std::to_string(n) + "\n");
    raw_write(trace_fd, static_cast<const char*>(bytes), static_cast<std::size_t>(n));
    static_cast<void>(fd);
}

// The files of the working folder as the run finds them.
__attribute__((constructor)) void record_start()
{
    if (trace() < 0)
        return;
    DIR* folder = ::opendir(".");
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = local_name(entry->d_name);
        struct stat st {};
        if (!name.empty() && ::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            record("I " + name + " " + std::to_string(st.st_ino) + "\n");
    }
    ::closedir(folder);
}

int open_through(const char* function, int dirfd, const char* path, int flags, mode_t mode)
{
    const std::string name = dirfd == AT_FDCWD ? local_name(path) : std::string();
    struct stat before {};
    const bool existed = ::lstat(path, &before) == 0;
    const bool creates = (flags & O_CREAT) != 0 && !existed;
    const bool empties = (flags & O_TRUNC) != 0 && existed && S_ISREG(before.st_mode) && (flags & O_ACCMODE) != O_RDONLY;
    if (creates || empties)
        count_change();
    int fd;
    if (std::strcmp(function, "openat") == 0 || std::strcmp(function, "openat64") == 0)
        fd = next_of<int (*)(int, const char*, int, ...)>(function)(dirfd, path, flags, mode);
    else
        fd = next_of<int (*)(const char*, int, ...)>(function)(path, flags, mode);
    struct stat st {};
    if (fd >= 0 && !name.empty() && regular(fd, st)) {
        if (creates)
            record("C " + name + " " + std::to_string(st.st_ino) + "\n");
        else if (empties)
            record("T " + std::to_string(st.st_ino) + " 0\n");
    }
    return fd;
}

mode_t mode_argument(int flags, va_list args)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

ssize_t write_through(int fd, const void* bytes, size_t size, long long offset, bool positioned)
{
    struct stat st {};
    const bool file = regular(fd, st);
    if (file) {
        count_change();
        if (write_fails(fd)) {
            errno = EIO;
            return -1;
        }
    }
    long long at = offset;
    if (file && !positioned)
        at = (::fcntl(fd, F_GETFL) & O_APPEND) != 0 ? static_cast<long long>(st.st_size)
                                                     : static_cast<long long>(::lseek(fd, 0, SEEK_CUR));
    const ssize_t n = positioned ? next_of<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, bytes, size, offset)
                                 : next_of<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, size);
    if (file)
        record_write(fd, st, at, bytes, n);
    return n;
}

int sync_through(const char* function, int fd)
{
    struct stat st {};
    const bool file = regular(fd, st);
    if (file)
        count_change();
    const int rc = next_of<int (*)(int)>(function)(fd);
    if (file && rc == 0)
        record("S " + std::to_string(st.st_ino) + "\n");
    return rc;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_through("open", AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_through("open64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_argument(flags, args);
    va_end(args);
    return open_through("openat", dirfd, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t size) { return write_through(fd, bytes, size, 0, false); }

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t offset)
{
    return write_through(fd, bytes, size, offset, true);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off_t offset)
{
    return write_through(fd, bytes, size, offset, true);
}

int fsync(int fd) { return sync_through("fsync", fd); }

int fdatasync(int fd) { return sync_through("fdatasync", fd); }

int ftruncate(int fd, off_t length)
{
    struct stat st {};
    const bool file = regular(fd, st);
    if (file)
        count_change();
    const int rc = next_of<int (*)(int, off_t)>("ftruncate")(fd, length);
    if (file && rc == 0)
        record("T " + std::to_string(st.st_ino) + " " + std::to_string(length) + "\n");
    return rc;
}

int ftruncate64(int fd, off_t length) { return ftruncate(fd, length); }

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    struct stat st {};
    const bool file = regular(fd, st);
    if (file) {
        count_change();
        // An allocation writes the file's new records (zeros): it fails as
        // a write of the file does.
        if (write_fails(fd)) {
            errno = EIO;
            return -1;
        }
    }
    const int rc = next_of<int (*)(int, int, off_t, off_t)>("fallocate")(fd, mode, offset, length);
    // An allocation past the end lengthens the file with zeros.
    if (file && rc == 0 && mode == 0 && offset + length > st.st_size)
        record("T " + std::to_string(st.st_ino) + " " + std::to_string(offset + length) + "\n");
    return rc;
}

int fallocate64(int fd, int mode, off_t offset, off_t length) { return fallocate(fd, mode, offset, length); }

int rename(const char* from, const char* to)
{
    count_change();
    const int rc = next_of<int (*)(const char*, const char*)>("rename")(from, to);
    const std::string a = local_name(from);
    const std::string b = local_name(to);
    if (rc == 0 && !a.empty() && !b.empty())
        record("R " + a + " " + b + "\n");
    else if (rc == 0 && !b.empty())
        record("U " + b + "\n");  // a file from elsewhere took the name: not followed
    else if (rc == 0 && !a.empty())
        record("U " + a + "\n");
    return rc;
}

int link(const char* from, const char* to)
{
    count_change();
    const int rc = next_of<int (*)(const char*, const char*)>("link")(from, to);
    const std::string a = local_name(from);
    const std::string b = local_name(to);
    if (rc == 0 && !a.empty() && !b.empty())
        record("L " + a + " " + b + "\n");
    return rc;
}

int unlink(const char* path)
{
    count_change();
    const int rc = next_of<int (*)(const char*)>("unlink")(path);
    if (const std::string name = local_name(path); rc == 0 && !name.empty())
        record("U " + name + "\n");
    return rc;
}

}  // extern "C"
