// Line resolution: each collected line piece is tested against the polygons
// of its cell that may cover it, split where it passes through a polygon's
// plane or outline, and its visible parts are drawn.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

using hlhs::Polygon;

constexpr int kHalvings = 5;

// The box of a two-point part; a part seen end-on is a point, and its
// depth is that of its nearer end.
void line_box(Polygon& part)
{
    const hlhs::Vertex& a = part.v[0];
    const hlhs::Vertex& b = part.v[1];
    part.box = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                std::max(a.y, b.y), std::min(a.z, b.z), std::max(a.z, b.z)};
    if (part.box[0] == part.box[1] && part.box[2] == part.box[3])
        part.box[4] = part.box[5];
}

bool is_point(const Polygon& part) { return part.box[0] == part.box[1] && part.box[2] == part.box[3]; }

hlhs::Vertex along(const Polygon& part, float t)
{
    hlhs::Vertex v = part.v[0];
    const hlhs::Vertex& a = part.v[0];
    const hlhs::Vertex& b = part.v[1];
    v.x = a.x + t * (b.x - a.x);
    v.y = a.y + t * (b.y - a.y);
    v.z = a.z + t * (b.z - a.z);
    return v;
}

// Whether q covers the part, which has no crossing with q's outline: its
// start decides, and while the points tried lie on q's outline, its end and
// then points halfway back towards the start. A part wholly along the
// outline counts as covered.
bool covered(const Polygon& part, const Polygon& q, bool point)
{
    const hlhs::Vertex& start = part.v[0];
    int where = hlhs::HIDPIN(start.x, start.y, q);
    if (where > 0 || (point && where == 0))
        return true;
    if (where < 0)
        return false;
    float x = part.v[1].x, y = part.v[1].y;
    for (int k = 0;; ++k) {
        where = hlhs::HIDPIN(x, y, q);
        if (where != 0)
            return where > 0;
        if (k == kHalvings)
            return true;
        const float mx = 0.5f * (start.x + x), my = 0.5f * (start.y + y);
        if (mx == x && my == y)
            return true;  // the step has become zero
        x = mx;
        y = my;
    }
}

// What the line resolution reads of a candidate before its outline: its
// box and plane, kept together in the order the candidates are met.
struct Hider {
    float xmin, xmax, ymin, ymax, zmin, zmax;
    float a, b, c, d;
};

// A candidate as a cell lists it: its box and plane, its position in the
// cell's list, which orders the candidates a piece meets, and the polygon.
// The search finds them where it tests their boxes, so that the resolution
// reads them as the search left them, not scattered over the cell.
struct Candidate {
    Hider h;
    int position;
    int polygon;
};

// The working lists of the line resolution, kept from piece to piece so
// that their storage is allocated once for the whole picture.
struct LineScratch {
    std::vector<hlhs::LinePart> stack;
    std::vector<int> part_edges, q_edges;
    std::vector<float> positions;
    std::vector<hlhs::LinePiece> drawn;  // the visible parts of the cell's pieces, as drawn
};

// A line piece's ends, bit for bit.
struct PieceKey {
    std::array<std::uint32_t, 6> bits;
    bool operator==(const PieceKey&) const = default;
};

PieceKey key_of(const hlhs::LinePiece& l)
{
    const std::array<float, 6> ends = {l.x1, l.y1, l.z1, l.x2, l.y2, l.z2};
    PieceKey key;
    std::memcpy(key.bits.data(), ends.data(), sizeof(ends));
    return key;
}

