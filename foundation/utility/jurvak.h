#pragma once
// Utility module (JURVAK): files, run log, timers, dates, small utilities,
// configuration, qualifiers and system services.

#include "foundation/runtime/runtime.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jurvak {

// --- Windup flag, process exit, run units and I/O status texts ------------
// These live in the run-time module below the messages (runtime.h); the
// utility module offers them under its own names.
using runtime::CWNDUP;
using runtime::ExitRequested;
using runtime::GWNDUP;
using runtime::IOSTXT;
using runtime::IOUNIT;
using runtime::SWNDUP;
using runtime::SYSXIT;
using runtime::throw_on_exit_for_tests;
inline void reset_run_state_for_tests() { runtime::reset_stop_for_tests(); }  // windup flag 0; SYSXIT ends the process
inline void reset_files_for_tests() { runtime::reset_units_for_tests(); }     // run units 5 and 6

// === System services: INI files, sibling programs, processes, identification ===
// INI files are searched as platform::ini_find says; a value "notfound"
// counts as missing.
std::optional<std::string> GetIniValue(std::string_view section, std::string_view key, std::string_view file);
// velmoran.ini [General] VELMORAN_HOME, else tarno.ini [Tarno] TARNO_HOME; an
// empty value counts as none.
std::optional<std::string> GetHomeDir();
// TARNO_<program> (as written, then in upper case) when look_in_environment
// is non-zero, else <home>/bin/<program> then <home>/bin/<program>.exe with
// the name in lower case (without a home directory: in the current
// directory); only an executable file counts.
std::optional<std::string> FindSiblingExe(int look_in_environment, std::string_view program);

// Runs a command line the user asked the shell to run and waits; the exit
// code, or -1 when nothing could be run. An absent command writes "Attempt to
// pass NULL string to system!" and runs nothing.
int RunSystemCommand(std::optional<std::string_view> command);
// Starts the program (no shell) with the argument split into words as a
// Windows program splits its command line. no_wait 0: waits and returns the
// exit code; else returns 0 once it runs. -1 when absent or not startable.
int SpawnProgram(std::optional<std::string_view> path, std::optional<std::string_view> argument, int no_wait);
void RunProgram(int ignored, std::optional<std::string_view> path, std::optional<std::string_view> argument,
                int ignored_too, int no_wait);

void CPUTYP(std::string& text);  // processor type number, found at the first call
void OSVTXT(std::string& text);  // "Linux <major>.<minor> [<patch>]", found at the first call
void WALLCS(int& value);         // value = seconds since the first call x 100 - value
void CPUCS(int& value);          // value = processor seconds x 100 (cut) - value

// Identification texts: count is the room on entry and the number of
// characters returned on exit; a single blank when the system gives nothing.
void ComputerNameText(std::string& text, int& count);  // at most 49 characters
void UserNameText(std::string& text, int& count);      // at most 255 characters
void ProcTypeText(std::string& text, int& count);
void OsVersionText(std::string& text, int& count);

void reset_system_for_tests();  // forgets the kept texts and the wall clock's start
// === End of system services ====================================================

// === Configuration identifiers and the key store ===============================
// The identifier lines come from the plain text file named by the environment
// variable TARNO_CONFIG, else tarno.cfg in the family's home directory, and
// are read at the first look-up: one "IDENTIFIER value ..." line each, a line
// beginning with a blank continuing the one before, at most 2000 lines of 70
// characters. No file means no identifiers. A value not given reads ",".
void IDGET(std::string_view operation, std::string_view identifier, std::span<std::string> values, int maximum,
           int& found);
void LINWRD(std::string_view operation, std::string_view line, int n, std::string& value);  // word n + 1 of a line
// "PUT" stores or replaces, "GET" reads (blank when unknown); up to 100 keys
// of 90 characters; a new key beyond 100 is dropped.
void KEYSTO(std::string_view operation, std::string_view key, std::string& value);
int LETCAS();  // 1 when LETTER-CASE's first value is exactly "UPPER"

void reset_configuration_for_tests();  // empties the key store; the identifiers are read again
// === End of configuration ======================================================

// === Dates, texts, report fields, numbers and character strings ================
// Texts follow the text module's rules: a NUL counts as a blank wherever a
// length is measured, upper-casing touches a-z only, positions count from 1.

// --- Dates and times -------------------------------------------------------
// Date texts are dd-MMM-yyyy with the month in upper case, times hh:mm:ss,
// both from the local time.
void DATTXT(std::string& text);  // today's date (11 characters)
void DATCNV(std::string_view date,
            std::string& text);  // "yyyymmdd" to dd-MMM-yyyy; a date that is not one leaves text alone
