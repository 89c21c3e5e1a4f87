#pragma once
// The console reporter of the benchmarks that compare their own times: the
// usual table, each run's time kept under its benchmark's name, and once all
// have run the benchmark's summary, which reads those times (the least of a
// benchmark's repetitions).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bench_timing {

// A scratch file or folder of this process under the temporary folder, so two
// benchmarks run side by side never write into each other's files.
inline std::filesystem::path scratch_path(const std::string& name)
{
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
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
