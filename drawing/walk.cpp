// The walk over an assembly's occurrences with their accumulated placements,
// and the boxes built from it: of a superelement's nodes, of a box under a
// placement, and of a whole assembly.

#include "drawing/drawing.h"
#include "drawing/state.h"

#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

using pg::Ptr;

constexpr int kMarkDigit = 4;  // tag digit of an occurrence whose box is taken

// The tag test of the walk: digit 2 always passes.
bool occurrence_passes(Ptr occurrence, int ITAGNO, int tag_value, int& IERR)
{
    if (ITAGNO < 1)
        return true;
    int digit = 0;
    pg::GASUTG(occurrence, ITAGNO, digit, IERR);
    return IERR == 0 && (digit == 2 || digit == tag_value);
}

void finish(int& end, Ptr& occurrence, std::int32_t& ISUTP, std::int32_t& ISUIN, std::span<float, 12> matrix)
{
    end = 1;
    occurrence = Ptr::none();
    ISUTP = 0;
    ISUIN = 0;
    std::copy(kIdentity.begin(), kIdentity.end(), matrix.begin());
}

void apply(std::span<const float, 12> t, const float (&p)[3], float (&q)[3])
{
    for (int i = 0; i < 3; ++i)
        q[i] = t[static_cast<std::size_t>(i)] * p[0] + t[static_cast<std::size_t>(3 + i)] * p[1] +
               t[static_cast<std::size_t>(6 + i)] * p[2] + t[static_cast<std::size_t>(9 + i)];
}

// What the walk reads of an occurrence: its type, index and level.
bool read_place(Ptr occurrence, detail::Place& place, int& IERR)
{
    place = detail::Place{};
    place.occurrence = occurrence;
    pg::GASUDT(occurrence, pg::lidata::SuperelementType, place.type, IERR);
    if (IERR == 0)
        pg::GASUDT(occurrence, pg::lidata::SuperelementIndex, place.index, IERR);
    if (IERR == 0)
        pg::GASUDT(occurrence, pg::lidata::AsuLevel, place.level, IERR);
    return IERR == 0;
}

Ptr link_of(Ptr occurrence, int LIP, int& IERR)
{
    Ptr linked;
    pg::GASUIP(occurrence, LIP, linked, IERR);
    return linked;
}

// The path from the start down to `occurrence`, going up its parents; empty
// when the occurrence is not below the start. Parents that damaged links
// lead round stop the run.
std::vector<detail::Place> path_to(Ptr start, Ptr occurrence, int& IERR)
{
    std::vector<detail::Place> path;
    dorvel::WalkGuard climb = pg::walk_guard(pg::DataType::ActualSuperelement, "DRWLOP");
    for (Ptr o = occurrence; !o.is_none();) {
        climb.step();
        detail::Place place;
        if (!read_place(o, place, IERR))
            return {};
        path.push_back(place);
        if (o == start) {
            std::reverse(path.begin(), path.end());
            return path;
        }
        pg::PARASU(o, o, IERR);
        if (IERR != 0)
            return {};
    }
    return {};
}

// Puts `next`, the occurrence after the path's last in pre-order, on the
// path: as the last one's first child, or in place of the entry whose next
// sibling it is, the entries after that one leaving. Its counterpart, as
// the links suggest it, goes with it, to be checked by the caller. False,
// and the path cleared, when `next` hangs on none of the path's entries.
bool step_onto(std::vector<detail::Place>& path, const detail::Place& next, int& IERR)
{
    if (path.empty())
        return false;
    detail::Place& last = path.back();
    if (link_of(last.occurrence, pg::lip::AsuFirstChild, IERR) == next.occurrence && IERR == 0) {
        detail::Place placed = next;
        if (last.index == 1) {
            placed.counterpart = next.occurrence;
        } else {
            Ptr first;
            pg::GIPASU(last.type, 1, first, IERR);
            if (IERR == 0 && !first.is_none())
                placed.counterpart = link_of(first, pg::lip::AsuFirstChild, IERR);
        }
        path.push_back(placed);
        return IERR == 0;
    }
    while (IERR == 0 && path.size() >= 2) {
        detail::Place& sibling = path.back();
        if (link_of(sibling.occurrence, pg::lip::AsuNextSibling, IERR) == next.occurrence && IERR == 0) {
            const detail::Place& parent = path[path.size() - 2];
            Ptr counterpart = next.occurrence;
            if (parent.index != 1)
                counterpart = sibling.counterpart.is_none()
                                  ? Ptr::none()
                                  : link_of(sibling.counterpart, pg::lip::AsuNextSibling, IERR);
            sibling = next;
            sibling.counterpart = counterpart;
            return IERR == 0;
        }
        path.pop_back();
    }
    path.clear();
    return false;
}