void TIMTXT(std::string& text);  // the time of day (8 characters)
void DATYMD(std::string& text);  // today as "yyyymmdd"
void TIMTRC(int number, std::string_view text1, std::string_view text2);  // timer trace; no trace unit is ever set

// --- Texts -------------------------------------------------------------------
int TRMLEN(std::string_view text);  // position of the last non-blank, non-NUL character; 0 when none
int FNBPOS(std::string_view text);  // position of the first non-blank, non-NUL character; -1 when none
void UPCASE(std::string& text);     // a-z to A-Z
char UPCHAR(char c);                // a-z to A-Z
void CAPWRD(std::string& text);     // "NODE COORDINATES" to "Node Coordinates"; unchanged when it holds a-z
int SAMWRD(std::string_view text1, std::string_view text2);  // 1 when the first words are equal, case ignored

// --- Report fields -------------------------------------------------------------
// The value goes into columns first..last of the line (a line shorter than
// last grows with blanks); a value that does not fit shows "*" in every column.
void PUTINT(std::string& line, int first, int last, std::int32_t value);  // Iw, w at most 99
// letter F: Fw.d; E or G: 1PEw.d or 1PGw.d; failing those, 1PEw.(w-7).
// A value that shows as zero shows no minus sign.
void PUTREA(std::string& line, int first, int last, std::string_view letter, int decimals, float value);

// --- Numbers and sorting ---------------------------------------------------------
// Stable insertion sort of keys[0..count); ascending unless the flag is 0;
// with a non-zero companion flag, companion[i] moves with keys[i].
void SRTINT(std::span<std::int32_t> keys, std::span<std::int32_t> companion, int count, int ascending,
            int with_companion);
std::int32_t INTMIN();                        // -2147483647, the lowest key of the B-tree indexes
float TINYRE();                               // the next 32-bit real above FLT_MIN
void MOVRTI(float real, std::int32_t& word);  // the real's four bytes as an integer
void NEGINT(std::int32_t& value);             // value = -value

// --- Character strings -------------------------------------------------------------
// An absent string (std::nullopt) is a normal value that every routine takes.
// White space is blank, tab, line feed, vertical tab, form feed and return.
using String = std::optional<std::string>;
using StringIn = std::optional<std::string_view>;

int SafeStrLen(StringIn s);  // 0 for absent
String DupString(StringIn s);
String DupStringN(StringIn s, int n);          // the first n characters
String ConcatStrings(StringIn a, StringIn b);  // absent only when both are
void AppendString(String& slot, StringIn b);
bool FreeString(String& slot);  // slot becomes absent; true when it held a string
void ReplaceString(String& slot, String s);
int IsEmptyString(StringIn s);  // 1 when absent or empty
int IsBlankString(StringIn s);  // 1 when only white space (or empty); 0 when absent
String TrimCopy(StringIn s);    // without outer white space; absent when nothing is left
String UpperCopy(StringIn s);
String LowerCopy(StringIn s);
// q + s with every q doubled + q; s itself when it is already one quoted
// token (q, text with every q doubled, q); an empty s gives q, blank, q.
String QuoteString(StringIn s, char q);
String QuoteIfBlank(StringIn s, char q);  // QuoteString when s holds a blank; an empty s gives q, blank, q
// From position (counted from 0), which must hold q: the text up to the
// closing q, a doubled q standing for one; position moves past the closing q.
// An empty quoted text gives a single blank; absent when there is no q or no
// closing q (position unchanged).
String QuotedToken(StringIn s, char q, int& position);
// Skips white space from position; absent at the end; a token beginning
// with q (q not NUL) is a QuotedToken, else it runs to the next white space.
String NextToken(StringIn s, char q, int& position);

void set_time_for_tests(const std::tm& local);  // the clock of DATTXT, TIMTXT and DATYMD stands still at it
void reset_dates_for_tests();                   // the clock runs again

// === End of dates, texts, report fields, numbers and character strings =========

