#include "foundation/text/wimpel.h"

#include "foundation/text/chars.h"

#include <algorithm>
#include <bit>

namespace {

// The four characters from position `at`, positions beyond the text being
// blanks, packed with the first in the most significant byte.
std::uint32_t packed(std::string_view text, std::size_t at, bool upper_case)
{
    std::uint32_t word = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        char c = i < text.size() ? text[i] : ' ';
        if (upper_case)
            c = wimpel::upper(c);
        word = word << 8 | static_cast<unsigned char>(c);
    }
    return word;
}

}  // namespace

std::int32_t wimpel::CHRINT(std::string_view text) { return static_cast<std::int32_t>(packed(text, 0, false)); }

void wimpel::INTCHR(std::int32_t word, std::string& text)
{
    const auto bits = static_cast<std::uint32_t>(word);
    text.assign(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (24 - 8 * i) & 0xff);
}

void wimpel::TXTHSH(std::string_view text, int m, std::int32_t& hash)
{
    std::uint32_t value = 0;
    const std::string_view part = text.substr(0, static_cast<std::size_t>(std::max(m, 0)));
    // Group k of four characters is rotated left by k mod 32 bits; a last
    // short group is padded with blanks, also when m runs past the text.
    const std::size_t groups = (static_cast<std::size_t>(std::max(m, 0)) + 3) / 4;
    for (std::size_t k = 0; k < groups; ++k) {
        const std::uint32_t word = packed(part, 4 * k, true);
        value ^= std::rotl(word, static_cast<int>(k % 32));
    }
    hash = static_cast<std::int32_t>(value);
}
