// AVL trees, instance trees and two-way lists, built from instance words.
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "foundation/messages/zantip.h"
#include "store/state.h"

namespace {

constexpr int kHandleOffset = 8;

// No balanced tree of 32-bit pointers is deeper; a walk that goes further
// runs round a loop of damaged links.
constexpr int kMostLevels = 64;

// Node data words.
constexpr int kParent = 0;
constexpr int kSide = 1;
constexpr int kLeft = 2;
constexpr int kRight = 3;
constexpr int kLeftHeight = 4;
constexpr int kRightHeight = 5;
constexpr int kKeyLength = 6;
constexpr int kDataCount = 7;
constexpr int kKey = 8;

int child_word(int side) { return side < 0 ? kLeft : kRight; }
int height_word(int side) { return side < 0 ? kLeftHeight : kRightHeight; }

[[noreturn]] void avl_stop(std::string_view routine, int code)
{
    dorvel::AVLMSG(code);
    zantip::SYSERR(routine);
}

// Counts the levels of a walk through a tree; damaged links that lead round
// in a loop stop the run instead of walking for ever.
class LevelGuard {
public:
    LevelGuard(std::string_view routine, int most) : routine_(routine), left_(most) {}
    void step()
    {
        if (--left_ < 0)
            avl_stop(routine_, -6);
    }

private:
    std::string_view routine_;
    int left_;
};

// Data word i of an instance whose data words BUFDAT put at a pool index.
std::int32_t& data_word(int index, int length, int i)
{
    if (length >= 0 && i >= length) {
        dorvel::FPGMSG(-1);
        zantip::SYSERR("BUFDAT");
    }
    return dorvel::indexed_word(index + i);
}

// Data word i of an instance, found afresh on every access so that no pool
// index outlives a record read.
std::int32_t get(int type, int pointer, int i)
{
    int index = 0;
    int length = 0;
    dorvel::BUFDAT(type, pointer, index, length);
    return data_word(index, length, i);
}

void set(int type, int pointer, int i, std::int32_t value)
{
    int index = 0;
    int length = 0;
    dorvel::BUFDAT(type, pointer, index, length);
    data_word(index, length, i) = value;
    dorvel::CNGBUF(index + i, 1);
}

// The instances one routine reaches, each found and checked by BUFDAT once,
// the type looked up once for them all:
// an insertion, a rotation or a list splice meets the same few instances
// again and again. A found instance is used again only while its buffer
// still holds its record, so a record read in between sends it back to
// BUFDAT; the routines that use this neither make, delete nor move an
// instance while it lives. An insertion starts from the instances a tree
// tail kept from the one before.
class Instances {
public:
    explicit Instances(int type) : type_(type) {}

    std::int32_t get(int pointer, int i) { return word(pointer, i); }
    void set(int pointer, int i, std::int32_t value)
    {
        const Found& at = find(pointer);
        data_word(at.index, at.length, i) = value;
        dorvel::mark_changed_words(at.index + i, 1);
    }
    // The pool index and length BUFDAT gave; valid until the next look-up.
    void locate(int pointer, int& index, int& length)
    {
        const Found& at = find(pointer);
        index = at.index;
        length = at.length;
    }
    const dorvel::FoundInstances& found() const { return table_; }
    void adopt(const dorvel::FoundInstances& kept) { table_ = kept; }

private:
    using Found = dorvel::FoundInstances::Found;

    std::int32_t& word(int pointer, int i)
    {
        const Found& at = find(pointer);
        return data_word(at.index, at.length, i);
    }

    const Found& find(int pointer)
    {
        dorvel::FoundInstances& t = table_;
        // The instance reached last first, then the one before it: their
        // words mostly come in a row, or by turns, as a rotation reads them.
        if (t.pointers[t.last] == pointer && t.count > 0)
            return current(pointer, t.found[t.last]);
        if (t.pointers[t.before] == pointer && t.count > 0) {
            std::swap(t.last, t.before);
            return current(pointer, t.found[t.last]);
        }
        t.before = t.last;
        bool known = false;
        t.last = t.place(pointer, known);
        return known ? current(pointer, t.found[t.last]) : refind(pointer, t.found[t.last]);
    }

