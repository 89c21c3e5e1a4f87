// Record writers of the nodes and what hangs on them: GNODE, GCOORD, BNBCD,
// BNTRCOS, BNDOF, BLDEP, BNIEQ, and the element and element-reference
// writers of basic elements, which an assembly has none of; the element
// writer clears the user's node tags.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

using interfacefile::detail::NodeDofs;
using interfacefile::detail::Progress;
using interfacefile::detail::Writing;

constexpr int kUserTagDigit = 1;
constexpr int kLinear = 3;
// NODDOF folds codes of 100 and above into this one.
constexpr int kSuper = 4;
constexpr int kKindSuperelement = 1;

int node_count()
{
    int nodes = 0;
    int entries = 0;
    pg::CNTNOD(nodes, entries);
    return nodes;
}

// Nodes are fetched by position, from 1 to node_count(), and the writers below put that position
// into their records as the node number.
pg::Ptr node_numbered(std::int32_t i)
{
    pg::Ptr node;
    pg::GNTNOD(i, node);
    return node;
}

// Gives 0 for an empty pointer, so a record can name a missing node without a separate check.
std::int32_t number_of(pg::Ptr node)
{
    std::int32_t n = 0;
    if (!node.is_none())
        pg::GNODID(node, 201, n);
    return n;
}

float real(std::int64_t value) { return static_cast<float>(value); }

}  // namespace

// Collects what the node writers need of a node's boundary data. Without such data the defaults of
// NodeDofs are returned and has_boundary tells the caller so; callers that treat these nodes
// differently must test it.
NodeDofs interfacefile::detail::NODDOF(pg::Ptr node)
{
    NodeDofs d;
    pg::Ptr boundary;
    pg::GNODIP(node, 0, pg::lip::Boundary, boundary);
    if (boundary.is_none())
        return d;
    d.has_boundary = true;
    std::int32_t number = 0;
    pg::GBNDIP(boundary, number, d.codes, d.chain);
    d.count = 0;
    // Works on the codes in place. Codes 0, 0, 3, 103, -1, -1 become 0, 0, 3, 4, -1, -1 with a
    // count of 4, as -1 stands for a degree of freedom the node does not have.
    for (std::int32_t& code : d.codes) {
        if (code >= 100)
            code = kSuper;
        if (code != -1)
            ++d.count;
    }
    return d;
}

void interfacefile::detail::WGNODE(Writing& w)
{
    const int nodes = node_count();
    Progress bar("Writing GNODE", nodes);
    for (int i = 1; i <= nodes; ++i) {
        bar.step();
        if (vestul::TRMNAT())
            return;
        const NodeDofs d = NODDOF(node_numbered(i));
        // Builds a decimal number from the digits of the present degrees of freedom: 123 for
        // translations only, 123456 for all six or for a node without boundary data. Even the
        // largest is held exactly by a float.
        std::int64_t code = 0;
        for (int j = 1; j <= 6; ++j) {
            if (!d.has_boundary || d.codes[static_cast<std::size_t>(j - 1)] != -1)
                code = code * 10 + j;
        }
        const std::array<float, 4> values{real(i), real(i), real(d.count), real(code)};
        if (!w.put("GNODE", values))
            return;
    }
    // Reached only when every node has been written, so an ended or failed run does not report the
    // full count.
    WRIMSG(-5);
    zantip::MSGINT(nodes);
    zantip::MSGUSE(0);
}

void interfacefile::detail::WGCOOR(Writing& w)
{
    const int nodes = node_count();
    Progress bar("Writing GCOORD", nodes);
    for (int i = 1; i <= nodes; ++i) {
        bar.step();
        if (vestul::TRMNAT())
            return;
        pg::Xyz xyz{};
        pg::GNODXZ(node_numbered(i), xyz);
        const std::array<float, 4> values{real(i), xyz[0], xyz[1], xyz[2]};
        if (!w.put("GCOORD", values))
            return;
    }
}

