// LOAD and CHANGE LOAD (LOADCM) with the node-load input (LODINP), and
// DELETE LOAD (DLOADC).
//
// A node load is a load of kind 2 on the node with two index words: the
// subtype code (3 force, 1 prescribed displacement or acceleration) and its
// load index, the position among the node's loads of that code in the load
// case. Integer 1 is the complex representation (0 real, 1 imaginary parts,
// 2 phase angles), integer 2 of a prescribed load 1 displacement or 3
// acceleration; the 12 reals are the real parts and then the imaginary
// parts or phase angles, in global directions. A combination term is a
// load of kind 9 on the superelement element of an included occurrence:
// integer 1 the lower-level load case, real 1 the factor.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace dof = application::detail::dof;
using application::detail::message;
using application::detail::message_with_integers;
namespace msg = application::msg;
namespace prompt = application::prompt;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
namespace menu = application::choice;
using application::detail::geti;
using application::detail::NodeChoice;
namespace setting = application::setting;

using Values = std::array<float, 12>;
// Kind of a load head on a node; its entries carry two index words, the subtype code and the load
// index.
constexpr int kNodeLoad = 2;
// Kind of a load head on a superelement element; its entries carry one integer, the lower-level
// case, and one real, the factor.
constexpr int kCombination = 9;
constexpr int kForceCode = 3;
constexpr int kPrescribedCode = 1;
// Prescribed components smaller than this count as zero in prescribed_ok(), so rounding left by a
// rotation does not demand a prescribed degree of freedom.
constexpr float kPrescribedLimit = 0.001F;
constexpr std::array<const char*, 3> kAxes = {"X", "Y", "Z"};

// A subtype of the LOAD SUBTYPE prompt: 1 force, 2 prescribed displacement,
// 3 prescribed acceleration.
std::int32_t code_of(int subtype) { return subtype == 1 ? kForceCode : kPrescribedCode; }

// Displacement and acceleration share a subtype code, and this second integer tells them apart.
// For a force the result is 1, but it is not stored, since force loads are written with one
// integer.
std::int32_t kind_of(int subtype) { return subtype == 3 ? 3 : 1; }

// An integer or END of an alternative prompt; false at END or an abort.
bool ask_integer(int prompt_number, int default_value, bool has_default, int& value)
{
    std::string prompt;
    int table_default = 0;
    std::array<std::string, 3> alternatives;
    int count = 0;
    application::QBXNXA(prompt_number, 3, table_default, prompt, alternatives, count);
    // An integer is allowed beside the listed alternatives, and then the returned index is 0. With
    // no default to offer, NODEFT makes the question one that has to be answered.
    vestul::ALWINT();
    if (has_default)
        vestul::DEFINT(default_value);
    else
        vestul::NODEFT();
    int index = 0;
    vestul::NXTALT(index, 0, prompt, std::span(alternatives).first(static_cast<std::size_t>(count)), count);
    // END and an abort both give false and leave the value untouched. Callers separate them by
    // asking vestul::TRMNAT() afterwards.
    if (vestul::TRMNAT() || index != 0)
        return false;
    value = vestul::ANSINT();
    return true;
}

// R (the first 9 words of a T-MATRIX, by columns) times a 3-vector, in place.
void rotate(const std::array<float, 12>& r, std::span<float> v, bool transposed = false)
{
    // The result is collected apart from v because each output component needs all three input
    // components.
    std::array<float, 3> out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            out[i] += (transposed ? r[i * 3 + j] : r[i + 3 * j]) * v[j];
    std::copy(out.begin(), out.end(), v.begin());
}

// The values turned by R: every 3-vector for representations 0 and 1, the
// real parts only for phase angles.
Values turned(const std::array<float, 12>& r, const Values& given, int representation, bool transposed)
{
    Values out = given;
    // The 12 values are four 3-vectors: two of real parts, two of the second half. Phase angles
    // are no vector components and cannot be rotated, so representation 2 turns the first two and
    // leaves words 6 to 11 as given.
    const std::size_t vectors = representation == 2 ? 2 : 4;
    for (std::size_t k = 0; k < vectors; ++k)
        rotate(r, std::span<float>(out).subspan(3 * k, 3), transposed);
    return out;
}

// Gives none both for a load case that does not exist and for a node without loads in it;
// node_load() treats the two alike.
pg::Ptr node_head(std::int32_t load_case, pg::Ptr node)
{
    pg::Ptr lc;
    pg::GIPLCA(load_case, lc);
    if (lc.is_none())
        return pg::Ptr::none();
    pg::Ptr head;
    pg::GIPLHH(lc, kNodeLoad, node, head);
    return head;
}

// The node's load of this case, subtype and index; none when missing.
pg::Ptr node_load(std::int32_t load_case, pg::Ptr node, int subtype, int index)
{
    const pg::Ptr head = node_head(load_case, node);
    if (head.is_none())
        return pg::Ptr::none();
    // The two index words under which an entry is found: subtype code and load index.
    const std::array<std::int32_t, 2> words = {code_of(subtype), index};
    pg::Ptr entry;
    pg::GIPLDI(head, 2, words, entry);
    // For a force the index words settle the matter. Displacements and accelerations are numbered
    // together under one code, so the entry found may be of the other sort.
    if (entry.is_none() || code_of(subtype) != kPrescribedCode)
        return entry;
    int ni = 2;
    std::array<std::int32_t, 2> integers{};
    int nr = 12;
    Values reals{};
    pg::GLODAR(entry, ni, integers, nr, reals);
    // Asking for displacement 2 when entry 2 is an acceleration compares 3 with 1 and gives none.
    return integers[1] == kind_of(subtype) ? entry : pg::Ptr::none();
}

// The nodes of the current superelement in internal-number order.
std::vector<pg::Ptr> nodes_by_number()
{
    int count = 0;
    int entries = 0;
    pg::CNTNOD(count, entries);
    std::vector<pg::Ptr> nodes;
    // Internal numbers run from 1 to the count. The fixed order decides which node supplies the
    // defaults in CHANGE LOAD and the order in which nodes are reported.
    for (int n = 1; n <= count; ++n) {
        pg::Ptr node;
        pg::GNTNOD(n, node);
        nodes.push_back(node);
    }
    return nodes;
}

