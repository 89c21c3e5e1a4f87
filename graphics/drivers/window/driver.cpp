// The graphics-window driver's entry: what it decodes itself around the
// entry the raster drivers share (graphics/drivers/raster): the open, the
// description, the device-window instructions, setting a window up, clears,
// the drawing modes and the input side's control operations.

#include "graphics/drivers/window/drv072.h"
#include "graphics/drivers/window/state.h"

#include "graphics/drivers/common/kirodrv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kirowin::detail {
namespace {

// Decodes the instructions and control operations that are particular to device windows and hands
// the rest to the shared raster entry. DRV072 passes blocks to the State object, whose methods
// here work on a table of numbered windows reached through window(n). Two numbers in State steer
// drawing: current is the window chosen for output, setup the one the core was last scaled for.
// Opening, selecting, clearing and resizing change only these numbers and a window's refresh flag,
// and ready_to_draw or describe_device later calls set_up when they disagree. Control 'F', 'H' and
// 'I' go to the input side when one is registered.
constexpr std::uint32_t kCapability = 417;
constexpr int kDescriptionIntegers = 27;

// --- Setting a window up ------------------------------------------------------------

void read_size(int n)
{
    // Both results are dropped here; set_up takes largest_x, largest_y and unit from the window
    // itself afterwards.
    int lx = 0;
    int ly = 0;
    GetWindowSize(n, true, lx, ly);
}

// Makes window n the one the core draws for. The order matters: a flagged size is read first
// because describe passes it on, and the scale is recomputed only after describe has given the new
// extents.
void set_up(int n)
{
    State& s = state();
    Window& w = *window(n);
    if (w.refresh)
        read_size(n);
    w.refresh = false;
    s.setup = n;
    s.describe(w.largest_x, w.largest_y, w.unit, 1.0 / (w.unit + 0.1));
    s.core.recompute_scale();
    SelectGraphWindow(n);
}

// --- Opening a device window ----------------------------------------------------------

std::string default_title(int n)
{
    // Pads to two digits: window 7 becomes "KIRO-F 07" and window 12 "KIRO-F 12".
    const std::string digits = std::to_string(n % 100);
    return std::string("KIRO-F ") + (digits.size() < 2 ? "0" : "") + digits;
}

// An empty string counts as blank too, since the search then finds nothing.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Makes window n; false when it could not be made.
bool open_window(int n, int kind, int parent)
{
    State& s = state();
    std::array<int, 13> options{};
    std::array<float, 1> no_reals{};
    std::array<int, 2> lengths{};
    std::array<std::string, 2> texts;
    // An adopted window asks for seven integers and no texts, so its title is always the default
    // one chosen below.
    if (kind == 4)
        kirodrv::OPTCPY(options, 7, no_reals, 0, lengths, texts, 0);
    else
        kirodrv::OPTCPY(options, 13, no_reals, 0, lengths, texts, 2);
    int background = options[1];
    if (background > s.screen.highest_colour)
        background = 0;

    int plx = 0;
    int ply = 0;
    parent_size(kind, kind == 3 ? -parent : parent, plx, ply);
    int left = options[2];
    int right = options[3];
    int bottom = options[4];
    int top = options[5];
    // A last digit of 0 in this option means percentages of the parent's shorter side: with a
    // parent of 1600 by 1000, a left of 40 becomes 400. Otherwise the four edges are used as
    // pixels.
    if (options[6] % 10 == 0) {
        const int side = std::min(plx, ply);
        left = left * side / 100;
        right = right * side / 100;
        bottom = bottom * side / 100;
        top = top * side / 100;
    }
    // An empty or inverted rectangle, which includes one left at all zeros, gets a default place.
    // With a shorter side of 1000, a top-level window spans 400 to 1200 across and 0 to 600 up,
    // and other kinds span 200 to 800 and 250 to 750.
    if (top <= bottom || right <= left) {
        const int side = std::min(plx, ply);
        if (kind == 1) {
            left = 40 * side / 100;
            right = 120 * side / 100;
            bottom = 0;
            top = 60 * side / 100;
        } else {
            left = 20 * side / 100;
            right = 80 * side / 100;
            bottom = 25 * side / 100;
            top = 75 * side / 100;
        }
    }
    // A negative length is taken as 0, because the cast to an unsigned size would otherwise turn
    // it into a huge count.
    std::string title = texts[0].substr(0, static_cast<std::size_t>(std::max(lengths[0], 0)));
    if (kind == 4 || title.empty() || blank(title))
        title = default_title(n);
    else
        title.erase(title.find_last_not_of(' ') + 1);

    Window& w = *window(n);
    // The slot is filled before the window is made, so a failure has to reset it: kind 0 is what
    // marks a number as free.
    w.kind = kind;
    w.parent = kind == 3 ? -parent : parent;
    // The edges count upward from the parent's bottom while the window is placed by its top left
    // corner, y downward. In a parent 1000 high, a top of 600 gives y = 400.
    if (!CreateGraphWindow(n, kind, parent, options[0], background, left, ply - top, right - left, top - bottom,
                           options[10], title)) {
        w = Window{};
        return false;
    }
    w.title = title;
    s.current = n;
    // Keeps the flag raised although the size is read at once, so that the first drawing goes
    // through set_up.
    w.refresh = true;
    read_size(n);
    return true;
}

// --- Device-window instructions -------------------------------------------------------

void release(kiro::DriverBlock& block, int n)
{
    State& s = state();
    if (n == 1) {
        s.status = kFirstWindow;
        return;
    }
    // Read before the slot is reset below, which would lose the kind. An adopted window is passed
    // on with 0 instead of 1, as it is not the driver's own to destroy.
    const bool destroy = window(n)->kind != 4;
    WindowOperation(1, n, destroy ? 1 : 0, 0);
    *window(n) = Window{};
    if (s.input != nullptr)
        s.input->released(n);
    // The children, their children and so on go with it.
    std::vector<int> released{n};
    std::vector<int> children;
    // The list grows while it is walked, which reaches every generation: if 7 is a child of 5 and
    // 9 a child of 7, releasing 5 gives 5, 7, 9. A released slot has kind 0 and cannot match
    // again, so the walk ends.
    for (std::size_t k = 0; k < released.size(); ++k) {
        for (int c = 1; c <= kWindows; ++c) {
            Window& child = *window(c);
            // Only kind 2 holds a device window number as its parent; kind 3 holds a negated
            // outside handle.
            if (child.kind == 2 && child.parent == released[k]) {
                // Usually gone with its parent's widget; one moved to another
                // parent in the table only is destroyed here.
                WindowOperation(1, c, 1, 0);
                child = Window{};
                released.push_back(c);
                children.push_back(c);
                if (s.input != nullptr)
                    s.input->released(c);
            }
        }
    }
    // The released children are returned from word 2 on, followed by a 0. The loop stops one word
    // short of the block's end to leave room for that 0, so a list too long for the block is cut.
    int word = 2;
    for (const int c : children) {
        if (word > kiro::kWords - 1)
            break;
        block.set_int(word++, c);
    }
    if (word <= kiro::kWords)
        block.set_int(word, 0);
    if (window(s.current)->kind == 0)
        s.current = 1;
    // With setup at 0 the next drawing cannot take the short path in ready_to_draw, even if the
    // same number is opened again.
    if (s.setup != 0 && window(s.setup)->kind == 0) {
        s.setup = 0;
        s.painter.set_canvas({});  // nothing is drawn until a window is set up again
    }
}

void move_or_resize(const kiro::DriverBlock& block, int operation, int n)
{
    State& s = state();
    Window& w = *window(n);
    if (w.kind == 4) {
        s.status = kAdopted;
        return;
    }
    // Option i sits in word i + 1, and a word beyond the block's end reads as 0.
    const auto o = [&](int i) { return block.word_count > i ? block.int_word(i + 1) : 0; };
    int x = o(1);
    int y = o(2);
    const int relation = o(3);
    const int corner = o(4);
    const bool resize = operation == 8;
    // Values already in their final form skip the conversion: a size in pixels, or a position in
    // pixels from the top left (corner 4).
    if (!(resize ? relation != 0 : relation != 0 && corner == 4)) {
        int wlx = 0;
        int wly = 0;
        if (!resize)
            GetWindowSize(n, false, wlx, wly);
        int plx = 0;
        int ply = 0;
        parent_size(w.kind, w.kind == 3 ? -w.parent : w.parent, plx, ply);
        if (relation == 0) {
            const int side = std::min(plx, ply);
            x = x * side / 100;
            y = y * side / 100;
        }
        // Corners 1 and 2 measure y from the parent's bottom, 2 and 3 measure x from its right
        // side. In a parent 1000 high, a window 300 high with y = 100 from the bottom goes to 600
        // from the top.
        if (!resize) {
            if (corner == 1 || corner == 2)
                y = ply - y - wly;
            if (corner == 3 || corner == 2)
                x = plx - x - wlx;
        }
    }
    WindowOperation(operation, n, x, y);
    if (resize) {
        read_size(n);
        if (s.setup == n)
            s.setup = 0;  // set up again, with the new size, before the next drawing
    }
}

// Updates the table as well as the window on the screen, since release finds children by the kind
// and parent kept there. A third word other than 0 means the target is an outside handle, stored
// negated.
void reparent(const kiro::DriverBlock& block, int n)
{
    State& s = state();
    Window& w = *window(n);
    if (w.kind == 1) {
        s.status = kTopLevelParent;
        return;
    }
    const int target = block.word_count > 1 ? block.int_word(2) : 0;
    const int outside = block.word_count > 2 ? block.int_word(3) : 0;
    if (outside == 0) {
        if (window(target) == nullptr || window(target)->kind == 0 || target == n) {
            s.status = kNoNewParent;
            return;
        }
        w.kind = 2;
        w.parent = target;
    } else {
        w.kind = 3;
        w.parent = -target;
    }
    WindowOperation(9, n, target, outside);
}

void device_window_instruction(kiro::DriverBlock& block)
{
    State& s = state();
    const int operation = block.sub_code();
    const auto number = block.count();
    // Checked before the conversion to int, so that from here on n names a slot and window(n) is
    // not null.
    if (number < 1 || number > static_cast<std::uint32_t>(kWindows)) {
        s.status = kBadNumber;
        return;
    }
    const int n = static_cast<int>(number);
    Window& w = *window(n);
    // Opening is the one operation that needs a free slot; the others are refused below unless the
    // window is open.
    if (operation == 0) {
        if (w.kind != 0) {
            s.status = kAlreadyOpen;
            return;
        }
        const int kind = block.word_count > 1 ? block.int_word(2) : 0;
        const int parent = block.word_count > 2 ? block.int_word(3) : 0;
        if (kind == 2 && (window(parent) == nullptr || window(parent)->kind == 0)) {
            s.status = kNoParent;
            return;
        }
        if (kind < 1 || kind > 4 || !open_window(n, kind, parent))
            s.status = kNotOpen;
        return;
    }
    if (w.kind == 0) {
        s.status = kNotOpen;
        return;
    }
    const int o1 = block.word_count > 1 ? block.int_word(2) : 0;
    switch (operation) {
    case 1:
        release(block, n);
        break;
    case 2:
        // A raised flag means nothing has been set up for drawing since the last clear or resize
        // request, so clearing is skipped. When window n is the one being drawn for, draw_buffer
        // comes before the clear, so that earlier drawing cannot land on the emptied picture.
        if (!w.refresh) {
            if (s.current == n || s.setup == n)
                s.core.draw_buffer();
            ClearGraphWindow(n);
        }
        w.refresh = true;
        break;
    case 3:
        // Only the number changes; ready_to_draw notices that it differs from setup and does the
        // work when something is drawn.
        s.current = n;
        break;
    case 4:
        WindowOperation(4, n, o1, w.kind);
        break;
    case 6:
        WindowOperation(6, n, o1, 0);
        break;
    case 7:
    case 8:
        move_or_resize(block, operation, n);
        break;
    case 9:
        reparent(block, n);
        break;
    default:
        break;
    }
}

// Operation 2 applied to every open window, with a single draw_buffer ahead of them all.
void clear_all()
{
    State& s = state();
    s.core.draw_buffer();
    for (int n = 1; n <= kWindows; ++n) {
        Window& w = *window(n);
        if (w.kind == 0)
            continue;
        if (!w.refresh)
            ClearGraphWindow(n);
        w.refresh = true;
    }
}

}  // namespace

