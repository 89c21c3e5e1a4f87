// Texts of the I/O status codes, as the user sees them in messages.

#include "foundation/runtime/runtime.h"

#include "foundation/numbers/fortran.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

struct IoText {
    int code;
    std::string_view text;
};

// IOSTXT takes the first entry with an equal code, so a code should stand here once; the order
// does not matter. Numbers in the gaps, such as 58 or 604, get the unknown-code text.
constexpr IoText kIoTexts[] = {
    {21, "DUPLICATE FILE SPECIFICATIONS"},
    {22, "INPUT RECORD TOO LONG"},
    {23, "BACKSPACE ERROR"},
    {24, "END-OF-FILE DURING READ"},
    {25, "RECORD NUMBER OUTSIDE RANGE"},
    {26, "OPEN OR DEFINE FILE REQUIRED"},
    {27, "TOO MANY RECORDS IN I/O STATEMEMT"},
    {28, "CLOSE ERROR"},
    {29, "FILE NOT FOUND"},
    {30, "OPEN FAILURE"},
    {31, "MIXED FILE ACCESS MODE"},
    {32, "INVALID LOGICAL UNIT NUMBER"},
    {33, "ENDFILE ERROR"},
    {34, "UNIT ALREADY OPEN"},
    {35, "SEGMENTED RECORD FORMAT ERROR"},
    {36, "ATTEMPT TO ACCESS NON-EXISTENT RECORD"},
    {37, "INCONSISTENT RECORD LENGTH"},
    {38, "ERROR DURING WRITE"},
    {39, "ERROR DURING READ"},
    {40, "RECURSIVE I/O OPERATION"},
    {41, "INSUFFICIENT VIRTUAL MEMORY"},
    {42, "NO SUCH DEVICE"},
    {43, "FILE NAME SPECIFICATION ERROR"},
    {44, "INCONSISTENT RECORD TYPE"},
    {45, "KEYWORD VALUE ERROR IN OPEN STATEMENT"},
    {46, "INCONSISTENT OPEN/CLOSE PARAMETERS"},
    {47, "WRITE TO READONLY FILE"},
    {48, "INVALID ARGUMENT TO FORTRAN RUN-TIME LIBRARY"},
    {49, "INVALID KEY SPECIFICATION"},
    {50, "INCONSISTENT KEY CHANGE OR DUPLICATE KEY"},
    {51, "INCONSISTENT FILE ORGANIZATION"},
    {52, "SPECIFIED RECORD LOCKED"},
    {53, "NO CURRENT RECORD"},
    {54, "REWRITE ERROR"},
    {55, "DELETE ERROR"},
    {56, "UNLOCK ERROR"},
    {57, "FIND ERROR"},
    {59, "LIST-DIRECTED I/O SYNTAX ERROR"},
    {60, "INFINITE FORMAT LOOP"},
    {61, "FORMAT/VARIABLE-TYPE MISMATCH"},
    {62, "SYNTAX ERROR IN FORMAT"},
    {63, "OUTPUT CONVERSION ERROR"},
    {64, "INPUT CONVERSION ERROR"},
    {66, "OUTPUT STATEMENT OVERFLOWS RECORD"},
    {67, "INPUT STATEMENT REQUIRES TOO MUCH DATA"},
    {68, "VARIABLE FORMAT EXPRESSION VALUE ERROR"},
    {600, "ACCESS NOT ALLOWED"},
    {601, "FILE ALREADY EXISTS"},
    {602, "FILE NOT FOUND"},
    {603, "TOO MANY OPEN FILES"},
    {605, "ILLEGAL STRUCTURE FOR UNFORMATTED FILE"},
    {607, "FILE READ-ONLY OR LOCKED AGAINST WRITING"},
    {608, "NO SPACE LEFT ON DEVICE"},
    {612, "FILE NOT OPEN FOR READING OR FILE LOCKED"},
    {613, "END OF FILE ENCOUNTERED"},
    {616, "INVALID NUMBER IN INPUT"},
};
// Has to change with each entry added or removed, so that a line lost by accident stops the build.
static_assert(std::size(kIoTexts) == 56);

// Six columns go to the code and one to the colon, so an entry's text can have 65 characters
// before it is cut.
constexpr std::size_t kEntryLength = 72;
// This has 29 characters, which leaves column 30 blank before the code.
constexpr std::string_view kUnknownCode = "OPERATING SYSTEM MESSAGE NO.:";
constexpr std::size_t kCodeColumn = 31;  // the unknown code stands in columns 31 to 36
constexpr int kCodeWidth = 6;

}  // namespace

// Builds the full text first and fits it to length at the end, whatever text held before. Code 29
// gives four blanks, then "29:FILE NOT FOUND", then blanks.
void runtime::IOSTXT(int code, std::string& text, std::size_t length)
{
    const auto* found = std::find_if(std::begin(kIoTexts), std::end(kIoTexts),
                                     [code](const IoText& entry) { return entry.code == code; });
    if (found != std::end(kIoTexts)) {
        text = fortran::I(kCodeWidth, code) + ":" + std::string(found->text);
        text.resize(kEntryLength, ' ');
    } else {
        text = std::string(kUnknownCode);
        // The label and the code need 30 + 6 = 36 characters. With less room the code is left out
        // whole, as a number without its last digits would read as another code.
        if (length >= kCodeColumn - 1 + kCodeWidth) {
            text.resize(kCodeColumn - 1, ' ');
            text += fortran::I(kCodeWidth, code);
        }
    }
    // Pads or cuts, so the result has exactly length characters: with length 10, code 29 ends
    // after "29:FIL".
    text.resize(length, ' ');
}
