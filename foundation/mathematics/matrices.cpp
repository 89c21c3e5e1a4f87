/*
 * Works on dense column-major matrices in storage the caller provides, from filling and
 * multiplying to solving by LU factors. MXLUDC factorises in place and records the row order in a
 * pivot list, which MXLUSL needs together with the factors. MXDETM and MXINVR first copy A into
 * work storage and factorise the copy. Array sizes are the caller's duty, checked by asserts.
 */
#include "foundation/mathematics/qalmik.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Index of element (i, j), counted from 1, of a matrix with m rows.
std::size_t at(int m, int i, int j)
{
    // With 3 rows, element (2, 3) lies at 1 + 3 * 2 = 7.
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(m) * static_cast<std::size_t>(j - 1);
}

std::size_t count(int m, int n)
{
    // Zero or negative dimensions count as no elements; a negative one cast to an unsigned size
    // would become huge.
    return m > 0 && n > 0 ? static_cast<std::size_t>(m) * static_cast<std::size_t>(n) : 0;
}

}  // namespace

void qalmik::UNITMX(std::span<float> a, int m, int n)
{
    assert(a.size() >= count(m, n) && "UNITMX: matrix smaller than M x N");
    for (std::size_t k = 0; k < count(m, n); ++k)
        a[k] = 0.0f;
    for (int i = 1; i <= m && i <= n; ++i)
        a[at(m, i, i)] = 1.0f;
}

void qalmik::MXCOPY(std::span<const float> a, std::span<float> b, int m, int n)
{
    assert(a.size() >= count(m, n) && b.size() >= count(m, n) && "MXCOPY: matrix smaller than M x N");
    for (std::size_t k = 0; k < count(m, n); ++k)
        b[k] = a[k];
}

// C must not share storage with A or B, because its elements are stored while later sums still
// read both inputs.
void qalmik::MXMULT(std::span<const float> a, std::span<const float> b, std::span<float> c, int m, int n, int l)
{
    assert(a.size() >= count(m, n) && b.size() >= count(n, l) && c.size() >= count(m, l) &&
           "MXMULT: matrix smaller than its dimensions");
    for (int i = 1; i <= m; ++i) {
        for (int j = 1; j <= l; ++j) {
            float sum = 0.0f;
            for (int k = 1; k <= n; ++k)
                sum += a[at(m, i, k)] * b[at(n, k, j)];
            c[at(m, i, j)] = sum;
        }
    }
}

void qalmik::MXTRSP(std::span<float> a, int n)
{
    assert(a.size() >= count(n, n) && "MXTRSP: matrix smaller than N x N");
    // Only pairs above the diagonal are visited; going over the full square would swap each pair
    // twice and restore A.
    for (int j = 2; j <= n; ++j)
        for (int i = 1; i < j; ++i)
            std::swap(a[at(n, i, j)], a[at(n, j, i)]);
}

void qalmik::MXSCAL(float s, std::span<const float> a, int m, int n, std::span<float> b)
{
    assert(a.size() >= count(m, n) && b.size() >= count(m, n) && "MXSCAL: matrix smaller than M x N");
    for (std::size_t k = 0; k < count(m, n); ++k)
        b[k] = s * a[k];
}

void qalmik::MXORTH(std::span<const float> a, int n, float tol, int& flag)
{
    assert(a.size() >= count(n, n) && "MXORTH: matrix smaller than N x N");
    flag = 0;
    for (int i = 1; i <= n; ++i) {
        // For i = j the dot product is the squared length: a column of length 1.01 gives 1.0201,
        // off by 0.0201.
        for (int j = i; j <= n; ++j) {
            float dot = 0.0f;
            for (int k = 1; k <= n; ++k)
                dot += a[at(n, k, i)] * a[at(n, k, j)];
            const float expected = i == j ? 1.0f : 0.0f;
            if (std::fabs(dot - expected) > tol)
                return;
        }
    }
    flag = 1;
}

// The pivot list holds row numbers counted from 1: row pivot[k] of A is the
// k-th row of the factorised matrix. Rows stay where they are; the
// multipliers are kept in place below the pivots.
void qalmik::MXLUDC(std::span<float> a, std::span<int> pivot, int n, int& status)
{
    if (n <= 0) {
        status = -1;
        return;
    }
    assert(a.size() >= count(n, n) && pivot.size() >= static_cast<std::size_t>(n) && "MXLUDC: short arrays");
    for (int k = 1; k <= n; ++k)
        pivot[k - 1] = k;
    // Set ahead so that the early return on a zero pivot reports it; only a full pass replaces it.
    status = -2;
    for (int k = 1; k <= n; ++k) {
        int best = k;
        // Taking the largest remaining magnitude in column k keeps the multipliers within 1 in
        // magnitude.
        for (int r = k + 1; r <= n; ++r)
            if (std::fabs(a[at(n, pivot[r - 1], k)]) > std::fabs(a[at(n, pivot[best - 1], k)]))
                best = r;
        std::swap(pivot[k - 1], pivot[best - 1]);
        const int pk = pivot[k - 1];
        const float pivot_value = a[at(n, pk, k)];
        if (pivot_value == 0.0f)
            return;  // singular
        for (int q = k + 1; q <= n; ++q) {
            const int r = pivot[q - 1];
            // For the rows (2, 1) and (4, 6) the pivot list becomes 2, 1; the multiplier 2 / 4 =
            // 0.5 replaces the 2, and 1 - 0.5 * 6 = -2 is the second pivot.
            const float multiplier = a[at(n, r, k)] / pivot_value;
            a[at(n, r, k)] = multiplier;
            for (int j = k + 1; j <= n; ++j)
                a[at(n, r, j)] -= multiplier * a[at(n, pk, j)];
        }
    }
    status = 0;
}

