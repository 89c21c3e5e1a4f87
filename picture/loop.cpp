// The graphics window's event loop: what the command input's line reader
// calls instead of reading the terminal while graphic interaction is on.
// It waits for events and keeps waiting until one of them yields an input
// line: a typed line, a command button, a Select-list entry, a pick-list
// name or a picked object. View buttons and the like act inside the loop.
// The learn facility records the answers given here and makes a command
// button of them.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/callout/rosnak.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using ylda::detail::fixed;

using ylda::InputEvent;
using ylda::detail::State;
using ylda::detail::state;

constexpr int kPromptSegment = 2;
constexpr int kPicture = 3;
constexpr int kHitTool = 3;
constexpr int kPictureBackground = 21;
constexpr float kDegreesPerUnit = 440.0F;

// First names of the panel's groups.
constexpr int kSelectEntry = 4094;
constexpr int kCommandButton = 4093;
constexpr int kPickList = 4091;
constexpr int kRefresh = 4092;
constexpr int kZoomFrame = 4090;
constexpr int kZoomIn = 4089;
constexpr int kRotate = 4087;
constexpr int kLearn = 4086;
constexpr int kToggle = 4085;
constexpr int kCategoryLine = 4081;
constexpr int kXAxis = 4079;
constexpr int kYAxis = 4078;
constexpr int kZAxis = 4077;
constexpr int kDefault = 4076;
constexpr int kPan = 4074;

// Event kinds.
constexpr int kButton = 1;
constexpr int kCharacter = 2;
constexpr int kMoved = 5;
constexpr int kResized = 11;
constexpr int kRepaint = 12;
constexpr int kClosed = 13;
constexpr int kShift = 1;

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kBackspace = 8;
constexpr char kDelete = 127;
constexpr char kTab = 9;

using wimpel::trimmed;

void message(std::string_view text)
{
    zantip::MSGPUT(text);
    zantip::MSGUSE(2);
}

// The kernel's input tools and hit search. On the graphics window the
// tools are set around each wait: the pointer shape of each sub-window,
// move reports and the echo of the locator, and window events reported
// only while waiting. Elsewhere (tool 201) there is nothing to set.
class KernelInput final : public ylda::InputSource {
public:
    void waiting(ylda::Echo echo, float x, float y) override
    {
        if (!on_window())
            return;
        static constexpr std::array<int, 7> kShapes{1, 8, 1, 3, 3, 3, 3};
        for (int n = 1; n <= 7; ++n) {
            int shape = kShapes[static_cast<std::size_t>(n - 1)];
            if (n == kPicture && echo == ylda::Echo::rectangle)
                shape = 2;
            option(kCursorTool, {n, shape});
        }
        option(kWindowLocator, {31, 1});
        option(kWindowLocator, {11, echo == ylda::Echo::drag ? 1 : 0});
        switch (echo) {
        case ylda::Echo::rectangle:
            option(kWindowLocator, {8});
            break;
        case ylda::Echo::line:
            option(kWindowLocator, {17}, {x, y});
            break;
        default:
            option(kWindowLocator, {5});
            break;
        }
        option(kWindowEvents, {1});
    }
    void waited() override
    {
        if (on_window())
            option(kWindowEvents, {0});
    }
    void busy() override
    {
        if (!on_window())
            return;
        option(kWindowLocator, {31, 0});
        option(kWindowLocator, {11, 0});
        for (int n = 1; n <= 7; ++n)
            option(kCursorTool, {n, kBusyShape});
    }
    InputEvent wait(std::span<const int> tools) override
    {
        InputEvent e;
        std::array<int, 4> ints{};
        std::array<float, 4> reals{};
        e.position = kiro::INWAIT(-1.0F, tools, ints, 4, reals, 4);
        if (e.position <= 0) {
            e.position = 0;
            return e;
        }
        e.tool = tools[static_cast<std::size_t>(e.position - 1)];
        e.value = ints[0];
        e.kind = ints[1];
        e.modifiers = ints[2];
        e.state = ints[3];
        e.x = reals[0];
        e.y = reals[1];
        e.x2 = reals[2];
        e.y2 = reals[3];
        kiro::READWI(e.window);
        return e;
    }
    // The hits at the event's place: in the picture within 3 mm of it,
    // elsewhere within one pixel.
    std::vector<std::array<int, 3>> hits(const InputEvent& event) override
    {
        if (!on_window())
            return search();
        std::array<int, 1> none{};
        std::array<float, 5> reals{};
        ylda::detail::describe(none, 0, reals, 5);
        const float aperture = event.window == kPicture && reals[3] > 0.0F ? 3.0F * 0.001F / reals[3] : reals[4];
        option(kHitTool, {5, 1}, {aperture, aperture});
        option(kHitTool, {31, 1, event.window}, {event.x, event.y});
        std::vector<std::array<int, 3>> found = search();
        option(kHitTool, {31, 0});
        return found;
    }
    // The objects wholly inside the outline, in the picture.
    std::vector<std::array<int, 3>> hits_inside(std::span<const float> x, std::span<const float> y) override
    {
        kiro::HITPOL(x, y, static_cast<int>(x.size()));
        option(kHitTool, {10});
        option(kHitTool, {31, 1, kPicture});
        std::vector<std::array<int, 3>> found = search();
        option(kHitTool, {31, 0, kPicture});
        option(kHitTool, {4});
        return found;
    }

private:
    static constexpr int kWindowLocator = 211;
    static constexpr int kCursorTool = 901;
    static constexpr int kWindowEvents = 911;
    static constexpr int kBusyShape = 5;

