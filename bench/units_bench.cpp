// Unit layer against stdio in the same run: formatted lines written and read
// back, and direct-access records of the model file's size.

#include "platform/units.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Both the number of lines in one iteration and the item count reported for it, so the four line
// benchmarks can be compared per line.
constexpr int kLines = 100000;
// With its newline a line takes 81 bytes, so the stdio file is 8,100,000 bytes long.
const std::string kLine(80, 'x');

// The process id keeps two runs side by side apart, and the name keeps the benchmarks of one run
// apart. Without TMPDIR, "unit" in process 42 gives /tmp/qubrix-bench-unit-42.
std::string scratch_path(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/qubrix-bench-" + name + "-" + std::to_string(::getpid());
}

void BM_StdioWriteLines(benchmark::State& state)
{
    const std::string path = scratch_path("stdio");
    for (auto _ : state) {
        // Opening and closing are inside the timed loop, here and in the unit version, so their
        // cost is part of the time per line. Mode "w" empties the file that the iteration before
        // left.
        std::FILE* file = std::fopen(path.c_str(), "w");
        for (int i = 0; i < kLines; ++i) {
            std::fwrite(kLine.data(), 1, kLine.size(), file);
            std::fputc('\n', file);
        }
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StdioWriteLines);

void BM_UnitWriteLines(benchmark::State& state)
{
    const std::string path = scratch_path("unit");
    platform::OpenRequest request;
    request.path = path;
    request.disposition = platform::Disposition::Unknown;
    for (auto _ : state) {
        platform::open_unit(10, request);
        // The path stays the same and is removed only after the loop, so from the second iteration
        // on the unit opens on a file already full of lines.
        platform::endfile_unit(10);
        for (int i = 0; i < kLines; ++i)
            platform::write_line(10, kLine);
        platform::close_unit(10);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_UnitWriteLines);

// Called before the timed loop, so making the input is not measured. The caller removes the file.
std::string file_of_lines(const char* name)
{
    const std::string path = scratch_path(name);
    std::FILE* file = std::fopen(path.c_str(), "w");
    for (int i = 0; i < kLines; ++i)
        std::fprintf(file, "%s\n", kLine.c_str());
    std::fclose(file);
    return path;
}

void BM_StdioReadLines(benchmark::State& state)
{
    const std::string path = file_of_lines("stdio-read");
    // One fgets call must return one whole line: 80 characters, the newline and the terminating
    // null need 82 bytes. A kLine of more than 254 characters would be split over several calls.
    std::vector<char> buffer(256);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "r");
        while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file) != nullptr)
            benchmark::DoNotOptimize(buffer.data());
        std::fclose(file);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_StdioReadLines);

void BM_UnitReadLines(benchmark::State& state)
{
    const std::string path = file_of_lines("unit-read");
    platform::OpenRequest request;
    request.path = path;
    request.disposition = platform::Disposition::Old;
    std::string line;
    for (auto _ : state) {
        platform::open_unit(10, request);
        // Any status other than 0 ends the loop, the end of the file included.
        while (platform::read_line(10, line) == 0)
            benchmark::DoNotOptimize(line.data());
        platform::close_unit(10);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_UnitReadLines);

void BM_UnitDirectRecords(benchmark::State& state)
{
    constexpr int kRecords = 256;
    const std::string path = scratch_path("direct");
    platform::OpenRequest request;
    request.path = path;
    request.disposition = platform::Disposition::Unknown;
    request.access = platform::Access::Direct;
    request.form = platform::Form::Unformatted;
    request.record_length = 65536;
    // Unlike in the line benchmarks, the unit is opened once before the loop, so only the record
    // transfers are timed.
    platform::open_unit(20, request);
    // The size must stay equal to record_length above.
    std::vector<std::byte> record(65536, std::byte{1});
    for (auto _ : state) {
        // Record numbers start at 1. All 256 records are written before the first is read back, so
        // each read finds a written record.
        for (int r = 1; r <= kRecords; ++r)
            platform::write_direct(20, r, record);
        for (int r = 1; r <= kRecords; ++r)
            platform::read_direct(20, r, record);
    }
    platform::close_unit(20);
    std::remove(path.c_str());
    // The 2 counts the write and the read: 2 x 256 x 65536 = 33,554,432 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * 2 * kRecords * 65536);
}
BENCHMARK(BM_UnitDirectRecords);

}  // namespace

BENCHMARK_MAIN();
