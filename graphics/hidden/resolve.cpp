// Visibility resolution: each polygon is clipped against the polygons in
// front of it, and each line piece against every polygon that may cover
// it; what remains visible is drawn.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr float kBoxTolerance = 0.05f;  // box sides and plane sides
constexpr float kWindowMargin = 0.1f;   // edges reaching into the overlap window
constexpr float kSliver = 0.03f;        // thinner pieces are not drawn

using hlhs::Polygon;

std::vector<int> all_edges(const Polygon& q)
{
    std::vector<int> edges(static_cast<std::size_t>(std::max(q.edges(), 0)));
    std::iota(edges.begin(), edges.end(), 0);
    return edges;
}

// The edges of q that reach into the window (xmin, xmax, ymin, ymax)
// widened by the margin.
std::vector<int> HIDEWN(const Polygon& q, const std::array<float, 4>& window)
{
    const float left = window[0] - kWindowMargin, right = window[1] + kWindowMargin;
    const float bottom = window[2] - kWindowMargin, top = window[3] + kWindowMargin;
    auto region = [&](const hlhs::Vertex& v) {
        return (v.x < left ? 1 : 0) | (v.x > right ? 2 : 0) | (v.y < bottom ? 4 : 0) | (v.y > top ? 8 : 0);
    };
    std::vector<int> edges;
    for (int e = 0; e < q.edges(); ++e) {
        const hlhs::Vertex& p = q.v[static_cast<std::size_t>(e)];
        const hlhs::Vertex& n = q.v[static_cast<std::size_t>(e) + 1];
        const int c1 = region(p), c2 = region(n);
        bool listed = c1 == 0 || c2 == 0;
        if (!listed && (c1 & c2) == 0) {
            if (c1 + c2 == 3 || c1 + c2 == 12) {
                listed = true;
            } else if (n.x != p.x) {
                // The edge's line passes the window when it is inside it at
                // one side and beyond it at the other.
                const float slope = (n.y - p.y) / (n.x - p.x);
                const float at_left = p.y + slope * (left - p.x);
                const float at_right = p.y + slope * (right - p.x);
                listed = slope > 0 ? at_left < top && at_right > bottom : at_right < top && at_left > bottom;
            }
        }
        if (listed)
            edges.push_back(e);
    }
    return edges;
}

// How hider b's box meets piece a's in x and y: 0 apart, -1 equal, 1 a's
// inside b's, 2 b's inside a's, 3 crossing. The edge lists hold the edges
// of each that reach into the overlap.
int HIDWIN(const Polygon& a, const Polygon& b, std::vector<int>& a_edges, std::vector<int>& b_edges)
{
    std::array<float, 4> w{a.box[0], a.box[1], a.box[2], a.box[3]};
    bool cut = false, sticks_out = false;
    for (int k = 0; k < 4; ++k) {
        const float sign = k % 2 == 0 ? 1.0f : -1.0f;  // minimum sides inward is +, maximum sides -
        const float inside = (b.box[static_cast<std::size_t>(k)] - a.box[static_cast<std::size_t>(k)]) * sign;
        if (inside > kBoxTolerance) {
            w[static_cast<std::size_t>(k)] = b.box[static_cast<std::size_t>(k)];
            cut = true;
        } else if (inside < -kBoxTolerance) {
            sticks_out = true;
        }
    }
    const bool segment = a.edges() <= 1;
    if (w[0] > w[1] || w[2] > w[3] || (!segment && (w[0] >= w[1] || w[2] >= w[3])))
        return 0;
    a_edges = cut ? HIDEWN(a, w) : all_edges(a);
    b_edges = sticks_out ? HIDEWN(b, w) : all_edges(b);
    if (cut)
        return sticks_out ? 3 : 2;
    return sticks_out ? 1 : -1;
}

// Side of a's vertices to b's plane: -1 in front, -2 behind, -3 in it,
// 0 on both sides.
int HIDSID(const Polygon& a, const Polygon& b)
{
    if (b.c == 0)
        return -3;
    bool front = false, behind = false;
    for (int k = 0; k < a.edges(); ++k) {
        const hlhs::Vertex& v = a.v[static_cast<std::size_t>(k)];
        const float d = v.z + (b.a * v.x + b.b * v.y + b.d) / b.c;
        front = front || d > kBoxTolerance;
        behind = behind || d < -kBoxTolerance;
    }
    if (front && behind)
        return 0;
    if (front)
        return -1;
    return behind ? -2 : -3;
}

