// The prompt line, the Select list and the pick-list windows of the
// graphics window: what the command input is waiting for, the answers that
// can be picked, and the set names with their scroll bar.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using ylda::detail::fixed;

using ylda::detail::State;
using ylda::detail::state;

// Names nest from the outside in. A Select entry is named 4094 and then its entry number. A
// pick-list row is named 4091, then the list number, then the row number.
constexpr int kSelectSegment = 4;
constexpr int kSelectName = 4094;
constexpr int kListName = 4091;
// These three stand at the same level of the name path as the row numbers of a list. They must
// stay above 99, because PWLSTP takes 1 to 99 there as a picked row.
constexpr int kSlider = 100;
constexpr int kUp = 101;
constexpr int kDown = 102;

using ylda::detail::kBackground;
using ylda::detail::kDark;
using ylda::detail::kLight;
using ylda::detail::kText;

std::string trimmed(std::string_view text) { return std::string(wimpel::trimmed(text)); }

bool blank(std::string_view text) { return wimpel::TXTLEN(text) == 0; }

std::string from_first(std::string_view text)
{
    const auto p = text.find_first_not_of(' ');
    return p == std::string_view::npos ? std::string() : std::string(text.substr(p));
}

// The line break is two characters inside the text itself, escape and N, so it can be joined to
// the strings handed to CHARC.
std::string new_line() { return std::string{static_cast<char>(ylda::kEscape), 'N'}; }

using Size = ylda::detail::WindowSize;
using ylda::detail::window_size;

// Window and viewport get the same area, so drawing is not scaled and z.px and z.py can serve as
// pixel steps. Call it before BGNPIC, since the area reaches the device with the start of the
// segment.
void full_window(const Size& z)
{
    const std::array<float, 4> area{0.0F, z.w, 0.0F, z.h};
    kiro::WINDW(area);
    kiro::VPORT(area);
}

// Ends the drawing routines that may have switched to the panel buffer or another window, so that
// later drawing goes to window 3 again. A buffer number of 0 means there is none to select.
void picture_current()
{
    if (state().picture_buffer != 0)
        kiro::SELBUF(state().picture_buffer);
    kiro::SELDWI(3);
}

// Orders alternatives: ordinary texts ascending, then END, "#", DELETE, EXIT.
int rank(std::string_view text)
{
    // Blanks around the text do not matter, but case does: "EXIT " ranks 4, while "Exit" ranks 0
    // and sorts among the ordinary texts.
    const std::string t = trimmed(text);
    if (t == "END")
        return 1;
    if (t == "#")
        return 2;
    if (t == "DELETE")
        return 3;
    if (t == "EXIT")
        return 4;
    return 0;
}

// The sunken input field from the end of the prompt, written from (0, y0),
// to three quarters of the width, one text line high.
void input_field(std::string_view prompt, float y0, float w)
{
    float length = 0.0F;
    int lines = 0;
    // The field has to begin where the prompt ends, so the text is measured first and two corner
    // points at that distance give its left edge and height.
    kiro::DATCXC(prompt, length, lines);
    std::array<float, 4> xs{};
    std::array<float, 4> ys{};
    float x1 = 0.0F;
    float y1 = 0.0F;
    float x2 = 0.0F;
    float y2 = 0.0F;
    kiro::DATCBX(0.0F, y0, length, 2, x1, y1, xs, ys);
    kiro::DATCBX(0.0F, y0, length, 1, x2, y2, xs, ys);
    // Both edges move by a tenth of the field's height, which keeps the height itself unchanged.
    const float shift = (y2 - y1) / 10.0F;
    y1 -= shift;
    y2 -= shift;
    const float right = 0.75F * w;
    // A last argument of 0 moves the pen and 1 draws. The two edges from the first corner through
    // (x2, y2) to the right are dark and the two leading back are light, which gives the sunken
    // look.
    kiro::LINE(x1, y1, 0);
    ylda::SETCOL(kDark);
    kiro::LINE(x2, y2, 1);
    kiro::LINE(right, y2, 1);
    ylda::SETCOL(kLight);
    kiro::LINE(right, y1, 1);
    kiro::LINE(x1, y1, 1);
}