bool chosen(const NodeChoice& choice, pg::Ptr node)
{
    int digit = 0;
    // A node selection is kept as the value of one digit of the node's tag, so membership is a
    // comparison and needs no list.
    pg::GNODTG(node, choice.digit, digit);
    return digit == choice.value;
}

// The prescribed values of a node in its own directions must rest on
// PRESCRIBED codes wherever they reach the limit.
bool prescribed_ok(pg::Ptr node, const Values& global, const Values& given, pg::Ptr given_in, int representation)
{
    pg::Ptr direction;
    pg::GNODIP(node, 0, pg::lip::Transformation, direction);
    // A node without a direction of its own has its degrees of freedom along the global axes, and
    // the global values serve as they are.
    Values own = global;
    // If the values were entered in the node's own transformation they are used as entered.
    // Turning them to global and back would add rounding that could lift a zero component over the
    // limit.
    if (!direction.is_none() && direction == given_in) {
        own = given;
    } else if (!direction.is_none()) {
        std::int32_t number = 0;
        std::array<float, 12> t{};
        pg::GTRNDT(direction, number, t);
        // The transposed matrix leads from global to the node's directions, the reverse of the
        // turn in nodes_and_values().
        own = turned(t, global, representation, true);
    }
    // Without a condition the codes stay zero, so a node with no boundary condition can take no
    // prescribed value that reaches the limit.
    pg::Bndcod codes{};
    pg::Ptr condition;
    pg::GNODIP(node, 0, pg::lip::Boundary, condition);
    if (!condition.is_none()) {
        std::int32_t number = 0;
        pg::Ptr chain;
        pg::GBNDIP(condition, number, codes, chain);
    }
    for (std::size_t d = 0; d < 6; ++d) {
        // A prescribed degree of freedom takes any value. On others 0.0005 passes and 0.002
        // refuses the node, whatever its sign.
        if (codes[d] == dof::kPrescribed)
            continue;
        if (std::fabs(own[d]) >= kPrescribedLimit)
            return false;
        // The second half is tested for imaginary parts alone. Phase angles are not magnitudes and
        // would fail the limit without meaning anything.
        if (representation == 1 && std::fabs(own[6 + d]) >= kPrescribedLimit)
            return false;
    }
    return true;
}

// Runs the LOAD dialogue in mode 0 and CHANGE LOAD in mode 1. Control goes down from run() through
// load case, subtype and nodes to the values, and each level returns whether its caller should ask
// again or end. The last load case is a reference, so the caller keeps it as default between
// commands.
class LoadCommand {
public:
    LoadCommand(int mode, std::int32_t& lastcase) : mode_(mode), lastcase_(lastcase)
    {
        largest_ = geti(setting::kLargestInteger);
    }

    void run()
    {
        for (;;) {
            const int answer = ask_alternative(mode_ == 0 ? application::prompt::kLoad
                                                          : application::prompt::kChangeLoad);
            if (vestul::TRMNAT())
                return;
            // The two modes use different prompts whose answers are numbered separately, so each
            // answer is compared with the constants of its own menu. Combinations and assembly
            // loads are available in mode 0.
            const bool node = mode_ == 0 ? answer == menu::kLoadNode : answer == menu::kChangeLoadNode;
            if (node) {
                if (!node_loads())
                    return;
            } else if (mode_ == 0 && answer == menu::kLoadCombination) {
                if (!combination())
                    return;
            } else if (mode_ == 0 && answer == menu::kLoadAssemblyLevel) {
                int status = 0;
                application::LOADAS(status);
                if (status != 0 || vestul::TRMNAT())
                    return;
            } else {
                // END and any answer that is not handled above finish the command.
                return;
            }
        }
    }

private:
    // false when the command ends.
    bool node_loads()
    {
        for (;;) {
            int count = 0;
            int entries = 0;
            // Counted on each pass; with no nodes there is nothing to load, and the user returns
            // to the LOAD prompt instead of leaving the command.
            pg::CNTNOD(count, entries);
            if (count == 0) {
                message(msg::kNoNodesInGroup);
                vestul::NEWTRY(1);
                return true;
            }
            int load_case = 0;
            // The last case is offered as default once there is one, that is from 1 upwards. END
            // returns true and leads back to the LOAD prompt, an abort returns false.
            if (!ask_integer(prompt::kLoadcaseNumber, lastcase_, lastcase_ >= 1, load_case))
                return !vestul::TRMNAT();
            lastcase_ = load_case;
            // A new load may open a load case, so just the number range is checked. CHANGE needs a
            // case that exists already.
            if (mode_ == 0) {
                if (load_case < 1 || load_case > largest_) {
                    message_with_integers(msg::kLoadcaseOutOfRange, {load_case});
                    vestul::NEWTRY(1);
                    continue;
                }
                // A warning that does not stop the input; the number is still used.
                if (load_case > 20)
                    message(msg::kHighLoadcaseWarning, 1);
            } else {
                pg::Ptr lc;
                pg::GIPLCA(load_case, lc);
                if (lc.is_none()) {
                    message_with_integers(msg::kNoSuchLoadcase, {load_case});
                    vestul::NEWTRY(1);
                    continue;
                }
            }
            if (!subtypes(load_case))
                return false;
        }
    }

    // Subtype, nodes, direction and values until END at the subtype
    // prompt (true) or an abort or failure (false).
    bool subtypes(std::int32_t load_case)
    {
        for (;;) {
            // The previous answer is the default, starting with force, so the same subtype can be
            // repeated for several load cases.
            const int subtype = ask_alternative(application::prompt::kLoadSubtype, {}, subtype_);
            if (vestul::TRMNAT())
                return false;
            if (subtype < 1 || subtype > 3)
                return true;
            subtype_ = subtype;
            const int outcome = nodes_and_values(load_case, subtype);
            if (outcome < 0)
                return false;
            // Outcome 1 leaves for the load case prompt, while 0 falls through and asks the
            // subtype again.
            if (outcome == 1)
                return true;
        }
    }

