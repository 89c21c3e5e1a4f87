// A hidden-line page through the program, as a user makes it: DISPLAY and
// PLOT of an assembly with SET GRAPHICS HIDDEN ON, and the same with its
// elements filled, against the same page without hidden lines. The assembly holds m copies of one 10 x 10
// first-level plate in two layers: half of them side by side in a square
// at height 0, the other half the same 4 units below and shifted by half a
// plate, so that the upper layer hides most of the lower. m runs from 160
// to 10240 copies (16,000 to 1,024,000 faces), and 8192 copies (819,200
// faces) are measured beside them. Each stage is the least CPU
// time (user and system) of a few runs of the program on a fresh copy of
// the model, beyond that of a run that only opens and closes it. At the
// end: the growth of the hidden-line and filled pages over each fourfold of
// faces beside that of n log n, and their times over the page without
// hidden lines (goals: growth at most 4.5, the hidden-line page at most 5
// times the plain one, the filled page at most 8 times).
// Up to 640 copies, where a machine's noise may hide the small times, the
// instructions callgrind counts in one run of each give the same ratios.
// QUBRIX_BENCH_HIDDEN_LARGEST lowers the largest number of copies (10240);
// QUBRIX_BENCH_HIDDEN_PROGRAM names another build of the program to run.

#include "bench/program_runs.h"
#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using program_runs::kPlate;

constexpr int kRuns = 3;
constexpr int kCountedLargest = 640;  // copies whose runs callgrind counts
constexpr std::array<int, 5> kCopies = {160, 640, 2560, 8192, 10240};

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_hidden_bench"); }
std::filesystem::path model_folder(int m) { return folder() / ("m" + std::to_string(m)); }

int largest_copies()
{
    const char* text = std::getenv("QUBRIX_BENCH_HIDDEN_LARGEST");
    return text != nullptr && std::atoi(text) >= kCopies[1] ? std::atoi(text) : kCopies.back();
}

std::string program() { return program_runs::program("QUBRIX_BENCH_HIDDEN_PROGRAM", QUBRIX_PROGRAM); }

// The model of m copies in its folder, made at its first use.
bool make_model(int m)
{
    std::ostringstream job;
    job << "READ 3\nEND\nASSEMBLY NEW 10\nINCLUDE\n";
    const int layer = m / 2;
    const int across = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(layer))));
    for (int k = 0; k < m; ++k) {
        const int lower = k < layer ? 0 : 1;
        const int at = k % layer;
        const int x = at % across * kPlate + lower * kPlate / 2;
        const int y = at / across * kPlate + lower * kPlate / 2;
        job << "3 TRANSLATE " << x << ' ' << y << ' ' << -4 * lower << "\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n";
    }
    job << "END\nEXIT\n";
    return program_runs::make_model(program(), model_folder(m), false, job.str());
}

// What a run does after opening the model: nothing, or a DISPLAY and PLOT
// of the page without hidden lines, with them, or with them and the
// elements filled.
enum class Job { open, plain, hidden, filled };

std::string job_of(Job job)
{
    if (job == Job::open)
        return "EXIT\n";
    return std::string("SET PLOT FORMAT POSTSCRIPT COLOUR OFF PAGE-SIZE A4 END END\n"
                       "SET GRAPHICS EYE-DIRECTION 1 -1.2 0.8\nEND\nEND\n") +
           (job != Job::plain ? "SET GRAPHICS HIDDEN ON\nEND\nEND\n" : "") +
           (job == Job::filled ? "SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON\nEND\nEND\n" : "") +
           "DISPLAY CURRENT-SUPERELEMENT\nPLOT YES NO NO NONE NONE 'Hidden' ' ' ' ' ' ' A4\nEXIT\n";
}

// The least CPU seconds of the runs, each on a fresh copy of the model of m
// copies; -1 when a run failed.
double least_run(int m, Job job) { return program_runs::least_run(program(), model_folder(m), job_of(job), kRuns); }

struct Page {
    double hidden = 0;
    double filled = 0;
    double plain = 0;
    double hidden_instructions = -1;  // beyond the opening's, when counted
    double filled_instructions = -1;
    double plain_instructions = -1;
};
std::map<int, Page> measured;  // by copies

// The instructions of the pages beyond those of opening the model, as
// callgrind counts them; none when valgrind is missing or a run failed.
void count_instructions(int m, Page& p)
{
    const auto count = [&](Job job) { return program_runs::instructions(program(), model_folder(m), job_of(job)); };
    const double open = count(Job::open);
    const double plain = count(Job::plain);
    const double hidden = count(Job::hidden);
    const double filled = count(Job::filled);
    if (open > 0 && plain > open && hidden > open && filled > open) {
        p.hidden_instructions = hidden - open;
        p.filled_instructions = filled - open;
        p.plain_instructions = plain - open;
    }
}

