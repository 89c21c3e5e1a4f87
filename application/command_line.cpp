// What the command line's words ask before the run log, an argument file,
// the start-up file or a window is opened: the usage text, the version, or
// a word refused.

#include "application/application.h"
#include "application/state.h"

#include "foundation/runtime/runtime.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <optional>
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
           "Qualifiers (one a word; a name, and a keyword value, may be shortened while it\n"
           "stays unique):\n"
           "  /NAME=name              the model file name.MOD and its command log name.JNL\n"
           "                          (default QUBRIX); a path keeps its folder\n"
           "  /PREFIX=folder/         the folder of the model file\n"
           "  /STATUS=OLD|NEW|UNKNOWN open an existing model (default) or make a new one;\n"
           "                          UNKNOWN is said and taken as OLD\n"
           "  /COMMAND-FILE=file      run the command file file.JNL first\n"
           "  /INPUT-FILE=file        read the answers from a file as if typed\n"
           "  /INTERFACE=LINE, -L     line mode: no window (with /FORCED-EXIT, no display at all);\n"
           "                          WINDOWS, PICK or COMMAND: the window\n"
           "  /FORCED-EXIT            end at the end of the command file (batch)\n"
           "  /HEADER=NONE|SHORT      leave out or print the run log's banner\n"
           "  /WRITE-SUPERELEMENT=t   write superelement t (1 to " +
           std::to_string(detail::integer_setting_start(setting::kLargestInteger)) +
           ") as an interface file\n"
           "                          at EXIT\n"
           "  /ARGFILE=file           read further qualifiers from the file's [" +
           lower +
           "] and [tarno]\n"
           "                          sections; a file that cannot be read is refused\n"
           "  /ARGINFO=NONE|ERROR|ALL what the qualifiers' parse says: nothing, its errors, or\n"
           "                          every qualifier stored\n"
           "  /DISPLAY-DEVICE=DUMMY|X-WINDOW  the display device of this run\n"
           "  /PLOT-FORMAT=f, /PLOT-PAGE-SIZE=A4, /PLOT-ORIENTATION=LANDSCAPE, /PLOT-COLOUR=ON\n"
           "                          the plot file's format and page (the sizes and\n"
           "                          orientations of the format the run starts with)\n"
           "  /PRINT-PAGESIZE=lines, /PRINT-FORMFEED=ASCII|FORTRAN  the print file's pages\n"
           "  /WINDOW-SIZE=percent    the graphics window's height (40 to 100)\n"
           "  /EYEDIR-X=x /EYEDIR-Y=y /EYEDIR-Z=z  the viewing direction\n"
           "  /RUN-MODE=BATCH         a failed start is told on the terminal, in no box\n"
           "  /NOname                 switches a qualifier off (/NOFORCED-EXIT)\n"
           "Taken and kept for the family's other programs, without effect here:\n"
           "  /COMPANY-NAME=text /DISPLAY-COLOUR=ON|OFF /EXECUTABLE=file /HELPFILE=file\n"
           "  /MENUFILE=file /MODE=text /NETDEBUG /PARENT-NETADDR=n /PARENT-NODE=text\n"
           "  /PROGRAM=text /READ-SUPERELEMENT=t /STRUCTURE-TYPE=text /VERSION=text\n"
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
           "     (it does not exist or is first-level, or its file was not written whole)\n"
           "  3  a batch run gave up its command input before its end, or was interrupted\n"
           "  4  a plot, print or interface file could not be written whole\n"
           "  5  a superelement could not be read\n"
           "  6  a word of the command line was refused (an unknown qualifier, a value it does\n"
           "     not take or outside its range, a word that is no qualifier, or an unknown\n"
           "     --option), or the argument file it names cannot be read\n"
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

std::string joined(std::span<const std::string> names)
{
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
    return text;
}

// A plot qualifier's value matched against the program's choices; "" and
// `value` the choice in full when it is one of them, else why not.
std::string plot_refusal(std::string_view name, std::string& value, std::span<const std::string> choices,
                         std::string_view with)
{
    const int found = application::detail::match_choice(choices, value);
    if (found >= 0) {
        value = choices[static_cast<std::size_t>(found)];
        return {};
    }
    if (found == -1) {
        std::vector<std::string> meant;
        for (const std::string& choice : choices)
            if (wimpel::MatchAbbrev(choice, value) != 0)
                meant.push_back(choice);
        return value + " abbreviates more than one value of /" + std::string(name) + ": " + joined(meant);
    }
    return "/" + std::string(name) + " takes " + joined(choices) + std::string(with);
}

