#pragma once
// The PostScript driver's state; included by graphics/drivers/postscript/*.cpp only.

#include "graphics/drivers/common/kirodrv.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kirops::detail {

inline constexpr std::size_t kBufferSize = 300;
inline constexpr std::size_t kPathPoints = 100;
inline constexpr int kStrokeAfter = 500;
inline constexpr std::size_t kPatternSamples = 1024;
inline constexpr int kUserPatterns = 5;  // interior styles 3..7
inline constexpr int kFonts = 20;
inline constexpr int kWriteError = kirodrv::kWriteError;

using kirodrv::Point;

// A point of a path in dots with its tenths: the path's numbers are steps
// between its points, each the difference of their tenths where both are
// whole (below 1e9 dots), else put_real of the difference of the values.
struct PathPoint {
    double x = 0.0, y = 0.0;
    long long tx = 0, ty = 0;  // the tenths x and y round to, where they are whole
    bool whole_x() const { return std::fabs(x) < 1e9; }
    bool whole_y() const { return std::fabs(y) < 1e9; }
};
// A point as it stands (a rounded one, or one moved off the tenths by the
// widening of a short segment), with the tenths it rounds to.
PathPoint path_point(Point point);
// A point rounded to a tenth (round_tenth), with its tenths; inline, as
// every point of a page is made so.
inline PathPoint rounded_point(double x, double y)
{
    // round_tenth and its tenths at once: below 1e10 tenths the truncated
    // tenths are the ones the rounded value rounds to, and they are whole.
    const double sx = x * 10.0 + (x < 0.0 ? -0.5 : 0.5);
    const double sy = y * 10.0 + (y < 0.0 ? -0.5 : 0.5);
    if (std::fabs(sx) < 1e10 && std::fabs(sy) < 1e10) [[likely]] {
        PathPoint p;
        p.tx = static_cast<long long>(sx);
        p.ty = static_cast<long long>(sy);
        p.x = std::copysign(static_cast<double>(p.tx), sx) / 10.0;
        p.y = std::copysign(static_cast<double>(p.ty), sy) / 10.0;
        return p;
    }
    return path_point({kirodrv::round_tenth(x), kirodrv::round_tenth(y)});
}

enum class PathMode { none, new_path, continuation, relative, polygon_start, polygon_continuation };
enum class Pen { up, drawing, text };

struct UserPattern {
    int width = 0;
    int height = 0;
    std::vector<int> samples;    // colour indexes, at most 1024
    bool written = false;        // on this page
    bool more_expected = false;  // the last piece said more pieces follow
};

struct Box {
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    bool empty = true;
    void grow(double x, double y);
};

struct State {
    bool open = false;

    // Output: the 300-character buffer and the column since the last line feed.
    kirodrv::Output output{kBufferSize};  // file descriptor 1 until the document opens
    int column = 0;

    // Page geometry.
    bool landscape = false;
    int mx = 20, my = 25;  // margins in points
    int W = 0, H = 0;      // printable width and height in points
    int D = 0;             // shorter printable side in dots
    // The sheet as readers are told it: shorter and longer side in points
    // (a landscape page is drawn turned on an upright sheet) and its name.
    long sheet_width = 595, sheet_height = 842;
    std::string media = "A4";
    double p = 2.0;  // raster pixel size in dots
    bool colour = false;
    bool showpage = true;

    // Window and viewport (width, centre x, height, centre y) and the mapping.
    std::array<double, 4> window{1.0, 0.5, 1.0, 0.5};
    std::array<double, 4> viewport{1.0, 0.5, 1.0, 0.5};
    double kx = 0.0, x0 = 0.0, ky = 0.0, y0 = 0.0;
    bool mapping_stale = true;

    Point current, second, third;

    // Paths.
    std::vector<PathPoint> points;  // at most 100
    PathMode mode = PathMode::none;
    int path_points = 0;
    PathPoint last_written;
    bool raster_pending = false;
    std::size_t raster_bytes = 0;  // packed bytes since the last PsS
    Pen pen = Pen::up;

    // Attributes: selected and written.
    int colour_index = 1, colour_written = -1;
    int line_type = 1, line_type_written = 999;
    double type_scale = 1.0, type_scale_written = -1.0;
    double width = 1.5, width_written = -1.0;
    int cap = 0, join = 0;
    double miter = 2.613;
    double marker_size = 14.7;
    double width_factor = 0.7, height_factor = 0.5;
    double justification = 0.0;
    int font = 0;
    int national = 2;