    static bool on_window() { return ylda::input_tools().front() == kWindowLocator; }

    static void option(int tool, std::initializer_list<int> words, std::initializer_list<float> reals = {})
    {
        const std::vector<int> w(words);
        const std::vector<float> r(reals);
        kiro::ECHTOL(tool, w, static_cast<int>(w.size()), r, static_cast<int>(r.size()));
    }

    static std::vector<std::array<int, 3>> search()
    {
        std::vector<std::array<int, 3>> out;
        std::array<int, 9> path{};
        int count = 0;
        kiro::SMPHIT(kHitTool, 8, path, count);
        while (count > 0) {
            out.push_back({path[0], count > 1 ? path[1] : 0, count > 2 ? path[2] : 0});
            kiro::NXTHIT(8, path, count);
        }
        return out;
    }
};

KernelInput kernel_input;

ylda::InputSource& input()
{
    State& s = state();
    return s.input != nullptr ? *s.input : kernel_input;
}

// One wait with the tools set for it; window events are reported only
// while waiting.
InputEvent wait_event(ylda::Echo echo = ylda::Echo::plain, float x = 0.0F, float y = 0.0F)
{
    const State& s = state();
    ylda::InputSource& source = input();
    source.waiting(echo, x, y);
    const InputEvent e = source.wait(s.tools);
    source.waited();
    return e;
}

// --- Learn -------------------------------------------------------------------------------

void learn_new_line(State& s)
{
    ++s.learn_count;
    s.learn_column = 1;
    s.learn_lines[static_cast<std::size_t>(s.learn_count - 1)] = std::string(ylda::kLearnWidth, ' ');
}

void learn_pressed(State& s)
{
    for (ylda::Button& b : s.buttons)
        if (b.code == kLearn)
            b.kind = -b.kind;
}

void learn_start(State& s, std::string_view name)
{
    s.learn_name = fixed(name, 8);
    s.learning = 1;
    s.learn_count = 0;
    learn_new_line(s);
    s.learn_answers.clear();
    s.learn_command_answer = 0;
    s.learn_command_line = 1;
    learn_pressed(s);
}

// The button is made of the answers recorded, one a line: each comes back
// as a read of its own, as it was read. Answers joined on one line would not
// replay: a command that skips the rest of its line after a sub-command
// (LABEL, PRINT) would skip the answers after it.
void learn_end(State& s)
{
    if (!s.learn_answers.empty()) {
        const std::size_t before = s.buttons.size();
        ylda::PWBCMD(s.learn_name, s.learn_answers, static_cast<int>(s.learn_answers.size()));
        if (s.buttons.size() == before)
            message("No room for another button: the learned sequence is not kept");
    }
    s.learning = 0;
    s.learn_count = 0;
    s.learn_column = 1;
    s.learn_answers.clear();
    learn_pressed(s);
}

// A command prompt begins the next command's learn line.
void learn_command(State& s)
{
    if (s.learning == 0 || s.learn_column == 1)
        return;
    s.learn_command_answer = s.learn_answers.size();
    s.learn_command_line = s.learn_count + 1;
    if (s.learn_count < ylda::kLearnLines)
        learn_new_line(s);
    else
        s.learn_column = 0;  // no line left: the next answer finds the store full
}

