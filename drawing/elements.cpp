// The basic elements of one superelement as outlines, side polygons or
// stroke symbols, each in a selection segment of its own; and the drawing
// of every visible first-level occurrence of an assembly.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "commandinput/vestul.h"
#include "datamodel/felqua.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "graphics/hidden/hlhs.h"
#include "graphics/kernel/kiro.h"
#include "picture/ylda.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace drawing {
namespace {

using pg::Ptr;

// Outline tables: a positive entry draws to that point, a negative one
// moves to it.
constexpr int kO1[] = {-1, 2};
constexpr int kO2[] = {-1, 2, 3};
constexpr int kO3[] = {-1, 2, 3, 1};
constexpr int kO4[] = {-1, 4, 2, 5, 3, 6, 1};
constexpr int kO5[] = {-1, 2, 3, 4, 1};
constexpr int kO6[] = {-1, 2, 3, 4, 5, 6, 7, 8, 1};
constexpr int kO7[] = {-1, 2, 3, 1, 4, 2, -3, 4};
constexpr int kO8[] = {-1, 2, 3, 4, 5, 6, 1, 7, 10, 8, 3, -5, 9, 10};
constexpr int kO9[] = {-1, 2, 3, 1, 4, 5, 6, 4, -5, 2, -3, 6};
constexpr int kO10[] = {-1, 2, 3, 4, 5, 6, 1, 7, 10, 11, 12, 13, 14, 15, 10, -12, 8, 3, -5, 9, 14};
constexpr int kO11[] = {-1, 2, 3, 4, 1, 5, 6, 7, 8, 5, -6, 2, -3, 7, -8, 4};
constexpr int kO12[] = {-1, 2,  3,  4,  5,  6,   7,  8, 1,  9,  13, 14,  15, 16,
                        17, 18, 19, 20, 13, -15, 10, 3, -5, 11, 17, -19, 12, 7};
constexpr int kO13[] = {-1, 5, 2, 6, 3, 7, 4, 8, 1};
constexpr int kO14[] = {-1, 2, 9, 3, 4, 5, 6, 7, 1, 8, 12, 13, 9, 14, 15, 10, 4, -15, 16, 17, 18, 12, -17, 11, 6};
constexpr int kO15[] = {-1, 2, 7, 12, 11, 6, 1, 5, 4, 3, 9, 8, 7, -9, 13, 14, 10, 4, -14, 15, 11};
constexpr int kO16[] = {-1, 2, 5, 11, 10, 4, 1, 3, 9, 12, 10, -5, 6, 7, 8, 9};

std::span<const int> outline_of(int type)
{
    switch (type) {
    case 2:
    case 10:
    case 15:
    case 46:
    case 49:
        return kO1;
    case 23:
    case 55:
        return kO2;
    case 3:
    case 25:
    case 35:
    case 41:
        return kO3;
    case 6:
    case 26:
    case 27:
    case 43:
        return kO4;
    case 5:
    case 9:
    case 24:
    case 34:
    case 42:
    case 48:
    case 56:
        return kO5;
    case 28:
    case 29:
    case 57:
    case 58:
    case 61:
        return kO6;
    case 8:
    case 44:
        return kO13;
    case 33:
        return kO7;
    case 31:
        return kO8;
    case 32:
        return kO9;
    case 30:
        return kO10;
    case 21:
        return kO11;
    case 20:
        return kO12;
    case 36:
        return kO14;
    case 37:
        return kO15;
    case 38:
        return kO16;
    default:
        return {};
    }
}

// Element types that presentation mode 1 does not know.
bool unknown_in_simple_mode(int type)
{
    switch (type) {
    case 1:
    case 4:
    case 7:
    case 11:
    case 12:
    case 13:
    case 14:
    case 22:
    case 39:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 59:
    case 60:
        return true;
    default:
        return type < 1 || type > 61;
    }
}

void unknown_type(int type)
{
    zantip::MSGPUT("UNKNOWN ELEMENT TYPE =");
    zantip::MSGAPI(1, type);
    zantip::MSGUSE(0);
}

// The model coordinates of the nodes one call of DRWSEL has read: the
// elements of a mesh share their nodes, and the drawing changes none.
class NodeCoordinates {
public:
    const pg::Xyz& of(Ptr node)
    {
        // Fibonacci hashing of the pointer: nodes near in the store spread.
        const auto slot = (static_cast<std::uint32_t>(node.value) * 2654435769U) >> (32 - kBits);
        Entry& entry = entries_[slot];
        if (!entry.filled || entry.node != node.value) {
            pg::GNODXZ(node, entry.xyz);
            entry.node = node.value;
            entry.filled = true;
        }
        return entry.xyz;
    }

private:
    static constexpr int kBits = 9;
    struct Entry {
        std::int32_t node = 0;
        bool filled = false;
        pg::Xyz xyz{};
    };
    std::array<Entry, std::size_t{1} << kBits> entries_{};
};

std::span<const float, 3> point(const std::vector<float>& points, int number)
{
    return std::span<const float, 3>(points.data() + 3 * static_cast<std::size_t>(number - 1), 3);
}

std::array<float, 3> rotate(std::span<const float, 12> m, const std::array<float, 3>& v)
{
    std::array<float, 3> r{};
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2];
    return r;
}

