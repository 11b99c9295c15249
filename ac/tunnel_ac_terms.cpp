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
#include "solver/outer_iteration.h"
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

// Sub-cells stacked through a tunnel junction. The region between their own junctions floats
// against two diodes whose conductance lies far below the majority fluxes of its heavily doped
// layers: the blocks as stored annul its rigid shift (the potential up and both levels with it, every
// density as it was) only to the rounding of those fluxes, and levels held as absolute values of the
// order of the excitation resolve its currents no better: the solve alone divided the signal between
// two equal sub-cells 0.73/0.27 at 100 Hz, and its conductance at 1 MHz varied twofold from point to
// point. It is refined with x = theta r + z + o: r the rigid shift of the region, o the
// excitation's offset of the electron variable, z held on its own; each interior row is taken as its
// coefficients times the deviations of its nodes' values from the rigid shift of its own node, in
// which r and o drop out exactly.
struct Stack {
    bool on = false;
    int first = 0, last = -1;  // the region's nodes
    acsystem::Blocks a, b, c;  // the blocks as assembled (no own tunnelling terms, not yet scaled)
    acsystem::InterfaceBlocks d;
    acsystem::Vectors R;
};
Stack stack;
constexpr double kRigid[3] = {1.0, -1.0, -1.0};
constexpr int kRefinements = 8;

// The deviations z of the last solve (potential, electron, hole: real parts, then imaginary parts)
// of the region's nodes.
std::array<NodeArray, 6> deviations{};
int deviatedFirst = 0, deviatedLast = -1;
const CalculationVariables* deviatedState = nullptr;  // the state they were solved for

// The nodes of the layers between the sub-cells' own junctions: the tunnel junction's two layers
// and those of the same doping type beyond them. False when the cell has no such region.
bool RegionBetweenSubCells(const CalculationVariables& cv, int& first, int& last) {
    const int edge = LastNodeLeftOfTunnelJunction(cv);
    const MeshData& m = cv.mesh;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (edge < 0) return false;
    int layer = 0;
    while (layer + 1 < L && m.lastPoint[layer] < edge) ++layer;
    if (layer + 1 >= L) return false;
    const auto nType = [&cv, &m](int l) { return cv.calcParas->Ndop_x[(m.firstPoint[l] + m.lastPoint[l]) / 2] > 0.0; };
    int from = layer, to = layer + 1;
    while (from > 0 && nType(from - 1) == nType(layer)) --from;
    while (to + 1 < L && nType(to + 1) == nType(layer + 1)) ++to;
    if (from < 1 || to + 1 >= L) return false;  // a sub-cell's own junction on either side
    first = m.firstPoint[from];
    last = m.lastPoint[to];
    return true;
}