// Appends an answer to the command's learn line. A command that would
// need a line past the last is never kept in part: its answers are
// dropped, the recording ends, and the button is made of the commands
// before it.
void learn_record(State& s, std::string_view answer)
{
    if (s.learning == 0)
        return;
    const std::string_view text = trimmed(answer);
    const int length = static_cast<int>(text.size());
    if (s.learn_column == 0 || (s.learn_column > 1 && s.learn_column + length >= ylda::kLearnWidth)) {
        if (s.learn_count >= ylda::kLearnLines) {
            // The command is named by the first word of its first answer.
            const std::string_view first = s.learn_command_answer < s.learn_answers.size()
                                               ? s.learn_answers[s.learn_command_answer]
                                               : text;
            const std::string_view rest = first.substr(std::min(first.find_first_not_of(' '), first.size()));
            const std::string word(rest.substr(0, rest.find(' ')));
            for (int k = s.learn_command_line; k <= s.learn_count; ++k)
                s.learn_lines[static_cast<std::size_t>(k - 1)] = std::string(ylda::kLearnWidth, ' ');
            s.learn_count = s.learn_command_line - 1;
            s.learn_answers.resize(s.learn_command_answer);
            message("The learned sequence is full: " + word + " was not recorded");
            learn_end(s);
            return;
        }
        learn_new_line(s);
    }
    std::string& line = s.learn_lines[static_cast<std::size_t>(s.learn_count - 1)];
    const int column = s.learn_column;
    const std::size_t room = static_cast<std::size_t>(ylda::kLearnWidth - column + 1);
    line.replace(static_cast<std::size_t>(column - 1), std::min(text.size(), room), text.substr(0, room));
    s.learn_column = column + length + 1;
    s.learn_answers.push_back(std::string(text.substr(0, static_cast<std::size_t>(ylda::kLearnWidth))));
}

// A new size of the graphics window: it is cleared and its sub-windows
// are laid out anew; the Select list's segment went with the clearing.
void relayout(State& s)
{
    kiro::CLRDEV(72, 0);
    s.select_segment = 0;
    ylda::PWDSIZ();
}

// The naming dialogue in the prompt line. Returns -1 when no input came,
// else 0. Window events wait until the dialogue ends; a new size is then
// laid out (resized).
int learn_name(State& s, std::string& typed, bool& resized)
{
    int p = 0;
    typed.assign(static_cast<std::size_t>(ylda::kMaxTyped), ' ');
    for (;;) {
        ylda::PWTYPL("Learn - Name - Sequence of commands - Learn", "Give button name", typed, p, kPromptSegment);
        // Anything but a button release or a character is waited past,
        // the line left as drawn.
        InputEvent e;
        for (;;) {
            e = wait_event();
            if (e.position == 0)
                return -1;
            if (e.kind == kResized)
                resized = true;
            if (e.kind <= kCharacter && !(e.kind == kButton && e.state == 1))
                break;
        }
        const int value = e.value & 0xFF;
        if (value == 1 || (value == kCarriageReturn && e.kind == kCharacter)) {
            learn_start(s, typed.substr(0, static_cast<std::size_t>(p)));
            return 0;
        }
        if (value == 2) {
            p = 0;
            typed.assign(typed.size(), ' ');
            continue;
        }
        if (value == 3)
            return 0;
        if (value == kLineFeed)
            continue;
        if (value == kBackspace || value == kDelete) {
            p = std::max(0, p - 1);
            typed[static_cast<std::size_t>(p)] = ' ';
            continue;
        }
        if (p < ylda::kMaxTyped)
            typed[static_cast<std::size_t>(p++)] = static_cast<char>(value);
    }
}

// --- The loop ------------------------------------------------------------------------------

// wait: back to the drawing of the prompt line and the wait; stay: back to
// the wait alone, the prompt line left as it is (the names under the
// pointer stay shown there).
enum class Next { wait, stay, answer, closed, nothing };

struct Loop {
    State& s;
    std::string& line;
    std::string typed;
    int p = 0;
    std::string note;  // written at the right of the prompt line once it is drawn again

    Next finish(std::string_view answer)
    {
        line = std::string(answer);
        return Next::answer;
    }