// Writes a record only for nodes with at least one code other than 0 and -1; nodes whose present
// degrees of freedom are all free are left out.
void interfacefile::detail::WBNBCD(Writing& w)
{
    const int nodes = node_count();
    bool rare = false;
    std::vector<float> values;
    Progress bar("Writing BNBCD", nodes);
    for (int i = 1; i <= nodes; ++i) {
        bar.step();
        const NodeDofs d = NODDOF(node_numbered(i));
        if (!d.has_boundary)
            continue;
        bool constrained = false;
        for (const std::int32_t code : d.codes)
            constrained = constrained || (code != 0 && code != -1);
        if (!constrained)
            continue;
        // The count comes first because the number of codes varies. Codes 1, 1, 1, 0, -1, -1 of
        // node 7 give 7, 4, 1, 1, 1, 0.
        values.assign({real(i), real(d.count)});
        for (const std::int32_t code : d.codes) {
            if (code != -1)
                values.push_back(real(code));
        }
        // A super node with one or two of its three translations (or
        // rotations) super cannot be rotated or mirrored as a whole.
        for (int group = 0; group < 2; ++group) {
            // Groups 0 and 1 cover codes 0 to 2 and 3 to 5. None or all three super is the
            // ordinary case and leaves the flag alone.
            int supers = 0;
            for (int j = 0; j < 3; ++j)
                supers += d.codes[static_cast<std::size_t>(3 * group + j)] == kSuper ? 1 : 0;
            rare = rare || supers == 1 || supers == 2;
        }
        if (!w.put("BNBCD", values))
            return;
    }
    // Said once after the loop, however many nodes are affected.
    if (rare) {
        WRIMSG(-33);
        zantip::MSGUSE(1);
    }
}

// Writes the rotation part of each transformation under the transformation's own number, not its
// position n. WBNDOF reads the same number for the nodes, and that is how the two records refer to
// each other.
void interfacefile::detail::WBNTRC(Writing& w)
{
    int count = 0;
    pg::CNTTRN(count);
    Progress bar("Writing BNTRCOS", count);
    for (int n = 1; n <= count; ++n) {
        bar.step();
        pg::Ptr transformation;
        pg::GNTTRN(n, transformation);
        if (transformation.is_none())
            continue;
        std::int32_t number = 0;
        std::array<float, 12> m{};
        // The first row is m[0], m[3], m[6]. The last three of the twelve values are not part of
        // the record.
        pg::GTRNDT(transformation, number, m);
        // Stored by columns, written row by row.
        const std::array<float, 10> values{real(number), m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]};
        if (!w.put("BNTRCOS", values))
            return;
    }
}

void interfacefile::detail::WBNDOF(Writing& w)
{
    const int nodes = node_count();
    Progress bar("Writing BNDOF", nodes);
    for (int i = 1; i <= nodes; ++i) {
        bar.step();
        const pg::Ptr node = node_numbered(i);
        pg::Ptr transformation;
        pg::GNODIP(node, 0, pg::lip::Transformation, transformation);
        if (transformation.is_none())
            continue;
        const NodeDofs d = NODDOF(node);
        // Without boundary data both halves count as present. Otherwise a half needs at least one
        // code other than -1, so a node with rotations only gets 0 for its translations and the
        // number for its rotations.
        bool translations = !d.has_boundary;
        bool rotations = !d.has_boundary;
        for (int j = 0; j < 3; ++j) {
            translations = translations || d.codes[static_cast<std::size_t>(j)] != -1;
            rotations = rotations || d.codes[static_cast<std::size_t>(j + 3)] != -1;
        }
        std::int32_t number = 0;
        std::array<float, 12> m{};
        pg::GTRNDT(transformation, number, m);
        const std::array<float, 3> values{real(i), translations ? real(number) : 0.0F, rotations ? real(number) : 0.0F};
        if (!w.put("BNDOF", values))
            return;
    }
}

