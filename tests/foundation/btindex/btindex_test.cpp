/*
 * Checks the ordered tree index through its public calls, from single-rule cases to a random run
 * against a std::map and a tree of thousands of entries. A tree is known by an integer handle that
 * IBTNEW sets and IBTDEL returns to 0; entries are ordered by key words and then by a sequence
 * number that tells duplicates apart. The fixture resets the shared foundation state around each
 * test and turns a program exit into an exception. Most checks insert or remove entries and then
 * compare a full scan with the expected list, so order, numbering and data are tested together.
 */
#include "foundation/btindex/btindex.h"
#include "foundation/memory/hosper.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "tests/support/iterations.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

using Key = std::array<std::int32_t, 2>;

class BtindexTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The reset comes first so that the exit mode and the message setup below apply to fresh
        // state. Without the exit mode, the stop provoked by the failed split would end the test
        // program instead of reaching its catch.
        support::reset_foundation();
        jurvak::throw_on_exit_for_tests(true);
        int nstars = 5;
        int mstaru = 4;
        zantip::ZANTIP(0, nstars, mstaru);  // no log unit
    }
    void TearDown() override { support::reset_foundation(); }

    // Every entry in scan order: key words, sequence, first data word.
    static std::vector<std::tuple<Key, int, int>> scan(int tree)
    {
        std::vector<std::tuple<Key, int, int>> entries;
        Key key{};
        int sequence = 0;
        std::array<std::int32_t, 1> data{};
        int found = 0;
        btindex::IBTFST(tree, key, sequence, data, found);
        while (found == 1) {
            entries.emplace_back(key, sequence, data[0]);
            // The key and sequence just returned are the position to go on from, so they must be
            // passed back unchanged. Setting sequence to 0 here would skip the remaining
            // duplicates of the key.
            btindex::IBTNXT(tree, key, sequence, data, found);
        }
        return entries;
    }

    static int insert(int tree, Key key, int value)
    {
        const std::array<std::int32_t, 1> data{value};
        // Starts at a value that is neither 1 (inserted) nor 0 (refused), so a call that leaves
        // the flag unset fails the callers' checks.
        int flag = -1;
        btindex::IBTINS(tree, key, data, flag);
        return flag;
    }
};

