#pragma once
// Text handling (module WIMPEL): lengths, adjustment and matching of
// blank-padded texts, and the number texts of messages and legends. A text
// is bytes; a NUL counts as a blank wherever a length is measured. Positions
// are counted from 1.
//
// An in/out text keeps its length: that length is the text's declared width.

#include <string>
#include <string_view>

namespace wimpel {

// --- Lengths ------------------------------------------------------------
int TXTLEN(std::string_view text);  // position of the last non-blank character, 0 when blank
int TXTFNB(std::string_view text);  // position of the first non-blank character, length + 1 when blank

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

}  // namespace wimpel
