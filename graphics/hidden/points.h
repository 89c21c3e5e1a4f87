#pragma once
// The point tests the outline tests ask most often, defined here so that
// they are worked out where they are asked: a point against an edge
// (on_edge) and against a whole outline (HIDPIN). geometry.cpp gives them
// out under those names.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hlhs::points {

// How far the point lies from the line of the edge from p to n, across
// it: in y for an edge less steep than 1, else in x. Infinite when the
// point lies beyond the edge's span widened by the outline tolerance.
inline float across(float x, float y, const Vertex& p, const Vertex& n)
{
    const float dx = n.x - p.x, dy = n.y - p.y;
    if (std::abs(dx) >= std::abs(dy)) {
        if (x < std::min(p.x, n.x) - kOnOutline || x > std::max(p.x, n.x) + kOnOutline)
            return std::numeric_limits<float>::infinity();
        return std::abs(dx == 0 ? p.y - y : p.y + (x - p.x) * (dy / dx) - y);
    }
    if (y < std::min(p.y, n.y) - kOnOutline || y > std::max(p.y, n.y) + kOnOutline)
        return std::numeric_limits<float>::infinity();
    return std::abs(p.x + (y - p.y) * (dx / dy) - x);
}

// Whether the point lies beyond q's box widened by the outline tolerance:
// clear of q, outside it.
inline bool beyond_box(float x, float y, const Polygon& q)
{
    return x < q.box[0] - kOnOutline || x > q.box[1] + kOnOutline || y < q.box[2] - kOnOutline ||
           y > q.box[3] + kOnOutline;
}

// Whether the ray from the point crosses the edge from p to n: the point
// lies above the edge within its half-open x span; a vertical edge is
// never crossed. The parity of the crossings tells inside from outside.
inline bool crosses_ray(float x, float y, const Vertex& p, const Vertex& n)
{
    const float left = std::min(p.x, n.x), right = std::max(p.x, n.x);
    return x >= left && x < right && p.y + (x - p.x) * ((n.y - p.y) / (n.x - p.x)) < y;
}

// As on_edge gives it out.
inline bool on_edge(float x, float y, const Polygon& q, int i)
{
    const Vertex& p = q.v[static_cast<std::size_t>(i)];
    const Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
    return at_one_place(x, y, p.x, p.y) || at_one_place(x, y, n.x, n.y) || across(x, y, p, n) <= kOnOutline;
}

// As HIDPIN gives it out.
inline int point_in(float x, float y, const Polygon& q)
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

}  // namespace hlhs::points
