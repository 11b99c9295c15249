#include "solver/cross_derivatives.h"

#include <algorithm>
#include <array>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "physics/vector_clones.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/mesh_constants.h"

namespace {

constexpr double kEps0 = 8.854e-12;  // F/m
constexpr double kQ = 1.602e-19;     // C

// Node roles of the box scheme.
enum class Role { LeftContact, FirstOfLayer, Interior, LastOfLayer, RightContact };

// What the rows of one carrier need at a node.
struct Carrier {
    const CalculationVariables& cv;
    bool electrons;
    const ContinuityRows* rows = nullptr;  // weights and flux factors of the rows, when formed

    double K(int k) const {
        const CalculationParameters& c = *cv.calcParas;
        return electrons ? c.n0_x[k] * cv.exp_psi[k] : c.p0_x[k] * cv.exp_min_psi[k];
    }
    double D(int k) const { return electrons ? cv.calcParas->Dn_x[k] : cv.calcParas->Dp_x[k]; }
    double w(int k) const { return electrons ? cv.u[k] : cv.v[k]; }
    // Mean mobility of layer i: the mean of its two end values.
    double layerD(int i) const { return 0.5 * (D(cv.mesh.firstPoint[i]) + D(cv.mesh.lastPoint[i])); }

    // Row weight of the equation of node k.
    double omega(int k, int, Role) const {
        return rows != nullptr ? rows->weight[k] : ContinuityRowWeight(cv, electrons ? KIND_ELECTRONS : KIND_HOLES, k);
    }

