// Opening and closing files by unit: names, status words, backups and the
// journal notes.

#include "foundation/utility/jurvak.h"

#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kStatusWordLength = 10;
constexpr std::size_t kFormWordLength = 20;
constexpr std::size_t kRecordLengthDigits = 4;
constexpr std::string_view kHomePrefix = "TARNO:";

using wimpel::trimmed;

// The first `length` characters of a word, without trailing blanks.
std::string_view word_of(std::string_view word, std::size_t length)
{
    return trimmed(word.substr(0, std::min(word.size(), length)));
}

// "TARNO:" at the start of a prefix: the family's home directory, or the
// current directory when there is none.
std::string resolved_prefix(std::string_view prefix)
{
    if (!prefix.starts_with(kHomePrefix))
        return std::string(prefix);
    std::string home = jurvak::GetHomeDir().value_or(std::string());
    if (!home.empty() && home.back() != '/')
        home += '/';
    return home + std::string(prefix.substr(kHomePrefix.size()));
}

struct SequentialWords {
    std::string status;
    platform::Form form = platform::Form::Formatted;
    std::int64_t record_length = 0;
};

// Splits the form word into its form and the record length after "=".
int read_form_word(std::string_view form_word, SequentialWords& words)
{
    std::string_view form = form_word.substr(0, std::min(form_word.size(), kFormWordLength));
    const std::size_t equals = form.find('=');
    if (equals != std::string_view::npos) {
        std::string digits(form.substr(equals + 1, kRecordLengthDigits));
        digits.resize(kRecordLengthDigits, ' ');
        std::int64_t length = 0;
        const int status = fortran::read_int(digits, length);
        if (status != 0)
            return status;
        words.record_length = length > 0 ? length : 0;
        form = form.substr(0, equals);
    }
    form = trimmed(form);
    if (form == "FORMATTED")
        words.form = platform::Form::Formatted;
    else if (form == "UNFORMATTED" || form == "IEEE-UNFORMATTED")
        words.form = platform::Form::Unformatted;
    else
        return platform::kIoKeywordError;
    return platform::kIoOk;
}

// The open request for a status word, or false for a word the table lacks.
bool request_for_status(std::string_view status, platform::OpenRequest& request)
{
    using platform::Disposition;
    request.disposition = Disposition::Old;
    if (status == "OLD")
        return true;
    if (status == "READ") {
        request.read_only = true;
        return true;
    }
    if (status == "APPEND") {
        request.append = true;
        return true;
    }
    if (status == "NEW") {
        request.disposition = Disposition::New;
        return true;
    }
    // A print-type file is read whole by whoever comes next (the user, the
    // sub-modelling program, the analysis program): it takes its name at
    // its close, so the name holds the older file until the new one is whole.
    if (status == "PRINT") {
        request.disposition = Disposition::Replace;
        return true;
    }
    if (status == "SCRATCH") {
        request.disposition = Disposition::Scratch;
        return true;
    }
    if (status == "UNKNOWN") {
        request.disposition = Disposition::Unknown;
        return true;
    }
    return false;
}

// Opens the named file (or a scratch file) on the unit. A name that does not
// fit is refused rather than cut, so a different file is never reached.
int open_named(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
               platform::OpenRequest& request)
{
    if (request.disposition != platform::Disposition::Scratch &&
        jurvak::FILNAM(prefix, name, extension, request.path) == jurvak::kNameCut)
        return platform::kIoNameError;
    return platform::open_unit(unit, request);
}

// The note an opening of a model whose open counter is raised puts in the
// log with the counter it found.
constexpr std::string_view kCounterNote = "%% OPEN COUNTER AT THIS OPENING: ";
constexpr std::string_view kOpeningNote = "%% OPENED DATE:";

int write_journal_note(int unit, std::string_view what)
{
    std::string date;
    std::string time;
    jurvak::DATTXT(date);
    jurvak::TIMTXT(time);
    date.resize(11, ' ');
    time.resize(8, ' ');
    const std::array<std::string, 3> lines = {"%%", "%% " + std::string(what) + " DATE: " + date + "  " + time, "%%"};
    for (const std::string& line : lines) {
        const int status = platform::write_line(unit, line);
        if (status != platform::kIoOk)
            return status;
    }
    return platform::kIoOk;
}

int first_failure(int so_far, int next) { return so_far != platform::kIoOk ? so_far : next; }

