// The in-core optimiser's element-graph orderings against Boost.Graph's on
// the same node graph in the same run: 2-D meshes of four-node elements and
// 3-D meshes of eight-node elements (nodes sharing an element are
// neighbours), and chains of large elements as assemblies have them (every
// super node of an included superelement in one element), where the walks
// node -> elements -> nodes cost the sum of the squared element sizes.
//
// Times: prf_s and bnd_s are OPTPRF and OPTBND; sloan_s and cm_s are Boost's
// Sloan and reverse Cuthill-McKee orderings of the node graph. The goals are
// time_vs_sloan = prf_s / sloan_s and time_vs_cm = bnd_s / cm_s below 1.
// Quality as ratios on the same graph, diagonal left out: prof_vs_sloan
// (OPTPRF's profile over Sloan's), bw_vs_cm (OPTBND's bandwidth over
// reverse Cuthill-McKee's).

#include <benchmark/benchmark.h>

#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/cuthill_mckee_ordering.hpp>
#include <boost/graph/properties.hpp>
#include <boost/graph/sloan_ordering.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "renumbering/renumbering.h"

namespace {

// Elements as the optimiser takes them: 1-based starts, node numbers 1..n.
struct Mesh {
    // Node numbers in nodes run from 1 to this count. make_mesh sets it before adding elements,
    // and every array indexed by node is sized from it.
    int n = 0;
    // Holds one entry more than there are elements: element e (0-based) owns the 1-based positions
    // starts[e] up to but not including starts[e + 1]. The initial 1 lets the first add work
    // without a special case.
    std::vector<int> starts{1};
    std::vector<int> nodes;
    void add(const std::vector<int>& element)
    {
        nodes.insert(nodes.end(), element.begin(), element.end());
        // The entry just added is both the end of this element and the start of the next. After
        // one four-node element the list is {1, 5}, after two {1, 5, 9}.
        starts.push_back(static_cast<int>(nodes.size()) + 1);
    }
    // The closing entry is not an element, hence the minus one; an empty mesh gives 0.
    int b() const { return static_cast<int>(starts.size()) - 1; }
    int a() const { return static_cast<int>(nodes.size()); }
};

// The value travels through the benchmark's integer arguments and is cast back in
// BM_OptimiserAgainstBoost, so any new kind also needs a branch in make_mesh, whose last branch
// takes whatever is not quads or bricks.
enum Kind { kQuads, kBricks, kChain };

// Node numbers shuffled, so that the figures are those of the ordering.
Mesh make_mesh(Kind kind, int target)
{
    Mesh m;
    std::vector<int> label;
    // Must run before id or the chain loop reads label, which is empty until then. The fixed seed
    // gives the same permutation for the same n on each call, so repeated runs order the same
    // graph.
    auto shuffled = [&](int n) {
        m.n = n;
        label.resize(static_cast<std::size_t>(n));
        std::iota(label.begin(), label.end(), 1);
        std::mt19937 random(1986);
        std::shuffle(label.begin(), label.end(), random);
    };
    if (kind == kQuads) {
        // The node count is the nearest square, not the target itself: 100000 gives a side of 316
        // and 99856 nodes. The counter n reports the real count.
        const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(target))));
        shuffled(side * side);
        auto id = [&](int r, int c) { return label[static_cast<std::size_t>(r * side + c)]; };
        for (int r = 0; r + 1 < side; ++r)
            for (int c = 0; c + 1 < side; ++c)
                m.add({id(r, c), id(r, c + 1), id(r + 1, c + 1), id(r + 1, c)});
    } else if (kind == kBricks) {
        // Rounded to the nearest cube side: 10000 gives 22 and so 10648 nodes, 100000 gives 46 and
        // so 97336.
        const int side = static_cast<int>(std::lround(std::cbrt(static_cast<double>(target))));
        shuffled(side * side * side);
        auto id = [&](int x, int y, int z) { return label[static_cast<std::size_t>((z * side + y) * side + x)]; };
        for (int z = 0; z + 1 < side; ++z)
            for (int y = 0; y + 1 < side; ++y)
                for (int x = 0; x + 1 < side; ++x)
                    m.add({id(x, y, z), id(x + 1, y, z), id(x + 1, y + 1, z), id(x, y + 1, z), id(x, y, z + 1),
                           id(x + 1, y, z + 1), id(x + 1, y + 1, z + 1), id(x, y + 1, z + 1)});
    } else {
        // Elements of 200 nodes, each sharing 20 nodes with the next.
        constexpr int size = 200;
        constexpr int shared = 20;
        // Each element adds 180 new nodes and the last 20 close the chain. For 10000 the division
        // gives 55 elements, hence 55 * 180 + 20 = 9920 nodes; a tiny target still gets one
        // element.
        const int elements = std::max(1, (target - shared) / (size - shared));
        shuffled(elements * (size - shared) + shared);
        for (int e = 0; e < elements; ++e) {
            std::vector<int> element;
            // Element e starts at position e * 180, so its positions 180 to 199 are the first 20
            // of element e + 1.
            for (int k = 0; k < size; ++k)
                element.push_back(label[static_cast<std::size_t>(e * (size - shared) + k)]);
            m.add(element);
        }
    }
    return m;
}

