// The output buffer, number formats and the packing of raster samples.

#include "graphics/drivers/postscript/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kirops::detail {

void put_char(char c)
{
    State& s = state();
    s.column = c == '\n' ? 0 : s.column + 1;
    s.output.put(c);
}

namespace {

// Characters without a line end or '^' among them.
void put_plain(std::string_view text)
{
    State& s = state();
    s.column += static_cast<int>(text.size());
    s.output.put(text);
}

}  // namespace

void put(std::string_view text)
{
    for (;;) {
        // A plain scan: the words put are a few characters long, shorter
        // than a set search's set-up.
        std::size_t stop = 0;
        while (stop < text.size() && text[stop] != '^' && text[stop] != '\n')
            ++stop;
        put_plain(text.substr(0, stop));
        if (stop == text.size())
            return;
        if (text[stop] == '\n' || state().column > 0)  // '^': never an empty line
            put_char('\n');
        text.remove_prefix(stop + 1);
    }
}

void put_line(std::string_view word)
{
    put_plain(word);
    put_char('\n');
}

void line_break_after(int column)
{
    // Never an empty line, also when a long text makes the limit negative.
    if (state().column > std::max(column, 0))
        put_char('\n');
}

namespace {

// The decimal digits of value written backwards, ending before `end`: the
// first digit's place. Every number written has at most six digits.
constexpr char* digits_before(char* end, std::uint32_t value)
{
    do {
        const std::uint32_t rest = value / 10;
        *--end = static_cast<char>('0' + (value - 10 * rest));
        value = rest;
    } while (value != 0);
    return end;
}

}  // namespace