// The rows of the system (as assembled, with the own tunnelling terms `ownN`, `ownP`) times
// theta r + z, less the right-hand side's excitation part when `excited` (z then holding the
// offset o implicitly): interior rows in the deviation form, the contact rows as they stand.
void StackRows(const CalculationVariables& cv, C theta, const std::vector<C>& z, bool excited, acsystem::Vectors& out) {
    const int N = Nodes(cv);
    const MeshData& m = cv.mesh;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    const auto in = [](int k) { return k >= stack.first && k <= stack.last ? 1.0 : 0.0; };
    for (int i = 0; i < N; ++i) {
        const bool contact = i == 0 || i == N - 1;
        int j = -1;  // the interface whose left node i is
        for (int l = 0; l + 1 < L; ++l)
            if (m.lastPoint[l] == i) j = l;
        for (int r = 0; r < 3; ++r) {
            C sum(0.0, 0.0);
            for (int q = 0; q < 3; ++q) {
                const auto term = [&](const Complex& e, int k) {
                    const C coefficient(e.re, e.im);
                    if (contact) {
                        const double offset = excited && q == 1 ? -amplitude : 0.0;
                        sum += coefficient * (z[3 * k + q] + theta * kRigid[q] * in(k) + offset);
                    } else {
                        sum += coefficient * (z[3 * k + q] - kRigid[q] * z[3 * i]);
                        if (in(k) != in(i)) sum += coefficient * theta * kRigid[q] * (in(k) - in(i));
                    }
                };
                term(stack.a[i].m[r][q], i);
                if (i > 0) term(stack.b[i].m[r][q], i - 1);
                if (i + 1 < N) term(stack.c[i].m[r][q], i + 1);
                if (j >= 0 && i + 2 < N) term(stack.d[j].m[r][q], i + 2);
            }
            if (contact && excited) sum -= C(stack.R[i].v[r].re, stack.R[i].v[r].im);
            out[i].v[r] = {sum.real(), sum.imag()};
        }
    }
}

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

    // The refinement of a stack: the correction taken as theta r + z, theta its potential at node
    // `pin`, and its rows formed as StackRows forms them.
    bool refining = false;
    int pin = 0;
    std::vector<C> rigid;  // r

    // M (theta r + z) + T (theta r + z), exact in the rigid part.
    void Rows(C theta, const std::vector<C>& z, bool excited, acsystem::Vectors& out) {
        static acsystem::Vectors t, tr;
        static std::vector<C> v;
        StackRows(cv, theta, z, excited, out);
        v = z;
        if (excited)
            for (int i = 0; i < N; ++i) v[3 * i + 1] -= amplitude;
        Tunnelling(v, t);
        Tunnelling(rigid, tr);
        for (int i = 0; i < N; ++i)
            for (int r = 1; r < 3; ++r) {
                const std::size_t k = 3 * static_cast<std::size_t>(i) + static_cast<std::size_t>(r);
                const C own = (r == 1 ? ownN[i] : ownP[i]) * (v[k] + theta * rigid[k]);
                const C total = C(out[i].v[r].re, out[i].v[r].im) + own + C(t[i].v[r].re, t[i].v[r].im) +
                                theta * C(tr[i].v[r].re, tr[i].v[r].im);
                out[i].v[r] = {total.real(), total.imag()};
            }
    }

    // (I + A^-1 T) x; when refining, A^-1 (M + T) x in the form above.
    void Apply(const std::vector<C>& x, std::vector<C>& y) {
        static acsystem::Vectors t, s;
        if (refining) {
            static std::vector<C> z;
            const C theta = x[3 * static_cast<std::size_t>(pin)];
            z.resize(x.size());
            for (std::size_t q = 0; q < x.size(); ++q) z[q] = x[q] - theta * rigid[q];
            Rows(theta, z, false, t);
            SolveEliminatedAgain(cv, t, s);
            for (int i = 0; i < N; ++i)
                for (int r = 0; r < 3; ++r) y[3 * i + r] = C(s[i].v[r].re, s[i].v[r].im);
            return;
        }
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

// Refines the solve x of a stack (stack.on) as x = theta r + z + o (see Stack): the residue of each
// pass from StackRows, its correction by the iteration in the same form; a fixed number of passes
// (the residue reaches its floor in two or three, the node currents settle in a few more). Leaves the deviations z of the region's nodes in `deviations`. Returns
// 0, or -1 when the residue is not finite.
int Refine(System& sys, const acsystem::Vectors& rhs, std::vector<C>& x) {
    using namespace acsystem;
    CalculationVariables& cv = sys.cv;
    const int N = sys.N;
    const std::size_t n = x.size();
    sys.pin = (stack.first + stack.last) / 2;
    sys.rigid.assign(n, 0.0);
    for (int i = stack.first; i <= stack.last; ++i)
        for (int q = 0; q < 3; ++q) sys.rigid[3 * static_cast<std::size_t>(i) + q] = kRigid[q];
    C theta = x[3 * static_cast<std::size_t>(sys.pin)];
    std::vector<C> z(n), delta(n), b(n);
    for (std::size_t q = 0; q < n; ++q) z[q] = x[q] - theta * sys.rigid[q] - (q % 3 == 1 ? -amplitude : 0.0);
    static Vectors rows, s;
    for (int pass = 0; pass < kRefinements; ++pass) {
        sys.Rows(theta, z, true, rows);
        double residue = 0.0;
        for (int i = 0; i < N; ++i)
            for (int r = 0; r < 3; ++r) {
                rows[i].v[r] = cmin(rhs[i].v[r], rows[i].v[r]);
                residue = std::max(residue, std::hypot(rows[i].v[r].re, rows[i].v[r].im));
            }
        if (!std::isfinite(residue)) return -1;
        SolveEliminatedAgain(cv, rows, s);
        for (int i = 0; i < N; ++i)
            for (int r = 0; r < 3; ++r) b[3 * i + r] = delta[3 * i + r] = C(s[i].v[r].re, s[i].v[r].im);
        sys.refining = true;
        Gmres(sys, b, delta);  // a correction: its own tolerance need not be met
        sys.refining = false;
        const C step = delta[3 * static_cast<std::size_t>(sys.pin)];
        theta += step;
        for (std::size_t q = 0; q < n; ++q) z[q] += delta[q] - step * sys.rigid[q];
    }
    for (std::size_t q = 0; q < n; ++q) x[q] = z[q] + theta * sys.rigid[q] + (q % 3 == 1 ? -amplitude : 0.0);
    for (int i = stack.first; i <= stack.last; ++i)
        for (int q = 0; q < 3; ++q) {
            deviations[q][i] = z[3 * static_cast<std::size_t>(i) + q].real();
            deviations[3 + q][i] = z[3 * static_cast<std::size_t>(i) + q].imag();
        }
    deviatedFirst = stack.first;
    deviatedLast = stack.last;
    deviatedState = &cv;
    return 0;
}

}  // namespace

