#include "characteristics/starting_points.h"

#include <vector>

#include "grading/mesh_properties.h"
#include "model/calculation_variables.h"
#include "model/workpoint.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "solver/solver_state.h"

void ReorderVoltagesAroundStartVoltage(double* voltages, int n, double start, int& restartIndex) {
    if (n < 2 || !(voltages[0] < start && start < voltages[n - 1])) return;
    int k = 0;
    while (k < n && voltages[k] <= start) ++k;
    std::vector<double> reordered(static_cast<std::size_t>(n));
    for (int j = k; j < n; ++j) reordered[static_cast<std::size_t>(j - k)] = voltages[j];
    for (int j = 0; j < k; ++j) reordered[static_cast<std::size_t>(n - 1 - j)] = voltages[j];
    restartIndex = n - k;
    for (int j = 0; j < n; ++j) voltages[j] = reordered[static_cast<std::size_t>(j)];
}

void ReturnToAKnownStartingPoint(CalculationVariables* live, const CalculationVariables* stored, int generationToo) {
    // The copy builds the state's recombination records (capture and emission coefficients, the
    // interface terms) from the material properties at the nodes of the restored mesh, while those
    // properties still lie on the mesh they were last laid out on, which a refinement since the
    // stored state was solved may have changed: they go out on the restored mesh first.
    live->calcParas = stored->calcParas;
    live->mesh = stored->mesh;
    Full_x_Dependence(*live);
    CopyCalculationVariables(live, stored);
    GenerationParameters* gp = live->gp != nullptr ? live->gp : live->gpBias;
    if (generationToo == 0 || gp == nullptr) return;
    if (wp.generationspecified == 0) {
        // The absorption was laid out on the mesh of its last computation, which a refinement may
        // have changed since the stored state was solved.
        if (wp.dark != 1) AbsorptionRowsOnNewMesh(live, gp);
        CalculateGenerationOfLight(live, gp, 0);
    } else {
        GivenGenerationOnNewMesh(live, gp);
    }
}
