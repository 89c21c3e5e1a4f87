// BOUNDARY and DELETE BOUNDARY, LINEAR-DEPENDENCY with its change and
// delete, and NODE on the small assembly.

#include "editing_fixture.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

using BoundaryTest = EditingTest;

TEST_F(BoundaryTest, MergesIntoFreeCodesOnlyAndCountsNodesWithoutThoseDofs)
{
    // Each node meets the merge differently: (1,1,1) has no condition, (1,1,2) has -1 in its last
    // three places, (1,1,3) has a code where one is about to be entered, and (1,1,4) has a
    // condition that is entirely FREE.
    give_condition({1, 1, 2}, {0, 0, 0, -1, -1, -1});
    give_condition({1, 1, 3}, {0, 1, 0, 0, 0, 0});
    give_condition({1, 1, 4}, {0, 0, 0, 0, 0, 0});
    tag({{1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}});
    open_log();
    // 3 is no code; 2 is PRESCRIBED; an integer answer leaves FREE as the
    // next default.
    start("FIXED 3\n2,,SUPER FIXED FREE GLOBAL TAGGED\n");
    // The accepted answers amount to the codes 1 2 0 4 1 0: FIXED is 1, FREE 0 and SUPER 4, and
    // the empty answer takes FREE for Z.
    application::BOUND(0);
    EXPECT_TRUE(said("ILLEGAL FIXATION CODE"));
    EXPECT_EQ(codes_of({1, 1, 1}), "1 2 0 4 1 0");
    // The entered codes go into the three free places and the -1 entries stay; this is the one
    // node counted as having fewer than six degrees of freedom.
    EXPECT_EQ(codes_of({1, 1, 2}), "1 2 0 -1 -1 -1");
    // The Y code 1 collides with the entered 2, so the whole node is left alone: X stays 0
    // although it was free.
    EXPECT_EQ(codes_of({1, 1, 3}), "0 1 0 0 0 0");
    EXPECT_EQ(codes_of({1, 1, 4}), "1 2 0 4 1 0");
    EXPECT_EQ(codes_of({1, 1, 5}), "none");
    EXPECT_TRUE(said("NODE         1,       1,       3"));
    EXPECT_TRUE(said("ALREADY HAS BOUNDARY CONDITION"));
    EXPECT_TRUE(said("   1 NODES WITH LESS THAN 6 D.O.F.S WHERE"));
    EXPECT_EQ(logged(), " TAG FIXED 2 FREE SUPER FIXED FREE GLOBAL TAGGED\n");
}

TEST_F(BoundaryTest, AllFreeNeedsADirectionAndSixNodesWithConditionsAreCounted)
{
    // Seven nodes with a condition is past the point where they are named one by one, so the
    // message expected below carries their number.
    for (int k = 1; k <= 7; ++k)
        give_condition({1, 1, k}, {1, 0, 0, 0, 0, 0});
    tag({{1, 2, 1}, {1, 2, 2}});
    open_log();
    // The first line is refused because all FREE with GLOBAL would say nothing. In the second, the
    // empty answers repeat FIXED, and UNTAGGED reaches nodes 1 to 8 of the first occurrence but
    // not the two tagged ones.
    start("FREE FREE FREE FREE FREE FREE GLOBAL\nFIXED,,,,,,UNTAGGED\n");
    application::BOUND(0);
    EXPECT_TRUE(said("ALL DOF'S SPECIFIED AS FREE"));
    EXPECT_TRUE(said("   7 NODES HAVE BOUNDRY CONDITION"));
    EXPECT_EQ(codes_of({1, 1, 8}), "1 1 1 1 1 1");
    EXPECT_EQ(logged(), " TAG FIXED FIXED FIXED FIXED FIXED FIXED UNTAGGED\n");

    // All FREE in the directions of a transformation: conditions of FREE
    // codes and the direction.
    tag({{1, 2, 1}, {1, 1, 1}});
    start("FREE,,,,,,TRANSFORMATION 9\n2 TAGGED\n");
    application::BOUND(0);
    EXPECT_TRUE(said("TRANSFORMATION      9 UNDEFINED"));
    // Six zeros differ from "none": a condition is stored, because its direction carries
    // information even when every code is FREE.
    EXPECT_EQ(codes_of({1, 2, 1}), "0 0 0 0 0 0");
    EXPECT_EQ(direction_of({1, 2, 1}), 2);
    EXPECT_EQ(direction_of({1, 1, 1}), 0);  // it has a condition: left as it is

    // FIXED then END: nothing is stored.
    start("FIXED END\n");
    application::BOUND(0);
    // (1,2,2) was tagged when UNTAGGED was answered, is absent from the second tag list, and the
    // last command ended before choosing nodes, so none of the three runs may reach it.
    EXPECT_EQ(codes_of({1, 2, 2}), "none");
}

