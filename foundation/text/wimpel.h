#pragma once
// Text handling (module WIMPEL): lengths, adjustment and matching of
// blank-padded texts, and the number texts of messages and legends. A text
// is bytes; a NUL counts as a blank wherever a length is measured. Positions
// are counted from 1.
//
// An in/out text keeps its length: that length is the text's declared width.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wimpel {

// --- Lengths ------------------------------------------------------------
int TXTLEN(std::string_view text);  // position of the last non-blank character, 0 when blank
int TXTFNB(std::string_view text);  // position of the first non-blank character, length + 1 when blank
// The text without trailing blanks and NULs, keeping at least its first
// character: the plain string a blank-padded text stands for.
std::string plain_text(std::string_view text);
std::string_view trimmed(std::string_view text);  // without trailing blanks and NULs
std::string upper_copy(std::string_view text);    // a-z to A-Z, every other byte as it is

// --- Version texts -------------------------------------------------------
// The six texts a module's version routine (xxxVRS) gives.
struct VersionTexts {
    std::string_view name, description, version, information, remark, date;
};
void give_version(const VersionTexts& texts, std::string& name, std::string& description, std::string& version,
                  std::string& information, std::string& remark, std::string& date);

// --- Adjusting and building texts -------------------------------------------
// By the option word's first two characters, letter case ignored: U(pper),
// LO(wer), I(nitial), LE(ft), R(ight), C(entre; "L" as 7th character puts the
// odd blank on the left), +H, -H, X:<characters to remove>, -T(ab). Any other
// option changes nothing.
void TXTADJ(std::string& text, std::string_view option);
// Blanks the line after position p, puts the piece at p+b+1 (cut at the
// line's end) and sets p = p+b+c.
void TXTAPP(std::string& line, int& p, int b, std::string_view piece, int c);
// The text in apostrophes (inner ones doubled) when it holds a blank before
// its last non-blank character or begins with an apostrophe without being
// one quoted token; else the text unchanged. The result is as long as needed.
void TXTQUO(std::string_view text, std::string& result);
// Shortens the words (runs between blanks and hyphens, at most 10) longer
// than 4 characters, the longest first, until the text fits in `maximum`;
// length receives the new trimmed length.
void TXTSHR(std::string& text, int maximum, int& length);
void TXTSHR(std::string& text, int maximum);

// --- Matching ---------------------------------------------------------------
// The number (from 1) of the one alternative the word matches, or minus the
// number of matches. Letter case is ignored, each hyphen part of the word may
// abbreviate the alternative's, and a word that begins with a whole
// alternative matches it too; an exact match wins at once.
int TXTALT(std::string_view word, std::span<const std::string_view> alternatives, int count);
// True when the first name_length characters of the name, without trailing
// blanks, match those of the pattern ("*" any run, "&" one character), with
// letter case significant.
bool TXTWLD(std::string_view name, int name_length, std::string_view pattern, int pattern_length);

// A new name from a name that matches the old pattern, position by position:
// literals (".", A-Z, 0-9) of the new pattern are put in, a run of "&" copies
// the name's characters at the same positions (blanks beyond the name), a
// "*" copies what the old pattern's "*" took from the same position, a last
// "*" the rest of the name. new_name's size on entry is its width (0: as
// long as needed); it is blank unless the status is kRenameDone.
inline constexpr int kRenameDone = 0;
inline constexpr int kRenameNoMatch = 1;        // the name does not match the old pattern
inline constexpr int kRenameBadCharacter = 2;   // the new pattern holds another character
inline constexpr int kRenameNoCounterpart = 3;  // a "*" of the new pattern has no counterpart
inline constexpr int kRenameTooLong = 4;        // the new name does not fit its width
void TXTREN(std::string_view name, std::string_view old_pattern, std::string_view new_pattern, int case_option,
            std::string& new_name, int& status);
// A new name by substitution in order: the part of the name that the old
// pattern's k-th wildcard group (a "*", or a run of "&") matched goes where
// the new pattern's k-th wildcard group stands, so PLATE.HOLE1 by *.HOLE*
// and *.OPENING* becomes PLATE.OPENING1. Literals and statuses as TXTREN's;
// a wildcard group of the new pattern beyond the old one's count has no
// counterpart.
void substitute_wildcards(std::string_view name, std::string_view old_pattern, std::string_view new_pattern,
                          int case_option, std::string& new_name, int& status);

