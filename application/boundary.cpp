// BOUNDARY (BOUND) and DELETE BOUNDARY (DBOUND): the FREE, FIXED,
// PRESCRIBED and SUPER codes of the chosen nodes and the directions they act
// in.
//
// Codes: -1 no such degree of freedom, 0 FREE, 1 FIXED, 2 PRESCRIBED, 3
// LINEAR, 4 SUPER, 100 + n super with n dependency coefficients resting on
// it. BOUNDARY only fills codes that are 0; a node whose condition holds any
// other code apart from -1 is left alone. The node's direction (pointer item
// 3) is a transformation mapping its local directions to global.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

namespace dof = application::detail::dof;
using application::detail::message_with_integers;
using application::detail::say;
namespace msg = application::msg;
namespace prompt = application::prompt;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
using application::detail::list_node;
using application::detail::NodeChoice;

// Gives chosen nodes a boundary condition, or takes one away. Giving one asks first for six codes
// and the directions they act in, then for the nodes, and only then writes to the model, so ending
// the questions early changes nothing. Each node is then judged by the codes already stored for
// it: the answers are merged into a stored condition, put in a new one, or dropped for that node.
// Both commands work on the same two node pointers, Boundary and Transformation, so a change in
// how one command writes them must suit how the other reads them.
constexpr int kListed = 5;  // nodes listed by name before they are only counted
constexpr int kNameRoom = 8;
// Used in two ways: alternative n of the question is entry n - 1, and a code typed as a number
// must occur here. LINEAR is left out, so it cannot be given by hand.
constexpr std::array<int, 4> kCodeOfAnswer = {dof::kFree, dof::kFixed, dof::kPrescribed, dof::kSuper};

float getr(int number)
{
    float value = 0.0F;
    application::GETR(number, value);
    return value;
}

// The values are the answers to the coordinate system question, counted from 1. The three node
// choices must stay next to each other and in order, since BOUND turns them into node answers by
// subtraction.
enum Direction { kGlobal = 1, kTransformation, kLocalSystem, kTagged, kUntagged, kSelect, kEnd };

// The six codes; false at END or an abort.
bool ask_codes(pg::Bndcod& codes)
{
    static constexpr std::array<const char*, 6> kDofs = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
    int default_index = 1;
    // The index moves on only after an accepted answer, so a refused code asks for the same
    // direction again.
    for (std::size_t d = 0; d < 6;) {
        std::string prompt;
        int table_default = 0;
        std::array<std::string, 5> alternatives;
        int count = 0;
        application::QBXNXA(prompt::kBoundaryCondition, 5, table_default, prompt, alternatives, count);
        vestul::ALWINT();
        int index = 0;
        vestul::NXTALT(index, default_index, application::detail::with_field(prompt, kDofs[d]), alternatives, count);
        if (vestul::TRMNAT() || index == application::choice::kConditionEnd)
            return false;
        // Index 0 means that a number was typed instead of an alternative, and the number is then
        // taken as the code itself.
        if (index == 0) {
            const int code = vestul::ANSINT();
            if (std::find(kCodeOfAnswer.begin(), kCodeOfAnswer.end(), code) == kCodeOfAnswer.end()) {
                application::QBXMSG(application::msg::kIllegalFixation);
                zantip::MSGUSE(-1);
                vestul::NEWTRY(1);
                continue;
            }
            codes[d] = code;
            // A typed code puts the default back to the first alternative, while a chosen
            // alternative becomes the default for the next direction.
            default_index = 1;
        } else {
            // END has already returned above, so the index here is meant to be 1 to 4. The second
            // alternative, for example, reads entry 1, which is FIXED.
            codes[d] = kCodeOfAnswer[static_cast<std::size_t>(index - 1)];
            default_index = index;
        }
        ++d;
    }
    return true;
}

// The named cylindrical system of LOCAL-COORDINATE-SYSTEM: its local-to-
// global and global-to-local matrices; false after an abort. The name is
// matched whole, as long as coordinate-system names are.
bool ask_cylindrical_system(std::array<float, 12>& to_global, std::array<float, 12>& to_local)
{
    pg::Ptr transformation;
    std::int32_t system = 0;
    const bool given = application::detail::ask_coordinate_system(
        kNameRoom, [](std::int32_t s) { return s != 2 ? "Not a legal coordinate system" : nullptr; }, transformation,
        system);
    if (!given)
        return false;
    std::int32_t number = 0;
    pg::GTRNDT(transformation, number, to_global);
    qalmik::TRNINV(to_global, to_local);
    return true;
}