    // -1 the command ends; 0 ask the subtype again; 1 ask the load case.
    int nodes_and_values(std::int32_t load_case, int subtype)
    {
        // The loop repeats in one case: CHANGE found no load of the given index on the selected
        // nodes. The other paths return.
        for (;;) {
            const int answer = ask_alternative(application::prompt::kWhichNodes);
            if (vestul::TRMNAT())
                return -1;
            if (answer < menu::kNodesTagged || answer > menu::kNodesSelect)
                return 0;
            NodeChoice choice;
            // Selecting nothing is no abort; it ends this load and goes back to the load case
            // prompt.
            if (!application::detail::nodes_by_answer(0, answer, choice)) {
                if (vestul::TRMNAT())
                    return -1;
                vestul::SKPCOM();
                return 1;
            }
            const int direction = ask_alternative(application::prompt::kLoadCoordinateSystem);
            if (vestul::TRMNAT())
                return -1;
            // Stays none unless a transformation is chosen. prescribed_ok() compares it with each
            // node's direction to recognise values that need no turning.
            pg::Ptr transformation;
            std::array<float, 12> t{};
            if (direction == menu::kLoadTransformation) {
                std::string prompt;
                application::QBXNXT(value_prompt::kTransformationNumber, prompt);
                // An undefined number is withdrawn and asked again; the loop is left with an
                // existing transformation or by an abort.
                for (;;) {
                    vestul::NODEFT();
                    int number = 0;
                    vestul::NXTINT(number, 0, prompt);
                    if (vestul::TRMNAT())
                        return -1;
                    pg::GIPTRN(number, transformation);
                    if (!transformation.is_none())
                        break;
                    message_with_integers(msg::kTransformationUndefined, {number});
                    vestul::NEWTRY(1);
                }
                std::int32_t number = 0;
                pg::GTRNDT(transformation, number, t);
            }
            const std::vector<pg::Ptr> nodes = nodes_by_number();
            Values given{};
            int representation = 0;
            int index = 0;
            int empty = 0;
            if (mode_ == 0) {
                application::LODINP(0, subtype, representation, 12, given, empty);
                if (vestul::TRMNAT())
                    return -1;
                // A load of zeros alone is not created.
                if (empty == 1) {
                    message(msg::kNoLoadSpecified);
                    vestul::SKPCOM();
                    return 1;
                }
            } else {
                std::string prompt;
                application::QBXNXT(value_prompt::kLoadIndex, prompt);
                vestul::NXTINT(index, 1, prompt);
                if (vestul::TRMNAT())
                    return -1;
                pg::Ptr first;
                // The first selected node, by internal number, that has this load supplies the
                // values offered as defaults. The answers are then written to each selected node
                // that has the load, even where its old values differed.
                for (pg::Ptr node : nodes) {
                    if (chosen(choice, node))
                        first = node_load(load_case, node, subtype, index);
                    if (!first.is_none())
                        break;
                }
                if (first.is_none()) {
                    message(msg::kNoLoadsOnSelectedNodes);
                    vestul::SKPCOM();
                    continue;
                }
                int ni = 2;
                std::array<std::int32_t, 2> integers{};
                int nr = 12;
                pg::GLODAR(first, ni, integers, nr, given);
                // The stored representation goes in with the values, so that LODINP can offer the
                // second half as defaults when the user keeps the same representation.
                representation = integers[0];
                application::LODINP(1, subtype, representation, 12, given, empty);
                if (vestul::TRMNAT())
                    return -1;
            }
            // Loads are stored in global directions whatever system they were entered in; R leads
            // from the transformation to global.
            const Values global = direction == menu::kLoadTransformation ? turned(t, given, representation, false)
                                                                         : given;
            int stored = 0;
            for (pg::Ptr node : nodes) {
                if (!chosen(choice, node))
                    continue;
                pg::Ptr entry;
                // The load index is looked up per node. A node without that load is listed and
                // passed over, and the others are still changed.
                if (mode_ == 1) {
                    entry = node_load(load_case, node, subtype, index);
                    if (entry.is_none()) {
                        application::QBXMSG(application::msg::kNoLoadsOfIndexAndType);
                        application::detail::list_node(node, {}, -1);
                        continue;
                    }
                }
                // Prescribed values need suitable boundary codes and forces do not. An unsuitable
                // node is listed and passed over without stopping the rest.
                if (subtype != 1 && !prescribed_ok(node, global, given, transformation, representation)) {
                    application::QBXMSG(application::msg::kInsufficientBoundary);
                    application::detail::list_node(node, {}, -1);
                    continue;
                }
                const std::array<std::int32_t, 2> integers = {representation, kind_of(subtype)};
                // A force has no second integer, since displacement or acceleration is no question
                // there.
                const int ni = subtype == 1 ? 1 : 2;
                if (mode_ == 0) {
                    const std::array<std::int32_t, 2> words = {code_of(subtype), 0};
                    int ierr = 0;
                    // Mode 1 has its entry from node_load() and overwrites it. On an error here
                    // the command ends, and loads already made on earlier nodes remain.
                    pg::NEWLOD(load_case, kNodeLoad, node, 2, words, ni, 12, entry, ierr);
                    if (ierr != 0)
                        return -1;
                }
                // All 12 values are replaced, so a change cannot leave old imaginary parts behind.
                pg::PLODAR(entry, ni, integers, 12, global);
                ++stored;
            }
            // Counts the nodes actually written. With 10 nodes selected and 3 passed over it
            // reports 7.
            message_with_integers(mode_ == 0 ? msg::kLoadsCreated : msg::kLoadsChanged, {stored}, 0);
            vestul::SKPCOM();
            // Back to the load case prompt, so the same values can be followed by another case.
            return 1;
        }
    }

