// Window, viewport, the modelling matrix with its stack, coordinate
// conversions and clipping. Arithmetic is in single precision, in the order
// the routines are described, so coordinates sent to devices agree exactly.

#include "graphics/kernel/kiro.h"
#include "graphics/kernel/state.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

using kiro::detail::Matrix;
using kiro::detail::State;
using kiro::detail::state;
using kiro::detail::Transformation;
using kiro::detail::divided;
using kiro::detail::Vector;

constexpr float kSmallest = 1e-6f;  // narrowest window or viewport; nearest w in front of the eye
// The number of matrices BGNTRN can save before it raises error 162.
constexpr std::size_t kStackDepth = 10;

// Matrices are stored by columns: row 1 of column 3 is element 4 * 3 + 1 = 13. The translation is
// therefore in elements 12 to 14.
float& at(Matrix& m, int row, int column) { return m[static_cast<std::size_t>(4 * column + row)]; }
float at(const Matrix& m, int row, int column) { return m[static_cast<std::size_t>(4 * column + row)]; }

// Sets one axis (0 x, 1 y) from two limits; false (error 152 naming the
// axis's first argument) when it is narrower than the smallest width.
bool set_axis(std::array<float, 6>* limits, std::array<float, 6>& centred, int axis, float first, float second)
{
    const float width = second - first;
    // Written as a negated comparison so that a NaN is refused too, along with limits given in
    // reverse order.
    if (!(width >= kSmallest)) {
        const int position = 2 * axis + 1;
        kiro::set_argument(position);
        kiro::SIGERR(152, position);
        return false;
    }
    // The viewport passes no limits; its edges are worked out from centre and width when needed.
    if (limits != nullptr) {
        (*limits)[static_cast<std::size_t>(2 * axis)] = first;
        (*limits)[static_cast<std::size_t>(2 * axis + 1)] = second;
    }
    // Each axis is held as width then centre: limits 2 and 6 give 4 and 4.
    centred[static_cast<std::size_t>(2 * axis)] = width;
    centred[static_cast<std::size_t>(2 * axis + 1)] = first + width / 2;
    return true;
}

}  // namespace

// Everything in the transformation goes back to its initial value, including the saved matrices
// and the kept inverse.
void kiro::detail::reset_transformation() { state().t = Transformation{}; }

