// The plot-record writer: triplets packed into 200-word records.

#include "graphics/drivers/neutral/drv013.h"
#include "graphics/drivers/neutral/state.h"

#include "graphics/kernel/kiro.h"
#include "platform/units.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace kirontr::detail {

namespace {

std::string field(long long value, int width)
{
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

void list_record(const std::array<float, kRecordWords>& words)
{
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        line += ' ' + kiro::FMTREA('E', words[i], 13, 5);
        // Six values go to a line, so a record is listed as 33 full lines and one of two.
        if (i % 6 == 5 || i + 1 == words.size()) {
            platform::write_line(6, line);
            line.clear();
        }
    }
}

void write_words(const std::array<float, kRecordWords>& words)
{
    Writer& w = state().writer;
    if (w.listing)
        list_record(words);
    // Shifting the bit pattern fixes the byte order whatever the host: 1.0 is 3F800000 and goes
    // out as 00 00 80 3F.
    std::array<std::byte, kRecordWords * 4> bytes{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto bits = std::bit_cast<std::uint32_t>(words[i]);
        for (std::size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<std::byte>((bits >> (8 * b)) & 0xFFu);
    }
    const int status = platform::write_record(w.unit, bytes);
    // A later failure leaves the first one in place; the record is counted either way.
    if (status != platform::kIoOk && w.status == 0)
        w.status = status;
    ++w.records;
}

// A full record is written at once and the position returns to 1, so between calls it lies in 1 to
// 200. As 200 is not a multiple of three, the 67th triplet of a stream has its x and y in one
// record and its code in the next.
void append(float value)
{
    Writer& w = state().writer;
    w.buffer[static_cast<std::size_t>(w.position - 1)] = value;
    if (++w.position > kRecordWords) {
        write_words(w.buffer);
        w.buffer.fill(0.0f);
        w.position = 1;
    }
}

void open_fresh(int n, int unit)
{
    Writer& w = state().writer;
    w = Writer{};
    w.unit = std::abs(unit);
    w.listing = unit < 0;
    // PLTMOV drops triplets unless the stream is 1, so this comes before the header.
    w.stream = 1;
    PLTMOV(static_cast<float>(n), static_cast<float>(unit), 6);
}

}  // namespace

}  // namespace kirontr::detail

void kirontr::PLOTS(int n, int unit)
{
    using namespace detail;
    Writer& w = state().writer;
    const bool inconsistent = (w.stream == 1 && (w.position < 1 || w.position > kRecordWords)) ||
                              (w.stream == 2 && w.position != 1);
    if (inconsistent) {
        platform::write_line(6, " OPEN STATUS PLOTS: INDX,IUT,IEND" + field(w.position, 10) + field(w.unit, 10) +
                                    field(w.stream, 10));
        open_fresh(n, unit);
        return;
    }
    if (w.stream != 0 && std::abs(unit) == w.unit) {
        // A further plot on the same unit: no header; an open stream keeps
        // what it has buffered.
        w.listing = unit < 0;
        w.records = 0;
        w.status = 0;
        // After an ended stream the position is 1 and the unit stands before the second end
        // record, which the next full record replaces.
        w.stream = 1;
        return;
    }
    if (w.stream == 1) {
        platform::write_line(6, " **IRREGULAR OPEN CALL ENCOUNTERED TO PLOT FILE:" + field(unit, 5));
        // The old unit is still in the writer here, so its plot gets its end records before
        // open_fresh discards the buffer.
        PLTMOV(0.0f, 0.0f, 999);
    }
    open_fresh(n, unit);
}

void kirontr::PLTMOV(float x, float y, int code)
{
    using namespace detail;
    Writer& w = state().writer;
    if (w.stream != 1)
        return;
    append(x);
    append(y);
    append(static_cast<float>(code));
    if (code < 32)
        return;
    // Position 1 means append has just written the record, as when 200 triplets fill three records
    // exactly; no record of zeros is added then.
    if (w.position > 1) {
        write_words(w.buffer);  // the rest of the record holds zeros
        w.buffer.fill(0.0f);
        w.position = 1;
    }
    std::array<float, kRecordWords> end{};
    for (int i = 0; i < kRecordWords; ++i)
        end[static_cast<std::size_t>(i)] = -static_cast<float>(i + 1);
    write_words(end);
    write_words(end);
    const int status = platform::backspace_unit(w.unit);
    if (status != platform::kIoOk && w.status == 0)
        w.status = status;
    w.stream = 2;
}

void kirontr::PLTPEN(int n) { PLTMOV(static_cast<float>(n), 0.0f, 12); }

void kirontr::PLTFRM() { PLTMOV(0.0f, 0.0f, 16); }

int kirontr::plot_status() { return detail::state().writer.status; }
