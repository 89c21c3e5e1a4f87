// The command and alternative readers: word matching, the reading cycle that
// the value readers share, NEWTRY and the prompt line.

#include "commandinput/readers.h"
#include "commandinput/state.h"
#include "commandinput/vestul.h"

#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include "platform/shell.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

using vestul::detail::kLineWidth;
using vestul::detail::State;
using vestul::detail::state;

namespace {

// NXTCOM cuts each caller's word to this width before it matches or lists it, so two words that
// differ only after character 60 become the same word.
constexpr int kWordWidth = 60;      // a command word in the command list
// accept_value cuts a text answer to this width and ANSTXT pads it back to the same width, so the
// two must use one constant.
constexpr int kAnswerWidth = 80;    // the text answer
constexpr int kDefaultWidth = 256;  // the default text

char upper(char c) { return jurvak::UPCHAR(c); }

using wimpel::upper_copy;

bool equal_no_case(std::string_view a, std::string_view b) { return wimpel::StrEqualNoCase(a, b) == 1; }

// Returns a view into the argument, so the caller's string must outlive the result. Text of blanks
// alone gives an empty view, which is how is_empty_answer tells that nothing was typed.
std::string_view strip(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return vestul::detail::trimmed(text.substr(first));
}

// The answer as typed (the parameter without trailing blanks), for messages.
std::string answer_text() { return std::string(vestul::detail::trimmed(state().parameter)); }

bool is_empty_answer() { return strip(state().parameter).empty(); }

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// The line puts 4 characters before the answer and 3 after it. alternative_errors indents its
// further lines by 7 plus the answer's length to stand under the message, so a change to this
// layout must be made there too.
void show_error(std::string_view what) { vestul::ECHLIN("   ?" + answer_text() + "?  " + std::string(what)); }

}  // namespace

// --- Word matching -------------------------------------------------------------

bool vestul::MATWRD(std::string_view word, std::string_view candidate)
{
    // Compares without regard to case until either text runs out, so the test works both ways: EN
    // matches END, and ENDX matches END too. Callers that must not accept a word longer than the
    // candidate have to compare the lengths themselves, as MATLST and read_alternative do.
    const std::string_view w = detail::trimmed(word);
    const std::string_view c = detail::trimmed(candidate);
    const int lw = static_cast<int>(w.size());
    const int lc = static_cast<int>(c.size());
    int i = 0;
    int j = 0;
    for (;;) {
        // A position past the end reads as a blank. An empty word therefore fails at the
        // candidate's first character instead of matching every candidate.
        const char cw = i < lw ? upper(w[static_cast<std::size_t>(i)]) : ' ';
        const char cc = j < lc ? upper(c[static_cast<std::size_t>(j)]) : ' ';
        if (cw == cc) {
            // The last character of the shorter text has just agreed, which settles the match;
            // what is left of the longer one is not looked at.
            if (i >= lw - 1 || j >= lc - 1)
                return true;
            ++i;
            ++j;
            continue;
        }
        // A hyphen in the word may stand for the rest of a candidate's part. With A-B against
        // ALPHA-BETA, the A agrees, the hyphen meets L, the candidate is skipped to its own
        // hyphen, and B then agrees with the B of BETA.
        if (cw != '-')
            return false;
        // Each hyphen-separated part of the word begins its part of the candidate.
        while (j < lc && c[static_cast<std::size_t>(j)] != '-' && c[static_cast<std::size_t>(j)] != ' ')
            ++j;
        // The candidate has no further part for the word's next one, so A-B does not match ALPHA.
        if (j >= lc || c[static_cast<std::size_t>(j)] == ' ')
            return false;
        ++i;
        ++j;
    }
}

int vestul::MATLST(std::string_view word, std::span<const std::string> list, int n)
{
    // The result is the position from 1, 0 for no match, or minus the number of matches when the
    // word is ambiguous, thus -2 or lower. A full match is looked for first, so that END is found
    // even when ENDING is in the list as well; of equal entries the first wins.
    const std::string_view w = detail::trimmed(word);
    const int count = std::min(n, static_cast<int>(list.size()));
    for (int k = 0; k < count; ++k)
        if (equal_no_case(detail::trimmed(list[static_cast<std::size_t>(k)]), w))
            return k + 1;
    int matches = 0;
    int weak_matches = 0;
    int last_weak = 0;
    int last_other = 0;
    for (int k = 0; k < count; ++k) {
        const std::string_view candidate = list[static_cast<std::size_t>(k)];
        if (!MATWRD(w, candidate))
            continue;
        ++matches;
        // A candidate shorter than the word is a weak match: the word merely begins with it. It
        // counts as a match, but gives way to a single candidate that the word abbreviates.
        if (detail::trimmed(candidate).size() < w.size()) {
            ++weak_matches;
            last_weak = k + 1;
        } else {
            last_other = k + 1;
        }
    }
    if (matches == 0)
        return 0;
    if (matches == 1)
        return last_other != 0 ? last_other : last_weak;
    // For ENDX with END and ENDXY in the list, both match, END weakly; one weak match out of two
    // leaves ENDXY as the answer. Two candidates that are both at least as long as the word stay
    // ambiguous.
    if (weak_matches == matches - 1 && last_other != 0)
        return last_other;
    return -matches;
}

