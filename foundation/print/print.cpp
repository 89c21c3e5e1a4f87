/*
 * Writes report lines to a print unit or to the print window, breaks them into pages and repeats
 * the headings at each page change. One State object holds the settings, headings, page numbers
 * and line counter. INIPRT has to run first, because the routines that set up, take headings or
 * write stop through PRTILL while the unit is 0. INIPAG belongs before MAIHDG and SUBHDG: they
 * place their labels by the width then in force, while CHGPAG places the page numbers by the width
 * at the page change. WRLINE and WRSCR meet in write_line_with_paging, which calls CHGPAG or
 * CHGSCR when the page is full.
 */
#include "foundation/print/trevin.h"

#include "foundation/messages/zantip.h"
#include "foundation/numbers/fortran.h"
#include "foundation/text/wimpel.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace {

constexpr int kMaxWidth = 132;
// One less than the widest line, because write_text puts a blank in front: a full record has 132
// characters.
constexpr int kMaxWritten = 131;
constexpr int kMainLines = 5;
constexpr int kSubLines = 5;
constexpr int kTableLines = 15;
// Heading lines are kept at this length whatever the width, so place can reach columns up to 132;
// the cut to the width comes when they are written.
constexpr std::size_t kHeadingLength = 132;
constexpr char kFormFeed = '\f';

struct State {
    int unit = 0;              // 0: not set up
    int page_size = 60;        // as used: kNoPaging when the page cannot hold a line
    int asked_page_size = 60;  // as set, judged again whenever the headings change
    int width = kMaxWidth;
    int spacing = 1;
    char page_mark = kFormFeed;
    int clear_after_write = 1;
    // This reaches the default page size of 60 and equally kNoPaging itself, so even without
    // paging the first line is preceded by a page change with its headings.
    int line_counter = trevin::kNoPaging;  // the first write starts a page
    int page = 0;
    int sub_page = 0;
    std::array<std::string, kMainLines> main{};
    std::array<std::string, kSubLines> sub{};
    std::array<std::string, kTableLines> table{};
    int main_count = 0;
    int sub_count = 0;
    int table_count = 0;
    // The sum of main_count, sub_count and table_count; set_heading keeps it in step when it
    // replaces a heading.
    int heading_size = 0;
    std::string record;  // the record being written, kept to spare an allocation per line

    State()
    {
        main.fill(std::string(kHeadingLength, ' '));
        sub.fill(std::string(kHeadingLength, ' '));
        table.fill(std::string(kHeadingLength, ' '));
    }
};

State the_state;  // the only instance; reset_for_tests() rebuilds it
State& state() { return the_state; }

int trimmed_length(std::string_view text) { return jurvak::TRMLEN(text); }

// Writes text into line from column (counted from 1), cutting at the line's
// end; columns before 1 are dropped.
void place(std::string& line, int column, std::string_view text)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        // With column 0 the first character gets position -1 and is dropped, and the second lands
        // in column 1.
        const long position = static_cast<long>(column) - 1 + static_cast<long>(k);
        if (position >= 0 && position < static_cast<long>(line.size()))
            line[static_cast<std::size_t>(position)] = text[k];
    }
}

void check_unit(std::string_view routine)
{
    if (state().unit == 0)
        zantip::PRTILL(routine, "IMPERMISSIBLE FORTRAN UNIT NO.", 0);
}

void write_record(std::string_view record)
{
    // The caller gets no status back: a failed write is handed to
    // platform::report_unchecked_failure together with the unit.
    const int status = platform::write_line(state().unit, record);
    if (status != 0)
        platform::report_unchecked_failure(state().unit, status);
}

// One blank and the first characters of the text (Fortran carriage control).
void write_text(std::string_view text, std::size_t length)
{
    std::string& record = state().record;
    record.assign(1, ' ');
    record.append(text.substr(0, std::min(length, text.size())));
    // Pads when the text is shorter than length, so the record has length + 1 characters in either
    // case.
    record.resize(length + 1, ' ');
    write_record(record);
}

// The lower bound matters because INIPAG accepts a width below 0, which would turn into a huge
// unsigned length here.
std::size_t written_width() { return static_cast<std::size_t>(std::clamp(state().width, 0, kMaxWritten)); }

