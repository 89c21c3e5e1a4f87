#include "renumbering/renumbering.h"
#include "tests/renumbering/generated_graphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

// GPSKCA against the published algorithm's figures on seeded graphs: for each
// graph (generated_graphs::make), mode and work length, the hash of the
// returned numbering, BANDWD, PROFIL, ERROR and SPACE that the published code
// gives. The work lengths are 6N+3, the SPACE that length reports and one
// word less, 4N, 3N+N/4, 3N+2, 3N and 2N.

namespace {

struct Row {
    int graph;
    int optpro;
    int wrklen;
    std::uint64_t hash;
    int bandwd, profil, error, space;
};

// clang-format off
const Row kPublished[] = {
    {0, 0, 603, 0xed5815ec29c82881ULL, 1, 99, 0, 603},  // path
    {0, 0, 602, 0xed5815ec29c82881ULL, -1, -1, 110, 6},  // path
    {0, 0, 400, 0xed5815ec29c82881ULL, -1, -1, 110, 168},  // path
    {0, 0, 325, 0xed5815ec29c82881ULL, -1, -1, 110, 216},  // path
    {0, 0, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path
    {0, 0, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path
    {0, 0, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // path
    {0, 1, 603, 0xed5815ec29c82881ULL, 1, 99, 0, 603},  // path
    {0, 1, 602, 0xed5815ec29c82881ULL, -1, -1, 110, 6},  // path
    {0, 1, 400, 0xed5815ec29c82881ULL, -1, -1, 110, 168},  // path
    {0, 1, 325, 0xed5815ec29c82881ULL, -1, -1, 110, 216},  // path
    {0, 1, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path
    {0, 1, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path
    {0, 1, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // path
    {1, 0, 609, 0x899d45f126e68454ULL, 2, 199, 0, 459},  // ring
    {1, 0, 459, 0x899d45f126e68454ULL, 2, 199, 0, 459},  // ring
    {1, 0, 458, 0x534e34bfb79a9924ULL, -1, -1, 110, 3},  // ring
    {1, 0, 404, 0x534e34bfb79a9924ULL, -1, -1, 110, 54},  // ring
    {1, 0, 328, 0x534e34bfb79a9924ULL, -1, -1, 110, 117},  // ring
    {1, 0, 305, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring
    {1, 0, 303, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring
    {1, 0, 202, 0x534e34bfb79a9924ULL, -1, -1, 101, -1},  // ring
    {1, 1, 609, 0x899d45f126e68454ULL, 2, 199, 0, 459},  // ring
    {1, 1, 459, 0x899d45f126e68454ULL, 2, 199, 0, 459},  // ring
    {1, 1, 458, 0x534e34bfb79a9924ULL, -1, -1, 110, 3},  // ring
    {1, 1, 404, 0x534e34bfb79a9924ULL, -1, -1, 110, 54},  // ring
    {1, 1, 328, 0x534e34bfb79a9924ULL, -1, -1, 110, 117},  // ring
    {1, 1, 305, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring
    {1, 1, 303, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring
    {1, 1, 202, 0x534e34bfb79a9924ULL, -1, -1, 101, -1},  // ring
    {2, 0, 603, 0x75e4bc3db50b1371ULL, 50, 1275, 0, 500},  // star
    {2, 0, 500, 0x75e4bc3db50b1371ULL, 50, 1275, 0, 500},  // star
    {2, 0, 499, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star
    {2, 0, 400, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star
    {2, 0, 325, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star
    {2, 0, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star
    {2, 0, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star
    {2, 0, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // star
    {2, 1, 603, 0x75e4bc3db50b1371ULL, 50, 1275, 0, 500},  // star
    {2, 1, 500, 0x75e4bc3db50b1371ULL, 50, 1275, 0, 500},  // star
    {2, 1, 499, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star
    {2, 1, 400, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star
    {2, 1, 325, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star
    {2, 1, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star
    {2, 1, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star
    {2, 1, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // star
    {3, 0, 183, 0xc515d595f2ecfa5aULL, 29, 435, 0, 99},  // complete
    {3, 0, 99, 0xc515d595f2ecfa5aULL, 29, 435, 0, 99},  // complete
    {3, 0, 98, 0x1eead3300c7e941aULL, -1, -1, 110, 3},  // complete
    {3, 0, 120, 0xc515d595f2ecfa5aULL, 29, 435, 0, 99},  // complete
    {3, 0, 97, 0x1eead3300c7e941aULL, -1, -1, 110, 3},  // complete
    {3, 0, 92, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete
    {3, 0, 90, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete
    {3, 0, 60, 0x1eead3300c7e941aULL, -1, -1, 101, -1},  // complete
    {3, 1, 183, 0xc515d595f2ecfa5aULL, 29, 435, 0, 124},  // complete
    {3, 1, 124, 0xc515d595f2ecfa5aULL, 29, 435, 0, 124},  // complete
    {3, 1, 123, 0xc515d595f2ecfa5aULL, 29, 435, 0, 124},  // complete
    {3, 1, 120, 0x1eead3300c7e941aULL, -1, -1, 160, 30},  // complete
    {3, 1, 97, 0x1eead3300c7e941aULL, -1, -1, 110, 3},  // complete
    {3, 1, 92, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete
    {3, 1, 90, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete
    {3, 1, 60, 0x1eead3300c7e941aULL, -1, -1, 101, -1},  // complete
    {4, 0, 22329, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 0, 11529, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 0, 11528, 0x18f1c61224cc95d8ULL, -1, -1, 110, 3},  // grid2d
    {4, 0, 14884, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 0, 12093, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 0, 11165, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d
    {4, 0, 11163, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d
    {4, 0, 7442, 0x18f1c61224cc95d8ULL, -1, -1, 101, -1},  // grid2d
    {4, 1, 22329, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 1, 11529, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 1, 11528, 0x18f1c61224cc95d8ULL, -1, -1, 110, 3},  // grid2d
    {4, 1, 14884, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 1, 12093, 0x58331cb62d67ad40ULL, 61, 153110, 0, 11529},  // grid2d
    {4, 1, 11165, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d
    {4, 1, 11163, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d
    {4, 1, 7442, 0x18f1c61224cc95d8ULL, -1, -1, 101, -1},  // grid2d
    {5, 0, 10083, 0xac2ecd58b9169e07ULL, 111, 133769, 0, 5145},  // grid3d
    {5, 0, 5145, 0xac2ecd58b9169e07ULL, 111, 133769, 0, 5145},  // grid3d
    {5, 0, 5144, 0x5123088257cc8fd3ULL, -1, -1, 110, 3},  // grid3d
    {5, 0, 6720, 0xac2ecd58b9169e07ULL, 111, 133769, 0, 5145},  // grid3d
    {5, 0, 5460, 0xac2ecd58b9169e07ULL, 111, 133769, 0, 5145},  // grid3d
    {5, 0, 5042, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d
    {5, 0, 5040, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d
    {5, 0, 3360, 0x5123088257cc8fd3ULL, -1, -1, 101, -1},  // grid3d
    {5, 1, 10083, 0xc1ba0bdfb2ab9c1bULL, 118, 131446, 0, 5145},  // grid3d
    {5, 1, 5145, 0xc1ba0bdfb2ab9c1bULL, 118, 131446, 0, 5145},  // grid3d
    {5, 1, 5144, 0x5123088257cc8fd3ULL, -1, -1, 110, 3},  // grid3d
    {5, 1, 6720, 0xc1ba0bdfb2ab9c1bULL, 118, 131446, 0, 5145},  // grid3d
    {5, 1, 5460, 0xc1ba0bdfb2ab9c1bULL, 118, 131446, 0, 5145},  // grid3d
    {5, 1, 5042, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d
    {5, 1, 5040, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d
    {5, 1, 3360, 0x5123088257cc8fd3ULL, -1, -1, 101, -1},  // grid3d
    {6, 0, 7353, 0x22b330245fbc5b88ULL, 30, 24929, 0, 4275},  // two components
    {6, 0, 4275, 0x22b330245fbc5b88ULL, 30, 24929, 0, 4275},  // two components
    {6, 0, 4274, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components
    {6, 0, 4900, 0x22b330245fbc5b88ULL, 30, 24929, 0, 4275},  // two components
    {6, 0, 3981, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components
    {6, 0, 3677, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components
    {6, 0, 3675, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components
    {6, 0, 2450, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components
    {6, 1, 7353, 0x147898275e301944ULL, 41, 23934, 0, 4275},  // two components
    {6, 1, 4275, 0x147898275e301944ULL, 41, 23934, 0, 4275},  // two components
    {6, 1, 4274, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components
    {6, 1, 4900, 0x147898275e301944ULL, 41, 23934, 0, 4275},  // two components
    {6, 1, 3981, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components
    {6, 1, 3677, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components
    {6, 1, 3675, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components
    {6, 1, 2450, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components
    {7, 0, 6345, 0x427ed82dda9cd89cULL, 26, 20435, 0, 3300},  // isolated vertices
    {7, 0, 3300, 0x427ed82dda9cd89cULL, 26, 20435, 0, 3300},  // isolated vertices
    {7, 0, 3299, 0x670d021e83038e64ULL, -1, -1, 102, -1},  // isolated vertices
    {7, 0, 4228, 0x427ed82dda9cd89cULL, 26, 20435, 0, 3300},  // isolated vertices
    {7, 0, 3435, 0x427ed82dda9cd89cULL, 26, 20435, 0, 3300},  // isolated vertices
    {7, 0, 3173, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices
    {7, 0, 3171, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices
    {7, 0, 2114, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices
    {7, 1, 6345, 0xff08b6ff25ba9ae0ULL, 48, 20075, 0, 3300},  // isolated vertices
    {7, 1, 3300, 0xff08b6ff25ba9ae0ULL, 48, 20075, 0, 3300},  // isolated vertices
    {7, 1, 3299, 0x670d021e83038e64ULL, -1, -1, 102, -1},  // isolated vertices
    {7, 1, 4228, 0xff08b6ff25ba9ae0ULL, 48, 20075, 0, 3300},  // isolated vertices
    {7, 1, 3435, 0xff08b6ff25ba9ae0ULL, 48, 20075, 0, 3300},  // isolated vertices
    {7, 1, 3173, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices
    {7, 1, 3171, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices
    {7, 1, 2114, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices
    {8, 0, 33603, 0xea94df7789423b5eULL, 80, 398629, 0, 17070},  // triangle mesh
    {8, 0, 17070, 0xea94df7789423b5eULL, 80, 398629, 0, 17070},  // triangle mesh
    {8, 0, 17069, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 3},  // triangle mesh
    {8, 0, 22400, 0xea94df7789423b5eULL, 80, 398629, 0, 17070},  // triangle mesh
    {8, 0, 18200, 0xea94df7789423b5eULL, 80, 398629, 0, 17070},  // triangle mesh
    {8, 0, 16802, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh
    {8, 0, 16800, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh
    {8, 0, 11200, 0xefee3ec1e2c0e0beULL, -1, -1, 101, -1},  // triangle mesh
    {8, 1, 33603, 0xdacf157839d3a476ULL, 144, 386540, 0, 17070},  // triangle mesh
    {8, 1, 17070, 0xdacf157839d3a476ULL, 144, 386540, 0, 17070},  // triangle mesh
    {8, 1, 17069, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 3},  // triangle mesh
    {8, 1, 22400, 0xdacf157839d3a476ULL, 144, 386540, 0, 17070},  // triangle mesh
    {8, 1, 18200, 0xdacf157839d3a476ULL, 144, 386540, 0, 17070},  // triangle mesh
    {8, 1, 16802, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh
    {8, 1, 16800, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh
    {8, 1, 11200, 0xefee3ec1e2c0e0beULL, -1, -1, 101, -1},  // triangle mesh
    {9, 0, 18003, 0x7d8b8e459deaf754ULL, 153, 215344, 0, 9156},  // geometric
    {9, 0, 9156, 0x7d8b8e459deaf754ULL, 153, 215344, 0, 9156},  // geometric
    {9, 0, 9155, 0xb92533fc69b73804ULL, -1, -1, 111, 3},  // geometric
    {9, 0, 12000, 0x7d8b8e459deaf754ULL, 153, 215344, 0, 9156},  // geometric
    {9, 0, 9750, 0x7d8b8e459deaf754ULL, 153, 215344, 0, 9156},  // geometric
    {9, 0, 9002, 0xb92533fc69b73804ULL, -1, -1, 110, 114},  // geometric
    {9, 0, 9000, 0xb92533fc69b73804ULL, -1, -1, 110, 114},  // geometric
    {9, 0, 6000, 0xb92533fc69b73804ULL, -1, -1, 101, -1},  // geometric
    {9, 1, 18003, 0xff49227bffff68d0ULL, 224, 206975, 0, 9156},  // geometric
    {9, 1, 9156, 0xff49227bffff68d0ULL, 224, 206975, 0, 9156},  // geometric
    {9, 1, 9155, 0xb92533fc69b73804ULL, -1, -1, 111, 3},  // geometric
    {9, 1, 12000, 0xff49227bffff68d0ULL, 224, 206975, 0, 9156},  // geometric
    {9, 1, 9750, 0xff49227bffff68d0ULL, 224, 206975, 0, 9156},  // geometric
    {9, 1, 9002, 0xb92533fc69b73804ULL, -1, -1, 110, 114},  // geometric
    {9, 1, 9000, 0xb92533fc69b73804ULL, -1, -1, 110, 114},  // geometric
    {9, 1, 6000, 0xb92533fc69b73804ULL, -1, -1, 101, -1},  // geometric
    {10, 0, 59709, 0xfe42f1317649db85ULL, 172, 1062741, 0, 30153},  // stiffened plate
    {10, 0, 30153, 0xfe42f1317649db85ULL, 172, 1062741, 0, 30153},  // stiffened plate
    {10, 0, 30152, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 3},  // stiffened plate
    {10, 0, 39804, 0xfe42f1317649db85ULL, 172, 1062741, 0, 30153},  // stiffened plate
    {10, 0, 32340, 0xfe42f1317649db85ULL, 172, 1062741, 0, 30153},  // stiffened plate
    {10, 0, 29855, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate
    {10, 0, 29853, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate
    {10, 0, 19902, 0xcd9a44714be3fbd5ULL, -1, -1, 101, -1},  // stiffened plate
    {10, 1, 59709, 0x65d04ea8b5fbd995ULL, 277, 1055216, 0, 30153},  // stiffened plate
    {10, 1, 30153, 0x65d04ea8b5fbd995ULL, 277, 1055216, 0, 30153},  // stiffened plate
    {10, 1, 30152, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 3},  // stiffened plate
    {10, 1, 39804, 0x65d04ea8b5fbd995ULL, 277, 1055216, 0, 30153},  // stiffened plate
    {10, 1, 32340, 0x65d04ea8b5fbd995ULL, 277, 1055216, 0, 30153},  // stiffened plate
    {10, 1, 29855, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate
    {10, 1, 29853, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate
    {10, 1, 19902, 0xcd9a44714be3fbd5ULL, -1, -1, 101, -1},  // stiffened plate
    {11, 0, 3003, 0x9e4c073947ee3946ULL, 13, 1718, 0, 1991},  // sparse geometric
    {11, 0, 1991, 0x9e4c073947ee3946ULL, 13, 1718, 0, 1991},  // sparse geometric
    {11, 0, 1990, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 0, 2000, 0x9e4c073947ee3946ULL, 13, 1718, 0, 1991},  // sparse geometric
    {11, 0, 1625, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 0, 1502, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 0, 1500, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 0, 1000, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 1, 3003, 0x37d24e4135afeaa2ULL, 17, 1671, 0, 1991},  // sparse geometric
    {11, 1, 1991, 0x37d24e4135afeaa2ULL, 17, 1671, 0, 1991},  // sparse geometric
    {11, 1, 1990, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 1, 2000, 0x37d24e4135afeaa2ULL, 17, 1671, 0, 1991},  // sparse geometric
    {11, 1, 1625, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 1, 1502, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 1, 1500, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {11, 1, 1000, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric
    {12, 0, 603, 0xb808887073cfc711ULL, 1, 99, 0, 603},  // path renumbered
    {12, 0, 602, 0xed5815ec29c82881ULL, -1, -1, 110, 6},  // path renumbered
    {12, 0, 400, 0xed5815ec29c82881ULL, -1, -1, 110, 168},  // path renumbered
    {12, 0, 325, 0xed5815ec29c82881ULL, -1, -1, 110, 216},  // path renumbered
    {12, 0, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path renumbered
    {12, 0, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path renumbered
    {12, 0, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // path renumbered
    {12, 1, 603, 0xb808887073cfc711ULL, 1, 99, 0, 603},  // path renumbered
    {12, 1, 602, 0xed5815ec29c82881ULL, -1, -1, 110, 6},  // path renumbered
    {12, 1, 400, 0xed5815ec29c82881ULL, -1, -1, 110, 168},  // path renumbered
    {12, 1, 325, 0xed5815ec29c82881ULL, -1, -1, 110, 216},  // path renumbered
    {12, 1, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path renumbered
    {12, 1, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 228},  // path renumbered
    {12, 1, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // path renumbered
    {13, 0, 609, 0xe6abc3cfbcb106e4ULL, 2, 199, 0, 459},  // ring renumbered
    {13, 0, 459, 0xe6abc3cfbcb106e4ULL, 2, 199, 0, 459},  // ring renumbered
    {13, 0, 458, 0x534e34bfb79a9924ULL, -1, -1, 110, 3},  // ring renumbered
    {13, 0, 404, 0x534e34bfb79a9924ULL, -1, -1, 110, 54},  // ring renumbered
    {13, 0, 328, 0x534e34bfb79a9924ULL, -1, -1, 110, 117},  // ring renumbered
    {13, 0, 305, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring renumbered
    {13, 0, 303, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring renumbered
    {13, 0, 202, 0x534e34bfb79a9924ULL, -1, -1, 101, -1},  // ring renumbered
    {13, 1, 609, 0xe6abc3cfbcb106e4ULL, 2, 199, 0, 459},  // ring renumbered
    {13, 1, 459, 0xe6abc3cfbcb106e4ULL, 2, 199, 0, 459},  // ring renumbered
    {13, 1, 458, 0x534e34bfb79a9924ULL, -1, -1, 110, 3},  // ring renumbered
    {13, 1, 404, 0x534e34bfb79a9924ULL, -1, -1, 110, 54},  // ring renumbered
    {13, 1, 328, 0x534e34bfb79a9924ULL, -1, -1, 110, 117},  // ring renumbered
    {13, 1, 305, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring renumbered
    {13, 1, 303, 0x534e34bfb79a9924ULL, -1, -1, 110, 138},  // ring renumbered
    {13, 1, 202, 0x534e34bfb79a9924ULL, -1, -1, 101, -1},  // ring renumbered
    {14, 0, 603, 0x0ee72cba8a1258e1ULL, 50, 1275, 0, 500},  // star renumbered
    {14, 0, 500, 0x0ee72cba8a1258e1ULL, 50, 1275, 0, 500},  // star renumbered
    {14, 0, 499, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star renumbered
    {14, 0, 400, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star renumbered
    {14, 0, 325, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star renumbered
    {14, 0, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star renumbered
    {14, 0, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star renumbered
    {14, 0, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // star renumbered
    {14, 1, 603, 0xed5815ec29c82881ULL, 74, 399, 0, 500},  // star renumbered
    {14, 1, 500, 0xed5815ec29c82881ULL, 74, 399, 0, 500},  // star renumbered
    {14, 1, 499, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star renumbered
    {14, 1, 400, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star renumbered
    {14, 1, 325, 0xed5815ec29c82881ULL, -1, -1, 130, 312},  // star renumbered
    {14, 1, 302, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star renumbered
    {14, 1, 300, 0xed5815ec29c82881ULL, -1, -1, 110, 9},  // star renumbered
    {14, 1, 200, 0xed5815ec29c82881ULL, -1, -1, 101, -1},  // star renumbered
    {15, 0, 183, 0xe5a69152127b4ddaULL, 29, 435, 0, 99},  // complete renumbered
    {15, 0, 99, 0xe5a69152127b4ddaULL, 29, 435, 0, 99},  // complete renumbered
    {15, 0, 98, 0x1eead3300c7e941aULL, -1, -1, 110, 3},  // complete renumbered
    {15, 0, 120, 0xe5a69152127b4ddaULL, 29, 435, 0, 99},  // complete renumbered
    {15, 0, 97, 0x1eead3300c7e941aULL, -1, -1, 110, 3},  // complete renumbered
    {15, 0, 92, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete renumbered
    {15, 0, 90, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete renumbered
    {15, 0, 60, 0x1eead3300c7e941aULL, -1, -1, 101, -1},  // complete renumbered
    {15, 1, 183, 0x9d30ab04b64a394aULL, 29, 435, 0, 124},  // complete renumbered
    {15, 1, 124, 0x9d30ab04b64a394aULL, 29, 435, 0, 124},  // complete renumbered
    {15, 1, 123, 0x9d30ab04b64a394aULL, 29, 435, 0, 124},  // complete renumbered
    {15, 1, 120, 0x1eead3300c7e941aULL, -1, -1, 160, 30},  // complete renumbered
    {15, 1, 97, 0x1eead3300c7e941aULL, -1, -1, 110, 3},  // complete renumbered
    {15, 1, 92, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete renumbered
    {15, 1, 90, 0x1eead3300c7e941aULL, -1, -1, 110, 6},  // complete renumbered
    {15, 1, 60, 0x1eead3300c7e941aULL, -1, -1, 101, -1},  // complete renumbered
    {16, 0, 22329, 0x3ac51387837d864cULL, 61, 153110, 0, 11529},  // grid2d renumbered
    {16, 0, 11529, 0x3ac51387837d864cULL, 61, 153110, 0, 11529},  // grid2d renumbered
    {16, 0, 11528, 0x18f1c61224cc95d8ULL, -1, -1, 110, 3},  // grid2d renumbered
    {16, 0, 14884, 0x3ac51387837d864cULL, 61, 153110, 0, 11529},  // grid2d renumbered
    {16, 0, 12093, 0x3ac51387837d864cULL, 61, 153110, 0, 11529},  // grid2d renumbered
    {16, 0, 11165, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d renumbered
    {16, 0, 11163, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d renumbered
    {16, 0, 7442, 0x18f1c61224cc95d8ULL, -1, -1, 101, -1},  // grid2d renumbered
    {16, 1, 22329, 0x34b075342dbbdf08ULL, 82, 153110, 0, 11529},  // grid2d renumbered
    {16, 1, 11529, 0x34b075342dbbdf08ULL, 82, 153110, 0, 11529},  // grid2d renumbered
    {16, 1, 11528, 0x18f1c61224cc95d8ULL, -1, -1, 110, 3},  // grid2d renumbered
    {16, 1, 14884, 0x34b075342dbbdf08ULL, 82, 153110, 0, 11529},  // grid2d renumbered
    {16, 1, 12093, 0x34b075342dbbdf08ULL, 82, 153110, 0, 11529},  // grid2d renumbered
    {16, 1, 11165, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d renumbered
    {16, 1, 11163, 0x18f1c61224cc95d8ULL, -1, -1, 110, 330},  // grid2d renumbered
    {16, 1, 7442, 0x18f1c61224cc95d8ULL, -1, -1, 101, -1},  // grid2d renumbered
    {17, 0, 10083, 0x584f4764683a49c7ULL, 111, 133769, 0, 5145},  // grid3d renumbered
    {17, 0, 5145, 0x584f4764683a49c7ULL, 111, 133769, 0, 5145},  // grid3d renumbered
    {17, 0, 5144, 0x5123088257cc8fd3ULL, -1, -1, 110, 3},  // grid3d renumbered
    {17, 0, 6720, 0x584f4764683a49c7ULL, 111, 133769, 0, 5145},  // grid3d renumbered
    {17, 0, 5460, 0x584f4764683a49c7ULL, 111, 133769, 0, 5145},  // grid3d renumbered
    {17, 0, 5042, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d renumbered
    {17, 0, 5040, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d renumbered
    {17, 0, 3360, 0x5123088257cc8fd3ULL, -1, -1, 101, -1},  // grid3d renumbered
    {17, 1, 10083, 0x7eacc1404c2b18f3ULL, 114, 131446, 0, 5145},  // grid3d renumbered
    {17, 1, 5145, 0x7eacc1404c2b18f3ULL, 114, 131446, 0, 5145},  // grid3d renumbered
    {17, 1, 5144, 0x5123088257cc8fd3ULL, -1, -1, 110, 3},  // grid3d renumbered
    {17, 1, 6720, 0x7eacc1404c2b18f3ULL, 114, 131446, 0, 5145},  // grid3d renumbered
    {17, 1, 5460, 0x7eacc1404c2b18f3ULL, 114, 131446, 0, 5145},  // grid3d renumbered
    {17, 1, 5042, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d renumbered
    {17, 1, 5040, 0x5123088257cc8fd3ULL, -1, -1, 110, 90},  // grid3d renumbered
    {17, 1, 3360, 0x5123088257cc8fd3ULL, -1, -1, 101, -1},  // grid3d renumbered
    {18, 0, 7353, 0x18f56870d760120cULL, 30, 24929, 0, 4300},  // two components renumbered
    {18, 0, 4300, 0x18f56870d760120cULL, 30, 24929, 0, 4300},  // two components renumbered
    {18, 0, 4299, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components renumbered
    {18, 0, 4900, 0x18f56870d760120cULL, 30, 24929, 0, 4300},  // two components renumbered
    {18, 0, 3981, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components renumbered
    {18, 0, 3677, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components renumbered
    {18, 0, 3675, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components renumbered
    {18, 0, 2450, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components renumbered
    {18, 1, 7353, 0x33aa008d1fe71788ULL, 44, 23951, 0, 4300},  // two components renumbered
    {18, 1, 4300, 0x33aa008d1fe71788ULL, 44, 23951, 0, 4300},  // two components renumbered
    {18, 1, 4299, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components renumbered
    {18, 1, 4900, 0x33aa008d1fe71788ULL, 44, 23951, 0, 4300},  // two components renumbered
    {18, 1, 3981, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components renumbered
    {18, 1, 3677, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components renumbered
    {18, 1, 3675, 0x554fa043b4abb6d4ULL, -1, -1, 102, -1},  // two components renumbered
    {18, 1, 2450, 0x554fa043b4abb6d4ULL, -1, -1, 101, -1},  // two components renumbered
    {19, 0, 6345, 0x597afe2cfe108c80ULL, 25, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 0, 3300, 0x597afe2cfe108c80ULL, 25, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 0, 3299, 0x670d021e83038e64ULL, -1, -1, 102, -1},  // isolated vertices renumbered
    {19, 0, 4228, 0x597afe2cfe108c80ULL, 25, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 0, 3435, 0x597afe2cfe108c80ULL, 25, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 0, 3173, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices renumbered
    {19, 0, 3171, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices renumbered
    {19, 0, 2114, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices renumbered
    {19, 1, 6345, 0x9a84d4d341a28784ULL, 38, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 1, 3300, 0x9a84d4d341a28784ULL, 38, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 1, 3299, 0x670d021e83038e64ULL, -1, -1, 102, -1},  // isolated vertices renumbered
    {19, 1, 4228, 0x9a84d4d341a28784ULL, 38, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 1, 3435, 0x9a84d4d341a28784ULL, 38, 20075, 0, 3300},  // isolated vertices renumbered
    {19, 1, 3173, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices renumbered
    {19, 1, 3171, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices renumbered
    {19, 1, 2114, 0x670d021e83038e64ULL, -1, -1, 101, -1},  // isolated vertices renumbered
    {20, 0, 33603, 0xb8042ae0df1a5f1aULL, 80, 398629, 0, 17070},  // triangle mesh renumbered
    {20, 0, 17070, 0xb8042ae0df1a5f1aULL, 80, 398629, 0, 17070},  // triangle mesh renumbered
    {20, 0, 17069, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 3},  // triangle mesh renumbered
    {20, 0, 22400, 0xb8042ae0df1a5f1aULL, 80, 398629, 0, 17070},  // triangle mesh renumbered
    {20, 0, 18200, 0xb8042ae0df1a5f1aULL, 80, 398629, 0, 17070},  // triangle mesh renumbered
    {20, 0, 16802, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh renumbered
    {20, 0, 16800, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh renumbered
    {20, 0, 11200, 0xefee3ec1e2c0e0beULL, -1, -1, 101, -1},  // triangle mesh renumbered
    {20, 1, 33603, 0x0fdcb72d0c30d812ULL, 146, 386735, 0, 17070},  // triangle mesh renumbered
    {20, 1, 17070, 0x0fdcb72d0c30d812ULL, 146, 386735, 0, 17070},  // triangle mesh renumbered
    {20, 1, 17069, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 3},  // triangle mesh renumbered
    {20, 1, 22400, 0x0fdcb72d0c30d812ULL, 146, 386735, 0, 17070},  // triangle mesh renumbered
    {20, 1, 18200, 0x0fdcb72d0c30d812ULL, 146, 386735, 0, 17070},  // triangle mesh renumbered
    {20, 1, 16802, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh renumbered
    {20, 1, 16800, 0xefee3ec1e2c0e0beULL, -1, -1, 110, 255},  // triangle mesh renumbered
    {20, 1, 11200, 0xefee3ec1e2c0e0beULL, -1, -1, 101, -1},  // triangle mesh renumbered
    {21, 0, 18003, 0x30dcdee44bd2be34ULL, 141, 227260, 0, 9162},  // geometric renumbered
    {21, 0, 9162, 0x30dcdee44bd2be34ULL, 141, 227260, 0, 9162},  // geometric renumbered
    {21, 0, 9161, 0xb92533fc69b73804ULL, -1, -1, 111, 3},  // geometric renumbered
    {21, 0, 12000, 0x30dcdee44bd2be34ULL, 141, 227260, 0, 9162},  // geometric renumbered
    {21, 0, 9750, 0x30dcdee44bd2be34ULL, 141, 227260, 0, 9162},  // geometric renumbered
    {21, 0, 9002, 0xb92533fc69b73804ULL, -1, -1, 110, 135},  // geometric renumbered
    {21, 0, 9000, 0xb92533fc69b73804ULL, -1, -1, 110, 135},  // geometric renumbered
    {21, 0, 6000, 0xb92533fc69b73804ULL, -1, -1, 101, -1},  // geometric renumbered
    {21, 1, 18003, 0x2dd96999eb4fe370ULL, 239, 197815, 0, 9162},  // geometric renumbered
    {21, 1, 9162, 0x2dd96999eb4fe370ULL, 239, 197815, 0, 9162},  // geometric renumbered
    {21, 1, 9161, 0xb92533fc69b73804ULL, -1, -1, 111, 3},  // geometric renumbered
    {21, 1, 12000, 0x2dd96999eb4fe370ULL, 239, 197815, 0, 9162},  // geometric renumbered
    {21, 1, 9750, 0x2dd96999eb4fe370ULL, 239, 197815, 0, 9162},  // geometric renumbered
    {21, 1, 9002, 0xb92533fc69b73804ULL, -1, -1, 110, 135},  // geometric renumbered
    {21, 1, 9000, 0xb92533fc69b73804ULL, -1, -1, 110, 135},  // geometric renumbered
    {21, 1, 6000, 0xb92533fc69b73804ULL, -1, -1, 101, -1},  // geometric renumbered
    {22, 0, 59709, 0xb4ed7d804a362c4dULL, 197, 1110183, 0, 30153},  // stiffened plate renumbered
    {22, 0, 30153, 0xb4ed7d804a362c4dULL, 197, 1110183, 0, 30153},  // stiffened plate renumbered
    {22, 0, 30152, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 3},  // stiffened plate renumbered
    {22, 0, 39804, 0xb4ed7d804a362c4dULL, 197, 1110183, 0, 30153},  // stiffened plate renumbered
    {22, 0, 32340, 0xb4ed7d804a362c4dULL, 197, 1110183, 0, 30153},  // stiffened plate renumbered
    {22, 0, 29855, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate renumbered
    {22, 0, 29853, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate renumbered
    {22, 0, 19902, 0xcd9a44714be3fbd5ULL, -1, -1, 101, -1},  // stiffened plate renumbered
    {22, 1, 59709, 0x5910270b148266c1ULL, 265, 1070420, 0, 30153},  // stiffened plate renumbered
    {22, 1, 30153, 0x5910270b148266c1ULL, 265, 1070420, 0, 30153},  // stiffened plate renumbered
    {22, 1, 30152, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 3},  // stiffened plate renumbered
    {22, 1, 39804, 0x5910270b148266c1ULL, 265, 1070420, 0, 30153},  // stiffened plate renumbered
    {22, 1, 32340, 0x5910270b148266c1ULL, 265, 1070420, 0, 30153},  // stiffened plate renumbered
    {22, 1, 29855, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate renumbered
    {22, 1, 29853, 0xcd9a44714be3fbd5ULL, -1, -1, 110, 297},  // stiffened plate renumbered
    {22, 1, 19902, 0xcd9a44714be3fbd5ULL, -1, -1, 101, -1},  // stiffened plate renumbered
    {23, 0, 3003, 0x394c98e132143e36ULL, 13, 1714, 0, 1991},  // sparse geometric renumbered
    {23, 0, 1991, 0x394c98e132143e36ULL, 13, 1714, 0, 1991},  // sparse geometric renumbered
    {23, 0, 1990, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 0, 2000, 0x394c98e132143e36ULL, 13, 1714, 0, 1991},  // sparse geometric renumbered
    {23, 0, 1625, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 0, 1502, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 0, 1500, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 0, 1000, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 1, 3003, 0xd83dc070241dede2ULL, 17, 1706, 0, 1991},  // sparse geometric renumbered
    {23, 1, 1991, 0xd83dc070241dede2ULL, 17, 1706, 0, 1991},  // sparse geometric renumbered
    {23, 1, 1990, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 1, 2000, 0xd83dc070241dede2ULL, 17, 1706, 0, 1991},  // sparse geometric renumbered
    {23, 1, 1625, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 1, 1502, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 1, 1500, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
    {23, 1, 1000, 0x7d58f1bd0059f4a2ULL, -1, -1, 101, -1},  // sparse geometric renumbered
};
// clang-format on

TEST(GpskcaTableTest, GivesThePublishedNumberingErrorAndSpaceOnEveryGraphAndWorkLength)
{
    using namespace generated_graphs;
    int current = -1;
    Lists graph;
    std::string name;
    for (const Row& row : kPublished) {
        if (row.graph != current) {
            current = row.graph;
            Named named = make(row.graph);
            name = named.name;
            graph = lists(named.graph);
        }
        SCOPED_TRACE(testing::Message() << name << ", optpro " << row.optpro << ", wrklen " << row.wrklen);
        std::vector<int> degree = graph.degree;
        std::vector<int> permut(static_cast<std::size_t>(graph.n));
        std::iota(permut.begin(), permut.end(), 1);
        std::vector<int> work(static_cast<std::size_t>(row.wrklen), 0);
        int bandwd = 0, profil = 0, error = 0, space = 0;
        renumbering::GPSKCA(graph.n, degree, graph.rstart, graph.connec, row.optpro, row.wrklen, permut, work,
                            bandwd, profil, error, space);
        EXPECT_EQ(numbering_hash(permut), row.hash);
        EXPECT_EQ(bandwd, row.bandwd);
        EXPECT_EQ(profil, row.profil);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(space, row.space);
        EXPECT_EQ(degree, graph.degree);
    }
}

}  // namespace
