// The load reports: the node-load overview, the node loads and the load case
// combinations of the current superelement.

#include "reports/frame.h"

#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using reports::detail::fitted;
using reports::detail::kLineWidth;

// Reports the loads of the current superelement by load case: an overview with counts per kind,
// the node loads in full and the load case combinations. All three get their cases from
// load_cases, collect the heads of one kind with heads and visit the entries under each head with
// for_each_entry. The two node-load reports decode an entry with read_entry and page through
// Lines, while the combinations are written through a small function of their own. An entry walk
// cannot be broken off, so a report that may be ended by the user sets a flag, lets the remaining
// entries pass and tests the flag afterwards.
constexpr int kNodeLoadHeads = 52;     // load case pointer item of kind 2
// Only PRILCC follows this chain; the two node-load reports use the one above.
constexpr int kCombinationHeads = 59;  // of kind 9
// The item of a head that leads to the next head, the same for both kinds.
constexpr int kNextHead = 16;
// What the item holds depends on the kind of head: PRILND reads a node from it, PRILCC an element.
constexpr int kLoadedObject = 20;

// The load cases in number order, only the marked ones when asked; the
// run stops on a load that their chains do not reach.
std::vector<pg::Ptr> load_cases(int marked_only, int mark, std::string_view routine)
{
    pg::check_loads(routine);
    std::vector<pg::Ptr> cases;
    int count = 0;
    pg::CNTLOD(pg::lidata::LoadCases, count);
    for (int n = 1; n <= count; ++n) {
        pg::Ptr load_case;
        pg::GNTLCA(n, load_case);
        if (load_case.is_none())
            continue;
        // With marked_only 0 the marker is not read at all and the value of mark does not matter.
        if (marked_only != 0) {
            std::int32_t marker = 0;
            pg::GLCADT(load_case, pg::lidata::LoadCaseMarker, marker);
            if (marker != mark)
                continue;
        }
        cases.push_back(load_case);
    }
    return cases;
}

std::int32_t number_of(pg::Ptr load_case)
{
    std::int32_t number = 0;
    pg::GLCADT(load_case, pg::lidata::LoadCaseNumber, number);
    return number;
}

// The heads of one kind of a load case in chain order.
std::vector<pg::Ptr> heads(pg::Ptr load_case, int item, std::string_view routine)
{
    // The chain is copied into a vector so that callers can test it for being empty or sort what
    // they draw from it without touching the chain.
    std::vector<pg::Ptr> found;
    pg::Ptr head;
    pg::GLCAIP(load_case, item, head);
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LoadHead, routine);
    while (!head.is_none()) {
        walk.step();
        found.push_back(head);
        pg::Ptr next;
        pg::GLHDIP(head, kNextHead, next);
        head = next;
    }
    return found;
}

// The labels of the value lines by representation: real, real and
// imaginary, amplitude and phase in degrees or in radians.
constexpr std::array<std::array<std::string_view, 2>, 4> kRepresentations = {
    {{"REAL", ""}, {"REAL", "IMAG."}, {"AMPL.", "PH-DEG"}, {"AMPL.", "PH-RAD"}}};

// One decoded load entry. The reals are four groups of three: TX TY TZ and RX RY RZ of the first
// part, then the same six directions of the second part, which is used by the complex
// representations.
struct NodeLoad {
    std::array<std::int32_t, 2> index{};     // sub-kind, load index
    std::array<std::int32_t, 2> integers{};  // representation, type
    std::array<float, 12> reals{};
    pg::Ptr element;
    pg::Ptr transformation;
};

NodeLoad read_entry(pg::Ptr entry)
{
    NodeLoad load;
    pg::GLODIX(entry, 2, load.index);
    // These two match the lengths of integers and reals and must change along with them.
    int ni = 2;
    int nr = 12;
    pg::GLODAR(entry, ni, load.integers, nr, load.reals);
    std::int32_t item = 0;
    pg::GLODIT(entry, item, load.element, load.transformation);
    return load;
}

// Each entry of the head's chain.
template <class F>
void for_each_entry(pg::Ptr head, std::string_view routine, F f)
{
    pg::Ptr entry;
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LoadData, routine);
    for (pg::GIPLDF(head, entry); !entry.is_none();) {
        walk.step();
        // The link to the next entry is read after f returns, so f must leave the entry and its
        // link in place.
        f(entry);
        pg::Ptr next;
        pg::GNXLOD(entry, next);
        entry = next;
    }
}

}  // namespace

