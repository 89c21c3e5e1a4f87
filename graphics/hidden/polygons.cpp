// Collecting polygons: plane, back faces, edge codes and fill attributes.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

namespace {

constexpr int kTooManyPolygons = 912;  // error 91, severity 2
constexpr int kPolygonTooLarge = 932;  // error 93, severity 2

// Raises a collection overflow once per segment.
void overflow(int code, int value)
{
    if (kiro::take_once_per_segment_report())
        kiro::SIGERR(code, value);
}

// Newell's plane over the distinct vertices.
void plane(hlhs::Polygon& q)
{
    float a = 0, b = 0, c = 0;
    for (int i = 0; i < q.edges(); ++i) {
        const hlhs::Vertex& p = q.v[static_cast<std::size_t>(i)];
        const hlhs::Vertex& n = q.v[static_cast<std::size_t>(i) + 1];
        a += (p.y - n.y) * (p.z + n.z);
        b += (p.z - n.z) * (p.x + n.x);
        c += (p.x - n.x) * (p.y + n.y);
    }
    q.a = 0.001f * a;
    q.b = 0.001f * b;
    q.c = 0.001f * c;
    const hlhs::Vertex& first = q.v.front();
    q.d = -(q.a * first.x + q.b * first.y + q.c * first.z);
}

// Whether the plane's normal lies within about 0.06 degrees of square to
// the view: its component along the view is below a thousandth of its
// length. The test is of the angle alone, so a face of any size seen
// face-on is kept and hides what lies behind it, however small it comes
// out on the page; for a face of about 500 square units the bound is the
// projected area of half a unit square.
bool seen_edge_on(const hlhs::Polygon& q)
{
    const double a = q.a, b = q.b, c = q.c;
    return !(std::abs(c) >= 0.001 * std::sqrt(a * a + b * b + c * c)) || c == 0;
}

// A hatch of the direction (radians) and spacing (window units): the
// direction in tenths of a degree from 0 to 180, plus 3, as the kind.
void hatch(hlhs::Fill& fill, float angle, float spacing)
{
    fill.hatch_spacing = hlhs::state().sx * spacing;
    const float pi = std::numbers::pi_v<float>;
    float a = std::fmod(angle, pi);
    if (a < 0)
        a += pi;
    fill.kind = static_cast<int>(std::trunc(a * 1800 / pi + 0.5f)) + 3;
}

class Collector : public kiro::HiddenLineSink {
public:
    void HIDSCL() override { hlhs::HIDSCL(); }
    void HIDLIN(std::span<const float, 3> point, int flag) override { hlhs::HIDLIN(point, flag); }
    void HIDPOL(std::span<const float> x, std::span<const float> y, std::span<const float> z, int style) override
    {
        hlhs::HIDPOL(x, y, z, style);
    }
    void HIDHAT(float angle, float spacing) override { hlhs::HIDHAT(angle, spacing); }
};

Collector the_collector;

}  // namespace

kiro::HiddenLineSink& hlhs::collector() { return the_collector; }

const hlhs::Polygons& hlhs::polygons() { return state().polygons; }

void hlhs::HIDPOL(std::span<const float> x, std::span<const float> y, std::span<const float> z, int style)
{
    State& s = state();
    const int n = static_cast<int>(std::min({x.size(), y.size(), z.size()}));
    const auto polygon_count = [&] { return static_cast<int>(std::min<std::size_t>(s.polygons.size(), INT_MAX)); };
    const std::size_t bytes = polygon_bytes(n);
    if (s.memory_used + bytes > memory_budget())
        return overflow(kTooManyPolygons, polygon_count());
    if (n > kMaxPolygonVertices)
        return overflow(kPolygonTooLarge, n);

    // Built in the polygon kept for it, whose outline's storage serves
    // polygon after polygon.
    Polygon& q = s.collecting;
    q.v.clear();
    q.v.reserve(static_cast<std::size_t>(n) + 1);  // the closing copy included
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        Vertex p{s.sx * x[k] + s.ox, s.sy * y[k] + s.oy, s.sz * z[k] + s.oz};
        if (!q.v.empty() && q.v.back().x == p.x && q.v.back().y == p.y)
            continue;
        q.v.push_back(p);
    }
    if (q.v.size() >= 2 && q.v.back().x == q.v.front().x && q.v.back().y == q.v.front().y)
        q.v.back() = q.v.front();
    else if (!q.v.empty())
        q.v.push_back(q.v.front());
    if (q.edges() < 3)
        return;
    plane(q);
    if (seen_edge_on(q))
        return;
    const Vertex& first = q.v.front();
    if (q.a * first.x + q.b * first.y + q.c * (first.z + 100) + q.d < 0) {
        if (s.back_faces == 1)
            return;
        // Keep it facing the viewer: the outline turns counter-clockwise.
        std::reverse(q.v.begin() + 1, q.v.end() - 1);
        q.a = -q.a;
        q.b = -q.b;
        q.c = -q.c;
        q.d = -q.d;
    }
    HIDEDG(q);
    HIDBOX(q);

    const int colour = kiro::current_colour();
    const kiro::InteriorSettings interiors = kiro::interior_settings();
    const int mode = interiors.reference_mode;
    Fill fill;
    fill.edge_colour = interiors.edge_colour;
    fill.colour = colour;
    if (style == 1) {
        fill.kind = 1;
    } else if (style == 2) {
        fill.kind = 0;
        fill.colour = 0;
        fill.edge_colour = colour;
    } else if (interiors.realisation == 2) {
        fill.kind = 2;
        fill.colour = 4 * style + mode;
    } else if (mode == 2 || style <= 10) {
        fill.kind = -1;  // in mode 2 HIDHAT gives the direction
        if (mode != 2) {
            // The direction of the style now: the kernel hands none over.
            hatch(fill, interiors.angles[static_cast<std::size_t>(style - 3)], interiors.spacing);
            if (mode == 0)
                fill.kind = -fill.kind;
        }
    } else {
        fill.kind = -(4 * style + mode);
        fill.hatch_spacing = 0;
    }
    const std::uint32_t set = s.fills.enter(fill);
    if (set >= kFillSets)
        return overflow(kTooManyPolygons, polygon_count());
    q.fill = set;
    const std::size_t vertices = static_cast<std::size_t>(q.edges());  // the closing copy left out
    try {
        Collected kept;
        Point* const at = s.vertex_store.take(vertices, kept.first);
        for (std::size_t k = 0; k < vertices; ++k)
            at[k] = {q.v[k].x, q.v[k].y, q.v[k].z};
        kept.fill = set;
        kept.vertices = static_cast<std::uint32_t>(vertices);
        kept.a = q.a;
        kept.b = q.b;
        kept.c = q.c;
        kept.d = q.d;
        kept.box = q.box;
        try {
            s.polygons.push_back(kept);
        } catch (const std::bad_alloc&) {
            s.vertex_store.give_back(vertices);
            throw;
        }
    } catch (const std::bad_alloc&) {
        return overflow(kTooManyPolygons, polygon_count());
    }
    s.vertices += static_cast<int>(vertices);
    s.memory_used += bytes;
    s.polygons_added = true;
}

