/*
 * Converts numbers to text and back. On the way out, REATXT and INTTXT let the fortran routines
 * write into a blank work field, cut the bare text out of it and pass that to justify, which
 * places it in the result. The result's size must be read before anything is written, because it
 * carries the width. On the way in there are two separate paths: TXTDBL, on which TXTINT builds,
 * reports through a status, while TextToDouble, on which TextToFloat and TextToInt build, first
 * checks the syntax with number_length and leaves the value alone on failure.
 */
#include "foundation/text/wimpel.h"

#include "foundation/numbers/fortran.h"
#include "foundation/text/chars.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace {

// The work field of REATXT: no "Pretty" text is longer than 23 characters.
constexpr int kWorkWidth = 24;
// The work field of INTTXT (I20).
constexpr int kIntegerWidth = 20;

std::size_t declared_length(const std::string& result, std::size_t when_empty)
{
    return result.empty() ? when_empty : result.size();
}

// Puts the text into a blank result of n characters by the justification's
// first character (C, R, Z for digits, anything else left) and returns the
// length. The text never runs past the result: a start before position 1
// becomes 1, and what does not fit is cut.
int justify(std::string_view text, std::string_view justification, int w, std::size_t n, bool zero_fill,
            std::string& result)
{
    const char how = justification.empty() ? 'L' : wimpel::upper(justification[0]);
    const int l = static_cast<int>(text.size());
    result.assign(n, ' ');
    int start = 1;
    int length = l;
    if (how == 'C' || how == 'R' || (how == 'Z' && zero_fill)) {
        // With w = 10 and a text of 4, C gives start 4 and R gives start 7. A text longer than w
        // would give a start below 1, hence the clamp on the next line.
        start = how == 'C' ? (w - l) / 2 + 1 : w - l + 1;
        start = std::max(start, 1);
        // A padded text counts its whole field as used, trailing blanks included; a left-justified
        // one counts only its own characters.
        length = std::max(w, start - 1 + l);
    }
    const std::size_t at = static_cast<std::size_t>(start - 1);
    if (at < n)
        result.replace(at, std::min(text.size(), n - at), text.substr(0, n - at));
    if (how == 'Z' && zero_fill && at < n) {
        // The zeros go between the sign and the digits: "-00042".
        std::fill(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(at), '0');
        // "-42" with w = 6 stands at index 3 and is first filled to "000-42". The old sign becomes
        // a zero before the new one is set, so that the order also works when both are index 0.
        if (text.front() == '-') {
            result[at] = '0';
            result[0] = '-';
        }
    }
    return std::min(length, static_cast<int>(n));
}

void write_failed(int w, std::size_t n, std::string& result, int& length)
{
    // A negative w gives no asterisks and a w beyond the result is cut to n; the rest stays blank.
    const std::size_t stars = std::min(static_cast<std::size_t>(std::max(w, 0)), n);
    result.assign(n, ' ');
    std::fill_n(result.begin(), stars, '*');
    length = static_cast<int>(stars);
}

