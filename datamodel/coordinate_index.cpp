// The in-memory index beside the node-coordinate tree.
#include "datamodel/coordinate_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

using pg::CoordinateIndex;

// Cell numbers stop here: far points share the outermost cells, and the
// clamp keeps neighbouring points in neighbouring cells.
constexpr double kCellLimit = 1099511627776.0;  // 2^40

// Cursor order: descending key, then descending sequence.
bool before(const CoordinateIndex::Entry& a, const CoordinateIndex::Entry& b)
{
    return a.key != b.key ? a.key > b.key : a.sequence > b.sequence;
}

bool finite(const CoordinateIndex::Point& xyz)
{
    return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

}  // namespace

pg::CoordinateIndex::CoordinateIndex(float cell) : cell_(cell) {}

std::int64_t pg::CoordinateIndex::cell_of(double v) const
{
    const double q = std::floor(v / cell_);
    return static_cast<std::int64_t>(std::clamp(q, -kCellLimit, kCellLimit));
}

bool pg::CoordinateIndex::cell_of(const Point& xyz, Cell& cell) const
{
    // A point with an infinite or undefined coordinate is within no
    // tolerance of anything: it is kept out of the grid.
    if (!finite(xyz))
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        cell[i] = cell_of(static_cast<double>(xyz[i]));
    return true;
}

std::int32_t pg::CoordinateIndex::enter(std::int32_t node, const Point& xyz, std::int32_t key)
{
    cached_ = false;
    auto& sequences = sequences_[key];
    const std::int32_t sequence = sequences.empty() ? 1 : sequences.back() + 1;
    sequences.push_back(sequence);
    std::uint32_t slot = 0;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    entries_[slot] = Entry{node, key, sequence, xyz};
    ++live_;
    by_node_[node].push_back(slot);
    Cell cell{};
    if (cell_of(xyz, cell))
        cells_[cell].push_back(slot);
    return sequence;
}

bool pg::CoordinateIndex::entry_to_remove(std::int32_t node, const Point& xyz, std::int32_t low,
                                          std::int32_t high, float tolerance, Entry& found) const
{
    const auto it = by_node_.find(node);
    if (it == by_node_.end() || it->second.empty())
        return false;
    const Entry* searched = nullptr;
    const Entry* lowest = nullptr;
    for (const std::uint32_t slot : it->second) {
        const Entry& e = entries_[slot];
        if (e.key >= low && e.key <= high && coordinate_distance(xyz, e.xyz) <= tolerance &&
            (searched == nullptr || before(e, *searched)))
            searched = &e;
        if (lowest == nullptr || before(*lowest, e))
            lowest = &e;
    }
    found = searched != nullptr ? *searched : *lowest;
    return true;
}

void pg::CoordinateIndex::remove(std::int32_t node, std::int32_t key, std::int32_t sequence)
{
    const auto it = by_node_.find(node);
    if (it == by_node_.end())
        return;
    auto& slots = it->second;
    const auto at = std::find_if(slots.begin(), slots.end(), [&](std::uint32_t slot) {
        return entries_[slot].key == key && entries_[slot].sequence == sequence;
    });
    if (at == slots.end())
        return;
    cached_ = false;
    const std::uint32_t slot = *at;
    slots.erase(at);
    if (slots.empty())
        by_node_.erase(it);
    Entry& e = entries_[slot];
    Cell cell{};
    if (cell_of(e.xyz, cell)) {
        const auto c = cells_.find(cell);
        if (c != cells_.end()) {
            auto& in_cell = c->second;
            in_cell.erase(std::find(in_cell.begin(), in_cell.end(), slot));
            if (in_cell.empty())
                cells_.erase(c);
        }
    }
    const auto s = sequences_.find(key);
    if (s != sequences_.end()) {
        auto& sequences = s->second;
        const auto q = std::lower_bound(sequences.begin(), sequences.end(), sequence);
        if (q != sequences.end() && *q == sequence)
            sequences.erase(q);
        if (sequences.empty())
            sequences_.erase(s);
    }
    e = Entry{};
    free_.push_back(slot);
    --live_;
}

void pg::CoordinateIndex::gather(const Point& xyz, float tolerance)
{
    matches_.clear();
    cached_ = true;
    cached_xyz_ = xyz;
    cached_tolerance_ = tolerance;
    if (!finite(xyz) || !(tolerance >= 0.0f))
        return;
    // A point within tolerance differs from xyz by at most the tolerance in
    // each coordinate, give or take the rounding of the 32-bit distance
    // (and the underflow of tiny squares): the slack covers both.
    const double slack = static_cast<double>(tolerance) * (1.0 + 1.0e-4) + 1.0e-18;
    Cell low{};
    Cell high{};
    for (std::size_t i = 0; i < 3; ++i) {
        low[i] = cell_of(static_cast<double>(xyz[i]) - slack);
        high[i] = cell_of(static_cast<double>(xyz[i]) + slack);
    }
    Cell c{};
    for (c[0] = low[0]; c[0] <= high[0]; ++c[0])
        for (c[1] = low[1]; c[1] <= high[1]; ++c[1])
            for (c[2] = low[2]; c[2] <= high[2]; ++c[2]) {
                const auto it = cells_.find(c);
                if (it == cells_.end())
                    continue;
                for (const std::uint32_t slot : it->second) {
                    const Entry& e = entries_[slot];
                    if (coordinate_distance(xyz, e.xyz) <= tolerance)
                        matches_.push_back(e);
                }
            }
    std::sort(matches_.begin(), matches_.end(), before);
}

bool pg::CoordinateIndex::next(const Point& xyz, float tolerance, std::int32_t low,
                               std::int32_t key, std::int32_t sequence, Entry& found)
{
    if (!cached_ || std::memcmp(&cached_xyz_, &xyz, sizeof xyz) != 0 ||
        std::memcmp(&cached_tolerance_, &tolerance, sizeof tolerance) != 0)
        gather(xyz, tolerance);
    const std::int32_t ceiling = sequence <= 0 ? std::numeric_limits<std::int32_t>::max() : sequence;
    const auto at = std::partition_point(matches_.begin(), matches_.end(), [&](const Entry& e) {
        return e.key > key || (e.key == key && e.sequence > ceiling);
    });
    if (at == matches_.end() || at->key < low)
        return false;
    found = *at;
    return true;
}
