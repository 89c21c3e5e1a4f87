// The node selection on a small assembly: each answer's choice of nodes,
// the refusals with what they withdraw from the command log, and the name
// input's character check.

#include "assembly_fixture.h"

#include <string>

namespace {

class SelectionTest : public AssemblyTest {
protected:
    // One selection per case on fresh marks: the nodes marked and the count.
    struct Case {
        const char* lines;
        const char* marked;
        int changed;
    };
    void run_cases(std::initializer_list<Case> cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.lines);
            clear_digit(1);
            EXPECT_EQ(select(c.lines), c.changed);
            EXPECT_EQ(marked(1), c.marked);
        }
    }
};

constexpr const char* kXAxis = "1,1,1 1,1,2 1,1,3 1,1,4 1,1,5 1,1,6 1,1,7 1,1,8 1,1,9 1,1,10";

TEST_F(SelectionTest, SingleMarksATripletAndFurtherNumbersOfItsSuperelement)
{
    open_log();
    // Node (1,2,9) does not exist: message 209; SINGLE with its triplet is
    // withdrawn. Number 0 and the missing number 11 are refused one by one.
    EXPECT_EQ(select("SINGLE 1 2 9\nSINGLE 1 1 3 5 0\n11\n6 END END\n"), 3);
    EXPECT_EQ(marked(1), "1,1,3 1,1,5 1,1,6");
    EXPECT_TRUE(said("NODE       1,     2,     9 DOES NOT EXIST"));
    EXPECT_TRUE(said("NODE       1,     1,    11 DOES NOT EXIST"));
    EXPECT_TRUE(said("MUST BE BETWEEN 1 AND  10000000"));
    EXPECT_TRUE(said("NUMBER OF NODES SELECTED:        3"));
    EXPECT_EQ(logged(), " TAG SINGLE 1 1 3 5 6 END END\n");
}

TEST_F(SelectionTest, NodeInputRefusesMissingAndHigherLevelSuperelementsAndTakesItsDefaults)
{
    open_log();
    // Type 7 does not exist, the assembly 10 is not first-level, (1, 3) does
    // not exist (type and index withdrawn), index 0 is out of range (the
    // index alone withdrawn). The empty answers take type 1 and index 1,
    // those of the first first-level occurrence under the assembly.
    EXPECT_EQ(select("SINGLE 7\n10\n1 3\n1 0\n2 4 END\nSINGLE,,,7 END END\n"), 2);
    EXPECT_EQ(marked(1), "1,1,7 1,2,4");
    EXPECT_TRUE(said("SUPER ELEMENT TYPE:       7 DOES NOT EXIST"));
    EXPECT_TRUE(said("SUPER ELEMENT TYPE:      10 IS NOT LEVEL 1"));
    EXPECT_TRUE(said("SUPER ELEMENT TYPE:        1 INDEX:       3 DOES NOT EXIST"));
    EXPECT_TRUE(said("MUST BE BETWEEN 1 AND  10000000"));
    EXPECT_EQ(logged(), " TAG SINGLE 1 2 4 END SINGLE 1 1,7 END END\n");
}

TEST_F(SelectionTest, NodeInputTakesTheAlternativesOfItsMode)
{
    struct ModeCase {
        const char* lines;
        int mode;
        int alternative;
        const char* found;  // the triplet of the node found, or "none"
        const char* log;
    };
    const ModeCase cases[] = {
        {"END", 1, 1, "none", " TAG END\n"},
        {"1 1 2", 1, 0, "1,1,2", " TAG 1 1 2\n"},
        {"END", 2, 2, "none", " TAG END\n"},
        {"FORCE 1 1 2", 2, 1, "1,1,2", " TAG FORCE-INTO-SUPER 1 1 2\n"},
        // After FORCE-INTO-SUPER a refused type takes the alternative with it.
        {"FORCE 7\nFORCE 1 3\nFORCE 1 2 1", 2, 1, "1,2,1", " TAG FORCE-INTO-SUPER 1 2 1\n"},
        {")", 3, 1, "none", " TAG )\n"},
        {"2 1 4", 3, 0, "2,1,4", " TAG 2 1 4\n"},
        {"1 1 99", 4, 0, "none", " TAG 1 1 99\n"},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.lines);
        open_log();
        start(c.lines);
        pg::Ptr node;
        pg::Ptr entry;
        pg::Nodext triplet{};
        int alternative = -1;
        int status = -1;
        application::NODINP(0, -5102, c.mode, 1, 10, node, entry, triplet, alternative, status);
        EXPECT_FALSE(vestul::TRMNAT());
        EXPECT_EQ(status, 0);
        EXPECT_EQ(alternative, c.alternative);
        const std::string found = node.is_none() ? "none"
                                                 : std::to_string(triplet[0]) + "," + std::to_string(triplet[1]) + "," +
                                                       std::to_string(triplet[2]);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(node.is_none(), entry.is_none());
        EXPECT_EQ(logged(), c.log);
    }
}

