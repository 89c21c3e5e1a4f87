// The progress bar of long writes: a 200-pixel bar in the prompt line of
// the graphics window, filled from the left, with its text to its right.
// The event loop draws the prompt line afresh at its next wait.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/text/wimpel.h"

#include <array>
#include <cstddef>
#include <string>

namespace {

using ylda::detail::State;
using ylda::detail::state;

constexpr int kPromptLine = 2;
constexpr int kPicture = 3;
constexpr int kFilled = 4;
constexpr float kBar = 200.0F;  // pixels

enum class Draw { start, step, end };

void rectangle(float x1, float x2, float y1, float y2)
{
    const std::array<float, 4> xs{x1, x2, x2, x1};
    const std::array<float, 4> ys{y1, y1, y2, y2};
    kiro::POLY(xs, ys, 4, 1);
}

void draw(Draw what, std::string_view text, int counter, int total)
{
    kiro::SELDWI(kPromptLine);
    kiro::RETAIN(0);
    const auto [w, h, px, py] = ylda::detail::window_size();
    const std::array<float, 4> area{0.0F, w, 0.0F, h};
    kiro::WINDW(area);
    kiro::VPORT(area);
    kiro::BGNPIC(1);
    kiro::BGNTRN();
    kiro::IDEN();
    const float x0 = 10.0F * px;
    const float top = h - 3.0F * py;
    const float bottom = h - 13.0F * py;
    if (what != Draw::step) {
        ylda::SETCOL(ylda::detail::kBackground);
        rectangle(x0, w, bottom, h);
    }
    if (what == Draw::start) {
        ylda::PNLCSZ(2.5F);
        kiro::SOFCHA(1);
        ylda::SETCOL(ylda::detail::kText);
        kiro::LINE(x0 + (kBar + 10.0F) * px, bottom, 0);
        const std::string shown = ylda::user_text(text.substr(0, static_cast<std::size_t>(wimpel::TXTLEN(text))));
        kiro::CHARC(shown + ylda::detail::text_end());
        ylda::SETCOL(ylda::detail::kBackground);
        rectangle(x0, x0 + kBar * px, bottom, top);
        ylda::SETCOL(ylda::detail::kText);
        kiro::LINE(x0, bottom, 0);
        kiro::LINE(x0 + kBar * px, bottom, 1);
        kiro::LINE(x0 + kBar * px, top, 1);
        kiro::LINE(x0, top, 1);
        kiro::LINE(x0, bottom, 1);
    }
    if (what != Draw::end) {
        const long long filled = static_cast<long long>(counter) * 200 / total;
        ylda::SETCOL(kFilled);
        rectangle(x0, x0 + static_cast<float>(filled) * px, bottom, top);
    }
    kiro::ENDTRN();
    kiro::ENDPIC();
    kiro::SELDWI(kPicture);
}

// The device itself says whether it has input tools: the module's
// interactive flag is that of the device opened last, which is the segment
// recorder once graphic interaction has been switched on. It is asked once,
// at the start, so that a step that does not redraw touches nothing.
bool device_has_input()
{
    std::array<int, 2> tools{};
    std::array<float, 1> unused{};
    ylda::detail::describe(tools, 2, unused, 0);
    return tools[1] > 0;
}

}  // namespace

void ylda::PRGBAR(std::string_view text, int& counter, int total, int minimum, int& mode)
{
    State& s = state();
    if (s.interaction == 0 || s.window_open == 0 || IGHID() != 0)
        return;
    if (total <= minimum) {
        kiro::SELDWI(kPicture);
        return;
    }
    switch (mode) {
    case 1:
        s.progress_shown = device_has_input();
        if (!s.progress_shown)
            return;
        counter = 1;
        s.progress_drawn = 1;
        draw(Draw::start, text, counter, total);
        mode = 2;
        break;
    case 2:
        if (!s.progress_shown)
            return;
        ++counter;
        if (counter < total / 100 + s.progress_drawn)
            return;  // not a percent further: the window is left alone
        s.progress_drawn = counter;
        draw(Draw::step, text, counter, total);
        break;
    case 3:
        if (!s.progress_shown)
            return;
        draw(Draw::end, text, counter, total);
        s.progress_drawn = counter;
        s.progress_shown = false;
        break;
    default:
        break;
    }
}
