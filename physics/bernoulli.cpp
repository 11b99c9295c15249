#include "physics/bernoulli.h"

#include <algorithm>
#include <cmath>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"

namespace {

// Break points of B(x). The two inner ones are where the series 1 - x/2 and x / (exp(x) - 1)
// meet to the last digits; the outer ones where the exponential no longer shows in a double.
constexpr double kBernLeftCut = -37.4295;
constexpr double kBernSeriesLow = -6.67569999502574e-10;
constexpr double kBernSeriesHigh = 2.5999200004478915e-06;
constexpr double kBernTail = 37.4295;
constexpr double kBernZero = 46.7449;

// Break points of dB/dx.
constexpr double kDerivMinusOne = -41.1467;
constexpr double kDerivLeftTail = -37.4295;
constexpr double kDerivSeriesLow = -0.00080011;
constexpr double kDerivSeriesHigh = 9e-05;
constexpr double kDerivTail = 37.4295;
constexpr double kDerivZero = 52.2919;

}  // namespace

double Bern(double x) {
    if (x <= kBernLeftCut) return -x;
    if (x < kBernSeriesLow) return x / std::expm1(x);
    if (x <= kBernSeriesHigh) return 1.0 - x / 2.0;
    if (x < kBernTail) return x / std::expm1(x);  // x exp(-x) / (1 - exp(-x)), without its cancellation
    if (x < kBernZero) return x * std::exp(-x);
    if (x >= kBernZero) return 0.0;
    return x;  // not a number
}

double Bern_deriv(double x) {
    // dB/dx = ((e - 1) - x e) / (e - 1)^2 with e = exp(x). Within an argument of 1 of zero the
    // numerator cancels; there it is written with m = e - 1 from expm1, which keeps the
    // cancellation down to the rounding of the argument. Further out the plain forms are exact
    // to rounding. One exponential per call either way.
    if (x <= kDerivMinusOne) return -1.0;
    if (x <= kDerivLeftTail) {
        const double e = std::exp(x);  // the denominator is 1 to double precision
        return (e - 1.0) - x * e;
    }
    if (x < -1.0) {
        const double e = std::exp(x);
        return ((e - 1.0) - x * e) / ((1.0 - e) * (1.0 - e));
    }
    if (x < kDerivSeriesLow) {
        const double m = std::expm1(x);
        return ((m - x) - x * m) / (m * m);
    }
    if (x <= kDerivSeriesHigh) return x / 6.0 - 0.5;
    if (x < 1.0) {
        // With e = exp(-x): (e - e^2 - x e) / (1 - e)^2 = -e (m + x) / m^2, m = e - 1.
        const double m = std::expm1(-x);
        return -(1.0 + m) * (m + x) / (m * m);
    }
    if (x < kDerivTail) {
        const double e = std::exp(-x);
        return (e - e * e - x * e) / ((1.0 - e) * (1.0 - e));
    }
    if (x < kDerivZero) {
        const double e = std::exp(-x);
        return e - x * e - e * e;
    }
    if (x >= kDerivZero) return 0.0;
    return x;  // not a number
}

int sign(double x) {
    if (x > 0.0) return 1;
    if (x < 0.0) return -1;
    return 0;
}

void update_psivar(CalculationVariables& cv) {
    const int N = std::clamp(cv.mesh.N, 0, MAX_NUM_MESHPOINTS);
    const CalculationParameters* calc = cv.calcParas;
    const auto thetaN = [calc](int k) { return calc != nullptr ? calc->Ecshift_x[k] : 0.0; };
    const auto thetaP = [calc](int k) { return calc != nullptr ? calc->Evshift_x[k] : 0.0; };

    cv.exp_psi[0] = std::exp(cv.psi[0]);
    cv.exp_min_psi[0] = std::exp(-cv.psi[0]);
    cv.Bern_n_plus[0] = 0.0;
    cv.Bern_n_min[0] = 0.0;
    cv.Bern_p_plus[0] = 0.0;
    cv.Bern_p_min[0] = 0.0;
    cv.Bern_deriv_n_plus[0] = 0.0;
    cv.Bern_deriv_n_min[0] = 0.0;
    cv.Bern_deriv_p_plus[0] = 0.0;
    cv.Bern_deriv_p_min[0] = 0.0;

    for (int i = 1; i < N; ++i) {
        cv.exp_psi[i] = std::exp(cv.psi[i]);
        cv.exp_min_psi[i] = std::exp(-cv.psi[i]);
        const double n_here = cv.psi[i] + thetaN(i);
        const double n_left = cv.psi[i - 1] + thetaN(i - 1);
        const double p_here = cv.psi[i] + thetaP(i);
        const double p_left = cv.psi[i - 1] + thetaP(i - 1);
        const double dn = n_here - n_left;
        const double dn_rev = n_left - n_here;
        const double dp = p_here - p_left;
        const double dp_rev = p_left - p_here;
        cv.Bern_n_plus[i] = Bern(dn);
        cv.Bern_p_plus[i] = Bern(dp);
        cv.Bern_n_min[i] = Bern(dn_rev);
        cv.Bern_p_min[i] = Bern(dp_rev);
        cv.Bern_deriv_n_plus[i] = Bern_deriv(dn);
        cv.Bern_deriv_p_plus[i] = Bern_deriv(dp);
        cv.Bern_deriv_n_min[i] = Bern_deriv(dn_rev);
        cv.Bern_deriv_p_min[i] = Bern_deriv(dp_rev);
    }
}
