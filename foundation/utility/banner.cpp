/*
 * Builds a program's title banner in memory and writes it out record by record. jurvak::PRTBAN
 * turns the size word and batch flag into Switches, then fills a blank Page: first the title from
 * short_title or long_title, then the details. Each title routine returns the next free line and
 * later positions are computed from it, so the title must be laid out first. The long title draws
 * the program name through jurvak::BLKTXT, which takes its letters from the glyph table. Output
 * starts only when the page is complete.
 */
#include "foundation/utility/jurvak.h"

#include "foundation/text/wimpel.h"
#include "foundation/utility/state.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr int kPageLines = 70;
constexpr int kPageColumns = 131;
constexpr std::string_view kFamily = "TARNO";

// The block font: seven rows per glyph, '#' a mark. Every glyph is 7 columns
// wide except K (6), 1 (5) and "." (5).
struct Glyph {
    char character;
    std::array<std::string_view, 7> rows;
};

// BLKTXT takes a glyph's width from its first row and reads that many characters from every row,
// so all seven rows of an entry must be equally long.
constexpr std::array<Glyph, 38> kFont = {{
    {'A', {" ##### ", "#     #", "#     #", "#######", "#     #", "#     #", "#     #"}},
    {'B', {"###### ", "#     #", "#     #", "###### ", "#     #", "#     #", "###### "}},
    {'C', {" ##### ", "#     #", "#      ", "#      ", "#      ", "#     #", " ##### "}},
    {'D', {"###### ", "#     #", "#     #", "#     #", "#     #", "#     #", "###### "}},
    {'E', {"#######", "#      ", "#      ", "#####  ", "#      ", "#      ", "#######"}},
    {'F', {"#######", "#      ", "#      ", "#####  ", "#      ", "#      ", "#      "}},
    {'G', {" ##### ", "#     #", "#      ", "#  ####", "#     #", "#     #", " ##### "}},
    {'H', {"#     #", "#     #", "#     #", "#######", "#     #", "#     #", "#     #"}},
    {'I', {" ##### ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", " ##### "}},
    {'J', {"    ###", "     # ", "     # ", "     # ", "#    # ", "#    # ", " ####  "}},
    {'K', {"#    #", "#   # ", "#  #  ", "###   ", "#  #  ", "#   # ", "#    #"}},
    {'L', {"#      ", "#      ", "#      ", "#      ", "#      ", "#      ", "#######"}},
    {'M', {"#     #", "##   ##", "# # # #", "#  #  #", "#     #", "#     #", "#     #"}},
    {'N', {"#     #", "##    #", "# #   #", "#  #  #", "#   # #", "#    ##", "#     #"}},
    {'O', {" ##### ", "#     #", "#     #", "#     #", "#     #", "#     #", " ##### "}},
    {'P', {"###### ", "#     #", "#     #", "###### ", "#      ", "#      ", "#      "}},
    {'Q', {" ##### ", "#     #", "#     #", "#     #", "#   # #", "#    # ", " #### #"}},
    {'R', {"###### ", "#     #", "#     #", "###### ", "#   #  ", "#    # ", "#     #"}},
    {'S', {" ##### ", "#     #", "#      ", " ##### ", "      #", "#     #", " ##### "}},
    {'T', {"#######", "   #   ", "   #   ", "   #   ", "   #   ", "   #   ", "   #   "}},
    {'U', {"#     #", "#     #", "#     #", "#     #", "#     #", "#     #", " ##### "}},
    {'V', {"#     #", "#     #", "#     #", "#     #", " #   # ", "  # #  ", "   #   "}},
    {'W', {"#     #", "#     #", "#     #", "#  #  #", "# # # #", "##   ##", "#     #"}},
    {'X', {"#     #", " #   # ", "  # #  ", "   #   ", "  # #  ", " #   # ", "#     #"}},
    {'Y', {"#     #", " #   # ", "  # #  ", "   #   ", "   #   ", "   #   ", "   #   "}},
    {'Z', {"#######", "     # ", "    #  ", "   #   ", "  #    ", " #     ", "#######"}},
    {'0', {" ##### ", "#    ##", "#   # #", "#  #  #", "# #   #", "##    #", " ##### "}},
    {'1', {"  #  ", " ##  ", "# #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'2', {" ##### ", "#     #", "      #", " ##### ", "#      ", "#      ", "#######"}},
    {'3', {" ##### ", "#     #", "      #", "  #### ", "      #", "#     #", " ##### "}},
    {'4', {"#    # ", "#    # ", "#    # ", "#######", "     # ", "     # ", "     # "}},
    {'5', {"#######", "#      ", "###### ", "      #", "      #", "#     #", " ##### "}},
    {'6', {" ##### ", "#      ", "#      ", "###### ", "#     #", "#     #", " ##### "}},
    {'7', {"#######", "      #", "     # ", "    #  ", "   #   ", "   #   ", "   #   "}},
    {'8', {" ##### ", "#     #", "#     #", " ##### ", "#     #", "#     #", " ##### "}},
    {'9', {" ##### ", "#     #", "#     #", " ######", "      #", "      #", " ##### "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "  ## ", "  ## "}},
    {' ', {"       ", "       ", "       ", "       ", "       ", "       ", "       "}},
}};

// The family name in large letters: 10 rows, 73 columns.
constexpr std::array<std::string_view, 10> kFamilyLetters = {
    "*************      *****      ***********    ****      ***     *******   ",
    "*************     *** ***     ************   *****     ***   *********** ",
    "     ***         ***   ***    ***      ***   ******    ***  ****     ****",
    "     ***        ***     ***   ***      ***   *** ***   ***  ***       ***",
    "     ***       ***       ***  ************   ***  ***  ***  ***       ***",
    "     ***       ***       ***  ***********    ***   *** ***  ***       ***",
    "     ***       *************  ***   ***      ***    ******  ***       ***",
    "     ***       *************  ***    ***     ***     *****  ****     ****",
    "     ***       ***       ***  ***     ***    ***      ****   *********** ",
    "     ***       ***       ***  ***      ***   ***       ***     *******   ",
};

// Returns a pointer into the constant table, or null for a character with no glyph, which BLKTXT
// then skips.
const Glyph* glyph_of(char c)
{
    const char upper = jurvak::UPCHAR(c);
    for (const Glyph& glyph : kFont)
        if (glyph.character == upper)
            return &glyph;
    return nullptr;
}

// The page: 70 lines of 131 columns, counted from 1.
class Page {
public:
    Page() : lines_(kPageLines, std::string(kPageColumns, ' ')) {}

    // Clips text instead of failing: a line outside 1 to 70 is ignored, and characters outside
    // columns 1 to 131 are dropped one by one. Blanks in the text also overwrite what was there,
    // so the order of calls matters where areas overlap.
    void put(int line, int column, std::string_view text)
    {
        if (line < 1 || line > kPageLines)
            return;
        std::string& target = lines_[static_cast<std::size_t>(line - 1)];
        for (std::size_t k = 0; k < text.size(); ++k) {
            const long at = static_cast<long>(column) - 1 + static_cast<long>(k);
            if (at >= 0 && at < kPageColumns)
                target[static_cast<std::size_t>(at)] = text[k];
        }
    }

    void row_of_marks(int line, int from, int to)
    {
        for (int column = from; column <= to; ++column)
            put(line, column, "*");
    }

    void family_letters(int first_line, int column)
    {
        for (std::size_t row = 0; row < kFamilyLetters.size(); ++row)
            put(first_line + static_cast<int>(row), column, kFamilyLetters[row]);
    }

    // The number must lie within 1 to 70, since it indexes the vector directly; PRTBAN caps its
    // loop at kPageLines for this.
    const std::string& line(int line) const { return lines_[static_cast<std::size_t>(line - 1)]; }

private:
    std::vector<std::string> lines_;
};

// eject adds the page control character and wider spacing, short_layout picks the 79-column page
// over the 131-column one, small replaces the large family letters with a spaced word, and gap is
// the line step inside the short title's frame.
struct Switches {
    bool eject = false;
    bool short_layout = true;
    bool small = false;
    int gap = 2;
};

// The listed words decide the layout alone; batch counts only for a word not listed, so a blank
// size gives the long page when batch is nonzero and the short one otherwise.
Switches switches_for(std::string_view size, int batch)
{
    if (size == "SHORT")
        return {false, true, false, 2};
    if (size == "SHORT/SMALL")
        return {false, true, true, 2};
    if (size == "NARROW")
        return {true, true, false, 2};
    if (size == "NARROW/SMALL")
        return {true, true, true, 3};
    if (size == "LONG" || size == "WIDE" || batch != 0)
        return {true, false, false, 2};
    return {false, true, false, 2};
}

using wimpel::trimmed;

std::string_view first(std::string_view text, std::size_t count)
{
    return text.substr(0, std::min(count, text.size()));
}

// The short title block; returns the line after it.
int short_title(Page& page, const Switches& sw, std::string_view name, std::string_view description)
{
    // Frame defaults for the small form. The large form sets left and right both to 40, so that
    // the name and description alone decide the frame's width.
    int top = 3;
    int left = 28;
    int right = 51;
    if (!sw.small) {
        page.family_letters(4, 7);
        top = sw.eject ? 20 : 16;
        left = 40;
        right = 40;
    }
    int pointer = top + sw.gap;
    if (sw.small) {
        std::string spaced;
        for (char c : kFamily)
            spaced += std::string(1, c) + "  ";
        page.put(pointer, 33, trimmed(spaced));
        pointer += sw.eject ? 3 : 2;
    }
    const std::string_view program = first(trimmed(name), 30);
    const int n = static_cast<int>(program.size());
    std::string spaced_name;
    for (char c : program)
        spaced_name += std::string(1, c) + " ";
    // Spaced out, n letters end in column 38 + n. With n = 5 the name runs from column 35 to 43,
    // and in the large form the frame becomes 30 to 49.
    page.put(pointer, 40 - n, spaced_name);
    if (n + 44 > right) {
        right = n + 44;
        left = 35 - n;
    }
    pointer += sw.gap;
    const std::string_view text = trimmed(first(description, 80));
    const int t = static_cast<int>(text.size());
    const int start = std::max(1, 40 - t / 2);  // an 80-character text would start in column 0
    page.put(pointer, start, text);
    // A description of 40 characters starts in column 20 and ends in 59, giving a frame from 15 to
    // 65 unless the name's frame already reaches that far.
    if (start + t + 5 > right) {
        left = start - 5;
        right = start + t + 5;
    }
    pointer += sw.gap;
    const int bottom = pointer;
    // A description of 70 or more characters pushes left to 0 or below; the frame is then left
    // out, while the text and the returned line stay the same.
    if (left > 0) {
        page.row_of_marks(top, left, right);
        page.row_of_marks(bottom, left, right);
        for (int line = top; line <= bottom; ++line) {
            page.put(line, left, "*");
            page.put(line, right, "*");
        }
    }
    return bottom + (sw.eject ? 4 : 2);
}

// The long title block; returns the line after it.
int long_title(Page& page, std::string_view name, std::string_view description)
{
    page.family_letters(7, 32);
    std::vector<std::string> rows(7, std::string(kPageColumns, ' '));
    int width = 0;
    // The rows span the full page width, so a name too long for 131 columns loses whole trailing
    // letters: 14 glyphs of 7 columns need 124, a fifteenth would need 133.
    jurvak::BLKTXT(trimmed(name), "*", rows, width);
    // Centres the name on column 65: a width of 50 starts in column 40, and the frame then runs
    // from 33 to 97. The shift stops at 0 so that a full-width name starts in column 1.
    const int begin = 65 - width / 2;
    const int shift = begin > 1 ? begin - 1 : 0;
    for (int row = 0; row < 7; ++row)
        page.put(24 + row, 1 + shift, first(rows[static_cast<std::size_t>(row)], static_cast<std::size_t>(width)));
    int left = 58 - width / 2;
    int right = 72 + width - width / 2;
    const std::string_view text = trimmed(first(description, 80));
    const int t = static_cast<int>(text.size());
    const int start = std::max(1, 65 - t / 2);
    page.put(33, start, text);
    // A description of 80 characters starts in column 25 and asks for a frame from 18 to 112,
    // unless the name's frame is already about as wide.
    if (start + t + 6 > right) {
        left = start - 7;
        right = start + t + 7;
    }
    // A name more than 115 columns wide brings left below 1, and the frame is omitted.
    if (left > 0) {
        // The frame is two marks thick on every side. Its lines are fixed, which is why the
        // function can return 40 whether or not a frame was drawn.
        for (int line : {20, 21, 36, 37})
            page.row_of_marks(line, left, right);
        for (int line = 20; line <= 37; ++line)
            for (int column : {left, left + 1, right - 1, right})
                page.put(line, column, "*");
    }
    return 40;
}

}  // namespace

// Draws text from left to right with two blank columns between glyphs and reports in width the
// last column used, or 0 when nothing was drawn. The first row's length sets the limit for all
// rows, which are blanked first. "K1" gives K in columns 1 to 6 and 1 in columns 9 to 13, so width
// is 13.
void jurvak::BLKTXT(std::string_view text, std::string_view mark, std::span<std::string> rows, int& width)
{
    const std::size_t length = rows.empty() ? 0 : rows[0].size();
    for (std::string& row : rows)
        row.assign(length, ' ');
    const char mark_char = mark.empty() ? ' ' : mark[0];
    // Starting at -2 makes the first glyph begin in column 1 through the same used + 3 that leaves
    // the gap later.
    int used = -2;
    for (char c : trimmed(text)) {
        const Glyph* glyph = glyph_of(c);
        if (glyph == nullptr)
            continue;
        const int start = used + 3;
        const int glyph_width = static_cast<int>(glyph->rows[0].size());
        const int last = start + glyph_width - 1;
        // A glyph is drawn whole or not at all, and the first that does not fit ends the text.
        if (last > static_cast<int>(length))
            break;
        for (std::size_t row = 0; row < rows.size() && row < 7; ++row)
            for (int k = 0; k < glyph_width; ++k)
                if (glyph->rows[row][static_cast<std::size_t>(k)] == '#')
                    rows[row][static_cast<std::size_t>(start - 1 + k)] = mark_char;
        used = last;
    }
    width = std::max(used, 0);
}

// Lays out the page and sends it to unit; the size NONE leaves before anything is queried or
// written. A failed write is reported and the remaining lines are still tried.
void jurvak::PRTBAN(int unit, std::string_view name, std::string_view description, std::string_view version,
                    std::string_view information, std::string_view remark, std::string_view release_date,
                    std::string_view size)
{
    // Size words are compared as texts are: trailing blanks do not count.
    const std::string_view word = trimmed(size);
    if (word == "NONE")
        return;
    std::string user;
    int batch = 0;
    USRINF(user, batch);
    const Switches sw = switches_for(word, batch);
    Page page;
    if (sw.eject)
        page.put(1, 1, "1");

    const int half = sw.short_layout ? 40 : 65;
    const int output_width = sw.short_layout ? 79 : 131;
    int next = sw.short_layout ? short_title(page, sw, name, description) : long_title(page, name, description);

    // The description's characters 81 to 100 on a line of their own.
    const std::string_view rest = trimmed(description.size() > 80 ? first(description.substr(80), 20) : "");
    if (!rest.empty()) {
        page.put(next, half - static_cast<int>(rest.size()) / 2, rest);
        next += word == "NARROW" || word == "NARROW/SMALL" ? 3 : 2;
    }

    const int m = next + (sw.eject ? 4 : 2);
    // The two detail columns start at 3 and 43 on the short page and at 16 and 80 on the long one.
    const int c1 = half - half / 2 - 17;
    const int c2 = half + half / 2 - 17;
    std::string date, time, installation, processor, os;
    int letter_case = 0;
    DATTXT(date);
    TIMTXT(time);
    GINSTL(installation, processor, os, letter_case);
    const auto field = [](std::string_view text, std::size_t width) {
        std::string value(first(text, width));
        value.resize(width, ' ');
        return value;
    };
    page.put(m, c1, "Program id   : " + field(version, 10));
    page.put(m, c2, "Computer         : " + field(processor, 25));
    page.put(m + 1, c1, "Release date : " + field(release_date, 11));
    page.put(m + 1, c2, "Impl. update     : " + field(information, 10));
    page.put(m + 2, c1, "Access time  : " + field(date, 11) + " " + field(time, 8));
    page.put(m + 2, c2, "Operating system : " + field(os, 25));
    if (!trimmed(user).empty())
        page.put(m + 3, c1, "User id      : " + field(user, 20));
    page.put(m + 4, c2, "Installation     : " + field(installation, 25));

    int last = m + 4;
    const std::string_view notes = trimmed(first(remark, 100));
    if (!notes.empty()) {
        const int s = m + (sw.eject ? 7 : 6);
        page.put(s, c1, "Special notes for this program version :");
        // Rounds up to pieces of 50: 50 characters take one line, 51 take two, and the cut at 100
        // allows no more.
        const int pieces = (static_cast<int>(notes.size()) + 49) / 50;
        for (int k = 0; k < pieces; ++k)
            page.put(s + 1 + k, c1 + 3, notes.substr(static_cast<std::size_t>(k) * 50, 50));
        last = s + pieces;
    }

    const int total = last + (sw.eject ? 3 : 2) + 2;
    int input_unit = 0;
    int log_unit = 0;
    IOUNIT(2, input_unit, log_unit);
    for (int line = 1; line <= std::min(total, kPageLines); ++line) {
        const std::string& text = page.line(line);
        // Trailing blanks are not written, but an empty line still goes out as one blank, which
        // keeps the vertical spacing; longer lines are cut at the layout's width.
        const int length = std::clamp(TRMLEN(text), 1, output_width);
        std::string record = text.substr(0, static_cast<std::size_t>(length));
        if (letter_case != 0)
            UPCASE(record);
        if (unit == log_unit) {
            LOGLIN(0, record);
        } else {
            const int status = platform::write_line(unit, record);
            if (status != 0)
                platform::report_unchecked_failure(unit, status);
        }
    }
}
