// The bound on a point's retries: the walk to a point and its walks again from the branch start
// share it.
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
        if (t.find("the walk again from the branch start") != std::string::npos) ++walk;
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

}  // namespace
