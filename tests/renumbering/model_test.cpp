// The renumbering driver and the in-core optimiser on an assembly in a model
// file: what they write into the model, and what they leave alone when they
// fail or cannot improve.

#include "renumbering/renumbering.h"

#include "foundation/memory/hosper.h"
#include "foundation/utility/jurvak.h"
#include "tests/application/assembly_fixture.h"
#include "tests/support/files.h"

#include <cstdint>
#include <numeric>
#include <vector>

namespace {

// Runs the renumbering entry points on an assembly of 18 nodes and judges them by the numbers left
// on the nodes, not only by their reports. SetUp adds three elements whose shared nodes lie far
// apart, so there is a bandwidth to reduce. numbering() and renumber() walk the nodes in the same
// model-file order, so a vector from one can be compared with or given to the other. driver()
// wraps OPTGPS, and measure_model works out bandwidth and profile again from the elements.
class RenumberingModelTest : public AssemblyTest {
protected:
    void SetUp() override
    {
        AssemblyTest::SetUp();
        // The three occurrences as elements of assembly 10, chained through
        // shared nodes far apart in internal order:
        //   (1,1): nodes 1, 18, 2     (1,2): 18, 17, 10     (2,1): 10, 11, 3
        element(1, 1, {{1, 1, 1}, {2, 1, 4}, {1, 1, 2}});
        element(1, 2, {{2, 1, 4}, {2, 1, 3}, {1, 1, 10}});
        element(2, 1, {{1, 1, 10}, {1, 2, 1}, {1, 1, 3}});
    }

    static void element(std::int32_t type, std::int32_t index, std::initializer_list<pg::Nodext> triplets)
    {
        std::vector<pg::Ptr> nodes;
        for (const pg::Nodext& t : triplets)
            nodes.push_back(node_of(t));
        pg::Ptr made;
        int ierr = 0;
        pg::NEWELS(type, index, 1, nodes, static_cast<int>(nodes.size()), made, ierr);
        // A fatal assertion leaves only this helper, not the test that called it, so SetUp goes on
        // to its next element after a failure here.
        ASSERT_EQ(ierr, 0);
    }

    // The internal number of every node, in model-file order.
    static std::vector<int> numbering()
    {
        std::vector<int> numbers;
        pg::Ptr n;
        for (pg::GFSNOD(n); !n.is_none();) {
            std::int32_t number = 0;
            pg::GNODID(n, pg::lidata::InternalNodeNumber, number);
            numbers.push_back(number);
            pg::Ptr next;
            pg::GNXNOD(n, next);
            n = next;
        }
        return numbers;
    }

    // Entry k goes to the k-th node in model-file order. The vector needs one entry for each node,
    // 18 here, since the loop is bounded by the model and not by the vector.
    static void renumber(const std::vector<int>& numbers)
    {
        pg::Ptr n;
        std::size_t k = 0;
        for (pg::GFSNOD(n); !n.is_none(); ++k) {
            pg::PNODNO(n, numbers[k]);
            pg::Ptr next;
            pg::GNXNOD(n, next);
            n = next;
        }
    }

    struct Run {
        std::array<int, 13> options{};
        int bandwidth_before = 0;
        int bandwidth_after = 0;
        int profile_before = 0;
        int profile_after = 0;
        int status = 0;
    };

