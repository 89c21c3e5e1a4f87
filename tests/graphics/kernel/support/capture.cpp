/*
 * Records what a driver is sent and turns it into strings that tests can compare. A call made
 * through entry() reaches serve, which copies the shared block kiro::DRVBLK() into the record and
 * then writes its answers back into that same block; the rendering functions read the record
 * afterwards. PictureCode works from the other side, filling the block and calling a driver.
 * Because both sides share one block, an answer has to be read before the next call fills it
 * again.
 */
#include "tests/graphics/kernel/support/capture.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <sstream>

namespace {

// Tells render how word 1 is laid out: with a sub-code in bits 4-7 the value or count starts at
// bit 8, otherwise the value starts at bit 4.
bool has_sub_code(int opcode)
{
    switch (opcode) {
    // clang-format off
    case 2: case 4: case 5: case 7: case 8: case 11: case 12: case 13:
        // clang-format on
        return true;
    default:
        return false;
    }
}

std::string real_text(std::uint32_t word)
{
    // The word holds the bits of a float, and %g drops trailing zeros, so 0.7F compares as "0.7"
    // and 5.0F as "5".
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(std::bit_cast<float>(word)));
    return buffer;
}

}  // namespace

std::string kirotest::render(std::span<const std::uint32_t> words)
{
    if (words.empty())
        return "";
    const std::uint32_t first = words[0];
    const int opcode = static_cast<int>(first & 15u);
    std::string out = std::to_string(opcode);
    if (has_sub_code(opcode)) {
        // The word 712 is 8 + 12 * 16 + 2 * 256, so it renders as "8.12 2".
        out += "." + std::to_string((first >> 4) & 15u);
        // Counts of 4, 7 and 11 follow from the operands; 5 carries none.
        if (opcode != 4 && opcode != 5 && opcode != 7 && opcode != 11)
            out += " " + std::to_string(first >> 8);
    } else {
        out += " " + std::to_string(first >> 4);
    }
    if (opcode == 7) {
        const std::uint32_t n = first >> 8;
        std::string chars;
        // Two characters share a word, the first in bits 8-15 and the second in bits 0-7. The
        // second condition stops a count larger than the recorded operands can hold.
        for (std::uint32_t k = 0; k < n && 1 + k / 2 < words.size(); ++k) {
            const std::uint32_t word = words[1 + k / 2];
            chars += static_cast<char>(k % 2 == 0 ? (word >> 8) & 255u : word & 255u);
        }
        return out + " '" + chars + "'";
    }
    for (std::size_t k = 1; k < words.size(); ++k) {
        out += ' ';
        out += opcode == 4 || opcode == 5 ? real_text(words[k]) : std::to_string(static_cast<std::int32_t>(words[k]));
    }
    return out;
}

kiro::DriverEntry kirotest::CaptureDriver::entry()
{
    return [this](int function_code) { serve(function_code); };
}

void kirotest::CaptureDriver::serve(int function_code)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    Call call;
    call.function_code = function_code;
    if (function_code == kiro::DRVBUF) {
        // A count of zero or less still records word 1, and one above the block's size is cut to
        // kWords so that the copy stays inside the array.
        const int count = std::max(block.word_count, 1);
        call.words.assign(block.words.begin(), block.words.begin() + std::min(count, kiro::kWords));
        calls.push_back(call);
        // The hook runs after the copy, so a status it sets reaches the caller without altering
        // the record.
        if (on_instruction)
            on_instruction(block);
        return;
    }
    if (function_code == kiro::DRVCTL) {
        // Copied before the answers below overwrite them, so the record keeps the caller's
        // parameters.
        call.control = block.control;
        call.params = block.params;
    }
    calls.push_back(call);
    if (function_code != kiro::DRVCTL)
        return;
    switch (block.letter()) {
    case '@':
        block.set_param(4, kind);
        block.set_param(5, static_cast<std::int32_t>(a));
        block.set_param(6, static_cast<std::int32_t>(b));
        break;
    case 'C':
        block.set_param(1, status_answer);
        break;
    case 'A':
        // Parameters 1 and 3 say how many integers and reals the caller wants; the shorter of
        // request and configured list wins, and the words beyond it keep what they held.
        for (std::size_t k = 0; k < integers.size() && static_cast<int>(k) < block.param(1); ++k)
            block.set_int(static_cast<int>(k) + 1, integers[k]);
        for (std::size_t k = 0; k < reals.size() && static_cast<int>(k) < block.param(3); ++k)
            block.set_real(kiro::kFirstReal + static_cast<int>(k), reals[k]);
        break;
    default:
        break;
    }
    if (on_control)
        on_control(block);
}

