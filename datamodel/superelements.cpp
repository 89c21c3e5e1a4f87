// Superelements: their prototypes (1000), the assembly tree of their
// occurrences (1010) and the current selection.
//
// The assembly tree is a first-child/next-sibling tree whose only upward
// link is the back link (word 0): the previous sibling, or the parent for a
// first child. Type 0 instance 1 is the root. Every type in the tree has its
// prototype occurrence (instance 1): a child of the root until the type is
// included in an assembly, under that assembly afterwards, and every further
// inclusion is a copy of the prototype occurrence's whole subtree.

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/btindex/btindex.h"
#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace {

using pg::DataType;
using pg::Ptr;
namespace proto = pg::layout::prototype;
namespace asu = pg::layout::asu;

constexpr DataType kPrototype = DataType::Prototype;
constexpr DataType kAsu = DataType::ActualSuperelement;

// --- Words ---------------------------------------------------------------------

std::int32_t get_word(DataType type, Ptr instance, int word) { return pg::View(type, instance).geti(word); }

void put_word(DataType type, Ptr instance, int word, std::int32_t value) { pg::View(type, instance).puti(word, value); }

void get_reals(DataType type, Ptr instance, int word, std::span<float> values)
{
    const pg::View view(type, instance);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = view.getr(word + static_cast<int>(i));
}

void put_reals(DataType type, Ptr instance, int word, std::span<const float> values)
{
    pg::View view(type, instance);
    for (std::size_t i = 0; i < values.size(); ++i)
        view.putr(word + static_cast<int>(i), values[i]);
}

int instance_length(DataType type, Ptr instance) { return pg::View(type, instance).length(); }

Ptr link(Ptr node, int word) { return Ptr(get_word(kAsu, node, word)); }

void set_link(Ptr node, int word, Ptr target)
{
    pg::state().last_child = {};
    put_word(kAsu, node, word, target.value);
}

std::int32_t word_of(Ptr node, int word) { return get_word(kAsu, node, word); }

// A put/get message with its integer fields, then the stop.
[[noreturn]] void stop(int msgnum, std::initializer_list<std::int32_t> fields, std::string_view routine)
{
    pg::SPGMSG(msgnum);
    for (std::int32_t field : fields)
        zantip::MSGINT(field);
    zantip::SYSERR(routine);
}

// Makes a directory current; one that cannot be made current would leave
// the routine working in the wrong superelement.
void select_directory(int record, std::string_view routine)
{
    const int ierr = pg::make_current(record);
    if (ierr == 0)
        return;
    pg::PGERRX(ierr, routine);
    zantip::SYSERR(routine);
}

Ptr preorder_next(Ptr node)
{
    return Ptr(dorvel::GPTPRE(pg::number(kAsu), asu::Back, asu::FirstChild, asu::NextSibling, node.value));
}

Ptr preorder_skip(Ptr node)
{
    return Ptr(dorvel::GPTSKP(pg::number(kAsu), asu::Back, asu::FirstChild, asu::NextSibling, node.value));
}

void delete_subtree(Ptr node)
{
    pg::state().last_child = {};
    dorvel::DELSUB(pg::number(kAsu), asu::Back, asu::FirstChild, asu::NextSibling, node.value);
}

// --- Finding by (type, index) ----------------------------------------------

// The instance of `type` whose word `index_word` holds `index`: a
// superelement numbered from 0, an occurrence from 1.
Ptr find_by_key(DataType data_type, std::int32_t type, int index_word, std::int32_t index)
{
    if (data_type != kAsu)
        return pg::find_keyed(data_type, 1, type, proto::Type, index_word, index, 0, "GIPSEL");
    const Ptr found = pg::find_keyed(data_type, 1, type, asu::Type, index_word, index, 1, "GIPASU");
    // A type's occurrences begin with its prototype occurrence, number 1,
    // which goes only with the last of them: a type keyed without it has a
    // damaged index word, and its number 1 would be said not to exist.
    if (found.is_none() && index == 1) {
        int position = 0;
        if (pg::key_lookup(pg::number(kAsu), 1, type, position) != -1)
            pg::damaged_instances(kAsu, "GIPASU");
    }
    return found;
}

// The number of occurrences of a type in the tree, and the one keyed last.
int count_occurrences(std::int32_t type, Ptr& last)
{
    int position = 0;
    last = Ptr(pg::key_lookup(pg::number(kAsu), 1, type, position));
    if (last.is_none())
        return 0;
    int count = 1;
    for (int before = position - 1; before >= 1; --before) {
        std::int32_t key = 0;
        pg::key_at(pg::number(kAsu), 1, before, key);
        if (key != type)
            break;
        ++count;
    }
    return count;
}

