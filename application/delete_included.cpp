// DELETE INCLUDED (DINCMD, DINCLD), NAME (NAMCMD) and the removal of a node
// from the sets of the current superelement (RMNSET).
//
// An occurrence is deleted with everything its inclusion brought: the loads
// on its superelement element, the element, the identifications its
// first-level occurrences gave to assembly nodes, the nodes left without
// any (with their boundary conditions and set memberships), the locations
// that lead through it, and the occurrence with its subtree. A node that
// would go while it still carries node loads, linear dependencies or
// inequalities refuses the whole deletion, so nothing is left pointing at a
// deleted node.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using application::detail::message_with_integers;
namespace msg = application::msg;
namespace prompt = application::prompt;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
using application::detail::geti;
namespace setting = application::setting;

constexpr int kNameRoom = 8;
constexpr std::int32_t kLocationKind = pg::number(pg::DataType::IncludedLocation);
constexpr std::array<int, 4> kNodeLoadKinds = {2, 3, 5, 6};

// The occurrences of level 1 in the subtree of (type, index), as (type,
// index) pairs.
std::set<std::pair<std::int32_t, std::int32_t>> first_level_below(std::int32_t type, std::int32_t index, int& ierr)
{
    std::set<std::pair<std::int32_t, std::int32_t>> found;
    pg::Ptr occurrence;
    pg::GIPASU(type, index, occurrence, ierr);
    if (ierr != 0 || occurrence.is_none())
        return found;
    pg::Ptr end;
    pg::SPRASU(occurrence, end, ierr);
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "DINCLD");
    for (pg::Ptr at = occurrence; ierr == 0 && !at.is_none() && at != end;) {
        walk.step();
        std::int32_t level = 0;
        std::int32_t t = 0;
        std::int32_t i = 0;
        pg::GASUDT(at, 312, level, ierr);
        pg::GASUDT(at, 204, t, ierr);
        pg::GASUDT(at, 205, i, ierr);
        if (level == 1)
            found.insert({t, i});
        pg::Ptr next;
        pg::PREASU(at, next, ierr);
        at = next;
    }
    return found;
}

// The identification entries of a node.
std::vector<pg::Ptr> entries_of(pg::Ptr node)
{
    std::vector<pg::Ptr> entries;
    pg::Ptr entry;
    pg::GNODIP(node, 0, pg::lip::FirstEntry, entry);
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodePermutationTree, "DINCLD");
    while (!entry.is_none()) {
        walk.step();
        entries.push_back(entry);
        pg::Ptr next;
        pg::GNPTIP(entry, pg::lip::PermutationNext, next);
        entry = next;
    }
    return entries;
}

bool carries_loads(pg::Ptr node)
{
    return std::any_of(kNodeLoadKinds.begin(), kNodeLoadKinds.end(), [node](int kind) {
        pg::Ptr head;
        pg::GNODIP(node, 0, pg::lip::load_head(kind), head);
        return !head.is_none();
    });
}

bool carries_dependencies(pg::Ptr node)
{
    pg::Ptr condition;
    pg::GNODIP(node, 0, pg::lip::Boundary, condition);
    if (condition.is_none())
        return false;
    std::int32_t number = 0;
    pg::Bndcod codes{};
    pg::Ptr chain;
    pg::GBNDIP(condition, number, codes, chain);
    return !chain.is_none() || std::any_of(codes.begin(), codes.end(), [](std::int32_t c) { return c > 100; });
}

// The nodes that are first or second node of an inequality.
std::set<pg::Ptr> nodes_in_inequalities()
{
    std::set<pg::Ptr> nodes;
    pg::Ptr inequality;
    for (pg::GFSIEQ(inequality); !inequality.is_none();) {
        pg::Ptr first;
        pg::Ptr second;
        std::array<float, 42> values{};
        std::array<std::int32_t, 42> codes{};
        int ierr = 0;
        pg::GIEQIP(inequality, first, second, values, codes, ierr);
        nodes.insert(first);
        nodes.insert(second);
        pg::Ptr next;
        pg::GNXIEQ(inequality, next);
        inequality = next;
    }
    return nodes;
}

