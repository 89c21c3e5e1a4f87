// The node selection (SELNOD) with its node input (NODINP), location input
// (LOCINP) and name input (NAMINP).
//
// The selection hands back no list: it marks the nodes it chooses in one
// decimal digit of their tag word, and the caller walks the nodes. Every
// refused answer is withdrawn from the command log before it is asked again,
// so that the log holds only what was accepted and replays to the same
// marks.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <string_view>

namespace {

using application::detail::message_with_integers;
namespace msg = application::msg;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
namespace menu = application::choice;
using application::detail::geti;
namespace setting = application::setting;
namespace node_input = application::node_input;

// Categories of the graphics pick switch: the first is for nodes, the second for sets. run() turns
// the first off once its prompt is answered, so set() asks for a name with the second one on
// instead.
constexpr int kNodeCategory = 10;
constexpr int kSetCategory = 170;
// Room for a set name or a coordinate system name in characters. set() hands NAMINP a string of
// this size, and NAMINP takes its limit from the size of that string.
constexpr int kNameRoom = 64;

// Answers of the selection prompt.
// clang-format off
enum Answer {
    // run() switches on the answer number as ask_alternative returns it, so these values have to
    // keep the order of the alternatives in the selection prompt, starting at 1.
    kSingle = 1, kGroup, kLine, kPlane, kVolume, kAll, kUseCoordinateSystem, kGlobalCoordinates, kSet, kPickList,
    kEnd,
};
// clang-format on

// Withdrawals: one value, a node given by an alternative (or a
// representation) and its triplet, two such locations, and the plane
// definitions with their alternative.
constexpr int kOneValue = 1;
// One alternative plus type, index and number makes 4. The same count fits a location given by
// coordinates, which is a representation plus three values.
constexpr int kNodeAnswer = 4;
// Two locations of four answers each, 2 * 4 = 8. The alternative asked before them, such as the
// behaviour of a line, stays accepted and is not asked again.
constexpr int kTwoLocations = 8;
// The alternative that picks the plane definition comes on top of the locations: 1 + 2 * 4 = 9
// here and 1 + 3 * 4 = 13 for three points. The definition is therefore asked again together with
// its points.
constexpr int kTwoPointPlane = 9;
constexpr int kThreePointPlane = 13;

// Returns a real setting by value; if GETR leaves its argument untouched, the result is 0.
float getr(int number)
{
    float value = 0.0F;
    application::GETR(number, value);
    return value;
}

// The frame in which locations and nodes are compared: global (kind 0), or a
// named coordinate system (1 Cartesian, 2 cylindrical, 3 spherical) with its
// global-to-local matrix.
struct Frame {
    // compared() reads the matrix for kinds 1 and 2 and ignores it for the others, so a default
    // Frame with a zero matrix is a valid global frame.
    int kind = 0;
    std::array<float, 12> matrix{};
};

// Global coordinates turned into the frame's comparison coordinates. A
// spherical system compares in global coordinates.
std::array<float, 3> compared(int kind, std::span<const float, 12> matrix, float cotol, std::array<float, 3> xyz)
{
    // The same function serves the nodes and the locations given globally or by a node, so both
    // sides of a distance test are in the same coordinates. Changing the result for one kind
    // changes what every geometric selection compares.
    if (kind != application::kCartesianFrame && kind != application::kCylindricalFrame)
        return xyz;
    // The fourth component 1 lets the 3 by 4 matrix apply its translation as well as its rotation.
    const std::array<float, 4> point = {xyz[0], xyz[1], xyz[2], 1.0F};
    std::array<float, 3> local{};
    qalmik::MXMULT(matrix, point, local, 3, 4, 1);
    if (kind == application::kCartesianFrame)
        return local;
    float phi = 0.0F;
    float r = 0.0F;
    // The angle is computed from the local x and y, and the tolerance goes along for points near
    // the axis. The result is ordered radius, angle, z, the order in which LOCINP asks for
    // cylindrical coordinates.
    qalmik::POLANG(std::span<const float>(local).first(2), cotol, phi, r);
    return {r, phi, local[2]};
}

// Picking of nodes while a prompt waits, with the texts a picked node gets.
void picking_nodes(std::string_view before, std::string_view after)
{
    // The switch and the texts are set separately: picking_off() undoes the switch alone, and
    // run() and SELNOD clear the texts themselves.
    application::graphics().PCKSWT(kNodeCategory, 1);
    application::graphics().PCKTXT(1, before, after);
}

void picking_off() { application::graphics().PCKSWT(kNodeCategory, 0); }

// One dialogue of the selection: the marks it makes and the frame.
class Selection {
public:
    // Reads the largest integer and the coordinate tolerance once, so the range checks and
    // distance tests that follow work from members instead of asking for the settings at each
    // node.
    Selection(int count, int digit, int value) : count_(count), digit_(digit), value_(value)
    {
        largest_ = geti(setting::kLargestInteger);
        cotol_ = getr(setting::kCoordinateTolerance);
    }

