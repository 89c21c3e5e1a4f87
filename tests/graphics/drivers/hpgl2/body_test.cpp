// Drawings: polylines in PE form, attributes, markers, arcs, polygons and
// their fills, raster patterns, labels and the pass-through control.

#include "tests/graphics/drivers/hpgl2/fixture.h"

namespace {

using hp2test::begin_segment;
using hp2test::draw;
using hp2test::end_segment;
using hp2test::Hpgl2Test;
using hp2test::move;
using hp2test::Options;

// A window in plotter units on the default paper, so points are exact.
void units(kirotest::PictureCode& pc) { pc.reals(4, 11, {7800.0f, 3900.0f, 7800.0f, 3900.0f, 1.0f, 0.0f}); }

// The drawing of one segment in plotter units, without the page end.
std::string segment_of(const std::string& file)
{
    const std::string drawing = Hpgl2Test::drawing_of(file);
    // The last "PU;" ends the segment, so the polylines before it are kept and the page end after
    // it is dropped.
    const std::size_t end = drawing.rfind("PU;");
    return end == std::string::npos ? drawing.substr(0, drawing.find(';')) : drawing.substr(0, end + 3);
}

TEST_F(Hpgl2Test, PolylinesStartAbsoluteAndGoOnRelative)
{
    const std::string body = segment_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        units(pc);
        move(pc, 1000, 1000);
        draw(pc, 1100, 1000);
        move(pc, 1200, 997);  // a move by (100, -3) with PE open
        draw(pc, 1200, 1100);
        draw(pc, 1200, 1100);  // no movement writes nothing
        end_segment(pc);
    }));
    // Each pair after PE7 is a step: "Ge_" is (100, 0), "<" makes the next step, "Gef" or (100,
    // -3), a pen-up one, "__" puts the pen down there, and "_Me" is (0, 103), from 997 to 1100.
    EXPECT_EQ(body, "SP1LTPW.2PA1000,1000PE7Ge_<Gef___Me;PU;");
}

// The stroke is the same in each case, so the commands before PA tell the cases apart. Attributes
// wait for the first stroke: the wider pen gives PW.6 with no PW.2 before it.
TEST_F(Hpgl2Test, AttributesAreWrittenOnlyWhenTheyChange)
{
    struct Case {
        const char* what;
        std::function<void(kirotest::PictureCode&)> set;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"the same pen twice", [](kirotest::PictureCode& pc) { pc.ints(11, 0, {1}); pc.ints(11, 0, {1}); },
         "SP1LTPW.2PA1000,1000PE7Ge_;PU;"},
        {"a pen beyond the highest", [](kirotest::PictureCode& pc) { pc.ints(11, 0, {9}); },
         "SP1LTPW.2PA1000,1000PE7Ge_;PU;"},
        {"a wider pen", [](kirotest::PictureCode& pc) { pc.sub(12, 2, 30); }, "SP1LTPW.6PA1000,1000PE7Ge_;PU;"},
        {"a pen wider than 5 mm", [](kirotest::PictureCode& pc) { pc.sub(12, 2, 990); },
         "SP1LTPW5.0PA1000,1000PE7Ge_;PU;"},
        {"dashes by scale", [](kirotest::PictureCode& pc) { pc.sub(8, 1, 5); },
         "SP1LT5,5.0,1PW.2PA1000,1000PE7Ge_;PU;"},
        {"dashes scaled twice", [](kirotest::PictureCode& pc) { pc.sub(12, 3, 20); pc.sub(8, 1, 4); },
         "SP1LT2,10.0,1PW.2PA1000,1000PE7Ge_;PU;"},
        {"dots of a given length", [](kirotest::PictureCode& pc) { pc.sub(8, 1, 33); },
         "SP1LA1,4LT1,1.5,0PW.36PA1000,1000PE7Ge_;PU;"},
        {"an adaptive pattern", [](kirotest::PictureCode& pc) { pc.sub(8, 1, 108); },
         "SP1LT-6,10.0,1PW.2PA1000,1000PE7Ge_;PU;"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's guard works once per test, not per case, so the loop resets the driver to
        // keep one case from leaning on the state of another.
        kirohp2::reset_for_tests();
        const std::string body = segment_of(write(Options{}, [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            units(pc);
            c.set(pc);
            move(pc, 1000, 1000);
            draw(pc, 1100, 1000);
            end_segment(pc);
        }));
        EXPECT_EQ(body, c.expected);
    }
}

TEST_F(Hpgl2Test, DottedLinesAreDotsWithRoundEndsUntilSolidAgain)
{
    const std::string body = segment_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        units(pc);
        pc.sub(8, 1, 2);
        move(pc, 1000, 1000);
        draw(pc, 1100, 1000);
        draw(pc, 1200, 1000);
        pc.sub(8, 1, 1);
        draw(pc, 1200, 1100);
        end_segment(pc);
    }));
    // "<Ge_" goes from (1100, 1000) to (1200, 1000) with the pen up, and "__" is a stroke of no
    // length, which the round ends of LA1,4 turn into a dot. The ";" closes PE before LA and LT
    // without parameters bring back the plain solid line.
    EXPECT_EQ(body, "SP1LA1,4LTPW.36PA1100,1000PE7<Ge___;LALTPW.2PE7_Ge;PU;");
}

