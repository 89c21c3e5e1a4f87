// Visibility: what remains of polygons and lines behind others, worked by
// hand for small scenes and against a brute-force reference for random ones.

#include "tests/graphics/hidden/outline.h"
#include "tests/support/iterations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <random>
#include <string>

namespace {

struct Quad {
    std::array<float, 4> x, y, z;
};

// An axis-parallel rectangle at depth z (window coordinates).
Quad rect(float x1, float y1, float x2, float y2, float z)
{
    return {{x1, x2, x2, x1}, {y1, y1, y2, y2}, {z, z, z, z}};
}

double area(const hlhs::Polygon& q)
{
    double sum = 0;
    for (int i = 0; i < q.edges(); ++i) {
        const hlhs::Vertex& p = q.v[std::size_t(i)];
        const hlhs::Vertex& n = q.v[std::size_t(i) + 1];
        sum += double(p.x) * n.y - double(n.x) * p.y;
    }
    return std::abs(sum) / 2;
}

class ResolveTest : public hlhstest::HiddenTest {
protected:
    void SetUp() override
    {
        HiddenTest::SetUp();
        open_segment();
        fresh();
    }
    // An empty collection that shows every piece drawn to the test.
    void fresh()
    {
        drawn.clear();
        owners.clear();
        lines.clear();
        hlhs::NITHID();
        hlhs::BFACEV(0);
        hlhs::state().polygon_probe = [this](const hlhs::Polygon& q) {
            drawn.push_back(q);
            owners.push_back(hlhs::state().source == nullptr
                                 ? -1
                                 : static_cast<int>(hlhs::state().polygons.index_of(hlhs::state().source)));
        };
        hlhs::state().line_probe = [this](const hlhs::LinePiece& l) { lines.push_back(l); };
    }
    void add(const Quad& q) { hlhs::HIDPOL(q.x, q.y, q.z, 1); }
    void line(float x1, float y1, float z1, float x2, float y2, float z2)
    {
        const float p[3] = {x1, y1, z1};
        const float r[3] = {x2, y2, z2};
        hlhs::HIDLIN(p, 0);
        hlhs::HIDLIN(r, 1);
    }
    void resolve(int mode = 0)
    {
        const int options[1] = {mode};
        hlhs::INSHID(options, 1);
    }
    double area_of(int polygon) const
    {
        double sum = 0;
        for (std::size_t k = 0; k < drawn.size(); ++k)
            if (owners[k] == polygon)
                sum += area(drawn[k]);
        return sum;
    }
    // Total length drawn, in collection units.
    double line_length() const
    {
        double sum = 0;
        for (const hlhs::LinePiece& l : lines)
            sum += std::hypot(l.x2 - l.x1, l.y2 - l.y1);
        return sum;
    }
    std::vector<hlhs::Polygon> drawn;
    std::vector<int> owners;
    std::vector<hlhs::LinePiece> lines;
};

TEST_F(ResolveTest, NearSquareCutsTheCornerOutOfTheFarOne)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        fresh();
        add(rect(0.3f, 0.3f, 0.7f, 0.7f, 0.2f));  // far
        add(rect(0.1f, 0.1f, 0.5f, 0.5f, 0.5f));  // near
        resolve(mode);
        EXPECT_NEAR(area_of(1), 400.0 * 400.0, 1.0);
        EXPECT_NEAR(area_of(0), 400.0 * 400.0 - 200.0 * 200.0, 1.0);
        // The cut edges along the near square are not drawn.
        for (std::size_t k = 0; k < drawn.size(); ++k)
            for (int e = 0; e < drawn[k].edges() && owners[k] == 0; ++e) {
                const hlhs::Vertex& v = drawn[k].v[std::size_t(e)];
                const hlhs::Vertex& n = drawn[k].v[std::size_t(e) + 1];
                const bool along_hider = (std::abs(v.x - 500) < 0.1f && std::abs(n.x - 500) < 0.1f) ||
                                         (std::abs(v.y - 500) < 0.1f && std::abs(n.y - 500) < 0.1f);
                EXPECT_EQ(v.code > 0, !along_hider) << e;
            }
    }
    EXPECT_TRUE(errors.empty());
}

