// The Newton iteration of the potential: its limit and failure table, a converged start, damping,
// and a state that cannot give a finite update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "physics/bernoulli.h"
#include "solver/outer_iteration.h"
#include "solver/poisson_iteration.h"
#include "solver/solve_hook.h"
#include "tests/support/device_fixture.h"
#include "tests/support/psi_arrays.h"
#include "ui/headless.h"

using namespace devicetest;

namespace {

std::vector<LayerSpec> Junction() {
    LayerSpec p, n;
    p.d = 2e-6;
    p.Na = 1e22;
    n.d = 1e-6;
    n.Nd = 1e23;
    return {p, n};
}

class PsiIteration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        eerste_schatting(*dev.cv);
        ui::Headless()->clearTranscript();
    }
    ConvergenceParameters& Settings() { return dev.calc->convParas; }
    Device dev{FlatBandInput(Junction(), 300.0)};
};

struct LimitCase {
    const char* name;
    int mode;
    bool message;
    int result;
    int count;  // iter_psi; K + 1 = 1 for the tolerated silent mode
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

class Limit : public PsiIteration, public ::testing::WithParamInterface<LimitCase> {};

// A limit of 0: one Newton step, which does not converge from the first estimate.
TEST_P(Limit, ExceededLimitActsByTheFailureMode) {
    const LimitCase& c = GetParam();
    Settings().maxiter_equilibrium = 0;
    Settings().maxiter_psi = 50;
    Settings().exceed_psi = c.mode;
    int steps = -5;
    EXPECT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, &steps), c.result);
    EXPECT_EQ(dev.cv->iter_psi, c.count);
    EXPECT_EQ(steps, 1);  // one step, one trial of the (switched off) line search
    const auto& said = ui::Headless()->transcript();
    if (c.message) {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(
            said[0],
            "Potential did not converge: Max no of iterations exceeded during Gummel-calculation of variable "
            "psi\nIteration count: 0");
    } else {
        EXPECT_TRUE(said.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Limit,
                         ::testing::Values(LimitCase{"FailWithMessage", 1, true, -1, -1},
                                           LimitCase{"FailSilently", 2, false, -1, -1},
                                           LimitCase{"AcceptWithMessage", 3, true, 0, 0},
                                           LimitCase{"AcceptSilently", 4, false, 0, 1},
                                           LimitCase{"AcceptSilentlyModeZero", 0, false, 0, 1}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(PsiIteration, EquilibriumFlagSelectsItsLimit) {
    Settings().maxiter_equilibrium = 0;
    Settings().maxiter_psi = 200;
    Settings().exceed_psi = 2;
    EXPECT_EQ(dc_Gummel_iteration_psi(*dev.cv, 0, nullptr), 0);
    EXPECT_GT(dev.cv->iter_psi, 0);
    eerste_schatting(*dev.cv);
    EXPECT_EQ(dc_Gummel_iteration_psi(*dev.cv, 7, nullptr), -1);
}

TEST_F(PsiIteration, SolvedStateConvergesInStepZero) {
    ASSERT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, nullptr), 0);
    ASSERT_GT(dev.cv->iter_psi, 0);
    EXPECT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, nullptr), 0);
    EXPECT_EQ(dev.cv->iter_psi, 0);
    EXPECT_LE(dev.cv->max_dpsi, Settings().termination_psi);
}

// With damping 0.5 and no clamping, a step that does not converge moves psi by half the update
// that the next, undamped, iteration from the same state would take in full.
TEST_F(PsiIteration, DampingHalvesTheSteps) {
    Settings().clampingmode = 0;
    Settings().damping_psi = 0.5;
    Settings().maxiter_equilibrium = 0;
    Settings().exceed_psi = 4;
    const std::vector<double> start(dev.cv->psi.begin(), dev.cv->psi.begin() + dev.cv->mesh.N);
    ASSERT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, nullptr), 0);
    const std::vector<double> half(dev.cv->psi.begin(), dev.cv->psi.begin() + dev.cv->mesh.N);
    // The same step undamped.
    std::copy(start.begin(), start.end(), dev.cv->psi.begin());
    update_psivar(*dev.cv);
    Settings().damping_psi = 1.0;
    ASSERT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, nullptr), 0);
    for (int k = 0; k < dev.cv->mesh.N; ++k)
        EXPECT_NEAR(half[k] - start[k], 0.5 * (dev.cv->psi[k] - start[k]), 1e-9 * (1.0 + std::fabs(start[k]))) << k;
}

