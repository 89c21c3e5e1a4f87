#pragma once
// Vector, matrix and transformation mathematics (module QALMIK) on 32-bit
// reals.
//
// A matrix of M rows and N columns is stored column by column: element
// (i, j), counted from 1, is a[(i - 1) + M * (j - 1)]. A transformation is a
// 3 x 3 or 3 x 4 matrix, the rotation R in columns 1-3 and, in the 3 x 4 form
// (the T-MATRIX, twelve reals), the translation t in column 4; a point maps
// to R x + t. Angles are in degrees unless a routine says radians. A plane is
// four reals (a, b, c, d): unit normal and d = normal . point.
//
// Degenerate input (coincident or collinear points, zero axes, wrong shapes,
// singular matrices) is reported through a status or a flag, never by a
// division by zero. Statuses are 0 for success, negative otherwise. Spans
// must hold the elements the dimensions name.

#include <cstdint>
#include <span>
#include <string>

namespace qalmik {

// --- Matrices -----------------------------------------------------------
void UNITMX(std::span<float> a, int m, int n);                                       // zeros, ones on the diagonal
void MXCOPY(std::span<const float> a, std::span<float> b, int m, int n);             // B := A
void MXMULT(std::span<const float> a, std::span<const float> b, std::span<float> c,  // C(MxL) := A(MxN) B(NxL)
            int m, int n, int l);
void MXTRSP(std::span<float> a, int n);                                            // transposes NxN A in place
void MXSCAL(float s, std::span<const float> a, int m, int n, std::span<float> b);  // B := s A; B may be A
void MXORTH(std::span<const float> a, int n, float tol, int& flag);                // 1 when the columns are orthonormal

// LU decomposition by a pivot list of row numbers 1..N; rows are not moved.
void MXLUDC(std::span<float> a, std::span<int> pivot, int n, int& status);  // -1 N <= 0, -2 singular
void MXLUSL(std::span<const float> lu, std::span<const int> pivot, int n,   // solution's k-th value at x(pivot k)
            std::span<float> x, std::span<const float> b, int& status);
void MXDETM(std::span<const float> a, int n, std::span<float> work,  // 0 when singular; work N x N
            std::span<int> pivot, float& determinant);
void MXINVR(std::span<const float> a, int n, std::span<float> inverse,  // work N x (N + 2)
            std::span<float> work, std::span<int> pivot, int& status);

// --- Vectors ------------------------------------------------------------
void VECDOT(std::span<const float> a, std::span<const float> b, int n, float& result);
void VECCRS(std::span<const float> a, std::span<const float> b, std::span<float> c);  // c may be a or b
float VECDST(int n, std::span<const float> a, std::span<const float> b);              // 0 for N < 1
void VECNRM(std::span<const float> a, int n, std::span<float> b);                     // a zero vector is copied
void CPYRTI(float r, std::int32_t& i);                                                // bit copy, no conversion
void CPYITR(std::int32_t i, float& r);                                                // bit copy, no conversion
void POLANG(std::span<const float> v, float tol, float& angle, float& length);        // angle in radians, 0..2pi
void NICNUM(float x, float& y);                                                       // next "nice" number; -1 below 1

// --- Transformations ----------------------------------------------------
void TRNCMB(std::span<const float> t1, std::span<const float> t2, std::span<float> t);  // t2 first, then t1
void TRNINV(std::span<const float> t, std::span<float> q);                              // inverse of a rigid T
void REFLCT(std::span<float> a, int m, int n, int axis, int& status);
void ROTGAX(std::span<float> a, int m, int n, int axis, float angle, int& status);
void ROTAAX(std::span<float> a, int m, int n, std::span<const float> p, std::span<const float> q, float tol,
            float angle, int& status);
void TRNMAP(std::span<float> a, int m, int n, std::span<const float> p, std::span<const float> q, float tol, int& status);
void TRNCSY(std::span<const float> origin, std::span<const float> x_point, std::span<const float> y_point, float tol,
            std::span<float> t, int& status);  // global to local
void TRNDEC(std::span<const float> t, int m, int n, int order, float tol, float angle_tol, int& reflection,
            float& angle_x, float& angle_y, float& angle_z, float& determinant, int& status);

// --- Planes and lines ---------------------------------------------------
void PLNNRM(std::span<const float> p0, std::span<const float> p1, float tol, int& flag, std::span<float> plane);
void PLNPTS(std::span<const float> p1, std::span<const float> p2, std::span<const float> p3, float length_tol,
            float sine_tol, int& flag, std::span<float> plane);
void PRJLIN(std::span<const float> p, std::span<const float> a, std::span<const float> b, int n, std::span<float> foot,
            float& distance, float& t);
void PRJPLN(std::span<const float> p, std::span<const float> plane, int n, std::span<float> foot, float& distance,
            float& side);
int LINCHK(std::span<const float> a1, std::span<const float> a2, std::span<const float> b1, std::span<const float> b2,
           int n, float length_tol, float angle_tol, int& status);  // parallel flag
void LINXLT(std::span<const float> a1, std::span<const float> a2, std::span<const float> b1, std::span<const float> b2,
            int n, float length_tol, float angle_tol, float& ta, float& tb, int& status);
void LINXLN(std::span<const float> a1, std::span<const float> a2, std::span<const float> b1, std::span<const float> b2,
            int n, float angle_tol, float& ta, float& tb, int& status);

// --- Version --------------------------------------------------------------
void QALVRS(std::string& name, std::string& description, std::string& version, std::string& information,
            std::string& remark, std::string& date);

}  // namespace qalmik
