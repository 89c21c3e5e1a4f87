#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"
#include "store/dorvel.h"

#include "tests/datamodel/model_fixture.h"
#include "tests/datamodel/stops.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using pg::DataType;
using pg::Nodext;
using pg::Ptr;
using pg::Xyz;

// A superelement directory of this program (switches 1, 3 and 6) with its
// node data-types defined, and the node tolerance the settings would give.
class NodeTest : public ::testing::Test {
protected:
    explicit NodeTest(int buffers = dorvel::kMinimumBuffers) : model_(buffers) { set_up("RT5821"); }

    void set_up(std::string_view program)
    {
        pg::SPGSWT(program);
        int ierr = 0;
        pg::NTPNOD(ierr);
        EXPECT_EQ(ierr, 0);
        zantip::set_getr_hook([this](int number, float& value) {
            if (number == 201)
                value = tolerance_;
        });
    }

    static Ptr node(const Nodext& nodext, const Xyz& xyz = {0, 0, 0})
    {
        Ptr p;
        int ierr = 0;
        pg::NEWNOD(nodext, xyz, p, ierr);
        EXPECT_EQ(ierr, 0);
        return p;
    }

    static std::int32_t number_of(Ptr p)
    {
        std::int32_t n = 0;
        pg::GNODID(p, pg::lidata::InternalNodeNumber, n);
        return n;
    }

    static std::pair<int, int> counts()
    {
        int nodes = 0, entries = 0;
        pg::CNTNOD(nodes, entries);
        return {nodes, entries};
    }

    StopSeam seam_;
    ModelFile model_;
    float tolerance_ = 0.01f;
};

// Random creations and deletions against a list ordered by internal
// number: a deleted node's number goes to the highest-numbered node, so the
// numbers stay 1 .. n; GNTNOD finds every node by its number, also after
// the file is reopened.
TEST_F(NodeTest, InternalNumbersStayDenseUnderRandomDeletes)
{
    std::mt19937 random(2024);
    std::vector<Ptr> by_number;  // by_number[i] has number i + 1
    std::int32_t external = 0;
    const int steps = 2 * support::iterations(500);
    for (int step = 0; step < steps; ++step) {
        if (by_number.empty() || random() % 3 != 0) {
            by_number.push_back(node({1, 0, ++external}));
        } else {
            const std::size_t k = random() % by_number.size();
            int ierr = 0;
            pg::DELNOD(by_number[k], ierr);
            ASSERT_EQ(ierr, 0);
            by_number[k] = by_number.back();  // the highest takes the hole
            by_number.pop_back();
        }
        if (step == steps / 2)
            model_.reopen();
        if (step % 50 == 0 || step == steps - 1) {
            ASSERT_EQ(counts(), std::make_pair(static_cast<int>(by_number.size()), static_cast<int>(by_number.size())));
            for (std::size_t i = 0; i < by_number.size(); ++i) {
                ASSERT_EQ(number_of(by_number[i]), static_cast<std::int32_t>(i + 1));
                Ptr found;
                pg::GNTNOD(static_cast<std::int32_t>(i + 1), found);
                ASSERT_EQ(found, by_number[i]);
            }
        }
    }
}

TEST_F(NodeTest, ADuplicateNodextCreatesNothing)
{
    const Ptr first = node({3, 1, 10});
    const int links = ModelFile::live(DataType::NodeElementLink);
    Ptr again(77);
    int ierr = 0;
    pg::NEWNOD({3, 1, 10}, {1, 2, 3}, again, ierr);
    EXPECT_EQ(ierr, pg::kNodextExists);
    EXPECT_TRUE(again.is_none());
    EXPECT_EQ(counts(), std::make_pair(1, 1));
    EXPECT_EQ(ModelFile::live(DataType::NodeElementLink), links);

    Ptr target = first;
    pg::NEWNTP({3, 1, 10}, target, ierr);
    EXPECT_EQ(ierr, pg::kNodextExists);
    EXPECT_TRUE(target.is_none());
    EXPECT_EQ(counts(), std::make_pair(1, 1));

    // The next node still gets number 2 and its own NODEXT.
    const Ptr second = node({3, 1, 11});
    EXPECT_EQ(number_of(second), 2);
}

