#include "renumbering/renumbering.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace {

using Edge = std::pair<int, int>;  // 1-based vertices; (a, a) is a self-loop

// Adjacency lists in the routine's form, built from an edge list: each vertex's
// neighbours in the order the edges name them, a self-loop listed once.
struct Graph {
    int n = 0;
    std::vector<Edge> edges;
    std::vector<int> degree, rstart, connec;

    Graph(int count, std::vector<Edge> list) : n(count), edges(std::move(list))
    {
        std::vector<std::vector<int>> rows(static_cast<std::size_t>(n));
        for (auto [a, b] : edges) {
            rows[static_cast<std::size_t>(a - 1)].push_back(b);
            if (a != b)
                rows[static_cast<std::size_t>(b - 1)].push_back(a);
        }
        for (const auto& row : rows) {
            rstart.push_back(static_cast<int>(connec.size()) + 1);
            degree.push_back(static_cast<int>(row.size()));
            connec.insert(connec.end(), row.begin(), row.end());
        }
    }
};

// Bandwidth and profile measured from the edge list: the row value of i is the
// largest p(i) - p(j) over its neighbours j, never below 0.
struct Measure {
    std::int64_t bandwidth = 0;
    std::int64_t profile = 0;
    bool operator==(const Measure&) const = default;
};

Measure measure(const Graph& g, const std::vector<int>& p)
{
    std::vector<std::int64_t> row(static_cast<std::size_t>(g.n), 0);
    for (auto [a, b] : g.edges) {
        const std::int64_t d = p[static_cast<std::size_t>(a - 1)] - p[static_cast<std::size_t>(b - 1)];
        auto& ra = row[static_cast<std::size_t>(a - 1)];
        auto& rb = row[static_cast<std::size_t>(b - 1)];
        ra = std::max(ra, d);
        rb = std::max(rb, -d);
    }
    Measure m;
    for (std::int64_t r : row) {
        m.bandwidth = std::max(m.bandwidth, r);
        m.profile += r;
    }
    return m;
}

std::vector<int> identity(int n)
{
    std::vector<int> p(static_cast<std::size_t>(n));
    std::iota(p.begin(), p.end(), 1);
    return p;
}

struct Result {
    std::vector<int> permut, work, degree;
    int bandwd = 0, profil = 0, error = 0, space = 0;
};

Result run(const Graph& g, int optpro, std::vector<int> permut, int wrklen = -1)
{
    Result r;
    r.permut = std::move(permut);
    r.degree = g.degree;
    if (wrklen < 0)
        wrklen = 6 * g.n + 3;
    r.work.assign(static_cast<std::size_t>(std::max(wrklen, 0)), 0);
    renumbering::GPSKCA(g.n, r.degree, g.rstart, g.connec, optpro, wrklen, r.permut, r.work, r.bandwd, r.profil,
                        r.error, r.space);
    return r;
}

Result run(const Graph& g, int optpro) { return run(g, optpro, identity(g.n)); }

Graph path(std::vector<int> along)
{
    std::vector<Edge> edges;
    for (std::size_t i = 1; i < along.size(); ++i)
        edges.emplace_back(along[i - 1], along[i]);
    return Graph(static_cast<int>(along.size()), edges);
}

Graph grid(int rows, int cols, bool diagonals = false)
{
    std::vector<Edge> edges;
    auto id = [&](int r, int c) { return r * cols + c + 1; };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c + 1 < cols)
                edges.emplace_back(id(r, c), id(r, c + 1));
            if (r + 1 < rows)
                edges.emplace_back(id(r, c), id(r + 1, c));
            if (diagonals && r + 1 < rows && c + 1 < cols)
                edges.emplace_back(id(r, c), id(r + 1, c + 1));
        }
    return Graph(rows * cols, edges);
}

Graph complete(int n)
{
    std::vector<Edge> edges;
    for (int a = 1; a <= n; ++a)
        for (int b = a + 1; b <= n; ++b)
            edges.emplace_back(a, b);
    return Graph(n, edges);
}

