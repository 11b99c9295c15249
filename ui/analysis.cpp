// Small numerical routines: median, least-squares polynomial, sorting, 2x2 inverse, complex
// helpers.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/analysis.h"

namespace ui {

// Computes medians, polynomial fits, sorted copies, extremes, a 2x2 inverse and complex quotients
// on arrays the caller owns. Routines that can fail return ANALYSIS_OK or a negative status and
// leave their results unwritten on failure, so a caller must check the status before using them.
// The allocating median only provides scratch space for the overload that takes a work array.
// Complex division has no status and reports a zero divisor as NaN. Nothing is kept between calls.
int Median(const double* x, int n, double& median) {
    if (!x || n <= 0) return ANALYSIS_ERR_SIZE;
    std::vector<double> work(static_cast<std::size_t>(n));
    return Median(x, n, median, work.data());
}

// Selects on a copy, so x keeps its order; work must not overlap x. Average cost is linear,
// because the values are never fully sorted.
int Median(const double* x, int n, double& median, double* work) {
    if (!x || !work || n <= 0) return ANALYSIS_ERR_SIZE;
    std::copy(x, x + n, work);
    const int h = n / 2;
    // Afterwards work[h] holds what a full sort would put there, and nothing before it is larger.
    // For {4, 1, 3, 2}, h is 2 and work[2] is 3; the largest value before it is 2, so the median
    // is 2.5.
    std::nth_element(work, work + h, work + n);
    if (n % 2) {
        median = work[h];
    } else {
        // The lower middle value is the largest of the values below the upper one.
        median = 0.5 * (*std::max_element(work, work + h) + work[h]);
    }
    return ANALYSIS_OK;
}

// Householder QR of the Vandermonde matrix: better conditioned than the normal equations.
int PolyFit(const double* x, const double* y, int n, int order, double* fitted, double* coefficients, double& mse) {
    // n == order + 1 is allowed: the polynomial then passes through the points. `fitted` may be
    // null, `coefficients` may not.
    if (!x || !y || !coefficients || order < 0 || n < order + 1) return ANALYSIS_ERR_SIZE;
    const int m = order + 1;
    // Small fits (the local fits of the capacitance analyses, one per point) work in buffers on the
    // stack and allocate nothing; larger ones in vectors.
    constexpr int kSmallRows = 8;
    constexpr int kSmallColumns = 4;
    std::array<double, kSmallRows * kSmallColumns> aSmall{};
    std::array<double, kSmallRows> bSmall{}, vSmall{};
    std::array<double, kSmallColumns> coefSmall{};
    std::vector<double> aLarge, bLarge, vLarge, coefLarge;
    // Both limits must hold: 8 points of order 3 stay on the stack, while 9 points or order 4 take
    // the vectors.
    const bool small = n <= kSmallRows && m <= kSmallColumns;
    if (!small) {
        aLarge.assign(static_cast<std::size_t>(n) * m, 0.0);
        bLarge.assign(static_cast<std::size_t>(n), 0.0);
        vLarge.assign(static_cast<std::size_t>(n), 0.0);
        coefLarge.assign(static_cast<std::size_t>(m), 0.0);
    }
    double* a = small ? aSmall.data() : aLarge.data();  // column-major n x m
    double* b = small ? bSmall.data() : bLarge.data();
    double* v = small ? vSmall.data() : vLarge.data();
    double* coef = small ? coefSmall.data() : coefLarge.data();
    auto A = [&](int r, int c) -> double& { return a[static_cast<std::size_t>(c) * n + r]; };
    std::copy(y, y + n, b);
    for (int r = 0; r < n; ++r) {
        double p = 1.0;
        for (int c = 0; c < m; ++c) {
            A(r, c) = p;
            p *= x[r];
        }
    }
    // The largest entry is taken before the reflections change the matrix, so the singularity test
    // below is relative to the size of the input.
    double scale = 0.0;
    for (int i = 0; i < n * m; ++i) scale = std::max(scale, std::fabs(a[i]));
    for (int c = 0; c < m; ++c) {
        double norm = 0.0;
        for (int r = c; r < n; ++r) norm = std::hypot(norm, A(r, c));
        // What is left of this column is negligible, so it depends on the earlier ones, as happens
        // with fewer than m distinct x values. Stopping here also keeps a vanishing pivot out of
        // the back substitution.
        if (norm <= 1e-13 * scale || norm == 0.0) return ANALYSIS_ERR_SINGULAR;
        // The sign is opposite to the pivot's, so v[0] adds magnitudes instead of cancelling. For
        // the column (3, 4), norm is 5, alpha -5, v is (8, 4), and the reflection yields (-5, 0).
        double alpha = A(c, c) > 0 ? -norm : norm;
        for (int r = c; r < n; ++r) v[r - c] = A(r, c);
        v[0] -= alpha;
        double vv = 0.0;
        for (int r = c; r < n; ++r) vv += v[r - c] * v[r - c];
        if (vv == 0.0) continue;
        for (int k = c; k < m; ++k) {
            double s = 0.0;
            for (int r = c; r < n; ++r) s += v[r - c] * A(r, k);
            s = 2.0 * s / vv;
            for (int r = c; r < n; ++r) A(r, k) -= s * v[r - c];
        }
        // The right-hand side gets the same reflection at once, so Q never has to be stored.
        double s = 0.0;
        for (int r = c; r < n; ++r) s += v[r - c] * b[r];
        s = 2.0 * s / vv;
        for (int r = c; r < n; ++r) b[r] -= s * v[r - c];
    }
    // Back substitution starts at the highest power, since each row needs the coefficients after
    // it. Only the first m entries of b take part.
    for (int c = m - 1; c >= 0; --c) {
        double s = b[c];
        for (int k = c + 1; k < m; ++k) s -= A(c, k) * coef[k];
        coef[c] = s / A(c, c);
    }
    double sum = 0.0;
    for (int r = 0; r < n; ++r) {
        double f = 0.0;
        // Horner's scheme at the original x; the residual is taken against y because b has been
        // transformed.
        for (int c = m - 1; c >= 0; --c) f = f * x[r] + coef[c];
        if (fitted) fitted[r] = f;
        sum += (y[r] - f) * (y[r] - f);
    }
    std::copy(coef, coef + m, coefficients);
    // Divided by the number of points, not by the degrees of freedom n - m.
    mse = sum / n;
    return ANALYSIS_OK;
}

int Sort(const double* in, int n, bool descending, double* out) {
    if (!in || !out || n < 0) return ANALYSIS_ERR_SIZE;
    // Sorting a copy lets `in` and `out` be the same array. n = 0 succeeds and writes nothing; NaN
    // must not occur, as it has no place in the ordering.
    std::vector<double> v(in, in + n);
    if (descending)
        std::sort(v.begin(), v.end(), std::greater<>());
    else
        std::sort(v.begin(), v.end());
    std::copy(v.begin(), v.end(), out);
    return ANALYSIS_OK;
}

int MaxMin1D(const double* x, int n, double& max, int& maxIndex, double& min, int& minIndex) {
    if (!x || n <= 0) return ANALYSIS_ERR_SIZE;
    maxIndex = minIndex = 0;
    max = min = x[0];
    for (int i = 1; i < n; ++i) {
        // Strict comparisons keep the first index among equal values: {2, 5, 5} gives maxIndex 1.
        if (x[i] > max) {
            max = x[i];
            maxIndex = i;
        }
        if (x[i] < min) {
            min = x[i];
            minIndex = i;
        }
    }
    return ANALYSIS_OK;
}

int InvMatrix2x2(const double in[4], double out[4]) {
    double det = in[0] * in[3] - in[1] * in[2];
    double scale = std::max({std::fabs(in[0]), std::fabs(in[1]), std::fabs(in[2]), std::fabs(in[3])});
    // The determinant grows with the square of the entries, hence scale * scale: multiplying the
    // whole matrix by a constant does not change the verdict.
    if (!std::isfinite(det) || det == 0.0 || std::fabs(det) <= 1e-15 * scale * scale) return ANALYSIS_ERR_SINGULAR;
    // The local array allows `in` and `out` to be the same matrix.
    double r[4] = {in[3] / det, -in[1] / det, -in[2] / det, in[0] / det};
    std::copy(r, r + 4, out);
    return ANALYSIS_OK;
}

// Smith's division: no overflow for large components.
std::complex<double> CxDiv(std::complex<double> a, std::complex<double> b) {
    double c = b.real(), d = b.imag();
    if (c == 0.0 && d == 0.0) {
        double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    if (std::fabs(c) >= std::fabs(d)) {
        double r = d / c, den = c + d * r;
        return {(a.real() + a.imag() * r) / den, (a.imag() - a.real() * r) / den};
    }
    // Dividing by the larger component keeps |r| at most 1, so c*c + d*d is never formed.
    // (1+2i)/(3+4i) comes here: r = 0.75, den = 6.25, result 0.44+0.08i.
    double r = c / d, den = c * r + d;
    return {(a.real() * r + a.imag()) / den, (a.imag() * r - a.real()) / den};
}

void ToPolar(double re, double im, double& magnitude, double& phase) {
    magnitude = std::hypot(re, im);
    phase = std::atan2(im, re);
}

double Erfc(double x) { return std::erfc(x); }

double NotANumber() { return std::numeric_limits<double>::quiet_NaN(); }

bool IsNotANumber(double x) { return std::isnan(x); }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long RoundRealToNearestInteger(double x) { return std::lround(x); }

}  // namespace ui
