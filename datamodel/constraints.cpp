// What constrains a node's degrees of freedom: boundary conditions (50),
// chains of linear dependencies (60) and node inequalities (61). Linking
// them to nodes is the callers' business; nothing here writes a node.

#include "datamodel/numbered.h"
#include "datamodel/pg.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <optional>

namespace {

using pg::DataType;
using pg::Ptr;
namespace bnd = pg::layout::boundary;
namespace dep = pg::layout::dependency;
namespace ieq = pg::layout::inequality;

// Sets the loop length in NEWIEQ and GIEQIP, whose code and value arrays are both declared with 42
// elements; a larger value here would index past their ends.
constexpr int kInequalityCodes = 42;

// Whether the chain entry has this identity: dependent node, both kind
// words, n and the (node, code) pairs in order.
bool same_identity(const pg::View& entry, std::int32_t kind1, Ptr dependent, std::int32_t kind2,
                   std::span<const Ptr> independent, std::span<const std::int32_t> codes, int n)
{
    // The count has to agree before the loop below runs, because the position of the independent
    // nodes depends on it. An entry with n = 2 holds its codes at Codes + 0 and + 1 and its nodes
    // at Codes + 2 and + 3.
    if (entry.geti(dep::Dependent) != dependent.value || entry.geti(dep::Kind1) != kind1 ||
        entry.geti(dep::Kind2) != kind2 || entry.geti(dep::Count) != n)
        return false;
    // Pairs are compared position by position, so the same pairs in another order make a different
    // identity. With n = 0 the words already compared decide alone.
    for (int k = 0; k < n; ++k) {
        if (entry.geti(dep::Codes + n + k) != independent[static_cast<std::size_t>(k)].value ||
            entry.geti(dep::Codes + k) != codes[static_cast<std::size_t>(k)])
            return false;
    }
    return true;
}

// Stops on a negative n or an array shorter than n, before anything is indexed with it. Callers
// with two parallel arrays pass the smaller size.
void require_count(std::size_t have, int n, std::string_view routine)
{
    if (n < 0 || have < static_cast<std::size_t>(n))
        pg::stop_illegal_value("N", n, routine);
}

}  // namespace

// --- Boundary conditions -------------------------------------------------------------

void pg::NEWBND(std::int32_t number, const std::array<std::int32_t, 6>& codes, Ptr head, Ptr& pointer, int& ierr)
{
    pointer = numbered::create(DataType::BoundaryCondition, number, bnd::Size, kDuplicateBoundary, "NEWBND", ierr);
    if (pointer.is_none())
        return;
    {
        // The view's scope closes before set_number works on the same instance.
        View words(DataType::BoundaryCondition, pointer);
        words.puti(bnd::Number, number);
        words.putp(bnd::Reserved, Ptr::none());
        for (int i = 0; i < 6; ++i)
            words.puti(bnd::Codes + i, codes[static_cast<std::size_t>(i)]);
        words.putp(bnd::Dependencies, head);
    }
    // A condition without a number is keyed with 0: the key the store gave
    // it (one above the highest) could be a later condition's number.
    numbered::set_number(DataType::BoundaryCondition, pointer, number);
}

// All outputs are filled before the codes are checked. A stored 57 or -2 ends in
// damaged_instances, while 4 and 100 pass.
void pg::GBNDIP(Ptr pointer, std::int32_t& number, std::array<std::int32_t, 6>& codes, Ptr& head)
{
    const View words(DataType::BoundaryCondition, pointer);
    number = words.geti(bnd::Number);
    for (int i = 0; i < 6; ++i)
        codes[static_cast<std::size_t>(i)] = words.geti(bnd::Codes + i);
    head = words.getp(bnd::Dependencies);
    // Each code is none (-1), free, fixed, prescribed, dependent or super
    // (0 .. 4), or super with dependencies resting on it (100 and more).
    for (const std::int32_t code : codes)
        if (code < -1 || (code > 4 && code < 100))
            damaged_instances(DataType::BoundaryCondition, "GBNDIP");
}

// Rewrites the number, the six codes and the head of the dependency chain in place; the Reserved
// word keeps its value.
void pg::PBNDIP(Ptr pointer, std::int32_t number, const std::array<std::int32_t, 6>& codes, Ptr head)
{
    {
        View words(DataType::BoundaryCondition, pointer);
        words.puti(bnd::Number, number);
        for (int i = 0; i < 6; ++i)
            words.puti(bnd::Codes + i, codes[static_cast<std::size_t>(i)]);
        words.putp(bnd::Dependencies, head);
    }
    // With number 0 the word is stored but set_number is not called, whereas NEWBND passes 0 on as
    // well.
    if (number != 0)
        numbered::set_number(DataType::BoundaryCondition, pointer, number);
}

