// Record writers of an assembly as such: the hierarchy records (HSUPSTAT,
// HSUPTRAN, HIERARCH) of the tree below it, one GELMNT2 per included
// superelement, and BSELL for its superelement loads.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "reports/reports.h"
#include "store/dorvel.h"

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using interfacefile::detail::Writing;

constexpr int kKindSuperelement = 1;

float real(std::int64_t value) { return static_cast<float>(value); }

// Ends the writing after a failing tree or data-model look-up.
void aborted(Writing& w, int status)
{
    interfacefile::WRIMSG(-2);
    zantip::MSGUSE(-1);
    interfacefile::detail::state().abort_said = true;
    w.status = status != 0 ? status : -1;
}

// The inverse of an element's transformation: R transposed by columns, then
// -R^T t.
std::array<float, 12> inverse_of(pg::Ptr element)
{
    std::array<float, 12> t{};
    pg::GELTMT(element, t);
    std::array<float, 12> q{};
    qalmik::TRNINV(t, q);
    return q;
}

// The element of the current superelement (the parent's) that includes
// occurrence x = (u, i): the one made for it; for an occurrence inside a
// further copy of the parent, the element whose own occurrence has the same
// position among the included superelements.
using Elements = std::map<std::pair<std::int32_t, std::int32_t>, pg::Ptr>;  // (type, index) -> element

// The superelement elements of the current superelement by what they
// include, read in one pass over its elements: a look-up of each by
// GIPELS steps back over every element of the same type.
Elements superelement_elements()
{
    Elements elements;
    for (int n = 1;; ++n) {
        std::int32_t type = 0;
        std::int32_t index = 0;
        std::int32_t external = 0;
        pg::Ptr element;
        pg::GELXSQ(n, type, index, external, element);
        if (element.is_none())
            return elements;
        if (type != 0)
            elements.try_emplace({type, index}, element);
    }
}

pg::Ptr including_element(pg::Ptr x, std::int32_t u, std::int32_t i, const Elements& made, int& ierr)
{
    if (const auto own = made.find({u, i}); own != made.end())
        return own->second;
    std::int32_t position = 0;
    pg::GASUDT(x, 311, position, ierr);
    int elements = 0;
    pg::CNTEL(elements);
    for (int k = 1; ierr == 0 && k <= elements; ++k) {
        pg::Ptr candidate;
        pg::GNTEL(k, candidate);
        std::int32_t kind = 0;
        if (!candidate.is_none())
            pg::GELIDT(candidate, 203, kind);
        if (kind != kKindSuperelement)
            continue;
        std::int32_t type = 0;
        std::int32_t instance = 0;
        pg::GELIDT(candidate, 204, type);
        pg::GELIDT(candidate, 205, instance);
        pg::Ptr own;
        pg::GIPASU(type, instance, own, ierr);
        std::int32_t own_position = 0;
        if (ierr == 0 && !own.is_none())
            pg::GASUDT(own, 311, own_position, ierr);
        if (ierr == 0 && type == u && own_position == position)
            return candidate;
    }
    return pg::Ptr::none();
}

// HSUPSTAT of the current superelement.
bool WHSUPS(Writing& w, std::int32_t type, std::int32_t level)
{
    const auto [free, bandwidth, super, constrained] = interfacefile::detail::dof_statistics(type);
    int elements = 0;
    if (level == 1)
        pg::CNTEL(elements);
    int dependencies = 0;
    dorvel::ANTDAT(pg::number(pg::DataType::LinearDependency), dependencies);
    int load_cases = 0;
    pg::CNTLOD(213, load_cases);
    const std::array<float, 9> values{
        9.0F,           real(type),         real(free),       real(super), real(bandwidth),
        real(elements), real(dependencies), real(load_cases), -1.0F};
    return w.put("HSUPSTAT", values);
}

