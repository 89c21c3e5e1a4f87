/*
 * Builds, combines, inverts and takes apart rotations and rigid transformations, with small
 * fixed-size helpers for the arithmetic. TRNMAP and TRNCSY derive orthonormal frames from point
 * triples and turn them into a rotation, then choose the translation that fits a known point.
 * TRNDEC reduces six rotation orders to one by turning the axes, reads the angles off and assigns
 * them back to X, Y and Z. Most results go straight into the caller's column-major storage, so the
 * order of reads and writes matters where input and output may overlap.
 */
#include "foundation/mathematics/qalmik.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;

using Vec3 = std::array<float, 3>;
using Mat3 = std::array<float, 9>;  // by columns

bool is_transformation_shape(int m, int n) { return m == 3 && (n == 3 || n == 4); }

// -1 for a shape that is no transformation, -2 for an axis outside 1..3.
int axis_status(int m, int n, int axis)
{
    if (!is_transformation_shape(m, n))
        return -1;
    return axis < 1 || axis > 3 ? -2 : 0;
}

std::size_t count(int m, int n)
{
    return m > 0 && n > 0 ? static_cast<std::size_t>(m) * static_cast<std::size_t>(n) : 0;
}

float element(std::span<const float> a, int i, int j)  // of a 3-row matrix, from 1
{
    return a[static_cast<std::size_t>((i - 1) + 3 * (j - 1))];
}

Vec3 point(std::span<const float> points, int k)  // the k-th of packed 3-vectors, from 1
{
    const std::size_t base = 3 * static_cast<std::size_t>(k - 1);
    return {points[base], points[base + 1], points[base + 2]};
}

Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

