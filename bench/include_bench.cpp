// The INCLUDE check (NOPRINT-CHECK-INCLUDE) of a superelement of 10^4 and
// 10^5 super nodes against an assembly of 10^6 nodes on a plate, against a
// plain in-memory hash-grid match of the same points, measured in the same
// run. Every super node lies on an assembly node. Counters: milliseconds
// per check and per grid match, the least of the runs, and "ratio", the
// check's time over the grid's. The assembly's coordinate index is made
// before the first case, so that no case pays for it.
//
// Then the READ of an interface file of a 317 x 317 plate, every node a
// super node (100,489), into a new first-level superelement, and one
// INCLUDE of it into a new assembly, five times: the least of each, and
// "INCLUDE of a superelement relative to its READ", which should not pass
// 1: the median of the five INCLUDE/READ pairs, with the least and the
// greatest.
//
// Then one INCLUDE of m x m copies of a 10 x 10 plate whose boundary nodes
// are super nodes, each placed by TRANSLATE next to the one before, so that
// the copies share their edges: the time of the INCLUDE command by the
// number of copies (the least of three, each into an assembly of its own)
// and per copy, and its growth exponent from 100 to 1024 copies (1 is
// linear). Each of
// those assemblies is then written (WRITE), against fprintf of the same
// records to a synced file: the growth exponent of WRITE and its ratio at
// 1024 copies.
#include "application/application.h"
#include "bench/command_model.h"
#include "bench/timings.h"
#include "datamodel/pg.h"
#include "foundation/utility/jurvak.h"
#include "interfacefile/interfacefile.h"
#include "platform/units.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kAssemblyNodes = 1000000;
constexpr int kSide = 1000;
constexpr std::int32_t kAssembly = 20;

std::filesystem::path the_dir;
std::vector<pg::Xyz> assembly_points;
std::vector<pg::Xyz> supers_small;  // the superelements, made at their first use
std::vector<pg::Xyz> supers_large;

pg::Xyz plate_point(int k) { return {static_cast<float>(k % kSide), static_cast<float>(k / kSide), 0.0F}; }

constexpr std::int32_t kRead = 1;       // a superelement's origin: read from a file
constexpr std::int32_t kAssembled = 2;  // made by commands, an assembly

// A new superelement of a type under the root, made current, with its
// origin when one is given.
void new_superelement(std::int32_t type, std::int32_t origin = 0)
{
    int ierr = 0;
    std::int32_t index = 0;
    pg::NEWSEL(type, 0, ierr);
    pg::NEWASU(0, type, index, ierr);
    if (origin != 0) {
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, ierr);
        pg::PASUDT(occurrence, pg::lidata::AsuOrigin, origin, ierr);
    }
    pg::CURSEL(type, 0, ierr);
}

// The answers of INCLUDE that include a type, placed as given (nothing: as
// it stands), check it without a report, then perform it or leave it.
std::string inclusion(std::int32_t type, const std::string& placement, bool perform)
{
    return " " + std::to_string(type) + placement + "\nNOPRINT-CHECK-INCLUDE\n" +
           (perform ? "PERFORM-INCLUDE\n" : "END-DO-NOT-INCLUDE\n");
}

// One INCLUDE command with these answers into the current superelement:
// the seconds INCLUD took. The large assembly is current afterwards.
double timed_include(const std::string& answers)
{
    command_model::start_command(the_dir, "INCLUDE" + answers + "END\n", "INCLUDE");
    int ierr = 0;
    const auto start = std::chrono::steady_clock::now();
    application::INCLUD(0, ierr);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    pg::CURSEL(kAssembly, 0, ierr);
    return took.count();
}

void warm_up();

void build()
{
    if (!the_dir.empty())
        return;
    the_dir = command_model::open_model("include");
    new_superelement(kAssembly, kAssembled);
    int ierr = 0;
    for (int k = 0; k < kAssemblyNodes; ++k) {
        pg::Ptr node;
        assembly_points.push_back(plate_point(k));
        pg::NEWNOD({9, 1, k + 1}, assembly_points.back(), node, ierr);
    }
    command_model::read_commands_from_files(the_dir);
    warm_up();
}

// A first-level superelement of n super nodes on every 7th plate point.
std::vector<pg::Xyz> superelement(std::int32_t type, int n)
{
    new_superelement(type);
    int ierr = 0;
    std::vector<pg::Xyz> points;
    const pg::Bndcod codes = {4, 4, 4, -1, -1, -1};
    for (int k = 0; k < n; ++k) {
        points.push_back(plate_point((7 * k) % kAssemblyNodes));
        pg::Ptr node;
        pg::NEWNOD({type, 1, k + 1}, points.back(), node, ierr);
        pg::Ptr condition;
        pg::NEWBND(0, codes, pg::Ptr::none(), condition, ierr);
        pg::PNODIP(node, 0, pg::lip::Boundary, condition);
    }
    pg::CURSEL(kAssembly, 0, ierr);
    return points;
}

