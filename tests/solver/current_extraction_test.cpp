// Current densities of hand-built states against drift and diffusion currents, the terminal
// current and the uniformity test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "model/diagnostics.h"
#include "model/plot_arrays.h"
#include "model/run_flags.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "tests/results/hand_state.h"

using handstate::Build;
using handstate::HandState;
using handstate::kTq;
using handstate::q;

namespace {

class CurrentExtraction : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        savedVariant_ = calculation_of_current;
        SuppressDisplayUpdating = 0;
    }
    void TearDown() override { calculation_of_current = savedVariant_; }
    int savedVariant_ = 1;
};

std::string VariantName(const ::testing::TestParamInfo<int>& info) { return "variant" + std::to_string(info.param); }

// One layer of 10 um, 101 nodes, uniform n = p = 1e14 cm^-3, and a potential falling linearly so
// that the field is +10 V/cm.
HandState DriftState() {
    HandState s = Build({{10e-6, 101}});
    const double E = 1000.0;  // V/m
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        s.cv->psi[i] = -E * s.cv->mesh.x_m[i] / kTq;
        s.SetElectrons(i, 1e20);
        s.SetHoles(i, 1e20);
    }
    s.Finish();
    return s;
}

// Flat potential; electron and hole densities falling linearly from 1e13 cm^-3 to 0 over 1 um.
HandState DiffusionState() {
    HandState s = Build({{1e-6, 51}});
    const int N = s.cv->mesh.N;
    for (int i = 0; i < N; ++i) {
        const double density = 1e19 * (N - 1 - i) / (N - 1);
        s.SetElectrons(i, density);
        s.SetHoles(i, density);
    }
    s.cv->EFn[N - 1] = s.cv->EFp[N - 1] = 0.0;  // no density: the plain difference is used there
    s.Finish();
    return s;
}

TEST_P(CurrentExtraction, DriftCurrentIsQMuNEAtEveryNode) {
    calculation_of_current = GetParam();
    HandState s = DriftState();
    extraheer_stroom(s.cv.get(), -2);
    const double expected = 0.1 * q * 0.01 * 1e20 * 1000.0;  // mA/cm2: 16.02
    ASSERT_NEAR(16.02, expected, 1e-12);
    for (int i = 0; i < s.cv->mesh.N; ++i) EXPECT_NEAR(j_n[i], expected, 1e-10 * expected) << "node " << i;
}

TEST_P(CurrentExtraction, DiffusionCurrentIsQDGradientAtEveryNode) {
    calculation_of_current = GetParam();
    HandState s = DiffusionState();
    extraheer_stroom(s.cv.get(), -2);
    const double expected = 0.1 * q * (0.01 * kTq) * (1e19 / 1e-6);  // mA/cm2: 41.4918
    ASSERT_NEAR(41.4918, expected, 1e-4);
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        EXPECT_NEAR(j_n[i], -expected, 1e-10 * expected) << "node " << i;
        EXPECT_NEAR(j_p[i], expected, 1e-10 * expected) << "node " << i;
        EXPECT_NEAR(j_tot[i], 0.0, 1e-10 * expected) << "node " << i;
    }
}

TEST_P(CurrentExtraction, EquilibriumHasNoCurrentAndIsUniform) {
    calculation_of_current = GetParam();
    HandState s = Build({{0.5e-6, 30, 2.8e25, 1.04e25, 4.0}, {1e-6, 40, 2.2e24, 1.8e25, 4.4, 1.5}});
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        s.cv->psi[i] = 3.0 * std::sin(7.0 * s.cv->mesh.x[i]);
        s.cv->u[i] = 0.37;
        s.cv->v[i] = 2.5;
        s.cv->EFn[i] = std::log(0.37);
        s.cv->EFp[i] = -std::log(2.5);
    }
    s.Finish();
    s.gp->G.fill(0.3);  // generation enters variant 2 only through R - G
    s.cv->dc_total.rec.fill(0.3);
    extraheer_stroom(s.cv.get(), -2);
    for (int i = 0; i < s.cv->mesh.N; ++i)
        for (const NodeArray* a : {&j_n, &j_p, &jn_tunnel, &jp_tunnel, &j_tot}) EXPECT_EQ(0.0, (*a)[i]) << "node " << i;
    EXPECT_EQ(0.0, s.cv->J_median);
    EXPECT_EQ(0.0, s.cv->J_deviation);
    EXPECT_EQ(1, s.cv->J_converged);
}