// --- The instructions this driver decodes itself ---------------------------------------

void State::window_instruction(kiro::DriverBlock& block) { device_window_instruction(block); }

void State::clear() { clear_all(); }

void State::final_clear()
{
    core.draw_buffer();
    // The windows stay on the screen with their pictures; only the font goes.
    painter.DeleteFont();
    note("close");
}

// Answers false when the current number names no open window, so nothing is drawn. If the window
// is still set up, only a scale that has become invalid is recomputed; otherwise set_up does
// everything.
bool State::ready_to_draw()
{
    const Window* w = window(current);
    if (w == nullptr || w->kind == 0)
        return false;
    if (current == setup && !w->refresh) {
        if (!core.scale_valid)
            core.recompute_scale();
    } else {
        set_up(current);
    }
    return true;
}

// Acts only when another window is set up; a refresh flag on the current one is left to
// ready_to_draw.
void State::restored()
{
    if (current != setup && window(current) != nullptr && window(current)->kind != 0)
        set_up(current);
}

void State::other_mode(kiro::DriverBlock& block)
{
    const auto value = block.count();
    switch (block.sub_code()) {
    case 3:
        core.set_mode(static_cast<int>(value));
        break;
    case 4:
        // A missing second word means 1, not the 0 used for absent words elsewhere.
        core.set_highlight(static_cast<int>(value), block.word_count > 1 ? block.int_word(2) : 1);
        break;
    default:
        break;
    }
}