    // A found instance, found again when its buffer holds another record now.
    const Found& current(int pointer, Found& at)
    {
        const dorvel::Buffer& b = dorvel::buffer_info(buffer_of(at.index));
        if (b.record == at.record && b.unit == at.unit)
            return at;
        return refind(pointer, at);
    }

    [[gnu::noinline]] const Found& refind(int pointer, Found& at)
    {
        if (!dorvel::quick_instance_data(type_, pointer, at.index, at.length))
            find_checked(pointer, at);
        const dorvel::Buffer& b = dorvel::buffer_info(buffer_of(at.index));
        at.unit = b.unit;
        at.record = b.record;
        return at;
    }

    // BUFDAT's checks on the type, looked up once, and the instance.
    void find_checked(int pointer, Found& at)
    {
        if (!view_) {
            int ierr = 0;
            view_ = dorvel::type_view("BUFDAT", type_, ierr);
            if (ierr != 0)
                dorvel::fail("BUFDAT", dorvel::kNoCurrentDirectory);  // said already
        }
        dorvel::instance_data(*view_, pointer, at.index, at.length);
    }

    static int buffer_of(int index) { return (index - 1) / dorvel::kWordsPerRecord + 1; }

    int type_;
    std::optional<dorvel::TypeView> view_;  // the type as BUFDAT finds it, taken once
    dorvel::FoundInstances table_;
};

// The instances a tree tail of the type in the current directory keeps,
// whatever its root, or none.
dorvel::FoundInstances* kept_instances(int type)
{
    dorvel::State& s = dorvel::state();
    std::optional<dorvel::TreeTail>& tail = s.tree_tail;
    if (!tail || s.current <= 0 || tail->type != type)
        return nullptr;
    const dorvel::Buffer& directory = dorvel::buffer_info(s.current);
    if (tail->unit != directory.unit || tail->directory != directory.record)
        return nullptr;
    return &tail->instances;
}

// Puts an instance just made among those kept, where its words are as
// new_instance handed them back: BUFDAT would find them there.
void remember_instance(dorvel::FoundInstances& kept, const dorvel::NewInstance& made)
{
    bool known = false;
    kept.found[kept.place(made.pointer, known)] = {made.index, made.length, made.unit, made.record};
}

// A node's key words, copied out of the pool, where a later look-up may
// put another record in their place; short keys need no memory of their own.
class KeyWords {
public:
    KeyWords(const std::int32_t* words, int n) : size_(static_cast<std::size_t>(n))
    {
        if (size_ > held_.size())
            more_.assign(words, words + n);
        else
            std::copy_n(words, n, held_.begin());
    }
    const std::int32_t* data() const { return size_ > held_.size() ? more_.data() : held_.data(); }
    std::size_t size() const { return size_; }
    std::span<const std::int32_t> span() const { return {data(), size_}; }

private:
    std::size_t size_;
    std::array<std::int32_t, 8> held_{};
    std::vector<std::int32_t> more_;
};

// Words of AVL nodes, by handle.
struct Nodes {
    explicit Nodes(int type) : instances(type) {}
    mutable Instances instances;
    std::int32_t operator()(int node, int i) const { return instances.get(node - kHandleOffset, i); }
    void set(int node, int i, std::int32_t value) const { instances.set(node - kHandleOffset, i, value); }
    std::int32_t root(int root) const { return instances.get(root, 0); }
    void set_root(int root, int node) const { instances.set(root, 0, node); }
    KeyWords key(int node) const
    {
        int index = 0;
        int length = 0;
        instances.locate(node - kHandleOffset, index, length);
        const int key_length = dorvel::indexed_word(index + kKeyLength);
        if (key_length < 1 || key_length > length - kKey)
            avl_stop("AVLKEY", -6);
        return KeyWords(&dorvel::indexed_word(index + kKey), key_length);
    }
    int height(int node) const { return 1 + std::max((*this)(node, kLeftHeight), (*this)(node, kRightHeight)); }
};

int compare(const KeyWords& a, const KeyWords& b)
{
    return dorvel::AVLCMP(a.span(), static_cast<int>(a.size()), b.span(), static_cast<int>(b.size()));
}

// A node reached from its parent's child word links back to that parent,
// on that side (the root: to none, side 0). Links that do not were damaged:
// a walk along them would skip nodes without a word, or meet them twice.
void require_linked(const Nodes& nodes, std::string_view routine, int parent, int side, int node)
{
    if (nodes(node, kParent) != parent || nodes(node, kSide) != side)
        avl_stop(routine, -6);
}

// Each step of an in-order walk reaches a larger key: a step that does not
// follows damaged links, and a walk that went on from there could come
// round to the same nodes for ever.
void require_larger_key(const Nodes& nodes, int node, int next)
{
    if (compare(nodes.key(next), nodes.key(node)) <= 0)
        avl_stop("AVLNXT", -6);
}

// AVLBAL on the instances of a routine.
int balance(const Nodes& nodes, int x, int c)
{
    const int o = -c;
    const int child = nodes(x, child_word(c));
    const int x_parent = nodes(x, kParent);
    const int x_side = nodes(x, kSide);
    const auto adopt = [&](int parent, int side, int node) {
        nodes.set(parent, child_word(side), node);
        if (node != -1) {
            nodes.set(node, kParent, parent);
            nodes.set(node, kSide, side);
        }
    };
    if (nodes(x, height_word(c)) == nodes(child, height_word(c)) + 1) {
        const int inner = nodes(child, child_word(o));
        const int inner_height = nodes(child, height_word(o));
        nodes.set(child, kParent, x_parent);
        nodes.set(child, kSide, x_side);
        adopt(x, c, inner);
        adopt(child, o, x);
        nodes.set(x, height_word(c), inner_height);
        nodes.set(child, height_word(o), inner_height + 1);
        return child;
    }
    const int g = nodes(child, child_word(o));
    const int g_c = nodes(g, child_word(c));
    const int g_o = nodes(g, child_word(o));
    const int g_height_c = nodes(g, height_word(c));
    const int g_height_o = nodes(g, height_word(o));
    const int x_height_c = nodes(x, height_word(c));
    nodes.set(g, kParent, x_parent);
    nodes.set(g, kSide, x_side);
    adopt(child, o, g_c);
    adopt(x, c, g_o);
    adopt(g, c, child);
    adopt(g, o, x);
    nodes.set(child, height_word(o), g_height_c);
    nodes.set(x, height_word(c), g_height_o);
    nodes.set(g, kLeftHeight, x_height_c - 1);
    nodes.set(g, kRightHeight, x_height_c - 1);
    return g;
}

// From a node whose subtree changed, up to the root: rebalance where the
// heights differ by two, store each height in the parent.
void rebalance_upward(const Nodes& nodes, int root, int node)
{
    LevelGuard guard("AVLREM", kMostLevels);
    while (node != -1) {
        guard.step();
        const int left = nodes(node, kLeftHeight);
        const int right = nodes(node, kRightHeight);
        if (left - right >= 2)
            node = balance(nodes, node, -1);
        else if (right - left >= 2)
            node = balance(nodes, node, +1);
        const int parent = nodes(node, kParent);
        if (parent == -1) {
            nodes.set_root(root, node);
            return;
        }
        const int side = nodes(node, kSide);
        nodes.set(parent, height_word(side), nodes.height(node));
        nodes.set(parent, child_word(side), node);
        node = parent;
    }
}

// Descends from a node to the first one of the post-order: first children,
// else next siblings, until neither is there.
int first_in_post_order(int type, int child, int sibling, int start, int node)
{
    dorvel::WalkGuard guard(type, "DELSUB");
    for (;;) {
        guard.step();
        const int down = get(type, node, child);
        if (down != -1) {
            node = down;
            continue;
        }
        const int next = node == start ? -1 : get(type, node, sibling);
        if (next == -1)
            return node;
        node = next;
    }
}

[[noreturn]] void damaged_tree(std::string_view routine, int type)
{
    dorvel::FILMSG(dorvel::kBadInstanceList);
    zantip::MSGINT(type);
    dorvel::fatal(routine, dorvel::kBadInstanceList);
}

// A node reached down an instance tree (first child or next sibling) links
// back up to the node it was reached from: a link that does not was
// damaged, and a walk along it would skip nodes or meet them twice.
int linked_down(std::string_view routine, int type, int up, int from, int node)
{
    if (node != -1 && get(type, node, up) != from)
        damaged_tree(routine, type);
    return node;
}

// The climb of GPTPRE and GPTSKP: the next sibling of the nearest ancestor
// that has one. Each back link names the previous sibling or the parent,
// which hold the node as next sibling or first child.
int climb(std::string_view routine, int type, int up, int child, int sibling, int node)
{
    dorvel::WalkGuard guard(type, routine);
    int y = get(type, node, up);
    while (y != -1) {
        guard.step();
        const int next = get(type, y, sibling);
        if (next != node && get(type, y, child) != node)
            damaged_tree(routine, type);
        if (next != node && next != -1)
            return linked_down(routine, type, up, y, next);
        node = y;
        y = get(type, y, up);
    }
    return -1;
}

}  // namespace

