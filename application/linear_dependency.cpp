// LINEAR-DEPENDENCY and CHANGE LINEAR-DEPENDENCY (LDEPCM) and DELETE
// LINEAR-DEPENDENT (DLDEP).
//
// u_dep(d) = sum of c(d, i) u_ind(i) over the independent nodes and their
// degrees of freedom. The dependent degree of freedom has code 3; an
// independent one has code 100 + n, n the number of non-zero coefficients
// resting on it, in all chains. The interface file's dependency records are
// derived from these counts, so every path keeps them exact: a coefficient
// is counted exactly when it is stored non-zero, and uncounted exactly when
// its entry is deleted.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {

using application::detail::ask_alternative;
using application::detail::list_node;
using application::detail::message;
namespace msg = application::msg;
namespace dof = application::detail::dof;
namespace choice = application::choice;
namespace node_input = application::node_input;
namespace value_prompt = application::value_prompt;

// DLDEP names at most this many nodes one by one; later ones are merely counted. With 7 such
// nodes, five are listed and the closing message then gives 7.
constexpr int kListed = 5;
constexpr int kDofs = 6;
// Passed to vestul::NEWTRY after a refused node. A node forced into super takes one more, see
// two_independent().
constexpr int kTriplet = 3;
constexpr std::int32_t kFirstKind = 1;
constexpr std::int32_t kNodeKind = pg::number(pg::DataType::Node);
constexpr std::array<std::int32_t, 1> kNodeKinds = {kNodeKind};

// Both indices are zero-based and the dependent one runs fastest, so d = 1, i = 2 is word 13.
// PDEPCO takes the same pair one-based, which is why its callers add 1.
float& coefficient(std::array<float, 36>& c, int d, int i) { return c[static_cast<std::size_t>(d + 6 * i)]; }

// A node with its boundary condition as the command works on it: all codes
// 0 and no chain while it has none.
struct Condition {
    pg::Ptr node;
    pg::Ptr pointer;
    // Read with the condition and handed back unchanged when it is rewritten.
    std::int32_t number = 0;
    pg::Bndcod codes{};
    // Head of the chain of dependency entries in which this node is the dependent one. Entries in
    // which it is the independent node show up here just through its codes.
    pg::Ptr chain;

    explicit Condition(pg::Ptr n) : node(n)
    {
        // The object holds a copy of the stored codes and chain. Changes reach the data model
        // through save(), and two live objects for one node would overwrite each other's codes.
        // The callers avoid this by refusing a node that depends on itself and two equal
        // independent nodes.
        pg::GNODIP(node, 0, pg::lip::Boundary, pointer);
        if (!pointer.is_none())
            pg::GBNDIP(pointer, number, codes, chain);
    }

    // Writes the condition back, or makes it and links it to the node: the
    // data model's status.
    int save()
    {
        int ierr = 0;
        // A node without a condition gets one at its first save, and the link to the node is set
        // after NEWBND has succeeded. A failure therefore leaves the node as it was. The rewriting
        // branch reports no error and returns 0.
        if (pointer.is_none()) {
            pg::NEWBND(0, codes, chain, pointer, ierr);
            if (ierr != 0)
                return ierr;
            pg::PNODIP(node, 0, pg::lip::Boundary, pointer);
        } else {
            pg::PBNDIP(pointer, number, codes, chain);
        }
        return 0;
    }

    // Deletes the condition with the node's direction.
    void remove()
    {
        // Callers must know that the node has a condition, that its codes are all free and that no
        // dependency entries remain, since the codes, the chain head and the direction are dropped
        // together. Clearing the pointer makes a later save() build a new condition instead of
        // writing to the deleted one.
        pg::DELBND(pointer);
        pg::PNODIP(node, 0, pg::lip::Boundary, pg::Ptr::none());
        pg::PNODIP(node, 0, pg::lip::Transformation, pg::Ptr::none());
        pointer = pg::Ptr::none();
    }
};

// What a node prompt gave.
enum class Got { Node, End, NoNode, Abort };