float length(const Vec3& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

Vec3 cross(const Vec3& a, const Vec3& b)
{
    Vec3 c{};
    qalmik::VECCRS(a, b, c);
    return c;
}

Vec3 scaled(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

Vec3 rotate(std::span<const float> r, const Vec3& x)  // R x with R the first 9 reals
{
    Vec3 y{};
    for (int i = 1; i <= 3; ++i)
        y[i - 1] = element(r, i, 1) * x[0] + element(r, i, 2) * x[1] + element(r, i, 3) * x[2];
    return y;
}

Mat3 product(const Mat3& a, const Mat3& b)
{
    Mat3 c{};
    qalmik::MXMULT(a, b, c, 3, 3, 3);
    return c;
}

Mat3 rotation_about(int axis, float degrees)
{
    Mat3 r{};
    int status = 0;
    qalmik::ROTGAX(r, 3, 3, axis, degrees, status);
    return r;
}

// The orthonormal frame [a/|a|, d/|d|, c/|c|] of three points, c = a x b and
// d = c x a with a = P2 - P1, b = P3 - P1; false when the points are
// (nearly) coincident or collinear.
bool frame_of(std::span<const float> points, float tol, Mat3& frame)
{
    const Vec3 p1 = point(points, 1);
    const Vec3 a = minus(point(points, 2), p1);
    const Vec3 b = minus(point(points, 3), p1);
    const Vec3 c = cross(a, b);
    const float la = length(a);
    const float lb = length(b);
    // The tests for 0 keep the divisions below defined when tol is 0.
    if (la < tol || lb < tol || la == 0.0f || lb == 0.0f)
        return false;
    const float lc = length(c);
    // |c| is |a| |b| times the sine between them, so this asks whether the end of the longer edge
    // lies less than tol from the line of the shorter. With lengths 10 and 2 and tol 0.01 the
    // limit is 0.02, a sine of 0.001.
    if (lc < la * lb * tol / std::max(la, lb) || lc == 0.0f)
        return false;
    const Vec3 d = cross(c, a);
    const float ld = length(d);
    for (int i = 0; i < 3; ++i) {
        frame[static_cast<std::size_t>(i)] = a[static_cast<std::size_t>(i)] / la;
        frame[static_cast<std::size_t>(3 + i)] = d[static_cast<std::size_t>(i)] / ld;
        frame[static_cast<std::size_t>(6 + i)] = c[static_cast<std::size_t>(i)] / lc;
    }
    return true;
}

// The angle (degrees) whose sine is s and whose cosine has the sign of g.
float angle_from(float s, float g)
{
    s = std::clamp(s, -1.0f, 1.0f);
    const float base = std::asin(s) * kRadiansToDegrees;
    if (g >= 0.0f)
        return base;
    // asin covers only -90 to 90, so a negative cosine mirrors the angle: a sine of 0.5 gives 180
    // - 30 = 150, and -0.5 gives -180 + 30 = -150.
    return (s < 0.0f ? -180.0f : 180.0f) - base;
}

}  // namespace

void qalmik::TRNCMB(std::span<const float> t1, std::span<const float> t2, std::span<float> t)
{
    assert(t1.size() >= 12 && t2.size() >= 12 && t.size() >= 12 && "TRNCMB: T-MATRIX of fewer than 12 reals");
    // The copies let t be the same storage as t1 or t2.
    std::array<float, 12> a{}, b{};
    std::copy_n(t1.begin(), 12, a.begin());
    std::copy_n(t2.begin(), 12, b.begin());
    MXMULT(std::span<const float>(a).first(9), std::span<const float>(b).first(9), t.first(9), 3, 3, 3);
    // x goes to R1 (R2 x + t2) + t1, so t2 is turned before t1 is added: with R1 a quarter turn
    // about z, t1 = (1, 0, 0) and t2 = (2, 0, 0), the translation is (1, 2, 0).
    const Vec3 moved = rotate(a, {b[9], b[10], b[11]});
    for (std::size_t i = 0; i < 3; ++i)
        t[9 + i] = moved[i] + a[9 + i];
}

// The inverse of a rotation is its transpose R', so y = R x + t gives x = R' y - R' t; this fails
// for a scaled or skewed R. q must not be t, which is still read while q is written.
void qalmik::TRNINV(std::span<const float> t, std::span<float> q)
{
    assert(t.size() >= 12 && q.size() >= 12 && "TRNINV: T-MATRIX of fewer than 12 reals");
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            q[static_cast<std::size_t>((i - 1) + 3 * (j - 1))] = element(t, j, i);
    const Vec3 moved = rotate(q, {t[9], t[10], t[11]});
    for (std::size_t i = 0; i < 3; ++i)
        q[9 + i] = -moved[i];
}

void qalmik::REFLCT(std::span<float> a, int m, int n, int axis, int& status)
{
    status = axis_status(m, n, axis);
    if (status != 0)
        return;
    UNITMX(a, m, n);
    a[static_cast<std::size_t>((axis - 1) * 4)] = -1.0f;
}

void qalmik::ROTGAX(std::span<float> a, int m, int n, int axis, float angle, int& status)
{
    assert(a.size() >= count(m, n) && "ROTGAX: matrix smaller than M x N");
    // Cleared before the checks, so a refused axis leaves zeros; column 4 of a 3 x 4 matrix stays
    // zero.
    std::fill_n(a.begin(), count(m, n), 0.0f);
    status = axis_status(m, n, axis);
    if (status != 0)
        return;
    const float radians = angle * kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    // The two axes other than the rotation axis, in right-handed order.
    const int u = axis % 3 + 1;
    const int v = u % 3 + 1;
    // For axis 2, u is 3 and v is 1: the sine goes to (1, 3), its negative to (3, 1), and a
    // positive angle turns z towards x.
    const auto set = [&](int i, int j, float value) { a[static_cast<std::size_t>((i - 1) + 3 * (j - 1))] = value; };
    set(axis, axis, 1.0f);
    set(u, u, c);
    set(u, v, -s);
    set(v, u, s);
    set(v, v, c);
}

void qalmik::ROTAAX(std::span<float> a, int m, int n, std::span<const float> p, std::span<const float> q, float tol,
                    float angle, int& status)
{
    status = 0;
    UNITMX(a, m, n);
    if (!is_transformation_shape(m, n)) {
        status = -1;
        return;
    }
    const Vec3 from = {p[0], p[1], p[2]};
    const Vec3 d = minus({q[0], q[1], q[2]}, from);
    const float ld = length(d);
    if (ld < tol || ld == 0.0f) {
        status = -2;
        return;
    }
    const Vec3 u = scaled(d, 1.0f / ld);
    const float radians = angle * kDegreesToRadians;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const Mat3 w = {0.0f, u[2], -u[1], -u[2], 0.0f, u[0], u[1], -u[0], 0.0f};  // by columns
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const float delta = i == j ? 1.0f : 0.0f;
            const std::size_t k = static_cast<std::size_t>((i - 1) + 3 * (j - 1));
            // The sum equals c on the diagonal plus (1 - c) u u' plus s W. For 90 degrees about z,
            // (1, 1) is 1 + 1 * (0 - 1) = 0, (3, 3) stays 1 and (2, 1) becomes s = 1.
            a[k] = delta +
                   (delta - u[static_cast<std::size_t>(i - 1)] * u[static_cast<std::size_t>(j - 1)]) * (c - 1.0f) +
                   s * w[k];
        }
    }
    if (n == 4) {
        // Points on the axis must stay put, hence t = p - R p.
        const Vec3 moved = rotate(a, from);
        for (std::size_t i = 0; i < 3; ++i)
            a[9 + i] = from[i] - moved[i];
    }
}

