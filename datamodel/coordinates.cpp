// The node-coordinate search: each superelement's nodes are entered in a
// B-tree (data-type 14, k = 1, a = 1: the node) under a key made from their
// distance to a reference point, so that the nodes near a point are found
// by looking at three keys instead of every node.
//
// Keys are computed in 32-bit reals, so the same coordinates give the same
// key in every build (the module is compiled without contraction of
// floating-point expressions).
//
// Beside each tree that is in step lies an in-memory index of the same
// entries (datamodel/coordinate_index.h), which answers the searches: it
// gives the nodes the tree search gives, in the same order, without testing
// every node whose key lies in the range.

#include "datamodel/coordinate_index.h"
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using pg::CoordinateIndex;
using pg::DataType;
using pg::Ptr;
using pg::Xyz;

constexpr DataType kCoordinates = DataType::NodeCoordinateBtree;

// The reference point lies at (31.4 t, 0, 0); keys already in model files
// were made with this factor.
constexpr float kReferenceFactor = 31.4f;

// Tolerances below the floor key with the floor: a tolerance of 0 (exact
// matching) must not divide by zero.
float key_tolerance(float tolerance)
{
    return tolerance >= pg::kCoordinateKeyFloor ? tolerance : pg::kCoordinateKeyFloor;
}

// Truncation toward zero that saturates instead of overflowing, so that
// coordinates far beyond the tolerance share the highest key.
std::int32_t saturated(float quotient)
{
    if (!(quotient < 2147483648.0f))
        return pg::kCoordinateKeyMax;
    if (quotient < -2147483648.0f)
        return -pg::kCoordinateKeyMax;
    return std::min(static_cast<std::int32_t>(quotient), pg::kCoordinateKeyMax);
}

float distance(const Xyz& a, const Xyz& b) { return pg::coordinate_distance(a, b); }

struct KeyRange {
    std::int32_t key;
    std::int32_t low;
    std::int32_t high;
};

KeyRange key_range(const Xyz& xyz, float tolerance)
{
    const float t = key_tolerance(tolerance);
    const float r = distance(xyz, Xyz{kReferenceFactor * t, 0.0f, 0.0f});
    const std::int32_t key = saturated(r / t);
    return {key, std::max(key - 1, saturated((r - t) / t)), std::min(key + 1, saturated((r + t) / t))};
}

Ptr tree_root()
{
    Ptr root;
    pg::GNBTRT(root);
    return root;
}

int current_directory() { return pg::state().current_directory; }

// The current directory's tree when it holds every node under the keys of
// this tolerance, else null.
pg::State::CoordinateTree* tree_in_step(float tolerance)
{
    auto& trees = pg::state().coordinate_trees;
    const auto it = trees.find(current_directory());
    return it != trees.end() && it->second.unit == pg::state().unit && it->second.tolerance == tolerance ? &it->second
                                                                                                         : nullptr;
}

bool in_step(float tolerance) { return tree_in_step(tolerance) != nullptr; }

// The index of the current directory's tree when that tree is in step.
CoordinateIndex* index_in_step(float tolerance)
{
    pg::State::CoordinateTree* tree = tree_in_step(tolerance);
    return tree != nullptr && tree->index ? &*tree->index : nullptr;
}

void mark_out_of_step() { pg::state().coordinate_trees.erase(current_directory()); }

// Enters a node in the tree and in its index; false when the tree could
// not take it (directory full).
bool enter(Ptr root, Ptr node, const Xyz& xyz, float tolerance, CoordinateIndex* index)
{
    const std::int32_t key = key_range(xyz, tolerance).key;
    std::int32_t sequence = 0;
    if (!pg::put_btree_entry(kCoordinates, root, std::span(&key, 1), std::span(&node.value, 1), {}, &sequence))
        return false;
    if (index != nullptr)
        index->enter({node.value, key, sequence, xyz});
    return true;
}

// Empties the current directory's tree and enters every node in address
// order.
void rebuild(float tolerance)
{
    const Ptr root = tree_root();
    pg::CLRBTR(kCoordinates, root);
    // The index is sized from the tolerance; one that is not a finite number
    // is searched in the tree alone.
    std::optional<CoordinateIndex> index;
    if (std::isfinite(tolerance))
        index.emplace(key_tolerance(tolerance), pg::layout::node::Size + 1);
    Ptr node;
    bool whole = true;
    for (pg::GFSNOD(node); !node.is_none(); pg::GNXNOD(node, node)) {
        Xyz xyz{};
        pg::GNODXZ(node, xyz);
        whole = enter(root, node, xyz, tolerance, index ? &*index : nullptr) && whole;
    }
    // A tree that could not take every node is not trusted: it is built
    // again before the next search.
    if (whole)
        pg::state().coordinate_trees[current_directory()] = {pg::state().unit, tolerance, std::move(index)};
    else
        mark_out_of_step();
}

void require_switch(std::string_view routine)
{
    if (pg::PRGSWT(1))
        return;
    pg::SPGMSG(-19);
    zantip::SYSERR(routine);
}

// Steps a search cursor past the entry it stands on.
void advance(std::int32_t& key, std::int32_t& sequence)
{
    if (--sequence <= 0) {
        sequence = 0;
        --key;
    }
}