// Selects the prompt line, clears it and prepares its texts at (0, H / 2).
Size open_prompt_line(int segment, bool retain_off)
{
    // Returns with picture and transformation still open: the caller writes its texts and must
    // then call ENDTRN and ENDPIC. The stored hover text is dropped here because clearing the
    // window wipes it from the screen too.
    kiro::SELDWI(2);
    kiro::CLRDWI(2);
    state().hover_text.clear();
    const Size z = window_size();
    full_window(z);
    if (retain_off)
        kiro::RETAIN(0);
    kiro::BGNPIC(segment);
    kiro::BGNTRN();
    kiro::IDEN();
    ylda::PNLCSZ(2.5F);
    kiro::SOFCHA(1);
    return z;
}

// The names of a pick list with their window state.
ylda::detail::PickList* list_at(int list)
{
    // List numbers count from 1. A number outside the table gives a null pointer, which callers
    // taking numbers from elsewhere must test.
    auto& lists = state().pick_lists;
    if (list < 1 || list > static_cast<int>(lists.size()))
        return nullptr;
    return &lists[static_cast<std::size_t>(list - 1)];
}

// Each word holds four characters, the first in its highest byte: 0x41424344 becomes "ABCD". Two
// words thus give exactly 8 characters, padding included. The cast to unsigned keeps a set top bit
// from being spread by the shift.
std::string unpack(const std::array<std::int32_t, 2>& words)
{
    std::string out;
    for (const std::int32_t w : words)
        for (int b = 3; b >= 0; --b)
            out.push_back(static_cast<char>((static_cast<std::uint32_t>(w) >> (8 * b)) & 0xFFU));
    return out;
}

}  // namespace

// --- Prompt line ------------------------------------------------------------------

void ylda::PWPRML(std::string_view typed, int count, int segment)
{
    State& s = state();
    const Size z = open_prompt_line(segment, false);
    SETCOL(kText);
    kiro::LINE(0.0F, z.h / 2.0F, 0);
    // The first line carries the block's line, the second the prompt. A single blank stands in for
    // an empty first line, so there is text ahead of the line break.
    std::string line = trimmed(s.block.line);
    if (line.empty())
        line = " ";
    kiro::CHARC(user_text(line) + new_line());
    const std::string prompt = user_text(trimmed(s.block.prompt));
    // With nothing typed yet, the empty input field is drawn after the prompt; otherwise the typed
    // characters take its place. The count is limited to the length of the view, so a larger one
    // reads nothing beyond it.
    if (count <= 0) {
        kiro::CHARC(prompt + detail::text_end());
        input_field(prompt, z.h / 2.0F, z.w);
    } else {
        const auto n = std::min(static_cast<std::size_t>(count), typed.size());
        kiro::CHARC(prompt + " " + user_text(typed.substr(0, n)) + detail::text_end());
    }
    kiro::ENDTRN();
    kiro::ENDPIC();
    kiro::RETAIN(0);
    // The pick lists follow the prompt: lists belonging to a pickable category are brought up, and
    // if no category is pickable the visible ones are hidden. PWLSTS and PWLSTH select other
    // windows, hence picture_current at the very end.
    bool pickable = false;
    for (const detail::PickCategory& c : s.categories)
        if (c.pickable != 0) {
            pickable = true;
            PWLSTS(c.key);
        }
    if (!pickable)
        PWLSTH();
    picture_current();
}

void ylda::PWTYPL(std::string_view title, std::string_view prompt, std::string_view typed, int count, int segment)
{
    // Unlike PWPRML, this takes its texts from the arguments, draws the input field even when
    // something has been typed, and leaves the pick lists as they are.
    const Size z = open_prompt_line(segment, true);
    const std::string p = user_text(trimmed(prompt));
    SETCOL(kBackground);
    kiro::LINE(0.0F, z.h / 2.0F, 0);
    input_field(p, z.h / 2.0F, z.w);
    // Drawing the field has left the pen at its corner, so the pen goes back to the start of the
    // text before anything is written.
    kiro::LINE(0.0F, z.h / 2.0F, 0);
    SETCOL(kText);
    const std::string t = blank(title) ? std::string(" ") : user_text(trimmed(title));
    kiro::CHARC(t + new_line());
    if (count > 0) {
        const auto n = std::min(static_cast<std::size_t>(count), typed.size());
        kiro::CHARC(p + " " + user_text(typed.substr(0, n)) + detail::text_end());
    } else {
        kiro::CHARC(p + detail::text_end());
    }
    kiro::ENDTRN();
    kiro::ENDPIC();
    picture_current();
}

