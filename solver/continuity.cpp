#include "solver/continuity.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "model/quad_lanes.h"
#include "model/run_flags.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/vector_clones.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"
#include "solver/mesh_constants.h"

namespace {

using NodeArray = std::array<double, MAX_NUM_MESHPOINTS>;
using LayerArray = std::array<double, MAX_NUM_LAYERS>;
using IfArray = std::array<double, MAX_NUM_INTERFACES>;

// Everything one carrier's equations read, as named in the discretisation.
struct Carrier {
    const CalculationVariables& cv;
    const CalculationParameters& calc;
    bool electrons;
    const NodeArray& w;        // u or v
    double a;                  // an or ap
    const NodeArray& P;        // density prefactor
    const NodeArray& E;        // exp(psi) or exp(-psi)
    const NodeArray& D;        // mobility in solver units
    const NodeArray& lambda;   // coefficient of node k - 1 in the equation of node k
    const NodeArray& mu;       // coefficient of node k in the equation of node k - 1
    double SL, SR;             // contact recombination velocities
    double ER;                 // w + a in equilibrium with the right contact
    const LayerArray& nu;      // thermionic velocity per interface
    const LayerArray& thetaL;  // interface tunnelling term at a layer's last node
    const LayerArray& thetaR;  // ... at a layer's first node
    const IfArray& UL;         // interface recombination seen from the left node
    const IfArray& UR;
    const IfArray& dUL_dleft;
    const IfArray& dUL_dright;
    const IfArray& dUR_dleft;
    const IfArray& dUR_dright;
    const std::array<double, MAX_NUM_MESHPOINTS - 1>& T;  // intraband tunnel current per interval
    const NodeArray& End;                                 // tunnel current gained at a boundary node
    const NodeArray& Bin;                                 // band-to-band terms
    const NodeArray& Bout;
    const NodeArray& r;    // derivative of the recombination rate to w
    const double* slopes;  // band-to-band slopes of the rows per node, or null when there are none

    double K(int k) const { return P[k] * E[k]; }
    double Diff(int i, int j) const { return electrons ? u_difference(&cv, i, j) : v_difference(&cv, i, j); }
    double G(int k) const { return cv.gp != nullptr ? cv.gp->G[k] : 0.0; }
    double RmG(int k) const { return cv.dc_total.rec[k] - G(k); }
    double Tunnel(int k) const { return k >= 0 && k < MAX_NUM_MESHPOINTS - 1 ? T[k] : 0.0; }
    // Band-to-band rates gained at node k, integrated over its box (or half box).
    double B(int k) const { return Bin[k] - Bout[k]; }
    // The slope of -B(k) to w at node k (the rates are bilinear in the variables at their two ends).
    double dB(int k) const { return slopes != nullptr ? slopes[k] : 0.0; }
};

Carrier Electrons(const CalculationVariables& cv) {
    const CalculationParameters& c = *cv.calcParas;
    const InterfaceDCTerms& i = cv.dc_interface;
    return {cv,
            c,
            true,
            cv.u,
            cv.an,
            c.n0_x,
            cv.exp_psi,
            c.Dn_x,
            cv.Bern_n_plus,
            cv.Bern_n_min,
            c.Sn_left,
            c.Sn_right,
            cv.exp_Va,
            c.vthermionic_n,
            cv.Jn_tunnel_left,
            cv.Jn_tunnel_right,
            i.Un_left,
            i.Un_right,
            i.dUn_left_du_left,
            i.dUn_left_du_right,
            i.dUn_right_du_left,
            i.dUn_right_du_right,
            cv.Jn_tunnel,
            cv.Jn_tunnel_end,
            cv.b2b_p_electrons,
            cv.b2b_n_electrons,
            cv.dc_total.drec_du,
            BandToBandSlopes(cv, 1)};
}

Carrier Holes(const CalculationVariables& cv) {
    const CalculationParameters& c = *cv.calcParas;
    const InterfaceDCTerms& i = cv.dc_interface;
    return {cv,
            c,
            false,
            cv.v,
            cv.ap,
            c.p0_x,
            cv.exp_min_psi,
            c.Dp_x,
            cv.Bern_p_min,
            cv.Bern_p_plus,
            c.Sp_left,
            c.Sp_right,
            1.0 / cv.exp_Va,
            c.vthermionic_p,
            cv.Jp_tunnel_left,
            cv.Jp_tunnel_right,
            i.Up_left,
            i.Up_right,
            i.dUp_left_dv_left,
            i.dUp_left_dv_right,
            i.dUp_right_dv_left,
            i.dUp_right_dv_right,
            cv.Jp_tunnel,
            cv.Jp_tunnel_end,
            cv.b2b_n_holes,
            cv.b2b_p_holes,
            cv.dc_total.drec_dv,
            BandToBandSlopes(cv, 0)};
}

int NodeCount(const CalculationVariables& cv) { return std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS); }
int LayerCount(const CalculationVariables& cv) { return std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS); }