// The plot format the run starts with when the command line names none:
// the argument file's (the first PLOT-FORMAT it stores: a keyword that
// abbreviates more than one of the table's is dropped), when this program
// has it; else the default.
std::string file_plot_format(std::span<const jurvak::ArgCheck> file_checks, const application::PlotChoices& plots)
{
    for (const jurvak::ArgCheck& check : file_checks) {
        if (check.name != "PLOT-FORMAT" || check.ambiguous_value)
            continue;
        std::string value = check.value;
        if (plot_refusal(check.name, value, plots.formats, "").empty())
            return value;
        break;
    }
    return plots.formats.empty() ? std::string() : plots.formats.front();
}

// The plot qualifiers are checked against what this program draws: its
// formats, and the page sizes and orientations of the format the run
// starts with (the one /PLOT-FORMAT names, else the argument file's, else
// the default).
void check_plot_choices(std::vector<jurvak::ArgCheck>& checks, std::span<const jurvak::ArgCheck> file_checks,
                        const application::PlotChoices& plots)
{
    std::string format;
    for (jurvak::ArgCheck& check : checks) {
        // A keyword the table's list finds ambiguous is dropped by the
        // parser: its refusal stands even where this program's list has one.
        if (check.name != "PLOT-FORMAT" || check.unknown || check.ambiguous_value)
            continue;
        check.refusal = plot_refusal(check.name, check.value, plots.formats, "");
        if (check.refusal.empty())
            format = check.value;
    }
    if (format.empty())
        format = file_plot_format(file_checks, plots);
    for (jurvak::ArgCheck& check : checks) {
        const bool size = check.name == "PLOT-PAGE-SIZE";
        if ((!size && check.name != "PLOT-ORIENTATION") || check.unknown || check.ambiguous_value || format.empty())
            continue;
        const std::vector<std::string> choices = size ? plots.sizes(format) : plots.orientations(format);
        check.refusal = plot_refusal(check.name, check.value, choices, " with the plot format " + format);
    }
}

// Values the table takes that the program cannot keep: an eye direction
// beyond a 32-bit real, a superelement to write at exit outside the
// numbers superelements have.
void check_ranges(std::vector<jurvak::ArgCheck>& checks)
{
    const int largest = application::detail::integer_setting_start(application::setting::kLargestInteger);
    for (jurvak::ArgCheck& check : checks) {
        if (!check.refusal.empty() || check.unknown || check.negated)
            continue;
        if (check.name.starts_with("EYEDIR-")) {
            double value = 0.0;
            if (wimpel::TextToDouble(check.value, value) == 1)
                check.refusal = application::detail::eye_component_refusal(check.name, value);
        } else if (check.name == "WRITE-SUPERELEMENT") {
            std::int32_t type = 0;
            if (wimpel::TextToInt(check.value, type) == 1 && (type < 1 || type > largest))
                check.refusal = "/WRITE-SUPERELEMENT takes a superelement number from 1 to " + std::to_string(largest);
        }
    }
}

// The argument file the command line names: the last /ARGFILE given,
// none after /NOARGFILE.
std::optional<std::string> argument_file(std::span<const jurvak::ArgCheck> checks)
{
    std::optional<std::string> file;
    for (const jurvak::ArgCheck& check : checks)
        if (check.name == "ARGFILE" && check.refusal.empty())
            file = check.negated ? std::nullopt : std::optional<std::string>(check.value);
    return file;
}

}  // namespace

int application::detail::match_choice(std::span<const std::string> names, std::string_view value)
{
    const std::vector<std::optional<std::string_view>> list(names.begin(), names.end());
    return wimpel::MatchInList(list, static_cast<int>(list.size()), value);
}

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
    // The argument file is read now for the plot format the run starts
    // with; one that cannot be read would lose every qualifier it holds.
    std::vector<jurvak::ArgCheck> file_checks;
    if (const std::optional<std::string> file = argument_file(checks)) {
        int status = 0;
        file_checks = jurvak::CheckArgFile(*file, program, kAlsoRead, status);
        if (status != 0) {
            std::string reason;
            runtime::IOSTXT(status, reason);
            reason.resize(static_cast<std::size_t>(jurvak::TRMLEN(reason)));
            reason.erase(0, std::min(reason.find_first_not_of(' '), reason.size()));
            answer.error += refusal + "the argument file " + *file + " cannot be read: " + reason + "\n";
        }
    }
    check_plot_choices(checks, file_checks, plots);
    check_ranges(checks);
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