std::size_t hash_of(const PieceKey& key)
{
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (const std::uint32_t b : key.bits)
        h = (h ^ b) * 0x100000001b3ULL;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// The pieces lately resolved in the cell, each with where its visible
// parts were kept among the drawn ones: a small table, one entry per hash,
// a piece taking the place of the one before it there. A piece collected
// again soon after, as the edge two neighbouring faces share is, is found
// in it; one found no more is resolved again, which draws the same. Small,
// so that its lookups stay in the cache; its entries are stamped with the
// cell they were made for, so that the next cell starts with none.
class Resolved {
public:
    struct Entry {
        PieceKey key{};
        std::uint32_t from = 0, to = 0;  // the first drawn part, and one past the last
        std::uint32_t stamp = 0;
    };

    void start()
    {
        if (entries_.empty())
            entries_.resize(kEntries);
        if (++stamp_ == 0) {  // the stamps have come round: every entry is forgotten
            std::fill(entries_.begin(), entries_.end(), Entry{});
            stamp_ = 1;
        }
    }

    // The entry for the key: kept for it (true), or now made for it in
    // place of what was there (false).
    std::pair<Entry*, bool> find(const PieceKey& key)
    {
        Entry& e = entries_[hash_of(key) & (kEntries - 1)];
        if (e.stamp == stamp_ && e.key == key)
            return {&e, true};
        e.key = key;
        e.stamp = stamp_;
        return {&e, false};
    }

private:
    static constexpr std::size_t kEntries = 4096;
    std::vector<Entry> entries_;
    std::uint32_t stamp_ = 0;
};

constexpr std::size_t kCells = static_cast<std::size_t>(hlhs::kGridCells) * hlhs::kGridCells;

// The polygons that may cover each cell's line pieces: those not found
// wholly hidden whose box reaches the cell, by its columns and rows (its
// minimum's cell a thousandth in from the minimum, its maximum's a
// thousandth in from the maximum). The order a line meets its candidates
// in decides where it is split and in what order its parts are drawn, so
// each cell lists them in the order of one of four scans: by increasing
// minimum or maximum, in x or in y, as the extent orders sort them; the
// scan a cell takes is the one that passes the fewest polygons on its way,
// counted by cells:
//   0 x minima up to the column, 1 x maxima from the column on,
//   2 y minima up to the row,    3 y maxima from the row on.
// The lists are built in one walk along each scan, every polygon listed in
// the cells its box reaches that take that scan; an axis no cell scans is
// not sorted.
class CellCandidates {
public:
    void build(const hlhs::State& s)
    {
        const hlhs::Polygons& polygons = s.polygons;
        const std::size_t n = polygons.size();
        // Per polygon, its first and last column and row, four bits each,
        // and above them a bit for each scan that one of its cells takes;
        // 0 lists it in no cell. Per column (row) c, how many polygons have
        // their first column at most c (low) and their last column below c
        // (before).
        std::array<int, 10> x_low{}, x_before{}, y_low{}, y_before{};
        // Written before they are read, so not zeroed first.
        const std::unique_ptr<std::uint32_t[]> reach_storage = std::make_unique_for_overwrite<std::uint32_t[]>(n);
        const std::span<std::uint32_t> reaches(reach_storage.get(), n);
        const bool marks = s.settled_head.size() == n;  // polygons found wholly hidden are marked -1
        for (std::size_t q = 0; q < n; ++q) {
            const std::array<float, 6>& box = polygons[q].box;
            const int c0 = hlhs::cell_of(box[0] + 0.001f), c1 = hlhs::cell_of(box[1] - 0.001f);
            const int r0 = hlhs::cell_of(box[2] + 0.001f), r1 = hlhs::cell_of(box[3] - 0.001f);
            ++x_low[static_cast<std::size_t>(c0)];
            ++x_before[static_cast<std::size_t>(c1 + 1)];
            ++y_low[static_cast<std::size_t>(r0)];
            ++y_before[static_cast<std::size_t>(r1 + 1)];
            const bool listed = c0 <= c1 && r0 <= r1 && !(marks && s.settled_head[q] == -1);
            reaches[q] = listed ? static_cast<std::uint32_t>(c0 | c1 << 4 | r0 << 8 | r1 << 12) : 0;
        }
        for (std::size_t c = 1; c < x_low.size(); ++c) {
            x_low[c] += x_low[c - 1];
            x_before[c] += x_before[c - 1];
            y_low[c] += y_low[c - 1];
            y_before[c] += y_before[c - 1];
        }
        // Each cell with pieces takes the shortest scan, the first of equal
        // ones; a cell without takes none (-1).
        std::array<bool, 4> scanned{};
        const int count = static_cast<int>(n);
        for (int column = 1; column <= hlhs::kGridCells; ++column)
            for (int row = 1; row <= hlhs::kGridCells; ++row) {
                const std::size_t cell = cell_index(column, row);
                scan_[cell] = -1;
                if (s.cells[cell].empty())
                    continue;
                const std::size_t cc = static_cast<std::size_t>(column), rr = static_cast<std::size_t>(row);
                const std::array<int, 4> lengths = {x_low[cc], count - x_before[cc], y_low[rr], count - y_before[rr]};
                std::size_t scan = 0;
                for (std::size_t k = 1; k < lengths.size(); ++k)
                    if (lengths[k] < lengths[scan])
                        scan = k;
                scan_[cell] = static_cast<std::int8_t>(scan);
                scanned[scan] = true;
            }

        // Twice over the cells the polygons reach: count each cell's
        // candidates, noting with each polygon the scans its cells take,
        // then list them along the scans.
        start_.fill(0);
        for (std::uint32_t& reach : reaches)
            visit(reach, [&](std::size_t cell) {
                if (scan_[cell] >= 0) {
                    ++start_[cell + 1];
                    reach |= std::uint32_t{1} << (16 + scan_[cell]);
                }
            });
        for (std::size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        listed_ = std::make_unique_for_overwrite<int[]>(start_.back());
        std::array<std::size_t, kCells> fill;
        std::copy(start_.begin(), start_.end() - 1, fill.begin());
        const auto list = [&](int q, int scan) {
            const std::uint32_t reach = reaches[static_cast<std::size_t>(q)];
            if ((reach >> (16 + scan) & 1) == 0)
                return;
            visit(reach, [&](std::size_t cell) {
                if (scan_[cell] == scan)
                    listed_[fill[cell]++] = q;
            });
        };
        hlhs::SortedEvents events;  // both axes sort in the same storage
        for (int axis = 0; axis < 2; ++axis) {
            const int by_min = 2 * axis, by_max = by_min + 1;
            if (!scanned[static_cast<std::size_t>(by_min)] && !scanned[static_cast<std::size_t>(by_max)])
                continue;
            if (s.extents_built && s.x_order.by_min.size() == n) {
                const hlhs::ExtentOrder& order = axis == 0 ? s.x_order : s.y_order;
                for (const int q : order.by_min)
                    list(q, by_min);
                for (const int q : order.by_max)
                    list(q, by_max);
                continue;
            }
            // Minima and maxima sorted together; each scan reads its own.
            hlhs::sorted_extent_events(2 * axis, events);
            for (std::size_t k = 0; k < 2 * n; ++k) {
                const int event = events[k];
                if (event < count)
                    list(event, by_min);
                else
                    list(event - count, by_max);
            }
        }
    }

    std::span<const int> of(int column, int row) const
    {
        const std::size_t cell = cell_index(column, row);
        return {listed_.get() + start_[cell], start_[cell + 1] - start_[cell]};
    }

private:
    static std::size_t cell_index(int column, int row)
    {
        return static_cast<std::size_t>((column - 1) * hlhs::kGridCells + row - 1);
    }

    // Calls f with each cell a polygon's box reaches.
    template <typename F>
    static void visit(std::uint32_t reach, F f)
    {
        if (reach == 0)
            return;
        const int c0 = static_cast<int>(reach & 15), c1 = static_cast<int>(reach >> 4 & 15);
        const int r0 = static_cast<int>(reach >> 8 & 15), r1 = static_cast<int>(reach >> 12 & 15);
        if (c0 == c1 && r0 == r1) {  // most boxes lie in one cell
            f(cell_index(c0, r0));
            return;
        }
        for (int column = c0; column <= c1; ++column)
            for (int row = r0; row <= r1; ++row)
                f(cell_index(column, row));
    }

    std::array<std::int8_t, kCells> scan_{};
    std::array<std::size_t, kCells + 1> start_{};
    std::unique_ptr<int[]> listed_;
};

// The candidates of one cell by where their boxes lie: a grid of sub-cells
// over the cell's line pieces, each listing by position in the cell's list
// the candidates whose boxes start there (their minimum corner's
// sub-cell). A search looks from the piece's sub-cells back as far as the
// widest box listed reaches, so it meets each candidate once, with no
// marks to take duplicates out. Boxes reaching over more than kReach
// sub-cells beyond their first are kept apart and tried by every search;
// where they are more than a few, the grid is made coarser. The candidates
// are copied, each with its box and plane, and moved into the sub-cells'
// order, so that the search reads them one after another rather than
// scattered over the polygons. So a piece meets the candidates near it, in
// the cell's order, and a cell crowded with small polygons costs each
// piece what lies around it, not the whole cell.
class CellGrid {
public:
    void build(const hlhs::Polygons& polygons, std::span<const int> candidates, const hlhs::LinePieces& pieces,
               const hlhs::CellPieces& cell)
    {
        const std::size_t m = candidates.size();
        boxes_.resize(m);
        for (std::size_t k = 0; k < m; ++k) {
            const hlhs::Collected& q = polygons[static_cast<std::size_t>(candidates[k])];
            boxes_[k] = {{q.box[0], q.box[1], q.box[2], q.box[3], q.box[4], q.box[5], q.a, q.b, q.c, q.d},
                         static_cast<int>(k),
                         candidates[k]};
        }
        side_ = 1;
        if (m <= kDirect || cell.empty())
            return;
        x0_ = y0_ = std::numeric_limits<float>::max();
        float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
        for (const int index : cell) {
            const hlhs::LinePiece& l = pieces[static_cast<std::size_t>(index)];
            x0_ = std::min(x0_, l.x1);
            x1 = std::max(x1, l.x2);
            y0_ = std::min({y0_, l.y1, l.y2});
            y1 = std::max({y1, l.y1, l.y2});
        }
        // About as many sub-cells as candidates to begin with.
        int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(m))), 1, kMaxSide);
        corner_.resize(m);
        for (;;) {
            side_ = side;
            sx_ = x1 > x0_ ? static_cast<float>(side_) / (x1 - x0_) : 0.0f;
            sy_ = y1 > y0_ ? static_cast<float>(side_) / (y1 - y0_) : 0.0f;
            wide_ = 0;
            reach_x_ = reach_y_ = 0;
            for (std::size_t k = 0; k < m; ++k) {
                const Hider& box = boxes_[k].h;
                const int c0 = column(box.xmin), c1 = column(box.xmax), r0 = row(box.ymin), r1 = row(box.ymax);
                if (c1 - c0 > kReach || r1 - r0 > kReach) {
                    corner_[k] = kWide;
                    ++wide_;
                    continue;
                }
                reach_x_ = std::max(reach_x_, c1 - c0);
                reach_y_ = std::max(reach_y_, r1 - r0);
                corner_[k] = static_cast<std::uint32_t>(c0 * side_ + r0);
            }
            if (wide_ <= kFewWide || side == 1)
                break;
            side = side / 2;
        }
        const std::size_t cells = static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_);
        start_.assign(cells + 1, 0);
        for (std::size_t k = 0; k < m; ++k)
            if (corner_[k] != kWide)
                ++start_[corner_[k] + 1];
        for (std::size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        // The candidates are moved, in place, to their sub-cells' places
        // (each sub-cell's in the cell's order), those in no sub-cell after
        // them: where each goes is written over its sub-cell, and each swap
        // puts one candidate where it goes.
        fill_.assign(start_.begin(), start_.end() - 1);
        std::size_t wide = start_.back();
        for (std::size_t k = 0; k < m; ++k)
            corner_[k] = static_cast<std::uint32_t>(corner_[k] != kWide ? fill_[corner_[k]]++ : wide++);
        for (std::size_t k = 0; k < m; ++k)
            while (corner_[k] != k) {
                const std::size_t to = corner_[k];
                std::swap(boxes_[k], boxes_[to]);
                std::swap(corner_[k], corner_[to]);
            }
    }

    // Appends to found, in the cell's order, every candidate whose box
    // meets the piece's box in x and y and reaches as near as znear, as a
    // key that at() reads it by; the keys hold until the next build.
    void near(float xlow, float xhigh, float ylow, float yhigh, float znear,
              std::vector<std::uint64_t>& found) const
    {
        auto meets = [&](const Candidate& q) {
            const Hider& box = q.h;
            return box.zmax >= znear && box.xmin <= xhigh && box.xmax >= xlow && box.ymin <= yhigh && box.ymax >= ylow;
        };
        // A key is the candidate's position above where it is listed, so
        // that the keys sort in the cell's order.
        const auto key = [](int position, std::size_t at) {
            return static_cast<std::uint64_t>(position) << 32 | static_cast<std::uint64_t>(at);
        };
        if (side_ == 1) {
            for (std::size_t k = 0; k < boxes_.size(); ++k)
                if (meets(boxes_[k]))
                    found.push_back(key(boxes_[k].position, k));
            return;
        }
        // A box that meets the piece starts at most its reach before the
        // piece's first sub-cell, and not after its last.
        const int c0 = std::max(column(xlow) - reach_x_, 0), c1 = column(xhigh);
        const int r0 = std::max(row(ylow) - reach_y_, 0), r1 = row(yhigh);
        const std::size_t first = found.size();
        for (int c = c0; c <= c1; ++c) {
            const std::size_t base = static_cast<std::size_t>(c) * static_cast<std::size_t>(side_);
            const std::size_t end = start_[base + static_cast<std::size_t>(r1) + 1];
            for (std::size_t k = start_[base + static_cast<std::size_t>(r0)]; k < end; ++k)
                if (meets(boxes_[k]))
                    found.push_back(key(boxes_[k].position, k));
        }
        for (std::size_t k = start_.back(); k < boxes_.size(); ++k)
            if (meets(boxes_[k]))
                found.push_back(key(boxes_[k].position, k));
        std::sort(found.begin() + static_cast<std::ptrdiff_t>(first), found.end());
    }

    // The candidate a key of near() stands for.
    const Candidate& at(std::uint64_t key) const { return boxes_[key & 0xffffffffU]; }

