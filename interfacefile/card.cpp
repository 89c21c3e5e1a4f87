// What every record reader shares: the next record, the part of a long
// record, checked integer fields and the messages that reject a card.

#include "interfacefile/interfacefile.h"
#include "interfacefile/state.h"

#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"

void interfacefile::detail::Reading::next()
{
    first_line = lines + 1;
    read_record(unit, identifier, values, kValueCapacity, count, text, kTextCapacity, end_of_file, complete, lines,
                status, converted);
    read_failed = status != 0;
}

std::string_view interfacefile::detail::out_of_columns(std::string_view identifier)
{
    const std::size_t end = identifier.find_first_of(" \t");
    if (end == 0 || end == std::string_view::npos)
        return {};
    // A name padded with blanks alone is a known identifier or an unknown one.
    if (identifier.find_first_not_of(' ', end) == std::string_view::npos)
        return {};
    const std::string_view name = identifier.substr(0, end);
    for (const std::string_view known : identifiers()) {
        if (known.substr(0, known.find(' ')) == name)
            return known.substr(0, end);
    }
    return {};
}

void interfacefile::detail::add_not_in_columns(std::string_view name)
{
    zantip::MSGPUT("THE CARD IS NAMED " + std::string(name) + ", BUT ITS FIELDS ARE NOT IN THEIR COLUMNS");
}

void interfacefile::detail::add_near_line(int line, std::string_view card)
{
    std::string shown;
    if (const std::string_view name = out_of_columns(card); !name.empty()) {
        shown = name;
    } else {
        // The columns as they are, but a file that is not text shows no
        // control bytes: a NUL as a blank, others as "?".
        for (const char c : card)
            shown += c == '\0' ? ' ' : (c < ' ' || c > '~') ? '?' : c;
    }
    REAMSG(-10);
    zantip::MSGINT(line);
    zantip::MSGTXT(shown);
}

void interfacefile::detail::say_read_failure(const Reading& r)
{
    const ReadFault& fault = state().fault;
    REAMSG(-51);
    zantip::MSGOPR(r.status);
    // A field that cannot be read behind a known name typed free-format:
    // the fault is the card's layout, not its value.
    if (const std::string_view name = out_of_columns(fault.card); !name.empty())
        add_not_in_columns(name);
    add_near_line(fault.line + 1, fault.card);
    zantip::MSGUSE(-1);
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
        say_read_failure(r);
        return false;
    }
    return true;
}
