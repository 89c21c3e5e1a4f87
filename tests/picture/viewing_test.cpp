#include "tests/picture/fixture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <string_view>

namespace {

using picturetest::PictureTest;
using ViewingTest = PictureTest;

float el(const ylda::Matrix& m, int i, int j) { return m[static_cast<std::size_t>((j - 1) * 4 + (i - 1))]; }

TEST_F(ViewingTest, AxonyBuildsScreenAxesFromTheEyeAndTheUpAxis)
{
    struct Case {
        std::array<float, 3> eye;
        int up;
        std::array<float, 3> x, y, e;
    };
    const float r = 1.0F / std::sqrt(2.0F);
    const Case cases[] = {
        // clang-format off
        {{1, 0, 0}, 3, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, -2, 0}, 3, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 1, 0}, 3, {-r, r, 0}, {0, 0, 1}, {r, r, 0}},
        {{0, 0, 1}, 3, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    // eye along the up axis: the fixed table
        {{0, 0, 5}, -3, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 1, 0}, 2, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, 1, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, 1, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        // Components whose squares leave the float range give the same view.
        {{1e20F, 1e20F, 0}, 3, {-r, r, 0}, {0, 0, 1}, {r, r, 0}},
        {{0, -3e38F, 0}, 3, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{3e38F, 3e38F, 0}, 3, {-r, r, 0}, {0, 0, 1}, {r, r, 0}},
        {{0.01F, 1e-30F, 0}, 3, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eye[0] << "," << c.eye[1] << "," << c.eye[2] << " up " << c.up);
        ylda::Matrix m{};
        m.fill(7.0F);
        ylda::AXONY(c.eye, 0.001F, c.up, m);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_NEAR(el(m, 1, j), c.x[static_cast<std::size_t>(j - 1)], 1e-6);
            EXPECT_NEAR(el(m, 2, j), c.y[static_cast<std::size_t>(j - 1)], 1e-6);
            EXPECT_NEAR(el(m, 3, j), c.e[static_cast<std::size_t>(j - 1)], 1e-6);
        }
        EXPECT_EQ(el(m, 4, 4), 1.0F);
        EXPECT_EQ(el(m, 4, 1), 7.0F);  // not written
    }
}

TEST_F(ViewingTest, AxonyRefusesAZeroEyeAndStopsOnABadUpAxis)
{
    ylda::Matrix m{};
    m.fill(7.0F);
    ylda::AXONY(std::array<float, 3>{0, 0, 0}, 0.001F, 3, m);
    EXPECT_THAT(m, testing::Each(7.0F));
    EXPECT_TRUE(logged("LENGTH OF VECTOR FOR EYEPOINT"));
    // An eye that is not finite has no direction either.
    ylda::AXONY(std::array<float, 3>{INFINITY, 1, 0}, 0.001F, 3, m);
    ylda::AXONY(std::array<float, 3>{1, NAN, 0}, 0.001F, 3, m);
    EXPECT_THAT(m, testing::Each(7.0F));
    EXPECT_THROW(ylda::AXONY(std::array<float, 3>{1, 0, 0}, 0.001F, 4, m), jurvak::ExitRequested);
    EXPECT_TRUE(logged("WRONG IAX ARRAY VALUE"));
}

TEST_F(ViewingTest, RotmatTurnsRightHandedAboutEachAxis)
{
    struct Case {
        int axis;
        std::array<float, 3> turned;  // the image of a unit vector under 90 degrees
        std::array<float, 3> from;
    };
    const Case cases[] = {
        // clang-format off
        {1, {0, 0, 1}, {0, 1, 0}},  // y to z
        {2, {1, 0, 0}, {0, 0, 1}},  // z to x
        {3, {0, 1, 0}, {1, 0, 0}},  // x to y
        {9, {0, 0, 1}, {0, 1, 0}},  // any other number: about x
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        float angle = 90.0F;
        ylda::Rotation r{};
        ylda::ROTMAT(c.axis, angle, r);
        EXPECT_NEAR(angle, std::numbers::pi_v<float> / 2.0F, 1e-6);
        for (int i = 0; i < 3; ++i) {
            float v = 0.0F;
            for (int j = 0; j < 3; ++j)
                v += r[static_cast<std::size_t>(j * 3 + i)] * c.from[static_cast<std::size_t>(j)];
            EXPECT_NEAR(v, c.turned[static_cast<std::size_t>(i)], 1e-6);
        }
    }
}