std::vector<kirotest::PenPoint> kirotest::pen_points(const std::vector<std::string>& instructions)
{
    std::vector<PenPoint> out;
    for (const std::string& i : instructions) {
        if (!i.starts_with("5."))
            continue;
        // In "5.1 3 4 0" index 2 is the sub-code and the numbers start at index 4; the third
        // coordinate is left unread.
        std::istringstream in(i.substr(4));
        PenPoint p;
        p.line = i[2] != '1';
        in >> p.x >> p.y;
        out.push_back(p);
    }
    return out;
}

void kirotest::push_held_point()
{
    kiro::LINE(0.0F, 0.0F, 0);
    kiro::LINE(0.001F, 0.001F, 1);
    kiro::SNDINS();
}

std::vector<std::string> kirotest::CaptureDriver::instructions() const
{
    std::vector<std::string> out;
    for (const Call& call : calls)
        if (call.function_code == kiro::DRVBUF)
            out.push_back(render(call.words));
    return out;
}

std::vector<std::string> kirotest::CaptureDriver::log() const
{
    std::vector<std::string> out;
    for (const Call& call : calls) {
        switch (call.function_code) {
        // clang-format off
        case kiro::DRVOPN: out.emplace_back("open"); break;
        case kiro::DRVCLS: out.emplace_back("close"); break;
        case kiro::DRVBUF: out.push_back(render(call.words)); break;
        // clang-format on
        default:
            out.push_back(std::string(1, static_cast<char>(call.control & 255u)) + std::to_string(call.control >> 8));
        }
    }
    return out;
}

int kirotest::PictureCode::send()
{
    // Cleared first so that the value returned belongs to this call, even if the driver leaves the
    // status alone.
    kiro::DRVBLK().status = 0;
    driver_(kiro::DRVBUF);
    return kiro::DRVBLK().status;
}

int kirotest::PictureCode::value(int opcode, std::uint32_t value)
{
    kiro::pack_value(opcode, value);
    return send();
}

int kirotest::PictureCode::sub(int opcode, int sub_code, std::uint32_t value)
{
    kiro::pack_sub(opcode, sub_code, value);
    return send();
}

int kirotest::PictureCode::reals(int opcode, int sub_code, std::initializer_list<float> operands)
{
    kiro::pack_operands(opcode, sub_code, std::span<const float>(operands.begin(), operands.size()));
    return send();
}

int kirotest::PictureCode::ints(int opcode, int sub_code, std::initializer_list<std::int32_t> operands)
{
    kiro::pack_operands(opcode, sub_code, std::span<const std::int32_t>(operands.begin(), operands.size()));
    return send();
}

int kirotest::PictureCode::text(int sub_code, std::string_view characters)
{
    kiro::pack_text(sub_code, characters);
    return send();
}

int kirotest::PictureCode::words(std::uint32_t first, std::initializer_list<std::int32_t> operands)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    block.words[0] = first;
    // Word 1 is already set, so operands start at word 2 and k ends one past the last: two
    // operands leave k at 4 and a count of 3.
    int k = 2;
    for (const std::int32_t operand : operands)
        block.set_int(k++, operand);
    block.word_count = k - 1;
    return send();
}

void kirotest::PictureCode::control(int control_class, char letter, std::initializer_list<std::int32_t> params)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    block.params.fill(0);
    int k = 1;
    for (const std::int32_t p : params)
        block.set_param(k++, p);
    block.control = static_cast<std::uint32_t>(control_class * 256 + static_cast<unsigned char>(letter));
    driver_(kiro::DRVCTL);
}

int kirotest::PictureCode::open(int device_code, int variant, std::span<const std::int32_t> options)
{
    driver_(kiro::DRVOPN);
    kiro::DriverBlock& block = kiro::DRVBLK();
    block.params.fill(0);
    block.set_param(1, variant);
    block.set_param(3, device_code * 256 + 2);
    for (std::size_t k = 0; k < options.size() && k < 10; ++k)
        block.set_param(7 + static_cast<int>(k), options[k]);
    block.control = 16 * 256 + '@';
    driver_(kiro::DRVCTL);
    // This clears the parameters before calling, so the answers to '@' are gone once open returns.
    control(1, 'C', {0});
    return block.param(1);
}
