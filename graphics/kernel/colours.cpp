// Colour index, colour definitions (RGB and HLS) and line width.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;

// Upper limit for a colour index in COTIND and for the first index of a definition.
constexpr int kHighestIndex = 32767;
constexpr std::size_t kEntriesPerTable = 39;  // 11.1 holds 1 + 3 * 39 operands

// Cuts the fraction off instead of rounding: 0.5 gives 127.5 and so 127, and only 1.0 reaches 255.
// The value has to lie in 0..1 already, which RNGREA and HLSRGB see to.
int component(float value) { return static_cast<int>(value * 255.0f); }

// Checks and converts the whole list before looking at the device, so range errors are raised even
// when no device is current. The result then goes either to the device's colour table or, for a
// device without one, into the slot's eight pens.
void define_colours(int i0, std::span<const float> a, std::span<const float> b, std::span<const float> c, int n, bool hls)
{
    kiro::set_argument(1);
    if (!kiro::ARGCHK(i0, 0, kHighestIndex))
        return;
    // The count never reaches past the arrays given.
    const int available = static_cast<int>(std::min({a.size(), b.size(), c.size()}));
    kiro::set_argument(5);
    // The first index plus the count may not pass 32767: i0 = 32760 allows at most 7 entries, the
    // last at index 32766.
    if (!kiro::ARGCHK(n, 1, std::min(kHighestIndex - i0, available)))
        return;

    std::vector<std::array<int, 3>> colours;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
        kiro::set_argument(3);
        const float second = kiro::detail::RNGREA(b[k], 0, 1);
        kiro::set_argument(4);
        const float third = kiro::detail::RNGREA(c[k], 0, 1);
        kiro::set_argument(2);
        // Only the first component depends on the model: a hue runs to 360, a red share to 1.
        const float first = kiro::detail::RNGREA(a[k], 0, hls ? 360.0f : 1.0f);
        const std::array<float, 3> rgb = hls ? kiro::detail::HLSRGB(first, second, third)
                                             : std::array<float, 3>{first, second, third};
        colours.push_back({component(rgb[0]), component(rgb[1]), component(rgb[2])});
    }

    State& s = state();
    Slot* slot = kiro::detail::current_slot();
    if (slot == nullptr)
        return;
    if ((slot->b & kiro::kCapColourTable) != 0) {
        // The engine passes the tables on to a device whose output it records.
        s.engine.pass_through = true;
        // Long lists are split so that no instruction exceeds its operand limit. With i0 = 5 and
        // 100 colours, the instructions start at indices 5, 44 and 83 and carry 39, 39 and 22
        // colours.
        for (std::size_t first = 0; first < colours.size(); first += kEntriesPerTable) {
            const std::size_t last = std::min(colours.size(), first + kEntriesPerTable);
            // The index of the first colour leads, and the triples that follow belong to
            // consecutive indices.
            std::vector<std::int32_t> operands = {static_cast<std::int32_t>(i0 + static_cast<int>(first))};
            for (std::size_t k = first; k < last; ++k)
                operands.insert(operands.end(), colours[k].begin(), colours[k].end());
            kiro::INSOPS(11, 1, std::span<const std::int32_t>(operands));
        }
        s.engine.pass_through = false;
        return;
    }
    // Without a colour table only indices 0 to 7 have a pen to change; higher ones are dropped. i0
    // = 6 with four colours sets pens 6 and 7.
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const int index = i0 + static_cast<int>(k);
        if (index <= 7)
            slot->pens[static_cast<std::size_t>(index)] = kiro::detail::PENMAP(colours[k][0], colours[k][1],
                                                                               colours[k][2]);
    }
}

}  // namespace

void kiro::COTIND(int ci)
{
    if (!kiro::detail::entry_check(kCOTIND, 0))
        return;
    set_argument(1);
    if (!ARGCHK(ci, 0, kHighestIndex))
        return;
    State& s = state();
    // Kept before the device is examined, so the index is remembered even when nothing is sent.
    s.p.colour_index = ci;
    Slot* slot = detail::current_slot();
    if (slot != nullptr && (slot->b & kCapColourTable) != 0) {
        // A device that keeps its colour index is not sent the same again.
        const bool keeps = (slot->a & kCapKeepsColour) != 0;
        if (keeps && slot->colour_sent == ci)
            return;
        // The dummy device does nothing with the instruction: it is not
        // made, as a hidden-line collection there sets a colour per face.
        if (detail::sends_nowhere()) {
            if (keeps)
                slot->colour_sent = ci;
            return;
        }
        const std::int32_t index[1] = {ci};
        INSOPS(11, 0, std::span<const std::int32_t>(index));
        // Noted only after the instruction has gone out and if the same slot is still current;
        // otherwise a later call could skip an index the device never received.
        if (keeps && detail::current_slot() == slot)
            slot->colour_sent = ci;
        return;
    }
    // Indices above 7 fall back to the pen of index 1, so 12 uses pens[1].
    const std::array<int, 8>& pens = slot != nullptr ? slot->pens : detail::kDefaultPens;
    INSSUB(8, 3, static_cast<std::uint32_t>(pens[static_cast<std::size_t>(ci > 7 ? 1 : ci)]));
}

