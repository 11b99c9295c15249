// The band completed by the update of the off-band rows, where they lie in few distinct rows (the
// contact rows of tunnelling to a contact): the band solution first, its completion by the update,
// and only where that does not stand the Krylov iteration with the completed band as preconditioner.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "solver/off_band_gmres.h"
#include "solver/off_band_internal.h"

namespace offband {

// The exact inverse of the band completed by off-band elements that lie in few distinct rows (the
// contact rows of tunnelling to a contact, each joined to every node where a slice emerges), through
// the update of their rows: with A = B + P W^T (P picks the m distinct rows, W^T holds their
// elements), A^-1 f = y - Z (I + W^T Z)^-1 W^T y, y = B^-1 f, Z = B^-1 P. m + 1 band solves and one
// small dense factorisation, however many columns the rows reach.
constexpr int kMaxRows = 24;

struct RowUpdateWork : PickedUnknowns<kMaxRows> {
    std::vector<int> pivots = std::vector<int>(kMaxRows);
    std::vector<double> g = std::vector<double>(kMaxRows);
    std::vector<double> Z = std::vector<double>(static_cast<std::size_t>(kMaxRows) * kMaxUnknowns);
    std::vector<double> S = std::vector<double>(static_cast<std::size_t>(kMaxRows) * kMaxRows);
    std::vector<double> t = std::vector<double>(kMaxUnknowns);
    int n = 0;
};

inline RowUpdateWork& RowUpdate() {
    static const std::unique_ptr<RowUpdateWork> work = std::make_unique<RowUpdateWork>();
    return *work;
}

// LU factors with partial pivoting of the m x m matrix S in place; false on a zero or non-finite
// pivot.
inline bool FactorSmall(double* S, int* pivots, int m) {
    for (int k = 0; k < m; ++k) {
        int p = k;
        for (int a = k + 1; a < m; ++a)
            if (std::fabs(S[static_cast<std::size_t>(a) * m + k]) > std::fabs(S[static_cast<std::size_t>(p) * m + k]))
                p = a;
        pivots[k] = p;
        if (p != k)
            for (int b = 0; b < m; ++b)
                std::swap(S[static_cast<std::size_t>(k) * m + b], S[static_cast<std::size_t>(p) * m + b]);
        const double pivot = S[static_cast<std::size_t>(k) * m + k];
        if (!(pivot != 0.0 && std::isfinite(pivot))) return false;
        for (int a = k + 1; a < m; ++a) {
            double& f = S[static_cast<std::size_t>(a) * m + k];
            f /= pivot;
            if (f != 0.0)
                for (int b = k + 1; b < m; ++b)
                    S[static_cast<std::size_t>(a) * m + b] -= f * S[static_cast<std::size_t>(k) * m + b];
        }
    }
    return true;
}

// Solves with the factors of FactorSmall, g in place.
inline void SolveSmall(const double* S, const int* pivots, int m, double* g) {
    for (int k = 0; k < m; ++k) {
        std::swap(g[k], g[pivots[k]]);
        for (int a = k + 1; a < m; ++a) g[a] -= S[static_cast<std::size_t>(a) * m + k] * g[k];
    }
    for (int k = m - 1; k >= 0; --k) {
        double a = g[k];
        for (int b = k + 1; b < m; ++b) a -= S[static_cast<std::size_t>(k) * m + b] * g[b];
        g[k] = a / S[static_cast<std::size_t>(k) * m + k];
    }
}

// Prepares the update of the rows; false when the elements lie in more rows than it takes or the
// update cannot be factored (the caller then keeps the band alone as the preconditioner).
template <class SolveBand>
bool PrepareRowUpdate(const OffBandElements& electrons, const OffBandElements& holes, int N, int stride, int offsetN,
                      int offsetP, RowUpdateWork& R, SolveBand solveBand) {
    const int n = stride * N;
    R.Forget();
    R.n = n;
    bool fits = true;
    ForEachOffBand(electrons, holes, N, stride, offsetN, offsetP,
                   [&](int r, int, double) { fits = fits && R.Take(r); });
    if (!fits || R.m == 0) {
        R.Forget();
        return false;
    }
    const int m = R.m;
    // Z = B^-1 P, one band solve per row.
    for (int a = 0; a < m; ++a) {
        std::fill_n(R.t.begin(), n, 0.0);
        R.t[R.picked[a]] = 1.0;
        if (solveBand(R.t.data(), R.Z.data() + static_cast<std::size_t>(a) * n) != 0) {
            R.Forget();
            return false;
        }
    }
    // S = I + W^T Z, row a column b.
    double* S = R.S.data();
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b) S[static_cast<std::size_t>(a) * m + b] = a == b ? 1.0 : 0.0;
    ForEachOffBand(electrons, holes, N, stride, offsetN, offsetP, [&](int r, int c, double value) {
        const int a = R.slot[r];
        for (int b = 0; b < m; ++b)
            S[static_cast<std::size_t>(a) * m + b] += value * R.Z[static_cast<std::size_t>(b) * n + c];
    });
    if (!FactorSmall(S, R.pivots.data(), m)) {
        R.Forget();
        return false;
    }
    return true;
}