private:
    static constexpr std::size_t kDirect = 32;  // candidates a cell scans without a grid
    static constexpr int kMaxSide = 256;
    static constexpr int kReach = 6;             // sub-cells a listed box may reach beyond its first
    static constexpr std::size_t kFewWide = 16;  // boxes every search may try
    static constexpr std::uint32_t kWide = std::numeric_limits<std::uint32_t>::max();

    // Sub-cell indexes rise with the coordinate, so a box that meets a
    // piece starts in a sub-cell no later than the piece's last and no
    // earlier than its reach before the piece's first.
    int column(float x) const { return index(x, x0_, sx_); }
    int row(float y) const { return index(y, y0_, sy_); }
    int index(float v, float origin, float scale) const
    {
        const float f = (v - origin) * scale;
        if (!(f > 0))
            return 0;
        return f >= static_cast<float>(side_ - 1) ? side_ - 1 : static_cast<int>(f);
    }

    // The candidates in the cell's order, or with sub-cells by sub-cell,
    // then those listed in no sub-cell (wide_ of them, which every search
    // tries), each part in the cell's order.
    std::vector<Candidate> boxes_;
    int side_ = 1;
    float x0_ = 0, y0_ = 0, sx_ = 0, sy_ = 0;
    int reach_x_ = 0, reach_y_ = 0;   // of the widest listed box, in sub-cells beyond its first
    std::vector<std::size_t> start_;  // per sub-cell: its first entry in boxes_, then the end
    std::vector<std::size_t> fill_;
    std::vector<std::uint32_t> corner_;  // per candidate: its sub-cell, or kWide; then its place
    std::size_t wide_ = 0;
};

