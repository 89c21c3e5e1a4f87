// The windup flag, the process exit and the run's units.

#include "foundation/runtime/runtime.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct State {
    int windup = 0;            // set while the windup saves
    bool exit_throws = false;  // tests: SYSXIT throws instead of ending
    int input_unit = 5;        // the run's input unit; no file is opened on it
    int log_unit = 6;          // the run log: opened by the run start-up
};

State the_state;  // the only instance; reset_for_tests() rebuilds it
State& state() { return the_state; }

}  // namespace

void runtime::GWNDUP(int& flag) { flag = state().windup; }
void runtime::SWNDUP() { state().windup = 1; }
void runtime::CWNDUP() { state().windup = 0; }

void runtime::SYSXIT(int code)
{
    if (state().exit_throws)
        throw ExitRequested{code};
    std::fflush(nullptr);
    std::exit(code);
}

void runtime::throw_on_exit_for_tests(bool on) { state().exit_throws = on; }

void runtime::IOUNIT(int option, int& input_unit, int& log_unit)
{
    State& s = state();
    if (option == 1) {
        s.input_unit = input_unit;
        s.log_unit = log_unit;
    } else if (option == 2) {
        input_unit = s.input_unit;
        log_unit = s.log_unit;
    }
}

void runtime::reset_for_tests() { state() = State{}; }

void runtime::reset_stop_for_tests()
{
    State& s = state();
    s.windup = 0;
    s.exit_throws = false;
}

void runtime::reset_units_for_tests()
{
    State& s = state();
    s.input_unit = State{}.input_unit;
    s.log_unit = State{}.log_unit;
}