void ylda::PWHOVR(std::string_view text)
{
    // The window is not cleared here, so the prompt and typed text stay. Just the right-hand
    // quarter is painted over and written afresh; a blank text therefore simply removes the old
    // one.
    kiro::SELDWI(2);
    const Size z = window_size();
    full_window(z);
    kiro::BGNPIC(1);
    kiro::BGNTRN();
    kiro::IDEN();
    PNLCSZ(2.5F);
    kiro::SOFCHA(1);
    // The input field ends at three quarters of the width. Starting the fill two pixels further
    // right leaves the field's right edge standing.
    const float x = 0.75F * z.w + 2.0F * z.px;
    const std::array<float, 4> xs{x, z.w, z.w, x};
    const std::array<float, 4> ys{0.0F, 0.0F, z.h, z.h};
    SETCOL(kBackground);
    kiro::POLY(xs, ys, 4, 1);
    SETCOL(kText);
    kiro::LINE(0.75F * z.w, z.h / 2.0F, 0);
    state().hover_text = trimmed(text);
    kiro::CHARC(user_text(state().hover_text));
    kiro::ENDTRN();
    kiro::ENDPIC();
    kiro::RETAIN(0);
    kiro::SELDWI(3);
}

std::string ylda::hover_text() { return state().hover_text; }

// --- Select list ------------------------------------------------------------------