// One node triplet by NODINP with defaults from the current assembly.
Got ask_node(int count, int prompt, int mode, pg::Ptr& node, bool& forced)
{
    std::int32_t type = 0;
    std::int32_t index = 0;
    int status = 0;
    // The type of the current superelement becomes the default type of the node triplet.
    pg::WHCSEL(type, index, status);
    pg::Ptr entry;
    pg::Nodext triplet{};
    int alternative = 0;
    application::NODINP(count, prompt, mode, 1, type, node, entry, triplet, alternative, status);
    // Set before the early returns, so the caller has a defined value whatever the outcome.
    // Outside the mode with FORCE it is false.
    forced = mode == node_input::kOrForceOrEnd && alternative == node_input::kForce;
    // The abort is tested first, because after it the alternative and the node say nothing about
    // what the user wanted.
    if (vestul::TRMNAT() || status != 0)
        return Got::Abort;
    // END has its own alternative number in each of the two modes, so the number has to be read
    // together with the mode.
    if ((mode == node_input::kOrEnd && alternative == node_input::kEnd) ||
        (mode == node_input::kOrForceOrEnd && alternative == node_input::kForceEnd))
        return Got::End;
    // No END and no node means that the triplet named nothing usable; the caller withdraws it and
    // asks again.
    return node.is_none() ? Got::NoNode : Got::Node;
}

// Counts one more coefficient on an independent degree of freedom.
void count_on(std::int32_t& code) { code = code < dof::kIndependent ? dof::kIndependent + 1 : code + 1; }

// The message that refuses a degree of freedom of the independent node by
// its code (missing: the one given), 0 when a coefficient may rest on it;
// a free or fixed one only when it is forced into super.
int independent_refusal(std::int32_t code, bool forced, int missing)
{
    // The caller supplies the message for a missing degree of freedom, since the general form
    // speaks of the chosen one and the two-node form of a node that lacks one the dependent node
    // has.
    if (code == dof::kMissing)
        return missing;
    // Forcing lifts this refusal alone; prescribed and dependent codes are refused below even when
    // forced. A super code, or one that already carries coefficients, falls through to 0.
    if ((code == dof::kFree || code == dof::kFixed) && !forced)
        return msg::kDofNotSuper;
    if (code == dof::kPrescribed)
        return msg::kPrescribedCannotBeSuper;
    if (code == dof::kDependent)
        return msg::kDependentCannotInfluence;
    return 0;
}

// Holds one run of the dialogue. Each private level asks its own prompt in a loop and returns a
// code telling the level above whether to ask again or to stop. Mode 1 defines dependencies and
// moves the counts; mode 0 changes factors of stored ones, which leaves the counts alone.
class Dependency {
public:
    Dependency(int count, int mode) : count_(count), mode_(mode) {}

    // The general form; true to ask the dependency type again, false when
    // the command ends.
    bool general()
    {
        for (;;) {
            pg::Ptr node;
            const Got got = given_node(value_prompt::kDependentNode, node);
            if (got == Got::Abort)
                return false;
            // Mode 1 has the dependency type prompt to go back to. Mode 0 enters this form
            // directly, so END finishes the command.
            if (got == Got::End)
                return mode_ == 1;
            // Kept for all the degrees of freedom and independent nodes of this dependent node, so
            // a code set to dependent further down is seen by the next question.
            Condition dependent(node);
            const int result = dependent_dofs(dependent);
            if (result != 0)
                return result > 0;
        }
    }

    // The two-node form; true to ask the dependency type again.
    bool two_node()
    {
        for (;;) {
            pg::Ptr node;
            const Got got = given_node(value_prompt::kDependentNode, node);
            if (got == Got::Abort)
                return false;
            if (got == Got::End)
                return true;
            Condition dependent(node);
            int refusal = 0;
            // This form makes each existing degree of freedom of the node dependent at once, so a
            // single unsuitable code refuses the whole node. Missing ones pass here and are
            // skipped when the coefficients are stored.
            for (std::int32_t c : dependent.codes) {
                if (c == dof::kPrescribed)
                    refusal = msg::kPrescribedCannotBeDependent;
                else if (c == dof::kDependent)
                    refusal = msg::kNodeAlreadyDependent;
                else if (c >= dof::kIndependent)
                    refusal = msg::kDofInfluencesDependency;
                if (refusal != 0)
                    break;
            }
            if (refusal != 0) {
                message(refusal);
                vestul::NEWTRY(kTriplet);
                continue;
            }
            // A fixed or super code is given up with a warning, one message per degree of freedom:
            // three fixed codes give three messages.
            for (std::int32_t c : dependent.codes)
                if (c == dof::kFixed || c == dof::kSuper)
                    message(c == dof::kFixed ? msg::kFixedToDependent : msg::kSuperToDependent, 1);
            const int result = two_independent(dependent);
            if (result < 0)
                return false;
        }
    }

private:
    // A node by the prompt, asked again while none is given: Node, End or
    // Abort.
    Got given_node(int prompt, pg::Ptr& node) const
    {
        // A triplet that names no node is withdrawn and asked again here, so callers handle just
        // Node, End and Abort. The node is cleared on each turn so that none is left from the turn
        // before.
        for (;;) {
            node = pg::Ptr();
            bool forced = false;
            const Got got = ask_node(count_, prompt, node_input::kOrEnd, node, forced);
            if (got != Got::NoNode)
                return got;
            vestul::NEWTRY(kTriplet);
        }
    }

