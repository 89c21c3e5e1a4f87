// What the checks of what is read from a model file cost: READ, PRINT ALL,
// WRITE and DISPLAY of an assembly of a plate of 10^6 nodes through the
// program in batch, each against the same job with the check of each data
// record read from the file switched off (QUBRIX_TEST_READ_CHECKS=off) in
// the same run. The checks of values with a domain, a few comparisons for
// each value read, are in both. Each job is timed as the real time of the
// run, the least of several runs on fresh copies of the model, the runs
// with the checks on and off taking turns; the ratios (on over off) are
// printed, of real and of processor time. A machine busy with other work
// disturbs both; so each job also runs once each way under callgrind (when
// valgrind is installed), on a smaller plate, and the ratio of the
// instructions it counts is printed too.
// QUBRIX_BENCH_CHECKS_SIDE sets the plate's nodes along a side (1000),
// QUBRIX_BENCH_CHECKS_COUNTED_SIDE the counted plate's (200; 0: none).

#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include "bench/timings.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFileUnit = 41;
constexpr int kRuns = 3;  // of each job with the checks on, and as many off

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_read_checks_bench"); }

int side_from(const char* variable, int fallback, int least)
{
    const char* text = std::getenv(variable);
    return text != nullptr && std::atoi(text) >= least ? std::atoi(text) : fallback;
}

int side() { return side_from("QUBRIX_BENCH_CHECKS_SIDE", 1000, 10); }
int counted_side() { return side_from("QUBRIX_BENCH_CHECKS_COUNTED_SIDE", 200, 0); }

// T3.FEM: a square plate of four-node shells, n nodes along a side, its
// edge nodes super.
bool write_plate(const std::filesystem::path& dir, int n)
{
    platform::OpenRequest request{(dir / "T3.FEM").string(), platform::Disposition::Unknown};
    if (platform::open_unit(kFileUnit, request) != 0)
        return false;
    int lines = 0, status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    const auto number = [n](int i, int j) { return static_cast<float>(j * n + i + 1); };
    put("IDENT", {1, 3, 3, 0});
    for (int k = 1; k <= n * n; ++k)
        put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            put("GCOORD", {number(i, j), static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const float code = i == 0 || j == 0 || i == n - 1 || j == n - 1 ? 4.0F : 0.0F;
            put("BNBCD", {number(i, j), 6, code, code, code, code, code, code});
        }
    int element = 0;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const auto e = static_cast<float>(++element);
            put("GELMNT1", {e, e, 24, 0, number(i, j), number(i + 1, j), number(i + 1, j + 1), number(i, j + 1)});
        }
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
    return status == 0;
}

const std::string kValgrind = "/usr/bin/valgrind";

// One run of the job in dir; under callgrind, counting into log, when one
// is named.
bench_timing::ProgramRun run(const std::filesystem::path& dir, const std::string& status, bool checks,
                             const std::filesystem::path& log = {})
{
    std::vector<std::string> arguments = {"/STATUS=" + status, "/NAME=M", "/COMMAND-FILE=job", "/INTERFACE=LINE",
                                          "/FORCED-EXIT", "/HEADER=NONE"};
    std::string program = QUBRIX_PROGRAM;
    if (!log.empty()) {
        arguments.insert(arguments.begin(), {"--tool=callgrind", "--callgrind-out-file=/dev/null",
                                             "--log-file=" + log.string(), program});
        program = kValgrind;
    }
    return bench_timing::run_program(program, dir, arguments,
                                     {checks ? "QUBRIX_TEST_READ_CHECKS=" : "QUBRIX_TEST_READ_CHECKS=off"}, "job.out");
}

// The model of a plate of n nodes along a side, in its own folder: the
// plate read, and assembly 10 of it.
std::filesystem::path model_folder(int n) { return folder() / ("model-" + std::to_string(n)); }

bool make_model(int n)
{
    const std::filesystem::path dir = model_folder(n);
    std::filesystem::create_directories(dir);
    if (!write_plate(dir, n))
        return false;
    std::ofstream(dir / "job.JNL") << "READ 3\nEND\nASSEMBLY NEW 10\nINCLUDE 3\nNOPRINT-CHECK-INCLUDE\n"
                                      "PERFORM-INCLUDE\nEND\nEXIT\n";
    return run(dir, "NEW", true).real >= 0;
}