    // Volume term of an interior node: band-to-band terms, the divergence of the intraband tunnel
    // current, generation and recombination, as the residue has it.
    double V(int j) const {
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
// Without `interiors` the interior nodes are passed over.
template <typename F>
void ForEachNode(const CalculationVariables& cv, bool interiors, F&& f) {
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    if (N < 2 || L == 0) return;
    f(0, 0, Role::LeftContact);
    for (int i = 0; i < L; ++i) {
        if (i > 0) f(m.firstPoint[i], i, Role::FirstOfLayer);
        for (int j = m.firstPoint[i] + 1; interiors && j < m.lastPoint[i]; ++j) f(j, i, Role::Interior);
        if (i < L - 1) f(m.lastPoint[i], i, Role::LastOfLayer);
    }
    f(N - 1, L - 1, Role::RightContact);
}

// The half box of a boundary node (contact, first or last node of a layer) when the boundary
// rows carry the recombination of their half boxes: its step and its inner neighbour. The row
// holds -omega hs (3/8 (R - G) at the node + 1/8 (R - G) at the neighbour). hs is 0 otherwise.
struct HalfBox {
    double hs = 0.0;
    int inner = 0;
};

HalfBox HalfBoxAt(const CalculationVariables& cv, int k, Role r) {
    if (cv.calcParas->convParas.useinterfacecharge != 1) return {};
    const auto& h = cv.mesh.h;
    switch (r) {
        case Role::LeftContact:
        case Role::FirstOfLayer: return {h[k], k + 1};
        case Role::LastOfLayer:
        case Role::RightContact: return {h[k - 1], k - 1};
        default: return {};
    }
}

template <typename Blocks>
auto& NeighbourBlock(Blocks& T, int k, int other) {
    return other > k ? T.upper[k] : T.lower[k];
}

// The carrier coupling through the recombination rate and the interface rates; iu and iv are
// the block indices of the electron and the hole equation and variable.
template <typename Blocks>
void AddCarrierCoupling(const CalculationVariables& cv, Blocks& T, int iu, int iv, const Carrier& n, const Carrier& p,
                        bool interiors = true) {
    const DCTerms& t = cv.dc_total;
    const InterfaceDCTerms& q = cv.dc_interface;
    const auto& h = cv.mesh.h;
    ForEachNode(cv, interiors, [&](int k, int i, Role r) {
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
            default: break;
        }
        const HalfBox hb = HalfBoxAt(cv, k, r);
        if (hb.hs > 0.0) {
            const double wn = n.omega(k, i, r) * hb.hs, wp = p.omega(k, i, r) * hb.hs;
            auto& B = NeighbourBlock(T, k, hb.inner);
            T.diagonal[k][iu][iv] += wn * 3.0 / 8.0 * t.drec_dv[k];
            T.diagonal[k][iv][iu] += wp * 3.0 / 8.0 * t.drec_du[k];
            B[iu][iv] += wn / 8.0 * t.drec_dv[hb.inner];
            B[iv][iu] += wp / 8.0 * t.drec_du[hb.inner];
        }
    });
}

// Derivatives of the continuity rows to the potential.
void AddPotentialDerivatives(const CalculationVariables& cv, Phiuv_trimatrix& T, const Carrier& n, const Carrier& p,
                             bool interiors = true) {
    const auto& h = cv.mesh.h;
    const auto& dbn = cv.Bern_deriv_n_plus;
    const auto& dbnr = cv.Bern_deriv_n_min;
    const auto& dbp = cv.Bern_deriv_p_plus;
    const auto& dbpr = cv.Bern_deriv_p_min;
    const auto& dRdpsi = cv.dc_total.drec_dpsi;
    const InterfaceDCTerms& q = cv.dc_interface;
    auto du = [&](int a, int b) { return cv.u[a] - cv.u[b]; };
    auto dv = [&](int a, int b) { return cv.v[a] - cv.v[b]; };
    // Derivative of an interface rate to the potential of node a from its derivatives to u and v
    // there: the electron density grows with e^psi (u + an), the hole density with e^-psi (v + ap).
    using Rates = InterfaceDCTerms::PerInterface;
    auto dUdpsi = [&](const Rates& dU_du, const Rates& dU_dv, int face, int a) {
        return dU_du[face] * (cv.u[a] + cv.an) - dU_dv[face] * (cv.v[a] + cv.ap);
    };
    ForEachNode(cv, interiors, [&](int k, int i, Role r) {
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
                    const double cm =
                        c->rows != nullptr ? c->rows->lower[k] : (c->D(k - 1) + c->D(k)) / (4.0 * Dbar) * b / h[k - 1];
                    const double cp =
                        c->rows != nullptr ? c->rows->upper[k] : (c->D(k) + c->D(k + 1)) / (4.0 * Dbar) * b / h[k];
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
            case Role::FirstOfLayer: {
                // The row holds -omega U of the interface rate seen from this node: omega carries
                // exp(-psi) for electrons and exp(psi) for holes, and U the densities of both nodes.
                const int e = k - 1, f = k;
                const double wn = n.omega(k, i, r), wp = p.omega(k, i, r);
                const int face = i - 1;
                D[1][0] = -dbnr[k + 1] * du(k + 1, k) - wn * q.Un_right[face] +
                          wn * dUdpsi(q.dUn_right_du_right, q.dUn_right_dv_right, face, f);
                B[1][0] = wn * dUdpsi(q.dUn_right_du_left, q.dUn_right_dv_left, face, e);
                U[1][0] = dbnr[k + 1] * du(k + 1, k);
                D[2][0] = dbp[k + 1] * dv(k + 1, k) + wp * q.Up_right[face] +
                          wp * dUdpsi(q.dUp_right_du_right, q.dUp_right_dv_right, face, f);
                B[2][0] = wp * dUdpsi(q.dUp_right_du_left, q.dUp_right_dv_left, face, e);
                U[2][0] = -dbp[k + 1] * dv(k + 1, k);
                break;
            }
            case Role::LastOfLayer: {
                const int l = k, f = k + 1;
                const double wn = n.omega(k, i, r), wp = p.omega(k, i, r);
                B[1][0] = dbn[k] * du(k - 1, k);
                D[1][0] = -dbn[k] * du(k - 1, k) - wn * q.Un_left[i] +
                          wn * dUdpsi(q.dUn_left_du_left, q.dUn_left_dv_left, i, l);
                U[1][0] = wn * dUdpsi(q.dUn_left_du_right, q.dUn_left_dv_right, i, f);
                B[2][0] = -dbpr[k] * dv(k - 1, k);
                D[2][0] = dbpr[k] * dv(k - 1, k) + wp * q.Up_left[i] +
                          wp * dUdpsi(q.dUp_left_du_left, q.dUp_left_dv_left, i, l);
                U[2][0] = wp * dUdpsi(q.dUp_left_du_right, q.dUp_left_dv_right, i, f);
                break;
            }
            case Role::RightContact:
                B[1][0] = dbn[k] * du(k - 1, k);
                D[1][0] = -dbn[k] * du(k - 1, k);
                B[2][0] = -dbpr[k] * dv(k - 1, k);
                D[2][0] = dbpr[k] * dv(k - 1, k);
                break;
        }
        // The half-box recombination of a boundary row: through the row weight (1/K of the node)
        // and through the rates of the node and of its inner neighbour.
        const HalfBox hb = HalfBoxAt(cv, k, r);
        if (hb.hs > 0.0) {
            // The generation of a node is its mean over its box: over the half box, half of it.
            const double G = cv.gp != nullptr ? cv.gp->G[k] : 0.0;
            const double box = 3.0 / 8.0 * cv.dc_total.rec[k] + 1.0 / 8.0 * cv.dc_total.rec[hb.inner] - 0.5 * G;
            const double wn = n.omega(k, i, r) * hb.hs, wp = p.omega(k, i, r) * hb.hs;
            auto& I = NeighbourBlock(T, k, hb.inner);
            D[1][0] += wn * (3.0 / 8.0 * dRdpsi[k] - box);
            D[2][0] += wp * (3.0 / 8.0 * dRdpsi[k] + box);
            I[1][0] += wn / 8.0 * dRdpsi[hb.inner];
            I[2][0] += wp / 8.0 * dRdpsi[hb.inner];
        }
        // The band-to-band terms of a boundary row, through its row weight.
        if (r != Role::Interior) {
            D[1][0] += n.omega(k, i, r) * (cv.b2b_p_electrons[k] - cv.b2b_n_electrons[k]);
            D[2][0] -= p.omega(k, i, r) * (cv.b2b_n_holes[k] - cv.b2b_p_holes[k]);
        }
    });
}

// Derivatives of the Poisson rows to the carrier variables: the charge of interior boxes, of the
// half boxes of an interface row and of the interface defects.
void AddPoissonCarrierDerivatives(const CalculationVariables& cv, Phiuv_trimatrix& T, const Carrier& n,
                                  const Carrier& p, bool interiors = true) {
    const CalculationParameters& calc = *cv.calcParas;
    const auto& h = cv.mesh.h;
    const auto& eps = calc.Eps_x;
    // Derivatives of the charge density of node k to u and to v.
    auto drho_du = [&](int k) { return cv.dc_total.drho_du[k] - n.K(k); };
    auto drho_dv = [&](int k) { return cv.dc_total.drho_dv[k] + p.K(k); };
    const bool halfBoxes = calc.convParas.useinterfacecharge == 1;
    const double kappa = kQ * schaal.length * schaal.length / (kEps0 * calc.kTq);
    const double sheet = schaal.length / (kEps0 * calc.kTq);
    const InterfaceDCTerms& q = cv.dc_interface;
    ForEachNode(cv, interiors, [&](int k, int i, Role r) {
        if (r == Role::Interior) {
            const double b = h[k - 1] + h[k];
            const double f = b * b / (4.0 * schaal.poisson[i]);
            T.diagonal[k][0][1] = -f * drho_du(k);
            T.diagonal[k][0][2] = -f * drho_dv(k);
        } else if (r == Role::LastOfLayer) {
            // The charge trapped at the interface depends on the carriers of both interface nodes.
            const int l = k, fn = k + 1;
            const double Sif = (h[l - 1] + h[fn]) / (eps[l] + eps[fn]) * sheet;
            T.diagonal[k][0][1] = -Sif * q.drho_if_du_left[i];
            T.diagonal[k][0][2] = -Sif * q.drho_if_dv_left[i];
            T.upper[k][0][1] = -Sif * q.drho_if_du_right[i];
            T.upper[k][0][2] = -Sif * q.drho_if_dv_right[i];
            if (!halfBoxes) return;
            const double S = (h[l - 1] + h[fn]) / (eps[l] + eps[fn]) * kappa;
            const double Ni = schaal.density[i], Nr = schaal.density[i + 1];
            const double lo = S / 8.0 * (eps[l] / eps[l - 1]) * h[l - 1] * Ni;
            const double mid = S * 3.0 / 8.0 * h[l - 1] * Ni;
            const double up = S * 3.0 / 8.0 * h[fn] * Nr;
            T.lower[k][0][1] = -lo * drho_du(l - 1);
            T.lower[k][0][2] = -lo * drho_dv(l - 1);
            T.diagonal[k][0][1] -= mid * drho_du(l);
            T.diagonal[k][0][2] -= mid * drho_dv(l);
            T.upper[k][0][1] -= up * drho_du(fn);
            T.upper[k][0][2] -= up * drho_dv(fn);
        }
    });
}

// The factor b^2 / (4 lambda) of the charge entries of every layer's interior nodes (b the sum of
// a node's two steps, lambda the layer's Poisson scale): it depends on the mesh and the scales
// only, which stay put over the steps of a fixed mesh, so it is kept with what it was formed from
// and formed again when any of it differs.
struct ChargeFactors {
    MeshConstantsKey key;
    std::array<double, MAX_NUM_MESHPOINTS> factor{};

