#include "solver/current_balance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "model/mesh.h"
#include "solver/clamping.h"
#include "solver/continuity.h"

namespace {

constexpr double kElementaryCharge = 1.602e-19;  // C, as in the current densities of the mesh

}  // namespace

ContactSurfaceCurrents MinoritySurfaceCurrents(const CalculationVariables& cv) {
    ContactSurfaceCurrents c;
    const CalculationParameters* calc = cv.calcParas;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    if (calc == nullptr || N < 2) return c;
    const int K = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    if (K < 1) return c;
    c.leftIsHoles = calc->dopingTypeLeft[0] == -1 ? 1 : 0;
    c.rightIsElectrons = calc->dopingTypeRight[K - 1] == 1 ? 1 : 0;
    const double S0 = 0.1 * kElementaryCharge * schaal.diffusion * schaal.density[0] / schaal.length;
    const double SK = 0.1 * kElementaryCharge * schaal.diffusion * schaal.density[K - 1] / schaal.length;
    // The recombination velocity times the excess density of the node at the contact, in the
    // solver's sign, as the boundary rows of the continuity equations hold them.
    const int r = N - 1;
    if (c.leftIsHoles == 0)
        c.left = S0 * calc->n0_x[0] * cv.exp_psi[0] * calc->Sn_left * (cv.u[0] + cv.an - 1.0 + cv.Jn_tunnel_contact[0]);
    else
        c.left = S0 * calc->p0_x[0] * cv.exp_min_psi[0] * calc->Sp_left * (cv.v[0] + cv.ap - 1.0 + cv.Jp_tunnel_contact[0]);
    if (c.rightIsElectrons == 0)
        c.right = SK * calc->p0_x[r] * cv.exp_min_psi[r] * calc->Sp_right *
                  (cv.v[r] + cv.ap - 1.0 / cv.exp_Va + cv.Jp_tunnel_contact[1]);
    else
        c.right = SK * calc->n0_x[r] * cv.exp_psi[r] * calc->Sn_right *
                  (cv.u[r] + cv.an - cv.exp_Va + cv.Jn_tunnel_contact[1]);
    c.valid = 1;
    return c;
}

double LayerGenerationIntegral(const CalculationVariables& cv, int layer) {
    const CalculationParameters* calc = cv.calcParas;
    if (calc == nullptr || cv.gp == nullptr || layer < 0 || layer >= MAX_NUM_LAYERS) return 0.0;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    const LayerNodes nodes = NodesOfLayer(cv.mesh, layer);
    if (nodes.count < 2 || nodes.first < 0 || nodes.first + nodes.count > N) return 0.0;
    const int f = nodes.first, l = nodes.first + nodes.count - 1;
    const auto& h = cv.mesh.h;
    const auto& G = cv.gp->G;
    double sum = calc->convParas.useinterfacecharge == 1 ? 0.5 * h[f] * G[f] + 0.5 * h[l - 1] * G[l] : 0.0;
    for (int j = f + 1; j < l; ++j) sum += 0.5 * (h[j - 1] + h[j]) * G[j];
    return sum;
}

CurrentBalance BalanceCurrent(const CalculationVariables& cv) {
    CurrentBalance b;
    const CalculationParameters* calc = cv.calcParas;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    if (calc == nullptr || N < 2) return b;
    const int K = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    if (K < 1 || cv.tunneling_active != 0 || IsMISModeAllowed(*calc)) return b;
    b.leftMinorityIsHoles = calc->dopingTypeLeft[0] == -1 ? 1 : 0;
    b.rightMinorityIsElectrons = calc->dopingTypeRight[K - 1] == 1 ? 1 : 0;
    if (b.leftMinorityIsHoles != b.rightMinorityIsElectrons) return b;
    b.sign = b.leftMinorityIsHoles ? -1 : 1;

    // Current unit of each layer, mA/cm2 per scaled flux.
    std::array<double, MAX_NUM_LAYERS> S{};
    for (int k = 0; k < K; ++k) S[k] = 0.1 * kElementaryCharge * schaal.diffusion * schaal.density[k] / schaal.length;

    for (int k = 0; k < K; ++k) {
        b.recombination += S[k] * LayerRateIntegral(cv, cv.dc_total.rec, k);
        b.generation += S[k] * LayerGenerationIntegral(cv, k);
    }
    // The interfaces as the balance of the carriers in use sees them: holes when the left contact's
    // minority carriers are electrons, electrons otherwise (in a steady state both give the same).
    const InterfaceDCTerms& ifr = cv.dc_interface;
    for (int i = 0; i + 1 < K; ++i) {
        const double holes = S[i] * ifr.Up_left[i] + S[i + 1] * ifr.Up_right[i];
        const double electrons = S[i] * ifr.Un_left[i] + S[i + 1] * ifr.Un_right[i];
        b.interfaceRecombination += b.sign > 0 ? holes : electrons;
        b.interfaceRecombinationOther += b.sign > 0 ? electrons : holes;
    }

    const ContactSurfaceCurrents contacts = MinoritySurfaceCurrents(cv);
    b.leftContact = contacts.left;
    b.rightContact = contacts.right;
    b.current = b.sign * (b.leftContact + b.rightContact + b.recombination - b.generation + b.interfaceRecombination);
    b.applicable = 1;
    return b;
}

