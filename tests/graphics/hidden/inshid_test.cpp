// Resolving and drawing what was collected: the control around the resolution.

#include "tests/graphics/hidden/outline.h"

#include "graphics/kernel/state.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class InshidTest : public hlhstest::HiddenTest {
protected:
    void collect_a_line()
    {
        const float p[3] = {0.01f, 0.01f, 0};
        const float q[3] = {0.02f, 0.02f, 0};
        hlhs::HIDLIN(p, 0);
        hlhs::HIDLIN(q, 1);
    }
};

// Mode 2 resolves nothing: it paints the faces farthest first, each line
// just before the first face that reaches in front of it, so nearer faces
// cover what lies behind them. A page of one far face, one near face and a
// line between them, collected near face first.
TEST_F(InshidTest, Mode2PaintsFarthestFirstWithEachLineBeforeTheFaceInFrontOfIt)
{
    open_segment();
    hlhs::NITHID();
    hlhs::BFACEV(0);
    auto square = [](float low, float high, float z) {
        const std::array<float, 4> x = {low, high, high, low}, y = {low, low, high, high}, zs = {z, z, z, z};
        hlhs::HIDPOL(x, y, zs, 1);
    };
    square(0.2f, 0.4f, 0.8f);  // near
    square(0.1f, 0.5f, 0.2f);  // far
    const float p[3] = {0.26f, 0.3f, 0.5f}, q[3] = {0.36f, 0.3f, 0.5f};  // in one cell
    hlhs::HIDLIN(p, 0);
    hlhs::HIDLIN(q, 1);
    std::vector<std::string> drawn;
    hlhs::State& s = hlhs::state();
    s.polygon_probe = [&](const hlhs::Polygon& f) { drawn.push_back(f.box[5] > 600 ? "near" : "far"); };
    s.line_probe = [&](const hlhs::LinePiece&) { drawn.push_back("line"); };
    const int options[1] = {2};
    hlhs::INSHID(options, 1);
    s.polygon_probe = nullptr;
    s.line_probe = nullptr;
    EXPECT_EQ(drawn, (std::vector<std::string>{"far", "line", "near"}));
    EXPECT_TRUE(errors.empty());
}

// A line collected again, kept once, is drawn again where it came: in the
// cell's order by the line resolution, in the order of depth by the
// painting, as though it had been kept twice. Lines at depths 5, 3, 5
// again, 4 and 3 again, in one cell.
TEST_F(InshidTest, ALineCollectedAgainIsDrawnAgainWhereItCame)
{
    open_segment();
    for (const int mode : {99, 2}) {
        SCOPED_TRACE(mode);
        hlhs::NITHID();
        for (const float z : {0.5f, 0.3f, 0.5f, 0.4f, 0.3f}) {
            const float p[3] = {0.01f, 0.01f, z}, q[3] = {0.02f, 0.01f + z / 100, z};
            hlhs::HIDLIN(p, 0);
            hlhs::HIDLIN(q, 1);
        }
        ASSERT_EQ(hlhs::line_pieces().size(), 3u);
        std::vector<float> drawn;
        hlhs::state().line_probe = [&](const hlhs::LinePiece& l) { drawn.push_back(std::round(l.z1)); };
        const int options[1] = {mode};
        hlhs::INSHID(options, 1);
        hlhs::state().line_probe = nullptr;
        EXPECT_EQ(drawn, mode == 99 ? (std::vector<float>{500, 300, 500, 400, 300})
                                    : (std::vector<float>{300, 300, 400, 500, 500}));
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(InshidTest, NeedsAnOpenSegmentAndAnInitialisedModule)
{
    const int options[2] = {99, 0};
    hlhs::INSHID(options, 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 8);
    open_segment();
    hlhs::INSHID(options, 2);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1][0], 90);
    EXPECT_EQ(errors[1][3], 1);
}

