// Full solves of cells that tunnel, under the Gummel (11), the fully coupled (13) and the mixed
// (14) schemes: a Schottky contact on an n-type layer or on a thin window whose band drops onto the
// absorber, a conduction-band spike at an isotype heterojunction and a thin barrier layer. Each
// converges with a uniform current, and the tunnelling paths, parallel to emission over the barrier,
// raise the current. Switched off in any way, the paths leave the solution as it is without them,
// bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
#include "model/run_flags.h"
#include "solver/current_extraction.h"
#include "solver/solved_state.h"
#include "tests/characteristics/low_frequency_charge.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

struct SchottkyCase {
    int scheme;
    bool tunnelling;
    bool window;  // a thin window whose conduction band drops onto the absorber's
};

class SchottkySolve : public ::testing::TestWithParam<SchottkyCase> {};

TEST_P(SchottkySolve, ConvergesWithAUniformCurrent) {
    const SchottkyCase c = GetParam();
    std::vector<LayerSpec> layers{Doped(0.2e-6, 1e24, 0.0)};
    if (c.window) {
        LayerSpec absorber = Doped(0.2e-6, 1e23, 0.0);
        absorber.chi = 4.25;
        layers = {Doped(3e-9, 1e24, 0.0), absorber};
    }
    auto input = FlatBandInput(layers, 300.0);
    CellDefinition& cell = input->cellParas;
    cell.leftContact.flatband = 0;
    cell.leftContact.Fi_m = 4.05 + 0.4;  // 0.4 eV above the conduction band edge
    cell.leftContact.tunnelingToContact = c.tunnelling ? 1 : 0;
    cell.leftContact.me = cell.leftContact.mh = 0.1;
    input->convParas.Tunnelcontact_allowed = 1;
    Device dev(std::move(input));
    ASSERT_EQ(dev.Build(), 0);
    const InputParameters saved = parameterset1;
    parameterset1.cellParas = dev.input->cellParas;
    parameterset1.convParas = dev.input->convParas;
    dev.calc->convParas.couplingscheme = c.scheme;
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    dev.cv->gp = dev.gen.get();
    volgende_iv_punt(dev.cv.get(), 0.0, -0.2, 5);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    RefreshSolvedStateTerms(dev.cv.get());
    extraheer_stroom(dev.cv.get(), -2);
    EXPECT_EQ(dev.cv->J_converged, 1) << dev.cv->J_median << " " << dev.cv->J_deviation;
    EXPECT_EQ(dev.cv->tunneling_active, c.tunnelling ? 1 : 0);
    if (c.tunnelling) {
        EXPECT_NE(dev.cv->Jn_tunnel_contact[0], 0.0);
    }
    parameterset1 = saved;
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchottkySolve,
                         ::testing::Values(SchottkyCase{11, false, false}, SchottkyCase{11, true, false},
                                           SchottkyCase{13, false, false}, SchottkyCase{13, true, false},
                                           SchottkyCase{11, false, true}, SchottkyCase{11, true, true},
                                           SchottkyCase{13, false, true}, SchottkyCase{13, true, true}),
                         [](const ::testing::TestParamInfo<SchottkyCase>& i) {
                             return std::string(i.param.scheme == 11 ? "Gummel" : "Coupled") +
                                    (i.param.tunnelling ? "Tunnelling" : "Thermionic") +
                                    (i.param.window ? "Window" : "");
                         });


// A Schottky contact (the left one) on 0.3 um of n-type GaAs-like material, the metal's work
// function `barrier` above the conduction band, relative tunnelling mass 0.2 at the contact and in
// the layer, surface recombination velocity 1e5 m/s, at reverse bias.
struct ThermionicFieldCase {
    double Nd;       // m^-3
    double barrier;  // eV
    double V;        // reverse bias, V
};

// The current delivered by the metal at the left contact, mA/cm2 (its magnitude): the thermionic
// exchange of the contact node with the metal plus the carriers that tunnel from the metal into
// the device.
double MetalCurrentLeft(const CalculationVariables& cv) {
    const CalculationParameters& c = *cv.calcParas;
    const double unit = 0.1 * 1.602e-19 * schaal.diffusion * schaal.density[0] / schaal.length;
    return std::fabs(unit * c.n0_x[0] * cv.exp_psi[0] * c.Sn_left * (cv.u[0] + cv.an - 1.0 + cv.Jn_tunnel_contact[0]));
}

