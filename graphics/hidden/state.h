#pragma once
// The hidden-line module's state; included by graphics/hidden/*.cpp and its tests.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/value_table.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace hlhs {

// The column or row of the 8 x 8 grid a coordinate lies in, 1..8. The grid
// covers 0 to 1000; a coordinate beyond it (a viewport reaching outside the
// unit square) is kept in the first or last cell.
inline int cell_of(float c)
{
    const float whole = c / kCellSize;
    if (!(whole >= 1))
        return 1;
    return whole < static_cast<float>(kGridCells - 1) ? static_cast<int>(whole) + 1 : kGridCells;
}


// The outline tolerance: a point this near an outline lies on it.
inline constexpr float kOnOutline = 0.05f;
// The plane tolerance: a point no farther than this in depth from a
// polygon's plane lies in it.
inline constexpr float kInPlane = 0.05f;
// How far the point lies in front of q's plane, in depth (z) units:
// positive in front, negative behind. Unlike the plane function itself,
// it does not grow with q's area. q must not be seen edge-on (c > 0). q is
// anything that holds a plane as a, b, c, d: a polygon, or a copy of its
// plane kept where it is read.
template <typename Plane>
float depth_in_front(const Plane& q, const Vertex& v)
{
    return v.z + (q.a * v.x + q.b * v.y + q.d) / q.c;
}

// Where a point lies against an outline, decided once for every test that
// asks: at a vertex when it lies within the outline tolerance of it in x
// and in y; else on an edge when it lies within the tolerance of the edge
// across it (in y for an edge less steep than 1, else in x), along the
// edge widened by the tolerance at both ends; else clear of the outline,
// inside or outside it. So a point that one test finds at a vertex or on
// an edge, every other test finds there too: the point tests, the
// intersections of two outlines, and of a line with an outline.
struct Place {
    enum Kind { outside, inside, vertex, edge };
    Kind kind = outside;
    int index = -1;  // the vertex or the edge (0-based)
    bool on_outline() const { return kind == vertex || kind == edge; }
};
Place place_of(float x, float y, const Polygon& q);
// Whether the point lies inside q by the crossings of a ray alone, with
// no tolerance: for a point that place_of finds clear of the outline, and
// to tell on which side of an outline thinner than the tolerance a point
// lies.
bool inside_exactly(float x, float y, const Polygon& q);
// Whether the point lies at an end of q's edge i or on that edge.
bool on_edge(float x, float y, const Polygon& q, int i);
// Whether two points lie at one place: within the outline tolerance of
// each other in x and in y, as a point at a vertex.
// Asked of every point that two edges give where they meet: defined here,
// so that it is worked out where it is asked.
inline bool at_one_place(float x1, float y1, float x2, float y2)
{
    return std::abs(x1 - x2) <= kOnOutline && std::abs(y1 - y2) <= kOnOutline;
}

// A point inside q (HIDPIN finds it so) a step in from the middle of its
// edge i, as HIDINP tries edge after edge; false when none is found.
bool inside_from_edge(const Polygon& q, int i, float& x, float& y);

// A piece too thin to show: at most 0.03 wide in x, or every vertex
// within 0.03 of the line through its leftmost and rightmost ones.
bool sliver(const Polygon& q);

// One crossing of an outline with a plane.
struct Crossing {
    int edge = 0;  // edge of the cut polygon
    float t = 0;   // position along it
    float x = 0, y = 0, z = 0;
    bool entering = false;  // the outline enters the positive side here
    bool used = false;      // a part already started here
};

// The plane function at a point: positive on the plane's front side. An
// upright plane through a line of the picture that keeps the line's two
// points as its outline gives the side of a point to them exactly: the
// differences of floats and their products are exact in double, so the
// sign is, and a point on the line gives 0.
float plane_side(const Polygon& plane, const Vertex& p);

// How the crossings of an outline with a plane pair up: none, paired
// (sorted along the cut line they alternate between entering and leaving),
// an odd number, or an even number that does not alternate (an outline that
// crosses itself may have them).
enum class Pairing { none, paired, odd, unpaired };
// The crossings of a's outline with the plane, into cut: sorted along the
// cut line with an entering one first when there is an even number of them,
// in outline order otherwise.
Pairing pair_crossings(const Polygon& a, const Polygon& plane, std::vector<Crossing>& cut);

// A part cut from polygon a takes a's plane and drawing attributes, and the
// box of its own outline.
void take_plane_and_attributes(Polygon& part, const Polygon& a);

// The minima and maxima of the polygons along one axis, sorted together.
struct ExtentOrder {
    std::vector<int> max_rank;  // per polygon, from 1
    // Per polygon: the minima sorted before its maximum less the maxima
    // sorted before its minimum, the polygons whose extents may overlap its.
    std::vector<int> overlapping;
    std::vector<int> by_min, by_max;  // the polygons by rank
};

