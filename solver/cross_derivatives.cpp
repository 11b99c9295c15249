#include "solver/cross_derivatives.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "solver/clamping.h"
#include "solver/continuity.h"

namespace {

constexpr double kEps0 = 8.854e-12;  // F/m
constexpr double kQ = 1.602e-19;     // C

// Node roles of the box scheme.
enum class Role { LeftContact, FirstOfLayer, Interior, LastOfLayer, RightContact };

// What the rows of one carrier need at a node.
struct Carrier {
  const CalculationVariables& cv;
  bool electrons;

  double K(int k) const
  {
    const CalculationParameters& c = *cv.calcParas;
    return electrons ? c.n0_x[k] * cv.exp_psi[k] : c.p0_x[k] * cv.exp_min_psi[k];
  }
  double D(int k) const { return electrons ? cv.calcParas->Dn_x[k] : cv.calcParas->Dp_x[k]; }
  double w(int k) const { return electrons ? cv.u[k] : cv.v[k]; }
  // Mean mobility of layer i: the mean of its two end values.
  double layerD(int i) const { return 0.5 * (D(cv.mesh.firstPoint[i]) + D(cv.mesh.lastPoint[i])); }

  // Row weight of the equation of node k.
  double omega(int k, int, Role) const { return ContinuityRowWeight(cv, electrons ? KIND_ELECTRONS : KIND_HOLES, k); }

