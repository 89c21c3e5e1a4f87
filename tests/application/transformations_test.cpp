// TRANSFORMATION, CHANGE and DELETE TRANSFORMATION and COORDINATE-SYSTEM
// on the small assembly, which holds the systems CYL (1), SHIFT (2) and SPH
// (3).

#include "editing_fixture.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

using TransformationTest = EditingTest;

// UNICRS compares the sine of the angle between a and b with tol. For (2, 0, 0) and (0, 3, 0) the
// product (0, 0, 6) is scaled to (0, 0, 1) and the flag is 1. Zero, parallel or opposite vectors
// give flag 0 even with a tolerance of 0.
TEST(UnicrsTest, GivesTheUnitCrossProductWhenTheAngleReachesTheTolerance)
{
    // clang-format off
    const struct {
        std::array<float, 3> a;
        std::array<float, 3> b;
        float tol;
        int flag;
        std::array<float, 3> out;
    } cases[] = {
        {{2, 0, 0}, {0, 3, 0}, 0.01F, 1, {0, 0, 1}},
        {{0, 0, 1}, {0, 1, 0}, 0.01F, 1, {-1, 0, 0}},
        {{1, 0, 0}, {1, 0.001F, 0}, 0.01F, 0, {9, 9, 9}},  // the sine 0.001 stays below 0.01
        {{1, 0, 0}, {0, 0, 0}, 0.0F, 0, {9, 9, 9}},
        {{1, 0, 0}, {-4, 0, 0}, 0.0F, 0, {9, 9, 9}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // On flag 0 the result must be left alone, so it starts at nines, which no unit vector can
        // hold.
        std::array<float, 3> out = {9, 9, 9};
        int flag = -1;
        application::UNICRS(c.a, c.b, c.tol, out, flag);
        EXPECT_EQ(flag, c.flag);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6F);
    }
}