// --- AVL trees ----------------------------------------------------------------------

int dorvel::AVLCMP(std::span<const std::int32_t> key1, int length1, std::span<const std::int32_t> key2, int length2)
{
    const int n = std::min(length1, length2);
    for (int i = 0; i < n; ++i) {
        const auto a = key1[static_cast<std::size_t>(i)];
        const auto b = key2[static_cast<std::size_t>(i)];
        if (a != b)
            return a < b ? -1 : 1;
    }
    return length1 == length2 ? 0 : (length1 < length2 ? -1 : 1);
}

void dorvel::AVLTYP(int type, int mode, int& ierr) { NEWTYP(type, mode, 1, 1, 0, 1, 0, 0, ierr); }

void dorvel::NEWAVL(int type, int& root, int& ierr)
{
    root = NEWDAT(type, 1, ierr);
    if (root != kNoPointer)
        set(type, root, 0, -1);
}

void dorvel::AVLNEW(int type, std::span<const std::int32_t> key, int key_length, int data_words, int& node, int& ierr)
{
    node = kNoPointer;
    if (key_length < 1 || static_cast<std::size_t>(key_length) > key.size())
        avl_stop("AVLNEW", -4);
    const NewInstance made = new_instance(type, kKey + key_length + data_words, ierr);
    if (made.pointer == kNoPointer)
        return;
    const std::int32_t head[] = {-1, 0, -1, -1, 0, 0, key_length, data_words};
    put_new_words(type, made, 0, head);
    put_new_words(type, made, kKey, key.first(static_cast<std::size_t>(key_length)));
    node = made.pointer + kHandleOffset;
    // Mostly inserted next, after the largest node of its tree.
    if (FoundInstances* kept = kept_instances(type))
        remember_instance(*kept, made);
}

