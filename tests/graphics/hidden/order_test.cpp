// The index sorts, the depth and extent orders, the candidate search and the
// settled lists.

#include "tests/graphics/hidden/outline.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace {

class OrderTest : public hlhstest::HiddenTest {
protected:
    // An axis-parallel square of collection units at depth z (thousandths).
    void square(float x1, float y1, float x2, float y2, float z)
    {
        const std::array<float, 4> x = {x1 / 1000, x2 / 1000, x2 / 1000, x1 / 1000};
        const std::array<float, 4> y = {y1 / 1000, y1 / 1000, y2 / 1000, y2 / 1000};
        const std::array<float, 4> zs = {z / 1000, z / 1000, z / 1000, z / 1000};
        hlhs::HIDPOL(x, y, zs, 1);
    }
};

std::vector<int> identity(std::size_t n)
{
    std::vector<int> index(n);
    std::iota(index.begin(), index.end(), 0);
    return index;
}

TEST_F(OrderTest, SortsOrderTheKeysAndLeaveTiesWhereTheirStepsPutThem)
{
    // Worked through the steps: pivot in the middle, equal keys stay on the
    // side their scan finds them.
    const std::vector<float> keys = {2, 1, 2, 1, 2};
    std::vector<int> index = identity(keys.size());
    hlhs::HIDSRA(keys, index, 5);
    EXPECT_EQ(index, (std::vector<int>{1, 3, 4, 0, 2}));

    std::mt19937 random(60);
    std::uniform_int_distribution<int> small(0, 9);
    for (int n : {0, 1, 2, 3, 7, 100, 5000}) {
        SCOPED_TRACE(n);
        std::vector<float> reals(static_cast<std::size_t>(n));
        std::vector<int> ints(reals.size());
        for (std::size_t k = 0; k < reals.size(); ++k)
            ints[k] = small(random), reals[k] = static_cast<float>(ints[k]) * 0.5f;
        std::vector<int> up = identity(reals.size()), down = up, by_int = up;
        hlhs::HIDSRA(reals, up, n);
        hlhs::HIDSRD(reals, down, n);
        hlhs::HIDSRI(ints, by_int, n);
        for (const std::vector<int>* order : {&up, &down, &by_int}) {
            std::vector<int> sorted = *order;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, identity(reals.size()));  // a permutation
        }
        for (std::size_t k = 1; k < reals.size(); ++k) {
            EXPECT_LE(reals[std::size_t(up[k - 1])], reals[std::size_t(up[k])]);
            EXPECT_GE(reals[std::size_t(down[k - 1])], reals[std::size_t(down[k])]);
            EXPECT_LE(ints[std::size_t(by_int[k - 1])], ints[std::size_t(by_int[k])]);
        }
    }
    // Only the first n are sorted.
    std::vector<int> part = {0, 1, 2};
    hlhs::HIDSRA(std::vector<float>{3, 2, 1}, part, 2);
    EXPECT_EQ(part, (std::vector<int>{1, 0, 2}));
}

// The sort's steps taken one by one on the indexes, as written out in the
// sorts' description: what the sorts must leave, ties included.
template <typename Key, typename Before>
void stepwise_sort(const std::vector<Key>& keys, std::vector<int>& index, Before before)
{
    const auto less = [&](int l, int r) { return before(keys[std::size_t(l)], keys[std::size_t(r)]); };
    const auto at = [&](int k) -> int& { return index[std::size_t(k)]; };
    std::vector<std::pair<int, int>> stack;
    int lo = 0, hi = static_cast<int>(index.size()) - 1;
    for (;;) {
        while (hi - lo > 1) {
            std::swap(at(lo), at((lo + hi + 2) / 2 - 1));
            const int pivot = at(lo);
            int i = lo + 1, j = hi;
            for (;;) {
                while (i <= j && !less(pivot, at(i)))
                    ++i;
                while (j >= i && !less(at(j), pivot))
                    --j;
                if (i >= j)
                    break;
                std::swap(at(i++), at(j--));
            }
            const int m = i - 1;
            std::swap(at(lo), at(m));
            if (2 * m - lo > hi)
                stack.emplace_back(lo, m - 1), lo = m + 1;
            else
                stack.emplace_back(m + 1, hi), hi = m - 1;
        }
        if (hi - lo == 1 && less(at(hi), at(lo)))
            std::swap(at(lo), at(hi));
        if (stack.empty())
            return;
        std::tie(lo, hi) = stack.back();
        stack.pop_back();
    }
}

