// Visibility resolution of polygons: each polygon is clipped against the
// polygons that may lie in front of it, in order of decreasing overlap, and
// what remains is drawn. Pairs already settled are not tested again.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/points.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

constexpr float kBoxTolerance = 0.05f;  // box sides
constexpr float kWindowMargin = 0.1f;   // edges reaching into the overlap window
constexpr int kTooComplex = 942;        // error 94, severity 2

using hlhs::Polygon;

// Every edge of q, into edges (its storage kept for the next call).
void all_edges(const Polygon& q, std::vector<int>& edges)
{
    edges.resize(static_cast<std::size_t>(std::max(q.edges(), 0)));
    std::iota(edges.begin(), edges.end(), 0);
}

}  // namespace

void hlhs::HIDEWN(const Polygon& q, const std::array<float, 4>& window, std::vector<int>& edges)
{
    const float left = window[0] - kWindowMargin, right = window[1] + kWindowMargin;
    const float bottom = window[2] - kWindowMargin, top = window[3] + kWindowMargin;
    auto region = [&](const hlhs::Vertex& v) {
        return (v.x < left ? 1 : 0) | (v.x > right ? 2 : 0) | (v.y < bottom ? 4 : 0) | (v.y > top ? 8 : 0);
    };
    edges.clear();
    const int m = q.edges();
    if (m <= 0)
        return;
    // Each vertex's region is worked out once, as the end of one edge and
    // the start of the next.
    int c2 = region(q.v[0]);
    for (int e = 0; e < m; ++e) {
        const hlhs::Vertex& p = q.v[static_cast<std::size_t>(e)];
        const hlhs::Vertex& n = q.v[static_cast<std::size_t>(e) + 1];
        const int c1 = c2;
        c2 = region(n);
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
}

namespace {

// The window where the boxes of piece a and hider b overlap: a's box with
// each side of b's that lies inside it by more than the box tolerance;
// whether any side did (cut) and whether b sticks out of a's box anywhere.
// False when the window is empty: the boxes lie apart.
struct Overlap {
    std::array<float, 4> w{};
    bool cut = false, sticks_out = false;
};
bool overlap_window(const Polygon& a, const Polygon& b, Overlap& o)
{
    o = {{a.box[0], a.box[1], a.box[2], a.box[3]}, false, false};
    for (std::size_t k = 0; k < 4; ++k) {
        const float sign = k % 2 == 0 ? 1.0f : -1.0f;  // minimum sides inward is +, maximum sides -
        const float inside = (b.box[k] - a.box[k]) * sign;
        if (inside > kBoxTolerance) {
            o.w[k] = b.box[k];
            o.cut = true;
        } else if (inside < -kBoxTolerance) {
            o.sticks_out = true;
        }
    }
    const bool segment = a.edges() <= 1;
    const std::array<float, 4>& w = o.w;
    return !(w[0] > w[1] || w[2] > w[3] || (!segment && (w[0] >= w[1] || w[2] >= w[3])));
}

// Whether HIDWIN finds the boxes of piece a and hider b apart (relation 0).
bool boxes_apart(const Polygon& a, const Polygon& b)
{
    Overlap o;
    return !overlap_window(a, b, o);
}

}  // namespace

int hlhs::HIDWIN(const Polygon& a, const Polygon& b, std::vector<int>& a_edges, std::vector<int>& b_edges)
{
    Overlap o;
    const bool overlap = overlap_window(a, b, o);
    const std::array<float, 4>& w = o.w;
    const bool cut = o.cut, sticks_out = o.sticks_out;
    a_edges.clear();
    b_edges.clear();
    if (!overlap)
        return 0;
    if (cut)
        HIDEWN(a, w, a_edges);
    else
        all_edges(a, a_edges);
    if (sticks_out)
        HIDEWN(b, w, b_edges);
    else
        all_edges(b, b_edges);
    if (cut)
        return sticks_out ? 3 : 2;
    return sticks_out ? 1 : -1;
}

int hlhs::HIDSID(const Polygon& a, const Polygon& b)
{
    if (b.c == 0)
        return -3;
    bool front = false, behind = false;
    for (int k = 0; k < a.edges(); ++k) {
        const float d = depth_in_front(b, a.v[static_cast<std::size_t>(k)]);
        front = front || d > kInPlane;
        behind = behind || d < -kInPlane;
    }
    if (front && behind)
        return 0;
    if (front)
        return -1;
    return behind ? -2 : -3;
}

namespace {

// Three distinct vertices at least.
bool has_area(const Polygon& q) { return q.edges() >= 3; }

// Twice the area of an outline, positive when it runs counter-clockwise.
double twice_area(const Polygon& q)
{
    double sum = 0;
    for (std::size_t i = 0; i + 1 < q.v.size(); ++i)
        sum += double(q.v[i].x) * q.v[i + 1].y - double(q.v[i + 1].x) * q.v[i].y;
    return sum;
}

// The side of a point against the line through b's edge from p to q,
// as a plane standing upright on the picture: positive on the side the
// sign chooses. HIDCUT cuts along it with exact sign tests, so a piece's
// edge lying near the line within the outline tolerance is never mistaken
// for a crossing. An exact plane keeps the two points, the positive side
// on their left, and the side of a point is taken from them exactly: a
// vertex of the piece that lies on the line, as one at b's corner does,
// lies on it and on neither side.
Polygon edge_plane(const hlhs::Vertex& p, const hlhs::Vertex& q, float sign, bool exact)
{
    Polygon plane;
    plane.a = -(q.y - p.y) * sign;
    plane.b = (q.x - p.x) * sign;
    plane.c = 0;
    plane.d = ((q.y - p.y) * p.x - (q.x - p.x) * p.y) * sign;
    if (exact)
        plane.v = sign > 0 ? std::vector<hlhs::Vertex>{p, q} : std::vector<hlhs::Vertex>{q, p};
    return plane;
}

// The parts of q on the positive side of the plane, added to 'into'; false
// when q cannot be cut cleanly. The cut edges are left undrawn: they lie
// inside the polygon the piece came from.
bool parts_beside(const Polygon& q, const Polygon& plane, std::vector<Polygon>& into)
{
    // Crossings HIDCUT could not pair would have it report an error.
    std::vector<hlhs::Crossing> crossings;
    const hlhs::Pairing pairing = hlhs::pair_crossings(q, plane, crossings);
    if (pairing == hlhs::Pairing::odd || pairing == hlhs::Pairing::unpaired)
        return false;
    if (pairing == hlhs::Pairing::none) {
        // Wholly on one side; vertices on the line go with the others.
        if (hlhs::plane_side(plane, q.v[0]) > 0)
            into.push_back(q);
        return true;
    }
    // The caller may be walking the parts of a hider's own cut: its
    // crossings are kept aside and put back.
    hlhs::State& s = hlhs::state();
    const std::vector<hlhs::Crossing> outer = s.cut;
    const int edge_option = s.edge_option;
    s.edge_option = 0;
    Polygon part;
    int status = 1;
    for (bool first = true; status == 1; first = false) {
        hlhs::HIDCUT(q, plane, first, part, status);
        if (status == -1)
            into.push_back(q);
        else if (status >= 0)
            into.push_back(part);
    }
    s.edge_option = edge_option;
    s.cut = outer;
    return true;
}

// The parts of the piece outside a convex hider b, found by cutting the
// piece along the line of each edge of b in turn: what lies beyond an
// edge's line is outside b, what lies within every line is inside it.
// The fallback for crossings HIDCLP cannot pair up, for example where an
// edge of the piece runs along one of b's within the outline tolerance.
// False, with nothing found, when b is not convex or a cut cannot be made.
bool clip_by_edge_lines(const Polygon& piece, const Polygon& b, std::vector<Polygon>& outside)
{
    outside.clear();
    const std::size_t n = static_cast<std::size_t>(b.edges());
    if (n < 3)
        return false;
    auto cross = [&](std::size_t i, std::size_t j) {
        const hlhs::Vertex &p = b.v[i], &q = b.v[i + 1], &r = b.v[j], &t = b.v[j + 1];
        return (q.x - p.x) * (t.y - r.y) - (q.y - p.y) * (t.x - r.x);
    };
    const double area = twice_area(b);
    if (std::abs(area) < 1e-6)
        return false;
    const float inward = area > 0 ? 1.0f : -1.0f;  // interior on the left of counter-clockwise edges
    for (std::size_t i = 0; i < n; ++i)
        if (cross(i, (i + 1) % n) * inward < -1e-6f)
            return false;  // a turn against the others: not convex
    const hlhs::State& s = hlhs::state();
    std::vector<Polygon> beyond;
    auto cut = [&](bool exact) {
        beyond.clear();
        std::vector<Polygon> within{piece};
        for (std::size_t i = 0; i < n && !within.empty(); ++i) {
            const hlhs::Vertex &p = b.v[i], &q = b.v[i + 1];
            if (p.x == q.x && p.y == q.y)
                continue;
            std::vector<Polygon> next;
            for (const Polygon& r : within)
                if (!parts_beside(r, edge_plane(p, q, -inward, exact), beyond) ||
                    !parts_beside(r, edge_plane(p, q, inward, exact), next))
                    return false;
            within = std::move(next);
            if (beyond.size() > s.stack_limit + 1)
                return false;
        }
        return true;
    };
    // The sides in float first; where a vertex of the piece lies on one of
    // the lines, as one at b's corner does, they may put it on either side
    // and leave crossings that do not pair up: then the sides are taken
    // exactly.
    if (!cut(false) && !cut(true))
        return false;
    for (Polygon& r : beyond)
        if (has_area(r) && !hlhs::sliver(r))
            outside.push_back(std::move(r));
    return true;
}

// The point inside b a step in from the middle of its edge i, as
// inside_from_edge finds it; for a collected polygon (hider, else -1) it is
// kept for the rest of the resolution.
bool inside_point(const Polygon& b, int hider, int i, float& x, float& y)
{
    hlhs::State& s = hlhs::state();
    if (hider < 0)
        return hlhs::inside_from_edge(b, i, x, y);
    if (s.inside_first.size() != s.polygons.size() + 1) {
        // Polygons are only ever added to a collection, and NITHID starts
        // the state anew: lists laid out for fewer polygons are laid out
        // again for them all.
        s.inside_first.resize(s.polygons.size() + 1);
        std::uint32_t entries = 0;
        for (std::size_t q = 0; q < s.polygons.size(); ++q) {
            s.inside_first[q] = entries;
            entries += static_cast<std::uint32_t>(std::max(s.polygons[q].edges(), 0));
        }
        s.inside_first.back() = entries;
        s.inside_points.assign(entries, {std::numeric_limits<float>::quiet_NaN(), 0.0f});
    }
    std::array<float, 2>& kept =
        s.inside_points[s.inside_first[static_cast<std::size_t>(hider)] + static_cast<std::size_t>(i)];
    if (std::isnan(kept[0])) {
        if (!hlhs::inside_from_edge(b, i, kept[0], kept[1]))
            kept[0] = std::numeric_limits<float>::infinity();
    }
    if (std::isinf(kept[0]))
        return false;
    x = kept[0];
    y = kept[1];
    return true;
}

// Whether b lies over one of the parts: a point inside b, a step in from
// the middle of one of its edges, lies inside a part. Parts built outside
// b meet it only along its outline. hider: b's number when it is a
// collected polygon, else -1.
bool over_a_part(const Polygon& b, int hider, const std::vector<Polygon>& parts)
{
    for (int i = 0; i < b.edges(); ++i) {
        float x = 0, y = 0;
        if (!inside_point(b, hider, i, x, y))
            continue;
        for (const Polygon& part : parts)
            if (hlhs::HIDPIN(x, y, part) > 0)
                return true;
    }
    return false;
}

// Whether piece a and hider b lie on the two sides of one line through an
// edge of either, as neighbours in a mesh that share an edge or a corner
// do, so that b cannot hide any of a: clip() would leave a as it is. The
// line is found among the edges' lines; every vertex must lie on it
// (within kOnLine, as shared vertices do exactly) or clearly off it (at
// least kOffLine), those of a on one side, those of b on the other, with
// at least one off the line in each, and at most two on it in each, at one
// point or clearly apart.
//
// Why clip() then changes nothing. Every point of a lies within kOnLine
// of b's side at most, and a point of b's side so near the line is either
// outside b or within twice kOnLine of b's outline: no point of a (nor any
// point HIDXSC takes along a's outline, which lie on a's edges or where
// an edge of a meets one of b) is found inside b clear of the outline
// tolerance, and no point of b inside a. So every stretch of a's outline
// that HIDXSC weighs is outside b or along its outline. A stretch along
// b's outline counts as inside only where it runs the same way as an edge
// of b or cuts across a convex corner of b; both are ruled out here: an
// edge of a that lies on the line runs against b's edge on it (checked),
// and every other edge from a vertex on the line leaves it at a steep
// angle (kSteep), so the points where it meets b lie at that vertex,
// within the outline tolerance, and are taken to it; no other vertex on
// the line lies within the tolerance of it to be taken for it. With no stretch
// inside, HIDXSC finds no crossing, and the tests without crossings find
// a vertex of a clearly outside b (relations 1 and -1) or one of b clearly
// outside a (2 and 3): a stays whole and is not hidden.
bool apart(const Polygon& a, const Polygon& b)
{
    constexpr double kOnLine = 1e-4;
    constexpr double kOffLine = 0.25;  // five times the outline tolerance
    constexpr double kSteep = 0.1;     // sine of the least angle to the line
    const int na = a.edges(), nb = b.edges();
    // Cross products with the line's direction: a vertex's distance from
    // the line times the line's length, for a's vertices then b's.
    std::array<double, 16> cross{};
    if (na < 3 || nb < 3 || na + nb > static_cast<int>(cross.size()))
        return false;
    auto try_line = [&](const hlhs::Vertex& p, const hlhs::Vertex& q) {
        const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
        const double length = std::sqrt(ex * ex + ey * ey);
        if (!(length > kOffLine))
            return false;
        const double on = kOnLine * length, off = kOffLine * length;
        auto side = [&](const hlhs::Vertex& v) { return ex * (double(v.y) - p.y) - ey * (double(v.x) - p.x); };
        // b's side: the sign of its vertices off the line.
        double b_side = 0;
        for (int k = 0; k < nb; ++k) {
            const double c = side(b.v[static_cast<std::size_t>(k)]);
            cross[static_cast<std::size_t>(na + k)] = c;
            if (std::abs(c) <= on)
                continue;
            if (std::abs(c) < off || (b_side != 0 && (c > 0) != (b_side > 0)))
                return false;
            b_side = c > 0 ? 1 : -1;
        }
        if (b_side == 0)
            return false;
        bool a_off = false;
        for (int k = 0; k < na; ++k) {
            const double c = side(a.v[static_cast<std::size_t>(k)]);
            cross[static_cast<std::size_t>(k)] = c;
            if (std::abs(c) <= on)
                continue;
            if (c * b_side > -off)
                return false;
            a_off = true;
        }
        if (!a_off)
            return false;
        // The edges of each outline: on the line, or leaving it steeply;
        // along is the direction of an edge on the line.
        const double steep = kSteep * length;
        auto edges_fit = [&](const Polygon& poly, int n, int first, double& along) {
            int on_line = 0;
            for (int k = 0; k < n; ++k) {
                const hlhs::Vertex& u = poly.v[static_cast<std::size_t>(k)];
                const hlhs::Vertex& w = poly.v[static_cast<std::size_t>(k) + 1];
                const double cu = cross[static_cast<std::size_t>(first + k)];
                const double cw = cross[static_cast<std::size_t>(first + (k + 1) % n)];
                const bool u_on = std::abs(cu) <= on, w_on = std::abs(cw) <= on;
                on_line += u_on ? 1 : 0;
                if (u_on && w_on) {
                    along = ex * (double(w.x) - u.x) + ey * (double(w.y) - u.y);
                } else if (u_on || w_on) {
                    const double wx = double(w.x) - u.x, wy = double(w.y) - u.y;
                    const double c = u_on ? cw : cu;
                    if (c * c < steep * steep * (wx * wx + wy * wy))
                        return false;
                }
            }
            return on_line <= 2;
        };
        double a_along = 0, b_along = 0;
        if (!edges_fit(a, na, 0, a_along) || !edges_fit(b, nb, na, b_along) ||
            (a_along != 0 && b_along != 0 && (a_along > 0) == (b_along > 0)))
            return false;
        // The vertices on the line, of both outlines, lie at one point or
        // clearly apart: two within the outline tolerance of each other
        // would be taken for one, and the stretch between them for a
        // crossing.
        std::array<const hlhs::Vertex*, 4> touching{};  // at most two of each, as edges_fit found
        std::size_t count = 0;
        for (int k = 0; k < na + nb; ++k)
            if (std::abs(cross[static_cast<std::size_t>(k)]) <= on)
                touching[count++] = k < na ? &a.v[static_cast<std::size_t>(k)] : &b.v[static_cast<std::size_t>(k - na)];
        for (std::size_t i = 0; i < count; ++i)
            for (std::size_t j = i + 1; j < count; ++j) {
                const double dx = double(touching[i]->x) - touching[j]->x;
                const double dy = double(touching[i]->y) - touching[j]->y;
                if ((dx != 0 || dy != 0) && dx * dx + dy * dy <= kOffLine * kOffLine)
                    return false;
            }
        return true;
    };
    // An edge of b whose ends are corners of a too, as the edge two faces
    // of a mesh share, is the line most often found: it goes first.
    auto corner_of_a = [&](const hlhs::Vertex& v) {
        for (int k = 0; k < na; ++k)
            if (a.v[static_cast<std::size_t>(k)].x == v.x && a.v[static_cast<std::size_t>(k)].y == v.y)
                return true;
        return false;
    };
    int shared_edge = -1;
    for (int i = 0; i < nb && shared_edge < 0; ++i)
        if (corner_of_a(b.v[static_cast<std::size_t>(i)]) && corner_of_a(b.v[static_cast<std::size_t>(i) + 1]))
            shared_edge = i;
    if (shared_edge >= 0 &&
        try_line(b.v[static_cast<std::size_t>(shared_edge)], b.v[static_cast<std::size_t>(shared_edge) + 1]))
        return true;
    for (const Polygon* owner : {&b, &a})
        for (int i = 0; i < owner->edges(); ++i)
            if ((owner != &b || i != shared_edge) &&
                try_line(owner->v[static_cast<std::size_t>(i)], owner->v[static_cast<std::size_t>(i) + 1]))
                return true;
    return false;
}

// Whether a point of a's hull lies clearly inside b, which rules out
// apart(): apart() asks for a line through an edge of either outline with
// a's vertices on one side and b's on the other, each within kOnLine
// (1e-4 units) of it at most on the wrong side. The hull of a's vertices then
// lies no farther than that across the line from a's side, and b no
// farther from the other: no point of the hull can lie inside b by more
// than twice that from b's outline. The point tried is the mean of a's
// vertices; b must be convex (or the distance from its edges' lines would
// not bound the distance from its outline), and the point must lie beyond
// kClear of every one of those lines on its inner side.
bool overlap_sure(const Polygon& a, const Polygon& b)
{
    constexpr double kClear = 0.01;
    const int na = a.edges(), nb = b.edges();
    if (na < 3 || nb < 3)
        return false;
    double px = 0, py = 0;
    for (int k = 0; k < na; ++k) {
        px += a.v[static_cast<std::size_t>(k)].x;
        py += a.v[static_cast<std::size_t>(k)].y;
    }
    px /= na;
    py /= na;
    // Each edge turns the way the first turns into the next (b convex), and
    // the point lies on that inner side of each edge's line, clear of it.
    // The side, most often the first to fail, is asked first.
    auto bend = [&](int k) {
        const hlhs::Vertex& p = b.v[static_cast<std::size_t>(k)];
        const hlhs::Vertex& q = b.v[static_cast<std::size_t>(k) + 1];
        const hlhs::Vertex& r = b.v[static_cast<std::size_t>((k + 1) % nb) + 1];
        return (double(q.x) - p.x) * (double(r.y) - q.y) - (double(q.y) - p.y) * (double(r.x) - q.x);
    };
    const double turn = bend(0) > 0 ? 1 : -1;
    for (int k = 0; k < nb; ++k) {
        const hlhs::Vertex& p = b.v[static_cast<std::size_t>(k)];
        const hlhs::Vertex& q = b.v[static_cast<std::size_t>(k) + 1];
        const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
        const double side = ex * (py - p.y) - ey * (px - p.x);
        if (side * turn <= 0)
            return false;
    }
    for (int k = 0; k < nb; ++k) {
        const hlhs::Vertex& p = b.v[static_cast<std::size_t>(k)];
        const hlhs::Vertex& q = b.v[static_cast<std::size_t>(k) + 1];
        const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
        const double side = ex * (py - p.y) - ey * (px - p.x);
        if (bend(k) * turn <= 0 || side * side <= kClear * kClear * (ex * ex + ey * ey))
            return false;
    }
    return true;
}

struct Stacked {
    Polygon piece;
    std::size_t resume;  // the candidate position it goes on from
};

// What meeting one candidate came to.
struct Meeting {
    bool hidden = false;     // the piece is finished without being drawn
    bool cut_piece = false;  // the piece was clipped or split
    bool cut_hider = false;  // the hider was cut along the piece's plane
    bool settles = false;    // no overlap, the clip step, or both behind the other's plane
};

// The resolution of one polygon: its current piece and the pieces waiting.
struct Resolution {
    int p = 0;
    int hider = -1;  // the collected polygon the piece is clipped against, -1 for a part of one
    Polygon piece;
    std::vector<int> candidates;
    std::vector<Stacked> stack;
    bool overflow_reported = false;
};

// The piece against hider b whose boxes overlap by relation: the parts of
// the piece outside b remain; the first stays current, the others are
// stacked to go on from the candidate position given.
void clip_outlines(Resolution& r, const Polygon& b, int relation, const std::vector<int>& a_edges,
                   const std::vector<int>& b_edges, std::size_t resume, Meeting& m)
{
    Polygon& piece = r.piece;
    m.settles = true;
    const int crossings = !a_edges.empty() && !b_edges.empty() ? hlhs::HIDXSC(piece, b, a_edges, b_edges) : 0;
    std::vector<Polygon>& parts = hlhs::state().clip_lists.parts;  // its storage kept
    parts.clear();
    const bool walked = crossings > 0 && hlhs::HIDCLP(piece, b, parts);
    // Where the outlines only touch at a vertex and run along each other,
    // as faces of a closed box that share an edge do, b may poke into the
    // piece between crossings that pair up, and the walk round them leaves
    // it lying over a part: the piece is cut along b's edge lines instead.
    if (walked && over_a_part(b, r.hider, parts)) {
        std::vector<Polygon> cut;
        if (clip_by_edge_lines(piece, b, cut))
            parts = std::move(cut);
    }
    // Crossings that bound no parts of the piece count as none, unless the
    // piece can be cut along b's edge lines instead.
    if (crossings == 0 || (!walked && !clip_by_edge_lines(piece, b, parts))) {
        if (relation == 1 || relation == -1) {
            // The first vertex not on b's outline decides.
            for (int k = 0; k < piece.edges(); ++k) {
                const hlhs::Vertex& v = piece.v[static_cast<std::size_t>(k)];
                const int where = hlhs::HIDPIN(v.x, v.y, b);
                if (where != 0) {
                    m.hidden = where > 0;
                    return;
                }
            }
            float x = 0, y = 0;
            m.hidden = !(hlhs::HIDINP(piece, x, y) && hlhs::HIDPIN(x, y, b) < 0);
            return;
        }
        if (relation != 2 && relation != 3)
            return;
        // b's vertices not on the piece's outline decide: all inside, b lies
        // inside the piece; all beyond it, b lies beside it. Some inside
        // and some beyond tell that b is not inside the piece, nor beside.
        // Where b's box reaches beyond the piece's (relation 3), some of
        // b's vertices lie beyond the piece, and b lies on it only where
        // others lie inside: its crossings fell together at one place, as
        // where a corner of the piece lies on two edges of b near b's
        // corner.
        bool within = false, beyond = false, on = false;
        for (int k = 0; k < b.edges(); ++k) {
            const int w = hlhs::HIDPIN(b.v[static_cast<std::size_t>(k)].x, b.v[static_cast<std::size_t>(k)].y, piece);
            within = within || w > 0;
            beyond = beyond || w < 0;
            on = on || w == 0;
        }
        if (!within && !beyond) {
            // Every vertex of b on the piece's outline: an interior point
            // tells whether b lies on the piece. b's box lies inside the
            // piece's, so b covers only the part within its outline: the
            // piece is cut along b's edge lines, and only where that cannot
            // be done is it taken as covered.
            float x = 0, y = 0;
            if (!hlhs::HIDINP(b, x, y) || hlhs::HIDPIN(x, y, piece) <= 0)
                return;
            if (!clip_by_edge_lines(piece, b, parts)) {
                m.hidden = true;
                return;
            }
        } else if (!within) {
            return;
        } else if (beyond) {
            // b runs out of the piece where it is narrower than the outline
            // tolerance, so its crossings were taken for touches: a split
            // around b would cut across what lies beside the piece, and
            // letting b pass would leave what it covers inside. The piece
            // is cut along b's edge lines instead, or b passes.
            if (!clip_by_edge_lines(piece, b, parts))
                return;
        } else {
            // b's vertices inside the piece, some of them perhaps on its
            // outline. With some on it, b may lie beside the piece, along
            // its outline, with no more than a sliver on it: an interior
            // point of b outside the piece tells so, and b passes. So does
            // a b thinner than the outline tolerance, which has no interior
            // point, wherever its vertices lie: its crossings with the
            // piece's outline count as touches, so it may run across a
            // notch of the piece, where a nearer polygon was cut out, with
            // its vertices on either side; split around it, a part would be
            // closed across the notch, and the notch drawn.
            float x = 0, y = 0;
            if (!hlhs::HIDINP(b, x, y) || (on && hlhs::HIDPIN(x, y, piece) < 0))
                return;
            hlhs::HIDHOL(piece, b, parts);
            // A part running clockwise is no part of the piece, which runs
            // counter-clockwise: its outline folded back over b, as where
            // the piece was split round a nearer polygon of nearly b's
            // shape, the other half of a fold of two faces.
            std::erase_if(parts, [](const Polygon& part) { return twice_area(part) < 0; });
            // The cuts from b's leftmost and rightmost vertices split the
            // piece round b only where those stand inside it: where b's
            // rightmost vertex lies at a vertex of the piece as well as the
            // one the split goes through, the part left is the whole piece,
            // lying under b. The piece is cut along b's edge lines instead.
            if (!parts.empty() && over_a_part(b, r.hider, parts)) {
                std::vector<Polygon> cut;
                if (clip_by_edge_lines(piece, b, cut))
                    parts = std::move(cut);
            }
            if (parts.empty())
                return;  // a's outline not found beside b: b passes rather than the piece being lost
        }
    }
    if (!parts.empty() && r.stack.size() + parts.size() - 1 > hlhs::state().stack_limit) {
        // No room for more pieces: the piece stays as it is against b,
        // drawn unresolved rather than lost.
        if (!r.overflow_reported) {
            r.overflow_reported = true;
            kiro::SIGERR(kTooComplex, static_cast<int>(r.stack.size()));
        }
        return;
    }
    m.cut_piece = true;
    if (parts.empty()) {
        m.hidden = true;
        return;
    }
    for (std::size_t k = parts.size(); k-- > 1;)
        r.stack.push_back({std::move(parts[k]), resume});
    piece = std::move(parts[0]);
    m.hidden = !has_area(piece);
}

// Whether b's outline is the piece's, vertex for vertex, as where a face
// is collected twice. Their boxes are equal (relation -1), and clip_outlines()
// then hides the piece: every stretch of its outline runs along an edge of
// b the same way, so HIDXSC finds no crossing, and with every vertex on
// b's outline, a point inside the piece is inside b, or none is found.
bool same_outline(const Polygon& a, const Polygon& b)
{
    return a.v.size() == b.v.size() &&
           std::equal(a.v.begin(), a.v.end(), b.v.begin(),
                      [](const hlhs::Vertex& l, const hlhs::Vertex& r) { return l.x == r.x && l.y == r.y; });
}

// The piece against hider b, as clip_outlines(), which a hider apart from
// the piece (known_apart when apart() was asked) and one with the piece's
// outline are spared. Tests may have both ways taken, to see that they
// agree.
void clip(Resolution& r, const Polygon& b, int relation, const std::vector<int>& a_edges,
          const std::vector<int>& b_edges, std::size_t resume, Meeting& m, int known_apart = -1)
{
    hlhs::State& s = hlhs::state();
    const bool spared = known_apart == 1 || (known_apart < 0 && apart(r.piece, b));
    const bool covered = !spared && relation == -1 && same_outline(r.piece, b);
    if (!spared && !covered) {
        clip_outlines(r, b, relation, a_edges, b_edges, resume, m);
        return;
    }
    m.settles = true;
    m.hidden = covered;
    if (!s.check_shortcuts)
        return;
    const std::vector<hlhs::Vertex> before = r.piece.v;
    const std::size_t stacked = r.stack.size();
    Meeting full;
    clip_outlines(r, b, relation, a_edges, b_edges, resume, full);
    const bool same = r.piece.v.size() == before.size() && std::equal(before.begin(), before.end(), r.piece.v.begin(),
                                                                      [](const hlhs::Vertex& l, const hlhs::Vertex& v) {
                                                                          return l.x == v.x && l.y == v.y &&
                                                                                 l.z == v.z && l.code == v.code;
                                                                      });
    if (spared && (full.hidden || full.cut_piece || !full.settles || !same || r.stack.size() != stacked))
        ++s.shortcut_disagreements;
    if (covered && !full.hidden)
        ++s.shortcut_disagreements;
    m = full;
}

// How the piece meets a candidate, by depth alone.
enum class Route {
    clip,     // b may lie in front: the piece is clipped against it
    behind,   // b lies behind the piece's plane
    yield,    // b in the piece's plane, collected earlier: it will not be met again
    pass,     // the piece lies in front of b's plane, or in it and collected earlier
    through,  // they pass through each other
};

Route route_of(const Resolution& r, int q, const Polygon& b, bool front_part)
{
    const Polygon& piece = r.piece;
    if (front_part || b.box[4] >= piece.box[5])
        return Route::clip;
    switch (hlhs::HIDSID(b, piece)) {
    case -1:
        return Route::clip;
    case -2:
        return Route::behind;
    case -3:
        // Coplanar: the polygon collected later wins.
        return r.p < q ? Route::clip : Route::yield;
    default:
        break;
    }
    switch (hlhs::HIDSID(piece, b)) {
    case -1:
        return Route::pass;
    case -2:
        return Route::clip;
    case -3:
        return r.p < q ? Route::clip : Route::pass;
    default:
        return Route::through;
    }
}

// The piece of polygon p against candidate q at position 'at' (or a part
// of q in front of the piece's plane when front_part).
void against(Resolution& r, int q, const Polygon& b, bool front_part, std::size_t at, std::size_t resume, Meeting& m)
{
    Polygon& piece = r.piece;
    hlhs::State& s = hlhs::state();
    // Boxes apart settle at once, as HIDWIN's relation 0 does below: most
    // candidates of a piece cut small no longer reach it.
    if (boxes_apart(piece, b)) {
        m.settles = true;
        return;
    }
    // The route needs only the planes: it is taken next, so that a hider
    // to be clipped against that lies apart from the piece settles at
    // once, as boxes apart do, with no window worked out.
    const Route route = route_of(r, q, b, front_part);
    // A hider that surely overlaps the piece is not asked whether it lies
    // apart (tests ask all the same, to see that it does not).
    int spared = -1;
    if (route == Route::clip) {
        if (same_outline(piece, b)) {
            spared = 0;
        } else if (overlap_sure(piece, b)) {
            spared = 0;
            if (s.check_shortcuts && apart(piece, b))
                ++s.shortcut_disagreements;
        } else {
            spared = apart(piece, b) ? 1 : 0;
        }
    }
    if (spared == 1 && !s.check_shortcuts) {
        m.settles = true;
        return;
    }
    std::vector<int>& a_edges = s.window_edges[front_part ? 2 : 0];
    std::vector<int>& b_edges = s.window_edges[front_part ? 3 : 1];
    const int relation = hlhs::HIDWIN(piece, b, a_edges, b_edges);
    if (relation == 0 || (relation == 3 && (a_edges.empty() || b_edges.empty() || a_edges.size() + b_edges.size() < 3))) {
        m.settles = true;
        return;
    }
    r.hider = front_part ? -1 : q;
    switch (route) {
    case Route::clip:
        return clip(r, b, relation, a_edges, b_edges, resume, m, spared);
    case Route::behind:
        m.settles = hlhs::HIDSID(piece, b) == -2;
        return;
    case Route::yield:
        r.candidates[at] = -1;
        return;
    case Route::pass:
        return;
    case Route::through:
        break;
    }
    // They pass through each other: only b's parts in front of the piece's
    // plane hide it. A piece stacked while more parts are to come goes on
    // from q itself, so that it meets all of q's parts.
    m.cut_hider = true;
    const Polygon plane = piece;
    Polygon part;
    int status = 1;
    for (bool first = true; status == 1; first = false) {
        hlhs::HIDCUT(b, plane, first, part, status);
        if (status == -2)
            return;
        if (status == -1)
            return clip(r, b, relation, a_edges, b_edges, resume, m);
        Meeting inner;
        against(r, q, part, true, at, status == 1 ? at : resume, inner);
        r.hider = front_part ? -1 : q;
        m.cut_piece = m.cut_piece || inner.cut_piece;
        if (inner.hidden) {
            m.hidden = true;
            return;
        }
    }
}

}  // namespace

void hlhs::HIDRES(int p)
{
    State& s = state();
    const std::size_t pp = static_cast<std::size_t>(p);
    const Collected& polygon = s.polygons[pp];
    s.source = &polygon;
    Resolution r;
    r.p = p;
    r.piece = std::move(s.resolve_piece);
    r.piece = expanded(pp);  // the polygons resolved next, behind it, meet it as a hider
    r.candidates = std::move(s.resolve_candidates);
    HIDCND(p, r.candidates);
    // Which candidates are resolved after p: later in the depth order when
    // the nearest goes first, earlier otherwise.
    auto later = [&](int q) {
        const int mine = s.place[pp], theirs = s.place[static_cast<std::size_t>(q)];
        return s.mode == 0 ? theirs > mine : theirs < mine;
    };
    bool original = true;  // the piece is p itself, not cut
    bool drawn = false;
    std::size_t start = 0;
    for (;;) {
        bool hidden = false;
        for (std::size_t at = start; at < r.candidates.size() && !hidden; ++at) {
            const int q = r.candidates[at];
            if (q < 0)
                continue;
            Meeting m;
            against(r, q, expanded(static_cast<std::size_t>(q)), false, at, at + 1, m);
            hidden = m.hidden;
            original = original && !m.cut_piece;
            if (!hidden && m.settles && !m.cut_hider && original && later(q))
                HIDLST(q, p);
        }
        if (!hidden && (original || !hlhs::sliver(r.piece))) {
            HIDOPL(r.piece);
            drawn = true;
        }
        while (!r.stack.empty() && !has_area(r.stack.back().piece))
            r.stack.pop_back();
        if (r.stack.empty())
            break;
        r.piece = std::move(r.stack.back().piece);
        start = r.stack.back().resume;
        r.stack.pop_back();
        original = false;
    }
    if (!drawn)
        s.settled_head[pp] = -1;
    s.source = nullptr;
    s.resolve_candidates = std::move(r.candidates);
    s.resolve_piece = std::move(r.piece);
}
