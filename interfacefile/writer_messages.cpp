// The writer messages (WRIMSG). The texts are the program's output,
// spelling included; a `$` run is a field the caller fills.

#include "interfacefile/interfacefile.h"

#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Turns a negative message number into lines of text in the message being built. WRIMSG negates
// the number, finds it by binary search in a constant table and hands the entry's lines to zantip
// one by one. It neither fills the fields nor ends the message: the caller does both afterwards,
// as the writer does with WRIMSG(-6), MSGINT(count) and MSGUSE(0). The search relies on the
// table's ascending order, which is checked at compile time.
struct Message {
    // Stored positive, while callers pass it negated. The order check accepts equal neighbours, so
    // a new entry needs a number of its own: the search would only reach the first of two alike.
    int number;
    // Lines an entry leaves out are empty views, so a one-line message stops at its second
    // element. Messages 30 and 31 fill all three, which is the limit without enlarging the array.
    std::array<std::string_view, 3> lines;  // an empty line ends the message
};

// By number, ascending; number 11 has no text.
// clang-format off
constexpr Message kMessages[] = {
    {1, {"NDOF and numbers of data in material card", "do not correspond"}},
    {2, {"WRITING OF SUPER ELEMENTS ABORTED"}},
    {3, {"NO LINEAR DEPENDENT DEGREES OF FREEDOM FOR", "NODE: INODE=$$$$$$$$$"}},
    {4, {"NOT CORROSPONDING NUMBER OF DEGREES OF ", "FREEDOM WITH NUMBER OF \"BETA\" CONTRIBUTIONS"}},
    {5, {"$$$$$$ NODES WRITTEN"}},
    {6, {"$$$$$$ SUPER ELEMENTS WRITTEN"}},
    {7, {"$$$$$$ BASIC ELEMENTS WRITTEN"}},
    {8, {"$$$$$$ LOAD CASES WRITTEN"}},
    {9, {"NONEXISTING NODE FOR ELEMENT"}},
    {10, {"Illegal number of material data in T26PG"}},
    {12, {"Illegal value of $$$$$$$ = $$$$$$$$$$"}},
    {13, {"MASS ON NOT DEFINED DEGREE OF FREEDOM"}},
    {14, {"NODE $$$$$$$$ IS NOT CONNECTED TO ANY ELEMENT"}},
    {15, {"$$$$$$ NODES ARE NOT CONNECTED TO ANY ELEMENT"}},
    {16, {"ELEMENT $$$$$$$$ HAS NO MATERIAL"}},
    {17, {"$$$$$$ ELEMENTS HAVE NO MATERIAL"}},
    {18, {"ELEMENT $$$$$$$$ HAS NO SECTION"}},
    {19, {"$$$$$$ ELEMENTS HAVE NO SECTION"}},
    {20, {"INTERFACE FILE IS NOT PROPER FOR ANALYSIS"}},
    {21, {"ELEMENT TYPE $$$$$$ IS NOT IMPLEMENTED"}},
    {22, {"ILLEGAL PARAMETER FOR COMBINATION OF", "ISOTROPIC AND KINEMATIC HARDENING"}},
    {23, {"ELEMENT $$$$$$$$ - LOCAL COORDINATE SYSTEM ERROR"}},
    {24, {"ILLEGAL NUMBER OF LOAD DATA IN T26PG"}},
    {25, {"         THERE ARE NO LOAD CASES"}},
    {26, {"MATERIAL TYPE MATGNS WITH $$$$$$$$", "NUMBER OF DEGREES OF FREEDOM"}},
    {27, {"SUPER ELEMENT TYPE: $$$$$$$$, INDEX: $$$$$$$$"}},
    {28, {"ECCENTRICITY NUMBER $$$$$$$$ REFERS", "NON-EXSISTING ELEMENT"}},
    {29, {"ECCENTRICITY NUMBER $$$$$$$$ REFERS", "NON-EXSISTING TRANSFORMATION"}},
    {30, {"ILLEGAL DISTRIBUTED LOAD DATA", "DISTANCE TOO LARGE COMPARED TO ELEMENT LENGTH",
          "LOADCASE: $$$$$$, ELEMENT: $$$$$$, INDEX: $$$$$$"}},
    {31, {"ILLEGAL POINT LOAD DATA", "DISTANCE TOO LARGE COMPARED TO ELEMENT LENGTH",
          "LOADCASE: $$$$$$, ELEMENT: $$$$$$, INDEX: $$$$$$"}},
    {32, {"$$$$$$ BEAM ELEMENTS GIVEN DEFAULT", "       LOCAL COORDINATE SYSTEM"}},
    {33, {"SUPER ELEMENT CAN NOT BE ROTATED OR MIRRORED DUE", "TO SUPER NODES WITH RARE SUPER DEGREE OF FREEDOM"}},
    {34, {"ELEMENT $$$$$$$$ HAS NO CORRESPONDING 2D TYPE"}},
    {35, {"$$$$$$ ELEMENTS HAVE NO CORRESPONDING 2D TYPE"}},
    {36, {"MATERIAL TYPE TWO NODE $$$$$$$$$$$$$$$$", "WITH TOTALLY $$$$$$$$ DEGREES OF FREEDOM"}},
    {37, {"SET $$$$$$$$ IS WRITTEN $$$$$$$$$$$$$$$$$$$$$$"}},
    {38, {"ELEMENT $$$$$$$$ HAS NO THICKNESS"}},
    {39, {"$$$$$$ ELEMENTS HAVE NO THICKNESS"}},
    {40, {"NON-POSITIVE THICKNESS DEFINED", "SOME ELEMENTS MAY BE WITHOUT THICKNESS"}},
    {99, {"FAILED TO EXPAND INTERFACE FILE"}},
};
// clang-format on

static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const Message& a, const Message& b) { return a.number < b.number; }));

}  // namespace

void interfacefile::WRIMSG(int number)
{
    if (number >= 0) {
        zantip::MSGILL("WRIMSG", "\"I\" MUST BE NEGATIVE, I=", number);
        return;  // only after a report announced as not fatal
    }
    // Widened before the sign changes, because the lowest int has no positive counterpart in int
    // and negating it there would overflow.
    const long long wanted = -static_cast<long long>(number);
    const auto* found = std::lower_bound(std::begin(kMessages), std::end(kMessages), wanted,
                                         [](const Message& m, long long n) { return m.number < n; });
    // The search stops at the first number not below the wanted one, so a gap must be told from a
    // match: -11 lands on entry 12 and is reported, as is -100, which runs past 99 to the end. The
    // end test comes first because that position can't be read.
    if (found == std::end(kMessages) || found->number != wanted) {
        zantip::MSGILL("WRIMSG", "NO ERRROR MESSAGE CORRESPONDING TO I=", number);
        return;
    }
    for (std::string_view line : found->lines) {
        if (line.empty())
            break;
        zantip::MSGPUT(line);
    }
}
