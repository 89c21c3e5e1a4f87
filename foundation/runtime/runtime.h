#pragma once
// The run's lowest services, below the messages: the windup flag, the one
// process exit, the run's input and log units and the texts of the I/O
// status codes. The utility module (jurvak.h) offers these routines under its
// own names as well.

#include <cstddef>
#include <string>

namespace runtime {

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

// --- The run's units and the I/O status texts -----------------------------
void IOUNIT(int option, int& input_unit, int& log_unit);            // 1 sets, 2 returns the run's input and log units
void IOSTXT(int code, std::string& text, std::size_t length = 72);  // the code's text, blank-padded to length

void reset_for_tests();  // windup flag 0, SYSXIT ends the process, run units 5 and 6
// Parts of the reset, for fixtures that keep the rest as they set it.
void reset_stop_for_tests();   // windup flag 0, SYSXIT ends the process; the run units stay
void reset_units_for_tests();  // run units 5 and 6; the windup flag and the exit seam stay

}  // namespace runtime
