// Numerical routines of the script's math command, also used by the curve fitter: interpolation
// in a table (linear, and with the logarithm of either or both coordinates), the closest table
// element, the series and parallel combination of two current-voltage curves, a cumulative
// integral, and the relative deviation of one curve from another. They keep no state and report
// nothing; degenerate input gives the documented value. The derivative on a non-uniform grid,
// MathDifferentiate, lives with the other curve routines in model/curve_math.h.
#pragma once

#include "model/curve_math.h"

// Index of the table element closest to x; ties go to the lowest index; 0 for an empty table.
int MathClosestIndex(double x, const double* T, int n);

// Two curves (voltages against current densities) in series: at m current densities spaced
// evenly over the range common to both curves the voltages are added. V and J receive m values
// and may be input arrays. m = 1 gives the one point at the low end of the range; m <= 0 nothing.
void MathSeries(double* V, double* J, int m, const double* V1, const double* J1, int N1, const double* V2,
                const double* J2, int N2);
// Two curves in parallel: at m voltages spaced over the common voltage range the current densities
// weighted by w1 and w2 are added; a non-positive weight becomes 1 minus the other (at most 1) or
// 1, both non-positive become 1. Outputs as MathSeries.
void MathParallel(double* V, double* J, int m, const double* V1, const double* J1, int N1, const double* V2,
                  const double* J2, int N2, double w1, double w2);

// I[i] := the integral of Y over X from point 0 to point i, by quadratic pieces through three
// neighbouring points (exact for a parabola on any grid); the trapezoid for n = 2.
void MathIntegrate(double* I, const double* X, const double* Y, int n);

// Relative squared deviation sum (Ym - Yc)^2 / sum Ym^2 over the measured points inside the
// abscissa range common to both curves, Yc interpolated in the calculated curve. Not a number
// when no measured point lies in the common range or all of them have ordinate 0.
double Chi_square(const double* Xm, const double* Ym, int nm, const double* Xc, const double* Yc, int nc);
// The same on the natural logarithms of the ordinates; points with an ordinate <= 0 are dropped
// from both curves first.
double Chi_square_log(const double* Xm, const double* Ym, int nm, const double* Xc, const double* Yc, int nc);
