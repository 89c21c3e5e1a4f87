// The in-core element-based optimiser: Sloan's profile ordering and a
// Gibbs-Poole-Stockmeyer bandwidth ordering on the element graph, where two
// nodes are neighbours when they share an element. The node adjacency is
// never stored: every neighbourhood is walked node -> elements -> nodes,
// with marker stamps so that no walk clears an array.

#include "renumbering/renumbering.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns a 1-based node or element position into an index. An argument of 0 would wrap to the
// largest std::size_t, so a number that may be 0 has to pass a range check first.
std::size_t ix(std::int64_t one_based) { return static_cast<std::size_t>(one_based - 1); }

// The element graph with its node-to-element lists and marker stamps.
class ElementGraph {
public:
    // Builds the node-to-element lists with a counting sort: count per node, sum the counts into
    // offsets, then fill. element_starts holds 1-based positions into element_nodes plus a closing
    // entry, so element e owns positions starts[e] up to but not including starts[e + 1].
    ElementGraph(int n, std::span<const int> element_starts, std::span<const int> element_nodes, int stamp_limit)
        : n_(n),
          starts_(element_starts),
          nodes_(element_nodes),
          limit_(stamp_limit),
          node_start_(static_cast<std::size_t>(n) + 1, 0),
          stamp_(static_cast<std::size_t>(n) + 1, 0)
    {
        // With no start entries there are no elements; without the test, size() - 1 would wrap
        // round.
        const std::size_t b = starts_.empty() ? 0 : starts_.size() - 1;
        // The count for node i goes into entry i, so that the running sum leaves each node's end
        // there, which is also where the next node begins. Counts 2, 1, 3 for nodes 1 to 3 become
        // 0, 2, 3, 6, and node 2 owns the slot at index 2.
        for (std::size_t e = 0; e < b; ++e)
            for (int p = starts_[e]; p < starts_[e + 1]; ++p)
                if (valid(node_at(p)))
                    ++node_start_[static_cast<std::size_t>(node_at(p))];
        for (int i = 1; i <= n_; ++i)
            node_start_[static_cast<std::size_t>(i)] += node_start_[static_cast<std::size_t>(i) - 1];
        node_elements_.resize(static_cast<std::size_t>(node_start_[static_cast<std::size_t>(n_)]));
        // A copy serves as the write cursors, entry i - 1 for node i, because node_start_ must
        // keep the offsets for later walks.
        std::vector<int> fill(node_start_.begin(), node_start_.end() - 1);
        for (std::size_t e = 0; e < b; ++e)
            for (int p = starts_[e]; p < starts_[e + 1]; ++p)
                if (valid(node_at(p)))
                    node_elements_[static_cast<std::size_t>(fill[static_cast<std::size_t>(node_at(p) - 1)]++)] =
                        static_cast<int>(e);
        // Degrees come last because counting neighbours needs the finished lists. If the command
        // is ended here, the nodes not reached keep degree 0 and would pass for isolated ones, so
        // callers test ended() before they number anything.
        degree_.resize(static_cast<std::size_t>(n) + 1, 0);
        for (int i = 1; i <= n_ && !ended(); ++i) {
            int count = 0;
            for_each_neighbour(i, [&](int) { ++count; });
            degree_[static_cast<std::size_t>(i)] = count;
        }
    }

    int n() const { return n_; }
    int degree(int i) const { return degree_[static_cast<std::size_t>(i)]; }

    // Calls f once for each other node sharing an element with node i.
    template <typename F>
    void for_each_neighbour(int i, F&& f)
    {
        // A fresh mark makes all earlier stamps stale at once. The stamps are shared by all walks
        // on this graph, so f must not start another walk: that would overwrite marks and let this
        // one report a node twice.
        const int mark = next_stamp();
        // Stamping i itself keeps a node from being reported as its own neighbour.
        stamp_[static_cast<std::size_t>(i)] = mark;
        for (int k = node_start_[ix(i)]; k < node_start_[static_cast<std::size_t>(i)]; ++k) {
            const auto e = static_cast<std::size_t>(node_elements_[static_cast<std::size_t>(k)]);
            for (int p = starts_[e]; p < starts_[e + 1]; ++p) {
                const int j = node_at(p);
                // Skips entries that are no node number, such as the 0 stored for a missing node,
                // and nodes already met through another shared element or listed twice in the same
                // one.
                if (!valid(j) || stamp_[static_cast<std::size_t>(j)] == mark)
                    continue;
                stamp_[static_cast<std::size_t>(j)] = mark;
                f(j);
            }
        }
    }

    // Takes a copy of the neighbourhood, for callers that start further walks while going through
    // it.
    std::vector<int> neighbours(int i)
    {
        std::vector<int> found;
        for_each_neighbour(i, [&](int j) { found.push_back(j); });
        return found;
    }

    // The abort test, asked at every 64th step: one step may walk every
    // node (a superelement element joins all its nodes), so the walks test
    // it per node they visit. Once the command is ended, every walk returns
    // at once and the numbering is dropped.
    bool ended()
    {
        // The flag is sticky: once it is set, TRMNAT is not asked again. Since steps_ is unsigned
        // it may wrap, and the mask still hits at each 64th call because 64 divides the
        // wrap-around value.
        if (!ended_ && (++steps_ & 63) == 0)
            ended_ = vestul::TRMNAT();
        return ended_;
    }

private:
    int node_at(int position) const { return nodes_[ix(position)]; }
    bool valid(int node) const { return node >= 1 && node <= n_; }
    int next_stamp()
    {
        // Marks run from 1 to limit_ - 1, then the stamps are cleared and counting restarts. With
        // a limit of 5 the marks are 1, 2, 3, 4, then 1 again after a clear. Without the clear, an
        // old stamp could equal a reused mark and hide a neighbour. A mark is never 0, so cleared
        // entries match nothing.
        if (counter_ + 1 >= limit_) {
            std::fill(stamp_.begin(), stamp_.end(), 0);
            counter_ = 0;
        }
        return ++counter_;
    }