// One INCLUDE into the large assembly that checks and leaves: the seconds
// INCLUD took.
double check(std::int32_t type) { return timed_include(inclusion(type, "", false)); }

// The first INCLUDE makes the assembly's coordinate index; one of a
// superelement of one super node does it here, outside every timing.
void warm_up()
{
    superelement(4, 1);
    check(4);
}

// The baseline: a hash grid of cell size 1 over the assembly points, each
// super point matched to its nearest point in the 27 cells around it.
double grid_match(const std::vector<pg::Xyz>& supers)
{
    const auto start = std::chrono::steady_clock::now();
    const auto key = [](int x, int y, int z) {
        return (static_cast<std::int64_t>(x) * 73856093) ^ (static_cast<std::int64_t>(y) * 19349663) ^
               (static_cast<std::int64_t>(z) * 83492791);
    };
    std::unordered_multimap<std::int64_t, int> grid;
    grid.reserve(assembly_points.size());
    for (std::size_t i = 0; i < assembly_points.size(); ++i) {
        const pg::Xyz& p = assembly_points[i];
        grid.emplace(key(static_cast<int>(std::floor(p[0])), static_cast<int>(std::floor(p[1])),
                         static_cast<int>(std::floor(p[2]))),
                     static_cast<int>(i));
    }
    std::size_t matched = 0;
    for (const pg::Xyz& s : supers) {
        const int cx = static_cast<int>(std::floor(s[0]));
        const int cy = static_cast<int>(std::floor(s[1]));
        const int cz = static_cast<int>(std::floor(s[2]));
        float best = 0.1F;
        int found = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const auto range = grid.equal_range(key(cx + dx, cy + dy, cz + dz));
                    for (auto it = range.first; it != range.second; ++it) {
                        const pg::Xyz& p = assembly_points[static_cast<std::size_t>(it->second)];
                        const float d = std::hypot(p[0] - s[0], p[1] - s[1], p[2] - s[2]);
                        if (d <= best) {
                            best = d;
                            found = it->second;
                        }
                    }
                }
        matched += found >= 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(matched);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

void BM_CheckInclude(benchmark::State& state)
{
    build();
    const int n = static_cast<int>(state.range(0));
    const std::int32_t type = n == 10000 ? 5 : 6;
    std::vector<pg::Xyz>& supers = n == 10000 ? supers_small : supers_large;
    if (supers.empty())
        supers = superelement(type, n);
    double checked = std::numeric_limits<double>::max();
    double grid = std::numeric_limits<double>::max();
    for (auto _ : state) {
        checked = std::min(checked, check(type));
        grid = std::min(grid, grid_match(supers));
    }
    state.counters["check_ms"] = 1000.0 * checked;
    state.counters["grid_ms"] = 1000.0 * grid;
    state.counters["ratio"] = checked / grid;
}
BENCHMARK(BM_CheckInclude)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr int kLargeSide = 317;  // nodes along a side of the plate read and included
constexpr int kFileUnit = 41;

std::string plate_file() { return (the_dir / "P.FEM").string(); }

// The plate's interface file: nodes 1 apart row by row, all of them super
// nodes, and its four-node shells.
void write_plate_file(std::int32_t type)
{
    platform::OpenRequest request{plate_file(), platform::Disposition::Unknown};
    platform::open_unit(kFileUnit, request);
    int lines = 0;
    int status = 0;
    const auto put = [&](std::string_view id, std::vector<float> values) {
        interfacefile::WRTREC(kFileUnit, 1, id, values, static_cast<int>(values.size()), {}, lines, status);
    };
    const int n = kLargeSide * kLargeSide;
    const auto number = [](int i, int j) { return static_cast<float>(j * kLargeSide + i + 1); };
    put("IDENT", {1, static_cast<float>(type), 3, 0});
    for (int k = 1; k <= n; ++k)
        put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
    for (int j = 0; j < kLargeSide; ++j)
        for (int i = 0; i < kLargeSide; ++i)
            put("GCOORD", {number(i, j), static_cast<float>(i), static_cast<float>(j), 0});
    for (int k = 1; k <= n; ++k)
        put("BNBCD", {static_cast<float>(k), 6, 4, 4, 4, 4, 4, 4});
    int element = 0;
    for (int j = 0; j + 1 < kLargeSide; ++j)
        for (int i = 0; i + 1 < kLargeSide; ++i) {
            const auto e = static_cast<float>(++element);
            put("GELMNT1", {e, e, 24, 0, number(i, j), number(i + 1, j), number(i + 1, j + 1), number(i, j + 1)});
        }
    put("IEND", {0, 0, 0, 0});
    platform::close_unit(kFileUnit);
}

// READ of the plate file into a new first-level superelement, as the READ
// command makes and reads it: the seconds it took.
double read_plate(std::int32_t type)
{
    write_plate_file(type);
    int ierr = 0;
    int iostat = 0;
    jurvak::OPNINP(kFileUnit, "", plate_file(), "", "OLD", "FORMATTED", iostat);
    const auto start = std::chrono::steady_clock::now();
    new_superelement(type, kRead);
    pg::NODDST(0);
    int read_good = 0;
    int fatal = 0;
    interfacefile::RSUPEL(11, 0.001F, kFileUnit, type, 1, read_good, fatal);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    jurvak::CLSINP(kFileUnit, iostat);
    pg::CURSEL(kAssembly, 0, ierr);
    return read_good == 1 && fatal == 0 ? took.count() : -1.0;
}

// One INCLUDE of the superelement into a new assembly: the seconds INCLUD took.
double include_whole(std::int32_t type, std::int32_t assembly)
{
    new_superelement(assembly, kAssembled);
    return timed_include(inclusion(type, "", true));
}

// Each READ with the INCLUDE right after it: this machine's speed drifts
// for seconds at a time, so that the least READ and the least INCLUDE of a
// run may come from moments of different speed. The ratio of each pair
// compares the two at one speed.
std::vector<double> include_over_read;  // of each pair of the last run

void BM_ReadAndIncludeSuperelement(benchmark::State& state)
{
    build();
    double read = std::numeric_limits<double>::max();
    double included = std::numeric_limits<double>::max();
    std::int32_t type = 300;
    include_over_read.clear();
    for (auto _ : state) {
        const double r = read_plate(type);
        if (r < 0) {
            state.SkipWithError("the plate file was not read");
            return;
        }
        const double i = include_whole(type, type + 1);
        read = std::min(read, r);
        included = std::min(included, i);
        include_over_read.push_back(i / r);
        type += 2;
    }
    std::sort(include_over_read.begin(), include_over_read.end());
    state.counters["read_ms"] = 1000.0 * read;
    state.counters["include_ms"] = 1000.0 * included;
    state.counters["ratio"] = include_over_read[include_over_read.size() / 2];
}
BENCHMARK(BM_ReadAndIncludeSuperelement)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kPlate = 10;  // elements along a side of the plate

// The plate superelement: (kPlate + 1)^2 nodes 1 apart, its boundary nodes
// super in every direction.
void plate(std::int32_t type)
{
    new_superelement(type);
    int ierr = 0;
    const pg::Bndcod codes = {4, 4, 4, 4, 4, 4};
    int number = 0;
    for (int j = 0; j <= kPlate; ++j)
        for (int i = 0; i <= kPlate; ++i) {
            pg::Ptr node;
            pg::NEWNOD({type, 1, ++number}, {static_cast<float>(i), static_cast<float>(j), 0.0F}, node, ierr);
            if (i != 0 && i != kPlate && j != 0 && j != kPlate)
                continue;
            pg::Ptr condition;
            pg::NEWBND(0, codes, pg::Ptr::none(), condition, ierr);
            pg::PNODIP(node, 0, pg::lip::Boundary, condition);
        }
}

constexpr int kCopyRuns = 3;

// The assembly of m x m copies made by run `run` of include_copies, and
// the plate it includes: types of their own in every run.
std::int32_t copies_assembly(int m, int run) { return 200 + m + 1000 * run; }
std::int32_t copies_plate(int m, int run) { return 100 + m + 1000 * run; }

// One INCLUDE of m x m copies of a new plate into a new assembly: the
// seconds INCLUD took.
double include_copies(int m, int run)
{
    const std::int32_t type = copies_plate(m, run);
    plate(type);
    new_superelement(copies_assembly(m, run), kAssembled);
    std::string answers;
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i)
            answers += inclusion(
                type, " TRANSLATE " + std::to_string(i * kPlate) + " " + std::to_string(j * kPlate) + " 0", true);
    return timed_include(answers);
}

