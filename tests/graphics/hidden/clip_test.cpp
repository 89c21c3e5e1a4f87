// The parts of a piece outside a hider.

#include "tests/graphics/hidden/outline.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace {

using hlhstest::all_edges;
using hlhstest::outline;

std::vector<hlhs::Polygon> outside(const hlhs::Polygon& a, const hlhs::Polygon& b)
{
    std::vector<hlhs::Polygon> pieces;
    if (hlhs::HIDXSC(a, b, all_edges(a), all_edges(b)) > 0)
        hlhs::HIDCLP(a, b, pieces);
    return pieces;
}

hlhs::Polygon box(float x1, float y1, float x2, float y2, float z = 0)
{
    hlhs::Polygon q = hlhstest::planar({{x1, y1, z}, {x2, y1, z}, {x2, y2, z}, {x1, y2, z}});
    return q;
}

using hlhstest::area;
using hlhstest::corners;
using hlhstest::Corners;

class HidclpTest : public hlhstest::HiddenTest {};

TEST_F(HidclpTest, BuildsTheOutsidePartsWithTheHidersEdgesReversedAndHidden)
{
    const hlhs::Polygon a = box(0, 0, 10, 10);
    std::vector<hlhs::Polygon> pieces = outside(a, box(5, 5, 15, 15, 1));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(corners(pieces[0]), (Corners{{5, 10, 5}, {0, 10, 7}, {0, 0, 1}, {10, 0, 3}, {10, 5, -5}, {5, 5, -3}}));
    EXPECT_FLOAT_EQ(pieces[0].v.back().x, 5);
    EXPECT_FLOAT_EQ(pieces[0].box[3], 10);

    // A hider across the middle leaves two parts. Its edges come out
    // hidden on the piece, except one that was itself not drawn: that one
    // comes out drawn.
    hlhs::Polygon bar = box(10, -5, 20, 15, 1);
    bar.v[1].code = -bar.v[1].code;  // its right edge (20,-5)-(20,15) is not drawn
    pieces = outside(box(0, 0, 30, 10), bar);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FLOAT_EQ(area(pieces[0]) + area(pieces[1]), 200);
    bool found_drawn_reversed = false;
    for (const hlhs::Polygon& p : pieces)
        for (const auto& c : corners(p))
            if (c[0] == 20 && c[1] == 10 && c[2] == 7)
                found_drawn_reversed = true;
    EXPECT_TRUE(found_drawn_reversed);
}

TEST_F(HidclpTest, MergesHiderEdgesAlongOneLine)
{
    // The hider's bottom edge is in two collinear pieces.
    const hlhs::Polygon b = hlhstest::planar({{5, 5, 1}, {8, 5, 1}, {15, 5, 1}, {15, 15, 1}, {5, 15, 1}});
    const std::vector<hlhs::Polygon> pieces = outside(box(0, 0, 10, 10), b);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].edges(), 6);
    EXPECT_FLOAT_EQ(area(pieces[0]), 75);
}

TEST_F(HidclpTest, CutsAPieceAcrossAThinHiderWhoseTipRunsOutOfIt)
{
    // A thin triangle enters the piece across its lower edge and leaves it
    // across its upper right edge 30 units before its tip, where it is
    // narrower than the outline tolerance. Each edge of the piece crosses
    // both long edges of b, which meet at the tip: four crossings. The
    // piece is cut in two along b, and no part goes round the tip outside
    // the piece.
    const hlhs::Polygon a = hlhstest::planar({{295.54f, 644.215f, 0}, {272.722f, 566.847f, 0}, {672.394f, 359.506f, 0}});
    const hlhs::Polygon b = hlhstest::planar({{376.231f, 479.631f, 1}, {453.29f, 554.243f, 1}, {376.675f, 480.253f, 1}});
    ASSERT_EQ(hlhs::HIDXSC(a, b, all_edges(a), all_edges(b)), 4);
    std::vector<hlhs::Polygon> pieces;
    ASSERT_TRUE(hlhs::HIDCLP(a, b, pieces));
    ASSERT_EQ(pieces.size(), 2u);
    float total = 0;
    for (const hlhs::Polygon& p : pieces) {
        total += area(p);
        for (const hlhs::Vertex& v : p.v)
            EXPECT_GE(hlhs::HIDPIN(v.x, v.y, a), 0) << v.x << ", " << v.y;
    }
    EXPECT_LT(total, area(a));
    EXPECT_GT(total, area(a) - area(b));
}