// The index of the counterpart of `o` below the first occurrence of its
// parent's type, as REFASU gives it. A counterpart suggested by the path
// is taken when it is `o` itself below that first occurrence, or has o's
// type and position among its siblings: copies have the shape of what they
// copy. Otherwise REFASU answers, and reports a broken tree.
std::int32_t counterpart_index(const detail::Place& parent, detail::Place& o, int& IERR)
{
    const Ptr suggested = o.counterpart;
    o.counterpart = Ptr::none();
    if (parent.type != o.type && !suggested.is_none()) {
        if (suggested == o.occurrence && parent.index == 1) {
            o.counterpart = suggested;
            return o.index;
        }
        std::int32_t type = 0, position = 0, own_position = 0, index = 0;
        pg::GASUDT(suggested, pg::lidata::SuperelementType, type, IERR);
        if (IERR == 0)
            pg::GASUDT(suggested, pg::lidata::AsuPosition, position, IERR);
        if (IERR == 0)
            pg::GASUDT(o.occurrence, pg::lidata::AsuPosition, own_position, IERR);
        if (IERR == 0)
            pg::GASUDT(suggested, pg::lidata::SuperelementIndex, index, IERR);
        if (IERR != 0)
            return 0;
        if (type == o.type && position == own_position) {
            o.counterpart = suggested;
            return index;
        }
    }
    std::int32_t instance = 0;
    pg::REFASU(0, parent.type, parent.index, o.type, instance, o.index, IERR);
    if (IERR == 0)
        pg::GIPASU(o.type, instance, o.counterpart, IERR);
    return instance;
}

}  // namespace

bool detail::finite(std::span<const float, 12> matrix)
{
    return std::all_of(matrix.begin(), matrix.end(), [](float v) { return std::isfinite(v); });
}

