// The segment recorder: 10^6 words of moves and draws recorded into a
// picture buffer and expanded again, against copying the same words, in the
// same run. At the end the recorder's time is shown as a ratio to the copy.

#include "graphics/kernel/kiro.h"
#include "tests/support/resets.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kWords = 1000000;
// Each instruction is four words, a header and three coordinates, so 10^6 words make 250000
// instructions and the recording loop's steps of 4 end exactly at the end of the stream.
constexpr std::size_t kInstructions = kWords / 4;

// Moves and draws with one coordinate in three repeated, as polylines are.
const std::vector<std::uint32_t>& stream()
{
    // Built once on first use from a fixed seed, so both benchmarks work on the same words and
    // neither times the generator.
    static const std::vector<std::uint32_t> words = [] {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
        std::vector<std::uint32_t> out;
        out.reserve(kWords);
        float y = 0;
        for (std::size_t k = 0; k < kInstructions; ++k) {
            // y is drawn anew at k = 1 and 2 and kept at k = 3, which therefore repeats the y of k
            // = 2; the third coordinate is 0 throughout.
            if (k % 3 != 0)
                y = coordinate(random);
            out.push_back(kiro::instruction(5, k % 50 == 0 ? 1 : 3, 0));
            out.push_back(std::bit_cast<std::uint32_t>(coordinate(random)));
            out.push_back(std::bit_cast<std::uint32_t>(y));
            out.push_back(std::bit_cast<std::uint32_t>(0.0f));
        }
        return out;
    }();
    return words;
}

void BM_Copy(benchmark::State& state)
{
    const std::vector<std::uint32_t>& in = stream();
    std::vector<std::uint32_t> out(in.size());
    for (auto _ : state) {
        std::copy(in.begin(), in.end(), out.begin());
        // Without these two calls the compiler could drop the copy, as nothing reads its result.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWords));
}

void BM_RecordAndReplay(benchmark::State& state)
{
    const std::vector<std::uint32_t>& in = stream();
    support::reset_graphics_kernel();
    int id = 0;
    // The buffer is allocated once, outside the timed loop, and each iteration records into it
    // again through the same id.
    kiro::ALOBUF(static_cast<int>(kWords) + 1000, 0, 0, id);
    kiro::DriverBlock& block = kiro::DRVBLK();
    for (auto _ : state) {
        // Cleared on each pass because the block outlives the iteration: parameter 1, read as the
        // length below, would otherwise still hold the last pass's value.
        block.params.fill(0);
        block.set_param(2, static_cast<int>(kWords) + 900);
        block.set_param(3, 2);
        block.set_param(4, 2);
        block.set_param(5, id);
        block.set_param(6, 9);
        // The control word is a number times 256 plus a letter's code, here 1536 + 66 = 1602.
        block.control = 6 * 256 + 'B';
        kiro::record(kiro::DRVCTL);
        for (std::size_t k = 0; k < in.size(); k += 4) {
            std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(k), 4, block.words.begin());
            block.word_count = 4;
            block.status = 0;
            kiro::record(kiro::DRVBUF);
        }
        kiro::pack_value(10, 0);
        kiro::record(kiro::DRVBUF);
        block.control = 1 * 256 + 'E';
        kiro::record(kiro::DRVCTL);
        // Read only after the 'E' control call, since this loop never sets parameter 1 itself. It
        // must be at least 2, or the unsigned count below wraps round.
        const int length = block.param(1);
        const auto replayed = kiro::expand_recorded(
            kiro::picture_buffer_words(id).subspan(10, static_cast<std::size_t>(length - 2)));
        benchmark::DoNotOptimize(replayed.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kWords));
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordAndReplay)->Unit(benchmark::kMillisecond);

void summary(const bench_timing::TimingReporter& times)
{
    // Prints nothing when there is no ratio to show.
    if (const auto ratio = times.ratio("BM_RecordAndReplay", "BM_Copy"))
        std::printf("\nRecording and replaying 10^6 words takes %.1f x the time of copying them.\n", *ratio);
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
