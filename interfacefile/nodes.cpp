// Node records when read: GNODE makes the nodes (pass 1), GCOORD gives
// their coordinates and BNDOF their transformation (pass 3).

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"

#include <array>
#include <string>

namespace {

using interfacefile::detail::illegal_value;
using interfacefile::detail::integer_field;
using interfacefile::detail::Reading;
using interfacefile::detail::say_integer;

// The codes of a node with ndof degrees of freedom named by the last ndof
// digits of its DOF code: 0 for the degrees of freedom present, -1 for the
// others. false for a digit outside 1..6, a digit given twice or fewer
// digits than ndof: such a code names no set of ndof degrees of freedom.
bool codes_of_dof_code(std::int32_t dof_code, int ndof, pg::Bndcod& codes)
{
    codes.fill(-1);
    if (dof_code < 0)
        return false;
    for (int k = 0; k < ndof; ++k) {
        const int digit = dof_code % 10;
        dof_code /= 10;
        if (digit < 1 || digit > 6 || codes[static_cast<std::size_t>(digit - 1)] == 0)
            return false;
        codes[static_cast<std::size_t>(digit - 1)] = 0;
    }
    return true;
}

}  // namespace

void interfacefile::detail::RGNODE(Reading& r, int& good)
{
    good = 1;
    std::int32_t external = 0;
    std::int32_t number = 0;
    std::int32_t ndof = 0;
    std::int32_t dof_code = 0;
    if (!integer_field(r, 1, "NODEEXT", external, good) || !integer_field(r, 2, "NODENO", number, good) ||
        !integer_field(r, 3, "NDOF", ndof, good) || !integer_field(r, 4, "DOFCOD", dof_code, good))
        return;
    ++r.node_counter;
    if (number != r.node_counter) {
        illegal_value("NODENO", number, good);
        --r.node_counter;  // the next card must carry this number again
        return;
    }
    // A card with an illegal NDOF or DOF code is rejected but uses up its
    // number: its node is made all the same, without a boundary-condition
    // record, so the nodes after it keep the numbers their cards give (a
    // rejected card deletes the superelement at the end of the READ).
    pg::Bndcod codes{};
    bool legal = true;
    if (ndof < 1 || ndof > 6) {
        illegal_value("NDOF", ndof, good);
        legal = false;
    } else if (ndof < 6 && !codes_of_dof_code(dof_code, ndof, codes)) {
        illegal_value("DOFCOD", dof_code, good);
        legal = false;
    }
    if (r.permutation_root.is_none() && pg::PRGSWT(6))
        pg::GNPTR(r.permutation_root);
    pg::Ptr node;
    std::int32_t internal = 0;
    pg::new_node(pg::Nodext{r.type, 1, external}, pg::Xyz{0.0F, 0.0F, 0.0F}, r.permutation_root, node, internal,
                 r.status);
    if (r.status != 0) {
        if (r.status == pg::kNodextExists) {
            REAMSG(-35);
            zantip::MSGPUT("NODEEXT = " + std::to_string(external));
            zantip::MSGUSE(-1);
        }
        good = 0;
        return;
    }
    r.node_made(internal, node);
    if (internal != r.node_counter) {
        illegal_value("INODE", internal, good);
        --r.node_counter;
        return;
    }
    if (!legal || ndof == 6)
        return;
    pg::Ptr boundary;
    pg::NEWBND(0, codes, pg::Ptr::none(), boundary, r.status);
    if (r.status != 0) {
        good = 0;
        return;
    }
    pg::PNODIP(node, 0, pg::lip::Boundary, boundary);
}

void interfacefile::detail::RGCOOR(Reading& r, int& good)
{
    good = 1;
    std::int32_t number = 0;
    if (!integer_field(r, 1, "NODENO", number, good))
        return;
    const pg::Ptr node = r.node(number);
    if (node.is_none()) {
        say_integer(-15, number, 2);
        good = 0;
        return;
    }
    pg::PNODXZ(node, pg::Xyz{r.value(2), r.value(3), r.value(4)});
}

void interfacefile::detail::RBNDOF(Reading& r, int& good)
{
    good = 1;
    std::int32_t number = 0;
    std::int32_t translations = 0;
    std::int32_t rotations = 0;
    if (!integer_field(r, 1, "NODENO", number, good) || !integer_field(r, 2, "TRANSND", translations, good) ||
        !integer_field(r, 3, "TRANSNR", rotations, good))
        return;
    if (translations != 0 && rotations != 0 && translations != rotations) {
        say_integer(-22, number);  // passed over, not rejected
        return;
    }
    const pg::Ptr node = r.node(number);
    if (node.is_none()) {
        say_integer(-15, number);
        good = 0;
        return;
    }
    pg::Ptr current;
    pg::GNODIP(node, 0, pg::lip::Transformation, current);
    if (!current.is_none()) {
        say(-23);
        good = 0;
        return;
    }
    // 0 says "none": a node without translations names its transformation
    // by its rotations, and a node with neither has none.
    const std::int32_t number_given = translations != 0 ? translations : rotations;
    if (number_given == 0)
        return;
    pg::Ptr transformation;
    pg::GIPTRN(number_given, transformation);
    if (transformation.is_none()) {
        say_integer(-24, number_given);
        good = 0;
        return;
    }
    pg::PNODIP(node, 0, pg::lip::Transformation, transformation);
}
