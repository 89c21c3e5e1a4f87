// The orders the resolution works from: the index sorts, the depth order and
// the x and y extent orders, the candidate search by rank, and the settled
// lists that keep a pair of polygons from being tested twice.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

namespace {

// Sorts index[0..n-1] so that the keys it names are in order (before(a, b):
// key a belongs before key b). A quicksort without recursion: the middle
// element is the pivot; an element equal to the pivot stays on the side
// where the scan finds it, so equal keys end in an order that follows from
// these steps alone. The larger part waits on the stack, the smaller goes
// first, so the stack stays below 2 log2 n ranges.
//
// Many equal keys (a mesh gives many equal extents) would make these steps
// take a range apart one element at a time, each step scanning the whole
// range. So each range carries the bounds its keys are known to lie
// within, the pivots that made it: a pivot equal to the upper bound passes
// every key, and its step only moves the pivot to the range's end; a pivot
// equal to the lower bound is passed by no key from the right, and that
// scan is not made. The steps and their swaps stay those described above.
// The keys are sorted beside their indexes, so the scans read memory in
// order.
template <typename Key>
struct SortItem {
    Key key;
    int index;
};

// Sorts the items by their keys, as described above; ordered tells that no
// key is NaN.
template <typename Item, typename Before>
void sort_items(std::span<Item> items, bool ordered, Before before)
{
    using Key = decltype(Item::key);
    const int n = static_cast<int>(items.size());
    if (n < 2)
        return;
    const auto at = [&](int k) -> Item& { return items[static_cast<std::size_t>(k)]; };
    const auto equivalent = [&](const Key& l, const Key& r) { return ordered && !before(l, r) && !before(r, l); };
    struct Range {
        int lo, hi;
        Key low, high;  // bounds of the keys in the range, where known
        bool has_low, has_high;
    };
    // The smaller part goes first, so each range waiting is at most half
    // the one before it: fewer than 64 wait.
    std::array<Range, 64> stack;
    std::size_t waiting = 0;
    Range r{0, n - 1, Key{}, Key{}, false, false};
    for (;;) {
        while (r.hi - r.lo > 1) {
            const int lo = r.lo, hi = r.hi;
            std::swap(at(lo), at((lo + hi + 2) / 2 - 1));  // (lo + hi) / 2 counted from 1
            const Key pivot = at(lo).key;
            if (r.has_high && equivalent(pivot, r.high)) {
                // Every key passes: the pivot goes last and the rest is
                // the next range.
                std::swap(at(lo), at(hi));
                r.hi = hi - 1;
                continue;
            }
            const bool at_low = r.has_low && equivalent(pivot, r.low);
            int i = lo + 1, j = hi;
            for (;;) {
                while (i <= j && !before(pivot, at(i).key))
                    ++i;
                if (at_low)
                    j = i - 1;  // no key lies before the pivot: the scan from the right passes them all
                while (j >= i && !before(at(j).key, pivot))
                    --j;
                if (i >= j)
                    break;
                std::swap(at(i), at(j));
                ++i;
                --j;
            }
            const int m = i - 1;
            std::swap(at(lo), at(m));
            const Range left{lo, m - 1, r.low, pivot, r.has_low, true};
            const Range right{m + 1, hi, pivot, r.high, true, r.has_high};
            if (2 * m - lo > hi) {
                stack[waiting++] = left;
                r = right;
            } else {
                stack[waiting++] = right;
                r = left;
            }
        }
        if (r.hi - r.lo == 1 && before(at(r.hi).key, at(r.lo).key))
            std::swap(at(r.lo), at(r.hi));
        if (waiting == 0)
            break;
        r = stack[--waiting];
    }
}

template <typename Key, typename Before>
void index_sort(std::span<const Key> keys, std::span<int> index, int n, Before before)
{
    n = std::min(n, static_cast<int>(index.size()));
    if (n < 2)
        return;
    using Item = SortItem<Key>;
    // A few keys, as a polygon's candidates are, sort in place on the
    // stack; more on the heap, every item written before it is read.
    constexpr std::size_t kOnStack = 48;
    std::array<Item, kOnStack> few;
    std::unique_ptr<Item[]> many;
    Item* first = few.data();
    if (static_cast<std::size_t>(n) > kOnStack) {
        many = std::make_unique_for_overwrite<Item[]>(static_cast<std::size_t>(n));
        first = many.get();
    }
    const std::span<Item> items(first, static_cast<std::size_t>(n));
    bool ordered = true;  // the keys have an order: no NaN among them
    for (std::size_t k = 0; k < items.size(); ++k) {
        items[k] = {keys[static_cast<std::size_t>(index[k])], index[k]};
        ordered = ordered && items[k].key == items[k].key;
    }
    sort_items(items, ordered, before);
    for (std::size_t k = 0; k < items.size(); ++k)
        index[k] = items[k].index;
}

// The events of n polygons sorted by their keys, into events: events
// 0..n-1 take key(p, 0), events n..2n-1 key(p, 1). The keys are sorted
// beside the events, which are read where the sort left them; every item
// is written before it is read, so none is zeroed first, and storage that
// holds as many events already is written over, not taken afresh. The
// events sort as index_sort sorts them from 0..2n-1.
template <typename Key, typename Before>
void sorted_events(int n, Key key, Before before, hlhs::SortedEvents& events)
{
    if (events.size() != 2 * static_cast<std::size_t>(n))
        events = hlhs::SortedEvents(2 * static_cast<std::size_t>(n));
    const std::span<hlhs::SortedEvents::Item> items = events.items();
    bool ordered = true;
    for (int p = 0; p < n; ++p) {
        const float low = key(p, 0), high = key(p, 1);
        items[static_cast<std::size_t>(p)] = {low, p};
        items[static_cast<std::size_t>(p + n)] = {high, p + n};
        ordered = ordered && low == low && high == high;
    }
    sort_items(items, ordered, before);
}

constexpr auto kAscending = [](float l, float r) { return l < r; };
constexpr auto kDescending = [](float l, float r) { return l > r; };

// The extent events of one axis (low 0: x, 2: y) sorted by increasing
// coordinate: events 0..n-1 are the polygons' minima, n..2n-1 their maxima.
void extent_events(const hlhs::Polygons& polygons, int low, hlhs::SortedEvents& events)
{
    sorted_events(
        static_cast<int>(polygons.size()),
        [&](int p, int high) { return polygons[static_cast<std::size_t>(p)].box[static_cast<std::size_t>(low + high)]; },
        kAscending, events);
}

// Ranks of one axis: the sorted events walked in order; events is working
// storage.
void build_extent(const hlhs::Polygons& polygons, int low, hlhs::ExtentOrder& order, hlhs::SortedEvents& events)
{
    const int n = static_cast<int>(polygons.size());
    order = {};
    extent_events(polygons, low, events);
    order.max_rank.assign(static_cast<std::size_t>(n), 0);
    order.overlapping = order.max_rank;
    order.by_min.reserve(static_cast<std::size_t>(n));
    order.by_max.reserve(static_cast<std::size_t>(n));
    int mins = 0, maxes = 0;
    for (std::size_t k = 0; k < events.size(); ++k) {
        const int event = events[k];
        if (event < n) {
            ++mins;
            order.overlapping[static_cast<std::size_t>(event)] = -maxes;  // the maxima before its minimum
            order.by_min.push_back(event);
        } else {
            const int p = event - n;
            order.max_rank[static_cast<std::size_t>(p)] = ++maxes;
            order.overlapping[static_cast<std::size_t>(p)] += mins;  // the minima before its maximum
            order.by_max.push_back(p);
        }
    }
}

}  // namespace

