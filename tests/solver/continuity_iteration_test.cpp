// The Newton iteration of one carrier: its limit table with the four-line message, a converged
// start, the second runs of failed runs with a cycle and their bound, the early end of a cycle that
// does not end, and the outer iteration's minimum count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "solver/clamping.h"
#include "solver/continuity_iteration.h"
#include "solver/current_extraction.h"
#include "solver/outer_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solver_counters.h"
#include "tests/support/device_fixture.h"
#include "ui/format.h"
#include "ui/headless.h"

using namespace devicetest;

namespace {

class CarrierIteration : public ::testing::Test {
protected:
    void SetUp() override {
        dev = JunctionInEquilibrium(1e-16);
        ASSERT_NE(dev, nullptr);
        // A bias estimate that the carriers do not satisfy yet.
        volgende_schatting(dev->cv.get(), 0.3, 0.3);
        ui::Headless()->clearTranscript();
    }
    // Keeps the potential and hole levels of the bias estimate, for runs made again from it.
    void KeepTheEntry() {
        const CalculationVariables& cv = *dev->cv;
        entryV.assign(cv.v.begin(), cv.v.begin() + cv.mesh.N);
        entryEFp.assign(cv.EFp.begin(), cv.EFp.begin() + cv.mesh.N);
    }
    void BackToEntry() {
        CalculationVariables& cv = *dev->cv;
        std::copy(entryV.begin(), entryV.end(), cv.v.begin());
        std::copy(entryEFp.begin(), entryEFp.end(), cv.EFp.begin());
        cv.iter_all = 5;
    }
    // Keeps the entry and returns the hole levels that a plain run from it solves under a limit of
    // `limit` steps.
    std::vector<double> PlainHoleLevels(int limit) {
        CalculationVariables& cv = *dev->cv;
        KeepTheEntry();
        dev->calc->convParas.maxiter_p = limit;
        EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), 0);
        return {cv.EFp.begin(), cv.EFp.begin() + cv.mesh.N};
    }
    // The largest distance of the hole levels from those of `solved`, kT.
    double LargestHoleLevelDistance(const std::vector<double>& solved) const {
        double largest = 0.0;
        for (std::size_t i = 0; i < solved.size(); ++i) largest = std::max(largest, std::fabs(dev->cv->EFp[i] - solved[i]));
        return largest;
    }
    std::unique_ptr<Device> dev;
    std::vector<double> entryV, entryEFp;
};