// The parent of an occurrence met in a pre-order walk, whose back link
// names its parent (it is a first child) or its previous sibling, met
// before it: a look-up, where PARASU would step back over every earlier
// sibling. A link that fits neither way is left to PARASU to report.
pg::Ptr parent_in_walk(pg::Ptr x, const std::map<pg::Ptr, pg::Ptr>& parent_of, int& ierr)
{
    pg::Ptr back;
    pg::GASUIP(x, pg::lip::AsuBack, back, ierr);
    pg::Ptr link;
    if (ierr == 0 && !back.is_none())
        pg::GASUIP(back, pg::lip::AsuFirstChild, link, ierr);
    if (ierr == 0 && !back.is_none() && link == x)
        return back;
    const auto sibling = parent_of.find(back);
    if (ierr == 0 && sibling != parent_of.end()) {
        pg::GASUIP(back, pg::lip::AsuNextSibling, link, ierr);
        if (ierr == 0 && link == x)
            return sibling->second;
    }
    pg::Ptr parent;
    if (ierr == 0)
        pg::PARASU(x, parent, ierr);
    return parent;
}

// One HIERARCH record under construction: its fields and the next free
// child field.
struct Hierarchy {
    std::vector<float> fields;
    std::size_t next_child = 8;
};

}  // namespace

const interfacefile::detail::DofCounts& interfacefile::detail::dof_statistics(std::int32_t type)
{
    KeptDofCounts& kept = state().dof_counts[type];
    // Tags do not count: DOFSTA reads none, and TAG, UNTAG and WRITE itself
    // change them without changing the figures.
    const std::uint64_t before = pg::selection_changes_beside_tags();
    if (before == 0 || kept.changes != before) {
        DofCounts& c = kept.counts;
        // The figures an earlier WRITE kept in the model file, while they
        // hold; else counted, and kept there for later runs.
        std::array<std::int64_t, 4> figures{};
        if (pg::kept_dof_figures(figures)) {
            c = {figures[0], figures[1], figures[2], figures[3]};
        } else {
            reports::DOFSTA(c.free, c.bandwidth, c.super, c.constrained);
            pg::keep_dof_figures(std::array{c.free, c.bandwidth, c.super, c.constrained});
        }
        // Taken after the counting and keeping, so that nothing they write
        // makes the next WRITE count again.
        kept.changes = pg::selection_changes_beside_tags();
    }
    return kept.counts;
}