// out = A^-1 in with the prepared update of the rows.
template <class SolveBand>
int SolveRowUpdate(const double* in, double* out, const OffBandElements& electrons, const OffBandElements& holes, int N,
                   int stride, int offsetN, int offsetP, RowUpdateWork& R, SolveBand solveBand) {
    if (solveBand(in, out) != 0) return -1;
    const int m = R.m, n = R.n;
    double* g = R.g.data();
    std::fill_n(g, m, 0.0);
    ForEachOffBand(electrons, holes, N, stride, offsetN, offsetP,
                   [&](int r, int c, double value) { g[R.slot[r]] += value * out[c]; });
    SolveSmall(R.S.data(), R.pivots.data(), m, g);
    for (int b = 0; b < m; ++b) {
        const double* z = R.Z.data() + static_cast<std::size_t>(b) * n;
        const double a = g[b];
        if (a != 0.0)
            for (int q = 0; q < n; ++q) out[q] -= a * z[q];
    }
    return AllFinite(out, n) ? 0 : -1;
}

// Completes the band solution in w.x, which BandSolutionStands has not accepted (`fnorm` the scaled
// norm of F it formed), by the update of the off-band rows when there are few of them, without a
// further band solve, and checks it; only when the check fails does the Krylov iteration run, with
// the completed band as its preconditioner. With too many rows the band alone is the
// preconditioner. Leaves the solution in w.x.
template <class SolveBand, class Apply>
int CompleteWithRows(const double* F, int N, int stride, int offsetN, int offsetP, const OffBandElements& electrons,
                     const OffBandElements& holes, KrylovWork& w, double fnorm, SolveBand solveBand, Apply apply) {
    const int n = stride * N;
    RowUpdateWork& R = RowUpdate();
    double* x = w.x.data();
    double* r = w.r.data();
    double* t = w.t.data();
    const double* s = w.scale.data();
    // Whether x solves the whole system to the iteration's tolerance.
    auto solved = [&] {
        apply(x, t);
        for (int i = 0; i < n; ++i) r[i] = (F[i] - t[i]) / s[i];
        const double residue = Norm(r, n);
        return std::isfinite(residue) && residue <= kTolerance * fnorm;
    };
    if (!PrepareRowUpdate(electrons, holes, N, stride, offsetN, offsetP, R, solveBand))
        return Gmres(F, n, w, solveBand, apply);
    // x - Z (I + W^T Z)^-1 W^T x.
    double* g = R.g.data();
    const int m = R.m;
    std::fill_n(g, m, 0.0);
    ForEachOffBand(electrons, holes, N, stride, offsetN, offsetP,
                   [&](int row, int c, double value) { g[R.slot[row]] += value * x[c]; });
    SolveSmall(R.S.data(), R.pivots.data(), m, g);
    for (int b = 0; b < m; ++b) {
        const double* z = R.Z.data() + static_cast<std::size_t>(b) * n;
        if (g[b] != 0.0)
            for (int q = 0; q < n; ++q) x[q] -= g[b] * z[q];
    }
    int result = 0;
    if (!AllFinite(x, n) || !solved())
        result = Gmres(
            F, n, w,
            [&](const double* in, double* out) {
                return SolveRowUpdate(in, out, electrons, holes, N, stride, offsetN, offsetP, R, solveBand);
            },
            apply);
    R.Forget();
    return result;
}

// The solve with the band completed by the update of the off-band rows when there are few of them.
// The band solution comes first: when it solves the whole system already (no off-band element acts
// on it), nothing more is done; else CompleteWithRows completes it. The row scales are in w.scale.
// Leaves the solution in w.x.
template <class SolveBand, class Apply>
int GmresWithRows(const double* F, int N, int stride, int offsetN, int offsetP, const OffBandElements& electrons,
                  const OffBandElements& holes, KrylovWork& w, SolveBand solveBand, Apply apply) {
    const int n = stride * N;
    // Made with the solve's first call, as the iteration's storage, not at a later step that needs it.
    RowUpdate();
    lastSteps = 0;
    if (solveBand(F, w.x.data()) != 0) return -1;
    apply(w.x.data(), w.t.data());
    double fnorm = 0.0;
    const int stands = BandSolutionStands(F, w.t.data(), n, w, fnorm);
    if (stands != 0) return stands > 0 ? 0 : -1;
    return CompleteWithRows(F, N, stride, offsetN, offsetP, electrons, holes, w, fnorm, solveBand, apply);
}

}  // namespace offband
