#include "solver/off_band_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "model/calculation_variables.h"
#include "physics/vector_clones.h"
#include "solver/block_tridiagonal.h"
#include "solver/sparse_elements.h"
#include "solver/tridiagonal.h"
#include "ui/format.h"

namespace {

constexpr int kMaxUnknowns = 3 * MAX_NUM_MESHPOINTS;
constexpr int kRestart = 40;             // Krylov vectors before a restart
constexpr int kCycles = 4;               // restarts
constexpr double kTolerance = 1e-12;     // scaled residue relative to the scaled right-hand side
constexpr double kAcceptable = 1e-6;     // a residue the Newton step can still use when the iteration stalls

// Storage of the iteration, made once.
struct KrylovWork {
    std::vector<double> V = std::vector<double>(static_cast<std::size_t>(kRestart + 1) * kMaxUnknowns);
    std::vector<double> H = std::vector<double>(static_cast<std::size_t>(kRestart + 1) * kRestart);
    std::vector<double> cs = std::vector<double>(kRestart), sn = std::vector<double>(kRestart);
    std::vector<double> g = std::vector<double>(kRestart + 1), y = std::vector<double>(kRestart);
    std::vector<double> scale = std::vector<double>(kMaxUnknowns);  // largest entry of each row
    std::vector<double> x = std::vector<double>(kMaxUnknowns);
    std::vector<double> r = std::vector<double>(kMaxUnknowns);
    std::vector<double> t = std::vector<double>(kMaxUnknowns);
    std::vector<double> z = std::vector<double>(kMaxUnknowns);
    std::vector<double> f = std::vector<double>(kMaxUnknowns);  // right-hand side of a block system
    // Tridiagonal factors of the scalar band.
    std::vector<double> gamma = std::vector<double>(MAX_NUM_MESHPOINTS);
    std::vector<double> beta = std::vector<double>(MAX_NUM_MESHPOINTS);
    // Block rows handed to the block solves.
    Phiuv_row F3{MAX_NUM_MESHPOINTS}, X3{MAX_NUM_MESHPOINTS};
    uv_row F2{MAX_NUM_MESHPOINTS}, X2{MAX_NUM_MESHPOINTS};
};

KrylovWork& Work() {
    static const std::unique_ptr<KrylovWork> work = std::make_unique<KrylovWork>();
    return *work;
}

int lastSteps = 0;

// Four doubles, each lane computed as the same operation on a double computes it: the check of a
// band solution works on the three rows of a node's blocks (the fourth lane zero and unused) or on
// four entries at once. (No helper takes or returns a Quad by value: the code compiled for the
// narrower registers passes them differently.)
typedef double Quad __attribute__((vector_size(32)));
typedef std::int64_t QuadBits __attribute__((vector_size(32)));

double Norm(const double* a, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += a[i] * a[i];
    return std::sqrt(s);
}

// Adds the off-band elements of one carrier to row scale `scale` (entry `stride` * row + `offset`).
void ScaleOffBand(const OffBandElements& off, int N, int stride, int offset, double* scale) {
    for (int k = 0; k < off.count; ++k) {
        const int r = off.pairs[k][0];
        if (r >= 0 && r < N) scale[stride * r + offset] = std::max(scale[stride * r + offset], std::fabs(off.values[k]));
    }
}

// out += O in, for the off-band elements of one carrier in the same layout.
void AddOffBandProduct(const OffBandElements& off, int N, int stride, int offset, const double* in, double* out) {
    for (int k = 0; k < off.count; ++k) {
        const int r = off.pairs[k][0], c = off.pairs[k][1];
        if (r >= 0 && r < N && c >= 0 && c < N) out[stride * r + offset] += off.values[k] * in[stride * c + offset];
    }
}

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

bool AllFinite(const double* a, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(a[i])) return false;
    return true;
}

// A zero row scale (an empty row) counts as 1: the row is left as it is.
void CompleteScale(double* scale, int n) {
    for (int i = 0; i < n; ++i)
        if (!(scale[i] > 0.0) || !std::isfinite(scale[i])) scale[i] = 1.0;
}

// The exact inverse of the band completed by the far elements, through the update of their columns:
// with A = B + W P^T (P picks the m distinct columns, W holds their elements),
// A^-1 f = y - Z (I + P^T Z)^-1 P^T y, y = B^-1 f, Z = B^-1 W.
constexpr int kMaxColumns = 600;

