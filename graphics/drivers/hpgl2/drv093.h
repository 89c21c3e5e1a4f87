#pragma once
// The HP-GL/2 driver (device code 93, plot files ".HPG2"): writes the picture
// code as HP-GL/2 text in plotter units of 0.025 mm, optionally wrapped in the
// PCL commands that switch a printer into HP-GL/2 mode. Links no toolkit; the
// program registers it with kiro::set_driver(93, DRV093).
//
// The file, as the driver writes it:
//   [PCL wrapper]  ESC E, ESC &l<p>a<o>o<s>h0E (p 2 on US Letter, else 26),
//                  ESC *p0x0Y, ESC *c<x>x<y>y0T,
//                  ESC %0B (frame in decipoints)
//   preamble       IN [RO90;IP;] [NP8|NP256] [TR0AC] ;DT<7> [PC pens 0-7]
//   drawing        PA to start, then PE7 relative polylines in base 32;
//                  SP/LT/PW written only when they change; AA arcs;
//                  PM ... PM2 FP filled polygons with FT; RF raster patterns;
//                  SD/SS, SI, DI, ES, SL and LB text ending in character 7
//   page end       ;[SP]PG; or, with PCL, ESC %0A then FF ESC %0B or ESC E;
//                  then CR LF
//
// Rules the code keeps:
//  1. Every byte goes through one 228-character buffer; a failed write sets
//     the driver status (38), which the kernel raises as error 233, and the
//     status control 'C' answers 233.
//  2. Control characters (0-31, 127) of a label are written as blanks, so a
//     text can never end its label and run the rest as plotter commands.
//  3. The national character set is kept in 0..11; other values are ignored.

#include <string>

namespace kirohp2 {

void DRV093(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)
void reset_for_tests();          // forgets any open plot

// The number formats of the files, shared with the tests.
std::string format_int(long value);     // "-12", "0"
std::string format_real(double value);  // 3 decimals, trailing zeros dropped: ".25", "2.0"
std::string format_pe(long value);      // one base-32 PE coordinate

}  // namespace kirohp2
