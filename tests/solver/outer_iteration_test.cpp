// The node block of a state: saved, restored and averaged without the rest of the state; and the
// MIS form of the continuity equations; when the loop ends under the fully coupled scheme; its stop
// on a state of negligible current; a failed switch-over of the Gummel iterations before the
// coupling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/run_flags.h"
#include "physics/bernoulli.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/continuity_iteration.h"
#include "solver/coupled_iteration.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/solver_counters.h"
#include "solver/solved_state.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/psi_arrays.h"

using namespace devicetest;

namespace {

class NodeBlock : public ::testing::Test {
protected:
    void SetUp() override {
        dev = JunctionInEquilibrium(0.0);
        ASSERT_NE(dev, nullptr);
    }
    std::unique_ptr<Device> dev;
};

TEST_F(NodeBlock, AveragingIsHalfwayAndKeepsTheInvariants) {
    CalculationVariables& cv = *dev->cv;
    auto saved = std::make_unique<NodeVariables>();
    SaveNodeVariables(cv, *saved);
    volgende_schatting(&cv, 0.2, 0.2);
    const int N = cv.mesh.N;
    const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
    const std::vector<double> EFn(cv.EFn.begin(), cv.EFn.begin() + N);
    AverageDynamicVariables(*saved, cv);
    for (int i = 0; i < N; ++i) {
        EXPECT_DOUBLE_EQ(cv.psi[i], 0.5 * psi[i] + 0.5 * saved->psi[i]) << i;
        EXPECT_DOUBLE_EQ(cv.EFn[i], 0.5 * EFn[i] + 0.5 * saved->EFn[i]) << i;
        EXPECT_NEAR(cv.u[i] + cv.an, std::exp(cv.EFn[i]), 1e-12 * std::exp(cv.EFn[i])) << i;
        EXPECT_DOUBLE_EQ(cv.exp_psi[i], std::exp(cv.psi[i])) << i;
    }
    // Restoring gives the saved block back, the mesh untouched.
    const int meshNodes = cv.mesh.N;
    RestoreNodeVariables(*saved, cv);
    EXPECT_EQ(cv.psi, saved->psi);
    EXPECT_EQ(cv.u, saved->u);
    EXPECT_EQ(cv.Va, saved->Va);
    EXPECT_EQ(cv.mesh.N, meshNodes);
}

// MIS form: an insulating first layer; the carriers follow the right contact through the rest.
TEST_F(NodeBlock, MISFormIsZeroForRegionConstantCarriers) {
    CalculationVariables& cv = *dev->cv;
    dev->calc->insulator[0] = 1;
    MIS_mode = 1;
    ASSERT_TRUE(IsMISModeAllowed(*dev->calc));
    const int N = cv.mesh.N;
    const int l0 = cv.mesh.lastPoint[0];
    cv.exp_Va = std::exp(0.3 / 0.0259);
    for (int k = 0; k < N; ++k) cv.u[k] = (k <= l0 ? 1.0 : cv.exp_Va) - cv.an;
    std::vector<double> F(N, 5.0);
    calculate_dc_residue_u(cv, F);
    for (int k = 0; k < N; ++k) EXPECT_EQ(F[k], 0.0) << k;
    trimatrix J(N);
    calculate_dc_jacobian_u(cv, J);
    EXPECT_EQ(J[0], (std::array<double, 3>{0.0, 1.0, 0.0}));
    EXPECT_EQ(J[3], (std::array<double, 3>{-1.0, 1.0, 0.0}));
    EXPECT_EQ(J[l0 + 3], (std::array<double, 3>{0.0, 1.0, -1.0}));
    EXPECT_EQ(J[N - 1], (std::array<double, 3>{0.0, 1.0, 0.0}));
    // Both layers insulating: the normal form, whatever the switch.
    dev->calc->insulator[1] = 1;
    EXPECT_FALSE(IsMISModeAllowed(*dev->calc));
    MIS_mode = 0;
    dev->calc->insulator[0] = dev->calc->insulator[1] = 0;
}

// The current test takes over from the changed flags only after K0 = max(2, int(0.2 maxiter)) outer
// iterations. The potential iteration is made to report a change every time (tolerance below zero,
// limit 0, accepted silently): on a solved state the loop then ends at K0 + 1, where the current
// equals the one at entry; with a uniformity tolerance no spread can meet, it runs to the limit.
struct MinimumCountCase {
    const char* name;
    int maxiter;
    bool uniformityUnreachable;
    int iterations;  // iter_all at the end
};

std::ostream& operator<<(std::ostream& os, const MinimumCountCase& c) { return os << c.name; }

class MinimumCount : public ::testing::TestWithParam<MinimumCountCase> {};

TEST_P(MinimumCount, CurrentTestStartsAfterTheMinimumCount) {
    const MinimumCountCase& c = GetParam();
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    volgende_iv_punt(&cv, 0.0, 0.3, 4);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    ConvergenceParameters& s = dev->calc->convParas;
    s.currentcheck_rel = 1e-2;  // the spread of a state solved to the default tolerances
    s.termination_J_rel = 1e-3;
    extraheer_stroom(&cv, -2);
    ASSERT_EQ(cv.J_converged, 1);
    s.maxiter = c.maxiter;
    s.termination_psi = -1.0;
    s.maxiter_psi = 0;
    s.exceed_psi = 4;
    if (c.uniformityUnreachable) {
        // A tolerance that nothing meets, not even a spread at the rounding floor of the fluxes.
        s.currentcheck_abs = std::nan("");
        s.currentcheck_rel = 0.0;
    }
    EXPECT_EQ(dc_Gummel_iteration_all(cv), 0);
    EXPECT_EQ(cv.iter_all, c.iterations);
}

INSTANTIATE_TEST_SUITE_P(Table, MinimumCount,
                         ::testing::Values(MinimumCountCase{"Maxiter5", 5, false, 3},
                                           MinimumCountCase{"Maxiter10", 10, false, 3},
                                           MinimumCountCase{"Maxiter14", 14, false, 3},
                                           MinimumCountCase{"Maxiter15", 15, false, 4},
                                           MinimumCountCase{"Maxiter1000", 1000, false, 201},
                                           MinimumCountCase{"SpreadBeyondUniformity", 12, true, -1}),
                         [](const ::testing::TestParamInfo<MinimumCountCase>& i) { return std::string(i.param.name); });

// Under the fully coupled scheme the loop goes on, as under the Gummel schemes, until its iteration
// converges at the first step: a voltage step takes a second coupled iteration (one confirming
// step), a solved state none; with a limit of one outer iteration the loop ends at the limit.
TEST(FullyCoupledOuterIteration, EndsWhenACoupledIterationConvergesAtOnce) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    s.couplingscheme = 13;
    volgende_iv_punt(&cv, 0.0, 0.1, 11);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_EQ(cv.iter_all, 2);
    EXPECT_EQ(cv.iter_psi, 0);
    EXPECT_EQ(dc_Gummel_iteration_all(cv), 0);
    EXPECT_EQ(cv.iter_all, 1);
    EXPECT_EQ(cv.iter_psi, 0);
    s.maxiter = 1;
    volgende_iv_punt(&cv, 0.1, 0.11, 2);
    EXPECT_EQ(CONVERGENTIEFALING, 1);
    EXPECT_EQ(cv.iter_all, -1);
}

}  // namespace

