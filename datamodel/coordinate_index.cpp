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

// Spreads every bit of a value over the low bits that pick a bucket.
std::uint64_t mixed(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

std::uint64_t hash_of(const std::array<std::int64_t, 3>& cell)
{
    std::uint64_t h = mixed(static_cast<std::uint64_t>(cell[0]));
    h = mixed(h ^ static_cast<std::uint64_t>(cell[1]));
    return mixed(h ^ static_cast<std::uint64_t>(cell[2]));
}

}  // namespace

std::int32_t* pg::CoordinateIndex::cell_head(const Cell& cell)
{
    if (cells_.empty())
        return nullptr;
    const auto hash = static_cast<std::uint32_t>(hash_of(cell));
    const std::size_t mask = cells_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Bucket& b = cells_[i];
        if (b.head == kUnused)
            return nullptr;
        Cell held{};
        if (b.hash == hash && b.head != kNone && cell_of(slots_[static_cast<std::size_t>(b.head)].entry.xyz, held) &&
            held == cell)
            return &b.head;
    }
}

std::int32_t& pg::CoordinateIndex::new_cell_head(const Cell& cell)
{
    if (std::int32_t* head = cell_head(cell))
        return *head;
    // At most half the buckets are in use, so that a probe stops soon.
    if (2 * (cells_used_ + 1) > cells_.size())
        grow_cells(1);
    const auto hash = static_cast<std::uint32_t>(hash_of(cell));
    const std::size_t mask = cells_.size() - 1;
    std::size_t i = hash & mask;
    while (cells_[i].head >= 0)
        i = (i + 1) & mask;
    // An unused bucket, or one whose cell emptied: the cell is not further
    // on, since its probe would have passed here.
    if (cells_[i].head == kUnused)
        ++cells_used_;
    cells_[i] = {hash, kNone};
    return cells_[i].head;
}

void pg::CoordinateIndex::grow_cells(std::size_t more)
{
    Array<Bucket> old = std::move(cells_);
    std::size_t live = 0;
    for (const Bucket& b : old)
        live += b.head >= 0 ? 1 : 0;
    // Room for as many again as are live and to come, so that the array
    // doubles in size when it grows.
    std::size_t size = 16;
    while (size < 4 * (live + more))
        size *= 2;
    cells_.assign(size, Bucket{});
    cells_used_ = 0;
    for (const Bucket& b : old) {
        if (b.head < 0)
            continue;
        std::size_t i = b.hash & (size - 1);
        while (cells_[i].head != kUnused)
            i = (i + 1) & (size - 1);
        cells_[i] = b;
        ++cells_used_;
    }
}

std::size_t pg::CoordinateIndex::node_slot(std::int32_t node) const
{
    return static_cast<std::size_t>(std::max(node, 0) / spacing_);
}

void pg::CoordinateIndex::reserve(std::size_t more)
{
    // At least doubled, so that many small reservations stay linear.
    if (slots_.size() + more > slots_.capacity())
        slots_.reserve(std::max(slots_.size() + more, 2 * slots_.capacity()));
    // Grown once now, rather than doubling in turn as the entries come.
    if (2 * (cells_used_ + more) > cells_.size())
        grow_cells(more);
}

std::int32_t& pg::CoordinateIndex::node_head(std::int32_t node)
{
    const std::size_t at = node_slot(node);
    if (at >= nodes_.size())
        nodes_.resize(std::max(at + 1, 2 * nodes_.size()), kNone);
    return nodes_[at];
}

std::int32_t pg::CoordinateIndex::take_slot()
{
    if (free_ != kNone) {
        const std::int32_t slot = free_;
        free_ = slots_[static_cast<std::size_t>(slot)].next_in_cell;
        return slot;
    }
    slots_.emplace_back();
    return static_cast<std::int32_t>(slots_.size() - 1);
}

