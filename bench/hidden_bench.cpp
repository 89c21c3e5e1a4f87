// Hidden-line resolution of scenes of 10^3, 5*10^3 and 2*10^4 small
// squares scattered in depth, each against a brute-force pass over the
// same scene in the same run (every pair of polygons tested for box
// overlap, the work the candidate search by sorted extents avoids). At the end the
// growth of each from size to size is shown beside the growth of n log n.

#include "graphics/hidden/hlhs.h"
#include "graphics/hidden/state.h"
#include "graphics/kernel/kiro.h"
#include "tests/support/resets.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kCode = 90;
constexpr std::array<int, 3> kSizes = {1000, 5000, 20000};

// A device that swallows what it is sent, and an open segment.
void open_device()
{
    support::reset_graphics_hidden();
    kiro::set_error_hook([](kiro::ErrorRecord&) {});
    kiro::set_driver(kCode, [](int fc) {
        kiro::DriverBlock& block = kiro::DRVBLK();
        if (fc == kiro::DRVCTL && block.letter() == 'C')
            block.set_param(1, 0);
    });
    kiro::NITDEV(kCode);
    kiro::ENTCHK(0, -1);
    kiro::BGNPIC(1);
}

// n squares whose side keeps about four neighbours overlapping each.
void collect(int n)
{
    hlhs::NITHID();
    hlhs::BFACEV(0);
    std::mt19937 random(60);
    std::uniform_real_distribution<float> c(0.0f, 1.0f);
    const float side = 1.0f / std::sqrt(static_cast<float>(n));
    for (int k = 0; k < n; ++k) {
        const float x = c(random) * (1 - side), y = c(random) * (1 - side), z = c(random);
        const std::array<float, 4> xs = {x, x + side, x + side, x};
        const std::array<float, 4> ys = {y, y, y + side, y + side};
        const std::array<float, 4> zs = {z, z, z, z};
        hlhs::HIDPOL(xs, ys, zs, 1);
    }
}

void BM_Resolve(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    open_device();
    const int options[1] = {0};
    for (auto _ : state) {
        state.PauseTiming();
        collect(n);
        state.ResumeTiming();
        hlhs::INSHID(options, 1);
    }
    state.SetComplexityN(n);
}

void BM_BruteForce(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    open_device();
    collect(n);
    const hlhs::Polygons& polygons = hlhs::polygons();
    for (auto _ : state) {
        long overlaps = 0;
        for (const hlhs::Polygon& a : polygons)
            for (const hlhs::Polygon& b : polygons)
                overlaps += a.box[0] < b.box[1] && b.box[0] < a.box[1] && a.box[2] < b.box[3] && b.box[2] < a.box[3] &&
                            b.box[5] >= a.box[4];
        benchmark::DoNotOptimize(overlaps);
    }
}

BENCHMARK(BM_Resolve)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BruteForce)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);

void summary(const bench_timing::TimingReporter& times)
{
    for (const char* name : {"BM_Resolve", "BM_BruteForce"})
        for (std::size_t k = 1; k < kSizes.size(); ++k) {
            const std::string from = std::string(name) + "/" + std::to_string(kSizes[k - 1]);
            const std::string to = std::string(name) + "/" + std::to_string(kSizes[k]);
            const auto ratio = times.ratio(to, from);
            if (!ratio)
                continue;
            const double n0 = kSizes[k - 1], n1 = kSizes[k];
            std::printf("%s from %d to %d: time x %.1f (n log n x %.1f, n^2 x %.1f)\n", name, kSizes[k - 1], kSizes[k],
                        *ratio, n1 * std::log(n1) / (n0 * std::log(n0)), (n1 / n0) * (n1 / n0));
        }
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