// The distinct unknowns an update picks (its columns or rows), in the order first met, with the
// place of each unknown among them (-1 when not picked). Cleared by forgetting only the picked ones.
template <int Capacity>
struct PickedUnknowns {
    std::vector<int> slot = std::vector<int>(kMaxUnknowns, -1);
    std::vector<int> picked = std::vector<int>(Capacity);
    int m = 0;

    void Forget() {
        for (int a = 0; a < m; ++a) slot[picked[a]] = -1;
        m = 0;
    }
    // Picks unknown i; false when the capacity is reached.
    bool Take(int i) {
        if (slot[i] >= 0) return true;
        if (m == Capacity) return false;
        slot[i] = m;
        picked[m++] = i;
        return true;
    }
};

struct LowRankWork : PickedUnknowns<kMaxColumns> {
    std::vector<int> pivots = std::vector<int>(kMaxColumns);
    std::vector<double> g = std::vector<double>(kMaxColumns);
    std::vector<double> Z;  // m columns of n, grown when needed and kept
    std::vector<double> S;  // m x m, LU factors
    std::vector<double> t = std::vector<double>(kMaxUnknowns);
    int n = 0;
};

LowRankWork& LowRank() {
    static const std::unique_ptr<LowRankWork> work = std::make_unique<LowRankWork>();
    return *work;
}

// Calls `each`(row, column, value) for every nonzero off-band element of both carriers in unknown
// indices.
template <class Each>
void ForEachOffBand(const OffBandElements& electrons, const OffBandElements& holes, int N, int stride, int offsetN,
                    int offsetP, Each&& each) {
    auto list = [&](const OffBandElements& off, int offset) {
        for (int k = 0; k < off.count; ++k) {
            const int r = off.pairs[k][0], c = off.pairs[k][1];
            if (r >= 0 && r < N && c >= 0 && c < N && off.values[k] != 0.0)
                each(stride * r + offset, stride * c + offset, off.values[k]);
        }
    };
    list(electrons, offsetN);
    list(holes, offsetP);
}

// Calls `each`(row, column, value) for every nonzero far element in unknown indices: the off-band
// elements of both carriers, then the cross elements.
template <class Each>
void ForEachFar(const OffBandElements& electrons, const OffBandElements& holes, const CrossElements& cross, int N,
                int stride, int offsetN, int offsetP, Each each) {
    ForEachOffBand(electrons, holes, N, stride, offsetN, offsetP, each);
    const int n = stride * N;
    for (int k = 0; k < cross.count; ++k) {
        const int r = cross.pairs[k][0], c = cross.pairs[k][1];
        if (r >= 0 && r < n && c >= 0 && c < n && cross.values[k] != 0.0) each(r, c, cross.values[k]);
    }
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
    ForEachFar(electrons, holes, cross, N, stride, offsetN, offsetP, [&](int r, int c, double value) {
        L.Z[static_cast<std::size_t>(L.slot[c]) * n + r] += value;
    });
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

// out += C in for the cross elements (unknown indices).
void AddCrossProduct(const CrossElements& cross, int n, const double* in, double* out) {
    for (int k = 0; k < cross.count; ++k) {
        const int r = cross.pairs[k][0], c = cross.pairs[k][1];
        if (r >= 0 && r < n && c >= 0 && c < n) out[r] += cross.values[k] * in[c];
    }
}

void ScaleCross(const CrossElements& cross, int n, double* scale) {
    for (int k = 0; k < cross.count; ++k) {
        const int r = cross.pairs[k][0];
        if (r >= 0 && r < n) scale[r] = std::max(scale[r], std::fabs(cross.values[k]));
    }
}

// Banded elimination with partial pivoting of the whole system, for far elements within a moderate
// reach: exact to rounding however far the elements outweigh the band. Row r keeps the columns
// r - kl .. r + ku + kl (the pivoting fills up to kl further).
constexpr int kMaxBandReach = 400;

struct BandedWork {
    std::vector<double> A;  // grown when needed and kept
    std::vector<double> b = std::vector<double>(kMaxUnknowns);
};

BandedWork& Banded() {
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
    const int result = Gmres(F, n, w,
                             [&](const double* in, double* out) { return SolveLowRank(in, out, L, solveBand); }, apply);
    L.Forget();
    return result;
}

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

RowUpdateWork& RowUpdate() {
    static const std::unique_ptr<RowUpdateWork> work = std::make_unique<RowUpdateWork>();
    return *work;
}


// LU factors with partial pivoting of the m x m matrix S in place; false on a zero or non-finite
// pivot.
bool FactorSmall(double* S, int* pivots, int m) {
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
void SolveSmall(const double* S, const int* pivots, int m, double* g) {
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
    ForEachOffBand(electrons, holes, N, stride, offsetN, offsetP, [&](int r, int, double) { fits = fits && R.Take(r); });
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
        for (int b = 0; b < m; ++b) S[static_cast<std::size_t>(a) * m + b] += value * R.Z[static_cast<std::size_t>(b) * n + c];
    });
    if (!FactorSmall(S, R.pivots.data(), m)) {
        R.Forget();
        return false;
    }
    return true;
}

