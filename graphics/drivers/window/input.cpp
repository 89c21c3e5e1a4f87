// The input side of the graphics windows: the hit tool, the two locators,
// the window-input tools and the tools that steer the device windows,
// reached through the controls 'F' (request), 'H' (event data) and 'I'
// (tool options).

#include "graphics/drivers/window/drv072.h"
#include "graphics/drivers/window/state.h"

#include <algorithm>
#include <span>
#include <vector>

namespace kirowin::detail {
namespace {

// Event data reports this status for a tool it has no branch for. A request has no such status: it
// answers with third parameter 0 instead.
constexpr int kToolNotServed = 411;

// These numbers are in the form tool_number() returns, not the packed form in the block: a block
// value of 513 is 2 * 256 + 1 and becomes 201.
constexpr int kHit = 3;
constexpr int kBell = 4;
constexpr int kLocator = 201;  // adds blanks to the value's higher bytes
constexpr int kWindowLocator = 211;
constexpr int kFirstWindowInput = 401;
constexpr int kLastWindowInput = 405;
constexpr int kInquiryWindow = 801;
constexpr int kInputWindows = 802;
constexpr int kHandleInquiry = 811;
constexpr int kPlaceInquiry = 812;
constexpr int kCursor = 901;
constexpr int kRefresh = 902;

constexpr int kSampleMode = -2;
constexpr int kPolygonPiece = -3;
constexpr double kApertureMillimetres = 3.0;
// Real 3 of the hit tool's data that makes the kernel search with the hit
// polygon, by search mode 1, 2 and 3.
constexpr float kPolygonSearch[] = {-10.5f, -20.5f, -30.5f};

// The tool the driver sees as class * 256 + index, as class * 100 + index.
int tool_number(std::int32_t code) { return code / 256 * 100 + code % 256; }

bool is_locator(int tool) { return tool == kLocator || tool == kWindowLocator; }

bool is_window_input(int tool) { return tool >= kFirstWindowInput && tool <= kLastWindowInput; }

bool is_open(int n)
{
    // A null pointer means there is no window with this number, while kind 0 marks a known window
    // that is not open.
    const Window* w = window(n);
    return w != nullptr && w->kind != 0;
}

// 0 when window n may be used, else the status that refuses it.
int window_status(int n)
{
    if (window(n) == nullptr)
        return kBadNumber;
    return is_open(n) ? 0 : kNotOpen;
}

// The windows a request or a sample listens to.
std::vector<int> listed()
{
    const State& s = state();
    // The current window is looked up at each call, so this mode follows a change of current
    // window, and a closed one yields an empty list. The result is a copy, so positions in it stay
    // valid for the caller even if the stored list changes.
    if (s.tools.current_only)
        return is_open(s.current) ? std::vector<int>{s.current} : std::vector<int>{};
    return s.tools.list;
}

// Window units of window n from client pixels (y downward).
void to_units(int n, int x, int y, double& ux, double& uy)
{
    const Window* w = window(n);
    if (w == nullptr || w->kind == 0) {
        ux = 0.0;
        uy = 0.0;
        return;
    }
    ux = x / w->unit;
    // Rows are flipped against largest_y, the last row, not the height: with largest_y 399 and
    // unit 400, row 399 gives 0 and row 0 gives 0.9975.
    uy = (w->largest_y - y) / w->unit;
}

double millimetres_per_unit(int n)
{
    const State& s = state();
    const Window* w = window(n);
    const double unit = w != nullptr && w->kind != 0 ? w->unit : s.unit();
    // Zero means that the screen's size is unknown, so a caller must test for it before dividing.
    if (s.screen.largest_x <= 0 || s.screen.width_mm <= 0)
        return 0.0;
    // For a screen 520 mm wide with largest_x 1919 and a unit of 1000 pixels, this gives 520 *
    // 1000 / 1919, about 271 mm per unit.
    return static_cast<double>(s.screen.width_mm) * unit / s.screen.largest_x;
}

// --- The words of the block ------------------------------------------------------------

struct Words {
    // Held by reference, so every write lands directly in the caller's block, which must outlive
    // this object.
    kiro::DriverBlock& block;