void DRWLOP(int first, int first_level_only, int ITAGNO, int tag_value, Ptr given, int& end, Ptr& occurrence,
            std::int32_t& ISUTP, std::int32_t& ISUIN, std::span<float, 12> matrix, int& IERR)
{
    IERR = 0;
    end = 0;
    auto& walk = detail::state().walk;
    Ptr previous = given;
    if (first == 1) {
        walk.unplaced.clear();
        walk.path.clear();
        walk.start = given;
        pg::SPRASU(given, walk.end, IERR);
        if (IERR != 0)
            return;
        detail::Place start;
        if (!read_place(given, start, IERR))
            return;
        walk.start_level = start.level;
        walk.path.push_back(start);
        if (first_level_only == 0 || walk.start_level == 1) {
            const bool passes = occurrence_passes(given, ITAGNO, tag_value, IERR);
            if (IERR != 0)
                return;
            if (passes) {
                occurrence = given;
                ISUTP = start.type;
                ISUIN = start.index;
                std::copy(kIdentity.begin(), kIdentity.end(), matrix.begin());
                return;
            }
        }
    }
    dorvel::WalkGuard steps = pg::walk_guard(pg::DataType::ActualSuperelement, "DRWLOP");
    for (;;) {
        steps.step();
        Ptr o;
        pg::PREASU(previous, o, IERR);
        if (IERR != 0)
            return;
        if (o == walk.end || o.is_none())
            return finish(end, occurrence, ISUTP, ISUIN, matrix);
        detail::Place place;
        if (!read_place(o, place, IERR))
            return;
        if (place.level < 1)
            zantip::SYSERR("DRWLOP");

        // O's parent: the path's entry above O once O is on the path, else
        // PARASU's answer.
        if (walk.path.empty() || walk.path.back().occurrence != previous)
            walk.path = path_to(walk.start, previous, IERR);
        if (IERR != 0)
            return;
        const bool on_path = step_onto(walk.path, place, IERR);
        if (IERR != 0)
            return;
        detail::Place parent;
        if (on_path) {
            parent = walk.path[walk.path.size() - 2];
        } else {
            Ptr up;
            pg::PARASU(o, up, IERR);
            if (IERR != 0 || !read_place(up, parent, IERR))
                return;
        }
        if (parent.level <= place.level || walk.start_level <= place.level)
            zantip::SYSERR("DRWLOP");

        // The superelement element that stands for O in its parent's type
        // is keyed by O's counterpart below the parent type's first occurrence.
        const std::int32_t instance = counterpart_index(parent, on_path ? walk.path.back() : place, IERR);
        if (IERR != 0)
            return;
        pg::CURSEL(parent.type, 0, IERR);
        if (IERR != 0)
            return;
        Ptr element;
        pg::GIPELS(place.type, instance, element);
        TMatrix own_placement = kIdentity;
        if (!element.is_none())
            pg::GELTMT(element, own_placement);
        TMatrix placement_of_parent = kIdentity;
        if (parent.level != walk.start_level) {
            pg::GASUTM(parent.occurrence, placement_of_parent, IERR);
            if (IERR != 0)
                return;
        }
        TMatrix placement{};
        qalmik::TRNCMB(placement_of_parent, own_placement, placement);
        previous = o;
        if (walk.unplaced.contains(parent.occurrence) || !detail::finite(placement)) {
            // Beyond the largest real (a model made before CHECK-INCLUDE
            // refused such products): neither stored nor drawn.
            walk.unplaced.insert(o);
            continue;
        }
        pg::PASUTM(o, placement, IERR);
        if (IERR != 0)
            return;

        if (first_level_only != 0 && place.level >= 2)
            continue;
        const bool passes = occurrence_passes(o, ITAGNO, tag_value, IERR);
        if (IERR != 0)
            return;
        if (!passes)
            continue;
        occurrence = o;
        ISUTP = place.type;
        ISUIN = place.index;
        std::copy(placement.begin(), placement.end(), matrix.begin());
        return;
    }
}

void NODBOX(int ITAGNO, int tag_value, std::span<float, 6> box)
{
    std::fill(box.begin(), box.end(), 0.0F);
    bool any = false;
    detail::for_each_node(ITAGNO, tag_value, [&](Ptr node) {
        pg::Xyz xyz{};
        pg::GNODXZ(node, xyz);
        for (std::size_t i = 0; i < 3; ++i) {
            box[i] = any ? std::min(box[i], xyz[i]) : xyz[i];
            box[i + 3] = any ? std::max(box[i + 3], xyz[i]) : xyz[i];
        }
        any = true;
    });
}

void detail::for_each_node(int ITAGNO, int tag_value, const std::function<void(pg::Ptr)>& visit)
{
    const int none = dorvel::IPNONE();
    const int node_type = pg::number(pg::DataType::Node);
    for (int p = dorvel::GPTNXT(node_type, 1); p != none; p = dorvel::GPTNXT(node_type, p)) {
        const Ptr node(p);
        if (ITAGNO >= 1) {
            int digit = 0;
            pg::GNODTG(node, ITAGNO, digit);
            if (digit != tag_value)
                continue;
        }
        visit(node);
    }
}

