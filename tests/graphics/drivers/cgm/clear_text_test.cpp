// The clear-text encoding: the exact layout of a small metafile, attributes
// written on change, polylines, dots, polygons, markers, text and failures.

#include "tests/graphics/drivers/cgm/fixture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

using cgmtest::body_names;
using cgmtest::CgmTest;
using cgmtest::decode_clear_text;
using cgmtest::draw;
using cgmtest::Element;
using cgmtest::move;
using cgmtest::Options;

// Returns the element of that name with index nth, counted from 0, or null. The count goes down
// only where the name matches.
const Element* find(const std::vector<Element>& elements, const std::string& name, int nth = 0)
{
    for (const Element& e : elements)
        if (e.name == name && nth-- == 0)
            return &e;
    return nullptr;
}

TEST_F(CgmTest, EmptyMetafileMatchesTheExpectedLayout)
{
    const std::string text = write(Options{}, [](kirotest::PictureCode&) {});
    expect_file(text, "empty.cgmt");
}

TEST_F(CgmTest, DrawingMatchesTheExpectedLayout)
{
    const std::string text = write(Options{}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        move(pc, 0.1f, 0.1f);
        draw(pc, 0.5f, 0.1f);
        draw(pc, 0.5f, 0.5f);
        pc.ints(11, 0, {2});
        move(pc, 0.2f, 0.2f);
        pc.sub(8, 0, 3);
        pc.sub(8, 11, 1);
        move(pc, 0.0f, 0.0f);
        draw(pc, 1.0f, 0.0f);
        draw(pc, 1.0f, 1.0f);
        pc.sub(8, 11, 0);
        pc.value(10, 0);
    });
    expect_file(text, "drawing.cgmt");
}

TEST_F(CgmTest, HeaderWidensNumbersAndHonoursTheOptions)
{
    // What one set of options must give; extent_corner is looked at only if extent is true.
    struct Case {
        Options options;
        bool extent;
        std::string extent_corner;
        bool scaling;
        std::string colour0;
    };
    // The first option turns the scaling element on or off. A negative sixth option drops the
    // extent. With 150 and a seventh option of 0, the corner is 1.5 by 1. The last option chooses
    // white or black for colour 0.
    const Case cases[] = {
        {Options{}, true, "(   27.00000,   19.00000)", true, "255,255,255"},
        {Options{1, 4, 0, 0, -30, 20, 0}, false, "", true, "0,  0,  0"},
        {Options{0, 4, 0, 0, 150, 0, 1}, true, "(    1.50000,    1.00000)", false, "255,255,255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.width);
        // Even with a body that draws nothing there is a header and a first picture to check.
        const auto elements = decode_clear_text(write(c.options, [](kirotest::PictureCode&) {}));
        const Element* real = find(elements, "REAL_Prec");
        ASSERT_NE(real, nullptr);
        EXPECT_EQ(real->params[0], "-32767.00000");  // whole, never asterisks
        const Element* extent = find(elements, "VDC_Ext");
        EXPECT_EQ(extent != nullptr, c.extent);
        if (extent != nullptr) {
            EXPECT_EQ(extent->params[1], c.extent_corner);
        }
        EXPECT_EQ(find(elements, "ScaleMode") != nullptr, c.scaling);
        const Element* table = find(elements, "ColrTable");
        ASSERT_NE(table, nullptr);
        // Parameter 0 is the starting index, so the entry for colour 0 is parameter 1.
        EXPECT_EQ(table->params[1], c.colour0);
        EXPECT_EQ(find(elements, "BegPic")->params[0], "\"PICTURE   1\"");
    }
}

TEST_F(CgmTest, AttributesAreWrittenOnlyWhenTheyChange)
{
    const auto elements = decode_clear_text(write(Options{}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        for (int k = 0; k < 2; ++k) {  // the same attributes twice
            move(pc, 0.1f, 0.1f * static_cast<float>(k + 1));
            draw(pc, 0.9f, 0.1f);
        }
        // The width is given in 128ths: 128 is 1.0 and 64 is 0.5.
        pc.sub(8, 2, 128);  // 1.0: no change
        move(pc, 0.1f, 0.5f);
        draw(pc, 0.9f, 0.5f);
        pc.sub(8, 2, 64);  // 0.5
        pc.sub(8, 1, 4);   // kernel type 4 is CGM type 2
        move(pc, 0.1f, 0.6f);
        draw(pc, 0.9f, 0.6f);
        pc.value(10, 0);
    }));
    // The first three lines use the starting values and need no attribute elements. The two
    // changes appear once each, between the third line and the line that uses them.
    const std::vector<std::string> expected = {"Line", "Line", "Line", "LineWidth", "LineType", "Line"};
    EXPECT_EQ(body_names(elements), expected);
    EXPECT_EQ(find(elements, "LineWidth")->params[0], "0.50000");
    EXPECT_EQ(find(elements, "LineType")->params[0], "2");
}

