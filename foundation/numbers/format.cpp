#include "foundation/numbers/fortran.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace {

// Fields wider than this are refused (all "*"): the conversion buffers below
// are sized for it, and no layout of the system comes near it.
constexpr int kMaxWidth = 1024;

using Buffer = std::array<char, 2 * kMaxWidth + 64>;

bool stars(std::span<char> field)
{
    std::fill(field.begin(), field.end(), '*');
    return false;
}

// Right-justifies text in the field; the caller has checked that it fits.
bool right_justify(std::span<char> field, std::string_view text)
{
    const std::size_t pad = field.size() - text.size();
    std::fill_n(field.begin(), pad, ' ');
    std::copy(text.begin(), text.end(), field.begin() + static_cast<std::ptrdiff_t>(pad));
    return true;
}

int width_of(std::span<char> field)
{
    return field.size() > static_cast<std::size_t>(kMaxWidth) ? -1 : static_cast<int>(field.size());
}

// The magnitude's first `count` significant digits, correctly rounded, and
// the decimal exponent of the first one (d.ddd x 10**exponent).
void significant_digits(double magnitude, int count, char* digits, int& exponent)
{
    Buffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::scientific, count - 1);
    const char* p = buffer.data();
    digits[0] = *p++;
    if (*p == '.')
        ++p;
    for (int i = 1; i < count; ++i)
        digits[i] = *p++;
    ++p;  // 'e'
    std::from_chars(*p == '+' ? p + 1 : p, result.ptr, exponent);
}

double power_of_ten(int n)
{
    double power = 1.0;
    for (int i = 0; i < std::abs(n); ++i)
        power *= 10.0;
    return n >= 0 ? power : 1.0 / power;
}

// The number of digits before the point of G editing's fixed form for a
// magnitude m > 0 with d significant digits, or -1 for the exponent form:
// fixed when 0.1 - 0.5*10**(-d-1) <= m < 10**d - 0.5, with e digits when
// 10**(e-1) - 0.5*10**(e-d-1) <= m.
int digits_before_point(double m, int d)
{
    const double limit = power_of_ten(d);
    if (m < 0.1 * (1.0 - 0.5 / limit) || 0.5 >= limit - m)
        return -1;
    int digits = 0;
    for (int e = 1; e <= d; ++e) {
        if (m < (power_of_ten(e) - 5.0 * power_of_ten(e - d - 1)) / 10.0)
            break;
        digits = e;
    }
    return digits;
}

std::string make_text(int w, auto&& writer)
{
    std::string text(static_cast<std::size_t>(std::max(w, 0)), ' ');
    writer(std::span<char>(text));
    return text;
}

}  // namespace

bool fortran::put_i(std::span<char> field, std::int64_t value)
{
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    if (text.size() > field.size())
        return stars(field);
    return right_justify(field, text);
}

bool fortran::put_f(std::span<char> field, int d, double value)
{
    const int w = width_of(field);
    if (w < 0 || d < 0 || d + 1 > w || !std::isfinite(value))
        return stars(field);
    const double magnitude = std::fabs(value);
    // Spare the conversion of numbers whose integer part cannot fit anyway.
    if (magnitude >= std::pow(10.0, w + 1))
        return stars(field);

    Buffer buffer;
    char* const out = buffer.data();
    char* p = out;
    if (std::signbit(value))
        *p++ = '-';
    char* const digits = p;
    const auto result = std::to_chars(p, out + buffer.size(), magnitude, std::chars_format::fixed, d);
    p = result.ptr;
    if (d == 0)
        *p++ = '.';
    std::string_view text(out, static_cast<std::size_t>(p - out));
    if (text.size() > static_cast<std::size_t>(w) && d > 0 && digits[0] == '0') {
        // The leading zero of a number below 1 is optional: drop it when tight.
        std::copy_backward(out, digits, digits + 1);
        text.remove_prefix(1);
    }
    if (text.size() > static_cast<std::size_t>(w))
        return stars(field);
    return right_justify(field, text);
}

bool fortran::put_e(std::span<char> field, int d, double value, int scale)
{
    const int w = width_of(field);
    if (w < 0 || d < 0 || !std::isfinite(value))
        return stars(field);
    // The scale must leave at least one significant digit (kP with -d < k < d+2).
    if (scale <= -d || scale >= d + 2)
        return stars(field);
    const bool negative = std::signbit(value);
    const int before_point = scale > 0 ? scale : 0;
    const int after_point = scale > 0 ? d - scale + 1 : d;
    // Sign, digits, point and the four characters of the exponent; the "0" of
    // the 0.ddd form comes on top when it fits.
    const int least = (negative ? 1 : 0) + before_point + 1 + after_point + 4;
    if (least > w)
        return stars(field);

    const int count = scale > 0 ? d + 1 : d + scale;
    Buffer digit_buffer;
    char* const digits = digit_buffer.data();
    int exponent = 0;
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0) {
        std::fill_n(digits, count, '0');
    } else {
        significant_digits(magnitude, count, digits, exponent);
        exponent = exponent + 1 - scale;
    }
    if (std::abs(exponent) > 999)
        return stars(field);

    Buffer buffer;
    char* const out = buffer.data();
    char* p = out;
    if (negative)
        *p++ = '-';
    const bool leading_zero = scale <= 0 && least < w;
    if (leading_zero)
        *p++ = '0';
    if (scale > 0) {
        p = std::copy_n(digits, scale, p);
        *p++ = '.';
        p = std::copy_n(digits + scale, count - scale, p);
    } else {
        *p++ = '.';
        p = std::fill_n(p, -scale, '0');
        p = std::copy_n(digits, count, p);
    }
    const int shown = std::abs(exponent);
    if (shown <= 99) {
        *p++ = 'E';
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = static_cast<char>('0' + shown / 10);
        *p++ = static_cast<char>('0' + shown % 10);
    } else {
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = static_cast<char>('0' + shown / 100);
        *p++ = static_cast<char>('0' + shown / 10 % 10);
        *p++ = static_cast<char>('0' + shown % 10);
    }
    return right_justify(field, std::string_view(out, static_cast<std::size_t>(p - out)));
}

