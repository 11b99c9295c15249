#include "ac/tunnel_ac_terms.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "ac/ac_solve.h"
#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/run_flags.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/intraband_tunnelling.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/term_updates.h"

namespace {

using C = std::complex<double>;
using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;
using IntervalArray = CalculationVariables::PerInterval;

// The step of the directional derivatives, kT/q, on the largest entry of the direction: the terms
// are smooth on this scale, and their rounding (some 1e-16 of the terms) is 1e-11 of a derivative.
constexpr double kStep = 1e-5;
// The GMRES ends once its residue is this fraction of the right-hand side's.
constexpr double kTolerance = 1e-9;
constexpr int kMaxSteps = 600;

// A move of the state: per node the potential and the two quasi-Fermi levels, and the applied
// voltage, all kT/q.
struct Direction {
    NodeArray psi{}, EFn{}, EFp{};
    double Va = 0.0;
};

// The tunnelling terms of a state: every continuity row's (as ContinuityTunnelTerms gives them) and
// every interval's tunnel flux of both carriers (intraband and band to band).
struct Terms {
    NodeArray n{}, p{};
    IntervalArray fluxN{}, fluxP{};
};

// The state's variables a move changes, and its tunnelling results.
struct Kept {
    NodeArray psi, u, v, exp_psi, exp_min_psi;
    double exp_Va = 1.0;
    int active = 0;
};

int Nodes(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }

void Evaluate(CalculationVariables& cv, Terms& t) {
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    CarrierTunnelling(cv, 1, nullptr);
    CarrierTunnelling(cv, 0, nullptr);
    BandToBandTunneling(cv);
    ContinuityTunnelTerms(cv, KIND_ELECTRONS, t.n.data());
    ContinuityTunnelTerms(cv, KIND_HOLES, t.p.data());
    const int N = Nodes(cv);
    for (int i = 0; i + 1 < N; ++i) {
        t.fluxN[i] = cv.Jn_tunnel[i] + cv.J_b2b_n[i];
        t.fluxP[i] = cv.Jp_tunnel[i] + cv.J_b2b_p[i];
    }
}

// The terms of the state moved by `step` along d; the state is put back as it was.
void EvaluateMoved(CalculationVariables& cv, const Direction& d, double step, Terms& t) {
    static Kept k;
    const int N = Nodes(cv);
    std::copy_n(cv.psi.begin(), N, k.psi.begin());
    std::copy_n(cv.u.begin(), N, k.u.begin());
    std::copy_n(cv.v.begin(), N, k.v.begin());
    std::copy_n(cv.exp_psi.begin(), N, k.exp_psi.begin());
    std::copy_n(cv.exp_min_psi.begin(), N, k.exp_min_psi.begin());
    k.exp_Va = cv.exp_Va;
    k.active = cv.tunneling_active;
    for (int i = 0; i < N; ++i) {
        if (d.psi[i] != 0.0) {
            const double s = step * d.psi[i];
            cv.psi[i] += s;
            cv.exp_psi[i] *= std::exp(s);
            cv.exp_min_psi[i] *= std::exp(-s);
        }
        if (d.EFn[i] != 0.0) cv.u[i] = (cv.u[i] + cv.an) * std::exp(step * d.EFn[i]) - cv.an;
        if (d.EFp[i] != 0.0) cv.v[i] = (cv.v[i] + cv.ap) * std::exp(-step * d.EFp[i]) - cv.ap;
    }
    if (d.Va != 0.0) cv.exp_Va *= std::exp(step * d.Va);
    Evaluate(cv, t);
    std::copy_n(k.psi.begin(), N, cv.psi.begin());
    std::copy_n(k.u.begin(), N, cv.u.begin());
    std::copy_n(k.v.begin(), N, cv.v.begin());
    std::copy_n(k.exp_psi.begin(), N, cv.exp_psi.begin());
    std::copy_n(k.exp_min_psi.begin(), N, cv.exp_min_psi.begin());
    cv.exp_Va = k.exp_Va;
    cv.tunneling_active = k.active;
}

double Largest(const Direction& d, int N) {
    double m = std::fabs(d.Va);
    for (int i = 0; i < N; ++i) m = std::max({m, std::fabs(d.psi[i]), std::fabs(d.EFn[i]), std::fabs(d.EFp[i])});
    return m;
}

// The derivative of the terms along d, by central differences (the error of the difference is
// of the order of the step squared, where one-sided differences leave 1e-6 of the derivative).
void Derivative(CalculationVariables& cv, const Direction& d, const Terms& /*base*/, Terms& out) {
    const int N = Nodes(cv);
    const double largest = Largest(d, N);
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        out = Terms{};
        return;
    }
    const double step = kStep / largest;
    static Terms down;
    EvaluateMoved(cv, d, step, out);
    EvaluateMoved(cv, d, -step, down);
    const double twice = 2.0 * step;
    for (int i = 0; i < N; ++i) {
        out.n[i] = (out.n[i] - down.n[i]) / twice;
        out.p[i] = (out.p[i] - down.p[i]) / twice;
    }
    for (int i = 0; i + 1 < N; ++i) {
        out.fluxN[i] = (out.fluxN[i] - down.fluxN[i]) / twice;
        out.fluxP[i] = (out.fluxP[i] - down.fluxP[i]) / twice;
    }
}

