// What taking a stopped command back costs a run that is never stopped: the
// marking at each command's start (the changed records written, what a
// command overwrites kept). Two jobs through the program in batch, each
// against the same job with the marking switched off
// (QUBRIX_TEST_COMMAND_ROLLBACK=off) in the same run:
//   EDITS   10,000 small editing commands on a model of one included
//           10 x 10 plate, by turns: TAG and UNTAG of an assembly's nodes,
//           BOUNDARY and DELETE BOUNDARY of one, LOAD NODE on it
//   DELETE  DELETE ASSEMBLY of a first-level superelement of 10^6 nodes
// Each is timed as the real time of the run, the least of several runs on
// fresh copies of the model, the runs with the marking on and off taking
// turns; the ratios (marking on over off) are printed, and those of the
// least processor time, steadier on a busy machine. The EDITS job is also
// run once each way under callgrind (when valgrind is installed), and the
// ratio of the instructions it counts, which the machine's load does not
// change, is printed beside them.
// The DELETE job's model is checked to hold the superelement's nodes, and
// its runs to leave no superelement.
// QUBRIX_BENCH_ROLLBACK_NODES lowers the nodes of the deleted superelement.

#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

namespace {

constexpr int kPlate = 10;
constexpr int kFileUnit = 41;
constexpr int kEdits = 10000;
constexpr int kRuns = 7;  // of each job with the marking on, and as many off

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_rollback_bench"); }

int cloud_nodes()
{
    const char* text = std::getenv("QUBRIX_BENCH_ROLLBACK_NODES");
    return text != nullptr && std::atoi(text) >= 1000 ? std::atoi(text) : 1000000;
}

struct Writer {
    explicit Writer(const std::filesystem::path& file)
    {
        platform::OpenRequest request{file.string(), platform::Disposition::Unknown};
        platform::open_unit(kFileUnit, request);
    }
    ~Writer() { platform::close_unit(kFileUnit); }
    void put(std::string_view id, std::vector<float> values)
    {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    }
    int lines = 0;
    int status = 0;
};

// T3.FEM: a plate of kPlate x kPlate shells, its edge nodes super.
void write_plate(const std::filesystem::path& dir)
{
    Writer w(dir / "T3.FEM");
    constexpr int side = kPlate + 1;
    const auto number = [](int i, int j) { return static_cast<float>(j * side + i + 1); };
    w.put("IDENT", {1, 3, 3, 0});
    for (int k = 1; k <= side * side; ++k)
        w.put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            w.put("GCOORD", {number(i, j), static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const float code = i == 0 || j == 0 || i == kPlate || j == kPlate ? 4.0F : 0.0F;
            w.put("BNBCD", {number(i, j), 6, code, code, code, code, code, code});
        }
    int element = 0;
    for (int j = 0; j < kPlate; ++j)
        for (int i = 0; i < kPlate; ++i) {
            const auto e = static_cast<float>(++element);
            w.put("GELMNT1", {e, e, 24, 0, number(i, j), number(i + 1, j), number(i + 1, j + 1), number(i, j + 1)});
        }
    w.put("IEND", {0, 0, 0, 0});
}

// T5.FEM: n nodes on a grid, no elements.
void write_cloud(const std::filesystem::path& dir, int n)
{
    Writer w(dir / "T5.FEM");
    w.put("IDENT", {1, 5, 3, 0});
    for (int k = 1; k <= n; ++k)
        w.put("GNODE", {static_cast<float>(k), static_cast<float>(k), 3, 123});
    for (int k = 1; k <= n; ++k)
        w.put("GCOORD", {static_cast<float>(k), static_cast<float>(k % 1000), static_cast<float>(k / 1000), 0});
    w.put("IEND", {0, 0, 0, 0});
}

// The processor time (user and system) of the last run, which a machine
// busy with other work disturbs less than its real time.
double last_processor_seconds = 0;
// The least processor time of each job's runs, by job and marking.
std::map<std::pair<int, bool>, double> least_processor;

// One run of the program in dir on job.JNL and the model M, under a tool
// when one is named (its program and arguments): its real seconds, or -1
// when it failed.
double run_program(const std::filesystem::path& dir, const std::string& status, bool rollback,
                   const std::string& job = "job", const std::vector<std::string>& tool = {})
{
    std::vector<std::string> words = tool;
    words.insert(words.end(), {QUBRIX_PROGRAM, "/STATUS=" + status, "/NAME=M", "/COMMAND-FILE=" + job,
                               "/INTERFACE=LINE", "/FORCED-EXIT", "/HEADER=NONE"});
    const std::string program = words.front();
    words.erase(words.begin());
    const bench_timing::ProgramRun run = bench_timing::run_program(
        program, dir, words, {rollback ? "QUBRIX_TEST_COMMAND_ROLLBACK=" : "QUBRIX_TEST_COMMAND_ROLLBACK=off"},
        job + ".out");
    last_processor_seconds = run.processor;
    return run.real;
}

std::string file_text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

enum class Job { Edits, Delete };

std::filesystem::path model_folder(Job job) { return folder() / (job == Job::Edits ? "edits" : "delete"); }

bool make_model(Job job)
{
    const std::filesystem::path dir = model_folder(job);
    if (std::filesystem::exists(dir / "M.MOD"))
        return true;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "job.JNL");
    if (job == Job::Edits) {
        write_plate(dir);
        out << "READ 3\nEND\nASSEMBLY NEW 10\nINCLUDE 3\nNOPRINT-CHECK-INCLUDE\nPERFORM-INCLUDE\nEND\nEXIT\n";
    } else {
        write_cloud(dir, cloud_nodes());
        out << "READ 5\nEND\nEXIT\n";
    }
    out.close();
    if (run_program(dir, "NEW", true) < 0)
        return false;
    if (job == Job::Delete) {
        // The superelement the DELETE takes out holds every node of the cloud.
        const std::string read = " " + std::to_string(cloud_nodes()) + " NODES READ";
        if (file_text(dir / "job.out").find(read) == std::string::npos)
            return false;
        std::printf("DELETE: the model holds superelement 5 of %d nodes\n", cloud_nodes());
    }
    return true;
}

// What a run's DELETE left: the model holds no superelement any more (its
// print file says so).
bool deleted_all(const std::filesystem::path& dir)
{
    std::ofstream(dir / "check.JNL") << "PRINT ALL\nEND\nEXIT\n";
    return run_program(dir, "OLD", true, "check") >= 0 &&
           file_text(dir / "M.LIS").find("NO SUPER ELEMENTS IN FILE") != std::string::npos;
}

std::string job_text(Job job)
{
    if (job == Job::Delete)
        return "DELETE ASSEMBLY 5 END END\nEND\nEXIT\n";
    std::ostringstream text;
    text << "ASSEMBLY OLD 10\n";
    for (int k = 0; k < kEdits / 5; ++k) {
        const std::string node = "SELECT SINGLE 3 1 " + std::to_string(2 + k % 8) + " END END";
        text << "TAG GROUP 3 1 1 7 3 END\nUNTAG GROUP 3 1 1 7 3 END\n"
             << "BOUNDARY FIXED FIXED FIXED FIXED FIXED FIXED GLOBAL " << node << "\n"
             << "DELETE BOUNDARY " << node << "\nEND\n"
             << "LOAD NODE 1 FORCE " << node << " GLOBAL 0.0 0.0 -500.0 0.0 0.0 0.0 END\nEND\nEND\n";
    }
    text << "EXIT\n";
    return text.str();
}

// One run of the job on a fresh copy of its model: its real seconds, -1
// when it failed.
double fresh_run(Job job, bool rollback, const std::vector<std::string>& tool = {})
{
    const std::filesystem::path dir = model_folder(job) / "run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* file : {"M.MOD", "M.JNL"})
        std::filesystem::copy_file(model_folder(job) / file, dir / file);
    std::ofstream(dir / "job.JNL") << job_text(job);
    return run_program(dir, "OLD", rollback, "job", tool);
}

// The instructions of the EDITS job by marking, counted by callgrind; none
// when valgrind is missing or a run failed.
std::map<bool, double> edit_instructions;

void count_edit_instructions()
{
    const std::string valgrind = "/usr/bin/valgrind";
    if (::access(valgrind.c_str(), X_OK) != 0)
        return;
    for (const bool on : {false, true}) {
        const std::filesystem::path log = model_folder(Job::Edits) / "callgrind.log";
        const std::vector<std::string> tool = {valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                               "--log-file=" + log.string()};
        if (fresh_run(Job::Edits, on, tool) < 0)
            return;
        // The count callgrind says at the end: "==pid== Collected : N".
        const std::string text = file_text(log);
        const std::size_t at = text.find("Collected :");
        if (at == std::string::npos)
            return;
        edit_instructions[on] = std::strtod(text.c_str() + at + std::strlen("Collected :"), nullptr);
    }
}

// The least real seconds of the job's runs by marking, -1 when a run
// failed. The runs with the marking on and off take turns, each pair in
// the other order than the last, so that a machine whose load changes
// meanwhile weighs on both alike; the first asks for them all.
std::map<std::pair<int, bool>, double> least_real;

double least_run(Job job, bool rollback)
{
    const std::pair<int, bool> key{static_cast<int>(job), rollback};
    if (const auto found = least_real.find(key); found != least_real.end())
        return found->second;
    for (const bool on : {false, true}) {
        least_real[{key.first, on}] = std::numeric_limits<double>::max();
        least_processor[{key.first, on}] = std::numeric_limits<double>::max();
    }
    for (int run = 0; run < kRuns; ++run) {
        for (const bool on : {run % 2 == 1, run % 2 == 0}) {
            const double seconds = fresh_run(job, on);
            if (seconds < 0) {
                least_real[{key.first, false}] = least_real[{key.first, true}] = -1;
                return -1;
            }
            double& real = least_real[{key.first, on}];
            double& processor = least_processor[{key.first, on}];
            real = std::min(real, seconds);
            processor = std::min(processor, last_processor_seconds);
        }
    }
    if (job == Job::Delete) {
        for (const bool on : {false, true}) {
            if (fresh_run(job, on) < 0 || !deleted_all(model_folder(job) / "run")) {
                least_real[{key.first, false}] = least_real[{key.first, true}] = -1;
                return -1;
            }
            std::printf("DELETE (marking %s): the model holds no superelement after it\n", on ? "on" : "off");
        }
    } else {
        count_edit_instructions();
    }
    return least_real[key];
}

void BM_Job(benchmark::State& state)
{
    const auto job = static_cast<Job>(state.range(0));
    const bool rollback = state.range(1) != 0;
    if (!make_model(job)) {
        state.SkipWithError("the model could not be made");
        return;
    }
    for (auto _ : state) {
        const double seconds = least_run(job, rollback);
        if (seconds < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetLabel(std::string(job == Job::Edits ? "EDITS" : "DELETE") + (rollback ? ", marking on" : ", marking off"));
}
BENCHMARK(BM_Job)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void summary(const bench_timing::TimingReporter& reporter)
{
    const auto print = [&](const char* what, const char* off, const char* on) {
        if (const auto ratio = reporter.ratio(on, off))
            std::printf("%s with the command marking over without it: %.3f x (goal: at most 1.1 x)\n", what, *ratio);
        else
            std::printf("%s: no ratio (a run failed)\n", what);
    };
    std::printf("\n");
    print("EDITS (10,000 commands)", "BM_Job/0/0/iterations:1/manual_time", "BM_Job/0/1/iterations:1/manual_time");
    print("DELETE of a superelement", "BM_Job/1/0/iterations:1/manual_time", "BM_Job/1/1/iterations:1/manual_time");
    for (const auto& [job, what] : {std::pair(0, "EDITS"), std::pair(1, "DELETE")}) {
        const auto on = least_processor.find({job, true});
        const auto off = least_processor.find({job, false});
        if (on != least_processor.end() && off != least_processor.end() && off->second > 0)
            std::printf("%s in processor time (user and system): %.3f x (goal: at most 1.1 x)\n", what,
                        on->second / off->second);
    }
    if (edit_instructions.size() == 2 && edit_instructions[false] > 0)
        std::printf("EDITS in instructions (callgrind): %.3f x (%.3g against %.3g; goal: at most 1.05 x)\n",
                    edit_instructions[true] / edit_instructions[false], edit_instructions[true],
                    edit_instructions[false]);
    else
        std::printf("EDITS in instructions: not counted (valgrind missing, or a run under it failed)\n");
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
