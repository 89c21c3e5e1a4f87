// Hidden-line set-up and completion of a picture, and zooming a viewport to
// a rectangle given by two corners, typed or located.

#include "picture/ylda.h"
#include "picture/state.h"

#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "graphics/hidden/hlhs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using ylda::Matrix;
using ylda::detail::DeviceSlot;
using ylda::detail::State;
using ylda::detail::screen_flag;
using ylda::detail::state;
using ylda::detail::table_current;

constexpr int kDummy = 101;
constexpr int kWindow = 72;
constexpr int kPictureWindow = 3;
constexpr int kFirstListWindow = 8;  // the window of pick list 1
constexpr int kLocator = 211;
constexpr int kPointerTool = 901;
constexpr int kRefreshTool = 902;
constexpr int kZoomFrameItem = 7;

constexpr std::size_t at(int row, int column)  // 1-based, by columns
{
    return static_cast<std::size_t>((column - 1) * 4 + (row - 1));
}

bool open_and_current()
{
    const auto& slots = state().slots;
    return std::any_of(slots.begin(), slots.end(), [](const DeviceSlot& s) { return s.state == 3; });
}

// Collection goes to the dummy device unless the picture is drawn with
// interaction in the graphics window itself.
bool collects_on_dummy()
{
    const DeviceSlot* slot = table_current();
    return !(state().interaction != 0 && slot != nullptr && slot->screen != 0);
}


void tool_words(int tool, int first, int second)
{
    const std::array<int, 2> words{first, second};
    kiro::ECHTOL(tool, words, 2, {}, 0);
}

void locator_echo(int echo)
{
    const std::array<int, 1> words{echo};
    kiro::ECHTOL(kLocator, words, 1, {}, 0);
}

void message(int number, int severity)
{
    ylda::PICMSG(number);
    zantip::MSGUSE(severity);
}

std::array<float, 4> rect_of(int n)
{
    std::array<float, 4> r{};
    ylda::SLTBOX(n, r);
    return r;
}

bool drawn(int slot) { return ylda::IGVFLG(slot, 1) != 0; }

// Maps the rectangle's centre to the slot centre (zoom in), or the slot
// centre to the rectangle's centre (zoom out), scaling by m about it.
void zoom_slot(int n, float m, std::array<float, 2> fraction, bool in)
{
    State& s = state();
    auto& v = s.viewports[static_cast<std::size_t>(n - 1)];
    const std::array<float, 4> r = rect_of(n);
    const std::array<float, 2> slot_centre{(r[0] + r[1]) / 2.0F, (r[2] + r[3]) / 2.0F};
    const std::array<float, 2> centre{r[0] + fraction[0] * (r[1] - r[0]), r[2] + fraction[1] * (r[3] - r[2])};
    const std::array<float, 2> from = in ? centre : slot_centre;
    const std::array<float, 2> to = in ? slot_centre : centre;
    v.scale *= m;
    Matrix& t = v.transform;
    t[at(1, 4)] -= from[0];
    t[at(2, 4)] -= from[1];
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            t[at(i, j)] *= m;
    t[at(1, 4)] += to[0];
    t[at(2, 4)] += to[1];
}

// The model point that transformation t puts at window point (x, y, 0):
// the 3 x 3 part is a rotation times a scale, so its inverse is its
// transpose over the scale squared.
std::array<float, 3> model_point(const Matrix& t, float x, float y)
{
    float k2 = 0.0F;
    for (int j = 1; j <= 3; ++j)
        k2 += t[at(1, j)] * t[at(1, j)];
    std::array<float, 3> p{};
    if (k2 <= 0.0F)
        return p;
    const std::array<float, 3> d{x - t[at(1, 4)], y - t[at(2, 4)], -t[at(3, 4)]};
    for (int j = 1; j <= 3; ++j)
        p[static_cast<std::size_t>(j - 1)] = (t[at(1, j)] * d[0] + t[at(2, j)] * d[1] + t[at(3, j)] * d[2]) / k2;
    return p;
}

