// The input line level: reading lines, splitting them into parameters with
// the special keys, comment and shell lines, the end of input, and the abort
// test.

#include "commandinput/vestul.h"
#include "commandinput/state.h"

#include "platform/system.h"
#include "platform/units.h"

#include <algorithm>
#include <csignal>
#include <utility>

using vestul::detail::kLineWidth;
using vestul::detail::kNoSeparator;
using vestul::detail::State;
using vestul::detail::state;

namespace {

constexpr int kIdleLimit = 10000;

std::string padded(std::string_view text)
{
    std::string line(text.substr(0, std::min<std::size_t>(text.size(), kLineWidth)));
    line.resize(kLineWidth, ' ');
    return line;
}

// The character at position p (from 1) of the input line; a comma past its end.
// The character at position p. While a name is read, a letter comes as it
// was typed, before the line was upper-cased.
char at(const State& s, int p)
{
    if (p > kLineWidth)
        return ',';
    const auto i = static_cast<std::size_t>(p - 1);
    const char c = s.line[i];
    if (s.keep_case && s.typed_line.size() == s.line.size()) {
        const char typed = s.typed_line[i];
        if (typed != c && typed >= 'a' && typed <= 'z' && typed - 'a' + 'A' == c)
            return typed;
    }
    return c;
}

// Past the end of the line, or, inside a quotation, past its last non-blank
// character: a quotation left open ends with the line's text, not with the
// blanks that pad it.
bool past_end(const State& s, bool in_quotes) { return s.position > (in_quotes ? s.line_length : kLineWidth); }

// A quotation still open at the end of the line's text is closed there, and
// the line is done.
void close_at_line_end(State& s, int& quotes, bool& in_quotes)
{
    in_quotes = false;
    ++quotes;
    s.position = kLineWidth + 1;
}

// Takes a new input line (C1 of GETPAR): the first character and the separator
// the parameter gets in the log line.
void start_line(State& s, char& c, int& quotes, bool& in_quotes)
{
    s.position = 0;
    s.line_length = vestul::detail::last_nonblank(s.line);
    in_quotes = false;
    vestul::GETCAI(c, quotes, in_quotes);
    if (!in_quotes && quotes == 0 && (c == ',' || c == ';'))
        s.separator = ',';
    else if (s.log_line.empty())
        s.separator = kNoSeparator;
    else
        s.separator = s.log_line.back() == ',' ? ',' : ' ';
}

// Says that an abort request the user confirmed ends the current command,
// and ends reading from a command input file. In a batch run it ends the
// command input: the file is given up where it stood, and nothing is read
// any more.
// SIGTERM or SIGHUP ends the command input in every mode: the run ends.
void announce_abort(State& s)
{
    const std::string_view stop_signal = vestul::detail::stop_signal_name();
    if (stop_signal.empty())
        vestul::detail::put_message("TERMINATED BY CONTROL-C OR <SHIFT><ESC>");
    else
        vestul::detail::put_message("TERMINATED BY " + std::string(stop_signal));
    vestul::detail::issue_message(1);
    const bool from_file = s.current_unit != s.terminal_input_unit;
    if (from_file) {
        vestul::detail::put_message("STOPPED READING FROM COMMAND INPUT FILE");
        vestul::detail::issue_message(0);
    }
    if (!stop_signal.empty() || vestul::batch_input()) {
        s.interrupted = true;
        s.interrupted_in_command = !s.reading_command_word;
        vestul::abandon_command_input();  // names the line the file stopped at
    } else if (from_file) {
        vestul::RETTRM();
    }
}

enum class LineOutcome { parse, made_up, exit_line };

bool only_answers(std::span<const std::string> answers, std::string_view words);

// A line of page answers alone, the go-on answer first, read from a command
// file or the input file by any reader but a page question's: it answers a
// page that a run at another page size (a larger model, a smaller page)
// asked, and none came in this one. The answers are those of the report of
// the command under way, or, at the command prompt, of the command before.
bool unasked_page_answer(const State& s, std::string_view text)
{
    if (s.reading_page_answer)
        return false;
    const std::vector<std::string>& answers = s.reading_command_word ? s.previous_page_answers : s.page_answers;
    if (answers.empty())
        return false;
    const std::size_t first = text.find_first_not_of(" ,");
    if (first == std::string_view::npos)
        return false;
    const std::size_t end = std::min(text.find_first_of(" ,;", first), text.size());
    return vestul::MATLST(text.substr(first, end - first), answers, static_cast<int>(answers.size())) == 1 &&
           only_answers(answers, text);
}

// Reads lines until one is to be parsed (B of GETPAR).
LineOutcome read_new_line(State& s, std::string_view prompt)
{
    s.made_up_line = false;
    int tries = 0;
    if (s.tries <= 0 || s.interrupted)
        return LineOutcome::made_up;
    for (;;) {
        // A stop signal that came between two lines (while a shell command
        // ran, say) ends the input before the next line is read; a read
        // that failed after a hangup is not tried again.
        if (!vestul::detail::stop_signal_name().empty() && vestul::detail::abort_key() > 0) {
            announce_abort(s);
            return LineOutcome::made_up;
        }
        vestul::WRTPRM(s.terminal_output_unit, prompt);
        int end_of_input = 0;
        int iostat = 0;
        vestul::RDLINE(s.current_unit, s.line, end_of_input, iostat);
        const bool from_terminal = s.command_count < 0;
        if (iostat == platform::kIoInterrupted) {
            // An abort request while the program waits for a line is asked
            // about at once. Confirmed, it acts as the abort-line key typed
            // in place of the line; refused, the prompt comes again. Either
            // way the next line typed is read as ever.
            if (vestul::detail::abort_key() <= 0)
                continue;
            announce_abort(s);
            if (s.interrupted)
                return LineOutcome::made_up;
            s.line = padded(s.abort_command_key);
            return LineOutcome::parse;
        }
        if (end_of_input != 0 && from_terminal) {
            // A terminal that hung up reads as at its end, and its SIGHUP
            // may come only after the read returned: the hangup ends the
            // run as SIGHUP does, whichever came first (unless the run
            // ignores SIGHUP, as under nohup, and so goes on to its end).
            if (platform::unit_hung_up(s.current_unit)) {
                ::raise(SIGHUP);
                if (!vestul::detail::stop_signal_name().empty() && vestul::detail::abort_key() > 0) {
                    announce_abort(s);
                    return LineOutcome::made_up;
                }
            }
            vestul::ECHLIN("* TERMINATED BY END-OF-FILE OR CONTROL-Z");
            return LineOutcome::made_up;
        }
        if (end_of_input != 0) {
            if (vestul::detail::open_queued_command_file()) {
                vestul::detail::write_waiting_comments();
                continue;
            }
            vestul::ECHLIN("END OF COMMAND INPUT FILE");
            vestul::RETTRM();
            if (!vestul::FRCEXT(" "))
                continue;
            // Only the command reader is given EXIT; a reader inside a command
            // ends that command, and the command reader then takes the forced
            // exit at the terminal.
            if (!s.reading_command_word) {
                s.line = padded("..");
                return LineOutcome::parse;
            }
            vestul::ECHLIN("PROGRAM EXIT REQUESTED FROM COMMAND LINE");
            return LineOutcome::exit_line;
        }
        const bool too_long = iostat == platform::kIoRecordTooLong;
        if (too_long && !from_terminal) {
            // A line is never cut and used: the command ends at it, and so
            // does the command file.
            vestul::ECHLIN("INPUT LINE LONGER THAN 512 CHARACTERS");
            vestul::abandon_command_input();
            s.line = padded("..");
            return LineOutcome::parse;
        }
        if (iostat != 0) {
            // At the terminal a line too long is refused and read again, as
            // a failed read is, until the tries are used up: input that has
            // no line ends cannot keep the program reading.
            vestul::ECHLIN(too_long ? std::string("INPUT LINE LONGER THAN 512 CHARACTERS")
                                    : vestul::detail::io_status_text(iostat));
            ++tries;
            if (!from_terminal)
                vestul::abandon_command_input();
            if (tries < s.tries)
                continue;
            s.abandoned = true;
            return LineOutcome::made_up;
        }

        const int n = std::max(vestul::detail::last_nonblank(s.line), 1);
        int p = n;
        for (int i = 1; i < n; ++i) {
            if (s.line[static_cast<std::size_t>(i - 1)] != ' ') {
                p = i;
                break;
            }
        }
        const std::string_view text(s.line.data(), static_cast<std::size_t>(n));
        const char first = s.line[static_cast<std::size_t>(p - 1)];
        if (first == '%') {
            // Only a comment that reaches the log breaks the log line: a "%%"
            // line is not in the log, so reading the log again could not
            // break it there.
            const bool unlogged = p < kLineWidth && s.line[static_cast<std::size_t>(p)] == '%';
            if (!unlogged) {
                vestul::WRTLOG();
                vestul::detail::write_log_comment(text.front() == ' ' ? text.substr(1) : text);
                if (!from_terminal)
                    vestul::ECHLIN(text);
            }
            continue;
        }
        if (first == '!') {
            const std::string_view command = vestul::detail::trimmed(text.substr(static_cast<std::size_t>(p)));
            if (!command.empty()) {
                vestul::ECHLIN(text);
                vestul::detail::run_command_line(command);
            }
            continue;
        }
        // Each line is echoed where it was read, typed or piped lines too,
        // so the run log and standard output keep the order of the input.
        vestul::ECHLIN(text);
        if (!(from_terminal && !s.input_file) && unasked_page_answer(s, text))
            continue;
        const std::size_t quote = s.line.find('\'');
        const std::size_t key = s.line.find(s.abort_line_key);
        if (key != std::string::npos && (quote == std::string::npos || key < quote))
            s.line = padded(s.abort_command_key);
        return LineOutcome::parse;
    }
}

}  // namespace