TEST_F(OrderTest, SortsLeaveTiesWhereTheStepsOneByOneLeaveThem)
{
    // Keys with long runs of equal values, all equal, sorted either way
    // and with NaN among them: the order of the indexes, ties included,
    // is that of the steps taken one by one.
    std::mt19937 random(126);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = std::size_t(round % 7 == 0 ? 1 + round * 7 : round % 40);
        const int values = 1 + round % 5 * (round % 3 == 0 ? 1 : 9);
        std::uniform_int_distribution<int> value(0, values - 1);
        std::vector<float> reals(n);
        std::vector<int> ints(n);
        for (std::size_t k = 0; k < n; ++k) {
            ints[k] = value(random);
            reals[k] = round % 11 == 5 && ints[k] == 0 ? std::nanf("") : static_cast<float>(ints[k]);
        }
        if (round % 13 == 1)
            std::sort(reals.begin(), reals.end(), [](float l, float r) { return l > r; });
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << n << " keys of " << values << " values");
        std::vector<int> up = identity(n), down = up, by_int = up;
        std::shuffle(up.begin(), up.end(), random);
        down = by_int = up;
        std::vector<int> expected_up = up, expected_down = up, expected_int = up;
        stepwise_sort(reals, expected_up, [](float l, float r) { return l < r; });
        stepwise_sort(reals, expected_down, [](float l, float r) { return l > r; });
        stepwise_sort(ints, expected_int, [](int l, int r) { return l < r; });
        hlhs::HIDSRA(reals, up, static_cast<int>(n));
        hlhs::HIDSRD(reals, down, static_cast<int>(n));
        hlhs::HIDSRI(ints, by_int, static_cast<int>(n));
        EXPECT_EQ(up, expected_up);
        EXPECT_EQ(down, expected_down);
        EXPECT_EQ(by_int, expected_int);
    }
}