// out = A^-1 in with the prepared update of the rows.
template <class SolveBand>
int SolveRowUpdate(const double* in, double* out, const OffBandElements& electrons, const OffBandElements& holes,
                   int N, int stride, int offsetN, int offsetP, RowUpdateWork& R, SolveBand solveBand) {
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

// The sums of (F[i] p[i])^2 and of ((F[i] - t[i]) p[i])^2 in one pass, p[i] the power of two with
// p[i] / 2 < 1 / s[i] <= p[i], each summed in four interleaved partial sums; both NaN when a scale
// lies outside [2^-1000, 2^1001). Each term lies between the square of the scaled entry F[i] / s[i]
// (or (F[i] - t[i]) / s[i]) and a quarter of it, the power-of-two product being exact, so each sum
// bounds the sum of those squares within a factor 4, up to the rounding of the sums (relative 2n
// units of the last place whatever their order). Each scale is first completed as CompleteScale
// completes it, and written back.
VELDO_VECTOR_CLONES void CompleteScalesAndBoundSquares(const double* F, const double* t, double* s, int n,
                                                       double& fBound, double& rBound) {
    using Bits = std::int64_t __attribute__((vector_size(32)));
    Quad sumF = {0.0, 0.0, 0.0, 0.0}, sumR = {0.0, 0.0, 0.0, 0.0};
    Bits inRange = {-1, -1, -1, -1};
    // s in [2^(e - 1023), 2^(e - 1022)) for the biased exponent e, so 1 / s in (2^(1022 - e), 2^(1023 - e)].
    auto add = [&](const Quad& scale, const Quad& f, const Quad& r) {
        Bits e;
        std::memcpy(&e, &scale, sizeof e);
        e = e >> 52;  // a sign (not expected) makes e negative, so out of range
        const Bits fits = (e >= 23) & (e <= 2023);
        inRange &= fits;
        const Bits powerBits = ((2046 - e) << 52) & fits;
        Quad p;
        std::memcpy(&p, &powerBits, sizeof p);
        const Quad a = f * p, b = r * p;
        sumF += a * a;
        sumR += b * b;
    };
    const Quad one = {1.0, 1.0, 1.0, 1.0};
    const double largest = std::numeric_limits<double>::max();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Quad f, a, scale;
        std::memcpy(&f, F + i, sizeof f);
        std::memcpy(&a, t + i, sizeof a);
        std::memcpy(&scale, s + i, sizeof scale);
        scale = (scale > 0.0) & (scale <= largest) ? scale : one;  // NaN, zero and infinity become 1
        std::memcpy(s + i, &scale, sizeof scale);
        add(scale, f, f - a);
    }
    if (i < n) {
        Quad f = {0.0, 0.0, 0.0, 0.0}, r = {0.0, 0.0, 0.0, 0.0}, scale = one;
        CompleteScale(s + i, n - i);
        for (int l = 0; i + l < n; ++l) {
            f[l] = F[i + l];
            r[l] = F[i + l] - t[i + l];
            scale[l] = s[i + l];
        }
        add(scale, f, r);
    }
    if (!(inRange[0] && inRange[1] && inRange[2] && inRange[3])) {
        fBound = rBound = std::nan("");
        return;
    }
    fBound = (sumF[0] + sumF[1]) + (sumF[2] + sumF[3]);
    rBound = (sumR[0] + sumR[1]) + (sumR[2] + sumR[3]);
}

