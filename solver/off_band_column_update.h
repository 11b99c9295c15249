// The band completed by the far elements through the update of their columns, as the preconditioner
// of the Krylov iteration where the far elements reach beyond the banded elimination.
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

// The exact inverse of the band completed by the far elements, through the update of their columns:
// with A = B + W P^T (P picks the m distinct columns, W holds their elements),
// A^-1 f = y - Z (I + P^T Z)^-1 P^T y, y = B^-1 f, Z = B^-1 W.
constexpr int kMaxColumns = 600;

struct LowRankWork : PickedUnknowns<kMaxColumns> {
    std::vector<int> pivots = std::vector<int>(kMaxColumns);
    std::vector<double> g = std::vector<double>(kMaxColumns);
    std::vector<double> Z;  // m columns of n, grown when needed and kept
    std::vector<double> S;  // m x m, LU factors
    std::vector<double> t = std::vector<double>(kMaxUnknowns);
    int n = 0;
};

inline LowRankWork& LowRank() {
    static const std::unique_ptr<LowRankWork> work = std::make_unique<LowRankWork>();
    return *work;
}

// Prepares the update for the far elements; false when they have too many columns or the update
// cannot be factored (the caller then keeps the band alone as the preconditioner).
template <class SolveBand>
bool PrepareLowRank(const OffBandElements& electrons, const OffBandElements& holes, const CrossElements& cross, int N,
                    int stride, int offsetN, int offsetP, LowRankWork& L, SolveBand solveBand) {
    const int n = stride * N;
    L.Forget();
    L.n = n;
    bool fits = true;
    ForEachFar(electrons, holes, cross, N, stride, offsetN, offsetP,
               [&](int, int c, double) { fits = fits && L.Take(c); });
    if (!fits || L.m == 0) {
        L.Forget();
        return false;
    }
    const int m = L.m;
    const std::size_t zsize = static_cast<std::size_t>(m) * n;
    if (L.Z.size() < zsize) L.Z.resize(zsize);
    if (L.S.size() < static_cast<std::size_t>(m) * m) L.S.resize(static_cast<std::size_t>(m) * m);
    std::fill_n(L.Z.begin(), zsize, 0.0);
    ForEachFar(electrons, holes, cross, N, stride, offsetN, offsetP,
               [&](int r, int c, double value) { L.Z[static_cast<std::size_t>(L.slot[c]) * n + r] += value; });
    for (int a = 0; a < m; ++a) {
        double* z = L.Z.data() + static_cast<std::size_t>(a) * n;
        std::copy_n(z, n, L.t.begin());
        if (solveBand(L.t.data(), z) != 0) {
            L.Forget();
            return false;
        }
    }
    // S = I + P^T Z, row a column b; factored with partial pivoting.
    double* S = L.S.data();
    for (int a = 0; a < m; ++a)
        for (int b = 0; b < m; ++b)
            S[static_cast<std::size_t>(a) * m + b] =
                (a == b ? 1.0 : 0.0) + L.Z[static_cast<std::size_t>(b) * n + L.picked[a]];
    for (int k = 0; k < m; ++k) {
        int p = k;
        for (int a = k + 1; a < m; ++a)
            if (std::fabs(S[static_cast<std::size_t>(a) * m + k]) > std::fabs(S[static_cast<std::size_t>(p) * m + k]))
                p = a;
        L.pivots[k] = p;
        if (p != k)
            for (int b = 0; b < m; ++b)
                std::swap(S[static_cast<std::size_t>(k) * m + b], S[static_cast<std::size_t>(p) * m + b]);
        const double pivot = S[static_cast<std::size_t>(k) * m + k];
        if (!(pivot != 0.0 && std::isfinite(pivot))) {
            L.Forget();
            return false;
        }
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

// out = A^-1 in with the prepared update.
template <class SolveBand>
int SolveLowRank(const double* in, double* out, LowRankWork& L, SolveBand solveBand) {
    if (solveBand(in, out) != 0) return -1;
    const int m = L.m, n = L.n;
    const double* S = L.S.data();
    double* g = L.g.data();
    for (int a = 0; a < m; ++a) g[a] = out[L.picked[a]];
    for (int k = 0; k < m; ++k) {
        std::swap(g[k], g[L.pivots[k]]);
        for (int a = k + 1; a < m; ++a) g[a] -= S[static_cast<std::size_t>(a) * m + k] * g[k];
    }
    for (int k = m - 1; k >= 0; --k) {
        double a = g[k];
        for (int b = k + 1; b < m; ++b) a -= S[static_cast<std::size_t>(k) * m + b] * g[b];
        g[k] = a / S[static_cast<std::size_t>(k) * m + k];
    }
    for (int b = 0; b < m; ++b) {
        const double* z = L.Z.data() + static_cast<std::size_t>(b) * n;
        const double a = g[b];
        if (a != 0.0)
            for (int q = 0; q < n; ++q) out[q] -= a * z[q];
    }
    return AllFinite(out, n) ? 0 : -1;
}

// The Krylov solve with the band completed by the far elements as its preconditioner when they
// allow it, else with the band alone.
template <class SolveBand, class Apply>
int GmresWithFar(const double* F, int N, int stride, int offsetN, int offsetP, const OffBandElements& electrons,
                 const OffBandElements& holes, const CrossElements& cross, KrylovWork& w, SolveBand solveBand,
                 Apply apply) {
    LowRankWork& L = LowRank();
    const int n = stride * N;
    if (!PrepareLowRank(electrons, holes, cross, N, stride, offsetN, offsetP, L, solveBand))
        return Gmres(F, n, w, solveBand, apply);
    const int result = Gmres(
        F, n, w, [&](const double* in, double* out) { return SolveLowRank(in, out, L, solveBand); }, apply);
    L.Forget();
    return result;
}

}  // namespace offband