struct LimitCase {
    const char* name;
    int mode;
    bool message;
    int result;
    bool outerFailed;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

class CarrierLimit : public CarrierIteration, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CarrierLimit, ExceededLimitActsByTheFailureMode) {
    const LimitCase& c = GetParam();
    CalculationVariables& cv = *dev->cv;
    dev->calc->convParas.maxiter_p = 0;
    dev->calc->convParas.exceed_p = c.mode;
    cv.iter_all = 5;
    int steps = -1;
    EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, &steps), c.result);
    EXPECT_EQ(cv.iter_v, 1);  // the limit + 1
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(cv.iter_all, c.outerFailed ? -1 : 5);
    const auto& said = ui::Headless()->transcript();
    if (c.message) {
        ASSERT_EQ(said.size(), 1u);
        const std::string expected =
            "Hole density did not converge: Max no of iterations exceeded during "
            "Gummel-calculation of variable 'v' (function of hole density)\nMax. dEFp: " +
            ui::Format("%f[e2p2w10]", cv.max_dEFp) + "\nIteration count: 0\nNumber of sparse elements: 0";
        EXPECT_EQ(said[0], expected);
        EXPECT_EQ(ui::Format("%f[e2p2w10]", 0.5), "  5.00e-01");
    } else {
        EXPECT_TRUE(said.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CarrierLimit,
                         ::testing::Values(LimitCase{"FailWithMessage", 1, true, -1, true},
                                           LimitCase{"FailSilently", 2, false, -1, true},
                                           LimitCase{"AcceptWithMessage", 3, true, 0, false},
                                           LimitCase{"AcceptSilently", 4, false, 0, false},
                                           LimitCase{"OtherModeFails", 5, false, -1, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(CarrierIteration, SolvedCarrierConvergesInStepZero) {
    CalculationVariables& cv = *dev->cv;
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, 0);
    EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_ELECTRONS, nullptr), 0);
    EXPECT_EQ(cv.iter_u, 0);
}

TEST_F(CarrierIteration, OuterLimitOfOneEndsUnconverged) {
    CalculationVariables& cv = *dev->cv;
    dev->calc->convParas.maxiter = 1;
    EXPECT_EQ(dc_Gummel_iteration_all(cv), 0);
    EXPECT_EQ(cv.iter_all, -1);
}

// A hole run made with twice the Newton step overshoots the level that solves it by about as much as
// it was short, so that its largest change reverses at the same node at every step: it fails at its
// limit with the mark of a cycle, and a second run, which halves its steps at each reversal, closes
// in on the same level as a plain run. Under the bounded second runs, the fourth failed run in a row
// is not made again and is counted as refused; with a second run for every failed run it is made
// again, and the bound is back when that scope ends.
TEST_F(CarrierIteration, FailedRunsWithACycleAreMadeAgainWithinTheirBound) {
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    const int N = cv.mesh.N;
    KeepTheEntry();
    s.maxiter_p = 60;
    // The plain run: it converges, which also starts the count of second runs in a row afresh.
    ASSERT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), 0);
    ASSERT_GT(cv.iter_v, 0);
    const std::vector<double> solved(cv.EFp.begin(), cv.EFp.begin() + N);

    s.damping_p = 2.0;
    auto overshootingRun = [&] {
        BackToEntry();
        return dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr);
    };
    const long marked = MarkedCarrierRunFailures();
    EXPECT_EQ(overshootingRun(), -1);  // no second runs outside their scope
    EXPECT_EQ(cv.iter_all, -1);
    EXPECT_EQ(MarkedCarrierRunFailures(), marked + 1);

    const long refused = SecondCarrierRunsRefusedInARow();
    {
        const SecondCarrierRuns bounded;
        for (int run = 0; run < 3; ++run) {
            ASSERT_EQ(overshootingRun(), 0) << run;
            EXPECT_EQ(cv.iter_all, 5);
            EXPECT_LE(cv.iter_v, s.maxiter_p);
            EXPECT_LT(LargestHoleLevelDistance(solved), 10 * s.termination_Fp) << run;
        }
        EXPECT_EQ(SecondCarrierRunsRefusedInARow(), refused);
        EXPECT_EQ(overshootingRun(), -1);
        EXPECT_EQ(SecondCarrierRunsRefusedInARow(), refused + 1);
        {
            const SecondCarrierRuns everyRun(true);
            EXPECT_EQ(overshootingRun(), 0);
            EXPECT_EQ(overshootingRun(), 0);
        }
        EXPECT_EQ(overshootingRun(), -1);
        EXPECT_EQ(SecondCarrierRunsRefusedInARow(), refused + 2);
    }
    EXPECT_EQ(MarkedCarrierRunFailures(), marked + 1 + 3 + 1 + 2 + 1);
    s.damping_p = 1.0;
    BackToEntry();
    EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), 0);  // the count in a row ends here
}

// The same overshooting hole run under a limit of 1000 steps: its cycle never ends, and the run ends
// failed, with the mark of a cycle, once its reversals in a row show it, long before its limit;
// the second run, which halves its steps at each reversal, still closes in on the level a plain run
// solves within the same limit.
TEST_F(CarrierIteration, EndlessCycleEndsLongBeforeTheLimit) {
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    const std::vector<double> solved = PlainHoleLevels(1000);

    s.damping_p = 2.0;
    BackToEntry();
    const long marked = MarkedCarrierRunFailures();
    const long before = solverCounters.gummelSteps;
    EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), -1);
    EXPECT_EQ(cv.iter_all, -1);
    EXPECT_EQ(MarkedCarrierRunFailures(), marked + 1);
    EXPECT_LT(solverCounters.gummelSteps - before, s.maxiter_p / 4);
    {
        const SecondCarrierRuns bounded;
        BackToEntry();
        ASSERT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), 0);
        EXPECT_EQ(cv.iter_all, 5);
        EXPECT_LT(LargestHoleLevelDistance(solved), 10 * s.termination_Fp);
    }
    s.damping_p = 1.0;
    BackToEntry();
    EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), 0);  // the count in a row ends here
}

