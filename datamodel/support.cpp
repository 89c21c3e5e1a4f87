/*
 * Reports put/get errors and gives the put/get routines their shared access to the store: pinned
 * views of an instance's words, switches of the current directory, and keyed searches. A look-up
 * by key yields a pointer, and a View opened on that pointer reads the words that confirm it is
 * the right instance. All of this works on whichever directory the store holds current, so a
 * routine must select its directory before it looks anything up. Damage found on the way ends in a
 * system-error stop, while a plain miss comes back as no pointer.
 */
#include "datamodel/support.h"
#include "datamodel/state.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>

void pg::stop_illegal_value(std::string_view what, std::int32_t value, std::string_view routine)
{
    // The message is chosen first, then its text field and its number are filled in that order,
    // and SYSERR comes last because it ends the run.
    SPGMSG(-12);
    zantip::MSGTXT(what);
    zantip::MSGINT(value);
    zantip::SYSERR(routine);
}

void pg::stop_not_in_this_program(std::string_view routine)
{
    SPGMSG(-116);
    zantip::SYSERR(routine);
}

void pg::stop_illegal_value_wide(std::string_view what, std::int32_t value, std::string_view routine)
{
    SPGMSG(-21);
    zantip::MSGTXT(what);
    zantip::MSGINT(value);
    zantip::SYSERR(routine);
}

// --- View ------------------------------------------------------------------------

pg::View::View(DataType type, Ptr instance)
{
    dorvel::BUFDAT(number(type), instance.value, index_, length_);
    // At least one word is fixed even when the length is zero or negative, so the pin always
    // covers a real range. The destructor has to release with the same expression, or the two
    // counts would differ.
    dorvel::FIXBUF(index_, std::max(length_, 1));
}

pg::View::~View() { dorvel::RELBUF(index_, std::max(length_, 1)); }

std::int32_t pg::View::geti(int word) const
{
    std::int32_t value = 0;
    dorvel::GEINVA(index_, word, length_, value);
    return value;
}

float pg::View::getr(int word) const
{
    float value = 0;
    dorvel::GEREVA(index_, word, length_, value);
    return value;
}

pg::Ptr pg::View::getp(int word) const
{
    std::int32_t value = 0;
    dorvel::GEI4VA(index_, word, length_, value);
    return Ptr(value);
}

std::string pg::View::gettext(int word, int characters) const
{
    // A negative count gives an empty string instead of wrapping round to a huge size in the
    // conversion.
    std::string text(static_cast<std::size_t>(std::max(characters, 0)), ' ');
    dorvel::GECHVA(index_, word, length_, text, characters);
    return text;
}

void pg::View::puti(int word, std::int32_t value) { dorvel::PUINVA(index_, word, length_, value); }

void pg::View::putr(int word, float value) { dorvel::PUREVA(index_, word, length_, value); }

void pg::View::putp(int word, Ptr value) { dorvel::PUI4VA(index_, word, length_, value.value); }

void pg::View::putis(int word, std::span<const std::int32_t> values)
{
    dorvel::PUINAR(index_, word, length_, values, static_cast<int>(values.size()));
}

void pg::View::puttext(int word, std::string_view text, int characters)
{
    dorvel::PUCHVA(index_, word, length_, text, characters);
}

// --- The selection ------------------------------------------------------------------

int pg::make_current(int record)
{
    const State& s = state();
    int identifier = 0, previous = 0, next = 0, ierr = 0;
    // CURDIR also fills in the identifier and the two neighbouring records; only the status is of
    // use here.
    dorvel::CURDIR(s.unit, s.backup, record, identifier, previous, next, ierr);
    return ierr;
}

std::uint64_t pg::selection_changes()
{
    const State& s = state();
    // With no directory selected the count is 0, so the store is not asked about a negative
    // record.
    return s.current_directory < 0 ? 0 : dorvel::directory_changes(s.unit, s.current_directory);
}

std::uint64_t pg::selection_changes_beside_tags()
{
    const State& s = state();
    return s.current_directory < 0 ? 0 : dorvel::directory_changes_beside_marks(s.unit, s.current_directory);
}

pg::AdministrationScope::AdministrationScope(std::string_view routine) : routine_(routine)
{
    PGERRX(make_current(kAdministrationRecord), routine_);
}

void pg::AdministrationScope::restore()
{
    // Set before the switch, so that the destructor does not try a second one if the error exit
    // leaves this routine by unwinding.
    restored_ = true;
    // The record is read now, not remembered from construction: a selection changed while the
    // scope was open is the one made current. With -1 nothing is selected and the administration
    // directory stays current.
    const int record = state().current_directory;
    if (record != -1)
        PGERRX(make_current(record), routine_);
}

pg::AdministrationScope::~AdministrationScope()
{
    if (!restored_ && state().current_directory != -1)
        make_current(state().current_directory);
}

dorvel::WalkGuard pg::walk_guard(DataType type, std::string_view routine)
{
    // Types numbered from Prototype up are guarded in the administration directory. Lower ones, or
    // a call made when that directory is already current, need no switch.
    if (number(type) < number(DataType::Prototype) || dorvel::current_directory_record() == kAdministrationRecord)
        return dorvel::WalkGuard(number(type), routine);
    AdministrationScope admin(routine);
    dorvel::WalkGuard guard(number(type), routine);
    // The guard is made while the administration directory is current, and the selection is put
    // back before the guard goes to the caller, who therefore walks with the selected directory
    // current again.
    admin.restore();
    return guard;
}

