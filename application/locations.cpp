// Included locations during INCLUDE: carrying the included superelement's
// completed locations into the assembly as pending ones (INCLOC), the
// LOCATION sub-command, completing the pending locations at
// PERFORM-INCLUDE and deleting them at END-DO-NOT-INCLUDE.
//
// A location is a name (kind 22) and n triples (type, index, defining
// index), the first naming an occurrence of the owning superelement. Own
// locations (made by NAME) have one triple and no full stop in their name;
// pending ones have the count 0 and a full stop.
//
// Locations may share one name: a carried location takes the name of the
// same text when locations hold it (a superelement included twice brings
// its locations twice). The name's object is one of its holders; when that
// one is deleted or renamed the name passes to another, and it is deleted
// with its last holder, so a look-up by the name always finds a live
// location. A name that names another kind of object (a set, a coordinate
// system) is never taken: a carried location of that text stays unnamed,
// and PERFORM-INCLUDE waits until LOCATION USE has given it a name.

#include "application/application.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/btindex/btindex.h"
#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using application::detail::say;
namespace value_prompt = application::value_prompt;
using application::detail::ask_alternative;
namespace menu = application::choice;
using application::detail::state;

constexpr int kNameRoom = 129;
constexpr std::int32_t kLocationKind = pg::number(pg::DataType::IncludedLocation);

void select(std::int32_t type)
{
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
}

std::string name_text(pg::Ptr name)
{
    if (name.is_none())
        return {};
    std::string text(kNameRoom, ' ');
    int n = kNameRoom;
    pg::GDANAM(name, text, n);
    text.resize(static_cast<std::size_t>(std::max(n, 0)));
    text.resize(static_cast<std::size_t>(jurvak::TRMLEN(text)));
    return text;
}

// The text a location has, or the one it waits for when it is unnamed.
std::string text_of(pg::Ptr location)
{
    pg::Ptr name;
    pg::GNMSOC(location, name);
    if (!name.is_none())
        return name_text(name);
    for (const auto& [waiting, text] : state().unnamed_locations)
        if (waiting == location)
            return text;
    return {};
}

bool pending(pg::Ptr location)
{
    int counter = 0;
    pg::GNISOC(location, counter);
    return counter == 0 && text_of(location).find('.') != std::string::npos;
}

std::vector<pg::Ptr> locations()
{
    std::vector<pg::Ptr> all;
    pg::Ptr location;
    for (pg::GFSSOC(location); !location.is_none();) {
        all.push_back(location);
        pg::Ptr next;
        pg::GNXSOC(location, next);
        location = next;
    }
    return all;
}

// Another location of the current superelement that holds the name, or none.
pg::Ptr other_holder(pg::Ptr name, pg::Ptr location)
{
    for (pg::Ptr other : locations()) {
        pg::Ptr held;
        pg::GNMSOC(other, held);
        if (other != location && held == name)
            return other;
    }
    return pg::Ptr::none();
}

enum class Unshared { Delete, Keep };

// The location gives up its name (before it is deleted or named anew): a
// name that another location shares passes to that one; else it is deleted,
// or kept with no object.
void release_name(pg::Ptr location, Unshared unshared)
{
    pg::Ptr name;
    pg::GNMSOC(location, name);
    if (name.is_none())
        return;
    pg::PNMSOC(location, pg::Ptr::none());
    const pg::Ptr other = other_holder(name, location);
    if (!other.is_none()) {
        std::int32_t kind = 0;
        pg::Ptr object;
        pg::GNAMP(name, kind, object);
        if (object == location)
            pg::PNAMP(name, kLocationKind, other);
    } else if (unshared == Unshared::Keep) {
        pg::PNAMP(name, -1, pg::Ptr::none());
    } else {
        pg::DELNAM(name);
    }
}

// The name of the text when one exists; taken when it names an object that
// is not a location (a name kept with no object is free).
pg::Ptr existing_name(const std::string& text, bool& taken)
{
    pg::Ptr existing;
    int status = 0;
    pg::GPENAM(text, static_cast<int>(text.size()), existing, status);
    taken = false;
    if (!existing.is_none()) {
        std::int32_t kind = 0;
        pg::Ptr object;
        pg::GNAMP(existing, kind, object);
        taken = kind != kLocationKind && kind != -1;
    }
    return existing;
}

void say_name_exists(const std::string& text)
{
    zantip::MSGPUT("The name " + text + " does already exist");
    zantip::MSGPUT("Please give a new name");
    zantip::MSGUSE(1);
}