double LayerMobility(const Carrier& c, const MeshData& m, int i) {
    return (c.D[m.firstPoint[i]] + c.D[m.lastPoint[i]]) / 2.0;
}

// Row weight: interior nodes b / (2 D_layer K); node 0 and a layer's first node h_k / (D_k+1/2 K);
// a layer's last node and node N-1 h_k-1 / (D_k-1/2 K).
double Weight(const Carrier& c, const MeshData& m, int layer, int k) {
    const auto& h = m.h;
    if (k == m.firstPoint[layer]) return h[k] / ((c.D[k] + c.D[k + 1]) / 2.0 * c.K(k));
    if (k == m.lastPoint[layer]) return h[k - 1] / ((c.D[k - 1] + c.D[k]) / 2.0 * c.K(k));
    return (h[k - 1] + h[k]) / (2.0 * LayerMobility(c, m, layer) * c.K(k));
}

// Half-box recombination less generation of a boundary node towards its inner neighbour `inner`
// over step hs: the rate interpolated linearly between the two nodes; the generation, which each
// node holds as its mean over its box, over the half box.
double HalfBox(const Carrier& c, double omega, double hs, int k, int inner) {
    if (c.calc.convParas.useinterfacecharge != 1) return 0.0;
    return -omega * (hs * (3.0 / 8.0 * c.cv.dc_total.rec[k] + 1.0 / 8.0 * c.cv.dc_total.rec[inner]) - 0.5 * hs * c.G(k));
}

// The MIS form: every node tied to a contact through its region.
void ResidueMIS(const Carrier& c, std::vector<double>& F) {
    const MeshData& m = c.cv.mesh;
    const int N = NodeCount(c.cv), L = LayerCount(c.cv);
    const auto& w = c.w;
    F[0] = 1.0 - w[0] - c.a;
    for (int j = 1; j <= m.lastPoint[0]; ++j) F[j] = w[j - 1] - w[j];
    for (int j = m.firstPoint[L - 1]; j <= N - 2; ++j) F[j] = w[j + 1] - w[j];
    for (int i = 1; i <= L - 2; ++i)
        for (int j = m.firstPoint[i]; j <= m.lastPoint[i]; ++j)
            F[j] = c.calc.insulator[0] == 1 ? w[j + 1] - w[j] : w[j - 1] - w[j];
    F[N - 1] = c.ER - w[N - 1] - c.a;
}

void JacobianMIS(const Carrier& c, trimatrix& J) {
    const MeshData& m = c.cv.mesh;
    const int N = NodeCount(c.cv), L = LayerCount(c.cv);
    J[0] = {0.0, 1.0, 0.0};
    for (int j = 1; j <= m.lastPoint[0]; ++j) J[j] = {-1.0, 1.0, 0.0};
    for (int j = m.firstPoint[L - 1]; j <= N - 2; ++j) J[j] = {0.0, 1.0, -1.0};
    for (int i = 1; i <= L - 2; ++i)
        for (int j = m.firstPoint[i]; j <= m.lastPoint[i]; ++j)
            J[j] = c.calc.insulator[0] == 1 ? std::array<double, 3>{0.0, 1.0, -1.0}
                                            : std::array<double, 3>{-1.0, 1.0, 0.0};
    J[N - 1] = {0.0, 1.0, 0.0};
}

// The carrier difference of every interval, Diff(k - 1, k) at k = 1 .. N - 1: the one sinh of an
// interval serves the rows of both its nodes.
void IntervalDifferences(const Carrier& c, int N, NodeArray& diff) {
    IntervalCarrierDifferences(&c.cv, c.electrons, N, diff.data());
}