    const std::array<double, MAX_NUM_MESHPOINTS>& Of(const MeshData& m, int N, int L) {
        if (key.Matches(m, N, L, schaal.poisson)) return factor;
        for (int i = 0; i < L; ++i) {
            const double poisson = 4.0 * schaal.poisson[i];
            for (int k = m.firstPoint[i] + 1; k < m.lastPoint[i]; ++k) {
                const double b = m.h[k - 1] + m.h[k];
                factor[k] = b * b / poisson;
            }
        }
        key.Take(m, N, L, schaal.poisson);
        return factor;
    }
};

ChargeFactors& KeptChargeFactors() {
    static ChargeFactors kept;
    return kept;
}

// The whole blocks of the interior rows of every layer, each entry formed as the scalar Jacobians
// and the three passes above form it (the same operations in the same order), written once.
[[gnu::always_inline]] inline void InteriorBlocks(const CalculationVariables& cv, const trimatrix& Jpsi,
                                                  const trimatrix& Ju, const trimatrix& Jv, Phiuv_trimatrix& T,
                                                  const Carrier& n, const Carrier& p) {
    const MeshData& m = cv.mesh;
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    const auto& h = m.h;
    const DCTerms& t = cv.dc_total;
    const auto& dbn = cv.Bern_deriv_n_plus;
    const auto& dbnr = cv.Bern_deriv_n_min;
    const auto& dbp = cv.Bern_deriv_p_plus;
    const auto& dbpr = cv.Bern_deriv_p_min;
    const ContinuityRows& rn = *n.rows;
    const ContinuityRows& rp = *p.rows;
    const auto& charge = KeptChargeFactors().Of(m, std::clamp(m.N, 0, MAX_NUM_MESHPOINTS), L);
    for (int i = 0; i < L; ++i) {
        for (int k = m.firstPoint[i] + 1; k < m.lastPoint[i]; ++k) {
            const auto &P = Jpsi[k], &U = Ju[k], &V = Jv[k];
            const double b = h[k - 1] + h[k];
            // The carrier coupling through the recombination rate.
            const double halfBox = 0.5 * (h[k - 1] + h[k]);
            const double wn = rn.weight[k], wp = rp.weight[k];
            // The potential derivatives of the continuity rows.
            const double loN = rn.lower[k] * dbn[k] * (cv.u[k - 1] - cv.u[k]);
            const double upN = rn.upper[k] * dbnr[k + 1] * (cv.u[k + 1] - cv.u[k]);
            const double loP = rp.lower[k] * dbpr[k] * (cv.v[k - 1] - cv.v[k]);
            const double upP = rp.upper[k] * dbp[k + 1] * (cv.v[k + 1] - cv.v[k]);
            const double dR = 0.5 * b * t.drec_dpsi[k];
            // The carrier derivatives of the Poisson row.
            const double f = charge[k];
            T.lower[k] = {{{P[0], 0.0, 0.0}, {loN, U[0], 0.0}, {-loP, 0.0, V[0]}}};
            T.diagonal[k] = {{{P[1], -f * (t.drho_du[k] - n.K(k)), -f * (t.drho_dv[k] + p.K(k))},
                              {wn * (n.V(k) + dR) - loN - upN, U[1], wn * halfBox * t.drec_dv[k]},
                              {wp * (dR - p.V(k)) + loP + upP, wp * halfBox * t.drec_du[k], V[1]}}};
            T.upper[k] = {{{P[2], 0.0, 0.0}, {upN, U[2], 0.0}, {-upP, 0.0, V[2]}}};
        }
    }
}

}  // namespace

