/*
 * Drives the insert, read, step, remove and clear routines of a tree with composite keys and
 * compares the results with raw node words, worked values or a std::map given the same operations.
 * The fixture holds one root, and make has to run before the other helpers because it sets both
 * that root and the key length from which they work out offsets. check descends through the child
 * pointers and then follows the node list, so each structure is tested against the other, while
 * walk sees only what NXTBTR returns. Two tests go beneath the tree routines, altering node words
 * or filling the directory, to provoke a stop or a failed split.
 */
#include "datamodel/pg.h"
#include "store/dorvel.h"

#include "tests/datamodel/model_fixture.h"
#include "tests/datamodel/stops.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
using Key = std::vector<std::int32_t>;
namespace bt = pg::layout::btree;

constexpr DataType kType = DataType::CompositeBtree;

// The words are copied out of the buffer, so other nodes can be read meanwhile; after an insertion
// or removal the copy is stale and must be fetched again.
std::vector<std::int32_t> node_words(Ptr node)
{
    int index = 0, length = 0;
    dorvel::BUFDAT(pg::number(kType), node.value, index, length);
    std::vector<std::int32_t> words(static_cast<std::size_t>(length));
    dorvel::GEINAR(index, 0, length, words, length);
    return words;
}

// An entry as the tests see it: key, sequence, one integer and one real.
struct Entry {
    std::int32_t integer;
    float real;
    // Reals are compared exactly, which works because the workload only expects a stored float to
    // come back unchanged.
    bool operator==(const Entry&) const = default;
};
using Reference = std::map<std::pair<Key, std::int32_t>, Entry>;

class BtreeTest : public ::testing::Test {
protected:
    explicit BtreeTest(int buffers = dorvel::kMinimumBuffers) : model_(buffers) {}

    void random_workload();

    void make(int k, int a = 1, int b = 1)
    {
        k_ = k;
        pg::NTPBTR(kType);
        pg::NEWBTR(kType, root_, k, a, b);
        // A failed ASSERT leaves only make, not the test that called it.
        ASSERT_FALSE(root_.is_none());
    }

    // The caller gives no sequence; the tree chooses it. One integer and one real are passed
    // whatever a and b were, even for the tree that ClearingDeletesEveryNodeButTheRoot makes with
    // b = 0.
    void put(const Key& key, Entry e = {0, 0})
    {
        pg::PUTBTR(kType, root_, key, std::span(&e.integer, 1), std::span(&e.real, 1));
    }

    // Every entry in the tree's order, by NXTBTR from below the first key.
    std::vector<std::pair<Key, std::int32_t>> walk() const
    {
        std::vector<std::pair<Key, std::int32_t>> out;
        // The start must lie below every entry: the lowest key is paired with -2, the mode that
        // CMPBTR places before the entries of an equal key.
        Key key(static_cast<std::size_t>(k_), INT_MIN);
        std::int32_t sequence = -2;
        for (;;) {
            Key next(static_cast<std::size_t>(k_));
            int found = 0;
            // sequence goes in as that of the entry stepped from and comes back as that of the
            // entry found. key therefore has to move on to next before the following call, or the
            // pair would name no entry.
            pg::NXTBTR(kType, root_, key, sequence, next, found);
            if (found == 0)
                return out;
            out.emplace_back(next, sequence);
            key = next;
        }
    }

    // Checks the whole tree: levels fall by one per step down, counts are
    // within a node, each separator is at most the first entry below it and
    // above the entries of the child before, every node but the root is on
    // the node list exactly once. Returns the number of entries.
    int check() const
    {
        // Neither set holds the root: check_node records only children, and the list is read from
        // the root's Next onwards.
        std::set<std::int32_t> reachable;
        const int entries = check_node(root_, 0, nullptr, nullptr, reachable);
        std::set<std::int32_t> listed;
        for (std::int32_t p = node_words(root_)[bt::Next]; p != -1; p = node_words(Ptr(p))[bt::Next])
            EXPECT_TRUE(listed.insert(p).second) << "node listed twice: " << p;
        EXPECT_EQ(listed, reachable);
        // The extra one is the root. A node that was dropped from both the tree and the list but
        // never deleted shows up here.
        EXPECT_EQ(ModelFile::live(kType), static_cast<int>(reachable.size()) + 1);
        return entries;
    }