void vestul::GETCAI(char& character, int& quotes, bool& in_quotes)
{
    State& s = state();
    quotes = 0;
    auto advance = [&s]() {
        ++s.position;
        if (s.position < 1)
            detail::system_error("GETCAI");
    };

    advance();
    char c = at(s, s.position);
    if (in_quotes && past_end(s, true)) {
        close_at_line_end(s, quotes, in_quotes);
        character = ',';
        return;
    }
    while (c == '\'' && s.position <= kLineWidth) {
        if (!in_quotes) {
            in_quotes = true;
            ++quotes;
            advance();
            if (past_end(s, true)) {
                close_at_line_end(s, quotes, in_quotes);
                character = ',';
                return;
            }
            c = at(s, s.position);
            continue;
        }
        // An apostrophe inside quotes: doubled it is one apostrophe, else it closes.
        advance();
        ++quotes;
        c = at(s, s.position);
        if (c == '\'' && s.position <= kLineWidth) {
            character = '\'';
            return;
        }
        in_quotes = false;
        break;
    }
    if (in_quotes) {
        character = c;
        return;
    }

    if (c == ' ') {
        // A run of blanks with at most one comma is one separator.
        do {
            advance();
        } while (s.position <= kLineWidth && at(s, s.position) == ' ');
        c = at(s, s.position);
        if (c == ';') {
            character = ';';
            return;
        }
        if (c != ',') {
            --s.position;  // left for the next call
            character = ' ';
            return;
        }
        if (s.position > kLineWidth) {
            character = ',';
            return;
        }
    }
    if (c == ',' && s.position <= kLineWidth) {
        while (s.position < kLineWidth && at(s, s.position + 1) == ' ')
            ++s.position;
    }
    character = c;
}

