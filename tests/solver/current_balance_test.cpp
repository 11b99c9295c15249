// The current of a solved state from the carrier balance of the continuity equations: the same
// current as the node currents where those are precise, the state's current where the node
// currents are rounding noise, the generation over the boxes, the orientation of the parts, and
// the cells and states to which the balance does not apply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "solver/clamping.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "solver/solved_state.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

constexpr double kCharge = 1.602e-19;

// The median of the node totals of the last extraction.
double MedianOfNodeTotals(const CalculationVariables& cv) {
    std::vector<double> t(j_tot.begin(), j_tot.begin() + cv.mesh.N);
    std::sort(t.begin(), t.end());
    const std::size_t n = t.size();
    return n % 2 == 1 ? t[n / 2] : 0.5 * (t[n / 2 - 1] + t[n / 2]);
}

int LayerOf(const MeshData& m, int k) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
    return -1;
}

// A p-n cell of 1 um + 1 um (NA 1e16, ND 1e17 cm^-3, radiative K 1e-10 cm3/s) between flat-band
// contacts, n side first when `mirrored`, solved to a voltage with a uniform generation G
// (m^-3 s^-1).
struct Cell {
    Cell(bool mirrored, double G, int halfBoxes = 1)
        : dev(FlatBandInput(mirrored
                                ? std::vector<LayerSpec>{Doped(1e-6, 1e23, 0.0, 1e-16), Doped(1e-6, 0.0, 1e22, 1e-16)}
                                : std::vector<LayerSpec>{Doped(1e-6, 0.0, 1e22, 1e-16), Doped(1e-6, 1e23, 0.0, 1e-16)},
                            300.0)) {
        ConvergenceParameters& s = dev.input->convParas;
        s.useinterfacecharge = halfBoxes;
        s.recalculate_mesh = 0;  // a fixed mesh keeps the generation set below
        EXPECT_EQ(dev.Build(), 0);
        equilibrium(*dev.cv);
        EXPECT_GE(dev.cv->iter_all, 0);
        CalculationVariables& cv = *dev.cv;
        cv.gp = dev.gen.get();
        for (int k = 0; k < cv.mesh.N; ++k)
            dev.gen->G[k] =
                G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
    }
    // Steps to V in sub-steps of 0.01 V at most; the terms and currents of the solved state.
    bool SolveAt(double V) {
        const int substeps = 1 + static_cast<int>(std::ceil(std::fabs(V - dev.cv->Va) / 0.01 - 1e-9));
        volgende_iv_punt(dev.cv.get(), dev.cv->Va, V, substeps);
        if (CONVERGENTIEFALING != 0) return false;
        RefreshSolvedStateTerms(dev.cv.get());
        extraheer_stroom(dev.cv.get(), -2);
        return true;
    }
    // The uniformity threshold of the extraction for the state's median.
    double Threshold() const {
        const ConvergenceParameters& s = dev.calc->convParas;
        return std::max(s.currentcheck_rel * std::fabs(MedianOfNodeTotals(*dev.cv)), s.currentcheck_abs);
    }
    Device dev;
};

struct PreciseCase {
    const char* name;
    bool mirrored;
    double G;  // m^-3 s^-1
    double V;
    int halfBoxes;
};

class PreciseNodeCurrents : public ::testing::TestWithParam<PreciseCase> {};

