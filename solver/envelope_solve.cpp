#include "solver/envelope_solve.h"

#include <algorithm>
#include <cmath>

#include "solver/sparse_elements.h"
#include "solver/tridiagonal.h"
#include "ui/format.h"

namespace {

bool Usable(double pivot) { return pivot != 0.0 && std::isfinite(pivot); }

// Sizes a vector without giving back its storage: no allocation once it has been as large.
template <class T>
void Size(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
}

// The solve of the band alone, from the band arrays of `w`: no envelope to test for.
int SolveBand(const std::vector<double>& F, std::vector<double>& delta, int N, EnvelopeWork& w) {
    double* lo = w.lower.data();
    const double* up = w.upper.data();
    double* d = w.pivot.data();
    double* y = w.y.data();
    if (!Usable(d[0])) return LUDecompositionError(ui::Format("calculate_dc_delta_u_or_v_Sparse: pivot 0 = %f", d[0]));
    y[0] = F[0];
    for (int R = 1; R < N; ++R) {
        lo[R - 1] /= d[R - 1];
        d[R] -= lo[R - 1] * up[R - 1];
        if (!Usable(d[R]))
            return LUDecompositionError(ui::Format("calculate_dc_delta_u_or_v_Sparse: pivot %i = %f", R, d[R]));
        y[R] = F[static_cast<std::size_t>(R)] - lo[R - 1] * y[R - 1];
    }
    double* x = w.x.data();
    bool finite = true;
    x[N - 1] = y[N - 1] / d[N - 1];
    finite = finite && std::isfinite(x[N - 1]);
    for (int j = N - 2; j >= 0; --j) {
        x[j] = (y[j] - up[j] * x[j + 1]) / d[j];
        finite &= std::isfinite(x[j]);
    }
    if (!finite) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse: no finite solution");
    std::copy_n(x, N, delta.begin());
    return 0;
}

}  // namespace

