#pragma once
// Utility module (JURVAK): files, run log, timers, dates, small utilities,
// configuration, qualifiers and system services.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace jurvak {

// --- Windup flag and process exit ---------------------------------------
// The windup flag is set while the emergency windup saves the model file, so
// that a stop raised during that save does not save again.
void GWNDUP(int& flag);  // the windup flag, 0 or 1
void SWNDUP();           // sets the windup flag
void CWNDUP();           // clears the windup flag

// Ends the process with the exit code at once; every end of the program
// passes here. While tests have asked for it, it throws ExitRequested instead.
[[noreturn]] void SYSXIT(int code);

struct ExitRequested {
    int code;
};
void throw_on_exit_for_tests(bool on);  // SYSXIT throws ExitRequested while on
void reset_run_state_for_tests();       // windup flag 0; SYSXIT ends the process

// === System services: INI files, sibling programs, processes, identification ===
// INI files are searched as platform::ini_find says; a value "notfound"
// counts as missing.
std::optional<std::string> GetIniValue(std::string_view section, std::string_view key, std::string_view file);
// velmoran.ini [General] VELMORAN_HOME, else tarno.ini [Tarno] TARNO_HOME; an
// empty value counts as none.
std::optional<std::string> GetHomeDir();
// TARNO_<program> (as written, then in upper case) when look_in_environment
// is non-zero, else <home>/bin/<program> then <home>/bin/<program>.exe with
// the name in lower case (without a home directory: in the current
// directory); only an executable file counts.
std::optional<std::string> FindSiblingExe(int look_in_environment, std::string_view program);

// Runs a command line the user asked the shell to run and waits; the exit
// code, or -1 when nothing could be run. An absent command writes "Attempt to
// pass NULL string to system!" and runs nothing.
int RunSystemCommand(std::optional<std::string_view> command);
// Starts the program (no shell) with the argument split into words as a
// Windows program splits its command line. no_wait 0: waits and returns the
// exit code; else returns 0 once it runs. -1 when absent or not startable.
int SpawnProgram(std::optional<std::string_view> path, std::optional<std::string_view> argument, int no_wait);
void RunProgram(int ignored, std::optional<std::string_view> path, std::optional<std::string_view> argument,
                int ignored_too, int no_wait);

void CPUTYP(std::string& text);  // processor type number, found at the first call
void OSVTXT(std::string& text);  // "Linux <major>.<minor> [<patch>]", found at the first call
void WALLCS(int& value);         // value = seconds since the first call x 100 - value
void CPUCS(int& value);          // value = processor seconds x 100 (cut) - value

// Identification texts: count is the room on entry and the number of
// characters returned on exit; a single blank when the system gives nothing.
void ComputerNameText(std::string& text, int& count);  // at most 49 characters
void UserNameText(std::string& text, int& count);      // at most 255 characters
void ProcTypeText(std::string& text, int& count);
void OsVersionText(std::string& text, int& count);

void reset_system_for_tests();  // forgets the kept texts and the wall clock's start
// === End of system services ====================================================

// === Configuration identifiers and the key store ===============================
// The identifier lines come from the plain text file named by the environment
// variable TARNO_CONFIG, else tarno.cfg in the family's home directory, and
// are read at the first look-up: one "IDENTIFIER value ..." line each, a line
// beginning with a blank continuing the one before, at most 2000 lines of 70
// characters. No file means no identifiers. A value not given reads ",".
void IDGET(std::string_view operation, std::string_view identifier, std::span<std::string> values, int maximum,
           int& found);
void LINWRD(std::string_view operation, std::string_view line, int n, std::string& value);  // word n + 1 of a line
// "PUT" stores or replaces, "GET" reads (blank when unknown); up to 100 keys
// of 90 characters; a new key beyond 100 is dropped.
void KEYSTO(std::string_view operation, std::string_view key, std::string& value);
int LETCAS();  // 1 when LETTER-CASE's first value is exactly "UPPER"

void reset_configuration_for_tests();  // empties the key store; the identifiers are read again
// === End of configuration ======================================================

}  // namespace jurvak