// Writes one row for each load case taken, even one without node loads. The seven counters stand
// in the order of the title columns, from forces and moments to the second temperature derivative.
void reports::PRILOV(int /*mode*/, int screen, int /*page_length*/, int zeros, int marked_only, int mark)
{
    std::string superelement;
    if (!detail::superelement_line(superelement))
        return;
    detail::sub_heading(screen, "LOADS OVERVIEW", 14, 1);
    const std::array<std::string, 7> heading = {
        std::string(kLineWidth, ' '),
        fitted(superelement, kLineWidth),
        std::string(kLineWidth, ' '),
        fitted("                      N U M B E R   O F   N O D A L   L O A D S", kLineWidth),
        fitted("          FORCES    PRESCR.   PRESCR.   ROT.                TEMP.     TEMP.", kLineWidth),
        fitted("LOADCASE  MOMENTS   DISPL.    ACC.      ACC.      TEMP.     1 DERIV.  2 DERIV.", kLineWidth),
        fitted("--------  --------  --------  --------  --------  --------  --------  --------", kLineWidth),
    };
    trevin::TABHDG(heading, 7);
    detail::Lines out(screen);
    for (pg::Ptr load_case : load_cases(marked_only, mark, "PRILOV")) {
        std::array<int, 7> counts{};
        for (pg::Ptr head : heads(load_case, kNodeLoadHeads, "PRILOV")) {
            // Index 0 of the entry gives the kind and integer 1 the type; combinations that match
            // no branch below are not counted.
            for_each_entry(head, "PRILOV", [&](pg::Ptr entry) {
                const NodeLoad load = read_entry(entry);
                const std::int32_t kind = load.index[0];
                const std::int32_t type = load.integers[1];
                if (kind == 3)
                    ++counts[0];
                else if (kind == 1 && type == 1)
                    ++counts[1];
                else if (kind == 1 && type == 3)
                    ++counts[2];
                else if (kind == 4)
                    ++counts[3];
                else if (kind == 5 && type >= 1 && type <= 3) {
                    counts[4] += type == 1 ? 2 : 1;
                    // The sum 3 + type takes type 2 to counts[5] and type 3 to counts[6], the two
                    // derivative columns.
                    if (type > 1)
                        ++counts[static_cast<std::size_t>(3 + type)];
                }
            });
        }
        std::string line(kLineWidth, ' ');
        jurvak::PUTINT(line, 1, 8, number_of(load_case));
        for (std::size_t k = 0; k < counts.size(); ++k) {
            // Zero counts stay blank unless zeros asks for them. Counter 2, for instance, fills
            // columns 31 to 38.
            if (counts[k] != 0 || zeros != 0)
                jurvak::PUTINT(line, 11 + 10 * static_cast<int>(k), 18 + 10 * static_cast<int>(k), counts[k]);
        }
        if (!out.room(1))
            return;
        out.write(line);
    }
    // As each load case asks for a line, this message appears only when no load case was taken.
    if (!out.any())
        detail::say_empty(screen, -516);
}