ylda::SelectList ylda::select_list(const HandOverBlock& block)
{
    // Builds the list as plain data without drawing; PWSELL turns it into graphics. The order is
    // the kinds of value asked for, the value default, the heading, then the alternatives. With
    // neither prompt active the result stays empty.
    SelectList out;
    if (block.value_prompt == 0 && block.alternatives_active == 0)
        return out;
    int entries = 0;
    // The limit counts pickable lines alone, since just those take a place in the entry table.
    // Once it is reached, further pickable lines are dropped, while plain ones are still added
    // with an empty answer.
    auto add = [&](std::string shown, std::string_view answer, int style, bool pickable) {
        if (pickable) {
            if (entries >= kMaxSelectEntries)
                return;
            ++entries;
        }
        out.lines.push_back({std::move(shown), pickable ? fixed(answer, 30) : std::string(), style, pickable});
    };

    // Each kind is an entry of its own, and the answer is the whole phrase: kinds POINT and LINE
    // give "Give POINT" and "or LINE". Blank kinds are left out.
    if (block.kinds_flag != 0) {
        for (int k = 0; k < block.kind_count; ++k) {
            const std::string text = fixed((k == 0 ? "Give " : "or ") + block.kinds[static_cast<std::size_t>(k)], 30);
            if (!blank(block.kinds[static_cast<std::size_t>(k)]))
                add(from_first(text), text, 4, true);
        }
    } else if (block.value_prompt != 0) {
        add("Give " + trimmed(block.kind_text), "", 0, false);
    }

    // slots[0] is the number of the default alternative, 0 for none. In the latter case a value
    // prompt offers its own default, or the entry "' '", which answers a blank.
    if (block.value_prompt != 0 && block.slots[0] == 0) {
        if (!blank(block.default_text))
            add(from_first(block.default_text), block.default_text, 11, true);
        else
            add("' '", " ", 0, true);
    }

    if (block.alternatives_active != 0) {
        if (block.heading_flag != 0 && !blank(block.heading))
            add(from_first(block.heading), block.heading, block.slots[0] == 0 ? 11 : 12, true);
        // The count sizes the vector and bounds the indexing below, so a negative one becomes 0
        // and one that is too large is cut to kMaxAlternatives.
        const int count = std::clamp(block.count, 0, kMaxAlternatives);
        // What gets sorted is the 1-based numbers, not the texts, so that slots[i] still belongs
        // to alternative i afterwards.
        std::vector<int> order(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            order[static_cast<std::size_t>(i)] = i + 1;
        // EXIT, B, END, A comes out as A, B, END, EXIT. Two texts of the same special rank compare
        // as equal, and the stable sort keeps them in their given order.
        if (block.sort_flag != 0)
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const std::string& ta = block.alternatives[static_cast<std::size_t>(a - 1)];
                const std::string& tb = block.alternatives[static_cast<std::size_t>(b - 1)];
                const int ra = rank(ta);
                const int rb = rank(tb);
                if (ra != rb)
                    return ra < rb;
                return ra == 0 && fixed(ta, 30) < fixed(tb, 30);
            });
        for (const int i : order) {
            const std::string& text = block.alternatives[static_cast<std::size_t>(i - 1)];
            // The default has style 1, the others 2. A nonzero slot makes an alternative
            // unpickable: it is still shown, with 32 added to its style (33 or 34), but uses up no
            // entry number.
            const int style = i == block.slots[0] ? 1 : 2;
            if (block.slots[static_cast<std::size_t>(i)] == 0)
                add(text, text, style, true);
            else
                add(text, "", style + 32, false);
        }
    }

    // A click below the list answers the default. A value prompt answers its
    // own default there, never the heading of an earlier alternatives prompt.
    if (block.alternatives_active != 0 && block.slots[0] >= 1 && block.slots[0] <= block.count) {
        // The default alternative comes first, then the heading, then the value default. below is
        // 1 when PWSELL is to draw the area under the list inside the named entry, 2 when it opens
        // the entry without drawing that area, which happens for a blank heading.
        out.below = 1;
        out.below_answer = fixed(block.alternatives[static_cast<std::size_t>(block.slots[0] - 1)], 30);
    } else if (block.alternatives_active != 0 && block.heading_flag != 0 && block.slots[0] == 0) {
        out.below = blank(block.heading) ? 2 : 1;
        out.below_answer = fixed(block.heading, 30);
    } else if (block.value_prompt != 0 && block.slots[0] == 0) {
        out.below = 1;
        out.below_answer = blank(block.default_text) ? fixed(" ", 30) : fixed(block.default_text, 30);
    }
    return out;
}

void ylda::PWSBGN()
{
    // The order of calls is PWSBGN, then a PWSNAM and PWSEND pair around the graphics of each
    // entry, then PWSFIN and PWSSEN. Emptying the table restarts the entry numbers at 1, in step
    // with the new segment.
    State& s = state();
    if (s.window_open == 0)
        return;
    if (s.select_segment != 0)
        kiro::DELPIC(kSelectSegment);
    s.window_open = 2;
    kiro::RETAIN(1);
    kiro::BGNPIC(kSelectSegment);
    kiro::LPSCTL(1);
    kiro::VISPIC(kSelectSegment, 1);
    s.select_entries.clear();
    s.select_segment = 1;
}

// The entry table holds kMaxSelectEntries; an entry past it is not opened,
// so it cannot be picked and no text outside the table is answered.
bool ylda::PWSNAM(std::string_view text, int n)
{
    State& s = state();
    if (s.window_open == 0 || static_cast<int>(s.select_entries.size()) >= kMaxSelectEntries)
        return false;
    // A negative n counts as 0 and one beyond the text is cut to its length.
    const auto m = std::min(static_cast<std::size_t>(std::max(n, 0)), text.size());
    // The text is stored before the names are opened, so the table's new size is this entry's
    // number, the same one select_entry later takes to find the answer.
    s.select_entries.push_back(fixed(text.substr(0, m), 30));
    kiro::BGNNAM(kSelectName);
    kiro::BGNNAM(static_cast<int>(s.select_entries.size()));
    return true;
}

// Closes the two names PWSNAM opened. Call it only after PWSNAM returned true; otherwise it would
// end names that were not opened.
void ylda::PWSEND()
{
    if (state().window_open == 0)
        return;
    kiro::ENDNAM();
    kiro::ENDNAM();
}

