// B-trees kept in data-instances: names, set members, composite data and
// node coordinates are indexed by them. Each node is one data-instance of
// the tree's node data-type; its words are read and written through the
// store, one node at a time, so a pool index is never held across a store
// call that may read another record.

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>

namespace {

using pg::DataType;
using pg::Ptr;
namespace bt = pg::layout::btree;

// Where a node's data words are in the pool; valid until the next store call
// that may read a record.
struct Words {
    int index = 0;
    int length = 0;
};

Words locate(DataType type, Ptr node)
{
    Words w;
    dorvel::BUFDAT(pg::number(type), node.value, w.index, w.length);
    return w;
}

std::int32_t read_word(DataType type, Ptr node, int word)
{
    const Words w = locate(type, node);
    std::int32_t value = 0;
    dorvel::GEINVA(w.index, word, w.length, value);
    return value;
}

void write_word(DataType type, Ptr node, int word, std::int32_t value)
{
    const Words w = locate(type, node);
    dorvel::PUINVA(w.index, word, w.length, value);
}

void read_words(DataType type, Ptr node, int first, std::span<std::int32_t> out)
{
    if (out.empty())
        return;
    const Words w = locate(type, node);
    dorvel::GEINAR(w.index, first, w.length, out, static_cast<int>(out.size()));
}

void write_words(DataType type, Ptr node, int first, std::span<const std::int32_t> in)
{
    if (in.empty())
        return;
    const Words w = locate(type, node);
    dorvel::PUINAR(w.index, first, w.length, in, static_cast<int>(in.size()));
}

pg::BtreeSearch& search() { return pg::state().btree; }

int leaf_entry_words(const pg::BtreeSearch& s) { return s.k + 1 + s.a + s.b; }

int internal_entry_words(const pg::BtreeSearch& s) { return s.k + 2; }

int entry_words(const pg::BtreeSearch& s, int level)
{
    return level == 1 ? leaf_entry_words(s) : internal_entry_words(s);
}

// Word offset of entry p (1-based) in a node.
int entry_offset(int p, int words) { return bt::FirstEntry + (p - 1) * words; }

// A caller's array shorter than the tree's entries asks for words it does
// not have: a programming error, stopped before anything is read or written.
void require_words(std::size_t have, int need, std::string_view what, std::string_view routine)
{
    if (have < static_cast<std::size_t>(need))
        pg::stop_illegal_value(what, static_cast<std::int32_t>(have), routine);
}

// A node whose head cannot belong to the tree being walked: the model file
// is damaged. Stopping here keeps a damaged tree from being walked in circles.
[[noreturn]] void damaged_node(Ptr node, std::string_view routine)
{
    pg::stop_illegal_value("BTNODE", node.value, routine);
}

// Makes a node of the tree's size with the head of `head` (copied from the
// node it is split from), count `count`, no list links, and the entries
// given. Returns the no-pointer value when the store cannot make it.
Ptr make_node(DataType type, std::span<const std::int32_t> head, int count, std::span<const std::int32_t> entries,
              std::string_view routine)
{
    const pg::BtreeSearch& s = search();
    int ierr = 0;
    const int pointer = dorvel::NEWDAT(pg::number(type), bt::node_size(s.k, s.a, s.b), ierr);
    if (pointer == dorvel::kNoPointer || ierr != 0) {
        pg::PGERRX(ierr == 0 ? dorvel::kCreateInstanceFailed : ierr, routine);
        return Ptr::none();
    }
    const Ptr node(pointer);
    std::array<std::int32_t, bt::FirstEntry> words{};
    std::copy_n(head.begin(), bt::FirstEntry, words.begin());
    words[bt::Entries] = count;
    words[bt::Previous] = dorvel::kNoPointer;
    words[bt::Next] = dorvel::kNoPointer;
    write_words(type, node, 0, words);
    write_words(type, node, bt::FirstEntry, entries);
    return node;
}

void link_after(DataType type, Ptr element, Ptr added)
{
    dorvel::INSTWL(pg::number(type), bt::Next, bt::Previous, element.value, added.value);
}

// Position in the parent (path level d - 1) of the entry whose child is the
// node at path level d: the recorded position, stepping back past entries
// that were made after the descent.
int parent_entry(DataType type, int d, std::string_view routine)
{
    const pg::BtreeSearch& s = search();
    const pg::BtreeLevel& parent = s.path[static_cast<std::size_t>(d - 1)];
    const Ptr child = s.path[static_cast<std::size_t>(d)].node;
    const int words = internal_entry_words(s);
    for (int p = parent.position; p >= 1; --p) {
        if (read_word(type, parent.node, entry_offset(p, words) + s.k + 1) == child.value)
            return p;
    }
    zantip::SYSERR(routine);
}

// Inserts `entry` (internal, k + 2 words) into the node at path level d
// right after position `after`.
void insert_internal(DataType type, int d, int after, std::span<const std::int32_t> entry)
{
    pg::BtreeSearch& s = search();
    pg::BtreeLevel& at = s.path[static_cast<std::size_t>(d)];
    const int words = internal_entry_words(s);
    std::vector<std::int32_t>& moved = s.scratch;
    moved.assign(static_cast<std::size_t>((at.count - after) * words), 0);
    read_words(type, at.node, entry_offset(after + 1, words), moved);
    write_words(type, at.node, entry_offset(after + 2, words), moved);
    write_words(type, at.node, entry_offset(after + 1, words), entry);
    ++at.count;
    write_word(type, at.node, bt::Entries, at.count);
}

// Splits the full node at path level d, and its ancestors as they fill.
// Returns false when the store could not make a node; the tree is then as
// it was before the failing split. The path is stale afterwards either way.
bool split(DataType type, Ptr root, int d, std::string_view routine)
{
    pg::BtreeSearch& s = search();
    // An ancestor left full by an earlier failed split must make room first.
    while (d > 0 && s.path[static_cast<std::size_t>(d - 1)].count >= bt::Capacity)
        --d;
    for (;;) {
        pg::BtreeLevel& at = s.path[static_cast<std::size_t>(d)];
        const int n = at.count;
        const int words = entry_words(s, at.level);
        const int h = (n + 1) / 2;

        std::vector<std::int32_t> node(static_cast<std::size_t>(bt::FirstEntry + n * words));
        read_words(type, at.node, 0, node);
        const std::span<const std::int32_t> head(node.data(), bt::FirstEntry);
        const std::span<const std::int32_t> lower(node.data() + bt::FirstEntry, static_cast<std::size_t>(h * words));
        const std::span<const std::int32_t> upper(node.data() + bt::FirstEntry + h * words,
                                                  static_cast<std::size_t>((n - h) * words));
        // The separator of the upper half: its first key and sequence.
        std::vector<std::int32_t> separator(upper.begin(), upper.begin() + s.k + 1);

        if (d == 0) {
            // The root keeps its identity: its entries move into two new
            // nodes and it becomes their parent, one level higher.
            const Ptr a = make_node(type, head, h, lower, routine);
            if (a.is_none())
                return false;
            const Ptr b = make_node(type, head, n - h, upper, routine);
            if (b.is_none()) {
                dorvel::DELDAT(pg::number(type), a.value);
                return false;
            }
            link_after(type, root, a);
            link_after(type, a, b);
            const int internal = internal_entry_words(s);
            std::vector<std::int32_t> entries(static_cast<std::size_t>(2 * internal), pg::kBtreeFirstSeparator);
            entries[static_cast<std::size_t>(s.k + 1)] = a.value;
            std::copy(separator.begin(), separator.end(), entries.begin() + internal);
            entries[static_cast<std::size_t>(internal + s.k + 1)] = b.value;
            const std::array<std::int32_t, 2> level_count = {at.level + 1, 2};
            write_words(type, root, bt::Level, level_count);
            write_words(type, root, bt::FirstEntry, entries);
            return true;
        }

        const Ptr added = make_node(type, head, n - h, upper, routine);
        if (added.is_none())
            return false;
        write_word(type, at.node, bt::Entries, h);
        at.count = h;
        link_after(type, root, added);
        separator.push_back(added.value);
        const int after = parent_entry(type, d, routine);
        insert_internal(type, d - 1, after, separator);
        if (s.path[static_cast<std::size_t>(d - 1)].count < bt::Capacity)
            return true;
        --d;
    }
}

// Insertion shared by PUTBTR (after equal keys) and PNWBTR (only when the
// key is missing).
void insert(DataType type, Ptr root, std::span<const std::int32_t> key, std::span<const std::int32_t> integers,
            std::span<const float> reals, bool unique, std::string_view routine, int& entered,
            std::int32_t* taken = nullptr)
{
    entered = 0;
    const std::int32_t mode = unique ? 0 : -1;
    Ptr leaf;
    int index = 0, length = 0, position = 0, found = 0;
    pg::FNDBTR(type, root, key, mode, leaf, index, length, position, found);
    pg::BtreeSearch& s = search();
    require_words(integers.size(), s.a, "IVAL", routine);
    require_words(reals.size(), s.b, "RVAL", routine);
    if (found != 0)
        return;
    while (s.path.back().count >= bt::Capacity) {
        if (!split(type, root, static_cast<int>(s.path.size()) - 1, routine))
            return;
        pg::FNDBTR(type, root, key, mode, leaf, index, length, position, found);
    }

    const int words = leaf_entry_words(s);
    const int n = s.path.back().count;
    std::vector<std::int32_t>& entry = s.entry;
    entry.assign(static_cast<std::size_t>(words), 0);
    std::copy_n(key.begin(), s.k, entry.begin());
    std::int32_t sequence = 1;
    if (position >= 1) {
        std::vector<std::int32_t>& before = s.probe;
        before.resize(static_cast<std::size_t>(s.k + 1));
        read_words(type, leaf, entry_offset(position, words), before);
        if (std::equal(before.begin(), before.begin() + s.k, entry.begin()))
            sequence = before[static_cast<std::size_t>(s.k)] + 1;
    }
    entry[static_cast<std::size_t>(s.k)] = sequence;
    std::copy_n(integers.begin(), s.a, entry.begin() + s.k + 1);
    for (int i = 0; i < s.b; ++i)
        entry[static_cast<std::size_t>(s.k + 1 + s.a + i)] = std::bit_cast<std::int32_t>(
            reals[static_cast<std::size_t>(i)]);

    std::vector<std::int32_t>& moved = s.scratch;
    moved.assign(static_cast<std::size_t>((n - position) * words), 0);
    read_words(type, leaf, entry_offset(position + 1, words), moved);
    write_words(type, leaf, entry_offset(position + 2, words), moved);
    write_words(type, leaf, entry_offset(position + 1, words), entry);
    write_word(type, leaf, bt::Entries, n + 1);
    s.path.back().count = n + 1;
    entered = 1;
    if (taken != nullptr)
        *taken = sequence;
}

// Removal shared by DELBTR and RMVBTR.
void remove(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t sequence, int& removed)
{
    removed = 0;
    Ptr leaf;
    int index = 0, length = 0, position = 0, found = 0;
    pg::FNDBTR(type, root, key, std::max(sequence, 0), leaf, index, length, position, found);
    if (found == 0)
        return;
    removed = -1;
    pg::BtreeSearch& s = search();
    int d = static_cast<int>(s.path.size()) - 1;
    int p = position;
    // Nodes that empty are unlinked and deleted; their parent loses its entry.
    while (s.path[static_cast<std::size_t>(d)].count == 1) {
        const Ptr node = s.path[static_cast<std::size_t>(d)].node;
        if (d == 0) {
            const std::array<std::int32_t, 2> empty_leaf = {1, 0};
            write_words(type, root, bt::Level, empty_leaf);
            return;
        }
        dorvel::REMTWL(pg::number(type), bt::Next, bt::Previous, node.value);
        dorvel::DELDAT(pg::number(type), node.value);
        --d;
        p = s.path[static_cast<std::size_t>(d)].position;
    }

    pg::BtreeLevel& at = s.path[static_cast<std::size_t>(d)];
    const int words = entry_words(s, at.level);
    const int n = at.count;
    std::vector<std::int32_t> gone(static_cast<std::size_t>(s.k + 1));
    read_words(type, at.node, entry_offset(p, words), gone);
    if (p < n) {
        std::vector<std::int32_t>& moved = s.scratch;
        moved.assign(static_cast<std::size_t>((n - p) * words), 0);
        read_words(type, at.node, entry_offset(p + 1, words), moved);
        write_words(type, at.node, entry_offset(p, words), moved);
    }
    at.count = n - 1;
    write_word(type, at.node, bt::Entries, at.count);
    if (p != 1)
        return;

    // The leftmost node of an internal level keeps its first separator.
    const bool leftmost = std::all_of(s.path.begin(), s.path.begin() + d,
                                      [](const pg::BtreeLevel& l) { return l.position == 1; });
    if (at.level != 1 && leftmost)
        write_words(type, at.node, bt::FirstEntry, gone);

    // Carry the node's new first key and sequence up while it is the first
    // entry of each parent too.
    std::vector<std::int32_t> first(static_cast<std::size_t>(s.k + 1));
    read_words(type, at.node, bt::FirstEntry, first);
    for (int up = d; up > 0; --up) {
        const pg::BtreeLevel& parent = s.path[static_cast<std::size_t>(up - 1)];
        write_words(type, parent.node, entry_offset(parent.position, internal_entry_words(s)), first);
        if (parent.position != 1)
            break;
    }
}

}  // namespace

