// The search of a curve fit on a closed-form device: an ideal diode under light with a series
// resistance, J = J0(K1) (exp(V/kT) - 1) - Jph, where J0 grows linearly with a recombination
// coefficient K1 as the saturation current of a recombination-limited diode does. The "measured"
// curve is the same diode at K1 = 1e-10 cm^3/s and Rs = 1 Ohm cm^2, rounded as a measurement file
// holds it. The test drives the generator and the checks as a run does, with the chi-square of the
// script math as the distance; no device calculation is involved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fitting/curve_fitter.h"
#include "fitting/search.h"
#include "model/curve_fitter.h"
#include "script/math_routines.h"

namespace {

constexpr double kThermalVoltage = 0.0259;   // V
constexpr double kPhotocurrent = 32.04;      // mA/cm^2
constexpr double kJ0AtTrueK1 = 1.54733e-10;  // mA/cm^2 at K1 = 1e-10 cm^3/s
constexpr double kTrueK1 = 1e-10;
constexpr double kTrueRs = 1.0;

struct Curve {
    std::vector<double> v, j;
};

// 46 points from -0.2 to 0.7 V at the junction; the terminal voltage adds the drop over Rs (Ohm
// cm^2) of the current density (converted from mA/cm^2 to A/cm^2); sorted by terminal voltage.
Curve Diode(double K1, double Rs, double photocurrent = kPhotocurrent) {
    const double J0 = 0.5 * kJ0AtTrueK1 * (1.0 + K1 / kTrueK1);
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < 46; ++k) {
        const double V = -0.2 + k * 0.9 / 45.0;
        const double J = J0 * (std::exp(V / kThermalVoltage) - 1.0) - photocurrent;
        points.emplace_back(V + J * 1e-3 * Rs, J);
    }
    std::sort(points.begin(), points.end());
    Curve c;
    for (const auto& [v, j] : points) {
        c.v.push_back(v);
        c.j.push_back(j);
    }
    return c;
}

// As a measurement file holds it: voltages to 6 decimals, currents to 8 significant digits.
Curve Measured(double photocurrent = kPhotocurrent) {
    Curve c = Diode(kTrueK1, kTrueRs, photocurrent);
    for (double& v : c.v) v = std::round(v * 1e6) / 1e6;
    for (double& j : c.j) {
        char text[40];
        std::snprintf(text, sizeof text, "%.7e", j);
        j = std::strtod(text, nullptr);
    }
    return c;
}

double ChiSquare(const Curve& measured, const Curve& simulated) {
    return Chi_square(measured.v.data(), measured.j.data(), static_cast<int>(measured.v.size()), simulated.v.data(),
                      simulated.j.data(), static_cast<int>(simulated.v.size()));
}

bool Stopped(int state) { return state == 2 || state == 3 || state == 4; }
bool Checked(int state) {
    return !(state == -1 || state == 1 || state == 2 || state == 3 || state == 4 || state == 5 || state == 20);
}

// A fit of K1 (logarithmic, row 0) and Rs (linear, row 1), or of Rs alone at the true K1.
class FitSearch : public ::testing::Test {
protected:
    void SetUpFit(bool both, double K1, double Rs) {
        cf_ = CurveFitter{};
        InitialiseCurveFitterRecord(cf_);
        both_ = both;
        cf_.nparameters = both ? 2 : 1;
        int row = 0;
        if (both) {
            cf_.minimum[0] = 1e-11;
            cf_.maximum[0] = 1e-9;
            cf_.logarithmic[0] = 1;
            row = 1;
        }
        cf_.minimum[static_cast<std::size_t>(row)] = 0.0;
        cf_.maximum[static_cast<std::size_t>(row)] = 4.0;
        cf_.nindependent = cf_.nparameters;
        for (int p = 0; p < cf_.nparameters; ++p) cf_.independent[static_cast<std::size_t>(p)] = p;
        cf_.maxstepsize = 0.1;
        cf_.chisqstop = 1e-7;
        cf_.stepstop = 1e-10;
        cf_.maxsteps = 60;
        std::array<double, MAX_NUM_FITPARAMETERS> start{};
        if (both) {
            start[0] = K1;
            start[1] = Rs;
        } else {
            start[0] = Rs;
        }
        ResetCurveFitHistories(cf_, start);
        std::string message;
        ASSERT_EQ(0, CheckCurveFitSetup(cf_, message)) << message;
    }
    double K1At(int i) const { return both_ ? cf_.running.parameter[0][static_cast<std::size_t>(i)] : kTrueK1; }
    double RsAt(int i) const { return cf_.running.parameter[both_ ? 1 : 0][static_cast<std::size_t>(i)]; }

