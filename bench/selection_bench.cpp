// The node selection's GROUP over 10^5 nodes of one superelement: a range of
// ten million numbers with step 7 (far more candidates than nodes, so one
// ordered pass over the identifications), against ALL (one pass over the
// nodes) and against a range of exactly three candidates per node (looked
// up one by one), measured in the same run. Counters: milliseconds per
// selection of each, and the ratios huge/all and lookups/all.

#include "application/application.h"
#include "application/state.h"
#include "commandinput/state.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kModelUnit = 12;
constexpr int kInputUnit = 21;
constexpr int kOutputUnit = 22;
constexpr int kNodes = 100000;

std::filesystem::path the_dir;

void build()
{
    if (!the_dir.empty())
        return;
    the_dir = std::filesystem::temp_directory_path() / ("qubrix-selection-" + std::to_string(::getpid()));
    std::filesystem::create_directories(the_dir);
    platform::reset_for_tests();
    platform::install_shell(std::make_unique<platform::RecordingShell>());
    platform::CreateTextWindows("QUBRIX");
    zantip::reset_for_tests();
    int nstars = 5;
    int mstaru = 4;
    zantip::ZANTIP(0, nstars, mstaru);
    application::reset_for_tests();
    application::DEFSET();
    pg::reset_for_tests();
    dorvel::reset_for_tests();
    application::detail::start_model_store();
    int iostat = 0;
    jurvak::OPNDIR(kModelUnit, the_dir.string() + "/", "M", ".MOD", "NEW", 16384, iostat);
    std::string maker;
    int version = 0;
    int ierr = 0;
    pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
    std::int32_t index = 0;
    for (std::int32_t type : {1, 10}) {
        pg::NEWSEL(type, 0, ierr);
        pg::NEWASU(0, type, index, ierr);
    }
    pg::NEWASU(10, 1, index, ierr);
    pg::CURSEL(10, 0, ierr);
    for (int k = 1; k <= kNodes; ++k) {
        pg::Ptr node;
        pg::NEWNOD({1, 1, k}, {static_cast<float>(k), 0, 0}, node, ierr);
    }
    vestul::reset_for_tests();
    vestul::detail::State& s = vestul::detail::state();
    s.terminal_input_unit = s.current_unit = kInputUnit;
    s.terminal_output_unit = kOutputUnit;
    platform::OpenRequest out;
    out.path = (the_dir / "prompts").string();
    out.disposition = platform::Disposition::Unknown;
    platform::open_unit(kOutputUnit, out);
}

// One TAG command with the given answers: the seconds SELNOD took.
double select(const std::string& answers)
{
    const std::filesystem::path input = the_dir / "input";
    std::ofstream(input, std::ios::trunc) << "TAG " << answers << "\n";
    platform::OpenRequest request;
    request.path = input.string();
    request.disposition = platform::Disposition::Old;
    request.read_only = true;
    platform::open_unit(kInputUnit, request);
    const std::vector<std::string> words = {"TAG"};
    int command = 0;
    vestul::NXTCOM(command, "#", words, 1);
    vestul::TRMNAT();
    int changed = 0;
    const auto start = std::chrono::steady_clock::now();
    application::SELNOD(0, 1, 1, 0, changed);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(changed);
    return took.count();
}

void BM_GroupStrategies(benchmark::State& state)
{
    build();
    double huge = 0;
    double all = 0;
    double lookups = 0;
    for (auto _ : state) {
        huge += select("GROUP 1 1 1 10000000 7 END");
        all += select("ALL");
        lookups += select("GROUP 1 1 1 300000 1 END");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["huge_ms"] = 1000.0 * huge / n;
    state.counters["all_ms"] = 1000.0 * all / n;
    state.counters["lookups_ms"] = 1000.0 * lookups / n;
    state.counters["huge/all"] = huge / all;
    state.counters["lookups/all"] = lookups / all;
}
BENCHMARK(BM_GroupStrategies)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!the_dir.empty()) {
        dorvel::CLSFIL(kModelUnit, -1);
        int iostat = 0;
        jurvak::CLSDIR(kModelUnit, iostat);
        std::filesystem::remove_all(the_dir);
    }
    return 0;
}
