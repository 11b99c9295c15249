// Interface defect terms at given carrier densities: occupation, charge and capture rates against
// the closed forms of capture-emission statistics, the derivatives against central differences,
// the trapezoid over a distribution, several defects, the degenerate cases, and zero net rates in
// equilibrium at staggered heterojunctions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/recombination_data.h"
#include "physics/interface_terms.h"
#include "physics/recombination_input.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

constexpr double kQ = 1.602e-19;

// Cell A's material: p (Na 1e16 cm^-3) on n (Nd 1e17), so that the two sides have different
// density units.
std::unique_ptr<Device> Junction(const std::vector<InterfaceDefectSpec>& defects) {
    LayerSpec p, n;
    p.Na = 1e22;
    n.Nd = 1e23;
    auto device = std::make_unique<Device>(MakeInput({p, n}));
    for (const InterfaceDefectSpec& d : defects) AddInterfaceDefect(*device->input, 0, d);
    EXPECT_EQ(device->Build(), 0);
    return device;
}

InterfaceDefectSpec Acceptor() { return UnevenCaptureLevel(DEFTYPE_ACCEPTOR, 1e15, 0.1); }

// Densities at the two interface nodes as multiples of the densities n1, p1 of the trap level on
// that side: nL = xnL n1L and so on; x_n x_p = np / ni^2, and x_n = 1 / x_p = const in equilibrium.
struct Densities {
    const char* name;
    double xnL, xpL, xnR, xpR;
};

std::ostream& operator<<(std::ostream& os, const Densities& d) { return os << d.name; }

struct Nodes {
    int l, r;
};

Nodes InterfaceNodes(const CalculationVariables& cv) { return {cv.mesh.lastPoint[0], cv.mesh.firstPoint[1]}; }

void SetPotential(CalculationVariables& cv, int k, double psi) {
    cv.psi[k] = psi;
    cv.exp_psi[k] = std::exp(psi);
    cv.exp_min_psi[k] = std::exp(-psi);
}

// Puts the densities at the interface nodes with a potential of 0.3 kT and zero-free offsets.
void SetDensities(CalculationVariables& cv, const Densities& d) {
    const CalculationParameters& c = *cv.calcParas;
    const IFRecData& rec = cv.ifrdata[0][0][0];
    const auto [l, r] = InterfaceNodes(cv);
    cv.an = 0.7;
    cv.ap = 1.3;
    for (int k : {l, r}) SetPotential(cv, k, 0.3);
    cv.u[l] = d.xnL * rec.n1_left / (c.n0_x[l] * cv.exp_psi[l]) - cv.an;
    cv.u[r] = d.xnR * rec.n1_right / (c.n0_x[r] * cv.exp_psi[r]) - cv.an;
    cv.v[l] = d.xpL * rec.p1_left / (c.p0_x[l] * cv.exp_min_psi[l]) - cv.ap;
    cv.v[r] = d.xpR * rec.p1_right / (c.p0_x[r] * cv.exp_min_psi[r]) - cv.ap;
}

double N(const CalculationVariables& cv, int k) { return cv.calcParas->n0_x[k] * cv.exp_psi[k] * (cv.u[k] + cv.an); }
double P(const CalculationVariables& cv, int k) {
    return cv.calcParas->p0_x[k] * cv.exp_min_psi[k] * (cv.v[k] + cv.ap);
}

// Capture plus emission of each channel (electrons left, right, holes left, right): the size
// against which the rounding of the net rates is judged.
std::array<double, 4> GrossRates(const CalculationVariables& cv) {
    const IFRecData& rec = cv.ifrdata[0][0][0];
    const auto [l, r] = InterfaceNodes(cv);
    const double f = rec.f_t, g = rec.een_min_f_t, Nt = rec.Nt_E;
    const double sL = 1.0 / (schaal.length * schaal.density[0]), sR = 1.0 / (schaal.length * schaal.density[1]);
    return {sL * rec.cn_left * Nt * (N(cv, l) * g + rec.n1_left * f),
            sR * rec.cn_right * Nt * (N(cv, r) * g + rec.n1_right * f),
            sL * rec.cp_left * Nt * (P(cv, l) * f + rec.p1_left * g),
            sR * rec.cp_right * Nt * (P(cv, r) * f + rec.p1_right * g)};
}

