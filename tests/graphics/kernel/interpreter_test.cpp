// INSERT: segments stored on the recorder replayed into the open segment.

#include "tests/graphics/kernel/fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>

namespace {

using kirotest::CaptureDriver;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

class InterpreterTest : public kirotest::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        kiro::NITDEV(0);
        int id = 0;
        kiro::ALOBUF(4000, 0, 0, id);
        device.b = kiro::kCapColourTable;
        open(device, 90);
    }

    void record(int n, const std::function<void()>& draw)
    {
        kiro::SELDEV(0);
        kiro::BGNPIC(n);
        draw();
        kiro::ENDPIC();
        kiro::SELDEV(90);
    }

    // What the device gets inside a segment of its own.
    std::vector<std::string> on_device(int n, const std::function<void()>& draw)
    {
        device.clear();
        kiro::BGNPIC(n);
        draw();
        kiro::ENDPIC();
        std::vector<std::string> out = device.instructions();
        // Leave out the segment bracket.
        out.erase(std::remove_if(out.begin(), out.end(), [](const std::string& s) { return s.rfind("10 ", 0) == 0; }),
                  out.end());
        return out;
    }

    CaptureDriver device;
};

void picture()
{
    kiro::LINE(0.25f, 0.5f, 0);
    kiro::LINE(0.75f, 0.5f, 1);
    kiro::LINE(0.75f, 0.75f, 2);
    kiro::LINE(0.75f, 0.25f, 2);  // x repeats: stored compressed
    kiro::MARKER(3);
    kiro::COTIND(4);
    kiro::LINE(0.5f, 0.5f, 1);
}

TEST_F(InterpreterTest, AReplayedSegmentReachesTheDeviceAsDrawingItDirectly)
{
    record(5, picture);
    const auto direct = on_device(1, picture);
    const auto replayed = on_device(2, [] { kiro::INSERT(5); });
    EXPECT_TRUE(errors.empty());
    // The direct drawing leaves colour 4; the replay sends the entry colour
    // back at its end.
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back(), "11.0 1");
    EXPECT_EQ(std::vector<std::string>(replayed.begin(), replayed.end() - 1), direct);
}

TEST_F(InterpreterTest, ASelfReferenceIsReportedAndTheRestReplayed)
{
    lower_to = 2;
    record(6, [] {
        kiro::LINE(0.5f, 0.5f, 1);
        kiro::INSVAL(1, 6);
        kiro::LINE(0.25f, 0.25f, 1);
    });
    const auto replayed = on_device(2, [] { kiro::INSERT(6); });
    ASSERT_THAT(codes(), ElementsAre(222));
    EXPECT_THAT(replayed, ElementsAre("5.1 0 0 0", "5.3 0.5 0.5 0", "5.3 0.25 0.25 0"));
    errors.clear();
    on_device(3, [] { kiro::INSERT(99); });
    EXPECT_THAT(codes(), ElementsAre(92));
}

TEST_F(InterpreterTest, AStoredWindowIsDroppedAndForbiddenWordsSkipped)
{
    lower_to = 2;
    record(7, [] {
        kiro::LINE(0.5f, 0.5f, 1);
        const float w[4] = {0, 2, 0, 2};
        kiro::WINDW(w);
        kiro::INSVAL(9, 3);  // a delete has no place in stored code
        kiro::LINE(1.0f, 0.5f, 1);
    });
    const auto replayed = on_device(2, [] { kiro::INSERT(7); });
    // The window the recording set is the current one now and goes at the
    // begin; the replay sends no window of its own.
    EXPECT_THAT(replayed, ElementsAre("4.11 2 1 2 1 1 0.5", "5.1 0 0 0", "5.3 0.5 0.5 0", "5.3 1 0.5 0"));
    EXPECT_TRUE(errors.empty()) << "the recorder does not keep a delete";
}

TEST_F(InterpreterTest, InsertedColoursStartAtOneOrInheritTheCurrentColour)
{
    record(8, [] { kiro::LINE(0.5f, 0.5f, 1); });
    auto replayed = on_device(2, [] {
        kiro::COTIND(3);
        kiro::INSERT(8);
    });
    EXPECT_THAT(replayed, ElementsAre("11.0 3", "11.0 1", "5.1 0 0 0", "5.3 0.5 0.5 0", "11.0 3"));
    kiro::INSCOL(1);
    replayed = on_device(3, [] {
        kiro::COTIND(3);
        kiro::INSERT(8);
    });
    EXPECT_THAT(replayed, ElementsAre("11.0 3", "5.1 0 0 0", "5.3 0.5 0.5 0"));
    EXPECT_TRUE(errors.empty());
}

}  // namespace
