// What the command line's words ask before the run log, an argument file,
// the start-up file or a window is opened: the usage text, the version, or
// a word refused.

#include "application/application.h"

#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#ifndef QUBRIX_DOC_DIR
#define QUBRIX_DOC_DIR "/usr/local/share/doc/qubrix"
#endif

namespace {

// Names the family's routines read as qualifiers outside the qualifier table.
constexpr std::array<std::string_view, 2> kAlsoRead = {"PRINT-PAGESIZE", "RUN-MODE"};

std::string lower_case(std::string_view text)
{
    std::string lower;
    for (const char c : text)
        lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

bool ends_with_equals(std::string_view word) { return !word.empty() && word.back() == '='; }

std::string version_line(std::string_view program)
{
    std::string name, description, version, information, remark, date;
    application::APPVRS(name, description, version, information, remark, date);
    return std::string(program) + " " + version + " (" + date + "), " + description + "\n";
}

}  // namespace

std::string application::usage_text(std::string_view program)
{
    const std::string p(program);
    const std::string lower = lower_case(program);
    return "Usage: " + lower + " [/QUALIFIER[=value] ...]\n" +  //
           "       " + lower +
           " --help | -h | --version\n"
           "\n" +
           p +
           " assembles superelements read from interface files into one model file,\n"
           "by commands typed in its window or at the terminal, or read from command files.\n"
           "\n"
           "Qualifiers (one a word; a name may be shortened while it stays unique):\n"
           "  /NAME=name              the model file name.MOD and its command log name.JNL\n"
           "                          (default QUBRIX); a path keeps its folder\n"
           "  /PREFIX=folder/         the folder of the model file\n"
           "  /STATUS=OLD|NEW         open an existing model (default) or make a new one\n"
           "  /COMMAND-FILE=file      run the command file file.JNL first\n"
           "  /INPUT-FILE=file        read the answers from a file as if typed\n"
           "  /INTERFACE=LINE, -L     line mode: no window (with /FORCED-EXIT, no display at all)\n"
           "  /FORCED-EXIT            end at the end of the command file (batch)\n"
           "  /HEADER=NONE|SHORT      leave out or print the run log's banner\n"
           "  /WRITE-SUPERELEMENT=t   write superelement t as an interface file at EXIT\n"
           "  /ARGFILE=file           read further qualifiers from the file's [" +
           lower +
           "] section\n"
           "  /DISPLAY-DEVICE=DUMMY|X-WINDOW  the display device of this run\n"
           "  /PLOT-FORMAT=f, /PLOT-PAGE-SIZE=A4, /PLOT-ORIENTATION=LANDSCAPE, /PLOT-COLOUR=ON\n"
           "                          the plot file's format and page\n"
           "  /WINDOW-SIZE=percent    the graphics window's height (40 to 100)\n"
           "  /EYEDIR-X=x /EYEDIR-Y=y /EYEDIR-Z=z  the viewing direction\n"
           "  /NOname                 switches a qualifier off (/NOFORCED-EXIT)\n"
           "\n"
           "A batch run:\n"
           "  " +
           lower +
           " /STATUS=NEW /NAME=JOB /COMMAND-FILE=job /INTERFACE=LINE /FORCED-EXIT < /dev/null\n"
           "makes JOB.MOD and its command log JOB.JNL, runs the commands of job.JNL and exits;\n"
           "the run log is QUBRIX.MLG in the current folder.\n"
           "\n"
           "Exit codes (the lowest that applies wins):\n"
           "  0  the run ended after EXIT or at the end of its command input\n"
           "  1  no model file could be opened or saved, or a system error\n"
           "  2  the superelement /WRITE-SUPERELEMENT names could not be written at EXIT\n"
           "  3  a batch run gave up its command input before its end, or was interrupted\n"
           "  4  a plot, print or interface file could not be written whole\n"
           "  5  a superelement could not be read\n"
           "  6  a word of the command line was refused (an unknown qualifier, a value it does\n"
           "     not take, a word that is no qualifier, or an unknown --option)\n"
           "\n"
           "The user's guide: docs/ in the source tree, " QUBRIX_DOC_DIR " once installed;\n"
           "man " +
           lower + ", man " + lower + "-modelcheck.\n";
}

namespace {

bool starts_with_no_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && wimpel::upper_copy(text.substr(0, prefix.size())) == prefix;
}

// The qualifier a word without "/" was most likely meant for: a command
// file "first.JNL" or "first" is /COMMAND-FILE=first, a model "job.MOD"
// /NAME=job, "NAME=job" /NAME=job.
std::string meant_qualifier(std::string_view word)
{
    const auto stem = [&](std::size_t extension) { return std::string(word.substr(0, word.size() - extension)); };
    if (word.find('=') != std::string_view::npos)
        return "/" + std::string(word);
    if (word.size() > 4 && wimpel::upper_copy(word.substr(word.size() - 4)) == ".MOD")
        return "/NAME=" + stem(4);
    if (word.size() > 4 && wimpel::upper_copy(word.substr(word.size() - 4)) == ".JNL")
        return "/COMMAND-FILE=" + stem(4);
    return "/COMMAND-FILE=" + std::string(word);
}

bool listed(std::span<const std::string> names, std::string_view value)
{
    return std::find(names.begin(), names.end(), wimpel::upper_copy(value)) != names.end();
}

std::string joined(std::span<const std::string> names)
{
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
    return text;
}

// The plot qualifiers are checked against what this program draws: its
// formats, and the page sizes and orientations of the format the run
// plots in (the one /PLOT-FORMAT names, else the default).
void check_plot_choices(std::vector<jurvak::ArgCheck>& checks, const application::PlotChoices& plots)
{
    std::string format = plots.formats.empty() ? std::string() : plots.formats.front();
    for (jurvak::ArgCheck& check : checks) {
        if (check.name != "PLOT-FORMAT" || check.unknown)
            continue;
        if (listed(plots.formats, check.value)) {
            check.refusal.clear();
            format = wimpel::upper_copy(check.value);
        } else {
            check.refusal = "/PLOT-FORMAT takes " + joined(plots.formats);
        }
    }
    for (jurvak::ArgCheck& check : checks) {
        const bool size = check.name == "PLOT-PAGE-SIZE";
        if ((!size && check.name != "PLOT-ORIENTATION") || check.unknown || format.empty())
            continue;
        const std::vector<std::string> choices = size ? plots.sizes(format) : plots.orientations(format);
        if (listed(choices, check.value))
            check.refusal.clear();
        else
            check.refusal = "/" + check.name + " takes " + joined(choices) + " with the plot format " + format;
    }
}

}  // namespace

