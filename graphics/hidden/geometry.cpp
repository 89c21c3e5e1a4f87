// Edge codes, boxes, point tests and turns on polygon outlines.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/points.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kRepeated = 0.03f;
constexpr float kSliver = 0.03f;  // thinner pieces are not drawn
constexpr float kQuantum = 50000.0f;

bool sloped(int code) { return std::abs(code) % 2 == 0 && code != 0; }

// Nearest integer, halves away from zero.
float round_away(float value) { return std::round(value); }

hlhs::State the_state;

}  // namespace

hlhs::State& hlhs::state() { return the_state; }

void hlhs::reset_for_tests() { state() = State{}; }

void hlhs::HIDEDG(Polygon& q, int edge)
{
    Vertex& from = q.v[static_cast<std::size_t>(edge)];
    Vertex& to = q.v.at(static_cast<std::size_t>(edge) + 1);
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    // The larger component becomes +-50000, the other its share of that, so
    // slopes come from a fixed grid and an edge that is nearly axis-parallel
    // becomes exactly so.
    if (dx != 0 && dy != 0) {
        if (std::abs(dx) > std::abs(dy)) {
            dy = round_away(kQuantum * dy / std::abs(dx));
            dx = std::copysign(kQuantum, dx);
        } else {
            dx = round_away(kQuantum * dx / std::abs(dy));
            dy = std::copysign(kQuantum, dy);
        }
    }
    from.slope = 0;
    from.intercept = 0;
    if (dy == 0) {
        to.y = from.y;
        from.code = dx > 0 ? 1 : 5;
    } else if (dx == 0) {
        to.x = from.x;
        from.code = dy > 0 ? 3 : 7;
    } else {
        from.slope = dy / dx;
        from.intercept = from.y - from.slope * from.x;
        from.code = dx > 0 ? (dy > 0 ? 2 : 8) : (dy > 0 ? 4 : 6);
    }
}

void hlhs::HIDEDG(Polygon& q)
{
    for (int i = 0; i < q.edges(); ++i)
        HIDEDG(q, i);
}

void hlhs::HIDBOX(Polygon& q)
{
    constexpr float big = std::numeric_limits<float>::max();
    q.box = {big, -big, big, -big, big, -big};
    for (int i = 0; i < q.edges(); ++i) {
        const Vertex& p = q.v[static_cast<std::size_t>(i)];
        q.box[0] = std::min(q.box[0], p.x);
        q.box[1] = std::max(q.box[1], p.x);
        q.box[2] = std::min(q.box[2], p.y);
        q.box[3] = std::max(q.box[3], p.y);
        q.box[4] = std::min(q.box[4], p.z);
        q.box[5] = std::max(q.box[5], p.z);
    }
}

void hlhs::take_plane_and_attributes(Polygon& part, const Polygon& a)
{
    part.a = a.a;
    part.b = a.b;
    part.c = a.c;
    part.d = a.d;
    part.fill = a.fill;
    HIDBOX(part);
}

using hlhs::points::across;
using hlhs::points::beyond_box;
using hlhs::points::crosses_ray;

hlhs::Place hlhs::place_of(float x, float y, const Polygon& q)
{
    Place place;
    if (beyond_box(x, y, q))
        return place;
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < q.edges(); ++i) {
        const Vertex& p = q.v[static_cast<std::size_t>(i)];
        const float distance = std::max(std::abs(p.x - x), std::abs(p.y - y));
        if (distance <= kOnOutline && distance < nearest) {
            nearest = distance;
            place = {Place::vertex, i};
        }
    }
    if (place.kind == Place::vertex)
        return place;
    for (int i = 0; i < q.edges(); ++i) {
        const Vertex& p = q.v[static_cast<std::size_t>(i)];
        const Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
        if (const float distance = across(x, y, p, n); distance <= kOnOutline && distance < nearest) {
            nearest = distance;
            place = {Place::edge, i};
        }
    }
    if (place.kind == Place::edge)
        return place;
    place.kind = inside_exactly(x, y, q) ? Place::inside : Place::outside;
    return place;
}

bool hlhs::inside_exactly(float x, float y, const Polygon& q)
{
    int crossings = 0;
    for (int i = 0; i < q.edges(); ++i)
        if (crosses_ray(x, y, q.v[static_cast<std::size_t>(i)], q.v[static_cast<std::size_t>(i) + 1]))
            ++crossings;
    return crossings % 2 == 1;
}

bool hlhs::on_edge(float x, float y, const Polygon& q, int i) { return points::on_edge(x, y, q, i); }

