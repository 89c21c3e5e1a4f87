// Intersections of two outlines, touch or cross at shared vertices, and
// their order along the hider.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/points.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

using hlhs::kOnOutline;

// A crossing of a line this near one of its ends, relative to the line's
// length, is no crossing; on a long line, within this distance.
constexpr float kLineEnd = 0.001f;
constexpr float kLineEndDistance = 0.01f;
// A point this near an edge's line lies on it but for the rounding of a
// point worked out on that edge.
constexpr double kOnEdgeLine = 0.001;

enum class Kind { horizontal, vertical, sloped };

Kind kind_of(int code)
{
    const int c = std::abs(code);
    if (c == 1 || c == 5)
        return Kind::horizontal;
    if (c == 3 || c == 7)
        return Kind::vertical;
    return Kind::sloped;
}

struct Edge {
    const hlhs::Vertex* p;
    const hlhs::Vertex* n;
    Kind kind;
    float slope() const { return (n->y - p->y) / (n->x - p->x); }
    float intercept() const { return p->y - slope() * p->x; }
    float x_at(float y) const { return p->x + (y - p->y) / slope(); }
    float y_at(float x) const { return p->y + (x - p->x) * slope(); }
    bool spans(float x, float y) const
    {
        return x >= std::min(p->x, n->x) - kOnOutline && x <= std::max(p->x, n->x) + kOnOutline &&
               y >= std::min(p->y, n->y) - kOnOutline && y <= std::max(p->y, n->y) + kOnOutline;
    }
    // Position along the edge, in y when it is steeper than 1, else in x.
    float position(float x, float y) const
    {
        if (std::abs(n->y - p->y) > std::abs(n->x - p->x))
            return (y - p->y) / (n->y - p->y);
        return (x - p->x) / (n->x - p->x);
    }
};

Edge edge_of(const hlhs::Polygon& q, int i)
{
    const hlhs::Vertex& p = q.v[static_cast<std::size_t>(i)];
    return {&p, &q.v[static_cast<std::size_t>(i) + 1], kind_of(p.code)};
}

// Where edges a and b meet, by the kinds of their directions; false when
// they are parallel or do not meet. Asked of every pair of edges HIDXSC
// lists, as snap() is of every point found: both are worked out in place.
[[gnu::always_inline]] inline bool meet(const Edge& a, const Edge& b, int a_code, int b_code, float& x, float& y)
{
    using enum Kind;
    if (a.kind == b.kind && a.kind != sloped)
        return false;
    if (a.kind == horizontal) {
        y = a.p->y;
        x = b.kind == vertical ? b.p->x : b.x_at(y);
    } else if (a.kind == vertical) {
        x = a.p->x;
        y = b.kind == horizontal ? b.p->y : b.y_at(x);
    } else if (b.kind == horizontal) {
        y = b.p->y;
        x = a.x_at(y);
    } else if (b.kind == vertical) {
        x = b.p->x;
        y = a.y_at(x);
    } else {
        const float sa = a.slope(), sb = b.slope();
        const bool same_sign = (std::abs(a_code) % 4 == 2) == (std::abs(b_code) % 4 == 2);
        if (sa == sb || (same_sign && a.p->slope == b.p->slope))
            return false;
        x = (b.intercept() - a.intercept()) / (sa - sb);
        y = std::abs(sa) < std::abs(sb) ? a.y_at(x) : b.y_at(x);
        if (!std::isfinite(x) || !std::isfinite(y) || !a.spans(x, y) || !b.spans(x, y))
            return false;
        // Two lines through one point meet only there. Where the edges
        // share an end, as triangles of a fan do, the point worked out from
        // slopes and intercepts loses most of its digits when they are
        // nearly parallel and may fall beyond the outline tolerance of that
        // end: a crossing that is not there, which would have the walk
        // round the hider fold the part back over it. (Where one edge is
        // level or upright, the point is worked out along the other from
        // the shared end's own coordinate, and lies there.)
        for (const hlhs::Vertex* end : {a.p, a.n})
            if ((end->x == b.p->x && end->y == b.p->y) || (end->x == b.n->x && end->y == b.n->y)) {
                x = end->x;
                y = end->y;
            }
        return true;
    }
    return std::isfinite(x) && std::isfinite(y) && a.spans(x, y) && b.spans(x, y);
}

