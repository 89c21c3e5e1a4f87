// The node selection's GROUP over 10^5 nodes of one superelement: a range of
// ten million numbers with step 7 (far more candidates than nodes, so one
// ordered pass over the identifications), against ALL (one pass over the
// nodes) and against a range of exactly three candidates per node (looked
// up one by one), measured in the same run. Counters: milliseconds per
// selection of each, and the ratios huge/all and lookups/all.

#include "application/application.h"
#include "bench/command_model.h"
#include "datamodel/pg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kNodes = 100000;

std::filesystem::path the_dir;

void build()
{
    if (!the_dir.empty())
        return;
    the_dir = command_model::open_model("selection");
    int ierr = 0;
    std::int32_t index = 0;
    for (std::int32_t type : {1, 10}) {
        pg::NEWSEL(type, 0, ierr);
        pg::NEWASU(0, type, index, ierr);
    }
    pg::NEWASU(10, 1, index, ierr);
    pg::CURSEL(10, 0, ierr);
    for (int k = 1; k <= kNodes; ++k) {
        pg::Ptr node;
        pg::NEWNOD({1, 1, k}, {static_cast<float>(k), 0, 0}, node, ierr);
    }
    command_model::read_commands_from_files(the_dir);
}

// One TAG command with the given answers: the seconds SELNOD took.
double select(const std::string& answers)
{
    command_model::start_command(the_dir, "TAG " + answers + "\n", "TAG");
    int changed = 0;
    const auto start = std::chrono::steady_clock::now();
    application::SELNOD(0, 1, 1, 0, changed);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(changed);
    return took.count();
}

void BM_GroupStrategies(benchmark::State& state)
{
    build();
    double huge = 0;
    double all = 0;
    double lookups = 0;
    for (auto _ : state) {
        huge += select("GROUP 1 1 1 10000000 7 END");
        all += select("ALL");
        lookups += select("GROUP 1 1 1 300000 1 END");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["huge_ms"] = 1000.0 * huge / n;
    state.counters["all_ms"] = 1000.0 * all / n;
    state.counters["lookups_ms"] = 1000.0 * lookups / n;
    state.counters["huge/all"] = huge / all;
    state.counters["lookups/all"] = lookups / all;
}
BENCHMARK(BM_GroupStrategies)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    command_model::close_model(the_dir);
    return 0;
}
