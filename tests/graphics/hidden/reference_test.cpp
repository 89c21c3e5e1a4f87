// Visibility against an independent reference. Scenes of faces and lines
// are resolved in the hidden-surface mode (0) and the hidden-line mode (99);
// then every drawn piece, every face and every line is sampled at many
// points, and each sample is ray-tested against every collected face that
// reaches it, in double precision. Samples within a band of an outline, or where two
// faces (or a line and a face) lie within the band in depth, are left
// unjudged: there the module's fixed tolerances decide.
//
// A scene is written as lines of the test format, in window coordinates
// (0..1, z toward the eye): "F x y z x y z x y z [x y z ...]" a face of
// three or more corners, "L x y z x y z" a line. A line "W s" first gives
// a scene in model units, as a picture of a model in millimetres hands
// them over: a window of side s (from 0 to s in x, y and z) fills the
// picture. A failing scene is printed in that format.

#include "tests/graphics/hidden/outline.h"
#include "tests/support/iterations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <random>
#include <span>
#include <sstream>
#include <string>

namespace {

using P3 = std::array<double, 3>;
using P2 = std::array<double, 2>;

struct Scene {
    std::vector<std::vector<P3>> faces;
    std::vector<std::array<P3, 2>> lines;
    double window = 1;  // side of the window the coordinates are in

    std::string text() const
    {
        std::ostringstream out;
        out.precision(9);
        if (window != 1)
            out << "W " << window << '\n';
        for (const auto& f : faces) {
            out << "F";
            for (const P3& p : f)
                out << ' ' << p[0] << ' ' << p[1] << ' ' << p[2];
            out << '\n';
        }
        for (const auto& l : lines)
            out << "L " << l[0][0] << ' ' << l[0][1] << ' ' << l[0][2] << ' ' << l[1][0] << ' ' << l[1][1] << ' '
                << l[1][2] << '\n';
        return out.str();
    }
};

Scene parse(const std::string& text)
{
    Scene scene;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        std::vector<double> v;
        for (double d = 0; words >> d;)
            v.push_back(d);
        std::vector<P3> points;
        for (std::size_t k = 0; k + 2 < v.size(); k += 3)
            points.push_back({v[k], v[k + 1], v[k + 2]});
        if (kind == "W" && v.size() == 1)
            scene.window = v[0];
        else if (kind == "F")
            scene.faces.push_back(points);
        else if (kind == "L" && points.size() == 2)
            scene.lines.push_back({points[0], points[1]});
    }
    return scene;
}

// --- The reference, in collection units (window coordinates times 1000) ---

constexpr double kBand = 0.3;

struct RefFace {
    std::vector<P2> xy;
    std::array<double, 4> box{};        // xmin, xmax, ymin, ymax
    double a = 0, b = 0, c = 0, d = 0;  // plane, Newell's over the corners
    double z(double x, double y) const { return -(a * x + b * y + d) / c; }
};

bool inside(const std::vector<P2>& poly, double x, double y)
{
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const P2& p = poly[i];
        const P2& q = poly[j];
        if ((p[1] > y) != (q[1] > y) && x < (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]) + p[0])
            in = !in;
    }
    return in;
}

// The square of the distance from (x, y) to the segment p-q.
double to_segment_squared(const P2& p, const P2& q, double x, double y)
{
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((x - p[0]) * dx + (y - p[1]) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p[0] + t * dx - x, ey = p[1] + t * dy - y;
    return ex * ex + ey * ey;
}

double to_outline(const std::vector<P2>& poly, double x, double y)
{
    double best = 1e30;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        best = std::min(best, to_segment_squared(poly[j], poly[i], x, y));
    return std::sqrt(best);
}

// A coordinate as the module receives it (a float), in collection units.
double collected(double c, double window) { return 1000 * double(float(c)) / window; }

RefFace reference_face(const std::vector<P3>& corners, double window)
{
    RefFace f;
    std::vector<P3> p;
    for (const P3& c : corners)
        p.push_back({collected(c[0], window), collected(c[1], window), collected(c[2], window)});
    for (std::size_t i = 0; i < p.size(); ++i) {
        const P3& u = p[i];
        const P3& v = p[(i + 1) % p.size()];
        f.a += (u[1] - v[1]) * (u[2] + v[2]);
        f.b += (u[2] - v[2]) * (u[0] + v[0]);
        f.c += (u[0] - v[0]) * (u[1] + v[1]);
        f.xy.push_back({u[0], u[1]});
    }
    f.d = -(f.a * p[0][0] + f.b * p[0][1] + f.c * p[0][2]);
    f.box = {1e30, -1e30, 1e30, -1e30};
    for (const P2& q : f.xy)
        f.box = {std::min(f.box[0], q[0]), std::max(f.box[1], q[0]), std::min(f.box[2], q[1]), std::max(f.box[3], q[1])};
    return f;
}

// A random point inside a polygon, by a fan of triangles weighted by area.
P2 sample_in(const std::vector<P2>& poly, std::mt19937& random)
{
    std::vector<double> weight;
    for (std::size_t k = 1; k + 1 < poly.size(); ++k) {
        const P2 &a = poly[0], &b = poly[k], &c = poly[k + 1];
        weight.push_back(std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) + 1e-12);
    }
    std::discrete_distribution<std::size_t> pick(weight.begin(), weight.end());
    std::uniform_real_distribution<double> u(0, 1);
    const std::size_t k = pick(random) + 1;
    double r = u(random), s = u(random);
    if (r + s > 1) {
        r = 1 - r;
        s = 1 - s;
    }
    const P2 &a = poly[0], &b = poly[k], &c = poly[k + 1];
    return {a[0] + r * (b[0] - a[0]) + s * (c[0] - a[0]), a[1] + r * (b[1] - a[1]) + s * (c[1] - a[1])};
}

struct Tally {
    long judged = 0;
    long wrong = 0;
    void add(bool is_wrong)
    {
        ++judged;
        wrong += is_wrong ? 1 : 0;
    }
};

// The collected faces, and a grid over the picture listing in each cell
// the faces whose box, widened by the band, reaches into it: a sample asks
// only the faces of its cell.
struct Reference {
    std::vector<RefFace> faces;
    double x0 = 0, y0 = 0, cell = 1;
    int columns = 0, rows = 0;
    std::vector<std::vector<int>> cells;

    void index()
    {
        cells.clear();
        columns = rows = 0;
        if (faces.empty())
            return;
        double x1 = -1e30, y1 = -1e30;
        x0 = y0 = 1e30;
        for (const RefFace& f : faces) {
            x0 = std::min(x0, f.box[0] - kBand), x1 = std::max(x1, f.box[1] + kBand);
            y0 = std::min(y0, f.box[2] - kBand), y1 = std::max(y1, f.box[3] + kBand);
        }
        const int side = std::clamp(static_cast<int>(2 * std::sqrt(double(faces.size()))), 1, 64);
        cell = std::max(x1 - x0, y1 - y0) / side;
        columns = static_cast<int>((x1 - x0) / cell) + 1;
        rows = static_cast<int>((y1 - y0) / cell) + 1;
        cells.assign(std::size_t(columns) * std::size_t(rows), {});
        for (std::size_t g = 0; g < faces.size(); ++g) {
            const RefFace& f = faces[g];
            const int c0 = column(f.box[0] - kBand), c1 = column(f.box[1] + kBand);
            const int r0 = row(f.box[2] - kBand), r1 = row(f.box[3] + kBand);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)].push_back(static_cast<int>(g));
        }
    }
    int column(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0) / cell)), 0, columns - 1); }
    int row(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0) / cell)), 0, rows - 1); }

    // What the reference says at (x, y) about depth z: 1 nothing in front,
    // -1 a face in front, 0 unjudged. Face 'skip' (the one sampled) is left
    // out; a sample within the band of any outline is unjudged.
    int in_front_of(int skip, double x, double y, double z) const
    {
        if (cells.empty() || x < x0 || y < y0 || x >= x0 + columns * cell || y >= y0 + rows * cell)
            return 1;
        int result = 1;
        for (const int g : cells[std::size_t(row(y)) * std::size_t(columns) + std::size_t(column(x))]) {
            const RefFace& f = faces[std::size_t(g)];
            // Beyond the band around a face's box, the face is neither near
            // nor in front.
            if (g == skip || f.xy.empty() || x < f.box[0] - kBand || x > f.box[1] + kBand || y < f.box[2] - kBand ||
                y > f.box[3] + kBand)
                continue;
            if (to_outline(f.xy, x, y) < kBand)
                return 0;
            if (!inside(f.xy, x, y))
                continue;
            const double zg = f.z(x, y);
            if (std::abs(zg - z) < kBand)
                return 0;
            if (zg > z)
                result = -1;
        }
        return result;
    }
};

// A sample where something is in front (visible < 0) or not (> 0), drawn
// surely or nearly (within the band of a drawn piece's outline or end).
void judge(Tally& tally, int visible, bool surely, bool near)
{
    if (visible > 0 && !near)
        tally.add(true);
    else if (visible > 0 && surely)
        tally.add(false);
    else if (visible < 0 && surely)
        tally.add(true);
    else if (visible < 0 && !near)
        tally.add(false);
}

struct Outcome {
    Tally faces, pieces, lines;
    void add(const Outcome& o)
    {
        for (auto [sum, part] :
             {std::pair{&faces, &o.faces}, std::pair{&pieces, &o.pieces}, std::pair{&lines, &o.lines}}) {
            sum->judged += part->judged;
            sum->wrong += part->wrong;
        }
    }
};

// How many points of each face and of each piece drawn are judged.
struct Samples {
    int face = 150;
    int piece = 30;
};

struct Family;

class ReferenceTest : public hlhstest::HiddenTest {
protected:
    void run_families(std::span<const Family> families, int seeds);

    void SetUp() override
    {
        HiddenTest::SetUp();
        open_segment();
    }

    // Resolves the scene in the mode and judges what was drawn.
    Outcome run(const Scene& scene, int mode, unsigned seed, Samples samples = {})
    {
        std::vector<hlhs::Polygon> drawn;
        std::vector<int> owners;
        std::vector<hlhs::LinePiece> lines;
        device.clear();  // what reaches the device is judged from the probes, not kept
        // The window the scene's coordinates are in maps onto the unit cube.
        const float w = static_cast<float>(scene.window);
        kiro::detail::state().t.window = {w, w / 2, w, w / 2, w, w / 2};
        hlhs::NITHID();
        hlhs::BFACEV(1);  // back faces kept, as the drawing keeps them for closed shells
        hlhs::State& s = hlhs::state();
        // A piece is clipped all the same against a hider found apart from
        // it or with its outline: the clip must agree with the shortcut.
        s.check_shortcuts = true;
        s.polygon_probe = [&](const hlhs::Polygon& q) {
            drawn.push_back(q);
            owners.push_back(s.source == nullptr ? -1 : static_cast<int>(s.polygons.index_of(s.source)));
        };
        s.line_probe = [&](const hlhs::LinePiece& l) { lines.push_back(l); };

        // Collect; a face the module drops (edge-on, degenerate) hides nothing.
        Reference reference;
        std::vector<RefFace>& faces = reference.faces;
        for (std::size_t k = 0; k < scene.faces.size(); ++k) {
            std::vector<float> x, y, z;
            for (const P3& p : scene.faces[k]) {
                x.push_back(float(p[0]));
                y.push_back(float(p[1]));
                z.push_back(float(p[2]));
            }
            const std::size_t before = hlhs::polygons().size();
            hlhs::HIDPOL(x, y, z, 1);
            if (hlhs::polygons().size() > before)
                faces.push_back(reference_face(scene.faces[k], scene.window));
        }
        for (std::size_t k = 0; k < scene.lines.size(); ++k) {
            kiro::COTIND(100 + static_cast<int>(k));
            const auto& l = scene.lines[k];
            const float a[3] = {float(l[0][0]), float(l[0][1]), float(l[0][2])};
            const float b[3] = {float(l[1][0]), float(l[1][1]), float(l[1][2])};
            hlhs::HIDLIN(a, 0);
            hlhs::HIDLIN(b, 1);
        }
        kiro::COTIND(1);
        const int options[1] = {mode};
        hlhs::INSHID(options, 1);
        EXPECT_EQ(s.shortcut_disagreements, 0) << "a clip disagreed with a shortcut taken, seed " << seed;
        s.polygon_probe = nullptr;
        s.line_probe = nullptr;

        reference.index();
        Outcome out;
        std::mt19937 random(seed);
        if (mode < 98)
            judge_faces(reference, drawn, owners, samples, random, out);
        judge_lines(scene, reference, lines, random, out);
        return out;
    }

    static std::vector<P2> xy_of(const hlhs::Polygon& q)
    {
        std::vector<P2> xy;
        for (int k = 0; k < q.edges(); ++k)
            xy.push_back({q.v[std::size_t(k)].x, q.v[std::size_t(k)].y});
        return xy;
    }