// --- Control operations -----------------------------------------------------------------

void State::open_device(kiro::DriverBlock& block)
{
    std::array<int, 16> options{};
    start_open(block, kCapability, options);
    // Cleared before anything can fail, so that a failed open leaves no window selected from an
    // earlier one.
    current = 0;
    setup = 0;
    if (!OpenDisplay(options[9], options[8])) {
        status = kNoDisplay;
        return;
    }
    if (input != nullptr)
        input->opened();
    // A nonzero option 15 makes window 1 a child of the application window instead of a top-level
    // one.
    const bool child = options[15] != 0;
    if (!open_window(1, child ? 3 : 1, child ? application_window : 0)) {
        status = kNoDisplay;
        return;
    }
    current = 1;
    finish_open(19);
}

void State::describe_device(kiro::DriverBlock& block)
{
    const Window* w = window(current);
    // The current window is set up first, so that the answer describes it and not the one drawn
    // into before.
    if (w != nullptr && w->kind != 0 && (current != setup || w->refresh))
        set_up(current);
    const bool two = !screen.colour;
    // clang-format off
    const std::array<int, kDescriptionIntegers> integers = {
        0, 1, 10, 0, 1, 0, 12, 4, 1, 1, 0, 1, 33, 16, 1, 2, two ? 1 : 0, screen.highest_colour, two ? 0 : 2,
        2, 0, 0, 1, 4095, 0, kWindows, 235};
    // clang-format on
    answer_description(block, integers);
}