// The graphics window's sub-windows that take input now: those laid out,
// and the pick-list windows shown. The others do not exist, or stay out of
// the input list when the zoom gives input back.
std::vector<int> windows_taking_input()
{
    const State& s = state();
    std::vector<int> windows;
    for (int w = 1; w <= s.highest_subwindow; ++w)
        if (s.defined[static_cast<std::size_t>(w - 1)])
            windows.push_back(w);
    for (std::size_t k = 0; k < s.pick_lists.size(); ++k)
        if (s.pick_lists[k].state == 3)
            windows.push_back(kFirstListWindow + static_cast<int>(k));
    return windows;
}

}  // namespace

void ylda::SETHID(int v) { state().hidden = v != 0 ? 1 : 0; }
int ylda::IGHID() { return state().hidden; }
void ylda::SETFIL(int v) { state().filled = v != 0 ? 1 : 0; }
int ylda::IGFIL() { return state().filled; }

void ylda::HIDMOD(int hidden, int filled, int colour, int& mode, int& option)
{
    const int c = colour != 0 ? 1 : 0;
    mode = hidden == 0 ? c + 2 * (filled != 0 ? 1 : 0) : 4 + c;
    std::array<int, 16> ints{};
    std::array<float, 1> reals{};
    detail::describe(ints, 16, reals, 0);
    const bool fills = filled != 0 && ints[15] > 1;
    option = fills ? 1 : 3;
    state().hidden_options = {0, fills ? 0 : 99, 2};
}

void ylda::BGNHID(int hidden)
{
    State& s = state();
    s.collecting = hidden != 0;
    // A picture drawn on the dummy display shows nothing, so its faces and
    // lines are neither collected nor resolved: it is drawn as without
    // hidden lines, which keeps what later commands read of it (the picture
    // box, the pen points, the held legends). Without a collection it is
    // never split into pieces either. The piece after one that was split
    // without being resolved still belongs to a resolved picture, though
    // the dummy it was collected on is current.
    s.resolving = hidden != 0 && (s.resolving || !detail::on_dummy_display());
    if (hidden == 0) {
        hlhs::NITHID();
        hlhs::HIDCTL(0);
        return;
    }
    if (collects_on_dummy()) {
        SETDEV(kDummy);
        INIDEV();
    }
    kiro::BGNPIC(1);
    kiro::ENDPIC();
    hlhs::NITHID();
    if (!s.resolving)
        hlhs::HIDCTL(0);
}

void ylda::ENDHID(int device, int hidden)
{
    State& s = state();
    if (hidden == 0)
        return;
    s.collecting = false;
    if (collects_on_dummy()) {
        SETDEV(device);
        INIDEV();
    }
    kiro::BGNPIC(1);
    const std::array<int, 2> options{s.hidden_options[1], s.hidden_options[2]};
    // In a filled picture drawn in pieces, the lines at each piece's border
    // are drawn again after the last piece (the code whose every digit is
    // 4), over the fills of the pieces beside them.
    const long long piece = options[0] < 98 ? s.piece : 0;
    if (s.resolving) {
        if (piece != 0)
            hlhs::keep_border_lines(true);
        hlhs::INSHID(options, 2);
        bool last = piece != 0;
        for (long long c = piece; c != 0; c /= 5)
            last = last && c % 5 == 4;
        if (last) {
            hlhs::draw_border_lines();
            hlhs::keep_border_lines(false);
        }
        s.resolving = false;
    } else {
        // As a resolution leaves it: collection on, which the kernel's
        // clipping of lines that only touch the window reads.
        hlhs::HIDCTL(1);
    }
    kiro::ENDPIC();
    if (screen_flag() != 0 && s.window_open != 0) {
        // The picture sub-window is cleared without its refresh, which would
        // draw the collected picture again. A window opened bare, without
        // the pick interface's sub-windows, collected on the dummy device
        // and has nothing to clear.
        tool_words(kRefreshTool, kPictureWindow, 0);
        kiro::CLRDWI(kPictureWindow);
        tool_words(kRefreshTool, kPictureWindow, 1);
        detail::clear_recorder();
    }
    s.next_segment = 100;
}

