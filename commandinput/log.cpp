// The command log: the log line collected while parameters are parsed, the
// full words and defaults put in place of what was typed, message comments,
// and the records written to the log unit.

#include "commandinput/vestul.h"
#include "commandinput/state.h"

#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <algorithm>

using vestul::detail::kLineWidth;

namespace {

// A record is one blank and the log line: the log line keeps one character
// less than an input line, so that every record reads back as a line.
constexpr int kLogWidth = kLineWidth - 1;

}  // namespace
using vestul::detail::State;
using vestul::detail::state;

namespace {

bool is_separator(char c) { return c == ' ' || c == ','; }

// The value of a parameter as typed: apostrophes open and close quotations,
// and '' inside one is one apostrophe.
std::string typed_value(std::string_view typed)
{
    std::string value;
    bool in_quotes = false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c != '\'') {
            value += c;
        } else if (!in_quotes) {
            in_quotes = true;
        } else if (i + 1 < typed.size() && typed[i + 1] == '\'') {
            value += '\'';
            ++i;
        } else {
            in_quotes = false;
        }
    }
    return value;
}

std::string quoted(std::string_view value)
{
    std::string text = "'";
    for (const char c : value) {
        text += c;
        if (c == '\'')
            text += '\'';
    }
    text += '\'';
    return text;
}

// A text already in apostrophes, with every inner apostrophe doubled.
bool is_quoted_form(std::string_view text)
{
    if (text.size() < 2 || text.front() != '\'' || text.back() != '\'')
        return false;
    const std::string_view inner = text.substr(1, text.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\'')
            continue;
        if (i + 1 >= inner.size() || inner[i + 1] != '\'')
            return false;
        ++i;
    }
    return true;
}

// A record whose first non-blank character is "!" or "%" would run a shell
// command or be a comment when the log is read back: its first parameter is
// written in quotes.
std::string safe_record(std::string_view part)
{
    const std::size_t first = part.find_first_not_of(' ');
    if (first == std::string_view::npos || (part[first] != '!' && part[first] != '%'))
        return std::string(part);
    std::size_t end = first;
    bool in_quotes = false;
    while (end < part.size()) {
        const char c = part[end];
        if (c == '\'')
            in_quotes = !in_quotes;
        else if (!in_quotes && (c == ' ' || c == ',' || c == ';'))
            break;
        ++end;
    }
    std::string record(part.substr(0, first));
    record += quoted(typed_value(part.substr(first, end - first)));
    record += part.substr(end);
    return record;
}

// One record to the log unit, handed to the system at once so that a failure
// shows at the record that failed.
int write_record(int unit, std::string_view record)
{
    int status = platform::write_line(unit, record);
    if (status == platform::kIoOk)
        status = platform::flush_unit(unit);
    return status;
}

// The model and its command log move together: a command whose lines
// cannot be logged is not run. The run stops as on a system error, and the
// windup saves the model as the whole commands before it left it. While
// the windup runs, the log is only given up.
void give_up_log(int status)
{
    vestul::ECHLIN("     FAILED TO WRITE ON LOG FILE");
    vestul::ECHLIN("     " + vestul::detail::io_status_text(status));
    vestul::ENDLOG();
    state().log_write_failed = true;
    int winding_up = 0;
    jurvak::GWNDUP(winding_up);
    if (winding_up == 0)
        vestul::detail::system_error("WRTLOG");
}

}  // namespace

void vestul::detail::write_log_comment(std::string_view text)
{
    State& s = state();
    if (!s.log_open)
        return;
    std::string record = " ";
    record += text;
    const int status = write_record(s.log_unit, record);
    if (status != platform::kIoOk)
        give_up_log(status);
}

void vestul::PUTCAR(char character, int& quotes) { detail::put_character(character, quotes); }

bool vestul::detail::put_character(char character, int& quotes)
{
    State& s = state();
    if (quotes < 0)
        quotes = 0;
    if (static_cast<int>(s.log_line.size()) >= kLogWidth - quotes)
        WRTLOG();
    while (quotes > 0) {
        if (static_cast<int>(s.log_line.size()) < kLogWidth)
            s.log_line += '\'';
        --quotes;
    }
    bool appended = false;
    if (static_cast<int>(s.log_line.size()) < kLogWidth) {
        s.log_line += character;
        appended = true;
    }
    if (static_cast<int>(s.parameter.size()) < kLineWidth)
        s.parameter += character;
    return appended;
}