// Undoes the settings of PWSBGN. The priority is set once the segment is closed, and retaining is
// switched off so that it does not carry over to later drawing.
void ylda::PWSFIN()
{
    if (state().window_open == 0)
        return;
    kiro::LPSCTL(0);
    kiro::ENDPIC();
    kiro::RETAIN(0);
    kiro::PRIPIC(kSelectSegment, 10);
}

void ylda::PWSSEN(int flag)
{
    if (state().window_open == 0)
        return;
    kiro::LPSPIC(kSelectSegment, flag);
}

// Takes the entry number of a pick, counted from 1. A number outside the table gives 30 blanks
// instead of an error. The texts last until the next PWSBGN.
std::string ylda::select_entry(int n)
{
    const auto& entries = state().select_entries;
    if (n < 1 || n > static_cast<int>(entries.size()))
        return std::string(30, ' ');
    return entries[static_cast<std::size_t>(n - 1)];
}

void ylda::PWSELL()
{
    State& s = state();
    // The old list goes first, even if the new prompt has nothing to offer, so no outdated answers
    // stay on the screen. Resetting the flag keeps PWSBGN from deleting the segment a second time.
    if (s.select_segment != 0) {
        kiro::DELPIC(kSelectSegment);
        s.select_segment = 0;
    }
    const HandOverBlock& block = s.block;
    if (s.window_open == 0 || (block.value_prompt == 0 && block.alternatives_active == 0))
        return;
    const SelectList list = select_list(block);

    if (s.panel_buffer != 0)
        kiro::SELBUF(s.panel_buffer);
    kiro::SELDWI(5);
    kiro::CLRDWI(5);
    const Size z = window_size();
    full_window(z);
    // One row of the list is a 35th of the window height.
    const float h = z.h / 35.0F;
    PWSBGN();
    kiro::BGNTRN();
    kiro::IDEN();
    kiro::CLICTL(0);
    PWBOXD(0.0F, z.w, 0.0F, z.h, 1, kBackground, kLight, kDark);
    SETCOL(kText);
    kiro::SOFCHA(1);
    PNLCSZ(2.5F);
    kiro::LINE(0.0F, z.h, 0);
    // r is the row the next line goes to. It is also advanced for plain lines, so that the entries
    // after them do not land on top of their text.
    int r = 1;
    for (const SelectLine& line : list.lines) {
        if (line.style == 0) {
            // A plain line written at the top: the kind of value asked for,
            // or the blank default ("' '") that answers one blank.
            const bool at_top = r == 1;
            if (at_top)
                kiro::LINE(0.0F, z.h, 0);
            // PWSNAM refuses an entry when the table is full. The line is then still drawn, but
            // without a name, and PWSEND must be skipped.
            const bool opened = line.pickable && PWSNAM(line.answer, 30);
            SETCOL(kText);
            kiro::CHARC((at_top ? new_line() : std::string()) + user_text(line.shown) + new_line());
            if (opened)
                PWSEND();
            r = std::max(r + 1, 2);
            continue;
        }
        const bool opened = line.pickable && PWSNAM(line.answer, 30);
        PWENTR(r, line.shown, static_cast<int>(line.shown.size()), line.style, h, 0.0F);
        if (opened)
            PWSEND();
        ++r;
    }
    // The area below the list is passed to PWENTR as a negative row number. With below at 0 it is
    // drawn without a name and so answers nothing.
    if (list.below == 1 || list.below == 2) {
        const bool opened = PWSNAM(list.below_answer, 30);
        if (list.below == 1)
            PWENTR(-r, " ", 1, 2, h, 0.0F);
        if (opened)
            PWSEND();
    } else {
        PWENTR(-r, " ", 1, 2, h, 0.0F);
    }
    kiro::LPSCTL(0);
    // The transformation has to end before PWSFIN closes the segment, and PWSSEN acts on the
    // closed segment.
    kiro::ENDTRN();
    PWSFIN();
    PWSSEN(1);
    picture_current();
}

// --- Pick-list windows ------------------------------------------------------------

