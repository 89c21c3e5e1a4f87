/*
 * Compares the element type queries with a table written out in the test, with literal side lists
 * and with the stop text for sides that do not exist. A type number is expected to be tabulated,
 * to lie in the range 100 to 163, or to be unknown; row_of and a range test decide which. The side
 * tests mostly go through side_nodes, which turns an output array and its count into a vector that
 * compares in one step.
 */
#include "datamodel/felqua.h"

#include "tests/datamodel/stops.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

namespace {

using V = std::vector<int>;

// A row holds the expected answers, so the -1 in row 70's dimension and node count is itself a
// result and not a gap.
struct Row {
    int type;
    int dimension;
    int family;
    int nodes;
    int sides;
};

// The whole table of existing types 1 .. 70.
const Row kRows[] = {
    {2, 1, 0, 2, 0},   {3, 2, 1, 3, 1},   {5, 2, 0, 4, 1},   {6, 2, 1, 6, 1},     {8, 2, 1, 8, 1},   {9, 2, 1, 4, 1},
    {10, 1, 8, 2, 0},  {11, 0, 10, 1, 0}, {12, 1, 10, 2, 0}, {13, 1, 12, 2, 0},   {15, 1, 9, 2, 0},  {16, 1, 0, 2, 0},
    {17, 1, 0, 2, 0},  {18, 0, 11, 1, 0}, {19, 0, 12, 1, 0}, {20, 3, 5, 20, 6},   {21, 3, 5, 8, 6},  {22, 3, 0, 0, 0},
    {23, 1, 9, 3, 0},  {24, 2, 2, 4, 1},  {25, 2, 2, 3, 1},  {26, 2, 2, 6, 1},    {27, 2, 3, 6, 1},  {28, 2, 2, 8, 1},
    {29, 2, 3, 8, 1},  {30, 3, 5, 15, 5}, {31, 3, 5, 10, 4}, {32, 3, 5, 6, 5},    {33, 3, 5, 4, 4},  {34, 2, 13, 6, 1},
    {35, 2, 13, 8, 1}, {36, 3, 4, 18, 6}, {37, 3, 4, 15, 5}, {38, 3, 4, 12, 4},   {40, 1, 11, 2, 0}, {41, 2, 7, 3, 1},
    {42, 2, 7, 4, 1},  {43, 2, 7, 6, 1},  {44, 2, 7, 8, 1},  {45, 1, 0, 1, 0},    {46, 1, 0, 2, 0},  {47, 1, 0, 1, 0},
    {51, 1, 0, 2, 0},  {52, 1, 0, 4, 0},  {55, 1, 6, 6, 0},  {56, 2, 6, 8, 2},    {57, 2, 6, 16, 2}, {58, 2, 6, 18, 2},
    {59, 2, 2, 3, 1},  {60, 2, 2, 4, 1},  {61, 2, 2, 9, 1},  {70, -1, 14, -1, 0},
};

// Null covers unknown types and also 100 to 163, which have no rows, so a caller must test that
// range separately.
const Row* row_of(int type)
{
    for (const Row& r : kRows)
        if (r.type == type)
            return &r;
    return nullptr;
}

// An empty result has two meanings: a nonzero status, positive ones included, or a side without
// nodes, as type 70 gives with status 0. Callers therefore check istat as well as the vector.
std::vector<int> side_nodes(int type, int side, int& istat)
{
    std::array<int, 8> nodes{};
    nodes.fill(-99);
    int count = -5;
    felqua::ELBNSD(type, side, count, nodes, istat);
    if (istat != 0)
        return {};
    return std::vector<int>(nodes.begin(), nodes.begin() + count);
}

}  // namespace

