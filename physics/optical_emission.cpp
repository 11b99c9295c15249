/*
 * Sums flux times capture cross section per node, with the two tables reached through the record's
 * pointers. The flux is held as one row per wavelength over the whole mesh, while the results
 * count from the layer's first node. Both results are zeroed before the early return, so a state
 * without generation data, or a layer without usable nodes, ends with zero rates.
 */
#include "physics/optical_emission.h"

#include <algorithm>

#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/generation_parameters.h"
#include "model/recombination_data.h"

namespace {

// The table entry of wavelength w, or null when w is outside the table.
const double* Entry(const OpticalCaptureProperties* t, int w) {
    if (t == nullptr) return nullptr;
    const int k = w - t->firstIndex;
    // The smaller of the declared and the stored length bounds k. With firstIndex 3 and five
    // entries, w = 7 gives the last entry and w = 8 gives null.
    const int n = std::min<int>(t->npoints, static_cast<int>(t->sigmas.size()));
    return k >= 0 && k < n ? &t->sigmas[static_cast<std::size_t>(k)] : nullptr;
}

}  // namespace

void CalculateGnpMax(CalculationVariables& cv, int m, int w0, RecData& rec) {
    const int layer = rec.layernumber;
    const MeshData& mesh = cv.mesh;
    const bool known = layer >= 0 && layer < std::min(mesh.numberOfLayers, MAX_NUM_LAYERS);
    const int first = known ? mesh.firstPoint[layer] : 0;
    // A layer that does not lie wholly on the mesh counts as having no nodes; nodes 10 to 14 give
    // 5.
    const int inLayer = known && first >= 0 && mesh.lastPoint[layer] < std::min(mesh.N, MAX_NUM_MESHPOINTS)
                            ? mesh.lastPoint[layer] - first + 1
                            : 0;
    const int count = std::min({inLayer, static_cast<int>(rec.g_n_max.size()), static_cast<int>(rec.g_p_max.size())});
    std::fill(rec.g_n_max.begin(), rec.g_n_max.end(), 0.0);
    std::fill(rec.g_p_max.begin(), rec.g_p_max.end(), 0.0);
    const GenerationParameters* gp = cv.gp;
    if (gp == nullptr || count <= 0) return;
    const std::size_t N = static_cast<std::size_t>(std::max(cv.mesh.N, 0));
    const int rows = N == 0 ? 0 : static_cast<int>(gp->flux.size() / N);
    // With w0 = 2, m = 4, nlambda = 5 and 10 rows, last is 4, not 5.
    const int last = std::min(w0 + m - 1, std::min(gp->nlambda, rows) - 1);
    for (int w = std::max(w0, 0); w <= last; ++w) {
        const double* sp = Entry(rec.optCaptHoles, w);
        const double* sn = Entry(rec.optCaptElectrons, w);
        if (sp == nullptr && sn == nullptr) continue;
        const double* flux = gp->flux.data() + static_cast<std::size_t>(w) * N + static_cast<std::size_t>(first);
        for (int j = 0; j < count; ++j) {
            if (sp != nullptr) rec.g_p_max[static_cast<std::size_t>(j)] += *sp * flux[j];
            if (sn != nullptr) rec.g_n_max[static_cast<std::size_t>(j)] += *sn * flux[j];
        }
    }
}
