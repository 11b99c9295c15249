#include "solver/continuity.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "model/run_flags.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"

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
    double CtL, CtR;           // contact tunnelling terms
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
    const NodeArray& Bin;                                 // band-to-band terms
    const NodeArray& Bout;
    const NodeArray& r;  // derivative of the recombination rate to w

    double K(int k) const { return P[k] * E[k]; }
    double Diff(int i, int j) const { return electrons ? u_difference(&cv, i, j) : v_difference(&cv, i, j); }
    double G(int k) const { return cv.gp != nullptr ? cv.gp->G[k] : 0.0; }
    double RmG(int k) const { return cv.dc_total.rec[k] - G(k); }
    double Tunnel(int k) const { return k >= 0 && k < MAX_NUM_MESHPOINTS - 1 ? T[k] : 0.0; }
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
            cv.Jn_tunnel_contact[0],
            cv.Jn_tunnel_contact[1],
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
            cv.b2b_p_electrons,
            cv.b2b_n_electrons,
            cv.dc_total.drec_du};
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
            cv.Jp_tunnel_contact[0],
            cv.Jp_tunnel_contact[1],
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
            cv.b2b_n_holes,
            cv.b2b_p_holes,
            cv.dc_total.drec_dv};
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

// Half-box recombination of a boundary node towards its inner neighbour `inner` over step hs.
double HalfBox(const Carrier& c, double omega, double hs, int k, int inner) {
    if (c.calc.convParas.useinterfacecharge != 1) return 0.0;
    return -omega * hs * (3.0 / 8.0 * c.RmG(k) + 1.0 / 8.0 * c.RmG(inner));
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

void Residue(const Carrier& c, std::vector<double>& F) {
    const CalculationVariables& cv = c.cv;
    const MeshData& m = cv.mesh;
    const int N = NodeCount(cv), L = LayerCount(cv);
    if (N < 2 || L < 1) return;
    if (IsMISModeAllowed(c.calc)) return ResidueMIS(c, F);
    const auto& h = m.h;
    const auto& w = c.w;

    {
        const double omega = Weight(c, m, 0, 0);
        F[0] = -omega * c.K(0) * c.SL * (w[0] + c.a - 1.0 + c.CtL) - c.mu[1] * c.Diff(0, 1) +
               HalfBox(c, omega, h[0], 0, 1);
    }
    for (int i = 0; i < L; ++i) {
        const int fi = m.firstPoint[i], li = m.lastPoint[i];
        if (i > 0) {
            const int f = fi, e = f - 1;
            const double omega = Weight(c, m, i, f);
            const double g =
                omega * c.K(f) * (schaal.density[i - 1] / schaal.density[i]) * (c.P[e] / c.P[f]) * c.nu[i - 1];
            F[f] = -omega * c.UR[i - 1] + g * (c.thetaR[i] + c.Diff(e, f)) + c.mu[f + 1] * c.Diff(f + 1, f) +
                   HalfBox(c, omega, h[f], f, f + 1);
        }
        const double Dlayer = LayerMobility(c, m, i);
        for (int j = fi + 1; j < li; ++j) {
            const double b = h[j - 1] + h[j];
            const double omega = b / (2.0 * Dlayer * c.K(j));
            const double V = c.Bin[j] - c.Bout[j] - (c.Tunnel(j) - c.Tunnel(j - 1)) - (b / 2.0) * c.RmG(j);
            F[j] = omega * V + (c.D[j - 1] + c.D[j]) / (4.0 * Dlayer) * b / h[j - 1] * c.lambda[j] * c.Diff(j - 1, j) +
                   (c.D[j] + c.D[j + 1]) / (4.0 * Dlayer) * b / h[j] * c.mu[j + 1] * c.Diff(j + 1, j);
        }
        if (i < L - 1) {
            const int l = li, f = l + 1;
            const double omega = Weight(c, m, i, l);
            F[l] = -omega * c.UL[i] - omega * c.K(l) * c.nu[i] * (c.thetaL[i] + c.Diff(l, f)) +
                   c.lambda[l] * c.Diff(l - 1, l) + HalfBox(c, omega, h[l - 1], l, l - 1);
        }
    }
    {
        const int k = N - 1;
        const double omega = Weight(c, m, L - 1, k);
        F[k] = c.lambda[k] * c.Diff(k - 1, k) - omega * c.K(k) * c.SR * (w[k] + c.a - c.ER + c.CtR) +
               HalfBox(c, omega, h[k - 1], k, k - 1);
    }
}

void Jacobian(const Carrier& c, trimatrix& J) {
    const CalculationVariables& cv = c.cv;
    const MeshData& m = cv.mesh;
    const int N = NodeCount(cv), L = LayerCount(cv);
    if (N < 2 || L < 1) return;
    if (IsMISModeAllowed(c.calc)) return JacobianMIS(c, J);
    const auto& h = m.h;
    const bool hb = c.calc.convParas.useinterfacecharge == 1;
    const double half = hb ? 1.0 : 0.0;

    {
        const double omega = Weight(c, m, 0, 0);
        J[0] = {0.0, omega * c.K(0) * c.SL + c.mu[1] + half * 3.0 / 8.0 * omega * h[0] * c.r[0],
                -c.mu[1] + half * 1.0 / 8.0 * omega * h[0] * c.r[1]};
    }
    for (int i = 0; i < L; ++i) {
        const int fi = m.firstPoint[i], li = m.lastPoint[i];
        if (i > 0) {
            const int f = fi, e = f - 1;
            const double omega = Weight(c, m, i, f);
            const double g =
                omega * c.K(f) * (schaal.density[i - 1] / schaal.density[i]) * (c.P[e] / c.P[f]) * c.nu[i - 1];
            J[f] = {omega * c.dUR_dleft[i - 1] - g,
                    omega * c.dUR_dright[i - 1] + g + c.mu[f + 1] + half * 3.0 / 8.0 * omega * h[f] * c.r[f],
                    -c.mu[f + 1] + half * 1.0 / 8.0 * omega * h[f] * c.r[f + 1]};
        }
        const double Dlayer = LayerMobility(c, m, i);
        for (int j = fi + 1; j < li; ++j) {
            const double b = h[j - 1] + h[j];
            const double alpha = (c.D[j - 1] + c.D[j]) / (4.0 * Dlayer) * b / h[j - 1] * c.lambda[j];
            const double beta = (c.D[j] + c.D[j + 1]) / (4.0 * Dlayer) * b / h[j] * c.mu[j + 1];
            J[j] = {-alpha, alpha + beta + b * b * c.r[j] / (4.0 * Dlayer * c.K(j)), -beta};
        }
        if (i < L - 1) {
            const int l = li;
            const double omega = Weight(c, m, i, l);
            J[l] = {-c.lambda[l] + half * 1.0 / 8.0 * omega * h[l - 1] * c.r[l - 1],
                    omega * c.dUL_dleft[i] + omega * c.K(l) * c.nu[i] + c.lambda[l] +
                        half * 3.0 / 8.0 * omega * h[l - 1] * c.r[l],
                    omega * c.dUL_dright[i] - omega * c.K(l) * c.nu[i]};
        }
    }
    {
        const int k = N - 1;
        const double omega = Weight(c, m, L - 1, k);
        J[k] = {-c.lambda[k] + half * 1.0 / 8.0 * omega * h[k - 1] * c.r[k - 1],
                omega * c.K(k) * c.SR + c.lambda[k] + half * 3.0 / 8.0 * omega * h[k - 1] * c.r[k], 0.0};
    }
}

}  // namespace