// The polygons' boxes in x and y for the candidate search, listed in a
// hierarchy of grids over their extent: level l has 2^l x 2^l cells, and a
// polygon is listed at the finest level where its box reaches at most two
// columns and two rows, in each cell it reaches there. So a box is listed
// in at most four cells, and a search visits the few cells round its own
// box at each level: it costs what lies near, not the picture.
struct BoxGrid {
    bool built = false;
    int finest = 0;                        // the finest level
    float x0 = 0, y0 = 0, sx = 0, sy = 0;  // finest column (x - x0) sx, row (y - y0) sy
    std::vector<std::size_t> level_base;   // per level: its first cell
    std::vector<std::size_t> level_count;  // per level: the polygons listed there
    std::vector<std::uint32_t> start;      // per cell: its first entry in listed, then the end
    // Each cell lists its polygons in depth order, each by its place there
    // (from 1). Their boxes lie in one list in depth order, so that a
    // cell's scan reads them forward, with no look at the polygons.
    std::vector<std::uint32_t> listed;
    std::vector<std::array<float, 4>> boxes;  // per place - 1: xmin, xmax, ymin, ymax
    std::vector<unsigned> seen;               // per place - 1: the last search that met it
    unsigned search = 0;
    // A search's working lists, kept so that a search allocates only what
    // it returns.
    struct Found {
        int rank;  // in the order of the scan that stands for the search
        int q;
        float area;  // of the overlap of the boxes
    };
    std::vector<Found> found;
    std::vector<std::array<std::uint32_t, 2>> cells;  // the entries of the cells searched
    std::vector<int> index;
    std::vector<float> area;
};

// The collected polygons' vertices, in collection order, in chunks that
// never move, each polygon's together in one chunk, numbered across the
// chunks: a collected polygon keeps the number of its first. The chunks
// are taken as the lists' are (chunk_allocate). Emptied, the store keeps
// its chunks for the next picture.
class VertexStore {
public:
    // Room for n contiguous vertices (n at most a chunk), and the number of
    // the first; throws bad_alloc when a new chunk cannot be had or the
    // numbers run out.
    Point* take(std::size_t n, std::uint32_t& first);
    void give_back(std::size_t n) { used_ -= n; }  // the last n taken
    const Point* at(std::uint32_t first) const { return chunks_[first >> kChunkBits] + (first & (kChunk - 1)); }
    void trim() noexcept;                            // as Chunked::trim
    void clear()
    {
        chunk_ = 0;
        used_ = 0;
    }
    VertexStore() = default;
    VertexStore(const VertexStore&) = delete;
    VertexStore& operator=(const VertexStore&) = delete;
    VertexStore(VertexStore&& other) noexcept;
    VertexStore& operator=(VertexStore&& other) noexcept;
    ~VertexStore() { release(); }
    // A chunk's vertices fill whole huge pages (three of them).
    static constexpr int kChunkBits = 19;
    static constexpr std::size_t kChunk = std::size_t{1} << kChunkBits;
    static_assert(kChunk * sizeof(Point) % kHugePage == 0);

private:
    void release() noexcept;
    std::vector<Point*> chunks_;
    std::size_t chunk_ = 0;  // the chunk being filled
    std::size_t used_ = 0;   // its vertices taken
};

// The collected polygons the resolution read last, expanded: a piece meets
// the hiders round it, and the pieces next to it meet the same ones.
struct ExpandedCache {
    static constexpr std::size_t kSlots = 4096;
    std::vector<std::uint32_t> held;  // per slot: the polygon it holds, plus 1; 0 none
    std::vector<Polygon> polygons;
};
// Collected polygon q expanded, as expand() gives it, from the cache; it
// stays as it is until the next call.
const Polygon& expanded(std::size_t q);

// A line piece collected again in its cell, bit for bit with its style,
// as the edge two neighbouring faces share is: the cell lists the piece
// kept the first time once more, and the collection keeps only where in
// its order it came, for the painting, which draws the pieces in
// collection order.
struct RepeatedPiece {
    std::uint32_t after = 0;  // the pieces kept before it
    std::uint32_t piece = 0;  // the piece it repeats
};
// The pieces collected lately, found by their ends, style and cell: one
// entry per hash, a piece taking the place of the one there.
struct RecentPieces {
    static constexpr std::size_t kEntries = std::size_t{1} << 14;
    struct Entry {
        std::uint32_t piece = 0;  // plus 1; 0 none
        std::uint32_t cell = 0;
    };
    std::vector<Entry> entries;
};

// A point where a line part meets an outline, as HIDLXS finds it.
struct LinePoint {
    float t = 0;   // along the line
    int edge = 0;  // the outline's edge; at a vertex the edge that starts there
    bool vertex = false;
};

