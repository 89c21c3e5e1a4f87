/*
 * Measures, trims and copies text, with a NUL taken for a blank; positions count from 1.
 */
#include "foundation/text/wimpel.h"

#include "foundation/text/chars.h"

int wimpel::TXTLEN(std::string_view text)
{
    for (std::size_t n = text.size(); n > 0; --n)
        if (!is_blank(text[n - 1]))
            return static_cast<int>(n);
    return 0;
}

int wimpel::TXTFNB(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!is_blank(text[i]))
            return static_cast<int>(i + 1);
    // One past the end, so a blank text has its first position above the 0 that TXTLEN returns.
    return static_cast<int>(text.size()) + 1;
}

std::string wimpel::plain_text(std::string_view text)
{
    const std::size_t length = static_cast<std::size_t>(TXTLEN(text));
    // A blank text keeps its first character; an empty one stays empty.
    return std::string(text.substr(0, length == 0 ? 1 : length));
}

std::string_view wimpel::trimmed(std::string_view text)
{
    return text.substr(0, static_cast<std::size_t>(TXTLEN(text)));
}

std::string wimpel::upper_copy(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = upper(c);
    return result;
}
