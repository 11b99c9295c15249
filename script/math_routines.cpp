// Numerical routines of the script's math command.
#include "script/math_routines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Smallest and largest of n values, searched from `start` and -`start`.
void RangeOf(const double* v, int n, double start, double& lo, double& hi) {
    lo = start;
    hi = -start;
    for (int i = 0; i < n; ++i) {
        if (v[i] < lo) lo = v[i];
        if (v[i] > hi) hi = v[i];
    }
}

// The m evenly spaced values of [lo, hi]; one value is the low end.
double Spaced(double lo, double hi, int j, int m) { return m > 1 ? lo + (hi - lo) * j / (m - 1.0) : lo; }

// The common part of the ranges of two tables (searches from `start`).
void CommonRange(const double* a, int na, const double* b, int nb, double start, double& lo, double& hi) {
    double loA = 0, hiA = 0, loB = 0, hiB = 0;
    RangeOf(a, na, start, loA, hiA);
    RangeOf(b, nb, start, loB, hiB);
    lo = loA > loB ? loA : loB;
    hi = hiA < hiB ? hiA : hiB;
}

// The left and right quadratic pieces of the triple (a, b, c): integrals from X[a] to X[b] and
// from X[b] to X[c] of the parabola through the three points.
double LeftPiece(const double* X, const double* Y, int a, int b, int c) {
    const double h1 = X[b] - X[a], h2 = X[c] - X[b];
    if (h1 == 0.0) return 0.0;
    if (h2 == 0.0) return 0.5 * h1 * (Y[a] + Y[b]);
    return (Y[a] * h1 * (2.0 * h1 + 3.0 * h2) / (h1 + h2) + Y[b] * h1 * (h1 + 3.0 * h2) / h2 -
            Y[c] * h1 * h1 * h1 / (h2 * (h1 + h2))) /
           6.0;
}

double RightPiece(const double* X, const double* Y, int a, int b, int c) {
    const double h1 = X[b] - X[a], h2 = X[c] - X[b];
    if (h2 == 0.0) return 0.0;
    if (h1 == 0.0) return 0.5 * h2 * (Y[b] + Y[c]);
    return (-Y[a] * h2 * h2 * h2 / (h1 * (h1 + h2)) + Y[b] * h2 * (h2 + 3.0 * h1) / h1 +
            Y[c] * h2 * (2.0 * h2 + 3.0 * h1) / (h1 + h2)) /
           6.0;
}

// True when the abscissae rise strictly (none of them NaN).
bool StrictlyRising(const double* X, int n) {
    for (int i = 1; i < n; ++i)
        if (!(X[i - 1] < X[i])) return false;
    return n >= 1 && X[0] == X[0];
}

// MathInterpolate on a table whose abscissae rise strictly, the interval found by bisection: the
// same value, without a scan of the table for every point (a measured curve of 501 points against
// a calculated one of 2001 points).
double InterpolateRising(const double* Y, double x, const double* X, int n) {
    if (!(x >= X[0] && x <= X[n - 1])) return MathInterpolate(Y, x, X, n);
    const int i = static_cast<int>(std::lower_bound(X, X + n, x) - X);
    if (X[i] == x) return Y[i];
    return ((X[i] - x) * Y[i - 1] + (x - X[i - 1]) * Y[i]) / (X[i] - X[i - 1]);
}

// S / Q over the measured points in the range common to both curves.
double RelativeDeviation(const double* Xm, const double* Ym, int nm, const double* Xc, const double* Yc, int nc) {
    double lo = 0, hi = 0;
    CommonRange(Xm, nm, Xc, nc, 1e60, lo, hi);
    const bool rising = StrictlyRising(Xc, nc);
    double S = 0.0, Q = 0.0;
    for (int k = 0; k < nm; ++k) {
        if (Xm[k] < lo || Xm[k] > hi) continue;
        const double yc = rising ? InterpolateRising(Yc, Xm[k], Xc, nc) : MathInterpolate(Yc, Xm[k], Xc, nc);
        S += (Ym[k] - yc) * (Ym[k] - yc);
        Q += Ym[k] * Ym[k];
    }
    return S / Q;
}

