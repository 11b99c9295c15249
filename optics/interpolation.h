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