    // The count stays valid after run() returned false, since marks made before an abort are not
    // taken back; SELNOD reads it in both cases.
    int changed() const { return changed_; }

    // The dialogue; true when it ended by ALL or END.
    bool run(std::int32_t type)
    {
        // Kept for node_input(), which passes it to NODINP as the starting point for the default
        // type and index.
        type_ = type;
        int default_answer = kEnd;
        for (;;) {
            // Picking is on only while the selection prompt waits. A picked node is wrapped in
            // parentheses here, which matches the pick list: its nodes are read by pick_list()
            // until the closing parenthesis.
            picking_nodes("(", ")");
            const int answer = ask_alternative(application::prompt::kSelectNodes, {}, default_answer);
            picking_off();
            application::graphics().PCKTXT(0, {}, {});
            if (vestul::TRMNAT())
                return false;
            // A handler returns false to end the whole dialogue and true to return to the
            // selection prompt, also when it marked nothing.
            bool go_on = true;
            switch (answer) {
            case kSingle:
                go_on = single();
                break;
            case kGroup:
                go_on = group();
                break;
            case kLine:
                go_on = line();
                break;
            case kPlane:
                go_on = plane();
                break;
            case kVolume:
                go_on = volume();
                break;
            case kAll:
                // ALL ignores the frame and ends the dialogue at once, without a further END.
                for_every_node([this](pg::Ptr node, const std::array<float, 3>&) { mark(node); });
                return true;
            case kUseCoordinateSystem:
                go_on = use_coordinate_system();
                break;
            case kGlobalCoordinates:
                // A fresh Frame resets kind and matrix together, so no matrix of an earlier
                // coordinate system is left behind.
                frame_ = Frame{};
                break;
            case kSet:
                go_on = set();
                break;
            case kPickList:
                go_on = pick_list();
                break;
            default:
                return true;
            }
            if (!go_on)
                return false;
            // The last kind of selection is offered again, so several lines or groups can follow
            // each other by default. After a change of coordinate system END is offered, as
            // repeating the change would select nothing.
            default_answer = answer == kUseCoordinateSystem || answer == kGlobalCoordinates ? kEnd : answer;
        }
    }

private:
    void mark(pg::Ptr node)
    {
        // Reads the digit first so that a node reached twice, for example by a line and then by a
        // plane, is counted once. The count is thus the number of changes and not the number of
        // hits.
        int digit = 0;
        pg::GNODTG(node, digit_, digit);
        if (digit == value_)
            return;
        pg::PNODTG(node, digit_, value_);
        ++changed_;
    }

    // Every node of the superelement in address order, with its comparison
    // coordinates.
    template <typename Visit>
    void for_every_node(Visit visit) const
    {
        pg::Ptr node;
        // The successor is fetched after the visit, from the node just visited, so a visitor may
        // change tags but must not remove the node. A superelement without nodes gives no visit at
        // all.
        for (pg::GFSNOD(node); !node.is_none();) {
            pg::Xyz xyz{};
            pg::GNODXZ(node, xyz);
            visit(node, compared(frame_.kind, frame_.matrix, cotol_, xyz));
            pg::Ptr next;
            pg::GNXNOD(node, next);
            node = next;
        }
    }

    // An integer in 1..L through a value prompt without default; false after
    // an abort.
    bool ask_number(int prompt_number, std::int32_t& value) const
    {
        // The upper limit is the largest integer setting read by the constructor, the same one
        // that single() and group() check against.
        std::string prompt;
        application::QBXNXT(prompt_number, prompt);
        return application::detail::ask_from_one(prompt, largest_, value);
    }

    // A node by its triplet; false when the selection ends (an abort or a
    // data-model failure).
    bool node_input(int mode, pg::Ptr& node, pg::Nodext& triplet) const
    {
        // The entry and the alternative are dropped here. A true result does not mean that a node
        // was found: the caller has to test node for none, while triplet holds the numbers that
        // were answered.
        pg::Ptr entry;
        int alternative = 0;
        int status = 0;
        application::NODINP(count_ + 1, value_prompt::kNode, mode, 1, type_, node, entry, triplet, alternative, status);
        return status == 0 && !vestul::TRMNAT();
    }

    // Fills three values per location, already in the comparison coordinates of the current frame,
    // so callers can set them directly against what for_every_node() passes. The span must hold at
    // least 3 * n values.
    bool locations(int n, std::span<float> points) const
    {
        int status = 0;
        application::LOCINP(count_ + 1, n, 3, cotol_, frame_.kind, frame_.matrix, points, status);
        return status == 0 && !vestul::TRMNAT();
    }

