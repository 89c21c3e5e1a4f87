#include "renumbering/renumbering.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

// The ordering works component by component on 0-based vertex indices. Its
// scratch lives in vectors sized once per call; the WORK array receives the
// ordering list, and its length decides the space errors exactly as the
// three-slot layout (ordering list, then three level structures of AVAILB words
// each) would: a level structure of c vertices and d levels takes c + d + 1 words.

namespace {

constexpr int kBadInput = 1;
constexpr int kEndsDisagree = 3;
constexpr int kCombinedMisfit = 4;
constexpr int kShortWork = 10;
constexpr int kCandidateStrays = 13;
constexpr int kSlotsTooSmall = 101;
constexpr int kLevelNeed = 102;
constexpr int kFirstSearchOverflow = 110;
constexpr int kCandidateOverflow = 111;

// A level structure: vertices level by level in search order; level k (0-based)
// holds vertices()[starts[k] .. starts[k+1]). The buffer is sized once for
// every vertex of the graph and reused by each search.
struct Levels {
    std::vector<int> buffer;
    int count = 0;
    std::vector<int> starts;
    int root = -1;
    int width = 0;
    int depth() const { return static_cast<int>(starts.size()) - 1; }
    int size() const { return count; }
    std::span<const int> vertices() const { return {buffer.data(), static_cast<std::size_t>(count)}; }
    std::span<const int> level(int k) const
    {
        return vertices().subspan(static_cast<std::size_t>(starts[k]),
                                  static_cast<std::size_t>(starts[k + 1] - starts[k]));
    }
    int words() const { return size() + depth() + 1; }
};

struct Failure {
    int error;
    int space;
};

// A stable sort for the short batches of the numbering, which std::stable_sort
// would give a heap buffer each time.
template <typename Less>
void stable_sort_small(std::vector<int>& list, Less less)
{
    if (list.size() > 32) {
        std::stable_sort(list.begin(), list.end(), less);
        return;
    }
    for (std::size_t i = 1; i < list.size(); ++i) {
        const int item = list[i];
        std::size_t j = i;
        for (; j > 0 && less(item, list[j - 1]); --j)
            list[j] = list[j - 1];
        list[j] = item;
    }
}

class Orderer {
public:
    Orderer(int n, std::span<const int> degree, std::span<const int> rstart, std::span<const int> connec, int wrklen)
        : n_(n),
          adjacency_{degree.data(), rstart.data(), connec.data()},
          wrklen_(wrklen),
          numbered_(static_cast<std::size_t>(n), 0),
          seen_(static_cast<std::size_t>(n), 0),
          component_(static_cast<std::size_t>(n), 0),
          forward_(static_cast<std::size_t>(n), 0),
          backward_(static_cast<std::size_t>(n), 0),
          level_(static_cast<std::size_t>(n), 0),
          part_(static_cast<std::size_t>(n), 0),
          priority_(static_cast<std::size_t>(n), 0),
          listpos_(static_cast<std::size_t>(n), 0)
    {
        order_.reserve(static_cast<std::size_t>(n));
    }

    // Orders every vertex; on failure returns the error and its SPACE figure.
    std::optional<Failure> run(bool profile, int& space);

    const std::vector<int>& order() const { return order_; }

private:
    // The adjacency lists as plain pointers. Hot loops take a local copy, so
    // their own stores cannot make the compiler reload the pointers.
    struct Adjacency {
        const int* degree;
        const int* rstart;
        const int* connec;
        std::span<const int> of(int v) const { return {connec + (rstart[v] - 1), static_cast<std::size_t>(degree[v])}; }
    };
    int deg(int v) const { return adjacency_.degree[v]; }
    int next_mark() { return ++mark_; }

    // Rooted level structure of root over the unnumbered vertices. A level at
    // least width_limit wide abandons the build, and so does a structure that
    // outgrows slot words. With check_component, reaching a vertex outside the
    // current component ends the build as Strays.
    enum class Build { Complete, Abandoned, Overflow, Strays };
    Build rooted(int root, int width_limit, int slot, bool check_component, Levels& out);
    std::optional<Failure> pseudo_diameter(int start, int availb);
    void combine();
    void number_for_bandwidth();
    void number_for_profile();
    // A numbered vertex leaves its component and carries a mark above every
    // sweep's, so one look at seen_ tells a search to pass it.
    void place(int v)
    {
        numbered_[v] = 1;
        seen_[v] = kNumberedMark;
        component_[v] = 0;
    }
    static constexpr int kNumberedMark = std::numeric_limits<int>::max();