namespace {

// The waiting comments as records; the count of waiting comments becomes 0
// in any case, so that comments queued while the switch is off are dropped.
int write_comments(State& s, bool logging)
{
    int failure = platform::kIoOk;
    if (logging) {
        for (const std::string& comment : s.comments) {
            const std::string_view text = vestul::detail::trimmed(comment);
            failure = write_record(s.log_unit, text.empty() ? std::string_view(" ") : text);
            if (failure != platform::kIoOk)
                break;
        }
    }
    s.comments.clear();
    return failure;
}

}  // namespace

namespace {

// Writes the complete part of the log line and the waiting comments. At
// the terminal the part written is shown as well.
void write_log()
{
    State& s = state();
    int failure = platform::kIoOk;
    const bool logging = s.log_open && s.journal;
    if (s.complete_length > 0) {
        const auto complete = static_cast<std::size_t>(std::min(s.complete_length, static_cast<int>(s.log_line.size())));
        const std::string part = safe_record(std::string_view(s.log_line).substr(0, complete));
        if (logging)
            failure = write_record(s.log_unit, " " + part);
        s.log_line.erase(0, complete);
        s.complete_length = -1;
        s.parameter_start = 0;
        s.command_part_written = true;
    }
    const int comment_failure = write_comments(s, logging && failure == platform::kIoOk);
    if (failure == platform::kIoOk)
        failure = comment_failure;
    if (failure != platform::kIoOk)
        give_up_log(failure);
}

}  // namespace

void vestul::WRTLOG() { write_log(); }

// A note issued while a line is read (a command file opened) goes to the log
// at once: written later, it would split the command being read in two.
void vestul::detail::write_waiting_comments()
{
    State& s = state();
    const int failure = write_comments(s, s.log_open && s.journal);
    if (failure != platform::kIoOk)
        give_up_log(failure);
}

// Before a command runs, every line logged before it is on file: a write
// that fails there is a failed log write like any other, not one met later
// by whatever flushes the log.
void vestul::detail::hand_log_to_system()
{
    State& s = state();
    if (!s.log_open || s.log_write_failed)
        return;
    if (const int failure = platform::flush_unit(s.log_unit); failure != platform::kIoOk)
        give_up_log(failure);
}

// The cut-back of NEWTRY for one parameter: the log line ends before the last
// parameter's separator, and the messages about that answer are dropped.
void vestul::detail::drop_last_parameter()
{
    State& s = state();
    const auto kept = static_cast<std::size_t>(std::max(s.parameter_start - 1, 0));
    s.log_line.resize(std::min(kept, s.log_line.size()));
    s.parameter_start = 0;
    s.complete_length = static_cast<int>(s.log_line.size());
    s.parameter_read = false;
    s.comments.clear();
}

// A command ended other than by a typed ".." is logged as if it had been, so
// that reading the log again ends it at the same point. A command of which
// nothing is in the log (its word taken back) needs no end.
void vestul::detail::log_abort_key()
{
    State& s = state();
    if (s.log_line.empty() && !s.command_part_written)
        return;
    const std::string_view key = s.abort_command_key;
    if (s.log_line.size() + key.size() + 1 > static_cast<std::size_t>(kLogWidth)) {
        s.complete_length = static_cast<int>(s.log_line.size());
        WRTLOG();
    }
    if (!s.log_line.empty())
        s.log_line += ' ';
    s.parameter_start = static_cast<int>(s.log_line.size());
    s.log_line += key;
    s.complete_length = static_cast<int>(s.log_line.size());
}