// The root, type 0 number 1, which every model holds from its making.
Ptr root_node()
{
    const Ptr root = find_by_key(kAsu, 0, asu::Index, 1);
    if (root.is_none())
        pg::damaged_instances(kAsu, "GIPASU");
    return root;
}

// The parent: back links are followed until a node whose first child is the
// node just left. A back link that names neither way is a broken tree.
Ptr parent_of(Ptr node, std::string_view routine)
{
    Ptr child = node;
    dorvel::WalkGuard walk = pg::walk_guard(kAsu, routine);
    for (Ptr back = link(node, asu::Back); !back.is_none(); back = link(child, asu::Back)) {
        walk.step();
        if (link(back, asu::FirstChild) == child)
            return back;
        if (link(back, asu::NextSibling) != child)
            stop(-108, {back.value}, routine);
        child = back;
    }
    return Ptr::none();
}

struct Children {
    int count = 0;
    Ptr last;
};

Children children_of(Ptr parent)
{
    Children c;
    dorvel::WalkGuard walk = pg::walk_guard(kAsu, "UPDASU");
    for (Ptr child = link(parent, asu::FirstChild); !child.is_none(); child = link(child, asu::NextSibling)) {
        walk.step();
        ++c.count;
        c.last = child;
    }
    return c;
}

// The children of a parent that a new last child is hung after: the
// occurrence new_occurrence hung there last while it still is the last
// child, else every child counted.
Children children_before(Ptr parent)
{
    const pg::State& s = pg::state();
    const pg::State::LastChild& hint = s.last_child;
    if (hint.unit == s.unit && hint.parent == parent && !hint.child.is_none() &&
        link(hint.child, asu::NextSibling).is_none() && word_of(hint.child, asu::Position) == hint.position) {
        const Ptr back = link(hint.child, asu::Back);
        const bool linked = hint.position == 1 ? back == parent && link(parent, asu::FirstChild) == hint.child
                                               : !back.is_none() && link(back, asu::NextSibling) == hint.child;
        if (linked)
            return {hint.position, hint.child};
    }
    return children_of(parent);
}

// Hangs a node (with its subtree) under a parent after its last child.
void append_child(Ptr parent, Ptr node, const Children& before)
{
    set_link(node, asu::Back, before.last.is_none() ? parent : before.last);
    set_link(node, asu::NextSibling, Ptr::none());
    put_word(kAsu, node, asu::Position, before.count + 1);
    set_link(before.last.is_none() ? parent : before.last, before.last.is_none() ? asu::FirstChild : asu::NextSibling,
             node);
}

struct Unlinked {
    Ptr back;    // the node's former back link
    Ptr parent;  // its former parent
};

// Takes a node with its subtree out of its parent's children; the later
// siblings move up one position. The node keeps its back link; its next
// sibling becomes none.
Unlinked unlink(Ptr node, std::string_view routine)
{
    Unlinked u;
    u.back = link(node, asu::Back);
    const Ptr next = link(node, asu::NextSibling);
    if (u.back.is_none())
        stop(-108, {node.value}, routine);
    if (link(u.back, asu::FirstChild) == node) {
        set_link(u.back, asu::FirstChild, next);
        u.parent = u.back;
    } else if (link(u.back, asu::NextSibling) == node) {
        set_link(u.back, asu::NextSibling, next);
        u.parent = parent_of(u.back, routine);
    } else {
        stop(-108, {node.value}, routine);
    }
    if (!next.is_none())
        set_link(next, asu::Back, u.back);
    dorvel::WalkGuard walk = pg::walk_guard(kAsu, routine);
    for (Ptr later = next; !later.is_none(); later = link(later, asu::NextSibling)) {
        walk.step();
        put_word(kAsu, later, asu::Position, word_of(later, asu::Position) - 1);
    }
    set_link(node, asu::NextSibling, Ptr::none());
    return u;
}

int highest_child_level(Ptr node)
{
    int highest = 0;
    dorvel::WalkGuard walk = pg::walk_guard(kAsu, "UPDASU");
    for (Ptr child = link(node, asu::FirstChild); !child.is_none(); child = link(child, asu::NextSibling)) {
        walk.step();
        highest = std::max(highest, word_of(child, asu::Level));
    }
    return highest;
}

