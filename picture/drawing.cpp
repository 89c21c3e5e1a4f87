// Drawing in the viewports: lines and element polygons from model points,
// labels next to the last point, character sizes in millimetres, the slot
// frames, the global axis symbol and the sizes of the picture items.

#include "picture/state.h"

#include "foundation/messages/zantip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ylda {
namespace {

using detail::state;
using Point = std::array<float, 3>;

std::size_t at(int n) { return static_cast<std::size_t>(n - 1); }

bool drawn(int slot) { return IGVFLG(slot, 1) != 0; }

Point transformed(int n, float x, float y, float z)
{
    const float p[3] = {x, y, z};
    Point q{};
    TRNPNT(transformation(n), p, q);
    return q;
}

std::array<float, 4> slot_rect(int n)
{
    std::array<float, 4> r{};
    SLTBOX(n, r);
    return r;
}

// Millimetres on the device in window units.
float window_units(float millimetres)
{
    std::array<float, 4> r{};
    GDVDAT(r);
    return r[3] > 0.0F ? millimetres * 0.001F / r[3] : 0.0F;
}

[[noreturn]] void stop(std::string_view routine)
{
    zantip::SYSERR(routine);
    throw std::logic_error("SYSERR returned");  // not reached: SYSERR ends the run
}

}  // namespace

std::string detail::text_end() { return std::string{static_cast<char>(kEscape), '.'}; }

bool detail::on_dummy_display()
{
    constexpr int kDummyDevice = 1;
    return kiro::current_device_code() == kDummyDevice;
}

bool detail::draws_nothing()
{
    return state().collect_only || (on_dummy_display() && kiro::hidden_collection() == 0);
}

bool detail::clip_to_slot(Point& a, const Point& b, std::span<const float, 4> rect, float tolerance, Point& q)
{
    // Both beyond one side: nothing to draw.
    const float xmin = rect[0], xmax = rect[1], ymin = rect[2], ymax = rect[3];
    if ((a[0] < xmin && b[0] < xmin) || (a[0] > xmax && b[0] > xmax) || (a[1] < ymin && b[1] < ymin) ||
        (a[1] > ymax && b[1] > ymax))
        return false;
    // The parameter range of the segment inside the rectangle.
    float t0 = 0.0F;
    float t1 = 1.0F;
    const float d[2] = {b[0] - a[0], b[1] - a[1]};
    const float lo[2] = {xmin, ymin};
    const float hi[2] = {xmax, ymax};
    for (int k = 0; k < 2; ++k) {
        if (std::fabs(d[k]) <= tolerance) {
            if (a[static_cast<std::size_t>(k)] < lo[k] || a[static_cast<std::size_t>(k)] > hi[k])
                return false;
            continue;
        }
        float ta = (lo[k] - a[static_cast<std::size_t>(k)]) / d[k];
        float tb = (hi[k] - a[static_cast<std::size_t>(k)]) / d[k];
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    }
    if (t0 > t1)
        return false;
    const Point start = a;
    for (std::size_t k = 0; k < 3; ++k) {
        const float dk = b[k] - start[k];
        a[k] = start[k] + t0 * dk;
        q[k] = start[k] + t1 * dk;
    }
    if (t1 >= 1.0F)
        q = b;
    return true;
}

void DRAWLN(std::span<const float, 3> p, int pen)
{
    auto& s = state();
    PBXADD(p[0], p[1], p[2]);
    const int n = s.current_viewport;
    if (!drawn(n))
        return;
    auto& v = s.viewports[at(n)];
    const Point q = transformed(n, p[0], p[1], p[2]);
    if (detail::draws_nothing()) {
        v.pen = q;
        return;
    }
    const bool sends_moves = drawn(1) || drawn(8);
    if (pen == 0) {
        v.pen = q;
        if (sends_moves)
            kiro::LINE3(q[0], q[1], q[2], 0);
        return;
    }
    if (v.follows == 0) {
        Point a = v.pen;
        Point end{};
        v.pen = q;
        if (!detail::clip_to_slot(a, q, slot_rect(n), clipping_tolerance(), end))
            return;
        kiro::LINE3(a[0], a[1], a[2], 0);
        kiro::LINE3(end[0], end[1], end[2], pen);
        return;
    }
    // A line that leaves the slot is clipped to it as on a zoomed slot, so
    // no model line runs over the frame or the title block; one inside it
    // is drawn from the pen point as it stands.
    const auto r = slot_rect(n);
    const auto inside = [&r](const Point& a) { return a[0] >= r[0] && a[0] <= r[1] && a[1] >= r[2] && a[1] <= r[3]; };
    if (!inside(v.pen) || !inside(q)) {
        Point a = v.pen;
        Point end{};
        v.pen = q;
        if (!detail::clip_to_slot(a, q, r, clipping_tolerance(), end))
            return;
        kiro::LINE3(a[0], a[1], a[2], 0);
        kiro::LINE3(end[0], end[1], end[2], pen);
        return;
    }
    if (!sends_moves)
        kiro::LINE3(v.pen[0], v.pen[1], v.pen[2], 0);
    v.pen = q;
    kiro::LINE3(q[0], q[1], q[2], pen);
}

