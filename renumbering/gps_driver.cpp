// The renumbering driver: the node adjacency of the current superelement in
// fixed-length rows of one work array, the work-space and fill-factor
// checks, passes of GPSKCA and the before/after report.

#include "renumbering/renumbering.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Kept apart from the other negative statuses set in OPTGPS (-1 to -5 and -7), so that
// failure_detail can give it a message of its own.
constexpr int kNoNodes = -6;

// Saturates instead of wrapping: 3000000000 becomes 2147483647. Counts and sums are held in 64
// bits here, while the message and option interfaces take int.
int clamp_int(std::int64_t value)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The arrays keep one-based numbering, so at(1) is 0, and at(i) + 1 is the index of element i + 1.
// The argument must be at least 1, as 0 would wrap to a huge index.
std::size_t at(std::int64_t one_based) { return static_cast<std::size_t>(one_based - 1); }

// The text goes first, then the values in the order of its groups of $ signs, then MSGUSE with the
// level. Callers pass one value for each group.
void line(std::string_view text, std::initializer_list<std::int64_t> values, int level)
{
    zantip::MSGPUT(text);
    for (std::int64_t v : values)
        zantip::MSGINT(clamp_int(v));
    zantip::MSGUSE(level);
}

// The superelement current on entry, made current again when the scope ends.
class CurrentKept {
public:
    CurrentKept()
    {
        int ierr = 0;
        pg::WHCSEL(type_, index_, ierr);
    }
    // The selection goes back where this is called; leaving the scope does not do it. Code that
    // selects another superelement relies on its caller, or on itself, to call this before
    // assembly nodes are looked up again.
    void restore() const
    {
        int ierr = 0;
        pg::CURSEL(type_, index_, ierr);
    }

private:
    std::int32_t type_ = -1;
    std::int32_t index_ = -1;
};

std::int32_t internal_number(pg::Ptr node)
{
    // Starts at 0, a number that Graph::vertex maps to no vertex.
    std::int32_t number = 0;
    pg::GNODID(node, pg::lidata::InternalNodeNumber, number);
    return number;
}

// The graph under construction: vertex i is the node at position i of the
// starting numbering; vertex_of maps an internal node number to its vertex.
struct Graph {
    // The spans are views into the caller's work array, set up by OPTGPS. Row i of connec starts
    // at the one-based position rstart(i) and holds degree(i) neighbours; list is scratch for the
    // vertices of one piece of an element.
    int n = 0;
    int maxdeg = 0;
    std::span<int> list;
    std::span<int> degree;
    std::span<int> rstart;
    std::span<int> connec;
    std::vector<int> vertex_of;    // index: internal number
    std::vector<pg::Ptr> node_of;  // index: vertex - 1
    int missing = 0;
    int error = 0;
    // Once set it stays set, so the loops at both levels stop without asking TRMNAT again.
    bool ended = false;  // the command was ended while the graph was built
    // The abort test, asked at every 1024th element (of either level).
    bool stopped()
    {
        if (!ended && (++elements & 1023) == 0)
            ended = vestul::TRMNAT();
        return ended;
    }
    unsigned elements = 0;

    // Gives 0 for a number outside 1 to n, or for one that no vertex holds. GPSCLQ skips such
    // entries, so callers may put the result in list unchecked.
    int vertex(std::int32_t number) const
    {
        return number >= 1 && number <= n ? vertex_of[static_cast<std::size_t>(number)] : 0;
    }

    void connect(int count)
    {
        // GPSCLQ clears error on entry, so a call after a failure would wipe out the first error.
        // The guard keeps it for OPTGPS to see.
        if (error == 0)
            renumbering::GPSCLQ(n, maxdeg, count, list, degree, rstart, connec, error);
    }
};