TEST_F(CgmTest, DotsLongLinesAndLargePolygons)
{
    const auto elements = decode_clear_text(write(Options{}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        pc.sub(8, 1, 2);  // dots
        // The move and the two draws give three points and so three Line elements, with indexes 0
        // to 2. The long line therefore starts at index 3.
        move(pc, 0.1f, 0.1f);
        draw(pc, 0.2f, 0.1f);
        draw(pc, 0.3f, 0.1f);
        pc.sub(8, 1, 1);
        move(pc, 0.0f, 0.0f);
        for (int k = 1; k <= 200; ++k)  // past the 128-point buffer
            draw(pc, static_cast<float>(k) / 200.0f, 0.5f);
        pc.sub(8, 11, 1);
        move(pc, 0.5f, 0.5f);
        for (int k = 1; k <= 300; ++k)  // a polygon keeps every point
            draw(pc, 0.5f + 0.4f * std::cos(k * 0.02f), 0.5f + 0.4f * std::sin(k * 0.02f));
        pc.sub(8, 11, 0);
        pc.value(10, 0);
    }));
    const Element* dot = find(elements, "Line");
    ASSERT_NE(dot, nullptr);
    ASSERT_EQ(dot->params.size(), 2u);
    EXPECT_EQ(dot->params[0], dot->params[1]);  // a zero-length line per point
    EXPECT_EQ(find(elements, "Line", 2)->params.size(), 2u);
    EXPECT_EQ(find(elements, "Line", 3)->params.size(), 128u);
    // The line has 201 points. The first element takes 128 and the second the other 73 plus the
    // shared point, which is repeated so that no gap appears.
    EXPECT_EQ(find(elements, "Line", 4)->params.size(), 74u);  // goes on from the last point
    EXPECT_EQ(find(elements, "Line", 3)->params.back(), find(elements, "Line", 4)->params.front());
    const Element* polygon = find(elements, "Polygon");
    ASSERT_NE(polygon, nullptr);
    // The move and 300 draws, in one element: unlike a line, a polygon cannot be split without
    // changing its shape.
    EXPECT_EQ(polygon->params.size(), 301u);
    EXPECT_EQ(find(elements, "IntStyle")->params[0], "SOLID");
}

