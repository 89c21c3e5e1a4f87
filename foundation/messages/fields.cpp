// The `$` fields and the append routines of the message buffer.

#include "foundation/messages/state.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <span>
#include <string>

using zantip::detail::kBufferSize;
using zantip::detail::kWidth;
using zantip::detail::State;
using zantip::detail::state;

namespace {

bool is_mark(char c) { return c == '.' || c == 'F' || c == 'E' || c == 'G'; }

// The character at buffer position p (1-based) as the field search sees it:
// positions past the buffer and appended text hold nothing of a template.
char template_char(const State& s, int p)
{
    // Blanks outside 1..1920 let FINDLC look ahead, as with p + 1 at 1920, without bounds checks
    // of its own.
    if (p < 1 || p > kBufferSize)
        return ' ';
    const auto i = static_cast<std::size_t>(p - 1);
    return s.literal[i] ? ' ' : s.buffer[i];
}

}  // namespace

// Each call uses up a field, since FINDLC moves s.j behind it. When none is left the span stays
// empty, so callers test the letter first.
zantip::detail::Field zantip::detail::next_field()
{
    State& s = state();
    Field f;
    int line = 0;
    int column = 0;
    int width = 0;
    zantip::FINDLC(line, column, width, f.decimals, f.letter);
    if (f.letter != ' ') {
        const auto start = static_cast<std::size_t>((line - 1) * kWidth + column - 1);
        f.chars = std::span<char>(s.buffer).subspan(start, static_cast<std::size_t>(width));
    }
    return f;
}

void zantip::detail::fill_stars(std::span<char> field) { std::fill(field.begin(), field.end(), '*'); }

void zantip::FINDLC(int& line, int& column, int& width, int& decimals, char& letter)
{
    State& s = state();
    int p = s.j;
    while (p <= kBufferSize) {
        const char c = template_char(s, p);
        if (c == '$' || (is_mark(c) && template_char(s, p + 1) == '$'))
            break;
        ++p;
    }
    if (p > kBufferSize) {
        // The position stays at 1921, so later searches fail at once until s.j is set back. Only
        // the letter tells the caller; the other outputs keep their old values.
        s.j = kBufferSize + 1;
        letter = ' ';
        detail::report("FINDLC", "$$ FIELD NOT FOUND, J=", s.j);
        return;
    }
    line = (p - 1) / kWidth + 1;
    column = (p - 1) % kWidth + 1;
    int n = 0;
    while (template_char(s, p + n) == '$')
        ++n;
    int q = p + n;
    if (n > 0 && !is_mark(template_char(s, q))) {
        letter = 'I';
        width = n;
        decimals = 0;
        s.j = q;
        return;
    }
    // `$$$.$$` gives n = 3, m = 2, so width 6 with 2 decimals; n is 0 for `.$$`, of width 3.
    const char mark = template_char(s, q);
    letter = mark == '.' ? 'F' : mark;
    ++q;
    int m = 0;
    while (template_char(s, q + m) == '$')
        ++m;
    q += m;
    width = n + 1 + m;
    decimals = m;
    s.j = q;
    // Called without "NO ABORT" first, MSGILL ends the run, so a template such as `$$.$$.` stops
    // here.
    if (is_mark(template_char(s, q)))
        MSGILL("FINDLC", "$$ FIELD MAY NOT END WITH . E F G", q);
}

// Text goes left-aligned into a field of any letter; one too long gives stars instead of being
// cut.
void zantip::MSGTXT(std::string_view text)
{
    const detail::Field f = detail::next_field();
    if (f.letter == ' ') {
        MSGAPT(1, text);
        return;
    }
    const std::string_view t = detail::trimmed(text);
    if (t.size() > f.chars.size()) {
        detail::fill_stars(f.chars);
        return;
    }
    std::fill(f.chars.begin(), f.chars.end(), ' ');
    std::copy(t.begin(), t.end(), f.chars.begin());
}

void zantip::MSGAPT(int blanks, std::string_view text)
{
    State& s = state();
    MSGICK(1);
    // This comes before the test for empty text, so appending nothing to an empty buffer still
    // leaves one blank line in use.
    if (s.count == 0) {
        s.count = 1;
        detail::store_appended(1, "", 0);
    }
    const std::string_view last = detail::line_of(s, s.count);
    const int p = wimpel::TXTLEN(last);
    const std::string_view t = detail::trimmed(text);
    const int n = static_cast<int>(t.size());
    if (n == 0)
        return;
    const int start = p + std::clamp(blanks, 0, kWidth) + 1;  // S, 1-based column
    const int last_column = std::min(78 - s.nstars, kWidth);  // C
    std::string line(last.substr(0, static_cast<std::size_t>(p)));
    line.resize(static_cast<std::size_t>(start - 1), ' ');
    if (start + n - 1 <= last_column) {
        detail::store_appended(s.count, line + std::string(t), line.size());
        return;
    }
    if (start <= last_column) {
        // Cut after the last blank that still fits; the rest starts a new line.
        const std::size_t room = static_cast<std::size_t>(last_column - start + 1);
        // With last_column 78 and start 70, room is 9: of "PRESSURE TOO HIGH", "PRESSURE " stays
        // and "TOO HIGH" starts the new line.
        const std::size_t cut = t.substr(0, room).rfind(' ');
        if (cut != std::string_view::npos) {
            detail::store_appended(s.count, line + std::string(t.substr(0, cut + 1)), line.size());
            detail::put_appended_line(t.substr(cut + 1));
            return;
        }
    }
    // Reached when no blank fits or the line is already full; the current line stays as it was.
    detail::put_appended_line(t);
}