    static Run driver(int quantity, int passes, int fill_limit, int words = 20000)
    {
        Run r;
        r.options[5] = quantity;
        r.options[6] = 1;
        r.options[9] = passes;
        r.options[11] = fill_limit;
        // The array is exactly as long as the length handed over, so a case that asks for too few
        // words really holds too few.
        std::vector<int> work(static_cast<std::size_t>(words));
        renumbering::OPTGPS(2, 13, r.options, 1, words, work, r.bandwidth_before, r.bandwidth_after, r.profile_before,
                            r.profile_after, r.status);
        return r;
    }
};

// Row values of the current numbering over the elements, without the
// diagonal: an independent measure to hold the reports against.
void measure_model(int& bandwidth, int& profile)
{
    int elements = 0;
    pg::CNTEL(elements);
    int nodes = 0;
    int entries = 0;
    pg::CNTNOD(nodes, entries);
    std::vector<int> smallest(static_cast<std::size_t>(nodes) + 1, 0);
    // Each node starts as its own smallest neighbour, so a node that is in no element adds nothing
    // to either measure. Slot 0 stays unused because internal numbers start at 1.
    for (int i = 1; i <= nodes; ++i)
        smallest[static_cast<std::size_t>(i)] = i;
    for (int e = 1; e <= elements; ++e) {
        pg::Ptr element;
        pg::GNTEL(e, element);
        std::int32_t count = 0;
        pg::GELIDT(element, pg::lidata::NodeCount, count);
        std::vector<int> numbers;
        for (int k = 1; k <= count; ++k) {
            pg::Ptr n;
            pg::GELIP(element, k, 5, n);
            std::int32_t number = 0;
            pg::GNODID(n, pg::lidata::InternalNodeNumber, number);
            numbers.push_back(number);
        }
        const int low = *std::min_element(numbers.begin(), numbers.end());
        for (int v : numbers)
            smallest[static_cast<std::size_t>(v)] = std::min(smallest[static_cast<std::size_t>(v)], low);
    }
    bandwidth = 0;
    profile = 0;
    // With the elements of SetUp and the nodes in model-file order, node 18 reaches back to 1
    // (17), node 2 to 1 (1), nodes 17 and 10 to 10 and 3 (7 each) and node 11 to 3 (8). The
    // bandwidth is 17 and the profile 40.
    for (int i = 1; i <= nodes; ++i) {
        bandwidth = std::max(bandwidth, i - smallest[static_cast<std::size_t>(i)]);
        profile += i - smallest[static_cast<std::size_t>(i)];
    }
}

TEST_F(RenumberingModelTest, AnImprovingRunWritesWhatItReportsAndASecondRunKeepsIt)
{
    int bandwidth = 0;
    int profile = 0;
    measure_model(bandwidth, profile);
    const Run first = driver(0, 5, 100);
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.bandwidth_before, bandwidth);
    EXPECT_EQ(first.profile_before, profile);
    EXPECT_LT(first.bandwidth_after, first.bandwidth_before);
    EXPECT_EQ(first.options[10], 1);  // one pass applied of the five allowed
    measure_model(bandwidth, profile);
    EXPECT_EQ(bandwidth, first.bandwidth_after);
    EXPECT_EQ(profile, first.profile_after);
    // Sorted, the numbers must be exactly 1 to 18: a repeated or skipped number would show here
    // even if both measures agreed.
    std::vector<int> numbers = numbering();
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(18);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(sorted, all);
    EXPECT_TRUE(said("BANDWIDTH WAS REDUCED FROM"));
    EXPECT_TRUE(said("     1 USEFUL ITERATION(S)"));

    // The second run starts from the improved numbering. Finding nothing better is no failure: the
    // status is 0 and the nodes keep their numbers.
    const Run second = driver(0, 1, 100);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(numbering(), numbers);
    measure_model(bandwidth, profile);
    EXPECT_EQ(bandwidth, first.bandwidth_after);
}

