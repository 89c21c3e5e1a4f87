// Lines, markers and circular arcs.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <vector>

namespace {

using kiro::detail::Primitives;
using kiro::detail::State;
using kiro::detail::state;
using kiro::detail::Transformation;
using kiro::detail::divided;
using kiro::detail::Vector;

constexpr float kSmallest = 1e-6f;

// The integer part of a chord count. A count no integer holds (an angle or
// radius that is not finite) becomes the fewest chords for NaN and the most
// that are drawn for a huge value.
int whole(float value)
{
    constexpr float kMostChords = 1e6f;
    if (std::isnan(value))
        return 0;
    if (!(value < kMostChords))
        return static_cast<int>(kMostChords);
    return static_cast<int>(value);
}

// A move or draw, packed in place: most of a picture's instructions are
// these.
void send_point(int sub_code, const std::array<float, 3>& point)
{
    kiro::DriverBlock& block = state().block;
    block.words[0] = kiro::instruction(5, sub_code, 0u);
    block.words[1] = std::bit_cast<std::uint32_t>(point[0]);
    block.words[2] = std::bit_cast<std::uint32_t>(point[1]);
    block.words[3] = std::bit_cast<std::uint32_t>(point[2]);
    block.word_count = 4;
    kiro::SNDINS();
}

// Sends the one-shot pick name (if any) before a primitive; true when sent.
bool begin_one_shot_name()
{
    Primitives& p = state().p;
    if (p.one_shot_name == 0)
        return false;
    kiro::INSVAL(3, static_cast<std::uint32_t>(p.one_shot_name));
    return true;
}

}  // namespace

void kiro::detail::reset_primitives() { state().p = Primitives{}; }

void kiro::LINE(float x, float y, int line_type)
{
    detail::LINFAM(kLINE, 0, x, y, detail::state().t.current[2], line_type, 3);
}

void kiro::LINE3(float x, float y, float z, int line_type) { detail::LINFAM(kLINE3, 0, x, y, z, line_type, 4); }

void kiro::detail::LINFAM(int routine, int relative, float x, float y, float z, int line_type, int argument)
{
    State& s = state();
    Transformation& t = s.t;
    if (relative == 0) {
        s.p.work = {x, y, z, 1};
        t.current = {x, y, z};
    } else {
        s.p.work = {x, y, z, 0};
        t.current = {t.current[0] + x, t.current[1] + y, t.current[2] + z};
    }
    s.p.relative = relative;
    if (!kiro::detail::entry_check(routine, 0))
        return;
    s.argument = argument;
    if ((line_type < 0 || line_type > 255) && !ARGCHK(line_type, 0, 255))
        return;
    s.p.line_type = line_type;
    const bool named = begin_one_shot_name();
    LINOUT();
    if (named)
        INSVAL(3, 0);
    s.p.one_shot_name = 0;
}

namespace {

// Where LINOUT's moves and draws go: to the device an instruction each, or
// into a run; other instructions go first when a run is under way.
struct OneByOne {
    void add(int sub_code, const std::array<float, 3>& point) { send_point(sub_code, point); }
    void send() {}
};

// Where they go while the dummy device is current: nowhere, so they are not
// made at all.
struct Nowhere {
    void add(int, const std::array<float, 3>&) {}
    void send() {}
};

template <typename Sink>
void line_out(Sink& out)
{
    State& s = state();
    Transformation& t = s.t;
    Primitives& p = s.p;
    Vector work = p.work;
    if (t.matrix_set != 0)
        work = kiro::detail::VECMUL(work, t.m);
    int clip = 0;
    int mode = p.relative;
    if (mode >= 1 && mode <= 3)
        for (std::size_t k = 0; k < 4; ++k)
            work[k] += t.transformed[k];
    if (mode < 0)
        mode = -mode;

    if (p.line_type != 0) {
        std::array<float, 3> q = divided(work);
        std::array<float, 3> start{};
        bool visible = true;
        if (p.position_pending != 0 || t.clipping != 0) {
            start = divided(t.transformed);
            if (t.clipping != 0) {
                clip = kiro::detail::CLPSEG(t.transformed, work, start, q);
                // A line that only touches the window, at a point of its
                // border, is not collected for hidden lines: there a point
                // is a line seen end-on and drawn as a dot, and a picture
                // drawn in pieces would show one wherever a line ends on
                // a border between two pieces.
                if (s.hidden_on == 1 && clip != 0 && start[0] == q[0] && start[1] == q[1])
                    clip = 4;
                visible = clip != 4;
            }
        }
        if (visible) {
            if (p.position_pending != 0 || clip == 1 || clip == 3) {
                out.add(1, start);
                if (s.hidden_on == 1)
                    kiro::detail::sink().HIDLIN(start, 0);
            }
            if (p.line_type != p.line_type_sent) {
                out.send();
                kiro::INSSUB(8, 1, static_cast<std::uint32_t>(p.line_type));
                p.line_type_sent = p.line_type;
            }
            out.add(mode == 2 ? 5 : (mode == 3 ? 9 : 3), q);
            if (mode <= 1 && s.hidden_on == 1)
                kiro::detail::sink().HIDLIN(q, 1);
            p.position_pending = 0;
            if (mode == 3)
                return;  // the third point of a curve is not the current point
        }
    }
    t.transformed = work;
    if (p.line_type == 0 || clip >= 2)
        p.position_pending = 1;
}

}  // namespace