TEST_F(NodeTest, NodextsChainInOrderAndTheLastOneStays)
{
    const Ptr a = node({2, 1, 5});
    const Ptr b = node({1, 1, 9});
    int ierr = 0;
    for (const Nodext& more : {Nodext{2, 2, 5}, Nodext{2, 3, 5}}) {
        Ptr target = a;
        pg::NEWNTP(more, target, ierr);
        ASSERT_EQ(ierr, 0);
    }
    EXPECT_EQ(counts(), std::make_pair(2, 4));

    // The chain of a: (2,1,5) -> (2,2,5) -> (2,3,5).
    std::vector<Nodext> chain;
    Ptr entry;
    pg::GNODIP(a, 0, pg::lip::FirstEntry, entry);
    for (; !entry.is_none(); pg::GNPTIP(entry, pg::lip::PermutationNext, entry)) {
        Nodext key{};
        pg::GNPTKY(entry, key);
        chain.push_back(key);
        Ptr owner;
        pg::GNPTIP(entry, pg::lip::Node, owner);
        EXPECT_EQ(owner, a);
    }
    EXPECT_EQ(chain, (std::vector<Nodext>{{2, 1, 5}, {2, 2, 5}, {2, 3, 5}}));

    // Ascending NODEXT order over all entries.
    std::vector<Nodext> order;
    for (pg::GIPNDF(entry); !entry.is_none(); pg::GIPNPN(entry, entry)) {
        Nodext key{};
        pg::GNPTKY(entry, key);
        order.push_back(key);
    }
    EXPECT_EQ(order, (std::vector<Nodext>{{1, 1, 9}, {2, 1, 5}, {2, 2, 5}, {2, 3, 5}}));

    // Removing the first makes the second the node's first.
    pg::GIPNPT({2, 1, 5}, entry);
    pg::DELNPT(entry, ierr);
    EXPECT_EQ(ierr, 0);
    Nodext first{};
    pg::GNEXIP(a, first);
    EXPECT_EQ(first, (Nodext{2, 2, 5}));
    Ptr found;
    pg::GIPNID({2, 1, 5}, found);
    EXPECT_TRUE(found.is_none());
    pg::GIPNID({2, 3, 5}, found);
    EXPECT_EQ(found, a);

    pg::GIPNPT({1, 1, 9}, entry);
    pg::DELNPT(entry, ierr);
    EXPECT_EQ(ierr, pg::kLastIdentification);
    pg::GIPNID({1, 1, 9}, found);
    EXPECT_EQ(found, b);

    // Deleting a node takes all its entries.
    pg::DELNOD(a, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(counts(), std::make_pair(1, 1));
}

TEST_F(NodeTest, ElementLinksKeepTheirOrderAndGuardTheNode)
{
    const Ptr n = node({1, 1, 1});
    for (int element : {100, 200, 300})
        pg::NEWNEL(n, Ptr(element));
    auto linked = [&] { return linked_elements(n); };
    EXPECT_EQ(linked(), (std::vector<std::int32_t>{100, 200, 300}));
    pg::SNODIP(n, 2, pg::lip::LinkedElement, Ptr(250));
    pg::DELNEL(n, Ptr(100));
    EXPECT_EQ(linked(), (std::vector<std::int32_t>{250, 300}));

    int ierr = 0;
    pg::DELNOD(n, ierr);
    EXPECT_EQ(ierr, pg::kNodeHasElements);
    EXPECT_EQ(counts(), std::make_pair(1, 1));

    pg::DELNEL(n, Ptr(250));
    pg::DELNEL(n, Ptr(300));
    EXPECT_TRUE(linked().empty());
    // A node that still had a load is deleted all the same, with -1001,
    // and its load goes with it.
    pg::NTPLOD(ierr);
    Ptr load;
    const std::array<std::int32_t, 1> index{1};
    pg::NEWLOD(1, 2, n, 1, index, 0, 0, load, ierr);
    ASSERT_EQ(ierr, 0);
    pg::DELNOD(n, ierr);
    EXPECT_EQ(ierr, pg::kNodeHadLoads);
    EXPECT_EQ(counts(), std::make_pair(0, 0));
    EXPECT_EQ(ModelFile::live(DataType::LoadData), 0);
    EXPECT_EQ(ModelFile::live(DataType::LoadCase), 0);
    EXPECT_EQ(ModelFile::live(DataType::NodeElementLink), 0);
}

// The elements of a node's ring, walked from its head through the link
// words themselves: word 0 forwards, word 1 backwards.
std::vector<std::int32_t> ring_walk(Ptr node, int direction)
{
    const auto word = [](DataType type, std::int32_t pointer, int w) {
        int index = 0, length = 0;
        dorvel::BUFDAT(pg::number(type), pointer, index, length);
        return dorvel::pool_word(index + w);
    };
    const std::int32_t head = word(DataType::Node, node.value, pg::layout::node::LinkRing);
    std::vector<std::int32_t> elements;
    for (std::int32_t at = word(DataType::NodeElementLink, head, direction); at != head && elements.size() < 50;
         at = word(DataType::NodeElementLink, at, direction))
        elements.push_back(word(DataType::NodeElementLink, at, pg::layout::node_link::Element));
    return elements;
}

// Links made in a batch go into the rings as if made one at a time: after
// links that were there, in the order made, a node named twice linked
// twice, and the element count raised by as many.
TEST_F(NodeTest, ABatchOfLinksLeavesTheRingsLinksMadeOneAtATimeLeave)
{
    std::vector<Ptr> direct, batched;
    for (int k = 1; k <= 4; ++k) {
        direct.push_back(node({1, 1, k}));
        batched.push_back(node({1, 2, k}));
    }
    pg::NEWNEL(direct[0], Ptr(7));
    pg::NEWNEL(batched[0], Ptr(7));
    const std::pair<int, int> links[] = {{2, 10}, {0, 10}, {3, 11}, {2, 11}, {2, 12}, {2, 12}, {0, 13}};
    for (const auto& [k, element] : links)
        pg::NEWNEL(direct[static_cast<std::size_t>(k)], Ptr(element));
    pg::begin_link_batch();
    for (const auto& [k, element] : links)
        pg::NEWNEL(batched[static_cast<std::size_t>(k)], Ptr(element));
    pg::end_link_batch();

    for (std::size_t k = 0; k < direct.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "node " << k);
        std::vector<std::int32_t> backwards = ring_walk(direct[k], 0);
        std::reverse(backwards.begin(), backwards.end());
        EXPECT_EQ(ring_walk(direct[k], 1), backwards);
        EXPECT_EQ(ring_walk(batched[k], 0), ring_walk(direct[k], 0));
        EXPECT_EQ(ring_walk(batched[k], 1), ring_walk(direct[k], 1));
        EXPECT_EQ(linked_elements(batched[k]), linked_elements(direct[k]));
    }
    EXPECT_EQ(ring_walk(batched[2], 0), (std::vector<std::int32_t>{10, 11, 12, 12}));
}