void DRAWPL(std::span<const float> p, int n, int code, int fill_colour, int line_colour, int line_type, int style)
{
    auto& s = state();
    const int vp = s.current_viewport;
    if (!drawn(vp) || n < 1 || n > 30 || p.size() < static_cast<std::size_t>(3 * n))
        return;
    kiro::CLICTL(1);
    const int f = code / 2;
    const bool odd = code % 2 != 0;
    if (detail::draws_nothing()) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(3 * n); k += 3)
            PBXADD(p[k], p[k + 1], p[k + 2]);
        if (f != 0 && !(n == 3 || f == 1 || n == 4 || n == 6 || n == 8))
            stop("DRAWPL");
        if (f != 0 && fill_colour != 0)
            SETCOL(fill_colour);
        SETCOL(line_colour);
        if (piece_code() == 0)
            kiro::CLICTL(0);
        return;
    }
    std::array<Point, 30> q;  // the first n are the corners; the rest are never read
    float d = 0.0F;
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(3 * i);
        PBXADD(p[k], p[k + 1], p[k + 2]);
        q[static_cast<std::size_t>(i)] = transformed(vp, p[k], p[k + 1], p[k + 2]);
        const Point& a = q[static_cast<std::size_t>(i)];
        d = std::max(d, std::hypot(a[0] - q[0][0], a[1] - q[0][1], a[2] - q[0][2]));
    }
    d /= 1000.0F;

    auto polygon = [&](std::initializer_list<int> corners) {
        std::array<float, 30> x, y, z;  // the first m are the corners'; the rest are never read
        int m = 0;
        for (int c : corners) {
            const Point& a = q[at(c)];
            x[static_cast<std::size_t>(m)] = a[0];
            y[static_cast<std::size_t>(m)] = a[1];
            z[static_cast<std::size_t>(m)] = a[2];
            ++m;
        }
        kiro::POLY3(x, y, z, m, style);
    };
    if (f != 0) {
        if (fill_colour != 0)
            SETCOL(fill_colour);
        if (n == 3 || f == 1) {
            std::array<float, 30> x, y, z;  // the first n are the corners'; the rest are never read
            for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
                x[i] = q[i][0];
                y[i] = q[i][1];
                z[i] = q[i][2];
            }
            kiro::POLY3(x, y, z, n, style);
        } else if (n == 4) {
            polygon({1, 2, 3});
            polygon({1, 3, 4});
        } else if (n == 6 && !odd) {
            polygon({1, 2, 6});
            polygon({2, 4, 6});
            polygon({2, 3, 4});
            polygon({4, 5, 6});
        } else if (n == 6) {
            polygon({1, 3, 5});
        } else if (n == 8 && !odd) {
            polygon({1, 2, 8});
            polygon({2, 6, 8});
            polygon({2, 3, 4});
            polygon({2, 4, 6});
            polygon({4, 5, 6});
            polygon({6, 7, 8});
        } else if (n == 8) {
            polygon({1, 3, 5});
            polygon({1, 5, 7});
        } else {
            stop("DRAWPL");
        }
    }
    SETCOL(line_colour);
    // The outline, closed, a little in front of the fill.
    const int step = odd && n >= 5 ? 2 : 1;
    std::array<float, 31> x, y, z;  // the first m + 1 are the outline's; the rest are never read
    std::size_t m = 0;
    for (int i = 0; i < n; i += step, ++m) {
        x[m] = q[static_cast<std::size_t>(i)][0];
        y[m] = q[static_cast<std::size_t>(i)][1];
        z[m] = q[static_cast<std::size_t>(i)][2] + d;
    }
    x[m] = x[0];
    y[m] = y[0];
    z[m] = z[0];
    const std::span<const float> outline_x(x.data(), m + 1), outline_y(y.data(), m + 1), outline_z(z.data(), m + 1);
    kiro::POLYL3(outline_x, outline_y, outline_z, static_cast<int>(m + 1), line_type);
    if (piece_code() == 0)
        kiro::CLICTL(0);
}

void SETCSZ(float height)
{
    const float h = window_units(height) * device_size_factor();
    const float ch = h / GRATIO(2);
    const float cw = ch / 1.5F;
    kiro::CSIZES(cw, ch);
    SCRSIZ(1, cw);
    SCRSIZ(2, ch);
}

