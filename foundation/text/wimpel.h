#pragma once
// Text handling (module WIMPEL): lengths, adjustment and matching of
// blank-padded texts. A text is bytes; a NUL counts as a blank wherever a
// length is measured.

#include <string_view>

namespace wimpel {

// --- Lengths ------------------------------------------------------------
int TXTLEN(std::string_view text);  // position of the last non-blank character, 0 when blank
int TXTFNB(std::string_view text);  // position of the first non-blank character, 0 when blank

}  // namespace wimpel