    int n_;
    // Both spans are views: the caller's arrays must outlive the graph and stay unchanged while it
    // is in use.
    std::span<const int> starts_;
    std::span<const int> nodes_;
    int limit_;
    std::vector<int> node_start_;     // node i's elements: node_elements_[node_start_[i-1] .. node_start_[i])
    std::vector<int> node_elements_;  // 0-based element indexes, increasing per node
    // Indexed by node number with entry 0 unused; a node has been met in the current walk when its
    // entry equals that walk's mark.
    std::vector<int> stamp_;
    std::vector<int> degree_;
    int counter_ = 0;
    unsigned steps_ = 0;
    bool ended_ = false;
};

// A rooted level structure: the nodes level by level from the root.
struct Levels {
    std::vector<int> order;   // nodes by level
    // Holds a closing entry once the structure is complete. For order 4, 2, 7 with starts 0, 1, 3
    // the depth is 2 and level(1) is the nodes 2 and 7.
    std::vector<int> starts;  // level k: order[starts[k] .. starts[k+1])
    int width = 0;
    // When false, order and starts stop part-way, so depth() and width do not describe the whole
    // part.
    bool complete = true;
    int depth() const { return static_cast<int>(starts.size()) - 1; }
    // The result is a view into order and becomes invalid when order is changed or replaced.
    std::span<const int> level(int k) const
    {
        return std::span(order).subspan(
            static_cast<std::size_t>(starts[static_cast<std::size_t>(k)]),
            static_cast<std::size_t>(starts[static_cast<std::size_t>(k) + 1] - starts[static_cast<std::size_t>(k)]));
    }
};

// Breadth-first levels from root; abandoned (complete false) once a level is
// at least cut_off wide.
Levels rooted(ElementGraph& g, int root, int cut_off, std::vector<int>& seen, int& seen_mark)
{
    Levels s;
    // Raising the mark forgets all earlier searches without clearing seen. This array is separate
    // from the graph's stamps because it must last for the whole search, while a stamp lasts for
    // one neighbourhood walk.
    ++seen_mark;
    s.order.push_back(root);
    seen[static_cast<std::size_t>(root)] = seen_mark;
    s.starts.push_back(0);
    std::size_t begin = 0;
    // The nodes from begin to end form the current level, and those appended behind end form the
    // next. The loop stops when a level adds no node.
    while (begin < s.order.size()) {
        const std::size_t end = s.order.size();
        const int width = static_cast<int>(end - begin);
        s.width = std::max(s.width, width);
        // Tested before the level is closed and expanded, so a structure that is too wide costs no
        // further walks.
        if (width >= cut_off) {
            s.complete = false;
            return s;
        }
        s.starts.push_back(static_cast<int>(end));
        // Goes by index because the callback appends to s.order, which may reallocate and would
        // invalidate iterators.
        for (std::size_t k = begin; k < end; ++k) {
            if (g.ended()) {
                s.complete = false;
                return s;
            }
            g.for_each_neighbour(s.order[k], [&](int j) {
                if (seen[static_cast<std::size_t>(j)] != seen_mark) {
                    seen[static_cast<std::size_t>(j)] = seen_mark;
                    s.order.push_back(j);
                }
            });
        }
        begin = end;
    }
    return s;
}

// Sloan's pseudo-diameter: start and end node of the part holding start,
// with the end node's level structure.
void pseudo_diameter(ElementGraph& g, int& start, int& end, Levels& start_levels, Levels& end_levels,
                     std::vector<int>& seen, int& seen_mark)
{
    // With this cut-off the structure from start is built in full unless the command is ended, so
    // its order lists the whole connected part.
    start_levels = rooted(g, start, std::numeric_limits<int>::max(), seen, seen_mark);
    const int size = static_cast<int>(start_levels.order.size());
    // Each round tries nodes of the deepest level as roots. A deeper structure makes its root the
    // new start and begins another round; the depth grows each time and cannot exceed the number
    // of nodes in the part, so the loop ends.
    for (;;) {
        if (g.ended())
            return;
        std::span<const int> last = start_levels.level(start_levels.depth() - 1);
        std::vector<int> candidates(last.begin(), last.end());
        // The stable sort keeps nodes of equal degree in level order, which decides which of them
        // is kept below.
        std::stable_sort(candidates.begin(), candidates.end(), [&](int x, int y) { return g.degree(x) < g.degree(y); });
        std::vector<int> kept;
        // Keeps one candidate per distinct degree: degrees 3, 5, 5, 7 leave the 3, the first 5 and
        // the 7. This limits the number of searches in a wide last level.
        for (int c : candidates)
            if (kept.empty() || g.degree(kept.back()) != g.degree(c))
                kept.push_back(c);
        // No level can be wider than the part, so size + 1 guarantees that the first candidate is
        // never cut off and that a round without a deeper structure finds an end node.
        int narrowest = size + 1;
        // The end node belongs to the current start, so a choice from an earlier round must not
        // survive.
        end = 0;
        bool deeper = false;
        for (int c : kept) {
            // The cut-off abandons a candidate as soon as one of its levels is as wide as the
            // narrowest structure found so far.
            Levels candidate = rooted(g, c, narrowest, seen, seen_mark);
            if (g.ended())
                return;
            if (!candidate.complete)
                continue;
            if (candidate.depth() > start_levels.depth()) {
                // start and start_levels are replaced together, since callers rely on the
                // structure being rooted at start.
                start = c;
                start_levels = std::move(candidate);
                deeper = true;
                break;
            }
            if (candidate.width < narrowest) {
                end = c;
                narrowest = candidate.width;
                end_levels = std::move(candidate);
            }
        }
        if (!deeper)
            return;
    }
}