// Where the node currents are precise, the balance gives their current to far better than their
// scatter: it is an identity of the discrete equations. The generation part is q G times the
// thickness, the boxes covering the cell once (without the half boxes of the layers' end nodes
// when the rows leave those out).
TEST_P(PreciseNodeCurrents, BalanceGivesTheirCurrent) {
    const PreciseCase c = GetParam();
    Cell cell(c.mirrored, c.G, c.halfBoxes);
    ASSERT_TRUE(cell.SolveAt(c.V));
    const CalculationVariables& cv = *cell.dev.cv;
    const double median = MedianOfNodeTotals(cv);
    ASSERT_EQ(1, cv.J_converged);
    ASSERT_LE(cv.J_deviation, 1e-5 * std::fabs(median)) << "the node currents are precise";

    const CurrentBalance b = BalanceCurrent(cv);
    ASSERT_EQ(1, b.applicable);
    EXPECT_EQ(c.mirrored ? -1 : 1, b.sign);
    EXPECT_EQ(c.mirrored ? 1 : 0, b.leftMinorityIsHoles);
    EXPECT_EQ(c.mirrored ? 1 : 0, b.rightMinorityIsElectrons);
    EXPECT_NEAR(b.current, median, 1e-3 * cv.J_deviation) << "balance " << b.current << ", median " << median;
    // The state's current: the median where the node totals are uniform within the tolerance, the
    // balance where they scatter beyond it (the steps of 0.1 nm at the layers' edges carry
    // majority-carrier fluxes of some 1e10 mA/cm2, whose rounding reaches 1e-5 of these currents).
    EXPECT_EQ(cv.J_deviation <= cell.Threshold() ? median : b.current, cv.J_median);
    // Without the half boxes the rows leave out the half interval next to each layer's end node.
    double covered = 2e-6;  // m
    if (c.halfBoxes == 0)
        for (int l = 0; l < 2; ++l)
            covered -= 0.5 * (cv.mesh.h[cv.mesh.firstPoint[l]] + cv.mesh.h[cv.mesh.lastPoint[l] - 1]) * schaal.length;
    EXPECT_NEAR(b.generation, 0.1 * kCharge * c.G * covered, 1e-9 * (0.1 * kCharge * c.G * covered));
    EXPECT_GT(b.recombination, 0.0);
    // A homojunction: the interface recombines nothing.
    EXPECT_EQ(0.0, b.interfaceRecombination);
    EXPECT_NEAR(b.current, b.sign * (b.leftContact + b.rightContact + b.recombination - b.generation),
                1e-12 * std::fabs(b.current) + 1e-300);
}