// What the resolution works out once per hider and keeps is worked out
// anew when polygons are added after it: the next resolution draws what
// one resolution of them all draws.
TEST_F(ResolveTest, PolygonsAddedAfterAResolutionAreResolvedAsIfAllWereThere)
{
    const std::array<Quad, 3> scene{rect(0.1f, 0.1f, 0.5f, 0.5f, 0.2f),     // far
                                    rect(0.3f, 0.2f, 0.6f, 0.4f, 0.5f),     // nearer, over its side
                                    rect(0.05f, 0.05f, 0.15f, 0.15f, 0.6f)};  // nearest, over its corner
    for (const Quad& q : scene)
        add(q);
    resolve();
    const std::vector<hlhs::Polygon> at_once = drawn;
    fresh();
    add(scene[0]);
    add(scene[1]);
    resolve();
    drawn.clear();
    add(scene[2]);
    resolve();
    ASSERT_EQ(drawn.size(), at_once.size());
    for (std::size_t k = 0; k < at_once.size(); ++k) {
        ASSERT_EQ(drawn[k].v.size(), at_once[k].v.size()) << k;
        for (std::size_t j = 0; j < at_once[k].v.size(); ++j)
            EXPECT_TRUE(drawn[k].v[j].x == at_once[k].v[j].x && drawn[k].v[j].y == at_once[k].v[j].y) << k << " " << j;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResolveTest, HiddenPolygonsAndCoplanarOverlap)
{
    // A small square behind a large one draws nothing and is marked.
    add(rect(0.1f, 0.1f, 0.9f, 0.9f, 0.5f));
    add(rect(0.3f, 0.3f, 0.4f, 0.4f, 0.1f));
    // Two equal squares in one plane: the one collected later wins.
    add(rect(0.0f, 0.0f, 0.05f, 0.05f, 0.3f));
    add(rect(0.0f, 0.0f, 0.05f, 0.05f, 0.3f));
    // Boxes that only touch do not clip each other.
    add(rect(0.9f, 0.0f, 1.0f, 0.1f, 0.2f));
    add(rect(0.8f, 0.0f, 0.9f, 0.1f, 0.8f));
    resolve();
    EXPECT_EQ(area_of(1), 0.0);
    EXPECT_EQ(hlhs::state().settled_head[1], -1);  // marked wholly hidden
    EXPECT_EQ(area_of(2), 0.0);
    EXPECT_NEAR(area_of(3), 2500.0, 0.5);
    EXPECT_NEAR(area_of(4), 10000.0, 0.5);
    EXPECT_NEAR(area_of(5), 10000.0, 0.5);
}

TEST_F(ResolveTest, SmallSquareInFrontPunchesAHole)
{
    add(rect(0.1f, 0.1f, 0.9f, 0.9f, 0.1f));
    add(rect(0.4f, 0.4f, 0.6f, 0.6f, 0.5f));
    resolve();
    EXPECT_NEAR(area_of(0), 800.0 * 800.0 - 200.0 * 200.0, 2.0);
    EXPECT_GE(std::count(owners.begin(), owners.end(), 0), 2);
}

TEST_F(ResolveTest, ATriangleInFrontWithItsCornersOnTheEdgesHidesOnlyItself)
{
    // Its corners on the bottom, right and left edges: no crossings, and
    // its box inside the square's. The square must keep what lies beside.
    add(rect(0.1f, 0.1f, 0.2f, 0.2f, 0.2f));
    const float x[3] = {0.15f, 0.2f, 0.1f}, y[3] = {0.1f, 0.15f, 0.15f}, z[3] = {0.5f, 0.5f, 0.5f};
    hlhs::HIDPOL(x, y, z, 1);
    resolve();
    EXPECT_NEAR(area_of(0), 100.0 * 100.0 - 100.0 * 50.0 / 2, 2.0);
    EXPECT_NEAR(area_of(1), 100.0 * 50.0 / 2, 2.0);
}

TEST_F(ResolveTest, SquaresPassingThroughEachOther)
{
    // A flat square and one tilted through it along x = 0.5: each hides
    // the other only on its far side.
    add(rect(0.2f, 0.2f, 0.8f, 0.8f, 0.5f));
    add({{0.2f, 0.8f, 0.8f, 0.2f}, {0.3f, 0.3f, 0.7f, 0.7f}, {0.2f, 0.8f, 0.8f, 0.2f}});
    resolve();
    EXPECT_NEAR(area_of(0), 600.0 * 600.0 - 300.0 * 400.0, 50.0);
    EXPECT_NEAR(area_of(1), 300.0 * 400.0, 50.0);
    // The line where they meet is drawn, unless option 2 is 1.
    for (int option : {0, 1}) {
        SCOPED_TRACE(option);
        fresh();
        add(rect(0.2f, 0.2f, 0.8f, 0.8f, 0.5f));
        add({{0.2f, 0.8f, 0.8f, 0.2f}, {0.3f, 0.3f, 0.7f, 0.7f}, {0.2f, 0.8f, 0.8f, 0.2f}});
        const int options[2] = {0, option};
        hlhs::INSHID(options, 2);
        double meeting = 0;
        for (const hlhs::Polygon& q : drawn)
            for (int e = 0; e < q.edges(); ++e) {
                const hlhs::Vertex& v = q.v[std::size_t(e)];
                const hlhs::Vertex& n = q.v[std::size_t(e) + 1];
                if (v.code > 0 && std::abs(v.x - 500) < 0.1f && std::abs(n.x - 500) < 0.1f)
                    meeting += std::abs(n.y - v.y);
            }
        EXPECT_NEAR(meeting, option == 1 ? 0.0 : 2 * 400.0, 0.5);  // on the pieces of both
    }
}

TEST_F(ResolveTest, LinesBehindInFrontAndThroughAPlane)
{
    add(rect(0.2f, 0.2f, 0.6f, 0.6f, 0.5f));
    line(0.1f, 0.3f, 0.9f, 0.9f, 0.3f, 0.9f);  // in front: whole
    line(0.1f, 0.4f, 0.1f, 0.9f, 0.4f, 0.1f);  // behind: 0.1..0.2 and 0.6..0.9
    line(0.4f, 0.5f, 0.2f, 0.4f, 0.5f, 0.8f);  // seen end-on behind: nothing
    line(0.3f, 0.1f, 0.8f, 0.3f, 0.5f, 0.2f);  // through the plane at y = 0.3
    line(0.2f, 0.2f, 0.5f, 0.6f, 0.2f, 0.5f);  // in the plane along its edge
    resolve();
    double in_front = 0, behind = 0, through = 0, along = 0;
    for (const hlhs::LinePiece& l : lines) {
        const double length = std::hypot(l.x2 - l.x1, l.y2 - l.y1);
        if (std::abs(l.y1 - 300) < 0.1f && std::abs(l.y2 - 300) < 0.1f)
            in_front += length;
        else if (std::abs(l.y1 - 400) < 0.1f)
            behind += length;
        else if (std::abs(l.x1 - 300) < 0.1f)
            through += length;
        else if (std::abs(l.y1 - 200) < 0.1f)
            along += length;
    }
    EXPECT_NEAR(in_front, 800.0, 0.1);
    EXPECT_NEAR(behind, 400.0, 0.1);
    EXPECT_NEAR(through, 200.0, 0.5);  // 0.1..0.2 beside the square, 0.2..0.3 in front of its plane
    EXPECT_NEAR(along, 400.0, 0.1);
}

TEST_F(ResolveTest, LinesAlongAnOutlineOrSeenEndOn)
{
    add(rect(0.2f, 0.2f, 0.6f, 0.6f, 0.5f));
    line(0.2f, 0.3f, 0.4f, 0.2f, 0.5f, 0.4f);   // along the left edge, behind: hidden
    line(0.3f, 0.3f, 0.7f, 0.3f, 0.3f, 0.8f);   // end-on in front: a dot
    line(0.4f, 0.4f, 0.1f, 0.4f, 0.4f, 0.2f);   // end-on behind: nothing
    line(0.1f, 0.65f, 0.1f, 0.2f, 0.6f, 0.1f);  // touching the corner from outside: whole
    resolve();
    ASSERT_EQ(lines.size(), 4u);  // the line by the corner in three cells, then the dot
    EXPECT_EQ(lines[3].x1, lines[3].x2);
    EXPECT_EQ(lines[3].y1, lines[3].y2);
    EXPECT_EQ(lines[3].z2, 800);
    EXPECT_NEAR(line_length(), std::hypot(100.0, 50.0), 0.01);
}

// Lines 0.2 behind a face, along its outline or under the seam two faces
// share, running on beyond them, crossing the cells of the line grid
// either way: each is hidden along the outline and drawn beyond it, its
// pieces in every cell alike, whichever way the outline runs there.
TEST_F(ResolveTest, LinesAlongAnOutlineOrASeamBehindAreHiddenAlongItInEveryCell)
{
    using Face = std::vector<std::array<float, 2>>;
    const Face plate = {{0.21f, 0.31f}, {0.79f, 0.31f}, {0.79f, 0.69f}, {0.21f, 0.69f}};
    const Face left = {{0.21f, 0.31f}, {0.5f, 0.31f}, {0.5f, 0.69f}, {0.21f, 0.69f}};
    const Face right = {{0.5f, 0.31f}, {0.79f, 0.31f}, {0.79f, 0.69f}, {0.5f, 0.69f}};
    const Face lower = {{0.21f, 0.31f}, {0.79f, 0.31f}, {0.79f, 0.69f}};
    const Face upper = {{0.21f, 0.31f}, {0.79f, 0.69f}, {0.21f, 0.69f}};
    struct Case {
        const char* what;
        std::vector<Face> faces;
        std::array<float, 4> line;  // x1 y1 x2 y2, window units
        double beyond;              // drawn length, collection units
    };
    const Case cases[] = {
        {"lower edge", {plate}, {0.11f, 0.31f, 0.89f, 0.31f}, 200},
        {"upper edge", {plate}, {0.11f, 0.69f, 0.89f, 0.69f}, 200},
        {"left edge, upwards", {plate}, {0.21f, 0.21f, 0.21f, 0.79f}, 200},
        {"left edge, downwards", {plate}, {0.21f, 0.79f, 0.21f, 0.21f}, 200},
        {"right edge, upwards", {plate}, {0.79f, 0.21f, 0.79f, 0.79f}, 200},
        {"right edge, downwards", {plate}, {0.79f, 0.79f, 0.79f, 0.21f}, 200},
        {"upper edge, 0.03 units below", {plate}, {0.11f, 0.68997f, 0.89f, 0.68997f}, 200},
        {"upright seam, upwards", {left, right}, {0.5f, 0.21f, 0.5f, 0.79f}, 200},
        {"upright seam, downwards", {left, right}, {0.5f, 0.79f, 0.5f, 0.21f}, 200},
        {"diagonal seam", {lower, upper}, {0.152f, 0.272f, 0.848f, 0.728f}, 2 * std::hypot(58.0, 38.0)},
        {"long edge of a triangle", {lower}, {0.152f, 0.272f, 0.848f, 0.728f}, 2 * std::hypot(58.0, 38.0)},
        {"long edge of a triangle, the whole of it",
         {{{0.803228937f, 0.82208791f}, {0.0514264514f, 0.54860478f}, {0.217278089f, 0.092680229f}}},
         {0.803228937f, 0.82208791f, 0.0514264514f, 0.54860478f},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        for (const Face& f : c.faces) {
            std::vector<float> x, y, z;
            for (const auto& p : f) {
                x.push_back(p[0]);
                y.push_back(p[1]);
                z.push_back(0.7f);
            }
            hlhs::HIDPOL(x, y, z, 1);
        }
        line(c.line[0], c.line[1], 0.5f, c.line[2], c.line[3], 0.5f);
        for (int mode : {0, 99}) {
            lines.clear();
            resolve(mode);
            EXPECT_NEAR(line_length(), c.beyond, 0.5) << "mode " << mode;
        }
    }
    EXPECT_TRUE(errors.empty());
}

// Random planes, face-on ones among them, each a quad with lines in its
// plane, of every length and direction: none is hidden by the quad, however
// large the quad or steep its plane. The same lines moved 0.1 units and
// more behind the plane, inside its outline, are hidden.
TEST_F(ResolveTest, ALineInAPlaneIsInFrontOfItAndALineBehindItIsHidden)
{
    using V = std::array<double, 3>;
    auto add_v = [](const V& a, const V& b, double s) { return V{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; };
    std::mt19937 random(103);
    std::uniform_real_distribution<double> u(0, 1);
    const int planes = support::iterations(500);
    for (int plane = 0; plane < planes; ++plane) {
        SCOPED_TRACE(plane);
        // A normal tilted up to 85 degrees from the line of sight; every
        // fifth plane is seen face-on.
        const double tilt = plane % 5 == 0 ? 0 : 85 * std::numbers::pi / 180 * u(random);
        const double turn = 2 * std::numbers::pi * u(random);
        const V n{std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt)};
        const V e1{-std::sin(turn), std::cos(turn), 0};  // in the plane, across the tilt
        const V e2{n[1] * e1[2] - n[2] * e1[1], n[2] * e1[0] - n[0] * e1[2], n[0] * e1[1] - n[1] * e1[0]};
        const double size = 0.01 + 0.3 * u(random);
        const V centre{0.35 + 0.3 * u(random), 0.35 + 0.3 * u(random), 0.3 + 0.4 * u(random)};
        // A point of the plane at (s, t) in units of the quad's half side.
        auto at = [&](double s, double t) { return add_v(add_v(centre, e1, s * size), e2, t * size); };
        fresh();
        Quad q;
        const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (std::size_t k = 0; k < 4; ++k) {
            const V c = at(corners[k][0], corners[k][1]);
            q.x[k] = float(c[0]), q.y[k] = float(c[1]), q.z[k] = float(c[2]);
        }
        add(q);
        ASSERT_EQ(hlhs::polygons().size(), 1u);
        // Lines from a hundredth of the quad's side to past its outline,
        // and the same lines below the plane by the depths given (window
        // units; 0.0001 is 0.1 collection unit), inside the outline.
        const double length = std::pow(10.0, -2 + 2.3 * u(random));
        const double direction = 2 * std::numbers::pi * u(random);
        const double s0 = 1.6 * u(random) - 0.8, t0 = 1.6 * u(random) - 0.8;
        const double ds = length * std::cos(direction), dt = length * std::sin(direction);
        const V a = at(s0, t0), b = at(s0 + ds, t0 + dt);
        // On a face-on plane also a float's rounding below it.
        const float below = plane % 5 == 0 ? std::nextafter(float(a[2]), 0.0f) - float(a[2]) : 0.0f;
        line(float(a[0]), float(a[1]), float(a[2]) + below, float(b[0]), float(b[1]), float(b[2]) + below);
        resolve(99);
        EXPECT_NEAR(line_length(), 1000 * std::hypot(b[0] - a[0], b[1] - a[1]), 0.01) << "in the plane";

        // Behind: from a point well inside the outline to another.
        const double s1 = std::clamp(s0, -0.8, 0.8), t1 = std::clamp(t0, -0.8, 0.8);
        const double s2 = std::clamp(s0 + ds, -0.8, 0.8), t2 = std::clamp(t0 + dt, -0.8, 0.8);
        for (const double depth : {0.0001, 0.0005, 0.01}) {
            lines.clear();
            fresh();
            add(q);
            const V c = add_v(at(s1, t1), V{0, 0, 1}, -depth), d = add_v(at(s2, t2), V{0, 0, 1}, -depth);
            line(float(c[0]), float(c[1]), float(c[2]), float(d[0]), float(d[1]), float(d[2]));
            resolve(99);
            EXPECT_EQ(line_length(), 0) << "behind by " << depth;
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ResolveTest, SplittingBeyondThePieceStackIsGivenUpAndReportedOnce)
{
    add(rect(0.1f, 0.1f, 0.9f, 0.9f, 0.1f));  // far, cut in two by each band
    add(rect(0.0f, 0.3f, 1.0f, 0.4f, 0.5f));
    add(rect(0.0f, 0.6f, 1.0f, 0.7f, 0.5f));
    hlhs::state().stack_limit = 0;
    resolve();
    // No room for the second part: the far square stays whole against the
    // bands, drawn unresolved rather than lost.
    EXPECT_NEAR(area_of(0), 800.0 * 800.0, 1.0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0][0], 94);
    EXPECT_EQ(errors[0][3], 2);
}

// Brute force: the polygon nearest the viewer at (x, y), or -1.
int nearest(const std::vector<Quad>& scene, float x, float y)
{
    int best = -1;
    float z = 0;
    for (std::size_t k = 0; k < scene.size(); ++k) {
        const Quad& q = scene[k];
        if (x > std::min(q.x[0], q.x[1]) && x < std::max(q.x[0], q.x[1]) && y > std::min(q.y[0], q.y[2]) &&
            y < std::max(q.y[0], q.y[2]) && (best < 0 || q.z[0] > z)) {
            best = static_cast<int>(k);
            z = q.z[0];
        }
    }
    return best;
}

// Neighbours beside one line, as faces of a mesh are, are spared the
// clip, and so is a face collected twice; near the line's tolerances they
// are not. Each scene is resolved twice, once with every shortcut checked
// by the clip it spares: they must agree, and the pieces drawn both ways
// must be the same.
TEST_F(ResolveTest, NeighboursBesideALineAndTwinFacesDrawTheSameAsWhenClipped)
{
    using Tri = std::array<std::array<float, 2>, 3>;
    struct Case {
        const char* name;
        Tri a, b;
        float b_z;  // a lies at 0.3
    };
    // Window units: 0.001 is one unit of the collection, whose outline
    // tolerance is 0.05 of them.
    const Case cases[] = {
        {"shared edge", {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}}, {{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.2f}}}, 0.3f},
        {"shared edge, hider in front",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.1f, 0.2f}}},
         0.6f},
        {"shared edge, skewed",
         {{{0.1f, 0.1f}, {0.3f, 0.11f}, {0.31f, 0.13f}}},
         {{{0.1f, 0.1f}, {0.31f, 0.13f}, {0.05f, 0.13f}}},
         0.6f},
        {"a sliver along the edge",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.0f, 0.1001f}}},
         0.6f},
        {"shared corner", {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}}, {{{0.2f, 0.2f}, {0.3f, 0.2f}, {0.3f, 0.3f}}}, 0.6f},
        {"corner on the edge",
         {{{0.1f, 0.1f}, {0.3f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.2f, 0.1f}, {0.25f, 0.0f}, {0.3f, 0.05f}}},
         0.6f},
        {"corner across by a tenth",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2001f, 0.1999f}, {0.1f, 0.2f}}},
         0.6f},
        {"corner a tenth inside",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.1501f, 0.1499f}}},
         0.6f},
        {"corner five units inside",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.155f, 0.145f}}},
         0.6f},
        {"the same face", {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}}, {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}}, 0.3f},
        {"the same outline in front",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         0.6f},
        {"corner just off the line",
         {{{0.1f, 0.1f}, {0.2f, 0.1f}, {0.2f, 0.2f}}},
         {{{0.1f, 0.1f}, {0.2f, 0.2f}, {0.25f, 0.25002f}}},
         0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<hlhs::Polygon>> results;
        for (const bool check : {false, true}) {
            for (int mode : {0, 1}) {
                fresh();
                hlhs::state().check_shortcuts = check;
                for (const auto& [t, z] : {std::pair{c.a, 0.3f}, std::pair{c.b, c.b_z}}) {
                    const float x[3] = {t[0][0], t[1][0], t[2][0]}, y[3] = {t[0][1], t[1][1], t[2][1]};
                    const float zs[3] = {z, z, z};
                    hlhs::HIDPOL(x, y, zs, 1);
                }
                hlhs::state().check_shortcuts = check;
                resolve(mode);
                EXPECT_EQ(hlhs::state().shortcut_disagreements, 0) << "mode " << mode;
                results.push_back(drawn);
            }
        }
        for (std::size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(results[k].size(), results[k + 2].size());
            for (std::size_t i = 0; i < results[k].size(); ++i) {
                const auto& l = results[k][i].v;
                const auto& r = results[k + 2][i].v;
                ASSERT_EQ(l.size(), r.size());
                for (std::size_t j = 0; j < l.size(); ++j)
                    EXPECT_TRUE(l[j].x == r[j].x && l[j].y == r[j].y && l[j].code == r[j].code) << i << " " << j;
            }
        }
    }
}

