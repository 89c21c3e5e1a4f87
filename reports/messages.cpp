// The reports' message table (PRIMSG) and their copy of the prompt table
// (QBXNXA), which knows the continuation prompt only.

#include "reports/reports.h"

#include "foundation/messages/zantip.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

// One table entry. PRIMSG searches the table in order and takes the first match, so a number must
// occur once.
struct ReportMessage {
    // Stored positive, while callers pass the negative: entry 501 answers PRIMSG(-501).
    int number;
    // Each element goes out by its own MSGPUT. The views point at string literals, which live as
    // long as the program.
    std::vector<std::string_view> lines;
};

// The first column of each text is significant.
const std::array<ReportMessage, 30> kMessages = {{
    {1, {"UNKNOWN LOAD KIND / TYPE"}},
    {11, {"IASET IS NOT NEGATIVE, IASET = $$$$$$$$"}},
    {12, {"NO ALTERNATIVE SET CORRESPONDING TO", "IASET = $$$$$$$$"}},
    {13, {"ILLEGAL COMBINATION OF NALT AND MALT", "NALT = $$$$$$$$  MALT = $$$$$$$$"}},
    {14, {"ILLEGAL COMBINATION OF NALT AND IDFLA", "NALT = $$$$$$$$  IDFLA = $$$$$$$$"}},
    {501, {"ERROR WHEN DECODING TRANSFORMATION MATRIX", " IERR = $$$$$"}},
    {502, {"ASSEMBLY TABLE OF LOWER LEVEL SUPER ELEMENTS IS EMPTY"}},
    {503, {"LOAD CASE COMBINATION TABLE IS EMPTY"}},
    {504, {"SUPERELEMENT TYPE=$$$$$$$$ INDEX= $$$$$$$$", "             DOES NOT EXIST"}},
    {505, {"BASIC ELEMENT TABLE IS EMPTY"}},
    {506, {"MATERIAL TABLE IS EMPTY"}},
    {507, {"ILLEGAL VALUE OF MATTYP = $$$$$$$$"}},
    {508, {"$$$$$$$$$$$$$$$$$$$$$$$$$$$$ TABLE IS EMPTY"}},
    {509, {"ILLEGAL VALUE OF $$$$$$$$$ = $$$$$$$$"}},
    {510, {"NODE COORDINATE TABLE IS EMPTY"}},
    {511, {"LOCAL COORDINATE SYSTEM TABLE IS EMPTY"}},
    {512, {"ECCENTRICITY TABLE IS EMPTY"}},
    {513, {"ERROR WHEN DECODING TRANSFORMATION MATRIX"}},
    {514, {"SECTION TABLE IS EMPTY"}},
    {515, {"NODE MASS TABLE IS EMPTY"}},
    {516, {"NO LOADCASES TO BE PRINTED"}},
    {517, {"NO INERTIA LOADS TO BE PRINTED"}},
    {518, {"OUTPUT IS NOT COMPLETELY SORTED"}},
    {519, {"NO NODE LOADS TO BE PRINTED"}},
    {520, {"NO ELEMENT LOADS TO BE PRINTED"}},
    {521, {"HINGE TABLE IS EMPTY"}},
    {522, {"NODE INITIAL CONDITION TABLE IS EMPTY"}},
    {523, {"RIGID-BODY-ACCELERATION      TABLE IS EMPTY"}},
    {524, {"RIGID-BODY-VELOCITY          TABLE IS EMPTY"}},
    {525, {"NODE INEQUALITY TABLE IS EMPTY"}},
}};

}  // namespace

// Puts the text lines only. Values for the $ fields and the closing MSGUSE are left to the caller,
// as QBXNXA does with one MSGINT for each field, in the order of the text.
void reports::PRIMSG(int number)
{
    // Zero is refused along with positive numbers, so the search below works with negative numbers
    // only.
    if (number >= 0) {
        zantip::MSGILL("PRIMSG", "\"I\" MUST BE NEGATIVE, I=", number);
        return;
    }
    for (const ReportMessage& message : kMessages) {
        if (message.number != -number)
            continue;
        for (std::string_view line : message.lines)
            zantip::MSGPUT(line);
        return;
    }
    // Reached when the whole table was searched without a match, for example for -2, since the
    // numbers jump from 1 to 11.
    zantip::MSGILL("PRIMSG", "NO ERRROR MESSAGE CORRESPONDING TO I=", number);
}

// Fills the outputs for -119 alone. Each refusal follows one pattern: the text by PRIMSG, its
// integers in field order, MSGUSE to end the message, then SYSERR.
void reports::QBXNXA(int number, int maximum, int& default_index, std::string& prompt,
                     std::span<std::string> alternatives, int& count)
{
    if (number >= 0) {
        PRIMSG(-11);
        zantip::MSGINT(number);
        zantip::MSGUSE(-1);
        zantip::SYSERR("QBXNXA");
    }
    if (number != -119) {
        PRIMSG(-12);
        zantip::MSGINT(number);
        zantip::MSGUSE(-1);
        zantip::SYSERR("QBXNXA");
    }
    // Set before the capacity test because both the test and message 13 need the number of
    // alternatives.
    count = 2;
    default_index = 1;
    // Both limits must hold the two texts: a maximum of 2 with a span of one string is refused
    // too, as the writes to alternatives[0] and [1] need real elements.
    if (count > maximum || alternatives.size() < static_cast<std::size_t>(count)) {
        PRIMSG(-13);
        zantip::MSGINT(count);
        zantip::MSGINT(maximum);
        zantip::MSGUSE(-1);
        zantip::SYSERR("QBXNXA");
    }
    prompt = "CONTINUE OR END";
    alternatives[0] = "CONTINUE";
    alternatives[1] = "END";
}
