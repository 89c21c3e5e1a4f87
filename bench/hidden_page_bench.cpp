// A hidden-line page through the program, as a user makes it: DISPLAY and
// PLOT of an assembly with SET GRAPHICS HIDDEN ON, against the same page
// without hidden lines. The assembly holds m copies of one 10 x 10
// first-level plate in two layers: half of them side by side in a square
// at height 0, the other half the same 4 units below and shifted by half a
// plate, so that the upper layer hides most of the lower. m runs from 160
// to 10240 copies (16,000 to 1,024,000 faces). Each stage is the least CPU
// time (user and system) of a few runs of the program on a fresh copy of
// the model, beyond that of a run that only opens and closes it. At the
// end: the growth of the hidden-line page from size to size beside that of
// n log n, and its time over the page without hidden lines.
// QUBRIX_BENCH_HIDDEN_LARGEST lowers the largest number of copies (10240);
// QUBRIX_BENCH_HIDDEN_PROGRAM names another build of the program to run.

#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kPlate = 10;  // elements along a side of the plate
constexpr int kFileUnit = 41;
constexpr int kRuns = 3;
constexpr std::array<int, 4> kCopies = {160, 640, 2560, 10240};

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_hidden_bench"); }
std::filesystem::path model_folder(int m) { return folder() / ("m" + std::to_string(m)); }

int largest_copies()
{
    const char* text = std::getenv("QUBRIX_BENCH_HIDDEN_LARGEST");
    return text != nullptr && std::atoi(text) >= kCopies[1] ? std::atoi(text) : kCopies.back();
}

// The plate's interface file T3.FEM: (kPlate + 1)^2 nodes 1 apart, its
// boundary nodes super in every direction, and its four-node shells.
void write_plate(const std::filesystem::path& dir)
{
    platform::OpenRequest request{(dir / "T3.FEM").string(), platform::Disposition::Unknown};
    platform::open_unit(kFileUnit, request);
    int lines = 0;
    int status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    constexpr int side = kPlate + 1;
    const auto number = [](int i, int j) { return static_cast<float>(j * side + i + 1); };
    put("IDENT", {1, 3, 3, 0});
    for (int k = 1; k <= side * side; ++k)
        put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            put("GCOORD", {number(i, j), static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const float code = i == 0 || j == 0 || i == kPlate || j == kPlate ? 4.0F : 0.0F;
            put("BNBCD", {number(i, j), 6, code, code, code, code, code, code});
        }
    int element = 0;
    for (int j = 0; j < kPlate; ++j)
        for (int i = 0; i < kPlate; ++i) {
            const auto e = static_cast<float>(++element);
            put("GELMNT1", {e, e, 24, 0, number(i, j), number(i + 1, j), number(i + 1, j + 1), number(i, j + 1)});
        }
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
}

std::string program()
{
    const char* other = std::getenv("QUBRIX_BENCH_HIDDEN_PROGRAM");
    return other != nullptr && *other != '\0' ? other : QUBRIX_PROGRAM;
}

// One run of the program in `dir` on the command file job.JNL and the model
// M: the CPU seconds (user and system) it took, or -1 when it failed.
double run_program(const std::filesystem::path& dir, const std::string& status)
{
    const std::string path = program();
    std::vector<std::string> words = {
        path, "/STATUS=" + status, "/NAME=M", "/COMMAND-FILE=job", "/INTERFACE=LINE", "/FORCED-EXIT", "/HEADER=NONE"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "job.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int exit_status = 0;
    rusage usage{};
    if (::wait4(pid, &exit_status, 0, &usage) != pid || !WIFEXITED(exit_status) || WEXITSTATUS(exit_status) != 0)
        return -1;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The model of m copies in its folder, made at its first use.
bool make_model(int m)
{
    const std::filesystem::path dir = model_folder(m);
    if (std::filesystem::exists(dir / "M.MOD"))
        return true;
    std::filesystem::create_directories(dir);
    write_plate(dir);
    std::ofstream job(dir / "job.JNL");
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
    job.close();
    return run_program(dir, "NEW") >= 0;
}

std::string job_of(bool page, bool hidden)
{
    if (!page)
        return "EXIT\n";
    return std::string("SET PLOT FORMAT POSTSCRIPT COLOUR OFF PAGE-SIZE A4 END END\n"
                       "SET GRAPHICS EYE-DIRECTION 1 -1.2 0.8\nEND\nEND\n") +
           (hidden ? "SET GRAPHICS HIDDEN ON\nEND\nEND\n" : "") +
           "DISPLAY CURRENT-SUPERELEMENT\nPLOT YES NO NO NONE NONE 'Hidden' ' ' ' ' ' ' A4\nEXIT\n";
}

// The least CPU seconds of the runs, each on a fresh copy of the model of m
// copies; -1 when a run failed.
double least_run(int m, bool page, bool hidden)
{
    const std::filesystem::path dir = model_folder(m) / "run";
    double least = std::numeric_limits<double>::max();
    for (int run = 0; run < kRuns; ++run) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        for (const char* file : {"M.MOD", "M.JNL"})
            std::filesystem::copy_file(model_folder(m) / file, dir / file);
        std::ofstream(dir / "job.JNL") << job_of(page, hidden);
        const double seconds = run_program(dir, "OLD");
        if (seconds < 0)
            return -1;
        least = std::min(least, seconds);
    }
    return least;
}

struct Page {
    double hidden = 0;
    double plain = 0;
};
std::map<int, Page> measured;  // by copies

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
        const double open = least_run(m, false, false);
        const double plain = least_run(m, true, false);
        const double hidden = least_run(m, true, true);
        if (open < 0 || plain < 0 || hidden < 0) {
            state.SkipWithError("a run of the program failed");
            return;
        }
        Page& p = measured[m];
        p.hidden = std::max(hidden - open, 1e-6);
        p.plain = std::max(plain - open, 1e-6);
        state.SetIterationTime(p.hidden);
        state.counters["faces"] = 100.0 * m;
        state.counters["hidden_s"] = p.hidden;
        state.counters["plain_s"] = p.plain;
        state.counters["over_plain"] = p.hidden / p.plain;
    }
}
BENCHMARK(BM_HiddenPage)
    ->Arg(kCopies[0])
    ->Arg(kCopies[1])
    ->Arg(kCopies[2])
    ->Arg(kCopies[3])
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void summary(const bench_timing::TimingReporter&)
{
    std::printf("\nHidden-line DISPLAY and PLOT, growth from size to size (goal: at most 5 for 4x the faces):\n");
    const Page* before = nullptr;
    int before_m = 0;
    for (const auto& [m, p] : measured) {
        if (before != nullptr) {
            const double n0 = 100.0 * before_m, n1 = 100.0 * m;
            std::printf("  %7.0f to %7.0f faces: time x %.2f (n log n x %.2f), without hidden lines x %.2f\n", n0, n1,
                        p.hidden / before->hidden, n1 * std::log(n1) / (n0 * std::log(n0)), p.plain / before->plain);
        }
        before = &p;
        before_m = m;
    }
    std::printf("Hidden-line page over the page without hidden lines (goal: at most 10):\n");
    for (const auto& [m, p] : measured)
        std::printf("  %7d faces: %.2f s against %.2f s, x %.2f\n", 100 * m, p.hidden, p.plain, p.hidden / p.plain);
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
