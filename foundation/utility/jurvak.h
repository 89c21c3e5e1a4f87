#pragma once
// Utility module (JURVAK): files, run log, timers, dates, small utilities,
// configuration, qualifiers and system services.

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

}  // namespace jurvak