// Whether the band solution x solves the whole system A x = F to the iteration's tolerance, given
// t = A x and the row scales in w.scale (completed here as CompleteScale completes them). Returns 1
// when it does, 0 when it does not (`fnorm` then holds the scaled norm of F), -1 when the scaled
// norm of F is not finite.
//
// The decision is first made without a division: the squared scaled norms of the right-hand side
// and of the residue are each bounded within a factor 4 by CompleteScalesAndBoundSquares. A residue
// bound below a quarter of the tolerance (squared) accepts, one above four times it rejects, each
// with a margin of 1e-9 that covers every rounding of the bounds and of the scaled sums themselves
// (under 1e-12 relative for the sizes here); only in between are the scaled norms formed. The
// decision is the one the scaled norms give, always.
int BandSolutionStands(const double* F, const double* t, int n, KrylovWork& w, double& fnorm) {
    double* r = w.r.data();
    double* s = w.scale.data();
    double fBound = 0.0, rBound = 0.0;
    CompleteScalesAndBoundSquares(F, t, s, n, fBound, rBound);
    auto scaledNorm = [&] {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double f = F[i] / s[i];
            sum += f * f;
        }
        return std::sqrt(sum);
    };
    // Whether the residue F - t is within the tolerance of fnorm.
    auto residueSmall = [&] {
        for (int i = 0; i < n; ++i) r[i] = (F[i] - t[i]) / s[i];
        const double residue = Norm(r, n);
        return std::isfinite(residue) && residue <= kTolerance * fnorm;
    };
    // Within this range of its bound the scaled norm of F is finite and not zero.
    if (!(fBound >= 1e-200 && fBound <= 1e200)) {
        fnorm = scaledNorm();
        if (!std::isfinite(fnorm)) return -1;
        return fnorm == 0.0 || residueSmall() ? 1 : 0;
    }
    constexpr double kAccept = 0.25 * kTolerance * kTolerance * (1.0 - 1e-9);
    constexpr double kReject = 4.0 * kTolerance * kTolerance * (1.0 + 1e-9);
    fnorm = 0.0;
    if (rBound <= kAccept * fBound) return 1;
    fnorm = scaledNorm();
    return !(std::isfinite(rBound) && rBound >= kReject * fBound) && residueSmall() ? 1 : 0;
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

// The largest entry (in size) of each row of the 3x3 block band: entry 3k + a for row a of node k.
// A NaN entry is passed over, as std::max passes it over.
VELDO_VECTOR_CLONES void BlockRowScales(const Phiuv_trimatrix& J, int N, double* s) {
    for (int k = 0; k < N; ++k) {
        const double* lower = J.lower[k][0].data();
        const double* diagonal = J.diagonal[k][0].data();
        const double* upper = J.upper[k][0].data();
        double t[9];
        for (int j = 0; j < 9; ++j) {
            const double l = std::fabs(lower[j]), d = std::fabs(diagonal[j]), u = std::fabs(upper[j]);
            double m = 0.0;
            m = l > m ? l : m;
            m = d > m ? d : m;
            m = u > m ? u : m;
            t[j] = m;
        }
        for (int a = 0; a < 3; ++a) {
            double m = t[3 * a];
            m = t[3 * a + 1] > m ? t[3 * a + 1] : m;
            m = t[3 * a + 2] > m ? t[3 * a + 2] : m;
            s[3 * k + a] = m;
        }
    }
}

// out = J in for the 3x3 block band of N nodes. Each entry sums its terms in one fixed order: per
// column of the block, the node's own block, then the lower and the upper neighbour's where they exist.
template <bool Lower, bool Upper>
inline void BlockRowProduct(const Phiuv_trimatrix& J, int k, const double* in, double* out) {
    for (int a = 0; a < 3; ++a) {
        double v = 0.0;
        for (int c = 0; c < 3; ++c) {
            v += J.diagonal[k][a][c] * in[3 * k + c];
            if constexpr (Lower) v += J.lower[k][a][c] * in[3 * (k - 1) + c];
            if constexpr (Upper) v += J.upper[k][a][c] * in[3 * (k + 1) + c];
        }
        out[3 * k + a] = v;
    }
}

VELDO_VECTOR_CLONES void BlockBandProduct(const Phiuv_trimatrix& J, int N, const double* in, double* out) {
    if (N == 1) {
        BlockRowProduct<false, false>(J, 0, in, out);
        return;
    }
    BlockRowProduct<false, true>(J, 0, in, out);
    for (int k = 1; k + 1 < N; ++k) BlockRowProduct<true, true>(J, k, in, out);
    BlockRowProduct<true, false>(J, N - 1, in, out);
}

// Column c of a 3x3 block into q, its rows in the first three lanes.
[[gnu::always_inline]] inline void BlockColumn(const matrix_3x3& M, int c, Quad& q) {
    q = Quad{M[0][c], M[1][c], M[2][c], 0.0};
}

// Lane by lane m becomes the larger of m and |q|; a NaN in q leaves m, as BlockRowScales passes it over.
[[gnu::always_inline]] inline void KeepLargerInSize(Quad& m, const Quad& q) {
    QuadBits bits;
    std::memcpy(&bits, &q, sizeof bits);
    bits &= std::numeric_limits<std::int64_t>::max();  // clears the sign: |q|
    Quad size;
    std::memcpy(&size, &bits, sizeof size);
    m = size > m ? size : m;
}