// Recomputes the levels from a node up to the root, after an insertion
// (mode 1: levels can only grow) or a removal (mode 0: only shrink). A
// caller that knows the node's parent names it, so that its earlier
// siblings are not stepped back over. After an insertion, a parent already
// above the level of the child below it keeps its level, as does every
// node above it: the walk ends there without looking at its other children,
// so that adding the k-th child costs no more than adding the first.
void update_levels(int mode, Ptr node, Ptr known_parent = Ptr::none())
{
    int below = 1 + highest_child_level(node);
    put_word(kAsu, node, asu::Level, below);
    Ptr parent = known_parent.is_none() ? parent_of(node, "UPDASU") : known_parent;
    dorvel::WalkGuard walk = pg::walk_guard(kAsu, "UPDASU");
    for (; !parent.is_none(); parent = parent_of(parent, "UPDASU")) {
        walk.step();
        const int stored = word_of(parent, asu::Level);
        if (mode == 1 && below < stored)
            return;
        const int level = 1 + highest_child_level(parent);
        if (level == stored)
            return;
        if ((mode == 1 && level < stored) || (mode == 0 && level > stored))
            stop(-108, {parent.value}, "UPDASU");
        put_word(kAsu, parent, asu::Level, level);
        below = level;
    }
}

// --- Copies ------------------------------------------------------------------

// What a copy of a subtree recorded in the caller's index, so that a failed
// copy can take it back.
struct CopyRecord {
    int index = 0;  // the caller's in-memory index, 0 for none
    std::vector<std::array<std::int32_t, 2>> keys;
};

// Copies one node and hangs it on a word of another: type, position, level
// and origin from the source, the next instance number of its type, no
// children and no next sibling. Tag and matrix stay 0. The index, when
// given, maps (type, source instance) to (type, new instance).
Ptr copy_node(Ptr source, Ptr holder, int holder_word, CopyRecord& record, int& ierr)
{
    const std::int32_t type = word_of(source, asu::Type);
    int position = 0;
    const Ptr last_keyed(pg::key_lookup(pg::number(kAsu), 1, type, position));
    const std::int32_t instance = word_of(last_keyed, asu::Index) + 1;
    const Ptr copy(dorvel::NEWDAT(pg::number(kAsu), asu::Size, ierr));
    if (copy.is_none())
        return copy;
    set_link(copy, asu::Back, holder);
    set_link(copy, asu::FirstChild, Ptr::none());
    set_link(copy, asu::NextSibling, Ptr::none());
    put_word(kAsu, copy, asu::Type, type);
    put_word(kAsu, copy, asu::Index, instance);
    for (int word : {asu::Position, asu::Level, asu::Origin})
        put_word(kAsu, copy, word, word_of(source, word));
    dorvel::CNGKEY(pg::number(kAsu), copy.value, 1, type);
    set_link(holder, holder_word, copy);
    if (record.index != 0) {
        const std::array<std::int32_t, 2> key = {type, word_of(source, asu::Index)};
        const std::array<std::int32_t, 2> data = {type, instance};
        int inserted = 0;
        btindex::IBTINS(record.index, key, data, inserted);
        if (inserted != 0)
            record.keys.push_back(key);
    }
    return copy;
}

// Copies the subtree of `source` under `parent` after its last child;
// source and copy are walked in pre-order in parallel, so corresponding
// nodes pair up. On a failure the partial copy is deleted again.
Ptr copy_subtree(Ptr parent, const Children& before, Ptr source, CopyRecord& record, int& ierr)
{
    const Ptr holder = before.last.is_none() ? parent : before.last;
    const int holder_word = before.last.is_none() ? asu::FirstChild : asu::NextSibling;
    const Ptr top = copy_node(source, holder, holder_word, record, ierr);
    if (top.is_none())
        return top;
    put_word(kAsu, top, asu::Position, before.count + 1);

    // The end of the source walk is taken with the copy in place: when the
    // source is the parent's last child, the copy is its next sibling.
    const Ptr end = preorder_skip(source);
    Ptr from = source;
    Ptr to = top;
    dorvel::WalkGuard walk = pg::walk_guard(kAsu, "NW2ASU");
    for (bool first_step = true; ierr == 0; first_step = false) {
        walk.step();
        const Ptr child = link(from, asu::FirstChild);
        if (!child.is_none() && copy_node(child, to, asu::FirstChild, record, ierr).is_none())
            break;
        const Ptr sibling = first_step ? Ptr::none() : link(from, asu::NextSibling);
        if (!sibling.is_none() && copy_node(sibling, to, asu::NextSibling, record, ierr).is_none())
            break;
        from = preorder_next(from);
        if (from == end)
            return top;
        to = preorder_next(to);
    }
    set_link(holder, holder_word, Ptr::none());
    delete_subtree(top);
    for (auto key = record.keys.rbegin(); key != record.keys.rend(); ++key)
        btindex::IBTREM(record.index, *key, 0);
    record.keys.clear();
    return Ptr::none();
}

