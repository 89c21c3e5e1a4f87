// The CGM driver: the element model, the clear-text encoder, the metafile
// header, pictures, attributes written on change, polylines, markers,
// polygons, colour tables and text.

#include "graphics/drivers/cgm/drv035.h"

#include "graphics/drivers/common/kirodrv.h"
#include "graphics/kernel/kiro.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kirocgm {
namespace {

// Stored as the status when the byte writer returns a count other than the buffer's length.
// Failures in the clear text keep the status that the line writer gave instead.
constexpr int kWriteError = 38;
// A threshold, not a capacity: put_bytes appends a whole element first and then compares, so the
// buffer can grow well past this before it is written.
constexpr std::size_t kBufferSize = 288;
// Points collected before draw_to writes a polyline out early. The count includes the starting
// point, so a fresh line reaches it after 127 draws.
constexpr std::size_t kPolylinePoints = 128;
constexpr int kCapabilityB = 1067;
// These three values are the ones open_metafile accepts as the encoding option, so they can't be
// renumbered freely.
constexpr int kCharacter = 2;
constexpr int kBinary = 3;
constexpr int kClearText = 4;

// --- Element model ----------------------------------------------------------------

struct Point {
    double x = 0.0;
    double y = 0.0;
};
// The clear text writes the name, the other two encodings the number, so the two must denote the
// same choice wherever an Enum is built.
struct Enum {
    std::string name;
    int value = 0;
};
// Components must lie in 0 to 255: the binary encoder keeps the low byte of each and the character
// encoder the low 8 bits.
struct Colour {
    int r = 0, g = 0, b = 0;
};
struct Text {
    std::string text;
};
// A list held as one parameter. The clear text packs it eight to a line, whereas separate int
// parameters take a line each.
struct Indices {
    std::vector<int> values;
};
struct Float {  // a real the binary encoding writes as a 32-bit IEEE number
    double value = 0.0;
};
using Param = std::variant<int, double, Point, Enum, Colour, Text, Indices, Float>;

struct Element {
    const char* name;  // the clear-text name
    // The type of each parameter picks its format, so 1 and 1.0 are not interchangeable here: in
    // binary an int takes 16 bits and a double 32 bits of fixed point.
    std::vector<Param> params;
};

// --- State --------------------------------------------------------------------------

struct Written {  // attributes as the metafile has them
    int line_type = 1, line_colour = 1, marker_type = 3, marker_colour = 1;
    int font = 1, text_colour = 1, charset = 0, interior = 1, fill_colour = 1, hatch = 1, pattern = 1;
    // No real pattern size is negative, so -1 makes the first pattern fill write its size.
    std::array<int, 2> pattern_size = {-1, -1};
    // set_real takes a negative value as not yet written, which forces out the first marker size
    // and the first character height.
    double line_width = 1.0, marker_size = -1.0, char_height = -1.0;
    double spacing = 0.0, expansion = 1.0;
    // The up vector's x and y, then the base vector's x and y, both of unit length.
    std::array<double, 4> orientation = {0.0, 1.0, 1.0, 0.0};
};

// With the pen up, the next draw starts a new polyline at the current point; while drawing, it
// extends the pending one.
enum class Pen { up, drawing };

// All methods share this one record. Instructions change the wanted attributes and collect mapped
// points; drawing compares the wanted values with those in 'written', emits the differences and
// then the primitive. The binary and character encodings gather in 'out', while the clear text
// goes straight to the unit.
struct State {
    bool open = false;
    int fd = 1;  // the descriptor; in the clear text the unit
    int encoding = kClearText;
    // The first failure stays here and stops further writing until the next open replaces the
    // whole state.
    int status = 0;
    std::string out;
    bool metric = true;
    // The smaller side of the VDC extent. Marker sizes, pattern cells and raster cells are all
    // fractions of it.
    double S = 1.0;
    // The coefficients map_point applies: x becomes ax * x + bx, and y becomes ay * y + by.
    double ax = 1.0, bx = 0.0, ay = 1.0, by = 0.0;
    std::array<double, 4> viewport = {1.0, 0.5, 1.0, 0.5};
    std::array<double, 4> window = {1.0, 0.5, 1.0, 0.5};
    // Text placement uses all three: the string starts at 'current', ends at 'second', and 'third'
    // gives its up direction and height.
    Point current, second, third;
    std::vector<Point> points;  // the pending polyline or polygon
    Pen pen = Pen::up;
    bool in_polygon = false;
    // 'national' follows the instructions, while 'open_national' keeps the value written in the
    // metafile defaults, to which the character set returns at every new picture.
    int colour = 1, line_type = 1, national = 0, open_national = 0, font = 1;
    double line_width = 1.0, marker_size = 0.0, width_factor = 1.0, height_factor = 1.0;
    int interior_bank = 0, interior_kind = 0;
    double wv = 27.0, hv = 19.0;                     // the VDC extent
    int cells_x = 512, cells_y = 512;                // pattern cells across and up the extent's smaller side
    // Kept in cells and indexed by interior style minus 3, so that begin_polygon can give the size
    // of a pattern defined earlier.
    std::array<std::array<int, 2>, 8> user_sizes{};  // width and height of the user patterns
    std::array<int, 24> predefined_pair{};           // 1 + the colour pair each predefined pattern has; 0 none
    struct PendingPattern {
        int index = 0, width = 0, height = 0;
        std::vector<int> cells;
    };
    std::optional<PendingPattern> pattern;  // a user pattern awaiting its further pieces
    Written written;
    Colour background{0, 0, 0};
    int picture = 0;
    // Holding a value, even an empty string, means that elements are being collected for the
    // defaults. The character encoding uses it too; the clear text does not.
    std::optional<std::string> defaults;  // binary: the elements the defaults replacement holds
};

State g_state;

// --- Clear-text encoder --------------------------------------------------------------

void write_buffer()
{
    State& s = g_state;
    if (s.out.empty())
        return;
    if (s.status == 0 && kiro::WriteChars(s.fd, s.out) != static_cast<int>(s.out.size()))
        s.status = kWriteError;
    // Cleared even after a failure, since the bytes can't be written any more and would otherwise
    // pile up with each further element.
    s.out.clear();
}

// One formatted record of the clear text, on the plot file's unit. After a
// failure nothing more is written: a file with a hole is worse than one that
// stops.
void put_line(const std::string& line)
{
    State& s = g_state;
    if (s.status != 0)
        return;
    if (const int status = platform::write_line(s.fd, line); status != platform::kIoOk)
        s.status = status;
}

std::string fixed(const char* format, double v)
{
    // A NaN or an infinity would be printed as a word, which is no number in the clear text, so
    // zero stands in for it.
    if (!std::isfinite(v))
        v = 0.0;
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string integer(int width, int v)
{
    char text[32];
    // The width is a minimum: shorter numbers are padded on the left, longer ones are printed in
    // full.
    std::snprintf(text, sizeof text, "%*d", width, v);
    return text;
}

// Writes the element's name on one line, its parameters on lines of their own and a closing
// semicolon. MF_Version with parameter 1 thus takes three lines. The Beg and End elements of the
// defaults need no special care here: they are written by name like the rest.
void encode_clear_text(const Element& e)
{
    put_line(std::string(" ") + e.name);
    for (const Param& p : e.params) {
        if (const int* i = std::get_if<int>(&p)) {
            put_line("    " + integer(6, *i));
        } else if (const double* r = std::get_if<double>(&p)) {
            put_line("    " + fixed("%11.5f", *r));
        } else if (const Point* q = std::get_if<Point>(&p)) {
            put_line("    (" + fixed("%11.5f", q->x) + "," + fixed("%11.5f", q->y) + ")");
        } else if (const Enum* n = std::get_if<Enum>(&p)) {
            put_line("    " + n->name);
        } else if (const Colour* c = std::get_if<Colour>(&p)) {
            put_line("    " + integer(3, c->r) + "," + integer(3, c->g) + "," + integer(3, c->b));
        } else if (const Text* t = std::get_if<Text>(&p)) {
            put_line("    \"" + t->text + "\"");
        } else if (const Float* f = std::get_if<Float>(&p)) {
            put_line("    " + fixed("%11.5f", f->value));
        } else if (const Indices* l = std::get_if<Indices>(&p)) {
            // Eight indices to a line, the last line holding what is left; an empty list writes no
            // line.
            for (std::size_t k = 0; k < l->values.size(); k += 8) {
                std::string line = "  ";
                for (std::size_t j = k; j < std::min(k + 8, l->values.size()); ++j)
                    line += "  " + integer(6, l->values[j]);
                put_line(line);
            }
        }
    }
    put_line(" ;");
}

// --- Binary encoder -------------------------------------------------------------------

struct Code {
    const char* name;
    int element_class;
    int id;
};
constexpr std::array<Code, 37> kCodes = {{
    {"Beg_MF", 0, 1},        {"End_MF", 0, 2},         {"BegPic", 0, 3},        {"BegPicBody", 0, 4},
    {"EndPic", 0, 5},        {"MF_Version", 1, 1},     {"MF_Desc", 1, 2},       {"VDC_Type", 1, 3},
    {"INTEGER_Prec", 1, 4},  {"REAL_Prec", 1, 5},      {"INDEX_Prec", 1, 6},    {"ColrPrec", 1, 7},
    {"ColrIndexPrec", 1, 8}, {"MaxColrIndex", 1, 9},   {"ColrValueExt", 1, 10}, {"MF_ElemList", 1, 11},
    {"MF_Defaults", 1, 12},  {"CharSetList", 1, 14},   {"ScaleMode", 2, 1},     {"MarkerSizeMode", 2, 4},
    {"VDC_Ext", 2, 6},       {"BackColr", 2, 7},       {"VDC_RealPrec", 3, 2},  {"Line", 4, 1},
    {"Marker", 4, 3},        {"Text", 4, 4},           {"Polygon", 4, 7},       {"LineType", 5, 2},
    {"LineWidth", 5, 3},     {"LineColr", 5, 4},       {"MarkerType", 5, 6},    {"MarkerSize", 5, 7},
    {"MarkerColr", 5, 8},    {"TextFontIndex", 5, 10}, {"TextPrec", 5, 11},     {"CharExpan", 5, 12},
    {"CharSpace", 5, 13},
}};
// clang-format off
constexpr std::array<Code, 12> kMoreCodes = {{
    {"PatTable", 5, 32},  {"PatSize", 5, 33},    {"CellArray", 4, 9},
    {"TextColr", 5, 14},  {"CharHeight", 5, 15}, {"CharOri", 5, 16},  {"CharSetIndex", 5, 19},
    {"IntStyle", 5, 22},  {"FillColr", 5, 23},   {"HatchIndex", 5, 24}, {"PatIndex", 5, 25},
    {"ColrTable", 5, 34},
}};
// clang-format on

Code code_of(const char* name)
{
    for (const auto* table : {kCodes.data(), kMoreCodes.data()}) {
        // The loop sees bare pointers, which carry no length, so the table's size is found again
        // by comparing addresses.
        const std::size_t n = table == kCodes.data() ? kCodes.size() : kMoreCodes.size();
        for (std::size_t k = 0; k < n; ++k)
            if (std::string_view(table[k].name) == name)
                return table[k];
    }
    return {name, 0, 0};
}

// Most significant byte first. The conversion keeps the low 16 bits, so -1 becomes ff ff, and
// put_fixed can pass fractions up to 65535 through the same call.
void put16(std::string& out, int v)
{
    const auto u = static_cast<std::uint16_t>(v);
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 255u);
}

// A real as 32-bit fixed point: the whole part rounded down, then the
// fraction in 1/65536.
void put_fixed(std::string& out, double v)
{
    if (!std::isfinite(v))
        v = 0.0;
    // Limits the value to what 16 whole bits with a sign and 16 fraction bits can hold; larger
    // values stick at the end of the range instead of wrapping round.
    v = std::clamp(v, -32768.0, 32767.99998);
    // Rounding down keeps the fraction positive for negative values too: -1.25 becomes whole -2
    // and fraction 0.75, which is 49152 of 65536.
    const double whole = std::floor(v);
    // A fraction just below 1 can round to 65536, which put16 would cut to 0 and so lose almost a
    // whole unit; the cap at 65535 prevents that.
    const auto fraction = static_cast<int>(std::min(std::floor((v - whole) * 65536.0 + 0.5), 65535.0));
    put16(out, static_cast<int>(whole));
    put16(out, fraction);
}

// Strings the parameters together with no separators or type marks. A reader tells them apart by
// the element and by the precisions in the metafile header, so the widths here and the header must
// agree.
std::string binary_parameters(const Element& e)
{
    std::string data;
    for (const Param& p : e.params) {
        if (const int* i = std::get_if<int>(&p)) {
            put16(data, *i);
        } else if (const double* r = std::get_if<double>(&p)) {
            put_fixed(data, *r);
        } else if (const Point* q = std::get_if<Point>(&p)) {
            put_fixed(data, q->x);
            put_fixed(data, q->y);
        } else if (const Enum* n = std::get_if<Enum>(&p)) {
            put16(data, n->value);
        } else if (const Colour* c = std::get_if<Colour>(&p)) {
            // One byte a component, as the colour precision of 8 bits in the header announces.
            data += static_cast<char>(c->r);
            data += static_cast<char>(c->g);
            data += static_cast<char>(c->b);
        } else if (const Text* t = std::get_if<Text>(&p)) {
            // A single length byte precedes the characters. The cap of 254 stays clear of 255,
            // which in the binary encoding introduces a long string.
            const std::size_t n = std::min<std::size_t>(t->text.size(), 254);
            data += static_cast<char>(n);
            data += t->text.substr(0, n);
        } else if (const Indices* l = std::get_if<Indices>(&p)) {
            for (const int v : l->values)
                put16(data, v);
        } else if (const Float* f = std::get_if<Float>(&p)) {
            const auto single = static_cast<float>(f->value);
            std::uint32_t bits = 0;
            // Copies the bit pattern of the float without converting it; the two halves then go
            // out high half first, whatever the machine's byte order.
            std::memcpy(&bits, &single, sizeof bits);
            put16(data, static_cast<int>(bits >> 16));
            put16(data, static_cast<int>(bits & 0xffffu));
        }
    }
    return data;
}

// The command header, then the data: the short form below 31 bytes, else
// the long form, in partitions of at most 32766 bytes; an odd length gets
// one padding byte.
std::string binary_element(int element_class, int id, const std::string& data)
{
    std::string out;
    // The class occupies the bits from 12 up, the id those from 5 up, and the low five are left
    // for the length. LineType, class 5 and id 2, with two bytes of data gives 0x5000 + 0x40 + 2 =
    // 0x5042.
    const int head = element_class << 12 | id << 5;
    if (data.size() < 31) {
        put16(out, head | static_cast<int>(data.size()));
        out += data;
        // The padding byte keeps the next header on an even offset. It is not counted in the
        // length already written.
        if (data.size() % 2 != 0)
            out += '\0';
        return out;
    }
    // A length of 31 in the header is the mark of the long form, which is why the short form has
    // to stop at 30 bytes.
    put16(out, head | 31);
    constexpr std::size_t kPartition = 32766;
    // The partition size is even, so only the last partition can need padding. 40000 bytes go as
    // 32766 and then 7234.
    for (std::size_t at = 0; at < data.size(); at += kPartition) {
        const std::size_t n = std::min(kPartition, data.size() - at);
        const bool more = at + n < data.size();
        // Bit 15 of the partition header says that another partition follows, and the low 15 bits
        // hold this one's length.
        put16(out, static_cast<int>(n) | (more ? 0x8000 : 0));
        out += data.substr(at, n);
        if (n % 2 != 0)
            out += '\0';
    }
    return out;
}

// Elements are appended whole and the buffer is tested afterwards, so one element is never split
// between two writes.
void put_bytes(const std::string& bytes)
{
    State& s = g_state;
    s.out += bytes;
    if (s.out.size() >= kBufferSize)
        write_buffer();
}

// The elements between BegMF_Defaults and EndMF_Defaults are held and
// written as the parameters of one MF_Defaults element. encoded(e) is an
// element's encoding, defaults(held) the MF_Defaults element, and 'end'
// follows an element written on its own.
template <typename Encode, typename Defaults>
void put_holding_defaults(const Element& e, Encode encoded, Defaults defaults, std::string_view end)
{
    State& s = g_state;
    const std::string_view name = e.name;
    if (name == "BegMF_Defaults") {
        // From here to the matching end, elements collect in this string instead of the output.
        // The opening element itself leaves no bytes.
        s.defaults.emplace();
        return;
    }
    if (name == "EndMF_Defaults") {
        // The held bytes have to be complete before they go out, because the binary header in
        // front of them states their length.
        const std::string held = s.defaults.value_or("");
        s.defaults.reset();
        put_bytes(defaults(held));
        return;
    }
    // Held elements are joined without 'end', since they are parameters of the enclosing element
    // and not records of their own.
    if (s.defaults)
        *s.defaults += encoded(e);
    else
        put_bytes(encoded(e) + std::string(end));
}

// Elements follow each other with no terminator, as each header carries its own length.
void encode_binary(const Element& e)
{
    put_holding_defaults(
        e,
        [](const Element& element) {
            const Code c = code_of(element.name);
            return binary_element(c.element_class, c.id, binary_parameters(element));
        },
        [](const std::string& held) {
            const Code c = code_of("MF_Defaults");
            return binary_element(c.element_class, c.id, held);
        },
        "");
}

// --- Character encoder ------------------------------------------------------------------

// The opcode bytes of each element: one byte from column 2 for the
// primitives, else a byte from column 3 naming the group and one from
// column 2 naming the element within it.
struct CharCode {
    const char* name;
    std::uint8_t first;
    std::uint8_t second;  // 0: a one-byte opcode
};
constexpr std::array<CharCode, 50> kCharCodes = {{
    {"Beg_MF", 0x30, 0x20},        {"End_MF", 0x30, 0x21},
    {"BegPic", 0x30, 0x22},        {"BegPicBody", 0x30, 0x23},
    {"EndPic", 0x30, 0x24},        {"MF_Version", 0x31, 0x20},
    {"MF_Desc", 0x31, 0x21},       {"VDC_Type", 0x31, 0x22},
    {"INTEGER_Prec", 0x31, 0x23},  {"REAL_Prec", 0x31, 0x24},
    {"INDEX_Prec", 0x31, 0x25},    {"ColrPrec", 0x31, 0x26},
    {"ColrIndexPrec", 0x31, 0x27}, {"MaxColrIndex", 0x31, 0x28},
    {"MF_ElemList", 0x31, 0x29},   {"MF_Defaults", 0x31, 0x2a},
    {"CharSetList", 0x31, 0x2c},   {"ColrValueExt", 0x31, 0x2f},
    {"ScaleMode", 0x32, 0x20},     {"MarkerSizeMode", 0x32, 0x23},
    {"VDC_Ext", 0x32, 0x25},       {"BackColr", 0x32, 0x26},
    {"VDC_RealPrec", 0x33, 0x21},  {"Line", 0x20, 0},
    {"Marker", 0x22, 0},           {"Text", 0x23, 0},
    {"Polygon", 0x26, 0},          {"CellArray", 0x28, 0},
    {"LineType", 0x35, 0x21},      {"LineWidth", 0x35, 0x22},
    {"LineColr", 0x35, 0x23},      {"MarkerType", 0x35, 0x25},
    {"MarkerSize", 0x35, 0x26},    {"MarkerColr", 0x35, 0x27},
    {"TextFontIndex", 0x36, 0x21}, {"TextPrec", 0x36, 0x22},
    {"CharExpan", 0x36, 0x23},     {"CharSpace", 0x36, 0x24},
    {"TextColr", 0x36, 0x25},      {"CharHeight", 0x36, 0x26},
    {"CharOri", 0x36, 0x27},       {"CharSetIndex", 0x36, 0x2a},
    {"IntStyle", 0x37, 0x21},      {"FillColr", 0x37, 0x22},
    {"HatchIndex", 0x37, 0x23},    {"PatIndex", 0x37, 0x24},
    {"PatTable", 0x37, 0x2b},      {"PatSize", 0x37, 0x2c},
    {"ColrTable", 0x39, 0x20},     {"", 0, 0},
}};

// Returns one or two opcode bytes, or an empty string for a name the table lacks.
std::string char_opcode(std::string_view name)
{
    for (const CharCode& c : kCharCodes) {
        if (name != c.name)
            continue;
        std::string out(1, static_cast<char>(c.first));
        if (c.second != 0)
            out += static_cast<char>(c.second);
        return out;
    }
    return {};
}

// The basic integer format: bytes from columns 4 to 7, most significant
// first; bit 5 of each says that another byte follows; the first byte holds
// the sign in bit 4 and 4 bits of the magnitude, every further byte 5.
// A real's first byte gives up one more bit (bit 3, exponent follows, always
// 0 here) and holds 3.
void put_basic(std::string& out, long long value, int first_bits)
{
    const bool negative = value < 0;
    // Negating in unsigned arithmetic avoids the overflow that negating the most negative signed
    // value would cause.
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    int further = 0;
    // Finds the fewest further bytes that leave the top part within the first byte. For 100 with 4
    // first bits one further byte is enough: the top is 3 and the rest 4, giving 0x63 and 0x44.
    // Zero needs none and is the single byte 0x40.
    while ((magnitude >> (first_bits + 5 * further)) != 0)
        ++further;
    const unsigned long long top = magnitude >> (5 * further);
    out += static_cast<char>(0x40 | (further > 0 ? 0x20 : 0) | (negative ? 0x10 : 0) | static_cast<int>(top));
    for (int k = further - 1; k >= 0; --k) {
        const auto bits = static_cast<int>((magnitude >> (5 * k)) & 31u);
        out += static_cast<char>(0x40 | (k > 0 ? 0x20 : 0) | bits);
    }
}

void put_char_integer(std::string& out, long long value) { put_basic(out, value, 4); }

// Exponents are forbidden and the default exponent is -16: a real is the
// integer nearest to value * 65536.
long long char_real_units(double value)
{
    if (!std::isfinite(value))
        value = 0.0;
    return static_cast<long long>(std::clamp(std::round(value * 65536.0), -2147483647.0, 2147483647.0));
}

void put_char_real(std::string& out, double value) { put_basic(out, char_real_units(value), 3); }

// A direct colour as a bit stream of 6 bits a byte: the red, green and blue
// bits of each of the 8 bit positions in turn, most significant first.
void put_char_colour(std::string& out, const Colour& c)
{
    std::uint32_t stream = 0;
    for (int bit = 7; bit >= 0; --bit) {
        stream = stream << 3 |
                 static_cast<std::uint32_t>(((c.r >> bit) & 1) << 2 | ((c.g >> bit) & 1) << 1 | ((c.b >> bit) & 1));
    }
    for (int k = 3; k >= 0; --k)
        out += static_cast<char>(0x40 | ((stream >> (6 * k)) & 63u));
}

// Returns the opcode followed by the parameters, each in the format its type calls for. The caller
// adds the line end, so that elements held for the defaults stay free of it.
std::string character_element(const Element& e)
{
    std::string out = char_opcode(e.name);
    const std::string_view name = e.name;
    if (name == "Beg_MF")
        out += "\x1b\\";  // ESC backslash between the opcode and the metafile's name
    // Point lists go incrementally: the first point whole, each further one
    // as its step from the one before, both as held in the encoding, so that
    // the steps add up to each point without their roundings piling up.
    const bool incremental = name == "Line" || name == "Polygon";
    // Empty until the first point is written, which is how that point comes to be written whole.
    std::optional<std::pair<long long, long long>> previous;
    for (const Param& p : e.params) {
        if (const int* i = std::get_if<int>(&p)) {
            put_char_integer(out, *i);
        } else if (const double* r = std::get_if<double>(&p)) {
            put_char_real(out, *r);
        } else if (const Point* q = std::get_if<Point>(&p)) {
            // Steps are differences of already rounded units. For x at 0.1 and 0.2 the units are
            // 6554 and 13107, so the step is 6553 and the sum is exact; rounding the step by
            // itself would give 6554 and end one unit off.
            const std::pair<long long, long long> units{char_real_units(q->x), char_real_units(q->y)};
            if (incremental && previous) {
                put_basic(out, units.first - previous->first, 3);
                put_basic(out, units.second - previous->second, 3);
            } else {
                put_basic(out, units.first, 3);
                put_basic(out, units.second, 3);
            }
            // Elements that are not point lists, such as CharOri or CellArray, leave 'previous'
            // empty, so each of their points goes out whole.
            if (incremental)
                previous = units;
        } else if (const Enum* n = std::get_if<Enum>(&p)) {
            put_char_integer(out, n->value);
        } else if (const Colour* c = std::get_if<Colour>(&p)) {
            put_char_colour(out, *c);
        } else if (const Text* t = std::get_if<Text>(&p)) {
            // The texts hold no control characters, so no escape ends a
            // string early.
            out += "\x1bX";
            // The same limit as in the binary encoding, so a long text is cut at the same
            // character in both.
            out += t->text.substr(0, 254);
            out += "\x1b\\";
        } else if (const Indices* l = std::get_if<Indices>(&p)) {
            for (const int v : l->values)
                put_char_integer(out, v);
        } else if (const Float* f = std::get_if<Float>(&p)) {
            put_char_real(out, f->value);
        }
    }
    return out;
}

// The defaults element is its opcode with the held elements straight after it. Unlike the binary
// form it carries no length. A line end closes it, as it does elements on their own.
void encode_character(const Element& e)
{
    put_holding_defaults(
        e, character_element, [](const std::string& held) { return char_opcode("MF_Defaults") + held + '\n'; }, "\n");
}

// Every element of the metafile passes through here, so the drawing code need not know the
// encoding, except for the precisions and the element list in the header.
void emit(const Element& e)
{
    if (g_state.encoding == kBinary)
        encode_binary(e);
    else if (g_state.encoding == kCharacter)
        encode_character(e);
    else
        encode_clear_text(e);
}

// --- Mapping --------------------------------------------------------------------------

void compute_mapping()
{
    State& s = g_state;
    kirodrv::Mapping mapping;
    // When the frames give no mapping, the coefficients in force stay as they are.
    if (!kirodrv::map_frame(s.window, s.viewport, s.S, mapping))
        return;
    s.ax = mapping.kx;
    s.bx = mapping.x0;
    s.ay = mapping.ky;
    s.by = mapping.y0;
}

// Points are mapped as they arrive, so a later change of window or viewport leaves those already
// collected where they were.
Point map_point(double x, double y)
{
    const State& s = g_state;
    return {s.ax * x + s.bx, s.ay * y + s.by};
}

// --- Attributes ---------------------------------------------------------------------------

void set_int(int& written, int value, const char* name, Param param)
{
    if (written == value)
        return;
    written = value;
    emit({name, {std::move(param)}});
}

void set_real(double& written, double value, double tolerance, const char* name)
{
    // The sign test has to come first: a negative 'written' means nothing was written yet, and the
    // value must go out however close it is.
    if (written >= 0.0 && std::fabs(written - value) <= tolerance)
        return;
    written = value;
    emit({name, {value}});
}

// Kernel types 0 to 6 go through the table; higher ones become negative numbers, the range CGM
// leaves for private types, so 7 gives -7.
int cgm_line_type(int kernel_type)
{
    static constexpr std::array<int, 7> kMap = {3, 1, 1, 3, 2, 4, 5};
    if (kernel_type >= 0 && kernel_type <= 6)
        return kMap[static_cast<std::size_t>(kernel_type)];
    return -kernel_type;
}

// --- Polylines and polygons -----------------------------------------------------------------

void write_polyline()
{
    State& s = g_state;
    if (s.in_polygon || s.points.size() < 2) {
        if (!s.in_polygon)
            s.points.resize(std::min<std::size_t>(s.points.size(), 1));
        return;
    }
    Written& w = s.written;
    set_real(w.line_width, s.line_width, 0.00001, "LineWidth");
    set_int(w.line_colour, s.colour, "LineColr", s.colour);
    if (s.line_type == 2) {
        // Dots: every point a polyline of two equal points, drawn solid.
        set_int(w.line_type, 1, "LineType", 1);
        for (const Point& p : s.points)
            emit({"Line", {p, p}});
        s.points.clear();  // each dot is written once, also across buffer fills
        return;
    } else {
        const int type = cgm_line_type(s.line_type);
        set_int(w.line_type, type, "LineType", type);
        Element e{"Line", {}};
        for (const Point& p : s.points)
            e.params.emplace_back(p);
        emit(e);
    }
    const Point last = s.points.back();
    // The last point stays as the first of the next piece, so a line split at the point limit
    // shows no gap.
    s.points.assign(1, last);
}

// Finishes the pending polyline. It has to run before a line attribute changes and before another
// primitive is written: the collected points would otherwise take the new attributes, or come
// after something drawn later.
void end_pending()
{
    State& s = g_state;
    if (!s.in_polygon) {
        write_polyline();
        // Drops the end point that write_polyline keeps for a continuation, because the next draw
        // starts a line of its own.
        s.points.clear();
    }
    s.pen = Pen::up;
}

// The row bytes of predefined patterns 1-12 (13-24 are the same rows with
// the colours the other way round), first row first, the leftmost cell in
// the most significant bit.
constexpr std::array<std::array<std::uint8_t, 8>, 12> kPatternRows = {{
    {0x88, 0x50, 0x22, 0x50, 0x88, 0x00, 0x22, 0x00},
    {0xf8, 0x88, 0x88, 0x88, 0xf8, 0x00, 0x02, 0x00},
    {0x10, 0x28, 0x44, 0x92, 0x44, 0x28, 0x10, 0x01},
    {0x8f, 0x50, 0x20, 0x50, 0x8f, 0x88, 0x88, 0x88},
    {0x08, 0x08, 0x3e, 0x22, 0xe3, 0x22, 0x3e, 0x08},
    {0x1c, 0x22, 0x41, 0x80, 0x80, 0x80, 0x41, 0x22},
    {0x18, 0x24, 0x42, 0x81, 0x18, 0x24, 0x42, 0x81},
    {0x88, 0x44, 0x22, 0x11, 0x11, 0x22, 0x44, 0x88},
    {0x1f, 0x11, 0x11, 0x11, 0xf1, 0x11, 0x11, 0x11},
    {0xff, 0x80, 0x80, 0x80, 0xff, 0x08, 0x08, 0x08},
    {0x88, 0x50, 0x20, 0x10, 0x08, 0x04, 0x02, 0x05},
    {0x11, 0x0a, 0x04, 0x08, 0x10, 0x20, 0x40, 0xa0},
}};

// Takes the size in pattern cells and writes it as two VDC vectors, height first. With S = 19 and
// 512 cells, 8 cells measure 8 * 19 / 512 = 0.296875.
void write_pattern_size(int width, int height)
{
    State& s = g_state;
    Written& w = s.written;
    if (w.pattern_size[0] == width && w.pattern_size[1] == height)
        return;
    w.pattern_size = {width, height};
    emit({"PatSize", {Point{0.0, height * s.S / s.cells_y}, Point{width * s.S / s.cells_x, 0.0}}});
}

// Predefined pattern i (0-671): pattern r = i mod 24 + 1 in colour pair
// i div 24 of (0,1), (0,2), (1,2), (0,3), ... (6,7); written as pattern
// table entry r + 8 whenever its pair changes.
void predefined_pattern(int i)
{
    State& s = g_state;
    if (i > 671)
        i = 0;
    const int r = i % 24 + 1;
    const int k = i / 24;
    int a = 1, b = 0;
    // Steps through the pairs k times: b climbs towards a, and on reaching it a grows and b starts
    // again at 0. For i = 50, r is 3 and k is 2, which gives a = 2 and b = 1.
    for (int n = 0; n < k; ++n) {
        if (++b == a) {
            ++a;
            b = 0;
        }
    }
    auto& last = s.predefined_pair[static_cast<std::size_t>(r - 1)];
    if (last != k + 1) {
        last = k + 1;
        const auto& rows = kPatternRows[static_cast<std::size_t>((r - 1) % 12)];
        const bool inverted = r > 12;
        Indices cells;
        for (const std::uint8_t row : rows)
            for (int bit = 7; bit >= 0; --bit)
                cells.values.push_back(((row >> bit) & 1) != inverted ? a : b);
        // Entries 9 to 32 belong to the predefined patterns. The user patterns have entries 1 to
        // 8, so neither can overwrite the other.
        emit({"PatTable", {r + 8, 8, 8, 0, cells}});
    }
    write_pattern_size(8, 8);
    set_int(s.written.pattern, r + 8, "PatIndex", r + 8);
}

// Chooses the interior style, writes the fill attributes and starts collecting the outline; the
// Polygon element itself follows in end_polygon. A value that matches none of the cases below
// stays hollow.
void begin_polygon(int value)
{
    State& s = g_state;
    // Must come before in_polygon is set, because end_pending writes no line once a polygon is
    // open.
    end_pending();
    Written& w = s.written;
    int style = 1;  // HOLLOW
    if (value == 1) {
        style = 2;
    } else if (value != 2) {
        // Values from 128 up are extended by the bank: value 130 in bank 1 gives 258, which is
        // hatch 131 or predefined pattern 130, depending on the kind.
        const int full = value < 128 ? value : s.interior_bank * 128 + value;
        if (s.interior_kind == 1 && full >= 128) {
            style = 4;
            set_int(w.hatch, full - 127, "HatchIndex", full - 127);
        } else if (s.interior_kind == 2 && full >= 3 && full <= 10) {
            style = 3;
            const auto& size = s.user_sizes[static_cast<std::size_t>(full - 3)];
            write_pattern_size(size[0], size[1]);
            // Styles 3 to 10 become table entries 1 to 8, the same numbering that user_pattern
            // uses when it defines them.
            set_int(w.pattern, full - 2, "PatIndex", full - 2);
        } else if (s.interior_kind == 2 && full >= 128) {
            style = 3;
            predefined_pattern(full - 128);
        }
    }
    static constexpr std::array<const char*, 5> kStyles = {"HOLLOW", "SOLID", "PAT", "HATCH", "EMPTY"};
    // The style is kept counting from 1, while the enumerated value in the encodings counts from
    // 0, hence the subtraction.
    set_int(w.interior, style, "IntStyle", Enum{kStyles[static_cast<std::size_t>(style - 1)], style - 1});
    // A pattern's cells bring their own colour indices, so the fill colour matters for the other
    // styles only.
    if (style != 3)
        set_int(w.fill_colour, s.colour, "FillColr", s.colour);
    s.in_polygon = true;
    s.points.clear();
}

// One piece of a user pattern: operand 1 is the style (low byte, signed)
// and, from bit 8 up, a flag that further pieces follow; the first piece
// gives the width and the height before its colour indices.
void user_pattern(const kiro::DriverBlock& block)
{
    State& s = g_state;
    if (block.word_count < 2)
        return;
    const int head = block.int_word(2);
    // The cast reads the low byte as signed, so 0xff is style -1 and fails the range test below.
    const int style = static_cast<std::int8_t>(head & 255);
    const bool more = (head >> 8) != 0;
    int k = 3;
    // Without a pending pattern this is a first piece with width and height; otherwise the words
    // from the third on are all further cells, and the style is not looked at again.
    if (!s.pattern) {
        if (style < 3 || style > 10 || block.word_count < 4)
            return;
        const int width = std::clamp(block.int_word(3), 0, 32767);
        const int height = std::clamp(block.int_word(4), 0, 32767);
        s.pattern = State::PendingPattern{style - 2, width, height, {}};
        // Recorded with the first piece, for the pattern size that begin_polygon writes when this
        // style is used.
        s.user_sizes[static_cast<std::size_t>(style - 3)] = {width, height};
        k = 5;
    }
    for (; k <= block.word_count; ++k)
        s.pattern->cells.push_back(std::clamp(block.int_word(k), 0, 32767));
    // The pattern table element takes all cells at once, so nothing is emitted until a piece comes
    // without the flag.
    if (more)
        return;
    const State::PendingPattern done = *s.pattern;
    s.pattern.reset();
    emit({"PatTable", {done.index, done.width, done.height, 0, Indices{done.cells}}});
}

// One raster row of n cells from cell (x, y), downwards.
void cell_array(const kiro::DriverBlock& block)
{
    State& s = g_state;
    if (block.word_count < 4)
        return;
    const double cw = s.S / s.cells_x;
    const double ch = s.S / s.cells_y;
    const Point p{block.int_word(2) * cw, block.int_word(3) * ch};
    Indices cells;
    for (int k = 4; k <= block.word_count; ++k)
        cells.values.push_back(std::clamp(block.int_word(k), 0, 32767));
    const int n = static_cast<int>(cells.values.size());
    const Point q{p.x + n * cw, p.y - ch};
    const Point r{q.x, p.y};
    emit({"CellArray", {p, q, r, n, 1, 0, cells}});
}

// Without an open polygon it returns at once, so page can call it unconditionally. The fill
// attributes were already written when the polygon began.
void end_polygon()
{
    State& s = g_state;
    if (!s.in_polygon)
        return;
    s.in_polygon = false;
    Element e{"Polygon", {}};
    for (const Point& p : s.points)
        e.params.emplace_back(p);
    // Fewer than three points enclose no area; such an outline is dropped without an element.
    if (s.points.size() >= 3)
        emit(e);
    s.points.clear();
    s.pen = Pen::up;
}

void draw_to(Point p)
{
    State& s = g_state;
    if (s.in_polygon) {
        // The outline's first point is the position at which the first draw began, not the point
        // drawn to.
        if (s.points.empty())
            s.points.push_back(s.current);
        s.points.push_back(p);  // every point is kept, however many
        s.current = p;
        return;
    }
    if (s.pen != Pen::drawing) {
        // A new polyline starts at the current point, and this discards whatever the list still
        // held.
        s.points.assign(1, s.current);
        s.pen = Pen::drawing;
    }
    s.points.push_back(p);
    // The pen stays in the drawing state after this early write, so the next draw continues the
    // same line.
    if (s.points.size() >= kPolylinePoints)
        write_polyline();
    s.current = p;
}

// --- Markers and text ---------------------------------------------------------------------

void marker(int type)
{
    State& s = g_state;
    end_pending();
    static constexpr std::array<int, 9> kMap = {1, -1, -2, 2, 5, -5, -6, 4, 3};
    const int cgm = type >= 0 && type <= 8 ? kMap[static_cast<std::size_t>(type)] : 1;
    Written& w = s.written;
    set_int(w.marker_type, cgm, "MarkerType", cgm);
    set_int(w.marker_colour, s.colour, "MarkerColr", s.colour);
    set_real(w.marker_size, s.marker_size, 0.00001, "MarkerSize");
    emit({"Marker", {s.current}});
}

// Fits the string into the box given by the current point, the end point and the up point, so
// those must be set before this is called.
void text(const kiro::DriverBlock& block)
{
    State& s = g_state;
    end_pending();
    const int n = std::clamp(static_cast<int>(block.count()), 0, 254);
    std::string chars;
    for (int k = 0; k < n; ++k) {
        // Characters are packed two to a word from word 2 on, the high byte first: characters 0
        // and 1 are in word 2, character 2 in word 3. A count larger than the words supplied ends
        // with the last word.
        const int word = 2 + k / 2;
        if (word > block.word_count)
            break;
        const auto bits = static_cast<std::uint32_t>(block.int_word(word));
        const auto c = static_cast<unsigned char>(k % 2 == 0 ? (bits >> 8) & 255u : bits & 255u);
        // Anything outside printable ASCII becomes a space. The character encoder relies on this,
        // because an escape inside the text would end its string early.
        chars += c >= 32 && c < 127 ? static_cast<char>(c) : ' ';
    }
    const Point start = s.current;
    const double dx = s.second.x - start.x, dy = s.second.y - start.y;
    const double ux = s.third.x - start.x, uy = s.third.y - start.y;
    const double base = std::hypot(dx, dy);
    const double h = std::hypot(ux, uy) * s.height_factor;
    // The position moves to the end of the string even when nothing is written below.
    s.current = s.second;
    if (chars.empty() || base < 1e-9 || h < 1e-9)
        return;  // nothing to write, or no direction to write it in
    Written& w = s.written;
    set_real(w.char_height, h, 0.00001, "CharHeight");
    // Spacing and expansion together always make advance / h, so the width factor shifts room
    // between glyph and gap without changing the string's length. Ten characters over 5 units at
    // height 0.5 have an advance of 0.5: factor 0.7 gives spacing 0 and expansion 1, factor 0.35
    // gives 0.5 for both.
    const double advance = base / static_cast<double>(chars.size());
    const double spacing = (1.0 - s.width_factor / 0.7) * advance / h;
    const double expansion = advance * s.width_factor / 0.7 / h;
    if (std::fabs(w.expansion - expansion) > 0.0001) {
        w.expansion = expansion;
        emit({"CharExpan", {expansion}});
    }
    // Compared by hand instead of through set_real, since a width factor above 0.7 makes the
    // spacing negative, and set_real would take that for a value not yet written.
    if (std::fabs(w.spacing - spacing) > 0.0001) {
        w.spacing = spacing;
        emit({"CharSpace", {spacing}});
    }
    // Both vectors are scaled to unit length, so a change of size alone does not write the
    // orientation again.
    const std::array<double, 4> o = {ux * s.height_factor / h, uy * s.height_factor / h, dx / base, dy / base};
    bool changed = false;
    for (std::size_t k = 0; k < 4; ++k)
        changed = changed || std::fabs(o[k] - w.orientation[k]) > 0.0001;
    if (changed) {
        w.orientation = o;
        emit({"CharOri", {Point{o[0], o[1]}, Point{o[2], o[3]}}});
    }
    set_int(w.text_colour, s.colour, "TextColr", s.colour);
    set_int(w.charset, s.national, "CharSetIndex", s.national);
    set_int(w.font, s.font, "TextFontIndex", s.font);
    emit({"Text", {start, Enum{"FINAL", 1}, Text{chars}}});
}

// --- Pictures and the metafile -------------------------------------------------------------

void begin_picture()
{
    State& s = g_state;
    // A CGM picture starts from the defaults and inherits nothing from the one before, so the
    // record goes back to them and each attribute is written again when first needed.
    s.written = Written{};
    s.written.charset = s.open_national;
    ++s.picture;
    std::string name = "PICTURE" + integer(4, s.picture);
    emit({"BegPic", {Text{name}}});
    emit({"BackColr", {s.background}});
    // The metric factor is in millimetres for each VDC unit: with 10 the extent is measured in
    // centimetres.
    if (s.metric)
        emit({"ScaleMode", {Enum{"METRIC", 1}, Float{10.0}}});
    emit({"BegPicBody", {}});
    write_buffer();
}

void page(int value)
{
    State& s = g_state;
    // The polygon goes first, since end_pending writes no line while one is open; both must be
    // done before the picture is closed.
    end_polygon();
    end_pending();
    emit({"EndPic", {}});
    if (value == 255) {
        emit({"End_MF", {}});
        write_buffer();
        s.open = false;
        return;
    }
    // The next picture opens at once, so drawing that follows a page change always has a picture
    // to go into.
    begin_picture();
}

void open_metafile(kiro::DriverBlock& block)
{
    State& s = g_state;
    // Replaces everything left by an earlier metafile, including its error status, its buffer and
    // its picture count, so it has to come before any field is set.
    s = State{};
    std::array<int, 10> option{};
    for (int k = 0; k < 10; ++k)
        option[static_cast<std::size_t>(k)] = block.param(7 + k);
    // The variant names the encoding only; the file is option 1's.
    s.fd = std::max(option[0], 1);
    // An option outside 2 to 4 selects the character encoding.
    s.encoding = option[2] >= 2 && option[2] <= 4 ? option[2] : 2;
    s.national = s.open_national = std::clamp(block.param(3) % 256, 0, 11);
    block.set_param(4, kiro::kKindPlotFile);
    block.set_param(5, 0);
    block.set_param(6, kCapabilityB);

    s.metric = option[1] >= 1;
    // Zero selects the default side. Metric sides are taken in centimetres as given, the others in
    // hundredths, so 142 means 1.42.
    double wv = s.metric ? (option[5] != 0 ? option[5] : 27.0) : (option[5] != 0 ? option[5] / 100.0 : 1.42);
    double hv = s.metric ? (option[6] != 0 ? option[6] : 19.0) : (option[6] != 0 ? option[6] / 100.0 : 1.0);
    // A negative metric side keeps its size but leaves the VDC extent out of the defaults. The
    // sign must be read here, before the absolute values are taken.
    const bool extent = !(s.metric && (wv < 0.0 || hv < 0.0));
    wv = std::fabs(wv);
    hv = std::fabs(hv);
    // Can't be zero, because zero options were replaced by the defaults above; later code divides
    // by it.
    s.S = std::min(wv, hv);
    s.wv = wv;
    s.hv = hv;
    s.cells_x = option[3] > 0 ? option[3] : 512;
    // Follows the horizontal count when not given, which makes the cells square.
    s.cells_y = option[4] > 0 ? option[4] : s.cells_x;
    s.marker_size = s.metric ? 0.3 : 0.003;  // the smallest size, until one is set
    compute_mapping();
    s.open = true;
    if (option[7] == 0) {
        s.background = {0, 0, 0};
    } else {
        s.background = {255, 255, 255};
    }
    const Colour c0 = s.background;
    const Colour c1 = option[7] == 0 ? Colour{255, 255, 255} : Colour{0, 0, 0};

    std::string date;
    int length = 0;
    kirodrv::DRVTXT(5, date, length);
    std::string name = "CGM " + date.substr(0, static_cast<std::size_t>(std::clamp(length, 0, 60)));
    emit({"Beg_MF", {Text{name}}});
    emit({"MF_Version", {1}});
    emit({"MF_Desc", {Text{"KIRO-F: CGM driver 1994-06"}}});
    emit({"VDC_Type", {Enum{"REAL", 1}}});
    if (s.encoding != kClearText) {
        // These two encodings state a precision in bits, while the clear text states the smallest
        // and the largest value. The index and colour precisions below differ in the same way.
        emit({"INTEGER_Prec", {16}});
    } else {
        emit({"INTEGER_Prec", {-32767, 32767}});
    }
    // Binary: fixed point of 16 + 16 bits. Character: 16 mantissa bits,
    // smallest and default exponent -16, exponents forbidden. The clear
    // text names the range instead.
    const Element real_prec = s.encoding == kBinary      ? Element{"REAL_Prec", {Enum{"FIXEDPOINT", 1}, 16, 16}}
                              : s.encoding == kCharacter ? Element{"REAL_Prec", {16, -16, -16, Enum{"FORBIDDEN", 1}}}
                                                         : Element{"REAL_Prec", {-32767.0, 32767.0, 5}};
    emit(real_prec);
    if (s.encoding != kClearText) {
        emit({"INDEX_Prec", {s.encoding == kBinary ? 16 : 14}});
        emit({"ColrPrec", {8}});
        emit({"ColrIndexPrec", {16}});
    } else {
        emit({"INDEX_Prec", {-8191, 8191}});
        emit({"ColrPrec", {255}});
        emit({"ColrIndexPrec", {32767}});
    }
    emit({"MaxColrIndex", {32767}});
    emit({"ColrValueExt", {Colour{0, 0, 0}, Colour{255, 255, 255}}});
    if (s.encoding == kBinary) {
        emit({"MF_ElemList", {1, -1, 1}});  // one pair: the drawing-plus-control set
    } else if (s.encoding == kCharacter) {
        emit({"MF_ElemList", {1}});  // "A": the drawing-plus-control set
    } else {
        emit({"MF_ElemList", {Enum{"DRAWINGPLUS", 1}}});
    }
    Element sets{"CharSetList", {}};
    for (const char final : std::string("B`GKfAYZL`H")) {
        sets.params.emplace_back(Enum{"STD94", 0});
        sets.params.emplace_back(Text{std::string(1, final)});
    }
    emit(sets);
    emit({"BegMF_Defaults", {}});
    // Coordinates get the same precision as other reals, because the encoders write both through
    // the same routines.
    emit({"VDC_RealPrec", real_prec.params});
    emit({"MarkerSizeMode", {Enum{"ABSOLUTE", 1}}});
    if (extent)
        emit({"VDC_Ext", {Point{0.0, 0.0}, Point{wv, hv}}});
    // With stroke precision a reader has to honour height, expansion, spacing and orientation
    // exactly, which text() needs to fit a string between its end points.
    emit({"TextPrec", {Enum{"STROKE", 2}}});
    emit({"CharSetIndex", {s.national}});
    emit({"ColrTable", {0, c0, c1}});
    emit({"EndMF_Defaults", {}});
    // The first picture is opened here, so that drawing can start without a page instruction.
    begin_picture();
}

// Reports the extent relative to its smaller side. In metric mode the side in centimetres is
// divided by 100 to give metres, 0.19 for the default height of 19.
void describe(kiro::DriverBlock& block)
{
    const State& s = g_state;
    static constexpr std::array<int, 24> kIntegers = {0,  0, 0, 0, 0, 0,   0, 0, 0, 0, 0, 1,
                                                      33, 1, 1, 4, 0, 255, 1, 2, 8, 0, 1, 0};
    // The pattern cell counts are those the driver uses (512 when unset),
    // so the smallest steps stay below the picture's size.
    // clang-format off
    const std::array<double, 7> reals = {s.wv / s.S, s.hv / s.S, 10000.0, s.metric ? s.S / 100.0 : s.S,
                                         1.0 / (s.cells_x + 0.1), 10.0, 1.0 / (s.cells_y + 0.1)};
    // clang-format on
    kirodrv::put_description(block, kIntegers, reals);
}

// Writes out the pending line and then the buffer. An open polygon keeps its points and is not cut
// short.
void flush()
{
    end_pending();
    write_buffer();
}

void colour_table(const kiro::DriverBlock& block)
{
    State& s = g_state;
    if (block.word_count < 2)
        return;
    const int first = block.int_word(2);
    Element e{"ColrTable", {first}};
    // Each colour takes three words and an incomplete last triple is ignored: with 8 words, words
    // 3 to 5 give the first index and 6 to 8 the next. Entries beyond 255 are dropped.
    for (int k = 3, index = first; k + 2 <= block.word_count && index <= 255; k += 3, ++index) {
        const Colour c{std::clamp(block.int_word(k), 0, 255), std::clamp(block.int_word(k + 1), 0, 255),
                       std::clamp(block.int_word(k + 2), 0, 255)};
        if (index == 0)
            s.background = c;
        e.params.emplace_back(c);
    }
    // A negative first index, or a table with no complete colour, writes no element.
    if (first >= 0 && e.params.size() > 1)
        emit(e);
}

// Receives the decoded instructions. Handlers that change a line attribute call end_pending before
// storing the new value, so the collected points are still written with the old one. Text, marker
// and interior settings are only stored, and take effect with the next element that uses them.
class Instructions final : public kirodrv::InstructionSink {
public:
    void marker_size(double fraction) override
    {
        State& s = g_state;
        const double m = s.metric ? 0.3 : 0.003;
        s.marker_size = s.S * fraction;
        // Sizes under about a third of the smallest marker are raised to it. In metric mode the
        // limit is 0.3 / 3.1, about 0.097, so 0.095 becomes 0.3 while 0.19 stays.
        if (s.marker_size < m / 3.1)
            s.marker_size = m;
    }
    void character_factors(double width, double height) override
    {
        g_state.width_factor = width;
        g_state.height_factor = height;
    }
    void viewport(const std::array<double, 4>& frame) override
    {
        g_state.viewport = frame;
        compute_mapping();
    }
    void window(const std::array<double, 4>& frame) override
    {
        g_state.window = frame;
        compute_mapping();
    }

