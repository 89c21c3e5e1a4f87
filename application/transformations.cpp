// Numbered transformations (TRANSFORMATION, CHANGE TRANSFORMATION, DELETE
// TRANSFORMATION) and named coordinate systems (COORDINATE-SYSTEM) of the
// current superelement, with the node listing and node choice that the
// editing commands share.
//
// A transformation's T-MATRIX maps local to global: its rotation columns are
// the local axes in global components. A coordinate system is a
// transformation that a name (kind 70) points to and that points back to
// its name; the two are made and kept together.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

using application::detail::message_with_integers;
using application::detail::say;
namespace msg = application::msg;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
using application::detail::geti;
namespace setting = application::setting;

// The kind is written right after NEWTRN has made a transformation: TRNCMD gives the Cartesian
// kind, COOSYS the cylindrical one.
constexpr int kCartesianKind = 1;
constexpr int kCylindricalKind = 2;
// Characters in the blank-filled buffers that COOSYS reads a name into and DTRCMD fetches one
// into; both trim the trailing blanks afterwards.
constexpr int kNameRoom = 8;
constexpr std::int32_t kTransformationKind = pg::number(pg::DataType::Transformation);

float getr(int number)
{
    float value = 0.0F;
    application::GETR(number, value);
    return value;
}

// The transformation number of prompt 141 with its text replaced: an
// integer, or END (false, as is an abort). A default of 0 offers none.
bool ask_number(std::int32_t default_number, std::int32_t& number)
{
    std::string prompt;
    application::QBXNXT(value_prompt::kTransformationNumber, prompt);
    const std::array<std::string, 1> kEnd = {"END"};
    // An integer is not among the listed words, so it has to be allowed before NXTALT asks; it
    // then comes back as index 0 and is fetched with ANSINT.
    vestul::ALWINT();
    if (default_number > 0)
        vestul::DEFINT(default_number);
    else
        vestul::NODEFT();
    int index = 0;
    vestul::NXTALT(index, 0, prompt, kEnd, 1);
    // The abort is tested first because index is still 0 after one, which would otherwise look
    // like a given integer. Index 1 is END.
    if (vestul::TRMNAT() || index != 0)
        return false;
    number = vestul::ANSINT();
    return true;
}

// The six components of the second point and the guiding point, and the
// T-MATRIX they give; false after an abort.
bool ask_directions(float angle_tolerance, std::array<float, 12>& matrix)
{
    std::string second;
    std::string guiding;
    application::QBXNXT(value_prompt::kSecondPoint, second);
    application::QBXNXT(value_prompt::kGuidingPoint, guiding);
    static constexpr std::array<const char*, 3> kAxes = {"X", "Y", "Z"};
    for (;;) {
        // Both vectors start from zero on each round, so nothing of a refused attempt is carried
        // into the next one.
        std::array<float, 3> a{};
        std::array<float, 3> b{};
        for (std::size_t i = 0; i < 3; ++i) {
            vestul::NODEFT();
            vestul::NXTREA(a[i], 0.0F, application::detail::with_field(second, kAxes[i]));
            if (vestul::TRMNAT())
                return false;
        }
        for (std::size_t i = 0; i < 3; ++i) {
            vestul::NODEFT();
            vestul::NXTREA(b[i], 0.0F, application::detail::with_field(guiding, kAxes[i]));
            if (vestul::TRMNAT())
                return false;
        }
        // A second point at the origin has length 0 and gives no x-axis. Both flags then stay 0
        // and control falls through to the message, without a division by zero.
        const float length = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        std::array<float, 3> e1{};
        std::array<float, 3> e2{};
        std::array<float, 3> e3{};
        int flag2 = 0;
        int flag3 = 0;
        if (length > 0.0F) {
            for (std::size_t i = 0; i < 3; ++i)
                e1[i] = a[i] / length;
            // The order of the operands fixes a right-handed frame with the guiding point on the
            // positive z side of the local xz-plane. With a = (2,0,0) and b = (1,0,1), e1 is
            // (1,0,0), b x e1 gives e2 = (0,1,0), and e1 x e2 gives e3 = (0,0,1).
            application::UNICRS(b, e1, angle_tolerance, e2, flag2);
            if (flag2 == 1)
                application::UNICRS(e1, e2, angle_tolerance, e3, flag3);
        }
        if (flag2 == 1 && flag3 == 1) {
            for (std::size_t i = 0; i < 3; ++i) {
                matrix[i] = e1[i];
                matrix[3 + i] = e2[i];
                matrix[6 + i] = e3[i];
                // The last three values are the translation, which is zero here: the two points
                // give directions only.
                matrix[9 + i] = 0.0F;
            }
            return true;
        }
        application::QBXMSG(application::msg::kNoPlaneDefined);
        zantip::MSGUSE(-1);
        // Takes back all six components, three for each point, since the fault lies in the pair
        // and not in one answer.
        vestul::NEWTRY(6);
    }
}

}  // namespace

