// Degree-of-freedom statistics (DOFSTA): counts by node, bandwidth by element.

#include "reports/frame.h"

#include "datamodel/pg.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Counts the degrees of freedom of the current node table and finds the widest span of free ones
// within one element. The first pass gives each node six, takes one off for every nonzero boundary
// code and keeps a running total by node number. The element pass then needs those totals to turn
// node numbers into positions among the free degrees of freedom, so the order of the passes
// matters.
void reports::DOFSTA(std::int64_t& free, std::int64_t& bandwidth, std::int64_t& super, std::int64_t& constrained)
{
    free = 0;
    bandwidth = 0;
    super = 0;
    constrained = 0;
    int nodes = 0;
    int entries = 0;
    pg::CNTNOD(nodes, entries);
    // cumulative[i]: free degrees of freedom of nodes 1..i; own[i]: node i's.
    std::vector<std::int64_t> cumulative(static_cast<std::size_t>(nodes) + 1, 0);
    std::vector<int> own(static_cast<std::size_t>(nodes) + 1, 0);
    for (int i = 1; i <= nodes; ++i) {
        pg::Ptr node;
        pg::GNTNOD(i, node);
        int node_free = 6;
        if (!node.is_none()) {
            if (const std::optional<detail::NodeBoundary> boundary = detail::node_boundary(node)) {
                for (const std::int32_t code : boundary->codes) {
                    if (code == 0)
                        continue;
                    --node_free;
                    // Code 0 leaves the direction free, 4 and above count as super, and the other
                    // nonzero codes count as constrained.
                    if (code >= 4)
                        ++super;
                    else
                        ++constrained;
                }
            }
        }
        free += node_free;
        own[static_cast<std::size_t>(i)] = node_free;
        cumulative[static_cast<std::size_t>(i)] = free;
    }

    pg::Ptr element;
    std::vector<pg::Ptr> element_nodes;
    for (pg::GFSEL(element); !element.is_none();) {
        pg::element_nodes(element, element_nodes);
        std::int32_t low = 0;
        std::int32_t high = 0;
        for (const pg::Ptr node : element_nodes) {
            if (node.is_none())
                continue;
            std::int32_t n = 0;
            pg::GNODID(node, 201, n);
            // Numbers outside the table would index past the vectors, and a node with nothing free
            // has no position to measure from.
            if (n < 1 || n > nodes || own[static_cast<std::size_t>(n)] == 0)
                continue;
            low = low == 0 ? n : std::min(low, n);
            high = std::max(high, n);
        }
        if (low > 0) {
            const auto l = static_cast<std::size_t>(low);
            // With 6, 4 and 6 free on nodes 1 to 3, an element on nodes 2 and 3 spans 16 - (10 - 4
            // + 1) = 9.
            const std::int64_t span = cumulative[static_cast<std::size_t>(high)] - (cumulative[l] - own[l] + 1);
            bandwidth = std::max(bandwidth, span);
        }
        pg::Ptr next;
        pg::GNXEL(element, next);
        element = next;
    }
}
