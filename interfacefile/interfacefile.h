#pragma once
// Superelement interface files: the record codec (WRTREC, REAREC), the
// identifier table, the READ command with its reader driver and record
// readers, and the WRITE command with its writer driver and record writers.
//
// A file is a text file of 72-column lines grouped into records:
//
//   line                  columns 1-8   9-24     25-40    41-56    57-72
//   identifier line       identifier    value 1  value 2  value 3  value 4
//   continuation line k   8 blanks      4k+1     4k+2     4k+3     4k+4
//   TEXT/DATE text line   the 72 characters of the line, every column
//   "TD..." text line     8 blanks, then 64 characters
//
// Rules the code keeps:
//  1. Values are 4-byte reals written as 1PE16.8 ("  1.00000000E+00"); a
//     negative zero is written as a positive one.
//  2. A record of n values takes ceil(n/4) lines, the last one padded with
//     zeros on output only; the caller's array is never written.
//  3. Any line whose columns 1-8 are blank continues the record before it,
//     an empty line too. Columns past 72 are ignored, short lines are read
//     as if blank-padded, CRLF lines are accepted.
//  4. A field without a decimal point has an implied fraction of 8 digits
//     ("2500" reads as 0.000025); blanks inside a field are ignored. A field
//     that is not a finite 4-byte real is a read error (status 64).
//  5. TEXT and DATE: value 3 the number of text lines L, value 4 the width W.
//     "TD...": value 3 = 100 x name lines (0/1) + name length, value 4 =
//     100 x text lines + line length. Text lines follow the identifier line.
//  6. A read returns at most kValueCapacity values and kTextCapacity text
//     lines; the rest of a longer record comes back as records with a blank
//     identifier (complete flag 0 on the part before).

#include "application/commands.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace interfacefile {

inline constexpr int kLineWidth = 72;
inline constexpr int kIdentifierWidth = 8;
inline constexpr int kFieldWidth = 16;
inline constexpr int kValueCapacity = 1024;
inline constexpr int kTextCapacity = 5;
inline constexpr int kTdTextWidth = 64;

// --- The record codec --------------------------------------------------------
// Writes one record: the identifier line, continuation lines for values 5 to
// n (zeros after n on the last line), then its text lines. lines grows by
// one per line written; status is the first failed write's I/O status, after
// which nothing more of the record is written.
void WRTREC(int unit, int formatted, std::string_view identifier, std::span<const float> values, int n,
            std::span<const std::string> text, int& lines, int& status);
// Returns the record whose identifier card is the look-ahead card, and
// keeps the next record's identifier card as the new one. The first call
// after opening or rewinding only primes the look-ahead card. lines grows by
// one per line read. end_of_file 1 when the file ended inside this record;
// complete 0 when the capacity was reached and the record goes on. status:
// 0, or the I/O status of a failed read (identifier then blank).
void REAREC(int unit, int formatted, std::string& identifier, std::span<float> values, int capacity, int& count,
            std::span<std::string> text, int text_capacity, int& end_of_file, int& complete, int& lines, int& status);
// The look-ahead card back to its start: a blank identifier and 1.0 four
// times. A reader driver calls it when it rewinds, so that a card left from
// an earlier pass or file cannot change how the first lines are read.
void reset_look_ahead();

// The nearest integer of a value read from a file, halves away from zero;
// false (result untouched) for a value that is not finite or lies outside
// the 32-bit range. Readers reject the card on false.
bool to_integer(float value, std::int32_t& result);

// --- Identifiers -----------------------------------------------------------------
// The table of known record identifiers, blank-padded to 8 characters, in
// the order of the family's identifier table, followed by "ACFD", the
// spelling of the ACDF record that another part of the family uses.
inline constexpr int kIdentifierCount = 118;
const std::array<std::string_view, kIdentifierCount>& identifiers();
// Position (0-based) of an 8-character identifier in the table, or -1. The
// position of the previous look-up is tried first.
int find_identifier(std::string_view identifier, int previous = -1);

// --- The READ command --------------------------------------------------------
// Puts reader message -number into the message buffer; the caller fills its
// fields and issues it. A number of 0 or more, or one without a text, is an
// illegal use.
void REAMSG(int number);
// READ: the dialogue of prompt 103 and, for each superelement type given, the
// READ of its interface file into a new first-level superelement. status is a
// failed data-model call's.
application::CommandEnd READCM(int mode, int& status);
// Reads one opened interface file into the current superelement: driver is
// 10 x verbose + mode (verbose 0 shows the record count). read_good 1 and
// fatal 0 when every card was accepted; any failure that ends the reading
// early is fatal.
void RSUPEL(int driver, float tolerance, int unit, std::int32_t type, int formatted, int& read_good, int& fatal);

// --- The WRITE command ---------------------------------------------------------
// Puts writer message -number into the message buffer, as REAMSG does.
void WRIMSG(int number);
// WRITE (at_exit 0), or the write at EXIT of the superelement the
// WRITE-SUPERELEMENT qualifier names (at_exit 1): the assembly and every
// assembly below it, each type once, each into its own file. status 0 when
// every file asked for was written; otherwise the files not written keep
// what they held.
application::CommandEnd WRITCM(int mode, int at_exit, int& status);
// Writes the current superelement to the opened unit, record group after
// record group. status is the first failed write's; after a failure or an
// ended command (TRMNAT) the remaining records, IEND too, are not written,
// so that an incomplete file cannot pass for a whole one.
void WSUPEL(int node_flag, float tolerance, std::int32_t type, int level, int dimension, std::string_view program,
            std::string_view version, std::string_view release, int unit, int formatted, int& status);
// One interface file of the superelement (type, 0): written to a temporary
// name beside the target and renamed over it only when whole, the older
// file kept as ".bak". 0 when written; else the target is left as it was
// (a write or close status, or -1 for an ended command).
int write_superelement_file(std::int32_t type, int level);

void reset_for_tests();  // the look-ahead card back to its start

}  // namespace interfacefile
