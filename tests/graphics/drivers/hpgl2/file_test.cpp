// Whole files: number formats, the preamble and page ends by option, write
// failures and what hp2xx makes of the files.

#include "tests/graphics/drivers/hpgl2/fixture.h"

namespace {

using hp2test::begin_segment;
using hp2test::draw;
using hp2test::end_segment;
using hp2test::Hpgl2Test;
using hp2test::move;
using hp2test::Options;

// The value is rounded before zeros are dropped, so 0.9996 gives "1.0" and 0.0004 gives ".0". A
// zero before the point is left out, but one digit after it stays.
TEST(Hpgl2Numbers, RealsKeepThreeDecimalsWithoutTrailingZeros)
{
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.25, ".25"},    {2.0, "2.0"},     {0.36, ".36"},  {5.0, "5.0"},
                          {1.5, "1.5"},     {12.25, "12.25"}, {0.0, ".0"},    {-0.5, "-.5"},
                          {0.1234, ".123"}, {0.9996, "1.0"},  {0.0004, ".0"}, {100.001, "100.001"}};
    for (const Case& c : cases)
        EXPECT_EQ(kirohp2::format_real(c.value), c.text) << c.value;
}

// The magnitude is doubled, a minus adds 1, and the base 32 digits go out lowest first. 100 gives
// 200 = 6 * 32 + 8: "G" is 63 + 8 and "e" is 95 + 6. The last digit counts from 95, which marks
// the end of the number without a separator.
TEST(Hpgl2Numbers, PeCoordinatesAreBase32WithTheSignInTheLowBit)
{
    struct Case {
        long value;
        const char* text;
    };
    const Case cases[] = {{0, "_"},    {1, "a"},  {-1, "b"},     {15, "}"},       {16, "?`"},
                          {100, "Ge"}, {-3, "f"}, {1950, "[Xb"}, {-1950, "\\Xb"}, {-100000, "@IBe"}};
    for (const Case& c : cases)
        EXPECT_EQ(kirohp2::format_pe(c.value), c.text) << c.value;
}