    bool single()
    {
        pg::Ptr node;
        pg::Nodext triplet{};
        if (!node_input(node_input::kTypeOnly, node, triplet))
            return false;
        // NODINP has already reported the missing node but withdrawn nothing. The alternative
        // SINGLE and the three numbers are taken back here, and the selection prompt comes up
        // again.
        if (node.is_none()) {
            vestul::NEWTRY(kNodeAnswer);
            return true;
        }
        mark(node);
        std::string prompt;
        application::QBXNXT(value_prompt::kNodeNumber, prompt);
        const std::array<std::string, 1> end = {"END"};
        for (;;) {
            // Lets the prompt for alternatives accept an integer too. It is called anew for each
            // prompt, directly before NXTALT; index 0 then means that a number was given, to be
            // fetched with ANSINT, and index 1 means END.
            vestul::ALWINT();
            int index = 0;
            vestul::NXTALT(index, 1, prompt, end, 1);
            if (vestul::TRMNAT())
                return false;
            if (index != 0)
                return true;
            const std::int32_t number = vestul::ANSINT();
            if (number < 1 || number > largest_) {
                message_with_integers(msg::kMustBeFromOne, {largest_});
                vestul::NEWTRY(kOneValue);
                continue;
            }
            // Type and index stay those of the first node, so further nodes of the same
            // superelement need their number alone. After type 2, index 1, number 10, the answer
            // 15 looks up (2, 1, 15).
            const pg::Nodext next = {triplet[0], triplet[1], number};
            pg::Ptr other;
            pg::GIPNID(next, other);
            if (other.is_none()) {
                message_with_integers(msg::kNodeDoesNotExist, {next[0], next[1], next[2]});
                vestul::NEWTRY(kOneValue);
                continue;
            }
            mark(other);
        }
    }

    bool group()
    {
        pg::Ptr node;
        pg::Nodext first{};
        // The node itself is not tested: triplet is filled even when no node has that number, and
        // the first number then serves simply as the start of the range.
        if (!node_input(node_input::kTypeOnly, node, first))
            return false;
        std::int32_t last = 0;
        if (!ask_number(value_prompt::kLastNodeNumber, last))
            return false;
        std::string prompt;
        application::QBXNXT(value_prompt::kNodeStep, prompt);
        int step = 0;
        for (;;) {
            vestul::NXTINT(step, 1, prompt);
            if (vestul::TRMNAT())
                return false;
            // Zero is refused because the step is a divisor below. A negative step is allowed and
            // runs from a higher first number down to a lower last one.
            if (step != 0 && step >= -largest_ && step <= largest_)
                break;
            message_with_integers(msg::kMustBeNonZeroWithin, {largest_, largest_});
            vestul::NEWTRY(kOneValue);
        }
        // Remembered so that the end of the method can tell whether this group changed anything. A
        // group whose nodes all carried the mark already therefore gives the message too.
        const int before = changed_;
        // The arithmetic is done in 64 bits so that differences and products of the numbers cannot
        // overflow.
        const std::int64_t f = first[2];
        const std::int64_t l = last;
        const std::int64_t s = step;
        // Counts the numbers in the range, both ends included, or 0 when the step leads away from
        // the last number. First 1, last 10, step 3 gives 9 / 3 + 1 = 4 (1, 4, 7, 10); first 10,
        // last 1, step -3 gives -9 / -3 + 1 = 4 as well; first 10, last 1, step 3 gives 0.
        const std::int64_t candidates = (s > 0 ? l < f : f < l) ? 0 : (l - f) / s + 1;
        int nodes = 0;
        int identifications = 0;
        pg::CNTNOD(nodes, identifications);
        // Chooses between a lookup per number and one pass over the identifications, so a huge
        // sparse range does not cost a lookup for each number. With 1,000 identifications, a range
        // of 1,000,000 numbers exceeds 3,000 and takes the pass, while one of 50 is looked up
        // number by number.
        if (candidates > 3 * static_cast<std::int64_t>(identifications)) {
            // One pass over the identifications in triplet order, from the
            // first of this superelement to its last.
            const std::int64_t low = std::min(f, l);
            const std::int64_t high = std::max(f, l);
            pg::Ptr entry;
            for (pg::GIPNDF(entry); !entry.is_none();) {
                pg::Nodext key{};
                pg::GNPTKY(entry, key);
                // The stop relies on the triplet order of the chain: once type or index lies
                // beyond that of the group, no later entry can belong to it.
                if (key[0] > first[0] || (key[0] == first[0] && key[1] > first[1]))
                    break;
                // The remainder test works for either sign of the step. With first 10 and step -3,
                // number 4 gives -6 % -3 = 0 and is taken, while number 5 gives -5 % -3 = -2 and
                // is not.
                if (key[0] == first[0] && key[1] == first[1] && key[2] >= low && key[2] <= high && (key[2] - f) % s == 0) {
                    pg::Ptr member;
                    pg::GNPTIP(entry, 5, member);
                    mark(member);
                }
                pg::Ptr next;
                pg::GIPNPN(entry, next);
                entry = next;
            }
        } else {
            for (std::int64_t j = 0; j < candidates; ++j) {
                // The cast back to 32 bits loses nothing, since j stays below candidates and the
                // number therefore lies between first and last.
                const pg::Nodext key = {first[0], first[1], static_cast<std::int32_t>(f + j * s)};
                pg::Ptr member;
                // Gaps in the numbering are normal within a group, so a number without a node is
                // passed over without a message.
                pg::GIPNID(key, member);
                if (!member.is_none())
                    mark(member);
            }
        }
        if (changed_ == before)
            message_with_integers(msg::kNoNodesInGroup, {}, 0);
        return true;
    }