    // The typing state in the prompt line and the next event, until the
    // line is sent or given up.
    Next edit(InputEvent e)
    {
        for (;;) {
            const int value = e.value & 0xFF;  // all eight bits of the character
            if (value == 3) {
                p = 0;
                return Next::wait;
            }
            const char c = static_cast<char>(value);
            if (c == kCarriageReturn) {
                if (p == 0)
                    return Next::wait;
                return finish(typed.substr(0, static_cast<std::size_t>(p)));
            }
            if (c == kBackspace || c == kDelete) {
                p = std::max(0, p - 1);
                typed[static_cast<std::size_t>(p)] = ' ';
            } else if ((c == ' ' || c == kTab) && e.tool != 211) {
                if (p > 0)
                    return finish(typed.substr(0, static_cast<std::size_t>(p)));
            } else if (c != kLineFeed) {
                if (p >= ylda::kMaxTyped) {
                    message("The input line is full: the character is ignored");
                } else {
                    typed[static_cast<std::size_t>(p++)] = c == kTab ? ' ' : c;
                }
            }
            if (p == 0)
                return Next::wait;
            ylda::PWTYPL(s.block.line, s.block.prompt, typed, p, kPromptSegment);
            for (;;) {
                e = wait_event();
                if (e.position == 0)
                    return Next::nothing;
                if (e.kind == kClosed)
                    return Next::closed;
                if (e.kind == kCharacter)
                    break;
                // A new size or a repaint is done at once, and the typing
                // shown again; pointer buttons, keys other than characters
                // and moves leave the typing as it is.
                if (e.kind == kResized) {
                    relayout(s);
                    ylda::PWPANL();
                    ylda::PWSELL();
                    ylda::PWLSTW(0);
                    ylda::PWTYPL(s.block.line, s.block.prompt, typed, p, kPromptSegment);
                } else if (e.kind == kRepaint && e.window != kPicture) {
                    kiro::RDRDWI(e.window);
                }
            }
        }
    }

    // Highlights an object the first time it is taken in a group.
    void highlight(int key)
    {
        if (key != 0 && s.highlighted.insert(key).second)
            ylda::HILSEG(key);
    }

    std::string object_text(const std::array<int, 3>& path) const
    {
        std::string text;
        ylda::PCKTXD(path, text);
        return text;
    }

    // The next object of a group; at its end the closing text, if any.
    Next next_of_group()
    {
        if (!s.group.empty()) {
            const auto first = s.group.begin();
            highlight(first->first[0]);
            const std::string text = object_text(first->second);
            s.group.erase(first);
            return finish(text);
        }
        s.group_on = false;
        if (!trimmed(s.group_closing).empty())
            return finish(s.group_closing);
        return Next::wait;
    }

    // A polygon's edge, drawn dashed in the picture until it is redrawn.
    static void edge(float x1, float y1, float x2, float y2)
    {
        kiro::SELDWI(kPicture);
        kiro::BGNPIC(1);
        kiro::LINE(x1, y1, 0);
        kiro::LINE(x2, y2, 4);
        kiro::ENDPIC();
    }

    // A polygon clicked with Shift held: a left-button release in the
    // picture adds a vertex, and the input goes on while Shift is held.
    // The outline is closed by the first vertex.
    Next polygon(const InputEvent& start, std::vector<float>& xs, std::vector<float>& ys)
    {
        xs = {start.x};
        ys = {start.y};
        for (;;) {
            // A rubber line from the last vertex shows the next edge.
            const InputEvent e = wait_event(ylda::Echo::line, xs.back(), ys.back());
            if (e.position == 0)
                return Next::nothing;
            if (e.kind == kClosed)
                return Next::closed;
            if (e.kind != kButton || e.state != 0 || e.window != kPicture)
                continue;
            if (e.value == 1) {
                edge(xs.back(), ys.back(), e.x, e.y);
                xs.push_back(e.x);
                ys.push_back(e.y);
            }
            if ((e.modifiers & kShift) == 0)
                break;
        }
        if (xs.back() != xs.front() || ys.back() != ys.front()) {
            xs.push_back(xs.front());
            ys.push_back(ys.front());
        }
        return Next::wait;
    }