void BM_IncludeCopies(benchmark::State& state)
{
    build();
    const int m = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double least = std::numeric_limits<double>::max();
        for (int run = 0; run < kCopyRuns; ++run)
            least = std::min(least, include_copies(m, run));
        state.SetIterationTime(least);
        state.counters["ms_per_copy"] = 1000.0 * least / (m * m);
    }
    state.counters["copies"] = m * m;
}
BENCHMARK(BM_IncludeCopies)->Arg(10)->Arg(16)->Arg(22)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// WRITE of the assembly of m x m copies BM_IncludeCopies made, and the
// baseline: the same records (each line's values as the file holds them)
// written with fprintf to a file that is synced, as WRITE syncs its file.
// Each is the least of three runs.
std::vector<std::pair<std::string, std::vector<double>>> records_of(const std::string& path)
{
    std::vector<std::pair<std::string, std::vector<double>>> records;
    std::FILE* in = std::fopen(path.c_str(), "r");
    if (in == nullptr)
        return records;
    std::vector<char> line(4096);
    while (std::fgets(line.data(), static_cast<int>(line.size()), in) != nullptr) {
        const std::string text(line.data());
        std::vector<double> values;
        for (std::size_t at = 8; at + 16 <= text.size(); at += 16)
            values.push_back(std::strtod(text.substr(at, 16).c_str(), nullptr));
        records.emplace_back(text.substr(0, std::min<std::size_t>(8, text.size())), std::move(values));
    }
    std::fclose(in);
    return records;
}

