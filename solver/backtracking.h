// The line search that shortens a Newton update whose full step would not lower the residue.
#pragma once

struct CalculationVariables;

// Shortens `update` (N values of the variable of `kind`) and the state's record of its largest
// entry by a common step length, stores the number of trials in `steps` and returns the length.
//
// Temporary stand-in until the line search is built: takes the full step (one trial, length 1),
// which is what the search does while it is switched off, the default.
double BacktrackingNewtonStep(double* update, CalculationVariables& cv, int kind, int* steps);
