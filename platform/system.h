#pragma once
// Operating-system services of the Qt-free core: child processes, INI files,
// the environment, identification texts and clocks. No shell is involved
// unless a routine says so; every routine reports failure by its result.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// --- Child processes ---------------------------------------------------------
// A child's exit code is its exit status; a child ended by signal s gives
// 128 + s, as the shell reports it.
inline constexpr int kCannotStart = -1;  // the program is missing, not executable, or fork failed

// Starts argv[0] with the argument vector argv (no shell, no PATH search).
// wait: waits and returns the exit code. Not waiting: returns 0 once the
// child runs; the child is detached (its parent is an intermediate process
// that ends at once), so it never lingers as a zombie of this program.
int run_program(std::span<const std::string> argv, bool wait);

// Runs a command line that the user asked the shell to run: /bin/sh -c line.
int run_shell(std::string_view line, bool wait);

// A write that would take a file past the run's file-size limit (ulimit -f)
// fails with its status, as one on a full disk does, instead of ending the
// program by signal: the program then tells which file was not written and
// keeps what it has. Called once at start; children started later get the
// signal's default action back.
void fail_writes_past_size_limit();

// Splits a single argument string the way a Windows program splits its
// command line: white space separates words, double quotes group, "" inside
// quotes is one quote, 2n backslashes before a quote give n backslashes and
// 2n+1 give n backslashes and a literal quote; other backslashes are literal.
std::vector<std::string> split_windows_arguments(std::string_view line);

// --- INI files ---------------------------------------------------------------
// Sections and keys ignore letter case, the first match wins, blanks around
// "=" and around the value are dropped, one pair of enclosing quotes (" or ')
// is removed, lines beginning with ";" are comments, CRLF lines are accepted.
std::optional<std::string> ini_read(const std::string& path, std::string_view section, std::string_view key);

// The INI file a name stands for: a name holding "/" is used as given; a bare
// name is searched in the current directory, then $XDG_CONFIG_HOME (default
// ~/.config), then /etc, and the first regular file found is the one.
std::optional<std::string> ini_find(std::string_view name);

// A text file's first line without the UTF-8 byte-order mark some editors
// write at its start: the mark is no part of the text.
std::string_view without_byte_order_mark(std::string_view first_line);

// --- Environment and files ---------------------------------------------------
std::optional<std::string> environment(const std::string& name);  // absent when not set
bool is_executable_file(const std::string& path);                 // a regular file with execute access

// --- Identification ----------------------------------------------------------
std::string computer_name();    // gethostname, at most 49 characters; empty when unknown
std::string user_name();        // password entry of the effective user, else $USER; may be empty
int processor_type();           // 8664 x86-64, 586 32-bit x86, 43620 64-bit ARM, 0 otherwise
std::string os_version_text();  // "Linux <major>.<minor> [<patch>]" from uname

int processor_type_of(std::string_view machine);           // the mapping above, for a uname machine text
std::string os_version_text_of(std::string_view release);  // the text above, for a uname release text

// --- Clocks --------------------------------------------------------------------
std::int64_t wall_clock_seconds();  // seconds since the epoch, one-second resolution
double cpu_seconds();               // processor time used by this process

}  // namespace platform