// With the factors of the rows (2, 1) and (4, 6) and b = (4, 16), the forward pass leaves x = (-4,
// 16) and the backward pass x = (2, 1). Through the pivot list 2, 1 the first unknown is x(2) = 1
// and the second x(1) = 2.
void qalmik::MXLUSL(std::span<const float> lu, std::span<const int> pivot, int n, std::span<float> x,
                    std::span<const float> b, int& status)
{
    if (n < 1) {
        status = -1;
        return;
    }
    assert(lu.size() >= count(n, n) && pivot.size() >= static_cast<std::size_t>(n) &&
           x.size() >= static_cast<std::size_t>(n) && b.size() >= static_cast<std::size_t>(n) && "MXLUSL: short arrays");
    status = -2;
    // Forward: y_k = b(p_k) - sum L(k, j) y_j, with y_k kept at x(p_k).
    for (int k = 1; k <= n; ++k) {
        const int pk = pivot[k - 1];
        float sum = b[pk - 1];
        for (int j = 1; j < k; ++j)
            sum -= lu[at(n, pk, j)] * x[pivot[j - 1] - 1];
        x[pk - 1] = sum;
    }
    // Backward, dividing by the pivots U(p_k, k).
    for (int k = n; k >= 1; --k) {
        const int pk = pivot[k - 1];
        float sum = x[pk - 1];
        for (int j = k + 1; j <= n; ++j)
            sum -= lu[at(n, pk, j)] * x[pivot[j - 1] - 1];
        const float divisor = lu[at(n, pk, k)];
        if (divisor == 0.0f)
            return;
        x[pk - 1] = sum / divisor;
    }
    status = 0;
}

void qalmik::MXDETM(std::span<const float> a, int n, std::span<float> work, std::span<int> pivot, float& determinant)
{
    determinant = 0.0f;
    if (n <= 0)
        return;
    MXCOPY(a, work, n, n);
    int status = 0;
    MXLUDC(work, pivot, n, status);
    if (status != 0)
        return;
    float product = 1.0f;
    for (int k = 1; k <= n; ++k)
        product *= work[at(n, pivot[k - 1], k)];
    // The sign of the permutation: sort the pivot list by exchanges.
    int exchanges = 0;
    // Each exchange brings a row number home, so the loop ends: 2, 3, 1 becomes 3, 2, 1 and then
    // 1, 2, 3, two exchanges and no sign change. The sorting discards the row order, so the
    // product must be taken before it.
    for (int k = 1; k <= n; ++k) {
        while (pivot[k - 1] != k) {
            std::swap(pivot[k - 1], pivot[pivot[k - 1] - 1]);
            ++exchanges;
        }
    }
    determinant = exchanges % 2 == 0 ? product : -product;
}

void qalmik::MXINVR(std::span<const float> a, int n, std::span<float> inverse, std::span<float> work,
                    std::span<int> pivot, int& status)
{
    status = 0;
    if (n <= 0) {
        status = -1;
        return;
    }
    assert(work.size() >= count(n, n + 2) && inverse.size() >= count(n, n) && "MXINVR: short arrays");
    MXCOPY(a, work, n, n);
    MXLUDC(work, pivot, n, status);
    if (status != 0)
        return;
    // work holds the factors, then x, then the unit vector: for n = 3 these start at 0, 9 and 12
    // of 15 reals.
    const std::size_t solution = count(n, n);
    const std::size_t unit = count(n, n + 1);
    const std::span<float> x = work.subspan(solution, static_cast<std::size_t>(n));
    const std::span<float> e = work.subspan(unit, static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        for (int k = 1; k <= n; ++k)
            e[k - 1] = k == i ? 1.0f : 0.0f;
        MXLUSL(work.first(count(n, n)), pivot, n, x, e, status);
        if (status != 0)
            return;
        // Solving A x = e_i gives column i of the inverse, here put back in order.
        for (int k = 1; k <= n; ++k)
            inverse[at(n, k, i)] = x[pivot[k - 1] - 1];
    }
}
