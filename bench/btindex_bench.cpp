// The in-memory B-tree index against std::multimap in the same run: building
// a look-up table of 3-word keys with one data word, looking every key up,
// and scanning the whole table in key order.

#include "foundation/btindex/btindex.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

using Key = std::array<std::int32_t, 3>;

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
    const std::vector<Key> table = keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int tree = 0;
        btindex::IBTNEW(tree, 3, 1, 0, 0, 0);
        std::array<std::int32_t, 1> data{};
        int flag = 0;
        for (const Key& key : table) {
            data[0] = key[1];
            btindex::IBTINS(tree, key, data, flag);
        }
        std::int64_t sum = 0;
        for (const Key& key : table) {
            int sequence = 0;
            int found = 0;
            btindex::IBTGET(tree, key, sequence, data, found);
            sum += data[0];
        }
        Key key{};
        int sequence = 0;
        int found = 0;
        for (btindex::IBTFST(tree, key, sequence, data, found); found == 1;
             btindex::IBTNXT(tree, key, sequence, data, found))
            sum += data[0];
        benchmark::DoNotOptimize(sum);
        btindex::IBTDEL(tree);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BtindexBuildGetScan)->Arg(1000)->Arg(100000);

void BM_MultimapBuildGetScan(benchmark::State& state)
{
    const std::vector<Key> table = keys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::multimap<Key, std::int32_t> tree;
        for (const Key& key : table)
            tree.emplace(key, key[1]);
        std::int64_t sum = 0;
        for (const Key& key : table)
            sum += std::prev(tree.upper_bound(key))->second;
        for (const auto& [key, data] : tree)
            sum += data;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MultimapBuildGetScan)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
