// The element-graph orderings and the driver's row helpers on small
// hand-worked graphs.

#include "renumbering/renumbering.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Elements given as lists of internal node numbers, in the layout of the
// optimiser: 1-based starts into one list of nodes.
struct Elements {
    std::vector<int> starts{1};
    std::vector<int> nodes;
    Elements(std::initializer_list<std::vector<int>> lists)
    {
        for (const std::vector<int>& list : lists) {
            nodes.insert(nodes.end(), list.begin(), list.end());
            starts.push_back(static_cast<int>(nodes.size()) + 1);
        }
    }
    int b() const { return static_cast<int>(starts.size()) - 1; }
    int a() const { return static_cast<int>(nodes.size()); }
};

struct Result {
    std::vector<int> numbers;
    std::int64_t profile_before = 0;
    std::int64_t profile_after = 0;
    std::int64_t bandwidth_before = 0;
    std::int64_t bandwidth_after = 0;
    int status = 0;
};

Result profile(int n, const Elements& e, const std::vector<int>& super)
{
    Result r;
    r.numbers.assign(static_cast<std::size_t>(n), 0);
    renumbering::OPTPRF(e.b(), n, e.a(), 2000000000, e.starts, e.nodes, super, r.numbers, 9 * n + e.a() + 2,
                        r.profile_before, r.profile_after, r.status);
    return r;
}

Result bandwidth(int n, const Elements& e, const std::vector<int>& super, int criterion = 0)
{
    Result r;
    r.numbers.assign(static_cast<std::size_t>(n), 0);
    renumbering::OPTBND(e.b(), n, e.a(), 2000000000, e.starts, e.nodes, super, r.numbers, 9 * n + e.a() + 2, criterion,
                        r.profile_before, r.profile_after, r.bandwidth_before, r.bandwidth_after, r.status);
    return r;
}

// A path whose nodes along it are 1, 3, 5, 2, 4.
const Elements kScrambledPath{{1, 3}, {3, 5}, {5, 2}, {2, 4}};

TEST(OptimiserTest, MeasuresCountTheDiagonal)
{
    std::int64_t bandwidth = 0;
    std::int64_t profile = 0;
    const std::vector<int> identity{1, 2, 3, 4, 5};
    renumbering::OPTMEA(5, kScrambledPath.starts, kScrambledPath.nodes, identity, bandwidth, profile);
    EXPECT_EQ(bandwidth, 4);  // node 5 reaches back to node 2
    EXPECT_EQ(profile, 12);   // 5 diagonal terms + 0 + 0 + 2 + 2 + 3
    const std::vector<int> along{1, 4, 2, 5, 3};
    renumbering::OPTMEA(5, kScrambledPath.starts, kScrambledPath.nodes, along, bandwidth, profile);
    EXPECT_EQ(bandwidth, 2);
    EXPECT_EQ(profile, 9);
}

TEST(OptimiserTest, BothMethodsNumberAScrambledPathAlongItself)
{
    const std::vector<int> none(5, 0);
    const Result p = profile(5, kScrambledPath, none);
    ASSERT_EQ(p.status, 0);
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 4, 2, 5, 3}));
    EXPECT_EQ(p.profile_before, 12);
    EXPECT_EQ(p.profile_after, 9);
    const Result b = bandwidth(5, kScrambledPath, none);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.numbers, (std::vector<int>{1, 4, 2, 5, 3}));
    EXPECT_EQ(b.bandwidth_before, 4);
    EXPECT_EQ(b.bandwidth_after, 2);
}

TEST(OptimiserTest, SuperNodesComeAfterTheOrdinaryNodesOfTheirPart)
{
    // Path 1-2-3 with node 1 super; node 4 is in no element and super.
    const Elements path{{1, 2}, {2, 3}};
    const std::vector<int> super{1, 0, 0, 1};
    const Result p = profile(4, path, super);
    ASSERT_EQ(p.status, 0);
    // Node 4 first (no element), then 3, 2 and the super node last.
    EXPECT_EQ(p.numbers, (std::vector<int>{4, 3, 2, 1}));
    // "Before" is the numbering with the super nodes moved last: 2, 3, 1, 4.
    std::int64_t width = 0;
    std::int64_t before = 0;
    const std::vector<int> moved{3, 1, 2, 4};
    renumbering::OPTMEA(4, path.starts, path.nodes, moved, width, before);
    EXPECT_EQ(p.profile_before, before);
    const Result b = bandwidth(4, path, super);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.numbers[3], 1);
    EXPECT_EQ(b.numbers[0], 4);
}