    static void judge_faces(const Reference& reference, const std::vector<hlhs::Polygon>& drawn,
                            const std::vector<int>& owners, Samples samples, std::mt19937& random, Outcome& out)
    {
        const std::vector<RefFace>& faces = reference.faces;
        std::vector<std::vector<std::vector<P2>>> pieces(faces.size());
        for (std::size_t k = 0; k < drawn.size(); ++k)
            if (owners[k] >= 0 && drawn[k].edges() >= 3)
                pieces[std::size_t(owners[k])].push_back(xy_of(drawn[k]));
        // Every face: drawn where nothing is in front, and only there.
        for (std::size_t f = 0; f < faces.size(); ++f) {
            for (int n = 0; n < samples.face; ++n) {
                // The fan of a face that is not convex reaches outside it.
                const P2 p = sample_in(faces[f].xy, random);
                if (!inside(faces[f].xy, p[0], p[1]) || to_outline(faces[f].xy, p[0], p[1]) < kBand)
                    continue;
                const int visible = reference.in_front_of(int(f), p[0], p[1], faces[f].z(p[0], p[1]));
                if (visible == 0)
                    continue;
                bool surely = false, near = false;
                for (const auto& piece : pieces[f]) {
                    const bool in = inside(piece, p[0], p[1]);
                    const bool edge = to_outline(piece, p[0], p[1]) < kBand;
                    surely = surely || (in && !edge);
                    near = near || in || edge;
                }
                judge(out.faces, visible, surely, near);
            }
        }
        // Every piece drawn: inside its own face, with nothing in front.
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            if (owners[k] < 0 || drawn[k].edges() < 3)
                continue;
            const std::vector<P2> piece = xy_of(drawn[k]);
            const RefFace& f = faces[std::size_t(owners[k])];
            for (int n = 0; n < samples.piece; ++n) {
                const P2 p = sample_in(piece, random);
                if (!inside(piece, p[0], p[1]) || to_outline(piece, p[0], p[1]) < kBand ||
                    to_outline(f.xy, p[0], p[1]) < kBand)
                    continue;
                if (!inside(f.xy, p[0], p[1])) {
                    out.pieces.add(true);
                    continue;
                }
                const int visible = reference.in_front_of(owners[k], p[0], p[1], f.z(p[0], p[1]));
                if (visible != 0)
                    out.pieces.add(visible < 0);
            }
        }
    }

    static void judge_lines(const Scene& scene, const Reference& reference, const std::vector<hlhs::LinePiece>& drawn,
                            std::mt19937& random, Outcome& out)
    {
        std::uniform_real_distribution<double> u(0, 1);
        for (std::size_t k = 0; k < scene.lines.size(); ++k) {
            P3 a, b;
            for (int i = 0; i < 3; ++i) {
                a[std::size_t(i)] = collected(scene.lines[k][0][std::size_t(i)], scene.window);
                b[std::size_t(i)] = collected(scene.lines[k][1][std::size_t(i)], scene.window);
            }
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double length2 = dx * dx + dy * dy;
            if (length2 < 1)
                continue;  // seen end-on
            const double e = kBand / std::sqrt(length2);
            std::vector<std::array<double, 2>> spans;
            for (const hlhs::LinePiece& l : drawn) {
                if (l.colour() != 100 + int(k))
                    continue;
                const double s1 = ((l.x1 - a[0]) * dx + (l.y1 - a[1]) * dy) / length2;
                const double s2 = ((l.x2 - a[0]) * dx + (l.y2 - a[1]) * dy) / length2;
                spans.push_back({std::min(s1, s2), std::max(s1, s2)});
            }
            for (int n = 0; n < 200; ++n) {
                const double t = u(random);
                const double x = a[0] + t * dx, y = a[1] + t * dy, z = a[2] + t * (b[2] - a[2]);
                const int visible = reference.in_front_of(-1, x, y, z);
                if (visible == 0)
                    continue;
                bool surely = false, near = false;
                for (const auto& span : spans) {
                    surely = surely || (t > span[0] + e && t < span[1] - e);
                    near = near || (t > span[0] - e && t < span[1] + e);
                }
                judge(out.lines, visible, surely, near);
            }
        }
    }
};

// --- Scenes -------------------------------------------------------------------

using Rng = std::mt19937;

double uniform(Rng& r, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(r); }

// A rotation from three random angles, applied to p about the origin.
struct Rotation {
    std::array<double, 9> m{};
    explicit Rotation(Rng& r)
    {
        // A random unit quaternion gives a rotation uniform over directions.
        std::normal_distribution<double> g(0, 1);
        double w = g(r), x = g(r), y = g(r), z = g(r);
        const double n = std::sqrt(w * w + x * x + y * y + z * z);
        w /= n, x /= n, y /= n, z /= n;
        m = {1 - 2 * (y * y + z * z), 2 * (x * y - z * w),     2 * (x * z + y * w),
             2 * (x * y + z * w),     1 - 2 * (x * x + z * z), 2 * (y * z - x * w),
             2 * (x * z - y * w),     2 * (y * z + x * w),     1 - 2 * (x * x + y * y)};
    }
    P3 operator()(const P3& p) const
    {
        return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2], m[3] * p[0] + m[4] * p[1] + m[5] * p[2],
                m[6] * p[0] + m[7] * p[1] + m[8] * p[2]};
    }
};

