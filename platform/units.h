#pragma once
// The unit layer: files reached by unit number through one unit table.
//
// Units 5 (standard input) and 6 (standard output) are connected at start.
// Opening a unit that is connected closes its old file first; re-binding
// unit 5 or 6 detaches the standard stream and never closes it. Every file
// is opened close-on-exec. Every routine returns an I/O status: 0 done,
// -1 end of file on reading, a positive code (below) for a failure.
//
// Formatted sequential files: one record is one line ending in LF. Input
// accepts CRLF and a last line without LF; the whole line is returned. A
// line longer than the record length named at open is refused (status 22).
//
// Unformatted sequential files: each record is framed by its length.
//
//   bytes         content
//   0 .. 3        n, the record's length in bytes, 32-bit little-endian
//   4 .. n+3      the record
//   n+4 .. n+7    n again, so a reader can step back over the record
//
// Direct-access files: fixed-length records, record r (from 1) at byte
// (r-1) * record length. Reading past the end gives status 36; writing past
// the end extends the file.
//
// Sequential writes follow the record-file rule: the record written becomes
// the last one, so writing after a rewind or backspace drops what followed.
//
// Files the program writes never follow a link found at their name: a file
// created (NEW, REPLACE, UNKNOWN when missing, a plain file made anew) is
// created exclusively and without following links, and a file written at
// its existing name (a sequential one opened UNKNOWN or APPEND, a
// direct-access one opened for writing) is opened without following them.
// A link found there is named on standard error and the open refused. Such
// a file whose file has other names (hard links) is refused the same way,
// as writing it would change it under every name; a pipe or a device at the
// name is written as it is. The one other name accepted is "<name>.bak"
// when it is the same file: the twin a replacement cut short between
// keeping the old file and renaming the new one leaves. It is removed, and
// named on standard error, before the file is written.
//
// A file that replaces another is written beside it, synced, and put in its
// place by one rename after the old one was kept as "<name>.bak" (a hard
// link, or a copy where the file system has none), the folder synced after:
// at every instant the name holds the old file or the whole new one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- I/O status codes ---------------------------------------------------
inline constexpr int kIoOk = 0;
inline constexpr int kIoEndOfFile = -1;
inline constexpr int kIoInterrupted = -2;  // a wait for input was cut short by its wake-up file (read_line)
inline constexpr int kIoDuplicateName = 21;       // several files differ from the name only in letter case
inline constexpr int kIoRecordTooLong = 22;       // input line longer than the record length
inline constexpr int kIoBackspaceError = 23;      // backspace on a unit that cannot step back
inline constexpr int kIoEndInRecord = 24;         // end of file inside a record
inline constexpr int kIoRecordOutsideRange = 25;  // direct-access record number below 1 or too large
inline constexpr int kIoNotConnected = 26;        // no file is connected to the unit
inline constexpr int kIoNotFound = 29;
inline constexpr int kIoOpenFailure = 30;  // a folder where a file is opened
inline constexpr int kIoInvalidUnit = 32;  // negative unit number
inline constexpr int kIoEndfileError = 33;
inline constexpr int kIoNoSuchRecord = 36;  // direct-access read past the end
inline constexpr int kIoRecordLength = 37;  // record size differs from the unit's record length
inline constexpr int kIoWriteError = 38;
inline constexpr int kIoReadError = 39;
inline constexpr int kIoNameError = 43;      // empty or over-long file name
inline constexpr int kIoKeywordError = 45;   // an open request the layer does not know
inline constexpr int kIoInconsistent = 46;   // operation of the wrong form or access for the unit
inline constexpr int kIoWriteReadOnly = 47;  // write to a unit opened for reading only
inline constexpr int kIoConversion = 64;
inline constexpr int kIoRecordOverflow = 66;  // output line longer than the record length
inline constexpr int kIoNoAccess = 600;
inline constexpr int kIoExists = 601;
inline constexpr int kIoTooManyFiles = 603;
inline constexpr int kIoBadUnformatted = 605;  // record frames that do not match
inline constexpr int kIoReadOnly = 607;        // read-only file system, or locked by another run
inline constexpr int kIoNoSpace = 608;
inline constexpr int kIoSystemBase = 1000;  // 1000 + errno for anything else