std::array<int, 2> ylda::list_range(int count, int scroll)
{
    // The first row is counted back from the last, so the window stays full at the end of the
    // list. If kListRows were 10, count 25 and scroll 20 would give 16 to 25. A count of 0 gives
    // first 1 and last 0, an empty range.
    const int last = std::min(scroll + kListRows - 1, count);
    const int first = std::max(last - (kListRows - 1), 1);
    return {first, last};
}

int ylda::slider_scroll(int count, float y, float height, float py)
{
    // The 22 pixels at either end match the margins draw_list uses to place the slider.
    const float span = height - 44.0F * py;
    int s = 1;
    // The top of the travel stands for the start of the list, the bottom for its end. With py 1,
    // height 244, count 100 and y 122 the span is 200, the position 50 and the result 46, which
    // puts entry 50 in the fifth row.
    if (span > 0.0F)
        s = static_cast<int>(static_cast<float>(count) * (1.0F - (y - 22.0F * py) / span)) - 4;
    // The scroll position may not go past the last full window. The outer maximum wins for a list
    // shorter than the window, where the upper limit would fall below 1.
    return std::max(1, std::min(s, count - (kListRows - 1)));
}

int ylda::list_scroll(int list)
{
    if (list < 1 || list > kMaxPickLists)
        return 0;
    return state().list_windows[static_cast<std::size_t>(list - 1)].scroll;
}