// Takes a point where the edge meets edge j of the other outline to the
// edge's end when the point lies at that end and the end lies at edge j
// or on it, as the one classification of points finds them: sets kind
// bit 'start' or 'end' and moves the point there. So a crossing is taken
// to a vertex only where every point test finds that vertex on the other
// outline. False when the point lies beyond an end and not at it.
[[gnu::always_inline]] inline bool snap(const Edge& e, const hlhs::Polygon& other, int j, float& x, float& y, float& t,
                                        int& kind, int start, int end)
{
    auto at = [&](const hlhs::Vertex& v) {
        return hlhs::at_one_place(x, y, v.x, v.y) && hlhs::points::on_edge(v.x, v.y, other, j);
    };
    t = e.position(x, y);
    if (t <= 0.5f) {
        if (at(*e.p)) {
            x = e.p->x;
            y = e.p->y;
            t = 0;
            kind |= start;
            return true;
        }
        return t >= 0;
    }
    if (at(*e.n)) {
        x = e.n->x;
        y = e.n->y;
        t = 1;
        kind |= end;
        return true;
    }
    return t <= 1;
}

// Which side of b lies on a's inner side of the stretch of a's edge from
// (x1, y1) to (x2, y2) that lies within the outline tolerance of b's
// outline. Where the stretch runs along edges of b (both its ends at or
// on them), b's interior (1) when they run the same way as a's, for both
// outlines run counter-clockwise and so have their interiors on their
// left; its outside (-1) when they run the other way. A step inward from
// the stretch would be no test: b may be thinner there than the step.
// Where those edges run both ways, b is thinner there than twice the
// tolerance, and where the stretch runs along none (it crosses a corner of
// b thinner than that), the exact place of its midpoint tells; but a
// stretch lying on one of those edges but for rounding, as one cut along
// the edge a sliver shares with its neighbour in a fan does, runs along
// that edge, where the exact place of a point on its line would be a toss.
int side_along(const hlhs::Polygon& b, float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1, dy = y2 - y1;
    auto direction = [&](int j) {
        const hlhs::Vertex& p = b.v[static_cast<std::size_t>(j)];
        const hlhs::Vertex& n = b.v[static_cast<std::size_t>(j) + 1];
        return dx * (n.x - p.x) + dy * (n.y - p.y);
    };
    auto across = [&](int j) {
        const hlhs::Vertex& p = b.v[static_cast<std::size_t>(j)];
        const hlhs::Vertex& n = b.v[static_cast<std::size_t>(j) + 1];
        return dx * (n.y - p.y) - dy * (n.x - p.x);
    };
    // Whether both ends lie at edge j or on it, asked once per edge.
    std::array<signed char, 128> near{};  // 0 not yet asked, 1 near, -1 not
    auto near_edge = [&](int j) {
        if (static_cast<std::size_t>(j) >= near.size())
            return hlhs::points::on_edge(x1, y1, b, j) && hlhs::points::on_edge(x2, y2, b, j);
        signed char& known = near[static_cast<std::size_t>(j)];
        if (known == 0)
            known = hlhs::points::on_edge(x1, y1, b, j) && hlhs::points::on_edge(x2, y2, b, j) ? 1 : -1;
        return known > 0;
    };
    // A stretch shorter than the outline tolerance across may have both
    // ends within it of an edge that it crosses at a steep angle, as where
    // a's edge passes a corner of b: it runs along that edge no more than
    // across it, and the edge's direction tells nothing of the side.
    auto runs_along = [&](int j) { return near_edge(j) && std::abs(across(j)) <= std::abs(direction(j)); };
    bool same = false, opposite = false, steep = false;
    for (int j = 0; j < b.edges(); ++j) {
        steep = steep || (near_edge(j) && !runs_along(j));
        if (!runs_along(j))
            continue;
        const float along = direction(j);
        same = same || along > 0;
        opposite = opposite || along < 0;
    }
    if (same != opposite)
        return same ? 1 : -1;
    // Only edges crossed steeply: the stretch lies at b's corner, where
    // neither its midpoint nor the edges settle the side; the stretches
    // beside it do.
    if (!same && steep)
        return 0;
    if (same) {
        // Both ways: the direction of the edge whose line the stretch's
        // midpoint lies on, but for rounding.
        const double mx = 0.5 * (double(x1) + x2), my = 0.5 * (double(y1) + y2);
        double nearest_same = 1e30, nearest_opposite = 1e30;
        for (int j = 0; j < b.edges(); ++j) {
            if (!runs_along(j))
                continue;
            const hlhs::Vertex& p = b.v[static_cast<std::size_t>(j)];
            const hlhs::Vertex& n = b.v[static_cast<std::size_t>(j) + 1];
            const double ex = double(n.x) - p.x, ey = double(n.y) - p.y;
            const double length = std::sqrt(ex * ex + ey * ey);
            const double off = length > 0 ? std::abs(ex * (my - p.y) - ey * (mx - p.x)) / length : 1e30;
            const float along = direction(j);
            if (along > 0)
                nearest_same = std::min(nearest_same, off);
            else if (along < 0)
                nearest_opposite = std::min(nearest_opposite, off);
        }
        if (std::min(nearest_same, nearest_opposite) <= kOnEdgeLine && nearest_same != nearest_opposite)
            return nearest_same < nearest_opposite ? 1 : -1;
    }
    return hlhs::inside_exactly(0.5f * (x1 + x2), 0.5f * (y1 + y2), b) ? 1 : -1;
}

