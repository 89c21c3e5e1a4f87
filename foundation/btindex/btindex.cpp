#include "foundation/btindex/btindex.h"

#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int kOrder = 22;
constexpr int kMaxDepth = 99;
constexpr int kLevel = 0;  // node words
constexpr int kCount = 1;
constexpr int kFirstEntry = 2;

struct Tree {
    int nk = 1;
    int nd = 0;
    bool unique = false;
    int entry_words = 0;  // E
    int root = 0;
    std::vector<hosper::IntBlock> nodes;  // by node index; an empty block is a free slot
    std::vector<int> free_slots;
    std::uint64_t changes = 0;  // raised by every insert and removal

    std::int32_t* node(int id) { return nodes[static_cast<std::size_t>(id)].data(); }
    int level(int id) { return node(id)[kLevel]; }
    int& count(int id) { return node(id)[kCount]; }
    // Entry e counted from 1, as the routines count.
    std::int32_t* entry(int id, int e) { return node(id) + kFirstEntry + (e - 1) * entry_words; }
    std::int32_t& sequence(std::int32_t* entry) { return entry[nk]; }
    std::int32_t& child(std::int32_t* entry) { return entry[nk + 1]; }
    std::int32_t* data(std::int32_t* entry) { return entry + nk + 1; }
    std::size_t node_words() const { return kFirstEntry + static_cast<std::size_t>(kOrder) * entry_words; }
};

struct Step {
    int node;
    int count;
    int position;
};

// The resume point of a scan: IBTNXT given back the entry it returned last,
// with no change to any tree and no other search since, starts from the
// path instead of searching again.
struct Cursor {
    bool valid = false;
    int handle = 0;
    std::uint64_t changes = 0;
};

struct State {
    std::vector<std::unique_ptr<Tree>> trees;  // handle h is trees[h - 1]
    std::vector<Step> path;                    // the last search, root first
    Cursor cursor;
};

State the_state;  // the only instance

Tree* tree_of(int handle)
{
    if (handle < 1 || static_cast<std::size_t>(handle) > the_state.trees.size())
        return nullptr;
    return the_state.trees[static_cast<std::size_t>(handle) - 1].get();
}

Tree& checked_tree(int handle, const char* routine)
{
    Tree* tree = tree_of(handle);
    if (tree == nullptr) {
        zantip::MSGPUT("NO B-TREE INDEX WITH THIS HANDLE: $$$$$$$$$$$");
        zantip::MSGINT(handle);
        zantip::SYSERR(routine);
    }
    return *tree;
}

int compare(const std::int32_t* entry, std::int32_t entry_sequence, btindex::Words key, int sequence, int nk)
{
    for (int i = 0; i < nk; ++i) {
        const std::int32_t k = key[static_cast<std::size_t>(i)];
        if (entry[i] < k)
            return 1;
        if (entry[i] > k)
            return -1;
    }
    switch (sequence) {
    case 0:
        return 0;
    case -1:
        return 1;
    case -2:
        return -1;
    default:
        return entry_sequence < sequence ? 1 : entry_sequence > sequence ? -1 : 0;
    }
}

