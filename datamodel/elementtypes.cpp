/*
 * Answers questions about element types (dimension, family, node count, faces, side node
 * sequences) from constant tables indexed by type number. The queries reach the main table through
 * entry_of, which relies on ELTLOK to map a type to its entry, so existence is decided in one
 * place. ELBNSD also uses the base type from ELTYBS, then either computes a side's nodes for
 * surfaces or reads them from the solid side table. Nothing here is modified at run time, so the
 * calls need no set-up and no particular order.
 */
#include "datamodel/felqua.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <initializer_list>

namespace {

struct Entry {
    bool exists;
    int dimension;
    int family;
    // Base of the computed count for the range entry; -1 for type 70, which has no fixed count.
    int nodes;
    int faces;  // read for solids only
};

constexpr int kDirectEntries = 70;  // types 1 .. 70 are their own entry
constexpr int kRangeEntry = 71;     // types 100 .. 163
constexpr int kRangeFirst = 100;
constexpr int kRangeLast = 163;
constexpr int kRangeBase = 20;  // the range uses the side sequences of type 20

constexpr Entry kMissing{false, 0, 0, 0, 0};

// Entry 0 is unused; entries 1 .. 70 are the types of that number, entry 71
// the range 100 .. 163 (its node count is the base of the computed count).
// Types 37 and 38 have as many faces as their side table holds (5 and 4).
constexpr std::array<Entry, 72> kTable = [] {
    // Every entry starts as missing, so a type number without a set call, such as 4 or 39, is
    // reported as nonexistent.
    std::array<Entry, 72> t{};
    t.fill(kMissing);
    auto set = [&t](int type, int dimension, int family, int nodes, int faces = 0) {
        t[type] = Entry{true, dimension, family, nodes, faces};
    };
    set(2, 1, 0, 2);
    set(3, 2, 1, 3);
    set(5, 2, 0, 4);
    set(6, 2, 1, 6);
    set(8, 2, 1, 8);
    set(9, 2, 1, 4);
    set(10, 1, 8, 2);
    set(11, 0, 10, 1);
    set(12, 1, 10, 2);
    set(13, 1, 12, 2);
    set(15, 1, 9, 2);
    set(16, 1, 0, 2);
    set(17, 1, 0, 2);
    set(18, 0, 11, 1);
    set(19, 0, 12, 1);
    set(20, 3, 5, 20, 6);
    set(21, 3, 5, 8, 6);
    set(22, 3, 0, 0, 0);
    set(23, 1, 9, 3);
    set(24, 2, 2, 4);
    set(25, 2, 2, 3);
    set(26, 2, 2, 6);
    set(27, 2, 3, 6);
    set(28, 2, 2, 8);
    set(29, 2, 3, 8);
    set(30, 3, 5, 15, 5);
    set(31, 3, 5, 10, 4);
    set(32, 3, 5, 6, 5);
    set(33, 3, 5, 4, 4);
    set(34, 2, 13, 6);
    set(35, 2, 13, 8);
    set(36, 3, 4, 18, 6);
    set(37, 3, 4, 15, 5);
    set(38, 3, 4, 12, 4);
    set(40, 1, 11, 2);
    set(41, 2, 7, 3);
    set(42, 2, 7, 4);
    set(43, 2, 7, 6);
    set(44, 2, 7, 8);
    set(45, 1, 0, 1);
    set(46, 1, 0, 2);
    set(47, 1, 0, 1);
    set(51, 1, 0, 2);
    set(52, 1, 0, 4);
    set(55, 1, 6, 6);
    set(56, 2, 6, 8);
    set(57, 2, 6, 16);
    set(58, 2, 6, 18);
    set(59, 2, 2, 3);
    set(60, 2, 2, 4);
    set(61, 2, 2, 9);
    set(70, -1, 14, -1);
    set(kRangeEntry, 3, 5, 21, 6);
    return t;
}();

// Side node sequences of the solid types, local node numbers.
struct Side {
    // Only the first count entries of nodes are meaningful; shorter sides are padded with zeros,
    // which are not node numbers.
    int count;
    std::array<int, 8> nodes;
};
struct SolidSides {
    int type;
    // Must equal the faces value in kTable: ELSIDT and ELNSID report that one, while ELBNSD checks
    // side numbers against this one.
    int count;
    std::array<Side, 6> sides;
};

// Takes at most 8 nodes, the size of the array it copies into.
constexpr Side side(std::initializer_list<int> nodes)
{
    Side s{static_cast<int>(nodes.size()), {}};
    std::copy(nodes.begin(), nodes.end(), s.nodes.begin());
    return s;
}

// A side's number is its position in the row plus one, so reordering sides changes what ELBNSD
// returns for a given side.
const std::array<SolidSides, 9> kSolidSides = {{
    {20,
     6,
     {side({7, 8, 1, 9, 13, 20, 19, 12}), side({5, 11, 17, 16, 15, 10, 3, 4}), side({1, 2, 3, 10, 15, 14, 13, 9}),
      side({7, 12, 19, 18, 17, 11, 5, 6}), side({7, 6, 5, 4, 3, 2, 1, 8}), side({19, 20, 13, 14, 15, 16, 17, 18})}},
    {21,
     6,
     {side({5, 6, 7, 8}), side({1, 2, 6, 5}), side({2, 3, 7, 6}), side({3, 4, 8, 7}), side({4, 1, 5, 8}),
      side({1, 4, 3, 2})}},
    {30,
     5,
     {side({3, 4, 5, 9, 14, 13, 12, 8}), side({5, 6, 1, 7, 10, 15, 14, 9}), side({1, 2, 3, 8, 12, 11, 10, 7}),
      side({1, 6, 5, 4, 3, 2}), side({10, 11, 12, 13, 14, 15})}},
    {31, 4, {side({3, 4, 5, 9, 10, 8}), side({5, 6, 1, 7, 10, 9}), side({1, 2, 3, 8, 10, 7}), side({1, 6, 5, 4, 3, 2})}},
    {32, 5, {side({2, 3, 6, 5}), side({3, 1, 4, 6}), side({1, 2, 5, 4}), side({1, 3, 2}), side({6, 4, 5})}},
    {33, 4, {side({3, 2, 4}), side({1, 3, 4}), side({2, 1, 4}), side({1, 2, 3})}},
    {36,
     6,
     {side({1, 8, 12, 18, 17, 11, 6, 7}), side({4, 10, 15, 14, 9, 3}), side({1, 2, 9, 13, 12, 8}),
      side({4, 5, 6, 11, 17, 16, 15, 10}), side({1, 7, 6, 5, 4, 3, 9, 2}), side({9, 14, 15, 16, 17, 18, 12, 13})}},
    {37,
     5,
     {side({1, 6, 11, 15, 14, 10, 4, 5}), side({11, 12, 7, 8, 9, 13, 14, 15}), side({1, 2, 7, 12, 11, 6}),
      side({4, 10, 14, 13, 9, 3}), side({4, 3, 9, 8, 7, 2, 1, 5})}},
    {38,
     4,
     {side({1, 4, 10, 12, 9, 3}), side({5, 2, 1, 3, 9, 8, 7, 6}), side({1, 2, 5, 11, 10, 4}),
      side({10, 11, 5, 6, 7, 8, 9, 12})}},
}};

// Surfaces whose one side is their nodes in order (type 61 leaves its
// centre node out; type 5, a 4-node surface, is drawn as its quadrilateral).
constexpr std::array kInOrder = {3, 5, 9, 24, 25, 28, 29, 35, 41, 42, 59, 60, 61};
// Surfaces with corner nodes first and mid-side nodes after: the side
// interleaves them.
constexpr std::array kCornersThenMidsides = {6, 8, 26, 27, 34, 43, 44};

bool contains(std::span<const int> list, int type) { return std::find(list.begin(), list.end(), type) != list.end(); }

// Entry of an existing type, or nullptr.
const Entry* entry_of(int type)
{
    int index = 0;
    int istat = 0;
    felqua::ELTLOK(type, index, istat);
    return istat == 0 ? &kTable[index] : nullptr;
}

// Each bit set in the offset from 100 adds one node to the base of 21. Type 105 has offset 5,
// binary 101, giving 21 + 2 = 23; type 163 has all six bits set, giving 27.
int node_count(int type, const Entry& e)
{
    if (type >= kRangeFirst && type <= kRangeLast)
        return e.nodes + std::popcount(static_cast<unsigned>(type - kRangeFirst));
    return e.nodes;
}

// ELBNSD dereferences its search result right after this call, so control must not come back from
// SYSERR.
[[noreturn]] void inconsistent(int type)
{
    zantip::MSGPUT("FELQUA INCONSISTENT - ELEMENT TYPE $$$$$$");
    zantip::MSGINT(type);
    zantip::SYSERR("ELBNSD");
}

}  // namespace