void vestul::GETPAR(std::string_view prompt, int& help)
{
    State& s = state();
    if (!s.command_running || !s.abort_test_passed) {
        detail::put_message(prompt);
        detail::put_message("NOT CALLED TRMNAT OR NXTCOM.");
        detail::system_error("GETPAR");
    }
    detail::say_given_up();
    // A page answer joins the command's log line: written first, the line
    // would leave the answer on a line of its own, which a command file
    // reads as the next command's.
    if (!s.comments.empty() && !s.reading_page_answer)
        WRTLOG();

    s.parameter_read = true;
    char c = s.separator;
    s.abort_test_passed = false;
    int quotes = 0;
    bool in_quotes = false;
    if (c == kNoSeparator)
        c = ' ';

    if (s.line_mode == 2) {
        s.position = kLineWidth + 1;
    } else if (s.line_mode == 1) {
        if (!s.reading_page_answer)
            WRTLOG();
        const int from = s.position;
        do {
            GETCAI(c, quotes, in_quotes);
        } while (s.position <= kLineWidth && !(c == ';' && !in_quotes));
        // Words passed over that were not to be are left over. From a
        // command file the file is given up there, and the command ends as
        // after a refused answer: the next parameter is "..".
        const bool on_purpose = std::exchange(s.skip_on_purpose, false);
        const int to = std::min(s.position - 1, s.line_length);
        if (!on_purpose && from >= 0 && from < to) {
            const bool from_file = !TRMINP();
            if (detail::say_left_over(std::string_view(s.line).substr(static_cast<std::size_t>(from),
                                                                      static_cast<std::size_t>(to - from))) &&
                from_file) {
                s.line = padded(s.abort_command_key);
                s.line_length = static_cast<int>(s.abort_command_key.size());
                s.position = 0;
                if (s.log_line.empty())
                    s.separator = kNoSeparator;
            }
        }
        GETCAI(c, quotes, in_quotes);
    }

    bool new_line = false;
    if (s.position > kLineWidth) {
        switch (read_new_line(s, prompt)) {
        case LineOutcome::made_up:
            s.line = padded(s.abort_command_key);
            s.made_up_line = true;
            break;
        case LineOutcome::exit_line:
            s.line = padded("EXIT");
            break;
        case LineOutcome::parse:
            break;
        }
        start_line(s, c, quotes, in_quotes);
        new_line = true;
    }

    // C2: a blank or comma before the parameter is its separator (not one
    // that ends an empty quotation).
    if (!in_quotes && quotes == 0 && (c == ' ' || c == ',')) {
        if (!new_line)
            s.separator = c;
        GETCAI(c, quotes, in_quotes);
    }
    if (s.separator == kNoSeparator && !s.log_line.empty())
        s.separator = ' ';
    // A blank never starts a log line (the line was written just before, at
    // a skip to ";"); a comma does, as the place of an empty parameter.
    const bool starts_log_line = s.log_line.empty() && s.separator == ' ';
    if (s.separator != kNoSeparator && !starts_log_line) {
        int none = 0;
        PUTCAR(s.separator, none);
    }
    s.parameter.clear();
    s.parameter_start = static_cast<int>(s.log_line.size());

    // D: collecting. A log record holds one blank and 511 characters, so a
    // parameter longer than that cannot be logged whole: while the log is
    // open it ends the command, logged as ended, never cut.
    bool too_long = false;
    const auto refuse_if_too_long = [&s, &too_long] {
        if (!too_long)
            return;
        ECHLIN("PARAMETER TOO LONG FOR THE COMMAND LOG");
        s.log_line.resize(std::min(s.log_line.size(), static_cast<std::size_t>(s.parameter_start)));
        s.log_line += s.abort_command_key;
        s.complete_length = static_cast<int>(s.log_line.size());
        ABTCOM();
        RETTRM();
    };
    int dots = (c == '.' && !in_quotes) ? 1 : 0;
    while (s.command_running && !(c == '?' && !in_quotes)) {
        if (!in_quotes && (c == ' ' || c == ',' || c == ';')) {
            // E1: at a separator. The blank carries a closing apostrophe into the log line.
            const std::size_t kept = s.parameter.size();
            if (detail::put_character(' ', quotes))
                s.log_line.pop_back();
            if (s.parameter.size() > kept)
                s.parameter.pop_back();
            if (s.parameter.empty())
                s.parameter.assign(1, ' ');
            if (c == ';') {
                --s.position;
                s.separator = ',';
            } else {
                s.separator = c;
            }
            help = 0;
            s.complete_length = static_cast<int>(s.log_line.size());
            refuse_if_too_long();
            return;
        }
        if (!detail::put_character(c, quotes) && s.log_open)
            too_long = true;
        GETCAI(c, quotes, in_quotes);
        dots = (dots > 0 && c == '.' && !in_quotes) ? dots + 1 : 0;
        if (dots == 2)
            s.command_running = false;
    }
    // E2: at "?" or the second dot.
    PUTCAR(c, quotes);
    help = c == '?' ? 1 : 0;
    s.complete_length = static_cast<int>(s.log_line.size());
    refuse_if_too_long();
}