void interfacefile::detail::WHIERA(Writing& w)
{
    int ierr = 0;
    pg::Ptr root;
    pg::GIPASU(w.type, 1, root, ierr);
    if (ierr != 0 || root.is_none()) {
        aborted(w, ierr);
        return;
    }
    if (dof_statistics(w.type).super > 0)
        return;  // an assembly with super degrees of freedom has no hierarchy records
    std::int32_t root_level = 0;
    pg::GASUDT(root, 312, root_level, ierr);
    pg::Ptr end;
    if (ierr == 0)
        pg::SPRASU(root, end, ierr);

    std::vector<Hierarchy> records;
    std::map<pg::Ptr, int> number_of;              // occurrence -> hierarchy number
    std::map<pg::Ptr, pg::Ptr> parent_of;          // occurrence -> its parent
    std::map<std::int32_t, Elements> elements_of;  // by parent type
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "WHIERA");
    for (pg::Ptr x = root; ierr == 0 && !x.is_none() && x != end;) {
        walk.step();
        std::int32_t u = 0;
        std::int32_t i = 0;
        std::int32_t l = 0;
        pg::GASUDT(x, 204, u, ierr);
        if (ierr == 0)
            pg::GASUDT(x, 205, i, ierr);
        if (ierr == 0)
            pg::GASUDT(x, 312, l, ierr);
        pg::Ptr parent;
        if (ierr == 0 && x != root)
            parent = parent_in_walk(x, parent_of, ierr);
        if (ierr != 0)
            break;
        parent_of[x] = parent;
        const int number = static_cast<int>(records.size()) + 1;
        number_of[x] = number;
        int parent_number = 0;
        std::int32_t parent_type = 0;
        if (x != root) {
            // A parent met before its children in the walk, with an element
            // for each of them: a tree that is not so was damaged.
            const auto found = number_of.find(parent);
            if (found == number_of.end())
                pg::damaged_instances(pg::DataType::ActualSuperelement, "WHIERA");
            parent_number = found->second;
            Hierarchy& up = records[static_cast<std::size_t>(parent_number - 1)];
            if (up.next_child >= up.fields.size())
                pg::damaged_instances(pg::DataType::ActualSuperelement, "WHIERA");
            up.fields[up.next_child++] = real(number);
            parent_type = static_cast<std::int32_t>(up.fields[2]);
        }
        int m = 0;
        if (l > 1) {
            pg::CURSEL(u, 0, ierr);
            if (ierr == 0)
                pg::CNTEL(m);
        }
        Hierarchy record;
        record.fields.assign({real(8 + m), real(number), real(u), real(i), real(l), real(x != root ? number : 0),
                              real(parent_number), real(m)});
        record.fields.resize(static_cast<std::size_t>(8 + m), 0.0F);
        records.push_back(std::move(record));

        if (i == 1) {
            pg::CURSEL(u, 0, ierr);
            if (ierr != 0 || !WHSUPS(w, u, l))
                break;
        }
        if (l != root_level) {
            // The element that includes this occurrence in its parent.
            pg::CURSEL(parent_type, 0, ierr);
            pg::Ptr element;
            if (ierr == 0) {
                const auto [at, added] = elements_of.try_emplace(parent_type);
                if (added)
                    at->second = superelement_elements();
                element = including_element(x, u, i, at->second, ierr);
            }
            // Every occurrence below the root is included by an element of
            // its parent: one that is not was damaged.
            if (ierr == 0 && element.is_none())
                pg::damaged_instances(pg::DataType::Element, "WHIERA");
            if (ierr != 0) {
                aborted(w, ierr);
                break;
            }
            const std::array<float, 12> q = inverse_of(element);
            const std::array<float, 18> values{18.0F, real(number), q[0], q[1], q[2], 0.0F, q[3],  q[4],  q[5],
                                               0.0F,  q[6],         q[7], q[8], 0.0F, q[9], q[10], q[11], 1.0F};
            if (!w.put("HSUPTRAN", values))
                break;
        }
        pg::Ptr next;
        pg::PREASU(x, next, ierr);
        x = next;
    }
    int restore = 0;
    pg::CURSEL(w.type, 0, restore);
    if (ierr != 0 && w.status == 0)
        aborted(w, ierr);
    if (w.status != 0)
        return;
    for (const Hierarchy& record : records) {
        if (!w.put("HIERARCH", record.fields))
            return;
    }
}

namespace {

// Position (311) and level (312) of each occurrence included in the
// written superelement's own occurrence, by (type, instance), from one walk
// over its children: GIPASU of each would search the occurrences of the
// whole model. A failed read leaves the rest to GIPASU.
std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> children_of(std::int32_t type)
{
    std::map<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>> found;
    int ierr = 0;
    pg::Ptr own;
    pg::GIPASU(type, 1, own, ierr);
    pg::Ptr child;
    if (ierr == 0 && !own.is_none())
        pg::GASUIP(own, pg::lip::AsuFirstChild, child, ierr);
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "WGELM2");
    while (ierr == 0 && !child.is_none()) {
        walk.step();
        std::int32_t u = 0, i = 0, position = 0, level = 0;
        pg::GASUDT(child, 204, u, ierr);
        if (ierr == 0)
            pg::GASUDT(child, 205, i, ierr);
        if (ierr == 0)
            pg::GASUDT(child, 311, position, ierr);
        if (ierr == 0)
            pg::GASUDT(child, 312, level, ierr);
        if (ierr == 0)
            found.try_emplace({u, i}, position, level);
        pg::Ptr next;
        if (ierr == 0)
            pg::GASUIP(child, pg::lip::AsuNextSibling, next, ierr);
        child = next;
    }
    return found;
}

}  // namespace