VELDO_VECTOR_CLONES void CoupledBlocks3x3(const CalculationVariables& cv, const trimatrix& Jpsi, const trimatrix& Ju,
                                          const trimatrix& Jv, Phiuv_trimatrix& T, const ContinuityRows& rowsN,
                                          const ContinuityRows& rowsP) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const auto scalarEntries = [&](int k) {
        const auto &P = Jpsi[k], &U = Ju[k], &V = Jv[k];
        T.lower[k] = {{{P[0], 0.0, 0.0}, {0.0, U[0], 0.0}, {0.0, 0.0, V[0]}}};
        T.diagonal[k] = {{{P[1], 0.0, 0.0}, {0.0, U[1], 0.0}, {0.0, 0.0, V[1]}}};
        T.upper[k] = {{{P[2], 0.0, 0.0}, {0.0, U[2], 0.0}, {0.0, 0.0, V[2]}}};
    };
    const int L = cv.calcParas != nullptr ? std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS) : 0;
    if (cv.calcParas == nullptr || N < 2 || L == 0) {
        for (int k = 0; k < N; ++k) scalarEntries(k);
        return;
    }
    // The rows ForEachNode does not reach as interior rows: the boundary nodes of the layers and any
    // node outside them.
    std::array<bool, MAX_NUM_MESHPOINTS> interior;
    std::fill_n(interior.begin(), N, false);
    for (int i = 0; i < L; ++i)
        for (int k = std::max(cv.mesh.firstPoint[i] + 1, 0); k < std::min(cv.mesh.lastPoint[i], N); ++k)
            interior[k] = true;
    for (int k = 0; k < N; ++k)
        if (!interior[k]) scalarEntries(k);
    const Carrier n{cv, true, &rowsN};
    const Carrier p{cv, false, &rowsP};
    AddCarrierCoupling(cv, T, 1, 2, n, p, false);
    AddPotentialDerivatives(cv, T, n, p, false);
    AddPoissonCarrierDerivatives(cv, T, n, p, false);
    InteriorBlocks(cv, Jpsi, Ju, Jv, T, n, p);
}