class InterfaceTerms : public ::testing::TestWithParam<Densities> {};

TEST_P(InterfaceTerms, OccupationChargeAndRatesFollowTheStatistics) {
    auto dev = Junction({Acceptor()});
    CalculationVariables& cv = *dev->cv;
    SetDensities(cv, GetParam());
    totale_ifrdcbijdrage(cv);
    const InterfaceDCTerms& t = cv.dc_interface;
    const IFRecData& rec = cv.ifrdata[0][0][0];
    const auto [l, r] = InterfaceNodes(cv);
    const double nL = N(cv, l), nR = N(cv, r), pL = P(cv, l), pR = P(cv, r);
    const double Nt = 1e15;
    ASSERT_EQ(rec.Nt_E, Nt);
    // Steady state of the trap: f from the balance of the four capture and emission channels.
    const double fill = rec.cn_left * nL + rec.cn_right * nR + rec.cp_left * rec.p1_left + rec.cp_right * rec.p1_right;
    const double empty = rec.cn_left * rec.n1_left + rec.cn_right * rec.n1_right + rec.cp_left * pL + rec.cp_right * pR;
    const double f = fill / (fill + empty), g = empty / (fill + empty);
    EXPECT_NEAR(rec.f_t, f, 1e-12);
    EXPECT_NEAR(rec.een_min_f_t, g, 1e-12);
    EXPECT_NEAR(t.rho_if[0] / (-kQ * f * Nt), 1.0, 1e-12);

    const double sL = 1.0 / (schaal.length * schaal.density[0]), sR = 1.0 / (schaal.length * schaal.density[1]);
    // Net capture of each channel: capture minus emission.
    const struct {
        const char* name;
        double value, s, c, capture, emission;
    } rates[] = {
        {"Un_left", t.Un_left[0], sL, rec.cn_left, nL * g, rec.n1_left * f},
        {"Un_right", t.Un_right[0], sR, rec.cn_right, nR * g, rec.n1_right * f},
        {"Up_left", t.Up_left[0], sL, rec.cp_left, pL * f, rec.p1_left * g},
        {"Up_right", t.Up_right[0], sR, rec.cp_right, pR * f, rec.p1_right * g},
    };
    for (const auto& q : rates) {
        const double gross = q.s * q.c * Nt * std::max(q.capture, q.emission);
        EXPECT_NEAR(q.value, q.s * q.c * Nt * (q.capture - q.emission), 1e-12 * gross) << q.name;
        if (std::string(GetParam().name) == "Equilibrium") {
            EXPECT_NEAR(q.value, 0.0, 1e-12 * gross) << q.name;
        }
    }
    // Without tunnelling the rates including the tunnelled share are the direct ones.
    EXPECT_EQ(t.Un_left_tunnel[0], t.Un_left[0]);
    EXPECT_EQ(t.Up_right_tunnel[0], t.Up_right[0]);
    // The trap in steady state: the electrons it takes are the holes it takes (per area).
    const double electrons = t.Un_left[0] / sL + t.Un_right[0] / sR, holes = t.Up_left[0] / sL + t.Up_right[0] / sR;
    EXPECT_NEAR(electrons, holes, 1e-11 * (std::fabs(electrons) + rates[0].c * Nt * (nL + nR + pL + pR) * 1e-3));
}