void hlhs::HIDSRA(std::span<const float> keys, std::span<int> index, int n)
{
    index_sort(keys, index, n, kAscending);
}

void hlhs::HIDSRD(std::span<const float> keys, std::span<int> index, int n)
{
    index_sort(keys, index, n, kDescending);
}

void hlhs::HIDSRI(std::span<const int> keys, std::span<int> index, int n)
{
    index_sort(keys, index, n, [](int l, int r) { return l < r; });
}

void hlhs::drop_orders()
{
    State& s = state();
    s.depth_order = {};
    s.place = {};
    s.reach = {};
    s.settled_head = {};
    s.settled_value = {};
    s.settled_next = {};
    s.settled_free = 0;
    s.box_grid = {};
    s.depth_built = false;
    s.x_order = {};
    s.y_order = {};
    s.extents_built = false;
}

void hlhs::need_depth_order()
{
    State& s = state();
    const Polygons& polygons = s.polygons;
    if (s.depth_built && s.place.size() == polygons.size())
        return;
    const int n = static_cast<int>(polygons.size());

    // Depth: zmax events 0..n-1, zmin events n..2n-1, nearest first. A
    // polygon takes the next place at its zmax and notes at its zmin how
    // many places were given (its reach): the polygons placed up to there
    // have their top not below its bottom.
    // The order of an earlier picture goes first, so that it and this one
    // are never held together.
    s.depth_order = {};
    s.place = {};
    s.reach = {};
    s.settled_head = {};
    s.box_grid = {};
    {
        SortedEvents events;
        sorted_events(
            n,
            [&](int p, int bottom) { return polygons[static_cast<std::size_t>(p)].box[bottom != 0 ? 4u : 5u]; },
            kDescending, events);
        s.depth_order.reserve(static_cast<std::size_t>(n));
        s.place.assign(static_cast<std::size_t>(n), 0);
        s.reach.assign(static_cast<std::size_t>(n), 0);
        for (std::size_t k = 0; k < events.size(); ++k) {
            const int event = events[k];
            if (event < n) {
                s.depth_order.push_back(event);
                s.place[static_cast<std::size_t>(event)] = static_cast<int>(s.depth_order.size());
            } else {
                s.reach[static_cast<std::size_t>(event - n)] = static_cast<int>(s.depth_order.size());
            }
        }
    }

    // The settled lists: all empty, and no cell in the pool yet (cell 0
    // ends a list); HIDLST adds cells as it needs them.
    s.settled_head.assign(static_cast<std::size_t>(n), 0);
    s.settled_value.assign(1, 0);
    s.settled_next.assign(1, 0);
    s.settled_free = 0;
    s.depth_built = true;
}

