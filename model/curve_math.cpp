// Numerical routines on tabulated curves.
#include "model/curve_math.h"

#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The slope at point `at` (0 first, 1 middle, 2 last) of the parabola through three points.
double TripleSlope(const double* X, const double* Y, int a, int b, int c, int at) {
    const double xa = X[a], xb = X[b], xc = X[c];
    const double ya = Y[a], yb = Y[b], yc = Y[c];
    if (xc == xb && xb == xa) return ya == yb && yb == yc ? 0.0 : kNaN;
    if (xc == xb) return (yb - ya) / (xb - xa);
    if (xb == xa) return (yc - yb) / (xc - xb);
    if (at == 0)
        return ya * (2.0 * xa - xb - xc) / ((xc - xa) * (xb - xa)) + yb * (xc - xa) / ((xb - xa) * (xc - xb)) +
               yc * (xa - xb) / ((xc - xb) * (xc - xa));
    if (at == 2)
        return ya * (xc - xb) / ((xc - xa) * (xb - xa)) + yb * (xa - xc) / ((xb - xa) * (xc - xb)) +
               yc * (2.0 * xc - xb - xa) / ((xc - xb) * (xc - xa));
    return -ya * (xc - xb) / ((xc - xa) * (xb - xa)) + yb * (xc + xa - 2.0 * xb) / ((xb - xa) * (xc - xb)) +
           yc * (xb - xa) / ((xc - xb) * (xc - xa));
}

}  // namespace

void MathDifferentiate(double* dydx, const double* x, const double* y, int n) {
    if (n <= 0) return;
    if (n == 1) {
        dydx[0] = 0.0;
        return;
    }
    if (n == 2) {
        double s = 0.0;
        if (x[1] == x[0])
            s = y[1] == y[0] ? 0.0 : kNaN;
        else
            s = (y[1] - y[0]) / (x[1] - x[0]);
        dydx[0] = dydx[1] = s;
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (i == 0)
            dydx[i] = TripleSlope(x, y, 0, 1, 2, 0);
        else if (i == n - 1)
            dydx[i] = TripleSlope(x, y, n - 3, n - 2, n - 1, 2);
        else
            dydx[i] = TripleSlope(x, y, i - 1, i, i + 1, 1);
    }
}