// The row scales (as BlockRowScales) and t = J x (as BlockBandProduct) of node k in one read of its
// blocks, x the solution by nodes. Each lane (a row of the node) takes the products in the order of
// BlockRowProduct, so t is the same to the bit; the largest size of a row does not depend on the
// order in which its entries are compared (a NaN entry is passed over), so neither does s.
template <bool Lower, bool Upper>
[[gnu::always_inline]] inline void NodeScalesAndProduct(const Phiuv_trimatrix& J, int k, const vector_3x1* x, double* s,
                                                        double* t) {
    Quad v = {0.0, 0.0, 0.0, 0.0};
    Quad m = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        Quad d, l, u;
        BlockColumn(J.diagonal[k], c, d);
        BlockColumn(J.lower[k], c, l);
        BlockColumn(J.upper[k], c, u);
        v = v + d * x[k][c];
        if constexpr (Lower) v = v + l * x[k - 1][c];
        if constexpr (Upper) v = v + u * x[k + 1][c];
        KeepLargerInSize(m, l);
        KeepLargerInSize(m, d);
        KeepLargerInSize(m, u);
    }
    for (int a = 0; a < 3; ++a) {
        s[3 * k + a] = m[a];
        t[3 * k + a] = v[a];
    }
}

// BlockRowScales and BlockBandProduct of the solution x (by nodes) in one pass over the band.
VELDO_VECTOR_CLONES void BlockRowScalesAndProduct(const Phiuv_trimatrix& J, int N, const vector_3x1* x, double* s,
                                                  double* t) {
    if (N == 1) {
        NodeScalesAndProduct<false, false>(J, 0, x, s, t);
        return;
    }
    NodeScalesAndProduct<false, true>(J, 0, x, s, t);
    for (int k = 1; k + 1 < N; ++k) NodeScalesAndProduct<true, true>(J, k, x, s, t);
    NodeScalesAndProduct<true, false>(J, N - 1, x, s, t);
}

// ScaleOffBand and AddOffBandProduct of one carrier's off-band elements (variable `offset` of the
// coupled nodes) in one pass, x the solution by nodes, for the check of a band solution: the same
// maxima, and the same sums in list order up to the sign of a zero sum. The elements of a row that
// follow one another in the list (a contact's row holds hundreds) are summed in registers, in the
// same order as through memory. A zero element is passed over where it begins a run: it leaves the
// scale as it is and adds to the product a zero (x is finite), which can change only the sign of a
// zero entry of t; the check takes the residue F - t only squared, so it sees no such difference.
void AddOffBandScalesAndProductForCheck(const OffBandElements& off, int N, int offset, const vector_3x1* x, double* s,
                                        double* t) {
    const double* values = off.values.data();
    const std::array<int, 2>* pairs = off.pairs.data();
    const int count = off.count;
    for (int k = 0; k < count;) {
        const int r = pairs[k][0];
        if (values[k] == 0.0 || r < 0 || r >= N) {
            ++k;
            continue;
        }
        double scale = s[3 * r + offset], sum = t[3 * r + offset];
        do {
            const double value = values[k];
            const int c = pairs[k][1];
            scale = std::max(scale, std::fabs(value));
            if (c >= 0 && c < N) sum += value * x[c][offset];
            ++k;
        } while (k < count && pairs[k][0] == r);
        s[3 * r + offset] = scale;
        t[3 * r + offset] = sum;
    }
}

}  // namespace

void CrossElements::Add(int row, int column, double value) {
    if (static_cast<int>(values.size()) <= count) {
        values.resize(static_cast<std::size_t>(count) + 1);
        pairs.resize(static_cast<std::size_t>(count) + 1);
    }
    values[count] = value;
    pairs[count] = {row, column};
    ++count;
}

int LastOffBandSolveSteps() { return lastSteps; }