TEST_F(CgmTest, TextIsWrittenWithItsGeometryOrSkippedWithoutOne)
{
    const auto elements = decode_clear_text(write(Options{}, [](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        pc.reals(4, 7, {0.35f, 1.0f});
        pc.ints(11, 0, {3});
        move(pc, 0.0f, 0.0f);  // no base vector: nothing is written
        // This is the end of the base vector. Here it equals the current position, so the text has
        // no direction.
        pc.reals(5, 5, {0.0f, 0.0f, 0.0f});
        pc.reals(5, 9, {0.0f, 0.1f, 0.0f});
        pc.text(1, "lost");
        move(pc, 0.1f, 0.1f);
        pc.reals(5, 5, {0.5f, 0.1f, 0.0f});
        pc.reals(5, 9, {0.1f, 0.2f, 0.0f});
        pc.text(1, std::string("a\x1b\"b\x7f"));
        pc.value(10, 0);
    }));
    const std::vector<std::string> names = {"CharHeight", "CharExpan", "CharSpace", "TextColr", "Text"};
    // A single Text shows that the first string was dropped. The colour set before it comes out
    // only with the string that is written.
    EXPECT_EQ(body_names(elements), names);
    const Element* text = find(elements, "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->params[0], "(    1.90000,    1.90000)");
    EXPECT_EQ(text->params[1], "FINAL");
    EXPECT_EQ(text->params[2], "\"a \"b \"");  // controls become blanks
    // The vector at line start goes up from 0.1 to 0.2, and 0.1 scaled by 19 is 1.9.
    EXPECT_EQ(find(elements, "CharHeight")->params[0], "1.90000");
    EXPECT_EQ(find(elements, "CharExpan")->params[0], "0.40000");
    EXPECT_EQ(find(elements, "CharSpace")->params[0], "0.40000");
    EXPECT_EQ(find(elements, "TextColr")->params[0], "3");
}

TEST_F(CgmTest, PatternsAreDefinedBeforeUseAndRewrittenPerColourPair)
{
    // Draws the same triangle each time, so that only the interior value can change what is
    // written before it.
    const auto polygon = [](kirotest::PictureCode& pc, int interior) {
        pc.sub(8, 11, static_cast<std::uint32_t>(interior));
        move(pc, 0.0f, 0.0f);
        draw(pc, 1.0f, 0.0f);
        draw(pc, 1.0f, 1.0f);
        pc.sub(8, 11, 0);
    };
    const auto elements = decode_clear_text(write(Options{}, [&](kirotest::PictureCode& pc) {
        pc.value(10, 1);
        pc.sub(12, 1, 2);                          // pattern interiors
        // The first piece carries bit 8, the size 2 by 2 and the cells 1 and 2. The second repeats
        // the pattern number without that bit and brings the cells 3 and 4.
        pc.ints(11, 2, {3 | 1 << 8, 2, 2, 1, 2});  // user pattern 3 in two pieces
        pc.ints(11, 2, {3, 3, 4});
        polygon(pc, 3);
        // Above 128 the value is split by 24: 48 is colour pair 2 with pattern 1, and 12 is pair 0
        // with pattern 13.
        polygon(pc, 128 + 2 * 24);  // pattern 1 in colours (1, 2)
        polygon(pc, 128 + 2 * 24);  // the same: no new table
        polygon(pc, 128 + 12);      // pattern 13 in (0, 1): pattern 1 the other way round
        pc.ints(11, 6, {10, 20, 1, 2, 3});
        pc.value(10, 0);
    }));
    // Pattern index 1 is the default, so the user pattern needs none.
    const std::vector<std::string> names = {"PatTable", "PatSize",  "IntStyle", "Polygon", "PatTable",
                                            "PatSize",  "PatIndex", "Polygon",  "Polygon", "PatTable",
                                            "PatIndex", "Polygon",  "CellArray"};
    EXPECT_EQ(body_names(elements), names);
    const std::vector<std::string> user = {"1", "2", "2", "0", "1       2       3       4"};
    EXPECT_EQ(find(elements, "PatTable")->params, user);
    // Two cells of 19/512 each, about 0.03711, give 0.07422 in both directions.
    const std::vector<std::string> size = {"(    0.00000,    0.07422)", "(    0.07422,    0.00000)"};
    EXPECT_EQ(find(elements, "PatSize")->params, size);
    const Element* first = find(elements, "PatTable", 1);
    // Four leading values and then eight groups of cells.
    ASSERT_EQ(first->params.size(), 12u);
    // The table index is the pattern number plus 8 in both cases here: pattern 1 gives 9 and
    // pattern 13 gives 21.
    EXPECT_EQ(first->params[0], "9");
    EXPECT_EQ(first->params[4], "2       1       1       1       2       1       1       1");  // 0x88
    const Element* inverted = find(elements, "PatTable", 2);
    EXPECT_EQ(inverted->params[0], "21");
    // The cells that had colour 2 now have 0 and the rest stay 1, as the pattern is inverted and
    // the pair is (0, 1).
    EXPECT_EQ(inverted->params[4], "0       1       1       1       0       1       1       1");
    // The corners are in units of 19/512: x runs from 10 to 13 for the three cells, y from 20 down
    // to 19.
    const std::vector<std::string> cells = {
        "(    0.37109,    0.74219)", "(    0.48242,    0.70508)", "(    0.48242,    0.74219)", "3", "1", "0",
        "1       2       3"};
    EXPECT_EQ(find(elements, "CellArray")->params, cells);
}

TEST_F(CgmTest, InquiryAnswersTheExtentAndTheSmallestSteps)
{
    platform::OpenRequest request;
    request.path = (folder / "plot.cgmt").string();
    ASSERT_EQ(platform::open_unit(kUnit, request), platform::kIoOk);
    kirotest::PictureCode pc(kirocgm::DRV035);
    // The unit comes first, then the same seven values in the order in which Options takes them.
    const std::array<std::int32_t, 8> options = {kUnit, 1, 4, 0, 0, 27, 19, 1};
    ASSERT_EQ(pc.open(35, 4, options), 0);
    pc.control(1, 'A', {24, 0, 7});
    const kiro::DriverBlock& block = kiro::DRVBLK();
    EXPECT_EQ(block.int_word(12), 1);
    EXPECT_EQ(block.int_word(13), 33);
    EXPECT_EQ(block.int_word(18), 255);
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal), 27.0f / 19.0f);
    // The 19 of the options divided by 100.
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 3), 0.19f);
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 4), 1.0f / 512.1f);  // never 1 / 0.1
    EXPECT_FLOAT_EQ(block.real_word(kiro::kFirstReal + 6), 1.0f / 512.1f);
    // The driver is closed before its unit, so that whatever it still writes has somewhere to go.
    pc.close();
    platform::close_unit(kUnit);
}

