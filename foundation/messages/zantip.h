#pragma once
// Message module (ZANTIP): the message buffer with its `$` fields, message
// levels, the system-error stop and the illegal-use reports.
//
// A message is built in a buffer of 24 lines of 80 characters, laid end to end
// as one run of 1920 characters: MSGPUT adds lines, the fillers put values into
// the `$` fields in order (a field may run across a line end), the append
// routines add to the last line, and MSGUSE issues the message at a level.
//
// Field grammar, searched from the position after the last field filled:
//   $$$$        n `$`: integer field of width n
//   $$$.$$      n `$`, a mark (. F E G) and m `$`: a real field of width
//   $$E$$$$     n + 1 + m with m decimals (`.` gives F, the others themselves)
// A mark starts a field only when a `$` follows it. A mark directly after a
// `$` run ends it as a real field: "PASS $$." is an F field of width 3.
//
// Each issued line goes, in this order, to the command log (as a "%% "
// comment, when journalled), to the message window, to the kept lines (for
// the error box) and to the log unit.
//
// The message window and the boxes are the shell's (platform/shell.h). Calls
// upward (the command log, the application's windup and settings, the
// graphics window's hand-over routines) go through hooks that the higher
// layers register at start. Until they do, each hook does the least its
// caller relies on and keeps a record of what it was given (see recorded()).

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantip {

// --- Set-up and switches -------------------------------------------------
void ZANTIP(int iunit, int& nstars, int& mstaru);  // set-up; clamps MSTARU to 10 and NSTARS to >= MSTARU
void MSGDSU(int lstaru);                           // default level, clamped into 0..MSTARU
void MSGJOU(int journal, int threshold);           // journal switch; lowest journalled level (-1 all)
void MSGSEV(int ierr, int iwar);                   // error and warning thresholds; needs IWAR < IERR
void MSGLVL(std::string_view option, int level);   // "OFF", "ON" or "RESET" levels 0..level
void MSGICK(int flag);                             // 0 marks the module set up; else checks it is

// --- Building a message ----------------------------------------------------
void MSGPUT(std::string_view text);                                        // appends the text as one or more lines
void MSGTXT(std::string_view text);                                        // text into the next field
void MSGINT(std::int32_t value);                                           // integer into the next field
void MSGIN4(std::int32_t value);                                           // integer into the next field
void MSGREA(float value);                                                  // real into the next field; zero unsigned
void MSGAPT(int blanks, std::string_view text);                            // appends a text to the last line
void MSGAPI(int blanks, std::int32_t value);                               // appends an integer to the last line
void MSGAPR(int blanks, float value, std::string_view style, int digits);  // appends a real
void MSGOPR(int iostat);  // appends a line with the text of an I/O status code
// After MSGOPR for a file `path` that could not be opened: when it was not
// found because a folder on its way does not exist, a line naming that
// folder. Blanks after the name are not part of it.
void say_missing_folder(int iostat, std::string_view path);
void FINDLC(int& line, int& column, int& width, int& decimals, char& letter);  // next field; letter ' ' when none
void MSGCLR();                                                                 // empties the buffer

// --- Issuing -----------------------------------------------------------------
void MSGUSE(int isev);                        // issues the buffered message at a severity, empties the buffer
void MSGGET(std::string& line, int& length);  // takes the first line out, without trailing blanks; length -1 when empty
void MSGOUT(int klass, int journal_kind, std::string_view text);  // one line (class -1) or a message's end
void MSGFIL(std::string_view text);  // writes a text to the log unit, one line per line feed
// While set, every message line issued is also added to `lines` (its
// trailing blanks cut); nullptr ends the capture.
void capture_lines(std::vector<std::string>* lines);

// --- Stops and illegal-use reports ---------------------------------------
[[noreturn]] void SYSERR(std::string_view routine);                          // system-error stop
// The stop of SYSERR with its own first line ("***** <headline> *****"),
// then the buffered message lines: the windup takes back the command under
// way and saves the commands before it, and the run ends with exit code 1.
// For every stop that must keep the work done before the command it stops.
[[noreturn]] void stop_command(std::string_view headline);
// A command (named; empty outside any) that ran out of memory: said, then
// stopped by stop_command after the reserve below is given back.
[[noreturn]] void stop_for_memory(std::string_view command);
// Memory held for the stop after memory ran out (0 gives it back).
void keep_memory_reserve(std::size_t bytes);
// The display the windows were on is gone: said, then stopped by
// stop_command, so the work before the command under way is kept.
[[noreturn]] void stop_for_lost_display();
void MSGILL(std::string_view routine, std::string_view message, int value);  // returns only when announced by "NO ABORT"
[[noreturn]] void PRTILL(std::string_view routine, std::string_view message, int value);
void WALK();                         // the walkback lines on the run log unit
[[noreturn]] void EXITRN(int code);  // closes every unit and ends the program
void WINDUP();                       // the emergency save: the registered windup, or the stop when one is running

// --- Version routine -------------------------------------------------------
void MSGVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);

// --- Calls upward: routines of higher layers, reached through hooks ------
void LOGMSG(int kind, std::string_view text);  // command log: queue a message comment
void GETR(int number, float& value);           // a real setting of the application
void CheckAbortKey(int& value);                // 1 when the user asked to abort and confirmed, else 0

using CommandLogHook = std::function<void(int kind, std::string_view text)>;
using WindupHook = std::function<void()>;
using GetrHook = std::function<void(int number, float& value)>;

// An empty function restores the default.
void set_command_log_hook(CommandLogHook hook);  // default: recorded, nothing written
// The application's save: called by WINDUP only when no windup is running,
// after WINDUP has set the windup flag. It raises the model file's windup
// counter, saves and closes the model file when one is open, writes
// ' ----- FILES SAVED BY "QUBRIX:WINDUP"' to the run log unit and returns.
// The default saves nothing.
void set_windup_hook(WindupHook hook);
void set_getr_hook(GetrHook hook);  // default: the settings' start values

// What the default hooks were given since the last reset.
struct Recorded {
    std::vector<std::pair<int, std::string>> command_log;  // kind, text
    int windups = 0;                                       // default windup calls
};
const Recorded& recorded();

// --- Hand-over to the graphics window (the picture module's routines) ----
// While no picture module is registered, graphic interaction is off: PWISTA
// gives 0, PWILIN gives status 0 (the caller reads its unit itself) and the
// others do nothing.
class PictureHandOver {
public:
    virtual ~PictureHandOver() = default;
    virtual void PWIUNI(int unit);
    virtual void PWISWT(int option);
    virtual void PWISTA(int& flag);
    virtual void PWIFLG(int code, int& flag);
    virtual void PWIPRM(std::string_view prompt, std::string_view suffix, std::string_view line);
    virtual void PWIALT(int unit, std::span<const std::string> alternatives, int count, std::string_view heading,
                        int default_index, int heading_flag, int sort_flag);
    virtual void PWIVAL(int unit, std::string_view default_text, int default_flag, std::string_view kind);
    virtual void PWIBGN(int unit, std::string_view heading, int default_index, int heading_flag, int sort_flag);
    virtual void PWICLR();
    virtual void PWIADD(std::string_view text, int value);
    virtual void PWIDEF(int default_index);
    virtual void PWIKND(std::string_view text);
    virtual void PWIEND();
    virtual void PWILIN(int unit, std::string& line, int& status);
};
void set_picture_hand_over(PictureHandOver* picture);  // nullptr: interaction off
PictureHandOver& picture();                            // the registered one or the off form

void reset_for_tests();  // the state before set-up, default hooks, empty records
void reset_recorded_for_tests();

}  // namespace zantip
