/*
 * Drives the print module through its public calls and compares what it writes to a real file, or
 * reports to a recording shell, with records built by hand. The fixture opens a fresh file on one
 * unit, initialises the module and hands it that unit. A test then sets page layout and headings,
 * writes lines and reads the file back through records(), which closes the unit and so comes after
 * the last write. Module, qualifier and clock settings are process-wide state, so they are reset
 * around the tests.
 */
#include "foundation/print/trevin.h"

#include "foundation/messages/zantip.h"
#include "foundation/utility/jurvak.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kUnit = 31;

class PrintTest : public testing::Test {
protected:
    void SetUp() override
    {
        support::reset_foundation();
        auto form = std::make_unique<platform::RecordingShell>(false);
        // Keep a plain pointer before ownership moves to install_shell; reports() reads the
        // recorded events through it.
        shell = form.get();
        platform::install_shell(std::move(form));
        // Makes a stop of the run arrive as a jurvak::ExitRequested exception, which the misuse
        // test catches, rather than ending the test process.
        jurvak::throw_on_exit_for_tests(true);
        // The fixed clock is what lets headings be compared exactly: it prints as 05-MAR-2026 and
        // 09:07:03.
        jurvak::set_time_for_tests(support::local_time(2026, 3, 5, 9, 7, 3));

        std::string pattern = (std::filesystem::temp_directory_path() / "qubrix-print-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer itself, so pattern holds the real directory
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/report.lis";
        platform::OpenRequest request;
        request.path = path;
        request.disposition = platform::Disposition::New;
        ASSERT_EQ(platform::open_unit(kUnit, request), 0);
        trevin::INIPRT();
        trevin::INIUNI(kUnit);
    }
    void TearDown() override
    {
        // gtest calls TearDown even when an assertion in SetUp failed, so this must also work on a
        // half-built fixture.
        support::reset_foundation();
        std::filesystem::remove_all(dir);
    }

    // The records written so far.
    std::vector<std::string> records()
    {
        // Closing first means the records are complete on disk before they are read. The unit
        // stays closed afterwards, so a test calls this once, after its printing.
        platform::close_unit(kUnit);
        // Binary mode keeps control characters such as the form feed as they were written. A file
        // without records gives an empty vector.
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static void write(const std::string& text)
    {
        // WRLINE takes a modifiable string and may blank it, so it gets a copy and the caller's
        // text stays intact.
        std::string line = text;
        trevin::WRLINE(line);
    }

    // A heading line of the given width with texts at their columns (from 1),
    // as written: one blank and the first min(width, 131) characters.
    static std::string heading(int width, std::vector<std::pair<int, std::string>> texts)
    {
        std::string line(132, ' ');
        // Texts are laid down in order and later ones win. "PAGE: " at 121 ends in column 126,
        // where the six-character number starts and overwrites its trailing blank, giving "PAGE:
        // 1" up to column 131.
        for (const auto& [column, text] : texts)
            line.replace(static_cast<std::size_t>(column - 1), text.size(), text);
        return " " + line.substr(0, static_cast<std::size_t>(std::min(width, 131)));
    }

    std::vector<std::string> reports() const
    {
        std::vector<std::string> lines;
        for (const std::string& event : shell->events)
            if (event.starts_with("report "))
                lines.push_back(event.substr(7));
        return lines;
    }

    // Not owned; usable only while the installed shell lives.
    platform::RecordingShell* shell = nullptr;
    std::string dir;
    std::string path;
};

}  // namespace

// No page change is requested here: the first WRLINE starts the page by itself. Date, time and
// page number stand on the first main heading line only, and the sub page number on the sub
// heading line.
TEST_F(PrintTest, FirstLineStartsAPageWithEveryHeadingInItsColumns)
{
    trevin::INIPAG(60, 132, 1, 0);
    const std::vector<std::string> main = {"NODE REPORT", "ALL NODES"};
    const std::vector<std::string> sub = {"SUPERELEMENT 7"};
    const std::vector<std::string> table = {"  NODE        X"};
    trevin::MAIHDG(main, 2, 1);
    trevin::SUBHDG(sub, 1, 1);
    trevin::TABHDG(table, 1);
    write("     1      0.5");

    // clang-format off
    const std::vector<std::string> expected = {
        "\f",
        heading(132, {{1, "DATE: "}, {7, "05-MAR-2026"}, {19, "TIME: "}, {25, "09:07:03"}, {36, "NODE REPORT"},
                      {121, "PAGE: "}, {126, "     1"}}),
        heading(132, {{36, "ALL NODES"}}),
        heading(132, {{36, "SUPERELEMENT 7"}, {117, "SUB PAGE: "}, {126, "     1"}}),
        heading(132, {{1, "  NODE        X"}}),
        "      1      0.5",
    };
    // clang-format on
    EXPECT_EQ(records(), expected);
    // Two main, one sub and one table heading line plus the text make 5; the form feed record is
    // not counted.
    EXPECT_EQ(trevin::CURLIN(), 5);
}

TEST_F(PrintTest, NarrowPagesPlaceTheTextAtColumn19WithoutDateAndTime)
{
    trevin::INIPAG(60, 79, 1, 0);
    const std::vector<std::string> main = {"SCREEN TITLE"};
    trevin::MAIHDG(main, 1, 1);
    trevin::CHGPAG(0);
    const std::vector<std::string> lines = records();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], heading(79, {{19, "SCREEN TITLE"}, {68, "PAGE: "}, {73, "     1"}}));
}