// The starting numbering: 1 the node records in model-file order, else the
// current internal numbers. Kept in memory only.
void starting_numbering(int start, Graph& g)
{
    // One element more than n, since it is indexed directly by internal numbers 1 to n; index 0
    // stays unused.
    g.vertex_of.assign(static_cast<std::size_t>(g.n) + 1, 0);
    g.node_of.assign(static_cast<std::size_t>(g.n), pg::Ptr::none());
    if (start == 1) {
        int k = 0;
        pg::Ptr node;
        // The bound on k keeps node_of from overrunning if the chain holds more records than
        // CNTNOD counted.
        for (pg::GFSNOD(node); !node.is_none() && k < g.n;) {
            g.node_of[static_cast<std::size_t>(k++)] = node;
            pg::Ptr next;
            pg::GNXNOD(node, next);
            node = next;
        }
    } else {
        for (int k = 1; k <= g.n; ++k)
            pg::GNTNOD(k, g.node_of[static_cast<std::size_t>(k - 1)]);
    }
    // Inverts node_of through the internal numbers. If the first record in the file has internal
    // number 7, node_of[0] is that node and vertex_of[7] becomes 1.
    for (int v = 1; v <= g.n; ++v) {
        const std::int32_t number = internal_number(g.node_of[static_cast<std::size_t>(v - 1)]);
        if (number >= 1 && number <= g.n)
            g.vertex_of[static_cast<std::size_t>(number)] = v;
    }
}

// The nodes of one element, as vertices, connected in pieces of at most N.
void connect_element(pg::Ptr element, Graph& g)
{
    std::int32_t kind = 0;
    pg::GELIDT(element, 203, kind);
    if (kind == 2) {
        std::vector<pg::Ptr> nodes(static_cast<std::size_t>(g.n));
        int count = 0;
        pg::GELBIP(element, g.n, nodes, count);
        // The count is cut to N because both nodes and list have room for no more.
        count = std::min(count, g.n);
        for (int k = 0; k < count; ++k)
            g.list[static_cast<std::size_t>(k)] = g.vertex(internal_number(nodes[static_cast<std::size_t>(k)]));
        g.connect(count);
        return;
    }
    std::int32_t count = 0;
    pg::GELIDT(element, 209, count);
    int filled = 0;
    for (int k = 1; k <= count; ++k) {
        pg::Ptr node;
        pg::GELIP(element, k, 5, node);
        // A missing node still takes its place in list, as 0, which GPSCLQ passes over.
        g.list[static_cast<std::size_t>(filled++)] = node.is_none() ? 0 : g.vertex(internal_number(node));
        // list is full at N entries and must be handed over before the next one is stored. With N
        // = 4 and 6 nodes this makes one call with 4 and one with 2.
        if (filled == g.n) {
            g.connect(filled);
            filled = 0;
        }
    }
    if (filled > 0)
        g.connect(filled);
}