// Diff(k, k - 1) from the interval's difference: the difference changes sign with the order of its
// nodes (exactly, the sinh being odd). A zero is formed anew, so that its sign is the sign of w[k] - w[k-1].
double Reversed(const Carrier& c, const NodeArray& diff, int k) {
    return diff[k] != 0.0 ? -diff[k] : c.w[k] - c.w[k - 1];
}

// The flux factors of interior node j of a layer of mean mobility Dlayer toward node j - 1 and
// node j + 1.
double LowerFactor(const Carrier& c, const MeshData& m, double Dlayer, int j) {
    return (c.D[j - 1] + c.D[j]) / (4.0 * Dlayer) * (m.h[j - 1] + m.h[j]) / m.h[j - 1];
}
double UpperFactor(const Carrier& c, const MeshData& m, double Dlayer, int j) {
    return (c.D[j] + c.D[j + 1]) / (4.0 * Dlayer) * (m.h[j - 1] + m.h[j]) / m.h[j];
}

// The weights and flux factors of every node, one by one.
void RowsOf(const Carrier& c, ContinuityRows& rows) {
    const MeshData& m = c.cv.mesh;
    const int L = LayerCount(c.cv);
    ContinuityRowWeights(c.cv, c.electrons ? KIND_ELECTRONS : KIND_HOLES, rows.weight.data());
    for (int i = 0; i < L; ++i) {
        const double Dlayer = LayerMobility(c, m, i);
        for (int j = m.firstPoint[i] + 1; j < m.lastPoint[i]; ++j) {
            rows.lower[j] = LowerFactor(c, m, Dlayer, j);
            rows.upper[j] = UpperFactor(c, m, Dlayer, j);
        }
    }
}

// Residue F and Jacobian J of one carrier in one pass over the nodes; either may be null. The
// row weights, the flux coefficients and the interval differences are formed once for both and
// handed on in `rows` when it is not null.
// The band-to-band terms of row k, omega (B^in - B^out), on the diagonal.
void AddSlope(const Carrier& c, double omega, int k, trimatrix& J) {
    const double slope = c.dB(k);
    if (slope != 0.0) J[k][1] += omega * slope;
}

// The residue and Jacobian rows of interior nodes j .. j + 3 of a layer of mean mobility Dlayer, each
// lane the scalar operations of the loop in Evaluate (the flux quotient of the interval before a
// node formed by the same expression as the one carried there).
[[gnu::always_inline]] inline void InteriorRowsOfFourNodes(const Carrier& c, const NodeArray& diff, double Dlayer, int j,
                                                           trimatrix& J, std::vector<double>& F) {
    const auto& h = c.cv.mesh.h;
    const Quad fourD = Broadcast(4.0 * Dlayer), twoD = Broadcast(2.0 * Dlayer);
    const Quad hBefore = Load4(&h[j - 1]), hHere = Load4(&h[j]);
    const Quad Dj = Load4(&c.D[j]);
    const Quad b = hBefore + hHere;
    const Quad lower = (Load4(&c.D[j - 1]) + Dj) / fourD * b / hBefore;
    const Quad upper = (Dj + Load4(&c.D[j + 1])) / fourD * b / hHere;
    const Quad alpha = lower * Load4(&c.lambda[j]);
    const Quad beta = upper * Load4(&c.mu[j + 1]);
    const Quad K = Load4(&c.P[j]) * Load4(&c.E[j]);
    const Quad omega = b / (twoD * K);
    const Quad G = c.cv.gp != nullptr ? Load4(&c.cv.gp->G[j]) : Broadcast(0.0);
    const Quad V = Load4(&c.Bin[j]) - Load4(&c.Bout[j]) - (Load4(&c.T[j]) - Load4(&c.T[j - 1])) -
                   (b / 2.0) * (Load4(&c.cv.dc_total.rec[j]) - G);
    const Quad next = Load4(&diff[j + 1]);
    const Quad reversed = next != Broadcast(0.0) ? -next : Load4(&c.w[j + 1]) - Load4(&c.w[j]);
    Store4(&F[j], omega * V + alpha * Load4(&diff[j]) + beta * reversed);
    const Quad middle = alpha + beta + b * b * Load4(&c.r[j]) / (fourD * K);
    for (int l = 0; l < 4; ++l) {
        J[j + l] = {-alpha[l], middle[l], -beta[l]};
        AddSlope(c, omega[l], j + l, J);
    }
}

