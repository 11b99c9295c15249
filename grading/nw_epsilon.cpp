/*
 * Turns the permittivity per mesh node into what the N(W) analysis uses: a profile against
 * distance from the junction, a smoothed value at the edge of the space-charge layer, and the
 * doping belonging to a Mott-Schottky slope. The doping calculation does not read the stored
 * profile; it looks up the local permittivity in the node array and hands it to SmoothEpsilon_x,
 * which falls back on it. The smoothing width depends on the shared density scale `schaal`, so the
 * net doping must be in those scaled units.
 */
#include "grading/nw_epsilon.h"

#include <algorithm>
#include <cmath>

#include "grading/permittivity_at_w.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/mesh.h"

namespace {

constexpr double Q_ELEMENTARY = 1.602e-19;  // C
constexpr double EPSILON_0 = 8.854e-12;     // F/m
constexpr double NO_WINDOW = 5e-10;         // um: window length at a node no layer holds

// Side of the layer at which the junction lies: -1 left, +1 for any other value.
bool JunctionAtLeft(const NWAnalysisSettings& nw) { return nw.side == -1; }

}  // namespace

void SetNW_Epsilon_x(NWAnalysisSettings& nw, const CalculationVariables& cv) {
    if (cv.calcParas == nullptr) return;
    SetNW_Epsilon_x(nw, cv.mesh, cv.calcParas->Eps_x.data());
}

void SetNW_Epsilon_x(NWAnalysisSettings& nw, const MeshData& mesh, const double* eps) {
    const int N = std::min(mesh.N, MAX_NUM_MESHPOINTS);
    if (N < 1 || mesh.numberOfLayers < 1 || eps == nullptr) return;
    const auto& x = mesh.x_um;

    if (nw.epsilonMode == 0) {
        nw.numEpsPoints = N;
        for (int i = 0; i < N; ++i) {
            nw.epsPosition[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)];
            nw.epsValue[static_cast<std::size_t>(i)] = nw.constant_epsilon;
        }
        return;
    }
    if (nw.epsilonMode != 1) {
        nw.numEpsPoints = N;
        return;
    }

    const LayerNodes nodes = NodesOfLayer(mesh, nw.layer);
    if (nodes.count == 0) return;
    nw.numEpsPoints = N;
    const bool left = JunctionAtLeft(nw);
    const int j0 = left ? nodes.first : nodes.first + nodes.count - 1;
    const auto J0 = static_cast<std::size_t>(j0);
    // Distance from the junction and local permittivity of entry i.
    auto entry = [&](int i, double& d, double& e) {
        // Entries past the far contact stay on the last node, so their step has no width. With N =
        // 100 and the junction at node 40, entries 59 and 60 are both node 99.
        if (left) {
            const auto j = static_cast<std::size_t>(i < N - j0 ? j0 + i : N - 1);
            d = x[j] - x[J0];
            e = eps[j];
        } else {
            const auto j = static_cast<std::size_t>(i <= j0 ? j0 - i : 0);
            d = x[J0] - x[j];
            e = eps[j];
        }
    };

    double dPrevious = 0.0, ePrevious = 0.0;
    entry(0, dPrevious, ePrevious);
    nw.epsPosition[0] = 0.0;
    nw.epsValue[0] = ePrevious;
    double S = 0.0;  // integral of dx / eps from the junction
    for (int i = 1; i < MAX_NUM_MESHPOINTS; ++i) {
        double d = 0.0, e = 0.0;
        entry(i, d, e);
        // Trapezoid in 1/eps: 1 um between permittivities 10 and 5 adds 0.15, a series mean of
        // 6.67. Two nodes at one position add nothing, yet ePrevious moves on to the second, so
        // the next step starts beyond the jump.
        if (d != dPrevious) S += 0.5 * (d - dPrevious) * (1.0 / e + 1.0 / ePrevious);
        const auto s = static_cast<std::size_t>(i);
        nw.epsPosition[s] = d;
        // Before the first step of non-zero width the series mean is the local permittivity.
        nw.epsValue[s] = S > 0.0 ? d / S : e;
        dPrevious = d;
        ePrevious = e;
    }
}