void qalmik::TRNMAP(std::span<float> a, int m, int n, std::span<const float> p, std::span<const float> q, float tol,
                    int& status)
{
    status = 0;
    if (!is_transformation_shape(m, n)) {
        status = -1;
        return;
    }
    Mat3 source{}, target{};
    const bool source_ok = frame_of(p, tol, source);
    const bool target_ok = frame_of(q, tol, target);
    if (!source_ok || !target_ok) {
        status = !source_ok && !target_ok ? -4 : (!source_ok ? -2 : -3);
        return;
    }
    // The transpose takes P's frame to the coordinate axes, and target takes these to Q's frame.
    // Both frames are right-handed, so the product is a rotation without a reflection.
    MXTRSP(source, 3);
    const Mat3 r = product(target, source);
    std::copy(r.begin(), r.end(), a.begin());
    if (n == 4) {
        const Vec3 moved = rotate(r, point(p, 1));
        const Vec3 q1 = point(q, 1);
        for (std::size_t i = 0; i < 3; ++i)
            a[9 + i] = q1[i] - moved[i];
    }
    // Congruence check: the triples must match within the tolerance.
    for (int k = 1; k <= 3; ++k) {
        Vec3 image = rotate(r, point(p, k));
        // Without a translation column the rotation alone must carry P onto Q, so a triple merely
        // shifted by more than tol gives -6. On -5 or -6 the computed matrix stays in a.
        if (n == 4)
            for (std::size_t i = 0; i < 3; ++i)
                image[i] += a[9 + i];
        if (length(minus(image, point(q, k))) > tol) {
            status = n == 4 ? -5 : -6;
            return;
        }
    }
}

void qalmik::TRNCSY(std::span<const float> origin, std::span<const float> x_point, std::span<const float> y_point,
                    float tol, std::span<float> t, int& status)
{
    status = -1;
    const Vec3 o = {origin[0], origin[1], origin[2]};
    Vec3 x = minus({x_point[0], x_point[1], x_point[2]}, o);
    Vec3 y = minus({y_point[0], y_point[1], y_point[2]}, o);
    const float lx = length(x);
    const float ly = length(y);
    if (lx <= tol || ly <= tol || lx == 0.0f || ly == 0.0f)
        return;
    x = scaled(x, 1.0f / lx);
    y = scaled(y, 1.0f / ly);
    Vec3 z = cross(x, y);
    const float lz = length(z);
    // x and y have length 1 here, so lz is the sine of the angle between them and tol bounds a
    // sine, not a length.
    if (lz <= tol || lz == 0.0f)
        return;  // the three points are collinear
    z = scaled(z, 1.0f / lz);
    // y_point only picks the side of the x axis: with origin (1, 0, 0), x point (3, 0, 0) and y
    // point (2, 5, 0) the y axis is (0, 1, 0), and the y point gets the local position (1, 5, 0).
    y = cross(z, x);
    // R has the local axes as its rows.
    for (std::size_t j = 0; j < 3; ++j) {
        t[3 * j] = x[j];
        t[3 * j + 1] = y[j];
        t[3 * j + 2] = z[j];
    }
    const Vec3 moved = rotate(t, o);
    for (std::size_t i = 0; i < 3; ++i)
        t[9 + i] = -moved[i];
    status = 0;
}

