// The Bernoulli function B(x) = x / (exp(x) - 1) of the Scharfetter-Gummel fluxes, its
// derivative, and the potential-dependent arrays of a solver state built from them.
#pragma once

struct CalculationVariables;

// B(x), evaluated piecewise so that it is finite and accurate over the whole double range:
// -x far left, 0 far right, 1 - x/2 around zero. At most one exponential per call.
double Bern(double x);
// dB/dx, piecewise in the same spirit: -1 far left, 0 far right, x/6 - 1/2 around zero.
double Bern_deriv(double x);
// +1 for x > 0, -1 for x < 0, 0 otherwise (zero of either sign, not a number).
int sign(double x);

// Refreshes exp(psi) and exp(-psi) at every node of the state's mesh and the Bernoulli
// coefficients and their derivatives of every interval (entry i: nodes i - 1 and i; entry 0 is 0).
// The arguments carry the band shifts of the calculation set (none when the state has no set).
void update_psivar(CalculationVariables& cv);