// The starting numbering: ordinary nodes in internal order, then super nodes.
std::vector<int> starting(int n, std::span<const int> super)
{
    // Two passes give the ordinary nodes the low numbers. With four nodes of which node 2 is
    // super, nodes 1 to 4 receive 1, 4, 2, 3.
    std::vector<int> numbers(static_cast<std::size_t>(n));
    int next = 1;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 1; i <= n; ++i)
            if ((super[ix(i)] != 0) == (pass == 1))
                numbers[ix(i)] = next++;
    return numbers;
}

// Degree-0 nodes take the first numbers; the count numbered so far.
int number_isolated(ElementGraph& g, std::span<int> numbers)
{
    // 0 means not yet numbered, and first_unnumbered depends on it, so whatever the caller left in
    // the array is cleared first.
    std::fill(numbers.begin(), numbers.end(), 0);
    int next = 0;
    for (int i = 1; i <= g.n(); ++i)
        if (g.degree(i) == 0)
            numbers[ix(i)] = ++next;
    return next;
}

// The unnumbered node of smallest degree, lowest number on ties; 0 when none.
int first_unnumbered(ElementGraph& g, std::span<const int> numbers)
{
    int best = 0;
    // The strict comparison keeps the lower node number when degrees are equal, so the choice of
    // start does not vary.
    for (int i = 1; i <= g.n(); ++i)
        if (numbers[ix(i)] == 0 && (best == 0 || g.degree(i) < g.degree(best)))
            best = i;
    return best;
}

// Each node contributes its distance down to its lowest-numbered neighbour. A chain numbered 1, 2,
// 3 has rows 0, 1, 1, which gives profile 3 + 2 = 5 and bandwidth 1 + 1 = 2. All nodes must carry
// their numbers, since a leftover 0 would count as the smallest neighbour. If the command is
// ended, the results cover part of the nodes.
void measure(ElementGraph& g, std::span<const int> numbers, std::int64_t& bandwidth, std::int64_t& profile)
{
    std::int64_t largest = 0;
    // Starts with one entry per node for the diagonal; the loop adds what lies beside it.
    profile = g.n();
    for (int i = 1; i <= g.n() && !g.ended(); ++i) {
        int smallest = std::numeric_limits<int>::max();
        g.for_each_neighbour(i, [&](int j) { smallest = std::min(smallest, numbers[ix(j)]); });
        // A node without neighbours has just its diagonal entry, already counted above.
        if (smallest == std::numeric_limits<int>::max())
            continue;
        // A node whose neighbours all have higher numbers gives a negative difference, which must
        // not reduce the profile.
        const std::int64_t row = std::max<std::int64_t>(0, std::int64_t{numbers[ix(i)]} - smallest);
        largest = std::max(largest, row);
        profile += row;
    }
    bandwidth = 1 + largest;
}

// A node moves forward through these states: outside the queue, queued without a numbered
// neighbour, queued with at least one, and numbered.
enum State : int { kInactive, kPreactive, kActive, kPostactive };

