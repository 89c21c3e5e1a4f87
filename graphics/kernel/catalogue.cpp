// The kernel's error catalogue: the message lines of each error number.

#include "graphics/kernel/kiro.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Turns an error number into the lines of text that explain it. The texts sit in one constant
// table, an entry per number, and a lookup finds the entry by binary search and hands back a view
// of its lines, so nothing is copied or allocated. The search relies on the entries standing in
// ascending order of their numbers: a new entry goes in at its sorted place, not at the end.
// Nothing here changes at run time, so lookups need no set-up and no order of calls.
struct Message {
    // The search key. Numbers have gaps (27 is followed by 30, 42 by 44), so an entry's position
    // in the table says nothing about its number and can't be used as an index.
    int number;
    // Views of string literals, which last as long as the program. An entry with fewer than three
    // lines leaves the rest as empty views, and a fourth line would not compile until the array is
    // made larger.
    std::array<std::string_view, 3> lines;
    // How many of the lines are in use, from 1 to 3, written by hand beside the texts. It must
    // agree with them: the compiler does not compare the two, a count too low drops the last lines
    // without notice, and one above 3 would let a reader run past the array.
    int count;
};

// In ascending order of the number.
constexpr Message kCatalogue[] = {
    {1, {"End of medium - buffer limit exceeded."}, 1},
    {2, {"Buffer not initialized or buffer already initialized."}, 1},
    {3, {"No current buffer."}, 1},
    {4, {"No device.", "Graphical output generated but no device is \"current\"."}, 2},
    {5, {"Undefined device facility requested.", "Driver cannot fulfil request."}, 2},
    {6, {"Segment reference not allowed for this device."}, 1},
    {7, {"Picture segment open.", "The previous picture segment should be closed."}, 2},
    {8, {"No picture segment open.", "Graphical output generated but no picture segment is open."}, 2},
    {9, {"Picture segment does not exist.", "This is not a pseudo or retained segment."}, 2},
    {10, {"Picture segment already exist.", "Identifier is used before."}, 2},
    {11, {"Illegal value of argument.", "Argument outside allowable range."}, 2},
    {12, {"Illegal area - argument indicates illegal area."}, 1},
    {13, {"Illegal device number, unknown or not usable"}, 1},
    {14, {"No background device has been selected."}, 1},
    {15, {"Undefined arithmetic operation.", "Error in floating data."}, 2},
    {16, {"Stack error - too many nested levels or unmatched calls."}, 1},
    {17, {"String error - illegal character or control command."}, 1},
    {18, {"Too large array."}, 1},
    {19, {"System error. Contact system people."}, 1},
    {20, {"Illegal routine call. NITBUF and ALOBUF may not be mixed."}, 1},
    {21, {"System resources exceeded - some table has overflowed."}, 1},
    {22, {"Recursive picture segment reference in pseudo picture."}, 1},
    {23, {"Driver error. Contact system people."}, 1},
    {24, {"Unmatched calls - end before begin."}, 1},
    {25, {"Illegal command. Something is rotten in device independant", "picture code."}, 2},
    {26,
     {"Inconsistend end of picture segment. Error when fetching",
      "picture segment from buffer or file. May be buffer crash", "or overwritten buffer. Contact system people."},
     3},
    {27, {"Buffer inconsistency.", "Buffer area crashed, overwritten etc."}, 2},
    {30, {"Library not initialized.", "Attempt to use library file without NITLIB."}, 2},
    {31, {"Library already initialized.", "Attempt to NITLIB a library twice."}, 2},
    {32, {"Too many libraries open", "Max 4 library files allowed open."}, 2},
    {33, {"No current library."}, 1},
    {34, {"File access error.", "I/O on file that is not opened, or illegal access", "(read/write not permitted)."}, 3},
    {35, {"Unexpected I/O error - contact system people."}, 1},
    {36,
     {"Library not properly closed.", "May be inconsistency in the library file because it was not", "closed in last run."},
     3},
    {37, {"Segment table full, cannot store more segments."}, 1},
    {38, {"Writing past end-of-file."}, 1},
    {39, {"Library file not compatible with current KIRO-F version."}, 1},
    {40, {"No tool active - infinite wait."}, 1},
    {41, {"Illegal class number - input tool does not exist."}, 1},
    {42, {"Too many tools enabled for event input."}, 1},
    {44,
     {"Tool enabled for event input.", "Tool used in request or sample mode, or tool to be enabled",
      "is already set to event mode."},
     3},
    {45, {"Tool not enabled for event input.", "Tool to be disabled from event mode was not enabled."}, 2},
    {46, {"Current event report is of illegal type.", "Data in current event report is not of the requested type."}, 2},
    {47, {"No current event.", "Event report data requested, but no current event."}, 2},
    {50, {"Singular transformation matrix.", "Cannot invert the matrix."}, 2},
    {51, {"Too many vertices in hatched or patterned polygon.", "Too 'large' polygon, polygon is closed."}, 2},
    {52, {"Degenerate polygon.", "Cannot compute the polygon plane normal."}, 2},
    {53,
     {"Too complex polygon.", "Cannot hold all intersections between line through the",
      "polygon and vertices. Internal table overflow."},
     3},
    {54, {"Internal error when scanconverting the polygon."}, 1},
    {61, {"Missing definition of axis.", "Both axes must be defined before drawing the axis", "or plotting data."}, 3},
    {62, {"Illegal area dimensioning.", "Illegal length of axis, page etc."}, 2},
    {63, {"No current axis.", "Drawing axis, title, ticks, grids etc. without SELAX."}, 2},
    {64, {"No previous axis defined when drawing axis", "\"next to previous\"."}, 2},
    {65, {"Illegal angle for axis title. Axis title must be either", "parallel or perpendicular (normal) to the axis."}, 2},
    {66, {"Pie chart not defined. PIEDEF must be called before using"}, 1},
    {67,
     {"Too many blanked areas.", "Internal storage in the blanking system has overflowed.",
      "Either too many points or too many areas added."},
     3},
    {68,
     {"Illegal option name.", "The text string given to select an option did not match", "any of the legal choises."},
     3},
    {69, {"One axis must be discrete.", "Some of the bar plotting routines requires a discrete axis."}, 2},
    {71,
     {"Too small working array.", "Working array supplied to VIMBLORAX must be extended.",
      "the HACSEG and FILSEG routines."},
     3},
    {72, {"No viewing transformation present."}, 1},
    {73, {"Illegal subarea - area or subarea have min length 2."}, 1},
    {74, {"No 3-D surface present.", "Adding features without drawing a surface."}, 2},
    {75, {"Singular matrix for inversion.", "Transformation matrix (KIRO-F + VIMBLORAX) is singular."}, 2},
    {76, {"Undefined points mismatch.", "The same points must be undefined in two surfaces."}, 2},
    {90, {"HLHS module has not been initiated."}, 1},
    {91, {"Too many polygons added to HLHS module."}, 1},
    {92, {"Too many vertices added to HLHS module."}, 1},
    {93, {"Too many vertices in polygon  added to HLHS module."}, 1},
    {94, {"Too complex polygon in HLHS module.", "Cannot hold all intersections between two polygons."}, 2},
    {95, {"Internal error when splitting HLHS polygon."}, 1},
    {96, {"Too many lines added to HLHS module."}, 1},
    {100, {"Device Window does not exist."}, 1},
    {101, {"Device Window already exists."}, 1},
    {102, {"Illegal Device Window. Attempt to close Device Window 1,", "or a window not created by KIRO-F."}, 2},
    {103, {"Parent Device Window does not exist."}, 1},
    {104, {"Illegal reparent command.", "A top-level window may not be reparented."}, 2},
    {105, {"Illegal Device Window identifier."}, 1},
    {106, {"Illegal operation for this type of Device Window."}, 1},
    {107, {"Referenced Device Window does not exist."}, 1},
};

}  // namespace

// The lines come in the order they are to be read, and the span points into the table itself, so a
// caller may keep it and must not free it. An unknown number, zero and negative ones included,
// gives an empty span rather than a failure. For example, 94 gives two lines and 43 gives none.
std::span<const std::string_view> kiro::error_text(int number)
{
    // Finds the first entry whose number is not below the one asked for, in about seven
    // comparisons. The comparison takes an entry on the left and a plain int on the right, so no
    // dummy entry has to be built to search with.
    const auto* found = std::lower_bound(std::begin(kCatalogue), std::end(kCatalogue), number,
                                         [](const Message& m, int n) { return m.number < n; });
    // The search stops at a neighbour when the number is missing: 43 lands on the entry for 44,
    // and 0 on the entry for 1. A number above the last entry, such as 200, lands on the end,
    // which must be tested first because there is no entry there to read.
    if (found == std::end(kCatalogue) || found->number != number)
        return {};
    // Cut to the count, so that the empty views filling up a shorter entry are not taken for blank
    // lines of the message.
    return std::span<const std::string_view>(found->lines.data(), static_cast<std::size_t>(found->count));
}
