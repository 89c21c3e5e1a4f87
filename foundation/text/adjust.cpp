/*
 * Adjusts fixed-length text in place, builds lines piece by piece and puts words in quotes. TXTADJ
 * finds the first and last non-blank positions and picks an operation by the first letters of the
 * option; the text keeps its size, and freed positions become blanks. TXTAPP works at a fill
 * position that the caller carries from call to call. TXTQUO writes to a separate result.
 */
#include "foundation/text/wimpel.h"

#include "foundation/text/chars.h"

#include <algorithm>

namespace {

using wimpel::is_blank;

bool has_lower_case(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Moves the characters f..l (1-based) of the text to start at position
// `start` and blanks every other position.
void place(std::string& text, int f, int l, int start)
{
    // The copy is needed because the old and new ranges may overlap and the fill wipes both. The
    // caller must see that start + l - f stays within the text.
    const std::string kept = text.substr(static_cast<std::size_t>(f - 1), static_cast<std::size_t>(l - f + 1));
    std::fill(text.begin(), text.end(), ' ');
    std::copy(kept.begin(), kept.end(), text.begin() + (start - 1));
}

void replace_inside(std::string& text, int f, int l, char from, char to)
{
    // Runs over characters f + 1 to l - 1, so the first and last non-blank ones stay: "-5-3-"
    // becomes "-5 3-".
    for (int i = f; i < l - 1; ++i)
        if (text[static_cast<std::size_t>(i)] == from)
            text[static_cast<std::size_t>(i)] = to;
}

// A text with a lower-case letter is left as it is. "LINEAR SET" becomes "Linear Set"; only a
// blank starts a new word, so "LI-S" becomes "Li-s".
void initials(std::string& text)
{
    if (has_lower_case(text))
        return;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!is_blank(text[i - 1]))
            text[i] = wimpel::lower(text[i]);
}

void remove_characters(std::string& text, std::string_view removed)
{
    const auto end = std::remove_if(text.begin(), text.end(),
                                    [removed](char c) { return removed.find(c) != std::string_view::npos; });
    // Blanks the tail that closing the gaps leaves over: "A-B-C" without its hyphens is "ABC" and
    // two blanks.
    std::fill(end, text.end(), ' ');
}

}  // namespace

void wimpel::TXTADJ(std::string& text, std::string_view option)
{
    const char first = option.size() > 0 ? upper(option[0]) : ' ';
    const char second = option.size() > 1 ? upper(option[1]) : ' ';
    const int n = static_cast<int>(text.size());
    const int f = TXTFNB(text);
    const int l = TXTLEN(text);

    if (first == 'U') {
        std::transform(text.begin(), text.end(), text.begin(), upper);
    } else if (first == 'L' && second == 'O') {
        std::transform(text.begin(), text.end(), text.begin(), lower);
    } else if (first == 'I') {
        initials(text);
    } else if (first == 'X' && second == ':') {
        // Trailing blanks of the option do not count, so a blank is removed only if another
        // character follows it: "X: -" removes blanks and hyphens, "X: " nothing.
        remove_characters(text, option.substr(2, static_cast<std::size_t>(std::max(TXTLEN(option) - 2, 0))));
    } else if (l == 0) {
        // The remaining options act on the non-blank part; a blank text has none.
    } else if (first == 'L' && second == 'E') {
        if (f > 1)
            place(text, f, l, 1);
    } else if (first == 'R') {
        if (l < n)
            place(text, f, l, n - (l - f));
    } else if (first == 'C') {
        // A text of 3 in 10 columns leaves 7 spare: it starts in column 4, or in 5 when the
        // option's seventh character is L.
        const int spare = n - (l - f + 1);
        int start = spare / 2 + 1;
        if (spare % 2 == 1 && option.size() > 6 && upper(option[6]) == 'L')
            ++start;
        place(text, f, l, start);
    } else if (first == '+' && second == 'H') {
        replace_inside(text, f, l, ' ', '-');
    } else if (first == '-' && second == 'H') {
        replace_inside(text, f, l, '-', ' ');
    } else if (first == '-' && second == 'T') {
        for (int i = f - 1; i < l; ++i)
            if (text[static_cast<std::size_t>(i)] == '\t')
                text[static_cast<std::size_t>(i)] = ' ';
    }
}

// With p 5, b 1 and c 3 the piece starts in column 7 and p becomes 9. p moves by c, not by the
// piece's own length, even when the piece is cut or finds no room.
void wimpel::TXTAPP(std::string& line, int& p, int b, std::string_view piece, int c)
{
    const std::size_t n = line.size();
    const std::size_t blank_from = static_cast<std::size_t>(std::clamp(p, 0, static_cast<int>(n)));
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(blank_from), line.end(), ' ');
    const long long at = static_cast<long long>(p) + b;
    if (at >= 0 && at < static_cast<long long>(n)) {
        const std::size_t room = n - static_cast<std::size_t>(at);
        const std::string_view put = piece.substr(0, std::min(room, piece.size()));
        std::copy(put.begin(), put.end(), line.begin() + at);
    }
    p = p + b + c;
}

// The text must not be a view of result, which is overwritten before body is read. Quoting keeps
// leading blanks and drops trailing ones: IT'S A becomes 'IT''S A'.
void wimpel::TXTQUO(std::string_view text, std::string& result)
{
    const std::size_t l = static_cast<std::size_t>(TXTLEN(text));
    const std::size_t f = static_cast<std::size_t>(TXTFNB(text));
    const std::string_view body = text.substr(0, l);
    const std::string_view word = l == 0 ? std::string_view{} : text.substr(f - 1, l - f + 1);
    if (is_quoted_token(word, '\'')) {
        result.assign(text);
        return;
    }
    // A word beginning with an apostrophe would be read as the start of a
    // quoted word, so it is quoted too; an inner apostrophe alone is not.
    const bool needs_quotes = body.find(' ') != std::string_view::npos || (!word.empty() && word.front() == '\'');
    if (!needs_quotes) {
        result.assign(text);
        return;
    }
    result.assign(1, '\'');
    for (char c : body) {
        result += c;
        if (c == '\'')
            result += '\'';
    }
    result += '\'';
}