namespace {

// The same six values, to the bit: a driver must see every change.
bool same_frame(const std::array<float, 6>& a, const std::array<float, 6>& b)
{
    // Comparing bytes treats 0 and -0 as different, where a comparison of floats would call them
    // equal and skip the send.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Sends the window (sub-code 11) or the viewport (9) held in `frame` to the
// current device; a device that keeps them gets them only when they changed
// since they were last sent, where only_changed says so.
void send_frame(int sub_code, const std::array<float, 6>& frame, bool only_changed,
                std::array<float, 6> kiro::detail::Slot::*sent, bool kiro::detail::Slot::*known)
{
    // A free slot keeps nothing: its capability words are clear.
    kiro::detail::State& s = state();
    // Slots are numbered from 1, and 0 or less means there is no current one. The pointer also
    // serves below to tell whether the same slot is still current after the send.
    kiro::detail::Slot* slot = s.slot > 0 ? &s.slots[static_cast<std::size_t>(s.slot - 1)] : nullptr;
    if (slot == nullptr || (slot->a & kiro::kCapKeepsFrame) == 0) {
        kiro::INSOPS(4, sub_code, std::span<const float>(frame));
        return;
    }
    // The known flag is tested first, because the stored frame means nothing until one has been
    // recorded.
    if (only_changed && slot->*known && same_frame(slot->*sent, frame))
        return;
    kiro::INSOPS(4, sub_code, std::span<const float>(frame));
    // The send made the kernel forget what the device holds; the error hook
    // of a failed send may have made another device current.
    if (kiro::detail::current_slot() == slot) {
        // This must follow the send; recorded earlier, the note would be lost when the send clears
        // it.
        slot->*sent = frame;
        slot->*known = true;
    }
}

}  // namespace

void kiro::detail::send_window(bool only_changed)
{
    send_frame(11, state().t.window, only_changed, &Slot::window_sent, &Slot::window_known);
}

void kiro::detail::send_viewport(bool only_changed)
{
    send_frame(9, state().t.viewport, only_changed, &Slot::viewport_sent, &Slot::viewport_known);
}

void kiro::WINDW(std::span<const float, 4> w)
{
    if (!kiro::detail::entry_check(kWINDW, -1))
        return;
    State& s = state();
    Transformation& t = s.t;
    // A value of 2 switches off the z tests and the eye-plane handling in OUTCOD, PNTCOD and
    // CLPSEG.
    t.window_dimension = 2;
    if (!set_axis(&t.limits, t.window, 0, w[0], w[1]) || !set_axis(&t.limits, t.window, 1, w[2], w[3]))
        return;
    t.tolerance = t.window[0] * 1e-6f;
    if (!s.p.char_size_set) {
        // Unless a character size has been set, it follows the window: 1/80 of its width and 1/40
        // of its height. A window 100 wide and 50 high gives 1.25 for both.
        s.p.char_width = std::fabs(t.limits[1] - t.limits[0]) * 0.0125f;
        s.p.char_height = std::fabs(t.limits[3] - t.limits[2]) * 0.025f;
    }
    if (s.open_segment != 0) {
        // With a segment open the new window is sent at once, even if the device already holds the
        // same values.
        detail::send_window(false);
        if (s.hidden_on == 1)
            detail::sink().HIDSCL();
    }
}

void kiro::VPORT(std::span<const float, 4> v)
{
    if (!kiro::detail::entry_check(kVPORT, 3))
        return;
    Transformation& t = state().t;
    if (!set_axis(nullptr, t.viewport, 0, v[0], v[1]) || !set_axis(nullptr, t.viewport, 1, v[2], v[3]))
        return;
    // Nothing is sent to the device here; the viewport is just stored for send_viewport and the
    // conversions.
    t.viewport_set = 2;
}

void kiro::CLICTL(int on)
{
    if (!kiro::detail::entry_check(kCLICTL, -1))
        return;
    set_argument(1);
    if (!ARGCHK(on, 0, 1))
        return;
    // Only the flag is stored. The clipping routines at the end do not read it, so deciding
    // whether to clip is up to their callers.
    state().t.clipping = on;
}

void kiro::DATWIN(std::span<float, 6> w)
{
    if (!kiro::detail::entry_check(kDATWIN, -1))
        return;
    std::copy(state().t.limits.begin(), state().t.limits.end(), w.begin());
}

void kiro::IDEN()
{
    if (!kiro::detail::entry_check(kIDEN, -1))
        return;
    Transformation& t = state().t;
    t.m = detail::kIdentity;
    // Zero marks the matrix as identity, which lets USRWIN and PNTCOD skip the multiplication and
    // MATCMP store the next matrix directly. The inverse kept for WINUSR is not touched.
    t.matrix_set = 0;
}

void kiro::SAVTRN(std::span<float, 16> m)
{
    if (!kiro::detail::entry_check(kSAVTRN, -1))
        return;
    std::copy(state().t.m.begin(), state().t.m.end(), m.begin());
}

void kiro::BGNTRN()
{
    if (!kiro::detail::entry_check(kBGNTRN, -1))
        return;
    Transformation& t = state().t;
    if (t.stack.size() >= kStackDepth) {
        SIGERR(162, static_cast<int>(t.stack.size()));
        return;
    }
    t.stack.push_back({t.m, t.matrix_set});
    // The multiplication order is saved as one bit per level, newest lowest. Saving order 1 and
    // then 0 turns 0 into 1 and then into 2, and ENDTRN takes back 0 and then 1.
    t.order_bits = 2 * t.order_bits + t.order;
}

void kiro::ENDTRN()
{
    if (!kiro::detail::entry_check(kENDTRN, -1))
        return;
    Transformation& t = state().t;
    if (t.stack.empty()) {
        SIGERR(162, 0);
        return;
    }
    // The matrix and its set flag return together, since a flag from another level would make the
    // matrix be skipped or replaced wrongly.
    t.m = t.stack.back().m;
    t.matrix_set = t.stack.back().matrix_set;
    t.stack.pop_back();
    t.order = t.order_bits & 1;
    t.order_bits >>= 1;
}

void kiro::USRWIN(float x, float y, float z, float& xw, float& yw, float& zw)
{
    if (!kiro::detail::entry_check(kUSRWIN, -1))
        return;
    const Transformation& t = state().t;
    Vector v = {x, y, z, 1};
    if (t.matrix_set != 0)
        v = detail::VECMUL(v, t.m);
    // The division by the fourth component applies perspective; without a matrix that component is
    // 1 and the point comes back unchanged.
    xw = v[0] / v[3];
    yw = v[1] / v[3];
    zw = v[2] / v[3];
}

void kiro::WINUSR(int mode, float x, float y, float z, float& xu, float& yu, float& zu)
{
    if (!kiro::detail::entry_check(kWINUSR, -1))
        return;
    set_argument(1);
    if (!ARGCHK(mode, 0, 1))
        return;
    Transformation& t = state().t;
    // Mode 0 uses the inverse kept from the last inversion; before any, the
    // inverse is computed now.
    if (mode == 1 || !t.inverse_valid) {
        // MATINV works in place and spoils its input when it fails, so it gets a copy. On failure
        // the current matrix, the kept inverse and the caller's outputs all stay as they were.
        Matrix inverse = t.m;
        int status = 0;
        detail::MATINV(inverse, status);
        if (status != 0) {
            SIGERR(503, status);
            return;
        }
        t.inverse = inverse;
        t.inverse_valid = true;
    }
    // The matrix routines here do not refresh the kept inverse, so after a change of matrix a
    // caller needs mode 1 to have it taken into account.
    const Vector v = detail::VECMUL({x, y, z, 1}, t.inverse);
    xu = v[0] / v[3];
    yu = v[1] / v[3];
    zu = v[2] / v[3];
}

void kiro::WINNDC(float x, float y, float z, float& xn, float& yn, float& zn)
{
    if (!kiro::detail::entry_check(kWINNDC, -1))
        return;
    const Transformation& t = state().t;
    const float in[3] = {x, y, z};
    float* out[3] = {&xn, &yn, &zn};
    for (int a = 0; a < 3; ++a) {
        // The point's fraction of the window is laid over the viewport, whose lower edge is centre
        // minus half the width. With window 0 to 10 and viewport -1 to 1, 2.5 gives 0.25 * 2 - 1 =
        // -0.5.
        const auto i = static_cast<std::size_t>(2 * a);
        *out[a] = (in[a] - t.limits[i]) / t.window[i] * t.viewport[i] + (t.viewport[i + 1] - t.viewport[i] / 2);
    }
}

void kiro::NDCWIN(float xn, float yn, float zn, float& x, float& y, float& z)
{
    if (!kiro::detail::entry_check(kNDCWIN, -1))
        return;
    const Transformation& t = state().t;
    const float in[3] = {xn, yn, zn};
    float* out[3] = {&x, &y, &z};
    for (int a = 0; a < 3; ++a) {
        // The steps of WINNDC are undone in reverse: with the same window and viewport, -0.5 gives
        // (-0.5 + 1) * 10 / 2 + 0 = 2.5.
        const auto i = static_cast<std::size_t>(2 * a);
        *out[a] = (in[a] - (t.viewport[i + 1] - t.viewport[i] / 2)) * t.window[i] / t.viewport[i] + t.limits[i];
    }
}

// --- Matrices ---------------------------------------------------------------------

Matrix kiro::detail::MATMUL(const Matrix& a, const Matrix& b)
{
    // The product is built in its own matrix, since entries of both operands are needed until the
    // last element is done.
    Matrix c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += at(a, i, k) * at(b, k, j);
            at(c, i, j) = sum;
        }
    return c;
}

