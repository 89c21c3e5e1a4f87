#pragma once
// The CGM driver (device code 35): writes the picture code as a metafile of
// the drawing-plus-control element set. Integer option 3 names the encoding;
// the program registers it with kiro::set_driver(35, DRV035).
//
// The driver builds each metafile element as a list of typed parameters
// (integers, reals, points, enumerations, colours, strings, colour-index
// lists) and hands it to the encoder of the open metafile. The clear-text
// encoder (option 3 = 4, ".CGMT") writes formatted records on the sequential
// unit that option 1 names: one line for the element's name,
// one per parameter or group, and " ;":
//   integer     4 blanks + I6          real     4 blanks + F11.5
//   point       4 blanks + "(" F11.5 "," F11.5 ")"
//   enumeration 4 blanks + name        colour   4 blanks + I3 "," I3 "," I3
//   string      4 blanks + the text in double quotes
//   index list  lines of up to 8 numbers, 2 blanks + (2 blanks + I6) each
// A number wider than its field is written whole, never as asterisks.
//
// The binary encoder (option 3 = 3, ".CGM") writes command headers with
// 16-bit big-endian integers and 32-bit fixed-point reals. The character
// encoder (option 3 = 2, ".CGMC") writes each element as its opcode, its
// parameters and a line feed:
//   opcode      one byte 0x20-0x2f (primitives), else a byte 0x30-0x3f and
//               one 0x20-0x2f
//   integer     bytes 0x40-0x7f, most significant first: 0x20 = more follow;
//               the first byte holds the sign (0x10) and 4 bits, others 5
//   real        value * 65536 as an integer whose first byte holds 3 bits
//               (0x08, exponent follows, is never set)
//   point       two reals; in a polyline or polygon the points after the
//               first are steps from the point before
//   colour      4 bytes 0x40 + 6 bits: the red, green, blue bits of each bit
//               position, most significant first
//   string      ESC X, the characters, ESC backslash
// BEGIN METAFILE has ESC backslash between its opcode and its name.
// The defaults replacement holds its elements between its opcode and its
// line feed.
//
// Rules the code keeps:
//  1. A failed write sets the driver status (38; in the clear text the unit's
//     I/O status), which the kernel raises as error 233; 'C' then answers 233.
//  2. Text with a zero up or base vector is skipped, never divided by.
//  3. Polygons keep all their points.
//  4. Characters outside 32..126 in a text are written as blanks.

namespace kirocgm {

void DRV035(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)
void reset_for_tests();          // forgets any open metafile

}  // namespace kirocgm