// A batch long enough to be ordered by address digits, over nodes whose
// addresses lie more than one digit apart, in an order drawn at random; it
// was told to expect fewer links than it gets.
TEST_F(NodeTest, ALongBatchOverFarNodesLeavesTheRingsLinksMadeOneAtATimeLeave)
{
    constexpr int kNodes = 7000;
    std::vector<Ptr> direct, batched;
    for (int k = 1; k <= kNodes; ++k) {
        direct.push_back(node({1, 1, k}));
        batched.push_back(node({1, 2, k}));
    }
    ASSERT_GT(batched.back().value - batched.front().value, 1 << 16);
    std::mt19937 random(81u);
    std::vector<std::pair<std::size_t, int>> links;
    for (int element = 1; element <= 6000; ++element)
        for (int end = 0; end < 2; ++end)
            links.emplace_back(random() % 64 == 0 ? 5 : random() % kNodes, element);
    for (const auto& [k, element] : links)
        pg::NEWNEL(direct[k], Ptr(element));
    pg::begin_link_batch(links.size() / 2);
    for (const auto& [k, element] : links)
        pg::NEWNEL(batched[k], Ptr(element));
    pg::end_link_batch();
    for (std::size_t k = 0; k < direct.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "node " << k);
        ASSERT_EQ(ring_walk(batched[k], 0), ring_walk(direct[k], 0));
        ASSERT_EQ(ring_walk(batched[k], 1), ring_walk(direct[k], 1));
    }
    EXPECT_EQ(linked_elements(batched[5]), linked_elements(direct[5]));
}