TEST_F(SelectionTest, GroupStepsUpAndDownWithEitherStrategy)
{
    run_cases({
        {"GROUP 1 1 2 8 3 END", "1,1,2 1,1,5 1,1,8", 3},
        {"GROUP 1 1 9 3 -3 END", "1,1,3 1,1,6 1,1,9", 3},
        // Ranges far larger than the identifications: one pass over the
        // tree, which keeps to the superelement of the first triplet. A
        // first node that does not exist still starts the group.
        {"GROUP 1 1 1 10000000 3 END", "1,1,1 1,1,4 1,1,7 1,1,10", 4},
        {"GROUP 1 1 10000000 1 -3 END", "1,1,1 1,1,4 1,1,7 1,1,10", 4},
        {"GROUP 1 2 1 9999999 1 END", "1,2,1 1,2,2 1,2,3 1,2,4", 4},
        {"GROUP 1 1 10 5 1 END", "", 0},
        {"GROUP 1 1 12 12 1 END", "", 0},
    });
    EXPECT_TRUE(said("NODE       1,     1,****** DOES NOT EXIST"));  // the message has six places
    EXPECT_TRUE(said("NO NODES IN THIS GROUP"));
}

TEST_F(SelectionTest, GroupRefusesStepZeroAndSaysWhenItChangedNothing)
{
    open_log();
    EXPECT_EQ(select("GROUP 1 1 1 4 0\n2 GROUP 1 1 1 3 1 END\n"), 3);
    EXPECT_EQ(marked(1), "1,1,1 1,1,2 1,1,3");
    EXPECT_TRUE(said("MUST BE BETWEEN - 10000000 AND  10000000"));
    EXPECT_TRUE(said("BUT NOT 0"));
    // 1 and 3 were marked by the first group: the second changes only 2.
    EXPECT_FALSE(said("NO NODES IN THIS GROUP"));
    EXPECT_EQ(logged(), " TAG GROUP 1 1 1 4 2 GROUP 1 1 1 3 1 END\n");
    EXPECT_EQ(select("GROUP 1 1 1 3 2 END"), 0);
    EXPECT_TRUE(said("NO NODES IN THIS GROUP"));
}

TEST_F(SelectionTest, LinesPlanesAndVolumes)
{
    run_cases({
        {"LINE SEGMENT COORDINATE 2 0 0 COORDINATE 4 0 0 END", "1,1,2 1,1,3 1,1,4", 3},
        {"LINE INFINITE COORDINATE 2 0 0 COORDINATE 4 0 0 END",
         "1,1,1 1,1,2 1,1,3 1,1,4 1,1,5 1,1,6 1,1,7 1,1,8 1,1,9 1,1,10 2,1,1 2,1,4", 12},
        {"LINE INFINITE NODE 1 1 1 NODE 1 2 1 END", "1,1,1 1,2,1", 2},
        // Within the tolerance (0.1) of the segment's line but beyond its end.
        {"LINE SEGMENT COORDINATE 2 0.05 0 COORDINATE 3.9 0.05 0 END", "1,1,2 1,1,3", 2},
        {"PLANE 3-PLANE COORDINATE 0 0 0 COORDINATE 1 0 0 COORDINATE 0 0 1 END",
         std::string(kXAxis).append(" 2,1,1 2,1,2 2,1,4").c_str(), 13},
        {"PLANE 2-PLANE COORDINATE 0 1 0 COORDINATE 0 2 0 END", "1,2,1 1,2,2 1,2,3 1,2,4", 4},
        {"VOLUME COORDINATE 3.5 1.5 1 COORDINATE 0.5 -0.5 -1 END", "1,1,1 1,1,2 1,1,3 1,2,1 1,2,2 1,2,3", 6},
        // Bounds are included without tolerance.
        {"VOLUME COORDINATE 1 0 -1 COORDINATE 2.9 1 1 END", "1,1,1 1,1,2 1,2,1 1,2,2", 4},
        {"ALL", std::string(kXAxis).append(" 1,2,1 1,2,2 1,2,3 1,2,4 2,1,1 2,1,2 2,1,3 2,1,4").c_str(), 18},
    });
}

