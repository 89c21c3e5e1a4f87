// INCLUDE, DELETE INCLUDED and NAME on a small model: a first-level
// superelement 5 included into an empty assembly 20.
//
//   superelement 5, nodes (5,1,k)   at          codes
//   1                               (1, 0, 0)   4 4 4 -1 -1 -1
//   2                               (2, 0, 0)   4 4 4 4 4 4
//   3                               (3, 0, 0)   none (internal)
//   4                               (1.08, 0, 0) 4 4 4 -1 -1 -1
//
// Its set S5 holds nodes 1 and 3. COORDINATE-TOLERANCE is 0.1.

#include "application/graphics.h"
#include "editing_fixture.h"
#include "tests/support/forwarding_graphics.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The default graphics side's answers, with a box per superelement type for SELBOX, a
// sphere for viewport 1 and the scaling and display calls recorded.
class ScalingGraphics final : public support::ForwardingGraphics {
public:
    // Holds a box and the viewport's sphere alike. The size is a full diameter, as the expected
    // values of the DISPLAY test show.
    struct Box {
        float size;
        std::array<float, 3> centre;
    };
    // Looked up with at(), so a type without an entry throws. A test must fill in each type that
    // DISPLAY asks about.
    std::map<std::int32_t, Box> boxes;
    // Stands for the assembly in the last DISPLAY case, where rescale is 0.
    Box sphere{4.0F, {1, 1, 1}};
    int rescale = 1;
    std::vector<std::string> calls;

    void SELBOX(std::int32_t type, float& size, std::span<float, 3> centre, int& ierr) override
    {
        const Box& b = boxes.at(type);
        size = b.size;
        std::copy(b.centre.begin(), b.centre.end(), centre.begin());
        ierr = 0;
    }
    int IGRSC() override { return rescale; }
    void SETRSC(int r) override { rescale = r; }
    void GSPHRE(int, float& size, std::span<float, 3> centre) override
    {
        size = sphere.size;
        std::copy(sphere.centre.begin(), sphere.centre.end(), centre.begin());
    }
    void SCLTRN(float size, std::span<const float, 3> c, int n) override
    {
        calls.push_back("SCLTRN " + number(size) + " " + number(c[0]) + " " + number(c[1]) + " " + number(c[2]) + " " +
                        std::to_string(n));
    }
    void SELDSP(std::int32_t t, std::int32_t i, std::int32_t x) override
    {
        calls.push_back("SELDSP " + std::to_string(t) + " " + std::to_string(i) + " " + std::to_string(x));
    }
    // Records just the X translation: the first nine terms are the rotation and m[9] to m[11] the
    // translation. TRANSLATE 10 0 0 gives "TRFDSP 1000".
    void TRFDSP(std::span<const float, 12> m) override { calls.push_back("TRFDSP " + number(m[9])); }
    void DRWDSP(int e, int k, int n) override
    {
        calls.push_back("DRWDSP " + std::to_string(e) + " " + std::to_string(k) + " " + std::to_string(n));
    }

    // Two viewports, so one DISPLAY must record two SCLTRN calls.
    int IGNVP() override { return 2; }

private:
    // Whole hundredths let the calls be compared as exact text despite small float errors: 12.6
    // becomes "1260".
    static std::string number(float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0F))); }
};

class IncludeTest : public EditingTest {
protected:
    // Superelement 5 is current while its nodes, conditions and set are made, and 20 is current at
    // the end because the tests include into it. A test that adds data to 5 or to another
    // superelement has to switch there and back again.
    void SetUp() override
    {
        EditingTest::SetUp();
        superelement(5, 1);
        int ierr = 0;
        pg::CURSEL(5, 0, ierr);
        node({5, 1, 1}, {1, 0, 0});
        node({5, 1, 2}, {2, 0, 0});
        node({5, 1, 3}, {3, 0, 0});
        // Lies 0.08 from node 1, within the tolerance of 0.1, so one assembly node between them
        // can match both.
        node({5, 1, 4}, {1.08F, 0, 0});
        give_condition({5, 1, 1}, {4, 4, 4, -1, -1, -1});
        give_condition({5, 1, 2}, {4, 4, 4, 4, 4, 4});
        give_condition({5, 1, 4}, {4, 4, 4, -1, -1, -1});
        named_set("S5", {{5, 1, 1}, {5, 1, 3}});
        superelement(20, 2);
        pg::CURSEL(20, 0, ierr);
    }

