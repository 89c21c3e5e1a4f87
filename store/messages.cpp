/*
 * Turns the store's negative status codes into message text and carries a failure on to its end. A
 * code picks its text by position, and the lines go out through zantip. From there the paths
 * split: some callers get control back after MSGUSE, while others end in SYSERR and do not. The
 * last status kept in the shared state is set on some of these paths only, so a caller that needs
 * it must pick its path with care.
 */
#include "store/dorvel.h"  // own header first: it must compile on its own

#include <array>

#include "foundation/messages/zantip.h"
#include "store/state.h"

namespace {

struct Text {
    const char* first;
    // When present, it is put out directly after the first line.
    const char* second;  // nullptr for a one-line text
};

// Codes -1 .. -41, in order.
constexpr std::array<Text, 41> kStoreTexts = {{
    {"ERROR IN NUMBER OF BYTES PER INTEGER,", "INTEGER*2, INTEGER*4, REAL, REAL*4 OR REAL*8."},
    {"FAILURE TO CREATE FILE-RECORD.", nullptr},
    {"ERROR ON CREATION OF NEW DIRECTORY.", nullptr},
    {"ERROR IN DIRECTORY-IDENTIFICATOR.", nullptr},
    {"ERROR IN DIRECTORY-LIST.", nullptr},
    {"ERROR IN BUFFER-POOL POINTERS.", nullptr},
    {"MODEL-FILE WRITE ERROR.", nullptr},
    {"SPLITTING ACROSS FILE-RECORDS NOT IMPLEMENTED.", nullptr},
    {"DATA-TYPE $$$$$$$ DOES NOT EXIST.", nullptr},
    {"DATA-TYPE $$$$$$$ ALREADY EXISTS.", nullptr},
    {"DATA-TYPE $$$$$$; NO. OF KEYS $$$$$$:", "ILLEGAL NUMBER OF SEARCH-KEYS."},
    {"DIRECTORY OVERFLOW.", nullptr},
    {"DATA-TYPE $$$$$$: UNEXPECTED DATA-TYPE ATTRIBUTE.", nullptr},
    {"DATA-TYPE $$$$$$; NO. OF WORDS $$$$$$:", "TOO LARGE OR TOO SMALL DATA-INSTANCE."},
    {"DATA-TYPE $$$$$$: ERROR IN LIST OF DATA-INSTANCES.", nullptr},
    {"DATA-TYPE $$$$$$: ILLEGAL OPERATION.", nullptr},
    {"DATA-TYPE $$$$$$: ERROR IN SEARCH-KEY.", nullptr},
    {"POINTER TO DATA-INSTANCE OUT OF RANGE.", nullptr},
    {"DATA-TYPE $$$$$$; POINTER $$$$$$$:", "ATTEMPT TO ACCESS DELETED DATA-INSTANCE."},
    {"DATA-TYPE $$$$$$; POINTER $$$$$$$:", "ILLEGAL POINTER VALUE."},
    {"BUFFER CAN'T REMAIN FIXED DURING THIS OPERATION.", nullptr},
    {"INDEX TO BUFFER-POOL OUT OF RANGE.", nullptr},
    {"NO. OF WORDS $$$$$$: ILLEGAL SIZE OF BUFFER-AREA.", nullptr},
    {"FAILURE TO RELEASE SCRATCH-AREA.", nullptr},
    {"ERROR IN NUMBER OF CREATED RECORDS.", nullptr},
    {"ATTEMPT TO DELETE MAIN-DIRECTORY OR ILLEGAL", "RECORD NUMBER."},
    {"NO SUCH SEARCH KEY.", nullptr},
    {"INDEX IN DIRECTORY TO DATA-RECORD OUT OF RANGE.", nullptr},
    {"FAILURE TO READ MODEL-FILE.", nullptr},
    {"NO BUFFER CAN BE SWAPPED.", nullptr},
    {"TOO MANY PENDING FIXES OF BUFFER.", nullptr},
    {"ALGORITHM NUMBER $$$$$ IS ILLEGAL.", nullptr},
    {"WRONG POSITION OF DUMMY POINTER.", nullptr},
    {"FAILURE TO CREATE DATA-INSTANCE.", nullptr},
    {"NO CURRENT DIRECTORY.", nullptr},
    {"DATA-TYPE $$$$$$: ILLEGAL SEARCH-KEY.", nullptr},
    {"DATA-TYPE $$$$$$: ERROR IN DELETED DATA-INSTANCE.", nullptr},
    {"CAN'T MAKE DELETED MAIN-DIRECTORY CURRENT.", nullptr},
    {"ERROR ON DELETION OF OLD DIRECTORY.", nullptr},
    {"FAILURE TO READ SOURCE-DIRECTORY.", nullptr},
    {"NOT CALLED IFILST.", nullptr},
}};

// Indexed by -code - 1 like the store texts, so the order is fixed; AVLMSG holds the lower bound
// -6 as a literal, which must follow the array's size.
constexpr std::array<const char*, 6> kAvlTexts = {
    "ARGUMENT TO AVL ROUTINE NONE",
    "AVL TREE DOES NOT EXIST",
    "AVL NODE IS PART OF TREE",
    "TOO MANY KEYS IN NODE",
    "KEY LENGTH MUST BE EQUAL TO OLD LENGTH",
    "DORVEL ERROR",
};

void put(const Text& text)
{
    zantip::MSGPUT(text.first);
    if (text.second != nullptr)
        zantip::MSGPUT(text.second);
}

void illegal(std::string_view routine, int code) { zantip::MSGILL(routine, "INVALID MESSAGE NUMBER", code); }

}  // namespace