  // Volume term of an interior node: band-to-band terms, the divergence of the intraband tunnel
  // current, generation and recombination, as the residue has it.
  double V(int j) const
  {
    const auto& h = cv.mesh.h;
    const auto& T = electrons ? cv.Jn_tunnel : cv.Jp_tunnel;
    const auto& Bin = electrons ? cv.b2b_p_electrons : cv.b2b_n_holes;
    const auto& Bout = electrons ? cv.b2b_n_electrons : cv.b2b_p_holes;
    const double G = cv.gp != nullptr ? cv.gp->G[j] : 0.0;
    return Bin[j] - Bout[j] - (T[j] - T[j - 1]) - 0.5 * (h[j - 1] + h[j]) * (cv.dc_total.rec[j] - G);
  }
};

// Calls f(k, i, role) for every node: node 0, then per layer its first node (after the first
// layer), interior nodes and last node (before the last layer), then node N - 1.
template <typename F>
void ForEachNode(const CalculationVariables& cv, F&& f)
{
  const MeshData& m = cv.mesh;
  const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
  const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
  if (N < 2 || L == 0) return;
  f(0, 0, Role::LeftContact);
  for (int i = 0; i < L; ++i) {
    if (i > 0) f(m.firstPoint[i], i, Role::FirstOfLayer);
    for (int j = m.firstPoint[i] + 1; j < m.lastPoint[i]; ++j) f(j, i, Role::Interior);
    if (i < L - 1) f(m.lastPoint[i], i, Role::LastOfLayer);
  }
  f(N - 1, L - 1, Role::RightContact);
}

// The carrier coupling through the recombination rate and the interface rates; iu and iv are
// the block indices of the electron and the hole equation and variable.
template <typename Blocks>
void AddCarrierCoupling(const CalculationVariables& cv, Blocks& T, int iu, int iv)
{
  const Carrier n{cv, true};
  const Carrier p{cv, false};
  const DCTerms& t = cv.dc_total;
  const InterfaceDCTerms& q = cv.dc_interface;
  const auto& h = cv.mesh.h;
  ForEachNode(cv, [&](int k, int i, Role r) {
    switch (r) {
    case Role::Interior: {
      const double halfBox = 0.5 * (h[k - 1] + h[k]);
      T.diagonal[k][iu][iv] = n.omega(k, i, r) * halfBox * t.drec_dv[k];
      T.diagonal[k][iv][iu] = p.omega(k, i, r) * halfBox * t.drec_du[k];
      break;
    }
    case Role::FirstOfLayer: {
      const double wn = n.omega(k, i, r), wp = p.omega(k, i, r);
      T.diagonal[k][iu][iv] = wn * q.dUn_right_dv_right[i - 1];
      T.diagonal[k][iv][iu] = wp * q.dUp_right_du_right[i - 1];
      T.lower[k][iu][iv] = wn * q.dUn_right_dv_left[i - 1];
      T.lower[k][iv][iu] = wp * q.dUp_right_du_left[i - 1];
      break;
    }
    case Role::LastOfLayer: {
      const double wn = n.omega(k, i, r), wp = p.omega(k, i, r);
      T.diagonal[k][iu][iv] = wn * q.dUn_left_dv_left[i];
      T.diagonal[k][iv][iu] = wp * q.dUp_left_du_left[i];
      T.upper[k][iu][iv] = wn * q.dUn_left_dv_right[i];
      T.upper[k][iv][iu] = wp * q.dUp_left_du_right[i];
      break;
    }
    default:
      break;
    }
  });
}

// Derivatives of the continuity rows to the potential.
void AddPotentialDerivatives(const CalculationVariables& cv, Phiuv_trimatrix& T)
{
  const Carrier n{cv, true};
  const Carrier p{cv, false};
  const auto& h = cv.mesh.h;
  const auto& dbn = cv.Bern_deriv_n_plus;
  const auto& dbnr = cv.Bern_deriv_n_min;
  const auto& dbp = cv.Bern_deriv_p_plus;
  const auto& dbpr = cv.Bern_deriv_p_min;
  const auto& dRdpsi = cv.dc_total.drec_dpsi;
  const InterfaceDCTerms& q = cv.dc_interface;
  auto du = [&](int a, int b) { return cv.u[a] - cv.u[b]; };
  auto dv = [&](int a, int b) { return cv.v[a] - cv.v[b]; };
  ForEachNode(cv, [&](int k, int i, Role r) {
    auto& D = T.diagonal[k];
    auto& B = T.lower[k];
    auto& U = T.upper[k];
    switch (r) {
    case Role::LeftContact:
      D[1][0] = dbnr[1] * du(0, 1);
      U[1][0] = -dbnr[1] * du(0, 1);
      D[2][0] = -dbp[1] * dv(0, 1);
      U[2][0] = dbp[1] * dv(0, 1);
      break;
    case Role::Interior: {
      const double b = h[k - 1] + h[k];
      for (const Carrier* c : {&n, &p}) {
        const double Dbar = c->layerD(i);
        const double cm = (c->D(k - 1) + c->D(k)) / (4.0 * Dbar) * b / h[k - 1];
        const double cp = (c->D(k) + c->D(k + 1)) / (4.0 * Dbar) * b / h[k];
        const double omega = c->omega(k, i, r);
        if (c->electrons) {
          const double lo = cm * dbn[k] * du(k - 1, k);
          const double up = cp * dbnr[k + 1] * du(k + 1, k);
          B[1][0] = lo;
          D[1][0] = omega * (c->V(k) + 0.5 * b * dRdpsi[k]) - lo - up;
          U[1][0] = up;
        } else {
          const double lo = cm * dbpr[k] * dv(k - 1, k);
          const double up = cp * dbp[k + 1] * dv(k + 1, k);
          B[2][0] = -lo;
          D[2][0] = omega * (0.5 * b * dRdpsi[k] - c->V(k)) + lo + up;
          U[2][0] = -up;
        }
      }
      break;
    }
    case Role::FirstOfLayer:
      D[1][0] = -dbnr[k + 1] * du(k + 1, k) - n.omega(k, i, r) * q.Un_right[i - 1];
      U[1][0] = dbnr[k + 1] * du(k + 1, k);
      D[2][0] = dbp[k + 1] * dv(k + 1, k) - p.omega(k, i, r) * q.Up_right[i - 1];
      U[2][0] = -dbp[k + 1] * dv(k + 1, k);
      break;
    case Role::LastOfLayer:
      B[1][0] = dbn[k] * du(k - 1, k);
      D[1][0] = -dbn[k] * du(k - 1, k) + n.omega(k, i, r) * q.Un_left[i];
      B[2][0] = -dbpr[k] * dv(k - 1, k);
      D[2][0] = dbpr[k] * dv(k - 1, k) - p.omega(k, i, r) * q.Up_left[i];
      break;
    case Role::RightContact:
      B[1][0] = dbn[k] * du(k - 1, k);
      D[1][0] = -dbn[k] * du(k - 1, k);
      B[2][0] = -dbpr[k] * dv(k - 1, k);
      D[2][0] = dbpr[k] * dv(k - 1, k);
      break;
    }
  });
}

// Derivatives of the Poisson rows to the carrier variables.
void AddPoissonCarrierDerivatives(const CalculationVariables& cv, Phiuv_trimatrix& T)
{
  const CalculationParameters& calc = *cv.calcParas;
  const Carrier n{cv, true};
  const Carrier p{cv, false};
  const auto& h = cv.mesh.h;
  const auto& eps = calc.Eps_x;
  // Derivatives of the charge density of node k to u and to v.
  auto drho_du = [&](int k) { return cv.dc_total.drho_du[k] - n.K(k); };
  auto drho_dv = [&](int k) { return cv.dc_total.drho_dv[k] + p.K(k); };
  const bool halfBoxes = calc.convParas.useinterfacecharge == 1;
  const double kappa = kQ * schaal.length * schaal.length / (kEps0 * calc.kTq);
  ForEachNode(cv, [&](int k, int i, Role r) {
    if (r == Role::Interior) {
      const double b = h[k - 1] + h[k];
      const double f = b * b / (4.0 * schaal.poisson[i]);
      T.diagonal[k][0][1] = -f * drho_du(k);
      T.diagonal[k][0][2] = -f * drho_dv(k);
    } else if (r == Role::LastOfLayer && halfBoxes) {
      const int l = k, fn = k + 1;
      const double S = (h[l - 1] + h[fn]) / (eps[l] + eps[fn]) * kappa;
      const double Ni = schaal.density[i], Nr = schaal.density[i + 1];
      const double lo = S / 8.0 * (eps[l] / eps[l - 1]) * h[l - 1] * Ni;
      const double mid = S * 3.0 / 8.0 * h[l - 1] * Ni;
      const double up = S * 3.0 / 8.0 * h[fn] * Nr;
      T.lower[k][0][1] = -lo * drho_du(l - 1);
      T.lower[k][0][2] = -lo * drho_dv(l - 1);
      T.diagonal[k][0][1] = -mid * drho_du(l);
      T.diagonal[k][0][2] = -mid * drho_dv(l);
      T.upper[k][0][1] = -up * drho_du(fn);
      T.upper[k][0][2] = -up * drho_dv(fn);
    }
  });
}

}  // namespace

void AddCrossDerivativesToJacobian2x2(const CalculationVariables& cv, uv_trimatrix& T)
{
  if (cv.calcParas == nullptr) return;
  AddCarrierCoupling(cv, T, 0, 1);
}

void AddCrossDerivativesToJacobian3x3(const CalculationVariables& cv, Phiuv_trimatrix& T)
{
  if (cv.calcParas == nullptr) return;
  AddCarrierCoupling(cv, T, 1, 2);
  AddPotentialDerivatives(cv, T);
  AddPoissonCarrierDerivatives(cv, T);
}