namespace {

// AVLFND on the instances of a routine; `order` is the last comparison's
// result, the side of `last` where the key belongs when it is not there.
// `rightmost` tells whether every step went right: the key is larger than
// every key of the tree, and `last` holds the largest.
void find_key(const Nodes& nodes, std::span<const std::int32_t> key, int key_length, int& last, int& node, int root,
              int& order, bool& rightmost)
{
    last = -1;
    node = -1;
    order = 0;
    rightmost = true;
    int at = nodes.root(root);
    LevelGuard guard("AVLFND", kMostLevels);
    while (at != -1) {
        guard.step();
        last = at;
        // One look-up per level: the key and the child are read from the
        // node's words before any other instance is reached.
        int index = 0;
        int length = 0;
        nodes.instances.locate(at - kHandleOffset, index, length);
        const int here_length = dorvel::indexed_word(index + kKeyLength);
        if (here_length < 1 || here_length > length - kKey)
            avl_stop("AVLKEY", -6);
        const std::span<const std::int32_t> here(&dorvel::indexed_word(index + kKey),
                                                 static_cast<std::size_t>(here_length));
        order = dorvel::AVLCMP(key, key_length, here, here_length);
        if (order == 0) {
            node = at;
            rightmost = false;
            return;
        }
        rightmost = rightmost && order > 0;
        at = dorvel::indexed_word(index + (order < 0 ? kLeft : kRight));
    }
}

// The tree tail kept of a tree of the current directory, or none.
const dorvel::TreeTail* tree_tail_of(int type, int root)
{
    const dorvel::State& s = dorvel::state();
    const std::optional<dorvel::TreeTail>& tail = s.tree_tail;
    if (!tail || s.current <= 0)
        return nullptr;
    const dorvel::Buffer& directory = dorvel::buffer_info(s.current);
    if (tail->type != type || tail->root != root || tail->unit != directory.unit || tail->directory != directory.record)
        return nullptr;
    return &*tail;
}

void keep_tree_tail(int type, int root, int node, const dorvel::FoundInstances& found)
{
    dorvel::State& s = dorvel::state();
    if (s.current <= 0)
        return;
    const dorvel::Buffer& directory = dorvel::buffer_info(s.current);
    s.tree_tail = dorvel::TreeTail{directory.unit, directory.record, type, root, node, found};
}

// From the parent of a node just put under it, up to the root: the heights
// stored again, and the first subtree whose heights differ by two
// rebalanced.
void settle_after_insert(const Nodes& nodes, int root, int at, int side)
{
    int height = 1;
    LevelGuard guard("AVLINI", kMostLevels);
    for (;;) {
        guard.step();
        const int other = nodes(at, height_word(-side));
        if (other >= height)
            return;
        if (other + 1 == height) {
            const int parent = nodes(at, kParent);
            if (parent == -1)
                return;
            side = nodes(at, kSide);
            ++height;
            nodes.set(parent, height_word(side), height);
            at = parent;
            continue;
        }
        const int top = balance(nodes, at, side);
        const int parent = nodes(top, kParent);
        if (parent == -1)
            nodes.set_root(root, top);
        else
            nodes.set(parent, child_word(compare(nodes.key(top), nodes.key(parent)) < 0 ? -1 : +1), top);
        return;
    }
}

}  // namespace