// Only the condition itself is named for deletion; the chain its Dependencies word leads to is not
// walked here, so a caller that still needs it must read the head first.
void pg::DELBND(Ptr pointer) { dorvel::DELDAT(number(DataType::BoundaryCondition), pointer.value); }

// --- Linear dependencies ---------------------------------------------------------------

void pg::PDEPCO(Ptr& head, std::int32_t kind1, Ptr dependent, std::int32_t kind2, std::span<const Ptr> independent,
                std::span<const std::int32_t> codes, int n, float value, int i, int j, int& ierr)
{
    // Stores one coefficient per call. The chain is searched for an entry with the given identity,
    // one is appended if none matches, and the value then goes into that entry's 6 by 6 block, so
    // repeated calls with the same identity and other i, j fill the same entry.
    ierr = 0;
    require_count(std::min(independent.size(), codes.size()), n, "PDEPCO");
    // i and j count from 1; these two checks keep the coefficient offset computed at the end
    // within 0 .. 35.
    if (i < 1 || i > 6)
        stop_illegal_value("I", i, "PDEPCO");
    if (j < 1 || j > 6)
        stop_illegal_value("J", j, "PDEPCO");
    // The chain's first entry stays pinned while its count may change.
    std::optional<View> first;
    Ptr match;
    Ptr last;
    dorvel::WalkGuard walk = walk_guard(DataType::LinearDependency, "PDEPCO");
    for (Ptr entry = head; !entry.is_none();) {
        walk.step();
        if (!first)
            first.emplace(DataType::LinearDependency, entry);
        const View words(DataType::LinearDependency, entry);
        if (same_identity(words, kind1, dependent, kind2, independent, codes, n)) {
            match = entry;
            break;
        }
        // Advanced only past entries that did not match, so when the walk runs out this is the
        // chain's tail, where the new entry is linked.
        last = entry;
        entry = words.getp(dep::Next);
    }
    if (match.is_none()) {
        // Each independent node takes two words, a code and a pointer, so n = 3 adds six words to
        // the fixed part.
        match = Ptr(dorvel::NEWDAT(number(DataType::LinearDependency), dep::FixedSize + 2 * n, ierr));
        // Nothing has been linked yet, so on failure the head and the existing chain are
        // unchanged.
        if (ierr != 0 || match.is_none()) {
            PGERRX(ierr, "PDEPCO");
            return;
        }
        View words(DataType::LinearDependency, match);
        words.putp(dep::Next, Ptr::none());
        words.putp(dep::Dependent, dependent);
        words.puti(dep::Kind1, kind1);
        words.puti(dep::Kind2, kind2);
        words.puti(dep::Count, n);
        for (int k = 0; k < n; ++k) {
            words.puti(dep::Codes + k, codes[static_cast<std::size_t>(k)]);
            words.putp(dep::Codes + n + k, independent[static_cast<std::size_t>(k)]);
        }
        // The first entry becomes the head, which the caller must keep. Its ChainCount starts at 1
        // whatever its own n, later entries carry 0, and each adds its n to the first: appending n
        // = 2 and then n = 3 gives 1, 3, 6.
        if (head.is_none()) {
            words.puti(dep::ChainCount, 1);
            head = match;
        } else {
            words.puti(dep::ChainCount, 0);
            View(DataType::LinearDependency, last).putp(dep::Next, match);
            // A head that is not none means the walk visited at least one entry, so first is set
            // here.
            first->puti(dep::ChainCount, first->geti(dep::ChainCount) + n);
        }
    }
    // i runs fastest: i = 2, j = 3 gives 1 + 6 * 2 = 13.
    View(DataType::LinearDependency, match).putr(dep::Coefficients + (i - 1) + 6 * (j - 1), value);
}

// Uses the same identity test as PDEPCO but never adds an entry; entry comes back as none when the
// chain has no match.
void pg::GIPDEP(Ptr head, std::int32_t kind1, Ptr dependent, std::int32_t kind2, std::span<const Ptr> independent,
                std::span<const std::int32_t> codes, int n, Ptr& entry)
{
    require_count(std::min(independent.size(), codes.size()), n, "GIPDEP");
    dorvel::WalkGuard walk = walk_guard(DataType::LinearDependency, "GIPDEP");
    for (entry = head; !entry.is_none();) {
        walk.step();
        const View words(DataType::LinearDependency, entry);
        if (same_identity(words, kind1, dependent, kind2, independent, codes, n))
            return;
        entry = words.getp(dep::Next);
    }
}

