// Polygons: plain fills the device realises, and hatch styles and patterns
// that the device or the kernel realises; polygon clipping, the scan-line
// generator, pattern rows and the hand-off to the hidden-line module.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using kiro::detail::Interiors;
using kiro::detail::Matrix;
using kiro::detail::Slot;
using kiro::detail::State;
using kiro::detail::state;
using kiro::detail::Vector;

constexpr int kMaxVertices = 10000;
constexpr int kMaxCells = 116;  // cells of a pattern definition per instruction
constexpr int kMaxRow = 117;    // cells of a pattern row per instruction
constexpr std::uint32_t kCapRowCells = kiro::kCapPatternRows;

using Point = std::array<float, 3>;

struct Pattern {
    int width;
    int height;
    std::vector<int> ones;  // cells set to 1, numbered row by row from 1
};

const Pattern kPatterns[8] = {
    {2, 2, {2, 3}},
    {2, 2, {2, 4}},
    {2, 2, {}},
    {4, 4, {1, 6, 8, 11}},
    {4, 4, {1, 6, 11, 14}},
    {4, 4, {3, 7, 9, 10, 11, 12, 15}},
    {4, 4, {1, 11}},
    {4, 4, {6, 9, 10, 11, 14}},
};

// The decoded style of the polygon being drawn.
struct Style {
    int style = 0;
    int bank = 0;
    int index = 0;  // as decoded: 3.., or 128.. from bank styles
    int table = 3;  // 3-10: the entry of the hatch and pattern tables
    int kind = 1;   // 1 hatching, 2 pattern
};

int table_index(int index)
{
    if (index < 3)
        return 3;
    return index > 10 ? (index - 11) % 8 + 3 : index;
}

int cell(const Pattern& p, int number)
{
    return std::find(p.ones.begin(), p.ones.end(), number) != p.ones.end() ? 1 : 0;
}

Point window_point(const Point& user)
{
    const State& s = state();
    Vector v = {user[0], user[1], user[2], 1};
    if (s.t.matrix_set != 0)
        v = kiro::detail::VECMUL(v, s.t.m);
    return kiro::detail::divided(v);
}

void send_point(int sub_code, const Point& p) { kiro::INSOPS(5, sub_code, std::span<const float>(p)); }

void send_outline(const std::vector<Point>& points)
{
    send_point(1, points[0]);
    for (std::size_t k = 1; k < points.size(); ++k)
        send_point(3, points[k]);
    send_point(3, points[0]);
}

void solid_line_type()
{
    kiro::detail::Primitives& p = state().p;
    if (p.line_type_sent != 1) {
        kiro::INSSUB(8, 1, 1);
        p.line_type_sent = 1;
    }
}

// Sends the definition of a hatch style (11.3) or pattern (11.2) of the
// tables and marks it sent to the device.
void FILDEF(int kind, int index)
{
    State& s = state();
    Slot* slot = kiro::detail::current_slot();
    if (slot == nullptr || index < 3 || index > 10)
        return;
    const auto k = static_cast<std::size_t>(index - 3);
    if (kind == 1) {
        const std::int32_t operands[2] = {index, static_cast<std::int32_t>(s.interiors.angles[k] * 100.0f)};
        kiro::INSOPS(11, 3, std::span<const std::int32_t>(operands));
        slot->hatch_sent[k] = true;
        return;
    }
    const Pattern& p = kPatterns[k];
    const int cells = p.width * p.height;
    for (int first = 0; first < cells || first == 0; first += kMaxCells) {
        const int count = std::min(kMaxCells, cells - first);
        std::vector<std::int32_t> operands = {index + (first + count < cells ? 256 : 0), p.width, p.height};
        for (int c = first; c < first + count; ++c)
            operands.push_back(cell(p, c + 1));
        kiro::INSOPS(11, 2, std::span<const std::int32_t>(operands));
        if (cells == 0)
            break;
    }
    slot->pattern_sent[k] = true;
}

