// The PostScript driver on a page of a million line instructions, written to
// a file in the temporary folder, against writing the same bytes to a file
// there with one buffered write in the same run. After the table: the
// driver's time over the bare output's, the least of the repetitions.

#include "graphics/drivers/postscript/drv090.h"
#include "graphics/kernel/kiro.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kInstructions = 1000000;

void send_point(int sub_code, float x, float y)
{
    const std::array<float, 3> point = {x, y, 0.0f};
    kiro::pack_operands(5, sub_code, point);
    kiro::DRVBLK().status = 0;
    kirops::DRV090(kiro::DRVBUF);
}

// One page: a segment of polylines with a move every 50 points, so paths
// run in pieces, join with relative moves and are stroked past 500 points.
void write_page(int fd)
{
    kiro::DriverBlock& block = kiro::DRVBLK();
    block.params.fill(0);
    block.set_param(3, 90 * 256 + 2);
    block.set_param(7, fd);
    block.set_param(10, 1);
    block.control = 16 * 256 + '@';
    kirops::DRV090(kiro::DRVCTL);
    kiro::pack_value(10, 1);
    kirops::DRV090(kiro::DRVBUF);
    for (int i = 0; i < kInstructions; ++i) {
        const float x = static_cast<float>(i % 997) / 997.0f;
        const float y = static_cast<float>((i * 7) % 991) / 991.0f;
        send_point(i % 50 == 0 ? 1 : 3, x, y);
    }
    kiro::pack_value(10, 0);
    kirops::DRV090(kiro::DRVBUF);
    kiro::pack_sub(8, 4, 255);
    kirops::DRV090(kiro::DRVBUF);
}

// A file of this process in the temporary folder.
std::string temporary_file(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/qubrix-bench-" + name + "-" + std::to_string(::getpid());
}

// The driver writes each page into a new file, as PLOT does.
void BM_PostScriptPage(benchmark::State& state)
{
    const std::string path = temporary_file("ps");
    for (auto _ : state) {
        // The kernel and the driver only: this runs inside the timed loop.
        // The kernel starts before the file is opened, as in the program.
        kiro::reset_for_tests();
        kirops::reset_for_tests();
        const int fd = kiro::OpenWrite(path);
        write_page(fd);
        kiro::CloseFd(fd);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kInstructions);
}
BENCHMARK(BM_PostScriptPage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);

// The baseline: the page's bytes, made once, written into a new file with
// one buffered write.
void BM_SameBytesOneWrite(benchmark::State& state)
{
    const std::string path = temporary_file("bytes");
    kiro::reset_for_tests();
    kirops::reset_for_tests();
    const int file = kiro::OpenWrite(path);
    write_page(file);
    kiro::CloseFd(file);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string page = bytes.str();
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.c_str(), "w");
        std::fwrite(page.data(), 1, page.size(), out);
        std::fclose(out);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(state.iterations() * kInstructions);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_SameBytesOneWrite)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(false);

void summary(const bench_timing::TimingReporter& times)
{
    if (const auto ratio = times.ratio("BM_PostScriptPage/repeats:3", "BM_SameBytesOneWrite/repeats:3"))
        std::printf("\nThe PostScript driver relative to writing the same bytes to a file: %.2f x\n", *ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
