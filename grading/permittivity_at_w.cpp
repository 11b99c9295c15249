/*
 * Interpolates a permittivity in a table ordered by position. One entry point takes the caller's
 * own table of distances; the other turns W into an absolute mesh position first and reads the
 * node values there, so its result is local and not a mean over W.
 */
#include "grading/permittivity_at_w.h"

#include <algorithm>
#include <cmath>

#include "model/defaults.h"
#include "model/mesh.h"

namespace {

double TableLookUp(double x, int n, const double* d, const double* v, bool logarithmic) {
    if (n < 1) return 0.0;
    if (n == 1 || std::isnan(x) || x < 0.0) return v[0];
    if (x >= d[n - 1]) return v[n - 1];
    int i = n - 1;
    while (i > 0 && d[i] > x) --i;
    int j = i + 1;
    // The scan stops on the highest entry at or below x, so at a doubled interface node the far
    // side's value counts. The next abscissa can therefore equal this one only when x lies before
    // the first entry.
    if (d[j] == d[i] && i + 2 < n) j = i + 2;
    // Nothing to interpolate between: the entry's own permittivity, never 0.
    if (d[j] == d[i]) return v[i];
    const double a = (d[j] - x) / (d[j] - d[i]);
    const double b = (x - d[i]) / (d[j] - d[i]);
    if (logarithmic && v[i] > 0.0 && v[j] > 0.0) return std::exp(a * std::log(v[i]) + b * std::log(v[j]));
    return (v[i] * (d[j] - x) + v[j] * (x - d[i])) / (d[j] - d[i]);
}

}  // namespace

double WhichEpsilonEffectiveAtCalculatedW(double x, int n, const double* d, const double* v) {
    return TableLookUp(x, n, d, v, false);
}

double WhichEpsilonAtCalculatedW(const NWAnalysisSettings& nw, const MeshData& mesh, double W, const double* profile,
                                 int logarithmic) {
    if (nw.epsilonMode == 0) return nw.constant_epsilon;
    const LayerNodes nodes = NodesOfLayer(mesh, nw.layer);
    if (nodes.count == 0) return nw.constant_epsilon;
    const double edge = nw.side == -1 ? mesh.x_um[static_cast<std::size_t>(nodes.first)] + W
                                      : mesh.x_um[static_cast<std::size_t>(nodes.first + nodes.count - 1)] - W;
    const int n = std::clamp(mesh.N, 0, MAX_NUM_MESHPOINTS);
    return TableLookUp(edge, n, mesh.x_um.data(), profile, logarithmic == 1);
}