TEST_P(InterfaceTerms, DerivativesMatchCentralDifferences) {
    auto dev = Junction({Acceptor()});
    CalculationVariables& cv = *dev->cv;
    SetDensities(cv, GetParam());
    totale_ifrdcbijdrage(cv);
    const InterfaceDCTerms t = cv.dc_interface;
    const auto [l, r] = InterfaceNodes(cv);
    const std::array<double, 4> gross = GrossRates(cv);

    using Rate = InterfaceDCTerms::PerInterface InterfaceDCTerms::*;
    const Rate rates[4] = {&InterfaceDCTerms::Un_left, &InterfaceDCTerms::Un_right, &InterfaceDCTerms::Up_left,
                           &InterfaceDCTerms::Up_right};
    const char* names[4] = {"Un_left", "Un_right", "Up_left", "Up_right"};
    // Rows: the rates; columns: u left, u right, v left, v right.
    const double analytic[4][4] = {
        {t.dUn_left_du_left[0], t.dUn_left_du_right[0], t.dUn_left_dv_left[0], t.dUn_left_dv_right[0]},
        {t.dUn_right_du_left[0], t.dUn_right_du_right[0], t.dUn_right_dv_left[0], t.dUn_right_dv_right[0]},
        {t.dUp_left_du_left[0], t.dUp_left_du_right[0], t.dUp_left_dv_left[0], t.dUp_left_dv_right[0]},
        {t.dUp_right_du_left[0], t.dUp_right_du_right[0], t.dUp_right_dv_left[0], t.dUp_right_dv_right[0]},
    };
    // The charge to the same four variables.
    const double charge[4] = {t.drho_if_du_left[0], t.drho_if_du_right[0], t.drho_if_dv_left[0], t.drho_if_dv_right[0]};
    for (int col = 0; col < 4; ++col) {
        double& x = col < 2 ? cv.u[col == 0 ? l : r] : cv.v[col == 2 ? l : r];
        const double offset = col < 2 ? cv.an : cv.ap;
        const double x0 = x, h = 1e-4 * (x0 + offset);
        x = x0 + h;
        totale_ifrdcbijdrage(cv);
        const InterfaceDCTerms plus = cv.dc_interface;
        x = x0 - h;
        totale_ifrdcbijdrage(cv);
        const InterfaceDCTerms minus = cv.dc_interface;
        x = x0;
        for (int row = 0; row < 4; ++row) {
            const double numeric = ((plus.*rates[row])[0] - (minus.*rates[row])[0]) / (2.0 * h);
            // The net rate is a difference of capture and emission: its rounding, over the step, sets
            // a floor under the derivative's own size.
            const double scale = std::max(std::fabs(analytic[row][col]), 1e-6 * gross[row] / (x0 + offset));
            EXPECT_NEAR(numeric, analytic[row][col], 1e-6 * scale) << names[row] << " column " << col;
        }
        const double numeric = (plus.rho_if[0] - minus.rho_if[0]) / (2.0 * h);
        EXPECT_NEAR(numeric, charge[col], 1e-6 * std::fabs(charge[col]) + 1e-9 * kQ * 1e15 / (x0 + offset))
            << "rho_if column " << col;
    }
    // The charge follows the densities alone: its four carrier derivatives, each times the change of
    // its variable under a common shift of psi, add up to the derivative to that shift.
    EXPECT_NEAR(charge[0] * (cv.u[l] + cv.an) + charge[1] * (cv.u[r] + cv.an) - charge[2] * (cv.v[l] + cv.ap) -
                    charge[3] * (cv.v[r] + cv.ap),
                t.drho_if_dpsi[0], 1e-9 * std::fabs(t.drho_if_dpsi[0]) + 1e-12 * kQ * 1e15);
    // The charge against a common shift of psi at both nodes.
    const double psi = cv.psi[l], h = 1e-5;
    for (int k : {l, r}) SetPotential(cv, k, psi + h);
    totale_ifrdcbijdrage(cv);
    const double up = cv.dc_interface.rho_if[0];
    for (int k : {l, r}) SetPotential(cv, k, psi - h);
    totale_ifrdcbijdrage(cv);
    const double down = cv.dc_interface.rho_if[0];
    EXPECT_NEAR((up - down) / (2.0 * h), t.drho_if_dpsi[0], 1e-6 * std::fabs(t.drho_if_dpsi[0]) + 1e-9 * kQ * 1e15);
}

