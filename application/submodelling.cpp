// The sub-modelling task: TASK (TSKCMD), the task's own command loop
// (SMCMDS) with its scope dialogue and SET items, and RUN (SMEXEC), which
// writes the data input file PELKAN.INP, runs the sub-modelling program
// PELKAN and waits for it.
//
// PELKAN.INP, in the working directory, opened NEW (an older file is kept as
// PELKAN.INP.bak). Every line begins with one blank; each record line is
// preceded by one comment line beginning "%":
//
//   columns     record line
//   2 .. 9      identifier
//   10 .. 19    nrec, the number of lines of the record (I10)
//   20 ..       SMCOOTOL: the tolerance (1PE16.6)
//               SMMATELN, SMMIXDOF: one integer (I10)
//               SMGLOPRF, SMGLONAM, SMSUBPRF, SMSUBNAM: a blank, then the
//               text in 260 columns, trailing blanks written
//               SMSSCOPE: scope code, nsel (I10 each); nrec is nsel + 1
//               SMENDFIL: nothing
//
// After SMSSCOPE, when nsel is above 0, one comment line and nsel lines of
// nine blanks, type (I10) and index (I10). Scope code 0: every
// superelement; 1: only the listed ones; 2: all but the listed ones.

#include "application/application.h"
#include "application/commands.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/utility/jurvak.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace value_prompt = application::value_prompt;
using application::detail::getc_trimmed;
using application::detail::geti;
using application::detail::state;
using application::detail::SubModelling;
namespace setting = application::setting;

constexpr int kTextLength = 260;
constexpr int kAssembly = 1;
constexpr int kSubModelling = 2;

void say(std::string_view text, int level)
{
    zantip::MSGPUT(text);
    zantip::MSGUSE(level);
}

void say(std::string_view first, std::string_view second, int level)
{
    zantip::MSGPUT(first);
    zantip::MSGPUT(second);
    zantip::MSGUSE(level);
}

// The alternatives of the sub-modelling menus, by their index in the lists
// the menus give ask_choice.
enum ScopeChange { kScopeAll = 1, kScopeChangeEnd };
enum ScopeMenu { kScopeExclude = 1, kScopeInclude, kScopeList, kScopeEnd };
enum SubModellingSet {
    kSetCoordinateTolerance = 1,
    kSetCommandInputFile,
    kSetGlobalResultsFile,
    kSetMatch,
    kSetMixedDofs,
    kSetInterfaceFile,
};

// A prompt with the alternatives given here (default_index 0: no default):
// the index of the choice, 0 when an integer was given instead (after
// ALWINT) or nothing was chosen.
int ask_choice(std::string_view prompt, std::initializer_list<std::string_view> words, int default_index)
{
    std::array<std::string, 6> alternatives;
    std::size_t count = 0;
    for (std::string_view word : words)
        alternatives.at(count++) = word;
    if (default_index == 0)
        vestul::NODEFT();
    int index = 0;
    vestul::NXTALT(index, default_index, prompt, std::span(alternatives).first(count), static_cast<int>(count));
    return index;
}

// A file or folder name of up to 260 characters, as typed, without trailing
// blanks; false after an abort.
bool ask_text(std::string_view prompt, std::string_view default_text, std::string& value)
{
    std::string answer(kTextLength, ' ');
    int length = 0;
    vestul::next_name(answer, length, default_text, prompt);
    if (vestul::TRMNAT())
        return false;
    answer.resize(static_cast<std::size_t>(jurvak::TRMLEN(answer)));
    value = answer;
    return true;
}

bool scope_is_empty(const SubModelling& m) { return !m.scope_all && m.selected.empty(); }

// --- TASK ------------------------------------------------------------------

void list_scope(const SubModelling& m)
{
    if (m.scope_all)
        say(m.selected.empty() ? "All super-elements are included in scope."
                               : "All super-elements are included in scope, except:",
            0);
    else
        say(m.selected.empty() ? "No super-elements are included in scope."
                               : "The following super-elements are included in scope:",
            0);
    if (m.selected.empty())
        return;
    say("Super-element   type:     index:", 0);
    // One message a line: the list may be longer than the message buffer.
    for (const std::array<int, 2>& entry : m.selected) {
        zantip::MSGPUT("              $$$$$$$$   $$$$$$$$");
        zantip::MSGINT(entry[0]);
        zantip::MSGINT(entry[1]);
        zantip::MSGUSE(0);
    }
}