int SolveEnvelope(const trimatrix& J, const std::vector<double>& F, const OffBandElements& off,
                  std::vector<double>& delta, int N, EnvelopeWork& w) {
    if (N <= 0 || N > J.size() || static_cast<int>(F.size()) < N || static_cast<int>(delta.size()) < N)
        return LUDecompositionError(ui::Format("calculate_dc_delta_u_or_v_Sparse: no system of %i rows", N));
    const auto n = static_cast<std::size_t>(N);
    Size(w.lower, n);
    Size(w.upper, n);
    Size(w.pivot, n);
    Size(w.y, n);
    Size(w.x, n);
    Size(w.first, n);
    Size(w.profileOf, n);
    double* lo = w.lower.data();  // A[i+1][i], then L[i+1][i]
    double* up = w.upper.data();  // A[i][i+1], then U[i][i+1]
    double* d = w.pivot.data();   // A[i][i], then U[i][i]
    int* first = w.first.data();
    int* profileOf = w.profileOf.data();

    // The band, and the first column of every row envelope.
    for (int i = 0; i + 1 < N; ++i) {
        d[i] = J[i][1];
        lo[i] = J[i + 1][0];
        up[i] = J[i][2];
    }
    d[N - 1] = J[N - 1][1];
    lo[N - 1] = up[N - 1] = 0.0;
    if (off.count == 0) return SolveBand(F, delta, N, w);
    for (int i = 0; i < N; ++i) first[i] = std::max(i - 1, 0);
    for (int k = 0; k < off.count; ++k) {
        const int r = off.pairs[k][0], s = off.pairs[k][1];
        if (r < 0 || r >= N || s < 0 || s >= N)
            return LUDecompositionError(
                ui::Format("calculate_dc_delta_u_or_v_Sparse: element (%i, %i) outside %i rows", r, s, N));
        const int R = std::max(r, s), t = std::min(r, s);
        first[R] = std::min(first[R], t);
    }

    // Profile rows and their segments: row segment A[R][t], then column segment A[t][R], t from
    // first[R] to R - 2.
    w.rows.clear();
    w.offsets.clear();
    std::size_t total = 0;
    for (int i = 0; i < N; ++i) {
        profileOf[i] = -1;
        if (first[i] >= i - 1) continue;
        profileOf[i] = static_cast<int>(w.rows.size());
        w.rows.push_back(i);
        w.offsets.push_back(static_cast<int>(total));
        total += 2 * static_cast<std::size_t>(i - first[i] - 1);
    }
    Size(w.segments, total);
    std::fill_n(w.segments.begin(), total, 0.0);
    double* seg = w.segments.data();
    // Entry t of the row segment and of the column segment of profile row R.
    auto rowAt = [&](int R, int t) -> double& {
        const int p = profileOf[R];
        return seg[w.offsets[static_cast<std::size_t>(p)] + (t - first[R])];
    };
    auto colAt = [&](int R, int t) -> double& {
        const int p = profileOf[R];
        return seg[w.offsets[static_cast<std::size_t>(p)] + (R - first[R] - 1) + (t - first[R])];
    };
    for (int k = 0; k < off.count; ++k) {
        const int r = off.pairs[k][0], s = off.pairs[k][1];
        const double v = off.values[static_cast<std::size_t>(k)];
        if (s == r)
            d[r] += v;
        else if (s == r - 1)
            lo[s] += v;
        else if (s == r + 1)
            up[r] += v;
        else if (s < r)
            rowAt(r, s) += v;
        else
            colAt(s, r) += v;
    }

    // Row by row: the column part U[t][R] and the row part L[R][t] of row R for t from its first
    // column on, then its pivot.
    if (!Usable(d[0])) return LUDecompositionError(ui::Format("calculate_dc_delta_u_or_v_Sparse: pivot 0 = %f", d[0]));
    for (int R = 1; R < N; ++R) {
        const int Fr = first[R];
        if (profileOf[R] < 0) {
            lo[R - 1] /= d[R - 1];
            d[R] -= lo[R - 1] * up[R - 1];
        } else {
            double* row = &rowAt(R, Fr);  // entry t at row[t - Fr], t <= R - 2
            double* col = &colAt(R, Fr);
            // U[t][R] = A[t][R] - sum over q < t of L[t][q] U[q][R].
            for (int t = Fr; t <= R - 1; ++t) {
                double v = t < R - 1 ? col[t - Fr] : up[R - 1];
                if (t - 1 >= Fr) v -= lo[t - 1] * col[t - 1 - Fr];
                if (profileOf[t] >= 0) {
                    const int q0 = std::max(Fr, first[t]);
                    const double* lt = &rowAt(t, first[t]);
                    for (int q = q0; q <= t - 2; ++q) v -= lt[q - first[t]] * col[q - Fr];
                }
                if (t < R - 1)
                    col[t - Fr] = v;
                else
                    up[R - 1] = v;
            }
            // L[R][t] = (A[R][t] - sum over q < t of L[R][q] U[q][t]) / U[t][t].
            for (int t = Fr; t <= R - 1; ++t) {
                double v = t < R - 1 ? row[t - Fr] : lo[R - 1];
                if (t - 1 >= Fr) v -= row[t - 1 - Fr] * up[t - 1];
                if (profileOf[t] >= 0) {
                    const int q0 = std::max(Fr, first[t]);
                    const double* ut = &colAt(t, first[t]);
                    for (int q = q0; q <= t - 2; ++q) v -= row[q - Fr] * ut[q - first[t]];
                }
                v /= d[t];
                if (t < R - 1)
                    row[t - Fr] = v;
                else
                    lo[R - 1] = v;
            }
            double p = d[R];
            for (int q = Fr; q <= R - 2; ++q) p -= row[q - Fr] * col[q - Fr];
            d[R] = p - lo[R - 1] * up[R - 1];
        }
        if (!Usable(d[R]))
            return LUDecompositionError(ui::Format("calculate_dc_delta_u_or_v_Sparse: pivot %i = %f", R, d[R]));
    }

    // Forward substitution with the unit lower factor, backward by columns of the upper one.
    double* y = w.y.data();
    double* x = w.x.data();
    for (int i = 0; i < N; ++i) {
        double v = F[static_cast<std::size_t>(i)];
        if (i > 0) v -= lo[i - 1] * y[i - 1];
        if (profileOf[i] >= 0) {
            const double* row = &rowAt(i, first[i]);
            for (int q = first[i]; q <= i - 2; ++q) v -= row[q - first[i]] * y[q];
        }
        y[i] = v;
    }
    for (int j = N - 1; j >= 0; --j) {
        const double xj = y[j] / d[j];
        x[j] = xj;
        if (j > 0) y[j - 1] -= up[j - 1] * xj;
        if (profileOf[j] >= 0) {
            const double* col = &colAt(j, first[j]);
            for (int q = first[j]; q <= j - 2; ++q) y[q] -= col[q - first[j]] * xj;
        }
    }
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(x[i]))
            return LUDecompositionError(ui::Format("calculate_dc_delta_u_or_v_Sparse: no finite solution at %i", i));
    std::copy_n(x, N, delta.begin());
    return 0;
}