// Resolves the line in part against the candidates, in the order the cell
// grid found them, and draws what remains, keeping what it draws in
// scratch; part is used up.
void HIDLCL(Polygon& part, const std::vector<std::uint64_t>& candidates, const CellGrid& grid, const hlhs::LinePiece& attributes,
            LineScratch& scratch)
{
    std::vector<hlhs::LinePart>& stack = scratch.stack;
    std::vector<int>& part_edges = scratch.part_edges;
    std::vector<int>& q_edges = scratch.q_edges;
    std::vector<float>& positions = scratch.positions;
    stack.clear();
    std::size_t start = 0;
    for (;;) {
        bool hidden = false;
        for (std::size_t at = start; at < candidates.size() && !hidden; ++at) {
            const Candidate& candidate = grid.at(candidates[at]);
            const Hider& h = candidate.h;
            // A line lying in q's plane, within the plane tolerance, is in
            // front of q, as a beam lying on a plate: so the depths are
            // compared with that tolerance, which keeps a plane seen
            // face-on from hiding a line a rounding below it.
            if (!(part.box[4] < h.zmax - hlhs::kInPlane))
                continue;
            // Positive where the line lies in front of q's plane or in it.
            // A line wholly so passes q whatever their outlines: that is
            // known before the outlines are compared, which is the costlier
            // test, and most lines of a plate pass the plate's other faces.
            const bool meets_plane = h.zmin < part.box[5] + hlhs::kInPlane;
            float f1 = 0, f2 = 0;
            if (meets_plane) {
                f1 = hlhs::depth_in_front(h, part.v[0]) + hlhs::kInPlane;
                f2 = hlhs::depth_in_front(h, part.v[1]) + hlhs::kInPlane;
                if (f1 >= 0 && f2 >= 0)
                    continue;
            }
            const Polygon& q = hlhs::expanded(static_cast<std::size_t>(candidate.polygon));
            int relation = hlhs::HIDWIN(part, q, part_edges, q_edges);
            if (relation == 0 || (relation == 3 && (part_edges.empty() || q_edges.empty())))
                continue;
            bool split = false;
            if (meets_plane) {
                if ((f1 < 0) != (f2 < 0)) {
                    // The part behind the plane goes on against q; the part
                    // in front goes on from the next candidate.
                    const float t = f1 / (f1 - f2);
                    const std::array<float, 2> at_plane = {t, t};
                    hlhs::HIDLSP(part, at_plane, 2, f1 >= 0, stack, at + 1);
                    split = true;
                }
            }
            const bool point = is_point(part);
            int count = 0;
            if (point)
                relation = 1;
            else if (!part_edges.empty() && !q_edges.empty())
                count = hlhs::HIDLXS(part, q, q_edges, positions);
            if (count == 0) {
                if (split || relation == 1 || relation == -1)
                    hidden = covered(part, q, point);
                continue;
            }
            hlhs::HIDLSP(part, positions, count, false, stack, at + 1);
        }
        if (!hidden) {
            hlhs::LinePiece drawn = attributes;
            drawn.x1 = part.v[0].x;
            drawn.y1 = part.v[0].y;
            drawn.z1 = part.v[0].z;
            drawn.x2 = part.v[1].x;
            drawn.y2 = part.v[1].y;
            drawn.z2 = part.v[1].z;
            hlhs::HIDOLN(drawn);
            scratch.drawn.push_back(drawn);
        }
        if (stack.empty())
            return;
        part = std::move(stack.back().line);
        start = stack.back().resume;
        stack.pop_back();
    }
}

}  // namespace

