// INCLUDE (INCLUD): places a lower-level superelement type into the
// current assembly with an include T-MATRIX, checks which of its super
// nodes meet assembly nodes (CHECK-INCLUDE, with its report, and
// NOPRINT-CHECK-INCLUDE) and performs the inclusion (PERFORM-INCLUDE): a new
// occurrence, its superelement element, the super nodes as assembly nodes
// with their identifications, and the node sets that follow them.
//
// The T-MATRIX places a point x of the included superelement at R x + t.
// Compositions follow TRNCMB(A, B): B first, then A. Transforms of the
// assembly's space (TRANSLATE, MIRROR, ROTATE GLOBAL-AXIS and
// ARBITRARY-AXIS, POSITION) act after the placement so far; OBJECT-AXIS acts
// before it, about the included superelement's own axes.
//
// One matching routine serves CHECK-INCLUDE and NOPRINT-CHECK-INCLUDE; its
// result (the matched assembly node of every super node, in the included
// superelement's internal node order) is what PERFORM-INCLUDE uses.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/btindex/btindex.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace dof = application::detail::dof;
using application::detail::message;
using application::detail::message_with_integers;
using application::detail::say;
namespace msg = application::msg;
namespace prompt = application::prompt;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
namespace menu = application::choice;
using application::detail::geti;
namespace setting = application::setting;

using Matrix = std::array<float, 12>;
constexpr Matrix kUnit = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
constexpr int kMatchedDigit = 3;
constexpr int kCouplingDigit = 5;
constexpr std::array<const char*, 6> kDofNames = {"TX", "TY", "TZ", "RX", "RY", "RZ"};
constexpr std::array<const char*, 3> kAxes = {"X", "Y", "Z"};

// clang-format off
enum SubCommand {
    kCheck = 1, kNoprintCheck, kDistanceCheck, kDisplay, kLocation, kPerform, kTranslate, kMirror, kRotate,
    kPosition, kReset, kDecode, kPrintT, kPrintInverse, kEndDoNotInclude,
};
// clang-format on

float getr(int number)
{
    float value = 0.0F;
    application::GETR(number, value);
    return value;
}

void select(std::int32_t type)
{
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
}

template <std::size_t N>
bool finite(const std::array<float, N>& values)
{
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

std::array<float, 3> placed(const Matrix& t, const pg::Xyz& x)
{
    const std::array<float, 4> point = {x[0], x[1], x[2], 1.0F};
    std::array<float, 3> out{};
    qalmik::MXMULT(t, point, out, 3, 4, 1);
    return out;
}

// The superelements a type includes, each with the T-MATRIX of its element;
// a first-level superelement's elements are not looked at.
std::vector<std::pair<std::int32_t, Matrix>> included_by(std::int32_t type)
{
    constexpr std::int32_t kSuperelementKind = 1;
    std::vector<std::pair<std::int32_t, Matrix>> children;
    int ierr = 0;
    pg::Ptr occurrence;
    pg::GIPASU(type, 1, occurrence, ierr);
    std::int32_t level = 0;
    if (ierr == 0 && !occurrence.is_none())
        pg::GASUDT(occurrence, pg::lidata::AsuLevel, level, ierr);
    if (ierr != 0 || level <= 1)
        return children;
    select(type);
    int elements = 0;
    pg::CNTEL(elements);
    for (int k = 1; k <= elements; ++k) {
        pg::Ptr element;
        pg::GNTEL(k, element);
        std::int32_t kind = 0;
        if (!element.is_none())
            pg::GELIDT(element, pg::lidata::ElementKind, kind);
        if (kind != kSuperelementKind)
            continue;
        std::int32_t child = 0;
        pg::GELIDT(element, pg::lidata::SuperelementType, child);
        Matrix t{};
        pg::GELTMT(element, t);
        children.emplace_back(child, t);
    }
    return children;
}

// Whether every occurrence below a superelement placed by `placement` gets
// a finite placement. The products are made as the drawing makes them, from
// the top down, so a placement passed here is drawn and stored finite.
bool placements_below_finite(std::int32_t type, const Matrix& placement,
                             std::map<std::int32_t, std::vector<std::pair<std::int32_t, Matrix>>>& children)
{
    auto known = children.find(type);
    if (known == children.end())
        known = children.emplace(type, included_by(type)).first;
    for (const auto& [child, own] : std::vector(known->second)) {
        Matrix combined{};
        qalmik::TRNCMB(placement, own, combined);
        if (!finite(combined) || !placements_below_finite(child, combined, children))
            return false;
    }
    return true;
}

// A super node of the included superelement as it stands there, whatever
// the T-MATRIX.
struct IncludedNode {
    pg::Ptr node;
    pg::Bndcod codes{};        // with independent degrees of freedom counted super
    bool transformed = false;  // it has a direction of its own
    pg::Xyz xyz{};
    pg::Nodext first{};           // its first identification
    std::vector<pg::Nodext> ids;  // every identification, in the order of its entries
};

// What an INCLUDE command reads of a superelement it includes: read in one
// visit of the superelement, at its first check, and kept while the
// command runs, since nothing the command does changes it. Making another
// superelement current and the assembly current again costs the store a
// new reading of the assembly's key areas, so a visit per check or per
// copy would make many copies cost the square of their number.
struct IncludedType {
    int nodes = 0;
    std::vector<IncludedNode> supers;  // in internal node order
    // Its node sets with the members that reach an assembly (those with a
    // boundary condition), by their first identification; sets without
    // such members are left out.
    std::vector<std::pair<std::string, std::set<pg::Nodext>>> sets;
};

// One super node of the included superelement as the check sees it.
struct SuperNode {
    const IncludedNode* source = nullptr;
    pg::Ptr node;                // in the included superelement
    std::array<float, 3> xyz{};  // placed by the T-MATRIX
    std::array<int, 6> pattern{};
    int rotation_status = 0;
    bool transformed = false;  // it has a direction of its own
    pg::Ptr matched;           // the assembly node it meets, or none
    float distance = 0.0F;
    bool consistent = true;
};

// The first identification triplet of a node of the current superelement.
pg::Nodext first_identification(pg::Ptr node)
{
    pg::Nodext triplet{};
    pg::GNEXIP(node, triplet);
    return triplet;
}

// Every identification of a node of the current superelement, from its
// first entry on.
std::vector<pg::Nodext> identifications_from(pg::Ptr entry)
{
    std::vector<pg::Nodext> all;
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodePermutationTree, "INCLUD");
    while (!entry.is_none()) {
        walk.step();
        pg::Nodext triplet{};
        pg::GNPTKY(entry, triplet);
        all.push_back(triplet);
        pg::Ptr next;
        pg::GNPTIP(entry, pg::lip::PermutationNext, next);
        entry = next;
    }
    return all;
}

