// The stroke fonts: font 0 as a packed byte table, fonts 1-7 as 16-bit
// stroke words, both with national variants of twelve positions for
// languages 1-11. The tables are data (stroke_fonts.inc, made by
// fonts/make_stroke_fonts.py).

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kiro::detail::fontdata {
// One row of kStrokeFonts, found by font - 1 since font numbers start at 1. glyph_entry uses it to
// pick the glyph, and GLYPHD uses it to turn the glyph's start into a position in kStrokes.
struct StrokeFont {
    int glyph_base;      // first entry of the font's glyph widths and starts
    int language_block;  // 0: the font has no national variants
    // Codes above this, like those below 32, get glyph index 1, the same glyph as code 32.
    int last_code;
    int stroke_base;  // first stroke word of the font
};
}  // namespace kiro::detail::fontdata

#include "graphics/kernel/stroke_fonts.inc"

namespace {

namespace data = kiro::detail::fontdata;
using kiro::detail::GlyphPoint;

constexpr int kNational = 12;
constexpr int kLanguages = 11;
constexpr int kMaxDepth = 8;  // calls within calls; the tables nest one deep

int national_language(int language) { return language < 1 || language > kLanguages ? 2 : language; }

// A byte value 0-10 stands for itself, 11-15 for -1 to -5.
int grid_value(int v) { return v <= 10 ? v : 10 - v; }

// The block counts from 0, language and position from 1. Block 1, language 2, position 3 gives (1
// * 11 + 1) * 12 + 2 = 146. The language must already have passed through national_language.
std::size_t national_index(int block, int language, int position)
{
    return (static_cast<std::size_t>(block) * kLanguages + static_cast<std::size_t>(language - 1)) * kNational +
           static_cast<std::size_t>(position - 1);
}

}  // namespace

// Returns the byte position for FNTBYT, or -1 above code 255. A negative table entry is a national
// position: -5 in language 3 reads entry 2 * 12 + 5 - 1 = 28.
int kiro::detail::FNTPOS(int code, int language)
{
    if (code > 255)
        return -1;
    if (code < 32)
        code = 32;
    int start = code < 128 ? data::kFont0Low[code - 32] : data::kFont0High[code - 128];
    if (start < 0) {
        const int position = -start;
        start =
            data::kFont0Languages[static_cast<std::size_t>((national_language(language) - 1) * kNational + position - 1)];
    }
    return start;
}

int kiro::detail::FNTBYT(int n)
{
    constexpr int kBytes = static_cast<int>(std::size(data::kFont0Words)) * 2;
    if (n < 0 || n >= kBytes)
        return 0;  // reads as the end of a glyph
    // The high byte comes first: word 0x1234 yields 0x12 at the even position and 0x34 at the odd
    // one.
    const std::uint16_t word = data::kFont0Words[n / 2];
    return n % 2 == 0 ? word >> 8 : word & 255;
}

// Interprets the glyph as a small program. The top three bits of a byte are the command: 0 returns
// or ends, 1 sets x, 2 sets y, 3 sets both, 4 and above call another position.
void kiro::detail::GLYPH0(int code, int language, std::vector<GlyphPoint>& points)
{
    points.clear();
    int position = FNTPOS(code, language);
    if (position < 0)
        return;  // no glyph: a blank
    // The coordinates carry over calls and returns, because commands 1 and 2 change one and keep
    // the other.
    int x = 0;
    int y = 0;
    int returns[kMaxDepth];
    int depth = 0;
    for (;;) {
        const int byte = FNTBYT(position++);
        const int command = byte >> 5;
        const int pen = (byte >> 4) & 1;
        const int v = byte & 15;
        if (command == 0) {
            if (depth == 0)
                return;
            position = returns[--depth];
            continue;
        }
        if (command >= 4) {
            // Both bytes are consumed before the return position is saved, so decoding resumes
            // after the call. Bytes 0x83 0x10 call position 3 * 256 + 16 = 784.
            const int target = v * 256 + FNTBYT(position++);
            if (depth == kMaxDepth)
                return;
            returns[depth++] = position;
            position = target;
            continue;
        }
        if (command == 1)
            x = grid_value(v);
        else if (command == 2)
            y = grid_value(v);
        else {
            // y comes first, x from the next byte's low four bits: 0x6C 0x05 gives y = -2, x = 5,
            // pen 0.
            y = grid_value(v);
            x = grid_value(FNTBYT(position++) & 15);
        }
        points.push_back({x, y, pen});
    }
}

