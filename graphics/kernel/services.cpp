// Services for the drivers: byte output and line input on descriptors, plot
// files, waiting, date texts, memory blocks by handle and bit operations.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using kiro::detail::State;
using kiro::detail::state;

constexpr std::size_t kPiece = 80;  // bytes per write or read
// Bytes held for a plain file before they are written: a driver writes its
// buffer at every segment's end, a few dozen bytes for a node's label.
constexpr std::size_t kHeldBytes = 65536;
constexpr int kLongestWait = 10000;

// Descriptor 0 names standard output (1 standard input for reading) in the
// drivers' calls; a descriptor OpenWrite handed out is always itself.
int output_descriptor(int fd)
{
    if (fd == 0 && !state().opened.contains(0))
        return 1;
    return fd;
}

int input_descriptor(int fd)
{
    if (fd == 1 && !state().opened.contains(1))
        return 0;
    return fd;
}

bool injected_write_failure()
{
    auto& failing = state().failing_write;
    if (!failing)
        return false;
    if (failing->second > 0) {
        --failing->second;
        return false;
    }
    errno = failing->first;
    failing.reset();
    return true;
}

void note_write_failure(int fd, int error_number)
{
    State& s = state();
    if (s.opened.contains(fd))
        s.write_failures.emplace(fd, error_number);
}

std::tm local_now()
{
    State& s = state();
    if (s.fixed_time)
        return *s.fixed_time;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Writes the text in pieces of at most `piece` bytes: 0, or the errno of
// the write that failed, which is kept for the one who closes the file.
int write_pieces(int target, std::string_view text, std::size_t piece)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const std::size_t length = std::min(piece, text.size() - done);
        const ssize_t written = injected_write_failure() ? -1 : ::write(target, text.data() + done, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A full disk or a closed pipe is never reported as written.
            const int reason = written < 0 ? errno : EIO;
            note_write_failure(target, reason);
            return reason;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

// Writes what is held for the descriptor: 0, or the errno of the failed
// write. What a failed write held is dropped with it.
int write_held(int target)
{
    const auto held = state().held_output.find(target);
    if (held == state().held_output.end() || held->second.empty())
        return 0;
    const int reason = write_pieces(target, held->second, held->second.size());
    held->second.clear();
    return reason;
}

}  // namespace

int kiro::WriteChars(int fd, std::string_view text)
{
    const int target = output_descriptor(fd);
    // A plain file takes its bytes in large writes; a terminal, pipe or
    // device gets them at once, in pieces.
    if (const auto held = state().held_output.find(target); held != state().held_output.end()) {
        held->second.append(text);
        if (held->second.size() >= kHeldBytes && write_held(target) != 0)
            return -1;
        return static_cast<int>(text.size());
    }
    return write_pieces(target, text, kPiece) == 0 ? static_cast<int>(text.size()) : -1;
}

int kiro::FlushFd(int fd) { return write_held(output_descriptor(fd)); }

int kiro::ReadLineChars(int fd, std::string& line, int n)
{
    const int source = input_descriptor(fd);
    write_held(source);  // a reply answers what was asked
    std::string& pending = state().pending_input[source];
    line.clear();
    int kept = 0;
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            const std::size_t take = std::min(end, static_cast<std::size_t>(std::max(n - kept, 0)));
            line.append(pending, 0, take);
            kept += static_cast<int>(take);
            pending.erase(0, end + 1);  // the rest waits for the next call
            return kept;
        }
        const std::size_t take = std::min(pending.size(), static_cast<std::size_t>(std::max(n - kept, 0)));
        line.append(pending, 0, take);
        kept += static_cast<int>(take);
        pending.clear();
        char piece[kPiece];
        ssize_t got = ::read(source, piece, kPiece);
        while (got < 0 && errno == EINTR)
            got = ::read(source, piece, kPiece);
        if (got <= 0)
            return kept;  // the end of the input, or a read failure, ends the line
        pending.assign(piece, static_cast<std::size_t>(got));
    }
}