    // 1: back to the dependency type; 0: ask the dependent node again; -1:
    // the command ends.
    int dependent_dofs(Condition& dependent)
    {
        for (;;) {
            const int d = ask_alternative(application::prompt::kDependentDof);
            if (vestul::TRMNAT())
                return -1;
            // An answer outside the six degrees of freedom is the way back to the dependent node
            // prompt.
            if (d < choice::kDofX || d > choice::kDofRz)
                return 0;
            // The answer counts from 1 and the codes from 0; from here on the degree of freedom
            // travels as d - 1.
            const std::int32_t code = dependent.codes[static_cast<std::size_t>(d - 1)];
            int refusal = 0;
            // When defining, a code that is already dependent passes without a message, so one
            // degree of freedom can be made to rest on further independent nodes. One that carries
            // coefficients itself is refused, which keeps dependencies from being stacked on each
            // other.
            if (mode_ == 1) {
                if (code == dof::kMissing)
                    refusal = msg::kDofDoesNotExist;
                else if (code == dof::kPrescribed)
                    refusal = msg::kPrescribedCannotBeDependent;
                else if (code >= dof::kIndependent)
                    refusal = msg::kDofInfluencesDependency;
                else if (code == dof::kFixed || code == dof::kSuper)
                    message(code == dof::kFixed ? msg::kFixedToDependent : msg::kSuperToDependent, 1);
            } else if (code != dof::kDependent) {
                refusal = msg::kNoDependencyOfDof;
            }
            if (refusal != 0) {
                message(refusal);
                vestul::NEWTRY(1);
                continue;
            }
            const int result = independent_nodes(dependent, d - 1);
            if (result < 0)
                return -1;
            if (result > 0)
                return 1;
        }
    }

    // 0: ask the dependent degree of freedom again; -1 the command ends; 1
    // CHANGE is over (END at its independent node).
    int independent_nodes(Condition& dependent, int d)
    {
        for (;;) {
            pg::Ptr node;
            const Got got = given_node(value_prompt::kIndependentNode, node);
            if (got == Got::Abort)
                return -1;
            if (got == Got::End)
                return mode_ == 1 ? 0 : -1;
            // Besides being meaningless as a dependency, the same node would be held in two
            // Condition copies, and the one saved last would wipe out the codes of the other.
            if (node == dependent.node) {
                message(msg::kDependentOnItself);
                vestul::NEWTRY(kTriplet);
                continue;
            }
            Condition independent(node);
            pg::Ptr entry;
            const std::array<pg::Ptr, 1> others = {node};
            // Looks in the dependent node's chain for the entry that joins exactly this pair.
            // There is one matrix of 36 coefficients per pair, shared by all their degrees of
            // freedom.
            pg::GIPDEP(dependent.chain, kFirstKind, dependent.node, kNodeKind, others, kNodeKinds, 1, entry);
            // Zero stands for "no coefficient". A pair without an entry keeps this empty matrix,
            // so any degree of freedom can still be defined on it.
            std::array<float, 36> c{};
            if (!entry.is_none()) {
                pg::Ptr owner;
                std::int32_t kind2 = 0;
                std::int32_t kind1 = 0;
                std::array<pg::Ptr, 1> stored{};
                std::array<std::int32_t, 1> kinds{};
                int n = 1;
                std::int32_t chain_count = 0;
                pg::GDEPIP(entry, owner, kind2, stored, kinds, kind1, c, n, chain_count);
            } else if (mode_ == 0) {
                message(msg::kNotDependentOnNode);
                vestul::NEWTRY(kTriplet);
                continue;
            }
            // The matrix and the independent condition live on through the following questions, so
            // a coefficient just stored is recognised if it is asked for again.
            if (!independent_dofs(dependent, d, independent, c))
                return -1;
        }
    }