TEST_F(InshidTest, PutsTheKernelBackAndEmptiesLinesOnlyInMode98)
{
    open_segment();
    hlhs::NITHID();
    collect_a_line();
    kiro::detail::State& kernel = kiro::detail::state();
    kernel.interiors.edge_colour = 4;
    kernel.t.clipping = 1;
    kernel.t.m[3] = 7;  // a modelling translation
    const std::size_t depth = kernel.t.stack.size();
    for (int mode : {0, 1, 2, 12, 99, 98}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const int options[3] = {mode, 1, 0};
        hlhs::INSHID(options, 3);
        EXPECT_EQ(kiro::hidden_collection(), 1);
        EXPECT_EQ(kernel.t.clipping, 1);
        EXPECT_EQ(kernel.interiors.edge_colour, 4);
        EXPECT_EQ(kernel.t.m[3], 7);
        EXPECT_EQ(kernel.t.stack.size(), depth);
        EXPECT_EQ(kernel.routine, 262);
        EXPECT_EQ(hlhs::line_pieces().size(), mode == 98 ? 0u : 1u);
        EXPECT_EQ(hlhs::state().edge_option, 1);
    }
    hlhs::INSHID(std::span<const int>{}, 0);
    EXPECT_EQ(hlhs::state().edge_option, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(InshidTest, Option3Of3DrawsEverythingInColour1SetOnceAtTheStart)
{
    open_segment();
    hlhs::NITHID();
    kiro::COTIND(5);
    const std::array<float, 4> x = {0.1f, 0.5f, 0.5f, 0.1f}, y = {0.1f, 0.1f, 0.5f, 0.5f}, z = {0.5f, 0.5f, 0.5f, 0.5f};
    hlhs::HIDPOL(x, y, z, 1);
    kiro::COTIND(7);
    collect_a_line();
    kiro::COTIND(4);
    for (const int fill : {3, 0}) {
        SCOPED_TRACE(testing::Message() << "option 3 is " << fill);
        // The colour current when each piece goes out.
        std::vector<int> colours;
        hlhs::state().polygon_probe = [&](const hlhs::Polygon&) { colours.push_back(kiro::current_colour()); };
        hlhs::state().line_probe = [&](const hlhs::LinePiece&) { colours.push_back(kiro::current_colour()); };
        const int options[3] = {0, 0, fill};
        hlhs::INSHID(options, 3);
        EXPECT_EQ(colours, (fill == 3 ? std::vector<int>{1, 1} : std::vector<int>{4, 5}));
        EXPECT_EQ(kiro::current_colour(), 4);  // put back at the end
        EXPECT_EQ(kiro::detail::state().routine, 262);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

// A picture collected again after NITHID, into the tables the last one
// left: two layers of small faces, the lower shifted, crowding every cell
// they reach, with each face's edges drawn as lines. The second picture
// draws the same pieces in the same order as the first: nothing of the
// first is left in the tables, and the line resolution's lists, reused
// from piece to piece, give each piece its own candidates.
TEST_F(InshidTest, APictureCollectedAgainDrawsTheSamePieces)
{
    open_segment();
    const auto picture = [] {
        std::vector<std::array<float, 6>> drawn;
        hlhs::NITHID();
        hlhs::state().line_probe = [&](const hlhs::LinePiece& l) { drawn.push_back({l.x1, l.y1, l.z1, l.x2, l.y2, l.z2}); };
        for (int layer = 0; layer < 2; ++layer)
            for (int i = 0; i < 30; ++i)
                for (int j = 0; j < 30; ++j) {
                    const float x = 0.1f + 0.02f * static_cast<float>(i) + 0.013f * static_cast<float>(layer);
                    const float y = 0.1f + 0.02f * static_cast<float>(j) + 0.011f * static_cast<float>(layer);
                    const float z = 0.5f - 0.2f * static_cast<float>(layer) + 0.1f * x;
                    const std::array<float, 4> xs = {x, x + 0.02f, x + 0.02f, x};
                    const std::array<float, 4> ys = {y, y, y + 0.02f, y + 0.02f};
                    const std::array<float, 4> zs = {z, z + 0.003f, z + 0.003f, z};
                    hlhs::HIDPOL(xs, ys, zs, 1);
                    for (int k = 0; k <= 4; ++k) {
                        const float p[3] = {xs[static_cast<std::size_t>(k % 4)], ys[static_cast<std::size_t>(k % 4)],
                                            zs[static_cast<std::size_t>(k % 4)]};
                        hlhs::HIDLIN(p, k == 0 ? 0 : 1);
                    }
                }
        const int options[2] = {99, 0};
        hlhs::INSHID(options, 2);
        hlhs::state().line_probe = nullptr;
        return drawn;
    };
    const std::vector<std::array<float, 6>> first = picture();
    EXPECT_EQ(hlhs::polygons().size(), 2u * 30 * 30);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(picture(), first);
    EXPECT_EQ(hlhs::polygons().size(), 2u * 30 * 30);
    EXPECT_TRUE(errors.empty());
}
