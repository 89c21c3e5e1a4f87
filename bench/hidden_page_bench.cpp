// A hidden-line page through the program, as a user makes it: DISPLAY and
// PLOT of an assembly with SET GRAPHICS HIDDEN ON, and the same with its
// elements filled, against the same page without hidden lines, on two
// models of 16,000 to 1,024,000 faces (819,200 beside them):
//  - two layers of 10 x 10 plates, eye 1 -1.2 0.8: half of the copies side
//    by side in a square at height 0, the other half the same 4 units below
//    and shifted by half a plate, so that the upper layer hides most of the
//    lower;
//  - four layers of 40 x 40 plates, eye 0 -0.3 1: a quarter of the copies
//    side by side in a square in each layer, each layer shifted by
//    (13.5, 7.25, -5) from the one above it.
// Each page is measured beyond a run that only opens and closes the model,
// in processor time (user and system), the least of three runs of each job
// taken in turn on a fresh copy of the model, and, up to 64,000 faces, in
// the instructions callgrind counts in one run of each, which a machine's
// other work does not change. At the end, for each model: the hidden-line
// page's and the filled page's ratio to the page without hidden lines
// (goals: at most 5 and at most 8) and their growth over each fourfold of
// faces beside that of n log n (goal: at most 4.5).
// QUBRIX_BENCH_HIDDEN_LARGEST lowers the largest size, in hundreds of faces
// (10240); QUBRIX_BENCH_HIDDEN_PROGRAM names another build of the program to
// run.

#include "bench/program_runs.h"
#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

namespace {

constexpr int kRuns = 3;
constexpr int kCountedLargest = 64000;  // faces up to which callgrind counts the runs
constexpr std::array<int, 5> kFaces = {16000, 64000, 256000, 819200, 1024000};

// How a model lays out its copies of one square plate.
struct Model {
    const char* name;
    int elements;                // elements along a side of the plate
    int layers;                  // the copies are shared out among them in turn
    std::array<double, 3> step;  // where each layer lies against the one above it
    const char* eye;             // SET GRAPHICS EYE-DIRECTION
};
constexpr std::array<Model, 2> kModels = {{
    {"two layers of 10 x 10 plates, eye 1 -1.2 0.8", 10, 2, {5, 5, -4}, "1 -1.2 0.8"},
    {"four layers of 40 x 40 plates, eye 0 -0.3 1", 40, 4, {13.5, 7.25, -5}, "0 -0.3 1"},
}};

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_hidden_bench"); }
std::filesystem::path model_folder(int model, int faces)
{
    return folder() / ("model" + std::to_string(model) + "-" + std::to_string(faces));
}

int largest_faces()
{
    const char* text = std::getenv("QUBRIX_BENCH_HIDDEN_LARGEST");
    const int hundreds = text != nullptr ? std::atoi(text) : 0;
    return 100 * hundreds >= kFaces[1] ? 100 * hundreds : kFaces.back();
}

std::string program() { return program_runs::program("QUBRIX_BENCH_HIDDEN_PROGRAM", QUBRIX_PROGRAM); }

int copies(const Model& model, int faces) { return faces / (model.elements * model.elements); }

// The command file that makes the model of the given faces: its copies
// shared out among the layers, each layer's in a square, side by side.
std::string model_job(const Model& model, int faces)
{
    const int m = copies(model, faces);
    const int largest_layer = (m + model.layers - 1) / model.layers;
    const int across = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(largest_layer))));
    std::ostringstream job;
    job << "READ 3\nEND\nASSEMBLY NEW 10\nINCLUDE\n";
    for (int k = 0; k < m; ++k) {
        const int layer = k * model.layers / m;
        const int at = k - (layer * m + model.layers - 1) / model.layers;  // k's place in its layer
        const double x = at % across * model.elements + layer * model.step[0];
        const double y = at / across * model.elements + layer * model.step[1];
        const double z = layer * model.step[2];
        job << "3 TRANSLATE " << x << ' ' << y << ' ' << z << "\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\n";
    }
    job << "END\nEXIT\n";
    return job.str();
}