enum class SystemOp { Open, Read, Write, Other };
int io_status_of_errno(int error_number, SystemOp op);  // the errno -> I/O status table

// --- Opening and closing ------------------------------------------------
enum class Disposition {
    Old,      // the file must exist (see resolve_letter_case)
    New,      // an existing file is kept as "<path>.bak" and replaced at once by the new, empty file
    Replace,  // written as "<path>.tmp" and put in place whole by close_unit or put_in_place (see replace_file)
    Unknown,  // the existing file (see resolve_letter_case), or a new one
    Scratch,  // an unnamed temporary file, removed at close; the path is not used
};
enum class Access { Sequential, Direct };
enum class Form { Formatted, Unformatted };

struct OpenRequest {
    std::string path;
    Disposition disposition = Disposition::Unknown;
    Access access = Access::Sequential;
    Form form = Form::Formatted;
    bool read_only = false;          // open for reading only; writes give status 47
    bool append = false;             // sequential: position after the last record
    std::int64_t record_length = 0;  // bytes; direct access needs it, sequential 0 means none
};

int open_unit(int unit, const OpenRequest& request);  // closes what the unit held first
int close_unit(int unit);  // flushes and closes; a scratch file is removed; a REPLACE file put in place; 5 and 6 only detach
int discard_unit(int unit);  // closes; a REPLACE file is removed and the file it was to replace stays
// A direct-access REPLACE file (a model file made anew) is put in place
// while it stays connected: synced, then put at its name by replace_file.
// Until then the file it replaces is held locked against other runs. On
// failure the unit stays connected beside its name.
int put_in_place(int unit);
// The first half of put_in_place, for a caller that puts two files in place
// together (a new model and its command log): the REPLACE file written and
// synced, and the file at its name kept as "<name>.bak", so that its
// put_in_place has only the rename left to do. The name still holds the old
// file; on failure last_failed_replace_step says which step failed.
int ready_to_place(int unit);
bool unit_awaits_place(int unit);  // a REPLACE file not yet put at its name
// What ready_to_place would refuse before it changes a name (a link at the
// name or at its ".bak", anything but a regular file at either), found
// without changing one: two files put in place together are both checked
// before either is readied.
int check_place(int unit);
// The first step of ready_to_place alone: the REPLACE file written out and
// synced, no name changed. Two files put in place together are both synced
// before either keeps its older file.
int sync_to_place(int unit);
// The length of the unit's file once its records are handed to the system;
// -1 for a file that is not a regular one (a pipe, a device).
int unit_length(int unit, std::int64_t& length);
// Up to `most` bytes from the start of the unit's file.
int read_unit_head(int unit, std::size_t most, std::string& head);
// In unit order, at the end of a run; failures go to standard error. A
// REPLACE file its writer never closed is not whole: it is discarded.
void close_all_units();
bool unit_is_open(int unit);             // the "is it open" inquiry
// Whether the unit reads a terminal that has hung up (closed window, lost
// connection): its reads then end as at end-of-file, and the SIGHUP the
// hangup sends may come a moment after such a read returned.
bool unit_hung_up(int unit);
std::string unit_path(int unit);         // the connected file's path; empty for none, a scratch file or a stream
std::int64_t unit_lines_read(int unit);  // formatted lines read since the open or a rewind: the last one's number
// Puts `replacement`, a whole file in the same folder, in the place of
// `target`: the file at `target` is kept as "<target>.bak" (hard link, else
// copy), the replacement synced and renamed over `target`, the folder synced.
// A link at `target` or at its ".bak" refuses it; on any failure `target`
// keeps the old file (the replacement is left for the caller to remove).
int replace_file(const std::string& replacement, const std::string& target);
// The step at which the last replacement failed, so a caller can say which:
// keeping the old file as ".bak", renaming the new one into place, or making
// the rename durable (the whole new file is then already in place).
enum class ReplaceStep { None, KeepBackup, PutInPlace, MakeDurable };
ReplaceStep last_failed_replace_step();
// The file an existing-file open (OLD, and UNKNOWN when the file exists)
// reaches: the path as given when it exists; else the one file in its folder
// whose name differs from it only in letter case (a-z); else the path as
// given, which a new file then takes. Several such files give status 21,
// and their names go to standard error.
int resolve_letter_case(const std::string& path, std::string& found);

