// Switching collection and collecting lines into the cell grid.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"

#include "graphics/kernel/kiro.h"
#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>

namespace {

constexpr int kNITHID = 260;
constexpr int kHIDCTL = 261;
constexpr int kBFACEV = 263;
constexpr int kNotInitialised = 901;  // error 90, severity 1
constexpr int kTooManyLines = 962;    // error 96, severity 2

hlhs::CellPieces& cell(int column, int row)
{
    return hlhs::state().cells[static_cast<std::size_t>((column - 1) * hlhs::kGridCells + row - 1)];
}

// The entry of the table of recent pieces that a piece in cell c takes.
hlhs::RecentPieces::Entry& recent_entry(const hlhs::LinePiece& piece, std::size_t c)
{
    hlhs::RecentPieces& recent = hlhs::state().recent_pieces;
    if (recent.entries.empty())
        recent.entries.resize(hlhs::RecentPieces::kEntries);
    const std::array<float, 6> ends = {piece.x1, piece.y1, piece.z1, piece.x2, piece.y2, piece.z2};
    std::array<std::uint32_t, 7> bits{};
    std::memcpy(bits.data(), ends.data(), sizeof(ends));
    bits[6] = piece.style;
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ c;
    for (const std::uint32_t b : bits)
        h = (h ^ b) * 0x100000001b3ULL;
    return recent.entries[static_cast<std::size_t>(h ^ (h >> 29)) & (hlhs::RecentPieces::kEntries - 1)];
}

// The same ends, bit for bit, and the same style.
bool same_piece(const hlhs::LinePiece& l, const hlhs::LinePiece& r)
{
    const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    return bits(l.x1) == bits(r.x1) && bits(l.y1) == bits(r.y1) && bits(l.z1) == bits(r.z1) &&
           bits(l.x2) == bits(r.x2) && bits(l.y2) == bits(r.y2) && bits(l.z2) == bits(r.z2) && l.style == r.style;
}

// Appends one piece to its cell; false when the collection is full. A
// piece the cell took lately, bit for bit, is listed there again rather
// than kept twice.
bool add_piece(int column, int row, float xs, float ys, float zs, float xe, float ye, float ze)
{
    hlhs::State& s = hlhs::state();
    bool stored = false;
    // Memory that runs out anywhere here (the style table, the table of
    // recent pieces, the lists) counts as the budget reached.
    try {
        const hlhs::LinePiece piece{xs, ys, zs, xe, ye, ze,
                                    hlhs::line_style(kiro::current_colour(), kiro::current_line_type())};
        const std::size_t c = static_cast<std::size_t>((column - 1) * hlhs::kGridCells + row - 1);
        hlhs::RecentPieces::Entry& recent = recent_entry(piece, c);
        const bool again = recent.piece != 0 && recent.piece <= s.pieces.size() && recent.cell == c &&
                           same_piece(s.pieces[recent.piece - 1], piece);
        const std::size_t bytes = again ? sizeof(int) + sizeof(hlhs::RepeatedPiece) : hlhs::line_piece_bytes();
        stored = s.memory_used + bytes <= hlhs::memory_budget();
        if (stored) {
            hlhs::CellPieces& list = cell(column, row);
            if (again) {
                s.repeated.push_back({static_cast<std::uint32_t>(s.pieces.size()), recent.piece - 1});
                try {
                    list.push_back(static_cast<int>(recent.piece - 1));
                } catch (const std::bad_alloc&) {
                    s.repeated.pop_back();
                    throw;
                }
            } else {
                s.pieces.push_back(piece);
                try {
                    list.push_back(static_cast<int>(s.pieces.size()) - 1);
                } catch (const std::bad_alloc&) {
                    s.pieces.pop_back();  // kept only with its place in the cell
                    throw;
                }
                recent = {static_cast<std::uint32_t>(s.pieces.size()), static_cast<std::uint32_t>(c)};
            }
            s.memory_used += bytes;
        }
    } catch (const std::bad_alloc&) {
        stored = false;  // the picture is drawn in pieces
    }
    if (!stored && kiro::take_once_per_segment_report())
        kiro::SIGERR(kTooManyLines, static_cast<int>(std::min<std::size_t>(s.pieces.size() + s.repeated.size(), INT_MAX)));
    return stored;
}

}  // namespace

