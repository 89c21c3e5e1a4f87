// The graphics window's sub-windows: their definitions, the device windows
// made from them, and their layout in pixels whenever the window is opened
// or resized.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/messages/zantip.h"

#include <array>
#include <cstddef>

namespace {

using ylda::SubWindow;
using ylda::detail::State;
using ylda::detail::state;

std::size_t at(int n) { return static_cast<std::size_t>(n - 1); }

// The sizes of the current device window in pixels, and the pixels per
// unit of sizes and offsets.
struct Pixels {
    float across = 0.0F;  // a real: only the space left is truncated
    int up = 0;
    float per_millimetre = 0.0F;
    float per_percent = 0.0F;

    float convert(int unit, float value) const
    {
        switch (unit) {
        case 1:
            return value;
        case 2:
            return value * per_millimetre;
        case 3:
            return value * per_percent;
        default:
            return 0.0F;
        }
    }
};

Pixels pixels()
{
    float r1 = 0.0F;
    float r2 = 0.0F;
    float r4 = 0.0F;
    float r5 = 0.0F;
    float r7 = 0.0F;
    ylda::GDVSIZ(r1, r2, r4, r5, r7);
    Pixels p;
    p.across = r1 / r5;
    p.up = static_cast<int>(r2 / r7);
    p.per_millimetre = p.across / (r4 * 1000.0F / r2);
    p.per_percent = p.across / 100.0F;
    return p;
}

int absolute(const SubWindow& w, const Pixels& p, float value)
{
    if (w.unit < 1 || w.unit > 3)
        zantip::SYSERR("PWDSIZ");
    return static_cast<int>(p.convert(w.unit, value));
}

// Left, right, bottom and top of sub-window n, placed against its parent.
std::array<int, 4> place(const SubWindow& w, const Pixels& p)
{
    const State& s = state();
    const float dx = p.convert(w.unit, w.x_offset);
    const float dy = p.convert(w.unit, w.y_offset);
    int x = static_cast<int>(dx);
    int y = static_cast<int>(dy);
    if (w.parent != 0) {
        // The vertical relation names the parent's corner; only the
        // horizontal relation 1 is defined, and any other counts as 1.
        const std::array<int, 4>& q = s.sides[at(w.parent)];
        const int cx = w.vertical == 2 || w.vertical == 3 ? q[1] : q[0];
        const int cy = w.vertical == 3 || w.vertical == 4 ? q[3] : q[2];
        x = static_cast<int>(dx + static_cast<float>(cx));
        y = static_cast<int>(dy + static_cast<float>(cy));
    }
    int width = -1;
    int height = -1;
    if (w.width_rule == 1) {
        const int space = static_cast<int>(w.parent != 0 ? p.across - static_cast<float>(x) : p.across - dx);
        width = static_cast<int>(w.width * static_cast<float>(space) / 100.0F);
    } else if (w.width_rule == 3) {
        width = absolute(w, p, w.width);
    }
    if (w.height_rule == 1) {
        const int space = w.parent != 0 ? p.up - y : p.up;
        height = static_cast<int>(w.height * static_cast<float>(space) / 100.0F);
    } else if (w.height_rule == 3) {
        height = absolute(w, p, w.height);
    }
    if (w.width_rule == 2)
        width = height;
    if (w.height_rule == 2)
        height = width;
    return {x, x + width, y, y + height};
}

}  // namespace

void ylda::PWDDEF(int n, const SubWindow& definition)
{
    State& s = state();
    if (n < 1 || n > kSubWindows)
        zantip::SYSERR("PWDDEF");
    if (definition.parent != 0) {
        const int parent = definition.parent;
        if (parent < 1 || parent > kSubWindows || !s.defined[at(parent)] ||
            s.subwindows[at(parent)].group != definition.group)
            zantip::SYSERR("PWDDEF");
    }
    // Sub-window 1 is the whole window and is not laid out; every other
    // must get a width and a height.
    auto known_rule = [](int rule) { return rule >= 1 && rule <= 3; };
    if (n >= 2 && (!known_rule(definition.width_rule) || !known_rule(definition.height_rule) ||
                   (definition.width_rule == 2 && definition.height_rule == 2)))
        zantip::SYSERR("PWDDEF");
    s.subwindows[at(n)] = definition;
    s.defined[at(n)] = true;
    if (n > s.highest_subwindow)
        s.highest_subwindow = n;
}

void ylda::PWDCRE()
{
    State& s = state();
    for (int n = 2; n <= s.highest_subwindow; ++n) {
        if (!s.defined[at(n)])
            continue;
        const SubWindow& w = s.subwindows[at(n)];
        // The colour gets its index by being set, which the kernel takes
        // only inside a picture segment.
        kiro::BGNPIC(1);
        SETCOL(w.colour);
        kiro::ENDPIC();
        const int index = colour_index(w.colour);
        const std::array<int, 12> options{1, index > 0 ? index : 0, 10, 23, 6, 36, 10, 0, 0, 0, 0, 0};
        kiro::DEVOPT(options, 12, {}, 0, {}, 0);
        kiro::NITDWI(n, 2, w.group);
    }
}

void ylda::PWDSIZ()
{
    State& s = state();
    for (int n = 2; n <= s.highest_subwindow; ++n) {
        if (!s.defined[at(n)])
            continue;
        const SubWindow& w = s.subwindows[at(n)];
        kiro::SELDWI(w.group);
        const std::array<int, 4> sides = place(w, pixels());
        s.sides[at(n)] = sides;
        const int width = sides[1] - sides[0];
        const int height = sides[3] - sides[2];
        kiro::RSZDWI(n, width, height, 1);
        kiro::MOVDWI(n, sides[0], sides[2], 1, 1);
        kiro::INPDWI(n, 1);
        kiro::VISDWI(n, 1);
        // Each sub-window draws in its own area, window units from its
        // lower left corner.
        kiro::SELDWI(n);
        const detail::WindowSize z = detail::window_size();
        const std::array<float, 4> area{0.0F, z.w, 0.0F, z.h};
        kiro::WINDW(area);
        kiro::VPORT(area);
        kiro::SELDWI(1);
    }
    kiro::INPDWI(1, 1);
}

std::array<int, 4> ylda::subwindow_sides(int n)
{
    const State& s = state();
    if (n < 1 || n > kSubWindows || !s.defined[at(n)])
        return {};
    return s.sides[at(n)];
}

int ylda::highest_subwindow() { return state().highest_subwindow; }

void ylda::forget_subwindows()
{
    State& s = state();
    for (int n = 2; n <= kSubWindows; ++n) {
        s.defined[at(n)] = false;
        s.sides[at(n)] = {};
    }
    s.highest_subwindow = s.defined[0] ? 1 : 0;
}