void vestul::RDLINE(int unit, std::string& line, int& end_of_input, int& iostat)
{
    State& s = state();
    end_of_input = 0;
    iostat = 0;
    std::string text;
    int read = platform::kIoOk;
    if (detail::has_read_ahead(unit)) {
        text = std::move(s.read_ahead.front().text);
        read = s.read_ahead.front().status;
        s.read_ahead.pop_front();
    } else {
        // Waiting at the terminal, an abort request wakes the read.
        const bool at_terminal = unit == s.terminal_input_unit && s.command_count < 0;
        read = detail::read_unit_line(unit, text, at_terminal ? detail::abort_wake_fd() : -1);
    }
    if (read == platform::kIoEndOfFile) {
        end_of_input = 1;
        return;
    }
    if (read != platform::kIoOk) {
        iostat = read;
        return;
    }
    line = padded(text);
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line[first] == '!')
        return;
    s.typed_line = line;
    if (s.case_option == 1)
        detail::to_upper_case(line);
    s.case_option = s.default_case_option;
    std::replace(line.begin(), line.end(), '\t', ' ');
}

int vestul::detail::read_unit_line(int unit, std::string& text, int wake_fd)
{
    int status = 0;
    detail::picture_line(unit, text, status);
    if (status == -1)
        return platform::kIoEndOfFile;
    // A stop signal cuts the window's wait short, and the line is then not
    // read from the unit behind the window either: the wait was woken.
    if (status == 0 && wake_fd >= 0 && stop_requested())
        return platform::kIoInterrupted;
    if (status == 0) {
        // A file's first line may begin with a byte-order mark, which is
        // passed over: the line has room for it.
        constexpr std::size_t kMarkRoom = 3;
        const bool first_line = platform::unit_lines_read(unit) == 0;
        const int read = platform::read_line(
            unit, text, static_cast<std::size_t>(kLineWidth) + (first_line ? kMarkRoom : 0), wake_fd);
        if (read != platform::kIoOk)
            return read;
        if (first_line)
            text.erase(0, text.size() - platform::without_byte_order_mark(text).size());
    }
    return text.size() > static_cast<std::size_t>(kLineWidth) ? platform::kIoRecordTooLong : platform::kIoOk;
}