// The node's radial, tangential and axial directions in the cylindrical
// system, as a transformation to global; false when the node lies on the
// axis (within the coordinate tolerance), where there is no radial
// direction.
bool cylindrical_directions(pg::Ptr node, const std::array<float, 12>& to_global, const std::array<float, 12>& to_local,
                            std::array<float, 12>& directions)
{
    pg::Xyz xyz{};
    pg::GNODXZ(node, xyz);
    // The fourth component is 1 so that the 3 by 4 matrix applies its translation as well as its
    // rotation.
    const std::array<float, 4> point = {xyz[0], xyz[1], xyz[2], 1.0F};
    std::array<float, 3> radial{};
    qalmik::MXMULT(to_local, point, radial, 3, 4, 1);
    // Dropping the axial part leaves the vector from the axis to the node. A node at (3, 4, 7) in
    // the system gives radial (3, 4, 0), and the cross product with the axis gives tangential (-4,
    // 3, 0). On the axis both vectors have no length, and the status reports it.
    radial[2] = 0.0F;
    const std::array<float, 3> axis = {0.0F, 0.0F, 1.0F};
    std::array<float, 3> tangential{};
    qalmik::VECCRS(axis, radial, tangential);
    const std::array<float, 3> origin{};
    std::array<float, 12> frame{};
    int status = 0;
    qalmik::TRNCSY(origin, radial, tangential, getr(application::setting::kCoordinateTolerance), frame, status);
    if (status != 0)
        return false;
    std::array<float, 12> frame_to_system{};
    qalmik::TRNINV(frame, frame_to_system);
    // The inverted frame takes the node's directions to the cylindrical system and to_global takes
    // them on from there, so the order of the two factors matters.
    qalmik::TRNCMB(to_global, frame_to_system, directions);
    return true;
}

}  // namespace

