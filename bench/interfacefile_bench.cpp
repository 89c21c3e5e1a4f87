// Interface-file records: writing and reading a file of 10^6 four-value
// records through WRTREC and REAREC, against writing and reading the same
// bytes with snprintf/fwrite and fgets/strtof in the same run. At the end the
// time of each of ours is shown as a ratio to its plain baseline.

#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every integer up to this count lies below 2^24 (16777216), so node_values turns each k into a
// float without rounding. The readers report this count as items read without counting, so it must
// match what the writers put in the files.
constexpr int kRecords = 1000000;
constexpr int kUnit = 40;

// A reader finds its writer's file only by building the same name, so a name changed in one place
// must change in the writer, the reader and summary.
std::string scratch(const char* name) { return bench_timing::scratch_path(name).string(); }

std::array<float, 4> node_values(int k) { return {static_cast<float>(k), static_cast<float>(k), 6.0F, 123456.0F}; }

void BM_Wrtrec(benchmark::State& state)
{
    const std::string path = scratch("qubrix_bench_wrtrec.fem");
    for (auto _ : state) {
        // Starts each pass with no file, as mode "w" empties the baseline's; the removal is inside
        // the timed loop.
        std::filesystem::remove(path);
        platform::OpenRequest request{path, platform::Disposition::Unknown};
        platform::open_unit(kUnit, request);
        int lines = 0;
        int status = 0;
        for (int k = 1; k <= kRecords; ++k) {
            const std::array<float, 4> v = node_values(k);
            interfacefile::WRTREC(kUnit, 1, "GNODE", v, 4, {}, lines, status);
        }
        // Closing is timed, as is fclose in the baseline, where buffered bytes may only then be
        // written.
        platform::close_unit(kUnit);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_Fprintf_Write(benchmark::State& state)
{
    const std::string path = scratch("qubrix_bench_fprintf.fem");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        // A line takes 8 + 4 x 16 characters and a newline, 73 in all, or 74 with the terminating
        // null.
        std::array<char, 80> line;
        for (int k = 1; k <= kRecords; ++k) {
            const std::array<float, 4> v = node_values(k);
            // The blanks that pad the name to 8 characters put the first value at offset 8, where
            // BM_Fgets_Read looks for it.
            const int n = std::snprintf(line.data(), line.size(), "%-8s%16.8E%16.8E%16.8E%16.8E\n", "GNODE",
                                        static_cast<double>(v[0]), static_cast<double>(v[1]), static_cast<double>(v[2]),
                                        static_cast<double>(v[3]));
            std::fwrite(line.data(), 1, static_cast<std::size_t>(n), file);
        }
        std::fclose(file);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_Rearec(benchmark::State& state)
{
    const std::string path = scratch("qubrix_bench_wrtrec.fem");
    std::vector<float> values(interfacefile::kValueCapacity);
    std::vector<std::string> text(interfacefile::kTextCapacity);
    std::string identifier;
    for (auto _ : state) {
        // Reads the file that BM_Wrtrec leaves behind, so that benchmark has to run first.
        platform::OpenRequest request{path, platform::Disposition::Old};
        request.read_only = true;
        platform::open_unit(kUnit, request);
        interfacefile::reset_look_ahead();
        // Declared inside the loop because the while below needs end_of_file and status at zero;
        // kept from the previous pass, they would end the next one before its first read.
        int count = 0, end_of_file = 0, complete = 0, lines = -1, status = 0;
        double sum = 0.0;
        while (end_of_file == 0 && status == 0) {
            interfacefile::REAREC(kUnit, 1, identifier, values, interfacefile::kValueCapacity, count, text,
                                  interfacefile::kTextCapacity, end_of_file, complete, lines, status);
            sum += static_cast<double>(values[0]);
        }
        // Using the sum keeps the compiler from dropping the work that produced it.
        benchmark::DoNotOptimize(sum);
        platform::close_unit(kUnit);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

void BM_Fgets_Read(benchmark::State& state)
{
    const std::string path = scratch("qubrix_bench_fprintf.fem");
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "r");
        // Longer than the 74 bytes of a line with its null, so each fgets takes one whole line and
        // the fixed offsets below hold.
        std::array<char, 128> line;
        double sum = 0.0;
        while (std::fgets(line.data(), static_cast<int>(line.size()), file) != nullptr) {
            // The 17th character stays zero because only 16 are copied in; strtof needs it to stop
            // at the end of the field.
            std::array<char, 17> field{};
            for (int k = 0; k < 4; ++k) {
                // Value k starts at 8 + 16k: offsets 8, 24, 40 and 56, the last ending at 71, just
                // before the newline.
                std::copy_n(line.data() + 8 + 16 * k, 16, field.data());
                sum += static_cast<double>(std::strtof(field.data(), nullptr));
            }
        }
        benchmark::DoNotOptimize(sum);
        std::fclose(file);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords);
}

// Registration order matters: each writer stands before the reader of its file. The fixed count
// also adds "/iterations:3" to the reported names, which summary looks up.
BENCHMARK(BM_Wrtrec)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fprintf_Write)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Rearec)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Fgets_Read)->Unit(benchmark::kMillisecond)->Iterations(3);

// After the table: each of ours over its baseline; the goal is
// at most 2 (at least half the baseline's speed).
void summary(const bench_timing::TimingReporter& times)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_Wrtrec/iterations:3", "BM_Fprintf_Write/iterations:3"},
        {"BM_Rearec/iterations:3", "BM_Fgets_Read/iterations:3"},
    };
    std::printf("\nTime relative to the plain float formatter and parser (goal: at most 2):\n");
    // A pair without a ratio is skipped instead of printed.
    for (const auto& [ours, baseline] : pairs)
        if (const auto ratio = times.ratio(ours, baseline))
            std::printf("  %-24s %6.2f x %s\n", ours, *ratio, baseline);
    // The files can go only here, since the readers need them after the writers have finished.
    std::filesystem::remove(scratch("qubrix_bench_wrtrec.fem"));
    std::filesystem::remove(scratch("qubrix_bench_fprintf.fem"));
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Elapsed time includes waiting for the disk, which CPU time would leave out.
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
