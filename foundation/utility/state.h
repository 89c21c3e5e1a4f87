#pragma once
// The utility module's state: one struct, one instance, one reset
// (reset_for_tests). Included by foundation/utility/*.cpp only.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jurvak::detail {

// --- Qualifiers --------------------------------------------------------------
enum Type { kFlag = 1, kKeyword = 2, kFile = 3, kText = 4, kInteger = 5, kReal = 6 };
enum Logging { kLogNone = 0, kLogError = 1, kLogAll = 2 };

struct Argument {
    std::string name;
    int type = kText;
    std::optional<std::string> text;
    std::int32_t integer = 0;
    double real = 0.0;
};

struct Qualifiers {
    std::vector<std::string> names;      // the 34 names, then NO + name of the negatable rows
    std::vector<std::size_t> name_rows;  // the table row of each name
    std::vector<Argument> arguments;     // in order of first storing, at most 100
    std::string whole_command_line;
    int logging = kLogError;             // ARGINFO: 0 NONE, 1 ERROR, 2 ALL, -1 a keyword outside the list
    bool replace = true;                 // off while the argument file is read
    std::size_t command_line_count = 0;  // entries stored before the argument file was read
    int positional_count = 0;            // never reset
    std::string pending;                 // the message of the last store, if any
    std::vector<std::string> messages;   // every message printed
    int refused_words = 0;               // argument words the command line could not hand on whole

    Qualifiers();  // the names of the known table (qualifiers.cpp)
};

// --- Configuration identifiers and the key store -------------------------------
struct Configuration {
    bool loaded = false;
    std::vector<std::string> lines;  // identifier lines in file order, at most 70 characters each
    std::vector<std::pair<std::string, std::string>> keys;  // key store, in order of first PUT
};

// --- System texts and the wall clock -------------------------------------------
struct SystemTexts {
    std::optional<std::string> processor;    // CPUTYP's text once found
    std::optional<std::string> os_version;   // OSVTXT's text once found
    std::optional<std::int64_t> wall_start;  // WALLCS's start, in seconds
};

// --- Dates -----------------------------------------------------------------------
struct Dates {
    std::optional<std::tm> fixed_time;  // set by tests: the local time stands still
};

// --- Run start-up --------------------------------------------------------------------
struct Identity {
    std::string installation;  // installation name, a blank and the computer name (50)
    std::string processor;
    std::string os;
    int letter_case = 0;
};

struct RunStart {
    std::string program;                  // PRGNAM's kept name; empty until one is kept
    std::string run_log_name;             // for the failure message
    std::optional<Identity> identity;     // GINSTL, found at its first call
    std::optional<std::string> computer;  // CMPNAM
    std::optional<std::string> user;      // USRNAM
    std::optional<int> batch;             // ISBTCH
};

struct State {
    Qualifiers qualifiers;
    Configuration configuration;
    SystemTexts system;
    Dates dates;
    RunStart run;
};

State& state();  // the only instance; reset_for_tests() rebuilds it

}  // namespace jurvak::detail