TEST_F(RenumberingModelTest, AFailedOrUselessRunLeavesTheNumberingAsItWas)
{
    // A numbering of the user's own, not model-file order.
    std::vector<int> own(18);
    // Filled from the back, the first node in model-file order gets 18 and the last gets 1, so a
    // driver that fell back to file order would be noticed.
    std::iota(own.rbegin(), own.rend(), 1);
    renumber(own);
    struct Case {
        const char* what;
        int fill_limit;
        int words;
        int status;
        const char* says;
    };
    // For 18 nodes the short sizes are 92, 120 and 145 words. In the second, 46 words remain
    // beyond 4 * 18 + 2, which is two whole words a node, while the node shared by elements (1,1)
    // and (1,2) has four neighbours.
    const Case cases[] = {
        {"fill factor over a limit of 0", 0, 20000, -7, "MATRIX FILL FACTOR"},
        {"rows too short", 100, 4 * 18 + 2 + 18, -1, "INSUFFICIENT WORK SPACE"},
        {"a row overflows", 100, 4 * 18 + 2 + 2 * 18 + 10, -2, "INSUFFICIENT WORK SPACE"},
        {"too little left for GPSKCA", 100, 8 * 18 + 1, -3, "INSUFFICIENT WORK SPACE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Run r = driver(1, 1, c.fill_limit, c.words);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(said("OPTIMIZATION FAILED:"));
        EXPECT_TRUE(said(c.says));
        EXPECT_EQ(numbering(), own);
    }
}

TEST_F(RenumberingModelTest, AnAssemblyWithoutNodesIsAMessageNotADivision)
{
    // Superelement 20 is given no nodes, so the driver has to return before it divides by their
    // number.
    superelement(20, 2);
    int ierr = 0;
    pg::CURSEL(20, 0, ierr);
    ASSERT_EQ(ierr, 0);
    const Run r = driver(0, 1, 100);
    EXPECT_EQ(r.status, -6);
    EXPECT_TRUE(said("THE SUPER ELEMENT HAS NO NODES"));
}

TEST_F(RenumberingModelTest, TheOptimiserRenumbersOnlyWhenTheProfileShrinks)
{
    int bandwidth = 0;
    int profile = 0;
    measure_model(bandwidth, profile);
    int status = 0;
    renumbering::OPTELM(1, 1, 2000000000, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(said("MODEL RENUMBERED         :            YES"));
    int after_bandwidth = 0;
    int after_profile = 0;
    measure_model(after_bandwidth, after_profile);
    EXPECT_LT(after_profile, profile);
    // The optimiser's profile counts the diagonal.
    EXPECT_TRUE(said("PROFILE    AFTER         : " + std::string(14 - std::to_string(after_profile + 18).size(), ' ') +
                     std::to_string(after_profile + 18)));
    // The numbering is taken once and compared after two more runs, one with each value of the
    // first argument, since neither may disturb a result already reached.
    const std::vector<int> numbers = numbering();
    renumbering::OPTELM(0, 1, 2000000000, status);
    ASSERT_EQ(status, 0);
    renumbering::OPTELM(1, 1, 2000000000, status);
    EXPECT_EQ(numbering(), numbers);
}

TEST_F(RenumberingModelTest, TheOptimiserWithoutMemoryChangesNothing)
{
    // 11N + 2A + B + 4 words of 4 bytes: 18 nodes, 9 entries, 3 elements.
    const std::vector<int> numbers = numbering();
    // The need is 11 * 18 + 2 * 9 + 3 + 4 = 223 words, or 892 bytes. Leaving 64 bytes free makes
    // the request fail.
    hosper::set_allocation_cap_for_tests(hosper::bytes_in_use() + 64);
    int status = 0;
    renumbering::OPTELM(1, 0, 2000000000, status);
    EXPECT_EQ(status, -3);
    EXPECT_TRUE(said("Memory needed for optimization:          892 bytes."));
    EXPECT_EQ(numbering(), numbers);
    hosper::reset_for_tests();  // the cap lifted again

    // A configured size below the need is refused before anything is taken;
    // exactly the need passes.
    support::TempDir config_dir;
    support::ScopedEnv config("TARNO_CONFIG", (config_dir / "tarno.cfg").c_str());
    for (const char* size : {"891", "892"}) {
        SCOPED_TRACE(size);
        support::write_file(config_dir / "tarno.cfg", std::string("MSIZE ") + size + "\n");
        // The configuration is dropped after each write so that the new size is read; otherwise
        // the second round could still work with 891.
        jurvak::reset_configuration_for_tests();
        renumbering::OPTELM(1, 0, 2000000000, status);
        EXPECT_EQ(status, size == std::string("891") ? -3 : 0);
    }
    EXPECT_TRUE(said("MSIZE-QOPLU-OPTIMIZE must be:          892"));
    jurvak::reset_configuration_for_tests();
}

}  // namespace
