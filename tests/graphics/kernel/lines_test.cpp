// Lines, markers and arcs as instruction streams on a capture device.

#include "tests/graphics/kernel/fixture.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

using kirotest::CaptureDriver;
using kirotest::KernelTest;
using testing::ElementsAre;

class LinesTest : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        open(device, 90);
        kiro::WINDW(std::array<float, 4>{0, 10, 0, 10});
        open_segment();
        device.clear();
    }
    CaptureDriver device;
};

class RecordingSink : public kiro::HiddenLineSink {
public:
    void HIDLIN(std::span<const float, 3> point, int flag) override
    {
        lines.push_back(std::to_string(flag) + " " + std::to_string(static_cast<int>(point[0])) + " " +
                        std::to_string(static_cast<int>(point[1])));
    }
    std::vector<std::string> lines;
};

TEST_F(LinesTest, PolylineSendsOneMoveAndTheLineTypeOnlyWhenItChanges)
{
    kiro::LINE(1, 1, 0);
    kiro::LINE(1, 2, 0);  // moves are not sent until a line is visible
    kiro::LINE(2, 2, 1);
    kiro::LINE(3, 1, 1);
    kiro::LINE(4, 4, 2);
    kiro::LINE3(5, 4, 3, 2);
    EXPECT_THAT(device.instructions(),
                ElementsAre("5.1 1 2 0", "5.3 2 2 0", "5.3 3 1 0", "8.1 2", "5.3 4 4 0", "5.3 5 4 3"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(LinesTest, ClippedLineResumesWithAMoveToItsEntryPoint)
{
    kiro::CLICTL(1);
    kiro::LINE(5, 5, 0);
    kiro::LINE(15, 5, 1);  // leaves the window
    kiro::LINE(15, 8, 1);  // wholly outside
    kiro::LINE(5, 6, 1);   // comes back in
    kiro::LINE(6, 6, 1);
    EXPECT_THAT(device.instructions(), ElementsAre("5.1 5 5 0", "5.3 10 5 0", "5.1 10 7 0", "5.3 5 6 0", "5.3 6 6 0"));
}

TEST_F(LinesTest, NamesAndHiddenLinesGoAlongWithTheLine)
{
    RecordingSink sink;
    kiro::set_hidden_line_sink(&sink);
    kiro::set_hidden_collection(1);
    kiro::LINE(1, 1, 0);
    kiro::detail::state().p.one_shot_name = 7;
    kiro::LINE(2, 1, 1);
    kiro::LINE(3, 1, 1);
    EXPECT_THAT(device.instructions(), ElementsAre("3 7", "5.1 1 1 0", "5.3 2 1 0", "3 0", "5.3 3 1 0"));
    EXPECT_THAT(sink.lines, ElementsAre("0 1 1", "1 2 1", "1 3 1"));
}

// A line that reaches the window only at a point of its border, as one
// ending on the border between two pieces of a picture does, hands over
// no line for hidden lines; one that runs on inside does.
TEST_F(LinesTest, ALineTouchingTheWindowAtItsBorderIsNoHiddenLine)
{
    RecordingSink sink;
    kiro::set_hidden_line_sink(&sink);
    kiro::set_hidden_collection(1);
    kiro::CLICTL(1);
    kiro::LINE(12, 8, 0);
    kiro::LINE(10, 5, 1);  // ends on the right border
    kiro::LINE(14, 5, 1);  // starts on it and leaves
    kiro::LINE(8, 5, 1);   // comes in across it
    EXPECT_THAT(sink.lines, ElementsAre("0 10 5", "1 8 5"));
}

TEST_F(LinesTest, WithoutASegmentTheUserPointMovesAndNothingIsDrawn)
{
    kiro::LINE(1, 1, 0);
    kiro::detail::state().open_segment = 0;
    kiro::LINE(4, 4, 1);
    kiro::LINE(5, 5, 1);
    EXPECT_THAT(codes(), ElementsAre(82));
    const kiro::detail::Transformation& t = kiro::detail::state().t;
    EXPECT_THAT(t.current, ElementsAre(5, 5, 0));
    EXPECT_THAT(t.transformed, ElementsAre(1, 1, 0, 1));
    EXPECT_TRUE(device.instructions().empty());
}

TEST_F(LinesTest, LineTypeOutsideItsRangeNamesItsArgument)
{
    lower_to = 1;
    kiro::LINE(1, 1, 256);
    kiro::LINE3(1, 1, 1, -1);
    ASSERT_THAT(codes(), ElementsAre(113, 113));
    EXPECT_EQ(errors[0][2], 3);
    EXPECT_EQ(errors[1][2], 4);
    EXPECT_TRUE(device.instructions().empty());
}

TEST_F(LinesTest, MarkerSendsSizeOncePositionWhenPendingAndItsName)
{
    kiro::LINE(2, 3, 0);
    kiro::detail::state().p.one_shot_name = 9;
    kiro::MARKER(4);
    kiro::MARKER(5);
    EXPECT_THAT(device.instructions(), ElementsAre("4.6 0", "5.1 2 3 0", "3 9", "8.0 4", "3 0", "8.0 5"));

    // Outside the window with clipping on: nothing, and the name is spent.
    device.clear();
    kiro::CLICTL(1);
    kiro::LINE(12, 3, 0);
    kiro::detail::state().p.one_shot_name = 9;
    kiro::MARKER(4);
    EXPECT_TRUE(device.instructions().empty());
    EXPECT_EQ(kiro::detail::state().p.one_shot_name, 0);
}

int chords(const std::vector<std::string>& instructions)
{
    return static_cast<int>(std::count_if(instructions.begin(), instructions.end(),
                                          [](const std::string& i) { return i.rfind("5.3", 0) == 0; }));
}

TEST_F(LinesTest, ArcChordCountFollowsTheWindowAndTheResolution)
{
    struct Case {
        float angle;
        int resolution;
        int chords;
    };
    const Case cases[] = {
        {6.2831853f, 1, 41},                                            // automatic, radius 1 in a window 10 wide
        {0.1f, 1, 3},         {3.1415927f, 1, 21}, {6.2831853f, 4, 7},  // at least 7 per circle
        {6.2831853f, 24, 24}, {1.0f, -5, 5},                            // exactly that many
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " " << c.resolution);
        device.clear();
        kiro::LINE(5, 5, 0);
        kiro::detail::state().p.arc_resolution = c.resolution;
        kiro::detail::state().p.line_type = 1;
        kiro::detail::ARCGEN(c.angle, 1, 0);
        EXPECT_EQ(chords(device.instructions()), c.chords);
    }
}

TEST_F(LinesTest, FullCircleReturnsToItsStart)
{
    kiro::LINE(5, 5, 0);
    kiro::detail::state().p.line_type = 1;  // as the stored code sets it
    kiro::detail::ARCGEN(6.2831853f, 1, 0);
    const std::vector<std::string> sent = device.instructions();
    ASSERT_EQ(sent.size(), 42u);
    EXPECT_EQ(sent.front(), "5.1 5 5 0");
    const kiro::detail::Vector& end = kiro::detail::state().t.transformed;
    EXPECT_NEAR(end[0], 5, 1e-4);
    EXPECT_NEAR(end[1], 5, 1e-4);
    // The centre lies one radius in the negative x direction: the first
    // chord goes up and to the left.
    const kiro::detail::Vector first = {5 + (std::cos(6.2831853f / 41) - 1), 5 + std::sin(6.2831853f / 41), 0, 1};
    EXPECT_EQ(device.calls[1].words.size(), 4u);
    EXPECT_NEAR(std::bit_cast<float>(device.calls[1].words[1]), first[0], 1e-5);
    EXPECT_NEAR(std::bit_cast<float>(device.calls[1].words[2]), first[1], 1e-5);
}

TEST_F(LinesTest, DeviceArcsGoWholeWhenVisibleAndFinelyStepped)
{
    kiro::detail::state().slots[0].a = kiro::kCapArcs;
    kiro::LINE(5, 5, 0);
    kiro::detail::state().p.line_type = 3;
    kiro::detail::ARCGEN(6.2831853f, 1, 0);
    const std::vector<std::string> sent = device.instructions();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0], "8.1 3");
    EXPECT_EQ(sent[1], "5.1 5 5 0");
    EXPECT_EQ(sent[2], "4.12 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1");
    EXPECT_EQ(sent[3], "4.5 1 6.28319 41");
    EXPECT_EQ(sent[4], "4.14");
    EXPECT_EQ(kiro::detail::state().p.position_pending, 1);  // the pen is left at the arc's end

    // Partly visible, or coarse: stepped by the kernel.
    device.clear();
    kiro::detail::ARCGEN(6.2831853f, 1, 1);
    EXPECT_EQ(chords(device.instructions()), 41);
    device.clear();
    kiro::detail::ARCGEN(0.5f, 1, 0);
    EXPECT_EQ(chords(device.instructions()), 4);
}

TEST_F(LinesTest, ArcBoxTellsWhetherTheArcStaysInside)
{
    kiro::LINE(5, 5, 0);
    struct Case {
        float angle;
        float radius;
        int result;
    };
    const Case cases[] = {
        {1.0f, 1, 0},       {6.2831853f, 1, 0}, {3.1415927f, 2, 0}, {3.1415927f, 3, 1},  // reaches x = -1
        {6.2831853f, 3, 1},                                                              // reaches x = -1
        {1.0f, 20, 1},      {-1.0f, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kiro::detail::ARCBOX(c.angle, c.radius, std::cos(c.angle), std::sin(c.angle)), c.result)
            << c.angle << " " << c.radius;
}

}  // namespace