// NEWASU and NW2ASU: a new occurrence of `type` under the one occurrence of
// `parent_type` (0: the root).
void new_occurrence(std::int32_t parent_type, std::int32_t type, std::int32_t& instance, int index, int& ierr,
                    std::string_view routine)
{
    ierr = 0;
    pg::AdministrationScope admin(routine);
    int position = 0;
    const Ptr parent(pg::key_lookup(pg::number(kAsu), 1, parent_type, position));
    if (parent.is_none())
        stop(-101, {parent_type, 0}, routine);
    if (position > 1) {
        std::int32_t key = 0;
        pg::key_at(pg::number(kAsu), 1, position - 1, key);
        if (key == parent_type)
            stop(-106, {parent_type}, routine);
    }
    Ptr placed;
    if (parent_type == 0) {
        if (!find_by_key(kAsu, type, asu::Index, 1).is_none())
            stop(-102, {type, 1}, routine);
        const Children before = children_before(parent);
        placed = Ptr(dorvel::NEWDAT(pg::number(kAsu), asu::Size, ierr));
        if (placed.is_none()) {
            pg::PGERRX(ierr, routine);
            return;
        }
        set_link(placed, asu::FirstChild, Ptr::none());
        put_word(kAsu, placed, asu::Type, type);
        put_word(kAsu, placed, asu::Index, 1);
        put_word(kAsu, placed, asu::Level, 1);
        dorvel::CNGKEY(pg::number(kAsu), placed.value, 1, type);
        append_child(parent, placed, before);
        if (index != 0) {
            const std::array<std::int32_t, 2> key = {type, 1};
            int inserted = 0;
            btindex::IBTINS(index, key, key, inserted);
        }
    } else {
        const Ptr prototype = find_by_key(kAsu, type, asu::Index, 1);
        if (prototype.is_none())
            stop(-101, {type, 1}, routine);
        if (parent_of(prototype, routine) == root_node()) {
            // The first inclusion moves the prototype occurrence.
            unlink(prototype, routine);
            append_child(parent, prototype, children_before(parent));
            placed = prototype;
        } else {
            CopyRecord record{index, {}};
            placed = copy_subtree(parent, children_before(parent), prototype, record, ierr);
            if (placed.is_none()) {
                pg::PGERRX(ierr, routine);
                return;
            }
        }
    }
    instance = word_of(placed, asu::Index);
    update_levels(1, placed, parent);
    pg::state().last_child = {pg::state().unit, parent, placed, word_of(placed, asu::Position)};
    admin.restore();
}

// --- Prototypes ---------------------------------------------------------------

Ptr find_prototype(std::int32_t type, std::int32_t index) { return find_by_key(kPrototype, type, proto::Index, index); }

// The number of prototypes that name a directory record; asked with the
// administration directory current.
int owners_of(int record, std::string_view routine)
{
    pg::State::DirectoryOwners& owners = pg::state().directory_owners;
    if (!owners.known) {
        dorvel::WalkGuard walk = pg::walk_guard(kPrototype, routine);
        for (Ptr p(dorvel::GPTNXT(pg::number(kPrototype), 1)); !p.is_none();
             p = Ptr(dorvel::GPTNXT(pg::number(kPrototype), p.value))) {
            walk.step();
            ++owners.count[get_word(kPrototype, p, proto::Directory)];
        }
        owners.known = true;
    }
    const auto found = owners.count.find(record);
    return found == owners.count.end() ? 0 : found->second;
}

void count_owner(int record, int change)
{
    pg::State::DirectoryOwners& owners = pg::state().directory_owners;
    if (owners.known && (owners.count[record] += change) <= 0)
        owners.count.erase(record);
}

Ptr existing_prototype(std::int32_t type, std::int32_t index, std::string_view routine)
{
    const Ptr p = find_prototype(type, index);
    if (p.is_none())
        stop(-101, {type, index}, routine);
    return p;
}

Ptr existing_occurrence(std::int32_t type, std::int32_t index, std::string_view routine)
{
    const Ptr p = find_by_key(kAsu, type, asu::Index, index);
    if (p.is_none())
        stop(-101, {type, index}, routine);
    return p;
}

// Put/get message -21 "ILLEGAL VALUE OF <field> = <value>" and the stop.
[[noreturn]] void stop_out_of_range(std::string_view field, std::int32_t value, std::string_view routine)
{
    pg::SPGMSG(-21);
    zantip::MSGTXT(field);
    zantip::MSGINT(value);
    zantip::SYSERR(routine);
}

