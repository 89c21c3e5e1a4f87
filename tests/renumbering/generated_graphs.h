#pragma once
// Seeded graphs for the renumbering's table test and benchmark: paths, rings,
// stars, complete graphs, 2-D and 3-D grids, a graph of two components, one
// with isolated vertices, a random triangle mesh, a random geometric graph and
// a stiffened plate, and a sparse random geometric graph of many small
// components, each also in a random numbering.
//
// The generator is self-contained (its own random numbers, no library
// distributions), so a graph and its adjacency lists are the same on every
// platform: the figures kept for them stay valid.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace generated_graphs {

using Edge = std::pair<int, int>;  // 0-based vertices

struct Graph {
    int n = 0;
    std::vector<Edge> edges;
};

// Adjacency lists in GPSKCA's form (1-based contents): each vertex's
// neighbours in the order the edges name them.
struct Lists {
    int n = 0;
    std::vector<int> degree, rstart, connec;
};

inline Lists lists(const Graph& g)
{
    Lists l;
    l.n = g.n;
    l.degree.assign(static_cast<std::size_t>(g.n), 0);
    for (auto [a, b] : g.edges) {
        ++l.degree[static_cast<std::size_t>(a)];
        ++l.degree[static_cast<std::size_t>(b)];
    }
    l.rstart.resize(static_cast<std::size_t>(g.n));
    int next = 1;
    for (int v = 0; v < g.n; ++v) {
        l.rstart[static_cast<std::size_t>(v)] = next;
        next += l.degree[static_cast<std::size_t>(v)];
    }
    l.connec.resize(static_cast<std::size_t>(next - 1));
    std::vector<int> fill(l.rstart);
    for (auto [a, b] : g.edges) {
        l.connec[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++ - 1)] = b + 1;
        l.connec[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++ - 1)] = a + 1;
    }
    return l;
}

// splitmix64: small, fast and fully specified.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t state_;
};

inline Graph path(int n)
{
    Graph g{n, {}};
    for (int v = 0; v + 1 < n; ++v)
        g.edges.emplace_back(v, v + 1);
    return g;
}

inline Graph ring(int n)
{
    Graph g = path(n);
    g.edges.emplace_back(n - 1, 0);
    return g;
}

inline Graph star(int n)  // vertex 0 in the middle
{
    Graph g{n, {}};
    for (int v = 1; v < n; ++v)
        g.edges.emplace_back(0, v);
    return g;
}

inline Graph complete(int n)
{
    Graph g{n, {}};
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            g.edges.emplace_back(a, b);
    return g;
}

inline Graph grid2d(int nx, int ny)  // 5-point
{
    Graph g{nx * ny, {}};
    auto id = [&](int x, int y) { return y * nx + x; };
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            if (x + 1 < nx)
                g.edges.emplace_back(id(x, y), id(x + 1, y));
            if (y + 1 < ny)
                g.edges.emplace_back(id(x, y), id(x, y + 1));
        }
    return g;
}

inline Graph grid3d(int nx, int ny, int nz)  // 7-point
{
    Graph g{nx * ny * nz, {}};
    auto id = [&](int x, int y, int z) { return (z * ny + y) * nx + x; };
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                if (x + 1 < nx)
                    g.edges.emplace_back(id(x, y, z), id(x + 1, y, z));
                if (y + 1 < ny)
                    g.edges.emplace_back(id(x, y, z), id(x, y + 1, z));
                if (z + 1 < nz)
                    g.edges.emplace_back(id(x, y, z), id(x, y, z + 1));
            }
    return g;
}

// b placed after a, its vertices numbered from a.n on.
inline Graph disjoint(const Graph& a, const Graph& b)
{
    Graph g{a.n + b.n, a.edges};
    for (auto [u, v] : b.edges)
        g.edges.emplace_back(u + a.n, v + a.n);
    return g;
}

// count vertices without edges spread over g's numbering.
inline Graph with_isolated(const Graph& g, int count, Random& random)
{
    const int n = g.n + count;
    std::vector<char> isolated(static_cast<std::size_t>(n), 0);
    for (int placed = 0; placed < count;) {
        const int v = random.below(n);
        if (!isolated[static_cast<std::size_t>(v)]) {
            isolated[static_cast<std::size_t>(v)] = 1;
            ++placed;
        }
    }
    std::vector<int> index;
    for (int v = 0; v < n; ++v)
        if (!isolated[static_cast<std::size_t>(v)])
            index.push_back(v);
    Graph out{n, {}};
    for (auto [u, v] : g.edges)
        out.edges.emplace_back(index[static_cast<std::size_t>(u)], index[static_cast<std::size_t>(v)]);
    return out;
}

// A grid of nx by ny points whose cells are split along a random diagonal.
inline Graph triangle_mesh(int nx, int ny, Random& random)
{
    Graph g{nx * ny, {}};
    auto id = [&](int x, int y) { return y * nx + x; };
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x) {
            if (x + 1 < nx)
                g.edges.emplace_back(id(x, y), id(x + 1, y));
            if (y + 1 < ny)
                g.edges.emplace_back(id(x, y), id(x, y + 1));
            if (x + 1 < nx && y + 1 < ny) {
                if (random.below(2) == 0)
                    g.edges.emplace_back(id(x, y), id(x + 1, y + 1));
                else
                    g.edges.emplace_back(id(x + 1, y), id(x, y + 1));
            }
        }
    return g;
}

