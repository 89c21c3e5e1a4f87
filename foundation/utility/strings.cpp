/*
 * Works on optional texts, where no text at all differs from an empty one; most functions here
 * pass a missing text through as missing. Results are new strings, so they do not depend on the
 * caller's buffer. QuoteString and QuotedToken are a pair, one doubling inner quotes and the other
 * undoubling them, and NextToken walks a line by moving the caller's position.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/text/chars.h"

#include <algorithm>

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int jurvak::SafeStrLen(StringIn s) { return s ? static_cast<int>(s->size()) : 0; }

jurvak::String jurvak::DupString(StringIn s)
{
    if (!s)
        return std::nullopt;
    return std::string(*s);
}

jurvak::String jurvak::DupStringN(StringIn s, int n)
{
    if (!s)
        return std::nullopt;
    // A negative n gives an empty text, and an n past the end gives the whole text.
    return std::string(s->substr(0, static_cast<std::size_t>(std::max(n, 0))));
}

jurvak::String jurvak::ConcatStrings(StringIn a, StringIn b)
{
    // One missing side counts as empty; the result is missing only when both are.
    if (!a && !b)
        return std::nullopt;
    std::string joined;
    joined.reserve(static_cast<std::size_t>(SafeStrLen(a) + SafeStrLen(b)));
    if (a)
        joined += *a;
    if (b)
        joined += *b;
    return joined;
}

// The joined text is complete before slot is assigned, so b may view slot's own characters.
void jurvak::AppendString(String& slot, StringIn b) { slot = ConcatStrings(slot ? StringIn(*slot) : std::nullopt, b); }

bool jurvak::FreeString(String& slot)
{
    const bool held = slot.has_value();
    slot.reset();
    return held;
}

void jurvak::ReplaceString(String& slot, String s) { slot = std::move(s); }

int jurvak::IsEmptyString(StringIn s) { return !s || s->empty() ? 1 : 0; }

int jurvak::IsBlankString(StringIn s)
{
    // A missing text is not blank here, though IsEmptyString counts it as empty; an empty text is
    // both.
    if (!s)
        return 0;
    return std::all_of(s->begin(), s->end(), is_space) ? 1 : 0;
}

jurvak::String jurvak::TrimCopy(StringIn s)
{
    if (!s)
        return std::nullopt;
    std::size_t begin = 0;
    std::size_t end = s->size();
    while (begin < end && is_space((*s)[begin]))
        ++begin;
    while (end > begin && is_space((*s)[end - 1]))
        --end;
    // A text of white space only comes back as missing, not as an empty string.
    if (begin == end)
        return std::nullopt;
    return std::string(s->substr(begin, end - begin));
}

jurvak::String jurvak::UpperCopy(StringIn s)
{
    if (!s)
        return std::nullopt;
    std::string copy(*s);
    UPCASE(copy);
    return copy;
}

jurvak::String jurvak::LowerCopy(StringIn s)
{
    if (!s)
        return std::nullopt;
    std::string copy(*s);
    std::transform(copy.begin(), copy.end(), copy.begin(), wimpel::lower);
    return copy;
}

jurvak::String jurvak::QuoteString(StringIn s, char q)
{
    if (!s)
        return std::nullopt;
    if (s->empty())
        return std::string{q, ' ', q};
    // Only a text that reads back as one quoted token is taken as quoted
    // already: "'A' B 'C'" or a lone "'" would not read back the same.
    if (wimpel::is_quoted_token(*s, q))
        return std::string(*s);
    std::string quoted(1, q);
    // With q as ', the text it's becomes 'it''s'.
    for (char c : *s) {
        quoted += c;
        if (c == q)
            quoted += q;
    }
    quoted += q;
    return quoted;
}

jurvak::String jurvak::QuoteIfBlank(StringIn s, char q)
{
    if (!s)
        return std::nullopt;
    // Only a blank or an empty text calls for quotes; a tab alone does not.
    if (s->empty() || s->find(' ') != std::string_view::npos)
        return QuoteString(s, q);
    return std::string(*s);
}

// Reads the quoted text that opens exactly at position. For 'A''B' from 0 it returns A'B and sets
// position to 6, just past the closing quote. Without a closing quote nothing is returned and
// position stays.
jurvak::String jurvak::QuotedToken(StringIn s, char q, int& position)
{
    if (!s || position < 0 || static_cast<std::size_t>(position) >= s->size() || (*s)[position] != q)
        return std::nullopt;
    std::string token;
    for (std::size_t i = static_cast<std::size_t>(position) + 1; i < s->size(); ++i) {
        if ((*s)[i] != q) {
            token += (*s)[i];
            continue;
        }
        if (i + 1 < s->size() && (*s)[i + 1] == q) {
            token += q;
            ++i;
            continue;
        }
        position = static_cast<int>(i + 1);
        if (token.empty())
            return std::string(1, ' ');  // an empty quoted text is a blank
        return token;
    }
    return std::nullopt;
}

jurvak::String jurvak::NextToken(StringIn s, char q, int& position)
{
    if (!s || position < 0)
        return std::nullopt;
    std::size_t at = static_cast<std::size_t>(position);
    while (at < s->size() && is_space((*s)[at]))
        ++at;
    // Stored before any return, so the caller's position has passed the white space even when no
    // token follows.
    position = static_cast<int>(std::min(at, s->size()));
    if (at >= s->size())
        return std::nullopt;
    // A quote opens a quoted token only at its start; inside a word it is an ordinary character. A
    // q of '\0' turns quoting off.
    if (q != '\0' && (*s)[at] == q)
        return QuotedToken(s, q, position);
    std::size_t end = at;
    while (end < s->size() && !is_space((*s)[end]))
        ++end;
    position = static_cast<int>(end);
    return std::string(s->substr(at, end - at));
}