TEST(OptimiserTest, EveryNodeIsNumberedOnceOnAMeshWithSuperNodes)
{
    // A 4 x 4 grid of four-node elements, nodes numbered column-wise in
    // an awkward order, a few super nodes inside.
    const int side = 5;
    auto node = [&](int x, int y) { return 1 + (x * side + y) * 7 % (side * side); };
    Elements grid{};
    for (int x = 0; x + 1 < side; ++x)
        for (int y = 0; y + 1 < side; ++y) {
            const std::vector<int> quad{node(x, y), node(x + 1, y), node(x + 1, y + 1), node(x, y + 1)};
            grid.nodes.insert(grid.nodes.end(), quad.begin(), quad.end());
            grid.starts.push_back(static_cast<int>(grid.nodes.size()) + 1);
        }
    std::vector<int> super(side * side, 0);
    super[3] = super[11] = super[17] = 1;
    for (const Result& r : {profile(side * side, grid, super), bandwidth(side * side, grid, super)}) {
        ASSERT_EQ(r.status, 0);
        std::vector<int> seen(side * side + 1, 0);
        for (int v : r.numbers) {
            ASSERT_GE(v, 1);
            ASSERT_LE(v, side * side);
            ++seen[static_cast<std::size_t>(v)];
        }
        for (int k = 1; k <= side * side; ++k)
            EXPECT_EQ(seen[static_cast<std::size_t>(k)], 1) << "number " << k;
        EXPECT_LE(r.profile_after, r.profile_before);
        // The three super nodes hold the three last numbers.
        EXPECT_GE(r.numbers[3], side * side - 2);
        EXPECT_GE(r.numbers[11], side * side - 2);
        EXPECT_GE(r.numbers[17], side * side - 2);
    }
}

TEST(OptimiserTest, RefusesShortWorkAndStampLimits)
{
    const std::vector<int> none(5, 0);
    std::vector<int> numbers(5, 0);
    std::int64_t before = 0;
    std::int64_t after = 0;
    std::int64_t bw_before = 0;
    std::int64_t bw_after = 0;
    int status = 0;
    renumbering::OPTPRF(4, 5, 8, 2000000000, kScrambledPath.starts, kScrambledPath.nodes, none, numbers, 6 * 5 + 8 + 1,
                        before, after, status);
    EXPECT_EQ(status, -1);
    renumbering::OPTPRF(4, 5, 8, 1, kScrambledPath.starts, kScrambledPath.nodes, none, numbers, 100, before, after,
                        status);
    EXPECT_EQ(status, -2);
    renumbering::OPTBND(4, 5, 8, 2000000000, kScrambledPath.starts, kScrambledPath.nodes, none, numbers, 9 * 5 + 8 + 1,
                        0, before, after, bw_before, bw_after, status);
    EXPECT_EQ(status, -1);
    // A small stamp limit wraps the stamps and changes nothing.
    renumbering::OPTPRF(4, 5, 8, 2, kScrambledPath.starts, kScrambledPath.nodes, none, numbers, 100, before, after,
                        status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(numbers, (std::vector<int>{1, 4, 2, 5, 3}));
}

TEST(GpsRowsTest, ConnectsListsWithoutSelfLoopsAndStopsAtAFullRow)
{
    // Three vertices, rows of two.
    const int n = 3;
    std::vector<int> degree(n, 0);
    const std::vector<int> rstart{1, 3, 5, 7};
    std::vector<int> connec(6, 0);
    int error = 0;
    const std::vector<int> twice{1, 2, 1, 0};  // vertex 1 listed twice, a missing node as 0
    renumbering::GPSCLQ(n, 2, 4, twice, degree, rstart, connec, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(degree, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(connec, (std::vector<int>{2, 0, 1, 0, 0, 0}));
    const std::vector<int> all{1, 2, 3};
    renumbering::GPSCLQ(n, 2, 3, all, degree, rstart, connec, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(degree, (std::vector<int>{2, 2, 2}));
    std::int64_t bandwidth = 0;
    std::int64_t profile = 0;
    renumbering::GPSBWP(n, degree, rstart, connec, bandwidth, profile);
    EXPECT_EQ(bandwidth, 2);
    EXPECT_EQ(profile, 3);  // 0 + 1 + 2, without the diagonal
    // A fourth vertex does not fit rows of two.
    std::vector<int> degree4(4, 0);
    const std::vector<int> rstart4{1, 3, 5, 7, 9};
    std::vector<int> connec4(8, 0);
    const std::vector<int> four{1, 2, 3, 4};
    renumbering::GPSCLQ(4, 2, 4, four, degree4, rstart4, connec4, error);
    EXPECT_EQ(error, -2);
}

TEST(GpsRowsTest, CompactionClosesGapsWhereRowsDoNotOverlap)
{
    // Rows of four for three vertices.
    struct Case {
        std::vector<int> degree;
        std::vector<int> connec;
        std::vector<int> rstart;  // after compaction
        std::vector<int> packed;  // the first entries of CONNEC after compaction
    };
    const Case cases[] = {
        {{1, 2, 1}, {2, 0, 0, 0, 1, 3, 0, 0, 2, 0, 0, 0}, {1, 2, 4, 13}, {2, 1, 3, 2}},
        // Row 2 would overlap its old place: it stays, and row 3 behind it.
        {{1, 3, 1}, {2, 0, 0, 0, 1, 3, 3, 0, 2, 0, 0, 0}, {1, 5, 9, 13}, {2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> rstart{1, 5, 9, 13};
        std::vector<int> connec = c.connec;
        renumbering::GPSCMP(3, c.degree, rstart, connec);
        EXPECT_EQ(rstart, c.rstart);
        EXPECT_EQ(std::vector<int>(connec.begin(), connec.begin() + 4), c.packed);
    }
}

}  // namespace
