// READ of an interface file of 10^6 nodes and 10^6 two-node elements into a
// new first-level superelement, against reading the same file's records with
// the codec alone and against a plain fgets and strtof parse of its lines in
// the same run. READ reads the file in three passes and builds the model;
// the ratios show what the passes and the model cost. Each is run three
// times and the least time taken, as the machine's other work only adds.

#include "interfacefile/interfacefile.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCount = 1000000;
constexpr int kFileUnit = 41;
constexpr int kModelUnit = 42;
constexpr int kQuietUnit = 43;

std::filesystem::path folder() { return std::filesystem::temp_directory_path() / "qubrix_read_bench"; }

std::string file_path() { return (folder() / "T5.FEM").string(); }

void write_file()
{
    std::filesystem::create_directories(folder());
    platform::OpenRequest request{file_path(), platform::Disposition::Unknown};
    platform::open_unit(kFileUnit, request);
    int lines = 0;
    int status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    put("IDENT", {1, 5, 3, 0});
    for (int k = 1; k <= kCount; ++k)
        put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int k = 1; k <= kCount; ++k)
        put("GCOORD", {static_cast<float>(k), static_cast<float>(k) * 0.5F, 0, 0});
    for (int k = 1; k < kCount; ++k)
        put("GELMNT1",
            {static_cast<float>(k), static_cast<float>(k), 12, 0, static_cast<float>(k), static_cast<float>(k + 1)});
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
}

void BM_Codec_OnePass(benchmark::State& state)
{
    std::vector<float> values(interfacefile::kValueCapacity);
    std::vector<std::string> text(interfacefile::kTextCapacity);
    std::string identifier;
    for (auto _ : state) {
        platform::OpenRequest request{file_path(), platform::Disposition::Old};
        request.read_only = true;
        platform::open_unit(kFileUnit, request);
        interfacefile::reset_look_ahead();
        int count = 0, end_of_file = 0, complete = 0, lines = -1, status = 0;
        while (end_of_file == 0 && status == 0)
            interfacefile::REAREC(kFileUnit, 1, identifier, values, interfacefile::kValueCapacity, count, text,
                                  interfacefile::kTextCapacity, end_of_file, complete, lines, status);
        platform::close_unit(kFileUnit);
    }
}

// The baseline: every line read with fgets and its numbers with strtof.
void BM_Fgets_Strtof(benchmark::State& state)
{
    std::vector<char> line(4096);
    for (auto _ : state) {
        std::FILE* in = std::fopen(file_path().c_str(), "r");
        double sum = 0.0;
        while (std::fgets(line.data(), static_cast<int>(line.size()), in) != nullptr) {
            char* at = line.data();
            while (*at != '\0' && *at != ' ' && (*at < '0' || *at > '9') && *at != '-' && *at != '.')
                ++at;  // the identifier
            for (;;) {
                char* end = nullptr;
                const float value = std::strtof(at, &end);
                if (end == at)
                    break;
                sum += value;
                at = end;
            }
        }
        std::fclose(in);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Read(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder() / "M.MOD");
        // The model's modules only: a new model file for each pass, with
        // the units and the messages as they are.
        pg::reset_for_tests();
        dorvel::reset_for_tests();
        application::detail::start_model_store();
        int iostat = 0;
        jurvak::OPNDIR(kModelUnit, folder().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
        std::string maker;
        int version = 0;
        int ierr = 0;
        pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
        pg::NEWSEL(5, 0, ierr);
        pg::CURSEL(5, 0, ierr);
        pg::NODDST(0);
        jurvak::OPNINP(kFileUnit, "", file_path(), "", "OLD", "FORMATTED", iostat);
        state.ResumeTiming();

        int read_good = 0;
        int fatal = 0;
        interfacefile::RSUPEL(11, 0.001F, kFileUnit, 5, 1, read_good, fatal);

        state.PauseTiming();
        if (read_good != 1 || fatal != 0)
            state.SkipWithError("the file was not read");
        jurvak::CLSINP(kFileUnit, iostat);
        dorvel::CLSFIL(kModelUnit, -1);
        jurvak::CLSDIR(kModelUnit, iostat);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Fgets_Strtof)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Codec_OnePass)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void summary(const bench_timing::TimingReporter& times)
{
    const char* read = "BM_Read/iterations:1/repeats:3";
    if (const auto ratio = times.ratio(read, "BM_Codec_OnePass/iterations:1/repeats:3"))
        std::printf("\nREAD relative to one pass of the codec over the same file: %.2f x\n", *ratio);
    if (const auto ratio = times.ratio(read, "BM_Fgets_Strtof/iterations:1/repeats:3"))
        std::printf("READ relative to one fgets and strtof pass over the same file: %.2f x\n", *ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Messages go to a unit on /dev/null: the benchmark measures the reading.
    platform::OpenRequest quiet{"/dev/null", platform::Disposition::Old};
    platform::open_unit(kQuietUnit, quiet);
    int nstars = 5;
    int mstaru = 4;
    zantip::ZANTIP(kQuietUnit, nstars, mstaru);
    application::DEFSET();
    write_file();
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