// On failure index is 0, the unused entry, and istat is -1. Numbers 71 to 99 fail too: entry 71
// can be reached only through types 100 to 163.
void felqua::ELTLOK(int type, int& index, int& istat)
{
    index = 0;
    istat = -1;
    if (type < 1)
        return;
    if (type <= kDirectEntries) {
        if (kTable[type].exists) {
            index = type;
            istat = 0;
        }
        return;
    }
    if (type >= kRangeFirst && type <= kRangeLast) {
        index = kRangeEntry;
        istat = 0;
    }
}

void felqua::ELTYIX(int type, int& istat)
{
    int index = 0;
    ELTLOK(type, index, istat);
}

// A dimension of 0 is also the valid answer for point types such as 11, so only istat tells a
// missing type apart.
void felqua::ELDIMN(int type, int& dimension, int& istat)
{
    const Entry* e = entry_of(type);
    dimension = e ? e->dimension : 0;
    istat = e ? 0 : -1;
}

void felqua::ELFAMI(int type, int& family, int& istat)
{
    const Entry* e = entry_of(type);
    family = e ? e->family : 0;
    istat = e ? 0 : -1;
}

void felqua::ELNNOD(int type, int& nodes, int& istat)
{
    const Entry* e = entry_of(type);
    nodes = e ? node_count(type, *e) : 0;
    istat = e ? 0 : -1;
}

