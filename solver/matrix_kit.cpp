#include "solver/matrix_kit.h"

#include <algorithm>
#include <cstddef>

namespace {

std::size_t Count(int n) { return static_cast<std::size_t>(std::max(n, 0)); }

}  // namespace

uv_row::uv_row(int n) : row(Count(n)) {}
Phiuv_row::Phiuv_row(int n) : row(Count(n)) {}
uv_trimatrix::uv_trimatrix(int n) : diagonal(Count(n)), lower(Count(n)), upper(Count(n)) {}
Phiuv_trimatrix::Phiuv_trimatrix(int n) : diagonal(Count(n)), lower(Count(n)), upper(Count(n)) {}
trimatrix::trimatrix(int n) : rows_(Count(n)) {}

vector_2x1 subtract_2x1(const vector_2x1& a, const vector_2x1& b) { return {a[0] - b[0], a[1] - b[1]}; }

vector_3x1 subtract_3x1(const vector_3x1& a, const vector_3x1& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

vector_2x1 multiply_2matrix_x_2vector(const matrix_2x2& M, const vector_2x1& a) {
    return {M[0][0] * a[0] + M[0][1] * a[1], M[1][0] * a[0] + M[1][1] * a[1]};
}

vector_3x1 multiply_3matrix_x_3vector(const matrix_3x3& M, const vector_3x1& a) {
    vector_3x1 r{};
    for (int i = 0; i < 3; ++i) r[i] = M[i][0] * a[0] + M[i][1] * a[1] + M[i][2] * a[2];
    return r;
}

matrix_2x2 copy_2x2(const matrix_2x2& M) { return M; }
matrix_3x3 copy_3x3(const matrix_3x3& M) { return M; }

matrix_2x2 subtract_2x2(const matrix_2x2& A, const matrix_2x2& B) {
    matrix_2x2 r{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) r[i][j] = A[i][j] - B[i][j];
    return r;
}

matrix_3x3 subtract_3x3(const matrix_3x3& A, const matrix_3x3& B) {
    matrix_3x3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = A[i][j] - B[i][j];
    return r;
}

matrix_2x2 multiply_2matrix_x_2matrix(const matrix_2x2& A, const matrix_2x2& B) {
    matrix_2x2 r{};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) r[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j];
    return r;
}

matrix_3x3 multiply_3matrix_x_3matrix(const matrix_3x3& A, const matrix_3x3& B) {
    matrix_3x3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += A[i][k] * B[k][j];
            r[i][j] = s;
        }
    return r;
}

double determinant(const matrix_2x2& M) { return M[0][0] * M[1][1] - M[1][0] * M[0][1]; }

double determinant_3x3(const matrix_3x3& M) {
    return M[0][0] * M[1][1] * M[2][2] + M[0][1] * M[1][2] * M[2][0] + M[0][2] * M[1][0] * M[2][1] -
           M[0][0] * M[1][2] * M[2][1] - M[0][1] * M[1][0] * M[2][2] - M[0][2] * M[1][1] * M[2][0];
}

matrix_3x3 determinant_minor(const matrix_3x3& M) {
    matrix_3x3 K{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The rows and columns left, in increasing order.
            const int r0 = r == 0 ? 1 : 0;
            const int r1 = r == 2 ? 1 : 2;
            const int c0 = c == 0 ? 1 : 0;
            const int c1 = c == 2 ? 1 : 2;
            const double minor = M[r0][c0] * M[r1][c1] - M[r1][c0] * M[r0][c1];
            K[r][c] = (r + c) % 2 == 0 ? minor : -minor;
        }
    return K;
}

matrix_2x2 invert_2x2(const matrix_2x2& M) {
    const double d = M[0][0] * M[1][1] - M[1][0] * M[0][1];
    return {{{M[1][1] / d, -M[0][1] / d}, {-M[1][0] / d, M[0][0] / d}}};
}

matrix_3x3 invert_3x3(const matrix_3x3& M, double det) {
    matrix_3x3 r{};
    if (det == 0.0) return r;
    const matrix_3x3 K = determinant_minor(M);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = K[j][i] / det;
    return r;
}

int coerce(double& x, double lo, double hi) {
    if (!(x <= hi)) {  // above hi, or unordered
        x = hi;
        return 1;
    }
    if (x < lo) {
        x = lo;
        return 1;
    }
    return 0;
}
