/*
 * Tests the settings and tables of the pg layer: the switches chosen by program name, the state
 * that NCMADM sets up, the word sizes that the fixed-layout routines accept, and the lookup of
 * item codes. Switches and state are shared between calls, so the tests first bring them to a
 * known or deliberately different value. Refusals are caught by StopSeam, which returns the
 * printed lines for comparison.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "tests/datamodel/stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Numbers are gathered in ascending order, so the result compares directly with the lists in the
// table.
std::vector<int> switches_on()
{
    std::vector<int> on;
    for (int n = 1; n <= pg::kSwitchCount; ++n)
        if (pg::PRGSWT(n))
            on.push_back(n);
    return on;
}

}  // namespace

TEST(SpgswtTest, SetsTheSwitchesOfEachProgramOfTheFamily)
{
    using V = std::vector<int>;
    struct Case {
        const char* program;
        V on;
    };
    // Trailing blanks do not matter: the padded RT5821 selects the same switches as the short one.
    const Case cases[] = {
        {"RT5821", V{1, 3, 6}},      {"RT5821              ", V{1, 3, 6}}, {"RT5823", V{2, 3, 6, 8}},
        {"TOLVENRA", V{2, 3, 6, 8}}, {"MILDAR", V{1, 2, 3, 6, 7}},         {"FANOR", V{1, 2, 3, 4, 5, 6}},
        {"NESKVALOR", V{3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        pg::SPGSWT("FANOR");  // every switch of the last program is cleared first
        pg::SPGSWT(c.program);
        // FANOR turned on 1 to 6, so {1, 3, 6} for RT5821 shows that 2, 4 and 5 were cleared.
        EXPECT_EQ(switches_on(), c.on);
    }
    EXPECT_FALSE(pg::PRGSWT(0));
    EXPECT_FALSE(pg::PRGSWT(9));
}

// Names are matched with their case, so rt5821 is unknown although RT5821 is not.
TEST(SpgswtTest, AnUnknownProgramStops)
{
    StopSeam seam;
    const auto lines = seam.expect_stop([] { pg::SPGSWT("rt5821"); }, "SPGSWT");
    EXPECT_EQ(lines, std::vector<std::string>{"      UNKNOWN PROGRAM = $$$$$$$$$$$$ rt5821"});
}

TEST(NcmadmTest, KeepsTheIdentificationAndClearsTheSelection)
{
    pg::reset_for_tests();
    pg::State& s = pg::state();
    // Values unlike those expected below, so a field that NCMADM left alone would fail its check.
    s.unit = 9;
    s.current_directory = 4;
    s.current_prototype = pg::Ptr(77);
    s.current_auxiliary = pg::Ptr(78);
    pg::NCMADM("RT5821", 70401, 100, 100, 1, 1, 4);
    EXPECT_EQ(s.program_id, "RT5821              ");
    EXPECT_EQ(s.version, 70401);
    EXPECT_EQ(s.integer_slots, 100);
    EXPECT_EQ(s.real_slots, 100);
    EXPECT_EQ(s.unit, 0);
    EXPECT_EQ(s.current_directory, -1);
    EXPECT_TRUE(s.current_prototype.is_none());
    EXPECT_TRUE(s.current_auxiliary.is_none());
    // NCMADM also sets the program's switches: for RT5821, 1, 3 and 6 are on and 2 is off.
    EXPECT_EQ(std::vector<int>({pg::PRGSWT(1), pg::PRGSWT(2), pg::PRGSWT(3), pg::PRGSWT(6)}),
              std::vector<int>({1, 0, 1, 1}));
}

TEST(NcmadmTest, FixedLayoutRoutinesRefuseOtherWordSizes)
{
    StopSeam seam;
    using Setup = void (*)(std::string_view, int, int);
    const std::pair<Setup, const char*> checks[] = {
        {pg::NCMDEP, "NCMDEP"}, {pg::NCMSEQ, "NCMSEQ"}, {pg::NCMICO, "NCMICO"},
        {pg::NCMARR, "NCMARR"}, {pg::NCMSET, "NCMSET"},
    };
    for (auto [setup, name] : checks) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(setup("RT5821", 1, 1));
        // One size is wrong at a time, so each argument is shown to be checked by itself.
        for (auto [r, p] : {std::pair{2, 1}, std::pair{1, 2}})
            EXPECT_EQ(seam.expect_stop([&, r = r, p = p] { setup("RT5821", r, p); }, name),
                      std::vector<std::string>{"      PARAMETER SETTING INCONSISTENCY. RECOMPILE"});
    }
}

TEST(ItemTableTest, AnItemCodeGivesItsWordOnlyToTheRoutinesItAllows)
{
    using pg::ItemWord;
    // Part of the node's pointer items: 1 is only read, 124 never set by
    // the load routines, 52 only read and set.
    constexpr ItemWord table[] = {
        {pg::lip::FirstEntry, 0, pg::kGet},
        {pg::lip::FirstInequality, 18, pg::kGet | pg::kPut},
        {pg::lip::load_head(2), 9, pg::kGet | pg::kSet},
    };
    static_assert(pg::item_word(table, 124, pg::kPut) == 18);
    EXPECT_EQ(pg::item_word(table, 1, pg::kGet), 0);
    // -1 stands both for an unknown code and for a use that is not allowed. 0 is a valid word, so
    // callers must compare with -1.
    EXPECT_EQ(pg::item_word(table, 1, pg::kPut), -1);
    EXPECT_EQ(pg::item_word(table, 52, pg::kSet), 9);
    EXPECT_EQ(pg::item_word(table, 52, pg::kPut), -1);
    EXPECT_EQ(pg::item_word(table, 53, pg::kGet), -1);
    // The codes are not one run: 1 and 18 map to 50 more, 30 and 31 to 45 more.
    EXPECT_EQ(std::vector<int>(
                  {pg::lip::load_head(1), pg::lip::load_head(18), pg::lip::load_head(30), pg::lip::load_head(31)}),
              std::vector<int>({51, 68, 75, 76}));
}