// A screen line: the text without trailing blanks, at least one character.
void write_window(std::string_view text)
{
    const int length = std::max(trimmed_length(text), 1);
    std::string line(text.substr(0, static_cast<std::size_t>(length)));
    // An empty text yields an empty substring, which this fills up to one blank.
    line.resize(static_cast<std::size_t>(length), ' ');
    platform::WritePrintWin(line);
}

// A heading's text field: its first column and length. A text too long for
// the page's width is cut to the field, since widths come from settings;
// only a text that even the widest page cannot hold is the calling code's
// mistake.
struct Field {
    int column;
    int length;
    int widest;
};

// At width 132 the text may fill columns 36 to 117 and ends before the "PAGE: " label in column
// 121. At width 79, where no date and time are shown, it may fill columns 19 to 66, and the label
// starts in column 68.
Field main_field()
{
    if (state().width == 79)
        return {19, 48, kMaxWidth - 50};
    return {36, state().width - 50, kMaxWidth - 50};
}

// Four columns shorter than the main field, because "SUB PAGE: " starts four columns further left
// than "PAGE: ": in 117 instead of 121 at width 132.
Field sub_field()
{
    if (state().width == 79)
        return {19, 44, kMaxWidth - 54};
    return {36, state().width - 54, kMaxWidth - 54};
}

// A page must hold one line, with its spacing, below its headings; a page
// size that cannot is taken as no paging rather than a stop, since page
// sizes come from the user's settings.
int usable_page_size(int page_size)
{
    const State& s = state();
    // With 10 heading lines and spacing 2 a page needs 12 lines: a page size of 12 is kept, 11
    // turns into kNoPaging.
    return page_size < s.heading_size + s.spacing ? trevin::kNoPaging : page_size;
}

// Starts from the asked page size, not the one in use, so that paging given up for long headings
// comes back when shorter ones replace them.
void set_heading_size(int size)
{
    state().heading_size = size;
    state().page_size = usable_page_size(state().asked_page_size);
}

// Replaces a heading: its lines blanked, the heading size adjusted, each
// text placed in its field.
void set_heading(std::span<std::string> target, int& current, std::span<const std::string> lines, int count,
                 const Field& field, std::string_view routine, std::string_view too_many, std::string_view too_long)
{
    check_unit(routine);
    // Blanks the lines past count too, which removes old texts and labels. The sub page label
    // needs this, as it sits on the last line and moves when count changes.
    for (std::string& line : target)
        line.assign(kHeadingLength, ' ');
    if (count < 0 || count > static_cast<int>(target.size()))
        zantip::PRTILL(routine, too_many, count);
    // Takes the old count out before adding the new one, so current must not change earlier: 8
    // lines in all, with 3 of them replaced by 5, give 10.
    set_heading_size(state().heading_size - current + count);
    current = count;
    for (int k = 0; k < count; ++k) {
        // When count exceeds the number of texts given, the remaining heading lines stay blank but
        // are still counted and written.
        const std::string_view text = k < static_cast<int>(lines.size()) ? std::string_view(lines[k]) : "";
        const int length = trimmed_length(text);
        if (length > field.widest)
            zantip::PRTILL(routine, too_long, length);
        // At width 40 the main field's length is -10, hence the lower bound of 0, which leaves the
        // text out.
        const int kept = std::max(0, std::min(length, field.length));
        place(target[static_cast<std::size_t>(k)], field.column, text.substr(0, static_cast<std::size_t>(kept)));
    }
}

// The right-justified number in the six columns width-6 .. width-1.
void place_number(std::string& line, int number) { place(line, state().width - 6, fortran::I(6, number)); }

// Steps 1 and 2 of a page change; false when the lines still fit.
bool starts_page(int lines)
{
    State& s = state();
    // The comparison is strict: with page size 60 and spacing 1, five lines fit at counter 54 (59)
    // but not at 55 (60).
    if (lines != 0 && static_cast<long>(lines) * s.spacing + s.line_counter < s.page_size)
        return false;
    // The caller must write its headings next and count them, since the new page's count starts
    // from 0 here.
    s.line_counter = 0;
    return true;
}

