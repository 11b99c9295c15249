// Banded elimination with partial pivoting of a whole off-band system whose far elements lie within
// a moderate reach of the diagonal.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "solver/off_band_internal.h"

namespace offband {

// Banded elimination with partial pivoting of the whole system, for far elements within a moderate
// reach: exact to rounding however far the elements outweigh the band. Row r keeps the columns
// r - kl .. r + ku + kl (the pivoting fills up to kl further).
constexpr int kMaxBandReach = 400;

struct BandedWork {
    std::vector<double> A;  // grown when needed and kept
    std::vector<double> b = std::vector<double>(kMaxUnknowns);
};

inline BandedWork& Banded() {
    static const std::unique_ptr<BandedWork> work = std::make_unique<BandedWork>();
    return *work;
}

// Solves the system whose elements `each`(visit) hands to visit(row, column, value), of reach
// `reach` on either side, for F; the solution in x. Returns 0, or -1 on a zero or non-finite pivot.
template <class Elements>
int SolveBandedPivoting(Elements each, const double* F, int n, int reach, double* x) {
    BandedWork& w = Banded();
    const int kl = reach, ku = reach, W = 2 * kl + ku + 1;
    const std::size_t size = static_cast<std::size_t>(n) * W;
    if (w.A.size() < size) w.A.resize(size);
    std::fill_n(w.A.begin(), size, 0.0);
    double* A = w.A.data();
    auto at = [&](int r, int c) -> double& { return A[static_cast<std::size_t>(r) * W + (c - r + kl)]; };
    each([&](int r, int c, double v) { at(r, c) += v; });
    double* b = w.b.data();
    std::copy_n(F, n, b);
    for (int k = 0; k < n; ++k) {
        const int lastRow = std::min(n - 1, k + kl), lastColumn = std::min(n - 1, k + ku + kl);
        int p = k;
        for (int r = k + 1; r <= lastRow; ++r)
            if (std::fabs(at(r, k)) > std::fabs(at(p, k))) p = r;
        if (p != k) {
            for (int c = k; c <= lastColumn; ++c) std::swap(at(k, c), at(p, c));
            std::swap(b[k], b[p]);
        }
        const double pivot = at(k, k);
        if (!(pivot != 0.0 && std::isfinite(pivot))) return -1;
        for (int r = k + 1; r <= lastRow; ++r) {
            const double f = at(r, k) / pivot;
            if (f == 0.0) continue;
            at(r, k) = 0.0;
            for (int c = k + 1; c <= lastColumn; ++c) at(r, c) -= f * at(k, c);
            b[r] -= f * b[k];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        double a = b[k];
        const int lastColumn = std::min(n - 1, k + ku + kl);
        for (int c = k + 1; c <= lastColumn; ++c) a -= at(k, c) * x[c];
        x[k] = a / at(k, k);
    }
    return AllFinite(x, n) ? 0 : -1;
}

}  // namespace offband
