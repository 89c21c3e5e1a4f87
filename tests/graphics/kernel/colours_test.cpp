// Colour index, colour definitions and line width.

#include "tests/graphics/kernel/fixture.h"

#include <limits>

namespace {

using kirotest::CaptureDriver;
using kirotest::KernelTest;
using testing::ElementsAre;

// Gives each test one capturing device on number 90, opened with a segment begun. The tests call
// the kernel's public routines, then compare the instructions the driver captured and the errors
// that were reported.
class ColoursTest : public KernelTest {
protected:
    // A device with a colour table (true) or with pens.
    void open_device(bool colour_table)
    {
        // The capability word is set before the device is opened, so the device has its kind from
        // the start.
        device.b = colour_table ? kiro::kCapColourTable : 0u;
        open(device, 90);
        open_segment();
        // Drops what opening the device and segment sent, so a test's expected list holds only the
        // instructions it causes itself.
        device.clear();
    }
    CaptureDriver device;
};

TEST_F(ColoursTest, IndexGoesAsColourIndexOrAsPenValue)
{
    open_device(false);
    // Indexes 0 to 7 pick an entry of the eight-pen table, so 2 gives 60 and 0 gives 100. Indexes
    // 8 and 12 lie past the table and give pen 0.
    for (int ci : {2, 0, 7, 8, 12})
        kiro::COTIND(ci);
    EXPECT_THAT(device.instructions(), ElementsAre("8.3 60", "8.3 100", "8.3 40", "8.3 0", "8.3 0"));
}

TEST_F(ColoursTest, IndexOnAColourTableDevice)
{
    open_device(true);
    kiro::COTIND(12);
    lower_to = 1;
    // 32768 is one above the largest signed 16-bit value. It is reported as error 113 and no
    // instruction goes out for it.
    kiro::COTIND(32768);
    EXPECT_THAT(device.instructions(), ElementsAre("11.0 12"));
    EXPECT_THAT(codes(), ElementsAre(113));
}

// A device that keeps its colour index is sent an index once a segment
// while it stays the same, and again after anything that may have made it
// write or change its colour: a colour table, a segment's end and begin. A
// device that does not keep it gets every index.
TEST_F(ColoursTest, AColourKeepingDeviceGetsAnUnchangedIndexOnceASegment)
{
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "keeps its colour" : "does not");
        kirotest::CaptureDriver colours;
        colours.a = keeps ? kiro::kCapKeepsColour : 0u;
        colours.b = kiro::kCapColourTable;
        open(colours, 90);
        kiro::BGNPIC(1);
        colours.clear();
        // Returns the matching instructions since the last call and clears the capture, so each
        // check starts afresh. The space in "11.0 " keeps colour definitions (11.1) out, and the
        // drawn line is dropped too.
        const auto indexes = [&colours] {
            std::vector<std::string> sent;
            for (const std::string& instruction : colours.instructions())
                if (instruction.starts_with("11.0 ") || instruction.starts_with("10 ") || instruction == "8.4 0")
                    sent.push_back(instruction);
            colours.clear();
            return sent;
        };
        kiro::COTIND(3);
        kiro::COTIND(3);
        // Drawing between two equal indexes must not cause the index to be sent again.
        kiro::LINE(0.5f, 0.5f, 1);
        kiro::COTIND(3);
        kiro::COTIND(4);
        kiro::COTIND(4);
        if (keeps) {
            EXPECT_THAT(indexes(), ElementsAre("11.0 3", "11.0 4"));
        } else {
            EXPECT_THAT(indexes(), ElementsAre("11.0 3", "11.0 3", "11.0 3", "11.0 4", "11.0 4"));
        }

        // Index 4 was the last one sent, yet redefining it makes the next COTIND(4) go out. The
        // new segment does the same once more, and only the repeat after that is held back.
        kiro::COTRGB(4, std::array<float, 1>{1.0f}, std::array<float, 1>{0.0f}, std::array<float, 1>{0.0f}, 1);
        kiro::COTIND(4);
        kiro::ENDPIC();
        kiro::BGNPIC(2);
        kiro::COTIND(4);
        kiro::COTIND(4);
        if (keeps) {
            EXPECT_THAT(indexes(), ElementsAre("11.0 4", "10 0", "10 2", "11.0 4"));
        } else {
            EXPECT_THAT(indexes(), ElementsAre("11.0 4", "10 0", "10 2", "11.0 4", "11.0 4"));
        }
        kiro::ENDPIC();
        // Both passes use number 90 with a driver local to the loop, so the device is released
        // before that driver goes out of scope.
        kiro::RLSDEV(90);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ColoursTest, DefinitionsOnAPenDeviceChangeThePensOfIndexesZeroToSeven)
{
    open_device(false);
    const float red[] = {1.0f};
    const float zero[] = {0.0f};
    // Full red maps to pen 60, which replaces entry 3. Index 16 is outside the eight pens and
    // changes nothing. Neither call sends anything; the new pen shows only when COTIND(3) selects
    // it.
    kiro::COTRGB(3, red, zero, zero, 1);
    kiro::COTRGB(16, zero, zero, zero, 1);
    EXPECT_TRUE(device.instructions().empty());
    EXPECT_THAT(kiro::detail::state().slots[0].pens, ElementsAre(100, 0, 60, 60, 20, 50, 10, 40));
    kiro::COTIND(3);
    EXPECT_THAT(device.instructions(), ElementsAre("8.3 60"));
}

