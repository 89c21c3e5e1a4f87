// The record codec: WRTREC and REAREC, the only writer and reader of
// interface-file lines.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "foundation/numbers/fortran.h"
#include "platform/units.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

using interfacefile::kFieldWidth;
using interfacefile::kIdentifierWidth;
using interfacefile::kLineWidth;
using interfacefile::kTdTextWidth;

enum class TextKind { None, Full, Td };

TextKind text_kind(std::string_view identifier)
{
    if (identifier == "TEXT    " || identifier == "DATE    ")
        return TextKind::Full;
    if (identifier.starts_with("TD"))
        return TextKind::Td;
    return TextKind::None;
}

std::string padded_identifier(std::string_view identifier)
{
    std::string id(identifier.substr(0, kIdentifierWidth));
    id.resize(kIdentifierWidth, ' ');
    return id;
}

// A count coded in a value: the nearest integer, 0 for anything that is not
// a usable number, so that a damaged count never drives a loop far.
int count_of(float value)
{
    std::int32_t n = 0;
    if (!interfacefile::to_integer(value, n))
        return 0;
    return n;
}

// Writes value into a 16-column field as 1PE16.8; a negative zero as zero.
void put_value(char* field, float value)
{
    if (value == 0.0F)
        value = 0.0F;
    fortran::put_e(std::span<char>(field, static_cast<std::size_t>(kFieldWidth)), 8, static_cast<double>(value), 1);
}

bool write_line(int unit, std::string_view line, int& lines, int& status)
{
    status = platform::write_line(unit, line);
    if (status != 0)
        return false;
    ++lines;
    return true;
}

// The text of element k, or blanks when the caller gave fewer elements.
std::string_view element(std::span<const std::string> text, int k)
{
    if (k < 0 || static_cast<std::size_t>(k) >= text.size())
        return {};
    return text[static_cast<std::size_t>(k)];
}