application::CommandLineAnswer application::answer_command_line(std::string_view program,
                                                                std::span<const std::string> words,
                                                                const PlotChoices& plots)
{
    CommandLineAnswer answer;
    // --help and --version answer whatever else stands on the line.
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0 && ends_with_equals(words[k - 1]))
            continue;
        if (words[k] == "--help" || words[k] == "-h") {
            answer.exit_code = kExitDone;
            answer.output = usage_text(program);
            return answer;
        }
        if (words[k] == "--version") {
            answer.exit_code = kExitDone;
            answer.output = version_line(program);
            return answer;
        }
    }
    const std::string refusal = "Cmd.Line: ";
    const std::string name(program);
    // Words that are no qualifiers are refused as words; the others are
    // checked as the text of qualifiers they make.
    std::vector<std::string> qualifier_words;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string& word = words[k];
        const bool value = (k > 0 && ends_with_equals(words[k - 1])) || word.starts_with("=");
        if (value || word.starts_with("/") || starts_with_no_case(word, "-L")) {
            qualifier_words.push_back(word);
        } else if (word.starts_with("--")) {
            answer.error += refusal + word + " is not an option of " + name +
                            ": its options are --help and --version, its qualifiers are written /NAME=value\n";
        } else {
            answer.error += refusal + word + " is not a qualifier of " + name + " (did you mean " +
                            meant_qualifier(word) + "?)\n";
        }
    }
    // The words refused above end the run: the text is the whole line's
    // when the run goes on.
    answer.qualifier_text = jurvak::ArgWordsToCmdLine(qualifier_words);
    std::vector<jurvak::ArgCheck> checks = jurvak::CheckArgs(answer.qualifier_text, kAlsoRead);
    check_plot_choices(checks, plots);
    for (const jurvak::ArgCheck& check : checks) {
        if (check.unknown) {
            answer.error += refusal + check.word.substr(0, check.word.find('=')) + " is not a qualifier of " + name;
            answer.error += check.suggestion.empty() ? " (" + lower_case(program) + " --help lists them)"
                                                     : " (did you mean /" + check.suggestion + "?)";
            answer.error += "\n";
        } else if (!check.refusal.empty()) {
            answer.error += refusal + check.word + " is refused: " + check.refusal + "\n";
        }
    }
    if (!answer.error.empty())
        answer.exit_code = kExitRefusedWord;
    return answer;
}
