// GPSKCA against Boost.Graph's orderings on the same graphs in the same run:
// 2-D grids (5-point), 2-D triangle meshes (a grid whose cells are split along a
// random diagonal) and 3-D grids (7-point), from 10^4 to 10^6 vertices.
//
// Times: gps_s and gk_s are GPSKCA for bandwidth and for profile; cm_s, king_s
// and sloan_s are Boost's reverse Cuthill-McKee, King and Sloan orderings. The
// goal is time_vs_cm = gps_s / cm_s below 1. The ordering itself is fixed, so
// quality is reported as ratios to Boost's on the same graph: bw_vs_cm (GPS
// bandwidth over reverse Cuthill-McKee's), prof_vs_king and prof_vs_sloan
// (Gibbs-King profile over King's and Sloan's). Bandwidth and profile are
// measured alike for every ordering, diagonal left out.
//
// BM_GeneratedGraph runs the table test's graphs (generated_graphs::make: paths,
// rings, stars, complete graphs, grids, two components, isolated vertices, a
// triangle mesh, geometric graphs and a stiffened plate, each also renumbered),
// each ordering best of 5; time_vs_cm is GPSKCA's bandwidth ordering over
// Boost's reverse Cuthill-McKee on the same graph.
//
// The published code's time: when QUBRIX_GPSKCA_REFERENCE names a shared
// library built from the published algorithm outside the project (it exports
// the Fortran entry gpskca_, every argument by reference, as gfortran -O2
// -fPIC -shared makes it), every case also runs it on the same lists and
// prints gps_vs_ref and gk_vs_ref, GPSKCA's time over the published code's
// (goal at most 1; each the best of many calls made by turns), and ref_same,
// 1 when both modes gave the published numbering. The published code sums a
// profile in a 32-bit integer: on a graph where the shuffled numbering's
// profile, or the new one's, is beyond 2^31 - 1 the sum wraps and it may keep
// the shuffled numbering. Such a graph is reported as the published code's
// overflow (ref_overflow, 1 in bandwidth mode, 2 in profile mode, 3 in both)
// and ref_same then covers the other mode alone (left out when neither is
// left); the time ratios still stand, as it ordered the graph all the same.

#include <benchmark/benchmark.h>
#include <dlfcn.h>

// GCC 12 reports a member of Boost's King visitor as maybe used uninitialized
// once the visitor is inlined here; Boost's code is not ours to change.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/cuthill_mckee_ordering.hpp>
#include <boost/graph/king_ordering.hpp>
#include <boost/graph/properties.hpp>
#include <boost/graph/sloan_ordering.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "renumbering/renumbering.h"
#include "tests/renumbering/generated_graphs.h"

namespace {

using Edge = std::pair<int, int>;  // 0-based

struct Csr {
    int n = 0;
    std::vector<int> degree, rstart, connec;  // 1-based contents, as GPSKCA takes them
};

Csr to_csr(int n, const std::vector<Edge>& edges)
{
    Csr g;
    g.n = n;
    g.degree.assign(static_cast<std::size_t>(n), 0);
    for (auto [a, b] : edges) {
        ++g.degree[static_cast<std::size_t>(a)];
        ++g.degree[static_cast<std::size_t>(b)];
    }
    g.rstart.resize(static_cast<std::size_t>(n));
    int next = 1;
    for (int v = 0; v < n; ++v) {
        g.rstart[static_cast<std::size_t>(v)] = next;
        next += g.degree[static_cast<std::size_t>(v)];
    }
    g.connec.resize(static_cast<std::size_t>(next - 1));
    std::vector<int> fill(g.rstart);
    for (auto [a, b] : edges) {
        g.connec[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++ - 1)] = b + 1;
        g.connec[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++ - 1)] = a + 1;
    }
    return g;
}

enum Kind { kGrid2d, kMesh2d, kGrid3d };

std::vector<Edge> make_edges(Kind kind, int target, int& n)
{
    std::vector<Edge> edges;
    if (kind == kGrid3d) {
        const int side = static_cast<int>(std::lround(std::cbrt(static_cast<double>(target))));
        n = side * side * side;
        auto id = [&](int x, int y, int z) { return (z * side + y) * side + x; };
        for (int z = 0; z < side; ++z)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    if (x + 1 < side)
                        edges.emplace_back(id(x, y, z), id(x + 1, y, z));
                    if (y + 1 < side)
                        edges.emplace_back(id(x, y, z), id(x, y + 1, z));
                    if (z + 1 < side)
                        edges.emplace_back(id(x, y, z), id(x, y, z + 1));
                }
        return edges;
    }
    const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(target))));
    n = side * side;
    std::mt19937 random(1982);
    auto id = [&](int r, int c) { return r * side + c; };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side)
                edges.emplace_back(id(r, c), id(r, c + 1));
            if (r + 1 < side)
                edges.emplace_back(id(r, c), id(r + 1, c));
            if (kind == kMesh2d && r + 1 < side && c + 1 < side) {
                if (random() % 2 == 0)
                    edges.emplace_back(id(r, c), id(r + 1, c + 1));
                else
                    edges.emplace_back(id(r, c + 1), id(r + 1, c));
            }
        }
    return edges;
}

