#pragma once
// What the benchmarks that run the program itself share: the 10 x 10
// first-level plate they include many times, one run of the program in
// batch on a command file, and the least CPU time of several runs on fresh
// copies of a model.

#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace program_runs {

inline constexpr int kPlate = 10;  // elements along a side of the plate
inline constexpr int kFileUnit = 41;

// A plate's interface file at path, of superelement type `type`:
// (elements + 1)^2 nodes 1 apart, its boundary nodes super in every
// direction, its elements^2 four-node shells, and with a load a node load
// in load case 1 at its middle.
inline void write_plate(const std::filesystem::path& path, int type, int elements, bool load)
{
    platform::OpenRequest request{path.string(), platform::Disposition::Unknown};
    platform::open_unit(kFileUnit, request);
    int lines = 0;
    int status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    const int side = elements + 1;
    const auto number = [side](int i, int j) { return static_cast<float>(j * side + i + 1); };
    put("IDENT", {1, static_cast<float>(type), 3, 0});
    for (int k = 1; k <= side * side; ++k)
        put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            put("GCOORD", {number(i, j), static_cast<float>(i), static_cast<float>(j), 0});
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            const float code = i == 0 || j == 0 || i == elements || j == elements ? 4.0F : 0.0F;
            put("BNBCD", {number(i, j), 6, code, code, code, code, code, code});
        }
    int element = 0;
    for (int j = 0; j < elements; ++j)
        for (int i = 0; i < elements; ++i) {
            const auto e = static_cast<float>(++element);
            put("GELMNT1", {e, e, 24, 0, number(i, j), number(i + 1, j), number(i + 1, j + 1), number(i, j + 1)});
        }
    if (load)
        put("BNLOAD", {1, 0, 0, 0, number(elements / 2, elements / 2), 6, 0, 0, -100.0F, 0, 0, 0});
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
}

// The kPlate x kPlate plate of type 3 as T3.FEM in dir.
inline void write_plate(const std::filesystem::path& dir, bool load) { write_plate(dir / "T3.FEM", 3, kPlate, load); }

// The program the benchmark runs: the build named by the environment
// variable when it is set, else the one built beside the benchmark.
inline std::string program(const char* variable, const char* built)
{
    const char* other = std::getenv(variable);
    return other != nullptr && *other != '\0' ? other : built;
}

// What one run of the program took: its CPU seconds (user and system), -1
// when it failed, and its maximum resident set in kilobytes, as
// /usr/bin/time -v reports it.
struct Usage {
    double seconds = -1;
    long peak_kb = 0;
};

// One run of the program in dir on the command file job.JNL and the model
// M, its output in job.out, under a tool when one is named (its program
// and arguments), with settings ("NAME=value") put in its environment in
// place of any of the same name.
inline Usage run_program_usage(const std::string& path, const std::filesystem::path& dir, const std::string& status,
                               const std::vector<std::string>& tool = {},
                               const std::vector<std::string>& settings = {})
{
    std::vector<std::string> words = tool;
    words.insert(words.end(), {path, "/STATUS=" + status, "/NAME=M", "/COMMAND-FILE=job", "/INTERFACE=LINE",
                               "/FORCED-EXIT", "/HEADER=NONE"});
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
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        const auto named = [&](const std::string& setting) {
            return variable.substr(0, variable.find('=') + 1) == setting.substr(0, setting.find('=') + 1);
        };
        if (std::none_of(settings.begin(), settings.end(), named))
            variables.emplace_back(variable);
    }
    variables.insert(variables.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int exit_status = 0;
    rusage usage{};
    if (::wait4(pid, &exit_status, 0, &usage) != pid || !WIFEXITED(exit_status) || WEXITSTATUS(exit_status) != 0)
        return {};
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// The same run's CPU seconds, or -1 when it failed.
inline double run_program(const std::string& path, const std::filesystem::path& dir, const std::string& status,
                          const std::vector<std::string>& tool = {}, const std::vector<std::string>& settings = {})
{
    return run_program_usage(path, dir, status, tool, settings).seconds;
}

// The model M in dir, made at its first use from the plate of type 3 with
// `elements` elements a side and the command file job (which reads the
// plate and includes it); false when the run that makes it failed.
inline bool make_model(const std::string& path, const std::filesystem::path& dir, bool load, const std::string& job,
                       int elements = kPlate)
{
    if (std::filesystem::exists(dir / "M.MOD"))
        return true;
    std::filesystem::create_directories(dir);
    write_plate(dir / "T3.FEM", 3, elements, load);
    std::ofstream(dir / "job.JNL") << job;
    return run_program(path, dir, "NEW") >= 0;
}

// One run of the command file job in the folder run under model, on a
// fresh copy of the model M made there, under the tool when one is named:
// its CPU seconds, -1 when it failed. Its files stay in run.
inline double fresh_run(const std::string& path, const std::filesystem::path& model, const std::string& job,
                        const std::vector<std::string>& tool = {}, const std::vector<std::string>& settings = {})
{
    const std::filesystem::path dir = model / "run";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* file : {"M.MOD", "M.JNL"})
        std::filesystem::copy_file(model / file, dir / file);
    std::ofstream(dir / "job.JNL") << job;
    return run_program(path, dir, "OLD", tool, settings);
}

// The least CPU seconds of the runs of the command file job, each on a
// fresh copy of the model; -1 when a run failed.
inline double least_run(const std::string& path, const std::filesystem::path& model, const std::string& job, int runs,
                        const std::vector<std::string>& settings = {})
{
    double least = std::numeric_limits<double>::max();
    for (int run = 0; run < runs; ++run) {
        const double seconds = fresh_run(path, model, job, {}, settings);
        if (seconds < 0)
            return -1;
        least = std::min(least, seconds);
    }
    return least;
}

// The instructions callgrind counts in a run of the command file job on a
// fresh copy of the model, which a machine's other work does not change;
// -1 when valgrind is missing or the run failed.
inline double instructions(const std::string& path, const std::filesystem::path& model, const std::string& job)
{
    const std::string valgrind = "/usr/bin/valgrind";
    if (::access(valgrind.c_str(), X_OK) != 0)
        return -1;
    const std::filesystem::path log = model / "callgrind.log";
    const std::vector<std::string> tool = {valgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                           "--log-file=" + log.string()};
    if (fresh_run(path, model, job, tool) < 0)
        return -1;
    // The count callgrind says at the end: "==pid== Collected : N".
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find("Collected :");
    return at == std::string::npos ? -1 : std::strtod(text.c_str() + at + std::string_view("Collected :").size(), nullptr);
}

}  // namespace program_runs
