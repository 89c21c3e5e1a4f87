// What every record reader shares: the next record, the part of a long
// record, checked integer fields and the messages that reject a card.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"

void interfacefile::detail::Reading::next()
{
    read_record(unit, identifier, values, kValueCapacity, count, text, kTextCapacity, end_of_file, complete, lines,
                status, converted);
}

void interfacefile::detail::say(int number, int level)
{
    REAMSG(number);
    zantip::MSGUSE(level);
}

void interfacefile::detail::say_integer(int number, std::int32_t value, int level)
{
    REAMSG(number);
    zantip::MSGINT(value);
    zantip::MSGUSE(level);
}

void interfacefile::detail::illegal_value(std::string_view name, std::int32_t value, int& good)
{
    REAMSG(-18);
    zantip::MSGTXT(name);
    zantip::MSGINT(value);
    zantip::MSGUSE(-1);
    good = 0;
}

bool interfacefile::detail::enough_fields(const Reading& r, int fields, int& good, int level)
{
    if (r.count >= fields)
        return true;
    say(-14, level);
    good = 0;
    return false;
}

bool interfacefile::detail::integer_field(const Reading& r, int field, std::string_view name, std::int32_t& value,
                                          int& good)
{
    if (!enough_fields(r, field, good))
        return false;
    if (to_integer(r.value(field), value))
        return true;
    // Not a 32-bit integer (1.0E+30 in a node field): shown as read.
    REAMSG(-18);
    zantip::MSGTXT(name);
    zantip::MSGTXT(fortran::E(15, 7, static_cast<double>(r.value(field)), 1));
    zantip::MSGUSE(-1);
    good = 0;
    return false;
}

bool interfacefile::detail::next_part(Reading& r, int& good)
{
    if (r.end_of_file != 0) {
        say(-2);
        good = 0;
        return false;
    }
    if (r.complete != 0) {
        say(-21);
        good = 0;
        return false;
    }
    r.next();
    if (r.status != 0) {
        REAMSG(-51);
        zantip::MSGOPR(r.status);
        zantip::MSGUSE(-1);
        return false;
    }
    return true;
}