double fprintf_records(const std::vector<std::pair<std::string, std::vector<double>>>& records)
{
    const std::string path = (the_dir / "F.FEM").string();
    const auto start = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen(path.c_str(), "w");
    for (const auto& [identifier, values] : records) {
        std::fprintf(out, "%-8.8s", identifier.c_str());
        for (const double v : values)
            std::fprintf(out, "%16.8E", v);
        std::fputc('\n', out);
    }
    std::fflush(out);
    ::fsync(::fileno(out));
    std::fclose(out);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

double write_copies_ratio = 0;  // WRITE over fprintf at the largest m, 0 before

void BM_WriteCopies(benchmark::State& state)
{
    build();
    const int m = static_cast<int>(state.range(0));
    const std::int32_t assembly = copies_assembly(m, 0);
    application::PUTC(application::setting::kFilePrefix, the_dir.string() + "/");
    double written = std::numeric_limits<double>::max();
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            vestul::detail::state().command_running = true;
            const auto start = std::chrono::steady_clock::now();
            const int status = interfacefile::write_superelement_file(assembly, 2);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (status != 0) {
                state.SkipWithError("the assembly was not written");
                return;
            }
            written = std::min(written, took.count());
        }
        state.SetIterationTime(written);
    }
    std::string path;
    jurvak::FILNAM(the_dir.string() + "/", "T" + std::to_string(assembly), ".FEM", path);
    const auto records = records_of(path);
    if (records.empty()) {
        state.SkipWithError("the file written was not found");
        return;
    }
    double printed = std::numeric_limits<double>::max();
    for (int run = 0; run < 3; ++run)
        printed = std::min(printed, fprintf_records(records));
    state.counters["copies"] = m * m;
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["fprintf_ms"] = 1000.0 * printed;
    state.counters["ratio"] = written / printed;
    write_copies_ratio = written / printed;
}
BENCHMARK(BM_WriteCopies)->Arg(10)->Arg(16)->Arg(22)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void summary(const bench_timing::TimingReporter& times)
{
    const auto name = [](int m) { return "BM_IncludeCopies/" + std::to_string(m) + "/iterations:1/manual_time"; };
    if (!include_over_read.empty())
        std::printf("\nINCLUDE of a superelement of %d super nodes relative to its READ: %.2f x"
                    " (median of %zu pairs, %.2f to %.2f)\n",
                    kLargeSide * kLargeSide, include_over_read[include_over_read.size() / 2], include_over_read.size(),
                    include_over_read.front(), include_over_read.back());
    if (const auto ratio = times.ratio(name(32), name(10)))
        std::printf("\nINCLUDE of copies: growth exponent from 100 to 1024 copies %.2f (1 is linear)\n",
                    std::log(*ratio) / std::log(1024.0 / 100.0));
    const auto write = [](int m) { return "BM_WriteCopies/" + std::to_string(m) + "/iterations:1/manual_time"; };
    if (const auto ratio = times.ratio(write(32), write(10)))
        std::printf("WRITE of copies: growth exponent from 100 to 1024 copies %.2f (1 is linear)\n",
                    std::log(*ratio) / std::log(1024.0 / 100.0));
    if (write_copies_ratio > 0)
        std::printf("WRITE of 1024 copies relative to fprintf of the same records, synced: %.2f x\n", write_copies_ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    command_model::close_model(the_dir);
    return 0;
}