void BM_HiddenPage(benchmark::State& state)
{
    const int m = static_cast<int>(state.range(0));
    if (m > largest_copies()) {
        state.SkipWithError("above QUBRIX_BENCH_HIDDEN_LARGEST");
        return;
    }
    if (!make_model(m)) {
        state.SkipWithError("the model was not made");
        return;
    }
    for (auto _ : state) {
        const double open = least_run(m, Job::open);
        const double plain = least_run(m, Job::plain);
        const double hidden = least_run(m, Job::hidden);
        const double filled = least_run(m, Job::filled);
        if (open < 0 || plain < 0 || hidden < 0 || filled < 0) {
            state.SkipWithError("a run of the program failed");
            return;
        }
        Page& p = measured[m];
        p.hidden = std::max(hidden - open, 1e-6);
        p.filled = std::max(filled - open, 1e-6);
        p.plain = std::max(plain - open, 1e-6);
        state.SetIterationTime(p.hidden);
        state.counters["faces"] = 100.0 * m;
        state.counters["hidden_s"] = p.hidden;
        state.counters["plain_s"] = p.plain;
        state.counters["filled_s"] = p.filled;
        state.counters["over_plain"] = p.hidden / p.plain;
        state.counters["filled_over_plain"] = p.filled / p.plain;
        if (m <= kCountedLargest)
            count_instructions(m, p);
        if (p.hidden_instructions > 0) {
            state.counters["Ir_over_plain"] = p.hidden_instructions / p.plain_instructions;
            state.counters["filled_Ir_over_plain"] = p.filled_instructions / p.plain_instructions;
        }
    }
}

BENCHMARK(BM_HiddenPage)
    ->Arg(kCopies[0])
    ->Arg(kCopies[1])
    ->Arg(kCopies[2])
    ->Arg(kCopies[3])
    ->Arg(kCopies[4])
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// What a line of the summary says of its goals.
const char* verdict(bool met) { return met ? " (goals met)" : " (goals not met)"; }

void summary(const bench_timing::TimingReporter&)
{
    std::printf("\nDISPLAY and PLOT beyond opening the model, growth over 4x the faces (goal: at most 4.5):\n");
    for (const auto& [m, p] : measured) {
        const auto before = measured.find(m / 4);
        if (m % 4 != 0 || before == measured.end())
            continue;
        const Page& b = before->second;
        const double n0 = 100.0 * before->first, n1 = 100.0 * m;
        std::printf("  %7.0f to %7.0f faces: time hidden x %.2f, filled x %.2f (n log n x %.2f), plain x %.2f%s\n",
                    n0, n1, p.hidden / b.hidden, p.filled / b.filled, n1 * std::log(n1) / (n0 * std::log(n0)),
                    p.plain / b.plain, verdict(p.hidden / b.hidden <= 4.5 && p.filled / b.filled <= 4.5));
        if (p.hidden_instructions > 0 && b.hidden_instructions > 0)
            std::printf("  %7.0f to %7.0f faces: instructions hidden x %.2f, filled x %.2f, plain x %.2f%s\n", n0,
                        n1, p.hidden_instructions / b.hidden_instructions,
                        p.filled_instructions / b.filled_instructions, p.plain_instructions / b.plain_instructions,
                        verdict(p.hidden_instructions / b.hidden_instructions <= 4.5 &&
                                p.filled_instructions / b.filled_instructions <= 4.5));
    }
    std::printf("Hidden-line page (goal: at most 5) and filled page (goal: at most 8) over the page without hidden "
                "lines, beyond opening the model:\n");
    for (const auto& [m, p] : measured) {
        std::printf("  %7d faces: time hidden %.2f s, filled %.2f s, plain %.2f s: x %.2f and x %.2f%s\n", 100 * m,
                    p.hidden, p.filled, p.plain, p.hidden / p.plain, p.filled / p.plain,
                    verdict(p.hidden / p.plain <= 5 && p.filled / p.plain <= 8));
        if (p.hidden_instructions > 0)
            std::printf("  %7d faces: instructions hidden %.3g, filled %.3g, plain %.3g: x %.2f and x %.2f%s\n",
                        100 * m, p.hidden_instructions, p.filled_instructions, p.plain_instructions,
                        p.hidden_instructions / p.plain_instructions, p.filled_instructions / p.plain_instructions,
                        verdict(p.hidden_instructions / p.plain_instructions <= 5 &&
                                p.filled_instructions / p.plain_instructions <= 8));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
