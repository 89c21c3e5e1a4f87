#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <sstream>

namespace {

using picturetest::PictureTest;
using testing::ElementsAre;
using testing::ElementsAreArray;

class DrawingTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        start(72);
        ASSERT_EQ(ylda::INIDEV(), 0);
        ASSERT_EQ(ylda::IGVFLG(1, 1), 1);
        ylda::PBXADD(-1, -1, -1);
        ylda::PBXADD(2, 2, 2);
        ylda::FITSCL();
        ylda::NEWPIC();
        ylda::PICWIN(1);
        kiro::BGNPIC(1);
        display.clear();
    }

    // Window x and y of every point instruction, in order, with the opcode
    // ("5.1" moves, "5.3" draws); "fill" and "end" mark polygons.
    struct Item {
        std::string kind;
        float x = 0.0F;
        float y = 0.0F;
        float z = 0.0F;
    };
    std::vector<Item> items() const
    {
        std::vector<Item> out;
        for (const std::string& i : display.instructions()) {
            if (i.starts_with("8.11 ")) {
                out.push_back({i == "8.11 0" ? "end" : "fill"});
            } else if (i.starts_with("5.")) {
                std::istringstream in(i.substr(4));
                Item it{i.substr(0, 3)};
                in >> it.x >> it.y >> it.z;
                out.push_back(it);
            } else if (i.starts_with("7.")) {
                out.push_back({i});
            }
        }
        return out;
    }

    std::array<float, 3> window(std::span<const float, 3> p) const
    {
        std::array<float, 3> q{};
        ylda::TRNPNT(ylda::transformation(1), p, q);
        return q;
    }

    // Model points on a circle in the x-y plane, as DRAWPL takes them.
    static std::vector<float> ring(int n)
    {
        std::vector<float> p;
        for (int i = 0; i < n; ++i) {
            const double a = 2.0 * 3.14159265358979 * i / n;
            p.push_back(static_cast<float>(std::cos(a)));
            p.push_back(static_cast<float>(std::sin(a)));
            p.push_back(0.0F);
        }
        return p;
    }

    // The filled polygons and the outline as 1-based point numbers.
    struct Drawn {
        std::vector<std::vector<int>> fills;
        std::vector<int> outline;
        bool raised = true;  // every outline point lies above its point
    };
    Drawn drawn(const std::vector<float>& p, int n)
    {
        std::vector<std::array<float, 3>> q;
        for (int i = 0; i < n; ++i)
            q.push_back(window(std::span<const float, 3>(p.data() + 3 * i, 3)));
        auto number = [&](const Item& it) {
            for (int i = 0; i < n; ++i)
                if (std::fabs(q[static_cast<std::size_t>(i)][0] - it.x) < 1e-4F &&
                    std::fabs(q[static_cast<std::size_t>(i)][1] - it.y) < 1e-4F)
                    return i + 1;
            return 0;
        };
        Drawn d;
        bool in_fill = false;
        for (const Item& it : items()) {
            if (it.kind == "fill") {
                in_fill = true;
                d.fills.emplace_back();
            } else if (it.kind == "end") {
                in_fill = false;
                if (d.fills.back().size() > 1 && d.fills.back().back() == d.fills.back().front())
                    d.fills.back().pop_back();  // the kernel closes the polygon
            } else if (in_fill) {
                d.fills.back().push_back(number(it));
            } else if (it.kind.starts_with("5.")) {
                const int k = number(it);
                if (d.outline.empty() || d.outline.back() != k)
                    d.outline.push_back(k);
                if (k > 0 && !(it.z > q[static_cast<std::size_t>(k - 1)][2]))
                    d.raised = false;
            }
        }
        return d;
    }
};

TEST_F(DrawingTest, PolygonsAreFilledByTheTriangulationTableAndOutlinedAbove)
{
    using V = std::vector<int>;
    using VV = std::vector<V>;
    struct Case {
        int n;
        int code;
        VV fills;
        V outline;
    };
    const Case cases[] = {
        {4, 0, {}, {1, 2, 3, 4, 1}},
        {4, 1, {}, {1, 2, 3, 4, 1}},  // odd with fewer than five points: every point
        {5, 1, {}, {1, 3, 5, 1}},
        {3, 4, {{1, 2, 3}}, {1, 2, 3, 1}},
        {6, 2, {{1, 2, 3, 4, 5, 6}}, {1, 2, 3, 4, 5, 6, 1}},
        {4, 4, {{1, 2, 3}, {1, 3, 4}}, {1, 2, 3, 4, 1}},
        {6, 4, {{1, 2, 6}, {2, 4, 6}, {2, 3, 4}, {4, 5, 6}}, {1, 2, 3, 4, 5, 6, 1}},
        {6, 5, {{1, 3, 5}}, {1, 3, 5, 1}},
        {8, 4, {{1, 2, 8}, {2, 6, 8}, {2, 3, 4}, {2, 4, 6}, {4, 5, 6}, {6, 7, 8}}, {1, 2, 3, 4, 5, 6, 7, 8, 1}},
        {8, 5, {{1, 3, 5}, {1, 5, 7}}, {1, 3, 5, 7, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " points, code " << c.code);
        display.clear();
        const std::vector<float> p = ring(c.n);
        ylda::DRAWPL(p, c.n, c.code, 3, 4, 1, 1);
        kiro::SNDINS();
        const Drawn d = drawn(p, c.n);
        EXPECT_EQ(d.fills, c.fills);
        EXPECT_EQ(d.outline, c.outline);
        EXPECT_TRUE(d.raised);
    }
}

TEST_F(DrawingTest, TriangulatedPolygonsOfOtherSizesStop)
{
    const std::vector<float> p = ring(5);
    EXPECT_THROW(ylda::DRAWPL(p, 5, 4, 3, 4, 1, 1), jurvak::ExitRequested);
    EXPECT_TRUE(logged("DRAWPL"));
}

TEST_F(DrawingTest, NothingIsDrawnInAnUndrawnSlot)
{
    ylda::STVFLG(1, 1, 0);
    const std::vector<float> p = ring(4);
    ylda::DRAWPL(p, 4, 4, 3, 4, 1, 1);
    const float a[3] = {0, 0, 0};
    ylda::DRAWLN(a, 1);
    kiro::SNDINS();
    EXPECT_TRUE(items().empty());
}

}  // namespace