// --- Formatted sequential -----------------------------------------------
int write_line(int unit, std::string_view line);  // one record
// One record without its LF (or CRLF). With `longest` above 0 a longer line
// gives status 22 with its first longest + 1 characters, after reading no
// more of it; the next read passes over the rest of it first (1 MiB at a
// time: a line that goes on past that gives 22 again). With `wake_fd` at 0
// or above, a unit that waits for its input (a terminal, a pipe) waits on
// that file as well: when it becomes readable first, the read gives status
// -2 and takes nothing, the bytes of a line begun staying for the next read.
int read_line(int unit, std::string& line, std::size_t longest = 0, int wake_fd = -1);
// read_line without the copy: `line` shows the record in the unit's
// read-ahead, valid until the next operation on the unit.
int read_line_view(int unit, std::string_view& line, std::size_t longest = 0, int wake_fd = -1);
// The start of a record that the next write continues (a prompt, with the
// answer typed after it): handed to the system at once, so a terminal shows
// it before the program reads.
int write_partial(int unit, std::string_view text);

// --- Unformatted sequential ---------------------------------------------
int write_record(int unit, std::span<const std::byte> record);
int read_record(int unit, std::vector<std::byte>& record);

// --- Direct access ------------------------------------------------------
int write_direct(int unit, std::int64_t record_number, std::span<const std::byte> record);
int read_direct(int unit, std::int64_t record_number, std::span<std::byte> record);
int count_direct_records(int unit, std::int64_t& count);  // whole records in the file
// The same without asking the system: the records the unit found when it
// last asked (its opening, or count_direct_records) and has written or cut
// to since, for a caller that asks often.
int written_direct_records(int unit, std::int64_t& count);
int cut_direct(int unit, std::int64_t records);          // the file ends after that many records
// The file grows to end with the record, which reads as zeros, as writing a
// record of zeros there would leave it, with the space taken as that write
// takes it (a full disk fails here), but without writing: the system marks
// the space as zeros. A record inside the file is written with zeros.
int grow_direct(int unit, std::int64_t record_number);

// --- Positioning and file control ---------------------------------------
int rewind_unit(int unit);
int backspace_unit(int unit);  // steps back over the last record read or written
int endfile_unit(int unit);    // ends the file at the current position
int flush_unit(int unit);      // hands buffered records to the system
int sync_unit(int unit);       // flush, then make the file durable (fsync)
// The status of the first write to the unit's file that failed since it was
// connected, 0 when none did: a writer that gave up after a failure still
// leaves its file known to be incomplete.
int unit_write_failure(int unit);
int lock_unit(int unit);  // exclusive lock against other runs; 607 when another holds it
// Whether another run holds its lock (lock_unit) on the file at `path`;
// false when there is no file there or no lock on it.
bool held_by_another_run(const std::string& path);
// The folder of `path` held against the same hold by another run, for as
// long as the object lives: runs that pick a file of the folder by what
// the others hold take turns. Holds nothing when the folder cannot be opened.
class FolderHold {
public:
    explicit FolderHold(const std::string& path);
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

private:
    int fd_ = -1;
};

