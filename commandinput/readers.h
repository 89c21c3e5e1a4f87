#pragma once
// The reading cycle shared by the alternative and value readers; included by
// commandinput/*.cpp only.

#include <functional>
#include <string>
#include <string_view>

namespace vestul::detail {

struct ReadingCycle {
    std::string_view routine;  // named by the system error of a misuse
    std::string_view prompt;
    bool show_default = true;                    // the prompt shows the default while the default switch is on
    bool has_default = false;                    // an empty answer takes the default
    std::string end_line;                        // shown when the command is ended
    std::function<void()> take_default;          // an empty answer: the default's result and log text
    std::function<void(bool asked)> help_lines;  // asked: "?"; else an empty answer without default
    std::function<bool()> check;                 // a typed answer: true when accepted
    std::function<void()> error_lines;           // after a refused answer, when tries remain
    std::function<bool()> empty_answer;          // none: the parameter is blank
};

bool reading_cycle(const ReadingCycle& cycle);  // true when an answer or the default was taken

}  // namespace vestul::detail