int hlhs::HIDPIN(float x, float y, const Polygon& q)
{
    // As place_of finds it, but only whether the point lies on the outline
    // counts here, not at which vertex or edge: the first vertex or edge
    // within the tolerance settles it, with no search for the nearest.
    // The ray's crossings, as inside_exactly counts them, are counted in the
    // same pass over the edges.
    //
    // The tests are across() and crosses_ray() taken apart, each value
    // worked out as they work it out: an edge less steep than 1 whose x
    // span, widened by the tolerance, misses the point is neither near it
    // nor crossed by its ray (the widened span holds the half-open one),
    // and its slope is worked out once for both tests.
    if (beyond_box(x, y, q))
        return -1;
    int crossings = 0;
    for (int i = 0; i < q.edges(); ++i) {
        const Vertex& p = q.v[static_cast<std::size_t>(i)];
        const Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
        if (std::max(std::abs(p.x - x), std::abs(p.y - y)) <= kOnOutline)
            return 0;
        const float dx = n.x - p.x, dy = n.y - p.y;
        const float left = std::min(p.x, n.x), right = std::max(p.x, n.x);
        if (std::abs(dx) >= std::abs(dy)) {
            if (x < left - kOnOutline || x > right + kOnOutline)
                continue;
            if (dx == 0) {
                if (std::abs(p.y - y) <= kOnOutline)
                    return 0;
                continue;  // a single point: never crossed
            }
            const float rate = dy / dx;
            if (std::abs(p.y + (x - p.x) * rate - y) <= kOnOutline)
                return 0;
            if (x >= left && x < right && p.y + (x - p.x) * rate < y)
                ++crossings;
            continue;
        }
        if (!(y < std::min(p.y, n.y) - kOnOutline || y > std::max(p.y, n.y) + kOnOutline) &&
            std::abs(p.x + (y - p.y) * (dx / dy) - x) <= kOnOutline)
            return 0;
        if (crosses_ray(x, y, p, n))
            ++crossings;
    }
    return crossings % 2 == 1 ? 1 : -1;
}

bool hlhs::inside_from_edge(const Polygon& q, int i, float& x, float& y)
{
    static constexpr float kSteps[] = {4, 2, 1, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};
    const Vertex& p = q.v[static_cast<std::size_t>(i)];
    const Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
    // Left normal of the edge, its larger component 1: every kept outline
    // runs counter-clockwise, so it points inwards.
    float nx = -(n.y - p.y);
    float ny = n.x - p.x;
    const float larger = std::max(std::abs(nx), std::abs(ny));
    if (larger == 0)
        return false;
    switch (std::abs(p.code)) {
    // clang-format off
    case 1: nx = 0; ny = 1; break;
    case 3: nx = -1; ny = 0; break;
    case 5: nx = 0; ny = -1; break;
    case 7: nx = 1; ny = 0; break;
    default: nx /= larger; ny /= larger; break;
        // clang-format on
    }
    const float mx = 0.5f * (p.x + n.x);
    const float my = 0.5f * (p.y + n.y);
    for (float step : kSteps) {
        const float px = mx + step * nx;
        const float py = my + step * ny;
        if (HIDPIN(px, py, q) == 1) {
            x = px;
            y = py;
            return true;
        }
    }
    return false;
}

bool hlhs::HIDINP(const Polygon& q, float& x, float& y)
{
    for (int i = 0; i < q.edges(); ++i)
        if (inside_from_edge(q, i, x, y))
            return true;
    return false;
}

bool hlhs::sliver(const Polygon& q)
{
    if (q.edges() < 1)
        return true;
    std::size_t lo = 0, hi = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(q.edges()); ++k) {
        if (q.v[k].x < q.v[lo].x)
            lo = k;
        if (q.v[k].x > q.v[hi].x)
            hi = k;
    }
    const float dx = q.v[hi].x - q.v[lo].x;
    if (dx <= kSliver)
        return true;
    const float dy = q.v[hi].y - q.v[lo].y;
    const float length = std::hypot(dx, dy);
    for (std::size_t k = 0; k < static_cast<std::size_t>(q.edges()); ++k) {
        const float distance = std::abs((q.v[k].x - q.v[lo].x) * dy - (q.v[k].y - q.v[lo].y) * dx) / length;
        if (distance > kSliver)
            return false;
    }
    return true;
}

int hlhs::HIDTRN(const Vertex& e1, const Vertex& e2)
{
    const int c1 = std::abs(e1.code);
    const int c2 = std::abs(e2.code);
    const int d = (c2 - c1 + 8) % 8;
    if (d >= 1 && d <= 3)
        return 1;
    if (d >= 5)
        return -1;
    if (!sloped(c1))
        return 0;
    int turn = e2.slope > e1.slope ? 1 : (e2.slope < e1.slope ? -1 : 0);
    return c1 != c2 ? -turn : turn;
}

int hlhs::HIDDUP(Polygon& q, int k, bool recode)
{
    const Vertex& p = q.v.at(static_cast<std::size_t>(k) - 1);
    const Vertex& n = q.v.at(static_cast<std::size_t>(k));
    if (std::abs(n.x - p.x) < kRepeated && std::abs(n.y - p.y) < kRepeated)
        return 1;
    if (recode && (n.x == p.x || n.y == p.y) && sloped(p.code)) {
        const bool hidden = p.code < 0;
        HIDEDG(q, k - 1);
        if (hidden)
            q.v[static_cast<std::size_t>(k) - 1].code = -q.v[static_cast<std::size_t>(k) - 1].code;
    }
    return 0;
}
