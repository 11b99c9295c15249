// The grading laws. A profile is evaluated at a run of abscissae; the end values and the
// evaluation interval come from its dependence, the shape from its law.
#include "grading/laws.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "grading/grading_file.h"
#include "model/error_log.h"
#include "model/interpolation.h"
#include "model/quad_lanes.h"
#include "model/vector_clones.h"
#include "ui/analysis.h"

namespace {

constexpr double kSqrtPi = 1.7724538509055160273;

// Whether the profile's ends are set from the first and last value after a law.
enum class Ends { Never, OnRequest, Always };

double sinhOf(double u) { return (std::exp(u) - std::exp(-u)) / 2.0; }

double clampTo(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// y[i] = value for i < n, four at a time.
VELDO_VECTOR_CLONES void fill(double y[], int n, double value) {
    int i = 0;
    const Quad v4 = Broadcast(value);
    for (; i + 4 <= n; i += 4) Store4(y + i, v4);
    for (; i < n; ++i) y[i] = value;
}

void reportBadProfile(const std::string& text) {
    VELDOErrorMessage("Error whilst evaluating a grading profile", text.c_str());
}

// Law 3: linear in the logarithm of the value, with the end values guarded against zero and
// negative numbers and against a ratio beyond 1e10.
void logarithmicLaw(double vA, double vB, double x0, double x1, double L, const double x[], double y[], int n) {
    // The zero guard comes first so that the ratio guard below has positive numbers to work with.
    // With vA = 0 and vB = 1e5, vA becomes 1e-10 and is then lifted to 1e-10 * 1e5 = 1e-5, which
    // is also the value written at the A end.
    if (vA <= 0.0) vA = 1e-10;
    if (vB <= 0.0) vB = 1e-10;
    if (vA < 1e-10 * vB) vA = 1e-10 * vB;
    if (vB < 1e-10 * vA) vB = 1e-10 * vA;
    for (int i = 0; i < n; ++i) {
        const double fA = (x1 - x[i]) / L;
        const double fB = (x[i] - x0) / L;
        if (fA == 0.0)
            y[i] = vB;
        else if (fB == 0.0)
            y[i] = vA;
        else
            y[i] = std::pow(vA, fA) * std::pow(vB, fB);
    }
}

// Law 4: decay from each end towards the background c, with the lengths lA and lB.
void exponentialLaw(const Profile& par, double vA, double vB, double x0, double x1, double L, const double x[],
                    double y[], int n) {
    const double c = par.par3;
    // The floor of 0.001 keeps a zero or negative length out of the divisions below.
    const double lA = std::max(par.par4, 0.001);
    const double lB = std::max(par.par5, 0.001);
    // The cap at 80 keeps the exponentials finite. A capped sinh is not used as a divisor, because
    // the loop switches to the plain exponential from that same ratio on.
    const double sA = sinhOf(std::min(L / lA, 80.0));
    const double sB = sinhOf(std::min(L / lB, 80.0));
    for (int i = 0; i < n; ++i) {
        double wA;
        // For a layer much longer than lA, sinh((x1 - x) / lA) / sinh(L / lA) tends to exp(-(x -
        // x0) / lA), so the large numbers need not be formed. With L = 1 and lA = 0.01 the ratio
        // is 100, and at 0.05 from the left end wA = exp(-5) = 0.0067.
        if (L / lA >= 80.0) {
            const double u = (x[i] - x0) / lA;
            wA = u <= 80.0 ? std::exp(-u) : 0.0;
        } else {
            wA = sinhOf((x1 - x[i]) / lA) / sA;
        }
        double wB;
        if (L / lB >= 80.0) {
            const double u = (x1 - x[i]) / lB;
            wB = u <= 80.0 ? std::exp(-u) : 0.0;
        } else {
            wB = sinhOf((x[i] - x0) / lB) / sB;
        }
        // At x0 the weights are wA = 1 and wB = 0 (or negligibly small), which gives vA; x1
        // mirrors this. Where both weights have died out the value is the background c.
        y[i] = c + wA * (vA - c) + wB * (vB - c);
    }
}

// Law 9: a quartic (or two half-parabolas) through the extremum (xm, ym).
void parabolic2Law(const Profile& par, double vA, double vB, double x0, double x1, double L, const double x[],
                   double y[], int n) {
    const double xm = par.par3;
    const double ym = par.par4;
    // With the extremum inside the interval, each side gets its own curvature, and both halves
    // meet at ym with zero slope. For the interval 0 to 1, xm = 0.25, ym = 1, vA = 2 and vB = 4,
    // cA = 1 / 0.0625 = 16 and cB = 3 / 0.5625 = 5.33.
    if (x0 <= xm && xm <= x1) {
        // An extremum lying exactly on an end would divide by zero; the curvature of that side is
        // set to 0 and the end takes ym instead of its own end value.
        const double cA = xm == x0 ? 0.0 : (vA - ym) / ((x0 - xm) * (x0 - xm));
        const double cB = xm == x1 ? 0.0 : (vB - ym) / ((x1 - xm) * (x1 - xm));
        for (int i = 0; i < n; ++i) {
            const double d = x[i] - xm;
            y[i] = ym + (x[i] < xm ? cA : cB) * d * d;
        }
        return;
    }
    // With the extremum outside, y = ym + p * u + q * u * u with u = (x - xm)^2, and p and q are
    // solved so that the curve passes through both end values. For the interval 0 to 1, xm = -1,
    // ym = 0, vA = 1 and vB = 4: u0 = 1, u1 = 4, D = 12, p = 1 and q = 0.
    const double u0 = (x0 - xm) * (x0 - xm);
    const double u1 = (x1 - xm) * (x1 - xm);
    // L * (x1 + x0 - 2 xm) equals u1 - u0. It is not zero here, since xm lies outside the interval
    // and both ends are therefore at different distances from it.
    const double D = L * (x1 + x0 - 2.0 * xm) * u0 * u1;
    const double p = (u1 * u1 * (vA - ym) - u0 * u0 * (vB - ym)) / D;
    const double q = (u0 * (vB - ym) - u1 * (vA - ym)) / D;
    for (int i = 0; i < n; ++i) {
        const double u = (x[i] - xm) * (x[i] - xm);
        y[i] = ym + p * u + q * u * u;
    }
}

// Law 14: Gaussian diffusion profile of total dose par3 from one side.
void gaussLaw(const Profile& par, const double x[], double y[], int n) {
    // The size of par4 is the diffusion length and its sign picks the side: negative diffuses from
    // the left, zero or positive from the right.
    const double s = std::max(std::fabs(par.par4), 0.001);
    const double o = std::max(par.par5, 0.001);
    // s * sqrt(pi) / 2 is the area under one half of the Gaussian, from its peak outwards, so N0
    // is the peak value that gives that half the dose par3. The peak lies at depth o.
    const double N0 = par.par3 / (s * kSqrtPi / 2.0);
    const bool fromLeft = par.par4 < 0.0;
    for (int i = 0; i < n; ++i) {
        // Depth is counted from the first or last abscissa passed in, so the run has to span the
        // whole layer for the profile to start at its surface.
        const double depth = fromLeft ? x[i] - x[0] : x[n - 1] - x[i];
        const double u = (depth - o) / s;
        y[i] = u * u < 80.0 ? N0 * std::exp(-u * u) : 0.0;
    }
}

// Law 15: complementary-error-function diffusion profile of surface density par3.
void erfcLaw(const Profile& par, const double x[], double y[], int n) {
    const double s = std::max(std::fabs(par.par4), 0.001);
    const bool fromLeft = par.par4 < 0.0;
    for (int i = 0; i < n; ++i) {
        const double u = (fromLeft ? x[i] - x[0] : x[n - 1] - x[i]) / s;
        // Erfc(0) is 1, so the surface itself gets par3.
        y[i] = u < 80.0 ? par.par3 * ui::Erfc(u) : 0.0;
    }
}

// Law 13: linear in the profile's own table, held constant beyond its ends. A table whose
// abscissae do not rise gives 0 with a message.
void tableLaw(const Profile& par, const double x[], double y[], int n) {
    // The count is limited to what both vectors really hold, so an nf larger than the lists cannot
    // lead to reads past their ends.
    const int nf = std::min({par.nf, static_cast<int>(par.xlist.size()), static_cast<int>(par.ylist.size())});
    if (nf < 1) {
        reportBadProfile("The grading profile has the table law but holds no table.");
        fill(y, n, 0.0);
        return;
    }
    const double* xl = par.xlist.data();
    const double* yl = par.ylist.data();
    for (int i = 0; i < n; ++i) {
        const double xv = x[i] < xl[0] ? xl[0] : x[i] > xl[nf - 1] ? xl[nf - 1] : x[i];
        if (LinearInterpolation(xl, yl, nf, xv, y[i]) == -3) {
            reportBadProfile(
                "The abscissae of the grading profile's table do not rise; the graded values are set to 0.");
            // The whole row is cleared, including the values already interpolated, so that no
            // partly evaluated curve is left behind.
            fill(y, n, 0.0);
            return;
        }
    }
}

}  // namespace

bool IsKnownGradingLaw(int law) { return law >= 0 && law < NUMBER_OF_GRADING_LAWS; }

// Interval and end values are settled first, then the law fills y, and last the profile's ends may
// be updated. x and y must not overlap, because some laws read x[0] or x[n-1] again after y has
// been partly written.
void interpolation(Profile& par, const double x[], double y[], int setends, int n) {
    if (n < 1 || x == nullptr || y == nullptr) return;

    // A uniform profile has its value in pureA; its law is not looked at, and both ends are set
    // even when setends is 0.
    if (par.dependence == DEPENDENCE_UNIFORM) {
        par.left = par.pureA;
        par.right = par.pureA;
        fill(y, n, par.pureA);
        return;
    }

    double x0, x1, vA, vB;
    if (par.dependence == DEPENDENCE_POSITION) {
        x0 = x[0];
        x1 = x[n - 1];
        if (par.law == LAW_UNIFORM_PURE_B) {
            vA = vB = par.right;
        } else if (par.law == LAW_UNIFORM) {
            vA = vB = par.left;
        } else {
            vA = par.left;
            vB = par.right;
        }
    } else {
        // On composition the end values belong to 0 and 1, not to the first and last abscissa. A
        // linear law from pureA = 1 to pureB = 2 over compositions 0.2 to 0.4 runs from 1.2 to
        // 1.4, and with setends 1 these become left and right.
        x0 = 0.0;
        x1 = 1.0;
        vA = par.pureA;
        vB = par.law == LAW_UNIFORM ? par.pureA : par.pureB;
    }
    const double L = x1 - x0;
    // A single position or a layer of no thickness has L = 0, and the laws below divide by L. Any
    // law, the file and table laws included, is then evaluated as uniform at vA.
    const int law = L == 0.0 ? LAW_UNIFORM : par.law;

    Ends ends = Ends::OnRequest;
    switch (law) {
        case LAW_UNIFORM:
        case LAW_UNIFORM_PURE_B:
        case LAW_UNIFORM_Y:
            fill(y, n, vA);
            ends = Ends::Always;
            break;
        case LAW_LINEAR:
        case LAW_ALPHA_INTERPOLATION:
            for (int i = 0; i < n; ++i) y[i] = vA * (x1 - x[i]) / L + vB * (x[i] - x0) / L;
            if (law == LAW_ALPHA_INTERPOLATION) ends = Ends::Never;
            break;
        case LAW_PARABOLIC:
            for (int i = 0; i < n; ++i) {
                const double fA = (x1 - x[i]) / L;
                const double fB = (x[i] - x0) / L;
                // par3 is a bowing that lowers the middle by par3 / 4, and par4 is a floor that
                // also holds at the ends. With vA = 1, vB = 2 and par3 = 0.4, the middle is 1.5 -
                // 0.1 = 1.4 if par4 is below that.
                y[i] = std::max(vA * fA + vB * fB - par.par3 * fA * fB, par.par4);
            }
            break;
        case LAW_LOGARITHMIC: logarithmicLaw(vA, vB, x0, x1, L, x, y, n); break;
        case LAW_EXPONENTIAL: exponentialLaw(par, vA, vB, x0, x1, L, x, y, n); break;
        case LAW_BETA: {
            const double a = clampTo(par.par3, 0.001, 1000.0);
            const double b = clampTo(par.par4, 0.001, 1000.0);
            // The incomplete Beta function runs from 0 to 1 over the layer, so the ends keep vA
            // and vB; a = b = 1 gives the linear law.
            for (int i = 0; i < n; ++i) y[i] = vA + (vB - vA) * IncompleteBeta(a, b, (x[i] - x0) / L);
            break;
        }
        case LAW_EFFECTIVE_MEDIUM:
            // Bruggeman mix of the two end values with the volume fraction fB of B; written on
            // the fractions so that it holds the end values on any interval.
            for (int i = 0; i < n; ++i) {
                const double fA = (x1 - x[i]) / L;
                const double fB = (x[i] - x0) / L;
                // At fB = 0 the root is 2 vA + vB for non-negative end values, which leaves y =
                // vA. For vA = 1, vB = 4 and equal fractions, q = 2.5 and y = (2.5 + 6.18) / 4 =
                // 2.17.
                const double q = (2.0 * vA - vB) * fA + (2.0 * vB - vA) * fB;
                y[i] = (q + std::sqrt(8.0 * vA * vB + q * q)) / 4.0;
            }
            break;
        case LAW_POWER: {
            const double m = clampTo(par.par3, 0.001, 1000.0);
            for (int i = 0; i < n; ++i) {
                const double fA = (x1 - x[i]) / L;
                const double fB = (x[i] - x0) / L;
                // The mix is linear in the m-th root of the value: with m = 2, end values 1 and 9
                // give (0.5 * 1 + 0.5 * 3)^2 = 4 halfway.
                y[i] = std::pow(fA * std::pow(vA, 1.0 / m) + fB * std::pow(vB, 1.0 / m), m);
            }
            break;
        }
        case LAW_PARABOLIC2: parabolic2Law(par, vA, vB, x0, x1, L, x, y, n); break;
        case LAW_FROM_FILE:
            EvaluateGradingFile(par, x, y, n);
            ends = Ends::Never;
            break;
        case LAW_TABLE:
            tableLaw(par, x, y, n);
            ends = Ends::Never;
            break;
        case LAW_DIFFUSION_GAUSS: gaussLaw(par, x, y, n); break;
        case LAW_DIFFUSION_ERFC: erfcLaw(par, x, y, n); break;
        default:
            reportBadProfile("Unknown grading law " + std::to_string(law) + "; the graded values are set to 0.");
            fill(y, n, 0.0);
            // The stored ends are kept, so the zeros written for an unknown law do not overwrite
            // them.
            ends = Ends::Never;
            break;
    }

    if (ends == Ends::Always || (ends == Ends::OnRequest && setends == 1)) {
        par.left = y[0];
        par.right = y[n - 1];
    }
}

double gammaln(double x) {
    static const double cof[6] = {76.18009172947146,  -86.50532032941678,   24.01409824083091,
                                  -1.231739572450155, 0.001208650973866179, -5.395239384953e-6};
    double tmp = x + 5.5;
    tmp -= (x + 0.5) * std::log(tmp);
    double ser = 1.000000000190015;
    for (int j = 0; j < 6; ++j) ser += cof[j] / (x + j + 1);
    // The series yields the Gamma function of x + 1; dividing by x brings it back to x.
    return std::log(2.5066282746310007 * ser / x) - tmp;
}

// Working with logarithms keeps large arguments in range: Gamma(200) overflows a double, while the
// quotient of the Gammas does not.
double Beta_function(double a, double b) { return std::exp(gammaln(a) + gammaln(b) - gammaln(a + b)); }

double betacf(double a, double b, double x) {
    constexpr int maxIterations = 100;
    constexpr double eps = 3e-7;
    constexpr double tiny = 1e-30;
    const double qab = a + b;
    const double qap = a + 1.0;
    const double qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 - qab * x / qap;
    // A denominator near zero is replaced by a tiny number so that the recurrence can go on; the
    // same guard follows each update of c and d.
    if (std::fabs(d) < tiny) d = tiny;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m <= maxIterations; ++m) {
        const int m2 = 2 * m;
        // Each round applies two terms of the fraction, the even one here and the odd one below,
        // and convergence is judged on the factor of the odd one.
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < tiny) d = tiny;
        c = 1.0 + aa / c;
        if (std::fabs(c) < tiny) c = tiny;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) < eps) break;
    }
    return h;
}

double IncompleteBeta(double a, double b, double x) {
    // The ends return early because the logarithms below need x strictly between 0 and 1.
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double bt = std::exp(gammaln(a + b) - gammaln(a) - gammaln(b) + a * std::log(x) + b * std::log(1.0 - x));
    // The fraction converges quickly only below this threshold, 3 / 9 = 0.33 for a = 2 and b = 5.
    // Above it the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used; bt is the same for both forms.
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * betacf(a, b, x) / a;
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}