void dorvel::AVLFND(int type, std::span<const std::int32_t> key, int key_length, int& last, int& node, int root)
{
    int order = 0;
    bool rightmost = false;
    find_key(Nodes(type), key, key_length, last, node, root, order, rightmost);
}

void dorvel::AVLINI(int type, int node, int root, int& ierr)
{
    ierr = 0;
    if (node == -1)
        avl_stop("AVLINI", -1);
    const Nodes nodes(type);
    if (const FoundInstances* kept = kept_instances(type))
        nodes.instances.adopt(*kept);
    const auto key = nodes.key(node);
    int last = -1;
    int found = -1;
    int order = 0;
    bool rightmost = false;
    // Keys mostly come in ascending order: a key above the tree's largest
    // goes under it, where the walk from the root would end. That node
    // still has no right child, or the tree is walked.
    const TreeTail* tail = tree_tail_of(type, root);
    if (tail != nullptr && nodes(tail->node, kRight) != -1) {
        forget_tree_tail();  // not the largest any more: changed by other means
        tail = nullptr;
    }
    if (tail != nullptr && tail->node != node && compare(key, nodes.key(tail->node)) > 0) {
        last = tail->node;
        order = 1;
        rightmost = true;
    } else {
        find_key(nodes, key.span(), static_cast<int>(key.size()), last, found, root, order, rightmost);
    }
    if (found != -1) {
        ierr = kDuplicateKey;
        return;
    }
    if (last == -1) {
        nodes.set_root(root, node);
    } else {
        const int side = order < 0 ? -1 : +1;
        nodes.set(node, kParent, last);
        nodes.set(node, kSide, side);
        nodes.set(last, child_word(side), node);
        nodes.set(last, height_word(side), 1);
        settle_after_insert(nodes, root, last, side);
    }
    // The largest key is the new node's, or as it was.
    if (rightmost)
        keep_tree_tail(type, root, node, nodes.instances.found());
}

int dorvel::AVLBAL(int type, int x, int c)
{
    forget_tree_tail();
    return balance(Nodes(type), x, c);
}

