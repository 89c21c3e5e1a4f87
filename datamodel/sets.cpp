// Sets (170) of the current superelement and their set operations.
//
// A set keeps one member group per data-type and superelement in a group
// list, a virtual array of nine entries per group (group c at indices
// 9c-8 .. 9c):
//
//   entry  content
//   1      data-type of the members
//   2, 3   ISUTP and ISUIN of their superelement
//   4      count: members of an explicit group, exclusions of a complement one
//   5      representation: 0 complement group, else explicit (-1 when made)
//   6      group number: one more than the set's highest when made
//   7      root of the member B-tree (171), keyed by the member's pointer
//   8      root of a member virtual array, read but never made here
//   9      not used
//
// A complement group holds every live instance of its data-type in its
// superelement except the entries of its tree. Members are read and written
// while the set is open in one of three slots; while it is open its group
// list is an open virtual array and set words 1 and 2 on file may be stale.

#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <exception>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using pg::DataType;
using pg::OpenSet;
using pg::Ptr;
namespace st = pg::layout::set;

constexpr DataType kSetType = DataType::Set;
constexpr DataType kMembers = DataType::SetMemberBtree;

// Entries of a group, counted from 1.
constexpr int kType = 1, kSuperType = 2, kSuperIndex = 3, kCount = 4, kRepresentation = 5, kNumber = 6, kTree = 7,
              kArray = 8, kGroupEntries = 9;

int entry_index(int group, int entry) { return kGroupEntries * (group - 1) + entry; }

void report(std::string_view text)
{
    zantip::MSGPUT(text);
    zantip::MSGUSE(-1);
}

std::int32_t set_word(Ptr set, int word) { return pg::View(kSetType, set).geti(word); }

void check_set(Ptr set, std::string_view routine)
{
    if (pg::View(kSetType, set).length() < 0) {
        pg::SPGMSG(-10);
        zantip::SYSERR(routine);
    }
}

// --- The group list -----------------------------------------------------------

std::int32_t entry(const OpenSet& s, int group, int e)
{
    std::int32_t value = 0;
    pg::GEIARR(s.groups_slot, entry_index(group, e), value);
    return value;
}

void put_entry(OpenSet& s, int group, int e, std::int32_t value)
{
    int ierr = 0;
    pg::PUIARR(s.groups_slot, entry_index(group, e), value, ierr);
    pg::PGERRX(ierr, "PUIARR");
    if (group == s.current)
        s.group[static_cast<std::size_t>(e - 1)] = value;
}

std::int32_t current(const OpenSet& s, int e) { return s.group[static_cast<std::size_t>(e - 1)]; }

bool matches(const OpenSet& s, int group, std::int32_t type, std::int32_t super_type, std::int32_t super_index)
{
    return entry(s, group, kType) == type && (super_type == -1 || (entry(s, group, kSuperType) == super_type &&
                                                                   entry(s, group, kSuperIndex) == super_index));
}

// A complement group without exclusions: every instance.
bool holds_all(const OpenSet& s, int group)
{
    return group != 0 && entry(s, group, kRepresentation) == 0 && entry(s, group, kCount) == 0;
}

int group_of(const OpenSet& s, std::int32_t type, std::int32_t super_type, std::int32_t super_index)
{
    for (int c = 1; c <= s.group_count; ++c)
        if (matches(s, c, type, super_type, super_index))
            return c;
    return 0;
}

bool has_type(const OpenSet& s, std::int32_t type) { return group_of(s, type, -1, 0) != 0; }

// --- Slots --------------------------------------------------------------------

OpenSet* SLTFND(Ptr set)
{
    for (OpenSet& s : pg::state().open_sets)
        if (s.set == set)
            return &s;
    return nullptr;
}

OpenSet* free_slot() { return SLTFND(Ptr::none()); }

// Closes the current group's member array and keeps its root in the group.
void close_member_array(OpenSet& s)
{
    if (s.members_slot == 0)
        return;
    Ptr root;
    int ierr = 0;
    pg::RELARR(root, s.members_slot, ierr);
    s.members_slot = 0;
    put_entry(s, s.current, kArray, root.value);
}