TEST_F(Hpgl2Test, MarkersAreStrokesAroundThePoint)
{
    const std::string body = segment_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        units(pc);
        move(pc, 1000, 1000);
        pc.sub(8, 0, 3);       // a plus of the default 80 units
        draw(pc, 1100, 1000);  // the line starts at the marker's point
        end_segment(pc);
    }));
    // The plus is two strokes of 80 about (1000, 1000): "_?d" goes up from (1000, 960), "<PaPa"
    // moves by (-40, -40) to (960, 1000), and "?d_" goes right. "<Pa_" then returns to the centre,
    // where the line starts.
    EXPECT_EQ(body, "SP1LTPW.2PA1000,960PE7_?d<PaPa__?d_<Pa___Ge_;PU;");
}

TEST_F(Hpgl2Test, ArcsGoThroughTheCentreWithTheirSweep)
{
    for (const int value : {0, 1}) {
        SCOPED_TRACE(value);
        kirohp2::reset_for_tests();
        const std::string body = drawing_of(write(Options{}, [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            units(pc);
            move(pc, 1000, 1000);
            // Start and end lie on opposite sides of the centre (2000, 1000), so both ways round
            // are half circles and only the value decides the sign of the sweep.
            pc.reals(5, 5, {3000, 1000, 0});
            pc.reals(5, 9, {2000, 1000, 0});
            pc.sub(8, 8, static_cast<std::uint32_t>(value));
        }));
        EXPECT_EQ(body.substr(0, body.find(';', body.find("AA")) + 1),
                  std::string("SP1LTPW.2PA1000,1000PDAA2000,1000,") + (value == 0 ? "180.0" : "-180.0") + ",5.0;");
    }
}

// The outline goes out and back, "Ge_" and "He_" being (100, 0) and (-100, 0). With a fill it
// stands between PM and PM2FP; without one it is an ordinary polyline.
TEST_F(Hpgl2Test, PolygonsAreFilledByStyleAndColourMode)
{
    struct Case {
        const char* what;
        int mode;
        int style;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"a pattern fill takes a pen and a shading", 1, 140,
         "SP2LTPW.2FT10,60PA1000,1000PMPE7Ge_He_;PM2FPPU;"},
        {"the same without enough patterns is no fill", 0, 140, "SP1LTPW.2PA1000,1000PE7Ge_He_;PU;"},
        {"solid in colour", 1, 1, "SP1LTPW.2FT1PA1000,1000PMPE7Ge_He_;PM2FPPU;"},
        {"grey by the colour's shading", 0, 1, "SP1LTPW.2FT10,100PA1000,1000PMPE7Ge_He_;PM2FPPU;"},
        {"a raster pattern", 0, 5, "SP1LTPW.2FT11,3PA1000,1000PMPE7Ge_He_;PM2FPPU;"},
        {"8 pens fill nothing", 2, 1, "SP1LTPW.2PA1000,1000PE7Ge_He_;PU;"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kirohp2::reset_for_tests();
        const std::string body = segment_of(write(Options{.mode = c.mode}, [&](kirotest::PictureCode& pc) {
            begin_segment(pc);
            units(pc);
            pc.sub(8, 11, static_cast<std::uint32_t>(c.style));
            move(pc, 1000, 1000);
            draw(pc, 1100, 1000);
            draw(pc, 1000, 1000);
            // Style 0 ends the area, and for a filled one this writes PM2FP, so the outline has to
            // be complete by now.
            pc.sub(8, 11, 0);
            end_segment(pc);
        }));
        EXPECT_EQ(body, c.expected);
    }
}

TEST_F(Hpgl2Test, ColourDefinitionsArePensOrShadings)
{
    const std::string colour = write(Options{.mode = 1}, [](kirotest::PictureCode& pc) {
        pc.ints(11, 1, {8, 10, 20, 30, 40, 50, 60});
    });
    // The whole file is searched, since drawing_of would skip these PC commands along with the
    // default palette. One call defines consecutive pens: 8 and then 9.
    EXPECT_NE(colour.find("PC7,255,255,0PC8,10,20,30PC9,40,50,60PA0,0;"), std::string::npos) << colour;
    const std::string grey = segment_of(write(
        Options{},
        [](kirotest::PictureCode& pc) {
            pc.ints(11, 1, {8, 10, 20, 30});
            pc.ints(11, 1, {300, 0, 0, 0});  // beyond the table: nothing
            begin_segment(pc);
            units(pc);
            // Without colour, pen 8 still draws as SP1; its dark colour (10, 20, 30) shows only as
            // the 93 per cent shading of the fill.
            pc.ints(11, 0, {8});
            pc.sub(8, 11, 1);
            move(pc, 1000, 1000);
            draw(pc, 1100, 1000);
            pc.sub(8, 11, 0);
            end_segment(pc);
        },
        "grey.hpg2"));
    EXPECT_EQ(grey, "SP1LTPW.2FT10,93PA1000,1000PMPE7Ge_;PM2FPPU;");
}

