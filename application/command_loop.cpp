// The main command loop (MS5821): the 27 command words with their journal
// classes and pre-checks, the ASSEMBLY command, the CHANGE, DEFINE and DELETE
// menus with DELETE ASSEMBLY, and EXIT.

#include "application/application.h"
#include "application/commands.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

namespace {

using application::detail::message;
using application::detail::message_with_integers;
namespace msg = application::msg;
namespace prompt = application::prompt;
namespace value_prompt = application::value_prompt;
using application::detail::geti;
using application::detail::state;
namespace setting = application::setting;
namespace menu = application::choice;

// The origin (data item AsuOrigin) of a superelement that ASSEMBLY made.
constexpr std::int32_t kMadeByAssembly = 2;

// clang-format off
enum Command {
    kAssembly = 1, kInclude, kTransformation, kCoordinateSystem, kBoundary, kLinearDependency, kLoad, kChange,
    kDefine, kDelete, kOptimize, kRead, kWrite, kPrint, kDisplay, kLabel, kRotate, kZoom, kPlot, kTag, kUntag,
    kSet, kTask, kRunCommandFile, kName, kNode, kExit,
};
// clang-format on

enum class Zoom { None, Clear, Set };

// What a command needs before its handler runs.
enum class Check {
    None,           // nothing
    Current,        // a current superelement
    Assembly,       // a current assembly, which may be included higher up
    FreeAssembly,   // a current assembly that is not included higher up
    PerSubCommand,  // the menu checks each sub-command
};

struct CommandWord {
    const char* word;
    int journal_class;  // 1 always logged, 2 never, 3 with JOURNALLING GRAPHICS, 4 with JOURNALLING PRINT
    Zoom zoom;
    Check check;
};

// NAME is checked for a current superelement: it creates its location in
// the current superelement's directory, and with none selected that is the
// administration directory, which has no such data-type.
constexpr std::array<CommandWord, 27> kCommands = {{
    {"ASSEMBLY", 1, Zoom::Clear, Check::None},
    {"INCLUDE", 1, Zoom::Clear, Check::FreeAssembly},
    {"TRANSFORMATION", 1, Zoom::None, Check::FreeAssembly},
    {"COORDINATE-SYSTEM", 1, Zoom::None, Check::FreeAssembly},
    {"BOUNDARY", 1, Zoom::None, Check::FreeAssembly},
    {"LINEAR-DEPENDENCY", 1, Zoom::None, Check::FreeAssembly},
    {"LOAD", 1, Zoom::None, Check::Assembly},
    {"CHANGE", 1, Zoom::Clear, Check::PerSubCommand},
    {"DEFINE", 1, Zoom::Clear, Check::PerSubCommand},
    {"DELETE", 1, Zoom::Clear, Check::PerSubCommand},
    {"OPTIMIZE", 1, Zoom::None, Check::None},
    {"READ", 1, Zoom::None, Check::None},
    {"WRITE", 1, Zoom::None, Check::None},
    {"PRINT", 4, Zoom::None, Check::None},
    {"DISPLAY", 3, Zoom::Set, Check::Current},
    {"LABEL", 3, Zoom::None, Check::Current},
    {"ROTATE", 3, Zoom::None, Check::Current},
    {"ZOOM", 3, Zoom::None, Check::Current},
    {"PLOT", 3, Zoom::None, Check::Current},
    {"TAG", 1, Zoom::None, Check::Current},
    {"UNTAG", 1, Zoom::None, Check::Current},
    {"SET", 1, Zoom::None, Check::None},
    {"TASK", 1, Zoom::None, Check::None},
    {"#", 2, Zoom::None, Check::None},
    {"NAME", 1, Zoom::None, Check::Current},
    {"NODE", 1, Zoom::None, Check::FreeAssembly},
    {"EXIT", 2, Zoom::None, Check::None},
}};

// The command enum names each command by its place in the table.
constexpr bool is_word(Command command, std::string_view word)
{
    return command >= 1 && command <= static_cast<int>(kCommands.size()) &&
           std::string_view(kCommands[static_cast<std::size_t>(command - 1)].word) == word;
}
static_assert(is_word(kAssembly, "ASSEMBLY"));
static_assert(is_word(kInclude, "INCLUDE"));
static_assert(is_word(kTransformation, "TRANSFORMATION"));
static_assert(is_word(kCoordinateSystem, "COORDINATE-SYSTEM"));
static_assert(is_word(kBoundary, "BOUNDARY"));
static_assert(is_word(kLinearDependency, "LINEAR-DEPENDENCY"));
static_assert(is_word(kLoad, "LOAD"));
static_assert(is_word(kChange, "CHANGE"));
static_assert(is_word(kDefine, "DEFINE"));
static_assert(is_word(kDelete, "DELETE"));
static_assert(is_word(kOptimize, "OPTIMIZE"));
static_assert(is_word(kRead, "READ"));
static_assert(is_word(kWrite, "WRITE"));
static_assert(is_word(kPrint, "PRINT"));
static_assert(is_word(kDisplay, "DISPLAY"));
static_assert(is_word(kLabel, "LABEL"));
static_assert(is_word(kRotate, "ROTATE"));
static_assert(is_word(kZoom, "ZOOM"));
static_assert(is_word(kPlot, "PLOT"));
static_assert(is_word(kTag, "TAG"));
static_assert(is_word(kUntag, "UNTAG"));
static_assert(is_word(kSet, "SET"));
static_assert(is_word(kTask, "TASK"));
static_assert(is_word(kRunCommandFile, "#"));
static_assert(is_word(kName, "NAME"));
static_assert(is_word(kNode, "NODE"));
static_assert(is_word(kExit, "EXIT"));
static_assert(kExit == static_cast<int>(kCommands.size()));

bool passes(Check check)
{
    int result = 0;
    switch (check) {
    case Check::None:
    case Check::PerSubCommand:
        return true;
    case Check::Current:
        application::CHKASU(0, 0, result);
        break;
    case Check::Assembly:
        application::CHKASU(1, 0, result);
        break;
    case Check::FreeAssembly:
        application::CHKASU(1, 1, result);
        break;
    }
    return result == 1;
}

// How the pass ends: with the command written to the command log; without
// it (an abort: the command input notes the ended command); refused, so
// that nothing of it reaches the command log; or with the whole loop ended.
enum class Pass { Logged, NotLogged, Refused, EndLoop };

// How a handler of the command side ended, as a pass of the loop.
Pass pass_of(application::CommandEnd end)
{
    switch (end) {
    case application::CommandEnd::Logged:
        return Pass::Logged;
    case application::CommandEnd::NotLogged:
        return Pass::NotLogged;
    case application::CommandEnd::Refused:
        return Pass::Refused;
    case application::CommandEnd::EndLoop:
        break;
    }
    return Pass::EndLoop;
}

using application::detail::ask_alternative;
using application::detail::say_not_available;

// A superelement type read by NXTINT (no default) until it lies between 1
// and LARGEST-INTEGER; false after an abort.
bool ask_type(std::int32_t& type)
{
    std::string prompt;
    application::QBXNXT(value_prompt::kSuperelementType, prompt);
    return application::detail::ask_from_one(prompt, geti(setting::kLargestInteger), type);
}

enum class Made { Current, Refused, PickListFailed };

// Makes a superelement current with its picture set-up: the pick list of
// sets, rescaling and the display mode. Refused: its directory is damaged
// (the store has said so) and none is current; a failed pick list ends the
// loop.
Made make_current(std::int32_t type, bool rescale)
{
    int ierr = 0;
    pg::CURSEL(type, 0, ierr);
    if (ierr != 0)
        return Made::Refused;
    int status = 0;
    application::graphics().PCKSET(status);
    if (status != 0)
        return Made::PickListFailed;
    if (rescale)
        application::graphics().SETRSC(1);
    application::graphics().SETDSP(1);
    return Made::Current;
}

void keep_current_superelement(std::int32_t type)
{
    application::detail::put_integer(application::header_slot::kCurrentSuperelement, type);
}

Pass assembly_command()
{
    for (;;) {
        const int choice = ask_alternative(application::prompt::kAssembly);
        if (vestul::TRMNAT())
            return Pass::NotLogged;
        std::int32_t type = 0;
        if (!ask_type(type))
            return Pass::NotLogged;
        int exists = 0;
        int ierr = 0;
        pg::EXSSEL(type, 0, exists, ierr);
        if (ierr != 0)
            return Pass::NotLogged;

        if (choice == menu::kAssemblyNew) {
            if (exists != 0) {
                message_with_integers(msg::kTypeAlreadyExists, {type});
                vestul::NEWTRY(2);
                continue;
            }
            pg::Ptr occurrence;
            pg::GIPASU(type, 1, occurrence, ierr);
            if (ierr != 0)
                return Pass::EndLoop;
            if (!occurrence.is_none()) {
                // An occurrence without its superelement: the type cannot be used.
                application::QBXMSG(application::msg::kTypeCannotBeReused);
                zantip::MSGUSE(4);
                vestul::NEWTRY(2);
                continue;
            }
            pg::NEWSEL(type, 0, ierr);
            if (ierr != 0)
                return Pass::NotLogged;
            std::int32_t instance = 0;
            pg::NEWASU(0, type, instance, ierr);
            if (ierr != 0) {
                int ignored = 0;
                pg::DELSEL(type, 0, ignored);
                return Pass::NotLogged;
            }
            pg::GIPASU(type, 1, occurrence, ierr);
            if (ierr == 0)
                pg::PASUDT(occurrence, pg::lidata::AsuOrigin, kMadeByAssembly, ierr);
            if (const Made made = make_current(type, true); made != Made::Current)
                return made == Made::Refused ? Pass::NotLogged : Pass::EndLoop;
        } else {  // menu::kAssemblyOld
            if (exists == 0) {
                message_with_integers(msg::kTypeDoesNotExist, {type});
                vestul::NEWTRY(2);
                continue;
            }
            if (const Made made = make_current(type, geti(setting::kScalingAutomatic) == 1); made != Made::Current)
                return made == Made::Refused ? Pass::NotLogged : Pass::EndLoop;
        }
        keep_current_superelement(type);
        return Pass::Logged;
    }
}

// A command or sub-command whose handler is not built yet: said plainly,
// and refused as a command its check refuses.
void not_available(std::string_view words) { say_not_available(words); }

Pass change_command()
{
    const int choice = ask_alternative(application::prompt::kChange);
    if (vestul::TRMNAT())
        return Pass::NotLogged;
    if (choice == menu::kChangeEnd || choice < 1)
        return Pass::Logged;
    if (!passes(Check::Assembly))
        return Pass::Refused;
    if (choice == menu::kChangeSet) {
        application::SETCMD(2);
        return vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
    }
    if (choice == menu::kChangeLoad) {
        std::int32_t lastcase = 0;
        application::LOADCM(1, lastcase);
        return vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
    }
    if (choice == menu::kChangeTransformation) {
        int status = 0;
        application::TRNCMD(1, state().loop.next_transformation, status);
        return vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
    }
    application::LDEPCM(0, 0);  // menu::kChangeLinearDependency
    return vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
}

Pass define_command()
{
    const int choice = ask_alternative(application::prompt::kDefine);
    if (vestul::TRMNAT() || choice != menu::kDefineSet)
        return Pass::NotLogged;
    if (!passes(Check::Current))
        return Pass::Refused;
    application::SETCMD(1);
    return vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
}

// How a DELETE sub-command left the menu: the command ended; the sub-command
// ran, so the rest of its line is passed over; or its answers were taken
// back, and the menu reads on from where they stood (in a command file that
// is the ".." that ends the command).
enum class SubCommand { Ended, Ran, TakenBack };

SubCommand delete_assembly()
{
    constexpr int kMaximum = 1;
    std::array<std::string, kMaximum> alternatives;
    std::string prompt;
    int default_index = 0;
    int count = 0;
    application::QBXNXA(prompt::kDeleteAssemblyType, kMaximum, default_index, prompt, alternatives, count);
    const int largest = geti(setting::kLargestInteger);
    for (;;) {
        vestul::ALWINT();
        int index = 0;
        vestul::NXTALT(index, default_index, prompt, std::span(alternatives).first(static_cast<std::size_t>(count)),
                       count);
        if (vestul::TRMNAT())
            return SubCommand::Ended;
        if (index != 0)
            return SubCommand::Ran;  // END: back to the menu
        const std::int32_t type = vestul::ANSINT();
        if (type < 1 || type > largest) {
            message_with_integers(msg::kMustBeFromOne, {largest});
            vestul::NEWTRY(1);
            continue;
        }
        int exists = 0;
        int ierr = 0;
        pg::EXSSEL(type, 0, exists, ierr);
        if (ierr != 0)
            return SubCommand::Ended;
        if (exists == 0) {
            message_with_integers(msg::kTypeDoesNotExist, {type});
            vestul::NEWTRY(1);
            continue;
        }
        int occurrences = 0;
        int used = 0;
        pg::USEASU(type, occurrences, used, ierr);
        if (ierr != 0)
            return SubCommand::Ended;
        if (used != 0) {
            message(msg::kIncludedAboveCannotBeDeleted);
            vestul::NEWTRY(2);
            return SubCommand::TakenBack;
        }
        std::int32_t current_type = -1;
        std::int32_t current_index = -1;
        pg::WHCSEL(current_type, current_index, ierr);
        pg::DELSEL(type, 0, ierr);
        int subtree = 0;
        pg::DELASU(type, 1, subtree, ierr);
        if (subtree != 0)
            zantip::SYSERR("MS5821");
        if (current_type == type)
            pg::CURSEL(-1, -1, ierr);
        keep_current_superelement(0);
        return SubCommand::Ran;
    }
}

Pass delete_command()
{
    // After a sub-command that ran, the rest of its line is passed over, and
    // its part of the log line is written when the menu asks again.
    bool ran = false;
    for (SubCommand last = SubCommand::TakenBack;;) {
        if (last == SubCommand::Ran) {
            vestul::skip_rest_of_line();
            ran = true;
        }
        const int choice = ask_alternative(application::prompt::kDelete);
        if (vestul::TRMNAT())
            return Pass::NotLogged;
        bool refused = false;
        switch (choice) {
        case menu::kDeleteAssembly:
            last = delete_assembly();
            if (last == SubCommand::Ended)
                return Pass::NotLogged;
            continue;
        case menu::kDeleteIncluded:
        case menu::kDeleteTransformation:
        case menu::kDeleteBoundary:
        case menu::kDeleteLinearDependent: {
            if (!passes(Check::FreeAssembly)) {
                vestul::NEWTRY(1);
                last = SubCommand::TakenBack;
                continue;
            }
            int ierr = 0;
            if (choice == menu::kDeleteIncluded)
                application::DINCMD(0, ierr);
            else if (choice == menu::kDeleteTransformation)
                application::DTRCMD();
            else if (choice == menu::kDeleteBoundary)
                application::DBOUND(0);
            else
                application::DLDEP(0);
            if (vestul::TRMNAT())
                return Pass::NotLogged;
            last = SubCommand::Ran;
            continue;
        }
        case menu::kDeleteLoad:
            if (!passes(Check::Assembly)) {
                refused = true;
                break;
            }
            application::DLOADC(3);
            if (vestul::TRMNAT())
                return Pass::NotLogged;
            last = SubCommand::Ran;
            continue;
        case menu::kDeleteSet:
            if (!passes(Check::Current)) {
                refused = true;
                break;
            }
            application::SETCMD(3);
            if (vestul::TRMNAT())
                return Pass::NotLogged;
            last = SubCommand::Ran;
            continue;
        default:  // menu::kDeleteEnd
            return Pass::Logged;
        }
        if (!refused)
            continue;
        if (!ran)
            return Pass::Refused;
        // What ran before is in the log already: the command is logged as
        // ended where the refused sub-command stood, and ends there as a
        // refused one does.
        vestul::take_back_and_end();
        vestul::refuse_command();
        return Pass::Logged;
    }
}

bool restore_current_superelement();

Pass set_command()
{
    int another_model = 0;
    int graphics_changed = 0;
    application::detail::State& s = state();
    int graphics_journal = s.loop.journal[2] ? 1 : 0;
    int print_journal = s.loop.journal[3] ? 1 : 0;
    application::SETCOM(2, another_model, graphics_changed, graphics_journal, print_journal);
    s.loop.journal[2] = graphics_journal != 0;
    s.loop.journal[3] = print_journal != 0;
    if (another_model != 0 || graphics_changed != 0)
        s.loop.displayed = 0;
    if (another_model != 0)
        s.loop.zoom = 0;
    if (!s.model_open)
        return Pass::EndLoop;
    // A model opened by SET MODEL-FILE starts as one opened at program
    // start: with the current superelement it keeps.
    if (another_model != 0 && !restore_current_superelement())
        return Pass::EndLoop;
    return vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
}

// The current superelement kept in the model file, made current again.
bool restore_current_superelement()
{
    std::int32_t type = 0;
    if (application::detail::get_integer(application::header_slot::kCurrentSuperelement, type) != 0 || type <= 0)
        return true;
    int exists = 0;
    int ierr = 0;
    pg::EXSSEL(type, 0, exists, ierr);
    if (ierr != 0 || exists == 0)
        return true;
    // A superelement that cannot be made current leaves none current: the
    // rest of the model stays usable, and the superelement can be deleted.
    return make_current(type, true) != Made::PickListFailed;
}

}  // namespace

