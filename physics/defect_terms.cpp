#include "physics/defect_terms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/energy_grid.h"
#include "model/recombination_data.h"
#include "physics/bulk_terms.h"
#include "physics/quad_lanes.h"
#include "physics/vector_clones.h"

namespace {

constexpr int MAX_STATES = MAX_NUM_LEVELS + 1;

// Derivatives are kept in the order psi, u, v.
using Triple = std::array<double, 3>;

// Pairs of doubles, each lane divided as a division of doubles divides.
typedef double Pair __attribute__((vector_size(16)));

// Entry j of a per-layer-node array, 0 where the array is shorter.
double At(const std::vector<double>& a, int j) { return j < static_cast<int>(a.size()) ? a[j] : 0.0; }

void Store(std::vector<double>& a, int j, double value) {
    if (j < static_cast<int>(a.size())) a[j] = value;
}

// The binary exponent e that brings the largest magnitude of `x` into [0.5, 1) when the values
// are scaled by 2^-e (exactly, with ldexp); 0 when all are 0 or one is not finite.
int ScaleExponent(const double* x, int count) {
    double largest = 0.0;
    for (int s = 0; s < count; ++s) largest = std::max(largest, std::fabs(x[s]));
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
    int exponent = 0;
    std::frexp(largest, &exponent);
    return exponent;
}

// True when every rate and derivative of the N levels is 0 or lies between 2^-200 and 2^200: the
// products of the chain (at most four levels) then neither overflow nor fall into the subnormal
// range, and the weights may be formed as they are. Rescaling by powers of two is exact, so both
// roads give the same fractions to the last bit.
[[gnu::always_inline]] inline bool RatesNeedNoRescaling(int N, const double* A, const double* B, const Triple* dA,
                                                        const Triple* dB) {
    constexpr double LOW = 0x1p-200;
    constexpr double HIGH = 0x1p200;
    auto safe = [](double x) {
        const double m = std::fabs(x);
        return m == 0.0 || (m >= LOW && m <= HIGH);
    };
    for (int k = 0; k < N; ++k) {
        if (!safe(A[k]) || !safe(B[k])) return false;
        for (int x = 0; x < 3; ++x)
            if (!safe(dA[k][x]) || !safe(dB[k][x])) return false;
    }
    return true;
}

// Fractions and derivatives from the unnormalised weights w of states 0 ... N. A positive kLevels
// fixes N at compile time (the loops then unroll; the operations are the same).
template <int kLevels>
[[gnu::always_inline]] inline void NormaliseWeights(int N, const std::array<double, MAX_STATES>& w,
                                                    const std::array<Triple, MAX_STATES>& dw,
                                                    ChargeStateFractions& out) {
    if constexpr (kLevels > 0) N = kLevels;
    double S = 0.0;
    Triple dS{};
    for (int s = 0; s <= N; ++s) {
        S += w[s];
        for (int x = 0; x < 3; ++x) dS[x] += dw[s][x];
    }
    auto& f = out.f;
    auto& df = out.df;
    f = {};
    df = {};
    for (int s = 0; s <= N; ++s) f[s] = w[s] / S;
    // The first state above the dominant fraction, if any, takes minus the sum of the others'
    // derivatives (so that the fractions' derivatives add up to zero); its own is not formed.
    int dominant = -1;
    for (int s = 0; s <= N; ++s)
        if (f[s] > DOMINANT_STATE_FRACTION) {
            dominant = s;
            break;
        }
    for (int s = 0; s <= N; ++s)
        if (s != dominant)
            for (int x = 0; x < 3; ++x) df[s][x] = (dw[s][x] - (dS[x] / S) * w[s]) / S;
    if (dominant >= 0)
        for (int x = 0; x < 3; ++x) {
            double others = 0.0;
            for (int t = 0; t <= N; ++t)
                if (t != dominant) others += df[t][x];
            df[dominant][x] = -others;
        }
}

// ChargeStateFractionsOf; a positive kLevels fixes the level count at compile time, so that the
// common single-level defect is formed inline by the same operations.
template <int kLevels>
[[gnu::always_inline]] inline void FractionsOf(int N, const double* A, const double* B, const Triple* dA,
                                               const Triple* dB, ChargeStateFractions& out) {
    if constexpr (kLevels > 0)
        N = kLevels;
    else
        N = std::clamp(N, 0, MAX_NUM_LEVELS);
    std::array<double, MAX_STATES> w{};
    std::array<Triple, MAX_STATES> dw{};
    w[0] = 1.0;
    if (N == 1 && B[0] != 0.0 && RatesNeedNoRescaling(N, A, B, dA, dB)) {
        // One level, the common case: the weights are B and A themselves.
        w = {B[0], A[0]};
        dw[0] = dB[0];
        dw[1] = dA[0];
        NormaliseWeights<kLevels>(N, w, dw, out);
        return;
    }
    const bool rescale = !RatesNeedNoRescaling(N, A, B, dA, dB);
    // Unnormalised weights of the states: w(k+1) / w(k) = A_k / B_k, formed as products without
    // a division; each level's pair and the weights are rescaled by powers of two so that nothing
    // overflows or vanishes as the chain grows.
    for (int k = 0; k < N; ++k) {
        if (B[k] == 0.0) {
            if (A[k] == 0.0) {
                w[k + 1] = 0.0;  // an absent level: no state above it is reached
                dw[k + 1] = {};
            } else {
                for (int s = 0; s <= k; ++s) {  // the defect lies wholly above the level
                    w[s] = 0.0;
                    dw[s] = {};
                }
                w[k + 1] = 1.0;
                dw[k + 1] = {};
            }
            continue;
        }
        if (!rescale) {
            const double a = A[k], b = B[k];
            w[k + 1] = a * w[k];
            for (int x = 0; x < 3; ++x) dw[k + 1][x] = dA[k][x] * w[k] + a * dw[k][x];
            for (int s = 0; s <= k; ++s) {
                for (int x = 0; x < 3; ++x) dw[s][x] = dB[k][x] * w[s] + b * dw[s][x];
                w[s] *= b;
            }
            continue;
        }
        const double pair[2] = {A[k], B[k]};
        const int e = ScaleExponent(pair, 2);
        const double a = std::ldexp(A[k], -e), b = std::ldexp(B[k], -e);
        w[k + 1] = a * w[k];
        for (int x = 0; x < 3; ++x) dw[k + 1][x] = std::ldexp(dA[k][x], -e) * w[k] + a * dw[k][x];
        for (int s = 0; s <= k; ++s) {
            for (int x = 0; x < 3; ++x) dw[s][x] = std::ldexp(dB[k][x], -e) * w[s] + b * dw[s][x];
            w[s] *= b;
        }
        const int scale = ScaleExponent(w.data(), k + 2);
        for (int s = 0; s <= k + 1; ++s) {
            w[s] = std::ldexp(w[s], -scale);
            for (double& d : dw[s]) d = std::ldexp(d, -scale);
        }
    }
    NormaliseWeights<kLevels>(N, w, dw, out);
}

// FractionsOf<1> written out for the common road (B not 0, no rate near over- or underflow): the
// same operations on the two states alone, the states above left as they are (unread).
[[gnu::always_inline]] inline void OneLevelFractions(double A, double B, const Triple& dA, const Triple& dB,
                                                     ChargeStateFractions& out) {
    if (!(B != 0.0 && RatesNeedNoRescaling(1, &A, &B, &dA, &dB))) {
        FractionsOf<1>(1, &A, &B, &dA, &dB, out);
        return;
    }
    const double S = (0.0 + B) + A;
    const Pair SS = {S, S};
    Triple dS;
    for (int x = 0; x < 3; ++x) dS[x] = (0.0 + dB[x]) + dA[x];
    const Pair f = Pair{B, A} / SS;
    out.f[0] = f[0];
    out.f[1] = f[1];
    const int dominant = f[0] > DOMINANT_STATE_FRACTION ? 0 : (f[1] > DOMINANT_STATE_FRACTION ? 1 : -1);
    const Pair q01 = Pair{dS[0], dS[1]} / SS;
    const double q[3] = {q01[0], q01[1], dS[2] / S};
    for (int x = 0; x < 3; ++x) {
        // Both states' derivatives in one division; the dominant state's is replaced below.
        const Pair d = Pair{dB[x] - q[x] * B, dA[x] - q[x] * A} / SS;
        out.df[0][x] = dominant == 0 ? -(0.0 + d[1]) : d[0];
        out.df[1][x] = dominant == 1 ? -(0.0 + d[0]) : d[1];
    }
}

bool nodeByNode = false;  // see DefectTermsNodeByNode

// Entries j .. j+3 of a per-layer-node array, 0 beyond its size (as At).
[[gnu::always_inline]] inline Quad At4(const std::vector<double>& a, int j) {
    if (j + 4 <= static_cast<int>(a.size())) return Load4(a.data() + j);
    return Quad{At(a, j), At(a, j + 1), At(a, j + 2), At(a, j + 3)};
}

[[gnu::always_inline]] inline void StoreAt4(std::vector<double>& a, int j, Quad q) {
    if (j + 4 <= static_cast<int>(a.size())) {
        Store4(a.data() + j, q);
        return;
    }
    for (int lane = 0; lane < 4; ++lane) Store(a, j + lane, q[lane]);
}

// The lanes whose value is 0 or of a magnitude between 2^-200 and 2^200 (see RatesNeedNoRescaling).
[[gnu::always_inline]] inline QuadMask Safe4(Quad x) {
    const Quad m = x < 0.0 ? -x : x;
    return (m == 0.0) | ((m >= 0x1p-200) & (m <= 0x1p200));
}

// The terms of a single-level defect `r` at nodes i .. i+3 of its layer (j = i less the layer's first
// node), the operations of DefectTermsOverLayer<1> with OneLevelFractions lane by lane. Only where
// every lane takes the common road of OneLevelFractions (B not 0, no rate near over- or underflow):
// otherwise nothing is written and false is returned. `finite` turns false when a term is not.
VELDO_VECTOR_CLONES bool OneLevelTermsOfFourNodes(const CalculationVariables& cv, RecData& r, int i, int j,
                                                  bool charged, int z0, DCTerms& result, bool& finite) {
    const CalculationParameters& calc = *cv.calcParas;
    const Quad zero = {0.0, 0.0, 0.0, 0.0};
    const Quad an = Broadcast(cv.an), ap = Broadcast(cv.ap);
    const Quad nfac = Load4(&calc.n0_x[i]), pfac = Load4(&calc.p0_x[i]);
    const Quad u = Load4(&cv.u[i]), v = Load4(&cv.v[i]);
    const Quad dn_du = nfac * Load4(&cv.exp_psi[i]);
    const Quad dp_dv = pfac * Load4(&cv.exp_min_psi[i]);
    const Quad n = dn_du * (u + an);
    const Quad p = dp_dv * (v + ap);
    const Quad excess = nfac * pfac * (u * v + u * ap + v * an + an * ap - 1.0);

    const Quad cn = Load4(&r.cn[i]), cp = Load4(&r.cp[i]), en = Load4(&r.en[i]), ep = Load4(&r.ep[i]);
    const Quad gp = At4(r.g_p_max, j), gn = At4(r.g_n_max, j);
    const Quad A = gp + ep + cn * n;
    const Quad B = gn + en + cp * p;
    const Quad dA[3] = {cn * n, cn * dn_du, zero};
    const Quad dB[3] = {-cp * p, zero, cp * dp_dv};
    QuadMask common = (B != 0.0) & Safe4(A) & Safe4(B);
    for (int x = 0; x < 3; ++x) common &= Safe4(dA[x]) & Safe4(dB[x]);
    if (!AllLanes(common)) return false;

    // OneLevelFractions.
    const Quad S = (zero + B) + A;
    Quad dS[3];
    for (int x = 0; x < 3; ++x) dS[x] = (zero + dB[x]) + dA[x];
    const Quad f0 = B / S, f1 = A / S;
    const QuadMask dominant0 = f0 > DOMINANT_STATE_FRACTION;
    const QuadMask dominant1 = ~dominant0 & (f1 > DOMINANT_STATE_FRACTION);
    Quad df0[3], df1[3];
    for (int x = 0; x < 3; ++x) {
        const Quad q = dS[x] / S;
        const Quad d0 = (dB[x] - q * B) / S, d1 = (dA[x] - q * A) / S;
        df0[x] = dominant0 ? -(zero + d1) : d0;
        df1[x] = dominant1 ? -(zero + d0) : d1;
    }

    // Trapped charge.
    Quad rho = zero;
    Quad drho[3] = {zero, zero, zero};
    if (charged) {
        const double z0d = z0, z1d = z0 - 1;
        rho = (zero + z0d * f0) + z1d * f1;
        for (int x = 0; x < 3; ++x) drho[x] = (zero + z0d * df0[x]) + z1d * df1[x];
    }

    // Recombination through the level; a lane with A + B = 0 carries none.
    const Quad D = A + B;
    const QuadMask live = D != 0.0;
    const Quad cc = cn * cp;
    const Quad U = cc * excess - en * gp - ep * gn - gn * gp;
    const Quad dU[3] = {zero, cc * nfac * pfac * (v + ap), cc * nfac * pfac * (u + an)};
    const Quad dD[3] = {cn * n - cp * p, cn * dn_du, cp * dp_dv};
    const Quad F = f0 + f1;
    const Quad term = U * F / D;
    const Quad rec = live ? zero + term : zero;
    Quad drec[3];
    for (int x = 0; x < 3; ++x) {
        const Quad t = (dU[x] * F + U * (df0[x] + df1[x])) / D - term * dD[x] / D;
        drec[x] = live ? zero + t : zero;
    }

    StoreAt4(r.f_t, j, f1);
    StoreAt4(r.een_min_f_t, j, f0);

    const Quad Nt = Load4(&r.Ntx[i]);
    const Quad out[8] = {Nt * rho, Nt * drho[0], Nt * drho[1], Nt * drho[2], Nt * rec, Nt * drec[0], Nt * drec[1],
                         Nt * drec[2]};
    Store4(&result.rho[i], out[0]);
    Store4(&result.drho_dpsi[i], out[1]);
    Store4(&result.drho_du[i], out[2]);
    Store4(&result.drho_dv[i], out[3]);
    Store4(&result.rec[i], out[4]);
    Store4(&result.drec_dpsi[i], out[5]);
    Store4(&result.drec_du[i], out[6]);
    Store4(&result.drec_dv[i], out[7]);
    QuadMask isFinite = (out[0] - out[0]) == 0.0;
    for (int t = 1; t < 8; ++t) isFinite &= (out[t] - out[t]) == 0.0;
    finite = finite && AllLanes(isFinite);
    return true;
}

// The terms of a defect's records `rd` (N levels) at every node of its layer, into `result`; false
// when a term is not finite. A positive kLevels fixes N at compile time.
template <int kLevels>
bool DefectTermsOverLayer(CalculationVariables& cv, int layer, const std::array<RecData*, MAX_NUM_LEVELS>& rd, int N,
                          DCTerms& result) {
    if constexpr (kLevels > 0) N = kLevels;
    const CalculationParameters& calc = *cv.calcParas;
    const RecData& first = *rd[0];
    const bool charged = first.aard != DEFLEVTYPE_NEUTRAL;
    const int z0 = first.aard - 3;  // charge of the state with every level empty

    const LayerNodes nodes = NodesOfLayer(cv.mesh, layer);
    const double an = cv.an, ap = cv.ap;
    bool finite = true;
    const int end = nodes.first + nodes.count;
    const auto node = [&](int i) {
        const int j = i - nodes.first;
        const double nfac = calc.n0_x[i], pfac = calc.p0_x[i];
        const double u = cv.u[i], v = cv.v[i];
        const double dn_du = nfac * cv.exp_psi[i];
        const double dp_dv = pfac * cv.exp_min_psi[i];
        const double n = dn_du * (u + an);
        const double p = dp_dv * (v + ap);
        // np - ni^2, expanded so that it is exactly 0 in equilibrium.
        const double excess = nfac * pfac * (u * v + u * ap + v * an + an * ap - 1.0);

        // Per level: A gains the defect an electron through the level, B takes it back.
        std::array<double, MAX_NUM_LEVELS> A{}, B{};
        std::array<Triple, MAX_NUM_LEVELS> dA{}, dB{};
        for (int k = 0; k < N; ++k) {
            const RecData& r = *rd[k];
            A[k] = At(r.g_p_max, j) + r.ep[i] + r.cn[i] * n;
            B[k] = At(r.g_n_max, j) + r.en[i] + r.cp[i] * p;
            dA[k] = {r.cn[i] * n, r.cn[i] * dn_du, 0.0};
            dB[k] = {-r.cp[i] * p, 0.0, r.cp[i] * dp_dv};
        }

        ChargeStateFractions fs;
        if constexpr (kLevels == 1)
            OneLevelFractions(A[0], B[0], dA[0], dB[0], fs);
        else
            FractionsOf<kLevels>(N, A.data(), B.data(), dA.data(), dB.data(), fs);
        const auto& f = fs.f;
        const auto& df = fs.df;

        // Trapped charge.
        const double Nt = first.Ntx[i];
        double rho = 0.0;
        Triple drho{};
        if (charged) {
            for (int s = 0; s <= N; ++s) {
                const double z = z0 - s;
                rho += z * f[s];
                for (int x = 0; x < 3; ++x) drho[x] += z * df[s][x];
            }
        }

        // Recombination through every level between its two states.
        double rec = 0.0;
        Triple drec{};
        for (int k = 0; k < N; ++k) {
            const double D = A[k] + B[k];
            if (D == 0.0) continue;  // an absent level carries no rate
            const RecData& r = *rd[k];
            const double gn = At(r.g_n_max, j), gp = At(r.g_p_max, j);
            const double cc = r.cn[i] * r.cp[i];
            const double U = cc * excess - r.en[i] * gp - r.ep[i] * gn - gn * gp;
            const Triple dU = {0.0, cc * nfac * pfac * (v + ap), cc * nfac * pfac * (u + an)};
            const Triple dD = {r.cn[i] * n - r.cp[i] * p, r.cn[i] * dn_du, r.cp[i] * dp_dv};
            const double F = f[k] + f[k + 1];
            const double term = U * F / D;
            rec += term;
            if constexpr (kLevels == 1) {  // the two quotients of each derivative in one division
                const Pair DD = {D, D};
                for (int x = 0; x < 3; ++x) {
                    const Pair t = Pair{dU[x] * F + U * (df[k][x] + df[k + 1][x]), term * dD[x]} / DD;
                    drec[x] += t[0] - t[1];
                }
            } else {
                for (int x = 0; x < 3; ++x)
                    drec[x] += (dU[x] * F + U * (df[k][x] + df[k + 1][x])) / D - term * dD[x] / D;
            }
        }

        for (int k = 0; k < N; ++k) {
            Store(rd[k]->f_t, j, f[k + 1]);
            Store(rd[k]->een_min_f_t, j, f[k]);
        }

        result.rho[i] = Nt * rho;
        result.drho_dpsi[i] = Nt * drho[0];
        result.drho_du[i] = Nt * drho[1];
        result.drho_dv[i] = Nt * drho[2];
        result.rec[i] = Nt * rec;
        result.drec_dpsi[i] = Nt * drec[0];
        result.drec_du[i] = Nt * drec[1];
        result.drec_dv[i] = Nt * drec[2];
        for (const double t : {result.rho[i], result.drho_dpsi[i], result.drho_du[i], result.drho_dv[i], result.rec[i],
                               result.drec_dpsi[i], result.drec_du[i], result.drec_dv[i]})
            finite = finite && std::isfinite(t);
    };
    int i = nodes.first;
    if (kLevels == 1 && !nodeByNode) {
        // Four nodes at a time where all four take the common road, a block that does not node by node.
        for (; i + 4 <= end; i += 4)
            if (!OneLevelTermsOfFourNodes(cv, *rd[0], i, i - nodes.first, charged, z0, result, finite))
                for (int k = i; k < i + 4; ++k) node(k);
    }
    for (; i < end; ++i) node(i);
    return finite;
}

}  // namespace