// Sloan's numbering of one part; next is the count numbered so far.
void sloan_part(ElementGraph& g, std::span<const int> super, std::span<int> numbers, int& next, int start,
                std::vector<int>& seen, int& seen_mark)
{
    int end = 0;
    Levels start_levels;
    Levels end_levels;
    pseudo_diameter(g, start, end, start_levels, end_levels, seen, seen_mark);
    if (g.ended())
        return;
    if (end == 0) {
        end = start;
        end_levels = start_levels;
    }
    // A part's nodes are numbered by repeatedly taking the best-ranked node of a queue that grows
    // outward from start. The ranks change as neighbours enter the front.
    std::vector<std::int64_t> priority(static_cast<std::size_t>(g.n()) + 1, 0);
    std::vector<State> state(static_cast<std::size_t>(g.n()) + 1, kInactive);
    int ordinary = 0;
    for (int k = 0; k < end_levels.depth(); ++k)
        for (int v : end_levels.level(k)) {
            // Distance from the end node raises the priority and each unit of degree lowers it by
            // 2. A node at distance 5 with degree 3 starts at 5 - 2 * 4 = -3. The numbering is
            // thereby drawn from start towards end, with small growth of the front preferred; the
            // + 1 counts the node itself.
            priority[static_cast<std::size_t>(v)] = k - 2 * (std::int64_t{g.degree(v)} + 1);
            if (super[ix(v)] == 0)
                ++ordinary;
        }
    // The part's first number should go to an ordinary node, so a super start gives way to the
    // ordinary node of highest priority, the earliest in end_levels on ties.
    if (ordinary > 0 && super[ix(start)] != 0) {
        int best = 0;
        for (int v : end_levels.order)
            if (super[ix(v)] == 0 &&
                (best == 0 || priority[static_cast<std::size_t>(v)] > priority[static_cast<std::size_t>(best)]))
                best = v;
        start = best;
    }
    int numbered = 0;
    std::vector<int> queue{start};
    state[static_cast<std::size_t>(start)] = kPreactive;
    // Nodes enter the queue only from the inactive state, so none can be queued or numbered twice.
    auto join = [&](int v) {
        if (state[static_cast<std::size_t>(v)] == kInactive) {
            state[static_cast<std::size_t>(v)] = kPreactive;
            queue.push_back(v);
        }
    };
    while (!queue.empty()) {
        if (g.ended())
            return;
        // Only ordinary nodes are eligible while ordinary nodes remain; when
        // the queue holds only super nodes then, the best of them is taken so
        // that every node is numbered once.
        std::size_t chosen = queue.size();
        // A value of chosen equal to queue.size() means none found. The second pass therefore runs
        // only when the first met nothing but super nodes it had to skip.
        for (int pass = 0; pass < 2 && chosen == queue.size(); ++pass)
            for (std::size_t q = 0; q < queue.size(); ++q) {
                const int v = queue[q];
                if (pass == 0 && numbered < ordinary && super[ix(v)] != 0)
                    continue;
                // On equal priority the entry nearer the front of the queue wins, so the order
                // inside the queue affects the numbering.
                if (chosen == queue.size() ||
                    priority[static_cast<std::size_t>(v)] > priority[static_cast<std::size_t>(queue[chosen])])
                    chosen = q;
            }
        const int v = queue[chosen];
        // The last entry fills the gap, which avoids shifting the queue but changes its order and
        // so the outcome of later ties.
        queue[chosen] = queue.back();
        queue.pop_back();
        // Copied because the loop below walks the neighbours of these neighbours, and nested walks
        // would disturb each other's stamps.
        const std::vector<int> around = g.neighbours(v);
        // A node taken while still preactive enters the front only now, so each neighbour has one
        // node fewer to bring in and gains 2. For an active node this was done when it became
        // active.
        if (state[static_cast<std::size_t>(v)] == kPreactive)
            for (int j : around) {
                priority[static_cast<std::size_t>(j)] += 2;
                join(j);
            }
        numbers[ix(v)] = ++next;
        ++numbered;
        state[static_cast<std::size_t>(v)] = kPostactive;
        for (int j : around) {
            // Active neighbours were handled when an earlier node was numbered; raising them again
            // would count the same change twice.
            if (state[static_cast<std::size_t>(j)] != kPreactive)
                continue;
            state[static_cast<std::size_t>(j)] = kActive;
            // The node now belongs to the front itself, so the + 1 in its starting priority is
            // given back.
            priority[static_cast<std::size_t>(j)] += 2;
            // While ordinary nodes remain, a super node joining the front does not raise its
            // neighbours' priority, but they are still queued, so ordinary nodes behind it can be
            // reached.
            const bool spreads = !(numbered < ordinary && super[ix(j)] != 0);
            g.for_each_neighbour(j, [&](int k) {
                if (spreads)
                    priority[static_cast<std::size_t>(k)] += 2;
                join(k);
            });
        }
    }
}

// Step 2.8 of the level numbering, on the element graph: the part's
// positions from first (upwards) or from last (downwards), level by level
// from the begin node's side. False on an inconsistency.
bool number_levels(ElementGraph& g, const std::vector<std::vector<int>>& levels, int begin, bool from_start_side,
                   bool upwards, std::vector<int>& ordered)
{
    const int depth = static_cast<int>(levels.size());
    // The lookup by node lets the walk below sort each neighbour into the current or the next
    // level without searching the lists.
    std::vector<int> level_of(static_cast<std::size_t>(g.n()) + 1, -1);
    std::size_t total = 0;
    for (int k = 0; k < depth; ++k) {
        for (int v : levels[static_cast<std::size_t>(k)])
            level_of[static_cast<std::size_t>(v)] = k;
        total += levels[static_cast<std::size_t>(k)].size();
    }
    std::vector<char> queued(static_cast<std::size_t>(g.n()) + 1, 0);
    auto by_degree = [&](std::vector<int>& batch) {
        // Descending order is used for downward numbering because the finished list is reversed at
        // the end.
        std::stable_sort(batch.begin(), batch.end(),
                         [&](int x, int y) { return upwards ? g.degree(x) < g.degree(y) : g.degree(x) > g.degree(y); });
    };
    const int step = from_start_side ? 1 : -1;
    int level = from_start_side ? 0 : depth - 1;
    // begin has to lie on the outermost level of the side the walk starts from, or the levels
    // would not be taken in sequence.
    if (level_of[static_cast<std::size_t>(begin)] != level)
        return false;
    std::vector<int> current{begin};
    queued[static_cast<std::size_t>(begin)] = 1;
    std::vector<int> coming;
    ordered.clear();
    for (; level >= 0 && level < depth; level += step) {
        // k is kept across the restarts below, so that the walk goes on with the picked node and
        // does not repeat those already placed.
        std::size_t k = 0;
        for (;;) {
            // current grows while it is walked: neighbours on the same level join it, and those on
            // the next level wait in coming.
            for (; k < current.size(); ++k) {
                if (g.ended())
                    return false;
                const int w = current[k];
                ordered.push_back(w);
                std::vector<int> same;
                std::vector<int> further;
                g.for_each_neighbour(w, [&](int j) {
                    if (queued[static_cast<std::size_t>(j)] != 0)
                        return;
                    if (level_of[static_cast<std::size_t>(j)] == level)
                        same.push_back(j);
                    else if (level_of[static_cast<std::size_t>(j)] == level + step)
                        further.push_back(j);
                    else
                        return;
                    // Marked as soon as it is found, so a node adjacent to several others is
                    // listed once.
                    queued[static_cast<std::size_t>(j)] = 1;
                });
                by_degree(same);
                by_degree(further);
                current.insert(current.end(), same.begin(), same.end());
                coming.insert(coming.end(), further.begin(), further.end());
            }
            // Nodes of this level that no walked node touches are taken up here, starting with the
            // smallest degree. The level is finished before the next one begins.
            int pick = 0;
            for (int v : levels[static_cast<std::size_t>(level)])
                if (queued[static_cast<std::size_t>(v)] == 0 && (pick == 0 || g.degree(v) < g.degree(pick)))
                    pick = v;
            if (pick == 0)
                break;
            queued[static_cast<std::size_t>(pick)] = 1;
            current.push_back(pick);
        }
        // The nodes collected for the next level become its starting list, in the order their
        // neighbours were numbered.
        current.swap(coming);
        coming.clear();
    }
    // A shortfall or surplus means that the ordering is no permutation of the part, so it is
    // refused.
    if (ordered.size() != total)
        return false;
    // Downward numbering gives the first node walked the last position, hence the reversal.
    if (!upwards)
        std::reverse(ordered.begin(), ordered.end());
    return true;
}