struct Job {
    const char* name;
    const char* status;  // NEW: a fresh model, else a copy of the made one
    const char* commands;
};

const Job kJobs[] = {
    {"READ", "NEW", "READ 3\nEND\nEXIT\n"},
    {"PRINT ALL", "OLD", "SET PRINT PAGESIZE SCREEN 0\nEND\nEND\nASSEMBLY OLD 10\nPRINT ALL\nEND\nEXIT\n"},
    {"WRITE", "OLD", "ASSEMBLY OLD 10\nWRITE 10\nEXIT\n"},
    {"DISPLAY", "OLD", "ASSEMBLY OLD 10\nDISPLAY CURRENT-SUPERELEMENT\nEXIT\n"},
};

// One run of the job on a fresh copy of what it starts from, the plate of
// n nodes along a side; under callgrind when log names its log.
bench_timing::ProgramRun fresh_run(const Job& job, bool checks, int n, const std::filesystem::path& log = {})
{
    const std::filesystem::path model = model_folder(n);
    const std::filesystem::path dir = folder() / "run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(model / "T3.FEM", dir / "T3.FEM");
    if (std::string_view(job.status) == "OLD")
        for (const char* file : {"M.MOD", "M.JNL"})
            std::filesystem::copy_file(model / file, dir / file);
    std::ofstream(dir / "job.JNL") << job.commands;
    return run(dir, job.status, checks, log);
}

// The instructions callgrind counts in one run of the job on the counted
// plate, or -1 when the run failed.
double instructions(const Job& job, bool checks)
{
    const std::filesystem::path log = folder() / "callgrind.log";
    if (fresh_run(job, checks, counted_side(), log).real < 0)
        return -1;
    // The count callgrind says at the end: "==pid== Collected : N".
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("Collected :");
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + std::strlen("Collected :"), nullptr);
}

}  // namespace

int main()
{
    std::printf("A plate of %d x %d nodes, assembly 10 of it\n", side(), side());
    if (!make_model(side())) {
        std::printf("the model could not be made\n");
        return 1;
    }
    int failed = 0;
    for (const Job& job : kJobs) {
        double real[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
        double processor[2] = {real[0], real[1]};
        // The runs with the checks on and off take turns, each pair in the
        // other order than the last, so that a machine whose load changes
        // weighs on both alike.
        bool ran = true;
        for (int k = 0; k < kRuns && ran; ++k) {
            for (const bool on : {k % 2 == 1, k % 2 == 0}) {
                const bench_timing::ProgramRun r = fresh_run(job, on, side());
                ran = ran && r.real >= 0;
                real[on] = std::min(real[on], r.real);
                processor[on] = std::min(processor[on], r.processor);
            }
        }
        if (!ran) {
            std::printf("%-10s a run failed\n", job.name);
            ++failed;
            continue;
        }
        std::printf("%-10s checks on %8.3f s, off %8.3f s: %.3f x real, %.3f x processor (goal: at most 1.1 x)\n",
                    job.name, real[1], real[0], real[1] / real[0], processor[1] / std::max(processor[0], 1e-9));
    }
    if (counted_side() >= 10 && ::access(kValgrind.c_str(), X_OK) == 0) {
        std::printf("Instructions counted by callgrind, a plate of %d x %d nodes\n", counted_side(), counted_side());
        if (!make_model(counted_side())) {
            std::printf("the counted model could not be made\n");
            ++failed;
        } else {
            for (const Job& job : kJobs) {
                const double on = instructions(job, true);
                const double off = instructions(job, false);
                if (on < 0 || off < 0) {
                    std::printf("%-10s a run under callgrind failed\n", job.name);
                    ++failed;
                    continue;
                }
                std::printf("%-10s checks on %.4g, off %.4g instructions: %.4f x (goal: at most 1.1 x)\n", job.name,
                            on, off, on / off);
            }
        }
    } else {
        std::printf("Instructions: not counted (valgrind missing, or no counted plate)\n");
    }
    std::filesystem::remove_all(folder());
    return failed == 0 ? 0 : 1;
}
