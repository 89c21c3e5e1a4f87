/*
 * Prints the program banner to a file through a numbered output unit, reads the file back and
 * checks characters by line and column. The fixture points the configuration at a temporary
 * directory and resets shared state before and after each of its tests, so that changes to the
 * configuration do not carry over. The last test calls the block-letter routine directly, without
 * the fixture. Expectations are absolute positions, so a change of layout has to be carried
 * through to them.
 */
#include "foundation/utility/jurvak.h"

#include "platform/units.h"
#include "tests/support/files.h"
#include "tests/support/resets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using support::ScopedEnv;
using support::TempDir;

namespace {

constexpr int kUnit = 33;

class BannerTest : public testing::Test {
protected:
    // The members are set up before this body runs, so the reset happens when TARNO_CONFIG already
    // names the file in the temporary directory.
    BannerTest() : config_("TARNO_CONFIG", (dir_ / "tarno.cfg").c_str()) { support::reset_foundation(); }
    ~BannerTest() override { support::reset_foundation(); }

    // The banner's records for a description, remark and size word.
    std::vector<std::string> banner(const std::string& size, const std::string& description = "ASSEMBLIES",
                                    const std::string& remark = "")
    {
        const std::string path = dir_ / "banner.lis";
        platform::OpenRequest request;
        request.path = path;
        request.disposition = platform::Disposition::New;
        EXPECT_EQ(platform::open_unit(kUnit, request), 0);
        jurvak::PRTBAN(kUnit, "QUBRIX    ", description, "3.2-01", "1.1", remark, "15-JAN-2026", size);
        // Closing comes before reading so that the records are in the file, and it frees the unit
        // for the next call.
        platform::close_unit(kUnit);
        std::vector<std::string> lines;
        std::istringstream in(support::read_file(path));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The character at (line, column), both from 1; blank beyond the record.
    static char at(const std::vector<std::string>& lines, int line, int column)
    {
        // Records have their trailing blanks removed, so a column past the end has to read as a
        // blank rather than fail.
        if (line < 1 || line > static_cast<int>(lines.size()))
            return ' ';
        const std::string& text = lines[static_cast<std::size_t>(line - 1)];
        return column >= 1 && column <= static_cast<int>(text.size()) ? text[static_cast<std::size_t>(column - 1)] : ' ';
    }

    static std::string text_at(const std::vector<std::string>& lines, int line, int column, std::size_t length)
    {
        std::string text;
        for (std::size_t k = 0; k < length; ++k)
            text += at(lines, line, column + static_cast<int>(k));
        return text;
    }

    // The frame: full rows at top and bottom, marks at left and right.
    static void expect_frame(const std::vector<std::string>& lines, int top, int bottom, int left, int right)
    {
        for (int column = left; column <= right; ++column) {
            EXPECT_EQ(at(lines, top, column), '*') << "top, column " << column;
            EXPECT_EQ(at(lines, bottom, column), '*') << "bottom, column " << column;
        }
        for (int line = top; line <= bottom; ++line) {
            EXPECT_EQ(at(lines, line, left), '*') << "left, line " << line;
            EXPECT_EQ(at(lines, line, right), '*') << "right, line " << line;
            // The columns next to the frame must be blank, or a frame that is too wide would pass.
            EXPECT_EQ(at(lines, line, left - 1), ' ') << "outside left, line " << line;
            EXPECT_EQ(at(lines, line, right + 1), ' ') << "outside right, line " << line;
        }
    }

    // This has to be declared before config_, whose initializer uses its path.
    TempDir dir_;
    ScopedEnv config_;
};

}  // namespace

TEST_F(BannerTest, ShortLayoutCentresTheNameInAFrameThatGrowsWithTheDescription)
{
    struct Case {
        std::string description;
        int left, right;
    };
    // A description starts in column 40 less half its length: ASSEMBLIES fills 35 to 44 and the
    // smaller frame holds it, while 30 characters fill 25 to 54 and push the frame out to 20 and
    // 60.
    const Case cases[] = {
        {"ASSEMBLIES", 29, 50},
        {std::string(30, 'D'), 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::vector<std::string> lines = banner("SHORT", c.description);
        EXPECT_EQ(at(lines, 1, 1), ' ');
        EXPECT_EQ(text_at(lines, 18, 34, 12), "Q U B R I X ");
        EXPECT_EQ(text_at(lines, 20, 40 - static_cast<int>(c.description.size()) / 2, c.description.size()),
                  c.description);
        expect_frame(lines, 16, 22, c.left, c.right);
        EXPECT_EQ(text_at(lines, 26, 3, 15), "Program id   : ");
        EXPECT_EQ(text_at(lines, 26, 18, 6), "3.2-01");
        EXPECT_EQ(text_at(lines, 26, 43, 19), "Computer         : ");
        EXPECT_EQ(text_at(lines, 27, 3, 26), "Release date : 15-JAN-2026");
        EXPECT_EQ(text_at(lines, 30, 43, 19), "Installation     : ");
        ASSERT_EQ(lines.size(), 34u);  // two lines after the block, then two more
        for (const std::string& line : lines) {
            EXPECT_GE(line.size(), 1u);
            EXPECT_LE(line.size(), 79u);
            // A blank line is a single blank, not an empty record; other lines end in a printed
            // character.
            EXPECT_TRUE(line == " " || line.back() != ' ');
        }
        // The family name in large letters, lines 4 to 13 from column 7.
        EXPECT_EQ(at(lines, 4, 7), '*');
    }
}

TEST_F(BannerTest, NarrowSmallLayoutEjectsAndSpacesTheTitleLines)
{
    const std::vector<std::string> lines = banner("NARROW/SMALL");
    // A 1 in the first record is the Fortran carriage control for a new page; the short layout has
    // a blank there.
    EXPECT_EQ(lines[0], "1");
    // The family name has two blanks between letters and the program name one: 13 characters from
    // column 33 and 11 from 34 share the middle column 39.
    EXPECT_EQ(text_at(lines, 6, 33, 13), "T  A  R  N  O");
    EXPECT_EQ(text_at(lines, 9, 34, 11), "Q U B R I X");
    EXPECT_EQ(text_at(lines, 12, 35, 10), "ASSEMBLIES");
    expect_frame(lines, 3, 15, 28, 51);
    // N = 15 + 4, M = N + 4.
    EXPECT_EQ(text_at(lines, 23, 3, 15), "Program id   : ");
}

TEST_F(BannerTest, LongLayoutDrawsTheNameInBlockLettersInsideADoubleFrame)
{
    const std::vector<std::string> lines = banner("LONG");
    EXPECT_EQ(lines[0], "1");
    // QUBRIX is 6 glyphs of 7 columns with 2 between: 52 columns from 39.
    int first = 999, last = 0;
    for (int line = 24; line <= 30; ++line) {
        for (int column = 1; column <= 131; ++column) {
            // Columns 35 to 95 leave out the frame's bars at 32, 33, 97 and 98.
            if (at(lines, line, column) == '*' && column > 34 && column < 96) {
                first = std::min(first, column);
                last = std::max(last, column);
            }
        }
    }
    // Had the scan found no mark, these would still be 999 and 0 and fail.
    EXPECT_EQ(first, 39);
    EXPECT_EQ(last, 90);
    for (int line : {20, 21, 36, 37})
        EXPECT_EQ(text_at(lines, line, 32, 67), std::string(67, '*')) << "line " << line;
    for (int line = 22; line <= 35; ++line)
        for (int column : {32, 33, 97, 98})
            EXPECT_EQ(at(lines, line, column), '*') << "line " << line << ", column " << column;
    EXPECT_EQ(text_at(lines, 33, 60, 10), "ASSEMBLIES");
    // N = 40, M = N + 4, c1 = 16, c2 = 80.
    EXPECT_EQ(text_at(lines, 44, 16, 15), "Program id   : ");
    EXPECT_EQ(text_at(lines, 44, 80, 19), "Computer         : ");
}

TEST_F(BannerTest, RemarkAndLongDescriptionAddLines)
{
    std::string description(80, 'A');
    description += "SECOND LINE";
    std::string remark(50, 'R');
    remark += "TAIL";
    const std::vector<std::string> lines = banner("SHORT", description, remark);
    // An 80-character description starts in column 1 and gets no frame.
    EXPECT_EQ(text_at(lines, 20, 1, 80).substr(0, 79), std::string(79, 'A'));
    // The frame round a short description has its top left corner here.
    EXPECT_EQ(at(lines, 16, 29), ' ');
    // Its characters 81 to 100 go to line N = 24, centred on column 40.
    EXPECT_EQ(text_at(lines, 24, 35, 11), "SECOND LINE");
    // M = 26 + 2; the notes at M + 6 and their two pieces below.
    EXPECT_EQ(text_at(lines, 28, 3, 15), "Program id   : ");
    EXPECT_EQ(text_at(lines, 34, 3, 40), "Special notes for this program version :");
    EXPECT_EQ(text_at(lines, 35, 6, 50), std::string(50, 'R'));
    EXPECT_EQ(text_at(lines, 36, 6, 4), "TAIL");
    EXPECT_EQ(lines.size(), 40u);
}

TEST_F(BannerTest, NoneWritesNothingAndUnknownWordsGiveTheShortLayoutInteractively)
{
    EXPECT_TRUE(banner("NONE").empty());
    // A shortened NARROW is not accepted as a size word.
    const std::vector<std::string> lines = banner("NARRO");
    EXPECT_EQ(at(lines, 1, 1), ' ');
    EXPECT_EQ(text_at(lines, 18, 34, 11), "Q U B R I X");
}

TEST_F(BannerTest, SizeWordsInABlankPaddedTextKeepTheirMeaning)
{
    // The size word comes as a text of 5 characters, so "LONG" arrives as "LONG ".
    EXPECT_TRUE(banner("NONE ").empty());
    const std::vector<std::string> lines = banner("LONG ");
    // The test has to stop here on an empty banner, because lines[0] would not exist.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(text_at(lines, 20, 32, 67), std::string(67, '*'));
}

TEST_F(BannerTest, UnknownWordsGiveTheLongLayoutInBatch)
{
    jurvak::reset_qualifiers_for_tests();
    const std::string argv[] = {"qubrix", "/RUN-MODE=BATCH"};
    jurvak::ParseArgs("QUBRIX", argv);
    const std::vector<std::string> lines = banner("SMALL");
    // The qualifier has to stay until the banner is printed and must be gone before the next test.
    jurvak::reset_qualifiers_for_tests();
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(text_at(lines, 20, 32, 67), std::string(67, '*'));
}

TEST_F(BannerTest, UpperCaseInstallationsGetAnUpperCaseBanner)
{
    support::write_file(dir_ / "tarno.cfg", "LETTER-CASE UPPER\n");
    // The fixture's reset came before the file was written, so the configuration is reset again to
    // have it read.
    jurvak::reset_configuration_for_tests();
    const std::vector<std::string> lines = banner("SHORT");
    EXPECT_EQ(text_at(lines, 26, 3, 15), "PROGRAM ID   : ");
}

TEST(BlktxtTest, SkipsCharactersWithoutGlyphsAndStopsAtTheRowEnd)
{
    // Old content in the rows shows that BLKTXT also blanks the columns it does not draw on.
    std::vector<std::string> rows(7, std::string(20, 'x'));
    int width = -1;
    jurvak::BLKTXT("q-1", "#", rows, width);
    EXPECT_EQ(width, 14);  // Q, two blanks, the 5 columns of 1
    EXPECT_EQ(rows[6], " #### #  #####      ");
    EXPECT_EQ(rows[0].substr(9), "  #        ");

    // Two letters take 7 + 2 + 7 = 16 columns, and a letter that does not fit is left out whole.
    jurvak::BLKTXT("QQQ", "*", rows, width);
    EXPECT_EQ(width, 16);  // the third Q would end in column 25
    EXPECT_EQ(rows[3].substr(16), "    ");

    jurvak::BLKTXT("   ", "*", rows, width);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(rows[0], std::string(20, ' '));
}