P3 plus(const P3& a, const P3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
P3 times(const P3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// A closed box of half sizes h, turned by rot, centred at c: six faces.
void box(Scene& scene, const P3& c, const P3& h, const Rotation& rot)
{
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    std::array<P3, 8> corner;
    for (int k = 0; k < 8; ++k)
        corner[std::size_t(k)] = plus(c, rot({k & 4 ? h[0] : -h[0], k & 2 ? h[1] : -h[1], k & 1 ? h[2] : -h[2]}));
    for (const auto& f : kFaces)
        scene.faces.push_back({corner[std::size_t(f[0])], corner[std::size_t(f[1])], corner[std::size_t(f[2])],
                               corner[std::size_t(f[3])]});
}

// A planar convex face of n corners around c in the plane of u and v.
std::vector<P3> planar_face(Rng& r, const P3& c, const P3& u, const P3& v, int n)
{
    std::vector<double> angles;
    for (int k = 0; k < n; ++k)
        angles.push_back(uniform(r, 0, 2 * std::numbers::pi));
    std::sort(angles.begin(), angles.end());
    std::vector<P3> f;
    for (double t : angles)
        f.push_back(plus(c, plus(times(u, std::cos(t)), times(v, std::sin(t)))));
    return f;
}

P3 random_centre(Rng& r, double margin)
{
    return {uniform(r, margin, 1 - margin), uniform(r, margin, 1 - margin), uniform(r, 0.3, 0.7)};
}

void random_lines(Scene& scene, Rng& r, int n)
{
    for (int k = 0; k < n; ++k)
        scene.lines.push_back({P3{uniform(r, 0.05, 0.95), uniform(r, 0.05, 0.95), uniform(r, 0.1, 0.9)},
                               P3{uniform(r, 0.05, 0.95), uniform(r, 0.05, 0.95), uniform(r, 0.1, 0.9)}});
}

Scene random_faces(Rng& r)
{
    Scene s;
    const int n = 6 + int(r() % 7);
    for (int k = 0; k < n; ++k) {
        const Rotation rot(r);
        const double size = uniform(r, 0.08, 0.3);
        s.faces.push_back(planar_face(r, random_centre(r, 0.3), rot({size, 0, 0}), rot({0, size, 0}), 3 + int(r() % 3)));
    }
    random_lines(s, r, 3);
    return s;
}

Scene cubes(Rng& r)
{
    Scene s;
    const int n = 1 + int(r() % 2);
    for (int k = 0; k < n; ++k) {
        const double h = uniform(r, 0.08, 0.2);
        box(s, random_centre(r, 0.35), {h, h, h}, Rotation(r));
    }
    random_lines(s, r, 2);
    return s;
}

Scene closed_boxes(Rng& r)
{
    Scene s;
    const int n = 2 + int(r() % 3);
    for (int k = 0; k < n; ++k)
        box(s, random_centre(r, 0.35), {uniform(r, 0.03, 0.2), uniform(r, 0.03, 0.2), uniform(r, 0.03, 0.2)},
            Rotation(r));
    random_lines(s, r, 2);
    return s;
}

// Two faces sharing an edge, folded so that they overlap in projection.
Scene folds(Rng& r)
{
    Scene s;
    const int n = 1 + int(r() % 3);
    for (int k = 0; k < n; ++k) {
        const P3 p = random_centre(r, 0.3);
        const Rotation rot(r);
        const P3 edge = rot({uniform(r, 0.1, 0.3), 0, 0});
        const double a1 = uniform(r, 0.1, 1.4), a2 = a1 + uniform(r, 0.05, 1.0);
        const double w1 = uniform(r, 0.05, 0.25), w2 = uniform(r, 0.05, 0.25);
        const P3 side1 = rot({0, w1 * std::cos(a1), w1 * std::sin(a1)});
        const P3 side2 = rot({0, w2 * std::cos(a2), w2 * std::sin(a2)});
        const P3 q = plus(p, edge);
        s.faces.push_back({p, q, plus(q, side1), plus(p, side1)});
        s.faces.push_back({p, q, plus(q, side2), plus(p, side2)});
    }
    random_lines(s, r, 2);
    return s;
}

// Faces nearly edge-on, and long thin faces, among ordinary ones.
Scene slivers(Rng& r)
{
    Scene s;
    for (int k = 0; k < 4; ++k) {
        const Rotation rot(r);
        const double size = uniform(r, 0.1, 0.25);
        s.faces.push_back(planar_face(r, random_centre(r, 0.3), rot({size, 0, 0}), rot({0, size, 0}), 4));
    }
    for (int k = 0; k < 4; ++k) {
        // Normal nearly in the picture plane: tilt a vertical plane a little.
        const double phi = uniform(r, 0, 2 * std::numbers::pi), tilt = uniform(r, 0.001, 0.05);
        const P3 u{std::cos(phi), std::sin(phi), 0};
        const P3 v{-std::sin(phi) * std::sin(tilt), std::cos(phi) * std::sin(tilt), std::cos(tilt)};
        const double size = uniform(r, 0.05, 0.25);
        s.faces.push_back(planar_face(r, random_centre(r, 0.3), times(u, size), times(v, size), 3 + int(r() % 2)));
    }
    for (int k = 0; k < 3; ++k) {
        const Rotation rot(r);
        const P3 c = random_centre(r, 0.3);
        const P3 u = rot({uniform(r, 0.1, 0.3), 0, 0}), v = rot({0, uniform(r, 0.001, 0.01), 0});
        s.faces.push_back({plus(c, times(plus(u, v), -1)), plus(c, plus(u, times(v, -1))), plus(c, plus(u, v)),
                           plus(c, plus(times(u, -1), v))});
    }
    random_lines(s, r, 3);
    return s;
}

// Overlapping faces in one plane, and faces passing through each other.
Scene coplanar_and_crossing(Rng& r)
{
    Scene s;
    const Rotation rot(r);
    const P3 c = random_centre(r, 0.35);
    for (int k = 0; k < 3; ++k) {
        const P3 at = plus(c, rot({uniform(r, -0.1, 0.1), uniform(r, -0.1, 0.1), 0}));
        const double size = uniform(r, 0.05, 0.15);
        s.faces.push_back(planar_face(r, at, rot({size, 0, 0}), rot({0, size, 0}), 3 + int(r() % 3)));
    }
    for (int k = 0; k < 4; ++k) {
        const Rotation other(r);
        const double size = uniform(r, 0.1, 0.25);
        s.faces.push_back(planar_face(r, plus(c, {uniform(r, -0.1, 0.1), uniform(r, -0.1, 0.1), 0}),
                                      other({size, 0, 0}), other({0, size, 0}), 4));
    }
    random_lines(s, r, 3);
    return s;
}

// Plates above each other, a plate with an opening, lines through faces.
Scene plates_and_lines(Rng& r)
{
    Scene s;
    const P3 c = random_centre(r, 0.35);
    for (int k = 0; k < 3; ++k) {
        const double h = uniform(r, 0.08, 0.25), z = 0.2 + 0.2 * k;
        const P3 at{c[0] + uniform(r, -0.1, 0.1), c[1] + uniform(r, -0.1, 0.1), z};
        const double tx = uniform(r, -0.3, 0.3), ty = uniform(r, -0.3, 0.3);
        auto corner = [&](double x, double y) { return P3{at[0] + x, at[1] + y, z + tx * x + ty * y}; };
        s.faces.push_back({corner(-h, -h), corner(h, -h), corner(h, h), corner(-h, h)});
    }
    // A frame of four faces around an opening, in front of the plates.
    const double outer = uniform(r, 0.15, 0.3), inner = outer * uniform(r, 0.3, 0.7), z = 0.85;
    const P3 o{c[0], c[1], z};
    auto at = [&](double x, double y) { return P3{o[0] + x, o[1] + y, z}; };
    s.faces.push_back({at(-outer, -outer), at(outer, -outer), at(inner, -inner), at(-inner, -inner)});
    s.faces.push_back({at(outer, -outer), at(outer, outer), at(inner, inner), at(inner, -inner)});
    s.faces.push_back({at(outer, outer), at(-outer, outer), at(-inner, inner), at(inner, inner)});
    s.faces.push_back({at(-outer, outer), at(-outer, -outer), at(-inner, -inner), at(-inner, inner)});
    random_lines(s, r, 8);
    return s;
}

// Two meshes of small quads over wavy surfaces that pass through each other.
Scene meshes(Rng& r)
{
    Scene s;
    for (int m = 0; m < 2; ++m) {
        const double z0 = uniform(r, 0.4, 0.6), ax = uniform(r, -0.3, 0.3), ay = uniform(r, -0.3, 0.3);
        const double wave = uniform(r, 0, 0.1), x0 = uniform(r, 0.1, 0.3), y0 = uniform(r, 0.1, 0.3);
        const int n = 4;
        const double step = uniform(r, 0.1, 0.15);
        auto p = [&](int i, int j) {
            const double x = x0 + i * step, y = y0 + j * step;
            return P3{x, y, z0 + ax * (x - 0.5) + ay * (y - 0.5) + wave * std::sin(7 * x + 3 * y)};
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Two triangles per cell keep every face planar.
                s.faces.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
                s.faces.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
            }
    }
    random_lines(s, r, 4);
    return s;
}

// Two finely triangulated meshes over gently waved surfaces, as a model
// meshed in many small elements draws them: cells of one to two hundredths
// of the picture, each mesh a little sheared, so that vertices of one fall
// near the edges of the other. One often lies wholly behind the other;
// sometimes they pass through each other.
Scene dense_meshes(Rng& r)
{
    Scene s;
    for (int m = 0; m < 2; ++m) {
        constexpr int n = 5;
        const double step = uniform(r, 0.008, 0.016), x0 = uniform(r, 0.42, 0.46), y0 = uniform(r, 0.42, 0.46);
        const double shear_x = uniform(r, -0.3, 0.3), shear_y = uniform(r, -0.3, 0.3);
        const double z0 = uniform(r, 0.3, 0.7), ax = uniform(r, -1, 1), ay = uniform(r, -1, 1);
        const double wave = uniform(r, 0, 0.005);
        const bool rising = r() % 2 == 0;  // the diagonal that splits each cell
        auto p = [&](int i, int j) {
            const double x = x0 + step * (i + shear_x * j), y = y0 + step * (j + shear_y * i);
            return P3{x, y, z0 + ax * (x - 0.5) + ay * (y - 0.5) + wave * std::sin(300 * x + 200 * y)};
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (rising) {
                    s.faces.push_back({p(i, j), p(i + 1, j), p(i + 1, j + 1)});
                    s.faces.push_back({p(i, j), p(i + 1, j + 1), p(i, j + 1)});
                } else {
                    s.faces.push_back({p(i, j), p(i + 1, j), p(i, j + 1)});
                    s.faces.push_back({p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)});
                }
            }
    }
    for (int k = 0; k < 2; ++k)
        s.lines.push_back({P3{uniform(r, 0.4, 0.6), uniform(r, 0.4, 0.6), uniform(r, 0.1, 0.9)},
                           P3{uniform(r, 0.4, 0.6), uniform(r, 0.4, 0.6), uniform(r, 0.1, 0.9)}});
    return s;
}

// Mesh cells in front meeting at a vertex, and a rear face whose corner
// lies within a few hundredths of a unit of that vertex in the picture
// (collection units, far inside the outline tolerance), at every scale
// from cells of a few units to a tenth of the picture. The cells are two
// sharing an edge or a corner, or four around the vertex, in one plane or
// folded along an edge line; the rear face is a triangle or a quad, or two
// triangles sharing the corner, reaching out in any direction, or cells of a
// mesh parallel to the front one, whole or as triangles.
Scene faces_at_a_shared_vertex(Rng& r)
{
    Scene s;
    const double step = std::exp(uniform(r, std::log(0.003), std::log(0.1)));
    const P3 v{uniform(r, 0.35, 0.65), uniform(r, 0.35, 0.65), uniform(r, 0.55, 0.75)};
    const double ax = uniform(r, -1, 1), ay = uniform(r, -1, 1);
    const double fold = r() % 3 == 0 ? uniform(r, -1, 1) : 0;  // depth gained per cell beyond i = 0
    const double turn = uniform(r, 0, 2 * std::numbers::pi), shear = uniform(r, -0.4, 0.4);
    // Depth is affine in i and j on either side of i = 0, so every cell is
    // planar; a fold bends the cells with i >= 0 along that line.
    auto near = [&](int i, int j) {
        const double u = step * (i + shear * j), w = step * j;
        const double x = v[0] + u * std::cos(turn) - w * std::sin(turn);
        const double y = v[1] + u * std::sin(turn) + w * std::cos(turn);
        return P3{x, y, v[2] + ax * (x - v[0]) + ay * (y - v[1]) + fold * step * std::max(i, 0)};
    };
    // Each cell a quad, or the two triangles of corners 1-2-3 and 1-3-4 as
    // the element drawing hands quads over.
    const bool split = r() % 3 == 0;
    auto cell = [&](int i, int j) {
        if (split) {
            s.faces.push_back({near(i, j), near(i + 1, j), near(i + 1, j + 1)});
            s.faces.push_back({near(i, j), near(i + 1, j + 1), near(i, j + 1)});
        } else {
            s.faces.push_back({near(i, j), near(i + 1, j), near(i + 1, j + 1), near(i, j + 1)});
        }
    };
    switch (r() % 3) {
    case 0:  // four around v
        cell(-1, -1), cell(0, -1), cell(-1, 0), cell(0, 0);
        break;
    case 1:  // two sharing the edge from v
        cell(0, -1), cell(0, 0);
        break;
    default:  // two meeting at v only
        cell(-1, -1), cell(0, 0);
    }

    // The rear corner: within 0.0005 to 0.1 collection units of v.
    const double offset = std::exp(uniform(r, std::log(0.0005), std::log(0.1))) / 1000;
    const double dir = uniform(r, 0, 2 * std::numbers::pi);
    const double depth = std::exp(uniform(r, std::log(0.0002), std::log(0.4)));
    const P3 corner{v[0] + offset * std::cos(dir), v[1] + offset * std::sin(dir), v[2] - depth};
    const double size = step * std::exp(uniform(r, std::log(0.3), std::log(4)));
    const double bx = uniform(r, -1, 1), by = uniform(r, -1, 1);
    auto far = [&](double angle, double length) {
        const double x = corner[0] + size * length * std::cos(angle), y = corner[1] + size * length * std::sin(angle);
        return P3{x, y, corner[2] + bx * (x - corner[0]) + by * (y - corner[1])};
    };
    const double a0 = uniform(r, 0, 2 * std::numbers::pi), wedge = uniform(r, 0.2, 2.5);
    // Cells of a second mesh parallel to the first, as a layer behind a
    // plate: their edges run along the front cells' edges.
    const double scale = r() % 2 == 0 ? 1 : uniform(r, 0.5, 2);
    auto parallel = [&](int i, int j) {
        const P3 p = near(i, j);
        const double x = corner[0] + scale * (p[0] - v[0]), y = corner[1] + scale * (p[1] - v[1]);
        return P3{x, y, corner[2] + bx * (x - corner[0]) + by * (y - corner[1])};
    };
    switch (r() % 5) {
    case 3: {
        const int i = -int(r() % 2), j = -int(r() % 2);
        s.faces.push_back({parallel(i, j), parallel(i + 1, j), parallel(i + 1, j + 1), parallel(i, j + 1)});
        break;
    }
    case 4:  // two triangles of each cell around the corner
        for (int i = -1; i < 1; ++i)
            for (int j = -1; j < 1; ++j)
                if (r() % 2 == 0) {
                    s.faces.push_back({parallel(i, j), parallel(i + 1, j), parallel(i + 1, j + 1)});
                    s.faces.push_back({parallel(i, j), parallel(i + 1, j + 1), parallel(i, j + 1)});
                }
        break;
    case 0:
        s.faces.push_back({corner, far(a0, uniform(r, 0.5, 1.5)), far(a0 + wedge, uniform(r, 0.5, 1.5))});
        break;
    case 1:
        s.faces.push_back({corner, far(a0, uniform(r, 0.5, 1.5)), far(a0 + wedge / 2, uniform(r, 1.2, 2)),
                           far(a0 + wedge, uniform(r, 0.5, 1.5))});
        break;
    default: {
        const P3 middle = far(a0 + wedge / 2, uniform(r, 0.5, 1.5));
        s.faces.push_back({corner, far(a0, uniform(r, 0.5, 1.5)), middle});
        s.faces.push_back({corner, middle, far(a0 + wedge, uniform(r, 0.5, 1.5))});
    }
    }
    // Lines through the vertex's neighbourhood, between and behind the faces.
    for (int k = 0; k < 2; ++k) {
        const double a = uniform(r, 0, 2 * std::numbers::pi), reach = 3 * step;
        const double dx = reach * std::cos(a), dy = reach * std::sin(a);
        const double ox = uniform(r, -step, step) / 4, oy = uniform(r, -step, step) / 4;
        s.lines.push_back({P3{v[0] + ox - dx, v[1] + oy - dy, uniform(r, 0.1, 0.9)},
                           P3{v[0] + ox + dx, v[1] + oy + dy, uniform(r, 0.1, 0.9)}});
    }
    return s;
}

// Closed boxes of a model in millimetres, up to 4 m across.
Scene boxes_in_millimetres(Rng& r)
{
    Scene s = closed_boxes(r);
    s.window = 4000;
    for (auto& f : s.faces)
        for (P3& p : f)
            p = times(p, s.window);
    for (auto& l : s.lines)
        l = {times(l[0], s.window), times(l[1], s.window)};
    return s;
}

// Cubes as the element drawing hands plates over in a hidden picture:
// each quad face as the two triangles of corners 1-2-3 and 1-3-4.
Scene triangulated_cubes(Rng& r)
{
    Scene s = cubes(r);
    std::vector<std::vector<P3>> triangles;
    for (const auto& f : s.faces) {
        triangles.push_back({f[0], f[1], f[2]});
        triangles.push_back({f[0], f[2], f[3]});
    }
    s.faces = std::move(triangles);
    return s;
}

// A family's scene with every face split into the fan of triangles from
// its first corner, as a picture of triangular elements hands it over.
template <Scene (*Make)(Rng&)>
Scene as_triangles(Rng& r)
{
    Scene s = Make(r);
    std::vector<std::vector<P3>> triangles;
    for (const auto& f : s.faces)
        for (std::size_t k = 1; k + 1 < f.size(); ++k)
            triangles.push_back({f[0], f[k], f[k + 1]});
    s.faces = std::move(triangles);
    return s;
}

struct Family {
    const char* name;
    Scene (*make)(Rng&);
    Samples samples{};
};

constexpr Family kFamilies[] = {
    {"random faces", random_faces},
    {"cubes", cubes},
    {"closed boxes", closed_boxes},
    {"boxes in millimetres", boxes_in_millimetres},
    {"folds", folds},
    {"slivers", slivers},
    {"coplanar and crossing", coplanar_and_crossing},
    {"plates and lines", plates_and_lines},
    {"meshes", meshes},
};

constexpr Family kFamiliesAsTriangles[] = {
    {"random faces, triangles", as_triangles<random_faces>},
    {"closed boxes, triangles", as_triangles<closed_boxes>},
    {"millimetres, triangles", as_triangles<boxes_in_millimetres>},
    {"folds, triangles", as_triangles<folds>},
    {"slivers, triangles", as_triangles<slivers>},
    {"coplanar, triangles", as_triangles<coplanar_and_crossing>},
    {"plates, triangles", as_triangles<plates_and_lines>},
};

// Seeds per family: QUBRIX_TEST_ITERATIONS / 25 (20 in the normal tree,
// 2 in the sanitizer tree).
int seeds_per_family() { return std::max(1, support::iterations(500) / 25); }

// The first seed: QUBRIX_REFERENCE_FIRST_SEED, so that a long run by hand
// (with a large QUBRIX_TEST_ITERATIONS) tries seeds the tree has not seen.
unsigned first_seed()
{
    const char* text = std::getenv("QUBRIX_REFERENCE_FIRST_SEED");
    return text != nullptr ? static_cast<unsigned>(std::max(1L, std::atol(text))) : 1u;
}

// Resolves the families' seeded scenes in both modes, prints how many
// samples and scenes came out wrong, and expects none.
void ReferenceTest::run_families(std::span<const Family> families, int seeds)
{
    long judged = 0;
    for (const Family& family : families) {
        Outcome total[2];
        int failing[2] = {0, 0};  // scenes with a wrong sample
        std::string failing_seeds[2];
        std::string first_failure;
        const unsigned first = first_seed();
        for (unsigned seed = first; seed < first + static_cast<unsigned>(seeds); ++seed) {
            Rng r(seed);
            const Scene scene = family.make(r);
            for (int m = 0; m < 2; ++m) {
                const Outcome o = run(scene, m == 0 ? 0 : 99, seed, family.samples);
                const long wrong = o.faces.wrong + o.pieces.wrong + o.lines.wrong;
                failing[m] += wrong > 0 ? 1 : 0;
                if (wrong > 0)
                    failing_seeds[m] += " " + std::to_string(seed);
                if (wrong > 0 && first_failure.empty())
                    first_failure = "seed " + std::to_string(seed) + ", mode " + (m == 0 ? "0" : "99") + ":\n" +
                                    scene.text();
                total[m].add(o);
            }
        }
        for (int m = 0; m < 2; ++m) {
            const Outcome& t = total[m];
            std::printf("%-22s mode %2d: faces %ld/%ld, pieces %ld/%ld, lines %ld/%ld wrong/judged, %d of %d "
                        "scenes wrong\n",
                        family.name, m == 0 ? 0 : 99, t.faces.wrong, t.faces.judged, t.pieces.wrong, t.pieces.judged,
                        t.lines.wrong, t.lines.judged, failing[m], seeds);
            if (!failing_seeds[m].empty())
                std::printf("%-22s mode %2d: wrong at seeds%s\n", family.name, m == 0 ? 0 : 99, failing_seeds[m].c_str());
            judged += t.faces.judged + t.pieces.judged + t.lines.judged;
            EXPECT_EQ(t.faces.wrong + t.pieces.wrong + t.lines.wrong, 0) << family.name << "\n" << first_failure;
        }
    }
    EXPECT_GT(judged, 0);
}

TEST_F(ReferenceTest, SeededScenesMatchTheReferenceInBothModes) { run_families(kFamilies, seeds_per_family()); }

// The same scenes with their faces split into triangles: a triangle's
// corner meets another's edge where a quad's would not.
TEST_F(ReferenceTest, SeededScenesAsTrianglesMatchTheReferenceInBothModes)
{
    run_families(kFamiliesAsTriangles, seeds_per_family());
}

// Many small triangles meet within the outline tolerance far more often
// than the faces of the other families: a hundred times their seeds (2000
// in the normal tree), each face sampled less densely, as it is small.
TEST_F(ReferenceTest, SeededDenseMeshesMatchTheReferenceInBothModes)
{
    constexpr Family kDense[] = {{"dense meshes", dense_meshes, {40, 10}}};
    run_families(kDense, 100 * seeds_per_family());
}

// A rear corner at a vertex where front cells meet: many seeds, as the
// corner may fall on either side of any of the cells' edges there.
TEST_F(ReferenceTest, SeededCornersAtASharedVertexMatchTheReferenceInBothModes)
{
    constexpr Family kCorners[] = {{"corners at a vertex", faces_at_a_shared_vertex, {60, 20}}};
    run_families(kCorners, 100 * seeds_per_family());
}

// Faces split into triangles meet along their diagonals, and the back
// triangles of a cube lie wholly behind the front ones.
TEST_F(ReferenceTest, SeededTriangulatedCubesMatchTheReferenceInBothModes)
{
    constexpr Family kTriangulated[] = {{"cubes, triangulated", triangulated_cubes, {40, 10}}};
    run_families(kTriangulated, 100 * seeds_per_family());
}

}  // namespace