TEST(GpskcaTest, NumbersAScrambledPathAlongItsLengthInBothModes)
{
    const Graph g = path({1, 3, 5, 2, 4});
    EXPECT_EQ(measure(g, identity(5)), (Measure{3, 7}));
    for (int optpro : {0, 1}) {
        SCOPED_TRACE(optpro);
        const Result r = run(g, optpro);
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(r.permut, (std::vector<int>{1, 4, 2, 5, 3}));
        EXPECT_EQ(std::vector<int>(r.work.begin(), r.work.begin() + 5), (std::vector<int>{1, 3, 5, 2, 4}));
        EXPECT_EQ(r.bandwd, 1);
        EXPECT_EQ(r.profil, 4);
        EXPECT_EQ(r.degree, g.degree);
    }
}

TEST(GpskcaTest, ADeeperEndRestartsTheSearchAndTheEndOfSmallerDegreeBegins)
{
    // A chain 2-3-4-5-6 with vertex 1 hanging from 4 and a triangle 6-7-8.
    // From 1 (the lowest index of degree 1) the levels reach 7 and 8; 7's
    // structure is deeper, so 7 becomes the start and 2 the end, six levels
    // apart. 8 and 1 sit on different levels in the two structures; each is a
    // part of its own and, on equal widths, takes the end vertex's levels:
    //   levels  1: 7 8   2: 6   3: 5 1   4: 4   5: 3   6: 2
    // The first part took the end's levels, so numbers rise from 7's side.
    const Graph g(8, {{2, 3}, {3, 4}, {4, 5}, {1, 4}, {5, 6}, {6, 7}, {6, 8}, {7, 8}});

    // Bandwidth: 2 has the smaller degree, so the numbering begins there and
    // fills from the last position down, level by level; 4 lists 5 before 1
    // but brings 1 first (smaller degree), and 6 brings 7 before 8 (equal
    // degrees, list order).
    const Result gps = run(g, 0);
    ASSERT_EQ(gps.error, 0);
    EXPECT_EQ(gps.permut, (std::vector<int>{5, 8, 7, 6, 4, 3, 2, 1}));
    EXPECT_EQ(gps.bandwd, 2);
    EXPECT_EQ(gps.profil, 8);

    // Profile: upwards from level 1. 7 and 8 tie at -1 and 7 comes first in the
    // list; numbering it brings 6 into the front. In level 3 the front vertex
    // 5 leads the list and ties with 1. Profile 8 beats the reversed
    // numbering's 9 and the given one's 9.
    const Result gk = run(g, 1);
    ASSERT_EQ(gk.error, 0);
    EXPECT_EQ(gk.permut, (std::vector<int>{5, 8, 7, 6, 4, 3, 1, 2}));
    EXPECT_EQ(gk.profil, 8);
    EXPECT_EQ(gk.bandwd, 2);
    EXPECT_EQ(measure(g, identity(8)).profile, 9);
}

TEST(GpskcaTest, APartThatTakesTheStartsLevelsTurnsTheBandwidthNumbering)
{
    // From 7 the far ends are 8 and 6; 8 (degree 1) comes first and ends the
    // search, 6's structure being abandoned at a level as wide as 8's. The
    // two structures agree except on 3 and 6, one part: in the start's levels
    // (4 and 5) it makes no level wider than 2, in the end's levels (2 and 3)
    // it makes level 3 three wide. Taking the start's levels turns the
    // numbers: they rise from 8's side, so the numbering begins at 7 (equal
    // degrees) and fills from the last position down:
    //   levels  1: 7   2: 5   3: 2 4   4: 1 3   5: 6 8
    const Graph g(8, {{1, 2}, {1, 4}, {1, 6}, {1, 8}, {2, 3}, {2, 5}, {3, 6}, {4, 5}, {5, 7}});
    const Result r = run(g, 0, {8, 7, 6, 5, 4, 3, 2, 1});
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.permut, (std::vector<int>{4, 5, 3, 6, 7, 1, 8, 2}));
    EXPECT_EQ(r.bandwd, 3);
    EXPECT_EQ(r.profil, 12);
}