TEST_F(TransformationTest, DefinesFromSecondAndGuidingPointsAndRefusesWhatGivesNoPlane)
{
    open_log();
    std::int32_t next = 5;
    int status = 0;
    // 5 by default; then 9; then a second point on the guiding line, then
    // a zero second point, each asked again; 2 exists; 0 is out of range.
    start(",,1 0 0 0 0 1\n"
          "9 0 1 0 0 0 1\n"
          "7 1 0 0 2 0 0\n"
          "0 0 0 1 1 1\n"
          "1 0 0 0 1 0\n"
          "2\n"
          "END\n");
    // The first argument picks the mode: 0 defines new transformations, 1 changes existing ones.
    // The counter goes from 5 to 6 and then to 10 after number 9; number 7 lies below it and
    // doesn't move it.
    application::TRNCMD(0, next, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(next, 10);
    EXPECT_EQ(matrix_of(5), "1 0 0 | 0 1 0 | 0 0 1 | 0 0 0");
    // The text gives the local x, y and z directions, then the origin. The second point sets x,
    // and y is the guiding direction crossed with x: (0, 0, 1) times (0, 1, 0) is (-1, 0, 0). Then
    // z is x crossed with y.
    EXPECT_EQ(matrix_of(9), "0 1 0 | -1 0 0 | 0 0 1 | 0 0 0");
    EXPECT_EQ(matrix_of(7), "1 0 0 | 0 0 -1 | 0 1 0 | 0 0 0");
    EXPECT_TRUE(said("NO PLANE DEFINED"));
    EXPECT_TRUE(said("TRANSFORMATION      2 ALREADY DEFINED"));
    // Each transformation closes a line of the command log.
    EXPECT_EQ(logged(),
              " TAG 5 1.0 0.0 0.0 0.0 0.0 1.0\n 9 0.0 1.0 0.0 0.0 0.0 1.0\n 7 1.0 0.0 0.0 0.0 1.0 0.0\n END\n");
    pg::Ptr made;
    pg::GIPTRN(7, made);
    std::int32_t kind = 0;
    pg::GTRNKD(made, kind);
    // Transformations made by TRNCMD are of kind 1; the cylindrical systems made by COOSYS below
    // are of kind 2.
    EXPECT_EQ(kind, 1);

    // A number below the counter leaves it; out of range is refused.
    start("3 1 0 0 0 1 0\n0\nEND\n");
    application::TRNCMD(0, next, status);
    EXPECT_EQ(next, 10);
    EXPECT_TRUE(said("TRANSFORMATION      0 OUTSIDE LEGAL RANGE"));
}

TEST_F(TransformationTest, ChangeReplacesTheDirectionsOfAnExistingNumberOnly)
{
    std::int32_t next = 1;
    int status = 0;
    // 8 does not exist, so it is refused and a number is asked for again; nothing is created under
    // it. Changing 2 also leaves the counter alone.
    start("8\n2 0 0 1 0 1 0\nEND\n");
    application::TRNCMD(1, next, status);
    EXPECT_TRUE(said("TRANSFORMATION      8 UNDEFINED"));
    EXPECT_EQ(matrix_of(2), "0 0 1 | 1 0 0 | 0 1 0 | 0 0 0");
    EXPECT_EQ(matrix_of(8), "none");
    EXPECT_EQ(next, 1);
}

TEST_F(TransformationTest, DeleteRefusesATransformationANodeUsesOrANameNames)
{
    std::int32_t next = 4;
    int status = 0;
    open_log();
    start("4 1 0 0 0 0 1\n5 1 0 0 0 0 1\nEND\n");
    application::TRNCMD(0, next, status);
    pg::Ptr four;
    pg::GIPTRN(4, four);
    // Ties transformation 4 to a node directly in the model, so that its deletion must be refused.
    // Number 5 stays free of any user or name.
    pg::PNODIP(node_of({1, 2, 3}), 0, pg::lip::Transformation, four);

    // The first three numbers are refused for different reasons: unknown, used by a node, and
    // named as a coordinate system. The command ends by itself once 5 is deleted, so no END is
    // needed and the log holds only that number.
    start("6\n4\n1\n5\n");
    application::DTRCMD();
    EXPECT_TRUE(said("TRANSFORMATION      6 UNDEFINED"));
    EXPECT_TRUE(said("TRANSFORMATION      4 USED BY"));
    EXPECT_TRUE(said("NODE         1,       2,       3"));
    EXPECT_TRUE(said("TRANSFORMATION 1 IS THE COORDINATE SYSTEM CYL"));
    EXPECT_EQ(logged(), " TAG 4 1.0 0.0 0.0 0.0 0.0 1.0\n 5 1.0 0.0 0.0 0.0 0.0 1.0\n END\n TAG 5\n");
    EXPECT_EQ(matrix_of(5), "none");
    EXPECT_NE(matrix_of(4), "none");
    EXPECT_NE(matrix_of(1), "none");
}

TEST_F(TransformationTest, CoordinateSystemFramesFromThreeLocations)
{
    // The three locations are the origin, a point on local z, and a point that gives the side of
    // x. In SIDE, (3, 4, 0) has length 5, so x is (0.6, 0.8, 0), and y is z crossed with x, (-0.8,
    // 0.6, 0).
    const struct {
        const char* name;
        const char* locations;
        const char* matrix;
    } cases[] = {
        {"Z", "COORDINATE 0 0 0 COORDINATE 0 0 5 COORDINATE 3 0 0", "1 0 0 | 0 1 0 | 0 0 1 | 0 0 0"},
        {"ALONGX", "COORDINATE 0 0 0 COORDINATE 5 0 0 COORDINATE 0 2 0", "0 1 0 | 0 0 1 | 1 0 0 | 0 0 0"},
        // The third location fixes only the side of local x.
        {"SIDE", "COORDINATE 0 0 0 COORDINATE 0 0 5 COORDINATE 3 4 0", "0.6 0.8 0 | -0.8 0.6 0 | 0 0 1 | 0 0 0"},
        // Nodes as locations: the origin is node (1,1,2) at (2, 0, 0).
        {"NODES", "NODE 1 1 2 NODE 2 1 4 NODE 1 2 2", "0 1 0 | 0 0 -1 | -1 0 0 | 2 0 0"},
    };
    // Kept apart from the test's own number: each accepted system takes the counter's value and
    // raises it by one, so the four cases use 5 to 8.
    std::int32_t next = 5;
    std::int32_t number = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 0;
        start(std::string(c.name) + " CYLINDRICAL " + c.locations + "\n");
        application::COOSYS(0, next, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(matrix_of(number), c.matrix);
        pg::Ptr name;
        int found = 0;
        // The link must hold both ways: the name leads to the transformation, and the
        // transformation leads back to the same name.
        pg::GPENAM(c.name, static_cast<int>(std::string(c.name).size()), name, found);
        std::int32_t kind = 0;
        pg::Ptr object;
        pg::GNAMP(name, kind, object);
        pg::Ptr transformation;
        pg::GIPTRN(number, transformation);
        EXPECT_EQ(kind, 70);
        EXPECT_EQ(object, transformation);
        pg::Ptr back;
        pg::GTRNIP(transformation, pg::lip::Name, back);
        EXPECT_EQ(back, name);
        std::int32_t system = 0;
        pg::GTRNKD(transformation, system);
        EXPECT_EQ(system, 2);
        ++number;
        EXPECT_EQ(next, number);
    }
}

TEST_F(TransformationTest, CoordinateSystemRefusesTakenNamesAndCollinearLocations)
{
    // A set's name is taken for coordinate systems too, so ROW is refused just like CYL.
    named_set("ROW", {{1, 1, 1}});
    std::int32_t next = 2;  // below the highest number in use, 3
    int status = 0;
    open_log();
    // Nodes 1, 2 and 3 of this row lie on one line. After that refusal only the locations are
    // asked for again, not the name or the type.
    start("CYL\nROW\nNEW CYLINDRICAL NODE 1 1 1 NODE 1 1 2 NODE 1 1 3\n"
          "COORDINATE 0 0 0 COORDINATE 0 0 1 COORDINATE 1 0 0\n");
    application::COOSYS(0, next, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(said("Name is already defined"));
    EXPECT_TRUE(said("The 3 locations do not define a coordinate system"));
    EXPECT_EQ(matrix_of(4), "1 0 0 | 0 1 0 | 0 0 1 | 0 0 0");
    // The counter was behind, so the number comes from the highest in use: 3 gives 4, and the
    // counter moves on to 5.
    EXPECT_EQ(next, 5);
    EXPECT_EQ(logged(), " TAG NEW CYLINDRICAL COORDINATE 0.0 0.0 0.0 COORDINATE 0.0 0.0 1.0 COORDINATE 1.0 0.0 0.0\n");
}

TEST_F(TransformationTest, FirstCoordinateSystemOfASuperelementIsNumberOne)
{
    // A superelement without transformations starts at 1, whatever the
    // counter says; the counter follows the number used.
    superelement(30, 2);
    int ierr = 0;
    // Makes the new superelement the current one, so the assembly's systems 1 to 3 don't count
    // when COOSYS picks a number.
    pg::CURSEL(30, 0, ierr);
    std::int32_t next = 5;
    int status = 0;
    start("FIRST CYLINDRICAL COORDINATE 0 0 0 COORDINATE 0 0 5 COORDINATE 3 0 0\n");
    application::COOSYS(0, next, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(matrix_of(1), "1 0 0 | 0 1 0 | 0 0 1 | 0 0 0");
    EXPECT_EQ(next, 2);
}

}  // namespace