void application::BOUND(int count)
{
    pg::Bndcod codes{};
    int direction = 0;
    for (;;) {
        codes.fill(0);
        if (!ask_codes(codes))
            return;
        direction = ask_alternative(application::prompt::kCoordinateSystem);
        if (vestul::TRMNAT())
            return;
        // Six FREE codes are refused unless a transformation or a local system was chosen, because
        // in those two cases the node still receives a direction.
        const bool all_free = std::all_of(codes.begin(), codes.end(), [](std::int32_t c) { return c == dof::kFree; });
        if (direction != kTransformation && direction != kLocalSystem && all_free) {
            // Said before the answers are taken back, so that the message,
            // like the answers, stays out of the command log: the log read
            // again never meets the refusal.
            QBXMSG(msg::kAllDofsFree);
            zantip::MSGUSE(-1);
            // Takes back seven answers, the six codes and the direction, to match the loop, which
            // starts again from the first code.
            vestul::NEWTRY(7);
            continue;
        }
        if (direction == kEnd)
            return;
        break;
    }

    pg::Ptr transformation;
    std::array<float, 12> to_global{};
    std::array<float, 12> to_local{};
    if (direction == kTransformation) {
        std::string prompt;
        QBXNXT(value_prompt::kTransformationNumber, prompt);
        for (;;) {
            vestul::NODEFT();
            int number = 0;
            vestul::NXTINT(number, 0, prompt);
            if (vestul::TRMNAT())
                return;
            pg::GIPTRN(number, transformation);
            if (!transformation.is_none())
                break;
            message_with_integers(msg::kTransformationUndefined, {number});
            vestul::NEWTRY(1);
        }
    } else if (direction == kLocalSystem) {
        if (!ask_cylindrical_system(to_global, to_local))
            return;
    }

    NodeChoice choice;
    // The tagged, untagged and select answers already say which nodes are meant, so the node
    // question is skipped. They are renumbered from 1: kTagged is 4 and becomes 1, kSelect is 6
    // and becomes 3.
    const bool chosen = direction == kGlobal || direction == kTransformation || direction == kLocalSystem
                            ? detail::which_nodes(count, choice)
                            : detail::nodes_by_answer(count, direction - kTagged + 1, choice);
    if (!chosen)
        return;

    int with_condition = 0;
    int missing_dofs = 0;
    int on_axis = 0;
    // With a local system each node gets a transformation of its own, because the radial direction
    // differs from node to node. Numbers start above the highest in use and advance only after a
    // successful creation, so nodes skipped on the axis use none up.
    std::int32_t next_number = detail::highest_transformation() + 1;
    // The callback returns false only when a new record could not be created. Skipped nodes return
    // true.
    detail::for_each_chosen(choice, [&](pg::Ptr node) {
        pg::Ptr condition;
        pg::GNODIP(node, 0, pg::lip::Boundary, condition);
        std::int32_t number = 0;
        pg::Bndcod merged = codes;
        pg::Ptr chain;
        bool missing = false;
        if (!condition.is_none()) {
            pg::Bndcod stored{};
            pg::GBNDIP(condition, number, stored, chain);
            bool taken = false;
            for (std::size_t d = 0; d < 6; ++d) {
                if (stored[d] == dof::kMissing) {
                    // A missing degree of freedom stays missing whatever was asked. Asking for
                    // FIXED in all six where the last three are -1 stores 1, 1, 1, -1, -1, -1 and
                    // counts the node once for the closing message. Asking for FREE there is not
                    // counted.
                    merged[d] = dof::kMissing;
                    missing = missing || codes[d] != dof::kFree;
                } else if (stored[d] != dof::kFree) {
                    taken = true;
                }
            }
            if (missing)
                ++missing_dofs;
            // One occupied direction is enough to leave the whole node as it is, and this is
            // tested before the direction is written, because a new transformation would turn the
            // codes already stored.
            if (taken) {
                // The count goes on past the limit while the listing stops, so the closing message
                // can give the full total, listed nodes included.
                if (++with_condition <= kListed)
                    list_node(node, "ALREADY HAS BOUNDARY CONDITION");
                return true;
            }
        }
        if (direction == kTransformation) {
            // All nodes given this answer point to the one transformation that was asked for.
            pg::PNODIP(node, 0, pg::lip::Transformation, transformation);
        } else if (direction == kLocalSystem) {
            std::array<float, 12> directions{};
            if (!cylindrical_directions(node, to_global, to_local, directions)) {
                if (++on_axis <= kListed)
                    list_node(node, "LIES ON THE AXIS: NO RADIAL DIRECTION, NO BOUNDARY CONDITION GIVEN");
                return true;
            }
            pg::Ptr own;
            int ierr = 0;
            pg::NEWTRN(next_number, directions, own, ierr);
            if (ierr != 0)
                return false;
            pg::PTRNKD(own, 1);
            ++next_number;
            pg::PNODIP(node, 0, pg::lip::Transformation, own);
        }
        if (condition.is_none()) {
            int ierr = 0;
            pg::NEWBND(0, merged, pg::Ptr::none(), condition, ierr);
            if (ierr != 0)
                return false;
            pg::PNODIP(node, 0, pg::lip::Boundary, condition);
        } else {
            // The number and chain read by GBNDIP go back unchanged, so only the codes differ.
            pg::PBNDIP(condition, number, merged, chain);
        }
        return true;
    });
    if (with_condition > kListed)
        message_with_integers(msg::kNodesWithCondition, {with_condition});
    if (on_axis > kListed) {
        zantip::MSGPUT(std::to_string(on_axis) + " NODES ON THE AXIS WERE SKIPPED");
        zantip::MSGUSE(1);
    }
    if (missing_dofs > 0)
        message_with_integers(msg::kConditionsOnMissingDofs, {missing_dofs}, 1);
}