// Cells two tolerances wide: the box of a search, two tolerances across,
// meets two cells along each axis, or one. Narrower cells meet three.
pg::CoordinateIndex::CoordinateIndex(float tolerance, int spacing)
    : cell_(2.0 * std::max(static_cast<double>(tolerance), 1.0e-6)), spacing_(std::max(spacing, 1))
{
}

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

void pg::CoordinateIndex::enter(const Entry& entry)
{
    cached_ = false;
    const std::int32_t at = take_slot();
    Slot slot;
    slot.entry = entry;
    std::int32_t& of_node = node_head(entry.node);
    slot.next_of_node = of_node;
    of_node = at;
    slots_[static_cast<std::size_t>(at)] = slot;
    Cell cell{};
    if (cell_of(entry.xyz, cell)) {
        // The slot holds its point before its cell's bucket may be probed.
        std::int32_t& in_cell = new_cell_head(cell);
        slots_[static_cast<std::size_t>(at)].next_in_cell = in_cell;
        in_cell = at;
    }
    ++live_;
}

bool pg::CoordinateIndex::entry_to_remove(std::int32_t node, const Point& xyz, std::int32_t low, std::int32_t high,
                                          float tolerance, Entry& found) const
{
    const std::size_t head = node_slot(node);
    const Entry* searched = nullptr;
    const Entry* lowest = nullptr;
    for (std::int32_t at = head < nodes_.size() ? nodes_[head] : kNone; at != kNone;
         at = slots_[static_cast<std::size_t>(at)].next_of_node) {
        const Entry& e = slots_[static_cast<std::size_t>(at)].entry;
        if (e.node != node)
            continue;
        if (e.key >= low && e.key <= high && coordinate_distance(xyz, e.xyz) <= tolerance &&
            (searched == nullptr || before(e, *searched)))
            searched = &e;
        if (lowest == nullptr || before(*lowest, e))
            lowest = &e;
    }
    if (lowest == nullptr)
        return false;
    found = searched != nullptr ? *searched : *lowest;
    return true;
}

void pg::CoordinateIndex::remove(std::int32_t node, std::int32_t key, std::int32_t sequence)
{
    // Takes slot `at` out of the chain that starts at `head` and goes on
    // through the member `next`.
    const auto unlink = [this](std::int32_t& head, std::int32_t Slot::*next, std::int32_t at) {
        std::int32_t* link = &head;
        while (*link != kNone && *link != at)
            link = &(slots_[static_cast<std::size_t>(*link)].*next);
        if (*link == at)
            *link = slots_[static_cast<std::size_t>(at)].*next;
    };
    if (node_slot(node) >= nodes_.size())
        return;
    std::int32_t& of_node = node_head(node);
    std::int32_t at = of_node;
    while (at != kNone) {
        const Entry& e = slots_[static_cast<std::size_t>(at)].entry;
        if (e.node == node && e.key == key && e.sequence == sequence)
            break;
        at = slots_[static_cast<std::size_t>(at)].next_of_node;
    }
    if (at == kNone)
        return;
    cached_ = false;
    unlink(of_node, &Slot::next_of_node, at);
    Cell cell{};
    if (cell_of(slots_[static_cast<std::size_t>(at)].entry.xyz, cell)) {
        // Found by the slot's own point, still in it.
        if (std::int32_t* in_cell = cell_head(cell))
            unlink(*in_cell, &Slot::next_in_cell, at);
    }
    slots_[static_cast<std::size_t>(at)] = Slot{};
    slots_[static_cast<std::size_t>(at)].next_in_cell = free_;
    free_ = at;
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
                const std::int32_t* in_cell = cell_head(c);
                if (in_cell == nullptr)
                    continue;
                for (std::int32_t at = *in_cell; at != kNone; at = slots_[static_cast<std::size_t>(at)].next_in_cell) {
                    const Entry& e = slots_[static_cast<std::size_t>(at)].entry;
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
