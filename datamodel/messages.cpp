/*
 * Holds the fixed texts of the data model's numbered messages and the small routines that put them
 * out. A routine that finds an error calls SPGMSG with a negative number; the number is looked up
 * in a constant table and its lines go to the zantip message buffer one by one. The caller then
 * fills the fields and ends with zantip::SYSERR, as NEWSOC does. PGERRX serves the other case, a
 * status handed back by the store. The rest gives the library's version texts and the entry points
 * that do nothing but stop.
 */
#include "datamodel/pg.h"
#include "datamodel/state.h"
#include "datamodel/support.h"

#include "foundation/messages/zantip.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>

namespace {

struct Message {
    int number;
    // Slots beyond `count` are empty views and no part of the message; message_lines cuts them
    // off.
    std::array<std::string_view, 3> lines;
    int count;
};

// These helpers keep `count` in step with the lines given, and their common return type lets the
// table deduce both its element type and its length.
constexpr Message one(int number, std::string_view a) { return {number, {a, {}, {}}, 1}; }
constexpr Message two(int number, std::string_view a, std::string_view b) { return {number, {a, b, {}}, 2}; }
constexpr Message three(int number, std::string_view a, std::string_view b, std::string_view c)
{
    return {number, {a, b, c}, 3};
}

// The texts are the system's own, misspellings and trailing blanks included;
// runs of $ are the fields that callers fill.
constexpr std::array kMessages = {
    one(-1, "NODEXT ALLREADY EXISTS IN PERMUTATION TREE"),
    one(-3, "$$$$$$ = $$$$$$$$$$$ <  $$$$$$ = $$$$$$$$$$$"),
    one(-4, "ILLEGAL SIZE OF DATA INSTANCE, NSIZE = $$$$$$"),
    one(-5, "ILLEGAL VALUE OF IIP =$$$$$$, OR MIP =$$$$$$"),
    one(-6, "ILLEGAL VALUE OF IIA =$$$$$$, OR MIA =$$$$$$"),
    one(-7, "ILLEGAL VALUE OF IRA =$$$$$$, OR MRA =$$$$$$"),
    one(-8, "LENGHT OF $$$$$$ TO LONG ,N=$$$$, M=$$$$"),
    one(-9, "PREVIOUS LENGTH OF $$$$$$ <> NEW, N=$$$$,M=$$$$"),
    one(-10, "UNKOWN SIZE OF DATA INSTANCE"),
    one(-11, "DATA INSTANCE TYPE <> NEW IN PUT"),
    one(-12, "ILLEGAL VALUE OF $$$$$$ = $$$$$$$$$$"),
    one(-13, "NO ROOT OF EXSISTING TREE"),
    one(-14, "DATA INSTANCE NOT FOUND"),
    one(-15, "$$$$$$ = $$$$$$$$$$$ <> $$$$$$ = $$$$$$$$$$$"),
    one(-16, "ILLEGAL COMBINATION OF ITOPT,IPEL,IPTRN"),
    one(-17, "THERE EXIST A LOAD HEAD FOR GRAVITY LOAD KIND"),
    one(-18, "THERE EXIST A NODE IN THE TREE WITH SAME KEY"),
    two(-19, "Distance generating not possible.", " Switch for this program not set."),
    two(-20, "Node triplet generating not possible.", " Switch for this program not set."),
    one(-21, "ILLEGAL VALUE OF $$$$$$$$ = $$$$$$$$"),
    two(-101, "SUPER ELEMENT DONOT EXIST", "ISUTP = $$$$$$$$ , ISUIN = $$$$$$$$"),
    two(-102, "SUPER ELEMENT ALREADY EXISTS", "ISUTP = $$$$$$$$ , ISUIN = $$$$$$$$"),
    one(-103, "UNKNOWN PROGRAM = $$$$$$$$$$$$"),
    three(-104, "ERROR WHEN INITIALIZING NEW FILE - ", "ILLEGAL DIRECTOTY POINTER FOR ADMINISTRATION",
          "DIRECTORY, IPADR = $$$$$$$$"),
    two(-105, "ERROR WHEN INITIALIZING NEW SUPER ELEMENT -", "ILLEGAL DIRECTOTY POINTER, IPADR = $$$$$$$$"),
    three(-106, "PARENT OF NEW ACTUAL SUPER ELEMENT IS ", "INCLUDED MORE THAN ONCE PLACE", "PISUTP = $$$$$$$$"),
    one(-107, "ILLEGAL TO DELETE ROOT OF ASU TREE"),
    two(-108, "INCONSISTENCY IN ACTUAL SUPER ELEMENT TREE", "IPASU = $$$$$$$$"),
    three(-109, "ILLEGAL TO DELETE PROTOTYPE OF SUPER ELEMENT", "WHEN ACTUAL SUPER ELEMENT INSTANCE OF THAT TYPE",
          "EXISTS  -  ISUTP = $$$$$$$$ , ISUIN = $$$$$$$$"),
    two(-110, "REQUIRED ACTUAL SUPER ELEMENT INSTANCE NOT FOUND", "ISUTPF = $$$$$$$$ , ISUINF = $$$$$$$$"),
    two(-111, "ILLEGAL INPUT", "ISUTPF = $$$$$$$$ , ISUINF = $$$$$$$$"),
    two(-112, "AUXILIARY DO NOT EXIST", "IAUX = $$$$$$$$"),
    two(-113, "AUXILIARY ALREADY EXISTS", "IAUX = $$$$$$$$$"),
    one(-114, "VERSION OF MODEL FILE TOO OLD = $$$$$$$$$"),
    two(-115, "ERROR WHEN INITIALIZING NEW AUXILIARY -", "ILLEGAL DIRECTOTY POINTER, IPADR = $$$$$$$$"),
    two(-116, "This routine was missing when linking", "this program. "),
    one(-202, "NODE COORDINATE TABLE IS EMPTY"),
    one(-203, "NODE BOUNDARY TABLE IS EMPTY"),
    one(-204, "NODE NUMBER TABLE IS EMPTY"),
    one(-205, "NODE LINEAR DEPENDENCY TABLE IS EMPTY"),
    one(-206, "NO SUPER ELEMENTS IN FILE"),
    one(-207, "ACTUAL SUPER ELEMENT TREE TABLE IS EMPTY"),
    one(-301, "PARAMETER SETTING INCONSISTENCY. RECOMPILE"),
};

}  // namespace