// The width is kept and sent in tenths: 0.25 becomes 3, and 25.5 becomes 255, the largest
// accepted. Truncation goes towards zero, so -0.1 gives -0.5 and passes as 0.
void kiro::LINWID(float w)
{
    if (!kiro::detail::entry_check(kLINWID, 0))
        return;
    // The integer part of w * 10 + 0.5; a value no integer holds is taken
    // as out of range.
    const double tenths = std::trunc(static_cast<double>(w * 10.0f + 0.5f));
    // Stays -1 for NaN and infinities, which then fail the check for 0..255.
    int v = -1;
    // Clamped first, because converting a double outside the range of int is undefined.
    if (std::isfinite(tenths))
        v = static_cast<int>(std::clamp(tenths, static_cast<double>(std::numeric_limits<int>::min()),
                                        static_cast<double>(std::numeric_limits<int>::max())));
    set_argument(1);
    if (!ARGCHK(v, 0, 255))
        return;
    state().p.line_width = v;
    INSSUB(12, 2, static_cast<std::uint32_t>(v));
}

void kiro::COTRGB(int i0, std::span<const float> r, std::span<const float> g, std::span<const float> b, int n)
{
    if (!kiro::detail::entry_check(kCOTRGB, 1))
        return;
    define_colours(i0, r, g, b, n, false);
}

void kiro::COTHLS(int i0, std::span<const float> h, std::span<const float> l, std::span<const float> s, int n)
{
    if (!kiro::detail::entry_check(kCOTHLS, 1))
        return;
    define_colours(i0, h, l, s, n, true);
}

// Answers a value inside the limits in every case: one out of range raises error 113 and is
// replaced by the nearer limit, so 1.2 in 0..1 becomes 1. NaN fails both comparisons and ends as
// the upper limit.
float kiro::detail::RNGREA(float value, float low, float high)
{
    if (value >= low && value <= high)
        return value;
    SIGERR(113, -9999);
    return std::fabs(value - low) < std::fabs(value - high) ? low : high;
}

// m1 and m2 are the lowest and highest component, and each colour reads the same curve 120 degrees
// apart. Hue 0, lightness 0.5 and saturation 1 give m2 = 1 and m1 = 0, hence (1, 0, 0).
std::array<float, 3> kiro::detail::HLSRGB(float h, float l, float s)
{
    const float m2 = l <= 0.5f ? l * (1 + s) : l + s - l * s;
    const float m1 = 2 * l - m2;
    if (s < 1e-8f)
        return {l, l, l};
    // One turn of correction is enough: a hue in 0..360 shifted by 120 stays within -120..480.
    auto value = [&](float x) {
        if (x > 360)
            x -= 360;
        else if (x < 0)
            x += 360;
        if (x < 60)
            return m1 + (m2 - m1) * x / 60;
        if (x < 180)
            return m2;
        if (x < 240)
            return m1 + (m2 - m1) * (240 - x) / 60;
        return m1;
    };
    return {value(h + 120), value(h), value(h - 120)};
}

// Reduces the colour to two levels of red and blue and three of green, then looks for an exact
// match. (200, 100, 50) becomes (255, 127, 0), pen value 50.
int kiro::detail::PENMAP(int r, int g, int b)
{
    const int red = r < 128 ? 0 : 255;
    const int blue = b < 128 ? 0 : 255;
    const int green = g < 64 ? 0 : (g < 192 ? 127 : 255);
    struct Pen {
        int r, g, b, value;
    };
    // clang-format off
    constexpr Pen kPens[] = {
        {0, 0, 0, 100},  {255, 255, 255, 0}, {255, 0, 255, 10}, {0, 0, 255, 20},  {0, 255, 0, 30},
        {255, 255, 0, 40}, {255, 127, 0, 50}, {255, 0, 0, 60},   {0, 255, 255, 70},
    };
    // clang-format on
    for (const Pen& pen : kPens)
        if (pen.r == red && pen.g == green && pen.b == blue)
            return pen.value;
    // Three of the twelve reduced colours have no entry, such as (0, 127, 0); they get 0, the
    // value of the white pen.
    return 0;
}
