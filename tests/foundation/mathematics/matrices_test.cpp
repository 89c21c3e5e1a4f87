/*
 * Checks the matrix routines on flat arrays, with small worked examples, random systems and a
 * tolerance test. A decomposition by MXLUDC has to come before MXLUSL, which reads the factors and
 * the pivot list it left. The inverse and the solutions are judged by multiplying back with
 * MXMULT, so an error in that routine would show in those tests too.
 */
#include "foundation/mathematics/qalmik.h"
#include "tests/support/iterations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

TEST(MatrixTest, StoresByColumnsForProductTransposeAndScale)
{
    // A = [1 2 3; 4 5 6] (2 x 3), B = [1 0; 0 1; 1 1] (3 x 2).
    const std::array<float, 6> a = {1, 4, 2, 5, 3, 6};
    const std::array<float, 6> b = {1, 0, 1, 0, 1, 1};
    std::array<float, 4> c{};
    // The first column of C is (1 + 3, 4 + 6) = (4, 10), the second (2 + 3, 5 + 6) = (5, 11).
    qalmik::MXMULT(a, b, c, 2, 3, 2);
    EXPECT_EQ(c, (std::array<float, 4>{4, 10, 5, 11}));

    std::array<float, 9> square = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    qalmik::MXTRSP(square, 3);
    EXPECT_EQ(square, (std::array<float, 9>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
    qalmik::MXSCAL(2.0f, square, 3, 3, square);
    EXPECT_EQ(square[8], 18.0f);

    std::array<float, 6> unit{};
    unit.fill(7.0f);
    qalmik::UNITMX(unit, 2, 3);
    EXPECT_EQ(unit, (std::array<float, 6>{1, 0, 0, 1, 0, 0}));
}

TEST(MatrixTest, InvertsAndTakesDeterminantsWithPivoting)
{
    // A zero in the corner forces a pivot exchange; det = -1 * 2 ... checked below.
    const std::array<float, 9> a = {0, 1, 2, 1, 0, 3, 4, -3, 8};  // columns
    std::array<float, 9> inverse{}, work_det{};
    std::array<float, 15> work{};
    std::array<int, 3> pivot{};
    int status = 99;
    qalmik::MXINVR(a, 3, inverse, work, pivot, status);
    ASSERT_EQ(status, 0);
    std::array<float, 9> product{};
    qalmik::MXMULT(a, inverse, product, 3, 3, 3);
    // In a 3 by 3 array the diagonal sits at indexes 0, 4 and 8, the multiples of 4.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(product[k], k % 4 == 0 ? 1.0f : 0.0f, 1e-5f) << "element " << k;

    float det = 0;
    qalmik::MXDETM(a, 3, work_det, pivot, det);
    // det [0 1 4; 1 0 -3; 2 3 8] = 0(0+9) - 1(8+6) + 4(3-0) = -2
    EXPECT_NEAR(det, -2.0f, 1e-5f);
    EXPECT_EQ(pivot, (std::array<int, 3>{1, 2, 3}));  // sorted while counting exchanges

    // The determinant is 1 * 4 - 2 * 2 = 0: inversion reports -2, while MXDETM returns a plain 0.
    const std::array<float, 4> singular = {1, 2, 2, 4};
    std::array<float, 8> work2{};
    std::array<float, 4> inverse2{};
    std::array<int, 2> pivot2{};
    qalmik::MXINVR(singular, 2, inverse2, work2, pivot2, status);
    EXPECT_EQ(status, -2);
    qalmik::MXDETM(singular, 2, work2, pivot2, det);
    EXPECT_EQ(det, 0.0f);
    qalmik::MXLUDC(work2, pivot2, 0, status);
    EXPECT_EQ(status, -1);
}

TEST(MatrixTest, RandomSystemsSolveBackToTheirRightHandSide)
{
    const int iterations = support::iterations(100);
    std::mt19937 random(20261214);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (int it = 0; it < iterations; ++it) {
        const int n = 1 + it % 6;
        std::vector<float> a(n * n), lu, x(n), b(n);
        for (float& v : a)
            v = value(random);
        for (float& v : b)
            v = value(random);
        // MXLUDC works in place, so a is kept intact for the multiplication back.
        lu = a;
        std::vector<int> pivot(n);
        int status = 0;
        qalmik::MXLUDC(lu, pivot, n, status);
        if (status != 0)
            continue;
        qalmik::MXLUSL(lu, pivot, n, x, b, status);
        ASSERT_EQ(status, 0);
        // The k-th value of the solution sits at x(pivot k).
        std::vector<float> solution(n);
        // Pivot entries count from 1: with pivot = {2, 1}, solution[0] is x[1].
        for (int k = 0; k < n; ++k)
            solution[k] = x[pivot[k] - 1];
        std::vector<float> back(n);
        qalmik::MXMULT(a, solution, back, n, n, 1);
        // The allowed error grows with the largest solution value but does not fall below 1e-3; a
        // value of 50 allows 0.05.
        float scale = 1.0f;
        for (float v : solution)
            scale = std::max(scale, std::abs(v));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(back[i], b[i], 1e-3f * scale) << "iteration " << it << ", row " << i;
    }
}

TEST(MatrixTest, OrthonormalityTestUsesTheTolerance)
{
    std::array<float, 9> r{};
    int status = 0, flag = 9;
    qalmik::ROTGAX(r, 3, 3, 1, 33.0f, status);
    qalmik::MXORTH(r, 3, 1e-6f, flag);
    EXPECT_EQ(flag, 1);
    // This tilts a column by 0.001, which lies between the two tolerances tried next, 1e-4 and
    // 1e-2.
    r[1] += 1e-3f;
    qalmik::MXORTH(r, 3, 1e-4f, flag);
    EXPECT_EQ(flag, 0);
    qalmik::MXORTH(r, 3, 1e-2f, flag);
    EXPECT_EQ(flag, 1);
}
