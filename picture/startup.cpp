// The module's start-up state and the items' colours and sizes.

#include "picture/ylda.h"
#include "picture/state.h"

#include <algorithm>
#include <cstddef>

namespace {

using ylda::detail::Colour;
using ylda::detail::State;

void set_colours(State& s)
{
    struct Hue {
        const char* name;
        float hue;
    };
    constexpr Hue kHues[] = {{"VIOLET", 310}, {"BLUE", 200},  {"GREEN", 120},
                             {"YELLOW", 60},  {"ORANGE", 30}, {"RED", 0}};
    std::size_t c = 0;
    for (const Hue& h : kHues)
        for (int shade = 1; shade <= 3; ++shade)
            s.colours[c++] = Colour{h.name, h.hue, 0.1F + 0.2F * static_cast<float>(shade), 1.0F, shade};
    s.colours[c++] = Colour{"WHITE", 0, 1.0F, 0, 0};
    s.colours[c++] = Colour{"middlegray", 0, 0.4F, 0.5F, -1};
    s.colours[c++] = Colour{"BLACK", 0, 0, 0, 0};
    s.colours[c++] = Colour{"GRAY", 0, 0.5F, 0, 1};
    s.colours[c++] = Colour{"GRAY", 0, 0.75F, 0, 2};
    s.colours[c++] = Colour{"GRAY", 0, 0.94F, 0, 3};
}

}  // namespace

void ylda::INIGST(std::span<const int> switches, int viewports)
{
    State& s = detail::state();
    s.saved.fill(0);
    s.interaction = 0;
    s.slot_flags = {};
    s.slot_flags[0] = {1, 1};
    s.item_line_types.fill(1);
    std::copy_n(switches.begin(), std::min<std::size_t>(switches.size(), s.item_line_types.size()),
                s.item_line_types.begin());
    s.viewport_count = std::clamp(viewports, 1, kViewportSlots);
    s.current_viewport = 1;
    s.box_empty = true;
    s.piece = 0;
    s.next_segment = 100;
    // Until a device lays them out, the slots are those of a unit area, so a
    // plot device opened first (it does not lay out slots) still scales.
    s.margin = detail::kStartMargin;
    s.clipping = 1.0E-8F;
    detail::lay_out_slots(1.0F, 1.0F);
    set_colours(s);
    s.index.fill(-1);
    s.next = 1;
    s.categories.clear();
    s.hidden_categories.clear();
    s.buttons.clear();
    s.button_lines.clear();
    s.view_end = 0;
    s.application_start = 0;
    // Texts escape with a character that typed and file texts never hold, so
    // that a user's "@" is drawn as itself.
    kiro::CESCAP(kEscape);
}

void ylda::INIITM(int device, std::span<const int> colours, std::span<const float> sizes)
{
    State& s = detail::state();
    s.slots = {};
    s.slots[0].device = device;
    s.slots[0].state = 2;
    s.current = 0;
    s.item_colours.fill(19);
    std::copy_n(colours.begin(), std::min<std::size_t>(colours.size(), s.item_colours.size()), s.item_colours.begin());
    s.item_sizes.fill(0.0F);
    std::copy_n(sizes.begin(), std::min<std::size_t>(sizes.size(), s.item_sizes.size()), s.item_sizes.begin());
}

void ylda::reset_for_tests() { detail::state() = detail::State{}; }
void ylda::set_collect_only_for_tests(bool on) { detail::state().collect_only = on; }