void write_line_with_paging(std::string& line, bool screen)
{
    State& s = state();
    const int length = static_cast<int>(line.size());
    // The size includes trailing blanks, so a blank line that is longer than the width brings the
    // warning as well.
    if (length > s.width) {
        if (screen) {
            trevin::CHGSCR(5);
            s.line_counter += 5;
            platform::WritePrintWin("** Print WARNING: Next line truncated");
        } else {
            // Makes room for the five warning records below, so that no page change splits them;
            // the counter then rises by the same five.
            trevin::CHGPAG(5);
            s.line_counter += 5;
            write_record("");
            write_record("");
            write_record("");
            write_record("  ***WARNING*** FROM PRINT MODULE. ");
            write_record(" NEXT LINE HAS " + fortran::I(4, length) + " CHARACTERS - TRUNCATED TO" +
                         fortran::I(4, s.width));
        }
    }
    // Tested before the line goes out, so a full page is left only when another line arrives.
    if (s.line_counter >= s.page_size) {
        if (screen)
            trevin::CHGSCR(0);
        else
            trevin::CHGPAG(0);
    }
    s.line_counter += 1;
    const std::size_t shown = std::min(static_cast<std::size_t>(length), written_width());
    if (screen)
        write_window(std::string_view(line).substr(0, static_cast<std::size_t>(std::clamp(s.width, 0, length))));
    else
        write_text(line, shown);
    // Follows the write, so the caller gets back a blank line of unchanged size, ready to be
    // filled again.
    if (s.clear_after_write != 0)
        line.assign(line.size(), ' ');
    // Spacing 3 adds two blank lines. They are counted but start no page themselves, so the
    // counter may pass the page size; the next line then starts the page.
    for (int k = 1; k < s.spacing; ++k) {
        s.line_counter += 1;
        if (screen)
            platform::WritePrintWin(" ");
        else
            write_record(" ");
    }
}

}  // namespace

void trevin::INIPRT()
{
    // Drops the headings, page numbers and INIPAG settings too, and sets the counter so that the
    // next write starts a page.
    state() = State{};
    State& s = state();
    s.unit = 6;

    std::int32_t value = 0;
    int status = 0;
    jurvak::ARGINT("PRINT-PAGESIZE", value, status);
    // No call of usable_page_size is needed: after the reset there are no headings and the spacing
    // is 1, so a page size of 1 already holds a line.
    if (status == 0)
        s.asked_page_size = s.page_size = value < 1 ? kNoPaging : value;
    std::string mark(20, ' ');
    jurvak::ARGTXT("PRINT-FORMFEED", mark, status);
    if (status == 0) {
        wimpel::TXTADJ(mark, "Upper");
        const std::string_view word = std::string_view(mark).substr(0, static_cast<std::size_t>(trimmed_length(mark)));
        // A word other than these two leaves the form feed that the reset has set.
        if (word == "FORTRAN")
            s.page_mark = '1';
        else if (word == "ASCII")
            s.page_mark = kFormFeed;
    }
}

void trevin::INIPAG(int page_size, int width, int spacing, int clear)
{
    check_unit("INIPAG");
    State& s = state();
    if (width > kMaxWidth)
        zantip::PRTILL("INIPAG", "TOO MANY CHARACTERS PER LINE", width);
    if (spacing < 1)
        zantip::PRTILL("INIPAG", "IMPERMISSIBLE NO. OF LINFEEDS", spacing);
    s.width = width;
    s.spacing = spacing;
    s.asked_page_size = page_size;
    // Must follow the new spacing, which usable_page_size reads from the state along with the size
    // of the headings in force.
    s.page_size = usable_page_size(page_size);
    s.clear_after_write = clear;
}

void trevin::INIUNI(int unit)
{
    check_unit("INIUNI");
    if (unit < 1 || unit > 99)
        zantip::PRTILL("INIUNI", "IMPERMISSIBLE FORTRAN UNIT NO.", unit);
    state().unit = unit;
}

