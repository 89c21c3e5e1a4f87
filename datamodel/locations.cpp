// Included locations (data-type 22 of a superelement directory): a name, a
// use counter and n triples of integers, the first of each a superelement
// type. All routines work in the current directory.

#include "datamodel/pg.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "store/dorvel.h"

#include <string_view>

namespace {

using pg::DataType;
using pg::Ptr;
namespace loc = pg::layout::location;

constexpr DataType kLocation = DataType::IncludedLocation;

std::int32_t get_word(Ptr location, int word) { return pg::View(kLocation, location).geti(word); }

void put_word(Ptr location, int word, std::int32_t value) { pg::View(kLocation, location).puti(word, value); }

// The number of triples the location has room for; an instance without a
// length word is no location.
int triples_of(Ptr location, std::string_view routine)
{
    if (pg::View(kLocation, location).length() < 0) {
        pg::SPGMSG(-10);
        zantip::SYSERR(routine);
    }
    return get_word(location, loc::Count);
}

void check_location(Ptr location, std::string_view routine) { triples_of(location, routine); }

int triple_word(int k) { return loc::FirstTriple + 3 * (k - 1); }

}  // namespace

void pg::NEWSOC(int n, std::span<const std::int32_t, 3> triple, Ptr& location, int& IERR)
{
    IERR = 0;
    const int size = 3 * n + 3;
    if (n < 1) {
        // Without room for the first triple the words below would lie
        // outside the instance.
        SPGMSG(-4);
        zantip::MSGINT(size);
        zantip::SYSERR("NEWSOC");
    }
    location = Ptr(dorvel::NEWDAT(number(kLocation), size, IERR));
    if (location.is_none() || IERR != 0) {
        PGERRX(IERR, "NEWSOC");
        return;
    }
    put_word(location, loc::Name, Ptr::none().value);
    put_word(location, loc::Count, n);
    for (int i = 0; i < 3; ++i)
        put_word(location, loc::FirstTriple + i, triple[static_cast<std::size_t>(i)]);
}

void pg::PNMSOC(Ptr location, Ptr name)
{
    check_location(location, "PNMSOC");
    put_word(location, loc::Name, name.value);
}

void pg::GNMSOC(Ptr location, Ptr& name)
{
    check_location(location, "GNMSOC");
    name = Ptr(get_word(location, loc::Name));
}

void pg::INISOC(Ptr location, int d)
{
    check_location(location, "PNMSOC");
    put_word(location, loc::UseCount, get_word(location, loc::UseCount) + d);
}

void pg::GNISOC(Ptr location, int& counter)
{
    check_location(location, "PNMSOC");
    counter = get_word(location, loc::UseCount);
}

void pg::GNUSOC(Ptr location, int& n) { n = triples_of(location, "GNUSOC"); }

void pg::PSUSOC(Ptr location, int k, std::span<const std::int32_t, 3> triple)
{
    if (k < 1 || k > triples_of(location, "PSUSOC"))
        return;
    for (int i = 0; i < 3; ++i)
        put_word(location, triple_word(k) + i, triple[static_cast<std::size_t>(i)]);
}

void pg::GSUSOC(Ptr location, int k, std::span<std::int32_t, 3> triple)
{
    if (k < 1 || k > triples_of(location, "GSUSOC"))
        return;
    for (int i = 0; i < 3; ++i)
        triple[static_cast<std::size_t>(i)] = get_word(location, triple_word(k) + i);
}

void pg::GFSSOC(Ptr& location) { location = Ptr(dorvel::GPTNXT(number(kLocation), 1)); }

void pg::GNXSOC(Ptr location, Ptr& next) { next = Ptr(dorvel::GPTNXT(number(kLocation), location.value)); }

void pg::DELSOC(Ptr location)
{
    check_location(location, "DELSOC");
    dorvel::DELDAT(number(kLocation), location.value);
}

void pg::GIPSOC(Ptr& location)
{
    std::int32_t type = -1, index = -1;
    int ierr = 0;
    WHCSEL(type, index, ierr);
    if (ierr != 0)
        return;
    location = Ptr::none();
    // With no superelement selected there is no directory of locations.
    if (type == -1)
        return;
    for (Ptr p(dorvel::GPTNXT(number(kLocation), 1)); !p.is_none(); p = Ptr(dorvel::GPTNXT(number(kLocation), p.value))) {
        if (get_word(p, loc::Count) == 1 && get_word(p, loc::FirstTriple) == type) {
            location = p;
            return;
        }
    }
}
