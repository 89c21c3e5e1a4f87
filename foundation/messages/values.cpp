// Integers in messages: the integer fillers and the integer append routine.

#include "foundation/messages/state.h"
#include "foundation/numbers/fortran.h"

#include <span>
#include <string>

namespace {
constexpr std::size_t kMaxFieldWidth = 99;  // widths are written in two digits
}

void zantip::MSGINT(std::int32_t value) { MSGIN4(value); }

void zantip::MSGIN4(std::int32_t value)
{
    const detail::Field f = detail::next_field();
    if (f.letter == ' ') {
        MSGAPI(1, value);
        return;
    }
    if (f.chars.size() > kMaxFieldWidth)
        detail::fill_stars(f.chars);
    else
        fortran::put_i(f.chars, value);  // stars when it does not fit
}

void zantip::MSGAPI(int blanks, std::int32_t value)
{
    const std::string text = fortran::I(20, value);
    const std::size_t first = text.find_first_not_of(std::string_view(" \0", 2));
    MSGAPT(blanks, first == std::string::npos ? std::string_view() : std::string_view(text).substr(first));
}