void SLTLOD(OpenSet& s)
{
    s.group_count = set_word(s.set, st::GroupCount);
    const Ptr list(set_word(s.set, st::Groups));
    if (s.group_count < 0 || (s.group_count > 0 && list.is_none()))
        pg::damaged_instances(kSetType, "SLTLOD");
    int ierr = 0;
    pg::FIXARR(-1, list, s.groups_slot, ierr);
    // Each group's members are of a data-type groups are made of, and
    // counted: a group of another type would be passed over by every
    // look-up, and WRITE, which writes a set's nodes and elements, would
    // leave it out.
    for (int c = 1; c <= s.group_count; ++c)
        if (!pg::set_member_type(entry(s, c, kType)) || entry(s, c, kCount) < 0)
            pg::damaged_instances(kSetType, "SLTLOD");
}

void SLTOPN(OpenSet& s, Ptr set)
{
    s = OpenSet{};
    s.set = set;
    SLTLOD(s);
}

void SLTGRP(OpenSet& s, int group)
{
    close_member_array(s);
    for (int e = 1; e <= kGroupEntries; ++e)
        s.group[static_cast<std::size_t>(e - 1)] = entry(s, group, e);
    s.current = group;
    s.position = 1;
    s.last_key = 1;
    s.member = Ptr::none();
    const Ptr array(current(s, kArray));
    if (!array.is_none()) {
        int ierr = 0;
        pg::FIXARR(-1, array, s.members_slot, ierr);
    }
}

void no_current_group(OpenSet& s)
{
    close_member_array(s);
    s.current = 0;
    s.group = {-1, -1, -1, 0, -1, 0, -1, -1, 0};
}

void SLTCLS(OpenSet& s)
{
    close_member_array(s);
    Ptr root;
    int ierr = 0;
    pg::RELARR(root, s.groups_slot, ierr);
    pg::View(kSetType, s.set).puti(st::Groups, root.value);
    pg::View(kSetType, s.set).puti(st::GroupCount, s.group_count);
    s = OpenSet{};
}

// The set's slot for a routine that needs it open: an open set's own slot,
// or a free one for the routine's duration ("TOO MANY OPEN SETS" when there
// is none). Nothing is closed while a stop unwinds.
class SetAccess {
public:
    explicit SetAccess(Ptr set) : uncaught_(std::uncaught_exceptions())
    {
        if (set.is_none()) {
            report("CANNOT OPEN NONE-SET");
            return;
        }
        slot_ = SLTFND(set);
        if (slot_ != nullptr)
            return;
        slot_ = free_slot();
        if (slot_ == nullptr) {
            report("TOO MANY OPEN SETS");
            return;
        }
        SLTOPN(*slot_, set);
        opened_ = true;
    }
    ~SetAccess() noexcept(false)
    {
        if (opened_ && std::uncaught_exceptions() == uncaught_)
            SLTCLS(*slot_);
    }
    SetAccess(const SetAccess&) = delete;
    SetAccess& operator=(const SetAccess&) = delete;

    explicit operator bool() const { return slot_ != nullptr; }
    OpenSet& operator*() const { return *slot_; }

private:
    OpenSet* slot_ = nullptr;
    bool opened_ = false;
    int uncaught_;
};

// The open set's slot, or "SET NOT OPEN".
OpenSet* open_slot(Ptr set)
{
    OpenSet* s = set.is_none() ? nullptr : SLTFND(set);
    if (s == nullptr)
        report("SET NOT OPEN");
    return s;
}

// --- Groups ---------------------------------------------------------------------

// Makes the group of (type, superelement) current: the current one when it
// matches, else the first that does (any superelement for ISUTP -1); 0 for
// none.
int find_group(OpenSet& s, std::int32_t type, std::int32_t super_type, std::int32_t super_index)
{
    if (s.current != 0 && current(s, kType) == type && current(s, kSuperType) == super_type &&
        current(s, kSuperIndex) == super_index)
        return s.current;
    const int c = group_of(s, type, super_type, super_index);
    if (c != 0)
        SLTGRP(s, c);
    return c;
}