TEST_F(PrintTest, APageHoldsPageSizeLessHeadingLines)
{
    trevin::INIPAG(60, 132, 1, 0);
    const std::vector<std::string> main = {"A", "B", "C"};
    trevin::MAIHDG(main, 3, 1);
    for (int k = 1; k <= 58; ++k)
        write("LINE " + std::to_string(k));
    const std::vector<std::string> lines = records();
    // Mark, 3 headings, 57 lines; mark, 3 headings, line 58.
    ASSERT_EQ(lines.size(), 1u + 3 + 57 + 1 + 3 + 1);
    EXPECT_EQ(lines[61], "\f");
    EXPECT_EQ(lines[60], " LINE 57");
    EXPECT_EQ(lines[65], " LINE 58");
    EXPECT_NE(lines[62].find("PAGE:     2"), std::string::npos);
}

TEST_F(PrintTest, ChgpagWithZeroAlwaysStartsAPageAndOtherCountsOnlyWhenTheyDoNotFit)
{
    trevin::INIPAG(10, 132, 1, 0);
    trevin::CHGPAG(0);
    trevin::CHGPAG(0);
    write("ONE");
    trevin::CHGPAG(8);  // 1 + 8 lines are below the page size of 10
    // 1 + 9 reaches the page size of 10, which is enough to start a new page. The line written
    // before did not add a mark, as a page was already open.
    trevin::CHGPAG(9);
    const std::vector<std::string> expected = {"\f", "\f", " ONE", "\f"};
    EXPECT_EQ(records(), expected);
}

// Headings count against the page size: with two of them a size of 2 leaves no room for text,
// while 3 leaves room for one line.
TEST_F(PrintTest, PageSizesThatCannotHoldALineMeanNoPaging)
{
    const std::vector<std::string> main = {"TITLE", "MORE"};
    for (int size : {0, -4, 2}) {
        SCOPED_TRACE(testing::Message() << "page size " << size);
        trevin::INIPRT();
        trevin::INIUNI(kUnit);
        // Here the headings come before INIPAG, so the size must be judged against headings
        // already set as well as when headings change later.
        trevin::MAIHDG(main, 2, 1);
        trevin::INIPAG(size, 132, 1, 0);
        EXPECT_EQ(trevin::PAGSIZ(), trevin::kNoPaging);
    }
    // A heading that outgrows the page turns paging off as well.
    trevin::INIPRT();
    trevin::INIUNI(kUnit);
    trevin::INIPAG(3, 132, 1, 0);
    trevin::MAIHDG(main, 2, 1);
    EXPECT_EQ(trevin::PAGSIZ(), 3);
    const std::vector<std::string> table = {"T1"};
    // A third heading line fills the page of 3, so the 50 lines below run on after a single page
    // mark.
    trevin::TABHDG(table, 1);
    EXPECT_EQ(trevin::PAGSIZ(), trevin::kNoPaging);
    for (int k = 0; k < 50; ++k)
        write("X");
    const std::vector<std::string> lines = records();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "\f"), 1);
    // The page set is judged again by the headings of the next report.
    trevin::TABHDG({}, 0);
    EXPECT_EQ(trevin::PAGSIZ(), 3);
}

TEST_F(PrintTest, OverlongLineIsWrittenCutAfterFiveWarningRecords)
{
    trevin::INIPAG(60, 131, 1, 0);
    write(std::string(140, 'A'));
    const std::vector<std::string> expected = {
        "\f",
        "",
        "",
        "",
        "  ***WARNING*** FROM PRINT MODULE. ",
        " NEXT LINE HAS  140 CHARACTERS - TRUNCATED TO 131",
        " " + std::string(131, 'A'),
    };
    EXPECT_EQ(records(), expected);
    // Five warning records and the cut line; the warning uses up page space like ordinary output.
    EXPECT_EQ(trevin::CURLIN(), 6);
}

TEST_F(PrintTest, SpacingAddsBlankRecordsAndTheLineIsClearedAfterWriting)
{
    trevin::INIPAG(60, 132, 2, 1);
    std::string line = "FIRST   ";
    trevin::WRLINE(line);
    EXPECT_EQ(line, "        ");  // cleared, length kept
    const std::vector<std::string> expected = {"\f", " FIRST   ", " "};
    EXPECT_EQ(records(), expected);
    // A line feed of 2 gives the text and one blank record after it, and both count.
    EXPECT_EQ(trevin::CURLIN(), 2);
}