// Every identification of a node of the current superelement.
std::vector<pg::Nodext> identifications(pg::Ptr node)
{
    pg::Ptr entry;
    pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
    return identifications_from(entry);
}

// The codes of a boundary condition, all 0 for none.
pg::Bndcod codes_of_condition(pg::Ptr condition)
{
    pg::Bndcod codes{};
    if (!condition.is_none()) {
        std::int32_t number = 0;
        pg::Ptr chain;
        pg::GBNDIP(condition, number, codes, chain);
    }
    return codes;
}

pg::Bndcod codes_of(pg::Ptr node)
{
    pg::Ptr condition;
    pg::GNODIP(node, 0, pg::lip::Boundary, condition);
    return codes_of_condition(condition);
}

// Nodes within the coordinate tolerance of a point, nearest first; equal
// distances keep the order of the node-coordinate index.
struct Candidate {
    pg::Ptr node;
    float distance;
};

std::vector<Candidate> nodes_near(const std::array<float, 3>& point)
{
    std::vector<Candidate> found;
    const pg::Xyz xyz = {point[0], point[1], point[2]};
    pg::Ptr node;
    float distance = 0.0F;
    std::int32_t key = 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::int32_t sequence = 0;
    for (pg::GIPNCO(xyz, node, distance, key, low, high, sequence); !node.is_none();
         pg::GIPNCN(xyz, key, low, high, sequence, distance, node)) {
        found.push_back({node, distance});
        if (--sequence <= 0) {
            sequence = 0;
            --key;
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    return found;
}

// The nearest node of the current assembly within the coordinate tolerance
// that may be coupled (tag digit 5 is 0); none when there is none.
Candidate nearest_node(const std::array<float, 3>& point)
{
    for (const Candidate& c : nodes_near(point)) {
        int digit = 0;
        pg::GNODTG(c.node, kCouplingDigit, digit);
        if (digit == 0)
            return c;
    }
    return {pg::Ptr::none(), 0.0F};
}

}  // namespace

// The rotated pattern of a super node's codes (4 super, anything else not)
// through R of t: per assembly degree of freedom 0 all feeding ones super,
// -1 none super, 8 mixed, 9 none feeding. status -1 when any is 8 or 9.
void application::ROTDOF(std::span<const std::int32_t, 6> codes, float angle_tolerance, std::span<const float, 12> t,
                         std::span<int, 6> pattern, int& status)
{
    status = 0;
    const float s = std::sin(angle_tolerance * 8.0F * 0.7853982F / 360.0F);
    for (int i = 0; i < 6; ++i) {
        int p = kFedByNone;
        const int group = i < 3 ? 0 : 3;
        for (int j = 0; j < 3; ++j) {
            const float coupling = t[static_cast<std::size_t>((i - group) + 3 * j)];
            if (std::fabs(coupling) <= s)
                continue;
            const bool super = codes[static_cast<std::size_t>(group + j)] == dof::kSuper;
            if (p == kFedByNone)
                p = super ? kFedBySuper : kFedByOthers;
            else if ((p == kFedBySuper && !super) || (p == kFedByOthers && super))
                p = kFedByBoth;
        }
        if (p == kFedByBoth || p == kFedByNone)
            status = -1;
        pattern[static_cast<std::size_t>(i)] = p;
    }
}

namespace {

class Inclusion {
public:
    Inclusion()
    {
        int ierr = 0;
        std::int32_t index = 0;
        pg::WHCSEL(assembly_, index, ierr);
        largest_ = geti(setting::kLargestInteger);
        cotol_ = getr(setting::kCoordinateTolerance);
        unit_tolerance_ = getr(setting::kUnitVectorTolerance);
        angle_tolerance_ = getr(setting::kAngleTolerance);
    }

    // Left by an abort or a failure: the locations carried in for an
    // inclusion that did not happen go, so that no later one completes them.
    ~Inclusion()
    {
        free_map();
        select(assembly_);
        if (locations_open_)
            application::detail::delete_pending_locations();
    }

    Inclusion(const Inclusion&) = delete;
    Inclusion& operator=(const Inclusion&) = delete;

    int run()
    {
        pg::NODDST(1);
        while (ask_type()) {
            if (!sub_commands())
                break;
        }
        return status_;
    }

private:
    // The type prompt: false at END, an abort or a failure.
    bool ask_type()
    {
        const std::array<std::string, 1> kEnd = {"END"};
        std::string prompt;
        int default_index = 0;
        std::array<std::string, 1> alternatives;
        int count = 0;
        application::QBXNXA(prompt::kIncludeType, 1, default_index, prompt, alternatives, count);
        for (;;) {
            vestul::ALWINT();
            int index = 0;
            vestul::NXTALT(index, default_index, prompt, kEnd, 1);
            if (vestul::TRMNAT() || index != 0)
                return false;
            const std::int32_t type = vestul::ANSINT();
            if (type < 1 || type > largest_) {
                message_with_integers(msg::kMustBeFromOne, {largest_});
                vestul::NEWTRY(1);
                continue;
            }
            if (type == assembly_) {
                message(msg::kCannotIncludeItself);
                vestul::NEWTRY(1);
                continue;
            }
            int exists = 0;
            pg::EXSSEL(type, 0, exists, status_);
            if (status_ != 0)
                return false;
            if (exists == 0) {
                message_with_integers(msg::kTypeDoesNotExist, {type});
                vestul::NEWTRY(1);
                continue;
            }
            type_ = type;
            t_ = kUnit;
            position_allowed_ = true;
            good_check_ = false;
            free_map();
            btindex::IBTNEW(map_, 2, 2, 1, 22, 0);
            application::INCLOC(assembly_, 1, type_);
            locations_open_ = true;
            return true;
        }
    }

    // The sub-command prompt until PERFORM-INCLUDE or END-DO-NOT-INCLUDE
    // (true: the type prompt next), or an abort or failure (false).
    bool sub_commands()
    {
        for (;;) {
            vestul::NODEFT();
            const int answer = ask_alternative(application::prompt::kIncludeOption);
            if (vestul::TRMNAT())
                return false;
            bool done = true;
            switch (answer) {
            case kTranslate:
                done = translate();
                break;
            case kMirror:
                done = mirror();
                break;
            case kRotate:
                done = rotate();
                break;
            case kPosition:
                if (!position_allowed_) {
                    message(msg::kPositionAfterMoving);
                    vestul::NEWTRY(1);
                    continue;
                }
                done = position();
                break;
            case kReset:
                t_ = kUnit;
                position_allowed_ = true;
                good_check_ = false;
                break;
            case kDecode:
                decode();
                break;
            case kPrintT:
                print_matrix("T:", t_);
                break;
            case kPrintInverse: {
                Matrix inverse{};
                qalmik::TRNINV(t_, inverse);
                print_matrix("INV-T:", inverse);
                break;
            }
            case kDistanceCheck:
                done = distance_check();
                break;
            case kDisplay:
                display();
                break;
            case kLocation:
                application::detail::location_command(assembly_, type_);
                break;
            case kCheck:
            case kNoprintCheck:
                done = check(answer == kCheck);
                break;
            case kPerform:
                select(assembly_);
                if (!good_check_) {
                    message(msg::kPerformBeforeCheck);
                    vestul::NEWTRY(1);
                    continue;
                }
                if (!application::detail::locations_named()) {
                    vestul::NEWTRY(1);
                    continue;
                }
                if (!perform())
                    return false;
                vestul::SKPCOM();
                application::detail::complete_locations(type_, new_index_, map_);
                locations_open_ = false;
                free_map();
                return true;
            case kEndDoNotInclude:
                vestul::SKPCOM();
                free_map();
                select(assembly_);
                application::detail::delete_pending_locations();
                locations_open_ = false;
                return true;
            default:
                return false;
            }
            if (vestul::TRMNAT() || status_ != 0)
                return false;
            if (done)
                vestul::SKPCOM();
        }
    }

    void changed(const Matrix& op, bool after)
    {
        Matrix combined{};
        if (after)
            qalmik::TRNCMB(op, t_, combined);
        else
            qalmik::TRNCMB(t_, op, combined);
        t_ = combined;
        position_allowed_ = false;
        good_check_ = false;
    }

    bool translate()
    {
        std::string prompt;
        application::QBXNXT(value_prompt::kDelta, prompt);
        std::array<float, 3> delta{};
        for (std::size_t i = 0; i < 3; ++i) {
            for (;;) {
                vestul::NODEFT();
                vestul::NXTREA(delta[i], 0.0F, application::detail::with_field(prompt, kAxes[i]));
                if (vestul::TRMNAT())
                    return false;
                // A shift that carries the translation past the largest
                // real is refused here, before it can place a node.
                if (std::isfinite(t_[9 + i] + delta[i]) || !std::isfinite(t_[9 + i]))
                    break;
                say("TRANSLATION BEYOND THE LARGEST REAL: GIVE A SMALLER DELTA", -1);
                vestul::NEWTRY(1);
            }
        }
        for (std::size_t i = 0; i < 3; ++i)
            t_[9 + i] += delta[i];
        position_allowed_ = false;
        good_check_ = false;
        return true;
    }

    // END at the plane prompt cancels the mirror.
    bool mirror()
    {
        const int plane = ask_alternative(application::prompt::kPlaneOfReflection);
        if (vestul::TRMNAT() || plane < menu::kPlaneYz || plane > menu::kPlaneXy)
            return !vestul::TRMNAT();
        Matrix reflection{};
        int status = 0;
        qalmik::REFLCT(reflection, 3, 4, plane, status);
        if (status != 0) {
            application::QBXMSG(application::msg::kInvalidInput);
            zantip::MSGTXT("REFLCT");
            zantip::MSGUSE(-1);
            zantip::SYSERR("INCLUD");
        }
        changed(reflection, true);
        return true;
    }

    // The angle of prompt 5203 within -360 .. 360; false after an abort.
    static bool ask_angle(float& angle)
    {
        std::string prompt;
        application::QBXNXT(value_prompt::kAngle, prompt);
        for (;;) {
            vestul::NODEFT();
            vestul::NXTREA(angle, 0.0F, prompt);
            if (vestul::TRMNAT())
                return false;
            if (angle >= -360.0F && angle <= 360.0F)
                return true;
            message(msg::kAngleOutOfRange);
            vestul::NEWTRY(1);
        }
    }

    // END at the rotation type or axis prompt cancels the rotation.
    bool rotate()
    {
        for (;;) {
            const int kind = ask_alternative(application::prompt::kRotationType);
            if (vestul::TRMNAT())
                return false;
            if (kind < menu::kRotationGlobalAxis || kind > menu::kRotationArbitraryAxis)
                return true;
            Matrix rotation{};
            int status = 0;
            if (kind == menu::kRotationGlobalAxis || kind == menu::kRotationObjectAxis) {
                const int axis = ask_alternative(application::prompt::kRotationAxis);
                if (vestul::TRMNAT())
                    return false;
                if (axis < menu::kAxisX || axis > menu::kAxisZ)
                    return true;
                float angle = 0.0F;
                if (!ask_angle(angle))
                    return false;
                qalmik::ROTGAX(rotation, 3, 4, axis, angle, status);
                if (status != 0) {
                    application::QBXMSG(application::msg::kInvalidInput);
                    zantip::MSGTXT("ROTGAX");
                    zantip::MSGUSE(-1);
                    zantip::SYSERR("INCLUD");
                }
                changed(rotation, kind == menu::kRotationGlobalAxis);
                return true;
            }
            std::array<float, 3> p{};
            std::array<float, 3> q{};
            if (!ask_point(true, p) || !ask_point(true, q))
                return !vestul::TRMNAT();
            const float distance = qalmik::VECDST(3, p, q);
            if (distance < cotol_) {
                application::QBXMSG(application::msg::kPointsTooClose);
                zantip::MSGREA(distance);
                zantip::MSGUSE(-1);
                vestul::NEWTRY(9);
                continue;
            }
            application::QBXMSG(application::msg::kAxisReport);
            for (float v : p)
                zantip::MSGREA(v);
            for (std::size_t i = 0; i < 3; ++i)
                zantip::MSGREA((q[i] - p[i]) / distance);
            zantip::MSGUSE(-1);
            float angle = 0.0F;
            if (!ask_angle(angle))
                return false;
            qalmik::ROTAAX(rotation, 3, 4, p, q, cotol_, angle, status);
            if (status == -2) {
                application::QBXMSG(application::msg::kPointsTooClose);
                zantip::MSGREA(distance);
                zantip::MSGUSE(-1);
                vestul::NEWTRY(10);
                continue;
            }
            if (status != 0) {
                application::QBXMSG(application::msg::kInvalidInput);
                zantip::MSGTXT("ROTAAX");
                zantip::MSGUSE(-1);
                zantip::SYSERR("INCLUD");
            }
            changed(rotation, true);
            return true;
        }
    }

    // A point of prompt 105 in the assembly or in the included superelement
    // (placed by the T-MATRIX). false at END (which cancels the sub-command)
    // or an abort.
    bool ask_point(bool in_assembly, std::array<float, 3>& point)
    {
        std::string prompt;
        int default_index = 0;
        std::array<std::string, 3> alternatives;
        int count = 0;
        application::QBXNXA(application::prompt::kPointIn, 3, default_index, prompt, alternatives, count);
        prompt = application::detail::with_field(prompt, in_assembly ? "ASSEMBLY" : "INCLUDE");
        const std::int32_t type = in_assembly ? assembly_ : type_;
        for (;;) {
            int answer = 0;
            vestul::NXTALT(answer, default_index, prompt, alternatives, count);
            if (vestul::TRMNAT() || answer == menu::kPointEnd)
                return false;
            pg::Xyz xyz{};
            if (answer == menu::kPointNode) {
                select(type);
                pg::Ptr node;
                pg::Ptr entry;
                pg::Nodext triplet{};
                int alternative = 0;
                application::NODINP(0, value_prompt::kNode, application::node_input::kTypeOnly, 1, type, node, entry,
                                    triplet, alternative, status_);
                select(assembly_);
                if (vestul::TRMNAT() || status_ != 0)
                    return false;
                if (node.is_none()) {
                    vestul::NEWTRY(4);
                    continue;
                }
                select(type);
                pg::GNODXZ(node, xyz);
                select(assembly_);
            } else {
                std::string coordinate;
                application::QBXNXT(value_prompt::kCoordinate, coordinate);
                for (std::size_t i = 0; i < 3; ++i) {
                    vestul::NODEFT();
                    vestul::NXTREA(xyz[i], 0.0F, application::detail::with_field(coordinate, kAxes[i]));
                    if (vestul::TRMNAT())
                        return false;
                }
            }
            if (in_assembly)
                point = {xyz[0], xyz[1], xyz[2]};
            else
                point = placed(t_, xyz);
            return true;
        }
    }

    bool position()
    {
        for (;;) {
            std::array<float, 9> targets{};
            std::array<float, 9> moved{};
            for (std::size_t k = 0; k < 3; ++k) {
                std::array<float, 3> p{};
                if (!ask_point(true, p))
                    return !vestul::TRMNAT();
                std::copy(p.begin(), p.end(), targets.begin() + static_cast<std::ptrdiff_t>(3 * k));
            }
            for (std::size_t k = 0; k < 3; ++k) {
                std::array<float, 3> p{};
                if (!ask_point(false, p))
                    return !vestul::TRMNAT();
                std::copy(p.begin(), p.end(), moved.begin() + static_cast<std::ptrdiff_t>(3 * k));
            }
            Matrix mapping{};
            int status = 0;
            qalmik::TRNMAP(mapping, 3, 4, moved, targets, cotol_, status);
            if (status == 0) {
                changed(mapping, true);
                return true;
            }
            if (status == -2 || status == -4) {
                application::QBXMSG(application::msg::kPointsSpanNoPlane);
                zantip::MSGTXT("INCLUDE");
                zantip::MSGUSE(-1);
            }
            if (status == -3 || status == -4) {
                application::QBXMSG(application::msg::kPointsSpanNoPlane);
                zantip::MSGTXT("ASSEMBLY");
                zantip::MSGUSE(-1);
            }
            if (status == -5 || status == -6)
                message(msg::kPlanePointsDoNotMatch);
            vestul::NEWTRY(24);
        }
    }

    // A matrix that fails the decoding is a broken invariant, unless it is
    // not finite: CHECK-INCLUDE refuses such a matrix, so it cannot reach
    // the model and the dialogue goes on.
    void decode()
    {
        int reflection = 0;
        float ax = 0.0F;
        float ay = 0.0F;
        float az = 0.0F;
        float determinant = 0.0F;
        int status = 0;
        qalmik::TRNDEC(t_, 3, 4, 1, unit_tolerance_, angle_tolerance_, reflection, ax, ay, az, determinant, status);
        if (status != 0) {
            message(msg::kTransformationNotDecoded);
            if (finite(t_))
                zantip::SYSERR("INCLUD");
            return;
        }
        application::QBXMSG(application::msg::kMirrorReport);
        zantip::MSGTXT(reflection != 0 ? "YES" : " NO");
        application::QBXMSG(application::msg::kRotationReport);
        zantip::MSGREA(ax);
        zantip::MSGREA(ay);
        zantip::MSGREA(az);
        application::QBXMSG(application::msg::kTranslationReport);
        for (std::size_t i = 0; i < 3; ++i)
            zantip::MSGREA(t_[9 + i]);
        zantip::MSGUSE(-1);
    }

    static void print_matrix(std::string_view label, const Matrix& m)
    {
        application::QBXMSG(application::msg::kMatrixReport);
        for (int i = 0; i < 3; ++i) {
            if (i == 0)
                zantip::MSGTXT(label);
            for (int j = 0; j < 3; ++j)
                zantip::MSGREA(m[static_cast<std::size_t>(i + 3 * j)]);
            zantip::MSGREA(m[static_cast<std::size_t>(9 + i)]);
        }
        zantip::MSGUSE(-1);
    }

    // DISPLAY: the assembly and the included superelement at its trial
    // placement together, every viewport scaled to hold both.
    void display()
    {
        application::GraphicsSide& graphics = application::graphics();
        graphics.INIDEV();
        float assembly_size = 0.0F;
        std::array<float, 3> assembly_centre{};
        int ierr = 0;
        if (graphics.IGRSC() != 0) {
            graphics.SELBOX(assembly_, assembly_size, assembly_centre, ierr);
            graphics.SETRSC(0);
        } else {
            graphics.GSPHRE(1, assembly_size, assembly_centre);
        }
        float included_size = 0.0F;
        std::array<float, 3> included_box_centre{};
        if (ierr == 0)
            graphics.SELBOX(type_, included_size, included_box_centre, ierr);
        select(assembly_);
        if (ierr != 0)
            return;
        const pg::Xyz box_centre = {included_box_centre[0], included_box_centre[1], included_box_centre[2]};
        const std::array<float, 3> included_centre = placed(t_, box_centre);
        if (!finite(t_) || !finite(included_centre)) {
            // No view can hold it: nothing is scaled to it or drawn.
            say("THE T-MATRIX PLACES THE SUPER ELEMENT BEYOND THE LARGEST REAL: NO DISPLAY", -1);
            return;
        }

        float distance = 0.0F;
        for (std::size_t k = 0; k < 3; ++k)
            distance += (assembly_centre[k] - included_centre[k]) * (assembly_centre[k] - included_centre[k]);
        distance = std::sqrt(distance);
        const float r1 = assembly_size / 2.0F;
        const float r2 = included_size / 2.0F;
        float size = 0.0F;
        std::array<float, 3> centre{};
        if (r1 >= distance + r2) {
            size = assembly_size;
            centre = assembly_centre;
        } else if (r2 >= distance + r1) {
            size = included_size;
            centre = included_centre;
        } else {
            // Neither sphere holds the other, so the centres lie apart.
            size = distance + r1 + r2;
            for (std::size_t k = 0; k < 3; ++k)
                centre[k] = (assembly_centre[k] * (distance + r1 - r2) + included_centre[k] * (distance - r1 + r2)) /
                            (2.0F * distance);
        }
        for (int n = 1; n <= graphics.IGNVP(); ++n)
            graphics.SCLTRN(1.05F * size, centre, n);
        graphics.SELDSP(assembly_, 0, type_);
        graphics.TRFDSP(t_);
        graphics.DRWDSP(1, 0, 1);
        select(assembly_);
    }

    bool distance_check()
    {
        std::array<float, 3> a{};
        std::array<float, 3> b{};
        if (!ask_point(true, a) || !ask_point(false, b))
            return !vestul::TRMNAT();
        application::QBXMSG(application::msg::kDistanceReport);
        zantip::MSGREA(qalmik::VECDST(3, a, b));
        zantip::MSGUSE(-1);
        return true;
    }

    // --- The check -----------------------------------------------------------

    bool check(bool print)
    {
        good_check_ = false;
        if (!finite(t_)) {
            say("THE T-MATRIX IS NOT FINITE: NO CHECK. RESET-T-MATRIX AND PLACE AGAIN", -1);
            return true;
        }
        // WRITE puts the inverse in the file: its translation, turned back,
        // may pass the largest real where T's own does not.
        std::array<float, 12> inverse{};
        qalmik::TRNINV(t_, inverse);
        if (!finite(inverse)) {
            say("THE T-MATRIX HAS NO FINITE INVERSE: NO CHECK. RESET-T-MATRIX AND PLACE AGAIN", -1);
            return true;
        }
        // An included assembly places its own occurrences in turn: each
        // product of T with the moves below it must stay finite too.
        const bool below_finite = placements_below_finite(type_, t_, children_);
        select(assembly_);
        if (!below_finite) {
            zantip::MSGPUT("AN OCCURRENCE INSIDE THE INCLUDED ASSEMBLY WOULD BE PLACED BEYOND");
            say("THE LARGEST REAL: NO CHECK. RESET-T-MATRIX AND PLACE AGAIN", -1);
            return true;
        }
        const IncludedType& included = included_type();
        supers_.clear();
        matching_ = 0;
        bool all_consistent = true;
        select(assembly_);
        clear_matched_tags();

        const int nodes = included.nodes;
        int transformed = 0;
        int beyond = 0;  // super nodes the T-MATRIX would place at no finite point
        supers_.reserve(included.supers.size());
        for (const IncludedNode& n : included.supers) {
            SuperNode s;
            s.source = &n;
            s.node = n.node;
            s.transformed = n.transformed;
            transformed += s.transformed ? 1 : 0;
            application::ROTDOF(n.codes, angle_tolerance_, t_, s.pattern, s.rotation_status);
            s.xyz = placed(t_, n.xyz);
            beyond += finite(s.xyz) ? 0 : 1;
            supers_.push_back(s);
        }
        if (beyond > 0) {
            supers_.clear();
            say(std::to_string(beyond) + " SUPER NODES WOULD LIE BEYOND THE LARGEST REAL: NO CHECK", -1);
            return true;
        }

        Report report(print, *this);
        for (std::size_t k = 0; k < supers_.size(); ++k) {
            SuperNode& s = supers_[k];
            const Candidate candidate = nearest_node(s.xyz);
            bool multiple = false;
            if (!candidate.node.is_none()) {
                int taken = 0;
                pg::GNODTG(candidate.node, kMatchedDigit, taken);
                if (taken == 1) {
                    multiple = true;
                } else {
                    pg::PNODTG(candidate.node, kMatchedDigit, 1);
                    tagged_.push_back(candidate.node);
                    s.matched = candidate.node;
                    s.distance = candidate.distance;
                }
            }
            pg::Bndcod assembly_codes{};
            if (!s.matched.is_none()) {
                ++matching_;
                assembly_codes = codes_of(s.matched);
            }
            s.consistent = s.rotation_status == 0;
            std::array<bool, 6> disagree{};
            if (!s.matched.is_none()) {
                for (std::size_t d = 0; d < 6; ++d) {
                    disagree[d] = (assembly_codes[d] == dof::kMissing) != (s.pattern[d] == application::kFedByOthers);
                    s.consistent = s.consistent && !disagree[d];
                }
            }
            all_consistent = all_consistent && s.consistent;
            if (print && !report.rows(s))
                return aborted();
            if (!s.consistent) {
                application::QBXMSG(s.rotation_status != 0 ? msg::kDofsIllegalAfterRotation : msg::kDofsNotMatching);
                for (std::size_t d = 0; d < 6; ++d) {
                    const bool named = s.rotation_status != 0 ? s.pattern[d] == application::kFedByBoth : disagree[d];
                    zantip::MSGTXT(named ? kDofNames[d] : "  ");
                }
                zantip::MSGUSE(-1);
            }
            if (multiple)
                multiple_match(k, candidate);
            if (vestul::TRMNAT())
                return aborted();
        }
        if (supers_.empty())
            message(msg::kNoSuperNodesToInclude);
        if (transformed > 0)
            message_with_integers(msg::kTransformedSuperNodes, {transformed}, 0);
        select(assembly_);

        good_check_ = all_consistent && !supers_.empty();
        const int count = static_cast<int>(supers_.size());
        message(msg::kCheckIncludeSummary);
        message_with_integers(msg::kIncludedNodeCounts, {nodes - count, matching_, count - matching_, nodes});
        int elements = 0;
        pg::CNTEL(elements);
        if (matching_ == 0 && elements > 0)
            message(msg::kSeparateParts, 1);
        return true;
    }

    // The included superelement as the command keeps it, read at its first
    // check; the assembly is current afterwards.
    const IncludedType& included_type()
    {
        auto [at, added] = included_.try_emplace(type_);
        if (!added)
            return at->second;
        IncludedType& included = at->second;
        select(type_);
        int entries = 0;
        pg::CNTNOD(included.nodes, entries);
        included.supers.reserve(static_cast<std::size_t>(std::max(included.nodes, 0)));
        for (int j = 1; j <= included.nodes; ++j) {
            IncludedNode n;
            pg::GNTNOD(j, n.node);
            pg::NodeHeads heads;
            pg::node_heads(n.node, heads);
            n.codes = codes_of_condition(heads.boundary);
            bool super = false;
            for (std::int32_t& c : n.codes) {
                if (c >= dof::kIndependent)
                    c = dof::kSuper;
                super = super || c == dof::kSuper;
            }
            if (!super)
                continue;
            n.transformed = !heads.transformation.is_none();
            n.xyz = heads.xyz;
            n.ids = identifications_from(heads.first_entry);
            // The first identification is the first entry's, or for a node
            // without entries what GNEXIP makes of it.
            n.first = n.ids.empty() ? first_identification(n.node) : n.ids.front();
            included.supers.push_back(std::move(n));
        }
        included.sets = carried_sets();
        select(assembly_);
        return included;
    }

    // The node sets of the current superelement with their members that
    // have a boundary condition.
    static std::vector<std::pair<std::string, std::set<pg::Nodext>>> carried_sets()
    {
        std::vector<std::pair<std::string, std::set<pg::Nodext>>> carried;
        pg::Ptr set;
        for (pg::GNXSET(set); !set.is_none(); pg::GNXSET(set)) {
            std::set<pg::Nodext> members;
            pg::OPNSET(set);
            pg::RSTSET(set, pg::number(pg::DataType::Node));
            for (;;) {
                std::int32_t super_type = 0;
                std::int32_t super_index = 0;
                std::int32_t data_type = 0;
                pg::Ptr member;
                pg::GMBSET(set, super_type, super_index, data_type, member);
                if (member.is_none())
                    break;
                pg::Ptr condition;
                pg::GNODIP(member, 0, pg::lip::Boundary, condition);
                if (!condition.is_none())
                    members.insert(first_identification(member));
            }
            pg::CLSSET(set);
            if (members.empty())
                continue;
            std::string name(64, ' ');
            int n = 64;
            pg::DMGNAM(set, name, n);
            carried.emplace_back(name.substr(0, static_cast<std::size_t>(std::max(n, 0))), std::move(members));
        }
        return carried;
    }

    // The matched digit goes back to 0 on every assembly node before a
    // check. Only the first check of the command walks the whole assembly;
    // after it, the nodes this command tagged are the only ones that carry
    // the digit, so a check costs its super nodes, not the assembly's nodes.
    void clear_matched_tags()
    {
        if (!cleared_all_) {
            for (pg::Ptr n = first_node(); !n.is_none(); n = next_node(n))
                pg::PNODTG(n, kMatchedDigit, 0);
            cleared_all_ = true;
        } else {
            for (pg::Ptr n : tagged_)
                pg::PNODTG(n, kMatchedDigit, 0);
        }
        tagged_.clear();
    }

    bool aborted()
    {
        message(msg::kCheckIncludeAborted);
        good_check_ = false;
        select(assembly_);
        return !vestul::TRMNAT();
    }

    void multiple_match(std::size_t k, const Candidate& candidate)
    {
        for (std::size_t e = 0; e < k; ++e) {
            if (supers_[e].matched != candidate.node)
                continue;
            const pg::Nodext assembly_id = first_identification(candidate.node);
            const pg::Nodext coupled = supers_[e].source->first;
            const pg::Nodext uncoupled = supers_[k].source->first;
            application::QBXMSG(application::msg::kMultipleMatches);
            for (const pg::Nodext& id : {assembly_id, coupled})
                for (std::int32_t v : id)
                    zantip::MSGINT(v);
            zantip::MSGREA(supers_[e].distance);
            for (std::int32_t v : uncoupled)
                zantip::MSGINT(v);
            zantip::MSGREA(candidate.distance);
            zantip::MSGUSE(-1);
            if (candidate.distance < supers_[e].distance)
                message_with_integers(msg::kSuperNodeNotCoupled, {uncoupled[0], uncoupled[1], uncoupled[2]}, 3);
            return;
        }
    }

    // The screen report of CHECK-INCLUDE: a table heading and rows of 79
    // characters, with the page check before every row.
    class Report {
    public:
        Report(bool print, Inclusion& owner) : print_(print), owner_(owner)
        {
            if (!print_)
                return;
            application::PAGSET(1);
            std::string letter;
            application::GETC(setting::kPrintNumberFormat, letter, 1);
            letter_ = letter.empty() ? "F" : letter.substr(0, 1);
            decimals_ = letter_ == "F" ? 3 : 5;
            pg::Ptr occurrence;
            int ierr = 0;
            pg::GIPASU(owner_.assembly_, 1, occurrence, ierr);
            std::int32_t level = 0;
            if (!occurrence.is_none())
                pg::GASUDT(occurrence, 312, level, ierr);
            std::string line2(79, ' ');
            line2.replace(0, 20, "SUPER ELEMENT TYPE: ");
            jurvak::PUTINT(line2, 21, 28, owner_.assembly_);
            line2.replace(28, 9, "  LEVEL: ");
            jurvak::PUTINT(line2, 38, 45, level);
            line2.replace(45, 13, "  COTOL:     ");
            jurvak::PUTREA(line2, 59, 68, letter_, decimals_, owner_.cotol_);
            const std::array<std::string, 7> heading = {
                std::string(79, ' '),
                line2,
                std::string(79, ' '),
                pad("INCLUDE NODES        BOU ASSEMBLY NODES"),
                pad("SUP.EL SUP.EL EXT.   NOT SUP.EL SUP.EL EXT.         GLOBAL COORDINATES       "),
                pad("TYPE   INDEX  NO.    OK  TYPE   INDEX  NO.           X          Y          Z    "),
                pad("------ ------ ------ --- ------ ------ ------  ---------- ---------- ----------"),
            };
            trevin::SUBHDG({}, 0, 0);
            trevin::TABHDG(heading, 7);
            trevin::CHGSCR(0);
        }

        // The rows of one super node; false when the user ended the report.
        bool rows(const SuperNode& s)
        {
            const std::vector<pg::Nodext>& included = s.source->ids;
            std::vector<pg::Nodext> matched;
            if (!s.matched.is_none())
                matched = identifications(s.matched);
            const std::size_t count = std::max(included.size(), matched.size());
            for (std::size_t r = 0; r < count; ++r) {
                std::string line(79, ' ');
                if (r < included.size())
                    put_triplet(line, 1, included[r]);
                if (r < matched.size())
                    put_triplet(line, 26, matched[r]);
                if (r == 0) {
                    line[22] = !s.consistent ? '*' : s.transformed ? 'T' : ' ';
                    for (std::size_t i = 0; i < 3; ++i)
                        jurvak::PUTREA(line, 48 + 11 * static_cast<int>(i), 57 + 11 * static_cast<int>(i), letter_,
                                       decimals_, s.xyz[i]);
                }
                int stop = 0;
                application::PAGCHK(1, 1, stop);
                if (stop != 0 || vestul::TRMNAT())
                    return false;
                trevin::WRSCR(line);
            }
            return true;
        }

    private:
        static std::string pad(std::string text)
        {
            text.resize(79, ' ');
            return text;
        }

        static void put_triplet(std::string& line, int first, const pg::Nodext& triplet)
        {
            for (int i = 0; i < 3; ++i)
                jurvak::PUTINT(line, first + 7 * i, first + 7 * i + 5, triplet[static_cast<std::size_t>(i)]);
        }

        bool print_;
        Inclusion& owner_;
        std::string letter_ = "F";
        int decimals_ = 3;
    };

    static pg::Ptr first_node()
    {
        pg::Ptr n;
        pg::GFSNOD(n);
        return n;
    }

    static pg::Ptr next_node(pg::Ptr n)
    {
        pg::Ptr next;
        pg::GNXNOD(n, next);
        return next;
    }

    // --- The inclusion -------------------------------------------------------

    // The identification of an included node as the new occurrence names it.
    // The occurrence tree is searched once per superelement named, not once
    // per node: the nodes of one inclusion share a handful of them.
    pg::Nodext mapped(const pg::Nodext& id, std::int32_t index)
    {
        // Every superelement the inclusion names is mapped before the
        // assembly's nodes are made (map_instances): a look-up in the
        // occurrence tree between two new nodes would make the assembly's
        // key areas be read again.
        const auto [at, added] = instances_.try_emplace({id[0], id[1]}, 0);
        if (added) {
            std::int32_t source = id[1];
            int ierr = 0;
            pg::REFASU(1, type_, index, id[0], source, at->second, ierr);
        }
        return {id[0], at->second, id[2]};
    }

    static std::int32_t occurrence_level(std::int32_t type, std::int32_t index)
    {
        pg::Ptr occurrence;
        std::int32_t level = 0;
        int ierr = 0;
        pg::GIPASU(type, index, occurrence, ierr);
        pg::GASUDT(occurrence, 312, level, ierr);
        return level;
    }

    // The instances in the new occurrence of every superelement named by
    // the included super nodes and the members of the sets that follow them.
    void map_instances(std::int32_t index)
    {
        instances_.clear();
        const IncludedType& included = included_type();
        for (const IncludedNode& n : included.supers)
            for (const pg::Nodext& id : n.ids)
                mapped(id, index);
        for (const auto& [name, members] : included.sets)
            for (const pg::Nodext& id : members)
                mapped(id, index);
    }

    bool perform()
    {
        select(assembly_);
        int entries = 0;
        // The new occurrence is made, the superelements it names are mapped
        // and the levels reported are read with nothing selected, so that
        // the administration directory, where all of them live, stays
        // current from the first to the last instead of being made current
        // for each and left again.
        select(-1);
        std::int32_t index = 0;
        pg::NW2ASU(assembly_, type_, index, map_, status_);
        if (status_ != 0) {
            select(assembly_);
            return false;
        }
        new_index_ = index;
        children_.erase(assembly_);  // the assembly has one superelement more
        map_instances(index);
        const std::int32_t level = occurrence_level(type_, index);
        const std::int32_t assembly_level = occurrence_level(assembly_, 1);
        select(assembly_);
        const auto count = static_cast<int>(supers_.size());
        std::vector<pg::Ptr> element_nodes;
        for (const SuperNode& s : supers_)
            element_nodes.push_back(s.matched);
        // NEWELS's check that no element includes the new occurrence yet,
        // answered from the assembly's elements of the type read once per
        // INCLUDE: looked up per inclusion it steps back over every copy
        // made before.
        auto [known, added] = element_indices_.try_emplace(type_);
        if (added) {
            const std::vector<std::int32_t> indices = pg::superelement_indices(type_);
            known->second.insert(indices.begin(), indices.end());
        }
        if (known->second.contains(index)) {
            status_ = pg::kDuplicateSuperelementElement;
            return false;
        }
        pg::Ptr element;
        // The element's links to its nodes go into the nodes' rings together
        // when the nodes are made, as READ makes them: the same words, in
        // fewer visits of each node. Every way out of here ends the batch.
        struct LinkBatch {
            explicit LinkBatch(std::size_t links) { pg::begin_link_batch(links); }
            LinkBatch(const LinkBatch&) = delete;
            LinkBatch& operator=(const LinkBatch&) = delete;
            ~LinkBatch() { end(); }
            void end()
            {
                if (std::exchange(on, false))
                    pg::end_link_batch();
            }
            bool on = true;
        } batch(static_cast<std::size_t>(count));
        pg::new_superelement_element(type_, index, count, element_nodes, count, element, status_);
        if (status_ != 0)
            return false;
        known->second.insert(index);
        pg::PELTMT(element, t_);

        std::size_t unmatched = 0;
        for (const SuperNode& s : supers_)
            unmatched += s.matched.is_none() ? 1 : 0;
        pg::expect_nodes(unmatched);
        int matching = 0;
        for (int k = 0; k < count; ++k) {
            // An inclusion is made whole: only a batch run, whose stopped
            // command is taken back whole, stops between its nodes.
            if ((k & 1023) == 1023 && vestul::batch_input() && vestul::TRMNAT())
                return false;
            const SuperNode& s = supers_[static_cast<std::size_t>(k)];
            const std::vector<pg::Nodext>& ids = s.source->ids;
            pg::Ptr target = s.matched;
            std::size_t first_added = 0;
            if (target.is_none()) {
                const pg::Xyz xyz = {s.xyz[0], s.xyz[1], s.xyz[2]};
                pg::NEWNOD(mapped(ids.front(), index), xyz, target, status_);
                if (status_ != 0)
                    return false;
                if (std::any_of(s.pattern.begin(), s.pattern.end(), [](int p) { return p != application::kFedBySuper; })) {
                    pg::Bndcod codes{};
                    for (std::size_t d = 0; d < 6; ++d)
                        codes[d] = s.pattern[d];
                    pg::Ptr condition;
                    pg::NEWBND(0, codes, pg::Ptr::none(), condition, status_);
                    if (status_ != 0)
                        return false;
                    pg::PNODIP(target, 0, pg::lip::Boundary, condition);
                }
                pg::PELIP(element, k + 1, pg::lip::Node, target);
                first_added = 1;
            } else {
                ++matching;
            }
            for (std::size_t r = first_added; r < ids.size(); ++r) {
                pg::NEWNTP(mapped(ids[r], index), target, status_);
                if (status_ != 0)
                    return false;
            }
        }
        batch.end();
        carry_sets(index);
        select(assembly_);
        application::graphics().PCKSET(status_);
        if (status_ != 0)
            return false;

        int after = 0;
        pg::CNTNOD(after, entries);
        message_with_integers(msg::kIncludedReport, {type_, index, level}, 0);
        const int nodes = included_type().nodes;
        message_with_integers(msg::kIncludedNodeCounts, {nodes - count, matching, count - matching, nodes}, 0);
        message_with_integers(msg::kAssemblyReport, {assembly_, 1, assembly_level}, 0);
        message_with_integers(msg::kAssemblyNodeCounts, {after - count + matching, count - matching, after}, 0);
        application::graphics().SETRSC(1);
        good_check_ = false;
        return true;
    }

    // The node sets of the included superelement, with the members that
    // reached the assembly (those with a boundary condition), merged into a
    // set of the same name or made anew.
    void carry_sets(std::int32_t index)
    {
        for (const auto& [name, members] : included_type().sets) {
            pg::Ptr target;
            for (const pg::Nodext& id : members) {
                pg::Ptr node;
                pg::GIPNID(mapped(id, index), node);
                if (node.is_none())
                    continue;
                if (target.is_none() && !open_set(name, target))
                    return;
                pg::PMBSET(target, 0, 0, pg::number(pg::DataType::Node), node);
            }
            if (!target.is_none())
                pg::CLSSET(target);
        }
    }

    // The assembly's set of that name, or a new one; false on a failure.
    bool open_set(const std::string& name, pg::Ptr& set)
    {
        if (!name.empty() && application::detail::named_set(name, set)) {
            pg::OPNSET(set);
            return true;
        }
        pg::NEWSET(set, status_);
        if (status_ != 0)
            return false;
        pg::PTYSET(set, 0, 0, pg::number(pg::DataType::Node));
        pg::OPNSET(set);
        if (!name.empty()) {
            // A name another object holds stays with it: the set goes on
            // unnamed rather than taking the name away.
            int ierr = 0;
            pg::DMPNAM(set, name, static_cast<int>(name.size()), ierr);
            if (ierr == 0)
                application::graphics().ADDLST("SET", name);
        }
        return true;
    }

    void free_map()
    {
        if (map_ != 0)
            btindex::IBTDEL(map_);
    }

    std::int32_t assembly_ = -1;
    std::int32_t type_ = 0;
    std::int32_t largest_ = 0;
    float cotol_ = 0.0F;
    float unit_tolerance_ = 0.0F;
    float angle_tolerance_ = 0.0F;
    Matrix t_ = kUnit;
    bool position_allowed_ = true;
    bool good_check_ = false;
    int map_ = 0;
    int status_ = 0;
    bool locations_open_ = false;
    std::int32_t new_index_ = 0;
    std::vector<SuperNode> supers_;
    std::map<std::int32_t, IncludedType> included_;  // by type, as read at its first check
    // By type: the superelements it includes, with their T-MATRIX.
    std::map<std::int32_t, std::vector<std::pair<std::int32_t, Matrix>>> children_;
    int matching_ = 0;
    std::vector<pg::Ptr> tagged_;  // assembly nodes the checks gave the matched digit
    bool cleared_all_ = false;
    // (type, instance) in the included superelement -> instance in the new
    // occurrence, for the inclusion being performed.
    std::map<std::array<std::int32_t, 2>, std::int32_t> instances_;
    // By type: the instances that superelement elements of the assembly
    // include. Only PERFORM-INCLUDE makes such elements while INCLUDE runs.
    std::map<std::int32_t, std::set<std::int32_t>> element_indices_;
};

}  // namespace

void application::INCLUD(int count, int& ierr)
{
    (void)count;
    Inclusion inclusion;
    ierr = inclusion.run();
}