void kiro::detail::LINOUT()
{
    OneByOne one_by_one;
    line_out(one_by_one);
}

void kiro::detail::LINOUT(PointRun& run) { line_out(run); }

namespace {

// Whether every point of a polyline lies inside the clipping limits: then
// the clipping of each of its segments leaves it as it is.
bool wholly_inside(std::span<const float> x, std::span<const float> y, std::span<const float> z, std::size_t n)
{
    const Transformation& t = state().t;
    for (std::size_t k = 0; k < n; ++k) {
        Vector v = {x[k], y[k], z[k], 1};
        if (t.matrix_set != 0)
            v = kiro::detail::VECMUL(v, t.m);
        if (t.window_dimension != 2 && v[3] < kSmallest)
            return false;
        if (kiro::detail::OUTCOD(divided(v)) != 0)
            return false;
    }
    return true;
}

}  // namespace

void kiro::POLYL3(std::span<const float> x, std::span<const float> y, std::span<const float> z, int n, int line_type)
{
    State& s = state();
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(n, 0)), x.size(), y.size(), z.size()});
    // A run where each LINE3 would pass its entry check and send its points
    // to that driver alone: a segment open, no pick name to bracket them,
    // no hidden-line collection, a line type that needs no correcting.
    const bool runs = count > 1 && s.set_up && s.open_segment != 0 && s.p.one_shot_name == 0 && s.hidden_on != 1 &&
                      line_type >= 0 && line_type <= 255 && detail::takes_point_runs();
    // A polyline collected for hidden lines on the dummy device: each point
    // as its LINE3 takes it, clipped and handed to the collection, with its
    // moves and draws left unmade, as the dummy does nothing with them.
    const bool collected_only = count > 0 && s.set_up && s.open_segment != 0 && s.p.one_shot_name == 0 &&
                                s.hidden_on == 1 && line_type >= 0 && line_type <= 255 && detail::sends_nowhere();
    if (!runs && !collected_only) {
        for (std::size_t k = 0; k < count; ++k)
            LINE3(x[k], y[k], z[k], k == 0 ? 0 : line_type);
        return;
    }
    // A polyline inside the window, as most of a picture's are, comes
    // through the clipping of each segment as it is: its points are tested
    // once rather than at both ends of every segment.
    Transformation& t = s.t;
    const int clipping = t.clipping;
    if (clipping != 0 && wholly_inside(x, y, z, count))
        t.clipping = 0;
    if (collected_only) {
        Nowhere nowhere;
        for (std::size_t k = 0; k < count; ++k) {
            s.p.work = {x[k], y[k], z[k], 1};
            t.current = {x[k], y[k], z[k]};
            s.p.relative = 0;
            kiro::detail::entry_check(kLINE3, 0);
            s.argument = 4;
            s.p.line_type = k == 0 ? 0 : line_type;
            line_out(nowhere);
        }
        t.clipping = clipping;
        return;
    }
    detail::PointRun run;
    for (std::size_t k = 0; k < count; ++k) {
        // LINE3 of the point, its entry check passed.
        kiro::detail::entry_check(kLINE3, 0);
        const detail::Vector work = {x[k], y[k], z[k], 1};
        s.p.work = work;
        t.current = {x[k], y[k], z[k]};
        s.p.relative = 0;
        s.argument = 4;
        s.p.line_type = k == 0 ? 0 : line_type;
        if (t.clipping == 0)
            detail::LINOUT_UNCLIPPED(run, work);
        else
            detail::LINOUT(run);
    }
    run.send();
    t.clipping = clipping;
}