int asu_data_word(int code, std::string_view routine)
{
    switch (code) {
    // clang-format off
    case 204: return asu::Type;
    case 205: return asu::Index;
    case 311: return asu::Position;
    case 312: return asu::Level;
    case 313: return asu::Origin;
    case 314: return asu::Tag;
    default: pg::stop_illegal_value("LIDATA", code, routine);
        // clang-format on
    }
}

std::int32_t power_of_ten(int exponent)
{
    std::int32_t p = 1;
    while (exponent-- > 0)
        p *= 10;
    return p;
}

}  // namespace

// --- Selection and prototypes -----------------------------------------------------

void pg::GIPSEL(std::int32_t ISUTP, std::int32_t ISUIN, Ptr& pointer, int& IERR)
{
    IERR = 0;
    pointer = find_prototype(ISUTP, ISUIN);
}

void pg::NEWSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& IERR)
{
    IERR = 0;
    State& s = state();
    AdministrationScope admin("NEWSEL");
    if (!find_prototype(ISUTP, ISUIN).is_none())
        stop(-102, {ISUTP, ISUIN}, "NEWSEL");
    const int record = dorvel::NEWDIR(s.unit, s.backup, kSuperelementDirectoryId, IERR);
    if (record == -1) {
        PGERRX(IERR, "NEWSEL");
        return;
    }
    if (record == kAdministrationRecord)
        stop(-105, {record}, "NEWSEL");
    select_directory(record, "NEWSEL");
    NTPALL(IERR);
    select_directory(kAdministrationRecord, "NEWSEL");
    Ptr p;
    if (IERR == 0)
        p = Ptr(dorvel::NEWDAT(number(DataType::Prototype), proto::Size, IERR));
    if (p.is_none()) {
        // Whatever failed, the directory goes again so no superelement is
        // left half made.
        int failed = IERR;
        dorvel::DELDIR(s.unit, s.backup, record, IERR);
        s.coordinate_trees.erase(record);
        PGERRX(IERR, "NEWSEL");
        IERR = failed;
        PGERRX(IERR, "NEWSEL");
        return;
    }
    put_word(kPrototype, p, proto::Type, ISUTP);
    put_word(kPrototype, p, proto::Index, ISUIN);
    put_word(kPrototype, p, proto::Directory, record);
    count_owner(record, 1);
    put_word(kPrototype, p, proto::BoxFlag, 0);
    dorvel::CNGKEY(number(DataType::Prototype), p.value, 1, ISUTP);
    admin.restore();
}

void pg::DELSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& IERR)
{
    IERR = 0;
    State& s = state();
    AdministrationScope admin("DELSEL");
    const Ptr p = existing_prototype(ISUTP, ISUIN, "DELSEL");
    const int record = get_word(kPrototype, p, proto::Directory);
    if (owners_of(record, "DELSEL") > 1) {
        // A directory another superelement names too, which CURSEL reports
        // as damaged: the other keeps it, and only this prototype goes.
        dorvel::DELDAT(number(DataType::Prototype), p.value);
        count_owner(record, -1);
        if (owners_of(record, "DELSEL") == 1)
            dorvel::directory_damage(s.unit, record, 0);
        admin.restore();
        return;
    }
    dorvel::DELDIR(s.unit, s.backup, record, IERR);
    // A directory made later in the same record has trees of its own.
    s.coordinate_trees.erase(record);
    if (s.last_element_tree.directory == record)
        s.last_element_tree = {};
    if (IERR != 0) {
        PGERRX(IERR, "DELSEL");
        return;
    }
    dorvel::DELDAT(number(DataType::Prototype), p.value);
    count_owner(record, -1);
    if (record == s.current_directory) {
        // Nothing of the deleted superelement stays selected.
        s.current_directory = -1;
        s.current_prototype = Ptr::none();
        s.current_auxiliary = Ptr::none();
    }
    admin.restore();
}

void pg::EXSSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& exists, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("EXSSEL");
    exists = find_prototype(ISUTP, ISUIN).is_none() ? 0 : 1;
    admin.restore();
}