INSTANTIATE_TEST_SUITE_P(AllVariants, CurrentExtraction, ::testing::Values(0, 1, 2, 7), VariantName);

// A state whose electron current differs from interval to interval (n quadratic in x).
HandState CurvedState(int layers) {
    std::vector<handstate::Layer> spec;
    for (int l = 0; l < layers; ++l) spec.push_back({1e-6, 11, 2.8e25, 1.04e25, 4.0 + 0.1 * l});
    HandState s = Build(spec);
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        const double x = s.cv->mesh.x[i];
        s.cv->psi[i] = 0.5 * x;
        s.SetElectrons(i, 1e18 * (1.0 + 4.0 * x * x));
        s.SetHoles(i, 1e17 * (2.0 - x));
    }
    s.Finish();
    return s;
}

TEST(CurrentExtractionChoices, VariantZeroGivesTheLastNodeItsLastIntervalCurrent) {
    const int saved = calculation_of_current;
    calculation_of_current = 0;
    HandState s = CurvedState(2);
    extraheer_stroom(s.cv.get(), -2);
    for (int l = 0; l < 2; ++l) {
        const int last = s.cv->mesh.lastPoint[l];
        EXPECT_NE(j_n[last - 2], j_n[last - 1]);
        EXPECT_EQ(j_n[last - 1], j_n[last]);
        EXPECT_EQ(j_p[last - 1], j_p[last]);
    }
    calculation_of_current = saved;
}

TEST(CurrentExtractionChoices, VariantsOneAndTwoAgreeWithoutRecombinationAndGeneration) {
    const int saved = calculation_of_current;
    HandState s = CurvedState(3);
    calculation_of_current = 1;
    extraheer_stroom(s.cv.get(), -2);
    const NodeArray n1 = j_n, p1 = j_p;
    const NodeArray t1 = j_tot;
    calculation_of_current = 2;
    extraheer_stroom(s.cv.get(), -2);
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        EXPECT_EQ(n1[i], j_n[i]) << i;
        EXPECT_EQ(p1[i], j_p[i]) << i;
        EXPECT_EQ(t1[i], j_tot[i]) << i;
    }
    // Interior nodes are the mean of their two intervals, end nodes their only interval.
    calculation_of_current = 0;
    extraheer_stroom(s.cv.get(), -2);
    const NodeArray n0 = j_n;
    EXPECT_DOUBLE_EQ(0.5 * (n0[3] + n0[4]), n1[4]);
    EXPECT_EQ(n0[0], n1[0]);
    EXPECT_EQ(n0[9], n1[10]);
    calculation_of_current = saved;
}

TEST(CurrentExtractionChoices, InterfaceNodesTakeTheCurrentOfTheirOwnLayer) {
    const int saved = calculation_of_current;
    // Two layers with different mobilities and uniform drift: the currents differ by layer. The
    // interval across the interface has zero length, so any use of it would give inf or NaN.
    HandState s =
        Build({{1e-6, 11, 2.8e25, 1.04e25, 4.0, 1.12, 10.0, 0.01}, {1e-6, 11, 2.8e25, 1.04e25, 4.0, 1.12, 10.0, 0.03}});
    for (int i = 0; i < s.cv->mesh.N; ++i) {
        s.cv->psi[i] = -2.0 * s.cv->mesh.x[i];
        s.SetElectrons(i, 1e20);
        s.SetHoles(i, 1e20);
    }
    s.Finish();
    for (int variant : {0, 1, 2}) {
        calculation_of_current = variant;
        extraheer_stroom(s.cv.get(), -2);
        const double field = 2.0 * kTq / 2e-6;
        EXPECT_NEAR(0.1 * q * 0.01 * 1e20 * field, j_n[10], 1e-9 * j_n[10]) << variant;
        EXPECT_NEAR(0.1 * q * 0.03 * 1e20 * field, j_n[11], 1e-9 * j_n[11]) << variant;
    }
    calculation_of_current = saved;
}