    int n_;
    Adjacency adjacency_;
    int wrklen_;

    std::vector<int> order_;      // the ordering list
    std::vector<char> numbered_;  // 1 once a vertex has its place in order_
    std::vector<int> seen_;       // == mark_ when visited by the current sweep
    std::vector<int> component_;  // == stamp_ for the unnumbered vertices of the current component
    std::vector<int> forward_;    // level from the start vertex, 1-based
    std::vector<int> backward_;   // level from the end vertex, counted backwards
    std::vector<int> level_;      // combined level, 1-based
    std::vector<int> part_;       // part number in the combination, 0 = none
    std::vector<int> priority_;   // Gibbs-King priority
    std::vector<int> listpos_;    // Gibbs-King candidate list position
    int mark_ = 0;
    int stamp_ = 0;

    Levels start_ls_, end_ls_, work_ls_;
    int start_ = -1, end_ = -1;
    bool numbers_from_end_side_ = false;  // the largest part took the start vertex's levels
    std::vector<int> final_verts_, final_starts_;
    int first_pos_ = 0;  // first position of the component in order_
};

Orderer::Build Orderer::rooted(int root, int width_limit, int slot, bool check_component, Levels& out)
{
    if (out.buffer.size() < static_cast<std::size_t>(n_))
        out.buffer.resize(static_cast<std::size_t>(n_));
    out.starts.assign(1, 0);
    out.root = root;
    out.width = 0;
    const int mark = next_mark();
    // The search is the hot loop of the whole ordering: its arrays are held in
    // locals so the stores into the level structure do not force them to be
    // reloaded.
    int* const verts = out.buffer.data();
    int* const seen = seen_.data();
    const int* const component = component_.data();
    const int* const degree = adjacency_.degree;
    const int* const rstart = adjacency_.rstart;
    const int* const connec = adjacency_.connec;
    const int stamp = stamp_;
    int count = 0;
    seen[root] = mark;
    verts[count++] = root;
    int begin = 0;
    while (begin < count) {
        const int end = count;
        out.count = count;
        const int width = end - begin;
        out.starts.push_back(end);
        out.width = std::max(out.width, width);
        // A level is written in full before its width is known, so the slot
        // check comes first.
        if (out.words() > slot)
            return Build::Overflow;
        if (width >= width_limit)
            return Build::Abandoned;
        for (int i = begin; i < end; ++i) {
            const int v = verts[i];
            const int* const list = connec + (rstart[v] - 1);
            for (int j = 0; j < degree[v]; ++j) {
                const int w = list[j] - 1;
                if (seen[w] >= mark)  // seen in this search, or numbered
                    continue;
                if (check_component && component[w] != stamp)
                    return Build::Strays;
                seen[w] = mark;
                verts[count++] = w;
            }
        }
        begin = end;
    }
    out.count = count;
    return Build::Complete;
}

std::optional<Failure> Orderer::pseudo_diameter(int start, int availb)
{
    constexpr int kUnlimited = std::numeric_limits<int>::max();
    // Words further needed when a structure does not fit: its full size over the
    // slot, three times, as every slot grows with WRKLEN / 3.
    auto shortfall = [&](int root) {
        Levels full;
        rooted(root, kUnlimited, kUnlimited, false, full);
        return 3 * (full.words() - availb);
    };
    if (rooted(start, kUnlimited, availb, false, start_ls_) == Build::Overflow)
        return Failure{kFirstSearchOverflow, shortfall(start)};
    ++stamp_;
    for (int v : start_ls_.vertices())
        component_[v] = stamp_;
    const int size = start_ls_.size();
    std::vector<int> candidates;
    for (;;) {
        const std::span<const int> last = start_ls_.level(start_ls_.depth() - 1);
        candidates.assign(last.begin(), last.end());
        stable_sort_small(candidates, [&](int a, int b) { return deg(a) < deg(b); });
        int narrowest = n_ + 1;
        bool deeper = false;
        for (int c : candidates) {
            const Build build = rooted(c, narrowest, availb, true, work_ls_);
            if (build == Build::Overflow)
                return Failure{kCandidateOverflow, shortfall(c)};
            if (build == Build::Strays)
                return Failure{kCandidateStrays, -1};
            if (build == Build::Abandoned)
                continue;
            if (work_ls_.size() != size)
                return Failure{kCandidateStrays, -1};
            if (work_ls_.depth() > start_ls_.depth()) {
                std::swap(start_ls_, work_ls_);
                deeper = true;
                break;
            }
            if (work_ls_.width < narrowest) {
                narrowest = work_ls_.width;
                std::swap(end_ls_, work_ls_);
            }
        }
        if (!deeper)
            break;
    }
    start_ = start_ls_.root;
    end_ = end_ls_.root;
    if (end_ls_.depth() != start_ls_.depth())
        return Failure{kEndsDisagree, -1};
    return std::nullopt;
}

// Merges the two level structures into one of small width (the combination of
// Gibbs, Poole and Stockmeyer) and lists its levels in final_verts_.
void Orderer::combine()
{
    const int depth = start_ls_.depth();
    std::vector<int> placed(static_cast<std::size_t>(depth) + 2, 0);
    for (int k = 0; k < depth; ++k)
        for (int v : start_ls_.level(k))
            forward_[v] = k + 1;
    for (int k = 0; k < depth; ++k)
        for (int v : end_ls_.level(k))
            backward_[v] = depth - k;

    // Vertices whose two levels agree are placed at once; the rest split into
    // the connected parts of the graph they induce.
    std::vector<int> part_verts;
    std::vector<int> part_starts;
    for (int v : start_ls_.vertices()) {
        part_[v] = 0;
        if (forward_[v] == backward_[v]) {
            level_[v] = forward_[v];
            ++placed[static_cast<std::size_t>(level_[v])];
        }
    }
    int parts = 0;
    const int* const forward = forward_.data();
    const int* const backward = backward_.data();
    const int* const component = component_.data();
    int* const part = part_.data();
    const int stamp = stamp_;
    const Adjacency adjacency = adjacency_;
    for (int v : start_ls_.vertices()) {
        if (forward[v] == backward[v] || part[v] != 0)
            continue;
        ++parts;
        part_starts.push_back(static_cast<int>(part_verts.size()));
        std::size_t head = part_verts.size();
        part[v] = parts;
        part_verts.push_back(v);
        while (head < part_verts.size()) {
            for (int w1 : adjacency.of(part_verts[head++])) {
                const int w = w1 - 1;
                if (component[w] != stamp || forward[w] == backward[w] || part[w] != 0)
                    continue;
                part[w] = parts;
                part_verts.push_back(w);
            }
        }
    }
    part_starts.push_back(static_cast<int>(part_verts.size()));

    std::vector<int> by_size(static_cast<std::size_t>(parts));
    for (int p = 0; p < parts; ++p)
        by_size[static_cast<std::size_t>(p)] = p;
    auto part_size = [&](int p) {
        return part_starts[static_cast<std::size_t>(p) + 1] - part_starts[static_cast<std::size_t>(p)];
    };
    std::stable_sort(by_size.begin(), by_size.end(), [&](int a, int b) { return part_size(a) > part_size(b); });

    // Each part, largest first, goes whole into the start's or the end's levels,
    // whichever leaves the levels it touches (in either) narrower; on equal
    // widths into the end's, unless the end's own structure is the wider.
    const bool ties_to_end = end_ls_.width <= start_ls_.width;
    std::vector<int> fwd_count(static_cast<std::size_t>(depth) + 2, 0);
    std::vector<int> bwd_count(static_cast<std::size_t>(depth) + 2, 0);
    std::vector<int> touched;
    numbers_from_end_side_ = false;
    bool first = true;
    for (int p : by_size) {
        const auto members = std::span<const int>(part_verts)
                                 .subspan(static_cast<std::size_t>(part_starts[static_cast<std::size_t>(p)]),
                                          static_cast<std::size_t>(part_size(p)));
        touched.clear();
        for (int v : members) {
            for (int k : {forward_[v], backward_[v]}) {
                if (fwd_count[static_cast<std::size_t>(k)] == 0 && bwd_count[static_cast<std::size_t>(k)] == 0)
                    touched.push_back(k);
            }
            ++fwd_count[static_cast<std::size_t>(forward_[v])];
            ++bwd_count[static_cast<std::size_t>(backward_[v])];
        }
        int fwd_width = 0, bwd_width = 0;
        for (int k : touched) {
            const auto kk = static_cast<std::size_t>(k);
            fwd_width = std::max(fwd_width, placed[kk] + fwd_count[kk]);
            bwd_width = std::max(bwd_width, placed[kk] + bwd_count[kk]);
        }
        const bool take_end = bwd_width < fwd_width || (bwd_width == fwd_width && ties_to_end);
        if (first)  // the largest part decides the side the numbers rise from
            numbers_from_end_side_ = !take_end;
        first = false;
        for (int v : members) {
            level_[v] = take_end ? backward_[v] : forward_[v];
            ++placed[static_cast<std::size_t>(level_[v])];
        }
        for (int k : touched)
            fwd_count[static_cast<std::size_t>(k)] = bwd_count[static_cast<std::size_t>(k)] = 0;
    }

    // The final structure keeps the start vertex's search order inside a level.
    final_starts_.assign(static_cast<std::size_t>(depth) + 1, 0);
    for (int k = 1; k <= depth; ++k)
        final_starts_[static_cast<std::size_t>(k)] = final_starts_[static_cast<std::size_t>(k) - 1] +
                                                     placed[static_cast<std::size_t>(k)];
    final_verts_.assign(static_cast<std::size_t>(start_ls_.size()), 0);
    std::vector<int> fill(final_starts_.begin(), final_starts_.end() - 1);
    for (int v : start_ls_.vertices())
        final_verts_[static_cast<std::size_t>(fill[static_cast<std::size_t>(level_[v]) - 1]++)] = v;
}

// Generalised Cuthill-McKee numbering through the combined levels, starting at
// the end vertex of smaller degree.
void Orderer::number_for_bandwidth()
{
    const int depth = start_ls_.depth();
    const int size = start_ls_.size();
    const bool from_start = deg(start_) <= deg(end_);
    const int first_vertex = from_start ? start_ : end_;
    // Numbers increase from the start vertex's side unless the largest part
    // said otherwise; filling downwards keeps that orientation when the numbering
    // begins at the other end.
    const bool upwards = from_start != numbers_from_end_side_;
    int count = 0;
    auto put = [&](int v) {
        const int pos = upwards ? first_pos_ + count : first_pos_ + size - 1 - count;
        order_[static_cast<std::size_t>(pos)] = v;
        place(v);
        ++count;
    };
    auto level_span = [&](int k) {  // k is 1-based
        return std::span<const int>(final_verts_)
            .subspan(static_cast<std::size_t>(final_starts_[static_cast<std::size_t>(k) - 1]),
                     static_cast<std::size_t>(final_starts_[static_cast<std::size_t>(k)] -
                                              final_starts_[static_cast<std::size_t>(k) - 1]));
    };
    auto by_degree = [&](int a, int b) { return deg(a) < deg(b); };

    const int queued = next_mark();
    std::vector<int> queue{first_vertex};
    std::vector<int> next_queue, batch_same, batch_next, fallback;
    seen_[first_vertex] = queued;
    int* const seen = seen_.data();
    const int* const level = level_.data();
    const int* const component = component_.data();
    const int stamp = stamp_;
    const Adjacency adjacency = adjacency_;
    const int step = from_start ? 1 : -1;
    for (int k = from_start ? 1 : depth, done = 0; done < depth; k += step, ++done) {
        const int next_level = k + step;
        const std::span<const int> members = level_span(k);
        // The level by degree is needed only when the queue runs dry first.
        fallback.clear();
        std::size_t cursor = 0;
        std::size_t head = 0;
        int numbered_here = 0;
        next_queue.clear();
        for (;;) {
            while (head < queue.size()) {
                const int v = queue[head++];
                put(v);
                ++numbered_here;
                batch_same.clear();
                batch_next.clear();
                for (int w1 : adjacency.of(v)) {
                    const int w = w1 - 1;
                    if (seen[w] >= queued || component[w] != stamp)  // queued, numbered or elsewhere
                        continue;
                    if (level[w] == k) {
                        seen[w] = queued;
                        batch_same.push_back(w);
                    } else if (level[w] == next_level) {
                        seen[w] = queued;
                        batch_next.push_back(w);
                    }
                }
                stable_sort_small(batch_same, by_degree);
                stable_sort_small(batch_next, by_degree);
                queue.insert(queue.end(), batch_same.begin(), batch_same.end());
                next_queue.insert(next_queue.end(), batch_next.begin(), batch_next.end());
            }
            if (numbered_here == static_cast<int>(members.size()))
                break;
            if (fallback.empty()) {
                fallback.assign(members.begin(), members.end());
                stable_sort_small(fallback, by_degree);
            }
            while (seen_[fallback[cursor]] >= queued)
                ++cursor;
            seen_[fallback[cursor]] = queued;
            queue.push_back(fallback[cursor]);
        }
        std::swap(queue, next_queue);
    }
    assert(count == size && "every vertex of the component is numbered once");
}

// Gibbs-King: King's front-minimising choice inside each level of the combined
// structure, numbering upwards from the start vertex's side.
void Orderer::number_for_profile()
{
    const int depth = start_ls_.depth();
    int count = 0;
    auto level_span = [&](int k) {
        return std::span<const int>(final_verts_)
            .subspan(static_cast<std::size_t>(final_starts_[static_cast<std::size_t>(k) - 1]),
                     static_cast<std::size_t>(final_starts_[static_cast<std::size_t>(k)] -
                                              final_starts_[static_cast<std::size_t>(k) - 1]));
    };
    const int front = next_mark();  // vertices of the next level brought into the front
    std::vector<int> candidates, next_front, batch;
    // A max-heap: highest priority first, then the earliest list position.
    using Entry = std::pair<int, int>;  // (priority, -list position)
    std::vector<Entry> heap;
    int* const seen = seen_.data();
    int* const priority = priority_.data();
    int* const listpos = listpos_.data();
    const int* const level = level_.data();
    const int* const component = component_.data();
    const int stamp = stamp_;
    const Adjacency adjacency = adjacency_;
    // Whether w lies in the given level of this component.
    auto in_level = [&](int w, int k) { return component[w] == stamp && level[w] == k; };
    for (int k = 1; k <= depth; ++k) {
        const std::span<const int> members = level_span(k);
        // Candidates: the vertices brought into the front, in the order they
        // came, then the rest of the level in its list order.
        candidates.assign(next_front.begin(), next_front.end());
        for (int v : members)
            if (seen[v] != front)
                candidates.push_back(v);
        next_front.clear();
        heap.clear();
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const int v = candidates[i];
            listpos[v] = static_cast<int>(i);
            int p = 0;
            for (int w1 : adjacency.of(v)) {
                const int w = w1 - 1;
                if (in_level(w, k + 1) && seen[w] != front)
                    --p;
            }
            priority[v] = p;
            heap.emplace_back(p, -static_cast<int>(i));
        }
        std::make_heap(heap.begin(), heap.end());
        for (std::size_t numbered_here = 0; numbered_here < candidates.size();) {
            std::pop_heap(heap.begin(), heap.end());
            const auto [p, negpos] = heap.back();
            heap.pop_back();
            const int v = candidates[static_cast<std::size_t>(-negpos)];
            if (numbered_[v] || priority[v] != p)
                continue;  // an entry left behind by a priority rise
            order_[static_cast<std::size_t>(first_pos_ + count++)] = v;
            place(v);
            ++numbered_here;
            batch.clear();
            for (int w1 : adjacency.of(v)) {
                const int w = w1 - 1;
                if (in_level(w, k + 1) && seen[w] != front) {
                    seen[w] = front;
                    batch.push_back(w);
                }
            }
            // Newly reached vertices enter the front by increasing index.
            std::sort(batch.begin(), batch.end());
            next_front.insert(next_front.end(), batch.begin(), batch.end());
            for (int w : batch) {
                for (int u1 : adjacency.of(w)) {
                    const int u = u1 - 1;
                    if (in_level(u, k)) {
                        ++priority[u];
                        heap.emplace_back(priority[u], -listpos[u]);
                        std::push_heap(heap.begin(), heap.end());
                    }
                }
            }
        }
    }
    assert(count == start_ls_.size() && "every vertex of the component is numbered once");
}