TEST(ElementTypeTableTest, AnswersEveryTypeFromMinusOneTo200)
{
    for (int type = -1; type <= 200; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        int istat = 9, dimension = 9, family = 9, nodes = 9, sides = 9, index = 9;
        const Row* r = row_of(type);
        const bool ranged = type >= 100 && type <= 163;
        felqua::ELTYIX(type, istat);
        EXPECT_EQ(istat, (r || ranged) ? 0 : -1);
        felqua::ELTLOK(type, index, istat);
        // Types in the range share the single index 71, while a tabulated type is its own index
        // and an unknown one gets 0.
        EXPECT_EQ(index, r ? type : ranged ? 71 : 0);
        felqua::ELDIMN(type, dimension, istat);
        felqua::ELFAMI(type, family, istat);
        felqua::ELNNOD(type, nodes, istat);
        felqua::ELNSID(type, sides);
        if (r) {
            EXPECT_EQ(V({dimension, family, nodes, sides}), V({r->dimension, r->family, r->nodes, r->sides}));
        } else if (ranged) {
            // Each bit set in type - 100 adds one node to 21. Type 105 gives 5, binary 101, two
            // bits, so 23 nodes; type 163 gives 63, six bits, so 27.
            const int expected = 21 + std::popcount(static_cast<unsigned>(type - 100));
            EXPECT_EQ(V({dimension, family, nodes, sides}), V({3, 5, expected, 6}));
        } else {
            EXPECT_EQ(istat, -1);
            EXPECT_EQ(V({dimension, family, nodes, sides}), V({0, 0, 0, 0}));
        }
    }
}

TEST(ElementTypeTableTest, NodeCountsOfTheRangeAndBaseTypes)
{
    int nodes = 0, istat = 0;
    const std::array<std::array<int, 2>, 4> cases = {{{100, 21}, {163, 27}, {105, 23}, {70, -1}}};
    for (auto [type, expected] : cases) {
        felqua::ELNNOD(type, nodes, istat);
        EXPECT_EQ(nodes, expected) << type;
        EXPECT_EQ(istat, 0);
    }

    int base = 0;
    felqua::ELTYBS(37, base);
    EXPECT_EQ(base, 37);
    felqua::ELTYBS(130, base);
    EXPECT_EQ(base, 100);
    // ELTYBS has no status output, so a preset value is what shows that 90 and 164 get no answer.
    base = 55;
    felqua::ELTYBS(90, base);
    EXPECT_EQ(base, 55) << "a type without base leaves the output alone";
    felqua::ELTYBS(164, base);
    EXPECT_EQ(base, 55);
}

TEST(ElementTypeTableTest, FacesOfSolidsAgreeWithTheirSideTables)
{
    int faces = 0, istat = 0;
    felqua::ELSIDT(20, faces, istat);
    EXPECT_EQ(V({faces, istat}), V({6, 0}));
    felqua::ELSIDT(37, faces, istat);
    EXPECT_EQ(V({faces, istat}), V({5, 0}));
    felqua::ELSIDT(38, faces, istat);
    EXPECT_EQ(V({faces, istat}), V({4, 0}));
    // Type 22 is a known solid without sides and 24 a surface, so both give -2; the unknown type 4
    // below gives -1. The face count is 0 in all three.
    felqua::ELSIDT(22, faces, istat);
    EXPECT_EQ(V({faces, istat}), V({0, -2}));
    felqua::ELSIDT(24, faces, istat);
    EXPECT_EQ(V({faces, istat}), V({0, -2}));
    felqua::ELSIDT(4, faces, istat);
    EXPECT_EQ(V({faces, istat}), V({0, -1}));
}

