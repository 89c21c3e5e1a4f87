/*
 * Checks routines that build, combine, invert and take apart 3 by 3 rotations and 3 by 4
 * transformations. The arrays are stored by columns, with the shift in the fourth column at
 * indexes 9 to 11. Built matrices are mostly judged by sending points through the local helper
 * apply, so a wrong layout or order shows as a misplaced point. The angle tests go the other way:
 * they start from known rotations and expect TRNDEC to return the angles. Several output arrays
 * are filled with an odd value first, to show whether a failing call wrote to them.
 */
#include "foundation/mathematics/qalmik.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Mat3 = std::array<float, 9>;
using TMatrix = std::array<float, 12>;
using Vec3 = std::array<float, 3>;

// Computes R * x + shift; each of the first three columns of t is the image of one axis direction.
Vec3 apply(const TMatrix& t, const Vec3& x)
{
    Vec3 y{};
    for (int i = 0; i < 3; ++i)
        y[i] = t[i] * x[0] + t[3 + i] * x[1] + t[6 + i] * x[2] + t[9 + i];
    return y;
}

void expect_near(const Vec3& got, const Vec3& want, float tol = 1e-5f)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], tol) << "component " << i;
}

Mat3 rotation(int axis, float degrees)
{
    Mat3 r{};
    int status = 0;
    qalmik::ROTGAX(r, 3, 3, axis, degrees, status);
    EXPECT_EQ(status, 0);
    return r;
}

// In the product b acts on a point first and a second, because points are column vectors.
Mat3 times(const Mat3& a, const Mat3& b)
{
    Mat3 c{};
    qalmik::MXMULT(a, b, c, 3, 3, 3);
    return c;
}

}  // namespace

TEST(TrncmbTest, AppliesTheSecondTransformationFirstAndMayWriteOverAnInput)
{
    // T1: rotate 90 degrees about z, then shift by (10, 0, 0).
    // T2: shift by (1, 0, 0).
    TMatrix t1{};
    int status = 0;
    qalmik::ROTGAX(t1, 3, 4, 3, 90.0f, status);
    t1[9] = 10.0f;
    TMatrix t2{};
    qalmik::UNITMX(t2, 3, 4);
    t2[9] = 1.0f;
    TMatrix t{};
    qalmik::TRNCMB(t1, t2, t);
    // (0,0,0) -> T2 -> (1,0,0) -> R1 -> (0,1,0) -> + (10,0,0).
    expect_near(apply(t, {0, 0, 0}), {10, 1, 0});
    // (0,1,0) -> T2 -> (1,1,0) -> R1 -> (-1,1,0) -> + (10,0,0). The reverse order would give
    // (10,0,0).
    expect_near(apply(t, {0, 1, 0}), {9, 1, 0});

    TMatrix in_place = t1;
    // Output and first input are the same array; a product written before its inputs were read
    // would differ from t.
    qalmik::TRNCMB(in_place, t2, in_place);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(in_place[i], t[i], 1e-6f);

    TMatrix inverse{}, identity{};
    qalmik::TRNINV(t, inverse);
    qalmik::TRNCMB(inverse, t, identity);
    expect_near(apply(identity, {3, -2, 7}), {3, -2, 7});
}