// Takes node ids for a split from the free slots or new blocks. All are had
// before any node changes, so a split that cannot get memory changes nothing.
bool take_nodes(Tree& tree, int needed, std::vector<int>& ids)
{
    std::vector<hosper::IntBlock> blocks(static_cast<std::size_t>(needed));
    for (hosper::IntBlock& block : blocks)
        if (!block.allocate(static_cast<std::int64_t>(tree.node_words())))
            return false;
    try {
        // The node table doubles when full, so building a tree of n keys
        // moves O(n) blocks in all rather than reallocating at every split.
        const std::size_t wanted = tree.nodes.size() + static_cast<std::size_t>(needed);
        if (wanted > tree.nodes.capacity())
            tree.nodes.reserve(std::max(wanted, 2 * tree.nodes.capacity()));
        ids.reserve(static_cast<std::size_t>(needed));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (hosper::IntBlock& block : blocks) {
        int id = 0;
        if (!tree.free_slots.empty()) {
            id = tree.free_slots.back();
            tree.free_slots.pop_back();
            tree.nodes[static_cast<std::size_t>(id)] = std::move(block);
        } else {
            id = static_cast<int>(tree.nodes.size());
            tree.nodes.push_back(std::move(block));
        }
        ids.push_back(id);
    }
    return true;
}

void free_node(Tree& tree, int id)
{
    tree.nodes[static_cast<std::size_t>(id)].reset();
    tree.free_slots.push_back(id);
}

void init_node(Tree& tree, int id, int level)
{
    tree.node(id)[kLevel] = level;
    tree.count(id) = 0;
}

void copy_entries(Tree& tree, int from, int first, int n, int to, int at)
{
    std::memmove(tree.entry(to, at), tree.entry(from, first),
                 static_cast<std::size_t>(n * tree.entry_words) * sizeof(std::int32_t));
}

// Opens a gap after entry `after` (0..count) and returns the new entry.
std::int32_t* open_gap(Tree& tree, int id, int after)
{
    const int n = tree.count(id);
    if (after < n)
        copy_entries(tree, id, after + 1, n - after, id, after + 2);
    ++tree.count(id);
    return tree.entry(id, after + 1);
}

void close_gap(Tree& tree, int id, int removed)
{
    const int n = tree.count(id);
    if (removed < n)
        copy_entries(tree, id, removed + 1, n - removed, id, removed);
    --tree.count(id);
}

void copy_key(Tree& tree, std::int32_t* to, const std::int32_t* from)
{
    std::copy_n(from, tree.nk + 1, to);  // key words and sequence word
}

// Searches as IBTSRC does and records the path; returns the leaf position.
int search(Tree& tree, btindex::Words key, int sequence, int& found)
{
    State& s = the_state;
    s.cursor.valid = false;
    s.path.clear();
    const int descent = sequence == 0 ? -1 : sequence;
    int id = tree.root;
    for (;;) {
        const int n = tree.count(id);
        if (n == 0) {  // only an empty root
            s.path.push_back({id, 0, 0});
            found = 0;
            return 0;
        }
        int low = 1;
        int high = n + 1;
        while (low < high - 1) {
            const int mid = (low + high) / 2;
            std::int32_t* e = tree.entry(id, mid);
            if (compare(e, tree.sequence(e), key, descent, tree.nk) < 0)
                high = mid;
            else
                low = mid;
        }
        s.path.push_back({id, n, low});
        if (tree.level(id) > 1) {
            if (static_cast<int>(s.path.size()) >= kMaxDepth) {
                zantip::MSGPUT("B-TREE INDEX DEEPER THAN THE SEARCH PATH");
                zantip::SYSERR("IBTSRC");
            }
            id = tree.child(tree.entry(id, low));
            continue;
        }
        std::int32_t* e = tree.entry(id, low);
        const int r = compare(e, tree.sequence(e), key, sequence, tree.nk);
        found = r == 0 ? 1 : 0;
        if (r < 0)
            --low;
        s.path.back().position = low;
        return low;
    }
}

// Descends from entry `position` of the path's level `depth` to a leaf,
// through the first (or last) entry of each node, extending the path.
void descend(Tree& tree, std::size_t depth, bool last)
{
    State& s = the_state;
    s.path.resize(depth + 1);
    int id = tree.child(tree.entry(s.path[depth].node, s.path[depth].position));
    for (;;) {
        const int n = tree.count(id);
        s.path.push_back({id, n, last ? n : 1});
        if (tree.level(id) == 1)
            return;
        id = tree.child(tree.entry(id, last ? n : 1));
    }
}

// Moves the path to the entry after its leaf position; false at the end.
bool step_forward(Tree& tree)
{
    State& s = the_state;
    Step& leaf = s.path.back();
    if (leaf.position + 1 <= leaf.count) {
        ++leaf.position;
        return true;
    }
    for (std::size_t d = s.path.size() - 1; d-- > 0;) {
        if (s.path[d].position < s.path[d].count) {
            ++s.path[d].position;
            descend(tree, d, false);
            return true;
        }
    }
    return false;
}

// The entry before the path's leaf position in key order, or none.
const std::int32_t* predecessor(Tree& tree)
{
    State& s = the_state;
    const Step& leaf = s.path.back();
    if (leaf.position >= 1)
        return tree.entry(leaf.node, leaf.position);
    for (std::size_t d = s.path.size() - 1; d-- > 0;) {
        if (s.path[d].position > 1) {
            const std::vector<Step> saved = s.path;
            --s.path[d].position;
            descend(tree, d, true);
            const Step& before = s.path.back();
            const std::int32_t* e = tree.entry(before.node, before.position);
            s.path = saved;
            return e;
        }
    }
    return nullptr;
}

// After the first entry of the node at path level `depth` changed: the
// parent's entry for it takes the new first key, and so on up while that
// entry is its parent's first.
void renew_separators(Tree& tree, std::size_t depth)
{
    State& s = the_state;
    for (std::size_t d = depth; d > 0; --d) {
        const int id = s.path[d].node;
        const Step& parent = s.path[d - 1];
        std::int32_t* e = tree.entry(parent.node, parent.position);
        assert(tree.child(e) == id && "the search path names the parent's entry of its node");
        copy_key(tree, e, tree.entry(id, 1));
        if (parent.position != 1)
            return;
    }
}

// Splits the full node at path level `depth`, taking new node ids from
// `spare`; continues upward while a parent becomes full.
void split(Tree& tree, std::size_t depth, std::vector<int>& spare)
{
    State& s = the_state;
    const int id = s.path[depth].node;
    const int n = tree.count(id);
    const int keep = (n + 1) / 2;
    const int level = tree.level(id);
    if (depth == 0) {
        // The root keeps its node and becomes one level higher.
        const int left = spare.back();
        spare.pop_back();
        const int right = spare.back();
        spare.pop_back();
        init_node(tree, left, level);
        init_node(tree, right, level);
        copy_entries(tree, id, 1, keep, left, 1);
        tree.count(left) = keep;
        copy_entries(tree, id, keep + 1, n - keep, right, 1);
        tree.count(right) = n - keep;
        tree.node(id)[kLevel] = level + 1;
        tree.count(id) = 2;
        std::int32_t* first = tree.entry(id, 1);
        std::fill_n(first, tree.nk + 1, jurvak::INTMIN());
        tree.child(first) = left;
        std::int32_t* second = tree.entry(id, 2);
        copy_key(tree, second, tree.entry(right, 1));
        tree.child(second) = right;
        return;
    }
    const int right = spare.back();
    spare.pop_back();
    init_node(tree, right, level);
    copy_entries(tree, id, keep + 1, n - keep, right, 1);
    tree.count(right) = n - keep;
    tree.count(id) = keep;

    const Step& parent = s.path[depth - 1];
    assert(tree.child(tree.entry(parent.node, parent.position)) == id &&
           "the search path names the parent's entry of the split node");
    std::int32_t* e = open_gap(tree, parent.node, parent.position);
    copy_key(tree, e, tree.entry(right, 1));
    tree.child(e) = right;
    if (tree.count(parent.node) >= kOrder)
        split(tree, depth - 1, spare);
}

// Nodes a split of the full leaf needs: one per node split, two for the root.
int nodes_for_split(Tree& tree)
{
    const std::vector<Step>& path = the_state.path;
    int needed = 0;
    for (std::size_t d = path.size() - 1;; --d) {
        if (d == 0)
            return needed + 2;
        ++needed;
        if (tree.count(path[d - 1].node) + 1 < kOrder)
            return needed;
    }
}

void give_entry(Tree& tree, const std::int32_t* e, btindex::WordsOut key, int& sequence, btindex::WordsOut data)
{
    std::copy_n(e, tree.nk, key.begin());
    sequence = e[tree.nk];
    std::copy_n(e + tree.nk + 1, tree.nd, data.begin());
}

}  // namespace