int pg::CMPBTR(std::span<const std::int32_t> key, std::int32_t mode, std::span<const std::int32_t> entry)
{
    const std::size_t k = entry.size() - 1;
    for (std::size_t i = 0; i < k; ++i) {
        if (key[i] != entry[i])
            return key[i] < entry[i] ? -1 : 1;
    }
    const std::int32_t sequence = entry[k];
    if (mode == 0)
        return 0;
    if (mode == -1)
        return 1;
    if (mode < 0)
        return -1;
    if (mode == sequence)
        return 0;
    return mode > sequence ? 1 : -1;
}

void pg::FNDBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t mode, Ptr& leaf, int& index,
                int& length, int& position, int& found)
{
    BtreeSearch& s = search();
    s.path.clear();
    found = 0;
    position = 0;
    Ptr node = root;
    int expected_level = 0;  // any at the root
    std::vector<std::int32_t>& probe = s.probe;
    for (;;) {
        const Words w = locate(type, node);
        std::array<std::int32_t, bt::FirstEntry> head{};
        dorvel::GEINAR(w.index, 0, w.length, head, bt::FirstEntry);
        const int level = head[bt::Level];
        const int n = head[bt::Entries];
        if (s.path.empty()) {
            s.k = head[bt::KeyWords];
            s.a = head[bt::IntegerWords];
            s.b = head[bt::RealWords];
            if (s.k < 1 || s.a < 0 || s.b < 0 || w.length < bt::node_size(s.k, s.a, s.b))
                damaged_node(node, "FNDBTR");
            require_words(key.size(), s.k, "KEY", "FNDBTR");
            probe.resize(static_cast<std::size_t>(s.k + 1));
        }
        if (level < 1 || n < 0 || n > bt::Capacity || (expected_level != 0 && level != expected_level))
            damaged_node(node, "FNDBTR");
        s.path.push_back({node, n, 0, level});
        if (n == 0) {
            leaf = node;
            index = w.index;
            length = w.length;
            return;
        }
        const int words = entry_words(s, level);
        // The node's entries in one read: a search compares about five of
        // them and reads a child pointer, each a checked read otherwise.
        // Words beyond the instance are read as before, one by one, where
        // the checked read stops the run.
        const int held = std::min(entry_offset(n + 1, words), w.length);
        std::vector<std::int32_t>& entries = s.node;
        entries.resize(static_cast<std::size_t>(held));
        dorvel::GEINAR(w.index, 0, w.length, entries, held);
        auto compare = [&](int p) {
            const int at = entry_offset(p, words);
            if (at + s.k + 1 <= held)
                return CMPBTR(key, mode,
                              std::span<const std::int32_t>(entries).subspan(static_cast<std::size_t>(at),
                                                                             static_cast<std::size_t>(s.k + 1)));
            dorvel::GEINAR(w.index, at, w.length, probe, s.k + 1);
            return CMPBTR(key, mode, probe);
        };
        // The last entry that does not compare greater; entry 1 is never
        // tested, so a key below every entry gives 1.
        int low = 1;
        int high = n + 1;
        while (low < high - 1) {
            const int mid = (low + high) / 2;
            if (compare(mid) == -1)
                high = mid;
            else
                low = mid;
        }
        if (level != 1) {
            const int at = entry_offset(low, words) + s.k + 1;
            std::int32_t child = 0;
            if (at < held)
                child = entries[static_cast<std::size_t>(at)];
            else
                dorvel::GEINVA(w.index, at, w.length, child);
            s.path.back().position = low;
            node = Ptr(child);
            expected_level = level - 1;
            continue;
        }
        const int c = compare(low);
        if (c == 0) {
            found = 1;
            position = low;
        } else {
            position = c < 0 ? low - 1 : low;
        }
        s.path.back().position = position;
        leaf = node;
        index = w.index;
        length = w.length;
        return;
    }
}

