// Single steps of the fit search on hand-made histories: the golden-ratio steps of the line search,
// its clamping at the ends of the range, the parabola through collinear points, the order of equal
// totals in the simplex and the shrink of a simplex of two and of three parameters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "fitting/curve_fitter.h"
#include "fitting/search.h"
#include "model/curve_fitter.h"

namespace {

// Steps the fit search by hand, with made-up totals in place of simulations. A test fills the
// histories of a small fitter, asks NewCurveFittingParameterSet for the next trial and checks the
// state it returns, the trial's values and the vertex order. For the simplex it then writes that
// trial's total and lets CF_AlgorithmChecks judge it, the two calls sharing the simplex and the
// shrink counter. Histories hold values in the parameter's own units, while steps are taken on the
// normalised range from 0 to 1.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// n stand-alone parameters, each linear over [0, 10], histories of 20 trials.
CurveFitter Fitter(int n, double maxstepsize = 0.1) {
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = n;
    cf.nindependent = n;
    for (int p = 0; p < n; ++p) {
        cf.minimum[At(p)] = 0.0;
        cf.maximum[At(p)] = 10.0;
        // Each parameter stands for itself, so the index among the independent parameters and the
        // parameter index are the same.
        cf.independent[At(p)] = p;
    }
    cf.maxsteps = 20;
    cf.maxstepsize = maxstepsize;
    // The histories are laid out last, after the parameter count and the number of steps are
    // known.
    ResetCurveFitHistories(cf, {});
    return cf;
}

// Writes trial i as if it had been simulated. Values are in the range 0 to 10, not normalised, and
// there may be no more of them than the fitter has parameters.
void Set(CurveFitter& cf, int i, const std::vector<double>& values, double total) {
    for (std::size_t p = 0; p < values.size(); ++p) cf.running.parameter[p][At(i)] = values[p];
    cf.running.ChiSqTotal[At(i)] = total;
}

double Value(const CurveFitter& cf, int p, int i) { return cf.running.parameter[At(p)][At(i)]; }

TEST(LineSearchStep, GoldenRatioAwayFromTheBetterPoint) {
    struct Case {
        double f0, f1, x2;
        std::vector<int> points;
    };
    const Case cases[] = {
        {1.0, 0.5, 0.761803399, {0, 1, 2}}, {0.5, 1.0, 0.338196601, {2, 0, 1}}, {1.0, 1.0, 0.338196601, {2, 0, 1}}};
    for (const Case& c : cases) {
        CurveFitter cf = Fitter(1);
        cf.running.parameter[0][0] = 5.0;
        std::vector<int> simplex{0, 1, 2};
        int shrink = 0;
        EXPECT_EQ(CF_STATE_START, NewCurveFittingParameterSet(cf, 1, 1, 0, 1, simplex, 1, shrink));
        // A trial's total has to be in place before the next trial is asked for, as the direction
        // depends on it.
        cf.running.ChiSqTotal[0] = c.f0;
        EXPECT_EQ(CF_STATE_LINE_STARTED, NewCurveFittingParameterSet(cf, 1, 1, 1, 1, simplex, 1, shrink));
        EXPECT_NEAR(6.0, Value(cf, 0, 1), 1e-12);
        cf.running.ChiSqTotal[1] = c.f1;
        EXPECT_EQ(CF_STATE_LINE_NEW_POINT,
                  NewCurveFittingParameterSet(cf, 1, 1, 2, 1, simplex, CF_STATE_LINE_STARTED, shrink));
        EXPECT_NEAR(10.0 * c.x2, Value(cf, 0, 2), 1e-9);
        EXPECT_EQ(c.points, simplex);
    }
}

TEST(LineSearchStep, PointsBeyondTheRangeAreClampedAndNotBracketed) {
    // Totals falling towards either end: the parabola's vertex lies outside, the point is taken at
    // the end of the range and the next state is a new point, not a bracketed minimum.
    struct Case {
        std::array<double, 3> x, f;
        int state;
        double value;
    };
    // In the first case the parabola has its vertex at 0.8 + 0.1 x 1.8 / (2 x 0.2) = 1.25, beyond
    // the range, so the trial is placed at 1, which is 10. The second case mirrors it: -0.25
    // becomes 0.
    const Case cases[] = {
        {{0.7, 0.8, 0.9}, {3.0, 2.0, 1.2}, CF_STATE_LINE_PARABOLA, 10.0},
        {{0.1, 0.2, 0.3}, {1.2, 2.0, 3.0}, CF_STATE_LINE_PARABOLA, 0.0},
        {{0.5, 0.7, 0.9}, {3.0, 2.0, 1.0}, CF_STATE_LINE_EXTEND, 10.0},  // 0.9 + 1.618 x 0.2 > 1
        {{0.05, 0.2, 0.3}, {1.0, 2.0, 3.0}, CF_STATE_LINE_EXTEND, 0.0},  // 0.05 - 1.618 x 0.15 < 0
    };
    for (const Case& c : cases) {
        CurveFitter cf = Fitter(1);
        for (int i = 0; i < 3; ++i) Set(cf, i, {10.0 * c.x[At(i)]}, c.f[At(i)]);
        std::vector<int> simplex{0, 1, 2};
        int shrink = 0;
        // A step size far above the stop criterion keeps the search from ending before it reaches
        // the step under test.
        cf.running.stepsize = 1.0;
        EXPECT_EQ(CF_STATE_LINE_NEW_POINT, NewCurveFittingParameterSet(cf, 1, 1, 3, 1, simplex, c.state, shrink));
        // Exact equality is meant: a clamped trial lies on the bound itself and not merely close
        // to it.
        EXPECT_EQ(c.value, Value(cf, 0, 3));
    }
}

TEST(LineSearchStep, ParabolaInsideTheBracketGoesOnToGoldenSections) {
    CurveFitter cf = Fitter(1);
    // Points on f = (x - 0.45)^2 + 1: the vertex is found exactly.
    const double xs[3] = {0.3, 0.5, 0.8};
    // The totals are 1.0225, 1.0025 and 1.1225, so the middle point is the lowest and the minimum
    // is bracketed.
    for (int i = 0; i < 3; ++i) Set(cf, i, {10.0 * xs[i]}, (xs[i] - 0.45) * (xs[i] - 0.45) + 1.0);
    std::vector<int> simplex{0, 1, 2};
    int shrink = 0;
    cf.running.stepsize = 1.0;
    EXPECT_EQ(CF_STATE_LINE_BRACKETED,
              NewCurveFittingParameterSet(cf, 1, 1, 3, 1, simplex, CF_STATE_LINE_PARABOLA, shrink));
    EXPECT_NEAR(4.5, Value(cf, 0, 3), 1e-12);
}

TEST(Parabola, VertexAndCollinearPoints) {
    // The totals are those of (x - 0.3)^2: 0.09 at 0, 0.04 at 0.5 and 0.49 at 1.
    EXPECT_NEAR(0.3, ParabolicMinimum(0.0, 0.5, 1.0, 0.09, 0.04, 0.49), 1e-12);
    // Collinear points: r = q, the denominator becomes -1e-15.
    const double r = (1.0 - 0.0) * (1.0 - 2.0), q = (1.0 - 2.0) * (1.0 - 0.0);
    // Here r = q = -1, which gives 1 - 1e15. The small denominator keeps the result finite, and
    // the line search can then clamp it to the end of the range.
    EXPECT_EQ(1.0 - 0.5 * ((1.0 - 0.0) * r - (1.0 - 2.0) * q) / -1e-15, ParabolicMinimum(0.0, 1.0, 2.0, 0.0, 1.0, 2.0));
    EXPECT_LT(ParabolicMinimum(0.0, 1.0, 2.0, 0.0, 1.0, 2.0), -1e14);
}

// The simplex is ordered from the worst total to the best. Vertices 0 and 1 tie as worst, and
// because the sort keeps their order it is vertex 0 that is reflected.
TEST(Simplex, EqualTotalsKeepTheirOrderAndAnEqualReflectionIsNoExpansion) {
    CurveFitter cf = Fitter(2);
    Set(cf, 0, {2.0, 2.0}, 1.0);
    Set(cf, 1, {4.0, 2.0}, 1.0);
    Set(cf, 2, {2.0, 4.0}, 0.5);
    std::vector<int> simplex{0, 1, 2};
    int shrink = 0;
    cf.running.stepsize = 1.0;
    EXPECT_EQ(CF_STATE_REFLECTED_RUN, NewCurveFittingParameterSet(cf, 2, 2, 3, 2, simplex, CF_STATE_REFLECT, shrink));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), simplex);
    // Vertex 0 mirrored through the midpoint of the others (3, 3).
    EXPECT_NEAR(4.0, Value(cf, 0, 3), 1e-12);
    EXPECT_NEAR(4.0, Value(cf, 1, 3), 1e-12);
    double reflected = 0.0;
    int reflectedIteration = -1;
    cf.running.ChiSqTotal[3] = 0.5;  // equal to the best: not better
    EXPECT_EQ(CF_STATE_REFLECT, CF_AlgorithmChecks(cf, 2, 2, 3, 2, simplex, CF_STATE_REFLECTED_RUN, reflected,
                                                   reflectedIteration, shrink));
    // The reflected trial takes the place of the worst vertex and the next step is a plain
    // reflection. An expansion would have recorded the reflected trial, so the index stays at -1.
    EXPECT_EQ((std::vector<int>{3, 1, 2}), simplex);
    EXPECT_EQ(-1, reflectedIteration);
}

