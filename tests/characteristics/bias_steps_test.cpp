// Stepping a solved state between voltages: refusal, the 1e-9 V threshold, one-point steps, the
// next estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/bias_steps_panel.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/panels.h"
#include "solver/current_extraction.h"
#include "solver/outer_iteration.h"
#include "solver/reference_densities.h"
#include "solver/solved_state.h"
#include "solver/solver_counters.h"
#include "tests/support/device_fixture.h"
#include "tests/support/fake_diode_solver.h"
#include "tests/support/program_fixture.h"

using namespace devicetest;

namespace {

class Stepping : public ::testing::Test {
protected:
    void SetUp() override {
        dev = JunctionInEquilibrium(1e-16);
        ASSERT_NE(dev, nullptr);
        versieschatting = 0;
    }
    std::unique_ptr<Device> dev;
};

TEST_F(Stepping, RefusedStateIsNotTouched) {
    CalculationVariables& cv = *dev->cv;
    cv.iter_all = -1;
    const double psi = cv.psi[10];
    volgende_iv_punt(&cv, 0.0, 0.3, 4);
    EXPECT_EQ(CONVERGENTIEFALING, 1);
    EXPECT_EQ(cv.psi[10], psi);
    EXPECT_EQ(cv.Va, 0.0);
    EXPECT_EQ(onder_belichting(&cv), -1);
    EXPECT_EQ(CONVERGENTIEFALING, 1);
}

TEST_F(Stepping, SameVoltageWithinOneNanovoltIsNotSolved) {
    CalculationVariables& cv = *dev->cv;
    CONVERGENTIEFALING = 1;
    cv.iter_all = 7;
    volgende_iv_punt(&cv, 0.0, 0.5e-9, 2);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_EQ(cv.iter_all, 7);
    EXPECT_EQ(cv.Va, 0.0);
}

// One point between two different voltages steps once, straight to the second.
TEST_F(Stepping, OnePointStepsToTheSecondVoltage) {
    for (int n : {1, 0, -3}) {
        SCOPED_TRACE(n);
        CalculationVariables& cv = *dev->cv;
        const double target = cv.Va + 0.1;
        volgende_iv_punt(&cv, cv.Va, target, n);
        EXPECT_EQ(CONVERGENTIEFALING, 0);
        EXPECT_DOUBLE_EQ(cv.Va, target);
        EXPECT_GE(cv.iter_all, 1);
    }
}

TEST_F(Stepping, FivePointsFromZeroTo04) {
    CalculationVariables& cv = *dev->cv;
    volgende_iv_punt(&cv, 0.0, 0.4, 5);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_DOUBLE_EQ(cv.Va, 0.4);
    const int N = cv.mesh.N;
    // The majority levels at the contacts: holes at 0 on the left (p side), electrons at V/kT on the
    // right (n side), up to the small surface-recombination drop.
    EXPECT_NEAR(cv.EFp[0], 0.0, 1e-3);
    EXPECT_NEAR(cv.EFn[N - 1], 0.4 / 0.0259, 1e-3);
    const CalculationParameters& c = *dev->calc;
    EXPECT_NEAR(cv.psi[N - 1], (c.Fi_m_left - c.Fi_m_right - 0.4) / c.kT, 1e-12);
}

// A solve that always fails at 0.2 V on the way from 0 to 0.4 V in 5 points stops the stepping
// there: the sub-step from 0.1 V is made again in halves down to 1/16 of it, each half that
// converges is kept; after the fourth halving the walk goes on under the Gummel scheme with
// Gummel iterations before the coupling from the state kept before it (0.1875 V), in halves again,
// then under the fully coupled scheme from the state that walk kept before its last halving
// (0.1984375 V), whose failed solves are made again with Gummel iterations before the coupling (the
// last twice more), then under the chosen scheme again from the starting estimates of variants 20
// and 1 in turn (a walk that would start less than 0.1 mV before 0.2 V is not made), and when that
// fails too the failure is reported; nothing beyond 0.2 V is solved,
// whichever way the solve fails.
struct StepFailureCase {
    const char* name;
    fakesolver::FakeDiodeSolver::FailureKind kind;
};

std::ostream& operator<<(std::ostream& os, const StepFailureCase& c) { return os << c.name; }

class SteppingFailure : public ::testing::TestWithParam<StepFailureCase> {};

TEST_P(SteppingFailure, StopsAtTheFailedVoltage) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 0;
    fakesolver::FakeDiodeSolver fake;
    fakesolver::FakeDiodeSolver::Installed installed(fake);
    fake.FailAtVoltage(0.2, GetParam().kind);
    CalculationVariables& cv = *dev->cv;
    volgende_iv_punt(&cv, 0.0, 0.4, 5);
    EXPECT_EQ(CONVERGENTIEFALING, 1);
    const double tried[] = {0.1, 0.2, 0.15, 0.2, 0.175, 0.2, 0.1875, 0.2, 0.19375, 0.2, 0.2, 0.19375, 0.2, 0.196875,
                            0.2, 0.1984375, 0.2, 0.19921875, 0.2,
                            // the fully coupled scheme
                            0.2, 0.2, 0.19921875, 0.2, 0.2, 0.199609375, 0.2, 0.2, 0.1998046875, 0.2, 0.2,
                            0.19990234375, 0.2, 0.2, 0.2, 0.2,
                            // the chosen scheme from the estimate of variant 20 (variant 1 would start
                            // less than 0.1 mV before 0.2 V)
                            0.2, 0.19990234375, 0.2};
    ASSERT_EQ(fake.log.size(), std::size(tried));
    for (std::size_t i = 0; i < std::size(tried); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(fake.log[i].V, tried[i], 1e-12);
        EXPECT_EQ(fake.log[i].failed, tried[i] == 0.2);
    }
    EXPECT_DOUBLE_EQ(cv.Va, 0.2);
}