void TRFBOX(int& first, std::span<const float, 12> matrix, std::span<const float, 6> box, std::span<float, 6> result)
{
    for (int corner = 1; corner <= 8; ++corner) {
        const float p[3] = {corner <= 4 ? box[0] : box[3],
                            (corner == 1 || corner == 2 || corner == 5 || corner == 6) ? box[1] : box[4],
                            corner % 2 == 1 ? box[2] : box[5]};
        float q[3];
        apply(matrix, p, q);
        for (std::size_t i = 0; i < 3; ++i) {
            if (first != 0) {
                result[i] = q[i];
                result[i + 3] = q[i];
            } else {
                result[i] = std::min(result[i], q[i]);
                result[i + 3] = std::max(result[i + 3], q[i]);
            }
        }
        first = 0;
    }
}

void SELBOX(std::int32_t ISUTP, int ITAGNO, int tag_value, float& size, std::span<float, 3> centre, int& IERR)
{
    IERR = 0;
    std::array<float, 6> assembly{};
    const auto report = [&] {
        for (std::size_t i = 0; i < 3; ++i)
            centre[i] = (assembly[i] + assembly[i + 3]) / 2.0F;
        const float dx = assembly[3] - assembly[0];
        const float dy = assembly[4] - assembly[1];
        const float dz = assembly[5] - assembly[2];
        size = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (size < 1.0F)
            size = 1.0F;
    };

    Ptr start;
    pg::GIPASU(ISUTP, 1, start, IERR);
    if (IERR != 0)
        return;
    if (start.is_none())
        return report();
    Ptr end;
    pg::SPRASU(start, end, IERR);
    if (IERR != 0)
        return;
    dorvel::WalkGuard marking = pg::walk_guard(pg::DataType::ActualSuperelement, "SELBOX");
    for (Ptr o = start; !o.is_none() && o != end;) {
        marking.step();
        pg::PASUTG(o, kMarkDigit, 0, IERR);
        if (IERR != 0)
            return;
        Ptr next;
        pg::PREASU(o, next, IERR);
        if (IERR != 0)
            return;
        o = next;
    }

    int first_corner = 1;
    int first = 1;
    Ptr given = start;
    // Each pass takes one occurrence at least, and walks the occurrences
    // once.
    dorvel::WalkGuard passes = pg::walk_guard(pg::DataType::ActualSuperelement, "SELBOX");
    for (;;) {
        passes.step();
        // One pass: the first occurrence not yet taken gives the node box of
        // its type; every further one of that type is widened by it.
        int done = 0;
        Ptr occurrence;
        std::int32_t type = 0, index = 0;
        TMatrix placement{};
        DRWLOP(first, 1, 0, 0, given, done, occurrence, type, index, placement, IERR);
        first = 0;
        if (IERR != 0 || done == 1)
            return report();
        int ierr = 0;
        pg::CURSEL(type, 0, ierr);
        std::array<float, 6> box{};
        NODBOX(ITAGNO, tag_value, box);
        TRFBOX(first_corner, placement, box, assembly);
        pg::PASUTG(occurrence, kMarkDigit, 1, IERR);
        if (IERR != 0)
            return;
        const std::int32_t box_type = type;
        Ptr remembered_before;  // the occurrence returned before the remembered one
        Ptr before = occurrence;
        bool remembered = false;
        dorvel::WalkGuard pass = pg::walk_guard(pg::DataType::ActualSuperelement, "SELBOX");
        for (;;) {
            pass.step();
            DRWLOP(0, 1, 0, 0, before, done, occurrence, type, index, placement, IERR);
            if (IERR != 0)
                return;
            if (done == 1)
                break;
            int mark = 0;
            pg::GASUTG(occurrence, kMarkDigit, mark, IERR);
            if (IERR != 0)
                return;
            if (mark != 1) {
                if (type == box_type) {
                    const std::span<const float, 6> b(box);
                    pg::PCOSEL(type, 0, 1, b.first<3>(), b.last<3>(), IERR);
                    if (IERR != 0)
                        return;
                    TRFBOX(first_corner, placement, box, assembly);
                    pg::PASUTG(occurrence, kMarkDigit, 1, IERR);
                    if (IERR != 0)
                        return;
                } else if (!remembered) {
                    remembered = true;
                    remembered_before = before;
                }
            }
            before = occurrence;
        }
        if (!remembered)
            return report();
        given = remembered_before;
    }
}

}  // namespace drawing