TEST_F(BtindexTest, DuplicatesAreNumberedAndFoundByAnyOrExactSequence)
{
    int tree = 0;
    btindex::IBTNEW(tree, 2, 1, 0, 0, 0);
    ASSERT_NE(tree, 0);
    // The three entries get sequences 1, 2 and 3 in insertion order. A look-up for any sequence
    // therefore yields 3 with data 30, the latest one, and stepping on from sequence 1 yields 2
    // with data 20.
    for (int v : {10, 20, 30})
        EXPECT_EQ(insert(tree, {7, 7}, v), 1);
    insert(tree, {7, 8}, 99);

    std::array<std::int32_t, 1> data{};
    int found = 0;
    int sequence = -5;  // negative means any and is set to 0 first
    btindex::IBTGET(tree, Key{7, 7}, sequence, data, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(data[0], 30);

    Key key{7, 7};
    sequence = 1;
    btindex::IBTNXT(tree, key, sequence, data, found);
    EXPECT_EQ(std::make_tuple(found, key, sequence, data[0]), std::make_tuple(1, Key{7, 7}, 2, 20));
    sequence = 0;  // skips every entry of the key
    btindex::IBTNXT(tree, key, sequence, data, found);
    EXPECT_EQ(std::make_tuple(found, key, sequence, data[0]), std::make_tuple(1, Key{7, 8}, 1, 99));
}

TEST_F(BtindexTest, UniqueTreeRefusesASecondInsertAndKeepsTheFirstData)
{
    int tree = 0;
    btindex::IBTNEW(tree, 2, 1, 1, 0, 0);
    EXPECT_EQ(insert(tree, {1, 2}, 5), 1);
    EXPECT_EQ(insert(tree, {1, 2}, 6), 0);
    EXPECT_EQ(scan(tree), (std::vector<std::tuple<Key, int, int>>{{Key{1, 2}, 1, 5}}));
}

TEST_F(BtindexTest, SentinelKeysAreNotReturnedByTheFirstEntry)
{
    int tree = 0;
    btindex::IBTNEW(tree, 2, 1, 0, 0, 0);
    insert(tree, {-2147483647, -2147483647}, 1);
    // Written as a subtraction because 2147483648 does not fit an int. This key sorts below the
    // one before it, and the scan is expected to begin strictly after {-2147483647, -2147483647};
    // the third key, one higher in its second word, is the first returned.
    insert(tree, {-2147483647 - 1, 5}, 2);
    insert(tree, {-2147483647, -2147483646}, 3);
    EXPECT_EQ(scan(tree), (std::vector<std::tuple<Key, int, int>>{{Key{-2147483647, -2147483646}, 1, 3}}));
}

TEST_F(BtindexTest, RemovingEverythingLeavesAnEmptyTreeAndMissingEntriesChangeNothing)
{
    int tree = 0;
    btindex::IBTNEW(tree, 2, 1, 0, 0, 0);
    // The second key word is i itself, so no key repeats and each entry has sequence 1. That is
    // why removing {3, 3} with sequence 2 must find nothing.
    for (int i = 0; i < 200; ++i)
        insert(tree, {i % 7, i}, i);
    const auto before = scan(tree);
    btindex::IBTREM(tree, Key{3, 1000}, 0);  // not there
    btindex::IBTREM(tree, Key{3, 3}, 2);     // key there, sequence not
    EXPECT_EQ(scan(tree), before);
    for (const auto& [key, sequence, value] : before)
        btindex::IBTREM(tree, key, sequence);
    EXPECT_TRUE(scan(tree).empty());
    insert(tree, {1, 1}, 4);  // the emptied tree takes entries again
    EXPECT_EQ(scan(tree).size(), 1u);
    btindex::IBTDEL(tree);
    EXPECT_EQ(tree, 0);
    btindex::IBTDEL(tree);  // a handle of 0 is left alone
}

TEST_F(BtindexTest, SplitThatCannotGetMemoryStopsAndLeavesTheTreeWhole)
{
    int tree = 0;
    btindex::IBTNEW(tree, 2, 1, 0, 0, 0);
    for (int i = 0; i < 22; ++i)
        insert(tree, {i, 0}, i);
    const auto before = scan(tree);
    // With the cap at the bytes already in use, any further allocation fails. The 22 entries must
    // be in place before this, so that the next insert is the one that needs a new node.
    hosper::set_allocation_cap_for_tests(hosper::bytes_in_use());
    try {
        insert(tree, {99, 0}, 99);  // the 23rd splits the root
        FAIL() << "the insert returned";
    } catch (const jurvak::ExitRequested& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    // Lifts the cap while the tree stays usable: the same handle is scanned next and then takes
    // the insert that failed.
    hosper::reset_for_tests();
    EXPECT_EQ(scan(tree), before);
    EXPECT_EQ(insert(tree, {99, 0}, 99), 1);
    EXPECT_EQ(scan(tree).size(), 23u);
}

TEST_F(BtindexTest, NewTreeWithoutMemoryHasNoHandle)
{
    hosper::set_allocation_cap_for_tests(hosper::bytes_in_use());
    // A nonzero start shows that the failed call itself sets the handle to 0.
    int tree = 5;
    btindex::IBTNEW(tree, 1, 1, 0, 0, 0);
    EXPECT_EQ(tree, 0);
}

// The tree against a map of (key, sequence) under random inserts, removals
// and look-ups, with few distinct keys so that duplicates, splits, emptied
// nodes and stale separators all occur.
TEST_F(BtindexTest, MatchesAnOrderedMapUnderARandomWorkload)
{
    for (int unique = 0; unique <= 1; ++unique) {
        SCOPED_TRACE(unique != 0 ? "unique" : "duplicates");
        std::mt19937 random(20261214 + unique);
        int tree = 0;
        btindex::IBTNEW(tree, 2, 1, unique, 0, 0);
        std::map<std::pair<Key, int>, int> model;
        auto last_sequence = [&](const Key& key) {
            // No sequence reaches 1 << 30, so this finds the first entry past all duplicates of
            // the key, and the one before it is the key's last if the key matches. With sequences
            // 1 and 3 left the result is 3, so the next insert is expected to get 4: gaps are not
            // filled.
            auto it = model.lower_bound({key, 1 << 30});
            if (it == model.begin())
                return 0;
            --it;
            return it->first.first == key ? it->first.second : 0;
        };
        const int rounds = support::iterations(500) * 20;
        int value = 0;
        for (int round = 0; round < rounds; ++round) {
            const Key key{static_cast<std::int32_t>(random() % 5) - 2, static_cast<std::int32_t>(random() % 40)};
            const unsigned op = random() % 10;
            if (op < 5) {
                const int last = last_sequence(key);
                // The value grows even when the insert is refused, so data overwritten by a
                // refused insert would differ from the model.
                const int flag = insert(tree, key, ++value);
                if (unique != 0 && last > 0) {
                    ASSERT_EQ(flag, 0);
                } else {
                    ASSERT_EQ(flag, 1);
                    model[{key, last + 1}] = value;
                }
            } else if (op < 8) {
                // Remove: an existing entry, the last of a key (0) or a missing one.
                int sequence = static_cast<int>(random() % 4);
                const int last = last_sequence(key);
                btindex::IBTREM(tree, key, sequence);
                // Sequence 0 removes the key's last entry. For a key with no entries the other
                // branch erases sequence 0, which the model never holds, so nothing changes.
                if (sequence == 0 && last > 0)
                    model.erase({key, last});
                else
                    model.erase({key, sequence});
            } else {
                int sequence = static_cast<int>(random() % 3);
                std::array<std::int32_t, 1> data{};
                int found = 0;
                const int asked = sequence;
                btindex::IBTGET(tree, key, sequence, data, found);
                const int expected = asked == 0 ? last_sequence(key) : asked;
                auto it = model.find({key, expected});
                ASSERT_EQ(found, it != model.end() ? 1 : 0) << "round " << round;
                if (found == 1) {
                    ASSERT_EQ(sequence, expected);
                    ASSERT_EQ(data[0], it->second);
                }
            }
            if (round % 97 == 0 || round == rounds - 1) {
                std::vector<std::tuple<Key, int, int>> expected;
                for (const auto& [entry, data] : model)
                    expected.emplace_back(entry.first, entry.second, data);
                // The map sorts by signed key words, then sequence, so this also checks the tree's
                // order. A full scan is costly, hence the interval, with the last round included.
                ASSERT_EQ(scan(tree), expected) << "round " << round;
            }
        }
        btindex::IBTDEL(tree);
    }
}

}  // namespace

namespace {

// Enough entries for a tree of four levels, inserted in ascending and then
// descending key order, half removed, the rest scanned and found again.
TEST_F(BtindexTest, DeepTreesKeepOrderThroughSplitsAndRemovals)
{
    int tree = 0;
    btindex::IBTNEW(tree, 2, 1, 1, 0, 0);
    const int n = 12000;
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(insert(tree, {i, 0}, i), 1);
    for (int i = -1; i >= -n; --i)
        ASSERT_EQ(insert(tree, {i, 0}, i), 1);
    // Starts at -12000 and steps by 2, removing the even keys on both sides of zero. The 12000 odd
    // keys from -11999 to 11999 remain, so entry k must hold -11999 + 2k.
    for (int i = -n; i < n; i += 2)
        btindex::IBTREM(tree, Key{i, 0}, 1);
    const auto entries = scan(tree);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int expected = -n + 1 + 2 * static_cast<int>(k);
        ASSERT_EQ(std::get<0>(entries[k]), (Key{expected, 0}));
        ASSERT_EQ(std::get<2>(entries[k]), expected);
    }
    std::array<std::int32_t, 1> data{};
    int found = 0;
    int sequence = 0;
    btindex::IBTGET(tree, Key{-n + 1, 0}, sequence, data, found);
    EXPECT_EQ(found, 1);
    sequence = 0;
    btindex::IBTGET(tree, Key{-n, 0}, sequence, data, found);
    EXPECT_EQ(found, 0);
}

}  // namespace
