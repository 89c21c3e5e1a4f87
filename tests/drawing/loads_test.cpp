/*
 * Checks how an assembly load case is followed down to the first-level superelements and what the
 * display makes of the result: counts and factor sums for each occurrence, the lower load case
 * shown, legends and factor labels. Most tests build the model with loads(), select type 20, store
 * a load view with show() and then run LODDSP, which reads that view and refills the shared
 * drawing state. The helpers read that state back from index trees. The order matters, because the
 * expansion starts from the current superelement and the next-load mode continues from the case
 * shown last.
 */
#include "tests/drawing/fixture.h"

#include "drawing/state.h"
#include "foundation/mathematics/qalmik.h"

#include <gmock/gmock.h>

#include <map>
#include <set>
#include <tuple>

namespace {

using drawingtest::DrawingTest;
using testing::ElementsAre;

// Adds superelement loads to the fixture's assembly and turns the resulting index trees into
// standard containers, so that a test can compare whole results at once.
class LoadsTest : public DrawingTest {
protected:
    // A superelement load of the current superelement: load case `number`
    // takes lower load case `lower` with `factor` from element (type, index).
    static void superelement_load(std::int32_t number, std::int32_t type, std::int32_t index, std::int32_t lower,
                                  float factor)
    {
        // The element is looked up in the current superelement, so the parent must be selected
        // before this is called. A failed ASSERT leaves only this helper, and the calling test
        // runs on.
        pg::Ptr element;
        pg::GIPELS(type, index, element);
        ASSERT_FALSE(element.is_none());
        pg::Ptr entry;
        int ierr = 0;
        pg::NEWLOD(number, 9, element, 1, {}, 1, 1, entry, ierr);
        ASSERT_EQ(ierr, 0);
        // The entry carries its meaning in two one-word arrays: the integer is the lower load case
        // to take, the real is the factor applied to it.
        const std::array<std::int32_t, 1> integers{lower};
        const std::array<float, 1> reals{factor};
        pg::PLODAR(entry, 1, integers, 1, reals);
    }

    // Assembly load case 100 of type 20 reaches down through case 7 of
    // type 10 (on both of its occurrences) to the first-level types.
    void loads()
    {
        assembly();
        // Each block of loads needs its parent current: case 7 belongs to type 10, case 100 to
        // type 20. Type 10 is loaded once, yet both of its occurrences in type 20 pass the case
        // on.
        select(10);
        superelement_load(7, 1, 1, 5, 0.5F);
        superelement_load(7, 1, 2, 9, 1.0F);
        select(20);
        superelement_load(100, 10, 1, 7, 2.0F);
        superelement_load(100, 10, 2, 7, 1.0F);
        superelement_load(100, 10, 2, 8, 1.0F);  // type 10 has no case 8: adds nothing
        superelement_load(100, 2, 1, 3, 1.5F);
        superelement_load(100, 2, 1, 5, 4.0F);
    }

    using Contribution = std::tuple<std::int32_t, std::int32_t, std::int32_t, float>;
    // Reads entries 1 to count, each holding lower case, type, index and factor. The multiset
    // makes the comparison independent of the order of expansion while still noticing a
    // contribution that comes twice.
    static std::multiset<Contribution> contributions(int tree, int count)
    {
        std::multiset<Contribution> out;
        for (std::int32_t i = 1; i <= count; ++i) {
            const std::array<std::int32_t, 1> key{i};
            std::array<std::int32_t, 4> data{};
            int sequence = 0, found = 0;
            btindex::IBTGET(tree, key, sequence, data, found);
            EXPECT_EQ(found, 1);
            float factor = 0.0F;
            // The tree stores integer words only, so the factor's bits are copied back into a
            // float rather than converted as a number.
            qalmik::CPYITR(data[3], factor);
            out.insert({data[0], data[1], data[2], factor});
        }
        return out;
    }