void dorvel::AVLREM(int type, int x, int root)
{
    forget_tree_tail();
    if (x == -1)
        avl_stop("AVLREM", -1);
    if (root == -1)
        avl_stop("AVLREM", -2);
    const Nodes nodes(type);
    const int parent = nodes(x, kParent);
    const int side = nodes(x, kSide);
    const int left = nodes(x, kLeft);
    const int right = nodes(x, kRight);
    int lowest = -1;
    if (left == -1 && right == -1) {
        if (parent == -1) {
            nodes.set_root(root, -1);
        } else {
            nodes.set(parent, child_word(side), -1);
            nodes.set(parent, height_word(side), 0);
            lowest = parent;
        }
    } else {
        // The in-order neighbour in the higher subtree takes X's place.
        const int toward = nodes(x, kRightHeight) >= nodes(x, kLeftHeight) ? +1 : -1;
        int r = nodes(x, child_word(toward));
        LevelGuard guard("AVLREM", kMostLevels);
        for (int next = nodes(r, child_word(-toward)); next != -1; next = nodes(r, child_word(-toward))) {
            guard.step();
            r = next;
        }
        const int q = nodes(r, kParent);
        const int r_side = nodes(r, kSide);
        const int r_child = nodes(r, child_word(toward));
        nodes.set(q, child_word(r_side), r_child);
        nodes.set(q, height_word(r_side), nodes(r, height_word(toward)));
        if (r_child != -1) {
            nodes.set(r_child, kParent, q);
            nodes.set(r_child, kSide, r_side);
        }
        nodes.set(r, kParent, parent);
        nodes.set(r, kSide, side);
        for (int s : {-1, +1}) {
            const int c = nodes(x, child_word(s));
            nodes.set(r, child_word(s), c);
            nodes.set(r, height_word(s), nodes(x, height_word(s)));
            if (c != -1) {
                nodes.set(c, kParent, r);
                nodes.set(c, kSide, s);
            }
        }
        if (parent == -1)
            nodes.set_root(root, r);
        else
            nodes.set(parent, child_word(side), r);
        lowest = q == x ? r : q;
    }
    nodes.set(x, kParent, -1);
    nodes.set(x, kLeft, -1);
    nodes.set(x, kRight, -1);
    nodes.set(x, kSide, 0);
    nodes.set(x, kLeftHeight, 0);
    nodes.set(x, kRightHeight, 0);
    rebalance_upward(nodes, root, lowest);
}

void dorvel::AVLKEY(int type, int node, std::span<std::int32_t> key, int& length)
{
    const KeyWords words = Nodes(type).key(node);
    if (length < static_cast<int>(words.size()) || key.size() < words.size())
        avl_stop("AVLKEY", -4);
    std::copy_n(words.data(), words.size(), key.begin());
    length = static_cast<int>(words.size());
}

void dorvel::AVLDAT(int type, int node, int& index, int& first, int& length)
{
    BUFDAT(type, node - kHandleOffset, index, length);
    const int key_length = indexed_word(index + kKeyLength);
    // A damaged key length would put the data words outside the node.
    if (key_length < 1 || key_length > length - kKey)
        avl_stop("AVLKEY", -6);
    first = kKey + key_length;
}

void dorvel::AVLFST(int type, int& node, int root)
{
    const Nodes nodes(type);
    node = nodes.root(root);
    if (node == -1)
        return;
    require_linked(nodes, "AVLFST", -1, 0, node);
    LevelGuard guard("AVLFST", kMostLevels);
    for (int left = nodes(node, kLeft); left != -1; left = nodes(node, kLeft)) {
        guard.step();
        require_linked(nodes, "AVLFST", node, -1, left);
        node = left;
    }
}

void dorvel::AVLNXT(int type, int node, int& next)
{
    next = -1;
    if (node == -1)
        return;
    const Nodes nodes(type);
    LevelGuard guard("AVLNXT", kMostLevels);
    int at = nodes(node, kRight);
    if (at != -1) {
        require_linked(nodes, "AVLNXT", node, +1, at);
        for (int left = nodes(at, kLeft); left != -1; left = nodes(at, kLeft)) {
            guard.step();
            require_linked(nodes, "AVLNXT", at, -1, left);
            at = left;
        }
        next = at;
        require_larger_key(nodes, node, next);
        return;
    }
    // Up while the node hangs on the right; its parent must hold it there.
    at = node;
    for (int side = nodes(at, kSide); side != 0; side = nodes(at, kSide)) {
        guard.step();
        const int parent = nodes(at, kParent);
        if ((side != -1 && side != +1) || parent == -1 || nodes(parent, child_word(side)) != at)
            avl_stop("AVLNXT", -6);
        if (side == -1) {
            next = parent;
            require_larger_key(nodes, node, next);
            return;
        }
        at = parent;
    }
    // The root: nothing above it.
    if (nodes(at, kParent) != -1)
        avl_stop("AVLNXT", -6);
}