TEST_F(ResolveTest, RandomScenesMatchTheBruteForceReference)
{
    std::mt19937 random(60);
    std::uniform_real_distribution<float> u(0.05f, 0.95f);
    for (int scene_number = 0; scene_number < 20; ++scene_number) {
        SCOPED_TRACE(scene_number);
        fresh();
        std::vector<Quad> scene;
        for (int k = 0; k < 8; ++k) {
            float x1 = u(random), x2 = u(random), y1 = u(random), y2 = u(random);
            if (std::abs(x1 - x2) < 0.05f || std::abs(y1 - y2) < 0.05f)
                continue;
            scene.push_back(rect(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
                                 0.1f + 0.1f * static_cast<float>(scene.size())));
            add(scene.back());
        }
        const float y = u(random), z = 0.45f;
        line(0.01f, y, z, 0.99f, y, z);
        resolve();
        // Points away from every outline: drawn by exactly the nearest.
        for (int sample = 0; sample < 400; ++sample) {
            const float x = u(random), yy = u(random);
            bool near_edge = false;
            for (const Quad& q : scene)
                for (float e : {q.x[0], q.x[1]})
                    near_edge = near_edge || std::abs(x - e) < 0.002f;
            for (const Quad& q : scene)
                for (float e : {q.y[0], q.y[2]})
                    near_edge = near_edge || std::abs(yy - e) < 0.002f;
            if (near_edge)
                continue;
            std::vector<int> covering;
            for (std::size_t k = 0; k < drawn.size(); ++k)
                if (hlhs::HIDPIN(x * 1000, yy * 1000, drawn[k]) > 0)
                    covering.push_back(owners[k]);
            const int expected = nearest(scene, x, yy);
            if (expected < 0)
                EXPECT_TRUE(covering.empty()) << x << " " << yy;
            else
                EXPECT_EQ(covering, std::vector<int>{expected}) << x << " " << yy;
        }
        // The line: sampled points are drawn exactly where no nearer
        // polygon covers them.
        for (int sample = 1; sample < 200; ++sample) {
            const float x = 0.01f + 0.98f * static_cast<float>(sample) / 200;
            const int cover = nearest(scene, x, y);
            const bool hidden = cover >= 0 && scene[std::size_t(cover)].z[0] > z;
            bool near_edge = false;
            for (const Quad& q : scene)
                for (float e : {q.x[0], q.x[1]})
                    near_edge = near_edge || std::abs(x - e) < 0.002f;
            if (near_edge)
                continue;
            bool on = false;
            for (const hlhs::LinePiece& l : lines)
                on = on || (x * 1000 >= l.x1 && x * 1000 <= l.x2);  // pieces meet at cell sides
            EXPECT_EQ(on, !hidden) << x;
        }
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

TEST_F(ResolveTest, ALineCrossingACombMoreThan40TimesIsResolvedWithoutError)
{
    // A comb of 24 teeth, 98 vertices, in front of a line along y = 0.5
    // that crosses it 48 times.
    std::vector<float> x, y, z;
    for (int k = 0; k < 24; ++k) {
        const float left = 0.1f + 0.03f * static_cast<float>(k);
        x.insert(x.end(), {left, left + 0.015f, left + 0.015f, left + 0.03f});
        y.insert(y.end(), {0.6f, 0.6f, 0.4f, 0.4f});
    }
    x.insert(x.end(), {0.82f, 0.1f});
    y.insert(y.end(), {0.2f, 0.2f});
    std::reverse(x.begin(), x.end());
    std::reverse(y.begin(), y.end());
    z.assign(x.size(), 0.5f);
    hlhs::BFACEV(1);
    hlhs::HIDPOL(x, y, z, 1);
    line(0.05f, 0.5f, 0.1f, 0.95f, 0.5f, 0.1f);
    resolve();
    ASSERT_EQ(hlhs::polygons().size(), 1u);
    // Visible: 0.05..0.1, the 24 gaps of 0.015 between the teeth, 0.82..0.95.
    EXPECT_NEAR(line_length(), 50.0 + 24 * 15.0 + 130.0, 0.5);
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

TEST_F(ResolveTest, SceneReachingBelowTheUnitSquareIsResolved)
{
    add(rect(-0.3f, -0.3f, 0.2f, 0.2f, 0.5f));
    add(rect(-0.5f, -0.5f, 0.1f, 0.1f, 0.2f));
    line(0.1f, 0.05f, 0.1f, 0.4f, 0.05f, 0.1f);
    resolve();
    EXPECT_NEAR(area_of(0), 500.0 * 500.0, 1.0);
    EXPECT_NEAR(area_of(1), 600.0 * 600.0 - 400.0 * 400.0, 1.0);
    EXPECT_NEAR(line_length(), 200.0, 0.5);
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

TEST_F(ResolveTest, ALineThroughANearlyEdgeOnPolygonLosesOnlyWhatItHides)
{
    // A polygon half a unit wide seen nearly edge-on, and a line that
    // passes behind its plane where it crosses it: at most that half
    // unit of the line is hidden.
    const std::array<float, 4> x = {0.4921f, 0.3207f, 0.3211f, 0.4925f};
    const std::array<float, 4> y = {0.4745f, 0.2477f, 0.2474f, 0.4742f};
    const std::array<float, 4> z = {0.3778f, 0.3778f, 0.6222f, 0.6222f};
    hlhs::HIDPOL(x, y, z, 1);
    ASSERT_EQ(hlhs::polygons().size(), 1u);
    line(0.6694f, 0.0807f, 0.8886f, 0.2006f, 0.5120f, 0.3613f);
    for (int mode : {0, 99}) {
        SCOPED_TRACE(mode);
        lines.clear();
        resolve(mode);
        EXPECT_GT(line_length(), std::hypot(468.8, 431.3) - 1.0);
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// Every piece drawn, to the last bit: the owner, then each vertex's x, y and
// edge code; every line piece's ends.
std::string drawn_text(const std::vector<hlhs::Polygon>& drawn, const std::vector<int>& owners,
                       const std::vector<hlhs::LinePiece>& lines)
{
    std::string text;
    char number[128];
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        text += std::to_string(owners[k]) + ":";
        for (const hlhs::Vertex& v : drawn[k].v) {
            std::snprintf(number, sizeof number, " %.9g %.9g %d", v.x, v.y, v.code);
            text += number;
        }
        text += "\n";
    }
    for (const hlhs::LinePiece& l : lines) {
        std::snprintf(number, sizeof number, "L %.9g %.9g %.9g %.9g\n", l.x1, l.y1, l.x2, l.y2);
        text += number;
    }
    return text;
}

TEST_F(ResolveTest, APlateAlongAFrameEdgeKeepsTheStripAboveTheFrameAndThePartBelowIt)
{
    // A plate behind a frame, its left edge 0.05 inside the frame's outer
    // edge. What is drawn is pinned: the strip of the plate above the
    // frame's top, and its part below the frame's top and right of its
    // left side.
    const std::vector<std::array<std::array<float, 3>, 4>> faces = {
        {{{0.196895237f, 0.359840234f, 0.649480318f},
          {0.495666737f, 0.359840234f, 0.623383978f},
          {0.495666737f, 0.658611734f, 0.550519682f},
          {0.196895237f, 0.658611734f, 0.576616022f}}},
        {{{0.555964565f, 0.649290702f, 0.85f},
          {0.196843687f, 0.649290702f, 0.85f},
          {0.31853603f, 0.527598359f, 0.85f},
          {0.434272222f, 0.527598359f, 0.85f}}},
        {{{0.196843687f, 0.649290702f, 0.85f},
          {0.196843687f, 0.290169824f, 0.85f},
          {0.31853603f, 0.411862167f, 0.85f},
          {0.31853603f, 0.527598359f, 0.85f}}},
    };
    hlhs::BFACEV(1);
    for (const auto& f : faces) {
        const std::array<float, 4> x = {f[0][0], f[1][0], f[2][0], f[3][0]};
        const std::array<float, 4> y = {f[0][1], f[1][1], f[2][1], f[3][1]};
        const std::array<float, 4> z = {f[0][2], f[1][2], f[2][2], f[3][2]};
        hlhs::HIDPOL(x, y, z, 1);
    }
    resolve();
    EXPECT_EQ(drawn_text(drawn, owners, lines),
              "1: 555.9646 649.29071 5 196.843689 649.29071 8 318.536041 527.598389 1 434.272217 527.598389 2 "
              "555.9646 649.29071 0\n"
              "2: 196.843689 649.29071 7 196.843689 290.16983 2 318.536041 411.862152 3 318.536041 527.598389 4 "
              "196.843689 649.29071 0\n"
              "0: 495.666748 649.29071 3 495.666748 658.611694 5 196.895248 658.611694 7 196.895248 649.29071 -1 "
              "495.666748 649.29071 3\n"
              "0: 266.514099 359.84024 1 495.666748 359.84024 3 495.666748 588.99292 -6 434.272217 527.598389 -5 "
              "318.536041 527.598389 -7 318.536041 411.862152 -6 266.514099 359.84024 1\n");
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

TEST_F(ResolveTest, AHiderRunningOutOfThePieceUnseenStillHidesWhatItCovers)
{
    // Two quads passing through each other. The part of the thin one in
    // front of the other's plane lies inside the other, but for its tip,
    // which runs 0.4 units out across an edge where it is narrower than
    // the outline tolerance: no crossings are found, and the tip, its
    // first vertex, lies outside. The part must still hide what it covers.
    hlhs::BFACEV(1);
    const Quad thin = {{0.513663132f, 0.470014222f, 0.473152068f, 0.592552079f},
                       {0.462125463f, 0.450228245f, 0.448070665f, 0.47377369f},
                       {0.248230893f, 0.29900315f, 0.379385182f, 0.431313809f}};
    const Quad wide = {{0.508614077f, 0.498528177f, 0.562881268f, 0.815191582f},
                       {0.609994955f, 0.601594899f, 0.25768965f, 0.306348917f},
                       {0.336598031f, 0.349780431f, 0.474681318f, 0.229815473f}};
    add(thin);
    add(wide);
    resolve();
    ASSERT_GT(area_of(1), 1000);
    for (const auto& [x, y] : {std::pair{551.0f, 466.0f}, std::pair{558.5f, 466.8f}, std::pair{547.6f, 465.2f}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            if (owners[k] == 1) {
                EXPECT_LT(hlhs::HIDPIN(x, y, drawn[k]), 0);
            }
        }
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// A piece of a filled picture drawn in pieces: the visible line pieces that
// reach within a unit of the window's border are kept, across the next
// piece's start, and drawn again once; a line hidden there, or clear of the
// border, is not. Each line has its own colour.
TEST_F(ResolveTest, LinesAtAPieceBorderAreKeptAndDrawnAgainAfterTheFills)
{
    hlhs::keep_border_lines(true);
    add(rect(0.2f, 0.2f, 0.8f, 0.8f, 0.5f));
    const auto coloured = [&](int colour, float x1, float y1, float z1, float x2, float y2, float z2) {
        kiro::COTIND(colour);
        line(x1, y1, z1, x2, y2, z2);
    };
    coloured(2, 0.0f, 0.5f, 0.6f, 0.1f, 0.5f, 0.6f);        // from the left border, in front
    coloured(3, 0.3f, 0.3f, 0.7f, 0.6f, 0.6f, 0.7f);        // clear of the border
    coloured(4, 0.9995f, 0.1f, 0.6f, 0.9995f, 0.9f, 0.6f);  // along the right border, half a unit inside
    coloured(5, 0.5f, 0.0f, 0.2f, 0.5f, 0.5f, 0.2f);        // up from the lower border, hidden from y 0.2 on
    coloured(6, 0.998f, 0.1f, 0.6f, 0.998f, 0.9f, 0.6f);    // two units inside
    kiro::COTIND(1);
    resolve();
    // Kept in window coordinates, as drawn: per colour, the length kept.
    std::map<int, double> kept;
    for (const hlhs::LinePiece& l : hlhs::state().border_lines)
        kept[l.colour()] += std::hypot(l.x2 - l.x1, l.y2 - l.y1);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_NEAR(kept[2], 0.1, 1e-5);
    EXPECT_NEAR(kept[4], 0.8, 1e-5);
    EXPECT_NEAR(kept[5], 0.125, 1e-5);  // the piece in the grid's first cell, up to 0.125

    fresh();  // the next piece
    std::map<int, int> colours;  // kept across the new collection's start with their colours
    for (const hlhs::LinePiece& l : hlhs::state().border_lines)
        ++colours[l.colour()];
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours.count(2) + colours.count(4) + colours.count(5), 3u);
    const std::size_t count = hlhs::state().border_lines.size();
    device.clear();
    hlhs::draw_border_lines();
    kirotest::push_held_point();
    std::size_t drawn = 0;
    for (const kirotest::PenPoint& p : kirotest::pen_points(device.instructions()))
        drawn += p.line ? 1 : 0;
    EXPECT_GE(drawn, count);
    EXPECT_TRUE(hlhs::state().border_lines.empty());
    EXPECT_TRUE(errors.empty());

    // Not kept once the picture is whole again.
    hlhs::keep_border_lines(false);
    fresh();
    line(0.0f, 0.5f, 0.6f, 0.1f, 0.5f, 0.6f);
    resolve();
    EXPECT_TRUE(hlhs::state().border_lines.empty());
}

}  // namespace