// Writes a block of lines for each load entry, ordered by load case, then by node number, then by
// chain. A block is put together completely before it is written, because its height depends on
// the entry and has to be asked for in one piece.
void reports::PRILND(int /*mode*/, int screen, int /*layout*/, int /*page_length*/, std::string_view letter,
                     int decimals, int zeros, int load_type, int digit, int value, int marked_only, int mark)
{
    detail::sub_heading(screen, "NODE LOADS", 10, 1);
    // The table heading is left empty because every block carries its own labels.
    trevin::TABHDG({}, 0);
    detail::Lines out(screen);
    for (pg::Ptr load_case : load_cases(marked_only, mark, "PRILND")) {
        const std::int32_t case_number = number_of(load_case);
        // The heads of the selected nodes by the external number of the
        // node's first identification; equal numbers keep chain order.
        struct Keyed {
            // The key repeats the third number of the triplet for sorting; the whole triplet is
            // kept so that printing need not read the node again.
            std::int32_t key;
            pg::Ptr head;
            pg::Nodext node;
        };
        std::vector<Keyed> keyed;
        for (pg::Ptr head : heads(load_case, kNodeLoadHeads, "PRILND")) {
            pg::Ptr node;
            pg::GLHDIP(head, kLoadedObject, node);
            if (node.is_none())
                continue;
            // A digit of 0 selects all nodes; otherwise the node's tag digit has to hold value.
            if (digit != 0) {
                int tag = 0;
                pg::GNODTG(node, digit, tag);
                if (tag != value)
                    continue;
            }
            pg::Nodext triplet{};
            pg::GNEXIP(node, triplet);
            keyed.push_back({triplet[2], head, triplet});
        }
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
        // Belongs to the first entry printed, not the first one read: entries that are filtered
        // out leave it set, and a case with nothing to print leaves no heading behind.
        bool first_of_case = true;
        for (const Keyed& k : keyed) {
            bool ended = false;
            for_each_entry(k.head, "PRILND", [&](pg::Ptr entry) {
                // A return here ends only the call for this entry, so after a refusal by room the
                // remaining entries of the chain come through and are dropped.
                if (ended)
                    return;
                const NodeLoad load = read_entry(entry);
                const std::int32_t kind = load.index[0];
                const std::int32_t type = load.integers[1];
                // The filter compares with the kind alone, not with the type; 0 lets every kind
                // pass.
                if (load_type != 0 && kind != load_type)
                    return;
                // Labels of the first two value lines; entries without
                // one are passed over.
                std::string_view label1;
                std::string_view label2 = "                RX RY RZ :";
                if (kind == 3) {
                    label1 = "FORCE           TX TY TZ :";
                    label2 = "MOMENT          RX RY RZ :";
                } else if (kind == 1 && type == 1) {
                    label1 = "PRE. DISPL.     TX TY TZ :";
                } else if (kind == 1 && type == 3) {
                    label1 = "PRE. ACC.       TX TY TZ :";
                } else if (kind == 4) {
                    label1 = "CENT. ACC.      TX TY TZ :";
                } else if (kind == 5 && type == 1) {
                    label1 = "TEMPRATURE      TX TY TZ :";
                } else if (kind == 5 && type == 2) {
                    label1 = "TEMP. 1 DERIV.  TX TY TZ :";
                } else if (kind == 5 && type == 3) {
                    label1 = "TEMP. 2 DERIV.  TX TY TZ :";
                } else {
                    // Entries without a label leave before room is called, so they neither open a
                    // page nor use up space on it.
                    return;
                }
                const std::int32_t representation = load.integers[0];
                // Representation 0, and any value outside 1 to 3, is printed as plain real values
                // on two lines.
                const bool complex = representation >= 1 && representation <= 3;
                const bool local = !load.element.is_none() || !load.transformation.is_none();
                // Must equal the number of lines built below. The first entry of a case, complex
                // and in a local system, gives 4 + 1 + 1 + 4 = 10; a later real entry in global
                // directions gives 2 + 1 + 0 + 2 = 5.
                const int n = (first_of_case ? 4 : 2) + 1 + (local ? 1 : 0) + (complex ? 4 : 2);
                if (!out.room(n)) {
                    ended = true;
                    return;
                }
                std::vector<std::string> lines;
                // Returns the place of the new line and not a reference, because adding further
                // lines may move the strings in memory.
                auto labelled = [&](std::string_view label) {
                    std::string line(kLineWidth, ' ');
                    line.replace(0, label.size(), label);
                    lines.push_back(line);
                    return lines.size() - 1;
                };
                lines.emplace_back(kLineWidth, ' ');
                if (first_of_case) {
                    const std::size_t at = labelled("L O A D C A S E          :");
                    jurvak::PUTINT(lines[at], 58, 71, case_number);
                    lines.emplace_back(kLineWidth, ' ');
                }
                std::size_t at = labelled("NODE                     :");
                // The three number fields are columns 28 to 41, 43 to 56 and 58 to 71. The load
                // index and case number below use the second and third of them, so they line up.
                for (int c = 0; c < 3; ++c)
                    jurvak::PUTINT(lines[at], 28 + 15 * c, 41 + 15 * c, k.node[static_cast<std::size_t>(c)]);
                at = labelled("         INDEX  LOADCASE :");
                jurvak::PUTINT(lines[at], 43, 56, load.index[1]);
                jurvak::PUTINT(lines[at], 58, 71, case_number);
                // An element takes precedence over a transformation, so at most one line is added,
                // as counted in n.
                if (!load.element.is_none()) {
                    at = labelled("LOCAL CO. SY. OF ELEMENT :");
                    std::int32_t element_number = 0;
                    pg::GELIDT(load.element, pg::lidata::ExternalElement, element_number);
                    jurvak::PUTINT(lines[at], 28, 41, element_number);
                } else if (!load.transformation.is_none()) {
                    at = labelled("TRANSF. CO. SY.          :");
                    std::int32_t t = 0;
                    std::array<float, 12> matrix{};
                    pg::GTRNDT(load.transformation, t, matrix);
                    jurvak::PUTINT(lines[at], 28, 41, t);
                }
                // Clamping keeps the index inside the four rows of names, whatever number the
                // entry holds.
                const auto& names = kRepresentations[static_cast<std::size_t>(
                    std::clamp(representation, std::int32_t{0}, std::int32_t{3}))];
                const int value_lines = complex ? 4 : 2;
                for (int v = 0; v < value_lines; ++v) {
                    const std::string_view label = v == 0   ? label1
                                                   : v == 1 ? label2
                                                   : v == 2 ? std::string_view("                TX TY TZ :")
                                                            : std::string_view("                RX RY RZ :");
                    at = labelled(label);
                    for (int c = 0; c < 3; ++c) {
                        // Line v = 2 with c = 1 reads reals[7], the TY value of the second part.
                        const float x = load.reals[static_cast<std::size_t>(3 * v + c)];
                        if (x != 0.0F || zeros != 0)
                            jurvak::PUTREA(lines[at], 28 + 15 * c, 41 + 15 * c, letter, decimals, x);
                    }
                    // The first two lines take the first name, such as AMPL., and the other two
                    // the second, such as PH-DEG.
                    const std::string_view name = names[v < 2 ? 0 : 1];
                    // Position 73 leaves six characters up to the line width, exactly the length
                    // of PH-DEG; a longer name would lengthen the line.
                    lines[at].replace(73, name.size(), name);
                }
                for (std::string& line : lines)
                    out.write(line);
                // Cleared only after the block has been written, so the load case heading appears
                // once per case.
                first_of_case = false;
            });
            if (ended)
                return;
        }
    }
    if (!out.any())
        detail::say_empty(screen, -519);
}

