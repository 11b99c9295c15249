#include "characteristics/equilibrium.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "physics/bernoulli.h"
#include "physics/intraband_tunnelling.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/poisson_iteration.h"
#include "solver/reference_densities.h"
#include "solver/term_updates.h"

int CONVERGENTIEFALING = 0;
int EquilibriumConvergenceFailure = 0;

std::string TermsNotCalculatedYet(const CalculationParameters& /*calc*/, const InputParameters& /*input*/) {
    // Every kind of term a cell can switch on is calculated, band-to-band tunnelling included.
    return {};
}

void eerste_schatting(CalculationVariables& cv) {
    const CalculationParameters& calc = *cv.calcParas;
    const MeshData& m = cv.mesh;
    const int N = std::clamp(m.N, 0, MAX_NUM_MESHPOINTS);

    cv.Va = 0.0;
    cv.Va_kT = cv.Va / calc.kTq;
    cv.exp_Va = std::exp(cv.Va_kT);
    Set_an_And_ap(cv, cv.an, cv.ap);

    if (N > 0) {
        cv.psi[0] = 0.0;
        cv.psi[N - 1] = (calc.Fi_m_left - calc.Fi_m_right) / calc.kT;
        const double span = m.x[N - 1] - m.x[0];
        for (int i = 1; i < N - 1; ++i) cv.psi[i] = cv.psi[0] + (m.x[i] - m.x[0]) / span * (cv.psi[N - 1] - cv.psi[0]);
    }
    update_psivar(cv);
    for (int i = 0; i < N; ++i) {
        cv.EFn[i] = 0.0;
        cv.EFp[i] = 0.0;
        cv.u[i] = 1.0 - cv.an;
        cv.v[i] = 1.0 - cv.ap;
    }
}

namespace {

// Solves the equilibrium from the first estimate on the present mesh; 0, or -1 when it fails.
int SolveFromTheFirstEstimate(CalculationVariables& cv) {
    eerste_schatting(cv);
    int lineSearchSteps = 0;
    dc_Gummel_iteration_psi(cv, 1, &lineSearchSteps);
    return cv.iter_psi == -1 ? -1 : 0;
}

}  // namespace

int RefineEquilibrium(CalculationVariables& cv) {
    bool adaptive = false;
    int limit = 0;
    AdaptiveMeshSettings(cv.calcParas->convParas, adaptive, limit);
    if (!adaptive || cv.iter_psi == -1) return 0;
    // Each new mesh resolves the band bending of the last solve better; the solve on it bends the
    // bands a little differently, so the test is made again until the mesh stays.
    int changes = 0;
    for (int k = 0; k < std::max(limit, 1); ++k) {
        const int refined = RecalculateIntervals(cv);
        if (refined == -1) issueMeshWarning = 0;
        if (refined != 1) break;
        ++changes;
        int lineSearchSteps = 0;
        dc_Gummel_iteration_psi(cv, 1, &lineSearchSteps);
        if (cv.iter_psi == -1) {
            // Where the refined mesh does not converge, the equilibrium stays on the mesh it was
            // first solved on.
            if (ReturnToMesh(cv, cv.initialMesh) != 1) return -1;
            return SolveFromTheFirstEstimate(cv) == -1 ? -1 : 0;
        }
    }
    return changes;
}

void equilibrium(CalculationVariables& cv) {
    const std::string unbuilt = TermsNotCalculatedYet(*cv.calcParas, parameterset1);
    if (!unbuilt.empty()) {
        VELDOErrorMessage("Equilibrium not calculated", unbuilt);
        cv.iter_all = -1;
        CONVERGENTIEFALING = 1;
        EquilibriumConvergenceFailure = 1;
        return;
    }
    if (!TunnelMassesUsable(cv, "Equilibrium not calculated")) {
        cv.iter_all = -1;
        CONVERGENTIEFALING = 1;
        EquilibriumConvergenceFailure = 1;
        return;
    }
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    if (SolveFromTheFirstEstimate(cv) == 0 && RefineEquilibrium(cv) == -1) cv.iter_psi = -1;
    cv.iter_all = cv.iter_psi;
    const int failed = cv.iter_all == -1 ? 1 : 0;
    CONVERGENTIEFALING = failed;
    EquilibriumConvergenceFailure = failed;
}