// "n" characters of a text, blank-padded.
std::string cut(std::string_view text, int n)
{
    std::string out(text.substr(0, static_cast<std::size_t>(std::max(n, 0))));
    out.resize(static_cast<std::size_t>(std::max(n, 0)), ' ');
    return out;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// One 16-column field of a line padded to 72 columns: status 0 or 64.
int read_field(std::string_view field, float& value)
{
    double wide = 0.0;
    if (fortran::read_real(field, wide, 8) != 0)
        return platform::kIoConversion;
    // A value that is not a finite 4-byte real cannot be carried.
    if (!std::isfinite(wide) || std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        return platform::kIoConversion;
    value = static_cast<float>(wide);
    return 0;
}

// Reads one line, padded or cut to 72 columns: `line` shows the unit's
// read-ahead where the line has the card's width, else `padded` holding it.
// Columns past 72 are ignored: no more of a line is kept than the card
// needs, and the unit layer passes over the rest before the next line (in
// bounded steps: a rest that never ends, as from /dev/zero or a pipe that
// sends no line end, gives status 22 there and ends the reading).
int read_padded(int unit, std::string& padded, std::string_view& line)
{
    const int status = platform::read_line_view(unit, line, static_cast<std::size_t>(kLineWidth));
    // A long line comes with its first 73 characters; a failure to pass
    // over the rest of the line before leaves the view empty.
    if (status != 0 && !(status == platform::kIoRecordTooLong && line.size() > static_cast<std::size_t>(kLineWidth)))
        return status;
    if (line.size() >= static_cast<std::size_t>(kLineWidth)) {
        line = line.substr(0, kLineWidth);
        return 0;
    }
    padded.assign(line);
    padded.resize(kLineWidth, ' ');
    line = padded;
    return 0;
}

int read_four(std::string_view line, std::array<float, 4>& four)
{
    for (std::size_t k = 0; k < 4; ++k) {
        const int status = read_field(line.substr(kIdentifierWidth + k * kFieldWidth, kFieldWidth), four[k]);
        if (status != 0)
            return status;
    }
    return 0;
}

}  // namespace

void interfacefile::reset_look_ahead() { detail::state().look_ahead = detail::LookAhead{}; }

void interfacefile::reset_for_tests() { detail::state() = detail::State{}; }

bool interfacefile::to_integer(float value, std::int32_t& result)
{
    // Halves away from zero: a float's value plus or minus one half is exact
    // in a double, and the conversion cuts toward zero. A value that is not
    // a number or lies beyond the 32-bit integers goes no further.
    const double wide = static_cast<double>(value);
    if (!(wide > -2147483649.0 && wide < 2147483648.0))
        return false;
    const std::int64_t rounded = static_cast<std::int64_t>(wide + std::copysign(0.5, wide));
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return false;
    result = static_cast<std::int32_t>(rounded);
    return true;
}

void interfacefile::WRTREC(int unit, int /*formatted*/, std::string_view identifier, std::span<const float> values,
                           int n, std::span<const std::string> text, int& lines, int& status)
{
    status = 0;
    const int count = std::clamp(n, 0, static_cast<int>(values.size()));
    const int padded = std::max(4, (count + 3) / 4 * 4);
    const std::string id = padded_identifier(identifier);

    // The padding zeros live in the line only: the caller's array keeps its size.
    std::string line(kLineWidth, ' ');
    for (int first = 0; first < padded; first += 4) {
        std::fill(line.begin(), line.begin() + kIdentifierWidth, ' ');
        if (first == 0)
            std::copy(id.begin(), id.end(), line.begin());
        for (int k = 0; k < 4; ++k) {
            const int at = first + k;
            const float value = at < count ? values[static_cast<std::size_t>(at)] : 0.0F;
            put_value(line.data() + kIdentifierWidth + k * kFieldWidth, value);
        }
        if (!write_line(unit, line, lines, status))
            return;
    }

    const float v3 = count >= 3 ? values[2] : 0.0F;
    const float v4 = count >= 4 ? values[3] : 0.0F;
    switch (text_kind(id)) {
    case TextKind::None:
        return;
    case TextKind::Full: {
        const int text_lines = count_of(v3);
        const int last_width = std::clamp(count_of(v4), 0, kLineWidth);
        for (int i = 0; i < text_lines; ++i) {
            const int width = i + 1 == text_lines ? last_width : kLineWidth;
            std::string out = cut(element(text, i), width);
            out.resize(kLineWidth, ' ');
            if (!write_line(unit, out, lines, status))
                return;
        }
        return;
    }
    case TextKind::Td: {
        const int a = count_of(v3);
        const int b = count_of(v4);
        const int name_lines = std::max(a / 100, 0);
        const int name_length = std::clamp(a % 100, 0, kTdTextWidth);
        const int text_lines = std::max(b / 100, 0);
        if (name_lines > 0) {
            const std::string out = std::string(kIdentifierWidth, ' ') + cut(element(text, 0), name_length) +
                                    std::string(static_cast<std::size_t>(kTdTextWidth - name_length), ' ');
            if (!write_line(unit, out, lines, status))
                return;
        }
        for (int j = 0; j < text_lines; ++j) {
            const std::string out = std::string(kIdentifierWidth, ' ') +
                                    cut(element(text, (name_lines > 0 ? 1 : 0) + j), kTdTextWidth);
            if (!write_line(unit, out, lines, status))
                return;
        }
        return;
    }
    }
}

void interfacefile::REAREC(int unit, int /*formatted*/, std::string& identifier, std::span<float> values, int capacity,
                           int& count, std::span<std::string> text, int text_capacity, int& end_of_file, int& complete,
                           int& lines, int& status)
{
    detail::read_record(unit, identifier, values, capacity, count, text, text_capacity, end_of_file, complete, lines,
                        status, nullptr);
}

void interfacefile::detail::read_record(int unit, std::string& identifier, std::span<float> values, int capacity,
                                        int& count, std::span<std::string> text, int text_capacity, int& end_of_file,
                                        int& complete, int& lines, int& status, const IdentifierSet* converted)
{
    detail::State& s = detail::state();
    std::string& padded = s.line;
    end_of_file = 0;
    complete = 1;
    status = 0;
    capacity = std::clamp(capacity, 0, static_cast<int>(values.size()));
    text_capacity = std::clamp(text_capacity, 0, static_cast<int>(text.size()));

    identifier = s.look_ahead.identifier;
    count = std::min(4, capacity);
    for (int k = 0; k < count; ++k)
        values[static_cast<std::size_t>(k)] = s.look_ahead.values[static_cast<std::size_t>(k)];

    // A failed read: what was read is given up and the status says why; the
    // state keeps where, counted as the caller counts lines.
    const auto failed = [&](int why, int line, std::string_view columns) {
        s.fault.line = line;
        s.fault.card.assign(is_blank(columns) ? std::string_view(identifier) : columns);
        identifier.assign(kIdentifierWidth, ' ');
        complete = 1;
        status = why;
    };
    // The end of the file: the record as far as it was read.
    const auto ended = [&]() {
        end_of_file = 1;
        complete = 1;
    };

    // Text lines come first, right after the identifier line.
    const TextKind kind = text_kind(identifier);
    if (kind != TextKind::None) {
        const float v3 = s.look_ahead.values[2];
        const float v4 = s.look_ahead.values[3];
        int to_read = 0;
        int width = kLineWidth;
        if (kind == TextKind::Full) {
            to_read = std::max(count_of(v3), 0);
            width = std::clamp(count_of(v4), 0, kLineWidth);
        } else {
            to_read = std::max(count_of(v3) / 100, 0) + std::max(count_of(v4) / 100, 0);
        }
        // Elements this record does not fill are blank, never an earlier record's lines.
        for (int j = std::min(to_read, text_capacity); j < text_capacity; ++j)
            text[static_cast<std::size_t>(j)].assign(kLineWidth, ' ');
        for (int j = 0; j < to_read; ++j) {
            std::string_view line;
            const int got = read_padded(unit, padded, line);
            if (got == platform::kIoEndOfFile)
                return ended();
            if (got != 0)
                return failed(got, lines + 1, {});
            ++lines;
            if (j >= text_capacity)
                continue;  // read past: only the first lines are kept
            std::string& out = text[static_cast<std::size_t>(j)];
            if (kind == TextKind::Full) {
                out.assign(line);
                if (j + 1 == kTextCapacity)  // the last line kept is cut to the record's width
                    out.replace(static_cast<std::size_t>(width), std::string::npos,
                                static_cast<std::size_t>(kLineWidth - width), ' ');
            } else {
                out.assign(line.substr(kIdentifierWidth));
                out.resize(kLineWidth, ' ');
            }
        }
    }

    // Value lines: continuation lines until the next identifier card.
    const auto converts = [&](std::string_view id) {
        if (converted == nullptr || text_kind(id) != TextKind::None)
            return true;
        s.look_ahead.position = find_identifier(id, s.look_ahead.position);
        return s.look_ahead.position >= 0 && (*converted)[static_cast<std::size_t>(s.look_ahead.position)];
    };
    // The part of a record past the capacity goes on as its record began.
    const bool this_record = s.look_ahead.converted;
    std::array<float, 4> four{};
    for (;;) {
        std::string_view line;
        const int got = read_padded(unit, padded, line);
        if (got == platform::kIoEndOfFile)
            return ended();
        if (got != 0)
            return failed(got, lines + 1, {});
        ++lines;
        const std::string_view columns = line.substr(0, kIdentifierWidth);
        const bool continuation = is_blank(columns);
        const bool converting = continuation ? this_record : converts(columns);
        if (converting) {
            const int read = read_four(line, four);
            if (read != 0)
                return failed(read, lines, columns);
        } else {
            four.fill(0.0F);
        }
        if (!continuation || count + 4 > capacity) {
            // The next identifier card, or the first line past the capacity,
            // becomes the look-ahead card.
            s.look_ahead.identifier.assign(columns);
            s.look_ahead.values = four;
            s.look_ahead.converted = converting;
            complete = continuation ? 0 : 1;
            return;
        }
        for (int k = 0; k < 4; ++k)
            values[static_cast<std::size_t>(count + k)] = four[static_cast<std::size_t>(k)];
        count += 4;
    }
}
