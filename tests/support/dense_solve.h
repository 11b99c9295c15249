// Dense Gaussian elimination with partial pivoting: the reference of the tests of the banded, block
// and envelope solves. A row whose entry in the pivot column is exactly zero is left alone, so that
// large sparse systems stay cheap.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace densetest {

inline std::vector<double> DenseSolve(std::vector<std::vector<double>> A, std::vector<double> b) {
    const int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
        std::swap(A[p], A[c]);
        std::swap(b[p], b[c]);
        for (int r = c + 1; r < n; ++r) {
            if (A[r][c] == 0.0) continue;
            const double f = A[r][c] / A[c][c];
            for (int k = c; k < n; ++k) A[r][k] -= f * A[c][k];
            b[r] -= f * b[c];
        }
    }
    std::vector<double> x(n);
    for (int r = n - 1; r >= 0; --r) {
        double s = b[r];
        for (int k = r + 1; k < n; ++k) s -= A[r][k] * x[k];
        x[r] = s / A[r][r];
    }
    return x;
}

}  // namespace densetest