void declare_group(OpenSet& s, std::int32_t super_type, std::int32_t super_index, std::int32_t type)
{
    std::int32_t highest = 0;
    for (int c = 1; c <= s.group_count; ++c) {
        if (entry(s, c, kType) == type && entry(s, c, kSuperType) == super_type &&
            entry(s, c, kSuperIndex) == super_index) {
            report("TYPES TWICE IN ITYPS");
            return;
        }
        highest = std::max(highest, entry(s, c, kNumber));
    }
    const int c = s.group_count + 1;
    const std::array<std::int32_t, 8> entries = {type, super_type, super_index, 0, -1, highest + 1, -1, -1};
    for (int e = 1; e <= 8; ++e)
        put_entry(s, c, e, entries[static_cast<std::size_t>(e - 1)]);
    s.group_count = c;
}

// Finds the group; a data-type declared only for other superelements gets
// the group declared first. 0 when the set lacks the data-type.
int find_or_declare(OpenSet& s, std::int32_t type, std::int32_t super_type, std::int32_t super_index)
{
    int c = find_group(s, type, super_type, super_index);
    if (c == 0 && super_type != -1 && has_type(s, type)) {
        declare_group(s, super_type, super_index, type);
        c = find_group(s, type, super_type, super_index);
    }
    return c;
}

// NEWMBT: a fresh, empty member tree for the current group.
void new_member_tree(OpenSet& s)
{
    const Ptr old(current(s, kTree));
    if (!old.is_none())
        pg::KILBTR(kMembers, old);
    Ptr root;
    pg::NEWBTR(kMembers, root, 1, 0, 0);
    put_entry(s, s.current, kTree, root.value);
}

// CLRMBT and the member array: the current group holds nothing of its own.
void drop_members(OpenSet& s)
{
    const Ptr tree(current(s, kTree));
    if (!tree.is_none())
        pg::KILBTR(kMembers, tree);
    put_entry(s, s.current, kTree, Ptr::none().value);
    close_member_array(s);
    pg::DELVAR(Ptr(current(s, kArray)));
    put_entry(s, s.current, kArray, Ptr::none().value);
    put_entry(s, s.current, kCount, 0);
}

bool enter(OpenSet& s, Ptr member)
{
    if (Ptr(current(s, kTree)).is_none())
        return false;  // no tree could be made: the directory is full
    const std::array<std::int32_t, 1> key = {member.value};
    int entered = 0;
    pg::PNWBTR(kMembers, Ptr(current(s, kTree)), key, {}, {}, entered);
    return entered != 0;
}

bool take_out(OpenSet& s, Ptr member)
{
    const std::array<std::int32_t, 1> key = {member.value};
    int removed = 0;
    pg::RMVBTR(kMembers, Ptr(current(s, kTree)), key, 0, removed);
    return removed != 0;
}

void add_member(OpenSet& s, std::int32_t super_type, std::int32_t super_index, std::int32_t type, Ptr member)
{
    if (find_or_declare(s, type, super_type, super_index) == 0)
        return;
    const std::int32_t count = current(s, kCount);
    if (current(s, kRepresentation) != 0) {
        if (count == 0)
            new_member_tree(s);
        if (enter(s, member))
            put_entry(s, s.current, kCount, count + 1);
    } else if (count > 0 && take_out(s, member)) {
        put_entry(s, s.current, kCount, count - 1);
    }
}

// RMBSET: the body of DMBSET.
void RMBSET(OpenSet& s, std::int32_t super_type, std::int32_t super_index, std::int32_t type, Ptr member)
{
    if (find_group(s, type, super_type, super_index) == 0)
        return;
    const std::int32_t count = current(s, kCount);
    if (current(s, kRepresentation) != 0) {
        if (count > 0 && take_out(s, member))
            put_entry(s, s.current, kCount, count - 1);
    } else {
        if (count == 0)
            new_member_tree(s);
        if (enter(s, member))
            put_entry(s, s.current, kCount, count + 1);
    }
}