int ylda::INSWIN(std::span<const float, 3> box_min, std::span<const float, 3> box_max)
{
    bool any = false;
    float x0 = 0.0F, x1 = 0.0F, y0 = 0.0F, y1 = 0.0F;
    for (int n = 1; n <= kViewportSlots; ++n) {
        if (!drawn(n))
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            const std::array<float, 3> p{(corner & 4) == 0 ? box_max[0] : box_min[0],
                                         (corner & 2) == 0 ? box_max[1] : box_min[1],
                                         (corner & 1) == 0 ? box_max[2] : box_min[2]};
            std::array<float, 3> q{};
            TRNPNT(transformation(n), p, q);
            if (!any) {
                x0 = x1 = q[0];
                y0 = y1 = q[1];
                any = true;
            }
            x0 = std::min(x0, q[0]);
            x1 = std::max(x1, q[0]);
            y0 = std::min(y0, q[1]);
            y1 = std::max(y1, q[1]);
        }
    }
    if (!any)
        return 0;
    std::array<float, 6> w{};
    kiro::DATWIN(w);
    return x1 >= w[0] && x0 <= w[1] && y1 >= w[2] && y0 <= w[3] ? 1 : 0;
}

void ylda::ZOMINP(int mode, int& ierr)
{
    State& s = state();
    ierr = 0;
    if (!open_and_current()) {
        message(-1011, 3);
        ierr = -4;
        return;
    }
    const bool command = mode == 1 || mode == 2;
    const bool in = mode == 1 || mode == 3;
    // The device itself says whether it has input tools: the module's
    // interactive flag stays 0 once the segment recorder has been opened.
    std::array<int, 2> tools{};
    std::array<float, 1> unused{};
    detail::describe(tools, 2, unused, 0);
    const bool locator = tools[1] > 0;
    if (!command && (!locator || picture_box_empty())) {
        // A View button without a locator, or before anything was drawn:
        // nothing can give the corners, or nothing is there to zoom into.
        message(-1011, 3);
        ierr = -4;
        return;
    }
    std::array<float, 2> keyboard{};
    GTXPOS(keyboard);
    const bool window_input = s.interaction != 0 && kiro::current_device_code() == kWindow;
    const std::vector<int> taking_input = window_input ? windows_taking_input() : std::vector<int>{};
    for (int w : taking_input)
        if (w != kPictureWindow)
            kiro::INPDWI(w, 0);
    auto finish = [&] {
        for (int w : taking_input)
            kiro::INPDWI(w, 1);
    };

    std::array<float, 2> p1{};
    std::array<float, 2> p2{};
    // A refused box takes answers out of the command log: two (its second
    // corner) when typed; all four when located, so that the log keeps no
    // corner of a box that was not used, and its replay ends the command
    // where this run ended it.
    int refused_answers = 2;
    // Without a locator the corners are read as typed values, as from a
    // command file: there is no point to take them from.
    if (command && (!vestul::TRMINP() || !locator)) {
        constexpr std::string_view kPrompts[] = {"X coordinate of first position", "Y coordinate of first position",
                                                 "X coordinate of second position", "Y coordinate of second position"};
        float* values[] = {&p1[0], &p1[1], &p2[0], &p2[1]};
        for (std::size_t i = 0; i < 4; ++i) {
            vestul::NXTREA(*values[i], 0.0F, kPrompts[i]);
            if (vestul::TRMNAT()) {
                finish();
                ierr = -5;
                return;
            }
        }
    } else {
        // A command typed in the graphics window takes its corners from the
        // picture, whatever followed it on the line: the prompt line says so.
        if (command && window_input)
            PWTYPL(s.block.line, "drag a box in the picture", "", 0, 2);
        tool_words(kLocator, 31, 0);
        tool_words(kPointerTool, kPictureWindow, 2);
        const bool given = ZOMBOX(p1, p2);
        tool_words(kPointerTool, kPictureWindow, 5);
        if (!given) {
            TXTPOS(keyboard, 0);
            finish();
            ierr = -5;
            return;
        }
        if (command) {
            // The located corners go into the command log as if typed, so
            // that the log replays without a locator; the zoom takes them
            // as the log holds them, so that its replay (a run without a
            // window) zooms to the same view to the last bit.
            for (float* v : {&p1[0], &p1[1], &p2[0], &p2[1]}) {
                std::string field(24, ' ');
                int length = 0;
                wimpel::REATXT(*v, "R", "P", 0, field, 24, length);
                vestul::PUTPAR(field);
                int status = 0;
                const float logged = vestul::TXTREA(wimpel::trimmed(field), status);
                if (status == 0)
                    *v = logged;
            }
            refused_answers = 4;
        }
    }

    int k1 = 0;
    int k2 = 0;
    std::array<float, 2> q1{};
    std::array<float, 2> q2{};
    FNDSLT(p1, p2, k1, q1, k2, q2);
    if (k1 == 0 || k2 == 0 || k1 != k2) {
        TXTPOS(keyboard, 0);
        const bool outside = k1 == 0 || k2 == 0;
        message(outside ? -1010 : -1005, 3);
        ierr = outside ? -1 : -2;
        if (command)
            vestul::NEWTRY(refused_answers);
        finish();
        return;
    }
    float w = 0.0F;
    float h = 0.0F;
    ZOMCHK(p1, p2, w, h, ierr);
    if (ierr != 0) {
        if (command)
            vestul::NEWTRY(refused_answers);
        finish();
        return;
    }
    const int k = k1;
    const std::array<float, 4> r = rect_of(k);
    const float sw = r[1] - r[0];
    const float sh = r[3] - r[2];
    const float m = in ? std::min(sw / w, sh / h) : std::max(w / sw, h / sh);
    const std::array<float, 2> fraction{(q1[0] + q2[0]) / 2.0F, (q1[1] + q2[1]) / 2.0F};
    if (k == 1 || k == 3 || k == 7) {
        for (int n : {1, 3, 7}) {
            zoom_slot(n, m, fraction, in);
            STFSCL(n, 0);
        }
    } else {
        zoom_slot(k, m, fraction, in);
        STFSCL(k, 0);
    }
    STZOOM(1);
    TXTPOS(keyboard, 0);
    finish();
}