bool definition_sent(int kind, int index)
{
    const Slot* slot = kiro::detail::current_slot();
    if (slot == nullptr)
        return true;
    const auto k = static_cast<std::size_t>(index - 3);
    return kind == 1 ? slot->hatch_sent[k] : slot->pattern_sent[k];
}

// Whether a homogeneous point lies on the inner side of each of the
// window's planes: x min, x max, y min, y max, and z min, z max when the
// window is not two-dimensional.
bool within_planes(const Vector& v)
{
    const State& s = state();
    const auto& limits = s.t.limits;
    const std::size_t axes = s.t.window_dimension == 2 ? 2 : 3;
    for (std::size_t axis = 0; axis < axes; ++axis) {
        const float low = v[axis] - limits[2 * axis] * v[3];
        const float high = v[axis] - limits[2 * axis + 1] * v[3];
        if (!(low >= 0) || !(-high >= 0))
            return false;
    }
    return true;
}

// Sutherland-Hodgman against the window's planes in homogeneous
// coordinates. The result, divided by w, goes into result; in and out hold
// the outline between planes.
void POLCLP(const std::vector<Vector>& polygon, std::vector<Vector>& in, std::vector<Vector>& out,
            std::vector<Point>& result)
{
    const State& s = state();
    const auto& limits = s.t.limits;
    const int planes = s.t.window_dimension == 2 ? 4 : 6;
    const auto distance = [&](int plane, const Vector& v) {
        const float limit = limits[static_cast<std::size_t>(plane)];
        const float d = v[static_cast<std::size_t>(plane / 2)] - limit * v[3];
        return plane % 2 == 0 ? d : -d;
    };
    // An outline on the inner side of every plane comes through each of
    // them as it is: most polygons of a picture lie inside the window.
    const bool inside = std::all_of(polygon.begin(), polygon.end(), within_planes);
    result.clear();
    if (inside) {
        for (const Vector& v : polygon)
            if (v[3] != 0)
                result.push_back(kiro::detail::divided(v));
        return;
    }
    in = polygon;
    for (int plane = planes - 1; plane >= 0 && !in.empty(); --plane) {
        const int axis = plane / 2;
        const float limit = limits[static_cast<std::size_t>(plane)];
        out.clear();
        for (std::size_t k = 0; k < in.size(); ++k) {
            const Vector& p = in[k];
            const Vector& q = in[(k + 1) % in.size()];
            const float dp = distance(plane, p);
            const float dq = distance(plane, q);
            if (dp >= 0)
                out.push_back(p);
            if ((dp >= 0) != (dq >= 0)) {
                const float t = dp / (dp - dq);
                Vector v{};
                for (std::size_t c = 0; c < 4; ++c)
                    v[c] = p[c] + t * (q[c] - p[c]);
                v[static_cast<std::size_t>(axis)] = limit * v[3];
                out.push_back(v);
            }
        }
        std::swap(in, out);
    }
    for (const Vector& v : in)
        if (v[3] != 0)
            result.push_back(kiro::detail::divided(v));
}

// The plane frame of a polygon: a rotation whose third row is the unit
// normal; false when the polygon is degenerate.
bool PLNFRM(const std::vector<Point>& v, Matrix& frame)
{
    const float tolerance = state().t.tolerance;
    std::array<float, 3> normal{};
    bool found = false;
    const Point e1 = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
    for (std::size_t k = 2; k < v.size() && !found; ++k) {
        const Point e = {v[k][0] - v[0][0], v[k][1] - v[0][1], v[k][2] - v[0][2]};
        normal = {e1[1] * e[2] - e1[2] * e[1], e1[2] * e[0] - e1[0] * e[2], e1[0] * e[1] - e1[1] * e[0]};
        found = std::hypot(normal[0], normal[1], normal[2]) > tolerance;
    }
    if (!found)
        return false;
    // PLNMAT: the x axis in the x-z plane, or from y when the normal lies
    // along y.
    const float length = std::hypot(normal[0], normal[1], normal[2]);
    const std::array<float, 3> n = {normal[0] / length, normal[1] / length, normal[2] / length};
    std::array<float, 3> ex;
    if (std::fabs(n[0]) < 1e-5f && std::fabs(n[2]) < 1e-5f) {
        ex = {1, 0, 0};
    } else {
        const float l = std::hypot(n[0], n[2]);
        ex = {n[2] / l, 0, -n[0] / l};
    }
    const std::array<float, 3> ey = {n[1] * ex[2] - n[2] * ex[1], n[2] * ex[0] - n[0] * ex[2],
                                     n[0] * ex[1] - n[1] * ex[0]};
    // Rows ex, ey, n (by columns: row i, column j at 4 j + i).
    frame = kiro::detail::kIdentity;
    for (int j = 0; j < 3; ++j) {
        frame[static_cast<std::size_t>(4 * j + 0)] = ex[static_cast<std::size_t>(j)];
        frame[static_cast<std::size_t>(4 * j + 1)] = ey[static_cast<std::size_t>(j)];
        frame[static_cast<std::size_t>(4 * j + 2)] = n[static_cast<std::size_t>(j)];
    }
    return true;
}

