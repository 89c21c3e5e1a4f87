#include "foundation/numbers/fortran.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// Up to 15 digits are an exact double, and so is 10**k for k up to 22: one
// multiplication or division of the two then rounds exactly as the
// conversion of the text does, at a fraction of its cost.
constexpr std::size_t kExactDigits = 15;
constexpr long kExactPower = 22;

// digits * 10**exponent when both are exact doubles; false otherwise.
bool exact_product(std::uint64_t digits, long exponent, bool negative, double& value)
{
    if (exponent < -kExactPower || exponent > kExactPower)
        return false;
    const double mantissa = static_cast<double>(digits);
    const double power = kPowersOfTen[static_cast<std::size_t>(exponent < 0 ? -exponent : exponent)];
    const double exact = exponent < 0 ? mantissa / power : mantissa * power;
    value = negative ? -exact : exact;
    return true;
}

// Eight digit characters as their number, taken as one little-endian word:
// false when one of them is not a digit.
bool eight_digits(const char* text, std::uint64_t& number)
{
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    // A byte below '0' borrows into its top bit; one above '9' carries into it.
    if ((((word + 0x4646464646464646ull) | (word - 0x3030303030303030ull)) & 0x8080808080808080ull) != 0)
        return false;
    word -= 0x3030303030303030ull;
    word = word * 10 + (word >> 8);  // pairs of digits in the low byte of each 16 bits
    constexpr std::uint64_t kLowPairs = 0x000000FF000000FFull;
    word = ((word & kLowPairs) * (100 + (1000000ull << 32)) + ((word >> 16) & kLowPairs) * (1 + (10000ull << 32))) >> 32;
    number = word;
    return true;
}

// The layout interface files and the model generators write, 1PE16.8:
// "-d.ddddddddE+xx" after the blanks, its eight fraction digits read at once.
bool read_e_layout(const char* at, const char* end, double& value)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    bool negative = false;
    if (at < end && (*at == '-' || *at == '+')) {
        negative = *at == '-';
        ++at;
    }
    constexpr std::ptrdiff_t kLength = 14;  // d.ddddddddE+xx
    std::uint64_t fraction = 0;
    if (end - at != kLength || !is_digit(at[0]) || at[1] != '.' || !eight_digits(at + 2, fraction) || at[10] != 'E' ||
        (at[11] != '+' && at[11] != '-') || !is_digit(at[12]) || !is_digit(at[13]))
        return false;
    const std::uint64_t digits = static_cast<std::uint64_t>(at[0] - '0') * 100000000u + fraction;
    const long exponent = (at[12] - '0') * 10 + (at[13] - '0');
    return exact_product(digits, (at[11] == '-' ? -exponent : exponent) - 8, negative, value);
}

// The form files and commands nearly always hold, read in one pass: blanks
// only around the number, a sign, at most kExactDigits significant digits
// with or without a point, and an exponent (a letter, a sign or both, then
// digits) that leaves 10**k within kExactPower. false for anything else,
// which the general reading takes, errors included; value is then untouched.
bool read_plain(std::string_view field, double& value, int implied_decimals)
{
    const char* at = field.data();
    const char* const end = at + field.size();
    while (at < end && *at == ' ')
        ++at;
    if (read_e_layout(at, end, value))
        return true;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-')) {
        negative = *at == '-';
        ++at;
    }
    std::uint64_t digits = 0;
    std::size_t significant = 0;
    bool any_digit = false;
    bool point = false;
    long shift = 0;
    for (; at < end; ++at) {
        const char c = *at;
        if (is_digit(c)) {
            any_digit = true;
            if (significant > 0 || c != '0') {
                if (++significant > kExactDigits)
                    return false;
                digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            }
            if (point)
                --shift;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit)
        return false;
    if (!point)
        shift -= implied_decimals;

    long exponent = 0;
    if (at < end && *at != ' ') {
        const bool letter = *at == 'E' || *at == 'e' || *at == 'D' || *at == 'd';
        if (letter)
            ++at;
        bool exponent_negative = false;
        if (at < end && (*at == '+' || *at == '-')) {
            exponent_negative = *at == '-';
            ++at;
        } else if (!letter) {
            return false;  // neither a letter nor a sign begins an exponent
        }
        // Four digits at most here: a longer exponent goes the general way.
        const char* const first = at;
        while (at < end && is_digit(*at) && at - first < 4) {
            exponent = exponent * 10 + (*at - '0');
            ++at;
        }
        if (at == first)
            return false;
        if (exponent_negative)
            exponent = -exponent;
    }
    for (; at < end; ++at)
        if (*at != ' ')
            return false;

    if (significant == 0) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    return exact_product(digits, exponent + shift, negative, value);
}

}  // namespace

int fortran::read_real(std::string_view field, double& value, int implied_decimals)
{
    if (read_plain(field, value, implied_decimals))
        return 0;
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
