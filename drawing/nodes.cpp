// The nodes of a superelement: node symbols by the kind of their degrees of
// freedom, boundary arrows of fixed degrees of freedom, node labels; and
// the origin symbol.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "picture/ylda.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drawing {
namespace {

using pg::Ptr;

constexpr int kNodeCategory = 10;  // pick category of nodes
constexpr int kPickNameOption = 13;

// Node symbol code by node symbol option 1 .. 8 and class 1 .. 3.
constexpr int kSymbolTable[8][3] = {{4, 6, 5}, {0, 0, 5}, {0, 6, 0}, {4, 0, 0},
                                    {3, 6, 2}, {0, 0, 2}, {0, 6, 0}, {3, 0, 0}};

int symbol_colour(int code)
{
    switch (code) {
    case 2:
    case 5:
        return ylda::ICLITM(10);
    case 3:
    case 4:
        return ylda::ICLITM(8);
    case 6:
        return ylda::ICLITM(12);
    default:
        return 19;
    }
}

int digits(std::int32_t value) { return static_cast<int>(std::to_string(value).size()); }

void label_text(std::string_view text)
{
    if (text.empty())
        return;
    std::vector<int> codes;
    for (char c : text)
        codes.push_back(static_cast<unsigned char>(c));
    ylda::LABCHA(codes, static_cast<int>(codes.size()));
}

std::string triplet_text(const pg::Nodext& t)
{
    return std::to_string(t[0]) + "." + std::to_string(t[1]) + "." + std::to_string(t[2]);
}

struct Identifications {
    std::vector<pg::Nodext> all;
    std::vector<pg::Nodext> matching;
    pg::Nodext chosen{};  // the first matching one, else the last one read
};

// The identifications of the node whose first permutation entry is `entry`.
Identifications identifications_from(Ptr entry, std::int32_t type_filter, std::int32_t index_filter)
{
    Identifications ids;
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodePermutationTree, "DRWNSY");
    while (!entry.is_none()) {
        walk.step();
        pg::Nodext key{};
        pg::GNPTKY(entry, key);
        ids.all.push_back(key);
        if ((type_filter == 0 || key[0] == type_filter) && (index_filter == 0 || key[1] == index_filter))
            ids.matching.push_back(key);
        Ptr next;
        pg::GNPTIP(entry, pg::lip::PermutationNext, next);
        entry = next;
    }
    if (!ids.matching.empty())
        ids.chosen = ids.matching.front();
    else if (!ids.all.empty())
        ids.chosen = ids.all.back();
    return ids;
}

Identifications identifications_of(Ptr node, std::int32_t type_filter, std::int32_t index_filter)
{
    Ptr entry;
    pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
    return identifications_from(entry, type_filter, index_filter);
}

// Whether label_of reads a node's identifications for the option.
bool label_needs_identifications(int option) { return option >= 3 && option <= 8; }

detail::NodeLabel label_of(int option, Ptr node, const Identifications& ids)
{
    const auto number = [](std::int32_t value, int width) {
        detail::NodeLabel l;
        l.integer = true;
        l.value = value;
        l.width = width;
        return l;
    };
    const auto text = [](std::string t) {
        detail::NodeLabel l;
        l.text = std::move(t);
        return l;
    };
    switch (option) {
    case 1: {
        std::int32_t n = 0;
        pg::GNODID(node, pg::lidata::InternalNodeNumber, n);
        return number(n, digits(n) + 1);
    }
    case 2: {
        std::int32_t elements = 0;
        pg::GNODID(node, pg::lidata::ElementCount, elements);
        return number(elements, digits(elements) + 1);
    }
    case 3: {
        const auto n = static_cast<std::int32_t>(ids.all.size());
        return n > 1 ? number(n, digits(n) + 1) : detail::NodeLabel{};
    }
    case 4:
        return ids.all.empty() ? detail::NodeLabel{} : number(ids.chosen[2], digits(ids.chosen[2]));
    case 5:
        return ids.all.empty() ? detail::NodeLabel{} : text(triplet_text(ids.chosen));
    case 6:
    case 7: {
        std::string joined;
        for (const pg::Nodext& t : ids.matching) {
            if (!joined.empty())
                joined += '/';
            joined += option == 6 ? std::to_string(t[2]) : triplet_text(t);
        }
        return text(joined);
    }
    case 8:
        return ids.all.size() == 1 ? number(1, 2) : detail::NodeLabel{};
    case 9:
    case 10: {
        std::int32_t elements = 0;
        pg::GNODID(node, pg::lidata::ElementCount, elements);
        if (option == 9)
            return elements == 1 ? number(1, 2) : detail::NodeLabel{};
        if (elements > 1)
            return number(elements, digits(elements) + 1);
        int digit = 0;
        pg::GNODTG(node, 5, digit);
        return digit == 1 ? text("N") : detail::NodeLabel{};
    }
    default:
        return {};
    }
}

