#include "ac/defect_ac_response.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

using cd = std::complex<double>;

// Up to this many times a level's rates the capture through it is taken in the form of the steady
// rate whatever the sizes of the terms.
constexpr double SLOW = 10.0;

Complex ToComplex(cd z) { return {z.real(), z.imag()}; }

// A measure of size that needs no square root: |re| + |im|, within a factor sqrt 2 of the modulus.
double Mag(cd z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

// Solves the m x m system `M` (row by row, m <= 5) for three right-hand sides in place, by
// Gaussian elimination with partial pivoting. An exactly zero pivot leaves that unknown 0.
void SolveSmall(int m, std::array<std::array<cd, MAX_DEFECT_STATES>, MAX_DEFECT_STATES>& M,
                std::array<std::array<cd, MAX_DEFECT_STATES>, 3>& rhs) {
    for (int j = 0; j < m; ++j) {
        int pivot = j;
        for (int i = j + 1; i < m; ++i)
            if (Mag(M[i][j]) > Mag(M[pivot][j])) pivot = i;
        if (pivot != j) {
            std::swap(M[pivot], M[j]);
            for (auto& r : rhs) std::swap(r[pivot], r[j]);
        }
        if (M[j][j] == cd{}) continue;
        for (int i = j + 1; i < m; ++i) {
            const cd f = M[i][j] / M[j][j];
            if (f == cd{}) continue;
            for (int k = j; k < m; ++k) M[i][k] -= f * M[j][k];
            for (auto& r : rhs) r[i] -= f * r[j];
        }
    }
    for (auto& r : rhs)
        for (int i = m - 1; i >= 0; --i) {
            cd sum = r[i];
            for (int k = i + 1; k < m; ++k) sum -= M[i][k] * r[k];
            r[i] = M[i][i] == cd{} ? cd{} : sum / M[i][i];
        }
}

}  // namespace

