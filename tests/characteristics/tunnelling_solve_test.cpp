// Full solves of cells that tunnel, under the Gummel (11), the fully coupled (13) and the mixed
// (14) schemes: a Schottky contact on an n-type layer or on a thin window whose band drops onto the
// absorber, a conduction-band spike at an isotype heterojunction and a thin barrier layer. Each
// converges with a uniform current, and the tunnelling paths, parallel to emission over the barrier,
// raise the current. Switched off in any way, the paths leave the solution as it is without them,
// bit for bit.
#include <gtest/gtest.h>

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


// The state of a solved bias point.
struct Solved {
    std::vector<double> psi, u, v;
    double J = 0.0;
    int failed = 1;
    int uniform = 0;
    int active = 0;
};

// Solves the cell of `layers` between flat-band contacts at -0.2 V after `setup` has changed its input.
Solved SolveAtBias(const std::vector<LayerSpec>& layers, int scheme, const std::function<void(InputParameters&)>& setup) {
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
        volgende_iv_punt(dev.cv.get(), 0.0, -0.2, 5);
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
};

class InterfaceTunnellingSolve : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(InterfaceTunnellingSolve, ConvergesAndRaisesTheCurrent) {
    const InterfaceCase& c = GetParam();
    const bool fixed = c.fixedMesh;
    const Solved over = SolveAtBias(c.cell(), c.scheme, [fixed](InputParameters& in) {
        if (fixed) in.convParas.recalculate_mesh = 0;
    });
    const Solved through = SolveAtBias(c.cell(), c.scheme, [fixed](InputParameters& in) {
        if (fixed) in.convParas.recalculate_mesh = 0;
        InterfacePaths(in);
    });
    ASSERT_EQ(over.failed, 0);
    ASSERT_EQ(through.failed, 0);
    EXPECT_EQ(over.uniform, 1);
    EXPECT_EQ(through.uniform, 1);
    EXPECT_EQ(through.active, 1);
    // A parallel path through the barrier: the same sign, a larger magnitude.
    EXPECT_GT(through.J * over.J, 0.0);
    EXPECT_GT(std::fabs(through.J), std::fabs(over.J) * (1.0 + 1e-3)) << through.J << " " << over.J;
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
                                           InterfaceCase{"BarrierCoupledFixedMesh", BarrierCell, 13, true}),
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