// EXCLUDE or INCLUDE: superelements by type and index until END. The list
// holds the exceptions of the scope flag: a pair is added by the operation
// that makes exceptions (INCLUDE while the flag says "only the listed",
// EXCLUDE while it says "all but the listed") and removed by the other.
// false after an abort.
bool change_scope(bool include)
{
    SubModelling& m = state().sub_modelling;
    const std::string_view prompt = include ? "Select type to be included in defined scope"
                                            : "Select type to be excluded from defined scope";
    for (;;) {
        vestul::ALWINT();
        const int choice = ask_choice(prompt, {"ALL", "END"}, kScopeChangeEnd);
        if (vestul::TRMNAT())
            return false;
        if (choice == kScopeChangeEnd)
            return true;
        if (choice == kScopeAll) {
            m.selected.clear();
            m.scope_all = include;
            continue;
        }
        const int type = vestul::ANSINT();
        if (type <= 0) {
            say("Super-element type number must be given positive", 2);
            vestul::NEWTRY(1);
            continue;
        }
        if (m.selected.empty() && m.scope_all == include) {
            if (include)
                say("All super-elements are already defined in scope.", "Please use the EXCLUDE option", 2);
            else
                say("No super-elements are defined in scope.", "Please use the INCLUDE option", 2);
            vestul::NEWTRY(1);
            continue;
        }
        const bool adding = include != m.scope_all;
        if (adding && m.selected.size() >= application::detail::kSubModellingEntries) {
            say("No more than 1000 super-elements can be listed in the scope", 2);
            vestul::NEWTRY(1);
            continue;
        }
        int index = 0;
        vestul::NODEFT();
        vestul::NXTINT(index, 0, "Super-element index");
        if (vestul::TRMNAT())
            return false;
        const std::array<int, 2> pair = {type, index};
        const auto found = std::find(m.selected.begin(), m.selected.end(), pair);
        if (adding) {
            if (found != m.selected.end())
                say("This super-element has already been defined", 2);
            else
                m.selected.push_back(pair);
        } else {
            if (found == m.selected.end())
                say("This super-element has not been selected previously", 2);
            else
                m.selected.erase(found);
        }
    }
}

// The scope dialogue until END with a scope that is not empty; false after
// an abort.
bool scope_dialogue()
{
    for (;;) {
        const int choice = ask_choice("Define scope of super-elements", {"EXCLUDE", "INCLUDE", "LIST", "END"},
                                      kScopeList);
        if (vestul::TRMNAT())
            return false;
        switch (choice) {
        case kScopeExclude:
        case kScopeInclude:
            if (!change_scope(choice == kScopeInclude))
                return false;
            break;
        case kScopeList:
            list_scope(state().sub_modelling);
            break;
        default:
            if (!scope_is_empty(state().sub_modelling))
                return true;
            say("No super-elements are included in scope", 0);
            break;
        }
    }
}

void define_command()
{
    ask_choice("Define", {"SCOPE"}, 1);
    if (vestul::TRMNAT())
        return;
    ask_choice("Define scope", {"SUPER-ELEMENT"}, 1);
    if (vestul::TRMNAT())
        return;
    scope_dialogue();
}

// --- SET -----------------------------------------------------------------------

void coordinate_tolerance()
{
    SubModelling& m = state().sub_modelling;
    for (;;) {
        float value = 0.0F;
        vestul::NXTREA(value, m.coordinate_tolerance, "Coordinate tolerance");
        if (vestul::TRMNAT())
            return;
        if (value < 0.0F) {
            say("Coordinate tolerance must be given positive", 2);
            vestul::NEWTRY(1);
            continue;
        }
        m.coordinate_tolerance = value;
        return;
    }
}

// A file prefix and name; a blank name is refused and asked again.
void file_names(std::string_view prefix_prompt, std::string_view name_prompt, std::string& prefix, std::string& name)
{
    std::string new_prefix;
    if (!ask_text(prefix_prompt, prefix, new_prefix))
        return;
    for (;;) {
        std::string new_name;
        if (!ask_text(name_prompt, name, new_name))
            return;
        if (new_name.empty()) {
            say("No name specified, blank is illegal", 2);
            vestul::NEWTRY(1);
            continue;
        }
        prefix = new_prefix;
        name = new_name;
        return;
    }
}

// What ends a SET item: done, or the "Set" prompt asked again.
enum class SetEnd { Done, AskAgain };

// The command input file the # command reads. Only at the terminal: in a
// command file the answers are read and nothing is opened.
SetEnd command_input_file()
{
    std::string prefix;
    if (!ask_text("Command input file prefix", getc_trimmed(setting::kFilePrefix, kTextLength), prefix))
        return SetEnd::Done;
    std::string prompt;
    application::QBXNXT(value_prompt::kFileName, prompt);
    std::string name;
    if (!ask_text(prompt, getc_trimmed(setting::kCommandInputFile, kTextLength), name))
        return SetEnd::Done;
    if (!vestul::TRMINP())
        return SetEnd::Done;
    // A refused file takes the item, prefix and name back, so that the
    // command log holds only the item that is then given.
    constexpr int kAnswers = 3;
    if (application::detail::names_the_command_log(name)) {
        application::QBXMSG(application::msg::kInputFileIsLogFile);
        zantip::MSGUSE(-1);
        vestul::NEWTRY(kAnswers);
        return SetEnd::AskAgain;
    }
    if (application::detail::open_command_input(prefix, name))
        return SetEnd::Done;
    vestul::NEWTRY(kAnswers);
    return SetEnd::AskAgain;
}