// === Files: opening and closing, journal notes, I/O status texts =============
// A file is given as unit, prefix, name and extension (joined with no
// separator) and a status word: "OLD", "READ", "APPEND", "NEW", "PRINT",
// "SCRATCH" or "UNKNOWN", compared case-sensitively on its first 10
// characters. "NEW" and "PRINT" keep an existing file as "<full name>.bak":
// "NEW" puts the new file in its place at once, "PRINT" writes it beside and
// puts it in place whole when its unit is closed (platform::close_unit;
// platform::discard_unit drops it and keeps the older file).
// The form word is "FORMATTED", "UNFORMATTED" or "IEEE-UNFORMATTED"; for a
// sequential file "=nnnn" after it names a record length. Every routine
// returns the I/O status of the unit layer (platform/units.h): 0 done, 43 a
// name that does not fit, 45 a status or form word it does not know.
// A prefix "TARNO:" stands for the family's home directory.
inline constexpr int kFullNameLength = 255;  // composed names longer than this are refused
inline constexpr int kNameFits = 0;          // FILNAM: composed whole, with an extension
inline constexpr int kNameWithoutExtension = 1;
inline constexpr int kNameCut = 2;  // FILNAM: did not fit and was cut

int FILNAM(std::string_view prefix, std::string_view name, std::string_view extension, std::string& full_name,
           std::size_t length = kFullNameLength);
void OPNSEQ(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
            std::string_view status, std::string_view form, int& iostat);
void OPNJOU(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
            std::string_view status, int& iostat);  // a journal: "NEW" and "APPEND" get the opening note
// OPNJOU with "NEW", the new journal written beside its name: it takes the
// name only when platform::put_in_place (or its close) puts it there, the
// older one kept as ".bak"; until then the name keeps the older journal, and
// platform::discard_unit leaves it so.
void open_new_journal_beside(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
                             int& iostat);
void OPNINP(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
            std::string_view status, std::string_view form, int& iostat);  // a blank status means "OLD"
void OPNPRT(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
            std::string_view status, int& iostat);  // formatted; "NEW" opens as "PRINT"
void OPNRED(int unit, std::string_view prefix, std::string_view name, std::string_view extension, std::string_view form,
            int& iostat);  // for reading only
void OPNDIR(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
            std::string_view status, int record_length, int& iostat);  // the model file: direct access, record
                                                                       // length in words, locked (607 when held);
                                                                       // NEW: beside its name until put in place
void OPNDAC(int unit, std::string_view prefix, std::string_view name, std::string_view extension,
            std::string_view status, int record_length, std::string_view form, int& iostat);
void CLSSEQ(int unit, int& iostat);
void CLSINP(int unit, int& iostat);
void CLSPRT(int unit, int& iostat);
void CLSRED(int unit, int& iostat);
void CLSDAC(int unit, int& iostat);
void CLSDIR(int unit, int& iostat);  // a negative unit closes nothing and leaves iostat alone
void JOUHDR(int unit, std::string_view program, std::string_view version, std::string_view release_date,
            int& iostat);            // the run identification lines as "%% " comments
void CLSJOU(int unit, int& iostat);  // iostat -1 on entry: closing note, end of file and sync first
// The command log opened (OPNJOU, APPEND) for a model whose open counter is
// raised: some run did not close it. This run's note with the counter it
// found ("%% OPEN COUNTER AT THIS OPENING: n") is put in first. Each opening
// raises the counter by one and saves it, and a close lowers it again in the
// save that keeps its work. The run that left the model is the last one
// before this that logged a command or closed it (runs after it that did
// neither were cut off at their opening); when it has no closing note and
// the run after it found the counter one higher than it found (its note, or
// 0 without one), its work was not saved: the model is as that run opened
// it. Each of its lines that a command file would run (it begins with a
// blank) is then made a comment that a replay passes over, "%%" in place of
// that blank, a note before the first of them; so the log read back gives
// the model. The log is written anew beside its name and put in place, the
// older one kept as ".bak", and stays connected for appending. `lines` says
// how many lines were made comments; a failure (iostat) leaves the log as it
// was.
void mark_unsaved_commands(int unit, std::int32_t open_counter, int& lines, int& iostat);
// The command log opened (OPNJOU, APPEND) for a model that keeps the log's
// length at its last whole command: the lines past it that a command file
// would run (a command stopped halfway, which the model does not hold) are
// made comments as mark_unsaved_commands makes them, with a note of their
// own before them, and each run of NUL bytes past it (bytes whose writes
// never reached the disk while the log's length did) is cut out, a note in
// its place, what is left of its line kept as a comment. `lines` says how
// many lines were marked, `nul_runs` how many runs were cut; `log_length`
// is the log's length after it (-1 for a file that is not a regular one).
// Every opening does it until it is done: opening notes past the length
// with no command after them (openings cut off before their save) change
// nothing. A length of 0 or less, one the log does not pass, or one with a
// command logged after another run's opening note past it (a run that did
// not keep the length) marks nothing; a failure (iostat) leaves the log as
// it was.
void mark_commands_past(int unit, std::int64_t length, int& lines, int& nul_runs, std::int64_t& log_length, int& iostat);
void CPYFIL(int output_unit, int input_unit, std::string_view prefix, std::string_view name,
            std::string_view extension);  // a text file copied as " " + 80 characters a line