bool make_model(int model, int faces)
{
    const Model& m = kModels[static_cast<std::size_t>(model)];
    return program_runs::make_model(program(), model_folder(model, faces), false, model_job(m, faces), m.elements);
}

// What a run does after opening the model: nothing, or a DISPLAY and PLOT
// of the page without hidden lines, with them, or with them and the
// elements filled.
enum class Job { open, plain, hidden, filled };
constexpr std::array<Job, 4> kJobs = {Job::open, Job::plain, Job::hidden, Job::filled};

std::string job_of(const Model& model, Job job)
{
    if (job == Job::open)
        return "EXIT\n";
    return std::string("SET PLOT FORMAT POSTSCRIPT COLOUR OFF PAGE-SIZE A4 END END\n"
                       "SET GRAPHICS EYE-DIRECTION ") +
           model.eye + "\nEND\nEND\n" + (job != Job::plain ? "SET GRAPHICS HIDDEN ON\nEND\nEND\n" : "") +
           (job == Job::filled ? "SET GRAPHICS PRESENTATION FILLED-ELEMENTS ON\nEND\nEND\n" : "") +
           "DISPLAY CURRENT-SUPERELEMENT\nPLOT YES NO NO NONE NONE 'Hidden' ' ' ' ' ' ' A4\nEXIT\n";
}

// A measure of each job: processor seconds or instructions.
using Measures = std::array<double, kJobs.size()>;

// The least processor seconds of each job over kRuns rounds that run every
// job once in turn, each on a fresh copy of the model, so that a spell of
// other work on the machine falls on all of them; empty when a run failed.
std::optional<Measures> least_times(int model, int faces)
{
    Measures least;
    least.fill(std::numeric_limits<double>::max());
    const Model& m = kModels[static_cast<std::size_t>(model)];
    for (int round = 0; round < kRuns; ++round)
        for (std::size_t j = 0; j < kJobs.size(); ++j) {
            const double seconds = program_runs::fresh_run(program(), model_folder(model, faces), job_of(m, kJobs[j]));
            if (seconds < 0)
                return std::nullopt;
            least[j] = std::min(least[j], seconds);
        }
    return least;
}

// The instructions of each job as callgrind counts them; empty when
// valgrind is missing or a run failed.
std::optional<Measures> instructions(int model, int faces)
{
    Measures counted{};
    const Model& m = kModels[static_cast<std::size_t>(model)];
    for (std::size_t j = 0; j < kJobs.size(); ++j) {
        counted[j] = program_runs::instructions(program(), model_folder(model, faces), job_of(m, kJobs[j]));
        if (counted[j] <= 0)
            return std::nullopt;
    }
    return counted;
}

// The three pages beyond opening the model, in one measure. On a busy
// machine a small page may take less processor time than opening did:
// its figure is then not positive, and no ratio is made of it.
struct Pages {
    double plain = 0;
    double hidden = 0;
    double filled = 0;
    bool measurable() const { return plain > 0 && hidden > 0 && filled > 0; }
};
Pages beyond_open(const Measures& m)
{
    const auto beyond = [&](Job job) { return m[static_cast<std::size_t>(job)] - m[0]; };
    return {beyond(Job::plain), beyond(Job::hidden), beyond(Job::filled)};
}

struct Measured {
    Pages time;
    std::optional<Pages> counted;  // instructions, up to kCountedLargest faces
};
std::map<std::pair<int, int>, Measured> measured;  // by model and faces