    bool line()
    {
        const int behaviour = ask_alternative(application::prompt::kNodeLineBehaviour);
        if (vestul::TRMNAT())
            return false;
        // Distinguishes the stretch between the two points from the line extended beyond them; the
        // choice takes effect in the test on t below.
        const bool segment = behaviour == menu::kLineSegment;
        std::array<float, 6> points{};
        for (;;) {
            if (!locations(2, points))
                return false;
            // Two points no further apart than the tolerance give no usable direction. The
            // distance is taken in the coordinates of the current frame.
            if (qalmik::VECDST(3, std::span(points).first(3), std::span(points).last(3)) > cotol_)
                break;
            message_with_integers(msg::kPointsDefineNoLine, {});
            vestul::NEWTRY(kTwoLocations);
        }
        const std::span<const float> a = std::span(points).first(3);
        const std::span<const float> b = std::span(points).last(3);
        for_every_node([&](pg::Ptr node, const std::array<float, 3>& c) {
            std::array<float, 3> foot{};
            float distance = 0.0F;
            float t = 0.0F;
            qalmik::PRJLIN(c, a, b, 3, foot, distance, t);
            // The parameter t runs from 0 at the first point to 1 at the second. For a segment a
            // node whose foot lies beyond an end is left out, even when it is within the tolerance
            // of that end.
            if (distance <= cotol_ && (!segment || (t >= 0.0F && t <= 1.0F)))
                mark(node);
        });
        return true;
    }

    bool plane()
    {
        std::array<float, 4> plane{};
        for (;;) {
            const int definition = ask_alternative(application::prompt::kNodePlaneDefinition);
            if (vestul::TRMNAT())
                return false;
            cotol_ = getr(setting::kCoordinateTolerance);
            const float angle = getr(setting::kAngleTolerance);
            // Sized for three points; the definition by two points fills the first six values and
            // leaves the rest unused.
            std::array<float, 9> points{};
            int flag = 0;
            if (definition == menu::kPlaneByTwoPoints) {
                if (!locations(2, points))
                    return false;
                qalmik::PLNNRM(std::span(points).first(3), std::span(points).subspan(3, 3), cotol_, flag, plane);
            } else {
                if (!locations(3, points))
                    return false;
                // Turns the angle tolerance from degrees into its sine, as PLNPTS takes a sine
                // here: 1 degree gives about 0.01745. The absolute value removes the sign of a
                // negative setting.
                const float sine = std::abs(std::sin(angle * 2.0F * std::numbers::pi_v<float> / 360.0F));
                qalmik::PLNPTS(std::span(points).first(3), std::span(points).subspan(3, 3),
                               std::span(points).subspan(6, 3), cotol_, sine, flag, plane);
            }
            // Flag 0 means that the points gave no plane. The loop then starts again at the
            // definition, so the user may also switch from two points to three.
            if (flag != 0)
                break;
            message_with_integers(msg::kSelectedPointsSpanNoPlane, {});
            vestul::NEWTRY(definition == menu::kPlaneByTwoPoints ? kTwoPointPlane : kThreePointPlane);
        }
        for_every_node([&](pg::Ptr node, const std::array<float, 3>& c) {
            std::array<float, 3> foot{};
            float distance = 0.0F;
            float side = 0.0F;
            qalmik::PRJPLN(c, plane, 3, foot, distance, side);
            if (distance <= cotol_)
                mark(node);
        });
        return true;
    }

