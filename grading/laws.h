// Evaluation of a graded profile: the sixteen grading laws, the Beta-function helpers and the
// dispatch to grading files and tables.
#pragma once

#include "model/profile.h"

// Writes into y[0 .. n-1] the value of the profile at the abscissae x[0 .. n-1] (positions in
// um for a profile graded on x, compositions for one graded on y). x must not decrease. With
// setends 1 the profile's `left` and `right` become y[0] and y[n-1] under the laws that set
// their ends. Every y[i] is written: a law outside the table, a table law without a table and a
// grading file that cannot be used give 0 with a message.
void interpolation(Profile& par, const double x[], double y[], int setends, int n);

// B(a, b) = exp(ln G(a) + ln G(b) - ln G(a + b)).
double Beta_function(double a, double b);
// The regularised incomplete Beta function I_x(a, b); 0 for x <= 0 and 1 for x >= 1.
double IncompleteBeta(double a, double b, double x);
// ln G(x) for x > 0 (Lanczos series).
double gammaln(double x);
// The continued fraction of the incomplete Beta function (modified Lentz).
double betacf(double a, double b, double x);

// True for a law number of the table (0 to 15).
bool IsKnownGradingLaw(int law);
