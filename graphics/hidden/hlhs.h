#pragma once
// Hidden-line removal: the polygon outlines it works on and the geometric
// operations on them.
//
// Collection space is thousandths of normalised device coordinates: a
// viewport that fills the unit square gives x and y from 0 to 1000, and a
// larger z is nearer to the viewer. Arithmetic is 32-bit float with fixed
// tolerances tuned to that range:
//   0.05  the outline tolerance: a point at a vertex or on an edge, an
//         intersection taken to a vertex, box tests
//   0.03  repeated vertices
// Whether a point lies at a vertex of an outline, on an edge or clear of
// it is decided by one classification that every test asks, so that no
// two tests see the same point differently.
//
// A polygon's outline holds its distinct vertices and then the first one
// again, so edge i runs from vertex i to vertex i+1. The fields of vertex i
// describe edge i: its direction code, and for sloped edges its slope and
// intercept.
//
//   code  direction          code  direction
//   1     +x (horizontal)    5     -x
//   2     +x +y (rising)     6     -x -y
//   3     +y (vertical)      7     -y
//   4     -x +y (falling)    8     +x -y
//
// A code of 0 or below marks an edge that is never drawn; its absolute value
// is the direction.

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <span>
#include <vector>

namespace hlhs {

struct Vertex {
    float x = 0, y = 0, z = 0;
    int code = 0;         // direction code of the edge that starts here
    float slope = 0;      // dy/dx after quantising (sloped codes only)
    float intercept = 0;  // y - slope x at the edge's start (sloped codes only)
};

// A polygon's outline: a vertex list with the members of std::vector the
// geometry uses, in storage of its own.
class Outline {
public:
    using value_type = Vertex;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = Vertex&;
    using const_reference = const Vertex&;
    using iterator = Vertex*;
    using const_iterator = const Vertex*;

