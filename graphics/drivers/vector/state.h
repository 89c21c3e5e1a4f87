#pragma once
// The PDF and SVG drivers' page core; included by graphics/drivers/vector/*.cpp only.

#include "graphics/drivers/common/kirodrv.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kirovec::detail {

using kirodrv::Point;

// Polylines one after another, as the page core gathers a path: subpath k
// holds the points from the end of subpath k-1 to ends_[k]. Cleared, it
// keeps its memory, so that a page of millions of lines takes none a line.
class Path {
public:
    void clear()
    {
        points_.clear();
        ends_.clear();
    }
    void start(Point point)  // a new subpath from `point`
    {
        points_.push_back(point);
        ends_.push_back(points_.size());
    }
    void add(Point point)  // the last subpath goes on to `point`
    {
        points_.push_back(point);
        ++ends_.back();
    }
    bool empty() const { return ends_.empty(); }
    std::size_t size() const { return ends_.size(); }  // subpaths
    std::span<Point> operator[](std::size_t k) { return {points_.data() + first(k), points_.data() + ends_[k]}; }
    std::span<const Point> operator[](std::size_t k) const
    {
        return {points_.data() + first(k), points_.data() + ends_[k]};
    }
    void remove_short();  // drops every subpath of fewer than two points
    // Drops the subpaths `drop` is true of; keeps the others in order.
    template <typename Drop>
    void remove_if(Drop drop)
    {
        std::size_t kept_points = 0, kept = 0, from = 0;
        for (const std::size_t end : ends_) {
            if (!drop(std::span<const Point>(points_.data() + from, end - from))) {
                if (kept_points != from)
                    std::copy(points_.data() + from, points_.data() + end, points_.data() + kept_points);
                kept_points += end - from;
                ends_[kept++] = kept_points;
            }
            from = end;
        }
        points_.resize(kept_points);
        ends_.resize(kept);
    }

private:
    std::size_t first(std::size_t k) const { return k == 0 ? 0 : ends_[k - 1]; }
    std::vector<Point> points_;
    std::vector<std::size_t> ends_;
};

// How the page core hands over what it draws, in dots on the page.
struct Paint {
    std::array<int, 3> rgb{};  // 0-255 each; grey pages give equal parts
    double width = 1.0;
    int cap = 0;  // 0 butt, 1 round, 2 square
    int join = 0;
    double miter = 2.613;
    std::vector<double> dashes;  // empty: solid
};

// A device text: its characters (ISO 8859-1), the font (0..19 of the
// PostScript driver's table) and the matrix that takes a 1-unit font to the
// page: a b c d as PostScript's makefont and rotate give them, e f the start.
struct Text {
    std::string characters;
    int font = 0;
    std::array<double, 6> matrix{};
    double spacing = 0.0;  // extra advance after each character, in text units
};

// A file format: the page core calls these.
class Writer {
public:
    virtual ~Writer() = default;
    virtual void begin_document() = 0;
    virtual void begin_page() = 0;
    // Each subpath is a polyline of at least two points; closed ones end
    // where they started.
    virtual void stroke(const Path& path, const Paint& paint) = 0;
    // Even-odd, or nonzero: the union of subpaths that all turn one way.
    virtual void fill(const Path& path, const Paint& paint, bool nonzero) = 0;
    virtual void text(const Text& text, const Paint& paint) = 0;
    virtual void end_page() = 0;
    virtual void end_document() = 0;
};

std::unique_ptr<Writer> pdf_writer();
std::unique_ptr<Writer> svg_writer();

inline constexpr std::size_t kHeldPageLimit = std::size_t{256} << 20;

struct State {
    bool open = false;
    kirodrv::Output output{4096};
    std::uint64_t written = 0;  // bytes put since the open: the offsets of PDF objects
    std::unique_ptr<Writer> writer;

    // The most bytes of a PDF page's contents held to be compressed whole.
    std::size_t held_page_limit = kHeldPageLimit;

    kirodrv::PageFrame frame;
    bool colour = false;
    int pages = 0;
    bool page_open = false;
};

State& state();

// --- Output (shared by both formats) ------------------------------------------------
void put(std::string_view text);
void put_number(double value, int decimals);  // the number, with at most `decimals` decimals
std::string number_text(double value, int decimals);
void append_number(std::string& text, double value, int decimals);  // number_text's characters at its end
// The value's decimal digits from `at`, with a minus sign when it is below
// 0; the end of what was written (at most 20 characters). Inline: a page's
// numbers are nearly all made here, two a point.
// Most values are a point's distance from the start of its path, or a
// coordinate: a few digits, taken two at a time from a table.
inline char* put_integer(char* at, long long value)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    if (value < 0) {
        *at++ = '-';
        value = -value;  // the value is no further off than units() lets it be
    }
    if (value < 10) {
        *at++ = static_cast<char>('0' + value);
        return at;
    }
    if (value >= 10000)
        return std::to_chars(at, at + 20, value).ptr;
    if (value >= 1000) {
        std::memcpy(at, kPairs + 2 * (value / 100), 2);
        at += 2;
    } else if (value >= 100) {
        *at++ = static_cast<char>('0' + value / 100);
    }
    std::memcpy(at, kPairs + 2 * (value % 100), 2);
    return at + 2;
}
// number_text(value, 1) from `at`, most often a point's coordinate on its
// tenths; the end of what was written, at most kTenthsRoom characters.
inline constexpr std::size_t kTenthsRoom = 64;
char* put_tenths(char* at, double value);

// The page as the file shows it: its size in points as the picture lies, and
// where dot (0, 0) of the picture is on it.
struct Placement {
    double width = 0.0, height = 0.0;
    double origin_x = 0.0, origin_y = 0.0;
};
Placement placement(const kirodrv::PageFrame& frame);

// The font of the PostScript driver's table as a base font of every PDF
// reader, and as a CSS font family.
std::string_view base_font(int font);
std::string_view css_family(int font);
// The advance of the characters, as the texts encode them, set in the base
// font of `font` at size 1: PostScript's stringwidth of that font.
double text_width(int font, std::string_view characters);

}  // namespace kirovec::detail
