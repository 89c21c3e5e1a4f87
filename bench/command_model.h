#pragma once
// The set-up the benchmarks of editing commands share: a new model file in a
// folder of its own with the modules started as the program starts them,
// and command input read from a file, so that a command's dialogue runs as
// it does in line mode. A benchmark makes its superelements between
// open_model and read_commands_from_files, times its handler after
// start_command, and closes with close_model.

#include "application/application.h"
#include "application/state.h"
#include "commandinput/state.h"
#include "commandinput/vestul.h"
#include "datamodel/pg.h"
#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "store/dorvel.h"
#include "tests/support/resets.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace command_model {

inline constexpr int kModelUnit = 12;
inline constexpr int kInputUnit = 21;
inline constexpr int kOutputUnit = 22;

// The modules reset and started, and the model file M.MOD in dir opened on
// them: made anew, or the one there as a run opens it.
inline void start_on_model(const std::filesystem::path& dir, bool new_file)
{
    support::reset_application();
    platform::install_shell(std::make_unique<platform::RecordingShell>());
    platform::CreateTextWindows("QUBRIX");
    int nstars = 5;
    int mstaru = 4;
    zantip::ZANTIP(0, nstars, mstaru);
    application::DEFSET();
    application::detail::start_model_store();
    int iostat = 0;
    jurvak::OPNDIR(kModelUnit, dir.string() + "/", "M", ".MOD", new_file ? "NEW" : "OLD", 16384, iostat);
    std::string maker;
    int version = 0;
    int ierr = 0;
    pg::NPGFIL(kModelUnit, -1, new_file ? 1 : 0, maker, version, ierr);
}

// A new folder qubrix-<name>-<process id> in the temporary folder holding
// the new model file M.MOD, opened with the modules reset and started.
inline std::filesystem::path open_model(std::string_view name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qubrix-" + std::string(name) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    start_on_model(dir, true);
    return dir;
}

// The model file that open_model made in dir, saved and closed as a run
// ends, then opened again with the modules reset and started, as the next
// run opens it.
inline void reopen_model(const std::filesystem::path& dir)
{
    dorvel::CLSFIL(kModelUnit, -1);
    int iostat = 0;
    jurvak::CLSDIR(kModelUnit, iostat);
    start_on_model(dir, false);
}

// The command input from the file "input" in dir (opened by start_command),
// the prompts into the file "prompts".
inline void read_commands_from_files(const std::filesystem::path& dir)
{
    vestul::reset_for_tests();  // a fresh command input on these files
    vestul::detail::State& s = vestul::detail::state();
    s.terminal_input_unit = s.current_unit = kInputUnit;
    s.terminal_output_unit = kOutputUnit;
    platform::OpenRequest out;
    out.path = (dir / "prompts").string();
    out.disposition = platform::Disposition::Unknown;
    platform::open_unit(kOutputUnit, out);
}

// Writes the line (a command and its answers) as the input file and reads
// the command word, which must be the first of the line: the handler is
// then ready to be called.
inline void start_command(const std::filesystem::path& dir, const std::string& line, const std::string& word)
{
    const std::filesystem::path input = dir / "input";
    std::ofstream(input, std::ios::trunc) << line;
    platform::OpenRequest request;
    request.path = input.string();
    request.disposition = platform::Disposition::Old;
    request.read_only = true;
    platform::open_unit(kInputUnit, request);
    const std::vector<std::string> words = {word};
    int command = 0;
    vestul::NXTCOM(command, "#", words, 1);
    vestul::TRMNAT();
}

// Closes the model file and removes the folder; nothing when none was made.
inline void close_model(const std::filesystem::path& dir)
{
    if (dir.empty())
        return;
    dorvel::CLSFIL(kModelUnit, -1);
    int iostat = 0;
    jurvak::CLSDIR(kModelUnit, iostat);
    std::filesystem::remove_all(dir);
}

}  // namespace command_model
