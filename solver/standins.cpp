/*
 * Chains the separate potential, electron and hole iterations into combined ones over the same
 * solver state, where a -1 in an iteration counter means failure just as a returned -1 does.
 */
#include "solver/standins.h"

#include <algorithm>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/clamping.h"
#include "solver/continuity_iteration.h"
#include "solver/poisson_iteration.h"

int dc_Gummel_iteration_uv(CalculationVariables& cv, int* steps)
{
  int holeSteps = 0;
  const int a = dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, steps);
  if (a == -1 || cv.iter_u == -1) {
    cv.iter_u = -1;
    return -1;
  }
  // The hole iteration starts from the state the electron iteration leaves, so the order of the
  // two matters.
  const int b = dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &holeSteps);
  if (steps != nullptr) *steps += holeSteps;
  if (b == -1 || cv.iter_v == -1) {
    cv.iter_u = -1;
    return -1;
  }
  cv.iter_u = std::max(cv.iter_u, cv.iter_v);
  return 0;
}

int fully_coupled_iteration(CalculationVariables& cv, int* steps)
{
  const int limit = cv.calcParas->convParas.maxiter_psi;
  if (steps != nullptr) *steps = 0;
  for (int pass = 0; pass <= limit; ++pass) {
    int s = 0;
    if (dc_Gummel_iteration_psi(cv, 0, &s) == -1 || cv.iter_psi == -1) break;
    const int psiCount = cv.iter_psi;
    if (dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, &s) == -1 || cv.iter_u == -1) break;
    if (dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &s) == -1 || cv.iter_v == -1) break;
    if (psiCount == 0 && cv.iter_u == 0 && cv.iter_v == 0) {
      // The pass that changes nothing is not counted: a state already converged gives 0, and one
      // that first stays unchanged in the third pass gives 2.
      cv.iter_psi = pass;
      return 0;
    }
  }
  cv.iter_psi = -1;
  return -1;
}

int IterateFt(CalculationVariables& cv)
{
  cv.iter_Ft = 0;
  return 1;
}

int RecalculateIntervals(CalculationVariables&) { return 0; }