// Writes one record for each pair of a dependent node and an independent node in its chain. The
// terms join the node's linear degrees of freedom (code 3) to those present at the independent
// node.
void interfacefile::detail::WBLDEP(Writing& w)
{
    const int nodes = node_count();
    std::vector<float> values;
    Progress bar("Writing BLDEP", nodes);
    for (int i = 1; i <= nodes; ++i) {
        bar.step();
        const pg::Ptr node = node_numbered(i);
        const NodeDofs d = NODDOF(node);
        if (!d.has_boundary || d.chain.is_none())
            continue;
        // The number of linear degrees of freedom of the whole node, repeated in each of its
        // records; it may exceed those that have a term in a given record.
        int nlin = 0;
        for (const std::int32_t code : d.codes)
            nlin += code == kLinear ? 1 : 0;
        dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LinearDependency, "WBLDEP");
        for (pg::Ptr entry = d.chain; !entry.is_none();) {
            walk.step();
            pg::Ptr dependent;
            std::int32_t kind2 = 0;
            std::int32_t kind1 = 0;
            // Room for one independent node, matching n = 1 below.
            std::array<pg::Ptr, 1> others{};
            std::array<std::int32_t, 1> kinds{};
            std::array<float, 36> c{};
            int n = 1;
            std::int32_t chain_count = 0;
            pg::GDEPIP(entry, dependent, kind2, others, kinds, kind1, c, n, chain_count);
            const pg::Ptr independent = others[0];
            // An empty independent node, or the node itself, ends the walk along this node's
            // chain.
            if (independent == node || independent.is_none())
                break;
            const NodeDofs k_dofs = NODDOF(independent);
            // The fourth field is a placeholder for the number of terms, known only after the
            // loops below.
            values.assign({real(i), real(number_of(independent)), real(nlin), 0.0F});
            int terms = 0;
            for (int j = 0; j < 6; ++j) {
                if (d.codes[static_cast<std::size_t>(j)] != kLinear)
                    continue;
                for (int k = 0; k < 6; ++k) {
                    // The coefficients lie by columns, one column of six for each independent
                    // degree of freedom. With j = 2 and k = 4 this is c[26], written as dependent
                    // 3 and independent 5.
                    const float coefficient = c[static_cast<std::size_t>(j + 6 * k)];
                    if (k_dofs.codes[static_cast<std::size_t>(k)] == -1 || coefficient == 0.0F)
                        continue;
                    values.insert(values.end(), {real(j + 1), real(k + 1), coefficient, 0.0F});
                    ++terms;
                }
            }
            // Only this pair is dropped; the walk goes on to the next entry of the chain.
            if (terms == 0) {
                // Its coefficients rest only on degrees of freedom that are
                // no longer linear or present: said, and left out of the file.
                WRIMSG(-4);
                zantip::MSGUSE(2);
            } else {
                values[3] = real(terms);
                if (!w.put("BLDEP", values))
                    return;
            }
            pg::Ptr next;
            pg::GDEPNX(entry, next);
            entry = next;
        }
    }
}

