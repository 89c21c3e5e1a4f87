// The orders the resolution works from: the index sorts, the depth order and
// the x and y extent orders, the candidate search by rank, and the settled
// lists that keep a pair of polygons from being tested twice.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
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
template <typename Key, typename Before>
void index_sort(std::span<const Key> keys, std::span<int> index, int n, Before before)
{
    n = std::min(n, static_cast<int>(index.size()));
    if (n < 2)
        return;
    struct Item {
        Key key;
        int index;
    };
    std::vector<Item> items(static_cast<std::size_t>(n));
    bool ordered = true;  // the keys have an order: no NaN among them
    for (std::size_t k = 0; k < items.size(); ++k) {
        items[k] = {keys[static_cast<std::size_t>(index[k])], index[k]};
        ordered = ordered && items[k].key == items[k].key;
    }
    const auto at = [&](int k) -> Item& { return items[static_cast<std::size_t>(k)]; };
    const auto equivalent = [&](const Key& l, const Key& r) { return ordered && !before(l, r) && !before(r, l); };
    struct Range {
        int lo, hi;
        Key low, high;  // bounds of the keys in the range, where known
        bool has_low, has_high;
    };
    std::vector<Range> stack;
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
                stack.push_back(left);
                r = right;
            } else {
                stack.push_back(right);
                r = left;
            }
        }
        if (r.hi - r.lo == 1 && before(at(r.hi).key, at(r.lo).key))
            std::swap(at(r.lo), at(r.hi));
        if (stack.empty())
            break;
        r = stack.back();
        stack.pop_back();
    }
    for (std::size_t k = 0; k < items.size(); ++k)
        index[k] = items[k].index;
}

// Ranks of one axis: events 0..n-1 are the polygons' minima, n..2n-1 their
// maxima, sorted by increasing coordinate and walked in that order.
void build_extent(const std::vector<hlhs::Polygon>& polygons, int low, hlhs::ExtentOrder& order)
{
    const int n = static_cast<int>(polygons.size());
    std::vector<float> keys(2 * static_cast<std::size_t>(n));
    std::vector<int> index(keys.size());
    for (int p = 0; p < n; ++p) {
        keys[static_cast<std::size_t>(p)] = polygons[static_cast<std::size_t>(p)].box[static_cast<std::size_t>(low)];
        keys[static_cast<std::size_t>(p + n)] =
            polygons[static_cast<std::size_t>(p)].box[static_cast<std::size_t>(low + 1)];
    }
    for (std::size_t k = 0; k < index.size(); ++k)
        index[k] = static_cast<int>(k);
    hlhs::HIDSRA(keys, index, 2 * n);
    order = {};
    order.min_rank.assign(static_cast<std::size_t>(n), 0);
    order.max_rank = order.maxes_before_min = order.mins_before_max = order.min_rank;
    order.by_min.reserve(static_cast<std::size_t>(n));
    order.by_max.reserve(static_cast<std::size_t>(n));
    int mins = 0, maxes = 0;
    for (const int event : index) {
        if (event < n) {
            order.min_rank[static_cast<std::size_t>(event)] = ++mins;
            order.maxes_before_min[static_cast<std::size_t>(event)] = maxes;
            order.by_min.push_back(event);
        } else {
            const int p = event - n;
            order.max_rank[static_cast<std::size_t>(p)] = ++maxes;
            order.mins_before_max[static_cast<std::size_t>(p)] = mins;
            order.by_max.push_back(p);
        }
    }
}

}  // namespace

void hlhs::HIDSRA(std::span<const float> keys, std::span<int> index, int n)
{
    index_sort(keys, index, n, [](float l, float r) { return l < r; });
}

void hlhs::HIDSRD(std::span<const float> keys, std::span<int> index, int n)
{
    index_sort(keys, index, n, [](float l, float r) { return l > r; });
}

void hlhs::HIDSRI(std::span<const int> keys, std::span<int> index, int n)
{
    index_sort(keys, index, n, [](int l, int r) { return l < r; });
}

void hlhs::build_orders()
{
    State& s = state();
    const std::vector<Polygon>& polygons = s.polygons;
    const int n = static_cast<int>(polygons.size());

    // Depth: zmax events 0..n-1, zmin events n..2n-1, nearest first. A
    // polygon takes the next place at its zmax and notes at its zmin how
    // many places were given (its reach): the polygons placed up to there
    // have their top not below its bottom.
    std::vector<float> keys(2 * static_cast<std::size_t>(n));
    std::vector<int> index(keys.size());
    for (int p = 0; p < n; ++p) {
        keys[static_cast<std::size_t>(p)] = polygons[static_cast<std::size_t>(p)].box[5];
        keys[static_cast<std::size_t>(p + n)] = polygons[static_cast<std::size_t>(p)].box[4];
    }
    for (std::size_t k = 0; k < index.size(); ++k)
        index[k] = static_cast<int>(k);
    HIDSRD(keys, index, 2 * n);
    s.depth_order.clear();
    s.depth_order.reserve(static_cast<std::size_t>(n));
    s.place.assign(static_cast<std::size_t>(n), 0);
    s.reach.assign(static_cast<std::size_t>(n), 0);
    for (const int event : index) {
        if (event < n) {
            s.depth_order.push_back(event);
            s.place[static_cast<std::size_t>(event)] = static_cast<int>(s.depth_order.size());
        } else {
            s.reach[static_cast<std::size_t>(event - n)] = static_cast<int>(s.depth_order.size());
        }
    }
    build_extent(polygons, 0, s.x_order);
    build_extent(polygons, 2, s.y_order);

    // The settled lists: all empty, and no cell in the pool yet (cell 0
    // ends a list); HIDLST adds cells as it needs them.
    s.settled_head.assign(static_cast<std::size_t>(n), 0);
    s.settled_value.assign(1, 0);
    s.settled_next.assign(1, 0);
    s.settled_free = 0;
}

