// Names (190), the name B-tree (191) and description lines (192) of the
// current superelement.
//
// A name is found by its text without regard to letter case: the B-tree is
// keyed by the hash of the upper-cased text, and names whose hashes clash are
// entries with the same key, told apart by their sequence words. Trailing
// blanks count: the length is the caller's.

#include "datamodel/pg.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"
#include "store/dorvel.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

using pg::DataType;
using pg::Ptr;
namespace nm = pg::layout::name;
namespace ds = pg::layout::description;

constexpr DataType kName = DataType::Name;
constexpr DataType kNameTree = DataType::NameBtree;
constexpr DataType kDescription = DataType::Description;
constexpr DataType kSetType = DataType::Set;

int words_for(int n) { return (std::max(n, 0) + 3) / 4; }

// The text cut or blank-padded to n characters.
std::string padded(std::string_view text, int n)
{
    std::string out(static_cast<std::size_t>(std::max(n, 0)), ' ');
    text.copy(out.data(), std::min(out.size(), text.size()));
    return out;
}

using wimpel::upper_copy;

// The name tree's root is the first instance of its node data-type.
Ptr name_tree() { return Ptr(dorvel::GPTNXT(pg::number(kNameTree), 1)); }

std::int32_t hash_of(std::string_view text, int n)
{
    std::int32_t hash = 0;
    wimpel::TXTHSH(padded(text, n), n, hash);
    return hash;
}

// Checks that the instance has a length word; its length.
int checked_length(DataType type, Ptr instance, std::string_view routine)
{
    const int length = pg::View(type, instance).length();
    if (length < 0) {
        pg::SPGMSG(-10);
        zantip::SYSERR(routine);
    }
    return length;
}

void put_text(DataType type, Ptr instance, int first_word, std::string_view text, int n)
{
    const std::string full = padded(text, n);
    for (int k = 0; k < words_for(n); ++k)
        pg::View(type, instance)
            .puti(first_word + k, wimpel::CHRINT(std::string_view(full).substr(static_cast<std::size_t>(4 * k))));
}

// min(stored length, room) characters into a blank text of `room`. A
// stored length below 0 or past the instance's text words is damage: the
// text would be read short, or as nothing.
void get_text(DataType type, Ptr instance, int length_word, int first_word, std::string& text, int& n,
              std::string_view routine)
{
    const int room = std::max(n, 0);
    int stored = 0;
    {
        const pg::View words(type, instance);
        stored = words.geti(length_word);
        if (stored < 0 || words_for(stored) > words.length() - first_word)
            pg::damaged_instances(type, routine);
    }
    const int count = std::min(stored, room);
    text.assign(static_cast<std::size_t>(room), ' ');
    std::string four;
    for (int k = 0; 4 * k < count; ++k) {
        wimpel::INTCHR(pg::View(type, instance).geti(first_word + k), four);
        const int take = std::min(4, count - 4 * k);
        text.replace(static_cast<std::size_t>(4 * k), static_cast<std::size_t>(take), four, 0,
                     static_cast<std::size_t>(take));
    }
    n = std::max(count, 0);
}

bool same_text(Ptr name, std::string_view text, int n)
{
    if (pg::View(kName, name).geti(nm::Length) != n)
        return false;
    const std::string wanted = upper_copy(padded(text, 4 * words_for(n)));
    std::string four;
    for (int k = 0; k < words_for(n); ++k) {
        wimpel::INTCHR(pg::View(kName, name).geti(nm::Text + k), four);
        if (wimpel::CHRINT(upper_copy(four)) !=
            wimpel::CHRINT(std::string_view(wanted).substr(static_cast<std::size_t>(4 * k), 4)))
            return false;
    }
    return true;
}