// A file read through a handle a line at a time, from an offset on, a
// chunk at a time.
class LineReader {
public:
    LineReader(int handle, std::int64_t from) : handle_(handle), read_to_(from), consumed_(from) {}

    // The next line without its line end; false at the end of the file or
    // on a failed read (status).
    bool next(std::string& line)
    {
        line.clear();
        for (;;) {
            if (at_ == got_) {
                if (ended_)
                    return !line.empty();
                std::size_t got = 0;
                status_ = platform::file_read_at(handle_, read_to_, chunk_, got);
                if (status_ != platform::kIoOk)
                    return false;
                read_to_ += static_cast<std::int64_t>(got);
                got_ = got;
                at_ = 0;
                ended_ = got < chunk_.size();
                continue;
            }
            const char* data = reinterpret_cast<const char*>(chunk_.data());
            const char* end = static_cast<const char*>(std::memchr(data + at_, '\n', got_ - at_));
            const std::size_t stop = end != nullptr ? static_cast<std::size_t>(end - data) : got_;
            line.append(data + at_, stop - at_);
            consumed_ += static_cast<std::int64_t>(stop - at_);
            at_ = stop;
            if (end != nullptr) {
                ++at_;
                ++consumed_;
                return true;
            }
        }
    }
    std::int64_t consumed() const { return consumed_; }  // where the next line begins
    int status() const { return status_; }

private:
    int handle_;
    std::vector<std::byte> chunk_ = std::vector<std::byte>(65536);
    std::size_t got_ = 0;
    std::size_t at_ = 0;
    bool ended_ = false;
    std::int64_t read_to_;
    std::int64_t consumed_;
    int status_ = platform::kIoOk;
};

// Bytes written through a handle in order, a chunk at a time.
class ByteWriter {
public:
    explicit ByteWriter(int handle) : handle_(handle) {}
    void put(std::string_view bytes)
    {
        held_ += bytes;
        if (held_.size() >= 65536)
            flush();
    }
    int flush()
    {
        if (status_ == platform::kIoOk && !held_.empty())
            status_ = platform::file_write_at(handle_, offset_,
                                              std::span(reinterpret_cast<const std::byte*>(held_.data()), held_.size()));
        offset_ += static_cast<std::int64_t>(held_.size());
        held_.clear();
        return status_;
    }

private:
    int handle_;
    std::string held_;
    std::int64_t offset_ = 0;
    int status_ = platform::kIoOk;
};

// The log at `path` written anew at `replacement`, with its permission
// bits: the lines up to `from` as they are, then those after it, each that
// begins with a blank as a comment.
// The note before the first line marked, by why the lines are not saved.
constexpr std::string_view kRunNotSaved =
    "%% NOT SAVED: THE RUN BELOW ENDED WITHOUT CLOSING THE MODEL FILE, WHICH WAS\n"
    "%% ROLLED BACK TO ITS OPENING. ITS COMMANDS ARE KEPT AS COMMENTS, EACH AFTER %%.\n";
constexpr std::string_view kCommandNotSaved =
    "%% NOT SAVED: THE COMMAND BELOW WAS STOPPED BEFORE ITS END, AND THE MODEL FILE\n"
    "%% WAS SAVED WITHOUT IT. ITS LINES ARE KEPT AS COMMENTS, EACH AFTER %%.\n";

// A line past the mark that holds NUL bytes: bytes of the log that never
// reached the disk while its length did (a power loss). The NULs are cut
// out, a note of how many before what is left of the line, which a replay
// passes over as a comment.
constexpr std::string_view kNulNote = "%% CUT HERE: $ NUL BYTES, BYTES OF THE LOG THAT NEVER REACHED THE DISK\n";

struct Marked {
    int lines = 0;     // lines made comments
    int nul_runs = 0;  // runs of NUL bytes cut
};