// Names the location with the text, sharing the name that other locations
// hold with that text; false (with the message) when another kind of object
// holds it.
bool give_name(pg::Ptr location, const std::string& text)
{
    bool taken = false;
    pg::Ptr named = existing_name(text, taken);
    if (taken) {
        say_name_exists(text);
        return false;
    }
    pg::Ptr old;
    pg::GNMSOC(location, old);
    if (!old.is_none() && old == named)
        return true;
    int ierr = 0;
    if (named.is_none() && !old.is_none() && other_holder(old, location).is_none()) {
        pg::PDANAM(old, text, static_cast<int>(text.size()), ierr);
        if (ierr == 0)
            return true;
    }
    // A new name instance when there is none of the text, or the old one is
    // shared or has no room.
    if (named.is_none()) {
        int status = 0;
        pg::NEWNAM(text, static_cast<int>(text.size()), named, status, ierr);
        if (ierr != 0)
            return false;
    }
    release_name(location, Unshared::Delete);
    pg::PNAMP(named, kLocationKind, location);
    pg::PNMSOC(location, named);
    auto& unnamed = state().unnamed_locations;
    std::erase_if(unnamed, [location](const auto& entry) { return entry.first == location; });
    return true;
}

// A name of the LOCATION sub-command; empty after an abort.
std::string ask_name(int prompt, std::string_view prefix, int mode)
{
    std::string name(kNameRoom, ' ');
    int length = 0;
    int wildcard = 0;
    application::NAMINP(prompt, prefix, mode, name, length, wildcard);
    if (vestul::TRMNAT())
        return {};
    return name.substr(0, static_cast<std::size_t>(length));
}

// The pending locations that match the pattern; any tells whether a
// location of any kind matches it.
std::vector<pg::Ptr> matching(const std::string& pattern, bool& any)
{
    std::vector<pg::Ptr> found;
    any = false;
    for (pg::Ptr location : locations()) {
        const std::string text = text_of(location);
        if (!wimpel::TXTWLD(text, static_cast<int>(text.size()), pattern, static_cast<int>(pattern.size())))
            continue;
        any = true;
        if (pending(location))
            found.push_back(location);
    }
    return found;
}

// A pattern of prompt that matches a location, with the pending locations
// it matches (only those change); empty after an abort.
std::string ask_matching(int prompt, std::vector<pg::Ptr>& found)
{
    for (;;) {
        const std::string pattern = ask_name(prompt, "*.", 2);
        if (pattern.empty())
            return {};
        bool any = false;
        found = matching(pattern, any);
        if (any)
            return pattern;
        zantip::MSGPUT(pattern + " does not exist");
        zantip::MSGPUT("Please give a new name");
        zantip::MSGUSE(1);
        vestul::NEWTRY(1);
    }
}

void create(std::int32_t assembly, std::int32_t included)
{
    select(included);
    pg::Ptr own;
    pg::GIPSOC(own);
    std::string prefix;
    if (!own.is_none()) {
        pg::Ptr name;
        pg::GNMSOC(own, name);
        prefix = name_text(name);
    }
    select(assembly);
    if (prefix.empty()) {
        // Without a name of its own the superelement gives no prefix, and
        // a location of it would have none to be found by.
        say("SUPER ELEMENT TYPE " + std::to_string(included) + " HAS NO NAME: GIVE IT ONE WITH NAME", 1);
        return;
    }
    for (;;) {
        const std::string text = ask_name(value_prompt::kNewLocationName, prefix + ".", 1);
        if (text.empty())
            return;
        pg::Ptr existing;
        int status = 0;
        pg::GPENAM(text, static_cast<int>(text.size()), existing, status);
        if (!existing.is_none()) {
            say_name_exists(text);
            vestul::NEWTRY(1);
            continue;
        }
        const std::array<std::int32_t, 3> triple = {included, 0, 0};
        pg::Ptr location;
        int ierr = 0;
        pg::NEWSOC(1, triple, location, ierr);
        if (ierr != 0)
            return;
        if (give_name(location, text))
            state().pending_locations.push_back(location);
        else
            pg::DELSOC(location);
        return;
    }
}

void rename(const std::vector<pg::Ptr>& found, const std::string& old_pattern, const std::string& new_pattern)
{
    bool first = true;
    for (pg::Ptr location : found) {
        const std::string old_text = text_of(location);
        std::string new_text(kNameRoom, ' ');
        int status = 0;
        wimpel::substitute_wildcards(old_text, old_pattern, new_pattern, 1, new_text, status);
        if (status != wimpel::kRenameDone)
            continue;
        new_text.resize(static_cast<std::size_t>(jurvak::TRMLEN(new_text)));
        if (new_text == old_text || !give_name(location, new_text))
            continue;
        if (first)
            say("Super element location ident changed", 0);
        first = false;
        say("from " + old_text + " to " + new_text, 0);
    }
}

void remove(pg::Ptr location, Unshared unshared)
{
    release_name(location, unshared);
    pg::DELSOC(location);
    std::erase_if(state().unnamed_locations, [location](const auto& entry) { return entry.first == location; });
    std::erase(state().pending_locations, location);
}

// The locations of the inclusion under way that are still pending, in
// address order, as a walk over all locations would meet them; the list is
// left empty.
std::vector<pg::Ptr> take_pending()
{
    std::vector<pg::Ptr> taken = std::move(state().pending_locations);
    state().pending_locations.clear();
    std::sort(taken.begin(), taken.end(), [](pg::Ptr a, pg::Ptr b) { return a.value < b.value; });
    std::erase_if(taken, [](pg::Ptr location) { return !pending(location); });
    return taken;
}

}  // namespace