// A quarter of the machine's memory, and no more than half the room left
// under the limits the process runs under: the drawing that follows the
// collection needs memory of its own, and a collection that filled the
// room would make it fail.
std::size_t hlhs::default_memory_budget()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    std::size_t budget = pages > 0 && page_size > 0
                             ? static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(page_size)
                             : std::size_t{1} << 30;
    if (const std::optional<std::size_t> room = platform::memory_room())
        budget = std::min(budget, *room / 2);
    return budget;
}

void hlhs::set_memory_budget(std::size_t bytes)
{
    State& s = state();
    s.memory_limit = bytes;
    s.memory_limit_set = bytes != 0;
}

std::size_t hlhs::memory_budget()
{
    State& s = state();
    if (s.memory_limit == 0)
        s.memory_limit = default_memory_budget();  // once a picture: the limits are read from files
    return s.memory_limit;
}

// A piece and its place in a cell list; a polygon, its vertices, and the
// orders and lists the resolution keeps for it.
std::size_t hlhs::line_piece_bytes() { return sizeof(LinePiece) + sizeof(int); }

std::size_t hlhs::polygon_bytes(int vertices)
{
    return sizeof(Collected) + static_cast<std::size_t>(vertices) * sizeof(Point) + 24 * sizeof(int);
}


void* hlhs::chunk_allocate(std::size_t bytes, bool huge)
{
    // Mapped a huge page larger than asked, and cut to the aligned part.
    void* const mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (first + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (aligned > first)
        munmap(mapped, aligned - first);
    const std::uintptr_t end = aligned + bytes;
    if (first + bytes + kHugePage > end)
        munmap(reinterpret_cast<void*>(end), first + bytes + kHugePage - end);
    void* const chunk = reinterpret_cast<void*>(aligned);
    if (huge)
        madvise(chunk, bytes, MADV_HUGEPAGE);  // a hint: without huge pages the chunk serves all the same
    return chunk;
}

void hlhs::chunk_free(void* chunk, std::size_t bytes) noexcept { munmap(chunk, bytes); }

void hlhs::chunk_trim(void* chunk, std::size_t used, std::size_t bytes) noexcept
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t kept = (used + page - 1) / page * page;
    if (kept < bytes)
        madvise(static_cast<char*>(chunk) + kept, bytes - kept, MADV_DONTNEED);
}

std::uint32_t hlhs::line_style(int colour, int line_type) { return state().line_styles.enter({colour, line_type}); }

const hlhs::LineStyle& hlhs::line_style_of(std::uint32_t style) { return state().line_styles[style]; }

const hlhs::LinePieces& hlhs::line_pieces() { return state().pieces; }

const hlhs::CellPieces& hlhs::cell_pieces(int column, int row)
{
    return state().cells.at(static_cast<std::size_t>((column - 1) * kGridCells + row - 1));
}

void hlhs::NITHID()
{
    if (!kiro::ENTCHK(kNITHID, -1))
        return;
    State& s = state();
    const int edge_option = s.edge_option;
    const std::size_t memory_limit = s.memory_limit;
    const bool memory_limit_set = s.memory_limit_set;
    // The collection's tables keep their storage, emptied: the next
    // picture, often the same one drawn again for a plot or in pieces,
    // then fills them without growing them again.
    LinePieces pieces = std::move(s.pieces);
    Polygons polygons = std::move(s.polygons);
    VertexStore vertex_store = std::move(s.vertex_store);
    Polygon collecting = std::move(s.collecting);
    auto cells = std::move(s.cells);
    // Lines kept at the borders of a picture's pieces wait for its last piece.
    const bool keep_border = s.keep_border;
    std::vector<LinePiece> border_lines = std::move(s.border_lines);
    ValueTable<Fill> fills = std::move(s.fills);
    ValueTable<LineStyle> line_styles = std::move(s.line_styles);
    pieces.clear();
    polygons.clear();
    vertex_store.clear();
    for (CellPieces& cell : cells)
        cell.clear();
    s = State{};
    s.pieces = std::move(pieces);
    s.polygons = std::move(polygons);
    s.vertex_store = std::move(vertex_store);
    s.collecting = std::move(collecting);
    s.cells = std::move(cells);
    s.edge_option = edge_option;
    s.keep_border = keep_border;
    s.border_lines = std::move(border_lines);
    s.fills = std::move(fills);
    s.line_styles = std::move(line_styles);
    // A budget set holds; the default is taken again for each picture, as
    // the room under the process's limits changes.
    s.memory_limit_set = memory_limit_set;
    s.memory_limit = memory_limit_set ? memory_limit : 0;
    s.initialised = true;
    kiro::set_hidden_collection(1);
    HIDSCL();
}

