// Colour numbers and device colour indexes, picture item colours, the legend.

#include "picture/ylda.h"
#include "picture/state.h"

#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using ylda::detail::State;
using ylda::detail::state;

constexpr int kForeground = 19;
constexpr int kBackground = 21;
constexpr std::array<int, 15> kLegendColours{5, 8, 11, 14, 2, 4, 7, 10, 13, 1, 6, 9, 12, 15, 3};

// A table of one pen (a plot in grey) would draw every class of a legend
// black. It gives the legend's fifteen colours grey levels of their own
// instead: colour numbers kLegendGrey + 1 .. + 15, on device indexes 18 to
// 32 (those a colour table gives colours 1 to 15), from black to a grey
// still seen on white, neighbours far apart.
constexpr int kLegendGrey = 100;
constexpr std::array<float, 15> kLegendGreyLevels{0.0F,  0.5F, 0.25F, 0.72F, 0.12F, 0.62F, 0.37F, 0.06F,
                                                  0.56F, 0.3F, 0.78F, 0.18F, 0.44F, 0.67F, 0.82F};

int& index_of(int colour) { return state().index[static_cast<std::size_t>(colour - 1)]; }

bool valid(int colour) { return colour >= 1 && colour <= ylda::kColours; }

void define(int index, int colour)
{
    const auto& c = state().colours[static_cast<std::size_t>(colour - 1)];
    const std::array<float, 1> h{c.hue};
    const std::array<float, 1> l{c.lightness};
    const std::array<float, 1> s{c.saturation};
    kiro::COTHLS(index, h, l, s, 1);
}

int usable_colours()
{
    const State& s = state();
    return s.current >= 1 ? s.slots[static_cast<std::size_t>(s.current - 1)].colours : 0;
}

std::string trimmed(std::string_view text) { return std::string(wimpel::trimmed(text)); }

std::string end_mark() { return std::string{static_cast<char>(ylda::kEscape), '.'}; }

// The colour a legend entry at position p (from 1) draws with: its own, or
// in a table with legend greys its position's grey.
int legend_colour(int p, int colour)
{
    if (colour == kForeground || !state().legend_greys)
        return colour;
    return kLegendGrey + (p - 1) % 15 + 1;
}

}  // namespace

int ylda::ICLITM(int item)
{
    if (item < 1 || item > kItems)
        return kForeground;
    return state().item_colours[static_cast<std::size_t>(item - 1)];
}

void ylda::SETICL(int item, int colour)
{
    if (item >= 1 && item <= kItems)
        state().item_colours[static_cast<std::size_t>(item - 1)] = colour;
}

int ylda::colour_index(int colour) { return colour >= 1 && colour <= 127 ? index_of(colour) : -1; }

void ylda::SETCOL(int colour)
{
    State& s = state();
    if (colour == kBackground) {
        kiro::COTIND(0);
        return;
    }
    if (colour < 1 || colour > 127) {
        PICMSG(-2010);
        zantip::MSGINT(colour);
        zantip::MSGUSE(2);
        return;
    }
    int index = index_of(colour);
    if (index == -1) {
        const int usable = usable_colours();
        if (s.next < usable && valid(colour)) {
            ++s.next;
            define(s.next, colour);
            index_of(colour) = s.next;
            index = s.next;
        } else {
            index = usable;
            const int first = (colour - 1) / 3 * 3 + 1;
            for (int c = first; c < first + 3 && c <= 127; ++c)
                if (index_of(c) != -1) {
                    index = index_of(c);
                    break;
                }
        }
    }
    kiro::COTIND(index);
}

