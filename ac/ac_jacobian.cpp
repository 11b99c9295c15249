/*
 * Linearises the steady-state equations around a given state and writes them as 3x3 blocks per
 * mesh node plus a right-hand side. The assembly first marks the nodes with plain continuity rows,
 * then walks the layers, writing each interface pair and the nodes between. The row helpers read
 * the state through `Nodes` and write straight into the shared arrays of `acsystem`. For nodes 0
 * .. N-2 they also leave the electron-column sums in `electronSums`, so the right-hand side is
 * formed last, when the interface terms are in too. Because these arrays are shared, one assembly
 * must finish before another begins.
 */
#include "ac/ac_jacobian.h"

#include <algorithm>

#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/run_flags.h"
#include "ui/format.h"

namespace {

using namespace acsystem;

constexpr int P = 0;  // Poisson row, potential column
constexpr int E = 1;  // electron row and column
constexpr int H = 2;  // hole row and column

// What the rows of one node read of the state, in the notation of the discretisation.
struct Nodes {
    const CalculationVariables& cv;
    const CalculationParameters& calc;
    const MeshData& m;
    // The state stores u without the offset `an`; the full factor is put together only here.
    double U(int i) const { return cv.u[i] + cv.an; }
    double V(int i) const { return cv.v[i] + cv.ap; }
    // Electron density without its factor U. It is proportional to the exponential of the
    // potential, so its derivative to the potential is itself; the rows below use this.
    double nF(int i) const { return calc.n0_x[i] * cv.exp_psi[i]; }
    double pF(int i) const { return calc.p0_x[i] * cv.exp_min_psi[i]; }
    double n(int i) const { return nF(i) * U(i); }
    double p(int i) const { return pF(i) * V(i); }
    double box(int i) const { return 0.5 * (m.h[i - 1] + m.h[i]); }
    // Mean diffusion coefficient of an interval over its length: 2 and 4 over a spacing of 0.5
    // give 3 / 0.5 = 6. The L forms need a node i - 1, the R forms a node i + 1.
    double KnL(int i) const { return 0.5 * (calc.Dn_x[i - 1] + calc.Dn_x[i]) / m.h[i - 1]; }
    double KnR(int i) const { return 0.5 * (calc.Dn_x[i] + calc.Dn_x[i + 1]) / m.h[i]; }
    double KpL(int i) const { return 0.5 * (calc.Dp_x[i - 1] + calc.Dp_x[i]) / m.h[i - 1]; }
    double KpR(int i) const { return 0.5 * (calc.Dp_x[i] + calc.Dp_x[i + 1]) / m.h[i]; }
    // Bernoulli values of the interval between nodes i - 1 and i.
    double Bnp(int i) const { return cv.Bern_n_plus[i]; }
    // The interval on the right of node i has index i + 1, hence the pairing of `KnR(i)` with
    // `Bnm(i + 1)` in the rows.
    double Bnm(int i) const { return cv.Bern_n_min[i]; }
    double dBnp(int i) const { return cv.Bern_deriv_n_plus[i]; }
    double dBnm(int i) const { return cv.Bern_deriv_n_min[i]; }
    double Bpp(int i) const { return cv.Bern_p_plus[i]; }
    double Bpm(int i) const { return cv.Bern_p_min[i]; }
    double dBpp(int i) const { return cv.Bern_deriv_p_plus[i]; }
    double dBpm(int i) const { return cv.Bern_deriv_p_min[i]; }
    // Takes the stored values, in which the offset has already dropped out. With an = 1, values of
    // 1e-17 and 3e-17 would both give U = 1 and their difference would be lost.
    double du(int i, int j) const { return cv.u[i] - cv.u[j]; }
    double dv(int i, int j) const { return cv.v[i] - cv.v[j]; }
};

void Set(ComplexMatrix3x3& block, int r, int c, double re, double im = 0.0) { block.m[r][c] = {re, im}; }
// Accumulates, where `Set` overwrites: a term added before the entry is set would be lost.
void Add(ComplexMatrix3x3& block, int r, int c, Complex z) { block.m[r][c] = cplus(block.m[r][c], z); }

// The electron-column sums of the right-hand side, formed with the differences of u first.
std::array<double, MAX_NUM_MESHPOINTS> electronSums;
// Which nodes have plain continuity rows.
std::array<bool, MAX_NUM_MESHPOINTS> plain;

void PoissonInterior(const Nodes& s, int i, int layer) {
    const auto& eps = s.calc.Eps_x;
    const auto& h = s.m.h;
    const double mean = 0.5 * (eps[s.m.firstPoint[layer]] + eps[s.m.lastPoint[layer]]);
    // The factor 2 of the box width and the 1/2 of the permittivity means cancel, so plain sums
    // appear in both. With equal permittivity and spacing 1, `lower` and `upper` each come to
    // schaal.poisson[layer].
    const double lambda = schaal.poisson[layer] / mean / (h[i - 1] + h[i]);
    const double lower = lambda * (eps[i - 1] + eps[i]) / h[i - 1];
    const double upper = lambda * (eps[i] + eps[i + 1]) / h[i];
    Set(b[i], P, P, lower);
    Set(c[i], P, P, upper);
    // The density n changes by n times the changes of potential and electron level, p by -p times
    // those of potential and hole level. Their difference p - n therefore puts -p - n on the
    // potential, -n on the electron column and -p on the hole column.
    Set(a[i], P, P, -(lower + upper) - s.p(i) - s.n(i));
    Set(a[i], P, E, -s.n(i));
    Set(a[i], P, H, -s.p(i));
}

void ContinuityInterior(const Nodes& s, int i, const ACTerms& bulk) {
    // The time derivative becomes a factor i omega over the node's box. Since a density follows
    // both the potential and its own level, the same imaginary part stands in both columns of the
    // diagonal block.
    const double w = omega * s.box(i);
    const double KnL = s.KnL(i), KnR = s.KnR(i), KpL = s.KpL(i), KpR = s.KpR(i);
    const double nF = s.nF(i), pF = s.pF(i);
    // The flux holds nF times a Bernoulli value that depends on the difference of two potentials.
    // The neighbour's potential acts through the Bernoulli value alone, giving only the
    // derivative; the node's own potential also acts through nF, giving the sum of value and
    // derivative in `a`.
    Set(b[i], E, P, KnL * s.dBnp(i) * nF * s.du(i, i - 1));
    Set(b[i], E, E, KnL * s.Bnp(i) * nF * s.U(i - 1));
    Set(a[i], E, P,
        KnL * (s.Bnp(i) + s.dBnp(i)) * nF * s.du(i - 1, i) + KnR * (s.Bnm(i + 1) + s.dBnm(i + 1)) * nF * s.du(i + 1, i),
        -w * s.n(i));
    Set(a[i], E, E, -(KnL * s.Bnp(i) + KnR * s.Bnm(i + 1)) * nF * s.U(i), -w * s.n(i));
    Set(c[i], E, P, -KnR * s.dBnm(i + 1) * nF * s.du(i + 1, i));
    Set(c[i], E, E, KnR * s.Bnm(i + 1) * nF * s.U(i + 1));

    // V falls when the hole level rises, and pF falls when the potential rises, so the hole
    // coefficients have the opposite signs to the electron ones, the time term included.
    Set(b[i], H, P, KpL * s.dBpm(i) * pF * s.dv(i - 1, i));
    Set(b[i], H, H, -KpL * s.Bpm(i) * pF * s.V(i - 1));
    Set(a[i], H, P,
        -KpL * (s.Bpm(i) + s.dBpm(i)) * pF * s.dv(i - 1, i) -
            KpR * (s.Bpp(i + 1) + s.dBpp(i + 1)) * pF * s.dv(i + 1, i),
        w * s.p(i));
    if (VersieKD == 0) {
        // The two diffusion means exchanged.
        const double L = 0.5 * (s.calc.Dp_x[i] + s.calc.Dp_x[i + 1]) / s.m.h[i - 1];
        // Where `Dp_x` is equal at the three nodes, L and R equal `KpL` and `KpR` and both
        // branches give the same entry.
        const double R = 0.5 * (s.calc.Dp_x[i - 1] + s.calc.Dp_x[i]) / s.m.h[i];
        Set(a[i], H, H, (L * s.Bpm(i) + R * s.Bpp(i + 1)) * pF * s.V(i), w * s.p(i));
    } else {
        Set(a[i], H, H, (KpL * s.Bpm(i) + KpR * s.Bpp(i + 1)) * pF * s.V(i), w * s.p(i));
    }
    Set(c[i], H, P, KpR * s.dBpp(i + 1) * pF * s.dv(i + 1, i));
    Set(c[i], H, H, -KpR * s.Bpp(i + 1) * pF * s.V(i + 1));

    a[i] = cplus3x3(a[i], bulk[i]);
    // Equals the real part of the E column summed over b, a and c in this row, with U(i - 1) -
    // U(i) taken as a difference of u. The bulk entry has to be included because it was added to
    // `a` just above.
    electronSums[i] =
        KnL * s.Bnp(i) * nF * s.du(i - 1, i) + KnR * s.Bnm(i + 1) * nF * s.du(i + 1, i) + bulk[i].m[E][E].re;
}

void ContinuityLeftContact(const Nodes& s) {
    const double SnL = s.calc.Sn_left, SpL = s.calc.Sp_left;
    const double KnR = s.KnR(0), KpR = s.KpR(0), nF = s.nF(0), pF = s.pF(0);
    const bool alternative = VersieKD == 0;
    // Row of the surface recombination at the contact plus the flux into the first interval. Its
    // sign is the reverse of the interior electron rows, which is harmless as long as every entry
    // and the sum of this row share it.
    Set(a[0], E, P,
        (alternative ? SnL * nF * s.U(0) : SnL * nF * (s.U(0) - 1.0)) + KnR * (s.Bnm(1) + s.dBnm(1)) * nF * s.du(0, 1));
    Set(a[0], E, E, SnL * nF * s.U(0) + KnR * s.Bnm(1) * nF * s.U(0));
    Set(c[0], E, P, -KnR * s.dBnm(1) * nF * s.du(0, 1));
    Set(c[0], E, E, -KnR * s.Bnm(1) * nF * s.U(1));
    Set(a[0], H, P,
        -KpR * (s.Bpp(1) + s.dBpp(1)) * pF * s.dv(1, 0) +
            (alternative ? SpL * pF * s.V(0) : SpL * pF * (s.V(0) - 1.0)));
    Set(a[0], H, H, KpR * s.Bpp(1) * pF * s.V(0) + (alternative ? SpL * s.V(0) : SpL * pF * s.V(0)));
    Set(c[0], H, P, KpR * s.dBpp(1) * pF * s.dv(1, 0));
    Set(c[0], H, H, -KpR * s.Bpp(1) * pF * s.V(1));
    electronSums[0] = SnL * nF * s.U(0) + KnR * s.Bnm(1) * nF * s.du(0, 1);
}

// No electron sum is left here: the right-hand side of the last node is written separately at the
// end of the assembly.
void ContinuityRightContact(const Nodes& s, int m) {
    const double SnR = s.calc.Sn_right, SpR = s.calc.Sp_right;
    const double KnL = s.KnL(m), KpL = s.KpL(m), nF = s.nF(m), pF = s.pF(m);
    const double expV = s.cv.exp_Va;
    Set(b[m], E, P, KnL * s.dBnp(m) * nF * s.du(m, m - 1));
    Set(b[m], E, E, KnL * s.Bnp(m) * nF * s.U(m - 1));
    // `expV` takes the place of the 1 at the left contact, since the applied voltage shifts the
    // equilibrium density at this side.
    Set(a[m], E, P, KnL * (s.Bnp(m) + s.dBnp(m)) * nF * s.du(m - 1, m) - SnR * nF * (s.U(m) - expV));
    Set(a[m], E, E, -KnL * s.Bnp(m) * nF * s.U(m) - SnR * nF * s.U(m));
    Set(b[m], H, P, KpL * s.dBpm(m) * pF * s.dv(m - 1, m));
    Set(b[m], H, H, -KpL * s.Bpm(m) * pF * s.V(m - 1));
    Set(a[m], H, P, -KpL * (s.Bpm(m) + s.dBpm(m)) * pF * s.dv(m - 1, m) + SpR * pF * (s.V(m) - 1.0 / expV));
    Set(a[m], H, H, KpL * s.Bpm(m) * pF * s.V(m) + SpR * pF * s.V(m));
}

// The Poisson rows of interface j: the displacement balanced across it at its left node l (with
// the coefficient d of the node after its right node), the potential continuous at its right node.
void PoissonInterface(const Nodes& s, int j, int l) {
    const int f = l + 1;
    const auto& eps = s.calc.Eps_x;
    const auto& h = s.m.h;
    // The three coefficients of the row add up to zero, so a uniform shift of the potential gives
    // no displacement. With eps/h of 2 on the left and 3 on the right they are 2, -5 and 3, the
    // last one in `d`.
    Set(b[l], P, P, eps[l] / h[l - 1]);
    Set(a[l], P, P, -eps[l] / h[l - 1] - eps[f] / h[f]);
    d[j] = ComplexMatrix3x3{};
    Set(d[j], P, P, eps[f] / h[f]);
    // The right-hand side of this row is zero, so both interface nodes get the same potential
    // change. That lets the left node's row use its own potential for the right node as well.
    Set(b[f], P, P, -1.0);
    Set(a[f], P, P, 1.0);
}

void ContinuityInterface(const Nodes& s, int j, int l) {
    const int f = l + 1;
    const double vn = s.calc.vthermionic_n[j], vp = s.calc.vthermionic_p[j];
    // Converts a density from the scale of layer j to that of layer j + 1: scales of 2 and 1 give
    // a factor 2. Only the rows of node f need it, because those of node l stay in their own
    // layer's scale.
    const double rho = schaal.density[j] / schaal.density[j + 1];
    const double tn = vn * s.calc.n0_x[l] * s.cv.exp_psi[f] * rho;
    const double tp = vp * s.calc.p0_x[l] * s.cv.exp_min_psi[f] * rho;
    const double KnL = s.KnL(l), KpL = s.KpL(l), nFl = s.nF(l), pFl = s.pF(l);
    const double KnR = s.KnR(f), KpR = s.KpR(f), nFf = s.nF(f), pFf = s.pF(f);

    Set(b[l], E, P, KnL * s.dBnp(l) * nFl * s.du(l, l - 1));
    Set(b[l], E, E, KnL * s.Bnp(l) * nFl * s.U(l - 1));
    // The thermionic flux takes the place of the right-hand interval of an interior node. It
    // depends on the potential only through nF of node l, so no potential entry is set in `c[l]`.
    Set(a[l], E, P, KnL * (s.Bnp(l) + s.dBnp(l)) * nFl * s.du(l - 1, l) + vn * nFl * s.du(f, l));
    Set(a[l], E, E, -KnL * s.Bnp(l) * nFl * s.U(l) - vn * nFl * s.U(l));
    Set(c[l], E, E, vn * nFl * s.U(f));
    Set(b[l], H, P, KpL * s.dBpm(l) * pFl * s.dv(l - 1, l));
    Set(b[l], H, H, -KpL * s.Bpm(l) * pFl * s.V(l - 1));
    Set(a[l], H, P, -KpL * (s.Bpm(l) + s.dBpm(l)) * pFl * s.dv(l - 1, l) + vp * pFl * s.dv(l, f));
    Set(a[l], H, H, KpL * s.Bpm(l) * pFl * s.V(l) + vp * pFl * s.V(l));
    Set(c[l], H, H, -vp * pFl * s.V(f));

    // Seen from node f the row has the reverse sign of the one at l, as at the left contact. The
    // potential in `tn` is that of f, so its derivative goes to `a[f]` and `b[f]` gets no
    // potential entry here.
    Set(b[f], E, E, -tn * s.U(l));
    Set(a[f], E, P, tn * s.du(f, l) + KnR * (s.Bnm(f + 1) + s.dBnm(f + 1)) * nFf * s.du(f, f + 1));
    Set(a[f], E, E, tn * s.U(f) + KnR * s.Bnm(f + 1) * nFf * s.U(f));
    Set(c[f], E, P, -KnR * s.dBnm(f + 1) * nFf * s.du(f, f + 1));
    Set(c[f], E, E, -KnR * s.Bnm(f + 1) * nFf * s.U(f + 1));
    Set(b[f], H, H, -tp * s.V(l));
    Set(a[f], H, P, tp * s.dv(f, l) - KpR * (s.Bpp(f + 1) + s.dBpp(f + 1)) * pFf * s.dv(f + 1, f));
    Set(a[f], H, H, tp * s.V(f) + KpR * s.Bpp(f + 1) * pFf * s.V(f));
    Set(c[f], H, P, KpR * s.dBpp(f + 1) * pFf * s.dv(f + 1, f));
    Set(c[f], H, H, -KpR * s.Bpp(f + 1) * pFf * s.V(f + 1));

    electronSums[l] = KnL * s.Bnp(l) * nFl * s.du(l - 1, l) + vn * nFl * s.du(f, l);
    electronSums[f] = tn * s.du(f, l) + KnR * s.Bnm(f + 1) * nFf * s.du(f, f + 1);
}

// The interface-defect terms of interface j into the rows of its nodes l and f = l + 1.
void InterfaceTerms(const InterfaceACTerms& t, int j, int l) {
    const int f = l + 1;
    Add(a[l], P, P, t.dQ_dpsi[j]);
    Add(a[l], P, E, t.dQ_duL[j]);
    Add(c[l], P, E, t.dQ_duR[j]);
    Add(a[l], P, H, t.dQ_dvL[j]);
    Add(c[l], P, H, t.dQ_dvR[j]);
    Add(a[l], E, P, t.dRnL_dpsi[j]);
    Add(a[l], E, E, t.dRnL_duL[j]);
    Add(c[l], E, E, t.dRnL_duR[j]);
    Add(a[l], E, H, t.dRnL_dvL[j]);
    Add(c[l], E, H, t.dRnL_dvR[j]);
    Add(a[l], H, P, t.dRpL_dpsi[j]);
    Add(a[l], H, E, t.dRpL_duL[j]);
    Add(c[l], H, E, t.dRpL_duR[j]);
    Add(a[l], H, H, t.dRpL_dvL[j]);
    Add(c[l], H, H, t.dRpL_dvR[j]);
    Add(b[f], E, P, t.dRnR_dpsi[j]);
    Add(b[f], E, E, t.dRnR_duL[j]);
    Add(a[f], E, E, t.dRnR_duR[j]);
    Add(b[f], E, H, t.dRnR_dvL[j]);
    Add(a[f], E, H, t.dRnR_dvR[j]);
    Add(b[f], H, P, t.dRpR_dpsi[j]);
    Add(b[f], H, E, t.dRpR_duL[j]);
    Add(a[f], H, E, t.dRpR_duR[j]);
    Add(b[f], H, H, t.dRpR_dvL[j]);
    Add(a[f], H, H, t.dRpR_dvR[j]);
    // Only the electron rows have their sums kept apart; the electron columns of the Poisson and
    // hole rows are summed from the blocks later.
    electronSums[l] += t.dRnL_duL[j].re + t.dRnL_duR[j].re;
    electronSums[f] += t.dRnR_duL[j].re + t.dRnR_duR[j].re;
}

// The plain continuity rows of a node: U X (V X in the hole row) of the node tied to that of one
// neighbour (tie -1 the node before, +1 the node after), or, at a contact (tie 0), held alone; any
// other tie leaves the rows empty.
void PlainRows(const Nodes& s, int i, int tie, bool rightContact) {
    if (tie == 0) {
        // With a zero right-hand side this holds the change of the level at zero; the factor U
        // must be nonzero or the diagonal block becomes singular.
        Set(a[i], E, E, s.U(i));
        Set(a[i], H, H, rightContact ? s.V(i) : -s.V(i));
    } else if (tie < 0) {
        Set(b[i], E, E, s.U(i - 1));
        Set(a[i], E, E, -s.U(i));
        Set(b[i], H, H, s.V(i - 1));
        Set(a[i], H, H, -s.V(i));
    } else if (tie == 1) {
        Set(a[i], E, E, -s.U(i));
        Set(c[i], E, E, s.U(i + 1));
        Set(a[i], H, H, -s.V(i));
        Set(c[i], H, H, s.V(i + 1));
    }
    // Makes the right-hand side zero even where U differs between the tied nodes, so U times the
    // electron change is equal at both.
    electronSums[i] = 0.0;
}

void MarkPlainNodes(const CalculationParameters& calc, const MeshData& m, int N, int L) {
    // Cleared first, so that marks of an earlier mesh or mode cannot survive.
    std::fill_n(plain.begin(), N, false);
    if (MIS_mode != 1) return;
    const auto ins = [&](int k) { return calc.insulator[k] != 0; };
    if (calc.insulator[0] == 1) plain[0] = true;
    if (calc.insulator[L - 1] == 1) plain[N - 1] = true;
    for (int k = 0; k < L; ++k)
        if (ins(k))
            for (int i = m.firstPoint[k] + 1; i < m.lastPoint[k]; ++i) plain[i] = true;
    // Both nodes of an interface are marked even if only one side insulates. With an insulating
    // first layer on nodes 0 .. 9, nodes 0 .. 10 become plain: the contact, the interior 1 .. 8
    // and the pair 9, 10.
    for (int j = 0; j + 1 < L; ++j)
        if (ins(j) || ins(j + 1)) plain[m.lastPoint[j]] = plain[m.lastPoint[j] + 1] = true;
}

}  // namespace