namespace {

using ylda::kListRows;

// List k has window 7 + k. The window is created hidden, and the state goes from 1 (no window yet)
// to 2 (hidden); 3 means visible. The list number must be valid, as list_at is not tested here.
void make_window(int list)
{
    State& s = state();
    ylda::detail::PickList& l = *list_at(list);
    const int window = 7 + list;
    const std::array<int, 12> ints{1, ylda::colour_index(kBackground), 0, 100, 0, 160, 10, 0, 0, 0, 0, 0};
    const std::array<float, 1> reals{};
    const std::string title = fixed(l.name, 8) + "  ";
    const std::array<std::string, 2> texts{title, title};
    kiro::DEVOPT(ints, 12, reals, 0, texts, 2);
    kiro::NITDWI(window, 2, 5);
    kiro::VISDWI(window, 0);
    l.state = 2;
    kiro::INPDWI(1, 1);
    s.list_windows[static_cast<std::size_t>(list - 1)].scroll = 1;
}

// Draws an arrow of the scroll bar centred at x with its apex at y_apex and
// its base 13 pixels towards the list (dir -1 points up, +1 down).
void arrow(float x, float apex, float dir, const Size& z)
{
    const float base = apex + dir * 13.0F * z.py;
    const std::array<float, 3> xs{x, x + 6.0F * z.px, x - 6.0F * z.px};
    const std::array<float, 3> ys{apex, base, base};
    ylda::SETCOL(kBackground);
    kiro::POLY(xs, ys, 3, 1);
    // Two outlines, one inside the other, make the edge look raised. With py 1, dir -1 and the
    // apex at 100, the base is at 87; the inner outline runs from 97 to 88 and is a pixel narrower
    // on each side.
    for (int inset = 0; inset < 2; ++inset) {
        const float a = apex + dir * static_cast<float>(3 * inset) * z.py;
        const float b = base - dir * static_cast<float>(inset) * z.py;
        const float dx = (6.0F - static_cast<float>(inset)) * z.px;
        kiro::LINE(x, a, 0);
        ylda::SETCOL(kDark);
        kiro::LINE(x + dx, b, 1);
        ylda::SETCOL(dir < 0.0F ? kDark : kLight);
        kiro::LINE(x - dx, b, 1);
        ylda::SETCOL(kLight);
        kiro::LINE(x, a, 1);
    }
}

void draw_list(int list)
{
    State& s = state();
    ylda::detail::PickList& l = *list_at(list);
    ylda::detail::ListWindow& lw = s.list_windows[static_cast<std::size_t>(list - 1)];
    const int window = 7 + list;
    kiro::SELDWI(window);
    kiro::CLRDWI(window);
    int segment = 1;
    // If the number is still 1 after the call, there is no segment to draw into, and the window
    // stays cleared.
    ylda::NXTSEG(7, segment);
    if (segment == 1)
        return;
    // The window and viewport reach the device with the segment's start.
    const Size z = window_size();
    full_window(z);
    kiro::RETAIN(1);
    kiro::BGNPIC(segment);
    kiro::LPSCTL(1);
    kiro::VISPIC(segment, 1);
    kiro::BGNTRN();
    kiro::IDEN();
    kiro::SOFCHA(1);
    ylda::SETCSZ(2.5F);
    ylda::PWBOXD(0.0F, z.w, 0.0F, z.h, 1, kBackground, kLight, kDark);

    const int n = static_cast<int>(l.names.size());
    const auto [first, last] = ylda::list_range(n, lw.scroll);
    const float h = (z.h - 4.0F * z.py) / static_cast<float>(kListRows);
    // Two names stay open around the whole list; rows and scroll bar parts add a third. PWLSTP
    // reads the list number and this third name from the path.
    kiro::BGNNAM(kListName);
    kiro::BGNNAM(list);
    // Blanking the table first means that rows this drawing does not fill read as 8 blanks, not as
    // names from the previous scroll position.
    lw.shown.fill(std::string(8, ' '));
    int k = 0;
    int j = 0;
    // k is the position in the whole list, j the row in the window. The row is what gets named,
    // and lw.shown maps it back to the set name when it is picked.
    for (const auto& words : l.names) {
        ++k;
        if (k < first)
            continue;
        if (k > last)
            break;
        ++j;
        // For a height of 204, py 1 and h 20, the first box runs from 198 down to 188 and the
        // second from 178 to 168, leaving 10 pixels between them.
        const float top = z.h - 6.0F * z.py - static_cast<float>(j - 1) * h;
        const float bottom = top - (h - 10.0F * z.py);
        const std::string name = unpack(words);
        kiro::BGNNAM(j);
        ylda::PWBOXD(3.0F * z.px, z.w - 27.0F * z.px, bottom, top, 3, kBackground, kLight, kDark);
        ylda::SETCOL(kText);
        kiro::LINE(5.0F * z.px, bottom + 2.0F * z.py, 0);
        kiro::LPSCTL(0);
        kiro::CHARC(ylda::user_text(name) + ylda::detail::text_end());
        kiro::LPSCTL(1);
        kiro::ENDNAM();
        lw.shown[static_cast<std::size_t>(j - 1)] = name;
    }

    // The bar appears only if the names do not all fit. That also means n is at least 2 here, so
    // the division by n - 1 below is sound.
    if (n > kListRows) {
        const float x = z.w - 12.0F * z.px;
        kiro::BGNNAM(kUp);
        arrow(x, z.h - 8.0F * z.py, -1.0F, z);
        kiro::ENDNAM();
        kiro::BGNNAM(kDown);
        arrow(x, 8.0F * z.py, 1.0F, z);
        kiro::ENDNAM();
        kiro::BGNNAM(kSlider);
        ylda::PWBOXD(x - 8.0F * z.px, x + 8.0F * z.px, 5.0F * z.py, z.h - 5.0F * z.py, 2, kBackground, kLight, kDark);
        ylda::PWBOXD(x - 7.0F * z.px, x + 7.0F * z.px, 26.0F * z.py, z.h - 26.0F * z.py, 5, kBackground, kLight, kDark);
        const float travel = z.h - 44.0F * z.py;
        // Turns a list position into a height on the bar. With z.h 244, py 1 and n 101, entry 1
        // lies at 222, entry 51 at 122 and entry 101 at 22. The slider spans the heights of the
        // first and last rows shown.
        const auto height = [&](int i) {
            return z.h - (static_cast<float>(i - 1) / static_cast<float>(n - 1) * travel + 22.0F * z.py);
        };
        const float ytop = height(first);
        const float ybottom = height(last);
        ylda::PWBOXD(x - 6.0F * z.px, x + 6.0F * z.px, ybottom, ytop, 1, kBackground, kLight, kDark);
        ylda::PWBOXD(x - 5.0F * z.px, x + 5.0F * z.px, ybottom + z.py, ytop - z.py, 1, kBackground, kLight, kDark);
        kiro::ENDNAM();
    }
    kiro::ENDNAM();
    kiro::ENDNAM();
    kiro::ENDTRN();
    kiro::LPSCTL(0);
    kiro::ENDPIC();
    kiro::RETAIN(0);
    kiro::LPSPIC(segment, 1);
}

}  // namespace

