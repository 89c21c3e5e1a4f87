// The parts of a piece that lie outside a hider.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a vertex of the hider taken into a part may lie outside the
// piece: the tip of a hider may stick out of the piece by a little
// more than the outline tolerance where its crossings lie too close
// together to tell apart. Like every tolerance here it is in collection
// units, thousandths of the picture, whatever units the model is in. A
// vertex farther out tells crossings that pair up wrongly: the walk would
// build a part covering what lies beside the piece.
constexpr float kReach = 1.0f;
constexpr float kRepeated = 0.03f;

bool sloped(int code) { return code != 0 && std::abs(code) % 2 == 0; }

int reversed(int code)
{
    const int c = std::abs(code);
    const int back = c <= 4 ? c + 4 : c - 4;
    return code > 0 ? -back : back;  // a drawn edge of the hider is not drawn on the piece
}

// Whether a vertex of the hider lies farther outside piece a than a part
// of a may reach: beyond a's box or outside its outline by more than kReach.
// A part built through it would cover what lies beside a.
bool out_of_reach(const hlhs::Polygon& a, float x, float y)
{
    if (x < a.box[0] - kReach || x > a.box[1] + kReach || y < a.box[2] - kReach || y > a.box[3] + kReach)
        return true;
    if (hlhs::HIDPIN(x, y, a) >= 0)
        return false;
    for (int i = 0; i < a.edges(); ++i) {
        const hlhs::Vertex& p = a.v[static_cast<std::size_t>(i)];
        const hlhs::Vertex& q = a.v[static_cast<std::size_t>(i) + 1];
        const float dx = q.x - p.x, dy = q.y - p.y;
        const float length = dx * dx + dy * dy;
        const float t = length > 0 ? std::clamp(((x - p.x) * dx + (y - p.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
        if (std::hypot(p.x + t * dx - x, p.y + t * dy - y) <= kReach)
            return false;
    }
    return true;
}

float z_on(const hlhs::Polygon& a, float x, float y) { return a.c != 0 ? -(a.a * x + a.b * y + a.d) / a.c : 0; }

// Where a point lies along q's edge i, from 0 at its start to 1 at its
// end, measured along the edge's direction.
float along_edge(const hlhs::Polygon& q, int i, float x, float y)
{
    const hlhs::Vertex& p = q.v[static_cast<std::size_t>(i)];
    const hlhs::Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
    const float dx = n.x - p.x, dy = n.y - p.y;
    const float length = dx * dx + dy * dy;
    return length > 0 ? ((x - p.x) * dx + (y - p.y) * dy) / length : 0.0f;
}

// Drops the last vertex, which repeats the one before, giving that one the
// code, slope and intercept of the edge that started at the last.
void keep_edge(hlhs::Outline& v, std::vector<char>& from_hider)
{
    hlhs::Vertex& before = v[v.size() - 2];
    before.code = v.back().code;
    before.slope = v.back().slope;
    before.intercept = v.back().intercept;
    from_hider[from_hider.size() - 2] = from_hider.back();
    v.pop_back();
    from_hider.pop_back();
}

bool repeats(const hlhs::Vertex& p, const hlhs::Vertex& q)
{
    return std::abs(p.x - q.x) < kRepeated && std::abs(p.y - q.y) < kRepeated;
}

// Twice the area of a ring of vertices, positive when it runs
// counter-clockwise.
double twice_area(const std::vector<hlhs::Vertex>& ring)
{
    double sum = 0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const hlhs::Vertex& p = ring[k];
        const hlhs::Vertex& n = ring[(k + 1) % ring.size()];
        sum += double(p.x) * n.y - double(n.x) * p.y;
    }
    return sum;
}

// Whether a ring of vertices that an outline was split into runs
// clockwise: the outline of a hole, joined to the outer outline where it
// was split, unless it is a sliver with no area to speak of.
bool is_hole(const std::vector<hlhs::Vertex>& ring)
{
    if (ring.size() < 3 || twice_area(ring) >= 0)
        return false;
    hlhs::Polygon q;
    q.v = ring;
    q.v.push_back(ring.front());
    return !hlhs::sliver(q);
}

// Whether a ring split off an outline is kept as a part: three vertices
// at least, running counter-clockwise (a clockwise sliver has no area).
bool is_part(const std::vector<hlhs::Vertex>& ring) { return ring.size() >= 3 && twice_area(ring) > 0; }

// An outline that runs along a stretch and later back along it joins two
// parts by a slit of no width: the walk back along the hider follows one
// of the piece's edges where a hider's edge lies on it. Split there, the
// two parts are kept apart (without their slit), so that a later hider's
// edge crossing the slit meets each part once instead of crossing both
// sides of the slit at one point. Parts of fewer than three vertices, or
// running clockwise, have no area and are dropped. A slit that leads to
// a hole (one side runs clockwise and is no sliver) is no join of two
// parts: the outline stays whole. 'ring' holds the distinct vertices,
// unclosed.
void split_at_slits(std::vector<hlhs::Vertex> ring, std::vector<std::vector<hlhs::Vertex>>& rings)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; n >= 4 && i < n; ++i) {
        for (std::size_t j = i + 2; j < n; ++j) {
            if ((j + 1) % n == i || !repeats(ring[j], ring[i + 1]) || !repeats(ring[(j + 1) % n], ring[i]))
                continue;
            // Edge i runs from P to Q and edge j from Q back to P: one part
            // lies between them, the other beyond.
            std::vector<hlhs::Vertex> between(ring.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                              ring.begin() + static_cast<std::ptrdiff_t>(j));
            std::vector<hlhs::Vertex> beyond;
            for (std::size_t k = (j + 1) % n; k != i; k = (k + 1) % n)
                beyond.push_back(ring[k]);
            if (is_hole(between) || is_hole(beyond))
                continue;
            for (std::vector<hlhs::Vertex>* part : {&between, &beyond})
                if (is_part(*part))
                    split_at_slits(std::move(*part), rings);
            return;
        }
    }
    if (ring.size() >= 3)
        rings.push_back(std::move(ring));
}