// Where a's edge crosses the two edges of b at one of b's corners, the
// stretch of a's edge between the two points cuts across the corner: it
// lies inside b when the corner is convex (b turns left there, as every
// kept outline runs counter-clockwise) and outside when it is reflex,
// however close together the two points lie. 0 when the points are not
// of that kind, or when the corner lies within the outline tolerance of
// that edge of a: then a's edge only touches b there. A corner lying on
// a's outline elsewhere settles the stretch all the same: triangles of a
// fan or of a closed box share their corners with the pieces behind them,
// and where b is a sliver, the two points may lie within the tolerance of
// both of b's edges, which tells nothing of the side.
int side_across_corner(const hlhs::Polygon& a, const hlhs::Polygon& b, const hlhs::Intersection& from,
                       const hlhs::Intersection& to)
{
    if (from.a_edge != to.a_edge || to.t <= from.t || (from.kind & 4) != 0 || (to.kind & 4) != 0)
        return 0;
    const int nb = b.edges();
    int corner = -1;
    if ((from.b_edge + 1) % nb == to.b_edge)
        corner = to.b_edge;
    else if ((to.b_edge + 1) % nb == from.b_edge)
        corner = from.b_edge;
    if (corner < 0)
        return 0;
    const hlhs::Vertex& at = b.v[static_cast<std::size_t>(corner)];
    if (hlhs::points::on_edge(at.x, at.y, a, from.a_edge))
        return 0;
    return hlhs::HIDTRN(b.v[static_cast<std::size_t>((corner + nb - 1) % nb)], at);
}

// The side of b (as HIDPIN gives it) on which a's outline runs from the
// point 'from' to the point 'to': the first definite answer among the
// midpoints of its stretches between vertices and the vertices within it.
// A stretch across a corner of b is settled by the corner. A stretch that
// lies wholly along b's outline (every point within the outline
// tolerance) counts as inside b when b lies on a's inner side of it, so
// that the part of a beside b is built, and as outside when b lies beyond
// it (the two only touch); 0 when that cannot be told.
int side_between(const hlhs::Polygon& a, const hlhs::Polygon& b, const hlhs::Intersection& from,
                 const hlhs::Intersection& to, bool& along)
{
    along = true;
    if (to.a_edge == from.a_edge && to.t == from.t)
        return 0;
    const int na = a.edges();
    float x = from.x, y = from.y;
    int edge = from.a_edge;
    std::array<float, 4> longest{x, y, x, y};
    float longest_length = -1;
    for (int step = 0; step <= na; ++step) {
        const bool last = edge == to.a_edge && (step > 0 || to.t > from.t);
        const hlhs::Vertex& end = a.v[static_cast<std::size_t>(edge) + 1];
        const float ex = last ? to.x : end.x, ey = last ? to.y : end.y;
        int where = hlhs::HIDPIN(0.5f * (x + ex), 0.5f * (y + ey), b);
        along = where == 0;
        if (where != 0)
            return where;
        if (const float length = std::hypot(ex - x, ey - y); length > longest_length) {
            longest = {x, y, ex, ey};
            longest_length = length;
        }
        if (last)
            break;
        where = hlhs::HIDPIN(ex, ey, b);
        along = where == 0;
        if (where != 0)
            return where;
        x = ex;
        y = ey;
        edge = (edge + 1) % na;
    }
    if (const int corner = side_across_corner(a, b, from, to); corner != 0)
        return corner;
    return side_along(b, longest[0], longest[1], longest[2], longest[3]);
}