void hlhs::need_extent_orders()
{
    State& s = state();
    if (s.extents_built && s.x_order.by_min.size() == s.polygons.size())
        return;
    s.x_order = {};
    s.y_order = {};
    SortedEvents events;  // both axes sort in the same storage
    build_extent(s.polygons, 0, s.x_order, events);
    build_extent(s.polygons, 2, s.y_order, events);
    s.extents_built = true;
}

hlhs::SortedEvents hlhs::sorted_extent_events(int low)
{
    SortedEvents events;
    extent_events(state().polygons, low, events);
    return events;
}

void hlhs::sorted_extent_events(int low, SortedEvents& events) { extent_events(state().polygons, low, events); }

void hlhs::HIDLST(int q, int p)
{
    need_depth_order();
    State& s = state();
    int& head = s.settled_head[static_cast<std::size_t>(q)];
    if (head < 0)
        return;  // q is hidden and never resolved again
    int cell = s.settled_free;
    if (cell == 0) {
        cell = static_cast<int>(s.settled_value.size());
        s.settled_value.push_back(0);
        s.settled_next.push_back(0);
    } else {
        s.settled_free = s.settled_next[static_cast<std::size_t>(cell)];
    }
    s.settled_value[static_cast<std::size_t>(cell)] = p;
    s.settled_next[static_cast<std::size_t>(cell)] = head;
    head = cell;
}

