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
#include <unordered_map>
#include <vector>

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

    // For searches within this tolerance (a finite number).
    explicit CoordinateIndex(float tolerance);

    // Enters a node under a key after the entries of that key, as the tree
    // does: its sequence is one more than the highest of the key, 1 for the
    // first. Returns the sequence.
    std::int32_t enter(std::int32_t node, const Point& xyz, std::int32_t key);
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

private:
    using Cell = std::array<std::int64_t, 3>;
    struct CellHash {
        std::size_t operator()(const Cell& c) const
        {
            std::uint64_t h = static_cast<std::uint64_t>(c[0]) * 0x9E3779B97F4A7C15ull;
            h ^= static_cast<std::uint64_t>(c[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
            h ^= static_cast<std::uint64_t>(c[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };

    std::int64_t cell_of(double v) const;
    bool cell_of(const Point& xyz, Cell& cell) const;
    void gather(const Point& xyz, float tolerance);

    double cell_;
    std::size_t live_ = 0;
    std::unordered_map<Cell, std::vector<Entry>, CellHash> cells_;
    std::unordered_multimap<std::int32_t, Entry> by_node_;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> sequences_;  // ascending, by key

    // The last point searched: its matches in cursor order, valid while no
    // entry changed.
    bool cached_ = false;
    Point cached_xyz_{};
    float cached_tolerance_ = 0;
    std::vector<Entry> matches_;
};

}  // namespace pg