// The point of a crossing among those at one place on a's outline. A
// vertex of a that lies on two edges of b, as one on both long sides of a
// sliver thinner than the outline tolerance does, gives a point on each,
// in the order the edges were met in. The crossing is the point on the
// edge that a's outline crosses there: its outside stretch starts (or,
// entering, ends) beyond that edge, on its right, as b runs
// counter-clockwise. Held on the sliver's other side, the crossing would
// stand out of order along b, and the walk back along b would close a part
// across a notch of the piece beyond the sliver and leave the notch as a
// part of its own. 'first' is the point next to the outside stretch; the
// others at its place follow it towards the inside one. A point at a
// corner of b stays: the walk round b settles those.
std::size_t crossing_point(const hlhs::Polygon& a, const hlhs::Polygon& b, const std::vector<hlhs::Intersection>& table,
                           std::size_t first, bool entering)
{
    const std::size_t n = table.size();
    const hlhs::Intersection& p = table[first];
    auto point = [&](std::size_t step) { return entering ? (first + step) % n : (first + n - step) % n; };
    auto at_place = [&](std::size_t step) {
        const hlhs::Intersection& q = table[point(step)];
        return q.a_edge == p.a_edge && q.t == p.t;
    };
    if ((p.kind & 4) != 0 || !at_place(1))
        return first;
    // The way a's outline goes out of b from the point.
    const int na = a.edges();
    const int from = entering ? (p.t > 0 ? p.a_edge : (p.a_edge + na - 1) % na) : p.a_edge;
    const hlhs::Vertex& start = a.v[static_cast<std::size_t>(from)];
    const hlhs::Vertex& end = a.v[static_cast<std::size_t>(from) + 1];
    const double out = entering ? -1 : 1;
    const double dx = out * (double(end.x) - start.x), dy = out * (double(end.y) - start.y);
    auto beyond = [&](const hlhs::Intersection& q) {
        const hlhs::Vertex& bs = b.v[static_cast<std::size_t>(q.b_edge)];
        const hlhs::Vertex& be = b.v[static_cast<std::size_t>(q.b_edge) + 1];
        return (double(be.x) - bs.x) * dy - (double(be.y) - bs.y) * dx < 0;
    };
    if (beyond(p))
        return first;
    for (std::size_t step = 1; step < n && at_place(step); ++step)
        if (const hlhs::Intersection& q = table[point(step)]; (q.kind & 4) == 0 && beyond(q))
            return point(step);
    return first;
}

constexpr int kT1[9] = {1, 1, 1, 1, 0, 0, 1, 0, -1};
constexpr int kT2[9] = {-1, 0, 1, 0, 0, 1, 1, 1, 1};
constexpr int kT3[9] = {1, 0, -1, 0, 2, -1, -1, -1, -1};
constexpr int kT4[9] = {-1, -1, -1, -1, 2, 0, -1, 0, 1};

int look_up(const int (&table)[9], int row, int column) { return table[(row + 1) * 3 + column + 1]; }

}  // namespace

const std::vector<hlhs::Intersection>& hlhs::intersections() { return state().xsc; }
const std::vector<char>& hlhs::vertices_on_hider() { return state().on_hider; }

int hlhs::HIDVTX(const Vertex& a_in, const Vertex& a_out, const Vertex& b_in, const Vertex& b_out, int a_in_number,
                 int a_out_number)
{
    int t1 = HIDTRN(a_in, b_in);
    int t2 = HIDTRN(a_in, b_out);
    int t3 = HIDTRN(a_out, b_in);
    int t4 = HIDTRN(a_out, b_out);
    const int t5 = HIDTRN(b_out, b_in);
    int r1 = 0, r2 = 0;
    if (t5 > 0) {
        r1 = look_up(kT2, t2, t1);
        r2 = look_up(kT1, t4, t3);
    } else {
        r1 = look_up(kT4, t2, t1);
        r2 = look_up(kT3, t4, t3);
        // 2: the edges run along each other; settle it at once.
        if (r1 == 2) {
            if (std::abs(b_in.code) == std::abs(a_in.code))
                t2 = 1;
            else
                t1 = 1;
            r1 = 0;
        }
        if (r2 == 2) {
            if (std::abs(b_in.code) == std::abs(a_out.code))
                t3 = 1;
            else
                t4 = 1;
            r2 = 0;
        }
    }
    if (r1 == 0) {
        if (r2 == 1 && t2 == 0)
            return a_in_number;
        if (r2 == -1 && t1 == 0)
            return a_out_number;
        return 0;
    }
    if (r1 == -1) {
        if (r2 == 1)
            return a_in_number;
        if (r2 == 0)
            return t4 == 0 ? a_in_number : 0;
        t1 = -t1;
        t3 = -t3;
        if (HIDTRN(a_out, a_in) < 1)
            return t3 + t1 == 2 ? -a_in_number : 0;
        return t3 + t1 < 0 ? 0 : -a_in_number;
    }
    if (r2 == -1 || (r2 == 0 && t3 == 0))
        return a_out_number;
    return 0;
}

