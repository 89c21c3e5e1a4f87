// WRITE of an assembly of 10^6 nodes (two included superelement elements
// over them), against writing the same GNODE and GCOORD records with the
// codec alone in the same run. The ratio shows what the walk of the model,
// the degree-of-freedom statistics and the whole-file rename cost.

#include "interfacefile/interfacefile.h"

#include "application/application.h"
#include "application/state.h"
#include "commandinput/state.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"
#include "store/dorvel.h"

#include "bench/timings.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Must stay even, as build_model halves it. Node numbers are also passed as floats, which hold
// whole numbers exactly up to 16,777,216.
constexpr int kCount = 1000000;
// The model and quiet units stay open while the benchmarks run, so the three numbers must differ.
constexpr int kFileUnit = 41;
constexpr int kModelUnit = 42;
constexpr int kQuietUnit = 43;

std::filesystem::path folder() { return bench_timing::scratch_path("qubrix_write_bench"); }

// The assembly 10 with (5, 1) and (5, 2) included, each as one element over
// half of the nodes' ends.
bool build_model()
{
    // The folder must exist before the model is opened in it, and a model left by an earlier
    // process with the same id is removed because the open below asks for a NEW file.
    std::filesystem::create_directories(folder());
    std::filesystem::remove(folder() / "M.MOD");
    application::detail::start_model_store();
    int iostat = 0;
    jurvak::OPNDIR(kModelUnit, folder().string() + "/", "M", ".MOD", "NEW", 16384, iostat);
    std::string maker;
    int version = 0;
    int ierr = 0;
    pg::NPGFIL(kModelUnit, -1, 1, maker, version, ierr);
    // Type 5 gets the value 1 and type 10 the value 2, the pair BM_Write later asks for as (10,
    // 2). Both types are made before 5 is included in 10.
    for (const auto& [type, kind] : std::array<std::array<std::int32_t, 2>, 2>{{{5, 1}, {10, 2}}}) {
        pg::NEWSEL(type, 0, ierr);
        std::int32_t index = 0;
        pg::NEWASU(0, type, index, ierr);
        pg::Ptr occurrence;
        pg::GIPASU(type, 1, occurrence, ierr);
        pg::PASUDT(occurrence, 313, kind, ierr);
    }
    std::array<std::int32_t, 2> index{};
    pg::NEWASU(10, 5, index[0], ierr);
    pg::NEWASU(10, 5, index[1], ierr);
    pg::CURSEL(10, 0, ierr);
    pg::NODDST(0);
    std::vector<pg::Ptr> made(static_cast<std::size_t>(kCount));
    for (int k = 1; k <= kCount && ierr == 0; ++k) {
        // Nodes 1 to 500000 refer to the first included copy of 5, nodes 500001 to 1000000 to the
        // second.
        const std::int32_t copy = index[k <= kCount / 2 ? 0 : 1];
        pg::NEWNOD({5, copy, k}, {static_cast<float>(k), 0, 0}, made[static_cast<std::size_t>(k - 1)], ierr);
    }
    for (int c = 0; c < 2 && ierr == 0; ++c) {
        // The first and last node of each half, counted from 0 in made: entries 0 and 499999 for c
        // = 0, entries 500000 and 999999 for c = 1.
        const std::array<pg::Ptr, 2> ends{made[static_cast<std::size_t>(c * kCount / 2)],
                                          made[static_cast<std::size_t>((c + 1) * kCount / 2 - 1)]};
        pg::Ptr element;
        pg::NEWELS(5, index[static_cast<std::size_t>(c)], 2, ends, 2, element, ierr);
    }
    application::PUTC(application::setting::kFilePrefix, folder().string() + "/");
    return ierr == 0;
}

// Writes 2,000,002 records: IDENT, a million GNODE, a million GCOORD and IEND. The file goes into
// the folder build_model created, so the model must be built first even though its contents are
// not read here.
void BM_Codec_SameRecords(benchmark::State& state)
{
    const std::string path = (folder() / "C.FEM").string();
    for (auto _ : state) {
        platform::OpenRequest request{path, platform::Disposition::Unknown};
        platform::open_unit(kFileUnit, request);
        int lines = 0;
        int status = 0;
        // Captures by reference, so lines and status carry over from one record to the next within
        // an iteration.
        const auto put = [&](std::string_view id, const std::array<float, 4>& values) {
            interfacefile::WRTREC(kFileUnit, 1, id, values, 4, {}, lines, status);
        };
        put("IDENT", {2, 10, 3, 0});
        for (int k = 1; k <= kCount; ++k)
            put("GNODE", {static_cast<float>(k), static_cast<float>(k), 6, 123456});
        for (int k = 1; k <= kCount; ++k)
            put("GCOORD", {static_cast<float>(k), static_cast<float>(k), 0, 0});
        put("IEND", {0, 0, 0, 0});
        platform::close_unit(kFileUnit);
        if (status != 0)
            state.SkipWithError("the codec could not write");
    }
}

void BM_Write(benchmark::State& state)
{
    for (auto _ : state) {
        // The writer is called directly, with no command started first, so the flag is set by
        // hand.
        vestul::detail::state().command_running = true;
        if (interfacefile::write_superelement_file(10, 2) != 0)
            state.SkipWithError("the assembly was not written");
    }
}

// Iterations(1) also adds "/iterations:1" to the reported name, which summary must spell in the
// same way.
BENCHMARK(BM_Codec_SameRecords)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->Iterations(1);

void summary(const bench_timing::TimingReporter& times)
{
    // Both names must match the reported ones exactly. When a filter leaves out either benchmark
    // there is no ratio and nothing is printed. Both times are in milliseconds, so the unit
    // cancels: 3000 over 1500 prints 2.00 x.
    if (const auto ratio = times.ratio("BM_Write/iterations:1", "BM_Codec_SameRecords/iterations:1"))
        std::printf("\nWRITE relative to the codec writing the node records alone: %.2f x\n", *ratio);
}

}  // namespace

int main(int argc, char** argv)
{
    // Takes the benchmark library's own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    // Messages go to a unit on /dev/null: the benchmark measures the writing.
    platform::OpenRequest quiet{"/dev/null", platform::Disposition::Old};
    // The unit has to be open before ZANTIP is given its number.
    platform::open_unit(kQuietUnit, quiet);
    int nstars = 5;
    int mstaru = 4;
    zantip::ZANTIP(kQuietUnit, nstars, mstaru);
    application::DEFSET();
    // Built once, outside the benchmarks, so neither time includes making the million nodes.
    if (!build_model()) {
        std::fprintf(stderr, "the model could not be built\n");
        return 1;
    }
    // Real time also counts waiting for the disk, which CPU time would leave out of a comparison
    // of file writing.
    bench_timing::TimingReporter reporter(bench_timing::Clock::real, summary);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int iostat = 0;
    // The model is closed before its folder is deleted, since M.MOD lies in it.
    dorvel::CLSFIL(kModelUnit, -1);
    jurvak::CLSDIR(kModelUnit, iostat);
    std::filesystem::remove_all(folder());
    return 0;
}