bool SmallSignalTunnellingActive(const CalculationVariables& cv) {
    return MIS_mode != 1 && cv.tunneling_active != 0 && cv.calcParas != nullptr;
}

std::array<const double*, 6> SmallSignalDeviations(const CalculationVariables& cv, int& first, int& last) {
    const bool own = deviatedState == &cv && deviatedLast < Nodes(cv);
    first = own ? deviatedFirst : 0;
    last = own ? deviatedLast : -1;
    std::array<const double*, 6> out{};
    for (int q = 0; q < 6; ++q) out[q] = deviations[q].data();
    return out;
}

void AddOwnTunnellingTermsToBlocks(CalculationVariables& cv) {
    ownTaken = false;
    if (!SmallSignalTunnellingActive(cv)) return;
    const int N = Nodes(cv);
    std::fill_n(ownN.begin(), N, 0.0);
    std::fill_n(ownP.begin(), N, 0.0);
    stack.on = StackedThroughTunnelJunction(cv) && RegionBetweenSubCells(cv, stack.first, stack.last);
    if (stack.on) {
        std::copy_n(acsystem::a.begin(), N, stack.a.begin());
        std::copy_n(acsystem::b.begin(), N, stack.b.begin());
        std::copy_n(acsystem::c.begin(), N, stack.c.begin());
        std::copy_n(acsystem::R.begin(), N, stack.R.begin());
        stack.d = acsystem::d;
    }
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
    deviatedFirst = 0;
    deviatedLast = -1;
    const bool refine = stack.on;
    stack.on = false;
    if (!SmallSignalTunnellingActive(cv)) return 0;
    using namespace acsystem;
    const int N = Nodes(cv);
    if (!ownTaken) {
        std::fill_n(ownN.begin(), N, 0.0);
        std::fill_n(ownP.begin(), N, 0.0);
    }
    ownTaken = false;
    System sys{cv, {}, {}, N, false, 0, {}};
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
    int status = Gmres(sys, b, x);
    if (status == 0 && refine) status = Refine(sys, rhs, x);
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