void AddInterfaceCarrierDerivatives3x3(const CalculationVariables& cv, row_of_3x3_matrices& E) {
    if (cv.calcParas == nullptr) return;
    const CalculationParameters& calc = *cv.calcParas;
    if (calc.convParas.useinterfacecharge != 1) return;
    const Carrier n{cv, true};
    const Carrier p{cv, false};
    const auto& h = cv.mesh.h;
    const auto& eps = calc.Eps_x;
    const double kappa = kQ * schaal.length * schaal.length / (kEps0 * calc.kTq);
    const int L = std::clamp(calc.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i + 1 < L && i < static_cast<int>(E.size()); ++i) {
        const int l = cv.mesh.lastPoint[i], fn = l + 1, g = l + 2;
        if (g >= cv.mesh.N) break;
        // The 1/8 share of the half box of the next layer, at the node after its first node.
        const double S = (h[l - 1] + h[fn]) / (eps[l] + eps[fn]) * kappa;
        const double c = S / 8.0 * (eps[fn] / eps[g]) * h[fn] * schaal.density[i + 1];
        E[i][0][1] = -c * (cv.dc_total.drho_du[g] - n.K(g));
        E[i][0][2] = -c * (cv.dc_total.drho_dv[g] + p.K(g));
    }
}

void AddCrossDerivativesToJacobian2x2(const CalculationVariables& cv, uv_trimatrix& T) {
    if (cv.calcParas == nullptr) return;
    ContinuityRows n, p;  // the weights only: the carrier coupling uses no flux factor
    ContinuityRowWeights(cv, KIND_ELECTRONS, n.weight.data());
    ContinuityRowWeights(cv, KIND_HOLES, p.weight.data());
    AddCarrierCoupling(cv, T, 0, 1, Carrier{cv, true, &n}, Carrier{cv, false, &p});
}

void AddCrossDerivativesToJacobian3x3(const CalculationVariables& cv, Phiuv_trimatrix& T) {
    if (cv.calcParas == nullptr) return;
    ContinuityRows n, p;
    ContinuityRowsOf(cv, KIND_ELECTRONS, n);
    ContinuityRowsOf(cv, KIND_HOLES, p);
    AddCrossDerivativesToJacobian3x3(cv, T, n, p);
}

void AddCrossDerivativesToJacobian3x3(const CalculationVariables& cv, Phiuv_trimatrix& T, const ContinuityRows& rowsN,
                                      const ContinuityRows& rowsP) {
    if (cv.calcParas == nullptr) return;
    const Carrier n{cv, true, &rowsN};
    const Carrier p{cv, false, &rowsP};
    AddCarrierCoupling(cv, T, 1, 2, n, p);
    AddPotentialDerivatives(cv, T, n, p);
    AddPoissonCarrierDerivatives(cv, T, n, p);
}