// A run made with three times the Newton step overshoots by twice what it was short, until its
// steps are held to the clamp: it then jumps to and fro over the level by the whole clamp. Where it
// is made again when it fails (second carrier runs), it ends once it has reversed twice
// kCycleReversals steps in a row, its last kCycleReversals by the whole clamp, and the second run
// closes in on the level a plain run solves; a run that is not made again keeps its steps up to
// kEndlessReversals (200) reversals. A swing below the clamp that shrinks slowly (1.9 times the
// Newton step) reverses more than twice kCycleReversals steps in a row as well, and its run closes in
// on that level itself, made again or not.
TEST_F(CarrierIteration, OnlyAJumpByTheClampOfARunMadeAgainEndsEarly) {
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    const std::vector<double> solved = PlainHoleLevels(1000);
    const auto stepsOfRun = [&](double damping, int expected) {
        s.damping_p = damping;
        BackToEntry();
        const long before = solverCounters.gummelSteps;
        EXPECT_EQ(expected, dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr)) << damping;
        return solverCounters.gummelSteps - before;
    };

    EXPECT_GE(stepsOfRun(3.0, -1), 200) << "not made again: every step up to 200 reversals";
    const long marked = MarkedCarrierRunFailures();
    {
        const SecondCarrierRuns made;
        const long jumping = stepsOfRun(3.0, 0);
        EXPECT_LT(jumping, 200) << "the first run's 40 reversals and the second run";
        EXPECT_LT(LargestHoleLevelDistance(solved), 10 * s.termination_Fp);
        EXPECT_EQ(marked + 1, MarkedCarrierRunFailures());
        const long shrinking = stepsOfRun(1.9, 0);
        EXPECT_EQ(marked + 1, MarkedCarrierRunFailures()) << "the shrinking swing's run converged itself";
        EXPECT_LT(LargestHoleLevelDistance(solved), 10 * s.termination_Fp);
        EXPECT_GT(shrinking, 2 * 20) << "more than twice kCycleReversals steps";
    }
    s.damping_p = 1.0;
    BackToEntry();
    EXPECT_EQ(dc_Gummel_iteration_u_or_v(cv, KIND_HOLES, nullptr), 0);  // the count in a row ends here
}

// The last try of a solve (second carrier runs allowed) may search a drifting region at the outer
// limit, but a solve it cannot carry stays failed, with the levels the plain solve ends on: no trial
// state is left behind and nothing is taken that the solve's own tests have not passed.
TEST_F(CarrierIteration, OuterLimitUnderSecondRunsEndsAsThePlainSolve) {
    dev->calc->convParas.maxiter = 2;
    ASSERT_EQ(dc_Gummel_iteration_all(*dev->cv), 0);
    ASSERT_EQ(dev->cv->iter_all, -1);
    const int N = dev->cv->mesh.N;
    const std::vector<double> psi(dev->cv->psi.begin(), dev->cv->psi.begin() + N),
        EFn(dev->cv->EFn.begin(), dev->cv->EFn.begin() + N), EFp(dev->cv->EFp.begin(), dev->cv->EFp.begin() + N);

    dev.reset();
    SetUp();  // the same start
    CalculationVariables& cv = *dev->cv;
    dev->calc->convParas.maxiter = 2;
    {
        const SecondCarrierRuns lastTry;
        ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    }
    EXPECT_EQ(cv.iter_all, -1);
    ASSERT_EQ(cv.mesh.N, N);
    for (int k = 0; k < N; ++k) {
        ASSERT_EQ(cv.psi[k], psi[k]) << k;
        ASSERT_EQ(cv.EFn[k], EFn[k]) << k;
        ASSERT_EQ(cv.EFp[k], EFp[k]) << k;
    }
}

