/*
 * Single-precision vector and line geometry on caller-owned spans: products, lengths, planes,
 * projections and the nearest points of two lines. Nothing is kept between calls, and results go
 * back through reference arguments, return values or output spans. The larger routines build on
 * the smaller ones: PLNPTS crosses edges with VECCRS, PRJPLN uses VECDOT, PRJLIN uses VECDST, and
 * LINXLN passes through LINXLT to LINCHK. A plane is stored as its normal followed by the normal's
 * dot product with a point of the plane. Degenerate input is answered by a flag, a status or a
 * fallback value, not by an exception.
 */
#include "foundation/mathematics/qalmik.h"
#include "foundation/text/wimpel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

constexpr float kTwoPi = 6.2831855f;

// A negative count becomes 0 before the cast, which would otherwise wrap it to a huge size; the
// loops then simply do not run.
std::size_t length_of(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

float norm(std::span<const float> a, int n)
{
    float sum = 0.0f;
    for (std::size_t i = 0; i < length_of(n); ++i)
        sum += a[i] * a[i];
    return std::sqrt(sum);
}

}  // namespace

void qalmik::VECDOT(std::span<const float> a, std::span<const float> b, int n, float& result)
{
    assert(a.size() >= length_of(n) && b.size() >= length_of(n) && "VECDOT: vectors shorter than N");
    float sum = 0.0f;
    for (std::size_t i = 0; i < length_of(n); ++i)
        sum += a[i] * b[i];
    // Written only after the loop, so result may be an element of a or b.
    result = sum;
}

void qalmik::VECCRS(std::span<const float> a, std::span<const float> b, std::span<float> c)
{
    assert(a.size() >= 3 && b.size() >= 3 && c.size() >= 3 && "VECCRS: vectors shorter than 3");
    // All six inputs are copied before c is written, so c may share storage with a or b. For
    // (1,0,0) and (0,1,0) the product is (0,0,1).
    const float a1 = a[0], a2 = a[1], a3 = a[2];
    const float b1 = b[0], b2 = b[1], b3 = b[2];
    c[0] = a2 * b3 - a3 * b2;
    c[1] = a3 * b1 - a1 * b3;
    c[2] = a1 * b2 - a2 * b1;
}