// SETALL: the group becomes a complement group without exclusions.
void SETALL(OpenSet& s, std::int32_t super_type, std::int32_t super_index, std::int32_t type)
{
    if (find_or_declare(s, type, super_type, super_index) == 0)
        return;
    drop_members(s);
    put_entry(s, s.current, kRepresentation, 0);
}

// SETNON: the group becomes an empty explicit group.
void SETNON(OpenSet& s, std::int32_t super_type, std::int32_t super_index, std::int32_t type)
{
    if (find_group(s, type, super_type, super_index) == 0)
        return;
    drop_members(s);
    put_entry(s, s.current, kRepresentation, -1);
}

// --- Reading members ----------------------------------------------------------------

struct Selection {
    int directory;
    Ptr prototype;
    Ptr auxiliary;
};

// The next live instance of a complement group's data-type in its
// superelement, in address order. The walk runs in the group's
// superelement and then gives the caller's selection back; a group of a
// superelement that is not in the model (the application's sets name their
// own superelement as 0, 0) is walked in the current directory.
Ptr next_instance(const OpenSet& s, Ptr after)
{
    pg::State& state = pg::state();
    const Selection saved = {state.current_directory, state.current_prototype, state.current_auxiliary};
    int exists = 0, ierr = 0;
    pg::EXSSEL(current(s, kSuperType), current(s, kSuperIndex), exists, ierr);
    if (exists != 0) {
        pg::CURSEL(current(s, kSuperType), current(s, kSuperIndex), ierr);
        if (ierr != 0)
            zantip::SYSERR("GMBSET");  // never walked in another superelement
    }
    const Ptr next(dorvel::GPTNXT(current(s, kType), after.is_none() ? 1 : after.value));
    if (exists != 0) {
        pg::PGERRX(pg::make_current(saved.directory == -1 ? pg::kAdministrationRecord : saved.directory), "GMBSET");
        state.current_directory = saved.directory;
        state.current_prototype = saved.prototype;
        state.current_auxiliary = saved.auxiliary;
    }
    return next;
}

bool excluded(const OpenSet& s, Ptr instance)
{
    if (current(s, kCount) == 0)
        return false;
    const std::array<std::int32_t, 1> key = {instance.value};
    std::int32_t sequence = 0;
    int found = 0;
    pg::GETBTR(kMembers, Ptr(current(s, kTree)), key, sequence, {}, {}, found);
    return found != 0;
}

// The next member of the current group, the no-pointer value at its end.
Ptr next_member(OpenSet& s)
{
    if (s.current == 0)
        return Ptr::none();
    if (current(s, kRepresentation) == 0) {
        // A walk that reached the end stays there.
        if (s.position < 1)
            return Ptr::none();
        do
            s.member = next_instance(s, s.member);
        while (!s.member.is_none() && excluded(s, s.member));
        if (s.member.is_none())
            s.position = 0;
        return s.member;
    }
    if (s.position > current(s, kCount))
        return Ptr::none();
    if (s.members_slot != 0) {
        // An explicit group counts its members: an index of the array that
        // holds none before the count is damage, or the set would be
        // written or printed without the members after it.
        Ptr member;
        pg::GEPARR(s.members_slot, s.position++, member);
        if (member.is_none())
            pg::damaged_instances(pg::DataType::VirtualArrayPage, "GMBSET");
        return member;
    }
    const std::array<std::int32_t, 1> key = {s.last_key};
    std::array<std::int32_t, 1> next{};
    std::int32_t sequence = 0;
    int found = 0;
    pg::NXTBTR(kMembers, Ptr(current(s, kTree)), key, sequence, next, found);
    if (found == 0) {
        // An explicit group counts its members: a tree that ends before
        // the count lost members to damage, and the set would be written
        // or printed without them.
        if (s.position <= current(s, kCount))
            pg::damaged_instances(kMembers, "GMBSET");
        return Ptr::none();
    }
    s.last_key = next[0];
    ++s.position;
    return Ptr(next[0]);
}

// Every member of group c, in ascending order.
std::vector<std::int32_t> members_of(OpenSet& s, int group)
{
    std::vector<std::int32_t> out;
    SLTGRP(s, group);
    for (Ptr m = next_member(s); !m.is_none(); m = next_member(s))
        out.push_back(m.value);
    std::sort(out.begin(), out.end());
    return out;
}

