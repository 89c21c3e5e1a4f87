#pragma once

#include "graphics/kernel/kiro.h"

#include <cstddef>
#include <span>
// The PDF driver (device code 94, plot files ".PDF") and the SVG driver
// (device code 95, plot files ".SVG"): the picture code drawn on the page the
// PostScript driver draws it on, in 1/300-inch dots, with the same paths,
// line types, widths, fills, markers and device texts, written as PDF or SVG.
// Link no toolkit; the program registers them with kiro::set_driver.
//
// A PDF file, as the driver writes it:
//   "%PDF-1.4", a binary comment line
//   1 0 obj  the catalogue             2 0 obj  the page tree (written last)
//   3 0 obj  the resources: fonts      4 0 obj  the document information
//   per page: its content stream (FlateDecode, zlib format) and its page object,
//             MediaBox the sheet in points as the picture lies
//   the cross-reference table, the trailer, "startxref", "%%EOF"
// An SVG file is one page: a standalone SVG 1.1 document whose width and
// height are the sheet's in millimetres, the viewBox the sheet in points,
// and one group that maps dots onto it.
//
// Rules the code keeps:
//  1. Every byte goes through one buffer; a failed write sets the driver
//     status (38, the write error), which the kernel raises as error 233.
//  2. A page's paths are stroked and filled as PostScript strokes and fills
//     them: a lone solid segment at least as long as the line is wide, dots
//     as round caps, even-odd fills, dashes fixed at the width of the moment
//     the line type was chosen.
//  3. Text characters that could end a string or an element go out escaped.

namespace kirovec {

void DRV094(int function_code);  // the PDF driver's entry
void DRV095(int function_code);  // the SVG driver's entry
// Moves and draws a run at a time (kiro::set_point_run): each point as the
// driver's entry takes it in its own instruction.
std::size_t DRV094_RUN(std::span<const kiro::RunPoint> points, int& status);
std::size_t DRV095_RUN(std::span<const kiro::RunPoint> points, int& status);
void reset_for_tests();          // forgets any open document
// The most bytes of a PDF page's contents held to be compressed whole; a
// page past it is compressed as a stream. Kept until reset_for_tests().
void set_held_page_limit_for_tests(std::size_t bytes);

}  // namespace kirovec