int hlhs::HIDXSC(const Polygon& a, const Polygon& b, std::span<const int> a_edges, std::span<const int> b_edges)
{
    State& s = state();
    std::vector<Intersection>& table = s.xsc;
    table.clear();
    s.along.clear();
    s.on_hider.assign(a.v.size(), 0);
    const int na = a.edges();
    const int nb = b.edges();
    for (int i : a_edges) {
        if (i < 0 || i >= na)
            continue;
        const Edge ea = edge_of(a, i);
        for (int j : b_edges) {
            if (j < 0 || j >= nb)
                continue;
            const Edge eb = edge_of(b, j);
            Intersection p;
            if (!meet(ea, eb, ea.p->code, eb.p->code, p.x, p.y))
                continue;
            if (!snap(ea, b, j, p.x, p.y, p.t, p.kind, 1, 2) || !snap(eb, a, i, p.x, p.y, p.u, p.kind, 4, 8))
                continue;
            // At b's vertex alone the point lies where that vertex falls on
            // a's edge, so the points that b's two edges there give are one.
            if ((p.kind & 3) == 0 && (p.kind & 12) != 0)
                p.t = std::clamp(ea.position(p.x, p.y), 0.0f, 1.0f);
            p.a_edge = i;
            p.b_edge = j;
            // A point at the end of an edge is held at the start of the next,
            // so the pair that meets at a shared vertex gives it once.
            if (p.kind & 2) {
                p.a_edge = (i + 1) % na;
                p.t = 0;
                p.kind = (p.kind & ~2) | 1;
            }
            if (p.kind & 8) {
                p.b_edge = (j + 1) % nb;
                p.u = 0;
                p.kind = (p.kind & ~8) | 4;
            }
            if (p.kind & 1)
                s.on_hider[static_cast<std::size_t>(p.a_edge)] = 1;
            const bool known = std::any_of(table.begin(), table.end(), [&](const Intersection& q) {
                return q.a_edge == p.a_edge && q.b_edge == p.b_edge && q.kind == p.kind &&
                       std::abs(q.t - p.t) <= 0.001f && std::abs(q.u - p.u) <= 0.001f;
            });
            if (!known)
                table.push_back(p);
        }
    }
    if (!s.on_hider.empty() && s.on_hider.front())
        s.on_hider.back() = 1;  // the closing copy is the first vertex
    // Along a's outline, equal positions in the order found. A table is
    // most often a few points, which an insertion sort puts in order
    // without the buffer a stable sort takes.
    const auto along_a = [](const Intersection& l, const Intersection& r) {
        return l.a_edge != r.a_edge ? l.a_edge < r.a_edge : l.t < r.t;
    };
    if (table.size() <= 32) {
        for (std::size_t k = 1; k < table.size(); ++k)
            for (std::size_t j = k; j > 0 && along_a(table[j], table[j - 1]); --j)
                std::swap(table[j], table[j - 1]);
    } else {
        std::stable_sort(table.begin(), table.end(), along_a);
    }

    // Every point is settled by where a's outline runs on either side of
    // it: the stretch of outline between two successive points lies inside
    // b, outside it, or along b's outline (every point tried within the
    // outline tolerance). A crossing is where the outline goes from outside
    // to inside or back; a run of stretches along b's outline between an
    // outside and an inside stretch gives one crossing, at its end next to
    // the outside stretch, so the parts built outside b never run along b's
    // outline and back. Touchings, at a vertex or along a stretch, leave
    // the same side on both ends and drop out; the crossings that remain
    // alternate along a's outline.
    const std::size_t n = table.size();
    if (n >= 2) {
        // Working lists kept in the state from call to call.
        std::vector<int>& side = s.xsc_side;     // of the stretch from point k to point k+1
        std::vector<char>& along = s.xsc_along;  // that stretch lies within the outline tolerance of b's outline
        side.resize(n);
        along.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            bool on = false;
            side[k] = side_between(a, b, table[k], table[(k + 1) % n], on);
            along[k] = on ? 1 : 0;
        }
        std::vector<std::size_t>& definite = s.xsc_definite;
        definite.clear();
        for (std::size_t k = 0; k < n; ++k)
            if (side[k] != 0)
                definite.push_back(k);
        std::vector<std::pair<std::size_t, bool>>& found = s.xsc_found;  // point, entering
        found.clear();
        for (std::size_t m = 0; m < definite.size(); ++m) {
            const std::size_t before = definite[(m + definite.size() - 1) % definite.size()];
            const std::size_t after = definite[m];
            if (side[before] == side[after])
                continue;
            const bool entering = side[after] > 0;
            const std::size_t first = entering ? (before + 1) % n : after;
            // Several points between the two stretches may lie at one place.
            found.emplace_back((before + 1) % n == after ? first : crossing_point(a, b, table, first, entering),
                               entering);
        }
        std::sort(found.begin(), found.end());
        std::vector<Intersection>& kept = s.xsc_kept;
        kept.clear();
        for (std::size_t m = 0; m < found.size(); ++m) {
            const auto [k, entering] = found[m];
            kept.push_back(table[k]);
            kept.back().entering = entering;
            // Whether a's outline runs along b's all the way to the next crossing.
            const std::size_t next = found[(m + 1) % found.size()].first;
            bool on = true;
            for (std::size_t j = k; on; j = (j + 1) % n) {
                on = along[j] != 0;
                if ((j + 1) % n == next)
                    break;
            }
            s.along.push_back(on ? 1 : 0);
        }
        table.swap(kept);  // both keep their storage for the next call
    }
    if (table.size() < 2) {
        table.clear();
        s.along.clear();
    }
    return static_cast<int>(table.size());
}