void put_digits(long value)
{
    char text[24];
    char* const end = text + sizeof text;
    char* first = digits_before(end, static_cast<std::uint32_t>(std::labs(value) % 1000000));
    if (value < 0)
        *--first = '-';
    put_plain(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void put_int(long value)
{
    // A path's flag and its count of steps: most integers written.
    if (value >= 0 && value <= 9) {
        const char text[2] = {static_cast<char>('0' + value), ' '};
        put_plain(std::string_view(text, 2));
        return;
    }
    if (value >= 10 && value <= 99) {
        const char text[3] = {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10), ' '};
        put_plain(std::string_view(text, 3));
        return;
    }
    char text[24];
    char* const end = text + sizeof text;
    *(end - 1) = ' ';
    char* first = digits_before(end - 1, static_cast<std::uint32_t>(std::labs(value) % 1000000));
    if (value < 0)
        *--first = '-';
    put_plain(std::string_view(first, static_cast<std::size_t>(end - first)));
}

long whole_part(double value)
{
    // Only six digits are ever written; a value beyond any page (a window
    // of almost no width) or not a number at all must not overflow.
    if (!std::isfinite(value))
        return 0;
    return static_cast<long>(std::clamp(value, -1e12, 1e12));
}

void put_real(double value, int decimals)
{
    static constexpr long long kScale[] = {1, 10, 100, 1000};
    const double magnitude = std::isfinite(value) ? std::min(std::fabs(value), 1e12) : 0.0;
    // An integer below 2^53: whole part and fraction are exact in it. The
    // sum is not negative, so the conversion's truncation is its floor.
    const auto rounded = static_cast<unsigned long long>(magnitude * static_cast<double>(kScale[decimals]) + 0.5);
    // Numbers are most of a page's bytes: formatted backwards in place, the
    // fraction without its trailing zeros, then handed over at once.
    char text[32];
    char* const end = text + sizeof text;
    char* first = end - 1;
    *first = ' ';
    // Constant divisors: most numbers have one decimal.
    unsigned long long whole = rounded;
    std::uint32_t fraction = 0;
    if (decimals == 1) {
        whole = rounded / 10;
        fraction = static_cast<std::uint32_t>(rounded % 10);
    } else if (decimals == 2) {
        whole = rounded / 100;
        fraction = static_cast<std::uint32_t>(rounded % 100);
    } else if (decimals == 3) {
        whole = rounded / 1000;
        fraction = static_cast<std::uint32_t>(rounded % 1000);
    }
    if (fraction != 0 && decimals == 1) {
        *--first = static_cast<char>('0' + fraction);
        *--first = '.';
    } else if (fraction != 0) {
        int kept = decimals;
        for (; fraction % 10 == 0; fraction /= 10)
            --kept;
        for (std::uint32_t digits = fraction; kept > 0; --kept, digits /= 10)
            *--first = static_cast<char>('0' + digits % 10);
        *--first = '.';
    }
    const auto shown = static_cast<std::uint32_t>(whole % 1000000);
    first = digits_before(first, shown);
    if (value < 0.0 && (shown != 0 || fraction != 0))  // never "-0"
        *--first = '-';
    put_plain(std::string_view(first, static_cast<std::size_t>(end - first)));
}

namespace {

// The tenths of a coordinate already rounded to a tenth, when it is small
// enough that put_real would neither clamp it nor lose its tenth.
bool tenths_of(double rounded, long long& tenths)
{
    if (!(std::fabs(rounded) < 1e9))
        return false;
    tenths = static_cast<long long>(rounded * 10.0 + (rounded < 0.0 ? -0.5 : 0.5));
    return true;
}

// A step of whole tenths as put_real(step / 10.0, 1) writes it, with its
// blank, written backwards ending before `end`: the first character's place.
constexpr char* step_before(char* end, long long step)
{
    const auto magnitude = static_cast<std::uint64_t>(step < 0 ? -step : step);
    const auto whole = static_cast<std::uint32_t>(magnitude / 10 % 1000000);
    const auto tenth = static_cast<std::uint32_t>(magnitude % 10);
    char* first = end - 1;
    *first = ' ';
    if (tenth != 0) {
        *--first = static_cast<char>('0' + tenth);
        *--first = '.';
    }
    first = digits_before(first, whole);
    if (step < 0 && (whole != 0 || tenth != 0))
        *--first = '-';
    return first;
}
// The same at the start of its 16 characters.
struct SteppedText {
    char text[16];
    std::size_t size;
};
constexpr SteppedText stepped_text(long long step)
{
    char text[16] = {};
    char* const end = text + sizeof text;
    const char* const first = step_before(end, step);
    SteppedText t{};
    t.size = static_cast<std::size_t>(end - first);
    for (std::size_t k = 0; k < t.size; ++k)
        t.text[k] = first[k];
    return t;
}

// The texts of the steps most lines are made of, made when the program is
// compiled: a step is then one look-up and one copy.
constexpr long long kTabledSteps = 4095;
constexpr std::array<SteppedText, 2 * kTabledSteps + 1> kStepTexts = [] {
    std::array<SteppedText, 2 * kTabledSteps + 1> texts{};
    for (long long step = -kTabledSteps; step <= kTabledSteps; ++step)
        texts[static_cast<std::size_t>(step + kTabledSteps)] = stepped_text(step);
    return texts;
}();

// Words longer than this go to the output directly.
constexpr std::size_t kLongestWord = 32;

}  // namespace

PathPoint path_point(Point point)
{
    PathPoint p;
    p.x = point.x;
    p.y = point.y;
    tenths_of(point.x, p.tx);
    tenths_of(point.y, p.ty);
    return p;
}

PathText::PathText() : column_(state().column) {}

void PathText::finish()
{
    State& s = state();
    s.output.put(std::string_view(text_, used_));
    used_ = 0;
    s.column = column_;
}

void PathText::make_room()
{
    if (used_ > kStretch)
        finish();
}

inline void PathText::add_tenths_step(long long step)
{
    if (step >= -kTabledSteps && step <= kTabledSteps) [[likely]] {
        const SteppedText& t = kStepTexts[static_cast<std::size_t>(step + kTabledSteps)];
        std::memcpy(text_ + used_, t.text, sizeof t.text);
        used_ += t.size;
        column_ += static_cast<int>(t.size);
        return;
    }
    add_untabled_step(step);
}

void PathText::add_untabled_step(long long step)
{
    // What stepped_text makes, written in place and copied as the table's
    // texts are, 16 characters at once: a relative move between two texts
    // is often past the table.
    char text[32];
    char* const end = text + 16;
    const char* const first = step_before(end, step);
    const auto size = static_cast<std::size_t>(end - first);
    std::memcpy(text_ + used_, first, 16);
    used_ += size;
    column_ += static_cast<int>(size);
}

void PathText::add_difference(double difference)
{
    finish();
    put_real(difference, 1);
    column_ = state().column;
}

inline void PathText::add_step(long long to, long long from, bool whole, double difference)
{
    if (whole) [[likely]]
        add_tenths_step(to - from);
    else
        add_difference(difference);
}

void PathText::steps(const PathPoint& to, const PathPoint& from)
{
    make_room();
    add_step(to.tx, from.tx, to.whole_x() && from.whole_x(), to.x - from.x);
    add_step(to.ty, from.ty, to.whole_y() && from.whole_y(), to.y - from.y);
}

void PathText::step(double to, double from)
{
    make_room();
    long long a = 0;
    long long b = 0;
    // The difference of two coordinates rounded to a tenth is a whole number
    // of tenths: put_real(to - from, 1) writes what stepped_text does.
    if (tenths_of(to, a) && tenths_of(from, b))
        add_tenths_step(a - b);
    else
        add_difference(to - from);
}

void PathText::steps_back(std::span<const PathPoint> points)
{
    // Each point carries its tenths: a step is their difference.
    for (std::size_t i = points.size(); i-- > 1;) {
        steps(points[i], points[i - 1]);
        break_after(63);
    }
}

void PathText::integer(long value)
{
    make_room();
    // A path's flag and its count of steps: most integers written.
    if (value >= 0 && value <= 99) {
        if (value >= 10)
            text_[used_++] = static_cast<char>('0' + value / 10);
        text_[used_++] = static_cast<char>('0' + value % 10);
        text_[used_++] = ' ';
        column_ += value >= 10 ? 3 : 2;
        return;
    }
    // The digits and the blank, as put_int writes them.
    char digits[24];
    char* const end = digits + sizeof digits;
    *(end - 1) = ' ';
    char* first = digits_before(end - 1, static_cast<std::uint32_t>(std::labs(value) % 1000000));
    if (value < 0)
        *--first = '-';
    const auto size = static_cast<std::size_t>(end - first);
    std::memcpy(text_ + used_, first, size);
    used_ += size;
    column_ += static_cast<int>(size);
}

void PathText::word(std::string_view letters)
{
    if (letters.size() > kLongestWord) {
        finish();
        put(letters);
        column_ = state().column;
        return;
    }
    make_room();
    std::memcpy(text_ + used_, letters.data(), letters.size());
    used_ += letters.size();
    column_ += static_cast<int>(letters.size());
}

void PathText::line(std::string_view letters)
{
    word(letters);
    text_[used_++] = '\n';
    column_ = 0;
}

void PathText::break_after(int column)
{
    // Never an empty line, also when a long text makes the limit negative.
    if (column_ > std::max(column, 0)) {
        text_[used_++] = '\n';
        column_ = 0;
    }
}

void put_step(double to, double from)
{
    PathText text;
    text.step(to, from);
}

void put_steps_back(std::span<const PathPoint> points)
{
    PathText text;
    text.steps_back(points);
}

void put_steps_back(std::span<const Point> points)
{
    std::vector<PathPoint> path;
    path.reserve(points.size());
    for (const Point& point : points)
        path.push_back(path_point(point));
    put_steps_back(path);
}

void put_hex_byte(int byte)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    put_char(kDigits[(byte >> 4) & 15]);
    put_char(kDigits[byte & 15]);
}

