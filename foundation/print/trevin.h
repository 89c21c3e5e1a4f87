#pragma once
// Paged print output (module TREVIN): report lines to a print file with
// pages, or to the print window with screen pages, under three levels of
// headings that are repeated on every page.
//
// Print-file records (one line each):
//   page change   a record holding only the page mark (form feed, or "1"
//                 with PRINT-FORMFEED=FORTRAN), then the main, sub and table
//                 heading lines, each as one blank and the first
//                 min(width, 131) characters of the heading line
//   report line   one blank and the first min(length, width, 131)
//                 characters of the line; spacing s adds s - 1 records " "
//   main heading  line 1: "DATE: " in columns 1-6, the date in 7-17,
//                 "TIME: " in 19-24, the time in 25-32 (not at width 79),
//                 "PAGE: " in width-11 .. width-6, the page number in
//                 width-6 .. width-1; the texts from column 36 (19 at width 79)
//   sub heading   texts from column 36 (19 at width 79); the last line has
//                 "SUB PAGE: " in width-15 .. width-6 and the sub page number
// The screen shares the line counter, page size, width, spacing and headings;
// only the table heading lines go to the print window (the shell's
// WritePrintWin) at a screen page.
//
// A page size that cannot hold one line below the headings (0 or less
// included) means no paging: settings give page sizes, and a setting never
// stops the program. The page is judged by the headings in force, again at
// each change of them. Misuse by the calling code stops it through PRTILL.

#include <span>
#include <string>
#include <string_view>

namespace trevin {

inline constexpr int kNoPaging = 100000;  // page size meaning "no paging"

// --- Set-up ----------------------------------------------------------------
void INIPRT();                                                  // defaults, PRINT-PAGESIZE, PRINT-FORMFEED
void INIPAG(int page_size, int width, int spacing, int clear);  // page size, width <= 132, spacing, clear-after-write
void INIUNI(int unit);                                          // the print unit, 1..99

// --- Headings ----------------------------------------------------------------
void MAIHDG(std::span<const std::string> lines, int count, int reset);  // <= 5 lines; reset != 0: page number 0
void SUBHDG(std::span<const std::string> lines, int count, int reset);  // <= 5 lines; reset != 0: sub page 0
void TABHDG(std::span<const std::string> lines, int count);             // <= 15 lines

// --- Pages and lines ---------------------------------------------------------
void CHGPAG(int lines);          // new file page unless that many lines fit; 0 forces it
void CHGSCR(int lines);          // the same for the screen
void WRLINE(std::string& line);  // one line to the print file; its size is its declared length
void WRSCR(std::string& line);   // one line to the print window
int CURLIN();                    // lines used on the current page
int PAGSIZ();                    // the page size
int table_heading_lines();       // the table heading's lines, with which a screen page starts

void PRTVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);

void reset_for_tests();  // the state before INIPRT

}  // namespace trevin