    // low is inclusive and high exclusive, both over key and sequence; a null pointer means no
    // bound on that side. The result counts leaf entries only, since entries higher up are
    // separators.
    int check_node(Ptr node, int level, const Key* low, const Key* high, std::set<std::int32_t>& reachable) const
    {
        const std::vector<std::int32_t> w = node_words(node);
        const int n = w[bt::Entries];
        // Level 0 is passed for the root, whose height is not known beforehand; below it the level
        // must match exactly.
        EXPECT_TRUE(level == 0 || w[bt::Level] == level);
        EXPECT_LE(n, bt::Capacity);
        EXPECT_TRUE(n > 0 || node == root_) << "an empty node is left";
        const int a = w[bt::IntegerWords], b = w[bt::RealWords];
        const bool leaf = w[bt::Level] == 1;
        // A leaf entry is key, sequence, integers and reals; higher up it is key, sequence and
        // child pointer. With k, a and b all 1 that is 4 words in a leaf and 3 above.
        const int words = leaf ? k_ + 1 + a + b : k_ + 2;
        // Entries count from 1. The sequence is taken as a last key word, so comparing the vectors
        // orders equal keys by sequence as well.
        auto key_at = [&](int p) {
            const auto at = w.begin() + bt::FirstEntry + (p - 1) * words;
            return Key(at, at + k_ + 1);  // key and sequence
        };
        for (int p = 1; p <= n; ++p) {
            const Key entry = key_at(p);
            if (p > 1) {
                EXPECT_LT(key_at(p - 1), entry) << "entries out of order";
            }
            if (low != nullptr) {
                EXPECT_LE(*low, entry);
            }
            if (high != nullptr) {
                EXPECT_LT(entry, *high);
            }
        }
        if (leaf)
            return n;
        int total = 0;
        for (int p = 1; p <= n; ++p) {
            const Ptr child(w[static_cast<std::size_t>(bt::FirstEntry + (p - 1) * words + k_ + 1)]);
            // A failed insert means that two entries lead to the same node.
            EXPECT_TRUE(reachable.insert(child.value).second);
            const Key separator = key_at(p);
            const Key next = p < n ? key_at(p + 1) : Key{};
            // The first child inherits the bound from above, because its separator may be the
            // kBtreeFirstSeparator filler and no real key. After the split tested below, the lower
            // leaf gets high = (120, 1) and the upper one low = (120, 1), which its first entry
            // equals.
            total += check_node(child, w[bt::Level] - 1, p > 1 ? &separator : low, p < n ? &next : high, reachable);
        }
        return total;
    }

    // Declared ahead of model_, so it is constructed first and destroyed last.
    StopSeam seam_;
    ModelFile model_;
    Ptr root_;
    // Words in a key without the sequence. It must match the k the root was made with, as walk and
    // check_node size keys and entries by it.
    int k_ = 1;
};

// The result is the sign of the search key against the entry: {4, 100} gives -1 because 4 < 5
// decides before 100 meets -2. With equal keys a positive mode is compared as a sequence, so 4
// against 3 gives 1.
TEST(CmpbtrTest, KeysDecideFirstThenTheModeAgainstTheSequence)
{
    const std::int32_t entry[] = {5, -2, 3};  // key (5, -2), sequence 3
    struct Case {
        std::int32_t k0, k1, mode;
        int result;
    };
    // clang-format off
    const Case cases[] = {
        {4, 100, 0, -1}, {6, -100, 0, 1}, {5, -3, 0, -1}, {5, -1, -2, 1},  // keys differ
        {5, -2, 0, 0},   {5, -2, -1, 1},  {5, -2, -2, -1},                 // any, after, before
        {5, -2, 3, 0},   {5, -2, 4, 1},   {5, -2, 2, -1},                  // exact sequence
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::int32_t key[] = {c.k0, c.k1};
        EXPECT_EQ(pg::CMPBTR(key, c.mode, entry), c.result) << c.k0 << "," << c.k1 << " mode " << c.mode;
    }
}