void dorvel::AVLDEL(int type, int& node)
{
    if (node == -1)
        return;
    // Looked up afresh: the instances are deleted on the way.
    const int pointer = node - kHandleOffset;
    if (get(type, pointer, kParent) != -1 || get(type, pointer, kLeft) != -1 || get(type, pointer, kRight) != -1)
        avl_stop("AVLDEL", -3);
    DELDAT(type, pointer);
    node = -1;
}

void dorvel::DELAVL(int type, int& root)
{
    const auto word = [type](int node, int i) { return get(type, node - kHandleOffset, i); };
    int node = get(type, root, 0);
    while (node != -1) {
        const int left = word(node, kLeft);
        if (left != -1) {
            set(type, node - kHandleOffset, kLeft, -1);
            node = left;
            continue;
        }
        const int right = word(node, kRight);
        if (right != -1) {
            set(type, node - kHandleOffset, kRight, -1);
            node = right;
            continue;
        }
        const int parent = word(node, kParent);
        DELDAT(type, node - kHandleOffset);
        node = parent;
    }
    DELDAT(type, root);
    root = -1;
}

// --- Instance trees ---------------------------------------------------------------------

int dorvel::GPTPRE(int type, int up, int child, int sibling, int node)
{
    const int down = get(type, node, child);
    if (down != -1)
        return linked_down("GPTPRE", type, up, node, down);
    const int next = get(type, node, sibling);
    if (next != -1)
        return linked_down("GPTPRE", type, up, node, next);
    return climb("GPTPRE", type, up, child, sibling, node);
}

int dorvel::GPTSKP(int type, int up, int child, int sibling, int node)
{
    const int next = get(type, node, sibling);
    if (next != -1)
        return linked_down("GPTSKP", type, up, node, next);
    return climb("GPTSKP", type, up, child, sibling, node);
}

int dorvel::PSTNXT(int type, int up, int child, int sibling, int start, int node)
{
    if (node == start)
        return -1;
    const int y = get(type, node, up);
    const int next = get(type, y, sibling);
    if (next == node || next == -1)
        return y;
    return first_in_post_order(type, child, sibling, start, next);
}

void dorvel::DELSUB(int type, int up, int child, int sibling, int node)
{
    int at = first_in_post_order(type, child, sibling, node, node);
    while (at != -1) {
        const int next = PSTNXT(type, up, child, sibling, node, at);
        DELDAT(type, at);
        at = next;
    }
}

// --- Two-way lists -------------------------------------------------------------------

void dorvel::INSTWL(int type, int next, int previous, int element, int added)
{
    Instances list(type);
    const int following = list.get(element, next);
    if (following != -1 && list.get(following, previous) != element) {
        FAXMSG(-1);
        zantip::SYSERR("INSTWL");
    }
    if (list.get(added, next) != -1 || list.get(added, previous) != -1) {
        FAXMSG(-2);
        zantip::SYSERR("INSTWL");
    }
    list.set(element, next, added);
    if (following != -1)
        list.set(following, previous, added);
    list.set(added, next, following);
    list.set(added, previous, element);
}

void dorvel::REMTWL(int type, int next, int previous, int element)
{
    Instances list(type);
    const int before = list.get(element, previous);
    const int after = list.get(element, next);
    if ((before != -1 && list.get(before, next) != element) || (after != -1 && list.get(after, previous) != element)) {
        FAXMSG(-1);
        zantip::SYSERR("REMTWL");
    }
    list.set(element, next, -1);
    list.set(element, previous, -1);
    if (before != -1)
        list.set(before, next, after);
    if (after != -1)
        list.set(after, previous, before);
}