void hlhs::HIDLSP(Polygon& part, std::span<const float> positions, int count, bool keep_last,
                  std::vector<LinePart>& stack, std::size_t resume)
{
    // The bounds are 0, the positions, then 1; the parts run between bounds
    // k and k+1 for every other k from the first kept. The stacked parts
    // are made from part before it becomes the kept one, in place.
    const std::size_t m = std::min(static_cast<std::size_t>(std::abs(count)), positions.size());
    const auto bound = [&](std::size_t k) { return k == 0 ? 0.0f : k == m + 1 ? 1.0f : positions[k - 1]; };
    const std::size_t first = count >= 0 ? 0 : 1;
    if (first + 1 >= m + 2)
        return;
    const std::size_t parts = (m + 2 - first) / 2;
    const std::size_t kept = keep_last ? parts - 1 : 0;
    for (std::size_t k = parts; k-- > 0;) {
        if (k == kept)
            continue;
        const std::size_t b = first + 2 * k;
        stack.push_back({part, resume});
        Polygon& piece = stack.back().line;
        piece.v[0] = along(part, bound(b));
        piece.v[1] = along(part, bound(b + 1));
        line_box(piece);
    }
    const std::size_t b = first + 2 * kept;
    const hlhs::Vertex start = along(part, bound(b)), end = along(part, bound(b + 1));
    part.v[0] = start;
    part.v[1] = end;
    line_box(part);
}