// A solver that converges only for steps of at most `limit` volts from its last converged voltage:
// the fake diode otherwise.
class StepLimitedSolver : public fakesolver::FakeDiodeSolver {
public:
    explicit StepLimitedSolver(double limit) : limit_(limit) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        if (std::fabs(cv.Va - lastConverged_) > limit_ + 1e-12) {
            log.push_back({cv.Va, Scale(cv), false, true});
            cv.iter_all = -1;
            return -1;
        }
        const int r = FakeDiodeSolver::SteadyStateSolve(cv);
        lastConverged_ = cv.Va;
        return r;
    }

private:
    double limit_;
    double lastConverged_ = 0.0;
};

// A step the solver cannot take at once is halved until it can, as long as 1/16 of the step is
// enough (when it is not, the walks under Gummel iterations before the coupling and then under the
// fully coupled scheme, whose failed solves are made again, halve the step from the start once more,
// 5 and 12 failed solves more, and so do the walks from the other two starting estimates, 5 failed
// solves each); the state then ends solved at the target voltage with the diode's
// current, and each failed try left no trace in the state (the estimate of the next try starts from
// the last solved voltage).
struct HalvingCase {
    double limit;  // V
    int failures;  // failed tries
    bool reaches;  // whether 0.1 V is reached
};

class SteppingInHalves : public ::testing::TestWithParam<HalvingCase> {};

