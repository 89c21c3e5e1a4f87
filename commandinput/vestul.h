#pragma once
// Command input (module VESTUL): the command language. Lines come from the
// graphics window, the terminal input unit or a command input file; they are
// split into parameters with the special keys, comment lines and operating-
// system command lines; every command is collected into the command log in
// a form that reads back as a command input file.
//
// Syntax of an input line:
//   separator      a run of blanks with at most one comma; ",," gives an
//                  empty parameter; the end of a line acts as a comma
//   'text'         keeps blanks, commas, ";", "?" and dots; '' is one apostrophe
//   ?              at the end of a parameter: help
//   ..             at the start of a parameter: ends the command
//   ;              this and every later parameter of the command is empty
//   $              before the first apostrophe: the line ends the command
//   % comment      a comment line; "%%" comments never reach the command log
//   ! command      runs the shell command line
//
// Command log records (one per line):
//   " " command    full words, defaults written out, one blank between
//                  parameters; a long command goes on at a parameter boundary
//   " " comment    a comment line as read
//   "%% " message  a message line
//
// Rules the code keeps:
//  1. A parameter that would not read back as itself is written in quotes,
//     inner apostrophes doubled: a blank or empty text, a blank inside, a
//     special key, or any of , ? ' ! % and tab; so is one that would begin a
//     record with "!" or "%".
//  2. Every log record is handed to the system and checked as it is written.
//  3. The abort test TRMNAT is called after every read before the next one.

#include "foundation/callout/rosnak.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vestul {

// --- Input line level, special keys and the abort test ---------------------
void GETPAR(std::string_view prompt, int& help);             // the next parameter; help 1 when it ended with "?"
void GETCAI(char& character, int& quotes, bool& in_quotes);  // the next character of the input line
void RDLINE(int unit, std::string& line, int& end_of_input, int& iostat);  // one input line, 512 characters
void WRTPRM(int unit, std::string_view text);                              // a prompt, the answer typed after it
void ECHLIN(std::string_view text);  // one line to the message window and the run log
bool TRMNAT();                       // true when the current command is ended
void ABTCOM();                       // ends the current command
bool TRMINP();                       // true while input comes from the terminal
void RETTRM();                       // input returns to the terminal
void SETCMF(int unit, int count);    // input from unit for count commands
void SKPCOM();                       // the next read first skips past the next ";"; words skipped are said
// SKPCOM for a menu that passes over the rest of its line by design (PRINT
// after a report, SET PRINT, DELETE after a sub-command): the words skipped
// are not said. SKPCOM says the words it skips, as words left over.
void skip_rest_of_line();
// A command has ended: words its line holds that no reader took are said,
// naming them (WORDS LEFT OVER AT THE END OF THE COMMAND), and a command
// file is given up at that line. NXTCOM calls it before it reads the next
// command; a command that ends the run calls it itself.
void end_of_command();
// The command was refused by its own check, its refusal said, and changed
// nothing. From a command file the file is given up at that line, as after
// a refused answer; typed or from the input file the rest of the line is
// said as words left over when the next command is read.
void refuse_command();
// A report of this command pages on the screen with these answers (the
// go-on answer first, the stop answer last): left at the end of its line,
// they answer pages a run at another page size or in the other mode asked,
// and are not words left over.
void page_answers_may_follow(std::span<const std::string> answers);
// A report's full screen page asks whether it goes on. Typed, it is asked
// (skip_rest: the rest of the typed line passed over first). From a command
// file or the input file it is asked only when its answer stands next: an
// answer as the next word of the line being read (where the command log
// writes a typed page answer), or the go-on answer first on the next line
// (comment and shell lines passed over); any other next line, an END of
// the menu's or a blank one too, is left to its reader. The answer joins
// the command's log line, also when messages wait for the log. 0: not
// asked; else the index of the answer (the command may have been ended:
// the caller's TRMNAT tells).
int ask_page(std::string_view prompt, std::span<const std::string> answers, int default_index, bool skip_rest);
void TXTCAS(std::string_view option);  // case option "UPPER" or "INPUT"
bool FRCEXT(std::string_view option);  // "ON", "OFF" or blank; the forced-exit flag
void SETPCK(int flag);                 // graphic interaction on (non-zero) or off
void GETPCK(int& flag);                // graphic interaction is on
void BGNCOM(int loop);                 // a command loop begins

// --- Command log -------------------------------------------------------------
void PUTCAR(char character, int& quotes);       // pending apostrophes and the character to the log line
void WRTLOG();                                  // writes the complete part of the log line and the waiting comments
void FULLOG(std::string_view text);             // the text replaces the last parameter in the log line
void GETCAO(char& character, bool& in_quotes);  // steps back one character in the log line
bool NEEDQT(std::string_view text);             // the text must be written in apostrophes
void LOGMSG(int kind, std::string_view text);   // queues a message line as a comment (kind 2)
void PUTPAR(std::string_view text);             // a value that was not typed, as the next parameter
void SETLOG(int unit);                          // the command log is open on the unit
void ENDLOG();                                  // the command log is closed for writing
void LOGCON();                                  // the current command is logged
void LOGCOF();                                  // the current command is not logged
bool log_write_failed();  // a write of the command log failed in this run (the run was stopped)
// The action runs once, when NXTCOM next has written the log up to the
// command it reads: the start of a command, with every line before it
// logged.
void at_next_command_start(std::function<void()> action);
void begin_log_line(std::string_view words);    // the log line holds only these words, as a command begun anew