    void move(double x, double y) override
    {
        // Inside a polygon a move changes the current point only and leaves the outline open.
        if (!g_state.in_polygon)
            end_pending();
        g_state.current = map_point(x, y);
    }
    void draw(double x, double y) override { draw_to(map_point(x, y)); }
    void text_end(double x, double y) override { g_state.second = map_point(x, y); }
    void text_up(double x, double y) override { g_state.third = map_point(x, y); }
    void text(const kiro::DriverBlock& block) override { kirocgm::text(block); }

    void marker(int type) override { kirocgm::marker(type); }
    void line_type(int value) override
    {
        // Repeating the type in force leaves the pending line whole instead of splitting it.
        if (value != g_state.line_type)
            end_pending();
        g_state.line_type = value;
    }
    void line_width(int value) override
    {
        end_pending();
        // Up to 128 the width grows in steps of 1/128, above that in steps of 1/16: 64 gives 0.5,
        // 128 gives 1, 129 gives 1.125 and 143 gives 2.
        g_state.line_width = value <= 128 ? value / 128.0 : (value - 127) / 16.0 + 1.0;
    }
    void page(int value) override { kirocgm::page(value); }
    void polygon(int value) override
    {
        if (value > 0)
            begin_polygon(value);
        else
            end_polygon();
    }
    void national_set(int value) override { g_state.national = std::clamp(value, 0, 11); }
    void font(int value) override { g_state.font = value + 1; }
    // The metafile takes a segment's number from the count bits of the
    // instruction, a sixteenth of the number: segments 1 to 15 end a
    // segment as 0 does.
    void segment(std::int32_t number) override
    {
        State& s = g_state;
        if (number / 16 > 0) {
            compute_mapping();
            // The pending line has to be written before the attributes below go back to 1, as it
            // was drawn with the old ones.
            end_pending();
            s.line_type = 1;
            s.colour = 1;
            s.line_width = 1.0;
        } else {
            end_pending();
            write_buffer();
        }
    }