// Steps through the entries of one hash from the newest to the oldest until
// `accept` takes one; its sequence, or 0 when none did.
template <typename Accept>
std::int32_t find_entry(std::int32_t hash, Accept accept, Ptr& name, std::string_view routine)
{
    const Ptr root = name_tree();
    const std::array<std::int32_t, 1> key = {hash};
    std::array<std::int32_t, 1> data{};
    std::int32_t sequence = 0;
    int found = 0;
    pg::GETBTR(kNameTree, root, key, sequence, data, {}, found);
    while (found != 0) {
        // An entry names a name stored under its key: one that does not is
        // damage, and would hide the name the entry stood for.
        if (pg::View(kName, Ptr(data[0])).geti(nm::Hash) != hash)
            pg::damaged_instances(kNameTree, routine);
        if (accept(Ptr(data[0]))) {
            name = Ptr(data[0]);
            return sequence;
        }
        found = 0;
        // Removed entries leave gaps in the sequence words.
        while (found == 0 && sequence > 1) {
            --sequence;
            pg::GETBTR(kNameTree, root, key, sequence, data, {}, found);
        }
    }
    return 0;
}

// The name's own entry under the hash stored in it; a name missing from its
// tree is a broken model.
std::int32_t own_entry(Ptr name, std::int32_t hash, std::string_view routine)
{
    Ptr found;
    const std::int32_t sequence = find_entry(
        hash, [name](Ptr p) { return p == name; }, found, routine);
    if (sequence == 0)
        pg::damaged_instances(kNameTree, routine);
    return sequence;
}

}  // namespace

void pg::GPENAM(std::string_view text, int n, Ptr& name, int& status)
{
    status = 0;
    name = Ptr::none();
    find_entry(
        hash_of(text, n),
        [&](Ptr p) {
            checked_length(kName, p, "GPENAM");
            return same_text(p, text, n);
        },
        name, "GPENAM");
}

void pg::NEWNAM(std::string_view text, int n, Ptr& name, int& status, int& IERR)
{
    GPENAM(text, n, name, status);
    if (!name.is_none())
        return;
    IERR = 0;
    const Ptr made(dorvel::NEWDAT(number(kName), words_for(n) + nm::Text, IERR));
    if (made.is_none() || IERR != 0) {
        PGERRX(IERR, "NEWNAM");
        return;
    }
    const std::int32_t hash = hash_of(text, n);
    put_text(kName, made, nm::Text, text, n);
    pg::View(kName, made).puti(nm::Object, Ptr::none().value);
    pg::View(kName, made).puti(nm::Description, Ptr::none().value);
    pg::View(kName, made).puti(nm::Kind, -1);
    pg::View(kName, made).puti(nm::Length, n);
    pg::View(kName, made).puti(nm::Hash, hash);
    const std::array<std::int32_t, 1> key = {hash};
    const std::array<std::int32_t, 1> data = {made.value};
    PUTBTR(kNameTree, name_tree(), key, data, {});
    name = made;
}

void pg::PDANAM(Ptr name, std::string_view text, int n, int& IERR)
{
    IERR = 0;
    const int length = checked_length(kName, name, "PDANAM");
    Ptr clash;
    int status = 0;
    GPENAM(text, n, clash, status);
    if (!clash.is_none()) {
        IERR = kNameTextExists;
        return;
    }
    if (length < words_for(n) + nm::Text) {
        IERR = kNameTooLong;
        return;
    }
    const std::int32_t old_hash = pg::View(kName, name).geti(nm::Hash);
    const std::int32_t new_hash = hash_of(text, n);
    const std::int32_t sequence = own_entry(name, old_hash, "PDANAM");
    put_text(kName, name, nm::Text, text, n);
    pg::View(kName, name).puti(nm::Length, n);
    pg::View(kName, name).puti(nm::Hash, new_hash);
    const Ptr root = name_tree();
    const std::array<std::int32_t, 1> old_key = {old_hash};
    DELBTR(kNameTree, root, old_key, sequence);
    const std::array<std::int32_t, 1> new_key = {new_hash};
    const std::array<std::int32_t, 1> data = {name.value};
    PUTBTR(kNameTree, root, new_key, data, {});
}

void pg::GDANAM(Ptr name, std::string& text, int& n)
{
    checked_length(kName, name, "GDANAM");
    get_text(kName, name, nm::Length, nm::Text, text, n, "GDANAM");
}

void pg::DELNAM(Ptr name)
{
    const std::int32_t hash = pg::View(kName, name).geti(nm::Hash);
    const std::int32_t sequence = own_entry(name, hash, "DELNAM");
    const std::array<std::int32_t, 1> key = {hash};
    DELBTR(kNameTree, name_tree(), key, sequence);
    dorvel::DELDAT(number(kName), name.value);
}

