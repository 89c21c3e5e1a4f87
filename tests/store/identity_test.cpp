// The bytes a fixed random workload leaves on disk. Work on how the store
// finds free space and key pairs must not change a single saved word, so the
// digest of the file is pinned here.
#include <random>

#include "tests/store/store_fixture.h"
#include "tests/support/files.h"

namespace {

using support::digest_of;

class IdentityTest : public StoreTest {};

// Three keyed types and a keyless one on a small pool: instances of mixed
// sizes created, deleted in random order, their keys changed (ties
// included), with saves between; the gaps they leave are reused.
TEST_F(IdentityTest, AFixedRandomWorkloadSavesTheSameBytes)
{
    create_model(4);
    int ierr = 0;
    const int types[] = {3, 5, 8, 9};
    const int keys[] = {1, 2, 3, 0};
    for (int t = 0; t < 4; ++t) {
        dorvel::NEWTYP(types[t], 1, 1, t % 2, 0, 0, keys[t], 0, ierr);
        ASSERT_EQ(ierr, 0);
    }
    std::mt19937 random(30u);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> live[4];
    for (int step = 0; step < 20000; ++step) {
        const int t = pick(4);
        auto& pointers = live[t];
        const int what = pick(10);
        if (what < 5 || pointers.size() < 10) {
            // Sizes spread so that records fill at uneven places.
            const int n = pick(8) == 0 ? 200 + pick(3000) : 1 + pick(12);
            const int pointer = dorvel::NEWDAT(types[t], n, ierr);
            ASSERT_EQ(ierr, 0);
            int index = 0, length = 0;
            dorvel::BUFDAT(types[t], pointer, index, length);
            dorvel::PUINVA(index, 0, length, step);
            pointers.push_back(pointer);
        } else if (what < 8) {
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(pointers.size())));
            dorvel::DELDAT(types[t], pointers[at]);
            pointers[at] = pointers.back();
            pointers.pop_back();
        } else if (keys[t] > 0) {
            const int pointer = pointers[static_cast<std::size_t>(pick(static_cast<int>(pointers.size())))];
            dorvel::CNGKEY(types[t], pointer, 1 + pick(keys[t]), pick(500));
        }
        if (step % 3000 == 2999)
            dorvel::SAVFIL();
    }
    save_and_close();
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(digest_of(path()), 0xdad106a370bb8feeull);
}

// Keyless types only, with and without links: sizes spread over hundreds
// of distinct values, so that the gap chain is long, and large instances
// that skip the rest of a record, so that a deleted last instance grows.
TEST_F(IdentityTest, KeylessGapsAreReusedTheSameWay)
{
    create_model(4);
    int ierr = 0;
    dorvel::NEWTYP(6, 1, 1, 0, 0, 0, 0, 0, ierr);
    dorvel::NEWTYP(7, 1, 1, 1, 1, 0, 0, 0, ierr);
    ASSERT_EQ(ierr, 0);
    std::mt19937 random(31u);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> live[2];
    for (int step = 0; step < 30000; ++step) {
        const int t = pick(2);
        auto& pointers = live[t];
        if (pick(10) < 5 || pointers.size() < 20) {
            const int n = pick(20) == 0 ? 2000 + pick(9000) : 1 + pick(400);
            const int pointer = dorvel::NEWDAT(6 + t, n, ierr);
            ASSERT_EQ(ierr, 0);
            int index = 0, length = 0;
            dorvel::BUFDAT(6 + t, pointer, index, length);
            dorvel::PUINVA(index, 0, length, step);
            pointers.push_back(pointer);
        } else {
            // Most often the newest, so that the last instance is often a gap.
            const auto at = pick(3) == 0 ? pointers.size() - 1
                                         : static_cast<std::size_t>(pick(static_cast<int>(pointers.size())));
            dorvel::DELDAT(6 + t, pointers[at]);
            pointers[at] = pointers.back();
            pointers.pop_back();
        }
        if (step % 5000 == 4999)
            dorvel::SAVFIL();
    }
    save_and_close();
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(digest_of(path()), 0x33f9b5f4dee13f0dull);
}

// One keyed type whose key areas span several records: pairs move across
// record boundaries both ways as keys change, instances go and gaps are
// reused.
TEST_F(IdentityTest, KeyAreasAcrossRecordsSaveTheSameBytes)
{
    create_model(6);
    int ierr = 0;
    dorvel::NEWTYP(4, 1, 1, 1, 0, 0, 2, 0, ierr);
    ASSERT_EQ(ierr, 0);
    std::mt19937 random(3030u);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> live;
    for (int i = 0; i < 20000; ++i) {
        live.push_back(dorvel::NEWDAT(4, 1 + pick(3), ierr));
        ASSERT_EQ(ierr, 0);
    }
    for (int step = 0; step < 6000; ++step) {
        const auto at = static_cast<std::size_t>(pick(static_cast<int>(live.size())));
        switch (pick(4)) {
        case 0:
            dorvel::DELDAT(4, live[at]);
            live[at] = live.back();
            live.pop_back();
            break;
        case 1:
            live.push_back(dorvel::NEWDAT(4, 1 + pick(3), ierr));
            ASSERT_EQ(ierr, 0);
            break;
        default:
            dorvel::CNGKEY(4, live[at], 1 + pick(2), pick(40000));
            break;
        }
    }
    save_and_close();
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(digest_of(path()), 0x6ee777857a000e82ull);
}

