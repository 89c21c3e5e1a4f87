#pragma once
// Printed reports and the figures they share.

#include <cstdint>

namespace reports {

// --- Degree-of-freedom statistics ------------------------------------------------
// The current superelement's degrees of freedom, counted from the six codes
// of each node's boundary condition (none: six free): a code of 0 is free,
// 4 or more super, any other constrained. The bandwidth is the largest span
// of an element in free degrees of freedom, numbered node after node in
// internal node order: from the first free one of its lowest node to the
// last free one of its highest (nodes without a free one left out); 0
// without elements.
void DOFSTA(std::int64_t& free, std::int64_t& bandwidth, std::int64_t& super, std::int64_t& constrained);

}  // namespace reports
