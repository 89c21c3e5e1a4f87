// Window, viewport, conversions, the matrix stack, inversion and clipping.

#include "tests/graphics/kernel/fixture.h"

namespace {

using kirotest::CaptureDriver;
using kirotest::KernelTest;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

using TransformTest = KernelTest;
using Matrix = kiro::detail::Matrix;

// Limits in the order x min, x max, y min, y max.
constexpr std::array<float, 4> kTen = {0, 10, 0, 10};

// Counts the rescalings and keeps the points the kernel hands over, so that a test can check them
// afterwards.
class RecordingSink : public kiro::HiddenLineSink {
public:
    void HIDSCL() override { ++scalings; }
    void HIDLIN(std::span<const float, 3> point, int flag) override
    {
        // The flag is stored as a float so that it fits in one array with its point.
        lines.push_back({point[0], point[1], point[2], static_cast<float>(flag)});
    }
    int scalings = 0;
    std::vector<std::array<float, 4>> lines;
};

// WINDW takes x first and stops at the first axis that is too narrow. {0, 10, 5, 5} therefore sets
// x and reports argument 3, the start of the y pair, while {3, 2, 0, 5} reports argument 1 and
// leaves even the good y limits unset.
TEST_F(TransformTest, WindowSetsEachAxisUntilOneIsTooNarrow)
{
    lower_to = 0;
    struct Case {
        std::array<float, 4> w;
        std::array<float, 4> limits;  // x min, x max, y min, y max afterwards
        int argument;                 // of error 152, 0 for none
    };
    const Case cases[] = {
        {{0, 200, 0, 100}, {0, 200, 0, 100}, 0},
        {{0, 10, 5, 5}, {0, 10, 0, 1}, 3},  // x set, y keeps its limits
        {{3, 2, 0, 5}, {0, 1, 0, 1}, 1},    // a reversed axis is too narrow
        {{0, 5e-7f, 0, 5}, {0, 1, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w[0] << " " << c.w[1] << " " << c.w[2] << " " << c.w[3]);
        // A refused axis keeps its former limits, so each row must start from the default 0 to 1
        // and not from the row before.
        kiro::reset_for_tests();
        errors.clear();
        SetUp();
        kiro::WINDW(c.w);
        // DATWIN fills six limits; only the x and y ones are compared.
        std::array<float, 6> limits{};
        kiro::DATWIN(limits);
        EXPECT_THAT(std::vector<float>(limits.begin(), limits.begin() + 4),
                    ElementsAre(c.limits[0], c.limits[1], c.limits[2], c.limits[3]));
        if (c.argument == 0) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_THAT(codes(), ElementsAre(152));
            EXPECT_EQ(errors[0][2], c.argument);
        }
        TearDown();
    }
}

TEST_F(TransformTest, WindowDerivesTheCharacterSizeUntilTheTextSetsIt)
{
    kiro::WINDW(std::array<float, 4>{0, 200, 0, 100});
    EXPECT_EQ(kiro::detail::state().p.char_width, 2.5f);
    EXPECT_EQ(kiro::detail::state().p.char_height, 2.5f);
    // From here WINDW must leave the size alone: shrinking the window from 200 to 10 wide keeps
    // 2.5.
    kiro::detail::state().p.char_size_set = true;
    kiro::WINDW(kTen);
    EXPECT_EQ(kiro::detail::state().p.char_width, 2.5f);
}

TEST_F(TransformTest, WindowChangeInsideASegmentReachesDeviceAndHiddenLines)
{
    CaptureDriver device;
    open(device, 90);
    RecordingSink sink;
    kiro::set_hidden_line_sink(&sink);
    kiro::WINDW(kTen);  // no segment: nothing sent
    open_segment();
    // The sink is told only while hidden lines are being collected, so just the second WINDW
    // counts as a scaling.
    kiro::set_hidden_collection(1);
    kiro::WINDW(std::array<float, 4>{-2, 2, 1, 3});
    // Each axis goes out as its width and centre: x from -2 to 2 gives 4 and 0, y from 1 to 3
    // gives 2 and 2, and z from 0 to 1 gives 1 and 0.5.
    EXPECT_THAT(device.instructions(), ElementsAre("4.11 4 0 2 2 1 0.5"));
    EXPECT_EQ(sink.scalings, 1);
}

TEST_F(TransformTest, WindowAndNormalisedCoordinatesConvertBothWays)
{
    kiro::WINDW(std::array<float, 4>{-10, 10, 0, 5});
    kiro::VPORT(std::array<float, 4>{0.5f, 1.0f, 0.25f, 0.75f});
    struct Case {
        std::array<float, 3> window;
        std::array<float, 3> ndc;
    };
    // The x range of 20 maps onto 0.5 and starts at 0.5, so x = -30 gives 0.5 - 20 * 0.025 = 0.
    // The y range of 5 maps onto 0.5 from 0.25, so y = 10 gives 1.25. z passes unchanged.
    const Case cases[] = {
        {{-10, 0, 0}, {0.5f, 0.25f, 0}},  // lower-left corners meet
        {{10, 5, 1}, {1.0f, 0.75f, 1}},
        {{0, 2.5f, 0.5f}, {0.75f, 0.5f, 0.5f}},
        {{-30, 10, 2}, {0.0f, 1.25f, 2}},  // outside maps linearly too
    };
    for (const Case& c : cases) {
        std::array<float, 3> ndc{};
        kiro::WINNDC(c.window[0], c.window[1], c.window[2], ndc[0], ndc[1], ndc[2]);
        EXPECT_THAT(ndc, Pointwise(FloatNear(1e-6f), c.ndc));
        std::array<float, 3> back{};
        kiro::NDCWIN(ndc[0], ndc[1], ndc[2], back[0], back[1], back[2]);
        // The way back magnifies rounding, since a step in x grows by 40, hence the wider
        // tolerance.
        EXPECT_THAT(back, Pointwise(FloatNear(1e-5f), c.window));
    }
}

TEST_F(TransformTest, StackHoldsTenMatricesWithTheirCompositionOrder)
{
    lower_to = 0;
    kiro::detail::Transformation& t = kiro::detail::state().t;
    for (int k = 0; k < 10; ++k) {
        // BGNTRN saves the state as it stands and the lines below change it afterwards, so the
        // entry saved in pass k holds m[12] = k and the order set in pass k - 1.
        kiro::BGNTRN();
        t.order = k % 2;
        t.m[12] = static_cast<float>(k + 1);
        t.matrix_set = 1;
    }
    // The eleventh push is refused and leaves the ten entries alone; word 5 of the error holds the
    // depth, 10 here and 0 for the pop from an empty stack below.
    kiro::BGNTRN();
    ASSERT_THAT(codes(), ElementsAre(162));
    EXPECT_EQ(errors[0][5], 10);
    EXPECT_EQ(t.stack.size(), 10u);

    for (int k = 9; k >= 0; --k) {
        kiro::ENDTRN();
        EXPECT_EQ(t.m[12], static_cast<float>(k)) << k;
        EXPECT_EQ(t.order, k == 0 ? 0 : (k - 1) % 2) << k;
    }
    // The first entry saved was the untouched state, so after ten pops the matrix counts as not
    // set again.
    EXPECT_EQ(t.matrix_set, 0);
    kiro::ENDTRN();
    EXPECT_THAT(codes(), ElementsAre(162, 162));
    EXPECT_EQ(errors[1][5], 0);
}

TEST_F(TransformTest, ComposedMatrixMapsUserPointsAndBack)
{
    // Scale by 2, then translate by (1, 2, 3); then a local rotation about z.
    Matrix scale_and_move = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    kiro::ENTCHK(0, -1);
    kiro::detail::MATCMP(scale_and_move);
    float x = 0, y = 0, z = 0;
    // The translation stands in elements 12 to 14: (1, 1, 1) doubles to (2, 2, 2) and moves by (1,
    // 2, 3) to (3, 4, 5).
    kiro::USRWIN(1, 1, 1, x, y, z);
    EXPECT_THAT((std::array<float, 3>{x, y, z}), ElementsAre(3, 4, 5));

    // The inverse is computed when first asked for, even in mode 0.
    float u = 0, v = 0, w = 0;
    kiro::WINUSR(0, 3, 4, 5, u, v, w);
    EXPECT_THAT((std::array<float, 3>{u, v, w}), Pointwise(FloatNear(1e-6f), std::array<float, 3>{1, 1, 1}));

    Matrix rotate = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    kiro::detail::MATCMP(rotate);  // order 0: M := L x M
    // The rotation acts after the earlier matrix: (1, 0, 0) first goes to (3, 2, 3), then x
    // becomes -2 and y becomes 3.
    kiro::USRWIN(1, 0, 0, x, y, z);
    EXPECT_THAT((std::array<float, 3>{x, y, z}), Pointwise(FloatNear(1e-6f), std::array<float, 3>{-2, 3, 3}));
    // The inverse from the earlier WINUSR no longer fits; if it were used again, x would come back
    // as (-2 - 1) / 2 = -1.5.
    kiro::WINUSR(1, -2, 3, 3, u, v, w);
    EXPECT_THAT((std::array<float, 3>{u, v, w}), Pointwise(FloatNear(1e-6f), std::array<float, 3>{1, 0, 0}));
}

TEST_F(TransformTest, InversionReportsSingularMatricesAsAStatus)
{
    struct Case {
        const char* name;
        Matrix m;
        int status;
    };
    const Case cases[] = {
        {"general", {4, 1, 0, 2, 3, 5, 1, 0, 0, 2, 6, 1, 1, 0, 3, 7}, 0},
        {"tiny scale", {1e-4f, 0, 0, 0, 0, 1e4f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0},
        {"zero row", {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1}, -1},
        {"zero column", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, -1},
        {"dependent rows", {1, 2, 0, 0, 2, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // MATINV works in place, so it gets a copy and c.m stays for the product below.
        Matrix inverse = c.m;
        // Starts at a value no row expects, so a call that leaves the status alone fails.
        int status = 1;
        kiro::detail::MATINV(inverse, status);
        EXPECT_EQ(status, c.status);
        if (status != 0)
            continue;
        const Matrix product = kiro::detail::MATMUL(c.m, inverse);
        EXPECT_THAT(product, Pointwise(FloatNear(1e-5f), kiro::detail::kIdentity));
    }

    lower_to = 1;
    kiro::ENTCHK(0, -1);
    kiro::detail::MATCMP(cases[2].m);
    // WINUSR must leave its results untouched when the matrix is singular; the 7 shows that, and
    // word 5 of the error carries MATINV's status.
    float u = 7, v = 7, w = 7;
    kiro::WINUSR(1, 1, 1, 1, u, v, w);
    EXPECT_THAT(codes(), ElementsAre(503));
    EXPECT_EQ(errors[0][5], -1);
    EXPECT_EQ(u, 7);
}

TEST_F(TransformTest, ClippingMovesEndsOntoTheWindow)
{
    kiro::WINDW(kTen);
    using P = std::array<float, 3>;
    struct Case {
        P p, q;
        int result;
        P p_after, q_after;
    };
    // The result is 0 when both ends are inside, 1 when p moved, 2 when q moved, 3 when both did
    // and 4 when nothing is visible, which leaves the ends as they were. From (15, 5) to (5, 6)
    // the line meets x = 10 half way, so p becomes (10, 5.5).
    const Case cases[] = {
        {{1, 1, 0}, {9, 9, 0}, 0, {1, 1, 0}, {9, 9, 0}},
        {{5, 5, 0}, {15, 5, 0}, 2, {5, 5, 0}, {10, 5, 0}},
        {{15, 5, 0}, {5, 6, 0}, 1, {10, 5.5f, 0}, {5, 6, 0}},
        {{-5, 5, 0}, {15, 5, 0}, 3, {0, 5, 0}, {10, 5, 0}},
        {{11, 1, 0}, {12, 9, 0}, 4, {11, 1, 0}, {12, 9, 0}},         // both beyond x max
        {{-1, 5, 0}, {5, 12, 0}, 3, {0, 6.1666667f, 0}, {0, 0, 0}},  // q_after checked below
        {{1, 1, -50}, {9, 9, 80}, 0, {1, 1, -50}, {9, 9, 80}},       // z is not clipped in two dimensions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p[0] << "," << c.p[1] << " to " << c.q[0] << "," << c.q[1]);
        P p = c.p;
        P q = c.q;
        const int result = kiro::detail::CLPSEG({p[0], p[1], p[2], 1}, {q[0], q[1], q[2], 1}, p, q);
        EXPECT_EQ(result, c.result);
        EXPECT_THAT(p, Pointwise(FloatNear(1e-5f), c.p_after));
        // All zeros in the table mean that no exact end is given; q then only has to lie within
        // the window, where OUTCOD is 0.
        if (c.q_after != P{0, 0, 0})
            EXPECT_THAT(q, Pointwise(FloatNear(1e-5f), c.q_after));
        else
            EXPECT_EQ(kiro::detail::OUTCOD(q), 0);
    }
}

TEST_F(TransformTest, LinesBehindTheEyeAreCutAtTheFarPlane)
{
    // The default window is three-dimensional: z is clipped and points with
    // w near 0 are behind the eye.
    kiro::ENTCHK(0, -1);
    std::array<float, 3> p = {0.5f, 0.5f, 0.5f};
    std::array<float, 3> q = {0, 0, 0};
    EXPECT_EQ(kiro::detail::CLPSEG({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 2.0f, 0}, p, q), 2);
    EXPECT_EQ(q[2], 1.0f);
    // The call above changed q, so both ends are set afresh; with w = 0 at both ends nothing is
    // visible.
    p = {0.5f, 0.5f, 0.5f};
    q = {0.5f, 0.5f, 0.5f};
    EXPECT_EQ(kiro::detail::CLPSEG({0, 0, 0, 0}, {0, 0, 0, 0}, p, q), 4);
    // z = 1.5 lies past the upper limit 1, which has the bit 32.
    EXPECT_EQ(kiro::detail::OUTCOD({0.5f, 0.5f, 1.5f}), 32);
}

TEST_F(TransformTest, BoxCodeTellsInsideOutsideOnOneSideAndAcross)
{
    kiro::WINDW(kTen);
    kiro::ENTCHK(0, -1);
    kiro::detail::Transformation& t = kiro::detail::state().t;
    t.current = {5, 5, 0};
    t.transformed = {5, 5, 0, 1};
    using P = std::array<float, 3>;
    const std::vector<P> inside = {{5, 5, 0}, {6, 9, 0}};
    const std::vector<P> right = {{11, 5, 0}, {12, 9, 0}};
    const std::vector<P> across = {{5, 5, 0}, {12, 9, 0}};
    const std::vector<P> corners = {{11, 5, 0}, {5, 12, 0}};  // outside, but on no common side
    // 0 means all points inside, 1 that the box may cross the window, and another value names the
    // side all points are beyond, 4 for x above its maximum. The corners lie beyond x and beyond
    // y, with no side in common, so they count as crossing.
    EXPECT_EQ(kiro::detail::BOXCOD(inside), 0);
    EXPECT_EQ(kiro::detail::BOXCOD(right), 4);
    EXPECT_EQ(kiro::detail::BOXCOD(across), 1);
    EXPECT_EQ(kiro::detail::BOXCOD(corners), 1);
}

}  // namespace