TEST_F(HidclpTest, ASliverAlongAnEdgePastTheInnerCornerLeavesTwoPartsWithoutASlit)
{
    // The sliver's first edge lies on the piece's edge from (404, 451) to
    // the inner corner at (347, 587); past the corner it crosses the piece's
    // outline twice. The walk back along it runs along that edge again.
    const hlhs::Polygon a = hlhstest::planar({{400.1261f, 609.0236f, 0},
                                              {397.5770f, 614.5304f, 0},
                                              {323.7216f, 581.8613f, 0},
                                              {410.2743f, 394.8829f, 0},
                                              {484.1297f, 427.5520f, 0},
                                              {462.5752f, 474.1158f, 0},
                                              {404.1565f, 450.6317f, 0},
                                              {347.3724f, 586.9567f, 0}});
    const hlhs::Polygon b = hlhstest::planar(
        {{404.1565f, 450.6317f, 1}, {347.3724f, 586.9567f, 1}, {311.7195f, 672.0591f, 1}, {365.7141f, 542.4310f, 1}});
    const std::vector<hlhs::Polygon> pieces = outside(a, b);
    ASSERT_EQ(pieces.size(), 2u);
    float sum = 0;
    for (const hlhs::Polygon& p : pieces) {
        sum += area(p);
        for (int i = 0; i < p.edges(); ++i)
            for (int j = 0; j < p.edges(); ++j) {
                const hlhs::Vertex &p1 = p.v[std::size_t(i)], &q1 = p.v[std::size_t(i) + 1];
                const hlhs::Vertex &p2 = p.v[std::size_t(j)], &q2 = p.v[std::size_t(j) + 1];
                EXPECT_FALSE(p1.x == q2.x && p1.y == q2.y && q1.x == p2.x && q1.y == p2.y) << "a slit at edge " << i;
            }
    }
    // The sliver is under 0.2 wide: the parts keep all but that much.
    EXPECT_NEAR(sum, area(a), 40);
    EXPECT_LT(sum, area(a));
}