void PUTIDN(std::string_view operation, std::string_view kind, std::string_view prefix,
            std::string_view name);  // file identification hook; does nothing

// Files: access tests, renaming and deleting by pattern.
int FileAccess(std::string_view path, std::string_view mode);  // 1 when the file allows the access ("R", "W", "X")
int RenameFile(std::string_view from, std::string_view to);    // 0 when from is missing, 1 when renamed
void DeleteFiles(std::string_view pattern);                    // every file (not directory) the pattern matches
void RENFIL(std::string_view old_name, std::string_view new_name, int& status);  // 0, 1 old missing, -1, -2 too long
// === End of files ==============================================================
// === Qualifiers and argument files =============================================
// One table of at most 100 named arguments, filled at start from the command
// line and the program's sections of the argument file (ARGFILE), read by
// name (an exact name or an unambiguous abbreviation of a stored one).
// Qualifiers are /NAME=value, /NAME or /NONAME; a value holding a blank or a
// "/" is written in quotes (' or "). Messages go to the standard output as
// "Cmd.Line: ..." lines and are kept for the run log (ArgMessages).
//
// Status of the getters: 0 found, 1 not given, 2 ambiguous name, -1 value not
// convertible, -4 value too long for the text.

// The command line of the program's argument words: the words joined by
// blanks, the value of a word /NAME=value that holds white space or "/", or
// begins with a quote, put in quotes (' when it holds a "). A word whose
// value would need quotes and holds both ' and " is left out, with a
// "Cmd.Line:" message; ParseArgs counts it among the command line's errors.
std::string ArgWordsToCmdLine(std::span<const std::string> words);

// argv[0] is stored as EXECUTABLE, argv[1..] are parsed, then the argument
// file's sections [program] and [TARNO]. The number of errors, or -1 when
// there was nothing to parse.
int ParseArgs(std::optional<std::string_view> program, std::span<const std::string> argv);
// The pieces of a text of qualifiers (as ParseArgs reads the command line)
// checked as the parser would store them, positional words left out. A
// piece is refused when its name matches none of the known names nor of
// also_known (names read outside the table: `unknown`, with the known name
// it most likely misspells in `suggestion`, "" when none is close), or
// abbreviates more than one; when its value is none its qualifier takes
// (a keyword of its list, a number, a file name that is not empty); when
// "/NAME=" has nothing after it (the parser would stop there), when "-L"
// runs into other letters, or a "/" has no name.
struct ArgCheck {
    std::string word;              // as written: "/PLOT-FORMAT=PNG", "/NAME=", "-LX"
    std::string name;              // the qualifier's name in full; "" for a name that is none
    std::string value;             // the value as stored: a keyword in full, else as written
    std::string refusal;           // why the piece is refused; "" when it is not (or is unknown)
    bool unknown = false;          // the name matches no qualifier
    bool negated = false;          // the name was given with NO in front
    bool ambiguous_value = false;  // a keyword abbreviating more than one of its list: the parser drops it
    std::string suggestion;        // an unknown name's likely meaning
};
std::vector<ArgCheck> CheckArgs(std::string_view text, std::span<const std::string_view> also_known);
// The lines ParseArgs reads from the argument file `file` for `program`
// (its sections [program] and [TARNO]), each checked as CheckArgs checks a
// text, in file order; a line ParseArgs refuses as too long is left out.
// status 0, or the I/O status of an open that failed (29 not found).
std::vector<ArgCheck> CheckArgFile(std::string_view file, std::string_view program,
                                   std::span<const std::string_view> also_known, int& status);
std::vector<std::string> KnownArgNames();  // the known qualifiers' names, in table order
int HasArg(std::optional<std::string_view> name);  // 1 found, 0 not (also when ambiguous)
std::optional<std::string> GetArgText(std::optional<std::string_view> name, int& status);  // status 0, 1 or 2
void SetArgInt(std::string_view name, int value);  // an integer argument under the name as given
std::string GetWholeCmdLine();
const std::vector<std::string>& ArgMessages();  // the messages printed so far, without "Cmd.Line: "

