// The node boundary condition and node number reports of the current
// superelement, and the overview of the superelement types.

#include "reports/frame.h"

#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <array>

namespace {

using reports::detail::fitted;
using reports::detail::kLineWidth;

// Boundary codes as text, from -1 to 5 (5: a super degree of freedom
// stored as 100 or more).
constexpr std::array<std::string_view, 7> kCodeTexts = {"   X  ", "      ", "FIXED ", "PRESC.",
                                                        "LINEAR", "SUPER ", "SUPERL"};

}  // namespace

// Builds the transformation and code columns once for a node, then lets write_per_identification
// add the identification columns for each external number triplet. Digit and value choose the
// nodes; mode 2 prints codes as numbers, any other mode as text.
void reports::PRINDB(int mode, int screen, int /*page_length*/, int digit, int value)
{
    const std::array<std::string, 3> titles = {
        "SUP.EL  SUP.EL EXT.    INT.   TRANSF             BOUNDARY CONDITIONS",
        "TYPE    INDEX  NO.     NO.    NO.       TX     TY     TZ     RX     RY     RZ",
        "------- ------ ------- ------ ------- ------ ------ ------ ------ ------ ------",
    };
    if (!detail::begin_table(screen, "NODE BOUNDARY CONDITIONS", titles))
        return;
    detail::Lines out(screen);
    detail::SelectedNodes selection(digit, value);
    for (pg::Ptr node; selection.next(node);) {
        const std::optional<detail::NodeBoundary> boundary = detail::node_boundary(node);
        if (!boundary)
            continue;
        const pg::Bndcod& codes = boundary->codes;
        pg::Ptr transformation;
        pg::GNODIP(node, 0, pg::lip::Transformation, transformation);
        // A node earns a line by having a transformation or at least one code above 0. Codes of 0
        // and -1 alone do not count, so a node with six zeros and no transformation is left out.
        bool any = !transformation.is_none();
        for (std::int32_t code : codes)
            any = any || code > 0;
        if (!any)
            continue;
        std::string line(kLineWidth, ' ');
        if (!transformation.is_none()) {
            std::int32_t t = 0;
            // GTRNDT delivers the matrix together with t; only t is printed here.
            std::array<float, 12> matrix{};
            pg::GTRNDT(transformation, t, matrix);
            jurvak::PUTINT(line, 31, 37, t);
        }
        for (std::size_t d = 0; d < 6; ++d) {
            // First column, counted from 1, of a field six wide with one blank after it: 39 for
            // TX, 46 for TY, up to 74 for RZ, which ends at column 79. It must agree with the
            // dashes in the titles.
            const int first = 39 + 7 * static_cast<int>(d);
            const std::int32_t code = codes[d];
            if (mode == 2) {
                // Codes of 100 or more are folded to 4 in the numeric form, so 103 prints as 4,
                // while the text form gives it its own word, SUPERL.
                jurvak::PUTINT(line, first, first + 3, code >= 100 ? 4 : code);
            } else {
                const std::int32_t shown = code >= 100 ? 5 : code;
                // The texts start at code -1, hence the shift by one: code 3 takes element 4,
                // LINEAR. The test keeps the index inside the array; codes 6 to 99 and those below
                // -1 print as asterisks. The string position is first - 1 because replace counts
                // from 0 and PUTINT from 1.
                if (shown >= -1 && shown <= 5)
                    line.replace(static_cast<std::size_t>(first - 1), 6, kCodeTexts[static_cast<std::size_t>(shown + 1)]);
                else
                    line.replace(static_cast<std::size_t>(first - 1), 6, "******");
            }
        }
        const bool going_on = detail::write_per_identification(
            out, node, line,
            [&](std::string& l, const pg::Nodext& triplet) {
                jurvak::PUTINT(l, 1, 7, triplet[0]);
                jurvak::PUTINT(l, 9, 14, triplet[1]);
                jurvak::PUTINT(l, 16, 22, triplet[2]);
                // The internal number comes from the position in the selection here, whereas
                // PRINNO reads it from the node's data.
                jurvak::PUTINT(l, 24, 29, selection.position());
            },
            "PRINDB");
        // Leaving here also passes over the message for an empty table below.
        if (!going_on)
            return;
    }
    if (!out.any())
        reports::detail::say_model_message(screen, -203);
}

