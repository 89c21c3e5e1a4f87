// The command input's hand-over to the graphics window: the hooks every
// reader calls before it reads, the block they fill for the prompt line and
// the Select list, and the switch that opens the graphics window for
// graphic interaction and switches that off again.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using ylda::detail::fixed;

using ylda::HandOverBlock;
using ylda::SubWindow;
using ylda::detail::State;
using ylda::detail::state;

constexpr int kWindow = 72;
constexpr int kRecorder = 0;
constexpr int kBackground = 21;
constexpr int kPanelBackground = 23;
constexpr int kPictureSubWindow = 3;

using wimpel::trimmed;

// Prompts go to the window only while it answers them, and only for the
// terminal's reader: a command file's reader keeps reading its file.
bool handing_over(int unit)
{
    const State& s = state();
    return s.interaction != 0 && s.window_open != 0 && unit == s.terminal_unit;
}

// The interaction stays off: the device opened cannot deliver graphic input
// (the dummy display, or the window could not be opened), and an event loop
// waiting on it would never get an answer.
void no_graphic_input()
{
    zantip::MSGPUT("The display gives no graphic input: picking is off");
    zantip::MSGUSE(2);
}

void define_subwindows()
{
    // number: group, parent, relations, colour, unit, rules, sizes, offsets
    struct Definition {
        int n;
        SubWindow w;
    };
    const int c = kPanelBackground;
    const Definition definitions[] = {
        // clang-format off
        {1, {0, 0, 1, 0, kBackground, 3, 5, 5, 90, 90, 30, 5}},
        {2, {1, 0, 1, 1, c, 2, 1, 3, 100, 10, 0, 0}},
        {3, {1, 2, 1, 4, kBackground, 2, 2, 1, 0, 100, 0, 0}},
        {4, {1, 3, 1, 2, c, 2, 3, 1, 30, 100, 0, 0}},
        {5, {1, 4, 1, 2, c, 2, 1, 1, 100, 100, 0, 0}},
        {6, {4, 0, 1, 1, c, 3, 1, 1, 50, 100, 0, 0}},
        {7, {4, 6, 1, 2, c, 3, 1, 1, 100, 100, 0, 0}},
        // clang-format on
    };
    for (const Definition& d : definitions)
        ylda::PWDDEF(d.n, d.w);
}

// The graphics window's place on the desktop in percent; WINDOW-SIZE gives
// its height, clamped to 40-100, and the width follows.
void set_geometry()
{
    State& s = state();
    s.geometry_changed = 1;
    s.geometry = {10, 125, 20, 100};
    std::int32_t size = 0;
    int status = 0;
    jurvak::ARGINT("WINDOW-SIZE", size, status);
    if (status != 0)
        return;
    const int p = std::clamp(size, 40, 100);
    const int left = static_cast<int>(std::lround(p * 5 / 100.0));
    const int bottom = (100 - p) / 2;
    const int right = static_cast<int>(std::lround(p * 125 / 90.0)) + left;
    s.geometry = {left, right, bottom, 100 - bottom};
}

void restore_categories()
{
    State& s = state();
    if (!s.hidden_categories.empty()) {
        s.categories = std::move(s.hidden_categories);
        s.hidden_categories.clear();
    }
}

void switch_on()
{
    State& s = state();
    // Switching off released the window, and the kernel has nothing to
    // redraw on a released device: it is opened and laid out anew below.
    if (s.window_open != 0 && ylda::IGOPEN() != 0) {
        kiro::REDRAW();
        s.interaction = 1;
        restore_categories();
        return;
    }
    ylda::PWCLOS(kWindow);
    ylda::detail::clear_pick_index();
    s.prioritised.clear();
    set_geometry();
    define_subwindows();

    s.interaction = 1;
    ylda::IGDEV();
    if (ylda::INIDEV() != 0 || ylda::interactive() == 0) {
        s.interaction = 0;
        no_graphic_input();
        return;
    }
    s.window_open = 1;

    if (!s.buffers_made) {
        kiro::ALOBUF(40000, 40000, 10, s.panel_buffer);
        int picture = 0;
        kiro::ALOBUF(30000, 30000, 20000, picture);
        ylda::set_picture_buffer(picture);
        s.buffers_made = true;
        const int device = ylda::IGDEV();
        ylda::SETDEV(kRecorder);
        ylda::INIDEV();
        ylda::SETDEV(device);
        kiro::INSCOL(1);
        ylda::INIDEV();
    }

    ylda::NEWPIC();
    ylda::SCLPIC();
    s.next_segment = 100;
    s.tools = {ylda::IGDEV() == kWindow ? 211 : 201, -1, -1};
    restore_categories();
    kiro::SELDWI(kPictureSubWindow);
}