// Removes the node's entry, found by a search at its coordinates; a tree
// that does not have it there is searched whole. The index names the same
// entry without either search.
void remove_entry(Ptr node, float tolerance)
{
    Xyz xyz{};
    pg::GNODXZ(node, xyz);
    const KeyRange range = key_range(xyz, tolerance);
    if (CoordinateIndex* index = index_in_step(tolerance)) {
        CoordinateIndex::Entry entry;
        if (!index->entry_to_remove(node.value, xyz, range.low, range.high, tolerance, entry))
            return;
        pg::DELBTR(kCoordinates, tree_root(), std::span(&entry.key, 1), entry.sequence);
        index->remove(node.value, entry.key, entry.sequence);
        return;
    }
    std::int32_t key = range.high;
    std::int32_t sequence = 0;
    Ptr found;
    float d = 0;
    for (pg::GIPNCN(xyz, key, range.low, range.high, sequence, d, found); !found.is_none() && found != node;
         pg::GIPNCN(xyz, key, range.low, range.high, sequence, d, found))
        advance(key, sequence);
    const Ptr root = tree_root();
    if (found == node) {
        pg::DELBTR(kCoordinates, root, std::span(&key, 1), sequence);
        return;
    }
    std::int32_t at = std::numeric_limits<std::int32_t>::min();
    std::int32_t seq = -2;
    for (;;) {
        std::int32_t next = 0;
        int more = 0;
        pg::NXTBTR(kCoordinates, root, std::span(&at, 1), seq, std::span(&next, 1), more);
        if (more == 0)
            return;
        at = next;
        std::int32_t entry_sequence = seq;
        std::int32_t held = 0;
        int got = 0;
        pg::GETBTR(kCoordinates, root, std::span(&at, 1), entry_sequence, std::span(&held, 1), {}, got);
        if (got != 0 && held == node.value) {
            pg::DELBTR(kCoordinates, root, std::span(&at, 1), seq);
            return;
        }
    }
}

}  // namespace

void pg::coordinate_entered(Ptr node, const Xyz& xyz)
{
    if (!PRGSWT(1))
        return;
    if (state().coordinate_flag != 1) {
        mark_out_of_step();
        return;
    }
    const float tolerance = NODTOL();
    if (in_step(tolerance) && !enter(tree_root(), node, xyz, tolerance, index_in_step(tolerance)))
        mark_out_of_step();
}

void pg::coordinate_removed(Ptr node)
{
    if (!PRGSWT(1))
        return;
    if (state().coordinate_flag != 1) {
        mark_out_of_step();
        return;
    }
    const float tolerance = NODTOL();
    if (in_step(tolerance))
        remove_entry(node, tolerance);
}

float pg::NODTOL()
{
    float tolerance = 0;
    zantip::GETR(201, tolerance);
    return tolerance;
}

void pg::NODDST(int flag)
{
    require_switch("NODDST");
    state().coordinate_flag = flag;
    if (flag != 1)
        return;
    // Nodes may have changed while the flag was off: a tree that is not
    // known to be in step is rebuilt, so that it never names deleted nodes.
    const float tolerance = NODTOL();
    if (!in_step(tolerance))
        rebuild(tolerance);
}

void pg::expect_nodes(std::size_t more)
{
    if (!PRGSWT(1) || state().coordinate_flag != 1)
        return;
    if (CoordinateIndex* index = index_in_step(NODTOL()))
        index->reserve(more);
}

void pg::BLDNBT()
{
    if (!PRGSWT(1))
        return;
    state().coordinate_flag = 1;
    rebuild(NODTOL());
}

void pg::GNBTRT(Ptr& root)
{
    // Made first in every superelement directory, the root is the first
    // instance of the data-type in address order.
    root = Ptr(dorvel::GPTNXT(number(kCoordinates), 1));
    state().coordinate_root = root;
}

void pg::GIPNCO(const Xyz& xyz, Ptr& node, float& distance, std::int32_t& key, std::int32_t& low, std::int32_t& high,
                std::int32_t& sequence)
{
    require_switch("GIPNCO");
    const float tolerance = NODTOL();
    if (!in_step(tolerance))
        rebuild(tolerance);
    const KeyRange range = key_range(xyz, tolerance);
    key = range.high;
    low = range.low;
    high = range.high;
    sequence = 0;
    GIPNCN(xyz, key, low, high, sequence, distance, node);
}

void pg::GIPNCN(const Xyz& xyz, std::int32_t& key, std::int32_t low, std::int32_t, std::int32_t& sequence,
                float& distance, Ptr& node)
{
    const float tolerance = NODTOL();
    if (CoordinateIndex* index = index_in_step(tolerance)) {
        if (key < low) {
            node = Ptr::none();
            return;
        }
        CoordinateIndex::Entry entry;
        if (index->next(xyz, tolerance, low, key, sequence, entry)) {
            key = entry.key;
            sequence = entry.sequence;
            distance = ::distance(xyz, entry.xyz);
            node = Ptr(entry.node);
            return;
        }
        // Where the tree search leaves its cursor: below the lowest key.
        key = low > std::numeric_limits<std::int32_t>::min() ? low - 1 : low;
        sequence = 0;
        node = Ptr::none();
        return;
    }
    while (key >= low) {
        const Ptr root = tree_root();
        std::int32_t held = 0;
        int found = 0;
        GETBTR(kCoordinates, root, std::span(&key, 1), sequence, std::span(&held, 1), {}, found);
        if (found == 0) {
            if (--sequence < 1) {
                sequence = 0;
                --key;
            }
            continue;
        }
        Xyz at{};
        GNODXZ(Ptr(held), at);
        const float d = ::distance(xyz, at);
        if (d <= tolerance) {
            distance = d;
            node = Ptr(held);
            return;
        }
        advance(key, sequence);
    }
    node = Ptr::none();
}