void BM_HiddenPage(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const int faces = static_cast<int>(state.range(1));
    if (faces > largest_faces()) {
        state.SkipWithError("above QUBRIX_BENCH_HIDDEN_LARGEST");
        return;
    }
    if (!make_model(model, faces)) {
        state.SkipWithError("the model was not made");
        return;
    }
    for (auto _ : state) {
        const std::optional<Measures> times = least_times(model, faces);
        if (!times) {
            state.SkipWithError("a run of the program failed");
            return;
        }
        Measured& p = measured[{model, faces}];
        p.time = beyond_open(*times);
        state.SetIterationTime(std::max(p.time.hidden, 1e-9));
        state.counters["faces"] = faces;
        state.counters["hidden_s"] = p.time.hidden;
        state.counters["plain_s"] = p.time.plain;
        state.counters["filled_s"] = p.time.filled;
        if (p.time.measurable()) {
            state.counters["over_plain"] = p.time.hidden / p.time.plain;
            state.counters["filled_over_plain"] = p.time.filled / p.time.plain;
        }
        if (faces <= kCountedLargest)
            if (const std::optional<Measures> counted = instructions(model, faces))
                p.counted = beyond_open(*counted);
        if (p.counted) {
            state.counters["Ir_over_plain"] = p.counted->hidden / p.counted->plain;
            state.counters["filled_Ir_over_plain"] = p.counted->filled / p.counted->plain;
        }
    }
    std::filesystem::remove_all(model_folder(model, faces));
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int model = 0; model < static_cast<int>(kModels.size()); ++model)
        for (const int faces : kFaces)
            b->Args({model, faces});
}

BENCHMARK(BM_HiddenPage)->Apply(sizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// What a line of the summary says of its goals.
const char* verdict(bool met) { return met ? " (goals met)" : " (goals not met)"; }

void growth_line(const char* measure, double n0, double n1, const Pages& before, const Pages& after)
{
    if (!before.measurable() || !after.measurable()) {
        std::printf("  %7.0f to %7.0f faces: %s not measurable (a page took no more than opening)\n", n0, n1,
                    measure);
        return;
    }
    const double hidden = after.hidden / before.hidden;
    const double filled = after.filled / before.filled;
    std::printf("  %7.0f to %7.0f faces: %s hidden x %.2f, filled x %.2f (n log n x %.2f), plain x %.2f%s\n", n0, n1,
                measure, hidden, filled, n1 * std::log(n1) / (n0 * std::log(n0)), after.plain / before.plain,
                verdict(hidden <= 4.5 && filled <= 4.5));
}

void ratio_line(const char* measure, const char* format, int faces, const Pages& p)
{
    char figures[160];
    std::snprintf(figures, sizeof figures, format, p.hidden, p.filled, p.plain);
    if (!p.measurable()) {
        std::printf("  %7d faces: %s %s: no ratio (a page took no more than opening)\n", faces, measure, figures);
        return;
    }
    const double hidden = p.hidden / p.plain;
    const double filled = p.filled / p.plain;
    std::printf("  %7d faces: %s %s: x %.2f and x %.2f%s\n", faces, measure, figures, hidden, filled,
                verdict(hidden <= 5 && filled <= 8));
}

void summary(const bench_timing::TimingReporter&)
{
    for (int model = 0; model < static_cast<int>(kModels.size()); ++model) {
        std::printf("\n%s: DISPLAY and PLOT beyond opening the model\n", kModels[static_cast<std::size_t>(model)].name);
        std::printf("Growth over 4x the faces (goal: at most 4.5):\n");
        for (const auto& [key, p] : measured) {
            const auto before = measured.find({model, key.second / 4});
            if (key.first != model || key.second % 4 != 0 || before == measured.end())
                continue;
            const double n0 = before->first.second, n1 = key.second;
            growth_line("time", n0, n1, before->second.time, p.time);
            if (p.counted && before->second.counted)
                growth_line("instructions", n0, n1, *before->second.counted, *p.counted);
        }
        std::printf("Hidden-line page (goal: at most 5) and filled page (goal: at most 8) over the page without "
                    "hidden lines:\n");
        for (const auto& [key, p] : measured) {
            if (key.first != model)
                continue;
            ratio_line("time", "hidden %.2f s, filled %.2f s, plain %.2f s", key.second, p.time);
            if (p.counted)
                ratio_line("instructions", "hidden %.3g, filled %.3g, plain %.3g", key.second, *p.counted);
        }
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
