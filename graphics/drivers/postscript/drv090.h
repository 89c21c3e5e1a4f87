#pragma once

#include "graphics/kernel/kiro.h"

#include <cstddef>
#include <span>
// The PostScript driver (device code 90, plot files ".PS"): writes the picture
// code as an encapsulated PostScript file for a 300 dots-per-inch page. Links
// no toolkit; the program registers it with kiro::set_driver(90, DRV090).
//
// The file, as the driver writes it (lines end with LF only):
//   header and prolog     DSC comments, the procedure dictionary Kr$Dict,
//                         ending "Kr$Sta" and "%%EndProlog"
//   per picture           "%%Page: ? n", "PgSta", "c SlC j SlJ m SmL", the
//                         body, "PgEnd"
//   trailer               "%%Trailer", "Kr$End Kr$Ps restore",
//                         "%%BoundingBox: llx lly urx ury", "%%Pages: n"
// The body uses the prolog's procedures only, in 1/300-inch dots:
//   x y KrS                          new path at (x, y)
//   f dxk dyk ... dx1 dy1 k KrV      k relative lines, stroked when f is 1
//   f dxk dyk ... dx1 dy1 k dx dy KrR   the same after a relative move
//   f dxk dyk ... dx1 dy1 k KrP      polygon; f 1 closes and fills (even-odd)
//   dxk dyk ... dx1 dy1 k Kr2        dots (line type 2)
//   g Gv / r g b RGB, w SlW, t s Ldef / Lt1, c SlC, t size x y Mark
//   string angle x y GtX (GaX with extra advance first), Gtx2/Gax2 to go on
//   after the previous text, GtxJ/GaxJ justified; fonts by Cfont, MfO, Sfont
//   ClP ... Fudf / Fpdf  pattern fills; PsS x y <hex> n PxW ... PxE rasters
//
// Rules the code keeps:
//  1. Every byte goes through one 300-character buffer; a failed write sets
//     the driver status (38, the write error), which the kernel raises as
//     error 233, and the open then answers 233 at 'C'.
//  2. A dash pattern never gets a negative or all-zero element, a pattern
//     fill never divides by zero, and an empty page still gets a valid
//     bounding box (the printable area).
//  3. Characters 0-31, 127 and 128 and above in a text go out as octal
//     escapes, so a text can never end its string or break the file.

namespace kirops {

void DRV090(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)
// Moves and draws a run at a time (kiro::set_point_run): each point as
// DRV090 takes it in its own instruction.
std::size_t DRV090_RUN(std::span<const kiro::RunPoint> points, int& status);
void reset_for_tests();          // forgets any open document

}  // namespace kirops