// The sign with which a row's terms enter the small-signal system: its electron row is minus the
// steady-state residue over the row weight at the left contact and at a layer's first node, the
// residue over the weight elsewhere; every hole row the residue over the weight.
double ElectronRowSign(const CalculationVariables& cv, int i) {
    if (i == 0) return -1.0;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 1; l < L; ++l)
        if (i == cv.mesh.firstPoint[l]) return -1.0;
    return 1.0;
}

// The coefficients of each node's own levels in its rows that the blocks took (the band-to-band
// slopes of its terms: without them a tunnel junction would leave the region between two sub-cells
// floating in the blocks, and their elimination would be no preconditioner): electron and hole row.
NodeArray ownN{}, ownP{};
bool ownTaken = false;

// The small-signal tunnel fluxes of the last solve, per interval, and whether it had any.
IntervalArray fluxNRe{}, fluxNIm{}, fluxPRe{}, fluxPIm{};
bool lastSolveTunnelled = false;

struct System {
    CalculationVariables& cv;
    Terms base;
    NodeArray sigma{};
    int N = 0;

    // T x less what the blocks took into `out`, as the rows of the small-signal system take it.
    void Tunnelling(const std::vector<C>& x, acsystem::Vectors& out) {
        static Direction re, im;
        static Terms dre, dim;
        for (int i = 0; i < N; ++i) {
            re.psi[i] = x[3 * i].real();
            re.EFn[i] = x[3 * i + 1].real();
            re.EFp[i] = x[3 * i + 2].real();
            im.psi[i] = x[3 * i].imag();
            im.EFn[i] = x[3 * i + 1].imag();
            im.EFp[i] = x[3 * i + 2].imag();
        }
        Derivative(cv, re, base, dre);
        Derivative(cv, im, base, dim);
        for (int i = 0; i < N; ++i) {
            out[i].v[0] = {0.0, 0.0};
            const C e = C(sigma[i] * dre.n[i], sigma[i] * dim.n[i]) - ownN[i] * x[3 * i + 1];
            const C h = C(dre.p[i], dim.p[i]) - ownP[i] * x[3 * i + 2];
            out[i].v[1] = {e.real(), e.imag()};
            out[i].v[2] = {h.real(), h.imag()};
        }
    }

    // (I + A^-1 T) x.
    void Apply(const std::vector<C>& x, std::vector<C>& y) {
        static acsystem::Vectors t, s;
        Tunnelling(x, t);
        SolveEliminatedAgain(cv, t, s);
        for (int i = 0; i < N; ++i)
            for (int r = 0; r < 3; ++r) y[3 * i + r] = x[3 * i + r] + C(s[i].v[r].re, s[i].v[r].im);
    }
};

double Norm(const std::vector<C>& x) {
    double s = 0.0;
    for (const C& z : x) s += std::norm(z);
    return std::sqrt(s);
}