void pg::CURSEL(std::int32_t ISUTP, std::int32_t ISUIN, int& IERR)
{
    IERR = 0;
    State& s = state();
    select_directory(kAdministrationRecord, "CURSEL");
    if (ISUTP == -1) {
        s.current_directory = -1;
        s.current_prototype = Ptr::none();
        s.current_auxiliary = Ptr::none();
        return;
    }
    const Ptr p = existing_prototype(ISUTP, ISUIN, "CURSEL");
    const int record = get_word(kPrototype, p, proto::Directory);
    int ierr = 0;
    if (owners_of(record, "CURSEL") > 1) {
        // Its own record cannot tell whose it is: neither superelement
        // naming it is made current, as for a directory failing its check.
        ierr = dorvel::kBadDirectoryCheck;
        dorvel::directory_damage(s.unit, record, ierr);
    } else {
        ierr = pg::make_current(record);
    }
    if (ierr != 0) {
        // A directory the store refuses (damaged or unreadable; it has said
        // so) selects none, so that the rest of the model stays usable.
        select_directory(kAdministrationRecord, "CURSEL");
        s.current_directory = -1;
        s.current_prototype = Ptr::none();
        s.current_auxiliary = Ptr::none();
        IERR = ierr;
        return;
    }
    s.current_directory = record;
    s.current_prototype = p;
    s.current_auxiliary = Ptr::none();
}

void pg::WHCSEL(std::int32_t& ISUTP, std::int32_t& ISUIN, int& IERR)
{
    IERR = 0;
    const Ptr p = state().current_prototype;
    if (p.is_none()) {
        ISUTP = -1;
        ISUIN = -1;
        return;
    }
    AdministrationScope admin("WHCSEL");
    ISUTP = get_word(kPrototype, p, proto::Type);
    ISUIN = get_word(kPrototype, p, proto::Index);
    admin.restore();
}

void pg::CNTSEL(int& superelements, int& actual, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("CNTSEL");
    dorvel::ANTDAT(number(DataType::Prototype), superelements);
    dorvel::ANTDAT(number(DataType::ActualSuperelement), actual);
    admin.restore();
}

void pg::GSELNO(int ISELSQ, std::int32_t& ISUTP, std::int32_t& ISUIN, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("GSELNO");
    std::int32_t key = 0;
    const Ptr p(pg::key_at(number(DataType::Prototype), 1, ISELSQ, key));
    if (p.is_none())
        stop_illegal_value("ISELSQ", ISELSQ, "GSELNO");
    ISUTP = get_word(kPrototype, p, proto::Type);
    ISUIN = get_word(kPrototype, p, proto::Index);
    admin.restore();
}

void pg::GCOSEL(std::int32_t ISUTP, std::int32_t ISUIN, std::span<float, 3> minimum, std::span<float, 3> maximum,
                int& found, int& IERR)
{
    IERR = 0;
    found = 0;
    AdministrationScope admin("GCOSEL");
    const Ptr p = find_prototype(ISUTP, ISUIN);
    if (p.is_none() || instance_length(kPrototype, p) < proto::Size || get_word(kPrototype, p, proto::BoxFlag) != 1) {
        admin.restore();
        return;
    }
    get_reals(kPrototype, p, proto::BoxMax, maximum);
    get_reals(kPrototype, p, proto::BoxMin, minimum);
    found = 1;
    admin.restore();
}

void pg::PCOSEL(std::int32_t ISUTP, std::int32_t ISUIN, int replace, std::span<const float, 3> minimum,
                std::span<const float, 3> maximum, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("PCOSEL");
    const Ptr p = find_prototype(ISUTP, ISUIN);
    if (p.is_none() || instance_length(kPrototype, p) < proto::Size) {
        admin.restore();
        return;
    }
    std::array<float, 3> high = {maximum[0], maximum[1], maximum[2]};
    std::array<float, 3> low = {minimum[0], minimum[1], minimum[2]};
    if (replace != 1 && get_word(kPrototype, p, proto::BoxFlag) == 1) {
        std::array<float, 3> stored_high{}, stored_low{};
        get_reals(kPrototype, p, proto::BoxMax, stored_high);
        get_reals(kPrototype, p, proto::BoxMin, stored_low);
        for (std::size_t i = 0; i < 3; ++i) {
            high[i] = std::max(high[i], stored_high[i]);
            low[i] = std::min(low[i], stored_low[i]);
        }
    }
    put_word(kPrototype, p, proto::BoxFlag, 1);
    put_reals(kPrototype, p, proto::BoxMax, high);
    put_reals(kPrototype, p, proto::BoxMin, low);
    admin.restore();
}

// --- Actual superelements ------------------------------------------------------------

void pg::GIPASI(std::int32_t ISUTP, std::int32_t ISUIN, Ptr& pointer)
{
    pointer = ISUTP == 0 && ISUIN == 1 ? root_node() : find_by_key(kAsu, ISUTP, asu::Index, ISUIN);
}