// The nodes of the lower-level elements of a superelement element, mapped
// to the assembly nodes of that occurrence.
void connect_lower_level(pg::Ptr element, const CurrentKept& assembly, Graph& g)
{
    std::int32_t lower_type = 0;
    std::int32_t lower_index = 0;
    pg::GELIDT(element, 204, lower_type);
    pg::GELIDT(element, 205, lower_index);
    int ierr = 0;
    pg::CURSEL(lower_type, 0, ierr);
    if (ierr != 0)
        return;
    int elements = 0;
    pg::CNTEL(elements);
    std::vector<pg::Ptr> nodes(static_cast<std::size_t>(g.n));
    for (int e = 1; e <= elements && g.error == 0 && !g.stopped(); ++e) {
        pg::Ptr lower;
        pg::GNTEL(e, lower);
        if (lower.is_none())
            continue;
        std::int32_t kind = 0;
        std::int32_t count = 0;
        pg::GELIDT(lower, 203, kind);
        pg::GELIDT(lower, 209, count);
        // The element's node pointers, in pieces of at most N.
        int filled = 0;
        // Maps the collected nodes one at a time. The node's triplet is read with the lower type
        // current, REFASU turns its index into the instance in the assembly, and GIPNID finds the
        // node there once the assembly is restored. The lower type is then selected again for the
        // next node and the caller's loop.
        auto flush = [&] {
            for (int k = 0; k < filled; ++k) {
                pg::Ptr entry;
                pg::GNODIP(nodes[static_cast<std::size_t>(k)], 0, pg::lip::FirstEntry, entry);
                pg::Nodext triplet{};
                pg::GNPTKY(entry, triplet);
                std::int32_t index = triplet[1];
                std::int32_t instance = 0;
                pg::REFASU(1, lower_type, lower_index, triplet[0], index, instance, ierr);
                assembly.restore();
                pg::Ptr mapped;
                pg::GIPNID({triplet[0], instance, triplet[2]}, mapped);
                int vertex = 0;
                if (mapped.is_none())
                    ++g.missing;
                else
                    vertex = g.vertex(internal_number(mapped));
                g.list[static_cast<std::size_t>(k)] = vertex;
                // Must come after internal_number(mapped), which reads a node of the assembly.
                pg::CURSEL(lower_type, 0, ierr);
            }
            g.connect(filled);
            filled = 0;
        };
        // The bulk read is used only when the whole element fits in nodes; a longer one takes the
        // piecewise loop below, which flushes at N entries.
        if (kind == 2 && count <= g.n) {
            pg::GELBIP(lower, g.n, nodes, filled);
            filled = std::min(filled, g.n);
            flush();
            continue;
        }
        for (int k = 1; k <= count && g.error == 0; ++k) {
            pg::GELIP(lower, k, 5, nodes[static_cast<std::size_t>(filled++)]);
            if (filled == g.n)
                flush();
        }
        if (filled > 0)
            flush();
    }
}

// Expands elements of kind 1 into their lower-level elements when source is 3; otherwise connects
// an element's own nodes. Stops at the first full row or when the command is ended, leaving
// g.error or g.ended for OPTGPS to test.
void build_graph(int source, Graph& g)
{
    const CurrentKept assembly;
    int elements = 0;
    pg::CNTEL(elements);
    for (int e = 1; e <= elements && g.error == 0 && !g.stopped(); ++e) {
        pg::Ptr element;
        pg::GNTEL(e, element);
        if (element.is_none())
            continue;
        std::int32_t kind = 0;
        pg::GELIDT(element, 203, kind);
        if (kind == 1 && source == 3)
            connect_lower_level(element, assembly, g);
        else
            connect_element(element, g);
        // Needed before the next GNTEL, which must read from the assembly and not from the lower
        // type connect_lower_level may have left selected.
        assembly.restore();
    }
}

void failure_detail(int status, int wrklen, int largest, int error, int space, std::int64_t fill, int limit)
{
    switch (status) {
    case -5:
        line("  INPUT ERROR TO OPTIMIZATION ROUTINE GPSKCA.", {}, 0);
        break;
    case kNoNodes:
        line("  THE SUPER ELEMENT HAS NO NODES", {}, 0);
        break;
    case -7:
        line("  MATRIX FILL FACTOR $$$% > LIMIT $$$%", {fill, limit}, 0);
        break;
    // Statuses -1 to -4 all end here. The error and space values are those of GPSKCA, and are
    // still 0 when the run failed before its first pass.
    default:
        line("  INSUFFICIENT WORK SPACE $$$$$$$$ INTEGER WORDS", {wrklen}, 0);
        line("  $$$$ MAXDEG  GPSKCA: $$$$ ERROR $$$$$$$$ SPACE", {largest, error, space}, 0);
        break;
    }
}

void quantity_line(std::string_view name, int before, int after)
{
    const std::string head = "  " + std::string(name) + " WAS ";
    if (after < before)
        line(head + "REDUCED FROM $$$$$$ TO $$$$$$ NODES", {before, after}, 0);
    else if (after == before)
        line(head + "NOT REDUCED FROM $$$$$$ NODES", {before}, 0);
    else
        line(head + "INCR. FROM $$$$$$ TO $$$$$$ NODES", {before, after}, 0);
}

}  // namespace