    // A rubber rectangle released in the picture while a command asks for
    // a group: every enclosed object of a category shown and pickable, one
    // per read, between the command's opening and closing texts.
    Next group(const InputEvent& e, int action)
    {
        std::vector<float> xs;
        std::vector<float> ys;
        if ((e.modifiers & kShift) != 0) {
            const Next next = polygon(e, xs, ys);
            if (next != Next::wait)
                return next;
            if (xs.size() < 4)
                return Next::wait;
        } else {
            const std::array<float, 2> px = pixel();
            if (std::abs(e.x - e.x2) <= 2.0F * px[0] && std::abs(e.y - e.y2) <= 2.0F * px[1])
                return pick(e, action);
            xs = {e.x, e.x2, e.x2, e.x};
            ys = {e.y, e.y, e.y2, e.y2};
        }
        s.group.clear();
        const std::vector<std::array<int, 3>> inside = input().hits_inside(xs, ys);
        for (const std::array<int, 3>& h : inside) {
            const ylda::detail::PickCategory* c = category(h[1]);
            if (c == nullptr || c->pickable == 0 || c->names == 0)
                continue;
            int key = 0;
            ylda::PCKKEY(h[0], h[2], key);
            if (key != 0)
                s.group.emplace(std::array<int, 4>{key, h[0], h[1], h[2]}, h);
        }
        if (s.group.empty()) {
            say_if_switched_off(inside);
            return Next::wait;
        }
        const ylda::PickWrap wrap = ylda::pick_wrap();
        const auto first = s.group.begin();
        highlight(first->first[0]);
        const std::string text = fixed(wrap.before, 8) + " " + fixed(object_text(first->second), 80);
        s.group.erase(first);
        s.group_on = true;
        s.group_closing = fixed(wrap.after, 8);
        return finish(text);
    }

    // The device's pixel in x and y (description values 5 and 7).
    static std::array<float, 2> pixel()
    {
        const ylda::detail::WindowSize z = ylda::detail::window_size();
        return {z.px > 0.0F ? z.px : 1.0F, z.py > 0.0F ? z.py : 1.0F};
    }

    // Only moves of more than 5 pixels count, so the names under the
    // pointer are not looked up on every pointer event.
    bool moved_enough(const InputEvent& e)
    {
        const std::array<float, 2> px = pixel();
        if (std::abs(e.x - s.last_move[0]) <= 5.0F * px[0] && std::abs(e.y - s.last_move[1]) <= 5.0F * px[1])
            return false;
        s.last_move = {e.x, e.y};
        return true;
    }

    // The names of the objects under the pointer, of the categories whose
    // names are shown, at the right of the prompt line.
    void hover(const InputEvent& e)
    {
        std::map<std::array<int, 4>, std::array<int, 3>> under;
        for (const std::array<int, 3>& h : input().hits(e)) {
            const ylda::detail::PickCategory* c = category(h[1]);
            if (c == nullptr || c->names == 0)
                continue;
            int key = 0;
            ylda::PCKKEY(h[0], h[2], key);
            under.emplace(std::array<int, 4>{key, h[0], h[1], h[2]}, h);
        }
        // Joined by one blank into 80 characters; a name that does not fit
        // after the others starts the text afresh.
        std::string joined;
        for (const auto& [key, path] : under) {
            const std::string text(trimmed(object_text(path)));
            if (joined.empty() || joined.size() + 1 + text.size() > 80)
                joined = text;
            else
                joined += " " + text;
        }
        ylda::PWHOVR(joined.empty() ? std::string(" ") : fixed(joined, 80));
    }

    // A pick that found objects of a pickable category whose names are
    // switched off in the Select section says so, so the switch is the
    // first thing the user looks at.
    void say_if_switched_off(const std::vector<std::array<int, 3>>& found)
    {
        for (const std::array<int, 3>& h : found) {
            const ylda::detail::PickCategory* c = category(h[1]);
            if (c != nullptr && c->pickable != 0 && c->names == 0) {
                note = "picking is off";
                return;
            }
        }
    }

    bool any_pickable() const
    {
        return std::any_of(s.categories.begin(), s.categories.end(),
                           [](const ylda::detail::PickCategory& c) { return c.pickable != 0; });
    }

    const ylda::detail::PickCategory* category(int first) const
    {
        if (first < 1 || first > static_cast<int>(s.categories.size()))
            return nullptr;
        return &s.categories[static_cast<std::size_t>(first - 1)];
    }