// The offsets of the carrier variables are a choice of variables, not of the solution: the junction
// solved without them reaches the state it reaches with them, and the estimate of the next bias
// writes every hole level into v to its own precision, where an offset of one half keeps of a
// level 45 kT above the reference only the digits its exponential has beyond the offset.
TEST_F(CarrierIteration, CarrierVariablesWithoutOffsetsSolveTheSameJunction) {
    ASSERT_EQ(dc_Gummel_iteration_all(*dev->cv), 0);
    ASSERT_GT(dev->cv->iter_all, 0);
    ASSERT_GT(dev->cv->ap, 0.0);
    const int N = dev->cv->mesh.N;
    const std::vector<double> psi(dev->cv->psi.begin(), dev->cv->psi.begin() + N),
        EFn(dev->cv->EFn.begin(), dev->cv->EFn.begin() + N), EFp(dev->cv->EFp.begin(), dev->cv->EFp.begin() + N);
    extraheer_stroom(dev->cv.get(), -2);
    const double J = dev->cv->J_median;
    ASSERT_GT(std::fabs(J), 0.0);

    dev.reset();
    SetUp();  // the same start
    CalculationVariables& cv = *dev->cv;
    const CarrierVariablesWithoutOffsets withoutOffsets;
    // The start is the same state in the other variables: each density as it was.
    const double an = cv.an, ap = cv.ap;
    ASSERT_GT(an, 0.0);
    const int M = cv.mesh.N;  // the start's mesh, before the solve refines it
    std::vector<double> n(M), p(M);
    for (int k = 0; k < M; ++k) {
        n[k] = cv.u[k] + an;
        p[k] = cv.v[k] + ap;
    }
    DropCarrierOffsets(cv);
    for (int k = 0; k < M; ++k) {
        ASSERT_EQ(cv.u[k], n[k]) << k;
        ASSERT_EQ(cv.v[k], p[k]) << k;
    }
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, 0);
    EXPECT_EQ(cv.an, 0.0);
    EXPECT_EQ(cv.ap, 0.0);
    ASSERT_EQ(cv.mesh.N, N);
    for (int k = 0; k < N; ++k) {
        ASSERT_NEAR(cv.psi[k], psi[k], 1e-6) << k;
        ASSERT_NEAR(cv.EFn[k], EFn[k], 1e-6) << k;
        ASSERT_NEAR(cv.EFp[k], EFp[k], 1e-6) << k;
        ASSERT_NEAR(cv.u[k], std::exp(cv.EFn[k]), 1e-12 * std::exp(cv.EFn[k])) << k;
        ASSERT_NEAR(cv.v[k], std::exp(-cv.EFp[k]), 1e-12 * std::exp(-cv.EFp[k])) << k;
    }
    extraheer_stroom(&cv, -2);
    EXPECT_NEAR(cv.J_median / J, 1.0, 1e-6);

    // A hole level 45 kT above the reference through the estimate of the next bias.
    const int k = N / 2;
    cv.EFp[k] = 45.0;
    volgende_schatting(&cv, 0.3, 0.0);
    EXPECT_EQ(cv.ap, 0.0);
    EXPECT_NEAR((cv.v[k] + cv.ap) / std::exp(-cv.EFp[k]), 1.0, 1e-14);
    const double withOffset = (std::exp(-cv.EFp[k]) - 0.5) + 0.5;
    EXPECT_GT(std::fabs(withOffset / std::exp(-cv.EFp[k]) - 1.0), 1e-3);  // what the offset leaves
}

// A Gummel solve that ends at its limit counts as one on a drifting region only where its last outer
// iteration shifted a region rigidly: the junction's plain limit is none, and neither is a solve that
// converges, so a cell without such a drift never reaches the search of a sealed region.
TEST_F(CarrierIteration, OnlyARigidDriftAtTheLimitCounts) {
    const long before = SolvesDriftingAtTheLimit();
    dev->calc->convParas.maxiter = 2;
    ASSERT_EQ(dc_Gummel_iteration_all(*dev->cv), 0);
    ASSERT_EQ(dev->cv->iter_all, -1);
    EXPECT_EQ(SolvesDriftingAtTheLimit(), before);
    dev->calc->convParas.maxiter = 1000;
    ASSERT_EQ(dc_Gummel_iteration_all(*dev->cv), 0);
    ASSERT_GT(dev->cv->iter_all, 0);
    EXPECT_EQ(SolvesDriftingAtTheLimit(), before);
}

// Scheme 14 runs the plain Gummel scheme below the coupling count and the coupled one from it on;
// both reach the same state.
TEST_F(CarrierIteration, SchemeFourteenSwitchesToCouplingAtItsCount) {
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    s.couplingscheme = 14;
    s.maxiter_beforecoupling = 10;
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, 0);
    EXPECT_LT(cv.iter_all, 10);
    EXPECT_EQ(s.couplingscheme_used, 11);
    const double psi = cv.psi[cv.mesh.N / 2];

    volgende_schatting(&cv, 0.3, 0.0);  // the same voltage, a fresh start of the loop
    s.maxiter_beforecoupling = 1;
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, 0);
    EXPECT_EQ(s.couplingscheme_used, 13);
    EXPECT_NEAR(cv.psi[cv.mesh.N / 2], psi, 1e-3);
}

}  // namespace
