#pragma once
// State of the message module; included by foundation/messages/*.cpp only.

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <array>
#include <bitset>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantip::detail {

inline constexpr int kLines = 24;                    // buffer lines
inline constexpr int kWidth = 80;                    // characters per line
inline constexpr int kBufferSize = kLines * kWidth;  // 1920, lines laid end to end
inline constexpr int kMaxLevel = 10;                 // highest possible MSTARU

// Where a stop is in its sequence. A stop raised while the stop's own report
// is being written ends at once; one raised while the windup saves takes the
// windup's second entry.
enum class Stop { None, Reporting, Saving, Ending };

struct State {
    int iunit = 0;   // log unit; 0 or less: none
    int nstars = 0;  // width of the star column
    int mstaru = 0;  // highest level
    int count = 0;   // lines in use
    int j = 1;       // field search position, 1..1921
    int default_level = 0;
    int journal = 0;                       // 0: lines are not copied to the command log
    int journal_threshold = 0;             // lowest journalled level; -1 every level
    std::array<int, kMaxLevel + 1> off{};  // switch-off counts per level
    int iwar = 2;
    int ierr = 4;
    bool initialised = false;
    std::array<char, kBufferSize> buffer;  // always blank beyond the lines in use
    // Positions holding appended text: a `$` there belongs to the text, not
    // to the template, so the field search passes over it.
    std::bitset<kBufferSize> literal;
    std::vector<std::string> kept;                 // lines of the message being output, for the error box
    std::vector<std::string>* captured = nullptr;  // capture_lines: every line issued is added here too
    int log_unit_open = -1;                        // -1 not asked yet, else the answer kept for the run
    bool abort = true;                             // MSGILL: cleared by "NO ABORT" for one report
    Stop stop = Stop::None;
    bool in_windup = false;  // the windup hook is running
    // Given back when memory ran out, so that the stop can save.
    std::unique_ptr<char[]> memory_reserve;

    CommandLogHook command_log;
    WindupHook windup;
    GetrHook getr;
    PictureHandOver* picture = nullptr;
    Recorded recorded;

    State() { buffer.fill(' '); }
};

State& state();

std::string_view line_of(const State& s, int k);  // line k (1-based), 80 characters
using wimpel::trimmed;                            // without trailing blanks and NULs
void blank_buffer(State& s);                      // every line blank, no appended text
// The next `$` field, as a run of buffer positions; letter ' ' when none is left.
struct Field {
    std::span<char> chars;
    int decimals = 0;
    char letter = ' ';
};
Field next_field();
void fill_stars(std::span<char> field);

void put_appended_line(std::string_view text);      // MSGPUT of appended text
void make_room_for_line(std::string_view routine);  // reports and empties a full buffer
// Line k becomes line (blank-padded); columns from `from` on hold appended text.
void store_appended(int k, std::string_view line, std::size_t from);
void report(std::string_view routine, std::string_view message, int value);  // non-fatal MSGILL
void write_log_line(int unit, std::string_view line);                        // one record; a failure is reported once
int run_log_unit();                                                          // the second unit of IOUNIT
bool unit_is_open(int unit);

}  // namespace zantip::detail