INSTANTIATE_TEST_SUITE_P(Densities, InterfaceTerms,
                         ::testing::Values(Densities{"Equilibrium", 30.0, 1.0 / 30.0, 30.0, 1.0 / 30.0},
                                           Densities{"LowInjection", 1e-4, 1e5, 1e5, 1e-4},
                                           Densities{"HighInjection", 1e6, 1e6, 1e6, 1e6},
                                           Densities{"BelowEquilibrium", 1e-3, 1e2, 1e2, 1e-4}),
                         [](const ::testing::TestParamInfo<Densities>& info) { return std::string(info.param.name); });

// The terms of one energy point by hand: the record filled at energy E.
InterfaceDCTerms PointAt(CalculationVariables& cv, int defect, double E) {
    IFRecData rec;
    InterfaceRecombinationParameters def = cv.calcParas->IFdefect[0][defect];
    ifr_input_energie(&cv, E, &def, &rec);
    InterfaceDCTerms t;
    ifrdcbijdrage_een_niveau_tunnel(cv, rec, t, defect, -1);
    return t;
}

TEST(InterfaceDefects, DistributionIsTheTrapezoidOverItsPoints) {
    InterfaceDefectSpec band = Acceptor();
    band.distribution = ENERGYDISTR_UNIFORM;
    band.Ekar = 0.2;
    band.N = 5e14;
    auto dev = Junction({band});
    CalculationVariables& cv = *dev->cv;
    const int n = dev->calc->defectdiscretisations;
    ASSERT_EQ(n, 7);
    SetDensities(cv, {"", 1e-4, 1e5, 1e5, 1e-4});
    totale_ifrdcbijdrage(cv);
    const InterfaceDCTerms& t = cv.dc_interface;
    // Uniform band of 0.2 eV about Et = 0.1 eV: points 0 ... 0.2 eV, end weights dE / 2.
    const double dE = 0.2 / (n - 1);
    std::vector<InterfaceDCTerms> points(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) points[i] = PointAt(cv, 0, i * dE);
    const auto sum = [&](auto member) {
        double s = 0.0;
        for (int i = 0; i < n; ++i) s += (i == 0 || i == n - 1 ? dE / 2 : dE) * (points[i].*member)[0];
        return s;
    };
    EXPECT_NEAR(t.rho_if[0] / sum(&InterfaceDCTerms::rho_if), 1.0, 1e-12);
    EXPECT_NEAR(t.Un_left[0] / sum(&InterfaceDCTerms::Un_left), 1.0, 1e-12);
    EXPECT_NEAR(t.dUp_right_dv_left[0] / sum(&InterfaceDCTerms::dUp_right_dv_left), 1.0, 1e-12);
    // Each point keeps its occupation.
    ASSERT_EQ(cv.ifrdata[0][0].size(), 7u);
    EXPECT_GT(cv.ifrdata[0][0][0].f_t, cv.ifrdata[0][0][6].f_t);
}