std::optional<Failure> Orderer::run(bool profile, int& space)
{
    // Isolated vertices come first, in index order.
    for (int v = 0; v < n_; ++v) {
        if (deg(v) == 0) {
            order_.push_back(v);
            place(v);
        }
    }
    // Start vertices by increasing degree, lowest index first on equal degrees;
    // numbered vertices are skipped as the cursor passes them.
    int max_degree = 0;
    for (int v = 0; v < n_; ++v)
        max_degree = std::max(max_degree, deg(v));
    std::vector<int> first_of(static_cast<std::size_t>(max_degree) + 2, 0);
    for (int v = 0; v < n_; ++v)
        ++first_of[static_cast<std::size_t>(deg(v)) + 1];
    std::partial_sum(first_of.begin(), first_of.end(), first_of.begin());
    std::vector<int> by_degree(static_cast<std::size_t>(n_));
    for (int v = 0; v < n_; ++v)
        by_degree[static_cast<std::size_t>(first_of[static_cast<std::size_t>(deg(v))]++)] = v;
    std::size_t cursor = 0;
    order_.resize(static_cast<std::size_t>(n_), -1);
    int next_free = static_cast<int>(std::count_if(numbered_.begin(), numbered_.end(), [](char c) { return c; }));
    while (next_free < n_) {
        while (numbered_[by_degree[cursor]])
            ++cursor;
        const int start = by_degree[cursor];
        const std::int64_t numbrd = next_free + 1;  // 1-based next free position
        const std::int64_t availb = (static_cast<std::int64_t>(wrklen_) - numbrd + 1) / 3;
        space = static_cast<int>(std::max<std::int64_t>(space, 3 * static_cast<std::int64_t>(n_) + numbrd - 1));
        if (availb < n_)
            return Failure{kSlotsTooSmall, -1};
        if (auto failure = pseudo_diameter(start, static_cast<int>(availb)))
            return failure;
        const std::int64_t size = start_ls_.size();
        const std::int64_t depth = start_ls_.depth();
        const std::int64_t need_a = 3 * static_cast<std::int64_t>(n_) + 2 * depth + 1;
        const std::int64_t need_b = 3 * depth + 2 * static_cast<std::int64_t>(n_) + numbrd - 1;
        const std::int64_t need = std::max({3 * size + 3 * depth + numbrd + 2, need_a, need_b});
        space = static_cast<int>(
            std::max<std::int64_t>(space, std::min<std::int64_t>(need, std::numeric_limits<int>::max())));
        if (wrklen_ < std::max(need_a, need_b))
            return Failure{kLevelNeed, -1};
        combine();
        // The numbering starts at an end vertex in its end level; input whose
        // lists are not symmetric can break that.
        if (level_[start_] != 1 || level_[end_] != depth)
            return Failure{kCombinedMisfit, -1};
        first_pos_ = next_free;
        if (profile)
            number_for_profile();
        else
            number_for_bandwidth();
        next_free += static_cast<int>(size);
    }
    if (static_cast<std::int64_t>(wrklen_) < 2 * static_cast<std::int64_t>(n_))
        return Failure{kShortWork, static_cast<int>(2 * static_cast<std::int64_t>(n_) - wrklen_)};
    return std::nullopt;
}