TEST(Simplex, ShrinkMakesOneTrialForTwoParametersAndTwoForThree) {
    for (int k : {2, 3}) {
        SCOPED_TRACE(k);
        CurveFitter cf = Fitter(k);
        // Vertex j at 1 + j in every coordinate, totals falling with j: vertex 0 is the worst.
        for (int j = 0; j <= k; ++j) Set(cf, j, std::vector<double>(At(k), 1.0 + j), 10.0 - j);
        std::vector<int> simplex;
        for (int j = 0; j <= k; ++j) simplex.push_back(j);
        int shrink = 0, reflectedIteration = 0;
        double reflected = 0.0;
        cf.running.stepsize = 1.0;
        // Trials 0 to k are the vertices of the simplex, so the first new trial is k + 1.
        int i = k + 1;
        // A contraction no better than the worst vertex starts the shrink.
        EXPECT_EQ(CF_STATE_CONTRACTED_RUN,
                  NewCurveFittingParameterSet(cf, k, k, i, 2, simplex, CF_STATE_CONTRACT, shrink));
        // 10 equals the total of vertex 0: a tie does not count as an improvement.
        cf.running.ChiSqTotal[At(i)] = 10.0;
        int state =
            CF_AlgorithmChecks(cf, k, k, i, 2, simplex, CF_STATE_CONTRACTED_RUN, reflected, reflectedIteration, shrink);
        ASSERT_EQ(CF_STATE_SHRINK, state);
        int trials = 0;
        // Each pass makes one trial and judges it. The shrink counter, changed through its
        // reference, carries the progress from one call to the next, and the assertion inside ends
        // the loop if the states go astray.
        while (state == CF_STATE_SHRINK) {
            ++i;
            state = NewCurveFittingParameterSet(cf, k, k, i, 2, simplex, state, shrink);
            ASSERT_EQ(CF_STATE_SHRUNK_RUN, state);
            // Halfway from the shrunk vertex (1 + trials) to the best (1 + k).
            EXPECT_NEAR(1.0 + 0.5 * (trials + k), Value(cf, 0, i), 1e-12);
            EXPECT_EQ(i, simplex[At(trials)]);
            cf.running.ChiSqTotal[At(i)] = 5.0;
            ++trials;
            state = CF_AlgorithmChecks(cf, k, k, i, 2, simplex, state, reflected, reflectedIteration, shrink);
        }
        EXPECT_EQ(CF_STATE_REFLECT, state);
        // The best vertex and the one just before it stay where they are, which leaves k - 1
        // vertices to move.
        EXPECT_EQ(k - 1, trials);
    }
}