// Blank-padded forms: a name's trailing blanks do not count; value's size on
// entry is its width.
void ARGTXT(std::string_view name, std::string& value, int& status);
void ARGINT(std::string_view name, std::int32_t& value, int& status);
void ARGREA(std::string_view name, float& value, int& status);   // 0.0 when not given
void ARGDBL(std::string_view name, double& value, int& status);  // 0.0 when not given
void ARGCMD(std::string& text);  // the whole command line, blank-padded or cut to text's size
int ARGLST();                    // lists every argument on the standard output; their number

void reset_qualifiers_for_tests();  // an empty table, logging level 1
// === End of qualifiers =========================================================

// ===== Run start-up, run log, banner page and small services ================
// The run log is the program name followed by ".MLG" in the current
// directory, opened NEW on the run log unit (IOUNIT), so that an earlier run's
// log is kept as ".MLG.bak"; BGNRUN opens it and writes the banner page,
// ENDRUN closes it.

// --- Run start-up, run log and run identification ---------------------------
// The six version texts of the program, then the banner size word (only its
// first 5 characters count); done becomes 1.
void BGNRUN(std::string_view name, std::string_view description, std::string_view version, std::string_view information,
            std::string_view remark, std::string_view release_date, std::string_view banner_size, int& done);
void ENDRUN(std::string_view program);                       // flushes, syncs and closes the run log
void PRGNAM(std::string_view operation, std::string& name);  // "P...": keep a non-blank name; else get it
void OPNLOG(std::string_view program, int unit);             // opens the run log; a failure ends the run (exit code 1)
// Four identification lines (DATE/TIME, PROGRAM/VERSION, COMPUTER/INSTALLATION,
// USER) in upper case; every line is blanked, and nothing more is written
// unless count >= 4 and the lines hold at least 72 characters.
void LOGHDR(std::string_view program, std::string_view version, std::string_view third, int count,
            std::span<std::string> lines);
// Installation ("," when not configured) with the computer name, processor
// and operating-system texts, and the LETTER-CASE flag; found once.
void GINSTL(std::string& installation, std::string& processor, std::string& os, int& letter_case);
void CMPNAM(std::string& name);              // the computer name, found once
void USRNAM(std::string& name);              // the user name (20 characters at most), found once
void USRINF(std::string& name, int& batch);  // USRNAM and ISBTCH
void SHOWST(int& status);                    // starts the status-list program; 0 started, 1 not found

// --- Banner page ---------------------------------------------------------------
// Size words: NONE, SHORT, SHORT/SMALL, NARROW, NARROW/SMALL, LONG, WIDE; any
// other is LONG in batch mode and SHORT otherwise.
void PRTBAN(int unit, std::string_view name, std::string_view description, std::string_view version,
            std::string_view information, std::string_view remark, std::string_view release_date, std::string_view size);
// The text in a 7-row block font drawn with the mark into the rows (each as
// long as the first); width is the last column used, at least 0.
void BLKTXT(std::string_view text, std::string_view mark, std::span<std::string> rows, int& width);
void LOGLIN(int flag, std::string_view line);  // flag 0: the line as one record of the run log unit

// --- Timers, memory sizes, sibling programs and the run mode -------------------
void TIMBGN(int timer, std::string_view routine);  // timing is never switched on: no effect
void TIMEND(int timer, std::string_view routine);  // timing is never switched on: no effect
// The size configured for the work area by "MSIZE-<program>-<area>",
// "MSIZE-<program>" or "MSIZE": a value "<computer>=n" on this computer beats
// a plain n of the same identifier, an earlier identifier beats a later one;
// 0 when none.
void GMSIZE(std::string_view work_area, int& size);
// Finds a sibling program (TARNO_<name>, then the family's bin directory) and
// with run 0 runs it with no arguments and waits. program becomes the path,
// or blank when not found. Status: 0 found (and ran with exit code 0),
// 1 not found, 2 could not be started, 3 ended with a non-zero exit_code.
inline constexpr int kProgramFound = 0;
inline constexpr int kProgramNotFound = 1;
inline constexpr int kProgramNotStarted = 2;
inline constexpr int kProgramFailed = 3;
void FNDEXE(int run, std::string& program, int& status, int& exit_code);
int ISBTCH();   // 1 when the qualifier RUN-MODE is BATCH (any letter case); asked once
void IDLEHK();  // the command input's idle hook: no effect
void UTLVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);

void reset_run_log_for_tests();  // no program name, identity texts and run mode found again

// The whole module back to its state before start-up; the resets above each
// reset their part of it.
void reset_for_tests();
// ===== End of run start-up, run log, banner page and small services =========

}  // namespace jurvak