int SolveScalarWithOffBand(const trimatrix& J, const std::vector<double>& F, const OffBandElements& off,
                           std::vector<double>& delta, int N) {
    N = std::clamp(N, 0, std::min({MAX_NUM_MESHPOINTS, J.size(), static_cast<int>(F.size())}));
    if (N == 0) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
    KrylovWork& w = Work();
    double* s = w.scale.data();
    for (int k = 0; k < N; ++k) s[k] = std::max({std::fabs(J[k][0]), std::fabs(J[k][1]), std::fabs(J[k][2])});
    ScaleOffBand(off, N, 1, 0, s);
    CompleteScale(s, N);
    // Factors of the scaled band, computed once: gamma the multipliers, beta the pivots.
    double b = J[0][1] / s[0];
    if (!(b != 0.0 && std::isfinite(b))) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
    w.beta[0] = b;
    w.gamma[0] = 0.0;
    for (int k = 1; k < N; ++k) {
        w.gamma[k] = J[k - 1][2] / s[k - 1] / b;
        b = J[k][1] / s[k] - w.gamma[k] * J[k][0] / s[k];
        if (!(b != 0.0 && std::isfinite(b))) return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
        w.beta[k] = b;
    }
    auto solveBand = [&](const double* in, double* out) {
        out[0] = in[0] / s[0] / w.beta[0];
        for (int k = 1; k < N; ++k) out[k] = (in[k] / s[k] - out[k - 1] * J[k][0] / s[k]) / w.beta[k];
        for (int k = N - 2; k >= 0; --k) out[k] -= w.gamma[k + 1] * out[k + 1];
        return AllFinite(out, N) ? 0 : -1;
    };
    auto apply = [&](const double* in, double* out) {
        for (int k = 0; k < N; ++k) {
            double a = J[k][1] * in[k];
            if (k > 0) a += J[k][0] * in[k - 1];
            if (k + 1 < N) a += J[k][2] * in[k + 1];
            out[k] = a;
        }
        AddOffBandProduct(off, N, 1, 0, in, out);
    };
    const OffBandElements none;
    if (GmresWithRows(F.data(), N, 1, 0, 0, off, none, w, solveBand, apply) != 0 || !AllFinite(w.x.data(), N))
        return LUDecompositionError("calculate_dc_delta_u_or_v_Sparse");
    std::copy_n(w.x.begin(), N, delta.begin());
    return 0;
}