    Outline() = default;
    Outline(std::initializer_list<Vertex> vertices) { assign(vertices.begin(), vertices.end()); }
    Outline(const std::vector<Vertex>& vertices) { assign(vertices.begin(), vertices.end()); }
    Outline(const Outline& other) { assign(other.begin(), other.end()); }
    Outline(Outline&& other) noexcept { take(other); }
    Outline& operator=(const Outline& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    Outline& operator=(Outline&& other) noexcept
    {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    Outline& operator=(const std::vector<Vertex>& vertices)
    {
        assign(vertices.data(), vertices.data() + vertices.size());
        return *this;
    }
    Outline& operator=(std::initializer_list<Vertex> vertices)
    {
        assign(vertices.begin(), vertices.end());
        return *this;
    }
    ~Outline() { release(); }
    operator std::vector<Vertex>() const { return {begin(), end()}; }

    std::size_t size() const { return count(); }
    bool empty() const { return count() == 0; }
    const Vertex* data() const { return data_; }
    Vertex* data() { return data_; }
    const Vertex& operator[](std::size_t i) const { return data_[i]; }
    Vertex& operator[](std::size_t i) { return data_[i]; }
    const Vertex& at(std::size_t i) const
    {
        if (i >= count())
            out_of_range();
        return data_[i];
    }
    Vertex& at(std::size_t i)
    {
        if (i >= count())
            out_of_range();
        return data_[i];
    }
    const Vertex& front() const { return data_[0]; }
    Vertex& front() { return data_[0]; }
    const Vertex& back() const { return data_[count() - 1]; }
    Vertex& back() { return data_[count() - 1]; }
    const Vertex* begin() const { return data_; }
    const Vertex* end() const { return data_ + count(); }
    Vertex* begin() { return data_; }
    Vertex* end() { return data_ + count(); }

    void reserve(std::size_t n)
    {
        if (n > capacity())
            reallocate(n);
    }
    void clear() { word_ &= ~kCountMask; }
    void push_back(const Vertex& vertex)
    {
        const std::uint32_t n = count();
        if (n < capacity()) {
            data_[n] = vertex;
            ++word_;  // the count, below its capacity, never carries into it
        } else {
            grow_and_push_back(vertex);
        }
    }
    void pop_back() { --word_; }
    void resize(std::size_t n);
    void assign(std::initializer_list<Vertex> vertices) { assign(vertices.begin(), vertices.end()); }
    void assign(const Vertex* first, const Vertex* last)
    {
        const std::size_t n = static_cast<std::size_t>(last - first);
        if (n > capacity())
            replace_storage(first, n);
        else
            std::copy(first, last, data_);
        set_count(n);
    }
    template <typename Iterator>
    void assign(Iterator first, Iterator last)
    {
        clear();
        for (; first != last; ++first)
            push_back(*first);
    }
    Vertex* erase(const Vertex* at);

    // The most vertices an outline holds.
    static constexpr std::size_t kMaxSize = std::size_t{1} << 25;

private:
    // The pointer and one word, so that an outline takes 12 bytes and a
    // polygon lays its plane in the rest of the outline's 16. The word
    // holds the count of vertices in its low 26 bits and the capacity above
    // them: 0 for none, else e for 2^(e-1) vertices allocated at data_;
    // storage always holds a power of two.
    static constexpr int kCountBits = 26;
    static constexpr std::uint32_t kCountMask = (std::uint32_t{1} << kCountBits) - 1;
    Vertex* data_ = nullptr;
    std::uint32_t word_ = 0;

    std::uint32_t count() const { return word_ & kCountMask; }
    std::size_t capacity() const
    {
        const std::uint32_t e = word_ >> kCountBits;
        return e == 0 ? 0 : std::size_t{1} << (e - 1);
    }
    void set_count(std::size_t n) { word_ = (word_ & ~kCountMask) | static_cast<std::uint32_t>(n); }
    void take(Outline& other) noexcept
    {
        data_ = other.data_;
        word_ = other.word_;
        other.data_ = nullptr;
        other.word_ = 0;
    }
    void release() noexcept
    {
        release_storage_keeping_size();
        data_ = nullptr;
        word_ = 0;
    }
    void release_storage_keeping_size() noexcept;
    // Owned storage of at least n vertices (and those held); its capacity
    // is the power of two at or above, at most kMaxSize (length_error).
    void allocate_storage(std::size_t n, Vertex*& data, std::uint32_t& exponent);
    void reallocate(std::size_t n);  // storage for n vertices, or for those held
    void grow_and_push_back(const Vertex& vertex);
    [[noreturn]] static void out_of_range();
    void replace_storage(const Vertex* first, std::size_t n);  // storage holding first[0..n-1]
};
bool operator==(const Outline& l, const Outline& r);  // the same vertices, field by field

// How a polygon is filled and edged. A picture uses a handful of these
// among millions of polygons, so each polygon keeps only the number of
// its set in a table of the sets in use (set 0: every field 0), which
// lasts from picture to picture, so a polygon kept from one picture draws
// as it did in the next.
struct Fill {
    int kind = 0;
    int colour = 0;
    int edge_colour = 0;
    float hatch_spacing = 0;
};
std::uint32_t fill_set(const Fill& fill);  // the set's number, entered when new
const Fill& fill_of(std::uint32_t set);

struct Polygon {
    [[no_unique_address]] Outline v;   // distinct vertices, then the first again
    float a = 0, b = 0, c = 0, d = 0;  // plane a x + b y + c z + d = 0
    std::array<float, 6> box{};        // xmin, xmax, ymin, ymax, zmin, zmax
    std::uint32_t fill = 0;            // its Fill: fill_of(fill)

    int edges() const { return v.empty() ? 0 : static_cast<int>(v.size()) - 1; }
    int fill_kind() const { return fill_of(fill).kind; }
    int fill_colour() const { return fill_of(fill).colour; }
    int edge_colour() const { return fill_of(fill).edge_colour; }
    float hatch_spacing() const { return fill_of(fill).hatch_spacing; }
};
static_assert(sizeof(Polygon) == 56, "the plane shares the outline's 16 bytes");

// A collected polygon as the collection keeps it, millions of them: its
// plane, box and fill, and its distinct vertices, where they lie alone, in
// the collection's one store. The closing copy and the code, slope and
// intercept of every edge are left out: each edge's code snaps only the
// edge's own end, so HIDEDG works them out again from the stored vertices
// bit for bit as they were when the polygon was collected. Its outline is
// read through expand(), which gives the polygon as it was collected.
struct Point {
    float x = 0, y = 0, z = 0;
};
struct Collected {
    std::uint32_t first = 0;         // its first vertex in the store
    std::uint32_t fill : 25 = 0;     // its Fill: fill_of(fill)
    std::uint32_t vertices : 7 = 0;  // distinct, at most kMaxPolygonVertices
    float a = 0, b = 0, c = 0, d = 0;
    std::array<float, 6> box{};

    int edges() const { return static_cast<int>(vertices); }
    int fill_kind() const { return fill_of(fill).kind; }
    int fill_colour() const { return fill_of(fill).colour; }
    int edge_colour() const { return fill_of(fill).edge_colour; }
    float hatch_spacing() const { return fill_of(fill).hatch_spacing; }
};
static_assert(sizeof(Collected) == 48);
inline constexpr std::uint32_t kFillSets = std::uint32_t{1} << 25;  // the fill sets a collected polygon can name

// Storage for one chunk of the collection's lists: bytes aligned to the
// huge page, a multiple of it, straight from the system. The pages are
// mapped as they are first written; with huge set the system is asked for
// huge pages, so a large picture's lists take one fault per huge page, not
// one per page. Throws bad_alloc when the system has no room.
inline constexpr std::size_t kHugePage = std::size_t{1} << 21;
void* chunk_allocate(std::size_t bytes, bool huge);
void chunk_free(void* chunk, std::size_t bytes) noexcept;
// Gives the pages of a chunk past its first used bytes back to the system:
// a huge page only partly written is split, and only what was written stays.
void chunk_trim(void* chunk, std::size_t used, std::size_t bytes) noexcept;

// A list that grows in fixed chunks and never moves what it holds: the
// collection appends its polygons and line pieces one by one to lists that
// reach millions of entries, and a list that doubled would copy them all
// again and again, each time into fresh memory. Chunks of kChunkBytes of at
// least a huge page are taken from the system, huge pages asked for from
// the second on (a small picture writes a few pages of the first); smaller
// ones from the heap. Emptied, the list keeps its chunks for the next
// picture. Entries are read by index or in order.
template <typename T, std::size_t kChunkBytes>
class Chunked {
public:
    static constexpr std::size_t kChunk = kChunkBytes / sizeof(T);
    static_assert(kChunk > 0);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator() = default;
        const_iterator(const Chunked* list, std::size_t at) : list_(list), at_(at) {}
        const T& operator*() const { return (*list_)[at_]; }
        const T* operator->() const { return &(*list_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const Chunked* list_ = nullptr;
        std::size_t at_ = 0;
    };

    Chunked() = default;
    Chunked(const Chunked&) = delete;
    Chunked& operator=(const Chunked&) = delete;
    Chunked(Chunked&& other) noexcept : chunks_(std::move(other.chunks_)), size_(other.size_)
    {
        other.chunks_.clear();
        other.size_ = 0;
    }
    Chunked& operator=(Chunked&& other) noexcept
    {
        if (this != &other) {
            release();
            chunks_ = std::move(other.chunks_);
            size_ = other.size_;
            other.chunks_.clear();
            other.size_ = 0;
        }
        return *this;
    }
    ~Chunked() { release(); }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return *slot(i); }
    T& operator[](std::size_t i) { return *slot(i); }
    const T& front() const { return *slot(0); }
    const T& back() const { return *slot(size_ - 1); }
    T& back() { return *slot(size_ - 1); }
    // The index of an entry of the list, size() for anything else.
    std::size_t index_of(const T* entry) const
    {
        for (std::size_t c = 0; c < chunks_.size(); ++c)
            if (entry >= chunks_[c] && entry < chunks_[c] + kChunk)
                return std::min(c * kChunk + static_cast<std::size_t>(entry - chunks_[c]), size_);
        return size_;
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Throws bad_alloc, the list as it was, when a new chunk cannot be had.
    void push_back(T&& value)
    {
        if (size_ == chunks_.size() * kChunk)
            add_chunk();
        ::new (static_cast<void*>(slot(size_))) T(std::move(value));
        ++size_;
    }
    void push_back(const T& value) { push_back(T(value)); }
    void pop_back() { slot(--size_)->~T(); }
    // Gives back the pages of the last chunk in use past its last entry
    // (chunks taken from the system only).
    void trim() noexcept
    {
        if constexpr (kPages) {
            const std::size_t last = size_ == 0 ? 0 : (size_ - 1) / kChunk;
            if (last < chunks_.size())
                chunk_trim(chunks_[last], (size_ - last * kChunk) * sizeof(T), kChunkBytes);
        }
    }
    void clear() noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (std::size_t i = 0; i < size_; ++i)
                slot(i)->~T();
        size_ = 0;
    }

private:
    static constexpr bool kPages = kChunkBytes >= kHugePage;
    T* slot(std::size_t i) const { return std::launder(chunks_[i / kChunk] + i % kChunk); }
    void add_chunk()
    {
        chunks_.reserve(chunks_.size() + 1);
        void* chunk = kPages ? chunk_allocate(kChunkBytes, !chunks_.empty())
                             : ::operator new(kChunkBytes, std::align_val_t{alignof(T)});
        chunks_.push_back(static_cast<T*>(chunk));
    }
    void release() noexcept
    {
        clear();
        for (T* chunk : chunks_) {
            if constexpr (kPages)
                chunk_free(chunk, kChunkBytes);
            else
                ::operator delete(chunk, std::align_val_t{alignof(T)});
        }
        chunks_.clear();
    }
    std::vector<T*> chunks_;
    std::size_t size_ = 0;
};

// --- Control and collection ----------------------------------------------------
void NITHID();          // empties both collections, sets defaults, switches collection on
void HIDCTL(int flag);  // 1 switches collection on, any other value off
void BFACEV(int flag);  // 1 keeps back faces, any other value removes them

// Resolves everything collected and draws the visible parts into the open
// segment. options[0]: 0 nearest polygon first, 1 farthest first, 2 paint
// in depth order, 10-12 the same without lines, 98 lines only (then the
// line collection is emptied), 99 lines hidden by polygons not drawn;
// options[1]: 1 cut lines not drawn, 2 every edge drawn; options[2]: how
// fills are drawn as outlines. Options that n does not reach take 0.
void INSHID(std::span<const int> options, int n);

// What the kernel hands over while collection is on.
void HIDSCL();                                           // window or viewport changed
void HIDLIN(std::span<const float, 3> point, int flag);  // 0 moves, else adds the line to the point

// Adds a polygon of interior style 1..127 (window coordinates); HIDHAT
// gives the polygon added last its hatch direction (radians) and spacing.
void HIDPOL(std::span<const float> x, std::span<const float> y, std::span<const float> z, int style);
void HIDHAT(float angle, float spacing);

// The sink the program registers with kiro::set_hidden_line_sink.
kiro::HiddenLineSink& collector();

// One straight line piece inside one cell of the 8 x 8 grid of 125-unit
// cells over collection space; x1 is never greater than x2.
// A picture draws its lines in a handful of colours and line types, so a
// piece keeps only the number of its pair in a table of the pairs in use
// (pair 0: colour 0, line type 0), which lasts as long as the pieces kept
// at a picture's borders may.
struct LineStyle {
    int colour = 0;
    int line_type = 0;
};
std::uint32_t line_style(int colour, int line_type);  // the pair's number, entered when new
const LineStyle& line_style_of(std::uint32_t style);
struct LinePiece {
    float x1 = 0, y1 = 0, z1 = 0;
    float x2 = 0, y2 = 0, z2 = 0;
    std::uint32_t style = 0;  // its LineStyle: line_style_of(style)

    int colour() const { return line_style_of(style).colour; }
    int line_type() const { return line_style_of(style).line_type; }
};
inline constexpr int kGridCells = 8;
inline constexpr float kCellSize = 125.0f;
inline constexpr int kMaxPolygonVertices = 100;

using LinePieces = Chunked<LinePiece, kHugePage>;
using CellPieces = Chunked<int, std::size_t{1} << 16>;  // indexes into the line pieces
using Polygons = Chunked<Collected, kHugePage>;
static_assert(kMaxPolygonVertices < 128, "a collected polygon counts its vertices in 7 bits");

// The collection grows with the picture until it would hold more than its
// memory budget. Past it a line raises error 96 and a polygon error 91,
// once per segment, and the picture module draws the picture again in
// pieces. Running out of memory before the budget is reached counts the
// same. A budget set holds across NITHID; 0 sets the default again, which
// is taken anew for each picture: the smaller of a quarter of the
// machine's memory and half the room left under the process's limits
// (platform::memory_room).
void set_memory_budget(std::size_t bytes);
std::size_t memory_budget();
std::size_t default_memory_budget();
// What the collection's entries take, as the budget counts it.
std::size_t line_piece_bytes();
std::size_t polygon_bytes(int vertices);  // distinct vertices
// The pieces in collection order, each kept once: a piece its cell took
// lately, bit for bit with its style (as the edge two neighbouring faces
// share), is listed in the cell again rather than kept twice.
const LinePieces& line_pieces();
const CellPieces& cell_pieces(int column, int row);  // indexes into line_pieces(); column, row 1..8

const Polygons& polygons();  // collected, in collection order
// Collected polygon q as it was collected: its outline closed, with every
// edge's code, slope and intercept, its plane, box and fill; into out,
// whose storage is kept.
void expand(const Collected& q, Polygon& out);

// --- Resolution and output -----------------------------------------------------------
void HIDPRE();                        // prepares the resolution
void HIDRES(int polygon);             // resolves one polygon (0-based) and draws its visible parts
void HIDLNS();                        // resolves the line pieces and draws their visible parts
void HIDOLN(const LinePiece& piece);  // draws one line piece
void HIDOPL(const Polygon& polygon);  // draws one polygon whole

// A picture drawn in pieces fills each piece up to its border, so a line
// drawn in one piece that reaches the border would lose the half of its
// width that lies across it under the fill of the piece drawn next. While
// kept (keep_border_lines(true), with the piece's window current), every
// visible line piece that comes within a collection unit of that window's
// border is kept as drawn, across NITHID, and
// draw_border_lines draws the kept ones again, once every piece is drawn,
// over all the fills, as the whole picture draws its lines over its fills.
// keep_border_lines(false) forgets the kept ones; draw_border_lines does too.
void keep_border_lines(bool keep);
void draw_border_lines();

// --- Sorts -----------------------------------------------------------------------
// Rearrange index[0..n-1] so that the keys it names ascend (HIDSRA, HIDSRI)
// or descend (HIDSRD). Equal keys end in the order the sort's own steps
// leave them, which the depth order and the output order follow.
void HIDSRA(std::span<const float> keys, std::span<int> index, int n);
void HIDSRD(std::span<const float> keys, std::span<int> index, int n);
void HIDSRI(std::span<const int> keys, std::span<int> index, int n);

// --- Edges and boxes ---------------------------------------------------------
void HIDEDG(Polygon& q);            // codes, slopes and intercepts of every edge
void HIDEDG(Polygon& q, int edge);  // the same for one edge
void HIDBOX(Polygon& q);            // box over the distinct vertices

// --- Point tests and turns ----------------------------------------------------
int HIDPIN(float x, float y, const Polygon& q);     // 1 inside, -1 outside, 0 on the outline
bool HIDINP(const Polygon& q, float& x, float& y);  // a point surely inside; false when none is found
int HIDTRN(const Vertex& e1, const Vertex& e2);     // turn from edge e1 to edge e2: -1, 0 or 1
int HIDDUP(Polygon& q, int k, bool recode);         // 1 when vertex k repeats vertex k-1

// --- Outline intersections -------------------------------------------------------
// One point where piece a's outline meets hider b's. A point at an edge end
// that lies at or on the other edge, as the classification of points finds
// them, is taken as that vertex and held on the edge that starts there
// (kind 1 for a's vertex, 4 for b's, 5 for both).
struct Intersection {
    int a_edge = 0;
    float t = 0;  // position along a's edge, 0 at its start
    int b_edge = 0;
    float u = 0;  // position along b's edge
    int kind = 0;
    float x = 0, y = 0;
    bool entering = false;  // a enters b here
};
// The crossings of a's listed edges with b's, sorted along a's outline, in
// intersections(); touchings are removed, so the crossings alternate
// entering and leaving. Returns their count; fewer than 2 count as none.
// The table grows as needed.
int HIDXSC(const Polygon& a, const Polygon& b, std::span<const int> a_edges, std::span<const int> b_edges);
const std::vector<Intersection>& intersections();
const std::vector<char>& vertices_on_hider();  // per vertex of a: it lies on b's outline
// At a vertex shared by both outlines: the edge of a (1-based, signed by
// direction) on which the outlines cross, or 0 when they only touch.
int HIDVTX(const Vertex& a_in, const Vertex& a_out, const Vertex& b_in, const Vertex& b_out, int a_in_number,
           int a_out_number);
std::vector<int> HIDBOR();  // the intersections in order along b's outline

// --- Pieces outside a hider ---------------------------------------------------------
// The parts of piece a that lie outside hider b, from the crossings HIDXSC
// found. Edges taken from b's outline run reversed and are not drawn
// (negative codes) unless b's own edge was not drawn. The resolution makes
// the first part its current piece and stacks the others. False, and no
// parts, when the crossings do not bound parts of a (they pair up wrongly,
// or a part would take a vertex of b outside a).
bool HIDCLP(const Polygon& a, const Polygon& b, std::vector<Polygon>& pieces);
// Piece a split around hider b lying wholly inside it, by horizontal cuts
// from b's leftmost and rightmost vertices to a's outline: the part above b,
// then the part below. None when a's outline is not found on either side.
void HIDHOL(const Polygon& a, const Polygon& b, std::vector<Polygon>& pieces);

// --- Plane cuts ----------------------------------------------------------------
// The next part of a on the positive side of b's plane, written to part.
// Status 1: more parts remain, 0: the last part, -1: a lies wholly in front
// of b's plane, -2: behind it, or no usable part is left. Odd or
// non-alternating crossings raise error 95 (severity 2) and give up the cut.
void HIDCUT(const Polygon& a, const Polygon& b, bool first, Polygon& part, int& status);

void reset_for_tests();  // back to the state before the first call

}  // namespace hlhs
