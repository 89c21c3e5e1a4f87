// The command-record file driver: opening the file, storing the words of
// each block into 280-word records, and closing.

#include "graphics/drivers/commandrecord/drv008.h"

#include "graphics/drivers/common/kirodrv.h"
#include "graphics/kernel/kiro.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kirocr {
namespace {

constexpr std::uint32_t kMarker = 0x52494B4Fu;  // "OKIR" as a little-endian word
constexpr std::uint32_t kPointMark = 1u << 10;
constexpr int kNameLength = 50;
constexpr int kOpenFailure = 133;  // the kernel's error 13 of severity 3
constexpr int kCapabilityB = 9;
constexpr std::array<float, 6> kDescription = {1.0f, 1.0f, 1.0f, 1.0f, 0.0019565641f, 0.001f};

struct State {
    std::array<std::uint32_t, kRecordWords> record{};
    int fill = 1;  // the last word filled, counted from 1
    bool convert_points = true;
    bool open = false;
    int status = 0;  // saved for 'C'
};

State g_state;  // the module's one instance; reset_for_tests() rebuilds it

void start_record(State& s)
{
    s.record.fill(0);
    s.record[0] = kMarker;
    s.fill = 1;
}

// Writes the record at its full length and hands it to the system at once,
// so that a failure belongs to the block that filled the record; false when
// the write failed.
bool write_record(State& s)
{
    std::array<std::byte, kRecordWords * 4> bytes{};
    for (std::size_t i = 0; i < s.record.size(); ++i)
        for (std::size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<std::byte>((s.record[i] >> (8 * b)) & 0xFFu);
    return platform::write_record(kUnit, bytes) == platform::kIoOk && platform::flush_unit(kUnit) == platform::kIoOk;
}

std::string trimmed(std::string text)
{
    const std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

void open_file(kiro::DriverBlock& block)
{
    State& s = g_state;
    block.set_param(6, kCapabilityB);
    s.convert_points = block.param(9) != 1;  // integer device option 3
    std::array<int, 1> lengths{};
    std::array<std::string, 1> texts;
    kirodrv::OPTCPY({}, 0, {}, 0, lengths, texts, 1, kNameLength);
    std::string name = trimmed(texts[0]);
    if (name.empty()) {
        kiro::WriteChars(0, "Name of file where KIRO-F commands are to be stored:\n");
        std::string line;
        if (kiro::ReadLineChars(1, line, kNameLength) >= 0)
            name = trimmed(line);
    }
    platform::OpenRequest request;
    request.path = name;
    request.disposition = platform::Disposition::Unknown;
    request.form = platform::Form::Unformatted;
    const int status = name.empty() ? platform::kIoNameError : platform::open_unit(kUnit, request);
    // UNKNOWN keeps an existing file: the records start again from its beginning.
    if (status != platform::kIoOk || platform::endfile_unit(kUnit) != platform::kIoOk) {
        if (status == platform::kIoOk)
            platform::close_unit(kUnit);
        kiro::WriteChars(0, "Error when opening file\n");
        s.status = kOpenFailure;
        s.open = false;
        return;
    }
    s.open = true;
}

void control(kiro::DriverBlock& block)
{
    State& s = g_state;
    switch (kirodrv::control_letter(block)) {
    case '@' % 64:
        open_file(block);
        break;
    case 'A' % 64: {
        const int n = std::clamp(block.param(3), 0, static_cast<int>(kDescription.size()));
        for (int k = 0; k < n; ++k)
            block.set_real(kiro::kFirstReal + k, kDescription[static_cast<std::size_t>(k)]);
        break;
    }
    case 'C' % 64:
        block.set_param(1, s.status);
        s.status = 0;
        break;
    default:
        break;
    }
}

void store(kiro::DriverBlock& block)
{
    State& s = g_state;
    int count = std::clamp(block.word_count, 0, kiro::kWords);
    if (count == 0)
        return;
    std::uint32_t first = block.words[0];
    if (s.convert_points && (first & 15u) == 5u && (first & kPointMark) == 0u && count > 1) {
        first |= kPointMark;
        --count;  // the z coordinate
    }
    const int fill_before = s.fill;
    for (int i = 0; i < count; ++i) {
        s.record[static_cast<std::size_t>(s.fill)] = i == 0 ? first : block.words[static_cast<std::size_t>(i)];
        ++s.fill;
        if (s.fill == kRecordWords) {
            if (!write_record(s)) {
                // The rest of the block is dropped; the next block goes on
                // from where this one began.
                block.status = -1;
                s.status = kOpenFailure;
                std::fill(s.record.begin() + fill_before, s.record.end(), 0u);
                s.fill = fill_before;
                return;
            }
            start_record(s);
        }
    }
}

void close_file(kiro::DriverBlock& block)
{
    State& s = g_state;
    if (!s.open)
        return;
    const bool written = s.fill <= 1 || write_record(s);
    const int closed = platform::close_unit(kUnit);
    if (!written || closed != platform::kIoOk) {
        block.status = -1;
        s.status = kOpenFailure;
    }
    s.open = false;
    start_record(s);
}

}  // namespace

void DRV008(int function_code)
{
    State& s = g_state;
    kiro::DriverBlock& block = kiro::DRVBLK();
    switch (function_code) {
    case kiro::DRVOPN:
        s = State{};
        start_record(s);
        break;
    case kiro::DRVBUF:
        if (s.open)
            store(block);
        break;
    case kiro::DRVCLS:
        close_file(block);
        break;
    case kiro::DRVCTL:
        control(block);
        break;
    default:
        break;
    }
}

void reset_for_tests() { g_state = State{}; }

}  // namespace kirocr