namespace {

// The damped potential update of the outer loop (a last try). A solve that ends within the first
// kDampedFrom outer iterations is the same to the last bit with and without it. A loop made to run
// on (the potential iteration reporting a change every time, as above) has its update damped
// after reversals (which the undamped loop counts) and still ends on the same steady state: the
// damped loop's fixed point is the undamped one's, so the current agrees within the current test's
// tolerance, the rows hold their continuity within the current check, and the damping ends with
// its scope.
TEST(DampedOuterPotential, LeavesShortSolvesAloneAndKeepsTheSteadyState) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    ASSERT_EQ(s.couplingscheme, kGummel);
    volgende_iv_punt(&cv, 0.0, 0.3, 4);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    // The solves compared start from the same node variables on the same mesh: the mesh of the
    // start is kept (a refinement in the first solve would give the second another mesh).
    s.recalculate_mesh = 0;
    const auto start = std::make_unique<NodeVariables>();
    SaveNodeVariables(cv, *start);
    const int N = cv.mesh.N;

    // A short solve: one voltage step.
    const long reversalsBefore = UndampedPotentialReversals();
    volgende_schatting(&cv, 0.32, 0.02);
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    EXPECT_EQ(UndampedPotentialReversals(), reversalsBefore);
    ASSERT_GT(cv.iter_all, 0);
    ASSERT_LE(cv.iter_all, kDampedFrom);
    const std::vector<double> plain(cv.psi.begin(), cv.psi.begin() + N);
    RestoreNodeVariables(*start, cv);
    {
        const DampedOuterPotential damped;
        volgende_schatting(&cv, 0.32, 0.02);
        ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    }
    EXPECT_EQ(DampedOuterIterations(), 0);
    for (int i = 0; i < N; ++i) EXPECT_EQ(cv.psi[i], plain[i]) << i;