using Edge = std::pair<int, int>;  // 0-based, a < b

// Turns every element into a clique, since nodes sharing an element are neighbours. A four-node
// element yields 6 pairs, its diagonals included, and a 200-node one 19900, so the list before
// deduplication grows with the squared element sizes.
std::vector<Edge> edges_of(const Mesh& m)
{
    std::vector<Edge> edges;
    for (int e = 0; e < m.b(); ++e)
        for (int p = m.starts[static_cast<std::size_t>(e)]; p < m.starts[static_cast<std::size_t>(e) + 1]; ++p)
            for (int q = p + 1; q < m.starts[static_cast<std::size_t>(e) + 1]; ++q) {
                int a = m.nodes[static_cast<std::size_t>(p - 1)] - 1;
                int b = m.nodes[static_cast<std::size_t>(q - 1)] - 1;
                // Putting the smaller vertex first makes a pair found in two elements compare
                // equal, whatever order each element lists it in.
                edges.emplace_back(std::min(a, b), std::max(a, b));
            }
    // unique drops only adjacent repeats, so the sort has to come first.
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

struct Measure {
    std::int64_t bandwidth = 0;
    // A sum over all rows needs 64 bits: 100000 rows averaging half the graph's width would
    // already reach 5 * 10^9.
    std::int64_t profile = 0;
};

// number[v] is vertex v's new number, 1-based; diagonal left out.
Measure measure(int n, const std::vector<Edge>& edges, const std::vector<int>& number)
{
    // Starting from the vertex's own number means that one without lower-numbered neighbours gets
    // a row of 0, and no row can be negative. If neighbours are numbered 2 and 5, the second has a
    // row of 3 and the first 0.
    std::vector<int> smallest(number);
    for (auto [a, b] : edges) {
        const int na = number[static_cast<std::size_t>(a)];
        const int nb = number[static_cast<std::size_t>(b)];
        smallest[static_cast<std::size_t>(a)] = std::min(smallest[static_cast<std::size_t>(a)], nb);
        smallest[static_cast<std::size_t>(b)] = std::min(smallest[static_cast<std::size_t>(b)], na);
    }
    Measure m;
    for (int v = 0; v < n; ++v) {
        const std::int64_t row = number[static_cast<std::size_t>(v)] - smallest[static_cast<std::size_t>(v)];
        m.bandwidth = std::max(m.bandwidth, row);
        m.profile += row;
    }
    return m;
}

double seconds_since(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Only the ordering call is timed: the arrays are allocated before the clock starts, and measure
// runs after it is read.
double run_optimiser(const Mesh& m, const std::vector<Edge>& edges, bool profile_method, Measure& result)
{
    const std::vector<int> super(static_cast<std::size_t>(m.n), 0);
    std::vector<int> numbers(static_cast<std::size_t>(m.n), 0);
    std::int64_t before = 0, after = 0, bw_before = 0, bw_after = 0;
    int status = 0;
    // The braces widen n first, so the sum is formed in 64 bits. The 100 x 100 node grid has 4 *
    // 99 * 99 = 39204 element entries, giving 90000 + 39204 + 2 = 129206.
    const std::int64_t work = 9 * std::int64_t{m.n} + m.a() + 2;
    const auto begin = std::chrono::steady_clock::now();
    if (profile_method)
        renumbering::OPTPRF(m.b(), m.n, m.a(), 2000000000, m.starts, m.nodes, super, numbers, work, before, after,
                            status);
    else
        renumbering::OPTBND(m.b(), m.n, m.a(), 2000000000, m.starts, m.nodes, super, numbers, work, 0, before, after,
                            bw_before, bw_after, status);
    const double elapsed = seconds_since(begin);
    // A failed ordering stops the whole program, as its time and numbering would make the ratios
    // meaningless.
    if (status != 0)
        std::abort();
    result = measure(m.n, edges, numbers);
    return elapsed;
}

using VertexProperties =
    boost::property<boost::vertex_color_t, boost::default_color_type,
                    boost::property<boost::vertex_degree_t, int, boost::property<boost::vertex_priority_t, double>>>;
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, VertexProperties>;
using BoostVertex = boost::graph_traits<BoostGraph>::vertex_descriptor;

double run_boost(BoostGraph& graph, int n, const std::vector<Edge>& edges, bool sloan, Measure& result)
{
    std::vector<BoostVertex> sequence(static_cast<std::size_t>(n));
    const auto begin = std::chrono::steady_clock::now();
    auto color = get(boost::vertex_color, graph);
    // Sloan reads the degrees from the vertex property, so they are filled in here, inside the
    // timed part, and count towards its time.
    if (sloan) {
        for (auto v : boost::make_iterator_range(boost::vertices(graph)))
            put(boost::vertex_degree, graph, v, static_cast<int>(boost::out_degree(v, graph)));
        boost::sloan_ordering(graph, sequence.begin(), color, get(boost::vertex_degree, graph),
                              get(boost::vertex_priority, graph), 1, 2);
    } else {
        // Writing through the reverse iterator turns Cuthill-McKee's order into the reverse one
        // without a separate pass.
        boost::cuthill_mckee_ordering(graph, sequence.rbegin(), color, boost::make_out_degree_map(graph));
    }
    const double elapsed = seconds_since(begin);
    std::vector<int> number(static_cast<std::size_t>(n));
    // sequence lists vertices by position, while measure wants positions by vertex, so it is
    // inverted: {2, 0, 1} gives vertex 2 number 1, vertex 0 number 2 and vertex 1 number 3.
    for (std::size_t pos = 0; pos < sequence.size(); ++pos)
        number[static_cast<std::size_t>(sequence[pos])] = static_cast<int>(pos) + 1;
    result = measure(n, edges, number);
    return elapsed;
}

void BM_OptimiserAgainstBoost(benchmark::State& state)
{
    const Mesh m = make_mesh(static_cast<Kind>(state.range(0)), static_cast<int>(state.range(1)));
    const std::vector<Edge> edges = edges_of(m);
    BoostGraph graph(static_cast<std::size_t>(m.n));
    // The vector edge lists would keep parallel edges and inflate the degrees, so this relies on
    // edges_of having removed duplicates.
    for (auto [a, b] : edges)
        boost::add_edge(static_cast<BoostVertex>(a), static_cast<BoostVertex>(b), graph);

    double prf = 0, bnd = 0, sloan = 0, cm = 0;
    // Overwritten by each iteration, unlike the times, which add up; the quality ratios come from
    // the last one.
    Measure m_prf, m_bnd, m_sloan, m_cm;
    for (auto _ : state) {
        prf += run_optimiser(m, edges, true, m_prf);
        bnd += run_optimiser(m, edges, false, m_bnd);
        sloan += run_boost(graph, m.n, edges, true, m_sloan);
        cm += run_boost(graph, m.n, edges, false, m_cm);
    }
    const auto runs = static_cast<double>(state.iterations());
    // A zero denominator gives 0 rather than infinity, so a reported 0 can mean that there was
    // nothing to compare with.
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    state.counters["n"] = m.n;
    state.counters["prf_s"] = prf / runs;
    state.counters["bnd_s"] = bnd / runs;
    state.counters["sloan_s"] = sloan / runs;
    state.counters["cm_s"] = cm / runs;
    state.counters["time_vs_sloan"] = ratio(prf, sloan);
    state.counters["time_vs_cm"] = ratio(bnd, cm);
    state.counters["prof_vs_sloan"] = ratio(static_cast<double>(m_prf.profile), static_cast<double>(m_sloan.profile));
    state.counters["bw_vs_cm"] = ratio(static_cast<double>(m_bnd.bandwidth), static_cast<double>(m_cm.bandwidth));
    state.SetItemsProcessed(state.iterations() * m.n);
}

// Arguments: mesh kind and node count.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int kind : {kQuads, kBricks, kChain})
        for (int n : {10000, 100000})
            b->Args({kind, n});
}
// One iteration runs all four orderings and their measuring, so the benchmark's own time column
// covers them together; the separate times are in the counters.
BENCHMARK(BM_OptimiserAgainstBoost)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