    void colour(int index) override
    {
        State& s = g_state;
        const int next = index >= 0 && index <= 255 ? index : 1;
        // Within a polygon the new index is only stored, since the fill colour was written when
        // the polygon began. An index outside 0 to 255 counts as colour 1.
        if (next != s.colour && !s.in_polygon)
            end_pending();
        s.colour = next;
    }
    void colour_table(const kiro::DriverBlock& block) override
    {
        // Puts the pending line ahead of the new table entries in the metafile, in the order in
        // which they were given.
        end_pending();
        kirocgm::colour_table(block);
    }
    void pattern(const kiro::DriverBlock& block) override
    {
        end_pending();
        user_pattern(block);
    }
    void cell_row(const kiro::DriverBlock& block) override
    {
        end_pending();
        cell_array(block);
    }

    void interior_bank(int value) override
    {
        // One number carries both settings: 6 means bank 1 and kind 2. begin_polygon reads them,
        // so a polygon already open keeps its style.
        g_state.interior_bank = value / 4;
        g_state.interior_kind = value % 4;
    }
    void width_tenths(int value) override
    {
        end_pending();
        // The value is in tenths, so 15 gives 1.5; zero and negative values become the smallest
        // width, 0.1.
        g_state.line_width = std::max(value * 0.1, 0.1);
    }
};

Instructions g_instructions;

void instruction(kiro::DriverBlock& block) { kirodrv::decode_instruction(block, g_instructions); }

// The entry points handed to the common file-driver code. The status entry is how a write failure,
// which the drawing methods do not return, reaches that code.
constexpr kirodrv::FileDriver kDriver = {
    .open = open_metafile,
    .describe = describe,
    .flush = flush,
    .tool_data = nullptr,
    .instruction = instruction,
    .is_open = [] { return g_state.open; },
    .status = [] { return g_state.status; },
};

}  // namespace

void DRV035(int function_code) { kirodrv::serve_file_driver(function_code, kDriver); }

// Drops bytes still in the buffer without writing them, and forgets the open metafile without
// ending it.
void reset_for_tests() { g_state = State{}; }

}  // namespace kirocgm