// Without a main heading there is no date, time or PAGE field. The records are mark, heading,
// mark, heading, so the last one carries sub page 2.
TEST_F(PrintTest, SubHeadingWithoutMainHeadingCountsOnlySubPages)
{
    trevin::INIPAG(60, 132, 1, 0);
    const std::vector<std::string> sub = {"PART"};
    trevin::SUBHDG(sub, 1, 1);
    trevin::CHGPAG(0);
    trevin::CHGPAG(0);
    const std::vector<std::string> lines = records();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3], heading(132, {{36, "PART"}, {117, "SUB PAGE: "}, {126, "     2"}}));
}

// Two heading lines leave three texts on a page of 5. The 80-character text is one over the width
// of 79, so a warning is reported before its first 79 characters. Trailing blanks of the heading
// do not appear in the reports.
TEST_F(PrintTest, ScreenPagesRepeatOnlyTheTableHeadingInThePrintWindow)
{
    trevin::INIPAG(5, 79, 1, 0);
    const std::vector<std::string> table = {"  NODE      ", "  ----"};
    trevin::TABHDG(table, 2);
    for (const std::string& text : std::vector<std::string>{"1", "2", "3", std::string(80, 'B')}) {
        std::string line = text;
        trevin::WRSCR(line);
    }
    // The warning counts 5 lines, so the cut line starts another page.
    // clang-format off
    const std::vector<std::string> expected = {
        "  NODE", "  ----", "1", "2", "3",
        "  NODE", "  ----", "** Print WARNING: Next line truncated",
        "  NODE", "  ----", std::string(79, 'B'),
    };
    // clang-format on
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(records(), std::vector<std::string>{});  // nothing went to the print file
}

// Each case has to end in a stop with exit code 1. ADD_FAILURE is not fatal, so the remaining
// cases still run if one goes on.
TEST_F(PrintTest, MisuseByTheCallingCodeStopsTheRun)
{
    const std::vector<std::string> six(6, "X");
    const std::vector<std::string> long_line = {std::string(83, 'H')};
    struct Case {
        const char* what;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"six main heading lines", [&] { trevin::MAIHDG(six, 6, 0); }},
        {"six sub heading lines", [&] { trevin::SUBHDG(six, 6, 0); }},
        {"main heading text wider than any page", [&] { trevin::MAIHDG(long_line, 1, 0); }},
        {"width above 132", [] { trevin::INIPAG(60, 133, 1, 0); }},
        {"no line feed", [] { trevin::INIPAG(60, 132, 0, 0); }},
        {"unit 100", [] { trevin::INIUNI(100); }},
        {"not set up",
         [] {
             // This drops the set-up done by the fixture and nothing in the loop repeats it, so
             // the case belongs at the end of the table.
             trevin::reset_for_tests();
             std::string line = "X";
             trevin::WRLINE(line);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::reset_for_tests();  // the stop closed every unit
        zantip::reset_for_tests();
        jurvak::reset_run_state_for_tests();
        // Set again for each case, after the run state has been reset, so that the stop is still
        // thrown.
        jurvak::throw_on_exit_for_tests(true);
        try {
            c.action();
            ADD_FAILURE() << "the run went on";
        } catch (const jurvak::ExitRequested& exit) {
            EXPECT_EQ(exit.code, 1);
        }
    }
}

// The cases without a page size show the default of 60, and an unrecognised form feed name leaves
// the form feed character as mark.
TEST_F(PrintTest, QualifiersSetThePageSizeAndThePageMark)
{
    struct Case {
        const char* qualifiers;
        int page_size;
        const char* mark;
    };
    const Case cases[] = {
        {"/PRINT-PAGESIZE=30", 30, "\f"},
        {"/PRINT-PAGESIZE=0", trevin::kNoPaging, "\f"},
        {"/PRINT-PAGESIZE=-3", trevin::kNoPaging, "\f"},
        {"/PRINT-FORMFEED=fortran", 60, "1"},
        {"/PRINT-FORMFEED=EBCDIC", 60, "\f"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.qualifiers);
        // Clears the previous case's qualifier, so that a page size of 30, for example, cannot
        // carry over into the next one.
        jurvak::reset_qualifiers_for_tests();
        const std::string argv[] = {"qubrix", c.qualifiers};
        jurvak::ParseArgs("QUBRIX", argv);
        // The qualifiers take effect through INIPRT, so it runs again after parsing; the call in
        // SetUp came too early to see them.
        trevin::INIPRT();
        EXPECT_EQ(trevin::PAGSIZ(), c.page_size);
        trevin::INIUNI(kUnit);
        // Writes one page mark per case. They are compared together after the loop, because
        // records() closes the unit.
        trevin::CHGPAG(0);
    }
    jurvak::reset_qualifiers_for_tests();
    const std::vector<std::string> expected = {"\f", "\f", "\f", "1", "\f"};
    EXPECT_EQ(records(), expected);
}

TEST_F(PrintTest, NamesItsVersion)
{
    std::string name, description, version, information, remark, date;
    // Fills six strings by reference; information and remark are not compared.
    trevin::PRTVRS(name, description, version, information, remark, date);
    EXPECT_EQ(name + "|" + description + "|" + version + "|" + date,
              "TREVIN|TARNO low-level print module|5.3-03|27-AUG-2004");
}