void interfacefile::detail::WGELM2(Writing& w, int& count)
{
    count = 0;
    int elements = 0;
    pg::CNTEL(elements);
    std::vector<float> values;
    std::vector<pg::Ptr> element_nodes;
    const auto included = children_of(w.type);
    for (int k = 1; k <= elements; ++k) {
        if (vestul::TRMNAT())
            return;
        pg::Ptr element;
        pg::GNTEL(k, element);
        if (element.is_none())
            continue;
        std::int32_t kind = 0;
        pg::GELIDT(element, 203, kind);
        if (kind != kKindSuperelement)
            continue;
        std::int32_t type = 0;
        std::int32_t instance = 0;
        std::int32_t nodes = 0;
        pg::GELIDT(element, 204, type);
        pg::GELIDT(element, 205, instance);
        pg::GELIDT(element, 209, nodes);
        std::int32_t position = 0;
        std::int32_t level = 0;
        if (const auto known = included.find({type, instance}); known != included.end()) {
            std::tie(position, level) = known->second;
        } else {
            int ierr = 0;
            pg::Ptr occurrence;
            pg::GIPASU(type, instance, occurrence, ierr);
            // An element includes an occurrence that DELETE INCLUDED takes
            // out with it: one that names none was damaged.
            if (ierr == 0 && occurrence.is_none())
                pg::damaged_instances(pg::DataType::Element, "WGELM2");
            if (ierr == 0 && !occurrence.is_none())
                pg::GASUDT(occurrence, 311, position, ierr);
            if (ierr == 0 && !occurrence.is_none())
                pg::GASUDT(occurrence, 312, level, ierr);
            if (ierr != 0 || occurrence.is_none()) {
                aborted(w, ierr);
                return;
            }
        }
        const std::array<float, 12> q = inverse_of(element);
        values.assign({real(position), real(level), real(type), 0.0F});
        values.insert(values.end(), q.begin(), q.end());
        values.push_back(real(nodes));
        pg::element_nodes(element, element_nodes);
        for (const pg::Ptr node : element_nodes) {
            if (vestul::TRMNAT())
                return;
            if (node.is_none()) {
                WRIMSG(-9);
                zantip::MSGUSE(3);
                w.status = -1;
                return;
            }
            std::int32_t n = 0;
            pg::GNODID(node, 201, n);
            values.push_back(real(n));
        }
        if (!w.put("GELMNT2", values))
            return;
        ++count;
    }
}

void interfacefile::detail::WBSELL(Writing& w)
{
    pg::check_loads("WBSELL");
    int cases = 0;
    pg::CNTLOD(213, cases);
    std::vector<float> values;
    for (int n = 1; n <= cases; ++n) {
        pg::Ptr load_case;
        pg::GNTLCA(n, load_case);
        if (load_case.is_none())
            continue;
        std::int32_t number = 0;
        pg::GLCADT(load_case, 218, number);
        pg::Ptr head;
        dorvel::WalkGuard heads = pg::walk_guard(pg::DataType::LoadHead, "WBSELL");
        for (pg::GLCAIP(load_case, pg::lip::load_head(9), head); !head.is_none();) {
            heads.step();
            pg::Ptr element;
            pg::GLHDIP(head, 20, element);
            std::int32_t element_number = 0;
            if (!element.is_none())
                pg::GELIDT(element, 208, element_number);
            values.assign({real(number), real(element_number), 0.0F, 0.0F});
            pg::Ptr entry;
            dorvel::WalkGuard entries = pg::walk_guard(pg::DataType::LoadData, "WBSELL");
            for (pg::GIPLDF(head, entry); !entry.is_none();) {
                entries.step();
                std::int32_t lower_case = 0;
                float factor = 0;
                pg::combination_term(entry, lower_case, factor, "WBSELL");
                values.push_back(real(lower_case));
                values.push_back(factor);
                pg::Ptr next;
                pg::GNXLOD(entry, next);
                entry = next;
            }
            if (!w.put("BSELL", values))
                return;
            pg::Ptr next;
            pg::GLHDIP(head, 16, next);
            head = next;
        }
    }
}
