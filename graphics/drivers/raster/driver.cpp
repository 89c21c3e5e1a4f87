// The driver entry the raster drivers share: the instructions and control
// operations that the graphics window and the printer decode alike, around
// the drawing state.

#include "graphics/drivers/raster/kiroras.h"

#include "graphics/drivers/common/kirodrv.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCapabilityB = 35;

}  // namespace

// --- Instructions ---------------------------------------------------------------------

void kiroras::Driver::instruction(kiro::DriverBlock& block)
{
    // What the driver takes itself returns from the switch; the rest falls through to the core.
    // The core's answer is not used, so an instruction that nobody knows is dropped silently.
    switch (block.opcode()) {
    case 2:
        window_instruction(block);
        return;
    case 8:
        if (block.sub_code() == 4) {
            if (block.count() < 255)
                clear();
            else
                final_clear();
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
    core.decode(block);
}

bool kiroras::Driver::ready_to_draw()
{
    // Catches a viewport that came without a window after it. With a window of zero width or
    // height the last scale stays in use, and drawing still goes ahead.
    if (!core.scale_valid)
        core.recompute_scale();
    return true;
}

void kiroras::Driver::begin(std::uint32_t value)
{
    // The mode is recorded even when the driver turns out not to be ready to draw.
    update_mode = static_cast<int>(value);
    if (value == 0) {
        core.draw_buffer();
        return;
    }
    if (ready_to_draw())
        core.begin();
}

void kiroras::Driver::mode_instruction(kiro::DriverBlock& block)
{
    switch (block.sub_code()) {
    case 0:
        clear();
        break;
    case 1: {
        // The pending line goes out first, because begin() may set the highlight override, which
        // would recolour it. begin(1) also overwrites update_mode, hence the copy put back after
        // it.
        core.draw_buffer();
        const int kept = update_mode;
        begin(1);
        update_mode = kept;
        core.pen = Pen::lifted;
        break;
    }
    case 2:
        // A count of 1 saves and any other restores. restored() runs last, so a driver that
        // overrides it sees the state already back in place.
        if (block.count() == 1) {
            core.save();
        } else {
            core.restore();
            restored();
        }
        break;
    default:
        other_mode(block);
        break;
    }
}

// --- Control operations -----------------------------------------------------------------

void kiroras::Driver::control(kiro::DriverBlock& block)
{
    const char letter = block.letter();
    if (letter == '@') {
        open_device(block);
        return;
    }
    // The status can be fetched while the device is closed, for instance after an open that
    // failed. Reading it clears it, so each status is handed over once.
    if (letter == 'C') {
        block.set_param(1, status);
        status = 0;
        return;
    }
    if (!open)
        return;
    switch (letter) {
    case 'A':
        describe_device(block);
        break;
    case 'G':
        // A polygon being collected is filled, not drawn as a polyline.
        core.flush();
        break;
    case 'J':
        text_extent(block);
        break;
    default:
        other_control(block);
        break;
    }
}

void kiroras::Driver::start_open(kiro::DriverBlock& block, std::uint32_t capability, std::span<int> options)
{
    // The national set is the low byte of parameter 3. options must have room for at least 15
    // integers, as entries 13 and 14 are read below. The one-element arrays only fill the places
    // of the real and text options, of which none are asked for.
    const int national = block.param(3) & 255;
    block.set_param(4, kiro::kKindEngine);
    block.set_param(5, static_cast<std::int32_t>(capability));
    block.set_param(6, static_cast<std::int32_t>(kCapabilityB));
    std::array<float, 1> no_reals{};
    std::array<int, 1> no_lengths{};
    std::array<std::string, 1> no_texts;
    kirodrv::OPTCPY(options, static_cast<int>(options.size()), no_reals, 0, no_lengths, no_texts, 0);
    application_window = options[13];
    application_instance = options[14];

    // The device counts as closed until finish_open, so if the driver gives up in between,
    // control() ignores everything but '@' and 'C'.
    open = false;
    status = 0;
    update_mode = 0;
    core.reset();
    core.national = std::min(national, 11);
}

void kiroras::Driver::finish_open(int last_default_colour)
{
    open = true;
    painter.CreateDefaultFont();
    if (colour_screen()) {
        // The defaults start at colour 2, so last - 1 of them are needed: a highest colour of 7
        // takes six, for 2 to 7. last_default_colour may be at most 19, since the table has 18
        // entries.
        const int last = std::min(highest_colour(), last_default_colour);
        painter.colours.set(2, std::span<const Rgb>(kDefaultColours).first(static_cast<std::size_t>(last - 1)));
    }
}

void kiroras::Driver::describe(int largest_x, int largest_y, double unit, double step)
{
    // The size is given in units, so the shorter side is about 1: 1999 by 999 pixels with a unit
    // of 999 give 2.001 and 1.0. The unit must not be zero. The length of one unit goes out in
    // metres.
    reals[0] = static_cast<float>(largest_x / unit);
    reals[1] = static_cast<float>(largest_y / unit);
    reals[2] = 10000.0f;
    reals[3] = static_cast<float>(millimetres_per_unit() / 1000.0);
    reals[4] = static_cast<float>(step);
    reals[5] = 0.1f;
}

void kiroras::Driver::answer_description(kiro::DriverBlock& block, std::span<const int> integers) const
{
    // A negative request gives nothing and one that is too large gives what there is. The loops
    // also stop at the block's last word, so a start position near the end shortens the answer.
    const int ni = std::clamp(block.param(1), 0, static_cast<int>(integers.size()));
    const int at = std::max(block.param(2), 1);
    for (int i = 0; i < ni && at + i <= kiro::kWords; ++i)
        block.set_int(at + i, integers[static_cast<std::size_t>(i)]);
    const int nr = std::clamp(block.param(3), 0, static_cast<int>(reals.size()));
    const int real_at = block.param(4) >= 1 ? block.param(4) : kiro::kFirstReal;
    for (int i = 0; i < nr && real_at + i <= kiro::kWords; ++i)
        block.set_real(real_at + i, reals[static_cast<std::size_t>(i)]);
}

void kiroras::Driver::text_extent(kiro::DriverBlock& block)
{
    // The number of characters comes negated: -5 means five codes, one in the low byte of each
    // word. A positive parameter is no measuring request and leaves the block unchanged.
    const int count = -block.param(1);
    if (count < 0)
        return;
    before_measure();
    std::vector<unsigned char> codes;
    for (int i = 0; i < std::min(count, kiro::kWords); ++i)
        codes.push_back(static_cast<unsigned char>(block.words[static_cast<std::size_t>(i)] & 255u));
    // The vectors arrive in units and are measured in pixels, then the width is divided back: 250
    // pixels at a unit of 1000 answer 0.25. The answer lies along x whatever the direction of the
    // base line.
    const double scale = unit();
    const RealPoint baseline{block.real_param(2) * scale, block.real_param(3) * scale};
    const RealPoint up{block.real_param(4) * scale, block.real_param(5) * scale};
    const int width = core.measure(codes, baseline, up);
    block.set_real_param(2, static_cast<float>(width / scale));
    block.set_real_param(3, 0.0f);
}

void kiroras::Driver::set_log(std::vector<std::string>* calls)
{
    // Driver and painter write to the same list, so calls from both stay in order. The list
    // belongs to the caller and must outlive its use here; a null pointer turns the logging off.
    log = calls;
    painter.log = calls;
}