// The element-graph GPS numbering of one part; false on an inconsistency.
bool gps_part(ElementGraph& g, std::span<const int> super, std::span<int> numbers, int& next, int start,
              std::vector<int>& seen, int& seen_mark)
{
    int end = 0;
    Levels start_levels;
    Levels end_levels;
    pseudo_diameter(g, start, end, start_levels, end_levels, seen, seen_mark);
    if (end == 0 && !g.ended()) {
        end = start;
        end_levels = rooted(g, end, std::numeric_limits<int>::max(), seen, seen_mark);
    }
    // Also false when the command has been ended; the caller tells the two cases apart with
    // ended().
    if (g.ended())
        return false;
    const int depth = start_levels.depth();
    if (end_levels.depth() != depth)
        return false;
    const auto N = static_cast<std::size_t>(g.n()) + 1;
    // Both arrays hold 1-based levels counted from the start side, and 0 marks a node outside this
    // part. At depth 5 a node on the end structure's level k = 3 gets backward level 5 - 3 = 2,
    // which can be compared directly with its forward level.
    std::vector<int> forward(N, 0);
    std::vector<int> backward(N, 0);
    for (int k = 0; k < depth; ++k) {
        for (int v : start_levels.level(k))
            forward[static_cast<std::size_t>(v)] = k + 1;
        for (int v : end_levels.level(k))
            backward[static_cast<std::size_t>(v)] = depth - k;
    }
    const std::vector<int>& part = start_levels.order;
    // placed[k] counts the nodes fixed on level k so far and is the base width against which each
    // piece is judged.
    std::vector<int> placed(static_cast<std::size_t>(depth) + 1, 0);
    std::vector<int> level(N, 0);
    std::vector<int> pending;
    for (int v : part) {
        // Where both structures agree the level is settled; the remaining nodes have two possible
        // levels.
        if (forward[static_cast<std::size_t>(v)] == backward[static_cast<std::size_t>(v)]) {
            level[static_cast<std::size_t>(v)] = forward[static_cast<std::size_t>(v)];
            ++placed[static_cast<std::size_t>(level[static_cast<std::size_t>(v)])];
        } else {
            pending.push_back(v);
        }
    }
    // Ascending order makes each piece start from its lowest node number, so the pieces are found
    // in a fixed sequence.
    std::sort(pending.begin(), pending.end());
    // Connected pieces of the nodes not yet placed, in the order found.
    std::vector<std::vector<int>> pieces;
    std::vector<char> in_piece(N, 0);
    for (int v : pending) {
        if (in_piece[static_cast<std::size_t>(v)] != 0)
            continue;
        std::vector<int> piece{v};
        in_piece[static_cast<std::size_t>(v)] = 1;
        for (std::size_t k = 0; k < piece.size(); ++k)
            g.for_each_neighbour(piece[k], [&](int j) {
                // Nodes already on a level act as walls between pieces, which lets each piece
                // choose its side independently of its neighbours.
                if (in_piece[static_cast<std::size_t>(j)] == 0 && level[static_cast<std::size_t>(j)] == 0 &&
                    forward[static_cast<std::size_t>(j)] != 0) {
                    in_piece[static_cast<std::size_t>(j)] = 1;
                    piece.push_back(j);
                }
            });
        pieces.push_back(std::move(piece));
    }
    // Larger pieces go first, while the levels are emptiest; the smaller ones then fit around
    // them.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const std::vector<int>& x, const std::vector<int>& y) { return x.size() > y.size(); });
    bool from_start_side = true;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        // Counts how many nodes the piece would add to each level under either choice.
        std::vector<int> by_forward(static_cast<std::size_t>(depth) + 1, 0);
        std::vector<int> by_backward(static_cast<std::size_t>(depth) + 1, 0);
        for (int v : pieces[p]) {
            ++by_forward[static_cast<std::size_t>(forward[static_cast<std::size_t>(v)])];
            ++by_backward[static_cast<std::size_t>(backward[static_cast<std::size_t>(v)])];
        }
        int width_forward = 0;
        int width_backward = 0;
        for (int k = 1; k <= depth; ++k) {
            const auto K = static_cast<std::size_t>(k);
            // Levels the piece does not touch are left out, since their width is the same either
            // way.
            if (by_forward[K] == 0 && by_backward[K] == 0)
                continue;
            // If level 3 already holds 2 nodes and the forward choice adds 4, its width is 6; when
            // the backward choice reaches at most 5 on its levels, backward is taken.
            width_forward = std::max(width_forward, placed[K] + by_forward[K]);
            width_backward = std::max(width_backward, placed[K] + by_backward[K]);
        }
        // On equal widths the forward levels win unless the end structure is narrower overall.
        const bool take_forward = width_forward < width_backward ||
                                  (width_forward == width_backward && !(end_levels.width < start_levels.width));
        for (int v : pieces[p]) {
            const int l = take_forward ? forward[static_cast<std::size_t>(v)] : backward[static_cast<std::size_t>(v)];
            // Updated before the next piece is judged, so later choices see the widths left by
            // this one.
            level[static_cast<std::size_t>(v)] = l;
            ++placed[static_cast<std::size_t>(l)];
        }
        // The largest piece's choice decides the numbering direction below; without any pieces the
        // start side stands.
        if (p == 0)
            from_start_side = take_forward;
    }
    std::vector<std::vector<int>> levels(static_cast<std::size_t>(depth));
    // Sorting gives each level ascending node numbers, so that number_levels picks the lowest node
    // among equal degrees.
    std::vector<int> sorted_part(part);
    std::sort(sorted_part.begin(), sorted_part.end());
    for (int v : sorted_part)
        levels[static_cast<std::size_t>(level[static_cast<std::size_t>(v)] - 1)].push_back(v);
    // Numbering begins at the end of smaller degree, or at start on ties. It runs upwards when
    // that end lies on the side the largest piece chose, and downwards otherwise.
    const int begin = g.degree(end) < g.degree(start) ? end : start;
    const bool begin_on_start_side = begin == start;
    std::vector<int> ordered;
    if (!number_levels(g, levels, begin, begin_on_start_side, begin_on_start_side == from_start_side, ordered))
        return false;
    // Ordinary nodes take the part's numbers first, super nodes the rest.
    for (int pass = 0; pass < 2; ++pass)
        for (int v : ordered)
            if ((super[ix(v)] != 0) == (pass == 1))
                numbers[ix(v)] = ++next;
    return true;
}

