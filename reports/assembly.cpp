// The hierarchy and the assembly reports.

#include "reports/frame.h"

#include "application/application.h"
#include "commandinput/vestul.h"
#include "foundation/mathematics/qalmik.h"
#include "foundation/messages/zantip.h"
#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>

namespace {

using reports::detail::fitted;
using reports::detail::kLineWidth;

// On the print file: three blank lines and a message's first line after
// the headings that are set.
void write_message_lines(int width)
{
    // The message must already be in the buffer, put there by PRIMSG or SPGMSG. It is copied out
    // before MSGCLR empties the buffer, so it goes to the print file only.
    std::string text;
    int length = 0;
    zantip::MSGGET(text, length);
    zantip::MSGCLR();
    for (int k = 0; k < 3; ++k) {
        std::string blank(static_cast<std::size_t>(width), ' ');
        trevin::WRLINE(blank);
    }
    std::string line = fitted(text, static_cast<std::size_t>(width));
    trevin::WRLINE(line);
}

// Digits of a number minus one.
int extra_digits(std::int32_t value) { return static_cast<int>(std::log10(static_cast<double>(value) + 0.5)); }

}  // namespace

// Goes through the elements by sequence number and writes one row for each that has a nonzero
// type. TRNDEC splits the element's transformation into a mirror flag and three angles, while the
// origin is read straight from the matrix. letter and decimals format the origin, letter2 and
// decimals2 the angles, and the two tolerances go to TRNDEC.
void reports::PRIASS(int screen, int /*page_length*/, std::string_view letter, int decimals, std::string_view letter2,
                     int decimals2, float tolerance1, float tolerance2)
{
    std::string superelement;
    if (!detail::superelement_line(superelement))
        return;
    detail::sub_heading(screen, "ASSEMBLY LOWER SUPER EL.", 25, 0);
    const std::array<std::string, 3> titles = {
        "SUP.EL SUP.EL        MIR        ROTATE                     ORIGIN",
        "TYPE   INDEX  LEVEL  X-Y    X      Y      Z        X          Y          Z",
        "------ ------ ------ --- ------ ------ ------ ---------- ---------- ----------",
    };
    detail::table_heading(superelement, titles);
    int count = 0;
    pg::CNTEL(count);
    bool any = false;
    for (int n = 1; n <= count; ++n) {
        std::int32_t type = 0;
        std::int32_t index = 0;
        std::int32_t external = 0;
        pg::Ptr element;
        pg::GELXSQ(n, type, index, external, element);
        if (element.is_none() || type == 0)
            continue;
        // The headings are set above, but the first page is opened only when a row is certain, so
        // an assembly without rows reaches the message at the end instead.
        if (!any) {
            any = true;
            detail::first_page(screen);
        }
        // PUTINT and PUTREA take 1-based first and last columns that match the dashes in the
        // heading, whereas line.replace counts from 0: position 21 is column 22, where MIR starts.
        std::string line(kLineWidth, ' ');
        jurvak::PUTINT(line, 1, 6, type);
        jurvak::PUTINT(line, 8, 13, index);
        std::int32_t level = 0;
        if (detail::level_of(type, index, level) != 0)
            return;
        jurvak::PUTINT(line, 15, 20, level);
        std::array<float, 12> t{};
        pg::GELTMT(element, t);
        // The last three of the twelve values are the origin; they go to columns 47-56, 58-67 and
        // 69-78.
        for (int k = 0; k < 3; ++k)
            jurvak::PUTREA(line, 47 + 11 * k, 56 + 11 * k, letter, decimals, t[static_cast<std::size_t>(9 + k)]);
        int reflection = 0;
        std::array<float, 3> angles{};
        float determinant = 0.0F;
        int status = 0;
        qalmik::TRNDEC(t, 3, 4, 1, tolerance1, tolerance2, reflection, angles[0], angles[1], angles[2], determinant,
                       status);
        if (status != 0) {
            // A matrix that is not a rotation (or a mirror) within the
            // tolerances: say so and show stars, and go on with the rest.
            PRIMSG(-501);
            zantip::MSGINT(status);
            zantip::MSGUSE(-1);
            // The stars fill 3+1+6+1+6+1+6 = 24 characters, columns 22 to 45, so the type, index,
            // level and origin already in the row stay.
            line.replace(21, 24,
                         std::string(3, '*') + " " + std::string(6, '*') + " " + std::string(6, '*') + " " +
                             std::string(6, '*'));
        } else {
            line.replace(21, 3, reflection != 0 ? "YES" : " NO");
            for (int k = 0; k < 3; ++k)
                jurvak::PUTREA(line, 26 + 7 * k, 31 + 7 * k, letter2, decimals2, angles[static_cast<std::size_t>(k)]);
        }
        if (screen == 0) {
            trevin::CHGPAG(1);
            trevin::WRLINE(line);
        } else {
            if (!detail::screen_room())
                return;
            trevin::WRSCR(line);
        }
    }
    if (any)
        return;
    if (screen != 0) {
        PRIMSG(-502);
        zantip::MSGUSE(0);
        return;
    }
    // The empty sub heading and table heading replace those set above, so the message does not
    // appear under column titles that have no rows.
    trevin::SUBHDG({}, 0, 0);
    trevin::TABHDG({}, 0);
    trevin::CHGPAG(0);
    PRIMSG(-502);
    write_message_lines(kLineWidth);
}