void hlhs::expand(const Collected& q, Polygon& out)
{
    const std::size_t n = q.vertices;
    out.a = q.a;
    out.b = q.b;
    out.c = q.c;
    out.d = q.d;
    out.box = q.box;
    out.fill = q.fill;
    out.v.resize(n == 0 ? 0 : n + 1);
    if (n == 0)
        return;
    const Point* const at = state().vertex_store.at(q.first);
    // HIDEDG gives each edge's fields; the closing copy, as collected, is
    // the first vertex with no edge of its own.
    Vertex* const v = out.v.data();
    for (std::size_t k = 0; k < n; ++k) {
        v[k].x = at[k].x;
        v[k].y = at[k].y;
        v[k].z = at[k].z;
    }
    v[n] = Vertex{at[0].x, at[0].y, at[0].z};
    HIDEDG(out);
}

const hlhs::Polygon& hlhs::expanded(std::size_t q)
{
    ExpandedCache& cache = state().expanded;
    if (cache.held.empty()) {
        cache.held.assign(ExpandedCache::kSlots, 0);
        cache.polygons.resize(ExpandedCache::kSlots);
    }
    const std::size_t slot = q % ExpandedCache::kSlots;
    Polygon& polygon = cache.polygons[slot];
    const std::uint32_t key = static_cast<std::uint32_t>(q) + 1;
    if (cache.held[slot] != key) {
        expand(state().polygons[q], polygon);
        cache.held[slot] = key;
    }
    return polygon;
}

hlhs::Point* hlhs::VertexStore::take(std::size_t n, std::uint32_t& first)
{
    std::size_t chunk = chunk_, used = used_;
    if (used + n > kChunk) {
        ++chunk;
        used = 0;
    }
    if (chunk >= std::size_t{1} << (32 - kChunkBits))
        throw std::bad_alloc();  // past the vertices a number reaches
    if (chunk == chunks_.size()) {
        chunks_.reserve(chunks_.size() + 1);
        // Written before it is read: no vertex is constructed here.
        chunks_.push_back(static_cast<Point*>(chunk_allocate(kChunk * sizeof(Point), !chunks_.empty())));
    }
    chunk_ = chunk;
    used_ = used + n;
    first = static_cast<std::uint32_t>(chunk << kChunkBits | used);
    return chunks_[chunk] + used;
}

hlhs::VertexStore::VertexStore(VertexStore&& other) noexcept
    : chunks_(std::move(other.chunks_)), chunk_(other.chunk_), used_(other.used_)
{
    other.chunks_.clear();
    other.clear();
}

hlhs::VertexStore& hlhs::VertexStore::operator=(VertexStore&& other) noexcept
{
    if (this != &other) {
        release();
        chunks_ = std::move(other.chunks_);
        chunk_ = other.chunk_;
        used_ = other.used_;
        other.chunks_.clear();
        other.clear();
    }
    return *this;
}

void hlhs::VertexStore::trim() noexcept
{
    if (chunk_ < chunks_.size())
        chunk_trim(chunks_[chunk_], used_ * sizeof(Point), kChunk * sizeof(Point));
}

void hlhs::VertexStore::release() noexcept
{
    for (Point* chunk : chunks_)
        chunk_free(chunk, kChunk * sizeof(Point));
    chunks_.clear();
    clear();
}

void hlhs::HIDHAT(float angle, float spacing)
{
    State& s = state();
    if (s.polygons.empty() || s.polygons.back().fill_kind() != -1)
        return;
    Collected& q = s.polygons.back();
    Fill fill = s.fills[q.fill];
    hatch(fill, angle, spacing);
    if (const std::uint32_t set = s.fills.enter(fill); set < kFillSets)
        q.fill = set;
}

std::uint32_t hlhs::fill_set(const Fill& fill) { return state().fills.enter(fill); }

const hlhs::Fill& hlhs::fill_of(std::uint32_t set) { return state().fills[set]; }