void set_command()
{
    SubModelling& m = state().sub_modelling;
    for (;;) {
        const int choice = ask_choice("Set",
                                      {"COORDINATE-TOLERANCE", "COMMAND-INPUT-FILE", "GLOBAL-RESULTS-FILE", "MATCH",
                                       "MIX-3-6-DOF", "SUB-MODEL-INTERFACE-FILE"},
                                      0);
        if (vestul::TRMNAT())
            return;
        switch (choice) {
        case kSetCoordinateTolerance:
            coordinate_tolerance();
            return;
        case kSetCommandInputFile:
            if (command_input_file() == SetEnd::AskAgain)
                continue;
            return;
        case kSetGlobalResultsFile:
            file_names("Global results file prefix", "Global results file name", m.results_prefix, m.results_name);
            return;
        case kSetMatch: {
            const int match = ask_choice("Set match node/node or node/element", {"ELEMENT", "NODE"}, m.match);
            if (!vestul::TRMNAT() && match >= 1)
                m.match = match;
            return;
        }
        case kSetMixedDofs: {
            const int mixed = ask_choice("Set mixed 3/6 degrees of freedom", {"OFF", "ON"}, m.mixed_dofs == 1 ? 2 : 1);
            if (!vestul::TRMNAT() && mixed >= 1)
                m.mixed_dofs = mixed;
            return;
        }
        case kSetInterfaceFile:
            file_names("Sub-model interface file prefix", "Sub-model interface file name", m.submodel_prefix,
                       m.submodel_name);
            return;
        default:
            return;
        }
    }
}

// --- RUN -------------------------------------------------------------------

// The lines of the data input file, each with its leading blank.
std::vector<std::string> data_input_lines(const SubModelling& m)
{
    // The text fills its 260 columns from the left, as a text of that length.
    const auto text_record = [](std::string_view identifier, std::string text) {
        text.resize(kTextLength, ' ');
        return " " + std::string(identifier) + fortran::I(10, 1) + " " + fortran::A(kTextLength, text);
    };
    const int selected = static_cast<int>(m.selected.size());
    const int scope_code = m.scope_all ? (selected == 0 ? 0 : 2) : 1;
    std::vector<std::string> lines = {
        " % SMCOOTOL <nrec> <cotol> * Coordinate tolerance",
        " SMCOOTOL" + fortran::I(10, 1) + fortran::E(16, 6, m.coordinate_tolerance, 1),
        " % SMMATELN <nrec> <match> * Match node/node or node/element",
        " SMMATELN" + fortran::I(10, 1) + fortran::I(10, m.match),
        " % SMMIXDOF <nrec> <mixdof> * Mixed 3 to 6 DOF on or off",
        " SMMIXDOF" + fortran::I(10, 1) + fortran::I(10, m.mixed_dofs),
        " % SMGLOPRF <nrec> <gprfix> * Global results file prefix",
        text_record("SMGLOPRF", m.results_prefix),
        " % SMGLONAM <nrec> <gname>  * Global results file name",
        text_record("SMGLONAM", m.results_name),
        " % SMSUBPRF <nrec> <sprfix> * File prefix for the sub-model",
        text_record("SMSUBPRF", m.submodel_prefix),
        " % SMSUBNAM <nrec> <sname>  * File name for the sub-model",
        text_record("SMSUBNAM", m.submodel_name),
        " % SMSSCOPE <nrec> <scopfl> <nsel> * Super element scope",
        " SMSSCOPE" + fortran::I(10, selected + 1) + fortran::I(10, scope_code) + fortran::I(10, selected),
    };
    if (selected > 0) {
        lines.emplace_back(" %          <supel>  <index> * Super element no and index");
        for (const std::array<int, 2>& entry : m.selected)
            lines.push_back(" " + fortran::X(8) + fortran::I(10, entry[0]) + fortran::I(10, entry[1]));
    }
    lines.emplace_back(" % SMENDFIL <nrec>          * End of file detected");
    lines.push_back(" SMENDFIL" + fortran::I(10, 1));
    return lines;
}