int write_marked_log(int in, std::int64_t from, const std::string& path, const std::string& replacement,
                     std::string_view note, Marked& marked)
{
    // A command file's line holds 512 characters at most: a longer comment
    // goes on over further comment lines.
    constexpr std::size_t kMostCharacters = 512 - 2;
    int out = -1;
    int status = platform::file_create_like(replacement, path, out);  // a private log stays private
    if (status != platform::kIoOk)
        return status;
    ByteWriter writer(out);
    std::string line;
    LineReader head(in, 0);
    while (head.consumed() < from && head.next(line)) {
        writer.put(line);
        writer.put("\n");
    }
    const auto mark = [&](std::string_view text) {
        if (marked.lines++ == 0)
            writer.put(note);
        for (std::size_t at = 1; at < text.size() || at == 1; at += kMostCharacters) {
            writer.put("%%");
            writer.put(text.substr(std::min(at, text.size()), kMostCharacters));
            writer.put("\n");
        }
    };
    LineReader tail(in, head.consumed());
    while (tail.next(line)) {
        if (line.find('\0') != std::string::npos) {
            // Each run of NULs becomes its note; the text between runs is
            // kept as comments.
            std::string_view rest = line;
            while (!rest.empty()) {
                const std::size_t nul = rest.find('\0');
                const std::size_t end = rest.find_first_not_of('\0', nul);
                const std::string_view text = rest.substr(0, nul);
                if (text.starts_with(' ')) {
                    mark(text);
                } else if (!text.empty()) {
                    writer.put(text.starts_with('%') ? "" : "%%");
                    writer.put(text);
                    writer.put("\n");
                }
                if (nul == std::string_view::npos)
                    break;
                const std::size_t count = (end == std::string_view::npos ? rest.size() : end) - nul;
                std::string text_of_note(kNulNote);
                text_of_note.replace(text_of_note.find('$'), 1, std::to_string(count));
                writer.put(text_of_note);
                ++marked.nul_runs;
                rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
            }
            continue;
        }
        if (line.empty() || line.front() != ' ') {
            writer.put(line);
            writer.put("\n");
            continue;
        }
        mark(line);
    }
    status = first_failure(head.status(), tail.status());
    status = first_failure(status, writer.flush());
    status = first_failure(status, platform::file_sync(out));
    status = first_failure(status, platform::file_close(out));
    return status;
}

// The log on `unit` (its file at `path`, open for reading as `in`, which
// this closes) written anew with each line from byte `from` on that a
// command file would run made a comment, the note before the first; put in
// place of the log, the older one kept as ".bak", and connected again for
// appending. A failure leaves the log as it was (lines 0).
void mark_from(int unit, const std::string& path, int in, std::int64_t from, std::string_view note, Marked& marked,
               int& iostat)
{
    const std::string replacement = path + ".tmp";
    iostat = write_marked_log(in, from, path, replacement, note, marked);
    platform::file_close(in);
    if (iostat != platform::kIoOk) {
        marked = Marked{};
        platform::file_remove(replacement);
        return;
    }
    platform::close_unit(unit);
    iostat = platform::replace_file(replacement, path);
    if (iostat != platform::kIoOk && platform::last_failed_replace_step() != platform::ReplaceStep::MakeDurable) {
        marked = Marked{};
        platform::file_remove(replacement);
    }
    // Appended to again: the marked log, or the old one when it could not
    // take its place.
    platform::OpenRequest request;
    request_for_status("APPEND", request);
    request.path = path;
    iostat = first_failure(iostat, platform::open_unit(unit, request));
}

}  // namespace

int jurvak::FILNAM(std::string_view prefix, std::string_view name, std::string_view extension, std::string& full_name,
                   std::size_t length)
{
    const std::string_view ext = trimmed(extension);
    std::string composed = resolved_prefix(trimmed(prefix));
    composed += trimmed(name);
    composed += ext;
    const bool fits = composed.size() <= length;
    if (!fits)
        composed.resize(length);
    full_name = std::move(composed);
    if (!fits)
        return kNameCut;
    return ext.empty() ? kNameWithoutExtension : kNameFits;
}

namespace {

// OPNSEQ; with `beside` a new file is written beside its name until it is
// put in place (the status "NEW" opens as a replacement).
void open_sequential(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                     std::string_view status, std::string_view form, bool beside, int& iostat)
{
    platform::OpenRequest request;
    SequentialWords words;
    words.status = std::string(word_of(status, kStatusWordLength));
    iostat = read_form_word(form, words);
    if (iostat != platform::kIoOk)
        return;
    // A word outside the table opens nothing, and says so: a caller must not
    // go on to use a unit that was never opened.
    if (!request_for_status(words.status, request)) {
        iostat = platform::kIoKeywordError;
        return;
    }
    if (beside && request.disposition == platform::Disposition::New)
        request.disposition = platform::Disposition::Replace;
    request.access = platform::Access::Sequential;
    request.form = words.form;
    request.record_length = words.record_length;
    iostat = open_named(unit, prefix, name, extension, request);
    if (iostat == platform::kIoOk && !request.append)
        iostat = platform::rewind_unit(unit);
}

void open_journal(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                  std::string_view status, bool beside, int& iostat)
{
    open_sequential(unit, prefix, name, extension, status, "FORMATTED", beside, iostat);
    if (iostat != platform::kIoOk)
        return;
    const std::string_view word = word_of(status, kStatusWordLength);
    if (word != "NEW" && word != "APPEND")
        return;
    iostat = write_journal_note(unit, "OPENED");
    if (iostat != platform::kIoOk)
        platform::discard_unit(unit);  // a failed open leaves nothing connected, and a new file no name
}

}  // namespace