bool application::detail::ask_from_one(std::string_view prompt, int largest, std::int32_t& value, int default_value,
                                       bool offer_default)
{
    for (;;) {
        if (!offer_default)
            vestul::NODEFT();
        int answer = 0;
        vestul::NXTINT(answer, default_value, prompt);
        if (vestul::TRMNAT())
            return false;
        if (answer >= 1 && answer <= largest) {
            value = answer;
            return true;
        }
        message_with_integers(msg::kMustBeFromOne, {largest});
        vestul::NEWTRY(1);
    }
}

int application::ask_alternative(int prompt_number, std::string_view prompt_text, int default_index)
{
    constexpr int kMaximum = 20;
    std::array<std::string, kMaximum> alternatives;
    std::string prompt;
    int table_default = 0;
    int count = 0;
    QBXNXA(prompt_number, kMaximum, table_default, prompt, alternatives, count);
    if (!prompt_text.empty())
        prompt = prompt_text;
    int index = 0;
    vestul::NXTALT(index, default_index >= 0 ? default_index : table_default, prompt,
                   std::span(alternatives).first(static_cast<std::size_t>(count)), count);
    return index;
}

void application::say_not_available(std::string_view words)
{
    zantip::MSGPUT(std::string(words) + " IS NOT AVAILABLE YET");
    zantip::MSGUSE(-1);
}

