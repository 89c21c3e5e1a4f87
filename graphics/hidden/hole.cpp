// A piece split around a hider that lies inside it.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr float kShortCut = 0.03f;
constexpr float kPoke = 0.5f;  // how far b's extreme vertex may lie outside a
constexpr int kCutCode = -1;   // horizontal, never drawn

int reversed(int code)
{
    const int c = std::abs(code);
    const int back = c <= 4 ? c + 4 : c - 4;
    return code > 0 ? -back : back;
}

float z_on(const hlhs::Polygon& a, float x, float y) { return a.c != 0 ? -(a.a * x + a.b * y + a.d) / a.c : 0; }

struct Cut {
    int edge = 0;  // edge of a that the cut reaches
    float x = 0;
};

// The nearest edge of a crossed by the horizontal through (x, y), on the
// left (side -1) or the right (side 1). An edge up to 'poke' on the other
// side counts as well: b's extreme vertex may stick out of a by a little
// more than the outline tolerance while its edges meet a's outline only
// within it, and the cut there has no length. Edges that end up to
// 'widen' below or above y count too, at their end.
std::optional<Cut> find_cut_within(const hlhs::Polygon& a, float x, float y, int side, float widen, float poke)
{
    std::optional<Cut> best;
    for (int i = 0; i < a.edges(); ++i) {
        const hlhs::Vertex& p = a.v[static_cast<std::size_t>(i)];
        const hlhs::Vertex& n = a.v[static_cast<std::size_t>(i) + 1];
        const float low = std::min(p.y, n.y), high = std::max(p.y, n.y);
        if (p.y == n.y || y < low - widen || y > high + widen)
            continue;
        const float at = std::clamp(y, low, high);
        const float cx = p.x + (at - p.y) * (n.x - p.x) / (n.y - p.y);
        if ((cx - x) * static_cast<float>(side) < -poke)
            continue;
        if (!best || std::abs(cx - x) < std::abs(best->x - x))
            best = Cut{i, cx};
    }
    return best;
}

// The cut from b's vertex at (x, y). A vertex of b that lies on a's
// outline just beyond a's lowest or highest point (within the outline
// tolerance) meets no edge of a at its own height: the cut then goes to
// the nearest edge that reaches within the tolerance of that height, at
// its end there. A vertex inside a sticks out nowhere: its cut goes to its
// own side, never to an edge just beyond b's other side, which would leave
// b's place as the part below it and the rest of a without a part.
//
// A vertex of b that lies on an edge of a, as the classification of points
// finds it, has its cut on that edge, where it stands: the horizontal
// through it may meet that edge far to one side or not at all, for it may
// lie just outside a, and an edge little steeper than the horizontal
// crosses the horizontal that far from the vertex. A cut to another edge
// beyond would run outside a.
std::optional<Cut> find_cut(const hlhs::Polygon& a, float x, float y, int side)
{
    const hlhs::Place place = hlhs::place_of(x, y, a);
    const float poke = place.kind == hlhs::Place::inside ? 0.0f : kPoke;
    std::optional<Cut> cut = find_cut_within(a, x, y, side, 0, poke);
    if (!cut)
        cut = find_cut_within(a, x, y, side, hlhs::kOnOutline, poke);
    if (place.kind == hlhs::Place::edge && (!cut || cut->edge != place.index))
        cut = Cut{place.index, x};
    return cut;
}

// Appends a vertex to a part. A vertex that repeats the one before is
// dropped, and the one before takes the code, slope and intercept of the
// edge that was to start at it: the part goes on from there to what would
// have followed the repeat. A cut ending at a vertex of a reaches the edge
// that ends there, and a's outline goes on along the next one.
void append(hlhs::Polygon& part, hlhs::Vertex v)
{
    part.v.push_back(v);
    const int k = static_cast<int>(part.v.size()) - 1;
    if (k >= 1 && hlhs::HIDDUP(part, k, false) == 1) {
        hlhs::Vertex& before = part.v[part.v.size() - 2];
        before.code = v.code;
        before.slope = v.slope;
        before.intercept = v.intercept;
        part.v.pop_back();
    }
}

}  // namespace