// The element's own axis (the first column of its transformation, or the
// global X axis) turned by the placement, so that direction symbols in a
// rotated or mirrored occurrence point along the element.
std::array<float, 3> element_axis(Ptr element, std::span<const float, 12> matrix)
{
    std::array<float, 3> axis{1.0F, 0.0F, 0.0F};
    Ptr transformation;
    pg::GELIP(element, 0, pg::lip::Transformation, transformation);
    if (!transformation.is_none()) {
        std::int32_t number = 0;
        TMatrix own{};
        pg::GTRNDT(transformation, number, own);
        axis = {own[0], own[1], own[2]};
    }
    return rotate(matrix, axis);
}

void draw_outline(const std::vector<float>& points, int count, std::span<const int> table, int line_type)
{
    std::vector<int> numbers;
    std::vector<int> pens;
    for (int entry : table) {
        const int number = entry < 0 ? -entry : entry;
        if (number > count)
            return;  // an element with fewer nodes than its type: nothing sensible to draw
        numbers.push_back(number);
        pens.push_back(entry < 0 ? 0 : 1);
    }
    DRWEDG(points, static_cast<int>(numbers.size()), numbers, pens, line_type);
}

// The element-type drawing table, for elements without side polygons.
void draw_by_type(int type, Ptr element, std::span<const float, 12> matrix, const std::vector<float>& points, int count,
                  int line_type, float symbol_size, bool masked)
{
    if (masked) {
        draw_outline(points, count, kO1, line_type);
        return;
    }
    const std::span<const int> outline = outline_of(type);
    if (!outline.empty()) {
        draw_outline(points, count, outline, line_type);
        return;
    }
    const bool two = count >= 2;
    switch (type) {
    case 11:
        if (count >= 1)
            ELSYMB(203, point(points, 1), point(points, 1), symbol_size);
        return;
    case 16:
    case 17:
        if (two)
            ELSYMB(type == 16 ? 201 : 202, point(points, 1), point(points, 2), symbol_size);
        return;
    case 18:
    case 47:
    case 19:
        if (count >= 1) {
            const auto axis = element_axis(element, matrix);
            DISYMB(type == 19 ? 108 : 107, symbol_size, 0.0F, point(points, 1), axis);
        }
        return;
    case 40:
        if (two) {
            ELSYMB(201, point(points, 1), point(points, 2), symbol_size);
            const auto axis = element_axis(element, matrix);
            const std::array<float, 3> reversed{-axis[0], -axis[1], -axis[2]};
            DISYMB(112, symbol_size, 0.0F, point(points, 1), axis);
            DISYMB(112, symbol_size, 0.0F, point(points, 2), reversed);
        }
        return;
    case 45:
        if (count >= 1) {
            const auto axis = rotate(matrix, {0.0F, 1.0F, 0.0F});
            DISYMB(110, symbol_size, 0.0F, point(points, 1), axis);
        }
        return;
    default:
        unknown_type(type);
        return;
    }
}