// An outline that passes through one of its own vertices, a vertex lying
// at another edge of it (as the one classification of points finds it),
// may bound two parts that meet at that point: the walk back along a
// hider whose corner lies on the piece's edge from inside, within the
// outline tolerance, leaves one. Split there, each part is an outline of
// its own that a later hider clips without meeting the other part at the
// same point. Where one of the two is a hole touching the outer outline
// there, the outline stays whole; a clockwise sliver is dropped. Edges
// next to the vertex are left out: a vertex near them is a spike, which
// closing the part has removed already. 'ring' holds the distinct
// vertices, unclosed.
void split_at_pinches(std::vector<hlhs::Vertex> ring, std::vector<std::vector<hlhs::Vertex>>& rings)
{
    const std::size_t n = ring.size();
    if (n < 5) {
        // Too few vertices for one to lie on an edge not next to it.
        if (n >= 3)
            rings.push_back(std::move(ring));
        return;
    }
    // The outline is looked at only until the pinches are found, before
    // any part is split again: one kept from call to call serves.
    hlhs::Polygon& outline = hlhs::state().clip_lists.outline;
    outline.v.assign(ring.begin(), ring.end());
    outline.v.push_back(ring.front());
    // Where the outline passes through one of its vertices again, the pinch
    // is there: a vertex next to it, within the outline tolerance of an
    // edge into or out of that point, would split the outline a step
    // beside the pinch and leave one part crossing itself there. So the
    // vertices that repeat an end of the edge they lie on are tried first.
    struct Pinch {
        std::size_t k, i;  // vertex k lies on edge i, which runs from vertex i to vertex i+1
        bool repeat;
    };
    std::vector<Pinch> pinches;
    for (std::size_t k = 0; n >= 5 && k < n; ++k) {
        for (std::size_t step = 2; step + 2 < n; ++step) {
            const std::size_t i = (k + step) % n;
            // A point on an edge lies within twice the outline tolerance
            // of the edge's box (within it of the edge's line, which
            // leaves the box by no more than that beyond its ends): a point
            // farther out is not asked.
            constexpr float kNear = 2.5f * hlhs::kOnOutline;
            const hlhs::Vertex& from = ring[i];
            const hlhs::Vertex& to = ring[(i + 1) % n];
            const float x = ring[k].x, y = ring[k].y;
            if (x < std::min(from.x, to.x) - kNear || x > std::max(from.x, to.x) + kNear ||
                y < std::min(from.y, to.y) - kNear || y > std::max(from.y, to.y) + kNear)
                continue;
            if (!hlhs::on_edge(x, y, outline, static_cast<int>(i)))
                continue;
            const hlhs::Vertex& end = ring[(i + 1) % n];
            pinches.push_back({k, i,
                               hlhs::at_one_place(ring[k].x, ring[k].y, ring[i].x, ring[i].y) ||
                                   hlhs::at_one_place(ring[k].x, ring[k].y, end.x, end.y)});
        }
    }
    std::stable_partition(pinches.begin(), pinches.end(), [](const Pinch& p) { return p.repeat; });
    for (const auto& [k, i, repeat] : pinches) {
        // From the pinch along the outline to edge i and back to the
        // pinch along it; and from the pinch along edge i on to the
        // vertex before the pinch.
        std::vector<hlhs::Vertex> first, second;
        for (std::size_t m = k; m != (i + 1) % n; m = (m + 1) % n)
            first.push_back(ring[m]);
        // Where the outline passes through the vertex itself again,
        // the second part starts there, not at a repeat of it.
        if (!hlhs::at_one_place(ring[k].x, ring[k].y, ring[(i + 1) % n].x, ring[(i + 1) % n].y)) {
            hlhs::Vertex at = ring[k];
            at.code = ring[i].code;
            second.push_back(at);
        }
        for (std::size_t m = (i + 1) % n; m != k; m = (m + 1) % n)
            second.push_back(ring[m]);
        if (is_hole(first) || is_hole(second))
            continue;
        for (std::vector<hlhs::Vertex>* part : {&first, &second}) {
            // The edges into and out of the pinch along edge i take
            // their codes anew, drawn or not as edge i was.
            hlhs::Polygon q;
            q.v = std::move(*part);
            q.v.push_back(q.v.front());
            const int along = part == &first ? q.edges() - 1 : 0;
            const bool hidden = q.v[static_cast<std::size_t>(along)].code < 0;
            hlhs::HIDEDG(q, along);
            if (hidden)
                q.v[static_cast<std::size_t>(along)].code = -q.v[static_cast<std::size_t>(along)].code;
            q.v.pop_back();
            if (is_part(q.v))
                split_at_pinches(std::move(q.v), rings);
        }
        return;
    }
    if (ring.size() >= 3)
        rings.push_back(std::move(ring));
}

