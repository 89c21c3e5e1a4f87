#pragma once
// Call-out by name (module ROSNAK): a registry of routines that one part of
// the system calls by a text name without a link-time dependency on the part
// that registered them; the registry of the modules' version routines
// ("VERSION_0", "VERSION_1", ...); the command interpreter; and the two
// conversions between blank-padded texts and plain strings.
//
// Names match exactly, or else ignoring letter case over their first 95
// characters. Every call by name sets the call-out status: 0 the routine was
// called, 1 no routine of that name and call form is registered.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace rosnak {

// --- Call forms ----------------------------------------------------------
// A text argument is the caller's own string: a routine that writes into it
// writes into the caller's text.
using Routine0 = std::function<void()>;
using Routine1 = std::function<void(std::string&)>;
using Routine2 = std::function<void(std::string&, int&)>;
using Routine3 = std::function<void(std::string&, int&, int&)>;
using Routine6 = std::function<void(std::string&, std::string&, std::string&, std::string&, std::string&, std::string&)>;
using Routine = std::variant<Routine0, Routine1, Routine2, Routine3, Routine6>;

// A version routine fills name, description, version, information, remark, date.
using VersionRoutine = Routine6;

inline constexpr int kCalled = 0;
inline constexpr int kUnknownName = 1;

// --- Registry ------------------------------------------------------------
void REGRTN(const Routine& routine, std::string_view name,
            int& status);                    // 0 done, 1 empty name; a known name gets the new routine
void REGVRS(const VersionRoutine& routine);  // registers as "VERSION_" + n; n advances on success

// --- Calls by name ---------------------------------------------------------
void CALNM0(std::string_view name);
void CALNM1(std::string_view name, std::string& text);
void CALNM2(std::string_view name, std::string& text, int& argument);
void CALNM3(std::string_view name, std::string& text, int& first, int& second);
void CALNM6(std::string_view name, std::string& text1, std::string& text2, std::string& text3, std::string& text4,
            std::string& text5, std::string& text6);  // unknown name: the six texts become blank
void CALSTA(int option, int& status);                 // option 1 gets, 2 sets the call-out status

// --- Version items -----------------------------------------------------------
// item's first letter: P name, S description, V version, I information,
// R remark, D date; any other gives "Error in GETVRS". Unknown name: blank.
void GETVRS(std::string_view name, std::string_view item, std::string& value);
// The same as a string without trailing blanks; absent when an argument is
// absent or the name is not registered.
std::optional<std::string> GetVersionItem(std::optional<std::string_view> name, std::optional<std::string_view> item);
void CALVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);  // this module's version routine

// --- Command interpreter -------------------------------------------------------
// Runs a command line the user asked the shell to run (/bin/sh -c). Waiting,
// the result is the command's exit code; not waiting, 0 once it runs. -1 when
// the interpreter cannot be started or the command is absent.
int RunCmdInterpreter(std::optional<std::string_view> command, int no_wait, int unused = 0);
int SYSCMD(std::string_view command);  // the text without trailing blanks, waited for

// --- Texts and strings -------------------------------------------------------
std::string TextToCStr(std::string_view text);  // without trailing blanks, keeping at least the first character
// Fills text (its size is its width) with blanks and copies the string into
// it; 1 when the string was cut, else 0.
int CStrToText(std::optional<std::string_view> string, std::string& text);

void reset_for_tests();  // an empty registry, status 0, version counter 0

}  // namespace rosnak