// A doping that is not a number at one node gives no finite update: the iteration fails and the
// potential keeps its last finite values.
TEST_F(PsiIteration, NaNInTheDopingFailsWithoutSpoilingPsi) {
    dev.calc->Ndop_x[dev.cv->mesh.N / 3] = std::nan("");
    const std::vector<double> start(dev.cv->psi.begin(), dev.cv->psi.begin() + dev.cv->mesh.N);
    EXPECT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, nullptr), -1);
    EXPECT_EQ(dev.cv->iter_psi, -1);
    for (int k = 0; k < dev.cv->mesh.N; ++k) EXPECT_EQ(dev.cv->psi[k], start[k]) << k;

    equilibrium(*dev.cv);
    EXPECT_EQ(dev.cv->iter_all, -1);
    EXPECT_EQ(CONVERGENTIEFALING, 1);
    EXPECT_EQ(EquilibriumConvergenceFailure, 1);
    for (int k = 0; k < dev.cv->mesh.N; ++k) EXPECT_TRUE(std::isfinite(dev.cv->psi[k])) << k;
}

// However a run ends (converged, or at its step limit whether that fails or is accepted), the state
// leaves it with the exponentials and Bernoulli values of its final potential, to the bit: the steps
// form the exponentials alone, the Bernoulli values must follow once the run is over.
TEST_F(PsiIteration, EveryEndLeavesTheArraysOfTheFinalPotential) {
    struct End {
        int limit, mode, result;
    };
    for (const End e : {End{200, 2, 0}, End{0, 4, 0}, End{2, 4, 0}, End{3, 2, -1}}) {
        eerste_schatting(*dev.cv);
        update_psivar(*dev.cv);
        Settings().maxiter_equilibrium = e.limit;
        Settings().exceed_psi = e.mode;
        ASSERT_EQ(dc_Gummel_iteration_psi(*dev.cv, 1, nullptr), e.result) << e.limit;
        const int N = dev.cv->mesh.N;
        std::vector<std::vector<double>> after;
        for (const psitest::Array a : psitest::kPsiArrays)
            after.emplace_back(((*dev.cv).*a).begin(), ((*dev.cv).*a).begin() + N);
        update_psivar(*dev.cv);
        for (size_t j = 0; j < psitest::kPsiArrays.size(); ++j)
            EXPECT_EQ(std::memcmp(after[j].data(), ((*dev.cv).*psitest::kPsiArrays[j]).data(), N * sizeof(double)), 0)
                << "limit " << e.limit << ", array " << j;
    }
}

}  // namespace

namespace {

// The state after a walk's estimate at V: its exponentials formed, its Bernoulli values left to the
// solve (made NaN here, so that a reader that takes them as they are cannot pass for one that formed
// them first).
void EstimateWithBernoulliBehind(CalculationVariables& cv, double V) {
    EstimateBeforeSolve(&cv, 0, V, V);
    ASSERT_TRUE(cv.bernoulliBehind);
    for (size_t j = 2; j < psitest::kPsiArrays.size(); ++j) (cv.*psitest::kPsiArrays[j]).fill(std::nan(""));
}

// The same estimate with its Bernoulli values formed at once.
void EstimateOfTheWalk(CalculationVariables& cv, double V) {
    volgende_schatting_VELDO_MOST_RECENT(&cv, V, V);
    ASSERT_FALSE(cv.bernoulliBehind);
}

// Compares the state's arrays with those update_psivar forms from its potential, to the bit.
void ExpectArraysOfThePotential(CalculationVariables& cv, const std::string& what) {
    EXPECT_FALSE(cv.bernoulliBehind) << what;
    const int N = cv.mesh.N;
    std::vector<std::vector<double>> seen;
    for (const psitest::Array a : psitest::kPsiArrays) seen.emplace_back((cv.*a).begin(), (cv.*a).begin() + N);
    update_psivar(cv);
    for (size_t j = 0; j < psitest::kPsiArrays.size(); ++j)
        EXPECT_EQ(std::memcmp(seen[j].data(), (cv.*psitest::kPsiArrays[j]).data(), N * sizeof(double)), 0)
            << what << ", array " << j;
}

// A solve hook that records whether the state it is handed holds the Bernoulli values of its potential.
class CheckingHook : public SolveHook {
public:
    int PotentialSolve(CalculationVariables& cv, int, int*) override { return Check(cv); }
    int SteadyStateSolve(CalculationVariables& cv) override { return Check(cv); }
    void EvaluateSolvedState(CalculationVariables&) override {}
    int checked = 0;

private:
    int Check(CalculationVariables& cv) {
        ++checked;
        ExpectArraysOfThePotential(cv, "handed to the hook");
        return 0;
    }
};

}  // namespace