// The "Pretty" text of a value: 1PGw.d with the sizing rules, then trailing
// fraction zeros and a zero exponent dropped. False when no field is left.
bool pretty(float value, int digits, std::size_t n, std::array<char, kWorkWidth>& work, std::string_view& text)
{
    int d = digits == 0 ? 6 : std::min(digits, 35);
    const double a = std::fabs(static_cast<double>(value));
    const bool negative = std::signbit(value);
    const int room = static_cast<int>(std::min<std::size_t>(n, kWorkWidth));
    int w = 0;
    // Zero is left out here, so it takes the fixed form. Other values from 0.1 up to 10 to the
    // power d do so too.
    bool exponent_sizing = a > 0 && (a < 0.1 || a > std::pow(10.0, d));
    if (!exponent_sizing) {
        const int s = negative ? 5 : 4;
        // In its fixed form G editing ends with four blanks in place of the exponent. They are
        // stripped later, so the field may be wider than the result: n = 8 gives w = 12 for a
        // positive value.
        w = static_cast<int>(std::min<std::size_t>(n + static_cast<std::size_t>(s), kWorkWidth));
        if (d > w - s) {
            d = w - s;
            // Fewer digits lower the limit for the fixed form, so the choice is made again: with n
            // = 4, d drops from 6 to 4 and 123456 now needs an exponent.
            exponent_sizing = a > std::pow(10.0, d);
        }
    }
    if (exponent_sizing) {
        w = room;
        // Leading digit, point and a four-character exponent take 6 columns, a minus sign one
        // more. 1234567 in n = 10 gets d = 4 and becomes "1.2346E+06".
        d = std::min(d, w - (negative ? 7 : 6));
    }
    d = std::max(d, 0);
    if (w < 1)
        return false;

    std::fill(work.begin(), work.end(), ' ');
    fortran::put_g(std::span<char>(work).last(static_cast<std::size_t>(w)), d, value, 1);

    // Tidy up: mantissa from the first non-blank to the first "E" or blank.
    const std::string_view field(work.data(), work.size());
    const std::size_t begin = field.find_first_not_of(' ');
    const std::size_t mantissa_end = std::min(field.find_first_of("E ", begin), field.size());
    std::string_view exponent = field.substr(mantissa_end);
    exponent = exponent.substr(0, std::min(exponent.find(' '), exponent.size()));
    if (exponent == "E+00")
        exponent = {};
    std::size_t end = mantissa_end;
    const std::size_t point = field.find('.', begin);
    // One digit after the point is kept: "2.50000" becomes "2.5" and "3.00000" becomes "3.0".
    // Without a point in the mantissa nothing is dropped, so zeros of a whole number survive.
    if (point < mantissa_end)
        while (end > point + 2 && field[end - 1] == '0')
            --end;
    // The exponent follows the kept mantissa in the work field itself.
    std::copy(exponent.begin(), exponent.end(), work.begin() + static_cast<std::ptrdiff_t>(end));
    // The length counts the moved exponent, so "1.50000E+10" yields "1.5E+10" and the leftovers
    // behind it are ignored. The view points into work, which must outlive it.
    text = std::string_view(work.data() + begin, end - begin + exponent.size());
    return true;
}

}  // namespace

void wimpel::REATXT(float value, std::string_view justification, std::string_view style, int digits,
                    std::string& result, int w, int& length)
{
    const std::size_t n = declared_length(result, kWorkWidth);
    std::array<char, kWorkWidth> work;
    std::string_view text;
    const char kind = style.empty() ? ' ' : upper(style[0]);
    if (kind == 'P') {
        if (!pretty(value, digits, n, work, text))
            return write_failed(w, n, result, length);
    } else if (kind == '(') {
        fortran::Edit edit;
        // The width is checked before it is used to take the tail of work, which has only 24
        // characters.
        if (!fortran::parse_edit(style, edit) || edit.width > kWorkWidth)
            return write_failed(w, n, result, length);
        std::fill(work.begin(), work.end(), ' ');
        fortran::put(std::span<char>(work).last(static_cast<std::size_t>(edit.width)), edit, value);
        const std::string_view field(work.data(), work.size());
        const std::size_t first = field.find_first_not_of(' ');
        if (first == std::string_view::npos) {
            text = {};
        } else {
            text = field.substr(first, field.find_last_not_of(' ') + 1 - first);
        }
    } else {
        return write_failed(w, n, result, length);
    }
    // Zero filling is off for reals, so Z is treated as left justification here.
    length = justify(text, justification, w, n, false, result);
}

void wimpel::INTTXT(std::int32_t value, std::string_view justification, std::string& result, int w, int& length)
{
    std::array<char, kIntegerWidth> field;
    fortran::put_i(field, value);
    const std::string_view all(field.data(), field.size());
    // An integer always writes at least one digit, so a non-blank character is found; the longest
    // text, "-2147483648", has 11 characters.
    const std::string_view text = all.substr(all.find_first_not_of(' '));
    const std::size_t n = declared_length(result,
                                          std::max<std::size_t>(static_cast<std::size_t>(std::max(w, 0)), text.size()));
    length = justify(text, justification, w, n, true, result);
}

