#pragma once
// The command-record file driver (device code 8): stores the picture code the
// kernel sends, word for word, in a binary file. It draws nothing and answers
// no input. Links no toolkit; the program registers it with
// kiro::set_driver(8, DRV008).
//
// The file is unformatted sequential on unit 8 (platform/units.h framing: a
// 32-bit little-endian byte count before and after each record). Every
// record is 280 32-bit words (1120 bytes), little-endian:
//   word 1        the marker, the bytes "OKIR" in this order
//   words 2-280   instruction words and their operands in the order sent,
//                 running on across records
// Words behind the last stored word are zero (the no-operation instruction),
// so a reader may replay a whole record; a record holding only the marker is
// never written.
//
// Point instructions (opcode 5) are stored with bit 10 set and without their
// z operand, unless integer device option 3 is 1.
//
// The file name is text option 1; when it is empty the driver asks
// "Name of file where KIRO-F commands are to be stored:" on the terminal and
// reads the name from the next input line (at most 50 characters). A file
// that cannot be opened gives "Error when opening file" and status 133 at
// 'C'; a failed record write gives the block status -1 (and 133 at the next
// 'C'), and the words of that block are dropped.

namespace kirocr {

inline constexpr int kUnit = 8;
inline constexpr int kRecordWords = 280;

void DRV008(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)
void reset_for_tests();          // forgets any open file (unit 8 is left to the unit layer)

}  // namespace kirocr
