/*
 * Checks the vector and geometry routines: products, lengths, angles, planes, projections and the
 * closest points of two lines. Inputs are chosen so that the answers can be worked out by hand.
 * Many cases are degenerate, such as equal points, a zero vector or parallel lines; depending on
 * the routine these give zeros, a flag or a negative status. Several outputs are preset to a value
 * such as 7, which shows whether a call wrote to them.
 */
#include "foundation/mathematics/qalmik.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

using Vec3 = std::array<float, 3>;

TEST(VectorTest, ProductsLengthsAndBitCopies)
{
    Vec3 a{1, 2, 3}, b{4, 5, 6};
    float dot = 0;
    qalmik::VECDOT(a, b, 3, dot);
    EXPECT_EQ(dot, 32.0f);
    qalmik::VECDOT(a, b, 0, dot);
    EXPECT_EQ(dot, 0.0f);
    qalmik::VECCRS(a, b, a);  // the output may be an input
    EXPECT_EQ(a, (Vec3{-3, 6, -3}));
    EXPECT_FLOAT_EQ(qalmik::VECDST(3, Vec3{1, 1, 1}, Vec3{4, 5, 1}), 5.0f);
    EXPECT_EQ(qalmik::VECDST(0, a, b), 0.0f);

    Vec3 unit{};
    qalmik::VECNRM(Vec3{0, 3, 4}, 3, unit);
    EXPECT_EQ(unit, (Vec3{0, 0.6f, 0.8f}));
    qalmik::VECNRM(Vec3{0, 0, 0}, 3, unit);
    EXPECT_EQ(unit, (Vec3{0, 0, 0}));

    std::int32_t bits = 0;
    qalmik::CPYRTI(-2.0f, bits);
    // The value -2 is the sign bit plus exponent 1, which is stored as 128, and an empty fraction.
    EXPECT_EQ(static_cast<std::uint32_t>(bits), 0xC0000000u);
    float back = 0;
    qalmik::CPYITR(bits, back);
    EXPECT_EQ(back, -2.0f);
}

TEST(NicnumTest, RaisesToTheNextNumberOfTheSeries)
{
    struct Case {
        float x;
        float y;
    };
    // The results are 1, 1.5, 2.5 or 7.5 times a power of ten: 230 is 2.3 * 100 and rises to 2.5 *
    // 100. A member of the series stays, and values below 1 give -1.
    const Case cases[] = {{0.5f, -1},   {1, 1},       {1.3f, 1.5f}, {230, 250},     {9.5f, 10},
                          {1000, 1000}, {7.2f, 7.5f}, {0.0f, -1},   {1e30f, 1e30f}, {95000, 100000}};
    for (const Case& c : cases) {
        float y = 0;
        qalmik::NICNUM(c.x, y);
        EXPECT_FLOAT_EQ(y, c.y) << "x = " << c.x;
    }
    float y = 0;
    // NaN compares false with any number, so a plain test for x below 1 would not catch it.
    qalmik::NICNUM(std::nanf(""), y);
    EXPECT_EQ(y, -1.0f);
}

TEST(PolangTest, GivesAnglesFromZeroToTwoPi)
{
    float angle = 9, length = 0;
    qalmik::POLANG(std::array<float, 2>{0, -1}, 1e-6f, angle, length);
    // This is 3/2 pi, not the -pi/2 that atan2 would give.
    EXPECT_NEAR(angle, 4.712389f, 1e-6f);
    EXPECT_EQ(length, 1.0f);
    qalmik::POLANG(std::array<float, 2>{1e-7f, 0}, 1e-6f, angle, length);
    EXPECT_EQ(angle, 0.0f);
}