// count is the caller's capacity on input and the number of pairs copied on output. For an entry
// of none every output, count included, is left as it was.
void pg::GDEPIP(Ptr entry, Ptr& dependent, std::int32_t& kind2, std::span<Ptr> independent, std::span<std::int32_t> codes,
                std::int32_t& kind1, std::array<float, 36>& coefficients, int& count, std::int32_t& chain_count)
{
    if (entry.is_none())
        return;
    const View words(DataType::LinearDependency, entry);
    dependent = words.getp(dep::Dependent);
    kind2 = words.geti(dep::Kind2);
    kind1 = words.geti(dep::Kind1);
    chain_count = words.geti(dep::ChainCount);
    for (int k = 0; k < 36; ++k)
        coefficients[static_cast<std::size_t>(k)] = words.getr(dep::Coefficients + k);
    const int n = words.geti(dep::Count);
    // The smallest of count and the two array sizes limits the copy, and a negative count is taken
    // as 0: count 10 with arrays of 8 and 6 leaves room for 6.
    const int capacity = static_cast<int>(
        std::min<std::size_t>({static_cast<std::size_t>(std::max(count, 0)), independent.size(), codes.size()}));
    count = std::min(capacity, n);
    for (int k = 0; k < count; ++k) {
        codes[static_cast<std::size_t>(k)] = words.geti(dep::Codes + k);
        // The offset uses the stored n, not the reduced count: with n = 5 and room for 3, the
        // nodes still start at Codes + 5.
        independent[static_cast<std::size_t>(k)] = words.getp(dep::Codes + n + k);
    }
}

void pg::GDEPNX(Ptr entry, Ptr& next) { next = View(DataType::LinearDependency, entry).getp(dep::Next); }

// Deletes one entry without relinking its predecessor or the head. To delete a whole chain, read
// the next entry with GDEPNX before each call.
void pg::DELDEP(Ptr entry)
{
    if (!entry.is_none())
        dorvel::DELDAT(number(DataType::LinearDependency), entry.value);
}

// --- Node inequalities -----------------------------------------------------------------

void pg::NEWIEQ(Ptr node1, Ptr node2, const std::array<float, 42>& values, const std::array<std::int32_t, 42>& codes,
                Ptr& pointer, int& ierr)
{
    ierr = 0;
    pointer = Ptr(dorvel::NEWDAT(number(DataType::NodeInequality), ieq::Size, ierr));
    if (ierr != 0 || pointer.is_none()) {
        pointer = Ptr::none();
        PGERRX(ierr, "NEWIEQ");
        return;
    }
    View words(DataType::NodeInequality, pointer);
    // A negative length stops the program before any word is written; GIEQIP answers the same
    // condition with ierr = 1.
    if (words.length() < 0) {
        SPGMSG(-10);
        zantip::SYSERR("NEWIEQ");
    }
    words.puti(ieq::Node1, node1.value);
    words.puti(ieq::Node2, node2.value);
    // A new inequality starts unlinked; PIEQLK sets this word later.
    words.puti(ieq::Next, dorvel::kNoPointer);
    for (int k = 0; k < kInequalityCodes; ++k) {
        words.puti(ieq::Codes + k, codes[static_cast<std::size_t>(k)]);
        words.putr(ieq::Values + k, values[static_cast<std::size_t>(k)]);
    }
}

void pg::GIEQIP(Ptr pointer, Ptr& node1, Ptr& node2, std::array<float, 42>& values, std::array<std::int32_t, 42>& codes,
                int& ierr)
{
    const View words(DataType::NodeInequality, pointer);
    if (words.length() < 0) {
        // ierr is written only on this path, so the caller must clear it before the call; the
        // other outputs are then untouched.
        ierr = 1;
        return;
    }
    node1 = Ptr(words.geti(ieq::Node1));
    node2 = Ptr(words.geti(ieq::Node2));
    for (int k = 0; k < kInequalityCodes; ++k) {
        codes[static_cast<std::size_t>(k)] = words.geti(ieq::Codes + k);
        values[static_cast<std::size_t>(k)] = words.getr(ieq::Values + k);
    }
}

// Overwrites the link, so an inequality already followed by another loses it unless the caller has
// read it with GIEQLK.
void pg::PIEQLK(Ptr pointer, Ptr link) { View(DataType::NodeInequality, pointer).puti(ieq::Next, link.value); }

void pg::GIEQLK(Ptr pointer, Ptr& link) { link = Ptr(View(DataType::NodeInequality, pointer).geti(ieq::Next)); }

void pg::CNTIEQ(int& count) { count = numbered::count(DataType::NodeInequality); }

// Together with GNXIEQ this visits the inequalities in the store's order, independent of the links
// set by PIEQLK.
void pg::GFSIEQ(Ptr& pointer) { pointer = Ptr(dorvel::GPTNXT(number(DataType::NodeInequality), 1)); }

void pg::GNXIEQ(Ptr pointer, Ptr& next) { next = Ptr(dorvel::GPTNXT(number(DataType::NodeInequality), pointer.value)); }
