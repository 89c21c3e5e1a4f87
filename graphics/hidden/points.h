#pragma once
// The small point tests the outline tests ask most often, defined here so
// that they are worked out where they are asked: a point against an edge
// (on_edge, which geometry.cpp gives out under that name) and the parts of
// the test against a whole outline. That test itself, HIDPIN, is an
// ordinary call: worked out in each of its many callers it would crowd
// the instruction cache more than the call costs.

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

}  // namespace hlhs::points