    // false when the command ends.
    bool independent_dofs(Condition& dependent, int d, Condition& independent, std::array<float, 36>& c)
    {
        for (;;) {
            const int answer = ask_alternative(mode_ == 1 ? application::prompt::kIndependentDofForced
                                                          : application::prompt::kIndependentDof);
            if (vestul::TRMNAT())
                return false;
            // The FORCE alternatives exist when defining and not when changing, so the upper bound
            // of a valid answer depends on the mode.
            const int last = mode_ == 1 ? static_cast<int>(choice::kForceRz) : static_cast<int>(choice::kDofRz);
            if (answer < choice::kDofX || answer > last)
                return true;
            const bool forced = answer >= choice::kForceX;
            // The forced answers repeat the six degrees of freedom, and the remainder folds them
            // back. An offset of 7 from kDofX gives i = 1, the same degree of freedom as an offset
            // of 1. This needs the forced block to start a multiple of six after kDofX.
            const int i = (answer - choice::kDofX) % kDofs;
            // A reference into the condition, so that count_on() below changes the code which
            // independent.save() writes.
            std::int32_t& code = independent.codes[static_cast<std::size_t>(i)];
            int refusal = 0;
            if (mode_ == 1) {
                // An existing coefficient is refused when defining; storing it again would count
                // it twice on the independent degree of freedom.
                refusal = coefficient(c, d, i) != 0.0F ? msg::kAlreadyDependentOnDof
                                                       : independent_refusal(code, forced, msg::kDofDoesNotExist);
            } else if (code <= dof::kIndependent || coefficient(c, d, i) == 0.0F) {
                refusal = msg::kNotDependentOnDof;
            }
            if (refusal != 0) {
                message(refusal);
                vestul::NEWTRY(1);
                continue;
            }
            float beta = 0.0F;
            // CHANGE offers the stored factor as default. ask_factor() does not return 0, so a
            // changed coefficient stays non-zero and its count stays right.
            if (!ask_factor(mode_ == 1 ? 1.0F : coefficient(c, d, i), true, beta))
                return false;
            int ierr = 0;
            const std::array<pg::Ptr, 1> others = {independent.node};
            // The coefficient is stored before any code is touched. If this fails, neither the
            // count nor the dependent code has moved.
            pg::PDEPCO(dependent.chain, kFirstKind, dependent.node, kNodeKind, others, kNodeKinds, 1, beta, d + 1,
                       i + 1, ierr);
            if (ierr != 0)
                return false;
            coefficient(c, d, i) = beta;
            // One new coefficient, one more count: a free or super code becomes 101, a code of 101
            // becomes 102. CHANGE replaces a coefficient that is already counted.
            if (mode_ == 1) {
                count_on(code);
                dependent.codes[static_cast<std::size_t>(d)] = dof::kDependent;
            }
            // The independent node goes first, and if its save fails the dependent one is not
            // written.
            if (independent.save() != 0 || dependent.save() != 0)
                return false;
            vestul::SKPCOM();
        }
    }

