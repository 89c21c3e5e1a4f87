// Viewport slots, viewing matrices, scales and picture pieces.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/messages/zantip.h"
#include "graphics/hidden/hlhs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

using ylda::Matrix;
using ylda::detail::State;
using ylda::detail::state;
using ylda::detail::Viewport;

constexpr std::size_t at(int row, int column)  // 1-based, by columns
{
    return static_cast<std::size_t>((column - 1) * 4 + (row - 1));
}

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix c{};
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            float sum = 0.0F;
            for (int k = 1; k <= 4; ++k)
                sum += a[at(i, k)] * b[at(k, j)];
            c[at(i, j)] = sum;
        }
    return c;
}

Matrix move(float x, float y, float z)
{
    Matrix m = ylda::detail::kIdentity;
    m[at(1, 4)] = x;
    m[at(2, 4)] = y;
    m[at(3, 4)] = z;
    return m;
}

Viewport& viewport(int n)
{
    return state().viewports[static_cast<std::size_t>(std::clamp(n, 1, ylda::kViewportSlots) - 1)];
}

std::array<float, 6>& slot_box(int n)
{
    return state().slot_boxes[static_cast<std::size_t>(std::clamp(n, 1, ylda::kViewportSlots) - 1)];
}

// A slot's box: x min, y min, 0, x max, y max, 0.
using Box = std::array<float, 6>;

float smaller_side(const Box& b) { return std::min(b[3] - b[0], b[4] - b[1]); }
float smaller_side(int n) { return smaller_side(slot_box(n)); }
float larger_side(const Box& b) { return std::max(b[3] - b[0], b[4] - b[1]); }

// The margin the slots are laid out with once slot 1 has the box b.
float margin_for(const Box& b) { return 0.001F * larger_side(b); }

// Slot n's box on a picture area of W x H window units, inset by margin e.
Box laid_out(float W, float H, float e, int n)
{
    // x minimum, y minimum, x maximum, y maximum
    const std::array<std::array<float, 4>, 7> boxes{{
        // clang-format off
        {W - H + e, e, W - e, H - e},
        {e, e, W / 2, W / 2},
        {W / 2, e, W - e, W / 2},
        {W - H, H / 2, W - H / 2, H - e},
        {W - H / 2, H / 2, W - e, H - e},
        {W - H, e, W - H / 2, H / 2},
        {W - H / 2, e, W - e, H / 2},
        // clang-format on
    }};
    const auto& b = boxes[static_cast<std::size_t>(n <= 7 ? n - 1 : n - 8)];
    return {b[0], b[1], 0.0F, b[2], b[3], 0.0F};
}

