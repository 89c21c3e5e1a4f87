#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t kMostWords = 10;

struct Word {
    std::size_t start = 0;   // index in the text
    std::size_t length = 0;  // characters kept
};

bool is_separator(char c) { return c == ' ' || c == '-'; }

}  // namespace

void wimpel::TXTSHR(std::string& text, int maximum, int& length)
{
    const std::size_t t = static_cast<std::size_t>(TXTLEN(text));
    length = static_cast<int>(t);
    if (maximum < 0 || static_cast<std::size_t>(maximum) >= t)
        return;

    // The words: runs of characters other than blank and hyphen; the tenth
    // runs to the end of the text, separators and all.
    std::array<Word, kMostWords> words;
    std::size_t count = 0;
    for (std::size_t i = 0; i < t && count < kMostWords;) {
        while (i < t && is_separator(text[i]))
            ++i;
        if (i >= t)
            break;
        std::size_t end = i;
        if (count == kMostWords - 1)
            end = t;
        else
            while (end < t && !is_separator(text[end]))
                ++end;
        words[count++] = Word{i, end - i};
        i = end;
    }
    if (count < 2)
        return;

    // Candidates: the words longer than 4, longest first, equal lengths in
    // text order.
    std::array<std::size_t, kMostWords> order;
    std::size_t candidates = 0;
    for (std::size_t k = 0; k < count; ++k)
        if (words[k].length > 4)
            order[candidates++] = k;
    if (candidates == 0)
        return;
    std::stable_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(candidates),
                     [&words](std::size_t a, std::size_t b) { return words[a].length > words[b].length; });

    // Shorten the longest words down towards the next length, and share out
    // the excess once one step would remove enough.
    std::size_t current = t;
    const std::size_t target = static_cast<std::size_t>(maximum);
    while (current > target) {
        const std::size_t g1 = words[order[0]].length;
        std::size_t f = 1;
        while (f < candidates && words[order[f]].length == g1)
            ++f;
        const std::size_t g2 = f < candidates ? std::max<std::size_t>(words[order[f]].length, 4) : 4;
        if (g1 <= g2)
            break;  // nothing left to cut: the text stays too long
        const std::size_t step = g1 - g2;
        const std::size_t excess = current - target;
        if (f * step >= excess) {
            const std::size_t q = excess / f;
            const std::size_t r = excess % f;
            for (std::size_t k = 0; k < f; ++k)
                words[order[k]].length -= k < f - r ? q : q + 1;
            break;
        }
        for (std::size_t k = 0; k < f; ++k)
            words[order[k]].length -= step;
        current -= f * step;
    }

    // Rebuild: the first word stays; each later one follows the previous one
    // after the last separator that stood before it.
    std::string rebuilt = text.substr(0, words[0].start);
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0)
            rebuilt += text[words[k].start - 1];
        rebuilt.append(text, words[k].start, words[k].length);
    }
    rebuilt.resize(text.size(), ' ');
    text = std::move(rebuilt);
    length = TXTLEN(text);
}

void wimpel::TXTSHR(std::string& text, int maximum)
{
    int length = 0;
    TXTSHR(text, maximum, length);
}