namespace {

// The finest column or row of a coordinate: rising with it, so two boxes
// that overlap share a column and a row at every level.
int grid_index(float v, float origin, float scale, int side)
{
    const float f = (v - origin) * scale;
    if (!(f > 0))
        return 0;
    return f >= static_cast<float>(side - 1) ? side - 1 : static_cast<int>(f);
}

struct GridBox {
    int c0, c1, r0, r1;  // finest columns and rows
};

GridBox grid_box(const hlhs::BoxGrid& g, const std::array<float, 6>& box)
{
    const int side = 1 << g.finest;
    return {grid_index(box[0], g.x0, g.sx, side), grid_index(box[1], g.x0, g.sx, side),
            grid_index(box[2], g.y0, g.sy, side), grid_index(box[3], g.y0, g.sy, side)};
}

// How many levels above the finest a box is listed: the first where it
// reaches at most two columns and two rows.
int levels_up(const GridBox& b)
{
    int k = 0;
    while ((b.c1 >> k) - (b.c0 >> k) > 1 || (b.r1 >> k) - (b.r0 >> k) > 1)
        ++k;
    return k;
}

void build_grid(const hlhs::Polygons& polygons, const std::vector<int>& depth_order, const std::vector<int>& place,
                hlhs::BoxGrid& g)
{
    const std::size_t n = polygons.size();
    g = {};
    g.built = true;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    g.x0 = g.y0 = std::numeric_limits<float>::max();
    for (const hlhs::Collected& q : polygons) {
        g.x0 = std::min(g.x0, q.box[0]);
        x1 = std::max(x1, q.box[1]);
        g.y0 = std::min(g.y0, q.box[2]);
        y1 = std::max(y1, q.box[3]);
    }
    // About two polygons to a finest cell where they spread over the
    // extent; 2^10 x 2^10 cells at most.
    while (g.finest < 10 && (std::size_t{1} << (2 * g.finest)) < n / 2)
        ++g.finest;
    const float side = static_cast<float>(1 << g.finest);
    g.sx = x1 > g.x0 ? side / (x1 - g.x0) : 0.0f;
    g.sy = y1 > g.y0 ? side / (y1 - g.y0) : 0.0f;
    std::size_t cells = 0;
    for (int level = 0; level <= g.finest; ++level) {
        g.level_base.push_back(cells);
        cells += std::size_t{1} << (2 * level);
    }
    g.level_count.assign(static_cast<std::size_t>(g.finest) + 1, 0);
    g.start.assign(cells + 1, 0);
    // Twice over the polygons: count what each cell lists, then fill the
    // lists, each in depth order, so that a search stops in a cell at the
    // first polygon placed beyond its reach.
    std::vector<std::uint32_t> fill;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t q = pass == 0 ? i : static_cast<std::size_t>(depth_order[i]);
            const GridBox b = grid_box(g, polygons[q].box);
            const int k = levels_up(b);
            const int level = g.finest - k;
            const std::size_t side_cells = std::size_t{1} << level;
            if (pass == 0)
                ++g.level_count[static_cast<std::size_t>(level)];
            for (int c = b.c0 >> k; c <= b.c1 >> k; ++c)
                for (int r = b.r0 >> k; r <= b.r1 >> k; ++r) {
                    const std::size_t at = g.level_base[static_cast<std::size_t>(level)] +
                                           static_cast<std::size_t>(c) * side_cells + static_cast<std::size_t>(r);
                    if (pass == 0)
                        ++g.start[at + 1];
                    else
                        g.listed[fill[at]++] = static_cast<std::uint32_t>(place[q]);
                }
        }
        if (pass == 0) {
            for (std::size_t c = 1; c < g.start.size(); ++c)
                g.start[c] += g.start[c - 1];
            g.listed.resize(g.start.back());
            fill.assign(g.start.begin(), g.start.end() - 1);
        }
    }
    g.boxes.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::array<float, 6>& box = polygons[static_cast<std::size_t>(depth_order[i])].box;
        g.boxes[i] = {box[0], box[1], box[2], box[3]};
    }
    g.seen.assign(n, 0u);
}

}  // namespace

std::vector<int> hlhs::HIDCND(int p)
{
    std::vector<int> out;
    HIDCND(p, out);
    return out;
}