Vector kiro::detail::VECMUL(const Vector& v, const Matrix& m)
{
    // The vector is a column to the right of the matrix. A fourth component of 0 leaves the
    // translation out, which PNTCOD uses for differences.
    Vector r{};
    for (int i = 0; i < 4; ++i) {
        float sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += at(m, i, k) * v[static_cast<std::size_t>(k)];
        r[static_cast<std::size_t>(i)] = sum;
    }
    return r;
}

void kiro::detail::MATCMP(const Matrix& local)
{
    Transformation& t = state().t;
    if (t.matrix_set == 0) {
        t.m = local;
        t.matrix_set = 1;
    } else {
        // Since vectors stand on the right, order 0 applies the new matrix after the current one,
        // and order 1 applies it before.
        t.m = t.order == 0 ? MATMUL(local, t.m) : MATMUL(t.m, local);
    }
}

void kiro::detail::MATINV(Matrix& a, int& status)
{
    // Failure is assumed until the end, so each early return below reports a singular matrix.
    status = -1;
    // Scale: each column by its largest element, then each row whose largest
    // element is below 1 by that element. A zero row or column is singular
    // at once; dividing by it would hide that behind NaNs.
    std::array<float, 4> column_factor{};
    std::array<float, 4> row_factor{};
    for (int j = 0; j < 4; ++j) {
        float largest = 0;
        for (int i = 0; i < 4; ++i)
            largest = std::fmax(largest, std::fabs(at(a, i, j)));
        if (!(largest > 0))
            return;
        column_factor[static_cast<std::size_t>(j)] = largest;
        for (int i = 0; i < 4; ++i)
            at(a, i, j) /= largest;
    }
    for (int i = 0; i < 4; ++i) {
        float largest = 0;
        for (int j = 0; j < 4; ++j)
            largest = std::fmax(largest, std::fabs(at(a, i, j)));
        if (!(largest > 0))
            return;
        if (largest >= 1.0f)
            largest = 1.0f;
        // The factors are kept because the inverse has to be scaled back by them at the end.
        row_factor[static_cast<std::size_t>(i)] = largest;
        for (int j = 0; j < 4; ++j)
            at(a, i, j) /= largest;
    }

    // Gauss-Jordan elimination with full pivoting, in place.
    std::array<int, 4> pivoted{};
    std::array<int, 4> row_of{};
    std::array<int, 4> column_of{};
    for (int step = 0; step < 4; ++step) {
        float big = 0;
        int row = -1;
        int column = -1;
        for (int j = 0; j < 4; ++j) {
            if (pivoted[static_cast<std::size_t>(j)] == 1)
                continue;
            for (int k = 0; k < 4; ++k) {
                if (pivoted[static_cast<std::size_t>(k)] == 0) {
                    // The comparison admits zeros, so a position is chosen even when the remaining
                    // elements are all 0; the pivot test below then rejects it. NaNs never compare
                    // true and leave row at -1.
                    if (std::fabs(at(a, j, k)) >= big) {
                        big = std::fabs(at(a, j, k));
                        row = j;
                        column = k;
                    }
                } else if (pivoted[static_cast<std::size_t>(k)] > 1) {
                    return;  // a pivot position chosen twice
                }
            }
        }
        if (row < 0)
            return;
        ++pivoted[static_cast<std::size_t>(column)];
        // Exchanging the rows brings the pivot onto the diagonal. The pair is recorded so that the
        // exchange can be undone in the result.
        if (row != column)
            for (int l = 0; l < 4; ++l)
                std::swap(at(a, row, l), at(a, column, l));
        row_of[static_cast<std::size_t>(step)] = row;
        column_of[static_cast<std::size_t>(step)] = column;
        const float pivot = at(a, column, column);
        // The threshold is applied to the scaled matrix, so the units of the original columns do
        // not decide whether it counts as singular.
        if (!(std::fabs(pivot) > kSmallest))
            return;
        const float inverse = 1.0f / pivot;
        // The pivot's place is reused for the inverse: set to 1 before the row is scaled, it ends
        // up as 1 / pivot.
        at(a, column, column) = 1.0f;
        for (int l = 0; l < 4; ++l)
            at(a, column, l) *= inverse;
        for (int other = 0; other < 4; ++other) {
            if (other == column)
                continue;
            const float factor = at(a, other, column);
            // Cleared for the same reason: after the subtraction this place holds the inverse's
            // element, not a remainder of the original.
            at(a, other, column) = 0;
            for (int l = 0; l < 4; ++l)
                at(a, other, l) -= at(a, column, l) * factor;
        }
    }
    // Row exchanges in the original become column exchanges in the inverse, and they are undone in
    // the opposite order to the one they were made in.
    for (int l = 3; l >= 0; --l) {
        const int r = row_of[static_cast<std::size_t>(l)];
        const int c = column_of[static_cast<std::size_t>(l)];
        if (r != c)
            for (int k = 0; k < 4; ++k)
                std::swap(at(a, k, r), at(a, k, c));
    }
    // Undo the scaling.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            at(a, i, j) = at(a, i, j) / column_factor[static_cast<std::size_t>(i)] /
                          row_factor[static_cast<std::size_t>(j)];
    // The factors change places in the inverse: rows are divided by the column factors and columns
    // by the row factors. A diagonal of 2, 4, 1, 1 scales to the identity and comes back as 0.5,
    // 0.25, 1, 1.
    status = 0;
}

