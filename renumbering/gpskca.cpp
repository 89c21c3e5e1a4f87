#include "renumbering/renumbering.h"

#include "commandinput/vestul.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

// The ordering keeps all its storage in WORK, laid out phase by phase as the
// published algorithm lays it out, so that the same WRKLEN gives the same
// error and the same SPACE figure. Positions in WORK are counted from 1, like
// the layout; vertices are numbered from 1, as CONNEC names them. A vertex is
// marked by the sign of its DEGREE entry.
//
// Layout per component (NUMBRD = first free position of the ordering list):
//   finding the pseudo-diameter:
//     ordering list | slot 1 | slot 2 | slot 3     three slots of AVAIL words;
//     a level structure lists its vertices from the slot's start and its level
//     starts from the slot's end backwards (depth+1 pointers)
//   combining the two level structures:
//     ordering list | tree 2 (N) | totals | work | inc 2 | inc 1 | tree 1 (N)
//     trees are level numbers by vertex; work holds the reduced graph's
//     vertices, then the start and size of each of its connected parts
//   numbering:
//     ordering list | queues ... | level lists | level starts | tree 1 (N)

namespace {

constexpr int kNegativeDegree = 1;
constexpr int kNoStartVertex = 2;
constexpr int kTreesMisplaced = 3;
constexpr int kCombinedMisfit = 4;
constexpr int kShortWork = 10;
constexpr int kEmptyLastLevel = 11;
constexpr int kFirstSearchStrays = 12;
constexpr int kCandidateStrays = 13;
constexpr int kSlotsOverlap = 20;
constexpr int kReducedCountWrong = 30;
constexpr int kPartSizeWrong = 31;
constexpr int kPartSortFailed = 32;
constexpr int kReducedVertexOutside = 33;
constexpr int kReducedVertexMissing = 34;
constexpr int kReducedCountMismatch = 35;
constexpr int kVertexLevelledTwice = 40;
constexpr int kLevelOverflow = 41;
constexpr int kEmptyNextLevel = 51;
constexpr int kLevelCountWrong = 52;
constexpr int kLevelListWrong = 53;
constexpr int kLevelsNotAdjacent = 54;
constexpr int kNoVertexLeft = 55;
constexpr int kNumberingCountWrong = 61;
constexpr int kProfileLevelListWrong = 62;
constexpr int kProfileCountWrong = 63;
constexpr int kUnmarkedForBandwidth = 70;
constexpr int kUnmarkedForProfile = 71;
constexpr int kSlotsTooSmall = 101;
constexpr int kLevelNeed = 102;
constexpr int kFirstSearchOverflow = 110;
constexpr int kCandidateOverflow = 111;
constexpr int kMoveShort = 120;
constexpr int kTooManyParts = 130;
constexpr int kNoRoomForParts = 131;
constexpr int kProfileQueueOverflow = 160;
constexpr int kEnded = 200;

struct Failure {
    int error;
    int space;
};

// A phase's outcome: nothing, or the error and its SPACE figure.
using Outcome = std::optional<Failure>;
Outcome fail(int error, int space = -1) { return Failure{error, space}; }

int clamp_to_int(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The graph with its marks. Vertices 1..n.
struct Graph {
    int n;
    int* degree;  // signed: negative marks the vertex
    const int* rstart;
    const int* connec;

    int& deg(int v) const { return degree[v - 1]; }
    void flip(int v) const { degree[v - 1] = -degree[v - 1]; }
    bool marked(int v) const { return degree[v - 1] < 0; }
    // The neighbours of v, whatever its mark.
    const int* begin(int v) const { return connec + (rstart[v - 1] - 1); }
    const int* end(int v) const { return begin(v) + std::abs(degree[v - 1]); }
};

// Merges the sorted runs [first, middle) and [middle, last) in place, stably:
// the longer run is cut in half, the matching cut of the other found by a
// binary search, and the pieces between the cuts swapped by a rotation.
template <typename Less>
void merge_in_place(int* first, int* middle, int* last, Less less)
{
    while (first != middle && middle != last) {
        if (last - first == 2) {
            if (less(*middle, *first))
                std::swap(*first, *middle);
            return;
        }
        int* cut1;
        int* cut2;
        if (middle - first > last - middle) {
            cut1 = first + (middle - first) / 2;
            cut2 = std::lower_bound(middle, last, *cut1, less);
        } else {
            cut2 = middle + (last - middle) / 2;
            cut1 = std::upper_bound(first, middle, *cut2, less);
        }
        int* const joint = std::rotate(cut1, middle, cut2);
        merge_in_place(first, cut1, joint, less);
        first = joint;  // the second half without a further call
        middle = cut2;
    }
}

// A stable sort that takes no memory of its own: insertion sort for the
// short lists of the numbering (a level's batch of new vertices), merges in
// place above them. A long list already in order, as a star's or a regular
// mesh's often is, is left as it is after one pass.
template <typename Less>
void stable_sort_by(int* first, int count, Less less);

template <typename Less>
[[gnu::noinline]] void stable_sort_long(int* first, int count, Less less)
{
    if (std::is_sorted(first, first + count, less))
        return;
    const int half = count / 2;
    stable_sort_by(first, half, less);
    stable_sort_by(first + half, count - half, less);
    merge_in_place(first, first + half, first + count, less);
}

template <typename Less>
void stable_sort_by(int* first, int count, Less less)
{
    if (count > 32) {
        stable_sort_long(first, count, less);
        return;
    }
    for (int i = 1; i < count; ++i) {
        const int item = first[i];
        int j = i;
        for (; j > 0 && less(item, first[j - 1]); --j)
            first[j] = first[j - 1];
        first[j] = item;
    }
}

// --- Level structures -------------------------------------------------------
// A level structure in a slot of `avail` words starting at `list`: vertices
// from list[0], level starts from list[avail-1] backwards: list[avail-k] is
// where level k starts (1-based position in the slot), list[avail-depth-1]
// one past the last vertex.

struct Tree {
    int count = 0;  // vertices
    int depth = 0;
    int width = 0;
};

// The first search of a component, from its start vertex. It may reach
// at most nleft vertices (the unordered ones) and must leave room for its
// level starts; on overflow SPACE estimates the further words needed.
Outcome first_tree(Graph g, int root, int avail, int nleft, int* list, Tree& tree)
{
    int count = 1;
    int depth = 0;
    int width = 0;
    int level_start = 1;
    int nlevel = avail;  // 1-based slot position of the current level's start
    list[0] = root;
    g.flip(root);
    list[avail - 1] = 1;
    auto overflow = [&] {
        const std::int64_t rest = nleft + 1 - count;
        return fail(kFirstSearchOverflow, clamp_to_int(3 * (rest * depth / nleft + rest)));
    };
    for (int front = 1; front <= count; ++front) {
        if (front >= level_start) {  // the first vertex of a new level
            level_start = count + 1;
            width = std::max(width, level_start - list[nlevel - 1]);
            ++depth;
            if (--nlevel <= count)
                return overflow();
            list[nlevel - 1] = level_start;
        }
        const int v = list[front - 1];
        if (g.deg(v) >= 0)
            return fail(kFirstSearchStrays);
        for (const int *w = g.begin(v), *w_end = g.end(v); w != w_end; ++w) {
            if (g.marked(*w))
                continue;
            g.flip(*w);
            if (nlevel <= ++count)
                return overflow();
            if (count > nleft)
                return fail(kFirstSearchStrays);
            list[count - 1] = *w;
        }
    }
    for (int i = 0; i < count; ++i)
        g.flip(list[i]);
    tree = {count, depth, width};
    return std::nullopt;
}

// A candidate end's search. It is abandoned (depth 0, width N+1) once a level
// is as wide as max_width; the component has `count` vertices and at most
// max_depth levels fit the slot.
// Kept out of line: inlined into the search for the diameter, its loop
// compiles to slower code.
[[gnu::noinline]] Outcome candidate_tree(Graph g, int root, int avail, int count, int max_depth, int* list,
                                         int max_width, Tree& tree)
{
    int* const degree = g.degree;
    int depth = 0;
    int width = 0;
    int nlevel = avail;
    list[0] = root;
    g.flip(root);
    list[avail - 1] = 1;
    int* back = list + 1;  // one past the last vertex listed
    auto unmark = [&] {
        for (const int* v = list; v != back; ++v)
            g.flip(*v);
    };
    // The level being built can only grow: once it is as wide as the limit,
    // the search would be abandoned at its first vertex, so it ends when the
    // level reaches `stop` vertices. Lists that are not symmetric can reach
    // beyond the component; the search also stops at the first such vertex,
    // before the vertices run into the level starts.
    const int* stop = list;
    // Takes the unmarked vertices among the entries in [from, to). Most
    // entries are marked: an entry is read again when taken rather than kept
    // in a register of its own.
    auto take = [&](const int* from, const int* to) {
        int* out = back;
        for (; from != to; ++from) {
            int& d = degree[*from - 1];
            if (d >= 0) {
                d = -d;
                *out++ = *from;
            }
        }
        back = out;
    };
    auto abandon = [&] {
        unmark();
        if (back - list > count)
            return fail(kCandidateStrays);
        tree = {count, 0, g.n + 1};
        return Outcome{};
    };
    const int* level_start = list;  // the current level's first vertex
    for (const int* front = list; front < back; ++front) {
        if (front >= level_start) {
            level_start = back;
            const int start = static_cast<int>(back - list) + 1;  // its position in the slot
            width = std::max(width, start - list[nlevel - 1]);
            if (width >= max_width) {
                unmark();
                tree = {count, 0, g.n + 1};
                return std::nullopt;
            }
            --nlevel;
            if (++depth > max_depth) {
                const std::int64_t rest = count + 1 - (back - list);
                return fail(kCandidateOverflow, clamp_to_int(3 * (rest * depth / count + rest)));
            }
            list[nlevel - 1] = start;
            stop = list + std::min<std::int64_t>(count + 1, static_cast<std::int64_t>(start) + max_width - 1);
        }
        // A listed vertex is marked: its degree is negative.
        const int v = *front;
        const int* w = g.connec + (g.rstart[v - 1] - 1);
        const int* const w_end = w - degree[v - 1];
        if (back + (w_end - w) < stop) {
            // The stop cannot be reached from this vertex's list.
            take(w, w_end);
            continue;
        }
        // At most stop - back vertices join before the stop: that many
        // entries are taken in without a check per entry; once few are left
        // (near the end of a search most entries are marked), entry by entry.
        while (w != w_end && stop - back >= 8) {
            const int* const chunk_end = w + std::min(w_end - w, stop - back);
            take(w, chunk_end);
            w = chunk_end;
            if (back >= stop)
                return abandon();
        }
        for (; w != w_end; ++w) {
            if (g.marked(*w))
                continue;
            g.flip(*w);
            *back++ = *w;
            if (back >= stop)
                return abandon();
        }
    }
    unmark();
    if (back - list != count)
        return fail(kCandidateStrays);
    tree = {count, depth, width};
    return std::nullopt;
}

// The abort test, asked when the searches since the last test have walked
// some 64K vertices: once per search of a large component, once per many
// searches of small ones.
class AbortPace {
public:
    bool ended(int walked)
    {
        walked_ += walked;
        if (walked_ < kWalkedPerTest)
            return false;
        walked_ = 0;
        return vestul::TRMNAT();
    }

private:
    static constexpr std::int64_t kWalkedPerTest = 65536;
    std::int64_t walked_ = kWalkedPerTest;  // the first call tests
};

// Finds the pseudo-diameter: start (in: the start vertex; out: the end whose
// structure is the forward one) and end. The slots of the two structures
// come back in forward_slot and backward_slot (1, 2 or 3).
struct Diameter {
    int start = 0, end = 0;
    int forward_slot = 1, backward_slot = 3;
    int count = 0, depth = 0;
    int forward_width = 0, backward_width = 0;
};

Outcome pseudo_diameter(Graph g, int avail, int nleft, int* slots, Diameter& d, AbortPace& pace)
{
    int forward = 1, backward = 2, best = 3;
    auto slot = [&](int k) { return slots + static_cast<std::ptrdiff_t>(k - 1) * avail; };
    Tree tree;
    if (auto failure = first_tree(g, d.start, avail, nleft, slot(forward), tree))
        return failure;
    d.count = tree.count;
    const int max_depth = avail - tree.count - 1;
    int forward_depth = 0;
    bool deeper = true;
    while (deeper) {
        deeper = false;
        d.forward_width = tree.width;
        forward_depth = tree.depth;
        int* const list = slot(forward);
        const int last_start = list[avail - tree.depth];  // the last level
        const int last_count = list[avail - tree.depth - 1] - last_start;
        d.backward_width = g.n + 1;
        if (last_count <= 0)
            return fail(kEmptyLastLevel);
        int* const last = list + (last_start - 1);
        stable_sort_by(last, last_count, [&](int a, int b) { return g.deg(a) < g.deg(b); });
        for (int i = 0; i < last_count && !deeper; ++i) {
            if (pace.ended(d.count))
                return fail(kEnded);
            const int candidate = last[i];
            if (auto failure = candidate_tree(g, candidate, avail, d.count, max_depth, slot(backward), d.backward_width,
                                              tree))
                return failure;
            if (tree.depth > forward_depth) {
                std::swap(forward, backward);
                deeper = true;
                d.start = candidate;
            } else if (tree.width < d.backward_width) {
                std::swap(best, backward);
                d.backward_width = tree.width;
                d.end = candidate;
            }
        }
    }
    d.depth = forward_depth;
    d.forward_slot = forward;
    d.backward_slot = best;
    return std::nullopt;
}

// Level numbers by vertex from a structure in a slot: 1 at the root, or,
// reversed, the depth at the root. Vertices outside the component get 0.
void level_numbers(int n, int count, int depth, const int* list, int avail, int* numbers, bool reversed)
{
    if (count != n)
        std::fill(numbers, numbers + n, 0);
    for (int level = 1; level <= depth; ++level) {
        const int first = list[avail - level];
        const int stop = list[avail - level - 1];
        const int value = reversed ? depth - level + 1 : level;
        for (int i = first; i < stop; ++i)
            numbers[list[i - 1] - 1] = value;
    }
}

// --- Combining the two structures ---------------------------------------------

// The connected parts of the graph induced by the vertices whose status is
// positive, in `nodes` (reduced vertices part after part), with each part's
// start in `start` and size in `size`.
Outcome reduced_parts(Graph g, int* status, int nreduc, int* nodes, int max_parts, int* start, int* size, int& parts)
{
    int free = 1;
    parts = 0;
    int root = 1;
    do {
        int v = root;
        while (v <= g.n && status[v - 1] <= 0)
            ++v;
        if (v > g.n)
            return fail(kReducedVertexMissing);
        ++parts;
        root = v + 1;
        if (parts > max_parts)
            return fail(kTooManyParts, nreduc - free + 1);
        start[parts - 1] = free;
        if (free > nreduc)
            return fail(kReducedCountMismatch);
        nodes[free - 1] = v;
        status[v - 1] = -status[v - 1];
        int front = free++;
        do {
            const int u = nodes[front++ - 1];
            for (const int *w = g.begin(u), *w_end = g.end(u); w != w_end; ++w) {
                if (status[*w - 1] > 0) {
                    if (free > nreduc)
                        return fail(kReducedCountMismatch);
                    status[*w - 1] = -status[*w - 1];
                    nodes[free++ - 1] = *w;
                }
                if (status[*w - 1] == 0)
                    return fail(kReducedVertexOutside);
            }
        } while (front < free);
        size[parts - 1] = free - start[parts - 1];
    } while (free <= nreduc);
    if (free != nreduc + 1)
        return fail(kReducedCountMismatch);
    return std::nullopt;
}

// Orders the parts by decreasing size. This is the published insertion sort,
// kept as it is: it decides which of two equal parts comes first (not always
// the one found first), and so the side each of them takes.
void sort_parts(int count, int* size, int* start)
{
    for (int i = count - 2; i >= 0; --i) {
        if (size[i] >= size[i + 1])
            continue;
        const int key = size[i];
        const int data = start[i];
        int j = i + 1;
        int hole = i;
        do {
            size[hole] = size[j];
            start[hole] = start[j];
            hole = j++;
        } while (j < count && size[j] >= key);
        size[hole] = key;
        start[hole] = data;
    }
}

struct Combination {
    int width1, width2;
    bool one_is_forward;  // tree 1 holds the forward (start vertex's) levels
    bool reverse_first = false;
};

// Combines tree 1 and tree 2 (level numbers by vertex) into tree 1, negated:
// vertices on both at the same level stay, the others go part by part to the
// levels of one tree. work_length words at work; inc1, inc2 and total have
// depth words each. SPACE on success: the words used past the ordering list.
Outcome combine(Graph g, int count, int depth, int* tree1, const int* tree2, int* work, int work_length, int* inc1,
                int* inc2, int* total, Combination& c, int& space)
{
    const int n = g.n;
    int offdiagonal = count;
    std::fill(total, total + depth, 0);
    for (int i = 0; i < n; ++i) {
        const int level = tree1[i];
        if (level == tree2[i] && level != 0) {
            ++total[level - 1];
            tree1[i] = -level;
            --offdiagonal;
        }
    }
    if (offdiagonal == 0) {
        c.reverse_first = true;
        space = 2 * n;
        return std::nullopt;
    }
    if (offdiagonal < 0)
        return fail(kReducedCountWrong);
    const int avail = work_length - offdiagonal;
    const int max_parts = avail / 2;
    if (max_parts <= 0)
        return fail(kNoRoomForParts, 2 - avail);
    int* const start = work + offdiagonal;
    int* const size = start + max_parts;
    int parts = 0;
    if (auto failure = reduced_parts(g, tree1, offdiagonal, work, max_parts, start, size, parts))
        return fail(failure->error);
    space = 2 * n + 3 * depth + 2 * parts + offdiagonal;
    if (parts > 1)
        sort_parts(parts, size, start);
    std::fill(inc1, inc1 + depth, 0);
    std::fill(inc2, inc2 + depth, 0);

    for (int part = 0; part < parts; ++part) {
        const int first = start[part];
        const int part_size = size[part];
        if (part_size < 0 || part_size > offdiagonal)
            return fail(kPartSizeWrong);
        const int* const members = work + (first - 1);
        // Only the levels the part touches count; they lie between its
        // lowest and highest level in either tree. A small part among many
        // levels finds them first, so as not to go through every level.
        int low = 1, high = depth;
        if (part_size < depth) {
            low = depth + 1;
            high = 0;
            for (int i = 0; i < part_size; ++i) {
                const int v = members[i];
                const int l1 = -tree1[v - 1];
                const int l2 = tree2[v - 1];
                low = std::min(low, std::min(l1, l2));
                high = std::max(high, std::max(l1, l2));
            }
        }
        for (int i = 0; i < part_size; ++i) {
            const int v = members[i];
            ++inc1[-tree1[v - 1] - 1];
            ++inc2[tree2[v - 1] - 1];
        }
        int widest1 = 0, widest2 = 0;
        for (int k = low - 1; k < high; ++k) {
            if (inc1[k] != 0 || inc2[k] != 0) {
                widest1 = std::max(widest1, total[k] + inc1[k]);
                widest2 = std::max(widest2, total[k] + inc2[k]);
            }
        }
        // Tree 2 unless it widens the levels more; on a tie the narrower
        // tree, and on equal widths tree 2 when tree 1 is the forward one.
        const bool take2 = widest1 > widest2 ||
                           (widest1 == widest2 && (c.width1 > c.width2 || (c.width1 == c.width2 && c.one_is_forward)));
        if (part == 0)
            c.reverse_first = take2 ? c.one_is_forward : !c.one_is_forward;
        if (take2) {
            for (int i = 0; i < part_size; ++i) {
                const int v = members[i];
                tree1[v - 1] = -tree2[v - 1];
            }
        }
        // The counts are cleared as they are added, ready for the next part.
        const int* const added = take2 ? inc2 : inc1;
        for (int k = low - 1; k < high; ++k) {
            total[k] += added[k];
            inc1[k] = 0;
            inc2[k] = 0;
        }
    }
    return std::nullopt;
}

// Turns the combined level numbers (negative in tree) into lists by level:
// vertices of a level in index order. totals in: the count per level (it is
// overwritten). starts gets depth+1 entries.
Outcome lists_by_level(int n, int depth, int* tree, int* list, int* starts, int* totals)
{
    int start = 1;
    for (int k = 0; k < depth; ++k) {
        starts[k] = start;
        start += totals[k];
        totals[k] = start;  // one past the level's end
    }
    starts[depth] = start;
    for (int v = 1; v <= n; ++v) {
        const int value = tree[v - 1];
        if (value > 0)
            return fail(kVertexLevelledTwice);
        if (value == 0)
            continue;
        const int level = -value;
        tree[v - 1] = level;
        list[starts[level - 1] - 1] = v;
        if (++starts[level - 1] > totals[level - 1])
            return fail(kLevelOverflow);
    }
    starts[0] = 1;
    for (int k = 1; k <= depth; ++k)
        starts[k] = totals[k - 1];
    return std::nullopt;
}

// --- Numbering ----------------------------------------------------------------

// The bandwidth and profile of a numbering, summed over components as they
// are numbered; exact is false when a list named a vertex outside its
// component, whose number the numbering of the component cannot know.
struct Rows {
    std::int64_t band = 0, prof = 0;
    bool exact = true;
};

// Bandwidth: a generalised Cuthill-McKee numbering through the levels into
// positions numbers[0 .. count-1] (the component's part of the ordering list),
// from vertex first, upwards (step 1) or downwards (step -1). level holds the
// combined level of each vertex; a queued vertex's entry becomes minus its
// position. When a vertex is taken from the queue, each of its neighbours is
// queued already or is queued then, so its row value is known and is added
// to rows.
template <int step>
Outcome number_levels(Graph g, int count, int* numbers, int first, int depth, const int* list, const int* starts,
                      int* level, Rows& rows)
{
    constexpr bool forward = step > 0;
    // Queue positions are 1-based positions in numbers; downwards they run
    // from count to 1.
    int queue1 = forward ? 1 : count;
    auto at = [&](int position) -> int& { return numbers[position - 1]; };
    at(queue1) = first;
    const bool from_last_level = level[first - 1] == depth;
    level[first - 1] = -queue1;
    int front1 = queue1;
    int back1 = queue1 + step;
    int band = 0;
    std::int64_t prof = 0;
    bool outside = false;
    // Sorts the batch added between two back positions: by increasing degree
    // in queue order, which downwards is decreasing degree in memory. The
    // sorted vertices' level entries take their new positions.
    auto sort_batch = [&](int from, int to) {
        const int size = step * (to - from);
        if (size <= 1)
            return;
        int* const low = forward ? &at(from) : &at(to + 1);
        if constexpr (forward)
            stable_sort_by(low, size, [&](int a, int b) { return g.deg(a) < g.deg(b); });
        else
            stable_sort_by(low, size, [&](int a, int b) { return g.deg(a) > g.deg(b); });
        const int low_position = forward ? from : to + 1;
        for (int i = 0; i < size; ++i)
            level[low[i] - 1] = -(low_position + i);
    };
    for (int step_level = 1; step_level <= depth; ++step_level) {
        const int current = from_last_level ? depth - step_level + 1 : step_level;
        const int level_start = starts[current - 1];
        const int width = starts[current] - level_start;
        int left = width;
        const int queue2 = queue1 + step * width;
        int back2 = queue2;
        int first_left = level_start;  // no vertex left in the level's list before it
        int floor = 0;                 // no vertex left in the level has a smaller degree
        for (;;) {
            do {
                if (front1 < 1 || front1 > count)
                    return fail(kLevelCountWrong);
                const int position = front1;
                const int v = at(front1);
                front1 += step;
                const int before1 = back1;
                const int before2 = back2;
                --left;
                // Each vertex is queued once, into the block of its own
                // level, so the queues stay inside the component's positions.
                // nearest: minus the lowest position among v and its queued
                // neighbours (0 when one lies outside the component).
                int nearest = -position;
                for (const int *w = g.begin(v), *w_end = g.end(v); w != w_end; ++w) {
                    int& wl = level[*w - 1];
                    if (wl <= 0) {
                        nearest = std::max(nearest, wl);
                    } else if (wl == current) {
                        wl = -back1;
                        at(back1) = *w;
                        back1 += step;
                    } else if (static_cast<unsigned>(wl - current + 1) <= 2U) {  // one level off
                        wl = -back2;
                        at(back2) = *w;
                        back2 += step;
                    } else {
                        return fail(kLevelsNotAdjacent);
                    }
                }
                // Downwards the new neighbours lie below v, the next level's
                // lowest; a sort moves them only inside their batch.
                if constexpr (!forward) {
                    if (back2 != before2)
                        nearest = std::max(nearest, -(back2 + 1));
                    else if (back1 != before1)
                        nearest = std::max(nearest, -(back1 + 1));
                }
                outside = outside || nearest == 0;
                band = std::max(band, position + nearest);
                prof += position + nearest;
                sort_batch(before1, back1);
                sort_batch(before2, back2);
            } while (front1 != back1);
            if (back1 == queue2 && left == 0)
                break;
            // The queue ran dry with vertices of this level left: the one of
            // smallest degree (the first in the level's list on equal
            // degrees) continues. Numbered vertices only leave the level, so
            // the search starts at the first one left, and the smallest
            // degree never falls: a vertex of the last search's smallest
            // degree is the one sought.
            if (left <= 0 || left != step * (queue2 - back1))
                return fail(kLevelCountWrong);
            const int level_end = starts[current];
            int lowest = g.n + 1;
            int best = 0;
            int found = 0;
            for (int cursor = first_left;; ++cursor) {
                if (cursor >= level_end)
                    return fail(kLevelListWrong);
                const int v = list[cursor - 1];
                if (level[v - 1] != current) {
                    if (level[v - 1] > 0)
                        return fail(kLevelListWrong);
                    continue;
                }
                if (found++ == 0)
                    first_left = cursor;
                if (g.deg(v) < lowest) {
                    lowest = g.deg(v);
                    best = v;
                    if (lowest <= floor)
                        break;
                }
                if (found == left)
                    break;
            }
            floor = lowest;
            if (best == 0)
                return fail(kNoVertexLeft);
            at(back1) = best;
            level[best - 1] = -back1;
            back1 += step;
        }
        queue1 = queue2;
        front1 = queue1;
        back1 = back2;
        if (back1 == front1 && step_level < depth)
            return fail(kEmptyNextLevel);
    }
    for (int i = 0; i < count; ++i)
        g.flip(numbers[i]);
    rows.band = std::max<std::int64_t>(rows.band, band);
    rows.prof += prof;
    rows.exact = rows.exact && !outside;
    return std::nullopt;
}

// The numbering begins at the end vertex of smaller degree and runs in the
// direction that keeps the orientation the combination chose.
Outcome number_for_bandwidth(Graph g, int count, int* numbers, int start, int end, bool reverse_first, int depth,
                             const int* list, const int* starts, int* level, Rows& rows)
{
    bool forward;
    int first;
    if (g.deg(start) <= g.deg(end)) {
        forward = reverse_first;
        first = start;
    } else {
        forward = !reverse_first;
        first = end;
    }
    return forward ? number_levels<1>(g, count, numbers, first, depth, list, starts, level, rows)
                   : number_levels<-1>(g, count, numbers, first, depth, list, starts, level, rows);
}

// Profile: the Gibbs-King numbering level by level. The vertices of the
// level being numbered ("active") sit side by side in their level order, in
// a window that closes over each vertex as it is numbered; a vertex's level
// entry holds minus its count of neighbours in the next level that have not
// yet entered the front ("next"). The next level's vertices that enter the
// front are queued downwards from the end of the next level's list, which is
// free once that level has been copied out.
//
// Positions are 1-based positions in WORK: ordering list from next_free on;
// base is the word before the level lists (list position p is WORK word
// base + p). The words for the active vertices and for their links (a level's
// width each) are reserved as the published layout reserves them, so the
// queues meet the same limits. SPACE grows to the words used.
Outcome number_for_profile(Graph g, int base, int& next_free, int* work, int count, int depth, const int* list,
                           const int* starts, int* level, int& space)
{
    // Inconsistencies found here leave SPACE as it stands.
    auto inconsistent = [&](int error) { return fail(error, space); };
    const int n = g.n;
    auto at = [&](int position) -> int& { return work[position - 1]; };
    const std::int64_t total_length = static_cast<std::int64_t>(base) + count + n + depth + 1;
    std::int64_t unused = total_length;

    int width = starts[1] - starts[0];
    int active = next_free + width + 1;  // links; word active-1 heads the list
    int astart = base + 1;               // the level's vertices (its level list in place for level 1)
    int nactive = width;
    const int final_position = next_free + count;
    int nnext = depth >= 2 ? starts[2] - starts[1] : 0;
    int queued = base;
    int queue_back = queued;
    int queue_limit = active + width;
    int lowest = -(n + 1);  // not below the best count among active vertices

    // Counted without a branch on each neighbour: which neighbours lie in
    // the next level follows no pattern a branch predictor could learn.
    auto connections = [&](int v, int next_level) {
        int c = 0;
        for (const int *w = g.begin(v), *w_end = g.end(v); w != w_end; ++w)
            c -= static_cast<int>(level[*w - 1] == next_level);
        return c;
    };
    for (int i = 1; i <= width; ++i) {
        const int v = list[starts[0] + i - 2];
        const int c = connections(v, 2);
        level[v - 1] = c;
        lowest = std::max(lowest, c);
    }
    // The active vertices left: window[0 .. nactive-1], in level order.
    int* window = &at(astart);

    for (int current = 1; current <= depth; ++current) {
        for (int i = 1; i <= width; ++i) {
            int chosen = 0;  // index in the window
            if (nnext != 0) {
                // The first active vertex with the largest count; no count
                // exceeds lowest, so the first that reaches it is the one.
                int best_value = -(n + 1);
                for (int j = 0; j < nactive; ++j) {
                    const int value = level[window[j] - 1];
                    if (value == lowest) {
                        chosen = j;
                        break;
                    }
                    if (value > best_value) {
                        chosen = j;
                        best_value = value;
                    }
                }
                const int v = window[chosen];
                lowest = level[v - 1];
                level[v - 1] = 0;
                const int batch_top = queue_back;
                for (const int *w = g.begin(v), *w_end = g.end(v); w != w_end; ++w) {
                    if (level[*w - 1] != current + 1)
                        continue;
                    if (queue_back < queue_limit)
                        return fail(kProfileQueueOverflow, nactive + nnext);
                    at(queue_back--) = *w;
                    --nnext;
                    level[*w - 1] = 0;
                    if (nactive == 1)
                        continue;
                    for (const int *u = g.begin(*w), *u_end = g.end(*w); u != u_end; ++u) {
                        int& value = level[*u - 1];
                        if (value < 0 && lowest < ++value)
                            lowest = value;
                    }
                }
                // The new front vertices by increasing index; stored
                // backwards, so by decreasing index in memory.
                const int added = batch_top - queue_back;
                if (added > 2)
                    std::sort(&at(queue_back + 1), &at(queue_back + 1) + added, std::greater<int>());
                else if (added == 2 && at(batch_top - 1) <= at(batch_top))
                    std::swap(at(batch_top), at(batch_top - 1));
            }
            const int v = window[chosen];
            at(next_free++) = v;
            g.flip(v);
            // The window closes over v from its shorter side.
            if (2 * chosen < nactive) {
                std::copy_backward(window, window + chosen, window + chosen + 1);
                ++window;
            } else {
                std::copy(window + chosen + 1, window + nactive, window + chosen);
            }
            --nactive;
        }
        unused = std::min<std::int64_t>(unused, queue_back - queue_limit);
        if (next_free != active - 1)
            return inconsistent(kNumberingCountWrong);
        if (current == depth)
            break;
        const int level_start = starts[current];
        width = starts[current + 1] - level_start;
        active = next_free + width + 1;
        astart = active + width;
        nactive = width;
        queue_limit = astart + width;
        if (queue_limit > queue_back + 1)
            return fail(kProfileQueueOverflow, nactive + nnext);
        unused = std::min<std::int64_t>(unused, queue_back - queue_limit + 1);
        const int in_front = queued - queue_back;
        lowest = -n - 1;
        window = &at(astart);
        int pointer = level_start;
        for (int i = 1; i <= width; ++i) {
            int v;
            if (i <= in_front) {
                v = at(queued + 1 - i);
            } else {
                do {
                    v = list[pointer++ - 1];
                    if (pointer > starts[current + 1])
                        return inconsistent(kProfileLevelListWrong);
                } while (level[v - 1] <= 0);
            }
            if (current + 1 != depth) {
                const int c = connections(v, current + 2);
                level[v - 1] = c;
                lowest = std::max(lowest, c);
            }
            window[i - 1] = v;
        }
        if (depth == current + 1) {
            nnext = 0;
        } else {
            nnext = starts[current + 2] - starts[current + 1];
            queued = level_start - 1 + width + base;
            queue_back = queued;
        }
    }
    if (next_free != final_position)
        return inconsistent(kProfileCountWrong);
    space = clamp_to_int(std::max<std::int64_t>(space, total_length - unused));
    return std::nullopt;
}

// --- The choice ------------------------------------------------------------------

struct Measures {
    std::int64_t old_band = 0, old_prof = 0, new_band = 0, new_prof = 0, rev_band = 0, rev_prof = 0;
};

// Every vertex with neighbours must be marked (numbered); unmarks them all.
// False when one is not marked.
bool unmark_numbered(Graph g)
{
    for (int v = 1; v <= g.n; ++v) {
        if (g.deg(v) > 0)
            return false;
        g.deg(v) = -g.deg(v);
    }
    return true;
}

// Rows of the vertices first .. last into m: of the new numbering (numbers)
// and its reverse when with_new, of PERMUT's numbering when with_given. A row
// value is the vertex's number less its neighbours' lowest (under the
// reverse: their highest less its own), never below 0.
template <bool with_new, bool with_given>
void measure_rows(Graph g, const int* numbers, std::span<const int> permut, int first, int last, Measures& m)
{
    for (int v = first; v <= last; ++v) {
        if (g.deg(v) == 0)
            continue;
        int low = std::numeric_limits<int>::max(), high = std::numeric_limits<int>::min();
        int given_low = std::numeric_limits<int>::max();
        for (const int *w = g.begin(v), *w_end = g.end(v); w != w_end; ++w) {
            if constexpr (with_new) {
                low = std::min(low, numbers[*w - 1]);
                high = std::max(high, numbers[*w - 1]);
            }
            if constexpr (with_given)
                given_low = std::min(given_low, permut[static_cast<std::size_t>(*w - 1)]);
        }
        if constexpr (with_new) {
            const std::int64_t number = numbers[v - 1];
            const std::int64_t row = std::max<std::int64_t>(0, number - low);
            const std::int64_t reversed_row = std::max<std::int64_t>(0, high - number);
            m.new_prof += row;
            m.new_band = std::max(m.new_band, row);
            m.rev_prof += reversed_row;
            m.rev_band = std::max(m.rev_band, reversed_row);
        }
        if constexpr (with_given) {
            const std::int64_t row = std::max<std::int64_t>(
                0, static_cast<std::int64_t>(permut[static_cast<std::size_t>(v - 1)]) - given_low);
            m.old_prof += row;
            m.old_band = std::max(m.old_band, row);
        }
    }
}

// PERMUT's rows from vertex first on, one vertex at a time until enough(m)
// says the choice no longer depends on them: rows only add to PERMUT's
// figures, so from then on its numbering cannot be the better one. True
// when it measured every row.
template <typename Enough>
bool measure_given(Graph g, std::span<const int> permut, int first, Measures& m, Enough enough)
{
    for (int v = first; v <= g.n; ++v) {
        measure_rows<false, true>(g, nullptr, permut, v, v, m);
        if (enough(m))
            return false;
    }
    return true;
}

// Measures the numbering listed in order (new numbers go to numbers) and the
// one in permut, and for the profile also the new one reversed; keeps the
// best as the published rules say. The bandwidth numbering's own figures come
// from its numbering when they are exact there. PERMUT's numbering is
// measured only as far as the choice needs: where it is far worse, as a
// numbering the ordering is asked to improve on usually is, that is a few
// rows.
Outcome choose(Graph g, bool profile, const Rows& rows, int* order, int* numbers, std::span<int> permut, int& bandwd,
               int& profil)
{
    const int n = g.n;
    if (!unmark_numbered(g))
        return fail(profile ? kUnmarkedForProfile : kUnmarkedForBandwidth);
    const bool known = !profile && rows.exact;
    if (!known)
        for (int i = 1; i <= n; ++i)
            numbers[order[i - 1] - 1] = i;
    Measures m;
    bool all = true;  // PERMUT's figures are whole
    if (known) {
        m.new_band = rows.band;
        m.new_prof = rows.prof;
        all = measure_given(g, permut, 1, m, [&](const Measures& so_far) { return so_far.old_band >= m.new_band; });
    } else if (!profile) {
        measure_rows<true, true>(g, numbers, permut, 1, n, m);
    } else {
        // The first rows tell whether PERMUT's numbering is far worse: then
        // the new numbering is measured first and PERMUT's only until its
        // profile reaches the larger of the other two; else both together.
        const int probe = std::min(n, 32);
        measure_rows<true, true>(g, numbers, permut, 1, probe, m);
        if (m.old_prof > 2 * std::max(m.new_prof, m.rev_prof)) {
            measure_rows<true, false>(g, numbers, permut, probe + 1, n, m);
            const std::int64_t bar = std::max(m.new_prof, m.rev_prof);
            all = m.old_prof < bar &&
                  measure_given(g, permut, probe + 1, m, [&](const Measures& so_far) { return so_far.old_prof >= bar; });
        } else {
            measure_rows<true, true>(g, numbers, permut, probe + 1, n, m);
        }
    }
    // PERMUT's figures, when not whole, are at least the others'.
    enum class Pick { Old, New, Reversed } pick;
    if (!profile) {
        pick = !all || m.new_band <= m.old_band ? Pick::New : Pick::Old;
    } else {
        const std::int64_t old_prof = all ? m.old_prof : std::max(m.new_prof, m.rev_prof);
        if (m.new_prof <= old_prof && m.new_prof <= m.rev_prof)
            pick = Pick::New;
        else if (m.rev_prof <= old_prof)
            pick = Pick::Reversed;
        else
            pick = Pick::Old;
    }
    switch (pick) {
    case Pick::New:
        bandwd = clamp_to_int(m.new_band);
        profil = clamp_to_int(m.new_prof);
        if (known) {
            for (int i = 1; i <= n; ++i)
                permut[static_cast<std::size_t>(order[i - 1] - 1)] = i;
        } else {
            std::copy(numbers, numbers + n, permut.begin());
        }
        break;
    case Pick::Reversed:
        bandwd = clamp_to_int(m.rev_band);
        profil = clamp_to_int(m.rev_prof);
        for (int v = 0; v < n; ++v)
            permut[static_cast<std::size_t>(v)] = n + 1 - numbers[v];
        std::reverse(order, order + n);
        break;
    case Pick::Old:
        bandwd = clamp_to_int(m.old_band);
        profil = clamp_to_int(m.old_prof);
        break;
    }
    return std::nullopt;
}

// Four words at once, in one vector register (GCC's vector extension): the
// checks below come to a few instructions per four words whatever the
// compiler's own vectoriser makes of them.
using Lanes = unsigned __attribute__((vector_size(16)));

// The words at p as a Word: one unsigned or four Lanes.
template <typename Word>
Word load(const int* p)
{
    Word word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Folds op over the words 0 <= i < count with |: op(Lanes{}, i) gives words
// i .. i+3 at once, op(0U, i) word i alone.
template <typename Op>
unsigned or_over(std::int64_t count, Op op)
{
    Lanes low{}, high{};
    std::int64_t i = 0;
    for (; count - i >= 8; i += 8) {
        low |= op(Lanes{}, i);
        high |= op(Lanes{}, i + 4);
    }
    low |= high;
    unsigned result = low[0] | low[1] | low[2] | low[3];
    for (; i < count; ++i)
        result |= op(0U, i);
    return result;
}

// The adjacency lists must stay inside CONNEC and name vertices 1..N.
bool valid_input(int n, std::span<const int> degree, std::span<const int> rstart, std::span<const int> connec)
{
    if (degree.size() < static_cast<std::size_t>(n) || rstart.size() < static_cast<std::size_t>(n))
        return false;
    if (n == 0)
        return true;
    const int* const deg = degree.data();
    const int* const start = rstart.data();
    // Entries first .. stop-1 (0-based) of CONNEC: x lies in 1..n exactly
    // when neither x-1 nor n-x has its sign bit set (in unsigned arithmetic
    // also for the extremes of int).
    auto inside = [&](std::int64_t first, std::int64_t stop) {
        const int* const entry = connec.data() + first;
        const unsigned top = static_cast<unsigned>(n);
        return or_over(stop - first,
                       [&](auto word, std::int64_t i) {
                           const auto x = load<decltype(word)>(entry + i);
                           return (x - 1U) | (top - x);
                       }) >>
                   31 ==
               0;
    };
    if (static_cast<int>(or_over(n, [&](auto word, std::int64_t v) { return load<decltype(word)>(deg + v); })) < 0)
        return false;  // a negative degree
    // Lists built in one pass follow one another in vertex order: then the
    // entries from the first list's start to the last list's end are all the
    // lists' entries. With every start at least 1 (x >= 1 when neither x nor
    // x-1 has its sign bit set), a chain that holds modulo 2^32 holds
    // exactly, as a start plus a degree stays below 2^32.
    auto link = [&](auto word, std::int64_t v) {
        using Word = decltype(word);
        const auto r = load<Word>(start + v);
        return (r + load<Word>(deg + v) - load<Word>(start + v + 1)) | ((r | (r - 1U)) >> 31);
    };
    const std::int64_t chain_first = static_cast<std::int64_t>(start[0]) - 1;
    const std::int64_t chain_stop = static_cast<std::int64_t>(start[n - 1]) - 1 + deg[n - 1];
    if (or_over(n - 1, link) == 0 && start[n - 1] >= 1 && chain_stop <= static_cast<std::int64_t>(connec.size()))
        return inside(chain_first, chain_stop);
    // Else each run of adjoining lists is checked in one pass.
    bool outside = false;
    std::int64_t run_first = 0, run_stop = 0;  // 0-based, not yet checked
    for (int v = 0; v < n; ++v) {
        if (degree[v] == 0)
            continue;
        const std::int64_t first = static_cast<std::int64_t>(rstart[v]) - 1;
        const std::int64_t stop = first + degree[v];
        if (first < 0 || stop > static_cast<std::int64_t>(connec.size()))
            return false;
        if (first != run_stop) {
            outside = outside || !inside(run_first, run_stop);
            run_first = first;
        }
        run_stop = stop;
    }
    return !outside && inside(run_first, run_stop);
}

// Start vertices: the unordered vertex of smallest positive degree, the
// lowest index among equals. Vertices leave the set only, so the choice
// never goes back in (degree, index) order: a cursor keeps where it is.
class StartVertices {
public:
    // first: the vertex of smallest positive degree, the lowest index among
    // equals (0 when there is none).
    StartVertices(Graph g, int first)
        : g_(g), degree_(first != 0 ? g.deg(first) : 0), index_(first != 0 ? first : g.n + 1)
    {
    }
    int next()
    {
        // Another vertex of the cursor's degree further on in index order?
        for (; index_ <= g_.n; ++index_)
            if (g_.deg(index_) == degree_)
                return index_;
        // Else the smallest (degree, index) above the cursor's degree.
        int best = 0;
        for (int v = 1; v <= g_.n; ++v) {
            const int d = g_.deg(v);
            if (d > degree_ && (best == 0 || d < g_.deg(best)))
                best = v;
        }
        if (best != 0) {
            degree_ = g_.deg(best);
            index_ = best;
        }
        return best;
    }

private:
    Graph g_;
    int degree_;  // no vertex of degree 0 is ever a start
    int index_;
};

Outcome order_components(Graph g, bool profile, int wrklen, int* work, int& space, Rows& rows)
{
    const int n = g.n;
    auto at = [&](int position) -> int& { return work[position - 1]; };
    int next_free = 1;
    // The isolated vertices, and the first start vertex (degrees are not
    // negative: the input was checked).
    int first_start = 0;
    int lowest = std::numeric_limits<int>::max();
    for (int v = 1; v <= n; ++v) {
        const int d = g.deg(v);
        if (d == 0) {
            // Without room for the list the run ends in a space error anyway.
            if (next_free <= wrklen)
                at(next_free) = v;
            ++next_free;
        } else if (d < lowest) {
            lowest = d;
            first_start = v;
        }
    }
    StartVertices starts(g, first_start);
    AbortPace pace;
    int numbered = 0;  // the vertices of the component numbered last
    while (next_free <= n) {
        if (pace.ended(numbered))
            return fail(kEnded);
        Diameter d;
        d.start = starts.next();
        if (d.start == 0)
            return fail(kNoStartVertex);
        const std::int64_t avail64 = (static_cast<std::int64_t>(wrklen) - next_free + 1) / 3;
        const int nleft = n - next_free + 1;
        space = clamp_to_int(std::max<std::int64_t>(space, static_cast<std::int64_t>(next_free) + 3LL * n - 1));
        if (avail64 < n)
            return fail(kSlotsTooSmall);
        int avail = static_cast<int>(avail64);
        if (auto failure = pseudo_diameter(g, avail, nleft, &at(next_free), d, pace))
            return failure;
        const int count = d.count;
        const int depth = d.depth;
        numbered = count;
        space = clamp_to_int(
            std::max<std::int64_t>(space, static_cast<std::int64_t>(next_free) + 3LL * (count + depth + 1) - 1));
        const std::int64_t need = std::max(static_cast<std::int64_t>(next_free) + 2LL * n + 3LL * depth - 1,
                                           3LL * n + 2LL * depth + 1);
        space = clamp_to_int(std::max<std::int64_t>(space, need));
        if (wrklen < need)
            return fail(kLevelNeed);

        // Level numbers by vertex: tree 2 at the front (from next_free on),
        // tree 1 at the back (the last N words). The backward structure is
        // numbered from its far end, so both run from the start vertex's side.
        if (3LL * avail > wrklen)
            return fail(kSlotsOverlap);
        if (avail < n)
            return fail(kMoveShort, 3 * (n - avail));
        const int tree1 = wrklen - n + 1;
        const int tree2 = next_free;
        int* const slots = &at(next_free);
        auto slot = [&](int k) { return slots + static_cast<std::ptrdiff_t>(k - 1) * avail; };
        Combination c{};
        const int f = d.forward_slot, b = d.backward_slot;
        if (f != 1 && b != 1) {
            // Slot 1 is free: slot 3 goes to the front (over slot 1), slot 2 to
            // the back (over the end of slot 3, already read).
            c.one_is_forward = f == 2;
            c.width1 = c.one_is_forward ? d.forward_width : d.backward_width;
            c.width2 = c.one_is_forward ? d.backward_width : d.forward_width;
            level_numbers(n, count, depth, slot(3), avail, &at(tree2), c.one_is_forward);
            level_numbers(n, count, depth, slot(2), avail, &at(tree1), !c.one_is_forward);
        } else {
            if (f != 2 && b != 2) {
                // Slot 2 is free: move slot 3 into it, level starts included.
                std::copy(slot(3), slot(3) + count, slot(2));
                std::copy(slot(3) + (avail - depth - 1), slot(3) + avail, slot(2) + (avail - depth - 1));
            }
            c.one_is_forward = f == 1;
            c.width1 = c.one_is_forward ? d.forward_width : d.backward_width;
            c.width2 = c.one_is_forward ? d.backward_width : d.forward_width;
            // Slot 1 goes to the back (beyond all slots), then slot 2 to the front
            // (over slot 1).
            level_numbers(n, count, depth, slot(1), avail, &at(tree1), !c.one_is_forward);
            level_numbers(n, count, depth, slot(2), avail, &at(tree2), c.one_is_forward);
        }

        const int combine_length = wrklen - next_free + 1 - 2 * n - 3 * depth;
        const int totals = n + next_free;
        const int empty = totals + depth;
        const int inc1 = tree1 - depth;
        const int inc2 = inc1 - depth;
        int combine_space = 0;
        if (auto failure = combine(g, count, depth, &at(tree1), &at(tree2), &at(empty), combine_length, &at(inc1),
                                   &at(inc2), &at(totals), c, combine_space))
            return fail(failure->error, space);  // the phase's own figure is not passed on
        space = clamp_to_int(std::max<std::int64_t>(space, static_cast<std::int64_t>(next_free) + combine_space - 1));

        const int level_starts = tree1 - (depth + 1);
        const int level_list = level_starts - count;
        if (totals + depth > level_starts)
            return fail(kCombinedMisfit);
        if (auto failure = lists_by_level(n, depth, &at(tree1), &at(level_list), &at(level_starts), &at(totals)))
            return failure;
        if (profile) {
            if (auto failure = number_for_profile(g, level_list - 1, next_free, work, count, depth, &at(level_list),
                                                  &at(level_starts), &at(tree1), space))
                return failure;
        } else {
            if (auto failure = number_for_bandwidth(g, count, &at(next_free), d.start, d.end, c.reverse_first, depth,
                                                    &at(level_list), &at(level_starts), &at(tree1), rows))
                return failure;
            next_free += count;
        }
    }
    return std::nullopt;
}

}  // namespace

void renumbering::GPSKCA(int n, std::span<int> degree, std::span<const int> rstart, std::span<const int> connec,
                         int optpro, int wrklen, std::span<int> permut, std::span<int> work, int& bandwd, int& profil,
                         int& error, int& space)
{
    n = std::max(n, 0);
    error = 0;
    space = clamp_to_int(2LL * n);
    bandwd = -1;
    profil = -1;
    wrklen = static_cast<int>(std::clamp<std::int64_t>(wrklen, 0, static_cast<std::int64_t>(work.size())));
    auto give_up = [&](const Failure& failure) {
        for (int& d : degree)
            if (d < 0)
                d = d == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -d;
        error = failure.error;
        space = failure.space;
        bandwd = -1;
        profil = -1;
    };
    if (!valid_input(n, degree, rstart, connec) || permut.size() < static_cast<std::size_t>(n)) {
        give_up({kNegativeDegree, -1});
        return;
    }
    const Graph g{n, degree.data(), rstart.data(), connec.data()};
    Rows rows;
    if (auto failure = order_components(g, optpro != 0, wrklen, work.data(), space, rows)) {
        give_up(*failure);
        return;
    }
    if (static_cast<std::int64_t>(wrklen) < 2LL * n) {
        give_up({kShortWork, clamp_to_int(2LL * n - wrklen)});
        return;
    }
    if (auto failure = choose(g, optpro != 0, rows, work.data(), work.data() + n, permut, bandwd, profil))
        give_up(*failure);
}
