#pragma once
// The console reporter of the benchmarks that compare their own times: the
// usual table, each run's time kept under its benchmark's name, and once all
// have run the benchmark's summary, which reads those times (the least of a
// benchmark's repetitions).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench_timing {

// A scratch file or folder of this process under the temporary folder, so two
// benchmarks run side by side never write into each other's files.
inline std::filesystem::path scratch_path(const std::string& name)
{
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

// One run of a program, as a user starts it: its real seconds (-1 when it
// could not start or ended with another exit code than 0) and its processor
// seconds (user and system), which a machine busy with other work disturbs
// less.
struct ProgramRun {
    double real = -1;
    double processor = 0;
};

// Runs `program` with `arguments` in `dir`, standard input empty, standard
// output and error into `output` there; `environment` holds NAME=value
// words put in place of the process's own of those names, and NAME= alone
// takes NAME out.
inline ProgramRun run_program(const std::string& program, const std::filesystem::path& dir,
                              const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                              const std::string& output)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const auto name_of = [](std::string_view word) { return word.substr(0, word.find('=') + 1); };
    std::vector<std::string> variables;
    for (char** e = ::environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        if (std::none_of(environment.begin(), environment.end(),
                         [&](const std::string& w) { return name_of(w) == name_of(variable); }))
            variables.emplace_back(variable);
    }
    for (const std::string& w : environment)
        if (w.back() != '=')
            variables.push_back(w);
    std::vector<char*> envp;
    for (std::string& v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ProgramRun run;
    if (spawned != 0)
        return run;
    int exit_status = 0;
    struct rusage usage {};
    if (::wait4(pid, &exit_status, 0, &usage) != pid || !WIFEXITED(exit_status) || WEXITSTATUS(exit_status) != 0)
        return run;
    const auto seconds_of = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.processor = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    run.real = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

enum class Clock { real, cpu };  // the adjusted real or CPU time of a run

class TimingReporter : public benchmark::ConsoleReporter {
public:
    using Summary = std::function<void(const TimingReporter&)>;

    TimingReporter(Clock clock, Summary summary) : clock_(clock), summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // A benchmark run with repetitions keeps its least time: the
            // others are what the machine's other work added.
            const double time = clock_ == Clock::real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
            const auto [at, added] = times_.try_emplace(run.benchmark_name(), time);
            if (!added)
                at->second = std::min(at->second, time);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        summary_(*this);
    }

    // The time of `of` over the time of `over`; none unless both ran and
    // `over` took some time.
    std::optional<double> ratio(const std::string& of, const std::string& over) const
    {
        const auto a = times_.find(of);
        const auto b = times_.find(over);
        if (a == times_.end() || b == times_.end() || b->second <= 0)
            return std::nullopt;
        return a->second / b->second;
    }

private:
    Clock clock_;
    Summary summary_;
    std::map<std::string, double> times_;
};

}  // namespace bench_timing