// --- Clipping ------------------------------------------------------------------------

int kiro::detail::OUTCOD(const std::array<float, 3>& p)
{
    const Transformation& t = state().t;
    // One bit is set for each side the point lies beyond, and a point on a limit counts as inside.
    // With limits 0 to 10 on both axes, (12, -1) gives 2 + 4 = 6.
    int code = p[0] > t.limits[1] ? 2 : (p[0] < t.limits[0] ? 1 : 0);
    if (p[1] < t.limits[2])
        code += 4;
    if (p[1] > t.limits[3])
        code += 8;
    if (t.window_dimension != 2) {
        if (p[2] < t.limits[4])
            code += 16;
        if (p[2] > t.limits[5])
            code += 32;
    }
    return code;
}

int kiro::detail::PNTCOD(const std::array<float, 3>& p)
{
    const Transformation& t = state().t;
    // Just the difference from the current point is transformed, then added to the current point's
    // own transformed value. This holds only while t.transformed belongs to t.current under the
    // same matrix.
    Vector d = {p[0] - t.current[0], p[1] - t.current[1], p[2] - t.current[2], 0};
    if (t.matrix_set != 0)
        d = VECMUL(d, t.m);
    for (std::size_t k = 0; k < 4; ++k)
        d[k] += t.transformed[k];
    // A point at or behind the eye cannot be divided, so it gets all six bits and counts as beyond
    // every side.
    if (t.window_dimension != 2 && d[3] < kSmallest)
        return 63;
    return OUTCOD(divided(d));
}