// Thermionic-field emission over and through the barrier of the solved band profile, against
// emission over it alone: 1 + the integral over the energies E between the lowest conduction band
// edge of the device and the band edge at the contact of the WKB transmission T(E) weighted by the
// metal's Boltzmann occupation relative to the barrier top, exp((E0 - E) / kT) dE / kT. T(E) =
// exp(-2 / hbar int sqrt(2 m q (Ec(x) - E)) dx) from the contact to the classical turning point, the
// band edge taken linear between the nodes and each stretch of the root integrated exactly; the
// energies by the midpoint rule on 4000 steps.
double ThermionicFieldRatio(const CalculationVariables& cv, double mass) {
    const CalculationParameters& c = *cv.calcParas;
    const int N = cv.mesh.N;
    const double Vt = c.kTq;
    std::vector<double> Ec(N), x(N);
    for (int k = 0; k < N; ++k) {
        Ec[k] = (c.Fi_m_left - c.Chi_x[k]) / Vt - cv.psi[k];
        x[k] = cv.mesh.x[k] * schaal.length;
    }
    const double E0 = Ec[0], Emin = *std::min_element(Ec.begin(), Ec.end());
    constexpr double hbar = 1.054571817e-34, m0 = 9.1093837015e-31, q = 1.602176634e-19;
    const double kappa = 2.0 * std::sqrt(2.0 * mass * m0 * q * Vt) / hbar;  // per m, heights in kT
    constexpr int steps = 4000;
    const double dE = (E0 - Emin) / steps;
    double sum = 0.0;
    for (int i = 0; i < steps; ++i) {
        const double E = E0 - (i + 0.5) * dE;
        double integral = 0.0;
        for (int j = 0; j + 1 < N; ++j) {
            const double a = Ec[j] - E, b = Ec[j + 1] - E, dx = x[j + 1] - x[j];
            if (b >= 0.0) {
                integral += a == b ? dx * std::sqrt(a) : dx * 2.0 / 3.0 * (std::pow(b, 1.5) - std::pow(a, 1.5)) / (b - a);
                continue;
            }
            integral += dx * a / (a - b) * 2.0 / 3.0 * std::sqrt(a);  // to the turning point
            break;
        }
        sum += std::exp(-kappa * integral) * std::exp(E0 - E) * dE;
    }
    return 1.0 + sum;
}

struct SchottkyResult {
    double J = 0.0, metal = 0.0, ratioEstimate = 0.0, tolerance = 0.0;
    bool solved = false, uniform = false;
};

std::unique_ptr<Device> SchottkyDevice(const ThermionicFieldCase& k, bool tunnelling) {
    LayerSpec layer = Doped(0.3e-6, k.Nd, 0.0, 1e-17);
    layer.Eg = 1.42;
    layer.chi = 4.07;
    layer.eps = 12.9;
    layer.Nc = layer.Nv = 2.5e25;
    layer.mu_n = 0.04;
    layer.mu_p = 0.01;
    auto input = FlatBandInput({layer}, 300.0, {4.6, 1e5, 1e5});
    CellDefinition& cell = input->cellParas;
    cell.leftContact.flatband = 0;
    cell.leftContact.Fi_m = layer.chi + k.barrier;
    cell.leftContact.tunnelingToContact = tunnelling ? 1 : 0;
    cell.leftContact.me = cell.leftContact.mh = 0.2;
    calcset_test::Uniform(cell.layer[0].material.Massn, 0.2);
    calcset_test::Uniform(cell.layer[0].material.Massp, 0.2);
    input->convParas.Tunnelcontact_allowed = 1;
    return std::make_unique<Device>(std::move(input));
}

SchottkyResult SolveSchottky(const ThermionicFieldCase& k, bool tunnelling) {
    auto device = SchottkyDevice(k, tunnelling);
    Device& dev = *device;
    SchottkyResult r;
    if (dev.Build() != 0) return r;
    const InputParameters saved = parameterset1;
    parameterset1.cellParas = dev.input->cellParas;
    parameterset1.convParas = dev.input->convParas;
    equilibrium(*dev.cv);
    if (dev.cv->iter_all >= 0) {
        dev.cv->gp = dev.gen.get();
        volgende_iv_punt(dev.cv.get(), 0.0, k.V, 10);
        r.solved = CONVERGENTIEFALING == 0;
        RefreshSolvedStateTerms(dev.cv.get());
        extraheer_stroom(dev.cv.get(), -2);
        r.J = dev.cv->J_median;
        r.uniform = dev.cv->J_converged == 1;
        r.metal = MetalCurrentLeft(*dev.cv);
        r.ratioEstimate = ThermionicFieldRatio(*dev.cv, 0.2);
        const ConvergenceParameters& s = dev.calc->convParas;
        r.tolerance = std::max(s.currentcheck_abs, s.currentcheck_rel * std::fabs(r.J));
    }
    parameterset1 = saved;
    return r;
}

