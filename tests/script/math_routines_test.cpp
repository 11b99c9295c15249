// The numerical routines of the script math against closed forms and a direct transcription of
// their rules (interpolation, closest index, curve combinations, integral, derivative, deviation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "script/math_routines.h"

namespace {

using Vec = std::vector<double>;

// The tables pass the abscissae first, but the routines take ordinates, x, abscissae and count in
// that order. The count comes from X alone, so Y must hold at least as many values.
double Interpolate(double (*f)(const double*, double, const double*, int), const Vec& Y, double x, const Vec& X) {
    return f(Y.data(), x, X.data(), static_cast<int>(X.size()));
}

struct InterpolationCase {
    const char* name;
    double (*f)(const double*, double, const double*, int);
    Vec X, Y;
    double x;
    double expected;
};

// The expected values fix the rule of each flavour. Outside the table the linear flavour returns
// the nearest end ordinate, whether the abscissae rise or fall. Linlog is linear in log x, so
// 31.6227766, half a decade past 10, gives 1.5; between -1 and 1, where no logarithm can span the
// interval, 0.5 must give 1 and not the linear 1.5. Loglin takes the geometric mean halfway, so 1
// and 100 give 10, and a zero or negative ordinate at either side gives 0.
TEST(MathInterpolation, EdgeCasesOfEachFlavour) {
    const InterpolationCase cases[] = {
        {"linear inside", MathInterpolate, {1, 2, 3}, {10, 20, 30}, 2.5, 25},
        {"linear below", MathInterpolate, {1, 2, 3}, {10, 20, 30}, 0, 10},
        {"linear above", MathInterpolate, {1, 2, 3}, {10, 20, 30}, 4, 30},
        {"linear downward inside", MathInterpolate, {3, 2, 1}, {30, 20, 10}, 2.5, 25},
        {"linear downward below", MathInterpolate, {3, 2, 1}, {30, 20, 10}, 0, 10},
        {"linear downward above", MathInterpolate, {3, 2, 1}, {30, 20, 10}, 4, 30},
        {"linear at a point", MathInterpolate, {1, 2, 3}, {10, 20, 30}, 2, 20},
        {"linlog half a decade", MathInterpolate_linlog, {1, 10, 100}, {0, 1, 2}, 31.6227766, 1.5},
        {"linlog across zero", MathInterpolate_linlog, {-1, 1}, {0, 2}, 0.5, 1},
        {"linlog on the negative side", MathInterpolate_linlog, {-100, -10, -1}, {2, 1, 0}, -31.6227766, 1.5},
        {"linlog at the lower end", MathInterpolate_linlog, {1, 10, 100}, {0, 1, 2}, 1, 0},
        {"loglin inside", MathInterpolate_loglin, {0, 1}, {1, 100}, 0.5, 10},
        {"loglin zero ordinate at the left", MathInterpolate_loglin, {0, 1, 2}, {0, 1, 10}, 0.5, 0},
        {"loglin negative ordinate at the right", MathInterpolate_loglin, {0, 1, 2}, {1, -1, 10}, 0.5, 0},
        {"loglog of x squared", MathInterpolate_loglog, {1, 10, 100}, {1, 100, 10000}, 31.6227766, 1000},
        {"loglog with x <= 0 inside", MathInterpolate_loglog, {-1, 1, 10}, {5, 1, 100}, 0, 5},
        {"loglog with a zero ordinate", MathInterpolate_loglog, {1, 10, 100}, {1, 0, 10000}, 31.6227766, 0},
    };
    for (const InterpolationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is absolute for small results and relative for large ones. The loglog case
        // needs this: its rounded x of 31.6227766 squares to about 1e-7 below 1000, inside the
        // allowed 1e-6 but outside a flat 1e-9.
        EXPECT_NEAR(c.expected, Interpolate(c.f, c.Y, c.x, c.X), 1e-9 * std::max(1.0, std::fabs(c.expected)));
    }
}

TEST(MathInterpolation, EmptyTableIsNotANumber) {
    // One real value serves as both arrays, so the pointers are valid and only the count of zero
    // marks the table as empty.
    const double one = 1.0;
    EXPECT_TRUE(std::isnan(MathInterpolate(&one, 1.0, &one, 0)));
    EXPECT_TRUE(std::isnan(MathInterpolate_loglog(&one, 1.0, &one, 0)));
}

// 2.5 lies equally far from 2 and 3 and must give index 1, while 9.0 beyond the end gives the last
// index, 3. An empty table and a NaN both give 0, so a caller cannot tell these from a real match
// at the first point.
TEST(MathClosestIndex, TiesGoToTheLowerIndex) {
    const Vec T = {1, 2, 3, 4};
    EXPECT_EQ(1, MathClosestIndex(2.5, T.data(), 4));
    EXPECT_EQ(3, MathClosestIndex(9.0, T.data(), 4));
    EXPECT_EQ(0, MathClosestIndex(2.5, T.data(), 0));
    EXPECT_EQ(0, MathClosestIndex(NAN, T.data(), 4));
}

TEST(MathCombination, ParallelWeights) {
    // Two flat curves J1 = 1 and J2 = 10 on the same voltages: the sum shows the weights used.
    const Vec V = {0, 1}, J1 = {1, 1}, J2 = {10, 10};
    struct Case {
        double w1, w2, used1, used2;
    };
    // A positive weight is used as given, and 0.5 with 0.25 is not scaled up to a sum of 1. A
    // weight of zero or less becomes one minus the other where that leaves a positive share, as 0
    // with 0.3 becomes 0.7; otherwise it becomes 1, as for 0 with 2 or for two negative weights.
    for (const Case& c : {Case{0, 0.3, 0.7, 0.3}, Case{0, 2, 1, 2}, Case{-1, -1, 1, 1}, Case{0.4, 0, 0.4, 0.6},
                          Case{3, -2, 3, 1}, Case{0.5, 0.25, 0.5, 0.25}}) {
        SCOPED_TRACE(testing::Message() << c.w1 << " " << c.w2);
        Vec v(3), j(3);
        MathParallel(v.data(), j.data(), 3, V.data(), J1.data(), 2, V.data(), J2.data(), 2, c.w1, c.w2);
        // Because the currents are flat at 1 and 10, the sum reveals both weights: 0.7 and 0.3
        // give 3.7. Three output points over 0..1 put index 1 at 0.5 V.
        EXPECT_DOUBLE_EQ(c.used1 * 1 + c.used2 * 10, j[1]);
        EXPECT_EQ(0.5, v[1]);
    }
}

TEST(MathCombination, SeriesSpacesTheCommonCurrentRange) {
    // Two straight curves V = J / 10 and V = J / 5 whose currents span -10..5 and -8..20.
    const Vec J1 = {-10, 5}, V1 = {-1, 0.5}, J2 = {-8, 20}, V2 = {-1.6, 4};
    // The currents overlap from -8 to 5, a span of 13, so 14 points fall exactly one unit apart.
    // At equal current the voltages add, giving V = 0.3 J.
    Vec v(14), j(14);
    MathSeries(v.data(), j.data(), 14, V1.data(), J1.data(), 2, V2.data(), J2.data(), 2);
    // The ends are compared exactly, so they must be the range limits themselves and not the
    // result of accumulated steps; the points between may carry rounding.
    EXPECT_EQ(-8.0, j.front());
    EXPECT_EQ(5.0, j.back());
    for (int i = 0; i < 14; ++i) {
        EXPECT_NEAR(-8.0 + i, j[i], 1e-12);
        EXPECT_NEAR(j[i] * (0.1 + 0.2), v[i], 1e-12);
    }
}

TEST(MathCombination, OnePointLiesAtTheLowEndAndNoneLeavesTheOutputs) {
    const Vec J1 = {-10, 5}, V1 = {-1, 0.5};
    // The 7s are markers that show which elements a call leaves alone.
    Vec v = {7, 7}, j = {7, 7};
    MathSeries(v.data(), j.data(), 1, V1.data(), J1.data(), 2, V1.data(), J1.data(), 2);
    EXPECT_EQ(-10.0, j[0]);
    EXPECT_EQ(-2.0, v[0]);
    // A request for one point must not write past element 0.
    EXPECT_EQ(7.0, v[1]);
    MathParallel(v.data(), j.data(), 1, V1.data(), J1.data(), 2, V1.data(), J1.data(), 2, 1, 1);
    EXPECT_EQ(-1.0, v[0]);
    EXPECT_EQ(-20.0, j[0]);
    // With zero points nothing is written, so v[0] must still hold the -1 left by the parallel
    // call before it.
    MathSeries(v.data(), j.data(), 0, V1.data(), J1.data(), 2, V1.data(), J1.data(), 2);
    EXPECT_EQ(-1.0, v[0]);
}

TEST(MathCombination, OutputMayBeAnInput) {
    Vec V = {0, 1, 2}, J = {0, 10, 20};
    // The same two arrays are both input curves and both outputs. The result must be as if the
    // inputs were read before being overwritten: at current 20 the voltage is 2 + 2 = 4.
    MathSeries(V.data(), J.data(), 3, V.data(), J.data(), 3, V.data(), J.data(), 3);
    EXPECT_EQ((Vec{0, 2, 4}), V);
    EXPECT_EQ((Vec{0, 10, 20}), J);
}

TEST(MathIntegral, ExactForAParabolaOnAnUnevenGrid) {
    const Vec X = {0, 1, 3, 4}, Y = {0, 1, 9, 16};
    Vec I(4);
    // The integral is cumulative from the first point, so I[0] is 0 and the others are x cubed
    // over 3: 9 at x = 3.
    MathIntegrate(I.data(), X.data(), Y.data(), 4);
    const Vec exact = {0, 1.0 / 3, 9, 64.0 / 3};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(exact[i], I[i], 1e-12);
    // Two points cannot fix a parabola, so the same interval that gave 1/3 above now gives (0 + 1)
    // / 2.
    MathIntegrate(I.data(), X.data(), Y.data(), 2);
    EXPECT_EQ(0.5, I[1]);  // the trapezoid
}

TEST(MathIntegral, QuadraticPiecesOfTheExponential) {
    const Vec X = {0, 0.1, 0.3, 0.6, 1.0};
    Vec Y, I(5);
    for (double x : X) Y.push_back(std::exp(x));
    MathIntegrate(I.data(), X.data(), Y.data(), 5);
    // These values pin the piecewise rule, not the exact integral: at 0.1 the exact one is
    // 0.105170918. A different quadratic scheme could be as accurate and still fail here.
    const Vec expected = {0, 0.105163140, 0.349816809, 0.821893647, 1.719822038};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(expected[i], I[i], 1e-9) << i;
    // Close to, but not exactly, the exact integral e - 1.
    EXPECT_NEAR(std::exp(1.0) - 1.0, I[4], 2e-3);
}

TEST(MathDerivative, ParabolaExponentialAndDuplicateAbscissae) {
    // Sized for the longest table and reused; after the shorter calls only the first three
    // elements are checked.
    Vec D(5);
    const Vec X = {0, 1, 3}, Y = {0, 1, 9};
    MathDifferentiate(D.data(), X.data(), Y.data(), 3);
    // The derivative 2x must come out at both end points too, not only in the middle.
    EXPECT_NEAR(0, D[0], 1e-12);
    EXPECT_NEAR(2, D[1], 1e-12);
    EXPECT_NEAR(6, D[2], 1e-12);
    const Vec Xe = {0, 0.1, 0.3, 0.6, 1.0};
    Vec Ye;
    for (double x : Xe) Ye.push_back(std::exp(x));
    MathDifferentiate(D.data(), Xe.data(), Ye.data(), 5);
    const Vec expected = {0.994465759, 1.108952603, 1.363743659, 1.859717516, 2.621097624};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(expected[i], D[i], 1e-9) << i;
    // Two points share abscissa 0, where a plain difference quotient would divide by zero. All
    // three results must equal the slope from the second point to the third, (3 - 2) / (1 - 0) =
    // 1.
    const Vec Xd = {0, 0, 1}, Yd = {1, 2, 3};
    MathDifferentiate(D.data(), Xd.data(), Yd.data(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1.0, D[i]) << i;
}

TEST(MathDeviation, ItselfHalfRangeAndLogarithmicPairing) {
    const Vec X = {0, 1, 2, 3}, Y = {1, 2, 3, 4};
    EXPECT_EQ(0.0, Chi_square(X.data(), Y.data(), 4, X.data(), Y.data(), 4));
    // The calculated curve covers 2..3 and is 1 higher: only the measured points 2 and 3 count.
    const Vec Xc = {2, 3}, Yc = {4, 5};
    EXPECT_DOUBLE_EQ(2.0 / (9 + 16), Chi_square(X.data(), Y.data(), 4, Xc.data(), Yc.data(), 2));
    // Measured {-1, 2, 3}: log 2 at 1 and log 3 at 2 against a calculated curve e^x.
    const Vec Xm = {0, 1, 2}, Ym = {-1, 2, 3}, Xl = {0, 1, 2, 3};
    Vec Yl;
    for (double x : Xl) Yl.push_back(std::exp(x));
    const double l2 = std::log(2.0), l3 = std::log(3.0);
    // The logarithm of e^x is x, so the calculated values are 1 and 2, and the deviation is about
    // 0.537.
    const double expected = ((l2 - 1) * (l2 - 1) + (l3 - 2) * (l3 - 2)) / (l2 * l2 + l3 * l3);
    EXPECT_NEAR(expected, Chi_square_log(Xm.data(), Ym.data(), 3, Xl.data(), Yl.data(), 4), 1e-12);
}

// The deviation is divided by the sum of the squared measured values. No shared points or all
// zeros on both sides give NaN, and zeros measured against a nonzero curve must also give a
// non-finite result, so callers have to test for it.
TEST(MathDeviation, NothingInCommonOrAllZeroIsNoNumber) {
    const Vec X = {0, 1}, Y = {1, 2}, Xc = {5, 6}, Zero = {0, 0};
    EXPECT_TRUE(std::isnan(Chi_square(X.data(), Y.data(), 2, Xc.data(), Y.data(), 2)));
    EXPECT_TRUE(std::isnan(Chi_square(X.data(), Zero.data(), 2, X.data(), Zero.data(), 2)));
    EXPECT_FALSE(std::isfinite(Chi_square(X.data(), Zero.data(), 2, X.data(), Y.data(), 2)));
}

// The deviation against calculated curves of every shape: rising (found by bisection), falling,
// turning and with repeated abscissae, measured points on, between and beyond the calculated ones,
// against the sum of the squared differences taken point by point with the table's interpolation.
TEST(MathDeviation, EveryShapeOfCalculatedCurve) {
    // Each calculated curve spans 0 to 0.9, so -0.3, 1.0 and 1.2 drop out and five measured points
    // count.
    const Vec Xm = {-0.3, 0.0, 0.1, 0.25, 0.5, 0.7, 1.0, 1.2}, Ym = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        const char* name;
        Vec Xc, Yc;
    } cases[] = {
        {"rising", {0.0, 0.1, 0.2, 0.4, 0.7, 0.9}, {2.5, 3.5, 3.0, 4.5, 6.5, 7.0}},
        {"falling", {0.9, 0.7, 0.4, 0.2, 0.1, 0.0}, {7.0, 6.5, 4.5, 3.0, 3.5, 2.5}},
        {"turning", {0.0, 0.5, 0.3, 0.9}, {1.0, 2.0, 4.0, 3.0}},
        {"repeated", {0.0, 0.1, 0.1, 0.9}, {1.0, 2.0, 5.0, 3.0}},
    };
    for (const auto& c : cases) {
        const int nc = static_cast<int>(c.Xc.size());
        // The falling and turning curves do not have their limits at the first and last element,
        // so the range is searched for.
        const double lo = *std::min_element(c.Xc.begin(), c.Xc.end());
        const double hi = *std::max_element(c.Xc.begin(), c.Xc.end());
        double S = 0.0, Q = 0.0;
        for (std::size_t k = 0; k < Xm.size(); ++k) {
            if (Xm[k] < lo || Xm[k] > hi) continue;
            const double d = Ym[k] - MathInterpolate(c.Yc.data(), Xm[k], c.Xc.data(), nc);
            S += d * d;
            Q += Ym[k] * Ym[k];
        }
        // Exact equality means Chi_square must interpolate and add up just as this loop does; a
        // reordered sum could differ in the last bits.
        EXPECT_EQ(S / Q, Chi_square(Xm.data(), Ym.data(), 8, c.Xc.data(), c.Yc.data(), nc)) << c.name;
    }
    // By hand for the rising curve: at 0.25 the calculated 3.0 + 0.25 x 1.5, at 0.5 4.5 + 2 / 3.
    const double rising =
        (0.5 * 0.5 + 0.5 * 0.5 + 0.625 * 0.625 + (5.0 - 4.5 - 2.0 / 3.0) * (5.0 - 4.5 - 2.0 / 3.0) + 0.5 * 0.5) /
        (4.0 + 9.0 + 16.0 + 25.0 + 36.0);
    // The loop above relies on MathInterpolate for its reference, so this hand calculation checks
    // one curve without it.
    EXPECT_NEAR(rising, Chi_square(Xm.data(), Ym.data(), 8, cases[0].Xc.data(), cases[0].Yc.data(), 6), 1e-15);
}

}  // namespace
