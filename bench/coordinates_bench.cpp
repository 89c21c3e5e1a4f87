// The node-coordinate search (GIPNCO/GIPNCN, answered by the in-memory index
// beside the node-coordinate B-tree) over 10^5 and 10^6 nodes of a plate, a
// line and a cloud, against a brute-force scan of every node and against a
// plain in-memory hash grid, measured in the same run. Counters:
// microseconds per query of each, the ratios brute/tree and grid/tree, and
// "ratio", the search's time over the grid's (below 1 is faster).

#include "bench/timings.h"
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tests/support/resets.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using pg::Ptr;
using pg::Xyz;

constexpr int kUnit = 21;
// The store's search, the brute-force scan and the grid all work with this one value, so they look
// for the same nodes.
constexpr float kTolerance = 0.01f;  // node spacing 1
constexpr int kQueries = 2000;

// The values travel as the benchmark's first argument and are cast back in BM_CoordinateSearch.
enum Shape { Plate, Line, Cloud };

float distance(const Xyz& a, const Xyz& b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The seed is fixed, so a shape and size give the same points in every run.
std::vector<Xyz> points(Shape shape, int n)
{
    std::vector<Xyz> out(static_cast<std::size_t>(n));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // One more than the whole part of the root, so the rows hold all n nodes: 100000 gives 317,
    // and node 317 starts the second row at (0, 1, 0).
    const int side = static_cast<int>(std::sqrt(static_cast<double>(n))) + 1;
    // A cube of volume n holds one node per unit of volume on average; 10^6 nodes give a side of
    // 100.
    const float cube = std::cbrt(static_cast<float>(n));
    for (int i = 0; i < n; ++i) {
        Xyz& p = out[static_cast<std::size_t>(i)];
        switch (shape) {
        // clang-format off
        case Plate: p = {static_cast<float>(i % side), static_cast<float>(i / side), 0.0f}; break;
        // The step (0.6, 0.8) has length 1, which keeps the plate's spacing along a slanted line.
        case Line: p = {0.6f * static_cast<float>(i), 0.8f * static_cast<float>(i), 0.0f}; break;
        case Cloud: p = {cube * unit(random), cube * unit(random), cube * unit(random)}; break;
            // clang-format on
        }
    }
    return out;
}

// One model in a temporary file: the store and the data model are single
// instances, so a new shape or size replaces the old model.
struct Model {
    Shape shape = Plate;
    // Zero means that no model has been built yet, so there is no file to close.
    int n = 0;
    std::vector<Xyz> xyz;
    // Entry i is the node made from xyz[i].
    std::vector<Ptr> nodes;
    std::filesystem::path dir;
};

Model the_model;  // the benchmark's fixture, built once per shape and size

Model& model() { return the_model; }

// Returns at once when the wanted model is already there. Otherwise it closes and removes the old
// one, resets the modules, opens a new store file with a superelement directory, and adds the
// nodes one by one. None of this falls in the timed loop.
void build(Shape shape, int n)
{
    Model& m = model();
    if (m.n == n && m.shape == shape)
        return;
    if (m.n != 0) {
        // The store lets go of its file before the unit under it is closed, and the folder goes
        // last.
        dorvel::CLSFIL(kUnit, -1);
        platform::close_unit(kUnit);
        std::filesystem::remove_all(m.dir);
    }
    support::reset_datamodel();
    platform::install_shell(std::make_unique<platform::RecordingShell>());
    platform::CreateTextWindows("QUBRIX");
    int nstars = 5, mstaru = 4;
    zantip::ZANTIP(0, nstars, mstaru);
    // The hook answers with the tolerance whichever number is asked for, so the search uses the
    // same limit as the two scans it is compared with.
    zantip::set_getr_hook([](int, float& value) { value = kTolerance; });
    dorvel::set_pool_size_for_tests(4096);
    dorvel::IFILST(4, 4, 4, 4, 4, 8);
    m.dir = bench_timing::scratch_path("qubrix-bench");
    std::filesystem::create_directories(m.dir);
    platform::OpenRequest r;
    r.path = (m.dir / "BENCH.MOD").string();
    r.disposition = platform::Disposition::Unknown;
    r.access = platform::Access::Direct;
    r.form = platform::Form::Unformatted;
    r.record_length = dorvel::kBytesPerRecord;
    platform::open_unit(kUnit, r);
    int ierr = 0;
    dorvel::NITFIL(kUnit, -1, ierr);
    const int record = dorvel::NEWDIR(kUnit, -1, pg::kSuperelementDirectoryId, ierr);
    int identifier = 0, previous = 0, next = 0;
    dorvel::CURDIR(kUnit, -1, record, identifier, previous, next, ierr);
    // The new directory is made the current one before any node is added.
    pg::state().current_directory = record;
    pg::SPGSWT("RT5821");
    pg::NTPNOD(ierr);
    pg::NODDST(1);
    // Shape and size are what the early return compares, so they must describe the nodes added
    // below.
    m.shape = shape;
    m.n = n;
    m.xyz = points(shape, n);
    m.nodes.clear();
    for (int i = 0; i < n; ++i) {
        Ptr p;
        pg::NEWNOD({1, 1, i + 1}, m.xyz[static_cast<std::size_t>(i)], p, ierr);
        m.nodes.push_back(p);
    }
}

// Picks nodes at random, repeats allowed, and moves each point 0.003 along x. That is inside the
// tolerance of 0.01, so every query has at least the picked node to find.
std::vector<Xyz> queries(const Model& m)
{
    std::mt19937 random(11);
    std::vector<Xyz> out;
    for (int i = 0; i < kQueries; ++i) {
        Xyz p = m.xyz[random() % m.xyz.size()];
        p[0] += 0.003f;
        out.push_back(p);
    }
    return out;
}

// Counts the nodes found at a point by following the search from GIPNCO through GIPNCN until it
// hands back no node.
int tree_search(const Xyz& at)
{
    int hits = 0;
    Ptr n;
    float d = 0;
    std::int32_t key = 0, low = 0, high = 0, sequence = 0;
    for (pg::GIPNCO(at, n, d, key, low, high, sequence); !n.is_none(); pg::GIPNCN(at, key, low, high, sequence, d, n)) {
        ++hits;
        // The caller steps the position between calls, backwards: sequence 3 becomes 2 under the
        // same key, while sequence 1 becomes 0 and the key drops by one. Without this step GIPNCN
        // would be asked again from the position just reported.
        if (--sequence <= 0) {
            sequence = 0;
            --key;
        }
    }
    return hits;
}

// Reads every node's coordinates through the data model, so its time includes that access and not
// just the distance test.
int brute_force(const Xyz& at)
{
    int hits = 0;
    Ptr n;
    for (pg::GFSNOD(n); !n.is_none(); pg::GNXNOD(n, n)) {
        Xyz xyz{};
        pg::GNODXZ(n, xyz);
        hits += distance(xyz, at) <= kTolerance ? 1 : 0;
    }
    return hits;
}

// Cells of the tolerance's size; a query looks at the 27 around its point.
struct Grid {
    std::unordered_map<std::int64_t, std::vector<int>> cells;
    // Floor, not truncation, keeps the cells on both sides of zero apart: 0.005 falls in cell 0
    // and -0.005 in cell -1.
    static std::int64_t cell(float v) { return static_cast<std::int64_t>(std::floor(v / kTolerance)); }
    // Different cells may get the same key and then share a list; the distance test in search
    // rejects the points that are too far away.
    static std::int64_t key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        return (x * 73856093) ^ (y * 19349663) ^ (z * 83492791);
    }
    // The cells hold indices only, so search must be given the same points the grid was built
    // from.
    explicit Grid(const std::vector<Xyz>& xyz)
    {
        for (std::size_t i = 0; i < xyz.size(); ++i)
            cells[key(cell(xyz[i][0]), cell(xyz[i][1]), cell(xyz[i][2]))].push_back(static_cast<int>(i));
    }
    int search(const std::vector<Xyz>& xyz, const Xyz& at) const
    {
        int hits = 0;
        const std::int64_t cx = cell(at[0]), cy = cell(at[1]), cz = cell(at[2]);
        // A cell is as wide as the tolerance, so a point within it lies at most one cell away
        // along each axis.
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x)
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
                for (std::int64_t z = cz - 1; z <= cz + 1; ++z) {
                    const auto it = cells.find(key(x, y, z));
                    // Only cells that hold a point are in the map; find, unlike operator[], adds
                    // no empty ones.
                    if (it == cells.end())
                        continue;
                    for (int i : it->second)
                        hits += distance(xyz[static_cast<std::size_t>(i)], at) <= kTolerance ? 1 : 0;
                }
        return hits;
    }
};