void ylda::ICLTAB(int define_flag, int kind)
{
    State& s = state();
    auto& t = s.index;
    switch (kind) {
    case 1:
        t.fill(-1);
        index_of(kForeground) = 1;
        index_of(kBackground) = 0;
        s.next = 1;
        break;
    case 2:
    case 3:
    case 8:
        t.fill(-1);
        for (int i = 1; i <= kColours; ++i)
            index_of(i) = 17 + i;
        index_of(kForeground) = 1;
        index_of(20) = 36;
        index_of(kBackground) = 0;
        s.next = 26;
        break;
    case 4:
        t.fill(-1);
        for (int i = 1; i <= kColours; ++i)
            index_of(i) = 1;
        index_of(kBackground) = 0;
        for (int p = 1; p <= 15; ++p)
            index_of(kLegendGrey + p) = 17 + p;
        s.next = 1;
        break;
    case 5:
        t.fill(0);
        index_of(kBackground) = 1;
        s.next = 1;
        break;
    case 6:
        std::swap(index_of(kForeground), index_of(kBackground));
        break;
    case 7: {
        t.fill(-1);
        constexpr std::array<int, 21> pens{4, 4, 4, 4, 4, 4, 8, 3, 9, 7, 7, 7, 10, 11, 12, 13, 2, 14, 1, 15, 0};
        for (int i = 1; i <= 21; ++i)
            index_of(i) = pens[static_cast<std::size_t>(i - 1)];
        break;
    }
    default:
        zantip::SYSERR("ICLTAB");
    }
    if (kind != 6)
        s.legend_greys = kind == 4;
    if (kind == 8 || define_flag == 0)
        return;
    for (int c = 1; c <= kColours; ++c)
        if (index_of(c) > 7)
            define(index_of(c), c);
    if (kind == 4) {
        const std::array<float, 15> no_hue{};
        kiro::COTHLS(18, no_hue, kLegendGreyLevels, no_hue, 15);
    }
    // The two title-page colours: black where the device draws black on
    // white, else the logo's own.
    if (kind == 4 || kind == 5) {
        const std::array<float, 2> zero{0.0F, 0.0F};
        kiro::COTHLS(16, zero, zero, zero, 2);
    } else {
        LOGCOL(16, 17);
    }
}

void ylda::INILEG(int mode, float)
{
    State& s = state();
    for (auto& e : s.legend) {
        e.name = std::string(8, ' ');
        e.used = 0;
    }
    s.legend_count = 0;
    s.legend_mode = mode;
    // Positions past the fifteenth cycle the same colours, so that every
    // entry a legend can hold draws in a colour of the table.
    for (int p = 1; p < kLegendSize; ++p)
        s.legend[static_cast<std::size_t>(p - 1)].colour = kLegendColours[static_cast<std::size_t>((p - 1) % 15)];
    s.legend[kLegendSize - 1].colour = kForeground;
}

void ylda::SETLEG(std::span<const std::string> names, std::span<const int> codes, int n)
{
    State& s = state();
    n = std::clamp(n, 0, std::min({kLegendSize, static_cast<int>(names.size()), static_cast<int>(codes.size())}));
    s.legend_count = n;
    for (int i = 0; i < n; ++i) {
        auto& e = s.legend[static_cast<std::size_t>(i)];
        e.name = names[static_cast<std::size_t>(i)].substr(0, 8);
        e.name.resize(8, ' ');
        e.code = codes[static_cast<std::size_t>(i)];
    }
}

void ylda::GCLLEG(int code, int mode, int& colour, int& second)
{
    State& s = state();
    if (s.legend_mode == 0)
        return;
    for (int i = 0; i < s.legend_count; ++i) {
        auto& e = s.legend[static_cast<std::size_t>(i)];
        if (e.code != code)
            continue;
        e.used = 1;
        second = legend_colour(i + 1, e.colour);
        if (mode == 0)
            colour = second;
        return;
    }
    if (s.legend_mode != 1 || s.legend_count >= kLegendSize)
        return;
    const int p = ++s.legend_count;
    auto& e = s.legend[static_cast<std::size_t>(p - 1)];
    e.code = code;
    e.name = std::string(8, ' ');
    e.used = 1;
    second = legend_colour(p, e.colour);
    if (mode == 0)
        colour = second;
}

void ylda::HEDLAY()
{
    State& s = state();
    std::array<int, 1> ints{};
    std::array<float, 4> reals{};
    detail::describe(ints, 0, reals, 4);
    const float W = reals[0];
    const float H = reals[1];
    const float u = reals[3] != 0.0F ? 0.003F / reals[3] : 0.003F;  // 3 mm
    s.head_millimetre = reals[3] != 0.0F ? 0.001F / reals[3] : 0.001F;
    // A plot's page stands upright in its frame whatever picture area the
    // device describes (the neutral plot file's is a roll 45 times as long
    // as it is wide), so its legend takes the upright size: the same
    // millimetres in every plot format.
    if (W <= H || s.plot_flag != 0) {
        s.head_height = u / 0.5F;
    } else {
        if (kiro::current_device_code() >= 0)
            kiro::CSIZEL(0.7F, 0.7F);
        s.head_height = u * H / W / 0.7F;
    }
    s.head_width = 0.7F * s.head_height;
    s.head_right = W;
    s.head_top = H;
}