    // Runs one INCLUDE on the given input lines and expects status 0. A test of a failing INCLUDE
    // has to call start and INCLUD itself.
    void include(const std::string& lines)
    {
        start(lines);
        int ierr = 0;
        application::INCLUD(0, ierr);
        EXPECT_EQ(ierr, 0);
    }

    // Gives the position in whole hundredths, so (1.08, 0, 0) reads "108 0 0", or "none" without
    // such a node. Rounding to an integer also turns the tiny cosine of a quarter turn into a
    // plain 0.
    static std::string xyz_of(const pg::Nodext& triplet)
    {
        const pg::Ptr n = node_of(triplet);
        if (n.is_none())
            return "none";
        pg::Xyz xyz{};
        pg::GNODXZ(n, xyz);
        std::string text;
        for (float v : xyz)
            text += (text.empty() ? "" : " ") + std::to_string(static_cast<int>(std::lround(v * 100.0F)));
        return text;
    }

    // Counts the nodes of the current superelement: with 20 current and nothing included it gives
    // 0, although 5 has four nodes.
    static int nodes()
    {
        int count = 0;
        int entries = 0;
        pg::CNTNOD(count, entries);
        return count;
    }
};

// Uses no fixture, since ROTDOF gets all it needs as arguments.
TEST(RotdofTest, CarriesSuperDofsThroughTheRotationWithinTheAngleTolerance)
{
    // 0.7853982 is 45 degrees in radians.
    const float c = std::cos(0.7853982F);
    // The same constant scaled to 0.0005 degrees, half the tolerance of 0.001 passed below. The
    // cosine is practically 1, so the sine, about 0.0000087, is what sets this matrix apart from
    // the unit matrix.
    const float small = std::cos(0.0005F * 0.7853982F / 45.0F);
    const float tiny = std::sin(0.0005F * 0.7853982F / 45.0F);
    // clang-format off
    const struct {
        const char* what;
        pg::Bndcod codes;
        std::array<float, 12> t;
        // In these cases 0 marks a direction fed by super degrees of freedom alone, -1 one fed by
        // others alone, 8 a mixture and 9 one that nothing feeds. At 45 degrees a super TX and a
        // free TY both reach X and Y, which gives 8 8, while Z stays -1. The status is -1 as soon
        // as an 8 or 9 turns up.
        std::array<int, 6> pattern;
        int status;
    } cases[] = {
        {"unit, mixed", {4, 0, -1, 4, 4, 4}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {0, -1, -1, 0, 0, 0}, 0},
        {"45 degrees about Z, only TX super", {4, 0, 0, 4, 4, 4}, {c, c, 0, -c, c, 0, 0, 0, 1, 0, 0, 0},
         {8, 8, -1, 0, 0, 0}, -1},
        {"0.0005 degrees keeps TX apart", {4, 0, 0, 4, 4, 4}, {small, tiny, 0, -tiny, small, 0, 0, 0, 1, 0, 0, 0},
         {0, -1, -1, 0, 0, 0}, 0},
        {"a zero column feeds nothing", {4, 4, 4, 4, 4, 4}, {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 9, 0, 0, 9}, -1},
    };
    // clang-format on
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        std::array<int, 6> pattern{};
        // No case expects 7, so a status that was never set fails the comparison.
        int status = 7;
        application::ROTDOF(k.codes, 0.001F, k.t, pattern, status);
        EXPECT_EQ(pattern, k.pattern);
        EXPECT_EQ(status, k.status);
    }
}