void application::CHKASU(int needs_assembly, int not_included, int& result)
{
    result = 0;
    std::int32_t type = -1;
    std::int32_t index = -1;
    int ierr = 0;
    pg::WHCSEL(type, index, ierr);
    if (ierr != 0)
        return;
    if (type == -1) {
        message(msg::kNoCurrentSuperelement);
        return;
    }
    if (needs_assembly == 0) {
        result = 1;
        return;
    }
    pg::Ptr occurrence;
    pg::GIPASU(type, 1, occurrence, ierr);
    std::int32_t kind = 0;
    if (ierr == 0 && !occurrence.is_none())
        pg::GASUDT(occurrence, pg::lidata::AsuOrigin, kind, ierr);
    if (ierr != 0)
        return;
    if (kind != kMadeByAssembly) {
        message(msg::kFirstLevelCannotBeChanged);
        return;
    }
    if (not_included == 0) {
        result = 1;
        return;
    }
    int count = 0;
    int used = 0;
    pg::USEASU(type, count, used, ierr);
    if (ierr != 0)
        return;
    if (used != 0) {
        message(msg::kIncludedAboveCannotBeChanged);
        return;
    }
    result = 1;
}

bool application::write_superelement_qualifier(std::int32_t& type)
{
    type = 0;
    int status = 0;
    jurvak::ARGINT("WRITE-SUPERELEMENT", type, status);
    if (status != 0)
        return false;
    // /NOWRITE-SUPERELEMENT stores 0 without a value; /WRITE-SUPERELEMENT=0
    // has one.
    std::string given(1, ' ');
    int text_status = 0;
    jurvak::ARGTXT("WRITE-SUPERELEMENT", given, text_status);
    return text_status != 1;
}