    // Left (1) and right (2) button in the picture: the objects under the
    // pointer of pickable categories whose names are shown on hover, in
    // category order then key order; right clicks step through them, a
    // left click takes the one reached.
    Next pick(const InputEvent& e, int action)
    {
        struct Candidate {
            int category;
            int key;
            std::array<int, 3> path;
        };
        std::vector<Candidate> candidates;
        const std::vector<std::array<int, 3>> found = input().hits(e);
        for (const std::array<int, 3>& h : found) {
            const ylda::detail::PickCategory* c = category(h[1]);
            if (c == nullptr || c->pickable == 0 || c->names == 0)
                continue;
            int key = 0;
            ylda::PCKKEY(h[0], h[2], key);
            candidates.push_back({h[1], key, h});
        }
        std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return std::tie(a.category, a.key, a.path) < std::tie(b.category, b.key, b.path);
        });
        const int index = action == 1 ? std::max(s.clicks - 1, 0) : s.clicks;
        if (index >= static_cast<int>(candidates.size())) {
            if (candidates.empty())
                say_if_switched_off(found);
            return Next::wait;
        }
        const Candidate& chosen = candidates[static_cast<std::size_t>(index)];
        std::string text;
        ylda::PCKTXD(chosen.path, text);
        // The highlight moves from the object picked before to this one.
        if (s.picked_key != 0)
            ylda::HILSEG(s.picked_key);
        s.picked_key = chosen.key;
        if (chosen.key != 0)
            ylda::HILSEG(chosen.key);
        if (action == 1)
            return finish(text);
        if (chosen.key != 0)
            ++s.clicks;
        // The object's name at the pointer, in its category's colour.
        kiro::SELDWI(kPicture);
        kiro::BGNPIC(1);
        ylda::PNLCSZ(3.0F);
        ylda::SETCOL(category(chosen.category)->colour);
        kiro::LINE(e.x, e.y, 0);
        kiro::CHARC(ylda::user_text(trimmed(fixed(text, 20))));
        kiro::ENDPIC();
        return Next::wait;
    }

    Next toggle(std::size_t index)
    {
        ylda::Button& b = s.buttons[index];
        Next next = command(b);
        b.kind = -b.kind;
        if (b.partner >= 1 && b.partner <= static_cast<int>(s.buttons.size()))
            s.buttons[static_cast<std::size_t>(b.partner - 1)].kind *= -1;
        return next;
    }

    Next command(const ylda::Button& b)
    {
        if (b.lines <= 0 || b.first_line < 1)
            return finish(" ");
        if (b.lines > 1) {
            s.replay_next = b.first_line + 1;
            s.replay_last = b.first_line + b.lines - 1;
        }
        return finish(s.button_lines[static_cast<std::size_t>(b.first_line - 1)]);
    }

    // The box of the model drawn so far, without the three edges at the
    // corner turned away from the viewer, and the axis symbol: what a
    // rotation or a pan shows while the pointer is dragged. The picture is
    // cleared first when it is drawn again.
    void preview(bool clear) const
    {
        const int n = s.current_viewport;
        kiro::SELDWI(kPicture);
        kiro::BGNPIC(1);
        if (clear) {
            ylda::SETCOL(kPictureBackground);
            const std::array<float, 4> xs{0.0F, 1.0F, 1.0F, 0.0F};
            const std::array<float, 4> ys{0.0F, 0.0F, 1.0F, 1.0F};
            kiro::POLY(xs, ys, 4, 1);
        }
        const std::array<float, 6> b = ylda::picture_box();
        const ylda::Matrix& t = ylda::transformation(n);
        // Corner k takes the maximum in x, y, z where bits 0, 1, 2 of k are set.
        std::array<std::array<float, 3>, 8> corners{};
        int hidden = 0;
        float deepest = 0.0F;
        for (int k = 0; k < 8; ++k) {
            const std::array<float, 3> p{b[(k & 1) != 0 ? 3 : 0], b[(k & 2) != 0 ? 4 : 1], b[(k & 4) != 0 ? 5 : 2]};
            ylda::TRNPNT(t, p, corners[static_cast<std::size_t>(k)]);
            if (k == 0 || corners[static_cast<std::size_t>(k)][2] < deepest) {
                deepest = corners[static_cast<std::size_t>(k)][2];
                hidden = k;
            }
        }
        // The twelve edges in four groups of three, each group meeting at
        // one of the corners 0, 3, 5 and 6.
        static constexpr std::array<int, 4> kColours{8, 14, 17, 19};
        static constexpr std::array<int, 4> kGroupCorners{0, 3, 5, 6};
        for (std::size_t g = 0; g < kGroupCorners.size(); ++g) {
            ylda::SETCOL(kColours[g]);
            const int from = kGroupCorners[g];
            for (const int bit : {1, 2, 4}) {
                const int to = from ^ bit;
                if (from == hidden || to == hidden)
                    continue;
                const std::array<float, 3>& a = corners[static_cast<std::size_t>(from)];
                const std::array<float, 3>& c = corners[static_cast<std::size_t>(to)];
                kiro::LINE(a[0], a[1], 0);
                kiro::LINE(c[0], c[1], 1);
            }
        }
        ylda::DRWAXS();
        kiro::ENDPIC();
    }

    // Turns (rotation) or moves (pan) the view while the left button is
    // dragged in the picture; the preview follows each move. A wait that
    // ends outside the picture with anything but a move before the button
    // went down ends it, and so does the release.
    Next drag(bool pan)
    {
        preview(false);
        bool held = false;
        std::array<float, 2> last{};
        for (;;) {
            const InputEvent e = wait_event(ylda::Echo::drag);
            if (e.position == 0)
                return Next::nothing;
            if (e.kind == kClosed)
                return Next::closed;
            if (!held) {
                if (e.kind == kButton && e.state == 1 && e.value == 1 && e.window == kPicture) {
                    held = true;
                    last = {e.x, e.y};
                } else if (e.window != kPicture && e.kind != kMoved) {
                    return Next::wait;
                }
                continue;
            }
            if (e.kind == kButton && e.state == 0)
                return Next::wait;
            if (e.kind != kMoved)
                continue;
            if (pan)
                move_view(last, {e.x, e.y});
            else
                turn_view(last, {e.x, e.y});
            last = {e.x, e.y};
            preview(true);
        }
    }

    // About the screen's x axis by the drag upward, then about its y axis
    // by the drag to the right, 440 degrees per unit of the picture.
    void turn_view(std::array<float, 2> from, std::array<float, 2> to) const
    {
        const int n = s.current_viewport;
        ylda::Rotation r{};
        float angle = (from[1] - to[1]) * kDegreesPerUnit;
        ylda::ROTMAT(1, angle, r);
        ylda::ROTVPT(n, r, 0);
        angle = (to[0] - from[0]) * kDegreesPerUnit;
        ylda::ROTMAT(2, angle, r);
        ylda::ROTVPT(n, r, 0);
    }

    // The picture of the viewport under the pointer follows it, when the
    // drag stays in that viewport.
    void move_view(std::array<float, 2> from, std::array<float, 2> to)
    {
        int k1 = 0;
        int k2 = 0;
        std::array<float, 2> q1{};
        std::array<float, 2> q2{};
        ylda::FNDSLT(from, to, k1, q1, k2, q2);
        if (k1 == 0 || k1 != k2)
            return;
        ylda::Matrix& t = s.viewports[static_cast<std::size_t>(k1 - 1)].transform;
        t[12] += to[0] - from[0];
        t[13] += to[1] - from[1];
    }

    void view(std::array<float, 3> eye)
    {
        ylda::SEYDIR(1, eye, 3);
        s.redraw_requested = true;
    }

    // A hit outside the picture's pick: panel entries and the lists.
    Next hit(const InputEvent& e)
    {
        const std::vector<std::array<int, 3>> found = input().hits(e);
        const auto named = std::find_if(found.begin(), found.end(),
                                        [](const std::array<int, 3>& h) { return h[1] > 4000; });
        if (named == found.end())
            return Next::stay;
        const std::array<int, 3> h = *named;
        const std::size_t button = static_cast<std::size_t>(h[2] - 1);
        const bool is_button = h[2] >= 1 && h[2] <= static_cast<int>(s.buttons.size());
        switch (h[1]) {
        case kSelectEntry:
            return finish(ylda::select_entry(h[2]));
        case kCommandButton:
            return is_button ? command(s.buttons[button]) : Next::wait;
        case kToggle:
            return is_button ? toggle(button) : Next::wait;
        case kPickList: {
            int ok = 0;
            std::string name;
            ylda::PWLSTP(h, e.y, ok, name);
            if (ok != 0 && any_pickable())
                return finish(fixed(name, 8));
            break;
        }
        case kRefresh:
            s.redraw_requested = true;
            break;
        case kZoomFrame:
            ylda::FITSCL();
            s.redraw_requested = true;
            break;
        case kZoomIn: {
            int error = 0;
            ylda::ZOMINP(3, error);
            s.redraw_requested = true;
            break;
        }
        case kRotate:
        case kPan: {
            const Next next = drag(h[1] == kPan);
            s.redraw_requested = true;
            if (next != Next::wait)
                return next;
            break;
        }
        case kXAxis:
            view({1.0F, 0.0F, 0.0F});
            break;
        case kYAxis:
            view({0.0F, 1.0F, 0.0F});
            break;
        case kZAxis:
            view({0.0F, 0.0F, 1.0F});
            break;
        case kDefault:
            view(s.default_eye);
            ylda::FITSCL();
            break;
        case kLearn: {
            bool resized = false;
            if (s.learning != 0) {
                learn_end(s);
            } else if (learn_name(s, typed, resized) != 0) {
                return Next::nothing;
            }
            if (resized)
                relayout(s);
            break;
        }
        case kCategoryLine:
            if (h[2] >= 1 && h[2] <= static_cast<int>(s.categories.size())) {
                int& names = s.categories[static_cast<std::size_t>(h[2] - 1)].names;
                names = names != 0 ? 0 : 1;
            }
            break;
        default:
            return Next::wait;
        }
        ylda::PWPANL();
        return Next::wait;
    }

    Next dispatch(const InputEvent& e)
    {
        switch (e.kind) {
        case kClosed:
            return Next::closed;
        case kResized:
            relayout(s);
            ylda::PWPANL();
            return Next::wait;
        case kRepaint:
            if (e.window != kPicture)
                kiro::RDRDWI(e.window);
            return Next::stay;
        case kMoved:
            if (e.window == kPicture && moved_enough(e)) {
                s.clicks = 0;
                hover(e);
            }
            return Next::stay;
        default:
            break;
        }
        // A new picture has no segments of the last pick left to restore.
        if (s.next_segment <= 100)
            s.picked_key = 0;
        // The objects of an earlier group are forgotten: the picture may
        // have been drawn anew since, so a new group highlights its own.
        s.highlighted.clear();
        const int action = e.tool != 211 ? 1 : (e.value >= 4 && e.value <= 7 ? 0 : e.value);
        if (action == 3)
            return finish("..");
        if (action > 3) {
            typed.assign(static_cast<std::size_t>(ylda::kMaxTyped), ' ');
            p = 0;
            return edit(e);
        }
        // A right click brings the object picked before to the front, so
        // the next candidate under the pointer is found behind it.
        if (action == 2 && s.picked_key != 0)
            ylda::PRISEG(s.picked_key, 2);
        if ((action == 1 || action == 2) && e.window == kPicture)
            return ylda::pick_wrap().on != 0 ? group(e, action) : pick(e, action);
        return hit(e);
    }

    Next run()
    {
        // A command button's further lines, one per call.
        if (s.replay_next != 0) {
            line = s.button_lines[static_cast<std::size_t>(s.replay_next - 1)];
            if (++s.replay_next > s.replay_last)
                s.replay_next = s.replay_last = 0;
            return Next::answer;
        }
        if (s.group_on) {
            const Next next = next_of_group();
            if (next != Next::wait)
                return next;
        }
        p = 0;
        line = " ";
        typed.assign(static_cast<std::size_t>(ylda::kMaxTyped), ' ');
        s.redraw_requested = false;
        ylda::PRISEG(-1, 5);
        ylda::PWPANL();
        for (;;) {
            ylda::PWPRML(typed, p, kPromptSegment);
            ylda::PWSELL();
            ylda::PWLSTW(0);
            if (!note.empty()) {
                ylda::PWHOVR(note);
                note.clear();
            }
            if (s.redraw_requested) {
                input().busy();
                rosnak::CALNM0("YLDA-REDRAW");
                s.redraw_requested = false;
            }
            const ylda::Echo echo = ylda::pick_wrap().on != 0 ? ylda::Echo::rectangle : ylda::Echo::plain;
            Next next = Next::stay;
            while (next == Next::stay) {
                InputEvent e;
                do {
                    e = wait_event(echo);
                    // A device that answers nothing never holds the reader.
                    if (e.position == 0)
                        return Next::nothing;
                } while ((e.kind == kButton && e.state == 1) || e.kind == 3 || e.kind == 4);
                next = dispatch(e);
            }
            if (next != Next::wait)
                return next;
            p = 0;
        }
    }
};

}  // namespace

void ylda::set_input_source(InputSource* source) { state().input = source; }

ylda::LearnView ylda::learn_state()
{
    const State& s = state();
    LearnView v;
    v.recording = s.learning;
    v.name = s.learn_name;
    for (int i = 0; i < s.learn_count; ++i)
        v.lines.push_back(s.learn_lines[static_cast<std::size_t>(i)]);
    return v;
}

void ylda::PWILIN(int unit, std::string& line, int& status)
{
    State& s = state();
    status = 0;
    if (s.interaction == 0 || s.window_open == 0 || unit != s.terminal_unit)
        return;
    if (s.block.prompt.starts_with('#'))
        learn_command(s);
    Loop loop{s, line, {}, 0, {}};
    const Next next = loop.run();
    // The program works until the next read: busy pointers, no moves.
    input().busy();
    switch (next) {
    case Next::answer:
        status = 1;
        learn_record(s, line);
        break;
    case Next::closed:
        status = -1;
        break;
    default:
        status = 0;
        break;
    }
}