    // A long loop, undamped and damped, from the same state.
    s.currentcheck_rel = 1e-2;
    s.termination_J_rel = 1e-3;
    s.maxiter = 1000;
    s.termination_psi = -1.0;
    s.maxiter_psi = 0;
    s.exceed_psi = 4;
    // The undamped loop counts the reversals that the damped one cuts (and only those).
    RestoreNodeVariables(*start, cv);
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, kDampedFrom);
    const long reversals = UndampedPotentialReversals();
    EXPECT_GT(reversals, reversalsBefore);
    extraheer_stroom(&cv, -2);
    const double undamped = cv.J_median;
    RestoreNodeVariables(*start, cv);
    {
        const DampedOuterPotential damped;
        EXPECT_TRUE(OuterPotentialDamped());
        ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    }
    EXPECT_EQ(UndampedPotentialReversals(), reversals);
    EXPECT_FALSE(OuterPotentialDamped());
    EXPECT_GT(cv.iter_all, kDampedFrom);
    EXPECT_GT(DampedOuterIterations(), 0);
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(cv.J_converged, 1);
    EXPECT_NEAR(cv.J_median, undamped, std::max(s.termination_J_abs, 1e-3 * std::fabs(undamped)));
    const ContinuityImbalance m = ContinuityImbalanceOf(cv);
    EXPECT_LE(std::max(m.electrons, m.holes),
              std::max({s.currentcheck_abs, s.currentcheck_rel * std::fabs(cv.J_median), 2.0 * m.rounding}));
}

}  // namespace

namespace {

// The stop on a negligible current (a last try). A junction in the dark is solved back to zero bias
// from a step away, with a uniformity tolerance that no spread meets (the node currents of a blocked
// cell). Its node currents scatter by some 1e-6 mA/cm2 about zero, negligible to an absolute
// tolerance of 1e-3: without the stop the loop runs to its limit, and counts the solve as one that
// met a still state with a negligible current; with it the loop ends past the minimum count on the
// state that the plain solve reaches, which holds its own balance. A current that is not negligible
// to the absolute tolerance does not stop the loop, nor count.
struct NegligibleCase {
    const char* name;
    bool stop;            // within a StopOnNegligibleCurrent
    double absTolerance;  // termination_J_abs
    bool ends;            // the loop ends before its limit
    long counted;         // solves counted as having met such a state
};

std::ostream& operator<<(std::ostream& os, const NegligibleCase& c) { return os << c.name; }

class NegligibleCurrent : public ::testing::TestWithParam<NegligibleCase> {};

TEST_P(NegligibleCurrent, StopsOnlyWithinItsScopeOnAStillStateOfNegligibleCurrent) {
    const NegligibleCase& c = GetParam();
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    volgende_iv_punt(&cv, 0.0, 0.05, 2);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    const auto start = std::make_unique<NodeVariables>();
    SaveNodeVariables(cv, *start);
    const int N = cv.mesh.N;

    // The plain solve at zero bias.
    volgende_schatting(&cv, 0.0, -0.05);
    ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    ASSERT_GT(cv.iter_all, 2);  // past the minimum count of the limit below
    const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N), EFn(cv.EFn.begin(), cv.EFn.begin() + N),
        EFp(cv.EFp.begin(), cv.EFp.begin() + N);