TEST_F(BtreeTest, TheTwentyThirdEntrySplitsTheRootIntoTwoLeavesUnderIt)
{
    make(1);
    for (int i = 1; i <= 22; ++i)
        put({10 * i});
    std::vector<std::int32_t> w = node_words(root_);
    EXPECT_EQ(w[bt::Level], 1);
    EXPECT_EQ(w[bt::Entries], 22);

    put({5});  // lands in the lower leaf
    // root_ stays valid through a split: the entries move to nodes below it and the root itself
    // rises to level 2.
    w = node_words(root_);
    EXPECT_EQ(w[bt::Level], 2);
    ASSERT_EQ(w[bt::Entries], 2);
    const int words = 1 + 2;
    // The first separator carries the constant in its key and sequence words, not the lower leaf's
    // first entry (5, 1).
    EXPECT_EQ(w[bt::FirstEntry], pg::kBtreeFirstSeparator);
    EXPECT_EQ(w[bt::FirstEntry + 1], pg::kBtreeFirstSeparator);
    EXPECT_EQ(w[bt::FirstEntry + words], 120);  // first key of the upper half
    EXPECT_EQ(w[bt::FirstEntry + words + 1], 1);
    const Ptr lower(w[bt::FirstEntry + 2]);
    const Ptr upper(w[bt::FirstEntry + words + 2]);
    // 5 and 10 to 110 make twelve entries, 120 to 220 make eleven.
    EXPECT_EQ(node_words(lower)[bt::Entries], 12);
    EXPECT_EQ(node_words(upper)[bt::Entries], 11);
    // The node list runs root, lower, upper.
    EXPECT_EQ(w[bt::Next], lower.value);
    EXPECT_EQ(node_words(lower)[bt::Next], upper.value);
    EXPECT_EQ(node_words(upper)[bt::Previous], lower.value);
    EXPECT_EQ(check(), 23);
}