class ThermionicFieldEmission : public ::testing::TestWithParam<ThermionicFieldCase> {};

// The carriers that tunnel between the metal and a node inside are counted once: the metal delivers
// the current that leaves at the other contact (thermionic exchange at the contact node plus the
// contact's tunnel total), every node carries it, and the gain over emission alone is that of
// thermionic-field emission through the solved barrier within 0.6-1.3 (the walk's slices at the
// nodes' band edges against the fine energy grid; a count at the contact row as well would give
// about twice the tunnel share and deliver half of the current at the metal).
TEST_P(ThermionicFieldEmission, TunnelCurrentCountedOnce) {
    const ThermionicFieldCase k = GetParam();
    const SchottkyResult on = SolveSchottky(k, true), off = SolveSchottky(k, false);
    ASSERT_TRUE(on.solved && off.solved);
    EXPECT_TRUE(on.uniform) << on.J;
    EXPECT_TRUE(off.uniform) << off.J;
    EXPECT_NEAR(on.metal, std::fabs(on.J), on.tolerance) << on.J;
    EXPECT_NEAR(off.metal, std::fabs(off.J), off.tolerance) << off.J;
    const double gain = on.J / off.J;
    ASSERT_GT(on.ratioEstimate, 1.5);  // the tunnel share is not negligible
    EXPECT_GT(gain / on.ratioEstimate, 0.6) << gain << " " << on.ratioEstimate;
    EXPECT_LT(gain / on.ratioEstimate, 1.3) << gain << " " << on.ratioEstimate;
}

// C-V of the Schottky contact with tunnelling (n 1e18 cm^-3, 0.7 eV) at -0.5 V, where the tunnel current
// is some 60 times the thermionic one: the low-frequency capacitance of the small-signal solve, with
// the tunnelling terms, is dQ/dV of the steady states at -0.49 and -0.51 V within 0.5 %.
TEST(SmallSignalTunnelling, SchottkyContactsLowFrequencyCapacitanceIsDQdV) {
    auto dev = SchottkyDevice({1e24, 0.7, -0.5}, true);
    ASSERT_EQ(dev->Build(), 0);
    const InputParameters saved = parameterset1;
    parameterset1.cellParas = dev->input->cellParas;
    parameterset1.convParas = dev->input->convParas;
    equilibrium(*dev->cv);
    ASSERT_GE(dev->cv->iter_all, 0);
    dev->cv->gp = dev->gen.get();
    volgende_iv_punt(dev->cv.get(), 0.0, -0.5, 10);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    const lowfrequency::Comparison r = lowfrequency::AtBias(*dev->cv, -0.5, 1);
    parameterset1 = saved;
    ASSERT_TRUE(r.solved) << "failed at step " << r.failedAt;
    EXPECT_NEAR(r.Cac, r.Cdc, 0.005 * r.Cdc) << "G " << r.G;
}

INSTANTIATE_TEST_SUITE_P(Cases, ThermionicFieldEmission,
                         ::testing::Values(ThermionicFieldCase{1e24, 0.6, -1.0}, ThermionicFieldCase{1e24, 0.8, -1.0},
                                           ThermionicFieldCase{1e25, 0.8, -0.5}));

// The state of a solved bias point.
struct Solved {
    std::vector<double> psi, u, v;
    double J = 0.0;
    int failed = 1;
    int uniform = 0;
    int active = 0;
};

// Solves the cell of `layers` between flat-band contacts at V (-0.2 V) after `setup` has changed its input.
Solved SolveAtBias(const std::vector<LayerSpec>& layers, int scheme, const std::function<void(InputParameters&)>& setup,
                   double V = -0.2) {
    auto input = FlatBandInput(layers, 300.0);
    input->convParas.Tunnelcontact_allowed = 0;
    input->convParas.Tunnelintraband_allowed = 0;
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) input->cellParas.interface[i].me = input->cellParas.interface[i].mh = 0.1;
    for (auto* c : {&input->cellParas.leftContact, &input->cellParas.rightContact}) c->me = c->mh = 0.1;
    setup(*input);
    Device dev(std::move(input));
    Solved s;
    if (dev.Build() != 0) return s;
    const InputParameters saved = parameterset1;
    parameterset1.cellParas = dev.input->cellParas;
    parameterset1.convParas = dev.input->convParas;
    dev.calc->convParas.couplingscheme = scheme;
    equilibrium(*dev.cv);
    if (dev.cv->iter_all >= 0) {
        dev.cv->gp = dev.gen.get();
        volgende_iv_punt(dev.cv.get(), 0.0, V, 5);
        s.failed = CONVERGENTIEFALING;
        RefreshSolvedStateTerms(dev.cv.get());
        extraheer_stroom(dev.cv.get(), -2);
        const int N = dev.cv->mesh.N;
        s.psi.assign(dev.cv->psi.begin(), dev.cv->psi.begin() + N);
        s.u.assign(dev.cv->u.begin(), dev.cv->u.begin() + N);
        s.v.assign(dev.cv->v.begin(), dev.cv->v.begin() + N);
        s.J = dev.cv->J_median;
        s.uniform = dev.cv->J_converged;
        s.active = dev.cv->tunneling_active;
    }
    parameterset1 = saved;
    return s;
}