// --- The prompt line ---------------------------------------------------------------

void vestul::BLDPRM(std::string& text, int& length, std::string_view prompt, std::string_view default_text,
                    bool show_default)
{
    // The prompt NAME with the default X gives "NAME? /X/ " and length 10. The default is stripped
    // on both sides because numeric defaults come padded to a fixed width.
    text = std::string(detail::trimmed(prompt));
    if (show_default) {
        text += "? /";
        text += strip(default_text);
        text += "/ ";
    } else {
        text += "? ";
    }
    if (text.size() > static_cast<std::size_t>(kLineWidth)) {
        // Too long for a line: the prompt's start stays, the rest shows asterisks.
        text.resize(kLineWidth);
        // The first four characters are kept. The fill runs to the end of the resized text, so the
        // length reported below is then exactly kLineWidth.
        std::fill(text.begin() + 4, text.end(), '*');
    }
    length = static_cast<int>(text.size());
}

// --- One-shot switches and answers -------------------------------------------------

void vestul::DEFTON() { state().default_switch = true; }
// The switch holds for one question: reading_cycle and NXTCOM both turn it on again when they
// finish. While it is off, an empty answer to an alternative prompt counts as a failed try instead
// of taking a default.
void vestul::NODEFT() { state().default_switch = false; }

void vestul::ALWINT()
{
    // Integer and real exclude each other, but a text permission given earlier stays. ALWTXT
    // clears both numeric permissions, so a caller who wants a number or a text must call ALWTXT
    // first and ALWINT or ALWREA after it. read_alternative clears all three when its question
    // ends.
    state().allow_integer = true;
    state().allow_real = false;
}

void vestul::ALWREA()
{
    state().allow_real = true;
    state().allow_integer = false;
}

void vestul::ALWTXT()
{
    state().allow_text = true;
    state().allow_integer = false;
    state().allow_real = false;
}

// The test serves one question: read_alternative moves it out of the state as it starts, so it
// cannot affect a later prompt.
void vestul::take_names_first(NameTest names) { state().names_first = std::move(names); }

void vestul::OFFINT() { state().allow_integer = false; }
void vestul::OFFREA() { state().allow_real = false; }
void vestul::OFFTXT() { state().allow_text = false; }
// The same field holds the default offered and the answer received. Set it before the reader is
// called; otherwise the integer last answered is offered as the default.
void vestul::DEFINT(int value) { state().integer_answer = value; }
void vestul::DEFREA(float value) { state().real_answer = value; }
int vestul::ANSINT() { return state().integer_answer; }
float vestul::ANSREA() { return state().real_answer; }

void vestul::ANSTXT(std::string& text, int& length)
{
    // The text comes back padded with blanks to 80 characters, so its size says nothing about the
    // answer; the length does. A length of -1 means that a number was typed and accepted instead
    // of a text.
    text = state().text_answer;
    text.resize(kAnswerWidth, ' ');
    length = state().text_answer_length;
}

// --- NEWTRY --------------------------------------------------------------------------

void vestul::NEWTRY(int n)
{
    // Takes back the last n parameters from the log line and arranges what is read next. With
    // "PLOT A B" and the last parameter starting at 7, n = 1 leaves "PLOT A" and n = 2 leaves
    // "PLOT".
    State& s = state();
    if (n < 1) {
        detail::put_message("ILLEGAL PARAMETER");
        detail::system_error("NEWTRY");
    }
    // The flag is cleared below and must be set again by a new read, so one answer cannot be taken
    // back twice.
    if (!s.parameter_read) {
        detail::put_message("CALLED TWICE");
        detail::system_error("NEWTRY");
    }
    // Removes the text of the last parameter but leaves its separator at the end, which is where
    // GETCAO has to begin when it steps back over earlier parameters.
    s.log_line.resize(std::min(s.log_line.size(), static_cast<std::size_t>(std::max(s.parameter_start, 0))));
    s.parameter_read = false;
    int dropped_from = s.parameter_start;
    bool all_dropped = true;
    // The log line always starts at a parameter: stepping back to its start
    // drops that whole parameter (GETCAO then gives a comma). Parameters
    // before it were written already and cannot be taken back.
    for (int k = 1; k < n; ++k) {
        // The parameter wanted is no longer in the log line, because the part that held it has
        // been written. The flag makes the command end below, since asking again could not undo
        // that record.
        if (s.log_line.empty()) {
            all_dropped = false;
            break;
        }
        char c = ' ';
        bool in_quotes = false;
        do {
            // GETCAO removes one character and reports the one now last. A blank or comma inside
            // quotations belongs to the parameter, so only a separator outside them stops the
            // loop; from "PLOT A " it stops at "PLOT ", 5 characters long.
            GETCAO(c, in_quotes);
        } while (!((c == ' ' || c == ',') && !in_quotes) && !s.log_line.empty());
        dropped_from = static_cast<int>(s.log_line.size());
    }
    if (TRMINP() && all_dropped) {
        s.line_mode = 2;  // the rest of the input line is dropped
    } else {
        // Input from a file, or a parameter already written, cannot simply be asked for again. The
        // input line is replaced by the abort-command key alone, with the position at its start,
        // so that the command ends there and does not take the following words as answers.
        s.separator = ',';
        s.line = std::string(kLineWidth, ' ');
        s.line.replace(0, s.abort_command_key.size(), s.abort_command_key);
        s.position = 0;
        s.line_mode = 0;
    }
    if (!TRMINP())
        detail::give_up_after_refusal();  // a refused answer ends the command file
    // One less than the parameter's start also drops the separator before it: a start of 7 keeps 6
    // characters. At the start of the line there is no separator, and the maximum keeps the result
    // at 0.
    const auto kept = static_cast<std::size_t>(std::max(dropped_from - 1, 0));
    s.log_line.resize(std::min(kept, s.log_line.size()));
    s.complete_length = static_cast<int>(s.log_line.size());
    // Messages still waiting concern the answers just dropped; left in the queue, they would be
    // written to the log beside a command that no longer holds those answers.
    s.comments.clear();
}

