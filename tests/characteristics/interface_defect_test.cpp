// Solved cells with interface defects against analytic cells: the current limited by the
// recombination velocity of a p/p interface, the recombination at a p/n junction, and the
// band bending that interface charge sets; a defect of no density changes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "model/plot_arrays.h"
#include "solver/current_extraction.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

constexpr double kQ = 1.602e-19;

// Cell A's material (ni 6.94936e9 cm^-3 at 300 K), vth 1e7 cm/s, no radiative recombination.
LayerSpec Layer(double Nd, double Na) {
    LayerSpec s;
    s.d = 1e-6;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

// A neutral level at Ei of the left layer, 1e-15 cm^2 on the chosen sides, 1e10 cm^-2.
InterfaceDefectSpec Midgap(bool left, bool right) {
    InterfaceDefectSpec d;
    d.type = DEFTYPE_NEUTRAL;
    d.sigma_nleft = d.sigma_pleft = left ? 1e-19 : 0.0;
    d.sigma_nright = d.sigma_pright = right ? 1e-19 : 0.0;
    d.N = 1e14;
    d.Et = 0.0;
    d.reference = EREF_ABOVE_EI_LEFT;
    return d;
}

// Contacts that pass one carrier each: the left holes only, the right electrons only.
std::unique_ptr<Device> Cell(const std::vector<LayerSpec>& layers, int iface,
                             const std::vector<InterfaceDefectSpec>& defects, int trapTunnelling = 0) {
    auto dev =
        std::make_unique<Device>(FlatBandInput(layers, 300.0, ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0}));
    for (const InterfaceDefectSpec& d : defects) AddInterfaceDefect(*dev->input, iface, d);
    dev->input->convParas.Tunneliface_allowed = trapTunnelling;
    EXPECT_EQ(dev->Build(), 0);
    equilibrium(*dev->cv);
    EXPECT_GE(dev->cv->iter_all, 0);
    dev->cv->gp = dev->gen.get();
    return dev;
}

// J (mA/cm2) at V, stepped from where the state is.
double CurrentAt(Device& dev, double V) {
    volgende_iv_punt(dev.cv.get(), dev.cv->Va, V, 5);
    EXPECT_EQ(CONVERGENTIEFALING, 0) << V;
    extraheer_stroom(dev.cv.get(), -2);
    return dev.cv->J_median;
}

// S-limited current: p 1 um + p 1 um (NA 1e16) / n 1 um (ND 1e17), the level at the p/p interface:
// S = sigma vth Nit = 100 cm/s, flat quasi-Fermi levels, J = q S (np - ni^2) / (n + p + 2 ni).
struct SCase {
    const char* name;
    std::vector<InterfaceDefectSpec> defects;
    double factor;
    int tunnelling;
};

std::ostream& operator<<(std::ostream& os, const SCase& c) { return os << c.name; }

class SLimitedCurrent : public ::testing::TestWithParam<SCase> {};

InterfaceDefectSpec MidgapBand() {
    InterfaceDefectSpec d = Midgap(true, false);
    d.distribution = ENERGYDISTR_UNIFORM;
    d.Ekar = 0.2;
    d.N = 5e14;  // m^-2 eV^-1
    return d;
}

InterfaceDefectSpec Tunnelling(InterfaceDefectSpec d) {
    d.tunnelling = 1;
    return d;
}

