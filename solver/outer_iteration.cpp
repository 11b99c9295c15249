#include "solver/outer_iteration.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/run_hooks.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/bernoulli.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"
#include "solver/continuity_iteration.h"
#include "solver/coupled_iteration.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/poisson_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "solver/term_updates.h"
#include "solver/trap_loop.h"

namespace {

// Copies the node block between a state and a saved record, in either direction.
template <typename From, typename To>
void CopyBlock(const From& a, To& b) {
    b.psi = a.psi;
    b.exp_psi = a.exp_psi;
    b.exp_min_psi = a.exp_min_psi;
    b.Bern_n_plus = a.Bern_n_plus;
    b.Bern_n_min = a.Bern_n_min;
    b.Bern_p_plus = a.Bern_p_plus;
    b.Bern_p_min = a.Bern_p_min;
    b.Bern_deriv_n_plus = a.Bern_deriv_n_plus;
    b.Bern_deriv_n_min = a.Bern_deriv_n_min;
    b.Bern_deriv_p_plus = a.Bern_deriv_p_plus;
    b.Bern_deriv_p_min = a.Bern_deriv_p_min;
    b.u = a.u;
    b.an = a.an;
    b.v = a.v;
    b.ap = a.ap;
    b.EFp = a.EFp;
    b.EFn = a.EFn;
    b.Va = a.Va;
    b.Va_kT = a.Va_kT;
    b.exp_Va = a.exp_Va;
    b.max_dpsi = a.max_dpsi;
    b.max_dEFn = a.max_dEFn;
    b.max_dEFp = a.max_dEFp;
    b.J_median = a.J_median;
    b.J_deviation = a.J_deviation;
    b.J_converged = a.J_converged;
}

constexpr int kScheme11 = 11, kScheme12 = 12, kScheme13 = 13, kScheme14 = 14;

// Whether a state whose iterations ended holds the carrier balance of its continuity rows. A junction
// that passes current by band-to-band tunnelling has a slope of its rates to either carrier's variable
// that dwarfs every other slope of the rows: in the Jacobian of either scheme a current imbalance of
// many mA/cm2 across the cell then maps onto a step far below the tolerance, and the iterations stop
// on small steps while the current of one part of the cell differs from that of the other (two
// sub-cells in series whose photocurrents differ). Such a state is no solution and is not reported
// as one: the running sums of the rows' residues must stay within the current check, or within twice
// the rounding of the fluxes they are made of. Only cells with band-to-band paths are checked.
bool BalanceHolds(CalculationVariables& cv) {
    if (BandToBandCouplings(cv, nullptr) == 0) return true;
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    const ConvergenceParameters& s = cv.calcParas->convParas;
    const ContinuityImbalance m = ContinuityImbalanceOf(cv);
    const double limit =
        std::max({s.currentcheck_abs, s.currentcheck_rel * std::fabs(cv.J_median), 2.0 * m.rounding});
    return std::max(m.electrons, m.holes) <= limit;
}

}  // namespace

void SaveNodeVariables(const CalculationVariables& cv, NodeVariables& saved) { CopyBlock(cv, saved); }
void RestoreNodeVariables(const NodeVariables& saved, CalculationVariables& cv) { CopyBlock(saved, cv); }

void AverageDynamicVariables(const NodeVariables& saved, CalculationVariables& cv) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < N; ++i) {
        cv.psi[i] = 0.5 * cv.psi[i] + 0.5 * saved.psi[i];
        cv.EFn[i] = 0.5 * cv.EFn[i] + 0.5 * saved.EFn[i];
        cv.EFp[i] = 0.5 * cv.EFp[i] + 0.5 * saved.EFp[i];
        cv.u[i] = std::exp(cv.EFn[i]) - cv.an;
        cv.v[i] = std::exp(-cv.EFp[i]) - cv.ap;
    }
    update_psivar(cv);
}