// --- Packed words and the name hash ------------------------------------------
// These decide what the model file holds: the packing and the hash are a
// file format.
std::int32_t CHRINT(std::string_view text);         // four characters, the first in the top byte
void INTCHR(std::int32_t word, std::string& text);  // the four characters back
// The first m characters in upper case (a-z only), in groups of four packed
// by CHRINT (the last padded with blanks); group k rotated left by k mod 32
// bits; all groups combined by exclusive or; 0 when m <= 0.
void TXTHSH(std::string_view text, int m, std::int32_t& hash);

// --- Number texts -------------------------------------------------------------
// REATXT writes a 32-bit real by the style: "P(retty)", 1PGw.d with d
// significant digits (0 means 6) sized to the result, then trailing fraction
// zeros and "E+00" dropped; or "(<one edit descriptor>)". Justification by its
// first character: C(entre) or R(ight) in a field of width w, else left. The
// result's size on entry is its width n (0: 24); length receives the number
// of characters used. A write that fails gives w asterisks.
void REATXT(float value, std::string_view justification, std::string_view style, int digits, std::string& result, int w,
            int& length);
// The integer's digits justified as by REATXT, or Z: right-justified with
// zeros after the sign ("-00042"). The result's size on entry is its width
// (0: as wide as needed).
void INTTXT(std::int32_t value, std::string_view justification, std::string& result, int w, int& length);
// Reads the text as a Fortran Fw.0 field. Status 0; -3 when it holds no
// digit; fortran::kConversionError (64) when it is not a number. The value is
// 0 unless the status is 0; a blank text is 0 with status 0.
double TXTDBL(std::string_view text, int& status);
// TXTDBL, then: beyond +-2147483647 the limit with status -1; a fraction cut
// toward zero with status -2.
std::int32_t TXTINT(std::string_view text, int& status);
// Strict conversions of whole strings: a decimal number (D or E exponent)
// that begins at the first character, followed by nothing but white space.
// 1 when converted; else 0 with the value unchanged.
int TextToDouble(std::optional<std::string_view> s, double& value);     // |value| below the largest double
int TextToFloat(std::optional<std::string_view> s, float& value);       // |value| below the largest float
int TextToInt(std::optional<std::string_view> s, std::int32_t& value);  // a whole number strictly inside +-2147483647

// --- Character strings --------------------------------------------------------
// An absent string gives 0 (-1 for positions) from every routine.
int StrEqual(std::optional<std::string_view> a, std::optional<std::string_view> b);
int StrNEqual(std::optional<std::string_view> a, std::optional<std::string_view> b, int n);  // first n characters
int StrEqualNoCase(std::optional<std::string_view> a, std::optional<std::string_view> b);
int StrPrefixNoCase(std::optional<std::string_view> a, std::optional<std::string_view> b, int n);
int FindSubstring(std::optional<std::string_view> pattern, std::optional<std::string_view> s);  // from 0; -1 none
int HasWildcard(std::optional<std::string_view> s);  // 1 when it holds "*" or "&"
// 1 when the whole string matches the pattern; case_flag 0 compares letters
// in upper case, any other value exactly.
int WildMatch(std::optional<std::string_view> pattern, std::optional<std::string_view> s, int case_flag);
// -1 when the word is the keyword, the keyword's length when the word
// abbreviates it (hyphen parts may be abbreviated unless the keyword holds a
// blank; EXIT is never abbreviated), else 0. Letter case is ignored.
int MatchAbbrev(std::optional<std::string_view> keyword, std::optional<std::string_view> word);
// The index (from 0) of the one exact match, else of the one abbreviation;
// -1 when ambiguous, -2 when none.
int MatchInList(std::span<const std::optional<std::string_view>> names, int count, std::optional<std::string_view> word);
std::optional<std::vector<std::int32_t>> AllocZeroed(int n);  // n zero words; absent when n <= 0

// --- Version -------------------------------------------------------------------
void TXTVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);  // this module's version routine

}  // namespace wimpel