namespace {

// Draws a legend of the given table at the top right of the picture (of
// the drawing area on a plot).
void draw_legend(std::string_view title, const std::array<ylda::detail::LegendEntry, ylda::kLegendSize>& legend,
                 int count)
{
    State& s = state();
    // The layout follows the device drawn on, in a batch run as well as with
    // the window's interaction on.
    ylda::HEDLAY();
    kiro::CESCAP(ylda::kEscape);
    kiro::BGNTRN();
    kiro::IDEN();
    kiro::CSIZES(s.head_width, s.head_height);
    // A row on the screen is a 35th of the picture's height; on a plot it
    // is 8 mm of paper, with the spaces beside the texts in millimetres too.
    const bool paper = s.plot_flag != 0;
    const float r = paper ? 8.0F * s.head_millimetre : s.head_top / 35.0F;
    const float block_gap = paper ? 2.0F * s.head_millimetre : 0.01F;
    const float text_gap = paper ? 1.6F * s.head_millimetre : 0.008F;
    float x0 = s.head_right;
    float y0 = s.head_top - r;
    if (paper) {
        // On a plot the legend stands in the top right corner of the
        // drawing area, which the plot has made slot 1's box: the page's
        // picture area also holds the frame's margin and the title block.
        std::array<float, 4> area{};
        ylda::SLTBOX(1, area);
        x0 = area[1] - 0.25F * r;
        y0 = area[3] - r;
    }
    const std::string t = ylda::user_text(trimmed(title)) + end_mark();
    const std::string first = ylda::user_text(legend[0].name) + end_mark();
    float lt = 0.0F;
    float lf = 0.0F;
    int lines = 0;
    kiro::DATCXC(t, lt, lines);
    kiro::DATCXC(first, lf, lines);
    float xn = 0.0F;
    float yn = 0.0F;
    std::array<float, 4> xs{};
    std::array<float, 4> ys{};
    kiro::DATCBX(x0, y0, std::max(lt, lf), 1, xn, yn, xs, ys);
    const float left = std::min({xs[0], xs[1], xs[2], xs[3]});
    const float right = std::max({xs[0], xs[1], xs[2], xs[3]});
    const float d = -(right - left) - block_gap;
    const float square_left = left + d - 1.1F * r;

    kiro::LINE(x0 + d - text_gap, y0, 0);
    ylda::SETCOL(kForeground);
    kiro::CHARC(t);

    std::vector<int> rows;
    // Position 32 is drawn last, once, also when the entries reach it.
    for (int p = 1; p <= std::min(count, ylda::kLegendSize - 1); ++p)
        if (legend[static_cast<std::size_t>(p - 1)].used != 0)
            rows.push_back(p);
    if (legend[ylda::kLegendSize - 1].used != 0)
        rows.push_back(ylda::kLegendSize);
    int k = 0;
    for (int p : rows) {
        ++k;
        const auto& e = legend[static_cast<std::size_t>(p - 1)];
        const float top = y0 - (static_cast<float>(k) - 0.5F) * r;
        const float bottom = y0 - (static_cast<float>(k) + 0.5F) * r;
        const std::array<float, 4> x{square_left, square_left + r, square_left + r, square_left};
        const std::array<float, 4> y{top, top, bottom, bottom};
        ylda::SETCOL(legend_colour(p, e.colour));
        kiro::POLY(x, y, 4, 1);
        kiro::LINE(square_left + r + text_gap, y0 - static_cast<float>(k) * r, 0);
        ylda::SETCOL(kForeground);
        kiro::CHARC(ylda::user_text(e.name) + end_mark());
    }
    kiro::ENDTRN();
}

}  // namespace

