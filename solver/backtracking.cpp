#include "solver/backtracking.h"

double BacktrackingNewtonStep(double*, CalculationVariables&, int, int* steps)
{
  if (steps != nullptr) *steps = 1;
  return 1.0;
}