struct Measure {
    std::int64_t bandwidth = 0;
    std::int64_t profile = 0;
};

struct Measures {
    Measure given;     // the PERMUT numbering
    Measure fresh;     // the new numbering
    Measure reversed;  // the new numbering reversed: N+1-number(v)
};

void add_row(Measure& m, std::int64_t row)
{
    m.bandwidth = std::max(m.bandwidth, row);
    m.profile += row;
}

// Bandwidth and profile of the three candidate numberings in one pass over the
// lists, diagonal left out.
Measures measure(int n, std::span<const int> degree, std::span<const int> rstart, std::span<const int> connec,
                 std::span<const int> given, std::span<const int> fresh)
{
    Measures m;
    for (int v = 0; v < n; ++v) {
        if (degree[v] == 0)
            continue;  // its RSTART entry may point anywhere
        std::int64_t row_given = 0, row_fresh = 0, row_reversed = 0;
        const std::int64_t gv = given[static_cast<std::size_t>(v)];
        const std::int64_t fv = fresh[static_cast<std::size_t>(v)];
        const auto list = connec.subspan(static_cast<std::size_t>(rstart[v] - 1), static_cast<std::size_t>(degree[v]));
        for (int w1 : list) {
            const auto w = static_cast<std::size_t>(w1 - 1);
            row_given = std::max(row_given, gv - given[w]);
            row_fresh = std::max(row_fresh, fv - fresh[w]);
            row_reversed = std::max(row_reversed, fresh[w] - fv);
        }
        add_row(m.given, row_given);
        add_row(m.fresh, row_fresh);
        add_row(m.reversed, row_reversed);
    }
    return m;
}