TEST_P(SLimitedCurrent, FollowsTheRecombinationVelocity) {
    const SCase& c = GetParam();
    auto dev = Cell({Layer(0.0, 1e22), Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, c.defects, c.tunnelling);
    const double V[] = {0.4, 0.5, 0.6};
    const double expected[] = {3.94276e-4, 1.87289e-2, 0.880348};
    for (int i = 0; i < 3; ++i) {
        const double J = std::fabs(CurrentAt(*dev, V[i]));
        EXPECT_NEAR(J / (c.factor * expected[i]), 1.0, 5e-3) << V[i];
        // The formula: p - n = NA, np = ni^2 exp(V/kT).
        const double ni = 6.94936e9, NA = 1e16, np = ni * ni * std::exp(V[i] / 0.0259);
        const double n = (-NA + std::sqrt(NA * NA + 4.0 * np)) / 2.0;
        EXPECT_NEAR(kQ * 100.0 * (np - ni * ni) / (n + n + NA + 2.0 * ni) * 1e3 / expected[i], 1.0, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Interface, SLimitedCurrent,
                         ::testing::Values(SCase{"LeftSide", {Midgap(true, false)}, 1.0, 0},
                                           SCase{"RightSide", {Midgap(false, true)}, 1.0, 0},
                                           SCase{"BothSides", {Midgap(true, true)}, 2.0, 0},
                                           SCase{"UniformBand", {MidgapBand()}, 1.0, 0},
                                           SCase{"TrapTunnelling", {Tunnelling(Midgap(true, false))}, 1.0, 1}),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

TEST(SLimitedBand, WithinATenThousandthOfTheSingleLevel) {
    auto single = Cell({Layer(0.0, 1e22), Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, {Midgap(true, false)});
    auto band = Cell({Layer(0.0, 1e22), Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, {MidgapBand()});
    for (double V : {0.4, 0.6}) EXPECT_NEAR(CurrentAt(*band, V) / CurrentAt(*single, V), 1.0, 1e-4) << V;
}

// Junction: p 1 um NA 1e16 / n 1 um ND 1e17, the level at the p/n interface.

TEST(InterfaceJunction, RecombinationAtTheJunction) {
    const double V[] = {0.3, 0.4, 0.5};
    const double expected[] = {1.06552e-5, 3.56401e-4, 1.19204e-2};
    auto left = Cell({Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, {Midgap(true, false)});
    auto both = Cell({Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, {Midgap(true, true)});
    for (int i = 0; i < 3; ++i) {
        const double J = std::fabs(CurrentAt(*left, V[i]));
        EXPECT_NEAR(J / expected[i], 1.0, 0.01) << V[i];
        EXPECT_NEAR(std::fabs(CurrentAt(*both, V[i])) / J, 2.0, 0.02) << V[i];
    }
}

TEST(InterfaceJunction, TrapTunnellingRaisesTheCurrentAndKeepsItContinuous) {
    auto plain = Cell({Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, {Midgap(true, false)});
    auto tunnel = Cell({Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, {Tunnelling(Midgap(true, false))}, 1);
    const double J0 = std::fabs(CurrentAt(*plain, 0.4));
    const double J1 = std::fabs(CurrentAt(*tunnel, 0.4));
    EXPECT_GT(J1, J0 * 1.001);
    const CalculationVariables& cv = *tunnel->cv;
    EXPECT_EQ(cv.tunneling_active, 1);
    // All recombination is at the interface, with the tunnelled share: q V0 (N0 Un_left_tunnel +
    // N0' Un_right_tunnel) in mA/cm2.
    const InterfaceDCTerms& t = cv.dc_interface;
    const double Jif = kQ * schaal.velocity *
                       (schaal.density[0] * t.Un_left_tunnel[0] + schaal.density[1] * t.Un_right_tunnel[0]) * 0.1;
    EXPECT_NEAR(std::fabs(cv.J_median) / Jif, 1.0, 1e-6);
}

// With trap tunnelling part of the current crosses the last intervals before the interface as a
// tunnelling flux. The total current is the same at every node, the interface nodes included, in
// every variant of the extraction. A p/n junction doped 1e16 cm^-3 on both sides at 0.5 V: the
// carrier currents on the fine mesh at the contacts are good to about 1e-5 of the current, so the
// uniformity tolerance is 1e-4 (the tunnelled share at the interface is a few per cent).
TEST(InterfaceJunction, TrapTunnellingCurrentIsUniformAtEveryNode) {
    auto dev = std::make_unique<Device>(
        FlatBandInput({Layer(0.0, 1e22), Layer(1e22, 0.0)}, 300.0, ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0}));
    AddInterfaceDefect(*dev->input, 0, Tunnelling(Midgap(true, false)));
    dev->input->convParas.Tunneliface_allowed = 1;
    dev->input->convParas.currentcheck_rel = 1e-4;
    ASSERT_EQ(dev->Build(), 0);
    equilibrium(*dev->cv);
    ASSERT_GE(dev->cv->iter_all, 0);
    dev->cv->gp = dev->gen.get();
    CurrentAt(*dev, 0.5);
    const CalculationVariables& cv = *dev->cv;
    const int l = cv.mesh.lastPoint[0];
    const int saved = calculation_of_current;
    for (int variant : {0, 1, 2}) {
        calculation_of_current = variant;
        extraheer_stroom(dev->cv.get(), -2);
        const double J = cv.J_median;
        ASSERT_GT(std::fabs(jn_tunnel[l] + jp_tunnel[l]), 1e-2 * std::fabs(J)) << variant;
        EXPECT_EQ(cv.J_converged, 1) << variant;
        for (int i = 0; i < cv.mesh.N; ++i) EXPECT_NEAR(j_tot[i], J, 1e-4 * std::fabs(J)) << variant << " node " << i;
    }
    calculation_of_current = saved;
}

// A neutral level of density 0 changes nothing, bit for bit; nor does one that captures nothing.
TEST(InterfaceDefectZero, LeavesTheSolutionAsWithoutTheDefect) {
    InterfaceDefectSpec none = Midgap(true, true);
    none.N = 0.0;
    InterfaceDefectSpec blind = Midgap(false, false);
    auto run = [](std::vector<InterfaceDefectSpec> defects) {
        auto dev = Cell({Layer(0.0, 1e22), Layer(1e23, 0.0)}, 0, defects);
        dev->cv->calcParas->convParas.recalculate_mesh = 0;
        CurrentAt(*dev, 0.3);
        CalculationVariables& cv = *dev->cv;
        for (int k = 0; k < cv.mesh.N; ++k)
            dev->gen->G[k] = 1e26 * schaal.length * schaal.length /
                             (schaal.diffusion * schaal.density[k < cv.mesh.firstPoint[1] ? 0 : 1]);
        EXPECT_EQ(onder_belichting(&cv), 0);
        extraheer_stroom(&cv, -2);
        return dev;
    };
    auto reference = run({});
    for (const auto& defects : {std::vector<InterfaceDefectSpec>{none}, std::vector<InterfaceDefectSpec>{blind}}) {
        auto dev = run(defects);
        const CalculationVariables &a = *reference->cv, &b = *dev->cv;
        ASSERT_EQ(a.mesh.N, b.mesh.N);
        for (int k = 0; k < a.mesh.N; ++k) {
            ASSERT_EQ(a.psi[k], b.psi[k]) << k;
            ASSERT_EQ(a.u[k], b.u[k]) << k;
            ASSERT_EQ(a.v[k], b.v[k]) << k;
        }
        EXPECT_EQ(a.J_median, b.J_median);
        EXPECT_FALSE(std::isnan(b.dc_interface.Un_left[0]));
    }
}

// Interface charge: two n layers of 1 um between flat-band contacts in equilibrium, an acceptor
// level above EV of the left layer, 1e-15 cm^2 on all sides. Y: the band bending at the interface
// (kT) from each contact; f = 1 / (1 + exp((Et - EF)/kT + Y_L)); the jump of the displacement,
// eps_L E_L + eps_R E_R = q Nit f / eps0. Numbers from the exact first integral of Poisson's
// equation on each side.
struct ChargeCase {
    const char* name;
    double NdL, NdR;  // cm^-3
    double epsR;
    double Et;                 // eV above EV left
    double Nit;                // cm^-2
    double YL, YR, f, EL, ER;  // kT, kT, -, V/cm, V/cm
};

std::ostream& operator<<(std::ostream& os, const ChargeCase& c) { return os << c.name; }

class InterfaceCharge : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(InterfaceCharge, BendsTheBandsAsTheFirstIntegralSays) {
    const ChargeCase& c = GetParam();
    LayerSpec left = Layer(c.NdL * 1e6, 0.0), right = Layer(c.NdR * 1e6, 0.0);
    right.eps = c.epsR;
    InterfaceDefectSpec d;
    d.type = DEFTYPE_ACCEPTOR;
    d.sigma_nleft = d.sigma_nright = d.sigma_pleft = d.sigma_pright = 1e-19;
    d.N = c.Nit * 1e4;
    d.Et = c.Et;
    d.reference = EREF_ABOVE_EV_LEFT;
    Device dev(FlatBandInput({left, right}, 300.0));
    AddInterfaceDefect(*dev.input, 0, d);
    ASSERT_EQ(dev.Build(), 0);
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    const CalculationVariables& cv = *dev.cv;
    const MeshData& m = cv.mesh;
    const int l = m.lastPoint[0], r = m.firstPoint[1], N = m.N;
    const double YL = cv.psi[0] - cv.psi[l], YR = cv.psi[N - 1] - cv.psi[r];
    EXPECT_NEAR(YL, c.YL, 0.05);
    EXPECT_NEAR(YR, c.YR, 0.05);
    const double f = cv.ifrdata[0][0][0].f_t;
    EXPECT_NEAR(f / c.f, 1.0, 0.02);
    // Fields (V/cm) over the intervals beside the interface.
    const double kT = 0.0259;
    const double EL = (cv.psi[l - 1] - cv.psi[l]) * kT / (m.h[l - 1] * schaal.length) / 100.0;
    const double ER = (cv.psi[r + 1] - cv.psi[r]) * kT / (m.h[r] * schaal.length) / 100.0;
    EXPECT_NEAR(m.h[r] * schaal.length, 1e-10, 1e-12);
    EXPECT_NEAR(EL / c.EL, 1.0, 3e-3);
    EXPECT_NEAR(ER / c.ER, 1.0, 3e-3);
    const double eps0 = 8.854e-14;  // F/cm
    const double jump = (11.9 * EL + c.epsR * ER) * eps0 / (kQ * c.Nit * f);
    EXPECT_NEAR(jump, 1.0, 2e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InterfaceCharge,
    ::testing::Values(
        ChargeCase{"DeepFull", 1e16, 1e16, 11.9, 0.3, 5e11, 19.0177, 19.0177, 0.991032, 37670.7, 37670.7},
        ChargeCase{"ShallowPinned", 1e16, 1e16, 11.9, 0.8, 1e12, 5.52485, 5.52485, 0.248428, 18886.3, 18886.3},
        ChargeCase{"UnequalDoping", 1e16, 1e17, 11.9, 0.3, 5e11, 3.54248, 5.84507, 1.0, 14231.1, 61792},
        ChargeCase{"UnequalPermittivity", 1e16, 1e16, 5.0, 0.3, 5e11, 21.7612, 21.7612, 0.876714, 40438.3, 62385.2}),
    [](const ::testing::TestParamInfo<ChargeCase>& info) { return std::string(info.param.name); });

}  // namespace
