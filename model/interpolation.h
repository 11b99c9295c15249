// Table look-up of a tabulated function y(x) at one abscissa, linear in y or in ln y.
//
// Result codes: 1 interpolated; -1 fewer than one point (out = 0); -2 abscissa outside the table
// (out = the extrapolated value); -3 the abscissae do not rise strictly (out = 0); -4 (logarithmic
// only) a negative ordinate in a table where the value was still found inside the table.
// Both always write `out`; neither keeps state nor allocates.
#pragma once

#include <string>

int LinearInterpolation(const double* x, const double* y, int n, double xv, double& out);

// Also writes a status text into `text`.
int LogarithmicInterpolation(const double* x, const double* y, int n, double xv, double& out, std::string& text);

// The index of the first abscissa that does not lie above the one before it; 0 when the n
// abscissae rise strictly.
int FirstNonRisingAbscissa(const double* x, int n);

// Value at x of an absorption-like table (xs ascending, equal neighbours allowed), linear in the
// logarithm between the two points around x. Beyond either end a table that falls away from it
// continues exponentially and one that rises towards the outside holds its end value; a zero or
// negative end is 0 there. Inside, a non-positive point next to a positive one is raised to 1e-10
// times that one, and an interval that stays non-positive is interpolated linearly. A single
// point is returned as is; no point gives 0.
double LogarithmicInterpolationolateFromTable(double x, const double* xs, const double* ys, int n);