// GMRES on (I + A^-1 T) x = b from x as given, Givens rotations on the Hessenberg matrix, no
// restart. Returns 0 once the residue is within kTolerance of |b|, -1 otherwise.
int Gmres(System& sys, const std::vector<C>& b, std::vector<C>& x) {
    const std::size_t n = b.size();
    const double target = kTolerance * Norm(b);
    std::vector<C> w(n);
    sys.Apply(x, w);
    for (std::size_t i = 0; i < n; ++i) w[i] = b[i] - w[i];
    double beta = Norm(w);
    if (!(beta > target)) return std::isfinite(beta) ? 0 : -1;
    const int steps = std::min<int>(kMaxSteps, static_cast<int>(n));
    std::vector<std::vector<C>> V;
    V.reserve(static_cast<std::size_t>(steps) + 1);
    V.emplace_back(n);
    for (std::size_t i = 0; i < n; ++i) V[0][i] = w[i] / beta;
    std::vector<std::vector<C>> H;  // by columns: column j holds rows 0 .. j + 1
    H.reserve(static_cast<std::size_t>(steps));
    std::vector<C> cs(static_cast<std::size_t>(steps)), sn(static_cast<std::size_t>(steps)),
        g(static_cast<std::size_t>(steps) + 1);
    g[0] = beta;
    int k = 0;
    double residue = beta;
    for (; k < steps && residue > target; ++k) {
        const std::size_t j = static_cast<std::size_t>(k);
        sys.Apply(V[j], w);
        H.emplace_back(j + 2);
        for (int pass = 0; pass < 2; ++pass)  // orthogonalised twice: the basis stays orthogonal
            for (std::size_t i = 0; i <= j; ++i) {
                C h = 0.0;
                for (std::size_t l = 0; l < n; ++l) h += std::conj(V[i][l]) * w[l];
                H[j][i] += h;
                for (std::size_t l = 0; l < n; ++l) w[l] -= h * V[i][l];
            }
        const double next = Norm(w);
        H[j][j + 1] = next;
        for (std::size_t i = 0; i < j; ++i) {
            const C a = H[j][i], c = H[j][i + 1];
            H[j][i] = std::conj(cs[i]) * a + std::conj(sn[i]) * c;
            H[j][i + 1] = -sn[i] * a + cs[i] * c;
        }
        const C a = H[j][j], c = H[j][j + 1];
        const double r = std::sqrt(std::norm(a) + std::norm(c));
        if (!(r > 0.0) || !std::isfinite(r)) return -1;
        cs[j] = a / r;
        sn[j] = c / r;
        H[j][j] = r;
        H[j][j + 1] = 0.0;
        g[j + 1] = -sn[j] * g[j];
        g[j] = std::conj(cs[j]) * g[j];
        residue = std::abs(g[j + 1]);
        if (!std::isfinite(residue)) return -1;
        if (next > 0.0 && residue > target && k + 1 < steps) {
            V.emplace_back(n);
            for (std::size_t l = 0; l < n; ++l) V[j + 1][l] = w[l] / next;
        } else if (!(next > 0.0)) {
            ++k;
            break;
        }
    }
    // x += V y, H y = g on the first k rows.
    std::vector<C> y(static_cast<std::size_t>(k));
    for (int i = k - 1; i >= 0; --i) {
        C s = g[static_cast<std::size_t>(i)];
        for (int l = i + 1; l < k; ++l) s -= H[static_cast<std::size_t>(l)][static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(l)];
        y[static_cast<std::size_t>(i)] = s / H[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < k; ++i)
        for (std::size_t l = 0; l < n; ++l) x[l] += y[static_cast<std::size_t>(i)] * V[static_cast<std::size_t>(i)][l];
    // The residue of the result itself.
    sys.Apply(x, w);
    for (std::size_t i = 0; i < n; ++i) w[i] = b[i] - w[i];
    const double last = Norm(w);
    return std::isfinite(last) && last <= 16.0 * target ? 0 : -1;
}

}  // namespace

bool SmallSignalTunnellingActive(const CalculationVariables& cv) {
    return MIS_mode != 1 && cv.tunneling_active != 0 && cv.calcParas != nullptr;
}

void AddOwnTunnellingTermsToBlocks(CalculationVariables& cv) {
    ownTaken = false;
    if (!SmallSignalTunnellingActive(cv)) return;
    const int N = Nodes(cv);
    std::fill_n(ownN.begin(), N, 0.0);
    std::fill_n(ownP.begin(), N, 0.0);
    // The slopes of the state's own evaluation.
    static Terms base;
    Evaluate(cv, base);
    const double* slopeN = BandToBandSlopes(cv, 1);
    const double* slopeP = BandToBandSlopes(cv, 0);
    for (int i = 0; i < N; ++i) {
        // A slope is d(lost - gained)/dw; the electron level moves u + an by (u + an) dEFn, the hole
        // level v + ap by -(v + ap) dEFp.
        if (slopeN != nullptr) ownN[i] = -ElectronRowSign(cv, i) * slopeN[i] * (cv.u[i] + cv.an);
        if (slopeP != nullptr) ownP[i] = slopeP[i] * (cv.v[i] + cv.ap);
        acsystem::a[i].m[1][1].re += ownN[i];
        acsystem::a[i].m[2][2].re += ownP[i];
    }
    ownTaken = true;
}