void trevin::MAIHDG(std::span<const std::string> lines, int count, int reset)
{
    State& s = state();
    set_heading(s.main, s.main_count, lines, count, main_field(), "MAIHDG", "TOO MANY LINES IN MAIN HEADING",
                "MAIN HEADING LINE TOO LONG");
    // The labels go in after set_heading, which would blank them. They are placed even for count
    // 0, but CHGPAG writes the main lines only when main_count is above 0.
    std::string& first = s.main[0];
    if (s.width != 79) {
        place(first, 1, "DATE: ");
        place(first, 19, "TIME: ");
    }
    place(first, s.width - 11, "PAGE: ");
    // CHGPAG adds 1 before it prints the number, so the next page becomes page 1.
    if (reset != 0)
        s.page = 0;
}

void trevin::SUBHDG(std::span<const std::string> lines, int count, int reset)
{
    State& s = state();
    set_heading(s.sub, s.sub_count, lines, count, sub_field(), "SUBHDG", "TOO MANY LINES IN SUB HEADING",
                "SUB HEADING LINE IS TOO LONG");
    // A count of 0 removes the sub heading; the test keeps the index from becoming -1 then.
    if (count > 0)
        place(s.sub[static_cast<std::size_t>(count - 1)], s.width - 15, "SUB PAGE: ");
    if (reset != 0)
        s.sub_page = 0;
}

void trevin::TABHDG(std::span<const std::string> lines, int count)
{
    State& s = state();
    // Table lines are kept as given and cut to the width when written.
    set_heading(s.table, s.table_count, lines, count, {1, kMaxWidth, kMaxWidth}, "TABHDG",
                "TOO MANY LINES IN TABLE HEADING", "TABLE HEADING LINE TOO LONG");
}

void trevin::CHGPAG(int lines)
{
    check_unit("CHGPAG");
    if (!starts_page(lines))
        return;
    State& s = state();
    // The mark has a record of its own, which line_counter does not include.
    write_record(std::string(1, s.page_mark));
    // Without a main heading the page number stands still.
    if (s.main_count > 0) {
        s.page += 1;
        std::string& first = s.main[0];
        if (s.width != 79) {
            std::string date, time;
            jurvak::DATTXT(date);
            jurvak::TIMTXT(time);
            place(first, 7, date.substr(0, 11));
            place(first, 25, time.substr(0, 8));
        }
        // At width 132 the number takes columns 126 to 131, starting on the blank that ends the
        // label and ending in the last column written. All six columns are replaced, so no digit
        // of the previous number stays.
        place_number(first, s.page);
        for (int k = 0; k < s.main_count; ++k) {
            write_text(s.main[static_cast<std::size_t>(k)], written_width());
            s.line_counter += 1;
        }
    }
    if (s.sub_count > 0) {
        s.sub_page += 1;
        place_number(s.sub[static_cast<std::size_t>(s.sub_count - 1)], s.sub_page);
        for (int k = 0; k < s.sub_count; ++k) {
            write_text(s.sub[static_cast<std::size_t>(k)], written_width());
            s.line_counter += 1;
        }
    }
    for (int k = 0; k < s.table_count; ++k) {
        write_text(s.table[static_cast<std::size_t>(k)], written_width());
        s.line_counter += 1;
    }
}

void trevin::CHGSCR(int lines)
{
    check_unit("CHGSCR");
    if (!starts_page(lines))
        return;
    State& s = state();
    // Up to 132 characters, one more than in the print file, since no leading blank is added for
    // the window.
    const std::size_t shown = static_cast<std::size_t>(std::clamp(s.width, 0, kMaxWidth));
    for (int k = 0; k < s.table_count; ++k) {
        write_window(std::string_view(s.table[static_cast<std::size_t>(k)]).substr(0, shown));
        s.line_counter += 1;
    }
}

void trevin::WRLINE(std::string& line)
{
    check_unit("WRLINE");
    write_line_with_paging(line, false);
}

void trevin::WRSCR(std::string& line)
{
    check_unit("WRSCR");
    write_line_with_paging(line, true);
}

// Gives kNoPaging, not 0, until the first page has been started.
int trevin::CURLIN() { return state().line_counter; }

int trevin::PAGSIZ() { return state().page_size; }

int trevin::table_heading_lines() { return state().table_count; }

void trevin::PRTVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"TREVIN", "TARNO low-level print module", "5.3-03", " ", " ", "27-AUG-2004"}, name,
                         description, version, information, remark, date);
}

// The unit is 0 again afterwards, so INIPRT has to run before the next write.
void trevin::reset_for_tests() { state() = State{}; }