TEST_F(BoundaryTest, CylindricalDirectionsArePerNodeAndTheAxisIsSkipped)
{
    // The nodes lie at (3, 0, 0), (0, 2, 0) and (0, 0, 5). The last is on the Z axis, where no
    // radial direction exists, so it must be skipped without stopping the others.
    tag({{1, 1, 3}, {2, 1, 3}, {2, 1, 2}});
    open_log();
    start("FIXED,,,,,,LOCAL-COORDINATE-SYSTEM NONE\nSHIFT\nSPH\nCYL TAGGED\n");
    application::BOUND(0);
    EXPECT_TRUE(said("Name not defined"));
    EXPECT_TRUE(said("Not a legal coordinate system"));
    EXPECT_TRUE(said("LIES ON THE AXIS"));
    // The refused names NONE, SHIFT and SPH leave no trace in the log, so replaying it gives just
    // the accepted CYL.
    EXPECT_EQ(logged(), " TAG FIXED FIXED FIXED FIXED FIXED FIXED LOCAL-COORDINATE-SYSTEM CYL TAGGED\n");
    EXPECT_EQ(codes_of({2, 1, 2}), "none");
    // New numbers above the highest, in address order of the nodes.
    EXPECT_EQ(direction_of({1, 1, 3}), 4);
    EXPECT_EQ(direction_of({2, 1, 3}), 5);
    EXPECT_EQ(matrix_of(4), "1 0 0 | 0 1 0 | 0 0 1 | 0 0 0");
    // The rows are the radial, tangential and axial directions at the node. At (0, 2, 0) radial is
    // +Y and tangential is -X, whereas at (3, 0, 0) they coincide with the global axes.
    EXPECT_EQ(matrix_of(5), "0 1 0 | -1 0 0 | 0 0 1 | 0 0 0");
}

TEST_F(BoundaryTest, DeleteFreesFixedAndSuperAndKeepsWhatDependenciesNeed)
{
    // Codes 1 and 4 are what the deletion frees; -1, 3 and codes above 100 survive it. The
    // direction is kept where a surviving code is 3 or above 100, and a condition left with only
    // zeros disappears.
    const struct {
        pg::Nodext node;
        pg::Bndcod codes;
        const char* after;
        std::int32_t direction;
    } cases[] = {
        {{1, 1, 1}, {1, 0, 0, -1, -1, -1}, "0 0 0 -1 -1 -1", 0},
        {{1, 1, 2}, {1, 1, 1, 0, 0, 4}, "none", 0},
        {{1, 1, 3}, {1, 3, 0, 0, 0, 0}, "0 3 0 0 0 0", 2},  // the LINEAR code keeps its direction
        {{1, 1, 4}, {4, 0, 0, 101, 0, 0}, "0 0 0 101 0 0", 2},
        {{1, 1, 5}, {1, 2, 0, 0, 0, 0}, "1 2 0 0 0 0", 2},  // PRESCRIBED: left alone
        {{1, 1, 6}, {0, 3, 0, 0, 0, 0}, "0 3 0 0 0 0", 2},  // nothing to delete
    };
    pg::Ptr two;
    pg::GIPTRN(2, two);
    clear_digit(1);
    for (const auto& c : cases) {
        give_condition(c.node, c.codes);
        // Every node starts with transformation 2, so an expected direction of 0 proves that the
        // deletion removed the link.
        pg::PNODIP(node_of(c.node), 0, pg::lip::Transformation, two);
        pg::PNODTG(node_of(c.node), 1, 1);
    }
    start("TAGGED\n");
    application::DBOUND(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node[2]);
        EXPECT_EQ(codes_of(c.node), c.after);
        EXPECT_EQ(direction_of(c.node), c.direction);
    }
    EXPECT_TRUE(said("Unable to delete boundary condition containing prescribed disp/acc"));
    EXPECT_TRUE(said("NODE         1,       1,       6"));
    EXPECT_TRUE(said("HAS NO BOUNDARY CONDITION"));
}