void hlhs::HIDLST(int q, int p)
{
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

std::vector<int> hlhs::HIDCND(int p)
{
    State& s = state();
    const std::size_t pp = static_cast<std::size_t>(p);
    const ExtentOrder& xo = s.x_order;
    const ExtentOrder& yo = s.y_order;
    const int in_depth = s.reach[pp];
    const int in_x = xo.mins_before_max[pp] - xo.maxes_before_min[pp];
    const int in_y = yo.mins_before_max[pp] - yo.maxes_before_min[pp];

    auto overlaps_x = [&](std::size_t q) {
        return xo.max_rank[q] > xo.maxes_before_min[pp] && xo.min_rank[q] <= xo.mins_before_max[pp];
    };
    auto overlaps_y = [&](std::size_t q) {
        return yo.max_rank[q] > yo.maxes_before_min[pp] && yo.min_rank[q] <= yo.mins_before_max[pp];
    };
    auto overlaps_depth = [&](std::size_t q) { return s.place[q] <= s.reach[pp]; };

    std::vector<int> found;
    auto consider = [&](int q, bool depth, bool x, bool y) {
        const std::size_t qq = static_cast<std::size_t>(q);
        if (q == p || s.settled_head[qq] == -1)
            return;
        if ((depth || overlaps_depth(qq)) && (x || overlaps_x(qq)) && (y || overlaps_y(qq)))
            found.push_back(q);
    };
    if (in_depth <= in_x && in_depth <= in_y) {
        for (int c = 0; c < in_depth; ++c)
            consider(s.depth_order[static_cast<std::size_t>(c)], true, false, false);
    } else {
        // The polygons overlapping p along the axis are exactly as many as
        // its count, p among them: the scan ends when it has met them all.
        const ExtentOrder& o = in_x <= in_y ? xo : yo;
        const bool by_x = in_x <= in_y;
        int left = std::min(in_x, in_y);
        for (std::size_t r = static_cast<std::size_t>(o.maxes_before_min[pp]); r < o.by_max.size() && left > 0; ++r) {
            const int q = o.by_max[r];
            if (o.min_rank[static_cast<std::size_t>(q)] > o.mins_before_max[pp])
                continue;  // starts beyond p's end
            --left;
            consider(q, false, by_x, !by_x);
        }
    }

    // The polygons p was settled with are no candidates; its list goes back
    // to the pool.
    int& head = s.settled_head[pp];
    if (head > 0) {
        std::vector<int> settled;
        int last = 0;
        for (int cell = head; cell != 0; cell = s.settled_next[static_cast<std::size_t>(cell)]) {
            settled.push_back(s.settled_value[static_cast<std::size_t>(cell)]);
            last = cell;
        }
        s.settled_next[static_cast<std::size_t>(last)] = s.settled_free;
        s.settled_free = head;
        head = 0;
        // Sorted, so the test costs what p's list holds, not the picture.
        std::sort(settled.begin(), settled.end());
        std::erase_if(found, [&](int q) { return std::binary_search(settled.begin(), settled.end(), q); });
    }

    // By decreasing overlap of the boxes; boxes that only touch drop out.
    const Polygon& a = s.polygons[pp];
    std::vector<int> kept;
    std::vector<float> area;
    for (const int q : found) {
        const Polygon& b = s.polygons[static_cast<std::size_t>(q)];
        const float w = std::min(a.box[1], b.box[1]) - std::max(a.box[0], b.box[0]);
        const float h = std::min(a.box[3], b.box[3]) - std::max(a.box[2], b.box[2]);
        if (w > 0 && h > 0) {
            kept.push_back(q);
            area.push_back(w * h);
        }
    }
    if (kept.size() == 2) {
        if (area[1] > area[0])
            std::swap(kept[0], kept[1]);
        return kept;
    }
    std::vector<int> index(kept.size());
    for (std::size_t k = 0; k < index.size(); ++k)
        index[k] = static_cast<int>(k);
    HIDSRD(area, index, static_cast<int>(index.size()));
    std::vector<int> out;
    out.reserve(kept.size());
    for (const int k : index)
        out.push_back(kept[static_cast<std::size_t>(k)]);
    return out;
}