    // COMBINATION; false when the command ends.
    bool combination()
    {
        for (;;) {
            std::vector<std::int32_t> cases;
            // The number of answers to withdraw if a case proves taken: 1 for a single number, 4
            // for a range, which is the range alternative, low, high and step.
            int step_count = 1;
            int n = 0;
            {
                std::string prompt;
                int table_default = 0;
                std::array<std::string, 2> alternatives;
                int count = 0;
                application::QBXNXA(application::prompt::kAssemblyLoadcase, 2, table_default, prompt, alternatives,
                                    count);
                vestul::ALWINT();
                vestul::NODEFT();
                int answer = 0;
                vestul::NXTALT(answer, 0, prompt, alternatives, count);
                if (vestul::TRMNAT())
                    return false;
                if (answer == menu::kLoadcaseEnd)
                    return true;
                // Index 0 means an integer was typed, which is a single assembly case. It also
                // becomes the default of the node load prompt; a range leaves that default alone.
                if (answer == 0) {
                    n = vestul::ANSINT();
                    cases = {n};
                    lastcase_ = n;
                } else {
                    int low = 0;
                    int high = 0;
                    int step = 0;
                    // The high number is not asked when the low one was answered by END. Either
                    // END leaves COMBINATION without having made anything.
                    if (!ask_integer(prompt::kLowLoadcase, 0, false, low) ||
                        !ask_integer(prompt::kHighLoadcase, 0, false, high)) {
                        if (vestul::TRMNAT())
                            return false;
                        vestul::SKPCOM();
                        return true;
                    }
                    if (high < low) {
                        message_with_integers(msg::kHighNotAboveLow, {low, high});
                        // Withdraws the range alternative with both numbers, so the whole question
                        // starts again.
                        vestul::NEWTRY(3);
                        continue;
                    }
                    // Just the step is repeated when it is not positive. The check also protects
                    // the remainder below from a division by zero and the filling loop from
                    // running forever.
                    for (;;) {
                        if (!ask_integer(prompt::kLoadcaseStep, 0, false, step)) {
                            if (vestul::TRMNAT())
                                return false;
                            vestul::SKPCOM();
                            return true;
                        }
                        if (step > 0)
                            break;
                        message(msg::kStepMustBePositive);
                        vestul::NEWTRY(1);
                    }
                    // The range must end exactly on the high number: 1 to 10 by 4 leaves a
                    // remainder of 1 and is refused, while 1 to 9 by 4 gives the cases 1, 5 and 9.
                    if ((high - low) % step != 0) {
                        message_with_integers(msg::kLoadcaseNumberingInconsistent, {low, high, step});
                        vestul::NEWTRY(4);
                        continue;
                    }
                    for (int c = low; c <= high; c += step)
                        cases.push_back(c);
                    step_count = 4;
                }
            }
            bool taken = false;
            // All the cases are examined before any term is made, so a clash at the last one
            // leaves no half-built range. A case is taken if it has a combination head; node loads
            // alone do not block it.
            for (std::int32_t c : cases) {
                pg::Ptr lc;
                pg::GIPLCA(c, lc);
                pg::Ptr head;
                if (!lc.is_none())
                    pg::GLCAIP(lc, pg::lip::load_head(kCombination), head);
                if (!head.is_none()) {
                    message_with_integers(msg::kLoadcaseAlreadyDefined, {c});
                    taken = true;
                    break;
                }
            }
            if (taken) {
                vestul::NEWTRY(step_count);
                continue;
            }
            if (!terms(cases))
                return false;
        }
    }

    // The terms of the assembly cases; false when the command ends.
    bool terms(const std::vector<std::int32_t>& cases)
    {
        // Remembered because lower_cases_exist() makes another superelement current and has to
        // find the way back.
        std::int32_t assembly = 0;
        std::int32_t assembly_index = 0;
        int ierr = 0;
        pg::WHCSEL(assembly, assembly_index, ierr);
        // A range that comes down to one case, with low equal to high, is treated like a single
        // number.
        const bool group = cases.size() > 1;
        for (;;) {
            int type = 0;
            // END here finishes the terms and leads to the next assembly case; an abort ends the
            // command.
            if (!ask_integer(prompt::kLowerLevelType, 0, false, type))
                return !vestul::TRMNAT();
            int index = 0;
            if (!ask_integer(prompt::kLowerLevelIndex, 0, false, index)) {
                if (vestul::TRMNAT())
                    return false;
                // Withdraws type and index together, as END at the index means choosing another
                // type.
                vestul::NEWTRY(2);
                continue;
            }
            pg::Ptr element;
            // Terms are loads on the element that stands for the included occurrence, so that
            // occurrence must exist in the assembly.
            pg::GIPELS(type, index, element);
            if (element.is_none()) {
                message_with_integers(msg::kLowerOccurrenceMissing, {type, index});
                vestul::NEWTRY(2);
                continue;
            }
            // With a single assembly case the loop takes several lower-level cases for the same
            // occurrence until END. A group takes one set and goes on to the next occurrence.
            for (;;) {
                int first = 0;
                int step = 1;
                const LowerCase how = ask_lower_case(
                    group ? prompt::kLowestLowerLoadcaseOrStep : prompt::kLowerLevelLoadcase, first);
                if (vestul::TRMNAT())
                    return false;
                if (how == LowerCase::Step && group) {
                    // STEP: the lowest case and the step.
                    if (!ask_integer(prompt::kLowestLowerLoadcase, 0, false, first)) {
                        if (vestul::TRMNAT())
                            return false;
                        // Type, index, STEP and this answer are withdrawn, and the break returns
                        // to the type prompt. The next question withdraws one answer more.
                        vestul::NEWTRY(4);
                        break;
                    }
                    if (!ask_integer(prompt::kLocalLoadcaseStep, 0, false, step)) {
                        if (vestul::TRMNAT())
                            return false;
                        vestul::NEWTRY(5);
                        break;
                    }
                } else if (how != LowerCase::Value) {
                    vestul::SKPCOM();
                    break;
                }
                std::vector<std::int32_t> lower;
                // Assembly cases and lower cases are paired by position. For the cases 11, 12 and
                // 13 with first = 5 and step = 2 the lower cases are 5, 7 and 9; without STEP the
                // step is 1 and they are 5, 6 and 7.
                for (std::size_t k = 0; k < cases.size(); ++k)
                    lower.push_back(first + static_cast<std::int32_t>(k) * step);
                // False means the number was refused and withdrawn, so the lower case is asked
                // again for the same occurrence.
                if (!lower_cases_exist(type, lower, group, assembly))
                    continue;
                std::string prompt;
                int table_default = 0;
                std::array<std::string, 1> alternatives;
                int count = 0;
                application::QBXNXA(prompt::kLoadFactor, 1, table_default, prompt, alternatives, count);
                vestul::ALWREA();
                vestul::DEFREA(1.0F);
                int answer = 0;
                vestul::NXTALT(answer, 0, prompt, alternatives, count);
                if (vestul::TRMNAT())
                    return false;
                // END instead of a factor gives up this term before anything is stored.
                if (answer != 0) {
                    vestul::NEWTRY(group ? 7 : 4);
                    break;
                }
                const float factor = vestul::ANSREA();
                // One term for each assembly case, all with the same factor. If one cannot be made
                // the command ends, and the terms before it stay.
                for (std::size_t k = 0; k < cases.size(); ++k) {
                    const std::array<std::int32_t, 1> words = {1};
                    pg::Ptr entry;
                    pg::NEWLOD(cases[k], kCombination, element, 1, words, 1, 1, entry, ierr);
                    if (ierr != 0)
                        return false;
                    const std::array<std::int32_t, 1> integers = {lower[k]};
                    const std::array<float, 1> reals = {factor};
                    pg::PLODAR(entry, 1, integers, 1, reals);
                }
                vestul::SKPCOM();
                if (group)
                    break;
            }
        }
    }