void pg::NEWASU(std::int32_t PISUTP, std::int32_t ISUTP, std::int32_t& ISUIN, int& IERR)
{
    new_occurrence(PISUTP, ISUTP, ISUIN, 0, IERR, "NEWASU");
}

void pg::NW2ASU(std::int32_t PISUTP, std::int32_t ISUTP, std::int32_t& ISUIN, int index, int& IERR)
{
    new_occurrence(PISUTP, ISUTP, ISUIN, index, IERR, "NW2ASU");
}

void pg::DELASU(std::int32_t ISUTP, std::int32_t ISUIN, int& kept, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("DELASU");
    if (ISUTP == 0)
        stop(-107, {}, "DELASU");
    const Ptr node = existing_occurrence(ISUTP, ISUIN, "DELASU");
    const Unlinked was = unlink(node, "DELASU");
    const Ptr root = root_node();
    Children at_root = children_of(root);

    if (ISUIN == 1 && was.parent != root) {
        // An included prototype occurrence goes back under the root with
        // its subtree.
        if (at_root.last.is_none())
            stop(-108, {root.value}, "DELASU");
        append_child(root, node, at_root);
        kept = 1;
    } else {
        kept = 0;
        if (ISUIN == 1) {
            // A top-level prototype occurrence: the prototype occurrences
            // among its children become top-level, its copies go.
            dorvel::WalkGuard walk = walk_guard(kAsu, "DELASU");
            for (Ptr child = link(node, asu::FirstChild); !child.is_none();) {
                walk.step();
                const Ptr next = link(child, asu::NextSibling);
                if (word_of(child, asu::Index) == 1) {
                    append_child(root, child, at_root);
                    ++at_root.count;
                    at_root.last = child;
                } else {
                    set_link(child, asu::NextSibling, Ptr::none());
                    delete_subtree(child);
                }
                child = next;
            }
            dorvel::DELDAT(number(kAsu), node.value);
        } else {
            delete_subtree(node);
        }
    }
    update_levels(0, was.back);
    admin.restore();
}

void pg::GIPASU(std::int32_t ISUTP, std::int32_t ISUIN, Ptr& IPASU, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("GIPASU");
    GIPASI(ISUTP, ISUIN, IPASU);
    admin.restore();
}

void pg::USEASI(std::int32_t ISUTP, int& count, int& used)
{
    Ptr occurrence;
    count = count_occurrences(ISUTP, occurrence);
    used = count > 1 || (count == 1 && parent_of(occurrence, "USEASU") != root_node()) ? 1 : 0;
}

void pg::USEASU(std::int32_t ISUTP, int& count, int& used, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("USEASU");
    USEASI(ISUTP, count, used);
    admin.restore();
}

void pg::GASUDT(Ptr IPASU, int LIDATA, std::int32_t& value, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("GASUDT");
    value = word_of(IPASU, asu_data_word(LIDATA, "GASUDT"));
    // An occurrence's type is a superelement type (1 to the largest
    // integer) or the root's 0, its number 1 to the largest integer, its
    // position among its parent's children counts from 1 (the root's 0).
    const std::int32_t largest = state().largest_integer;
    if ((LIDATA == 204 && (value < 0 || value > largest)) || (LIDATA == 205 && (value < 1 || value > largest)) ||
        (LIDATA == 311 && value < 0))
        damaged_instances(kAsu, "GASUDT");
    // An occurrence's level is one above the highest of its children's: 1
    // for one without children, more for one with. The assembly tree's
    // print and the walks by level take it as the tree's depth. (The
    // children are not walked here: a loop among them is the walk's to
    // find.)
    if (LIDATA == 312 && (value < 1 || (value == 1) != link(IPASU, asu::FirstChild).is_none()))
        damaged_instances(kAsu, "GASUDT");
    admin.restore();
}

void pg::PASUDT(Ptr IPASU, int LIDATA, std::int32_t value, int& IERR)
{
    IERR = 0;
    if (LIDATA != 313 && LIDATA != 314)
        stop_illegal_value("LIDATA", LIDATA, "PASUDT");
    AdministrationScope admin("PASUDT");
    put_word(kAsu, IPASU, asu_data_word(LIDATA, "PASUDT"), value);
    admin.restore();
}

void pg::GASUIP(Ptr IPASU, int LIP, Ptr& pointer, int& IERR)
{
    IERR = 0;
    if (LIP < 301 || LIP > 303)
        stop_illegal_value("LIP", LIP, "GASUIP");
    AdministrationScope admin("GASUIP");
    pointer = link(IPASU, LIP - 301);
    admin.restore();
}