TEST_F(IncludeTest, ObjectAxisActsBeforeThePlacementAndGlobalAxisAfterIt)
{
    open_log();
    include("5 ROTATE OBJECT-AXIS Z-AXIS 90\nTRANSLATE 1 0 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n"
            "5 TRANSLATE 1 0 0\nROTATE GLOBAL-AXIS Z-AXIS 90\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n");
    // Node 1 at (1, 0, 0) first turns to (0, 1, 0) and is then moved by 1 along X, giving (1, 1,
    // 0).
    EXPECT_EQ(xyz_of({5, 1, 1}), "100 100 0");
    // Here the move comes first, to (2, 0, 0), and the turn about the global axis then takes the
    // node to (0, 2, 0).
    EXPECT_EQ(xyz_of({5, 2, 1}), "0 200 0");
    // Super nodes only, three degrees of freedom where the pattern says so.
    EXPECT_EQ(nodes(), 6);
    EXPECT_EQ(xyz_of({5, 1, 3}), "none");
    // The super codes 4 arrive as 0 and the -1 codes stay. Node 2, with 4 in all six places, needs
    // no condition in the assembly.
    EXPECT_EQ(codes_of({5, 1, 1}), "0 0 0 -1 -1 -1");
    EXPECT_EQ(codes_of({5, 1, 2}), "none");
    pg::Ptr element;
    pg::GIPELS(5, 2, element);
    ASSERT_FALSE(element.is_none());
    std::array<float, 12> t{};
    pg::GELTMT(element, t);
    // The second copy's matrix holds both steps: t[3] = -1 sends the Y axis to -X, and t[10] = 1
    // is the move along X turned into Y.
    EXPECT_NEAR(t[3], -1.0F, 1e-6F);
    EXPECT_NEAR(t[10], 1.0F, 1e-6F);
    // S5 also holds node 3, but as an internal node it does not come along, so each copy adds one
    // member.
    EXPECT_EQ(members("S5"), "5,1,1 5,2,1");
    EXPECT_EQ(logged(), " TAG 5 ROTATE OBJECT-AXIS Z-AXIS 90.0\n TRANSLATE 1.0 0.0 0.0\n NOPRINT-CHECK-INCLUDE\n"
                        " PERFORM-INCLUDE\n 5 TRANSLATE 1.0 0.0 0.0\n ROTATE GLOBAL-AXIS Z-AXIS 90.0\n"
                        " NOPRINT-CHECK-INCLUDE\n PERFORM-INCLUDE\n END\n");
}

// Feeds answers that must be refused in between valid ones. The second PERFORM-INCLUDE is refused
// as well, because MIRROR XY-PLANE follows the check. The inclusion is then dropped, so the
// assembly must stay empty.
TEST_F(IncludeTest, PositionAndPerformWaitForTheirTurn)
{
    open_log();
    include("20\n7\n5 PERFORM-INCLUDE\nTRANSLATE 1 0 0\nPOSITION\nRESET-T-MATRIX\nNOPRINT-CHECK-INCLUDE\n"
            "MIRROR END\nROTATE END\nMIRROR XY-PLANE\nPERFORM-INCLUDE\nDECODE-T-MATRIX\nEND-DO-NOT-INCLUDE\nEND\n");
    EXPECT_TRUE(said("CANNOT INCLUDE CURRENT SUPER ELEMENT"));
    EXPECT_TRUE(said("SUPER ELEMENT TYPE      7 DONOT EXIST"));
    EXPECT_TRUE(said("\"PERFORM-INCLUDE\" CANNOT BE DONE BEFORE"));
    EXPECT_TRUE(said("\"POSITION\" CANNOT BE PERFORMED AFTER"));
    EXPECT_TRUE(said("MIRROR ABOUT XY-PLANE:                     YES"));
    pg::Ptr element;
    pg::GIPELS(5, 1, element);
    EXPECT_TRUE(element.is_none());
    EXPECT_EQ(nodes(), 0);
    // The refused answers are absent from the log: 20, 7, both PERFORM-INCLUDE and POSITION.
    EXPECT_EQ(logged(), " TAG 5 TRANSLATE 1.0 0.0 0.0\n RESET-T-MATRIX\n NOPRINT-CHECK-INCLUDE\n MIRROR END\n"
                        " ROTATE END\n MIRROR XY-PLANE\n DECODE-T-MATRIX\n END-DO-NOT-INCLUDE\n END\n");
}

