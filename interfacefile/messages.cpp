// The reader messages (REAMSG). The texts are the program's output,
// spelling included; a `$` run is a field the caller fills.

#include "interfacefile/interfacefile.h"

#include "foundation/messages/zantip.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Keeps the texts of the reader messages in a constant table and puts one of them, by its negated
// number, into the message being built. REAMSG finds the entry by binary search, which is why the
// table must stay in ascending order, and hands its lines to zantip::MSGPUT one by one. The values
// for the `$` fields and the closing MSGUSE come from the caller afterwards, so several texts can
// be gathered before one MSGUSE, as RSUPEL does with its three end counts.
struct Message {
    int number;
    // Entries with fewer than four texts leave the rest as empty views. Message 20 uses all four,
    // so a longer text needs a larger array.
    std::array<std::string_view, 4> lines;  // an empty line ends the message
};

// By number, ascending.
// clang-format off
constexpr Message kMessages[] = {
    {1, {"READING PASS $$."}},
    {2, {"UNEXPECTED END-OF-FILE"}},
    {3, {"FIRST CARD IS NOT \"IDENT\" CARD"}},
    {4, {"NOT FIRST LEVEL SUPER ELEMENT"}},
    {5, {"NOT CORRESONDING SUPER ELEMENT TYPE"}},
    {6, {"UNKNOWN IDENTIFIER:    $$$$$$$$$", "INTERFACE FILE  LINE NUMBER = $$$$$$$$$$"}},
    {7, {"                 CARDS READ =$$$$$$$$"}},
    {8, {"MORE THAN ONE \"IDENT\" CARD"}},
    {9, {"CARD NOT INTERPRETED: $$$$$$$$"}},
    {10, {"NEAR LINE $$$$$$$$, CARD : $$$$$$$$"}},
    {11, {"$$$$$$$$$ NODES READ"}},
    {12, {"$$$$$$$$$ BASIC ELEMENTS READ"}},
    {13, {"$$$$$$$$$ LOAD CASES READ"}},
    {14, {"NOT ENOUGH DATA ON CARD"}},
    {15, {"NODE WITH NODENO=$$$$$$$$ DOES NOT EXIST"}},
    {16, {"BOUNDARY AND DEPENDENCY DOES NOT CORRESPOND"}},
    {17, {"NOT CORROSPONDING NUMBER \"NODF\" ON ", "CARDS \"GNODE\" AND \"BNBCD\""}},
    {18, {"ILLEGAL VALUE OF: $$$$$$$ = $$$$$$$$$$$$$$$"}},
    {19, {"NODE DOES NOT HAVE A BOUNDARY"}},
    {20, {"NOT CORRESPONDING NUMBERS OF DEPENDENT", "DEGREES OF FREEDOM ON CARD \"BNBCD\" AND \"BLDP\"",
          "Dependent Node:   $$$$$$$ (Internal)", "Independent Node: $$$$$$$ (Internal)"}},
    {21, {"UNEXPECTED END OF RECORD"}},
    {22, {"ILLEGAL COMBINATION OF TRANSNOD AND TRANSNOR", " ON \"BNDOF\" CARD,   NODENO=$$$$$$$$"}},
    {23, {"NODE ALLREADY GOT A TRANSFORMATION"}},
    {24, {"TRANSFORMATION $$$$$$$$$ DO NOT EXIST"}},
    {25, {"TRANSFORMATION $$$$$$$$$ ALLREADY EXISTS"}},
    {26, {"TRANSFORMATION MATRIX IS NOT ORTHONORMAL"}},
    {27, {"FIXATION NUMBER $$$$$$$ ALREADY EXSISTS."}},
    {28, {"TRANSFORMATION NUMBER $$$$$$ ALREADY EXSIST"}},
    {29, {"ELEMENT $$$$$$$$$ INTERNAL ALREADY EXISTS"}},
    {30, {"ELEMENT $$$$$$$$$ EXTERNAL ALREADY EXISTS"}},
    {31, {"TOO MANY NODES ON A ELEMENT"}},
    {32, {"ELEMENT $$$$$$$$$ INTERNAL DOES NOT EXIST"}},
    {33, {"$$$$$$$$$$$$$$$ NUMBER $$$$$$$ DOES NOT EXSIST"}},
    {34, {"More than one transformations per element", "not implemented"}},
    {35, {"EXTERNAL NODE NUMBER ALLREADY EXIST"}},
    {36, {"MORE THAN ONE GRAVITY LOAD ON LOAD CASE $$$$$$$"}},
    {37, {"SECTON NUMBER $$$$$$ IS REFERED TO BY TWO GBEAMG", "OR TWO OTHER SECTION CARDS."}},
    {38, {"ILLEGAL NUMBER, $$$$$$$,OF DEGREES OF FREEDOM"}},
    {39, {"ECCENTRICITY NUMBER $$$$$$$$ REFERED TO ON TWO", "GECCEN CARDS."}},
    {40, {"READING OF SUPER ELEMENT ABORTED.", "SUPER ELEMENT IS NOT COMPLETE.", "TOO MANY ERRORS DETECTED."}},
    {41, {"NODE $$$$$$$$ INITIAL DISPLACEMENT ALREADY DEFINED"}},
    {42, {"POINT/DISTRIBUTED LOAD NOT IDENTIFIED ON LOCAL", "LOAD CASE NUMBER $$$$$$$$"}},
    {43, {"ILLEGAL POINT DISTRIBUTED LOAD DATA IN", "LOAD CASE NUMBER $$$$$$$$"}},
    {44, {"ELEMENT TYPE $$ IS NOT IMPLEMENTED."}},
    {45, {"ILLEGAL NUMBER OF NODES, $$$ ON ELEMENT TYPE $$$"}},
    {46, {"NODE $$$$$$$$ INITIAL VELOCITY ALREADY DEFINED"}},
    {47, {"INITIAL CONDITION $$$$$$$$ ALREADY DEFINED"}},
    {48, {"MNONL CARD IS NOT IMPLEMENTED. MISOPL IS USED", "INSTEAD. THE INTERFACE FILE MUST BE CHANGED."}},
    {49, {"ELEMENT DOES NOT REQUIRE LOCAL COORDINATE SYSTEM"}},
    {50, {"MATERIAL NUMBER $$$$$$$ ALREADY EXSIST"}},
    {51, {"ERROR READING FROM INPUT INTERFACE FILE"}},
};
// clang-format on

