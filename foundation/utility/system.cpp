/*
 * Answers questions about the machine and starts other programs, leaving the actual system calls
 * to the platform layer. FindSiblingExe builds on GetHomeDir, which in turn reads the ini files
 * through GetIniValue; RunProgram is SpawnProgram with the result dropped. CPUTYP, OSVTXT and
 * WALLCS keep their first answer in the module's shared state, while the word-text functions ask
 * the platform at each call and shape the answer with hand_back.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/callout/rosnak.h"
#include "foundation/utility/state.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using SystemState = jurvak::detail::SystemTexts;
SystemState& system_state() { return jurvak::detail::state().system; }

// The word-text form: at most count characters (and the limit of the text),
// a single blank for nothing; count becomes the number handed back.
void hand_back(std::string value, std::size_t limit, std::string& text, int& count)
{
    if (value.empty())
        value = " ";
    // On entry count is the caller's room: "HOST7" with count 3 comes back as "HOS" and 3. A count
    // of 0 or less gives an empty text, without even the single blank.
    const std::size_t room = count > 0 ? static_cast<std::size_t>(count) : 0;
    value.resize(std::min({value.size(), limit, room}));
    text = std::move(value);
    count = static_cast<int>(text.size());
}

}  // namespace

std::optional<std::string> jurvak::GetIniValue(std::string_view section, std::string_view key, std::string_view file)
{
    const std::optional<std::string> path = platform::ini_find(file);
    if (!path)
        return std::nullopt;
    std::optional<std::string> value = platform::ini_read(*path, section, key);
    if (value && *value == "notfound")
        return std::nullopt;
    return value;
}

std::optional<std::string> jurvak::GetHomeDir()
{
    std::optional<std::string> home = GetIniValue("General", "VELMORAN_HOME", "velmoran.ini");
    if (!home || home->empty())
        home = GetIniValue("Tarno", "TARNO_HOME", "tarno.ini");
    // An empty home counts as none; otherwise FindSiblingExe would build its path from "/bin/" at
    // the root.
    if (home && home->empty())
        return std::nullopt;
    return home;
}

std::optional<std::string> jurvak::FindSiblingExe(int look_in_environment, std::string_view program)
{
    if (program.empty())
        return std::nullopt;
    if (look_in_environment != 0) {
        // The variable is tried with the name as given, then in upper case. One that does not name
        // an executable file is passed over, and the search goes on to the home folder.
        for (const std::string& name : {"TARNO_" + std::string(program), "TARNO_" + *UpperCopy(program)}) {
            const std::optional<std::string> path = platform::environment(name);
            if (path && platform::is_executable_file(*path))
                return path;
        }
    }
    const std::optional<std::string> home = GetHomeDir();
    // With home "/opt/t" the name "Status" is tried as "/opt/t/bin/status", then with ".exe".
    // Without a home the lower-case name stands alone.
    const std::string stem = (home ? *home + "/bin/" : std::string()) + *LowerCopy(program);
    for (const std::string& path : {stem, stem + ".exe"})
        if (platform::is_executable_file(path))
            return path;
    return std::nullopt;
}

int jurvak::RunSystemCommand(std::optional<std::string_view> command)
{
    if (!command) {
        std::fputs("Attempt to pass NULL string to system!\n", stdout);
        return platform::kCannotStart;
    }
    return rosnak::RunCmdInterpreter(command, 0);
}

int jurvak::SpawnProgram(std::optional<std::string_view> path, std::optional<std::string_view> argument, int no_wait)
{
    if (!path || path->empty())
        return platform::kCannotStart;
    // The path is one word of its own, so blanks in it do not split it; only the argument text is
    // split.
    std::vector<std::string> argv{std::string(*path)};
    if (argument)
        for (std::string& word : platform::split_windows_arguments(*argument))
            argv.push_back(std::move(word));
    return platform::run_program(argv, no_wait == 0);
}

void jurvak::RunProgram(int /*ignored*/, std::optional<std::string_view> path, std::optional<std::string_view> argument,
                        int /*ignored_too*/, int no_wait)
{
    SpawnProgram(path, argument, no_wait);
}

void jurvak::CPUTYP(std::string& text)
{
    SystemState& state = system_state();
    if (!state.processor)
        state.processor = std::to_string(platform::processor_type());
    text = *state.processor;
}

void jurvak::OSVTXT(std::string& text)
{
    SystemState& state = system_state();
    if (!state.os_version)
        state.os_version = platform::os_version_text();
    text = *state.os_version;
}

void jurvak::WALLCS(int& value)
{
    SystemState& state = system_state();
    const std::int64_t now = platform::wall_clock_seconds();
    if (!state.wall_start)
        state.wall_start = now;
    // The caller passes an earlier reading and gets the difference in hundredths, or 0 to get the
    // time since the first call. Started at second 1000 and called at 1003 with 100, it gives 300
    // - 100 = 200. The clock is read in whole seconds, so results move in steps of 100.
    value = static_cast<int>((now - *state.wall_start) * 100 - value);
}

void jurvak::CPUCS(int& value) { value = static_cast<int>(std::trunc(platform::cpu_seconds() * 100.0)) - value; }

void jurvak::ComputerNameText(std::string& text, int& count) { hand_back(platform::computer_name(), 49, text, count); }

void jurvak::UserNameText(std::string& text, int& count) { hand_back(platform::user_name(), 255, text, count); }

void jurvak::ProcTypeText(std::string& text, int& count)
{
    hand_back(std::to_string(platform::processor_type()), std::string::npos, text, count);
}

void jurvak::OsVersionText(std::string& text, int& count)
{
    hand_back(platform::os_version_text(), std::string::npos, text, count);
}