// Copies every record written to the unit to standard output as well (the
// run log on a terminal). Ignored for a unit connected to standard output.
void set_echo_to_standard_output(int unit, bool echo);

// Hands each record written to the unit to the system at once instead of
// gathering them (the run log: a run that is killed keeps every line written).
void set_write_through(int unit, bool on);

// A failure of a write whose caller has no status: written once per
// connection to standard error, naming the unit and its file.
void report_unchecked_failure(int unit, int status);
// A log the run wrote, made durable as the run ends (flushed and synced), so
// a crash of the machine after the run cannot take its tail. A failure is
// reported as report_unchecked_failure does. A unit that is not connected,
// or holds a standard stream rather than a named file, is passed over.
void sync_log_at_end(int unit);

// --- Plain files beside a unit -------------------------------------------
// Byte files reached by path and a handle, for a file that keeps another
// one whole (a model file's journal) and for mending that file by path.
// A handle is opened read-write and close-on-exec; every call goes through
// the test seam and returns an I/O status.
// create: made anew and empty, the name made durable; a file left at the name
// is removed first, never emptied, so another name it has keeps its bytes. A
// link at the name is refused when creating, and for an existing file unless
// through_link.
int file_open(const std::string& path, bool create, int& handle, bool through_link = true);
// As file_open's create, with the permission bits of the regular file at
// `like` (a private model's journal, a command log written anew stay
// private whatever the umask); where there is none, as file_open.
int file_create_like(const std::string& path, const std::string& like, int& handle);
int file_write_at(int handle, std::int64_t offset, std::span<const std::byte> bytes);  // all bytes or a status
int file_read_all(int handle, std::vector<std::byte>& bytes);  // the whole file; a read error is a status, not its end
// The bytes at an offset; got says how many there were (fewer at the end).
int file_read_at(int handle, std::int64_t offset, std::span<std::byte> bytes, std::size_t& got);
int file_resize(int handle, std::int64_t length);
int file_sync(int handle);
int file_close(int handle);
int file_remove(const std::string& path);  // the name removed and the removal made durable
// The first folder on the way to `path` that does not exist, as the path
// writes it ("no/such/M.PS" gives "no" when there is no "no"); empty when
// every folder on the way exists.
std::string missing_folder(const std::string& path);
// What a run that stopped left at a name the program makes anew goes; a
// link there is named on standard error, left as it is and refused.
int remove_leftover(const std::string& path);
int file_rename(const std::string& from, const std::string& to);  // replaces `to` in one step, made durable
// A copy `to` of the regular file `from`, replacing a file at `to`, synced
// and made durable (a copy, not a second name: an opening refuses a file
// with names it does not know).
int file_copy(const std::string& from, const std::string& to);
int file_status(const std::string& path, bool& exists, std::uint64_t& identity);  // device and inode
int file_identity(int handle, std::uint64_t& identity);  // of the file a handle holds, as file_status gives it

// Called by a NEW direct-access open before an existing file becomes
// "<path>.bak", so that the file kept is whole (its journal rolled back). A
// status other than 0 refuses the open and leaves the file where it is.
// The store sets it when it starts; empty: no check.
using BackupCheck = int (*)(const std::string& path);
void set_backup_check(BackupCheck check);

// --- Test seams ---------------------------------------------------------
// The system call of the given kind fails with `error_number` after
// `skip` calls of that kind have succeeded; once only.
enum class SystemCall { Open, Read, Write, Truncate, Rename, Sync, Lock, Remove, Stat, Link };
void fail_system_call(SystemCall call, int error_number, int skip = 0);
// Called before every system call of the kinds above, for a test that looks
// at the files between any two of them; empty: none.
using SystemCallObserver = void (*)(SystemCall call, void* context);
void observe_system_calls(SystemCallObserver observer, void* context);
bool system_call_failure_pending();  // an injected failure has not happened yet
void reset_for_tests();              // closes every unit, clears injected failures, connects 5 and 6 again

}  // namespace platform