double SmoothingWindowLength(const MeshData& mesh, int v, const double* eps, const double* netDoping,
                             double thermalVoltage) {
    const int layers = std::clamp(mesh.numberOfLayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        if (v < mesh.firstPoint[static_cast<std::size_t>(l)] || v > mesh.lastPoint[static_cast<std::size_t>(l)])
            continue;
        const double S = schaal.density[static_cast<std::size_t>(l)];
        // The length in m is taken to um by 1e6: permittivity 10, 1e16 cm^-3 and 0.02585 V give
        // about 0.038 um. Zero net doping gives an infinite length, and SmoothEpsilon_x then
        // weighs all nodes equally.
        return 1e6 * std::sqrt(EPSILON_0 * thermalVoltage / Q_ELEMENTARY) *
               std::sqrt(eps[v] / (S * std::fabs(netDoping[v])));
    }
    return NO_WINDOW;
}

double SmoothEpsilon_x(const NWAnalysisSettings& nw, const MeshData& mesh, double epsAtW, double W, double xJunction,
                       const double* eps, const double* netDoping, double thermalVoltage) {
    if (nw.epsilonMode == 0 || nw.smoothEpsilon == 0) return epsAtW;
    const int N = std::min(mesh.N, MAX_NUM_MESHPOINTS);
    if (N < 1) return epsAtW;
    const bool left = JunctionAtLeft(nw);
    const double u = left ? xJunction + W : xJunction - W;
    int v = N - 1;
    for (int i = 0; i < N; ++i) {
        if (mesh.x_um[static_cast<std::size_t>(i)] >= u) {
            v = i;
            break;
        }
    }
    // Either way v ends on the junction side of the edge: the node found lies there for a junction
    // at the right, the one before it for a junction at the left.
    if (left) --v;
    v = std::clamp(v, 0, N - 1);
    const double L = SmoothingWindowLength(mesh, v, eps, netDoping, thermalVoltage);

    double sumW = 0.0, sumWeps = 0.0;
    for (int i = 0; i < N; ++i) {
        const double distance = u - mesh.x_um[static_cast<std::size_t>(i)];
        // The negated comparison also skips every node when L is NaN, which leaves epsAtW as the
        // result.
        if (!(std::fabs(distance) < L)) continue;
        const double w = std::exp(-2.0 * distance * distance / (L * L));
        sumW += w;
        sumWeps += w * eps[i];
    }
    return sumW == 0.0 ? epsAtW : sumWeps / sumW;
}

double ApparentDopingFromMottSchottkySlope(double slope, const NWAnalysisSettings& nw, const MeshData& mesh,
                                           const double* eps, const double* netDoping, double thermalVoltage, double W,
                                           double xJunction, double* epsilonUsed) {
    double epsilon = 0.0;
    if (nw.epsilonMode == 0) {
        epsilon = nw.constant_epsilon;
    } else if (nw.epsilonMode == 1) {
        epsilon = WhichEpsilonAtCalculatedW(nw, mesh, W, eps, 0);
        if (nw.smoothEpsilon != 0)
            epsilon = SmoothEpsilon_x(nw, mesh, epsilon, W, xJunction, eps, netDoping, thermalVoltage);
    } else {
        return 0.0;
    }
    if (epsilonUsed != nullptr) *epsilonUsed = epsilon;
    // The factor 1e-6 takes 1/m3 to 1/cm3. With permittivity 10 a slope of -1.41e7 gives 1e16
    // cm^-3; a positive slope gives a negative density.
    return -2e-6 / (Q_ELEMENTARY * EPSILON_0 * epsilon * slope);
}