// `given` holds the interval differences when the caller formed them; without `interiors` the rows
// of the interior nodes of the layers are left to the caller.
VELDO_VECTOR_CLONES void Evaluate(const Carrier& c, trimatrix* J, std::vector<double>* F, ContinuityRows* rows = nullptr,
              const NodeArray* given = nullptr, bool interiors = true) {
    const CalculationVariables& cv = c.cv;
    const MeshData& m = cv.mesh;
    const int N = NodeCount(cv), L = LayerCount(cv);
    if (N < 2 || L < 1) return;
    if (IsMISModeAllowed(c.calc)) {
        if (F != nullptr) ResidueMIS(c, *F);
        if (J != nullptr) JacobianMIS(c, *J);
        if (rows != nullptr) RowsOf(c, *rows);
        return;
    }
    const auto& h = m.h;
    const auto& w = c.w;
    const bool hb = c.calc.convParas.useinterfacecharge == 1;
    const double half = hb ? 1.0 : 0.0;
    NodeArray own;
    if (F != nullptr && given == nullptr) IntervalDifferences(c, N, own);
    const NodeArray& diff = given != nullptr ? *given : own;

    {
        const double omega = Weight(c, m, 0, 0);
        if (rows != nullptr) rows->weight[0] = omega;
        // The contact's exchange with the metal over the contact's own boundary. Carriers that
        // tunnel between the metal and a node inside leave or enter the device at that node (its
        // row takes them); they do not pass this node, so its row holds no tunnel current.
        if (F != nullptr)
            (*F)[0] = -omega * c.K(0) * c.SL * (w[0] + c.a - 1.0) - c.mu[1] * diff[1] +
                      HalfBox(c, omega, h[0], 0, 1) + omega * (c.End[0] + c.B(0));
        if (J != nullptr)
            (*J)[0] = {0.0, omega * c.K(0) * c.SL + c.mu[1] + half * 3.0 / 8.0 * omega * h[0] * c.r[0],
                       -c.mu[1] + half * 1.0 / 8.0 * omega * h[0] * c.r[1]};
        if (J != nullptr) AddSlope(c, omega, 0, *J);
    }
    for (int i = 0; i < L; ++i) {
        const int fi = m.firstPoint[i], li = m.lastPoint[i];
        if (i > 0) {
            const int f = fi, e = f - 1;
            const double omega = Weight(c, m, i, f);
            if (rows != nullptr) rows->weight[f] = omega;
            const double g =
                omega * c.K(f) * (schaal.density[i - 1] / schaal.density[i]) * (c.P[e] / c.P[f]) * c.nu[i - 1];
            if (F != nullptr)
                (*F)[f] = -omega * c.UR[i - 1] + g * (c.thetaR[i] + diff[f]) + c.mu[f + 1] * Reversed(c, diff, f + 1) +
                          HalfBox(c, omega, h[f], f, f + 1) + omega * (c.End[f] + c.B(f));
            if (J != nullptr)
                (*J)[f] = {omega * c.dUR_dleft[i - 1] - g,
                           omega * c.dUR_dright[i - 1] + g + c.mu[f + 1] + half * 3.0 / 8.0 * omega * h[f] * c.r[f],
                           -c.mu[f + 1] + half * 1.0 / 8.0 * omega * h[f] * c.r[f + 1]};
            if (J != nullptr) AddSlope(c, omega, f, *J);
        }
        const double Dlayer = LayerMobility(c, m, i);
        // The mobility quotient of an interval, (D[j] + D[j+1]) / (4 Dlayer), serves the upper factor
        // of node j and the lower factor of node j + 1 (the factors as LowerFactor and UpperFactor form them).
        int first = fi + 1;
        // Four nodes at a time where both the residue and the Jacobian alone are asked for.
        if (interiors && F != nullptr && J != nullptr && rows == nullptr)
            for (; first + 4 <= li; first += 4) InteriorRowsOfFourNodes(c, diff, Dlayer, first, *J, *F);
        double quotient = first < li ? (c.D[first - 1] + c.D[first]) / (4.0 * Dlayer) : 0.0;
        for (int j = first; interiors && j < li; ++j) {
            const double b = h[j - 1] + h[j];
            const double lower = quotient * b / h[j - 1];
            quotient = (c.D[j] + c.D[j + 1]) / (4.0 * Dlayer);
            const double upper = quotient * b / h[j];
            const double alpha = lower * c.lambda[j];
            const double beta = upper * c.mu[j + 1];
            const double omega = b / (2.0 * Dlayer * c.K(j));
            if (rows != nullptr) {
                rows->weight[j] = omega;
                rows->lower[j] = lower;
                rows->upper[j] = upper;
            }
            if (F != nullptr) {
                const double V = c.Bin[j] - c.Bout[j] - (c.Tunnel(j) - c.Tunnel(j - 1)) - (b / 2.0) * c.RmG(j);
                (*F)[j] = omega * V + alpha * diff[j] + beta * Reversed(c, diff, j + 1);
            }
            if (J != nullptr) {
                (*J)[j] = {-alpha, alpha + beta + b * b * c.r[j] / (4.0 * Dlayer * c.K(j)), -beta};
                AddSlope(c, omega, j, *J);
            }
        }
        if (i < L - 1) {
            const int l = li, f = l + 1;
            const double omega = Weight(c, m, i, l);
            if (rows != nullptr) rows->weight[l] = omega;
            if (F != nullptr)
                (*F)[l] = -omega * c.UL[i] - omega * c.K(l) * c.nu[i] * (c.thetaL[i] + diff[f]) +
                          c.lambda[l] * diff[l] + HalfBox(c, omega, h[l - 1], l, l - 1) + omega * (c.End[l] + c.B(l));
            if (J != nullptr)
                (*J)[l] = {-c.lambda[l] + half * 1.0 / 8.0 * omega * h[l - 1] * c.r[l - 1],
                           omega * c.dUL_dleft[i] + omega * c.K(l) * c.nu[i] + c.lambda[l] +
                               half * 3.0 / 8.0 * omega * h[l - 1] * c.r[l],
                           omega * c.dUL_dright[i] - omega * c.K(l) * c.nu[i]};
            if (J != nullptr) AddSlope(c, omega, l, *J);
        }
    }
    {
        const int k = N - 1;
        const double omega = Weight(c, m, L - 1, k);
        if (rows != nullptr) rows->weight[k] = omega;
        if (F != nullptr)
            (*F)[k] = c.lambda[k] * diff[k] - omega * c.K(k) * c.SR * (w[k] + c.a - c.ER) +
                      HalfBox(c, omega, h[k - 1], k, k - 1) + omega * (c.End[k] + c.B(k));
        if (J != nullptr)
            (*J)[k] = {-c.lambda[k] + half * 1.0 / 8.0 * omega * h[k - 1] * c.r[k - 1],
                       omega * c.K(k) * c.SR + c.lambda[k] + half * 3.0 / 8.0 * omega * h[k - 1] * c.r[k], 0.0};
        if (J != nullptr) AddSlope(c, omega, k, *J);
    }
}