float determinant(std::span<const float, 12> m)
{
    return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
}

void apply(std::span<const float, 12> m, const pg::Xyz& p, float* q)
{
    for (std::size_t i = 0; i < 3; ++i)
        q[i] = m[i] * p[0] + m[3 + i] * p[1] + m[6 + i] * p[2] + m[9 + i];
}

// What DRWSEL draws with besides the elements.
struct Look {
    std::span<const float, 12> matrix;
    float shrink = 1.0F;
    int line_type = 1;
    int interior_style = 0;
    int colour = 0;
    int fill_colour = 0;
    int presentation_mode = 0;
    float symbol_size = 0.0F;
    bool mirrored = false;  // the matrix turns the model inside out
};

Look look_of(std::span<const float, 12> matrix, float shrink, int line_type, int interior_style, int colour,
             int fill_colour, int presentation_mode, float symbol_size)
{
    return {matrix,
            shrink,
            line_type,
            interior_style,
            colour,
            fill_colour,
            presentation_mode,
            symbol_size,
            determinant(matrix) < 0.0F};
}

// What the drawing reads of the basic elements of one superelement, in
// store order: each drawn element's type and the model coordinates of the
// nodes its points come from (a masked element's first and third only).
// Every occurrence of a type draws the same elements, so the drawing of an
// assembly reads them at the first occurrence of the type and places them
// again at the others. They are kept only once read whole: a drawing cut
// short reads them afresh at the next occurrence.
struct KeptElements {
    struct Element {
        Ptr element;
        std::int32_t type = 0;
        std::uint32_t first = 0;  // its points' node slots: slots[first .. first + count)
        std::uint32_t count = 0;
    };
    std::vector<Element> elements;
    std::vector<std::uint32_t> slots;
    std::vector<pg::Xyz> nodes;                               // model coordinates by slot
    std::unordered_map<std::int32_t, std::uint32_t> slot_of;  // node pointer -> slot while reading
    bool complete = false;
    bool refused = false;  // larger than the room left: read at every occurrence

    void clear()
    {
        elements.clear();
        slots.clear();
        nodes.clear();
        slot_of.clear();
        complete = false;
    }
    // The slot of the node, its coordinates read at its first sight.
    std::uint32_t slot(Ptr node)
    {
        const auto [at, added] = slot_of.try_emplace(node.value, static_cast<std::uint32_t>(nodes.size()));
        if (added) {
            pg::Xyz xyz{};
            pg::GNODXZ(node, xyz);
            nodes.push_back(xyz);
        }
        return at->second;
    }
};

// The points the kept elements of all types of one assembly drawing may
// hold together (each a node slot, and at most one node's coordinates):
// a model larger than that is read at every occurrence, as it would be
// without keeping, rather than held in memory twice.
constexpr std::size_t kKeptPoints = std::size_t{1} << 21;

// The segment of one element begun in the drawing's colour, and the end
// mask of presentation mode 1: a masked element's points are its first
// and third nodes. Types mode 1 does not know are reported and drawn.
bool begin_element(const Look& look, std::int32_t type, std::array<int, 3>& mask)
{
    ylda::BGNSEL();
    ylda::SETCOL(look.colour);
    if (look.presentation_mode != 1)
        return false;
    if (type == 23 || type == 55) {
        int taken = 0;
        ENDMSK(mask, taken);
        return true;
    }
    if (unknown_in_simple_mode(type))
        unknown_type(type);
    return false;
}