    bool volume()
    {
        std::array<float, 3> lower{};
        std::array<float, 3> upper{};
        for (;;) {
            std::array<float, 6> points{};
            if (!locations(2, points))
                return false;
            int flat = 0;
            for (std::size_t i = 0; i < 3; ++i) {
                // The two corners may be given in any order, since each coordinate is sorted on
                // its own. Corners (0, 5, 0) and (10, 0, 0) give lower (0, 0, 0) and upper (10, 5,
                // 0); z has no extent, so flat is 1 and the message says PLANE.
                lower[i] = std::min(points[i], points[3 + i]);
                upper[i] = std::max(points[i], points[3 + i]);
                if (upper[i] - lower[i] <= cotol_)
                    ++flat;
            }
            if (flat == 0)
                break;
            static constexpr std::array<const char*, 3> kShapes = {"PLANE", "LINE", "POINT"};
            application::QBXMSG(application::msg::kVolumeDegenerates);
            // The shape is indexed by the number of flat directions less one: 1 is a plane, 2 a
            // line and 3 a point. flat is at least 1 here, as 0 has left the loop.
            zantip::MSGTXT(kShapes[static_cast<std::size_t>(flat - 1)]);
            zantip::MSGUSE(-1);
            vestul::NEWTRY(kTwoLocations);
        }
        for_every_node([&](pg::Ptr node, const std::array<float, 3>& c) {
            // The bounds are inclusive and carry no tolerance, unlike the line and plane tests, so
            // a node just outside a face is not marked.
            for (std::size_t i = 0; i < 3; ++i)
                if (c[i] < lower[i] || c[i] > upper[i])
                    return;
            mark(node);
        });
        return true;
    }

    bool use_coordinate_system()
    {
        pg::Ptr transformation;
        std::int32_t system = 0;
        // The function passed in accepts the systems 1 to 3 and refuses others with a text, so
        // frame_.kind stays among the kinds that Frame describes.
        const bool given = application::detail::ask_coordinate_system(
            kNameRoom, [](std::int32_t s) { return s < 1 || s > 3 ? "Not a coordinate system" : nullptr; },
            transformation, system);
        if (!given)
            return false;
        std::int32_t number = 0;
        std::array<float, 12> local_to_global{};
        pg::GTRNDT(transformation, number, local_to_global);
        frame_.kind = system;
        // The data model gives the matrix from local to global, while compared() needs the
        // opposite direction, hence the inverse. The frame stays in force for later selections
        // until it is replaced or set back to global.
        qalmik::TRNINV(local_to_global, frame_.matrix);
        return true;
    }

    bool set()
    {
        application::graphics().PCKSWT(kSetCategory, 1);
        pg::Ptr set;
        for (;;) {
            // The string is refilled with blanks for each attempt because its size is the room
            // that NAMINP may use; an empty string would leave no room for a name.
            std::string name(kNameRoom, ' ');
            int length = 0;
            int wildcard = 0;
            application::NAMINP(value_prompt::kSetToInclude, "", 1, name, length, wildcard);
            // An empty name ends the selection just as an abort does. Set picking is then still
            // on, and SELNOD turns it off when run() has returned.
            if (vestul::TRMNAT() || length == 0)
                return false;
            if (application::detail::named_set(name.substr(0, static_cast<std::size_t>(length)), set))
                break;
            application::detail::say_no_set(name.substr(0, static_cast<std::size_t>(length)));
            vestul::NEWTRY(kOneValue);
        }
        // The set is opened and restricted to nodes before the members are read one by one, and
        // closed after the last. A member of none marks the end of the reading.
        pg::OPNSET(set);
        pg::RSTSET(set, pg::number(pg::DataType::Node));
        for (;;) {
            std::int32_t super_type = 0;
            std::int32_t super_index = 0;
            std::int32_t type = 0;
            pg::Ptr member;
            pg::GMBSET(set, super_type, super_index, type, member);
            if (member.is_none())
                break;
            ++changed_;
            pg::PNODTG(member, digit_, value_);
        }
        pg::CLSSET(set);
        application::graphics().PCKSWT(kSetCategory, 0);
        return true;
    }

    bool pick_list()
    {
        pg::Ptr node;
        pg::Nodext triplet{};
        // The first node is asked without alternatives, so a list holds at least one triplet; from
        // the second on, the closing parenthesis may stand in place of the type. NODINP then
        // returns no node, which ends the loop.
        if (!node_input(node_input::kListFirst, node, triplet))
            return false;
        while (!node.is_none()) {
            mark(node);
            if (!node_input(node_input::kOrClose, node, triplet))
                return false;
        }
        return true;
    }