TEST_F(ViewingTest, PiecesWalkTheQuadrantsDepthFirst)
{
    struct Step {
        int reset, split;
        int code, end;
    };
    // From the whole picture: split, the quadrants, a split of the fourth,
    // its quadrants, and the end.
    const Step steps[] = {
        // clang-format off
        {1, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 2, 0},  {0, 0, 3, 0},  {0, 1, 16, 0}, {0, 0, 17, 0},
        {0, 0, 18, 0}, {0, 0, 19, 0}, {0, 0, 4, 0}, {0, 1, 21, 0}, {0, 0, 22, 0}, {0, 0, 23, 0},
        {0, 0, 24, 0}, {0, 0, 0, 1},
        // clang-format on
    };
    for (const Step& s : steps) {
        int end = -1;
        ylda::NXTPCE(s.reset, s.split, end);
        EXPECT_EQ(ylda::piece_code(), s.code);
        EXPECT_EQ(end, s.end);
    }
    // From 9 (digits 1, 4) the next piece is 2.
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    ylda::NXTPCE(0, 1, end);
    ylda::NXTPCE(0, 1, end);
    for (int k = 0; k < 3; ++k)
        ylda::NXTPCE(0, 0, end);
    ASSERT_EQ(ylda::piece_code(), 9);
    ylda::NXTPCE(0, 0, end);
    EXPECT_EQ(ylda::piece_code(), 2);
}

TEST_F(ViewingTest, SplittingStopsAtTheDepthLimitWithAWarning)
{
    int end = 0;
    ylda::NXTPCE(1, 0, end);
    for (int k = 0; k < ylda::kMaxPieceDepth; ++k)
        ylda::NXTPCE(0, 1, end);
    const int deepest = ylda::piece_code();
    EXPECT_EQ(deepest, 1 + 5 + 25 + 125 + 625 + 3125);
    ylda::NXTPCE(0, 1, end);  // refused: the next piece instead
    EXPECT_EQ(ylda::piece_code(), deepest + 1);
    EXPECT_EQ(end, 0);
    EXPECT_TRUE(logged("PICTURE TOO COMPLEX"));
    // Asking to split every piece still ends: the whole tree has fewer than
    // 4^7 nodes.
    int pieces = 0;
    while (end == 0 && pieces < 16384) {
        ylda::NXTPCE(0, 1, end);
        ++pieces;
    }
    EXPECT_EQ(end, 1);
}

TEST_F(ViewingTest, PicwinSetsTheWindowOfThePiece)
{
    start(1);
    ylda::INIDEV();
    const float unit[4] = {0.0F, 1.0F, 0.0F, 1.0F};
    ylda::SLTSET(unit, 1);
    struct Case {
        std::vector<int> splits;  // split, or next pieces, from the whole picture
        std::array<float, 4> window;
    };
    const Case cases[] = {
        // clang-format off
        {{}, {0, 1, 0, 1}},
        {{1}, {0, 0.5F, 0, 0.5F}},
        {{1, 0}, {0, 0.5F, 0.5F, 1}},
        {{1, 0, 0}, {0.5F, 1, 0, 0.5F}},
        {{1, 0, 0, 0}, {0.5F, 1, 0.5F, 1}},
        {{1, 1, 0}, {0, 0.25F, 0.25F, 0.5F}},  // code 7: digits 1, 2
        // clang-format on
    };
    for (const Case& c : cases) {
        int end = 0;
        ylda::NXTPCE(1, 0, end);
        for (int split : c.splits)
            ylda::NXTPCE(0, split, end);
        SCOPED_TRACE(ylda::piece_code());
        ylda::PICWIN(1);
        std::array<float, 6> w{};
        kiro::DATWIN(w);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(w[i], c.window[i], 1e-6);
    }
}

TEST_F(ViewingTest, SlotsAreLaidOutFromTheDisplaysArea)
{
    start(72);
    ylda::INIDEV();  // 1.4 x 1.0
    // The margin is a thousandth of slot 1's side, 1 - 2e.
    const float e = 0.001F / 1.002F;
    struct Case {
        int slot;
        std::array<float, 4> box;  // x min, x max, y min, y max
    };
    const Case cases[] = {
        {1, {0.4F + e, 1.4F - e, e, 1.0F - e}}, {2, {e, 0.7F, e, 0.7F}},        {3, {0.7F, 1.4F - e, e, 0.7F}},
        {4, {0.4F, 0.9F, 0.5F, 1.0F - e}},      {7, {0.9F, 1.4F - e, e, 0.5F}}, {8, {0.4F + e, 1.4F - e, e, 1.0F - e}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        float box[4];
        ylda::SLTBOX(c.slot, box);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], c.box[i], 1e-6);
    }
}

