// The restarted GMRES iteration of the off-band solves, right-preconditioned by a solve of the band
// part (or of the band completed by an update of the far elements), on the row-scaled system.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "solver/off_band_internal.h"

namespace offband {

// Right-preconditioned restarted GMRES on the row-scaled system S^-1 A x = S^-1 F, the
// preconditioner being the solve of the band part: `solveBand`(in, out) solves B out = in,
// `apply`(in, out) writes A in. Starts from the band solution. Leaves the solution in w.x.
// Returns 0, or -1 when a band solve fails or the iteration ends far from the solution.
template <class SolveBand, class Apply>
int Gmres(const double* F, int n, KrylovWork& w, SolveBand solveBand, Apply apply) {
    lastSteps = 0;
    double* x = w.x.data();
    double* r = w.r.data();
    double* t = w.t.data();
    double* z = w.z.data();
    const double* s = w.scale.data();
    for (int i = 0; i < n; ++i) r[i] = F[i];
    if (solveBand(r, x) != 0) return -1;
    double fnorm = 0.0;
    for (int i = 0; i < n; ++i) {
        const double f = F[i] / s[i];
        fnorm += f * f;
    }
    fnorm = std::sqrt(fnorm);
    if (fnorm == 0.0) return 0;
    double residue = 0.0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        apply(x, t);
        for (int i = 0; i < n; ++i) r[i] = (F[i] - t[i]) / s[i];
        residue = Norm(r, n);
        if (!std::isfinite(residue)) return -1;
        if (residue <= kTolerance * fnorm) return 0;
        double* v0 = w.V.data();
        for (int i = 0; i < n; ++i) v0[i] = r[i] / residue;
        std::fill(w.g.begin(), w.g.end(), 0.0);
        w.g[0] = residue;
        int m = 0;
        for (int j = 0; j < kRestart; ++j) {
            ++lastSteps;
            const double* vj = w.V.data() + static_cast<std::size_t>(j) * n;
            double* vn = w.V.data() + static_cast<std::size_t>(j + 1) * n;
            for (int i = 0; i < n; ++i) t[i] = vj[i] * s[i];
            if (solveBand(t, z) != 0) return -1;
            apply(z, t);
            for (int i = 0; i < n; ++i) vn[i] = t[i] / s[i];
            double* h = w.H.data() + static_cast<std::size_t>(j) * (kRestart + 1);  // column j
            for (int i = 0; i <= j; ++i) {
                const double* vi = w.V.data() + static_cast<std::size_t>(i) * n;
                double d = 0.0;
                for (int q = 0; q < n; ++q) d += vi[q] * vn[q];
                h[i] = d;
                for (int q = 0; q < n; ++q) vn[q] -= d * vi[q];
            }
            h[j + 1] = Norm(vn, n);
            if (!std::isfinite(h[j + 1])) return -1;
            if (h[j + 1] > 0.0)
                for (int q = 0; q < n; ++q) vn[q] /= h[j + 1];
            for (int i = 0; i < j; ++i) {
                const double a = w.cs[i] * h[i] + w.sn[i] * h[i + 1];
                h[i + 1] = -w.sn[i] * h[i] + w.cs[i] * h[i + 1];
                h[i] = a;
            }
            const double d = std::hypot(h[j], h[j + 1]);
            w.cs[j] = d > 0.0 ? h[j] / d : 1.0;
            w.sn[j] = d > 0.0 ? h[j + 1] / d : 0.0;
            h[j] = d;
            h[j + 1] = 0.0;
            w.g[j + 1] = -w.sn[j] * w.g[j];
            w.g[j] = w.cs[j] * w.g[j];
            m = j + 1;
            if (std::fabs(w.g[j + 1]) <= kTolerance * fnorm || d == 0.0) break;
        }
        // y from the triangle, then x += band solve of S (V y).
        for (int i = m - 1; i >= 0; --i) {
            double a = w.g[i];
            for (int k = i + 1; k < m; ++k) a -= w.H[static_cast<std::size_t>(k) * (kRestart + 1) + i] * w.y[k];
            const double diag = w.H[static_cast<std::size_t>(i) * (kRestart + 1) + i];
            w.y[i] = diag != 0.0 ? a / diag : 0.0;
        }
        std::fill_n(t, n, 0.0);
        for (int k = 0; k < m; ++k) {
            const double* vk = w.V.data() + static_cast<std::size_t>(k) * n;
            for (int q = 0; q < n; ++q) t[q] += w.y[k] * vk[q];
        }
        for (int q = 0; q < n; ++q) t[q] *= s[q];
        if (solveBand(t, z) != 0) return -1;
        for (int q = 0; q < n; ++q) x[q] += z[q];
    }
    apply(x, t);
    for (int i = 0; i < n; ++i) r[i] = (F[i] - t[i]) / s[i];
    residue = Norm(r, n);
    return std::isfinite(residue) && residue <= kAcceptable * fnorm ? 0 : -1;
}

}  // namespace offband
