#pragma once
// Signals that ask the run to stop, and the one file that tells a waiting
// read about them.
//
//   signal    caught                              means
//   SIGINT    while the terminal form of the      abort the current command
//             shell holds it (catch_interrupt)    (asked about at a terminal)
//   SIGTERM   from catch_stop_signals on, in      end the run: the command
//   SIGHUP    every mode                          under way is taken back
//   SIGPIPE
//
// A stop signal is an abort request that needs no answer: it is taken once
// (take_stop_request), and the run ends as a batch run ends at Ctrl+C,
// with the exit code a shell gives a job ended by that signal (128 + its
// number). SIGPIPE says that the reader of the standard output or error
// (a pipe, a log collector) went away: the run stops as for a closed
// terminal rather than die with its work, and what it writes there after
// is lost. Further stop signals change nothing: the run is already ending,
// and a save under way is not cut short. A child program the run waits for
// is sent the same signal, so that a shell command under way ends with the
// run. Both kinds write one byte into the wake-up pipe, so that a read
// waiting at the terminal wakes at once.

#include <string_view>

namespace platform {

// --- Ctrl+C ------------------------------------------------------------------
// Held by each terminal form that catches it; the first hold installs the
// handler, the last release gives the earlier one back. A second Ctrl+C
// while the first is still untaken ends the program the usual way.
void hold_interrupt();
void release_interrupt();
bool take_interrupt();  // true once per Ctrl+C since the last take

// --- SIGTERM, SIGHUP and SIGPIPE ------------------------------------------------
void catch_stop_signals();  // from now on; once at program start
int stop_signal();          // the first stop signal caught, 0 when none came
bool take_stop_request();   // true once, after the first stop signal
bool stop_requested();      // a stop signal came and is not yet taken
std::string_view signal_name(int signal);  // "SIGTERM", "SIGHUP", "SIGPIPE", "SIGINT"; empty for others

// --- What both share ------------------------------------------------------------
int signal_wake_fd();  // readable after a caught signal until drained; -1 when nothing is caught
void drain_signal_wake();
// The child the run waits for (0 for none): a stop signal is passed on to
// it, and one that came before it was named is passed on at once.
void set_signal_child(int pid);

// Back to nothing caught and nothing pending (tests); handlers stay installed.
void reset_signals_for_tests();
// As if the signal had come (tests): runs the handler's work.
void raise_for_tests(int signal);

}  // namespace platform