// A quarter turn leaves cosines that round to zero from below: every print
// of the matrix, its inverse and its angles shows them without a sign.
TEST_F(IncludeTest, MatrixAndAnglePrintsShowNoNegativeZero)
{
    include("5 ROTATE OBJECT-AXIS Z-AXIS 90\nPRINT-T-MATRIX\nPRINT-INV-T-MATRIX\n"
            "DECODE-T-MATRIX\nMIRROR YZ-PLANE\nROTATE GLOBAL-AXIS X-AXIS -90\nPRINT-T-MATRIX\nPRINT-INV-T-MATRIX\n"
            "DECODE-T-MATRIX\nEND-DO-NOT-INCLUDE\nEND\n");
    const std::string window = message_window();
    EXPECT_TRUE(said("T:")) << window;
    EXPECT_TRUE(said("INV-T:"));
    EXPECT_TRUE(said("ROTATION ABOUT GLOBAL Z-AXIS:"));
    EXPECT_TRUE(said("-1.0000")) << window;  // a negative value keeps its sign
    // Covers a zero printed with or without the digit before the point. Quarter turns and a mirror
    // give terms of 0, 1 and -1, so no genuine value can match these texts.
    EXPECT_FALSE(said("-0.0")) << window;
    EXPECT_FALSE(said("-.0")) << window;
}

TEST_F(IncludeTest, TheFirstSuperNodeKeepsAnAssemblyNodeAndMarkedNodesAreSkipped)
{
    // Lies 0.05 from node 1 and 0.03 from node 4, both within the tolerance. Node 1 gets the
    // coupling because it comes first, although node 4 is nearer.
    node({9, 1, 1}, {1.05F, 0, 0});
    give_condition({9, 1, 1}, {0, 0, 0, -1, -1, -1});
    include("5 NOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n");
    EXPECT_TRUE(said("ASSEMBLY NODE      9      1      1 HAS MULTIPLE MATCH"));
    EXPECT_TRUE(said("WILL NOT BE COUPLED TO ASSEMBLY NODE"));
    // One node now answers to both identifications.
    EXPECT_EQ(node_of({5, 1, 1}), node_of({9, 1, 1}));
    EXPECT_EQ(xyz_of({5, 1, 4}), "108 0 0");
    // The shared node plus nodes 2 and 4 of the inclusion.
    EXPECT_EQ(nodes(), 3);

    // DELETE INCLUDED gives back what was there: the assembly node keeps its
    // own identification and its place in the set that came with the
    // inclusion.
    start("5 1 END\n");
    int ierr = 0;
    application::DINCMD(0, ierr);
    EXPECT_EQ(ierr, 0);
    // Nodes 2 and 4 go, while the shared node stays because it was in the assembly before the
    // inclusion.
    EXPECT_EQ(nodes(), 1);
    EXPECT_EQ(node_of({5, 1, 1}), pg::Ptr::none());
    EXPECT_FALSE(node_of({9, 1, 1}).is_none());
    EXPECT_EQ(members("S5"), "9,1,1");
    pg::Ptr occurrence;
    pg::GIPASU(5, 1, occurrence, ierr);
    pg::Ptr parent;
    pg::PARASU(occurrence, parent, ierr);
    std::int32_t parent_type = 0;
    pg::GASUDT(parent, 204, parent_type, ierr);
    EXPECT_EQ(parent_type, 0);  // back under the root

    // A node marked NOT-COUPLE is passed over; the deleted nodes are gone
    // from the index and never matched.
    pg::PNODTG(node_of({9, 1, 1}), 5, 1);
    include("5 NOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n");
    EXPECT_NE(node_of({5, 1, 1}), node_of({9, 1, 1}));
    // The assembly node plus three separate super nodes, node 1 among them this time. The
    // inclusion takes index 1 again, which the deletion had freed.
    EXPECT_EQ(nodes(), 4);
}