bool pg::put_btree_entry(DataType type, Ptr root, std::span<const std::int32_t> key,
                         std::span<const std::int32_t> integers, std::span<const float> reals, std::int32_t* sequence)
{
    int entered = 0;
    insert(type, root, key, integers, reals, false, "PUTBTR", entered, sequence);
    return entered == 1;
}

void pg::PUTBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::span<const std::int32_t> integers,
                std::span<const float> reals)
{
    put_btree_entry(type, root, key, integers, reals);
}

void pg::PNWBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::span<const std::int32_t> integers,
                std::span<const float> reals, int& entered)
{
    insert(type, root, key, integers, reals, true, "PNWBTR", entered);
}

void pg::GETBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t& sequence,
                std::span<std::int32_t> integers, std::span<float> reals, int& found)
{
    Ptr leaf;
    int index = 0, length = 0, position = 0;
    FNDBTR(type, root, key, std::max(sequence, 0), leaf, index, length, position, found);
    if (found == 0)
        return;
    const BtreeSearch& s = search();
    require_words(integers.size(), s.a, "IVAL", "GETBTR");
    require_words(reals.size(), s.b, "RVAL", "GETBTR");
    const int offset = entry_offset(position, leaf_entry_words(s));
    dorvel::GEINVA(index, offset + s.k, length, sequence);
    if (s.a > 0)
        dorvel::GEINAR(index, offset + s.k + 1, length, integers, s.a);
    for (int i = 0; i < s.b; ++i) {
        std::int32_t bits = 0;
        dorvel::GEINVA(index, offset + s.k + 1 + s.a + i, length, bits);
        reals[static_cast<std::size_t>(i)] = std::bit_cast<float>(bits);
    }
}

