// Numbers in messages: the integer and real fillers and append routines.

#include "foundation/messages/state.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <span>
#include <string>

namespace {
constexpr std::size_t kMaxFieldWidth = 99;  // widths are written in two digits
}

void zantip::MSGINT(std::int32_t value) { MSGIN4(value); }

// The field's letter is used only to see whether a field was found, so an integer put into `$$.$$`
// takes all five characters and overwrites the point.
void zantip::MSGIN4(std::int32_t value)
{
    const detail::Field f = detail::next_field();
    if (f.letter == ' ') {
        MSGAPI(1, value);
        return;
    }
    // A `$` run may cross line ends, so a field can be wider than one line.
    if (f.chars.size() > kMaxFieldWidth)
        detail::fill_stars(f.chars);
    else
        fortran::put_i(f.chars, value);  // stars when it does not fit
}

void zantip::MSGREA(float value)
{
    const detail::Field f = detail::next_field();
    if (f.letter == ' ') {
        MSGAPR(1, value, "Pretty", 0);
        return;
    }
    if (f.chars.size() > kMaxFieldWidth) {
        detail::fill_stars(f.chars);
        return;
    }
    switch (f.letter) {
    case 'E':  // one digit before the point
        fortran::put_e(f.chars, f.decimals, value, 1);
        break;
    case 'F':
        fortran::put_f(f.chars, f.decimals, value);
        break;
    case 'G':
        fortran::put_g(f.chars, f.decimals, value);
        break;
    // This is the letter I: a plain `$$$$` given a real shows stars.
    default:  // a real is never written as an integer
        detail::fill_stars(f.chars);
        return;
    }
    // A small negative value can round to zero, as -0.001 does with two decimals, and would
    // otherwise keep its minus.
    fortran::drop_sign_of_zero(f.chars);
}

// The number is right-aligned in 20 characters, enough for any 32-bit value; its leading blanks
// are cut so that `blanks` alone sets the gap.
void zantip::MSGAPI(int blanks, std::int32_t value)
{
    const std::string text = fortran::I(20, value);
    const std::size_t first = text.find_first_not_of(std::string_view(" \0", 2));
    MSGAPT(blanks, first == std::string::npos ? std::string_view() : std::string_view(text).substr(first));
}

void zantip::MSGAPR(int blanks, float value, std::string_view style, int digits)
{
    std::string text(30, ' ');
    int length = 0;
    wimpel::REATXT(value, "Left", style, digits, text, 30, length);
    // The clamp matters for a negative length, which as std::size_t would become huge and take in
    // the whole buffer.
    MSGAPT(blanks, std::string_view(text).substr(0, static_cast<std::size_t>(std::clamp(length, 0, 30))));
}