// Unit vector along a x b. The flag is 1 on success; it is 0, with out left untouched, when either
// vector has no length or the two are too close to parallel, so callers must test the flag before
// they use out.
void application::UNICRS(std::span<const float, 3> a, std::span<const float, 3> b, float tol, std::span<float, 3> out,
                         int& flag)
{
    flag = 0;
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const float lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    if (la == 0.0F || lb == 0.0F)
        return;
    std::array<float, 3> ua{};
    std::array<float, 3> ub{};
    for (std::size_t i = 0; i < 3; ++i) {
        ua[i] = a[i] / la;
        ub[i] = b[i] / lb;
    }
    std::array<float, 3> c{};
    qalmik::VECCRS(ua, ub, c);
    const float lc = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Both inputs are unit vectors here, so lc is the sine of the angle between them and tol is
    // compared with a sine, not with degrees. With tol = 0.01, vectors 0.5 degrees apart (sine
    // 0.0087) are refused and vectors 1 degree apart (0.0175) pass; nearly opposite vectors are
    // refused likewise. The test against zero protects the division below when tol is 0.
    if (lc < tol || lc == 0.0F)
        return;
    for (std::size_t i = 0; i < 3; ++i)
        out[i] = c[i] / lc;
    flag = 1;
}

// Mode 0 creates transformations and mode 1 changes existing ones, one after another until END or
// an abort. Both of these return status -1, so -1 is the normal way out and not a failure; another
// nonzero status comes from NEWTRN. Transformations finished in earlier rounds are kept.
void application::TRNCMD(int mode, std::int32_t& next, int& status)
{
    status = 0;
    const std::int32_t largest = geti(setting::kLargestInteger);
    const float angle_tolerance = getr(setting::kAngleTolerance);
    for (;;) {
        std::int32_t number = 0;
        // The counter is offered as default only when creating; a change has to name its number,
        // as 0 offers no default.
        if (!ask_number(mode == 0 ? next : 0, number)) {
            status = -1;
            return;
        }
        if (number < 1 || number > largest) {
            message_with_integers(msg::kTransformationOutOfRange, {number});
            vestul::NEWTRY(1);
            continue;
        }
        // One lookup serves both modes: creating needs the number to be free, changing needs it to
        // be taken. Either refusal comes before the six components are asked for.
        pg::Ptr existing;
        pg::GIPTRN(number, existing);
        if (mode == 0 && !existing.is_none()) {
            message_with_integers(msg::kTransformationAlreadyDefined, {number});
            vestul::NEWTRY(1);
            continue;
        }
        if (mode == 1 && existing.is_none()) {
            message_with_integers(msg::kTransformationToChangeUndefined, {number});
            vestul::NEWTRY(1);
            continue;
        }
        std::array<float, 12> matrix{};
        if (!ask_directions(angle_tolerance, matrix)) {
            status = -1;
            return;
        }
        if (mode == 0) {
            pg::Ptr made;
            pg::NEWTRN(number, matrix, made, status);
            if (status != 0)
                return;
            pg::PTRNKD(made, kCartesianKind);
            // The counter never moves back. With next = 5, creating number 9 makes it 10, while
            // creating number 2 leaves it at 5.
            next = std::max(next, number + 1);
        } else {
            // The matrix is replaced in the existing transformation, so nodes and names that point
            // to it stay attached and follow the new axes.
            pg::PTRNDT(existing, number, matrix);
        }
        vestul::SKPCOM();
    }
}