void write_buffer() { state().output.flush(); }

int grey_of(int index)
{
    const std::array<int, 3>& c = state().rgb[static_cast<std::size_t>(index)];
    return 30 * c[0] + 59 * c[1] + 11 * c[2];
}

namespace {

int sample_index(int sample) { return sample < 0 || sample > 255 ? 1 : sample; }

void packed_byte(int byte)
{
    put_hex_byte(byte);
    ++state().raster_bytes;
    line_break_after(70);
}

}  // namespace

void put_packed(std::span<const int> samples)
{
    State& s = state();
    const std::size_t n = samples.size();
    if (!s.colour) {
        std::size_t i = 0;
        while (i < n) {
            const int level = grey_of(sample_index(samples[i])) / 200;
            std::size_t repeats = 0;
            while (i + 1 + repeats < n && grey_of(sample_index(samples[i + 1 + repeats])) / 200 == level)
                ++repeats;
            packed_byte(level);
            for (std::size_t left = repeats; left > 0;) {
                const std::size_t run = std::min<std::size_t>(left, 127);
                packed_byte(128 + static_cast<int>(run));
                left -= run;
            }
            i += 1 + repeats;
        }
        return;
    }
    // Each plane keeps its own runs. A row starts with a literal value in
    // every plane, so it never depends on what an earlier string left in the
    // prolog's decoder.
    std::array<int, 3> last{-1, -1, -1};
    std::array<std::size_t, 3> skip{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t plane = 0; plane < 3; ++plane) {
            if (skip[plane] > 0) {
                --skip[plane];
                continue;
            }
            const auto value_at = [&](std::size_t k) {
                return s.rgb[static_cast<std::size_t>(sample_index(samples[k]))][plane] / 2;
            };
            const int value = value_at(i);
            if (value != last[plane]) {
                packed_byte(value);
                last[plane] = value;
                continue;
            }
            std::size_t count = 1;
            while (count < 127 && i + count < n && value_at(i + count) == value)
                ++count;
            packed_byte(128 + static_cast<int>(count));
            skip[plane] = count - 1;
        }
    }
}

}  // namespace kirops::detail