// The span points into the constant table, so it stays valid for the whole run and must not be
// used to fill fields. An unknown number gives an empty span; since the table's entries have at
// least one line, empty can mean nothing else.
std::span<const std::string_view> pg::message_lines(int msgnum)
{
    // A linear search, so the table needs no order, but of two entries with one number only the
    // first would be found.
    auto it = std::find_if(kMessages.begin(), kMessages.end(), [msgnum](const Message& m) { return m.number == msgnum; });
    if (it == kMessages.end())
        return {};
    // For -104 the span covers three lines, for -4 just the first.
    return std::span<const std::string_view>(it->lines.data(), static_cast<std::size_t>(it->count));
}

// Puts the text with its $ fields still open and does not stop by itself. The order matters to
// callers: NEWSOC calls SPGMSG(-4), then MSGINT with the size, then SYSERR.
void pg::SPGMSG(std::int32_t msgnum)
{
    // Zero is turned away here too, with a text that tells a wrong sign from a number the table
    // lacks.
    if (msgnum >= 0) {
        zantip::MSGILL("SPGMSG", "\"I\" MUST BE NEGATIVE, I=", msgnum);
        return;
    }
    const auto lines = message_lines(msgnum);
    // Numbers need not be consecutive: -2, for example, has no entry and ends here.
    if (lines.empty()) {
        zantip::MSGILL("SPGMSG", "NO ERRROR MESSAGE CORRESPONDING TO I=", msgnum);
        return;
    }
    for (std::string_view line : lines)
        zantip::MSGPUT(line);
}

// Returns for zero and positive codes as well as for a full directory. Callers also come here with
// code 0 when the store gave no pointer, so they must return on their own afterwards, as NEWNAM
// does.
void pg::PGERRX(int ierr, std::string_view routine)
{
    // The store has already put its own message for the failure into the
    // buffer; the stop prints it. A full directory goes back to the caller.
    if (ierr < 0 && ierr != kDirectoryOverflow)
        zantip::SYSERR(routine);
}

void pg::PGVRS(std::string& name, std::string& description, std::string& version, std::string& information,
               std::string& remark, std::string& date)
{
    wimpel::give_version({"PG", "TARNO PUT/GET library", "7.4-01", " ", " ", " 9-SEP-2005"}, name, description, version,
                         information, remark, date);
}

// Each of these passes its own name as a literal; nothing ties the two together, so a renamed or
// added routine needs its text changed by hand.
void pg::SPNTIP() { pg::stop_not_in_this_program("SPNTIP"); }
void pg::SLINIP() { pg::stop_not_in_this_program("SLINIP"); }
void pg::SSURIP() { pg::stop_not_in_this_program("SSURIP"); }
void pg::SBODIP() { pg::stop_not_in_this_program("SBODIP"); }
void pg::STUBIP() { pg::stop_not_in_this_program("STUBIP"); }
void pg::SPCHIP() { pg::stop_not_in_this_program("SPCHIP"); }
void pg::SPBSIP() { pg::stop_not_in_this_program("SPBSIP"); }
void pg::CNTPNT() { pg::stop_not_in_this_program("CNTPNT"); }
void pg::CNTLIN() { pg::stop_not_in_this_program("CNTLIN"); }
void pg::CNTSUR() { pg::stop_not_in_this_program("CNTSUR"); }
void pg::CNTBOD() { pg::stop_not_in_this_program("CNTBOD"); }
void pg::NUMTUB() { pg::stop_not_in_this_program("NUMTUB"); }
void pg::NUMPCH() { pg::stop_not_in_this_program("NUMPCH"); }
void pg::NUMPBS() { pg::stop_not_in_this_program("NUMPBS"); }
void pg::GPNTIP() { pg::stop_not_in_this_program("GPNTIP"); }
void pg::GLINIP() { pg::stop_not_in_this_program("GLINIP"); }
void pg::GSURIP() { pg::stop_not_in_this_program("GSURIP"); }
void pg::GBODIP() { pg::stop_not_in_this_program("GBODIP"); }
void pg::GTUBIP() { pg::stop_not_in_this_program("GTUBIP"); }
void pg::GPCHIP() { pg::stop_not_in_this_program("GPCHIP"); }
void pg::GPBSIP() { pg::stop_not_in_this_program("GPBSIP"); }