const std::vector<GlyphPoint>& kiro::detail::glyph0_points(int code, int language)
{
    constexpr int kFirst = 32;
    constexpr int kCodes = 256 - kFirst;
    using Glyphs = std::vector<std::vector<GlyphPoint>>;
    // Decoded once, on the first call, and never changed afterwards, so returned references stay
    // valid between calls.
    static const Glyphs glyphs = [] {
        Glyphs all(static_cast<std::size_t>(kLanguages * kCodes));
        for (int language = 1; language <= kLanguages; ++language)
            for (int code = kFirst; code < 256; ++code)
                GLYPH0(code, language, all[static_cast<std::size_t>((language - 1) * kCodes + code - kFirst)]);
        return all;
    }();
    static const std::vector<GlyphPoint> none;
    if (code > 255)
        return none;
    // As FNTPOS reads them: a control code is a blank, a language without
    // its own variants is language 2.
    const int row = national_language(language) - 1;
    const int column = std::max(code, kFirst) - kFirst;
    // Code 65 in language 3 is row 2, column 33, so entry 2 * 224 + 33 = 481.
    return glyphs[static_cast<std::size_t>(row * kCodes + column)];
}

int kiro::detail::stroke_glyph_index(int font, int code)
{
    const data::StrokeFont& f = data::kStrokeFonts[font - 1];
    if (code < 32 || code > f.last_code)
        return 1;
    if (code < 128)
        return code - 31;
    // In font 6, codes 176 and up start again at index 97, the index of code 128.
    if (font == 6)
        return code < 176 ? code - 31 : code - 79;
    // Code 160 gives 97, following 96 for code 127; codes 128 to 159 share the entries of 96 to
    // 127.
    return code - 63;
}

namespace {

// Width and first stroke word (from the font's stroke base) of a glyph.
void glyph_entry(int font, int code, int language, int& width, int& start)
{
    const data::StrokeFont& f = data::kStrokeFonts[font - 1];
    const auto entry = static_cast<std::size_t>(f.glyph_base + kiro::detail::stroke_glyph_index(font, code) - 1);
    width = data::kGlyphWidths[entry];
    start = data::kGlyphStarts[entry];
    // A negative start is a national position, and width and start are replaced together so that
    // they describe the same variant.
    if (start < 0 && f.language_block > 0) {
        const std::size_t k = national_index(f.language_block, national_language(language), -start);
        width = data::kNationalWidths[k];
        start = data::kNationalStarts[k];
    }
}

}  // namespace

int kiro::detail::glyph_width(int font, int code, int language)
{
    int width = 0;
    int start = 0;
    glyph_entry(font, code, language, width, start);
    return width;
}

// Fills points and returns the width. The top four bits of a word are the command: 0 returns or
// ends, 1 calls, 2 is a point with pen 1, anything else a point with pen 0.
int kiro::detail::GLYPHD(int font, int code, int language, std::vector<GlyphPoint>& points)
{
    points.clear();
    int width = 0;
    int start = 0;
    glyph_entry(font, code, language, width, start);
    const data::StrokeFont& f = data::kStrokeFonts[font - 1];
    const auto words = static_cast<int>(std::size(data::kStrokes));
    int position = f.stroke_base + start;
    int returns[kMaxDepth];
    int depth = 0;
    while (position >= 0 && position < words) {
        const auto word = static_cast<std::uint16_t>(data::kStrokes[position++]);
        const int command = word >> 12;
        if (command == 0) {
            if (depth == 0)
                break;
            position = returns[--depth];
            continue;
        }
        if (command == 1) {
            if (depth == kMaxDepth)
                break;
            returns[depth++] = position;
            // Call targets count from the font's stroke base, so 12 bits reach its first 4096
            // words.
            position = f.stroke_base + (word & 4095);
            continue;
        }
        // The offsets allow negative coordinates: 0x250B holds 20 and 11, giving x = 10, y = 0,
        // pen 1.
        points.push_back(
            {static_cast<int>((word >> 6) & 63u) - 10, static_cast<int>(word & 63u) - 11, command == 2 ? 1 : 0});
    }
    return width;
}

// Decodes afresh into the caller's vector, replacing its contents, instead of sharing the table
// behind glyph0_points.
void kiro::hardware_glyph(int code, int language, std::vector<GlyphPoint>& points)
{
    detail::GLYPH0(code, language, points);
}