using DependencyTest = EditingTest;

TEST_F(DependencyTest, CountsOnIndependentDofsComeAndGoExactly)
{
    // Z of (1,1,3) is SUPER from the start, so the dependency on it needs no forcing, unlike the
    // one on (1,1,2).
    give_condition({1, 1, 3}, {0, 0, 4, 0, 0, 0});
    open_log();
    // Z of (1,1,1) on Z of (1,1,2), which must be forced; then (1,1,4) on
    // the same Z and on the SUPER Z of (1,1,3).
    start("GENERAL-NODE-DEPENDENCY 1 1 1 Z 1 1 2 Z\n"
          "FORCE-Z-INTO-SUPER 0\n"
          "0.5\n"
          "Z\n"
          "END END END END GENERAL-NODE-DEPENDENCY 1 1 4 Z 1 1 2 Z 2\n"
          "END 1 1 3 Z ,\n"
          "END END END END END\n");
    application::LDEPCM(0, 1);
    EXPECT_TRUE(said("D.O.F. IS NOT SUPER - FORCE IT TO BE SUPER"));
    EXPECT_TRUE(said("LIN.DEP. FACTOR CANNOT BE 0.0"));
    EXPECT_TRUE(said("DEPENDENT D.O.F. IS ALREADY LINEARLY DEPENDENT"));
    EXPECT_EQ(codes_of({1, 1, 1}), "0 0 3 0 0 0");
    // A SUPER code that carries coefficients is 100 plus their number: forcing Z and storing the
    // first gave 101, and the one from (1,1,4) makes it 102.
    EXPECT_EQ(codes_of({1, 1, 2}), "0 0 102 0 0 0");
    EXPECT_EQ(codes_of({1, 1, 3}), "0 0 101 0 0 0");
    EXPECT_EQ(codes_of({1, 1, 4}), "0 0 3 0 0 0");
    // Each stored coefficient closes a line of the command log.
    EXPECT_EQ(logged(), " TAG GENERAL-NODE-DEPENDENCY 1 1 1 Z 1 1 2 FORCE-Z-INTO-SUPER 0.5\n"
                        " END END END END GENERAL-NODE-DEPENDENCY 1 1 4 Z 1 1 2 Z 2.0\n"
                        " END 1 1 3 Z 1.0\n"
                        " END END END END END\n");

    // CHANGE offers the stored factor; a term that does not exist is refused.
    start("1 1 4 Z 1 1 2 X\nZ ,\nEND END\n");
    // The second argument is 0 for changing stored dependencies, where the earlier call passed 1
    // to make new ones.
    application::LDEPCM(0, 0);
    EXPECT_TRUE(said("DEPENDENT NODE IS NOT LINEARLY DEPENDENT ON"));

    // Deleting (1,1,1) leaves one coefficient on the Z of (1,1,2);
    // deleting (1,1,4) brings back every code as it was.
    start("SELECT SINGLE 1 1 1 END END\n");
    application::DLDEP(0);
    EXPECT_EQ(codes_of({1, 1, 1}), "none");
    EXPECT_EQ(codes_of({1, 1, 2}), "0 0 101 0 0 0");
    // (1,1,5) has no dependency; it is included to draw the refusal message without hindering the
    // deletion for (1,1,4).
    start("SELECT SINGLE 1 1 4 1 1 5 END END\n");
    application::DLDEP(0);
    EXPECT_EQ(codes_of({1, 1, 2}), "none");
    // A SUPER code that carried coefficients becomes FREE with the last.
    EXPECT_EQ(codes_of({1, 1, 3}), "none");
    EXPECT_EQ(codes_of({1, 1, 4}), "none");
    EXPECT_TRUE(said("HAS NO LINEAR DEPENDENCY"));
    int entries = 0;
    // This looks at the boundary link of the two formerly dependent nodes directly: an emptied
    // condition must be gone, not merely hold zeros.
    for (pg::Ptr n : {node_of({1, 1, 1}), node_of({1, 1, 4})}) {
        pg::Ptr condition;
        pg::GNODIP(n, 0, pg::lip::Boundary, condition);
        entries += condition.is_none() ? 0 : 1;
    }
    EXPECT_EQ(entries, 0);
}