    int count_;
    int digit_;
    int value_;
    std::int32_t type_ = 0;
    std::int32_t largest_ = 0;
    float cotol_ = 0.0F;
    int changed_ = 0;
    Frame frame_;
};

// The first-level descendant reached from occurrence (type, 1) by first-child
// links: the default type and index of the node input. false with status
// set when the data model failed, or without a default when the occurrence
// does not exist.
bool default_superelement(std::int32_t type0, std::int32_t& type, std::int32_t& index, bool& found, int& status)
{
    found = false;
    pg::Ptr occurrence;
    // Starts at occurrence 1 of the given type. If there is none, the result is true with found
    // false, so that NODINP goes on and asks without a default.
    pg::GIPASU(type0, 1, occurrence, status);
    if (status != 0)
        return false;
    if (occurrence.is_none())
        return true;
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "SELNOD");
    for (;;) {
        walk.step();
        pg::Ptr child;
        // Follows the child link down until it is none; the occurrence held at that point supplies
        // the default. If the first one has no child, it supplies the default itself.
        pg::GASUIP(occurrence, 302, child, status);
        if (status != 0)
            return false;
        if (child.is_none())
            break;
        occurrence = child;
    }
    pg::GASUDT(occurrence, 204, type, status);
    if (status == 0)
        pg::GASUDT(occurrence, 205, index, status);
    // type and index may be used only when found is true; a failure in reading either of them
    // makes the result false with status set.
    found = status == 0;
    return status == 0;
}

// Characters a name may hold where: a letter and "_ - $ @" everywhere, a
// digit not first, a point not first and once, the wildcards only where
// allowed. Other characters are not checked.
bool allowed(std::string_view name, std::size_t at, int mode, int& points, int& wildcard)
{
    const char c = name[at];
    if ((c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '$' || c == '@')
        return true;
    if (c >= '0' && c <= '9')
        return at != 0;
    // points counts over all calls for one name, so the caller sets it to 0 before the first
    // character. In A.B.C the first point makes it 1 and passes, the second makes it 2 and is
    // refused.
    if (c == '.')
        return at != 0 && ++points == 1;
    if (c == '*' || c == '&') {
        // The wildcard flag is set before the mode decides, so it is meaningful only for a name
        // that was accepted as a whole.
        wildcard = 1;
        return mode == 2;
    }
    return true;
}

}  // namespace

// Marks nodes with value in the given tag digit and returns in changed how many marks the dialogue
// made. Work is done only when WHCSEL names a current superelement; the picking switches and texts
// are reset on every path. changed is also set after an abort, but the closing message appears
// only after ALL or END.
void application::SELNOD(int count, int digit, int value, int clear, int& changed)
{
    changed = 0;
    graphics().PCKSWT(kNodeCategory, 1);
    graphics().PCKTXT(1, " ", " ");
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    bool ended = false;
    Selection selection(count, digit, value);
    if (ierr == 0 && type != -1) {
        // Clearing sets the digit of every node to 0 before the dialogue and does not add to
        // changed. Without it, marks of an earlier selection stay and the new ones are added to
        // them.
        if (clear != 0) {
            pg::Ptr node;
            for (pg::GFSNOD(node); !node.is_none();) {
                pg::PNODTG(node, digit, 0);
                pg::Ptr next;
                pg::GNXNOD(node, next);
                node = next;
            }
        }
        ended = selection.run(type);
        changed = selection.changed();
    }
    if (ended)
        message_with_integers(msg::kNodesSelected, {changed}, 0);
    graphics().PCKSWT(kNodeCategory, 0);
    graphics().PCKSWT(kSetCategory, 0);
    graphics().PCKTXT(0, {}, {});
}