// The polygons that may hide polygon p, by decreasing box overlap area.
std::vector<int> HIDCND(int p)
{
    const hlhs::State& s = hlhs::state();
    const Polygon& a = s.polygons[static_cast<std::size_t>(p)];
    std::vector<int> found;
    std::vector<float> area;
    hlhs::for_near_polygons(a.box[0], a.box[1], a.box[2], a.box[3], [&](int q) {
        const Polygon& b = s.polygons[static_cast<std::size_t>(q)];
        if (q == p || s.invisible[static_cast<std::size_t>(q)] != 0 || b.box[5] < a.box[4])
            return;
        const float w = std::min(a.box[1], b.box[1]) - std::max(a.box[0], b.box[0]);
        const float h = std::min(a.box[3], b.box[3]) - std::max(a.box[2], b.box[2]);
        if (w > 0 && h > 0) {
            found.push_back(q);
            area.push_back(w * h);
        }
    });
    // In collection order, then by decreasing overlap.
    {
        std::vector<std::size_t> by_number(found.size());
        std::iota(by_number.begin(), by_number.end(), std::size_t{0});
        std::sort(by_number.begin(), by_number.end(), [&](std::size_t l, std::size_t r) { return found[l] < found[r]; });
        std::vector<int> f2;
        std::vector<float> a2;
        for (std::size_t k : by_number) {
            f2.push_back(found[k]);
            a2.push_back(area[k]);
        }
        found = std::move(f2);
        area = std::move(a2);
    }
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return area[l] > area[r]; });
    std::vector<int> out;
    out.reserve(found.size());
    for (std::size_t k : order)
        out.push_back(found[k]);
    return out;
}

// Three distinct vertices at least.
bool has_area(const Polygon& q) { return q.edges() >= 3; }

// A piece too thin to show: at most the sliver width in x, or every
// vertex within it of the line through the leftmost and rightmost ones.
bool sliver(const Polygon& q)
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

bool same_outline(const Polygon& l, const Polygon& r)
{
    return std::equal(l.v.begin(), l.v.end(), r.v.begin(), r.v.end(),
                      [](const hlhs::Vertex& a, const hlhs::Vertex& b) { return a.x == b.x && a.y == b.y; });
}

struct Stacked {
    Polygon piece;
    std::size_t resume;
};

enum class Outcome { passes, hidden };

// The piece against hider b whose boxes overlap by relation: the parts of
// the piece outside b remain; the first stays current, the others are
// stacked to resume at the given candidate.
Outcome clip(Polygon& piece, const Polygon& b, int relation, const std::vector<int>& a_edges,
             const std::vector<int>& b_edges, std::vector<Stacked>& stack, std::size_t resume)
{
    const int crossings = !a_edges.empty() && !b_edges.empty() ? hlhs::HIDXSC(piece, b, a_edges, b_edges) : 0;
    std::vector<Polygon> parts;
    if (crossings > 0) {
        hlhs::HIDCLP(piece, b, parts);
    } else if (relation == 1 || relation == -1) {
        for (int k = 0; k < piece.edges(); ++k) {
            const hlhs::Vertex& v = piece.v[static_cast<std::size_t>(k)];
            const int where = hlhs::HIDPIN(v.x, v.y, b);
            if (where != 0)
                return where > 0 ? Outcome::hidden : Outcome::passes;
        }
        float x = 0, y = 0;
        return hlhs::HIDINP(piece, x, y) && hlhs::HIDPIN(x, y, b) < 0 ? Outcome::passes : Outcome::hidden;
    } else if (relation == 2) {
        int where = 0;
        for (int k = 0; k < b.edges() && where == 0; ++k)
            where = hlhs::HIDPIN(b.v[static_cast<std::size_t>(k)].x, b.v[static_cast<std::size_t>(k)].y, piece);
        if (where == 0) {
            float x = 0, y = 0;
            return hlhs::HIDINP(b, x, y) && hlhs::HIDPIN(x, y, piece) > 0 ? Outcome::hidden : Outcome::passes;
        }
        if (where < 0)
            return Outcome::passes;
        hlhs::HIDHOL(piece, b, parts);
    } else {
        return Outcome::passes;
    }
    if (parts.empty())
        return Outcome::hidden;
    for (std::size_t k = parts.size(); k-- > 1;)
        stack.push_back({std::move(parts[k]), resume});
    piece = std::move(parts[0]);
    return has_area(piece) ? Outcome::passes : Outcome::hidden;
}