// The key look-up gives the last entry of the value. A new instance is
// keyed behind every entry of its value and numbered above all of them, so
// the entries of a value are nearly always in ascending index order: a
// binary search over them finds the instance in a few steps. Where
// deletions and re-creations have left them out of order, the search can
// miss; the entries are then stepped back through one by one, from the last.
void pg::damaged_instances(DataType type, std::string_view routine)
{
    dorvel::FILMSG(dorvel::kBadInstanceList);
    zantip::MSGINT(number(type));
    zantip::SYSERR(routine);
}

namespace {

[[noreturn]] void pair_names_nothing(int type, std::string_view routine)
{
    dorvel::FILMSG(dorvel::kBadInstanceList);
    zantip::MSGINT(type);
    zantip::SYSERR(routine);
}

}  // namespace

std::int32_t pg::key_lookup(int type, int key, std::int32_t value, int& position)
{
    // GPTKEY sets the place only when it finds the key.
    position = 0;
    const std::int32_t pointer = dorvel::GPTKEY(type, key, value, position);
    // No pointer with position still 0 means the key is absent, which is an ordinary answer. No
    // pointer with a position set means that a pair was found but names no instance.
    if (pointer == dorvel::kNoPointer && position != 0)
        pair_names_nothing(type, "GPTKEY");
    return pointer;
}

std::int32_t pg::key_at(int type, int key, int n, std::int32_t& value)
{
    const std::int32_t pointer = dorvel::GPTSEQ(type, key, n, value);
    // A place below 1 is handed back as a miss without consulting the live count.
    if (pointer != dorvel::kNoPointer || n < 1)
        return pointer;
    int live = 0;
    dorvel::ANTDAT(type, live);
    // With 5 live instances, place 6 without a pointer is just the end of the sequence, but place
    // 5 without one stops the run.
    if (n <= live)
        pair_names_nothing(type, "GPTSEQ");
    return pointer;
}

// Tries the last entry of the value, then a binary search below it, then a walk back. For example,
// if value 7 has places 4 to 6 with indexes 1, 2 and 3, a search for index 2 reads 3 at place 6,
// meets a smaller value at place 3, reads 1 at place 4 and finds 2 at place 5.
pg::Ptr pg::find_keyed(DataType type, int key, std::int32_t value, int value_word, int index_word, std::int32_t index,
                       std::int32_t lowest, std::string_view routine)
{
    // This local hides the function of the same name from here on, hence the qualified call.
    const int number = pg::number(type);
    // Each candidate passes through here before its index is compared, so a damaged instance stops
    // the run instead of steering the search. The view closes on return, which leaves no more than
    // one instance pinned by the search at a time.
    const auto index_of = [&](int pointer) {
        const View words(type, Ptr(pointer));
        const std::int32_t found = words.geti(index_word);
        if (found < lowest || words.geti(value_word) != value)
            damaged_instances(type, routine);
        return found;
    };
    int position = 0;
    int pointer = pg::key_lookup(number, key, value, position);
    if (pointer == -1)
        return Ptr::none();
    if (index_of(pointer) == index)
        return Ptr(pointer);
    // The search starts at place 1 because only the last place of the value is known, not its
    // first.
    for (int low = 1, high = position - 1; low <= high;) {
        const int middle = low + (high - low) / 2;
        std::int32_t keyed = 0;
        const int candidate = pg::key_at(number, key, middle, keyed);
        if (candidate == -1)
            break;
        if (keyed == value) {
            const std::int32_t found = index_of(candidate);
            if (found == index)
                return Ptr(candidate);
            if (found > index) {
                high = middle - 1;
                continue;
            }
        }
        // Reached for too small an index and also for another value: places before the value's
        // last entry can only hold the same or an earlier key, so the target lies above.
        low = middle + 1;
    }
    // The binary search has left pointer and position at the value's last entry, so the walk
    // starts there. An index that does not exist costs a step through every entry of the value
    // before none is returned.
    while (pointer != -1) {
        if (index_of(pointer) == index)
            return Ptr(pointer);
        if (--position < 1)
            break;
        std::int32_t keyed = 0;
        pointer = pg::key_at(number, key, position, keyed);
        // Another value means the entries of the wanted one are used up.
        if (keyed != value)
            break;
    }
    return Ptr::none();
}

pg::Ptr pg::header_instance() { return Ptr(dorvel::GPTNXT(number(DataType::Header), 1)); }

// --- Data-types ------------------------------------------------------------------------

int pg::define_type(DataType type, bool links, int keys)
{
    int ierr = 0;
    dorvel::NEWTYP(number(type), 2, 1, 1, links ? 1 : 0, 0, keys, 0, ierr);
    return ierr;
}

int pg::define_btree_type(DataType type) { return define_type(type, false, 0); }

void pg::require_known_length(const View& words, std::string_view routine)
{
    // Only a negative length counts as unknown; an instance of zero words passes.
    if (words.length() < 0) {
        SPGMSG(-10);
        zantip::SYSERR(routine);
    }
}