namespace application {
namespace {

// The loop of MS5821; running names the command under way.
void run_commands(std::string_view& running)
{
    detail::State& s = state();
    vestul::BGNCOM(4);

    std::string interface(14, ' ');
    int status = 0;
    jurvak::ARGTXT("INTERFACE", interface, status);
    jurvak::UPCASE(interface);
    if (status == 0 && interface == "PICK          ")
        graphics().PCKINT(1);

    if (!restore_current_superelement())
        return;

    std::array<std::string, kCommands.size()> words;
    for (std::size_t k = 0; k < kCommands.size(); ++k)
        words[k] = kCommands[k].word;

    for (;;) {
        // Between two commands none is under way: memory that runs out while
        // the last one is marked done, or the next line is read, takes no
        // command back, and the stop must not say it does.
        running = {};
        int command = 0;
        vestul::at_next_command_start(detail::mark_command_start);
        vestul::NXTCOM(command, "#", words, static_cast<int>(words.size()));
        if (command == -1)
            return;
        if (vestul::TRMNAT())
            continue;
        const CommandWord& entry = kCommands[static_cast<std::size_t>(command - 1)];
        running = entry.word;
        if (s.loop.journal[static_cast<std::size_t>(entry.journal_class - 1)])
            vestul::LOGCON();
        else
            vestul::LOGCOF();
        if (entry.zoom == Zoom::Clear)
            s.loop.zoom = 0;
        else if (entry.zoom == Zoom::Set)
            s.loop.zoom = 1;

        // A command its check refuses is not logged and ends there: a
        // command file is given up at its line, and typed, the words after
        // it are said as left over.
        if (!passes(entry.check)) {
            vestul::LOGCOF();
            vestul::refuse_command();
            continue;
        }

        Pass pass = Pass::Logged;
        switch (command) {
        case kAssembly:
            pass = assembly_command();
            break;
        case kChange:
            pass = change_command();
            break;
        case kDefine:
            pass = define_command();
            break;
        case kDelete:
            pass = delete_command();
            break;
        case kSet:
            pass = set_command();
            break;
        case kTag:
        case kUntag: {
            int changed = 0;
            application::SELNOD(0, application::kUserTagDigit, command == kTag ? 1 : 0, 0, changed);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        }
        case kRead: {
            int ignored = 0;
            pass = pass_of(application::commands().READCM(2, ignored));
            break;
        }
        case kOptimize:
            pass = pass_of(application::commands().OPTICM());
            break;
        case kWrite: {
            int write_status = 0;
            pass = pass_of(application::commands().WRITCM(2, 0, write_status));
            // A write that failed, not one the user ended, loses its file.
            if (write_status != 0 && !vestul::TRMNAT())
                application::note_lost_output(application::LostOutput::Interface);
            break;
        }
        case kPrint:
            pass = pass_of(application::commands().PRINT(2));
            break;
        case kInclude: {
            int ierr = 0;
            application::INCLUD(0, ierr);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        }
        case kTransformation:
        case kCoordinateSystem: {
            int ierr = 0;
            if (command == kTransformation)
                application::TRNCMD(0, s.loop.next_transformation, ierr);
            else
                application::COOSYS(0, s.loop.next_transformation, ierr);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        }
        case kBoundary:
            application::BOUND(0);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kLinearDependency:
            application::LDEPCM(0, 1);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kLoad: {
            std::int32_t lastcase = 0;
            application::LOADCM(0, lastcase);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        }
        case kName:
            application::NAMCMD();
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kNode:
            application::CMNODE();
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kTask:
            pass = pass_of(application::detail::task_command());
            break;
        case kRunCommandFile:
            vestul::RUNCMF(geti(setting::kCommandInputUnit));
            // Its question may have been ended; the abort test follows every read.
            if (vestul::TRMNAT())
                pass = Pass::NotLogged;
            break;
        case kDisplay:
            application::graphics().DISPCM(s.loop.displayed);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kLabel:
            if (s.loop.displayed == 0) {
                message(msg::kDisplayFirst);
                pass = Pass::Refused;
                break;
            }
            application::graphics().ANNSYM(2);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kRotate: {
            int turned = 0;
            application::graphics().ROTACM(2, turned);
            if (turned != 0)
                s.loop.displayed = 0;
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        }
        case kZoom: {
            // ZOOM says itself that nothing is displayed; the refused
            // command stays out of the command log.
            const bool refused = s.loop.zoom == 0;
            application::graphics().ZOOMCM(2, s.loop.zoom);
            pass = refused ? Pass::Refused : vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        }
        case kPlot:
            application::graphics().PLOTCM(s.loop.displayed);
            pass = vestul::TRMNAT() ? Pass::NotLogged : Pass::Logged;
            break;
        case kExit: {
            // Words after EXIT give up a command file as after any command,
            // before anything is written at exit.
            s.loop.at_exit = true;
            vestul::end_of_command();
            vestul::WRTLOG();
            std::int32_t type = 0;
            if (!application::write_superelement_qualifier(type)) {
                // Nothing is to be written at exit.
            } else if (application::detail::batch_input_abandoned()) {
                // A job that did not run to its end must not replace a good
                // interface file.
                zantip::MSGPUT("COMMAND INPUT WAS GIVEN UP: NO SUPERELEMENT IS WRITTEN AT EXIT");
                zantip::MSGUSE(-1);
            } else {
                // A superelement that could not be written, or a value WRITE
                // refuses (0 too), is said in the run's exit code: a batch
                // pipeline never sees success without its interface file.
                // The model is saved all the same.
                int write_status = 0;
                application::commands().WRITCM(2, 1, write_status);
                if (write_status != 0)
                    s.exit_code = kExitWriteFailed;
            }
            return;
        }
        default:
            not_available(entry.word);
            pass = Pass::Refused;
            break;
        }
        if (pass == Pass::EndLoop)
            return;
        if (pass == Pass::Logged)
            vestul::WRTLOG();
        else if (pass == Pass::Refused) {
            vestul::LOGCOF();
            vestul::refuse_command();
        }
    }
}

}  // namespace
}  // namespace application

// A command that runs out of memory, wherever it asked for it, is stopped
// and taken back whole as one a system error stops: the windup saves the
// commands before it. The reserve kept for that stop is set aside first.
void application::MS5821()
{
    constexpr std::size_t kStopReserve = std::size_t{4} << 20;
    zantip::keep_memory_reserve(kStopReserve);
    std::string_view running;
    try {
        run_commands(running);
    } catch (const std::bad_alloc&) {
        zantip::stop_for_memory(running);
    }
    zantip::keep_memory_reserve(0);
}