TEST(ElementTypeTableTest, SideNodesOfSurfacesAndSolids)
{
    struct Case {
        int type;
        int side;
        V nodes;
    };
    // The order within a list counts: type 26 alternates between nodes 1 to 3 and 4 to 6. Not
    // every node need appear, as type 58 leaves out 9 and 18, and type 61 its ninth. Type 137
    // stands for the range.
    const Case cases[] = {
        {24, 1, V{1, 2, 3, 4}},
        {5, 1, V{1, 2, 3, 4}},
        {61, 1, V{1, 2, 3, 4, 5, 6, 7, 8}},
        {26, 1, V{1, 4, 2, 5, 3, 6}},
        {44, 1, V{1, 5, 2, 6, 3, 7, 4, 8}},
        {56, 1, V{1, 2, 3, 4}},
        {56, 2, V{5, 6, 7, 8}},
        {57, 1, V{1, 2, 3, 4, 5, 6, 7, 8}},
        {57, 2, V{9, 10, 11, 12, 13, 14, 15, 16}},
        {58, 1, V{1, 2, 3, 4, 5, 6, 7, 8}},
        {58, 2, V{10, 11, 12, 13, 14, 15, 16, 17}},
        {70, 1, V{}},
        {21, 6, V{1, 4, 3, 2}},
        {32, 4, V{1, 3, 2}},
        {33, 1, V{3, 2, 4}},
        {20, 1, V{7, 8, 1, 9, 13, 20, 19, 12}},
        {137, 6, V{19, 20, 13, 14, 15, 16, 17, 18}},
        {37, 5, V{4, 3, 9, 8, 7, 2, 1, 5}},
        {38, 4, V{10, 11, 5, 6, 7, 8, 9, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " side " << c.side);
        int istat = 9;
        EXPECT_EQ(side_nodes(c.type, c.side, istat), c.nodes);
        EXPECT_EQ(istat, 0);
    }
}

TEST(ElementTypeTableTest, EverySideUpToTheSideCountIsFilled)
{
    for (int type = 1; type <= 163; ++type) {
        int sides = 0;
        felqua::ELNSID(type, sides);
        for (int side = 1; side <= sides; ++side) {
            SCOPED_TRACE(testing::Message() << "type " << type << " side " << side);
            int istat = 9;
            const std::vector<int> nodes = side_nodes(type, side, istat);
            ASSERT_EQ(istat, 0);
            ASSERT_FALSE(nodes.empty());
            int count = 0, s = 0;
            // The upper bound is the type's own node count; the lower bound also rejects a -99
            // that side_nodes left in a counted slot.
            felqua::ELNNOD(type, count, s);
            for (int n : nodes)
                EXPECT_TRUE(n >= 1 && n <= count) << n;
        }
    }
}

TEST(ElementTypeTableTest, PointsLinesAndUnknownTypesHaveNoSide)
{
    std::array<int, 8> nodes{};
    nodes.fill(-99);
    int count = -5, istat = 9;
    // For a line or a point the count is that of the type's own nodes and the status is 1, but the
    // list is not filled: nodes[0] is still -99 at the end.
    felqua::ELBNSD(2, 1, count, nodes, istat);
    EXPECT_EQ(V({count, istat}), V({2, 1}));
    felqua::ELBNSD(11, 1, count, nodes, istat);
    EXPECT_EQ(V({count, istat}), V({1, 1}));
    count = -5;
    felqua::ELBNSD(4, 1, count, nodes, istat);
    EXPECT_EQ(V({count, istat}), V({-5, -1}));
    felqua::ELBNSD(170, 1, count, nodes, istat);
    EXPECT_EQ(V({count, istat}), V({-5, -1}));
    EXPECT_EQ(nodes[0], -99);
}

TEST(ElementTypeTableTest, VersionRecord)
{
    std::string name, description, version, information, remark, date;
    felqua::FELVRS(name, description, version, information, remark, date);
    EXPECT_EQ(name, "FELQUA");
    EXPECT_EQ(description, "TARNO data definitions");
    EXPECT_EQ(version, "5.5-03");
    EXPECT_EQ(information, " ");
    EXPECT_EQ(remark, " ");
    EXPECT_EQ(date, "10-FEB-2004");
}

TEST(ElementTypeTableTest, ASolidSideThatTheTableLacksStops)
{
    StopSeam seam;
    // Each pair asks for a side that is not there: 33 has four sides, 22 none, 130 six, and
    // numbering starts at 1, so 0 fails for 21.
    for (auto [type, side] : {std::pair{33, 5}, std::pair{22, 1}, std::pair{130, 7}, std::pair{21, 0}}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " side " << side);
        std::array<int, 8> nodes{};
        int count = 0, istat = 0;
        // The message right-justifies the type in six places, so 33 gets four blanks before it.
        const std::string field = std::to_string(type);
        EXPECT_EQ(seam.expect_stop([&] { felqua::ELBNSD(type, side, count, nodes, istat); }, "ELBNSD"),
                  std::vector<std::string>{"      FELQUA INCONSISTENT - ELEMENT TYPE " +
                                           std::string(6 - field.size(), ' ') + field});
    }
}