// A refused answer after which the command cannot go on: it is taken back
// as by NEWTRY, and the log line ends with the abort-command key in its
// place, so that the log read again ends the command where this run did.
// Input is left alone.
void vestul::take_back_and_end()
{
    // After NEWTRY the flag is already off and the parameter gone from the log line; a second cut
    // would take away text that belongs to the command.
    if (state().parameter_read)
        detail::drop_last_parameter();
    // The key is added after the cut, so it takes the place of the refused answer. Nothing is
    // added when the log holds no part of the command.
    detail::log_abort_key();
    ABTCOM();
}

// --- Number conversion -------------------------------------------------------------

double vestul::TXTNUM(std::string_view text, int& status) { return wimpel::TXTDBL(text, status); }

int vestul::CNVINT(std::string_view text, int& status)
{
    // Status 0 means an exact integer, -1 a value beyond the largest allowed and -2 a value that
    // was cut; any other status comes from TXTNUM and gives 0. accept_value refuses every nonzero
    // status, although a number is returned with -1 and -2.
    const double value = TXTNUM(text, status);
    if (status != 0)
        return 0;
    const double largest = static_cast<double>(state().largest_integer);
    // The limit in the state may exceed what an int can hold. Converting a double outside the
    // range of int is undefined, so both returns below work with this smaller bound.
    const double representable = std::min(largest, 2147483647.0);
    if (std::abs(value) > largest) {
        status = -1;
        return static_cast<int>(value < 0 ? -representable : representable);
    }
    // 3.7 becomes 3 with status -2, and -3.7 becomes -3, since the cut goes toward zero.
    const double cut = std::clamp(std::trunc(value), -representable, representable);
    if (cut != value)
        status = -2;
    return static_cast<int>(cut);
}

// A value outside the finite 32-bit range is refused, not stored as infinity.
float vestul::TXTREA(std::string_view text, int& status)
{
    const double value = TXTNUM(text, status);
    if (status != 0)
        return 0.0F;
    // The test is made on the double, before narrowing, because a conversion out of float's range
    // has no defined result.
    if (std::abs(value) > static_cast<double>(std::numeric_limits<float>::max())) {
        status = fortran::kConversionError;
        return 0.0F;
    }
    return static_cast<float>(value);
}

std::string vestul::RTOTXT(float value)
{
    // Shortens the Fortran form for prompts and the log. The blanks must go first, as the loop
    // that removes zeros starts at the last character.
    std::string text = fortran::G(24, 7, static_cast<double>(value));
    text = std::string(strip(text));
    std::string exponent;
    // The exponent is set aside so that the zeros before it can be removed: 0.1500000E+08 becomes
    // 0.15E+08.
    const std::size_t e = text.find('E');
    if (e != std::string::npos) {
        exponent = text.substr(e);
        text.resize(e);
    }
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t keep = text.size();
        // One digit stays after the point, so 12.00000 becomes 12.0 and still reads as a real.
        while (keep > point + 2 && text[keep - 1] == '0')
            --keep;
        text.resize(keep);
    }
    // A zero exponent changes nothing and is left out; any other is put back after the shortened
    // digits.
    if (exponent != "E+00")
        text += exponent;
    // Padded to at least 24 characters, so callers that show or log the text have to strip it, as
    // BLDPRM and FULLOG do.
    text.resize(std::max<std::size_t>(text.size(), 24), ' ');
    return text;
}

// --- The reading cycle ---------------------------------------------------------------