// Makes the listed vertices neighbours of one another, adding to each row those it lacks. Calls
// accumulate, so rows must still have their spare room: GPSCMP may run only after the last call. A
// full row gives error -2 and leaves the neighbours added so far.
void renumbering::GPSCLQ(int n, int maxdeg, int count, std::span<const int> list, std::span<int> degree,
                         std::span<const int> rstart, std::span<int> connec, int& error)
{
    (void)maxdeg;
    error = 0;
    std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
    for (int p = 0; p < count; ++p) {
        const int a = list[static_cast<std::size_t>(p)];
        if (a < 1 || a > n)
            continue;
        const std::size_t row = at(rstart[at(a)]);
        const int room = rstart[at(a) + 1] - rstart[at(a)];
        int& deg = degree[at(a)];
        // Stamping with p + 1 marks what is already in this row without clearing seen for each p,
        // as stamps from earlier positions no longer match.
        for (int k = 0; k < deg; ++k)
            seen[static_cast<std::size_t>(connec[row + static_cast<std::size_t>(k)])] = p + 1;
        seen[static_cast<std::size_t>(a)] = p + 1;  // a vertex listed twice is not its own neighbour
        for (int q = 0; q < count; ++q) {
            const int b = list[static_cast<std::size_t>(q)];
            if (q == p || b < 1 || b > n || seen[static_cast<std::size_t>(b)] == p + 1)
                continue;
            if (deg >= room) {
                error = -2;
                return;
            }
            connec[row + static_cast<std::size_t>(deg++)] = b;
            seen[static_cast<std::size_t>(b)] = p + 1;
        }
    }
}

// For each row takes the greatest distance down to a lower-numbered neighbour; bandwidth is the
// largest of these and profile their sum. With edges 1-3 and 2-3, rows 1 and 2 give 0 and row 3
// gives 2, so both results are 2. Neighbours with higher numbers give negative distances and do
// not count.
void renumbering::GPSBWP(int n, std::span<const int> degree, std::span<const int> rstart, std::span<const int> connec,
                         std::int64_t& bandwidth, std::int64_t& profile)
{
    bandwidth = 0;
    profile = 0;
    for (int i = 1; i <= n; ++i) {
        std::int64_t row = 0;
        const std::size_t first = at(rstart[at(i)]);
        for (int k = 0; k < degree[at(i)]; ++k)
            row = std::max<std::int64_t>(row, i - connec[first + static_cast<std::size_t>(k)]);
        bandwidth = std::max(bandwidth, row);
        profile += row;
    }
}

// Closes the gaps between rows in place, from the first row up, since each move depends on where
// the row before it ended. Afterwards a row's extent must be taken from degree, not from the next
// rstart.
void renumbering::GPSCMP(int n, std::span<const int> degree, std::span<int> rstart, std::span<int> connec)
{
    for (int i = 1; i < n; ++i) {
        const int end = rstart[at(i)] + degree[at(i)];
        const int next = rstart[at(i) + 1];
        // A row moves only if the gap exceeds its length, so source and target do not overlap.
        // Rows at 1 and 16 with 6 neighbours each: the gap is 16 - 7 = 9, and the second row moves
        // to 7. A row with 9 or more neighbours would stay.
        if (degree[at(i) + 1] < next - end) {
            std::copy_n(connec.begin() + (next - 1), degree[at(i) + 1], connec.begin() + (end - 1));
            rstart[at(i) + 1] = end;
        }
    }
}

