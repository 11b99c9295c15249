// The bound on a point's retries: the walk to a point and its walks again from the branch start
// share it; the walk's retries give way to the walks again once they cost what the branch has.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/iv_sweep.h"
#include "model/run_hooks.h"
#include "solver/solver_counters.h"
#include "sweep_fixture.h"

namespace {

// A fake diode whose solves do work: every solve at `failAt` fails after `failedSteps` Newton steps,
// every other one converges in 10.
class CostlyFailureAt : public fakesolver::FakeDiodeSolver {
public:
    double failAt = 0.1;
    long failedSteps = 8000;
    long failedWork = 0;  // the work of the solves that failed
    int SteadyStateSolve(CalculationVariables& state) override {
        const bool failing = std::fabs(state.Va - failAt) < 1e-9;
        const long steps = failing ? failedSteps : 10;
        solverCounters.newtonSteps += steps;
        if (failing) failedWork += steps;
        return FakeDiodeSolver::SteadyStateSolve(state);
    }
};

class PointRetryBound : public sweeptest::SweepTest {};

std::vector<std::string> told;  // what the progress of the calculation told

// A point that fails under every try: its walk takes retries until the bound (kLeastRetryWork here,
// where the solved walks cost next to nothing), and the walks again from the branch start under the
// two schemes of the other family are still made, each in its own steps; the first of them takes
// retries until the bound as well, and the second, whose tries would be past it for the two
// together, takes none. With a bound for each of them the point's failures cost three times the
// bound and more.
TEST_F(PointRetryBound, WalksAgainFromTheBranchStartShareOneBound) {
    CostlyFailureAt failing;
    failing.FailAtVoltage(0.1);
    failing.failedSteps = 10000;
    installed.reset();
    const fakesolver::FakeDiodeSolver::Installed own(failing);
    told.clear();
    const auto savedRetry = runHooks.pointRetry;
    runHooks.pointRetry = [](const std::string& text) { told.push_back(text); };
    Request(-0.2, 0.3, 6);
    const int result = calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT);
    runHooks.pointRetry = savedRetry;
    ASSERT_EQ(1, result);
    EXPECT_EQ(3, actie[REQUEST_IV].ndone);  // the other branch: 0, -0.1, -0.2 V
    EXPECT_EQ(1, IVConvergenceFailure);

    // The retries told in each of the three walks, and the walks given up at the bound.
    int walk = 0, givenUp = 0;
    int retries[3] = {0, 0, 0};
    for (const std::string& t : told) {
        if (t.find(": the walk again from the branch start") != std::string::npos) ++walk;
        if (t.find("retries given up") != std::string::npos) ++givenUp;
        if (t.find(": retry ") != std::string::npos && walk < 3) ++retries[walk];
    }
    EXPECT_EQ(2, walk);
    EXPECT_GE(retries[0], 1);
    EXPECT_GE(retries[1], 1);
    EXPECT_EQ(0, retries[2]);
    EXPECT_EQ(3, givenUp);
    EXPECT_LT(failing.failedWork, 3 * kLeastRetryWork) << failing.failedWork;
}

// A fake diode whose solves each cost `steps` Newton steps and whose point `lostAt` is lost from
// the last point under every try: it converges there only in a walk again from the branch start,
// or (where `failuresBeforeItConverges` is set) after that many failed solves there outside such
// walks, every solve of a walk again failing then. It learns that a walk again is under way from
// the progress of the calculation, as a user does.
class LostFromTheLastPoint : public fakesolver::FakeDiodeSolver {
public:
    double lostAt = 0.2;
    long steps = 1000;
    int failuresBeforeItConverges = -1;  // -1: the point converges only in a walk again
    bool walkingAgain = false;
    int failuresAtThePoint = 0;  // outside the walks again
    long workAtThePoint = 0;     // of every solve there and of the failed ones elsewhere
    int SteadyStateSolve(CalculationVariables& state) override {
        solverCounters.newtonSteps += steps;
        const bool atPoint = std::fabs(state.Va - lostAt) < 1e-9;
        const bool fails = failuresBeforeItConverges < 0
                               ? atPoint && !walkingAgain
                               : walkingAgain || (atPoint && failuresAtThePoint < failuresBeforeItConverges);
        if (atPoint || fails) workAtThePoint += steps;
        if (!fails) return FakeDiodeSolver::SteadyStateSolve(state);
        if (atPoint && !walkingAgain) ++failuresAtThePoint;
        return FailedSolve(state);
    }
};

LostFromTheLastPoint* lost = nullptr;