// Pairs of doubles, the electron's value in the first lane and the hole's in the second, each lane
// computed as the same operation on a double computes it: the rows of both carriers take one
// division where one carrier alone takes one.
typedef double Pair __attribute__((vector_size(16)));

inline Pair Of(const NodeArray& a, const NodeArray& b, int k) { return Pair{a[k], b[k]}; }

// The flux factors of the interior nodes (lower and upper, electron and hole lane) depend on the
// mesh and the mobilities only, which stay put over the steps of a fixed mesh: kept with what they
// were formed from and formed again when any of it differs.
struct InteriorFactors {
    MeshConstantsKey key;
    std::array<Pair, MAX_NUM_MESHPOINTS> lower{};
    std::array<Pair, MAX_NUM_MESHPOINTS> upper{};

    // Forms the factors of every layer's interior nodes, each as Evaluate forms it, and notes what
    // they were formed from.
    void Form(const Carrier& n, const Carrier& p, int nodes, int layers) {
        const MeshData& m = n.cv.mesh;
        const auto& hm = m.h;
        for (int i = 0; i < layers; ++i) {
            const int fi = m.firstPoint[i], li = m.lastPoint[i];
            if (!(fi + 1 < li)) continue;
            const Pair Dlayer = {LayerMobility(n, m, i), LayerMobility(p, m, i)};
            Pair quotient = (Of(n.D, p.D, fi) + Of(n.D, p.D, fi + 1)) / (4.0 * Dlayer);
            for (int j = fi + 1; j < li; ++j) {
                const double b = hm[j - 1] + hm[j];
                lower[j] = quotient * b / hm[j - 1];
                quotient = (Of(n.D, p.D, j) + Of(n.D, p.D, j + 1)) / (4.0 * Dlayer);
                upper[j] = quotient * b / hm[j];
            }
        }
        key.Take(m, nodes, layers, n.D, &p.D);
    }
};