TEST(InterfaceDefects, TwoDefectsAddAndAOneLayerCellHasNone) {
    InterfaceDefectSpec donor = Acceptor();
    donor.type = DEFTYPE_DONOR;
    donor.Et = -0.2;
    auto both = Junction({Acceptor(), donor});
    auto first = Junction({Acceptor()});
    auto second = Junction({donor});
    // The same densities in all three (those of the acceptor's level).
    SetDensities(*first->cv, {"", 1e-3, 1e2, 1e2, 1e-4});
    const CalculationVariables& ref = *first->cv;
    InterfaceDCTerms t[3];
    int i = 0;
    for (Device* dev : {both.get(), first.get(), second.get()}) {
        CalculationVariables& cv = *dev->cv;
        cv.an = ref.an;
        cv.ap = ref.ap;
        cv.u = ref.u;
        cv.v = ref.v;
        for (int k = 0; k < cv.mesh.N; ++k) SetPotential(cv, k, ref.psi[k]);
        totale_ifrdcbijdrage(cv);
        t[i++] = cv.dc_interface;
    }
    EXPECT_NEAR(t[0].rho_if[0], t[1].rho_if[0] + t[2].rho_if[0], 1e-12 * std::fabs(t[1].rho_if[0]));
    EXPECT_GT(t[2].rho_if[0], 0.0);
    EXPECT_NEAR(t[0].Up_left[0] / (t[1].Up_left[0] + t[2].Up_left[0]), 1.0, 1e-12);
    EXPECT_NEAR(t[0].dUn_right_du_left[0] / (t[1].dUn_right_du_left[0] + t[2].dUn_right_du_left[0]), 1.0, 1e-12);

    LayerSpec p;
    p.Na = 1e22;
    Device one(MakeInput({p}));
    ASSERT_EQ(one.Build(), 0);
    for (int k = 0; k < MAX_NUM_MESHPOINTS - 1; ++k) one.cv->Jn_tunnel[k] = 0.25 * k;
    totale_ifrdcbijdrage(*one.cv);
    for (int k = 0; k < MAX_NUM_MESHPOINTS - 1; ++k) {
        ASSERT_EQ(one.cv->Jn_tunnel[k], 0.25 * k);
        ASSERT_EQ(one.cv->dc_interface.jn_trap_tunnel[k], 0.0);
    }
}

TEST(InterfaceDefects, NoCaptureGivesNothingAndKeepsTheOccupation) {
    InterfaceDefectSpec dead = Acceptor();
    dead.sigma_nleft = dead.sigma_nright = dead.sigma_pleft = dead.sigma_pright = 0.0;
    auto dev = Junction({dead});
    CalculationVariables& cv = *dev->cv;
    SetDensities(cv, {"", 1e-3, 1e2, 1e2, 1e-4});
    cv.ifrdata[0][0][0].f_t = 0.25;
    totale_ifrdcbijdrage(cv);
    const InterfaceDCTerms& t = cv.dc_interface;
    for (double x : {t.rho_if[0], t.drho_if_dpsi[0], t.Un_left[0], t.Un_right[0], t.Up_left[0], t.Up_right[0],
                     t.dUn_left_du_left[0], t.dUp_right_du_right[0], t.drho_if_du_left[0], t.drho_if_dv_right[0]})
        EXPECT_EQ(x, 0.0);
    EXPECT_EQ(cv.ifrdata[0][0][0].f_t, 0.25);
}

TEST(InterfaceDefects, NeutralDefectHasNoChargeButFullRates) {
    InterfaceDefectSpec neutral = Acceptor();
    neutral.type = DEFTYPE_NEUTRAL;
    auto dev = Junction({neutral});
    auto charged = Junction({Acceptor()});
    for (Device* d : {dev.get(), charged.get()}) {
        SetDensities(*d->cv, {"", 1e-3, 1e2, 1e2, 1e-4});
        totale_ifrdcbijdrage(*d->cv);
    }
    EXPECT_EQ(dev->cv->dc_interface.rho_if[0], 0.0);
    EXPECT_EQ(dev->cv->dc_interface.drho_if_dpsi[0], 0.0);
    EXPECT_EQ(dev->cv->dc_interface.drho_if_du_left[0], 0.0);
    EXPECT_EQ(dev->cv->dc_interface.drho_if_dv_right[0], 0.0);
    EXPECT_NE(charged->cv->dc_interface.drho_if_du_left[0], 0.0);
    EXPECT_EQ(dev->cv->dc_interface.Un_left[0], charged->cv->dc_interface.Un_left[0]);
    EXPECT_NE(dev->cv->dc_interface.Un_left[0], 0.0);
}