struct State {
    bool initialised = false;
    int back_faces = 1;  // 1 removes polygons facing away, 0 keeps them
    // Collection space: x' = sx x + ox, and so on.
    float sx = 1000, ox = 0, sy = 1000, oy = 0, sz = 1000, oz = 0;
    std::array<float, 3> last_point{};  // window coordinates, not mapped
    LinePieces pieces;  // each kept once
    Chunked<RepeatedPiece, kHugePage> repeated;
    RecentPieces recent_pieces;
    Polygons polygons;
    VertexStore vertex_store;  // the polygons' vertices
    ExpandedCache expanded;    // emptied by HIDPRE
    Polygon collecting;        // HIDPOL's polygon under construction, kept for its storage
    int vertices = 0;                                             // stored over all polygons
    std::size_t memory_used = 0;                                  // by the collection, as its budget counts it
    std::size_t memory_limit = 0;                                 // the budget; 0 until the default is taken
    bool memory_limit_set = false;                                // set_memory_budget gave it: it holds across pictures
    bool polygons_added = false;                                  // since the last resolution
    std::array<CellPieces, kGridCells * kGridCells> cells;  // column-major, each in collection order
    int edge_option = 0;                                          // option 2 of INSHID: 1 leaves cut lines undrawn
    int fill_option = 0;                                          // option 3 of INSHID
    // Crossings of the current plane cut, sorted along the cut line; grows
    // as needed, so a complex outline never overflows it.
    std::vector<Crossing> cut;
    std::vector<Intersection> xsc;  // of the last HIDXSC; grows as needed
    std::vector<char> on_hider;
    // Per crossing of the last HIDXSC: a's outline from it to the next
    // crossing lies within the outline tolerance of b's outline.
    std::vector<char> along;
    // HIDXSC's working lists, kept so that a call allocates nothing.
    std::vector<int> xsc_side;
    std::vector<char> xsc_along;
    std::vector<std::size_t> xsc_definite;
    std::vector<std::pair<std::size_t, bool>> xsc_found;
    std::vector<Intersection> xsc_kept;
    std::vector<LinePoint> line_points;  // HIDLXS's, kept so that a call allocates nothing
    // The edges of a piece and of its hider that reach into their overlap
    // window, kept from meeting to meeting: the first pair for a candidate,
    // the second for a part of one cut along the piece's plane.
    std::array<std::vector<int>, 4> window_edges;
    // Output: window coordinates = (collection - o) * i, and the polygon
    // whose attributes the pieces drawn take (the piece itself when none).
    float ix = 0.001f, iy = 0.001f, iz = 0.001f;
    const Collected* source = nullptr;
    std::vector<float> output_x, output_y, output_z;  // HIDOPL's outline, kept for the next piece
    // Lines reaching the border of a picture's piece, in window coordinates
    // (as HIDOLN draws them), kept across the pieces while keep_border is set;
    // border is the window's in collection units: xmin, xmax, ymin, ymax.
    bool keep_border = false;
    std::array<float, 4> border{};
    std::vector<LinePiece> border_lines;
    // The fill sets and line styles in use; they outlast NITHID, as the
    // border lines that refer to them do.
    ValueTable<Fill> fills;
    ValueTable<LineStyle> line_styles;
    // The orders, each built when first needed and dropped by HIDPRE when
    // polygons were added (places and ranks count from 1; polygons are
    // numbered from 0). The depth order comes with the settled lists.
    bool depth_built = false, extents_built = false;
    std::vector<int> depth_order;  // nearest top first
    std::vector<int> place;        // per polygon: its place in depth_order
    std::vector<int> reach;        // per polygon: places whose top is not below its bottom
    ExtentOrder x_order, y_order;
    int mode = 0;  // of the INSHID running: 0 resolves the nearest polygon first
    // Pieces of one polygon that may wait on the stack; splitting deeper is
    // given up with error 94 (tests lower it).
    std::size_t stack_limit = 20000;
    // The settled lists: per polygon the head cell of the polygons it need
    // not meet again (0 none, -1 wholly hidden), in a pool of cells that
    // grows with the polygons.
    std::vector<int> settled_head;
    std::vector<int> settled_value, settled_next;
    int settled_free = 0;
    // Built by the first candidate search after the orders, emptied with them.
    BoxGrid box_grid;
    // HIDRES's candidates and current piece, kept from polygon to polygon
    // for their storage.
    std::vector<int> resolve_candidates;
    Polygon resolve_piece;
    // Per edge of each collected polygon, the point inside it a step in
    // from the edge's middle, as inside_from_edge finds it: worked out when
    // first asked for, so a hider met by many pieces finds it once.
    std::vector<std::uint32_t> inside_first;          // per polygon: its first edge's entry, then the end
    std::vector<std::array<float, 2>> inside_points;  // x NaN: not yet asked for; infinite: none found
    // HIDCLP's working lists and the parts of the last clip, kept from call
    // to call for their storage.
    struct ClipLists {
        std::vector<int> border, edges;
        std::vector<float> along;
        std::vector<std::size_t> border_position;
        std::vector<char> used, from_hider;
        Polygon part, outline;
        std::vector<std::vector<Vertex>> simple, rings;
        std::vector<Polygon> parts;
    } clip_lists;
    // Tests only: a piece is clipped all the same against a hider found
    // apart from it or with its outline, and each time the clip does not
    // leave it as it is (apart) or hide it (same outline) is counted.
    bool check_shortcuts = false;
    int shortcut_disagreements = 0;
    // Sees every piece drawn, before it goes to the kernel (tests only).
    std::function<void(const Polygon&)> polygon_probe;
    std::function<void(const LinePiece&)> line_probe;
};
State& state();