    // Polygons.
    bool in_polygon = false;
    int style = 0;
    int bank = 0;
    Box polygon_box;
    // Solid simple polygons that followed one another in one colour, not
    // yet written (each its points, the first not repeated): two or more
    // are filled as one path, so that a reader that smooths edges draws no
    // seam where they meet (an element filled as two triangles, the
    // visible pieces of one); one alone is written as any polygon is.
    // Their points follow one another in fill_points, polygon k ending
    // before fill_ends[k]: a page of such polygons then allocates nothing
    // per polygon, as points keeps its room from one to the next.
    std::vector<PathPoint> fill_points;
    std::vector<std::size_t> fill_ends;
    // Room kept for writing the fills: the path under way while they are
    // written, and the values of a polygon's points.
    std::vector<PathPoint> held_points;
    std::vector<Point> ring_values;

    // Colour table: R, G, B 0-255 per entry.
    std::array<std::array<int, 3>, 256> rgb{};
    std::array<UserPattern, kUserPatterns> patterns;

    // Text.
    std::array<bool, kFonts> font_defined{};
    int matrix_font = -1;
    double matrix_width = 0.0, matrix_height = 0.0, matrix_slant = 0.0;
    double text_angle = 0.0;

    Box box;  // everything drawn since the open, in dots
    int pages = 0;
};

// The module's one instance, reached inline: every number of a page goes
// through it. reset_for_tests() rebuilds it.
extern State the_state;
inline State& state() { return the_state; }

// --- Output (output.cpp) -------------------------------------------------------
void put(std::string_view text);  // '^' is a line end, written only after text on the line
void put_char(char c);
void put_line(std::string_view word);  // put(word + "^") of a word without '^' or a line end
void line_break_after(int column);  // a line feed when the column exceeds it
void put_int(long value);           // the number and a blank
void put_digits(long value);        // the number alone, at the end of a line
void put_real(double value, int decimals);
void put_step(double to, double from);  // put_real(to - from, 1) of two coordinates rounded to a tenth
// The steps of a path from its last point back to its first, each point's
// put_step from the point before it, x then y, with a line feed after each
// pair that leaves the column past 63.
void put_steps_back(std::span<const Point> points);
void put_steps_back(std::span<const PathPoint> points);
// A path's words and numbers as put_step, put_steps_back, put_int, put and
// put_line write them, gathered here and handed to the output a stretch at
// a time rather than a call a number: a page is mostly paths. The column is
// kept as those keep it; what is gathered goes out at finish(), at the
// latest when the writer ends.
class PathText {
public:
    PathText();
    PathText(const PathText&) = delete;
    PathText& operator=(const PathText&) = delete;
    ~PathText() { finish(); }

    void step(double to, double from);
    void steps(const PathPoint& to, const PathPoint& from);  // the step in x, then in y
    void steps_back(std::span<const PathPoint> points);
    void integer(long value);
    void word(std::string_view letters);  // a word without '^' or a line end
    void line(std::string_view letters);  // the same, then a line end
    void break_after(int column);
    void finish();

private:
    void make_room();
    void add_tenths_step(long long step);
    [[gnu::noinline]] void add_untabled_step(long long step);  // the rare step past the table
    void add_difference(double difference);  // put_real(difference, 1)
    // A step from whole tenths where whole, else put_real of the difference.
    void add_step(long long to, long long from, bool whole, double difference);

    static constexpr std::size_t kStretch = 480;
    char text_[kStretch + 64];  // a stretch, then the longest single addition
    std::size_t used_ = 0;
    int column_ = 0;
};
long whole_part(double value);  // truncated, clamped to what six digits can show
void put_hex_byte(int byte);
void write_buffer();
// Packs colour indexes as hex bytes: grey levels with runs, or interleaved
// colour planes with runs.
void put_packed(std::span<const int> samples);
int grey_of(int index);  // 30 R + 59 G + 11 B, 0-25500

// --- Prolog (prolog.cpp) ---------------------------------------------------------
void PSPROL();

// --- Paths, attributes and pages (driver.cpp) ----------------------------------
void end_pending();  // the solid polygons that wait, then the path under way
void end_path();     // the path under way alone
void write_colour();

// --- Text (text.cpp) ---------------------------------------------------------------
void draw_text(std::span<const unsigned char> characters);

}  // namespace kirops::detail