Point mapped(const Matrix& m, const Point& p)
{
    const Vector v = kiro::detail::VECMUL({p[0], p[1], p[2], 1}, m);
    return kiro::detail::divided(v);
}

// The crossings of the horizontal line y with the polygon's edges, sorted by
// x: an edge counts when y lies in [lower end, upper end), so a vertex on
// the line is met once and a horizontal edge never.
void crossings(const std::vector<Point>& v, float y, std::vector<std::array<float, 2>>& out)
{
    out.clear();
    for (std::size_t k = 0; k < v.size(); ++k) {
        const Point& p = v[k];
        const Point& q = v[(k + 1) % v.size()];
        const float low = std::min(p[1], q[1]);
        const float high = std::max(p[1], q[1]);
        if (!(low <= y && y < high))
            continue;
        const float t = (y - p[1]) / (q[1] - p[1]);
        out.push_back({p[0] + t * (q[0] - p[0]), p[2] + t * (q[2] - p[2])});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
}

// Hatching: lines along x of the turned polygon at the hatch spacing from the
// reference line; back maps a point of the turned plane to window
// coordinates.
template <typename Back>
void hatch_lines(const std::vector<Point>& outline, float angle, float reference_x, float reference_y, float spacing,
                 Back back)
{
    kiro::detail::PolygonWork& work = state().polygon_work;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    float top = -INFINITY;
    float bottom = INFINITY;
    std::vector<Point>& v = work.turned;
    v.clear();
    for (const Point& p : outline) {
        v.push_back({c * p[0] + s * p[1], c * p[1] - s * p[0], p[2]});
        top = std::max(top, v.back()[1]);
        bottom = std::min(bottom, v.back()[1]);
    }
    const float r = c * reference_y - s * reference_x;
    if (!(spacing > 0) || !std::isfinite(top) || !std::isfinite(bottom))
        return;
    const double first = std::floor((static_cast<double>(top) - r) / spacing);
    std::vector<std::array<float, 2>>& cross = work.crossings;
    bool forward = true;
    for (double k = first;; k -= 1) {
        const float y = static_cast<float>(r + k * spacing);
        if (y < bottom)
            break;
        crossings(v, y, cross);
        if (cross.size() % 2 != 0) {
            kiro::SIGERR(542, static_cast<int>(cross.size()));
            continue;
        }
        for (std::size_t pair = 0; pair < cross.size(); pair += 2) {
            std::array<float, 2> a = cross[pair];
            std::array<float, 2> b = cross[pair + 1];
            if (!forward)
                std::swap(a, b);
            const auto unturn = [&](const std::array<float, 2>& x) {
                return back(Point{c * x[0] - s * y, s * x[0] + c * y, x[1]});
            };
            send_point(1, unturn(a));
            send_point(3, unturn(b));
        }
        forward = !forward;
    }
}

void HATCH(const std::vector<Point>& user, const Style& st)
{
    State& s = state();
    const Interiors& in = s.interiors;
    const Slot* slot = kiro::detail::current_slot();
    const float angle = in.angles[static_cast<std::size_t>(st.table - 3)];
    if (in.reference_mode == 1) {
        // Without a modelling matrix the window coordinates are the user's.
        std::vector<Point>& window = s.polygon_work.window;
        if (s.t.matrix_set != 0) {
            window.clear();
            for (const Point& p : user)
                window.push_back(window_point(p));
        }
        const std::vector<Point>& w = s.t.matrix_set != 0 ? window : user;
        if (slot != nullptr && (slot->b & kiro::kCapHatches) != 0 && st.index <= slot->highest_hatch) {
            if (st.index < 11 && !definition_sent(1, st.index))
                FILDEF(1, st.index);
            kiro::INSSUB(8, 11, static_cast<std::uint32_t>(st.index));
            send_outline(w);
            kiro::INSSUB(8, 11, 0);
            return;
        }
        solid_line_type();
        // Lines sent nowhere need not be found. Over an outline of finite
        // points every hatch line crosses the edges an even number of
        // times, so leaving them out loses no report either: what a
        // hidden-line collection on the dummy device keeps of a hatched
        // polygon is its outline and style, never these lines.
        const bool finite = std::all_of(w.begin(), w.end(), [](const Point& p) {
            return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
        });
        if (finite && kiro::detail::sends_nowhere())
            return;
        hatch_lines(w, angle, in.reference_x, in.reference_y, in.spacing, [](const Point& p) { return p; });
        return;
    }
    if (in.reference_mode != 2)
        return;
    Matrix frame{};
    if (!PLNFRM(user, frame)) {
        kiro::SIGERR(523, 0);
        return;
    }
    std::vector<Point>& plane = s.polygon_work.window;
    plane.clear();
    for (const Point& p : user)
        plane.push_back(mapped(frame, p));
    // Back: the inverse of the frame (its transpose), then the modelling
    // matrix; the plane's depth is that of the first vertex.
    Matrix back = frame;
    int status = 0;
    kiro::detail::MATINV(back, status);
    if (status != 0) {
        kiro::SIGERR(502, 0);
        return;
    }
    if (s.t.matrix_set != 0)
        back = kiro::detail::MATMUL(s.t.m, back);
    const Point reference = mapped(frame, {in.reference_x, in.reference_y, user[0][2]});
    if (s.hidden_on_saved == 1) {
        const Point o = mapped(back, {0, 0, plane[0][2]});
        const Point d = mapped(back, {std::cos(angle), std::sin(angle), plane[0][2]});
        const Point n = mapped(back, {-std::sin(angle) * in.spacing, std::cos(angle) * in.spacing, plane[0][2]});
        kiro::detail::sink().HIDHAT(std::atan2(d[1] - o[1], d[0] - o[0]), std::hypot(n[0] - o[0], n[1] - o[1]));
    }
    solid_line_type();
    hatch_lines(plane, angle, reference[0], reference[1], in.spacing, [&](const Point& p) { return mapped(back, p); });
}

// The mapping of window coordinates to device steps.
Matrix PATMAT()
{
    State& s = state();
    std::array<int, 1> ints{};
    std::array<float, 7> reals{};
    kiro::detail::DATINQ(ints, 0, reals, 7);
    const float nx = reals[4] > 0 ? std::trunc(1.0f / reals[4]) : 1.0f;
    const float ny = reals[6] > 0 ? std::trunc(1.0f / reals[6]) : 1.0f;
    const auto& win = s.t.window;
    const auto& vp = s.t.viewport;
    const float sx = nx * vp[0] / win[0];
    const float sy = ny * vp[2] / win[2];
    Matrix m = kiro::detail::kIdentity;
    m[0] = sx;
    m[5] = sy;
    m[12] = nx * (vp[1] - vp[0] / 2) - sx * (win[1] - win[0] / 2);
    m[13] = ny * (vp[3] - vp[2] / 2) - sy * (win[3] - win[2] / 2);
    return m;
}

// Where the cells of a pattern are laid in the polygon's own plane: a device
// step is taken back to the plane and measured from the reference point in
// cell sizes.
struct PlaneCells {
    Matrix to_plane{};             // user coordinates to plane coordinates
    Matrix from_steps{};           // device steps to user coordinates (depth 0)
    std::array<float, 3> depth{};  // the user-space direction of the depth
    std::array<float, 4> plane{};  // normal and distance in user coordinates
    float reference_u = 0;
    float reference_v = 0;
};

// One row of pattern cells: one value per device step from left to right.
void PATROW(int left, int right, int row, const Style& st, const PlaneCells* plane)
{
    const Pattern& p = kPatterns[st.table - 3];
    const Interiors& in = state().interiors;
    const auto value = [&](int x) {
        int column = x;
        int line = row;
        if (plane != nullptr) {
            // The middle of the step, on the polygon's plane.
            const Point a = mapped(plane->from_steps, {static_cast<float>(x) + 0.5f, static_cast<float>(row) + 0.5f, 0});
            const auto& n = plane->plane;
            const float along = n[0] * plane->depth[0] + n[1] * plane->depth[1] + n[2] * plane->depth[2];
            const float t = along != 0 ? (n[3] - (n[0] * a[0] + n[1] * a[1] + n[2] * a[2])) / along : 0;
            const Point q = mapped(plane->to_plane,
                                   {a[0] + t * plane->depth[0], a[1] + t * plane->depth[1], a[2] + t * plane->depth[2]});
            column = static_cast<int>(std::floor((q[0] - plane->reference_u) / in.cell_width));
            line = static_cast<int>(std::floor((q[1] - plane->reference_v) / in.cell_height));
        }
        const int c = ((column % p.width) + p.width) % p.width + 1;
        const int r = p.height - ((line % p.height) + p.height) % p.height;
        return cell(p, (r - 1) * p.width + c);
    };
    for (int x = left; x <= right; x += kMaxRow) {
        std::vector<std::int32_t> operands = {x, row};
        for (int k = x; k <= std::min(right, x + kMaxRow - 1); ++k)
            operands.push_back(value(k));
        kiro::INSOPS(11, 6, std::span<const std::int32_t>(operands));
    }
}

void PATTRN(const std::vector<Point>& user, const Style& st)
{
    State& s = state();
    const Interiors& in = s.interiors;
    const Slot* slot = kiro::detail::current_slot();
    const int highest = slot != nullptr ? slot->highest_pattern : 0;
    const std::uint32_t b = slot != nullptr ? slot->b : 0;
    const bool fills_polygons = (b & kiro::kCapFillsPatterns) != 0 && st.index <= highest;
    const bool fills_rows = (b & kiro::kCapFillsRows) != 0 && st.index <= highest;
    const bool mode1 = in.reference_mode == 1;
    if ((fills_polygons || fills_rows) && mode1 && st.index < 11 && !definition_sent(2, st.index))
        FILDEF(2, st.index);
    if (fills_polygons && mode1) {
        std::vector<Point> w;
        for (const Point& p : user)
            w.push_back(window_point(p));
        kiro::INSSUB(8, 11, static_cast<std::uint32_t>(st.index));
        send_outline(w);
        kiro::INSSUB(8, 11, 0);
        return;
    }
    Matrix map = PATMAT();
    if (s.t.matrix_set != 0)
        map = kiro::detail::MATMUL(map, s.t.m);
    PlaneCells plane;
    if (!mode1) {
        if (!PLNFRM(user, plane.to_plane)) {
            kiro::SIGERR(523, 0);
            return;
        }
        plane.from_steps = map;
        int status = 0;
        kiro::detail::MATINV(plane.from_steps, status);
        if (status != 0) {
            kiro::SIGERR(523, 0);
            return;
        }
        // The user-space direction that device steps do not see.
        const Point o = mapped(plane.from_steps, {0, 0, 0});
        const Point d = mapped(plane.from_steps, {0, 0, 1});
        plane.depth = {d[0] - o[0], d[1] - o[1], d[2] - o[2]};
        const auto& r = plane.to_plane;  // third row: the unit normal
        plane.plane = {r[2], r[6], r[10], r[2] * user[0][0] + r[6] * user[0][1] + r[10] * user[0][2]};
        const Point reference = mapped(plane.to_plane, {in.reference_x, in.reference_y, user[0][2]});
        plane.reference_u = reference[0];
        plane.reference_v = reference[1];
    }
    std::vector<Point> steps;
    for (const Point& p : user)
        steps.push_back(mapped(map, p));
    const bool bracket = !(fills_rows && mode1);
    if (bracket)
        kiro::INSSUB(12, 0, 1);
    float top = -INFINITY;
    float bottom = INFINITY;
    for (const Point& p : steps) {
        top = std::max(top, p[1]);
        bottom = std::min(bottom, p[1]);
    }
    bottom -= 0.1f;
    std::vector<std::array<float, 2>> cross;
    for (float y = top; y >= bottom; y -= 1.0f) {
        crossings(steps, y, cross);
        if (cross.size() % 2 != 0) {
            kiro::SIGERR(542, static_cast<int>(cross.size()));
            continue;
        }
        for (std::size_t pair = 0; pair < cross.size(); pair += 2) {
            const int left = static_cast<int>(cross[pair][0]);
            const int right = static_cast<int>(cross[pair + 1][0]);
            if (fills_rows && mode1) {
                const std::int32_t row[3] = {left, right, static_cast<std::int32_t>(y)};
                kiro::INSOPS(11, 8, std::span<const std::int32_t>(row));
            } else {
                PATROW(left, right, static_cast<int>(y), st, mode1 ? nullptr : &plane);
            }
        }
    }
    if (bracket)
        kiro::INSSUB(12, 0, 0);
}

void POLYGN(int routine, std::span<const float> x, std::span<const float> y, std::span<const float> z, int n, int style,
            int n_argument)
{
    if (!kiro::detail::entry_check(routine, 0))
        return;
    State& s = state();
    Interiors& in = s.interiors;
    const int available = static_cast<int>(std::min({x.size(), y.size(), z.empty() ? x.size() : z.size()}));
    kiro::set_argument(n_argument);
    if (!kiro::ARGCHK(n, 3, std::min(kMaxVertices, std::max(available, 3))) || n > available)
        return;
    kiro::set_argument(n_argument + 1);
    if (!kiro::ARGCHK(style, 1, in.reference_mode == 0 ? 8191 : 127))
        return;
    const Slot* slot = kiro::detail::current_slot();
    const std::uint32_t b = slot != nullptr ? slot->b : 0;
    Style st;
    st.style = style;
    st.index = style;
    if (style >= 128) {
        st.bank = (style - 128) / 128;
        st.index = style % 128 + 128;
    }
    st.table = table_index(st.index);
    st.kind = in.realisation != 0 ? in.realisation : ((b & kiro::kCapPatternedByDefault) != 0 ? 2 : 1);
    const bool interior = style >= 3;
    if (interior && in.reference_mode == 0 && st.index < 11 && !definition_sent(st.kind, st.index))
        FILDEF(st.kind, st.index);
    kiro::detail::Primitives& p = s.p;
    // A polygon collected for hidden lines on the dummy device sends what
    // goes nowhere: its instructions are left unmade, and only what they
    // leave in the kernel (the current point, the line type sent) is kept.
    const bool nowhere = kiro::detail::sends_nowhere();
    const int name = p.one_shot_name;
    if (name != 0 && !nowhere)
        kiro::INSVAL(3, static_cast<std::uint32_t>(name));
    if (interior && !nowhere)
        kiro::INSSUB(12, 1, static_cast<std::uint32_t>(st.bank * 4 + st.kind));
    bool software = interior && in.reference_mode > 0;
    int sent = interior ? st.index : style;
    if (software && st.kind == 2) {
        const std::uint32_t usable = in.reference_mode == 1
                                         ? (kCapRowCells | kiro::kCapFillsRows | kiro::kCapFillsPatterns)
                                         : (kCapRowCells | kiro::kCapFillsRows);
        if ((b & usable) == 0) {
            software = false;
            sent = 2;
        }
    }
    const int hidden = s.hidden_on;
    const int clipping = s.t.clipping;
    const bool collect = software || hidden == 1;
    s.hidden_on_saved = hidden;
    s.hidden_on = 0;
    s.t.clipping = 0;
    if (!software && !nowhere)
        kiro::INSSUB(8, 11, static_cast<std::uint32_t>(sent));

    const float current_z = s.t.current[2];
    const auto vertex = [&](int k) -> Point {
        const auto i = static_cast<std::size_t>(k);
        return {x[i], y[i], z.empty() ? current_z : z[i]};
    };
    kiro::detail::PolygonWork& work = s.polygon_work;
    std::vector<Point>& stored = work.stored;  // window coordinates
    stored.clear();
    const Point first = vertex(0);
    if (clipping == 0 && (software || !nowhere)) {
        // The outline's moves and draws go to a driver that takes runs of
        // points as one run.
        const bool runs = !software && kiro::detail::takes_point_runs();
        kiro::detail::PointRun run;
        for (int k = 0; k <= n; ++k) {
            const Point v = vertex(k == n ? 0 : k);
            if (k == 0) {
                s.t.current = v;
            }
            if (collect && k > 0)
                stored.push_back(window_point(v));
            if (!software) {
                p.work = {v[0], v[1], v[2], 1};
                p.relative = 0;
                p.line_type = k == 0 ? 0 : 1;
                if (runs)
                    kiro::detail::LINOUT(run);
                else
                    kiro::detail::LINOUT();
            }
        }
        run.send();
    } else if (clipping == 0) {
        // The outline's moves and draws as LINOUT leaves them, unclipped:
        // the current point is the first vertex again, drawn to, in solid
        // line type.
        s.t.current = first;
        if (collect)
            for (int k = 1; k <= n; ++k)
                stored.push_back(window_point(vertex(k == n ? 0 : k)));
        p.work = {first[0], first[1], first[2], 1};
        p.relative = 0;
        p.line_type = 1;
        s.t.transformed = s.t.matrix_set != 0 ? kiro::detail::VECMUL(p.work, s.t.m) : p.work;
        p.position_pending = 0;
        p.line_type_sent = 1;
    } else {
        std::vector<Point>& clipped = work.clipped;
        // Without a modelling matrix a vertex is its own homogeneous point,
        // of w 1: an outline inside the window, as most are, is clipped to
        // its vertices as they are, found without the clipping's lists.
        bool inside = s.t.matrix_set == 0;
        clipped.clear();
        for (int k = 0; k < n && inside; ++k) {
            const Point v = vertex(k);
            inside = within_planes({v[0], v[1], v[2], 1});
            clipped.push_back(v);
        }
        if (!inside) {
            std::vector<Vector>& homogeneous = work.homogeneous;
            homogeneous.clear();
            for (int k = 0; k < n; ++k) {
                const Point v = vertex(k);
                Vector h = {v[0], v[1], v[2], 1};
                if (s.t.matrix_set != 0)
                    h = kiro::detail::VECMUL(h, s.t.m);
                homogeneous.push_back(h);
            }
            POLCLP(homogeneous, work.clip_in, work.clip_out, clipped);
        }
        if (!software && !clipped.empty() && nowhere) {
            p.line_type_sent = 1;
        } else if (!software && !clipped.empty()) {
            solid_line_type();
            send_outline(clipped);
        }
        if (collect && clipped.size() <= static_cast<std::size_t>(kMaxVertices)) {
            std::swap(stored, clipped);  // clipped is made anew for each polygon
        } else if (collect) {
            stored.assign(clipped.begin(), clipped.begin() + kMaxVertices);
            kiro::SIGERR(512, kMaxVertices + 1);
        }
        s.t.current = first;
        Vector h = {first[0], first[1], first[2], 1};
        if (s.t.matrix_set != 0)
            h = kiro::detail::VECMUL(h, s.t.m);
        s.t.transformed = h;
        p.position_pending = 1;
    }
    if (hidden == 1 && stored.size() > 2) {
        std::vector<float>& xs = work.xs;
        std::vector<float>& ys = work.ys;
        std::vector<float>& zs = work.zs;
        xs.resize(stored.size());
        ys.resize(stored.size());
        zs.resize(stored.size());
        for (std::size_t k = 0; k < stored.size(); ++k) {
            xs[k] = stored[k][0];
            ys[k] = stored[k][1];
            zs[k] = stored[k][2];
        }
        kiro::detail::sink().HIDPOL(xs, ys, zs, style);
    }
    if (!software) {
        if (!nowhere)
            kiro::INSSUB(8, 11, 0);
    } else if (stored.size() >= 3) {
        // Back to user coordinates for the realisation: without a modelling
        // matrix they are the window coordinates.
        std::vector<Point>& user = s.t.matrix_set != 0 ? work.user : stored;
        bool usable = true;
        if (s.t.matrix_set != 0) {
            user = stored;
            if (!work.inverse_kept || std::memcmp(work.inverted_of.data(), s.t.m.data(), sizeof(Matrix)) != 0) {
                work.inverted_of = s.t.m;
                work.inverse = s.t.m;
                work.inverse_status = 0;
                kiro::detail::MATINV(work.inverse, work.inverse_status);
                work.inverse_kept = true;
            }
            if (work.inverse_status != 0) {
                kiro::SIGERR(503, 0);
                usable = false;
            } else {
                for (Point& v : user)
                    v = mapped(work.inverse, v);
            }
        }
        if (usable) {
            if (st.kind == 1)
                HATCH(user, st);
            else
                PATTRN(user, st);
        }
        p.position_pending = 1;
    }
    if (name != 0) {
        if (!nowhere)
            kiro::INSVAL(3, 0);
        p.one_shot_name = 0;
    }
    s.t.clipping = clipping;
    s.hidden_on = hidden;
}

}  // namespace

