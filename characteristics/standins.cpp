/*
 * Moves a state from one bias voltage to another in equal sub-steps, writing each new bias before
 * the solver's hook solves it. Failure is passed on through `iter_all` and the CONVERGENTIEFALING
 * flag.
 */
#include "characteristics/standins.h"

#include <cmath>

#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/solve_hook.h"

int dc_Gummel_iteration_all(CalculationVariables& cv) {
    if (solveHook != nullptr) return solveHook->SteadyStateSolve(cv);
    cv.iter_all = -1;
    return -1;
}

void volgende_schatting(CalculationVariables* cv, double V, double dV) {
    (void)dV;
    // A missing record or a `kTq` that is not positive falls back to 0.0259, so the division below
    // cannot meet zero.
    const double kTq = cv->calcParas != nullptr && cv->calcParas->kTq > 0.0 ? cv->calcParas->kTq : 0.0259;
    cv->Va = V;
    cv->Va_kT = V / kTq;
    cv->exp_Va = std::exp(cv->Va_kT);
}

void volgende_iv_punt(CalculationVariables* cv, double V1, double V2, int n) {
    if (cv->iter_all == -1) {
        CONVERGENTIEFALING = 1;
        return;
    }
    CONVERGENTIEFALING = 0;
    if (std::fabs(V2 - V1) < 1e-9) return;
    const int steps = n < 2 ? 1 : n - 1;
    const double step = (V2 - V1) / steps;
    for (int i = 1; i <= steps; ++i) {
        // Computed from both ends, not summed, so rounding does not build up: V1 = 0, V2 = 0.4 and
        // n = 5 give 0.1, 0.2, 0.3, 0.4.
        const double V = V1 + (V2 - V1) * i / steps;
        volgende_schatting(cv, V, step);
        const int result = dc_Gummel_iteration_all(*cv);
        if (cv->iter_all == -1 || result == -1) {
            CONVERGENTIEFALING = 1;
            return;
        }
    }
}

void onder_belichting(CalculationVariables* cv) {
    const int result = dc_Gummel_iteration_all(*cv);
    CONVERGENTIEFALING = cv->iter_all == -1 || result == -1 ? 1 : 0;
}
