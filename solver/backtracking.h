// The line search that shortens a Newton update whose full step would not lower the residue
// enough: quadratic, then cubic models of the half sum of squares of the variable's residue.
#pragma once

#include <functional>
#include <vector>

struct CalculationVariables;
struct ConvergenceParameters;

// Kinds of the trial writes of the search: the potential, electrons (EFn) and holes (EFp).
constexpr int BACKTRACK_PSI = 2;
constexpr int BACKTRACK_ELECTRONS = -10;
constexpr int BACKTRACK_HOLES = 10;

// Shortens `update` (N values of the variable of `kind`: 2 potential, -1 or -10 EFn, +1 or 10
// EFp) and the state's record of its largest entry (max_dpsi, max_dEFn, max_dEFp) by a common
// step length and returns that length. `steps` receives the number of passes started. The
// trial points are written into the state; afterwards the state is as at entry, but for the
// update and its record, and the adaptive mesh of the calculation set is switched off. Returns
// 1.0 at once when the search is off, -1.0 for an unknown kind and -2.0 when the cubic model has
// no root (the update and the record then stay unscaled). The merit's slope along the update is
// measured first; an update along which the merit does not fall is left whole (1.0, one pass).
double BacktrackingNewtonStep(double* update, CalculationVariables& cv, int kind, int* steps);

// The search on a step of the fully coupled iteration: the changes of the potential, EFn and EFp
// (N values each) are shortened by one common length, with the merit taken over all three
// equations, and so are the records max_dpsi, max_dEFn and max_dEFp. Otherwise as
// BacktrackingNewtonStep.
double BacktrackingCoupledStep(double* dpsi, double* dEFn, double* dEFp, CalculationVariables& cv, int* steps);

// Half the sum of squares of the first N entries of F.
double HalfSumOfSquares(const double* F, int N);

// Writes the trial values x (N values) of the variable of `kind` (BACKTRACK_*) into the state
// and refreshes what depends on them: the potential's exponentials and Bernoulli terms, or the
// carrier variable from its quasi-Fermi level; then the recombination terms.
void UpdateBacktrackCalcVars(CalculationVariables& cv, const double* x, int kind);

// The search on a merit along the step: `merit`(lambda) evaluates the merit at the entry point
// plus lambda times the step; f0 is the merit at the entry point, `slope` its derivative along
// the step (-2 f0 for a full Newton step) and `threshold` the merit at which the search may end.
// Returns the step length (-2.0 when the cubic model has no root) and the passes started in
// `count`.
double BacktrackStepLength(const ConvergenceParameters& settings, double f0, double slope, double threshold,
                           const std::function<double(double)>& merit, int* count);
