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

// Cells two tolerances wide: the box of a search, two tolerances across,
// meets two cells along each axis, or one. Narrower cells meet three.
pg::CoordinateIndex::CoordinateIndex(float tolerance) : cell_(2.0 * std::max(static_cast<double>(tolerance), 1.0e-6)) {}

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
    const Entry entry{node, key, sequence, xyz};
    by_node_.emplace(node, entry);
    Cell cell{};
    if (cell_of(xyz, cell))
        cells_[cell].push_back(entry);
    ++live_;
    return sequence;
}

bool pg::CoordinateIndex::entry_to_remove(std::int32_t node, const Point& xyz, std::int32_t low, std::int32_t high,
                                          float tolerance, Entry& found) const
{
    const auto [first, end] = by_node_.equal_range(node);
    if (first == end)
        return false;
    const Entry* searched = nullptr;
    const Entry* lowest = nullptr;
    for (auto it = first; it != end; ++it) {
        const Entry& e = it->second;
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
    const auto same = [&](const Entry& e) { return e.key == key && e.sequence == sequence; };
    auto [it, end] = by_node_.equal_range(node);
    while (it != end && !same(it->second))
        ++it;
    if (it == end)
        return;
    cached_ = false;
    const Point xyz = it->second.xyz;
    by_node_.erase(it);
    Cell cell{};
    if (cell_of(xyz, cell)) {
        const auto c = cells_.find(cell);
        if (c != cells_.end()) {
            auto& in_cell = c->second;
            const auto at = std::find_if(in_cell.begin(), in_cell.end(),
                                         [&](const Entry& e) { return e.node == node && same(e); });
            if (at != in_cell.end()) {
                *at = in_cell.back();
                in_cell.pop_back();
            }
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
                for (const Entry& e : it->second) {
                    if (coordinate_distance(xyz, e.xyz) <= tolerance)
                        matches_.push_back(e);
                }
            }
    std::sort(matches_.begin(), matches_.end(), before);
}

bool pg::CoordinateIndex::next(const Point& xyz, float tolerance, std::int32_t low, std::int32_t key,
                               std::int32_t sequence, Entry& found)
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
