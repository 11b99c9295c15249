/*
 * Looks up a value in a table of rising abscissae, with straight lines between the points or with
 * straight lines between the logarithms of the ordinates. Both variants check the table first,
 * then treat a position outside it, then search the interval. The result code tells an
 * interpolated value (1) from an extrapolated one (-2) and from errors.
 */
#include "optics/interpolation.h"

#include <cmath>

namespace {

bool Rising(const double* x, int n) { return FirstNonRisingAbscissa(x, n) == 0; }

// Outside [x0, xn-1]; a value that compares with neither bound (NaN) counts as outside.
bool Outside(const double* x, int n, double xv) { return !(xv >= x[0] && xv <= x[n - 1]); }

double Linear(double x0, double y0, double x1, double y1, double xv) {
    return (y0 * (x1 - xv) + y1 * (xv - x0)) / (x1 - x0);
}

// Both ordinates must be positive, which the callers test first. Halfway between 1 and 100 this
// gives 10, where Linear gives 50.5.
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

// Written as a negated comparison so that equal neighbours and NaN are caught too. The index is
// that of the later point: 1, 2, 2 gives 2. Index 0 has no predecessor, which leaves 0 free to
// mean a rising table.
int FirstNonRisingAbscissa(const double* x, int n) {
    for (int i = 1; i < n; ++i)
        if (!(x[i - 1] < x[i])) return i;
    return 0;
}

int LinearInterpolation(const double* x, const double* y, int n, double xv, double& out) {
    out = 0.0;
    if (n < 1) return -1;
    if (!Rising(x, n)) return -3;
    if (Outside(x, n, xv)) {
        // A single point defines no slope, so its ordinate is used as it is.
        if (n == 1)
            out = y[0];
        else if (xv < x[0])
            out = Linear(x[0], y[0], x[1], y[1], xv);
        else
            out = Linear(x[n - 2], y[n - 2], x[n - 1], y[n - 1], xv);
        return -2;
    }
    // Also covers a table of one point, for which the search below would read past the end.
    if (xv == x[0]) {
        out = y[0];
        return 1;
    }
    // Ends inside the table, because xv is known not to exceed the last abscissa.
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
    if (Outside(x, n, xv)) {
        code = -2;
        text = TEXT_OUTSIDE;
        if (n == 1) {
            out = y[0];
        } else if (xv < x[0]) {
            // Extrapolation may fall away from the table but not grow. With y = 100, 1 at x = 0, 1
            // the value at -1 stays 100 instead of 10000; with y = 1, 100 it becomes 0.01. The
            // upper end mirrors this.
            if (y[0] <= 0.0 || y[1] <= 0.0)
                out = 0.0;
            else if (y[1] < y[0])
                out = y[0];
            else
                out = LogLinear(x[0], y[0], x[1], y[1], xv);
        } else {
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
            // Replaces a code -2 set above. A zero ordinate does not count here; it gives 0 where
            // it is used.
            code = -4;
            text = TEXT_NEGATIVE;
        }
    // Code -4 goes on, so a position between two positive ordinates still gets its value and
    // returns 1 despite a negative one elsewhere.
    if (code != 0 && code != -4) return code;

    if (xv == x[0]) {
        out = y[0] > 0.0 ? y[0] : 0.0;
        text = TEXT_OK;
        return 1;
    }
    int i = 1;
    while (i < n && !(xv <= x[i])) ++i;
    if (i >= n) return code;  // above the table: the extrapolated value stays, code -4
    // The logarithm needs positive ordinates, so an interval with a zero or negative end gives 0.
    out = (y[i] <= 0.0 || y[i - 1] <= 0.0) ? 0.0 : LogLinear(x[i - 1], y[i - 1], x[i], y[i], xv);
    text = TEXT_OK;
    return 1;
}