// Walks the external number entries instead of the nodes, so a node reached from several entries
// gets a line for each. Digit and value are tested on the node, the printed triplet is the entry's
// key.
void reports::PRINNO(int screen, int /*page_length*/, int digit, int value)
{
    const std::array<std::string, 3> titles = {
        "SUP.EL  SUP.EL  EXT.    INT.    COUPL",
        "TYPE    INDEX   NO.     NO.",
        "------- ------- ------- ------- ---------",
    };
    if (!detail::begin_table(screen, "NODE NUMBERS", titles))
        return;
    detail::Lines out(screen);
    pg::Ptr entry;
    // The loop header has no step: the entry advances at the bottom of the body, so a continue
    // added inside would repeat the same entry forever.
    for (pg::GIPNDF(entry); !entry.is_none();) {
        pg::Ptr node;
        pg::GNPTIP(entry, pg::lip::Node, node);
        // The test for none comes first so that selected is not asked about an entry without a
        // node.
        if (!node.is_none() && detail::selected(node, digit, value)) {
            pg::Nodext triplet{};
            pg::GNPTKY(entry, triplet);
            std::int32_t internal = 0;
            pg::GNODID(node, pg::lidata::InternalNodeNumber, internal);
            int not_couple = 0;
            pg::GNODTG(node, 5, not_couple);
            std::string line(kLineWidth, ' ');
            jurvak::PUTINT(line, 1, 7, triplet[0]);
            jurvak::PUTINT(line, 9, 15, triplet[1]);
            jurvak::PUTINT(line, 17, 23, triplet[2]);
            jurvak::PUTINT(line, 25, 31, internal);
            // Index 32 is column 33, where the dashes of the COUPL column begin.
            if (not_couple == 1)
                line.replace(32, 10, "NOT-COUPLE");
            // Room is asked for before the line is written; a refusal ends the whole report.
            if (!out.room(1))
                return;
            out.write(line);
        }
        pg::Ptr next;
        pg::GIPNPN(entry, next);
        entry = next;
    }
    if (!out.any())
        reports::detail::say_model_message(screen, -204);
}

// Makes each superelement current in turn to count its contents, and puts the earlier one back at
// the end. A failing store call ends the list and leaves its code in status.
void reports::PRISEL(int screen, int /*mode*/, int /*page_length*/, int& status)
{
    status = 0;
    detail::sub_heading(screen, "SUPER EL. TYPES IN MODEL", 25, 0);
    int superelements = 0;
    int actual = 0;
    pg::CNTSEL(superelements, actual, status);
    if (status != 0)
        return;
    // For an empty model the screen gets an ordinary message. For the print file the same text is
    // fetched by MSGGET, taken out of the message buffer by MSGCLR, and written as a report line
    // after three blank ones.
    if (superelements == 0) {
        if (screen != 0) {
            pg::SPGMSG(-206);
            zantip::MSGUSE(0);
            return;
        }
        pg::SPGMSG(-206);
        std::string text;
        int length = 0;
        zantip::MSGGET(text, length);
        zantip::MSGCLR();
        trevin::TABHDG({}, 0);
        std::string blank(78, ' ');
        for (int k = 0; k < 3; ++k) {
            std::string b = blank;
            trevin::WRLINE(b);
        }
        std::string line = fitted(text, 78);
        trevin::WRLINE(line);
        return;
    }
    const std::array<std::string, 4> heading = {
        std::string(78, ' '),
        fitted("  SUPER EL.", 78),
        fitted("  TYPE         LEVEL      NODES      ELEMENTS   LOADCASES", 78),
        fitted("  ---------    ---------  ---------  ---------  ---------", 78),
    };
    trevin::TABHDG(heading, 4);
    std::int32_t current_type = -1;
    std::int32_t current_index = -1;
    // Must come before the loop, whose CURSEL calls change what is current; the pair is needed for
    // the mark and for the restore.
    pg::WHCSEL(current_type, current_index, status);
    if (status != 0)
        return;
    detail::Lines out(screen);
    for (int n = 1; n <= superelements; ++n) {
        std::int32_t type = 0;
        std::int32_t index = 0;
        pg::GSELNO(n, type, index, status);
        // Failures inside the loop break instead of returning, so that the restore after it still
        // runs.
        if (status != 0)
            break;
        std::string line(78, ' ');
        // The mark is for the screen only and compares the type alone, not the index. It fills
        // columns 1 and 2, ahead of the type in columns 3 to 11.
        if (screen != 0 && type == current_type)
            line.replace(0, 2, "++");
        jurvak::PUTINT(line, 3, 11, type);
        std::int32_t level = 0;
        status = detail::level_of(type, 1, level);
        if (status != 0)
            break;
        jurvak::PUTINT(line, 16, 24, level);
        // The three counts below take no superelement argument and work on the current one, so
        // this switch has to succeed first.
        pg::CURSEL(type, index, status);
        if (status != 0)
            break;
        int nodes = 0;
        int entries = 0;
        pg::CNTNOD(nodes, entries);
        int elements = 0;
        pg::CNTEL(elements);
        int load_cases = 0;
        pg::CNTLOD(pg::lidata::LoadCases, load_cases);
        jurvak::PUTINT(line, 27, 35, nodes);
        jurvak::PUTINT(line, 38, 46, elements);
        jurvak::PUTINT(line, 49, 57, load_cases);
        if (!out.room(1))
            break;
        out.write(line);
    }
    // A separate variable keeps the restore from overwriting the status that the loop ended with.
    int restore = 0;
    pg::CURSEL(current_type, current_index, restore);
}