void ylda::DRWLEG(std::string_view title, int)
{
    State& s = state();
    if (!s.collecting && s.piece == 0) {
        draw_legend(title, s.legend, s.legend_count);
        return;
    }
    // In a hidden-line collection the legend's squares would be faces of
    // the picture and its lettering lost; in a piece it would be cut to the
    // piece. It is held, each piece adding the rows it coloured.
    auto held = std::find_if(s.held_legends.begin(), s.held_legends.end(),
                             [&](const detail::HeldLegend& h) { return h.title == title; });
    if (held == s.held_legends.end()) {
        s.held_legends.push_back(detail::HeldLegend{std::string(title), s.legend, s.legend_count});
        return;
    }
    held->count = std::max(held->count, s.legend_count);
    for (std::size_t p = 0; p < s.legend.size(); ++p) {
        const detail::LegendEntry& e = s.legend[p];
        if (e.used != 0 && held->legend[p].used == 0)
            held->legend[p] = e;
    }
}

void ylda::draw_held_legends()
{
    State& s = state();
    std::vector<detail::HeldLegend> held;
    held.swap(s.held_legends);
    if (held.empty())
        return;
    const long long piece = s.piece;
    s.piece = 0;
    PICWIN(1);
    for (const detail::HeldLegend& h : held) {
        kiro::BGNPIC(1);
        draw_legend(h.title, h.legend, h.count);
        kiro::ENDPIC();
    }
    s.piece = piece;
}

void ylda::set_plot_flag(int on) { state().plot_flag = on; }

std::string ylda::user_text(std::string_view text)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), static_cast<char>(kEscape), ' ');
    return out;
}

void ylda::CHGCOL(std::span<const std::string> items, std::span<const int> numbers, int n, int& chosen)
{
    chosen = 0;
    n = std::min({n, static_cast<int>(items.size()), static_cast<int>(numbers.size())});
    if (n <= 0)
        return;
    int index = 0;
    vestul::NXTALT(index, 1, "Change colour for", items, n);
    if (vestul::TRMNAT() || index < 1 || index > n)
        return;
    chosen = numbers[static_cast<std::size_t>(index - 1)];
    if (chosen <= 0)
        return;
    int colour = ICLITM(chosen);
    COLDLG(colour);
    if (colour > 0)
        SETICL(chosen, colour);
}

void ylda::COLDLG(int& colour)
{
    State& s = state();
    struct Group {
        std::string name;
        std::array<int, 4> members{};  // plain, dark, medium, light
    };
    std::vector<Group> groups;
    for (int c = 1; c <= kColours; ++c) {
        const auto& col = s.colours[static_cast<std::size_t>(c - 1)];
        if (col.shade < 0)
            continue;
        if (groups.empty() || groups.back().name != col.name)
            groups.push_back({col.name, {}});
        groups.back().members[static_cast<std::size_t>(col.shade)] = c;
    }
    int group = 1;
    int shade = 2;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::size_t k = 0; k < 4; ++k)
            if (groups[g].members[k] == colour) {
                group = static_cast<int>(g) + 1;
                shade = k == 0 ? 2 : static_cast<int>(k);
            }
    std::vector<std::string> names;
    for (const Group& g : groups) {
        std::string name = g.name;
        name.resize(16, ' ');
        names.push_back(name);
    }
    std::vector<int> ordinals(names.size(), 0);
    std::vector<int> attributes(names.size(), 0);
    int answer = 0;
    vestul::NXTALO(answer, group, 0, "Give colour name", names, ordinals, attributes, static_cast<int>(names.size()));
    if (vestul::TRMNAT() || answer < 1 || answer > static_cast<int>(groups.size())) {
        colour = 0;
        return;
    }
    const Group& g = groups[static_cast<std::size_t>(answer - 1)];
    if (g.members[0] != 0) {
        colour = g.members[0];
        return;
    }
    const std::array<std::string, 3> shades{"dark  ", "medium", "light "};
    int kind = 0;
    vestul::NXTALT(kind, shade, "Give colour type", shades, 3);
    if (vestul::TRMNAT() || kind < 1 || kind > 3) {
        colour = 0;
        return;
    }
    colour = g.members[static_cast<std::size_t>(kind)];
}