TEST_F(DependencyTest, TwoNodeFormTakesTheProjectionAsDefaultAndCountsOnlyNonZeroFactors)
{
    // The -1 entries leave (1,1,5) only three directions to couple, so its two reference nodes
    // must gain coefficients in X, Y and Z alone.
    give_condition({1, 1, 5}, {0, 0, 0, -1, -1, -1});
    open_log();
    // (1,1,5) half-way between (1,1,4) and (1,1,6); (1,1,1) and (1,1,7)
    // beyond their node 1, with no default; 1.0 puts nothing on node 2.
    start("TWO-NODE-DEPENDENT 1 1 5 FORCE-INTO-SUPER 1 1 4 1 1 6\n"
          "FORCE-INTO-SUPER 1 1 6 ,\n"
          "1 1 1 FORCE-INTO-SUPER 1 1 2 FORCE-INTO-SUPER 1 1 3 1.5\n"
          "1 1 7 FORCE-INTO-SUPER 1 1 8 FORCE-INTO-SUPER 1 1 9 1\n"
          "END END\n");
    application::LDEPCM(0, 1);
    // The first answer 1 1 6 lacks FORCE-INTO-SUPER and is refused; the repeated one is accepted,
    // and its empty factor takes the projected 0.5.
    EXPECT_TRUE(said("D.O.F. IS NOT SUPER - FORCE IT TO BE SUPER"));
    EXPECT_TRUE(said("LIN.DEP. FACTOR IS >1.0 OR <0.0"));
    EXPECT_EQ(codes_of({1, 1, 5}), "3 3 3 -1 -1 -1");
    EXPECT_EQ(codes_of({1, 1, 4}), "101 101 101 0 0 0");
    EXPECT_EQ(codes_of({1, 1, 6}), "101 101 101 0 0 0");
    EXPECT_EQ(codes_of({1, 1, 1}), "3 3 3 3 3 3");
    EXPECT_EQ(codes_of({1, 1, 2}), "101 101 101 101 101 101");
    // A factor of 1.5 draws a message but is still stored, and it leaves a share on both nodes, so
    // (1,1,3) is counted as well.
    EXPECT_EQ(codes_of({1, 1, 3}), "101 101 101 101 101 101");
    EXPECT_EQ(codes_of({1, 1, 7}), "3 3 3 3 3 3");
    EXPECT_EQ(codes_of({1, 1, 8}), "101 101 101 101 101 101");
    EXPECT_EQ(codes_of({1, 1, 9}), "none");
    EXPECT_EQ(logged(), " TAG TWO-NODE-DEPENDENT 1 1 5 FORCE-INTO-SUPER 1 1 4 FORCE-INTO-SUPER 1 1 6 0.5\n"
                        " 1 1 1 FORCE-INTO-SUPER 1 1 2 FORCE-INTO-SUPER 1 1 3 1.5\n"
                        " 1 1 7 FORCE-INTO-SUPER 1 1 8 FORCE-INTO-SUPER 1 1 9 1.0\n"
                        " END END\n");

    // A dependent node already dependent anywhere is refused.
    start("TWO-NODE-DEPENDENT 1 1 5\nEND END\n");
    application::LDEPCM(0, 1);
    EXPECT_TRUE(said("NODE IS ALREADY LINEARLY DEPENDENT"));

    start("TAGGED\n");
    // Tagging after start() is early enough, since the TAGGED answer is only acted on when DLDEP
    // runs.
    tag({{1, 1, 5}, {1, 1, 1}, {1, 1, 7}});
    application::DLDEP(0);
    for (int k = 1; k <= 9; ++k) {
        SCOPED_TRACE(k);
        // All counts return to nothing, so the forced SUPER codes vanish. Only (1,1,5) keeps a
        // condition, for the -1 entries it had before.
        EXPECT_EQ(codes_of({1, 1, k}), k == 5 ? "0 0 0 -1 -1 -1" : "none");
    }
}