// Runs count queries, starting over at the first when count exceeds the list, which must not be
// empty. The hits are summed and used so that the calls cannot be optimized away.
template <typename F>
double microseconds_per_query(const std::vector<Xyz>& at, std::size_t count, F&& search)
{
    const auto start = std::chrono::steady_clock::now();
    std::int64_t hits = 0;
    for (std::size_t i = 0; i < count; ++i)
        hits += search(at[i % at.size()]);
    benchmark::DoNotOptimize(hits);
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / static_cast<double>(count);
}

void BM_CoordinateSearch(benchmark::State& state)
{
    build(static_cast<Shape>(state.range(0)), static_cast<int>(state.range(1)));
    const Model& m = model();
    const std::vector<Xyz> at = queries(m);
    std::size_t next = 0;
    // This loop gives the benchmark's own time; the counters come from the separate passes below.
    for (auto _ : state)
        benchmark::DoNotOptimize(tree_search(at[next++ % at.size()]));

    const double tree = microseconds_per_query(at, at.size(), tree_search);
    // Three queries are enough here, because each one visits every node, up to 10^6 of them.
    const double brute = microseconds_per_query(at, 3, brute_force);
    // Built before its timing starts, so grid_us covers queries alone.
    const Grid grid(m.xyz);
    const double hashed = microseconds_per_query(at, at.size(), [&](const Xyz& p) { return grid.search(m.xyz, p); });
    state.counters["tree_us"] = tree;
    state.counters["brute_us"] = brute;
    state.counters["grid_us"] = hashed;
    state.counters["brute/tree"] = brute / tree;
    state.counters["grid/tree"] = hashed / tree;
    // The inverse of grid/tree: 2 microseconds against the grid's 4 gives 0.5 here and 2 there.
    state.counters["ratio"] = tree / hashed;
}
BENCHMARK(BM_CoordinateSearch)->ArgsProduct({{Plate, Line, Cloud}, {100000, 1000000}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
