// The cut of a polygon along another polygon's plane.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSplitError = 952;  // error 95, severity 2

// Finds where a's outline crosses b's plane and pairs the crossings along
// the cut line. Sets status -1 or -2 when there is nothing to cut.
void find_crossings(const hlhs::Polygon& a, const hlhs::Polygon& b, int& status)
{
    std::vector<hlhs::Crossing>& cut = hlhs::state().cut;
    status = 0;
    if (a.edges() < 1) {
        cut.clear();
        return void(status = -2);
    }
    const int behind = hlhs::plane_side(b, a.v[0]) <= 0 ? -2 : -1;
    switch (hlhs::pair_crossings(a, b, cut)) {
    case hlhs::Pairing::none:
        return void(status = behind);
    case hlhs::Pairing::paired:
        return;
    case hlhs::Pairing::odd:
        kiro::SIGERR(kSplitError, static_cast<int>(cut.size()));
        cut.clear();
        return void(status = -2);
    case hlhs::Pairing::unpaired:
        kiro::SIGERR(kSplitError, 0);
        cut.clear();
        return void(status = behind);
    }
}

// The crossing that follows the one at position k in outline order.
std::size_t next_along_outline(const std::vector<hlhs::Crossing>& cut, std::size_t k, int edges)
{
    std::size_t best = k;
    int best_gap = edges + 1;
    for (std::size_t j = 0; j < cut.size(); ++j) {
        if (j == k)
            continue;
        const int gap = (cut[j].edge - cut[k].edge + edges) % edges;
        if (gap > 0 && gap < best_gap) {
            best = j;
            best_gap = gap;
        }
    }
    return best;
}

// Appends a vertex to a part being built. A vertex that repeats the one
// before is dropped, and the one before takes the code, slope and
// intercept of the edge that was to start at it.
void append(hlhs::Polygon& part, const hlhs::Vertex& vertex)
{
    part.v.push_back(vertex);
    const int k = static_cast<int>(part.v.size()) - 1;
    if (k >= 1 && hlhs::HIDDUP(part, k, true) == 1) {
        hlhs::Vertex& before = part.v[part.v.size() - 2];
        before.code = vertex.code;
        before.slope = vertex.slope;
        before.intercept = vertex.intercept;
        part.v.pop_back();
    }
}

// Builds the part that starts at the entering crossing at position start.
void build_part(const hlhs::Polygon& a, std::size_t start, hlhs::Polygon& part)
{
    std::vector<hlhs::Crossing>& cut = hlhs::state().cut;
    const int edges = a.edges();
    const bool hide_cut = hlhs::state().edge_option == 1;
    part.v.clear();
    std::vector<std::size_t> cut_edges;  // vertices where an edge along the cut line starts
    std::size_t at = start;
    // Each entering crossing is used once, so the walk ends within cut.size() steps.
    for (std::size_t steps = 0; steps < cut.size(); ++steps) {
        hlhs::Crossing& enter = cut[at];
        enter.used = true;
        hlhs::Vertex p = a.v[static_cast<std::size_t>(enter.edge)];
        p.x = enter.x;
        p.y = enter.y;
        p.z = enter.z;
        append(part, p);
        const std::size_t leave = next_along_outline(cut, at, edges);
        for (int j = enter.edge + 1;; ++j) {
            const int vertex = j % edges;
            append(part, a.v[static_cast<std::size_t>(vertex)]);
            if (vertex == cut[leave].edge)
                break;
        }
        hlhs::Vertex q = a.v[static_cast<std::size_t>(cut[leave].edge)];
        q.x = cut[leave].x;
        q.y = cut[leave].y;
        q.z = cut[leave].z;
        append(part, q);
        cut_edges.push_back(part.v.size() - 1);
        at = leave ^ 1u;  // its partner along the cut line
        if (at == start)
            break;
    }
    // Close the outline; a last vertex that repeats the first gives way to it.
    if (part.v.size() >= 2) {
        const hlhs::Vertex& first = part.v.front();
        const hlhs::Vertex& last = part.v.back();
        if (std::abs(last.x - first.x) < 0.03f && std::abs(last.y - first.y) < 0.03f) {
            part.v.pop_back();
            for (std::size_t& e : cut_edges)
                e = std::min(e, part.v.size() - 1);
        }
    }
    part.v.push_back(part.v.front());
    for (std::size_t e : cut_edges) {
        if (e + 1 >= part.v.size())
            continue;
        // A piece clipped by this part takes the cut edge reversed and with
        // its sign turned, so a cut edge that is to be drawn on the piece is
        // stored negative here.
        hlhs::HIDEDG(part, static_cast<int>(e));
        if (!hide_cut)
            part.v[e].code = -part.v[e].code;
    }
    hlhs::take_plane_and_attributes(part, a);
}

}  // namespace