void jurvak::OPNSEQ(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view status, std::string_view form, int& iostat)
{
    open_sequential(unit, prefix, name, extension, status, form, false, iostat);
}

void jurvak::OPNJOU(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view status, int& iostat)
{
    open_journal(unit, prefix, name, extension, status, false, iostat);
}

void jurvak::open_new_journal_beside(int unit, std::string_view prefix, std::string_view name,
                                     std::string_view extension, int& iostat)
{
    open_journal(unit, prefix, name, extension, "NEW", true, iostat);
}

void jurvak::OPNINP(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view status, std::string_view form, int& iostat)
{
    // An old input file is only read: held open for writing too, a pipe
    // would never show its end, its other end being this run's own.
    const std::string_view word = word_of(status, kStatusWordLength);
    OPNSEQ(unit, prefix, name, extension, word.empty() || word == "OLD" ? std::string_view("READ") : word, form, iostat);
}

void jurvak::OPNPRT(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view status, int& iostat)
{
    const std::string_view word = word_of(status, kStatusWordLength);
    OPNSEQ(unit, prefix, name, extension, word == "NEW" ? std::string_view("PRINT") : status, "FORMATTED", iostat);
}

void jurvak::OPNRED(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view form, int& iostat)
{
    OPNSEQ(unit, prefix, name, extension, "READ", form, iostat);
}

namespace {

// OPNDAC with the disposition that the status NEW asks for.
void open_direct(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                 std::string_view status, int record_length, std::string_view form, platform::Disposition made_new,
                 int& iostat)
{
    const std::string_view form_word = word_of(form, kFormWordLength);
    platform::OpenRequest request;
    request.access = platform::Access::Direct;
    if (form_word == "FORMATTED") {
        request.form = platform::Form::Formatted;
    } else if (form_word == "UNFORMATTED" || form_word == "IEEE-UNFORMATTED") {
        request.form = platform::Form::Unformatted;
    } else {
        iostat = platform::kIoKeywordError;
        return;
    }
    // Only the exact word "UNFORMATTED" counts its records in 4-byte words.
    request.record_length = form_word == "UNFORMATTED" ? std::int64_t{4} * record_length : record_length;

    const std::string_view word = word_of(status, kStatusWordLength);
    if (word == "SCRATCH") {
        request.disposition = platform::Disposition::Scratch;
    } else if (word == "OLD") {
        request.disposition = platform::Disposition::Old;
    } else if (word == "NEW") {
        request.disposition = made_new;
    } else if (word == "UNKNOWN") {
        request.disposition = platform::Disposition::Unknown;
    } else {
        iostat = platform::kIoKeywordError;
        return;
    }
    iostat = open_named(unit, prefix, name, extension, request);
}

}  // namespace

void jurvak::OPNDIR(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view status, int record_length, int& iostat)
{
    iostat = 0;
    // A model file is one run's: a second run (or a second open in this one)
    // gets the locked-file status and the file stays as it was. The probe
    // comes first, so that a NEW open does not move a file in use to ".bak".
    platform::OpenRequest probe;
    const std::string_view word = word_of(status, kStatusWordLength);
    if ((word == "OLD" || word == "NEW" || word == "UNKNOWN") &&
        jurvak::FILNAM(prefix, name, extension, probe.path) != jurvak::kNameCut && std::filesystem::exists(probe.path)) {
        probe.disposition = platform::Disposition::Old;
        probe.access = platform::Access::Direct;
        probe.form = platform::Form::Unformatted;
        probe.read_only = true;
        probe.record_length = std::int64_t{4} * record_length;
        if (platform::open_unit(unit, probe) == platform::kIoOk) {
            const int locked = platform::lock_unit(unit);
            platform::close_unit(unit);
            if (locked != platform::kIoOk) {
                iostat = locked;
                return;
            }
        }
    }
    // A model file made anew is written beside its name and put in its place
    // whole by its first save (platform::put_in_place): until then the name
    // holds the model it replaces, or nothing.
    open_direct(unit, prefix, name, extension, status, record_length, "UNFORMATTED", platform::Disposition::Replace,
                iostat);
    if (iostat == 0) {
        if (const int locked = platform::lock_unit(unit); locked != 0) {
            platform::discard_unit(unit);  // a new file never takes the place of the old one
            iostat = locked;
        }
    }
}

