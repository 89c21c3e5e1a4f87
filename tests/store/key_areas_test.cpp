// The runs that hold a key's pairs in memory, against a plain array that
// shifts its pairs one by one as the area's words do.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "store/state.h"

namespace {

using dorvel::KeyPair;
using dorvel::PairRuns;

// The area's own moves and search, on a plain array (positions from 1).
void shift(std::vector<KeyPair>& pairs, int from, int to)
{
    const KeyPair moving = pairs[static_cast<std::size_t>(from - 1)];
    pairs.erase(pairs.begin() + (from - 1));
    pairs.insert(pairs.begin() + (to - 1), moving);
}

std::pair<bool, int> probe(const std::vector<KeyPair>& pairs, int from, int to, std::int32_t value)
{
    if (to < from)
        return {false, from - 1};
    int lo = from;
    int hi = to + 1;
    while (lo < hi - 1) {
        const int mid = lo + (hi - lo) / 2;
        if (value < pairs[static_cast<std::size_t>(mid - 1)].key)
            hi = mid;
        else
            lo = mid;
    }
    const std::int32_t at = pairs[static_cast<std::size_t>(lo - 1)].key;
    return {at == value, at <= value ? lo : lo - 1};
}

void expect_same(PairRuns& runs, const std::vector<KeyPair>& pairs, int step)
{
    ASSERT_EQ(runs.size(), static_cast<int>(pairs.size())) << "step " << step;
    for (int p = 1; p <= runs.size(); ++p)
        ASSERT_EQ(runs.at(p), pairs[static_cast<std::size_t>(p - 1)]) << "step " << step << " position " << p;
}

// Moves near and far, across runs both ways, to either end, and runs that
// empty (a run's pairs all moved away) or grow past their split; searches
// on sorted and on unsorted pairs, over whole and partial ranges.
TEST(PairRunsTest, MovesAndSearchesAsTheAreaDoes)
{
    struct Case {
        int pairs;
        bool sorted;
        unsigned seed;
    };
    for (const Case c : {Case{1, true, 1}, Case{7, false, 2}, Case{3000, true, 3}, Case{5000, false, 4}}) {
        std::mt19937 random(c.seed);
        const auto pick = [&](int lo, int hi) {
            return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
        };
        PairRuns runs;
        std::vector<KeyPair> plain;
        for (int i = 1; i <= c.pairs; ++i) {
            const KeyPair pair{c.sorted ? i / 3 : pick(0, 50), i};
            runs.append(pair);
            plain.push_back(pair);
        }
        const int n = c.pairs;
        // The first run drained into the last, which splits on the way.
        for (int step = 0; step < std::min(n - 1, 1500); ++step) {
            runs.move(1, n);
            shift(plain, 1, n);
            if (c.sorted)  // the moved pair keeps the order: it takes the largest key
            {
                plain.back().key = plain[static_cast<std::size_t>(n - 2)].key;
                runs.set_key(n, plain.back().key);
            }
        }
        expect_same(runs, plain, -2);
        for (int step = 0; step < 4000; ++step) {
            int from = pick(1, n);
            int to = pick(1, n);
            switch (step % 5) {
            case 0:
                to = std::clamp(from + pick(-3, 3), 1, n);
                break;  // near
            case 1:
                from = 1;
                break;  // from the start
            case 2:
                to = n;
                break;  // to the end
            case 3:
                from = std::min(n, 1100);
                to = 1;
                break;  // into the first run
            default:
                break;
            }
            if (c.sorted) {
                // The area keeps its order: the moved pair takes a key that fits.
                shift(plain, from, to);
                const std::int32_t below = to > 1 ? plain[static_cast<std::size_t>(to - 2)].key : 0;
                plain[static_cast<std::size_t>(to - 1)].key = below;
                runs.move(from, to);
                runs.set_key(to, below);
            } else {
                shift(plain, from, to);
                runs.move(from, to);
            }
            if (step % 97 == 0)
                expect_same(runs, plain, step);
            const int lo = pick(1, n);
            const int hi = step % 2 == 0 ? n : pick(lo, n);
            const std::int32_t value = pick(-1, c.sorted ? n / 3 + 1 : 51);
            bool found = false;
            int position = 0;
            runs.search(lo, hi, value, found, position);
            ASSERT_EQ(std::pair(found, position), probe(plain, lo, hi, value))
                << "step " << step << " range " << lo << ".." << hi << " value " << value;
        }
        expect_same(runs, plain, -1);
    }
}

// Deletions as DELDAT makes them: a pair anywhere among the live ones moves
// to the end of them and takes the instance's size as its key, then the
// live count drops; instances made again take pairs back from the deleted
// part. Keys spread unevenly (dense, clustered, with wide gaps and repeats)
// so that a search's first guess of where a value lies is often wrong.
// Each search, the pairs and the changed range are checked against a plain
// array whose every position outside the range is as last written out.
TEST(PairRunsTest, DeletionsAndSearchesOnUnevenKeys)
{
    for (const unsigned seed : {11u, 12u}) {
        std::mt19937 random(seed);
        const auto pick = [&](int lo, int hi) {
            return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
        };
        PairRuns runs;
        std::vector<KeyPair> plain;
        std::int32_t key = -40;
        for (int i = 1; i <= 6000; ++i) {
            const int spread = pick(0, 9);
            key += spread < 5 ? 1 : spread < 7 ? 0 : spread < 9 ? pick(2, 40) : pick(1000, 1000000);
            const KeyPair pair{key, i};
            runs.append(pair);
            plain.push_back(pair);
        }
        std::vector<KeyPair> written = plain;  // the words as last written out
        const int n = static_cast<int>(plain.size());
        int live = n;
        const auto check_search = [&](int from, int to, std::int32_t value, int step) {
            bool found = false;
            int position = 0;
            runs.search(from, to, value, found, position);
            ASSERT_EQ(std::pair(found, position), probe(plain, from, to, value))
                << "step " << step << " range " << from << ".." << to << " value " << value;
        };
        for (int step = 0; step < 5000; ++step) {
            if (step % 3 == 2 && live < n) {
                // Made again: a deleted pair goes back to the live end and
                // takes a key that keeps the order.
                const int from = pick(live + 1, n);
                shift(plain, from, live + 1);
                runs.move(from, live + 1);
                ++live;
                const std::int32_t last = live > 1 ? plain[static_cast<std::size_t>(live - 2)].key : 0;
                plain[static_cast<std::size_t>(live - 1)].key = last;
                runs.set_key(live, last);
            } else if (live > 1) {
                const int from = step % 7 == 0 ? 1 : pick(1, live);
                shift(plain, from, live);
                runs.move(from, live);
                // Every instance is of one size: the deleted part stays in order.
                plain[static_cast<std::size_t>(live - 1)].key = -104;
                runs.set_key(live, -104);
                --live;
            }
            const std::int32_t value = plain[static_cast<std::size_t>(pick(0, live - 1))].key + pick(-1, 1);
            check_search(1, live, value, step);
            check_search(pick(1, live), live, value, step);
            if (live < n)
                check_search(live + 1, n, pick(-105, -103), step);
            if (step % 50 == 0) {
                expect_same(runs, plain, step);
                // Outside the changed range the pairs are as last written out.
                for (int p = 1; p <= n; ++p) {
                    if (p >= runs.first_changed() && p <= runs.last_changed())
                        continue;
                    ASSERT_EQ(plain[static_cast<std::size_t>(p - 1)], written[static_cast<std::size_t>(p - 1)])
                        << "step " << step << " position " << p;
                }
                std::vector<std::int32_t> words(static_cast<std::size_t>(2 * n));
                runs.copy_out(1, n, words.data());
                for (int p = 1; p <= n; ++p) {
                    written[static_cast<std::size_t>(p - 1)] = {words[static_cast<std::size_t>(2 * p - 2)],
                                                                words[static_cast<std::size_t>(2 * p - 1)]};
                }
                ASSERT_EQ(written, plain) << "step " << step;
                runs.clear_changed();
            }
        }
    }
}

// Enough pairs for tens of runs, so that a search first picks its run among
// many runs' first keys: keys from the smallest to the largest integer,
// long stretches of one key across run ends, wide gaps between clusters.
// Pairs move within the order and to the end (a deletion's move), runs
// split as they grow; every search, over whole, leading, trailing and
// inner ranges, for keys held, their neighbours and the extremes, answers
// as the plain probes do, and the pairs read out are the plain ones.
TEST(PairRunsTest, SearchesOverManyRunsAndExtremeKeys)
{
    for (const unsigned seed : {21u, 22u, 23u}) {
        std::mt19937 random(seed);
        const auto pick = [&](int lo, int hi) {
            return lo + static_cast<int>(random() % static_cast<unsigned>(hi - lo + 1));
        };
        PairRuns runs;
        std::vector<KeyPair> plain;
        std::int64_t key = INT32_MIN;
        const int n = 30000 + pick(0, 5000);
        while (static_cast<int>(plain.size()) < n) {
            const int kind = pick(0, 99);
            int repeats = 1;
            if (kind < 3)
                repeats = pick(2, 3000);  // one key, across run ends when long
            else if (kind < 60)
                key += pick(0, 2);
            else if (kind < 99)
                key += pick(3, 5000);
            else
                key += pick(100000, 50000000);
            key = std::min<std::int64_t>(key, INT32_MAX);
            for (int r = 0; r < repeats && static_cast<int>(plain.size()) < n; ++r) {
                const KeyPair pair{static_cast<std::int32_t>(key), static_cast<int>(plain.size()) + 1};
                runs.append(pair);
                plain.push_back(pair);
            }
        }
        // The largest key at the end.
        plain.back().key = INT32_MAX;
        runs.set_key(n, INT32_MAX);
        const int size = static_cast<int>(plain.size());
        const auto key_at = [&](int p) { return plain[static_cast<std::size_t>(p - 1)].key; };
        const auto clamp32 = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        };
        for (int step = 0; step < 3000; ++step) {
            // A move that keeps the order: the pair takes its new
            // neighbour's key; every fifth goes to the end as the largest.
            const int from = pick(1, size);
            const int to = step % 5 == 0 ? size : pick(1, size);
            shift(plain, from, to);
            runs.move(from, to);
            const std::int32_t fits = to > 1 ? key_at(to - 1) : INT32_MIN;
            plain[static_cast<std::size_t>(to - 1)].key = fits;
            runs.set_key(to, fits);
            for (int k = 0; k < 4; ++k) {
                const int p = pick(1, size);
                std::int32_t value = 0;
                switch (pick(0, 5)) {
                // clang-format off
                case 0: value = key_at(p); break;
                case 1: value = clamp32(std::int64_t{key_at(p)} - 1); break;
                case 2: value = clamp32(std::int64_t{key_at(p)} + 1); break;
                case 3: value = pick(0, 1) == 0 ? INT32_MIN : INT32_MAX; break;
                default: value = static_cast<std::int32_t>(random()); break;
                    // clang-format on
                }
                int lo = 1;
                int hi = size;
                switch (k) {
                // clang-format off
                case 1: lo = pick(1, size); break;
                case 2: hi = pick(1, size); break;
                // clang-format on
                case 3:
                    lo = pick(1, size);
                    hi = pick(lo, size);
                    break;
                default:
                    break;
                }
                bool found = false;
                int position = 0;
                runs.search(lo, hi, value, found, position);
                ASSERT_EQ(std::pair(found, position), probe(plain, lo, hi, value))
                    << "seed " << seed << " step " << step << " range " << lo << ".." << hi << " value " << value;
            }
            if (step % 500 == 0 || step == 2999) {
                expect_same(runs, plain, step);
                const int lo = pick(1, size);
                const int hi = pick(lo, size);
                std::vector<std::int32_t> words(static_cast<std::size_t>(2 * (hi - lo + 1)));
                runs.copy_out(lo, hi, words.data());
                for (int p = lo; p <= hi; ++p) {
                    const auto w = static_cast<std::size_t>(2 * (p - lo));
                    ASSERT_EQ(KeyPair(words[w], words[w + 1]), plain[static_cast<std::size_t>(p - 1)])
                        << "seed " << seed << " step " << step << " position " << p;
                }
            }
        }
    }
}

}  // namespace
