// The button panel of the graphics window: the toggles and sections of the
// button table, the drawing of one entry, of boxes and separators that the
// panel, the Select list and the pick lists share, and the panel's two
// halves.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace {

using ylda::detail::fixed;

using ylda::detail::State;
using ylda::detail::state;

// Outer pick name shared by both halves of a switch made by PWBTGL; the inner name, the entry's
// number, tells them apart.
constexpr int kToggleButton = 4085;
// PWPANL puts the "Misc:" heading in front of the entry that carries this code.
constexpr int kLearnButton = 4086;
constexpr int kCategoryLine = 4081;

using ylda::detail::kBackground;
using ylda::detail::kDark;
using ylda::detail::kLight;
using ylda::detail::kText;

// Checked before anything is appended, so a caller adds all its entries and lines or none.
bool room(const State& s, int entries, int lines)
{
    return static_cast<int>(s.buttons.size()) + entries <= ylda::kMaxButtons &&
           static_cast<int>(s.button_lines.size()) + lines <= ylda::kMaxButtonLines;
}

// Returns the 1-based number of the first line added. With n = 0 that number is one past the end,
// so it means something only together with the count. n must not exceed lines.size().
int add_lines(State& s, std::span<const std::string> lines, int n)
{
    const int first = static_cast<int>(s.button_lines.size()) + 1;
    for (int i = 0; i < n; ++i)
        s.button_lines.push_back(fixed(lines[static_cast<std::size_t>(i)], 80));
    return first;
}

using Size = ylda::detail::WindowSize;
using ylda::detail::window_size;

// Selects sub-window n, clears it and sets window and viewport to its full size.
Size open_subwindow(int n)
{
    kiro::SELDWI(n);
    kiro::CLRDWI(n);
    const Size z = window_size();
    const std::array<float, 4> area{0.0F, z.w, 0.0F, z.h};
    kiro::WINDW(area);
    kiro::VPORT(area);
    return z;
}

// segment goes in and out: NXTSEG may change it, and the number it leaves is the one to hand to
// end_panel_segment.
void begin_panel_segment(int kind, int& segment)
{
    ylda::NXTSEG(kind, segment);
    kiro::RETAIN(1);
    kiro::BGNPIC(segment);
    kiro::LPSCTL(1);
    kiro::VISPIC(segment, 1);
}

void end_panel_segment(int segment)
{
    kiro::ENDPIC();
    kiro::RETAIN(0);
    kiro::LPSPIC(segment, 1);
    kiro::PRIPIC(segment, 10);
}

// Draws one entry as a named group (first name, second name).
void group_entry(int first, int second, int row, std::string_view text, int style, float h, float offset)
{
    // The outer name is the entry's code, the inner one its 1-based number in its table. Each
    // BGNNAM needs its own ENDNAM.
    kiro::BGNNAM(first);
    kiro::BGNNAM(second);
    ylda::PWENTR(row, text, static_cast<int>(text.size()), style, h, offset);
    kiro::ENDNAM();
    kiro::ENDNAM();
}

}  // namespace

// Adds a switch as two neighbouring entries, of which PWPANL draws one: it knows kinds 5 (raised)
// and 6 (pressed) and passes over -5 and -6. Off gives 5 and -6, so label1 shows raised; on gives
// -5 and 6, so label2 shows pressed.
void ylda::PWBTGL(std::string_view label1, std::span<const std::string> lines1, int count1, std::string_view label2,
                  std::span<const std::string> lines2, int count2, int on)
{
    State& s = state();
    if (s.application_start == 0)
        return;
    const int n1 = std::clamp(count1, 0, static_cast<int>(lines1.size()));
    const int n2 = std::clamp(count2, 0, static_cast<int>(lines2.size()));
    if (!room(s, 2, n1 + n2))
        return;
    // Taken before the entries are appended, because each one stores the other's number last: with
    // 3 buttons in the table, i is 4, entry 4 points to 5 and entry 5 to 4.
    const int i = static_cast<int>(s.buttons.size()) + 1;
    const int first1 = add_lines(s, lines1, n1);
    const int first2 = add_lines(s, lines2, n2);
    s.buttons.push_back({on != 0 ? -5 : 5, kToggleButton, fixed(label1, 8), first1, n1, i + 1});
    s.buttons.push_back({on != 0 ? 6 : -6, kToggleButton, fixed(label2, 8), first2, n2, i});
}

// Kind 1 is a bare separator (stored as 4), kind 2 a separator with a title (8), kind 3 a title
// alone (7). Another kind, or a full table, adds nothing and gives no sign of it.
void ylda::PWBSEC(std::string_view title, int kind)
{
    State& s = state();
    if (s.application_start == 0 || kind < 1 || kind > 3 || !room(s, 1, 0))
        return;
    if (kind == 1)
        s.buttons.push_back({4, 0, std::string(8, ' '), 0, 0, 0});
    else
        s.buttons.push_back({kind == 2 ? 8 : 7, 0, fixed(title, 8), 0, 0, 0});
}