    RestoreNodeVariables(*start, cv);
    s.maxiter = 14;  // minimum count 2
    s.currentcheck_abs = std::nan("");
    s.currentcheck_rel = 0.0;
    s.termination_J_abs = c.absTolerance;
    const long before = SolvesStalledOnNegligibleCurrent();
    volgende_schatting(&cv, 0.0, -0.05);
    {
        std::optional<StopOnNegligibleCurrent> stop;
        if (c.stop) stop.emplace();
        ASSERT_EQ(dc_Gummel_iteration_all(cv), 0);
    }
    EXPECT_EQ(SolvesStalledOnNegligibleCurrent() - before, c.counted);
    if (!c.ends) {
        EXPECT_EQ(cv.iter_all, -1);
        return;
    }
    EXPECT_GT(cv.iter_all, 2);
    EXPECT_LT(cv.iter_all, s.maxiter);
    // The same state as the plain solve's, to the tolerances of the sub-iterations (kT).
    for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(cv.psi[i], psi[i], s.termination_psi) << i;
        EXPECT_NEAR(cv.EFn[i], EFn[i], s.termination_Fn) << i;
        EXPECT_NEAR(cv.EFp[i], EFp[i], s.termination_Fp) << i;
    }
    s.currentcheck_abs = 1e-15;
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(SolvedStateIsConsistent(cv), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, NegligibleCurrent,
                         ::testing::Values(NegligibleCase{"WithoutTheStop", false, 1e-3, false, 1},
                                           NegligibleCase{"WithTheStop", true, 1e-3, true, 1},
                                           NegligibleCase{"CurrentNotNegligible", true, 1e-300, false, 0}),
                         [](const ::testing::TestParamInfo<NegligibleCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Gummel iterations before the coupling whose coupled iteration fails go on from the state at the
// switch-over, on that state's mesh: the coupled iteration refines the mesh at its steps, and the
// state laid on the refined mesh would hold the right contact's potential at an inner node (or at
// none), a solve that converges to the cell at another bias. From one Gummel iteration of a jump
// from equilibrium the coupled iteration of the junction fails at each of these biases; the solve
// must end at the bias asked for, with the current the Gummel scheme finds there.
TEST(GummelThenCoupled, FailedSwitchOverGoesOnOnTheMeshOfItsState) {
    for (const double V : {0.3, 0.7, 1.1}) {
        SCOPED_TRACE("V = " + std::to_string(V));
        std::unique_ptr<Device> gummel = JunctionInEquilibrium(1e-16);
        std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
        ASSERT_NE(gummel, nullptr);
        ASSERT_NE(dev, nullptr);
        CalculationVariables& cv = *dev->cv;
        ConvergenceParameters& s = dev->calc->convParas;
        s.recalculate_mesh = gummel->calc->convParas.recalculate_mesh = 1;
        s.couplingscheme = 14;
        s.maxiter_beforecoupling = 1;
        gummel->calc->convParas.couplingscheme = 11;
        const long failedBefore = SwitchOversFailed();
        volgende_schatting(&cv, V, V);
        ASSERT_GE(dc_Gummel_iteration_all(cv), 0);
        ASSERT_GE(cv.iter_all, 0);
        ASSERT_GT(SwitchOversFailed(), failedBefore) << "the case no longer takes the failed switch-over";
        const int N = cv.mesh.N;
        const CalculationParameters& c = *dev->calc;
        EXPECT_NEAR(cv.psi[N - 1], (c.Fi_m_left - c.Fi_m_right - V) / c.kT, 1e-12);
        EXPECT_DOUBLE_EQ(cv.Va, V);
        volgende_schatting(gummel->cv.get(), V, V);
        ASSERT_GE(dc_Gummel_iteration_all(*gummel->cv), 0);
        ASSERT_GE(gummel->cv->iter_all, 0);
        extraheer_stroom(&cv, -2);
        extraheer_stroom(gummel->cv.get(), -2);
        const double J = gummel->cv->J_median;
        ASSERT_GT(J, 0.0);  // a forward diode
        // Both within the current test's tolerance of the steady state.
        EXPECT_NEAR(cv.J_median, J, 2.0 * std::max(s.termination_J_rel * J, s.termination_J_abs));
    }
}

// Which runs end unconverged at their limit as the Gummel scheme (a solve under the fully coupled
// scheme then leaves out the Gummel iterations that would repeat them): a plain Gummel run, or one
// whose switch-over to the coupled iteration failed and whose continuation ran out; not a run that
// converged. A jump from equilibrium to 0.7 V, as above.
TEST(GummelThenCoupled, RunsThatEndAtTheirLimitAsTheGummelScheme) {
    struct Case {
        int scheme;
        int maxiter;
        bool atTheLimit;
    };
    for (const Case& c : {Case{11, 3, true}, Case{11, 1000, false}, Case{14, 3, true}}) {
        SCOPED_TRACE("scheme " + std::to_string(c.scheme) + ", limit " + std::to_string(c.maxiter));
        std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
        ASSERT_NE(dev, nullptr);
        CalculationVariables& cv = *dev->cv;
        ConvergenceParameters& s = dev->calc->convParas;
        s.recalculate_mesh = 1;
        s.couplingscheme = c.scheme;
        s.maxiter = c.maxiter;
        s.maxiter_beforecoupling = 1;
        const long failedBefore = SwitchOversFailed();
        volgende_schatting(&cv, 0.7, 0.7);
        dc_Gummel_iteration_all(cv);
        if (c.scheme == 14) {
            ASSERT_GT(SwitchOversFailed(), failedBefore) << "the case no longer fails its switch-over";
        }
        EXPECT_EQ(cv.iter_all == -1, c.atTheLimit);
        EXPECT_EQ(c.atTheLimit, GummelIterationsEndedAtTheirLimit());
    }
}

// A run whose state stops changing past the start of the current test, which it fails, ends as at
// its limit, failed, at the third outer iteration in a row that moves nothing and changes the levels
// by no more than their rounding, instead of making the same state again up to the limit. A junction
// at 0.3 V from its estimate converges in three outer iterations, the third moving nothing (the run
// with the usual tolerances ends there); with tolerances of the current test that no state passes
// and that test starting at once (a limit of 10: from the third outer iteration on), the same run
// makes two more such outer iterations, at three Newton steps each (the potential's and each
// carrier's first), and ends: not seven more, to its limit. Where a drift at the limit would be
// searched (second carrier runs allowed) the run goes on to it.
TEST(GummelThenCoupled, AStateThatStopsMovingPastTheCurrentTestEndsTheRun) {
    enum Run { kTestPassable, kTestFailing, kDriftSearched };
    long steps[3] = {0, 0, 0};
    for (const Run run : {kTestPassable, kTestFailing, kDriftSearched}) {
        SCOPED_TRACE(run);
        std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
        ASSERT_NE(dev, nullptr);
        CalculationVariables& cv = *dev->cv;
        ConvergenceParameters& s = dev->calc->convParas;
        s.recalculate_mesh = 0;
        s.couplingscheme = 11;
        s.maxiter = run == kTestPassable ? 1000 : 10;
        if (run != kTestPassable) s.termination_J_abs = s.termination_J_rel = 0.0;
        std::optional<SecondCarrierRuns> secondRuns;
        if (run == kDriftSearched) secondRuns.emplace();
        volgende_schatting(&cv, 0.3, 0.3);
        const long stationaryBefore = RunsStationaryBeforeTheLimit();
        const long stepsBefore = solverCounters.gummelSteps;
        dc_Gummel_iteration_all(cv);
        steps[run] = solverCounters.gummelSteps - stepsBefore;
        if (run == kTestPassable) {
            ASSERT_EQ(cv.iter_all, 3) << "the case no longer converges at the third outer iteration";
            continue;
        }
        EXPECT_EQ(cv.iter_all, -1);
        EXPECT_EQ(RunsStationaryBeforeTheLimit(), stationaryBefore + (run == kTestFailing ? 1 : 0));
        // Where the drift was searched at the limit, the run did not end there as it was.
        EXPECT_EQ(GummelIterationsEndedAtTheirLimit(), run == kTestFailing);
    }
    EXPECT_EQ(steps[kTestFailing] - steps[kTestPassable], 2 * 3);
    EXPECT_EQ(steps[kDriftSearched] - steps[kTestPassable], 7 * 3);
}

// Whether an outer iteration run's current still settles, over the outer iterations past the start
// of the current test: a converging current is never judged stalled, however slowly it closes in
// (down to its test's bound) or however it swings while doing so; a current that cycles (an exact
// cycle longer than a window, as a continuation was seen to repeat every 150 outer iterations) or
// churns without closing in (a deterministic pseudo-random current between two bounds, as one
// swinging by a factor 2 on a mesh refined at each iteration) is, within a few windows of its
// period; so is one settled to a floor above its test's bound (a current test no state passes).
struct SettlingCase {
    const char* name;
    double (*current)(int k);  // the current of outer iteration k (from 0)
    double bound;              // the current test's bound
    int stalledBy;             // the iteration by which it must be judged stalled; 0: never (1000)
};

std::ostream& operator<<(std::ostream& os, const SettlingCase& c) { return os << c.name; }

class Settling : public ::testing::TestWithParam<SettlingCase> {};

TEST_P(Settling, StallsOnlyWhereTheCurrentStopsClosingIn) {
    const SettlingCase& c = GetParam();
    CurrentSettling settling;
    int stalledAt = -1;
    for (int k = 0; k < 1000 && stalledAt < 0; ++k)
        if (settling.Stalled(c.current(k), c.bound)) stalledAt = k;
    if (c.stalledBy == 0) {
        EXPECT_EQ(stalledAt, -1);
    } else {
        EXPECT_GE(stalledAt, 0);
        EXPECT_LE(stalledAt, c.stalledBy);
    }
}

constexpr int W = CurrentSettling::kWindow;
constexpr int kStall = (CurrentSettling::kWindowsWithoutProgress + 1) * W;

INSTANTIATE_TEST_SUITE_P(
    Table, Settling,
    ::testing::Values(
        // Linear convergence at 0.995 an iteration: the spread shrinks by 22 % a window.
        SettlingCase{"SlowlyConverging", [](int k) { return 1.0 + std::pow(0.995, k); }, 1e-12, 0},
        // Swinging about its limit with a shrinking amplitude.
        SettlingCase{"SwingingWhileClosingIn",
                     [](int k) { return 1.0 + (k % 2 == 0 ? 1.0 : -1.0) * std::pow(0.99, k); }, 1e-12, 0},
        // Settled below its test's bound: not stalled (the current test ends such a run).
        SettlingCase{"SettledWithinItsBound", [](int k) { return 1.0 + 1e-9 * (k % 3); }, 1e-6, 0},
        SettlingCase{"CyclingWithAPeriodOf150",
                     [](int k) { return 1.0 + 0.04 * std::sin(2.0 * M_PI * (k % 150) / 150.0); }, 1e-6,
                     150 + kStall + W},
        SettlingCase{"Churning",
                     [](int k) {
                         const unsigned h = static_cast<unsigned>(k) * 2654435761u;
                         return 5e4 + 8e4 * ((h >> 8) % 65536) / 65536.0;
                     },
                     1e-3 * 1.3e5, 10 * W},
        SettlingCase{"SettledAboveItsBound", [](int k) { return 1.0 + 1e-6 * (k % 3); }, 0.0, kStall}),
    [](const ::testing::TestParamInfo<SettlingCase>& i) { return std::string(i.param.name); });

// States of a Gummel run handed to the alternation's record, offsets (kT) of the equilibrium's
// potential and levels at a few nodes, outer iterations 1 to 10: from the second repeat of an
// exact cycle of period two on, each state is put halfway between itself and the state the
// iteration before left, to the bit, except right after a mesh change; a mesh change before the
// cycle starts the count again. A swing that closes in, a cycle of steps below the least step,
// steady convergence are left alone, and a run interrupted by another counts from the interruption.
struct AlternationCase {
    const char* name;
    double (*offset)(int k);  // at outer iteration k
    int meshChangedAt;        // the outer iteration that changed the mesh (0: none)
    bool interrupted;         // another run keeps its states between iterations 3 and 4
    std::vector<int> halved;  // the iterations whose states are put halfway
};

std::ostream& operator<<(std::ostream& os, const AlternationCase& c) { return os << c.name; }

class Alternation : public ::testing::TestWithParam<AlternationCase> {};

TEST_P(Alternation, OnlyACycleOfPeriodTwoHalvesTheIterations) {
    const AlternationCase& c = GetParam();
    std::unique_ptr<Device> dev = JunctionInEquilibrium(0.0);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N), EFn(cv.EFn.begin(), cv.EFn.begin() + N),
        EFp(cv.EFp.begin(), cv.EFp.begin() + N);
    const std::vector<int> nodes = {N / 3, N / 3 + 1, N / 2};
    const auto put = [&](double d) {
        for (const int i : nodes) {
            cv.psi[i] = psi[i] + 0.3 * d;
            cv.EFn[i] = EFn[i] + d;
            cv.EFp[i] = EFp[i] - 0.5 * d;
        }
    };
    StateAlternation alternation;
    EXPECT_FALSE(alternation.Damping());
    std::vector<int> halved;
    std::vector<double> left(N), leftPsi(N), leftEFp(N);  // what the iteration before left
    for (int k = 1; k <= 10; ++k) {
        if (c.interrupted && k == 4) {
            StateAlternation other;
            put(7.0);
            other.Step(cv, 1, 0);
        }
        put(c.offset(k));
        const std::vector<double> raw(cv.EFn.begin(), cv.EFn.begin() + N), rawPsi(cv.psi.begin(), cv.psi.begin() + N),
            rawEFp(cv.EFp.begin(), cv.EFp.begin() + N);
        const int lastMeshChange = c.meshChangedAt != 0 && k >= c.meshChangedAt ? c.meshChangedAt : 0;
        if (alternation.Step(cv, k, lastMeshChange)) {
            halved.push_back(k);
            EXPECT_TRUE(alternation.Damping());
            EXPECT_EQ(alternation.Fraction(), 0.5);
            for (const int i : nodes) {
                EXPECT_EQ(cv.EFn[i], 0.5 * left[i] + 0.5 * raw[i]) << k << " node " << i;
                EXPECT_EQ(cv.psi[i], 0.5 * leftPsi[i] + 0.5 * rawPsi[i]) << k << " node " << i;
                EXPECT_EQ(cv.EFp[i], 0.5 * leftEFp[i] + 0.5 * rawEFp[i]) << k << " node " << i;
                EXPECT_EQ(cv.u[i], std::exp(cv.EFn[i]) - cv.an) << k << " node " << i;
            }
        } else {
            for (const int i : nodes) EXPECT_EQ(cv.EFn[i], raw[i]) << k << " node " << i;
        }
        std::copy_n(cv.EFn.begin(), N, left.begin());
        std::copy_n(cv.psi.begin(), N, leftPsi.begin());
        std::copy_n(cv.EFp.begin(), N, leftEFp.begin());
    }
    EXPECT_EQ(halved, c.halved);
}

double PeriodTwo(int k) { return k % 2 == 0 ? 4.5 : 0.0; }

INSTANTIATE_TEST_SUITE_P(
    Table, Alternation,
    ::testing::Values(
        AlternationCase{"CycleOfPeriodTwo", PeriodTwo, 0, false, {4, 5, 6, 7, 8, 9, 10}},
        AlternationCase{"CycleWhoseMeshChanged", PeriodTwo, 4, false, {7, 8, 9, 10}},
        AlternationCase{"MeshChangeWhileHalving", PeriodTwo, 6, false, {4, 5, 7, 8, 9, 10}},
        AlternationCase{"CycleSettlingInto", [](int k) { return PeriodTwo(k) + std::pow(0.1, k); }, 0, false,
                        {6, 7, 8, 9, 10}},
        AlternationCase{"SwingClosingIn", [](int k) { return std::pow(-0.9, k); }, 0, false, {}},
        AlternationCase{"CycleBelowTheLeastStep",
                        [](int k) { return k % 2 == 0 ? 0.5 * StateAlternation::kLeastStep : 0.0; }, 0, false, {}},
        AlternationCase{"SteadyConvergence", [](int k) { return std::pow(0.5, k); }, 0, false, {}},
        AlternationCase{"InterruptedByAnotherRun", PeriodTwo, 0, true, {7, 8, 9, 10}}),
    [](const ::testing::TestParamInfo<AlternationCase>& i) { return std::string(i.param.name); });

// States that keep alternating though each iteration is halved (a slope below -3): the damped
// states settle into a cycle of their own, and the fraction is halved again at each such cycle,
// down to its least; each damped state is the fraction of its step from the one before, to the bit.
TEST(Alternation, ACycleOutlastingTheHalvingTakesSmallerFractions) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(0.0);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    const int node = cv.mesh.N / 3;
    const double level = cv.EFn[node];
    StateAlternation alternation;
    std::vector<double> fractions;
    double left = level;
    for (int k = 1; k <= 400; ++k) {
        const double f = alternation.Damping() ? alternation.Fraction() : 0.5;
        cv.EFn[node] = level + (k % 2 == 0 ? 4.5 : 0.0);
        const double raw = cv.EFn[node];
        if (alternation.Step(cv, k, 0)) {
            EXPECT_EQ(cv.EFn[node], (1.0 - f) * left + f * raw) << k;
        }
        if (fractions.empty() || fractions.back() != alternation.Fraction()) fractions.push_back(alternation.Fraction());
        left = cv.EFn[node];
    }
    // 1 before the cycle, then every halving down to the least fraction, whose damped cycle (0.035 kT)
    // still lies above the least step.
    std::vector<double> expected = {1.0};
    for (double f = 0.5; f >= StateAlternation::kLeastFraction; f *= 0.5) expected.push_back(f);
    EXPECT_EQ(fractions, expected);
}

