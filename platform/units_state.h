#pragma once
// State of the unit layer; included by platform/units*.cpp only.

#include "platform/units.h"
#include "platform/memory.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::detail {

struct Unit {
    int fd = -1;
    bool owns_fd = true;   // false for the standard streams: they are detached, never closed
    bool seekable = true;  // a regular file: records are reached by offset
    bool scratch = false;
    bool read_only = false;
    bool echo = false;           // copy written records to standard output
    bool write_through = false;  // hand each record to the system as it is written
    bool failure_reported = false;
    int write_failure = 0;  // the first failed write's status: a REPLACE file that lost bytes is never put in place
    std::string path;
    std::string temporary;  // a REPLACE file: the name it is written under until close_unit puts it at `path`
    int replaced_fd = -1;   // a direct-access REPLACE file: the file at `path`, locked until it is replaced
    Access access = Access::Sequential;
    Form form = Form::Formatted;
    std::int64_t record_length = 0;
    std::int64_t position = 0;  // offset of the next record
    std::int64_t end = 0;       // length of the file as this unit has made it
    std::string pending;        // written bytes not yet handed to the system; they end at `position`
    // Bytes read ahead, starting at `input_start`: grown uncleared, as each
    // read fills what it adds.
    std::vector<char, LargeAllocator<char>> input;
    std::int64_t input_start = 0;
    std::int64_t long_line_at = -1;  // a line found too long goes on at this offset; the next read passes over it
    std::int64_t lines_read = 0;     // formatted lines read since the open or rewind, less those stepped back over
};

struct Injection {
    SystemCall call;
    int error_number;
    int skip;
};

struct State {
    std::map<int, Unit> units;  // ordered: closing all goes in unit order
    std::vector<Injection> injections;
    BackupCheck backup_check = nullptr;
    SystemCallObserver observer = nullptr;
    void* observer_context = nullptr;
    ReplaceStep failed_replace_step = ReplaceStep::None;  // of the last replace_file
    State();
};

State& state();
Unit* find_unit(int unit);

// System calls with the test seam in front; they set errno and return -1 on failure.
bool injected_failure(SystemCall call);
int sys_open(const char* path, int flags, int mode);
int sys_write_all(const Unit& unit, const char* bytes, std::size_t size, std::int64_t offset);  // I/O status
// Takes the space of bytes [offset, offset + length) of the unit's file,
// which read as zeros where they lay past its end; kIoCannotAllocate where
// the file system cannot, or an I/O status.
inline constexpr int kIoCannotAllocate = -1000;
int sys_allocate(const Unit& unit, std::int64_t offset, std::int64_t length);
ssize_t sys_read(const Unit& unit, char* bytes, std::size_t size, std::int64_t offset);
int sys_read_exact(const Unit& unit, char* bytes, std::size_t size, std::int64_t offset, std::size_t& got);  // I/O status
int sys_truncate(int fd, std::int64_t length);
int sys_rename(const char* from, const char* to);
int sys_link(const char* from, const char* to);
int sys_unlink(const char* path);
int sys_lstat(const char* path, struct stat& st);
int sync_fd(int fd);
int sync_folder_of(const std::string& path);  // I/O status; makes a name's creation, removal or rename durable

// Names a link found at an output's name on standard error; the status to refuse it with.
int refuse_link(const std::string& path);
// Names a folder found at an output's name (or at its ".bak" or ".tmp") on
// standard error; returns `status`, the status that refuses it.
int refuse_folder(const std::string& path, int status);
// The same for a file written in place whose file has other names as well
// (hard links): writing it would change the file under every name.
int refuse_hard_link(const std::string& path, std::uint64_t names);
// Keeps the file at `target`, when there is one, as "<target>.bak" (a
// second name of it, or a copy), as a replacement does before its rename;
// one kept so already is left. A link or a folder there refuses it: I/O status.
int keep_old_file(const std::string& target);
// What keep_old_file would refuse before it changes any name: a link or a
// folder at the target, a link at its ".bak".
int check_old_file(const std::string& target);
// Creates the file exclusively, never through a link: fd, or -1 with errno.
int create_exclusive(const std::string& path, int flags, int mode);
// The same with exactly the permission bits `modes` (those of the file the
// new one replaces or keeps whole): the file is made with them, so that it
// is never open to more than they allow, then given those the umask took
// away. fd, or -1 with errno.
int create_with_modes(const std::string& path, int flags, mode_t modes);
// The permission bits of the regular file at the path (not through a link);
// none when there is no such file.
std::optional<mode_t> permission_bits(const std::string& path);

int flush_pending(Unit& unit);  // I/O status of handing `pending` to the system
void report_failure_once(Unit& unit, int unit_number, int status);

}  // namespace platform::detail