// Runs prompt, read, help, default and retries for one value; the reader
// decides through the cycle's functions. True when an answer was accepted
// (typed or the default); false when the command was ended.
bool vestul::detail::reading_cycle(const ReadingCycle& cycle)
{
    State& s = state();
    bool accepted = false;
    // With s.tries at 3, the third refused answer ends the command. A request for help takes back
    // its own count, so help on the third try is followed by another third try.
    for (int tries = 1;; ++tries) {
        std::string prompt;
        int length = 0;
        BLDPRM(prompt, length, cycle.prompt, s.default_text, s.default_switch && cycle.show_default);
        int help = 0;
        GETPAR(prompt, help);
        // An empty answer arrives as blanks, so a parameter of no characters at all means that the
        // read delivered nothing, which is treated as a program error.
        if (s.parameter.empty())
            system_error(cycle.routine);
        // The command was ended during the read. The answer is not checked, and the closing line
        // is shown after the loop.
        if (!s.command_running)
            break;

        bool show_errors = true;
        // A reader may have its own idea of an empty answer; without one, blanks alone count as
        // empty.
        const bool empty = cycle.empty_answer ? cycle.empty_answer() : is_empty_answer();
        if (help != 0 || empty) {
            show_errors = false;
            // Help comes before the default, so a request for help never takes it.
            if (help == 0 && cycle.has_default) {
                s.default_taken = true;
                cycle.take_default();
                accepted = true;
                break;
            }
            if (help != 0) {
                --tries;
                cycle.help_lines(true);
            } else if (tries < s.tries) {
                // An empty answer without a default uses up a try. On the last try the help lines
                // are left out, since no further prompt follows them.
                cycle.help_lines(false);
            }
        } else {
            s.default_taken = false;
            if (cycle.check()) {
                accepted = true;
                break;
            }
        }
        if (tries >= s.tries) {
            // The tries are used up: the answer leaves no trace in the log,
            // and input returns to the terminal as after a bad answer read
            // from a command file.
            take_back_and_end();
            // Follows take_back_and_end, so the log line is already cut and closed when input
            // changes over.
            RETTRM();
            break;
        }
        // The answer leaves the log line before the question is put again. It stays in
        // s.parameter, which the error lines below still quote.
        NEWTRY(1);
        s.abort_test_passed = true;
        // Must be on before the next round, as the test after GETPAR takes an off flag for an
        // ended command.
        s.command_running = true;
        if (show_errors)
            cycle.error_lines();
    }
    // Reached by every way out of the loop, so a line mode or a switched-off default does not
    // carry over to the next question.
    s.line_mode = 0;
    s.default_switch = true;
    if (!s.command_running) {
        ECHLIN(cycle.end_line);
        return false;
    }
    return accepted;
}

// --- NXTALT and NXTALO ---------------------------------------------------------------

