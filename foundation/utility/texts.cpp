/*
 * Offers character and word helpers, most of them thin calls into wimpel. UPCHAR is the one place
 * that sets letter case here, so UPCASE and SAMWRD agree on which letters are equal.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/text/chars.h"
#include "foundation/text/wimpel.h"

namespace {

using wimpel::is_blank;

// The first word of a text's first 150 characters: leading blanks skipped,
// ended by the next blank.
std::string_view first_word(std::string_view text)
{
    text = text.substr(0, 150);
    std::size_t begin = 0;
    while (begin < text.size() && is_blank(text[begin]))
        ++begin;
    std::size_t end = begin;
    while (end < text.size() && !is_blank(text[end]))
        ++end;
    return text.substr(begin, end - begin);
}

}  // namespace

int jurvak::TRMLEN(std::string_view text) { return wimpel::TXTLEN(text); }

// The length is tested first, so a text of length 0 gives -1 and TXTFNB is not called.
int jurvak::FNBPOS(std::string_view text) { return wimpel::TXTLEN(text) == 0 ? -1 : wimpel::TXTFNB(text); }

char jurvak::UPCHAR(char c) { return wimpel::upper(c); }

void jurvak::UPCASE(std::string& text)
{
    for (char& c : text)
        c = UPCHAR(c);
}

void jurvak::CAPWRD(std::string& text) { wimpel::TXTADJ(text, "Initial"); }

// Compares only the first words, ignoring letter case: "Run one" and "RUN two" give 1, "Run" and
// "Runs" give 0. Two blank texts have empty first words and so count as the same.
int jurvak::SAMWRD(std::string_view text1, std::string_view text2)
{
    const std::string_view word1 = first_word(text1);
    const std::string_view word2 = first_word(text2);
    if (word1.size() != word2.size())
        return 0;
    for (std::size_t i = 0; i < word1.size(); ++i)
        if (UPCHAR(word1[i]) != UPCHAR(word2[i]))
            return 0;
    return 1;
}