TEST(GpskcaTest, ProfileFrontEntersByIndexWhileBandwidthKeepsListOrder)
{
    // A square 1-3-4-2-1 with vertex 1 listing 3 before 2. Both orderings run
    // 1, then {3, 2}, then 4. For bandwidth, equal degrees keep the order in
    // which 1 lists them; for profile, the vertices 1 brings into the front
    // are taken by index, and 2 and 3 then tie on priority.
    const Graph g(4, {{1, 3}, {1, 2}, {2, 4}, {3, 4}});
    const Result gps = run(g, 0, {4, 3, 2, 1});
    ASSERT_EQ(gps.error, 0);
    EXPECT_EQ(gps.permut, (std::vector<int>{1, 3, 2, 4}));
    const Result gk = run(g, 1, {4, 3, 2, 1});
    ASSERT_EQ(gk.error, 0);
    EXPECT_EQ(gk.permut, (std::vector<int>{1, 2, 3, 4}));
}

// Forty spokes joined to a hub (and to each other here and there, so that
// their degrees vary along the hub's list), after the given edges. With a
// second hub, followed by one more vertex, the spokes form one level that the
// bandwidth numbering sorts as one batch; with a single hub at the end of a
// tail they are the last level of the first search, sorted before the
// candidate ends are tried.
Graph spokes(std::vector<Edge> edges, int hub, bool second_hub)
{
    const int count = 40;
    const int first = hub + 1;
    const int far = first + count;  // the second hub
    for (int i = 0; i < count; ++i) {
        edges.emplace_back(hub, first + i);
        if (second_hub)
            edges.emplace_back(first + i, far);
    }
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 0 && i + 1 < count)
            edges.emplace_back(first + i, first + i + 1);
        if (i % 5 == 1 && i + 2 < count)
            edges.emplace_back(first + i, first + i + 2);
    }
    if (second_hub)
        edges.emplace_back(far, far + 1);
    return Graph(second_hub ? far + 1 : far - 1, edges);
}