int dc_Gummel_iteration_all(CalculationVariables& cv) {
    if (solveHook != nullptr) return solveHook->SteadyStateSolve(cv);
    const CarrierFormScope forms;
    ConvergenceParameters& s = cv.calcParas->convParas;
    bool adaptiveMesh = false;
    int meshOnlyLimit = 0;
    AdaptiveMeshSettings(s, adaptiveMesh, meshOnlyLimit);
    const int K0 = std::max(2, static_cast<int>(0.2 * s.maxiter));

    cv.iter_all = 0;
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    cv.max_dpsi = cv.max_dEFn = cv.max_dEFp = 1e30;
    double J1 = cv.J_median, J2 = cv.J_median;
    auto saved = std::make_unique<NodeVariables>();
    SaveNodeVariables(cv, *saved);
    bool meshChangedSinceSave = false;

    int k = 0;
    bool trapsChanged = true;  // counts as changed in the first outer iteration
    int meshOnly = 0;
    int psiSteps = 0, electronSteps = 0, holeSteps = 0;
    for (;;) {
        ++k;
        cv.iter_all = k;
        if (s.uv_style == UV_AD_HOC) Set_an_And_ap(cv, cv.an, cv.ap);
        int scheme = s.couplingscheme;
        if (scheme == kScheme14) scheme = k < s.maxiter_beforecoupling ? kScheme11 : kScheme13;
        s.couplingscheme_used = scheme;

        bool psiChanged = false, electronsChanged = false, holesChanged = false;
        int meshFlag = 0;
        if (scheme != kScheme13) {
            if (dc_Gummel_iteration_psi(cv, 0, &psiSteps) == -1 || cv.iter_psi == -1) return -1;
            psiChanged = cv.iter_psi > 0;
        }
        if (scheme == kScheme12) {
            if (dc_Gummel_iteration_uv(cv, &electronSteps) == -1 || cv.iter_u == -1) return -1;
            electronsChanged = holesChanged = cv.iter_u > 0;
        } else if (scheme == kScheme13) {
            if (fully_coupled_iteration(cv, &electronSteps) == -1 || cv.iter_psi == -1) return -1;
            // As for the Gummel sub-iterations, a coupled iteration that needed more than its first step
            // has changed the state, and the loop goes on until one converges at once. The last update
            // of a converging Newton run leaves an error of its square: on fine intervals where the
            // current is a small difference of large fluxes, that error can still swamp the current,
            // and one more step removes it.
            psiChanged = electronsChanged = holesChanged = cv.iter_psi > 0;
            trapsChanged = false;
            // The coupled Jacobian holds the derivatives of the tunnelling terms in the carrier
            // variables but not in the potential: near the solution its steps shrink only linearly,
            // and a step below the tolerance can leave the current far from uniform. A pass of the
            // separate sub-iterations, each with its exact Jacobian, follows; the loop goes on until
            // neither changes the state.
            if (CoupledStepHadIntrabandTunnelling()) {
                if (dc_Gummel_iteration_psi(cv, 0, &psiSteps) == -1 || cv.iter_psi == -1) return -1;
                psiChanged = psiChanged || cv.iter_psi > 0;
                if (dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, &electronSteps) == -1 || cv.iter_u == -1)
                    return -1;
                electronsChanged = electronsChanged || cv.iter_u > 0;
                if (dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &holeSteps) == -1 || cv.iter_v == -1) return -1;
                holesChanged = holesChanged || cv.iter_v > 0;
            }
        } else {
            if (dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, &electronSteps) == -1 || cv.iter_u == -1) return -1;
            electronsChanged = cv.iter_u > 0;
            if (dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &holeSteps) == -1 || cv.iter_v == -1) return -1;
            holesChanged = cv.iter_v > 0;
        }
        if (scheme != kScheme13) {
            if (adaptiveMesh) {
                meshFlag = RecalculateIntervals(cv);
                if (meshFlag == -1) issueMeshWarning = 0;
                if (meshFlag == 1) meshChangedSinceSave = true;
                if (meshFlag == 1 && !psiChanged && !electronsChanged && !holesChanged && !trapsChanged) {
                    if (++meshOnly > meshOnlyLimit) meshFlag = 0;
                } else {
                    meshOnly = 0;
                }
            }
            IterateFt(cv);
            trapsChanged = cv.iter_Ft > 1;
        }

        if (k >= s.maxiter) break;
        if (k > K0) {
            extraheer_stroom(&cv, -2);
            double J = cv.J_median;
            const double rel = s.termination_J_rel * std::fabs(J);
            const double T = rel > s.termination_J_abs ? rel : s.termination_J_abs;
            if (std::fabs(J - J1) < T && cv.J_converged == 1) break;
            // A current swinging back towards its value of two iterations ago: average with the saved
            // state, but only on the mesh that state was saved on.
            if (std::fabs(J - J1) > std::fabs(J - J2) && std::fabs(J - J2) < 1e10 * T && !meshChangedSinceSave) {
                AverageDynamicVariables(*saved, cv);
                extraheer_stroom(&cv, -2);
                J = cv.J_median;
            }
            J2 = J1;
            J1 = J;
            SaveNodeVariables(cv, *saved);
            meshChangedSinceSave = false;
            continue;
        }
        if (!(psiChanged || electronsChanged || holesChanged || trapsChanged || meshFlag == 1)) break;
    }
    cv.iter_all = k < s.maxiter && BalanceHolds(cv) ? k : -1;
    return 0;
}

void AdaptiveMeshSettings(const ConvergenceParameters& settings, bool& adaptive, int& meshOnlyLimit) {
    if (runHooks.meshSettings != nullptr) {
        runHooks.meshSettings(settings, adaptive, meshOnlyLimit);
        return;
    }
    adaptive = settings.recalculate_mesh == 1;
    meshOnlyLimit = settings.maxmeshchanges;
}