TEST_F(Hpgl2Test, RasterPatternsAreWrittenAsPenNumbersAcrossPieces)
{
    const std::string body = drawing_of(write(Options{.mode = 1}, [](kirotest::PictureCode& pc) {
        pc.ints(11, 2, {3, 2, 2, 1, 0, 0, 7});
        // Index 4 becomes RF2, two less, as 3 became RF1. The added 256 keeps the command open, so
        // the next piece adds only its pens 0 and 1 and not the size again. Pen 300 is written as
        // 1.
        pc.ints(11, 2, {4 + 256, 2, 2, 1, 300});  // continued: no ";"
        pc.ints(11, 2, {4, 2, 2, 0, 1});
        pc.ints(11, 2, {11, 1, 1, 1});  // no such pattern
    }));
    EXPECT_EQ(body.substr(0, body.find("PA0,0")), "RF1,2,2,1,0,0,7;RF2,2,2,1,1,0,1;");
}

TEST_F(Hpgl2Test, LabelsCarryTheirFontSizeAndDirectionAndNoControlCharacters)
{
    const std::string body = drawing_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        units(pc);
        move(pc, 1000, 1000);
        // The base line of 1000 units is 2.5 cm for three characters, .833 cm each, and SI takes
        // about two thirds of that, .558. The height .625 is half of the 500 units, 1.25 cm,
        // upwards.
        pc.reals(5, 5, {2000, 1000, 0});
        pc.reals(5, 9, {1000, 1500, 0});
        // The literal is split because "\x07B" would be read as one hexadecimal escape.
        pc.text(1, "A\x07"
                   "B");  // the terminator inside the text
        move(pc, 1000, 2000);
        pc.reals(5, 5, {2000, 2000, 0});
        pc.reals(5, 9, {1000, 2500, 0});
        pc.text(1, "C;\x03");
        end_segment(pc);
    }));
    // The second label has the same length, size and direction, so only its position and text are
    // written. Its ";" may stay, as LB ends at the DT character and not at a semicolon.
    EXPECT_EQ(body.substr(0, body.find("PG;")),
              "SP1LTPW.2PA1000,1000SD1,4,2,1,5,0,6,0,7,48SSSI.558,.625DI127,0ES.045SLLBA B\x07"
              "PA1000,2000LBC; \x07PA0,0;SP");
}

TEST_F(Hpgl2Test, RawCommandsPassThroughAndTheNextPointIsAbsolute)
{
    const std::string body = segment_of(write(Options{}, [](kirotest::PictureCode& pc) {
        begin_segment(pc);
        units(pc);
        move(pc, 1000, 1000);
        draw(pc, 1100, 1000);
        kiro::DriverBlock& block = kiro::DRVBLK();
        // The raw text is handed over one character to an integer word, with the count 3 in the
        // control call.
        block.set_int(1, 'V');
        block.set_int(2, 'S');
        block.set_int(3, '5');
        pc.control(9, 'I', {2324, 3});
        draw(pc, 1200, 1000);
        end_segment(pc);
    }));
    // The open PE is closed before the raw text. A raw command may move the pen, so the driver
    // then lifts it and gives its own point (1100, 1000) again as PA.
    EXPECT_EQ(body, "SP1LTPW.2PA1000,1000PE7Ge_;VS5PUPA1100,1000PE7Ge_;PU;");
}

TEST_F(Hpgl2Test, TheDescriptionFollowsTheColourMode)
{
    struct Case {
        int mode;
        std::array<int, 4> integers16to19;
        int capability_b;
    };
    const Case cases[] = {
        {0, {3, 1, 1, 1}, 1033}, {1, {3, 0, 255, 1}, 1033}, {2, {1, 0, 7, 0}, 1}, {3, {3, 1, 255, 1}, 1033}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        kirohp2::reset_for_tests();
        kirotest::PictureCode pc(kirohp2::DRV093);
        const int fd = kiro::OpenWrite((folder / "description.hpg2").string());
        ASSERT_GE(fd, 0);
        // The file descriptor is the first device option, followed by source, no PCL, paper 1 and
        // the colour mode.
        pc.control(16, '@', {0, 0, 93 * 256 + 2, 0, 0, 0, fd, 0, 1, 1, c.mode});
        kiro::CloseFd(fd);
        kiro::DriverBlock& block = kiro::DRVBLK();
        EXPECT_EQ(block.param(4), 0);
        EXPECT_EQ(block.param(5), 0);
        EXPECT_EQ(block.param(6), c.capability_b);
        pc.control(4, 'A', {24, 1, 6, 81});
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(block.int_word(16 + k), c.integers16to19[static_cast<std::size_t>(k)]) << 16 + k;
        EXPECT_EQ(block.int_word(13), 33);
        EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal), 32160.0f / 22280.0f);
        // A plotter unit is 0.025 mm, so 40000 of them make a metre and the shorter side is 0.557
        // m.
        EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 3), 22280.0f / 40000.0f);
    }
}

}  // namespace
