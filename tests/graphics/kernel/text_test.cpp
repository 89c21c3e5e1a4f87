// Text output, number fields and the stroke fonts.

#include "tests/graphics/kernel/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using kirotest::CaptureDriver;
using testing::ElementsAre;

// Starts a test inside picture 1 with a window of 0 to 10 both ways. The record is cleared last,
// after the calls that open the device and the picture, which lets the tests list the expected
// instructions from their own first one.
class TextTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        open(device, 90);
        const float w[4] = {0, 10, 0, 10};
        kiro::WINDW(w);
        kiro::BGNPIC(1);
        device.clear();
    }

    // The texts the device was given to draw itself.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const std::string& line : device.instructions())
            if (line.rfind("7.", 0) == 0)
                out.push_back(line);
        return out;
    }

    CaptureDriver device;
};

TEST(NumberFieldTest, FieldsAreRightAlignedAndStarredWhenTheyDoNotFit)
{
    struct Case {
        char form;  // 'I' integer
        double value;
        int width;
        int decimals;
        const char* field;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // In F a leading zero is given up before the field overflows: 0.05 with three decimals is
    // "0.050" in 5 characters, ".050" in 4 and stars in 3. Rounding may add a digit, as 9.996
    // gives 10.00. In E, -1.235E+04 needs ten characters, so in nine the mantissa falls below one,
    // -.123E+05, and eight hold neither.
    const Case cases[] = {
        {'I', -12, 2, 0, "**"},
        {'I', -12, 3, 0, "-12"},
        {'I', 7, 5, 0, "    7"},
        {'I', 0, 1, 0, "0"},
        {'I', INT_MIN, 11, 0, "-2147483648"},
        {'F', 3.14159, 6, 2, "  3.14"},
        {'F', 0.05, 5, 3, "0.050"},
        {'F', 0.05, 4, 3, ".050"},
        {'F', 0.05, 3, 3, "***"},
        {'F', -0.05, 6, 3, "-0.050"},
        {'F', 0, 5, 2, " 0.00"},
        {'F', 9.996, 6, 2, " 10.00"},
        {'F', 123456, 6, 1, "******"},
        {'E', 12345, 10, 3, " 1.235E+04"},
        {'E', -12345, 9, 3, "-.123E+05"},
        {'E', -12345, 8, 3, "********"},
        {'E', 0.000123, 10, 2, "  1.23E-04"},
        {'E', 0, 9, 3, "0.000E+00"},
        {'F', inf, 6, 2, "******"},
        {'E', -inf, 8, 1, "********"},
        {'F', std::nan(""), 4, 1, "****"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The integer cases pass through a double, which holds INT_MIN exactly; F and E take a
        // float, hence the narrowing.
        const std::string field = c.form == 'I' ? kiro::FMTINT(static_cast<long long>(c.value), c.width, 10)
                                                : kiro::FMTREA(c.form, static_cast<float>(c.value), c.width, c.decimals);
        EXPECT_EQ(field, c.field);
    }
    EXPECT_EQ(kiro::FMTINT(255, 4, 16), "  FF");
    // Other bases print a sign and the magnitude, not two's complement.
    EXPECT_EQ(kiro::FMTINT(-5, 5, 2), " -101");
    // LLONG_MIN has no positive counterpart in long long, so a plain negation would overflow; the
    // result is exactly 20 characters and leaves no padding.
    EXPECT_EQ(kiro::FMTINT(LLONG_MIN, 20, 10), "-9223372036854775808");
}

// Covers what follows the escape character: *N starts a new line and so a new 7.1, *L and *U
// switch the case, ** draws one star and *. ends the text. Lower case also maps '[' to '{', so
// "ABC[" gives "abc{".
TEST_F(TextTest, EscapeCommandsSplitCaseAndEndTexts)
{
    kiro::SOFCHA(0);
    kiro::CSIZES(1, 2);
    kiro::LINE(1, 5, 0);
    kiro::CHARC("AB*NCD");
    kiro::CHARC("*LABC[*UZ");
    kiro::CHARC("x**y*.ignored");
    // Codes 1 and 0x9A come out as blanks, one for each, so the text keeps its three cells.
    kiro::CHARC(std::string("a\x01\x9A", 3));
    EXPECT_THAT(texts(), ElementsAre("7.1 'AB'", "7.1 'CD'", "7.1 'abc{Z'", "7.1 'x*y'", "7.1 'a  '"));
    // The second line begins one height below the first.
    std::vector<std::string> moves;
    for (const std::string& line : device.instructions())
        if (line.rfind("5.1", 0) == 0)
            moves.push_back(line);
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[0], "5.1 1 5 0");
    EXPECT_EQ(moves[1], "5.1 1 3 0");
    EXPECT_TRUE(errors.empty());

    lower_to = 2;
    device.clear();
    // The unknown command raises 172 and ends the text: the "AB" before it is drawn and "CD" is
    // dropped.
    kiro::CHARC("AB*XCD");
    // The explicit length keeps the zero bytes in the string. The text breaks off among them with
    // 172: two come out as blanks and 'B' is not drawn.
    kiro::CHARC(std::string("A\0\0\0B", 5));
    EXPECT_THAT(codes(), ElementsAre(172, 172));
    EXPECT_THAT(texts(), ElementsAre("7.1 'AB'", "7.1 'A  '"));
}

// The first text brings the font and size instructions with it; the second sends just its points
// and characters. With cells 1 wide and 2 high, "Hi" from (2, 3) ends at (4, 3), the operands of
// 5.5, and 5.9 gets the start raised by the height, (2, 5). "Ho" goes on from (4, 3) and ends at
// (6, 3).
TEST_F(TextTest, DeviceTextSendsItsAttributesOnceAndItsTextPoints)
{
    kiro::SOFCHA(0);
    kiro::CSIZES(1, 2);
    kiro::CFONT(3);
    kiro::CLANG(0);
    kiro::LINE(2, 3, 0);
    kiro::CHARC("Hi");
    kiro::CHARC("Ho");
    EXPECT_THAT(device.instructions(),
                ElementsAre("8.12 2", "8.13 3", "5.1 2 3 0", "5.5 4 3 0", "5.9 2 5 0", "4.7 0.7 0.5", "4.4 0 0",
                            "7.1 'Hi'", "5.5 6 3 0", "5.9 4 5 0", "7.1 'Ho'"));
}

TEST_F(TextTest, JustificationCentresTheTextOnThePoint)
{
    kiro::SOFCHA(0);
    kiro::CSIZES(1, 2);
    kiro::CJUST(0.5f, 0.5f);
    kiro::LINE(5, 5, 0);
    kiro::CHARC("ABCD");
    // L = 4 w - (1 - 0.7) w = 3.7: the text begins at (5 - 1.85, 5 - 1).
    const std::vector<std::string> drawn = device.instructions();
    EXPECT_THAT(drawn, testing::Contains("5.1 3.15 4 0"));
    float length = 0;
    int lines = 0;
    // The longer line counts: "ABCD" gives 3.7 where "AB" would give 1.7.
    kiro::DATCXC("ABCD*NAB", length, lines);
    EXPECT_FLOAT_EQ(length, 3.7f);
    EXPECT_EQ(lines, 2);
    // The position given stays the current one.
    EXPECT_EQ(kiro::detail::state().t.current[0], 5.0f);
}

TEST_F(TextTest, NumbersDrawTheirWholeFieldWithoutEscapeCommands)
{
    kiro::SOFCHA(0);
    kiro::CHARI(-12, 5);
    kiro::CHARF(3.14159f, 6, 2);
    kiro::CHARE(12345.0f, 10, 3);
    // With '-' as the escape character, a number scanned for commands would lose its sign; "-7"
    // must come out whole.
    kiro::CESCAP('-');
    kiro::CHARI(-7, 2);
    EXPECT_THAT(texts(), ElementsAre("7.1 '  -12'", "7.1 '  3.14'", "7.1 ' 1.235E+04'", "7.1 '-7'"));
    lower_to = 2;
    kiro::CHARI(1, 31);
    EXPECT_THAT(codes(), ElementsAre(113));
    EXPECT_EQ(errors[0][2], 2);
}

TEST_F(TextTest, FontZeroRunsOfThreeGoToADeviceThatDrawsThemAndShorterOnesAreStroked)
{
    // SetUp has already opened the device, so the capability is put straight into its slot.
    kiro::detail::state().slots[0].a = kiro::kCapDeviceText;
    kiro::CSIZES(1, 2);
    kiro::LINE(1, 1, 0);
    kiro::CHARC("ABC");
    // The 16 operands of 4.12 form a 4 by 4 matrix with the character width 1 and height 2 on its
    // diagonal; it goes out before the text, and 4.14 follows the text.
    EXPECT_THAT(device.instructions(),
                ElementsAre("4.7 0.7 0.5", "5.1 1 1 0", "4.12 1 0 0 0 0 2 0 0 0 0 1 0 0 0 0 1", "7.2 'ABC'", "4.14"));
    device.clear();
    kiro::CHARC("AB");
    // Two characters are below the run of three, so no 7.2 appears and the strokes of the letters
    // make up the instructions.
    EXPECT_TRUE(texts().empty());
    EXPECT_GT(device.instructions().size(), 8u);
    // Font 8 draws as font 0.
    device.clear();
    kiro::CFONT(8);
    kiro::CHARC("XYZ");
    EXPECT_THAT(texts(), ElementsAre("7.2 'XYZ'"));
}

// A driver that takes runs of points, and the same driver without: each
// run goes through the driver's entry a point at a time, so the device
// sees what it would see one instruction each, and the runs are counted.
class PointRunTest : public kirotest::KernelTest {
protected:
    // Static because the entry and run functions handed to the kernel are static as well and have
    // no object to reach; seen() points them at its own capture for the length of one scenario.
    static CaptureDriver* device;
    static std::size_t runs;

    static void entry(int function_code) { device_entry(function_code); }
    // Returns how many points were taken, the failing one included, so a failure at index 2
    // returns 3. The status handed back is that of the last point sent.
    static std::size_t run(std::span<const kiro::RunPoint> points, int& status)
    {
        ++runs;
        for (std::size_t k = 0; k < points.size(); ++k) {
            kiro::pack_operands(5, points[k].sub_code, std::span<const float>({points[k].x, points[k].y, points[k].z}));
            kiro::DriverBlock& block = kiro::DRVBLK();
            block.status = 0;
            entry(kiro::DRVBUF);
            status = block.status;
            if (status != 0)
                return k + 1;
        }
        return points.size();
    }
    static inline kiro::DriverEntry device_entry;

    struct Seen {
        std::vector<std::string> instructions;  // every call, controls included
        std::vector<int> codes;
        std::size_t runs = 0;
    };
    // The scenario drawn on a fresh kernel, with or without runs.
    Seen seen(bool with_runs, const std::function<void()>& scenario)
    {
        // Both variants of a scenario start from a fresh kernel and an empty error list, so that a
        // difference between their results comes from the runs.
        support::reset_graphics_kernel();
        jurvak::throw_on_exit_for_tests(true);
        errors.clear();
        // Failures are recorded and lowered to warnings, so the picture goes on.
        kiro::set_error_hook([this](kiro::ErrorRecord& record) {
            // Stored before the next line lowers it, so the list keeps the record as raised.
            errors.push_back(record);
            record[3] = std::min(record[3], 1);
        });
        CaptureDriver capture;
        device = &capture;
        device_entry = capture.entry();
        runs = 0;
        kiro::set_driver(90, entry);
        if (with_runs)
            kiro::set_point_run(90, run);
        kiro::NITDEV(90);
        const float w[4] = {0, 10, 0, 10};
        kiro::WINDW(w);
        kiro::BGNPIC(1);
        kiro::CSIZES(0.5f, 0.8f);
        scenario();
        kiro::ENDPIC();
        // Read after ENDPIC, so that what ENDPIC sends is compared too.
        Seen out{capture.log(), codes(), runs};
        // The capture dies with this call, so neither static may keep pointing to it.
        device = nullptr;
        device_entry = nullptr;
        return out;
    }
};
CaptureDriver* PointRunTest::device = nullptr;
std::size_t PointRunTest::runs = 0;

TEST_F(PointRunTest, StrokedTextsReachADriverThatTakesRunsAsTheirInstructionsDo)
{
    struct Case {
        const char* name;
        std::function<void()> scenario;
        bool runs;  // whether any run is taken
    };
    // In the first clipped case nine characters 0.5 wide starting at x = 9 pass the window's edge
    // at 10, so the text must not go out as a run; "IN" from x = 1 ends near 2 and does.
    const Case cases[] = {
        {"font 0", [] { kiro::LINE(1, 1, 0); kiro::CHARC("AB 12"); }, true},
        {"font 3, turned", [] { kiro::CFONT(3); kiro::CROTAD(30); kiro::LINE(2, 2, 0); kiro::CHARC("Kg"); }, true},
        {"justified number", [] { kiro::CJUST(0.5f, 0.5f); kiro::LINE(5, 5, 0); kiro::CHARI(40321, 7); }, true},
        {"after a dashed line",
         [] { kiro::LINE(1, 1, 0); kiro::LINE(2, 1, 4); kiro::CHARC("7"); kiro::LINE(3, 3, 2); }, true},
        {"two lines", [] { kiro::LINE(1, 6, 0); kiro::CHARC("AB\x1bNCD"); }, true},
        {"partly outside a clipped window", [] { kiro::CLICTL(1); kiro::LINE(9, 5, 0); kiro::CHARC("WIDE TEXT"); }, false},
        {"wholly inside a clipped window", [] { kiro::CLICTL(1); kiro::LINE(1, 5, 0); kiro::CHARC("IN"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen one_by_one = seen(false, c.scenario);
        const Seen by_runs = seen(true, c.scenario);
        EXPECT_EQ(one_by_one.runs, 0u);
        // The use of runs is checked by itself, because equal instructions would also result if
        // the kernel never took the run path.
        EXPECT_EQ(by_runs.runs > 0, c.runs);
        // Guards against a scenario that draws next to nothing and would compare equal without
        // proving much.
        EXPECT_GT(kirotest::pen_points(one_by_one.instructions).size(), 4u);
        EXPECT_EQ(by_runs.instructions, one_by_one.instructions);
        EXPECT_EQ(by_runs.codes, one_by_one.codes);
    }
}

// A driver whose file fails answers each point after the failure with its
// status, and each raises error 233, in runs as one instruction each.
TEST_F(PointRunTest, AFailingDriverRaisesAnErrorForEachPointAsItsInstructionsDo)
{
    const auto scenario = [] {
        int points = 0;
        // The counter is a copy inside the lambda and starts at 0 for each of the two drawings.
        // The first seven instructions of opcode 5 succeed; from the eighth on the status is 38.
        device->on_instruction = [points](kiro::DriverBlock& block) mutable {
            if (block.opcode() == 5 && ++points > 7)
                block.status = 38;
        };
        kiro::LINE(1, 1, 0);
        kiro::CHARC("ABC");
        kiro::LINE(4, 4, 1);
    };
    const Seen one_by_one = seen(false, scenario);
    const Seen by_runs = seen(true, scenario);
    EXPECT_GT(by_runs.runs, 0u);
    // More than five, so the error is seen to repeat for later points rather than to end the text.
    EXPECT_GT(std::count(one_by_one.codes.begin(), one_by_one.codes.end(), 233), 5);
    EXPECT_EQ(by_runs.codes, one_by_one.codes);
    EXPECT_EQ(by_runs.instructions, one_by_one.instructions);
}

// A polyline gives the checks, errors and instructions of LINE3 to each of
// its points, in runs where the points go to a driver that takes them.
TEST_F(PointRunTest, APolylineIsLine3ToEachOfItsPoints)
{
    struct Case {
        const char* name;
        std::vector<float> x, y;
        int line_type;
        bool clipped;
        bool runs;  // whether the points reach the driver in runs
    };
    // Type 0 moves, type 300 is refused and a single point is a mere move, so these cases take no
    // run. In the third case x = 12 and x = -3 lie outside the window of 0 to 10, yet the pieces
    // inside it still go out in runs.
    const Case cases[] = {
        {"a closed square", {1, 2, 2, 1, 1}, {1, 1, 2, 2, 1}, 1, false, true},
        {"clipped, wholly inside", {1, 9, 9, 1}, {1, 1, 9, 9}, 1, true, true},
        {"clipped, leaving and coming back", {1, 12, 9, -3, 1}, {1, 5, 9, 5, 1}, 1, true, true},
        {"wholly outside", {11, 12, 13}, {11, 12, 11}, 1, true, false},  // nothing to send
        {"dashed", {1, 5, 5}, {1, 1, 5}, 4, false, true},
        {"only moves", {1, 5, 5}, {1, 1, 5}, 0, false, false},
        {"a line type out of range", {1, 5, 5}, {1, 1, 5}, 300, false, false},
        {"one point", {3}, {3}, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> z(c.x.size(), 0.5f);
        const auto prepare = [&c] {
            kiro::CLICTL(c.clipped ? 1 : 0);
            kiro::LINE(0.5f, 0.5f, 0);
            kiro::LINE(0.7f, 0.5f, 1);  // a line type already sent, and a pen point to move from
        };
        // The reference also has the run function installed, so the check for 0 runs below shows
        // that LINE3 itself sends its points singly.
        const Seen each = seen(true, [&] {
            prepare();
            for (std::size_t k = 0; k < c.x.size(); ++k)
                kiro::LINE3(c.x[k], c.y[k], z[k], k == 0 ? 0 : c.line_type);
        });
        const Seen polyline = seen(true, [&] {
            prepare();
            kiro::POLYL3(c.x, c.y, z, static_cast<int>(c.x.size()), c.line_type);
        });
        EXPECT_EQ(each.runs, 0u);
        EXPECT_EQ(polyline.runs > 0, c.runs);
        EXPECT_EQ(polyline.instructions, each.instructions);
        EXPECT_EQ(polyline.codes, each.codes);
    }
    // Outside a segment each point is refused as LINE3 refuses it.
    const auto outside = [](bool polyline) {
        return [polyline] {
            // Closes the picture seen() began, so that the points arrive with none open.
            kiro::ENDPIC();
            const float x[3] = {1, 2, 3}, y[3] = {1, 2, 1}, z[3] = {};
            if (polyline)
                kiro::POLYL3(x, y, z, 3, 1);
            else
                for (int k = 0; k < 3; ++k)
                    kiro::LINE3(x[k], y[k], z[k], k == 0 ? 0 : 1);
            // Opens a picture again for the ENDPIC at the end of seen().
            kiro::BGNPIC(2);
        };
    };
    const Seen each = seen(true, outside(false));
    const Seen polyline = seen(true, outside(true));
    // Two empty lists would also be equal, so the refusal must have raised something.
    EXPECT_FALSE(each.codes.empty());
    EXPECT_EQ(polyline.codes, each.codes);
    EXPECT_EQ(polyline.instructions, each.instructions);
}

TEST(StrokeFontTest, FontZeroKeepsItsTwoExampleGlyphs)
{
    const auto bytes = [](int code) {
        std::vector<int> out;
        // A glyph is a row of bytes closed by 0, and the expected lists include that last byte.
        // FNTPOS can give -1, as for 256 below, so the helper is meant for codes that have a
        // glyph.
        for (int p = kiro::detail::FNTPOS(code, 1);; ++p) {
            out.push_back(kiro::detail::FNTBYT(p));
            if (out.back() == 0)
                return out;
        }
    };
    EXPECT_THAT(bytes('!'), ElementsAre(0x22, 0x32, 0x42, 0x56, 0x00));
    EXPECT_THAT(bytes('A'), ElementsAre(0x76, 0x02, 0x70, 0x04, 0x63, 0x03, 0x31, 0x00));
    EXPECT_EQ(kiro::detail::FNTPOS(256, 2), -1);
    // Code 7 falls back on the blank at 32.
    EXPECT_EQ(kiro::detail::FNTPOS(7, 2), kiro::detail::FNTPOS(32, 2));
}

// Every code of every font and language resolves to a glyph that ends, within
// the cell's bits.
TEST(StrokeFontTest, EveryCodeOfEveryFontAndLanguageResolves)
{
    std::vector<kiro::detail::GlyphPoint> points;
    for (int language = 0; language <= 12; ++language) {
        for (int code = 0; code <= 255; ++code) {
            kiro::detail::GLYPH0(code, language, points);
            EXPECT_LE(points.size(), 40u) << code;
            for (const auto& p : points) {
                // The range -5 to 10 has 16 values, as many as four bits hold.
                EXPECT_TRUE(p.x >= -5 && p.x <= 10 && p.y >= -5 && p.y <= 10) << code;
            }
            for (int font = 1; font <= 7; ++font) {
                const int width = kiro::detail::GLYPHD(font, code, language, points);
                EXPECT_GE(width, 0) << font << " " << code;
                // Width plus 10 has to fit six bits, 0 to 63; the points' ranges below, -10 to 53
                // and -11 to 52, have 64 values each.
                EXPECT_LE(width + 10, 63) << font << " " << code;
                EXPECT_LE(points.size(), 400u);
                for (const auto& p : points)
                    EXPECT_TRUE(p.x >= -10 && p.x <= 53 && p.y >= -11 && p.y <= 52) << font << " " << code;
            }
        }
    }
}

// The glyphs a stroked text reads are decoded once; for every code and
// language, also those outside the tables, they must be GLYPH0's.
TEST(StrokeFontTest, DecodedGlyphsAreThoseOfTheFont)
{
    std::vector<kiro::detail::GlyphPoint> points;
    for (int language = -1; language <= 13; ++language) {
        for (int code = -1; code <= 300; ++code) {
            kiro::detail::GLYPH0(code, language, points);
            const std::vector<kiro::detail::GlyphPoint>& decoded = kiro::detail::glyph0_points(code, language);
            // Fatal on a mismatch, because std::equal below walks the decoded glyph for the length
            // of the other and would read past a shorter one.
            ASSERT_EQ(decoded.size(), points.size()) << code << " " << language;
            EXPECT_TRUE(std::equal(points.begin(), points.end(), decoded.begin(), [](const auto& p, const auto& q) {
                return p.x == q.x && p.y == q.y && p.pen == q.pen;
            })) << code << " " << language;
        }
    }
}

TEST(StrokeFontTest, NationalPositionsFollowTheLanguage)
{
    std::vector<kiro::detail::GlyphPoint> a;
    std::vector<kiro::detail::GlyphPoint> b;
    // Compares a code's glyph in one language with that of a reference code in language 1, pen
    // states included. The vectors a and b are scratch space that the helpers here overwrite.
    const auto same0 = [&](int code, int language, int as) {
        kiro::detail::GLYPH0(code, language, a);
        kiro::detail::GLYPH0(as, 1, b);
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const auto& p, const auto& q) {
                   return p.x == q.x && p.y == q.y && p.pen == q.pen;
               });
    };
    // GLYPHD also returns a width, which must agree as well as the points.
    const auto same = [&](int font, int code, int language, int as) {
        const int wa = kiro::detail::GLYPHD(font, code, language, a);
        const int wb = kiro::detail::GLYPHD(font, as, 1, b);
        return wa == wb && a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](const auto& p, const auto& q) { return p.x == q.x && p.y == q.y && p.pen == q.pen; });
    };
    struct Case {
        int code;
        int language;
        int as;
    };
    // '[' stands for itself in language 1 but takes the glyph of 198 in languages 0, 2 and 12; 'A'
    // is not a national position and stays the same in language 7.
    const Case cases[] = {{'[', 1, '['},  {'[', 2, 198}, {'#', 5, 163},  {'~', 4, 223},
                          {'[', 12, 198}, {'[', 0, 198}, {'}', 11, 229}, {'A', 7, 'A'}};
    for (const Case& c : cases) {
        // Packs the case into one number: '[' in language 2 traces as 91 * 100 + 2 = 9102.
        SCOPED_TRACE(c.code * 100 + c.language);
        EXPECT_TRUE(same0(c.code, c.language, c.as));
        for (int font = 1; font <= 4; ++font)
            EXPECT_TRUE(same(font, c.code, c.language, c.as)) << font;
    }
    // A few glyphs by their strokes: 'I' of font 1 is one stroke, 'H' three,
    // and an accented letter is its base with the accent's strokes after it.
    const auto strokes = [&](int font, int code) {
        kiro::detail::GLYPHD(font, code, 1, a);
        // A point with pen 0 begins a stroke, so counting those points counts the strokes.
        return std::count_if(a.begin(), a.end(), [](const auto& p) { return p.pen == 0; });
    };
    EXPECT_EQ(strokes(1, 'I'), 1);
    EXPECT_EQ(strokes(1, 'H'), 3);
    EXPECT_EQ(strokes(1, 196), strokes(1, 'A') + 2);  // A diaeresis
    EXPECT_EQ(strokes(1, 7), 0);                      // below 32: the blank
    EXPECT_EQ(kiro::detail::stroke_glyph_index(6, 200), kiro::detail::stroke_glyph_index(6, 152));
    EXPECT_EQ(kiro::detail::stroke_glyph_index(5, 200), 1);
}

}  // namespace