// A routine that reads or changes a ring while links wait finds them there.
TEST_F(NodeTest, ARingReadDuringABatchFindsTheWaitingLinks)
{
    const Ptr n = node({1, 1, 1});
    pg::begin_link_batch();
    for (int element : {100, 200, 300})
        pg::NEWNEL(n, Ptr(element));
    pg::DELNEL(n, Ptr(100));
    pg::NEWNEL(n, Ptr(400));
    Ptr second;
    pg::GNODIP(n, 2, pg::lip::LinkedElement, second);
    EXPECT_EQ(second.value, 300);
    pg::NEWNEL(n, Ptr(500));
    pg::end_link_batch();
    EXPECT_EQ(linked_elements(n), (std::vector<std::int32_t>{200, 300, 400, 500}));
    EXPECT_EQ(ring_walk(n, 1), (std::vector<std::int32_t>{500, 400, 300, 200}));
}

// The windup may end a batch while a routine holds the administration
// directory current over the selected superelement: the links still go into
// the rings of the directory they were made in, and the administration
// directory stays current for the routine.
TEST_F(NodeTest, ABatchEndedWhileTheAdministrationDirectoryIsCurrentSplicesWhereItsLinksWereMade)
{
    // The fixture's directory stands for the administration directory; a
    // second one, selected, for the superelement.
    pg::state().unit = ModelFile::kUnit;
    pg::state().backup = -1;
    ASSERT_EQ(model_.directory(), pg::kAdministrationRecord);
    int ierr = 0;
    const int superelement = dorvel::NEWDIR(ModelFile::kUnit, -1, pg::kSuperelementDirectoryId, ierr);
    ASSERT_EQ(ierr, 0);
    ASSERT_EQ(pg::make_current(superelement), 0);
    pg::state().current_directory = superelement;
    pg::NTPNOD(ierr);
    ASSERT_EQ(ierr, 0);

    const Ptr n = node({1, 1, 1});
    pg::begin_link_batch();
    for (int element : {100, 200})
        pg::NEWNEL(n, Ptr(element));
    {
        pg::AdministrationScope admin("TEST");
        pg::end_link_batch();
        EXPECT_EQ(dorvel::current_directory_record(), pg::kAdministrationRecord);
    }
    EXPECT_EQ(dorvel::current_directory_record(), superelement);
    EXPECT_EQ(linked_elements(n), (std::vector<std::int32_t>{100, 200}));
    EXPECT_EQ(ring_walk(n, 1), (std::vector<std::int32_t>{200, 100}));
}

TEST_F(NodeTest, PointerAndIntegerItemsGoToTheirWords)
{
    const Ptr n = node({1, 1, 1}, {1.5f, -2, 3});
    struct Item {
        int lip;
        std::int32_t value;
    };
    for (const Item item : {Item{2, 11}, Item{3, 12}, Item{4, 13}, Item{124, 14}, Item{135, 15}, Item{136, 16}}) {
        pg::PNODIP(n, 0, item.lip, Ptr(item.value));
        Ptr back;
        pg::GNODIP(n, 0, item.lip, back);
        EXPECT_EQ(back, Ptr(item.value)) << item.lip;
    }
    for (int kind : {2, 3, 5, 6}) {
        pg::SNODIP(n, 0, pg::lip::load_head(kind), Ptr(kind));
        Ptr back;
        pg::GNODIP(n, 0, pg::lip::load_head(kind), back);
        EXPECT_EQ(back, Ptr(kind));
    }
    Xyz xyz{};
    pg::GNODXZ(n, xyz);
    EXPECT_EQ(xyz, (Xyz{1.5f, -2, 3}));

    pg::PNODID(n, pg::lidata::NodeTag, 54321);
    pg::PNODTG(n, 4, 9);  // keeps the coupling flag in digit 5 and digits 1 to 3
    std::int32_t tag = 0;
    pg::GNODID(n, pg::lidata::NodeTag, tag);
    EXPECT_EQ(tag, 59321);
    int digit = 0;
    pg::GNODTG(n, 5, digit);
    EXPECT_EQ(digit, 5);

    pg::PNODNO(n, 1);
    EXPECT_EQ(number_of(n), 1);
}