void jurvak::OPNDAC(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                    std::string_view status, int record_length, std::string_view form, int& iostat)
{
    open_direct(unit, prefix, name, extension, status, record_length, form, platform::Disposition::New, iostat);
}

void jurvak::CLSSEQ(int unit, int& iostat) { iostat = platform::close_unit(unit); }

void jurvak::CLSINP(int unit, int& iostat) { CLSSEQ(unit, iostat); }

void jurvak::CLSPRT(int unit, int& iostat) { CLSSEQ(unit, iostat); }

void jurvak::CLSRED(int unit, int& iostat) { CLSSEQ(unit, iostat); }

void jurvak::CLSDAC(int unit, int& iostat) { iostat = platform::close_unit(unit); }

void jurvak::CLSDIR(int unit, int& iostat)
{
    if (unit >= 0)
        CLSDAC(unit, iostat);
}

void jurvak::JOUHDR(int unit, std::string_view program, std::string_view version, std::string_view release_date,
                    int& iostat)
{
    constexpr std::size_t kLineLength = 72;
    constexpr std::size_t kFirstColumn = 9;
    std::array<std::string, 4> lines;
    for (std::string& line : lines)
        line.assign(kLineLength, ' ');
    LOGHDR(program, version, release_date, static_cast<int>(lines.size()), lines);
    iostat = platform::kIoOk;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t last = std::max<std::size_t>(static_cast<std::size_t>(jurvak::TRMLEN(lines[i])), kFirstColumn);
        iostat = platform::write_line(unit, "%% " + lines[i].substr(kFirstColumn - 1, last - kFirstColumn + 1));
        if (iostat != platform::kIoOk)
            return;
    }
    iostat = platform::write_line(unit, "%%");
}

void jurvak::CLSJOU(int unit, int& iostat)
{
    int status = platform::kIoOk;
    if (iostat == -1) {
        status = write_journal_note(unit, "CLOSED");
        status = first_failure(status, platform::endfile_unit(unit));
        // The closing note ends the log of a finished run: made durable, so
        // a crash of the machine right after the run cannot take its tail.
        status = first_failure(status, platform::sync_unit(unit));
    }
    // The first failure is the one to report: a closing note lost on a full
    // disk must not read as a clean close.
    iostat = first_failure(status, platform::close_unit(unit));
}

void jurvak::mark_unsaved_commands(int unit, std::int32_t open_counter, int& lines, int& iostat)
{
    lines = 0;
    iostat = platform::flush_unit(unit);
    const std::string path = platform::unit_path(unit);
    std::error_code error;
    // A pipe or a device holds no lines to mark.
    if (iostat != platform::kIoOk || path.empty() || !std::filesystem::is_regular_file(path, error))
        return;
    // This run's counter, for the openings after it, goes in before the
    // log is read: a reopening cut off before its marking is in place then
    // tells the next one what the run before it left.
    iostat = platform::write_line(unit, std::string(kCounterNote) + std::to_string(open_counter));
    iostat = first_failure(iostat, platform::flush_unit(unit));
    int in = -1;
    if (iostat == platform::kIoOk)
        iostat = platform::file_open(path, false, in, false);
    if (iostat != platform::kIoOk)
        return;
    // The log's runs, each from its opening note: the last is this run's.
    struct Run {
        std::int64_t start = 0;
        bool closed = false;
        std::int32_t counter = 0;  // the open counter it found: 0 without its note
        int commands = 0;
    };
    std::vector<Run> runs;
    std::string line;
    LineReader reader(in, 0);
    for (std::int64_t at = 0; reader.next(line); at = reader.consumed()) {
        if (line.starts_with(kOpeningNote))
            runs.push_back(Run{at});
        else if (runs.empty())
            continue;
        else if (line.starts_with("%% CLOSED DATE:"))
            runs.back().closed = true;
        else if (line.starts_with(kCounterNote))
            runs.back().counter = std::atoi(line.c_str() + kCounterNote.size());
        else if (!line.empty() && line.front() == ' ')
            ++runs.back().commands;
    }
    iostat = reader.status();
    // The run that left the model: the last one before this that logged a
    // command or closed it. Those after it that did neither were cut off
    // before their commands (or closed without their note), and the first
    // of them found the counter it left. It raised the counter it found by
    // one at its opening, and its close lowers it again in the save of its
    // work: the counter it left is one higher only when that save was not
    // made.
    std::size_t before = runs.empty() ? 0 : runs.size() - 1;
    while (before > 0 && !runs[before - 1].closed && runs[before - 1].commands == 0)
        --before;
    bool unsaved = false;
    if (before > 0) {
        const Run& run = runs[before - 1];
        const std::int32_t left = before == runs.size() - 1 ? open_counter : runs[before].counter;
        unsaved = !run.closed && run.commands > 0 && left == run.counter + 1;
    }
    if (iostat == platform::kIoOk && unsaved) {
        Marked marked;
        mark_from(unit, path, in, runs[before - 1].start, kRunNotSaved, marked, iostat);
        lines = marked.lines;
    } else {
        platform::file_close(in);
    }
}

