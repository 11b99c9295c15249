// Full solves of cells that tunnel: a Schottky contact on an n-type layer whose electrons tunnel
// through the contact's barrier, under the Gummel (11) and the fully coupled (13) schemes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/input_set.h"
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

}  // namespace