// An element whose placed points are `points` (at most kMaxElementNodes),
// shrunk and drawn by its side polygons or its type, and its segment
// ended. False when DRWSEL stops there: the element type tables refuse the
// type, or the graphics reported an error.
bool finish_element(const Look& look, Ptr element, std::int32_t type, std::vector<float>& points, bool masked,
                    std::vector<float>& polygon)
{
    const int count = static_cast<int>(points.size() / 3);
    if (look.shrink > 0.0F && look.shrink < 1.0F)
        SHRELM(points, count, look.shrink);

    int dimension = 0, status = 0;
    felqua::ELDIMN(type, dimension, status);
    if (status < 0) {
        ylda::ENDSEL();
        return false;
    }
    int sides = 0;
    if (dimension >= 2)
        felqua::ELNSID(type, sides);
    if (dimension < 2 || sides == 0) {
        draw_by_type(type, element, look.matrix, points, count, look.line_type, look.symbol_size, masked);
        ylda::ENDSEL();
        return true;
    }

    // Back faces stay visible where the outward side is not known: on
    // surfaces, and on solids placed through a mirror.
    if (dimension != 3 || look.mirrored)
        hlhs::BFACEV(1);
    for (int s = 1; s <= sides; ++s) {
        std::array<int, kMaxElementNodes> local{};
        int side_count = 0;
        felqua::ELBNSD(type, s, side_count, local, status);
        if (status < 0 || side_count < 1 || side_count > kMaxElementNodes)
            continue;
        polygon.clear();
        for (int k = 0; k < side_count; ++k) {
            const int number = local[static_cast<std::size_t>(k)];
            if (number < 1 || number > count)
                break;
            const auto q = point(points, number);
            polygon.insert(polygon.end(), q.begin(), q.end());
        }
        if (static_cast<int>(polygon.size()) != 3 * side_count)
            continue;
        ylda::DRAWPL(polygon, side_count, look.presentation_mode, look.fill_colour, look.colour, look.line_type,
                     look.interior_style);
        int error = 0;
        ylda::GSVERR(error);
        if (error != 0) {
            hlhs::BFACEV(0);
            ylda::ENDSEL();
            return false;
        }
    }
    hlhs::BFACEV(0);
    ylda::ENDSEL();
    return true;
}

// The kept elements of a type, placed by the look's matrix: each node once,
// each element as DRWSEL draws it when it reads it.
void draw_kept(const Look& look, const KeptElements& kept)
{
    std::vector<float> placed(3 * kept.nodes.size());
    for (std::size_t n = 0; n < kept.nodes.size(); ++n)
        apply(look.matrix, kept.nodes[n], placed.data() + 3 * n);
    std::vector<float> points;
    std::vector<float> polygon;
    unsigned drawn = 0;
    for (const KeptElements::Element& e : kept.elements) {
        // The abort test, between two elements: at every 256th.
        if ((++drawn & 255) == 0 && vestul::TRMNAT())
            return;
        std::array<int, 3> mask{};
        const bool masked = begin_element(look, e.type, mask);
        points.clear();
        for (std::uint32_t k = e.first; k < e.first + e.count; ++k) {
            const float* q = placed.data() + 3 * static_cast<std::size_t>(kept.slots[k]);
            points.insert(points.end(), q, q + 3);
        }
        if (!finish_element(look, e.element, e.type, points, masked, polygon))
            return;
    }
}