TEST(GpskcaTest, LongListsOfMixedDegreesSortStablyAsThePublishedAlgorithmDoes)
{
    // The published algorithm's numberings. Equal degrees keep their order:
    // a sort that is not stable gives other numbers.
    const Graph tail = spokes({{1, 2}, {2, 3}}, 3, false);
    const Graph hubs = spokes({{1, 2}}, 2, true);
    struct Case {
        const Graph* g;
        int optpro;
        int bandwd, profil;
        std::vector<int> permut;
    };
    const Case cases[] = {
        {&tail, 0, 21, 275, {1,  2, 22, 24, 39, 3,  23, 8,  25, 10, 9,  11, 29, 30, 31, 32, 40, 4,  12, 13, 26, 14,
                             15, 5, 17, 16, 18, 33, 34, 35, 36, 41, 27, 37, 42, 6,  43, 38, 28, 20, 19, 21, 7}},
        {&tail, 1, 22, 228, {1,  2,  24, 23, 25, 3,  22, 21, 26, 4,  5,  6,  27, 28, 29, 30, 31, 7,  8,  9,  32, 10,
                             11, 12, 13, 14, 15, 33, 34, 35, 36, 37, 38, 39, 40, 16, 41, 42, 43, 17, 18, 19, 20}},
        {&hubs, 0, 40, 862, {1, 2,  12, 32, 3,  33, 13, 4,  34, 14, 15, 16, 17, 18, 19, 35, 5,  20, 36, 6,  37, 21,
                             7, 38, 22, 23, 24, 25, 26, 27, 39, 8,  28, 40, 9,  41, 29, 10, 42, 30, 31, 11, 43, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g->n * 10 + c.optpro);
        const Result r = run(*c.g, c.optpro);
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(r.permut, c.permut);
        EXPECT_EQ(r.bandwd, c.bandwd);
        EXPECT_EQ(r.profil, c.profil);
    }
}

TEST(GpskcaTest, ASelfLoopCountsInTheDegree)
{
    // Path 1-2-3. Plain, vertex 1 is the lowest index of the smallest degree
    // and the numbering runs 1, 2, 3. A self-loop at 1 raises its degree to 2,
    // so the search starts at 3 and, 3 being the end of smaller degree, the
    // numbering runs 3, 2, 1; both have bandwidth 1, so the new one is returned.
    const Result plain = run(path({1, 2, 3}), 0, {2, 3, 1});
    ASSERT_EQ(plain.error, 0);
    EXPECT_EQ(plain.permut, (std::vector<int>{1, 2, 3}));
    const Result looped = run(Graph(3, {{1, 1}, {1, 2}, {2, 3}}), 0, identity(3));
    ASSERT_EQ(looped.error, 0);
    EXPECT_EQ(looped.permut, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(looped.bandwd, 1);
    EXPECT_EQ(looped.profil, 2);
}

TEST(GpskcaTest, GraphWithoutEdgesKeepsIndexOrderAndNeedsTwoWordsPerVertex)
{
    const Graph g(4, {});
    const Result r = run(g, 1, {4, 3, 2, 1}, 8);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.permut, identity(4));
    EXPECT_EQ(std::vector<int>(r.work.begin(), r.work.begin() + 4), identity(4));
    EXPECT_EQ(r.bandwd, 0);
    EXPECT_EQ(r.profil, 0);
    EXPECT_EQ(r.space, 8);

    // A vertex without neighbours has no list, so its RSTART entry is not read.
    std::vector<int> degree(4, 0), permut{4, 3, 2, 1}, work(8, 0);
    const std::vector<int> rstart{0, -7, 1000, 1};
    int bandwd = 0, profil = 0, error = 0, space = 0;
    renumbering::GPSKCA(4, degree, rstart, {}, 0, 8, permut, work, bandwd, profil, error, space);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(permut, identity(4));

    const Result empty = run(Graph(0, {}), 1, {}, 0);
    EXPECT_EQ(empty.error, 0);
    EXPECT_EQ(empty.space, 0);
    EXPECT_EQ(empty.bandwd, 0);
    EXPECT_EQ(empty.profil, 0);

    const Result short_work = run(g, 1, {4, 3, 2, 1}, 7);
    EXPECT_EQ(short_work.error, 10);
    EXPECT_EQ(short_work.space, 1);
    EXPECT_EQ(short_work.permut, (std::vector<int>{4, 3, 2, 1}));
    EXPECT_EQ(short_work.bandwd, -1);
    EXPECT_EQ(short_work.profil, -1);
}

TEST(GpskcaTest, IsolatedVerticesFirstThenTheComponentOfTheLowestDegreeVertex)
{
    // Vertex 6 is isolated; the path 4-5 holds the vertices of degree 1, so it
    // comes before the triangle 1-2-3 although the triangle has lower indices.
    const Graph g(6, {{1, 2}, {2, 3}, {3, 1}, {4, 5}});
    for (int optpro : {0, 1}) {
        SCOPED_TRACE(optpro);
        const Result r = run(g, optpro, {6, 5, 4, 3, 2, 1});
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(r.permut[5], 1);
        EXPECT_EQ(std::set<int>({r.permut[3], r.permut[4]}), std::set<int>({2, 3}));
        EXPECT_EQ(std::set<int>({r.permut[0], r.permut[1], r.permut[2]}), std::set<int>({4, 5, 6}));
    }
}

TEST(GpskcaTest, RefusesInputThatIsNotAGraphAndRestoresTheDegrees)
{
    struct Case {
        const char* what;
        std::vector<int> degree, rstart, connec;
    };
    // Three vertices; the valid lists would be degree {1, 2, 1}, rstart {1, 2, 4},
    // connec {2, 1, 3, 2}.
    const Case cases[] = {
        {"negative degree", {1, -2, 1}, {1, 2, 4}, {2, 1, 3, 2}},
        {"list past the end of CONNEC", {1, 2, 2}, {1, 2, 4}, {2, 1, 3, 2}},
        {"list before the start of CONNEC", {1, 2, 1}, {0, 2, 4}, {2, 1, 3, 2}},
        {"neighbour 0", {1, 2, 1}, {1, 2, 4}, {0, 1, 3, 2}},
        {"neighbour above N", {1, 2, 1}, {1, 2, 4}, {2, 1, 4, 2}},
        // The lists of vertices 2, 1 and 3 in that order: no single run.
        {"neighbour above N in lists out of order", {1, 2, 1}, {3, 1, 4}, {1, 3, 2, 4}},
        {"neighbour 0 in a list after a gap", {1, 2, 1}, {1, 2, 5}, {2, 1, 3, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int optpro : {0, 1}) {
            std::vector<int> degree = c.degree;
            std::vector<int> permut{3, 1, 2};
            std::vector<int> work(30, 0);
            int bandwd = 0, profil = 0, error = 0, space = 0;
            renumbering::GPSKCA(3, degree, c.rstart, c.connec, optpro, 30, permut, work, bandwd, profil, error, space);
            EXPECT_EQ(error, 1);
            EXPECT_EQ(space, -1);
            EXPECT_EQ(bandwd, -1);
            EXPECT_EQ(profil, -1);
            EXPECT_EQ(permut, (std::vector<int>{3, 1, 2}));
            EXPECT_TRUE(std::all_of(degree.begin(), degree.end(), [](int d) { return d >= 0; }));
        }
    }
}

TEST(GpskcaTest, ReportsShortWorkSpaceAsThePublishedLayoutMeetsIt)
{
    // A path of 10 vertices: one component of 10 vertices in 10 levels. Three
    // slots of WRKLEN / 3 words hold the level structures, each needing 10
    // vertices and 11 level starts. SPACE after error 110 is the published
    // estimate of further words, which can fall short: 30 + 27 words meet the
    // next shortfall.
    const Graph line = path(identity(10));
    struct Case {
        int wrklen, error, space;
    };
    const Case cases[] = {
        {29, 101, -1}, {30, 110, 27}, {57, 110, 3}, {62, 110, 6}, {63, 0, 63}, {64, 0, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wrklen);
        const Result r = run(line, 0, identity(10), c.wrklen);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.space, c.space);
        EXPECT_EQ(r.degree, line.degree);
    }

    // An edge and a complete graph of 8: the first component (the edge) fits
    // its slots, but not the level-structure need of the clique (102); one word
    // more and the reduced graph's parts find no room (131, SPACE the figure
    // reached so far); then the profile numbering's queue overruns (160, SPACE
    // the vertices left in the level and the next), while the bandwidth
    // numbering needs nothing more.
    std::vector<Edge> edges{{1, 2}};
    for (int a = 3; a <= 10; ++a)
        for (int b = a + 1; b <= 10; ++b)
            edges.emplace_back(a, b);
    const Graph g(10, edges);
    const Case profile_cases[] = {{34, 102, -1}, {35, 131, 35}, {36, 160, 8}, {40, 0, 40}, {63, 0, 40}};
    const Case bandwidth_cases[] = {{34, 102, -1}, {35, 131, 35}, {36, 0, 36}, {63, 0, 36}};
    for (int optpro : {0, 1}) {
        for (const Case& c : optpro ? std::span<const Case>(profile_cases) : std::span<const Case>(bandwidth_cases)) {
            SCOPED_TRACE(testing::Message() << "optpro " << optpro << ", wrklen " << c.wrklen);
            const Result r = run(g, optpro, identity(10), c.wrklen);
            EXPECT_EQ(r.error, c.error);
            EXPECT_EQ(r.space, c.space);
            EXPECT_EQ(r.degree, g.degree);
            EXPECT_EQ(r.permut == identity(10), c.error != 0);
        }
    }
}

TEST(GpskcaTest, KeepsTheGivenNumberingOnlyWhenItIsStrictlyBetter)
{
    // A 4 x 10 grid numbered column by column has bandwidth 4. The computed
    // numbering runs along anti-diagonals from corner 1 to corner 40, where the
    // shift between diagonals of four costs one more: the given one stays.
    const Graph g = grid(4, 10);
    std::vector<int> by_column(40);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            by_column[static_cast<std::size_t>(r * 10 + c)] = c * 4 + r + 1;
    const Result kept = run(g, 0, by_column);
    ASSERT_EQ(kept.error, 0);
    EXPECT_EQ(kept.permut, by_column);
    EXPECT_EQ(kept.bandwd, 4);
    EXPECT_EQ(kept.profil, measure(g, by_column).profile);
    const Result computed = run(g, 0, identity(40));
    ASSERT_EQ(computed.error, 0);
    EXPECT_EQ(computed.bandwd, 5);

    // Equal bandwidths: the path 1-2-3-4-5 numbered backwards is already
    // optimal, yet the new numbering (from vertex 1, the lowest index of the
    // smallest degree) is returned.
    const Result tie = run(path(identity(5)), 0, {5, 4, 3, 2, 1});
    ASSERT_EQ(tie.error, 0);
    EXPECT_EQ(tie.permut, identity(5));

    // A star with centre 1. From leaf 2 the far ends are leaves 3 and 4; leaf 4
    // joins level 1 (equal widths go to the end vertex's levels), and the
    // profile numbering takes 2 before 4 (equal priorities, list order), then
    // 1 and 3. Its profile 3 equals that of the given numbering with the centre
    // last, and on a tie the new numbering is returned.
    const Graph star(4, {{1, 2}, {1, 3}, {1, 4}});
    const Result s = run(star, 1, {4, 1, 2, 3});
    ASSERT_EQ(s.error, 0);
    EXPECT_EQ(s.permut, (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(s.profil, 3);
    EXPECT_EQ(s.bandwd, 2);
}

struct Shape {
    const char* name;
    Graph graph;
};

std::vector<Shape> shapes()
{
    std::vector<Shape> out;
    out.push_back({"path", path({7, 2, 9, 1, 5, 3, 8, 6, 4})});
    out.push_back({"grid 6 x 9", grid(6, 9)});
    out.push_back({"triangulated grid 7 x 5", grid(7, 5, true)});
    out.push_back({"complete 7", complete(7)});
    out.push_back({"star", Graph(6, {{3, 1}, {3, 2}, {3, 4}, {3, 5}, {3, 6}})});
    {
        // A grid with a hole, two extra components and isolated vertices.
        Graph base = grid(5, 5);
        std::vector<Edge> edges;
        for (auto e : base.edges)
            if (e.first != 13 && e.second != 13)
                edges.push_back(e);
        edges.insert(edges.end(), {{26, 27}, {27, 28}, {28, 26}, {30, 31}});
        out.push_back({"holed grid with extras", Graph(32, edges)});
    }
    out.push_back({"self-loops", Graph(5, {{1, 1}, {1, 2}, {2, 3}, {3, 3}, {3, 4}, {4, 5}, {5, 5}})});
    out.push_back({"only a self-loop", Graph(3, {{2, 2}})});
    return out;
}

// Every returned numbering: a permutation, WORK listing the vertices in its
// order when it is a new one, the figures it reports matching an independent measure, never worse
// than the given numbering in the measure asked for, isolated vertices first in
// index order, and DEGREE unchanged.
void check_invariants(const Graph& g, int optpro, const std::vector<int>& given)
{
    const Result r = run(g, optpro, given);
    ASSERT_EQ(r.error, 0);
    EXPECT_EQ(r.degree, g.degree);
    std::vector<int> sorted = r.permut;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, identity(g.n));
    // WORK lists the computed ordering, also when the given numbering stays.
    std::vector<int> listed(r.work.begin(), r.work.begin() + g.n);
    if (r.permut != given) {
        for (int v = 1; v <= g.n; ++v)
            EXPECT_EQ(listed[static_cast<std::size_t>(r.permut[static_cast<std::size_t>(v - 1)] - 1)], v);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, identity(g.n));
    const Measure got = measure(g, r.permut);
    EXPECT_EQ(r.bandwd, got.bandwidth);
    EXPECT_EQ(r.profil, got.profile);
    const Measure before = measure(g, given);
    if (optpro == 0) {
        EXPECT_LE(got.bandwidth, before.bandwidth);
    } else {
        EXPECT_LE(got.profile, before.profile);
        // A numbering other than the given one is never beaten by its own reverse.
        if (r.permut != given) {
            std::vector<int> reversed(r.permut);
            for (int& p : reversed)
                p = g.n + 1 - p;
            EXPECT_LE(got.profile, measure(g, reversed).profile);
        }
    }
    // Isolated vertices come first in index order; the reversed profile
    // numbering puts them last in the opposite order.
    std::vector<int> isolated;
    for (int v = 1; v <= g.n; ++v)
        if (g.degree[static_cast<std::size_t>(v - 1)] == 0)
            isolated.push_back(r.permut[static_cast<std::size_t>(v - 1)]);
    if (r.permut != given && !isolated.empty()) {
        const int count = static_cast<int>(isolated.size());
        std::vector<int> expected = identity(count);
        if (isolated[0] != 1)
            for (int& p : expected)
                p = g.n + 1 - p;
        EXPECT_EQ(isolated, expected);
    }
}

TEST(GpskcaTest, StructuredGraphsKeepTheInvariants)
{
    std::mt19937 random(42);
    for (const Shape& s : shapes()) {
        SCOPED_TRACE(s.name);
        std::vector<int> shuffled = identity(s.graph.n);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (int optpro : {0, 1}) {
            check_invariants(s.graph, optpro, identity(s.graph.n));
            check_invariants(s.graph, optpro, shuffled);
        }
    }
}

TEST(GpskcaTest, RandomGraphsKeepTheInvariants)
{
    std::mt19937 random(2024);
    const int count = support::iterations(100);
    for (int i = 0; i < count; ++i) {
        const int n = 1 + static_cast<int>(random() % 40);
        const int m = static_cast<int>(random() % (3 * n));
        std::set<Edge> unique;
        for (int e = 0; e < m; ++e) {
            int a = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
            int b = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
            if (a > b)
                std::swap(a, b);
            if (a != b || random() % 8 == 0)
                unique.insert({a, b});
        }
        const Graph g(n, std::vector<Edge>(unique.begin(), unique.end()));
        std::vector<int> given = identity(n);
        std::shuffle(given.begin(), given.end(), random);
        SCOPED_TRACE(testing::Message() << "graph " << i << ", " << n << " vertices, " << unique.size() << " edges");
        check_invariants(g, static_cast<int>(i % 2), given);
    }
}

TEST(GpskcaTest, AnyWorkLengthGivesAnOrderingWithinItOrASpaceError)
{
    std::mt19937 random(101);
    const int count = support::iterations(100);
    for (int i = 0; i < count; ++i) {
        const int n = 1 + static_cast<int>(random() % 60);
        std::set<Edge> unique;
        for (int e = static_cast<int>(random() % static_cast<unsigned>(2 * n + 1)); e > 0; --e) {
            int a = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
            int b = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
            if (a != b)
                unique.insert({std::min(a, b), std::max(a, b)});
        }
        const Graph g(n, std::vector<Edge>(unique.begin(), unique.end()));
        const int wrklen = static_cast<int>(random() % static_cast<unsigned>(7 * n + 4));
        std::vector<int> given = identity(n);
        std::shuffle(given.begin(), given.end(), random);
        SCOPED_TRACE(testing::Message() << "graph " << i << ", " << n << " vertices, WRKLEN " << wrklen);
        const Result r = run(g, static_cast<int>(i % 2), given, wrklen);
        EXPECT_EQ(r.degree, g.degree);
        if (r.error == 0) {
            EXPECT_GE(r.space, 2 * n);
            EXPECT_LE(r.space, wrklen);
            std::vector<int> sorted = r.permut;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, identity(n));
            continue;
        }
        EXPECT_EQ(r.permut, given);
        EXPECT_EQ(r.bandwd, -1);
        // A consistent graph fails only for want of space: error 10 or a
        // code from 100 up.
        static const std::set<int> short_of_space{10, 101, 102, 110, 111, 120, 130, 131, 160};
        EXPECT_TRUE(short_of_space.contains(r.error)) << "error " << r.error;
        if (r.error == 10 || r.error == 110 || r.error == 111 || r.error == 120) {
            EXPECT_GT(r.space, 0);
        }
    }
}

TEST(GpskcaTest, ListsThatAreNotSymmetricGiveAnOrderingOrAnInputError)
{
    // Each vertex gets neighbours drawn on its own, so j may list i without i
    // listing j. The run must end in a numbering or an input error code.
    std::mt19937 random(1976);
    const int count = support::iterations(100);
    for (int i = 0; i < count; ++i) {
        const int n = 2 + static_cast<int>(random() % 20);
        std::vector<int> degree, rstart, connec;
        for (int v = 0; v < n; ++v) {
            rstart.push_back(static_cast<int>(connec.size()) + 1);
            const int d = static_cast<int>(random() % 4);
            degree.push_back(d);
            for (int k = 0; k < d; ++k)
                connec.push_back(1 + static_cast<int>(random() % static_cast<unsigned>(n)));
        }
        SCOPED_TRACE(testing::Message() << "graph " << i << ", " << n << " vertices");
        const std::vector<int> given = identity(n);
        std::vector<int> d = degree, permut = given, work(static_cast<std::size_t>(6 * n + 3));
        int bandwd = 0, profil = 0, error = 0, space = 0;
        renumbering::GPSKCA(n, d, rstart, connec, static_cast<int>(i % 2), 6 * n + 3, permut, work, bandwd, profil,
                            error, space);
        EXPECT_EQ(d, degree);
        if (error == 0) {
            // BANDWD and PROFIL measure the numbering over each vertex's own list.
            int band = 0, prof = 0;
            for (int v = 0; v < n; ++v) {
                int row = 0;
                for (int k = 0; k < degree[static_cast<std::size_t>(v)]; ++k) {
                    const int w = connec[static_cast<std::size_t>(rstart[static_cast<std::size_t>(v)] - 1 + k)];
                    row = std::max(row, permut[static_cast<std::size_t>(v)] - permut[static_cast<std::size_t>(w - 1)]);
                }
                band = std::max(band, row);
                prof += row;
            }
            EXPECT_EQ(bandwd, band);
            EXPECT_EQ(profil, prof);
            std::sort(permut.begin(), permut.end());
            EXPECT_EQ(permut, given);
        } else {
            EXPECT_LT(error, 100);
            EXPECT_EQ(permut, given);
            EXPECT_EQ(bandwd, -1);
        }
    }
}

TEST(GpskcaTest, BandwidthOfRegularMeshesStaysNearTheirWidth)
{
    // Level numbering of a grid from corner to corner stays within one of the
    // short side; a complete graph has no better numbering than any other.
    struct Case {
        const char* name;
        Graph graph;
        int at_most;
    };
    const Case cases[] = {
        {"grid 4 x 10", grid(4, 10), 5},    {"grid 10 x 4", grid(10, 4), 5},
        {"grid 12 x 30", grid(12, 30), 13}, {"triangulated grid 8 x 20", grid(8, 20, true), 9},
        {"complete 6", complete(6), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> given = identity(c.graph.n);
        std::reverse(given.begin(), given.end());
        std::mt19937 random(7);
        std::shuffle(given.begin(), given.end(), random);
        const Result r = run(c.graph, 0, given);
        ASSERT_EQ(r.error, 0);
        EXPECT_LE(r.bandwd, c.at_most);
    }
}

}  // namespace