namespace {

TEST_F(TextTest, ADeviceThatMeasuresTextsAnswersTheirExtentRunByRun)
{
    kiro::detail::state().slots[0].a = kiro::kCapTextExtent;
    kiro::SOFCHA(0);
    std::vector<int> counts;
    // Plays a device that measures: parameter 1 arrives as minus the character count and the
    // answer is 0.1 NDC per character, so -2 gives 0.2 and -3 gives 0.3.
    device.on_control = [&](kiro::DriverBlock& block) {
        if (block.letter() != 'J')
            return;
        counts.push_back(block.param(1));
        block.set_real_param(2, -0.1f * static_cast<float>(block.param(1)));  // NDC
        block.set_real_param(3, 0);
    };
    float length = 0;
    int lines = 0;
    // The two lines are asked for separately, and the longer one, 0.3 NDC or 3 units in a window
    // of 10, is the length.
    kiro::DATCXC("AB*NABC", length, lines);
    EXPECT_THAT(counts, ElementsAre(-2, -3));
    EXPECT_FLOAT_EQ(length, 3.0f);  // window units: ten times the NDC
    EXPECT_EQ(lines, 2);
    // Asking for an extent sends the font and size attributes but draws nothing, so no point or
    // text instruction appears.
    EXPECT_THAT(device.instructions(), ElementsAre("8.12 2", "8.13 0", "4.7 0.7 0.5", "4.4 0 0"));
}

}  // namespace