// Switching off switches picking off and nothing else: the graphics window
// stays open with its sub-windows and input tools, so the displays drawn
// while it is off land in it as before, and switching on again redraws it.
// Closing it here left a released window that the next display reopened
// bare, without the prompt line its text position is written to.
void switch_off()
{
    State& s = state();
    // A second switching off must not lose the categories kept by the first.
    if (!s.categories.empty())
        s.hidden_categories = std::move(s.categories);
    s.categories.clear();
    s.interaction = 0;
}

// The hooks as the command input calls them.
class HandOver final : public zantip::PictureHandOver {
public:
    void PWIUNI(int unit) override { ylda::PWIUNI(unit); }
    void PWISWT(int option) override { ylda::PWISWT(option); }
    void PWISTA(int& flag) override { ylda::PWISTA(flag); }
    void PWIFLG(int code, int& flag) override { ylda::PWIFLG(code, flag); }
    void PWIPRM(std::string_view prompt, std::string_view suffix, std::string_view line) override
    {
        ylda::PWIPRM(prompt, suffix, line);
    }
    void PWIALT(int unit, std::span<const std::string> alternatives, int count, std::string_view heading,
                int default_index, int heading_flag, int sort_flag) override
    {
        ylda::PWIALT(unit, alternatives, count, heading, default_index, heading_flag, sort_flag);
    }
    void PWIVAL(int unit, std::string_view default_text, int default_flag, std::string_view kind) override
    {
        ylda::PWIVAL(unit, default_text, default_flag, kind);
    }
    void PWIBGN(int unit, std::string_view heading, int default_index, int heading_flag, int sort_flag) override
    {
        ylda::PWIBGN(unit, heading, default_index, heading_flag, sort_flag);
    }
    void PWICLR() override { ylda::PWICLR(); }
    void PWIADD(std::string_view text, int value) override { ylda::PWIADD(text, value); }
    void PWIDEF(int default_index) override { ylda::PWIDEF(default_index); }
    void PWIKND(std::string_view text) override { ylda::PWIKND(text); }
    void PWIEND() override { ylda::PWIEND(); }
    void PWILIN(int unit, std::string& line, int& status) override { ylda::PWILIN(unit, line, status); }
};

HandOver the_hand_over;  // stateless: the state is the module's

}  // namespace

zantip::PictureHandOver& ylda::hand_over() { return the_hand_over; }

const ylda::HandOverBlock& ylda::hand_over_block() { return state().block; }

void ylda::PWIUNI(int unit) { state().terminal_unit = unit; }

void ylda::PWISTA(int& flag) { flag = state().interaction; }

void ylda::PWISWT(int option)
{
    if (option == 1)
        switch_on();
    else
        switch_off();
}

void ylda::PWIPRM(std::string_view prompt, std::string_view suffix, std::string_view line)
{
    HandOverBlock& b = state().block;
    b.prompt = fixed(std::string(trimmed(prompt)) + std::string(suffix), 50);
    b.line = fixed(line, 72);
}