// The rows of the interior nodes of every layer for both carriers at once, each value formed as
// Evaluate forms it for one carrier (the same operations in the same order).
[[gnu::always_inline]] inline void PairedInteriors(const Carrier& n, const Carrier& p, const NodeArray& diffN,
                                                   const NodeArray& diffP, trimatrix& Jn, trimatrix& Jp,
                                                   std::vector<double>& Fn, std::vector<double>& Fp,
                                                   ContinuityRows& rowsN, ContinuityRows& rowsP) {
    const CalculationVariables& cv = n.cv;
    const MeshData& m = cv.mesh;
    const int L = LayerCount(cv);
    const auto& h = m.h;
    static InteriorFactors factors;
    if (!factors.key.Matches(m, NodeCount(cv), L, n.D, &p.D)) factors.Form(n, p, NodeCount(cv), L);
    for (int i = 0; i < L; ++i) {
        const int fi = m.firstPoint[i], li = m.lastPoint[i];
        if (!(fi + 1 < li)) continue;
        const Pair Dlayer = {LayerMobility(n, m, i), LayerMobility(p, m, i)};
        for (int j = fi + 1; j < li; ++j) {
            const double b = h[j - 1] + h[j];
            const Pair lower = factors.lower[j];
            const Pair upper = factors.upper[j];
            const Pair alpha = lower * Of(n.lambda, p.lambda, j);
            const Pair beta = upper * Of(n.mu, p.mu, j + 1);
            const Pair K = Of(n.P, p.P, j) * Of(n.E, p.E, j);
            const Pair omega = b / (2.0 * Dlayer * K);
            rowsN.weight[j] = omega[0];
            rowsP.weight[j] = omega[1];
            rowsN.lower[j] = lower[0];
            rowsP.lower[j] = lower[1];
            rowsN.upper[j] = upper[0];
            rowsP.upper[j] = upper[1];
            const double RmG = n.RmG(j);  // the same rates in both rows
            const Pair V = Of(n.Bin, p.Bin, j) - Of(n.Bout, p.Bout, j) -
                           (Pair{n.Tunnel(j), p.Tunnel(j)} - Pair{n.Tunnel(j - 1), p.Tunnel(j - 1)}) - (b / 2.0) * RmG;
            const Pair F = omega * V + alpha * Of(diffN, diffP, j) +
                           beta * Pair{Reversed(n, diffN, j + 1), Reversed(p, diffP, j + 1)};
            Fn[j] = F[0];
            Fp[j] = F[1];
            const Pair diagonal = alpha + beta + b * b * Of(n.r, p.r, j) / (4.0 * Dlayer * K);
            Jn[j] = {-alpha[0], diagonal[0], -beta[0]};
            Jp[j] = {-alpha[1], diagonal[1], -beta[1]};
            AddSlope(n, omega[0], j, Jn);
            AddSlope(p, omega[1], j, Jp);
        }
    }
}

}  // namespace

VELDO_VECTOR_CLONES void calculate_dc_system_uv(const CalculationVariables& cv, trimatrix& Jn, std::vector<double>& Fn,
                                                ContinuityRows& rowsN, trimatrix& Jp, std::vector<double>& Fp,
                                                ContinuityRows& rowsP) {
    const Carrier n = Electrons(cv), p = Holes(cv);
    const int N = NodeCount(cv);
    if (N < 2 || LayerCount(cv) < 1 || IsMISModeAllowed(*cv.calcParas)) {
        Evaluate(n, &Jn, &Fn, &rowsN);
        Evaluate(p, &Jp, &Fp, &rowsP);
        return;
    }
    NodeArray diffN, diffP;
    IntervalCarrierDifferencesOfBoth(&cv, N, diffN.data(), diffP.data());
    Evaluate(n, &Jn, &Fn, &rowsN, &diffN, false);
    Evaluate(p, &Jp, &Fp, &rowsP, &diffP, false);
    PairedInteriors(n, p, diffN, diffP, Jn, Jp, Fn, Fp, rowsN, rowsP);
}