// A bias estimate leaves the Bernoulli values to the potential's run of the solve after it: however
// that run ends (converged, at its step limit whether failing or accepted, at its first step), the
// state leaves it with the values of its final potential, to the bit, and no longer marked behind
// (a limit below 0 ends the run before its first step).
TEST_F(PsiIteration, BernoulliValuesLeftByAnEstimateAreFormedAtEveryEnd) {
    struct End {
        int limit, mode, result;
    };
    for (const End e : {End{200, 2, 0}, End{0, 4, 0}, End{2, 4, 0}, End{1, 2, -1}, End{-1, 2, -1}, End{-1, 4, 0}}) {
        eerste_schatting(*dev.cv);
        update_psivar(*dev.cv);
        EstimateWithBernoulliBehind(*dev.cv, 0.3);
        Settings().maxiter_psi = e.limit;
        Settings().exceed_psi = e.mode;
        ASSERT_EQ(dc_Gummel_iteration_psi(*dev.cv, 0, nullptr), e.result) << e.limit;
        ExpectArraysOfThePotential(*dev.cv, "limit " + std::to_string(e.limit));
    }
}

// Every other road from the estimate forms the values before anything reads them: the solve under the
// fully coupled scheme, and a replaced potential or steady-state solve.
TEST_F(PsiIteration, OtherReadersOfAnEstimateGetTheBernoulliValuesFormed) {
    eerste_schatting(*dev.cv);
    update_psivar(*dev.cv);
    EstimateWithBernoulliBehind(*dev.cv, 0.2);
    FormBernoulliValuesBehind(*dev.cv);
    ExpectArraysOfThePotential(*dev.cv, "formed on demand");

    CheckingHook hook;
    solveHook = &hook;
    EstimateWithBernoulliBehind(*dev.cv, 0.25);
    dc_Gummel_iteration_psi(*dev.cv, 0, nullptr);
    EstimateWithBernoulliBehind(*dev.cv, 0.3);
    dc_Gummel_iteration_all(*dev.cv);
    solveHook = nullptr;
    EXPECT_EQ(hook.checked, 2);

    // The fully coupled scheme's first outer iteration reads them without a potential's run first:
    // from the estimate with its values left behind it ends on the potential it reaches from the
    // estimate with its values formed.
    std::vector<std::vector<double>> ends;
    for (const bool behind : {false, true}) {
        Device own{FlatBandInput(Junction(), 300.0)};
        ASSERT_EQ(own.Build(), 0);
        CalculationVariables& cv = *own.cv;
        own.calc->convParas.couplingscheme = kFullyCoupled;
        own.calc->convParas.maxiter = 1;
        eerste_schatting(cv);
        update_psivar(cv);
        if (behind)
            EstimateWithBernoulliBehind(cv, 0.1);
        else
            EstimateOfTheWalk(cv, 0.1);
        dc_Gummel_iteration_all(cv);
        EXPECT_FALSE(cv.bernoulliBehind);
        ends.emplace_back(cv.psi.begin(), cv.psi.begin() + cv.mesh.N);
    }
    ASSERT_EQ(ends[0].size(), ends[1].size());
    EXPECT_EQ(std::memcmp(ends[0].data(), ends[1].data(), ends[0].size() * sizeof(double)), 0);
}