TEST_F(SelectionTest, DegenerateLocationsAreRefusedWithBothLocationsWithdrawn)
{
    open_log();
    EXPECT_EQ(select("LINE SEGMENT COORDINATE 1 0 0 COORDINATE 1 0 0.05\n"
                     "COORDINATE 1 0 0 COORDINATE 2 0 0\n"
                     "VOLUME COORDINATE 0 0 0 COORDINATE 5 0 0\n"
                     "COORDINATE 0 0 0 COORDINATE 0 0.05 0\n"
                     "COORDINATE 0 0 0 COORDINATE 5 1 0.05\n"
                     "COORDINATE 0.5 -1 -1 COORDINATE 1.5 1 1\n"
                     "PLANE 3-PLANE COORDINATE 0 0 0 COORDINATE 1 0 0 COORDINATE 2 0 0\n"
                     "2-PLANE COORDINATE 0 0 0 COORDINATE 0 0 0.01\n"
                     "2-PLANE COORDINATE 0 0 5 COORDINATE 0 0 6\n"
                     // A location at a missing node: its representation goes with it.
                     "LINE SEGMENT NODE 1 1 99\n"
                     "NODE 1 1 4 COORDINATE 5 0 0 END\n"),
              6);
    EXPECT_EQ(marked(1), "1,1,1 1,1,2 1,1,4 1,1,5 1,2,1 2,1,2");
    EXPECT_TRUE(said("THE POINTS DONOT DEFINE A LINE"));
    EXPECT_TRUE(said("THE VOLUME DEGENERATES TO A LINE"));
    EXPECT_TRUE(said("THE VOLUME DEGENERATES TO A POINT"));
    EXPECT_TRUE(said("THE VOLUME DEGENERATES TO A PLANE"));
    EXPECT_TRUE(said("THE POINTS DONOT SPAN A PLANE"));
    EXPECT_EQ(logged(), " TAG LINE SEGMENT COORDINATE 1.0 0.0 0.0 COORDINATE 2.0 0.0 0.0 VOLUME COORDINATE 0.5"
                        " -1.0 -1.0 COORDINATE 1.5 1.0 1.0 PLANE 2-PLANE COORDINATE 0.0 0.0 5.0 COORDINATE 0.0"
                        " 0.0 6.0 LINE SEGMENT NODE 1 1 4 COORDINATE 5.0 0.0 0.0 END\n");
}

TEST_F(SelectionTest, NamedFramesCompareInTheirOwnCoordinates)
{
    run_cases({
        // Cylindrical: r, phi in degrees, z. Nodes on the axis have phi 0.
        {"USE CYL VOLUME LOCAL-COORDINATE 0 -10 -1 LOCAL-COORDINATE 0.5 10 6 END", "2,1,1 2,1,2", 2},
        {"USE CYL VOLUME LOCAL 1.5 80 -1 LOCAL 2.5 100 1 END", "2,1,3", 1},
        // A global location given in a named frame is converted as the nodes are.
        {"USE CYL VOLUME COORDINATE 0 1.5 -1 LOCAL 2.5 100 1 END", "2,1,3", 1},
        {"USE SHIFT VOLUME LOCAL -0.5 -0.5 -0.5 LOCAL 0.5 1.5 0.5 END", "1,1,5", 1},
        {"USE SHIFT VOLUME COORDINATE 4.5 -0.5 -0.5 COORDINATE 5.5 0.5 0.5 END", "1,1,5", 1},
        // The representation answered first stays the default of the second.
        {"USE SHIFT LINE SEGMENT NODE 1 1 4,, 1 1 6 END", "1,1,4 1,1,5 1,1,6", 3},
        // A spherical system compares in global coordinates.
        {"USE SPH VOLUME LOCAL 0.5 -0.5 -0.5 LOCAL 1.5 0.5 0.5 END", "1,1,1", 1},
        {"USE SHIFT GLOBAL VOLUME COORDINATE -0.5 -0.5 -0.5 COORDINATE 0.5 0.5 0.5 END", "2,1,1", 1},
    });
}

TEST_F(SelectionTest, OnlyNamedCoordinateSystemsCanBeUsed)
{
    named_set("PAIR", {});
    open_log();
    EXPECT_EQ(select("USE NOSUCH\nPAIR\nSHIFT SINGLE 1 1 1 END END\n"), 1);
    EXPECT_TRUE(said("Name not defined"));
    EXPECT_TRUE(said("Not a coordinate system"));
    EXPECT_EQ(logged(), " TAG USE-COORDINATE-SYSTEM SHIFT SINGLE 1 1 1 END END\n");
}