namespace {

// While commands come from a command file or the input file: whether a page
// question's answer stands next. The rest of the line being read answers
// when its next word is one of the answers; else the next line answers when
// its first word is the go-on answer (the first). Comment and shell lines
// are passed over; every line read to see it stays to be read again.
bool page_answer_stands_next(std::span<const std::string> answers)
{
    State& s = state();
    const auto first_word = [](std::string_view rest) {
        const std::size_t start = rest.find_first_not_of(" \t,");
        if (start == std::string_view::npos)
            return std::string();
        const std::size_t end = rest.find_first_of(" \t,;", start);
        return wimpel::upper_copy(rest.substr(start, end == std::string_view::npos ? rest.npos : end - start));
    };
    const auto count = static_cast<int>(answers.size());
    // The rest of the line being read.
    const std::string_view line = s.line;
    const std::size_t taken = static_cast<std::size_t>(std::clamp(s.position, 0, kLineWidth));
    const std::size_t length = static_cast<std::size_t>(std::clamp(s.line_length, 0, kLineWidth));
    if (s.line_mode != 2 && taken < length) {
        std::string_view rest = line.substr(taken, length - taken);
        if (s.line_mode == 1) {
            const std::size_t semicolon = rest.find(';');
            rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        }
        if (const std::string word = first_word(rest); !word.empty())
            return vestul::MATLST(word, answers, count) > 0;
    }
    // The next lines.
    const int unit = s.current_unit;
    if (!vestul::detail::has_read_ahead(unit)) {
        s.read_ahead.clear();
        s.read_ahead_unit = unit;
        s.read_ahead_path = platform::unit_path(unit);
    }
    for (std::size_t k = 0;; ++k) {
        if (k == s.read_ahead.size()) {
            State::ReadAhead next;
            next.status = vestul::detail::read_unit_line(unit, next.text);
            s.read_ahead.push_back(std::move(next));
            s.read_ahead_mark = platform::unit_lines_read(unit);
        }
        const State::ReadAhead& ahead = s.read_ahead[k];
        if (ahead.status != platform::kIoOk)
            return false;
        const std::size_t first = ahead.text.find_first_not_of(" \t");
        if (first == std::string::npos)
            return false;
        if (ahead.text[first] == '%' || ahead.text[first] == '!')
            continue;
        return vestul::MATLST(first_word(ahead.text), answers, count) == 1;
    }
}

}  // namespace