struct GroupId {
    std::int32_t type, super_type, super_index;
};

GroupId id_of(const OpenSet& s, int group)
{
    return {entry(s, group, kType), entry(s, group, kSuperType), entry(s, group, kSuperIndex)};
}

std::vector<std::int32_t> types_of(const OpenSet& s)
{
    std::vector<std::int32_t> types;
    for (int c = 1; c <= s.group_count; ++c)
        types.push_back(entry(s, c, kType));
    return types;
}

bool contains(const std::vector<std::int32_t>& values, std::int32_t value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Runs a set operation on two sets, each opened for the while when it is
// not open already; the second is closed first.
template <typename Operation>
void on_both(Ptr a, Ptr b, Operation operation)
{
    SetAccess first{a};
    if (!first)
        return;
    SetAccess second{b};
    if (!second)
        return;
    operation(*first, *second);
}

}  // namespace

// --- Sets --------------------------------------------------------------------------

void pg::NEWSET(Ptr& set, int& IERR)
{
    IERR = 0;
    set = Ptr(dorvel::NEWDAT(number(kSetType), st::Size, IERR));
    if (set.is_none() || IERR != 0) {
        PGERRX(IERR, "NEWSET");
        return;
    }
    check_set(set, "NEWSET");
    pg::View(kSetType, set).puti(st::Name, Ptr::none().value);
    pg::View(kSetType, set).puti(st::Groups, Ptr::none().value);
}

void pg::GNXSET(Ptr& set) { set = Ptr(dorvel::GPTNXT(number(kSetType), set.is_none() ? 1 : set.value)); }

void pg::GSETTP(Ptr set, std::int32_t& word) { word = set_word(set, st::Class); }

void pg::OPNSET(Ptr set)
{
    if (set.is_none()) {
        report("CANNOT OPEN NONE-SET");
        return;
    }
    if (SLTFND(set) != nullptr) {
        report("SET ALREADY OPENED");
        return;
    }
    OpenSet* s = free_slot();
    if (s == nullptr) {
        report("TOO MANY OPENED SETS");
        return;
    }
    SLTOPN(*s, set);
}

void pg::CLSSET(Ptr set)
{
    if (OpenSet* s = open_slot(set))
        SLTCLS(*s);
}

void pg::PTYSET(Ptr set, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t type)
{
    if (SetAccess s{set})
        declare_group(*s, ISUTP, ISUIN, type);
}

void pg::PMBSET(Ptr set, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t type, Ptr member)
{
    if (SetAccess s{set})
        add_member(*s, ISUTP, ISUIN, type, member);
}

void pg::DMBSET(Ptr set, std::int32_t ISUTP, std::int32_t ISUIN, std::int32_t type, Ptr member)
{
    if (SetAccess s{set})
        RMBSET(*s, ISUTP, ISUIN, type, member);
}

void pg::RSTSET(Ptr set, std::int32_t type)
{
    OpenSet* s = open_slot(set);
    if (s == nullptr)
        return;
    for (int c = 1; c <= s->group_count; ++c) {
        if (entry(*s, c, kType) == type) {
            SLTGRP(*s, c);
            return;
        }
    }
    no_current_group(*s);
}

void pg::GMBSET(Ptr set, std::int32_t& ISUTP, std::int32_t& ISUIN, std::int32_t& type, Ptr& member)
{
    member = Ptr::none();
    OpenSet* s = open_slot(set);
    if (s == nullptr) {
        ISUTP = ISUIN = type = -1;
        return;
    }
    if (s->current == 0) {
        ISUTP = ISUIN = -1;
        type = 0;
        return;
    }
    member = next_member(*s);
    ISUTP = current(*s, kSuperType);
    ISUIN = current(*s, kSuperIndex);
    type = current(*s, kType);
}

