// Full solves with band-to-band tunnelling: a p+/n+ junction in reverse bias under the Gummel (11)
// and the fully coupled (13) schemes converges with a uniform current (the boundary rows take their
// share of the band-to-band terms), and its reverse current rises steeply with the field, as the
// transmission of the gap does. The carrier iteration of a tunnelling cell reaches the same state
// with the off-band elements in its solve and without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/run_flags.h"
#include "physics/band_to_band_tunnelling.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/continuity_iteration.h"
#include "solver/current_extraction.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "solver/term_updates.h"
#include "tests/characteristics/low_frequency_charge.h"
#include "tests/support/device_fixture.h"
#include "ui/headless.h"

using namespace devicetest;

namespace {

// A cell whose layers all tunnel band to band when `on`; masses 0.2.
std::unique_ptr<Device> BandToBandCell(const std::vector<LayerSpec>& layers, bool on) {
    auto input = FlatBandInput(layers, 300.0);
    input->convParas.TunnelBtoB_allowed = on ? 1 : 0;
    input->convParas.Tunnelcontact_allowed = 0;
    input->convParas.Tunnelintraband_allowed = 0;
    for (int l = 0; l < input->cellParas.numberoflayers; ++l) {
        MaterialParameters& m = input->cellParas.layer[l].material;
        m.TunnelingInLayer = on ? 1 : 0;
        calcset_test::Uniform(m.Massn, 0.2);
        calcset_test::Uniform(m.Massp, 0.2);
    }
    return std::make_unique<Device>(std::move(input));
}

// The input set of a device made current for the calculation, restored at the end of the scope.
struct Current {
    InputParameters saved = parameterset1;
    explicit Current(const Device& dev) {
        parameterset1.cellParas = dev.input->cellParas;
        parameterset1.convParas = dev.input->convParas;
    }
    ~Current() { parameterset1 = saved; }
};

struct Point {
    double V, J;
    int failed, uniform;
    double deviation;
};

// Equilibrium, then steps of `step` volts to `to`, the current extracted at every step.
std::vector<Point> Sweep(Device& dev, int scheme, double to, double step) {
    std::vector<Point> points;
    dev.calc->convParas.couplingscheme = scheme;
    equilibrium(*dev.cv);
    if (dev.cv->iter_all < 0) return points;
    dev.cv->gp = dev.gen.get();
    const int n = static_cast<int>(std::lround(std::fabs(to / step)));
    for (int i = 1; i <= n; ++i) {
        const double from = to * (i - 1) / n, V = to * i / n;
        volgende_iv_punt(dev.cv.get(), from, V, 2);
        const int failed = CONVERGENTIEFALING;
        RefreshSolvedStateTerms(dev.cv.get());
        extraheer_stroom(dev.cv.get(), -2);
        points.push_back({V, dev.cv->J_median, failed, dev.cv->J_converged, dev.cv->J_deviation});
        if (failed != 0) break;
    }
    return points;
}

class ReverseBiasedJunction : public ::testing::TestWithParam<int> {};

// p+ (NA 1e19 cm^-3) on n+ (ND 1e19), 0.2 um each, from 0 to -1 V in steps of 0.05 V. The largest
// field grows from about 1.3e8 to 1.8e8 V/m, and exp(-B/F) with it by three decades.
TEST_P(ReverseBiasedJunction, ConvergesUniformlyAndTheCurrentRisesSteeply) {
    const int scheme = GetParam();
    const std::vector<LayerSpec> layers{Doped(0.2e-6, 0.0, 1e25), Doped(0.2e-6, 1e25, 0.0)};
    std::vector<Point> on, off;
    {
        auto dev = BandToBandCell(layers, true);
        ASSERT_EQ(dev->Build(), 0);
        Current current(*dev);
        on = Sweep(*dev, scheme, -1.0, 0.05);
        EXPECT_EQ(dev->cv->tunneling_active, 1);
    }
    ASSERT_EQ(on.size(), 20u);
    // Uniform wherever the current is resolved: below about 1e-4 mA/cm2 the node currents of this
    // cell scatter with the rounding of its large majority fluxes, with tunnelling or without (its
    // current without tunnelling, about 1e-9 mA/cm2, is nowhere resolved).
    int resolved = 0;
    for (const Point& p : on) {
        EXPECT_EQ(p.failed, 0) << p.V;
        if (std::fabs(p.J) < 1e-4) continue;
        ++resolved;
        EXPECT_EQ(p.uniform, 1) << p.V << " J " << p.J << " deviation " << p.deviation;
    }
    EXPECT_GE(resolved, 15);
    // Steep: more than tenfold from -0.5 to -1 V.
    const double J05 = std::fabs(on[9].J), J1 = std::fabs(on[19].J);
    EXPECT_GT(J1, 10.0 * J05) << J05 << " " << J1;
    for (std::size_t i = 10; i < on.size(); ++i) EXPECT_GT(std::fabs(on[i].J), std::fabs(on[i - 1].J)) << on[i].V;
    {
        auto dev = BandToBandCell(layers, false);
        ASSERT_EQ(dev->Build(), 0);
        Current current(*dev);
        off = Sweep(*dev, scheme, -1.0, 0.5);
    }
    ASSERT_EQ(off.size(), 2u);
    // The reverse current is the tunnelling current: without it the junction passes far less.
    EXPECT_GT(J1, 1e3 * std::fabs(off[1].J)) << off[1].J;
}

INSTANTIATE_TEST_SUITE_P(Schemes, ReverseBiasedJunction, ::testing::Values(11, 13),
                         [](const ::testing::TestParamInfo<int>& i) { return i.param == 11 ? "Gummel" : "Coupled"; });

// p+ (NA 1e19 cm^-3) / 40 nm intrinsic / n+ (ND 1e19), only the intrinsic layer tunnelling, swept
// from 0 to -4 V. Past -3.6 V the band-to-band current (some 3e-3 mA/cm2) lies below the precision of
// the majority fluxes of the doped layers: the rows on the two sides of single intervals of the n+
// layer hold equal and opposite residues of some 0.03 mA/cm2. Counted as a current that changes
// along the device, they made every solve at -3.7 V fail the balance test.
TEST(BandToBandSolve, ThinIntrinsicLayerSolvesAtHighReverseBias) {
    std::vector<LayerSpec> layers{Doped(100e-9, 0.0, 1e25, 1e-17), Doped(40e-9, 0.0, 0.0, 1e-17),
                                  Doped(100e-9, 1e25, 0.0, 1e-17)};
    for (LayerSpec& l : layers) {
        l.eps = 11.7;
        l.mu_n = 0.04;
        l.mu_p = 0.01;
    }
    auto dev = BandToBandCell(layers, true);
    dev->input->cellParas.layer[0].material.TunnelingInLayer = 0;
    dev->input->cellParas.layer[2].material.TunnelingInLayer = 0;
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    const std::vector<Point> points = Sweep(*dev, 11, -4.0, 0.1);
    ASSERT_EQ(points.size(), 40u);
    EXPECT_EQ(dev->cv->tunneling_active, 1);
    for (const Point& p : points) EXPECT_EQ(p.failed, 0) << p.V;
    // A reverse current (electrons from the p+ valence band into the n+ conduction band) that grows
    // with the field, by less than a decade per 0.1 V at these fields.
    for (std::size_t i = 36; i < points.size(); ++i) {
        EXPECT_LT(points[i].J, 0.0);
        EXPECT_EQ(points[i].uniform, 1) << points[i].V << " " << points[i].deviation;
        EXPECT_GT(points[i].J / points[i - 1].J, 1.2) << points[i].V;
        EXPECT_LT(points[i].J / points[i - 1].J, 10.0) << points[i].V;
    }
}

// Switched off by the layers' switches, band-to-band tunnelling allowed leaves the solution bit for
// bit as it is with it not allowed.
TEST(BandToBandSolve, LayerSwitchesOffLeaveTheSolutionAsItIs) {
    const std::vector<LayerSpec> layers{Doped(0.2e-6, 0.0, 1e25), Doped(0.2e-6, 1e25, 0.0)};
    std::vector<double> psi[2], u[2];
    double J[2];
    for (int allowed : {0, 1}) {
        auto dev = BandToBandCell(layers, false);
        dev->input->convParas.TunnelBtoB_allowed = allowed;
        ASSERT_EQ(dev->Build(), 0);
        Current current(*dev);
        const std::vector<Point> p = Sweep(*dev, 13, -0.4, 0.2);
        ASSERT_EQ(p.size(), 2u);
        psi[allowed].assign(dev->cv->psi.begin(), dev->cv->psi.begin() + dev->cv->mesh.N);
        u[allowed].assign(dev->cv->u.begin(), dev->cv->u.begin() + dev->cv->mesh.N);
        J[allowed] = dev->cv->J_median;
        EXPECT_EQ(dev->cv->tunneling_active, 0);
    }
    EXPECT_EQ(psi[0], psi[1]);
    EXPECT_EQ(u[0], u[1]);
    EXPECT_EQ(J[0], J[1]);
}

// The electron iteration of the Schottky contact on a thin window whose band drops onto the
// absorber, from one disturbed state at -0.2 V, with the off-band tunnelling elements in its solve
// (sparse mode 3) and without them (mode 0): the same state within the termination, and no more
// Newton steps with them.
TEST(BandToBandSolve, SparseModesReachTheSameStateOnTheWindowCell) {
    LayerSpec absorber = Doped(0.2e-6, 1e23, 0.0);
    absorber.chi = 4.25;
    auto input = FlatBandInput({Doped(3e-9, 1e24, 0.0), absorber}, 300.0);
    CellDefinition& cell = input->cellParas;
    cell.leftContact.flatband = 0;
    cell.leftContact.Fi_m = 4.05 + 0.4;
    cell.leftContact.tunnelingToContact = 1;
    cell.leftContact.me = cell.leftContact.mh = 0.1;
    input->convParas.Tunnelcontact_allowed = 1;
    Device dev(std::move(input));
    ASSERT_EQ(dev.Build(), 0);
    Current current(dev);
    dev.calc->convParas.couplingscheme = 11;
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    dev.cv->gp = dev.gen.get();
    volgende_iv_punt(dev.cv.get(), 0.0, -0.2, 5);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    const int N = dev.cv->mesh.N;
    const double termination = dev.calc->convParas.termination_Fn;
    // Electrons a little off the solution: the plain solve, which leaves out the long contact
    // paths, converges only from close by. The level and its variable are moved together, by
    // several terminations, since the iteration measures its changes from the level.
    for (int k = 1; k + 1 < N; ++k) {
        dev.cv->EFn[k] += 10.0 * termination * std::sin(0.37 * k);
        dev.cv->u[k] = std::exp(dev.cv->EFn[k]) - dev.cv->an;
    }
    auto start = std::make_unique<CalculationVariables>();
    CopyCalculationVariables(start.get(), dev.cv.get());
    std::vector<double> EFn[2];
    int steps[2] = {0, 0};
    for (int mode : {3, 0}) {
        CopyCalculationVariables(dev.cv.get(), start.get());
        dev.calc->convParas.sparsesolver_n = mode;
        int trials = 0;
        EXPECT_EQ(dc_Gummel_iteration_u_or_v(*dev.cv, KIND_ELECTRONS, &trials), 0) << mode;
        const int i = mode == 3 ? 0 : 1;
        steps[i] = dev.cv->iter_u;
        EFn[i].assign(dev.cv->EFn.begin(), dev.cv->EFn.begin() + N);
    }
    for (int k = 0; k < N; ++k) EXPECT_NEAR(EFn[0][k], EFn[1][k], 2.0 * termination) << k;
    EXPECT_LE(steps[0], steps[1]);
    EXPECT_GT(steps[1], 0);
}

// Every row of the continuity equations takes the band-to-band terms of its node, the contact rows
// and the two rows of an interface as the interior rows: gained B^in - B^out times the row weight.
TEST(BandToBandSolve, EveryRowTakesTheTermsOfItsNode) {
    auto dev = BandToBandCell({Doped(0.2e-6, 0.0, 1e25), Doped(0.2e-6, 1e25, 0.0)}, true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    equilibrium(*dev->cv);
    ASSERT_GE(dev->cv->iter_all, 0);
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    std::vector<double> before[2], after[2];
    for (int c = 0; c < 2; ++c) {
        before[c].assign(N, 0.0);
        after[c].assign(N, 0.0);
    }
    calculate_dc_residue_u(cv, before[0]);
    calculate_dc_residue_v(cv, before[1]);
    const int nodes[] = {0, cv.mesh.lastPoint[0] - 1, cv.mesh.lastPoint[0], cv.mesh.firstPoint[1], N - 1};
    for (int k : nodes) {
        cv.b2b_p_electrons[k] = 3e-3;  // gained electrons
        cv.b2b_n_electrons[k] = 1e-3;  // lost electrons
        cv.b2b_n_holes[k] = 5e-3;      // gained holes
        cv.b2b_p_holes[k] = 2e-3;      // lost holes
    }
    calculate_dc_residue_u(cv, after[0]);
    calculate_dc_residue_v(cv, after[1]);
    for (int k : nodes) {
        const double wn = ContinuityRowWeight(cv, KIND_ELECTRONS, k), wp = ContinuityRowWeight(cv, KIND_HOLES, k);
        EXPECT_NEAR(after[0][k] - before[0][k], wn * 2e-3,
                    1e-9 * std::fabs(wn * 2e-3) + 1e-12 * std::fabs(before[0][k]))
            << k;
        EXPECT_NEAR(after[1][k] - before[1][k], wp * 3e-3,
                    1e-9 * std::fabs(wp * 3e-3) + 1e-12 * std::fabs(before[1][k]))
            << k;
    }
}

// The band-to-band terms of every row on the continuity Jacobian's diagonal: the slope of omega (B^in
// - B^out) to the row's own variable, against the central difference of the recomputed terms (the
// rates are bilinear in the variables at the two ends of a path, so the difference is exact but for
// rounding), for both carriers, interior, interface and contact rows alike.
TEST(BandToBandSolve, DiagonalTakesTheSlopeOfTheRowsTerms) {
    // p+ / n+ (1e20 cm^-3), the n+ side in two layers whose interface lies where the bands overlap.
    auto dev = BandToBandCell({Doped(20e-9, 0.0, 1e26), Doped(4e-9, 1e26, 0.0), Doped(16e-9, 1e26, 0.0)}, true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    equilibrium(*dev->cv);
    ASSERT_GE(dev->cv->iter_all, 0);
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    const int interfaceRow = cv.mesh.lastPoint[1];
    // Away from equilibrium: the quasi-Fermi levels split by a different amount at every node.
    for (int k = 0; k < N; ++k) {
        cv.u[k] = (cv.u[k] + cv.an) * std::exp(0.3 * std::sin(0.21 * k)) - cv.an;
        cv.v[k] = (cv.v[k] + cv.ap) * std::exp(0.2 * std::cos(0.13 * k)) - cv.ap;
    }
    auto terms = [&](int kind, std::vector<double>& B) {
        InitialiseTunnelCurrent(cv, CARRIER_BOTH);
        BandToBandTunneling(cv);
        const bool n = kind == KIND_ELECTRONS;
        for (int k = 0; k < N; ++k)
            B[k] = n ? cv.b2b_p_electrons[k] - cv.b2b_n_electrons[k] : cv.b2b_n_holes[k] - cv.b2b_p_holes[k];
    };
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        auto& w = kind == KIND_ELECTRONS ? cv.u : cv.v;
        trimatrix with(N), without(N);
        dev->calc->convParas.TunnelBtoB_allowed = 0;
        std::vector<double> B(N), up(N), down(N);
        terms(kind, B);
        kind == KIND_ELECTRONS ? calculate_dc_jacobian_u(cv, without) : calculate_dc_jacobian_v(cv, without);
        dev->calc->convParas.TunnelBtoB_allowed = 1;
        terms(kind, B);
        kind == KIND_ELECTRONS ? calculate_dc_jacobian_u(cv, with) : calculate_dc_jacobian_v(cv, with);
        int sloped = 0;
        for (int k = 0; k < N; ++k) {
            const double saved = w[k], dw = 1e-3 * std::fabs(saved + (kind == KIND_ELECTRONS ? cv.an : cv.ap));
            w[k] = saved + dw;
            terms(kind, up);
            w[k] = saved - dw;
            terms(kind, down);
            w[k] = saved;
            const double slope = -ContinuityRowWeight(cv, kind, k) * (up[k] - down[k]) / (2.0 * dw);
            const double added = with[k][1] - without[k][1];
            // Within the slope's own digits and the rounding of the sum on the diagonal.
            EXPECT_NEAR(added, slope, 1e-7 * std::fabs(slope) + 1e-15 * std::fabs(without[k][1])) << kind << " " << k;
            EXPECT_EQ(with[k][0], without[k][0]);
            EXPECT_EQ(with[k][2], without[k][2]);
            if (slope > 0.0) ++sloped;
        }
        EXPECT_GT(sloped, 20) << kind;
        if (kind == KIND_ELECTRONS) {
            EXPECT_GT(with[interfaceRow][1] - without[interfaceRow][1], 1e-14 * without[interfaceRow][1]);
        }
    }
}

// Two p-n cells (p 0.3 um NA 1e16 cm^-3, n 0.1 um ND 1e18, radiative recombination) stacked through
// an n+/p+ tunnel junction (20 nm each, 1e20 cm^-3), band-to-band tunnelling on, under a uniform
// generation of 1e21 cm^-3 s^-1: the stack converges at 0 V and passes the photocurrent of a
// sub-cell. The diffusion lengths (about 50 um) are far beyond the layers, so each sub-cell collects
// nearly all it generates, q G d = 6.41 mA/cm2 for d = 0.4 um, and in series neither passes more
// (the junction layers add 10 % of generation at most). The sub-cells do not collect exactly alike
// (the contacts sit on the p layer of one and the n layer of the other): the floating region between
// their junctions settles where the two currents agree, and the current is the same at every node
// within the current check.
class TandemUnderLight : public ::testing::TestWithParam<int> {};

TEST_P(TandemUnderLight, ConvergesAndPassesTheSubCellPhotocurrent) {
    const double K = 1e-16, G = 1e27;
    auto dev = BandToBandCell({Doped(0.3e-6, 0.0, 1e22, K), Doped(0.1e-6, 1e24, 0.0, K), Doped(20e-9, 1e26, 0.0, K),
                               Doped(20e-9, 0.0, 1e26, K), Doped(0.3e-6, 0.0, 1e22, K), Doped(0.1e-6, 1e24, 0.0, K)},
                              true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    CalculationVariables& cv = *dev->cv;
    dev->calc->convParas.couplingscheme = GetParam();
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    cv.gp = dev->gen.get();
    cv.calcParas->convParas.recalculate_mesh = 0;  // G is set here, not from the working point
    int layer = 0;
    for (int k = 0; k < cv.mesh.N; ++k) {
        while (k > cv.mesh.lastPoint[layer]) ++layer;
        dev->gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[layer]);
    }
    EXPECT_EQ(onder_belichting(&cv), 0);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_EQ(cv.tunneling_active, 1);
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    const double Jsub = 0.1 * 1.602e-19 * G * 0.4e-6;  // mA/cm2
    // The same current through both sub-cells and the junction: uniform within the current check.
    EXPECT_EQ(cv.J_converged, 1) << cv.J_median << " deviation " << cv.J_deviation;
    EXPECT_LT(cv.J_median, -0.5 * Jsub);
    EXPECT_GT(cv.J_median, -1.1 * Jsub);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TandemUnderLight, ::testing::Values(11, 13, 14),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scheme" + std::to_string(i.param); });

// The same stack with the top cell generating twice what the bottom one does (1e21 and 5e20 cm^-3
// s^-1 in the sub-cells, none in the junction layers). In series it passes no more than the bottom
// cell's photocurrent, q G d = 3.20 mA/cm2 for d = 0.4 um; at short circuit the top cell is driven
// forward until its diode takes the excess, and the bottom cell backward by as much. The solve finds
// that state: its current is uniform and is the bottom cell's collected photocurrent, at most q G d
// and no less than 80 % of it (the contacts take some of what is generated next to them: the equal
// stack above passes 89 % of its q G d). A state that stops with the top cell still near zero bias
// leaves the current jumping by the mismatch at the tunnel junction; that is no solution.
class MismatchedTandem : public ::testing::TestWithParam<int> {};

TEST_P(MismatchedTandem, PassesTheBottomCellsPhotocurrentThroughout) {
    const double K = 1e-16, Gtop = 1e27, Gbottom = 5e26;
    auto dev = BandToBandCell({Doped(0.3e-6, 0.0, 1e22, K), Doped(0.1e-6, 1e24, 0.0, K), Doped(20e-9, 1e26, 0.0, K),
                               Doped(20e-9, 0.0, 1e26, K), Doped(0.3e-6, 0.0, 1e22, K), Doped(0.1e-6, 1e24, 0.0, K)},
                              true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    CalculationVariables& cv = *dev->cv;
    dev->calc->convParas.couplingscheme = GetParam();
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    cv.gp = dev->gen.get();
    cv.calcParas->convParas.recalculate_mesh = 0;  // G is set here, not from the working point
    int layer = 0;
    for (int k = 0; k < cv.mesh.N; ++k) {
        while (k > cv.mesh.lastPoint[layer]) ++layer;
        const double G = layer < 2 ? Gtop : layer > 3 ? Gbottom : 0.0;
        dev->gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[layer]);
    }
    EXPECT_EQ(onder_belichting(&cv), 0);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    RefreshSolvedStateTerms(&cv);
    extraheer_stroom(&cv, -2);
    const double Jbottom = 0.1 * 1.602e-19 * Gbottom * 0.4e-6;  // mA/cm2
    EXPECT_EQ(cv.J_converged, 1) << cv.J_median << " deviation " << cv.J_deviation;
    EXPECT_GE(cv.J_median, -Jbottom);
    EXPECT_LT(cv.J_median, -0.8 * Jbottom);
}

INSTANTIATE_TEST_SUITE_P(Schemes, MismatchedTandem, ::testing::Values(11, 13),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scheme" + std::to_string(i.param); });

// A lit stack, or one of its sub-cells on its own, under the generation of each layer (m^-3 s^-1):
// equilibrium, the light, then steps from 0 V until the current has turned positive (past Voc) or
// `to` is reached: 0.2 V while the current is more than half the short-circuit one, 0.05 V beyond.
// Every point is taken as the solve leaves it. Into `voc` the zero of the current, closed in on by
// false position between the last two points (solves stepping from the last one), NaN when the
// sweep does not pass it.
std::vector<Point> LitSweep(const std::vector<LayerSpec>& layers, const std::vector<double>& G, int scheme, double to,
                            double* voc) {
    std::vector<Point> points;
    *voc = std::numeric_limits<double>::quiet_NaN();
    auto dev = BandToBandCell(layers, true);
    if (dev->Build() != 0) return points;
    Current current(*dev);
    CalculationVariables& cv = *dev->cv;
    dev->calc->convParas.couplingscheme = scheme;
    equilibrium(cv);
    if (cv.iter_all < 0) return points;
    cv.gp = dev->gen.get();
    cv.calcParas->convParas.recalculate_mesh = 0;  // G is set here, not from the working point
    int layer = 0;
    for (int k = 0; k < cv.mesh.N; ++k) {
        while (k > cv.mesh.lastPoint[layer]) ++layer;
        dev->gen->G[k] = G[layer] * schaal.length * schaal.length / (schaal.diffusion * schaal.density[layer]);
    }
    if (onder_belichting(&cv) != 0 || CONVERGENTIEFALING != 0) return points;
    const auto solve = [&](double from, double V) {
        if (V != from) volgende_iv_punt(&cv, from, V, 2);
        const int failed = CONVERGENTIEFALING;
        RefreshSolvedStateTerms(&cv);
        extraheer_stroom(&cv, -2);
        points.push_back({V, cv.J_median, failed, cv.J_converged, cv.J_deviation});
        return failed == 0;
    };
    for (double from = 0.0, V = 0.0; V <= to + 1e-9;
         from = V, V += points.back().J < 0.5 * points.front().J ? 0.2 : 0.05) {
        if (!solve(from, V) || points.back().J > 0.0) break;
    }
    const size_t n = points.size();
    if (n < 2 || points[n - 1].failed != 0 || !(points[n - 1].J > 0.0)) return points;
    double lo = points[n - 2].V, flo = points[n - 2].J, hi = points[n - 1].V, fhi = points[n - 1].J, at = hi;
    for (int i = 0; i < 8 && hi - lo > 1e-5; ++i) {
        const double V = (lo * fhi - hi * flo) / (fhi - flo);
        if (!solve(at, V)) return points;
        at = V;
        if (points.back().J < 0.0) {
            lo = V;
            flo = points.back().J;
            fhi *= 0.5;
        } else {
            hi = V;
            fhi = points.back().J;
            flo *= 0.5;
        }
    }
    *voc = (lo * fhi - hi * flo) / (fhi - flo);
    return points;
}

// The mismatched stack above swept under light from short circuit past open circuit. The two
// sub-cells are in series: the stack's open-circuit voltage is the sum of theirs (each at zero
// current), and its short-circuit current is that of the weaker sub-cell (the bottom one), which the
// stronger drives backward by about its own open-circuit voltage (reverse bias widens the weaker
// sub-cell's collection a little). Each sub-cell is computed on its own, with the tunnel-junction
// layer on its side and a contact in place of the other; every point of the stack carries the same
// current at every node.
class MismatchedTandemSweep : public ::testing::TestWithParam<int> {};

TEST_P(MismatchedTandemSweep, PassesOpenCircuitAtTheSumOfTheSubCells) {
    const double K = 1e-16, Gtop = 1e27, Gbottom = 5e26;
    const std::vector<LayerSpec> stack{Doped(0.3e-6, 0.0, 1e22, K), Doped(0.1e-6, 1e24, 0.0, K),
                                       Doped(20e-9, 1e26, 0.0, K),  Doped(20e-9, 0.0, 1e26, K),
                                       Doped(0.3e-6, 0.0, 1e22, K), Doped(0.1e-6, 1e24, 0.0, K)};
    double Voc = 0.0, Voc1 = 0.0, Voc2 = 0.0;
    const auto tandem = LitSweep(stack, {Gtop, Gtop, 0.0, 0.0, Gbottom, Gbottom}, GetParam(), 4.0, &Voc);
    const auto top = LitSweep({stack[0], stack[1], stack[2]}, {Gtop, Gtop, 0.0}, GetParam(), 2.0, &Voc1);
    const auto bottom = LitSweep({stack[3], stack[4], stack[5]}, {0.0, Gbottom, Gbottom}, GetParam(), 2.0, &Voc2);
    ASSERT_FALSE(tandem.empty());
    ASSERT_FALSE(top.empty());
    ASSERT_FALSE(bottom.empty());
    for (const Point& p : tandem) {
        EXPECT_EQ(p.failed, 0) << p.V;
        EXPECT_EQ(p.uniform, 1) << p.V << " V: " << p.J << " deviation " << p.deviation;
    }
    ASSERT_TRUE(std::isfinite(Voc)) << "the sweep stops at " << tandem.back().V << " V";
    EXPECT_NEAR(Voc, Voc1 + Voc2, 0.05 * (Voc1 + Voc2)) << Voc1 << " + " << Voc2;
    const double Jsc = -tandem.front().J, weaker = std::min(-top.front().J, -bottom.front().J);
    EXPECT_NEAR(Jsc, weaker, 0.02 * weaker) << -top.front().J << " and " << -bottom.front().J;
}

INSTANTIATE_TEST_SUITE_P(Schemes, MismatchedTandemSweep, ::testing::Values(11),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scheme" + std::to_string(i.param); });

// The slopes between the two ends of every path, against central differences of the recomputed
// terms: the band-to-band terms of a row change with the other carrier's variable at the far end of
// its paths (the rates are bilinear, so the difference is exact but for rounding), and with nothing
// else of that carrier.
TEST(BandToBandSolve, PathEndsCoupleTheTwoCarriers) {
    auto dev = BandToBandCell({Doped(20e-9, 0.0, 1e26), Doped(4e-9, 1e26, 0.0), Doped(16e-9, 1e26, 0.0)}, true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    equilibrium(*dev->cv);
    ASSERT_GE(dev->cv->iter_all, 0);
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    for (int k = 0; k < N; ++k) {
        cv.u[k] = (cv.u[k] + cv.an) * std::exp(0.3 * std::sin(0.21 * k)) - cv.an;
        cv.v[k] = (cv.v[k] + cv.ap) * std::exp(0.2 * std::cos(0.13 * k)) - cv.ap;
    }
    auto terms = [&](int carrier, std::vector<double>& B) {
        InitialiseTunnelCurrent(cv, CARRIER_BOTH);
        BandToBandTunneling(cv);
        for (int k = 0; k < N; ++k)
            B[k] = carrier == 1 ? cv.b2b_p_electrons[k] - cv.b2b_n_electrons[k] : cv.b2b_n_holes[k] - cv.b2b_p_holes[k];
    };
    // The size of each row's terms, gained and lost: the difference quotient holds their rounding.
    std::vector<double> size[2];
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    BandToBandTunneling(cv);
    for (int k = 0; k < N; ++k) {
        size[1].push_back(std::fabs(cv.b2b_p_electrons[k]) + std::fabs(cv.b2b_n_electrons[k]));
        size[0].push_back(std::fabs(cv.b2b_n_holes[k]) + std::fabs(cv.b2b_p_holes[k]));
    }
    const BandToBandCoupling* e = nullptr;
    const int count = BandToBandCouplings(cv, &e);
    ASSERT_GT(count, 0);
    // Summed by (carrier, row, column); rows of each carrier against the other carrier's variable.
    std::vector<std::vector<double>> slope[2];
    for (auto& s : slope) s.assign(N, std::vector<double>(N, 0.0));
    for (int q = 0; q < count; ++q) slope[e[q].carrier][e[q].row][e[q].column] += e[q].value;
    int checked = 0;
    std::vector<double> up(N), down(N);
    for (int carrier : {1, 0}) {
        auto& w = carrier == 1 ? cv.v : cv.u;  // the other carrier's variable
        const double a = carrier == 1 ? cv.ap : cv.an;
        for (int c = 0; c < N; c += 3) {
            const double saved = w[c], dw = 1e-3 * std::fabs(saved + a);
            w[c] = saved + dw;
            terms(carrier, up);
            w[c] = saved - dw;
            terms(carrier, down);
            w[c] = saved;
            for (int r = 0; r < N; ++r) {
                const double fd = -(up[r] - down[r]) / (2.0 * dw);
                const double rounding = 64.0 * std::numeric_limits<double>::epsilon() * size[carrier][r] / dw;
                EXPECT_NEAR(slope[carrier][r][c], fd, 1e-7 * std::fabs(fd) + rounding) << carrier << " " << r << " " << c;
                if (fd > 0.0 && std::abs(r - c) > 1) ++checked;
            }
        }
    }
    EXPECT_GT(checked, 20);
}

}  // namespace

// Two equal p-n cells (p 0.3 um NA 1e16 cm^-3, n 0.1 um ND 1e18, radiative recombination) stacked
// through an n+/p+ junction (20 nm each, 1e20 cm^-3, Auger recombination and the lower mobilities of
// degenerate layers, 100 and 50 cm2/Vs), in the dark from 0 to 0.4 V forward: the stack's forward
// current crosses the n+/p+ junction in its reverse direction. With band-to-band tunnelling the
// junction conducts, and the stack is the two diodes in series, each taking half the bias: the
// current grows as exp(qV / 2kT). Without it the junction blocks: only its reverse saturation
// current passes, orders of magnitude less, and it hardly grows with the bias. (Gummel scheme: on
// this cell the fully coupled scheme fails at the first bias step with band-to-band tunnelling on,
// and without it does not reach uniform currents.)
TEST(BandToBandSolve, TunnelJunctionOfAStackBlocksWithoutBandToBand) {
    auto layer = [](double d, double Nd, double Na, bool junction) {
        LayerSpec s = Doped(d, Nd, Na, 1e-16);
        if (junction) {
            s.Cn = 2.8e-43;
            s.Cp = 9.9e-44;
            s.mu_n = 0.01;
            s.mu_p = 0.005;
        }
        return s;
    };
    const std::vector<LayerSpec> stack{layer(0.3e-6, 0.0, 1e22, false), layer(0.1e-6, 1e24, 0.0, false),
                                       layer(20e-9, 1e26, 0.0, true),   layer(20e-9, 0.0, 1e26, true),
                                       layer(0.3e-6, 0.0, 1e22, false), layer(0.1e-6, 1e24, 0.0, false)};
    std::vector<Point> on, off;
    for (bool b2b : {true, false}) {
        auto dev = BandToBandCell(stack, b2b);
        ASSERT_EQ(dev->Build(), 0);
        Current current(*dev);
        (b2b ? on : off) = Sweep(*dev, 11, 0.4, 0.1);
    }
    ASSERT_EQ(on.size(), 4u);
    ASSERT_EQ(off.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(on[i].failed, 0) << on[i].V;
        EXPECT_EQ(off[i].failed, 0) << off[i].V;
        EXPECT_GT(on[i].J, 0.0) << on[i].V;
    }
    const double Vt = 0.0258520;  // kT/q at 300 K
    // Two diodes in series, from 0.2 to 0.4 V: ln(J2/J1) = 0.2 V / 2kT (the -1 of the diode law adds 2 %).
    EXPECT_NEAR(std::log(on[3].J / on[1].J) / (0.2 / (2.0 * Vt)), 1.0, 0.05) << on[1].J << " " << on[3].J;
    // Blocked: five orders of magnitude below at 0.4 V, and no diode's growth with the bias.
    EXPECT_LT(std::fabs(off[3].J), 1e-3 * on[3].J) << off[3].J;
    EXPECT_LT(std::fabs(off[3].J), 2.0 * std::fabs(off[1].J)) << off[1].J << " " << off[3].J;
}

class BlockingStack : public ::testing::TestWithParam<int> {};

// The stack of sub-cells joined by a p++/n++ junction that passes no current without band-to-band
// tunnelling, forward biased in the dark, stepped as the I-V sweep steps it (a state that disagrees
// with the balance of its own terms is solved more finely or refused). Every state a scheme stores
// knows its current: its node currents agree within the iterations' own absolute tolerance (the
// current is some 1e-9 mA/cm2, the node currents of a blocked stack scatter by some 1e-7 about it),
// and it passes the test of its own terms. A state whose sub-cells carry different currents is a
// failure, not a point.
TEST_P(BlockingStack, NoSchemeStoresANonUniformCurrent) {
    auto layer = [](double d, double Nd, double Na) { return Doped(d, Nd, Na, 1e-16); };
    const std::vector<LayerSpec> stack{layer(0.3e-6, 0.0, 1e22), layer(0.1e-6, 1e24, 0.0), layer(20e-9, 1e26, 0.0),
                                       layer(20e-9, 0.0, 1e26),  layer(0.3e-6, 0.0, 1e22), layer(0.1e-6, 1e24, 0.0)};
    auto dev = BandToBandCell(stack, false);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    CalculationVariables& cv = *dev->cv;
    const ConvergenceParameters& s = dev->calc->convParas;
    dev->calc->convParas.couplingscheme = GetParam();
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    cv.gp = dev->gen.get();
    int stored = 0;
    for (double V : {0.2, 0.4}) {
        volgende_iv_punt(&cv, V - 0.2, V, 2);
        RefuseAnInconsistentState(&cv);
        if (CONVERGENTIEFALING != 0) break;
        ++stored;
        RefreshSolvedStateTerms(&cv);
        extraheer_stroom(&cv, -2);
        const double J = cv.J_median;
        EXPECT_LE(cv.J_deviation, std::max(s.termination_J_abs, s.currentcheck_rel * std::fabs(J)))
            << V << " V: J " << J;
        EXPECT_EQ(SolvedStateIsConsistent(cv), 1) << V;
    }
    // Scheme 12 (both carriers in one sub-iteration) ends at 0.2 V with node currents that scatter
    // by some 4e-4 mA/cm2 and disagree with its own terms: refused, it stores nothing. The others
    // store both points.
    if (GetParam() != 12) {
        EXPECT_EQ(stored, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, BlockingStack, ::testing::Values(11, 12, 13, 14));

// Two p-n sub-cells stacked through a p++/n++ tunnel junction, in the dark at 0.6 V. At low
// frequency each sub-cell is its diode (G1, G2) and the charge its junction takes (C1, C2), in series
// through the junction: the region between them takes the share 1 - a of the signal, a = G2 / (G1 +
// G2) the share of sub-cell 1, the one the steady states give it, and Y = G + i w C with G = dJ/dV of
// the steady states and C = a^2 C1 + (1 - a)^2 C2 = a dQ1/dV + (1 - a) dQ2/dV, dQi/dV the change of
// the charge of sub-cell i's junction between the steady states at V -+ 10 mV (the largest |dQ/dV| of
// the field in the sub-cell; its layers are not depleted through, so the field at the contacts does
// not show it). C is the same at a tenth and ten times the frequency (w C / G 1e-4 to 1e-2: the next
// order moves it by (w C / G)^2), and the total current (carriers and displacement) is the same at
// every node, the heavily doped junction layers included: its real part within 2e-3 (1.6e-3 at the
// edge of sub-cell 1's depletion region), its imaginary part within 1e-3. G and dJ/dV agree within 1e-3: the difference
// quotients' dV^2 error taken out, what is left is of the order (dV / 2 kT)^4. A solve that leaves
// the region's shift to the rounding of the junction's majority fluxes divides the signal between
// the sub-cells otherwise and fails all of these.
TEST(BandToBandSolve, SmallSignalOfATandemStackIsItsSubCellsInSeries) {
    auto dev = BandToBandCell({Doped(0.3e-6, 0.0, 1e22, 1e-16), Doped(0.1e-6, 1e24, 0.0, 1e-16),
                               Doped(20e-9, 1e26, 0.0, 1e-16), Doped(20e-9, 0.0, 1e26, 1e-16),
                               Doped(0.3e-6, 0.0, 1e22, 1e-16), Doped(0.1e-6, 1e24, 0.0, 1e-16)},
                              true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    const double V = 0.6;
    const std::vector<Point> points = Sweep(*dev, 11, V, 0.1);
    ASSERT_EQ(points.size(), 6u);
    ASSERT_EQ(points.back().failed, 0);
    CalculationVariables& cv = *dev->cv;
    cv.calcParas->convParas.recalculate_mesh = 0;
    const int N = cv.mesh.N;
    const int k = (cv.mesh.firstPoint[2] + cv.mesh.lastPoint[2]) / 2;  // inside the n++ layer
    // A steady state at `to`: its current, the charge left of every node, the majority levels of the
    // two contacts and of the region between the sub-cells.
    struct Steady {
        double J = 0.0;
        std::vector<double> Q;
        double left = 0.0, right = 0.0, region = 0.0;
    };
    const auto steady = [&](double from, double to, int steps, Steady& s) {
        volgende_iv_punt(&cv, from, to, steps);
        if (CONVERGENTIEFALING != 0) return false;
        extraheer_stroom(&cv, -2);
        s.J = 10.0 * cv.J_median;  // A/m2
        s.Q.assign(static_cast<std::size_t>(N), 0.0);
        for (int i = 1; i < N; ++i) s.Q[i] = lowfrequency::ChargeLeftOf(cv, i);
        s.left = cv.EFp[0];
        s.right = cv.EFn[N - 1];
        s.region = cv.EFn[k];
        return true;
    };
    const double dV = 0.01;
    Steady up, down, half_up, half_down;
    ASSERT_TRUE(steady(V, V + dV, 1, up));
    ASSERT_TRUE(steady(V + dV, V + 0.5 * dV, 1, half_up));
    ASSERT_TRUE(steady(V + 0.5 * dV, V - 0.5 * dV, 1, half_down));
    ASSERT_TRUE(steady(V - 0.5 * dV, V - dV, 1, down));
    // Sub-cell 1's share of the voltage, and the largest change of each sub-cell's junction charge.
    const double a = ((up.left - up.region) - (down.left - down.region)) / ((up.left - up.right) - (down.left - down.right));
    double dQ1 = 0.0, dQ2 = 0.0;
    for (int i = 1; i < N; ++i) {
        const double d = std::fabs(up.Q[i] - down.Q[i]) / (2.0 * dV);
        (i <= k ? dQ1 : dQ2) = std::max(i <= k ? dQ1 : dQ2, d);
    }
    const double Cseries = a * dQ1 + (1.0 - a) * dQ2;
    // dJ/dV from the central differences at 10 and 5 mV, their error (dV^2) taken out.
    const double G10 = (up.J - down.J) / (2.0 * dV), G5 = (half_up.J - half_down.J) / dV;
    const double G = std::fabs((4.0 * G5 - G10) / 3.0);
    Steady back;
    ASSERT_TRUE(steady(V - dV, V, 1, back));

    amplitude = 1.0;
    const double w0 = 1e-3 * G / Cseries;
    const auto solve = [&](double w, double& C, double& Re, double& offRe, double& offIm) {
        omega_us = w;
        omega = omega_us * schaal.time;
        if (calculate_small_signal_ac(cv, 0) != 0) return false;
        std::vector<double> work(static_cast<std::size_t>(N));
        double re = 0.0, im = 0.0;
        ui::Median(del_j_tot_re.data(), N, re, work.data());
        ui::Median(del_j_tot_im.data(), N, im, work.data());
        offRe = offIm = 0.0;
        for (int i = 0; i < N; ++i) {
            offRe = std::max(offRe, std::fabs(del_j_tot_re[i] - re) / std::fabs(re));
            offIm = std::max(offIm, std::fabs(del_j_tot_im[i] - im) / std::fabs(im));
        }
        C = std::fabs(im / (amplitude * cv.calcParas->kTq * w));
        Re = std::fabs(re / (amplitude * cv.calcParas->kTq));
        return true;
    };
    double C = 0.0, Re = 0.0, offRe = 0.0, offIm = 0.0;
    ASSERT_TRUE(solve(w0, C, Re, offRe, offIm));
    EXPECT_GT(a, 0.3);  // both sub-cells take a part
    EXPECT_LT(a, 0.7);
    EXPECT_NEAR(C, Cseries, 0.005 * Cseries) << "a " << a << " dQ1/dV " << dQ1 << " dQ2/dV " << dQ2;
    EXPECT_NEAR(Re, G, 1e-3 * G) << "G at 10 mV " << G10 << ", at 5 mV " << G5;
    EXPECT_LT(offRe, 2e-3);
    EXPECT_LT(offIm, 1e-3);
    for (const double f : {0.1, 10.0}) {
        double Cf = 0.0, Ref = 0.0, oRe = 0.0, oIm = 0.0;
        ASSERT_TRUE(solve(f * w0, Cf, Ref, oRe, oIm)) << f;
        EXPECT_NEAR(Cf, C, 1e-3 * C) << f;
        EXPECT_NEAR(Ref, Re, 1e-3 * Re) << f;
        EXPECT_LT(oRe, 2e-3) << f;
        EXPECT_LT(oIm, 1e-3) << f;
    }
}

namespace {

// The terms of a merit (the line search of a fully coupled step) take every tunnelling term once:
// in the reverse-biased p+/n+ junction the band-to-band flux and rates after a reset are those of
// one evaluation, and the carriers' intraband and contact currents those of each carrier's own
// update. (The band-to-band terms add to what they find: one evaluation per carrier doubles them.)
TEST(BandToBandSolve, MeritTermsTakeEveryTermOnce) {
    const std::vector<LayerSpec> layers{Doped(0.2e-6, 0.0, 1e25), Doped(0.2e-6, 1e25, 0.0)};
    auto dev = BandToBandCell(layers, true);
    ASSERT_EQ(dev->Build(), 0);
    Current current(*dev);
    const std::vector<Point> points = Sweep(*dev, 13, -0.5, 0.05);
    ASSERT_EQ(points.size(), 10u);
    ASSERT_EQ(points.back().failed, 0);
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    trimatrix J(N);
    UpdateAllRecombination(cv, 2);
    UpdateAllTunneling(cv, CARRIER_ELECTRONS, J);
    const auto Jn = cv.Jn_tunnel;
    UpdateAllRecombination(cv, 2);
    UpdateAllTunneling(cv, CARRIER_HOLES, J);
    const auto Jp = cv.Jp_tunnel;
    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
    BandToBandTunneling(cv);
    const auto fluxN = cv.J_b2b_n, fluxP = cv.J_b2b_p;
    const auto rates = {cv.b2b_n_electrons, cv.b2b_n_holes, cv.b2b_p_electrons, cv.b2b_p_holes};
    double largest = 0.0;
    for (int k = 0; k + 1 < N; ++k) largest = std::max(largest, std::fabs(fluxN[k]));
    ASSERT_GT(largest, 0.0);

    UpdateAllRecombination(cv, 2);
    UpdateTunnellingTermsOnly(cv);
    EXPECT_EQ(cv.J_b2b_n, fluxN);
    EXPECT_EQ(cv.J_b2b_p, fluxP);
    const auto after = {cv.b2b_n_electrons, cv.b2b_n_holes, cv.b2b_p_electrons, cv.b2b_p_holes};
    EXPECT_TRUE(std::equal(rates.begin(), rates.end(), after.begin()));
    EXPECT_EQ(cv.Jn_tunnel, Jn);
    EXPECT_EQ(cv.Jp_tunnel, Jp);
}

}  // namespace