// Each copy of one INCLUDE gets its own element; an element already naming
// the next copy's instance (a model made elsewhere) ends the INCLUDE with
// NEWELS's duplicate status, the copies before it kept.
TEST_F(IncludeTest, EachCopyGetsItsElementAndOneAlreadyThereEndsTheInclude)
{
    // Starts with a line break so that it can follow either a bare type number or a line that ends
    // in TRANSLATE values.
    const std::string copy = "\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n";
    include("5" + copy + "5 TRANSLATE 0 5 0" + copy + "5 TRANSLATE 0 10 0" + copy + "END\n");
    EXPECT_EQ(pg::superelement_indices(5), (std::vector<std::int32_t>{1, 2, 3}));
    // Three copies of three super nodes. They are 5 apart, far beyond the tolerance, so no nodes
    // are joined.
    EXPECT_EQ(nodes(), 9);

    pg::Ptr element;
    int ierr = 0;
    // Takes index 5 beforehand, leaving 4 as the one free index before the clash.
    pg::NEWELS(5, 5, 0, {}, 0, element, ierr);
    ASSERT_EQ(ierr, 0);
    // The first copy becomes 4 and the second runs into 5. INCLUD is called directly because
    // include() would expect status 0.
    start("5 TRANSLATE 0 15 0" + copy + "5 TRANSLATE 0 20 0" + copy + "END\n");
    application::INCLUD(0, ierr);
    EXPECT_EQ(ierr, pg::kDuplicateSuperelementElement);
    // 5 stands before 4, so the list follows the order in which the elements were made, not their
    // numbers.
    EXPECT_EQ(pg::superelement_indices(5), (std::vector<std::int32_t>{1, 2, 3, 5, 4}));
}

