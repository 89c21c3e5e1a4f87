// Boundary, transformation and dependency records when read: BNTRCOS
// (pass 1), BNBCD (pass 3) and BLDEP (pass 4), so that transformations and
// nodes exist before codes are given, and codes before dependencies.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "datamodel/pg.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"

#include <array>

namespace {

using interfacefile::detail::enough_fields;
using interfacefile::detail::illegal_value;
using interfacefile::detail::integer_field;
using interfacefile::detail::Reading;
using interfacefile::detail::say;
using interfacefile::detail::say_integer;

constexpr int kAbsent = -1;
constexpr int kFree = 0;
constexpr int kLinear = 3;
constexpr int kSuper = 4;

// A boundary code a file may give: -1 (no such degree of freedom) to 4.
bool is_file_code(std::int32_t code) { return code >= kAbsent && code <= kSuper; }

// The node with an internal number, or message 15 and the card rejected.
bool find_node(std::int32_t number, pg::Ptr& node, int& good, int level = -1)
{
    pg::GNTNOD(number, node);
    if (!node.is_none())
        return true;
    say_integer(-15, number, level);
    good = 0;
    return false;
}

}  // namespace

void interfacefile::detail::RBNTRC(Reading& r, int& good)
{
    good = 1;
    std::int32_t number = 0;
    if (!enough_fields(r, 10, good) || !integer_field(r, 1, "ITRANS", number, good))
        return;
    if (number < 1) {
        illegal_value("ITRANS", number, good);
        return;
    }
    pg::Ptr existing;
    pg::GIPTRN(number, existing);
    if (!existing.is_none()) {
        say_integer(-25, number);
        good = 0;
        return;
    }
    // R comes row by row; the T-MATRIX holds it by columns, then a zero translation.
    std::array<float, 12> matrix{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix[static_cast<std::size_t>(3 * column + row)] = r.value(2 + 3 * row + column);
    int orthonormal = 0;
    qalmik::MXORTH(std::span<const float>(matrix).first(9), 3, r.tolerance, orthonormal);
    if (orthonormal != 1) {
        say(-26);
        good = 0;
        return;
    }
    pg::Ptr made;
    pg::NEWTRN(number, matrix, made, r.status);
    if (r.status != 0)
        good = 0;
}

void interfacefile::detail::RBNBCD(Reading& r, int& good)
{
    good = 1;
    std::int32_t number = 0;
    std::int32_t ndof = 0;
    if (!integer_field(r, 1, "NODENO", number, good) || !integer_field(r, 2, "NDOF", ndof, good))
        return;
    if (ndof < 1 || ndof > 6) {
        illegal_value("NDOF", ndof, good);
        return;
    }
    if (!enough_fields(r, ndof + 2, good))
        return;
    std::array<std::int32_t, 6> given{};
    for (int k = 0; k < ndof; ++k) {
        std::int32_t& code = given[static_cast<std::size_t>(k)];
        if (!integer_field(r, 3 + k, "BNDCOD", code, good))
            return;
        if (!is_file_code(code)) {
            illegal_value("BNDCOD", code, good);
            return;
        }
    }
    pg::Ptr node;
    if (!find_node(number, node, good))
        return;
    pg::Ptr boundary;
    pg::GNODIP(node, 0, pg::lip::Boundary, boundary);
    if (boundary.is_none()) {
        // GNODE gave the node all six degrees of freedom.
        if (ndof != 6) {
            illegal_value("NDOF", ndof, good);
            return;
        }
        pg::NEWBND(0, given, pg::Ptr::none(), boundary, r.status);
        if (r.status != 0) {
            good = 0;
            return;
        }
        pg::PNODIP(node, 0, pg::lip::Boundary, boundary);
        return;
    }
    std::int32_t boundary_number = 0;
    pg::Bndcod codes{};
    pg::Ptr chain;
    pg::GBNDIP(boundary, boundary_number, codes, chain);
    if (!chain.is_none()) {
        say(-16);
        good = 0;
        return;
    }
    // The fields give the codes of degrees of freedom that exist: -1 would
    // take one away behind the count of NDOF.
    for (int k = 0; k < ndof; ++k) {
        if (given[static_cast<std::size_t>(k)] == kAbsent) {
            illegal_value("BNDCOD", kAbsent, good);
            return;
        }
    }
    int present = 0;
    for (std::int32_t& code : codes) {
        if (code == -1)
            continue;
        if (present < ndof)
            code = given[static_cast<std::size_t>(present)];
        ++present;
    }
    if (present != ndof) {
        illegal_value("NDOF", ndof, good);
        return;
    }
    pg::PBNDIP(boundary, boundary_number, codes, chain);
}

void interfacefile::detail::RBLDEP(Reading& r, int& good)
{
    good = 1;
    if (!enough_fields(r, 3, good, 1))
        return;
    std::int32_t dependent_number = 0;
    std::int32_t independent_number = 0;
    std::int32_t linear = 0;
    std::int32_t terms = 0;
    if (!integer_field(r, 1, "NODENO", dependent_number, good) ||
        !integer_field(r, 2, "NODENO", independent_number, good) || !integer_field(r, 3, "NLIN", linear, good) ||
        !integer_field(r, 4, "NTERM", terms, good))
        return;
    pg::Ptr dependent;
    pg::Ptr independent;
    if (!find_node(dependent_number, dependent, good) || !find_node(independent_number, independent, good))
        return;
    pg::Ptr boundary;
    pg::GNODIP(dependent, 0, pg::lip::Boundary, boundary);
    if (boundary.is_none()) {
        say(-19);
        good = 0;
        return;
    }
    std::int32_t boundary_number = 0;
    pg::Bndcod codes{};
    pg::Ptr chain;
    pg::GBNDIP(boundary, boundary_number, codes, chain);
    int linear_codes = 0;
    for (std::int32_t code : codes)
        linear_codes += code == kLinear ? 1 : 0;
    if (linear_codes != linear) {
        REAMSG(-20);
        zantip::MSGINT(dependent_number);
        zantip::MSGINT(independent_number);
        zantip::MSGUSE(0);
    }

    const pg::Ptr first_before = chain;
    const std::array<pg::Ptr, 1> independents = {independent};
    const std::array<std::int32_t, 1> kinds = {static_cast<std::int32_t>(pg::DataType::Node)};
    int p = 5;  // the term's first field within the part of the record in hand
    for (std::int32_t term = 0; term < terms; ++term, p += 4) {
        if (p > r.count) {
            p -= r.count;
            if (!next_part(r, good))
                break;
        }
        std::int32_t j = 0;
        std::int32_t k = 0;
        if (!integer_field(r, p, "J", j, good) || !integer_field(r, p + 1, "K", k, good))
            break;
        if (j < 1 || j > 6) {
            illegal_value("J", j, good);
            break;
        }
        if (k < 1 || k > 6) {
            illegal_value("K", k, good);
            break;
        }
        if (codes[static_cast<std::size_t>(j - 1)] != kLinear) {
            say(-16);
            good = 0;
            break;
        }
        pg::PDEPCO(chain, 1, dependent, static_cast<std::int32_t>(pg::DataType::Node), independents, kinds, 1,
                   r.value(p + 2), j, k, r.status);
        if (r.status != 0) {
            good = 0;
            break;
        }
    }
    // The chain's first entry goes into the boundary condition even when the
    // card ends early, so that no stored entry is left unreachable.
    if (chain != first_before)
        pg::PBNDIP(boundary, boundary_number, codes, chain);
}
