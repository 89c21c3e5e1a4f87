// The PostScript driver on a page of a million line instructions, written to
// /dev/null, against writing the same bytes with one buffered write in the
// same run: the ratio is the driver's cost per byte over the bare output.

#include "graphics/drivers/postscript/drv090.h"
#include "graphics/kernel/kiro.h"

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
    // The kernel and the driver only: this runs inside the timed loop.
    kiro::reset_for_tests();
    kirops::reset_for_tests();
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

void BM_PostScriptPage(benchmark::State& state)
{
    const int fd = kiro::OpenWrite("/dev/null");
    for (auto _ : state)
        write_page(fd);
    kiro::CloseFd(fd);
    state.SetItemsProcessed(state.iterations() * kInstructions);
}
BENCHMARK(BM_PostScriptPage)->Unit(benchmark::kMillisecond);

// The baseline: the page's bytes, made once, written with one buffered write.
void BM_SameBytesOneWrite(benchmark::State& state)
{
    const char* dir = std::getenv("TMPDIR");
    const std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/qubrix-bench-ps-" +
                             std::to_string(::getpid());
    const int file = kiro::OpenWrite(path);
    write_page(file);
    kiro::CloseFd(file);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string page = bytes.str();
    std::remove(path.c_str());
    for (auto _ : state) {
        std::FILE* out = std::fopen("/dev/null", "w");
        std::fwrite(page.data(), 1, page.size(), out);
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * kInstructions);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
}
BENCHMARK(BM_SameBytesOneWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