    int count() const { return std::clamp(block.param(2), 0, kiro::kWords); }
    // An integer beyond the count reads as 0, so the option code can test optional words without
    // checking the count first. Indexes start at 1, and lower ones are not caught here.
    int integer(int i) const { return i <= count() ? block.int_word(i) : 0; }
    int real_count() const { return std::clamp(block.param(4), 0, kiro::kWords); }
    int real_at() const
    {
        // The block may say where its reals start. A start outside the array falls back to the
        // usual first real.
        const int at = block.param(5);
        return at >= 1 && at <= kiro::kWords ? at : kiro::kFirstReal;
    }
    // Both limits are needed: a real may be within the count and still fall past the end of the
    // array when the reals start late.
    bool has_real(int i) const { return i <= real_count() && real_at() + i - 1 <= kiro::kWords; }
    double real(int i) const { return has_real(i) ? block.real_word(real_at() + i - 1) : 0.0; }

    void set_integer(int i, int value)
    {
        // Writes are bounded by the array, not by the count, because answers also go into the word
        // after the counted ones. With a count of kWords that extra word is dropped.
        if (i >= 1 && i <= kiro::kWords)
            block.set_int(i, value);
    }
    void set_real(int i, double value)
    {
        const int at = real_at() + i - 1;
        if (at >= 1 && at <= kiro::kWords)
            block.set_real(at, static_cast<float>(value));
    }
};

// --- Request -------------------------------------------------------------------------------

void request(kiro::DriverBlock& block)
{
    State& s = state();
    Input& in = s.tools;
    if (s.update_mode != 0)
        s.core.draw_buffer();
    const std::vector<int> windows = listed();
    for (const int n : windows) {
        // The pointer is used without a test, so the list must hold existing windows only:
        // input_windows() admits open ones and released() takes them out. The sizes obtained here
        // are not read.
        if (window(n)->refresh) {
            int lx = 0;
            int ly = 0;
            GetWindowSize(n, true, lx, ly);
        }
    }
    // Only the first tool of the list is looked at. An empty list gives 0, which matches no tool.
    const int tool = block.param(2) >= 1 ? tool_number(block.int_word(1)) : 0;
    if (tool != kHit && !is_locator(tool)) {
        block.set_param(3, 0);  // no tool of the list is served
        return;
    }
    // An empty list would wait for ever: nothing can come.
    if (windows.empty()) {
        block.set_param(3, -1);
        return;
    }

    const bool hit = tool == kHit;
    int x = 0;
    int y = 0;
    int anchor_x = 0;
    int anchor_y = 0;
    std::array<int, 4> event{};
    int event_window = 0;
    const int echo = hit ? in.hit.echo : in.locator.echo;
    WaitForInput(echo, hit ? LocatorOptions{} : in.locator.options, in.locator.x, in.locator.y, windows, x, y, anchor_x,
                 anchor_y, event, event_window);
    // Leaving here keeps the window, event and positions of the previous request, as nothing has
    // been stored yet.
    if (event[1] == 0) {
        block.set_param(3, -1);  // the window system went away
        return;
    }
    block.set_param(3, 1);
    // Events 11 to 13 carry the window number itself. For the others event_window is a position,
    // counted from 1, in the list passed to the wait: with windows {2, 5}, position 2 means window
    // 5, and a position outside the list means window 0.
    const bool window_event = event[1] >= 11 && event[1] <= 13;
    in.window = window_event ? event_window
                : event_window >= 1 && event_window <= static_cast<int>(windows.size())
                    ? windows[static_cast<std::size_t>(event_window - 1)]
                    : 0;
    in.event = event;
    // Tells the next event data whether to answer for a hit or with the raw event words. A locator
    // request clears it.
    in.hit.answered = hit;
    if (hit) {
        to_units(in.window, x, y, in.hit.x, in.hit.y);
    } else {
        Locator& l = in.locator;
        to_units(in.window, x, y, l.x, l.y);
        // Only echoes 7 and 8 with event type 1 have an anchor of their own. Otherwise the anchor
        // is set to the point itself, so no anchor of an earlier request remains.
        if ((l.echo == 7 || l.echo == 8) && event[1] == 1) {
            to_units(in.window, anchor_x, anchor_y, l.anchor_x, l.anchor_y);
        } else {
            l.anchor_x = l.x;
            l.anchor_y = l.y;
        }
    }
    s.core.pen = kiroras::Pen::lifted;
}

// --- Event data ----------------------------------------------------------------------------

// Polls the window system for a sample: the input window becomes the listed
// window under the mouse, or none. False when the tool cannot be sampled.
bool sample(int tool, int& held)
{
    State& s = state();
    Input& in = s.tools;
    held = 0;
    if (tool != kHit && !is_locator(tool) && !is_window_input(tool)) {
        s.status = kToolNotServed;
        return false;
    }
    int x = 0;
    int y = 0;
    int under = 0;
    // The window-input tools 401 to 405 are passed on as 1 to 5, and the other tools as 0. Only
    // the former make use of held afterwards.
    PumpMessages(x, y, under, is_window_input(tool) ? tool - 400 : 0, held);
    const std::vector<int> windows = listed();
    in.window = std::find(windows.begin(), windows.end(), under) != windows.end() ? under : 0;
    // These zeros stand when the mouse is over no listed window, so the stored hit or locator
    // point then becomes 0, 0.
    double ux = 0.0;
    double uy = 0.0;
    if (in.window != 0)
        to_units(in.window, x, y, ux, uy);
    if (tool == kHit) {
        if (!in.hit.fixed) {
            in.hit.x = ux;
            in.hit.y = uy;
        }
    } else if (is_locator(tool)) {
        in.locator.x = ux;
        in.locator.y = uy;
    }
    return true;
}

void hit_data(Words& w, int n, bool sampled)
{
    const State& s = state();
    const Input& in = s.tools;
    const HitTool& hit = in.hit;
    // A fixed point may name its own window. With fixed window 0 the point stays fixed but belongs
    // to the input window.
    const int event_window = hit.fixed && hit.fixed_window != 0 ? hit.fixed_window : in.window;
    for (int i = 1; i <= n; ++i) {
        if (hit.answered || sampled)
            w.set_integer(i, event_window != 0 ? -1 : 0);
        else
            w.set_integer(i, i <= 4 ? in.event[static_cast<std::size_t>(i - 1)] : 0);
    }
    w.set_integer(n + 1, event_window);
    w.set_real(1, hit.fixed ? hit.fixed_x : hit.x);
    w.set_real(2, hit.fixed ? hit.fixed_y : hit.y);
    double width = hit.width;
    double height = hit.height;
    // Unless options gave an aperture, it is derived from the screen: at 271 mm per unit, 3 mm
    // becomes about 0.011 units, used for both width and height.
    if (!hit.explicit_aperture) {
        const double per_unit = millimetres_per_unit(event_window);
        const Window* at = window(event_window);
        // Without the screen's size, one pixel.
        width = per_unit > 0.0 ? kApertureMillimetres / per_unit : 1.0 / (at != nullptr ? at->unit : s.unit());
        height = width;
    }
    // With a polygon search the width's place carries the mode's marker instead, so mode 2 answers
    // -20.5. The height is still written.
    w.set_real(3, hit.search >= 1 && hit.search <= 3 ? kPolygonSearch[hit.search - 1] : width);
    w.set_real(4, height);
}

void locator_data(Words& w, int tool, int n)
{
    const Input& in = state().tools;
    const Locator& l = in.locator;
    std::int32_t value = in.event[0];
    // Character 65 becomes 0x20202041. Adding as unsigned lets large values wrap instead of
    // overflowing a signed integer.
    if (tool == kLocator) {
        // A character comes as the character followed by three blanks.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 0x20202000u);
    }
    if (n >= 1)
        w.set_integer(1, value);
    // The event has four words, so any further words asked for are filled with 0.
    for (int i = 2; i <= n; ++i)
        w.set_integer(i, i <= 4 ? in.event[static_cast<std::size_t>(i - 1)] : 0);
    w.set_integer(n + 1, in.window);
    w.set_real(1, l.x);
    w.set_real(2, l.y);
    w.set_real(3, l.anchor_x);
    w.set_real(4, l.anchor_y);
}

// The place of the inquiry window in its parent, y upward: left, right,
// bottom, top; and its size in its own units.
void place_data(Words& w, int n)
{
    State& s = state();
    const int chosen = s.tools.inquiry;
    if (const int refused = window_status(chosen); refused != 0) {
        s.status = refused;
        return;
    }
    const Window& win = *window(chosen);
    int x_offset = 0;
    int y_offset = 0;
    if (win.kind != 4 && win.widget) {
        x_offset = win.widget->geometry().x();
        y_offset = win.widget->geometry().y();
    }
    int parent_x = 0;
    int parent_y = 0;
    parent_size(win.kind, win.kind == 3 ? -win.parent : win.parent, parent_x, parent_y);
    // With a parent height value of 1079, a widget 100 pixels down and largest_y 399, top is 979
    // and bottom is 580.
    const int top = parent_y - y_offset;
    const int values[4] = {x_offset, x_offset + win.largest_x, top - win.largest_y, top};
    for (int i = 1; i <= std::min(n, 4); ++i)
        w.set_integer(i, values[i - 1]);
    w.set_real(1, win.largest_x / win.unit);
    w.set_real(2, win.largest_y / win.unit);
    w.set_real(3, 10000.0);
    // Dividing by 1000 gives metres per unit, unlike the aperture calculation, which works in
    // millimetres.
    w.set_real(4, millimetres_per_unit(chosen) / 1000.0);
}

// The window's handle (the number while the window system has it, else 0),
// and whether its client size changed since it was stored.
void handle_data(Words& w, int n)
{
    State& s = state();
    const int chosen = s.tools.inquiry;
    if (const int refused = window_status(chosen); refused != 0) {
        s.status = refused;
        return;
    }
    const Window& win = *window(chosen);
    bool changed = false;
    // The stored values are last pixel positions, so a width of 600 matches largest_x 599. A
    // window with refresh on, or without a widget, reports no change.
    if (!win.refresh && win.widget)
        changed = win.widget->width() - 1 != win.largest_x || win.widget->height() - 1 != win.largest_y;
    if (n >= 1)
        w.set_integer(1, win.widget ? chosen : 0);
    if (n >= 2)
        w.set_integer(2, changed ? 1 : 0);
}

void event_data(kiro::DriverBlock& block)
{
    State& s = state();
    Input& in = s.tools;
    Words w{block};
    s.status = 0;
    const int tool = tool_number(block.param(1));
    const int n = w.count();
    // The flag is taken and cleared before the sample is tried, so a refused sample ends sample
    // mode too.
    const bool sampled = in.sample;
    in.sample = false;  // sample mode ends with every event data
    int held = 0;
    if (sampled && !sample(tool, held))
        return;
    if (tool == kHit) {
        hit_data(w, n, sampled);
        // The hit answer is good for one reading: without a new request or sample, the next event
        // data for this tool returns the raw event words.
        in.hit.answered = false;
    } else if (is_locator(tool)) {
        locator_data(w, tool, n);
    } else if (is_window_input(tool)) {
        // Without a sample, held was never polled and the answer is 0, while the window is the one
        // left by the last request or sample.
        if (n >= 1)
            w.set_integer(1, sampled && held != 0 ? 1 : 0);
        if (n >= 2)
            w.set_integer(2, in.window);
    } else if (tool == kPlaceInquiry) {
        place_data(w, n);
    } else if (tool == kHandleInquiry) {
        handle_data(w, n);
    } else {
        s.status = kToolNotServed;
    }
}

// --- Tool options ---------------------------------------------------------------------------

void hit_options(const Words& w)
{
    State& s = state();
    HitTool& hit = s.tools.hit;
    const int count = w.count();
    const int first = w.integer(1);
    // Without any integer the selector counts as 0, which lands in the default case, so reals
    // alone can still move the stored hit point.
    switch (count >= 1 ? first : 0) {
    case kSampleMode:
        // Sample mode is recognised only when it is the sole integer. With more integers the call
        // is treated like an ordinary mode below.
        if (count == 1) {
            s.tools.sample = true;
            return;
        }
        break;
    case kPolygonPiece:
        // The points stay with the kernel, which searches with its own copy;
        // the last piece (a positive count) completes the polygon.
        if (w.integer(4) > 0)
            hit.polygon = true;
        return;
    case 5:
        if (w.real_count() >= 1) {
            // Once set, this stops hit_data() from deriving the aperture. A single real makes it
            // square, and with no reals the previous aperture stays.
            hit.explicit_aperture = true;
            hit.width = w.real(1);
            hit.height = w.real_count() >= 2 ? w.real(2) : hit.width;
        }
        hit.search = 0;
        hit.echo = w.integer(2) == 1 ? -2 : -1;
        return;
    case 31:
        hit.fixed = w.integer(2) == 1;
        if (hit.fixed) {
            // The window number is checked before the point is stored. An unknown window switches
            // the fixed point off rather than keeping the earlier one.
            if (count >= 3 && window(w.integer(3)) == nullptr) {
                s.status = kBadNumber;
                hit.fixed = false;
                return;
            }
            hit.fixed_x = w.real(1);
            hit.fixed_y = w.real(2);
            hit.fixed_window = count >= 3 ? w.integer(3) : 0;
        }
        return;
    case 32:
        return;
    default:
        break;
    }
    if (w.real_count() >= 1)
        hit.x = w.real(1);
    if (w.real_count() >= 2)
        hit.y = w.real(2);
    // Every mode that gets this far ends a polygon search, and only modes 8 to 10 may start one
    // again below.
    hit.search = 0;
    if (count < 1)
        return;
    if (first == 4) {
        hit.echo = -1;
    } else if (first >= 8 && first <= 10) {
        // Modes 8, 9 and 10 become searches 1, 2 and 3, but only after a polygon has been
        // completed. Without one the search stays 0 and the aperture is reported.
        if (hit.polygon)
            hit.search = first - 7;
        hit.echo = w.integer(2) != 1 ? -1 : hit.polygon ? -3 : -2;
    }
}

void locator_options(const Words& w)
{
    State& s = state();
    Locator& l = s.tools.locator;
    const int count = w.count();
    const int first = w.integer(1);
    if (count == 1 && first == kSampleMode) {
        s.tools.sample = true;
        return;
    }
    // Selectors 6 and 31 leave the stored point alone. For the others a missing real leaves its
    // coordinate as it was.
    if (count < 1 || (first != 6 && first != 31)) {
        if (w.real_count() >= 1)
            l.x = w.real(1);
        if (w.real_count() >= 2)
            l.y = w.real(2);
    }
    if (count < 1)
        return;
    switch (first) {
    case 7:
    case 8:
    case 17:
    case 18:
        // Selector 17 gives echo 7 with start_from_point set, and selector 7 gives the same echo
        // with it cleared.
        l.echo = first % 10;
        l.options.start_from_point = first > 10;
        break;
    case 31:
        l.options.report_moves = w.integer(2) == 1;
        break;
    case 11:
        l.options.report_presses = w.integer(2) == 1;
        break;
    case 32:
        break;
    // Any other selector, 6 included, resets the echo, whereas 11, 31 and 32 keep it.
    default:
        l.echo = 0;
        break;
    }
}

void input_windows(const Words& w)
{
    State& s = state();
    Input& in = s.tools;
    if (w.count() < 1)
        return;
    const int n = w.integer(1);
    if (n == -1) {
        in.current_only = true;
        return;
    }
    // Number 0 addresses the whole list: it is emptied, then refilled with all open windows if the
    // second integer is given and not 0.
    if (n == 0) {
        in.current_only = false;
        in.list.clear();
        if (w.integer(2) != 0)
            for (int k = 1; k <= kWindows; ++k)
                if (is_open(k))
                    in.list.push_back(k);
        return;
    }
    if (const int refused = window_status(n); refused != 0) {
        s.status = refused;
        return;
    }
    // Adding or removing one window leaves current-only mode, starting from what that mode
    // listened to: with current window 3, adding 5 gives {3, 5}. The list must be taken before the
    // flag is cleared, because listed() reads the flag.
    if (in.current_only) {
        in.list = listed();
        in.current_only = false;
    }
    const auto found = std::find(in.list.begin(), in.list.end(), n);
    // Only 1 adds, and never twice. Any other value, or a missing second integer, removes the
    // window if it is listed.
    if (w.integer(2) == 1) {
        if (found == in.list.end())
            in.list.push_back(n);
    } else if (found != in.list.end()) {
        in.list.erase(found);
    }
}

void tool_options(kiro::DriverBlock& block)
{
    State& s = state();
    Input& in = s.tools;
    const Words w{block};
    const int tool = tool_number(block.param(1));
    if (tool == kHit) {
        hit_options(w);
    } else if (is_locator(tool)) {
        locator_options(w);
    } else if (is_window_input(tool)) {
        if (w.count() == 1 && w.integer(1) == kSampleMode)
            in.sample = true;
    } else if (tool == kInputWindows) {
        input_windows(w);
    } else if (tool == kCursor) {
        if (w.count() != 2)
            return;
        if (const int refused = window_status(w.integer(1)); refused != 0) {
            s.status = refused;
            return;
        }
        SetWindowCursor(w.integer(1), w.integer(2));
    } else if (tool == kRefresh) {
        // The window needs only to exist here, not to be open, unlike for the cursor.
        Window* target = window(w.integer(1));
        if (target == nullptr) {
            s.status = kBadNumber;
            return;
        }
        // Refresh is switched off by 1 alone; a missing second integer switches it on.
        target->refresh = w.integer(2) != 1;
    } else if (tool == kBell) {
        SoundBell();
    } else if (tool == kInquiryWindow) {
        // Stored unchecked: place_data() and handle_data() test the number when they use it, so a
        // bad one shows up only in their status.
        in.inquiry = w.integer(1);
    } else {
        // Every remaining tool goes to WindowSpecial() with its words copied into lists. The
        // copied reals end at the count or at the end of the array, whichever comes first.
        std::vector<int> integers;
        for (int i = 1; i <= w.count(); ++i)
            integers.push_back(w.integer(i));
        std::vector<float> reals;
        for (int i = 1; w.has_real(i); ++i)
            reals.push_back(static_cast<float>(w.real(i)));
        int status = 0;
        WindowSpecial(tool, integers, reals, status);
        if (status != 0)
            s.status = status;
    }
}

}  // namespace

// --- The seam ---------------------------------------------------------------------------------

void InputTools::control(kiro::DriverBlock& block)
{
    // Options set by 'I' are kept in the shared state for a later 'F' or 'H'. 'F' waits and stores
    // the input that 'H' reads, while a sample is armed by 'I' and carried out within the next
    // 'H'. Other letters are ignored.
    switch (block.letter()) {
    case 'F':
        request(block);
        return;
    case 'H':
        event_data(block);
        return;
    case 'I':
        tool_options(block);
        return;
    default:
        return;
    }
}

// A released window leaves an explicit list, the later entries moving up.
void InputTools::released(int n)
{
    Input& in = state().tools;
    // Current-only mode needs no clean-up, since listed() checks the current window at each call,
    // and leaving the mode replaces or empties the old list.
    if (!in.current_only)
        std::erase(in.list, n);
}

// Everything the options have set goes back to its default, including a completed polygon, a
// pending sample, the window list and the inquiry window.
void InputTools::opened() { state().tools = Input{}; }

}  // namespace kirowin::detail