std::string count_text(std::int64_t value) { return std::to_string(value); }

// The text is selected first, then the value is added, then the message is issued with its level.
// Values outside 32 bits go out as decimal text, because MSGINT is given a 32-bit integer.
void count_message(int number, std::int64_t value, int level)
{
    renumbering::OPTMSG(number);
    if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
        zantip::MSGINT(static_cast<std::int32_t>(value));
    else
        zantip::MSGTXT(count_text(value));
    zantip::MSGUSE(level);
}

void plain_message(int number, int level)
{
    renumbering::OPTMSG(number);
    zantip::MSGUSE(level);
}

// Numbers are stored positive while callers pass them negated. Unused lines stay empty and are
// skipped, whereas message 8 consists of blanks and is therefore put out.
struct OptMessage {
    int number;
    std::array<std::string_view, 3> lines;
};

// The entries containing a run of $ are used through count_message, which supplies a value; 8, 16
// and 20 go through plain_message.
constexpr OptMessage kOptMessages[] = {
    {8, {"                                  "}},
    {10, {"TOTAL NUMBER OF NODES    : $$$$$$$$$$$$$$"}},
    {12, {"BANDWIDTH BEFORE         : $$$$$$$$$$$$$$"}},
    {13, {"PROFILE   BEFORE         : $$$$$$$$$$$$$$"}},
    {14, {"BANDWIDTH  AFTER         : $$$$$$$$$$$$$$"}},
    {15, {"PROFILE    AFTER         : $$$$$$$$$$$$$$"}},
    {16, {"MODEL RENUMBERED         :             NO"}},
    {17, {"Working array allocated  : $$$$$$$$$$$$$$ words."}},
    {18,
     {"Not allowed to allocate sufficient memory to perform optimization.",
      "MSIZE-QOPLU-OPTIMIZE must be: $$$$$$$$$$$$"}},
    {19,
     {"Unable to allocate sufficient memory to perform optimization",
      "Check user limitations and operating system quotas.", "Memory needed for optimization: $$$$$$$$$$$$ bytes."}},
    {20, {"MODEL RENUMBERED         :            YES"}},
};

pg::Ptr element_at(int e)
{
    pg::Ptr element;
    pg::GNTEL(e, element);
    return element;
}

// Whether a renumbering can start: -1 when the work area of work_length
// words is shorter than the needed, -2 when the stamp limit is 1 or less,
// else 0.
int work_status(std::int64_t work_length, std::int64_t needed, int stamp_limit)
{
    if (work_length < needed)
        return -1;
    // A limit of 1 would leave next_stamp no range of distinct marks.
    if (stamp_limit <= 1)
        return -2;
    return 0;
}

}  // namespace

void renumbering::OPTMSG(int number)
{
    if (number >= 0) {
        zantip::MSGILL("OPTMSG", "\"I\" MUST BE NEGATIVE, I=", number);
        return;
    }
    for (const OptMessage& m : kOptMessages)
        if (m.number == -static_cast<std::int64_t>(number)) {
            for (std::string_view text : m.lines)
                if (!text.empty())
                    zantip::MSGPUT(text);
            return;
        }
    zantip::MSGILL("PSTMSG", "NO ERROR MESSAGE CORRESPONDING TO I=", number);
}

void renumbering::OPTMEA(int n, std::span<const int> element_starts, std::span<const int> element_nodes,
                         std::span<const int> numbers, std::int64_t& bandwidth, std::int64_t& profile)
{
    // Builds a graph of its own, so it can measure any complete numbering independently of the
    // method that made it.
    ElementGraph g(n, element_starts, element_nodes, std::numeric_limits<int>::max());
    measure(g, numbers, bandwidth, profile);
}

