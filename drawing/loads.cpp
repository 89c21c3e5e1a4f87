// Colouring the first-level occurrences of the current assembly: by type
// (colour-superelements), by one located type, or by what an assembly load
// case takes from them, expanded down the levels through the superelement
// loads; with the colour legend and the factor labels.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "foundation/btindex/btindex.h"
#include "foundation/mathematics/qalmik.h"
#include "picture/ylda.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace drawing {
namespace {

using detail::LoadDisplay;
using pg::Ptr;

constexpr int kSuperelementLoads = 59;  // load head item of kind 9

// The index trees hold integer words only, so a real factor goes in as its bit pattern and comes
// out through real(). The word is not a number to compare or add: sums are formed on the reals and
// packed again.
std::int32_t bits(float value)
{
    std::int32_t word = 0;
    qalmik::CPYRTI(value, word);
    return word;
}

float real(std::int32_t word)
{
    float value = 0.0F;
    qalmik::CPYITR(word, value);
    return value;
}

// The width in characters, so a minus sign counts as one: 12 gives 2 and -12 gives 3.
int digits(int value) { return static_cast<int>(std::to_string(value).size()); }

// The value right-aligned in `width` characters.
std::string right(int value, int width)
{
    // A value already wider than the field is returned whole, not cut; the insert runs only when
    // the difference is positive, which keeps the unsigned subtraction from wrapping.
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string blank_filled(std::string text, std::size_t width)
{
    // resize both pads and cuts, so the result has exactly the given width: with width 8, "LC 12"
    // gains three blanks, and a ninth character would be dropped.
    text.resize(width, ' ');
    return text;
}

// Tree and count are reset together, as the count is kept beside the tree and would otherwise
// describe entries that are gone.
void delete_tree(int& tree, int& count)
{
    btindex::IBTDEL(tree);
    count = 0;
}

// In these two modes the legend values are type numbers from type_set; in kModeLoaded they are
// contribution counts from the occurrence tree.
bool colour_by_type(const LoadView& v)
{
    return (v.mode == kModeCurrent && v.colour_superelements != 0) || v.mode == kModeLocate;
}

// Every key of a one-word-key tree in increasing order.
std::vector<int> keys_of(int tree)
{
    // Handle 0 stands for no tree and gives an empty list, so a legend can be asked for before any
    // set was made or after making one failed.
    std::vector<int> keys;
    if (tree == 0)
        return keys;
    std::array<std::int32_t, 1> key{};
    std::array<std::int32_t, 2> data{};
    int sequence = 0, found = 0;
    for (btindex::IBTFST(tree, key, sequence, data, found); found != 0; btindex::IBTNXT(tree, key, sequence, data, found))
        keys.push_back(key[0]);
    return keys;
}

// Contribution counts of the occurrence tree, in increasing order without
// repeats.
std::vector<int> counts_of(int tree)
{
    std::vector<int> counts;
    if (tree == 0)
        return counts;
    std::array<std::int32_t, 2> key{};
    std::array<std::int32_t, 2> data{};
    int sequence = 0, found = 0;
    for (btindex::IBTFST(tree, key, sequence, data, found); found != 0; btindex::IBTNXT(tree, key, sequence, data, found))
        counts.push_back(data[0]);
    // The tree runs in the order of its (type, index) keys, not of its counts, so the counts must
    // be sorted before unique can drop repeats: 3, 1, 3 becomes 1, 3. The legend's paging and
    // column width rely on this increasing order.
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

}  // namespace

// Item 1 is the assembly load case and item 2 the contributing one. Any other item leaves value as
// the caller set it.
void GDSPLC(int item, std::int32_t& value)
{
    const LoadView& v = detail::state().load.view;
    if (item == 1)
        value = v.assembly_case;
    else if (item == 2)
        value = v.contributing_case;
}

// Only the number is stored. The trees and colours made for the former case stay until LODDSP
// expands again, which it does not do while keep is set.
void PDSPLC(int item, std::int32_t value)
{
    LoadView& v = detail::state().load.view;
    if (item == 1)
        v.assembly_case = value;
    else if (item == 2)
        v.contributing_case = value;
}

// The former set is replaced by one holding just this type. LODDSP leaves type_set alone in
// kModeLocate, so the set made here is the one the legend reads.
void set_located_type(std::int32_t ISUTP)
{
    LoadDisplay& load = detail::state().load;
    delete_tree(load.type_set, load.type_count);
    btindex::IBTNEW(load.type_set, 1, 1, 1, 0, 0);
    // Without a tree the mode is not switched, so the view does not enter kModeLocate with no type
    // to show.
    if (load.type_set == 0)
        return;
    const std::array<std::int32_t, 1> word{ISUTP};
    int inserted = 0;
    btindex::IBTINS(load.type_set, word, word, inserted);
    load.type_count = inserted;
    load.view.mode = kModeLocate;
}

// Collects the distinct types among the first-level occurrences of the current superelement. With
// colouring by type switched off it returns status 0 and leaves the caller's set and count
// untouched; otherwise the old set is dropped first, and status 1 means there is no set.
void COLSUP(int& type_set, int& count, int& status)
{
    status = 0;
    if (detail::state().load.view.colour_superelements == 0)
        return;
    btindex::IBTDEL(type_set);
    count = 0;
    btindex::IBTNEW(type_set, 1, 1, 1, 0, 0);
    if (type_set == 0) {
        status = 1;
        return;
    }
    int ierr = 0;
    std::int32_t current_type = -1, current_index = -1;
    pg::WHCSEL(current_type, current_index, ierr);
    Ptr start;
    if (ierr == 0 && current_type > 0)
        pg::GIPASU(current_type, 1, start, ierr);
    if (ierr == 0 && !start.is_none()) {
        int end = 0;
        Ptr occurrence = start;
        std::int32_t type = 0, index = 0;
        TMatrix placement{};
        dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "COLSUP");
        for (int first = 1;; first = 0) {
            walk.step();
            DRWLOP(first, 1, 0, 0, occurrence, end, occurrence, type, index, placement, ierr);
            if (ierr != 0 || end == 1)
                break;
            const std::array<std::int32_t, 1> word{type};
            int inserted = 0;
            btindex::IBTINS(type_set, word, word, inserted);
            // Adding what the insert reports, rather than 1, keeps count the number of distinct
            // types: occurrences of types 5, 7, 5 should give 2, not 3.
            count += inserted;
        }
    }
    // A walk that broke off may have found only some types, so the partial set is discarded rather
    // than shown as complete.
    if (ierr != 0) {
        status = 1;
        btindex::IBTDEL(type_set);
        count = 0;
    }
    // The superelement current on entry is selected again on success and failure alike. The result
    // goes into a variable of its own so that it cannot replace the status already decided.
    if (current_type > 0) {
        int restore = 0;
        pg::CURSEL(current_type, current_index, restore);
    }
}

// Expands an assembly load case level by level with a numbered work list instead of recursion.
// Each work entry is (load case, type, index, factor bits); loads on level 1 superelements become
// contributions of the same layout, and those on higher levels become further work. Status is 0
// when done, 1 on failure and -1 when the current superelement has no such load case. Both result
// trees are dropped on entry, so nothing of an earlier expansion survives an early return.
void EXPLOD(std::int32_t load_case, int& contributions, int& contribution_count, int& lower_cases, int& lower_count,
            int& status)
{
    status = 0;
    btindex::IBTDEL(contributions);
    btindex::IBTDEL(lower_cases);
    contribution_count = 0;
    lower_count = 0;

    int ierr = 0;
    std::int32_t top_type = -1, top_index = -1;
    pg::WHCSEL(top_type, top_index, ierr);
    if (ierr != 0 || top_type < 1) {
        status = 1;
        return;
    }
    Ptr top;
    std::int32_t level = 0;
    pg::GIPASU(top_type, 1, top, ierr);
    if (ierr == 0 && !top.is_none())
        pg::GASUDT(top, pg::lidata::AsuLevel, level, ierr);
    if (ierr != 0 || top.is_none()) {
        status = 1;
        return;
    }
    // The loads of each superelement are checked once, before the first
    // walk in it: one that no chain reaches stops the run.
    std::set<std::int32_t> checked{top_type};
    pg::check_loads("EXPLOD");
    Ptr assembly_case;
    pg::GIPLCA(load_case, assembly_case);
    if (assembly_case.is_none()) {
        status = -1;
        return;
    }

    int work = 0;
    btindex::IBTNEW(work, 1, 4, 1, 0, 0);
    btindex::IBTNEW(contributions, 1, 4, 1, 0, 0);
    btindex::IBTNEW(lower_cases, 1, 1, 1, 0, 0);
    // Results are all or nothing: a failure part way removes both trees and zeroes both counts.
    // The work tree is deleted after the loop instead, on success and failure alike.
    const auto fail = [&] {
        status = 1;
        btindex::IBTDEL(contributions);
        btindex::IBTDEL(lower_cases);
        contribution_count = 0;
        lower_count = 0;
    };
    int work_count = 0;
    if (work == 0 || contributions == 0 || lower_cases == 0) {
        fail();
    } else {
        const std::array<std::int32_t, 1> first{++work_count};
        // The expansion starts from the top type, first occurrence, with factor 1, so the factors
        // found below multiply from a neutral value.
        const std::array<std::int32_t, 4> entry{load_case, top_type, 1, bits(1.0F)};
        int inserted = 0;
        btindex::IBTINS(work, first, entry, inserted);
    }

    // Entries are taken in order while any are left; each contributes the
    // loads its case puts on the superelement elements of its type.
    std::int32_t current = top_type;
    // work_count grows inside the loop as lower levels are added, so the bound must be read afresh
    // at each turn. Keys run from 1 to work_count without gaps, which is why a missing entry is
    // treated as a failure.
    for (int n = 1; status == 0 && n <= work_count; ++n) {
        const std::array<std::int32_t, 1> key{n};
        std::array<std::int32_t, 4> entry{};
        int sequence = 0, found = 0;
        btindex::IBTGET(work, key, sequence, entry, found);
        if (found == 0) {
            fail();
            break;
        }
        const std::int32_t case_number = entry[0];
        const std::int32_t type = entry[1];
        const std::int32_t index = entry[2];
        const float factor = real(entry[3]);
        // Load cases and loads are looked up in the current superelement, so the entry's type must
        // be selected before GIPLCA. Successive entries of one type share the selection.
        if (type != current) {
            pg::CURSEL(type, 0, ierr);
            if (ierr != 0) {
                fail();
                break;
            }
            current = type;
            if (checked.insert(type).second)
                pg::check_loads("EXPLOD");
        }
        Ptr lc;
        pg::GIPLCA(case_number, lc);
        // A lower superelement without this load case simply adds nothing. Only at the top is a
        // missing case reported, as status -1.
        if (lc.is_none())
            continue;
        Ptr head;
        pg::GLCAIP(lc, kSuperelementLoads, head);
        dorvel::WalkGuard heads = pg::walk_guard(pg::DataType::LoadHead, "EXPLOD");
        for (; status == 0 && !head.is_none();) {
            heads.step();
            Ptr element;
            pg::GLHDIP(head, pg::lip::LoadedObject, element);
            std::int32_t lower_type = 0, instance = 0, lower_index = 0, lower_level = 0;
            pg::GELIDT(element, pg::lidata::SuperelementType, lower_type);
            pg::GELIDT(element, pg::lidata::SuperelementIndex, instance);
            // The element names a lower type and an instance number. Together with the parent's
            // type and index these give lower_index, the occurrence index that contributions are
            // keyed by, so two occurrences of one type are kept apart.
            pg::REFASU(1, type, index, lower_type, instance, lower_index, ierr);
            Ptr lower;
            if (ierr == 0)
                pg::GIPASU(lower_type, lower_index, lower, ierr);
            if (ierr == 0 && !lower.is_none())
                pg::GASUDT(lower, pg::lidata::AsuLevel, lower_level, ierr);
            if (ierr != 0 || lower.is_none()) {
                fail();
                break;
            }
            Ptr data;
            dorvel::WalkGuard entries = pg::walk_guard(pg::DataType::LoadData, "EXPLOD");
            for (pg::GIPLDF(head, data); !data.is_none();) {
                entries.step();
                std::array<std::int32_t, 8> integers{};
                std::array<float, 8> reals{};
                // The counts go in as the room in the arrays and are then tested as the number
                // read. Data without at least one integer, the lower load case, and one real, its
                // factor, is passed over.
                int ni = static_cast<int>(integers.size());
                int nr = static_cast<int>(reals.size());
                pg::GLODAR(data, ni, integers, nr, reals);
                if (ni >= 1 && nr >= 1) {
                    // Factors multiply down the levels: a load with factor 2.0 under the top makes
                    // an entry of 2.0, and a load of 1.5 met while taking that entry makes 3.0.
                    const std::array<std::int32_t, 4> made{integers[0], lower_type, lower_index, bits(factor * reals[0])};
                    int inserted = 0;
                    // Level 1 ends the chain: the load is recorded as a contribution and its case
                    // number added to the set of lower cases, whose count rises only by what was
                    // inserted. On a higher level the entry joins the work list and is expanded in
                    // a later turn.
                    if (lower_level == 1) {
                        const std::array<std::int32_t, 1> number{++contribution_count};
                        btindex::IBTINS(contributions, number, made, inserted);
                        const std::array<std::int32_t, 1> word{integers[0]};
                        int added = 0;
                        btindex::IBTINS(lower_cases, word, word, added);
                        lower_count += added;
                    } else {
                        const std::array<std::int32_t, 1> number{++work_count};
                        btindex::IBTINS(work, number, made, inserted);
                    }
                }
                Ptr next;
                pg::GNXLOD(data, next);
                data = next;
            }
            Ptr older;
            pg::GLHDIP(head, pg::lip::OlderInCase, older);
            head = older;
        }
    }
    btindex::IBTDEL(work);
    // Types taken up on the way were selected with index 0, so the top superelement is selected
    // again with the index it had on entry.
    if (current != top_type || top_index != 0) {
        int restore = 0;
        pg::CURSEL(top_type, top_index, restore);
    }
}

// Sums the contributions of EXPLOD per occurrence, keyed by (type, index), as a count and a factor
// sum. With one_case 0 every contribution is counted, the sums stay 0 and load_cases stays empty;
// otherwise only those of lower_case count, and load_cases holds their total factor. No
// contributions give two empty trees and status 0.
void CNTCON(int one_case, std::int32_t lower_case, int contributions, int contribution_count, int& occurrences,
            int& occurrence_count, int& load_cases, int& load_case_count, int& status)
{
    status = 0;
    btindex::IBTDEL(occurrences);
    btindex::IBTDEL(load_cases);
    occurrence_count = 0;
    load_case_count = 0;
    btindex::IBTNEW(occurrences, 2, 2, 1, 0, 0);
    btindex::IBTNEW(load_cases, 1, 1, 1, 0, 0);
    const auto fail = [&] {
        status = 1;
        btindex::IBTDEL(occurrences);
        btindex::IBTDEL(load_cases);
        occurrence_count = 0;
        load_case_count = 0;
    };
    if (occurrences == 0 || load_cases == 0)
        return fail();
    for (int i = 1; i <= contribution_count; ++i) {
        const std::array<std::int32_t, 1> number{i};
        std::array<std::int32_t, 4> c{};
        int sequence = 0, found = 0;
        // Entries are fetched by their running numbers from 1, as EXPLOD inserted them. A gap or
        // an absent tree means count and tree disagree, and the whole result is withdrawn.
        if (contributions != 0)
            btindex::IBTGET(contributions, number, sequence, c, found);
        if (found == 0)
            return fail();
        if (one_case != 0 && c[0] != lower_case)
            continue;
        const float factor = one_case != 0 ? real(c[3]) : 0.0F;

        // An entry is changed by removing it and inserting the new values.
        const std::array<std::int32_t, 2> key{c[1], c[2]};
        std::array<std::int32_t, 2> data{0, bits(0.0F)};
        int inserted = 0;
        btindex::IBTGET(occurrences, key, sequence, data, found);
        if (found != 0)
            btindex::IBTREM(occurrences, key, sequence);
        else
            ++occurrence_count;
        // A key seen first starts from count 0 and sum 0. Two contributions of 1.5 and 2.0 to one
        // occurrence leave count 2 and sum 3.5; the sum is unpacked, added to and packed again.
        data = {data[0] + 1, bits(real(data[1]) + factor)};
        btindex::IBTINS(occurrences, key, data, inserted);

        if (one_case != 0) {
            const std::array<std::int32_t, 1> case_key{c[0]};
            std::array<std::int32_t, 1> sum{bits(0.0F)};
            btindex::IBTGET(load_cases, case_key, sequence, sum, found);
            if (found != 0)
                btindex::IBTREM(load_cases, case_key, sequence);
            else
                ++load_case_count;
            sum[0] = bits(real(sum[0]) + factor);
            btindex::IBTINS(load_cases, case_key, sum, inserted);
        }
    }
}

// Prepares the trees that the colours and the legend are read from. The order matters: expand the
// assembly case, choose the contributing case from the fresh lower_cases tree, then count the
// contributions for it.
void LODDSP()
{
    LoadDisplay& load = detail::state().load;
    LoadView& v = load.view;
    load.trees_made = true;
    if (v.mode == kModeCurrent && v.colour_superelements != 0) {
        // The set of types is reused only when both keep and type_legend are set; otherwise it is
        // collected anew.
        if (v.keep == 0 || v.type_legend == 0) {
            int status = 0;
            COLSUP(load.type_set, load.type_count, status);
        }
        return;
    }
    // With keep set the trees of the last drawing stand, and in kModeNextLoad the contributing
    // case does not move on either.
    if (v.keep != 0)
        return;
    if (v.mode != kModeLoaded && v.mode != kModeFirstLoad && v.mode != kModeNextLoad)
        return;

    // Colours of a previous drawing must not outlive a failed expansion:
    // nothing is coloured then.
    delete_tree(load.occurrences, load.occurrence_count);
    delete_tree(load.load_cases, load.load_case_count);
    int status = 0;
    EXPLOD(v.assembly_case, load.contributions, load.contribution_count, load.lower_cases, load.lower_count, status);
    if (status != 0)
        return;
    if (v.mode == kModeLoaded) {
        CNTCON(0, 0, load.contributions, load.contribution_count, load.occurrences, load.occurrence_count,
               load.load_cases, load.load_case_count, status);
        return;
    }
    std::array<std::int32_t, 1> key{};
    std::array<std::int32_t, 1> data{};
    int sequence = 0, found = 0;
    if (v.mode == kModeNextLoad) {
        // The lower load case after the one shown last, or the first after
        // the last.
        key[0] = v.contributing_case;
        // The tree was just rebuilt, so the search is placed by key and not by an old position.
        // With lower cases 2, 5 and 9, a last case of 5 leads to 9; after 9 nothing is found and
        // the IBTFST below starts again at 2. In kModeFirstLoad found is still 0, so the first
        // case is taken directly.
        sequence = -1;
        btindex::IBTNXT(load.lower_cases, key, sequence, data, found);
    }
    if (found == 0)
        btindex::IBTFST(load.lower_cases, key, sequence, data, found);
    // The expansion gave no lower case. The occurrence tree is already deleted, so no occurrence
    // is coloured.
    if (found == 0)
        return;
    v.contributing_case = key[0];
    CNTCON(1, v.contributing_case, load.contributions, load.contribution_count, load.occurrences, load.occurrence_count,
           load.load_cases, load.load_case_count, status);
}

// Builds the legend's codes and names and also updates the view: title, last value, start of the
// next page and the code for "Other". The single-case modes set only the title, and a mode without
// colouring changes nothing.
detail::Legend detail::legend()
{
    Legend legend;
    std::vector<int>& codes = legend.codes;
    std::vector<std::string>& names = legend.names;
    LoadDisplay& load = detail::state().load;
    LoadView& v = load.view;
    const auto title_of_case = [&] { v.legend_title = blank_filled("LC " + std::to_string(v.assembly_case), 10); };

    if (v.mode == kModeFirstLoad || v.mode == kModeNextLoad) {
        // With a single lower case there are just two groups: occurrences it does not load, code
        // 0, and those it does, code 1.
        codes = {0, 1};
        names = {blank_filled("Not", 8), blank_filled("LC " + std::to_string(v.contributing_case), 8)};
        title_of_case();
        return legend;
    }
    const bool by_type = colour_by_type(v);
    if (!by_type && v.mode != kModeLoaded)
        return legend;

    bool left_out = false;
    bool more = false;
    const std::vector<int> values = by_type ? keys_of(load.type_set) : counts_of(load.occurrences);
    std::vector<int> listed;  // the values listed, in increasing order
    if (!by_type) {
        codes.push_back(0);
        names.push_back("No loads");
    }
    for (int value : values) {
        if (value < v.first_value) {
            left_out = true;
            continue;
        }
        // The "No loads" item already in codes takes one of the places, so it counts towards the
        // limit. more tells values cut off at the end from those skipped before first_value; only
        // the former call for a next page.
        if (static_cast<int>(codes.size() + listed.size()) >= kLegendItems) {
            left_out = true;
            more = true;
            break;
        }
        listed.push_back(value);
    }
    // The values increase, so the last is the widest, and aligning to it lines up the column: 7
    // and 12 become " 7" and "12".
    const int width = listed.empty() ? 0 : digits(listed.back());
    for (int value : listed) {
        codes.push_back(value);
        if (by_type) {
            names.push_back(blank_filled(right(value, width), 8));
        } else {
            names.push_back(blank_filled(right(value, width) + (value == 1 ? " load" : " loads"), 8));
        }
    }
    const int items_listed = static_cast<int>(codes.size());
    v.last_value = codes.empty() ? 0 : codes.back();
    // When more is set, codes is exactly full, and its last item is renamed "Other" below. The
    // next page therefore starts with that same value: if five items fit and the types are 1 to 8,
    // this page names 1 to 4 and the next starts at 5.
    if (v.keep == 0 || (v.mode == kModeCurrent && v.type_legend == 0))
        v.next_first_value = more ? codes[static_cast<std::size_t>(kLegendItems - 1)] : 0;
    const bool locate = v.mode == kModeLocate;
    // "Other" gets an item of its own while there is room, with a code one above the last value so
    // that it matches none listed. A located type always gets one: type 12 is listed as 12, with
    // 13 as "Other". In a full legend the last listed item gives up its name instead.
    if ((left_out && items_listed < kLegendItems) || locate) {
        codes.push_back(v.last_value + 1);
        names.push_back(std::string(8, ' '));
    }
    if ((left_out || locate) && !names.empty())
        names.back() = blank_filled("Other", 8);
    // This is the last code whether or not its item was named "Other".
    v.other_code = codes.empty() ? 0 : codes.back();
    v.legend_title = by_type ? "SupElNo   " : v.legend_title;
    if (!by_type)
        title_of_case();
    return legend;
}

void LEGDSP()
{
    const detail::Legend legend = detail::legend();
    // An empty legend is not passed on, so the picture keeps the legend set before.
    if (!legend.codes.empty())
        ylda::SETLEG(legend.names, legend.codes, static_cast<int>(legend.codes.size()));
}

}  // namespace drawing
