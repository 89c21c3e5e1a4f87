// Element records when read: GELMNT1 makes the basic elements (pass 3),
// GELREF1 links an element to its transformation (pass 4). Elements are
// found by the file's internal element numbers through the map the READ
// keeps, so a file that numbers them out of order links the right ones.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "datamodel/felqua.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"

#include <vector>

namespace {

using interfacefile::detail::enough_fields;
using interfacefile::detail::illegal_value;
using interfacefile::detail::integer_field;
using interfacefile::detail::Reading;
using interfacefile::detail::say;
using interfacefile::detail::say_integer;

constexpr int kMaximumNodes = 999;
// Fields 1 to 4 hold the external number, the internal number, the type and the second type word,
// so the node list starts at field 5.
constexpr int kFirstNodeField = 5;

// RGELR1 rejects a GELREF1 card that gives one of these types a transformation number above 0 or
// the value -1.
bool needs_no_local_system(std::int32_t type) { return type == 10 || type == 16 || type == 17; }

}  // namespace

// Checks the whole card before anything is made: the element is created and entered in the maps
// only at the end, so a rejected card leaves its internal number free and a later GELREF1 cannot
// find it.
void interfacefile::detail::RGELM1(Reading& r, int& good)
{
    good = 1;
    std::int32_t external = 0;
    std::int32_t internal = 0;
    std::int32_t type = 0;
    std::int32_t second_word = 0;
    if (!integer_field(r, 1, "IELNX", external, good) || !integer_field(r, 2, "IELNO", internal, good) ||
        !integer_field(r, 3, "ELTYP", type, good) || !integer_field(r, 4, "ELTYP2", second_word, good))
        return;
    // A nonzero answer stands for an unknown type here, whatever the variable's name suggests.
    int exists = 0;
    felqua::ELTYIX(type, exists);
    if (exists != 0) {
        REAMSG(-44);
        zantip::MSGINT(type);
        zantip::MSGUSE(-1);
        r.status = -1;  // an element type this program does not know ends the reading
        good = 0;
        return;
    }
    // RGELR1 finds elements by this number, so a second element under it would make the link
    // ambiguous.
    if (r.elements.contains(internal)) {
        say_integer(-29, internal);
        good = 0;
        return;
    }
    // Zero passes, while r.largest itself is already out of range.
    if (external < 0 || external >= r.largest) {
        illegal_value("IELNX", external, good);
        return;
    }
    // In a superelement that held no element when the reading began, the
    // elements with an external number are those this reading made.
    bool taken = false;
    if (r.elements_all_made) {
        taken = r.externals.contains(external);
    } else {
        // Elements from before this reading may exist here and r.externals is not filled in this
        // case, so the data model is asked.
        pg::Ptr existing;
        pg::GIPELB(external, existing);
        taken = !existing.is_none();
    }
    if (taken) {
        say_integer(-30, external);
        good = 0;
        return;
    }
    // Trailing zero fields are not nodes.
    int last = r.count;
    // With r.count 8 and fields 5 to 8 holding 12, 13, 0, 0, last drops to 6 and n becomes 2. A
    // zero between two nodes stays and is looked up like any other number.
    while (last >= kFirstNodeField && r.value(last) == 0.0F)
        --last;
    const int n = last >= kFirstNodeField ? last - kFirstNodeField + 1 : 0;
    if (n > kMaximumNodes) {
        say(-31);
        good = 0;
        return;
    }
    // The vector belongs to the Reading and is used again for each card; assign gives it the new
    // length and clears the nodes of the card before.
    std::vector<pg::Ptr>& nodes = r.element_nodes;
    nodes.assign(static_cast<std::size_t>(n), pg::Ptr::none());
    for (int k = 0; k < n; ++k) {
        std::int32_t number = 0;
        if (!integer_field(r, kFirstNodeField + k, "NODENO", number, good))
            return;
        nodes[static_cast<std::size_t>(k)] = r.node(number);
        if (nodes[static_cast<std::size_t>(k)].is_none()) {
            say_integer(-15, number);
            good = 0;
            return;
        }
    }
    int family = 0;
    int status = 0;
    felqua::ELFAMI(type, family, status);
    int type_nodes = 0;
    felqua::ELNNOD(type, type_nodes, status);
    // Family 0 leaves the node count unchecked; any other family must have exactly the count its
    // type prescribes.
    if (family != 0 && n != type_nodes) {
        REAMSG(-45);
        zantip::MSGINT(n);
        zantip::MSGINT(type);
        zantip::MSGUSE(-1);
        good = 0;
        return;
    }
    pg::Ptr element;
    pg::new_basic_element(type, external, second_word, nodes, element, r.status);
    if (r.status != 0) {
        good = 0;
        return;
    }
    // Entered only after the element was made, since RGELR1 in the later pass takes whatever the
    // map holds as a usable element.
    r.elements.add(internal, element);
    if (r.elements_all_made)
        r.externals.add(external, element);
}

// Uses only fields 1 and 12 of the card. A transformation number of 0, or a negative one other
// than -1, leaves the element as it is and the card accepted.
void interfacefile::detail::RGELR1(Reading& r, int& good)
{
    good = 1;
    std::int32_t internal = 0;
    std::int32_t transformation = 0;
    if (!enough_fields(r, 12, good) || !integer_field(r, 1, "IELNO", internal, good) ||
        !integer_field(r, 12, "TRANSNO", transformation, good))
        return;
    const pg::Ptr element = r.elements.find(internal);
    if (element.is_none()) {
        say_integer(-32, internal);
        good = 0;
        return;
    }
    std::int32_t type = 0;
    pg::GELIDT(element, pg::lidata::ElementType, type);
    if (transformation > 0) {
        // For these two types the card is accepted without a link, and the transformation is not
        // even looked up, so a missing one goes unreported.
        if (type == 15 || type == 23)
            return;
        if (needs_no_local_system(type)) {
            say(-49);
            good = 0;
            return;
        }
        pg::Ptr pointer;
        pg::GIPTRN(transformation, pointer);
        if (pointer.is_none()) {
            REAMSG(-33);
            zantip::MSGTXT("TRANSFORMATION");
            zantip::MSGINT(transformation);
            zantip::MSGUSE(1);
            good = 0;
            return;
        }
        pg::PELIP(element, 0, pg::lip::Transformation, pointer);
    } else if (transformation == -1 && needs_no_local_system(type)) {
        say(-49);
        good = 0;
    }
}