bool fortran::put_g(std::span<char> field, int d, double value, int scale)
{
    const int w = width_of(field);
    if (w < 0 || !std::isfinite(value))
        return stars(field);
    if (d <= 0)
        return put_e(field, d, value, scale);

    // The form is chosen after rounding to d significant digits: 99.96 in
    // G10.3 is 100. and so takes the exponent form. The range limits are
    // computed in double arithmetic, as the Fortran run time does, so values
    // within rounding of a limit fall on the same side as there.
    int before_point = 1;  // zero is written as F(w-4).(d-1)
    const double magnitude = std::fabs(value);
    if (magnitude != 0.0) {
        before_point = digits_before_point(magnitude, d);
        if (before_point < 0)
            return put_e(field, d, value, scale);
    }
    // Fixed form: F(w-4).(d-1-exponent) followed by four blanks; the scale
    // factor has no effect here.
    if (w < 4)
        return stars(field);
    if (!put_f(field.first(static_cast<std::size_t>(w - 4)), d - before_point, value))
        return stars(field);
    std::fill(field.end() - 4, field.end(), ' ');
    return true;
}

void fortran::put_a(std::span<char> field, std::string_view text)
{
    if (text.size() >= field.size()) {
        std::copy_n(text.begin(), field.size(), field.begin());
        return;
    }
    right_justify(field, text);
}

void fortran::put_x(std::span<char> field) { std::fill(field.begin(), field.end(), ' '); }

void fortran::drop_sign_of_zero(std::span<char> field)
{
    if (std::any_of(field.begin(), field.end(), [](char c) { return c >= '1' && c <= '9'; }))
        return;
    // The first minus is the value's sign unless a digit stands before it,
    // as before an exponent's sign.
    const auto sign = std::find(field.begin(), field.end(), '-');
    if (sign != field.end() && std::none_of(field.begin(), sign, [](char c) { return c == '0'; }))
        *sign = ' ';
}

std::string fortran::I(int w, std::int64_t value)
{
    return make_text(w, [&](std::span<char> field) { put_i(field, value); });
}

std::string fortran::F(int w, int d, double value)
{
    return make_text(w, [&](std::span<char> field) { put_f(field, d, value); });
}

std::string fortran::E(int w, int d, double value, int scale)
{
    return make_text(w, [&](std::span<char> field) { put_e(field, d, value, scale); });
}

std::string fortran::G(int w, int d, double value, int scale)
{
    return make_text(w, [&](std::span<char> field) { put_g(field, d, value, scale); });
}

std::string fortran::A(int w, std::string_view text)
{
    return make_text(w, [&](std::span<char> field) { put_a(field, text); });
}

std::string fortran::X(int n) { return std::string(static_cast<std::size_t>(std::max(n, 0)), ' '); }

namespace {

// A small reader over a format text that skips blanks, as Fortran does.
struct FormatReader {
    std::string_view text;
    std::size_t at = 0;

    char peek()
    {
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at >= text.size())
            return '\0';
        const char c = text[at];
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    bool number(int& value)
    {
        if (peek() < '0' || peek() > '9')
            return false;
        value = 0;
        while (peek() >= '0' && peek() <= '9') {
            value = value * 10 + (text[at++] - '0');
            if (value > kMaxWidth)
                return false;
        }
        return true;
    }
};

}  // namespace

bool fortran::parse_edit(std::string_view format, Edit& edit)
{
    FormatReader reader{format};
    Edit parsed;
    if (!reader.accept('('))
        return false;
    const std::size_t mark = reader.at;
    const bool minus = reader.accept('-');
    if (!minus)
        reader.accept('+');
    int scale = 0;
    if (reader.number(scale) && reader.accept('P')) {
        parsed.scale = minus ? -scale : scale;
        reader.accept(',');
    } else {
        reader.at = mark;
        if (minus)
            return false;
    }
    parsed.letter = reader.peek();
    if (parsed.letter != 'I' && parsed.letter != 'F' && parsed.letter != 'E' && parsed.letter != 'G')
        return false;
    ++reader.at;
    if (!reader.number(parsed.width) || parsed.width == 0)
        return false;
    if (parsed.letter == 'I') {
        if (parsed.scale != 0)
            return false;
    } else if (!reader.accept('.') || !reader.number(parsed.decimals)) {
        return false;
    }
    if (parsed.letter == 'F' && parsed.scale != 0)
        return false;
    if (!reader.accept(')') || reader.peek() != '\0')
        return false;
    edit = parsed;
    return true;
}

bool fortran::put(std::span<char> field, const Edit& edit, double value)
{
    switch (edit.letter) {
    case 'I':
        if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
            return stars(field);
        return put_i(field, static_cast<std::int64_t>(value));
    case 'F':
        return put_f(field, edit.decimals, value);
    case 'E':
        return put_e(field, edit.decimals, value, edit.scale);
    case 'G':
        return put_g(field, edit.decimals, value, edit.scale);
    default:
        return stars(field);
    }
}