namespace {

// Tells which of the permitted kinds supplied the value default; none also serves as the sign that
// the question accepts no value at all.
enum class ValueKind { none, integer, real, text };

// The value default offered when an integer, real or text is allowed.
std::string value_default(ValueKind& kind)
{
    // The order is integer, real, text, the same as in accept_value and value_help_line. If
    // integer and text are both permitted, the integer is the default offered, and the three
    // functions must stay in step.
    const State& s = state();
    kind = ValueKind::none;
    if (s.allow_integer) {
        kind = ValueKind::integer;
        return fortran::I(24, s.integer_answer);
    }
    if (s.allow_real) {
        kind = ValueKind::real;
        return vestul::RTOTXT(s.real_answer);
    }
    if (s.allow_text) {
        kind = ValueKind::text;
        return s.text_answer;
    }
    return {};
}

// Whether the Select list offers the value default above the alternatives:
// only when it is the prompt's default answer. With a default alternative
// the list shows that one; the value default then is the last value answered
// to some earlier prompt, which the list must not offer as this one's.
int value_heading(ValueKind kind, int default_alternative)
{
    // For instance, an integer default with default alternative 0 gives 1, while the same integer
    // with default alternative 2 gives 0.
    return kind != ValueKind::none && default_alternative <= 0 ? 1 : 0;
}

// The value checks after an answer matched no alternative; true when accepted.
bool accept_value(int& conversion)
{
    State& s = state();
    // Tries the permitted kinds from the narrowest to the widest. With integer and text permitted,
    // 12 is stored as an integer, while 2.5 fails there with conversion -2 and is stored as a
    // text. Testing text first would swallow every number.
    const std::string answer = answer_text();
    conversion = 0;
    if (s.allow_integer) {
        const int value = vestul::CNVINT(answer, conversion);
        if (conversion == 0) {
            s.integer_answer = value;
            // Marks the answer as numeric for the caller of ANSTXT; the old text itself is left in
            // place.
            s.text_answer_length = -1;
            return true;
        }
    }
    if (s.allow_real) {
        int status = 0;
        const float value = vestul::TXTREA(answer, status);
        if (status == 0) {
            s.real_answer = value;
            s.text_answer_length = -1;
            // A real typed without a point, such as 5, is replaced in the log by its real form.
            // One typed with a point is logged as it was typed.
            if (answer.find('.') == std::string::npos)
                vestul::FULLOG(vestul::RTOTXT(value));
            return true;
        }
    }
    if (s.allow_text) {
        // Taken from the parameter itself, not from the trimmed answer, so trailing blanks in it
        // count in the length.
        s.text_answer = s.parameter.substr(0, std::min<std::size_t>(s.parameter.size(), kAnswerWidth));
        s.text_answer_length = static_cast<int>(s.text_answer.size());
        return true;
    }
    return false;
}

void alternative_errors(int match, int conversion)
{
    const State& s = state();
    show_error(match < 0 ? "NOT UNIQUE ALTERNATIVE" : "ILLEGAL ALTERNATIVE");
    const std::string indent = blanks(7 + answer_text().size());
    if (s.allow_integer) {
        // These are the codes of CNVINT: -1 for too large, -2 for a number with a fraction. Other
        // failures mean the answer was no number.
        const char* second = conversion == -1   ? "OR TOO LARGE <INTEGER>"
                             : conversion == -2 ? "OR <REAL>, NOT <INTEGER>"
                                                : "OR ILLEGAL <INTEGER>";
        vestul::ECHLIN(indent + second);
    }
    if (s.allow_real)
        vestul::ECHLIN(indent + "OR ILLEGAL <REAL>");
}

void value_help_line()
{
    const State& s = state();
    if (s.allow_integer)
        vestul::ECHLIN("       <INTEGER>");
    else if (s.allow_real)
        vestul::ECHLIN("       <REAL>");
    else if (s.allow_text)
        vestul::ECHLIN("       <TEXT>");
}

// One alternative in the reader's lists. Since the lists may skip alternatives, the entry carries
// the number in the caller's array, which differs from its place in the list.
struct Entry {
    int alternative;  // index from 1
    // The low two bits of the attribute. Help shows kind 0 alone, and NXTALO leaves kind 2 out of
    // the picture, yet the other kinds can still be typed.
    int kind;
};

// The alternative reader behind NXTALT and NXTALO. `offered` are the entries
// an answer is matched against; `later` are accepted only when typed in full.
// Help lists the entries of kind 0 of both.
int read_alternative(int default_index, std::string_view prompt, std::span<const std::string> alternatives, int n,
                     std::span<const Entry> offered, std::span<const Entry> later)
{
    State& s = state();
    // Moved out at once, so the state is clear however the question ends.
    const vestul::NameTest names_first = std::exchange(s.names_first, nullptr);
    const int d = std::clamp(default_index, 0, n);
    ValueKind kind = ValueKind::none;
    std::string value_text = value_default(kind);
    const bool value_allowed = kind != ValueKind::none;
    if (s.default_switch) {
        // A default alternative goes before a value default. With the switch on there must be one
        // or the other; a caller that has neither must call NODEFT first.
        if (d > 0) {
            s.default_text = alternatives[static_cast<std::size_t>(d - 1)];
        } else if (value_allowed) {
            s.default_text = value_text;
        } else {
            vestul::detail::put_message("NUMERIC DEFAULT ILLEGAL");
            vestul::detail::system_error("NXTALT");
        }
    } else {
        s.default_text = "?";
    }
    s.default_text.resize(std::min<std::size_t>(s.default_text.size(), kDefaultWidth));

    // MATLST gives a place in this list, not an alternative number, so the order must stay that of
    // offered, through which the place is translated back.
    std::vector<std::string> offered_texts;
    for (const Entry& entry : offered)
        offered_texts.push_back(alternatives[static_cast<std::size_t>(entry.alternative - 1)]);

    int index = 0;
    int last_match = 0;
    vestul::detail::ReadingCycle cycle;
    cycle.routine = "NXTALT";
    cycle.prompt = prompt;
    cycle.show_default = true;
    cycle.has_default = s.default_switch && (d > 0 || value_allowed);
    cycle.end_line = "     END COMMAND";
    // For a value default d is 0 and nothing needs storing, because the value offered came from
    // the answer fields themselves. FULLOG puts the default in the log in place of the empty
    // answer.
    cycle.take_default = [&] {
        index = d;
        vestul::FULLOG(s.default_text);
    };
    cycle.help_lines = [&](bool asked) {
        vestul::ECHLIN("   GIVE");
        value_help_line();
        const std::string answer = answer_text();
        // Drops the last character, the help sign, so the rest selects what is listed; nothing
        // left lists all. The answer must have at least one character when help was asked for, or
        // the subtraction would wrap around.
        const std::string_view word = asked ? std::string_view(answer).substr(0, answer.size() - 1) : "";
        int shown = 0;
        if (asked) {
            // Entries of kind 0, in the order offered: the first pass, then the old ones.
            auto help_entry = [&](const Entry& entry) {
                const std::string& text = alternatives[static_cast<std::size_t>(entry.alternative - 1)];
                if (entry.kind != 0 || (!word.empty() && !vestul::MATWRD(word, text)))
                    return;
                vestul::ECHLIN("       " + std::string(vestul::detail::trimmed(text)));
                ++shown;
            };
            std::for_each(offered.begin(), offered.end(), help_entry);
            std::for_each(later.begin(), later.end(), help_entry);
        }
        // Covers both an empty answer, where no list was asked for, and a help word that fits no
        // entry.
        if (shown == 0)
            vestul::ECHLIN("       <ALTERNATIVE>");
    };
    int conversion = 0;
    cycle.check = [&] {
        const std::string answer = answer_text();
        last_match = vestul::MATLST(answer, offered_texts, static_cast<int>(offered_texts.size()));
        // Where a text is allowed, a word that only begins with an
        // alternative (ENDX after END) is that text, not the alternative;
        // so is an abbreviation the caller knows as a name.
        if (last_match > 0 && s.allow_text) {
            const std::string_view matched = vestul::detail::trimmed(
                offered_texts[static_cast<std::size_t>(last_match - 1)]);
            // Setting the match to 0 sends the answer on to the entries that need full spelling
            // and then to the value checks, where it is accepted as a text.
            if (matched.size() < answer.size() || (!equal_no_case(matched, answer) && names_first && names_first(answer)))
                last_match = 0;
        }
        if (last_match > 0) {
            index = offered[static_cast<std::size_t>(last_match - 1)].alternative;
            vestul::FULLOG(alternatives[static_cast<std::size_t>(index - 1)]);
            return true;
        }
        // An ambiguous answer, with a negative match, skips these entries. Abbreviations of them
        // are not accepted, so old words cannot make a current abbreviation ambiguous.
        if (last_match == 0) {
            for (const Entry& entry : later) {
                const std::string& text = alternatives[static_cast<std::size_t>(entry.alternative - 1)];
                if (equal_no_case(vestul::detail::trimmed(text), answer)) {
                    index = entry.alternative;
                    vestul::FULLOG(text);
                    return true;
                }
            }
        }
        // Ambiguous answers come here too: where a text is permitted, such an answer is taken as
        // the text and no error is shown.
        if (accept_value(conversion)) {
            // 0 tells the caller to fetch a value instead of an alternative. It is also returned
            // for an ended command, so the caller has to tell the two apart by whether the command
            // still runs.
            index = 0;
            return true;
        }
        return false;
    };
    cycle.error_lines = [&] { alternative_errors(last_match, conversion); };

    const bool accepted = vestul::detail::reading_cycle(cycle);
    // Permissions hold for one question, accepted or not; the caller gives them again before the
    // next.
    s.allow_integer = s.allow_real = s.allow_text = false;
    zantip::picture().PWIEND();
    return accepted ? index : 0;
}

}  // namespace

