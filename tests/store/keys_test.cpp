/*
 * Checks the search keys of data instances: the order of the pairs in an index, what look-ups by
 * value and by place return, and what happens when pairs and instances disagree. Most tests build
 * a small model through the fixture, make instances, change keys with CNGKEY or UPDKEY and read
 * the index back with GPTKEY and GPTSEQ. Two tests damage a word in the buffer pool and expect
 * look-ups to stop. The last one runs a seeded workload beside a plain in-memory reference,
 * saving, checking and reopening the file as it goes. The store calls work on the current
 * directory, so a reopened model needs make_current before any of them.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "tests/store/store_fixture.h"

namespace {

class KeysTest : public StoreTest {
protected:
    // EXPECT is used because a function that returns a value cannot hold an ASSERT. After a
    // failure the pointer is still returned and the test goes on.
    static int make(int type)
    {
        int ierr = 0;
        const int pointer = dorvel::NEWDAT(type, 1, ierr);
        EXPECT_EQ(ierr, 0);
        return pointer;
    }

    // Key 1 of type 10 in index order, as (value, pointer) pairs.
    static std::vector<std::pair<int, int>> index_of(int type, int key = 1)
    {
        std::vector<std::pair<int, int>> pairs;
        std::int32_t value = 0;
        // Places count from 1, and GPTSEQ gives -1 for the place after the last pair, which ends
        // the walk. An empty index gives an empty vector.
        for (int n = 1;; ++n) {
            const int pointer = dorvel::GPTSEQ(type, key, n, value);
            if (pointer == -1)
                break;
            pairs.emplace_back(value, pointer);
        }
        return pairs;
    }
};

TEST_F(KeysTest, EqualKeysKeepTheOrderInWhichTheyGotTheirValue)
{
    create_model(8);
    int ierr = 0;
    dorvel::NEWTYP(10, 2, 1, 1, 0, 0, 1, 0, ierr);
    const int a = make(10);
    const int b = make(10);
    const int c = make(10);
    // New instances start with keys 1, 2 and 3, so the index goes from a b c to b c a, then c a b,
    // and ends as 5 a, 5 b, 7 c.
    dorvel::CNGKEY(10, a, 1, 5);
    dorvel::CNGKEY(10, b, 1, 5);
    dorvel::CNGKEY(10, c, 1, 7);
    int position = 0;
    // Among equal keys GPTKEY names the last pair, here b at place 2 and not a at place 1.
    EXPECT_EQ(dorvel::GPTKEY(10, 1, 5, position), b);
    EXPECT_EQ(position, 2);
    // A key that is not found leaves the caller's position untouched, which the odd starting value
    // makes visible.
    position = -3;
    EXPECT_EQ(dorvel::GPTKEY(10, 1, 6, position), -1);
    EXPECT_EQ(position, -3);

    dorvel::CNGKEY(10, a, 1, 5);  // the same value: behind its equals
    EXPECT_EQ(index_of(10), (std::vector<std::pair<int, int>>{{5, b}, {5, a}, {7, c}}));
    dorvel::CNGKEY(10, c, 1, 1);
    EXPECT_EQ(index_of(10), (std::vector<std::pair<int, int>>{{1, c}, {5, b}, {5, a}}));
    std::int32_t value = 0;
    // With three pairs the valid places are 1 to 3, so 0 and 4 are the nearest ones outside. They
    // give -1 and no stop.
    EXPECT_EQ(dorvel::GPTSEQ(10, 1, 0, value), -1);
    EXPECT_EQ(dorvel::GPTSEQ(10, 1, 4, value), -1);
    dorvel::SAVFIL();
    EXPECT_TRUE(problems().empty());
    // The type was made with one key, so key number 2 is a caller's error and stops the program.
    EXPECT_TRUE(shows(stop_text([&] { dorvel::CNGKEY(10, a, 2, 1); }),
                      {"SYSTEM ERROR IN ROUTINE: CNGKEY", "DATA-TYPE     10: ILLEGAL SEARCH-KEY."}));
}

// A look-up checks what it finds against what it looked for: the instance
// a pair names must hold the pair's key, and a key not found must not be
// hidden by a damaged pair on either side of where it would be.
TEST_F(KeysTest, APairAtOddsWithItsInstanceStopsTheLookUpThatMeetsIt)
{
    struct Case {
        const char* what;
        std::function<void()> run;
        const char* routine;  // nullptr: no stop, the key is simply not there
    };
    int position = 0;
    std::int32_t value = 0;
    // The pairs are keyed 10 20 30 40 and the one keyed 20 is at odds. A search for 25 ends
    // between 20 and 30, one for 15 between 10 and 20, so both have the bad pair as a neighbour. A
    // search for 45 ends beside 40, whose pair agrees with its instance.
    const Case cases[] = {
        {"found", [&] { dorvel::GPTKEY(10, 1, 20, position); }, "GPTKEY"},
        {"by its place", [&] { dorvel::GPTSEQ(10, 1, 2, value); }, "GPTSEQ"},
        {"missed just above it", [&] { dorvel::GPTKEY(10, 1, 25, position); }, "GPTKEY"},
        {"missed just below it", [&] { dorvel::GPTKEY(10, 1, 15, position); }, "GPTKEY"},
        {"missed far from it", [&] { EXPECT_EQ(dorvel::GPTKEY(10, 1, 45, position), -1); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The model is built anew for each case, because the case before has left a wrong word in
        // its instance.
        create_model(8);
        int ierr = 0;
        dorvel::NEWTYP(10, 2, 1, 1, 0, 0, 1, 0, ierr);
        std::vector<int> made;
        for (const std::int32_t key : {10, 20, 30, 40}) {
            made.push_back(make(10));
            dorvel::CNGKEY(10, made.back(), 1, key);
        }
        // The key word, just before the data words, of the instance keyed 20.
        int index = 0, length = 0;
        dorvel::BUFDAT(10, made[1], index, length);
        // The index itself still reads 10 20 30 40, in order. Only the instance now says 21, so a
        // look-up has to compare the two to notice.
        dorvel::pool_word(index - 1) = 21;
        if (c.routine == nullptr) {
            c.run();
            continue;
        }
        EXPECT_TRUE(shows(stop_text(c.run), {std::string("SYSTEM ERROR IN ROUTINE: ") + c.routine,
                                             "DATA-TYPE     10: ERROR IN LIST OF DATA-INSTANCES."}));
    }
}

// Live pairs out of order on file (a page of another area written over
// them): a search probes a few pairs and could miss an instance or find
// another, a walk in key order would give another order. Each look-up by
// key stops naming the type, whatever pairs it would probe.
TEST_F(KeysTest, LivePairsOutOfOrderStopEveryLookUpByKey)
{
    create_model(8);
    int ierr = 0;
    dorvel::NEWTYP(10, 2, 1, 1, 0, 0, 1, 0, ierr);
    for (const std::int32_t key : {10, 20, 30, 40})
        dorvel::CNGKEY(10, make(10), 1, key);
    // Closing and opening again means the damage below goes into pairs that came from the file,
    // before any look-up has used them.
    save_and_close();
    start(8);
    ASSERT_EQ(open(platform::Disposition::Old), 0);
    make_current(1);
    bool found = false;
    int entry = 0;
    dorvel::FNDTYP(10, found, entry, ierr);
    ASSERT_TRUE(found);
    int first = 0, last = 0, top = 0, created = 0, deleted = 0;
    dorvel::GTRNGE(entry, 1, first, last, top, created, deleted);
    // Pair p keeps its key at word 2p - 1 of the key area and its pointer at word 2p, so word 3 is
    // the key of pair 2.
    int index = 0, buffer = 0;
    dorvel::GDAREC(3, first, last, top, index, buffer);  // the key word of pair 2
    dorvel::pool_word(index) = 35;                        // 10 35 30 40
    int position = 0;
    std::int32_t value = 0;
    // Pair 4 keyed 40 and pair 1 keyed 10 are themselves intact, and 25 is in no pair. The stop
    // must come from the order of the whole index, not from the pair asked for.
    const std::pair<const char*, std::function<void()>> lookups[] = {
        {"GPTKEY", [&] { dorvel::GPTKEY(10, 1, 40, position); }},
        {"GPTKEY", [&] { dorvel::GPTKEY(10, 1, 25, position); }},
        {"GPTSEQ", [&] { dorvel::GPTSEQ(10, 1, 1, value); }},
    };
    for (const auto& [routine, run] : lookups) {
        SCOPED_TRACE(routine);
        EXPECT_TRUE(shows(stop_text(run), {std::string("SYSTEM ERROR IN ROUTINE: ") + routine,
                                           "DATA-TYPE     10: ERROR IN LIST OF DATA-INSTANCES."}));
    }
}

TEST_F(KeysTest, DirectTableRenumberingNamesEachInstanceByItsPair)
{
    create_model(8);
    int ierr = 0;
    dorvel::NEWTYP(10, 2, 1, 1, 0, 0, 1, 0, ierr);
    std::vector<int> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(make(10));  // keys 1 .. 6
    // Place 4 gets made[0], place 1 made[1], place 6 made[2] and so on. Each call overwrites one
    // pair's pointer, so in between an instance may be named twice or not at all. Only because
    // every place from 1 to 6 is given once does each instance end up with one pair.
    const int permutation[] = {4, 1, 6, 2, 5, 3};
    for (int i = 0; i < 6; ++i)
        dorvel::UPDKEY(10, made[static_cast<std::size_t>(i)], 1, permutation[i], 0);
    // GPTSEQ stops when an instance's key word differs from its pair's, so getting an answer here
    // also shows that UPDKEY put the new place into the instance. For example made[0], first keyed
    // 1, must now hold 4.
    for (int i = 0; i < 6; ++i) {
        std::int32_t value = 0;
        EXPECT_EQ(dorvel::GPTSEQ(10, 1, permutation[i], value), made[static_cast<std::size_t>(i)]);
        EXPECT_EQ(value, permutation[i]);  // the pairs' key words stay their positions
    }
    EXPECT_TRUE(shows(stop_text([&] { dorvel::UPDKEY(10, made[0], 1, 9, 2); }),
                      {"SYSTEM ERROR IN ROUTINE: UPDKEY", "ALGORITHM NUMBER     2 IS ILLEGAL."}));
}

// A random workload of creations, deletions, key changes and look-ups on
// three data-types, against a reference of every index in its order.
TEST_F(KeysTest, RandomWorkloadMatchesAReferenceAndPassesTheChecker)
{
    const char* text = std::getenv("QUBRIX_TEST_ITERATIONS");
    // An unset, zero, negative or non-numeric setting falls back to 200, which gives 4000 steps.
    const int steps = 20 * (text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 200);
    // Four buffers are fewer than the seven records the types begin with, counting one for the
    // directory, three for data and three for keys. The pool cannot hold them all at once.
    create_model(4);
    struct Type {
        int number, length, links, keys;
    };
    // The three types differ in length word, links and number of keys. Type 3 has no key, so its
    // vector in order stays empty and the key loops below pass over it.
    const Type types[] = {{3, 1, 1, 0}, {7, 1, 0, 2}, {9, 0, 1, 1}};
    for (const Type& t : types) {
        int ierr = 0;
        dorvel::NEWTYP(t.number, 1, t.length, 1, t.links, 0, t.keys, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }
    struct Live {
        int n;
        std::int32_t stamp;
    };
    std::map<int, std::map<int, Live>> live;                             // type -> pointer -> data
    std::map<int, std::vector<std::vector<std::pair<int, int>>>> order;  // type -> key -> pairs
    for (const Type& t : types)
        order[t.number].resize(static_cast<std::size_t>(t.keys));
    // The fixed seed makes a failing step come up again at the same number.
    std::mt19937 random(4242);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // True if the first n data words all hold the stamp. Each instance is filled with a stamp of
    // its own, so words written over by a neighbour or read from the wrong place show up.
    const auto data_of = [](int type, int pointer, int n, std::int32_t stamp) {
        int index = 0, length = 0;
        dorvel::BUFDAT(type, pointer, index, length);
        std::vector<std::int32_t> words(static_cast<std::size_t>(n));
        dorvel::GEINAR(index, 0, n, words, n);
        return words == std::vector<std::int32_t>(static_cast<std::size_t>(n), stamp);
    };
    std::int32_t stamp = 0;
    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        const Type& t = types[pick(3)];
        auto& mine = live[t.number];
        auto& keys = order[t.number];
        const int what = pick(100);
        if (what < 45 || mine.empty()) {
            const int n = 1 + (pick(10) == 0 ? pick(3000) : pick(8));
            int ierr = 0;
            const int pointer = dorvel::NEWDAT(t.number, n, ierr);
            ASSERT_EQ(ierr, 0);
            // A pointer may come back after its instance is deleted, but it must never name one
            // that is still live.
            ASSERT_EQ(mine.count(pointer), 0u);
            int index = 0, length = 0;
            dorvel::BUFDAT(t.number, pointer, index, length);
            ++stamp;
            const std::vector<std::int32_t> words(static_cast<std::size_t>(n), stamp);
            dorvel::PUINAR(index, 0, n, words, n);
            mine[pointer] = {n, stamp};
            for (auto& pairs : keys) {
                // A new instance gets the last key plus one, or 1 in an empty index. If the last
                // pair is keyed 49 the next instance gets 50, so it always goes to the end.
                const int value = pairs.size() < 1 ? 1 : pairs.back().first + 1;
                pairs.emplace_back(value, pointer);
            }
        } else {
            auto it = std::next(mine.begin(), pick(static_cast<int>(mine.size())));
            // Copied out because erasing the iterator below ends its use, while the pointer is
            // still needed to drop the pairs.
            const int pointer = it->first;
            ASSERT_TRUE(data_of(t.number, pointer, it->second.n, it->second.stamp));
            if (what < 70) {
                dorvel::DELDAT(t.number, pointer);
                mine.erase(it);
                for (auto& pairs : keys)
                    std::erase_if(pairs, [&](const auto& p) { return p.second == pointer; });
            } else if (t.keys > 0) {
                const int k = 1 + pick(t.keys);
                auto& pairs = keys[static_cast<std::size_t>(k - 1)];
                const std::int32_t value = pick(50);
                dorvel::CNGKEY(t.number, pointer, k, value);
                // The old pair goes first, so an instance given the value it already had moves
                // behind its equals, as CNGKEY does it.
                std::erase_if(pairs, [&](const auto& p) { return p.second == pointer; });
                const auto behind = std::upper_bound(pairs.begin(), pairs.end(), value,
                                                     [](std::int32_t v, const auto& p) { return v < p.first; });
                pairs.insert(behind, {value, pointer});
                int position = 0;
                // Searched again because the insert may have moved the vector's storage. The pair
                // before the upper bound is the one just inserted, so GPTKEY must name the
                // instance just changed.
                const auto last_equal = std::prev(std::upper_bound(
                    pairs.begin(), pairs.end(), value, [](std::int32_t v, const auto& p) { return v < p.first; }));
                ASSERT_EQ(dorvel::GPTKEY(t.number, k, value, position), last_equal->second);
            }
        }
        if (step % 500 == 499 || step == steps - 1) {
            for (const Type& check : types) {
                // The reference map is sorted by pointer, so GPTNXT must visit the live instances
                // in rising pointer order, from a start of 1 until it gives -1.
                std::vector<int> walked;
                for (int p = dorvel::GPTNXT(check.number, 1); p != -1; p = dorvel::GPTNXT(check.number, p))
                    walked.push_back(p);
                std::vector<int> expected;
                for (const auto& [pointer, data] : live[check.number])
                    expected.push_back(pointer);
                ASSERT_EQ(walked, expected);
                for (int k = 1; k <= check.keys; ++k)
                    ASSERT_EQ(index_of(check.number, k), order[check.number][static_cast<std::size_t>(k - 1)]);
            }
            // The checker reads the file, so the model is saved and closed first. The steps that
            // follow then work on what was read back.
            save_and_close();
            const auto found = problems();
            ASSERT_TRUE(found.empty()) << found.front();
            ASSERT_EQ(open(platform::Disposition::Old), 0);
            make_current(1);
        }
    }
    // The last step always ends with a reopening, so this compares the data of every surviving
    // instance as it came back from the file.
    for (const auto& [type, instances] : live)
        for (const auto& [pointer, data] : instances)
            ASSERT_TRUE(data_of(type, pointer, data.n, data.stamp));
}

}  // namespace
