#pragma once
// Single characters as the text module sees them: a NUL is a blank, and
// letter case changes touch a-z and A-Z only. For foundation sources only.

#include <string_view>

namespace wimpel {

inline bool is_blank(char c) { return c == ' ' || c == '\0'; }

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the text is q, then text in which every q is doubled, then q:
// the form a reader takes as one quoted word.
inline bool is_quoted_token(std::string_view text, char q)
{
    if (text.size() < 2 || text.front() != q || text.back() != q)
        return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] != q)
            continue;
        if (i + 2 >= text.size() || text[i + 1] != q)
            return false;
        ++i;
    }
    return true;
}

}  // namespace wimpel
