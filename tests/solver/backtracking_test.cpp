// The line search: its first step lengths, pass limits and threshold on model merits, and on a
// real cell the state it leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "characteristics/equilibrium.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "solver/backtracking.h"
#include "solver/clamping.h"
#include "solver/poisson.h"
#include "solver/poisson_iteration.h"
#include "solver/tridiagonal.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

ConvergenceParameters Defaults() {
    SetDefaultValues();
    ConvergenceParameters s = DefaultParameters.convergence;
    s.usebacktracking = 1;
    return s;
}

struct FirstLambdaCase {
    const char* name;
    double meritRatio;  // merit of the full step over the merit at the entry point
    double lambda;      // the step length the quadratic model gives, clamped
};

class FirstStepLength : public ::testing::TestWithParam<FirstLambdaCase> {};

// With one pass allowed the search stops at the untried length of the quadratic model:
// f0 / (f0 + f) clamped to [0.2, 0.7] of the length tried.
TEST_P(FirstStepLength, IsTheClampedQuadraticModel) {
    ConvergenceParameters s = Defaults();
    s.maxbacktracksteps = 0;
    const double f0 = 3.0;
    int trials = 0;
    int count = 0;
    const double lambda = BacktrackStepLength(
        s, f0, -2.0 * f0, 1e-12,
        [&](double l) {
            ++trials;
            EXPECT_EQ(l, 1.0);
            return GetParam().meritRatio * f0;
        },
        &count);
    EXPECT_NEAR(lambda, GetParam().lambda, 1e-15);
    EXPECT_EQ(trials, 1);
    EXPECT_EQ(count, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstStepLength,
                         ::testing::Values(FirstLambdaCase{"MeritDoubled", 2.0, 1.0 / 3.0},
                                           FirstLambdaCase{"MeritUnchanged", 1.0, 0.5},
                                           FirstLambdaCase{"MeritTenfold", 10.0, 0.2}),
                         [](const ::testing::TestParamInfo<FirstLambdaCase>& i) { return std::string(i.param.name); });

TEST(BacktrackStepLength, NegativePassLimitTriesNothing) {
    ConvergenceParameters s = Defaults();
    s.maxbacktracksteps = -1;
    int count = 0;
    int trials = 0;
    const double lambda = BacktrackStepLength(
        s, 1.0, -2.0, 0.0, [&](double) { return ++trials, 5.0; }, &count);
    EXPECT_EQ(lambda, 1.0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(trials, 0);
}

TEST(BacktrackStepLength, AFullStepThatDecreasesEnoughIsKept) {
    const ConvergenceParameters s = Defaults();
    int count = 0;
    EXPECT_EQ(BacktrackStepLength(
                  s, 1.0, -2.0, 0.0, [](double) { return 0.5; }, &count),
              1.0);
    EXPECT_EQ(count, 1);
}

// A merit that never falls: the lengths shrink by at least 0.7 per pass and the search ends on
// the first tried length below 0.001, at the latest in pass 20.
TEST(BacktrackStepLength, EndsOnTheShortestLengthWhenNothingHelps) {
    const ConvergenceParameters s = Defaults();
    std::vector<double> tried;
    int count = 0;
    const double lambda = BacktrackStepLength(
        s, 1.0, -2.0, 0.0, [&](double l) { return tried.push_back(l), 1.0 + 10.0 * l; }, &count);
    ASSERT_FALSE(tried.empty());
    EXPECT_LT(lambda, s.backtrack_minlambda);
    EXPECT_EQ(lambda, tried.back());
    EXPECT_EQ(count, static_cast<int>(tried.size()));
    EXPECT_LE(count, 21);
    for (std::size_t k = 1; k < tried.size(); ++k) {
        EXPECT_LE(tried[k], 0.7 * tried[k - 1] * (1 + 1e-14));
        EXPECT_GE(tried[k], 0.2 * tried[k - 1] * (1 - 1e-14));
    }
}

// A quadratic merit along the step with its minimum at 0.4: the cubic passes find a length
// that meets the sufficient decrease.
TEST(BacktrackStepLength, FindsASufficientDecreaseOnAQuadraticMerit) {
    const ConvergenceParameters s = Defaults();
    const double f0 = 1.0;
    // f(l) = f0 - 2 f0 l + c l^2 with c chosen so that the minimum lies at l = 0.4.
    const double c = 2.0 * f0 / (2.0 * 0.4);
    auto f = [&](double l) { return f0 - 2.0 * f0 * l + c * l * l; };
    int count = 0;
    const double lambda = BacktrackStepLength(s, f0, -2.0 * f0, 0.0, f, &count);
    EXPECT_LT(f(lambda), f0 + s.backtrack_alpha * lambda * (-2.0 * f0));
    EXPECT_NEAR(lambda, 0.4, 1e-12);  // the quadratic model is exact here
    EXPECT_EQ(count, 2);
}

// A merit already below the threshold after a failed full step: the untried length of the
// model scales the step and the count is 1.
TEST(BacktrackStepLength, ThresholdEndsAfterTheNextLength) {
    const ConvergenceParameters s = Defaults();
    int count = 0;
    const double lambda = BacktrackStepLength(
        s, 1e-6, -2e-6, 1e-3, [](double) { return 1e-6; }, &count);
    EXPECT_EQ(lambda, 0.5);
    EXPECT_EQ(count, 1);
}

TEST(BacktrackStepLength, MeritThatIsNotANumberGoesOnWithTheUpperBound) {
    const ConvergenceParameters s = Defaults();
    std::vector<double> tried;
    int count = 0;
    BacktrackStepLength(
        s, 1.0, -2.0, 0.0,
        [&](double l) {
            tried.push_back(l);
            return tried.size() == 1 ? std::numeric_limits<double>::quiet_NaN() : 0.0;
        },
        &count);
    ASSERT_EQ(tried.size(), 2u);
    EXPECT_EQ(tried[1], 0.7);
}

TEST(HalfSumOfSquares, IsHalfTheSquaredNorm) {
    const double F[] = {3.0, -4.0, 12.0};
    EXPECT_DOUBLE_EQ(HalfSumOfSquares(F, 3), 0.5 * 169.0);
    EXPECT_EQ(HalfSumOfSquares(F, 0), 0.0);
}

LayerSpec Material(double d, double Nd, double Na) {
    LayerSpec s;
    s.d = d;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

// A pn cell at the first estimate of equilibrium with a potential that is off: a Newton update
// of the potential and its line search.
struct PotentialSearch : public ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        CalculationVariables& cv = *dev.cv;
        eerste_schatting(cv);
        for (int k = 0; k < cv.mesh.N; ++k) cv.psi[k] += 3.0 * std::sin(3.0 * cv.mesh.x[k]);
        for (int l = 0; l + 1 < cv.mesh.numberOfLayers; ++l)
            cv.psi[cv.mesh.firstPoint[l + 1]] = cv.psi[cv.mesh.lastPoint[l]];
        update_psivar(cv);
        totale_ifrdcbijdrage(cv);
        totale_rdcbijdrage_multilevel(cv);
        cv.calcParas->convParas.usebacktracking = 1;
        cv.calcParas->convParas.recalculate_mesh = 1;
    }
    // The full Newton update of the potential.
    std::vector<double> NewtonUpdate() {
        CalculationVariables& cv = *dev.cv;
        const int N = cv.mesh.N;
        std::vector<double> F(MAX_NUM_MESHPOINTS), d(MAX_NUM_MESHPOINTS), extra(MAX_NUM_LAYERS);
        trimatrix J(N);
        calculate_dc_residue_psi(cv, F);
        calculate_dc_jacobian_psi(cv, J, extra);
        EXPECT_EQ(calculate_dc_delta_psi(cv, J, extra, F, d), 0);
        return d;
    }
    // The search of the potential step d leaves it whole: length 1, one pass, the step, its record
    // and the state as at entry.
    void ExpectLeftWhole(std::vector<double> d) {
        CalculationVariables& cv = *dev.cv;
        const std::vector<double> d0 = d;
        const auto psi = cv.psi;
        const auto rho = cv.dc_total.rho;
        cv.max_dpsi = 0.4;
        int steps = 7;
        EXPECT_EQ(BacktrackingNewtonStep(d.data(), cv, KIND_PSI, &steps), 1.0);
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(d, d0);
        EXPECT_EQ(cv.max_dpsi, 0.4);
        EXPECT_EQ(cv.psi, psi);
        EXPECT_EQ(cv.dc_total.rho, rho);
    }
    Device dev{{Material(0.5e-6, 0.0, 1e23), Material(0.5e-6, 1e23, 0.0)}};
};

TEST_F(PotentialSearch, LeavesTheStateAsAtEntryButStepAndRecord) {
    CalculationVariables& cv = *dev.cv;
    std::vector<double> d = NewtonUpdate();
    // Scale the update up so that the full step overshoots and the search has to shorten it.
    for (double& e : d) e *= 4.0;
    cv.max_dpsi = 0.4;
    const auto psi = cv.psi;
    const auto exp_psi = cv.exp_psi;
    const auto bern = cv.Bern_n_plus;
    const auto rec = cv.dc_total.rec;
    const auto rho = cv.dc_total.rho;
    const auto u = cv.u;
    const std::vector<double> d0 = d;
    int steps = 0;
    const double lambda = BacktrackingNewtonStep(d.data(), cv, KIND_PSI, &steps);
    ASSERT_GT(lambda, 0.0);
    EXPECT_LT(lambda, 1.0);
    EXPECT_GE(steps, 2);
    EXPECT_EQ(cv.psi, psi);
    EXPECT_EQ(cv.exp_psi, exp_psi);
    EXPECT_EQ(cv.Bern_n_plus, bern);
    EXPECT_EQ(cv.dc_total.rec, rec);
    EXPECT_EQ(cv.dc_total.rho, rho);
    EXPECT_EQ(cv.u, u);
    EXPECT_NEAR(cv.max_dpsi, 0.4 * lambda, 1e-15);
    for (int k = 0; k < cv.mesh.N; ++k) EXPECT_EQ(d[k], d0[k] * lambda);
    EXPECT_EQ(cv.calcParas->convParas.recalculate_mesh, 0);

    // The shortened step lowers the merit enough.
    std::vector<double> F(MAX_NUM_MESHPOINTS);
    calculate_dc_residue_psi(cv, F);
    const double f0 = HalfSumOfSquares(F.data(), cv.mesh.N);
    for (int k = 0; k < cv.mesh.N; ++k) cv.psi[k] += d[k];
    update_psivar(cv);
    totale_rdcbijdrage_multilevel(cv);
    calculate_dc_residue_psi(cv, F);
    EXPECT_LT(HalfSumOfSquares(F.data(), cv.mesh.N), f0 * (1.0 - 2.0 * 1e-4 * lambda));
}

TEST_F(PotentialSearch, RecordScaledByTheStepLength) {
    CalculationVariables& cv = *dev.cv;
    std::vector<double> d = NewtonUpdate();
    int steps = 0;
    cv.max_dpsi = 0.4;
    const double lambda = BacktrackingNewtonStep(d.data(), cv, KIND_PSI, &steps);
    EXPECT_DOUBLE_EQ(cv.max_dpsi, 0.4 * lambda);
}

TEST_F(PotentialSearch, SwitchedOffChangesNothing) {
    CalculationVariables& cv = *dev.cv;
    cv.calcParas->convParas.usebacktracking = 0;
    ExpectLeftWhole(NewtonUpdate());
    EXPECT_EQ(cv.calcParas->convParas.recalculate_mesh, 1);
}

TEST_F(PotentialSearch, UnknownKindChangesNothing) {
    CalculationVariables& cv = *dev.cv;
    std::vector<double> d(MAX_NUM_MESHPOINTS, 1.0);
    int steps = 0;
    EXPECT_EQ(BacktrackingNewtonStep(d.data(), cv, 5, &steps), -1.0);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(d[0], 1.0);
    EXPECT_EQ(cv.calcParas->convParas.recalculate_mesh, 1);
}

// The carriers may also be named by the codes of their trial writes: -10 searches as -1 does,
// 10 as +1.
TEST_F(PotentialSearch, CarrierKindsByEitherCode) {
    CalculationVariables& cv = *dev.cv;
    const int N = cv.mesh.N;
    for (const auto& [kind, alias] :
         {std::pair{KIND_ELECTRONS, BACKTRACK_ELECTRONS}, std::pair{KIND_HOLES, BACKTRACK_HOLES}}) {
        std::vector<double> d(MAX_NUM_MESHPOINTS, 0.0);
        for (int k = 0; k < N; ++k) d[k] = 2.0 * std::sin(5.0 * cv.mesh.x[k]);
        std::vector<double> e = d;
        cv.max_dEFn = cv.max_dEFp = 2.0;
        int steps = 0, aliasSteps = 0;
        const double lambda = BacktrackingNewtonStep(d.data(), cv, kind, &steps);
        const double records[] = {cv.max_dEFn, cv.max_dEFp};
        cv.max_dEFn = cv.max_dEFp = 2.0;
        EXPECT_EQ(BacktrackingNewtonStep(e.data(), cv, alias, &aliasSteps), lambda) << kind;
        EXPECT_NE(lambda, -1.0) << kind;
        EXPECT_EQ(aliasSteps, steps) << kind;
        EXPECT_EQ(e, d) << kind;
        EXPECT_EQ(cv.max_dEFn, records[0]) << kind;
        EXPECT_EQ(cv.max_dEFp, records[1]) << kind;
    }
}

// A step along which the merit rises (the Newton step reversed) cannot be mended by a shorter
// length: it is left whole, with its record, after one pass, and the state is as at entry.
TEST_F(PotentialSearch, LeavesAnUphillStepWhole) {
    std::vector<double> d = NewtonUpdate();
    for (double& e : d) e = -e;
    ExpectLeftWhole(d);
}

// The merit at the entry point is of the same function as at the trial points: terms left over
// from another state at entry change neither the step length nor what is restored.
TEST_F(PotentialSearch, MeritAtEntryIgnoresStaleTerms) {
    CalculationVariables& cv = *dev.cv;
    const std::vector<double> newton = NewtonUpdate();
    std::vector<double> d = newton;
    for (double& e : d) e *= 4.0;
    const std::vector<double> d0 = d;
    int steps = 0;
    const double fresh = BacktrackingNewtonStep(d.data(), cv, KIND_PSI, &steps);
    ASSERT_LT(fresh, 1.0);
    for (int k = 0; k < cv.mesh.N; ++k) cv.dc_total.rho[k] = 3.0 * cv.dc_total.rho[k] + 1.0;
    const auto stale = cv.dc_total.rho;
    d = d0;
    EXPECT_EQ(BacktrackingNewtonStep(d.data(), cv, KIND_PSI, &steps), fresh);
    EXPECT_EQ(cv.dc_total.rho, stale);
}

// The equilibrium solve of the potential ends at the same potential with the search on or off.
TEST_F(PotentialSearch, EquilibriumAgreesWithTheSearchOnOrOff) {
    CalculationVariables& cv = *dev.cv;
    const auto start = cv.psi;
    cv.calcParas->convParas.termination_psi = 1e-10;
    int steps = 0;
    ASSERT_EQ(dc_Gummel_iteration_psi(cv, 1, &steps), 0);
    const auto on = cv.psi;
    cv.psi = start;
    update_psivar(cv);
    cv.calcParas->convParas.usebacktracking = 0;
    ASSERT_EQ(dc_Gummel_iteration_psi(cv, 1, &steps), 0);
    for (int k = 0; k < cv.mesh.N; ++k) EXPECT_NEAR(on[k], cv.psi[k], 1e-6);
}

// A carrier trial point keeps u + an = exp(EFn), clamping the exponent at 225.
TEST_F(PotentialSearch, CarrierTrialPointKeepsTheInvariant) {
    CalculationVariables& cv = *dev.cv;
    std::vector<double> x(cv.mesh.N);
    for (int k = 0; k < cv.mesh.N; ++k) x[k] = -2.0 + 0.01 * k;
    x[0] = 400.0;
    UpdateBacktrackCalcVars(cv, x.data(), BACKTRACK_ELECTRONS);
    for (int k = 1; k < cv.mesh.N; ++k) EXPECT_NEAR(cv.u[k] + cv.an, std::exp(x[k]), 1e-12 * std::exp(x[k]));
    EXPECT_EQ(cv.EFn[0], 400.0);
    EXPECT_NEAR(cv.u[0] + cv.an, std::exp(225.0), 1e-12 * std::exp(225.0));
    UpdateBacktrackCalcVars(cv, x.data(), BACKTRACK_HOLES);
    for (int k = 1; k < cv.mesh.N; ++k) EXPECT_NEAR(cv.v[k] + cv.ap, std::exp(-x[k]), 1e-12 * std::exp(-x[k]));
}

}  // namespace