// The first case meets all three criteria at once and each later one drops the criterion that came
// first, so the order of the tests shows. In the last case trials 0 to 2 complete the three
// vertices needed for two parameters.
TEST(SearchStops, ChiSquareThenStepThenIterations) {
    struct Case {
        double previousTotal, stepsize;
        int iteration, maxsteps, state;
    };
    const Case cases[] = {
        {1e-7, 1e-11, 3, 3, CF_STATE_STOP_CHISQ},  // the chi-square test comes first
        {2e-7, 1e-10, 3, 3, CF_STATE_STOP_STEP},   // at the criterion counts
        {2e-7, 2e-10, 3, 3, CF_STATE_STOP_ITERATIONS},
        {2e-7, 2e-10, 2, 3, CF_STATE_SIMPLEX_READY},
    };
    for (const Case& c : cases) {
        CurveFitter cf = Fitter(2);
        cf.maxsteps = c.maxsteps;
        // The chi-square test looks at the trial before the one asked for, as the new one has no
        // total yet.
        cf.running.ChiSqTotal[At(c.iteration - 1)] = c.previousTotal;
        cf.running.stepsize = c.stepsize;
        std::vector<int> simplex{0, 1, 2};
        int shrink = 0;
        EXPECT_EQ(c.state, NewCurveFittingParameterSet(cf, 2, 2, c.iteration, 2, simplex, CF_STATE_INITIAL, shrink));
    }
}