// Lays out the work array, builds the graph, measures it with GPSBWP and checks the fill, then
// gives the space left to GPSKCA for one or more passes. Model numbers change only after the last
// pass. A negative status skips the later stages but still reaches the option output and the
// report; an ended command returns before both.
void renumbering::OPTGPS(int method, int option_count, std::span<int> gpsopt, int report, int wrklen,
                         std::span<int> work, int& bandwidth_before, int& bandwidth_after, int& profile_before,
                         int& profile_after, int& status)
{
    int nodes = 0;
    int entries = 0;
    pg::CNTNOD(nodes, entries);
    const int n = nodes;
    wrklen = std::clamp(wrklen, 0, static_cast<int>(std::min<std::size_t>(work.size(), std::numeric_limits<int>::max())));

    bandwidth_before = bandwidth_after = profile_before = profile_after = 0;
    status = 0;
    // Stays the whole work space in the output unless a pass succeeds and replaces it.
    std::int64_t used = wrklen;
    int applied = 0;
    std::int64_t fill = 0;
    int largest = 0;
    int error = 0;
    int space = 0;
    int missing = 0;

    // Methods 0 and 1 ignore gpsopt as input. For other methods a word past option_count takes its
    // default: with 8 words, passes is 1 and limit 100. The words read here are distinct from
    // those written by put at the end.
    auto option = [&](int word, int fallback) {
        return method != 0 && method != 1 && option_count >= word ? gpsopt[at(word)] : fallback;
    };
    const int profile_asked = option(6, method == 1 ? 1 : 0) == 1 ? 1 : 0;
    const int start = option(7, 1);
    const int source = option(8, 0);
    const int passes = option(10, 1);
    const int limit = option(12, 100);

    std::int64_t maxdeg = 0;
    if (n == 0) {
        status = kNoNodes;
    } else {
        // The fixed arrays take 4n + 1 words and the rest is split evenly into n rows. For n = 100
        // and wrklen = 2000 that is 1599 / 100 = 15 neighbours per row. More than n - 1 is not
        // needed, as a vertex is not its own neighbour.
        maxdeg = (std::int64_t{wrklen} - (4 * std::int64_t{n} + 2) + 1) / n;
        if (maxdeg >= n)
            maxdeg = n - 1;
        else if (maxdeg <= 1)
            status = -1;
    }

    if (status == 0) {
        const auto N = static_cast<std::size_t>(n);
        const auto rows = static_cast<std::size_t>(maxdeg) * N;
        Graph g;
        g.n = n;
        g.maxdeg = static_cast<int>(maxdeg);
        g.list = work.subspan(0, N);
        g.degree = work.subspan(N, N);
        g.rstart = work.subspan(2 * N, N + 1);
        std::span<int> permut = work.subspan(3 * N + 1, N);
        g.connec = work.subspan(4 * N + 1, rows);
        std::fill(g.connec.begin(), g.connec.end(), 0);
        for (int i = 1; i <= n; ++i) {
            g.rstart[at(i)] = 1 + (i - 1) * g.maxdeg;
            permut[at(i)] = i;
            g.degree[at(i)] = 0;
        }
        // The entry after the last row, from which GPSCLQ works out that row's room.
        g.rstart[N] = static_cast<int>(rows) + 1;
        // Must precede build_graph, which turns internal numbers into vertices through vertex_of.
        starting_numbering(start, g);
        build_graph(source, g);
        if (g.ended)
            return;  // ended: nothing is renumbered or reported
        missing = g.missing;

        std::int64_t total = 0;
        for (int i = 1; i <= n; ++i) {
            total += g.degree[at(i)];
            largest = std::max(largest, g.degree[at(i)]);
        }
        if (g.error != 0) {
            status = -2;
            // Some row overflowed, so the true maximum is unknown; the report shows the row length
            // that did not suffice.
            largest = g.maxdeg;
        } else {
            std::int64_t bandwidth = 0;
            std::int64_t profile = 0;
            GPSBWP(n, g.degree, g.rstart, g.connec, bandwidth, profile);
            bandwidth_before = bandwidth_after = clamp_int(bandwidth);
            profile_before = profile_after = clamp_int(profile);
            // An edge counts in both its rows, and n adds the diagonal. For n = 10 and 40 entries
            // the fill is 50 * 100 / 100 = 50 percent. It cannot exceed 100, so the default limit
            // refuses nothing.
            fill = (total + n) * 100 / (std::int64_t{n} * n);
            if (fill > limit)
                status = -7;
        }

        std::int64_t s = 0;
        std::int64_t length = 0;
        if (status == 0) {
            // One-based start of the space left after the rows, with the last row taken at the
            // largest degree. Below 6n + 3 words the rows are compacted. For n = 100, rows of 15
            // and 6 neighbours everywhere, s is 1486 + 6 + 402 = 1894 and leaves 107 words; after
            // compaction it is 595 + 6 + 402 = 1003 and leaves 998.
            s = g.rstart[at(n)] + std::int64_t{largest} + (4 * std::int64_t{n} + 2);
            length = wrklen - s + 1;
            if (length < 6 * std::int64_t{n} + 3) {
                GPSCMP(n, g.degree, g.rstart, g.connec);
                s = g.rstart[at(n)] + std::int64_t{largest} + (4 * std::int64_t{n} + 2);
                length = wrklen - s + 1;
                if (length < 3 * std::int64_t{n})
                    status = -3;
            }
        }

        if (status == 0) {
            if (report != 0) {
                line("OPTIMIZING:", {}, 0);
                line("$$$$$$ NODES  $$$% FULL MATRIX  $$$$ DEGREES MAX", {n, fill, largest}, 0);
            }
            std::span<int> gps_work = work.subspan(at(s), static_cast<std::size_t>(length));
            for (int pass = 1; pass <= passes; ++pass) {
                int bandwidth = 0;
                int profile = 0;
                GPSKCA(n, g.degree, g.rstart, g.connec, profile_asked, static_cast<int>(length), permut, gps_work,
                       bandwidth, profile, error, space);
                if (vestul::TRMNAT())
                    return;  // ended: nothing is renumbered, the passes before included
                // Ends the passes, but applied and list keep the result of earlier ones, which is
                // still stored in the model below.
                if (error != 0) {
                    status = error < 100 ? -5 : -4;
                    break;
                }
                used = std::int64_t{n} * largest + (4 * std::int64_t{n} + 2) + space - 1;
                if (report != 0 && passes > 1)
                    line("$$$$$$ ITERATION(S) COMPLETE", {pass}, 0);
                // Strictly smaller, judged by the quantity asked for alone, so the other may grow.
                // The first comparison is with the starting numbering; a pass without gain ends
                // the loop and its permut is dropped.
                const bool improves = profile_asked != 0 ? profile < profile_after : bandwidth < bandwidth_after;
                if (!improves)
                    break;
                bandwidth_after = bandwidth;
                profile_after = profile;
                ++applied;
                // list is free once the graph is built, and holds the best numbering while later
                // passes overwrite permut.
                std::copy(permut.begin(), permut.end(), g.list.begin());
            }
            // The best pass's numbering goes to the model once the passes are
            // over, so that an abort in a later pass leaves the model as it
            // was. Each vertex's node takes the vertex's new number.
            if (applied > 0) {
                // If list holds 12 for vertex 3, the node at position 3 of the starting numbering
                // gets number 12.
                for (int v = 1; v <= n; ++v)
                    pg::PNODNO(g.node_of[at(v)], g.list[at(v)]);
            }
        }
    }

    // Writes only the words the caller's option_count covers, whatever the method, and on failure
    // as well.
    auto put = [&](int word, std::int64_t value) {
        if (option_count >= word)
            gpsopt[at(word)] = clamp_int(value);
    };
    put(1, n);
    put(2, largest);
    put(3, used);
    put(4, error);
    put(5, space);
    put(9, missing);
    put(11, applied);
    put(13, fill);

    if (report == 0)
        return;
    if (status != 0) {
        line("OPTIMIZATION FAILED:", {}, -1);
        failure_detail(status, wrklen, largest, error, space, fill, limit);
        return;
    }
    line("OPTIMIZATION PERFORMED:", {}, 0);
    quantity_line("BANDWIDTH", bandwidth_before, bandwidth_after);
    quantity_line("PROFILE  ", profile_before, profile_after);
    line("USED $$$$$$$ OF $$$$$$$ INTEGER WORDS OF WORK SPACE", {used, wrklen}, 0);
    if (passes > 1)
        line("$$$$$$ USEFUL ITERATION(S)", {applied}, 0);
}