DefectTermsNodeByNode::DefectTermsNodeByNode() : before_(nodeByNode) { nodeByNode = true; }
DefectTermsNodeByNode::~DefectTermsNodeByNode() { nodeByNode = before_; }

void ChargeStateFractionsOf(int N, const double* A, const double* B, const Triple* dA, const Triple* dB,
                            ChargeStateFractions& out) {
    FractionsOf<0>(N, A, B, dA, dB, out);
}

int rdcbijdrage_een_niveau_multilevel(CalculationVariables& cv, int layer, int defect, int point, DCTerms& result) {
    if (cv.calcParas == nullptr) return -1;
    if (layer < 0 || layer >= MAX_NUM_LAYERS || defect < 0 || defect >= MAX_NUM_DEFECTS || point < 0) return -1;
    auto& levels = cv.rdata[layer][defect];
    if (point >= static_cast<int>(levels[0].size())) return -1;
    const int N = levels[0][point].numberoflevels;
    if (N < 1 || N > MAX_NUM_LEVELS) return -1;
    std::array<RecData*, MAX_NUM_LEVELS> rd{};
    for (int k = 0; k < N; ++k) {
        if (point >= static_cast<int>(levels[k].size())) return -1;
        rd[k] = &levels[k][point];
    }
    // A single level, the common case, takes its fractions inline.
    const bool finite =
        N == 1 ? DefectTermsOverLayer<1>(cv, layer, rd, N, result) : DefectTermsOverLayer<0>(cv, layer, rd, N, result);
    return finite ? 1 : -1;
}

int rdcbijdrage_distributie_multilevel(CalculationVariables& cv, int layer, int defect, const EnergyAxis& axis,
                                       int distributed, DCTerms& result) {
    static DCTerms previous;  // scratch of the previous energy point, then of the trapezoid
    static DCTerms current;   // scratch of the present energy point
    if (!distributed) return rdcbijdrage_een_niveau_multilevel(cv, layer, defect, 0, result) < 0 ? -1 : 1;
    if (cv.calcParas == nullptr) return -1;

    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int points = std::clamp(cv.calcParas->defectdiscretisations, 1, MAX_NUM_ENERGYPOINTS);
    rec_dc_initialisatie(current, N);
    if (rdcbijdrage_een_niveau_multilevel(cv, layer, defect, 0, current) < 0) return -1;
    for (int e = 1; e < points; ++e) {
        previous = current;
        if (rdcbijdrage_een_niveau_multilevel(cv, layer, defect, e, current) < 0) return -(e + 1);
        tel_dc_termen_op(previous, current, previous, N);
        maal_dc_termen(axis.dE[e - 1] / 2.0, previous, previous, N);
        tel_dc_termen_op(result, previous, result, N);
    }
    return 1;
}