void hlhs::HIDLNS()
{
    State& s = state();
    CellCandidates cell_candidates;
    cell_candidates.build(s);
    std::vector<std::uint64_t> candidates;
    Resolved resolved;
    CellGrid grid;
    Polygon part;  // the piece under resolution; its outline's storage is reused
    LineScratch scratch;
    for (int column = 1; column <= kGridCells; ++column) {
        for (int row = 1; row <= kGridCells; ++row) {
            const CellPieces& pieces = s.cells[static_cast<std::size_t>((column - 1) * kGridCells + row - 1)];
            if (pieces.empty())
                continue;
            grid.build(s.polygons, cell_candidates.of(column, row), s.pieces, pieces);
            // A piece collected again, as an edge two faces share is, is
            // resolved as before: its parts drawn as they were, in the
            // same order, with its own colour and line type.
            resolved.start();
            scratch.drawn.clear();
            for (const int index : pieces) {
                const LinePiece& l = s.pieces[static_cast<std::size_t>(index)];
                const auto [at, again] = resolved.find(key_of(l));
                if (again) {
                    for (std::uint32_t k = at->from; k < at->to; ++k) {
                        LinePiece drawn = scratch.drawn[k];
                        drawn.style = l.style;
                        HIDOLN(drawn);
                    }
                    continue;
                }
                at->from = static_cast<std::uint32_t>(scratch.drawn.size());
                const float ylow = std::min(l.y1, l.y2), yhigh = std::max(l.y1, l.y2);
                const float znear = std::min(l.z1, l.z2);
                candidates.clear();
                grid.near(l.x1, l.x2, ylow, yhigh, znear, candidates);
                if (candidates.empty()) {
                    HIDOLN(l);
                    scratch.drawn.push_back(l);
                } else {
                    part.v.assign({Vertex{l.x1, l.y1, l.z1}, Vertex{l.x2, l.y2, l.z2}});
                    HIDEDG(part, 0);  // every part of the piece keeps this edge's code
                    part.v[1].code = part.v[0].code;
                    part.v[1].slope = part.v[0].slope;
                    part.v[1].intercept = part.v[0].intercept;
                    line_box(part);
                    HIDLCL(part, candidates, grid, l, scratch);
                }
                at->to = static_cast<std::uint32_t>(scratch.drawn.size());
            }
        }
    }
}
