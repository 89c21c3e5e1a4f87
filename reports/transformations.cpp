// The transformation report: each transformation of the current
// superelement as its number and the 3 by 4 matrix [R | t].

#include "reports/frame.h"

#include "foundation/print/trevin.h"
#include "foundation/utility/jurvak.h"

#include <array>
#include <vector>

// Collects the pointers first, so that a single given transformation and the whole list go through
// the same printing loop.
void reports::PRITRN(int /*layout*/, int screen, int /*page_length*/, std::string_view letter, int decimals,
                     float /*tolerance1*/, float /*tolerance2*/, pg::Ptr transformation, int /*name_flag*/)
{
    detail::sub_heading(screen, "TRANSFORMATIONS", 25, 1);
    trevin::TABHDG({}, 0);
    std::vector<pg::Ptr> chosen;
    if (!transformation.is_none()) {
        chosen.push_back(transformation);
    } else {
        int count = 0;
        pg::CNTTRN(count);
        // Transformations are numbered from 1; a number that yields no pointer is passed over.
        for (int n = 1; n <= count; ++n) {
            pg::Ptr t;
            pg::GNTTRN(n, t);
            if (!t.is_none())
                chosen.push_back(t);
        }
    }
    detail::Lines out(screen);
    for (pg::Ptr t : chosen) {
        std::int32_t number = 0;
        std::array<float, 12> m{};
        pg::GTRNDT(t, number, m);
        std::array<std::string, 6> lines;
        lines.fill(std::string(detail::kLineWidth, ' '));
        lines[1].replace(0, 24, " Transformation number: ");
        jurvak::PUTINT(lines[1], 30, 40, number);
        // The rotation is stored by columns, the translation after it.
        for (std::size_t row = 0; row < 3; ++row) {
            std::string& line = lines[2 + row];
            if (row == 0)
                line.replace(0, 6, "    T:");
            for (std::size_t column = 0; column < 4; ++column) {
                // For row 1, column 2 is m[7] and the translation in column 3 is m[10].
                const float value = column < 3 ? m[3 * column + row] : m[9 + row];
                // Fields are 12 wide with one blank between: 20-31, 33-44, 46-57 and 59-70.
                const int first = 20 + 13 * static_cast<int>(column);
                jurvak::PUTREA(line, first, first + 11, letter, decimals, value);
            }
        }
        // Room is asked for all six lines at once, before the first is written, so a refusal never
        // leaves half a matrix.
        if (!out.room(6))
            return;
        for (std::string& line : lines)
            out.write(line);
    }
    if (!out.any())
        detail::say_empty(screen, -508, "TRANSFORMATION");
}