int vestul::ask_page(std::string_view prompt, std::span<const std::string> answers, int default_index, bool skip_rest)
{
    State& s = state();
    page_answers_may_follow(answers);
    const bool typed = TRMINP() && !s.input_file;
    if (!typed && !page_answer_stands_next(answers))
        return 0;
    if (typed && skip_rest)
        skip_rest_of_line();
    s.reading_page_answer = true;
    int index = 0;
    NXTALT(index, default_index, prompt, answers, static_cast<int>(answers.size()));
    s.reading_page_answer = false;
    return index;
}

// Lines read ahead belong to the file the unit held then: a unit opened
// anew since (another path, or its lines counted from the start again) has
// none.
bool vestul::detail::has_read_ahead(int unit)
{
    State& s = state();
    if (s.read_ahead.empty() || unit != s.read_ahead_unit)
        return false;
    if (platform::unit_path(unit) == s.read_ahead_path && platform::unit_lines_read(unit) == s.read_ahead_mark)
        return true;
    s.read_ahead.clear();
    return false;
}

std::int64_t vestul::detail::line_number(int unit)
{
    const std::int64_t read = platform::unit_lines_read(unit);
    return has_read_ahead(unit) ? read - static_cast<std::int64_t>(state().read_ahead.size()) : read;
}

void vestul::WRTPRM(int unit, std::string_view text)
{
    if (!state().prompt_output)
        return;
    std::string prompt = " ";
    prompt += text;
    platform::write_partial(unit, prompt);
}

void vestul::ECHLIN(std::string_view text)
{
    detail::output_line(text);
    detail::end_information();
}

bool vestul::TRMNAT()
{
    State& s = state();
    if (++s.idle_count >= s.idle_threshold) {
        s.idle_threshold = std::min(s.idle_threshold * 2, kIdleLimit);
        s.idle_count = 0;
        detail::idle_hook();
    }
    if (detail::abort_key() > 0) {
        if (s.command_running) {
            // The command ends as if ".." had been typed in place of the
            // answer just read, which its caller has not acted upon yet.
            if (!s.abort_test_passed && s.parameter_read)
                detail::drop_last_parameter();
            detail::log_abort_key();
        }
        s.command_running = false;
        announce_abort(s);
    }
    s.abort_test_passed = true;
    return !s.command_running;
}

void vestul::ABTCOM() { state().command_running = false; }

bool vestul::TRMINP() { return state().command_count < 0; }

void vestul::RETTRM()
{
    State& s = state();
    s.current_unit = s.terminal_input_unit;
    s.command_count = -1;
}

void vestul::SETCMF(int unit, int count)
{
    State& s = state();
    s.current_unit = unit;
    s.command_count = std::max(count, 0);
}

void vestul::SKPCOM()
{
    State& s = state();
    s.line_mode = 1;
    s.skip_on_purpose = false;
}

void vestul::skip_rest_of_line()
{
    SKPCOM();
    state().skip_on_purpose = true;
}

namespace {

// The words of a piece of a line: from its first character that is no
// separator to its last non-blank one.
std::string_view words_of(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" ,;");
    if (first == std::string_view::npos)
        return {};
    return vestul::detail::trimmed(text.substr(first));
}

