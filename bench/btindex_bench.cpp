// The in-memory B-tree index against std::multimap in the same run: building
// a look-up table of 3-word keys with one data word, looking every key up,
// and scanning the whole table in key order. After the table: the index's
// time over the multimap's at each size, and the growth exponent of each
// from 10^5 to 10^6 keys (1 is linear).

#include "foundation/btindex/btindex.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Key = std::array<std::int32_t, 3>;

// The generator's seed is fixed, so both benchmarks get the same keys in the same order for a
// given n. The first word lies in 0..999, the second is a full 32-bit draw that may come out
// negative, and the third lies in 0..6.
std::vector<Key> keys(int n)
{
    std::mt19937 random(7);
    std::vector<Key> result(static_cast<std::size_t>(n));
    for (Key& key : result)
        key = {static_cast<std::int32_t>(random() % 1000), static_cast<std::int32_t>(random()),
               static_cast<std::int32_t>(random() % 7)};
    return result;
}

void BM_BtindexBuildGetScan(benchmark::State& state)
{
    // The keys are made outside the timed loop; building, look-ups, scan and the index's removal
    // are inside it.
    const std::vector<Key> table = keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int tree = 0;
        btindex::IBTNEW(tree, 3, 1, 0, 0, 0);
        std::array<std::int32_t, 1> data{};
        int flag = 0;
        for (const Key& key : table) {
            // The data word is the key's second word, the same value the multimap stores, so both
            // do equal work.
            data[0] = key[1];
            btindex::IBTINS(tree, key, data, flag);
        }
        std::int64_t sum = 0;
        for (const Key& key : table) {
            // The sequence starts at 0 again for each look-up, so nothing carries over from the
            // key before.
            int sequence = 0;
            int found = 0;
            btindex::IBTGET(tree, key, sequence, data, found);
            sum += data[0];
        }
        Key key{};
        int sequence = 0;
        int found = 0;
        // Key and sequence go from IBTFST into each IBTNXT, so the loop body must leave them
        // alone.
        for (btindex::IBTFST(tree, key, sequence, data, found); found == 1;
             btindex::IBTNXT(tree, key, sequence, data, found))
            sum += data[0];
        // Without a use of the sum the compiler could drop reads whose results feed nothing else.
        benchmark::DoNotOptimize(sum);
        // Deleting the tree is timed, as is the multimap's destruction at the end of its loop
        // body.
        btindex::IBTDEL(tree);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BtindexBuildGetScan)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_MultimapBuildGetScan(benchmark::State& state)
{
    const std::vector<Key> table = keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::multimap<Key, std::int32_t> tree;
        for (const Key& key : table)
            tree.emplace(key, key[1]);
        std::int64_t sum = 0;
        // The entry before upper_bound is the last one with an equal key. It exists because every
        // key looked up was inserted.
        for (const Key& key : table)
            sum += std::prev(tree.upper_bound(key))->second;
        for (const auto& [key, data] : tree)
            sum += data;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MultimapBuildGetScan)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void summary(const bench_timing::TimingReporter& times)
{
    // These must match the Arg values below the benchmarks, since they complete names such as
    // BM_BtindexBuildGetScan/1000. A size without a ratio is skipped.
    const char* sizes[] = {"1000", "100000", "1000000"};
    std::printf("\nThe index's time over std::multimap's in the same run (below 1 is faster):\n");
    for (const char* n : sizes)
        if (const auto ratio = times.ratio(std::string("BM_BtindexBuildGetScan/") + n,
                                           std::string("BM_MultimapBuildGetScan/") + n))
            std::printf("  %8s keys %6.2f x\n", n, *ratio);
    std::printf("Growth exponent from 10^5 to 10^6 keys (1 is linear):\n");
    // The sizes differ by a factor of ten, so log10 of the time ratio is the exponent: 10 times
    // the time gives 1, 12 times gives 1.08.
    for (const char* name : {"BM_BtindexBuildGetScan", "BM_MultimapBuildGetScan"})
        if (const auto ratio = times.ratio(std::string(name) + "/1000000", std::string(name) + "/100000"))
            std::printf("  %-24s %5.2f\n", name, std::log10(*ratio));
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_timing::TimingReporter reporter(bench_timing::Clock::cpu, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