// Superelements taken in turns by one command keep their own super nodes,
// identifications and sets, whichever was checked or included before.
TEST_F(IncludeTest, SuperelementsTakenInTurnsKeepTheirOwnSuperNodesAndSets)
{
    superelement(6, 1);
    int ierr = 0;
    pg::CURSEL(6, 0, ierr);
    node({6, 1, 7}, {0, 3, 0});
    node({6, 1, 8}, {0, 4, 0});
    // Node 7 is the one super node of superelement 6. Node 8 has no condition and is internal,
    // although it is in the set S6.
    give_condition({6, 1, 7}, {4, 4, 4, 4, 4, 4});
    named_set("S6", {{6, 1, 7}, {6, 1, 8}});
    pg::CURSEL(20, 0, ierr);

    const std::string copy = "\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n";
    include("5" + copy + "6 TRANSLATE 5 0 0" + copy + "5 TRANSLATE 0 5 0\nNOPRINT-CHECK-INCLUDE\nEND-DO-NOT-INCLUDE\n" +
            "6" + copy + "5 TRANSLATE 0 5 0" + copy + "END\n");
    // The trial placement of 5 ended by END-DO-NOT-INCLUDE uses up no index: the next real copy is
    // 2.
    EXPECT_EQ(pg::superelement_indices(5), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(pg::superelement_indices(6), (std::vector<std::int32_t>{1, 2}));
    // Two copies of 5 with three super nodes each and two copies of 6 with one each.
    EXPECT_EQ(nodes(), 8);
    EXPECT_EQ(xyz_of({5, 1, 4}), "108 0 0");
    EXPECT_EQ(xyz_of({5, 2, 2}), "200 500 0");
    EXPECT_EQ(xyz_of({6, 1, 7}), "500 300 0");
    // The second copy of 6 has no TRANSLATE and lies at its own coordinates, so nothing is left
    // over from the first copy's move of 5 along X.
    EXPECT_EQ(xyz_of({6, 2, 7}), "0 300 0");
    EXPECT_EQ(xyz_of({6, 1, 8}), "none");
    EXPECT_EQ(members("S5"), "5,1,1 5,2,1");
    EXPECT_EQ(members("S6"), "6,1,7 6,2,7");
}

TEST_F(IncludeTest, DeleteIncludedRefusesWhileADeletedNodeWouldLeaveDataBehind)
{
    include("5 NOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n");
    open_log();
    // Ties two nodes of the inclusion together with an inequality, which must block the deletion
    // below.
    start("INEQUALITY 5 1 1 5 1 2 END END END\n");
    application::CMNODE();
    start("5 1\nEND\n");
    int ierr = 0;
    application::DINCMD(0, ierr);
    EXPECT_TRUE(said("CANNOT BE DELETED BEFORE INEQUALITIES ARE DELETED"));
    EXPECT_EQ(nodes(), 3);
    EXPECT_EQ(members("S5"), "5,1,1");
    // The refused answers are taken back.
    EXPECT_EQ(logged(), " END\n TAG INEQUALITY 5 1 1 5 1 2 END END END\n TAG END\n");

    // Neither a second occurrence of 5 nor any of type 9 was included.
    start("5 2\n9 1\nEND\n");
    application::DINCMD(0, ierr);
    EXPECT_TRUE(said("DONOT EXIST IN THIS ASSEMBLY"));
}

TEST_F(IncludeTest, EachKindOfDataOnANodeToBeDeletedRefusesTheDeletion)
{
    include("5 NOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n5 TRANSLATE 0 10 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n"
            "5 TRANSLATE 0 20 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n");
    // The load command below picks its node by this tag, so the load lands on copy 1 alone.
    tag({{5, 1, 1}});
    start("NODE 1 FORCE TAGGED GLOBAL 1 0 0 0 0 0 END\nEND END\n");
    std::int32_t lastcase = 0;
    application::LOADCM(0, lastcase);
    start("GENERAL-NODE-DEPENDENCY 5 2 2 X 5 2 1 FORCE-X-INTO-SUPER 1\nEND END END END END\n");
    application::LDEPCM(0, 1);
    start("INEQUALITY 5 3 1 5 3 2 END END END\n");
    application::CMNODE();
    // Each copy carries a different kind of data: 1 a load, 2 a linear dependency and 3 an
    // inequality. Each refusal can thus be traced to its own kind.
    const struct {
        int index;
        const char* said;
    } cases[] = {
        {1, "CANNOT BE DELETED BEFORE LOADS ARE DELETED"},
        {2, "CANNOT BE DELETED BEFORE LINEAR DEPENDENCIES ARE DELETED"},
        {3, "CANNOT BE DELETED BEFORE INEQUALITIES ARE DELETED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        start("5 " + std::to_string(c.index) + "\nEND\n");
        int ierr = 0;
        application::DINCMD(0, ierr);
        // A refusal is reported in the window and not through the status.
        EXPECT_EQ(ierr, 0);
        EXPECT_TRUE(said(c.said));
        pg::Ptr element;
        pg::GIPELS(5, c.index, element);
        EXPECT_FALSE(element.is_none());
    }
    EXPECT_EQ(nodes(), 9);
}

TEST_F(IncludeTest, DeleteIncludedAsksForTheNextOccurrenceUntilEnd)
{
    include("5 NOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n5 TRANSLATE 0 10 0\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n"
            "END\n");
    EXPECT_EQ(nodes(), 6);
    // One command takes both occurrences, one after the other, before END closes it.
    start("5 1\n5 2\nEND\n");
    int ierr = 0;
    application::DINCMD(0, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(nodes(), 0);
    for (int index : {1, 2}) {
        pg::Ptr element;
        pg::GIPELS(5, index, element);
        EXPECT_TRUE(element.is_none()) << index;
    }
}

TEST_F(IncludeTest, LoadAssemblyEndAtTheFactorAsksTheLocationAgain)
{
    int ierr = 0;
    pg::CURSEL(5, 0, ierr);
    // Gives superelement 5 the name PLATE, so that HOLE1 below becomes PLATE.HOLE1. This has to
    // happen while 5 is current and before the inclusion.
    start("CREATE PLATE\n");
    application::NAMCMD();
    pg::CURSEL(20, 0, ierr);
    include("5 LOCATION CREATE HOLE1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\n");
    // END in place of the factor for load case 3 drops that entry and returns to the location
    // question, where load case 4 with factor 2.0 is then given.
    start("1 INCLUDE-LOAD PLATE.HOLE1 3 END\nPLATE.HOLE1 4 2.0\nEND END\n");
    int status = 0;
    application::LOADAS(status);
    EXPECT_EQ(status, 0);
    pg::Ptr lc;
    pg::GIPLCA(1, lc);
    ASSERT_FALSE(lc.is_none());
    pg::Ptr head;
    pg::GLCAIP(lc, pg::lip::load_head(9), head);
    ASSERT_FALSE(head.is_none());
    pg::Ptr entry;
    pg::GIPLDF(head, entry);
    ASSERT_FALSE(entry.is_none());
    int ni = 1;
    std::array<std::int32_t, 1> integers{};
    int nr = 1;
    std::array<float, 1> reals{};
    pg::GLODAR(entry, ni, integers, nr, reals);
    // The first entry is already load case 4, and no other follows it: the broken-off load case 3
    // left nothing behind.
    EXPECT_EQ(integers[0], 4);
    EXPECT_FLOAT_EQ(reals[0], 2.0F);
    pg::Ptr next;
    pg::GNXLOD(entry, next);
    EXPECT_TRUE(next.is_none());
}

TEST_F(IncludeTest, NameGivesAnOwnLocationThatPrefixesLocationsOfInclusions)
{
    int ierr = 0;
    pg::CURSEL(5, 0, ierr);
    // S5 is already the name of the set, so it is refused and the next line, PLATE, is taken
    // instead.
    start("CREATE S5\nPLATE\n");
    application::NAMCMD();
    EXPECT_TRUE(said("The name S5 does already exist"));
    pg::CURSEL(20, 0, ierr);
    include("5 LOCATION CREATE HOLE1\nLOCATION CREATE HOLE2\nLOCATION DELETE HOLE2\nNOPRINT-CHECK-INCLUDE\n"
            "PERFORM-INCLUDE\n5 LOCATION CREATE HOLE3\nEND-DO-NOT-INCLUDE\nEND\n");
    EXPECT_TRUE(said("Super element instance PLATE.HOLE1 contains:"));
    int count = 0;
    pg::Ptr location;
    // Walks the chain of all locations. HOLE2 was deleted and the inclusion with HOLE3 was
    // dropped, so just HOLE1 may turn up.
    for (pg::GFSSOC(location); !location.is_none();) {
        ++count;
        std::array<std::int32_t, 3> triple{};
        pg::GSUSOC(location, 1, triple);
        EXPECT_EQ(triple, (std::array<std::int32_t, 3>{5, 1, 1}));
        pg::Ptr next;
        pg::GNXSOC(location, next);
        location = next;
    }
    EXPECT_EQ(count, 1);
    // LOCATION DELETE takes the name with the location; END-DO-NOT-INCLUDE
    // keeps the name LOCATION CREATE made, with no object.
    pg::Ptr name;
    int status = 0;
    // 11 is the length of the name, as it is for the two other names looked up in this way.
    pg::GPENAM("PLATE.HOLE2", 11, name, status);
    EXPECT_TRUE(name.is_none());
    pg::GPENAM("PLATE.HOLE3", 11, name, status);
    ASSERT_FALSE(name.is_none());
    std::int32_t kind = 0;
    pg::Ptr object;
    pg::GNAMP(name, kind, object);
    EXPECT_EQ(kind, -1);
    EXPECT_TRUE(object.is_none());
}

TEST_F(IncludeTest, LocationPatternsMayMatchCompletedLocationsWhichStayAsTheyAre)
{
    int ierr = 0;
    pg::CURSEL(5, 0, ierr);
    start("CREATE PLATE\n");
    application::NAMCMD();
    pg::CURSEL(20, 0, ierr);
    // The second inclusion's LOCATION USE names the completed location of
    // the first: the pattern is taken, and only pending locations change.
    include("5 LOCATION CREATE HOLE1\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n"
            "5 LOCATION USE HOLE1 OTHER1\nEND-DO-NOT-INCLUDE\nEND\n");
    EXPECT_FALSE(said("does not exist"));
    // HOLE1 is found, hence no complaint, but it is completed, so the change to OTHER1 is not
    // carried out.
    EXPECT_FALSE(said("Super element location ident changed"));
    pg::Ptr name;
    int status = 0;
    pg::GPENAM("PLATE.HOLE1", 11, name, status);
    // The old name must still be there after the USE.
    EXPECT_FALSE(name.is_none());
}

// DISPLAY scales every viewport to the larger sphere when it holds the
// other, else to the sphere around both; then shows the included
// superelement over the assembly at its trial placement.
TEST_F(IncludeTest, DisplayScalesToHoldTheAssemblyAndTheIncludedSuperelement)
{
    // One placement problem: the two boxes before the move, the rescale flag and the SCLTRN values
    // expected from them.
    struct Case {
        const char* what;
        ScalingGraphics::Box assembly;
        ScalingGraphics::Box included;
        int rescale;
        std::string scaled;  // size, centre x y z times 100
    };
    // The included box is moved by 10 along X and 5 percent is added to the result. Side by side,
    // two diameters of 2 with centres 10 apart need 10 + 1 + 1 = 12, which becomes 12.6, centred
    // at 5. In the last case the sphere of 4 at (1, 1, 1) is 9.11 away, so 9.11 + 2 + 1 = 12.11
    // becomes 12.72.
    const Case cases[] = {
        {"the assembly holds it", {100, {0, 0, 0}}, {2, {0, 0, 0}}, 1, "10500 0 0 0"},
        {"it holds the assembly", {2, {0, 0, 0}}, {100, {0, 0, 0}}, 1, "10500 1000 0 0"},
        {"side by side", {2, {0, 0, 0}}, {2, {0, 0, 0}}, 1, "1260 500 0 0"},
        {"the view's sphere stands for the assembly", {0, {0, 0, 0}}, {2, {0, 0, 0}}, 0, "1272 501 55 55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScalingGraphics graphics;
        graphics.boxes = {{20, c.assembly}, {5, c.included}};
        graphics.rescale = c.rescale;
        application::set_graphics_side(&graphics);
        include("5 TRANSLATE 10 0 0\nDISPLAY\nEND-DO-NOT-INCLUDE\nEND\n");
        // graphics ends with this pass of the loop, so it must be taken back here.
        application::set_graphics_side(nullptr);
        // Both viewports are scaled before anything is shown. The assembly 20 is then selected
        // without 5, and the trial matrix is set before the drawing call.
        const std::vector<std::string> want = {
            "SCLTRN " + c.scaled + " 1", "SCLTRN " + c.scaled + " 2", "SELDSP 20 0 5", "TRFDSP 1000", "DRWDSP 1 0 1",
        };
        EXPECT_EQ(graphics.calls, want);
        // DISPLAY leaves the rescale flag off, including in the cases that start with 1.
        EXPECT_EQ(graphics.rescale, 0);
        std::int32_t type = 0;
        std::int32_t index = 0;
        int ierr = 0;
        pg::WHCSEL(type, index, ierr);
        EXPECT_EQ(type, 20) << "the assembly is no longer current";
    }
}

}  // namespace