// Runs of $ in a text are put out as they stand: a caller with a number to give calls MSGINT after
// this and before fatal, as in "ALGORITHM NUMBER $$$$$".
void dorvel::FILMSG(int code)
{
    // The size is cast before it is negated, since an unsigned size would wrap. With 41 texts, -41
    // is accepted and -42 refused.
    if (code >= 0 || code < -static_cast<int>(kStoreTexts.size())) {
        illegal("FILMSG", code);
        return;
    }
    // Code -1 gives element 0, and -35 gives element 34, "NO CURRENT DIRECTORY."
    put(kStoreTexts[static_cast<std::size_t>(-code - 1)]);
}

void dorvel::FPGMSG(int code)
{
    if (code != -1) {
        illegal("FPGMSG", code);
        return;
    }
    zantip::MSGPUT("OUTSIDE RANGE OF DATA-INSTANCE.");
}

void dorvel::FAXMSG(int code)
{
    // Codes from -4 down are accepted too, and share the text of -1.
    if (code >= 0 || code == -3) {
        illegal("FAXMSG", code);
        return;
    }
    zantip::MSGPUT(code == -2 ? "NEW ELEMENT CONTAINED IN TWO-WAY LIST." : "INCONSISTENCY IN TWO-WAY LIST.");
}

void dorvel::AVLMSG(int code)
{
    // A code outside -6 .. -1 is passed over in silence, unlike in the routines above.
    if (code <= -1 && code >= -6)
        zantip::MSGPUT(kAvlTexts[static_cast<std::size_t>(-code - 1)]);
}

void dorvel::FILERR(std::string_view name, bool started, int code)
{
    if (started)
        zantip::SYSERR(name);
    zantip::MSGUSE(2);
    // Reached only when started is false, because SYSERR does not return.
    state().last_status = code;
}

// Leaves last_status alone, so the caller must hand the code on itself.
void dorvel::report(int code)
{
    FILMSG(code);
    zantip::MSGUSE(2);
}

void dorvel::report_io(int code, int io_status)
{
    FILMSG(code);
    zantip::MSGOPR(io_status);
    zantip::MSGUSE(2);
}

void dorvel::fatal(std::string_view routine, int code)
{
    // Stored first, as nothing after SYSERR would run.
    state().last_status = code;
    zantip::SYSERR(routine);
}

// Leaves no gap for MSGINT between text and stop, so it suits texts without $ fields.
void dorvel::fail(std::string_view routine, int code)
{
    FILMSG(code);
    fatal(routine, code);
}