void vestul::FULLOG(std::string_view text)
{
    State& s = state();
    std::string_view word = detail::trimmed(text);
    while (!word.empty() && word.front() == ' ')
        word.remove_prefix(1);  // left-aligned in place
    std::string shown;
    if (is_quoted_form(word))
        shown = word;
    else if (NEEDQT(word))
        shown = quoted(word);
    else
        shown = word;

    auto complete = static_cast<std::size_t>(std::clamp(s.complete_length, 0, static_cast<int>(s.log_line.size())));
    auto start = static_cast<std::size_t>(std::clamp(s.parameter_start, 0, static_cast<int>(complete)));
    while (start < complete && s.log_line[start] == ' ')
        ++start;

    // The separator before the parameter: a comma becomes a blank; at the
    // start of the log line there is none.
    std::string before = s.log_line.substr(0, start);
    if (!before.empty() && before.back() == ',')
        before.back() = ' ';
    if (before == " ")
        before.clear();
    if (!before.empty() && !is_separator(before.back()))
        before += ' ';
    const std::string after = s.log_line.substr(complete);

    if (before.size() + shown.size() + after.size() > static_cast<std::size_t>(kLogWidth) && !before.empty()) {
        // The line so far is written first; the parameter starts a new one.
        s.log_line = before;
        while (!s.log_line.empty() && s.log_line.back() == ' ')
            s.log_line.pop_back();
        s.complete_length = static_cast<int>(s.log_line.size());
        WRTLOG();
        before.clear();
    }
    s.log_line = before + shown + after;
    s.complete_length = static_cast<int>(before.size() + shown.size());
    s.parameter_start = static_cast<int>(before.size());
}

void vestul::GETCAO(char& character, bool& in_quotes)
{
    State& s = state();
    if (static_cast<int>(s.log_line.size()) > kLineWidth)
        detail::system_error("GETCAO");
    auto step = [&s]() -> char {
        if (!s.log_line.empty())
            s.log_line.pop_back();
        return s.log_line.empty() ? ',' : s.log_line.back();
    };
    char c = step();
    if (s.log_line.empty()) {
        in_quotes = false;
        character = ',';
        return;
    }
    if (c == '\'' && !in_quotes) {
        in_quotes = true;
        c = step();
    } else if (c == '\'' && in_quotes) {
        c = step();
        in_quotes = c == '\'';
    }
    character = c;
}

bool vestul::NEEDQT(std::string_view text)
{
    const State& s = state();
    const std::string_view word = detail::trimmed(text);
    if (word.empty() || word.find_first_not_of(' ') == std::string_view::npos)
        return true;
    if (word.find(s.abort_line_key) != std::string_view::npos ||
        word.find(s.abort_command_key) != std::string_view::npos || word.find(s.accept_all_key) != std::string_view::npos)
        return true;
    if (word.find_first_of(",?'!%\t") != std::string_view::npos)
        return true;
    const std::size_t first = word.find_first_not_of(' ');
    return word.find(' ', first) != std::string_view::npos;
}

void vestul::LOGMSG(int kind, std::string_view text)
{
    State& s = state();
    if (!s.log_open || !s.journal || kind != 2)
        return;
    if (static_cast<int>(s.comments.size()) >= detail::kMaxComments)
        detail::write_waiting_comments();
    std::string comment = "%% ";
    comment += text.substr(0, std::min<std::size_t>(text.size(), 77));
    s.comments.push_back(std::move(comment));
}

void vestul::PUTPAR(std::string_view text)
{
    State& s = state();
    s.parameter_start = static_cast<int>(s.log_line.size());
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return;
    int quotes = 0;
    PUTCAR(' ', quotes);
    s.parameter_start = static_cast<int>(s.log_line.size());
    const std::size_t end = std::min(text.find(' ', first), text.size());
    for (std::size_t i = first; i < end; ++i)
        PUTCAR(text[i], quotes);
    s.complete_length = static_cast<int>(s.log_line.size());
}

void vestul::SETLOG(int unit)
{
    State& s = state();
    s.log_unit = unit;
    s.log_open = true;
    s.journal = false;
}

void vestul::ENDLOG()
{
    State& s = state();
    s.log_unit = -1;
    s.log_open = false;
    s.journal = false;
}

bool vestul::log_write_failed() { return state().log_write_failed; }

void vestul::at_next_command_start(std::function<void()> action) { state().at_command_start = std::move(action); }

void vestul::LOGCON() { state().journal = true; }

void vestul::LOGCOF() { state().journal = false; }

// The log line is replaced, not written: what it held (answers given to
// another log's command) stays out of the log that is open now.
void vestul::begin_log_line(std::string_view words)
{
    State& s = state();
    s.log_line.assign(words.substr(0, std::min<std::size_t>(words.size(), kLogWidth)));
    s.parameter_start = 0;
    s.complete_length = static_cast<int>(s.log_line.size());
    s.comments.clear();
    s.command_part_written = false;
}