void renumbering::OPTPRF(int b, int n, int a, int stamp_limit, std::span<const int> element_starts,
                         std::span<const int> element_nodes, std::span<const int> super, std::span<int> new_numbers,
                         std::int64_t work_length, std::int64_t& profile_before, std::int64_t& profile_after, int& status)
{
    (void)b;
    // With 100 nodes and 400 element entries, 600 + 400 + 2 = 1002 words are required. The length
    // is only checked here; the working arrays are vectors.
    status = work_status(work_length, 6 * std::int64_t{n} + a + 2, stamp_limit);
    if (status != 0)
        return;
    ElementGraph g(n, element_starts, element_nodes, stamp_limit);
    const std::vector<int> before = starting(n, super);
    std::int64_t bandwidth = 0;
    measure(g, before, bandwidth, profile_before);
    // On this path status is 0 while new_numbers and profile_after are untouched, so the caller
    // has to test for the end of the command itself.
    if (g.ended())
        return;
    int next = number_isolated(g, new_numbers);
    std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
    int seen_mark = 0;
    // Each pass numbers one connected part completely, and next carries the count on, so the parts
    // receive consecutive ranges.
    for (int start = first_unnumbered(g, new_numbers); start != 0; start = first_unnumbered(g, new_numbers)) {
        sloan_part(g, super, new_numbers, next, start, seen, seen_mark);
        if (g.ended()) {  // the numbering stays as it was
            std::copy(before.begin(), before.end(), new_numbers.begin());
            profile_after = profile_before;
            return;
        }
    }
    measure(g, new_numbers, bandwidth, profile_after);
    // A worse numbering is replaced by the starting one, but profile_after keeps the rejected
    // value. OPTELM uses that difference to recognise the replacement.
    if (profile_before < profile_after)
        std::copy(before.begin(), before.end(), new_numbers.begin());
}

void renumbering::OPTBND(int b, int n, int a, int stamp_limit, std::span<const int> element_starts,
                         std::span<const int> element_nodes, std::span<const int> super, std::span<int> new_numbers,
                         std::int64_t work_length, int criterion, std::int64_t& profile_before,
                         std::int64_t& profile_after, std::int64_t& bandwidth_before, std::int64_t& bandwidth_after,
                         int& status)
{
    (void)b;
    // For 100 nodes and 400 element entries this asks for 900 + 400 + 2 = 1302 words.
    status = work_status(work_length, 9 * std::int64_t{n} + a + 2, stamp_limit);
    if (status != 0)
        return;
    ElementGraph g(n, element_starts, element_nodes, stamp_limit);
    const std::vector<int> before = starting(n, super);
    measure(g, before, bandwidth_before, profile_before);
    if (g.ended())
        return;
    int next = number_isolated(g, new_numbers);
    std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
    int seen_mark = 0;
    for (int start = first_unnumbered(g, new_numbers); start != 0; start = first_unnumbered(g, new_numbers))
        if (!gps_part(g, super, new_numbers, next, start, seen, seen_mark)) {
            if (g.ended()) {  // the numbering stays as it was
                std::copy(before.begin(), before.end(), new_numbers.begin());
                profile_after = profile_before;
                bandwidth_after = bandwidth_before;
                return;
            }
            // new_numbers may be only partly filled here and must not be used.
            status = -3;
            return;
        }
    measure(g, new_numbers, bandwidth_after, profile_after);
    // Criterion 0 judges by bandwidth and other values by profile. An equal result stands.
    const bool stands = criterion == 0 ? bandwidth_after <= bandwidth_before : profile_after <= profile_before;
    if (!stands)
        std::copy(before.begin(), before.end(), new_numbers.begin());
}