void hlhs::HIDCTL(int flag)
{
    if (!kiro::ENTCHK(kHIDCTL, -1))
        return;
    if (!state().initialised) {
        kiro::SIGERR(kNotInitialised, 0);
        return;
    }
    if (flag == 1) {
        kiro::set_hidden_collection(1);
        HIDSCL();
    } else {
        kiro::set_hidden_collection(0);
    }
}

void hlhs::BFACEV(int flag)
{
    if (!kiro::ENTCHK(kBFACEV, -1))
        return;
    state().back_faces = flag == 1 ? 0 : 1;
}

void hlhs::HIDSCL()
{
    State& s = state();
    // window and viewport: width, centre x, height, centre y, depth, centre z
    std::array<float, 6> window{}, viewport{};
    kiro::window_and_viewport(window, viewport);
    s.sx = 1000 * viewport[0] / window[0];
    s.ox = 1000 * viewport[1] - s.sx * window[1];
    s.sy = 1000 * viewport[2] / window[2];
    s.oy = 1000 * viewport[3] - s.sy * window[3];
    s.sz = 1000 * viewport[4] / window[4];
    s.oz = 1000 * viewport[5] - s.sz * window[5];
}

void hlhs::HIDLIN(std::span<const float, 3> point, int flag)
{
    State& s = state();
    if (flag == 0) {
        s.last_point = {point[0], point[1], point[2]};
        return;
    }
    std::array<float, 3> p = s.last_point;
    std::array<float, 3> q = {point[0], point[1], point[2]};
    if (q[0] < p[0])
        std::swap(p, q);
    const float x1 = s.sx * p[0] + s.ox, y1 = s.sy * p[1] + s.oy, z1 = s.sz * p[2] + s.oz;
    const float x2 = s.sx * q[0] + s.ox, y2 = s.sy * q[1] + s.oy, z2 = s.sz * q[2] + s.oz;

    const int first_column = hlhs::cell_of(x1 + 0.001f);
    const int last_column = std::max(first_column, hlhs::cell_of(x2 - 0.001f));
    const bool down = y2 < y1;
    const float e = down ? -0.001f : 0.001f;
    // Most lines of a picture lie in one cell: one piece, the whole line,
    // as the walk over the cells below would cut it.
    if (first_column == last_column) {
        const int row = hlhs::cell_of(y1 + e);
        if (row == hlhs::cell_of(y2 - e)) {
            if (add_piece(first_column, row, x1, y1, z1, x2, y2, z2))
                s.last_point = {point[0], point[1], point[2]};
            return;  // not added: the last point stays, the next draw starts from it
        }
    }
    const float dydx = x2 != x1 ? (y2 - y1) / (x2 - x1) : 0;
    const float dzdx = x2 != x1 ? (z2 - z1) / (x2 - x1) : 0;
    const float dxdy = y2 != y1 ? (x2 - x1) / (y2 - y1) : 0;
    const float dzdy = y2 != y1 ? (z2 - z1) / (y2 - y1) : 0;

    float xs = x1, ys = y1, zs = z1;
    for (int column = first_column; column <= last_column; ++column) {
        float xe = x2, ye = y2, ze = z2;
        if (column < last_column) {
            xe = static_cast<float>(column) * kCellSize;
            ye = y1 + (xe - x1) * dydx;
            ze = z1 + (xe - x1) * dzdx;
        }
        const int first_row = hlhs::cell_of(ys + e);
        const int end_row = hlhs::cell_of(ye - e);
        const int last_row = down ? std::min(first_row, end_row) : std::max(first_row, end_row);
        float rx = xs, ry = ys, rz = zs;
        for (int row = first_row;; row += down ? -1 : 1) {
            float bx = xe, by = ye, bz = ze;
            if (row != last_row) {
                by = static_cast<float>(down ? row - 1 : row) * kCellSize;
                bx = x1 + (by - y1) * dxdy;
                bz = z1 + (by - y1) * dzdy;
            }
            if (!add_piece(column, row, rx, ry, rz, bx, by, bz))
                return;  // the last point stays: the next draw starts from it
            if (row == last_row)
                break;
            rx = bx;
            ry = by;
            rz = bz;
        }
        xs = xe;
        ys = ye;
        zs = ze;
    }
    s.last_point = {point[0], point[1], point[2]};
}