    // -1: the command ends; 0: ask the dependent node again.
    int two_independent(Condition& dependent)
    {
        pg::Ptr first_node;
        pg::Ptr second_node;
        std::array<bool, 2> forced{};
        // The index moves on when a node is accepted, so a refused node is asked for again under
        // the same prompt.
        for (int k = 0; k < 2;) {
            pg::Ptr node;
            bool force = false;
            const Got got = ask_node(count_,
                                     k == 0 ? value_prompt::kFirstIndependentNode : value_prompt::kSecondIndependentNode,
                                     node_input::kOrForceOrEnd, node, force);
            if (got == Got::Abort)
                return -1;
            if (got == Got::End)
                return 0;
            // FORCE is one more answer than the plain triplet and has to be withdrawn with it.
            const int withdrawal = force ? kTriplet + 1 : kTriplet;
            if (got == Got::NoNode) {
                vestul::NEWTRY(withdrawal);
                continue;
            }
            int refusal = 0;
            if (node == dependent.node)
                refusal = msg::kDependentOnItself;
            else if (k == 1 && node == first_node)
                refusal = msg::kTwoDifferentNodes;
            // Read for checking alone. The conditions that are changed and saved are made after
            // both nodes are known.
            const Condition independent(node);
            // Each degree of freedom of the dependent node will rest on the same one of this node,
            // so all of them must be able to carry a coefficient. Those the dependent node lacks
            // do not matter.
            for (std::size_t d = 0; d < 6 && refusal == 0; ++d) {
                if (dependent.codes[d] == dof::kMissing)
                    continue;
                refusal = independent_refusal(independent.codes[d], force, msg::kDofMissingOnIndependent);
            }
            if (refusal != 0) {
                message(refusal);
                vestul::NEWTRY(withdrawal);
                continue;
            }
            (k == 0 ? first_node : second_node) = node;
            forced[static_cast<std::size_t>(k)] = force;
            ++k;
        }

        pg::Xyz p{};
        pg::Xyz a{};
        pg::Xyz b{};
        pg::GNODXZ(dependent.node, p);
        pg::GNODXZ(first_node, a);
        pg::GNODXZ(second_node, b);
        std::array<float, 3> foot{};
        float distance = 0.0F;
        float t = 0.0F;
        // The dependent node is projected on the line through the two independent nodes. The code
        // below takes t as 0 at the first node and 1 at the second.
        qalmik::PRJLIN(p, a, b, 3, foot, distance, t);
        float beta = 0.0F;
        // The default is linear interpolation: t = 0.25 offers 0.75 for the first node and leaves
        // 0.25 for the second. When the foot lies outside the two nodes no default is given and
        // the user has to state a factor.
        const bool has_default = t >= 0.0F && t <= 1.0F;
        if (!ask_factor(has_default ? 1.0F - t : 0.0F, has_default, beta))
            return -1;
        // Extrapolation is allowed with a warning; a factor of 1.25 leaves -0.25 for the second
        // node.
        if (beta < 0.0F || beta > 1.0F)
            message(msg::kFactorOutsideZeroToOne, 1);

        Condition first(first_node);
        Condition second(second_node);
        // The two factors add up to 1. The first cannot be 0, since ask_factor() refuses that; the
        // second is 0 when the answer is exactly 1.
        const std::array<float, 2> factors = {beta, 1.0F - beta};
        const std::array<Condition*, 2> independents = {&first, &second};
        // Degrees of freedom are not mixed: d of the dependent node rests on d of each independent
        // node, so just the diagonal of the coefficient matrix is filled.
        for (std::size_t d = 0; d < 6; ++d) {
            if (dependent.codes[d] == dof::kMissing)
                continue;
            dependent.codes[d] = dof::kDependent;
            for (std::size_t k = 0; k < 2; ++k) {
                // A factor of 0 puts nothing on that node: neither stored
                // nor counted, so the counts stay those of the stored
                // coefficients.
                if (factors[k] == 0.0F)
                    continue;
                // The codes change in the copies here and reach the data model in the saves after
                // the loop, so an error from PDEPCO ends the command before any of the three
                // conditions is written.
                count_on(independents[k]->codes[d]);
                const std::array<pg::Ptr, 1> others = {independents[k]->node};
                int ierr = 0;
                pg::PDEPCO(dependent.chain, kFirstKind, dependent.node, kNodeKind, others, kNodeKinds, 1, factors[k],
                           static_cast<int>(d) + 1, static_cast<int>(d) + 1, ierr);
                if (ierr != 0)
                    return -1;
            }
        }
        // With a factor of 0 nothing rests on that node, and saving it could create a condition
        // that nobody needs.
        for (std::size_t k = 0; k < 2; ++k)
            if (factors[k] != 0.0F && independents[k]->save() != 0)
                return -1;
        if (dependent.save() != 0)
            return -1;
        vestul::SKPCOM();
        return 0;
    }

    // The factor of its prompt until it is not 0; false after an abort.
    static bool ask_factor(float default_value, bool has_default, float& beta)
    {
        std::string prompt;
        application::QBXNXT(value_prompt::kDependencyFactor, prompt);
        for (;;) {
            // Given again before each attempt, so that the prompt asked after a refusal has no
            // default either.
            if (!has_default)
                vestul::NODEFT();
            vestul::NXTREA(beta, default_value, prompt);
            if (vestul::TRMNAT())
                return false;
            // Zero is refused because a stored zero could not be told from an absent coefficient,
            // and the counts rest on that difference.
            if (beta != 0.0F)
                return true;
            message(msg::kFactorIsZero);
            vestul::NEWTRY(1);
        }
    }

    int count_;
    // 1 defines dependencies, 0 changes the factors of existing ones.
    int mode_;
};

}  // namespace