void write(const detail::NodeLabel& label)
{
    if (label.integer)
        ylda::LABINT(label.value, label.width);
    else
        label_text(label.text);
}

void apply(std::span<const float, 12> m, const pg::Xyz& p, std::array<float, 3>& q)
{
    for (std::size_t i = 0; i < 3; ++i)
        q[i] = m[i] * p[0] + m[3 + i] * p[1] + m[6 + i] * p[2] + m[9 + i];
}

// The steps shared by the screen's nodes (each in a pick segment of its
// own, in the given colour) and the plot's (into the caller's segment).
void draw_nodes(bool screen, std::span<const float, 12> matrix, int ITAGNO, int tag_value, int symbol_option,
                float symbol_size, int boundary_option, float boundary_size, int number_option, float number_size,
                std::int32_t type_filter, std::int32_t index_filter, int colour)
{
    const int pick_names = drawing_option(kPickNameOption);
    const bool named = pick_names == 1 || pick_names == 3;
    // A node's identifications are read only where they name it for
    // picking or make its label: PBNAMN names nothing while interaction
    // is off.
    const bool identified = (named && ylda::IGINTR() != 0) || label_needs_identifications(number_option);
    // The boundary condition of the node before, and what it gave; empty
    // before the first node, so the first node's class is always computed.
    std::optional<Ptr> previous_boundary;
    int node_class_now = 1;
    pg::Bndcod codes{};
    // The abort test, between two nodes: at every 256th. Once the command
    // is ended, the nodes left are passed over.
    unsigned drawn = 0;
    bool ended = false;

    detail::for_each_node(ITAGNO, tag_value, [&](Ptr node) {
        if (ended || ((++drawn & 255) == 0 && (ended = vestul::TRMNAT())))
            return;
        // The node's coordinates and heads in one visit.
        pg::NodeHeads heads;
        pg::node_heads(node, heads);
        const Identifications ids = identified ? identifications_from(heads.first_entry, type_filter, index_filter)
                                               : Identifications{};
        if (screen) {
            ylda::BGNSEG(kNodeCategory, node.value, 1, colour, 3);
            ylda::SETCOL(colour);
        }
        if (named) {
            const std::array<int, 3> object{pick_names == 1 ? ids.chosen[2] : ids.chosen[0], ids.chosen[1],
                                            ids.chosen[2]};
            ylda::PBNAMN(kNodeCategory, node.value, object, pick_names);
        }
        std::array<float, 3> at{};
        apply(matrix, heads.xyz, at);

        Ptr boundary;
        if (symbol_option > 0 || boundary_option != 0) {
            boundary = heads.boundary;
            if (!previous_boundary || *previous_boundary != boundary) {
                codes = {};
                if (!boundary.is_none()) {
                    std::int32_t number = 0;
                    Ptr head;
                    pg::GBNDIP(boundary, number, codes, head);
                }
                if (symbol_option > 0)
                    node_class_now = boundary.is_none() ? 1 : node_class(codes);
                previous_boundary = boundary;
            }
        }
        // A boundary condition without any degree of freedom (all codes -1)
        // has no class: its node gets no symbol.
        if (symbol_option > 0 && node_class_now >= 1) {
            const int code = kSymbolTable[symbol_option - 1][node_class_now - 1];
            if (code > 0) {
                ylda::SETCOL(symbol_colour(code));
                NDSYMB(code, symbol_size, at);
            }
        }
        if (boundary_option == 1 && !boundary.is_none()) {
            ylda::SETCOL(ylda::ICLITM(12));
            TMatrix direction = kIdentity;
            const Ptr transformation = heads.transformation;
            if (!transformation.is_none()) {
                std::int32_t number = 0;
                pg::GTRNDT(transformation, number, direction);
            }
            for (std::size_t k = 0; k < 6; ++k) {
                if (codes[k] != 1)
                    continue;
                const std::size_t j = k < 3 ? k : k - 3;
                std::array<float, 3> d{};
                for (std::size_t i = 0; i < 3; ++i)
                    d[i] = matrix[i] * direction[3 * j] + matrix[3 + i] * direction[3 * j + 1] +
                           matrix[6 + i] * direction[3 * j + 2];
                DISYMB(k < 3 ? 101 : 102, boundary_size, 0.0F, at, d);
            }
        }
        if (number_option > 0) {
            ylda::SETCOL(ylda::ICLITM(9));
            ylda::DRAWLN(at, 0);
            ylda::DRAWLN(at, 1);
            ylda::SETCSZ(number_size);
            write(label_of(number_option, node, ids));
        }
        // Only a group that was begun is ended.
        if (named)
            ylda::PENAMN();
        if (screen)
            ylda::ENDSEG();
    });
}

}  // namespace

