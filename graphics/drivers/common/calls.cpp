// The calls that the plot-file drivers take alike: control letters, the
// status and description answers, instruction operands and the entry.

#include "graphics/drivers/common/kirodrv.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <cstdint>

// Serves the calls a plot-file driver receives, with the driver's own work supplied as callbacks
// in a FileDriver. The entry takes the shared block, sends control calls to the letter switch and
// instruction buffers to the driver, and ignores other function codes. The letter is the low
// control byte modulo 64, so 'A' (65) and a plain 1 both give 1; this is why the cases are written
// as 'A' % 64.
int kirodrv::control_letter(const kiro::DriverBlock& block) { return static_cast<int>(block.control & 255u) % 64; }

void kirodrv::put_file_status(kiro::DriverBlock& block, int status) { block.set_param(1, status != 0 ? 233 : 0); }

// The caller states in parameters 1 and 3 how many integers and reals it wants; clamping turns a
// negative request into none and stops a large one at the end of the span.
void kirodrv::put_description(kiro::DriverBlock& block, std::span<const int> integers, std::span<const double> reals)
{
    const int ni = std::clamp(block.param(1), 0, static_cast<int>(integers.size()));
    for (int k = 0; k < ni; ++k)
        block.set_int(k + 1, integers[static_cast<std::size_t>(k)]);
    const int nr = std::clamp(block.param(3), 0, static_cast<int>(reals.size()));
    for (int k = 0; k < nr; ++k)
        block.set_real(kiro::kFirstReal + k, static_cast<float>(reals[static_cast<std::size_t>(k)]));
}

int kirodrv::count_operand(const kiro::DriverBlock& block)
{
    // Capped before the cast so that a huge unsigned count cannot turn into a negative int.
    return static_cast<int>(std::min<std::uint32_t>(block.count(), 0x7fffffffu));
}

std::vector<unsigned char> kirodrv::text_operand(const kiro::DriverBlock& block, std::uint32_t mask)
{
    // Word 0 is the instruction and each later word holds two characters, so a block of 3 words
    // yields at most 4, whatever its count claims.
    const int n = std::min(count_operand(block), 2 * (block.word_count - 1));
    std::vector<unsigned char> characters;
    for (int k = 0; k < n; ++k) {
        const std::uint32_t word = block.words[static_cast<std::size_t>(1 + k / 2)];
        // Even k takes the upper character and odd k the lower: k = 2 and k = 3 both read
        // words[2].
        characters.push_back(static_cast<unsigned char>((k % 2 == 0 ? word >> 8 : word) & mask));
    }
    return characters;
}

namespace {

void control(kiro::DriverBlock& block, const kirodrv::FileDriver& driver)
{
    const int letter = kirodrv::control_letter(block);
    if (letter == '@' % 64) {
        driver.open(block);
        return;
    }
    if (letter == 'C' % 64) {
        kirodrv::put_file_status(block, driver.status());
        return;
    }
    // Opening and the status answer come before this test because both must work with no file
    // open, for instance to report a failed open.
    if (!driver.is_open())
        return;
    switch (letter) {
    case 'A' % 64:
        driver.describe(block);
        break;
    case 'G' % 64:
        driver.flush();
        break;
    case 'I' % 64:
        if (driver.tool_data != nullptr)
            driver.tool_data(block);
        break;
    default:
        break;
    }
}

}  // namespace

void kirodrv::serve_file_driver(int function_code, const FileDriver& driver)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    if (function_code == kiro::DRVCTL) {
        control(block, driver);
        return;
    }
    if (function_code != kiro::DRVBUF || !driver.is_open())
        return;
    // A word count outside the block cannot be a sound instruction.
    if (block.word_count >= 1 && block.word_count <= kiro::kWords)
        driver.instruction(block);
    // Runs even when the instruction was skipped for its word count, and a zero status leaves the
    // block's own status untouched.
    if (driver.status() != 0)
        block.status = driver.status();
}