TEST_F(Hpgl2Test, ThePreambleFollowsTheOptions)
{
    struct Case {
        const char* what;
        // Given by position: source, no_pcl, paper, mode, width, height, portrait. Portrait is
        // RO90 in a plain file, but in the wrapper it is the "0o" of the page command.
        Options options;
        std::string start;
    };
    // Kept apart from the literals, because in "\x1bE" the E would count as another hexadecimal
    // digit.
    const std::string esc = "\x1b";
    // clang-format off
    const Case cases[] = {
        {"plain, grey", Options{}, "INTR0AC;DT\x07PA0,0;SPPG;\r\n"},
        {"portrait, 8 pens", Options{0, 1, 0, 2, 0, 0, 1}, "INRO90;IP;NP8;DT\x07"},
        {"256 pens with palette", Options{0, 1, 0, 1, 0, 0, 0},
         "INNP256TR0AC;DT\x07PC0,255,255,255PC1,0,0,0PC2,255,0,0PC3,0,255,0PC4,0,0,255PC5,0,255,255"
         "PC6,255,0,255PC7,255,255,0PA0,0;SPPG;"},
        {"PCL wrapper, landscape", Options{0, 0, 0, 0, 0, 0, 0},
         esc + "E" + esc + "&l26a1o1h0E" + esc + "*p0x0Y" + esc + "*c8121x5710y0T" + esc + "%0BINTR0AC;DT\x07" +
             esc + "%0A" + esc + "E\r\n"},
        {"PCL wrapper, portrait, tray 2, paper by size", Options{3, 0, 0, 0, 100, 50, 1},
         esc + "E" + esc + "&l26a0o2h0E" + esc + "*p0x0Y" + esc + "*c1173x2591y0T" + esc + "%0BINTR0AC;DT\x07"},
        // The page size asked of the printer: US Letter's code, A4's for every other paper.
        {"PCL wrapper, US Letter", Options{0, 0, 0, 0, 279, 216, 1}, esc + "E" + esc + "&l2a0o1h0E"},
        {"PCL wrapper, A4 by size", Options{0, 0, 0, 0, 297, 210, 1}, esc + "E" + esc + "&l26a0o1h0E"},
        {"PCL wrapper, landscape US Letter", Options{0, 0, 0, 0, 279, 216, 0}, esc + "E" + esc + "&l2a1o1h0E"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kirohp2::reset_for_tests();
        const std::string file = write(c.options, [](kirotest::PictureCode&) {});
        EXPECT_EQ(file.substr(0, c.start.size()), c.start) << file;
    }
}

// Coordinates are 0..1 here, so 0.25 is 1950 units. The plain page end steps back by (-3900,
// -1950) to the origin before PG.
TEST_F(Hpgl2Test, PagesEndByValueAndWrapper)
{
    const std::string esc = "\x1b";
    const std::string plain = drawing_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        move(pc, 0.25f, 0.25f);
        draw(pc, 0.5f, 0.25f);
        end_segment(pc);
        pc.sub(8, 4, 1);  // a page within the plot: no pen put away
    }));
    EXPECT_EQ(plain, "SP1LTPW.2PA1950,1950PE7[Xb_;PU;PE7<XRf\\Xb__;PG;\r\n;SPPG;\r\n");
    const std::string pcl = drawing_of(write(
        Options{.no_pcl = 0},
        [](kirotest::PictureCode& pc) {
            begin_segment(pc);
            move(pc, 0.25f, 0.25f);
            draw(pc, 0.5f, 0.25f);
            pc.sub(8, 4, 1);
            begin_segment(pc);  // attributes were forgotten: written again
            draw(pc, 0.5f, 0.5f);
        },
        "pcl.hpg2"));
    // The wrapper ends a page by leaving HP-GL/2 with "%0A", sending a form feed and coming back
    // with "%0B". The position is forgotten too, so the draw that follows only gives an absolute
    // pen-up start. The last page ends with the printer reset instead.
    EXPECT_EQ(pcl, "SP1LTPW.2PA1950,1950PE7[Xb_;" + esc + "%0A\x0c" + esc + "%0B\r\n" + "SP1LTPW.2PUPA3900,3900" + esc +
                       "%0A" + esc + "E\r\n");
}

TEST_F(Hpgl2Test, AFileThatCannotBeWrittenIsReported)
{
    // The fixture's write() expects the open to succeed, so the driver is called directly.
    // /dev/full can be opened but refuses all data, so the error first shows when the driver
    // writes.
    kirotest::PictureCode pc(kirohp2::DRV093);
    const int fd = kiro::OpenWrite("/dev/full");
    ASSERT_GE(fd, 0);
    const std::array<std::int32_t, 3> options = {fd, 0, 1};
    EXPECT_EQ(pc.open(93, 0, options), 233);
    EXPECT_EQ(pc.sub(8, 4, 255), 38);
    kiro::CloseFd(fd);
}

TEST_F(Hpgl2Test, Hp2xxReadsAPlainFile)
{
    if (!have_hp2xx())
        GTEST_SKIP() << "hp2xx is not installed";
    write(Options{.mode = 1}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        pc.ints(11, 0, {2});
        move(pc, 0.1f, 0.1f);
        draw(pc, 0.9f, 0.1f);
        draw(pc, 0.9f, 0.9f);
        pc.sub(12, 2, 30);
        pc.sub(8, 1, 5);
        move(pc, 0.1f, 0.5f);
        draw(pc, 0.4f, 0.8f);
        pc.sub(8, 11, 1);  // a filled triangle
        move(pc, 0.5f, 0.2f);
        draw(pc, 0.7f, 0.2f);
        draw(pc, 0.6f, 0.4f);
        draw(pc, 0.5f, 0.2f);
        pc.sub(8, 11, 0);
        end_segment(pc);
    });
    std::string svg, log;
    ASSERT_EQ(hp2xx(path, svg, log), 0) << log;
    // Only a clean exit and some path in the SVG are asked for; the geometry is not compared.
    EXPECT_NE(svg.find("<svg"), std::string::npos) << svg;
    EXPECT_NE(svg.find("<path"), std::string::npos) << svg;
}

}  // namespace