    // (type, index) -> (count, factor sum) of the display's occurrence tree.
    static std::map<std::pair<int, int>, std::pair<int, float>> occurrences()
    {
        std::map<std::pair<int, int>, std::pair<int, float>> out;
        const int tree = drawing::detail::state().load.occurrences;
        // Tree number 0 means that no tree exists; it reads as an empty map, which is what the
        // missing-case test expects.
        if (tree == 0)
            return out;
        std::array<std::int32_t, 2> key{};
        std::array<std::int32_t, 2> data{};
        int sequence = 0, found = 0;
        for (btindex::IBTFST(tree, key, sequence, data, found); found != 0;
             btindex::IBTNXT(tree, key, sequence, data, found)) {
            float sum = 0.0F;
            qalmik::CPYITR(data[1], sum);
            out[{key[0], key[1]}] = {data[0], sum};
        }
        return out;
    }

    static void show(int mode, std::int32_t load_case)
    {
        drawing::LoadView v = drawing::load_view();
        v.mode = mode;
        v.assembly_case = load_case;
        // With keep at 0 the next LODDSP chooses the load case afresh; the other fields of the
        // view stay as they were.
        v.keep = 0;
        drawing::set_load_view(v);
    }
};

TEST_F(LoadsTest, ExpandsAnAssemblyLoadCaseIntoFirstLevelContributions)
{
    loads();
    select(20);
    int made = 0, count = 0, lower = 0, lower_count = 0, status = 9;
    drawing::EXPLOD(100, made, count, lower, lower_count, status);
    ASSERT_EQ(status, 0);
    // Factors multiply down the levels: 2.0 x 0.5 = 1.0.
    EXPECT_EQ(contributions(made, count),
              (std::multiset<Contribution>{
                  {5, 1, 1, 1.0F}, {9, 1, 2, 2.0F}, {5, 1, 3, 0.5F}, {9, 1, 4, 1.0F}, {3, 2, 1, 1.5F}, {5, 2, 1, 4.0F}}));
    // The distinct lower cases are 3, 5 and 9, although there are six contributions.
    EXPECT_EQ(lower_count, 3);
    int current_type = 0, current_index = 0, ierr = 0;
    pg::WHCSEL(current_type, current_index, ierr);
    EXPECT_EQ(current_type, 20);  // the assembly is current again

    // Type 20 has no case 101: the status is -1 and both the tree number and the count come back
    // as 0, replacing the values of the first call.
    drawing::EXPLOD(101, made, count, lower, lower_count, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(count, 0);
}

TEST_F(LoadsTest, CountsContributionsPerOccurrenceAndSumsTheFactorsOfOneCase)
{
    loads();
    select(20);
    show(drawing::kModeLoaded, 100);
    drawing::LODDSP();
    auto counts = occurrences();
    // The five are (1,1) to (1,4) and (2,1). Only (2,1) is reached twice, by cases 3 and 5.
    EXPECT_EQ(counts.size(), 5U);
    EXPECT_EQ(counts[std::make_pair(2, 1)].first, 2);
    EXPECT_EQ(counts[std::make_pair(1, 3)].first, 1);

    show(drawing::kModeFirstLoad, 100);
    drawing::LODDSP();
    std::int32_t shown = 0;
    drawing::GDSPLC(2, shown);
    EXPECT_EQ(shown, 3);  // the first lower load case
    show(drawing::kModeNextLoad, 100);
    // Sets the shown case to 3 by hand, so the next-load mode must move on to 5. Case 5 reaches
    // (1,1) with 2.0 x 0.5, (1,3) with 1.0 x 0.5 and (2,1) with 4.0.
    drawing::PDSPLC(2, 3);
    drawing::LODDSP();
    drawing::GDSPLC(2, shown);
    ASSERT_EQ(shown, 5);
    counts = occurrences();
    ASSERT_EQ(counts.size(), 3U);
    EXPECT_EQ(counts[std::make_pair(1, 1)], std::make_pair(1, 1.0F));
    EXPECT_EQ(counts[std::make_pair(1, 3)], std::make_pair(1, 0.5F));
    EXPECT_EQ(counts[std::make_pair(2, 1)], std::make_pair(1, 4.0F));
}

TEST_F(LoadsTest, NextContributingLoadCyclesThroughTheLowerCases)
{
    loads();
    select(20);
    show(drawing::kModeNextLoad, 100);
    std::vector<std::int32_t> shown;
    for (int k = 0; k < 4; ++k) {
        drawing::LODDSP();
        std::int32_t c = 0;
        drawing::GDSPLC(2, c);
        shown.push_back(c);
    }
    // The cases come in ascending order, and after the last one, 9, the selection wraps round to
    // 3.
    EXPECT_THAT(shown, ElementsAre(3, 5, 9, 3));

    // A redraw keeps the selection.
    drawing::LoadView v = drawing::load_view();
    // Without keep this call would advance from 3 to 5.
    v.keep = 1;
    drawing::set_load_view(v);
    drawing::LODDSP();
    std::int32_t c = 0;
    drawing::GDSPLC(2, c);
    EXPECT_EQ(c, 3);
}

TEST_F(LoadsTest, AMissingAssemblyLoadCaseLeavesNothingColoured)
{
    loads();
    select(20);
    show(drawing::kModeLoaded, 100);
    // Fills the tree first, so that the empty result below shows that the earlier occurrences were
    // removed and not merely that none were ever made.
    drawing::LODDSP();
    ASSERT_FALSE(occurrences().empty());
    show(drawing::kModeLoaded, 55);
    drawing::LODDSP();
    EXPECT_TRUE(occurrences().empty());
}

TEST_F(LoadsTest, LegendsListAtMostFifteenItemsAndPage)
{
    // Fills the type set directly instead of drawing, so a legend can be tested for types the
    // model does not contain. The old tree is deleted before a new one takes its place in the
    // state.
    const auto legend_of = [&](int mode, const std::vector<int>& types, int first_value) {
        drawing::LoadView v{};
        v.mode = mode;
        v.colour_superelements = 1;
        v.first_value = first_value;
        drawing::set_load_view(v);
        auto& load = drawing::detail::state().load;
        btindex::IBTDEL(load.type_set);
        btindex::IBTNEW(load.type_set, 1, 1, 1, 0, 0);
        for (int t : types) {
            const std::array<std::int32_t, 1> w{t};
            int inserted = 0;
            btindex::IBTINS(load.type_set, w, w, inserted);
        }
        return drawing::detail::legend();
    };
    std::vector<int> twenty;
    for (int t = 1; t <= 20; ++t)
        twenty.push_back(t);

    // Twenty types: the 14 smallest and "Other" (the 15th type's code).
    drawing::detail::Legend l = legend_of(drawing::kModeCurrent, twenty, 0);
    ASSERT_EQ(l.codes.size(), 15U);
    EXPECT_EQ(l.codes.back(), 15);
    EXPECT_EQ(l.names.back(), "Other   ");
    EXPECT_EQ(l.names[0], " 1      ");
    EXPECT_EQ(l.names[13], "14      ");
    drawing::LoadView v = drawing::load_view();
    EXPECT_EQ(v.next_first_value, 15);
    EXPECT_EQ(v.other_code, 15);
    EXPECT_EQ(v.last_value, 15);
    EXPECT_EQ(v.legend_title, "SupElNo   ");

    // The next page starts at the 15th type; the ones left out are "Other".
    l = legend_of(drawing::kModeCurrent, twenty, 15);
    // Types 15 to 20 fit on this page, so "Other" takes the code after the last type, 21, and a
    // next first value of 0 says that no page follows.
    EXPECT_THAT(l.codes, ElementsAre(15, 16, 17, 18, 19, 20, 21));
    EXPECT_EQ(l.names.back(), "Other   ");
    EXPECT_EQ(drawing::load_view().next_first_value, 0);

    // A located type: the type and "Other".
    l = legend_of(drawing::kModeLocate, {7}, 0);
    EXPECT_THAT(l.codes, ElementsAre(7, 8));
    EXPECT_THAT(l.names, ElementsAre("7       ", "Other   "));
}

TEST_F(LoadsTest, LoadLegendsNameTheCountsAndTheLoadCase)
{
    loads();
    select(20);
    show(drawing::kModeLoaded, 100);
    drawing::LODDSP();
    drawing::detail::Legend l = drawing::detail::legend();
    // The codes are contribution counts from 0 up to the largest at one occurrence, here 2 at
    // (2,1). Names are padded to eight characters.
    EXPECT_THAT(l.codes, ElementsAre(0, 1, 2));
    EXPECT_THAT(l.names, ElementsAre("No loads", "1 load  ", "2 loads "));
    EXPECT_EQ(drawing::load_view().legend_title, "LC 100    ");

    show(drawing::kModeFirstLoad, 100);
    drawing::LODDSP();
    l = drawing::detail::legend();
    // With a single case shown, the codes only tell occurrences it does not reach (0) from those
    // it does (1).
    EXPECT_THAT(l.codes, ElementsAre(0, 1));
    EXPECT_THAT(l.names, ElementsAre("Not     ", "LC 3    "));
}

}  // namespace

namespace {

TEST_F(LoadsTest, ColourSuperelementsCollectsTheFirstLevelTypes)
{
    assembly();
    select(20);
    int types = 0, count = 0, status = 9;
    drawing::COLSUP(types, count, status);  // colour-superelements off: nothing
    EXPECT_EQ(types, 0);
    drawing::LoadView v = drawing::load_view();
    v.colour_superelements = 1;
    drawing::set_load_view(v);
    drawing::COLSUP(types, count, status);
    EXPECT_EQ(status, 0);
    // Type 1 occurs four times below type 20 but is counted once, and type 10 is left out because
    // it is not first-level.
    EXPECT_EQ(count, 2);
    std::array<std::int32_t, 1> key{};
    std::array<std::int32_t, 1> data{};
    int sequence = 0, found = 0;
    btindex::IBTFST(types, key, sequence, data, found);
    EXPECT_EQ(key[0], 1);
    btindex::IBTNXT(types, key, sequence, data, found);
    EXPECT_EQ(key[0], 2);
    // The tree returned by COLSUP is deleted here by the caller.
    btindex::IBTDEL(types);
    int current_type = 0, current_index = 0, ierr = 0;
    pg::WHCSEL(current_type, current_index, ierr);
    EXPECT_EQ(current_type, 20);
}

}  // namespace

namespace {

TEST_F(LoadsTest, TheFactorLabelStandsAtOccurrencesTheCaseReaches)
{
    open_display();
    loads();
    select(20);
    show(drawing::kModeFirstLoad, 100);  // lower case 3 reaches (2,1) only, with 1.5
    drawing::LODDSP();
    const auto strokes = [&](std::int32_t type, std::int32_t index) {
        // The move and SNDINS push out what is still held, before the clear so that earlier output
        // is not counted, and again after the label so that its last stroke is. The moves
        // themselves add nothing to the count, as the 0 expected for (1,1) shows.
        kiro::LINE(0.0F, 0.0F, 0);
        kiro::SNDINS();
        display.clear();
        drawing::LABFAC(type, index, std::array<float, 3>{0, 0, 0}, std::array<float, 3>{1, 1, 1});
        kiro::LINE(0.0F, 0.0F, 0);
        kiro::SNDINS();
        int n = 0;
        for (const std::string& i : display.instructions())
            n += i.starts_with("5.3") ? 1 : 0;
        return n;
    };
    EXPECT_GT(strokes(2, 1), 0);
    EXPECT_EQ(strokes(1, 1), 0);
}

}  // namespace

// One drawing shows one contributing load case: the extra superelement of
// INCLUDE's display (and every further picture piece) keeps the selection
// the drawing began with instead of advancing it again.
TEST_F(LoadsTest, OneDrawingInNextLoadModeAdvancesTheCaseOnce)
{
    loads();
    select(20);
    start(72);
    ylda::SETRSC(1);
    show(drawing::kModeNextLoad, 100);
    // LODDSP is not called here: the drawing itself has to choose the case. If it advanced once
    // per piece, the first drawing would already be past 3.
    drawing::SELDSP(20, 0, 10);
    drawing::DRWDSP(1, 0, 1);
    std::int32_t shown = 0;
    drawing::GDSPLC(2, shown);
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(drawing::load_view().keep, 0) << "the keep flag is the caller's again";

    // The second drawing moves on to 5 only because keep is 0 again; a flag left at 1 would hold
    // the selection at 3.
    drawing::DRWDSP(1, 0, 1);
    drawing::GDSPLC(2, shown);
    EXPECT_EQ(shown, 5);
}