// Writes one record per inequality with its non-zero terms, following the chain from the first
// inequality. The count taken beforehand serves the progress display only and does not bound the
// walk.
void interfacefile::detail::WBNIEQ(Writing& w)
{
    std::vector<float> values;
    int count = 0;
    pg::CNTIEQ(count);
    Progress bar("Writing BNIEQ", count);
    pg::Ptr inequality;
    for (pg::GFSIEQ(inequality); !inequality.is_none();) {
        bar.step();
        pg::Ptr first;
        pg::Ptr second;
        std::array<float, 42> b{};
        std::array<std::int32_t, 42> a{};
        int ierr = 0;
        pg::GIEQIP(inequality, first, second, b, a, ierr);
        // An inequality that cannot be read is passed over, and the walk continues with the next.
        if (ierr == 0) {
            // number_of gives 0 where there is no second node. The last field is filled in once
            // the terms are counted.
            values.assign({real(number_of(first)), real(number_of(second)), 0.0F, 0.0F});
            int terms = 0;
            for (int d = 0; d < 6; ++d) {
                for (int c = 0; c < 7; ++c) {
                    // A table of 6 rows and 7 columns stored by columns. The seventh column has no
                    // degree of freedom and is written with 0 in its place: d = 1 and c = 6 read
                    // index 37 and write 2, 0.
                    const auto at = static_cast<std::size_t>(d + 6 * c);
                    // The integer table decides whether a term exists, so a term whose real value
                    // is 0 is still written.
                    if (a[at] == 0)
                        continue;
                    values.insert(values.end(), {real(d + 1), c == 6 ? 0.0F : real(c + 1), b[at], real(a[at])});
                    ++terms;
                }
            }
            values[3] = real(terms);
            // An inequality without terms leaves no record, and that does not end the writing.
            if (terms > 0 && !w.put("BNIEQ", values))
                return;
        }
        pg::Ptr next;
        pg::GNXIEQ(inequality, next);
        inequality = next;
    }
}

// Writes no record and leaves the count at 0. It clears the node tags, then checks for a
// superelement that has nodes but no elements and marks that as improper.
void interfacefile::detail::WGELM1(Writing& w, int& count)
{
    count = 0;
    // After a WRITE no node of the written superelement is tagged.
    pg::Ptr node;
    // Done before the first point at which the user can end the writing, so the tags are cleared
    // even if the rest is cut short.
    for (pg::GFSNOD(node); !node.is_none();) {
        pg::PNODTG(node, kUserTagDigit, 0);
        pg::Ptr next;
        pg::GNXNOD(node, next);
        node = next;
    }
    int elements = 0;
    pg::CNTEL(elements);
    Progress bar("Writing GELMNT1", elements);
    bool superelements = false;
    for (int n = 1; n <= elements; ++n) {
        bar.step();
        if (vestul::TRMNAT())
            return;
        pg::Ptr element;
        pg::GNTEL(n, element);
        std::int32_t kind = 0;
        if (!element.is_none())
            pg::GELIDT(element, 203, kind);
        superelements = superelements || kind == kKindSuperelement;
    }
    // A single element of either kind is enough to skip the check for loose nodes.
    if (superelements || elements > 0)
        return;
    // No element at all: every node is loose.
    std::vector<std::int32_t> first_five;
    // All loose nodes are counted but only the first five are kept for messages. Eight nodes give
    // five single messages and one with the total of 8; exactly five give no total.
    int loose = 0;
    for (pg::GFSNOD(node); !node.is_none();) {
        if (vestul::TRMNAT())
            return;
        ++loose;
        if (first_five.size() < 5)
            first_five.push_back(number_of(node));
        pg::Ptr next;
        pg::GNXNOD(node, next);
        node = next;
    }
    // With neither nodes nor elements there is nothing to report, and the writing is not marked
    // improper.
    if (loose == 0)
        return;
    w.improper = true;
    for (const std::int32_t n : first_five) {
        WRIMSG(-14);
        zantip::MSGINT(n);
        zantip::MSGUSE(2);
    }
    if (loose > 5) {
        WRIMSG(-15);
        zantip::MSGINT(loose);
        zantip::MSGUSE(2);
    }
}

// Element references belong to basic elements, which an assembly has none
// of: the walk over its elements writes nothing but shows its progress and
// can be ended.
void interfacefile::detail::WGELR1(Writing&)
{
    int elements = 0;
    pg::CNTEL(elements);
    Progress bar("Writing GELREF1", elements);
    for (int n = 1; n <= elements; ++n) {
        bar.step();
        if (vestul::TRMNAT())
            return;
    }
}