bool ylda::ZOMBOX(std::span<float, 2> p1, std::span<float, 2> p2)
{
    State& s = state();
    std::array<int, 4> ints{};
    std::array<float, 4> reals{};
    if (kiro::current_device_code() == kWindow) {
        for (;;) {
            locator_echo(8);
            kiro::REQLOC(kLocator, p2[0], p2[1]);
            kiro::REATOL(kLocator, {}, 0, reals, 4);
            p1[0] = reals[2];
            p1[1] = reals[3];
            locator_echo(5);
            int window = 0;
            kiro::READWI(window);
            if (window == kPictureWindow || s.interaction == 0)
                break;
        }
        const detail::WindowSize z = detail::window_size();
        if (std::fabs(p1[0] - p2[0]) > 2.0F * z.px || std::fabs(p1[1] - p2[1]) > 2.0F * z.py)
            return true;
    } else {
        const std::array<int, 2> tools{kLocator, -1};
        if (kiro::INWAIT(-1.0F, tools, ints, 4, reals, 4) <= 0)
            return false;
        p1[0] = reals[0];
        p1[1] = reals[1];
    }
    // One point only: a cross through it, and the second corner from the
    // next locator event.
    kiro::BGNPIC(1);
    kiro::BGNTRN();
    kiro::IDEN();
    kiro::LINE(p1[0], 0.0F, 0);
    kiro::LINE(p1[0], 1.0F, 4);
    kiro::LINE(0.0F, p1[1], 0);
    kiro::LINE(1.0F, p1[1], 4);
    kiro::ENDTRN();
    kiro::ENDPIC();
    const std::array<int, 2> tools{kLocator, -1};
    if (kiro::INWAIT(-1.0F, tools, ints, 4, reals, 4) <= 0)
        return false;
    p2[0] = reals[0];
    p2[1] = reals[1];
    return true;
}

