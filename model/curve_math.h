// Numerical routines on tabulated curves shared by the script, the curve fitter and the QE plot.
#pragma once

// dydx[i] := the derivative of y with respect to x at point i of n: the slope at the point of the
// parabola through it and its neighbours (one-sided at both ends), the two-point slope where two
// abscissae of the three coincide; with n = 2 the slope of the line (0 for two equal points, not a
// number for equal abscissae with different ordinates); with n = 1 zero; nothing for n <= 0.
void MathDifferentiate(double* dydx, const double* x, const double* y, int n);