TEST_F(DependencyTest, NodeMarksCouplingAndChainsInequalitiesNewestFirst)
{
    tag({{1, 1, 1}, {1, 1, 2}});
    start("NOT-COUPLE TAGGED COUPLE SELECT SINGLE 1 1 2 END END\n"
          "INEQUALITY 1 1 3 1 1 4 X LESS-OR-EQUAL NODE-DOF Z 0.5 CONSTANT 7 END END\n"
          "1 1 3 1 1 5 END END END\n");
    application::CMNODE();
    const auto mark = [](const pg::Nodext& t) {
        int digit = 0;
        pg::GNODTG(node_of(t), 5, digit);
        return digit;
    };
    // Digit 5 is 1 for a node that is not to be coupled. NOT-COUPLE set it on both tagged nodes,
    // COUPLE took it back from (1,1,2), and (1,1,3) was never named.
    EXPECT_EQ(mark({1, 1, 1}), 1);
    EXPECT_EQ(mark({1, 1, 2}), 0);
    EXPECT_EQ(mark({1, 1, 3}), 0);

    pg::Ptr newest;
    // The node's link leads to the inequality entered last, and GIEQLK steps from there to the one
    // before it.
    pg::GNODIP(node_of({1, 1, 3}), 0, pg::lip::FirstInequality, newest);
    std::array<float, 42> scales{};
    std::array<std::int32_t, 42> signs{};
    pg::Ptr first;
    pg::Ptr second;
    int ierr = 0;
    pg::GIEQIP(newest, first, second, scales, signs, ierr);
    EXPECT_EQ(second, node_of({1, 1, 5}));
    // The second pair was ended without a relation, yet it is stored, with every sign 0.
    EXPECT_EQ(signs, (std::array<std::int32_t, 42>{}));
    pg::Ptr older;
    pg::GIEQLK(newest, older);
    pg::GIEQIP(older, first, second, scales, signs, ierr);
    EXPECT_EQ(first, node_of({1, 1, 3}));
    EXPECT_EQ(second, node_of({1, 1, 4}));
    // Both arrays hold 6 directions by 7 columns, the direction running fastest: X against Z is 0
    // + 6 * 2 = 12, and the constant column is 6, giving 36.
    EXPECT_EQ(signs[0 + 6 * 2], -2);  // d = X, c = Z
    EXPECT_FLOAT_EQ(scales[0 + 6 * 2], 0.5F);
    EXPECT_EQ(signs[0 + 6 * 6], -1);  // the constant
    EXPECT_FLOAT_EQ(scales[0 + 6 * 6], 7.0F);
    pg::Ptr none;
    pg::GIEQLK(older, none);
    EXPECT_TRUE(none.is_none());
}

}  // namespace
