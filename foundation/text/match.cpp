/*
 * Compares words with keywords and names as abbreviations, against wildcard patterns or as plain
 * strings. TXTALT rates alternatives through compare_alternative, MatchInList rates names through
 * MatchAbbrev, and both let an exact match outrank abbreviations and tell an ambiguous word from
 * an unknown one. Their rules differ: TXTALT trims its texts and accepts a word longer than the
 * alternative, MatchAbbrev does neither. An absent optional text counts as no match.
 */
#include "foundation/text/wimpel.h"

#include "foundation/text/chars.h"

#include <algorithm>

namespace {

using wimpel::trimmed;
using wimpel::upper;

// How one alternative of TXTALT compares with the word.
enum class Match { none, partial, exact };

Match compare_alternative(std::string_view word, std::string_view alternative)
{
    // Past its end a text reads as a blank: an empty text against a
    // non-empty one compares one blank with the other's first character.
    if (word.empty() != alternative.empty()) {
        const char first = word.empty() ? alternative.front() : word.front();
        return first == ' ' ? Match::partial : Match::none;
    }
    std::size_t i = 0;
    std::size_t j = 0;
    bool all_equal = true;
    while (i < word.size() && j < alternative.size()) {
        const char w = upper(word[i]);
        if (w == upper(alternative[j])) {
            ++i;
            ++j;
            continue;
        }
        // After L and I, the hyphen of "LI-S" meets the N of "LINEAR-SET"; j moves on to the
        // hyphen there, and S is compared with S. Hyphens that meet directly were already taken as
        // equal characters above.
        if (w != '-')
            return Match::none;
        // A hyphen in the word abbreviates the rest of this hyphen part of
        // the alternative: "LI-S" stands for "LINEAR-SET".
        while (j < alternative.size() && alternative[j] != '-' && alternative[j] != ' ')
            ++j;
        // The skipped part must end in a hyphen: "LI-S" matches neither "LINEAR" nor "LINEAR SET".
        if (j >= alternative.size() || alternative[j] != '-')
            return Match::none;
        // Equal sizes alone do not prove equality: "A-BC" gets through the loop against "AX-B",
        // and both have four characters.
        all_equal = false;
        ++i;
        ++j;
    }
    // One of them is used up: the word abbreviates the alternative, or it
    // begins with the whole alternative ("OLDX" matches "OLD").
    if (all_equal && word.size() == alternative.size())
        return Match::exact;
    return Match::partial;
}

}  // namespace

// Returns the alternative's number counted from 1, 0 when none matches, or minus the number of
// partial matches when there are several. With LIST and LINE, "LIS" gives 1 and "LI" gives -2.
int wimpel::TXTALT(std::string_view word, std::span<const std::string_view> alternatives, int count)
{
    const std::string_view w = trimmed(word);
    const std::size_t n = std::min(alternatives.size(), static_cast<std::size_t>(std::max(count, 0)));
    int matches = 0;
    int last = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const Match match = compare_alternative(w, trimmed(alternatives[k]));
        // Ends the search even after earlier partial matches, so OLDER standing before OLD does
        // not make "OLD" ambiguous.
        if (match == Match::exact)
            return static_cast<int>(k) + 1;
        if (match == Match::partial) {
            ++matches;
            last = static_cast<int>(k) + 1;
        }
    }
    return matches == 1 ? last : -matches;
}

// Returns 0 for no match, -1 for equality apart from case, and the keyword's length for an
// abbreviation. Blanks at the end count, so callers pass texts without padding.
int wimpel::MatchAbbrev(std::optional<std::string_view> keyword, std::optional<std::string_view> word)
{
    if (!keyword || !word || word->empty())
        return 0;
    const std::string_view k = *keyword;
    const std::string_view w = *word;
    const bool keyword_has_blank = k.find(' ') != std::string_view::npos;
    std::size_t i = 0;  // in the word
    std::size_t j = 0;  // in the keyword
    while (i < w.size()) {
        if (j >= k.size())
            return 0;  // the keyword is used up before the word
        if (upper(w[i]) == upper(k[j])) {
            ++i;
            ++j;
            continue;
        }
        // A hyphen abbreviates only after at least one other character, and only when the keyword
        // has no blank.
        if (w[i] != '-' || i == 0 || keyword_has_blank)
            return 0;
        while (j < k.size() && k[j] != '-')
            ++j;
        if (j >= k.size())
            return 0;
        ++i;
        ++j;
    }
    // Equal sizes do prove equality here: a skipped part would have used up more characters of the
    // keyword than of the word.
    if (w.size() == k.size())
        return -1;
    if (StrEqualNoCase(k, "EXIT") == 1)  // never abbreviated
        return 0;
    return static_cast<int>(k.size());
}