// DRWSEL: the basic elements of the current superelement, read from the
// store, or placed from `kept` once it holds them whole. With `kept` given,
// what is read is kept there while `room` (in points) allows.
void draw_elements(const Look& look, int ITAGNO, int tag_value, KeptElements* kept, std::size_t& room)
{
    if (kept != nullptr && kept->complete)
        return draw_kept(look, *kept);
    bool keeping = kept != nullptr && !kept->refused;
    if (keeping)
        kept->clear();
    // What was kept is let go, its memory too.
    const auto give_up_keeping = [&] {
        const bool refused = kept->refused;
        *kept = KeptElements{};
        kept->refused = refused;
        keeping = false;
    };
    const int none = dorvel::IPNONE();
    const int element_type = pg::number(pg::DataType::Element);
    NodeCoordinates coordinates;
    std::vector<float> points;   // of one element, after the matrix
    std::vector<float> polygon;  // of one side
    unsigned drawn = 0;
    for (int p = dorvel::GPTNXT(element_type, 1); p != none; p = dorvel::GPTNXT(element_type, p)) {
        const Ptr element(p);
        pg::ElementHeads heads;
        pg::element_heads(element, heads);
        if (heads.kind != 2)
            continue;
        if (ITAGNO >= 1) {
            int digit = 0;
            pg::GELTG(element, ITAGNO, digit);
            if (digit != tag_value)
                continue;
        }
        if (heads.node_count > kMaxElementNodes)
            continue;
        // The abort test, between two elements: at every 256th.
        if ((++drawn & 255) == 0 && vestul::TRMNAT()) {
            if (keeping)
                give_up_keeping();
            return;
        }
        const std::int32_t type = heads.type;
        std::array<int, 3> mask{};
        const bool masked = begin_element(look, type, mask);

        std::array<Ptr, kMaxElementNodes> nodes{};
        int n = 0;
        pg::GELBIP(element, kMaxElementNodes, nodes, n);
        n = std::min(n, kMaxElementNodes);
        points.clear();
        const auto first = keeping ? static_cast<std::uint32_t>(kept->slots.size()) : 0U;
        for (int k = 0; k < n; ++k) {
            if (masked && (k >= 3 || mask[static_cast<std::size_t>(k)] == 0))
                continue;
            const Ptr node = nodes[static_cast<std::size_t>(k)];
            const pg::Xyz* xyz = nullptr;
            if (keeping) {
                const std::uint32_t slot = kept->slot(node);
                kept->slots.push_back(slot);
                xyz = &kept->nodes[slot];
            } else {
                xyz = &coordinates.of(node);
            }
            float q[3];
            apply(look.matrix, *xyz, q);
            points.insert(points.end(), q, q + 3);
        }
        if (keeping) {
            const auto count = static_cast<std::uint32_t>(kept->slots.size()) - first;
            kept->elements.push_back({element, type, first, count});
            if (kept->slots.size() > room) {
                kept->refused = true;
                give_up_keeping();
            }
        }
        if (!finish_element(look, element, type, points, masked, polygon)) {
            if (keeping)
                give_up_keeping();
            return;
        }
    }
    if (keeping) {
        room -= kept->slots.size();
        kept->slot_of = {};
        kept->complete = true;
    }
}

bool drawn_with_load_parts(int mode) { return mode == kModeFirstLoad || mode == kModeNextLoad; }

// The assembly drawing of the screen (with the load colours, factor labels
// and the legend) and of the plot (without them).
void draw_assembly(bool screen, std::span<const float, 12> base, std::int32_t ISUTP, float shrink, int line_type,
                   int interior_style, int& colour, int& fill_colour, int presentation_mode, float symbol_size, int& IERR)
{
    IERR = 0;
    const LoadView& view = detail::state().load.view;
    Ptr start;
    pg::GIPASU(ISUTP, 1, start, IERR);
    if (IERR != 0)
        return;
    if (!start.is_none()) {
        int end = 0;
        Ptr occurrence = start;
        std::int32_t type = 0, index = 0;
        TMatrix placement{};
        // The elements of each type drawn so far, read at its first occurrence.
        std::unordered_map<std::int32_t, KeptElements> kept;
        std::size_t room = kKeptPoints;
        dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "DRWDSP");
        for (int first = 1;; first = 0) {
            walk.step();
            DRWLOP(first, 1, 0, 0, occurrence, end, occurrence, type, index, placement, IERR);
            if (IERR != 0 || end == 1)
                break;
            TMatrix combined{};
            qalmik::TRNCMB(base, placement, combined);
            if (!detail::finite(combined))
                continue;  // placed beyond the largest real: not drawn

            // The stored box of the type, with all eight corners placed:
            // under a rotation its two placed corners do not bound it.
            std::array<float, 3> low{}, high{};
            int stored = 0;
            pg::GCOSEL(type, 0, low, high, stored, IERR);
            if (IERR != 0)
                return;
            std::array<float, 6> box{low[0], low[1], low[2], high[0], high[1], high[2]};
            if (stored == 1) {
                std::array<float, 6> placed{};
                int first_corner = 1;
                TRFBOX(first_corner, combined, box, placed);
                const std::span<const float, 6> p(placed);
                if (ylda::INSWIN(p.first<3>(), p.last<3>()) == 0) {
                    // Not drawn, as it lies outside the window, but part of
                    // the picture all the same: ZOOM FRAME fits the whole
                    // model, not what a zoomed view happens to show.
                    ylda::PBXADD(placed[0], placed[1], placed[2]);
                    ylda::PBXADD(placed[3], placed[4], placed[5]);
                    continue;
                }
            }
            pg::CURSEL(type, 0, IERR);
            if (IERR != 0)
                return;
            const bool label = screen && drawn_with_load_parts(view.mode);
            std::array<float, 6> label_box{};
            if (label) {
                if (stored != 1)
                    NODBOX(0, 0, box);
                int first_corner = 1;
                TRFBOX(first_corner, combined, box, label_box);
            }
            if (screen)
                COLOCC(type, index, colour, fill_colour);
            draw_elements(look_of(combined, shrink, line_type, interior_style, colour, fill_colour, presentation_mode,
                                  symbol_size),
                          0, 0, &kept[type], room);
            if (vestul::TRMNAT())
                return;
            if (label) {
                const std::span<const float, 6> b(label_box);
                LABFAC(type, index, b.first<3>(), b.last<3>());
            }
            int error = 0;
            ylda::GSVERR(error);
            if (error != 0)
                return;
        }
        if (IERR != 0)
            return;
    }
    if (!screen)
        return;
    const bool legend = (view.mode >= kModeLoaded && view.mode <= kModeNextLoad) ||
                        (view.mode == kModeCurrent && view.colour_superelements != 0);
    if (legend) {
        kiro::BGNPIC(1);
        ylda::DRWLEG(view.legend_title, 1);
        kiro::ENDPIC();
    }
}

}  // namespace