// The words are answers of the list, each of them.
bool only_answers(std::span<const std::string> answers, std::string_view words)
{
    if (answers.empty())
        return false;
    const auto count = static_cast<int>(answers.size());
    std::size_t at = 0;
    while ((at = words.find_first_not_of(" ,;", at)) != std::string_view::npos) {
        const std::size_t end = std::min(words.find_first_of(" ,;", at), words.size());
        if (vestul::MATLST(words.substr(at, end - at), answers, count) <= 0)
            return false;
        at = end;
    }
    return true;
}

}  // namespace

bool vestul::detail::say_left_over(std::string_view text)
{
    const std::string_view words = words_of(text);
    if (words.empty() || only_answers(state().page_answers, words))
        return false;
    put_message("WORDS LEFT OVER AT THE END OF THE COMMAND: " + std::string(words));
    issue_message(2);
    if (!TRMINP())
        abandon_command_input();
    return true;
}

void vestul::refuse_command()
{
    State& s = state();
    if (TRMINP()) {
        SKPCOM();
        return;
    }
    // The rest of the line goes with the file; the lines that say so follow
    // the refusal's own, kept out of the command log as after a refused
    // answer.
    s.line_mode = 2;
    s.skip_on_purpose = false;
    detail::give_up_after_refusal();
}

void vestul::end_of_command()
{
    State& s = state();
    detail::say_given_up();
    const bool on_purpose = std::exchange(s.skip_on_purpose, false);
    // A command ended by "..", an abort or refused answers leaves its line
    // as those ended it; a refused answer typed drops the rest of its line
    // (line mode 2).
    if (s.command_running && s.line_mode != 2 && !(s.line_mode == 1 && on_purpose) && s.position >= 0 &&
        s.position < s.line_length)
        detail::say_left_over(std::string_view(s.line).substr(static_cast<std::size_t>(s.position),
                                                               static_cast<std::size_t>(s.line_length - s.position)));
    s.previous_page_answers = std::exchange(s.page_answers, {});
}

void vestul::page_answers_may_follow(std::span<const std::string> answers)
{
    State& s = state();
    if (s.page_answers.empty())
        s.page_answers.assign(answers.begin(), answers.end());
}

void vestul::TXTCAS(std::string_view option)
{
    State& s = state();
    std::string word(option.substr(0, std::min<std::size_t>(option.size(), 8)));
    detail::to_upper_case(word);
    const std::string_view key = detail::trimmed(word);
    if (key == "UPPER") {
        s.case_option = s.default_case_option = 1;
    } else if (key == "INPUT") {
        s.case_option = s.default_case_option = 2;
    } else {
        detail::put_message("Illegal case option: $$$$$");
        detail::put_message_text(option);
        detail::system_error("TXTCAS");
    }
}

bool vestul::FRCEXT(std::string_view option)
{
    State& s = state();
    if (!s.forced_exit_read) {
        s.forced_exit_read = true;
        std::string value;
        const int status = detail::argument_text("FORCED-EXIT", value, 80);
        if (status == 0 || status == -4) {
            value.resize(std::max<std::size_t>(value.size(), 3), ' ');
            detail::to_upper_case(value);
            s.forced_exit = value.compare(0, 3, "ON ") == 0;
        }
    }
    std::string word(option.substr(0, std::min<std::size_t>(option.size(), 3)));
    detail::to_upper_case(word);
    const std::string_view key = detail::trimmed(word);
    if (key == "ON")
        s.forced_exit = true;
    else if (key == "OFF")
        s.forced_exit = false;
    return s.forced_exit;
}

// Prompts stay on unless graphic interaction really came on: a shell without
// windows refuses it, and its user must still see the prompts. The command
// that switches it on goes on: SET GRAPHICS INPUT asks its next sub-command
// at once, now in the graphics window when it came on, and an ended command
// would make that read a misuse of the reader.
void vestul::SETPCK(int flag)
{
    State& s = state();
    if (flag != 0) {
        detail::picture_switch(1);
        s.prompt_output = detail::picture_status() == 0;
    } else {
        detail::picture_switch(2);
        s.prompt_output = true;
    }
}

void vestul::GETPCK(int& flag) { flag = detail::picture_status(); }