TEST_P(SteppingInHalves, HalvesAFailedStepDownToASixteenth) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 0;
    StepLimitedSolver fake(GetParam().limit);
    fakesolver::FakeDiodeSolver::Installed installed(fake);
    CalculationVariables& cv = *dev->cv;
    cv.J_median = 0.0;
    volgende_iv_punt(&cv, 0.0, 0.1, 2);
    EXPECT_EQ(CONVERGENTIEFALING, GetParam().reaches ? 0 : 1);
    int failures = 0;
    double last = 0.0;
    for (const auto& s : fake.log) {
        EXPECT_LE(s.V, 0.1 + 1e-12);
        if (s.failed) {
            ++failures;
            EXPECT_GT(s.V - last, GetParam().limit);
        } else {
            EXPECT_LE(s.V - last, GetParam().limit + 1e-12);
            EXPECT_GE(s.V - last, 0.1 / 16 - 1e-12);
            last = s.V;
        }
    }
    EXPECT_EQ(failures, GetParam().failures);
    if (GetParam().reaches) {
        EXPECT_DOUBLE_EQ(cv.Va, 0.1);
        EXPECT_NEAR(last, 0.1, 1e-12);
        EXPECT_GE(cv.iter_all, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, SteppingInHalves,
                         ::testing::Values(HalvingCase{0.2, 0, true},        // the whole step
                                           HalvingCase{0.06, 1, true},       // halves of 50 mV
                                           HalvingCase{0.03, 2, true},       // quarters
                                           HalvingCase{0.0065, 4, true},     // sixteenths
                                           HalvingCase{0.006, 32, false}));  // and the other walks

// StepLimitedSolver whose failed solves cost `failCost` Newton steps and whose converged ones
// `solveCost`.
class CostedStepSolver : public StepLimitedSolver {
public:
    CostedStepSolver(double limit, long failCost, long solveCost)
        : StepLimitedSolver(limit), failCost_(failCost), solveCost_(solveCost) {}
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int r = StepLimitedSolver::SteadyStateSolve(cv);
        solverCounters.newtonSteps += cv.iter_all == -1 ? failCost_ : solveCost_;
        return r;
    }

private:
    long failCost_, solveCost_;
};

// Within a sweep (a SchemeOfLastWalk alive) the walks after one that needed halves start from the
// step that converged, and try the step twice as long once they have done as much work as the failed
// tries that shortened it: of 20 walks of 20 mV that converge only in steps of at most `limit`, the
// failed tries are those of the first walk and one for each try of a longer step, fewer the costlier
// a failure is beside a solve. The step of a sub-step's last try (a sixteenth, which may owe its
// state to fallbacks only a last try has) is not remembered, so a remembered step always keeps a
// halving in hand. Outside a sweep, and after Forget (a branch's start: the same count again), each
// walk starts from the whole step.
struct RememberedStepCase {
    double limit;   // V
    long failCost;  // Newton steps of a failed solve
    bool sweep;     // whether the walks are a sweep's
    int failures;   // failed tries over the 20 walks
};

std::ostream& operator<<(std::ostream& os, const RememberedStepCase& c) {
    return os << c.limit << " V, failure " << c.failCost << (c.sweep ? ", sweep" : ", alone");
}

class RememberedStep : public ::testing::TestWithParam<RememberedStepCase> {};