void ylda::FNDSLT(std::span<const float, 2> p1, std::span<const float, 2> p2, int& k1, std::span<float, 2> q1, int& k2,
                  std::span<float, 2> q2)
{
    auto find = [](std::span<const float, 2> p, int& k, std::span<float, 2> q) {
        k = 0;
        q[0] = q[1] = 0.0F;
        for (int n = 1; n <= IGNVP(); ++n) {
            if (!drawn(n))
                continue;
            const std::array<float, 4> r = rect_of(n);
            if (p[0] < r[0] || p[0] > r[1] || p[1] < r[2] || p[1] > r[3])
                continue;
            k = n;
            q[0] = r[1] > r[0] ? (p[0] - r[0]) / (r[1] - r[0]) : 0.0F;
            q[1] = r[3] > r[2] ? (p[1] - r[2]) / (r[3] - r[2]) : 0.0F;
            return;
        }
    };
    find(p1, k1, q1);
    find(p2, k2, q2);
}

void ylda::ZOMCHK(std::span<const float, 2> p1, std::span<const float, 2> p2, float& w, float& h, int& ierr)
{
    ierr = 0;
    w = std::fabs(p2[0] - p1[0]);
    h = std::fabs(p2[1] - p1[1]);
    const float tolerance = margin_tolerance();
    if (w <= tolerance && h <= tolerance) {
        message(-1006, 2);
        ierr = -3;
        return;
    }
    w = h = std::max(w, h);
}

void ylda::ZOMFRM()
{
    if (!drawn(2) && !drawn(9))
        return;
    const int a = drawn(2) ? 2 : 9;
    const int b = a + 1;
    float sa = 0.0F;
    float sb = 0.0F;
    GETSCL(a, sa);
    GETSCL(b, sb);
    if (sb == 0.0F)
        return;
    const float f = sa / sb;
    if (f >= 1.0F)
        return;
    const std::array<float, 4> rb = rect_of(b);
    const std::array<float, 3> shown = model_point(transformation(b), (rb[0] + rb[1]) / 2.0F, (rb[2] + rb[3]) / 2.0F);
    std::array<float, 3> c{};
    TRNPNT(transformation(a), shown, c);
    const float hw = (rb[1] - rb[0]) * f / 2.0F;
    const float hh = (rb[3] - rb[2]) * f / 2.0F;
    const std::array<std::array<float, 2>, 5> corners{{{c[0] - hw, c[1] - hh},
                                                       {c[0] + hw, c[1] - hh},
                                                       {c[0] + hw, c[1] + hh},
                                                       {c[0] - hw, c[1] + hh},
                                                       {c[0] - hw, c[1] - hh}}};
    const std::array<float, 4> ra = rect_of(a);
    const int line_type = IGLTYP(kZoomFrameItem);
    kiro::BGNPIC(1);
    SETCOL(ICLITM(kZoomFrameItem));
    for (std::size_t i = 0; i < 4; ++i) {
        std::array<float, 3> from{corners[i][0], corners[i][1], 0.0F};
        const std::array<float, 3> to{corners[i + 1][0], corners[i + 1][1], 0.0F};
        std::array<float, 3> q{};
        int status = 0;
        SLTCLP(from, to, ra, clipping_tolerance(), q, status);
        if (status == -1)
            continue;
        kiro::LINE(from[0], from[1], 0);
        kiro::LINE(q[0], q[1], line_type);
    }
    kiro::ENDPIC();
}

void ylda::SLTCLP(std::span<float, 3> a, std::span<const float, 3> b, std::span<const float, 4> rect, float tolerance,
                  std::span<float, 3> q, int& status)
{
    auto inside = [&](float x, float y) { return x >= rect[0] && x <= rect[1] && y >= rect[2] && y <= rect[3]; };
    const bool ends_outside = !inside(a[0], a[1]) && !inside(b[0], b[1]);
    std::array<float, 3> from{a[0], a[1], a[2]};
    const std::array<float, 3> to{b[0], b[1], b[2]};
    std::array<float, 3> end{};
    status = -1;
    if (!detail::clip_to_slot(from, to, rect, tolerance, end))
        return;
    // A segment from outside to outside that meets the rectangle in one
    // point only touches it: there is nothing to draw.
    if (ends_outside && std::hypot(end[0] - from[0], end[1] - from[1]) <= tolerance)
        return;
    std::copy(from.begin(), from.end(), a.begin());
    std::copy(end.begin(), end.end(), q.begin());
    status = 0;
}
