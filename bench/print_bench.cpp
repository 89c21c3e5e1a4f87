// Paged report lines through WRLINE against the same lines written to the
// same unit directly, in the same run: the cost of paging and headings.

#include "foundation/print/trevin.h"
#include "platform/units.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both benchmarks use this unit in turn, so each must close it before the next open.
constexpr int kUnit = 10;
constexpr int kLines = 100000;

std::string scratch_path(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    // The process number keeps runs going on at the same time from sharing a file.
    return std::string(dir != nullptr ? dir : "/tmp") + "/qubrix-bench-" + name + "-" + std::to_string(::getpid());
}

// Called inside both timed loops, so the cost of opening falls on both sides of the comparison.
void open_scratch(const std::string& path)
{
    platform::OpenRequest request;
    request.path = path;
    request.disposition = platform::Disposition::Unknown;
    platform::open_unit(kUnit, request);
    platform::endfile_unit(kUnit);
}

void BM_UnitLinesBaseline(benchmark::State& state)
{
    const std::string path = scratch_path("print-baseline");
    // The leading blank is spelled out here, making 101 characters.
    const std::string line = " " + std::string(100, 'x');
    for (auto _ : state) {
        open_scratch(path);
        for (int i = 0; i < kLines; ++i)
            platform::write_line(kUnit, line);
        platform::close_unit(kUnit);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_UnitLinesBaseline);

void BM_WrlinePagedWithHeadings(benchmark::State& state)
{
    const std::string path = scratch_path("print-wrline");
    const std::vector<std::string> main = {"NODE COORDINATES", "SUPERELEMENT 1"};
    const std::vector<std::string> table = {"  NODE           X           Y           Z"};
    for (auto _ : state) {
        open_scratch(path);
        // Paging and headings are set up anew in each iteration, before the first line. This setup
        // is timed too, but is spread over 100000 lines.
        trevin::INIPRT();
        trevin::INIUNI(kUnit);
        trevin::INIPAG(60, 132, 1, 0);
        trevin::MAIHDG(main, 2, 1);
        trevin::TABHDG(table, 1);
        std::string line(100, 'x');
        for (int i = 0; i < kLines; ++i)
            trevin::WRLINE(line);
        platform::close_unit(kUnit);
    }
    std::remove(path.c_str());
    // Counts the lines handed to WRLINE, not headings, so the rate compares directly with the
    // baseline's.
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WrlinePagedWithHeadings);

}  // namespace

BENCHMARK_MAIN();