void vestul::NXTALT(int& index, int default_index, std::string_view prompt, std::span<const std::string> alternatives,
                    int n)
{
    State& s = state();
    // Cut to the array's size, as the entries below are used as indexes without a further check.
    n = std::min(n, static_cast<int>(alternatives.size()));
    const int d = std::clamp(default_index, 0, std::max(n, 0));
    ValueKind kind = ValueKind::none;
    // Worked out here for the picture; read_alternative works it out again from the same unchanged
    // state, so the two show the same default.
    const std::string value_text = value_default(kind);
    zantip::picture().PWIPRM(prompt, "?", s.log_line);
    zantip::picture().PWIALT(s.terminal_input_unit, alternatives, n, value_text, d > 0 ? d : -1, value_heading(kind, d),
                             0);
    std::vector<Entry> entries;
    // Every alternative is of kind 0 and in the offered list, so all can be abbreviated and all
    // appear in help.
    for (int k = 1; k <= n; ++k)
        entries.push_back({k, 0});
    index = read_alternative(default_index, prompt, alternatives, n, entries, {});
}

void vestul::NXTALO(int& index, int default_index, int mode, std::string_view prompt,
                    std::span<const std::string> alternatives, std::span<const int> ordinals,
                    std::span<const int> attributes, int n)
{
    State& s = state();
    if (n > detail::kMaxAlternatives) {
        detail::put_message("TOO MANY ALTERNATIVES");
        detail::system_error("NXTALT");
    }
    // The three arrays run in parallel by alternative number, so the shortest of them sets the
    // limit.
    n = std::min({n, static_cast<int>(alternatives.size()), static_cast<int>(ordinals.size()),
                  static_cast<int>(attributes.size())});
    // Modes 1 and 3 use the attributes, modes 2 and 3 return ordinals. In other modes each
    // attribute reads as 0, which makes all alternatives ordinary ones.
    const bool by_attribute = mode == 1 || mode == 3;
    const bool from_file = !TRMINP();
    std::vector<Entry> first_pass;
    std::vector<Entry> later;
    std::vector<std::string> value_kinds;
    auto attribute = [&](int k) { return by_attribute ? attributes[static_cast<std::size_t>(k - 1)] : 0; };
    // Bit 8 keeps an alternative from a user at the terminal, while a command file that names it
    // still works.
    auto held_back = [&](int a) { return (a & 8) != 0 && !from_file; };
    for (int k = 1; k <= n; ++k) {
        const int a = attribute(k);
        // An attribute of exactly 512 marks a name for a kind of value. It is handed to the
        // picture below and cannot be chosen as an answer.
        if (a == 512) {
            value_kinds.push_back(alternatives[static_cast<std::size_t>(k - 1)]);
            continue;
        }
        const int kind = a & 3;
        // Attribute 0 or 1 lands here and may be abbreviated. Bit 4 or kind 2 moves the entry to
        // the second list, where 4 still appears in help but 2 does not.
        if ((a & 4) == 0 && kind != 2 && !held_back(a))
            first_pass.push_back({k, kind});
    }
    for (int k = 1; k <= n; ++k) {
        const int a = attribute(k);
        if (a == 512 || held_back(a))
            continue;
        const int kind = a & 3;
        if ((a & 4) != 0 || kind == 2)
            later.push_back({k, kind});
    }

    ValueKind value_kind = ValueKind::none;
    const std::string value_text = value_default(value_kind);
    const int d = std::clamp(default_index, 0, std::max(n, 0));
    zantip::PictureHandOver& picture = zantip::picture();
    picture.PWIPRM(prompt, "?", s.log_line);
    picture.PWIBGN(s.terminal_input_unit, value_text, d > 0 ? d : -1, value_heading(value_kind, d), 1);
    picture.PWICLR();
    // Counts the entries really added, through both loops. With alternative 1 held back,
    // alternative 2 stands at position 1, and that is the number PWIDEF is given.
    int position = 0;
    for (const Entry& entry : first_pass) {
        ++position;
        picture.PWIADD(alternatives[static_cast<std::size_t>(entry.alternative - 1)], entry.kind);
        if (entry.alternative == d)
            picture.PWIDEF(position);
    }
    for (const Entry& entry : later) {
        if (entry.kind == 2)
            continue;
        ++position;
        picture.PWIADD(alternatives[static_cast<std::size_t>(entry.alternative - 1)], entry.kind);
        if (entry.alternative == d)
            picture.PWIDEF(position);
    }
    for (const std::string& kind : value_kinds)
        picture.PWIKND(kind);

    int chosen = read_alternative(default_index, prompt, alternatives, n, first_pass, later);
    picture.PWICLR();
    // The caller's index keeps its old value when the command was ended, so it must not be used
    // before that has been checked.
    if (!s.command_running)
        return;
    if (chosen > 0) {
        const int a = attribute(chosen);
        // Bit 16 replaces the chosen alternative by the first other one with the same ordinal. If
        // 5 has attribute 48 and ordinal 7, and 2 has ordinal 7 too, the notice for bit 32 is
        // shown and 2 is chosen: mode 1 returns 2, mode 3 returns 7. Without a partner the choice
        // stands.
        if ((a & 16) != 0) {
            const int ordinal = ordinals[static_cast<std::size_t>(chosen - 1)];
            for (int k = 1; k <= n; ++k) {
                if (k != chosen && ordinals[static_cast<std::size_t>(k - 1)] == ordinal) {
                    if ((a & 32) != 0) {
                        const std::string& text = alternatives[static_cast<std::size_t>(chosen - 1)];
                        const std::string_view name = detail::trimmed(
                            std::string_view(text).substr(0, std::min<std::size_t>(24, text.size())));
                        detail::put_message(std::string(name) + " was used");
                        detail::put_message("This is an old alternative, may be removed");
                        detail::put_message("in future versions");
                        detail::issue_message(0);
                    }
                    chosen = k;
                    break;
                }
            }
        }
    }
    const bool ordinal_mode = mode == 2 || mode == 3;
    // A chosen of 0, for a value answer, is passed on as 0 and must not be used as an index into
    // the ordinals.
    index = ordinal_mode && chosen > 0 ? ordinals[static_cast<std::size_t>(chosen - 1)] : chosen;
}