void application::DBOUND(int count)
{
    NodeChoice choice;
    if (!detail::which_nodes(count, choice))
        return;
    int without = 0;
    detail::for_each_chosen(choice, [&](pg::Ptr node) {
        pg::Ptr condition;
        pg::GNODIP(node, 0, pg::lip::Boundary, condition);
        // Starts as all FREE, so a node without a condition passes the range check below.
        pg::Bndcod codes{};
        std::int32_t number = 0;
        pg::Ptr chain;
        if (!condition.is_none())
            pg::GBNDIP(condition, number, codes, chain);
        // Accepts -1 to SUPER and the dependency-super codes from kIndependent up. A value such as
        // 5 or -2 means the stored data is damaged and is reported as a system error.
        for (std::int32_t c : codes)
            if (c < dof::kMissing || (c > dof::kSuper && c < dof::kIndependent))
                zantip::SYSERR("DBOUND");
        // LINEAR and dependency-super codes do not count as removable, so a node holding only
        // those is listed as having no boundary condition. PRESCRIBED counts here only so that
        // such a node reaches its own message below.
        const auto removable = [](std::int32_t c) {
            return c == dof::kFixed || c == dof::kPrescribed || c == dof::kSuper;
        };
        if (condition.is_none() || std::none_of(codes.begin(), codes.end(), removable)) {
            if (++without <= kListed)
                list_node(node, "HAS NO BOUNDARY CONDITION");
            return true;
        }
        // A single PRESCRIBED code keeps the whole condition: with 1, 2, 0, 0, 0, 0 the FIXED code
        // stays too.
        if (std::find(codes.begin(), codes.end(), dof::kPrescribed) != codes.end()) {
            say("Unable to delete boundary condition containing prescribed disp/acc", 2);
            return true;
        }
        for (std::int32_t& c : codes)
            if (c == dof::kFixed || c == dof::kSuper)
                c = dof::kFree;
        // The record goes only when all six codes are FREE. A stored 1, 1, 1, -1, -1, -1 becomes
        // 0, 0, 0, -1, -1, -1 and is kept, since the record is where BOUND finds the missing
        // degrees of freedom.
        if (std::all_of(codes.begin(), codes.end(), [](std::int32_t c) { return c == dof::kFree; })) {
            pg::DELBND(condition);
            // Cleared along with the record, so that the node does not go on pointing to a deleted
            // condition.
            pg::PNODIP(node, 0, pg::lip::Boundary, pg::Ptr::none());
            pg::PNODIP(node, 0, pg::lip::Transformation, pg::Ptr::none());
            return true;
        }
        pg::PBNDIP(condition, number, codes, chain);
        // The direction goes only when no code that acts in it is left:
        // LINEAR and dependency-super codes, and the coefficients behind
        // them, keep the directions they were given in.
        if (std::all_of(codes.begin(), codes.end(), [](std::int32_t c) { return c == dof::kFree || c == dof::kMissing; }))
            pg::PNODIP(node, 0, pg::lip::Transformation, pg::Ptr::none());
        return true;
    });
    if (without > kListed)
        message_with_integers(msg::kNodesWithoutCondition, {without});
}

// Asks until a name passes or the user aborts. The caller's refusal_of returns a null pointer to
// accept a system, or the text to show before asking again. The two results count only when true
// is returned, since an abort can leave them from a refused name.
bool application::detail::ask_coordinate_system(int room,
                                                const std::function<const char*(std::int32_t system)>& refusal_of,
                                                pg::Ptr& transformation, std::int32_t& system)
{
    for (;;) {
        // The buffer is filled with blanks to the given room and cut back after the answer, so the
        // lookup gets the name at its own length.
        std::string name(static_cast<std::size_t>(room), ' ');
        int length = 0;
        vestul::NXTTXT(name, length, " ", "Give name of coordinate system");
        if (vestul::TRMNAT())
            return false;
        name.resize(static_cast<std::size_t>(jurvak::TRMLEN(name)));
        pg::Ptr found;
        int status = 0;
        // A blank answer skips the lookup, leaves the pointer empty and is refused as an undefined
        // name.
        if (!name.empty())
            pg::GPENAM(name, static_cast<int>(name.size()), found, status);
        const char* refusal = nullptr;
        transformation = pg::Ptr();
        system = 0;
        if (found.is_none()) {
            refusal = "Name not defined";
        } else {
            std::int32_t kind = 0;
            pg::GNAMP(found, kind, transformation);
            // A name can belong to another type of data, so the type is checked before the pointer
            // is read as a transformation. The caller's test therefore sees only real coordinate
            // systems.
            if (kind != pg::number(pg::DataType::Transformation) || transformation.is_none()) {
                refusal = "Not a coordinate system";
            } else {
                pg::GTRNKD(transformation, system);
                refusal = refusal_of(system);
            }
        }
        if (refusal == nullptr)
            return true;
        say(refusal, 1);
        vestul::NEWTRY(1);
    }
}
