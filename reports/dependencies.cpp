// The linear dependency and inequality reports of the current superelement.

#include "reports/frame.h"

#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>

namespace {

using reports::detail::kLineWidth;

// Builds two tables for the selected nodes of the current superelement, one from each node's chain
// of linear dependencies and one from its chain of inequalities. Both reports start with
// begin_table, take their nodes from SelectedNodes and ask Lines::room before they write; a false
// answer ends the whole report. Rows are laid out at fixed columns in blank-filled buffers, which
// are blanked again after each write so that nothing carries over to the next row. If room was
// never called, no node had data, and the closing message is given instead.
constexpr std::array<std::string_view, 6> kDofNames = {"TX", "TY", "TZ", "RX", "RY", "RZ"};

// The value-initialised triplet gives callers a result to pass on directly; they use element 0 as
// type, 1 as index and 2 as the number printed below them.
pg::Nodext first_identification(pg::Ptr node)
{
    pg::Nodext triplet{};
    pg::GNEXIP(node, triplet);
    return triplet;
}

// "type-index-": the type in columns first to first + 5, the index in
// first + 7 to first + 9, each followed by "-".
void put_node_id(std::string& line, int first, const pg::Nodext& triplet)
{
    // PUTINT counts columns from 1 while line[] counts from 0, so position first + 5 is column
    // first + 6, just behind the type.
    jurvak::PUTINT(line, first, first + 5, triplet[0]);
    line[static_cast<std::size_t>(first + 5)] = '-';
    jurvak::PUTINT(line, first + 7, first + 9, triplet[1]);
    line[static_cast<std::size_t>(first + 9)] = '-';
}

}  // namespace

// Each dependency becomes a block of seven lines: the two identifications, then one row for each
// of the six names in kDofNames, with the dependent degrees of freedom across.
void reports::PRILDP(int /*layout*/, int screen, int /*page_length*/, std::string_view letter, int decimals, int digit,
                     int value)
{
    const std::array<std::string, 3> titles = {
        "  LIN.DEP.      INDEP.                         DEPENDENT D.O.F.",
        "  NODE          NODE             TX      TY      TZ      RX      RY      RZ",
        "-----------   -----------      ------- ------- ------- ------- ------- -------",
    };
    if (!detail::begin_table(screen, "LINEAR DEPENDENT NODES", titles))
        return;
    detail::Lines out(screen);
    detail::SelectedNodes selection(digit, value);
    for (pg::Ptr node; selection.next(node);) {
        const std::optional<detail::NodeBoundary> boundary = detail::node_boundary(node);
        // Skipping here, before room is called, keeps out.any() false when no selected node has a
        // dependency; the message at the end relies on that.
        if (!boundary || boundary->chain.is_none())
            continue;
        pg::Ptr entry = boundary->chain;
        const pg::Nodext dependent = first_identification(node);
        std::string line(kLineWidth, ' ');
        // The dependent node's "type-index-" (columns 1 to 11) stands on the
        // first line of its first dependency only.
        put_node_id(line, 1, dependent);
        bool first = true;
        // The guard is stepped once per entry, so a chain that leads back into itself cannot keep
        // this loop running.
        dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::LinearDependency, "PRILDP");
        while (!entry.is_none()) {
            walk.step();
            if (!out.room(7))
                return;
            pg::Ptr owner;
            std::int32_t kind2 = 0;
            std::array<pg::Ptr, 1> independent{};
            std::array<std::int32_t, 1> kinds{};
            std::int32_t kind1 = 0;
            std::array<float, 36> c{};
            int pairs = 1;
            std::int32_t chain_count = 0;
            pg::GDEPIP(entry, owner, kind2, independent, kinds, kind1, c, pairs, chain_count);
            // A dependency without an independent node is still printed, with zeros for its
            // identification.
            const pg::Nodext other = independent[0].is_none() ? pg::Nodext{} : first_identification(independent[0]);
            put_node_id(line, 15, other);
            out.write(line);
            line.assign(kLineWidth, ' ');
            // The dependent direction d runs fastest in c: for row TY (i = 1) and column TZ (d =
            // 2) the term is c[8], printed in columns 48 to 54.
            for (std::size_t i = 0; i < 6; ++i) {
                if (i == 0) {
                    jurvak::PUTINT(line, 15, 25, other[2]);
                    // The dependent node's number belongs to its first dependency only, like the
                    // type and index above it.
                    if (first)
                        jurvak::PUTINT(line, 1, 11, dependent[2]);
                }
                line.replace(28, 2, kDofNames[i]);
                for (std::size_t d = 0; d < 6; ++d) {
                    const float coefficient = c[d + 6 * i];
                    // Zero terms stay blank, but the row itself is written even when all six are
                    // zero, so the block keeps its seven lines.
                    if (coefficient == 0.0F)
                        continue;
                    const int column = 32 + 8 * static_cast<int>(d);
                    jurvak::PUTREA(line, column, column + 6, letter, decimals, coefficient);
                }
                out.write(line);
                line.assign(kLineWidth, ' ');
            }
            first = false;
            pg::Ptr next;
            pg::GDEPNX(entry, next);
            entry = next;
        }
    }
    if (!out.any())
        detail::say_model_message(screen, -205);
}