TEST_F(CgmTest, AFailedWriteIsReportedAtStatus)
{
    // The clear text's records are refused by the unit, which keeps the
    // first refusal for the one who closes the plot file; the other
    // encodings' bytes by the descriptor, which keeps its reason too.
    platform::OpenRequest request;
    // On Linux this device can be opened, but writes to it fail for lack of space, so the failure
    // comes from the writing and not from the opening.
    request.path = "/dev/full";
    request.disposition = platform::Disposition::Old;
    ASSERT_EQ(platform::open_unit(kUnit, request), platform::kIoOk);
    {
        // The inner block ends this driver's life before the unit is closed and before the second
        // one is opened.
        kirotest::PictureCode pc(kirocgm::DRV035);
        const std::array<std::int32_t, 8> options = {kUnit, 1, 4, 0, 0, 27, 19, 1};
        // Both encodings report the same status, so the reason is asked for separately: from the
        // unit here and from the descriptor below.
        EXPECT_EQ(pc.open(35, 4, options), 233);
        EXPECT_EQ(platform::unit_write_failure(kUnit), platform::kIoNoSpace);
    }
    platform::close_unit(kUnit);
    const int fd = kiro::OpenWrite("/dev/full");
    ASSERT_GE(fd, 0);
    kirotest::PictureCode pc(kirocgm::DRV035);
    // For the binary encoding the first option is a file descriptor, where the clear text takes a
    // unit number.
    const std::array<std::int32_t, 8> options = {fd, 1, 3, 0, 0, 27, 19, 1};
    EXPECT_EQ(pc.open(35, 3, options), 233);
    // Asked before the close, while fd still stands for this file.
    EXPECT_EQ(kiro::WriteFailure(fd), ENOSPC);
    kiro::CloseFd(fd);
}

}  // namespace
