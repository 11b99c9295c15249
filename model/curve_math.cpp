// Numerical routines on tabulated curves: the derivative and the four table interpolations.
#include "model/curve_math.h"

#include <cmath>
#include <limits>

namespace {

// Marks a result that does not exist: a vertical step's slope, or a value from an empty table.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The slope at point `at` (0 first, 1 middle, 2 last) of the parabola through three points.
double TripleSlope(const double* X, const double* Y, int a, int b, int c, int at) {
    const double xa = X[a], xb = X[b], xc = X[c];
    const double ya = Y[a], yb = Y[b], yc = Y[c];
    // With all three abscissae equal, the slope is 0 for equal ordinates and otherwise undefined.
    // When only two neighbours coincide, the straight line to the distinct point replaces the
    // parabola, whose formula would divide by zero.
    if (xc == xb && xb == xa) return ya == yb && yb == yc ? 0.0 : kNaN;
    if (xc == xb) return (yb - ya) / (xb - xa);
    if (xb == xa) return (yc - yb) / (xc - xb);
    // For the points (0,0), (1,1), (3,9) of y = x^2 the three formulas give 0, 2 and 6, the exact
    // slopes 2x.
    if (at == 0)
        return ya * (2.0 * xa - xb - xc) / ((xc - xa) * (xb - xa)) + yb * (xc - xa) / ((xb - xa) * (xc - xb)) +
               yc * (xa - xb) / ((xc - xb) * (xc - xa));
    if (at == 2)
        return ya * (xc - xb) / ((xc - xa) * (xb - xa)) + yb * (xa - xc) / ((xb - xa) * (xc - xb)) +
               yc * (2.0 * xc - xb - xa) / ((xc - xb) * (xc - xa));
    return -ya * (xc - xb) / ((xc - xa) * (xb - xa)) + yb * (xc + xa - 2.0 * xb) / ((xb - xa) * (xc - xb)) +
           yc * (xb - xa) / ((xc - xb) * (xc - xa));
}

// x strictly between a and b, in either order.
bool StrictlyBetween(double x, double a, double b) { return (a < x && x < b) || (b < x && x < a); }

// The ends of a table: the lower end has the smaller abscissa (of s X[0] and s X[n-1]).
struct TableEnds {
    double lowX, lowY, highX, highY;
};

TableEnds EndsOf(const double* Y, const double* X, int n, double s) {
    // A factor s of -1 mirrors the table: abscissae from -1 to -5 become 1 to 5, so -1 is then the
    // lower end. Rising and falling tables are both accepted.
    const double first = s * X[0], last = s * X[n - 1];
    if (last >= first) return {first, Y[0], last, Y[n - 1]};
    return {last, Y[n - 1], first, Y[0]};
}

// Steps shared by the linear, log-lin and log-log interpolations: outside the table the nearer
// end's ordinate, at X[0] its ordinate. Returns true with `y` set when one of them applies.
bool OutsideOrFirst(const double* Y, double x, const double* X, int n, double& y) {
    const TableEnds e = EndsOf(Y, X, n, 1.0);
    if (x < e.lowX) {
        y = e.lowY;
        return true;
    }
    if (x > e.highX) {
        y = e.highY;
        return true;
    }
    // The callers' loops compare x with X[i] from i = 1 on, so a hit on the first point has to be
    // caught here.
    if (x == X[0]) {
        y = Y[0];
        return true;
    }
    return false;
}

}  // namespace

// Writes n slopes, or nothing when n is zero or less. dydx must not overlap x or y, because each
// slope still reads the point before it.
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
        // Two points define only a line, so both get its slope.
        dydx[0] = dydx[1] = s;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // The end points have a neighbour on one side only, so they take the slope at the edge of
        // the parabola through the nearest three points.
        if (i == 0)
            dydx[i] = TripleSlope(x, y, 0, 1, 2, 0);
        else if (i == n - 1)
            dydx[i] = TripleSlope(x, y, n - 3, n - 2, n - 1, 2);
        else
            dydx[i] = TripleSlope(x, y, i - 1, i, i + 1, 1);
    }
}

double MathInterpolate(const double* Y, double x, const double* X, int n) {
    if (n <= 0) return kNaN;
    double y = 0.0;
    if (OutsideOrFirst(Y, x, X, n, y)) return y;
    for (int i = 1; i < n; ++i) {
        // An exact hit returns the stored ordinate without rounding. Of points with equal
        // abscissae the first one wins, and the interval between them never matches, so there is
        // no division by zero.
        if (x == X[i]) return Y[i];
        if (StrictlyBetween(x, X[i - 1], X[i]))
            return ((X[i] - x) * Y[i - 1] + (x - X[i - 1]) * Y[i]) / (X[i] - X[i - 1]);
    }
    // Reached when no interval holds x, for instance when x is NaN.
    return Y[0];
}