void kiro::SleepMillis(int ms)
{
    int wait = ms;
    if (wait == 0)
        wait = 1000;
    else if (wait < 0 || wait > kLongestWait)
        wait = kLongestWait;
    State& s = state();
    if (s.sleep) {
        s.sleep(wait);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

int kiro::OpenWrite(std::string_view name)
{
    // A name is refused whole rather than cut: a cut name could truncate
    // some other file.
    State& s = state();
    if (name.empty() || name.size() > static_cast<std::size_t>(kMaxFileName) ||
        name.find('\0') != std::string_view::npos) {
        s.open_failure = 0;
        return -1;
    }
    const std::string path(name);
    // A link planted at the name would make the plot land wherever it
    // points: it is refused, never followed.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        s.open_failure = errno;
        return -1;
    }
    s.opened.insert(fd);
    s.pending_input.erase(fd);
    s.write_failures.erase(fd);
    s.held_output.erase(fd);
    struct stat file {};
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode))
        s.held_output.emplace(fd, std::string());
    return fd;
}

int kiro::CloseFd(int fd)
{
    const int unwritten = write_held(fd);
    State& s = state();
    s.opened.erase(fd);
    s.pending_input.erase(fd);
    s.write_failures.erase(fd);
    s.held_output.erase(fd);
    // A close that reports a failure may have lost what was written; EINTR
    // leaves the descriptor closed on Linux.
    const int closed = ::close(fd) == 0 || errno == EINTR ? 0 : errno;
    return unwritten != 0 ? unwritten : closed;
}

int kiro::OpenFailure() { return state().open_failure; }

int kiro::WriteFailure(int fd)
{
    const auto& failures = state().write_failures;
    const auto found = failures.find(fd);
    return found != failures.end() ? found->second : 0;
}

void kiro::fail_write_for_tests(int error_number, int skip)
{
    state().failing_write = std::pair{error_number, std::max(skip, 0)};
}

void kiro::GetDateText(int code, std::string& text, int& length)
{
    text.clear();
    length = 0;
    if (code < 3 || code > 5)
        return;
    const std::tm now = local_now();
    const char* day = kDays[std::clamp(now.tm_wday, 0, 6)];
    const char* month = kMonths[std::clamp(now.tm_mon, 0, 11)];
    char buffer[32];
    if (code == 3)
        std::snprintf(buffer, sizeof buffer, "%s %s %2d %4d", day, month, now.tm_mday, now.tm_year + 1900);
    else if (code == 4)
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    else
        std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %4d", day, month, now.tm_mday, now.tm_hour,
                      now.tm_min, now.tm_sec, now.tm_year + 1900);
    text = buffer;
    length = static_cast<int>(text.size());
}

void kiro::AllocBytes(int nbytes, int& handle)
{
    handle = 0;
    if (nbytes <= 0)
        return;
    State& s = state();
    const std::size_t words = (static_cast<std::size_t>(nbytes) + 3) / 4;
    handle = s.next_handle++;
    s.blocks.emplace(handle, std::vector<std::uint32_t>(words, 0));
}

void kiro::FreeBlock(int handle) { state().blocks.erase(handle); }

bool kiro::MoveWords(int handle, int position, std::span<std::uint32_t> words, int direction)
{
    State& s = state();
    const auto found = s.blocks.find(handle);
    if (found == s.blocks.end() || position < 1)
        return false;
    std::vector<std::uint32_t>& block = found->second;
    const auto first = static_cast<std::size_t>(position - 1);
    if (first > block.size() || words.size() > block.size() - first)
        return false;
    if (direction == 0)
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(first), words.size(), words.begin());
    else
        std::copy(words.begin(), words.end(), block.begin() + static_cast<std::ptrdiff_t>(first));
    return true;
}

std::uint32_t kiro::BITSET(std::uint32_t value, int bit)
{
    const int b = bit & 255;
    return b < 32 ? value | (1u << b) : value;
}

std::uint32_t kiro::BITCLR(std::uint32_t value, int bit)
{
    const int b = bit & 255;
    return b < 32 ? value & ~(1u << b) : value;
}

void kiro::set_local_time_for_tests(const std::tm& local) { state().fixed_time = local; }
void kiro::set_sleep_for_tests(std::function<void(int)> sleep) { state().sleep = std::move(sleep); }
