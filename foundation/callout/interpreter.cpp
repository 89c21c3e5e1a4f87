/*
 * Hands command lines to the platform's shell and converts between blank-padded texts and plain
 * strings; SYSCMD trims its text this way before running it and waiting.
 */
#include "foundation/callout/rosnak.h"

#include "foundation/text/wimpel.h"
#include "platform/system.h"

#include <algorithm>

int rosnak::RunCmdInterpreter(std::optional<std::string_view> command, int no_wait, int /*unused*/)
{
    if (!command)
        return platform::kCannotStart;
    return platform::run_shell(*command, no_wait == 0);
}

int rosnak::SYSCMD(std::string_view command) { return RunCmdInterpreter(TextToCStr(command), 0); }

std::string rosnak::TextToCStr(std::string_view text) { return wimpel::plain_text(text); }

int rosnak::CStrToText(std::optional<std::string_view> string, std::string& text)
{
    const std::size_t width = text.size();
    text.assign(width, ' ');
    if (!string)
        return 0;
    // With a width of 5, "ABCDEFG" becomes "ABCDE" and gives 1; "AB" is followed by three blanks
    // and gives 0.
    text.replace(0, std::min(width, string->size()), string->substr(0, width));
    return string->size() > width ? 1 : 0;
}