ComplexMatrix3x3 DefectNodeBlock(const DefectNodeState& s, double omega, DefectResponse* out) {
    const int N = std::clamp(s.levels, 1, MAX_NUM_LEVELS);
    const double w = s.charged ? omega : 0.0;
    const cd jw{0.0, w};

    // Rates of gaining (alpha) and losing (beta) an electron through each level, and the change of
    // the net flow through a level per unit of each variable with the probabilities held.
    std::array<double, MAX_NUM_LEVELS> alpha{}, beta{};
    std::array<std::array<double, MAX_NUM_LEVELS>, 3> source{};
    for (int k = 0; k < N; ++k) {
        const DefectLevelRates& r = s.level[k];
        alpha[k] = r.cn * s.n + r.ep + r.gp;
        beta[k] = r.cp * s.p + r.en + r.gn;
        const double capN = r.cn * s.n * s.phi[k], capP = r.cp * s.p * s.phi[k + 1];
        source[0][k] = capN + capP;  // psi: n grows by n, p falls by p
        source[1][k] = capN;         // EFn: n grows by n
        source[2][k] = capP;         // EFp: p falls by p
    }

    // The states the steady state reaches: a level with both rates 0 empties every state above it,
    // one that only gains electrons every state below it.
    int lo = 0, hi = N;
    for (int k = 0; k < N; ++k) {
        if (beta[k] != 0.0) continue;
        if (alpha[k] == 0.0) {
            if (hi == N) hi = k;
        } else {
            lo = k + 1;
            hi = N;
        }
    }

    // Rate equations of the states lo .. hi: i omega dphi_k = dF_(k-1) - dF_k with the flow dF_k
    // = alpha_k dphi_k - beta_k dphi_(k+1) + source_k. Their columns add up to i omega, so adding
    // sigma to every element of one row gives a system whose solution keeps the sum of the
    // probabilities and solves the rate equations, regular also at omega 0. Far below sigma that
    // row becomes the sum condition (its rate equation follows from the others there), far above
    // it stays its rate equation. The row is that of the most probable state.
    DefectResponse r{};
    const int m = hi - lo + 1;
    if (m > 1) {
        std::array<std::array<cd, MAX_DEFECT_STATES>, MAX_DEFECT_STATES> M{};
        std::array<std::array<cd, MAX_DEFECT_STATES>, 3> x{};
        double sigma = 0.0;
        for (int k = lo; k < hi; ++k) sigma = std::max(sigma, alpha[k] + beta[k]);
        int sumRow = 0;
        for (int a = 1; a < m; ++a)
            if (s.phi[lo + a] > s.phi[lo + sumRow]) sumRow = a;
        for (int a = 0; a < m; ++a) {
            const int k = lo + a;
            M[a][a] += jw;
            if (k > lo) {
                M[a][a] += beta[k - 1];
                M[a][a - 1] -= alpha[k - 1];
                for (int c = 0; c < 3; ++c) x[c][a] += source[c][k - 1];
            }
            if (k < hi) {
                M[a][a] += alpha[k];
                M[a][a + 1] -= beta[k];
                for (int c = 0; c < 3; ++c) x[c][a] -= source[c][k];
            }
            if (a == sumRow)
                for (int b = 0; b < m; ++b) M[a][b] += sigma;
        }
        SolveSmall(m, M, x);
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < m; ++a) r.Ns[c][lo + a] = ToComplex(x[c][a]);
    }

    // Net capture through each level, in one of two forms that are equal in exact arithmetic. With
    // S = phi_k + phi_(k+1), D = alpha + beta and F the net flow, the electron capture is
    // tel S / D + (cn n + en + gn) F / D and the hole capture tel S / D - (cp p + ep + gp) F / D,
    // tel S / D being the steady rate through the level; the other form is the capture terms
    // themselves, cn n phi_k - (en + gn) phi_(k+1) and cp p phi_(k+1) - (ep + gp) phi_k. Each
    // level takes the form whose terms are the smaller, so that the fewest digits cancel: near the
    // steady state the first (which also gives the derivatives of the steady rate at omega 0), far
    // above the rates the second. The two agree as long as en ep = cn cp ni^2, which the emission
    // coefficients hold to rounding.
    const double excess = s.ni2 * (s.U * s.V - 1.0);
    for (int c = 0; c < 3; ++c) {
        cd B{}, A{}, T{};
        double sizeT = 0.0;  // the sum of the magnitudes that T adds up
        for (int k = 0; k < N; ++k) {
            const cd nsK{r.Ns[c][k].re, r.Ns[c][k].im};
            const cd nsK1{r.Ns[c][k + 1].re, r.Ns[c][k + 1].im};
            T += nsK;
            sizeT += Mag(nsK);
            const double D = alpha[k] + beta[k];
            if (D == 0.0) continue;  // an absent level carries no rate
            const DefectLevelRates& L = s.level[k];
            const double cc = L.cn * L.cp;
            const double dD[3] = {L.cn * s.n - L.cp * s.p, L.cn * s.n, -L.cp * s.p};
            const double S = s.phi[k] + s.phi[k + 1];
            const cd dS = nsK + nsK1;
            const double tel = cc * excess - L.en * L.gp - L.ep * L.gn - L.gn * L.gp;
            const double dTel[3] = {0.0, cc * s.ni2 * s.U * s.V, -cc * s.ni2 * s.U * s.V};
            const double y = tel * S / D;
            const cd dy = (dTel[c] * S + tel * dS) / D - y * dD[c] / D;
            const double sizeY =
                (std::fabs(dTel[c] * S) + std::fabs(tel) * (Mag(nsK) + Mag(nsK1))) / D + std::fabs(y * dD[c] / D);
            // The change of the flow: -i omega times the change of the states below the level.
            const bool inChain = k >= lo && k < hi;
            const cd dF = inChain ? -jw * T : cd{};
            const double sizeF = inChain ? w * sizeT : 0.0;
            const double kn = (L.cn * s.n + L.en + L.gn) / D, kp = (L.cp * s.p + L.ep + L.gp) / D;

            const double dCapN = c == 2 ? 0.0 : L.cn * s.n;   // change of cn n
            const double dCapP = c == 1 ? 0.0 : -L.cp * s.p;  // change of cp p
            const cd directN = dCapN * s.phi[k] + L.cn * s.n * nsK - (L.en + L.gn) * nsK1;
            const cd directP = dCapP * s.phi[k + 1] + L.cp * s.p * nsK1 - (L.ep + L.gp) * nsK;
            const double sizeN = std::fabs(dCapN * s.phi[k]) + L.cn * s.n * Mag(nsK) + (L.en + L.gn) * Mag(nsK1);
            const double sizeP = std::fabs(dCapP * s.phi[k + 1]) + L.cp * s.p * Mag(nsK1) + (L.ep + L.gp) * Mag(nsK);
            B += (w <= SLOW * D || sizeY + kn * sizeF <= sizeN) ? dy + kn * dF : directN;
            A += (w <= SLOW * D || sizeY + kp * sizeF <= sizeP) ? dy - kp * dF : directP;
        }
        r.B[c] = ToComplex(B);
        r.A[c] = ToComplex(A);
    }

    ComplexMatrix3x3 block;
    const double scale = -s.box * s.Nt;
    for (int c = 0; c < 3; ++c) {
        if (s.charged) {
            cd Q{};
            for (int k = 0; k <= N; ++k) Q += static_cast<double>(s.q0 - k) * cd{r.Ns[c][k].re, r.Ns[c][k].im};
            block.m[0][c] = ToComplex(s.Nt * Q);
        }
        block.m[1][c] = {scale * r.B[c].re, scale * r.B[c].im};
        block.m[2][c] = {scale * r.A[c].re, scale * r.A[c].im};
    }
    if (out != nullptr) *out = r;
    return block;
}