double wimpel::TXTDBL(std::string_view text, int& status)
{
    const std::string_view field = text.substr(0, static_cast<std::size_t>(TXTLEN(text)));
    status = 0;
    if (field.empty())
        return 0.0;
    // Tested before reading, so that a text such as "abc" or "+." gives -3 and not the reader's
    // own error code.
    if (field.find_first_of("0123456789") == std::string_view::npos) {
        status = -3;
        return 0.0;
    }
    double value = 0.0;
    status = fortran::read_real(field, value);
    return status == 0 ? value : 0.0;
}

std::int32_t wimpel::TXTINT(std::string_view text, int& status)
{
    constexpr double kLimit = 2147483647.0;
    const double value = TXTDBL(text, status);
    if (status != 0)
        return 0;
    // The range is checked before the cast, which would be undefined for a value outside 32 bits.
    // -2147483648 also counts as beyond the limit and gives -2147483647.
    if (std::fabs(value) > kLimit) {
        status = -1;
        return value < 0 ? -2147483647 : 2147483647;
    }
    // 3.7 gives 3 and -3.7 gives -3, both with status -2; the cut value is still returned.
    const double whole = std::trunc(value);
    if (whole != value)
        status = -2;
    return static_cast<std::int32_t>(whole);
}

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of a strict decimal number at the start of s: sign, digits
// with at most one point, and an exponent led by E or D; 0 when there is none.
std::size_t number_length(std::string_view s)
{
    std::size_t at = 0;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        ++at;
    std::size_t digits = 0;
    while (at < s.size() && is_digit(s[at]))
        ++at, ++digits;
    if (at < s.size() && s[at] == '.') {
        ++at;
        while (at < s.size() && is_digit(s[at]))
            ++at, ++digits;
    }
    // Digits on either side of the point will do: "5." and ".5" pass, a lone "." or sign does not.
    if (digits == 0)
        return 0;
    if (at < s.size() && (wimpel::upper(s[at]) == 'E' || wimpel::upper(s[at]) == 'D')) {
        std::size_t e = at + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-'))
            ++e;
        const std::size_t first_digit = e;
        while (e < s.size() && is_digit(s[e]))
            ++e;
        // An E or D without digits spoils the whole number: "1E+" gives 0, not the length of "1".
        if (e == first_digit)
            return 0;
        at = e;
    }
    return at;
}

}  // namespace

int wimpel::TextToDouble(std::optional<std::string_view> s, double& value)
{
    if (!s || s->empty())
        return 0;
    const std::size_t length = number_length(*s);
    if (length == 0)
        return 0;
    // Leading white space has already failed in number_length; "12 " passes here and "12abc" does
    // not.
    if (!std::all_of(s->begin() + static_cast<std::ptrdiff_t>(length), s->end(), is_space))
        return 0;
    double parsed = 0.0;
    if (fortran::read_real(s->substr(0, length), parsed) != 0)
        return 0;
    // Written as a negated comparison so that a NaN is refused along with infinity and the largest
    // double itself.
    if (!(std::fabs(parsed) < 1.7976931348623157e+308))
        return 0;
    value = parsed;
    return 1;
}

int wimpel::TextToFloat(std::optional<std::string_view> s, float& value)
{
    double parsed = 0.0;
    // The limit is tested on the double, before narrowing, so the cast stays within the range of a
    // float; digits beyond its precision are rounded away.
    if (TextToDouble(s, parsed) == 0 || !(std::fabs(parsed) < 3.4028234663852886e+38))
        return 0;
    value = static_cast<float>(parsed);
    return 1;
}

int wimpel::TextToInt(std::optional<std::string_view> s, std::int32_t& value)
{
    double parsed = 0.0;
    // The test is on the value, not the spelling: "2.0" and "1E3" convert, "2.5" does not. Both
    // limits are excluded, so 2147483646 is the largest result, whereas TXTINT accepts 2147483647.
    if (TextToDouble(s, parsed) == 0 || parsed != std::trunc(parsed) || !(parsed > -2147483647.0) ||
        !(parsed < 2147483647.0))
        return 0;
    value = static_cast<std::int32_t>(parsed);
    return 1;
}
