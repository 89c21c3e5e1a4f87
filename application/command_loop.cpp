// The main command loop (MS5821): the command words, their journal classes
// and the dispatch to the handlers.

#include "application/application.h"
#include "application/graphics.h"
#include "application/state.h"

#include "commandinput/vestul.h"
#include "foundation/utility/jurvak.h"

#include <array>
#include <string>

namespace {

using application::detail::state;

enum Command {
    kAssembly = 1, kInclude, kTransformation, kCoordinateSystem, kBoundary, kLinearDependency, kLoad, kChange,
    kDefine, kDelete, kOptimize, kRead, kWrite, kPrint, kDisplay, kLabel, kRotate, kZoom, kPlot, kTag, kUntag,
    kSet, kTask, kRunCommandFile, kName, kNode, kExit,
};

struct CommandWord {
    const char* word;
    int journal_class;  // 1 always logged, 2 never, 3 with JOURNALLING GRAPHICS, 4 with JOURNALLING PRINT
};

constexpr std::array<CommandWord, 27> kCommands = {{
    {"ASSEMBLY", 1},       {"INCLUDE", 1},   {"TRANSFORMATION", 1}, {"COORDINATE-SYSTEM", 1},
    {"BOUNDARY", 1},       {"LINEAR-DEPENDENCY", 1}, {"LOAD", 1},   {"CHANGE", 1},
    {"DEFINE", 1},         {"DELETE", 1},    {"OPTIMIZE", 1},       {"READ", 1},
    {"WRITE", 1},          {"PRINT", 4},     {"DISPLAY", 3},        {"LABEL", 3},
    {"ROTATE", 3},         {"ZOOM", 3},      {"PLOT", 3},           {"TAG", 1},
    {"UNTAG", 1},          {"SET", 1},       {"TASK", 1},           {"#", 2},
    {"NAME", 1},           {"NODE", 1},      {"EXIT", 2},
}};

}  // namespace

void application::MS5821()
{
    detail::State& s = state();
    vestul::BGNCOM(4);

    std::string interface(14, ' ');
    int status = 0;
    jurvak::ARGTXT("INTERFACE", interface, status);
    jurvak::UPCASE(interface);
    if (status == 0 && interface.substr(0, 4) == "PICK" && jurvak::TRMLEN(interface) == 4)
        graphics().PCKINT(1);

    std::array<std::string, kCommands.size()> words;
    for (std::size_t k = 0; k < kCommands.size(); ++k) {
        words[k] = kCommands[k].word;
        if (words[k] != "#")
            words[k].resize(17, ' ');
    }

    int command_input_unit = 0;
    GETI(setting::kCommandInputUnit, command_input_unit);
    for (;;) {
        int command = 0;
        vestul::NXTCOM(command, "#", words, static_cast<int>(words.size()));
        if (command == -1)
            return;
        if (vestul::TRMNAT())
            continue;
        const int journal_class = kCommands[static_cast<std::size_t>(command - 1)].journal_class;
        if (s.loop.journal[static_cast<std::size_t>(journal_class - 1)])
            vestul::LOGCON();
        else
            vestul::LOGCOF();

        switch (command) {
        case kRunCommandFile:
            vestul::RUNCMF(command_input_unit);
            vestul::WRTLOG();
            break;
        case kExit:
            vestul::WRTLOG();
            return;
        default:
            vestul::WRTLOG();
            break;
        }
    }
}