int kiro::detail::BOXCOD(std::span<const std::array<float, 3>> points)
{
    bool outside = false;
    int common = 63;
    for (const std::array<float, 3>& p : points) {
        const int code = PNTCOD(p);
        if (code != 0)
            outside = true;
        // What remains in common are the sides that every point so far lies beyond: codes 2 and 6
        // leave 2, codes 2 and 1 leave 0.
        common &= code;
        // Later points cannot bring back a cleared bit, so the answer 1, a possible crossing, is
        // already settled.
        if (outside && common == 0)
            return 1;
    }
    // 4 means that all points lie beyond one shared side, 0 that all are inside; an empty list
    // also gives 0.
    return outside ? 4 : 0;
}

void kiro::detail::CLPPNT(std::array<float, 3>& p, const std::array<float, 3>& q, int code)
{
    int boundary = 0;  // 1 x min, 2 x max, 3 y min, 4 y max, 5 z min, 6 z max
    // The highest bit is taken first, so z sides are handled before y and y before x. Code 6 picks
    // boundary 3, the lower y limit.
    for (int bit = 5; bit >= 0; --bit)
        if ((code >> bit) & 1) {
            boundary = bit + 1;
            break;
        }
    if (boundary == 0)
        return;
    const int axis = (boundary - 1) / 2;
    // Boundaries are numbered in the order of the limits, so boundary 3 reads limits[2].
    const float value = state().t.limits[static_cast<std::size_t>(boundary - 1)];
    const auto a = static_cast<std::size_t>(axis);
    // This is the share of the way from p to q at which the side is met: from 12 to 2 with a limit
    // of 10 it is 0.2. The two ends must differ on this axis.
    const float f = (p[a] - value) / (p[a] - q[a]);
    // The limit is assigned rather than computed, so rounding cannot leave the point beyond the
    // side it was just moved to.
    p[a] = value;
    for (std::size_t c = 0; c < 3; ++c)
        if (c != a)
            p[c] = p[c] + (q[c] - p[c]) * f;
}