// Move(slot centre) . s . V . Move(-sphere centre): the view v at scale s
// in the slot of box b.
Matrix fitted(const Viewport& v, float s, const Box& b)
{
    Matrix scaled = v.view;
    for (int j = 1; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            scaled[at(i, j)] *= s;
    const Matrix centred = multiply(scaled, move(-v.centre[0], -v.centre[1], -v.centre[2]));
    return multiply(move((b[0] + b[3]) / 2.0F, (b[1] + b[4]) / 2.0F, 0.0F), centred);
}

void rebuild(int n)
{
    Viewport& v = viewport(n);
    v.transform = fitted(v, v.scale, slot_box(n));
}

void stop_division_by_zero(std::string_view routine)
{
    ylda::PICMSG(-1001);
    zantip::SYSERR(routine);
}

void cross(const std::array<float, 3>& a, const std::array<float, 3>& b, std::array<float, 3>& c)
{
    c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const std::array<float, 3>& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

}  // namespace

void ylda::SETVPT(std::span<const float> eyes, std::span<const int> up, int n)
{
    State& s = state();
    n = std::clamp(n, 1, kViewportSlots);
    s.rescale = 1;
    s.viewport_count = n;
    s.zoom = 0;
    for (int i = 1; i <= n; ++i) {
        viewport(i).follows = 1;
        std::array<float, 3> eye{1.0F, 1.0F, 1.0F};
        const std::size_t first = static_cast<std::size_t>(i - 1) * 3;
        if (first + 3 <= eyes.size())
            std::copy_n(eyes.begin() + static_cast<std::ptrdiff_t>(first), 3, eye.begin());
        const int axis = static_cast<std::size_t>(i - 1) < up.size() ? up[static_cast<std::size_t>(i - 1)] : 3;
        SEYDIR(i, eye, axis);
    }
}

void ylda::SEYDIR(int n, std::span<const float, 3> eye, int up)
{
    Viewport& v = viewport(n);
    std::copy(eye.begin(), eye.end(), v.eye.begin());
    AXONY(eye, state().margin, up, v.view);
    rebuild(n);
}

void ylda::GEYDIR(int n, std::span<float, 3> eye)
{
    const Viewport& v = viewport(n);
    std::copy(v.eye.begin(), v.eye.end(), eye.begin());
}

void ylda::AXONY(std::span<const float, 3> eye, float tolerance, int up, Matrix& m)
{
    // An eye whose squares leave the float range (components past about
    // 1.8E19, or all below 1E-19) is scaled by its largest component
    // before its length is taken, else the view turns or empties; any
    // other eye is normalised as it is, so its view keeps every bit.
    const std::array<float, 3> given{eye[0], eye[1], eye[2]};
    const float direct = length(given);
    const bool plain = std::isfinite(direct) && direct >= 1e-18F;
    const float largest = std::max({std::fabs(eye[0]), std::fabs(eye[1]), std::fabs(eye[2])});
    const bool finite = std::isfinite(eye[0]) && std::isfinite(eye[1]) && std::isfinite(eye[2]);
    const float scale = plain ? 1.0F : finite && largest > 0.0F ? largest : 0.0F;
    const std::array<float, 3> E = scale > 0.0F ? std::array<float, 3>{eye[0] / scale, eye[1] / scale, eye[2] / scale}
                                                : std::array<float, 3>{0.0F, 0.0F, 0.0F};
    const float scaled = plain ? direct : length(E);
    if (!(scale * scaled > tolerance)) {  // also a component that is no number
        PICMSG(-2001);
        zantip::MSGUSE(1);
        return;
    }
    const std::array<float, 3> e{E[0] / scaled, E[1] / scaled, E[2] / scaled};
    if (up == 0 || up < -3 || up > 3) {
        PICMSG(-2013);
        zantip::SYSERR("AXONY");
    }
    std::array<float, 3> u{};
    u[static_cast<std::size_t>(std::abs(up) - 1)] = up > 0 ? 1.0F : -1.0F;
    std::array<float, 3> x{};
    std::array<float, 3> y{};
    cross(u, e, x);
    const float lx = length(x);
    if (lx > tolerance) {
        for (float& c : x)
            c /= lx;
        cross(e, x, y);
    } else {
        const int a = std::abs(up);
        y = a == 3   ? std::array<float, 3>{0, 1, 0}
            : a == 2 ? std::array<float, 3>{1, 0, 0}
                     : std::array<float, 3>{0, 0, 1};
        if (up < 0)
            for (float& c : y)
                c = -c;
        cross(y, e, x);
    }
    for (int j = 1; j <= 3; ++j) {
        m[at(1, j)] = x[static_cast<std::size_t>(j - 1)];
        m[at(2, j)] = y[static_cast<std::size_t>(j - 1)];
        m[at(3, j)] = e[static_cast<std::size_t>(j - 1)];
    }
    m[at(4, 4)] = 1.0F;
}

void ylda::ROTMAT(int axis, float& angle, Rotation& r)
{
    angle = angle * std::numbers::pi_v<float> / 180.0F;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    auto el = [&r](int i, int j) -> float& { return r[static_cast<std::size_t>((j - 1) * 3 + (i - 1))]; };
    if (axis == 2) {
        el(1, 1) = el(3, 3) = c;
        el(1, 3) = s;
        el(3, 1) = -s;
    } else if (axis == 3) {
        el(1, 1) = el(2, 2) = c;
        el(1, 2) = -s;
        el(2, 1) = s;
    } else {
        el(2, 2) = el(3, 3) = c;
        el(2, 3) = -s;
        el(3, 2) = s;
    }
}

// R extended to 4 x 4 as a rotation: its (4, 4) element is 1, so the
// product keeps the view's last row and T(n) keeps the slot centre.
void ylda::ROTVPT(int n, const Rotation& r, int order)
{
    Matrix m = detail::kIdentity;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            m[at(i, j)] = r[static_cast<std::size_t>((j - 1) * 3 + (i - 1))];
    Viewport& v = viewport(n);
    v.view = order == 0 ? multiply(m, v.view) : multiply(v.view, m);
    rebuild(n);
}

void ylda::GSPHRE(int n, float& r, std::span<float, 3> centre)
{
    if (n < 1 || n > state().viewport_count)
        zantip::SYSERR("GSPHRE");
    const Viewport& v = viewport(n);
    r = v.radius;
    std::copy(v.centre.begin(), v.centre.end(), centre.begin());
}

int ylda::IGNVP() { return state().viewport_count; }

void ylda::GETSCL(int n, float& s) { s = viewport(n).scale; }

void ylda::SCLTRN(float r, std::span<const float, 3> centre, int n)
{
    State& s = state();
    if (n == 1) {
        if (s.zoom != 0) {
            for (int k : {1, 3, 7})
                viewport(k).follows = 1;
            s.zoom = 0;
        }
        Viewport& v = viewport(1);
        std::copy(centre.begin(), centre.end(), v.centre.begin());
        v.radius = r;
        if (v.follows == 1)
            CMPSCL(smaller_side(1), 1);
    } else {
        const Viewport& first = viewport(1);
        if (first.radius <= 0.0F)
            stop_division_by_zero("SCLTRN");
        Viewport& v = viewport(n);
        if (v.follows == 1)
            v.scale = smaller_side(n) / first.radius;
        v.centre = first.centre;
        v.radius = first.radius;
    }
    rebuild(n);
}

void ylda::CMPSCL(float size, int n)
{
    Viewport& v = viewport(n);
    if (v.radius <= 0.0F)
        stop_division_by_zero("CMPSCL");
    v.scale = size / v.radius;
    PSZSET();
}

void ylda::FITSCL()
{
    State& s = state();
    if (s.box_empty)
        return;
    const std::array<float, 3> centre{(s.box[0] + s.box[3]) / 2.0F, (s.box[1] + s.box[4]) / 2.0F,
                                      (s.box[2] + s.box[5]) / 2.0F};
    const std::array<float, 3> diagonal{s.box[3] - s.box[0], s.box[4] - s.box[1], s.box[5] - s.box[2]};
    const float r = 1.1F * length(diagonal);
    if (r <= 0.0F)
        return;
    for (int n = 1; n <= s.viewport_count; ++n) {
        viewport(n).follows = 1;
        SCLTRN(r, centre, n);
        viewport(n).follows = 0;
    }
    s.rescale = 0;
}

int ylda::IGRSC() { return state().rescale; }
void ylda::SETRSC(int v) { state().rescale = v; }
int ylda::IGZOOM() { return state().zoom; }
void ylda::STZOOM(int v) { state().zoom = v; }
void ylda::STFSCL(int n, int v) { viewport(n).follows = v; }
int ylda::IGFSCL(int n) { return viewport(n).follows; }

int ylda::IGVFLG(int slot, int kind)
{
    if (slot < 1 || slot > kViewportSlots || kind < 1 || kind > 2)
        return 0;
    return state().slot_flags[static_cast<std::size_t>(slot - 1)][static_cast<std::size_t>(kind - 1)];
}

void ylda::STVFLG(int slot, int kind, int v)
{
    if (slot < 1 || slot > kViewportSlots || kind < 1 || kind > 2)
        return;
    state().slot_flags[static_cast<std::size_t>(slot - 1)][static_cast<std::size_t>(kind - 1)] = v;
}

int ylda::IGLTYP(int item)
{
    if (item < 1 || item > 10)
        return 1;
    return state().item_line_types[static_cast<std::size_t>(item - 1)];
}

void ylda::CHKVPT(int&)
{
    State& s = state();
    for (int i = 1; i <= s.viewport_count; ++i)
        STVFLG(i, 1, IGVFLG(i, 2));
}

// The slots are laid out with the margin that their own slot 1 gives (a
// thousandth of its larger side), found from the start-up margin: a layout
// with the margin of the one before would change in the last bits with the
// number of layouts made so far, and so would every view fitted to it, and
// a graphics window lays its slots out more often than a run without one.
void ylda::SLTLAY()
{
    std::array<int, 1> ints{};
    std::array<float, 2> reals{};
    detail::describe(ints, 0, reals, 2);
    const float W = reals[0] > 3.0F ? 1.0F : reals[0];
    const float H = reals[1] > 3.0F ? 1.0F : reals[1];
    state().margin = detail::settled_margin(W, H);
    detail::lay_out_slots(W, H);
}

void ylda::detail::lay_out_slots(float W, float H)
{
    for (int n = 1; n <= kViewportSlots; ++n)
        slot_box(n) = laid_out(W, H, state().margin, n);
}

// Each step lays slot 1 out with the margin the step before gave; the
// margin is a thousandth of a side near 1, so two steps settle it to the
// last bit. The bound only guards against a float that flips between two
// values.
float ylda::detail::settled_margin(float W, float H)
{
    float e = kStartMargin;
    for (int step = 0; step < 8; ++step) {
        const float next = margin_for(laid_out(W, H, e, 1));
        if (next == e)
            break;
        e = next;
    }
    return e;
}

ylda::detail::PlotView ylda::detail::plot_view(int n)
{
    const Viewport& v = viewport(n);
    PlotView plot{v.scale, v.transform, {}};
    SLTBOX(n, plot.slot);
    if (v.follows == 0 || state().zoom != 0 || !(v.radius > 0.0F))
        return plot;
    const Box fit = laid_out(1.0F, 1.0F, kStartMargin, n);
    plot.scale = smaller_side(fit) / v.radius;
    plot.transform = fitted(v, plot.scale, fit);
    const Box mapped = laid_out(1.0F, 1.0F, settled_margin(1.0F, 1.0F), n);
    plot.slot = {mapped[0], mapped[3], mapped[1], mapped[4]};
    return plot;
}

void ylda::SLTBOX(int n, std::span<float, 4> rect)
{
    const auto& b = slot_box(n);
    rect[0] = b[0];
    rect[1] = b[3];
    rect[2] = b[1];
    rect[3] = b[4];
}

void ylda::SLTSET(std::span<const float, 4> rect, int n)
{
    slot_box(n) = {rect[0], rect[2], 0.0F, rect[1], rect[3], 0.0F};
}

std::array<float, 8> ylda::slot_outline(int n)
{
    const auto& b = slot_box(n);
    return {b[0], b[1], b[3], b[1], b[3], b[4], b[0], b[4]};
}

void ylda::SCLPIC()
{
    const auto& b = slot_box(1);
    const float d = larger_side(b);
    if (d <= 0.0F)
        stop_division_by_zero("SCLPIC");
    State& s = state();
    s.margin = margin_for(b);
    s.clipping = 1.0E-8F * d;
}

void ylda::PSZSET()
{
    State& s = state();
    s.picture_size = 1.0F;
    if (IGOPEN() != 0) {
        std::array<int, 1> ints{};
        std::array<float, 4> reals{};
        detail::describe(ints, 0, reals, 4);
        s.picture_size = reals[3] / FACONE();
    }
}

float ylda::PSZGET() { return state().picture_size; }
float ylda::FACONE() { return 1.0F; }

void ylda::TRNPNT(const Matrix& m, std::span<const float, 3> p, std::span<float, 3> q)
{
    for (int i = 1; i <= 3; ++i)
        q[static_cast<std::size_t>(i - 1)] = m[at(i, 1)] * p[0] + m[at(i, 2)] * p[1] + m[at(i, 3)] * p[2] + m[at(i, 4)];
}

void ylda::PBXADD(float x, float y, float z)
{
    State& s = state();
    if (s.box_empty) {
        s.box = {x, y, z, x, y, z};
        s.box_empty = false;
        return;
    }
    const std::array<float, 3> p{x, y, z};
    for (std::size_t i = 0; i < 3; ++i) {
        s.box[i] = std::min(s.box[i], p[i]);
        s.box[i + 3] = std::max(s.box[i + 3], p[i]);
    }
}

void ylda::NEWPIC()
{
    State& s = state();
    const int code = kiro::current_device_code();
    // The graphics window keeps its prompt line, panel and Select list while
    // it is open, picking on or off: only the picture is cleared.
    if (s.window_open != 0 && code == 72)
        kiro::CLRDWI(3);
    else if (code >= 0)
        kiro::CLRDEV(code, 0);
    if (s.interaction != 0)
        detail::clear_recorder();
    const int k = s.current;
    if (k >= 1 && s.slots[static_cast<std::size_t>(k - 1)].colour_kind == 1)
        ICLTAB(0, 1);
    s.next_segment = 100;
    detail::clear_pick_index();
    HEDLAY();
    int unused = 0;
    CHKVPT(unused);
    s.box_empty = true;
}

void ylda::NXTPCE(int reset, int split, int& end)
{
    State& s = state();
    end = 0;
    if (reset != 0) {
        // A picture begins: a legend held by one that ended early is not
        // drawn on it.
        s.piece = 0;
        s.resolving = false;
        s.held_legends.clear();
        hlhs::keep_border_lines(false);
        return;
    }
    if (split != 0) {
        int depth = 0;
        for (long long c = s.piece; c != 0; c /= 5)
            ++depth;
        if (depth < kMaxPieceDepth) {
            s.piece = 5 * s.piece + 1;
            return;
        }
        // The error recurs however small the piece: it is drawn as collected.
        zantip::MSGPUT("PICTURE TOO COMPLEX: PIECE DRAWN WITHOUT HIDDEN-LINE SPLIT");
        zantip::MSGUSE(2);
    }
    while (s.piece != 0 && s.piece % 5 == 4)
        s.piece /= 5;
    if (s.piece != 0)
        s.piece += 1;
    else
        end = 1;
}

int ylda::piece_code() { return static_cast<int>(state().piece); }

void ylda::PICWIN(int n)
{
    const auto& b = slot_box(n);
    float x0 = b[0];
    float x1 = b[3];
    float y0 = b[1];
    float y1 = b[4];
    const long long code = state().piece;
    if (code != 0) {
        std::array<int, 32> digits{};
        int count = 0;
        for (long long c = code; c != 0 && count < 32; c /= 5)
            digits[static_cast<std::size_t>(count++)] = static_cast<int>(c % 5);
        for (int i = count - 1; i >= 0; --i) {
            const int d = digits[static_cast<std::size_t>(i)];
            const float xm = (x0 + x1) / 2.0F;
            const float ym = (y0 + y1) / 2.0F;
            if (d == 1 || d == 2)
                x1 = xm;
            else
                x0 = xm;
            if (d == 1 || d == 3)
                y1 = ym;
            else
                y0 = ym;
        }
    }
    const std::array<float, 4> rect{x0, x1, y0, y1};
    kiro::WINDW(rect);
    kiro::VPORT(rect);
    kiro::CLICTL(code != 0 ? 1 : 0);
    kiro::PIREF(b[0], b[1]);
    kiro::PISIZ(0.0F, 0.0F, std::hypot(b[3] - b[0], b[4] - b[1]));
    kiro::HTCDEF(3, 0.0F);
    kiro::PITYP(1);
}

const ylda::Matrix& ylda::viewing_matrix(int n) { return viewport(n).view; }
const ylda::Matrix& ylda::transformation(int n) { return viewport(n).transform; }
float ylda::margin_tolerance() { return state().margin; }
float ylda::clipping_tolerance() { return state().clipping; }
bool ylda::picture_box_empty() { return state().box_empty; }
std::array<float, 6> ylda::picture_box() { return state().box; }