INSTANTIATE_TEST_SUITE_P(Cells, PreciseNodeCurrents,
                         ::testing::Values(PreciseCase{"DarkForward", false, 0.0, 0.45, 1},
                                           PreciseCase{"DarkForwardNSideFirst", true, 0.0, -0.45, 1},
                                           PreciseCase{"LitNearShortCircuit", false, 1e27, 0.1, 1},
                                           PreciseCase{"LitNSideFirst", true, 1e27, -0.3, 1},
                                           PreciseCase{"LitWithoutHalfBoxes", false, 1e27, 0.3, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// In reverse bias in the dark the current, some 1e-12 mA/cm2, lies far below the precision of the
// majority-carrier fluxes across the intervals: the node totals scatter beyond the tolerance, and
// the state's current is the balance's, which lies within that scatter. In reverse bias it is the
// generation of the radiative rate, K ni^2 (1 - exp(-0.2 V / kT)) at most, over at most the whole
// cell, less what the contacts supply. A balance outside the scatter (here made so by a
// generation the node currents of the default variant do not see) is not taken.
TEST(AtTheFloor, StateCurrentIsTheBalanceWithinTheScatter) {
    const int saved = calculation_of_current;
    calculation_of_current = 1;
    Cell cell(false, 0.0);
    ASSERT_TRUE(cell.SolveAt(-0.2));
    CalculationVariables& cv = *cell.dev.cv;
    ASSERT_GT(cv.J_deviation, cell.Threshold()) << "the node currents are noise";
    const double median = MedianOfNodeTotals(cv);
    const CurrentBalance b = BalanceCurrent(cv);
    ASSERT_EQ(1, b.applicable);
    EXPECT_EQ(b.current, cv.J_median);
    EXPECT_LE(std::fabs(b.current - median), cv.J_deviation);
    // Reverse bias: the contacts supply minority carriers (their surface currents towards them are
    // negative) and the bulk generates net, the radiative rate K ni^2 (1 - exp(-0.2 V / kT)) at most,
    // over the whole thickness at most.
    EXPECT_LT(b.current, 0.0);
    EXPECT_LT(b.leftContact, 0.0);
    EXPECT_LT(b.rightContact, 0.0);
    const double ni2 = 2.8e25 * 1.04e25 * std::exp(-1.12 / 0.0259);
    const double whole = 0.1 * kCharge * 1e-16 * ni2 * -std::expm1(-0.2 / 0.0259) * 2e-6;  // mA/cm2
    EXPECT_LT(b.recombination, 0.0);
    EXPECT_GT(b.recombination, -whole);

    const double G = 100.0 * cv.J_deviation / (0.1 * kCharge * 2e-6);  // m^-3 s^-1
    for (int k = 0; k < cv.mesh.N; ++k)
        cell.dev.gen->G[k] =
            G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
    extraheer_stroom(&cv, -2);
    ASSERT_GT(std::fabs(BalanceCurrent(cv).current - median), cv.J_deviation);
    EXPECT_EQ(median, cv.J_median);
    calculation_of_current = saved;
}

// Without a balance that gives the total (the minority carriers of both contacts of one kind, or
// tunnelling terms in the state) the state keeps the median, also at the rounding floor.
TEST(NotApplicable, SameMinorityCarriersAtBothContactsOrTunnelling) {
    Cell cell(false, 0.0);
    ASSERT_TRUE(cell.SolveAt(-0.2));
    CalculationVariables& cv = *cell.dev.cv;
    ASSERT_GT(cv.J_deviation, cell.Threshold());
    const int rightType = cell.dev.calc->dopingTypeRight[1];
    cell.dev.calc->dopingTypeRight[1] = 1;  // a p-type right contact: electrons at both contacts
    EXPECT_EQ(0, BalanceCurrent(cv).applicable);
    EXPECT_EQ(0.0, BalanceCurrent(cv).current);
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(MedianOfNodeTotals(cv), cv.J_median);
    cell.dev.calc->dopingTypeRight[1] = rightType;
    cv.tunneling_active = 1;
    EXPECT_EQ(0, BalanceCurrent(cv).applicable);
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(MedianOfNodeTotals(cv), cv.J_median);
    cv.tunneling_active = 0;
    extraheer_stroom(&cv, -2);
    EXPECT_EQ(BalanceCurrent(cv).current, cv.J_median);
}

// A solved state agrees with the balance of its own terms, lit or dark, also at the rounding floor
// of the node currents. A state that does not solve its equations does not: one whose current is
// off by a percent (a wrong branch of a sweep), or whose generation was changed after the solve (a
// profile laid out on another mesh); it is then refused.
struct ConsistencyCase {
    const char* name;
    double G;  // m^-3 s^-1
    double V;
    double currentFactor;    // the state's current is scaled by this after the solve
    double generationAfter;  // > 0: the uniform generation (m^-3 s^-1) set after the solve
    int consistent;
};

class Consistency : public ::testing::TestWithParam<ConsistencyCase> {};

TEST_P(Consistency, OfTheCurrentWithTheBalance) {
    const ConsistencyCase c = GetParam();
    Cell cell(false, c.G);
    ASSERT_TRUE(cell.SolveAt(c.V));
    CalculationVariables& cv = *cell.dev.cv;
    ASSERT_EQ(1, BalanceCurrent(cv).applicable);
    if (c.generationAfter > 0.0) {
        for (int k = 0; k < cv.mesh.N; ++k)
            cell.dev.gen->G[k] = c.generationAfter * schaal.length * schaal.length /
                                 (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
        extraheer_stroom(&cv, -2);
    }
    cv.J_median *= c.currentFactor;
    EXPECT_EQ(c.consistent, SolvedStateIsConsistent(cv))
        << "current " << cv.J_median << ", balance " << BalanceCurrent(cv).current;
}

INSTANTIATE_TEST_SUITE_P(States, Consistency,
                         ::testing::Values(ConsistencyCase{"LitNearShortCircuit", 1e27, 0.1, 1.0, 0.0, 1},
                                           ConsistencyCase{"DarkForward", 0.0, 0.45, 1.0, 0.0, 1},
                                           ConsistencyCase{"DarkReverseAtTheFloor", 0.0, -0.2, 1.0, 0.0, 1},
                                           ConsistencyCase{"LitCurrentOffByAPercent", 1e27, 0.1, 1.01, 0.0, 0},
                                           ConsistencyCase{"DarkCurrentOffByAPercent", 0.0, 0.45, 0.99, 0.0, 0},
                                           ConsistencyCase{"GenerationChangedAfterTheSolve", 1e27, 0.1, 1.0, 2e27, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The balance sums the rates and the contacts' minority currents; it does not see what the state
// carries between them. A state whose p layer carries a thousandth of the current that the n layer
// and the balance give (a carrier's flux lost between them in the rounding of far larger fluxes, so
// that the two contacts pass different currents) is no steady state and is refused; a layer whose
// node totals scatter about the state's current, by as much as the current itself, is the precision
// the state holds there, not a current of its own.
TEST(Consistency, EveryLayerCarriesTheStateCurrent) {
    Cell cell(false, 1e27);
    ASSERT_TRUE(cell.SolveAt(0.1));
    CalculationVariables& cv = *cell.dev.cv;
    ASSERT_EQ(1, SolvedStateIsConsistent(cv));
    const double J = cv.J_median;
    ASSERT_LT(J, -1.0) << "a photocurrent of some mA/cm2";
    const int first = cv.mesh.firstPoint[0], last = cv.mesh.lastPoint[0];
    ASSERT_GT(last - first, 10);
    const std::vector<double> kept(j_tot.begin() + first, j_tot.begin() + last + 1);

    for (int k = first; k <= last; ++k) j_tot[k] = 1e-3 * J;
    EXPECT_EQ(0, SolvedStateIsConsistent(cv)) << "the p layer carries " << 1e-3 * J << " of " << J;
    for (int k = first; k <= last; ++k) j_tot[k] = 0.9 * J;
    EXPECT_EQ(0, SolvedStateIsConsistent(cv)) << "the p layer carries " << 0.9 * J << " of " << J;
    for (int k = first; k <= last; ++k) j_tot[k] = (k % 2 == 0 ? 0.0 : 2.0) * J;
    EXPECT_EQ(1, SolvedStateIsConsistent(cv)) << "the p layer's totals scatter about " << J;

    std::copy(kept.begin(), kept.end(), j_tot.begin() + first);
    EXPECT_EQ(1, SolvedStateIsConsistent(cv));
}

// The iterations resolve the current only to their absolute tolerance, but the balance resolves it
// far more finely. A state whose node totals agree within their precision (uniform) may miss the
// balance by less than that tolerance; one whose node totals do not agree has no current of its
// own to trust: its median missing the balance by half the tolerance is refused, not hidden by it.
// Where the node totals that do not agree about their median all agree with the balance, each
// within its precision (the nodes of large fluxes rounding to zero, the others carrying the
// current), the balance is the state's current.
TEST(Consistency, BelowTheIterationsToleranceTheBalanceDecidesWhereTheNodesDisagree) {
    Cell cell(false, 0.0);
    ASSERT_TRUE(cell.SolveAt(0.1));
    CalculationVariables& cv = *cell.dev.cv;
    const double J = BalanceCurrent(cv).current;
    const double d = 0.5 * cell.dev.calc->convParas.termination_J_abs;
    ASSERT_GT(J, 0.0);
    ASSERT_LT(1e-3 * J, d) << "the relative tolerance lies below half the absolute one";

    cv.J_deviation = 0.0;
    cv.J_median = J - d;
    cv.J_converged = 1;
    EXPECT_EQ(1, SolvedStateIsConsistent(cv)) << "uniform node totals, " << d << " off the balance";
    cv.J_converged = 0;
    EXPECT_EQ(0, SolvedStateIsConsistent(cv)) << "node totals that do not agree, median " << d << " off";
    EXPECT_NE(std::string::npos, InconsistencyOfSolvedState(cv).find("balance of its own terms"));

    const int N = cv.mesh.N;
    const std::vector<double> kept(j_tot.begin(), j_tot.begin() + N);
    // Every node at the balance: the balance is the current.
    std::fill_n(j_tot.begin(), N, J);
    cv.J_median = 0.0;
    cv.J_converged = 0;
    TakeTheBalanceWhereTheNodesAgreeWithIt(&cv);
    EXPECT_EQ(J, cv.J_median);
    EXPECT_EQ(1, cv.J_converged);
    EXPECT_EQ(1, SolvedStateIsConsistent(cv));
    // One node a thousand times the current off: no current is taken.
    j_tot[N / 2] = 1e3 * J + 1.0;
    cv.J_median = 0.0;
    cv.J_converged = 0;
    TakeTheBalanceWhereTheNodesAgreeWithIt(&cv);
    EXPECT_EQ(0.0, cv.J_median);
    EXPECT_EQ(0, cv.J_converged);
    std::copy(kept.begin(), kept.end(), j_tot.begin());
}

// Near the open circuit the generation and the recombination, some 32 mA/cm2 each, cancel to a
// current of a few uA/cm2 to some 10 uA/cm2. A state whose current is 1 % off is off by 1 %,
// however large the terms that cancel: the test is against the net current, not against a share of
// the gross terms (1e-5 of them is more than 1 % of this current). The state solved to that
// precision (once more finely where the sweep would) passes.
TEST(Consistency, NearTheOpenCircuitIsTestedAgainstTheNetCurrent) {
    Cell cell(false, 1e27);
    CalculationVariables& cv = *cell.dev.cv;
    // Up in steps of 0.05 V to the sign change of the current, then by halves into the window.
    double low = 0.3, high = 0.3;
    ASSERT_TRUE(cell.SolveAt(low));
    ASSERT_LT(cv.J_median, 0.0) << "a photocurrent at 0.3 V";
    const double generation = BalanceCurrent(cv).generation;
    ASSERT_NEAR(generation, 0.1 * kCharge * 1e27 * 2e-6, 1e-6 * generation);
    while (cv.J_median < 0.0 && high < 1.0) {
        low = high;
        high += 0.05;
        ASSERT_TRUE(cell.SolveAt(high));
    }
    ASSERT_GT(cv.J_median, 0.0) << "an open circuit below 1 V";
    const auto inWindow = [&] { return std::fabs(cv.J_median) >= 1e-3 && std::fabs(cv.J_median) <= 3e-2; };
    for (int k = 0; k < 30 && !inWindow(); ++k) {
        const double mid = 0.5 * (low + high);
        ASSERT_TRUE(cell.SolveAt(mid));
        (cv.J_median < 0.0 ? low : high) = mid;
    }
    ASSERT_TRUE(inWindow()) << cv.J_median;
    if (SolvedStateIsConsistent(cv) == 0) {
        ASSERT_TRUE(SolveMoreFinely(&cv));
        RefreshSolvedStateTerms(&cv);
        extraheer_stroom(&cv, -2);
    }
    ASSERT_EQ(1, SolvedStateIsConsistent(cv))
        << "current " << cv.J_median << ", balance " << BalanceCurrent(cv).current;
    const double J = cv.J_median;
    EXPECT_LT(0.01 * std::fabs(J), 1e-5 * generation) << "1 % of the current is below 1e-5 of the generation";
    cv.J_median = 1.01 * J;
    EXPECT_EQ(0, SolvedStateIsConsistent(cv));
    cv.J_median = 0.99 * J;
    EXPECT_EQ(0, SolvedStateIsConsistent(cv));
    cv.J_median = J;
}

}  // namespace

// The running sums of the continuity rows: within the rounding of the fluxes at a solved state, and
// at that state with a generation it does not carry (G in the p layer only, no new solve) the change
// of each carrier's current that no rate accounts for, q G d, for either box form of the rows.
TEST(ContinuityImbalance, VanishesAtASolutionAndCountsAGenerationTheStateDoesNotCarry) {
    for (int halfBoxes : {0, 1}) {
        Cell cell(false, 0.0, halfBoxes);
        ASSERT_TRUE(cell.SolveAt(0.3)) << halfBoxes;
        CalculationVariables& cv = *cell.dev.cv;
        const ContinuityImbalance solved = ContinuityImbalanceOf(cv);
        EXPECT_GT(solved.rounding, 0.0);
        EXPECT_LE(solved.electrons, 2.0 * solved.rounding) << halfBoxes;
        EXPECT_LE(solved.holes, 2.0 * solved.rounding) << halfBoxes;
        const int N = cv.mesh.N;
        for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
            EXPECT_LE(std::fabs(RowsRunningSum(cv, kind, N / 2)), 2.0 * solved.rounding) << kind;
            EXPECT_EQ(RowsRunningSum(cv, kind, -1), 0.0);
            EXPECT_EQ(RowsRunningSum(cv, kind, N), 0.0);
        }
        const double G = 1e27, d = 1e-6;  // m^-3 s^-1, m
        for (int k = cv.mesh.firstPoint[0]; k <= cv.mesh.lastPoint[0]; ++k)
            cell.dev.gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[0]);
        const ContinuityImbalance lit = ContinuityImbalanceOf(cv);
        const double expected = 0.1 * kCharge * G * d;  // mA/cm2
        // Rows without the half boxes leave out the half intervals at the layer's two ends.
        const int f = cv.mesh.firstPoint[0], l = cv.mesh.lastPoint[0];
        const double ends = halfBoxes == 1 ? 0.0 : 0.5 * (cv.mesh.x_m[f + 1] - cv.mesh.x_m[f] + cv.mesh.x_m[l] - cv.mesh.x_m[l - 1]);
        const double tolerance = 1e-6 * expected + 0.1 * kCharge * G * ends + 2.0 * solved.rounding;
        EXPECT_NEAR(lit.electrons, expected, tolerance) << halfBoxes << " " << ends;
        EXPECT_NEAR(lit.holes, expected, tolerance) << halfBoxes << " " << ends;
        // The signed sums past the generating layer: for each carrier the generation that no flux
        // carries away, positive.
        EXPECT_NEAR(RowsRunningSum(cv, KIND_ELECTRONS, N - 1), expected, tolerance) << halfBoxes;
        EXPECT_NEAR(RowsRunningSum(cv, KIND_HOLES, N - 1), expected, tolerance) << halfBoxes;
    }
}
