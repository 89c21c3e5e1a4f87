#pragma once
// Printed reports: the PRINT command and the reports it writes to the print
// file or to the print window.
//
// A report goes to the print file, paged under the main heading, its sub
// heading (a blank line, the title, a line of "=") and its table heading, or
// to the print window, where a page is one window-full and the user is asked
// "CONTINUE or END" before the next; a page size of 0 or less, or one too
// small for the report's headings, is not paged and asks nothing. On the
// file a report without a value line writes nothing at all; on the screen
// it says its table is empty.
//
// Report call conventions:
//   screen       0 the print file, otherwise the print window
//   page length  lines per page of the destination; the reports page by the
//                page the print module was set up with (PAGSET)
//   letter       the number format of PUTREA ("E", "F" or "G") with decimals
//   digit, value node selection: digit 0 reports every node; else a node is
//                reported when its tag digit of that number equals value

#include "application/commands.h"
#include "datamodel/pg.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace reports {

// --- Degree-of-freedom statistics ------------------------------------------------
// The current superelement's degrees of freedom, counted from the six codes
// of each node's boundary condition (none: six free): a code of 0 is free,
// 4 or more super, any other constrained. The bandwidth is the largest span
// of an element in free degrees of freedom, numbered node after node in
// internal node order: from the first free one of its lowest node to the
// last free one of its highest (nodes without a free one left out); 0
// without elements.
void DOFSTA(std::int64_t& free, std::int64_t& bandwidth, std::int64_t& super, std::int64_t& constrained);

// --- The PRINT command, its messages and prompts ----------------------------
// PRINT: the menu of reports until END or an abort. count is the base of the
// parameter count handed to the node selection (count + 3).
application::CommandEnd PRINT(int count);
// Report message -number into the message buffer; the caller fills its
// fields and issues it. A number not negative, or without a text, stops the
// program.
void PRIMSG(int number);
// A set name, or ALL-SETS or END, asked with the prompt (negative number).
// mode 2 allows the wildcards "*" and "&". name is blank-filled to its size
// on entry; length 0 for none; answer 0 for a name, else the alternative.
void PRISNM(int prompt, int mode, std::string& name, int& length, int& wildcard, int& answer);
// The reports' own prompt table: only prompt 119 ("CONTINUE OR END").
// Misuse stops the program.
void QBXNXA(int number, int maximum, int& default_index, std::string& prompt, std::span<std::string> alternatives,
            int& count);

// --- Reports -----------------------------------------------------------------
void PRISTA(int screen, std::string_view letter, int decimals);  // program status
// Node coordinates of the current superelement, one line per node and one
// more per further identification of it.
void PRINDC(int screen, int page_length, std::string_view letter, int decimals, int digit, int value);
// Node coordinates of the node members of one set, one line per node.
void PRINDS(int screen, std::string_view letter, int decimals, pg::Ptr set);
// Transformations of the current superelement: the one given, or every one
// for the no-pointer value. Only layout 2 is known; the tolerances and the
// name flag are not used by it.
void PRITRN(int layout, int screen, int page_length, std::string_view letter, int decimals, float tolerance1,
            float tolerance2, pg::Ptr transformation, int name_flag);

// The hierarchy below the actual superelement (type, index) drawn as a
// sideways tree: width[0] the column width (at least 3), width[1] the
// spacing lines after each leaf, width[2] the line width (131 file, 79
// screen). status: a failing data-model call's.
void PRIASU(std::int32_t type, std::int32_t index, int screen, std::span<const int, 3> width, int page_length,
            int& status);
// The lower-level superelements of the current assembly with their mirror,
// rotations (second format) and origin (first format). A matrix the
// decoder cannot resolve shows its message and stars for the rotations.
void PRIASS(int screen, int page_length, std::string_view letter, int decimals, std::string_view letter2, int decimals2,
            float tolerance1, float tolerance2);
// Node-load counts per load case by sub-kind and type; mode 2 only. With
// marked_only, only the load cases whose mark (item 217) is mark.
void PRILOV(int mode, int screen, int page_length, int zeros, int marked_only, int mark);
// The node loads per load case, by external node number, of the load type
// (0 all, else the sub-kind) on the selected nodes; mode 5 and layout 0
// only. Every head is reported: there is no limit on their number.
void PRILND(int mode, int screen, int layout, int page_length, std::string_view letter, int decimals, int zeros,
            int load_type, int digit, int value, int marked_only, int mark);
// The load case combinations of every load case, three pairs to a line.
void PRILCC(int screen, int page_length, std::string_view letter, int decimals);
// Superelement types in the model with their level and counts; mode 2 is
// the only layout. status: a failing data-model call's.
void PRISEL(int screen, int mode, int page_length, int& status);
// Estimates of the work of reducing the stiffness matrix and of retracking
// one load case, per superelement in type order, for the analysis program
// (1 is the only one). type_filter 0 lists every superelement and a TOTAL
// line; else only the superelements of that type. The current superelement
// is current again afterwards. status: a failing data-model call's.
void PRIMRE(int screen, int program, std::int32_t type_filter, int& status);
// A time in seconds split into whole days, hours and minutes, each step
// truncated, and the seconds left.
void SECDHM(float seconds, int& days, int& hours, int& minutes, float& rest);
// Boundary conditions and transformations of the nodes that have a code
// above 0 or a transformation; mode 1 TEXT, 2 DIGITS.
void PRINDB(int mode, int screen, int page_length, int digit, int value);
// Every external identification in (type, index, number) order with its
// internal number and NOT-COUPLE.
void PRINNO(int screen, int page_length, int digit, int value);
// Linear dependencies of the nodes, a block of seven lines per dependency;
// only layout 1 is known.
void PRILDP(int layout, int screen, int page_length, std::string_view letter, int decimals, int digit, int value);
// Inequalities of the nodes: the rows with a term, the constant first;
// only layout 1 is known.
void PRIIEQ(int layout, int screen, int page_length, std::string_view letter, int decimals, int digit, int value);

}  // namespace reports