// Writes PELKAN.INP: 0, or the I/O status of the failing open, write or
// close, after its message.
int write_data_input_file(const SubModelling& m)
{
    const int unit = geti(setting::kWriteUnit);
    int iostat = 0;
    jurvak::OPNPRT(unit, "", "PELKAN", ".INP", "NEW", iostat);
    if (iostat != 0) {
        say("Error opening data inpu file to PELKAN.", 2);
        return iostat;
    }
    int failure = 0;
    for (const std::string& line : data_input_lines(m)) {
        failure = platform::write_line(unit, line);
        if (failure != 0)
            break;
    }
    // A file that could not be written whole is not complete when closed:
    // it counts as a failed close, so PELKAN never reads half a file.
    jurvak::CLSPRT(unit, iostat);
    if (failure == 0)
        failure = iostat;
    if (failure != 0)
        say("Error closing data input file to PELKAN.", 2);
    return failure;
}

void run_pelkan()
{
    std::string program = "PELKAN";
    int found = 0;
    int exit_code = 0;
    jurvak::FNDEXE(0, program, found, exit_code);
    switch (found) {
    case jurvak::kProgramNotFound:
        zantip::MSGPUT("Cannot find PELKAN executable file.");
        zantip::MSGPUT("The file can be located on the official ");
        zantip::MSGAPT(1, "TARNO directory, or defined through an");
        zantip::MSGAPT(1, "environment variable named TARNO_PELKAN.");
        zantip::MSGUSE(2);
        break;
    case jurvak::kProgramNotStarted:
        zantip::MSGPUT("PELKAN could not be started:");
        zantip::MSGAPT(1, program);
        zantip::MSGUSE(2);
        break;
    case jurvak::kProgramFailed:
        zantip::MSGPUT("PELKAN ended with exit code");
        zantip::MSGAPI(1, exit_code);
        zantip::MSGUSE(2);
        break;
    default:
        break;
    }
}

void run_command()
{
    ask_choice("Run", {"SUB-MODELLING"}, 1);
    if (vestul::TRMNAT())
        return;
    int status = 0;
    application::SMEXEC(status);
}

}  // namespace

void application::TSKCMD(int& task)
{
    const int choice = ask_choice("Task", {"ASSEMBLY", "SUB-MODELLING"}, task == kAssembly ? 2 : 1);
    if (vestul::TRMNAT() || choice < 1)
        return;
    if (choice != task) {
        task = choice;
        say(task == kAssembly ? "Task is switched to ASSEMBLY" : "Task is switched to SUB-MODELLING", 0);
        return;
    }
    if (task == kAssembly)
        say("No change in task requested.", "Task ASSEMBLY is kept", 0);
    else
        say("No change in task requested.", 0);
}

void application::SMCMDS(int& task, int& exit_flag)
{
    task = kSubModelling;
    exit_flag = 1;
    enum Word { kDefine = 1, kRun, kSet, kTask, kRunCommandFile, kExit };
    const std::array<std::string, 6> words = {"DEFINE", "RUN", "SET", "TASK", "#", "EXIT"};
    for (;;) {
        int command = 0;
        vestul::NXTCOM(command, "#", words, static_cast<int>(words.size()));
        if (command < 0)
            break;
        if (vestul::TRMNAT())
            continue;
        if (command == kRunCommandFile || command == kExit)
            vestul::LOGCOF();
        else
            vestul::LOGCON();
        bool ended = false;
        switch (command) {
        case kDefine:
            define_command();
            break;
        case kRun:
            run_command();
            break;
        case kSet:
            set_command();
            break;
        case kTask:
            TSKCMD(task);
            if (!vestul::TRMNAT() && task == kAssembly) {
                exit_flag = 0;
                ended = true;
            }
            break;
        case kRunCommandFile:
            vestul::RUNCMF(geti(setting::kCommandInputUnit));
            break;
        case kExit:
            vestul::end_of_command();
            ended = true;
            break;
        default:
            zantip::MSGPUT("Illegal operation mode no $$$$$$");
            zantip::MSGINT(command);
            zantip::MSGUSE(5);
            ended = true;
            break;
        }
        if (ended)
            break;
        if (!vestul::TRMNAT())
            vestul::WRTLOG();
    }
    vestul::WRTLOG();
}

void application::SMEXEC(int& status)
{
    const SubModelling& m = state().sub_modelling;
    status = 0;
    if (scope_is_empty(m)) {
        say("No super-elements are included in scope.", 2);
        status = -1;
        return;
    }
    status = write_data_input_file(m);
    if (status == 0)
        run_pelkan();
    // PELKAN leaves this file behind; it goes whether or not PELKAN ran.
    jurvak::DeleteFiles("PELKANEL.MOD");
}

application::CommandEnd application::detail::task_command()
{
    int& task = state().loop.task;
    TSKCMD(task);
    if (vestul::TRMNAT())
        return CommandEnd::NotLogged;
    if (task != kSubModelling)
        return CommandEnd::Logged;
    vestul::WRTLOG();
    int exit_flag = 0;
    SMCMDS(task, exit_flag);
    return exit_flag == 1 ? CommandEnd::EndLoop : CommandEnd::Logged;
}
