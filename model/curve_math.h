// Numerical routines on tabulated curves shared by the script, the curve fitter and the QE plot.
#pragma once

// dydx[i] := the derivative of y with respect to x at point i of n: the slope at the point of the
// parabola through it and its neighbours (one-sided at both ends), the two-point slope where two
// abscissae of the three coincide; with n = 2 the slope of the line (0 for two equal points, not a
// number for equal abscissae with different ordinates); with n = 1 zero; nothing for n <= 0.
void MathDifferentiate(double* dydx, const double* x, const double* y, int n);

// In the four interpolations the ordinate table comes first and the abscissa table third. The
// abscissae are expected to run monotonically, up or down; an abscissa outside the table gives
// the ordinate at the nearer end. A table of n <= 0 points gives not a number.
double MathInterpolate(const double* Y, double x, const double* X, int n);
// Linear in y against log |x|; on the non-logarithmic side of zero the ordinate at zero.
double MathInterpolate_linlog(const double* Y, double x, const double* X, int n);
// log y linear in x; 0 in an interval with a non-positive ordinate at either end.
double MathInterpolate_loglin(const double* Y, double x, const double* X, int n);
// log y linear in log x; Y[0] for x <= 0 inside the table, 0 for a non-positive ordinate.
double MathInterpolate_loglog(const double* Y, double x, const double* X, int n);