// A coupled iteration that refines the mesh at one of its steps says so (the outer loop's current
// test then does not average with a state it saved on the mesh before); one that leaves the mesh
// as it was does not. The junction jumped from equilibrium to a forward bias on the adaptive mesh
// gains nodes at the coupled iteration's steps; with the refinement off it keeps its mesh.
TEST(CoupledIterationMesh, ARefinementAtItsStepsIsReported) {
    for (const int refine : {1, 0}) {
        SCOPED_TRACE("recalculate_mesh = " + std::to_string(refine));
        std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
        ASSERT_NE(dev, nullptr);
        CalculationVariables& cv = *dev->cv;
        dev->calc->convParas.recalculate_mesh = refine;
        dev->calc->convParas.couplingscheme = 13;
        volgende_schatting(&cv, 0.6, 0.6);
        const int N = cv.mesh.N;
        const std::vector<double> x(cv.mesh.x.begin(), cv.mesh.x.begin() + N);
        fully_coupled_iteration(cv, nullptr);
        const bool changed = cv.mesh.N != N || !std::equal(x.begin(), x.end(), cv.mesh.x.begin());
        EXPECT_EQ(changed, refine == 1) << "the case no longer shows a refinement at the coupled steps";
        EXPECT_EQ(CoupledIterationRefinedTheMesh(), changed);
    }
}

