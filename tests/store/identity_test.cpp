// The bytes a fixed random workload leaves on disk. Work on how the store
// finds free space and key pairs must not change a single saved word, so the
// digest of the file is pinned here.
#include <fstream>
#include <iterator>
#include <random>

#include "tests/store/store_fixture.h"

namespace {

// FNV-1a over every byte of the file.
std::uint64_t digest_of(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::uint64_t hash = 14695981039346656037ull;
    for (std::istreambuf_iterator<char> it(in), end; it != end; ++it) {
        hash ^= static_cast<unsigned char>(*it);
        hash *= 1099511628211ull;
    }
    return hash;
}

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

}  // namespace