// The points of a curve with a positive ordinate, the ordinate replaced by its logarithm.
void KeepLogarithms(const double* X, const double* Y, int n, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (int i = 0; i < n; ++i) {
        if (Y[i] <= 0.0) continue;
        x.push_back(X[i]);
        y.push_back(std::log(Y[i]));
    }
}

}  // namespace

int MathClosestIndex(double x, const double* T, int n) {
    double best = 1e60;
    int index = 0;
    for (int i = 0; i < n; ++i) {
        const double d = std::fabs(x - T[i]);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

void MathSeries(double* V, double* J, int m, const double* V1, const double* J1, int N1, const double* V2,
                const double* J2, int N2) {
    if (m <= 0) return;
    double lo = 0, hi = 0;
    CommonRange(J1, N1, J2, N2, 1e99, lo, hi);
    std::vector<double> voltages(static_cast<std::size_t>(m)), currents(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const double c = Spaced(lo, hi, j, m);
        currents[static_cast<std::size_t>(j)] = c;
        voltages[static_cast<std::size_t>(j)] = MathInterpolate(V1, c, J1, N1) + MathInterpolate(V2, c, J2, N2);
    }
    for (int j = 0; j < m; ++j) {
        V[j] = voltages[static_cast<std::size_t>(j)];
        J[j] = currents[static_cast<std::size_t>(j)];
    }
}

void MathParallel(double* V, double* J, int m, const double* V1, const double* J1, int N1, const double* V2,
                  const double* J2, int N2, double w1, double w2) {
    if (w1 <= 0.0 && w2 <= 0.0) {
        w1 = 1.0;
        w2 = 1.0;
    } else if (w1 <= 0.0) {
        w1 = w2 <= 1.0 ? 1.0 - w2 : 1.0;
    } else if (w2 <= 0.0) {
        w2 = w1 <= 1.0 ? 1.0 - w1 : 1.0;
    }
    if (m <= 0) return;
    double lo = 0, hi = 0;
    CommonRange(V1, N1, V2, N2, 1e99, lo, hi);
    std::vector<double> voltages(static_cast<std::size_t>(m)), currents(static_cast<std::size_t>(m));
    for (int j = 0; j < m; ++j) {
        const double v = Spaced(lo, hi, j, m);
        voltages[static_cast<std::size_t>(j)] = v;
        currents[static_cast<std::size_t>(j)] =
            w1 * MathInterpolate(J1, v, V1, N1) + w2 * MathInterpolate(J2, v, V2, N2);
    }
    for (int j = 0; j < m; ++j) {
        V[j] = voltages[static_cast<std::size_t>(j)];
        J[j] = currents[static_cast<std::size_t>(j)];
    }
}

void MathIntegrate(double* I, const double* X, const double* Y, int n) {
    if (n <= 0) return;
    I[0] = 0.0;
    if (n == 1) return;
    if (n == 2) {
        I[1] = X[1] == X[0] ? 0.0 : 0.5 * (Y[0] + Y[1]) * (X[1] - X[0]);
        return;
    }
    double R = 0.0;  // right piece of the previous triple
    for (int i = 1; i < n; ++i) {
        int a = i - 1, b = i, c = i + 1;
        if (i == 1) {
            a = 0, b = 1, c = 2;
        } else if (i >= n - 2) {
            a = n - 3, b = n - 2, c = n - 1;
        }
        if (i == n - 1) {
            I[i] = I[i - 1] + R;
            break;
        }
        const double L = LeftPiece(X, Y, a, b, c);
        I[i] = I[i - 1] + (i == 1 ? L : 0.5 * (L + R));
        R = RightPiece(X, Y, a, b, c);
    }
}

double Chi_square(const double* Xm, const double* Ym, int nm, const double* Xc, const double* Yc, int nc) {
    return RelativeDeviation(Xm, Ym, nm, Xc, Yc, nc);
}

double Chi_square_log(const double* Xm, const double* Ym, int nm, const double* Xc, const double* Yc, int nc) {
    std::vector<double> xm, lm, xc, lc;
    KeepLogarithms(Xm, Ym, nm, xm, lm);
    KeepLogarithms(Xc, Yc, nc, xc, lc);
    return RelativeDeviation(xm.data(), lm.data(), static_cast<int>(xm.size()), xc.data(), lc.data(),
                             static_cast<int>(xc.size()));
}