void btindex::IBTNEW(int& handle, int nk, int nd, int unique, int /*order*/, int /*unused*/)
{
    handle = 0;
    auto tree = std::make_unique<Tree>();
    tree->nk = std::max(nk, 1);
    tree->nd = std::max(nd, 0);
    tree->unique = unique != 0;
    tree->entry_words = tree->nk + std::max(tree->nd, 1) + 1;
    std::vector<int> ids;
    if (!take_nodes(*tree, 1, ids))
        return;
    tree->root = ids.front();
    init_node(*tree, tree->root, 1);

    State& s = the_state;
    auto slot = std::find(s.trees.begin(), s.trees.end(), nullptr);
    if (slot == s.trees.end()) {
        s.trees.push_back(std::move(tree));
        handle = static_cast<int>(s.trees.size());
    } else {
        *slot = std::move(tree);
        handle = static_cast<int>(slot - s.trees.begin()) + 1;
    }
}

void btindex::IBTDEL(int& handle)
{
    if (handle == 0)
        return;
    if (tree_of(handle) != nullptr)
        the_state.trees[static_cast<std::size_t>(handle) - 1].reset();
    the_state.cursor.valid = false;
    handle = 0;
}

void btindex::IBTINS(int handle, Words key, Words data, int& flag)
{
    Tree& tree = checked_tree(handle, "IBTINS");
    for (;;) {
        int found = 0;
        const int position = search(tree, key, tree.unique ? 0 : -1, found);
        if (tree.unique && found != 0) {
            flag = 0;
            return;
        }
        flag = 1;
        const Step leaf = the_state.path.back();
        if (leaf.count < kOrder) {
            const std::int32_t* before = predecessor(tree);
            int sequence = 1;
            if (before != nullptr && std::equal(before, before + tree.nk, key.begin()))
                sequence = before[tree.nk] + 1;
            std::int32_t* e = open_gap(tree, leaf.node, position);
            std::copy_n(key.begin(), tree.nk, e);
            tree.sequence(e) = sequence;
            std::fill_n(tree.data(e), std::max(tree.nd, 1), 0);
            std::copy_n(data.begin(), tree.nd, tree.data(e));
            if (position == 0)
                renew_separators(tree, the_state.path.size() - 1);
            ++tree.changes;
            return;
        }
        std::vector<int> spare;
        if (!take_nodes(tree, nodes_for_split(tree), spare)) {
            zantip::MSGPUT("NOT ENOUGH MEMORY TO ADD AN ENTRY TO A B-TREE INDEX");
            zantip::SYSERR("IBTINS");
        }
        split(tree, the_state.path.size() - 1, spare);
        assert(spare.empty() && "a split uses every node taken for it");
        ++tree.changes;
    }
}