// --- NXTCOM ----------------------------------------------------------------------------

namespace {

// The step prompt once a "#" count has run out: true goes on with the file.
bool go_on_with_file(std::string_view key)
{
    State& s = state();
    const std::array<std::string, 2> choices = {"INTERACTIVE-INPUT", "DO-NEXT-FROM-FILE"};
    zantip::PictureHandOver& picture = zantip::picture();
    picture.PWIPRM(">", "?", s.log_line);
    picture.PWIALT(s.terminal_input_unit, choices, 2, "", 2, 0, 0);
    std::string line;
    int status = 0;
    picture.PWILIN(s.terminal_input_unit, line, status);
    // Status -1 returns to the terminal, 0 means that the answer must be read from the terminal
    // here, and any other status means that line already holds the answer.
    if (status == -1)
        return false;
    const char key_char = key.empty() ? '#' : key.front();
    if (status == 0) {
        vestul::WRTPRM(s.terminal_output_unit, ">");
        // End of input or a read error here means the user is not at the
        // file's side any more: back to the terminal.
        if (platform::read_line(s.terminal_input_unit, line) != platform::kIoOk)
            return false;
        const std::size_t first = line.find_first_not_of(' ');
        // A blank line accepts the default, which is to go on with the file.
        if (first == std::string::npos)
            return true;
        // The abort-line key counts anywhere in the line, the command key only as the first
        // character.
        return line.find(s.abort_line_key, first) == std::string::npos && line[first] != key_char;
    }
    const std::string word(strip(upper_copy(line)));
    if (word.size() == 1 && (word.front() == s.abort_line_key || word.front() == key_char))
        return false;
    // Only a clear match with the first choice stops the file; an unknown word or an empty one
    // goes on.
    return vestul::MATLST(word, choices, 2) != 1;
}

}  // namespace

