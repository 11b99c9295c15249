/*
 * Scales the per-layer generation rates to physical units node by node, then sums them over the
 * mesh into one current density, so the profile must be complete before the integral starts.
 */
#include "results/generation_extraction.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"

std::vector<double> ExtractGeneration(const CalculationVariables* cv, GenerationParameters* gp, double factor) {
    const MeshData& mesh = cv->mesh;
    const int N = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    gp->Jgen = 0.0;
    // Refused before the division by factor further down; Jgen is already 0 by then.
    if (factor == 0.0) {
        VELDOErrorMessage("Generation profile", "The generation profile cannot be given with a factor of 0.");
        return {};
    }
    std::vector<double> a(static_cast<std::size_t>(N), 0.0);
    const double L = schaal.length;
    const double D = schaal.diffusion;
    const int K = cv->calcParas ? std::clamp(cv->calcParas->numberoflayers, 0, MAX_NUM_LAYERS) : 0;
    for (int k = 0; k < K; ++k) {
        const LayerNodes nodes = NodesOfLayer(mesh, k);
        for (int i = nodes.first; i < nodes.first + nodes.count && i < N; ++i)
            a[i] = ((gp->G[i] * schaal.density[k] * D) / (L * L)) * factor;
    }
    // One node has no interval to integrate, so Jgen stays 0 while the profile is still returned.
    if (N < 2) return a;
    // Trapezoid weights: half the distance between the two neighbours, one-sided at both ends;
    // 8.01e-15 is half of q = 1.602e-19 C times 1e5 (A/m2 to mA/cm2 with the 1e-6 below).
    constexpr double kHalfChargeScaled = 8.01e-15;
    double sum = kHalfChargeScaled * (mesh.x[1] - mesh.x[0]) * L * a[0];
    for (int i = 1; i < N - 1; ++i) sum += kHalfChargeScaled * (mesh.x[i + 1] - mesh.x[i - 1]) * L * a[i];
    sum += kHalfChargeScaled * (mesh.x[N - 1] - mesh.x[N - 2]) * L * a[N - 1];
    // Dividing by factor undoes the scaling in a; 8.01e-15 times 1e-6 equals half of q times 0.1.
    gp->Jgen = sum * (1e-6 / factor);
    return a;
}
