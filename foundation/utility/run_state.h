#pragma once
// The run start-up's share of the utility module's state; included by
// runlog.cpp, banner.cpp and services.cpp only.

#include <optional>
#include <string>

namespace jurvak {

struct Identity {
    std::string installation;  // installation name, a blank and the computer name (50)
    std::string processor;
    std::string os;
    int letter_case = 0;
};

struct RunState {
    std::string program;                  // PRGNAM's kept name; empty until one is kept
    std::string run_log_name;             // for the failure message
    std::optional<Identity> identity;     // GINSTL, found at its first call
    std::optional<std::string> computer;  // CMPNAM
    std::optional<std::string> user;      // USRNAM
    std::optional<int> batch;             // ISBTCH
};

RunState& run_state();

}  // namespace jurvak