struct Measure {
    std::int64_t bandwidth = 0;
    std::int64_t profile = 0;
};

// number[v] is vertex v's new number, 1-based.
Measure measure(const Csr& g, const std::vector<int>& number)
{
    Measure m;
    for (int v = 0; v < g.n; ++v) {
        std::int64_t row = 0;
        const int first = g.rstart[static_cast<std::size_t>(v)] - 1;
        for (int i = 0; i < g.degree[static_cast<std::size_t>(v)]; ++i) {
            const int w = g.connec[static_cast<std::size_t>(first + i)] - 1;
            row = std::max<std::int64_t>(row, number[static_cast<std::size_t>(v)] - number[static_cast<std::size_t>(w)]);
        }
        m.bandwidth = std::max(m.bandwidth, row);
        m.profile += row;
    }
    return m;
}

std::vector<int> numbers_of(const std::vector<int>& sequence)
{
    std::vector<int> number(sequence.size());
    for (std::size_t pos = 0; pos < sequence.size(); ++pos)
        number[static_cast<std::size_t>(sequence[pos])] = static_cast<int>(pos) + 1;
    return number;
}

double seconds_since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// The published code's Fortran entry, from QUBRIX_GPSKCA_REFERENCE; null
// when the variable is not set.
using ReferenceEntry = void (*)(int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*);

ReferenceEntry reference_entry()
{
    static const ReferenceEntry entry = []() -> ReferenceEntry {
        const char* path = std::getenv("QUBRIX_GPSKCA_REFERENCE");
        if (path == nullptr || *path == '\0')
            return nullptr;
        void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        void* symbol = library != nullptr ? dlsym(library, "gpskca_") : nullptr;
        if (symbol == nullptr) {
            std::fprintf(stderr, "QUBRIX_GPSKCA_REFERENCE: %s\n", dlerror());
            std::exit(2);
        }
        return reinterpret_cast<ReferenceEntry>(symbol);
    }();
    return entry;
}

// A shuffled numbering for every ordering call to beat, so the figures are
// those of the computed ordering rather than of the generator's row-by-row
// numbering.
std::vector<int> shuffled_numbering(int n)
{
    std::vector<int> permut(static_cast<std::size_t>(n));
    std::iota(permut.begin(), permut.end(), 1);
    std::mt19937 random(8);
    std::shuffle(permut.begin(), permut.end(), random);
    return permut;
}

// One ordering call by GPSKCA, or by the published code when reference is
// given, on the same lists and work length; numbering receives PERMUT.
// require_new: the computed numbering must beat the shuffled one (on the
// generated graphs a star's shuffled numbering can be the better one).
double run_gpskca(const Csr& g, int optpro, Measure& result, bool require_new = true,
                  ReferenceEntry reference = nullptr, std::vector<int>* numbering = nullptr)
{
    std::vector<int> degree = g.degree;
    std::vector<int> permut = shuffled_numbering(g.n);
    int wrklen = 6 * g.n + 3;
    std::vector<int> work(static_cast<std::size_t>(wrklen));
    int bandwd = 0, profil = 0, error = 0, space = 0;
    const std::vector<int> given = permut;
    double elapsed = 0;
    if (reference != nullptr) {
        std::vector<int> rstart = g.rstart, connec = g.connec;
        int n = g.n;
        const auto begin = std::chrono::steady_clock::now();
        reference(&n, degree.data(), rstart.data(), connec.data(), &optpro, &wrklen, permut.data(), work.data(),
                  &bandwd, &profil, &error, &space);
        elapsed = seconds_since(begin);
    } else {
        const auto begin = std::chrono::steady_clock::now();
        renumbering::GPSKCA(g.n, degree, g.rstart, g.connec, optpro, wrklen, permut, work, bandwd, profil, error, space);
        elapsed = seconds_since(begin);
    }
    if (error != 0 || (require_new && permut == given))
        std::abort();
    result = measure(g, permut);
    if (numbering != nullptr)
        *numbering = std::move(permut);
    return elapsed;
}

