#include "foundation/utility/jurvak.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct RunState {
    int windup = 0;           // set while the windup saves
    bool exit_throws = false;  // tests: SYSXIT throws instead of ending
};

RunState the_state;  // the only instance

}  // namespace

void jurvak::GWNDUP(int& flag) { flag = the_state.windup; }
void jurvak::SWNDUP() { the_state.windup = 1; }
void jurvak::CWNDUP() { the_state.windup = 0; }

void jurvak::SYSXIT(int code)
{
    if (the_state.exit_throws)
        throw ExitRequested{code};
    std::fflush(nullptr);
    std::exit(code);
}

void jurvak::throw_on_exit_for_tests(bool on) { the_state.exit_throws = on; }

void jurvak::reset_run_state_for_tests() { the_state = RunState{}; }