float qalmik::VECDST(int n, std::span<const float> a, std::span<const float> b)
{
    assert(a.size() >= length_of(n) && b.size() >= length_of(n) && "VECDST: vectors shorter than N");
    float sum = 0.0f;
    for (std::size_t i = 0; i < length_of(n); ++i) {
        const float d = a[i] - b[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

void qalmik::VECNRM(std::span<const float> a, int n, std::span<float> b)
{
    assert(a.size() >= length_of(n) && b.size() >= length_of(n) && "VECNRM: vectors shorter than N");
    // The length is taken before b is touched, so normalising in place works. (3,4) becomes
    // (0.6,0.8); a zero vector is copied as it is, which avoids dividing by zero.
    const float length = norm(a, n);
    for (std::size_t i = 0; i < length_of(n); ++i)
        b[i] = length > 0.0f ? a[i] / length : a[i];
}

// Moves the bit pattern, not the value: 1.0f gives 1065353216, not 1. CPYITR is the exact reverse.
void qalmik::CPYRTI(float r, std::int32_t& i) { i = std::bit_cast<std::int32_t>(r); }

void qalmik::CPYITR(std::int32_t i, float& r) { r = std::bit_cast<float>(i); }

void qalmik::POLANG(std::span<const float> v, float tol, float& angle, float& length)
{
    length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    angle = 0.0f;
    // At or below the tolerance the direction means nothing, so the angle stays 0, but the
    // measured length is still handed back.
    if (length <= tol)
        return;
    angle = std::atan2(v[1], v[0]);
    // atan2 answers between -pi and pi; negative angles move up one turn. (0,-1) gives -pi/2,
    // which becomes 3pi/2, about 4.712.
    if (angle < 0.0f)
        angle += kTwoPi;
}

// Rounds x up to the next series value times a power of ten. For 130, k is 2 and the scaled value
// 1.3; the first entry not below it is 1.5, so y is 150.
void qalmik::NICNUM(float x, float& y)
{
    static constexpr std::array<float, 15> kSeries = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f, 2.5f, 3.0f, 4.0f,
                                                      5.0f, 6.0f,  7.0f, 7.5f,  8.0f, 9.0f, 10.0f};
    if (!(x >= 1.0f)) {  // also a NaN
        y = -1.0f;
        return;
    }
    // Handled apart because the logarithm of infinity cannot be converted to an int.
    if (std::isinf(x)) {
        y = x;
        return;
    }
    // The power of ten in double, so that it is exact over the float range.
    int k = static_cast<int>(std::log10(static_cast<double>(x)));
    double scaled = static_cast<double>(x) / std::pow(10.0, k);
    if (scaled > 10.0) {  // log10 rounded down across a power of ten
        ++k;
        scaled /= 10.0;
    }
    // Back to float before the search, so that a quotient differing from an entry only in the last
    // digits of a double matches that entry and not the next one.
    const float c = static_cast<float>(scaled);
    // The search stops before the last entry, so a miss returns the iterator to 10 and the
    // dereference is valid. 9.5 takes this way.
    const float v = *std::find_if(kSeries.begin(), kSeries.end() - 1, [c](float s) { return c <= s; });
    y = static_cast<float>(std::pow(10.0, k) * static_cast<double>(v));
}

// Gives the plane through p0 at right angles to the line from p0 to p1. With p0 = (1,2,3) and p1 =
// (1,2,5) it is (0,0,1,3). The normal is written before p0 is read for the last element, so plane
// must not overlap p0.
void qalmik::PLNNRM(std::span<const float> p0, std::span<const float> p1, float tol, int& flag, std::span<float> plane)
{
    const std::array<float, 3> d = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const float length = norm(d, 3);
    // A zero length never makes a plane, whatever the tolerance.
    if (length < tol || length == 0.0f) {
        flag = 0;
        std::fill_n(plane.begin(), 4, 0.0f);
        return;
    }
    flag = 1;
    for (int i = 0; i < 3; ++i)
        plane[i] = d[i] / length;
    plane[3] = plane[0] * p0[0] + plane[1] * p0[1] + plane[2] * p0[2];
}

void qalmik::PLNPTS(std::span<const float> p1, std::span<const float> p2, std::span<const float> p3, float length_tol,
                    float sine_tol, int& flag, std::span<float> plane)
{
    // The failure answer is set first and replaced only on success. As this writes plane before
    // the points are read, plane must not share storage with them.
    flag = 0;
    std::fill_n(plane.begin(), 4, 0.0f);
    std::array<std::array<float, 3>, 3> edge{};
    for (int i = 0; i < 3; ++i) {
        edge[0][i] = p3[i] - p2[i];
        edge[1][i] = p3[i] - p1[i];
        edge[2][i] = p2[i] - p1[i];
    }
    std::array<float, 3> length{};
    std::array<bool, 3> usable{};
    for (int e = 0; e < 3; ++e) {
        length[e] = norm(edge[e], 3);
        // The test against zero holds even with a zero tolerance, because try_pair divides by this
        // length.
        usable[e] = length[e] >= length_tol && length[e] > 0.0f;
    }

    // The normal of a pair is the cross product of its unit edges; its
    // length is the sine of the angle between them.
    std::array<float, 3> normal{};
    // Each try overwrites normal, so after a success it holds the product of the pair that passed.
    const auto try_pair = [&](int first, int second) {
        std::array<float, 3> u{}, v{};
        for (int i = 0; i < 3; ++i) {
            u[i] = edge[first][i] / length[first];
            v[i] = edge[second][i] / length[second];
        }
        VECCRS(u, v, normal);
        return norm(normal, 3) >= sine_tol && norm(normal, 3) > 0.0f;
    };

    bool found = false;
    // Two usable edges at a sufficient angle are enough. With all three usable, the pairs are
    // tried in turn until one passes. Every pair, taken in this order, points along (p3-p1) x
    // (p2-p1), so the choice of pair never flips the normal: (0,0,0), (1,0,0), (0,1,0) give
    // (0,0,-1).
    if (usable[0] && usable[1]) {
        found = try_pair(0, 1);
        if (!found && usable[2])
            found = try_pair(0, 2) || try_pair(1, 2);
    } else if (usable[0] && usable[2]) {
        found = try_pair(0, 2);
    } else if (usable[1] && usable[2]) {
        found = try_pair(1, 2);
    }
    if (!found)
        return;
    flag = 1;
    const float sine = norm(normal, 3);
    for (int i = 0; i < 3; ++i)
        plane[i] = normal[i] / sine;
    plane[3] = plane[0] * p1[0] + plane[1] * p1[1] + plane[2] * p1[2];
}

void qalmik::PRJLIN(std::span<const float> p, std::span<const float> a, std::span<const float> b, int n,
                    std::span<float> foot, float& distance, float& t)
{
    assert(p.size() >= length_of(n) && a.size() >= length_of(n) && b.size() >= length_of(n) &&
           foot.size() >= length_of(n) && "PRJLIN: vectors shorter than N");
    float along = 0.0f;
    float square = 0.0f;
    for (std::size_t i = 0; i < length_of(n); ++i) {
        const float direction = b[i] - a[i];
        along += (p[i] - a[i]) * direction;
        square += direction * direction;
    }
    // The position along the line, 0 at a and 1 at b, is not clamped, so the foot may lie beyond
    // either end. When a and b coincide, t is 0 and the foot is a. For p = (3,4), a = (0,0), b =
    // (6,0): t = 18/36 = 0.5, foot (3,0), distance 4.
    t = square > 0.0f ? along / square : 0.0f;
    for (std::size_t i = 0; i < length_of(n); ++i)
        foot[i] = (1.0f - t) * a[i] + t * b[i];
    // Measured from the finished foot, so foot must not share storage with p.
    distance = VECDST(n, foot, p);
}

// The normal need not have unit length, since h is divided by its square. Normal (0,0,2) with last
// element 4 and p = (0,0,5) give h = (4-10)/4 = -1.5, foot (0,0,2), distance 2 * 1.5 = 3 and side
// 1.
void qalmik::PRJPLN(std::span<const float> p, std::span<const float> plane, int n, std::span<float> foot,
                    float& distance, float& side)
{
    assert(p.size() >= length_of(n) && plane.size() >= length_of(n) + 1 && foot.size() >= length_of(n) &&
           "PRJPLN: vectors shorter than N");
    const std::span<const float> normal = plane.first(length_of(n));
    float square = 0.0f;
    float height = 0.0f;
    VECDOT(normal, normal, n, square);
    VECDOT(normal, p, n, height);
    // A zero normal names no plane: the point is its own foot.
    const float h = square > 0.0f ? (plane[length_of(n)] - height) / square : 0.0f;
    for (std::size_t i = 0; i < length_of(n); ++i)
        foot[i] = p[i] + h * normal[i];
    distance = std::sqrt(square) * std::fabs(h);
    // A positive h means the point lies against the normal. A point on the plane counts as side 1.
    side = h > 0.0f ? -1.0f : 1.0f;
}

int qalmik::LINCHK(std::span<const float> a1, std::span<const float> a2, std::span<const float> b1,
                   std::span<const float> b2, int n, float length_tol, float angle_tol, int& status)
{
    double la = 0.0, lb = 0.0, dot = 0.0;
    for (std::size_t i = 0; i < length_of(n); ++i) {
        const double da = static_cast<double>(a2[i]) - a1[i];
        const double db = static_cast<double>(b2[i]) - b1[i];
        la += da * da;
        lb += db * db;
        dot += da * db;
    }
    la = std::sqrt(la);
    lb = std::sqrt(lb);
    const bool short_a = la <= length_tol || la == 0.0;
    const bool short_b = lb <= length_tol || lb == 0.0;
    // -1 when the first line is too short, -2 the second, -3 both; otherwise 0.
    status = short_a ? (short_b ? -3 : -1) : (short_b ? -2 : 0);
    if (status != 0)
        return 0;
    // The absolute value makes opposite directions count as parallel. Rounding can push the
    // quotient just above 1, where acos would give a NaN, hence the limit.
    const double cosine = std::min(std::fabs(dot / (la * lb)), 1.0);
    return std::acos(cosine) <= angle_tol ? 1 : 0;
}

void qalmik::LINXLT(std::span<const float> a1, std::span<const float> a2, std::span<const float> b1,
                    std::span<const float> b2, int n, float length_tol, float angle_tol, float& ta, float& tb,
                    int& status)
{
    const int parallel = LINCHK(a1, a2, b1, b2, n, length_tol, angle_tol, status);
    if (status < 0) {
        // Moves LINCHK's -1 to -3 down to -2 to -4, freeing -1 for parallel lines. ta and tb are
        // left untouched on every failure.
        status -= 1;
        return;
    }
    if (parallel != 0) {
        status = -1;
        return;
    }
    double la = 0.0, lb = 0.0;
    for (std::size_t i = 0; i < length_of(n); ++i) {
        const double da = static_cast<double>(a2[i]) - a1[i];
        const double db = static_cast<double>(b2[i]) - b1[i];
        la += da * da;
        lb += db * db;
    }
    la = std::sqrt(la);
    lb = std::sqrt(lb);
    // Solves for the nearest points using unit directions and the offset w between the starts.
    // Dividing by la and lb below turns distances into fractions of each segment. (0,0)-(2,0) with
    // (1,-1)-(1,3) gives uaw = 1, ubw = -1, so ta = 0.5 and tb = 0.25.
    double c = 0.0, uaw = 0.0, ubw = 0.0;
    for (std::size_t i = 0; i < length_of(n); ++i) {
        const double ua = (static_cast<double>(a2[i]) - a1[i]) / la;
        const double ub = (static_cast<double>(b2[i]) - b1[i]) / lb;
        const double w = static_cast<double>(b1[i]) - a1[i];
        c += ua * ub;
        uaw += ua * w;
        ubw += ub * w;
    }
    // This is the squared sine of the angle. With a tiny angle tolerance, nearly parallel lines
    // can pass LINCHK and still round to 0 here.
    const double d = 1.0 - c * c;
    if (d == 0.0) {
        status = -1;
        return;
    }
    ta = static_cast<float>((uaw - c * ubw) / (la * d));
    tb = static_cast<float>((c * uaw - ubw) / (lb * d));
    status = 0;
}

void qalmik::LINXLN(std::span<const float> a1, std::span<const float> a2, std::span<const float> b1,
                    std::span<const float> b2, int n, float angle_tol, float& ta, float& tb, int& status)
{
    // With a zero length tolerance only lines whose two points coincide are refused as too short.
    LINXLT(a1, a2, b1, b2, n, 0.0f, angle_tol, ta, tb, status);
}

void qalmik::QALVRS(std::string& name, std::string& description, std::string& version, std::string& information,
                    std::string& remark, std::string& date)
{
    wimpel::give_version({"QALMIK", "HKZS Mathematical Library", "5.3-09", " ", " ", "10-FEB-2004"}, name, description,
                         version, information, remark, date);
}
