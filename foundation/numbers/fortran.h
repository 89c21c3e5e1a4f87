#pragma once
// Numbers in the Fortran edit forms: the one formatter and the one parser of
// the system. Every number written into a message, report, log or interface
// file, and every number read from a command or a file field, passes here.
//
// Writing follows what a Fortran compiler writes for the same edit form:
//   Iw        right-justified integer
//   Fw.d      fixed point; the leading zero of |x| < 1 is dropped when the
//             field is too narrow for it ("F3.2" of 0.5 is ".50")
//   Ew.d      0.ddddE+xx; kPEw.d scales the mantissa by 10**k
//   Gw.d      fixed form in w-4 columns plus 4 blanks when the value rounded
//             to d significant digits lies in [0.1, 10**d), else Ew.d
//   Aw, nX    text and blanks
// A value that does not fit fills the whole field with "*"; so do NaN and
// infinity. A negative value that rounds to zero keeps its sign ("-0.00").
// An exponent beyond 99 drops its letter ("0.100+101"); beyond 999 the field
// is "*".
//
// Reading follows the Fortran numeric input field: blanks anywhere are
// ignored, an all-blank field is 0, the exponent letter is E or D (either
// case) or is left out before a signed exponent ("1.5+3"), and a field with no
// decimal point gets the implied one of Fw.d. Anything else, "inf", "nan",
// hexadecimal forms and values beyond the range of a double included, is the
// conversion error 64. Nothing here depends on the locale or allocates.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fortran {

inline constexpr int kConversionError = 64;  // "INPUT CONVERSION ERROR"

// --- Writing into a field: exactly field.size() characters ----------------
// Each returns false when the value did not fit (the field is then all "*").
bool put_i(std::span<char> field, std::int64_t value);                  // Iw
bool put_f(std::span<char> field, int d, double value);                 // Fw.d
bool put_e(std::span<char> field, int d, double value, int scale = 0);  // kPEw.d
bool put_g(std::span<char> field, int d, double value, int scale = 0);  // kPGw.d
void put_a(std::span<char> field, std::string_view text);               // Aw
void put_x(std::span<char> field);                                      // nX
// A written field that shows zero (-0.0, or a small negative value rounded
// to zero: "-0.0000", "-0.00E+00") loses its minus sign; reports and
// messages show no negative zero. Any other field is left as it is.
void drop_sign_of_zero(std::span<char> field);

// --- The same as a new text of width w ------------------------------------
std::string I(int w, std::int64_t value);
std::string F(int w, int d, double value);
std::string E(int w, int d, double value, int scale = 0);
std::string G(int w, int d, double value, int scale = 0);
std::string A(int w, std::string_view text);
std::string X(int n);

// --- A format of one real edit descriptor, as "(1PE16.6)" or "(F8.3)" -----
struct Edit {
    char letter = 'G';  // 'I', 'F', 'E' or 'G'
    int width = 0;
    int decimals = 0;
    int scale = 0;  // the kP prefix
};
bool parse_edit(std::string_view format, Edit& edit);             // false for anything else
bool put(std::span<char> field, const Edit& edit, double value);  // I writes the value cut toward zero

// --- Reading a field --------------------------------------------------------
// Status 0, or kConversionError with value left unchanged.
int read_real(std::string_view field, double& value, int implied_decimals = 0);  // Fw.d
int read_int(std::string_view field, std::int64_t& value);                       // Iw

}  // namespace fortran