// Heterojunctions whose lowest conduction band and highest valence band lie in different layers,
// each with a level at the interface, solved in thermal equilibrium: with one Fermi level the
// level captures from every channel exactly what it emits, so each net rate vanishes to rounding
// of its gross rate. The state is created at another temperature first and the calculation set
// then rescaled, as a run does when its temperature changes: the coefficients must follow.
struct StaggeredCell {
    const char* name;
    LayerSpec left, right;
    int type;
    double Et;  // eV above the highest valence-band edge
    double T;   // K
};

std::ostream& operator<<(std::ostream& os, const StaggeredCell& c) { return os << c.name; }

LayerSpec Material(double chi, double Eg, double Nc, double Nv, double Nd, double Na) {
    LayerSpec s;
    s.d = 0.1e-6;
    s.chi = chi;
    s.Eg = Eg;
    s.Nc = Nc;
    s.Nv = Nv;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

class StaggeredInterface : public ::testing::TestWithParam<StaggeredCell> {};

TEST_P(StaggeredInterface, NetRatesVanishInEquilibrium) {
    const StaggeredCell& c = GetParam();
    Device dev(FlatBandInput({c.left, c.right}, c.T));
    InterfaceDefectSpec d;
    d.type = c.type;
    d.sigma_nleft = d.sigma_nright = 1e-19;
    d.sigma_pleft = d.sigma_pright = 5e-21;
    d.N = 6e13;
    d.Et = c.Et;
    d.reference = EREF_ABOVE_HIGHEST_EV;
    AddInterfaceDefect(*dev.input, 0, d);
    ASSERT_EQ(dev.Build(c.T + 25.0), 0);
    ASSERT_EQ(parameterset1_to_3(dev.input.get(), dev.calc.get(), c.T, nullptr, 0), 0);
    CalculationVariables& cv = *dev.cv;
    ASSERT_EQ(Full_x_Dependence(cv), 0);
    cv.gp = dev.gen.get();
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    // At 0 V from the equilibrium and again after a step to reverse bias and back.
    for (double from : {0.0, -0.1}) {
        SCOPED_TRACE(from);
        if (from != 0.0) {
            volgende_iv_punt(&cv, cv.Va, from, 5);
            ASSERT_EQ(CONVERGENTIEFALING, 0);
            volgende_iv_punt(&cv, cv.Va, 0.0, 5);
            ASSERT_EQ(CONVERGENTIEFALING, 0);
        }
        totale_ifrdcbijdrage(cv);
        const InterfaceDCTerms& t = cv.dc_interface;
        const std::array<double, 4> gross = GrossRates(cv);
        const double net[] = {t.Un_left[0], t.Un_right[0], t.Up_left[0], t.Up_right[0]};
        for (int i = 0; i < 4; ++i) {
            ASSERT_GT(gross[i], 0.0) << i;
            EXPECT_LT(std::fabs(net[i]), 1e-9 * gross[i]) << "channel " << i << ": " << net[i] << " of " << gross[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Heterojunctions, StaggeredInterface,
    ::testing::Values(StaggeredCell{"NeutralPOnN", Material(3.501, 1.537, 8.7e25, 9.7e25, 0.0, 5.6e21),
                                    Material(4.476, 2.461, 1.5e25, 1.2e25, 1.5e24, 0.0), DEFTYPE_NEUTRAL, 0.44, 300.0},
                      StaggeredCell{"AcceptorNOnP", Material(4.471, 0.923, 2.2e24, 2.7e25, 1.6e21, 0.0),
                                    Material(3.5, 1.816, 4.2e25, 9.9e24, 0.0, 2.6e23), DEFTYPE_ACCEPTOR, 0.63, 300.0},
                      StaggeredCell{"DonorWarm", Material(3.568, 1.302, 3.9e25, 4.5e24, 0.0, 1e21),
                                    Material(3.842, 2.196, 4.2e25, 1.0e24, 1.8e22, 0.0), DEFTYPE_DONOR, 0.19, 360.9}),
    [](const ::testing::TestParamInfo<StaggeredCell>& i) { return std::string(i.param.name); });

}  // namespace
