#include "solver/poisson_iteration.h"

#include <algorithm>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "physics/bernoulli.h"
#include "solver/backtracking.h"
#include "solver/clamping.h"
#include "solver/matrix_kit.h"
#include "solver/poisson.h"
#include "solver/solve_hook.h"
#include "solver/solver_counters.h"
#include "solver/term_updates.h"
#include "solver/tridiagonal.h"
#include "ui/format.h"

int dc_Gummel_iteration_psi(CalculationVariables& cv, int equilibrium, int* steps) {
    if (solveHook != nullptr) {
        FormBernoulliValuesBehind(cv);
        return solveHook->PotentialSolve(cv, equilibrium, steps);
    }
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const int L = std::clamp(cv.calcParas->numberoflayers, 0, MAX_NUM_LAYERS);
    const int K = equilibrium != 0 ? s.maxiter_equilibrium : s.maxiter_psi;

    // The run's work, kept from the run before.
    RunWork work(N, std::max(L, 1));
    std::vector<double>& residue = work.residue();
    std::vector<double>& update = work.update();
    std::vector<double>& extra = work.extra();
    trimatrix& J = work.matrix();

    cv.iter_psi = 0;
    if (steps != nullptr) *steps = 0;
    int result = 0;
    int i = -1;
    double M = 0.0;
    // The potential moved since the Bernoulli values were formed (a bias estimate may have left them).
    bool bernoulliBehind = cv.bernoulliBehind;
    for (;;) {
        ++i;
        if (i > K) {
            const int mode = s.exceed_psi;
            if (mode == 1 || mode == 3)
                VELDOErrorMessage(
                    "Potential did not converge",
                    ui::Format(
                        "Max no of iterations exceeded during Gummel-calculation of variable psi\nIteration count: %i",
                        K));
            if (mode == 1 || mode == 2) {
                result = -1;
                i = -1;
            } else if (mode == 3) {
                i = 0;
            }
            break;
        }
        // The steps read the space charge alone. The rates are formed as well where the run may end
        // with this step's terms in the state (at the step limit, or a failing solve below); a run
        // that converges leaves them to the carriers' iterations, which form every term first.
        const bool chargeOnly = equilibrium == 0 && i < K;
        if ((chargeOnly ? UpdateChargeTerms(cv) : UpdateAllRecombination(cv, KIND_PSI)) < 0) {
            result = -1;
            i = -1;
            break;
        }
        ++solverCounters.gummelSteps;
        calculate_dc_system_psi(cv, J, extra, residue);
        if (calculate_dc_delta_psi(cv, J, extra, residue, update) == -1) {
            if (chargeOnly) UpdateAllRecombination(cv, KIND_PSI);
            result = -1;
            i = -1;
            break;
        }
        M = MaximumAbsoluteValue(update.data(), N);
        if (M <= s.termination_psi) {
            AddEntries(cv.psi.data(), update.data(), N);
            update_psivar(cv);
            bernoulliBehind = false;
            break;
        }
        ScaleEntries(update.data(), s.damping_psi, N);
        cv.max_dpsi = ApplyClamping(update.data(), N, s, i, KIND_PSI);
        int trials = 0;
        BacktrackingNewtonStep(update.data(), cv, KIND_PSI, &trials);
        if (steps != nullptr) *steps += trials;
        AddEntries(cv.psi.data(), update.data(), N);
        // The steps read exp(+-psi) alone; the Bernoulli values follow the last step's potential.
        UpdatePsiExponentials(cv);
        bernoulliBehind = true;
    }
    if (bernoulliBehind) UpdateBernoulliValues(cv);
    cv.iter_psi = i;
    cv.max_dpsi = M;
    return result;
}