namespace {

int SolveCoupled(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                 const OffBandElements& electrons, const OffBandElements& holes, const CrossElements* cross,
                 Phiuv_row& X, const MeshData& mesh) {
    const int N = std::clamp(mesh.N, 0,
                             std::min({MAX_NUM_MESHPOINTS, static_cast<int>(J.diagonal.size()),
                                       static_cast<int>(F.row.size()), static_cast<int>(X.row.size())}));
    if (N == 0) return 0;
    const int n = 3 * N;
    const int L = std::clamp(mesh.numberOfLayers, 1, MAX_NUM_LAYERS);
    KrylovWork& w = Work();
    double* s = w.scale.data();
    auto interfaceBlock = [&](int i) -> const matrix_3x3* {
        if (i < 0 || i >= L - 1 || i >= static_cast<int>(E.size()) || E[i][0][0] == 0.0) return nullptr;
        return &E[i];
    };
    // The interface blocks' sizes into the row scales.
    auto scaleInterfaces = [&] {
        for (int i = 0; i < L - 1; ++i)
            if (const matrix_3x3* e = interfaceBlock(i)) {
                const int k = mesh.lastPoint[i];
                if (k >= 0 && k + 2 < N)
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) s[3 * k + a] = std::max(s[3 * k + a], std::fabs((*e)[a][c]));
            }
    };
    // out += E in for the interface blocks.
    auto addInterfaceProducts = [&](const double* in, double* out) {
        for (int i = 0; i < L - 1; ++i)
            if (const matrix_3x3* e = interfaceBlock(i)) {
                const int k = mesh.lastPoint[i];
                if (k >= 0 && k + 2 < N)
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) out[3 * k + a] += (*e)[a][c] * in[3 * (k + 2) + c];
            }
    };
    double* rhs = w.f.data();
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < 3; ++a) rhs[3 * k + a] = F.row[k][a];
    // Without cross elements, and when X is not F itself, the band solution goes straight into X,
    // and the row scales and its product with the whole matrix are formed in one pass over the band:
    // when it stands (as mostly), that is all. The same scales, the same product and so the same
    // decision as the general path.
    const bool checkInPlace = cross == nullptr && &X != &F;
    if (!checkInPlace) {
        BlockRowScales(J, N, s);
        scaleInterfaces();
        ScaleOffBand(electrons, N, 3, 1, s);
        ScaleOffBand(holes, N, 3, 2, s);
        if (cross != nullptr) ScaleCross(*cross, n, s);
        CompleteScale(s, n);
    }
    auto solveBand = [&](const double* in, double* out) {
        // The right-hand side itself is solved for without a copy.
        if (in != rhs)
            for (int k = 0; k < N; ++k) w.F3.row[k] = {in[3 * k], in[3 * k + 1], in[3 * k + 2]};
        if (tridiagonal_3x3(J, E, in != rhs ? w.F3 : F, w.X3, mesh) != 0) return -1;
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 3; ++a) out[3 * k + a] = w.X3.row[k][a];
        return 0;
    };
    auto apply = [&](const double* in, double* out) {
        BlockBandProduct(J, N, in, out);
        addInterfaceProducts(in, out);
        AddOffBandProduct(electrons, N, 3, 1, in, out);
        AddOffBandProduct(holes, N, 3, 2, in, out);
        if (cross != nullptr) AddCrossProduct(*cross, n, in, out);
    };
    if (checkInPlace) {
        RowUpdate();  // the storage of the completion, made with the first solve
        lastSteps = 0;
        if (tridiagonal_3x3(J, E, F, X, mesh) != 0)
            return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
        const vector_3x1* x = X.row.data();
        double* t = w.t.data();
        BlockRowScalesAndProduct(J, N, x, s, t);
        scaleInterfaces();
        for (int i = 0; i < L - 1; ++i)
            if (const matrix_3x3* e = interfaceBlock(i)) {
                const int k = mesh.lastPoint[i];
                if (k >= 0 && k + 2 < N)
                    for (int a = 0; a < 3; ++a)
                        for (int c = 0; c < 3; ++c) t[3 * k + a] += (*e)[a][c] * x[k + 2][c];
            }
        AddOffBandScalesAndProductForCheck(electrons, N, 1, x, s, t);
        AddOffBandScalesAndProductForCheck(holes, N, 2, x, s, t);
        double fnorm = 0.0;
        const int stands = BandSolutionStands(rhs, t, n, w, fnorm);
        if (stands > 0) return 0;  // tridiagonal_3x3 has checked that X is finite
        if (stands < 0) return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 3; ++a) w.x[3 * k + a] = X.row[k][a];
        if (CompleteWithRows(rhs, N, 3, 1, 2, electrons, holes, w, fnorm, solveBand, apply) != 0 ||
            !AllFinite(w.x.data(), n))
            return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
        for (int k = 0; k < N; ++k) X.row[k] = {w.x[3 * k], w.x[3 * k + 1], w.x[3 * k + 2]};
        return 0;
    }
    // The reach of the system: the blocks' own, the interface blocks' and the far elements'.
    int reach = 5;
    for (int i = 0; i < L - 1; ++i)
        if (interfaceBlock(i) != nullptr) reach = 8;
    if (cross != nullptr)
        ForEachFar(electrons, holes, *cross, N, 3, 1, 2,
                   [&](int r, int c, double) { reach = std::max(reach, std::abs(r - c)); });
    int solved;
    if (cross != nullptr && reach <= kMaxBandReach) {
        auto elements = [&](auto visit) {
            for (int k = 0; k < N; ++k)
                for (int a = 0; a < 3; ++a)
                    for (int c = 0; c < 3; ++c) {
                        visit(3 * k + a, 3 * k + c, J.diagonal[k][a][c]);
                        if (k > 0) visit(3 * k + a, 3 * (k - 1) + c, J.lower[k][a][c]);
                        if (k + 1 < N) visit(3 * k + a, 3 * (k + 1) + c, J.upper[k][a][c]);
                    }
            for (int i = 0; i < L - 1; ++i)
                if (const matrix_3x3* e = interfaceBlock(i)) {
                    const int k = mesh.lastPoint[i];
                    if (k >= 0 && k + 2 < N)
                        for (int a = 0; a < 3; ++a)
                            for (int c = 0; c < 3; ++c) visit(3 * k + a, 3 * (k + 2) + c, (*e)[a][c]);
                }
            ForEachFar(electrons, holes, *cross, N, 3, 1, 2, visit);
        };
        lastSteps = 0;
        solved = SolveBandedPivoting(elements, rhs, n, reach, w.x.data());
    } else {
        solved = cross == nullptr ? GmresWithRows(rhs, N, 3, 1, 2, electrons, holes, w, solveBand, apply)
                                  : GmresWithFar(rhs, N, 3, 1, 2, electrons, holes, *cross, w, solveBand, apply);
    }
    if (solved != 0 || !AllFinite(w.x.data(), n))
        return LUDecompositionError("tridiagonal_3x3 with off-band elements: no solution");
    for (int k = 0; k < N; ++k) X.row[k] = {w.x[3 * k], w.x[3 * k + 1], w.x[3 * k + 2]};
    return 0;
}