// Asks for type, index and number and looks the node up. A refused type or index is withdrawn and
// asked again here, whereas a number without a node is returned as node and entry of none with
// status 0 and the triplet filled. An abort also leaves status 0, so callers must test TRMNAT as
// well.
void application::NODINP(int count, int prompt, int mode, int report, std::int32_t type0, pg::Ptr& node, pg::Ptr& entry,
                         pg::Nodext& triplet, int& alternative, int& status)
{
    (void)count;
    node = pg::Ptr::none();
    entry = pg::Ptr::none();
    triplet = {0, 0, 0};
    alternative = 0;
    status = 0;
    const std::int32_t largest = geti(setting::kLargestInteger);
    std::int32_t default_type = 0;
    std::int32_t default_index = 0;
    bool has_default = false;
    if (!default_superelement(type0, default_type, default_index, has_default, status))
        return;

    std::string type_prompt;
    std::string index_prompt;
    std::string number_prompt;
    // The three texts lie at consecutive prompt numbers, counted downwards from the one passed in:
    // type, index, number. A new node prompt needs all three in that order.
    QBXNXT(prompt, type_prompt);
    QBXNXT(prompt - 1, index_prompt);
    QBXNXT(prompt - 2, number_prompt);
    const std::array<std::string, 1> kEndOnly = {"END"};
    const std::array<std::string, 2> kForceOrEnd = {"FORCE-INTO-SUPER", "END"};
    const std::array<std::string, 1> kClose = {")"};

    for (;;) {
        // The type, or an alternative in its place.
        alternative = 0;
        // Counts the answers to take back when the type is refused; it becomes 2 when
        // FORCE-INTO-SUPER was answered before it.
        int withdrawal = 1;
        int type = 0;
        picking_nodes(" ", " ");
        if (mode == node_input::kOrEnd || mode == node_input::kOrForceOrEnd || mode == node_input::kOrClose) {
            const std::span<const std::string> alternatives = mode == node_input::kOrForceOrEnd
                                                                  ? std::span<const std::string>(kForceOrEnd)
                                                                  : std::span<const std::string>(
                                                                        mode == node_input::kOrEnd ? kEndOnly : kClose);
            const int n = static_cast<int>(alternatives.size());
            vestul::ALWINT();
            int index = 0;
            vestul::NXTALT(index, n, type_prompt, alternatives, n);
            if (vestul::TRMNAT()) {
                picking_off();
                return;
            }
            // The alternative that ends the input stands last in each list, so its index equals
            // the length: 1 for END or the parenthesis alone, 2 for END after FORCE-INTO-SUPER.
            // This test has to come before the one for kForce, as a list of one has no force
            // entry.
            if (index == n) {  // END or ")": no node
                alternative = index;
                picking_off();
                return;
            }
            if (index == node_input::kForce) {  // FORCE-INTO-SUPER, then the type
                alternative = node_input::kForce;
                withdrawal = 2;
                // The default values are 0 when no superelement was found, so the default is
                // suppressed before the prompt instead of being offered.
                if (!has_default)
                    vestul::NODEFT();
                vestul::NXTINT(type, default_type, type_prompt);
            } else {
                type = vestul::ANSINT();
            }
        } else {
            if (!has_default)
                vestul::NODEFT();
            vestul::NXTINT(type, default_type, type_prompt);
        }
        picking_off();
        if (vestul::TRMNAT())
            return;
        if (type < 1 || type > largest) {
            message_with_integers(msg::kMustBeFromOne, {largest});
            vestul::NEWTRY(withdrawal);
            continue;
        }
        // Occurrence 1 stands for the type as a whole: if it does not exist, the type is unknown,
        // and its level is read from it before an index is asked.
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, status);
        if (status != 0)
            return;
        if (occurrence.is_none()) {
            message_with_integers(msg::kNoSuchType, {type});
            vestul::NEWTRY(withdrawal);
            continue;
        }
        std::int32_t level = 0;
        pg::GASUDT(occurrence, 312, level, status);
        if (status != 0)
            return;
        if (level >= 2) {
            message_with_integers(msg::kTypeNotLevelOne, {type});
            vestul::NEWTRY(withdrawal);
            continue;
        }

        // The index. An index below 1 is refused with the range that holds.
        std::int32_t index = 0;
        // The default index belongs to the default type, so it is offered only when that type was
        // answered.
        if (!application::detail::ask_from_one(index_prompt, largest, index, default_index,
                                               has_default && type == default_type))
            return;
        pg::GIPASU(type, index, occurrence, status);
        if (status != 0)
            return;
        if (occurrence.is_none()) {
            message_with_integers(msg::kNoSuchOccurrence, {type, index});
            // The index is one answer more than the type. After FORCE-INTO-SUPER, a type and an
            // index without an occurrence, 2 + 1 = 3 answers go back, and the input starts again
            // at the type.
            vestul::NEWTRY(withdrawal + 1);
            continue;
        }

        // The external node number.
        std::int32_t number = 0;
        if (!application::detail::ask_from_one(number_prompt, largest, number))
            return;
        triplet = {type, index, number};
        pg::GIPNPT(triplet, entry);
        // Nothing is withdrawn here, because only the caller knows how many answers belong
        // together: CMNODE takes back three, single() and LOCINP four. With report 0 the caller
        // gets the missing node without a message.
        if (entry.is_none()) {
            if (report != 0)
                message_with_integers(msg::kNodeDoesNotExist, {type, index, number});
            return;
        }
        pg::GNPTIP(entry, 5, node);
        return;
    }
}

