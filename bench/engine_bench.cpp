// The pick and redraw engine: the redraw of a stored segment of 10^5 lines
// and a hit search among 10^5 named objects, each against a plain loop over
// the same primitives in the same run (sending the lines straight to the
// driver; testing every line against the aperture). At the end each engine
// time is shown as a ratio to its loop.

#include "graphics/kernel/kiro.h"
#include "tests/support/resets.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kCode = 90;

struct Line {
    float x1, y1, x2, y2;
};

const std::vector<Line>& lines()
{
    static const std::vector<Line> out = [] {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> c(0.0f, 1.0f);
        std::vector<Line> v(kLines);
        for (Line& l : v)
            l = {c(random), c(random), c(random), c(random)};
        return v;
    }();
    return out;
}

std::uint64_t driver_words = 0;
std::array<float, 4> hit_tool{};

// A kind-4 device that counts what reaches it and leaves hit searches to
// the kernel.
void open_device()
{
    support::reset_graphics_kernel();
    kiro::set_error_hook([](kiro::ErrorRecord&) {});
    kiro::set_driver(kCode, [](int fc) {
        kiro::DriverBlock& block = kiro::DRVBLK();
        if (fc == kiro::DRVBUF) {
            driver_words += static_cast<std::uint64_t>(block.word_count);
            return;
        }
        if (fc != kiro::DRVCTL)
            return;
        if (block.letter() == '@')
            block.set_param(4, kiro::kKindEngine);
        if (block.letter() == 'C')
            block.set_param(1, 0);
        if (block.letter() == 'H') {
            for (int k = 1; k <= block.param(2); ++k)
                block.set_int(k, -1);
            block.set_int(block.param(2) + 1, 1);
            for (int k = 0; k < 4; ++k)
                block.set_real(kiro::kFirstReal + k, hit_tool[static_cast<std::size_t>(k)]);
        }
    });
    kiro::NITDEV(kCode);
    int id = 0;
    kiro::ALOBUF(8 * kLines, 0, 0, id);
    kiro::RETAIN(1);
}

void BM_PlainDraw(benchmark::State& state)
{
    open_device();
    kiro::DriverBlock& block = kiro::DRVBLK();
    for (auto _ : state) {
        for (const Line& l : lines()) {
            const float a[3] = {l.x1, l.y1, 0};
            kiro::pack_operands(5, 1, std::span<const float>(a));
            kiro::DRVSWT(kiro::DRVBUF);
            const float b[3] = {l.x2, l.y2, 0};
            kiro::pack_operands(5, 3, std::span<const float>(b));
            kiro::DRVSWT(kiro::DRVBUF);
        }
        benchmark::DoNotOptimize(block.words.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

void BM_Redraw(benchmark::State& state)
{
    open_device();
    kiro::BGNPIC(1);
    for (const Line& l : lines()) {
        kiro::LINE(l.x1, l.y1, 0);
        kiro::LINE(l.x2, l.y2, 1);
    }
    kiro::ENDPIC();
    for (auto _ : state)
        kiro::REDRAW();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

// The aperture sits on the first line drawn, which the search reaches last.
std::array<float, 4> target()
{
    const Line& l = lines().front();
    return {(l.x1 + l.x2) / 2, (l.y1 + l.y2) / 2, 0.0005f, 0.0005f};
}

void BM_PlainHitLoop(benchmark::State& state)
{
    const auto t = target();
    for (auto _ : state) {
        int found = 0;
        for (int k = kLines - 1; k >= 0; --k) {  // every hit, as the search below
            const Line& l = lines()[static_cast<std::size_t>(k)];
            // The line's distance from the centre against the aperture.
            const float dx = l.x2 - l.x1;
            const float dy = l.y2 - l.y1;
            const float len2 = dx * dx + dy * dy;
            float u = len2 > 0 ? ((t[0] - l.x1) * dx + (t[1] - l.y1) * dy) / len2 : 0;
            u = std::fmin(1.0f, std::fmax(0.0f, u));
            if (std::fabs(l.x1 + u * dx - t[0]) <= t[2] / 2 && std::fabs(l.y1 + u * dy - t[1]) <= t[3] / 2) {
                ++found;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

void BM_HitSearch(benchmark::State& state)
{
    open_device();
    // One segment per 1000 objects, each object a named line; the first
    // segment has the lowest priority and is searched last.
    for (int s = 0; s < kLines / 1000; ++s) {
        kiro::BGNPIC(s + 1);
        for (int k = s * 1000; k < (s + 1) * 1000; ++k) {
            const Line& l = lines()[static_cast<std::size_t>(k)];
            kiro::BGNNAM(k % 4095 + 1);
            kiro::LINE(l.x1, l.y1, 0);
            kiro::LINE(l.x2, l.y2, 1);
            kiro::ENDNAM();
        }
        kiro::ENDPIC();
        kiro::PRIPIC(s + 1, s);
        kiro::LPSPIC(s + 1, 1);
    }
    hit_tool = target();
    std::array<int, 10> path{};
    for (auto _ : state) {
        int count = 0;
        kiro::SMPHIT(3, 10, path, count);
        // Every later hit too, to the end of the walk.
        while (count > 0)
            kiro::NXTHIT(10, path, count);
        benchmark::DoNotOptimize(path.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

BENCHMARK(BM_PlainDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainHitLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitSearch)->Unit(benchmark::kMillisecond);

void summary(const bench_timing::TimingReporter& times)
{
    const auto against_plain = [&](const char* engine, const char* plain, const char* what) {
        if (const auto ratio = times.ratio(engine, plain))
            std::printf("%s takes %.1f x the time of the plain loop.\n", what, *ratio);
    };
    against_plain("BM_Redraw", "BM_PlainDraw", "Redrawing a stored segment of 10^5 lines");
    against_plain("BM_HitSearch", "BM_PlainHitLoop", "Searching 10^5 named objects for hits");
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
