/*
 * Chooses the offsets an and ap from the applied voltage, or from the node with the largest net
 * rate. A file-wide switch, held on by a scoped object, makes both zero instead. While it is on,
 * DropCarrierOffsets folds a state's existing offsets into u and v, leaving the sums unchanged.
 */
#include "solver/reference_densities.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/generation_parameters.h"
#include "model/workpoint.h"

namespace {
bool offsetsOff = false;  // see CarrierVariablesWithoutOffsets
}  // namespace

void Set_an_And_ap(CalculationVariables& cv, double& an, double& ap) {
    if (offsetsOff) {
        an = 0.0;
        ap = 0.0;
        return;
    }
    // The style is the calculation set's, like alpha, beta and gamma: the iteration that decides
    // to call by its style must get that style, or the offsets change without u and v.
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const double V = cv.Va_kT;
    const double E = cv.exp_Va;
    if (s.uv_style == UV_NEW_STYLE) {
        // The two add up to uv_gamma: E = 1 gives half each, E = 3 gives 0.75 and 0.25 of it.
        an = s.uv_gamma / (1.0 + 1.0 / E);
        ap = s.uv_gamma / (1.0 + E);
        return;
    }
    if (s.uv_style == UV_AD_HOC) {
        if (V == 0.0 && wp.dark == 1) {
            an = 1.0;
            ap = 1.0;
            return;
        }
        const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
        int k = 0;
        // Starting below zero lets node 0 win on a zero net rate; ties keep the lowest index.
        double largest = -1.0;
        for (int i = 0; i < N; ++i) {
            const double G = cv.gp != nullptr ? cv.gp->G[i] : 0.0;
            const double net = std::fabs(cv.dc_total.rec[i] - G);
            if (net > largest) {
                largest = net;
                k = i;
            }
        }
        an = std::exp(cv.EFn[k]);
        ap = std::exp(-cv.EFp[k]);
        // u and v are formed again against the new offsets, which makes both 0 at node k.
        for (int i = 0; i < N; ++i) {
            cv.u[i] = std::exp(cv.EFn[i]) - an;
            cv.v[i] = std::exp(-cv.EFp[i]) - ap;
        }
        return;
    }
    an = s.uv_gamma * std::exp(s.uv_alpha * s.uv_beta * V);
    ap = s.uv_gamma * std::exp(-s.uv_alpha * (1.0 - s.uv_beta) * V);
}

CarrierVariablesWithoutOffsets::CarrierVariablesWithoutOffsets() : before_(offsetsOff) { offsetsOff = true; }
// Putting back the saved value, not false, lets these objects nest.
CarrierVariablesWithoutOffsets::~CarrierVariablesWithoutOffsets() { offsetsOff = before_; }

void DropCarrierOffsets(CalculationVariables& cv) {
    // A repeated call finds both offsets zero, so they are not added twice.
    if (!offsetsOff || (cv.an == 0.0 && cv.ap == 0.0)) return;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < N; ++i) {
        cv.u[i] += cv.an;
        cv.v[i] += cv.ap;
    }
    cv.an = 0.0;
    cv.ap = 0.0;
}