// The piece of polygon p against candidate q (or a front part of it).
Outcome against(Polygon& piece, int p, int q, const Polygon& b, bool front_part, std::vector<int>& candidates,
                std::size_t at, std::vector<Stacked>& stack, std::size_t resume)
{
    std::vector<int> a_edges, b_edges;
    const int relation = HIDWIN(piece, b, a_edges, b_edges);
    if (relation == 0)
        return Outcome::passes;
    if (relation == 3 && (a_edges.empty() || b_edges.empty() || a_edges.size() + b_edges.size() < 3))
        return Outcome::passes;
    if (front_part || b.box[4] >= piece.box[5])
        return clip(piece, b, relation, a_edges, b_edges, stack, resume);
    switch (HIDSID(b, piece)) {
    case -1:
        return clip(piece, b, relation, a_edges, b_edges, stack, resume);
    case -2:
        return Outcome::passes;
    case -3:
        // Coplanar: the polygon collected later wins.
        if (p < q)
            return clip(piece, b, relation, a_edges, b_edges, stack, resume);
        candidates[at] = -1;
        return Outcome::passes;
    default:
        break;
    }
    switch (HIDSID(piece, b)) {
    case -1:
        return Outcome::passes;
    case -2:
        return clip(piece, b, relation, a_edges, b_edges, stack, resume);
    case -3:
        return p < q ? clip(piece, b, relation, a_edges, b_edges, stack, resume) : Outcome::passes;
    default:
        break;
    }
    // They pass through each other: only b's parts in front of the piece's
    // plane hide it. Pieces stacked meanwhile meet q again from the start.
    const Polygon plane = piece;
    Polygon part;
    int status = 1;
    for (bool first = true; status == 1; first = false) {
        hlhs::HIDCUT(b, plane, first, part, status);
        if (status == -2)
            return Outcome::passes;
        if (status == -1)
            return clip(piece, b, relation, a_edges, b_edges, stack, resume);
        if (against(piece, p, q, part, true, candidates, at, stack, at) == Outcome::hidden)
            return Outcome::hidden;
    }
    return Outcome::passes;
}

}  // namespace

void hlhs::HIDRES(int p)
{
    State& s = state();
    const Polygon& polygon = s.polygons[static_cast<std::size_t>(p)];
    s.source = &polygon;
    std::vector<int> candidates = HIDCND(p);
    std::vector<Stacked> stack;
    Polygon piece = polygon;
    bool whole = true;
    bool drawn = false;
    std::size_t start = 0;
    for (;;) {
        bool hidden = false;
        for (std::size_t at = start; at < candidates.size() && !hidden; ++at) {
            const int q = candidates[at];
            if (q < 0)
                continue;
            hidden = against(piece, p, q, s.polygons[static_cast<std::size_t>(q)], false, candidates, at, stack,
                             at + 1) == Outcome::hidden;
        }
        whole = whole && same_outline(piece, polygon);
        if (!hidden && (whole || !sliver(piece))) {
            HIDOPL(piece);
            drawn = true;
        }
        while (!stack.empty() && !has_area(stack.back().piece))
            stack.pop_back();
        if (stack.empty())
            break;
        piece = std::move(stack.back().piece);
        start = stack.back().resume;
        stack.pop_back();
        whole = false;
    }
    if (!drawn)
        s.invisible[static_cast<std::size_t>(p)] = 1;
    s.source = nullptr;
}