bool IsMISModeAllowed(const CalculationParameters& calc) {
    if (MIS_mode != 1) return false;
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    if (L < 2) return false;
    int flagged = 0;
    for (int i = 0; i < L; ++i) flagged += calc.insulator[i] == 1 ? 1 : 0;
    return flagged == 1 && (calc.insulator[0] == 1 || calc.insulator[L - 1] == 1);
}

void calculate_dc_residue_u(const CalculationVariables& cv, std::vector<double>& F) {
    Evaluate(Electrons(cv), nullptr, &F);
}
void calculate_dc_residue_v(const CalculationVariables& cv, std::vector<double>& F) {
    Evaluate(Holes(cv), nullptr, &F);
}
void calculate_dc_jacobian_u(const CalculationVariables& cv, trimatrix& J) { Evaluate(Electrons(cv), &J, nullptr); }
void calculate_dc_jacobian_v(const CalculationVariables& cv, trimatrix& J) { Evaluate(Holes(cv), &J, nullptr); }
void calculate_dc_jacobian_and_residue_u(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F) {
    Evaluate(Electrons(cv), &J, &F);
}
void calculate_dc_jacobian_and_residue_v(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F) {
    Evaluate(Holes(cv), &J, &F);
}
void calculate_dc_system_u(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F, ContinuityRows& rows) {
    Evaluate(Electrons(cv), &J, &F, &rows);
}
void calculate_dc_system_v(const CalculationVariables& cv, trimatrix& J, std::vector<double>& F, ContinuityRows& rows) {
    Evaluate(Holes(cv), &J, &F, &rows);
}

void ContinuityRowsOf(const CalculationVariables& cv, int kind, ContinuityRows& rows) {
    if (NodeCount(cv) < 2 || LayerCount(cv) < 1) return;
    RowsOf(kind == KIND_ELECTRONS ? Electrons(cv) : Holes(cv), rows);
}

void ContinuityRowWeights(const CalculationVariables& cv, int kind, double* weights) {
    const Carrier c = kind == KIND_ELECTRONS ? Electrons(cv) : Holes(cv);
    const MeshData& m = cv.mesh;
    const int N = NodeCount(cv), L = LayerCount(cv);
    std::fill_n(weights, N, 1.0);
    // From the last layer down, so that a node takes the weight of the first layer that holds it.
    for (int i = L - 1; i >= 0; --i)
        for (int k = std::max(m.firstPoint[i], 0); k <= std::min(m.lastPoint[i], N - 1); ++k)
            weights[k] = Weight(c, m, i, k);
}

double ContinuityRowWeight(const CalculationVariables& cv, int kind, int k) {
    const Carrier c = kind == KIND_ELECTRONS ? Electrons(cv) : Holes(cv);
    const MeshData& m = cv.mesh;
    const int L = LayerCount(cv);
    for (int i = 0; i < L; ++i)
        if (k >= m.firstPoint[i] && k <= m.lastPoint[i]) return Weight(c, m, i, k);
    return 1.0;
}

void ContinuityTunnelTerms(const CalculationVariables& cv, int kind, double* terms) {
    const int N = NodeCount(cv), L = LayerCount(cv);
    std::fill_n(terms, N, 0.0);
    if (N < 2 || L < 1 || IsMISModeAllowed(*cv.calcParas)) return;
    const Carrier c = kind == KIND_ELECTRONS ? Electrons(cv) : Holes(cv);
    const MeshData& m = cv.mesh;
    for (int k = 0; k < N; ++k) terms[k] = c.End[k] + c.B(k);
    for (int i = 0; i < L; ++i) {
        const int fi = m.firstPoint[i], li = m.lastPoint[i];
        if (i > 0) {
            const int e = fi - 1;
            // g / omega of the row of the layer's first node.
            terms[fi] += c.K(fi) * (schaal.density[i - 1] / schaal.density[i]) * (c.P[e] / c.P[fi]) * c.nu[i - 1] *
                         c.thetaR[i];
        }
        for (int j = fi + 1; j < li; ++j) terms[j] = c.Bin[j] - c.Bout[j] - (c.Tunnel(j) - c.Tunnel(j - 1));
        if (i < L - 1) terms[li] += -c.K(li) * c.nu[i] * c.thetaL[i];
    }
}
