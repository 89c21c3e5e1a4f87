#pragma once
// An in-memory index of one directory's node-coordinate tree: the same
// entries (node, key, sequence) as the tree on file, and beside them a
// uniform grid of cells two tolerances wide, so that the nodes near a
// point are found by looking at a few cells instead of every entry of the
// keys around the point (nodes on one distance shell share a key).
// Included by datamodel/*.cpp only.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/memory.h"

namespace pg {

// The distance the search compares with the tolerance, in 32-bit reals.
inline float coordinate_distance(const std::array<float, 3>& a, const std::array<float, 3>& b)
{
    const float dx = a[0] - b[0];
    const float dy = a[1] - b[1];
    const float dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class CoordinateIndex {
public:
    using Point = std::array<float, 3>;

    struct Entry {
        std::int32_t node = 0;
        std::int32_t key = 0;
        std::int32_t sequence = 0;
        Point xyz{};
    };

    // For searches within this tolerance (a finite number), of nodes whose
    // pointers lie at least `spacing` words apart (the words of a node).
    CoordinateIndex(float tolerance, int spacing);

    // Enters the entry the tree took (its node, key and sequence) at the
    // node's coordinates.
    void enter(const Entry& entry);
    // The entry the tree's removal finds for a node at xyz: the highest
    // (key, sequence) among its entries within the keys low..high and within
    // tolerance of xyz, else its lowest entry. False when it has none.
    bool entry_to_remove(std::int32_t node, const Point& xyz, std::int32_t low, std::int32_t high, float tolerance,
                         Entry& found) const;
    void remove(std::int32_t node, std::int32_t key, std::int32_t sequence);

    // The next entry of a search cursor: within tolerance of xyz, key at
    // least low, and at or below (key, sequence) in descending (key,
    // sequence) order; sequence 0 or less stands for the highest of the key.
    // False when there is none.
    bool next(const Point& xyz, float tolerance, std::int32_t low, std::int32_t key, std::int32_t sequence, Entry& found);

    std::size_t size() const { return live_; }
    // Room for this many entries more, each in a cell of its own.
    void reserve(std::size_t more);

private:
    using Cell = std::array<std::int64_t, 3>;
    static constexpr std::int32_t kNone = -1;

    // An entry in the chains it belongs to: its cell's (none for a point
    // kept out of the grid) and its node's. A slot not in use is on the
    // free chain through next_in_cell.
    struct Slot {
        Entry entry;
        std::int32_t next_in_cell = kNone;
        std::int32_t next_of_node = kNone;
    };

    // The head of each cell's chain, in one array of buckets probed in
    // turn: no allocation per cell, as a node-based map would make. A bucket
    // holds 32 bits of its cell's hash and the head slot; the cell itself is
    // that of the head's point, so a bucket takes 8 bytes, not 32. A cell
    // whose chain empties keeps its bucket, matching nothing, until the
    // array grows and leaves it out.
    struct Bucket {
        std::uint32_t hash = 0;
        std::int32_t head = kUnused;
    };
    static constexpr std::int32_t kUnused = -2;

    std::int64_t cell_of(double v) const;
    bool cell_of(const Point& xyz, Cell& cell) const;
    void gather(const Point& xyz, float tolerance);
    std::int32_t take_slot();
    std::int32_t* cell_head(const Cell& cell);      // null when the cell has no entry
    std::int32_t& new_cell_head(const Cell& cell);  // the cell's head, kNone when it had none
    void grow_cells(std::size_t more);              // with room for `more` cells besides the live ones
    std::int32_t& node_head(std::int32_t node);

    double cell_;
    std::size_t live_ = 0;
    // Large arrays on huge pages: their growth is a first touch of new
    // memory, a fault per small page otherwise.
    template <class T>
    using Array = std::vector<T, platform::LargeAllocator<T>>;
    Array<Slot> slots_;
    std::int32_t free_ = kNone;
    Array<Bucket> cells_;
    std::size_t cells_used_ = 0;  // buckets not kUnused
    // The head of each node's chain by its pointer over the spacing: no two
    // live nodes share a head, and nodes made one after another have their
    // heads side by side. A chain holds the entries of its node alone but
    // for nodes closer than the spacing (a damaged file), which share it.
    std::size_t node_slot(std::int32_t node) const;
    int spacing_;
    Array<std::int32_t> nodes_;

    // The last point searched: its matches in cursor order, valid while no
    // entry changed.
    bool cached_ = false;
    Point cached_xyz_{};
    float cached_tolerance_ = 0;
    std::vector<Entry> matches_;
};

}  // namespace pg