void qalmik::TRNDEC(std::span<const float> t, int m, int n, int order, float tol, float angle_tol, int& reflection,
                    float& angle_x, float& angle_y, float& angle_z, float& determinant, int& status)
{
    status = 0;
    reflection = 0;
    const Mat3 plus_x = rotation_about(1, 90.0f), minus_x = rotation_about(1, -90.0f);
    const Mat3 plus_y = rotation_about(2, 90.0f), minus_y = rotation_about(2, -90.0f);
    const Mat3 plus_z = rotation_about(3, 90.0f), minus_z = rotation_about(3, -90.0f);
    Mat3 flip{};
    int built = 0;
    REFLCT(flip, 3, 3, 3, built);
    if (built != 0) {
        status = -2;
        return;
    }
    if (!is_transformation_shape(m, n)) {
        status = -1;
        return;
    }
    Mat3 r{};
    std::copy_n(t.begin(), 9, r.begin());
    int orthonormal = 0;
    MXORTH(r, 3, tol, orthonormal);
    if (orthonormal == 0) {
        status = -3;
        return;
    }
    Mat3 work{};
    std::array<int, 3> pivot{};
    MXDETM(r, 3, work, pivot, determinant);
    Mat3 w = r;
    if (determinant < 0.0f) {
        reflection = 1;
        // Negating column 3 leaves a proper rotation W. The flip is its own inverse, so R = W
        // flip: z is mirrored first, then the angles apply.
        w = product(r, flip);
    }
    // Bring W into the frame in which the order of rotations reads X, Y, Z.
    Mat3 wp{};
    // Orders 1 to 6 apply the rotations as X Y Z, Z X Y, Y Z X, X Z Y, Y X Z and Z Y X, first to
    // last. Cases 2 to 6 form C W C' with quarter turns C, which makes the first rotation one
    // about X, the second about Y and the third about Z.
    switch (order) {
    case 1:
        wp = w;
        break;
    case 2:
        wp = product(product(product(product(plus_y, plus_z), w), minus_z), minus_y);
        break;
    case 3:
        wp = product(product(product(product(minus_z, minus_y), w), plus_y), plus_z);
        break;
    case 4:
        wp = product(product(minus_x, w), plus_x);
        break;
    case 5:
        wp = product(product(minus_z, w), plus_z);
        break;
    case 6:
        wp = product(product(plus_y, w), minus_y);
        break;
    default:
        status = -4;
        return;
    }
    // W' = Rz(theta3) Ry(theta2) Rx(theta1).
    const float u = std::clamp(-element(wp, 3, 1), -1.0f, 1.0f);
    const float cos_beta = std::sqrt(1.0f - u * u);
    const float theta2 = std::asin(u) * kRadiansToDegrees;
    float theta1 = 0.0f;
    float theta3 = 0.0f;
    // Near 90 degrees the cosine is about the distance from 90 in radians, so angle_tol tells how
    // close theta2 may come: with 0.1, the other branch is taken from about 89.9 on.
    if (cos_beta > angle_tol * kDegreesToRadians) {
        theta1 = angle_from(element(wp, 3, 2) / cos_beta, element(wp, 3, 3));
        theta3 = angle_from(element(wp, 2, 1) / cos_beta, element(wp, 1, 1));
    } else {
        // Gimbal position: only theta1 + theta3 (or their difference) is
        // determined; theta3 is taken as 0. u is +-1 here unless the angle
        // tolerance is absurdly large; a zero u gives a zero sine.
        theta1 = angle_from(u != 0.0f ? element(wp, 1, 2) / u : 0.0f, element(wp, 2, 2));
    }
    // Undoes the change of axes. An axis that was turned backwards gives a minus: in order 4 the
    // third axis falls on -Y, so angle_y is -theta3.
    switch (order) {
    case 1:
        angle_x = theta1;
        angle_y = theta2;
        angle_z = theta3;
        break;
    case 2:
        angle_x = theta2;
        angle_y = theta3;
        angle_z = theta1;
        break;
    case 3:
        angle_x = theta3;
        angle_y = theta1;
        angle_z = theta2;
        break;
    case 4:
        angle_x = theta1;
        angle_y = -theta3;
        angle_z = theta2;
        break;
    case 5:
        angle_x = -theta2;
        angle_y = theta1;
        angle_z = theta3;
        break;
    default:
        angle_x = -theta3;
        angle_y = theta2;
        angle_z = theta1;
        break;
    }
}