void jurvak::mark_commands_past(int unit, std::int64_t length, int& lines, int& nul_runs, std::int64_t& log_length,
                                int& iostat)
{
    lines = 0;
    nul_runs = 0;
    log_length = -1;
    iostat = platform::unit_length(unit, log_length);
    const std::string path = platform::unit_path(unit);
    if (iostat != platform::kIoOk || path.empty() || log_length < 0 || length <= 0 || length >= log_length)
        return;
    int in = -1;
    iostat = platform::file_open(path, false, in, false);
    if (iostat != platform::kIoOk)
        return;
    // Only a line a command file would run is marked: comments past the
    // length (notes, a closing note) need nothing. Every run that saves
    // keeps the length past its own opening note, and logs its commands
    // after that save; so an opening note past the length followed by
    // commands, other than this run's (the last), is a run that did not keep
    // the length: a build that knows no such length, whose commands the
    // model holds, or one killed before its save, whose lines the open
    // counter marks. The length then tells nothing about the lines past it.
    // An opening note past it with no command after it is an opening cut
    // off before its save (in its marking, say): the lines past the length
    // are marked as that opening would have marked them.
    bool live = false;
    bool nuls = false;
    bool other_run = false;
    bool after_opening = false;
    std::string line;
    LineReader reader(in, length);
    while (reader.next(line)) {
        const bool nul = line.find('\0') != std::string::npos;
        const bool command = !nul && !line.empty() && line.front() == ' ';
        nuls = nuls || nul;
        after_opening = after_opening || line.starts_with(kOpeningNote);
        live = live || command;
        // This run has logged no command yet: one after an opening note
        // is a run's before it.
        other_run = other_run || (after_opening && command);
    }
    iostat = reader.status();
    if (iostat == platform::kIoOk && (live || nuls) && !other_run) {
        Marked marked;
        mark_from(unit, path, in, length, kCommandNotSaved, marked, iostat);
        lines = marked.lines;
        nul_runs = marked.nul_runs;
    } else {
        platform::file_close(in);
    }
    if (lines > 0 || nul_runs > 0)
        platform::unit_length(unit, log_length);
}

void jurvak::PUTIDN(std::string_view, std::string_view, std::string_view, std::string_view) {}

void jurvak::CPYFIL(int output_unit, int input_unit, std::string_view prefix, std::string_view name,
                    std::string_view extension)
{
    constexpr std::size_t kCardLength = 80;
    int iostat = 0;
    OPNRED(input_unit, prefix, name, extension, "FORMATTED", iostat);
    if (iostat != platform::kIoOk)
        return;
    const bool upper = LETCAS() == 1;
    std::string line;
    // Any status but a record ends the copy: a failing read is not tried again.
    while (platform::read_line(input_unit, line) == platform::kIoOk) {
        line.resize(kCardLength, ' ');
        if (upper)
            UPCASE(line);
        const int status = platform::write_line(output_unit, " " + line);
        if (status != platform::kIoOk) {
            platform::report_unchecked_failure(output_unit, status);
            break;
        }
    }
    CLSRED(input_unit, iostat);
}