TEST_F(BtreeTest, EqualKeysTakeSequencesInInsertionOrder)
{
    make(2);
    const Key key = {7, -7};
    for (int i = 1; i <= 3; ++i)
        put(key, {100 + i, 0.5f * static_cast<float>(i)});
    std::int32_t sequence = 0;
    std::int32_t integer = 0;
    float real = 0;
    int found = 0;
    // Sequence 0 asks for the last entry of the key, and the variable comes back holding the
    // sequence found.
    pg::GETBTR(kType, root_, key, sequence, std::span(&integer, 1), std::span(&real, 1), found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(integer, 103);
    EXPECT_EQ(real, 1.5f);
    sequence = 2;
    pg::GETBTR(kType, root_, key, sequence, std::span(&integer, 1), std::span(&real, 1), found);
    EXPECT_EQ(integer, 102);

    // Starts at 9 so that the 0 expected below must have been written by PNWBTR, which refuses a
    // key that is already there.
    int entered = 9;
    const std::int32_t none = 0;
    const float no_real = 0;
    pg::PNWBTR(kType, root_, key, std::span(&none, 1), std::span(&no_real, 1), entered);
    EXPECT_EQ(entered, 0);
    pg::PNWBTR(kType, root_, Key{7, -6}, std::span(&none, 1), std::span(&no_real, 1), entered);
    EXPECT_EQ(entered, 1);

    // Removing the middle one leaves a gap; the next equal key follows the last.
    int removed = 0;
    // Success is reported as -1 and a missing entry as 0, unlike found and entered, which use 1.
    pg::RMVBTR(kType, root_, key, 2, removed);
    EXPECT_EQ(removed, -1);
    pg::RMVBTR(kType, root_, key, 2, removed);
    EXPECT_EQ(removed, 0);
    put(key);
    using E = std::pair<Key, std::int32_t>;
    EXPECT_EQ(walk(), (std::vector<E>{{key, 1}, {key, 3}, {key, 4}, {Key{7, -6}, 1}}));
}

class SmallPoolBtreeTest : public BtreeTest {
protected:
    // The generator is seeded by shape alone, so both fixtures run the same operations and a
    // failure here only points to the buffer count.
    SmallPoolBtreeTest() : BtreeTest(3) {}
};

TEST_F(BtreeTest, MatchesAMapUnderRandomWorkloads) { random_workload(); }

TEST_F(SmallPoolBtreeTest, MatchesAMapUnderRandomWorkloadsWithFewBuffers) { random_workload(); }

// Random insertions (equal keys among them), removals and reads against a
// map, with the tree checked whole and walked in order from time to time,
// the file saved and reopened once, and the tree emptied at the end.
void BtreeTest::random_workload()
{
    struct Shape {
        int k;
        // Sets how often keys repeat: 3 gives the words -1, 0 and 1 and long runs of equal keys,
        // while 1000000 makes repeats rare.
        int range;
    };
    for (const Shape shape : {Shape{1, 3}, Shape{1, 60}, Shape{2, 5}, Shape{1, 1000000}}) {
        SCOPED_TRACE(testing::Message() << "k " << shape.k << ", keys " << shape.range);
        make(shape.k);
        std::mt19937 random(static_cast<unsigned>(shape.k * 7919 + shape.range));
        auto any_key = [&] {
            Key key(static_cast<std::size_t>(shape.k));
            for (std::int32_t& word : key)
                word = static_cast<std::int32_t>(random() % static_cast<unsigned>(shape.range)) - shape.range / 2;
            return key;
        };
        // The pair orders by key and then by sequence, so iterating the map gives the order
        // expected of walk.
        Reference reference;
        // Starts at the key's lowest possible sequence and runs to its last entry; end() means the
        // key is absent.
        auto last_of = [&](const Key& key) {
            auto it = reference.lower_bound({key, INT_MIN});
            auto last = reference.end();
            for (; it != reference.end() && it->first.first == key; ++it)
                last = it;
            return last;
        };
        // A multiple of 12, so steps / 4 divides evenly and is not zero as long as iterations
        // returns at least 1.
        const int steps = 12 * support::iterations(500);
        for (int step = 0; step < steps; ++step) {
            const Key key = any_key();
            const int what = static_cast<int>(random() % 10);
            // Below 30 entries every draw becomes an insertion, so the tree fills up before
            // removals and reads begin.
            if (what < 5 || reference.size() < 30) {
                const Entry e{static_cast<std::int32_t>(random()), static_cast<float>(step)};
                const auto last = last_of(key);
                // The new sequence is one above the last of that key. A gap lower down stays open,
                // but a removed last number is given again: 1, 2, 3 without 3 leads to 3.
                const std::int32_t next = last == reference.end() ? 1 : last->first.second + 1;
                if (what == 4) {
                    int entered = 0;
                    pg::PNWBTR(kType, root_, key, std::span(&e.integer, 1), std::span(&e.real, 1), entered);
                    ASSERT_EQ(entered, last == reference.end() ? 1 : 0);
                    if (entered == 1)
                        reference[{key, 1}] = e;
                } else {
                    put(key, e);
                    reference[{key, next}] = e;
                }
            } else if (what < 8) {
                const std::int32_t sequence = random() % 3 == 0 ? 0 : 1 + random() % 4;
                int removed = 0;
                pg::RMVBTR(kType, root_, key, sequence, removed);
                // The map has not changed yet, so last_of still names the entry that the tree
                // should just have removed.
                const auto gone = sequence == 0 ? last_of(key) : reference.find({key, sequence});
                ASSERT_EQ(removed, gone == reference.end() ? 0 : -1);
                if (gone != reference.end())
                    reference.erase(gone);
            } else {
                std::int32_t sequence = 0;
                Entry e{0, 0};
                int found = 0;
                pg::GETBTR(kType, root_, key, sequence, std::span(&e.integer, 1), std::span(&e.real, 1), found);
                const auto last = last_of(key);
                ASSERT_EQ(found, last == reference.end() ? 0 : 1);
                if (found == 1) {
                    EXPECT_EQ(sequence, last->first.second);
                    EXPECT_EQ(e, last->second);
                }
            }
            if (step % (steps / 4) == 0 || step == steps - 1) {
                ASSERT_EQ(check(), static_cast<int>(reference.size()));
                std::vector<std::pair<Key, std::int32_t>> expected;
                for (const auto& [at, e] : reference)
                    expected.push_back(at);
                ASSERT_EQ(walk(), expected);
            }
            // steps / 2 is also a multiple of steps / 4, so the tree was checked just before the
            // file is reopened. root_ is used on as it is, but NTPBTR has to be called again.
            if (step == steps / 2) {
                model_.reopen();
                pg::NTPBTR(kType);
            }
        }
        // Emptied entry by entry, the root is left as an empty leaf.
        while (!reference.empty()) {
            const auto first = reference.begin();
            // The key passed refers into the map, so the map's entry may be erased only after the
            // call.
            pg::DELBTR(kType, root_, first->first.first, first->first.second);
            reference.erase(first);
        }
        const std::vector<std::int32_t> w = node_words(root_);
        EXPECT_EQ(w[bt::Level], 1);
        EXPECT_EQ(w[bt::Entries], 0);
        EXPECT_EQ(check(), 0);
        pg::KILBTR(kType, root_);
        // The next shape makes its tree in the same file, and check counts the live nodes of the
        // type, so none may remain.
        EXPECT_EQ(ModelFile::live(kType), 0);
    }
}

TEST_F(BtreeTest, ClearingDeletesEveryNodeButTheRoot)
{
    make(1, 1, 0);
    // 7919 shares no factor with 2000, so each key from 0 to 1999 is inserted exactly once, in
    // scattered order.
    for (int i = 0; i < 2000; ++i)
        put({(i * 7919) % 2000});
    // A leaf holds 22 entries at most, so 2000 need at least 91 leaves, more than a single root
    // can point to; hence at least three levels.
    EXPECT_GT(ModelFile::live(kType), 50);
    EXPECT_GE(node_words(root_)[bt::Level], 3);
    pg::CLRBTR(kType, root_);
    EXPECT_EQ(ModelFile::live(kType), 1);
    EXPECT_EQ(check(), 0);
    put({4});
    EXPECT_EQ(walk().size(), 1u);
}

// Damage a file could hold in a tree of two leaves, each making a step of
// the walk from entry to entry lead back or stand still, where the walk
// would come round to the same entries for ever: it stops instead.
TEST_F(BtreeTest, AStepThatWouldGoBackOrStandStillStopsTheWalk)
{
    constexpr int kEntryWords = 4;  // key, sequence, one integer, one real
    struct Case {
        const char* damage;
        std::int32_t lower_last_sequence;  // unchanged when 1
        std::int32_t upper_first_key;      // 0: the lower leaf's last key
        std::int32_t upper_first_sequence;
    };
    const Case cases[] = {
        {"the upper leaf's first key below the lower leaf's keys", 1, 5, 1},
        {"the last entry of the lower leaf and the first of the upper one the same key, sequence 0", 0, 0, 0},
    };
    make(1, 1, 1);
    for (int i = 1; i <= 23; ++i)
        put({10 * i});
    const std::vector<std::int32_t> w = node_words(root_);
    ASSERT_EQ(w[bt::Level], 2);
    const Ptr lower(w[bt::FirstEntry + 2]);
    const Ptr upper(w[bt::FirstEntry + (1 + 2) + 2]);
    const std::vector<std::int32_t> lower_words = node_words(lower);
    const std::vector<std::int32_t> upper_words = node_words(upper);
    // Index of the key word of the lower leaf's last entry; with one key word its sequence is at
    // last + 1.
    const int last = bt::FirstEntry + (lower_words[bt::Entries] - 1) * kEntryWords;
    // Writes one word directly into the stored node, past the tree routines, so damage can be both
    // made and undone with it.
    const auto poke = [](Ptr node, int word, std::int32_t value) {
        int index = 0, length = 0;
        dorvel::BUFDAT(pg::number(kType), node.value, index, length);
        dorvel::PUINVA(index, word, length, value);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        poke(lower, last + 1, c.lower_last_sequence);
        poke(upper, bt::FirstEntry, c.upper_first_key != 0 ? c.upper_first_key : lower_words[last]);
        poke(upper, bt::FirstEntry + 1, c.upper_first_sequence);
        // walk has no step limit of its own, so if NXTBTR did not stop, this would hang instead of
        // failing.
        const auto lines = seam_.expect_stop([this] { walk(); }, "NXTBTR");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.front().find("BTNODE"), std::string::npos) << lines.front();
        // The saved words go back so that the next case starts from an intact tree; the full walk
        // confirms it.
        poke(lower, last + 1, lower_words[last + 1]);
        poke(upper, bt::FirstEntry, upper_words[bt::FirstEntry]);
        poke(upper, bt::FirstEntry + 1, upper_words[bt::FirstEntry + 1]);
        EXPECT_EQ(walk().size(), 23u);
    }
}

