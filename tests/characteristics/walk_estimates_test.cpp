// The other starting estimates of a walk whose sweep a scheme of the other family carries.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/last_tries.h"
#include "model/diagnostics.h"
#include "sweep_fixture.h"

namespace {

// A fake diode on which, from `coupledFrom` on, only the fully coupled scheme converges, and from
// `electronsFrom` on it converges only from a state whose potential inside the cell and hole level
// are those of the last state it solved (the estimate that moves the electron level alone, variant
// 1). It notes the voltage of every solve that failed.
class CoupledFromAnElectronShift : public fakesolver::FakeDiodeSolver {
public:
    double coupledFrom = 0.1, electronsFrom = 0.2;
    std::vector<double> failed;
    int SteadyStateSolve(CalculationVariables& state) override {
        const int N = state.mesh.N;
        bool converges = state.Va < coupledFrom - 1e-9 || state.calcParas->convParas.couplingscheme == 13;
        if (converges && state.Va >= electronsFrom - 1e-9 && static_cast<int>(psi_.size()) == N)
            for (int i = 1; i < N - 1; ++i)
                if (std::fabs(state.psi[i] - psi_[i]) > 1e-9 || std::fabs(state.EFp[i] - EFp_[i]) > 1e-9)
                    converges = false;
        if (!converges) {
            failed.push_back(state.Va);
            ++steadyCalls;
            log.push_back({state.Va, Scale(state), false, true});
            state.iter_all = -1;
            return 0;
        }
        const int r = FakeDiodeSolver::SteadyStateSolve(state);
        psi_.assign(state.psi.begin(), state.psi.begin() + N);
        EFp_.assign(state.EFp.begin(), state.EFp.begin() + N);
        return r;
    }

private:
    std::vector<double> psi_, EFp_;  // of the last state solved
};

class WalkEstimates : public sweeptest::SweepTest {};

// Under the Gummel scheme, the fully coupled one (of the other family) carries the sweep from 0.1 V
// on, and from 0.2 V on only from the estimate that moves the electron level alone. The walk to
// 0.2 V starts under the coupled scheme that carried the walk before it; where the other estimates
// were tried under the chosen scheme only, no try had both, and the sweep was cut there.
TEST_F(WalkEstimates, AreTriedUnderTheSchemeThatCarriedTheLastWalk) {
    const int chosenEstimate = versieschatting;
    versieschatting = 0;
    CoupledFromAnElectronShift failing;
    installed.reset();
    const fakesolver::FakeDiodeSolver::Installed own(failing);
    cv().calcParas->convParas.couplingscheme = 11;
    const std::array<long, kLastTryCount> before = RescueCounts();
    constexpr int n = 31;
    Request(0.0, 0.01 * (n - 1), n);
    const int result = calciv(&cv(), actie, START_AT_FIRST_VOLTAGE);
    versieschatting = chosenEstimate;
    ASSERT_EQ(1, result);
    EXPECT_EQ(0, IVConvergenceFailure);
    ASSERT_EQ(n, actie[REQUEST_IV].ndone);
    for (int i = 0; i < n; ++i) {
        const double V = Record().iv_as[i];
        EXPECT_NEAR(0.01 * i, V, 1e-12);
        EXPECT_NEAR(failing.J0 * (std::exp(V / (failing.n * 0.0259)) - 1) - failing.JL, Record().ivcurrent[i], 1e-9);
    }
    const auto index = [](LastTry t) { return static_cast<std::size_t>(t); };
    const std::array<long, kLastTryCount> after = RescueCounts();
    EXPECT_EQ(1, after[index(LastTry::BranchSchemeOtherEstimate)] - before[index(LastTry::BranchSchemeOtherEstimate)]);
    EXPECT_EQ(1, after[index(LastTry::OtherFamilyScheme)] - before[index(LastTry::OtherFamilyScheme)]);
    // The walks after 0.2 V start under the coupled scheme from the estimate that carried it: none fails.
    ASSERT_FALSE(failing.failed.empty());
    EXPECT_NEAR(0.2, *std::max_element(failing.failed.begin(), failing.failed.end()), 1e-9);
}

}  // namespace