// An n+ layer whose conduction band lies 0.3 eV below that of the n layer after it: the depleted
// side of the isotype junction forms a spike.
std::vector<LayerSpec> SpikeCell() {
    LayerSpec source = Doped(50e-9, 1e24, 0.0);
    source.chi = 4.35;
    return {source, Doped(200e-9, 1e23, 0.0)};
}

// The same with a spike of 0.1 eV.
std::vector<LayerSpec> SmallSpikeCell() {
    std::vector<LayerSpec> cell = SpikeCell();
    cell[0].chi = 4.15;
    return cell;
}

// n (1e17 cm^-3) on n+ (1e18), 0.2 um each, the conduction band of the n+ layer 0.2 eV above the
// other's (its depleted side forms the spike), electron mobility 400 cm2/Vs. Near -0.03 V the highest
// slice of the walk through the spike crossed the tunnelling threshold (2 kT below the top) back and
// forth: taken whole or not at all, it made the current jump by a few percent, and the Gummel
// iterations swung between two states without end.
std::vector<LayerSpec> IsotypeSpikeCell() {
    LayerSpec low = Doped(200e-9, 1e23, 0.0), high = Doped(200e-9, 1e24, 0.0);
    for (LayerSpec* l : {&low, &high}) {
        l->eps = 12.9;
        l->Nc = l->Nv = 2.5e25;
        l->mu_n = 0.04;
        l->mu_p = 0.01;
    }
    low.chi = 4.27;
    low.Eg = 1.22;
    high.chi = 4.07;
    high.Eg = 1.42;
    return {low, high};
}

// A 2 nm layer whose conduction band lies 0.3 eV above that of the n layers on both sides.
std::vector<LayerSpec> BarrierCell() {
    LayerSpec barrier = Doped(2e-9, 1e24, 0.0);
    barrier.chi = 3.75;
    return {Doped(50e-9, 1e24, 0.0), barrier, Doped(100e-9, 1e24, 0.0)};
}

void InterfacePaths(InputParameters& in) {
    in.convParas.Tunnelintraband_allowed = 1;
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) in.cellParas.interface[i].IBtunneling = 1;
}

struct InterfaceCase {
    const char* name;
    std::vector<LayerSpec> (*cell)();
    int scheme;
    bool fixedMesh = false;  // no mesh refinement
    double V = -0.2;
};

// The current of `layers` with no barrier at all: the applied voltage over the resistance of the
// layers' neutral bulk, electrons only, mA/cm2. A depleted side only adds to that resistance, and
// an accumulated one takes a few Debye lengths off its layer's, less than a tenth here.
double BulkLimit(const std::vector<LayerSpec>& layers, double V) {
    double R = 0.0;  // ohm m2
    for (const LayerSpec& l : layers) R += l.d / (1.602176634e-19 * l.Nd * l.mu_n);
    return std::fabs(V) / R * 0.1;
}

class InterfaceTunnellingSolve : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceTunnellingSolve, ConvergesAndRaisesTheCurrent) {
    const InterfaceCase& c = GetParam();
    const bool fixed = c.fixedMesh;
    const Solved over = SolveAtBias(
        c.cell(), c.scheme,
        [fixed](InputParameters& in) {
            if (fixed) in.convParas.recalculate_mesh = 0;
        },
        c.V);
    const Solved through = SolveAtBias(
        c.cell(), c.scheme,
        [fixed](InputParameters& in) {
            if (fixed) in.convParas.recalculate_mesh = 0;
            InterfacePaths(in);
        },
        c.V);
    ASSERT_EQ(over.failed, 0);
    ASSERT_EQ(through.failed, 0);
    EXPECT_EQ(over.uniform, 1);
    EXPECT_EQ(through.uniform, 1);
    EXPECT_EQ(through.active, 1);
    // A parallel path through the barrier: the same sign, a larger magnitude.
    EXPECT_GT(through.J * over.J, 0.0);
    EXPECT_GT(std::fabs(through.J), std::fabs(over.J) * (1.0 + 1e-3)) << through.J << " " << over.J;
    // No more than the layers pass without any barrier.
    EXPECT_LT(std::fabs(through.J), BulkLimit(c.cell(), c.V)) << through.J;
}