bool IsMISModeAllowed(const CalculationParameters& calc) {
    if (MIS_mode != 1) return false;
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    if (L < 2) return false;
    int flagged = 0;
    for (int i = 0; i < L; ++i) flagged += calc.insulator[i] == 1 ? 1 : 0;
    return flagged == 1 && (calc.insulator[0] == 1 || calc.insulator[L - 1] == 1);
}

void calculate_dc_residue_u(const CalculationVariables& cv, std::vector<double>& F) { Residue(Electrons(cv), F); }
void calculate_dc_residue_v(const CalculationVariables& cv, std::vector<double>& F) { Residue(Holes(cv), F); }
void calculate_dc_jacobian_u(const CalculationVariables& cv, trimatrix& J) { Jacobian(Electrons(cv), J); }
void calculate_dc_jacobian_v(const CalculationVariables& cv, trimatrix& J) { Jacobian(Holes(cv), J); }

double ContinuityRowWeight(const CalculationVariables& cv, int kind, int k) {
    const Carrier c = kind == KIND_ELECTRONS ? Electrons(cv) : Holes(cv);
    const MeshData& m = cv.mesh;
    const int L = LayerCount(cv);
    for (int i = 0; i < L; ++i)
        if (k >= m.firstPoint[i] && k <= m.lastPoint[i]) return Weight(c, m, i, k);
    return 1.0;
}