void pg::UNISET(Ptr a, Ptr b)
{
    on_both(a, b, [](OpenSet& to, OpenSet& from) {
        // The first set's data-types in the order they first occur, each
        // with the second set's groups of it in theirs: groups the union
        // adds are appended in that order. Data-types that only the second
        // set has stay out of the first.
        std::vector<std::int32_t> types;
        for (std::int32_t type : types_of(to))
            if (!contains(types, type))
                types.push_back(type);
        const int groups = from.group_count;
        for (std::int32_t type : types) {
            for (int c = 1; c <= groups; ++c) {
                const GroupId g = id_of(from, c);
                if (g.type != type)
                    continue;
                if (holds_all(from, c)) {
                    SETALL(to, g.super_type, g.super_index, g.type);
                    continue;
                }
                if (group_of(to, g.type, g.super_type, g.super_index) == 0)
                    declare_group(to, g.super_type, g.super_index, g.type);
                for (std::int32_t m : members_of(from, c))
                    add_member(to, g.super_type, g.super_index, g.type, Ptr(m));
            }
        }
    });
}

void pg::DIFSET(Ptr a, Ptr b)
{
    on_both(a, b, [](OpenSet& to, OpenSet& from) {
        const int groups = from.group_count;
        for (int c = 1; c <= groups; ++c) {
            const GroupId g = id_of(from, c);
            if (group_of(to, g.type, g.super_type, g.super_index) == 0)
                continue;
            if (holds_all(from, c)) {
                SETNON(to, g.super_type, g.super_index, g.type);
                continue;
            }
            for (std::int32_t m : members_of(from, c))
                RMBSET(to, g.super_type, g.super_index, g.type, Ptr(m));
        }
    });
}

void pg::INTSET(Ptr a, Ptr b, int keep)
{
    on_both(a, b, [keep](OpenSet& to, OpenSet& from) {
        const int groups = to.group_count;
        for (int c = 1; c <= groups; ++c) {
            const GroupId g = id_of(to, c);
            const int other = group_of(from, g.type, g.super_type, g.super_index);
            if (holds_all(from, other))
                continue;
            const std::vector<std::int32_t> theirs = other == 0 ? std::vector<std::int32_t>{} : members_of(from, other);
            if (holds_all(to, c)) {
                if (keep != 0)
                    continue;
                SETNON(to, g.super_type, g.super_index, g.type);
                for (std::int32_t m : theirs)
                    add_member(to, g.super_type, g.super_index, g.type, Ptr(m));
                continue;
            }
            const std::vector<std::int32_t> mine = members_of(to, c);
            std::vector<std::int32_t> common;
            std::set_intersection(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(common));
            // The group becomes the explicit group of the common members.
            SLTGRP(to, c);
            drop_members(to);
            put_entry(to, c, kRepresentation, -1);
            if (common.empty())
                continue;
            new_member_tree(to);
            for (std::int32_t m : common)
                enter(to, Ptr(m));
            put_entry(to, c, kCount, static_cast<std::int32_t>(common.size()));
        }
    });
}

void pg::DMDEL(Ptr& set)
{
    if (set.is_none())
        return;
    check_set(set, "DMDEL");
    if (OpenSet* s = SLTFND(set))
        SLTCLS(*s);
    const Ptr name(set_word(set, st::Name));
    const Ptr list(set_word(set, st::Groups));
    const int groups = set_word(set, st::GroupCount);
    if (groups > 0 && list.is_none())
        zantip::SYSERR("DMDEL");
    if (!list.is_none()) {
        OpenSet s;
        s.set = set;
        s.group_count = groups;
        int ierr = 0;
        FIXARR(-1, list, s.groups_slot, ierr);
        for (int c = 1; c <= groups; ++c) {
            const Ptr tree(entry(s, c, kTree));
            if (!tree.is_none())
                KILBTR(kMembers, tree);
            DELVAR(Ptr(entry(s, c, kArray)));
        }
        DELARR(s.groups_slot, ierr);
    }
    // The temporary sets of the set commands have no name.
    if (!name.is_none())
        DELNAM(name);
    dorvel::DELDAT(number(kSetType), set.value);
    set = Ptr::none();
}

void pg::DELVAR(Ptr root)
{
    if (root.is_none())
        return;
    int slot = 0, ierr = 0;
    FIXARR(-1, root, slot, ierr);
    DELARR(slot, ierr);
}
