#include "platform/units.h"
#include "platform/units_state.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

using namespace platform::detail;

namespace {

constexpr std::size_t kWriteBehind = 64 * 1024;  // buffered output handed over in pieces of this size
constexpr std::size_t kReadAhead = 64 * 1024;
constexpr std::int64_t kMaxRecord = std::numeric_limits<std::int32_t>::max() - 8;
// How far one read passes over a line found too long before it reports the
// line again: a stream without line ends is never read to its end at once.
constexpr std::int64_t kLongLineBudget = 1024 * 1024;

std::string_view read_ahead(const Unit& u) { return {u.input.data(), u.input.size()}; }

// Looks the unit up for an operation of the given access and form.
int reach(int unit_number, platform::Access access, const platform::Form* form, Unit*& unit)
{
    unit = find_unit(unit_number);
    if (unit == nullptr)
        return unit_number < 0 ? platform::kIoInvalidUnit : platform::kIoNotConnected;
    if (unit->access != access || (form != nullptr && unit->form != *form))
        return platform::kIoInconsistent;
    return platform::kIoOk;
}

int reach_sequential(int unit_number, platform::Form form, Unit*& unit)
{
    return reach(unit_number, platform::Access::Sequential, &form, unit);
}

// Begins a sequential read: what is still waiting to be written reaches the
// file first, so the read sees it.
int begin_read(int unit_number, platform::Form form, Unit*& unit)
{
    const int status = reach_sequential(unit_number, form, unit);
    if (status != platform::kIoOk)
        return status;
    return flush_pending(*unit);
}

// Begins a sequential write: the record written becomes the last of the file.
int begin_write(Unit& unit)
{
    if (unit.read_only)
        return platform::kIoWriteReadOnly;
    unit.input.clear();
    unit.input_start = unit.position;
    if (unit.seekable && unit.pending.empty() && unit.position < unit.end) {
        if (sys_truncate(unit.fd, unit.position) != 0)
            return platform::io_status_of_errno(errno, platform::SystemOp::Write);
        unit.end = unit.position;
    }
    return platform::kIoOk;
}

// Adds written bytes; units that are not regular files (terminals, pipes,
// the standard streams) get every record at once.
int finish_write(Unit& unit, std::size_t added)
{
    unit.position += static_cast<std::int64_t>(added);
    if (!unit.seekable || unit.write_through || unit.pending.size() >= kWriteBehind)
        return flush_pending(unit);
    return platform::kIoOk;
}

// Copies written bytes to standard output for a unit that echoes (the run
// log on a terminal).
int echo_bytes(Unit& unit, int unit_number, std::string_view bytes)
{
    if (!unit.echo)
        return platform::kIoOk;
    Unit out;
    out.fd = STDOUT_FILENO;
    out.seekable = false;
    const int status = sys_write_all(out, bytes.data(), bytes.size(), 0);
    if (status != platform::kIoOk) {
        // The file got its record; the copy is a courtesy. Standard output
        // gone (a closed pipe, a full disk) is said once, as standard
        // output's, and no further copy is tried; the unit's own file stays
        // free to report its own failures.
        unit.echo = false;
        Unit copy;
        copy.path = "standard output";
        report_failure_once(copy, unit_number, status);
    }
    return platform::kIoOk;
}

int echo_line(Unit& unit, int unit_number, std::string_view line)
{
    if (!unit.echo)
        return platform::kIoOk;
    std::string record(line);
    record += '\n';
    return echo_bytes(unit, unit_number, record);
}

// Reads the bytes at [offset, offset + size) of a regular file, or fails.
int read_at(const Unit& unit, std::int64_t offset, char* bytes, std::size_t size, int short_status)
{
    std::size_t got = 0;
    const int status = sys_read_exact(unit, bytes, size, offset, got);
    if (status != platform::kIoOk)
        return status;
    return got == size ? platform::kIoOk : short_status;
}

std::uint32_t load_le32(const char* bytes)
{
    std::array<unsigned char, 4> b{};
    std::memcpy(b.data(), bytes, 4);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void store_le32(std::uint32_t value, char* bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

// The offset at which the formatted record ending before `position` begins.
int start_of_previous_line(const Unit& unit, std::int64_t position, std::int64_t& start)
{
    std::int64_t scan = position;
    std::array<char, 1> last{};
    if (scan > 0) {
        const int status = read_at(unit, scan - 1, last.data(), 1, platform::kIoBackspaceError);
        if (status != platform::kIoOk)
            return status;
        if (last[0] == '\n')
            --scan;  // the terminator of the record stepped over
    }
    std::array<char, 4096> chunk{};
    while (scan > 0) {
        const std::int64_t from = scan > static_cast<std::int64_t>(chunk.size())
                                      ? scan - static_cast<std::int64_t>(chunk.size())
                                      : 0;
        const auto size = static_cast<std::size_t>(scan - from);
        const int status = read_at(unit, from, chunk.data(), size, platform::kIoBackspaceError);
        if (status != platform::kIoOk)
            return status;
        for (std::size_t i = size; i-- > 0;) {
            if (chunk[i] == '\n') {
                start = from + static_cast<std::int64_t>(i) + 1;
                return platform::kIoOk;
            }
        }
        scan = from;
    }
    start = 0;
    return platform::kIoOk;
}

}  // namespace

int platform::write_line(int unit_number, std::string_view line)
{
    Unit* unit = nullptr;
    int status = reach_sequential(unit_number, Form::Formatted, unit);
    if (status != kIoOk)
        return status;
    if (unit->record_length > 0 && static_cast<std::int64_t>(line.size()) > unit->record_length)
        return kIoRecordOverflow;
    status = begin_write(*unit);
    if (status != kIoOk)
        return status;
    unit->pending.append(line);
    unit->pending += '\n';
    status = finish_write(*unit, line.size() + 1);
    echo_line(*unit, unit_number, line);
    return status;
}

int platform::write_partial(int unit_number, std::string_view text)
{
    Unit* unit = nullptr;
    int status = reach_sequential(unit_number, Form::Formatted, unit);
    if (status != kIoOk)
        return status;
    status = begin_write(*unit);
    if (status != kIoOk)
        return status;
    unit->pending.append(text);
    unit->position += static_cast<std::int64_t>(text.size());
    status = flush_pending(*unit);
    echo_bytes(*unit, unit_number, text);
    return status;
}

namespace {

// Waits until the unit's file or the wake-up file can be read: true when the
// wake-up file is ready first. A failed wait says nothing: the read that
// follows meets the unit's own error.
bool woken_first(int fd, int wake_fd)
{
    std::array<pollfd, 2> waits{};
    waits[0].fd = fd;
    waits[0].events = POLLIN;
    waits[1].fd = wake_fd;
    waits[1].events = POLLIN;
    for (;;) {
        const int ready = ::poll(waits.data(), waits.size(), -1);
        if (ready < 0 && errno == EINTR)
            continue;  // the signal that writes the wake-up file comes this way
        if (ready <= 0)
            return false;
        if ((waits[1].revents & POLLIN) != 0)
            return true;
        // Ctrl+C and the next line in one burst: poll may see the line
        // before the signal's handler has written the wake-up file, which
        // it has done by the time poll returns here. The signal came
        // first, so it is asked about before the line is read.
        pollfd wake{wake_fd, POLLIN, 0};
        return ::poll(&wake, 1, 0) == 1 && (wake.revents & POLLIN) != 0;
    }
}

// Passes over the rest of a line found too long, reading at most
// kLongLineBudget bytes: kIoOk when its end was reached (the next record
// follows), kIoRecordTooLong when the line goes on, kIoEndOfFile at the end
// of the file.
int skip_rest_of_line(Unit& u)
{
    std::int64_t skipped = 0;
    for (;;) {
        const std::size_t from = static_cast<std::size_t>(u.position - u.input_start);
        const std::size_t newline = read_ahead(u).find('\n', from);
        if (newline != std::string::npos) {
            u.position = u.input_start + static_cast<std::int64_t>(newline) + 1;
            u.long_line_at = -1;
            return platform::kIoOk;
        }
        skipped += static_cast<std::int64_t>(u.input.size() - from);
        u.position = u.input_start + static_cast<std::int64_t>(u.input.size());
        u.input.clear();
        u.input_start = u.position;
        u.long_line_at = u.position;
        if (skipped >= kLongLineBudget)
            return platform::kIoRecordTooLong;
        u.input.resize(kReadAhead);
        const ssize_t n = sys_read(u, u.input.data(), kReadAhead, u.input_start);
        u.input.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n < 0)
            return platform::io_status_of_errno(errno, platform::SystemOp::Read);
        if (n == 0) {
            u.long_line_at = -1;
            return platform::kIoEndOfFile;
        }
    }
}

}  // namespace

int platform::read_line(int unit_number, std::string& line, std::size_t longest, int wake_fd)
{
    std::string_view view;
    const int status = read_line_view(unit_number, view, longest, wake_fd);
    if (status == kIoOk || status == kIoRecordTooLong)
        line.assign(view);
    return status;
}

int platform::read_line_view(int unit_number, std::string_view& line, std::size_t longest, int wake_fd)
{
    line = {};
    Unit* unit = nullptr;
    int status = begin_read(unit_number, Form::Formatted, unit);
    if (status != kIoOk)
        return status;
    Unit& u = *unit;
    if (u.position < u.input_start || u.position > u.input_start + static_cast<std::int64_t>(u.input.size())) {
        u.input.clear();
        u.input_start = u.position;
    }
    if (u.long_line_at >= 0 && u.long_line_at == u.position) {
        status = skip_rest_of_line(u);
        if (status != kIoOk)
            return status;
    }
    u.long_line_at = -1;
    std::size_t from = static_cast<std::size_t>(u.position - u.input_start);
    // With a longest length, no more than the line and a CR are kept: input
    // without line ends cannot fill the memory.
    const std::size_t kept_at_most = longest > 0 ? longest + 1 : std::string::npos;
    std::size_t searched = from;
    for (;;) {
        const std::size_t newline = read_ahead(u).find('\n', searched);
        if (newline != std::string::npos && newline - from <= kept_at_most) {
            line = read_ahead(u).substr(from, newline - from);
            u.position = u.input_start + static_cast<std::int64_t>(newline) + 1;
            break;
        }
        if (u.input.size() - from > kept_at_most) {
            line = read_ahead(u).substr(from, kept_at_most);
            u.position = u.input_start + static_cast<std::int64_t>(from + kept_at_most);
            u.long_line_at = u.position;
            ++u.lines_read;
            return kIoRecordTooLong;
        }
        // More is read only when the buffered bytes hold no whole line:
        // what has been consumed is dropped first, so the buffer stays small.
        if (from > 0) {
            u.input.erase(u.input.begin(), u.input.begin() + static_cast<std::ptrdiff_t>(from));
            u.input_start += static_cast<std::int64_t>(from);
            searched -= from;
            from = 0;
        }
        searched = u.input.size();
        if (wake_fd >= 0 && !u.seekable && woken_first(u.fd, wake_fd))
            return kIoInterrupted;
        const std::size_t old_size = u.input.size();
        u.input.resize(old_size + kReadAhead);
        const ssize_t n = sys_read(u, u.input.data() + old_size, kReadAhead,
                                   u.input_start + static_cast<std::int64_t>(old_size));
        u.input.resize(old_size + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0)
            return io_status_of_errno(errno, SystemOp::Read);
        if (n == 0) {
            if (from == u.input.size())
                return kIoEndOfFile;
            line = read_ahead(u).substr(from);  // a last line without LF
            u.position = u.input_start + static_cast<std::int64_t>(u.input.size());
            break;
        }
    }
    ++u.lines_read;
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (longest > 0 && line.size() > longest)
        return kIoRecordTooLong;
    if (u.record_length > 0 && static_cast<std::int64_t>(line.size()) > u.record_length)
        return kIoRecordTooLong;
    return kIoOk;
}

int platform::write_record(int unit_number, std::span<const std::byte> record)
{
    Unit* unit = nullptr;
    int status = reach_sequential(unit_number, Form::Unformatted, unit);
    if (status != kIoOk)
        return status;
    if (static_cast<std::int64_t>(record.size()) > kMaxRecord)
        return kIoRecordLength;
    status = begin_write(*unit);
    if (status != kIoOk)
        return status;
    std::array<char, 4> frame{};
    store_le32(static_cast<std::uint32_t>(record.size()), frame.data());
    unit->pending.append(frame.data(), frame.size());
    unit->pending.append(reinterpret_cast<const char*>(record.data()), record.size());
    unit->pending.append(frame.data(), frame.size());
    return finish_write(*unit, record.size() + 8);
}

int platform::read_record(int unit_number, std::vector<std::byte>& record)
{
    Unit* unit = nullptr;
    int status = begin_read(unit_number, Form::Unformatted, unit);
    if (status != kIoOk)
        return status;
    Unit& u = *unit;
    std::array<char, 4> head{};
    std::size_t got = 0;
    status = sys_read_exact(u, head.data(), head.size(), u.position, got);
    if (status != kIoOk)
        return status;
    if (got == 0)
        return kIoEndOfFile;
    if (got < head.size())
        return kIoEndInRecord;
    const std::uint32_t length = load_le32(head.data());
    if (static_cast<std::int64_t>(length) > kMaxRecord)
        return kIoBadUnformatted;
    std::string body(length + 4, '\0');
    status = read_at(u, u.position + 4, body.data(), body.size(), kIoEndInRecord);
    if (status != kIoOk)
        return status;
    if (load_le32(body.data() + length) != length)
        return kIoBadUnformatted;
    record.resize(length);
    std::memcpy(record.data(), body.data(), length);
    u.position += static_cast<std::int64_t>(length) + 8;
    return kIoOk;
}

namespace {

int direct_offset(const Unit& unit, std::int64_t record_number, std::size_t size, std::int64_t& offset)
{
    if (record_number < 1 || record_number - 1 > std::numeric_limits<std::int64_t>::max() / unit.record_length)
        return platform::kIoRecordOutsideRange;
    if (static_cast<std::int64_t>(size) != unit.record_length)
        return platform::kIoRecordLength;
    offset = (record_number - 1) * unit.record_length;
    return platform::kIoOk;
}

}  // namespace

namespace {

// A direct-access unit open for writing, and the offset of a record of
// `size` bytes in its file (by default the unit's record length).
int reach_for_writing(int unit_number, std::int64_t record_number, std::optional<std::size_t> size, Unit*& unit,
                      std::int64_t& offset)
{
    int status = reach(unit_number, platform::Access::Direct, nullptr, unit);
    if (status != platform::kIoOk)
        return status;
    if (unit->read_only)
        return platform::kIoWriteReadOnly;
    return direct_offset(*unit, record_number, size.value_or(static_cast<std::size_t>(unit->record_length)), offset);
}

}  // namespace

int platform::write_direct(int unit_number, std::int64_t record_number, std::span<const std::byte> record)
{
    Unit* unit = nullptr;
    std::int64_t offset = 0;
    int status = reach_for_writing(unit_number, record_number, record.size(), unit, offset);
    if (status != kIoOk)
        return status;
    status = sys_write_all(*unit, reinterpret_cast<const char*>(record.data()), record.size(), offset);
    if (status == kIoOk && offset + unit->record_length > unit->end)
        unit->end = offset + unit->record_length;
    return status;
}

int platform::grow_direct(int unit_number, std::int64_t record_number)
{
    Unit* unit = nullptr;
    std::int64_t offset = 0;
    if (const int status = reach_for_writing(unit_number, record_number, std::nullopt, unit, offset); status != kIoOk)
        return status;
    if (unit->seekable && offset >= unit->end) {
        const int status = sys_allocate(*unit, offset, unit->record_length);
        if (status == kIoOk)
            unit->end = offset + unit->record_length;
        if (status != kIoCannotAllocate)
            return status;
    }
    const std::vector<std::byte> zeros(static_cast<std::size_t>(unit->record_length));
    return write_direct(unit_number, record_number, zeros);
}

int platform::read_direct(int unit_number, std::int64_t record_number, std::span<std::byte> record)
{
    Unit* unit = nullptr;
    int status = reach(unit_number, Access::Direct, nullptr, unit);
    if (status != kIoOk)
        return status;
    std::int64_t offset = 0;
    status = direct_offset(*unit, record_number, record.size(), offset);
    if (status != kIoOk)
        return status;
    return read_at(*unit, offset, reinterpret_cast<char*>(record.data()), record.size(), kIoNoSuchRecord);
}

int platform::count_direct_records(int unit_number, std::int64_t& count)
{
    Unit* unit = nullptr;
    const int status = reach(unit_number, Access::Direct, nullptr, unit);
    if (status != kIoOk)
        return status;
    struct stat st {};
    if (::fstat(unit->fd, &st) != 0)
        return io_status_of_errno(errno, SystemOp::Other);
    count = static_cast<std::int64_t>(st.st_size) / unit->record_length;
    // The file may have been changed by other means since the unit was
    // opened (a journal rolled back through a handle of its own): the length
    // the unit keeps follows what the system says.
    if (unit->seekable)
        unit->end = static_cast<std::int64_t>(st.st_size);
    return kIoOk;
}

int platform::written_direct_records(int unit_number, std::int64_t& count)
{
    Unit* unit = nullptr;
    const int status = reach(unit_number, Access::Direct, nullptr, unit);
    if (status != kIoOk)
        return status;
    if (!unit->seekable)
        return count_direct_records(unit_number, count);
    count = unit->end / unit->record_length;
    return kIoOk;
}

int platform::unit_length(int unit_number, std::int64_t& length)
{
    length = -1;
    if (const int status = flush_unit(unit_number); status != kIoOk)
        return status;
    const Unit* unit = find_unit(unit_number);
    if (unit == nullptr)
        return kIoNotConnected;
    struct stat st {};
    if (::fstat(unit->fd, &st) != 0)
        return io_status_of_errno(errno, SystemOp::Other);
    if (S_ISREG(st.st_mode))
        length = static_cast<std::int64_t>(st.st_size);
    return kIoOk;
}

int platform::read_unit_head(int unit_number, std::size_t most, std::string& head)
{
    head.clear();
    const Unit* unit = find_unit(unit_number);
    if (unit == nullptr)
        return kIoNotConnected;
    head.resize(most);
    ssize_t got = 0;
    do {
        got = ::pread(unit->fd, head.data(), most, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        head.clear();
        return io_status_of_errno(errno, SystemOp::Read);
    }
    head.resize(static_cast<std::size_t>(got));
    return kIoOk;
}

int platform::cut_direct(int unit_number, std::int64_t records)
{
    Unit* unit = nullptr;
    const int status = reach(unit_number, Access::Direct, nullptr, unit);
    if (status != kIoOk)
        return status;
    const std::int64_t length = records * unit->record_length;
    if (::ftruncate(unit->fd, length) != 0)
        return io_status_of_errno(errno, SystemOp::Write);
    unit->end = length;
    return kIoOk;
}

namespace {

// Looks a sequential unit up and hands its buffered records to the system.
int settle_sequential(int unit_number, Unit*& unit)
{
    unit = find_unit(unit_number);
    if (unit == nullptr)
        return unit_number < 0 ? platform::kIoInvalidUnit : platform::kIoNotConnected;
    if (unit->access != platform::Access::Sequential)
        return platform::kIoInconsistent;
    return flush_pending(*unit);
}

}  // namespace

int platform::rewind_unit(int unit_number)
{
    Unit* unit = nullptr;
    const int status = settle_sequential(unit_number, unit);
    if (status != kIoOk)
        return status;
    if (unit->seekable) {
        unit->position = 0;  // a terminal or pipe has nothing to go back to; the rewind does nothing
        unit->lines_read = 0;
    }
    return kIoOk;
}

int platform::backspace_unit(int unit_number)
{
    Unit* unit = nullptr;
    int status = settle_sequential(unit_number, unit);
    if (status != kIoOk)
        return status;
    if (!unit->seekable)
        return kIoBackspaceError;
    Unit& u = *unit;
    if (u.position == 0)
        return kIoOk;
    if (u.form == Form::Formatted) {
        std::int64_t start = 0;
        status = start_of_previous_line(u, u.position, start);
        if (status == kIoOk) {
            u.position = start;
            u.lines_read = std::max<std::int64_t>(u.lines_read - 1, 0);
        }
        return status;
    }
    if (u.position < 8)
        return kIoBadUnformatted;
    std::array<char, 4> tail{};
    status = read_at(u, u.position - 4, tail.data(), tail.size(), kIoBackspaceError);
    if (status != kIoOk)
        return status;
    const std::int64_t start = u.position - 8 - static_cast<std::int64_t>(load_le32(tail.data()));
    if (start < 0)
        return kIoBadUnformatted;
    u.position = start;
    return kIoOk;
}

int platform::endfile_unit(int unit_number)
{
    Unit* unit = nullptr;
    const int status = settle_sequential(unit_number, unit);
    if (status != kIoOk)
        return status;
    Unit& u = *unit;
    if (!u.seekable)
        return kIoEndfileError;
    if (u.read_only)
        return kIoWriteReadOnly;
    if (sys_truncate(u.fd, u.position) != 0)
        return io_status_of_errno(errno, SystemOp::Write);
    u.end = u.position;
    const std::int64_t kept = u.position - u.input_start;
    if (kept >= 0 && kept < static_cast<std::int64_t>(u.input.size()))
        u.input.resize(static_cast<std::size_t>(kept));
    return kIoOk;
}

int platform::flush_unit(int unit_number)
{
    Unit* unit = find_unit(unit_number);
    if (unit == nullptr)
        return unit_number < 0 ? kIoInvalidUnit : kIoNotConnected;
    return flush_pending(*unit);
}