double MathInterpolate_linlog(const double* Y, double x, const double* X, int n) {
    if (n <= 0) return kNaN;
    // A table without positive end abscissae is mirrored, so that logarithms can be taken of s *
    // x.
    const double s = X[0] <= 0.0 && X[n - 1] <= 0.0 ? -1.0 : 1.0;
    const TableEnds e = EndsOf(Y, X, n, s);
    if (s * x <= e.lowX) return e.lowY;
    if (s * x >= e.highX) return e.highY;
    // The ordinate at zero, for a table that reaches or crosses zero.
    double y0 = Y[0];
    // A product of zero or less means the ends lie on opposite sides of zero or one of them is
    // zero.
    if (X[0] * X[n - 1] <= 0.0) {
        for (int i = 0; i < n; ++i) {
            if (X[i] == 0.0) {
                y0 = Y[i];
                break;
            }
            if (i >= 1 && ((X[i - 1] < 0.0 && 0.0 < X[i]) || (X[i] < 0.0 && 0.0 < X[i - 1]))) {
                // Linear interpolation at zero: the points (-1, 0) and (3, 8) give (3 * 0 + 1 * 8)
                // / 4 = 2.
                y0 = (X[i] * Y[i - 1] - X[i - 1] * Y[i]) / (X[i] - X[i - 1]);
                break;
            }
        }
    }
    if (s * x <= 0.0) return y0;
    for (int i = 1; i < n; ++i) {
        if (x == X[i]) return Y[i];
        if (!StrictlyBetween(x, X[i - 1], X[i])) continue;
        // An interval that touches or crosses zero has no logarithm at one end, so the value stays
        // flat at y0.
        if (s * X[i] <= 0.0 || s * X[i - 1] <= 0.0) return y0;
        // Linear in the logarithm of x: between (1, 0) and (100, 10), x = 10 gives 5.
        const double u = std::log(s * x), v = std::log(s * X[i - 1]), w = std::log(s * X[i]);
        return ((w - u) * Y[i - 1] + (u - v) * Y[i]) / (w - v);
    }
    return Y[0];
}

double MathInterpolate_loglin(const double* Y, double x, const double* X, int n) {
    if (n <= 0) return kNaN;
    double y = 0.0;
    if (OutsideOrFirst(Y, x, X, n, y)) return y;
    for (int i = 1; i < n; ++i) {
        if (x == X[i]) return Y[i];
        if (!StrictlyBetween(x, X[i - 1], X[i])) continue;
        // An ordinate of zero or less has no logarithm, so the inside of such an interval gives 0,
        // while an exact hit still returns the stored value.
        if (Y[i] <= 0.0 || Y[i - 1] <= 0.0) return 0.0;
        // Linear in the logarithm of y: between (0, 1) and (2, 100), x = 1 gives 10.
        return std::exp(((X[i] - x) * std::log(Y[i - 1]) + (x - X[i - 1]) * std::log(Y[i])) / (X[i] - X[i - 1]));
    }
    return Y[0];
}

double MathInterpolate_loglog(const double* Y, double x, const double* X, int n) {
    if (n <= 0) return kNaN;
    double y = 0.0;
    if (OutsideOrFirst(Y, x, X, n, y)) return y;
    // Comes after the end checks, so it only concerns an x inside a table that extends to zero or
    // below.
    if (x <= 0.0) return Y[0];
    for (int i = 1; i < n; ++i) {
        if (x == X[i]) return Y[i];
        if (!StrictlyBetween(x, X[i - 1], X[i])) continue;
        if (X[i] <= 0.0 || X[i - 1] <= 0.0) return Y[0];
        if (Y[i] <= 0.0 || Y[i - 1] <= 0.0) return 0.0;
        const double g = std::log(x), h = std::log(X[i - 1]), l = std::log(X[i]);
        // A straight line on doubly logarithmic axes, that is a power law: between (1, 1) and
        // (100, 10000), x = 10 gives 100.
        return std::exp(((l - g) * std::log(Y[i - 1]) + (g - h) * std::log(Y[i])) / (l - h));
    }
    return Y[0];
}