void kiro::MARKER(int type)
{
    if (!kiro::detail::entry_check(kMARKER, 0))
        return;
    set_argument(1);
    if (!ARGCHK(type, 0, 255))
        return;
    State& s = state();
    Transformation& t = s.t;
    Primitives& p = s.p;
    const std::array<float, 3> position = divided(t.transformed);
    const bool drawn = t.clipping == 0 ||
                       ((t.window_dimension == 2 || t.transformed[3] >= kSmallest) && detail::OUTCOD(position) == 0);
    if (drawn) {
        if (p.marker_size_pending) {
            const float size[1] = {p.marker_size};
            INSOPS(4, 6, std::span<const float>(size));
            p.marker_size_pending = false;
        }
        if (p.position_pending != 0) {
            send_point(1, position);
            p.position_pending = 0;
        }
        const bool named = begin_one_shot_name();
        INSSUB(8, 0, static_cast<std::uint32_t>(type));
        if (named)
            INSVAL(3, 0);
    }
    p.one_shot_name = 0;
}

int kiro::detail::ARCBOX(float angle, float radius, float cos_angle, float sin_angle)
{
    const float r = angle < 0 ? -radius : radius;
    const float a = std::fabs(angle);
    constexpr float kHalfPi = 1.5707963f;
    constexpr float kPi = 3.1415927f;
    float ex = r * cos_angle - r;
    float ey = r * sin_angle;
    std::vector<std::array<float, 2>> corners;
    if (a <= kHalfPi) {
        corners = {{ex, ey}, {0, ey}, {0, 0}};
    } else if (a <= kPi) {
        corners = {{ex, ey}, {r * cos_angle - r, r}, {0, r}, {0, 0}};
    } else {
        float y = ey;
        if (a > 3 * kHalfPi) {
            ey = -r;
            y = -r;
        }
        corners = {{ex, ey}, {-2 * r, y}, {-2 * r, r}, {0, r}, {0, 0}};
    }
    const Transformation& t = state().t;
    std::vector<std::array<float, 3>> points;
    for (const auto& c : corners)
        points.push_back({t.current[0] + c[0], t.current[1] + c[1], t.current[2]});
    return BOXCOD(points);
}

void kiro::detail::ARCGEN(float angle, float radius, int visibility)
{
    State& s = state();
    Transformation& t = s.t;
    Primitives& p = s.p;
    const int clipping = t.clipping;
    if (visibility == 0)
        t.clipping = 0;

    int n = 0;
    if (p.arc_resolution < 0) {
        n = -p.arc_resolution;
    } else {
        int full = p.arc_resolution;
        if (p.arc_resolution == 1) {
            const float tol = std::fabs(t.window[0]) * 3e-4f;
            full = 0;
            if (tol <= radius / 2) {
                const float f = std::sqrt((2 * radius - tol) * tol) / (radius - tol);
                if (f <= 0.4816f)
                    full = whole(3.14159f / std::atan(f) + 0.99999f);
            }
        }
        full = std::max(full, 7);
        n = std::max(whole(static_cast<float>(full) * std::fabs(angle) / 6.2832f + 0.99999f), 3);
    }

    const int line_type = p.line_type;
    const Slot* slot = current_slot();
    if (slot != nullptr && (slot->a & kCapArcs) != 0 && n > 9 && visibility == 0) {
        if (p.line_type != p.line_type_sent) {
            INSSUB(8, 1, static_cast<std::uint32_t>(p.line_type));
            p.line_type_sent = p.line_type;
        }
        if (p.position_pending != 0) {
            send_point(1, divided(t.transformed));
            p.position_pending = 0;
        }
        INSOPS(4, 12, std::span<const float>(t.m));
        const float arc[3] = {radius, angle, static_cast<float>(n)};
        INSOPS(4, 5, std::span<const float>(arc));
        INSOPS(4, 14, std::span<const float>());
        p.line_type = 0;  // the stepping below only moves to the arc's end
    }

    const float d = angle / static_cast<float>(n);
    const float c = std::cos(d);
    const float sn = std::sin(d);
    float x = (c - 1) * radius;
    float y = sn * radius;
    p.relative = 1;
    for (int k = 0; k < n; ++k) {
        p.work = {x, y, 0, 0};
        LINOUT();
        const float turned_x = c * x - sn * y;
        y = sn * x + c * y;
        x = turned_x;
    }
    p.line_type = line_type;
    t.clipping = clipping;
}