TEST_P(RememberedStep, WalksStartFromTheStepThatConverged) {
    const RememberedStepCase& c = GetParam();
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 0;
    CostedStepSolver fake(c.limit, c.failCost, 10);
    fakesolver::FakeDiodeSolver::Installed installed(fake);
    CalculationVariables& cv = *dev->cv;
    cv.J_median = 0.0;
    std::optional<SchemeOfLastWalk> sweep;
    if (c.sweep) sweep.emplace();
    double V = 0.0;
    for (int branch = 0; branch < 2; ++branch) {
        SCOPED_TRACE(branch);
        if (sweep) sweep->Forget();
        fake.log.clear();
        for (int k = 0; k < 20; ++k, V += 0.02) {
            volgende_iv_punt(&cv, V, V + 0.02, 2);
            ASSERT_EQ(CONVERGENTIEFALING, 0) << k;
            EXPECT_NEAR(cv.Va, V + 0.02, 1e-12);
        }
        EXPECT_EQ(c.failures, std::count_if(fake.log.begin(), fake.log.end(), [](const auto& s) { return s.failed; }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, RememberedStep,
    ::testing::Values(RememberedStepCase{0.012, 100, true, 4},   // halves (20 a walk); whole steps at 7, 13, 19
                      RememberedStepCase{0.012, 1000, true, 1},  // never the whole step again
                      RememberedStepCase{0.012, 0, true, 10},    // the whole step at every other walk
                      RememberedStepCase{0.012, 100, false, 20},
                      RememberedStepCase{0.006, 100, true, 2 + 4},  // quarters (40 a walk); halves at 7, 11, 15, 19
                      RememberedStepCase{0.003, 1000, true, 3},     // eighths (80 a walk)
                      RememberedStepCase{0.0013, 1000, true, 80},   // sixteenths: last tries
                      RememberedStepCase{0.05, 100, true, 0}));

// A solver that fails wherever the estimate has moved a hole level from the last solved state (the
// holes of a region shut in behind a band step, whose iteration cycles from such a start) and is
// the fake diode otherwise.
class HoleLevelBoundSolver : public fakesolver::FakeDiodeSolver {
public:
    explicit HoleLevelBoundSolver(const CalculationVariables& cv) { Record(cv); }
    int SteadyStateSolve(CalculationVariables& cv) override {
        for (int i = 0; i < cv.mesh.N; ++i) {
            if (cv.EFp[i] != EFp_[i]) {
                log.push_back({cv.Va, Scale(cv), false, true});
                cv.iter_all = -1;
                return 0;
            }
        }
        const int r = FakeDiodeSolver::SteadyStateSolve(cv);
        Record(cv);
        return r;
    }

private:
    void Record(const CalculationVariables& cv) { std::copy_n(cv.EFp.begin(), cv.mesh.N, EFp_.begin()); }
    std::array<double, MAX_NUM_MESHPOINTS> EFp_{};
};

// Where every try from the chosen estimate fails (the default estimate moves the hole levels with
// the bias), the walk goes on from the estimate of variant 20, which leaves them, and reaches its
// end; the chosen estimate and scheme are back afterwards, and every point after the switch is
// solved at the first try.
TEST(SteppingEstimates, AWalkThatFailsFromTheChosenEstimateGoesOnFromTheNext) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 0;
    CalculationVariables& cv = *dev->cv;
    const int chosen = cv.calcParas->convParas.couplingscheme;
    HoleLevelBoundSolver fake(cv);
    fakesolver::FakeDiodeSolver::Installed installed(fake);
    volgende_iv_punt(&cv, 0.0, 0.3, 4);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_DOUBLE_EQ(cv.Va, 0.3);
    EXPECT_EQ(versieschatting, 0);
    EXPECT_EQ(cv.calcParas->convParas.couplingscheme, chosen);
    std::vector<double> solved;
    bool failedAfterFirstSolve = false;
    for (const auto& s : fake.log) {
        if (s.failed && !solved.empty()) failedAfterFirstSolve = true;
        if (!s.failed) solved.push_back(s.V);
    }
    EXPECT_FALSE(failedAfterFirstSolve);
    ASSERT_EQ(solved.size(), 3u);
    EXPECT_NEAR(solved[0], 0.1, 1e-12);
    EXPECT_NEAR(solved[1], 0.2, 1e-12);
    EXPECT_NEAR(solved[2], 0.3, 1e-12);
    EXPECT_GT(fake.log.size(), solved.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteppingFailure,
    ::testing::Values(StepFailureCase{"CountMinusOne", fakesolver::FakeDiodeSolver::COUNT_MINUS_ONE},
                      StepFailureCase{"ResultMinusOne", fakesolver::FakeDiodeSolver::RESULT_MINUS_ONE}),
    [](const ::testing::TestParamInfo<StepFailureCase>& i) { return std::string(i.param.name); });

// Variant 20: the potential ramps by -dV/kT over the position between pinned contacts, and the
// electron level moves by the sign rule: towards the new voltage where |EFn| is below |V|/kT when V
// and dV agree in sign, where it is above |V|/kT when they differ.
struct Variant20Case {
    const char* name;
    double V, dV;
    bool movesLow, movesHigh;  // the node with |EFn| 1 and the node with |EFn| 10 (kT)
};

std::ostream& operator<<(std::ostream& os, const Variant20Case& c) { return os << c.name; }

class Variant20Estimate : public ::testing::TestWithParam<Variant20Case> {};

TEST_P(Variant20Estimate, RampsThePotentialAndMovesTheElectronLevel) {
    const Variant20Case& c = GetParam();
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 20;
    CalculationVariables& cv = *dev->cv;
    cv.calcParas->convParas.uv_style = UV_TRADITIONAL;  // the offsets checked below
    const MeshData& m = cv.mesh;
    const int N = m.N;
    for (int i = 0; i < N; ++i) {
        cv.EFn[i] = (i % 2 == 0 ? 1.0 : -10.0);
        cv.u[i] = std::exp(cv.EFn[i]) - cv.an;
    }
    const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
    const std::vector<double> EFp(cv.EFp.begin(), cv.EFp.begin() + N);
    volgende_schatting(&cv, c.V, c.dV);
    versieschatting = 0;
    const double kT = dev->calc->kT;
    const double d = c.dV / 0.0259;
    EXPECT_EQ(cv.psi[0], 0.0);
    for (int i = 1; i + 1 < N; ++i)
        EXPECT_NEAR(cv.psi[i], psi[i] - (c.dV / kT) * (m.x[i] - m.x[0]) / (m.x[N - 1] - m.x[0]), 1e-12) << i;
    const CalculationParameters& p = *dev->calc;
    EXPECT_NEAR(cv.psi[N - 1], (p.Fi_m_left - p.Fi_m_right - c.V) / p.kT, 1e-12);
    EXPECT_NEAR(cv.EFn[4], 1.0 + (c.movesLow ? d : 0.0), 1e-12);
    EXPECT_NEAR(cv.EFn[5], -10.0 + (c.movesHigh ? d : 0.0), 1e-12);
    EXPECT_DOUBLE_EQ(cv.Va, c.V);
    EXPECT_DOUBLE_EQ(cv.an, std::exp(c.V / 0.0259));  // traditional offsets at the new voltage
    for (int i = 0; i < N; ++i) {
        // u carries the offset: its rounding goes with the larger of e^EFn and an.
        EXPECT_NEAR(cv.u[i] + cv.an, std::exp(cv.EFn[i]), 1e-12 * (std::exp(cv.EFn[i]) + cv.an)) << i;
        EXPECT_EQ(cv.EFp[i], EFp[i]) << i;
    }
}

// |V|/kT is 7.7 at 0.2 V: the node at 1 lies below it, the node at -10 above.
INSTANTIATE_TEST_SUITE_P(Cases, Variant20Estimate,
                         ::testing::Values(Variant20Case{"ForwardUp", 0.2, 0.1, true, false},
                                           Variant20Case{"ForwardDown", 0.2, -0.1, false, true},
                                           Variant20Case{"ReverseDown", -0.2, -0.1, true, false},
                                           Variant20Case{"ReverseUp", -0.2, 0.1, false, true},
                                           Variant20Case{"FromZero", 0.0, 0.1, false, false}),
                         [](const ::testing::TestParamInfo<Variant20Case>& i) { return std::string(i.param.name); });

TEST_F(Stepping, DefaultEstimateRampsOverPosition) {
    CalculationVariables& cv = *dev->cv;
    const MeshData& m = cv.mesh;
    const int N = m.N;
    const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
    const std::vector<double> EFn(cv.EFn.begin(), cv.EFn.begin() + N);
    cv.calcParas->convParas.uv_style = UV_TRADITIONAL;  // the offsets checked below
    volgende_schatting(&cv, 0.1, 0.1);
    const double d = 0.1 / 0.0259;
    for (int i = 1; i + 1 < N; ++i) {
        const double r = d * (m.x[i] - m.x[0]) / (m.x[N - 1] - m.x[0]);
        EXPECT_NEAR(cv.psi[i], psi[i] - r, 1e-12) << i;
        EXPECT_NEAR(cv.EFn[i], EFn[i] + r, 1e-12) << i;
        EXPECT_NEAR(cv.u[i] + cv.an, std::exp(cv.EFn[i]), 1e-9 * std::exp(cv.EFn[i])) << i;
        EXPECT_NEAR(cv.v[i] + cv.ap, std::exp(-cv.EFp[i]), 1e-9 * std::exp(-cv.EFp[i])) << i;
    }
    EXPECT_NEAR(cv.EFn[N - 1], EFn[N - 1] + d, 1e-12);
    EXPECT_EQ(cv.psi[0], 0.0);
    EXPECT_DOUBLE_EQ(cv.an, std::exp(d));  // traditional style, gamma 1
    EXPECT_EQ(cv.ap, 1.0);
}

TEST_F(Stepping, VariantOneMovesTheElectronLevelBySignRule) {
    versieschatting = 2;  // any value but 0 and 20
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    for (int i = 0; i < N; ++i) {
        cv.EFn[i] = (i % 2 == 0 ? 1.0 : 10.0);
        cv.u[i] = std::exp(cv.EFn[i]) - cv.an;
    }
    const std::vector<double> EFp(cv.EFp.begin(), cv.EFp.begin() + N);
    const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
    volgende_schatting(&cv, 0.2, 0.1);  // |EFn| below 0.2/kT = 7.7 moves by 0.1/kT
    const double d = 0.1 / 0.0259;
    EXPECT_NEAR(cv.EFn[4], 1.0 + d, 1e-12);
    EXPECT_NEAR(cv.EFn[5], 10.0, 1e-12);
    EXPECT_NEAR(cv.u[4] + cv.an, std::exp(cv.EFn[4]), 1e-9 * std::exp(cv.EFn[4]));
    EXPECT_EQ(cv.EFp[7], EFp[7]);
    EXPECT_EQ(cv.psi[7], psi[7]);
    versieschatting = 0;
}

// A state solved once more with finer tolerances (SolveMoreFinely): under a Gummel scheme the fully
// coupled iteration solves it first, from the state itself; where that fails, the state is put back
// as it was and solved under the scheme as it stands. A fake that records each solve's scheme, its
// potential tolerance and the potential it starts from, and that fails under the schemes it is told
// to after moving the potential (as a failed solve leaves it).
class SchemeRecordingSolver : public fakesolver::FakeDiodeSolver {
public:
    struct Call {
        int scheme;
        double tolerance, psi;
    };
    std::vector<Call> calls;
    std::vector<int> failingSchemes;
    int node = 0;

    int SteadyStateSolve(CalculationVariables& cv) override {
        const int scheme = cv.calcParas->convParas.couplingscheme;
        calls.push_back({scheme, cv.calcParas->convParas.termination_psi, cv.psi[node]});
        if (std::find(failingSchemes.begin(), failingSchemes.end(), scheme) == failingSchemes.end())
            return FakeDiodeSolver::SteadyStateSolve(cv);
        cv.psi[node] += 1.0;
        return FailedSolve(cv);
    }
};

struct FinerSolveCase {
    const char* name;
    int chosen;
    std::vector<int> failing;
    std::vector<int> expected;  // the schemes of the solves in their order
    bool solved;
};

std::ostream& operator<<(std::ostream& os, const FinerSolveCase& c) { return os << c.name; }

class SolvingMoreFinely : public ::testing::TestWithParam<FinerSolveCase> {};

TEST_P(SolvingMoreFinely, UnderAGummelSchemeTheCoupledIterationSolvesFirst) {
    const FinerSolveCase& c = GetParam();
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    ConvergenceParameters& s = cv.calcParas->convParas;
    s.couplingscheme = c.chosen;
    const double tolerance = s.termination_psi;
    SchemeRecordingSolver fake;
    fake.failingSchemes = c.failing;
    fake.node = cv.mesh.N / 2;
    const double psi = cv.psi[fake.node];
    fakesolver::FakeDiodeSolver::Installed installed(fake);

    EXPECT_EQ(c.solved, SolveMoreFinely(&cv));
    EXPECT_EQ(c.solved ? 0 : 1, CONVERGENTIEFALING);
    std::vector<int> schemes;
    for (const SchemeRecordingSolver::Call& call : fake.calls) {
        schemes.push_back(call.scheme);
        // Every solve a hundred times finer than the settings (each the first of its scheme), from
        // the state as it was: the failed coupled solve's potential is put back.
        EXPECT_DOUBLE_EQ(1e-2 * tolerance, call.tolerance);
        EXPECT_EQ(psi, call.psi);
    }
    EXPECT_EQ(c.expected, schemes);
    EXPECT_EQ(c.chosen, s.couplingscheme);
    EXPECT_EQ(tolerance, s.termination_psi);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolvingMoreFinely,
    ::testing::Values(FinerSolveCase{"GummelCoupledSolves", kGummel, {}, {kFullyCoupled}, true},
                      FinerSolveCase{"GummelCoupledFails", kGummel, {kFullyCoupled}, {kFullyCoupled, kGummel}, true},
                      FinerSolveCase{"GummelBothFail", kGummel, {kFullyCoupled, kGummel}, {kFullyCoupled, kGummel}, false},
                      FinerSolveCase{"SwitchingCoupledFails", kGummelThenCoupled, {kFullyCoupled},
                                     {kFullyCoupled, kGummelThenCoupled}, true},
                      FinerSolveCase{"CoupledAlone", kFullyCoupled, {}, {kFullyCoupled}, true}),
    [](const ::testing::TestParamInfo<FinerSolveCase>& i) { return std::string(i.param.name); });

// On the real solver: a state the Gummel scheme solved is solved more finely by the coupled
// iteration alone (no Gummel step), to a state whose current is the Gummel one within the tolerance
// at which the plain iterations stop.
TEST(SolvingMoreFinelyReal, AGummelStateIsSolvedByTheCoupledIteration) {
    std::unique_ptr<Device> dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 0;
    CalculationVariables& cv = *dev->cv;
    cv.calcParas->convParas.couplingscheme = kGummel;
    volgende_iv_punt(&cv, 0.0, 0.3, 4);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    const double gummel = cv.J_median;
    ASSERT_GT(gummel, 0.0);
    const SolverCounters before = solverCounters;
    ASSERT_TRUE(SolveMoreFinely(&cv));
    EXPECT_EQ(before.gummelSteps, solverCounters.gummelSteps);
    EXPECT_GT(solverCounters.newtonSteps, before.newtonSteps);
    EXPECT_EQ(kGummel, cv.calcParas->convParas.couplingscheme);
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(1, SolvedStateIsConsistent(cv));
    EXPECT_NEAR(gummel, cv.J_median, 1e-3 * gummel);
}

}  // namespace

// The controls a solved state makes usable.

namespace {

class SolvedStateControls : public programtest::ProgramTest {};

TEST_F(SolvedStateControls, StartDimmedAndAreEnabled) {
    const std::pair<int, int> controls[] = {{ebpanelhandle, 43},    {ivpanelhandle, 53},        {ivpanelhandle, 51},
                                            {cvpanelhandle, 25},    {cvpanelhandle, 14},        {cfpanelhandle, 16},
                                            {cfpanelhandle, 14},    {qepanelhandle, 12},        {qepanelhandle, 10},
                                            {acpanelhandle, 34},    {acpanelhandle, 32},        {actiepanelhandle, 64},
                                            {actiepanelhandle, 59}, {generationpanelhandle, 34}};
    for (const auto& [panel, control] : controls) {
        int dimmed = 0;
        ASSERT_EQ(ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, dimmed), 0) << panel << " " << control;
        EXPECT_EQ(dimmed, 1);
    }
    EnableSolvedStateControls();
    for (const auto& [panel, control] : controls) {
        int dimmed = 1;
        ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(dimmed, 0) << panel << " " << control;
    }
}

}  // namespace