void renumbering::OPTELM(int method, int report, int stamp_limit, int& status)
{
    // Status stays 0 when the command is ended. It becomes -3 for lack of memory, -7 when the
    // profile method fails and -8 when the bandwidth method fails.
    status = 0;
    int n = 0;
    int entries = 0;
    pg::CNTNOD(n, entries);
    int b = 0;
    pg::CNTEL(b);
    std::int64_t a = 0;
    for (int e = 1; e <= b; ++e) {
        std::int32_t count = 0;
        pg::GELIDT(element_at(e), pg::lidata::NodeCount, count);
        a += std::max(count, 0);
    }
    if (report != 0) {
        plain_message(-8, 0);
        count_message(-10, n, 0);
    }

    // Covers the four arrays below and the larger method's work. For 100 nodes, 50 elements and
    // 400 entries it is 1100 + 800 + 50 + 4 = 1954 words; the arrays take 651, and the remaining
    // 1303 cover the 1302 that OPTBND requires.
    const std::int64_t words = 11 * std::int64_t{n} + 2 * a + b + 4;
    const std::int64_t bytes = 4 * words;
    int configured = 0;
    jurvak::GMSIZE("OPTIMIZE", configured);
    // A configured size of 0 or less sets no limit.
    if (configured > 0 && configured < bytes) {
        count_message(-18, bytes, 2);
        status = -3;
        return;
    }
    hosper::IntBlock block;
    // The range is tested first because the word count is narrowed to int for the call.
    if (words > std::numeric_limits<int>::max() || hosper::ALOINT(static_cast<int>(words), block) == 0) {
        count_message(-19, bytes, 2);
        status = -3;
        return;
    }
    if (report != 0)
        count_message(-17, words, 0);

    // The block: new numbers, element starts, element node lists, super-node
    // marks, then the method work.
    std::span<int> all = block.elements();
    const auto N = static_cast<std::size_t>(n);
    const auto B = static_cast<std::size_t>(b);
    const auto A = static_cast<std::size_t>(a);
    std::span<int> new_numbers = all.subspan(0, N);
    std::span<int> starts = all.subspan(N, B + 1);
    std::span<int> nodes = all.subspan(N + B + 1, A);
    std::span<int> super = all.subspan(N + B + 1 + A, N);
    const std::int64_t method_work = words - static_cast<std::int64_t>(2 * N + B + 1 + A);

    std::int32_t kept_type = -1;
    std::int32_t kept_index = -1;
    int ierr = 0;
    std::size_t filled = 0;
    std::vector<pg::Ptr> pointers;
    for (int e = 1; e <= b; ++e) {
        if ((e & 1023) == 0 && vestul::TRMNAT())
            return;  // ended: nothing is renumbered
        // Starts are 1-based, as ElementGraph expects: the first element starts at 1 even though
        // filled is 0.
        starts[static_cast<std::size_t>(e - 1)] = static_cast<int>(filled) + 1;
        const pg::Ptr element = element_at(e);
        std::int32_t kind = 0;
        std::int32_t count = 0;
        pg::GELIDT(element, pg::lidata::ElementKind, kind);
        pg::GELIDT(element, pg::lidata::NodeCount, count);
        // Fills the pair that CURSEL receives after this element's nodes are read, so the two
        // calls must stay matched within each pass.
        pg::WHCSEL(kept_type, kept_index, ierr);
        if (kind == 2) {
            pointers.assign(static_cast<std::size_t>(std::max(count, 0)), pg::Ptr::none());
            int got = 0;
            pg::GELBIP(element, count, pointers, got);
            // Drops the entries beyond the number of pointers actually delivered.
            pointers.resize(static_cast<std::size_t>(std::clamp(got, 0, count)));
        } else {
            pointers.clear();
            for (int k = 1; k <= count; ++k) {
                pg::Ptr node;
                pg::GELIP(element, k, 5, node);
                pointers.push_back(node);
            }
        }
        for (pg::Ptr node : pointers) {
            // The array was sized by the earlier count, so filling stops at its end should the
            // lists now yield more.
            if (filled >= A)
                break;
            // A missing node keeps its slot with number 0, which ElementGraph ignores.
            std::int32_t number = 0;
            if (!node.is_none())
                pg::GNODID(node, pg::lidata::InternalNodeNumber, number);
            nodes[filled++] = number;
        }
        pg::CURSEL(kept_type, kept_index, ierr);
    }
    // The closing entry gives the last element its end; with no elements it is the sole entry and
    // equals 1.
    starts[B] = static_cast<int>(filled) + 1;
    for (int i = 1; i <= n; ++i) {
        if ((i & 1023) == 0 && vestul::TRMNAT())
            return;  // ended: nothing is renumbered
        new_numbers[ix(i)] = i;
        pg::Ptr node;
        pg::GNTNOD(i, node);
        pg::Ptr condition;
        if (!node.is_none())
            pg::GNODIP(node, 0, pg::lip::Boundary, condition);
        int mark = 0;
        if (!condition.is_none()) {
            std::int32_t number = 0;
            pg::Bndcod codes{};
            pg::Ptr chain;
            pg::GBNDIP(condition, number, codes, chain);
            // One code above 2 is enough to make the node a super node, which both methods number
            // after the ordinary ones where they can.
            mark = std::any_of(codes.begin(), codes.end(), [](std::int32_t c) { return c > 2; }) ? 1 : 0;
        }
        super[ix(i)] = mark;
    }

    std::int64_t profile_before = 0;
    std::int64_t profile_after = 0;
    std::int64_t bandwidth_before = 0;
    std::int64_t bandwidth_after = 0;
    int method_status = 0;
    // Cut to the entries really filled, which may be fewer than were counted.
    const auto node_lists = std::span<const int>(nodes.data(), filled);
    if (method == 1) {
        OPTPRF(b, n, static_cast<int>(a), stamp_limit, starts, node_lists, super, new_numbers, method_work,
               profile_before, profile_after, method_status);
        // Has to come before the results are used: an ended method reports status 0 and may have
        // left profile_after unset.
        if (vestul::TRMNAT())  // ended: nothing is renumbered or reported
            return;
        if (method_status != 0) {
            status = -7;
            return;
        }
        if (report != 0) {
            plain_message(-8, 0);
            count_message(-13, profile_before, 0);
            count_message(-15, profile_after, 0);
        }
    } else {
        // The criterion passed is 0, so this method keeps or rejects its numbering by bandwidth;
        // the profile is tested separately below.
        OPTBND(b, n, static_cast<int>(a), stamp_limit, starts, node_lists, super, new_numbers, method_work, 0,
               profile_before, profile_after, bandwidth_before, bandwidth_after, method_status);
        if (vestul::TRMNAT())
            return;
        if (method_status != 0) {
            status = -8;
            return;
        }
        if (report != 0) {
            plain_message(-8, 0);
            count_message(-12, bandwidth_before, 0);
            count_message(-13, profile_before, 0);
            count_message(-14, bandwidth_after, 0);
            count_message(-15, profile_after, 0);
        }
    }

    // Only a numbering that stands and has the smaller profile is written:
    // a numbering the method set back leaves the model as it was.
    std::int64_t bandwidth_standing = 0;
    std::int64_t profile_standing = 0;
    OPTMEA(n, starts, node_lists, new_numbers, bandwidth_standing, profile_standing);
    // Suppose the profile falls from 500 to 450 but the bandwidth rises, so that OPTBND restores
    // the old numbers. The standing profile then measures 500, not 450, and nothing is written.
    const bool renumber = profile_after < profile_before && profile_standing == profile_after;
    if (renumber) {
        // All pointers are fetched before the first number is changed, so no lookup by number runs
        // on a half-renumbered model.
        std::vector<pg::Ptr> by_number(N, pg::Ptr::none());
        for (int i = 1; i <= n; ++i)
            pg::GNTNOD(i, by_number[ix(i)]);
        for (int i = 1; i <= n; ++i)
            if (!by_number[ix(i)].is_none())
                pg::PNODNO(by_number[ix(i)], new_numbers[ix(i)]);
    }
    if (report != 0) {
        plain_message(renumber ? -20 : -16, 0);
        plain_message(-8, 0);
    }
}