namespace {

// Positions along the segment from (x1, y1) to (x2, y2) where it crosses
// or touches q's outline, strictly inside the segment.
void outline_crossings(const Polygon& q, float x1, float y1, float x2, float y2, std::vector<float>& out)
{
    const float dx = x2 - x1, dy = y2 - y1;
    for (int e = 0; e < q.edges(); ++e) {
        const hlhs::Vertex& p = q.v[static_cast<std::size_t>(e)];
        const hlhs::Vertex& n = q.v[static_cast<std::size_t>(e) + 1];
        const float ex = n.x - p.x, ey = n.y - p.y;
        const float den = dx * ey - dy * ex;
        if (std::abs(den) < 1e-12f)
            continue;  // parallel: the tests of the parts between decide
        const float t = ((p.x - x1) * ey - (p.y - y1) * ex) / den;
        const float u = ((p.x - x1) * dy - (p.y - y1) * dx) / den;
        if (t > 0.001f && t < 0.999f && u >= -0.001f && u <= 1.001f)
            out.push_back(t);
    }
}

struct Span {
    float t1, t2;
};

// The parts of the segment [t1, t2] of piece that polygon q leaves visible.
void visible_parts(const hlhs::LinePiece& l, const Polygon& q, const Span& span, std::vector<Span>& out)
{
    auto at = [&](float t, float& x, float& y, float& z) {
        x = l.x1 + t * (l.x2 - l.x1);
        y = l.y1 + t * (l.y2 - l.y1);
        z = l.z1 + t * (l.z2 - l.z1);
    };
    // Only the part behind q's plane can be hidden; a line in the plane
    // counts as in front.
    float lo = span.t1, hi = span.t2;
    float xa, ya, za, xb, yb, zb;
    at(lo, xa, ya, za);
    at(hi, xb, yb, zb);
    auto f = [&](float x, float y, float z) { return q.a * x + q.b * y + q.c * z + q.d; };
    float fa = f(xa, ya, za), fb = f(xb, yb, zb);
    if (q.c < 0) {
        fa = -fa;
        fb = -fb;
    }
    if (q.c == 0 || (fa >= 0 && fb >= 0)) {
        out.push_back(span);
        return;
    }
    if (fa < 0 && fb >= 0) {
        const float t = lo + (hi - lo) * fa / (fa - fb);
        out.push_back({t, hi});
        hi = t;
    } else if (fa >= 0 && fb < 0) {
        const float t = lo + (hi - lo) * fa / (fa - fb);
        out.push_back({lo, t});
        lo = t;
    }
    at(lo, xa, ya, za);
    at(hi, xb, yb, zb);
    std::vector<float> cuts;
    if (xa == xb && ya == yb) {
        if (hlhs::HIDPIN(xa, ya, q) < 0)
            out.push_back({lo, hi});
        return;
    }
    outline_crossings(q, xa, ya, xb, yb, cuts);
    cuts.push_back(0);
    cuts.push_back(1);
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        if (cuts[k + 1] - cuts[k] <= 0)
            continue;
        const float m = (cuts[k] + cuts[k + 1]) / 2;
        // A part along q's outline behind its plane is hidden.
        if (hlhs::HIDPIN(xa + m * (xb - xa), ya + m * (yb - ya), q) < 0)
            out.push_back({lo + cuts[k] * (hi - lo), lo + cuts[k + 1] * (hi - lo)});
    }
}

}  // namespace

void hlhs::HIDLNS()
{
    State& s = state();
    for (const std::vector<int>& cell : s.cells) {
        for (int index : cell) {
            const LinePiece& l = s.pieces[static_cast<std::size_t>(index)];
            const float xmin = std::min(l.x1, l.x2), xmax = std::max(l.x1, l.x2);
            const float ymin = std::min(l.y1, l.y2), ymax = std::max(l.y1, l.y2);
            const float zmin = std::min(l.z1, l.z2);
            std::vector<Span> spans{{0, 1}};
            std::vector<int> near;
            for_near_polygons(xmin, xmax, ymin, ymax, [&](int q) { near.push_back(q); });
            std::sort(near.begin(), near.end());
            for (std::size_t k = 0; k < near.size() && !spans.empty(); ++k) {
                const std::size_t q = static_cast<std::size_t>(near[k]);
                const Polygon& b = s.polygons[q];
                if (s.invisible[q] != 0)
                    continue;
                if (b.box[5] < zmin || b.box[0] > xmax || b.box[1] < xmin || b.box[2] > ymax || b.box[3] < ymin)
                    continue;
                std::vector<Span> next;
                for (const Span& span : spans)
                    visible_parts(l, b, span, next);
                spans = std::move(next);
            }
            std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.t1 < b.t1; });
            for (std::size_t k = 0; k < spans.size();) {
                // Adjacent parts are drawn as one line.
                Span joined = spans[k];
                for (++k; k < spans.size() && spans[k].t1 <= joined.t2 + 1e-6f; ++k)
                    joined.t2 = std::max(joined.t2, spans[k].t2);
                LinePiece part = l;
                part.x1 = l.x1 + joined.t1 * (l.x2 - l.x1);
                part.y1 = l.y1 + joined.t1 * (l.y2 - l.y1);
                part.z1 = l.z1 + joined.t1 * (l.z2 - l.z1);
                part.x2 = l.x1 + joined.t2 * (l.x2 - l.x1);
                part.y2 = l.y1 + joined.t2 * (l.y2 - l.y1);
                part.z2 = l.z1 + joined.t2 * (l.z2 - l.z1);
                HIDOLN(part);
            }
        }
    }
}