// Message 318 for loads; the same form for the other data that would be
// left on a deleted node.
void refuse(std::int32_t type, std::int32_t index, std::string_view what)
{
    if (what == "LOADS") {
        application::QBXMSG(application::msg::kIncludedCannotBeDeleted);
    } else {
        zantip::MSGPUT("SUPER ELEMENT TYPE:     $$$$$$$$");
        zantip::MSGPUT("SUPER ELEMENT INDEX:    $$$$$$$$");
        zantip::MSGPUT("CANNOT BE DELETED BEFORE " + std::string(what) + " ARE DELETED");
    }
    zantip::MSGINT(type);
    zantip::MSGINT(index);
    zantip::MSGUSE(-1);
}

}  // namespace

void application::RMNSET(pg::Ptr node, int& ierr)
{
    ierr = 0;
    pg::Ptr emptied;
    pg::Ptr set;
    for (pg::GNXSET(set); !set.is_none(); pg::GNXSET(set)) {
        pg::OPNSET(set);
        pg::RSTSET(set, pg::number(pg::DataType::Node));
        bool left = false;
        bool found = false;
        std::int32_t group_type = 0;
        std::int32_t group_index = 0;
        for (;;) {
            std::int32_t type = 0;
            std::int32_t index = 0;
            std::int32_t data_type = 0;
            pg::Ptr member;
            pg::GMBSET(set, type, index, data_type, member);
            if (member.is_none())
                break;
            if (member == node) {
                found = true;
                group_type = type;
                group_index = index;
            } else {
                left = true;
            }
        }
        if (found)
            pg::DMBSET(set, group_type, group_index, pg::number(pg::DataType::Node), node);
        pg::CLSSET(set);
        if (found && !left && emptied.is_none())
            emptied = set;
    }
    if (!emptied.is_none()) {
        std::string name(64, ' ');
        int n = 64;
        pg::DMGNAM(emptied, name, n);
        if (n > 0)
            graphics().DELLST("SET", name.substr(0, static_cast<std::size_t>(n)));
        pg::DMDEL(emptied);
    }
}

void application::DINCLD(std::int32_t type, std::int32_t index, int& ierr)
{
    ierr = 0;
    pg::Ptr element;
    pg::GIPELS(type, index, element);
    if (element.is_none())
        return;
    const auto below = first_level_below(type, index, ierr);
    if (ierr != 0)
        return;

    // The nodes that lose every identification, found before anything is
    // changed so that a refusal changes nothing.
    std::int32_t count = 0;
    pg::GELIDT(element, pg::lidata::NodeCount, count);
    std::vector<pg::Ptr> element_nodes;
    for (int k = 1; k <= count; ++k) {
        pg::Ptr node;
        pg::GELIP(element, k, pg::lip::Node, node);
        element_nodes.push_back(node);
    }
    std::vector<pg::Ptr> doomed;
    const auto goes = [&below](pg::Ptr entry) {
        pg::Nodext id{};
        pg::GNPTKY(entry, id);
        return below.contains({id[0], id[1]});
    };
    for (pg::Ptr node : element_nodes) {
        if (node.is_none() || std::find(doomed.begin(), doomed.end(), node) != doomed.end())
            continue;
        const std::vector<pg::Ptr> ids = entries_of(node);
        if (std::all_of(ids.begin(), ids.end(), goes))
            doomed.push_back(node);
    }
    const std::set<pg::Ptr> unequal = nodes_in_inequalities();
    for (pg::Ptr node : doomed) {
        const char* what = carries_loads(node)          ? "LOADS"
                           : carries_dependencies(node) ? "LINEAR DEPENDENCIES"
                           : unequal.contains(node)     ? "INEQUALITIES"
                                                        : nullptr;
        if (what != nullptr) {
            refuse(type, index, what);
            ierr = application::kDeleteRefused;
            return;
        }
    }

    // Loads on the superelement element; each next head and entry is taken
    // before the current one can go.
    pg::Ptr head;
    pg::GELIP(element, 0, pg::lip::load_head(9), head);
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LoadHead, "DINCLD");
    while (!head.is_none()) {
        walk.step();
        pg::Ptr next_head;
        pg::GLHDIP(head, pg::lip::OlderOnObject, next_head);
        if (!application::detail::delete_load_entries(head))
            zantip::SYSERR("DINCLD");
        head = next_head;
    }

    // The identifications of the deleted first-level occurrences.
    for (pg::Ptr node : element_nodes) {
        if (node.is_none() || std::find(doomed.begin(), doomed.end(), node) != doomed.end())
            continue;
        for (pg::Ptr entry : entries_of(node)) {
            if (!goes(entry))
                continue;
            pg::DELNPT(entry, ierr);
            if (ierr != 0)
                return;
        }
    }
    pg::DELEL(element, ierr);
    if (ierr != 0)
        zantip::SYSERR("DINCLD");
    for (pg::Ptr node : doomed) {
        RMNSET(node, ierr);
        if (ierr != 0)
            return;
        pg::Ptr condition;
        pg::GNODIP(node, 0, pg::lip::Boundary, condition);
        if (!condition.is_none()) {
            pg::DELBND(condition);
            pg::PNODIP(node, 0, pg::lip::Boundary, pg::Ptr::none());
        }
        pg::DELNOD(node, ierr);
        if (ierr != 0)
            return;
    }

    // The locations that lead through the deleted occurrence.
    pg::Ptr location;
    for (pg::GFSSOC(location); !location.is_none();) {
        pg::Ptr next;
        pg::GNXSOC(location, next);
        std::array<std::int32_t, 3> triple{};
        pg::GSUSOC(location, 1, triple);
        int n = 0;
        pg::GNUSOC(location, n);
        if (n > 0 && triple[0] == type && triple[1] == index)
            application::detail::delete_location(location);
        location = next;
    }

    int kept = 0;
    pg::DELASU(type, index, kept, ierr);
}