// A part under construction: its vertices and which edges came from the
// hider, in lists kept from part to part for their storage.
struct Builder {
    hlhs::Polygon& part;
    std::vector<char>& from_hider;

    void clear()
    {
        part.v.clear();
        from_hider.clear();
    }

    void add(const hlhs::Vertex& v, bool hider)
    {
        part.v.push_back(v);
        from_hider.push_back(hider ? 1 : 0);
        const int k = static_cast<int>(part.v.size()) - 1;
        if (k >= 1 && hlhs::HIDDUP(part, k, true) == 1) {
            // The vertex before stands in for the repeat: the edge that now
            // starts there is the one that started at the repeat.
            keep_edge(part.v, from_hider);
        }
    }

    // Closes the outline, merges hider edges along one line, drops tips.
    bool close()
    {
        hlhs::Outline& v = part.v;
        if (v.size() >= 2 && repeats(v.back(), v.front())) {
            v.pop_back();
            from_hider.pop_back();
        }
        bool changed = true;
        while (changed && v.size() >= 3) {
            changed = false;
            const std::size_t n = v.size();
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t j = (i + 1) % n;
                if (!from_hider[i] || !from_hider[j])
                    continue;
                const int ci = std::abs(v[i].code), cj = std::abs(v[j].code);
                const bool along = (ci == cj || (ci + 4) % 8 == cj % 8) && (!sloped(ci) || v[i].slope == v[j].slope);
                if (!along)
                    continue;
                // Vertex j sits inside a straight run, or is the tip of a
                // run that turns back on itself: drop it.
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(j));
                from_hider.erase(from_hider.begin() + static_cast<std::ptrdiff_t>(j));
                const std::size_t from = j == 0 ? v.size() - 1 : i;
                const bool hidden = v[from].code < 0;
                v.push_back(v.front());
                hlhs::HIDEDG(part, static_cast<int>(from));
                if (hidden)
                    v[from].code = -v[from].code;
                v.pop_back();
                changed = true;
                break;
            }
        }
        if (v.size() < 3)
            return false;
        v.push_back(v.front());
        from_hider.push_back(from_hider.front());
        return true;
    }
};

}  // namespace