// With the directory full and the nodes' record used up, a split cannot
// make its nodes: the insertion is dropped, and the tree is as it was.
TEST_F(BtreeTest, ASplitTheStoreCannotMakeLeavesTheTreeAsItWas)
{
    make(1);
    for (int i = 1; i <= 22; ++i)
        put({i});
    int ierr = 0;
    for (int type = 2000; ierr == 0; ++type)
        dorvel::NEWTYP(type, 2, 1, 1, 0, 0, 0, 0, ierr);
    ASSERT_EQ(ierr, dorvel::kDirectoryOverflow);
    // Reset because the loop below runs only while ierr is 0.
    ierr = 0;
    std::vector<int> fillers;
    while (ierr == 0)
        fillers.push_back(dorvel::NEWDAT(pg::number(kType), bt::node_size(1, 1, 1), ierr));
    ASSERT_EQ(ierr, dorvel::kDirectoryOverflow);
    // The call that failed was pushed as well, and its result is no datum to delete.
    fillers.pop_back();

    put({100});  // the root split needs two nodes
    EXPECT_EQ(node_words(root_)[bt::Level], 1);
    EXPECT_EQ(walk().size(), 22u);

    // One node to spare: a root split still fails, and gives back what it made.
    dorvel::DELDAT(pg::number(kType), fillers.back());
    // The datum just deleted leaves room for one node, so the first creation can succeed and the
    // second fails.
    fillers.pop_back();
    put({100});
    EXPECT_EQ(walk().size(), 22u);
    // check counts live data of this type, so the fillers must go first. After that, a node left
    // behind by the failed split would break the count.
    for (int filler : fillers)
        dorvel::DELDAT(pg::number(kType), filler);
    EXPECT_EQ(check(), 22);
}

}  // namespace