TEST(SearchStops, StepSizeIsTheLargestNormalisedChange) {
    CurveFitter cf = Fitter(2, 0.25);
    Set(cf, 0, {1.0, 5.0}, 1.0);
    Set(cf, 1, {1.5, 4.0}, 1.0);
    Set(cf, 2, {1.5, 4.0}, 1.0);
    // Trial 0 has no predecessor to compare with, so the maximum step size is returned.
    EXPECT_EQ(0.25, MaxRelativeParameterChange(cf, 0));
    // The changes are 0.5 / 10 = 0.05 and 1 / 10 = 0.1, and the larger counts whatever its sign.
    EXPECT_NEAR(0.1, MaxRelativeParameterChange(cf, 1), 1e-15);
    // Without any change the result is tiny but not zero; it still lies well below the step
    // criterion.
    EXPECT_EQ(1e-99, MaxRelativeParameterChange(cf, 2));
}

TEST(Normalisation, LinearAndLogarithmicRoundTrip) {
    CurveFitter cf = Fitter(2);
    cf.minimum[1] = 1e-11;
    cf.maximum[1] = 1e-9;
    cf.logarithmic[1] = 1;
    EXPECT_NEAR(0.25, NormaliseCFParameter(cf, 0, 2.5), 1e-15);
    // 1e-10 is halfway between 1e-11 and 1e-9 in powers of ten; on a linear scale it would come
    // out near 0.09.
    EXPECT_NEAR(0.5, NormaliseCFParameter(cf, 1, 1e-10), 1e-12);
    EXPECT_NEAR(1e-10, DeNormaliseCFParameter(cf, 1, 0.5), 1e-22);
    EXPECT_NEAR(7.5, DeNormaliseCFParameter(cf, 0, 0.75), 1e-12);
    EXPECT_EQ(10.0, ConstrainCFParameterInRange(cf, 0, 12.0));
    EXPECT_EQ(0.0, ConstrainCFParameterInRange(cf, 0, -1.0));
    EXPECT_EQ(3.0, ConstrainCFParameterInRange(cf, 0, 3.0));
}

// The first trial moves only parameter 0, by 0.1 of its range: 9.5 + 1 = 10.5, past the maximum of
// 10. Unlike the line search steps, it is left there, and parameter 1 keeps its start value.
TEST(InitialTrials, NotClampedIntoTheRange) {
    CurveFitter cf = Fitter(2);
    cf.running.parameter[0][0] = 9.5;
    cf.running.parameter[1][0] = 3.0;
    std::vector<int> simplex{0, 1, 2};
    int shrink = 0;
    cf.running.stepsize = 1.0;
    cf.running.ChiSqTotal[0] = 1.0;
    EXPECT_EQ(CF_STATE_INITIAL, NewCurveFittingParameterSet(cf, 2, 2, 1, 2, simplex, CF_STATE_START, shrink));
    EXPECT_NEAR(10.5, Value(cf, 0, 1), 1e-12);
    EXPECT_EQ(3.0, Value(cf, 1, 1));
}

}  // namespace