    // The trials of a run, as the run makes them: generate, measure the step, run, check.
    void Run() {
        const Curve measured = Measured();
        CurveFitSearch s = StartCurveFitSearch(cf_.nindependent);
        CurveFitRunState& r = cf_.running;
        int state = 1;
        for (int i = 0; i < cf_.maxsteps && !Stopped(state); ++i) {
            r.iteration = i;
            state = NewCurveFittingParameterSet(cf_, cf_.nparameters, cf_.nindependent, i, s.kind, s.simplex, state,
                                                s.shrinkcounter);
            if (Stopped(state)) {
                r.iteration = i - 1;
                break;
            }
            r.stepsize = MaxRelativeParameterChange(cf_, i);
            for (int p = 0; i >= 1 && p < cf_.nparameters; ++p) {
                const auto& h = r.parameter[static_cast<std::size_t>(p)];
                const double d = std::fabs(h[static_cast<std::size_t>(i)] - h[static_cast<std::size_t>(i - 1)]);
                if (d > r.stepsize) r.stepsize = d;
            }
            r.ChiSqTotal[static_cast<std::size_t>(i)] = ChiSquare(measured, Diode(K1At(i), RsAt(i)));
            r.lastcomplete = i;
            if (Checked(state))
                state = CF_AlgorithmChecks(cf_, cf_.nparameters, cf_.nindependent, i, s.kind, s.simplex, state,
                                           s.reflectedtotal, s.reflectediteration, s.shrinkcounter);
        }
        finalState_ = state;
    }
    // The first trial at which both parameters lie within 1 % of the true values.
    int FirstWithinOnePercent() const {
        for (int i = 0; i <= cf_.running.iteration; ++i)
            if (std::fabs(K1At(i) / kTrueK1 - 1.0) < 0.01 && std::fabs(RsAt(i) / kTrueRs - 1.0) < 0.01) return i;
        return -1;
    }

    CurveFitter cf_;
    bool both_ = true;
    int finalState_ = 0;
};

::testing::AssertionResult Near(double expected, double actual, double relative) {
    if (std::fabs(actual - expected) <= relative * std::fabs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by more than " << relative
                                         << " relative";
}

TEST_F(FitSearch, SimplexOnTwoParametersFindsTheDiode) {
    SetUpFit(true, 1.3e-10, 0.7);
    Run();
    // The start, one step in each coordinate, then the reflection of the worst through the others.
    const double trials[4][3] = {{1.3e-10, 0.7, 5.017837e-4},
                                 {2.060361e-10, 0.7, 2.192727e-2},
                                 {1.3e-10, 1.1, 2.888608e-4},
                                 {8.202445e-11, 1.1, 5.541999e-5}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(trials[i][0], K1At(i), 1e-6));
        EXPECT_TRUE(Near(trials[i][1], RsAt(i), 1e-9));
        EXPECT_TRUE(Near(trials[i][2], cf_.running.ChiSqTotal[static_cast<std::size_t>(i)], 1e-6));
    }
    // The reflection lies where the worst vertex mirrors through the midpoint of the others.
    EXPECT_NEAR(2.0 * NormaliseCFParameter(cf_, 0, K1At(0)) - NormaliseCFParameter(cf_, 0, K1At(1)),
                NormaliseCFParameter(cf_, 0, K1At(3)), 1e-12);
    // Trial 1 lies a tenth of the logarithmic range above the start.
    EXPECT_TRUE(Near(1.3e-10 * std::pow(100.0, 0.1), K1At(1), 1e-9));
    EXPECT_EQ(3, finalState_);
    EXPECT_EQ(23, cf_.running.iteration);
    EXPECT_LE(cf_.running.ChiSqTotal[23], cf_.chisqstop);
    EXPECT_TRUE(Near(1.001501e-10, K1At(23), 1e-6));
    EXPECT_TRUE(Near(0.997690, RsAt(23), 1e-6));
    EXPECT_TRUE(Near(1.318e-8, cf_.running.ChiSqTotal[23], 1e-3));
}

TEST_F(FitSearch, SimplexFromTheOtherSide) {
    SetUpFit(true, 0.7e-10, 1.3);
    Run();
    EXPECT_EQ(3, finalState_);
    EXPECT_EQ(37, cf_.running.iteration);
    EXPECT_EQ(28, FirstWithinOnePercent());
    EXPECT_NEAR(-0.0057, K1At(37) / kTrueK1 - 1.0, 0.0005);
    EXPECT_NEAR(0.0007, RsAt(37) / kTrueRs - 1.0, 0.0005);
}

TEST_F(FitSearch, LineSearchOnTheSeriesResistance) {
    SetUpFit(false, kTrueK1, 0.7);
    Run();
    // Start, one tenth of the range up, then (the first step was worse) the golden ratio of that step
    // the other way: all three follow from the constants of the search.
    const double start = 0.7 / 4.0, up = start + 0.1, third = start - 1.61803399 * (up - start);
    EXPECT_TRUE(Near(0.7, RsAt(0), 1e-12));
    EXPECT_TRUE(Near(4.0 * up, RsAt(1), 1e-9));
    EXPECT_TRUE(Near(4.0 * third, RsAt(2), 1e-9));
    const double trials[] = {0.7, 1.1, 0.052786, 0.452786, 0.852786, 0.947214, 1.005573, 1.041641};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(trials[i], RsAt(i), 6e-7) << "trial " << i;
    EXPECT_EQ(3, finalState_);
    EXPECT_EQ(11, cf_.running.iteration);
    EXPECT_EQ(6, FirstWithinOnePercent());
    EXPECT_TRUE(Near(0.997058, RsAt(11), 1e-6));
}

}  // namespace