static_assert(std::is_sorted(std::begin(kMessages), std::end(kMessages),
                             [](const Message& a, const Message& b) { return a.number < b.number; }));

}  // namespace

// Callers supply the field values in the order the fields stand in the text: after REAMSG(-6) the
// driver gives the identifier, then the line number. Moving or adding a `$` run therefore means
// changing the callers too.
void interfacefile::REAMSG(int number)
{
    // Zero is refused along with the positive numbers, as it has no negated form to look up.
    if (number >= 0) {
        zantip::MSGILL("REAMSG", "\"I\" MUST BE NEGATIVE, I=", number);
        return;  // only after a report announced as not fatal
    }
    // Negated in the wider type because the lowest int has no positive counterpart in int; it
    // simply matches no entry here.
    const long long wanted = -static_cast<long long>(number);
    // Gives the first entry whose number is not below the wanted one: -9 looks for 9 and lands on
    // "CARD NOT INTERPRETED".
    const auto* found = std::lower_bound(std::begin(kMessages), std::end(kMessages), wanted,
                                         [](const Message& m, long long n) { return m.number < n; });
    // A number past the last entry, such as -52, gives the end of the table, which must be tested
    // before the entry is looked at. The second test catches a gap in the numbering, where the
    // search lands on the next higher message.
    if (found == std::end(kMessages) || found->number != wanted) {
        zantip::MSGILL("REAMSG", "NO ERRROR MESSAGE CORRESPONDING TO I=", number);
        return;
    }
    // Number -6 puts two lines and stops at the empty third; number -20 runs to the end of the
    // array.
    for (std::string_view line : found->lines) {
        if (line.empty())
            break;
        zantip::MSGPUT(line);
    }
}