void application::DINCMD(int count, int& ierr)
{
    (void)count;
    ierr = 0;
    // One occurrence after the other, until END at the type prompt.
    const std::int32_t largest = geti(setting::kLargestInteger);
    std::string prompt;
    int default_index = 0;
    std::array<std::string, 1> alternatives;
    int n = 0;
    QBXNXA(prompt::kDeleteIncludedType, 1, default_index, prompt, alternatives, n);
    std::string index_prompt;
    QBXNXT(value_prompt::kDeleteIncludedIndex, index_prompt);
    for (;;) {
        vestul::ALWINT();
        int answer = 0;
        vestul::NXTALT(answer, default_index, prompt, alternatives, n);
        if (vestul::TRMNAT() || answer != 0)
            return;
        const std::int32_t type = vestul::ANSINT();
        if (type < 1 || type > largest) {
            message_with_integers(msg::kMustBeFromOne, {largest});
            vestul::NEWTRY(1);
            continue;
        }
        std::int32_t index = 0;
        if (!application::detail::ask_from_one(index_prompt, largest, index))
            return;
        pg::Ptr element;
        pg::GIPELS(type, index, element);
        if (element.is_none()) {
            message_with_integers(msg::kOccurrenceNotInAssembly, {type, index});
            vestul::NEWTRY(2);
            continue;
        }
        DINCLD(type, index, ierr);
        if (ierr != 0) {
            // A refusal leaves everything as it was: the answers go back.
            if (ierr == kDeleteRefused) {
                ierr = 0;
                vestul::NEWTRY(2);
                continue;
            }
            return;
        }
        if (geti(setting::kScalingAutomatic) == 1)
            graphics().SETRSC(1);
    }
}

void application::NAMCMD()
{
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0 || type == -1)
        return;
    ask_alternative(application::prompt::kNameOption);
    if (vestul::TRMNAT())
        return;
    std::string name(kNameRoom, ' ');
    for (;;) {
        int length = 0;
        int wildcard = 0;
        NAMINP(value_prompt::kNewLocationName, "", 1, name, length, wildcard);
        if (vestul::TRMNAT() || length == 0)
            return;
        name.resize(static_cast<std::size_t>(length));
        pg::Ptr existing;
        int status = 0;
        pg::GPENAM(name, length, existing, status);
        if (existing.is_none())
            break;
        // A text that names anything already is refused: its object would
        // lose its name.
        zantip::MSGPUT("The name " + name + " does already exist");
        zantip::MSGPUT("Please give a new name");
        zantip::MSGUSE(1);
        vestul::NEWTRY(1);
        name.assign(kNameRoom, ' ');
    }
    const std::array<std::int32_t, 3> triple = {type, index, index};
    pg::Ptr location;
    pg::NEWSOC(1, triple, location, ierr);
    if (ierr != 0)
        return;
    pg::Ptr named;
    int status = 0;
    pg::NEWNAM(name, static_cast<int>(name.size()), named, status, ierr);
    if (ierr != 0) {
        pg::DELSOC(location);
        return;
    }
    pg::PNAMP(named, kLocationKind, location);
    pg::PNMSOC(location, named);
}