// True when a profile the published code compares does not fit in its
// 32-bit sum: the shuffled numbering's, or that of the numbering GPSKCA
// computed (the published code computes the same one).
bool profile_beyond_32_bits(const Csr& g, const Measure& computed)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    return computed.profile > kLargest || measure(g, shuffled_numbering(g.n)).profile > kLargest;
}

// GPSKCA's time in both modes over the published code's, as counters;
// nothing when no reference is given. The two run by turns, so a change in
// the machine's load falls on both, and each keeps its best of many calls.
void compare_with_reference(benchmark::State& state, const Csr& g, bool require_new)
{
    const ReferenceEntry reference = reference_entry();
    if (reference == nullptr)
        return;
    const int repeats = std::max(3, 200000 / std::max(g.n, 1));
    const std::vector<int> given = shuffled_numbering(g.n);
    double ours[2] = {1e30, 1e30}, theirs[2] = {1e30, 1e30};
    bool overflowed[2] = {false, false};
    bool same[2] = {true, true};
    for (int optpro = 0; optpro < 2; ++optpro)
        for (int i = 0; i < repeats; ++i) {
            Measure m, m_published;
            std::vector<int> mine, published;
            ours[optpro] = std::min(ours[optpro], run_gpskca(g, optpro, m, require_new, nullptr, &mine));
            // Whether the published code's numbering is a new one is judged
            // here, where its overflow can be told from a fault.
            theirs[optpro] = std::min(theirs[optpro], run_gpskca(g, optpro, m_published, false, reference, &published));
            if (require_new && published == given) {
                if (!profile_beyond_32_bits(g, m)) {
                    std::fprintf(stderr, "the published code kept the shuffled numbering of %d vertices\n", g.n);
                    std::abort();
                }
                overflowed[optpro] = true;
            }
            same[optpro] = same[optpro] && mine == published;
        }
    state.counters["gps_vs_ref"] = ours[0] / theirs[0];
    state.counters["gk_vs_ref"] = ours[1] / theirs[1];
    if (overflowed[0] || overflowed[1])
        state.counters["ref_overflow"] = (overflowed[0] ? 1 : 0) + (overflowed[1] ? 2 : 0);
    if (!overflowed[0] || !overflowed[1])
        state.counters["ref_same"] = (overflowed[0] || same[0]) && (overflowed[1] || same[1]) ? 1 : 0;
}

using VertexProperties =
    boost::property<boost::vertex_color_t, boost::default_color_type,
                    boost::property<boost::vertex_degree_t, int, boost::property<boost::vertex_priority_t, double>>>;
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, VertexProperties>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

enum class BoostOrdering { ReverseCuthillMcKee, King, Sloan };

double run_boost(BoostGraph& graph, const Csr& g, BoostOrdering which, Measure& result)
{
    std::vector<BoostVertex> sequence(static_cast<std::size_t>(g.n));
    const auto begin = std::chrono::steady_clock::now();
    auto color = get(boost::vertex_color, graph);
    auto degree = boost::make_out_degree_map(graph);
    switch (which) {
    case BoostOrdering::ReverseCuthillMcKee:
        boost::cuthill_mckee_ordering(graph, sequence.rbegin(), color, degree);
        break;
    case BoostOrdering::King:
        boost::king_ordering(graph, sequence.rbegin(), color, degree, get(boost::vertex_index, graph));
        break;
    case BoostOrdering::Sloan:
        // Sloan's weights fixed as W1 = 1, W2 = 2.
        for (auto v : boost::make_iterator_range(boost::vertices(graph)))
            put(boost::vertex_degree, graph, v, static_cast<int>(boost::out_degree(v, graph)));
        boost::sloan_ordering(graph, sequence.begin(), color, get(boost::vertex_degree, graph),
                              get(boost::vertex_priority, graph), 1, 2);
        break;
    }
    const double elapsed = seconds_since(begin);
    std::vector<int> order(sequence.begin(), sequence.end());
    result = measure(g, numbers_of(order));
    return elapsed;
}

