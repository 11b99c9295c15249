// Shared pieces of the off-band solves (solver/off_band_solve.cpp and the files it draws on): the
// iteration's constants and storage, the row scales and products of the off-band and cross
// elements, and the check of a band solution (off_band_check.cpp). Only those files include it.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "model/capacities.h"
#include "solver/matrix_kit.h"
#include "solver/off_band_solve.h"
#include "solver/sparse_elements.h"

namespace offband {

constexpr int kMaxUnknowns = 3 * MAX_NUM_MESHPOINTS;
constexpr int kRestart = 40;          // Krylov vectors before a restart
constexpr int kCycles = 4;            // restarts
constexpr double kTolerance = 1e-12;  // scaled residue relative to the scaled right-hand side
constexpr double kAcceptable = 1e-6;  // a residue the Newton step can still use when the iteration stalls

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

inline KrylovWork& Work() {
    static const std::unique_ptr<KrylovWork> work = std::make_unique<KrylovWork>();
    return *work;
}

// Krylov steps of the last solve (`LastOffBandSolveSteps`).
inline int lastSteps = 0;

inline double Norm(const double* a, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += a[i] * a[i];
    return std::sqrt(s);
}

// Adds the off-band elements of one carrier to row scale `scale` (entry `stride` * row + `offset`).
inline void ScaleOffBand(const OffBandElements& off, int N, int stride, int offset, double* scale) {
    for (int k = 0; k < off.count; ++k) {
        const int r = off.pairs[k][0];
        if (r >= 0 && r < N)
            scale[stride * r + offset] = std::max(scale[stride * r + offset], std::fabs(off.values[k]));
    }
}

// out += O in, for the off-band elements of one carrier in the same layout.
inline void AddOffBandProduct(const OffBandElements& off, int N, int stride, int offset, const double* in,
                              double* out) {
    for (int k = 0; k < off.count; ++k) {
        const int r = off.pairs[k][0], c = off.pairs[k][1];
        if (r >= 0 && r < N && c >= 0 && c < N) out[stride * r + offset] += off.values[k] * in[stride * c + offset];
    }
}

inline bool AllFinite(const double* a, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(a[i])) return false;
    return true;
}

// A zero row scale (an empty row) counts as 1: the row is left as it is.
inline void CompleteScale(double* scale, int n) {
    for (int i = 0; i < n; ++i)
        if (!(scale[i] > 0.0) || !std::isfinite(scale[i])) scale[i] = 1.0;
}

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

// out += C in for the cross elements (unknown indices).
inline void AddCrossProduct(const CrossElements& cross, int n, const double* in, double* out) {
    for (int k = 0; k < cross.count; ++k) {
        const int r = cross.pairs[k][0], c = cross.pairs[k][1];
        if (r >= 0 && r < n && c >= 0 && c < n) out[r] += cross.values[k] * in[c];
    }
}

inline void ScaleCross(const CrossElements& cross, int n, double* scale) {
    for (int k = 0; k < cross.count; ++k) {
        const int r = cross.pairs[k][0];
        if (r >= 0 && r < n) scale[r] = std::max(scale[r], std::fabs(cross.values[k]));
    }
}

// The check of a band solution and the block band's scales and products (off_band_check.cpp).

// Whether the band solution x solves the whole system A x = F to the iteration's tolerance, given
// t = A x and the row scales in w.scale (completed here as CompleteScale completes them). Returns 1
// when it does, 0 when it does not (`fnorm` then holds the scaled norm of F), -1 when the scaled
// norm of F is not finite.
int BandSolutionStands(const double* F, const double* t, int n, KrylovWork& w, double& fnorm);

// The largest entry (in size) of each row of the 3x3 block band: entry 3k + a for row a of node k.
void BlockRowScales(const Phiuv_trimatrix& J, int N, double* s);

// out = J in for the 3x3 block band of N nodes.
void BlockBandProduct(const Phiuv_trimatrix& J, int N, const double* in, double* out);

// BlockRowScales and BlockBandProduct of the solution x (by nodes) in one pass over the band.
void BlockRowScalesAndProduct(const Phiuv_trimatrix& J, int N, const vector_3x1* x, double* s, double* t);

// ScaleOffBand and AddOffBandProduct of one carrier's off-band elements (variable `offset` of the
// coupled nodes) in one pass, x the solution by nodes, for the check of a band solution.
void AddOffBandScalesAndProductForCheck(const OffBandElements& off, int N, int offset, const vector_3x1* x, double* s,
                                        double* t);

}  // namespace offband