void kiro::POLY(std::span<const float> x, std::span<const float> y, int n, int style)
{
    POLYGN(kPOLY, x, y, {}, n, style, 3);
}

void kiro::POLY3(std::span<const float> x, std::span<const float> y, std::span<const float> z, int n, int style)
{
    POLYGN(kPOLY3, x, y, z, n, style, 4);
}

void kiro::HTCDEF(int n, float angle)
{
    if (!kiro::detail::entry_check(kHTCDEF, 1))
        return;
    set_argument(1);
    if (!ARGCHK(n, 3, 127))
        return;
    State& s = state();
    if (n <= 10) {
        s.interiors.angles[static_cast<std::size_t>(n - 3)] = angle;
        for (Slot& slot : s.slots)
            slot.hatch_sent[static_cast<std::size_t>(n - 3)] = false;
        return;
    }
    const std::int32_t operands[2] = {n, static_cast<std::int32_t>(angle * 100.0f)};
    INSOPS(11, 3, std::span<const std::int32_t>(operands));
}

void kiro::PITYP(int k)
{
    if (!kiro::detail::entry_check(kPITYP, 1))
        return;
    set_argument(1);
    if (ARGCHK(k, 0, 2))
        state().interiors.realisation = k;
}

void kiro::PISIZ(float w, float h, float spacing)
{
    if (!kiro::detail::entry_check(kPISIZ, -1))
        return;
    State& s = state();
    const float tolerance = s.t.tolerance;
    if (w > tolerance)
        s.interiors.cell_width = w;
    if (h > tolerance)
        s.interiors.cell_height = h;
    if (spacing > tolerance)
        s.interiors.spacing = spacing;
}

void kiro::PIREF(float x, float y)
{
    if (!kiro::detail::entry_check(kPIREF, -1))
        return;
    state().interiors.reference_x = x;
    state().interiors.reference_y = y;
}

void kiro::set_interior_reference(int mode) { state().interiors.reference_mode = std::clamp(mode, 0, 2); }
