#pragma once
// The HP-GL pen-plotter driver: one body behind the entries of device codes
// 4 (HP 7475), 9 (7470), 18 (7580 family), 80 (7550) and 83 (7440). It writes
// HP-GL and the plotters' ESC "." device-control sequences to a plot file or
// a plotter line. Links no toolkit; the program registers the entries with
// kiro::set_driver(4, DRV004), (9, DRV009), (18, DRV018), (80, DRV080) and
// (83, DRV083).
//
// On a live line (read-back on, integer option 3 = 0) the driver asks the
// plotter for its status, buffer size, hard-clip limits and digitised points
// through a PlotterLink. Every wait has a limit: an answer that does not come
// (end of input, a read failure or the limit) ends the wait and sets the
// driver status, so a dead line never hangs the program.
//
// Rules the code keeps:
//  1. Every byte goes through one 228-character buffer; a failed write sets
//     the driver status (38), raised by the kernel as error 233.
//  2. Control characters (0-31, 127) of a label are written as blanks.
//  3. The national character set is kept in 0..11 (set 0 is set 1).

#include <functional>
#include <string>

namespace kirohpgl {

void DRV004(int function_code);
void DRV009(int function_code);
void DRV018(int function_code);
void DRV080(int function_code);
void DRV083(int function_code);

// How the driver talks back with a plotter. read_reply reads one reply line
// (at most 80 characters) and answers false when none came: end of input, a
// read failure or its time limit. pause waits between questions.
struct PlotterLink {
    std::function<bool(int fd, std::string& line)> read_reply;
    std::function<void(int ms)> pause;
};
void set_link_for_tests(PlotterLink link);  // an empty link restores the line
void reset_for_tests();

inline constexpr int kWriteError = 38;
inline constexpr int kNoAnswer = 39;   // the plotter did not answer
inline constexpr int kMaxPolls = 240;  // status questions, 500 ms apart, before giving up

}  // namespace kirohpgl