    // What the lower-level load case prompt gave: an integer (into value),
    // END, or STEP (prompt 321 only).
    enum class LowerCase { Value, End, Step };
    static LowerCase ask_lower_case(int prompt_number, int& value)
    {
        std::string prompt;
        int table_default = 0;
        std::array<std::string, 2> alternatives;
        int count = 0;
        application::QBXNXA(prompt_number, 2, table_default, prompt, alternatives, count);
        vestul::ALWINT();
        vestul::NODEFT();
        int index = 0;
        vestul::NXTALT(index, 0, prompt, std::span(alternatives).first(static_cast<std::size_t>(count)), count);
        // The value is written for a typed integer alone; for END and STEP the caller's number is
        // unchanged.
        if (index == 0)
            value = vestul::ANSINT();
        // What an index means follows from the number of alternatives the prompt has. With two, 1
        // is STEP and 2 is END; with one, any index but 0 is END.
        if (count == 2)  // STEP, END
            return index == 1 ? LowerCase::Step : index == 2 ? LowerCase::End : LowerCase::Value;
        return index == 0 ? LowerCase::Value : LowerCase::End;
    }

    // The lower-level load cases must exist in a superelement above the
    // first level; on the first level they are taken with a warning.
    bool lower_cases_exist(std::int32_t type, const std::vector<std::int32_t>& lower, bool group, std::int32_t assembly)
    {
        int ierr = 0;
        // The load cases of the lower type can be looked up once that type is current. The
        // assembly is made current again before any return, otherwise terms() would create its
        // loads in the lower superelement.
        pg::CURSEL(type, 0, ierr);
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, ierr);
        // Without an occurrence the level stays 1, so missing cases then bring a warning and no
        // refusal.
        std::int32_t level = 1;
        if (!occurrence.is_none())
            pg::GASUDT(occurrence, 312, level, ierr);
        int missing = 0;
        std::int32_t first_missing = 0;
        for (std::int32_t c : lower) {
            pg::Ptr lc;
            pg::GIPLCA(c, lc);
            // The count is raised for missing cases alone, and the first of them is remembered. If
            // 4 and 5 are missing out of 3, 4 and 5, the result is a count of 2 and the number 4.
            if (lc.is_none() && missing++ == 0)
                first_missing = c;
        }
        pg::CURSEL(assembly, 0, ierr);
        if (missing == 0)
            return true;
        // Above the first level a missing case refuses the whole list, and the first missing
        // number is named.
        if (level > 1) {
            message_with_integers(msg::kLoadcaseNotInType, {first_missing, type});
            vestul::NEWTRY(1);
            return false;
        }
        // A group is told how many cases are missing, a single case its number.
        if (group)
            message_with_integers(msg::kLoadcasesNotYetDefined, {missing});
        else
            message_with_integers(msg::kLoadcaseNotYetDefined, {first_missing});
        return true;
    }

    // 0 creates loads, 1 changes stored ones.
    int mode_;
    // Refers to the caller's variable, which must outlive the command object.
    std::int32_t& lastcase_;
    // Largest load case number accepted when creating.
    std::int32_t largest_ = 0;
    // The last subtype answered, kept as default across load cases for the duration of one
    // command.
    int subtype_ = 1;
};