// A view fitted to slot 1 is the same to the last bit however often the
// device was opened: each layout gives itself its margin, so laying the
// slots out again, or rescaling the margin to them, changes nothing.
TEST_F(ViewingTest, SlotsLaidOutAgainStayTheSameToTheLastBit)
{
    const std::array<float, 3> centre{1.0F, 2.0F, 3.0F};
    for (int device : {1, 72}) {
        SCOPED_TRACE(device);
        start(device);
        ylda::INIDEV();
        ylda::SCLTRN(5.0F, centre, 1);
        const ylda::Matrix once = ylda::transformation(1);
        std::array<float, 4> first{};
        ylda::SLTBOX(1, first);
        const float margin = ylda::margin_tolerance();
        ylda::SCLPIC();
        EXPECT_EQ(ylda::margin_tolerance(), margin);
        for (int again = 0; again < 3; ++again)
            ylda::INIDEV();
        std::array<float, 4> later{};
        ylda::SLTBOX(1, later);
        EXPECT_EQ(later, first);
        ylda::SCLTRN(5.0F, centre, 1);
        EXPECT_EQ(ylda::transformation(1), once);
    }
}

TEST_F(ViewingTest, FittingScalesEveryViewportToThePictureBox)
{
    start(1);
    ylda::INIDEV();
    const ylda::Matrix before = ylda::transformation(1);
    ylda::FITSCL();  // empty box: nothing changes
    EXPECT_EQ(ylda::transformation(1), before);
    EXPECT_EQ(ylda::IGRSC(), 1);

    ylda::PBXADD(0, 0, 0);
    ylda::PBXADD(3, 4, 0);
    ylda::PBXADD(1, 1, 0);
    ylda::FITSCL();
    float r = 0.0F;
    std::array<float, 3> centre{};
    ylda::GSPHRE(1, r, centre);
    EXPECT_NEAR(r, 5.5F, 1e-5);
    EXPECT_THAT(centre, testing::ElementsAre(1.5F, 2.0F, 0.0F));
    float s = 0.0F;
    ylda::GETSCL(1, s);
    float box[4];
    ylda::SLTBOX(1, box);
    EXPECT_NEAR(s, (box[1] - box[0]) / 5.5F, 1e-6);
    EXPECT_EQ(ylda::IGFSCL(1), 0);
    EXPECT_EQ(ylda::IGRSC(), 0);

    // The sphere's centre lands on the slot's centre.
    std::array<float, 3> q{};
    ylda::TRNPNT(ylda::transformation(1), centre, q);
    EXPECT_NEAR(q[0], (box[0] + box[1]) / 2.0F, 1e-6);
    EXPECT_NEAR(q[1], (box[2] + box[3]) / 2.0F, 1e-6);
}

// The sphere's centre is drawn at the slot's centre after every turn of the
// view and every new eye direction, also after a plot fitted the view into
// its drawing area and gave it back.
TEST_F(ViewingTest, TheSpheresCentreStaysOnTheSlotsCentreAfterTurnsAndPlots)
{
    start(1);
    ylda::INIDEV();
    const std::array<float, 3> centre{3.0F, -2.0F, 7.0F};
    ylda::SCLTRN(4.0F, centre, 1);
    float box[4];
    ylda::SLTBOX(1, box);
    const auto expect_centred = [&](std::string_view after) {
        SCOPED_TRACE(after);
        std::array<float, 3> q{};
        ylda::TRNPNT(ylda::transformation(1), centre, q);
        EXPECT_NEAR(q[0], (box[0] + box[1]) / 2.0F, 1e-5);
        EXPECT_NEAR(q[1], (box[2] + box[3]) / 2.0F, 1e-5);
        EXPECT_EQ(el(ylda::viewing_matrix(1), 4, 4), 1.0F);
    };
    for (int axis = 1; axis <= 3; ++axis) {
        for (int order : {0, 1}) {
            float angle = 30.0F * static_cast<float>(axis);
            ylda::Rotation r{};
            ylda::ROTMAT(axis, angle, r);
            ylda::ROTVPT(1, r, order);
            expect_centred("a turn about axis " + std::to_string(axis));
        }
    }

    const std::array<float, 4> area{0.1F, 0.5F, 0.3F, 0.7F};
    ylda::Matrix old{};
    ylda::PLTVPT(area, 1.0F, 1, old);
    ylda::RSTVPT(1, old);
    float after[4];
    ylda::SLTBOX(1, after);
    EXPECT_THAT(after, testing::ElementsAreArray(box));
    float angle = 90.0F;
    ylda::Rotation r{};
    ylda::ROTMAT(3, angle, r);
    ylda::ROTVPT(1, r, 1);
    expect_centred("a turn after a plot");
    ylda::SEYDIR(1, std::array<float, 3>{0.0F, -1.0F, 0.0001F}, 3);
    expect_centred("a new eye direction after a plot");
}

}  // namespace