bool hlhs::crossings_at_one_place(std::size_t l, std::size_t r)
{
    const State& s = state();
    const std::size_t n = s.xsc.size();
    auto follows_along = [&](std::size_t from, std::size_t to) {
        return (from + 1) % n == to && from < s.along.size() && s.along[from];
    };
    const Intersection& p = s.xsc[l];
    const Intersection& q = s.xsc[r];
    return at_one_place(p.x, p.y, q.x, q.y) || follows_along(l, r) || follows_along(r, l);
}

std::vector<int> hlhs::HIDBOR()
{
    bool regrouped = false;
    return border_order(regrouped);
}

std::vector<int> hlhs::border_order(bool& regrouped)
{
    std::vector<int> order;
    border_order(regrouped, order);
    return order;
}

namespace {

// The points in order along b's outline: by b's edge, then along each edge
// by position, one comparison for two points on an edge, the index sort
// for more. edges and along are working lists.
void sort_along_border(const std::vector<hlhs::Intersection>& table, std::vector<int>& order, std::vector<int>& edges,
                       std::vector<float>& along)
{
    const int n = static_cast<int>(table.size());
    edges.resize(table.size());
    along.resize(table.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
        edges[k] = table[k].b_edge;
        along[k] = table[k].u;
    }
    order.resize(table.size());
    std::iota(order.begin(), order.end(), 0);
    hlhs::HIDSRI(edges, order, n);
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() &&
               edges[static_cast<std::size_t>(order[last])] == edges[static_cast<std::size_t>(order[first])])
            ++last;
        const std::span<int> run(order.data() + first, last - first);
        if (run.size() == 2) {
            if (along[static_cast<std::size_t>(run[1])] < along[static_cast<std::size_t>(run[0])])
                std::swap(run[0], run[1]);
        } else if (run.size() > 2) {
            hlhs::HIDSRA(along, run, static_cast<int>(run.size()));
        }
        first = last;
    }
}

}  // namespace

void hlhs::border_order(bool& regrouped, std::vector<int>& order)
{
    regrouped = false;
    State& s = state();
    const std::vector<Intersection>& table = s.xsc;
    if (table.size() == 2) {
        // Most often two points: the sorts would swap them only where the
        // second comes first along b.
        order.assign({0, 1});
        const Intersection &p = table[0], &q = table[1];
        if (q.b_edge < p.b_edge || (q.b_edge == p.b_edge && q.u < p.u))
            std::swap(order[0], order[1]);
    } else {
        sort_along_border(table, order, s.clip_lists.edges, s.clip_lists.along);
    }
    // Points that already alternate along b's outline, each entering point
    // after a leaving one, are in an order the walk back along b can
    // follow; they stay as they are, even where two of them lie within the
    // outline tolerance of each other.
    bool alternating = order.size() % 2 == 0;
    for (std::size_t k = 0; alternating && k < order.size(); ++k)
        alternating = table[static_cast<std::size_t>(order[k])].entering !=
                      table[static_cast<std::size_t>(order[(k + 1) % order.size()])].entering;
    if (alternating)
        return;
    regrouped = true;
    // Otherwise points at one place on b's outline (within the outline
    // tolerance, which may put them on either side of one of b's
    // vertices): the leaving ones first, so that the walk back along b from
    // an entering point meets a leaving point there and not an entering one
    // beyond it. The order is cyclic: a group that wraps round its end is
    // moved to the front first.
    auto close = [&](int l, int r) {
        return crossings_at_one_place(static_cast<std::size_t>(l), static_cast<std::size_t>(r));
    };
    if (order.size() >= 2 && close(order.back(), order.front())) {
        std::size_t first = order.size() - 1;
        while (first > 0 && close(order[first - 1], order[first]))
            --first;
        if (first > 0)
            std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first), order.end());
    }
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first + 1;
        while (last < order.size() && close(order[last - 1], order[last]))
            ++last;
        std::stable_partition(order.begin() + static_cast<std::ptrdiff_t>(first),
                              order.begin() + static_cast<std::ptrdiff_t>(last),
                              [&](int k) { return !table[static_cast<std::size_t>(k)].entering; });
        first = last;
    }
}