// Writes the combination terms of each load case three to a row, starting a new row for each
// superelement. Paging does not go through Lines here: the screen is checked line by line with
// screen_room, and the print file is written without a check.
void reports::PRILCC(int screen, int /*page_length*/, std::string_view letter, int decimals)
{
    const std::array<std::string, 3> titles = {
        "        SUP.EL SUP.EL",
        "LC      TYPE   INDEX  LEVEL   LLC    FACTOR    LLC    FACTOR    LLC    FACTOR",
        "------  ------ ------ ------  ------ --------  ------ --------  ------ --------",
    };
    if (!detail::begin_table(screen, "LOAD CASE COMBINATION", titles))
        return;
    bool any = false;
    // Gives false only on the screen, when the user ends the report; the line has then not been
    // written.
    auto write = [&](std::string& line) {
        if (screen == 0) {
            trevin::WRLINE(line);
            return true;
        }
        if (!detail::screen_room())
            return false;
        trevin::WRSCR(line);
        return true;
    };
    for (pg::Ptr load_case : load_cases(0, 0, "PRILCC")) {
        const std::vector<pg::Ptr> chain = heads(load_case, kCombinationHeads, "PRILCC");
        // Cases without combinations are skipped before the first page is opened, so any stays
        // false if there are none at all and the closing message can appear.
        if (chain.empty())
            continue;
        if (!any) {
            any = true;
            detail::first_page(screen);
        }
        // The case number is put in once, before the heads are visited, and goes out with the
        // first row; after that the buffer is blank.
        std::string line(kLineWidth, ' ');
        jurvak::PUTINT(line, 1, 6, number_of(load_case));
        for (pg::Ptr head : chain) {
            pg::Ptr element;
            pg::GLHDIP(head, kLoadedObject, element);
            std::int32_t type = 0;
            std::int32_t index = 0;
            if (!element.is_none()) {
                pg::GELIDT(element, pg::lidata::SuperelementType, type);
                pg::GELIDT(element, pg::lidata::SuperelementIndex, index);
            }
            std::int32_t level = 0;
            // A status other than 0 ends the report here, leaving the rows already written.
            if (detail::level_of(type, index, level) != 0)
                return;
            jurvak::PUTINT(line, 9, 14, type);
            jurvak::PUTINT(line, 16, 21, index);
            jurvak::PUTINT(line, 23, 28, level);
            // Counts the terms already in the current row, 0 to 2, and starts again for each head
            // so that terms of two superelements never share a row.
            int pairs = 0;
            bool stopped = false;
            for_each_entry(head, "PRILCC", [&](pg::Ptr entry) {
                // The walk goes on after the user has ended the report; without this test the
                // remaining terms would be written.
                if (stopped)
                    return;
                std::int32_t lower = 0;
                float factor = 0;
                pg::combination_term(entry, lower, factor, "PRILCC");
                // The three pairs start in columns 31, 48 and 65; the last factor ends in column
                // 79, the line width, so a fourth pair would not fit.
                const int first = 31 + 17 * pairs;
                jurvak::PUTINT(line, first, first + 5, lower);
                jurvak::PUTREA(line, first + 7, first + 14, letter, decimals, factor);
                // A full row is written at once. The rows after it show terms only, because type,
                // index and level were in the first row of this head.
                if (++pairs == 3) {
                    pairs = 0;
                    if (!write(line))
                        stopped = true;
                    line.assign(kLineWidth, ' ');
                }
            });
            if (stopped)
                return;
            // Writes what is left over: five terms give a row of three and then this row of two,
            // while six terms fill two rows and leave nothing to write.
            if (pairs > 0) {
                if (!write(line))
                    return;
                line.assign(kLineWidth, ' ');
            }
        }
    }
    if (!any)
        detail::say_empty(screen, -503);
}
