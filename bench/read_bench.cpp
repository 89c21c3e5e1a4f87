// READ of an interface file into a new first-level superelement, against a
// plain fgets and strtof parse of the same file's lines and against one pass
// of the record codec, in the same run. Two shapes at 10^5 and 10^6 nodes:
// a cloud (nodes at random points, each joined by a two-node element to a
// node drawn at random, so the model is reached in no useful order) and a
// plate (a square grid of four-node shells, its edge nodes with translations
// only). READ reads the file in three passes and builds the model: three
// times the parse is what reading costs, the rest is the model. READ runs
// five times, each just after a parse and a codec pass of the same file, and
// the ratios of the pairs are shown. The READ command as a user gives it
// (READ, the superelement's number, END: READCM with its answers read from a
// file) runs five times too, each just after a parse of its own: besides the
// call it asks its questions, opens the interface file by the superelement's
// number, makes the superelement and its occurrence in the assembly tree and
// selects it, and returns to the superelement current before.
// QUBRIX_BENCH_READ_LARGEST lowers the largest size (1000000).

#include "interfacefile/interfacefile.h"

#include "application/application.h"
#include "application/state.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include "bench/command_model.h"
#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kFileUnit = 41;
constexpr int kModelUnit = 42;
constexpr int kQuietUnit = 43;

enum Shape { Cloud, Plate };
const char* const kShapeNames[] = {"cloud", "plate"};

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_read_bench"); }

// Each file in a folder of its own, under the name the READ command gives
// superelement 5's interface file.
std::filesystem::path file_folder(Shape shape, int n)
{
    return folder() / (std::string(kShapeNames[shape]) + "_" + std::to_string(n));
}

std::string file_path(Shape shape, int n) { return (file_folder(shape, n) / "T5.FEM").string(); }

int largest_size()
{
    const char* text = std::getenv("QUBRIX_BENCH_READ_LARGEST");
    return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 1000000;
}

// 10^5, or the largest size when that is below it (a short profile).
int smallest_size() { return std::min(100000, largest_size()); }

// Writes the file of a shape once per run.
const std::string& made_file(Shape shape, int n)
{
    static std::vector<std::string> made;
    const std::string path = file_path(shape, n);
    for (const std::string& name : made)
        if (name == path)
            return name;
    std::filesystem::create_directories(file_folder(shape, n));
    platform::OpenRequest request{path, platform::Disposition::Unknown};
    platform::open_unit(kFileUnit, request);
    int lines = 0;
    int status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    const auto f = [](auto v) { return static_cast<float>(v); };
    put("IDENT", {1, 5, 3, 0});
    if (shape == Cloud) {
        std::mt19937 random(81u);
        std::uniform_real_distribution<float> unit(0.0F, 1000.0F);
        for (int k = 1; k <= n; ++k)
            put("GNODE", {f(k), f(k), 6, 123456});
        for (int k = 1; k <= n; ++k)
            put("GCOORD", {f(k), unit(random), unit(random), unit(random)});
        for (int k = 1; k < n; ++k) {
            int other = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
            if (other == k)
                other = k + 1;
            put("GELMNT1", {f(k), f(k), 12, 0, f(k), f(other)});
        }
    } else {
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
        const auto node = [side](int i, int j) { return j * side + i + 1; };
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) {
                const bool edge = i == 0 || j == 0 || i == side - 1 || j == side - 1;
                const int k = node(i, j);
                put("GNODE", {f(k), f(k), edge ? 3.0F : 6.0F, edge ? 123.0F : 123456.0F});
            }
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                put("GCOORD", {f(node(i, j)), f(i) * 0.25F, f(j) * 0.25F, 0});
        int element = 0;
        for (int j = 0; j + 1 < side; ++j)
            for (int i = 0; i + 1 < side; ++i) {
                ++element;
                put("GELMNT1", {f(element), f(element), 24, 0, f(node(i, j)), f(node(i + 1, j)), f(node(i + 1, j + 1)),
                                f(node(i, j + 1))});
            }
    }
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
    // On disk before any pass is timed: the kernel's writing back of a
    // freshly written file would otherwise slow whichever pass runs first.
    const int written = ::open(path.c_str(), O_RDONLY);
    if (written >= 0) {
        ::fsync(written);
        ::close(written);
    }
    made.push_back(path);
    return made.back();
}

// One pass of the record codec over the file.
void codec_pass(const std::string& path)
{
    std::vector<float> values(interfacefile::kValueCapacity);
    std::vector<std::string> text(interfacefile::kTextCapacity);
    std::string identifier;
    platform::OpenRequest request{path, platform::Disposition::Old};
    request.read_only = true;
    platform::open_unit(kFileUnit, request);
    interfacefile::reset_look_ahead();
    int count = 0, end_of_file = 0, complete = 0, lines = -1, status = 0;
    while (end_of_file == 0 && status == 0)
        interfacefile::REAREC(kFileUnit, 1, identifier, values, interfacefile::kValueCapacity, count, text,
                              interfacefile::kTextCapacity, end_of_file, complete, lines, status);
    platform::close_unit(kFileUnit);
}

