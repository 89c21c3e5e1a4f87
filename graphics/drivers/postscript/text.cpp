// Device text: font definitions and matrices, string escaping with the
// national characters, and the show procedures.

#include "graphics/drivers/postscript/state.h"

#include "graphics/drivers/common/kirodrv.h"

#include <cmath>
#include <numbers>
#include <string_view>

namespace kirops::detail {
namespace {

// One row per font, found by font number. An empty name marks an outline font, which is made from
// another row's copy. An empty copy marks a font taken straight by its PostScript name.
struct Font {
    std::string_view name;  // the PostScript font
    std::string_view copy;  // the re-encoded copy; empty for fonts used as they are
    double size;            // size factor
    double width;           // width factor
};

constexpr Font kFontTable[kFonts] = {
    {"Courier", "GfA", 1.7153, 0.87},
    {"Helvetica", "GfB", 1.3717, 0.8},
    {"Times-Roman", "GfC", 1.5106, 0.72},
    {"Times-Italic", "GfD", 1.5151, 0.72},
    {"Helvetica-Bold", "GfE", 1.3717, 0.8},
    {"Bookman-Light", "GfF", 1.4684, 0.89},
    {"Times-Bold", "GfG", 1.4684, 0.72},
    {"", "GfH", 1.3717, 0.8},  // outline of 4
    {"AvantGarde-Book", "GfI", 1.3532, 0.8},
    {"NewCenturySchlbk-Roman", "GfJ", 1.385, 0.8},
    {"Palatino-Roman", "GfK", 1.4409, 0.72},
    {"Bookman-Demi", "GfL", 1.4684, 0.94},
    {"AvantGarde-Demi", "GfM", 1.3532, 0.8},
    {"NewCenturySchlbk-Bold", "GfN", 1.385, 0.81},
    {"Palatino-Bold", "GfO", 1.4641, 0.72},
    {"", "GfP", 1.4684, 0.94},  // outline of 11
    {"", "GfQ", 1.3532, 0.8},   // outline of 12
    {"ZapfChancery-MediumItalic", "GfR", 1.7036, 0.63},
    {"Symbol", "", 1.4859, 0.71},
    {"ZapfDingbats", "", 1.3351, 1.15},
};

// The font whose copy an outline font is made from, or -1 when the font is not an outline.
int outline_base(int font)
{
    switch (font) {
    // clang-format off
    case 7: return 4;
    case 15: return 11;
    case 16: return 12;
    default: return -1;
        // clang-format on
    }
}

// Writes the re-encoding at most once while font_defined is set: font 1 gives "/Helvetica /GfB 1
// Cfont".
void define_copy(int font)
{
    State& s = state();
    if (s.font_defined[static_cast<std::size_t>(font)])
        return;
    put("/");
    put(kFontTable[font].name);
    put(" /");
    put(kFontTable[font].copy);
    put(" ");
    put_int(font);
    put("Cfont^");
    s.font_defined[static_cast<std::size_t>(font)] = true;
}

// Fonts 18 and 19 need no definition, as draw_text finds them by name.
void define_font(int font)
{
    State& s = state();
    if (font >= 18 || s.font_defined[static_cast<std::size_t>(font)])
        return;
    const int base = outline_base(font);
    if (base < 0) {
        define_copy(font);
        return;
    }
    // The base must stand in the output before MfO is given its number. Font 7 writes
    // "/Helvetica-Bold /GfE 4 Cfont" if font 4 is still undefined, then "/GfH 7 4 MfO".
    define_copy(base);
    put("/");
    put(kFontTable[font].copy);
    put(" ");
    put_int(font);
    put_int(base);
    put("MfO^");
    s.font_defined[static_cast<std::size_t>(font)] = true;
}

// Always three digits, so that a digit following in the text is not read as part of the code: 228
// becomes \344.
void put_octal(unsigned char c)
{
    put_char('\\');
    put_char(static_cast<char>('0' + ((c >> 6) & 7)));
    put_char(static_cast<char>('0' + ((c >> 3) & 7)));
    put_char(static_cast<char>('0' + (c & 7)));
}

void put_string(std::span<const unsigned char> characters)
{
    const State& s = state();
    const bool national = s.national >= 2 && s.font < 18;
    put_char('(');
    for (const unsigned char c : characters) {
        // A backslash before a line feed continues a PostScript string without adding a character.
        // The test comes before each character, so an escape is never split.
        if (state().column > 70)
            put("\\\n");
        const unsigned char shown = national ? kirodrv::national_char(s.national, c) : c;
        // A replaced character goes out in octal even if it is printable.
        if (shown != c) {
            put_octal(shown);
        } else if (c == '(' || c == ')' || c == '\\') {
            put_char('\\');
            put_char(static_cast<char>(c));
        } else if (c < 32 || c >= 127) {
            // Control characters from a user's text would break the line
            // structure; they and the upper half go out as octal codes.
            put_octal(c);
        } else {
            put_char(static_cast<char>(c));
        }
    }
    put(") ");
}

}  // namespace

void draw_text(std::span<const unsigned char> characters)
{
    State& s = state();
    // Waiting polygons and the path under way must be written before the text's own operators.
    end_pending();
    const int n = static_cast<int>(characters.size());
    const kirodrv::TextBox box = kirodrv::text_box(s.current.x, s.current.y, s.second.x, s.second.y, s.third.x,
                                                   s.third.y, n, s.width_factor, s.height_factor);
    const Point start = s.current;
    // Text that is not shown still moves the current point to its end, and the raised pen makes
    // the next text write its own start.
    if (!box.shown) {
        s.current = s.second;
        s.pen = Pen::up;
        return;
    }
    const double dx = box.dx, dy = box.dy, length = box.length, advance = box.advance;
    const double width = box.width, height = box.height, slant = box.slant;
    const double ux = s.third.x - s.current.x;
    const double uy = s.third.y - s.current.y;
    const double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    const Font& font = kFontTable[s.font];

    define_font(s.font);
    // The comparison is with the matrix last written, so small changes cannot add up unnoticed
    // beyond the tolerance.
    if (s.font != s.matrix_font || std::fabs(width - s.matrix_width) > 0.1 ||
        std::fabs(height - s.matrix_height) > 0.1 || std::fabs(slant - s.matrix_slant) > 0.01) {
        if (s.font >= 18) {
            put("/");
            put(font.name);
            put(" findfont ");
        }
        put("[");
        // The matrix is [width 0 shear height 0 0]. For font 1 with width 7, height 10 and no
        // slant, both sizes come to about 13.72, since 7 / 0.7 equals 10.
        put_real(width * font.size / 0.7, 2);
        put("0 ");
        put_real(height * font.size * slant, 2);
        put_real(height * font.size, 2);
        put("0 0] ");
        if (s.font < 18) {
            put_int(s.font);
            put("Sfont^");
        } else {
            put("makefont setfont^");
        }
        s.matrix_font = s.font;
        s.matrix_width = width;
        s.matrix_height = height;
        s.matrix_slant = slant;
    }

    const bool extra = std::fabs(s.width_factor - 0.7) > 0.01;
    // Extra space per character, zero at the factor 0.7 and negative above it. Factor 0.6, advance
    // 10 and font 1 give 0.1 * 10 * 1.3717 * 0.8, about 1.1.
    const double e = (0.7 - s.width_factor) * advance * font.size * font.width;
    if (extra)
        put_real(e, 2);
    line_break_after(60 - n);
    put_string(characters);
    line_break_after(44);
    // Text that continues earlier text writes no start point, only the turn from the last angle
    // and that angle: 45 degrees after 30 gives 15 and 30.
    if (s.pen == Pen::text) {
        put_real(angle - s.text_angle, 2);
        put_real(s.text_angle, 2);
        put(extra ? "Gax2^" : "Gtx2^");
    } else if (s.justification == 0.0) {
        put_real(angle, 1);
        put_real(start.x, 1);
        put_real(start.y, 1);
        put(extra ? "GaX^" : "GtX^");
    } else {
        // The angle goes before the factor: the procedures turn by it.
        put_real(angle, 1);
        // n characters have n - 1 gaps between them.
        if (extra)
            put_real((n - 1) * e, 1);
        put_real(s.justification, 2);
        // The gap after the last character is left out of the length: length 100, advance 10,
        // width 7 and justification 0.5 give 0.485, so the anchor lies 48.5 along the text.
        const double along = (length - advance + width) / length * s.justification;
        put_real(start.x + dx * along, 1);
        put_real(start.y + dy * along, 1);
        put(extra ? "GaxJ^" : "GtxJ^");
    }
    // The four corners of the text's parallelogram, its upper side offset by the vector from the
    // current to the third point.
    s.box.grow(start.x, start.y);
    s.box.grow(s.second.x, s.second.y);
    s.box.grow(start.x + ux, start.y + uy);
    s.box.grow(s.second.x + ux, s.second.y + uy);
    s.current = s.second;
    s.text_angle = angle;
    // Only text with justification 0 can be continued without a start point; after any other, the
    // next text writes its position.
    s.pen = s.justification == 0.0 ? Pen::text : Pen::up;
}

}  // namespace kirops::detail