TEST_F(OrderTest, DepthOrderPlacesTopsNearestFirstWithTheirReach)
{
    hlhs::NITHID();
    hlhs::BFACEV(0);
    // Tilted squares so that each spans a range of depth.
    auto tilted = [](float x1, float z1, float z2) {
        const std::array<float, 4> x = {x1, x1 + 0.1f, x1 + 0.1f, x1};
        const std::array<float, 4> y = {0.1f, 0.1f, 0.2f, 0.2f};
        const std::array<float, 4> z = {z1, z2, z2, z1};
        hlhs::HIDPOL(x, y, z, 1);
    };
    tilted(0.1f, 0.1f, 0.3f);  // 0: 100..300
    tilted(0.3f, 0.5f, 0.6f);  // 1: 500..600
    tilted(0.5f, 0.2f, 0.4f);  // 2: 200..400
    hlhs::HIDPRE();
    hlhs::need_depth_order();
    hlhs::need_extent_orders();
    const hlhs::State& s = hlhs::state();
    EXPECT_EQ(s.depth_order, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(s.place, (std::vector<int>{3, 1, 2}));
    // Each reaches the tops not below its bottom: 1 only its own.
    EXPECT_EQ(s.reach, (std::vector<int>{3, 1, 3}));
    EXPECT_EQ(s.x_order.by_min, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.x_order.max_rank, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(s.x_order.by_max, (std::vector<int>{0, 1, 2}));
}

TEST_F(OrderTest, ExtentOrdersFollowTheIndexSortOfTheExtentsTiesIncluded)
{
    // Rectangles on a coarse lattice, so that many extents are equal: the
    // events sort exactly as the index sort puts them from their numbers,
    // and the extent orders read them in that order.
    hlhs::NITHID();
    hlhs::BFACEV(0);
    std::mt19937 random(31);
    std::uniform_int_distribution<int> lattice(0, 15);
    for (int k = 0; k < 600; ++k) {
        const float x = 50.0f * static_cast<float>(lattice(random)), y = 50.0f * static_cast<float>(lattice(random));
        square(x, y, x + 50.0f * static_cast<float>(1 + k % 3), y + 50.0f * static_cast<float>(1 + k % 2),
               static_cast<float>(100 + 10 * (k % 7)));
    }
    hlhs::HIDPRE();
    hlhs::need_extent_orders();
    const hlhs::State& s = hlhs::state();
    const hlhs::Polygons& polygons = hlhs::polygons();
    const std::size_t n = polygons.size();
    ASSERT_EQ(n, 600u);
    for (const int low : {0, 2}) {
        SCOPED_TRACE(low);
        std::vector<float> keys(2 * n);
        for (std::size_t p = 0; p < n; ++p) {
            keys[p] = polygons[p].box[std::size_t(low)];
            keys[p + n] = polygons[p].box[std::size_t(low) + 1];
        }
        std::vector<int> expected = identity(2 * n);
        hlhs::HIDSRA(keys, expected, int(2 * n));
        const hlhs::SortedEvents events = hlhs::sorted_extent_events(low);
        ASSERT_EQ(events.size(), 2 * n);
        std::vector<int> sorted(2 * n);
        for (std::size_t k = 0; k < sorted.size(); ++k)
            sorted[k] = events[k];
        EXPECT_EQ(sorted, expected);
        // Sorted into storage that holds the other axis's events, or fewer,
        // they come out the same.
        for (const std::size_t held : {2 * n, n + 1}) {
            hlhs::SortedEvents reused(held);
            if (held == 2 * n)
                hlhs::sorted_extent_events(2 - low, reused);
            hlhs::sorted_extent_events(low, reused);
            ASSERT_EQ(reused.size(), 2 * n);
            for (std::size_t k = 0; k < sorted.size(); ++k)
                sorted[k] = reused[k];
            EXPECT_EQ(sorted, expected) << held;
        }

        std::vector<int> by_min, by_max, max_rank(n);
        for (const int event : expected)
            if (std::size_t(event) < n)
                by_min.push_back(event);
            else
                by_max.push_back(event - int(n)), max_rank[std::size_t(event) - n] = int(by_max.size());
        const hlhs::ExtentOrder& order = low == 0 ? s.x_order : s.y_order;
        EXPECT_EQ(order.by_min, by_min);
        EXPECT_EQ(order.by_max, by_max);
        EXPECT_EQ(order.max_rank, max_rank);
    }
}

TEST_F(OrderTest, CandidatesComeByOverlapWithoutSettledOrHiddenPolygons)
{
    hlhs::NITHID();
    hlhs::BFACEV(0);
    square(100, 100, 500, 500, 100);  // 0: the polygon resolved
    square(400, 400, 600, 600, 300);  // 1: overlap 100 x 100
    square(0, 200, 300, 400, 400);    // 2: overlap 200 x 200
    square(700, 700, 800, 800, 500);  // 3: apart
    square(500, 100, 600, 200, 600);  // 4: boxes only touch
    square(150, 150, 200, 200, 150);  // 5: overlap 50 x 50
    square(120, 120, 480, 480, 50);   // 6: wholly behind
    hlhs::HIDPRE();
    EXPECT_EQ(hlhs::HIDCND(0), (std::vector<int>{2, 1, 5}));

    // Settled: 2 is left out once, then the list is used up.
    hlhs::HIDLST(0, 2);
    EXPECT_EQ(hlhs::HIDCND(0), (std::vector<int>{1, 5}));
    EXPECT_EQ(hlhs::HIDCND(0), (std::vector<int>{2, 1, 5}));
    // A polygon found wholly hidden is never a candidate again.
    hlhs::state().settled_head[1] = -1;
    EXPECT_EQ(hlhs::HIDCND(0), (std::vector<int>{2, 5}));
}

TEST_F(OrderTest, CandidatesAreEveryPolygonOverlappingInBoxAndDepthWhateverItsSize)
{
    // Squares from a hundredth of a unit to the whole picture, some of no
    // width, some sharing sides, at random depths: the search through the
    // grid of boxes finds what a look at every polygon finds.
    hlhs::NITHID();
    hlhs::BFACEV(0);
    std::mt19937 random(126);
    std::uniform_real_distribution<float> at(0, 1000), depth(1, 999);
    const std::array<float, 6> sides = {0.01f, 0.5f, 3, 40, 300, 1000};
    std::uniform_int_distribution<std::size_t> side(0, sides.size() - 1);
    for (int k = 0; k < 3000; ++k) {
        const float x = at(random), y = at(random), w = sides[side(random)];
        const float h = k % 97 == 0 ? 0.0f : sides[side(random)];
        // Every tenth square on a coarse lattice, so boxes share sides.
        const float x1 = k % 10 == 0 ? std::floor(x / 50) * 50 : x, y1 = k % 10 == 0 ? std::floor(y / 50) * 50 : y;
        const float x2 = k % 10 == 0 ? x1 + 50 : x1 + w, y2 = k % 10 == 0 ? y1 + 50 : y1 + h;
        const float z = depth(random);
        const std::array<float, 4> xs = {x1 / 1000, x2 / 1000, x2 / 1000, x1 / 1000};
        const std::array<float, 4> ys = {y1 / 1000, y1 / 1000, y2 / 1000, y2 / 1000};
        const std::array<float, 4> zs = {z / 1000, z / 1000, (z + w) / 1000, (z + w) / 1000};
        hlhs::HIDPOL(xs, ys, zs, 1);
    }
    hlhs::HIDPRE();
    hlhs::need_depth_order();
    const hlhs::State& s = hlhs::state();
    const hlhs::Polygons& polygons = hlhs::polygons();
    ASSERT_GT(polygons.size(), 2000u);  // the smallest and flattest may be dropped
    const int n = static_cast<int>(polygons.size());
    for (int p = 0; p < n; p += 7) {
        SCOPED_TRACE(p);
        const auto& a = polygons[std::size_t(p)].box;
        std::vector<int> expected;
        for (int q = 0; q < n; ++q) {
            const auto& b = polygons[std::size_t(q)].box;
            const bool overlaps = std::min(a[1], b[1]) > std::max(a[0], b[0]) &&
                                  std::min(a[3], b[3]) > std::max(a[2], b[2]);
            if (q != p && overlaps && s.place[std::size_t(q)] <= s.reach[std::size_t(p)])
                expected.push_back(q);
        }
        std::vector<int> found = hlhs::HIDCND(p);
        auto overlap = [&](int q) {
            const auto& b = polygons[std::size_t(q)].box;
            return (std::min(a[1], b[1]) - std::max(a[0], b[0])) * (std::min(a[3], b[3]) - std::max(a[2], b[2]));
        };
        for (std::size_t k = 1; k < found.size(); ++k)
            EXPECT_GE(overlap(found[k - 1]), overlap(found[k]));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
    }
}

TEST_F(OrderTest, AResolvedPolygonSettlesOnlyWithThePolygonsResolvedAfterIt)
{
    open_segment();
    hlhs::NITHID();
    hlhs::BFACEV(0);
    // 0: a near triangle whose box overlaps the far square's, while the
    // outlines stay apart (x + y = 590 against x + y >= 600).
    const std::array<float, 3> x = {0.1f, 0.49f, 0.1f}, y = {0.1f, 0.1f, 0.49f}, z = {0.5f, 0.5f, 0.5f};
    hlhs::HIDPOL(x, y, z, 1);
    square(300, 300, 700, 700, 100);  // 1: far
    hlhs::State& s = hlhs::state();

    // Nearest first: the triangle comes before the square, so resolving the
    // square settles nothing for it.
    hlhs::HIDPRE();
    s.mode = 0;
    hlhs::HIDRES(1);
    EXPECT_EQ(s.settled_head[0], 0);

    // Farthest first: the triangle comes after the square and need not meet
    // it again.
    hlhs::HIDPRE();
    s.mode = 1;
    hlhs::HIDRES(1);
    ASSERT_GT(s.settled_head[0], 0);
    EXPECT_EQ(s.settled_value[std::size_t(s.settled_head[0])], 1);
    EXPECT_TRUE(hlhs::HIDCND(0).empty());
}

}  // namespace