int kiro::detail::CLPSEG(const Vector& p0, const Vector& q0, std::array<float, 3>& p, std::array<float, 3>& q)
{
    const Transformation& t = state().t;
    bool p_moved = false;
    bool q_moved = false;
    if (t.window_dimension != 2) {
        // Points behind the eye: cut the line at the plane z = z max.
        const float w0 = p0[3];
        const float w1 = q0[3];
        const float zmax = t.limits[5];
        auto intersection = [&] {
            // The value w * zmax - z is 0 on the plane, and f is where it vanishes, measured from
            // q0 to p0. With zmax 1, p0 = (0, 0, 1, -1) and q0 = (3, 0, 1, 2), f is 1/3, w is 1
            // and x is 2.
            const float f = (w1 * zmax - q0[2]) / ((w1 * zmax - q0[2]) - w0 * zmax + p0[2]);
            const float w = (w0 - w1) * f + w1;
            return std::array<float, 3>{((p0[0] - q0[0]) * f + q0[0]) / w, ((p0[1] - q0[1]) * f + q0[1]) / w, zmax};
        };
        if (w0 < kSmallest) {
            // If the other end is also behind the eye, or lies beyond z max, no part is left to
            // draw, and 4 says so.
            if (!(w1 >= kSmallest && q[2] <= zmax))
                return 4;
            p = intersection();
            p_moved = true;
        } else if (w1 < kSmallest) {
            if (!(p[2] <= zmax))
                return 4;
            q = intersection();
            q_moved = true;
        }
    }
    int u = OUTCOD(p);
    int v = OUTCOD(q);
    // The result adds 1 when p was moved and 2 when q was moved, so a line cut at the eye is still
    // reported even if no side needs clipping.
    if (u == 0 && v == 0)
        return (p_moved ? 1 : 0) + (q_moved ? 2 : 0);
    // Up to three moves per end, as many as a corner needs in two of three
    // axes; a line still outside after them is drawn from where it got to.
    for (int k = 0; k < 3 && u != 0; ++k) {
        // Both ends beyond the same side means the line misses the window. The test is repeated
        // after each move because p's code changes.
        if ((u & v) != 0)
            return 4;
        CLPPNT(p, q, u);
        p_moved = true;
        u = OUTCOD(p);
    }
    for (int k = 0; k < 3 && v != 0; ++k) {
        // The same step with the ends exchanged: q moves towards p, which by now is at its clipped
        // place.
        CLPPNT(q, p, v);
        q_moved = true;
        v = OUTCOD(q);
    }
    return (p_moved ? 1 : 0) + (q_moved ? 2 : 0);
}