void pg::DELBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t sequence)
{
    int removed = 0;
    remove(type, root, key, sequence, removed);
}

void pg::RMVBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t sequence, int& removed)
{
    remove(type, root, key, sequence, removed);
}

void pg::NXTBTR(DataType type, Ptr root, std::span<const std::int32_t> key, std::int32_t& sequence,
                std::span<std::int32_t> next_key, int& found)
{
    Ptr leaf;
    int index = 0, length = 0, position = 0;
    FNDBTR(type, root, key, sequence, leaf, index, length, position, found);
    found = 0;
    BtreeSearch& s = search();
    require_words(next_key.size(), s.k, "KEY", "NXTBTR");
    int d = static_cast<int>(s.path.size()) - 1;
    Ptr node = leaf;
    int p = position + 1;
    if (p > s.path.back().count) {
        // Up to the first level that can advance, then down its first entries.
        do {
            --d;
        } while (d >= 0 && s.path[static_cast<std::size_t>(d)].position >= s.path[static_cast<std::size_t>(d)].count);
        if (d < 0)
            return;
        const BtreeLevel& at = s.path[static_cast<std::size_t>(d)];
        const int words = internal_entry_words(s);
        node = Ptr(read_word(type, at.node, entry_offset(at.position + 1, words) + s.k + 1));
        for (int level = at.level - 1; level > 1; --level)
            node = Ptr(read_word(type, node, bt::FirstEntry + s.k + 1));
        p = 1;
        if (read_word(type, node, bt::Entries) < 1)
            damaged_node(node, "NXTBTR");
    }
    std::vector<std::int32_t> entry(static_cast<std::size_t>(s.k + 1));
    read_words(type, node, entry_offset(p, leaf_entry_words(s)), entry);
    // The entry after lies after the one asked for, whatever the sequence
    // mode: a walk from entry to entry through a damaged tree that stepped
    // back, or stood still, could go on for ever.
    if (CMPBTR(key, sequence, entry) >= 0)
        damaged_node(node, "NXTBTR");
    std::copy_n(entry.begin(), s.k, next_key.begin());
    sequence = entry[static_cast<std::size_t>(s.k)];
    found = 1;
}

void pg::CLRBTR(DataType type, Ptr root)
{
    const std::array<std::int32_t, 2> empty_leaf = {1, 0};
    write_words(type, root, bt::Level, empty_leaf);
    for (;;) {
        const std::int32_t next = read_word(type, root, bt::Next);
        if (next == dorvel::kNoPointer)
            return;
        dorvel::REMTWL(number(type), bt::Next, bt::Previous, next);
        dorvel::DELDAT(number(type), next);
    }
}

void pg::KILBTR(DataType type, Ptr root)
{
    CLRBTR(type, root);
    dorvel::DELDAT(number(type), root.value);
}