// A mesh change of the outer iteration leaves the new mesh's Bernoulli values to the potential's
// run of the next outer iteration (marked behind the potential; NaN here, so that a reader taking
// them as they are cannot pass): formed, they are those the change forms at once, to the bit, and
// an outer run that ends right after its mesh change (its limit of one outer iteration) leaves
// them formed from its final potential.
TEST(OuterMeshChange, BernoulliValuesLeftBehindAreFormedBeforeTheyAreRead) {
    std::vector<std::unique_ptr<Device>> twins;
    for (const bool behind : {false, true}) {
        twins.push_back(JunctionInEquilibrium(1e-16));
        ASSERT_NE(twins.back(), nullptr);
        CalculationVariables& cv = *twins.back()->cv;
        cv.calcParas->convParas.recalculate_mesh = 1;
        volgende_schatting(&cv, 0.6, 0.6);
        // A step of the electrons' level by 10 kT at one node: its intervals are refined.
        const int k = cv.mesh.N / 3;
        cv.EFn[k] += 10.0;
        cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
        ASSERT_EQ(RecalculateIntervals(cv, behind), 1) << "the case no longer refines its mesh";
        EXPECT_EQ(cv.bernoulliBehind, behind);
        if (behind)
            for (std::size_t j = 2; j < psitest::kPsiArrays.size(); ++j) (cv.*psitest::kPsiArrays[j]).fill(std::nan(""));
        FormBernoulliValuesBehind(cv);
        EXPECT_FALSE(cv.bernoulliBehind);
    }
    const CalculationVariables &formed = *twins[0]->cv, &left = *twins[1]->cv;
    ASSERT_EQ(left.mesh.N, formed.mesh.N);
    const int N = formed.mesh.N;
    for (std::size_t j = 0; j < psitest::kPsiArrays.size(); ++j)
        EXPECT_EQ(std::memcmp((left.*psitest::kPsiArrays[j]).data(), (formed.*psitest::kPsiArrays[j]).data(),
                              N * sizeof(double)),
                  0)
            << "array " << j;

    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = dev->calc->convParas;
    s.recalculate_mesh = 1;
    s.max_ratio = 1.2;  // the solved state's steps are refined further
    s.couplingscheme = 11;
    s.maxiter = 1;
    volgende_schatting(&cv, 0.6, 0.6);
    const int nodes = cv.mesh.N;
    dc_Gummel_iteration_all(cv);
    ASSERT_NE(cv.mesh.N, nodes) << "the case no longer refines its mesh in its outer iteration";
    EXPECT_FALSE(cv.bernoulliBehind);
    std::vector<std::vector<double>> seen;
    for (const psitest::Array a : psitest::kPsiArrays) seen.emplace_back((cv.*a).begin(), (cv.*a).begin() + cv.mesh.N);
    update_psivar(cv);
    for (std::size_t j = 0; j < psitest::kPsiArrays.size(); ++j)
        EXPECT_EQ(std::memcmp(seen[j].data(), (cv.*psitest::kPsiArrays[j]).data(), cv.mesh.N * sizeof(double)), 0)
            << "array " << j;
}