void hlhs::HIDHOL(const Polygon& a, const Polygon& b, std::vector<Polygon>& pieces)
{
    pieces.clear();
    const int na = a.edges();
    const int nb = b.edges();
    if (na < 3 || nb < 3)
        return;
    int left = 0, right = 0;
    for (int i = 1; i < nb; ++i) {
        if (b.v[static_cast<std::size_t>(i)].x < b.v[static_cast<std::size_t>(left)].x)
            left = i;
        if (b.v[static_cast<std::size_t>(i)].x > b.v[static_cast<std::size_t>(right)].x)
            right = i;
    }
    // A vertex of b at a vertex of a joins the two outlines already: the
    // split goes through it in place of the left cut, so neither part is
    // pinched at that point.
    std::optional<std::pair<int, int>> shared;  // b's vertex, a's vertex
    for (int k = 0; k < nb && !shared; ++k) {
        const Vertex& p = b.v[static_cast<std::size_t>(k)];
        if (const Place at = place_of(p.x, p.y, a); k != right && at.kind == Place::vertex)
            shared = std::pair{k, at.index};
    }
    const Vertex& bl = b.v[static_cast<std::size_t>(left)];
    const Vertex& br = b.v[static_cast<std::size_t>(right)];
    const std::optional<Cut> left_cut = shared ? std::nullopt : find_cut(a, bl.x, bl.y, -1);
    const std::optional<Cut> right_cut = find_cut(a, br.x, br.y, 1);
    if ((!shared && !left_cut) || !right_cut)
        return;  // the piece is given up
    const bool left_short = shared || bl.x - left_cut->x < kShortCut;
    const bool right_short = right_cut->x - br.x < kShortCut;

    auto on_a = [&](const Cut& cut, float y) {
        Vertex v = a.v[static_cast<std::size_t>(cut.edge)];  // runs on along a's edge
        v.x = cut.x;
        v.y = y;
        v.z = z_on(a, v.x, v.y);
        return v;
    };
    auto of_b = [&](int vertex, int code) {
        Vertex v = b.v[static_cast<std::size_t>(vertex)];
        v.z = z_on(a, v.x, v.y);
        v.code = code;
        return v;
    };
    // The edge that starts at b's vertex where a part leaves b: the cut, or
    // where the cut is too short for an edge of its own, a's edge that the
    // cut reaches, with its code, slope and intercept.
    auto leaving = [&](const Cut& cut, bool short_cut) {
        Vertex edge;
        edge.code = kCutCode;
        return short_cut ? a.v[static_cast<std::size_t>(cut.edge)] : edge;
    };
    // Backwards along b from vertex 'from' to vertex 'to'; the edge that
    // starts at 'to' is 'last'.
    auto walk_b = [&](Polygon& part, int from, int to, const Vertex& last) {
        for (int m = from;; m = (m + nb - 1) % nb) {
            if (m == to) {
                Vertex v = of_b(m, last.code);
                v.slope = last.slope;
                v.intercept = last.intercept;
                append(part, v);
                return;
            }
            const Vertex& e = b.v[static_cast<std::size_t>((m + nb - 1) % nb)];
            Vertex v = of_b(m, reversed(e.code));
            v.slope = e.slope;
            v.intercept = e.intercept;
            append(part, v);
        }
    };
    // Along a from the vertex after edge 'from' up to the start of edge 'to'.
    auto walk_a = [&](Polygon& part, int from, int to) {
        for (int i = from + 1;; ++i) {
            append(part, a.v[static_cast<std::size_t>(i % na)]);
            if (i % na == to)
                return;
        }
    };
    // Along a from the cut at height y1 on its edge to the cut at height
    // y2: nothing in between when both lie on one edge, the second ahead.
    // Ahead is measured along the edge, which may be horizontal when a
    // vertex of b stands on it.
    auto walk_a_between = [&](Polygon& part, const Cut& from, float y1, const Cut& to, float y2) {
        if (from.edge == to.edge) {
            const Vertex& p = a.v[static_cast<std::size_t>(from.edge)];
            const Vertex& n = a.v[static_cast<std::size_t>(from.edge) + 1];
            if ((to.x - from.x) * (n.x - p.x) + (y2 - y1) * (n.y - p.y) >= 0)
                return;
        }
        walk_a(part, from.edge, to.edge);
    };
    auto finish = [&](Polygon& part) {
        if (part.v.size() >= 2 && std::abs(part.v.back().x - part.v.front().x) < kShortCut &&
            std::abs(part.v.back().y - part.v.front().y) < kShortCut)
            part.v.pop_back();
        if (part.v.size() < 3)
            return;
        part.v.push_back(part.v.front());
        take_plane_and_attributes(part, a);
        pieces.push_back(std::move(part));
    };
    // A part begins at the cut at height y, unless the cut is too short to
    // make an edge of its own.
    auto begin_at_cut = [&](Polygon& part, const Cut& cut, bool short_cut, float y) {
        if (short_cut)
            return;
        Vertex v = on_a(cut, y);
        v.code = kCutCode;
        append(part, v);
    };

    if (shared) {
        const auto [k, j] = *shared;
        // Above: from the shared vertex backwards along b to its rightmost
        // vertex, the right cut, a's outline back to the shared vertex.
        Polygon above;
        walk_b(above, k, right, leaving(*right_cut, right_short));
        if (!right_short)
            append(above, on_a(*right_cut, br.y));
        walk_a(above, right_cut->edge, j);
        finish(above);
        // Below: the right cut, b backwards to the shared vertex, a's
        // outline from there on to the cut.
        Polygon below;
        begin_at_cut(below, *right_cut, right_short, br.y);
        walk_b(below, right, k, a.v[static_cast<std::size_t>(j)]);
        below.v.back() = a.v[static_cast<std::size_t>(j)];  // on from there along a's edge
        if (right_cut->edge != j)
            walk_a(below, j, right_cut->edge);
        finish(below);
        return;
    }

    // The part on one side of b: the cut at b's vertex 'from', b's outline
    // backwards to its vertex 'to', the cut there, and a's outline back.
    auto side_part = [&](const Cut& from_cut, bool from_short, int from, const Cut& to_cut, bool to_short, int to) {
        const float from_y = b.v[static_cast<std::size_t>(from)].y;
        const float to_y = b.v[static_cast<std::size_t>(to)].y;
        Polygon part;
        begin_at_cut(part, from_cut, from_short, from_y);
        walk_b(part, from, to, leaving(to_cut, to_short));
        if (!to_short)
            append(part, on_a(to_cut, to_y));
        walk_a_between(part, to_cut, to_y, from_cut, from_y);
        finish(part);
    };
    side_part(*left_cut, left_short, left, *right_cut, right_short, right);  // above b: its upper side
    side_part(*right_cut, right_short, right, *left_cut, left_short, left);  // below b: its lower side
}