void application::INCLOC(std::int32_t assembly, std::int32_t index, std::int32_t included)
{
    (void)index;
    state().unnamed_locations.clear();
    state().pending_locations.clear();
    select(included);
    bool first = true;
    for (pg::Ptr location : locations()) {
        int counter = 0;
        pg::GNISOC(location, counter);
        if (counter == 0)
            continue;
        pg::Ptr name;
        pg::GNMSOC(location, name);
        const std::string text = name_text(name);
        int n = 0;
        pg::GNUSOC(location, n);
        std::vector<std::array<std::int32_t, 3>> triples(static_cast<std::size_t>(n));
        for (int k = 1; k <= n; ++k)
            pg::GSUSOC(location, k, triples[static_cast<std::size_t>(k - 1)]);
        select(assembly);
        const std::array<std::int32_t, 3> head = {included, 0, 0};
        pg::Ptr carried;
        int ierr = 0;
        pg::NEWSOC(n + 1, head, carried, ierr);
        if (ierr == 0) {
            state().pending_locations.push_back(carried);
            if (first)
                say("Included locations", 0);
            first = false;
            say(text, 0);
            for (int k = 1; k <= n; ++k)
                pg::PSUSOC(carried, k + 1, triples[static_cast<std::size_t>(k - 1)]);
            bool taken = false;
            existing_name(text, taken);
            if (!taken) {
                give_name(carried, text);
            } else {
                state().unnamed_locations.emplace_back(carried, text);
                zantip::MSGPUT("The name " + text + " does already exist:");
                zantip::MSGPUT("give the location a new name with LOCATION USE");
                zantip::MSGUSE(1);
            }
        }
        select(included);
    }
    select(assembly);
}

void application::detail::location_command(std::int32_t assembly, std::int32_t included)
{
    select(assembly);
    const int answer = ask_alternative(application::prompt::kLocationOption);
    if (vestul::TRMNAT())
        return;
    std::vector<pg::Ptr> found;
    switch (answer) {
    case menu::kLocationCreate:
        create(assembly, included);
        return;
    case menu::kLocationUse:
    case menu::kLocationChange: {
        const std::string old_pattern = ask_matching(
            answer == menu::kLocationUse ? value_prompt::kIncludedLocationName : value_prompt::kOldLocationName, found);
        if (old_pattern.empty())
            return;
        const std::string new_pattern = ask_name(
            answer == menu::kLocationUse ? value_prompt::kOwnLocationName : value_prompt::kNewLocationName, "*.", 2);
        if (new_pattern.empty())
            return;
        rename(found, old_pattern, new_pattern);
        return;
    }
    case menu::kLocationDelete:
        if (ask_matching(value_prompt::kLocationToRemove, found).empty())
            return;
        for (pg::Ptr location : found)
            remove(location, Unshared::Delete);
        return;
    default:
        return;
    }
}

bool application::detail::locations_named()
{
    const auto& unnamed = state().unnamed_locations;
    for (const auto& [location, text] : unnamed) {
        zantip::MSGPUT("Location " + text + " has no name of its own:");
        zantip::MSGPUT("give it one with LOCATION USE");
        zantip::MSGUSE(-1);
    }
    return unnamed.empty();
}

void application::detail::complete_locations(std::int32_t included, std::int32_t index, int map)
{
    for (pg::Ptr location : take_pending()) {
        pg::INISOC(location, 1);
        const std::array<std::int32_t, 3> first = {included, index, index};
        pg::PSUSOC(location, 1, first);
        const auto line = [](const std::array<std::int32_t, 3>& t) {
            return fortran::I(7, t[0]) + "   " + fortran::I(7, t[1]) + "   " + fortran::I(7, t[2]);
        };
        say(" ", 0);
        say("Super element instance " + text_of(location) + " contains:", 0);
        say(line(first), 0);
        int n = 0;
        pg::GNUSOC(location, n);
        for (int k = 2; k <= n; ++k) {
            std::array<std::int32_t, 3> triple{};
            pg::GSUSOC(location, k, triple);
            if (index != 1) {
                const std::array<std::int32_t, 2> key = {triple[0], triple[2]};
                std::array<std::int32_t, 2> data{};
                int sequence = 0;
                int found = 0;
                btindex::IBTGET(map, key, sequence, data, found);
                if (found != 0) {
                    triple = {data[0], data[1], triple[2]};
                    pg::PSUSOC(location, k, triple);
                }
            }
            say(line(triple), 0);
        }
    }
}

// The names stay (with no object), as a name LOCATION CREATE made is kept
// when the inclusion is not performed.
void application::detail::delete_pending_locations()
{
    for (pg::Ptr location : take_pending())
        remove(location, Unshared::Keep);
    state().unnamed_locations.clear();
}

void application::detail::delete_location(pg::Ptr location) { remove(location, Unshared::Delete); }