double LayerRateIntegral(const CalculationVariables& cv, const std::array<double, MAX_NUM_MESHPOINTS>& rate,
                         int layer) {
    const CalculationParameters* calc = cv.calcParas;
    if (calc == nullptr || layer < 0 || layer >= MAX_NUM_LAYERS) return 0.0;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    const LayerNodes nodes = NodesOfLayer(cv.mesh, layer);
    if (nodes.count < 2 || nodes.first < 0 || nodes.first + nodes.count > N) return 0.0;
    const int f = nodes.first, l = nodes.first + nodes.count - 1;
    const auto& h = cv.mesh.h;
    double sum = 0.0;
    // A layer's end node, when the rows carry it: the half interval next to it with the rate
    // interpolated linearly (3/8 of its own and 1/8 of its neighbour's, times the step).
    if (calc->convParas.useinterfacecharge == 1)
        sum += h[f] * (0.375 * rate[f] + 0.125 * rate[f + 1]) + h[l - 1] * (0.375 * rate[l] + 0.125 * rate[l - 1]);
    // An inner node: its whole box with the node's rate.
    for (int j = f + 1; j < l; ++j) sum += 0.5 * (h[j - 1] + h[j]) * rate[j];
    return sum;
}

ContinuityImbalance ContinuityImbalanceOf(const CalculationVariables& cv) {
    ContinuityImbalance r;
    const CalculationParameters* calc = cv.calcParas;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    if (calc == nullptr || N < 2) return r;
    thread_local std::vector<double> Ru, Rv;
    Ru.assign(N, 0.0);
    Rv.assign(N, 0.0);
    calculate_dc_residue_u(cv, Ru);
    calculate_dc_residue_v(cv, Rv);
    const int K = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    const MeshData& mesh = cv.mesh;
    double sumN = 0.0, sumP = 0.0;
    // A running sum counts only where the sum after the row before stands as far off: rows on the
    // two sides of one interval off by equal and opposite amounts are the rounding of that
    // interval's flux (a majority flux in a heavily doped layer, many orders above the current),
    // the sum is off over that interval alone and back at the next row. A current that changes
    // between two parts of the device keeps the sum off over every interval between them.
    double beforeN = 0.0, beforeP = 0.0;
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(mesh, k);
        if (nodes.count == 0) continue;
        const int f = nodes.first, l = nodes.first + nodes.count - 1;
        // mA/cm2 per unit of the layer's scaled flux
        const double S = 0.1 * kElementaryCharge * schaal.diffusion * schaal.density[k] / schaal.length;
        for (int i = f; i <= l; ++i) {
            const double wn = ContinuityRowWeight(cv, KIND_ELECTRONS, i);
            const double wp = ContinuityRowWeight(cv, KIND_HOLES, i);
            if (wn != 0.0) sumN += S * Ru[i] / wn;
            if (wp != 0.0) sumP += S * Rv[i] / wp;
            r.electrons = std::max(r.electrons, std::min(std::fabs(sumN), std::fabs(beforeN)));
            r.holes = std::max(r.holes, std::min(std::fabs(sumP), std::fabs(beforeP)));
            beforeN = sumN;
            beforeP = sumP;
            if (i == l) continue;
            // One rounding unit of the interval's fluxes: the flux factors times the larger of each
            // carrier variable and its offset, at both ends, as the current extraction takes them.
            const double fn =
                (calc->Dn_x[i] + calc->Dn_x[i + 1]) * cv.exp_psi[i] * cv.Bern_n_min[i + 1] * calc->n0_x[i];
            const double fp =
                (calc->Dp_x[i] + calc->Dp_x[i + 1]) * cv.exp_min_psi[i] * cv.Bern_p_plus[i + 1] * calc->p0_x[i];
            const double un = std::max(std::fabs(cv.u[i]), std::fabs(cv.an)) +
                              std::max(std::fabs(cv.u[i + 1]), std::fabs(cv.an));
            const double vp = std::max(std::fabs(cv.v[i]), std::fabs(cv.ap)) +
                              std::max(std::fabs(cv.v[i + 1]), std::fabs(cv.ap));
            r.rounding += std::numeric_limits<double>::epsilon() * (std::fabs(fn * un) + std::fabs(fp * vp)) /
                          mesh.h[i] * std::fabs(0.5 * S);
        }
    }
    return r;
}

double RowsRunningSum(const CalculationVariables& cv, int kind, int last) {
    const CalculationParameters* calc = cv.calcParas;
    const int N = std::min(cv.mesh.N, MAX_NUM_MESHPOINTS);
    if (calc == nullptr || N < 2 || last < 0 || last >= N) return 0.0;
    thread_local std::vector<double> R;
    R.assign(N, 0.0);
    if (kind == KIND_ELECTRONS)
        calculate_dc_residue_u(cv, R);
    else
        calculate_dc_residue_v(cv, R);
    const int K = std::clamp(calc->numberoflayers, 0, MAX_NUM_LAYERS);
    double sum = 0.0;
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, k);
        const double S = 0.1 * kElementaryCharge * schaal.diffusion * schaal.density[k] / schaal.length;
        for (int i = nodes.first; i < nodes.first + nodes.count && i <= last; ++i) {
            const double w = ContinuityRowWeight(cv, kind, i);
            if (w != 0.0) sum += S * R[i] / w;
        }
    }
    return sum;
}