// A flux that tunnels through the intervals of each layer (as carriers captured by interface
// traps do) belongs to every node of that layer, the last one included; the zero-length interval
// across the interface and the slot after the last node hold values that must not be read.
TEST(CurrentExtractionChoices, LastNodesTakeTheTunnellingFluxOfTheirLayer) {
    const int saved = calculation_of_current;
    HandState s = Build({{1e-6, 11}, {1e-6, 11}});
    for (int i = 0; i < s.cv->mesh.N; ++i) s.cv->u[i] = s.cv->v[i] = 1.0;
    s.Finish();
    const int N = s.cv->mesh.N, l = s.cv->mesh.lastPoint[0];
    const double S = q * schaal.diffusion * schaal.density[0] / schaal.length;
    const double flux[] = {-10.0 * 2.0 / S, -10.0 * 3.0 / S};  // 2 and 3 mA/cm2 of electrons
    const double hole[] = {10.0 * 0.5 / S, 10.0 * 0.25 / S};   // 0.5 and 0.25 mA/cm2 of holes
    for (int i = 0; i + 1 < N; ++i) {
        const int layer = i < l ? 0 : 1;
        s.cv->Jn_tunnel[i] = flux[layer];
        s.cv->Jp_tunnel[i] = hole[layer];
    }
    s.cv->Jn_tunnel[l] = s.cv->Jp_tunnel[l] = 1e30;
    s.cv->Jn_tunnel[N - 1] = s.cv->Jp_tunnel[N - 1] = -1e30;
    for (int variant : {0, 1, 2}) {
        calculation_of_current = variant;
        extraheer_stroom(s.cv.get(), -2);
        for (int i = 0; i < N; ++i) {
            const int layer = i <= l ? 0 : 1;
            EXPECT_NEAR(layer == 0 ? 2.0 : 3.0, jn_tunnel[i], 1e-12) << variant << " node " << i;
            EXPECT_NEAR(layer == 0 ? 0.5 : 0.25, jp_tunnel[i], 1e-12) << variant << " node " << i;
        }
    }
    calculation_of_current = saved;
}

TEST(CurrentExtractionChoices, TwoNodeLayerInVariantTwoTakesHalfItsHalfBox) {
    const int saved = calculation_of_current;
    calculation_of_current = 2;
    HandState s = Build({{1e-6, 2}});
    for (int i = 0; i < 2; ++i) {
        s.cv->u[i] = s.cv->v[i] = 1.0;
    }
    s.Finish();
    s.cv->dc_total.rec.fill(4.0);
    s.gp->G.fill(1.0);
    extraheer_stroom(s.cv.get(), -2);
    const double S = q * schaal.diffusion * schaal.density[0] / schaal.length;
    // Uplus(0) = Umin(1) = h (R - G) / 2 in current units; half of it corrects each node.
    const double c = 0.1 * 0.5 * (0.5 * 1.0 * 3.0) * S;
    EXPECT_NEAR(-c, j_n[0], 1e-14 * c);
    EXPECT_NEAR(c, j_p[0], 1e-14 * c);
    EXPECT_NEAR(c, j_n[1], 1e-14 * c);
    EXPECT_NEAR(-c, j_p[1], 1e-14 * c);
    calculation_of_current = saved;
}