void btindex::IBTGET(int handle, Words key, int& sequence, WordsOut data, int& found)
{
    Tree& tree = checked_tree(handle, "IBTGET");
    if (sequence < 0)
        sequence = 0;
    const int position = search(tree, key, sequence, found);
    if (found == 0)
        return;
    const std::int32_t* e = tree.entry(the_state.path.back().node, position);
    sequence = e[tree.nk];
    std::copy_n(e + tree.nk + 1, tree.nd, data.begin());
}

void btindex::IBTFST(int handle, WordsOut key, int& sequence, WordsOut data, int& found)
{
    Tree& tree = checked_tree(handle, "IBTFST");
    std::fill_n(key.begin(), tree.nk, jurvak::INTMIN());
    sequence = 0;
    IBTNXT(handle, key, sequence, data, found);
}

void btindex::IBTNXT(int handle, WordsOut key, int& sequence, WordsOut data, int& found)
{
    Tree& tree = checked_tree(handle, "IBTNXT");
    State& s = the_state;
    if (sequence < 0)
        sequence = 0;
    found = 0;
    bool resumed = false;
    if (s.cursor.valid && s.cursor.handle == handle && s.cursor.changes == tree.changes) {
        const Step& leaf = s.path.back();
        const std::int32_t* e = tree.entry(leaf.node, leaf.position);
        resumed = e[tree.nk] == sequence && std::equal(e, e + tree.nk, key.begin());
    }
    if (!resumed) {
        int matched = 0;
        search(tree, key, sequence, matched);
    }
    s.cursor.valid = false;
    if (!step_forward(tree))
        return;
    const Step& leaf = s.path.back();
    give_entry(tree, tree.entry(leaf.node, leaf.position), key, sequence, data);
    found = 1;
    s.cursor = {true, handle, tree.changes};
}

void btindex::IBTREM(int handle, Words key, int sequence)
{
    Tree& tree = checked_tree(handle, "IBTREM");
    State& s = the_state;
    int found = 0;
    const int position = search(tree, key, sequence, found);
    if (found == 0)
        return;
    ++tree.changes;
    std::size_t depth = s.path.size() - 1;
    int removed = position;
    for (;;) {
        const int id = s.path[depth].node;
        if (tree.count(id) > 1 || depth == 0) {
            if (tree.level(id) > 1 && removed == 1 && tree.count(id) > 1) {
                // Entry 1 is never compared: it keeps its words and takes
                // the child of entry 2.
                tree.child(tree.entry(id, 1)) = tree.child(tree.entry(id, 2));
                close_gap(tree, id, 2);
            } else {
                close_gap(tree, id, removed);
            }
            if (tree.count(id) == 0) {  // the root emptied: an empty leaf
                tree.node(id)[kLevel] = 1;
                return;
            }
            if (removed == 1 && tree.level(id) == 1 && depth > 0)
                renew_separators(tree, depth);
            return;
        }
        // The node empties: free it and remove its entry from the parent.
        free_node(tree, id);
        --depth;
        removed = s.path[depth].position;
    }
}

void btindex::IBTSRC(int handle, Words key, int sequence, int& node, int& position, int& found)
{
    Tree& tree = checked_tree(handle, "IBTSRC");
    position = search(tree, key, sequence, found);
    node = the_state.path.back().node;
}

void btindex::IBTCMP(Words entry_key, int entry_sequence, Words key, int sequence, int nk, int& result)
{
    result = compare(entry_key.data(), entry_sequence, key, sequence, nk);
}

void btindex::reset_for_tests() { the_state = State{}; }