int clamp_to_int(std::int64_t value)
{
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
}

// The adjacency lists must stay inside CONNEC and name vertices 1..N.
bool valid_input(int n, std::span<const int> degree, std::span<const int> rstart, std::span<const int> connec)
{
    if (degree.size() < static_cast<std::size_t>(n) || rstart.size() < static_cast<std::size_t>(n))
        return false;
    for (int v = 0; v < n; ++v) {
        if (degree[v] < 0)
            return false;
        if (degree[v] == 0)
            continue;
        const std::int64_t first = rstart[v];
        const std::int64_t last = first + degree[v] - 1;
        if (first < 1 || last > static_cast<std::int64_t>(connec.size()))
            return false;
        for (std::int64_t i = first; i <= last; ++i) {
            const int w = connec[static_cast<std::size_t>(i - 1)];
            if (w < 1 || w > n)
                return false;
        }
    }
    return true;
}

}  // namespace

void renumbering::GPSKCA(int n, std::span<int> degree, std::span<const int> rstart, std::span<const int> connec,
                         int optpro, int wrklen, std::span<int> permut, std::span<int> work, int& bandwd, int& profil,
                         int& error, int& space)
{
    n = std::max(n, 0);
    error = 0;
    space = 2 * n;
    bandwd = -1;
    profil = -1;
    wrklen = static_cast<int>(std::min<std::int64_t>(wrklen, static_cast<std::int64_t>(work.size())));
    auto fail = [&](int code, int figure) {
        for (int& d : degree)
            if (d < 0)
                d = d == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -d;
        error = code;
        space = figure;
        bandwd = -1;
        profil = -1;
    };
    if (!valid_input(n, degree, rstart, connec) || permut.size() < static_cast<std::size_t>(n)) {
        fail(kBadInput, -1);
        return;
    }

    Orderer orderer(n, degree, rstart, connec, wrklen);
    if (auto failure = orderer.run(optpro != 0, space)) {
        fail(failure->error, failure->space);
        return;
    }
    const std::vector<int>& order = orderer.order();
    std::vector<int> number(static_cast<std::size_t>(n));
    for (int pos = 0; pos < n; ++pos)
        number[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])] = pos + 1;

    const Measures measures = measure(n, degree, rstart, connec, permut, number);
    const Measure& before = measures.given;
    const Measure& fresh = measures.fresh;
    const Measure& reversed = measures.reversed;

    enum class Choice { Permut, New, Reversed } choice = Choice::New;
    Measure chosen = fresh;
    if (optpro == 0) {
        if (before.bandwidth < fresh.bandwidth)
            choice = Choice::Permut;
    } else {
        if (fresh.profile <= before.profile && fresh.profile <= reversed.profile)
            choice = Choice::New;
        else if (before.profile < reversed.profile)
            choice = Choice::Permut;
        else {
            choice = Choice::Reversed;
            chosen = reversed;
        }
    }
    if (choice == Choice::Permut)
        chosen = before;

    for (int pos = 0; pos < n; ++pos) {
        const int v = order[static_cast<std::size_t>(choice == Choice::Reversed ? n - 1 - pos : pos)];
        work[static_cast<std::size_t>(pos)] = v + 1;
    }
    if (choice == Choice::New)
        std::copy(number.begin(), number.end(), permut.begin());
    else if (choice == Choice::Reversed)
        for (int v = 0; v < n; ++v)
            permut[static_cast<std::size_t>(v)] = n + 1 - number[static_cast<std::size_t>(v)];
    bandwd = clamp_to_int(chosen.bandwidth);
    profil = clamp_to_int(chosen.profile);
}