std::string ylda::panel_text(std::string_view text, int length, bool keep_hyphens)
{
    const auto n = static_cast<std::size_t>(std::clamp(length, 0, 50));
    std::string t(text.substr(0, std::min(n, text.size())));
    t.resize(static_cast<std::size_t>(wimpel::TXTLEN(t)));
    wimpel::TXTSHR(t, 18);
    // Holds the text to 18 characters whatever TXTSHR leaves.
    t.resize(std::min(static_cast<std::size_t>(wimpel::TXTLEN(t)), std::size_t{18}));
    wimpel::TXTADJ(t, "Initial");
    if (!keep_hyphens)
        std::replace(t.begin(), t.end(), '-', ' ');
    return user_text(t);
}

// Styles 1 and 2 draw a raised and a sunken edge, 3 and 4 the same over a filled box, 5 the
// filling alone; other styles draw nothing.
void ylda::PWBOXD(float x1, float x2, float y1, float y2, int style, int fill, int light, int dark)
{
    if (style >= 3 && style <= 5) {
        SETCOL(fill);
        const std::array<float, 4> xs{x1, x2, x2, x1};
        const std::array<float, 4> ys{y1, y1, y2, y2};
        kiro::POLY(xs, ys, 4, 1);
    }
    if (style == 5 || style < 1 || style > 5)
        return;
    const bool raised = style == 1 || style == 3;
    // A last argument of 0 moves the pen and 1 draws. The first colour takes the x1 and y2 sides,
    // the second the x2 and y1 sides, so y2 must be the upper edge for the light to fall from the
    // top left.
    kiro::LINE(x1, y1, 0);
    SETCOL(raised ? light : dark);
    kiro::LINE(x1, y2, 1);
    kiro::LINE(x2, y2, 1);
    SETCOL(raised ? dark : light);
    kiro::LINE(x2, y1, 1);
    kiro::LINE(x1, y1, 1);
}

// style is a sum: 32 dims the text, 10 keeps its hyphens, and the rest picks the box. 36 is thus
// dimmed text without a box, as the headings use, and 35 a pressed box with dimmed text.
void ylda::PWENTR(int row, std::string_view text, int length, int style, float row_height, float offset)
{
    bool dimmed = false;
    bool keep = false;
    // 32 has to come off before 10 is tested, or a dimmed style would be taken for one that keeps
    // hyphens.
    if (style >= 32) {
        dimmed = true;
        style -= 32;
    }
    if (style >= 10) {
        keep = true;
        style -= 10;
    }
    const Size z = window_size();
    // Rows count from 1 at the top. With z.h 700 and row_height 20, row 3 runs from 660 down to
    // 640, before z.py and offset. A negative row makes one box from that row down to the window's
    // bottom, without text.
    const int r = row < 0 ? -row : row;
    const float top = z.h - static_cast<float>(r - 1) * row_height - z.py + offset;
    const float bottom = row < 0 ? z.py : z.h - static_cast<float>(r) * row_height + z.py + offset;
    const float x1 = 5.0F * z.px;
    const float x2 = z.w - 5.0F * z.px;
    // A tenth of the row is left free above and below, which keeps neighbouring boxes apart.
    const float yt = top - 0.1F * row_height;
    const float yb = bottom + 0.1F * row_height;
    switch (style) {
    case 1:
        PWBOXD(x1 - 2.0F * z.px, x2 + 2.0F * z.px, yb - 2.0F * z.py, yt + 2.0F * z.py, 2, kBackground, kLight, kDark);
        PWBOXD(x1 + z.px, x2 - z.px, yb + z.py, yt - z.py, 3, kBackground, kLight, kDark);
        break;
    case 2:
        PWBOXD(x1, x2, yb, yt, 3, kBackground, kLight, kDark);
        break;
    case 3:
        // Pressed: sunken, and filled in the light edge colour, so a switch
        // that is on stands out from the raised ones around it.
        PWBOXD(x1, x2, yb, yt, 4, kLight, kLight, kDark);
        break;
    default:
        break;
    }
    if (row <= 0)
        return;
    SETCOL(dimmed ? kDark : kText);
    kiro::LINE(x1 + 0.01F * (x2 - x1), yt - 0.85F * (yt - yb), 0);
    // The shear stays set in the kernel, so it is put back to 0 after the text.
    if (style == 1)
        kiro::CSHEA(0.5F);
    kiro::CHARC(panel_text(text, length, keep) + detail::text_end());
    if (style == 1)
        kiro::CSHEA(0.0F);
}

