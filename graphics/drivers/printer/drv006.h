#pragma once
// The printer driver (device code 6, "WINDOWS-PRINTER"): prints pictures on
// the default printer of the system's print service, as Qt's printer
// information names it. It decodes the same picture code as the graphics
// window (the raster core, graphics/drivers/raster) onto printer pages, with
// no device windows, no input and no highlighting. The program registers it
// with kiro::set_driver(6, kiroprn::DRV006).
//
// The page. At the open the driver reads the printable area of the printer's
// default paper (pixels and millimetres) and keeps a margin of one millimetre
// on every side. When orientation option 9 asks for portrait (1) and the
// paper is wider than high, or for landscape (2) and the paper is higher than
// wide, the picture is turned by a quarter turn: for portrait on landscape
// paper the driver's x runs up the page and its y from right to left, for
// landscape on portrait paper x runs down the page and y from left to right.
// Line widths are multiplied by s = trunc(pixels per millimetre * 0.15), at
// least 1, so one unit of width is about 0.15 mm.
//
// Rules the code keeps:
//  1. One print job per page, named "KIRO Printer". A job begins with the
//     first drawing that puts ink on a page and ends when a clear starts a
//     new page or the device is closed; a page without ink is never
//     submitted, so no empty job reaches the printer.
//  2. A clear starts a new page only when a drawing instruction came since
//     the last clear; two clears in a row give one page.
//  3. Without a default printer, or without the window system that Qt needs
//     to print, the open fails with status 233 (the kernel's error 23, which
//     the picture module turns into "the device cannot be opened") and a
//     warning box says why; the program goes on. A print job that cannot be
//     started gives the same status and box, and its page is lost.
//
// Status codes (read by the kernel with control 'C'):
//   233  the printer cannot be opened, or a print job could not be started

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kiroprn {

void DRV006(int function_code);  // the driver entry (kiro::DRVOPN .. kiro::DRVCTL)

// --- Seams for the tests ------------------------------------------------------------
// In place of the system's default printer: print jobs go to PDF files, job k
// (counted from 1 since the seam was set) to folder/job-<k>.pdf, on A4 paper
// without printer margins, or there is no printer at all.
struct TestOutput {
    bool printer = true;           // false: the system has no default printer
    std::filesystem::path folder;  // where the jobs' files go
    bool landscape_paper = false;  // the paper's default orientation
    int dots_per_inch = 100;
};
void set_test_output(std::optional<TestOutput> output);  // none: the system's default printer

// Every back-end call is noted here while set ("job 1", "end job 1",
// "polyline 1 1 0: 10,10 20,20", ...).
void set_call_log(std::vector<std::string>* log);

void reset_for_tests();  // ends an open print job and forgets the seams

}  // namespace kiroprn