TEST_F(HidclpTest, ASliverAlongAnEdgeAcrossANotchLeavesTheNotchOut)
{
    // A slit runs into the piece from its right edge up to (434, 341); a
    // notch, a corner of a nearer polygon cut out of the piece, opens on
    // the slit's lower side between (452.3, 304.6) and (453.1, 303.0) and
    // reaches down to (450.4, 301.4). The sliver lies along that side, on
    // the piece, under 0.05 thick: the notch's ends lie on both its long
    // edges, and the piece leaves and enters it there across its lower one.
    const hlhs::Polygon a = outline({{452.269257f, 304.581604f, 0},
                                     {452.247437f, 304.624878f, 0},
                                     {434.12854f, 340.627502f, 0},
                                     {452.303345f, 304.722076f, 0},
                                     {474.080872f, 342.576904f, 0},
                                     {463.0065f, 491.105713f, 0},
                                     {186.417999f, 308.045746f, 0},
                                     {483.272339f, 219.301239f, 0},
                                     {481.155823f, 247.687973f, 0},
                                     {466.424744f, 276.454254f, 0},
                                     {453.06134f, 303.00766f, 0},
                                     {450.40744f, 301.426514f, 0}});
    const hlhs::Polygon b = outline(
        {{434.12854f, 340.627502f, 0}, {438.670868f, 331.514893f, 0}, {466.424744f, 276.454254f, 0}});
    const std::vector<hlhs::Polygon> pieces = outside(a, b);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT(area(pieces[0]), area(a));
    EXPECT_GT(area(pieces[0]), area(a) - 1);
    EXPECT_LT(hlhs::HIDPIN(451.9f, 303.0f, pieces[0]), 0);  // in the notch
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidclpTest, AnOutlineMeetingItselfIsSplitIntoPartsUnlessItEnclosesAHole)
{
    // The hider's corner lies 0.049 inside the piece's right edge, within
    // the outline tolerance, and the hider runs out of the piece across
    // its lower and left edges: what is left right of the hider is two
    // parts that meet only at that corner, each an outline of its own,
    // and a third part lies left of it.
    const hlhs::Polygon piece = hlhstest::planar(
        {{457.8789f, 460.7098f, 0}, {468.6820f, 457.7623f, 0}, {469.9296f, 468.5653f, 0}});
    const hlhs::Polygon corner = outline(
        {{458.7942f, 456.9583f, 1}, {469.5029f, 464.4464f, 1}, {461.1605f, 465.3008f, 1}});
    std::vector<hlhs::Polygon> pieces = outside(piece, corner);
    ASSERT_EQ(pieces.size(), 3u);
    float total = 0;
    for (const hlhs::Polygon& p : pieces) {
        EXPECT_GT(area(p), 0.5f);
        EXPECT_EQ(p.edges(), 3);
        total += area(p);
    }
    EXPECT_NEAR(total, 34.11, 0.5);  // the piece less what of the hider lies on it

    // A piece with a spike out along a line and back, and a hider beside
    // the spike: the hider is a hole in what is left, joined to its outline
    // along the spike, and is not taken for a part of its own.
    const hlhs::Polygon spiked = hlhstest::planar({{287.5689f, 499.9699f, 0},
                                                   {342.2502f, 482.6837f, 0},
                                                   {366.5794f, 573.8250f, 0},
                                                   {260.6707f, 607.3054f, 0},
                                                   {236.3415f, 516.1642f, 0},
                                                   {287.5637f, 499.9716f, 0},
                                                   {294.0976f, 508.4449f, 0},
                                                   {306.2842f, 524.2098f, 0}});
    const hlhs::Polygon beside = outline(
        {{306.2842f, 524.2098f, 1}, {294.0976f, 508.4449f, 1}, {305.6451f, 499.5228f, 1}});
    pieces = outside(spiked, beside);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(area(pieces[0]), area(spiked) - area(beside), 0.5);
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidclpTest, RandomPartsCoverWhatTheHiderLeavesOnceAndNothingElse)
{
    std::mt19937 random(59);
    std::uniform_real_distribution<float> unit(0, 1);
    auto star = [&](float cx, float cy) { return hlhstest::star(random, cx, cy, 10); };
    int checked = 0;
    for (int n = 0; n < 300; ++n) {
        const hlhs::Polygon a = star(100, 100);
        const hlhs::Polygon b = star(100 + 100 * unit(random), 100 + 100 * unit(random));
        if (a.edges() < 3 || b.edges() < 3)
            continue;
        const std::vector<hlhs::Polygon> pieces = outside(a, b);
        if (pieces.empty())
            continue;
        SCOPED_TRACE(testing::Message() << "pair " << n);
        float total = 0;
        for (const hlhs::Polygon& p : pieces) {
            EXPECT_GT(area(p), 0);
            total += area(p);
        }
        EXPECT_LE(total, area(a) + 0.5f);
        for (int sample = 0; sample < 200; ++sample) {
            const float x = a.box[0] + (a.box[1] - a.box[0]) * unit(random);
            const float y = a.box[2] + (a.box[3] - a.box[2]) * unit(random);
            const int in_a = hlhs::HIDPIN(x, y, a);
            const int in_b = hlhs::HIDPIN(x, y, b);
            int covering = 0;
            bool near_a_part = false;
            for (const hlhs::Polygon& p : pieces) {
                const int in_p = hlhs::HIDPIN(x, y, p);
                covering += in_p == 1;
                near_a_part = near_a_part || in_p == 0;
            }
            if (in_a == 0 || in_b == 0 || near_a_part)
                continue;
            ASSERT_EQ(covering, in_a == 1 && in_b == -1 ? 1 : 0) << "point " << x << ", " << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace
