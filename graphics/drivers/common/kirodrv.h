#pragma once
// What the graphics drivers share (the driver library KIRODRV): the device
// options the application preset for the device being opened, the creator and
// date texts of the file headers, the library's version texts, the calls that
// every plot-file driver takes alike (control letters, the status and
// description answers, instruction operands, the driver entry), and two tables
// that several drivers draw with: the marker strokes on a 5 x 5 grid and the
// national replacement characters. Links no toolkit.
//
// Marker shapes (grid x, y from 0 to 4, centre 2,2; M starts a polyline, D
// continues it):
//   0 small square   M 1,1 D 1,3 D 3,3 D 3,1 D 1,1
//   1 triangle       M 0,0 D 4,0 D 2,4 D 0,0
//   2 inverted       M 2,0 D 4,4 D 0,4 D 2,0
//   3 plus           M 2,0 D 2,4 M 0,2 D 4,2
//   4 cross          M 0,0 D 4,4 M 0,4 D 4,0
//   5 square         M 0,0 D 4,0 D 4,4 D 0,4 D 0,0
//   6 diamond        M 2,0 D 4,2 D 2,4 D 0,2 D 2,0
//   7 octagon        M 1,0 D 3,0 D 4,1 D 4,3 D 3,4 D 1,4 D 0,3 D 0,1 D 1,0
//   Types 8 and above draw shape 3 and then shape 4.
//
// National character sets: sets 2 to 11 replace the twelve characters
// # $ @ [ \ ] ^ ` { | } ~ by ISO 8859-1 codes; sets 0 and 1, and any set
// outside 0..11, replace nothing.

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kirodrv {

// --- Device options and header texts ----------------------------------------------
// Copies the first min(n, 20) integer options, min(m, 20) real options and,
// for the first min(k, 10) texts, the length and the text (its first length
// characters, blank-padded to text_width: 40, or 50 for the command-record
// file). A count of 0 or less copies nothing of that kind; no more is copied
// than the caller's spans hold.
void OPTCPY(std::span<int> integers, int n, std::span<float> reals, int m, std::span<int> lengths,
            std::span<std::string> texts, int k, int text_width = 40);
// The integer device options 1..10 the kernel puts in the driver block
// (parameters 7..16) at the open control: option k at [k], [0] unused.
std::array<int, 11> device_options(const kiro::DriverBlock& block);
// Code 1 "TARNO(KIRO-F)"; 3, 4, 5 the date, time, and date and time of
// GetDateText; anything else, or a date that comes back empty, "?". The text
// is 40 characters, blank-padded; length says how many are used.
void DRVTXT(int code, std::string& text, int& length);
// The six version texts, each padded with blanks to the length its argument
// had (longer texts are kept whole).
void DRVVRS(std::span<std::string, 6> texts);

// --- Driver calls ------------------------------------------------------------------
// The letter of a control call: the low byte of the control word modulo 64,
// to be compared with 'L' % 64 ('@' open, 'A' describe, 'C' file status,
// 'G' flush, 'I' tool data, ...).
int control_letter(const kiro::DriverBlock& block);
// The answer to control 'C': the kernel's error 23 of severity 3 (233) in
// parameter 1 when the file cannot be written (status not 0), else 0.
void put_file_status(kiro::DriverBlock& block, int status);
// The answer to control 'A': the first integers, as many as parameter 1 asks
// for, into integer words 1..; the first reals, as many as parameter 3 asks
// for, into the real words.
void put_description(kiro::DriverBlock& block, std::span<const int> integers, std::span<const double> reals);
// Real operand k (1-based: word k + 1) of an instruction, 0 when the
// instruction has fewer words.
inline double real_operand(const kiro::DriverBlock& block, int k)
{
    return block.word_count > k ? static_cast<double>(block.real_word(k + 1)) : 0.0;
}
// The count of an instruction, at most the largest int.
int count_operand(const kiro::DriverBlock& block);
// The characters of a text instruction: two a word from word 2 on, the first
// in bits 8-15 (an odd count takes the high byte of the last word), each
// masked with mask (127: seven bits, 255: all eight). As many as the count
// says, never more than the block holds.
std::vector<unsigned char> text_operand(const kiro::DriverBlock& block, std::uint32_t mask);

// --- Instruction decoding ---------------------------------------------------------
// The picture code's instructions as every plot-file driver reads them: the
// opcode and sub-code of the first word pick the call, and its operands come
// decoded. A driver overrides the calls it draws with; the others do
// nothing. Points and sizes come in the picture code's own units (window
// coordinates, fractions of the drawing area): each driver maps them to its
// file's units through its frame.
class InstructionSink {
public:
    virtual ~InstructionSink() = default;
    // The frame and the text set-up (opcode 4).
    virtual void justification(double) {}                // 4.4: 0 left, 0.5 centred, 1 right
    virtual void marker_size(double) {}                  // 4.6: a fraction of the drawing area
    virtual void character_factors(double, double) {}    // 4.7: width and height of the text box used
    virtual void viewport(const std::array<double, 4>&) {}  // 4.8, 4.9: width, centre x, height, centre y
    virtual void window(const std::array<double, 4>&) {}    // 4.10, 4.11: the same in window units
    // Points (opcode 5), in window coordinates.
    virtual void move(double, double) {}       // 5.0 .. 5.2
    virtual void draw(double, double) {}       // 5.3: a line from the current point
    virtual void text_end(double, double) {}   // 5.5: where the next text's baseline ends
    virtual void text_up(double, double) {}    // 5.9: the top of the next text's first character
    virtual void text(const kiro::DriverBlock&) {}  // 7.1: its characters through text_operand
    // Attributes and controls (opcode 8), each with its count.
    virtual void marker(int) {}          // 8.0: a marker of this type at the current point
    virtual void line_type(int) {}       // 8.1
    virtual void line_width(int) {}      // 8.2: 128 the normal width
    virtual void page(int) {}            // 8.4: 255 ends the last page
    virtual void arc(int, int) {}        // 8.8, 8.9: the sub-code and the count
    virtual void polygon(int) {}         // 8.11: an interior style opens one, 0 closes it
    virtual void national_set(int) {}    // 8.12
    virtual void font(int) {}            // 8.13
    virtual void segment(std::int32_t) {}  // 10: a segment's number opens it, 0 ends it
    // Colours and rasters (opcode 11), which read their operand words.
    virtual void colour(int) {}          // 11.0: the index in operand word 2
    virtual void colour_table(const kiro::DriverBlock&) {}  // 11.1: first index, then R G B triples
    virtual void pattern(const kiro::DriverBlock&) {}       // 11.2: a user pattern, or a piece of one
    virtual void cell_row(const kiro::DriverBlock&) {}      // 11.6: a row of colour indexes
    // Interior and line scales (opcode 12), each with its count.
    virtual void interior_bank(int) {}   // 12.1
    virtual void width_tenths(int) {}    // 12.2: the line width in tenths of the normal one
    virtual void type_scale(int) {}      // 12.3: the dash length in tenths; 0 the normal one
};
// Sends one instruction to the call its opcode and sub-code pick.
void decode_instruction(const kiro::DriverBlock& block, InstructionSink& sink);

// The mapping of a frame: window coordinates to the units of a drawing area
// of a given size, x' = kx x + x0 and y' = ky y + y0.
struct Mapping {
    double kx = 0.0, x0 = 0.0, ky = 0.0, y0 = 0.0;
};
// The viewport's share of a drawing area of `size` units taken by the
// window; false, and the mapping left as it was, for a window of no width or
// no height.
bool map_frame(const std::array<double, 4>& window, const std::array<double, 4>& viewport, double size,
               Mapping& mapping);

// --- The page frame -----------------------------------------------------------------
// The page of the drivers that draw on a sheet in 1/300-inch dots (PostScript,
// PDF, SVG), from the device options: 4 the paper (0 A4 landscape, 1 A4
// portrait, 2 A3 landscape, 3 A3 portrait), 6 and 7 the page's width and
// height in millimetres (over option 4 when both are set), 8 and 9 the
// margins in millimetres (20 and 25 points when not set). A landscape
// picture lies along the sheet's longer side.
struct PageFrame {
    bool landscape = false;
    int mx = 20, my = 25;  // margins in points, across and along the upright sheet
    int W = 0, H = 0;      // printable width and height in points, as the picture lies
    int D = 0;             // the shorter printable side in dots: the drawing area's size
    // The upright sheet: its shorter and longer side in points, and its name
    // ("A0" .. "A5", "Letter", or "Plot" for any other size).
    double shorter = 595.0, longer = 842.0;
    std::string media = "A4";
};
PageFrame page_frame(const std::array<int, 11>& option);
// A coordinate in dots rounded to a tenth, halves away from zero, as the
// page's files write them (inline: every point of a plot is rounded so).
// Below 2^52 the conversion to an integer truncates as std::trunc does,
// without its call, and copysign gives a zero the sign trunc gives it.
inline double round_tenth(double value)
{
    const double scaled = value * 10.0 + (value < 0.0 ? -0.5 : 0.5);
    if (std::fabs(scaled) < 0x1p52)
        return std::copysign(static_cast<double>(static_cast<long long>(scaled)), scaled) / 10.0;
    return std::trunc(scaled) / 10.0;
}
// A lone solid segment from a to b shorter than the line is wide is drawn at
// least as long as the line is wide, about its middle, so that a line of no
// length still leaves a mark with butt caps; a segment of no length lies
// along x.
void widen_short_segment(double& ax, double& ay, double& bx, double& by, double width);
// A point of a page in dots.
struct Point {
    double x = 0.0;
    double y = 0.0;
};
// Twice the signed area of a closed outline: above 0 when it turns
// counter-clockwise.
double twice_area(std::span<const Point> outline);
// Whether a closed outline (its last point its first) has no edge that
// meets another but at their common corner: even-odd and nonzero fill it
// alike, whichever way it turns, so it may join other such outlines in one
// path filled nonzero once each is turned the same way.
bool simple_outline(std::span<const Point> outline);
// A device text of n characters set from `start` along the baseline to
// `end`, its characters' tops over the start at `up`, in dots: each
// character's box is the advance along the baseline times the width factor
// wide and the height of `up` over the baseline times the height factor
// high, slanted as `up` leans along the baseline.
struct TextBox {
    double dx = 0.0, dy = 0.0;  // the baseline
    double length = 0.0;
    double advance = 0.0;  // the baseline's length over n
    double width = 0.0, height = 0.0;
    double slant = 0.0;  // how far the box leans along the baseline, over its height
    bool shown = false;  // false for a text of no length, or a box under a dot
};
TextBox text_box(double start_x, double start_y, double end_x, double end_y, double up_x, double up_y, int n,
                 double width_factor, double height_factor);
// The colours 0..15 such a page starts with, R G B 0-255 each.
// clang-format off
inline constexpr std::array<std::array<int, 3>, 16> kPageColours = {{
    {255, 255, 255}, {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 255, 255}, {255, 0, 255},
    {255, 255, 0}, {219, 147, 112}, {35, 107, 142}, {255, 127, 0}, {219, 112, 219}, {204, 127, 50},
    {204, 50, 50}, {142, 35, 107}, {165, 42, 42},
}};
// clang-format on

// A plot-file driver as the calls that every such driver takes alike see it.
struct FileDriver {
    void (*open)(kiro::DriverBlock&);         // control '@'
    void (*describe)(kiro::DriverBlock&);     // control 'A'
    void (*flush)();                          // control 'G'
    void (*tool_data)(kiro::DriverBlock&);    // control 'I'; nullptr: none taken
    void (*instruction)(kiro::DriverBlock&);  // one instruction of DRVBUF
    bool (*is_open)();                        // the plot file is open
    int (*status)();                          // not 0 once a write failed
};
// The driver entry of a plot-file driver. DRVCTL: '@' opens, 'C' answers the
// file's status, and while the file is open 'A', 'G' and 'I' go to the
// driver; other letters do nothing. DRVBUF, while the file is open: the
// instruction of a block whose word count fits the block, then a failed
// write's status into the block's status. Other calls do nothing.
void serve_file_driver(int function_code, const FileDriver& driver);
// The run entry of a plot-file driver (kiro::set_point_run): each move and
// draw as the driver takes it in its own instruction, on the sink while
// open() says its file is open, with status() after each point; else handed
// to the driver's entry in the driver block, which says what becomes of it.
// Stops after the first point that leaves a status; the points taken.
template <typename Sink, typename Open, typename Status>
std::size_t take_point_run(std::span<const kiro::RunPoint> points, int& status, Sink& sink, Open open,
                           Status output_status, void (*entry)(int))
{
    for (std::size_t k = 0; k < points.size(); ++k) {
        const kiro::RunPoint& point = points[k];
        if (!open()) {
            kiro::DriverBlock& block = kiro::DRVBLK();
            block.status = 0;
            block.words[0] = kiro::instruction(5, point.sub_code, 0u);
            block.words[1] = std::bit_cast<std::uint32_t>(point.x);
            block.words[2] = std::bit_cast<std::uint32_t>(point.y);
            block.words[3] = std::bit_cast<std::uint32_t>(point.z);
            block.word_count = 4;
            entry(kiro::DRVBUF);
            status = block.status;
        } else {
            if (point.sub_code == 3)
                sink.draw(point.x, point.y);
            else
                sink.move(point.x, point.y);
            status = output_status();
        }
        if (status != 0)
            return k + 1;
    }
    return points.size();
}

// --- File output --------------------------------------------------------------------
// A driver's output: characters gather in text and go to the file descriptor
// when capacity of them are waiting or the driver flushes. Once status is not
// 0 (a failed write sets kWriteError) nothing more goes out: a file with a
// hole in the middle is worse than one that stops.
inline constexpr int kWriteError = 38;
struct Output {
    // A capacity of 0 still holds the one character put before it goes out.
    explicit Output(std::size_t size) : capacity(size), text(std::max<std::size_t>(size, 1), ' ') {}

    std::size_t capacity;
    int fd = 1;
    int status = 0;

    void put(char c)
    {
        text[used++] = c;
        if (used >= capacity)
            flush();
    }
    void put(std::string_view characters)
    {
        // Most pieces are a number or a word that fits: copied at once.
        if (characters.empty())
            return;  // an empty view may hold no address at all
        if (used + characters.size() < capacity) {
            std::memcpy(text.data() + used, characters.data(), characters.size());
            used += characters.size();
        } else {
            put_filling(characters);
        }
    }
    // A piece of n <= 16 characters at the start of 16 readable ones: the 16
    // are copied at once while they fit, and n of them count.
    void put_short(const char* piece, std::size_t n)
    {
        if (used + 16 < capacity) {
            std::memcpy(text.data() + used, piece, 16);
            used += n;
        } else {
            put(std::string_view(piece, n));
        }
    }
    std::size_t size() const { return used; }  // characters waiting
    void flush();

private:
    void put_filling(std::string_view characters);  // up to capacity, then out, and on
    std::string text;                               // capacity characters, the first `used` waiting
    std::size_t used = 0;
};

// --- Marker strokes ---------------------------------------------------------------
struct MarkerStroke {
    int x = 0;  // grid 0..4
    int y = 0;
    bool draw = false;  // false: a new polyline starts here
};
inline constexpr int kMarkerShapes = 8;
// The strokes of shape 0..7; an empty span for any other shape.
std::span<const MarkerStroke> marker_strokes(int shape);

// --- National characters ------------------------------------------------------------
inline constexpr int kNationalSets = 12;  // sets 0..11
// The character c as national set `set` shows it (ISO 8859-1 code); every
// other character, and every set outside 2..11, gives c.
unsigned char national_char(int set, unsigned char c);

}  // namespace kirodrv