void pg::GNAMP(Ptr name, std::int32_t& kind, Ptr& object)
{
    checked_length(kName, name, "GNAMP");
    kind = pg::View(kName, name).geti(nm::Kind);
    object = Ptr(pg::View(kName, name).geti(nm::Object));
}

void pg::PNAMP(Ptr name, std::int32_t kind, Ptr object)
{
    checked_length(kName, name, "PNAMP");
    pg::View(kName, name).puti(nm::Kind, kind);
    pg::View(kName, name).puti(nm::Object, object.value);
}

void pg::GNAMDS(Ptr name, Ptr& description)
{
    checked_length(kName, name, "GNAMP");
    description = Ptr(pg::View(kName, name).geti(nm::Description));
}

void pg::PNAMDS(Ptr name, Ptr description)
{
    checked_length(kName, name, "PNAMP");
    pg::View(kName, name).puti(nm::Description, description.value);
}

void pg::GFSNAM(Ptr& name) { name = Ptr(dorvel::GPTNXT(number(kName), 1)); }

void pg::GNXNAM(Ptr name, Ptr& next) { next = Ptr(dorvel::GPTNXT(number(kName), name.value)); }

void pg::NEWDES(std::string_view text, int n, Ptr& line, int& IERR)
{
    IERR = 0;
    line = Ptr(dorvel::NEWDAT(number(kDescription), words_for(n) + ds::Text, IERR));
    if (line.is_none() || IERR != 0) {
        PGERRX(IERR, "NEWDES");
        return;
    }
    put_text(kDescription, line, ds::Text, text, n);
    pg::View(kDescription, line).puti(ds::Next, Ptr::none().value);
    pg::View(kDescription, line).puti(ds::Length, n);
}

void pg::GDADES(Ptr line, std::string& text, int& n, Ptr& next)
{
    if (line.is_none()) {
        text.assign(static_cast<std::size_t>(std::max(n, 0)), ' ');
        n = 0;
        next = Ptr::none();
        return;
    }
    checked_length(kDescription, line, "GDADES");
    get_text(kDescription, line, ds::Length, ds::Text, text, n, "GDADES");
    next = Ptr(pg::View(kDescription, line).geti(ds::Next));
}

void pg::PNXDES(Ptr line, Ptr next)
{
    checked_length(kDescription, line, "PNXDES");
    pg::View(kDescription, line).puti(ds::Next, next.value);
}

void pg::DMPNAM(Ptr set, std::string_view text, int n, int& IERR)
{
    IERR = 0;
    checked_length(kSetType, set, "DMPNAM");
    const Ptr old(pg::View(kSetType, set).geti(layout::set::Name));
    Ptr name;
    if (n != 0) {
        // The new name is found or made before the old one goes, so a
        // refusal or a full directory leaves the set as it was; a name of
        // another object is never taken over.
        int status = 0;
        GPENAM(text, n, name, status);
        if (!name.is_none()) {
            std::int32_t kind = 0;
            Ptr object;
            GNAMP(name, kind, object);
            if (kind != -1 && !(kind == number(kSetType) && object == set)) {
                IERR = kNameTextExists;
                return;
            }
        } else {
            NEWNAM(text, n, name, status, IERR);
            if (IERR != 0)
                return;
        }
        PNAMP(name, number(kSetType), set);
    }
    if (!old.is_none() && old != name)
        DELNAM(old);
    pg::View(kSetType, set).puti(layout::set::Name, name.value);
}

void pg::DMGNAM(Ptr set, std::string& text, int& n)
{
    checked_length(kSetType, set, "DMGNAM");
    const Ptr name(pg::View(kSetType, set).geti(layout::set::Name));
    if (name.is_none()) {
        text.assign(text.size(), ' ');
        n = 0;
        return;
    }
    n = std::max(static_cast<int>(text.size()), pg::View(kName, name).geti(nm::Length));
    GDANAM(name, text, n);
    // The set's name must be found in the name tree, where WRITE and the
    // commands look it up: a tree that lost its entry, or holds its keys
    // out of order, would have the set written without its name.
    own_entry(name, pg::View(kName, name).geti(nm::Hash), "DMGNAM");
}