// Deletes one transformation and returns. A number that is undefined, used by a node or tied to a
// name is refused and asked for again, so the way out without a deletion is an abort.
void application::DTRCMD()
{
    for (;;) {
        std::string prompt;
        QBXNXT(value_prompt::kTransformationNumber, prompt);
        vestul::NODEFT();
        int number = 0;
        vestul::NXTINT(number, 0, prompt);
        if (vestul::TRMNAT())
            return;
        pg::Ptr transformation;
        pg::GIPTRN(number, transformation);
        if (transformation.is_none()) {
            message_with_integers(msg::kTransformationUndefined, {number});
            vestul::NEWTRY(1);
            continue;
        }
        pg::Ptr user;
        pg::Ptr node;
        // Walks the nodes until one points to this transformation; the first user found is enough
        // to refuse the deletion, which would leave that node with a dangling pointer.
        for (pg::GFSNOD(node); !node.is_none() && user.is_none();) {
            pg::Ptr direction;
            pg::GNODIP(node, 0, pg::lip::Transformation, direction);
            if (direction == transformation)
                user = node;
            pg::Ptr after;
            pg::GNXNOD(node, after);
            node = after;
        }
        if (!user.is_none()) {
            QBXMSG(msg::kTransformationInUse);
            zantip::MSGINT(number);
            // Message 407 waits in the buffer and goes out with the node.
            detail::list_node(user, {});
            vestul::NEWTRY(1);
            continue;
        }
        // A named coordinate system is refused: its name would be left
        // pointing at a deleted transformation.
        pg::Ptr name;
        pg::GTRNIP(transformation, pg::lip::Name, name);
        if (!name.is_none()) {
            std::string text(kNameRoom, ' ');
            int length = kNameRoom;
            pg::GDANAM(name, text, length);
            text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
            say("TRANSFORMATION " + std::to_string(number) + " IS THE COORDINATE SYSTEM " + text, -1);
            vestul::NEWTRY(1);
            continue;
        }
        pg::DELTRN(transformation);
        return;
    }
}

// Makes a named coordinate system in three stages: a free name, a frame from three locations, then
// the name and transformation linked to each other. Nothing is stored before the last stage, so an
// abort in the dialogue leaves the model unchanged. An abort at the name or type prompt returns
// status 0, so status alone does not tell that a system was made.
void application::COOSYS(int mode, std::int32_t& next, int& status)
{
    (void)mode;
    status = 0;
    std::string name;
    for (;;) {
        name.assign(kNameRoom, ' ');
        int length = 0;
        vestul::NXTTXT(name, length, " ", "Give name of coordinate system");
        if (vestul::TRMNAT())
            return;
        name.resize(static_cast<std::size_t>(jurvak::TRMLEN(name)));
        if (name.empty()) {
            say("Give a name", 1);
            vestul::NEWTRY(1);
            continue;
        }
        pg::Ptr existing;
        int found = 0;
        pg::GPENAM(name, static_cast<int>(name.size()), existing, found);
        if (!existing.is_none()) {
            say("Name is already defined", 1);
            vestul::NEWTRY(1);
            continue;
        }
        break;
    }
    ask_alternative(application::prompt::kCoordinateSystemType);
    if (vestul::TRMNAT())
        return;
    say("Define the coordinate system by giving 3 locations", 0);
    say("1: The origin of the coordinate system", 0);
    say("2: A location on the Z-Axis", 0);
    say("3: A location in the phi=0 plane", 0);

    // Identity rotation with no translation, in the same layout as a T-MATRIX: three axis columns,
    // then the origin.
    const std::array<float, 12> kGlobal = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::array<float, 12> global_to_local{};
    for (;;) {
        std::array<float, 9> points{};
        LOCINP(0, 3, 3, getr(setting::kCoordinateTolerance), 0, kGlobal, points, status);
        if (status != 0 || vestul::TRMNAT())
            return;
        std::array<float, 3> a{};
        std::array<float, 3> b{};
        for (std::size_t i = 0; i < 3; ++i) {
            // Vector a runs from the origin along the local z-axis, and b from the origin into the
            // phi=0 plane.
            a[i] = points[3 + i] - points[i];
            b[i] = points[6 + i] - points[i];
        }
        std::array<float, 3> y{};
        std::array<float, 3> x{};
        // y is perpendicular to the phi=0 plane, and x lies in that plane at right angles to z, so
        // the third location need not be square to the axis. With the origin at 0, a = (0,0,2) and
        // b = (3,0,1), y is (0,6,0) and x is (12,0,0).
        qalmik::VECCRS(a, b, y);
        qalmik::VECCRS(y, a, x);
        std::array<float, 3> x_point{};
        std::array<float, 3> y_point{};
        for (std::size_t i = 0; i < 3; ++i) {
            x_point[i] = points[i] + x[i];
            y_point[i] = points[i] + y[i];
        }
        int frame = 0;
        // TRNCSY takes points and not directions, which is why x and y were added to the origin
        // above. A frame value of 0 means success.
        qalmik::TRNCSY(std::span<const float>(points).first(3), x_point, y_point, 0.0F, global_to_local, frame);
        if (frame == 0)
            break;
        // Three locations on one line give no frame: asked again, each
        // withdrawn with its representation.
        say("The 3 locations do not define a coordinate system", 1);
        // Twelve answers: three locations of three coordinates, with one representation for each.
        vestul::NEWTRY(12);
    }
    std::array<float, 12> local_to_global{};
    // The frame comes out as global to local, but a T-MATRIX is stored local to global, so it is
    // inverted before NEWTRN.
    qalmik::TRNINV(global_to_local, local_to_global);

    pg::Ptr named;
    int found = 0;
    // The name is made first, so a failure here returns before a transformation exists.
    pg::NEWNAM(name, static_cast<int>(name.size()), named, found, status);
    if (status != 0)
        return;
    // 1 in a superelement without transformations; else above the highest
    // number and at least the counter.
    const std::int32_t highest = application::detail::highest_transformation();
    // With highest 7 and next 5 the number is 8; with highest 7 and next 12 it is 12.
    const std::int32_t number = highest == 0 ? 1 : std::max(highest + 1, next);
    pg::Ptr made;
    pg::NEWTRN(number, local_to_global, made, status);
    next = number + 1;
    if (status != 0) {
        // Removes the name just made, which would otherwise remain without a transformation to
        // point to.
        pg::DELNAM(named);
        return;
    }
    pg::PNAMP(named, kTransformationKind, made);
    // This back pointer is what DTRCMD reads to refuse deleting a transformation that belongs to a
    // coordinate system.
    pg::PTRNIP(made, pg::lip::Name, named);
    pg::PTRNKD(made, kCylindricalKind);
}