void vestul::NXTCOM(int& index, std::string_view key, std::span<const std::string> words, int n)
{
    // Reads one command word and returns its number through index. A refused word, a help request
    // or a typed abort leaves index unchanged and the command not running, so the caller must
    // check that before acting on it.
    State& s = state();
    if (n > detail::kMaxCommandWords || n > static_cast<int>(words.size())) {
        detail::put_message("TOO MANY COMMAND WORDS");
        detail::system_error("NXTCOM");
    }
    s.command_list.clear();
    // 0 means no HELP word, a positive value the one added here, a negative value the caller's
    // own. A caller's HELP at place 3 gives -3, which no match can equal, so it is returned like
    // any other command.
    int help_word = 0;
    for (int k = 0; k < n; ++k) {
        std::string word = upper_copy(
            std::string_view(words[static_cast<std::size_t>(k)])
                .substr(0, std::min<std::size_t>(kWordWidth, words[static_cast<std::size_t>(k)].size())));
        if (help_word == 0 && detail::trimmed(word) == "HELP")
            help_word = -(k + 1);  // the caller's own HELP
        s.command_list.push_back(std::move(word));
    }
    // Added only if there are entries to show and the list has room, so the limit on command words
    // holds with HELP included.
    if (help_word == 0 && !s.help_entries.empty() && n < detail::kMaxCommandWords) {
        s.command_list.emplace_back("HELP");
        help_word = n + 1;
    }
    const int listed = static_cast<int>(s.command_list.size());
    zantip::PictureHandOver& picture = zantip::picture();

    for (;;) {
        if (s.interrupted) {
            index = -1;  // the batch run's command input has ended
            break;
        }
        end_of_command();
        // A negative count means no counting. From 3 it goes to 2, 1 and 0, and at 0 the user is
        // asked; it stays at 0, so the question comes back before each further command while the
        // count is in force.
        if (s.command_count >= 0) {
            s.command_count = std::max(s.command_count - 1, 0);
            if (s.command_count == 0 && !go_on_with_file(key))
                RETTRM();
        }
        picture.PWIPRM(key, "?", s.log_line);
        picture.PWIALT(s.terminal_input_unit, s.command_list, listed, "", -1, 0, 0);
        s.line_mode = 2;
        // Writes what is left of the command before, so that its record is out before the waiting
        // action runs and before a new word is collected.
        WRTLOG();
        if (s.at_command_start) {
            detail::hand_log_to_system();
            // The action is taken out of the state before it is called, so it runs once, and one
            // that it registers itself is kept for the next command.
            std::exchange(s.at_command_start, {})();
        }
        // Must follow WRTLOG, which sets the flag for the previous command; log_abort_key would
        // otherwise think that part of the new one is already on file.
        s.command_part_written = false;
        s.command_running = true;
        platform::StartPrintReport();  // a Stop in the print window lasts for one command

        if (TRMINP() && FRCEXT(" ")) {
            for (int k = 0; k < listed; ++k) {
                // Compares four characters, so a longer word that begins with EXIT is found as
                // well.
                if (s.command_list[static_cast<std::size_t>(k)].compare(0, 4, "EXIT") == 0) {
                    index = k + 1;
                    ECHLIN("     PROGRAM EXIT REQUESTED FROM COMMAND LINE");
                    return;
                }
            }
        }

        int help = 0;
        s.reading_command_word = true;
        GETPAR(key, help);
        s.reading_command_word = false;
        s.previous_page_answers.clear();
        if (s.parameter.empty())
            detail::system_error("NXTCOM");
        if (!s.command_running) {
            if (s.made_up_line) {
                // The ".." made up at the end of input is no command of the user's.
                detail::drop_last_parameter();
                index = -1;
                // Turned on again so that the caller sees -1 as a result to act on and not as an
                // ended command.
                s.command_running = true;
                if (!s.interrupted)
                    ECHLIN("     * FORCED EXIT FROM PROGRAM");
            }
            break;
        }
        const std::string answer = answer_text();
        if (help != 0) {
            // As in read_alternative, the last character is the help sign and the rest selects the
            // commands listed.
            const std::string_view word = std::string_view(answer).substr(0, answer.size() - 1);
            for (const std::string& command : s.command_list)
                if (word.empty() || MATWRD(word, command))
                    ECHLIN("     " + std::string(detail::trimmed(command)));
            NEWTRY(1);
            ABTCOM();
            break;
        }
        if (is_empty_answer()) {
            // Nothing was asked for: nothing goes to the log.
            detail::drop_last_parameter();
            // The parameter is dropped without NEWTRY, which outside the terminal would treat the
            // blank line as a refused answer and give up the command file.
            ABTCOM();
            break;
        }
        int match = MATLST(answer, s.command_list, listed);
        // EX or EXITX would match EXIT and end the program by mistake. The match becomes 0, so the
        // answer goes on to the ILLEGAL COMMAND branch; EXIT itself is accepted in upper or lower
        // case.
        if (match > 0 && s.command_list[static_cast<std::size_t>(match - 1)].compare(0, 4, "EXIT") == 0 &&
            !equal_no_case(answer, "EXIT")) {
            detail::put_message("EXIT command may not be abbreviated");
            detail::issue_message(1);
            match = 0;
        }
        if (match > 0 && match == help_word) {
            // With the journal off, WRTLOG below clears the log line and the waiting comments
            // without writing them, so help leaves no trace in the log. The old setting must be
            // restored after that call, not before it.
            const bool journal = s.journal;
            s.journal = false;
            s.line_mode = 0;
            s.default_switch = true;
            picture.PWIEND();
            if (!TRMNAT())
                HLPCMD();
            WRTLOG();
            s.journal = journal;
            continue;
        }
        if (match > 0) {
            index = match;
            // The log gets the full word in place of the abbreviation, so a log read again does
            // not depend on what abbreviations are unique then.
            FULLOG(s.command_list[static_cast<std::size_t>(match - 1)]);
            break;
        }
        // A word that names no command ends the attempt; the caller asks again.
        NEWTRY(1);
        show_error(match < 0 ? "NOT UNIQUE COMMAND" : "ILLEGAL COMMAND");
        ABTCOM();
        break;
    }
    // The ways out by break come through here, so the first parameter of the command starts with
    // the normal line mode and with defaults on.
    s.line_mode = 0;
    s.default_switch = true;
    picture.PWIEND();
}
