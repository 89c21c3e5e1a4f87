#include "datamodel/support.h"
#include "datamodel/state.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <algorithm>

void pg::stop_illegal_value(std::string_view what, std::int32_t value, std::string_view routine)
{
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
    dorvel::CURDIR(s.unit, s.backup, record, identifier, previous, next, ierr);
    return ierr;
}

pg::AdministrationScope::AdministrationScope(std::string_view routine) : routine_(routine)
{
    PGERRX(make_current(kAdministrationRecord), routine_);
}

void pg::AdministrationScope::restore()
{
    restored_ = true;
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
    if (number(type) < number(DataType::Prototype) || dorvel::current_directory_record() == kAdministrationRecord)
        return dorvel::WalkGuard(number(type), routine);
    AdministrationScope admin(routine);
    dorvel::WalkGuard guard(number(type), routine);
    admin.restore();
    return guard;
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
    if (words.length() < 0) {
        SPGMSG(-10);
        zantip::SYSERR(routine);
    }
}