// DELETE LOAD NODE in one load case until END at the subtype prompt (0) or
// until the case is gone (1); -1 when the command ends.
int delete_node_loads(std::int32_t load_case)
{
    for (;;) {
        // Looked up on each pass, because the deletions of the pass before may have removed the
        // load case together with its last load.
        pg::Ptr lc;
        pg::GIPLCA(load_case, lc);
        if (lc.is_none())
            return 1;
        int nodes = 0;
        int entries = 0;
        pg::CNTNOD(nodes, entries);
        if (nodes == 0) {
            message(msg::kNoNodesInGroup);
            vestul::NEWTRY(1);
            return 0;
        }
        vestul::NODEFT();
        // This prompt has ALL in front of the three subtypes, so its answers are one higher than
        // those of the LOAD SUBTYPE prompt. The comparisons below subtract 1 before using
        // code_of() and kind_of().
        const int subtype = ask_alternative(application::prompt::kLoadSubtypeOrAll);
        if (vestul::TRMNAT())
            return -1;
        if (subtype < menu::kSubtypeAll || subtype > menu::kSubtypeAcceleration)
            return 0;
        // False for a refusal and for an abort alike, so each caller asks TRMNAT() to separate
        // them.
        const auto confirmed = [] {
            const int answer = ask_alternative(application::prompt::kConfirmDeletion);
            return !vestul::TRMNAT() && answer == menu::kConfirmYes;
        };
        // Deleting all subtypes is confirmed before the nodes are chosen. A refusal goes back to
        // the subtype prompt.
        if (subtype == menu::kSubtypeAll && !confirmed()) {
            if (vestul::TRMNAT())
                return -1;
            vestul::SKPCOM();
            continue;
        }
        NodeChoice choice;
        const int which = ask_alternative(application::prompt::kWhichNodes);
        if (vestul::TRMNAT())
            return -1;
        if (which < menu::kNodesTagged || which > menu::kNodesSelect)
            continue;
        // An empty selection does not stop the dialogue here: the remaining answers are still
        // read, and the result is the message that nothing was deleted.
        const bool any_chosen = application::detail::nodes_by_answer(0, which, choice);
        if (vestul::TRMNAT())
            return -1;
        int index = 0;  // 0: every index
        if (subtype != menu::kSubtypeAll) {
            std::string prompt;
            int table_default = 0;
            std::array<std::string, 1> alternatives;
            int count = 0;
            application::QBXNXA(application::prompt::kLoadIndex, 1, table_default, prompt, alternatives, count);
            vestul::ALWINT();
            vestul::NODEFT();
            int answer = 0;
            vestul::NXTALT(answer, 0, prompt, alternatives, count);
            if (vestul::TRMNAT())
                return -1;
            // ALL leaves the index at 0, which the selection below reads as any index, and it
            // needs its own confirmation.
            if (answer == menu::kLoadIndexAll) {
                if (!confirmed()) {
                    if (vestul::TRMNAT())
                        return -1;
                    vestul::SKPCOM();
                    continue;
                }
            } else {
                index = vestul::ANSINT();
            }
        }
        int deleted = 0;
        if (any_chosen) {
            // Heads and entries are fetched before the current one is
            // deleted; the walk ends when the load case has gone.
            pg::Ptr head;
            pg::GLCAIP(lc, pg::lip::load_head(kNodeLoad), head);
            dorvel::WalkGuard heads = pg::walk_guard(pg::DataType::LoadHead, "DLOADC");
            while (!head.is_none()) {
                heads.step();
                pg::Ptr next_head;
                // Taken now, because deleting the last entry of a head can remove the head itself.
                pg::GLHDIP(head, pg::lip::OlderInCase, next_head);
                pg::Ptr node;
                pg::GLHDIP(head, pg::lip::LoadedObject, node);
                if (chosen(choice, node)) {
                    // The entries to go are collected first and deleted after the walk. The index
                    // words compared are thus those from before any deletion, and no link is read
                    // from a deleted entry.
                    std::vector<pg::Ptr> doomed;
                    pg::Ptr entry;
                    dorvel::WalkGuard entries = pg::walk_guard(pg::DataType::LoadData, "DLOADC");
                    for (pg::GIPLDF(head, entry); !entry.is_none();) {
                        entries.step();
                        std::array<std::int32_t, 2> words{};
                        pg::GLODIX(entry, 2, words);
                        int ni = 2;
                        std::array<std::int32_t, 2> integers{};
                        int nr = 12;
                        Values reals{};
                        pg::GLODAR(entry, ni, integers, nr, reals);
                        // For accelerations, answer 4 becomes subtype 3, so code 1, the wanted
                        // index and second integer 3 must all agree. The second integer is
                        // compared for prescribed loads alone, since forces do not store it.
                        const bool selected = subtype == menu::kSubtypeAll ||
                                              (words[0] == code_of(subtype - 1) && (index == 0 || words[1] == index) &&
                                               (words[0] != kPrescribedCode || integers[1] == kind_of(subtype - 1)));
                        // With a given index at most one entry per node is taken; with index 0 all
                        // that match are.
                        if (selected && (index == 0 || doomed.empty()))
                            doomed.push_back(entry);
                        pg::Ptr next;
                        pg::GNXLOD(entry, next);
                        entry = next;
                    }
                    for (pg::Ptr d : doomed)
                        pg::DELLOD(d);
                    deleted += static_cast<int>(doomed.size());
                }
                pg::Ptr still;
                // The load case can vanish with its last load. The next head would then belong to
                // something that no longer exists, so the walk stops before using it.
                pg::GIPLCA(load_case, still);
                if (still.is_none())
                    break;
                head = next_head;
            }
        }
        if (deleted == 0)
            message(msg::kNoLoadsDeleted, 0);
        else
            message_with_integers(msg::kLoadsDeleted, {deleted}, 0);
        // Goes round again for further deletions in the same case; the lookup at the top of the
        // loop notices if the case has gone.
        vestul::SKPCOM();
    }
}

// The included locations of the current superelement whose names match
// the name (a pattern when it holds a wildcard), in address order.
std::vector<pg::Ptr> locations_named(const std::string& name, bool wildcard)
{
    std::vector<pg::Ptr> found;
    pg::Ptr location;
    for (pg::GFSSOC(location); !location.is_none();) {
        pg::Ptr named;
        pg::GNMSOC(location, named);
        // A location without a name cannot match, not even a pattern.
        if (!named.is_none()) {
            // The name is read into a blank-filled buffer, cut to the length returned, with a
            // negative length taken as 0, and then stripped of trailing blanks. Without this the
            // exact comparison would fail on padding.
            std::string text(129, ' ');
            int n = 129;
            pg::GDANAM(named, text, n);
            text.resize(static_cast<std::size_t>(std::max(n, 0)));
            text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
            // A name with a wildcard can yield several locations; a plain one must be equal in
            // full.
            const bool match = wildcard ? wimpel::TXTWLD(text, static_cast<int>(text.size()), name,
                                                         static_cast<int>(name.size()))
                                        : text == name;
            if (match)
                found.push_back(location);
        }
        pg::Ptr next;
        pg::GNXSOC(location, next);
        location = next;
    }
    return found;
}

// The next free load case number of the current superelement.
std::int32_t next_free_case()
{
    int count = 0;
    pg::CNTLOD(213, count);
    // The search starts one above the count and steps over numbers in use. If the count is 3 and
    // case 4 exists, the result is 5. A gap lower down is not filled. The superelement in question
    // must be current when this is called.
    std::int32_t number = count + 1;
    for (;;) {
        pg::Ptr lc;
        pg::GIPLCA(number, lc);
        if (lc.is_none())
            return number;
        ++number;
    }
}