// The orders are built when first needed, so that a resolution builds
// only those it reads: the depth order and the settled lists for HIDRES and
// the painting, the extent orders for HIDCND. The line resolution reads
// the extent orders when they are built, else sorts the extents afresh.
void need_depth_order();    // depth order, places, reaches and empty settled lists
void need_extent_orders();  // x and y extent orders
void drop_orders();         // every order, for a new collection
// Events sorted by their keys, each left beside its key as the sort put
// it: events[k] is the k-th.
class SortedEvents {
public:
    struct Item {
        float key;
        int index;
    };
    SortedEvents() = default;
    explicit SortedEvents(std::size_t size) : items_(std::make_unique_for_overwrite<Item[]>(size)), size_(size) {}
    int operator[](std::size_t k) const { return items_[k].index; }
    std::size_t size() const { return size_; }
    std::span<Item> items() { return {items_.get(), size_}; }

private:
    std::unique_ptr<Item[]> items_;
    std::size_t size_ = 0;
};
// The extent events of x (low 0) or y (low 2) as the extent orders sort
// them: 0..n-1 the polygons' minima, n..2n-1 their maxima (polygon event - n).
SortedEvents sorted_extent_events(int low);
void sorted_extent_events(int low, SortedEvents& events);  // the same into events, its storage kept
// The polygons that may hide polygon p, by decreasing box overlap; p's
// settled list is used up.
std::vector<int> HIDCND(int p);
void HIDCND(int p, std::vector<int>& out);  // the same into out, its storage kept
void HIDLST(int q, int p);                  // p need not meet q again when q is resolved
// How hider b's box meets piece a's in x and y: 0 apart, -1 equal, 1 a's
// inside b's, 2 b's inside a's, 3 crossing; the edges of each that reach
// into the overlap (0-based).
// The lists are written over, their storage kept, so a caller that keeps
// them across calls allocates nothing.
int HIDWIN(const Polygon& a, const Polygon& b, std::vector<int>& a_edges, std::vector<int>& b_edges);
// The edges of q that reach into the window, into edges.
void HIDEWN(const Polygon& q, const std::array<float, 4>& window, std::vector<int>& edges);
// Side of a's vertices to b's plane: -1 in front, -2 behind, -3 in it,
// 0 on both sides.
int HIDSID(const Polygon& a, const Polygon& b);

// Whether crossings l and r of the last HIDXSC lie at one place: within
// the outline tolerance of each other, or following each other along both
// outlines with a's outline between them along b's, all within the
// tolerance.
bool crossings_at_one_place(std::size_t l, std::size_t r);
// HIDBOR's order; 'regrouped' tells that it did not alternate as found,
// so points at one place on b's outline were put leaving first.
std::vector<int> border_order(bool& regrouped);
void border_order(bool& regrouped, std::vector<int>& order);  // the same into order, its storage kept

// --- Line resolution ------------------------------------------------------------
// A line piece under resolution: a two-vertex outline whose one edge keeps
// the whole piece's code, slope and intercept.
struct LinePart {
    Polygon line;
    std::size_t resume = 0;  // candidate position to go on from
};
// Positions along the line (its edge in part) where it crosses q's listed
// edges, sorted; negative count when the line starts inside q.
int HIDLXS(const Polygon& part, const Polygon& q, std::span<const int> q_edges, std::vector<float>& positions);
// Splits part at the positions: with count >= 0 the parts [0, t1], [t2, t3]
// ... are kept, with count < 0 [t1, t2], [t3, t4] ...; the first kept part
// stays in part (the last when keep_last), the others are stacked.
void HIDLSP(Polygon& part, std::span<const float> positions, int count, bool keep_last, std::vector<LinePart>& stack,
            std::size_t resume);

}  // namespace hlhs
