#include "foundation/numbers/fortran.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace {

constexpr int kError = fortran::kConversionError;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Walks a field and skips the blanks between its characters.
struct FieldReader {
    std::string_view text;
    std::size_t at = 0;

    char peek()
    {
        while (at < text.size() && text[at] == ' ')
            ++at;
        return at < text.size() ? text[at] : '\0';
    }
    bool at_end() { return peek() == '\0' && at >= text.size(); }
};

// Exponents beyond this give infinity or zero anyway; capping them keeps the
// arithmetic in range.
constexpr long kExponentCap = 100000;

constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

int fortran::read_real(std::string_view field, double& value, int implied_decimals)
{
    FieldReader reader{field};
    if (reader.at_end()) {
        value = 0.0;
        return 0;
    }

    // The significant digits go into a canonical "ddddde-x" text for an
    // exactly rounded conversion. Leading zeros are left out; 800 digits are
    // more than any double needs to round correctly, so later ones are dropped.
    constexpr std::size_t kKeep = 800;
    std::array<char, kKeep + 32> canonical;
    std::size_t kept = 0;
    bool negative = false;
    bool any_digit = false;
    bool point = false;
    long point_shift = 0;  // decimal exponent contributed by the digit positions

    const char sign = reader.peek();
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        ++reader.at;
    }
    for (;;) {
        const char c = reader.peek();
        if (is_digit(c)) {
            any_digit = true;
            if (kept == 0 && c == '0') {
                if (point)
                    --point_shift;
            } else if (kept < kKeep) {
                canonical[kept++] = c;
                if (point)
                    --point_shift;
            } else if (!point) {
                ++point_shift;
            }
            ++reader.at;
        } else if (c == '.' && !point) {
            point = true;
            ++reader.at;
        } else {
            break;
        }
    }
    if (!any_digit)
        return kError;
    if (!point)
        point_shift -= implied_decimals;

    long exponent = 0;
    if (!reader.at_end()) {
        char c = reader.peek();
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            ++reader.at;
            c = reader.peek();
        } else if (c != '+' && c != '-') {
            return kError;
        }
        bool exponent_negative = false;
        if (c == '+' || c == '-') {
            exponent_negative = c == '-';
            ++reader.at;
        }
        bool exponent_digit = false;
        while (is_digit(reader.peek())) {
            exponent_digit = true;
            if (exponent < kExponentCap)
                exponent = exponent * 10 + (reader.text[reader.at] - '0');
            ++reader.at;
        }
        if (!exponent_digit || !reader.at_end())
            return kError;
        if (exponent_negative)
            exponent = -exponent;
    }

    if (kept == 0) {
        value = negative ? -0.0 : 0.0;
        return 0;
    }
    const long total_exponent = exponent + point_shift;
    // The value's order of magnitude: kept digits then 10**total_exponent.
    const long magnitude = total_exponent + static_cast<long>(kept);
    if (magnitude > 400)
        return kError;
    if (magnitude < -400) {
        value = negative ? -0.0 : 0.0;
        return 0;
    }
    // Up to 15 digits are an exact double, and so is 10**k for k up to 22:
    // one multiplication or division of the two then rounds exactly as the
    // conversion of the text below does, at a fraction of its cost.
    constexpr std::size_t kExactDigits = 15;
    constexpr long kExactPower = 22;
    if (kept <= kExactDigits && total_exponent >= -kExactPower && total_exponent <= kExactPower) {
        std::uint64_t digits = 0;
        for (std::size_t i = 0; i < kept; ++i)
            digits = digits * 10 + static_cast<std::uint64_t>(canonical[i] - '0');
        const double mantissa = static_cast<double>(digits);
        const double power = kPowersOfTen[static_cast<std::size_t>(total_exponent < 0 ? -total_exponent : total_exponent)];
        const double exact = total_exponent < 0 ? mantissa / power : mantissa * power;
        value = negative ? -exact : exact;
        return 0;
    }
    std::size_t length = kept;
    canonical[length++] = 'e';
    const auto written = std::to_chars(canonical.data() + length, canonical.data() + canonical.size(), total_exponent);
    length = static_cast<std::size_t>(written.ptr - canonical.data());

    double parsed = 0.0;
    const auto result = std::from_chars(canonical.data(), canonical.data() + length, parsed);
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude > 0)
            return kError;
        parsed = 0.0;  // below the smallest double: underflow to zero
    } else if (result.ec != std::errc() || !std::isfinite(parsed)) {
        return kError;
    }
    value = negative ? -parsed : parsed;
    return 0;
}

int fortran::read_int(std::string_view field, std::int64_t& value)
{
    FieldReader reader{field};
    bool negative = false;
    const char sign = reader.peek();
    const bool signed_field = sign == '+' || sign == '-';
    if (signed_field) {
        negative = sign == '-';
        ++reader.at;
    }
    // Accumulated as a negative number, which reaches the most negative value.
    std::int64_t sum = 0;
    bool any_digit = false;
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    while (is_digit(reader.peek())) {
        const int digit = reader.text[reader.at++] - '0';
        if (sum < (kLowest + digit) / 10)
            return kError;
        sum = sum * 10 - digit;
        any_digit = true;
    }
    if (!reader.at_end() || (signed_field && !any_digit))
        return kError;
    if (!negative && sum == kLowest)
        return kError;
    value = negative ? sum : -sum;
    return 0;
}