TEST_F(ColoursTest, LongDefinitionsGoInTablesOfThirtyNineEntries)
{
    open_device(true);
    std::vector<float> r(50, 1.0f);
    std::vector<float> g(50, 0.5f);
    std::vector<float> b(50, 0.0f);
    // Fifty entries split into 39 and 11. The first table has a header, a start index and 117
    // components, so its header counts 118 words after itself. The second starts at index 5 + 39 =
    // 44. Components are cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
    kiro::COTRGB(5, r, g, b, 50);
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0].words.size(), 2u + 3u * 39u);
    EXPECT_EQ(device.calls[0].words[0], kiro::instruction(11, 1, 118));
    EXPECT_EQ(device.calls[0].words[1], 5u);
    EXPECT_THAT(std::vector<std::uint32_t>(device.calls[0].words.begin() + 2, device.calls[0].words.begin() + 5),
                ElementsAre(255u, 127u, 0u));
    EXPECT_EQ(device.calls[1].words.size(), 2u + 3u * 11u);
    EXPECT_EQ(device.calls[1].words[1], 44u);
    EXPECT_FALSE(kiro::detail::state().engine.pass_through);
}

TEST_F(ColoursTest, HueLightnessSaturationBecomeRedGreenBlue)
{
    struct Case {
        float h, l, s;
        std::array<std::uint32_t, 3> rgb;
    };
    // With saturation 0 the hue has no effect, and 0.25 * 255 = 63.75 is cut to 63. Lightness 1
    // gives white, and a hue of 360 is accepted without an error.
    const Case cases[] = {
        {0, 0.5f, 1, {255, 0, 0}},       {120, 0.5f, 1, {0, 255, 0}},   {240, 0.5f, 1, {0, 0, 255}},
        {60, 0.5f, 1, {255, 255, 0}},    {200, 0.25f, 0, {63, 63, 63}},  // grey
        {360, 1.0f, 1, {255, 255, 255}},
    };
    open_device(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.l << " " << c.s);
        device.clear();
        const float h[] = {c.h};
        const float l[] = {c.l};
        const float s[] = {c.s};
        kiro::COTHLS(1, h, l, s, 1);
        ASSERT_EQ(device.calls.size(), 1u);
        // Skips the header and the start index, leaving just the three components.
        EXPECT_THAT(std::vector<std::uint32_t>(device.calls[0].words.begin() + 2, device.calls[0].words.end()),
                    ElementsAre(c.rgb[0], c.rgb[1], c.rgb[2]));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ColoursTest, ComponentsOutOfRangeAreReportedAndClamped)
{
    open_device(true);
    lower_to = 1;
    const float r[] = {1.2f, -0.5f};
    const float g[] = {0.0f, 0.0f};
    const float b[] = {0.0f, 2.0f};
    // Three of the six components are out of range: 1.2, -0.5 and 2.0. Each is reported once, and
    // the clamped table is still sent. The second report names argument 4, so the two red values
    // are not reported back to back.
    kiro::COTRGB(0, r, g, b, 2);
    EXPECT_THAT(codes(), ElementsAre(113, 113, 113));
    EXPECT_EQ(errors[0][5], -9999);
    EXPECT_EQ(errors[0][2], 2);
    EXPECT_EQ(errors[1][2], 4);
    EXPECT_THAT(device.instructions(), ElementsAre("11.1 0 255 0 0 0 0 255"));

    // A count beyond the arrays given is an argument error, not a read past them.
    errors.clear();
    device.clear();
    kiro::COTRGB(0, r, g, b, 3);
    EXPECT_THAT(codes(), ElementsAre(113));
    EXPECT_EQ(errors[0][2], 5);
    EXPECT_TRUE(device.instructions().empty());
}

TEST_F(ColoursTest, LineWidthIsSentInRoundedTenths)
{
    open_device(true);
    lower_to = 1;
    // Widths become tenths: 0.04 rounds to 0 and 0.05 to 1, while 25.5 gives 255, the largest
    // accepted. 25.6 gives 256 and is refused, as are the negative, infinite and huge widths; a
    // refused width sends nothing.
    for (float w : {1.0f, 0.04f, 0.05f, 25.5f, 25.6f, -0.2f, std::numeric_limits<float>::infinity(), 1e20f})
        kiro::LINWID(w);
    EXPECT_THAT(device.instructions(), ElementsAre("12.2 10", "12.2 0", "12.2 1", "12.2 255"));
    EXPECT_THAT(codes(), ElementsAre(113, 113, 113, 113));
    EXPECT_EQ(errors[0][5], 256);
}

TEST(PenTest, ColoursReduceToTheNearestPen)
{
    struct Case {
        int r, g, b, pen;
    };
    // The cases pin where the pen changes: 127, 63, 127 still gives 100 as black does, while 128,
    // 0, 0 gives 60. Green at 127 gives 0, the same pen as white, and at 255 gives 30.
    const Case cases[] = {
        {0, 0, 0, 100},  {255, 255, 255, 0}, {200, 10, 220, 10}, {20, 30, 128, 20},
        {0, 255, 0, 30}, {255, 192, 0, 40},  {255, 100, 0, 50},  {127, 63, 127, 100},
        {128, 0, 0, 60}, {0, 200, 200, 70},  {0, 127, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kiro::detail::PENMAP(c.r, c.g, c.b), c.pen) << c.r << " " << c.g << " " << c.b;
}

}  // namespace