// One location's chain of terms from its innermost occurrence up to the
// assembly case; false (with a message, nothing made) when an occurrence
// of its path no longer exists, or on a data-model failure (status).
bool carry_up(std::int32_t assembly, pg::Ptr location, std::int32_t assembly_case, std::int32_t lower_case,
              float factor, int& status)
{
    int n = 0;
    pg::GNUSOC(location, n);
    // The path of the location, one triple per level, with the outermost first and the innermost
    // last. The first word is the type, and the third serves to find the element in its parent.
    std::vector<std::array<std::int32_t, 3>> triples(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        pg::GSUSOC(location, k, triples[static_cast<std::size_t>(k - 1)]);
    // The superelement that contains level k: the assembly itself for the outermost level,
    // otherwise the type one level further out. For k = 3 that is the type in triples[1].
    const auto parent_of = [&](int k) { return k == 1 ? assembly : triples[static_cast<std::size_t>(k - 2)][0]; };
    // The whole path is checked first, so that a stale location adds no
    // terms at all.
    std::vector<pg::Ptr> elements(static_cast<std::size_t>(n));
    // Elements are looked up with their parent made current, because the same type and index mean
    // something else in another superelement. The pointers are kept for the second pass.
    for (int k = n; k >= 1; --k) {
        const auto& t = triples[static_cast<std::size_t>(k - 1)];
        int ierr = 0;
        pg::CURSEL(parent_of(k), 0, ierr);
        if (ierr == 0)
            pg::GIPELS(t[0], t[2], elements[static_cast<std::size_t>(k - 1)]);
        if (ierr != 0 || elements[static_cast<std::size_t>(k - 1)].is_none()) {
            zantip::MSGPUT("Superelement occurrence does not exist.");
            zantip::MSGPUT("Sel: $$$$$$, idx: $$$$$$, as $$$$$$");
            zantip::MSGINT(t[0]);
            zantip::MSGINT(t[1]);
            zantip::MSGINT(t[2]);
            zantip::MSGPUT("The location is passed over");
            zantip::MSGUSE(1);
            // The assembly is made current again for the next location. Status is left alone, so
            // the caller sees a location passed over and no failure.
            pg::CURSEL(assembly, 0, ierr);
            return false;
        }
    }
    // The load case of the superelement one level down which the next term refers to; it moves up
    // with the loop.
    std::int32_t source = lower_case;
    // Works from the innermost level outwards, since each term needs the number of the case made
    // just below it. With two levels and lower case 3, the intermediate superelement gets a new
    // case, say 8, that takes 3 with the factor, and then the assembly case takes 8 with factor 1.
    for (int k = n; k >= 1; --k) {
        const auto& t = triples[static_cast<std::size_t>(k - 1)];
        const std::int32_t parent = parent_of(k);
        pg::CURSEL(parent, 0, status);
        // The assembly case is the user's number. Intermediate levels get a free number, so their
        // existing load cases are not mixed with this one.
        const std::int32_t target = k == 1 ? assembly_case : next_free_case();
        // The factor is applied once, at the innermost term. Repeating it would multiply it by
        // itself at each level.
        const float f = k == n ? factor : 1.0F;
        const std::array<std::int32_t, 1> words = {1};
        pg::Ptr entry;
        pg::NEWLOD(target, kCombination, elements[static_cast<std::size_t>(k - 1)], 1, words, 1, 1, entry, status);
        if (status != 0)
            return false;
        const std::array<std::int32_t, 1> integers = {source};
        const std::array<float, 1> reals = {f};
        // The term is a combination entry like those of COMBINATION, with the case below as its
        // integer and the factor as its real.
        pg::PLODAR(entry, 1, integers, 1, reals);
        zantip::MSGPUT("Creating load in superelement $$$$$$");
        zantip::MSGINT(parent);
        zantip::MSGPUT("From superelement $$$$$ index $$$$$$$");
        zantip::MSGINT(t[0]);
        zantip::MSGINT(t[1]);
        zantip::MSGPUT("load case $$$$$ from loadcase $$$$$$");
        zantip::MSGINT(target);
        zantip::MSGINT(source);
        zantip::MSGPUT("Load factor $$$$.$$");
        zantip::MSGREA(f);
        zantip::MSGPUT(" ");
        zantip::MSGUSE(0);
        // The case just filled is what the next level up has to include.
        source = target;
    }
    // Each step has changed the current superelement, so the assembly is restored for the caller.
    pg::CURSEL(assembly, 0, status);
    return true;
}

}  // namespace

void application::LOADAS(int& status)
{
    status = 0;
    // Remembered as the top of each path; carry_up() returns to it after its tour through the
    // lower superelements.
    std::int32_t assembly = -1;
    std::int32_t index = -1;
    pg::WHCSEL(assembly, index, status);
    if (status != 0)
        return;
    for (;;) {
        int assembly_case = 0;
        // END here is the normal way out and leaves the status at 0.
        if (!ask_integer(prompt::kAssemblyLoadcaseToInclude, 0, false, assembly_case))
            return;
        // Several loads can be included in the same assembly case. Another answer than INCLUDE
        // goes back to ask for the next case.
        for (;;) {
            const int answer = detail::ask_alternative(application::prompt::kLoadAssembly);
            if (vestul::TRMNAT())
                return;
            if (answer != menu::kIncludeLoad)
                break;
            // END at the factor asks the location name again; END at the
            // lower case cancels LOAD ASSEMBLY.
            std::vector<pg::Ptr> found;
            int lower_case = 0;
            float factor = 1.0F;
            // Name, lower case and factor are taken as one set. END at the factor leaves the flag
            // false, and the set is asked anew from the name.
            for (bool asked = false; !asked;) {
                for (;;) {
                    std::string name(129, ' ');
                    int length = 0;
                    int wildcard = 0;
                    NAMINP(value_prompt::kLocationName, "", 2, name, length, wildcard);
                    if (vestul::TRMNAT())
                        return;
                    name.resize(static_cast<std::size_t>(length));
                    // Searched at once, so that an unknown name is refused before the other
                    // questions are put.
                    found = locations_named(name, wildcard != 0);
                    if (!found.empty())
                        break;
                    zantip::MSGPUT("The name " + name + " does not exist");
                    zantip::MSGPUT("Please give a new name");
                    zantip::MSGUSE(1);
                    vestul::NEWTRY(1);
                }
                if (!ask_integer(prompt::kLowerLoadcaseToInclude, 0, false, lower_case))
                    return;
                std::string prompt;
                int table_default = 0;
                std::array<std::string, 1> alternatives;
                int count = 0;
                QBXNXA(prompt::kLoadFactor, 1, table_default, prompt, alternatives, count);
                vestul::ALWREA();
                vestul::DEFREA(1.0F);
                int end = 0;
                vestul::NXTALT(end, 0, prompt, alternatives, count);
                if (vestul::TRMNAT())
                    return;
                // Index 0 means that a number or the default was taken as the factor.
                if (end == 0) {
                    factor = vestul::ANSREA();
                    asked = true;
                }
            }
            // A pattern that matches several locations gives one chain of terms for each, all
            // ending in the same assembly case.
            for (pg::Ptr location : found) {
                // The returned bool is not needed: a location with a broken path has been reported
                // and the next one follows. Just a data-model failure, seen in the status, ends
                // the loop.
                carry_up(assembly, location, assembly_case, lower_case, factor, status);
                if (status != 0)
                    return;
            }
            vestul::SKPCOM();
        }
    }
}