int SolveLumped(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                const OffBandElements& holes, const CrossElements* cross, uv_row& X, int N) {
    N = std::clamp(N, 0,
                   std::min({MAX_NUM_MESHPOINTS, static_cast<int>(J.diagonal.size()), static_cast<int>(F.row.size()),
                             static_cast<int>(X.row.size())}));
    if (N == 0) return 0;
    const int n = 2 * N;
    KrylovWork& w = Work();
    double* s = w.scale.data();
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < 2; ++a) {
            double m = 0.0;
            for (int c = 0; c < 2; ++c)
                m = std::max({m, std::fabs(J.lower[k][a][c]), std::fabs(J.diagonal[k][a][c]),
                              std::fabs(J.upper[k][a][c])});
            s[2 * k + a] = m;
        }
    ScaleOffBand(electrons, N, 2, 0, s);
    ScaleOffBand(holes, N, 2, 1, s);
    if (cross != nullptr) ScaleCross(*cross, n, s);
    CompleteScale(s, n);
    auto solveBand = [&](const double* in, double* out) {
        for (int k = 0; k < N; ++k) w.F2.row[k] = {in[2 * k], in[2 * k + 1]};
        if (tridiagonal_2x2(J, w.F2, w.X2, N) != 0) return -1;
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 2; ++a) out[2 * k + a] = w.X2.row[k][a];
        return 0;
    };
    auto apply = [&](const double* in, double* out) {
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 2; ++a) {
                double v = 0.0;
                for (int c = 0; c < 2; ++c) {
                    v += J.diagonal[k][a][c] * in[2 * k + c];
                    if (k > 0) v += J.lower[k][a][c] * in[2 * (k - 1) + c];
                    if (k + 1 < N) v += J.upper[k][a][c] * in[2 * (k + 1) + c];
                }
                out[2 * k + a] = v;
            }
        AddOffBandProduct(electrons, N, 2, 0, in, out);
        AddOffBandProduct(holes, N, 2, 1, in, out);
        if (cross != nullptr) AddCrossProduct(*cross, n, in, out);
    };
    double* rhs = w.f.data();
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < 2; ++a) rhs[2 * k + a] = F.row[k][a];
    int reach = 3;
    if (cross != nullptr)
        ForEachFar(electrons, holes, *cross, N, 2, 0, 1, [&](int r, int c, double) { reach = std::max(reach, std::abs(r - c)); });
    int solved;
    if (cross != nullptr && reach <= kMaxBandReach) {
        auto elements = [&](auto visit) {
            for (int k = 0; k < N; ++k)
                for (int a = 0; a < 2; ++a)
                    for (int c = 0; c < 2; ++c) {
                        visit(2 * k + a, 2 * k + c, J.diagonal[k][a][c]);
                        if (k > 0) visit(2 * k + a, 2 * (k - 1) + c, J.lower[k][a][c]);
                        if (k + 1 < N) visit(2 * k + a, 2 * (k + 1) + c, J.upper[k][a][c]);
                    }
            ForEachFar(electrons, holes, *cross, N, 2, 0, 1, visit);
        };
        lastSteps = 0;
        solved = SolveBandedPivoting(elements, rhs, n, reach, w.x.data());
    } else {
        solved = cross == nullptr ? GmresWithRows(rhs, N, 2, 0, 1, electrons, holes, w, solveBand, apply)
                                  : GmresWithFar(rhs, N, 2, 0, 1, electrons, holes, *cross, w, solveBand, apply);
    }
    if (solved != 0 || !AllFinite(w.x.data(), n))
        return LUDecompositionError("tridiagonal_2x2 with off-band elements: no solution");
    for (int k = 0; k < N; ++k) X.row[k] = {w.x[2 * k], w.x[2 * k + 1]};
    return 0;
}

}  // namespace

int SolveCoupledWithOffBand(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                            const OffBandElements& electrons, const OffBandElements& holes, Phiuv_row& X,
                            const MeshData& mesh) {
    return SolveCoupled(J, E, F, electrons, holes, nullptr, X, mesh);
}

int SolveCoupledWithCross(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                          const OffBandElements& electrons, const OffBandElements& holes, const CrossElements& cross,
                          Phiuv_row& X, const MeshData& mesh) {
    return SolveCoupled(J, E, F, electrons, holes, &cross, X, mesh);
}

int SolveLumpedWithOffBand(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                           const OffBandElements& holes, uv_row& X, int N) {
    return SolveLumped(J, F, electrons, holes, nullptr, X, N);
}

int SolveLumpedWithCross(const uv_trimatrix& J, const uv_row& F, const OffBandElements& electrons,
                         const OffBandElements& holes, const CrossElements& cross, uv_row& X, int N) {
    return SolveLumped(J, F, electrons, holes, &cross, X, N);
}