void application::LDEPCM(int count, int mode)
{
    std::int32_t type = -1;
    std::int32_t index = -1;
    int status = 0;
    pg::WHCSEL(type, index, status);
    // Nothing can be asked without a current superelement, as the nodes are looked up from it.
    if (status != 0 || type == -1)
        return;
    Dependency dependency(count, mode);
    // CHANGE has no dependency type prompt: coefficients made by either form are stored alike, so
    // the general dialogue reaches them all.
    if (mode == 0) {
        dependency.general();
        return;
    }
    // Each form returns true when its END leads back to this prompt, false when the command is
    // over.
    for (;;) {
        const int form = ask_alternative(application::prompt::kLinearDependencyType);
        if (vestul::TRMNAT() || form < choice::kGeneralDependency || form > choice::kTwoNodeDependency)
            return;
        if (!(form == choice::kGeneralDependency ? dependency.general() : dependency.two_node()))
            return;
    }
}

void application::DLDEP(int count)
{
    detail::NodeChoice choice;
    if (!detail::which_nodes(count, choice))
        return;
    int without = 0;
    detail::for_each_chosen(choice, [&](pg::Ptr node) {
        Condition own(node);
        if (own.pointer.is_none() || own.chain.is_none()) {
            // The count goes up for each such node, listed or not, as the message after the loop
            // needs the full number.
            if (++without <= kListed)
                list_node(node, "HAS NO LINEAR DEPENDENCY");
            return true;
        }
        dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LinearDependency, "DLDEP");
        for (pg::Ptr entry = own.chain; !entry.is_none();) {
            walk.step();
            pg::Ptr next;
            // The link is read now because the entry is deleted at the end of this turn.
            pg::GDEPNX(entry, next);
            pg::Ptr dependent;
            std::int32_t kind2 = 0;
            std::int32_t kind1 = 0;
            std::array<pg::Ptr, 1> others{};
            std::array<std::int32_t, 1> kinds{};
            std::array<float, 36> c{};
            int n = 1;
            std::int32_t chain_count = 0;
            pg::GDEPIP(entry, dependent, kind2, others, kinds, kind1, c, n, chain_count);
            // An entry in this chain must have this node as its dependent and exactly one
            // independent node; anything else means a damaged chain.
            if (dependent != node || n != 1 || others[0].is_none())
                zantip::SYSERR("DLDEP");
            // Read afresh for each entry, so it holds the counts as the entries before it left
            // them.
            Condition independent(others[0]);
            if (independent.pointer.is_none()) {
                message(msg::kDependencyDataInconsistent);
                zantip::SYSERR("DLDEP");
            }
            // Takes back what count_on() added, one for each non-zero coefficient in column i.
            // With code 102 and coefficients in two rows the code goes 102, 101, 100, and at 100,
            // with nothing resting on it, it becomes free. A code not above 100 is left alone.
            for (int i = 0; i < 6; ++i) {
                std::int32_t& code = independent.codes[static_cast<std::size_t>(i)];
                for (int d = 0; d < 6; ++d) {
                    if (coefficient(c, d, i) != 0.0F && code > dof::kIndependent && --code == dof::kIndependent)
                        code = dof::kFree;
                }
            }
            const bool all_free = std::all_of(independent.codes.begin(), independent.codes.end(),
                                              [](std::int32_t v) { return v == dof::kFree; });
            // A node whose codes are all free can still own a chain, and then the condition has to
            // stay because it holds the head of that chain.
            if (all_free && independent.chain.is_none())
                independent.remove();
            else
                independent.save();
            pg::DELDEP(entry);
            entry = next;
        }
        // All entries are gone, so the old head must not be written back by save().
        own.chain = pg::Ptr::none();
        // Just the dependent codes are released. Codes of 100 and more count coefficients in other
        // nodes' chains and stay as they are.
        for (std::int32_t& code : own.codes)
            if (code == dof::kDependent)
                code = dof::kFree;
        if (std::all_of(own.codes.begin(), own.codes.end(), [](std::int32_t v) { return v == dof::kFree; }))
            own.remove();
        else
            own.save();
        return true;
    });
    // Up to five nodes have been listed in full; beyond that the message gives the total,
    // including the listed ones.
    if (without > kListed) {
        QBXMSG(msg::kNodesWithoutDependencies);
        zantip::MSGINT(without);
        zantip::MSGUSE(-1);
    }
}