// Returns the name's index counted from 0, -1 when several names match equally well, and -2 when
// none does.
int wimpel::MatchInList(std::span<const std::optional<std::string_view>> names, int count,
                        std::optional<std::string_view> word)
{
    const std::size_t n = std::min(names.size(), static_cast<std::size_t>(std::max(count, 0)));
    int exact = -2;
    int abbreviated = -2;
    for (std::size_t i = 0; i < n; ++i) {
        const int match = MatchAbbrev(names[i], word);
        // -2 means none so far. A second hit turns the index into -1, and further hits leave it
        // there.
        if (match == -1)
            exact = exact == -2 ? static_cast<int>(i) : -1;
        else if (match > 0)
            abbreviated = abbreviated == -2 ? static_cast<int>(i) : -1;
    }
    return exact != -2 ? exact : abbreviated;
}

int wimpel::WildMatch(std::optional<std::string_view> pattern, std::optional<std::string_view> s, int case_flag)
{
    if (!pattern || !s)
        return 0;
    const std::string_view p = *pattern;
    const std::string_view t = *s;
    const auto same = [case_flag](char a, char b) { return case_flag == 0 ? upper(a) == upper(b) : a == b; };
    // Greedy matching that remembers the last "*": on a mismatch that star
    // takes one more character. This finds a match whenever trying every
    // split would, without the exponential cost of trying them all.
    std::size_t i = 0;
    std::size_t j = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    // For "A*C" against "ABCC" the star first takes nothing, then B, then the first C as well,
    // because that C left one character of the text over; the last C completes the match.
    while (j < t.size()) {
        // The star is tested before the comparison of characters, so a "*" in the text cannot use
        // it up as a plain character.
        if (i < p.size() && p[i] == '*') {
            star = i++;
            resume = j;
        } else if (i < p.size() && (p[i] == '&' || same(p[i], t[j]))) {
            ++i;
            ++j;
        } else if (star != std::string_view::npos) {
            i = star + 1;
            j = ++resume;
        } else {
            return 0;
        }
    }
    // The text is used up, so only stars, which may stand for nothing, can remain in the pattern.
    while (i < p.size() && p[i] == '*')
        ++i;
    return i == p.size() ? 1 : 0;
}

bool wimpel::TXTWLD(std::string_view name, int name_length, std::string_view pattern, int pattern_length)
{
    const auto first = [](std::string_view text, int length) {
        return text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()))));
    };
    // Dropping trailing blanks lets padded names and patterns compare by their content. The flag 1
    // below makes upper and lower case differ.
    const std::string n = plain_text(first(name, name_length));
    const std::string p = plain_text(first(pattern, pattern_length));
    return WildMatch(p, n, 1) == 1;
}

// Two absent texts are not equal either.
int wimpel::StrEqual(std::optional<std::string_view> a, std::optional<std::string_view> b)
{
    return a && b && *a == *b ? 1 : 0;
}

// A text shorter than n is compared whole: "AB" and "ABC" are equal for n 2 but not for n 3. With
// n 0 or less nothing is compared and the result is 1.
int wimpel::StrNEqual(std::optional<std::string_view> a, std::optional<std::string_view> b, int n)
{
    if (!a || !b)
        return 0;
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    return a->substr(0, count) == b->substr(0, count) ? 1 : 0;
}

int wimpel::StrPrefixNoCase(std::optional<std::string_view> a, std::optional<std::string_view> b, int n)
{
    if (!a || !b)
        return 0;
    const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
    const std::string_view x = a->substr(0, count);
    const std::string_view y = b->substr(0, count);
    return x.size() == y.size() &&
                   std::equal(x.begin(), x.end(), y.begin(), [](char c, char d) { return upper(c) == upper(d); })
               ? 1
               : 0;
}

int wimpel::StrEqualNoCase(std::optional<std::string_view> a, std::optional<std::string_view> b)
{
    // Without the size test "AB" would equal "ABC", as only the first a->size() characters are
    // compared below.
    if (!a || !b || a->size() != b->size())
        return 0;
    return StrPrefixNoCase(a, b, static_cast<int>(a->size()));
}

// The position counts from 0, and an empty pattern is found at 0.
int wimpel::FindSubstring(std::optional<std::string_view> pattern, std::optional<std::string_view> s)
{
    if (!pattern || !s)
        return -1;
    const std::size_t at = s->find(*pattern);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int wimpel::HasWildcard(std::optional<std::string_view> s)
{
    return s && s->find_first_of("*&") != std::string_view::npos ? 1 : 0;
}

// A size of 0 or less gives no vector at all, which callers can tell from an empty one.
std::optional<std::vector<std::int32_t>> wimpel::AllocZeroed(int n)
{
    if (n <= 0)
        return std::nullopt;
    return std::vector<std::int32_t>(static_cast<std::size_t>(n), 0);
}