// The baseline: every line read with fgets and its numbers with strtof.
void parse_pass(const std::string& path)
{
    std::vector<char> line(4096);
    std::FILE* in = std::fopen(path.c_str(), "r");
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

template <typename Pass>
double seconds_of(Pass&& pass)
{
    const auto start = std::chrono::steady_clock::now();
    pass();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each READ pass over the time of the parse and of the codec pass made just
// before it, and each READ command over the time of its own parse, by shape
// and size. The machine's speed drifts by up to a half for seconds at a time
// (other guests on the host): times taken a minute apart compare a fast
// moment with a slow one, a pair compares like with like.
struct Ratios {
    std::vector<double> parse;
    std::vector<double> codec;
    std::vector<double> command;
};
std::map<std::pair<int, int>, Ratios>& ratios()
{
    static std::map<std::pair<int, int>, Ratios> kept;
    return kept;
}

// A new model file M.MOD in the folder, the model's modules only started
// afresh: the units and the messages stay as they are.
void new_model()
{
    std::filesystem::remove(folder() / "M.MOD");
    pg::reset_for_tests();
    dorvel::reset_for_tests();
    application::detail::start_model_store();
    int iostat = 0;
    jurvak::OPNDIR(kModelUnit, folder().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
    std::string maker;
    int version = 0;
    int ierr = 0;
    pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
}

void close_model()
{
    int iostat = 0;
    dorvel::CLSFIL(kModelUnit, -1);
    jurvak::CLSDIR(kModelUnit, iostat);
}

// The READ command on superelement 5's file in the folder of shape and size,
// from its answers to its return; false unless it read the superelement.
bool read_command(Shape shape, int n, double& seconds)
{
    new_model();
    const std::filesystem::path dir = file_folder(shape, n);
    application::PUTC(application::setting::kFilePrefix, dir.string() + "/");
    command_model::read_commands_from_files(dir);
    command_model::start_command(dir, "READ 5 END\n", "READ");
    int status = 0;
    seconds = seconds_of([&] { interfacefile::READCM(2, status); });
    int exists = 0;
    int ierr = 0;
    pg::EXSSEL(5, 0, exists, ierr);
    close_model();
    return status == 0 && exists != 0;
}

void BM_Read(benchmark::State& state)
{
    const Shape shape = static_cast<Shape>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const std::string& path = made_file(shape, n);
    for (auto _ : state) {
        state.PauseTiming();
        const double parse = seconds_of([&] { parse_pass(path); });
        const double codec = seconds_of([&] { codec_pass(path); });
        new_model();
        int ierr = 0;
        pg::NEWSEL(5, 0, ierr);
        pg::CURSEL(5, 0, ierr);
        pg::NODDST(0);
        int iostat = 0;
        jurvak::OPNINP(kFileUnit, "", path, "", "OLD", "FORMATTED", iostat);
        state.ResumeTiming();

        int read_good = 0;
        int fatal = 0;
        const double read = seconds_of([&] { interfacefile::RSUPEL(11, 0.001F, kFileUnit, 5, 1, read_good, fatal); });

        state.PauseTiming();
        if (read_good != 1 || fatal != 0)
            state.SkipWithError("the file was not read");
        jurvak::CLSINP(kFileUnit, iostat);
        close_model();
        state.counters["parse_ms"] = parse * 1000.0;
        state.counters["codec_ms"] = codec * 1000.0;
        state.counters["model_MB"] = static_cast<double>(std::filesystem::file_size(folder() / "M.MOD")) /
                                     (1024.0 * 1024.0);
        const double command_parse = seconds_of([&] { parse_pass(path); });
        double command = 0;
        if (!read_command(shape, n, command))
            state.SkipWithError("the READ command did not read the file");
        state.counters["command_ms"] = command * 1000.0;
        Ratios& kept = ratios()[{shape, n}];
        kept.parse.push_back(read / parse);
        kept.codec.push_back(read / codec);
        kept.command.push_back(command / command_parse);
        state.ResumeTiming();
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    for (int shape : {Cloud, Plate})
        for (int n = smallest_size(); n <= largest_size(); n *= 10)
            b->Args({shape, n});
}

BENCHMARK(BM_Read)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

void summary(const bench_timing::TimingReporter&)
{
    std::printf("\nREAD relative to one fgets and strtof pass and to one codec pass over the same file, each\n");
    std::printf("made just before it: the median of five pairs, and their least and greatest\n");
    std::printf("(READ reads the file three times: at most 3 x the parse is the goal). The call is the\n");
    std::printf("reading alone; the command is READ as given, from its answers to its return.\n");
    for (const auto& [key, kept] : ratios()) {
        if (kept.parse.empty())
            continue;
        const auto [least, most] = std::minmax_element(kept.parse.begin(), kept.parse.end());
        std::printf("  %-5s %8d nodes: call    %6.2f x fgets+strtof (%.2f-%.2f), %6.2f x codec\n",
                    kShapeNames[key.first], key.second, median(kept.parse), *least, *most, median(kept.codec));
        if (kept.command.empty())
            continue;
        const auto [command_least, command_most] = std::minmax_element(kept.command.begin(), kept.command.end());
        std::printf("  %-5s %8d nodes: command %6.2f x fgets+strtof (%.2f-%.2f)\n", kShapeNames[key.first], key.second,
                    median(kept.command), *command_least, *command_most);
    }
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
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(folder());
    return 0;
}