std::string SmallSignalRefusal(const CalculationParameters& calc) {
    if (MIS_mode != 1) return {};
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    // Runs over inner layers only, so fewer than three layers never give a refusal. The message
    // counts from 1: index 1 is reported as layer 2.
    for (int k = 1; k + 1 < L; ++k)
        if (calc.insulator[k] != 0)
            return ui::Format(
                "%s<Layer %i is an insulator between two other layers: the MIS mode takes an insulating "
                "layer only as the first or the last layer of the cell.",
                k + 1);
    return {};
}

void calculate_ac_jacobian(const CalculationVariables& cv, const ACTerms& bulk, const InterfaceACTerms& interfaces) {
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    // Returns before anything is written, so the arrays keep their former contents.
    if (N < 2 || L < 1) return;
    const Nodes s{cv, calc, m};
    // Tells `clear_ac` how far these arrays may hold data; without it a later clearing could leave
    // blocks behind.
    NoteBlocksWritten(N);
    // The helpers set only part of each block and the interface terms add to entries, so every
    // block has to start from zero. `d` is emptied per interface instead.
    for (Blocks* blocks : {&a, &b, &c}) std::fill_n(blocks->begin(), N, ComplexMatrix3x3{});
    MarkPlainNodes(calc, m, N, L);
    // Plain interior rows run from the contact of an insulating first or last layer.
    const int interiorTie = calc.insulator[0] == 1 ? -1 : calc.insulator[L - 1] == 1 ? +1 : 2;

    // Node 0.
    Set(a[0], P, P, 1.0);
    if (plain[0])
        PlainRows(s, 0, 0, false);
    else
        ContinuityLeftContact(s);
    for (int k = 0; k < L; ++k) {
        if (k > 0) {
            // The interface on the layer's left: both its nodes are written with it.
            const int j = k - 1, l = m.lastPoint[j];
            // Relies on the right node being l + 1, the first point of layer k; the loop over the
            // interior then starts one node further.
            PoissonInterface(s, j, l);
            if (plain[l]) {
                PlainRows(s, l, -1, false);
                PlainRows(s, l + 1, +1, false);
            } else {
                ContinuityInterface(s, j, l);
                InterfaceTerms(interfaces, j, l);
            }
        }
        for (int i = m.firstPoint[k] + 1; i < m.lastPoint[k]; ++i) {
            PoissonInterior(s, i, k);
            if (plain[i])
                PlainRows(s, i, interiorTie, false);
            else
                ContinuityInterior(s, i, bulk);
        }
    }
    // Node N - 1.
    Set(a[N - 1], P, P, 1.0);
    if (plain[N - 1])
        PlainRows(s, N - 1, 0, true);
    else
        ContinuityRightContact(s, N - 1);

    // Right-hand side: the excitation moved out of the shifted electron variable.
    for (int i = 0; i < N - 1; ++i)
        for (int r = 0; r < 3; ++r) {
            // `d` has no share in this sum because only its potential column is filled; `b[0]` is
            // still zero from the clearing.
            const Complex sum = cplus(b[i].m[r][E], cplus(a[i].m[r][E], c[i].m[r][E]));
            R[i].v[r] = cmaald(-amplitude, sum);
        }
    // Replaces only the real part; the imaginary part from the block sums stays, such as amplitude
    // times omega times box times n at an interior node.
    for (int i = 0; i < N - 1; ++i) R[i].v[E].re = -amplitude * electronSums[i];
    // The right contact: the potential moves by -amplitude; the hole row keeps the change of the
    // contact's hole density with the applied voltage.
    R[N - 1].v[P] = {-amplitude, 0.0};
    // The shift by `amplitude` and the change of `exp_Va` together multiply the steady-state
    // balance of this contact, which is zero once the state has converged.
    R[N - 1].v[E] = {0.0, 0.0};
    R[N - 1].v[H] = {plain[N - 1] ? 0.0 : calc.Sp_right * s.pF(N - 1) / cv.exp_Va * amplitude, 0.0};
}
