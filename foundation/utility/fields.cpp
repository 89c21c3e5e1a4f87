#include "foundation/utility/jurvak.h"

#include "foundation/numbers/fortran.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// The widest field a run-time built format of the report writer can name.
constexpr int kWidestField = 99;

// The columns first..last of the line, growing the line when it is shorter;
// empty when the columns are not a field.
std::span<char> columns(std::string& line, int first, int last)
{
    if (first < 1 || last < first)
        return {};
    if (line.size() < static_cast<std::size_t>(last))
        line.resize(static_cast<std::size_t>(last), ' ');
    return std::span<char>(line).subspan(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}

void fill_stars(std::span<char> field) { std::fill(field.begin(), field.end(), '*'); }

}  // namespace

void jurvak::PUTINT(std::string& line, int first, int last, std::int32_t value)
{
    const std::span<char> field = columns(line, first, last);
    if (field.size() > kWidestField)
        fill_stars(field);
    else
        fortran::put_i(field, value);
}

namespace {

void put_real(std::span<char> field, char form, int decimals, float value)
{
    const int width = static_cast<int>(field.size());
    // A format the run time cannot take (width or decimals out of range, an
    // unknown letter) fails the write and falls back to 1PEw.(w-7).
    const bool valid = width <= kWidestField && decimals >= 0 && decimals <= kWidestField;
    if (form == 'F' && valid) {
        fortran::put_f(field, decimals, value);
        return;
    }
    if ((form == 'E' || form == 'G') && valid) {
        if (form == 'E')
            fortran::put_e(field, decimals, value, 1);
        else
            fortran::put_g(field, decimals, value, 1);
        if (field[0] != '*')
            return;
    }
    if (width >= 7 && width <= kWidestField)
        fortran::put_e(field, width - 7, value, 1);
    else
        fill_stars(field);
}

}  // namespace

void jurvak::PUTREA(std::string& line, int first, int last, std::string_view letter, int decimals, float value)
{
    const std::span<char> field = columns(line, first, last);
    if (field.empty())
        return;
    put_real(field, letter.empty() ? ' ' : UPCHAR(letter[0]), decimals, value);
    fortran::drop_sign_of_zero(field);
}

void jurvak::SRTINT(std::span<std::int32_t> keys, std::span<std::int32_t> companion, int count, int ascending,
                    int with_companion)
{
    const bool move_companion = with_companion != 0;
    std::size_t n = count < 2 ? 0 : static_cast<std::size_t>(count);
    n = std::min(n, keys.size());
    if (move_companion)
        n = std::min(n, companion.size());
    const auto before = [ascending](std::int32_t a, std::int32_t b) { return ascending != 0 ? a < b : a > b; };
    for (std::size_t i = 1; i < n; ++i) {
        const std::int32_t key = keys[i];
        const std::int32_t partner = move_companion ? companion[i] : 0;
        std::size_t j = i;
        for (; j > 0 && before(key, keys[j - 1]); --j) {
            keys[j] = keys[j - 1];
            if (move_companion)
                companion[j] = companion[j - 1];
        }
        keys[j] = key;
        if (move_companion)
            companion[j] = partner;
    }
}

std::int32_t jurvak::INTMIN() { return -std::numeric_limits<std::int32_t>::max(); }

float jurvak::TINYRE() { return std::nextafter(FLT_MIN, 1.0f); }

void jurvak::MOVRTI(float real, std::int32_t& word) { word = std::bit_cast<std::int32_t>(real); }

void jurvak::NEGINT(std::int32_t& value)
{
    // -(-2147483648) has no 32-bit value; it stays as it is, as the
    // two's-complement negation gives.
    value = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}
