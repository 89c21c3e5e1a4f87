#pragma once
// State of the command input library; included by commandinput/*.cpp only.

#include "commandinput/vestul.h"
#include "foundation/text/wimpel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vestul::detail {

inline constexpr int kLineWidth = 512;  // input line, parameter buffer and log line
// Message comments waiting for the command log until the command's line is
// written. A refused answer takes back its messages with it, so they wait in
// any number a command gives; only past this bound are they written ahead,
// and then without the command's line, which is never split by them.
inline constexpr int kMaxComments = 1000;
inline constexpr int kMaxCommandWords = 50;
inline constexpr int kMaxAlternatives = 100;
inline constexpr int kMaxHelpEntries = 20;
inline constexpr char kNoSeparator = '\0';  // the parameter starts the log line

struct State {
    // Special keys; fixed after set-up.
    char abort_line_key = '$';
    std::string abort_command_key = "..";
    char accept_all_key = ';';

    // The input line level.
    std::string line = std::string(kLineWidth, ' ');  // blank padded
    int position = kLineWidth + 1;                    // last character taken, from 1; past the end: read a new line
    int line_length = 0;                              // last non-blank character of the line
    int line_mode = 2;                                // 0 go on, 1 skip past the next ";", 2 new line
    char separator = ' ';
    std::string parameter = " ";  // as typed, without its apostrophes; at least one character
    int current_unit = 5;
    int terminal_input_unit = 5;
    int terminal_output_unit = 6;
    int command_count = -1;  // below 0: input from the terminal
    int tries = 10;
    bool command_running = true;
    bool abort_test_passed = true;
    bool parameter_read = false;
    bool made_up_line = false;
    bool reading_command_word = false;  // NXTCOM waits for a command word
    bool skip_on_purpose = false;       // the pending skip passes over words by design (skip_rest_of_line)
    bool reading_page_answer = false;   // the answer joins the command's log line (ask_page)
    // The answers of a report page question this command may have asked:
    // left on its line, they are page answers, not words left over.
    std::vector<std::string> page_answers;
    // Those of the command before, while NXTCOM reads the next command.
    std::vector<std::string> previous_page_answers;
    int case_option = 1;                // 1 UPPER, 2 INPUT
    std::string typed_line;             // the last line read, before it was upper-cased
    bool keep_case = false;             // a name is read: its letters as typed
    int default_case_option = 1;
    bool prompt_output = true;
    int idle_count = 50;
    int idle_threshold = 50;
    bool forced_exit_read = false;
    bool forced_exit = false;

    // The command log.
    std::string log_line;      // its size is the current length
    int parameter_start = 0;   // position of the last parameter's separator, from 1; 0 none
    int complete_length = -1;  // end of the last complete parameter; -1 nothing to write
    std::vector<std::string> comments;
    int log_unit = -1;
    bool log_open = false;
    bool journal = false;               // the current command is logged
    bool log_write_failed = false;      // a write of the command log failed in this run
    std::function<void()> at_command_start;  // once, when NXTCOM has written the log up to the next command
    bool command_part_written = false;  // a part of the current command's log line was written

    // The readers.
    bool default_switch = true;
    bool allow_integer = false;
    bool allow_real = false;
    bool allow_text = false;
    std::function<bool(std::string_view)> names_first;  // take_names_first, for the next read
    int integer_answer = 0;
    float real_answer = 0.0F;
    std::string text_answer;
    int text_answer_length = 0;
    bool default_taken = false;
    std::string default_text;
    std::vector<std::string> command_list;
    float largest_integer = 2147483647.0F;

    // The HELP menu.
    std::vector<std::string> help_entries;
    int last_help_choice = 1;

    // Start-up input.
    bool start_input_done = false;
    bool model_file_asked = false;
    std::string queued_command_file;  // COMMAND-FILE, waiting behind the start-up command file
    int queued_command_unit = 0;
    bool abandoned = false;    // command input was given up before its end
    bool interrupted = false;  // a batch run's command input was ended by an abort request
    bool interrupted_in_command = false;  // ... while a command was under way, not at its command word
    // The lines that say where command input was given up after a refused
    // answer; issued after the answer's own error lines.
    std::vector<std::string> given_up_notes;
    bool input_file = false;  // the terminal unit reads the input file (INPUT)

    // Lines read ahead of the readers (next_answer_among), read again first.
    struct ReadAhead {
        std::string text;
        int status = 0;  // the read's I/O status; kIoEndOfFile at the end of input
    };
    std::deque<ReadAhead> read_ahead;
    int read_ahead_unit = -1;
    std::string read_ahead_path;       // the unit's file then
    std::int64_t read_ahead_mark = 0;  // the unit's count of lines read after the last line read ahead
};

State& state();

int last_nonblank(std::string_view text);  // position from 1 of the last character not blank or NUL; 0 none
using wimpel::trimmed;                     // without trailing blanks and NULs

// Calls into the neighbouring modules, kept in one place (services.cpp).
void put_message(std::string_view text);        // a line into the message buffer
void put_message_text(std::string_view value);  // a text into the next $ field
void issue_message(int level);                  // the buffered message at a level
[[noreturn]] void system_error(std::string_view routine);
void output_line(std::string_view text);  // a message line kept out of the command log
void end_information();                   // the end of an information message
std::string io_status_text(int status);   // the text of an I/O status, without trailing blanks
void to_upper_case(std::string& text);
void idle_hook();
int abort_key();  // positive when the user confirmed an abort
int abort_wake_fd();  // readable when an abort request comes; -1 when the shell has none
// The name of the signal (SIGTERM, SIGHUP) that asks the run to end; empty
// while none came. Such a request is taken by the next abort test without
// a question and ends the command input in every mode.
std::string_view stop_signal_name();
bool stop_requested();  // such a request came and no abort test has taken it yet
int argument_text(std::string_view name, std::string& value, std::size_t width);  // ARGTXT's status
int run_command_line(std::string_view command);
void write_log_comment(std::string_view text);    // a comment line from the input, to the log at once
bool put_character(char character, int& quotes);  // PUTCAR; true when the character reached the log line
bool open_queued_command_file();                  // true when reading goes on with the queued file
// One line of the unit: 0, kIoEndOfFile or an I/O status; kIoInterrupted
// when wake_fd (0 or above) became readable while the unit waited for input.
int read_unit_line(int unit, std::string& text, int wake_fd = -1);
bool has_read_ahead(int unit);                    // lines read ahead of the unit's file wait to be read
std::int64_t line_number(int unit);               // the number of the unit's line the readers read last
void drop_last_parameter();                       // the log line without its last parameter
// A refused answer in a command file: the file is given up; the lines that
// say so wait for say_given_up, so that they follow the answer's error lines.
void give_up_after_refusal();
void say_given_up();  // the waiting given-up lines, kept out of the command log
// Words of the line that no reader took: said, naming them, unless they are
// only separators or answers of a report page the command may have asked;
// from a command file the file is given up. True when they were said.
bool say_left_over(std::string_view text);
void log_abort_key();                             // ".." ends the command in the log line
void write_waiting_comments();                    // the waiting comments to the log, the log line left alone
void hand_log_to_system();                        // the log's buffered lines written; a failure gives the log up

}  // namespace vestul::detail

namespace vestul::detail {

// The graphics window's hand-over routines.
void picture_line(int unit, std::string& line, int& status);  // PWILIN
void picture_switch(int option);                              // PWISWT
int picture_status();                                         // PWISTA

}  // namespace vestul::detail