// The three numbers of an identification stand below each other here, so an inequality takes at
// least three lines, and its rows of terms share those lines with the numbers.
void reports::PRIIEQ(int /*layout*/, int screen, int /*page_length*/, std::string_view letter, int decimals, int digit,
                     int value)
{
    const std::array<std::string, 3> titles = {
        "  DEP    INDEP.                              DEPENDENT D.O.F.",
        "  NODE    NODE        TX        TY        TZ        RX        RY        RZ",
        "------- ------- -- = ------- = ------- = ------- = ------- = ------- = -------",
    };
    if (!detail::begin_table(screen, "INEQUALITY DATA", titles))
        return;
    detail::Lines out(screen);
    detail::SelectedNodes selection(digit, value);
    // Room for the three lines of node numbers and up to seven rows with
    // terms, which leave one line blank after them: eight lines.
    std::array<std::string, 8> lines;
    for (pg::Ptr node; selection.next(node);) {
        pg::Ptr inequality;
        pg::GNODIP(node, 0, pg::lip::FirstInequality, inequality);
        if (inequality.is_none())
            continue;
        // The blank line separates nodes; any() is still false at the first node, so none is
        // written on top of the table.
        if (out.any()) {
            if (!out.room(1))
                return;
            std::string blank(kLineWidth, ' ');
            out.write(blank);
        }
        // Gives the buffers their full width before PUTINT and the position-based writes below.
        // The dependent numbers are then put in once per node and vanish when the first inequality
        // is written.
        lines.fill(std::string(kLineWidth, ' '));
        const pg::Nodext dependent = first_identification(node);
        for (std::size_t k = 0; k < 3; ++k)
            jurvak::PUTINT(lines[k], 1, 7, dependent[k]);
        dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::NodeInequality, "PRIIEQ");
        while (!inequality.is_none()) {
            walk.step();
            pg::Ptr first_node;
            pg::Ptr second_node;
            std::array<float, 42> values{};
            std::array<std::int32_t, 42> codes{};
            int ierr = 0;
            pg::GIEQIP(inequality, first_node, second_node, values, codes, ierr);
            const pg::Nodext other = second_node.is_none() ? pg::Nodext{} : first_identification(second_node);
            for (std::size_t k = 0; k < 3; ++k)
                jurvak::PUTINT(lines[k], 9, 15, other[k]);
            std::size_t used = 0;
            // Group 7, at offset 36, comes first and carries no direction name; groups 1 to 6
            // follow, so c = 2 reads from offset 6 and is labelled TY.
            for (std::size_t c : {7U, 1U, 2U, 3U, 4U, 5U, 6U}) {
                const std::size_t base = (c - 1) * 6;
                // The codes decide whether a term exists, not the values: a zero value with a
                // nonzero code is printed, and a group without codes takes no line.
                if (std::all_of(codes.begin() + static_cast<std::ptrdiff_t>(base),
                                codes.begin() + static_cast<std::ptrdiff_t>(base + 6),
                                [](std::int32_t a) { return a == 0; }))
                    continue;
                std::string& line = lines[used++];
                if (c != 7)
                    line.replace(16, 2, kDofNames[c - 1]);
                for (std::size_t d = 0; d < 6; ++d) {
                    const std::int32_t a = codes[base + d];
                    if (a == 0)
                        continue;
                    // For d = 1 the sign stands in column 30, which is position 29 of the string,
                    // and the value in columns 32 to 38.
                    const int sign = 20 + 10 * static_cast<int>(d);
                    line[static_cast<std::size_t>(sign - 1)] = a > 0 ? '>' : '<';
                    jurvak::PUTREA(line, sign + 2, sign + 8, letter, decimals, values[base + d]);
                }
            }
            // One row of terms gives 3 lines and three rows give 4. All seven give 8, the size of
            // the buffer array, so another group would need a larger array.
            const std::size_t count = std::max<std::size_t>(3, used + 1);
            if (!out.room(static_cast<int>(count)))
                return;
            for (std::size_t k = 0; k < count; ++k) {
                out.write(lines[k]);
                lines[k].assign(kLineWidth, ' ');
            }
            pg::Ptr next;
            pg::GIEQLK(inequality, next);
            inequality = next;
        }
    }
    if (!out.any())
        detail::say_empty(screen, -525);
}