TEST_F(SelectionTest, SetMarksAndCountsEveryMemberAndAnEmptyNameEndsTheSelection)
{
    named_set("PAIR", {{1, 1, 1}, {2, 1, 4}});
    open_log();
    // 1,1,1 is marked already: the set still counts it.
    EXPECT_EQ(select("SINGLE 1 1 1 END SET NOSUCH\nPAIR END\n"), 3);
    EXPECT_EQ(marked(1), "1,1,1 2,1,4");
    EXPECT_TRUE(said("SET NOSUCH does not exist. Please give a new name"));
    EXPECT_EQ(logged(), " TAG SINGLE 1 1 1 END SET PAIR END\n");
    EXPECT_TRUE(said("NUMBER OF NODES SELECTED:        3"));

    clear_digit(1);
    const std::string before = message_window();
    EXPECT_EQ(select("SET ''"), 0);
    // No count after an empty set name; the line is echoed as it is read.
    const std::string after = message_window();
    ASSERT_EQ(after.compare(0, before.size(), before), 0);
    EXPECT_EQ(after.find("NUMBER OF NODES SELECTED", before.size()), std::string::npos);
}

TEST_F(SelectionTest, PickListsUntagAndAbort)
{
    EXPECT_EQ(select("( 1 1 2 1 2 3 ) END"), 2);
    EXPECT_EQ(marked(1), "1,1,2 1,2,3");
    EXPECT_EQ(select("ALL", 1, 0), 2);  // untag: only the two tagged ones change
    EXPECT_EQ(marked(1), "");
    // An abort keeps the marks made and shows no count.
    const std::string before = message_window();
    EXPECT_EQ(select("SINGLE 1 1 9 .."), 1);
    EXPECT_EQ(marked(1), "1,1,9");
    EXPECT_EQ(message_window().find("NUMBER OF NODES SELECTED", before.size()), std::string::npos);
}

TEST_F(SelectionTest, ClearingPutsTheDigitToZeroFirstAndLeavesOtherDigits)
{
    EXPECT_EQ(select("SINGLE 1 1 1 END END", 2), 1);
    EXPECT_EQ(select("SINGLE 1 1 2 END END"), 1);
    EXPECT_EQ(select("SINGLE 1 1 3 END END", 2, 1, 1), 1);
    EXPECT_EQ(marked(2), "1,1,3");
    EXPECT_EQ(marked(1), "1,1,2");
}

TEST_F(SelectionTest, NamesAreCheckedCharacterByCharacter)
{
    struct NameCase {
        const char* answer;
        std::string_view prefix;
        int mode;
        const char* name;  // accepted
        int wildcard;
        const char* refused;  // the answer refused first, or empty
        int caret;            // where its caret stands
    };
    const NameCase cases[] = {
        {"1ABC\nGOOD", "", 1, "GOOD", 0, "1ABC", 0},
        {"A.B.C\nA.BC", "", 1, "A.BC", 0, "A.B.C", 3},
        {"A*\nA", "", 1, "A", 0, "A*", 1},
        {".A\nA", "", 1, "A", 0, ".A", 0},
        {"A*", "", 2, "A*", 1, "", 0},
        // Taken as typed: a lower-case letter and a blank are not checked.
        {"'x y@$-_'", "", 1, "x y@$-_", 0, "", 0},
        {"X", "*.", 2, "*.X", 1, "", 0},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.answer);
        const std::string before = message_window();
        start(c.answer);
        vestul::TXTCAS("INPUT");
        std::string name(64, ' ');
        int length = -1;
        int wildcard = -1;
        application::NAMINP(-5125, c.prefix, c.mode, name, length, wildcard);
        EXPECT_FALSE(vestul::TRMNAT());
        EXPECT_EQ(name.size(), 64u);
        EXPECT_EQ(name.substr(0, static_cast<std::size_t>(length)), c.name);
        EXPECT_EQ(wildcard, c.wildcard);
        const std::string shown = message_window().substr(before.size());
        if (*c.refused == '\0') {
            EXPECT_EQ(shown.find("Illegal"), std::string::npos) << shown;
            continue;
        }
        // The message's lines are indented by six: the caret stands under
        // the character refused.
        const std::string lines = "    * Illegal character in " + std::string(c.refused) + "\r\n" +
                                  std::string(static_cast<std::size_t>(27 + c.caret), ' ') + "^\r\n";
        EXPECT_NE(shown.find(lines), std::string::npos) << shown;
    }
}

}  // namespace
