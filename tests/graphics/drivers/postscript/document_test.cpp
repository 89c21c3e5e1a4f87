// The file's frame: header and prolog per variant, pages, trailer and
// bounding box, the open's answers, and write failures.

#include "tests/graphics/drivers/postscript/fixture.h"

namespace {

using pstest::Options;
using pstest::PostScriptTest;

// Keeps the text up to and including the marker line. The 12 is the length of "%%EndProlog\n" with
// its newline, so the fixture's body_of() starts exactly where this part ends. A file without the
// marker comes back whole, and the comparison then fails with all of it shown.
std::string prolog_of(const std::string& file)
{
    const std::size_t end = file.find("%%EndProlog\n");
    return end == std::string::npos ? file : file.substr(0, end + 12);
}

TEST_F(PostScriptTest, PrologMatchesEachVariantByteForByte)
{
    struct Case {
        const char* expected;
        Options options;
    };
    Options colour_landscape;
    colour_landscape.no_showpage = 1;
    colour_landscape.colour = 1;
    colour_landscape.paper = 0;
    colour_landscape.pixels = 100;
    const Case cases[] = {{"prolog_grey.ps", Options{}}, {"prolog_colour_landscape.ps", colour_landscape}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string file = write(c.options, [](kirotest::PictureCode&) {});
        EXPECT_EQ(prolog_of(file), read(std::filesystem::path(QUBRIX_PS_EXPECTED) / c.expected));
        // The search covers the whole file, page and trailer included, not only the prolog
        // compared above.
        EXPECT_EQ(file.find('\r'), std::string::npos);
    }
}

TEST_F(PostScriptTest, AnEmptyPageHasAValidBoundingBox)
{
    // With no ink to measure, the box is the printable area itself: the upper corner is margin
    // plus size, 20 + 555 = 575 and 25 + 791 = 816.
    const std::string file = write(Options{}, [](kirotest::PictureCode&) {});
    // A4 portrait: 555 x 791 points inside margins of 20 and 25; the set-up
    // asks for the sheet and passes over a device that has none of its size.
    EXPECT_EQ(file.substr(file.find("%%EndProlog\n") + 12),
              "%%BeginSetup\n[{\n%%BeginFeature: *PageSize A4\n<</PageSize [595 842]>> setpagedevice\n"
              "%%EndFeature\n} stopped cleartomark\n%%EndSetup\n"
              "%%Page: ? 1\nPgSta\n0 SlC 0 SlJ 2.613 SmL\nPgEnd\n%%Trailer\nKr$End Kr$Ps restore\n"
              "%%BoundingBox: 20 25 575 816\n%%Pages: 1\n");
}

// The page sizes the picture module gives, in whole millimetres: the sheet
// named and asked for, and the printable area inside the margins.
TEST_F(PostScriptTest, EachPageSizeNamesItsSheetAndSizesItsArea)
{
    struct Case {
        int width_mm, height_mm, paper;
        const char* media;
        const char* page_size;
        const char* box;  // of an empty page, which follows the area's size
    };
    // The sheet's size is rounded to whole points, the area cut down to them. A3's 297 mm are
    // 841.89 points: the sheet says 842, while 841.89 - 40 gives 801 and a right edge of 821.
    // Letter goes by its exact size: 279 mm alone would put the top at 765, but 792 - 50 + 25 is
    // 767. Landscape rows swap the millimetres and still expect the upright sheet and box.
    const Case cases[] = {
        // clang-format off
        {210, 297, 1, "A4 595 842", "[595 842]", "20 25 575 816"},
        {297, 210, 0, "A4 595 842", "[595 842]", "20 25 575 816"},
        {420, 297, 0, "A3 842 1191", "[842 1191]", "20 25 821 1165"},
        {148, 210, 1, "A5 420 595", "[420 595]", "20 25 399 570"},
        {840, 1188, 1, "A0 2381 3368", "[2381 3368]", "20 25 2361 3342"},
        // US Letter, 8.5 x 11 inches, given as the nearest whole millimetres
        {216, 279, 1, "Letter 612 792", "[612 792]", "20 25 592 767"},
        {279, 216, 0, "Letter 612 792", "[612 792]", "20 25 592 767"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width_mm << " x " << c.height_mm);
        Options o;
        o.paper = c.paper;
        o.width_mm = c.width_mm;
        o.height_mm = c.height_mm;
        const std::string file = write(o, [](kirotest::PictureCode&) {});
        EXPECT_NE(file.find("%%DocumentMedia: " + std::string(c.media) + " 0 () ()\n"), std::string::npos);
        EXPECT_NE(file.find("<</PageSize " + std::string(c.page_size) + ">> setpagedevice\n"), std::string::npos);
        EXPECT_NE(file.find("%%BoundingBox: " + std::string(c.box) + "\n"), std::string::npos)
            << file.substr(file.find("%%Trailer"));
    }
}

TEST_F(PostScriptTest, PagesAreCountedAndTheBoxFollowsTheInk)
{
    struct Case {
        int paper;
        const char* box;
    };
    // A line from (0.25, 0.5) to (0.75, 0.5) of the 2312-dot square.
    const Case cases[] = {{1, "%%BoundingBox: 158 302 437 303"}, {0, "%%BoundingBox: 297 400 298 679"}};
    // A dot is 72/300 = 0.24 points. In portrait the line starts at 20 + 578 * 0.24 = 158.72 and
    // ends at 20 + 1734 * 0.24 = 436.16, at height 25 + 1156 * 0.24 = 302.44. Lower edges round
    // down and upper edges up, which gives 158 302 437 303. Landscape turns the line upright, at x
    // = 297.44.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        Options o;
        o.paper = c.paper;
        const std::string file = write(o, [](kirotest::PictureCode& pc) {
            pstest::begin_segment(pc);
            pstest::move(pc, 0.25f, 0.5f);
            pstest::draw(pc, 0.75f, 0.5f);
            pstest::end_segment(pc);
            // Two page changes after the line leave pages 2 and 3 empty. They must still be
            // counted, yet must not widen the box to the full area that a document without ink
            // gets.
            pc.sub(8, 4, 0);
            pc.sub(8, 4, 0);
        });
        EXPECT_NE(file.find("\n%%Page: ? 3\nPgSta\n"), std::string::npos);
        EXPECT_NE(file.find(std::string(c.box) + "\n%%Pages: 3\n"), std::string::npos)
            << file.substr(file.find("%%Trailer"));
        const std::string body = body_of(file);
        std::size_t starts = 0, ends = 0;
        for (std::size_t at = body.find("PgSta"); at != std::string::npos; at = body.find("PgSta", at + 1))
            ++starts;
        for (std::size_t at = body.find("PgEnd"); at != std::string::npos; at = body.find("PgEnd", at + 1))
            ++ends;
        EXPECT_EQ(starts, 3u);
        EXPECT_EQ(ends, 3u);
    }
}