TEST(CurrentExtractionUniformity, ThresholdFollowsTheMedian) {
    const int saved = calculation_of_current;
    calculation_of_current = 0;
    // No carrier current; the tunnelling flux sets the total node by node (in variant 0 the flux of
    // the node's interval to the right; the last node takes that of its left). Current unit S of
    // the layer: flux f gives -0.1 S f mA/cm2. Five nodes: the odd interval 1 sets node 1 alone.
    HandState s = Build({{1e-6, 5}});
    for (int i = 0; i < 5; ++i) s.cv->u[i] = s.cv->v[i] = 1.0;
    // No carrier flux at all, so no rounding floor of one either: the thresholds alone decide.
    for (int i = 0; i < 5; ++i) s.calc->Dn_x[i] = s.calc->Dp_x[i] = 0.0;
    s.Finish();
    const double S = q * schaal.diffusion * schaal.density[0] / schaal.length;
    struct Case {
        double median;     // mA/cm2
        double threshold;  // mA/cm2
    };
    for (const Case c : {Case{1e-9, 1e-15}, Case{-1e-9, 1e-15}, Case{1.0, 1e-6}, Case{-20.0, 2e-5}, Case{0.0, 1e-15}}) {
        for (int i = 0; i < 4; ++i) s.cv->Jn_tunnel[i] = -10.0 * c.median / S;
        s.cv->Jn_tunnel[1] = -10.0 * (c.median + 0.5 * c.threshold) / S;
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_NEAR(c.median, s.cv->J_median, 1e-14 * std::fabs(c.median)) << c.median;
        EXPECT_EQ(1, s.cv->J_converged) << c.median;
        s.cv->Jn_tunnel[1] = -10.0 * (c.median + 2.0 * c.threshold) / S;
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_EQ(0, s.cv->J_converged) << c.median;
    }
    // A deviation equal to the threshold counts as uniform, one just above it does not.
    s.cv->Jn_tunnel.fill(0.0);
    s.cv->Jn_tunnel[1] = 1e-3;
    extraheer_stroom(s.cv.get(), -2);
    const double deviation = s.cv->J_deviation;
    ASSERT_GT(deviation, 0.0);
    s.calc->convParas.currentcheck_abs = deviation;
    extraheer_stroom(s.cv.get(), -2);
    EXPECT_EQ(1, s.cv->J_converged);
    s.calc->convParas.currentcheck_abs = std::nextafter(deviation, 0.0);
    extraheer_stroom(s.cv.get(), -2);
    EXPECT_EQ(0, s.cv->J_converged);
    calculation_of_current = saved;
}

TEST(CurrentExtractionUniformity, SpreadAtTheRoundingFloorOfTheFluxesIsUniform) {
    const int saved = calculation_of_current;
    // Majority electrons of 1e25 m^-3 in equilibrium on fine intervals: every flux term is of the
    // order q D n / h, about 1e9 mA/cm2, and the current is their difference. A few rounding units
    // of the carrier variable at one node are all the precision a double holds there; a change of
    // 1e-9 of the density is a real current.
    for (int variant : {0, 1, 2}) {
        calculation_of_current = variant;
        HandState s = Build({{0.1e-6, 101, 2.8e25, 1.04e25, 4.0}});
        for (int i = 0; i < s.cv->mesh.N; ++i) s.SetElectrons(i, 1e25);
        s.Finish();
        const double u50 = s.cv->u[50];
        s.cv->u[50] = u50 + 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(u50 + s.cv->an);
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_GT(s.cv->J_deviation, s.calc->convParas.currentcheck_abs) << variant;
        EXPECT_EQ(1, s.cv->J_converged) << variant;
        s.cv->u[50] = u50 + 1e-9 * std::fabs(u50 + s.cv->an);
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_EQ(0, s.cv->J_converged) << variant;
        s.cv->u[50] = std::nan("");
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_EQ(0, s.cv->J_converged) << variant;
    }
    calculation_of_current = saved;
}