// Asks for npoint locations and stores each at offset k * ndim, three values in the comparison
// coordinates of the frame. A location comes from a node, from global coordinates or from
// coordinates of the frame itself. After an abort, points may be partly filled and status is still
// 0, so the caller must test TRMNAT too.
void application::LOCINP(int count, int npoint, int ndim, float cotol, int kind, std::span<const float, 12> matrix,
                         std::span<float> points, int& status)
{
    status = 0;
    const bool named = kind != kGlobalFrame;
    const int prompt_number = named ? prompt::kLocalPointRepresentation : prompt::kPointRepresentation;
    int previous = 0;
    static constexpr std::array<const char*, 3> kGlobalNames = {"X", "Y", "Z"};
    static constexpr std::array<const char*, 3> kCylindricalNames = {"R", "FI", "Z"};
    for (int k = 0; k < npoint; ++k) {
        const std::span<float> point = points.subspan(static_cast<std::size_t>(k * ndim), 3);
        std::array<float, 3> xyz{};
        int representation = 0;
        for (;;) {
            // The first location has no default (-1); each later one offers the representation
            // used just before.
            representation = ask_alternative(prompt_number, {}, previous == 0 ? -1 : previous);
            if (vestul::TRMNAT())
                return;
            if (representation != menu::kRepresentNode)
                break;
            pg::Ptr node;
            pg::Ptr entry;
            pg::Nodext triplet{};
            int alternative = 0;
            // Type 0 is passed as the starting point for the default, as LOCINP is not told the
            // current superelement.
            NODINP(count + 1, value_prompt::kNode, node_input::kTypeOnly, 1, 0, node, entry, triplet, alternative,
                   status);
            if (status != 0 || vestul::TRMNAT())
                return;
            if (!node.is_none()) {
                pg::GNODXZ(node, xyz);
                break;
            }
            // The representation is withdrawn with the triplet and asked
            // again, so that the command log keeps the two together.
            vestul::NEWTRY(kNodeAnswer);
        }
        previous = representation;
        // These values are already in the coordinates of the frame, so they go straight into the
        // result and skip compared(), which would transform them a second time.
        if (representation == menu::kRepresentLocalCoordinates) {
            const auto& names = kind == kCylindricalFrame ? kCylindricalNames : kGlobalNames;
            for (std::size_t i = 0; i < 3; ++i) {
                float value = 0.0F;
                vestul::NXTREA(value, 0.0F, std::string(names[i]) + "-COORDINATE");
                if (vestul::TRMNAT())
                    return;
                // The cylindrical angle is answered in degrees and stored in radians: 90 becomes
                // about 1.571. Radius and z are stored as given.
                point[i] = kind == kCylindricalFrame && i == 1 ? value / 180.0F * std::numbers::pi_v<float> : value;
            }
            continue;
        }
        if (representation == menu::kRepresentCoordinates) {
            std::string prompt;
            QBXNXT(value_prompt::kCoordinate, prompt);
            for (std::size_t i = 0; i < 3; ++i) {
                float value = 0.0F;
                vestul::NXTREA(value, 0.0F, application::detail::with_field(prompt, kGlobalNames[i]));
                if (vestul::TRMNAT())
                    return;
                xyz[i] = value;
            }
        }
        // Reached for a node and for global coordinates alike; both have left global values in
        // xyz.
        const std::array<float, 3> c = compared(kind, matrix, cotol, xyz);
        std::copy(c.begin(), c.end(), point.begin());
    }
}

// Reads a name, puts the prefix in front and checks the characters of the whole. The size of name
// on entry sets the room and must not be 0; on return name is padded with blanks to that size and
// length gives the used part. An empty answer without a prefix is accepted with length 0, and an
// abort leaves a blank name.
void application::NAMINP(int prompt, std::string_view prefix, int mode, std::string& name, int& length, int& wildcard)
{
    const std::size_t room = name.size();
    std::string prompt_text;
    QBXNXT(prompt, prompt_text);
    const std::string lead(prefix.substr(0, static_cast<std::size_t>(jurvak::TRMLEN(prefix))));
    for (;;) {
        name.assign(room, ' ');
        length = 0;
        wildcard = 0;
        // The answer gets the room that the prefix leaves, or none at all when the prefix fills
        // the name.
        std::string answer(room > lead.size() ? room - lead.size() : 0, ' ');
        int answer_length = 0;
        vestul::NXTTXT(answer, answer_length, " ", prompt_text);
        if (vestul::TRMNAT())
            return;
        std::string whole = lead + answer;
        whole.resize(room, ' ');
        length = jurvak::TRMLEN(whole);
        int points = 0;
        // The size of the whole name stands for no bad character, since a real position is always
        // smaller.
        std::size_t bad = whole.size();
        for (std::size_t at = 0; at < static_cast<std::size_t>(length); ++at) {
            // Positions count from the start of the prefix, so a digit may begin the answer when a
            // prefix precedes it: prefix A and answer 1 give A1, which passes, while 1 alone is
            // refused.
            if (!allowed(whole, at, mode, points, wildcard)) {
                bad = at;
                break;
            }
        }
        if (bad == whole.size()) {
            name = whole;
            return;
        }
        // The name and a caret under the character refused.
        const std::string shown = whole.substr(0, std::min<std::size_t>(static_cast<std::size_t>(length), 39));
        // The offset 21 is the length of the text "Illegal character in " put before the name, so
        // both change together. For the name 1AB the bad position is 0 and the caret goes to
        // offset 21, under the 1.
        std::string caret(21 + static_cast<std::size_t>(length), ' ');
        caret[21 + bad] = '^';
        zantip::MSGPUT("Illegal character in " + shown);
        zantip::MSGPUT(caret.substr(0, caret.find_last_not_of(' ') + 1));
        zantip::MSGUSE(1);
        vestul::NEWTRY(kOneValue);
    }
}
