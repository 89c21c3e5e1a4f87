// The Fortran edit-form formatter and the numeric-field parser against
// snprintf and strtod in the same run. Each pair formats (or reads) the same
// 1024 values of mixed magnitude and sign; at the end the time of each of
// ours is shown as a ratio to its C library baseline.

#include "foundation/numbers/fortran.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Serves as both table length and items per iteration, so the reported rate is per value, not per
// pass.
constexpr std::size_t kValues = 1024;

// Built once, on the first call, from a fixed seed; both sides of a pair therefore work on the
// same values in the same order.
const std::vector<double>& values()
{
    static const std::vector<double> table = [] {
        std::mt19937_64 random(11);
        // With exponents from -8 to 8, magnitudes stay below 10^9: a mantissa of 2.5 and an
        // exponent of 3 give 2500.
        std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
        std::uniform_int_distribution<int> exponent(-8, 8);
        std::vector<double> result(kValues);
        for (double& value : result)
            value = mantissa(random) * std::pow(10.0, exponent(random));
        return result;
    }();
    return table;
}

// Both readers parse these same strings. The scale factor 1 puts one digit before the point, so
// 2500 becomes 2.500000E+03, right-justified in 16 characters with leading blanks.
const std::vector<std::string>& texts()
{
    static const std::vector<std::string> table = [] {
        std::vector<std::string> result;
        for (double value : values())
            result.push_back(fortran::E(16, 6, value, 1));
        return result;
    }();
    return table;
}

// Taking the writer as a template parameter lets the compiler inline the lambda, so no indirect
// call need be added to either side's time.
template <typename Write>
void run_writes(benchmark::State& state, Write write)
{
    // Leaves room for the null that snprintf adds and for numbers wider than their field, since a
    // C width is only a minimum.
    std::array<char, 40> field;
    for (auto _ : state) {
        for (double value : values()) {
            write(field, value);
            benchmark::DoNotOptimize(field.data());
        }
        // Together with the address handed over above, this makes the compiler treat the
        // characters as read, so the writes can't be removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}

void BM_Fortran_1PE16_6(benchmark::State& state)
{
    // The length of the span is the field width. The last argument, 1, matches %E, which also
    // writes one digit before the point.
    run_writes(state, [](std::array<char, 40>& f, double v) { fortran::put_e(std::span(f).first(16), 6, v, 1); });
}
void BM_Snprintf_1PE16_6(benchmark::State& state)
{
    run_writes(state, [](std::array<char, 40>& f, double v) { std::snprintf(f.data(), f.size(), "%16.6E", v); });
}
void BM_Fortran_F14_4(benchmark::State& state)
{
    run_writes(state, [](std::array<char, 40>& f, double v) { fortran::put_f(std::span(f).first(14), 4, v); });
}
void BM_Snprintf_F14_4(benchmark::State& state)
{
    // -123456789 needs 15 characters here, one more than the width, and snprintf then widens the
    // field.
    run_writes(state, [](std::array<char, 40>& f, double v) { std::snprintf(f.data(), f.size(), "%14.4f", v); });
}
void BM_Fortran_G14_6(benchmark::State& state)
{
    run_writes(state, [](std::array<char, 40>& f, double v) { fortran::put_g(std::span(f).first(14), 6, v); });
}
void BM_Snprintf_G14_6(benchmark::State& state)
{
    // %G chooses its form by exponent: 2500 prints as 2500 but 0.000025 as 2.5E-05, so the mixed
    // table exercises both.
    run_writes(state, [](std::array<char, 40>& f, double v) { std::snprintf(f.data(), f.size(), "%14.6G", v); });
}
void BM_Fortran_I12(benchmark::State& state)
{
    run_writes(state, [](std::array<char, 40>& f, double v) {
        // The cast cuts toward zero, so 2.5678 gives 2567 and anything smaller than 0.001 gives 0.
        // Products stay below 10^12, too large for 32 bits but well within 64.
        fortran::put_i(std::span(f).first(12), static_cast<std::int64_t>(v * 1000.0));
    });
}
void BM_Snprintf_I12(benchmark::State& state)
{
    run_writes(state, [](std::array<char, 40>& f, double v) {
        std::snprintf(f.data(), f.size(), "%12lld", static_cast<long long>(v * 1000.0));
    });
}

void BM_Fortran_Read(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0.0;
        for (const std::string& text : texts()) {
            // Zeroed for every text so that nothing carries over from the one before.
            double value = 0.0;
            fortran::read_real(text, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}
void BM_Strtod_Read(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0.0;
        for (const std::string& text : texts())
            sum += std::strtod(text.c_str(), nullptr);
        // The sum is needed only to keep the parsing from being optimised away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kValues);
}

// No iteration count is fixed here, so the reported names are the bare function names that summary
// looks up; an option that adds a suffix would have to be repeated there.
BENCHMARK(BM_Fortran_1PE16_6);
BENCHMARK(BM_Snprintf_1PE16_6);
BENCHMARK(BM_Fortran_F14_4);
BENCHMARK(BM_Snprintf_F14_4);
BENCHMARK(BM_Fortran_G14_6);
BENCHMARK(BM_Snprintf_G14_6);
BENCHMARK(BM_Fortran_I12);
BENCHMARK(BM_Snprintf_I12);
BENCHMARK(BM_Fortran_Read);
BENCHMARK(BM_Strtod_Read);

// After the table: each "Fortran" time over its baseline's.
void summary(const bench_timing::TimingReporter& times)
{
    const std::pair<const char*, const char*> pairs[] = {
        {"BM_Fortran_1PE16_6", "BM_Snprintf_1PE16_6"}, {"BM_Fortran_F14_4", "BM_Snprintf_F14_4"},
        {"BM_Fortran_G14_6", "BM_Snprintf_G14_6"},     {"BM_Fortran_I12", "BM_Snprintf_I12"},
        {"BM_Fortran_Read", "BM_Strtod_Read"},
    };
    std::printf("\nTime relative to the C library in the same run (below 1 is faster):\n");
    // A pair lacking a ratio prints no line.
    for (const auto& [ours, baseline] : pairs)
        if (const auto ratio = times.ratio(ours, baseline))
            std::printf("  %-22s %6.2f x %s\n", ours, *ratio, baseline);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // CPU time suits these loops, which compute in memory and wait for no file; summary is handed
    // over as a callback for the reporter.
    bench_timing::TimingReporter reporter(bench_timing::Clock::cpu, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
