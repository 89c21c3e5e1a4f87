// What the command line's words ask before the run log, an argument file,
// the start-up file or a window is opened: the usage text, the version, or
// a word refused.

#include "application/application.h"

#include "foundation/utility/jurvak.h"

#include <array>
#include <string>
#include <string_view>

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
           "  6  a word of the command line was refused (an unknown qualifier or --option)\n"
           "\n"
           "The user's guide: docs/ in the source tree, " QUBRIX_DOC_DIR " once installed;\n"
           "man " +
           lower + ", man " + lower + "-modelcheck.\n";
}

application::CommandLineAnswer application::answer_command_line(std::string_view program,
                                                                std::span<const std::string> words)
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
    for (std::size_t k = 0; k < words.size(); ++k) {
        if ((k > 0 && ends_with_equals(words[k - 1])) || words[k].rfind("--", 0) != 0)
            continue;
        answer.error += refusal + words[k] + " is not an option of " + std::string(program) +
                        ": its options are --help and --version, its qualifiers are written /NAME=value\n";
    }
    answer.qualifier_text = jurvak::ArgWordsToCmdLine(words);
    for (const jurvak::UnknownArg& unknown : jurvak::UnknownArgs(answer.qualifier_text, kAlsoRead)) {
        answer.error += refusal + "/" + unknown.name + " is not a qualifier of " + std::string(program);
        answer.error += unknown.suggestion.empty() ? " (" + lower_case(program) + " --help lists them)"
                                                   : " (did you mean /" + unknown.suggestion + "?)";
        answer.error += "\n";
    }
    if (!answer.error.empty())
        answer.exit_code = kExitRefusedWord;
    return answer;
}