void PNLCSZ(float height)
{
    const float h = window_units(height) * device_size_factor();
    kiro::CSIZEL(0.7F, 0.7F);
    const float ch = h / 0.7F;
    kiro::CSIZES(0.7F * ch, ch);
}

float GRATIO(int i)
{
    if (i == 1)
        return 0.5F;
    if (i == 2)
        return 0.7F;
    stop("GRATIO");
}

void SCRSIZ(int i, float v)
{
    if (i != 1 && i != 2)
        stop("SCRSIZ");
    state().char_size[at(i)] = v;
}

float GCRSIZ(int i)
{
    if (i != 1 && i != 2)
        stop("GCRSIZ");
    return state().char_size[at(i)];
}

namespace {

// Whether the box of a text written at (x, y) lies strictly inside a slot,
// as the kernel measures it with its present character size, font and
// descent. The fit tests of the labels look at the pen point only; a label
// they let through can still reach past the top, or past a side by its
// offsets. Such a label is left out, so that no label runs over the slot's
// frame or the title block, on any device.
bool box_inside(float x, float y, const std::string& text, const std::array<float, 4>& r)
{
    float length = 0.0F;
    int lines = 0;
    kiro::DATCXC(text, length, lines);
    float xn = 0.0F;
    float yn = 0.0F;
    std::array<float, 4> xs{};
    std::array<float, 4> ys{};
    kiro::DATCBX(x, y, length, lines, xn, yn, xs, ys);
    for (std::size_t k = 0; k < 4; ++k)
        if (!(xs[k] > r[0] && xs[k] < r[1] && ys[k] > r[2] && ys[k] < r[3]))
            return false;
    return true;
}

// The fit of an n-character label at the slot's pen point. The tests use
// the character width against the top and the height against the right side
// and for the advance (labels laid out for characters turned on their side);
// then the box of the text as drawn must be inside too.
bool label_fits(const Point& p, const std::array<float, 4>& r, int n, const std::string& text)
{
    const float w = GCRSIZ(1);
    const float h = GCRSIZ(2);
    return p[1] < r[3] - w && p[1] > r[2] && p[0] > r[0] && p[0] < r[1] - static_cast<float>(n) * h &&
           box_inside(p[0], p[1], text, r);
}

}  // namespace

void LABTXT(float dx, float dy, float dz, std::string_view text, int n)
{
    if (n <= 0)
        return;
    auto& s = state();
    const float w = GCRSIZ(1);
    const float h = GCRSIZ(2);
    const float ox = window_units(dx);
    const float oy = window_units(dy);
    const float oz = window_units(dz);
    // Labels may carry names the user gave: the escape character must not
    // end or break them.
    const auto drawn_text = [text](int m) {
        return user_text(text.substr(0, static_cast<std::size_t>(m))) + detail::text_end();
    };
    for (int slot = 1; slot <= s.viewport_count; ++slot) {
        if (!drawn(slot))
            continue;
        Point& p = s.viewports[at(slot)].pen;
        const auto r = slot_rect(slot);
        if (!(p[1] < r[3] - w && p[1] > r[2] && p[0] > r[0] && p[0] < r[1] - h))
            continue;
        int m = std::min<int>(n, static_cast<int>(text.size()));
        while (m > 0 && !(p[0] < r[1] - static_cast<float>(m) * h && box_inside(p[0] + ox, p[1] + oy, drawn_text(m), r)))
            --m;
        if (m == 0)
            continue;
        if (!detail::draws_nothing()) {
            kiro::LINE3(p[0] + ox, p[1] + oy, p[2] + oz, 0);
            kiro::CHARC(drawn_text(m));
        }
        p[0] += ox + static_cast<float>(m) * h;
    }
}

void LABCHA(std::span<const int> codes, int n)
{
    auto& s = state();
    for (int slot = 1; slot <= s.viewport_count; ++slot) {
        if (!drawn(slot))
            continue;
        Point& p = s.viewports[at(slot)].pen;
        std::string measured;
        for (int i = 0; i < n && static_cast<std::size_t>(i) < codes.size(); ++i)
            measured += static_cast<char>(codes[static_cast<std::size_t>(i)]);
        if (!label_fits(p, slot_rect(slot), n, user_text(measured) + detail::text_end()))
            continue;
        if (!detail::draws_nothing()) {
            kiro::LINE(p[0], p[1], 0);
            for (int i = 0; i < n && static_cast<std::size_t>(i) < codes.size(); ++i)
                kiro::CHARA(codes.subspan(static_cast<std::size_t>(i), 1), 1);
        }
        p[0] += GCRSIZ(2);
    }
}

