#include "characteristics/shut_in_carriers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/generation_parameters.h"
#include "optics/ideal_current.h"
#include "physics/band_to_band_tunnelling.h"

namespace {

// Whether layer l holds recombination of any kind: defects, radiative or Auger terms.
bool Recombines(const CalculationParameters& c, const MeshData& m, int l) {
    if (c.srhteller[l] > 0) return true;
    for (int k = m.firstPoint[l]; k <= m.lastPoint[l]; ++k)
        if (c.Radrec_x[k] > 0.0 || c.Augn_x[k] > 0.0 || c.Augp_x[k] > 0.0) return true;
    return false;
}

// The generation in layer l per unit area, 1/(m2 s): the trapezoid integral over its nodes.
double LayerGeneration(const CalculationVariables& cv, int l) {
    const MeshData& m = cv.mesh;
    const double unit = schaal.density[l] * schaal.diffusion / schaal.length;  // per solver length
    double sum = 0.0;
    for (int k = m.firstPoint[l]; k < m.lastPoint[l]; ++k)
        sum += 0.5 * (cv.gp->G[k] + cv.gp->G[k + 1]) * (m.x[k + 1] - m.x[k]);
    return sum * unit;
}

// The density of the carrier at node k of layer l in the state as it stands (the dark state the light
// is switched on from), 1/m3.
double DensityNow(const CalculationVariables& cv, bool holes, int l, int k) {
    const CalculationParameters& c = *cv.calcParas;
    const double scaled = holes ? c.p0_x[k] * cv.exp_min_psi[k] * (cv.v[k] + cv.ap)
                                : c.n0_x[k] * cv.exp_psi[k] * (cv.u[k] + cv.an);
    return std::isfinite(scaled) ? std::max(scaled, 0.0) * schaal.density[l] : 0.0;
}

// Emission of the carrier, at most, over a step dE (eV) against it from node k of layer `layer` into node
// j of layer `other`, 1/(m2 s): the larger product of thermal velocity and density of the two sides
// (the interface's emission velocity takes the smaller) times the Boltzmann factor of the step. The
// density of the emitting side is the larger of its effective density of states and the density the
// dark state already holds there: where a neighbour rich in the carrier fills the region's edge
// beyond the effective density of states in the dark (a well of majority carriers next to a
// degenerate layer), the light's carriers leave by a small excess over that dark density, and the
// state under light is no further outside the statistics than the dark one.
double EmissionAtMost(const CalculationVariables& cv, bool holes, int layer, int k, int other, int j, double dE) {
    const CalculationParameters& c = *cv.calcParas;
    const auto vN = [&](int l, int n, double atLeast) {
        const double N = std::max((holes ? c.NV_x[n] : c.NC_x[n]) * schaal.density[l], atLeast);
        const double v = (holes ? c.vthp_x[n] : c.vthn_x[n]) * schaal.velocity;
        return v * N;
    };
    return std::max(vN(layer, k, DensityNow(cv, holes, layer, k)), vN(other, j, 0.0)) * ThermionicFunction(-dE / c.kT);
}

}  // namespace

ShutInCarriers FindShutInCarriers(const CalculationVariables& cv) {
    ShutInCarriers none;
    if (cv.gp == nullptr || cv.calcParas == nullptr) return none;
    const CalculationParameters& c = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int L = std::clamp(c.numberoflayers, 0, MAX_NUM_LAYERS);
    if (L < 3 || cv.tunneling_active != 0 || BandToBandCouplings(cv, nullptr) > 0) return none;
    if (m.N < 2 || m.lastPoint[L - 1] >= std::min(m.N, MAX_NUM_MESHPOINTS)) return none;
    for (int l = 0; l < L; ++l)
        if (c.insulator[l] != 0) return none;
    // Every run a..b of inner layers without recombination, none at the interfaces a-1 to b.
    for (int a = 1; a + 1 < L; ++a) {
        double generated = 0.0;
        for (int b = a; b + 1 < L; ++b) {
            if (Recombines(c, m, b) || c.numberofIFdefects[b - 1] > 0 || c.numberofIFdefects[b] > 0) break;
            generated += LayerGeneration(cv, b);
            if (!(generated > 0.0)) continue;
            for (const bool holes : {true, false}) {
                // The steps against the carrier leaving the run to the left (interface a-1) and to
                // the right (interface b).
                const double left = holes ? c.deltaEv[a - 1] : c.deltaEc[a - 1];
                const double right = holes ? -c.deltaEv[b] : -c.deltaEc[b];
                const double out = EmissionAtMost(cv, holes, a, m.firstPoint[a], a - 1, m.lastPoint[a - 1], left) +
                                   EmissionAtMost(cv, holes, b, m.lastPoint[b], b + 1, m.firstPoint[b + 1], right);
                if (out < generated) {
                    ShutInCarriers s;
                    s.found = true;
                    s.holes = holes;
                    s.firstLayer = a;
                    s.lastLayer = b;
                    s.leftStep = left;
                    s.rightStep = right;
                    s.generated = generated;
                    s.emittedAtMost = out;
                    return s;
                }
            }
        }
    }
    return none;
}

std::string ShutInCarriersMessage(const ShutInCarriers& s, const CellDefinition& cell) {
    std::string layers;
    for (int l = std::max(s.firstLayer, 0); l <= s.lastLayer && l < MAX_NUM_LAYERS; ++l)
        layers += (layers.empty() ? "'" : ", '") + cell.layer[l].name + "'";
    constexpr double kPerFlux = IDEAL_CURRENT_PER_GENERATION;
    const char* carriers = s.holes ? "holes" : "electrons";
    char text[1536];
    std::snprintf(text, sizeof text,
                  "The %s that the light generates in %s cannot leave: there is no recombination there nor at its "
                  "interfaces, and the %s band steps %.2f eV and %.2f eV against them at its two ends. Even at a "
                  "density equal to the effective density of states (beyond which the model's Boltzmann statistics "
                  "do not hold), or the dark state's where that is larger, they carry at most %.3g mA/cm2 over "
                  "the steps, while the light generates %.3g mA/cm2 there: the cell has no steady state under this "
                  "light that the model can represent.",
                  carriers, layers.c_str(), s.holes ? "valence" : "conduction", s.leftStep, s.rightStep,
                  s.emittedAtMost * kPerFlux, s.generated * kPerFlux);
    return text;
}