// Instances made with ascending keys and deleted from the largest key down,
// a save every few hundred operations on a small pool: each record's last
// instance, larger than the others, sends its pair past every deleted one,
// so saves rewrite key records across the deleted part. Every save's bytes
// go into the digest.
TEST_F(IdentityTest, SavesWhileDeletingFromTheLargestKeySaveTheSameBytes)
{
    create_model(6);
    int ierr = 0;
    dorvel::NEWTYP(7, 1, 1, 1, 0, 0, 1, 0, ierr);
    ASSERT_EQ(ierr, 0);
    constexpr int kInstances = 12000;
    std::uint64_t saves = 0;
    int operations = 0;
    const auto operation = [&] {
        if (++operations % 700 != 0)
            return;
        dorvel::SAVFIL();
        saves = saves * 1099511628211ull ^ digest_of(path());
    };
    std::vector<int> pointers;
    for (int k = 1; k <= kInstances; ++k) {
        const int pointer = dorvel::NEWDAT(7, 2, ierr);
        ASSERT_EQ(ierr, 0);
        dorvel::CNGKEY(7, pointer, 1, 2 * k);
        int index = 0, length = 0;
        dorvel::BUFDAT(7, pointer, index, length);
        dorvel::PUINVA(index, 0, length, k);
        pointers.push_back(pointer);
        operation();
    }
    for (int k = kInstances; k >= 1; --k) {
        if (k % 3000 == 0) {
            // A record's worth of look-ups between deletions.
            int position = 0;
            EXPECT_EQ(dorvel::GPTKEY(7, 1, 2 * k, position), pointers[static_cast<std::size_t>(k - 1)]);
        }
        int position = 0;
        dorvel::DELDAT(7, dorvel::GPTKEY(7, 1, 2 * k, position));
        operation();
    }
    save_and_close();
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(saves, 0x45fb68df1b35ef59ull);
    EXPECT_EQ(digest_of(path()), 0xd0362aac7d888ac5ull);
}

// Two directories of one file, each with keyed types, made current in turn
// on a small pool: key pairs change while the other directory is current,
// look-ups are mixed in (their answers go into the digest), a key used as a
// direct table by a type that deletes nothing, a close and reopen midway, and the second directory deleted
// while current before the first goes on and reuses its records.
TEST_F(IdentityTest, DirectoriesInTurnSaveTheSameBytesAndAnswers)
{
    create_model(5);
    int ierr = 0;
    const int second = dorvel::NEWDIR(kUnit, -1, 78, ierr);
    ASSERT_EQ(ierr, 0);
    for (int directory : {1, second}) {
        make_current(directory);
        dorvel::NEWTYP(6, 1, 1, 1, 0, 0, 2, 0, ierr);
        dorvel::NEWTYP(7, 1, 1, 0, 0, 0, 1, 0, ierr);
        ASSERT_EQ(ierr, 0);
    }
    make_current(1);
    std::uint64_t answers = 14695981039346656037ull;
    const auto note = [&](std::int64_t v) {
        answers ^= static_cast<std::uint64_t>(v);
        answers *= 1099511628211ull;
    };
    std::mt19937 random(3031u);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<int> live[2][2];  // by directory, then type 6 or 7
    int current = 0;
    const auto run = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            if (pick(50) == 0 && second > 0 && live[1][0].size() + live[0][0].size() > 0) {
                current = 1 - current;
                make_current(current == 0 ? 1 : second);
            }
            const int t = pick(3) == 0 ? 1 : 0;
            const int type = 6 + t;
            auto& pointers = live[current][t];
            const int what = pick(10);
            if (what < 4 || pointers.size() < 5) {
                pointers.push_back(dorvel::NEWDAT(type, 1 + pick(5), ierr));
                ASSERT_EQ(ierr, 0);
                continue;
            }
            const auto at = static_cast<std::size_t>(pick(static_cast<int>(pointers.size())));
            std::int32_t value = 0;
            int position = 0;
            if (what < 6 && t == 0) {
                dorvel::DELDAT(type, pointers[at]);
                pointers[at] = pointers.back();
                pointers.pop_back();
            } else if (what < 8 && t == 0) {
                dorvel::CNGKEY(type, pointers[at], 1 + pick(2), pick(300));
            } else if (what < 8) {
                // Type 7's key is a direct table: its instances stay.
                int count = 0;
                dorvel::ANTDAT(type, count);
                dorvel::UPDKEY(type, pointers[at], 1, 1 + pick(count), 0);
            } else if (what == 8) {
                note(dorvel::GPTKEY(type, 1, pick(300), position));
                note(position);
            } else {
                note(dorvel::GPTSEQ(type, 1, 1 + pick(static_cast<int>(pointers.size())), value));
                note(value);
            }
        }
    };
    run(6000);
    dorvel::SAVFIL();
    run(3000);
    dorvel::CLSFIL(kUnit, -1);
    platform::close_unit(kUnit);
    ASSERT_EQ(open(platform::Disposition::Old), 0);
    make_current(current == 0 ? 1 : second);
    run(3000);
    make_current(second);
    current = 1;
    run(500);
    dorvel::DELDIR(kUnit, -1, second, ierr);
    ASSERT_EQ(ierr, 0);
    make_current(1);
    current = 0;
    for (auto& pointers : live[1])
        pointers.clear();
    const auto lonely = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            live[0][0].push_back(dorvel::NEWDAT(6, 1 + pick(5), ierr));
            ASSERT_EQ(ierr, 0);
            dorvel::CNGKEY(6, live[0][0].back(), 1, pick(300));
        }
    };
    lonely(3000);
    for (int n = 1; n <= 50; ++n) {
        std::int32_t value = 0;
        note(dorvel::GPTSEQ(6, 1, n, value));
        note(value);
    }
    save_and_close();
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(digest_of(path()), 0xc11db30f1ac240a7ull);
    EXPECT_EQ(answers, 0x856d1dd1d1cb5913ull);
}

}  // namespace