// Steps in only when no window is set up at all; one set up earlier stays, even if it is not the
// current one.
void State::before_measure()
{
    if (setup == 0 && window(current) != nullptr && window(current)->kind != 0)
        set_up(current);
}

// Without an input side, 'F' is answered with 0 in parameter 3, while 'H' and 'I' leave the block
// as it came.
void State::other_control(kiro::DriverBlock& block)
{
    const char letter = block.letter();
    if (letter != 'F' && letter != 'H' && letter != 'I')
        return;
    if (input != nullptr)
        input->control(block);
    else if (letter == 'F')
        block.set_param(3, 0);
}

}  // namespace kirowin::detail

void kirowin::DRV072(int function_code)
{
    detail::State& s = detail::state();
    switch (function_code) {
    // Instructions are ignored until the device is open, but controls must get through regardless,
    // because the open is itself a control.
    case kiro::DRVBUF:
        if (s.open)
            s.instruction(kiro::DRVBLK());
        return;
    case kiro::DRVCTL:
        s.control(kiro::DRVBLK());
        return;
    default:
        return;  // the open is '@'; the windows stay when the device is released
    }
}

// --- Seams --------------------------------------------------------------------------------

void kirowin::set_input_side(InputSide* side) { detail::state().input = side; }

void kirowin::set_outside_windows(OutsideWindows find) { detail::state().outside = std::move(find); }

void kirowin::set_call_log(std::vector<std::string>* log) { detail::state().set_log(log); }

// Can be null for an open window: deliver clears the pointer when the widget is destroyed, though
// window_image may still return the picture.
QWidget* kirowin::window_widget(int n)
{
    const detail::Window* w = detail::window(n);
    return w != nullptr && w->kind != 0 ? w->widget.data() : nullptr;
}

// Points at the window's own backing, not a copy, so it must not be kept across a release, which
// resets the slot.
const QImage* kirowin::window_image(int n)
{
    const detail::Window* w = detail::window(n);
    return w != nullptr && w->kind != 0 && !w->backing.isNull() ? &w->backing : nullptr;
}

int kirowin::current_window() { return detail::state().current; }

// Gives 0 both for a number outside the table and for a slot that is not open.
int kirowin::window_kind(int n)
{
    const detail::Window* w = detail::window(n);
    return w != nullptr ? w->kind : 0;
}

void kirowin::reset_for_tests() { detail::reset_state(); }