// Writes one message for each entry in the node's chain, the first at the caller's level and the
// others at 0. Text already waiting in the message buffer goes out with the first entry. A
// non-empty after follows as a message of its own.
void application::detail::list_node(pg::Ptr node, std::string_view after, int level)
{
    pg::Ptr entry;
    pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
    bool first = true;
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodePermutationTree, "LSTNOD");
    while (!entry.is_none()) {
        walk.step();
        pg::Nodext triplet{};
        pg::GNPTKY(entry, triplet);
        QBXMSG(first ? msg::kNodeListFirst : msg::kNodeListNext);
        for (std::int32_t value : triplet)
            zantip::MSGINT(value);
        zantip::MSGUSE(first ? level : 0);
        first = false;
        pg::Ptr next;
        pg::GNPTIP(entry, pg::lip::PermutationNext, next);
        entry = next;
    }
    if (!after.empty())
        say(after, 0);
}

// Turns an answer into a tag digit and the value a node must have in it, for for_each_chosen to
// test. Answers 1 and 2 take the nodes whose user digit is 1 or 0, without checking that there are
// such nodes; answer 3 has SELNOD mark a selection in the working digit. On false, choice is left
// as it was.
bool application::detail::nodes_by_answer(int count, int answer, NodeChoice& choice)
{
    switch (answer) {
    case 1:
        choice = {kUserTagDigit, 1};
        return true;
    case 2:
        choice = {kUserTagDigit, 0};
        return true;
    case 3: {
        int changed = 0;
        SELNOD(count, kWorkingDigit, 1, 1, changed);
        // A selection that changed no node counts as no choice, the same as an abort.
        if (vestul::TRMNAT() || changed == 0)
            return false;
        choice = {kWorkingDigit, 1};
        return true;
    }
    default:
        return false;
    }
}

bool application::detail::which_nodes(int count, NodeChoice& choice)
{
    const int answer = ask_alternative(application::prompt::kWhichNodes);
    if (vestul::TRMNAT())
        return false;
    return nodes_by_answer(count, answer, choice);
}

void application::detail::for_each_chosen(const NodeChoice& choice, const std::function<bool(pg::Ptr)>& visit)
{
    pg::Ptr node;
    for (pg::GFSNOD(node); !node.is_none();) {
        pg::Ptr next;
        // The successor is fetched before the visit, so visit may delete the node it is given, but
        // not the one that follows it.
        pg::GNXNOD(node, next);
        int digit = 0;
        pg::GNODTG(node, choice.digit, digit);
        // A visit that returns false ends the walk; nodes that do not match are passed over
        // without a call.
        if (digit == choice.value && !visit(node))
            return;
        node = next;
    }
}

// Reads only the last transformation in sequence, so the result is the highest number only as long
// as the sequence runs in ascending order. With no transformations it returns 0, which COOSYS
// takes as its sign to start at 1.
std::int32_t application::detail::highest_transformation()
{
    int count = 0;
    pg::CNTTRN(count);
    if (count == 0)
        return 0;
    pg::Ptr last;
    pg::GNTTRN(count, last);
    std::int32_t number = 0;
    std::array<float, 12> matrix{};
    pg::GTRNDT(last, number, matrix);
    return number;
}
