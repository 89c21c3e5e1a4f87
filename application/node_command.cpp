// NODE (CMNODE): the coupling mark of the chosen nodes (tag digit 5, which
// the node matching of INCLUDE skips when it is 1) and inequalities between
// the degrees of freedom of two nodes.
//
// An inequality holds, for each degree of freedom d of the first node,
// A(d, c) = +-2 and B(d, c) = scale for a term in degree of freedom c of the
// second node, and A(d, 7) = +-1 and B(d, 7) = constant for the constant
// term; the sign is + for GREATER-OR-EQUAL. Both arrays run by column c,
// d within a column. A node's inequalities form a chain from its pointer
// item 124, the newest first.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using application::detail::ask_alternative;
namespace choice = application::choice;
namespace node_input = application::node_input;
namespace value_prompt = application::value_prompt;

constexpr int kCouplingDigit = 5;
constexpr int kTriplet = 3;

std::size_t at(int d, int c) { return static_cast<std::size_t>(d + 6 * c); }

// One node of the dependent or independent node prompts with END; false at
// END or an abort.
bool ask_node(int prompt, pg::Ptr& node)
{
    std::int32_t type = 0;
    std::int32_t index = 0;
    int status = 0;
    pg::WHCSEL(type, index, status);
    for (;;) {
        pg::Ptr entry;
        pg::Nodext triplet{};
        int alternative = 0;
        application::NODINP(0, prompt, node_input::kOrEnd, 1, type, node, entry, triplet, alternative, status);
        if (vestul::TRMNAT() || status != 0 || alternative == node_input::kEnd)
            return false;
        if (!node.is_none())
            return true;
        vestul::NEWTRY(kTriplet);
    }
}

float ask_real(int prompt_number)
{
    std::string prompt;
    application::QBXNXT(prompt_number, prompt);
    float value = 0.0F;
    vestul::NXTREA(value, 1.0F, prompt);
    return value;
}

// The terms of one inequality until END at the degree-of-freedom prompt;
// false after an abort.
bool ask_terms(std::array<float, 42>& scales, std::array<std::int32_t, 42>& signs)
{
    for (;;) {
        const int d = ask_alternative(application::prompt::kDependentDof);
        if (vestul::TRMNAT())
            return false;
        if (d < choice::kDofX || d > choice::kDofRz)
            return true;
        const int type = ask_alternative(application::prompt::kInequalityType);
        if (vestul::TRMNAT())
            return false;
        const std::int32_t sign = type == choice::kLessOrEqual ? -1 : 1;
        for (;;) {
            const int term = ask_alternative(application::prompt::kInequalityTermType);
            if (vestul::TRMNAT())
                return false;
            if (term == choice::kTermNodeDof) {
                const int c = ask_alternative(application::prompt::kIndependentDof);
                if (vestul::TRMNAT())
                    return false;
                if (c < choice::kDofX || c > choice::kDofRz)
                    continue;
                const float scale = ask_real(value_prompt::kInequalityScale);
                if (vestul::TRMNAT())
                    return false;
                signs[at(d - 1, c - 1)] = 2 * sign;
                scales[at(d - 1, c - 1)] = scale;
            } else if (term == choice::kTermConstant) {
                const float constant = ask_real(value_prompt::kInequalityConstant);
                if (vestul::TRMNAT())
                    return false;
                signs[at(d - 1, 6)] = sign;
                scales[at(d - 1, 6)] = constant;
            } else {
                break;
            }
        }
    }
}

}  // namespace

void application::CMNODE()
{
    for (;;) {
        const int option = ask_alternative(application::prompt::kNodeOption);
        if (vestul::TRMNAT())
            return;
        if (option == choice::kNodeCouple || option == choice::kNodeNotCouple) {
            detail::NodeChoice choice;
            if (!detail::which_nodes(0, choice))
                return;
            const int mark = option == choice::kNodeNotCouple ? 1 : 0;
            detail::for_each_chosen(choice, [mark](pg::Ptr node) {
                pg::PNODTG(node, kCouplingDigit, mark);
                return true;
            });
            continue;
        }
        if (option != choice::kNodeInequality)
            return;
        for (;;) {
            std::array<float, 42> scales{};
            std::array<std::int32_t, 42> signs{};
            pg::Ptr first;
            pg::Ptr second;
            if (!ask_node(value_prompt::kDependentNode, first) || !ask_node(value_prompt::kIndependentNode, second))
                break;
            if (!ask_terms(scales, signs))
                return;
            pg::Ptr made;
            int ierr = 0;
            pg::NEWIEQ(first, second, scales, signs, made, ierr);
            if (ierr != 0)
                return;
            pg::Ptr newest;
            pg::GNODIP(first, 0, pg::lip::FirstInequality, newest);
            pg::PIEQLK(made, newest);
            pg::PNODIP(first, 0, pg::lip::FirstInequality, made);
        }
        if (vestul::TRMNAT())
            return;
    }
}