namespace {

TEST_F(TextTest, TheBoxOfATextHangsFromItsBaseLineByAQuarterCell)
{
    kiro::CSIZES(1, 2);
    float xn = 0;
    float yn = 0;
    std::array<float, 4> xs{};
    std::array<float, 4> ys{};
    kiro::DATCBX(1, 2, 3, 1, xn, yn, xs, ys);
    // a = h f2 / 4 = 0.25; the box is (f2 h + a) high.
    EXPECT_THAT(xs, ElementsAre(1, 4, 4, 1));
    // The base line is at y = 2: the box reaches 0.25 below it, to 1.75, and f2 h = 0.5 * 2 = 1
    // above it, to 3.
    EXPECT_THAT(ys, ElementsAre(1.75f, 1.75f, 3, 3));
    // The next text starts after the gap that the last cell leaves: 1 + 3 + (1 - 0.7) * 1 = 4.3.
    EXPECT_FLOAT_EQ(xn, 4.3f);
    EXPECT_FLOAT_EQ(yn, 2);
    // Two lines, centred, turned a quarter: the box stands on its side.
    kiro::CJUST(0.5f, 0);
    kiro::CROTAD(90);
    kiro::DATCBX(0, 0, 4, 2, xn, yn, xs, ys);
    // Before the turn the box runs from -2 to 2 along the text, and from -2.25, one line of 2 and
    // the 0.25 below its base line, up to 1. A quarter turn takes (x, y) to (-y, x), so the corner
    // (-2, -2.25) lands on (2.25, -2) and (2, 1) on (-1, 2).
    EXPECT_NEAR(xs[0], 2.25f, 1e-5);
    EXPECT_NEAR(ys[0], -2, 1e-5);
    EXPECT_NEAR(xs[1], 2.25f, 1e-5);
    EXPECT_NEAR(ys[1], 2, 1e-5);
    EXPECT_NEAR(xs[2], -1, 1e-5);
}

}  // namespace
