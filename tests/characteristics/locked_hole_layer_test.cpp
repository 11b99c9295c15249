// A dark walk across the bias where an inverted hole layer is held only by an interface level it
// shares with the electrons of a wide-gap window: an n absorber without bulk recombination, a p
// window whose valence band lies 1.42 eV below the absorber's, a donor level at that interface 0.13 eV
// above the absorber's valence band, and two p+ windows behind it, at 264.4 K. The hole layer's level
// is fixed only by currents of about 1e-12 mA/cm2 (the back contact through the neutral absorber, and
// the level), so the outer iteration moves it by a small fraction of a kT per iteration; and the hole
// row of the window's first node is not diagonally dominant (the level's capture from the window falls
// as the absorber's holes rise), while the box of holes in the p+ window behind it leaves the plain
// elimination without a usable pivot. The walk must complete, every state holding the carrier balance
// of its own terms, the dark current flowing with the bias and the interface level in balance with
// both sides.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "solver/current_balance.h"
#include "solver/current_extraction.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

constexpr double kTemperature = 264.4;

LayerSpec Material(double d, double Eg, double chi, double eps, double Nc, double Nv, double mu_n, double mu_p,
                   double Nd, double Na) {
    LayerSpec s;
    s.d = d;
    s.Eg = Eg;
    s.chi = chi;
    s.eps = eps;
    s.Nc = Nc;
    s.Nv = Nv;
    s.mu_n = mu_n;
    s.mu_p = mu_p;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

DefectSpec Single(int type, int kind, double Nt, double Et, double sigma_n, double sigma_p) {
    DefectSpec d;
    d.type = type;
    d.Nt = Nt;
    d.levels[0].kind = kind;
    d.levels[0].Et = Et;
    d.levels[0].reference = EREF_ABOVE_EI;
    d.levels[0].sigma_n = sigma_n;
    d.levels[0].sigma_p = sigma_p;
    return d;
}

std::unique_ptr<Device> LockedHoleLayerCell() {
    const std::vector<LayerSpec> layers = {
        Material(4.405e-6, 1.156014, 4.233987, 13.9423, 3.568178e24, 6.893901e24, 1.122312e-4, 8.960918e-4, 1.428641e22,
                 0.0),
        Material(2.486e-8, 2.331998, 4.482278, 7.023143, 6.194354e24, 2.142090e24, 7.450491e-4, 4.127955e-5, 0.0,
                 1.773886e23),
        Material(1.564e-8, 1.724260, 3.783613, 12.49826, 2.115176e24, 2.082100e24, 2.863194e-2, 8.078313e-4, 0.0,
                 2.653947e24),
        Material(1.926e-8, 1.935750, 4.413533, 11.64278, 1.093067e24, 1.286894e25, 1.924705e-4, 3.142184e-3, 0.0,
                 1.206485e24),
    };
    auto dev = std::make_unique<Device>(
        FlatBandInput(layers, kTemperature, ContactSpec{0.0, 2.870e5, 6.157e5}, ContactSpec{0.0, 2.781e3, 8.883e3}));
    InputParameters& in = *dev->input;
    AddDefect(in, 1, Single(DEFTYPE_ACCEPTOR, DEFLEVTYPE_0_MIN, 1.219950e18, -0.484, 5.657e-18, 1.775e-19));
    AddDefect(in, 2, Single(DEFTYPE_DONOR, DEFLEVTYPE_PLUS_0, 5.463148e19, -0.057, 8.663e-18, 1.735e-20));
    AddDefect(in, 2, Single(DEFTYPE_NEUTRAL, DEFLEVTYPE_NEUTRAL, 2.957637e20, 0.320, 7.577e-20, 7.935e-20));
    InterfaceDefectSpec level;
    level.type = DEFTYPE_DONOR;
    level.sigma_nleft = level.sigma_nright = 7.710e-18;
    level.sigma_pleft = level.sigma_pright = 4.656e-18;
    level.N = 5.017e15;
    level.Et = 0.13;
    level.reference = EREF_ABOVE_HIGHEST_EV;
    AddInterfaceDefect(in, 0, level);
    if (dev->Build(kTemperature) != 0) return nullptr;
    equilibrium(*dev->cv);
    if (dev->cv->iter_all < 0) return nullptr;
    dev->cv->gp = dev->gen.get();
    return dev;
}

// Walked in steps of 20 mV up to 0.16 V of forward bias (the voltage is applied to the right, p side
// contact), past the bias from which a hole solve meets both the outweighed row and the lost pivot.
TEST(LockedHoleLayer, DarkWalkCompletesAndEveryStateHoldsItsBalances) {
    auto dev = LockedHoleLayerCell();
    ASSERT_NE(dev, nullptr);
    CalculationVariables& cv = *dev->cv;
    const double Jabs = cv.calcParas->convParas.termination_J_abs;
    // A limit of 200 outer iterations (the user's setting) keeps the tries that do not converge short.
    cv.calcParas->convParas.maxiter = 200;
    for (int step = 1; step <= 8; ++step) {
        const double V = -0.02 * step;
        volgende_iv_punt(&cv, cv.Va, V, 1);
        ASSERT_EQ(CONVERGENTIEFALING, 0) << V;
        ASSERT_GE(cv.iter_all, 0) << V;
        ASSERT_NEAR(cv.Va, V, 1e-12);
        extraheer_stroom(&cv, -2);
        const double J = cv.J_median;
        const CurrentBalance b = BalanceCurrent(cv);
        ASSERT_EQ(b.applicable, 1) << V;
        // Continuity: the terminal current is what recombines in the cell and leaves through the
        // contacts' surfaces, within the iterations' absolute current tolerance.
        EXPECT_NEAR(J, b.current, Jabs) << V;
        // In the dark the cell takes power: no current against the bias beyond that tolerance.
        EXPECT_LE(-J * V / std::fabs(V), Jabs) << V;
        // The interface level exchanges holes with the absorber and electrons with the window at gross
        // rates some 1e5 times its net rate, so its occupation is in balance with both: the hole layer's
        // quasi-Fermi level and the window electrons' meet at the interface (levels in kT).
        const int l = cv.mesh.lastPoint[0], f = cv.mesh.firstPoint[1];
        EXPECT_NEAR(cv.EFp[l], cv.EFn[f], 0.01) << V;
    }
}

}  // namespace