void application::LODINP(int mode, int subtype, int& representation, int count, std::span<float, 12> values, int& empty)
{
    // A new load starts from zeros and a real representation. In mode 1 the caller's values and
    // representation are the defaults and must be set beforehand.
    if (mode == 0) {
        std::fill_n(values.begin(), std::min(count, 12), 0.0F);
        representation = 0;
    }
    const int base = subtype == 1   ? value_prompt::kForceValues
                     : subtype == 2 ? value_prompt::kDisplacementValues
                                    : value_prompt::kAccelerationValues;
    // Asks X, Y and Z twice into the six words from position at, the second three under the prompt
    // numbered one lower. A value is stored after the abort check, so an abort keeps the
    // components answered before it and the caller must test TRMNAT() before using the array.
    const auto ask_six = [&](int first_prompt, std::size_t at, bool keep) {
        for (std::size_t k = 0; k < 6; ++k) {
            std::string prompt;
            QBXNXT(first_prompt - static_cast<int>(k / 3), prompt);
            float value = 0.0F;
            vestul::NXTREA(value, keep ? values[at + k] : 0.0F, detail::with_field(prompt, kAxes[k % 3]));
            if (vestul::TRMNAT())
                return false;
            values[at + k] = value;
        }
        return true;
    };
    if (!ask_six(base, 0, mode != 0))
        return;
    // CHANGE offers the stored complex representation as default; otherwise the default is the
    // third answer, which makes the load real.
    const int answer = detail::ask_alternative(application::prompt::kComplexLoad, {},
                                               mode != 0 && representation > 0 ? representation : 3);
    if (vestul::TRMNAT())
        return;
    if (answer == 1 || answer == 2) {
        // Old values of the second half are offered when the representation stays the same.
        // Imaginary parts make no sensible defaults for phase angles, nor the other way round.
        const bool keep = mode != 0 && representation == answer;
        // The prompts go down in pairs: imaginary parts start 2 below the base and phase angles 4
        // below. The Y rotation of a phase angle, k = 4, thus uses base - 5.
        if (!ask_six(base - 2 * answer, 6, keep))
            return;
        representation = answer;
    } else {
        representation = 0;
        // A load turned back to real must not keep the second half of its former representation.
        std::fill(values.begin() + 6, values.end(), 0.0F);
    }
    // All 12 values are tested, so zero real parts with a non-zero imaginary part or phase angle
    // do not count as empty. After an abort this line is not reached and the flag keeps the
    // caller's value.
    empty = std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0F; }) ? 1 : 0;
}

void application::LOADCM(int mode, std::int32_t& lastcase)
{
    // A new object for each command: the subtype default starts with force again, while the last
    // load case lives on in the caller's variable.
    LoadCommand command(mode, lastcase);
    command.run();
}

void application::DLOADC(int count)
{
    (void)count;
    for (;;) {
        const int kind = ask_alternative(application::prompt::kDeleteLoad);
        if (vestul::TRMNAT() || kind < menu::kDeleteLoadCombination || kind > menu::kDeleteLoadNode)
            return;
        // Repeats the load case prompt as long as the flag is raised. Leaving the loop returns to
        // the choice between combinations and node loads.
        for (bool again = true; again;) {
            again = false;
            int load_case = 0;
            if (!ask_integer(prompt::kDeleteLoadcase, 0, false, load_case)) {
                if (vestul::TRMNAT())
                    return;
                vestul::SKPCOM();
                break;
            }
            pg::Ptr lc;
            pg::GIPLCA(load_case, lc);
            if (lc.is_none()) {
                message_with_integers(msg::kLoadcaseDoesNotExist, {load_case});
                vestul::NEWTRY(1);
                again = true;
                continue;
            }
            if (kind == menu::kDeleteLoadCombination) {
                pg::Ptr head;
                pg::GLCAIP(lc, pg::lip::load_head(kCombination), head);
                // The case exists but has no combination, perhaps just node loads; another number
                // is asked for.
                if (head.is_none()) {
                    message_with_integers(msg::kLoadcaseWithoutCombination, {load_case});
                    vestul::NEWTRY(1);
                    again = true;
                    continue;
                }
                // The next head and entry are taken before the current one
                // can go with the last of its entries.
                dorvel::WalkGuard heads = pg::walk_guard(pg::DataType::LoadHead, "DLOADC");
                // Deletes the terms of each included occurrence in turn, one head per superelement
                // element. Node loads of the same case hang on heads of another kind and are not
                // touched.
                while (!head.is_none()) {
                    heads.step();
                    pg::Ptr next_head;
                    pg::GLHDIP(head, pg::lip::OlderInCase, next_head);
                    application::detail::delete_load_entries(head);
                    head = next_head;
                }
                vestul::SKPCOM();
                break;
            }
            const int outcome = delete_node_loads(load_case);
            if (outcome < 0)
                return;
            // Outcome 1 says that the load case went with its last load, so another one is asked
            // for. Outcome 0 leads back to the kind of load.
            again = outcome == 1;
        }
    }
}

bool application::detail::delete_load_entries(pg::Ptr head)
{
    // Gives false when the head had no entries and true after deleting them all. The head must not
    // be used after true, as it can go with its last entry; a caller walking along heads has to
    // fetch the next one first.
    pg::Ptr entry;
    pg::GIPLDF(head, entry);
    if (entry.is_none())
        return false;
    // Each next entry is taken before the current one goes.
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LoadData, "DLOADC");
    while (!entry.is_none()) {
        walk.step();
        pg::Ptr next;
        pg::GNXLOD(entry, next);
        pg::DELLOD(entry);
        entry = next;
    }
    return true;
}
