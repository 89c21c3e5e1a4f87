// What the hidden-line module reads from the kernel and puts back: the
// settings it collects with and the ones its output changes.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>

// These functions read and write the kernel's shared state directly, with no entry check, so the
// hidden-line module can save a setting, change it and put it back without that counting as a
// kernel call. What they return is a copy, which later changes leave alone.
kiro::InteriorSettings kiro::interior_settings()
{
    const detail::Interiors& in = detail::state().interiors;
    return {in.realisation, in.reference_mode, in.spacing, in.angles, in.edge_colour};
}

void kiro::set_interior_settings(const InteriorSettings& settings)
{
    detail::Interiors& in = detail::state().interiors;
    // The two modes are forced into 0 to 2, so 5 is stored as 2 and -1 as 0; the other fields are
    // stored as given.
    in.realisation = std::clamp(settings.realisation, 0, 2);
    in.reference_mode = std::clamp(settings.reference_mode, 0, 2);
    in.spacing = settings.spacing;
    in.angles = settings.angles;
    in.edge_colour = settings.edge_colour;
}

int kiro::current_colour() { return detail::state().p.colour_index; }
int kiro::current_line_type() { return detail::state().p.line_type; }

void kiro::window_and_viewport(std::array<float, 6>& window, std::array<float, 6>& viewport)
{
    window = detail::state().t.window;
    viewport = detail::state().t.viewport;
}

int kiro::clipping() { return detail::state().t.clipping; }
// Only 1 switches clipping on; 2 or -1 stores 0.
void kiro::set_clipping(int on) { detail::state().t.clipping = on == 1 ? 1 : 0; }

kiro::CallMark kiro::call_mark() { return {detail::state().routine, detail::state().calls}; }

void kiro::restore_call_mark(const CallMark& mark)
{
    detail::state().routine = mark.routine;
    detail::state().calls = mark.calls;
}

bool kiro::take_once_per_segment_report()
{
    // A reference, so setting it below changes the kernel's state and the next call returns false.
    int& flag = detail::state().once_flag;
    if (flag == 1)
        return false;
    flag = 1;
    return true;
}