void hlhs::HIDCND(int p, std::vector<int>& out)
{
    need_depth_order();
    need_extent_orders();
    State& s = state();
    const std::size_t pp = static_cast<std::size_t>(p);
    const ExtentOrder& xo = s.x_order;
    const ExtentOrder& yo = s.y_order;
    const Collected& a = s.polygons[pp];

    // The candidates are the polygons whose boxes overlap p's in x and y by
    // more than a touch and that reach p's depth (their top placed before
    // p's bottom), leaving out p, the polygons found wholly hidden and
    // those p was settled with. They are found through the grid of boxes,
    // then put in the order of the shortest of three scans: down the depth
    // order, or along the x or y extent order by maxima.
    const int in_depth = s.reach[pp];
    const int in_x = xo.overlapping[pp];
    const int in_y = yo.overlapping[pp];
    const std::vector<int>& rank = in_depth <= in_x && in_depth <= in_y ? s.place
                                   : in_x <= in_y                       ? xo.max_rank
                                                                        : yo.max_rank;

    BoxGrid& g = s.box_grid;
    if (!g.built)
        build_grid(s.polygons, s.depth_order, s.place, g);
    if (++g.search == 0) {
        std::fill(g.seen.begin(), g.seen.end(), 0u);
        g.search = 1;
    }
    // The polygons p was settled with are no candidates: they are marked
    // met before the search starts, and its list goes back to the pool.
    int& head = s.settled_head[pp];
    if (head > 0) {
        int last = 0;
        for (int cell = head; cell != 0; cell = s.settled_next[static_cast<std::size_t>(cell)]) {
            const int settled = s.settled_value[static_cast<std::size_t>(cell)];
            g.seen[static_cast<std::size_t>(s.place[static_cast<std::size_t>(settled)]) - 1] = g.search;
            last = cell;
        }
        s.settled_next[static_cast<std::size_t>(last)] = s.settled_free;
        s.settled_free = head;
        head = 0;
    }
    using Found = BoxGrid::Found;
    std::vector<Found>& found = g.found;
    found.clear();
    const GridBox b = grid_box(g, a.box);
    // The cells p's box meets lie far apart in the grid's lists, and so do
    // the boxes they list: their reads are started together, the cells'
    // lists first, then the boxes up to p's reach, before any is weighed,
    // so that they wait for memory side by side rather than one after
    // another. The order the cells are scanned in does not matter: the
    // candidates are put in the order of their ranks.
    std::vector<std::array<std::uint32_t, 2>>& cells = g.cells;
    cells.clear();
    for (int level = 0; level <= g.finest; ++level) {
        if (g.level_count[static_cast<std::size_t>(level)] == 0)
            continue;
        const int k = g.finest - level;
        const std::size_t side_cells = std::size_t{1} << level;
        for (int c = b.c0 >> k; c <= b.c1 >> k; ++c) {
            const std::size_t column = g.level_base[static_cast<std::size_t>(level)] +
                                       static_cast<std::size_t>(c) * side_cells;
            for (std::size_t at = column + static_cast<std::size_t>(b.r0 >> k);
                 at <= column + static_cast<std::size_t>(b.r1 >> k); ++at) {
                const std::uint32_t first = g.start[at], end = g.start[at + 1];
                if (first == end)
                    continue;
                __builtin_prefetch(&g.listed[first]);
                cells.push_back({first, end});
            }
        }
    }
    const auto reach = static_cast<std::uint32_t>(in_depth);
    for (const auto& [first, end] : cells)
        for (std::uint32_t e = first; e < end && g.listed[e] <= reach; ++e)
            __builtin_prefetch(&g.boxes[g.listed[e] - 1]);
    for (const auto& [first, end] : cells)
        for (std::uint32_t e = first; e < end; ++e) {
            const std::uint32_t place = g.listed[e];
            // Most polygons listed near p lie below its reach: the cell
            // lists them last, and the place kept as the entry ends the
            // cell's scan at the first of them.
            if (place > reach)
                break;
            // A box that misses p's is turned away before the polygon's
            // own lists are read; one met before in another cell misses it
            // there too.
            const std::size_t at_place = place - 1;
            const std::array<float, 4>& h = g.boxes[at_place];
            const float w = std::min(a.box[1], h[1]) - std::max(a.box[0], h[0]);
            const float d = std::min(a.box[3], h[3]) - std::max(a.box[2], h[2]);
            if (!(w > 0 && d > 0))
                continue;
            if (g.seen[at_place] == g.search)
                continue;
            g.seen[at_place] = g.search;
            const int q = s.depth_order[at_place];
            const std::size_t qq = static_cast<std::size_t>(q);
            if (q == p || s.settled_head[qq] == -1)
                continue;
            found.push_back({rank[qq], q, w * d});
        }

    // In scan order, then by decreasing overlap of the boxes; the sort by
    // overlap leaves equal overlaps in an order that follows from the scan
    // order.
    std::sort(found.begin(), found.end(), [](const Found& l, const Found& r) { return l.rank < r.rank; });
    out.clear();
    if (found.size() == 2) {
        const bool swap = found[1].area > found[0].area;
        out.push_back(found[swap ? 1 : 0].q);
        out.push_back(found[swap ? 0 : 1].q);
        return;
    }
    std::vector<float>& area = g.area;
    std::vector<int>& index = g.index;
    area.resize(found.size());
    index.resize(found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
        area[k] = found[k].area;
        index[k] = static_cast<int>(k);
    }
    HIDSRD(area, index, static_cast<int>(index.size()));
    for (const int k : index)
        out.push_back(found[static_cast<std::size_t>(k)].q);
}