// row is the last row drawn, hence the r - 1 of the callers. The separator takes no row of its
// own: it lowers offset, and the rows after it move down only if they are drawn with that same
// offset.
void ylda::PWSEPL(int row, float row_height, float& offset)
{
    const Size z = window_size();
    const float y = z.h - static_cast<float>(row) * row_height + offset - 3.0F * z.py;
    SETCOL(kDark);
    kiro::LINE(0.0F, y, 0);
    kiro::LINE(z.w, y, 1);
    SETCOL(kLight);
    kiro::LINE(0.0F, y - 3.0F * z.py, 0);
    kiro::LINE(z.w, y - 3.0F * z.py, 1);
    offset -= 5.0F * z.py;
}

void ylda::PWPANL()
{
    State& s = state();
    const std::string& prompt = s.block.prompt;
    const auto first = prompt.find_first_not_of(' ');
    // The application's half is dimmed unless the first non-blank character of the prompt is '#';
    // an empty or blank prompt dims it too.
    const bool dim = first == std::string::npos || prompt[first] != '#';

    if (s.panel_buffer != 0)
        kiro::SELBUF(s.panel_buffer);

    // The View, Misc and Select half.
    Size z = open_subwindow(6);
    int segment = 1;
    begin_panel_segment(8, segment);
    PWBOXD(0.0F, z.w, 0.0F, z.h, 1, kBackground, kLight, kDark);
    SETCOL(kText);
    float h = z.h / 35.0F;
    PNLCSZ(2.5F);
    kiro::SOFCHA(1);
    float offset = 0.0F;
    int r = 1;
    PWENTR(r++, "View:", 5, 36, h, offset);
    for (std::size_t k = 0; k < s.buttons.size(); ++k) {
        const Button& b = s.buttons[k];
        const int entry = static_cast<int>(k) + 1;
        if (b.code == kLearnButton) {
            PWSEPL(r - 1, h, offset);
            PWENTR(r++, "Misc:", 5, 36, h, offset);
        }
        if (b.kind == 1 || b.kind == -1)
            group_entry(b.code, entry, r++, b.label, b.kind == 1 ? 2 : 3, h, offset);
    }
    // A second pass, so that entries of kind 2 follow those of kind 1 and -1 wherever they stand
    // in the table, still named by their table number.
    for (std::size_t k = 0; k < s.buttons.size(); ++k)
        if (s.buttons[k].kind == 2)
            group_entry(s.buttons[k].code, static_cast<int>(k) + 1, r++, s.buttons[k].label, 2, h, offset);
    if (!s.categories.empty()) {
        PWSEPL(r - 1, h, offset);
        PWENTR(r++, "Select:", 7, 36, h, offset);
        for (std::size_t c = 0; c < s.categories.size(); ++c) {
            const detail::PickCategory& category = s.categories[c];
            // A category with names set and pickable 0 gets 3 + 32 = 35: pressed and dimmed.
            const int style = (category.names != 0 ? 3 : 2) + (category.pickable == 0 ? 32 : 0);
            // The inner name is the category's 1-based number, the same that pick_category takes.
            group_entry(kCategoryLine, static_cast<int>(c) + 1, r++, fixed(category.name, 20), style, h, offset);
        }
    }
    end_panel_segment(segment);

    // The application's half.
    z = open_subwindow(7);
    begin_panel_segment(9, segment);
    PWBOXD(0.0F, z.w, 0.0F, z.h, 1, kBackground, kLight, kDark);
    SETCOL(kText);
    h = z.h / 35.0F;
    PNLCSZ(2.5F);
    kiro::SOFCHA(1);
    // Rows and offset start afresh, since this half has its own sub-window; the first half's
    // separators must not shift it.
    offset = 0.0F;
    r = 1;
    const int dimming = dim ? 32 : 0;
    for (std::size_t k = 0; k < s.buttons.size(); ++k) {
        const Button& b = s.buttons[k];
        const int entry = static_cast<int>(k) + 1;
        // Kinds that are not listed use up no row, so the hidden half of a switch leaves no gap.
        switch (b.kind) {
        case 3:
        case 5:
            group_entry(b.code, entry, r++, b.label, 2 + dimming, h, offset);
            break;
        case 6:
            group_entry(b.code, entry, r++, b.label, 3 + dimming, h, offset);
            break;
        case 4:
            PWSEPL(r - 1, h, offset);
            break;
        case 8:
            PWSEPL(r - 1, h, offset);
            PWENTR(r++, b.label, 8, 36, h, offset);
            break;
        case 7:
            PWENTR(r++, b.label, 8, 36, h, offset);
            break;
        default:
            break;
        }
    }
    end_panel_segment(segment);

    // Undoes the SELBUF at the start, so that drawing after the panel goes to the picture's buffer
    // again.
    if (s.picture_buffer != 0)
        kiro::SELBUF(s.picture_buffer);
    kiro::SELDWI(3);
}