// --- Command readers and word matching --------------------------------------
void NXTCOM(int& index, std::string_view key, std::span<const std::string> words, int n);  // -1 at the end of input
void NXTALT(int& index, int default_index, std::string_view prompt, std::span<const std::string> alternatives,
            int n);  // 0 when a value was given instead
void NXTALO(int& index, int default_index, int mode, std::string_view prompt, std::span<const std::string> alternatives,
            std::span<const int> ordinals, std::span<const int> attributes, int n);
bool MATWRD(std::string_view word, std::string_view candidate);               // abbreviated part by part at hyphens
int MATLST(std::string_view word, std::span<const std::string> list, int n);  // index; 0 none; -k ambiguous
void NEWTRY(int n);        // drops the last n parameters for another try
void take_back_and_end();  // the last answer leaves the log line; the command ends there, logged with ".."
void BLDPRM(std::string& text, int& length, std::string_view prompt, std::string_view default_text, bool show_default);
double TXTNUM(std::string_view text, int& status);  // -3 no digit; a positive I/O status when it does not convert
int CNVINT(std::string_view text, int& status);     // -1 too large, -2 a fraction was cut
float TXTREA(std::string_view text, int& status);   // refuses values beyond the 32-bit range
std::string RTOTXT(float value);                    // general form, 7 digits, left-aligned in 24
void DEFTON();
void NODEFT();
void ALWINT();
void ALWREA();
void ALWTXT();
// With ALWTXT, for the next alternative reader: an answer that abbreviates an
// alternative without spelling it out is taken as text when `names` knows
// it (a set named AL is that set, not ALL-SETS); an alternative typed in
// full is still the alternative.
using NameTest = std::function<bool(std::string_view)>;
void take_names_first(NameTest names);
void OFFINT();
void OFFREA();
void OFFTXT();
void DEFINT(int value);
void DEFREA(float value);
int ANSINT();
float ANSREA();
void ANSTXT(std::string& text, int& length);  // 80 characters; length -1 after a number

// --- Value readers -------------------------------------------------------------
void NXTINT(int& value, int default_value, std::string_view prompt);
void NXTREA(float& value, float default_value, std::string_view prompt);
// text's size on entry is its capacity (0: none); an answer longer than it is refused.
void NXTTXT(std::string& text, int& length, std::string_view default_text, std::string_view prompt);
// NXTTXT for a file or folder name: its letters stay as typed (and so go to
// the command log) when the line is upper-cased.
void next_name(std::string& text, int& length, std::string_view default_text, std::string_view prompt);

// --- HELP menu -----------------------------------------------------------------
// status 0 done, 1 the word exists, 2 the menu is full, -1 the routine could not be registered
void HLPADD(std::string_view word, const rosnak::Routine1& routine, int& status);
void HLPCMD();                   // the HELP command
void HLPSUP(std::string& word);  // SUPPORT: program, libraries and system data
void HLPSYN(std::string& word);  // GENERAL-SYNTAX
void HLPKEY(std::string& word);  // SPECIAL-KEYS
void HLPSTA(std::string& word);  // STATUS-LIST: starts the status-list program

// --- Start-up, command input files and model-file prompts --------------------
void INICOM(int tries, int largest_integer, int terminal_input_unit, int terminal_output_unit);
void STAINP(int unit, std::string_view extension);  // INPUT-FILE and COMMAND-FILE; acts once in a run
void RUNCMF(int unit);                              // the "#" command
void ASKDBF(std::string_view prompt_prefix, std::string& prefix, std::string& name, std::string& status,
            int& from_qualifiers, int& code);  // code -4: a qualifier value too long
void VESVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);
// The command file the COMMAND-FILE qualifier names, with the extension, as
// STAINP will open it; empty when STAINP has run, when INPUT-FILE is given
// (it wins) or when there is none.
std::string start_command_file(std::string_view extension);
// The input file the INPUT qualifier names, as STAINP will open it; empty
// when STAINP has run or when there is none.
std::string start_input_file();

// --- Command input given up -----------------------------------------------------
// A command input file is given up before its end after a refused answer or
// a read error in it, and so is one that cannot be opened: input returns to
// the terminal, a command file waiting behind it is not read (and the user
// is told), and the run remembers it for its exit code.
void abandon_command_input();
bool command_input_abandoned();
// A batch run: FORCED-EXIT is on, or the terminal's input comes from the
// INPUT file. No one is there to answer, so an abort request is not asked
// about, and it ends the run's command input: the command under way ends at
// its next abort test, the command input is given up, and every later read
// finds the input ended (NXTCOM gives -1) without reading.
bool batch_input();
bool input_interrupted();  // a batch run's command input was ended by an abort request (or SIGTERM, SIGHUP)
bool input_interrupted_in_command();  // ... while a command was under way, not while its word was read

// --- Shell start-up --------------------------------------------------------------
int StartShell(int instance, std::string_view program, std::string_view command_line, int line_mode_default);

// --- State for tests -----------------------------------------------------------
std::string parameter();  // the parameter buffer
std::string log_line();   // the log line up to its current length
void reset_for_tests();   // the state INICOM starts from

}  // namespace vestul