int hlhs::HIDLXS(const Polygon& part, const Polygon& q, std::span<const int> q_edges, std::vector<float>& positions)
{
    positions.clear();
    if (part.v.size() < 2)
        return 0;
    const Edge line = edge_of(part, 0);
    // How far a point lies across the line's own line (in y for a line
    // less steep than 1, else in x), as the point tests measure it.
    const float ldx = line.n->x - line.p->x, ldy = line.n->y - line.p->y;
    const bool flat = std::abs(ldx) >= std::abs(ldy);
    const float rate = flat ? ldy / ldx : ldx / ldy;
    auto off_line = [&](const Vertex& v) {
        if (flat)
            return std::abs(line.p->y + (v.x - line.p->x) * rate - v.y);
        return std::abs(line.p->x + (v.y - line.p->y) * rate - v.x);
    };
    const int nq = q.edges();
    using Point = LinePoint;
    std::vector<Point>& found = state().line_points;  // grows as needed: any number of crossings is held
    found.clear();
    // A point at an end of the line is no crossing: within a thousandth of
    // the line, or within a hundredth of a unit on a long line, so that a
    // crossing a fraction of a unit from the end of a long line still
    // counts (a line part that starts on a nearly edge-on polygon's plane
    // leaves its thin outline there).
    const float extent = std::max(std::abs(line.n->x - line.p->x), std::abs(line.n->y - line.p->y));
    const float end_band = extent > 0 ? std::min(kLineEnd, kLineEndDistance / extent) : kLineEnd;
    // A vertex met already through the edge on its other side is held
    // once; it is named by the edge that starts there.
    auto held = [&](int at) {
        return std::any_of(found.begin(), found.end(), [&](const Point& f) { return f.vertex && f.edge == at; });
    };
    // A point met at the line's start, within the end band, puts the start
    // on q's outline, though the point tests may find the start a hair
    // beyond the tolerance of it: a vertex of q is taken as on the line by
    // how far it lies across the line, the start as at the vertex by how
    // far it lies in x and in y.
    // A vertex of q at one place with an end of the line, by how far it
    // lies in x and in y, is met at that end however far along the line
    // it lies: the end lies on q's outline there.
    bool met_at_start = false;
    auto add = [&](float t, int at, bool vertex) {
        const Vertex* v = vertex ? &q.v[static_cast<std::size_t>(at)] : nullptr;
        const bool at_start = t <= end_band || (v != nullptr && at_one_place(v->x, v->y, line.p->x, line.p->y));
        const bool at_end = t >= 1 - end_band || (v != nullptr && at_one_place(v->x, v->y, line.n->x, line.n->y));
        met_at_start = met_at_start || at_start;
        if (!at_start && !at_end && (!vertex || !held(at)))
            found.push_back({t, at, vertex});
    };
    for (int j : q_edges) {
        if (j < 0 || j >= nq)
            continue;
        const Edge edge = edge_of(q, j);
        float x = 0, y = 0, u = 0;
        int kind = 0;
        if (!meet(line, edge, line.p->code, edge.p->code, x, y))
            continue;
        // Where the end of q's edge nearer the point lies on the line, the
        // point is taken there, however far from it: q's edge meets the
        // line at a small angle, so the stretch between lies within the
        // outline tolerance of the line, and the edge on the vertex's other
        // side may run along the line without meeting it. Taken there only
        // when the point lies within the tolerance of the vertex, a line
        // along that edge met the vertex at one of its ends and a plain
        // crossing at the other, and kept only one of the two.
        //
        // Where the point lay beyond the tolerance of that end and the far
        // end lies on the line too, the edge runs along the line and both
        // its ends are points, as below, even where the near one lies at an
        // end of the line.
        u = edge.position(x, y);
        if (const Vertex& end = u <= 0.5f ? *edge.p : *edge.n; on_edge(end.x, end.y, part, 0)) {
            if (const Vertex& other = u <= 0.5f ? *edge.n : *edge.p;
                !at_one_place(x, y, end.x, end.y) && on_edge(other.x, other.y, part, 0))
                add(line.position(other.x, other.y), u <= 0.5f ? (j + 1) % nq : j, true);
            x = end.x;
            y = end.y;
            kind = u <= 0.5f ? 4 : 8;
        } else if (!snap(edge, part, 0, x, y, u, kind, 4, 8)) {
            continue;
        } else if (kind == 0 && off_line(*edge.p) <= kOnOutline && off_line(*edge.n) <= kOnOutline) {
            // q's edge runs along the line, both its ends within the outline
            // tolerance across it: the two meet all along, and where their
            // lines cross is a toss of rounding, no crossing. The line enters
            // or leaves q only at that edge's ends, met as vertices.
            continue;
        }
        const int vertex = (kind & 4) != 0 ? j : (kind & 8) != 0 ? (j + 1) % nq : -1;
        add(line.position(x, y), vertex >= 0 ? vertex : j, vertex >= 0);
    }
    // Where an edge at a vertex met has its other end on the line too, the
    // edge runs along the line and that end is a point as well, whatever
    // edge the line met: the edge beyond it may turn away without meeting
    // the line within the tolerance, as where the line crosses or passes
    // the short end of a sliver at a slant, and with one end alone the line
    // would pass into q there and never out.
    for (std::size_t k = 0, met = found.size(); k < met; ++k) {
        if (!found[k].vertex)
            continue;
        for (const int w : {(found[k].edge + 1) % nq, (found[k].edge + nq - 1) % nq}) {
            // An end farther across than a point at one of the line's ends
            // may lie is off the line, without asking the point tests.
            const Vertex& other = q.v[static_cast<std::size_t>(w)];
            if (off_line(other) <= 3 * kOnOutline && !held(w) && on_edge(other.x, other.y, part, 0))
                add(line.position(other.x, other.y), w, true);
        }
    }
    // A line that passes a vertex of q within the outline tolerance meets
    // one of its edges there at the vertex, and may meet the other beside
    // it, as it cuts the corner's tip or passes its notch: nearly parallel
    // to that edge, even some distance away. Between the two points the
    // line lies within the outline tolerance of the outline, so that point
    // belongs to the vertex, where the turns below tell a crossing from a
    // touch; on its own it would count as a crossing and leave the line's
    // parts inside and outside q swapped.
    std::erase_if(found, [&](const Point& p) {
        return !p.vertex && std::any_of(found.begin(), found.end(), [&](const Point& at) {
            return at.vertex && (at.edge == p.edge || at.edge == (p.edge + 1) % nq);
        });
    });
    // Sorted by position, points at one position kept in the order found:
    // an insertion sort, as few as they are, with no working storage.
    for (std::size_t k = 1; k < found.size(); ++k) {
        const Point p = found[k];
        std::size_t j = k;
        for (; j > 0 && p.t < found[j - 1].t; --j)
            found[j] = found[j - 1];
        found[j] = p;
    }
    // The turn from the line to q's edge j: none where the edge runs along
    // the line, both its ends within the outline tolerance across it (in y
    // for a line less steep than 1, else in x), however its direction
    // differs. The ends may lie beyond the line's own ends: a line is
    // resolved in pieces, one to a cell of the grid, and a piece along a
    // long edge meets it as the whole line does.
    auto on_line = [&](const Vertex& v) { return off_line(v) <= kOnOutline; };
    auto turn_to = [&](int j) {
        const Vertex& from = q.v[static_cast<std::size_t>(j)];
        const Vertex& to = q.v[static_cast<std::size_t>(j) + 1];
        if (on_line(from) && on_line(to))
            return 0;
        return HIDTRN(*line.p, from);
    };
    // At a vertex of q the turns from the line to the edges before and after
    // it tell a crossing from a touch.
    auto turns = [&](const Point& p, int& before, int& after) {
        before = turn_to((p.edge + nq - 1) % nq);
        after = turn_to(p.edge);
    };
    // Both edges on one side of the line: a touch. On either side: a
    // crossing. One of them along the line: a stretch of the line along
    // q's outline counts as covered, as a part lying wholly along it does,
    // whichever way q's edge runs there; so the vertex is a crossing where
    // the line on the vertex's other side lies outside q, and none where it
    // lies inside. The other edge tells which: q lies on its left. Its turn
    // from the line decides, not the corner's turn from the edge along the
    // line, whose direction a short edge may hold only within the outline
    // tolerance: the other edge may then point between the two, and the
    // corner be convex while the line beyond it runs into q.
    // Both along the line: the line runs along q on both sides.
    std::erase_if(found, [&](const Point& p) {
        if (!p.vertex)
            return false;
        int before = 0, after = 0;
        turns(p, before, after);
        if ((before == 0) != (after == 0)) {
            const Vertex& from = q.v[static_cast<std::size_t>(before == 0 ? (p.edge + nq - 1) % nq : p.edge)];
            const Vertex& to = q.v[static_cast<std::size_t>(before == 0 ? p.edge : p.edge + 1)];
            // The line leaves q's outline ahead of the vertex where the edge
            // along it ends at the vertex running the line's way, or starts
            // there running against it.
            const bool forward = (to.x - from.x) * ldx + (to.y - from.y) * ldy > 0;
            const bool off_ahead = (before == 0) == forward;
            const int turn = before == 0 ? after : before;
            return turn == 0 || turn == (off_ahead ? -1 : 1);
        }
        return before == 0 || before != after;
    });
    for (const Point& p : found)
        positions.push_back(p.t);
    int count = static_cast<int>(found.size());
    if (count > 0) {
        // The line's start, clear of q's outline, tells whether it starts
        // inside. On the outline, the first crossing does: turning left
        // onto q's outline means leaving q. Two crossings at one place,
        // where the line passes the tip of a sliver, come in an order that
        // rounding decides, so the first one tells only where the start
        // cannot. A start where a point was met counts as on the outline.
        bool inside = false;
        if (const int start = HIDPIN(line.p->x, line.p->y, q); start != 0 && !met_at_start) {
            inside = start > 0;
        } else {
            int before = 0, after = 0;
            const Point& first = found.front();
            if (first.vertex)
                turns(first, before, after);
            else
                after = turn_to(first.edge);
            inside = (first.vertex && before != 0 ? before : after) == 1;
        }
        if (inside)
            count = -count;
    }
    return count;
}