namespace {

TEST_F(ReferenceTest, TheReportedScenesMatchTheReference)
{
    struct Case {
        const char* name;
        std::string scene;
    };
    std::vector<Case> cases;
    // The rear rectangle's left edge a little right of the front square's.
    for (const char* x : {"0.40", "0.40001", "0.40002", "0.40003", "0.40004", "0.40005", "0.4001"}) {
        std::ostringstream scene;
        scene << "F 0.40 0.40 0.7 0.60 0.40 0.7 0.60 0.60 0.7 0.40 0.60 0.7\n"
              << "F " << x << " 0.45 0.3 0.55 0.45 0.3 0.55 0.70 0.3 " << x << " 0.70 0.3\n";
        cases.emplace_back(Case{"hider edge beside the piece's edge", scene.str()});
    }
    const char* const fixed[][2] = {
        // Two faces folded about a shared edge, overlapping in projection.
        {"fold", "F 0.2 0.5 0.6 0.6 0.5 0.6 0.6 0.8 0.4 0.2 0.8 0.4\n"
                 "F 0.2 0.8 0.4 0.6 0.8 0.4 0.62 0.4 0.2 0.22 0.4 0.2\n"},
        {"fold with straight rear corners", "F 0.2 0.5 0.6 0.6 0.5 0.6 0.6 0.8 0.4 0.2 0.8 0.4\n"
                                            "F 0.2 0.8 0.4 0.6 0.8 0.4 0.6 0.4 0.2 0.2 0.4 0.2\n"},
        {"sliver triangle through a square",
         "F 0.6029 0.3638 0.3915 0.4223 0.6770 0.4395 0.5435 0.4657 0.6808\n"
         "F 0.3420 0.6368 0.5940 0.3420 0.4228 0.3530 0.6580 0.3632 0.4060 0.6580 0.5772 0.6470\n"},
        // A plate behind a frame, its left edge just inside the frame's
        // outer edge: the piece left beside the top of the frame must
        // still be hidden by the frame's left side.
        {"plate edge along a frame's outer edge",
         "F 0.196895237 0.359840234 0.649480318 0.495666737 0.359840234 0.623383978 0.495666737 0.658611734 "
         "0.550519682 0.196895237 0.658611734 0.576616022\n"
         "F 0.555964565 0.649290702 0.85 0.196843687 0.649290702 0.85 0.31853603 0.527598359 0.85 0.434272222 "
         "0.527598359 0.85\n"
         "F 0.196843687 0.649290702 0.85 0.196843687 0.290169824 0.85 0.31853603 0.411862167 0.85 0.31853603 "
         "0.527598359 0.85\n"},
        {"line behind a face, crossing its outline near a corner",
         "F 0.272035249 0.302940889 0.82656581 0.306433115 0.223220842 0.742438966 0.392347705 0.299691567 "
         "0.536365563 0.397643805 0.327903053 0.524007557\n"
         "L 0.287057145 0.916749598 0.795611283 0.433851549 0.135069682 0.354192959\n"},
        {"line through a face nearly edge-on",
         "F 0.4921 0.4745 0.3778 0.3207 0.2477 0.3778 0.3211 0.2474 0.6222 0.4925 0.4742 0.6222\n"
         "L 0.6694 0.0807 0.8886 0.2006 0.5120 0.3613\n"},
        // A corner of a front face just beyond the rear face's edge: the rear
        // edge crosses both edges at that corner, its two points within the
        // outline tolerance of each other.
        {"front corner beyond a plate's edge",
         "F 0.791715409 0.30170403 0.672753248 0.791715409 0.650747398 0.581609113 0.442672041 0.650747398 "
         "0.527246752\n"
         "F 0.791786999 0.253611268 0.85 0.791786999 0.620697528 0.85 0.671055822 0.499966351 0.85\n"
         "F 0.791786999 0.620697528 0.85 0.42470074 0.620697528 0.85 0.671055822 0.499966351 0.85\n"},
        {"cube corner beyond a face's edge",
         "F 0.58081665 0.347577856 0.516061427 0.469348004 0.660387034 0.594488708 0.183587358 0.603039628 0.417068847 "
         "0.295056004 0.29023045 0.338641566\n"
         "F 0.474902957 0.450410856 0.457574394 0.619024887 0.636199903 0.451256435 0.46392382 0.760784152 0.576759589 "
         "0.319801889 0.574995104 0.583077548\n"
         "F 0.474902957 0.450410856 0.457574394 0.319801889 0.574995104 0.583077548 0.217326791 0.6477262 0.384236758\n"
         "F 0.319801889 0.574995104 0.583077548 0.361448721 0.833515248 0.377918799 0.217326791 0.6477262 "
         "0.384236758\n"},
        {"corner beyond a face's edge among random faces",
         "F 0.656906289 0.292674071 0.452394944 0.402199117 0.409683664 0.508404921 0.751738896 0.75867747 "
         "0.561833305\n"
         "F 0.632421319 0.414524915 0.677994006 0.629636669 0.417154131 0.677837346 0.558395487 0.484826857 "
         "0.609145269\n"
         "F 0.818759201 0.423751852 0.580842212 0.613705546 0.594319734 0.506507021 0.335840903 0.420762651 "
         "0.434661793\n"},
        {"sliver's corner beyond a face's edge",
         "F 0.620702275 0.4843396 0.498250564 0.592253688 0.454319957 0.520223065 0.408907462 0.480704076 0.497048511 "
         "0.428848872 0.589865512 0.415600855\n"
         "F 0.536280274 0.48004047 0.716190349 0.462040066 0.507248481 0.714992404 0.449029544 0.511759431 "
         "0.708767679\n"
         "F 0.507174408 0.475506674 0.73530375 0.852760695 0.657294353 0.577738506 0.507143869 0.47048225 "
         "0.72902991\n"},
        {"corner beyond the edge of a thin face", "F 0.760409135 0.428684857 0.622342149 0.754623451 0.56782952 "
                                                  "0.558659705 0.537796179 0.541050726 0.544158872\n"
                                                  "F 0.755543791 0.507745379 0.666507874 0.748390392 0.507959315 "
                                                  "0.685960588 0.656241432 0.510085541 0.696943432\n"
                                                  "F 0.731435426 0.524024499 0.857870237 0.565324838 0.443419929 "
                                                  "0.536328204 0.718270599 0.521116019 0.864690395\n"},
        {"corner beyond a face's edge behind a sliver",
         "F 0.596170448 0.655600064 0.441133261 0.51321525 0.564118546 0.393044754 0.586181111 0.437605553 0.2965243\n"
         "F 0.446780685 0.730521977 0.509575568 0.744168953 0.673900466 0.34455555 0.411146736 0.454636162 0.256258588 "
         "0.327068421 0.544587439 0.374350485\n"
         "F 0.380402257 0.578028047 0.499166823 0.426733078 0.585893319 0.462001445 0.637156577 0.622151071 "
         "0.442123816\n"},
        {"mesh corner beyond the edge of a mesh cell", "F 0.495323126 0.376784751 0.439810367 0.600058339 0.376784751 "
                                                       "0.447815784 0.600058339 0.481519964 0.435720251\n"
                                                       "F 0.495323126 0.376784751 0.439810367 0.600058339 0.481519964 "
                                                       "0.435720251 0.495323126 0.481519964 0.42744193\n"
                                                       "F 0.495395335 0.375692346 0.342810825 0.644767882 0.525064894 "
                                                       "0.421171974 0.495395335 0.525064894 0.332217162\n"},
        {"mesh corners beyond the edges of cells of a second mesh",
         "F 0.400274729 0.370343865 0.500398332 0.548556049 0.518625185 0.460559504 0.400274729 0.518625185 "
         "0.471745894\n"
         "F 0.548556049 0.666906505 0.446493015 0.696837369 0.815187825 0.440625162 0.548556049 0.815187825 "
         "0.434494864\n"
         "F 0.696837369 0.518625185 0.468306872 0.845118689 0.518625185 0.472392135 0.845118689 0.666906505 "
         "0.451453846\n"
         "F 0.696837369 0.518625185 0.468306872 0.845118689 0.666906505 0.451453846 0.696837369 0.666906505 "
         "0.455820313\n"
         "F 0.402724138 0.273340239 0.569173761 0.52539687 0.273340239 0.577236088 0.52539687 0.39601297 0.542879385\n"
         "F 0.402724138 0.273340239 0.569173761 0.52539687 0.39601297 0.542879385 0.402724138 0.39601297 0.525880559\n"
         "F 0.402724138 0.39601297 0.525880559 0.52539687 0.39601297 0.542879385 0.52539687 0.518685702 0.51285464\n"
         "F 0.402724138 0.39601297 0.525880559 0.52539687 0.518685702 0.51285464 0.402724138 0.518685702 "
         "0.485925045\n"},
        // A corner of a front face just beyond the rear face's edge, the rest
        // of the front face on the rear one: the rear face keeps only what lies
        // beside the front one.
        {"front face on a rear one, its corner beyond the edge",
         "F 0.441932232 0.260159016 0.397360564 0.531734398 0.249552634 0.364145776 0.746782737 0.437889396 "
         "0.334481804\n"
         "F 0.660242455 0.372916021 0.474041299 0.648179223 0.36906247 0.277364228 0.594458431 0.321432888 "
         "0.253392464\n"
         "F 0.741818622 0.253032512 0.556242547 0.628049507 0.420156043 0.37478663 0.737288709 0.260168708 "
         "0.565655248\n"},
        {"front face on a rear sliver, its corner beyond the edge",
         "F 0.45765031 0.461539315 0.287624574 0.653329091 0.353834391 0.447091061 0.310373408 0.159121768 "
         "0.643450996\n"
         "F 0.526527445 0.401489738 0.641705 0.482106387 0.407495815 0.646625661 0.487625232 0.402526905 0.531019486\n"
         "F 0.558853309 0.654774043 0.622144487 0.500549739 0.426326212 0.579854661 0.496864474 0.405207397 "
         "0.613881249\n"},
        {"front corner beyond a plate's edge, the front face within it",
         "F 0.0974095658 0.293687236 0.590425194 0.554793982 0.293687236 0.684636635 0.554793982 0.751071652 "
         "0.609574806 0.0974095658 0.751071652 0.515363365\n"
         "F 0.554874736 0.420468941 0.85 0.433442094 0.541901583 0.85 0.273477585 0.541901583 0.85\n"},
        // Two points at one place on a front face's corner, where a walk round
        // the front face would leave the rear one.
        {"mesh cells meeting at a corner within the tolerance",
         "F 0.327656627 0.510114528 0.478859359 0.447818775 0.510114528 0.428994155 0.447818775 0.630276676 "
         "0.449060438\n"
         "F 0.567980923 0.510114528 0.414287402 0.688143071 0.630276676 0.460180876 0.567980923 0.630276676 "
         "0.44750098\n"
         "F 0.333649603 0.510087407 0.570964382 0.461444622 0.510087407 0.524513575 0.461444622 0.637882426 "
         "0.542709015\n"
         "F 0.333649603 0.510087407 0.570964382 0.461444622 0.637882426 0.542709015 0.333649603 0.637882426 "
         "0.579057743\n"
         "F 0.589239642 0.126702349 0.443145501 0.717034661 0.254497368 0.438210042 0.589239642 0.254497368 "
         "0.458317915\n"
         "F 0.589239642 0.254497368 0.458317915 0.717034661 0.254497368 0.438210042 0.717034661 0.382292388 "
         "0.464942494\n"
         "F 0.589239642 0.254497368 0.458317915 0.717034661 0.382292388 0.464942494 0.589239642 0.382292388 "
         "0.477967794\n"},
        // A front face beside a rear one, along its outline, its corner just
        // inside: the rear face is not split around it.
        {"cube faces along a face they pass through",
         "F 0.68672699 0.704016366 0.382068643 0.502222323 0.570574067 0.562976589 0.598865151 0.312181603 "
         "0.470943972\n"
         "F 0.299257558 0.568844449 0.35470077 0.502222323 0.570574067 0.562976589 0.68672699 0.704016366 0.382068643\n"
         "F 0.591890378 0.857200856 0.427300062 0.374722277 0.615118685 0.563677384 0.643855923 0.388824028 "
         "0.590553853\n"},
        // A front triangle on a plate, its corner 0.024 below the plate's lower
        // edge: the plate is split around it.
        {"front corner on a plate's lower edge",
         "F 0.240486289 0.190291683 0.622534736 0.734474266 0.190291683 0.487339072 0.734474266 0.684279659 "
         "0.577465264 0.240486289 0.684279659 0.712660928\n"
         "F 0.601235697 0.190267689 0.85 0.504102834 0.500465704 0.85 0.504102834 0.287400552 0.85\n"},
        // The tip of a front face's part, narrower than how far a hider may
        // poke out of a piece, lies inside the piece at the corner of a
        // notch: the piece is split around the tip, not replaced by it.
        {"mesh cell's tip in a notch of a face it passes through",
         "F 0.275210907 0.21823725 0.539647408 0.409548037 0.35257438 0.468324034 0.275210907 0.35257438 "
         "0.540852973\n"
         "F 0.19941966 0.190518038 0.473605817 0.328892574 0.319990952 0.5118711 0.19941966 0.319990952 "
         "0.493841183\n"
         "F 0.328892574 0.190518038 0.494618231 0.458365489 0.319990952 0.531520577 0.328892574 0.319990952 "
         "0.5118711\n"},
        // Models come in millimetres. Where the crossings of a piece and a
        // hider pair up wrongly, the walk back along the hider would reach
        // a vertex of it 2.7 (69) thousandths of the picture outside the
        // piece, and a part built through it would cover what lies beside
        // the piece: the piece is cut along the hider's edge lines instead.
        {"faces passing through each other, a millimetre model",
         "W 4000\n"
         "F 2217.20969 1069.40218 2202.4902 2001.62671 1592.75549 2831.48038 2143.75228 1437.63958 3015.03865\n"
         "F 2073.13728 1552.78541 2967.86818 1384.06311 1044.7829 2450.88858 1615.16106 1212.06828 2174.06826 "
         "1762.11336 1319.41971 2140.54722\n"},
        {"box faces meeting at an edge, a millimetre model",
         "W 4000\n"
         "F 1551.69827 1181.66778 1903.90444 2697.32298 1737.4865 2342.39324 2459.32102 1621.61858 3111.08446 "
         "1313.6963 1065.79986 2672.59565\n"
         "F 2576.23164 1986.98273 2342.50854 2338.22967 1871.11481 3111.19976 2459.32102 1621.61858 3111.08446 "
         "2697.32298 1737.4865 2342.39324\n"},
        // Faces of two boxes, in millimetres: a sliver of one, cut by the
        // plane of another, lies along an edge of a piece and runs on past
        // the piece's inner corner across its outline. What is left beside
        // it is two parts, which must not stay joined by a slit along that
        // edge: a later hider crossing the slit met both its sides at one
        // point and passed, in these coordinates, as if it hid nothing.
        {"sliver along a piece's edge past its inner corner, a millimetre model",
         "W 4000\n"
         "F 1538.23636 1988.75523 848.049009 1680.84785 1648.34594 1070.70355 1389.4895 2347.82693 2326.73398 "
         "1246.878 2688.23622 2104.07945\n"
         "F 1680.84785 1648.34594 1070.70355 2117.7547 1831.10355 1070.27441 1826.39634 2530.58453 2326.30485 "
         "1389.4895 2347.82693 2326.73398\n"
         "F 1590.30803 2458.12164 1071.00835 1936.5187 1710.20795 1431.20803 1641.09725 1579.53147 1443.82141 "
         "1294.88658 2327.44516 1083.62173\n"
         "F 1487.96375 2759.36202 1794.86931 1192.5423 2628.68554 1807.48269 1538.75297 1880.77185 2167.68237 "
         "1834.17442 2011.44833 2155.06899\n"},
        // A line passing 0.03 beside the apex of a thin triangle, behind
        // it there and outside it everywhere else: it touches the outline
        // at the apex and is not cut there.
        {"line passing the apex of a thin triangle",
         "F 0.589585667 0.275732871 0.591014005 0.590362185 0.644571379 0.782351283 0.590362185 0.275106973 "
         "0.59223032\n"
         "L 0.886436965 0.883481019 0.320767837 0.137900627 0.27940054 0.515599093\n"},
        // Three faces of a closed box and a plate passing through them:
        // nothing covers the plate above the box's top edge.
        {"plate through a box's faces",
         "F 0.475292546 0.44649028 0.59029318 0.475292546 0.255943908 0.585003873 0.600183576 0.259939817 "
         "0.441051936 0.600183576 0.450486189 0.446341243\n"
         "F 0.33128516 0.449955749 0.465450238 0.33128516 0.259409377 0.460160931 0.475292546 0.255943908 "
         "0.585003873 0.475292546 0.44649028 0.59029318\n"
         "F 0.33128516 0.449955749 0.465450238 0.475292546 0.44649028 0.59029318 0.600183576 0.450486189 "
         "0.446341243 0.45617619 0.453951659 0.321498302\n"
         "F 0.404966681 0.458408137 0.561885661 0.404966681 0.229594935 0.661127987 0.650435817 0.247163615 "
         "0.701634352 0.650435817 0.475976817 0.602392026\n"},
        // Two mesh cells in front of a triangle, the corner they share
        // 0.049 inside the triangle's edge: what is left of the triangle
        // beside the first cell meets itself at that corner, and the second
        // cell still hides what it covers.
        {"mesh cells whose shared corner lies on a rear face's edge",
         "F 0.457878893 0.460709814 0.506792431 0.46868197 0.45776226 0.498706594 0.469929562 0.468565338 "
         "0.491898861\n"
         "F 0.458794145 0.456958351 0.675511594 0.467136579 0.456104017 0.671004564 0.469502925 0.464446452 "
         "0.675314934\n"
         "F 0.458794145 0.456958351 0.675511594 0.469502925 0.464446452 0.675314934 0.46116049 0.465300785 "
         "0.666091932\n"},
        // Two mesh cells in front of a triangle whose corner lies 0.01 to
        // 0.05 from the cells' outline: what they cover stays hidden.
        {"hider's corner near a mesh cell's outline",
         "F 0.47305408 0.525234842 0.628867097 0.47305408 0.53663362 0.636125395 0.484768832 0.540251858 "
         "0.630443141\n"
         "F 0.47305408 0.53663362 0.636125395 0.484768832 0.551650637 0.63770144 0.484768832 0.540251858 "
         "0.630443141\n"
         "F 0.472157815 0.526141419 0.373052965 0.472157815 0.540102157 0.376082724 0.486427579 0.540245291 "
         "0.375423178\n"},
        // A line behind a mesh cell, running beside one of its edges 0.01
        // to 0.03 outside it: it is not taken into the cell at either end.
        {"line along a mesh cell's edge",
         "F 0.493640869 0.455672815 0.458854099 0.495400048 0.467621373 0.453805928 0.483451491 0.465514363 "
         "0.463942353\n"
         "L 0.54932097 0.401690439 0.344070569 0.401290616 0.545097196 0.451088122\n"},
        // Triangles of a closed cube: the back one beside the front one,
        // offset by 1.7 units, and a side one nearly edge-on that shares
        // the front one's edge and the back one's corner. What the front
        // one leaves of the back one runs along the side one's edge and
        // meets it at that corner: the side one still hides what it covers.
        {"cube's back triangle beside a side triangle on the front one's edge",
         "F 0.600126298 0.447839321 0.441486846 0.407690864 0.271433309 0.4409356 0.59210421 0.263422158 0.44264726\n"
         "F 0.601785946 0.446605666 0.256903222 0.593763859 0.262188503 0.258063635 0.409350512 0.270199654 "
         "0.256351976\n"
         "F 0.600126298 0.447839321 0.441486846 0.59210421 0.263422158 0.44264726 0.593763859 0.262188503 "
         "0.258063635\n"},
        // A far mesh cell behind three near ones meeting at a corner: what
        // two of them leave of it is a corner piece with a vertex 0.05 from
        // that corner, and the third, whose edge lines run through the
        // corner, cuts it along them.
        {"mesh cell behind the corner where three cells meet",
         "F 0.485165805 0.486574129 0.582394996 0.50061174 0.486030222 0.599914846 0.487323288 0.502020064 "
         "0.58782997\n"
         "F 0.50061174 0.486030222 0.599914846 0.502769223 0.501476157 0.595663902 0.487323288 0.502020064 "
         "0.58782997\n"
         "F 0.50061174 0.486030222 0.599914846 0.516057676 0.485486315 0.611429112 0.502769223 0.501476157 "
         "0.595663902\n"
         "F 0.496855227 0.480918854 0.513047494 0.509653348 0.498474451 0.510245282 0.494562935 0.496009267 "
         "0.522558995\n"},
        // Three triangles of two cubes passing through each other: the
        // part of the first in front of the back one is split around the
        // part of the second, a triangle of 8 units, and then meets the
        // part of the third, narrower than the outline tolerance, lying
        // along the notch that triangle left: the notch stays empty.
        {"sliver along the notch a nearer triangle left",
         "F 0.23398945 0.712594692 0.545277946 0.302190212 0.489140244 0.623242405 0.531720358 0.531820128 "
         "0.544782027\n"
         "F 0.240555506 0.451483185 0.448118979 0.313325988 0.517690749 0.609481981 0.438917655 0.619126221 "
         "0.511224253\n"
         "F 0.313325988 0.517690749 0.609481981 0.559947374 0.474059319 0.516164265 0.438917655 0.619126221 "
         "0.511224253\n"},
        // Cells of two dense meshes, the far one's cut along a near cell's
        // edge lines where the sides in float put each vertex on one side.
        {"dense mesh cells cut along a near cell's edge lines",
         "F 0.439849012 0.48113746 0.46846994 0.455308022 0.482822526 0.478565437 0.440293445 0.49659647 0.474765026\n"
         "F 0.502129486 0.503336737 0.524575557 0.502573919 0.518795747 0.539117523 0.487114909 0.51711068 "
         "0.523350114\n"
         "F 0.487114909 0.51711068 0.523350114 0.502573919 0.518795747 0.539117523 0.487559342 0.532569691 "
         "0.547380334\n"
         "F 0.502573919 0.518795747 0.539117523 0.503018353 0.534254758 0.554830879 0.487559342 0.532569691 "
         "0.547380334\n"
         "F 0.441072245 0.47389538 0.561241446 0.450560135 0.475030035 0.552942288 0.453368025 0.484517926 "
         "0.566209505\n"
         "F 0.441072245 0.47389538 0.561241446 0.453368025 0.484517926 0.566209505 0.443880134 0.48338327 0.563503408\n"
         "F 0.443880134 0.48338327 0.563503408 0.453368025 0.484517926 0.566209505 0.456175914 0.494005816 "
         "0.572146559\n"
         "F 0.460048026 0.47616469 0.558057165 0.472343806 0.486787236 0.562862448 0.462855915 0.485652581 "
         "0.561290575\n"
         "F 0.463920137 0.458323564 0.533017548 0.476215917 0.46894611 0.54025723 0.466728027 0.467811455 "
         "0.54955875\n"},
        // Two mesh cells passing through each other: the corner of the part
        // of one in front of the other lies 0.08 beyond the other's corner,
        // and that corner lies on both of the part's edges there. The
        // part's crossings fall together at that corner, yet it still hides
        // what it covers.
        {"mesh cells passing through each other near a corner",
         "F 0.442804205 0.495057177 0.448061691 0.457862618 0.512184683 0.471714244 0.443799638 0.509120158 "
         "0.46218144\n"
         "F 0.464706301 0.499954659 0.483721786 0.461079903 0.513253614 0.470194825 0.447780949 0.509991482 "
         "0.464857707\n"},
        // Three mesh cells in front of a triangle, the corner of the first
        // 0.02 inside the triangle's steep edge: the part beside that cell
        // goes on from its corner along the triangle's edge, which the third
        // cell crosses.
        {"mesh cells in front of a triangle, a corner beside its edge",
         "F 0.45013696 0.468364681 0.523980769 0.46578134 0.464961401 0.531878137 0.465280242 0.480605781 "
         "0.54237148\n"
         "F 0.457016001 0.467197374 0.618062437 0.465746686 0.465352499 0.623855403 0.459479528 0.475928058 "
         "0.624963616\n"
         "F 0.465746686 0.465352499 0.623855403 0.468210212 0.474083184 0.627323763 0.459479528 0.475928058 "
         "0.624963616\n"
         "F 0.459479528 0.475928058 0.624963616 0.468210212 0.474083184 0.627323763 0.461943055 0.484658743 "
         "0.627377757\n"},
        // A near triangle inside a far one but for its corner, which lies
        // 0.02 units below the far one's lower edge: the far one is drawn
        // around the near one, not whole over it.
        {"near triangle's corner just beyond a far one's edge",
         "F 0.533601819 0.475285386 0.554952184 0.533601819 0.512820809 0.534268212 0.573420091 0.505170922 "
         "0.52038588\n"
         "F 0.474920971 0.476810036 0.374205202 0.574747829 0.564508562 0.422615606 0.574747829 0.474274705 "
         "0.379512809\n"},
        // A line behind a triangle, 0.047 inside its upright edge: it is
        // hidden only along that edge, not beyond the edge's upper end.
        {"line behind a triangle, just inside its upright edge",
         "F 0.34987547 0.467340365 0.502718813 0.386829338 0.411731891 0.479435574 0.386829338 0.439194662 "
         "0.5212183\n"
         "L 0.386781712 0.693821172 0.345950391 0.386781712 0.401528105 0.41351342\n"},
        // A line behind a sliver triangle crosses it 0.4 units from its
        // tip, where it is a thousandth wide, just past where two cells of
        // the line grid meet: the piece in the cell beyond is hidden only
        // over that thousandth, not drawn as a point.
        {"line behind a sliver triangle, by its tip",
         "F 0.281433228 0.365063659 0.388281443 0.625420042 0.468763507 0.290104418 0.280515202 0.364745735 "
         "0.38457994\n"
         "L 0.949451511 0.242843976 0.168843821 0.397926512 0.626834746 0.287146341\n"},
        // A line behind a sliver of a fan crosses its short end at a slant,
        // within the outline tolerance of both corners there; the sliver's
        // long edge from the farther corner meets the line only beyond
        // that corner: the line is hidden across the short end, and drawn
        // beyond it.
        {"line across a sliver's short end",
         "F 0.320812142 0.613849426 0.63042467 0.442763119 0.446158436 0.719583022 0.442844622 0.446130249 "
         "0.719586167\n"
         "L 0.844044411 0.122117704 0.393774901 0.111148308 0.713968036 0.77709269\n"},
        // A line behind a sliver of a fan runs beside its short end, 0.02 to
        // 0.05 outside it: it meets the long edge into one corner there, and
        // the long edge out of the other only beyond that corner. Hidden
        // there only along the short end.
        {"line beside a sliver's short end",
         "F 0.722712679 0.653606641 0.610362199 0.667460609 0.55411068 0.670354913 0.722932011 0.65300876 "
         "0.599128117\n"
         "L 0.738347726 0.605497745 0.530595209 0.678494299 0.790239601 0.477836798\n"},
    };
    for (const auto& f : fixed)
        cases.emplace_back(Case{f[0], f[1]});
    for (const Case& c : cases) {
        const Scene scene = parse(c.scene);
        for (int mode : {0, 99}) {
            SCOPED_TRACE(testing::Message() << c.name << ", mode " << mode << "\n" << c.scene);
            // Several sample sets: a wrong area may be a small one.
            Outcome o;
            for (unsigned seed = 1; seed <= 10; ++seed)
                o.add(run(scene, mode, seed));
            EXPECT_GT(mode == 0 ? o.faces.judged + o.lines.judged : o.lines.judged + long(scene.lines.empty()), 0);
            EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
            EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
            EXPECT_EQ(o.lines.wrong, 0) << "of " << o.lines.judged;
        }
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// Two closed boxes and two lines of a model in millimetres (the seeded
// millimetre family's seed 1991): the same scene in unit coordinates is
// drawn right.
TEST_F(ReferenceTest, ClosedBoxesOfAMillimetreModelMatchTheReference)
{
    const Scene scene = parse(
        "W 4000\n"
        "F 1538.23636 1988.75523 848.049009 1680.84785 1648.34594 1070.70355 1389.4895 2347.82693 2326.73398 "
        "1246.878 2688.23622 2104.07945\n"
        "F 1975.1432 2171.51284 847.619869 1683.78485 2870.99382 2103.65031 1826.39634 2530.58453 2326.30485 "
        "2117.7547 1831.10355 1070.27441\n"
        "F 1538.23636 1988.75523 848.049009 1246.878 2688.23622 2104.07945 1683.78485 2870.99382 2103.65031 "
        "1975.1432 2171.51284 847.619869\n"
        "F 1680.84785 1648.34594 1070.70355 2117.7547 1831.10355 1070.27441 1826.39634 2530.58453 2326.30485 "
        "1389.4895 2347.82693 2326.73398\n"
        "F 1538.23636 1988.75523 848.049009 1975.1432 2171.51284 847.619869 2117.7547 1831.10355 1070.27441 "
        "1680.84785 1648.34594 1070.70355\n"
        "F 1246.878 2688.23622 2104.07945 1389.4895 2347.82693 2326.73398 1826.39634 2530.58453 2326.30485 "
        "1683.78485 2870.99382 2103.65031\n"
        "F 1590.30803 2458.12164 1071.00835 1294.88658 2327.44516 1083.62173 1192.5423 2628.68554 1807.48269 "
        "1487.96375 2759.36202 1794.86931\n"
        "F 1936.5187 1710.20795 1431.20803 1834.17442 2011.44833 2155.06899 1538.75297 1880.77185 2167.68237 "
        "1641.09725 1579.53147 1443.82141\n"
        "F 1590.30803 2458.12164 1071.00835 1487.96375 2759.36202 1794.86931 1834.17442 2011.44833 2155.06899 "
        "1936.5187 1710.20795 1431.20803\n"
        "F 1294.88658 2327.44516 1083.62173 1641.09725 1579.53147 1443.82141 1538.75297 1880.77185 2167.68237 "
        "1192.5423 2628.68554 1807.48269\n"
        "F 1590.30803 2458.12164 1071.00835 1936.5187 1710.20795 1431.20803 1641.09725 1579.53147 1443.82141 "
        "1294.88658 2327.44516 1083.62173\n"
        "F 1487.96375 2759.36202 1794.86931 1192.5423 2628.68554 1807.48269 1538.75297 1880.77185 2167.68237 "
        "1834.17442 2011.44833 2155.06899\n"
        "L 2924.99296 1404.96408 770.019062 701.536644 2372.22904 893.007705\n"
        "L 1318.58878 2388.73894 3488.46125 1580.78434 2029.85696 1925.18281\n");
    Outcome o;
    for (unsigned seed = 1; seed <= 10; ++seed)
        o.add(run(scene, 0, seed));
    EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
    EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
    EXPECT_EQ(o.lines.wrong, 0) << "of " << o.lines.judged;
}

// Triangles sharing corners and edges: of a fan, one of them a sliver
// thinner than the outline tolerance along much of its length, that clip
// a piece running along their shared edges or through their shared
// corner; of boxes; of a fold. The parts left never fold back over what
// the next triangle hides.
TEST_F(ReferenceTest, TrianglesSharingCornersAndEdgesMatchTheReference)
{
    const char* const scenes[][2] = {
        {"a triangle clipped by its neighbour in the fan, which lies beside it",
         "F 0.662876613 0.701167988 0.488397216 0.523022569 0.150790872 0.445797648 0.840381918 0.604118353 "
         "0.503332258\n"
         "F 0.425699365 0.351054668 0.373286647 0.791952443 0.372539113 0.47043568 0.735600377 0.370142308 "
         "0.184804703\n"
         "F 0.425699365 0.351054668 0.373286647 0.735600377 0.370142308 0.184804703 0.724271706 0.369490448 "
         "0.178022821\n"},
        {"a piece notched at the fan's corner, then clipped by the sliver",
         "F 0.498610503 0.726000463 0.473509596 0.569387879 0.678625117 0.512591368 0.592956036 0.612872216 "
         "0.471478311\n"
         "F 0.498610503 0.726000463 0.473509596 0.592956036 0.612872216 0.471478311 0.592936342 0.612749144 "
         "0.471319869\n"
         "F 0.498610503 0.726000463 0.473509596 0.592936342 0.612749144 0.471319869 0.589509686 0.60267763 "
         "0.45603592\n"
         "F 0.56713546 0.863610294 0.323386879 0.414621556 0.66125039 0.275923375 0.573993846 0.38363834 "
         "0.300064862\n"
         "F 0.193970484 0.58180117 0.299244419 0.461979858 0.715345403 0.169599066 0.541991021 0.73244622 "
         "0.344156017\n"},
        {"a piece with a notch across the fan, then clipped by the sliver",
         "F 0.586206871 0.655108371 0.610178832 0.570066668 0.651007338 0.611226373 0.551137581 0.645329156 "
         "0.609605176\n"
         "F 0.586206871 0.655108371 0.610178832 0.551137581 0.645329156 0.609605176 0.549225472 0.644701176 "
         "0.60926291\n"
         "F 0.586206871 0.655108371 0.610178832 0.549225472 0.644701176 0.60926291 0.47255235 0.576884407 "
         "0.455645737\n"
         "F 0.595378491 0.672847841 0.511082121 0.390965778 0.445951694 0.292671794 0.422270966 0.428202281 "
         "0.28434874\n"
         "F 0.722314644 0.71520317 0.229360544 0.446236765 0.608323078 0.684249708 0.436580784 0.520938401 "
         "0.664165544\n"},
        {"a piece along the sliver's edge on both sides of a corner cut out of it",
         "F 0.720092282 0.660527742 0.752121749 0.526638864 0.417648677 0.84698785 0.3343359 0.401411366 "
         "0.81649859\n"
         "F 0.728631879 0.583120681 0.794886931 0.476319641 0.482131484 0.810900932 0.60875105 0.158221872 "
         "0.472866826\n"
         "F 0.23549064 0.577190856 0.756374597 0.678853463 0.490731397 0.808088449 0.633075738 0.524629254 "
         "0.844567362\n"
         "F 0.23549064 0.577190856 0.756374597 0.633075738 0.524629254 0.844567362 0.236027883 0.57745803 "
         "0.757060147\n"},
        // Triangles of closed boxes: a part left beside a hider passes
        // through one point twice, and is split there.
        {"triangles of two boxes, a part through a corner twice",
         "F 0.612319248 0.516044072 0.557080052 0.403284286 0.526031396 0.449064734 0.479599608 0.431439983 "
         "0.432061485\n"
         "F 0.769331539 0.694375389 0.269713352 0.536003926 0.610635484 0.574083301 0.612319248 0.516044072 "
         "0.557080052\n"
         "F 0.46083125 0.384220366 0.555539102 0.757879966 0.51950112 0.385234069 0.71279928 0.605227165 "
         "0.374699584\n"
         "F 0.721668566 0.563884105 0.402930591 0.532960058 0.591598488 0.201721619 0.4420762 0.539670159 "
         "0.279806584\n"
         "F 0.721668566 0.563884105 0.402930591 0.4420762 0.539670159 0.279806584 0.630784708 0.511955775 "
         "0.481015557\n"},
        {"triangles of three boxes, a part through a corner twice",
         "F 0.45463829 0.470698759 0.66703498 0.341371193 0.69363362 0.752039212 0.246134872 0.659573659 "
         "0.714464742\n"
         "F 0.530431201 0.775898072 0.284089292 0.453511469 0.738668923 0.342507511 0.642665965 0.638855315 "
         "0.527958859\n"
         "F 0.394083561 0.662316525 0.835547451 0.610339329 0.822520321 0.520462412 0.319975398 0.650391645 "
         "0.713341797\n"
         "F 0.394083561 0.662316525 0.835547451 0.774547205 0.642246478 0.606784475 0.684447492 0.8344452 "
         "0.642668065\n"
         "F 0.319975398 0.650391645 0.713341797 0.610339329 0.822520321 0.520462412 0.700439042 0.630321598 "
         "0.484578822\n"},
        {"triangles of boxes meeting at a corner, a part through it twice",
         "F 0.482579081 0.434656571 0.197653205 0.485426044 0.473877022 0.627842358 0.396563775 0.635518233 "
         "0.334296271\n"
         "F 0.571441349 0.273015361 0.491199292 0.738242376 0.590513126 0.615535495 0.485426044 0.473877022 "
         "0.627842358\n"
         "F 0.496782067 0.448846387 0.36104742 0.530742389 0.501984583 0.660024887 0.349182259 0.413204452 "
         "0.696427151\n"
         "F 0.354415165 0.362440176 0.564106902 0.465024475 0.44806208 0.742241446 0.420338034 0.488039812 "
         "0.729709452\n"
         "F 0.399101606 0.322462444 0.576638895 0.503411743 0.478858565 0.703602995 0.465024475 0.44806208 "
         "0.742241446\n"},
        // Triangles of a sliver quad in front of a far triangle, the first
        // cutting a slit into it, the second thinner than the outline
        // tolerance lying along the slit's side, which the corner of a
        // nearer quad's two triangles notches. The piece's outline leaves
        // the sliver into the notch and comes back at vertices that lie on
        // both its long sides: the notch stays empty.
        {"a sliver along a piece's slit, notched by the corner of a nearer quad",
         "F 0.483272338 0.219301245 0.295288653 0.463006495 0.491105708 0.228184059 0.186417996 0.308045757 "
         "0.377946693\n"
         "F 0.434128567 0.340627497 0.739784081 0.438670886 0.331514908 0.742388564 0.466424727 0.276454254 "
         "0.741539888\n"
         "F 0.434128567 0.340627497 0.739784081 0.466424727 0.276454254 0.741539888 0.482664932 0.244741012 "
         "0.727325721\n"
         "F 0.450407457 0.30142649 0.433654254 0.520660022 0.423543258 0.711783144 0.523449265 0.425205062 "
         "0.710348969\n"
         "F 0.450407457 0.30142649 0.433654254 0.523449265 0.425205062 0.710348969 0.453196701 0.303088293 "
         "0.432220079\n"},
        // The parts of the fold in front of the triangle are of nearly one
        // shape: the triangle split round the first lies along the second.
        {"a fold of two triangles, its front parts over a third",
         "F 0.416859363 0.437720257 0.432614299 0.654301015 0.57014004 0.384175755 0.626008391 0.562745816 "
         "0.2252736\n"
         "F 0.673989527 0.55647854 0.334471701 0.546007581 0.513905839 0.367885272 0.62739702 0.431164567 "
         "0.57420442\n"
         "F 0.673989527 0.55647854 0.334471701 0.546007581 0.513905839 0.367885272 0.58943088 0.476371967 "
         "0.486384429\n"},
    };
    for (const auto& [name, text] : scenes) {
        SCOPED_TRACE(testing::Message() << name << "\n" << text);
        // Several sample sets: a wrong area may be a small one.
        Outcome o;
        for (unsigned seed = 1; seed <= 10; ++seed)
            o.add(run(parse(text), 0, seed));
        EXPECT_GT(o.faces.judged, 0);
        EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
        EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
    }
    EXPECT_TRUE(errors.empty());
}

// Triangles of closed boxes, fans and meshes whose corners meet the
// pieces behind them within the outline tolerance, and a line along a thin
// triangle's edge: what a nearer face covers stays hidden, what it leaves
// is drawn, in both modes.
TEST_F(ReferenceTest, SliverTipsSharedCornersAndEdgesAlongALineMatchTheReference)
{
    const char* const scenes[][2] = {
        // A piece's edge crosses both edges at the tip of a nearer triangle
        // nearly edge-on, within the outline tolerance of each other, and
        // the tip is a corner of the piece elsewhere on its outline: the
        // stretch between lies inside the triangle all the same.
        {"triangles of closed boxes, a piece's edge across a sliver's tip",
         "F 0.782069492 0.429266121 0.25071947 0.563087091 0.584716846 0.271588851 0.590943346 0.609985416 "
         "0.375665355\n"
         "F 0.699710795 0.289950792 0.424254259 0.590943346 0.609985416 0.375665355 0.480728394 0.445401518 "
         "0.44512364\n"
         "F 0.67185454 0.264682223 0.320177755 0.809925748 0.45453469 0.354795974 0.699710795 0.289950792 "
         "0.424254259\n"
         "F 0.452872139 0.420132948 0.341047136 0.480728394 0.445401518 0.44512364 0.590943346 0.609985416 "
         "0.375665355\n"
         "F 0.452872139 0.420132948 0.341047136 0.590943346 0.609985416 0.375665355 0.563087091 0.584716846 "
         "0.271588851\n"
         "F 0.621328377 0.676401989 0.212631643 0.515068827 0.518880839 0.610975451 0.695351233 0.485267085 "
         "0.552869727\n"},
        {"triangles of closed boxes, a thin part's tip beside a piece's corner",
         "F 0.51790336 0.373153853 0.712158744 0.404848206 0.581088887 0.82814569 0.37152242 0.441357718 "
         "0.68062463\n"
         "F 0.62945868 0.558574854 0.251969868 0.449532726 0.329714383 0.453852488 0.477472381 0.365355836 "
         "0.519157706\n"
         "F 0.745727267 0.524838945 0.317349048 0.657398335 0.594216307 0.317275086 0.477472381 0.365355836 "
         "0.519157706\n"
         "F 0.745727267 0.524838945 0.317349048 0.477472381 0.365355836 0.519157706 0.565801313 0.295978474 "
         "0.519231669\n"
         "F 0.697722708 0.416484796 0.314951618 0.555276199 0.498984983 0.44923658 0.41095086 0.260937064 "
         "0.442388138\n"},
        {"a fan with a sliver whose tip a notch of the piece crosses",
         "F 0.714665239 0.49368625 0.840684087 0.728282599 0.457412987 0.837783668 0.72995258 0.452381406 "
         "0.836834589\n"
         "F 0.714665239 0.49368625 0.840684087 0.72995258 0.452381406 0.836834589 0.738597252 0.423098611 "
         "0.828628202\n"
         "F 0.714665239 0.49368625 0.840684087 0.738597252 0.423098611 0.828628202 0.583304499 0.442968018 "
         "0.461014158\n"
         "F 0.470993705 0.661662796 0.715492925 0.689294627 0.421224448 0.374951791 0.864332747 0.56094223 "
         "0.367758215\n"
         "F 0.765550329 0.523824293 0.543573737 0.358410876 0.269282883 0.482249025 0.432949498 0.25463238 "
         "0.437578355\n"},
        // Three mesh cells round one corner in front of a far cell: what the
        // first two leave of it passes through that corner twice, with a
        // vertex 0.055 beside it on the way. Split at the corner, not at
        // that vertex, the part beside the third cell does not cross itself
        // and the third cell still hides what it covers.
        {"mesh cells round a corner, a part through it twice",
         "F 0.464691152 0.489090107 0.440933936 0.476064349 0.506752555 0.438593265 0.461410747 0.503743709 "
         "0.455606385\n"
         "F 0.454266508 0.493082161 0.55895064 0.465482354 0.490416947 0.562562015 0.452475232 0.504298006 "
         "0.565279985\n"
         "F 0.465482354 0.490416947 0.562562015 0.463691078 0.501632792 0.571635891 0.452475232 0.504298006 "
         "0.565279985\n"
         "F 0.465482354 0.490416947 0.562562015 0.476698199 0.487751733 0.569266296 0.463691078 0.501632792 "
         "0.571635891\n"},
        // The part of a triangle in front of the piece's plane lies inside
        // the piece but for its short end, whose two corners are corners of
        // the piece, at the tip of a notch a first part cut: the piece is
        // drawn round it, not whole under it.
        {"a thin front part inside a piece, its end at the tip of a notch",
         "F 0.41524998 0.359623299 0.41644097 0.517351954 0.62225117 0.55135801 0.603504701 0.512416346 "
         "0.555411644\n"
         "F 0.41524998 0.359623299 0.41644097 0.603504701 0.512416346 0.555411644 0.445172905 0.400673374 "
         "0.892750854\n"
         "F 0.588609002 0.614207301 0.543234022 0.338455702 0.33284778 0.538052735 0.644540806 0.429900859 "
         "0.56847011\n"},
        // A triangle's part in front of a piece enters it at the part's
        // corner where the edge the walk goes to starts: the walk goes back
        // round the whole part to that edge, not on along it.
        {"triangles of cubes, a part entered at the start of the edge left by",
         "F 0.688276821 0.408247813 0.473100099 0.41048861 0.580941671 0.673945658 0.147418472 0.435047861 "
         "0.4355395\n"
         "F 0.324456844 0.624591225 0.557645286 0.354874071 0.42987504 0.636013027 0.492960747 0.508075675 "
         "0.776717804\n"
         "F 0.482532666 0.593746918 0.419653379 0.512949894 0.399030733 0.49802112 0.354874071 0.42987504 "
         "0.636013027\n"},
        // A frame's triangle in front of a plate whose edge passes through
        // the triangle's corner: the walk starts at that corner, where the
        // edge it goes to also starts, and goes round the whole triangle.
        {"a plate behind a frame's triangle, its edge through the triangle's corner",
         "F 0.225121659 0.245179255 0.650894926 0.651446223 0.245179255 0.598266743 0.651446223 0.671503819 "
         "0.549105074\n"
         "F 0.272321648 0.292441442 0.85 0.619543346 0.292441442 0.85 0.538231982 0.373752806 0.85\n"
         "F 0.619543346 0.292441442 0.85 0.619543346 0.63966314 0.85 0.538231982 0.558351776 0.85\n"},
        // Faces of two closed boxes passing through a third face: the walk
        // back round the part of one in front of the piece passes its
        // corner 0.04 beside where it stands, and the part goes on along
        // the next edge, parallel to an edge of the other box's face,
        // which still meets it there and hides what it covers.
        {"faces of closed boxes, a part's edge parallel to a nearer face's",
         "F 0.467669208 0.671880716 0.656321988 0.520632524 0.643648704 0.710123347 0.771395401 0.678644183 "
         "0.481630223 0.718432086 0.706876195 0.427828865\n"
         "F 0.726222245 0.75690782 0.929584552 0.551900681 0.518771039 0.951962366 0.754881411 0.349404776 "
         "0.730831808 0.929202975 0.587541557 0.708453994\n"
         "F 0.532899107 0.87336726 0.662931349 0.735879837 0.704000997 0.441800791 0.561558273 0.465864215 "
         "0.464178604 0.358577543 0.635230478 0.685309163\n"},
        // A piece whose edge runs along a sliver, within the outline
        // tolerance of both its long sides, from where it enters the sliver
        // to where it leaves it: the part beside the sliver is closed along
        // it, not walked up round its tip and back.
        {"a piece's edge along a sliver of a fan, the sliver's tip beyond",
         "F 0.572001733 0.61634793 0.541664489 0.45446544 0.486766564 0.660959842 0.354192495 0.559097111 "
         "0.767727178\n"
         "F 0.572001733 0.61634793 0.541664489 0.354192495 0.559097111 0.767727178 0.3387897 0.601752742 "
         "0.784988935\n"
         "F 0.654419517 0.309663271 0.575834971 0.556763465 0.614213192 0.44255261 0.544740889 0.652127059 "
         "0.548114753\n"
         "F 0.654419517 0.309663271 0.575834971 0.544740889 0.652127059 0.548114753 0.625745576 0.39970022 "
         "0.71502332\n"
         "F 0.707642028 0.513572318 0.528232491 0.608599716 0.791958848 0.680162684 0.419713393 0.644096448 "
         "0.52319366\n"
         "F 0.349560694 0.646619669 0.713543591 0.354794239 0.528905554 0.777985237 0.350323373 0.486579481 "
         "0.760891609\n"},
        // A sliver of a fan in front of a piece, thinner than the outline
        // tolerance, its corners inside the piece on both sides of a long
        // notch that a nearer face left: the sliver passes, and the notch
        // stays empty.
        {"a sliver across a notch of the piece",
         "F 0.377578806 0.597356091 0.330596338 0.498922949 0.261628444 0.347488 0.792777222 0.4710452 "
         "0.353698848\n"
         "F 0.461899869 0.470592928 0.683941876 0.519047797 0.419773928 0.591366254 0.519640562 0.419297418 "
         "0.592651218\n"
         "F 0.461899869 0.470592928 0.683941876 0.519640562 0.419297418 0.592651218 0.52003201 0.418983612 "
         "0.593538377\n"
         "F 0.492190139 0.399639243 0.467733661 0.393767564 0.830837921 0.201629097 0.500845045 0.39572643 "
         "0.457456191\n"},
        // A line crossing a thin triangle's edge at a small angle, both its
        // corners within the outline tolerance of the line: covered along
        // the edge, and drawn beyond both ends.
        {"a line along a thin triangle's edge and past it",
         "F 0.611354691 0.550096469 0.786732795 0.592319722 0.554918139 0.76488165 0.713069626 0.493908401 "
         "0.83882199\n"
         "L 0.163386138 0.664844248 0.395204627 0.88044276 0.481145948 0.519395069\n"},
        // A line behind two faces, passing within the outline tolerance of
        // a corner of the first, which lies 0.04 from a corner of the
        // second: the part left beyond the first starts a hair more than
        // the tolerance from the second's corner, which lies on the line at
        // that start. The line is hidden behind the second from that corner
        // on, and drawn beyond it.
        {"line past a front corner at a corner of a face behind it",
         "F 0.410558804 0.533411038 0.664985084 0.426498994 0.548289815 0.65650277 0.415343734 0.567705583 "
         "0.653453754 0.399403544 0.552826806 0.661936069\n"
         "F 0.415384508 0.567689675 0.633027733 0.432327302 0.570168181 0.635454876 0.414067714 0.575259929 "
         "0.628602924\n"
         "L 0.355623132 0.529049178 0.119489364 0.465529636 0.600023788 0.49241427\n"},
        {"line leaving a face at a corner of a nearer one",
         "F 0.505588103 0.44295905 0.452246113 0.517610298 0.458459287 0.435906504 0.505404816 0.455164532 "
         "0.435614984\n"
         "F 0.504924109 0.452796596 0.729993905 0.507626816 0.466692332 0.722682419 0.493731079 0.469748361 "
         "0.717440088\n"
         "L 0.546970899 0.417669357 0.237180312 0.409583491 0.541763792 0.193990915\n"},
        // A line behind a thin face, along its first edge, 0.29 long and
        // at an angle to the line within the outline tolerance, and on into
        // the face, as the next edge turns less far away: hidden from that
        // edge on.
        // A line past a corner of a nearer triangle, within the outline
        // tolerance, where a corner of a second one lies 0.005 from it: the
        // part beyond the first starts at the second's corner and runs
        // along its edge, then on past it. It is drawn beyond that edge.
        {"line past two triangles' corners 0.005 apart, along an edge of the second",
         "F 0.423154116 0.650508382 0.704225282 0.414720158 0.647895955 0.706751319 0.419653449 0.646195604 "
         "0.705038077\n"
         "F 0.419649055 0.646193284 0.704580649 0.419383335 0.644543349 0.702977901 0.42181917 0.643976741 "
         "0.702021616\n"
         "L 0.409880801 0.656594094 0.59524148 0.431392136 0.633845683 0.118597993\n"},
        {"line along a face's short edge and on into it",
         "F 0.283842409 0.780604781 0.500778281 0.284036939 0.780391571 0.501315024 0.30305224 0.761649899 "
         "0.538057426 0.319797602 0.74684678 0.55767282 0.485148757 0.66369874 0.279371616\n"
         "L 0.20164131 0.856314868 0.338315219 0.776789464 0.326281205 0.365878704\n"},
    };
    for (const auto& [name, text] : scenes) {
        const Scene scene = parse(text);
        for (int mode : {0, 99}) {
            SCOPED_TRACE(testing::Message() << name << ", mode " << mode << "\n" << text);
            // Several sample sets: a wrong area may be a small one.
            Outcome o;
            for (unsigned seed = 1; seed <= 10; ++seed)
                o.add(run(scene, mode, seed));
            EXPECT_GT(mode == 0 ? o.faces.judged : o.lines.judged + long(scene.lines.empty()), 0);
            EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
            EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
            EXPECT_EQ(o.lines.wrong, 0) << "of " << o.lines.judged;
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(ReferenceTest, HidersMeetingAPieceWithinTheOutlineToleranceMatchTheReference)
{
    const char* const scenes[] = {
        // A sliver piece along the edge of a box face that hides it, and
        // the face beside it.
        "F 0.609304824 0.629127499 0.394508539 0.532457762 0.692546282 0.56613331 0.610510053 0.628294828 "
        "0.624824361 0.687357115 0.564876045 0.45319959\n"
        "F 0.532457762 0.692546282 0.56613331 0.353292332 0.475035268 0.566284494 0.431344623 0.410783813 "
        "0.624975546 0.610510053 0.628294828 0.624824361\n"
        "F 0.687357115 0.564876045 0.45319959 0.610510053 0.628294828 0.624824361 0.431344623 0.410783813 "
        "0.624975546 0.508191685 0.34736503 0.453350774\n",
        // A plate whose lower edge lies 0.02 units from the lower edge of a
        // frame in front, at the frame's corner.
        "F 0.267908035 0.168512704 0.636380937 0.752520155 0.168512704 0.659897389 0.752520155 0.653124825 "
        "0.563619063 0.267908035 0.653124825 0.540102611\n"
        "F 0.286678073 0.168494114 0.85 0.711438703 0.168494114 0.85 0.618246703 0.261686114 0.85 0.379870073 "
        "0.261686114 0.85\n"
        "F 0.286678073 0.593254744 0.85 0.286678073 0.168494114 0.85 0.379870073 0.261686114 0.85 0.379870073 "
        "0.500062743 0.85\n",
        // A thin hider whose tip sticks out across the piece's other edge.
        "F 0.3445463 0.7152399 0.7181731 0.5412211 0.6263002 0.3150109 0.3470990 0.7489070 0.4651221\n"
        "F 0.4155897 0.6646286 0.7 0.4202059 0.7029857 0.7 0.4102171 0.6718334 0.7\n",
        // A rear triangle whose long edge passes 0.011 from a corner of the
        // front one: it enters and leaves the front one there, two points
        // within the tolerance of each other that already alternate along
        // the front one's outline.
        "F 0.535208905 0.406409972 0.524824891 0.654987385 0.526188451 0.60908659 0.535208905 0.526188451 "
        "0.553648275\n"
        "F 0.456179844 0.447148688 0.413527148 0.594310394 0.447148688 0.405585422 0.594310394 0.585279237 "
        "0.434478508\n",
        // A rear triangle whose crossing with a front one lies 0.011 from
        // its own corner: the part kept beside the front one drops that
        // corner as a repeat and goes on along the next edge, which a
        // second front triangle then clips.
        "F 0.415430426 0.406409972 0.500385762 0.535208905 0.526188451 0.553648275 0.415430426 0.526188451 "
        "0.518384413\n"
        "F 0.415430426 0.526188451 0.518384413 0.535208905 0.526188451 0.553648275 0.535208905 0.645966931 "
        "0.586359989\n"
        "F 0.456179844 0.447148688 0.413527148 0.594310394 0.585279237 0.434478508 0.456179844 0.585279237 "
        "0.425289776\n",
        // A closed box and a face of a second one: a face passing through
        // a box face is cut along that face's plane 0.012 from one of its
        // corners, and its part in front drops that corner as a repeat.
        "F 0.769356057 0.402364433 0.418104964 0.449008562 0.42945676 0.28334372 0.378236481 0.689925478 "
        "0.503943957 0.698583976 0.662833151 0.638705202\n"
        "F 0.651517609 0.172279322 0.651968273 0.580745529 0.43274804 0.872568511 0.260398033 0.459840367 "
        "0.737807266 0.331170114 0.19937165 0.517207029\n"
        "F 0.769356057 0.402364433 0.418104964 0.698583976 0.662833151 0.638705202 0.580745529 0.43274804 "
        "0.872568511 0.651517609 0.172279322 0.651968273\n"
        "F 0.449008562 0.42945676 0.28334372 0.331170114 0.19937165 0.517207029 0.260398033 0.459840367 "
        "0.737807266 0.378236481 0.689925478 0.503943957\n"
        "F 0.769356057 0.402364433 0.418104964 0.651517609 0.172279322 0.651968273 0.331170114 0.19937165 "
        "0.517207029 0.449008562 0.42945676 0.28334372\n"
        "F 0.698583976 0.662833151 0.638705202 0.378236481 0.689925478 0.503943957 0.260398033 0.459840367 "
        "0.737807266 0.580745529 0.43274804 0.872568511\n"
        "F 0.196687524 0.421736017 0.432175092 0.332612971 0.276062785 0.594767272 0.366061207 0.479231903 "
        "0.748832712 0.230135759 0.624905135 0.586240532\n",
        // Sliver hiders, narrower than the outline tolerance, that lie
        // partly inside a piece and run out across its outline: their
        // crossings count as touches, and the piece must not be split
        // around them as around a hider inside it. A thin triangle in front
        // of a pentagon cut by a face in front of both:
        "F 0.57807669 0.447403497 0.266899037 0.773539884 0.748921276 0.620330613 0.429429667 0.866144254 "
        "0.655459042 0.408946997 0.862425787 0.646700534 0.329305023 0.534573397 0.294754144\n"
        "F 0.503388174 0.608166176 0.702470359 0.469786574 0.510357691 0.756020817 0.468238193 0.505682255 "
        "0.754837443\n"
        "F 0.768261437 0.318846952 0.809400431 0.766269908 0.3115885 0.806246924 0.433308674 0.471241235 "
        "0.520211637 0.438044187 0.504715199 0.530558174 0.572496352 0.651449248 0.683158423\n",
        // and the part of a thin triangle in front of a square's plane.
        "F 0.323063618 0.158923781 0.467025301 0.300908933 0.345399942 0.645384122 0.452129805 0.473265052 "
        "0.673371703 0.675809393 0.438187679 0.515416106\n"
        "F 0.565721414 0.520701639 0.592498369 0.565692281 0.522055468 0.57544104 0.547243855 0.214824551 "
        "0.48688637\n",
        // A thin triangle passing through a face runs across it, its tip
        // beyond the face's far edge, where it is narrower than the outline
        // tolerance: a part of the face built around the tip would cover
        // what lies beyond that edge and be left unclipped by a pentagon in
        // front.
        "F 0.395221367 0.371775435 0.368634761 0.367359103 0.392081528 0.716448344 0.382134222 0.444642819 "
        "0.755471364 0.441353447 0.616630427 0.77539005 0.464659705 0.54485753 0.291127167\n"
        "F 0.255397471 0.363129684 0.696089424 0.259215877 0.366330561 0.701798494 0.453289691 0.554242679 "
        "0.751249278\n"
        "F 0.295540518 0.644215312 0.565335749 0.272722164 0.566847343 0.731999651 0.672394023 0.359506335 "
        "0.507320451\n",
        // Three faces of a cube meeting at a corner that a face of a second
        // cube passes through: the part of the last of them in front of
        // that face is a triangle of half a unit whose corners lie on what
        // is left of the face, which must keep all but that triangle.
        "F 0.442650835 0.449895178 0.510522898 0.42084906 0.51520813 0.299805434 0.590437155 0.384744841 "
        "0.241821327 0.612238931 0.319431889 0.452538791\n"
        "F 0.442650835 0.449895178 0.510522898 0.612238931 0.319431889 0.452538791 0.753332904 "
        "0.486334547 0.489672904 0.583744808 0.616797836 0.547657011\n"
        "F 0.442650835 0.449895178 0.510522898 0.583744808 0.616797836 0.547657011 0.561943032 "
        "0.682110788 0.336939547 0.42084906 0.51520813 0.299805434\n"
        "F 0.554729223 0.422107137 0.480512438 0.329787633 0.483642122 0.550516186 0.24004747 "
        "0.390048487 0.344427048 0.46498906 0.328513502 0.274423301\n",
        // The same with a face of one box cut by three faces of another,
        // where the cuts along a triangle's edge lines touch the face's
        // outline at its corners.
        "F 0.46213424 0.565969233 0.739712766 0.481372273 0.479448197 0.730472182 0.719083788 0.54832095 "
        "0.580498961 0.699845755 0.634841986 0.589739544\n"
        "F 0.333963145 0.683507323 0.516038838 0.484903541 0.569278782 0.726261011 0.771844197 "
        "0.764312067 0.62621177 0.620903801 0.878540607 0.415989597\n"
        "F 0.484903541 0.569278782 0.726261011 0.548981831 0.405847586 0.591448831 0.835922487 "
        "0.600880871 0.491399589 0.771844197 0.764312067 0.62621177\n"
        "F 0.333963145 0.683507323 0.516038838 0.398041434 0.520076127 0.381226658 0.548981831 "
        "0.405847586 0.591448831 0.484903541 0.569278782 0.726261011\n",
    };
    for (const char* text : scenes) {
        SCOPED_TRACE(text);
        const Outcome o = run(parse(text), 0, 1);
        EXPECT_GT(o.faces.judged, 0);
        EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
        EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
    }
    EXPECT_TRUE(errors.empty());
}

}  // namespace

namespace {

// Scenes of faces a sweep of new seeds found painted where a nearer one
// hides them, reduced, each resolved with several sample sets.
TEST_F(ReferenceTest, SweptFacesMeetingAtACornerOrANotchMatchTheReference)
{
    const char* const scenes[] = {
        // A quad with two triangles just behind it whose shared corner lies
        // 0.06 units from the quad's, outside it: the quad's edge passes
        // the corner of the rear triangle's part in front of it, within the
        // outline tolerance, and a part of the quad built through that
        // corner would cross itself there and then hide nothing.
        "F 0.552460674 0.484298023 0.617185586 0.515575953 0.490895315 0.616194855 0.507173934 0.454333392 "
        "0.653274621 0.544058655 0.4477361 0.654265353\n"
        "F 0.552428621 0.484350858 0.616821446 0.5155439 0.490948149 0.635711934 0.507141882 0.454386226 "
        "0.657470302\n"
        "F 0.552428621 0.484350858 0.616821446 0.507141882 0.454386226 0.657470302 0.544026602 0.447788934 "
        "0.638579815\n",
        // Four triangles of two cubes: a triangle split round another whose
        // rightmost corner lies at a notch of it, the part beside it going
        // on from that corner along the notch's next edge, which a third
        // triangle crosses.
        "F 0.19371783 0.344780572 0.587583616 0.69064121 0.391983851 0.379801216 0.425878432 0.637322661 "
        "0.505804392\n"
        "F 0.451000869 0.545666414 0.944476519 0.338757156 0.394915016 0.652724256 0.659227099 0.411973237 "
        "0.520618043\n"
        "F 0.379276511 0.85779948 0.810788137 0.451000869 0.545666414 0.944476519 0.771470811 0.562724635 "
        "0.812370307\n"
        "F 0.267032799 0.707048082 0.519035874 0.587502741 0.724106303 0.386929661 0.659227099 0.411973237 "
        "0.520618043\n",
    };
    for (const char* text : scenes) {
        SCOPED_TRACE(text);
        Outcome o;
        for (unsigned seed = 1; seed <= 10; ++seed)
            o.add(run(parse(text), 0, seed));
        EXPECT_GT(o.faces.judged, 0);
        EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
        EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
    }
    // A dense mesh of small triangles in which a sweep found pieces of a
    // face painted where a nearer one hides them; kept whole, with its two
    // lines, as it no longer goes wrong and so cannot be reduced.
    for (const unsigned mesh_seed : {7011755u}) {
        SCOPED_TRACE("dense mesh of seed " + std::to_string(mesh_seed));
        Rng r(mesh_seed);
        const Scene scene = dense_meshes(r);
        Outcome o;
        for (unsigned seed = 1; seed <= 10; ++seed)
            o.add(run(scene, 0, seed));
        EXPECT_GT(o.faces.judged, 0);
        EXPECT_EQ(o.faces.wrong, 0) << "of " << o.faces.judged;
        EXPECT_EQ(o.pieces.wrong, 0) << "of " << o.pieces.judged;
    }
    EXPECT_TRUE(errors.empty());
}

// Reduces a wrong scene: QUBRIX_REDUCE_SCENE names a file of the scene in
// the test format, QUBRIX_REDUCE_MODE the mode (0 or 99). Faces and lines
// are taken out one at a time while the rest stays wrong, and what is left
// is printed. Run by hand with --gtest_also_run_disabled_tests.
TEST_F(ReferenceTest, DISABLED_ReduceAWrongScene)
{
    const char* path = std::getenv("QUBRIX_REDUCE_SCENE");
    const char* mode_text = std::getenv("QUBRIX_REDUCE_MODE");
    if (path == nullptr || mode_text == nullptr)
        GTEST_SKIP() << "QUBRIX_REDUCE_SCENE and QUBRIX_REDUCE_MODE name the scene and its mode";
    const int mode = std::atoi(mode_text);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Scene scene = parse(text.str());
    auto wrong = [&](const Scene& s) {
        long w = 0;
        for (unsigned seed = 1; seed <= 10; ++seed) {
            const Outcome o = run(s, mode, seed);
            w += o.faces.wrong + o.pieces.wrong + o.lines.wrong;
        }
        return w;
    };
    std::printf("start: %ld wrong\n", wrong(scene));
    // Takes out each face (or line) in turn, for good where the rest stays wrong.
    const auto thin = [&](const auto& element_of) {
        bool changed = false;
        for (std::size_t k = 0; k < element_of(scene).size();) {
            Scene t = scene;
            auto& l = element_of(t);
            l.erase(l.begin() + static_cast<std::ptrdiff_t>(k));
            if (wrong(t) > 0) {
                scene = std::move(t);
                changed = true;
            } else {
                ++k;
            }
        }
        return changed;
    };
    for (bool changed = true; changed;) {
        changed = thin([](Scene & s) -> auto& { return s.faces; });
        changed = thin([](Scene & s) -> auto& { return s.lines; }) || changed;
    }
    std::printf("reduced: %ld wrong\n%s", wrong(scene), scene.text().c_str());
}

}  // namespace