void pg::GASUTM(Ptr IPASU, std::span<float, 12> matrix, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("GASUTM");
    get_reals(kAsu, IPASU, asu::Matrix, matrix);
    admin.restore();
}

void pg::PASUTM(Ptr IPASU, std::span<const float, 12> matrix, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("PASUTM");
    put_reals(kAsu, IPASU, asu::Matrix, matrix);
    admin.restore();
}

void pg::GASUTG(Ptr IPASU, int ITAGNO, int& digit, int& IERR)
{
    IERR = 0;
    if (ITAGNO < 1 || ITAGNO > 4)
        stop_out_of_range("ITAGNO", ITAGNO, "GASUTG");
    AdministrationScope admin("GASUTG");
    digit = word_of(IPASU, asu::Tag) / power_of_ten(ITAGNO - 1) % 10;
    admin.restore();
}

void pg::PASUTG(Ptr IPASU, int ITAGNO, int ITAGA, int& IERR)
{
    IERR = 0;
    if (ITAGNO < 1 || ITAGNO > 4)
        stop_out_of_range("ITAGNO", ITAGNO, "PASUTG");
    if (ITAGA < 0 || ITAGA > 9)
        stop_out_of_range("ITAGA", ITAGA, "PASUTG");
    AdministrationScope admin("PASUTG");
    const std::int32_t unit = power_of_ten(ITAGNO - 1);
    const std::int32_t tag = word_of(IPASU, asu::Tag);
    put_word(kAsu, IPASU, asu::Tag, tag + (ITAGA - tag / unit % 10) * unit);
    admin.restore();
}

void pg::PREASU(Ptr IPASU, Ptr& next, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("PREASU");
    next = preorder_next(IPASU);
    admin.restore();
}

void pg::SPRASU(Ptr IPASU, Ptr& next, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("SPRASU");
    next = preorder_skip(IPASU);
    admin.restore();
}

void pg::PARASI(Ptr IPASU, Ptr& parent) { parent = parent_of(IPASU, "PARASU"); }

void pg::PARASU(Ptr IPASU, Ptr& parent, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("PARASU");
    PARASI(IPASU, parent);
    admin.restore();
}

void pg::REFASU(int direction, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t ISUTPF, std::int32_t& ISUINF,
                std::int32_t& instance, int& IERR)
{
    IERR = 0;
    AdministrationScope admin("REFASU");
    const Ptr prototype = find_by_key(kAsu, ISUTP, asu::Index, 1);
    if (prototype.is_none())
        stop(-110, {ISUTP, 1}, "REFASU");
    const Ptr occurrence = find_by_key(kAsu, ISUTP, asu::Index, ISUIN);
    if (occurrence.is_none())
        stop(-110, {ISUTP, ISUIN}, "REFASU");

    // Direction not 0 maps an instance inside the prototype occurrence's
    // subtree to the one inside the occurrence's, direction 0 back.
    const bool forward = direction != 0;
    const std::int32_t given = forward ? ISUINF : instance;
    std::int32_t& result = forward ? instance : ISUINF;
    if (ISUTPF == ISUTP) {
        if (forward && given == 1)
            result = ISUIN;
        else if (!forward && given == ISUIN)
            result = 1;
        else
            stop(-111, {ISUTPF, given}, "REFASU");
        return;
    }
    const Ptr given_top = forward ? prototype : occurrence;
    const Ptr other_top = forward ? occurrence : prototype;
    const Ptr given_end = preorder_skip(given_top);
    const Ptr other_end = preorder_skip(other_top);
    Ptr mine = link(given_top, asu::FirstChild);
    Ptr theirs = link(other_top, asu::FirstChild);
    dorvel::WalkGuard walk = walk_guard(kAsu, "REFASU");
    for (;; mine = preorder_next(mine), theirs = preorder_next(theirs)) {
        walk.step();
        if (mine.is_none() || mine == given_end)
            stop(-110, {ISUTPF, given}, "REFASU");
        if (theirs.is_none() || theirs == other_end)
            stop(-108, {other_top.value}, "REFASU");
        if (word_of(mine, asu::Type) == ISUTPF && word_of(mine, asu::Index) == given)
            break;
    }
    if (word_of(theirs, asu::Type) != ISUTPF)
        stop(-108, {theirs.value}, "REFASU");
    result = word_of(theirs, asu::Index);
    admin.restore();
}

void pg::UPDASU(int mode, Ptr IPASU)
{
    AdministrationScope admin("UPDASU");
    update_levels(mode, IPASU);
    admin.restore();
}