int SolveSmallSignalWithTunnelling(CalculationVariables& cv) {
    lastSolveTunnelled = false;
    if (!SmallSignalTunnellingActive(cv)) return 0;
    using namespace acsystem;
    const int N = Nodes(cv);
    if (!ownTaken) {
        std::fill_n(ownN.begin(), N, 0.0);
        std::fill_n(ownP.begin(), N, 0.0);
    }
    ownTaken = false;
    System sys{cv, {}, {}, N};
    Evaluate(cv, sys.base);
    for (int i = 0; i < N; ++i) sys.sigma[i] = ElectronRowSign(cv, i);

    // The excitation: every electron level and the applied voltage up by the amplitude (the system's
    // electron variable is the level less the amplitude).
    static Direction excitation;
    excitation = Direction{};
    std::fill_n(excitation.EFn.begin(), N, amplitude);
    excitation.Va = amplitude;
    static Terms moved;
    Derivative(cv, excitation, sys.base, moved);
    static Vectors rhs, shifted;
    for (int i = 0; i < N; ++i) {
        rhs[i].v[0] = {0.0, 0.0};
        rhs[i].v[1] = {-sys.sigma[i] * moved.n[i], 0.0};
        rhs[i].v[2] = {-moved.p[i], 0.0};
    }
    SolveEliminatedAgain(cv, rhs, shifted);
    const std::size_t n = 3 * static_cast<std::size_t>(N);
    std::vector<C> b(n), x(n);
    for (int i = 0; i < N; ++i)
        for (int r = 0; r < 3; ++r) {
            b[3 * i + r] = C(KLEIN_X[i].v[r].re + shifted[i].v[r].re, KLEIN_X[i].v[r].im + shifted[i].v[r].im);
            x[3 * i + r] = b[3 * i + r];
        }
    const int status = Gmres(sys, b, x);
    if (status == 0) {
        for (int i = 0; i < N; ++i)
            for (int r = 0; r < 3; ++r) KLEIN_X[i].v[r] = {x[3 * i + r].real(), x[3 * i + r].imag()};
        // The fluxes of the response: the real part with the excitation.
        static Direction re, im;
        for (int i = 0; i < N; ++i) {
            re.psi[i] = x[3 * i].real();
            re.EFn[i] = x[3 * i + 1].real() + amplitude;
            re.EFp[i] = x[3 * i + 2].real();
            im.psi[i] = x[3 * i].imag();
            im.EFn[i] = x[3 * i + 1].imag();
            im.EFp[i] = x[3 * i + 2].imag();
        }
        re.Va = amplitude;
        static Terms dre, dim;
        Derivative(cv, re, sys.base, dre);
        Derivative(cv, im, sys.base, dim);
        for (int i = 0; i + 1 < N; ++i) {
            fluxNRe[i] = dre.fluxN[i];
            fluxNIm[i] = dim.fluxN[i];
            fluxPRe[i] = dre.fluxP[i];
            fluxPIm[i] = dim.fluxP[i];
        }
        lastSolveTunnelled = true;
    }
    // The state's own tunnelling terms again (the evaluations of the moved states replaced them).
    Terms again;
    Evaluate(cv, again);
    return status;
}

void AddSmallSignalTunnelCurrents(int first, int last, double scale) {
    if (!lastSolveTunnelled || last <= first) return;
    // A node takes the mean of its two intervals inside the layer, the only one at either end.
    const auto at = [&](const IntervalArray& a, int i) {
        if (i == first) return a[i];
        if (i == last) return a[i - 1];
        return 0.5 * (a[i - 1] + a[i]);
    };
    for (int i = first; i <= last; ++i) {
        del_jn_re[i] -= scale * at(fluxNRe, i);
        del_jn_im[i] -= scale * at(fluxNIm, i);
        del_jp_re[i] += scale * at(fluxPRe, i);
        del_jp_im[i] += scale * at(fluxPIm, i);
    }
}
