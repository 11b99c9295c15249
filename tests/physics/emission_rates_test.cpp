// The record of a bulk defect level at the nodes of its layer: capture coefficients (cross section
// times thermal velocity) and the emission coefficients detailed balance gives them,
// e_n = N_C c_n / g exp(-(E_g - E) / kT) and e_p = N_V g c_p exp(-E / kT) for a level E above the
// valence band edge, on a layer whose properties change from node to node.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defect.h"
#include "model/energy_distribution.h"
#include "model/mesh.h"
#include "model/recombination_data.h"
#include "physics/recombination_input.h"
#include "tests/support/device_fixture.h"

namespace {

// The five node properties a record reads, one row per node of a pattern that repeats: runs of
// equal rows, and steps where one property alone changes, then another, then all.
struct NodeProperties {
    double vthn, vthp, Eg, NC, NV;
};
constexpr std::array<NodeProperties, 10> kPattern = {{{1.0, 1.0, 1.1, 1.0, 1.0},
                                                      {1.0, 1.0, 1.1, 1.0, 1.0},
                                                      {1.1, 1.0, 1.1, 1.0, 1.0},
                                                      {1.1, 0.9, 1.1, 1.0, 1.0},
                                                      {1.1, 0.9, 1.2, 1.0, 1.0},
                                                      {1.1, 0.9, 1.2, 1.3, 1.0},
                                                      {1.1, 0.9, 1.2, 1.3, 0.7},
                                                      {1.1, 0.9, 1.2, 1.3, 0.7},
                                                      {1.1, 0.9, 1.2, 1.3, 0.7},
                                                      {0.8, 1.2, 1.3, 0.5, 1.5}}};

// A p-type layer of 1 um whose nodes the tests give properties of their own.
class EmissionRates : public ::testing::Test {
protected:
    void SetUp() override {
        devicetest::LayerSpec p;
        p.d = 1e-6;
        p.Na = 1e22;
        dev = std::make_unique<devicetest::Device>(devicetest::MakeInput({p}));
        ASSERT_EQ(dev->Build(), 0);
        nodes = NodesOfLayer(dev->cv->mesh, 0);
    }
    std::unique_ptr<devicetest::Device> dev;
    LayerNodes nodes{};
};

TEST_F(EmissionRates, EveryNodeHasTheRatesOfItsOwnProperties) {
    CalculationVariables& cv = *dev->cv;
    CalculationParameters& calc = *dev->calc;
    ASSERT_GT(nodes.count, 20);
    const NodeProperties base{calc.vthn_x[nodes.first], calc.vthp_x[nodes.first], 0.0, calc.NC_x[nodes.first],
                              calc.NV_x[nodes.first]};
    for (int m = 0; m < nodes.count; ++m) {
        const auto k = static_cast<std::size_t>(nodes.first + m);
        const NodeProperties& f = kPattern[static_cast<std::size_t>(m) % kPattern.size()];
        calc.vthn_x[k] = base.vthn * f.vthn;
        calc.vthp_x[k] = base.vthp * f.vthp;
        calc.Eg_x[k] = f.Eg;
        calc.NC_x[k] = base.NC * f.NC;
        calc.NV_x[k] = base.NV * f.NV;
    }
    const double kT = calc.kT;
    for (const int reference : {EREF_ABOVE_EV, EREF_ABOVE_EI, EREF_BELOW_EC}) {
        SCOPED_TRACE(reference);
        BulkRecombinationParameters level;
        level.layernumber = 0;
        level.numberoflevels = 2;  // the second level of two: degeneracy ratio (2 - 1) / (1 + 1)
        level.levelnumber = 1;
        level.sigma_n = 1e-19;
        level.sigma_p = 3e-20;
        level.energydistribution.type = ENERGYDISTR_SINGLE;
        level.energydistribution.Et = 0.45;
        level.energydistribution.reference = reference;
        const double g = 0.5;
        const auto rec = std::make_unique<RecData>();
        r_input_energie(&cv, 0.0, &level, rec.get());
        for (int m = 0; m < nodes.count; ++m) {
            const auto k = static_cast<std::size_t>(nodes.first + m);
            double E = 0.45;  // above the valence band edge
            if (reference == EREF_ABOVE_EI) E += calc.Eg_x[k] / 2.0 + kT / 2.0 * std::log(calc.NV_x[k] / calc.NC_x[k]);
            if (reference == EREF_BELOW_EC) E = calc.Eg_x[k] - 0.45;
            const double cn = 1e-19 * calc.vthn_x[k];
            const double cp = 3e-20 * calc.vthp_x[k];
            const double en = calc.NC_x[k] * cn / g * std::exp(-(calc.Eg_x[k] - E) / kT);
            const double ep = calc.NV_x[k] * g * cp * std::exp(-E / kT);
            EXPECT_NEAR(cn, rec->cn[k], 1e-14 * cn) << "node " << m;
            EXPECT_NEAR(cp, rec->cp[k], 1e-14 * cp) << "node " << m;
            EXPECT_NEAR(en, rec->en[k], 1e-12 * en) << "node " << m;
            EXPECT_NEAR(ep, rec->ep[k], 1e-12 * ep) << "node " << m;
        }
    }
}

// A point of a Gaussian distribution holds the distribution's weight at its distance from the
// peak, exp(-(E - Et)^2 / Ekar^2), at every node of the layer, whatever the node's properties.
TEST_F(EmissionRates, ThePointOfADistributionHoldsItsGaussianWeight) {
    CalculationVariables& cv = *dev->cv;
    CalculationParameters& calc = *dev->calc;
    for (int m = 0; m < nodes.count; ++m) calc.Eg_x[static_cast<std::size_t>(nodes.first + m)] = 1.1 + 0.01 * (m % 3);
    for (const int reference : {EREF_ABOVE_EV, EREF_BELOW_EC}) {
        BulkRecombinationParameters level;
        level.layernumber = 0;
        level.numberoflevels = 1;
        level.Nt.dependence = DEPENDENCE_UNIFORM;
        level.Nt.pureA = 2e20;
        level.energydistribution.type = ENERGYDISTR_GAUSS;
        level.energydistribution.Ekar = 0.1;
        level.energydistribution.Et = 0.5;
        level.energydistribution.reference = reference;
        const auto peak = std::make_unique<RecData>();
        const auto point = std::make_unique<RecData>();
        r_input_energie(&cv, 0.5, &level, peak.get());
        r_input_energie(&cv, 0.57, &level, point.get());
        const double weight = std::exp(-0.07 * 0.07 / (0.1 * 0.1));
        for (int m = 0; m < nodes.count; ++m) {
            const auto k = static_cast<std::size_t>(nodes.first + m);
            ASSERT_GT(peak->Ntx[k], 0.0);
            EXPECT_NEAR(weight, point->Ntx[k] / peak->Ntx[k], 1e-12) << "reference " << reference << ", node " << m;
        }
    }
}

}  // namespace