// Draws the hierarchy below one occurrence as a tree lying on its side, the top level at the left
// and each lower level w columns further right. The walk is in preorder: labels collect in one
// line while it descends through first children, and the line is written at an occurrence without
// children. width holds the column width, the blank rows between lines and the line width.
void reports::PRIASU(std::int32_t type, std::int32_t index, int screen, std::span<const int, 3> width,
                     int /*page_length*/, int& status)
{
    status = 0;
    const int w = width[0];
    const int spacing = width[1];
    const int line_width = width[2];
    // A label may use columns k*w+2 to k*w+w-1. With w = 3 that is one column; a smaller w would
    // leave none, and zero would break the division below.
    if (w < 3)
        zantip::SYSERR("PRIASU");
    pg::Ptr start;
    pg::GIPASU(type, index, start, status);
    if (status != 0 || start.is_none())
        return;
    std::int32_t top = 0;
    pg::GASUDT(start, 312, top, status);
    if (status != 0)
        return;
    if (top < 2) {
        pg::SPGMSG(-207);
        if (screen != 0) {
            zantip::MSGUSE(-1);
            return;
        }
        write_message_lines(kLineWidth);
        return;
    }
    detail::sub_heading(screen, "SUPER ELEMENT HIERARCHY", 25, 0);
    constexpr int kBuffer = 200;
    const int columns = std::min(top, kBuffer / w);
    // Only two output widths are used for long lines: a line width of 100 gives 79, and one of 132
    // gives 131.
    const int width_out = line_width < 131 ? std::min(line_width, 79) : std::min(line_width, 131);
    std::string levels(kBuffer, ' ');
    for (int k = 0; k < columns; ++k) {
        // With w = 20 the level numbers end in columns 10, 30 and 50, the same columns in which
        // the type numbers of unshifted labels end.
        const int end = w / 2 + k * w;
        if (end > 131)
            break;
        const std::int32_t level = top - k;
        jurvak::PUTINT(levels, end - extra_digits(level), end, level);
    }
    const std::array<std::string, 4> heading = {std::string(static_cast<std::size_t>(width_out), ' '),
                                                fitted("SUPER ELEMENT LEVEL", static_cast<std::size_t>(width_out)),
                                                fitted(levels, static_cast<std::size_t>(width_out)),
                                                std::string(static_cast<std::size_t>(width_out), ' ')};
    trevin::TABHDG(heading, 4);
    detail::Lines out(screen);
    std::string line(kBuffer, ' ');
    std::string connector(kBuffer, ' ');
    pg::Ptr after;
    // Fetched before the walk, because both the loop and the test for spacing rows compare against
    // it.
    pg::SPRASU(start, after, status);
    if (status != 0)
        return;
    // Columns are 1-based, and characters outside 1 to 200 are dropped, so callers need no bounds
    // check of their own.
    auto put = [&](int first, std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const int column = first + static_cast<int>(i);
            if (column >= 1 && column <= kBuffer)
                line[static_cast<std::size_t>(column - 1)] = text[i];
        }
    };
    auto write = [&](std::string& text) {
        std::string shown = text.substr(0, static_cast<std::size_t>(width_out));
        out.write(shown);
    };
    dorvel::WalkGuard walk = pg::walk_guard(pg::DataType::ActualSuperelement, "PRIASU");
    for (pg::Ptr node = start; !node.is_none() && node != after;) {
        walk.step();
        std::int32_t t = 0;
        std::int32_t i = 0;
        std::int32_t level = 0;
        std::int32_t position = 0;
        // Each read runs only while status is 0, so the first failure is the one the caller gets.
        pg::GASUDT(node, 204, t, status);
        if (status == 0)
            pg::GASUDT(node, 205, i, status);
        if (status == 0)
            pg::GASUDT(node, 312, level, status);
        if (status == 0)
            pg::GASUDT(node, 311, position, status);
        pg::Ptr sibling;
        pg::Ptr child;
        if (status == 0)
            pg::GASUIP(node, 303, sibling, status);
        if (status == 0)
            pg::GASUIP(node, 302, child, status);
        if (status != 0)
            return;
        // The level the tree gives the occurrence, one more than its highest
        // child's (1 without children), is the column it is drawn in: a
        // stored level that is not it was damaged.
        std::int32_t highest = 0;
        dorvel::WalkGuard children = pg::walk_guard(pg::DataType::ActualSuperelement, "PRIASU");
        // Pointer 302 leads to the first child and 303 from there to each next sibling. Without
        // children highest stays 0 and the expected level is 1.
        for (pg::Ptr below = child; status == 0 && !below.is_none();) {
            children.step();
            std::int32_t below_level = 0;
            pg::GASUDT(below, 312, below_level, status);
            highest = std::max(highest, below_level);
            if (status == 0)
                pg::GASUIP(below, 303, below, status);
        }
        if (status != 0)
            return;
        if (level != highest + 1)
            pg::damaged_instances(pg::DataType::ActualSuperelement, "PRIASU");
        // A stored level above the top or far below it (a damaged model)
        // has no column: the occurrence is listed without its place.
        const std::int64_t reach = std::int64_t{top} - level;
        // With top 4, level 3 gives reach 1, the second column. When there is no column, k is only
        // a filler, since each use of it tests has_column first.
        const bool has_column = reach >= 0 && reach <= kBuffer;
        const int k = has_column ? static_cast<int>(reach) : kBuffer;
        if (has_column && k < columns) {
            // Each value is a digit count minus one. With w = 20, k = 1, position 3, type 12 and
            // index 7, c is 30, begin 27 and end 32, which holds "3:12.7" exactly.
            const int m = extra_digits(t);
            const int tp = extra_digits(position);
            const int v = extra_digits(i);
            const int low = k * w + 2;
            const int high = k * w + w - 1;
            bool placed = false;
            // Moving right by up to two columns helps a label that starts too far left. With w = 8
            // and k = 0, "3:12.7" would begin in column 1, below low = 2; one shift puts it in
            // columns 2 to 7.
            for (int shift = 0; shift <= 2 && !placed; ++shift) {
                const int c = k * w + w / 2 + shift;
                const int begin = c - m - tp - 2;
                const int end = c + v + 2;
                if (begin < low || end > high)
                    continue;
                placed = true;
                if (t == 0) {
                    put(begin + 1, fitted("ROOT", static_cast<std::size_t>(end - begin)));
                } else {
                    put(begin, std::to_string(position));
                    put(c - m - 1, ":");
                    put(c - m, std::to_string(t));
                    put(c + 1, ".");
                    put(c + 2, std::to_string(i));
                }
            }
            // A label that fits at none of the three places is replaced by stars across the field,
            // not cut to a wrong number.
            if (!placed)
                put(low, std::string(static_cast<std::size_t>(high - low + 1), '*'));
        }
        // After the last sibling the parent's bar must not continue downwards. This comes before
        // the occurrence's own bar is added, or that new bar would be the rightmost and be
        // removed. The current line was copied earlier and still shows the old bar.
        if (sibling.is_none()) {
            const std::size_t bar = connector.find_last_of('!', 130);
            if (bar != std::string::npos)
                connector[bar] = ' ';
        }
        // The bar stands in the last column of this field, which labels leave free: column 20 for
        // w = 20 and k = 0. It goes into connector only, so it first shows on the rows after this
        // one.
        if (!child.is_none() && has_column) {
            const int column = (k + 1) * w;
            if (column <= kBuffer)
                connector[static_cast<std::size_t>(column - 1)] = '!';
        }
        pg::Ptr next;
        pg::PREASU(node, next, status);
        if (status != 0)
            return;
        if (child.is_none()) {
            const std::size_t last = line.find_last_not_of(' ', 130);
            if (last != std::string::npos) {
                // Runs leftwards from the last character and turns blanks into dashes until it
                // meets a bar, which joins the labels of a line to each other and to their
                // parent's bar.
                for (std::size_t p = last + 1; p-- > 0;) {
                    if (line[p] == '!')
                        break;
                    if (line[p] == ' ')
                        line[p] = '-';
                }
            }
            if (!out.room(1))
                return;
            write(line);
            // The next line starts with the bars still open, and the following labels are put on
            // top of it.
            line = connector;
            // Spacing rows repeat the open bars so that the branches stay connected; none follow
            // the last occurrence.
            if (!next.is_none() && next != after && spacing > 0) {
                if (!out.room(1))
                    return;
                for (int s = 0; s < spacing; ++s)
                    write(connector);
            }
        }
        node = next;
    }
}