// 0 stands for all lists. What happens depends on the state: 1 creates the hidden window, 3
// redraws it, 2 is left alone. Lists without names or beyond kMaxPickLists are passed over.
void ylda::PWLSTW(int list)
{
    State& s = state();
    const int count = static_cast<int>(s.pick_lists.size());
    const int from = list == 0 ? 1 : list;
    const int to = list == 0 ? count : list;
    if (s.panel_buffer != 0)
        kiro::SELBUF(s.panel_buffer);
    for (int k = from; k <= to; ++k) {
        detail::PickList* l = list_at(k);
        if (l == nullptr || k > kMaxPickLists || l->names.empty())
            continue;
        if (l->state == 1)
            make_window(k);
        else if (l->state == 3)
            draw_list(k);
    }
    picture_current();
}

void ylda::PWLSTS(int key)
{
    State& s = state();
    for (int k = 1; k <= static_cast<int>(s.pick_lists.size()) && k <= kMaxPickLists; ++k) {
        detail::PickList& l = *list_at(k);
        // Only hidden lists are brought up; a key of -1 belongs to every category.
        if (l.state != 2 || (l.key != -1 && l.key != key))
            continue;
        kiro::VISDWI(7 + k, 1);
        kiro::INPDWI(7 + k, 1);
        // The state must be 3 before PWLSTW is called, as it draws visible lists only.
        l.state = 3;
        PWLSTW(k);
    }
    kiro::SELDWI(3);
}

// Hides without deleting: the window and its scroll position remain, so PWLSTS can show the list
// again where it was.
void ylda::PWLSTH()
{
    State& s = state();
    for (int k = 1; k <= static_cast<int>(s.pick_lists.size()) && k <= kMaxPickLists; ++k) {
        detail::PickList& l = *list_at(k);
        if (l.state != 3)
            continue;
        kiro::VISDWI(7 + k, 0);
        kiro::INPDWI(7 + k, 0);
        l.state = 2;
    }
    kiro::SELDWI(3);
}

void ylda::PWLSTP(std::span<const int> path, float y, int& found, std::string& name)
{
    // found becomes 1 only for a picked row; in the other cases name keeps what the caller had in
    // it. A path too short gives list 0, which list_at rejects.
    found = 0;
    const int list = path.size() > 2 ? path[2] : 0;
    const int entry = path.size() > 3 ? path[3] : 0;
    detail::PickList* l = list_at(list);
    if (l == nullptr || list > kMaxPickLists) {
        kiro::SELDWI(3);
        return;
    }
    detail::ListWindow& lw = state().list_windows[static_cast<std::size_t>(list - 1)];
    const int n = static_cast<int>(l->names.size());
    // Naming a hidden list opens it from its first entry; a pick in a visible one either returns a
    // name or scrolls.
    if (l->state == 2) {
        kiro::VISDWI(7 + list, 1);
        kiro::INPDWI(7 + list, 1);
        l->state = 3;
        lw.scroll = 1;
        PWLSTW(list);
    } else if (l->state == 3) {
        if (entry >= 1 && entry <= 99) {
            name = entry <= kListRows ? lw.shown[static_cast<std::size_t>(entry - 1)] : std::string(8, ' ');
            found = 1;
        } else if (entry == kSlider) {
            // The list's own window must be selected first, because window_size is needed for that
            // window to convert y.
            kiro::SELDWI(7 + list);
            const Size z = window_size();
            lw.scroll = slider_scroll(n, y, z.h, z.py);
            PWLSTW(list);
        } else if (entry == kUp || entry == kDown) {
            // Each arrow moves one row and stops at the first entry or at the last full window.
            lw.scroll = entry == kUp ? std::max(lw.scroll - 1, 1)
                                     : std::max(1, std::min(lw.scroll + 1, n - (kListRows - 1)));
            PWLSTW(list);
        }
    }
    kiro::SELDWI(3);
}