bool hlhs::HIDCLP(const Polygon& a, const Polygon& b, std::vector<Polygon>& pieces)
{
    pieces.clear();
    const std::vector<Intersection>& table = state().xsc;
    const std::size_t n = table.size();
    if (n < 2)
        return false;
    const int na = a.edges();
    const int nb = b.edges();
    State& s = state();
    State::ClipLists& lists = s.clip_lists;
    bool regrouped = false;
    std::vector<int>& border = lists.border;
    border_order(regrouped, border);
    std::vector<std::size_t>& border_position = lists.border_position;
    border_position.resize(n);
    for (std::size_t k = 0; k < n; ++k)
        border_position[static_cast<std::size_t>(border[k])] = k;

    auto point_on_a = [&](const Intersection& p) {
        const Vertex& from = a.v[static_cast<std::size_t>(p.a_edge)];
        const Vertex& to = a.v[static_cast<std::size_t>(p.a_edge) + 1];
        Vertex v = from;  // the edge's code, slope and intercept
        v.x = p.x;
        v.y = p.y;
        v.z = from.z + p.t * (to.z - from.z);
        return v;
    };
    auto hider_edge = [&](Vertex v, int edge) {
        const Vertex& e = b.v[static_cast<std::size_t>(edge)];
        v.code = reversed(e.code);
        v.slope = e.slope;
        v.intercept = e.intercept;
        return v;
    };

    // Crossings that do not bound parts of a (points found along b's
    // outline within the tolerance, in an order b's direction does not
    // allow) build nothing: the caller tests the piece as without them.
    auto give_up = [&] {
        pieces.clear();
        return false;
    };
    std::vector<char>& used = lists.used;
    used.assign(n, 0);
    Builder builder{lists.part, lists.from_hider};
    for (std::size_t start = 0; start < n; ++start) {
        if (used[start] || table[start].entering)
            continue;
        builder.clear();
        std::size_t at = start;
        bool closed = false;
        for (std::size_t steps = 0; steps <= n; ++steps) {
            // Along a's outline from a leaving crossing to the next crossing.
            used[at] = 1;
            const Intersection& leave = table[at];
            builder.add(point_on_a(leave), false);
            const std::size_t next = (at + 1) % n;
            const Intersection& enter = table[next];
            if (!(enter.a_edge == leave.a_edge && enter.t > leave.t)) {
                for (int i = leave.a_edge + 1;; ++i) {
                    const int vertex = i % na;
                    if (vertex == enter.a_edge && enter.t == 0)
                        break;
                    builder.add(a.v[static_cast<std::size_t>(vertex)], false);
                    if (vertex == enter.a_edge)
                        break;
                }
            }
            // Backwards along b's outline to the crossing before it there.
            const std::size_t previous = static_cast<std::size_t>(border[(border_position[next] + n - 1) % n]);
            const Intersection& again = table[previous];
            Vertex e = point_on_a(enter);
            const int first_edge = enter.u > 0 ? enter.b_edge : (enter.b_edge + nb - 1) % nb;
            builder.add(hider_edge(e, first_edge), true);
            // b's vertices passed on the way back from 'enter' to 'again';
            // false when 'visit' stops the walk.
            auto walk_back = [&](auto&& visit) {
                for (int j = enter.u > 0 ? enter.b_edge : enter.b_edge + nb - 1;; --j) {
                    const int vertex = (j + nb) % nb;
                    if (vertex == again.b_edge && again.u == 0)
                        return true;
                    if (!visit(vertex))
                        return false;
                    if (vertex == (again.b_edge + 1) % nb)
                        return true;
                }
            };
            auto within_reach = [&](int vertex) {
                const Vertex& w = b.v[static_cast<std::size_t>(vertex)];
                return !out_of_reach(a, w.x, w.y);
            };
            // 'again' lies on the stretch of b's outline just behind the
            // entering point: on its edge before it or at it (the outside
            // part touches b's outline there), or, when the entering point
            // is a vertex of b, on the edge that ends there; the walk back
            // is then direct. Two points at one place within the outline
            // tolerance, which may put them on either side of a vertex of
            // b, are joined directly too where HIDBOR regrouped them or
            // the walk round b would leave a. Where they alternate along b
            // as found, the walk goes round b: a corner of b pokes out
            // across a's edge between them, and the rest of b lies on a.
            const bool close = crossings_at_one_place(previous, next);
            const bool direct = (again.b_edge == enter.b_edge && again.u <= enter.u) ||
                                (enter.u == 0 && again.u > 0 && again.b_edge == first_edge) ||
                                (close && (regrouped || !walk_back(within_reach)));
            if (!direct) {
                bool arrived = false;
                const bool within = walk_back([&](int vertex) {
                    // The vertices of b left before 'again' are passed by
                    // once the walk stands within the outline tolerance of
                    // the edge 'again' lies on, or 'again' lies within it
                    // of the edge the walk comes along: the part goes on
                    // back along that edge, and what lies round the
                    // vertices passed is thinner than the tolerance. A
                    // hider of a fan beside a sliver meets a piece that
                    // runs along their shared edge so, and a sliver itself
                    // meets a piece that runs along it: the walk round the
                    // tip and back along the other side would fold the part
                    // over what lies beyond it. Before the last of those
                    // vertices, the walk must stand ahead of 'again' along
                    // that edge, and apart from it: behind it, or at it,
                    // as where the walk starts at a corner of b that the
                    // piece's edge passes through, it has the whole way
                    // round b to go.
                    //
                    // From where the walk stands on the edge 'again' lies
                    // on, the part goes on along that edge: its code, slope
                    // and intercept are that edge's, not those of the edge
                    // to the vertex passed by, which a later hider's edge
                    // parallel to it would take the part's edge to be
                    // parallel to as well, and never meet it.
                    if (arrived)
                        return true;
                    Vertex& from = builder.part.v.back();
                    const bool last = vertex == (again.b_edge + 1) % nb;
                    const bool apart = !at_one_place(from.x, from.y, again.x, again.y);
                    if (on_edge(from.x, from.y, b, again.b_edge) &&
                        (last || (apart && along_edge(b, again.b_edge, from.x, from.y) >=
                                               along_edge(b, again.b_edge, again.x, again.y)))) {
                        from = hider_edge(from, again.b_edge);
                        arrived = true;
                        return true;
                    }
                    if (on_edge(again.x, again.y, b, vertex) &&
                        (last ||
                         (apart && along_edge(b, vertex, again.x, again.y) <= along_edge(b, vertex, from.x, from.y)))) {
                        arrived = true;
                        return true;
                    }
                    if (!within_reach(vertex))
                        return false;
                    Vertex w = b.v[static_cast<std::size_t>(vertex)];
                    w.z = z_on(a, w.x, w.y);
                    builder.add(hider_edge(w, (vertex + nb - 1) % nb), true);
                    return true;
                });
                if (!within)
                    return give_up();  // a part of a reaching outside a
            }
            at = previous;
            if (at == start) {
                closed = true;
                break;
            }
            if (used[at] || table[at].entering)
                break;
        }
        if (!closed)
            return give_up();  // the crossings do not pair up
        if (!builder.close())
            continue;
        // The ring has room for its closing copy: a ring split no further
        // becomes the part's outline as it is.
        const Outline& built = builder.part.v;
        if (built.size() == 4) {
            // Three vertices: no slit and no pinch to split at.
            Polygon part;
            part.v.assign(built.begin(), built.end());
            take_plane_and_attributes(part, a);
            pieces.push_back(std::move(part));
            continue;
        }
        std::vector<Vertex> ring;
        ring.reserve(built.size());
        ring.assign(built.begin(), built.end() - 1);
        std::vector<std::vector<Vertex>>& simple = lists.simple;
        std::vector<std::vector<Vertex>>& rings = lists.rings;
        simple.clear();
        rings.clear();
        split_at_slits(std::move(ring), simple);
        for (std::vector<Vertex>& r : simple)
            split_at_pinches(std::move(r), rings);
        for (const std::vector<Vertex>& r : rings) {
            // Its storage taken once, with room for the closing copy.
            Polygon part;
            part.v.reserve(r.size() + 1);
            part.v.assign(r.data(), r.data() + r.size());
            part.v.push_back(part.v.front());
            take_plane_and_attributes(part, a);
            pieces.push_back(std::move(part));
        }
    }
    return true;
}
