// Device options for the drivers, the header texts, the version texts and
// the output buffer.

#include "graphics/drivers/common/kirodrv.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Fills a driver's own variables from the kernel's option block, composes the header and version
// texts, and moves buffered output to the plot file. Option counts are cut to what both the block
// and the caller's spans hold before copying starts. Output characters wait in one buffer:
// put_filling sends a long piece through it in parts, and flush empties it even when nothing can
// be written.
constexpr int kIntegerOptions = 20;
constexpr int kRealOptions = 20;
constexpr int kTextOptions = 10;
constexpr std::size_t kHeaderText = 40;

// The count is tested while still an int: cast to size_t, -1 would become huge and the limit would
// win, copying 20 options. Asked 25 with limit 20 and room for 12 gives 12.
std::size_t copied(int asked, int limit, std::size_t room)
{
    if (asked <= 0)
        return 0;
    return std::min({static_cast<std::size_t>(asked), static_cast<std::size_t>(limit), room});
}

void pad(std::string& text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
}

}  // namespace

void kirodrv::OPTCPY(std::span<int> integers, int n, std::span<float> reals, int m, std::span<int> lengths,
                     std::span<std::string> texts, int k, int text_width)
{
    const kiro::OptionBlock& options = kiro::OPTBLK();
    const std::size_t ni = copied(n, kIntegerOptions, integers.size());
    std::copy_n(options.integers.begin(), ni, integers.begin());
    const std::size_t nr = copied(m, kRealOptions, reals.size());
    std::copy_n(options.reals.begin(), nr, reals.begin());
    const std::size_t nt = copied(k, kTextOptions, std::min(lengths.size(), texts.size()));
    const std::size_t width = static_cast<std::size_t>(std::max(text_width, 0));
    for (std::size_t i = 0; i < nt; ++i) {
        const std::string& option = options.texts[i];
        // The stored length is not relied on alone: a length of 60 for a 45-character option at
        // width 40 gives 40, and a negative one gives 0.
        const std::size_t used = std::min(
            {static_cast<std::size_t>(std::max(options.lengths[i], 0)), option.size(), width});
        lengths[i] = static_cast<int>(used);
        texts[i].assign(option, 0, used);
        pad(texts[i], width);
    }
}

void kirodrv::DRVTXT(int code, std::string& text, int& length)
{
    text.clear();
    length = 0;
    if (code == 1) {
        text = "TARNO(KIRO-F)";
    } else if (code >= 3 && code <= 5) {
        int got = 0;
        kiro::GetDateText(code, text, got);
        // The count is cut to the text's own size first, since a larger resize would append NUL
        // characters.
        text.resize(std::min(static_cast<std::size_t>(std::max(got, 0)), std::min(text.size(), kHeaderText)));
    }
    if (text.empty())
        text = "?";
    // Taken before the padding, so that blanks are not counted.
    length = static_cast<int>(text.size());
    pad(text, kHeaderText);
}

void kirodrv::DRVVRS(std::span<std::string, 6> texts)
{
    constexpr std::string_view kVersion[6] = {"KIRODRV", "KIRO driver library", "1.3-01", " ", " ", "10-FEB-2004"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // Read before the assignment, which replaces the size the caller set.
        const std::size_t width = texts[i].size();
        texts[i] = kVersion[i];
        pad(texts[i], width);
    }
}

void kirodrv::Output::put_filling(std::string_view characters)
{
    while (!characters.empty()) {
        // With a capacity of 0 the room is still 1, so each turn removes a character and the loop
        // ends.
        const std::size_t room = capacity > used ? capacity - used : 1;
        const std::string_view piece = characters.substr(0, room);
        std::memcpy(text.data() + used, piece.data(), piece.size());
        used += piece.size();
        characters.remove_prefix(piece.size());
        if (used >= capacity)
            flush();
    }
}

void kirodrv::Output::flush()
{
    if (used == 0)
        return;
    const std::string_view waiting(text.data(), used);
    // A short count is a failure too; the rest is not tried again.
    if (status == 0 && kiro::WriteChars(fd, waiting) != static_cast<int>(waiting.size()))
        status = kWriteError;
    // Emptied after a failure as well, otherwise the next put would write past the end of the
    // text.
    used = 0;
}

std::array<int, 11> kirodrv::device_options(const kiro::DriverBlock& block)
{
    std::array<int, 11> option{};
    for (int k = 1; k <= 10; ++k)
        option[static_cast<std::size_t>(k)] = block.param(6 + k);
    return option;
}