detail::NodeLabel detail::node_label(int option, pg::Ptr node, std::int32_t ISUTP_filter, std::int32_t ISUIN_filter)
{
    return label_of(option, node, identifications_of(node, ISUTP_filter, ISUIN_filter));
}

int node_class(const pg::Bndcod& codes)
{
    int node_class = 0;
    for (std::int32_t code : codes) {
        if (code >= 100)
            code = 4;
        if (code == -1)
            continue;
        if (code == 4)
            return 3;
        if (code == 3)
            node_class = std::max(node_class, 2);
        else if (code < 3)
            node_class = std::max(node_class, 1);
    }
    return node_class;
}

void DWNNSY(std::span<const float, 12> matrix, int ITAGNO, int tag_value, int node_symbol_option, float node_symbol_size,
            int boundary_option, float boundary_symbol_size, int node_number_option, float node_number_size,
            std::int32_t ISUTP_filter, std::int32_t ISUIN_filter, int coordinate_mode, int colour)
{
    (void)coordinate_mode;  // model coordinates from every caller
    if ((node_symbol_option == 0 && boundary_option == 0 && node_number_option == 0) || node_number_option < 0 ||
        node_number_option > 10 || boundary_option < 0 || boundary_option > 1 || node_symbol_option < 0 ||
        node_symbol_option > 8)
        zantip::SYSERR("DWNNSY");
    draw_nodes(true, matrix, ITAGNO, tag_value, node_symbol_option, node_symbol_size, boundary_option,
               boundary_symbol_size, node_number_option, node_number_size, ISUTP_filter, ISUIN_filter, colour);
}

void DRWNSY(std::span<const float, 12> matrix, int ITAGNO, int tag_value, int node_symbol_option,
            float node_symbol_size, int boundary_option, float boundary_symbol_size, int node_number_option,
            float node_number_size, std::int32_t ISUTP_filter, std::int32_t ISUIN_filter, int coordinate_mode)
{
    (void)coordinate_mode;
    if ((node_symbol_option == 0 && boundary_option == 0 && node_number_option == 0) || node_number_option < 0 ||
        node_number_option > 8 || boundary_option < 0 || boundary_option > 1 || node_symbol_option < 0 ||
        node_symbol_option > 8)
        zantip::SYSERR("DRWNSY");
    draw_nodes(false, matrix, ITAGNO, tag_value, node_symbol_option, node_symbol_size, boundary_option,
               boundary_symbol_size, node_number_option, node_number_size, ISUTP_filter, ISUIN_filter, 0);
}

void DRWORI(int text_option, float size)
{
    if (text_option < 1 || text_option > 3)
        zantip::SYSERR("DRWORI");
    constexpr std::array<float, 3> origin{0.0F, 0.0F, 0.0F};
    constexpr std::array<std::array<float, 3>, 3> axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (const auto& axis : axes)
        DISYMB(109, size, 0.0F, origin, axis);
    ylda::SETCSZ(size);
    const std::string_view text = text_option == 2 ? " O" : text_option == 3 ? " ORIGIN" : "";
    if (text.empty())
        return;
    // The text stands one line below the origin, where a node label at the
    // origin does not cover it, and is moved left as far as it needs to
    // fit in the slot: it is drawn wherever the origin lies in the picture.
    const float height = ylda::GCRSIZ(2);
    const float room = static_cast<float>(text.size()) * height;
    for (int slot = 1; slot <= ylda::IGNVP(); ++slot) {
        std::array<float, 4> box{};
        ylda::SLTBOX(slot, box);
        std::array<float, 3> pen = ylda::pen_point(slot);
        pen[0] = std::min(pen[0], box[1] - room - 0.01F * height);
        pen[1] -= height;
        ylda::set_pen_point(slot, pen);
    }
    label_text(text);
}

}  // namespace drawing