TEST_F(PostScriptTest, OpenAnswersAPlotFileDeviceAndDescribesThePage)
{
    // Opens the driver directly instead of through write(), because the answers are read from the
    // driver block while the device is still open. The test therefore owns the descriptor and
    // closes it itself.
    const std::string file = folder / "describe.ps";
    const int fd = kiro::OpenWrite(file);
    kirotest::PictureCode pc(kirops::DRV090);
    const std::array<std::int32_t, 4> options = {fd, 0, 1, 1};
    EXPECT_EQ(pc.open(90, 0, options), 0);
    pc.control(16, '@', {0, 0, 90 * 256 + 2, 0, 0, 0, fd, 0, 1, 1});
    kiro::DriverBlock& block = kiro::DRVBLK();
    EXPECT_EQ(block.param(4), kiro::kKindPlotFile);
    EXPECT_EQ(block.param(5), static_cast<std::int32_t>(kiro::kCapKeepsFrame | kiro::kCapKeepsColour))
        << "keeps its window, viewport and colour index";
    EXPECT_EQ(block.param(6), 683);
    pc.control(4, 'A', {24, 1, 6, 81});
    EXPECT_EQ(block.int_word(13), 33);
    EXPECT_EQ(block.int_word(17), 0) << "a colour device";
    EXPECT_EQ(block.int_word(18), 255);
    EXPECT_FLOAT_EQ(block.real_word(81), 1.0f);
    EXPECT_FLOAT_EQ(block.real_word(82), 791.0f / 555.0f);
    // The side of the square in metres: 555 points at 300 dots per inch hold 2312 whole dots, and
    // 2312 / 300 inches are about 0.196 m.
    EXPECT_FLOAT_EQ(block.real_word(84), 2312.0f / 300.0f * 0.0254f);
    EXPECT_FLOAT_EQ(block.real_word(85), 2.0f / 2312.1f);
    kiro::CloseFd(fd);
}

TEST_F(PostScriptTest, AFailedWriteReachesTheKernel)
{
    // On Linux this device opens normally and fails each write as if the disk were full, so the
    // error can only come from the driver's own output.
    const int fd = kiro::OpenWrite("/dev/full");
    ASSERT_GE(fd, 0);
    kirotest::PictureCode pc(kirops::DRV090);
    const std::array<std::int32_t, 1> options = {fd};
    EXPECT_EQ(pc.open(90, 0, options), 233) << "the prolog could not be written";
    // The failure is not forgotten after the open: a plain move sent later answers with an error
    // too.
    EXPECT_EQ(pc.reals(5, 1, {0.5f, 0.5f, 0.0f}), 38);
    kiro::CloseFd(fd);
}

TEST_F(PostScriptTest, ToolsSetCapJoinAndMiterForLaterPages)
{
    const std::string file = write(Options{}, [](kirotest::PictureCode& pc) {
        kiro::DriverBlock& block = kiro::DRVBLK();
        // The driver reads a tool's values from the block, so they must be stored before the
        // control call that names the tool.
        block.set_int(1, 1);
        pc.control(5, 'I', {2335, 1, 1, 0, 81});
        block.set_int(1, 7);  // limited to 2
        block.set_real(81, 4.0f);
        pc.control(5, 'I', {2336, 1, 1, 1, 81});
        pc.sub(8, 4, 0);
    });
    const std::string body = body_of(file);
    EXPECT_NE(body.find("1 SlC\n2 SlJ\n4 SmL\n"), std::string::npos) << body;
    // Page 2 opens with the chosen values in place of the 0, 0 and 2.613 that an untouched
    // document writes, so a setting outlives the page on which it was made.
    EXPECT_NE(body.find("%%Page: ? 2\nPgSta\n1 SlC 2 SlJ 4 SmL\n"), std::string::npos) << body;
}

}  // namespace
