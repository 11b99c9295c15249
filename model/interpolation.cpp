/*
 * Looks up one value in a table of points, either linearly in y or linearly in ln y. The first two
 * look-ups check that the abscissae rise, report a result code and extrapolate from the two end
 * points. The third returns the bare value, does not check the order and accepts equal neighbours,
 * so its caller must supply an ascending table. Nothing is remembered between calls.
 */
#include "model/interpolation.h"

#include <algorithm>
#include <cmath>

namespace {

// True for a single point, since there is no pair to compare.
bool Rising(const double* x, int n) { return FirstNonRisingAbscissa(x, n) == 0; }

// Outside [x0, xn-1]; a value that compares with neither bound (NaN) counts as outside.
bool Outside(const double* x, int n, double xv) { return !(xv >= x[0] && xv <= x[n - 1]); }

// The weights also hold outside the interval, where one turns negative: through (0, 0) and (10,
// 20), xv = 12 gives (0 * -2 + 20 * 12) / 10 = 24. x0 and x1 must differ.
double Linear(double x0, double y0, double x1, double y1, double xv) {
    return (y0 * (x1 - xv) + y1 * (xv - x0)) / (x1 - x0);
}

// Both ordinates must be positive for the logarithms. Halfway between 1 and 100 the result is 10,
// not 50.5.
double LogLinear(double x0, double y0, double x1, double y1, double xv) {
    return std::exp((std::log(y0) * (x1 - xv) + std::log(y1) * (xv - x0)) / (x1 - x0));
}

constexpr const char* TEXT_OK = "LogarithmicInterpolation executed successfully";
constexpr const char* TEXT_TOO_FEW = "Error in LogarithmicInterpolation(): number of points is smaller than 1";
constexpr const char* TEXT_OUTSIDE =
    "Warning from LogarithmicInterpolation(): x value is outside interval, extrapolation was used";
constexpr const char* TEXT_NOT_RISING = "Error in LogarithmicInterpolation(): x array does not rise monotonically";
constexpr const char* TEXT_NEGATIVE =
    "Error in LogarithmicInterpolation(): y array contains one or more zero or negative values";

}  // namespace

int FirstNonRisingAbscissa(const double* x, int n) {
    // The negated test also stops at a NaN, which a plain >= would let pass. For 1, 2, 2 the
    // result is 2; index 0 is free to mean success because the loop starts at 1.
    for (int i = 1; i < n; ++i)
        if (!(x[i - 1] < x[i])) return i;
    return 0;
}

int LinearInterpolation(const double* x, const double* y, int n, double xv, double& out) {
    out = 0.0;
    if (n < 1) return -1;
    if (!Rising(x, n)) return -3;
    if (Outside(x, n, xv)) {
        if (n == 1)
            out = y[0];
        else if (xv < x[0])
            out = Linear(x[0], y[0], x[1], y[1], xv);
        else
            out = Linear(x[n - 2], y[n - 2], x[n - 1], y[n - 1], xv);
        return -2;
    }
    // Leaves here for a one-point table too, so the search below never reads x[1] when n is 1.
    if (xv == x[0]) {
        out = y[0];
        return 1;
    }
    // Needs no bound check, because xv is known to be at most x[n - 1].
    int i = 1;
    while (xv > x[i]) ++i;
    out = Linear(x[i - 1], y[i - 1], x[i], y[i], xv);
    return 1;
}

int LogarithmicInterpolation(const double* x, const double* y, int n, double xv, double& out, std::string& text) {
    out = 0.0;
    if (n < 1) {
        text = TEXT_TOO_FEW;
        return -1;
    }
    // A table whose abscissae do not rise gives no value, whatever its ordinates.
    if (!Rising(x, n)) {
        text = TEXT_NOT_RISING;
        return -3;
    }
    int code = 0;
    // Extrapolation comes before the scan for negative ordinates, which may replace the code and
    // text set here.
    if (Outside(x, n, xv)) {
        code = -2;
        text = TEXT_OUTSIDE;
        if (n == 1) {
            out = y[0];
        } else if (xv < x[0]) {
            // Ordinates 5, 2 rise towards the outside, so 5 is held; 2, 5 fall away and continue
            // exponentially. The sign test keeps the logarithm defined.
            if (y[0] <= 0.0 || y[1] <= 0.0)
                out = 0.0;
            else if (y[1] < y[0])
                out = y[0];
            else
                out = LogLinear(x[0], y[0], x[1], y[1], xv);
        } else {
            // Mirror of the lower end, using the last two points.
            if (y[n - 1] <= 0.0 || y[n - 2] <= 0.0)
                out = 0.0;
            else if (y[n - 2] < y[n - 1])
                out = y[n - 1];
            else
                out = LogLinear(x[n - 2], y[n - 2], x[n - 1], y[n - 1], xv);
        }
    }
    for (int i = 0; i < n; ++i)
        if (y[i] < 0.0) {
            code = -4;
            text = TEXT_NEGATIVE;
        }
    if (code != 0 && code != -4) return code;

    if (xv == x[0]) {
        out = y[0] > 0.0 ? y[0] : 0.0;
        text = TEXT_OK;
        return 1;
    }
    // A NaN passes no comparison and runs to the end, so the bound on i is needed.
    int i = 1;
    while (i < n && !(xv <= x[i])) ++i;
    if (i >= n) return code;  // above the table: the extrapolated value stays, code -4
    out = (y[i] <= 0.0 || y[i - 1] <= 0.0) ? 0.0 : LogLinear(x[i - 1], y[i - 1], x[i], y[i], xv);
    text = TEXT_OK;
    return 1;
}

double LogarithmicInterpolationolateFromTable(double x, const double* xs, const double* ys, int n) {
    if (n < 1) return 0.0;
    // Also keeps the code below from reading a second point.
    if (n == 1) return ys[0];
    if (std::isnan(x)) return x;  // no interval holds it
    int k = 0;
    if (x <= xs[0]) {
        if (ys[0] <= 0.0) return 0.0;
        if (ys[1] <= ys[0]) return ys[0];
        k = 0;
    } else if (x >= xs[n - 1]) {
        if (ys[n - 1] <= 0.0) return 0.0;
        if (ys[n - 2] <= ys[n - 1]) return ys[n - 1];
        k = n - 2;
    } else {
        // First point at or above x; the interval below it holds x (xs[k] < x <= xs[k + 1]).
        k = static_cast<int>(std::lower_bound(xs, xs + n, x) - xs) - 1;
    }
    // Here k lies between 0 and n - 2. With xs = 1, 2, 4 and x = 3 the search finds index 2, so k
    // = 1. The ordinates are copied because they may be raised below.
    double ya = ys[k];
    double yb = ys[k + 1];
    const double xa = xs[k];
    const double xb = xs[k + 1];
    if (yb == ya) return ya;
    // Equal abscissae would divide by zero, so a mean is taken: ordinates 1 and 100 give 10.
    if (xb == xa) return (ya <= 0.0 || yb <= 0.0) ? (ya + yb) * 0.5 : std::sqrt(ya * yb);
    // A 0 beside 50 becomes 5e-9, which has a logarithm.
    if (ya <= 0.0 && yb > 0.0) ya = 1e-10 * yb;
    if (yb <= 0.0 && ya > 0.0) yb = 1e-10 * ya;
    if (ya <= 0.0 || yb <= 0.0) return ((x - xa) * yb + (xb - x) * ya) / (xb - xa);
    return std::exp(((xb - x) * std::log(ya) + (x - xa) * std::log(yb)) / (xb - xa));
}