void SHRELM(std::span<float> points, int count, float shrink)
{
    if (count < 1)
        return;
    std::array<float, 3> centroid{};
    for (int k = 0; k < count; ++k)
        for (std::size_t i = 0; i < 3; ++i)
            centroid[i] += points[3 * static_cast<std::size_t>(k) + i];
    for (float& c : centroid)
        c /= static_cast<float>(count);
    for (int k = 0; k < count; ++k)
        for (std::size_t i = 0; i < 3; ++i) {
            float& p = points[3 * static_cast<std::size_t>(k) + i];
            p = shrink * p + (1.0F - shrink) * centroid[i];
        }
}

void ENDMSK(std::span<int, 3> mask, int& count)
{
    mask[0] = 1;
    mask[1] = 0;
    mask[2] = 1;
    count = 2;
}

void DRWEDG(std::span<const float> points, int entries, std::span<const int> point_numbers, std::span<const int> pens,
            int line_type)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(entries); ++k) {
        const auto at = 3 * static_cast<std::size_t>(point_numbers[k] - 1);
        ylda::DRAWLN(std::span<const float, 3>(points.data() + at, 3), pens[k] == 0 ? 0 : line_type);
    }
}

void DRWSEL(std::span<const float, 12> matrix, int ITAGNO, int tag_value, float shrink, int line_type, int interior_style,
            int colour, int fill_colour, int presentation_mode, int coordinate_mode, float symbol_size)
{
    (void)coordinate_mode;  // model coordinates from every caller
    std::size_t room = 0;
    draw_elements(look_of(matrix, shrink, line_type, interior_style, colour, fill_colour, presentation_mode, symbol_size),
                  ITAGNO, tag_value, nullptr, room);
}

void DRWASM(std::span<const float, 12> base, std::int32_t ISUTP, int ITAGNO, int tag_value, float shrink, int line_type,
            int interior_style, int& colour, int& fill_colour, int presentation_mode, float symbol_size, int& IERR)
{
    (void)ITAGNO;  // the occurrences' elements are drawn untagged
    (void)tag_value;
    draw_assembly(true, base, ISUTP, shrink, line_type, interior_style, colour, fill_colour, presentation_mode,
                  symbol_size, IERR);
}

void PLTASM(std::span<const float, 12> base, std::int32_t ISUTP, int ITAGNO, int tag_value, float shrink, int line_type,
            int interior_style, int& colour, int& fill_colour, int presentation_mode, float symbol_size, int& IERR)
{
    (void)ITAGNO;
    (void)tag_value;
    draw_assembly(false, base, ISUTP, shrink, line_type, interior_style, colour, fill_colour, presentation_mode,
                  symbol_size, IERR);
}

}  // namespace drawing