void LABINT(int value, int n)
{
    auto& s = state();
    for (int slot = 1; slot <= s.viewport_count; ++slot) {
        if (!drawn(slot))
            continue;
        Point& p = s.viewports[at(slot)].pen;
        // The field of n characters the number is drawn in.
        if (!label_fits(p, slot_rect(slot), n,
                        std::string(static_cast<std::size_t>(std::max(n, 0)), '0') + detail::text_end()))
            continue;
        if (!detail::draws_nothing()) {
            kiro::LINE(p[0], p[1], 0);
            kiro::CHARI(value, n);
        }
        p[0] += static_cast<float>(n) * GCRSIZ(2);
    }
}

void AXLAB(int i)
{
    if (i < 1 || i > 3) {
        PICMSG(-1003);
        stop("AXLAB");
    }
    kiro::CHARC(std::string(1, static_cast<char>('X' + i - 1)) + detail::text_end());
}

void DRWFRM()
{
    auto& s = state();
    SETCOL(ICLITM(5));
    const int type = IGLTYP(5);
    for (int slot = 1; slot <= s.viewport_count; ++slot) {
        if (!drawn(slot))
            continue;
        const auto r = slot_rect(slot);
        kiro::LINE(r[0], r[2], 0);
        kiro::LINE(r[0], r[3], type);
        kiro::LINE(r[1], r[3], type);
        kiro::LINE(r[1], r[2], type);
        kiro::LINE(r[0], r[2], type);
    }
}

void CMPANC()
{
    auto& s = state();
    for (int slot = 1; slot <= kViewportSlots; ++slot) {
        const auto r = slot_rect(slot);
        Point& p = s.viewports[at(slot)].pen;
        p[0] = r[0] + 0.06F * (r[1] - r[0]);
        p[1] = r[2] + 0.06F * (r[3] - r[2]);
    }
}

void DRWAXS()
{
    auto& s = state();
    SETCOL(ICLITM(6));
    const float length = window_units(GSYSIZ(6));
    for (int d = 1; d <= s.viewport_count; ++d) {
        if (!drawn(d))
            continue;
        const float l = d > 3 ? length * 0.6F : length;
        const Point o = s.viewports[at(d)].pen;
        const Matrix& v = viewing_matrix(d);
        for (int e = 1; e <= 3; ++e) {
            const float ax = v[static_cast<std::size_t>((e - 1) * 4)];
            const float ay = v[static_cast<std::size_t>((e - 1) * 4 + 1)];
            kiro::LINE(o[0], o[1], 0);
            kiro::LINE(o[0] + l * ax, o[1] + l * ay, 1);
            kiro::LINE(o[0] + 1.05F * l * ax, o[1] + 1.05F * l * ay, 0);
            SETCSZ(GSYSIZ(5));
            AXLAB(e);
        }
    }
}

void GDVDAT(std::span<float, 4> r)
{
    std::array<int, 1> none{};
    detail::describe(none, 0, r, 4);
}

void GDVSIZ(float& r1, float& r2, float& r4, float& r5, float& r7)
{
    std::array<int, 1> none{};
    std::array<float, 7> r{};
    detail::describe(none, 0, r, 7);
    r1 = r[0];
    r2 = r[1];
    r4 = r[3];
    r5 = r[4];
    r7 = r[6];
}

detail::WindowSize detail::window_size()
{
    float r1 = 0.0F;
    float r2 = 0.0F;
    float r4 = 0.0F;
    float r5 = 0.0F;
    float r7 = 0.0F;
    GDVSIZ(r1, r2, r4, r5, r7);
    return {r1, r2, r5, r7};
}

void SSYSIZ(int item, float size)
{
    if (item >= 1 && item <= kItems)
        state().item_sizes[at(item)] = size;
}

void PCKTXT(int mode, std::string_view before, std::string_view after)
{
    auto& s = state();
    auto fixed = [](std::string_view t) {
        std::string out(t.substr(0, std::min<std::size_t>(t.size(), 8)));
        out.resize(8, ' ');
        return out;
    };
    s.pick_wrap = mode != 0 ? 1 : 0;
    s.pick_before = mode != 0 ? fixed(before) : std::string(8, ' ');
    s.pick_after = mode != 0 ? fixed(after) : std::string(8, ' ');
}

PickWrap pick_wrap()
{
    const auto& s = state();
    return {s.pick_wrap, s.pick_before, s.pick_after};
}

std::array<float, 3> pen_point(int slot)
{
    if (slot < 1 || slot > kViewportSlots)
        return {};
    return state().viewports[at(slot)].pen;
}

void set_pen_point(int slot, std::span<const float, 3> p)
{
    if (slot >= 1 && slot <= kViewportSlots)
        state().viewports[at(slot)].pen = {p[0], p[1], p[2]};
}

}  // namespace ylda