// Electrons of 1e25 m^-3 on the left 61 nodes, the potential then falling by 46 kT over ten
// intervals, so that the right 40 nodes hold 1e-20 of that density, and one flat electron level:
// no current, no recombination, no generation, contacts without recombination (the balance of the
// state's terms is 0). A ramp of 1e-13 of the level over the dense nodes gives them a current of
// some 4e-3 mA/cm2 that lies within their precision (some thousands of rounding units of their
// fluxes of 1e9 mA/cm2), while the sparse nodes resolve their zero current to 1e-20 of that. The
// dense nodes outnumber the others: their median lies outside the sparse nodes' precision. Every
// node agrees with the balance within its own precision, and the current is the balance; where the
// sparse nodes carry a current of their own beyond their precision, it is not.
TEST(CurrentExtractionUniformity, BalanceWhereEveryNodeAgreesWithItThoughNotWithTheMedian) {
    const int saved = calculation_of_current;
    for (int variant : {0, 1, 2}) {
        calculation_of_current = variant;
        HandState s = Build({{0.1e-6, 101, 2.8e25, 1.04e25, 4.0}});
        const int N = s.cv->mesh.N;
        s.calc->Sn_left = s.calc->Sn_right = s.calc->Sp_left = s.calc->Sp_right = 0.0;
        s.cv->exp_Va = 1.0;  // no bias
        for (int i = 0; i < N; ++i) s.cv->psi[i] = i <= 60 ? 0.0 : -46.0 * std::min(i - 60, 10) / 10.0;
        s.SetElectrons(0, 1e25);
        const double U = s.cv->u[0] + s.cv->an;
        for (int i = 0; i < N; ++i) {
            s.cv->u[i] = U * (1.0 + (i < 56 ? 1e-13 * (56 - i) : 0.0)) - s.cv->an;
            s.cv->EFn[i] = std::log(U);
            s.cv->v[i] = 0.0;
            s.cv->EFp[i] = 0.0;
        }
        s.Finish();
        ASSERT_EQ(1, BalanceCurrent(*s.cv).applicable) << variant;
        ASSERT_EQ(0.0, BalanceCurrent(*s.cv).current) << variant;
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_EQ(0.0, s.cv->J_median) << variant;
        EXPECT_GT(s.cv->J_deviation, 1e-6) << variant;
        EXPECT_LT(s.cv->J_deviation, 1e-2) << variant;
        // The sparse nodes carrying 1e-2 of their level's ramp: some 1e-13 mA/cm2, far beyond
        // their precision and the absolute current tolerance.
        for (int i = 70; i < N; ++i) s.cv->u[i] = U * (1.0 + 1e-2 * (N - i)) - s.cv->an;
        extraheer_stroom(s.cv.get(), -2);
        EXPECT_NE(0.0, s.cv->J_median) << variant;
    }
    calculation_of_current = saved;
}

TEST(CurrentExtractionUniformity, MedianOfAnEvenCountIsTheMeanOfTheMiddleValues) {
    const int saved = calculation_of_current;
    calculation_of_current = 0;
    // Six nodes, five intervals: node totals 5, -1, 3, 100, 7 and, at the last node, 7 again.
    HandState s = Build({{1e-6, 6}});
    for (int i = 0; i < 6; ++i) s.cv->u[i] = s.cv->v[i] = 1.0;
    s.Finish();
    const double S = q * schaal.diffusion * schaal.density[0] / schaal.length;
    const double totals[] = {5.0, -1.0, 3.0, 100.0, 7.0};
    for (int i = 0; i < 5; ++i) s.cv->Jn_tunnel[i] = -10.0 * totals[i] / S;
    extraheer_stroom(s.cv.get(), -2);
    EXPECT_NEAR(6.0, s.cv->J_median, 1e-12);
    EXPECT_NEAR(94.0, s.cv->J_deviation, 1e-12);
    calculation_of_current = saved;
}

}  // namespace