float hlhs::plane_side(const Polygon& plane, const Vertex& p)
{
    if (plane.c == 0 && plane.v.size() == 2) {
        const Vertex& s = plane.v[0];
        const Vertex& e = plane.v[1];
        return static_cast<float>((double(e.x) - s.x) * (double(p.y) - s.y) - (double(e.y) - s.y) * (double(p.x) - s.x));
    }
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

hlhs::Pairing hlhs::pair_crossings(const Polygon& a, const Polygon& plane, std::vector<Crossing>& cut)
{
    cut.clear();
    for (int i = 0; i < a.edges(); ++i) {
        const Vertex& p = a.v[static_cast<std::size_t>(i)];
        const Vertex& n = a.v[static_cast<std::size_t>(i) + 1];
        const float f1 = plane_side(plane, p);
        const float f2 = plane_side(plane, n);
        if ((f1 > 0) == (f2 > 0))
            continue;
        const float t = f1 / (f1 - f2);
        cut.push_back({i, t, p.x + t * (n.x - p.x), p.y + t * (n.y - p.y), p.z + t * (n.z - p.z), f2 > 0, false});
    }
    if (cut.empty())
        return Pairing::none;
    if (cut.size() % 2 == 1)
        return Pairing::odd;
    const auto [xlo, xhi] = std::minmax_element(cut.begin(), cut.end(), [](auto& l, auto& r) { return l.x < r.x; });
    const auto [ylo, yhi] = std::minmax_element(cut.begin(), cut.end(), [](auto& l, auto& r) { return l.y < r.y; });
    if (xhi->x - xlo->x > yhi->y - ylo->y)
        std::stable_sort(cut.begin(), cut.end(), [](auto& l, auto& r) { return l.x < r.x; });
    else
        std::stable_sort(cut.begin(), cut.end(), [](auto& l, auto& r) { return l.y < r.y; });
    const std::vector<Crossing> along = cut;
    if (!cut.front().entering)
        std::reverse(cut.begin(), cut.end());
    auto alternates = [](const std::vector<Crossing>& c) {
        for (std::size_t k = 0; k < c.size(); ++k)
            if (c[k].entering != (k % 2 == 0))
                return false;
        return true;
    };
    if (alternates(cut))
        return Pairing::paired;
    // Two crossings at one point, where the outline touches the line at a
    // vertex, have no order along it: they take the one that alternates,
    // in the order found or, for a pair at the start, the other way.
    auto settle = [&](std::vector<Crossing> c) {
        for (std::size_t k = 0; k + 1 < c.size(); ++k)
            if (c[k].entering != (k % 2 == 0) && c[k].x == c[k + 1].x && c[k].y == c[k + 1].y)
                std::swap(c[k], c[k + 1]);
        if (!alternates(c))
            return false;
        cut = std::move(c);
        return true;
    };
    return settle(cut) || settle(along) ? Pairing::paired : Pairing::unpaired;
}

void hlhs::HIDCUT(const Polygon& a, const Polygon& b, bool first, Polygon& part, int& status)
{
    std::vector<Crossing>& cut = state().cut;
    if (first) {
        find_crossings(a, b, status);
        if (status != 0)
            return;
    }
    for (std::size_t k = 0; k < cut.size(); k += 2) {
        if (cut[k].used)
            continue;
        build_part(a, k, part);
        if (part.v.size() <= 3)
            continue;
        status = 0;
        for (std::size_t j = 0; j < cut.size(); j += 2)
            if (!cut[j].used)
                status = 1;
        return;
    }
    part.v.clear();
    status = -2;
}