// A mesh change between two runs of the outer iteration carries the state, not the tunnelling
// currents of its intervals: in a hetero-junction whose interface traps take carriers by tunnelling,
// those left at the new mesh's indices make a current the state does not carry. Formed for the new
// mesh, they give the current test the current the solved state's own terms give, to the bit.
TEST(OuterMeshChange, TunnellingCurrentsAreFormedForTheNewMesh) {
    LayerSpec p = Banded(0.3e-6, 1.4, 4.1);
    p.Nd = 0.0;
    p.Na = 1e24;
    LayerSpec n = Banded(0.3e-6, 1.6, 3.9);
    n.Nd = 1e24;
    auto input = FlatBandInput({p, n}, 300.0);
    input->convParas.Tunneliface_allowed = 1;
    InterfaceDefectSpec trap = UnevenCaptureLevel(DEFTYPE_NEUTRAL, 1e16, 0.1);
    trap.tunnelling = 1;
    trap.me = trap.mh = 0.1;
    AddInterfaceDefect(*input, 0, trap);
    Device dev(std::move(input));
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    cv.gp = dev.gen.get();
    ConvergenceParameters& s = dev.calc->convParas;
    s.recalculate_mesh = 1;
    s.couplingscheme = 11;
    volgende_schatting(&cv, 0.4, 0.4);
    dc_Gummel_iteration_all(cv);
    ASSERT_GE(cv.iter_all, 0);
    ASSERT_EQ(cv.tunneling_active, 1);
    RefreshSolvedStateTerms(&cv);

    s.max_ratio = 1.2;  // the solved state's steps are refined further
    const int nodes = cv.mesh.N;
    ASSERT_EQ(RecalculateIntervals(cv), 1) << "the case no longer refines its mesh";
    ASSERT_NE(cv.mesh.N, nodes);
    const int N = cv.mesh.N;
    const std::vector<double> left(cv.Jn_tunnel.begin(), cv.Jn_tunnel.begin() + N - 1);
    extraheer_stroom(&cv, -2);
    const double JLeft = cv.J_median;
    FormCurrentTermsOfNewMesh(cv);
    const std::vector<double> formed(cv.Jn_tunnel.begin(), cv.Jn_tunnel.begin() + N - 1);
    extraheer_stroom(&cv, -2);
    const double J = cv.J_median;
    const int converged = cv.J_converged;
    ASSERT_NE(left, formed) << "the case no longer leaves tunnelling currents at other intervals";
    EXPECT_GT(std::fabs(J - JLeft), 1e-3 * std::fabs(J)) << "the current of the misplaced terms (0.4 % off when written)";

    RefreshSolvedStateTerms(&cv);
    EXPECT_EQ(formed, std::vector<double>(cv.Jn_tunnel.begin(), cv.Jn_tunnel.begin() + N - 1));
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(J, cv.J_median);
    EXPECT_EQ(converged, cv.J_converged);
}

}  // namespace