// n random points in the unit square, joined when closer than radius; the
// points are numbered in the order drawn.
inline Graph geometric(int n, double radius, Random& random)
{
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
        x[static_cast<std::size_t>(v)] = random.unit();
        y[static_cast<std::size_t>(v)] = random.unit();
    }
    const int cells = std::max(1, static_cast<int>(1.0 / radius));
    std::vector<std::vector<int>> bucket(static_cast<std::size_t>(cells * cells));
    auto cell = [&](double c) { return std::min(cells - 1, static_cast<int>(c * cells)); };
    for (int v = 0; v < n; ++v)
        bucket[static_cast<std::size_t>(cell(y[static_cast<std::size_t>(v)]) * cells +
                                        cell(x[static_cast<std::size_t>(v)]))]
            .push_back(v);
    Graph g{n, {}};
    const double r2 = radius * radius;
    for (int v = 0; v < n; ++v) {
        const int cx = cell(x[static_cast<std::size_t>(v)]), cy = cell(y[static_cast<std::size_t>(v)]);
        for (int by = std::max(0, cy - 1); by <= std::min(cells - 1, cy + 1); ++by)
            for (int bx = std::max(0, cx - 1); bx <= std::min(cells - 1, cx + 1); ++bx)
                for (int w : bucket[static_cast<std::size_t>(by * cells + bx)]) {
                    if (w <= v)
                        continue;
                    const double dx = x[static_cast<std::size_t>(v)] - x[static_cast<std::size_t>(w)];
                    const double dy = y[static_cast<std::size_t>(v)] - y[static_cast<std::size_t>(w)];
                    if (dx * dx + dy * dy < r2)
                        g.edges.emplace_back(v, w);
                }
    }
    return g;
}

// A plate of nx by ny nodes meshed with four-node shells (each shell joins all
// its four nodes) and stiffened along every spacing-th row by a web of shells
// whose upper nodes carry a beam flange, one web node every step plate nodes.
inline Graph stiffened_plate(int nx, int ny, int spacing, int step)
{
    Graph g{nx * ny, {}};
    auto id = [&](int x, int y) { return y * nx + x; };
    auto shell = [&](int a, int b, int c, int d) {
        g.edges.emplace_back(a, b);
        g.edges.emplace_back(b, c);
        g.edges.emplace_back(c, d);
        g.edges.emplace_back(d, a);
        g.edges.emplace_back(a, c);
        g.edges.emplace_back(b, d);
    };
    for (int y = 0; y + 1 < ny; ++y)
        for (int x = 0; x + 1 < nx; ++x)
            shell(id(x, y), id(x + 1, y), id(x + 1, y + 1), id(x, y + 1));
    for (int row = spacing; row < ny - 1; row += spacing) {
        int previous = -1;
        for (int x = 0; x < nx; x += step) {
            const int web = g.n++;
            if (previous >= 0) {
                shell(id(x - step, row), id(x, row), web, previous);
                g.edges.emplace_back(previous, web);  // the flange beam doubles the web's top edge
            }
            previous = web;
        }
    }
    return g;
}

// The same graph with its vertices in a random order.
inline Graph renumbered(const Graph& g, Random& random)
{
    std::vector<int> to(static_cast<std::size_t>(g.n));
    for (int v = 0; v < g.n; ++v)
        to[static_cast<std::size_t>(v)] = v;
    for (int v = g.n - 1; v > 0; --v)
        std::swap(to[static_cast<std::size_t>(v)], to[static_cast<std::size_t>(random.below(v + 1))]);
    Graph out{g.n, {}};
    out.edges.reserve(g.edges.size());
    for (auto [a, b] : g.edges)
        out.edges.emplace_back(to[static_cast<std::size_t>(a)], to[static_cast<std::size_t>(b)]);
    return out;
}

// The table's graphs: index k < kinds() gives the graph in its natural
// numbering, kinds() + k the same graph renumbered.
struct Named {
    std::string name;
    Graph graph;
};

inline constexpr int kKinds = 12;

inline Named make(int index)
{
    const int kind = index % kKinds;
    Random random(0x5EED0000ULL + static_cast<std::uint64_t>(kind));
    Named g;
    switch (kind) {
    case 0: g = {"path", path(100)}; break;
    case 1: g = {"ring", ring(101)}; break;
    case 2: g = {"star", star(100)}; break;
    case 3: g = {"complete", complete(30)}; break;
    case 4: g = {"grid2d", grid2d(61, 61)}; break;
    case 5: g = {"grid3d", grid3d(14, 12, 10)}; break;
    case 6: g = {"two components", disjoint(grid2d(30, 20), triangle_mesh(25, 25, random))}; break;
    case 7: g = {"isolated vertices", with_isolated(grid2d(40, 25), 57, random)}; break;
    case 8: g = {"triangle mesh", triangle_mesh(80, 70, random)}; break;
    case 9: g = {"geometric", geometric(3000, 0.035, random)}; break;
    case 10: g = {"stiffened plate", stiffened_plate(99, 99, 9, 7)}; break;
    default: g = {"sparse geometric", geometric(500, 0.05, random)}; break;  // many parts of equal size
    }
    if (index >= kKinds) {
        Random shuffle(0xD1CE0000ULL + static_cast<std::uint64_t>(kind));
        g.graph = renumbered(g.graph, shuffle);
        g.name += " renumbered";
    }
    return g;
}

// FNV-1a over the numbers, so a whole numbering fits in a table cell.
inline std::uint64_t numbering_hash(const std::vector<int>& numbers)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (int v : numbers) {
        for (int byte = 0; byte < 4; ++byte) {
            h ^= static_cast<std::uint64_t>((static_cast<std::uint32_t>(v) >> (8 * byte)) & 0xFFu);
            h *= 0x100000001b3ULL;
        }
    }
    return h;
}

}  // namespace generated_graphs
