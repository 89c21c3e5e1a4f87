// Cuts of polygons along another polygon's plane.

#include "tests/graphics/hidden/outline.h"

#include <algorithm>
#include <cmath>

namespace {

using hlhstest::outline;

// A plane a x + b y + c z + d = 0 carried by an otherwise empty polygon.
hlhs::Polygon plane(float a, float b, float c, float d)
{
    hlhs::Polygon q;
    q.a = a;
    q.b = b;
    q.c = c;
    q.d = d;
    return q;
}

using Points = std::vector<std::array<float, 2>>;

// The distinct vertices of a part, rounded to a thousandth.
Points corners(const hlhs::Polygon& part)
{
    Points out;
    for (int i = 0; i < part.edges(); ++i)
        out.push_back(
            {std::round(part.v[std::size_t(i)].x * 1000) / 1000, std::round(part.v[std::size_t(i)].y * 1000) / 1000});
    return out;
}

class HidcutTest : public hlhstest::HiddenTest {
protected:
    // Every part HIDCUT gives, with the status of each call.
    std::vector<hlhs::Polygon> parts(const hlhs::Polygon& a, const hlhs::Polygon& b, std::vector<int>& statuses)
    {
        std::vector<hlhs::Polygon> out;
        int status = 0;
        bool first = true;
        do {
            hlhs::Polygon part;
            hlhs::HIDCUT(a, b, first, part, status);
            first = false;
            statuses.push_back(status);
            if (status >= 0)
                out.push_back(part);
        } while (status == 1 && statuses.size() < 1000);
        return out;
    }
};

TEST_F(HidcutTest, KeepsThePartsOfTrianglesAndQuadrilateralsInFrontOfThePlane)
{
    const hlhs::Polygon in_front_left = plane(-0.5f, 0, 1, 2.5f);  // positive for x < 5 at z = 0
    const hlhs::Polygon in_front_right = plane(0.5f, 0, 1, -2.5f);
    const hlhs::Polygon above = plane(0, 1, 1, -5);  // positive for y > 5 at z = 0
    const hlhs::Polygon below = plane(0, -1, 1, 5);
    const hlhs::Polygon far_back = plane(0, 0, 1, 1);
    const hlhs::Polygon far_front = plane(0, 0, 1, -1);
    const hlhs::Polygon square = outline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    const hlhs::Polygon triangle = outline({{0, 0, 0}, {10, 0, 0}, {5, 10, 0}});
    const hlhs::Polygon touching = outline({{5, 5, 0}, {10, 0, 0}, {10, 10, 0}});
    const hlhs::Polygon u_shape = outline(
        {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {7, 10, 0}, {7, 3, 0}, {3, 3, 0}, {3, 10, 0}, {0, 10, 0}});
    struct Case {
        const char* what;
        const hlhs::Polygon* a;
        const hlhs::Polygon* b;
        std::vector<int> statuses;
        std::vector<Points> parts;
    };
    const Case cases[] = {
        {"square cut in half", &square, &in_front_left, {0}, {{{5, 10}, {0, 10}, {0, 0}, {5, 0}}}},
        {"square wholly in front", &square, &far_back, {-1}, {}},
        {"square wholly behind", &square, &far_front, {-2}, {}},
        {"triangle with a vertex on the plane", &triangle, &in_front_left, {0}, {{{5, 10}, {0, 0}, {5, 0}}}},
        {"triangle on the other side", &triangle, &in_front_right, {0}, {{{5, 0}, {10, 0}, {5, 10}}}},
        {"a vertex touching the plane from behind", &touching, &in_front_left, {-2}, {}},
        {"both arms of a U",
         &u_shape,
         &above,
         {1, 0},
         {{{10, 5}, {10, 10}, {7, 10}, {7, 5}}, {{3, 5}, {3, 10}, {0, 10}, {0, 5}}}},
        {"the base of a U", &u_shape, &below, {0}, {{{0, 5}, {0, 0}, {10, 0}, {10, 5}, {7, 5}, {7, 3}, {3, 3}, {3, 5}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> statuses;
        const std::vector<hlhs::Polygon> got = parts(*c.a, *c.b, statuses);
        EXPECT_EQ(statuses, c.statuses);
        std::vector<Points> shapes;
        for (const hlhs::Polygon& part : got) {
            shapes.push_back(corners(part));
            ASSERT_EQ(part.v.front().x, part.v.back().x);
            ASSERT_EQ(part.v.front().y, part.v.back().y);
        }
        EXPECT_EQ(shapes, c.parts);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(HidcutTest, CodesTheCutEdgeAndHidesItWhenCutLinesAreNotDrawn)
{
    const hlhs::Polygon square = outline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    for (int option : {0, 1}) {
        hlhs::state().edge_option = option;
        hlhs::Polygon part;
        int status = 9;
        hlhs::HIDCUT(square, plane(-0.5f, 0, 1, 2.5f), true, part, status);
        ASSERT_EQ(status, 0);
        // The part starts where the outline enters the front side, at
        // (5, 10), follows the outline round to (5, 0) and closes along
        // the cut line.
        ASSERT_EQ(part.v.size(), 5u);
        EXPECT_EQ(part.v[0].code, 5);
        EXPECT_EQ(part.v[1].code, 7);
        EXPECT_EQ(part.v[2].code, 1);
        EXPECT_EQ(part.v[3].code, option == 1 ? 3 : -3);  // drawn on the piece clipped by it unless 1
        EXPECT_FLOAT_EQ(part.box[1], 5);
    }
}

TEST_F(HidcutTest, CutsAnOutlineWithMoreThanFortyCrossings)
{
    // A comb of 25 teeth cut across the teeth: 50 crossings, 25 parts.
    const hlhs::Polygon a = hlhstest::comb();
    std::vector<int> statuses;
    const std::vector<hlhs::Polygon> got = parts(a, plane(0, 1, 1, -10), statuses);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(got.size(), 25u);
    EXPECT_EQ(statuses.back(), 0);
    for (const hlhs::Polygon& part : got) {
        EXPECT_EQ(part.v.size(), 5u);
        EXPECT_FLOAT_EQ(part.box[2], 10);
        EXPECT_FLOAT_EQ(part.box[3], 20);
    }
}

TEST_F(HidcutTest, GivesUpOnCrossingsThatDoNotAlternate)
{
    // A bow-tie: both crossings at its waist enter the front side.
    const hlhs::Polygon bow = outline({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}});
    hlhs::Polygon part;
    int status = 9;
    hlhs::HIDCUT(bow, plane(0, 1, 1, -5), true, part, status);
    EXPECT_EQ(status, -2);  // its first vertex lies behind the plane
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 95);
    EXPECT_EQ(errors[0][3], 2);
    EXPECT_EQ(errors[0][5], 0);
    hlhs::HIDCUT(bow, plane(0, 1, 1, -5), false, part, status);
    EXPECT_EQ(status, -2);
}

TEST_F(HidcutTest, PairsTheTwoCrossingsWhereTheOutlineTouchesThePlaneAtAVertex)
{
    // The top of a rectangle dips to touch the plane y = 5 at (20, 5): the
    // outline leaves the front side there and enters it again at one
    // point, which the order along the cut line does not tell apart.
    const hlhs::Polygon dip = outline(
        {{0, 0, 0}, {40, 0, 0}, {40, 10, 0}, {30, 10, 0}, {20, 5, 0}, {10, 10, 0}, {0, 10, 0}});
    std::vector<int> statuses;
    const std::vector<hlhs::Polygon> front = parts(dip, plane(0, 1, 1, -5), statuses);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(front.size(), 2u);
    for (const hlhs::Polygon& part : front)
        EXPECT_FLOAT_EQ(std::abs(hlhstest::area(part)), 75);
}

}  // namespace