TEST(RotationTest, BuildsRightHandedRotationsAndReportsBadArguments)
{
    TMatrix a{};
    int status = 0;
    qalmik::ROTAAX(a, 3, 4, std::array<float, 3>{0, 0, 0}, std::array<float, 3>{0, 0, 1}, 1e-6f, 90.0f, status);
    EXPECT_EQ(status, 0);
    expect_near(apply(a, {1, 0, 0}), {0, 1, 0});

    // The axis passes through P: points on it stay put.
    const std::array<float, 3> p{1, 2, 0}, q{1, 2, 5};
    qalmik::ROTAAX(a, 3, 4, p, q, 1e-6f, 37.0f, status);
    EXPECT_EQ(status, 0);
    expect_near(apply(a, {1, 2, 3}), {1, 2, 3});
    // This point lies 1 from the axis in the y direction, so it lands at (1, 2) plus (-sin 37, cos
    // 37); the factor 0.017453292 turns degrees into radians.
    expect_near(apply(a, {1, 3, 0}), {1 - std::sin(37 * 0.017453292f), 2 + std::cos(37 * 0.017453292f), 0});

    // The general Rodrigues form agrees with the axis rotations.
    for (int axis = 1; axis <= 3; ++axis) {
        std::array<float, 3> tip{0, 0, 0};
        // The tip is 2 long, which shows that the axis direction needs no unit length.
        tip[axis - 1] = 2.0f;
        Mat3 general{};
        qalmik::ROTAAX(general, 3, 3, std::array<float, 3>{0, 0, 0}, tip, 1e-6f, 25.0f, status);
        const Mat3 simple = rotation(axis, 25.0f);
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(general[k], simple[k], 1e-6f) << "axis " << axis << ", element " << k;
    }

    // Failures: ROTAAX leaves a unit matrix, ROTGAX zeros, REFLCT nothing.
    a.fill(5.0f);
    // The same point twice gives no axis direction; the 5s filled in above must all be
    // overwritten.
    qalmik::ROTAAX(a, 3, 4, p, p, 1e-6f, 30.0f, status);
    EXPECT_EQ(status, -2);
    TMatrix unit{};
    qalmik::UNITMX(unit, 3, 4);
    EXPECT_EQ(a, unit);
    a.fill(5.0f);
    qalmik::ROTGAX(a, 3, 4, 4, 30.0f, status);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(a, TMatrix{});
    a.fill(5.0f);
    qalmik::ROTGAX(a, 2, 4, 1, 30.0f, status);
    EXPECT_EQ(status, -1);
    a.fill(5.0f);
    qalmik::REFLCT(a, 3, 4, 0, status);
    EXPECT_EQ(status, -2);
    EXPECT_EQ(a[0], 5.0f);
    qalmik::REFLCT(a, 3, 5, 1, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(a[0], 5.0f);
    // The array still holds 5s, so a matching point also proves that the shift was cleared.
    qalmik::REFLCT(a, 3, 4, 2, status);
    EXPECT_EQ(status, 0);
    expect_near(apply(a, {1, 2, 3}), {1, -2, 3});
}

TEST(TrnmapTest, MapsThreePointsOntoThreeAndChecksCongruence)
{
    struct Case {
        const char* what;
        int n;
        std::array<float, 9> p;
        std::array<float, 9> q;
        int status;
        // Whether the matrix is expected to change: -5 and -6 still deliver one, -1 to -4 do not.
        bool written;
    };
    const std::array<float, 9> source = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The source rotated 90 degrees about z and shifted by (5, 5, 5).
    const std::array<float, 9> congruent = {5, 5, 5, 5, 6, 5, 4, 5, 5};
    const std::array<float, 9> collinear = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    const std::array<float, 9> scaled = {5, 5, 5, 5, 7, 5, 3, 5, 5};
    const Case cases[] = {
        {"congruent", 4, source, congruent, 0, true},
        {"collinear target", 4, source, collinear, -3, false},
        {"collinear source", 4, collinear, congruent, -2, false},
        {"both degenerate", 4, collinear, collinear, -4, false},
        {"scaled target", 4, source, scaled, -5, true},
        {"scaled target, no translation", 3, source, scaled, -6, true},
        {"bad shape", 2, source, congruent, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMatrix a{};
        a.fill(9.0f);
        int status = 99;
        // An n of 2 selects a 2 by 4 array; the other cases pass 3 rows and n columns.
        qalmik::TRNMAP(a, c.n == 2 ? 2 : 3, c.n == 2 ? 4 : c.n, c.p, c.q, 1e-4f, status);
        EXPECT_EQ(status, c.status);
        // No element of a rotation exceeds 1, so a[0] still being 9 means that it was not written.
        EXPECT_EQ(a[0] != 9.0f, c.written);
        if (c.status == 0) {
            for (int k = 0; k < 3; ++k)
                expect_near(apply(a, {c.p[3 * k], c.p[3 * k + 1], c.p[3 * k + 2]}),
                            {c.q[3 * k], c.q[3 * k + 1], c.q[3 * k + 2]});
        }
        if (c.status == -5) {  // built from the frames: P1 still goes to Q1
            expect_near(apply(a, {0, 0, 0}), {5, 5, 5});
            // The edge keeps its source length of 1 and takes the target's direction, so it ends
            // at (5, 6, 5) and not at the target point (5, 7, 5).
            expect_near(apply(a, {1, 0, 0}), {5, 6, 5});
        }
    }
}

TEST(TrncsyTest, GivesLocalCoordinatesOrRefusesCollinearPoints)
{
    TMatrix t{};
    int status = 99;
    qalmik::TRNCSY(std::array<float, 3>{1, 1, 0}, std::array<float, 3>{1, 3, 0}, std::array<float, 3>{0, 1, 0}, 1e-6f,
                   t, status);
    ASSERT_EQ(status, 0);
    // Local x is global y, local y is global -x, local z is global z.
    expect_near(apply(t, {1, 1, 0}), {0, 0, 0});
    // P2 lies 2 away from the origin P1, yet this point at distance 1 gets x = 1: the local axes
    // have unit length.
    expect_near(apply(t, {1, 2, 0}), {1, 0, 0});
    expect_near(apply(t, {0, 1, 4}), {0, 1, 4});

    qalmik::TRNCSY(std::array<float, 3>{0, 0, 0}, std::array<float, 3>{1, 0, 0}, std::array<float, 3>{3, 0, 0}, 1e-6f,
                   t, status);
    EXPECT_EQ(status, -1);
    qalmik::TRNCSY(std::array<float, 3>{0, 0, 0}, std::array<float, 3>{0, 0, 0}, std::array<float, 3>{0, 1, 0}, 0.0f, t,
                   status);
    EXPECT_EQ(status, -1);
}

TEST(TrndecTest, RecoversTheAnglesOfEveryOrder)
{
    // Code -> the order in which the rotations about x, y, z act on a point.
    struct Order {
        int code;
        int first, second, third;
    };
    const Order orders[] = {{1, 1, 2, 3}, {2, 3, 1, 2}, {3, 2, 3, 1}, {4, 1, 3, 2}, {5, 2, 1, 3}, {6, 3, 2, 1}};
    // The middle rotation's angle lies within +-90 degrees, where the
    // decomposition is unique.
    const std::array<float, 3> angles = {20.0f, -35.0f, 70.0f};  // about x, y, z
    for (const Order& o : orders) {
        SCOPED_TRACE(testing::Message() << "order " << o.code);
        // The first rotation stands rightmost. For code 2 this is R(y) * R(x) * R(z), which turns
        // about z first.
        const Mat3 r = times(rotation(o.third, angles[o.third - 1]),
                             times(rotation(o.second, angles[o.second - 1]), rotation(o.first, angles[o.first - 1])));
        int reflection = 9, status = 9;
        float ax = 0, ay = 0, az = 0, det = 0;
        qalmik::TRNDEC(r, 3, 3, o.code, 1e-4f, 0.01f, reflection, ax, ay, az, det, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(reflection, 0);
        EXPECT_NEAR(det, 1.0f, 1e-5f);
        EXPECT_NEAR(ax, angles[0], 1e-3f);
        EXPECT_NEAR(ay, angles[1], 1e-3f);
        EXPECT_NEAR(az, angles[2], 1e-3f);
    }
}

TEST(TrndecTest, ReportsReflectionGimbalAndBadInput)
{
    struct Case {
        const char* what;
        TMatrix t;
        int n;
        int order;
        int status;
        int reflection;
        std::array<float, 3> angles;
    };
    TMatrix about_z{};
    int status = 0;
    qalmik::ROTGAX(about_z, 3, 4, 3, 30.0f, status);
    about_z[9] = 7.0f;  // the translation is not decomposed
    TMatrix mirrored = about_z;
    // Negating the third column turns the determinant to -1; the angles are expected unchanged,
    // with reflection set to 1.
    for (int i = 6; i < 9; ++i)
        mirrored[i] = -mirrored[i];
    TMatrix gimbal{};
    // With order 1 the rotation about y is the middle one. At 90 degrees the x and z rotations
    // turn about the same line, so the split is not unique; the case expects 0 for both.
    qalmik::ROTGAX(gimbal, 3, 4, 2, 90.0f, status);
    // Built in order 1: the outer angles may lie beyond 90 degrees, the middle one, 40, may not.
    const Mat3 turned = times(rotation(3, -120.0f), times(rotation(2, 40.0f), rotation(1, 150.0f)));
    TMatrix outer{};
    std::copy(turned.begin(), turned.end(), outer.begin());
    TMatrix stretched{};
    qalmik::UNITMX(stretched, 3, 4);
    stretched[0] = 2.0f;
    const Case cases[] = {
        {"30 degrees about z", about_z, 4, 1, 0, 0, {0, 0, 30}},
        {"reflected", mirrored, 4, 1, 0, 1, {0, 0, 30}},
        {"gimbal", gimbal, 4, 1, 0, 0, {0, 90, 0}},
        {"outer angles beyond 90", outer, 3, 1, 0, 0, {150, 40, -120}},
        {"order 7", about_z, 4, 7, -4, 0, {}},
        {"not orthonormal", stretched, 4, 1, -3, 0, {}},
        {"bad shape", about_z, 5, 1, -1, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int reflection = 9;
        float ax = -1, ay = -1, az = -1, det = 0;
        qalmik::TRNDEC(c.t, 3, c.n, c.order, 1e-4f, 0.01f, reflection, ax, ay, az, det, status);
        EXPECT_EQ(status, c.status);
        // Failures are checked here too: the 9 set above has to become 0.
        EXPECT_EQ(reflection, c.reflection);
        if (c.status != 0)
            continue;
        EXPECT_NEAR(det, c.reflection ? -1.0f : 1.0f, 1e-5f);
        EXPECT_NEAR(ax, c.angles[0], 1e-3f);
        EXPECT_NEAR(ay, c.angles[1], 1e-3f);
        EXPECT_NEAR(az, c.angles[2], 1e-3f);
    }
}
