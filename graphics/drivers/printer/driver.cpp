// The printer driver's entry: what it decodes itself around the entry the
// raster drivers share (graphics/drivers/raster): the open, the description,
// clears and pages, and the drawing modes.

#include "graphics/drivers/printer/drv006.h"
#include "graphics/drivers/printer/state.h"

#include "graphics/kernel/kiro.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiroprn::detail {
namespace {

constexpr std::uint32_t kCapability = 289;
constexpr int kDescriptionIntegers = 25;
constexpr int kDefaultColours = 14;  // 2..15 of the window's table

// --- Pages ----------------------------------------------------------------------------

// Draw, marker, text, the end of a polygon and a row of pattern cells put
// something on the page.
bool is_drawing(const kiro::DriverBlock& block)
{
    const int sub = block.sub_code();
    switch (block.opcode()) {
    case 5:
        return sub == 3;
    case 7:
        return sub == 1;
    case 8:
        return sub == 0 || (sub == 11 && state().core.collecting);
    case 11:
        return sub == 6;
    default:
        return false;
    }
}

}  // namespace

// --- The instructions this driver decodes itself ---------------------------------------

void State::clear()
{
    // What is still in the buffer belongs on the page being ended.
    core.draw_buffer();
    if (page_used) {
        NewPrintPage();
        page_used = false;
    }
    core.buffered.colour = -99;
    core.buffered.type = -99;
    core.marker_full = -1;
}

void State::final_clear()
{
    // The final clear before the close: the page stays as it is.
    core.draw_buffer();
    page_used = false;
}

void State::other_mode(kiro::DriverBlock& block)
{
    // 13.4, highlighting, means nothing on paper.
    if (block.sub_code() == 3) {
        // The value is the whole word divided by 256 with its sign; a
        // printer knows erase (1) and normal drawing only.
        const int value = static_cast<std::int32_t>(block.words[0]) / 256;
        core.set_mode(value == 1 ? 1 : 0);
    }
}

// --- Control operations -----------------------------------------------------------------

void State::open_device(kiro::DriverBlock& block)
{
    std::array<int, 15> options{};
    start_open(block, kCapability, options);
    // A page counts as used only once something is drawn on it, also
    // after an open: the first clear then starts no job of its own.
    page_used = false;
    if (!OpenPrintJob(options[9], options[8])) {
        status = kCannotOpen;
        return;
    }
    describe(page.largest_x, page.largest_y, page.unit, 1.0 / page.unit);
    finish_open(1 + kDefaultColours);
}

void State::describe_device(kiro::DriverBlock& block)
{
    const bool two = !page.colour;
    // clang-format off
    const std::array<int, kDescriptionIntegers> integers = {
        0, 0, 10, 0, 0, 0, 0, 4, 1, 1, 1, 0, 33, 16, 1, 3, two ? 1 : 0, page.highest_colour, two ? 0 : 2,
        2, 0, 0, 1, 4095, 1};
    // clang-format on
    answer_description(block, integers);
}

void State::other_control(kiro::DriverBlock& block)
{
    if (block.letter() == 'I') {
        status = 0;
        if (update_mode != 0)
            core.draw_buffer();
    }
}

namespace {

void close_device()
{
    State& s = state();
    if (!s.open)
        return;
    s.painter.DeleteFont();
    ClosePrintJob();
    s.open = false;
}

}  // namespace
}  // namespace kiroprn::detail

void kiroprn::DRV006(int function_code)
{
    detail::State& s = detail::state();
    switch (function_code) {
    case kiro::DRVBUF: {
        if (!s.open)
            return;
        kiro::DriverBlock& block = kiro::DRVBLK();
        if (detail::is_drawing(block))
            s.page_used = true;
        s.instruction(block);
        // A print job that could not be started fails the instruction that
        // wanted to draw.
        if (s.status != 0) {
            kiro::DRVBLK().status = s.status;
            s.status = 0;
        }
        return;
    }
    case kiro::DRVCLS:
        detail::close_device();
        return;
    case kiro::DRVCTL:
        s.control(kiro::DRVBLK());
        return;
    default:
        return;  // the open is '@'
    }
}

// --- Seams --------------------------------------------------------------------------------

void kiroprn::set_test_output(std::optional<TestOutput> output)
{
    detail::State& s = detail::state();
    s.test_output = std::move(output);
    s.jobs = 0;
}

void kiroprn::set_call_log(std::vector<std::string>* log) { detail::state().set_log(log); }

void kiroprn::reset_for_tests() { detail::reset_state(); }