TEST(PlaneTest, PlanesThroughPointsAndDegenerateTriples)
{
    struct Case {
        const char* what;
        Vec3 p1, p2, p3;
        int flag;
        // The normal in the first three values, then normal * point: for z = 2 the normal (0, 0,
        // -1) gives -2.
        std::array<float, 4> plane;
    };
    const Case cases[] = {
        // Normal along (P3 - P1) x (P2 - P1).
        {"xy plane at z = 2", {0, 0, 2}, {1, 0, 2}, {0, 1, 2}, 1, {0, 0, -1, -2}},
        {"P1 = P2", {1, 1, 1}, {1, 1, 1}, {3, 4, 5}, 0, {}},
        {"collinear", {0, 0, 0}, {1, 1, 0}, {3, 3, 0}, 0, {}},
        {"short first edge", {0, 0, 0}, {1, 0, 0}, {1, 1e-7f, 0}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int flag = 9;
        std::array<float, 4> plane{};
        plane.fill(7.0f);
        qalmik::PLNPTS(c.p1, c.p2, c.p3, 1e-5f, 1e-4f, flag, plane);
        EXPECT_EQ(flag, c.flag);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(plane[i], c.plane[i], 1e-6f);
    }

    // A small angle at P3 fails the first pair (e1, e2) under a coarse sine
    // tolerance; the second try with (e1, e3) finds the plane.
    int flag = 0;
    std::array<float, 4> plane{};
    // The sine at P3 is about 1 / 100 = 0.01, below 0.05; the edges meeting at P1 are
    // perpendicular.
    qalmik::PLNPTS(Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{0, 100, 0}, 1e-5f, 0.05f, flag, plane);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(plane, (std::array<float, 4>{0, 0, -1, 0}));

    qalmik::PLNNRM(Vec3{1, 1, 1}, Vec3{1, 1, 3}, 1e-6f, flag, plane);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(plane, (std::array<float, 4>{0, 0, 1, 1}));
    // A zero distance never makes a plane, even with a zero tolerance.
    qalmik::PLNNRM(Vec3{1, 1, 1}, Vec3{1, 1, 1}, 0.0f, flag, plane);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(plane, (std::array<float, 4>{}));
}

TEST(ProjectionTest, FeetOnLinesAndPlanes)
{
    Vec3 foot{};
    float distance = 0, t = 0, side = 0;
    // t is the fraction of the way from the first line point to the second: 3 / 2 = 1.5, so the
    // foot may lie beyond the second point.
    qalmik::PRJLIN(Vec3{3, 4, 0}, Vec3{0, 0, 0}, Vec3{2, 0, 0}, 3, foot, distance, t);
    EXPECT_EQ(foot, (Vec3{3, 0, 0}));
    EXPECT_EQ(distance, 4.0f);
    EXPECT_EQ(t, 1.5f);
    qalmik::PRJLIN(Vec3{3, 4, 0}, Vec3{1, 1, 1}, Vec3{1, 1, 1}, 3, foot, distance, t);
    EXPECT_EQ(t, 0.0f);
    EXPECT_EQ(foot, (Vec3{1, 1, 1}));

    // The plane z = 2 with normal (0, 0, 2), not of unit length.
    const std::array<float, 4> plane = {0, 0, 2, 4};
    // The distance is the true 5 - 2 = 3, not 2 * 5 - 4 = 6, so the normal's length has been
    // divided out.
    qalmik::PRJPLN(Vec3{1, 1, 5}, plane, 3, foot, distance, side);
    EXPECT_EQ(foot, (Vec3{1, 1, 2}));
    EXPECT_EQ(distance, 3.0f);
    EXPECT_EQ(side, 1.0f);
    qalmik::PRJPLN(Vec3{1, 1, -1}, plane, 3, foot, distance, side);
    EXPECT_EQ(side, -1.0f);
    qalmik::PRJPLN(Vec3{1, 1, -1}, std::array<float, 4>{0, 0, 0, 1}, 3, foot, distance, side);
    EXPECT_EQ(foot, (Vec3{1, 1, -1}));
    EXPECT_EQ(distance, 0.0f);
}

TEST(LinxlnTest, ClosestPointsAndDegenerateLines)
{
    struct Case {
        const char* what;
        Vec3 a1, a2, b1, b2;
        int status;
        float ta, tb;
    };
    // ta and tb are fractions along the lines, not held to 0 to 1: the crossing lines meet at (1,
    // 0, 0), 1/4 of the first and 1/2 of the second, while the skew case needs -1.
    const Case cases[] = {
        {"skew", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, 0, 0, -1},
        {"crossing", {0, 0, 0}, {4, 0, 0}, {1, -1, 0}, {1, 1, 0}, 0, 0.25f, 0.5f},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}, -1, 7, 7},
        {"first degenerate", {1, 1, 1}, {1, 1, 1}, {0, 1, 0}, {2, 1, 0}, -2, 7, 7},
        {"second degenerate", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, -3, 7, 7},
        {"both degenerate", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, -4, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Failures leave both fractions untouched, so the 7s remain.
        float ta = 7, tb = 7;
        int status = 99;
        qalmik::LINXLN(c.a1, c.a2, c.b1, c.b2, 3, 1e-4f, ta, tb, status);
        EXPECT_EQ(status, c.status);
        EXPECT_NEAR(ta, c.ta, 1e-6f);
        EXPECT_NEAR(tb, c.tb, 1e-6f);
    }
}

TEST(QalvrsTest, NamesTheModule)
{
    std::string name, description, version, information, remark, date;
    qalmik::QALVRS(name, description, version, information, remark, date);
    EXPECT_EQ(name, "QALMIK");
    EXPECT_EQ(description, "HKZS Mathematical Library");
    EXPECT_EQ(version, "5.3-09");
    EXPECT_EQ(information, " ");
    EXPECT_EQ(remark, " ");
    EXPECT_EQ(date, "10-FEB-2004");
}
