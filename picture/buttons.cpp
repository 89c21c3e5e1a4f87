// The button table of the graphics window's panel: the standard View and
// Misc buttons and the command buttons with their lines, and the closing of
// the graphics window.

#include "picture/ylda.h"
#include "picture/state.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

using ylda::detail::fixed;

using ylda::detail::State;
using ylda::detail::state;

constexpr int kCommandButton = 4093;

}  // namespace

void ylda::PWVADD(std::string_view label, int code)
{
    State& s = state();
    if (static_cast<int>(s.buttons.size()) >= kMaxButtons)
        return;
    s.buttons.push_back({1, code, fixed(label, 8), 0, 0, 0});
}

// A button whose lines do not fit the table is not added: a button with
// part of its lines would send a command cut short.
void ylda::PWBCMD(std::string_view label, std::span<const std::string> lines, int n)
{
    State& s = state();
    const int count = std::clamp(n, 0, static_cast<int>(lines.size()));
    if (static_cast<int>(s.buttons.size()) >= kMaxButtons ||
        static_cast<int>(s.button_lines.size()) + count > kMaxButtonLines)
        return;
    const int first = static_cast<int>(s.button_lines.size()) + 1;
    for (int i = 0; i < count; ++i)
        s.button_lines.push_back(fixed(lines[static_cast<std::size_t>(i)], 80));
    s.buttons.push_back({s.application_start != 0 ? 3 : 2, kCommandButton, fixed(label, 8), first, count, 0});
}

void ylda::PWCLOS(int device)
{
    State& s = state();
    if (device != 72)
        return;
    for (std::size_t k = 0; k < s.slots.size(); ++k) {
        detail::DeviceSlot& slot = s.slots[k];
        if (slot.state != 3 || slot.device % 100 != 72)
            continue;
        forget_subwindows();
        kiro::RLSDEV(72);
        slot.state = 2;
        if (s.current == static_cast<int>(k) + 1)
            s.current = 0;
        return;
    }
}

const std::vector<ylda::Button>& ylda::buttons() { return state().buttons; }

const std::vector<std::string>& ylda::button_lines() { return state().button_lines; }

int ylda::view_section_end() { return state().view_end; }

int ylda::application_start() { return state().application_start; }
