// The printer driver's entry: the open, the control operations, begin and
// end, clears and pages, and the drawing modes. Everything else is drawn by
// the raster core.

#include "graphics/drivers/printer/drv006.h"
#include "graphics/drivers/printer/state.h"

#include "graphics/drivers/common/kirodrv.h"
#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace kiroprn::detail {
namespace {

constexpr std::uint32_t kCapabilityA = 289;
constexpr std::uint32_t kCapabilityB = 35;
constexpr int kDescriptionIntegers = 25;
constexpr int kDescriptionReals = 6;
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

void clear_page()
{
    State& s = state();
    // What is still in the buffer belongs on the page being ended.
    s.core.draw_buffer();
    if (s.page_used) {
        NewPrintPage();
        s.page_used = false;
    }
    s.core.buffered.colour = -99;
    s.core.buffered.type = -99;
    s.core.marker_full = -1;
}

void begin(std::uint32_t value)
{
    State& s = state();
    s.update_mode = static_cast<int>(value);
    if (value == 0) {
        s.core.draw_buffer();
        return;
    }
    if (!s.core.scale_valid)
        s.core.recompute_scale();
    s.core.begin();
}

void mode_instruction(const kiro::DriverBlock& block)
{
    State& s = state();
    switch (block.sub_code()) {
    case 0:
        clear_page();
        break;
    case 1: {
        s.core.draw_buffer();
        const int kept = s.update_mode;
        begin(1);
        s.update_mode = kept;
        s.core.pen = kiroras::Pen::lifted;
        break;
    }
    case 2:
        if (block.count() == 1)
            s.core.save();
        else
            s.core.restore();
        break;
    case 3: {
        // The value is the whole word divided by 256 with its sign; a
        // printer knows erase (1) and normal drawing only.
        const int value = static_cast<std::int32_t>(block.words[0]) / 256;
        s.core.set_mode(value == 1 ? 1 : 0);
        break;
    }
    default:
        break;  // 13.4: no highlighting on paper
    }
}

void instruction()
{
    State& s = state();
    const kiro::DriverBlock& block = kiro::DRVBLK();
    if (is_drawing(block))
        s.page_used = true;
    switch (block.opcode()) {
    case 2:
        return;  // no device windows
    case 8:
        if (block.sub_code() == 4) {
            if (block.count() < 255) {
                clear_page();
            } else {
                // The final clear before the close: the page stays as it is.
                s.core.draw_buffer();
                s.page_used = false;
            }
            return;
        }
        break;
    case 10:
        begin(block.value());
        return;
    case 13:
        mode_instruction(block);
        return;
    default:
        break;
    }
    s.core.decode(block);
}

// --- Control operations -----------------------------------------------------------------

void describe()
{
    State& s = state();
    const Page& p = s.page;
    s.reals[0] = static_cast<float>(p.largest_x / p.unit);
    s.reals[1] = static_cast<float>(p.largest_y / p.unit);
    s.reals[2] = 10000.0f;
    s.reals[3] = static_cast<float>(s.millimetres_per_unit() / 1000.0);
    s.reals[4] = static_cast<float>(1.0 / p.unit);
    s.reals[5] = 0.1f;
}

void open_device()
{
    State& s = state();
    kiro::DriverBlock& block = kiro::DRVBLK();
    const int national = block.param(3) & 255;
    block.set_param(4, kiro::kKindEngine);
    block.set_param(5, static_cast<std::int32_t>(kCapabilityA));
    block.set_param(6, static_cast<std::int32_t>(kCapabilityB));
    std::array<int, 15> options{};
    std::array<float, 1> no_reals{};
    std::array<int, 1> no_lengths{};
    std::array<std::string, 1> no_texts;
    kirodrv::OPTCPY(options, 15, no_reals, 0, no_lengths, no_texts, 0);
    s.application_window = options[13];
    s.application_instance = options[14];

    s.open = false;
    s.status = 0;
    s.update_mode = 0;
    // A page counts as used only once something is drawn on it, also
    // after an open: the first clear then starts no job of its own.
    s.page_used = false;
    s.core.reset();
    s.core.national = std::min(national, 11);
    if (!OpenPrintJob(options[9], options[8])) {
        s.status = kCannotOpen;
        return;
    }
    describe();
    s.open = true;
    s.painter.CreateDefaultFont();
    if (s.page.colour) {
        const int last = std::min(s.page.highest_colour, 1 + kDefaultColours);
        s.painter.colours.set(2, std::span<const kiroras::Rgb>(kiroras::kDefaultColours)
                                     .first(static_cast<std::size_t>(last - 1)));
    }
}

void description()
{
    State& s = state();
    kiro::DriverBlock& block = kiro::DRVBLK();
    const bool two = !s.page.colour;
    const std::array<int, kDescriptionIntegers> integers = {
        0, 0, 10, 0, 0, 0, 0, 4, 1, 1, 1, 0, 33, 16, 1, 3, two ? 1 : 0, s.page.highest_colour, two ? 0 : 2,
        2, 0, 0, 1, 4095, 1};
    const int ni = std::clamp(block.param(1), 0, kDescriptionIntegers);
    const int at = std::max(block.param(2), 1);
    for (int i = 0; i < ni && at + i <= kiro::kWords; ++i)
        block.set_int(at + i, integers[static_cast<std::size_t>(i)]);
    const int nr = std::clamp(block.param(3), 0, kDescriptionReals);
    const int real_at = block.param(4) >= 1 ? block.param(4) : kiro::kFirstReal;
    for (int i = 0; i < nr && real_at + i <= kiro::kWords; ++i)
        block.set_real(real_at + i, s.reals[static_cast<std::size_t>(i)]);
}

void text_extent()
{
    State& s = state();
    kiro::DriverBlock& block = kiro::DRVBLK();
    const int count = -block.param(1);
    if (count < 0)
        return;
    std::vector<unsigned char> codes;
    for (int i = 0; i < std::min(count, kiro::kWords); ++i)
        codes.push_back(static_cast<unsigned char>(block.words[static_cast<std::size_t>(i)] & 255u));
    const double unit = s.unit();
    const kiroras::RealPoint baseline{block.real_param(2) * unit, block.real_param(3) * unit};
    const kiroras::RealPoint up{block.real_param(4) * unit, block.real_param(5) * unit};
    const int width = s.core.measure(codes, baseline, up);
    block.set_real_param(2, static_cast<float>(width / unit));
    block.set_real_param(3, 0.0f);
}

void control()
{
    State& s = state();
    kiro::DriverBlock& block = kiro::DRVBLK();
    const char letter = block.letter();
    if (letter == '@') {
        open_device();
        return;
    }
    if (letter == 'C') {
        block.set_param(1, s.status);
        s.status = 0;
        return;
    }
    if (!s.open)
        return;
    switch (letter) {
    case 'A':
        description();
        break;
    case 'G':
        // A polygon being collected is filled, not drawn as a polyline.
        s.core.flush();
        break;
    case 'I':
        s.status = 0;
        if (s.update_mode != 0)
            s.core.draw_buffer();
        break;
    case 'J':
        text_extent();
        break;
    default:
        break;
    }
}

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
    case kiro::DRVBUF:
        if (!s.open)
            return;
        detail::instruction();
        // A print job that could not be started fails the instruction that
        // wanted to draw.
        if (s.status != 0) {
            kiro::DRVBLK().status = s.status;
            s.status = 0;
        }
        return;
    case kiro::DRVCLS:
        detail::close_device();
        return;
    case kiro::DRVCTL:
        detail::control();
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

void kiroprn::set_call_log(std::vector<std::string>* log)
{
    detail::State& s = detail::state();
    s.log = log;
    s.painter.log = log;
}

void kiroprn::reset_for_tests()
{
    detail::reset_state();
}