class RetriesGivingWay : public sweeptest::SweepTest {
protected:
    // The sweep from -0.2 to `stop` V in steps of 0.1 V from the short circuit, the upward branch
    // first: to 0.4 V (as rounded, its first point lies just above 0 V, the point 0.2 V is the third
    // of its branch) or to 0.2 V (0 V exactly, the start of the downward branch 0, -0.1, -0.2 V).
    int Sweep(LostFromTheLastPoint& fake, double stop = 0.4) {
        installed.reset();
        const fakesolver::FakeDiodeSolver::Installed own(fake);
        lost = &fake;
        told.clear();
        const auto savedRetry = runHooks.pointRetry;
        runHooks.pointRetry = [](const std::string& text) {
            told.push_back(text);
            if (text.find(": the walk again from the branch start") != std::string::npos) lost->walkingAgain = true;
            if (text.find("the retries set aside go on") != std::string::npos) lost->walkingAgain = false;
        };
        points = static_cast<int>(std::lround((stop + 0.2) / 0.1)) + 1;
        Request(-0.2, stop, points);
        const int result = calciv(&cv(), actie, START_FROM_SHORT_CIRCUIT);
        runHooks.pointRetry = savedRetry;
        lost = nullptr;
        return result;
    }
    // Every point stored, with the diode's current.
    void ExpectEveryPoint(const LostFromTheLastPoint& fake) {
        EXPECT_EQ(0, IVConvergenceFailure);
        ASSERT_EQ(points, actie[REQUEST_IV].ndone);
        for (int i = 0; i < points; ++i) {
            const double V = Record().iv_as[i];
            EXPECT_NEAR(-0.2 + 0.1 * i, V, 1e-12);
            EXPECT_NEAR(fake.J0 * (std::exp(V / (fake.n * 0.0259)) - 1) - fake.JL, Record().ivcurrent[i], 1e-9);
        }
    }
    // The index in `told` of the first text holding `what`; told.size() where none does.
    static std::size_t FirstTold(const std::string& what) {
        std::size_t k = 0;
        while (k < told.size() && told[k].find(what) == std::string::npos) ++k;
        return k;
    }
    int points = 0;
};

// A point that only the walk again from the branch start carries: the retries from the last point
// give way to it once they have cost what the branch has so far (its first two points) and a tenth
// of their bound (kLeastRetryWork here), instead of running on to that bound first.
TEST_F(RetriesGivingWay, APointOnlyTheWalkAgainCarriesCostsATenthOfTheBound) {
    LostFromTheLastPoint fake;
    ASSERT_EQ(1, Sweep(fake));
    ExpectEveryPoint(fake);
    const std::size_t setAside = FirstTold("retries set aside");
    ASSERT_LT(setAside, told.size());
    EXPECT_EQ(setAside + 1, FirstTold(": the walk again from the branch start"));
    EXPECT_EQ(told.size(), FirstTold("the retries set aside go on"));
    // A tenth of the bound and the last retry's try that passed it.
    EXPECT_GE(fake.workAtThePoint, kLeastRetryWork / 20);
    EXPECT_LE(fake.workAtThePoint, kLeastRetryWork / 10 + 6 * fake.steps);
}

// Where the last point is the branch start itself (0 V, the start of the downward branch), the walk
// again would be the walk from the last point under the other family, which its retries make: they
// do not give way.
TEST_F(RetriesGivingWay, NotWhereTheLastPointIsTheBranchStart) {
    LostFromTheLastPoint fake;
    fake.lostAt = -0.1;
    ASSERT_EQ(1, Sweep(fake, 0.2));
    ExpectEveryPoint(fake);
    EXPECT_EQ(told.size(), FirstTold("retries set aside"));
    EXPECT_LT(FirstTold(": retry "), FirstTold(": the walk again from the branch start"));
}

// Where the walks again from the branch start fail as well, the retries set aside go on from the
// state they went back to, and carry the point that they would have carried without giving way;
// the branch goes on under what its walks had learnt.
TEST_F(RetriesGivingWay, RetriesSetAsideGoOnWhereTheWalksAgainFail) {
    LostFromTheLastPoint fake;
    fake.failuresBeforeItConverges = 16;
    const int chosen = cv().calcParas->convParas.couplingscheme;
    ASSERT_EQ(1, Sweep(fake));
    ExpectEveryPoint(fake);
    EXPECT_EQ(chosen, cv().calcParas->convParas.couplingscheme);
    const std::size_t setAside = FirstTold("retries set aside"), goOn = FirstTold("the retries set aside go on");
    EXPECT_LT(setAside, FirstTold(": the walk again from the branch start"));
    EXPECT_LT(FirstTold(": the walk again from the branch start"), goOn);
    ASSERT_LT(goOn, told.size());
    EXPECT_EQ(16, fake.failuresAtThePoint);
    // The point is carried by a retry after them, and no later point needs a walk again.
    ASSERT_LT(goOn + 1, told.size());
    for (std::size_t k = goOn + 1; k < told.size(); ++k) {
        EXPECT_NE(std::string::npos, told[k].find("V = 0.2000 Volt: retry ")) << told[k];
    }
}

}  // namespace
