// The value readers: one integer, one real or one text as the next parameter.

#include "commandinput/vestul.h"
#include "commandinput/readers.h"
#include "commandinput/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"

#include <algorithm>

using vestul::detail::State;
using vestul::detail::state;

namespace {

constexpr std::size_t kDefaultWidth = 256;
constexpr std::size_t kLoggedDefault = 160;

// The trimmed copy serves the number checks and the error lines; NXTTXT checks the untrimmed
// parameter instead, because trailing blanks count in a text.
std::string answer_text() { return std::string(vestul::detail::trimmed(state().parameter)); }

void show_error(std::string_view what) { vestul::ECHLIN("   ?" + answer_text() + "?  " + std::string(what)); }

// The default shown and its hand-over to the graphics window.
void offer(std::string_view prompt, const std::string& default_text, std::string_view kind)
{
    State& s = state();
    // With defaults switched off, "?" stands in for the default and PWIVAL gets -1 instead of 0.
    s.default_text = s.default_switch ? default_text.substr(0, std::min(default_text.size(), kDefaultWidth)) : "?";
    zantip::picture().PWIPRM(prompt, "?", s.log_line);
    zantip::picture().PWIVAL(s.terminal_input_unit, s.default_text, s.default_switch ? 0 : -1, kind);
}

// Fills in what the three readers share; each adds its own take_default, check and error_lines
// before reading_cycle runs. The help lambda keeps only a view of kind_line, so that text must
// outlive the cycle; the callers pass literals.
vestul::detail::ReadingCycle cycle_for(std::string_view routine, std::string_view prompt, std::string_view kind_line,
                                       std::string end_line)
{
    vestul::detail::ReadingCycle cycle;
    cycle.routine = routine;
    cycle.prompt = prompt;
    cycle.has_default = state().default_switch;
    cycle.end_line = std::move(end_line);
    cycle.help_lines = [kind_line](bool) {
        vestul::ECHLIN("   GIVE");
        vestul::ECHLIN("       " + std::string(kind_line));
    };
    return cycle;
}

}  // namespace

// The lambdas work on local variables by reference, so the cycle must be run before this function
// returns. The caller's value changes only when reading_cycle reports success.
void vestul::NXTINT(int& value, int default_value, std::string_view prompt)
{
    const std::string shown = fortran::I(24, default_value);
    offer(prompt, shown, "Integer");
    int result = default_value;
    int status = 0;
    detail::ReadingCycle cycle = cycle_for("NXTINT", prompt, "<INTEGER>", "   END COMMAND");
    cycle.take_default = [&] {
        // Set again because a check that failed earlier may have overwritten result.
        result = default_value;
        FULLOG(shown);
    };
    cycle.check = [&] {
        result = CNVINT(answer_text(), status);
        return status == 0;
    };
    cycle.error_lines = [&] {
        // Reads the status left by the latest check, so it is meaningful only after that check has
        // run.
        show_error(status == -1   ? "TOO LARGE <INTEGER>"
                   : status == -2 ? "IS <REAL>, NOT <INTEGER>"
                                  : "ILLEGAL <INTEGER>");
    };
    if (detail::reading_cycle(cycle))
        value = result;
    // Reached on both outcomes, so that every offer is followed by one PWIEND.
    zantip::picture().PWIEND();
}

void vestul::NXTREA(float& value, float default_value, std::string_view prompt)
{
    const std::string shown = RTOTXT(default_value);
    offer(prompt, shown, "Real");
    float result = default_value;
    detail::ReadingCycle cycle = cycle_for("NXTREA", prompt, "<REAL>", "     END COMMAND");
    cycle.take_default = [&] {
        result = default_value;
        FULLOG(shown);
    };
    cycle.check = [&] {
        const std::string answer = answer_text();
        int status = 0;
        result = TXTREA(answer, status);
        if (status != 0)
            return false;
        // An answer typed with a point keeps its own spelling in the log line.
        if (answer.find('.') == std::string::npos)
            FULLOG(RTOTXT(result));  // a typed 5 is logged as 5.0
        return true;
    };
    cycle.error_lines = [] { show_error("ILLEGAL <REAL>"); };
    if (detail::reading_cycle(cycle))
        value = result;
    zantip::picture().PWIEND();
}

// The caller's text keeps its size: an answer longer than it is refused
// ("TEXT TOO LONG") and asked again, never cut or written past it.
void vestul::next_name(std::string& text, int& length, std::string_view default_text, std::string_view prompt)
{
    State& s = state();
    // The earlier setting is put back afterwards, so a caller that already keeps case is not
    // switched off.
    const bool kept = s.keep_case;
    s.keep_case = true;
    NXTTXT(text, length, default_text, prompt);
    s.keep_case = kept;
}

void vestul::NXTTXT(std::string& text, int& length, std::string_view default_text, std::string_view prompt)
{
    State& s = state();
    // Taken before text is overwritten, since its size on entry is the limit; 0 means no limit.
    const std::size_t capacity = text.size();
    std::string shown;
    wimpel::TXTQUO(detail::trimmed(default_text), shown);
    offer(prompt, shown, "Text");
    std::string result;
    bool too_long = false;
    detail::ReadingCycle cycle = cycle_for("NXTTXT", prompt, "TEXT", "     END COMMAND");
    cycle.take_default = [&] {
        // The caller gets the default without quoting, while the log line gets the form made by
        // TXTQUO. A blank default is logged as a quoted blank, because a bare one would read back
        // as a separator.
        result = std::string(detail::trimmed(default_text));
        const std::string logged = shown.substr(0, std::min(shown.size(), kLoggedDefault));
        FULLOG(detail::trimmed(logged).empty() ? std::string("' '") : logged);
    };
    cycle.check = [&] {
        // With a capacity of 8, an answer of 8 characters passes and one of 9 is refused. The flag
        // outlives the check so that error_lines can tell the reason.
        too_long = capacity > 0 && s.parameter.size() > capacity;
        if (too_long)
            return false;
        result = s.parameter;
        return true;
    };
    cycle.error_lines = [&] {
        if (too_long)
            show_error("TEXT TOO LONG");
    };
    // Only what was typed counts: a pair of apostrophes is an answer.
    cycle.empty_answer = [&s] {
        // parameter_start counts from 1 and is 0 when there is none, hence the clamp; the second
        // bound keeps substr from throwing. For the log line "SET," with start 4, the segment is
        // "," and the answer is empty; for "SET ''" it is " ''", which counts as typed.
        const auto from = static_cast<std::size_t>(std::max(s.parameter_start - 1, 0));
        const std::string_view segment = std::string_view(s.log_line).substr(std::min(from, s.log_line.size()));
        return segment.empty() || segment == "," || segment == " ";
    };
    if (detail::reading_cycle(cycle)) {
        // A typed answer counts its trailing blanks, so 'AB ' gives 3; for a default, TXTLEN sets
        // the length.
        length = static_cast<int>(result.size());
        if (s.default_taken)
            length = wimpel::TXTLEN(result);
        text = result;
        // Blank padding restores the size the caller passed in; with capacity 0 the text keeps the
        // size of the answer.
        if (capacity > 0)
            text.resize(capacity, ' ');
    }
    zantip::picture().PWIEND();
}