void BM_RenumberAgainstBoost(benchmark::State& state)
{
    const auto kind = static_cast<Kind>(state.range(0));
    int n = 0;
    const std::vector<Edge> edges = make_edges(kind, static_cast<int>(state.range(1)), n);
    const Csr g = to_csr(n, edges);
    BoostGraph graph(static_cast<std::size_t>(n));
    for (auto [a, b] : edges)
        boost::add_edge(static_cast<BoostVertex>(a), static_cast<BoostVertex>(b), graph);
    const bool with_sloan = state.range(2) != 0;

    double gps = 0, gk = 0, cm = 0, king = 0, sloan = 0;
    Measure m_gps, m_gk, m_cm, m_king, m_sloan;
    // Small graphs take milliseconds, so each ordering but Sloan's runs
    // several times and its best time counts.
    const int repeats = std::max(1, 100000 / n);
    auto best = [&](auto&& once) {
        double fastest = once();
        for (int i = 1; i < repeats; ++i)
            fastest = std::min(fastest, once());
        return fastest;
    };
    for (auto _ : state) {
        gps += best([&] { return run_gpskca(g, 0, m_gps); });
        gk += best([&] { return run_gpskca(g, 1, m_gk); });
        cm += best([&] { return run_boost(graph, g, BoostOrdering::ReverseCuthillMcKee, m_cm); });
        king += best([&] { return run_boost(graph, g, BoostOrdering::King, m_king); });
        if (with_sloan)
            sloan += run_boost(graph, g, BoostOrdering::Sloan, m_sloan);
    }
    const auto runs = static_cast<double>(state.iterations());
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    state.counters["n"] = n;
    state.counters["gps_s"] = gps / runs;
    state.counters["gk_s"] = gk / runs;
    state.counters["cm_s"] = cm / runs;
    state.counters["king_s"] = king / runs;
    state.counters["time_vs_cm"] = ratio(gps, cm);
    state.counters["bw_vs_cm"] = ratio(static_cast<double>(m_gps.bandwidth), static_cast<double>(m_cm.bandwidth));
    state.counters["prof_vs_king"] = ratio(static_cast<double>(m_gk.profile), static_cast<double>(m_king.profile));
    if (with_sloan) {
        state.counters["sloan_s"] = sloan / runs;
        state.counters["prof_vs_sloan"] = ratio(static_cast<double>(m_gk.profile), static_cast<double>(m_sloan.profile));
    }
    compare_with_reference(state, g, true);
    state.SetItemsProcessed(state.iterations() * n);
}

// Arguments: graph kind, vertex count, whether Sloan runs too. Boost's Sloan
// ordering grows faster than linearly (16 s on the 3-D grid of 10^5 vertices),
// so it is left out at 10^6.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {kGrid2d, kMesh2d, kGrid3d})
        for (int n : {10000, 100000, 1000000})
            b->Args({kind, n, n <= 100000 ? 1 : 0});
}
BENCHMARK(BM_RenumberAgainstBoost)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GeneratedGraph(benchmark::State& state)
{
    const generated_graphs::Named named = generated_graphs::make(static_cast<int>(state.range(0)));
    const generated_graphs::Lists lists = generated_graphs::lists(named.graph);
    const Csr g{lists.n, lists.degree, lists.rstart, lists.connec};
    BoostGraph graph(static_cast<std::size_t>(g.n));
    for (auto [a, b] : named.graph.edges)
        boost::add_edge(static_cast<BoostVertex>(a), static_cast<BoostVertex>(b), graph);
    Measure m_gps, m_gk, m_cm;
    auto best = [](auto&& once) {
        double fastest = once();
        for (int i = 1; i < 5; ++i)
            fastest = std::min(fastest, once());
        return fastest;
    };
    double gps = 0, gk = 0, cm = 0;
    for (auto _ : state) {
        gps += best([&] { return run_gpskca(g, 0, m_gps, false); });
        gk += best([&] { return run_gpskca(g, 1, m_gk, false); });
        cm += best([&] { return run_boost(graph, g, BoostOrdering::ReverseCuthillMcKee, m_cm); });
    }
    const auto runs = static_cast<double>(state.iterations());
    state.SetLabel(named.name);
    state.counters["n"] = g.n;
    state.counters["gps_ms"] = 1e3 * gps / runs;
    state.counters["gk_ms"] = 1e3 * gk / runs;
    state.counters["cm_ms"] = 1e3 * cm / runs;
    state.counters["time_vs_cm"] = cm > 0 ? gps / cm : 0.0;
    state.counters["bw_vs_cm"] = m_cm.bandwidth > 0
                                     ? static_cast<double>(m_gps.bandwidth) / static_cast<double>(m_cm.bandwidth)
                                     : 0.0;
    compare_with_reference(state, g, false);
}
BENCHMARK(BM_GeneratedGraph)->DenseRange(0, 2 * generated_graphs::kKinds - 1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