// Does not check existence: a number up to 70 comes back as it is. For 71 to 99 and above 163 base
// is left untouched, so the caller must set it beforehand.
void felqua::ELTYBS(int type, int& base)
{
    if (type <= kDirectEntries)
        base = type;
    else if (type >= kRangeFirst && type <= kRangeLast)
        base = kRangeFirst;
}

void felqua::ELSIDT(int type, int& faces, int& istat)
{
    faces = 0;
    const Entry* e = entry_of(type);
    if (!e) {
        istat = -1;
        return;
    }
    // Separates an existing type without faces (-2, for example surface 3 or solid 22) from an
    // unknown type (-1).
    istat = e->faces > 0 ? 0 : -2;
    if (e->faces > 0)
        faces = e->faces;
}

// Has no status: 0 covers unknown types, points, lines and type 70. Surfaces have one side, except
// 56 to 58 with two; solids have one per face.
void felqua::ELNSID(int type, int& sides)
{
    sides = 0;
    const Entry* e = entry_of(type);
    if (!e)
        return;
    if (e->dimension == 2)
        sides = (type >= 56 && type <= 58) ? 2 : 1;
    else if (e->dimension == 3)
        sides = std::max(e->faces, 0);
}

// Sides are numbered from 1. istat is -1 for an unknown type, with count left unchanged, and 1
// when only the node count is given.
void felqua::ELBNSD(int type, int side, int& count, std::span<int> nodes, int& istat)
{
    assert(nodes.size() >= 8 && "ELBNSD needs room for 8 nodes");
    int base = -1;
    ELTYBS(type, base);
    const Entry* e = entry_of(type);
    if (!e) {
        istat = -1;
        return;
    }
    count = 0;
    istat = 0;
    // Type 70 has dimension -1 and node count -1, so without this exit it would enter the branch
    // below and return a negative count.
    if (base == 70)
        return;

    if (e->dimension < 3) {
        int n = e->nodes - (base == 61 ? 1 : 0);
        // The first half of the nodes belongs to side 1, the second to side 2. Type 58 has 18
        // nodes, so half is 9, and the last node of each half is left out: side 1 gives 1 to 8,
        // side 2 gives 10 to 17.
        if (base >= 56 && base <= 58) {
            const int half = n / 2;
            const int m = base == 58 ? half - 1 : half;
            const int first = side == 1 ? 1 : half + 1;
            for (int i = 0; i < m; ++i)
                nodes[i] = first + i;
            count = m;
        } else if (contains(kInOrder, base)) {
            for (int i = 0; i < n; ++i)
                nodes[i] = i + 1;
            count = n;
        } else if (contains(kCornersThenMidsides, base)) {
            // For 6 nodes half is 3, and the loop yields 1, 4, 2, 5, 3, 6, running round the edge
            // from corner to mid-side node.
            const int half = n / 2;
            for (int i = 0; i < half; ++i) {
                nodes[2 * i] = i + 1;
                nodes[2 * i + 1] = half + i + 1;
            }
            count = 2 * half;
        } else {
            // Every surface type in the table is handled above, so points and lines end here;
            // nodes is not written.
            count = n;
            istat = 1;
        }
        return;
    }

    // ELTYBS gives 100 for the range, which has no row in kSolidSides, so the row of type 20 is
    // used instead.
    const int solid = type >= kRangeFirst ? kRangeBase : base;
    auto it = std::find_if(kSolidSides.begin(), kSolidSides.end(),
                           [solid](const SolidSides& s) { return s.type == solid; });
    // Side numbers are checked for solids only, and a bad one ends in the system error instead of
    // a status.
    if (it == kSolidSides.end() || side < 1 || side > it->count)
        inconsistent(type);
    const Side& s = it->sides[side - 1];
    std::copy_n(s.nodes.begin(), s.count, nodes.begin());
    count = s.count;
}

void felqua::FELVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    // The texts stand in the same order as the six output parameters.
    wimpel::give_version({"FELQUA", "TARNO data definitions", "5.5-03", " ", " ", "10-FEB-2004"}, name, description,
                         version, information, remark, date);
}