void ylda::PWIALT(int unit, std::span<const std::string> alternatives, int count, std::string_view heading,
                  int default_index, int heading_flag, int sort_flag)
{
    HandOverBlock& b = state().block;
    b.alternatives_active = 0;
    if (!handing_over(unit))
        return;
    // The Select list holds kMaxAlternatives entries; a longer list is cut.
    const int n = std::clamp(std::min(count, static_cast<int>(alternatives.size())), 0, kMaxAlternatives);
    b.heading_flag = heading_flag;
    b.sort_flag = sort_flag;
    b.value_prompt = 0;
    b.alternatives_active = 1;
    b.heading = fixed(heading, 100);
    // The value kinds of an earlier prompt are not this one's: the Select
    // list shows only what this prompt takes.
    b.kinds_flag = 0;
    b.kind_count = 0;
    b.slots[0] = default_index;
    b.count = n;
    for (int i = 1; i <= n; ++i) {
        b.alternatives[static_cast<std::size_t>(i - 1)] = fixed(alternatives[static_cast<std::size_t>(i - 1)], 30);
        b.slots[static_cast<std::size_t>(i)] = 0;
    }
}

void ylda::PWIBGN(int unit, std::string_view heading, int default_index, int heading_flag, int sort_flag)
{
    HandOverBlock& b = state().block;
    b.alternatives_active = 0;
    if (!handing_over(unit))
        return;
    b.heading_flag = heading_flag;
    b.value_prompt = 0;
    b.alternatives_active = 1;
    b.sort_flag = sort_flag;
    b.heading = fixed(heading, 100);
    b.slots[0] = default_index <= 0 ? default_index : 0;
    b.count = 0;
}

void ylda::PWICLR()
{
    HandOverBlock& b = state().block;
    b.kinds_flag = 0;
    b.kind_count = 0;
}

void ylda::PWIADD(std::string_view text, int value)
{
    HandOverBlock& b = state().block;
    if (b.alternatives_active == 0 || b.count >= kMaxAlternatives)
        return;
    ++b.count;
    b.alternatives[static_cast<std::size_t>(b.count - 1)] = fixed(text, 30);
    b.slots[static_cast<std::size_t>(b.count)] = value;
}

void ylda::PWIDEF(int default_index)
{
    HandOverBlock& b = state().block;
    if (b.alternatives_active != 0)
        b.slots[0] = default_index;
}

void ylda::PWIKND(std::string_view text)
{
    HandOverBlock& b = state().block;
    if (b.kind_count >= kMaxValueKinds)
        return;
    b.kinds_flag = 1;
    ++b.kind_count;
    b.kinds[static_cast<std::size_t>(b.kind_count - 1)] = fixed(text, 30);
}

void ylda::PWIVAL(int unit, std::string_view default_text, int default_flag, std::string_view kind)
{
    if (!handing_over(unit))
        return;
    HandOverBlock& b = state().block;
    b.value_prompt = 1;
    b.alternatives_active = 0;
    b.kind_text = fixed(kind, 100);
    b.slots[0] = default_flag;
    b.default_text = fixed(default_text, 100);
}

void ylda::PWIEND() {}

int ylda::window_open() { return state().window_open; }

std::array<int, 4> ylda::window_geometry() { return state().geometry; }

const std::vector<int>& ylda::input_tools() { return state().tools; }

void ylda::PWVBTN(std::function<void()> redraw)
{
    int status = 0;
    rosnak::REGRTN(rosnak::Routine0(std::move(redraw)), "YLDA-REDRAW", status);
    struct View {
        std::string_view label;
        int code;
    };
    constexpr View kView[] = {{"PAN   ", 4074},  {"ROTATE", 4087},  {"X-AXIS", 4079},
                              {"Y-AXIS", 4078},  {"Z-AXIS", 4077},  {"DEFAULT", 4076},
                              {"ZOOM IN", 4089}, {"ZOOM FR", 4090}, {"REFRESH", 4092}};
    for (const View& v : kView)
        PWVADD(v.label, v.code);
    PWMBTN();
}

void ylda::PWMBTN()
{
    State& s = state();
    s.view_end = static_cast<int>(s.buttons.size());
    PWVADD("LEARN", 4086);
    const std::string accept[] = {";"};
    const std::string end[] = {".."};
    const std::string empty[] = {std::string(80, ' ')};
    PWBCMD(";", accept, 1);
    PWBCMD("..", end, 1);
    PWBCMD("//", empty, 1);
    s.application_start = static_cast<int>(s.buttons.size());
}