// A node's tag digits mark it for commands: setting them moves the
// superelement's change number but not its number beside tags, which every
// other change of a node moves, a tag set just before included.
TEST_F(NodeTest, OnlyTagsLeaveTheChangeNumberBesideTagsAlone)
{
    pg::state().unit = ModelFile::kUnit;  // the file of the directory made current
    const Ptr n = node({1, 1, 1});
    const Ptr other = node({1, 1, 2}, {1, 0, 0});
    struct Change {
        const char* what;
        std::function<void()> make;
        bool moves_beside_tags;
    };
    const Change changes[] = {
        {"a tag digit", [&] { pg::PNODTG(n, 2, 1); }, false},
        {"the tag word", [&] { pg::PNODID(n, pg::lidata::NodeTag, 12345); }, false},
        {"a boundary condition", [&] { pg::PNODIP(n, 0, pg::lip::Boundary, Ptr(7)); }, true},
        {"a tag, then the internal number",
         [&] {
             pg::PNODTG(other, 1, 1);
             pg::PNODNO(other, 1);
             pg::PNODNO(n, 2);
         },
         true},
        {"coordinates",
         [&] {
             pg::PNODXZ(other, {2, 0, 0});
         },
         true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::uint64_t all = pg::selection_changes();
        const std::uint64_t beside_tags = pg::selection_changes_beside_tags();
        change.make();
        EXPECT_NE(pg::selection_changes(), all);
        EXPECT_EQ(pg::selection_changes_beside_tags() != beside_tags, change.moves_beside_tags);
    }
}

TEST_F(NodeTest, ItemsARoutineDoesNotTakeStop)
{
    const Ptr n = node({1, 1, 1});
    pg::NEWNEL(n, Ptr(100));
    Ptr p;
    std::int32_t value = 0;
    int digit = 0;
    std::array<float, 2> pair{};
    struct Case {
        std::function<void()> call;
        const char* routine;
        const char* line;
    };
    const Case cases[] = {
        {[&] { pg::GNODIP(n, 0, 22, p); }, "GNODIP", "      ILLEGAL VALUE OF LIP    =         22"},
        {[&] { pg::GNODIP(n, 1, 2, p); }, "GNODIP", "      ILLEGAL VALUE OF LIP    =          2"},
        {[&] { pg::GNODIP(n, 2, 22, p); }, "GNODIP", "      DATA INSTANCE NOT FOUND"},
        {[&] { pg::SNODIP(n, -1, 22, p); }, "SNODIP", "      DATA INSTANCE NOT FOUND"},
        {[&] { pg::PNODIP(n, 0, 1, p); }, "PNODIP", "      ILLEGAL VALUE OF LIP    =          1"},
        {[&] { pg::PNODIP(n, 0, 52, p); }, "PNODIP", "      ILLEGAL VALUE OF LIP    =         52"},
        {[&] { pg::SNODIP(n, 0, 124, p); }, "SNODIP", "      ILLEGAL VALUE OF LIP    =        124"},
        {[&] { pg::GNODIP(n, 0, 120, p); }, "GNODIP", "      ILLEGAL VALUE OF LIP    =        120"},
        {[&] { pg::GNODID(n, 220, value); }, "GNODID", "      ILLEGAL VALUE OF LIDATA =        220"},
        {[&] { pg::PNODID(n, 201, 1); }, "PNODID", "      ILLEGAL VALUE OF LIDATA =        201"},
        {[&] { pg::GNODXD(n, 1, pair); }, "GNODXD", "      ILLEGAL VALUE OF IWHICH =          1"},
        {[&] { pg::PNODTG(n, 1, 10); }, "PNODTG", "      ILLEGAL VALUE OF ITAGN    =       10"},
        {[&] { pg::GNODTG(n, 6, digit); }, "GNODTG", "      ILLEGAL VALUE OF ITAGNO   =        6"},
        {[&] { pg::GNPTIP(n, 6, p); }, "GNPTIP", "      ILLEGAL VALUE OF LIP    =          6"},
        {[&] { pg::DELNEL(n, Ptr(999)); }, "DELNEL", "      ILLEGAL VALUE OF IPEL   =        999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto lines = seam_.expect_stop(c.call, c.routine);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.line);
    }
}

// --- The node-coordinate search --------------------------------------------------------

class CoordinateTest : public NodeTest {
protected:
    explicit CoordinateTest(int buffers = dorvel::kMinimumBuffers) : NodeTest(buffers) {}

    void moves_and_deletes();

    // Every node the search from `xyz` returns, stepping the cursor as a
    // caller does.
    static std::set<std::int32_t> search(const Xyz& xyz)
    {
        std::set<std::int32_t> found;
        Ptr n;
        float d = 0;
        std::int32_t key = 0, low = 0, high = 0, sequence = 0;
        for (pg::GIPNCO(xyz, n, d, key, low, high, sequence); !n.is_none();
             pg::GIPNCN(xyz, key, low, high, sequence, d, n)) {
            EXPECT_TRUE(found.insert(n.value).second) << "found twice: " << n.value;
            if (--sequence <= 0) {
                sequence = 0;
                --key;
            }
        }
        return found;
    }

    static float distance(const Xyz& a, const Xyz& b)
    {
        const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    std::set<std::int32_t> brute_force(const Xyz& xyz) const
    {
        std::set<std::int32_t> found;
        Ptr n;
        for (pg::GFSNOD(n); !n.is_none(); pg::GNXNOD(n, n)) {
            Xyz at{};
            pg::GNODXZ(n, at);
            if (distance(at, xyz) <= tolerance_)
                found.insert(n.value);
        }
        return found;
    }
};

TEST_F(CoordinateTest, FindsNodesWithinTheToleranceAndNoOthers)
{
    tolerance_ = 0.5f;
    pg::NODDST(1);
    const Ptr origin = node({1, 1, 1}, {0, 0, 0});
    const Ptr apart = node({1, 1, 2}, {0, 0.5f, 0});       // exactly one tolerance away
    const Ptr beyond = node({1, 1, 3}, {0, 0, 0.50005f});  // 1.0001 tolerances away
    EXPECT_EQ(search({0, 0, 0}), (std::set{origin.value, apart.value}));
    EXPECT_EQ(search({0, 0.5f, 0}), (std::set{origin.value, apart.value}));
    EXPECT_EQ(search({0, 0, 0.50005f}), (std::set{beyond.value}));

    // Near the reference point (31.4 t, 0, 0): key 0 and the range 0 to 1.
    Ptr n;
    float d = 0;
    std::int32_t key = 0, low = 0, high = 0, sequence = 0;
    pg::GIPNCO({31.4f * 0.5f + 0.1f, 0, 0}, n, d, key, low, high, sequence);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1);
    EXPECT_TRUE(n.is_none());
}

class SmallPoolCoordinateTest : public CoordinateTest {
protected:
    SmallPoolCoordinateTest() : CoordinateTest(3) {}
};

TEST_F(CoordinateTest, MatchesABruteForceScanAfterMovesAndDeletes) { moves_and_deletes(); }

TEST_F(SmallPoolCoordinateTest, MatchesABruteForceScanWithFewBuffers) { moves_and_deletes(); }

// Creations, moves and deletions with the tree kept in step, and with the
// flag off for a while; every search matches a brute-force scan.
void CoordinateTest::moves_and_deletes()
{
    tolerance_ = 0.25f;
    std::mt19937 random(99);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    auto point = [&] { return Xyz{coordinate(random), coordinate(random), coordinate(random)}; };
    std::vector<Ptr> nodes;
    std::int32_t external = 0;
    pg::NODDST(1);
    const int steps = support::iterations(500);
    for (int step = 0; step < steps; ++step) {
        if (step == steps / 3)
            pg::NODDST(0);  // changes now leave the tree behind ...
        if (step == steps / 2)
            pg::NODDST(1);  // ... and switching on brings it back in step
        const int what = static_cast<int>(random() % 6);
        if (nodes.size() < 20 || what < 3) {
            nodes.push_back(node({1, 1, ++external}, point()));
            // Some nodes share their place with another.
            if (what == 0)
                pg::PNODXZ(nodes.back(), [&] {
                    Xyz at{};
                    pg::GNODXZ(nodes[random() % nodes.size()], at);
                    return at;
                }());
        } else if (what == 3) {
            pg::PNODXZ(nodes[random() % nodes.size()], point());
        } else if (what == 4) {
            const std::size_t k = random() % nodes.size();
            int ierr = 0;
            pg::DELNOD(nodes[k], ierr);
            ASSERT_EQ(ierr, 0);
            nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(k));
        } else {
            Xyz at = point();
            if (random() % 2 == 0)
                pg::GNODXZ(nodes[random() % nodes.size()], at);
            ASSERT_EQ(search(at), brute_force(at)) << "step " << step;
        }
    }
}

TEST_F(CoordinateTest, AToleranceOfZeroMatchesCoincidentNodesOnly)
{
    tolerance_ = 0.0f;
    pg::NODDST(1);
    const Ptr a = node({1, 1, 1}, {1, 2, 3});
    const Ptr b = node({1, 1, 2}, {1, 2, 3});
    node({1, 1, 3}, {1, 2, 3.0001f});
    EXPECT_EQ(search({1, 2, 3}), (std::set{a.value, b.value}));
}

TEST_F(CoordinateTest, FarCoordinatesShareTheHighestKey)
{
    tolerance_ = 1.0e-3f;
    pg::NODDST(1);
    const Ptr a = node({1, 1, 1}, {1.0e9f, 0, 0});
    const Ptr b = node({1, 1, 2}, {0, -1.0e9f, 0});
    Ptr n;
    float d = 0;
    std::int32_t key = 0, low = 0, high = 0, sequence = 0;
    pg::GIPNCO({1.0e9f, 0, 0}, n, d, key, low, high, sequence);
    EXPECT_EQ(high, pg::kCoordinateKeyMax);
    EXPECT_EQ(n, a);
    EXPECT_EQ(search({0, -1.0e9f, 0}), (std::set{b.value}));
}

// A changed tolerance keys the nodes differently: the tree is rebuilt
// before the next search.
TEST_F(CoordinateTest, AChangedToleranceRebuildsTheTree)
{
    tolerance_ = 0.1f;
    pg::NODDST(1);
    const Ptr a = node({1, 1, 1}, {5, 5, 5});
    tolerance_ = 2.0f;
    const Ptr b = node({1, 1, 2}, {5, 6, 5});
    EXPECT_EQ(search({5, 5.5f, 5}), (std::set{a.value, b.value}));
    int ierr = 0;
    pg::DELNOD(a, ierr);
    EXPECT_EQ(search({5, 5.5f, 5}), (std::set{b.value}));
}

// A node whose coordinates were changed behind the tree's back is still
// taken out of the tree when it is deleted: the search at its coordinates
// misses it, and the whole tree is searched instead.
TEST_F(CoordinateTest, DeletionFindsAnEntryThatIsNotWhereItsKeySays)
{
    tolerance_ = 0.1f;
    pg::NODDST(1);
    const Ptr moved = node({1, 1, 1}, {1, 1, 1});
    const Ptr kept = node({1, 1, 2}, {1, 1, 1});
    int index = 0, length = 0;
    dorvel::BUFDAT(pg::number(DataType::Node), moved.value, index, length);
    dorvel::PUREVA(index, pg::layout::node::X, length, 50.0f);
    int ierr = 0;
    pg::DELNOD(moved, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(search({1, 1, 1}), (std::set{kept.value}));
}

TEST_F(NodeTest, DistanceSearchNeedsItsProgramSwitch)
{
    pg::SPGSWT("RT5823");
    const auto lines = seam_.expect_stop([] { pg::NODDST(1); }, "NODDST");
    EXPECT_EQ(lines, (std::vector<std::string>{"      Distance generating not possible.",
                                               "       Switch for this program not set."}));
}

}  // namespace

// --- The in-memory index against the tree search -----------------------------------------

// One step of a search: what the routine handed back and where it left the
// cursor.
struct Step {
    std::int32_t node = 0;
    float distance = 0;
    std::int32_t key = 0;
    std::int32_t sequence = 0;
    bool operator==(const Step&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Step& s)
{
    return out << "(node " << s.node << ", d " << s.distance << ", key " << s.key << ", seq " << s.sequence << ")";
}

class IndexedSearchTest : public CoordinateTest {
protected:
    // The whole search from xyz, each node with its cursor, then the cursor
    // where the search ended.
    static std::vector<Step> walk(const Xyz& xyz)
    {
        std::vector<Step> steps;
        Ptr n;
        float d = -1;
        std::int32_t key = 0, low = 0, high = 0, sequence = 0;
        pg::GIPNCO(xyz, n, d, key, low, high, sequence);
        for (; !n.is_none(); pg::GIPNCN(xyz, key, low, high, sequence, d, n)) {
            steps.push_back({n.value, d, key, sequence});
            if (--sequence <= 0) {
                sequence = 0;
                --key;
            }
        }
        steps.push_back({-1, 0, key, sequence});
        return steps;
    }

    // One continuation from a cursor a caller chose.
    static Step resume(const Xyz& xyz, std::int32_t key, std::int32_t low, std::int32_t sequence)
    {
        Ptr n;
        float d = -1;
        pg::GIPNCN(xyz, key, low, key, sequence, d, n);
        return {n.value, n.is_none() ? 0 : d, key, sequence};
    }

    // Runs a search with the index set aside, so that the tree answers it.
    template <class F>
    auto by_tree(F&& search)
    {
        auto& tree = pg::state().coordinate_trees.at(pg::state().current_directory);
        EXPECT_TRUE(tree.index.has_value());
        auto index = std::move(tree.index);
        tree.index.reset();
        auto result = search();
        tree.index = std::move(index);
        return result;
    }

    void same_answers(const Xyz& xyz)
    {
        const auto indexed = walk(xyz);
        ASSERT_EQ(indexed, by_tree([&] { return walk(xyz); })) << "at " << xyz[0] << " " << xyz[1] << " " << xyz[2];
        // Cursors a caller may set: in the middle of a key's entries, past
        // its highest sequence, and below the range.
        for (const Step& s : indexed) {
            for (const std::int32_t sequence : {s.sequence - 1, s.sequence + 3, 0, -2}) {
                const std::int32_t low = s.key - 2;
                ASSERT_EQ(resume(xyz, s.key, low, sequence), by_tree([&] { return resume(xyz, s.key, low, sequence); }));
            }
        }
    }

    void every_node_and_some_points(const std::vector<Ptr>& nodes, std::mt19937& random)
    {
        for (const Ptr n : nodes) {
            Xyz at{};
            pg::GNODXZ(n, at);
            same_answers(at);
            if (HasFatalFailure())
                return;
            at[random() % 3] += tolerance_ * (random() % 2 == 0 ? 1.0f : 0.5f);
            same_answers(at);
            if (HasFatalFailure())
                return;
        }
    }

    // Random nodes on a coarse lattice (so that many lie exactly one
    // tolerance apart or on one place), some on a sphere round the reference
    // point (so that they share a key), moved and deleted at random.
    void run(float tolerance, unsigned seed)
    {
        tolerance_ = tolerance;
        const float t = tolerance > 0 ? tolerance : 0.5f;
        pg::NODDST(1);
        std::mt19937 random(seed);
        const auto lattice = [&] {
            return Xyz{t * static_cast<float>(random() % 6), t * static_cast<float>(random() % 6),
                       t * static_cast<float>(random() % 3)};
        };
        const auto sphere = [&] {
            const float reference = 31.4f * std::max(tolerance, pg::kCoordinateKeyFloor);
            const float a = 0.1f * static_cast<float>(random() % 60);
            return Xyz{reference + 7 * t * std::cos(a), 7 * t * std::sin(a), 0.0f};
        };
        std::vector<Ptr> nodes;
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 60; ++i)
                nodes.push_back(node({1, 1, ++external_}, random() % 3 == 0 ? sphere() : lattice()));
            for (int i = 0; i < 25; ++i)
                pg::PNODXZ(nodes[random() % nodes.size()], random() % 2 == 0 ? sphere() : lattice());
            for (int i = 0; i < 20; ++i) {
                const std::size_t k = random() % nodes.size();
                int ierr = 0;
                pg::DELNOD(nodes[k], ierr);
                ASSERT_EQ(ierr, 0);
                nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(k));
            }
            SCOPED_TRACE(testing::Message() << "round " << round);
            every_node_and_some_points(nodes, random);
            if (HasFatalFailure())
                return;
        }
        // Built anew from the nodes, the sequences start again from 1.
        pg::BLDNBT();
        every_node_and_some_points(nodes, random);
    }

    std::int32_t external_ = 0;
};

TEST_F(IndexedSearchTest, GivesTheTreeSearchesAnswersInItsOrder)
{
    for (const float tolerance : {0.5f, 0.0f, 3.0e-7f}) {
        SCOPED_TRACE(testing::Message() << "tolerance " << tolerance);
        run(tolerance, 30u);
        if (HasFatalFailure())
            return;
    }
}
