// The graphics error hook, the saved error and the picture messages.

#include "picture/ylda.h"
#include "picture/state.h"

#include "foundation/messages/zantip.h"
#include "platform/shell.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace {

struct Message {
    int number;
    std::span<const std::string_view> lines;
};

constexpr std::string_view k1001[] = {"DIVISION BY ZERO"};
constexpr std::string_view k1002[] = {"NUMBER OF VIEWPORTS MUST BE", "INTEGER BETWEEN 1 AND $$"};
constexpr std::string_view k1003[] = {"WRONG NUMBER. PROGRAMMING ERROR."};
constexpr std::string_view k1004[] = {"ONLY 1 OR 2 VIEWPORTS ALLOWED IN DEVELOP MODE"};
constexpr std::string_view k1005[] = {"BOTH HAIR-CROSS INDICATED POINTS MUST", "BE INSIDE SAME VIEWPORT.", " "};
constexpr std::string_view k1006[] = {"THE TWO CROSS-HAIR INDICATED POINTS", "DEGENERATE TO ONE POINT", " "};
constexpr std::string_view k1007[] = {"THE SHRINK-FACTOR MUST BE GREATER THEN 0.0", "AND NOT GREATER THAN 1.0"};
constexpr std::string_view k1009[] = {"THIS COMMAND IS NOT OPERATIVE YET"};
constexpr std::string_view k1010[] = {"CROSS-HAIR INDICATED POINT OUTSIDE CURRENT VIEWPORT", " "};
constexpr std::string_view k1011[] = {"PLEASE DISPLAY FIRST.", " "};
constexpr std::string_view k1012[] = {"MAXIMUM NUMBER OF ACTIVE DEVICES IS 4.",
                                      "RESTART PROGRAM RUN IF NEW DEVICE IS NECESSARY"};
constexpr std::string_view k1013[] = {"NO CURRENT DEVICE"};
constexpr std::string_view k2001[] = {"LENGTH OF VECTOR FOR EYEPOINT", "DIRECTION IS ZERO"};
constexpr std::string_view k2002[] = {"NO PICTURE DEFINED"};
constexpr std::string_view k2003[] = {"NUMBER OF VIEWPORTS MUST BE 1, 2 OR 4"};
constexpr std::string_view k2004[] = {"POINT VERY CLOSE TO LINE"};
constexpr std::string_view k2005[] = {"NO INTERSECTION POINTS"};
constexpr std::string_view k2006[] = {"NO PICTURE DISPLAYED"};
constexpr std::string_view k2007[] = {
    "THE VIEWING TRANSFORMATIONS OR THE NUMBER OF", "VIEWPORTS HAS BEEN CHANGED SINCE LAST DISPLAY.",
    "ZOOM ARE ONLY ALLOWED WITH THE SAME ROTATIONS", "AND SCALE AS THE DISPLAYED MODEL."};
constexpr std::string_view k2008[] = {"IT IS NOT ALLOWED TO ROTATE A ZOOMED DISPLAY."};
constexpr std::string_view k2009[] = {"SCALE MUST BE GREATER THAN ZERO"};
constexpr std::string_view k2010[] = {"WRONG COLOUR INDICATOR:  $$$"};
constexpr std::string_view k2011[] = {"WRONG LINETYPE INDICATOR"};
constexpr std::string_view k2012[] = {"SIZE MUST BE GREATER THAN ZERO"};
constexpr std::string_view k2013[] = {"WRONG IAX ARRAY VALUE"};
constexpr std::string_view k3001[] = {"SYMSTR HAS NOT BEEN CALLED"};
constexpr std::string_view k3002[] = {"SYMDRW MUST ONLY BE CALLED AFTER:",
                                      "SYMSTR AND EITHER SYMDIR, SYMEND OR SYMSIZ"};
constexpr std::string_view k3003[] = {"NOT CALLED SYMNIT"};
constexpr std::string_view k3004[] = {"SYMEND MUST NOT BE CALLED AFTER:", "SYMDIR, SYMDRW, SYMEND OR SYMSIZ"};
constexpr std::string_view k3005[] = {"SYMDIR MUST NOT BE CALLED AFTER:", "SYMDIR, SYMDRW OR SYMEND"};
constexpr std::string_view k3006[] = {"NOT CALLED SYMSTR OR SYMSIZ"};

// Numbers of a group that are accepted and put nothing.
constexpr Message kMessages[] = {
    // clang-format off
    {-1001, k1001}, {-1002, k1002}, {-1003, k1003}, {-1004, k1004}, {-1005, k1005}, {-1006, k1006},
    {-1007, k1007}, {-1008, {}},    {-1009, k1009}, {-1010, k1010}, {-1011, k1011}, {-1012, k1012},
    {-1013, k1013}, {-2001, k2001}, {-2002, k2002}, {-2003, k2003}, {-2004, k2004}, {-2005, k2005},
    {-2006, k2006}, {-2007, k2007}, {-2008, k2008}, {-2009, k2009}, {-2010, k2010}, {-2011, k2011},
    {-2012, k2012}, {-2013, k2013}, {-3001, k3001}, {-3002, k3002}, {-3003, k3003}, {-3004, k3004},
    {-3005, k3005}, {-3006, k3006}, {-3007, {}},    {-3008, {}},    {-3009, {}},
    // clang-format on
};

// The display could not be opened and the hidden-line tables overflowed:
// the picture module and the drawing react to these themselves.
bool saved_kind(int error) { return error == 23 || error == 91 || error == 92 || error == 93 || error == 96; }

}  // namespace

void ylda::GERHOK(kiro::ErrorRecord& record)
{
    detail::State& s = detail::state();
    const int error = record[0];
    if (saved_kind(error)) {
        for (std::size_t i = 0; i < s.saved.size(); ++i)
            s.saved[i] = record[i];
        if (record[3] <= 3)
            record[3] = 1;
    } else if (error >= 0 && error <= 200) {
        if (s.printed[static_cast<std::size_t>(error)]++ == 0)
            kiro::GERPRT(record);
    } else {
        kiro::GERPRT(record);
    }
    if (record[3] < 3)
        return;
    // A fatal error: the open devices are closed first, so that a plot file
    // gets its end rather than being cut; a close that fails again lands here
    // and goes straight on to the stop.
    if (!s.closing) {
        s.closing = true;
        kiro::CLSALL();
    }
    // An open plot file is not whole: removed, the older file under its name
    // stays as it was.
    discard_plot_file();
    // Saved before the box: a box may wait for a user who is not there.
    zantip::WINDUP();
    platform::ShowMsgBox(platform::kBoxError, "KIRO error, see .MSG file");
    zantip::WALK();
    zantip::EXITRN(1);
}

void ylda::RSTERR() { detail::state().saved[0] = 0; }

void ylda::GSVERR(int& error) { error = detail::state().saved[0]; }

void ylda::PICMSG(int number)
{
    for (const Message& m : kMessages) {
        if (m.number != number)
            continue;
        for (std::string_view line : m.lines)
            zantip::MSGPUT(line);
        return;
    }
    zantip::MSGPUT("ILLEGAL MESSAGE NUMBER");
    zantip::MSGPUT("MSGNUM = $$$$$$");
    zantip::MSGINT(number);
    zantip::SYSERR("PICMSG");
}