INSTANTIATE_TEST_SUITE_P(Cells, InterfaceTunnellingSolve,
                         ::testing::Values(InterfaceCase{"SpikeGummel", SpikeCell, 11},
                                           InterfaceCase{"SpikeCoupledAfterGummel", SpikeCell, 14},
                                           InterfaceCase{"SmallSpikeCoupled", SmallSpikeCell, 13},
                                           InterfaceCase{"BarrierGummel", BarrierCell, 11},
                                           InterfaceCase{"BarrierCoupledAfterGummel", BarrierCell, 14},
                                           InterfaceCase{"SpikeCoupled", SpikeCell, 13},
                                           InterfaceCase{"BarrierCoupled", BarrierCell, 13},
                                           InterfaceCase{"SpikeCoupledFixedMesh", SpikeCell, 13, true},
                                           InterfaceCase{"BarrierCoupledFixedMesh", BarrierCell, 13, true},
                                           InterfaceCase{"IsotypeSpikeGummel", IsotypeSpikeCell, 11, false, -0.03}),
                         [](const ::testing::TestParamInfo<InterfaceCase>& i) { return std::string(i.param.name); });

// Every local switch on: both contacts, every interface, every layer.
void LocalSwitchesOn(InputParameters& in) {
    CellDefinition& cell = in.cellParas;
    cell.leftContact.tunnelingToContact = cell.rightContact.tunnelingToContact = 1;
    for (int i = 0; i < MAX_NUM_INTERFACES; ++i) cell.interface[i].IBtunneling = 1;
    for (int l = 0; l < MAX_NUM_LAYERS; ++l) cell.layer[l].material.TunnelingInLayer = 1;
}

void KindSwitchesOn(InputParameters& in) {
    in.convParas.Tunnelcontact_allowed = 1;
    in.convParas.Tunnelintraband_allowed = 1;
}

// The spike cell behind a 0.4 eV Schottky contact, its first layer marked as the insulator of the
// MIS mode. The paths switched off by the kinds, by the local switches or by the MIS mode: the
// solution of the cell without them, bit for bit.
TEST(TunnellingSwitchedOff, LeavesTheSolutionBitForBit) {
    const struct {
        const char* name;
        bool kinds, locals, mis;
    } cases[] = {{"kinds off", false, true, false}, {"locals off", true, false, false}, {"MIS mode", true, true, true}};
    for (int scheme : {11, 13})
        for (const auto& c : cases) {
            auto cell = [&](bool paths) {
                return [&, paths](InputParameters& in) {
                    in.cellParas.leftContact.flatband = 0;
                    in.cellParas.leftContact.Fi_m = 4.35 + 0.4;
                    in.cellParas.layer[0].insulator = c.mis ? 1 : 0;
                    if (!paths) return;
                    if (c.kinds) KindSwitchesOn(in);
                    if (c.locals) LocalSwitchesOn(in);
                };
            };
            MIS_mode = c.mis ? 1 : 0;
            const Solved without = SolveAtBias(SpikeCell(), scheme, cell(false));
            const Solved with = SolveAtBias(SpikeCell(), scheme, cell(true));
            MIS_mode = 0;
            ASSERT_FALSE(without.psi.empty()) << c.name;
            EXPECT_EQ(with.failed, without.failed) << c.name;
            EXPECT_EQ(with.psi, without.psi) << c.name << ", scheme " << scheme;
            EXPECT_EQ(with.u, without.u) << c.name << ", scheme " << scheme;
            EXPECT_EQ(with.v, without.v) << c.name << ", scheme " << scheme;
            EXPECT_EQ(with.J, without.J) << c.name << ", scheme " << scheme;
        }
    // The switches all on do change it (the comparison above can fail).
    const Solved on = SolveAtBias(SpikeCell(), 11, [](InputParameters& in) {
        in.cellParas.leftContact.flatband = 0;
        in.cellParas.leftContact.Fi_m = 4.35 + 0.4;
        KindSwitchesOn(in);
        LocalSwitchesOn(in);
    });
    const Solved off = SolveAtBias(SpikeCell(), 11, [](InputParameters& in) {
        in.cellParas.leftContact.flatband = 0;
        in.cellParas.leftContact.Fi_m = 4.35 + 0.4;
    });
    EXPECT_NE(on.J, off.J);
}

}  // namespace
