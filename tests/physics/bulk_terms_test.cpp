// Radiative and Auger recombination in the solver's variables against K (np - ni^2) and
// (Cn n + Cp p)(np - ni^2), their derivatives against central differences, and the totals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "characteristics/equilibrium.h"
#include "model/mesh.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "physics/defect_terms.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

// Two layers with radiative and Auger coefficients, at a state away from equilibrium.
class BulkTerms : public ::testing::Test {
protected:
    void SetUp() override {
        LayerSpec p, n;
        p.d = 1e-6;
        p.Na = 1e22;
        p.K = 1e-16;
        p.Cn = 3e-43;
        p.Cp = 1e-43;
        n = p;
        n.Na = 0.0;
        n.Nd = 1e23;
        n.K = 2e-16;
        dev = std::make_unique<Device>(FlatBandInput({p, n}, 300.0));
        ASSERT_EQ(dev->Build(), 0);
        eerste_schatting(*dev->cv);
        CalculationVariables& cv = *dev->cv;
        for (int k = 0; k < cv.mesh.N; ++k) {
            cv.u[k] = 1e3 * (1.0 + cv.mesh.x[k]);
            cv.v[k] = 2e2 * (2.0 - cv.mesh.x[k]);
            cv.psi[k] += 3.0 * cv.mesh.x[k];
        }
        update_psivar(cv);
    }
    std::unique_ptr<Device> dev;
};

TEST_F(BulkTerms, RatesAreTheTextbookForms) {
    CalculationVariables& cv = *dev->cv;
    const CalculationParameters& c = *dev->calc;
    ASSERT_EQ(totale_rdcbijdrage_multilevel(cv), 1);
    for (int k = 0; k < cv.mesh.N; k += 7) {
        const double n = c.n0_x[k] * std::exp(cv.psi[k]) * (cv.u[k] + cv.an);
        const double p = c.p0_x[k] * std::exp(-cv.psi[k]) * (cv.v[k] + cv.ap);
        const double ni2 = c.n0_x[k] * c.p0_x[k];
        const double excess = n * p - ni2;
        EXPECT_NEAR(cv.dc_radiative.rec[k], c.Radrec_x[k] * excess, 1e-12 * std::fabs(c.Radrec_x[k] * excess)) << k;
        const double auger = (c.Augn_x[k] * n + c.Augp_x[k] * p) * excess;
        EXPECT_NEAR(cv.dc_Auger.rec[k], auger, 1e-12 * std::fabs(auger)) << k;
        EXPECT_EQ(cv.dc_SRH.rec[k], 0.0);
        EXPECT_EQ(cv.dc_total.rec[k], cv.dc_radiative.rec[k] + cv.dc_Auger.rec[k]);
        for (const DCTerms* t : {&cv.dc_radiative, &cv.dc_Auger}) {
            EXPECT_EQ(t->rho[k], 0.0);
            EXPECT_EQ(t->drho_dpsi[k], 0.0);
            EXPECT_EQ(t->drho_du[k], 0.0);
            EXPECT_EQ(t->drho_dv[k], 0.0);
        }
    }
}

// Every derivative against a central difference of the rate (relative 1e-6).
TEST_F(BulkTerms, DerivativesMatchCentralDifferences) {
    CalculationVariables& cv = *dev->cv;
    using Rate = std::function<double(int)>;
    auto rad = [&](int k) {
        rdcbijdrage_radiative(cv, cv.dc_radiative);
        return cv.dc_radiative.rec[k];
    };
    auto aug = [&](int k) {
        rdcbijdrage_auger(cv, cv.dc_Auger);
        return cv.dc_Auger.rec[k];
    };
    for (int k : {3, 57, 120, 180}) {
        SCOPED_TRACE(k);
        rdcbijdrage_radiative(cv, cv.dc_radiative);
        rdcbijdrage_auger(cv, cv.dc_Auger);
        const DCTerms R = cv.dc_radiative;
        const DCTerms A = cv.dc_Auger;
        auto diff = [&](const Rate& f, double& var, bool potential) {
            const double keep = var;
            const double h = 1e-5 * std::max(1.0, std::fabs(keep));
            var = keep + h;
            if (potential) update_psivar(cv);
            const double up = f(k);
            var = keep - h;
            if (potential) update_psivar(cv);
            const double down = f(k);
            var = keep;
            if (potential) update_psivar(cv);
            return (up - down) / (2.0 * h);
        };
        EXPECT_NEAR(R.drec_du[k], diff(rad, cv.u[k], false), 1e-6 * std::fabs(R.drec_du[k]));
        EXPECT_NEAR(R.drec_dv[k], diff(rad, cv.v[k], false), 1e-6 * std::fabs(R.drec_dv[k]));
        EXPECT_NEAR(R.drec_dpsi[k], diff(rad, cv.psi[k], true), 1e-6 * std::fabs(R.rec[k]));
        EXPECT_NEAR(A.drec_du[k], diff(aug, cv.u[k], false), 1e-6 * std::fabs(A.drec_du[k]));
        EXPECT_NEAR(A.drec_dv[k], diff(aug, cv.v[k], false), 1e-6 * std::fabs(A.drec_dv[k]));
        EXPECT_NEAR(A.drec_dpsi[k], diff(aug, cv.psi[k], true), 1e-6 * std::fabs(A.drec_dpsi[k]));
    }
}

TEST_F(BulkTerms, ZeroInEquilibrium) {
    CalculationVariables& cv = *dev->cv;
    eerste_schatting(cv);  // u = v = 0, an = ap = 1
    ASSERT_EQ(totale_rdcbijdrage_multilevel(cv), 1);
    const CalculationParameters& c = *dev->calc;
    for (int k = 0; k < cv.mesh.N; ++k) {
        EXPECT_EQ(cv.dc_radiative.rec[k], 0.0) << k;
        EXPECT_EQ(cv.dc_Auger.rec[k], 0.0) << k;
        EXPECT_EQ(cv.dc_total.rec[k], 0.0) << k;
        EXPECT_DOUBLE_EQ(cv.dc_radiative.drec_du[k], c.Radrec_x[k] * c.n0_x[k] * c.p0_x[k]) << k;
    }
}

// Three layers, a single-level acceptor in the first and a charged donor in the last, the middle
// without defects, with every record holding stale values before the update: the SRH record is,
// node by node, the terms of its layer's defect alone (zero in the middle layer) and the total is
// SRH + radiative + Auger, whatever the records held.
TEST(BulkTermTotals, EachNodeTakesItsOwnLayersDefectAndNothingStale) {
    LayerSpec p;
    p.d = 0.5e-6;
    p.Na = 1e22;
    p.K = 1e-16;
    p.Cn = 3e-43;
    LayerSpec i = p;
    i.Na = 0.0;
    LayerSpec n = p;
    n.Na = 0.0;
    n.Nd = 1e23;
    Device dev(FlatBandInput({p, i, n}, 300.0));
    DefectSpec acceptor;
    acceptor.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 3e-19, 0.5}};
    AddDefect(*dev.input, 0, acceptor);
    DefectSpec donor;
    donor.type = DEFTYPE_DONOR;
    donor.levels = {LevelSpec{DEFLEVTYPE_PLUS_0, 2e-19, 1e-19, 0.7}};
    donor.Nt = 3e21;
    AddDefect(*dev.input, 2, donor);
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    eerste_schatting(cv);
    for (int k = 0; k < cv.mesh.N; ++k) {
        cv.u[k] = 1e2 * (1.0 + 1e6 * cv.mesh.x[k]);
        cv.v[k] = 3e1 * (2.0 - 1e6 * cv.mesh.x[k]);
    }
    update_psivar(cv);

    // Each layer's defect alone, into a cleared record.
    auto alone = std::make_unique<DCTerms>();
    auto second = std::make_unique<DCTerms>();
    ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, *alone), 1);
    ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, 2, 0, 0, *second), 1);
    const LayerNodes last = NodesOfLayer(cv.mesh, 2);
    for (int k = last.first; k < last.first + last.count; ++k) {
        alone->rho[k] = second->rho[k];
        alone->drho_dpsi[k] = second->drho_dpsi[k];
        alone->drho_du[k] = second->drho_du[k];
        alone->drho_dv[k] = second->drho_dv[k];
        alone->rec[k] = second->rec[k];
        alone->drec_dpsi[k] = second->drec_dpsi[k];
        alone->drec_du[k] = second->drec_du[k];
        alone->drec_dv[k] = second->drec_dv[k];
    }

    for (DCTerms* t : {&cv.dc_total, &cv.dc_SRH, &cv.dc_radiative, &cv.dc_Auger})
        for (auto* a :
             {&t->rho, &t->drho_dpsi, &t->drho_du, &t->drho_dv, &t->rec, &t->drec_dpsi, &t->drec_du, &t->drec_dv})
            a->fill(7.0);
    ASSERT_EQ(totale_rdcbijdrage_multilevel(cv), 1);

    using Member = std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*;
    const Member members[] = {&DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv,
                              &DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};
    const LayerNodes middle = NodesOfLayer(cv.mesh, 1);
    int charged = 0;
    for (int k = 0; k < cv.mesh.N; ++k) {
        const bool inMiddle = k >= middle.first && k < middle.first + middle.count;
        for (Member m : members) {
            const double srh = inMiddle ? 0.0 : ((*alone).*m)[k];
            EXPECT_EQ((cv.dc_SRH.*m)[k], srh) << k;
            EXPECT_EQ((cv.dc_total.*m)[k], srh + (cv.dc_radiative.*m)[k] + (cv.dc_Auger.*m)[k]) << k;
        }
        EXPECT_EQ(cv.dc_radiative.rho[k], 0.0) << k;
        EXPECT_EQ(cv.dc_Auger.rho[k], 0.0) << k;
        EXPECT_TRUE(std::isfinite(cv.dc_total.rec[k])) << k;
        if (cv.dc_SRH.rho[k] != 0.0) ++charged;
    }
    // The donor's charge is there to be summed, and the acceptor's rates are.
    EXPECT_GT(charged, 0);
    EXPECT_NE(cv.dc_SRH.rec[NodesOfLayer(cv.mesh, 0).first + 1], 0.0);
}

// A cell without bulk defects, every record holding stale values before the update: the SRH record
// is zero throughout, the total holds no charge, and its rates are radiative + Auger node by node.
TEST(BulkTermTotals, WithoutDefectsTheTotalIsRadiativeAndAugerAlone) {
    LayerSpec p;
    p.d = 0.5e-6;
    p.Na = 1e22;
    p.K = 1e-16;
    p.Cn = 3e-43;
    p.Cp = 1e-43;
    LayerSpec n = p;
    n.Na = 0.0;
    n.Nd = 1e23;
    Device dev(FlatBandInput({p, n}, 300.0));
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    eerste_schatting(cv);
    for (int k = 0; k < cv.mesh.N; ++k) {
        cv.u[k] = 1e2 * (1.0 + 1e6 * cv.mesh.x[k]);
        cv.v[k] = 3e1 * (2.0 - 1e6 * cv.mesh.x[k]);
    }
    update_psivar(cv);
    for (DCTerms* t : {&cv.dc_total, &cv.dc_SRH, &cv.dc_radiative, &cv.dc_Auger})
        for (auto* a :
             {&t->rho, &t->drho_dpsi, &t->drho_du, &t->drho_dv, &t->rec, &t->drec_dpsi, &t->drec_du, &t->drec_dv})
            a->fill(7.0);
    ASSERT_EQ(totale_rdcbijdrage_multilevel(cv), 1);

    using Member = std::array<double, MAX_NUM_MESHPOINTS> DCTerms::*;
    const Member charges[] = {&DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv};
    const Member rates[] = {&DCTerms::rec, &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv};
    for (int k = 0; k < cv.mesh.N; ++k) {
        for (Member m : charges) {
            EXPECT_EQ((cv.dc_SRH.*m)[k], 0.0) << k;
            EXPECT_EQ((cv.dc_total.*m)[k], 0.0) << k;
            EXPECT_FALSE(std::signbit((cv.dc_total.*m)[k])) << k;
        }
        for (Member m : rates) {
            EXPECT_EQ((cv.dc_SRH.*m)[k], 0.0) << k;
            EXPECT_EQ((cv.dc_total.*m)[k], (cv.dc_radiative.*m)[k] + (cv.dc_Auger.*m)[k]) << k;
        }
        // Away from equilibrium both processes recombine or generate.
        EXPECT_NE(cv.dc_radiative.rec[k], 0.0) << k;
        EXPECT_NE(cv.dc_Auger.rec[k], 0.0) << k;
    }
}

// The space charge alone (what a step of the potential reads) is, to the bit and the sign of each
// zero, the charge that forming every term gives, with and without bulk defects, whatever the
// records held before; and the defects' occupations it leaves are those of the full update.
TEST(BulkTermTotals, TheChargeAloneIsTheChargeOfEveryTerm) {
    for (const bool defects : {true, false}) {
        SCOPED_TRACE(defects ? "with defects" : "without defects");
        LayerSpec p;
        p.d = 0.5e-6;
        p.Na = 1e22;
        p.K = 1e-16;
        p.Cn = 3e-43;
        p.Cp = 1e-43;
        LayerSpec i = p;
        i.Na = 0.0;
        LayerSpec n = i;
        n.Nd = 1e23;
        Device dev(FlatBandInput({p, i, n}, 300.0));
        if (defects) {
            DefectSpec acceptor;
            acceptor.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 3e-19, 0.5}};
            AddDefect(*dev.input, 0, acceptor);
            DefectSpec donor;
            donor.type = DEFTYPE_DONOR;
            donor.levels = {LevelSpec{DEFLEVTYPE_PLUS_0, 2e-19, 1e-19, 0.7}};
            donor.Nt = 3e21;
            AddDefect(*dev.input, 2, donor);
        }
        ASSERT_EQ(dev.Build(), 0);
        CalculationVariables& cv = *dev.cv;
        eerste_schatting(cv);
        for (int k = 0; k < cv.mesh.N; ++k) {
            cv.u[k] = 1e2 * (1.0 + 1e6 * cv.mesh.x[k]);
            cv.v[k] = 3e1 * (2.0 - 1e6 * cv.mesh.x[k]);
        }
        update_psivar(cv);
        const auto stale = [&cv](double value) {
            for (DCTerms* t : {&cv.dc_total, &cv.dc_SRH, &cv.dc_radiative, &cv.dc_Auger})
                for (auto* a : {&t->rho, &t->drho_dpsi, &t->drho_du, &t->drho_dv, &t->rec, &t->drec_dpsi,
                                &t->drec_du, &t->drec_dv})
                    a->fill(value);
        };
        stale(-0.0);
        ASSERT_EQ(totale_rdcbijdrage_multilevel(cv, BulkTermParts::kCharge), 1);
        const auto charge = std::make_unique<DCTerms>(cv.dc_total);
        const std::vector<double> occupation = defects ? cv.rdata[0][0][0][0].f_t : std::vector<double>{};
        stale(7.0);
        ASSERT_EQ(totale_rdcbijdrage_multilevel(cv), 1);
        const int N = cv.mesh.N;
        for (auto m : {&DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv})
            EXPECT_EQ(std::memcmp(((*charge).*m).data(), (cv.dc_total.*m).data(), N * sizeof(double)), 0);
        if (defects) {
            EXPECT_EQ(occupation, cv.rdata[0][0][0][0].f_t);
            EXPECT_NE(cv.dc_total.rho[NodesOfLayer(cv.mesh, 2).first + 1], 0.0);
        }
    }
}

// A single-level defect's terms formed four nodes at a time are those formed node by node, to the bit,
// at every node of three layers, with a neutral, an acceptor and a donor defect,
// where the potential puts some nodes off the common road of the fractions (a rate near underflow:
// the block of four that holds one is formed node by node), and the occupations they leave agree.
TEST(DefectTerms, FourNodesAtATimeAreTheNodeByNodeTerms) {
    LayerSpec p;
    p.d = 0.5e-6;
    p.Na = 1e22;
    LayerSpec i = p;
    i.d = 0.37e-6;
    i.Na = 0.0;
    LayerSpec n = i;
    n.d = 0.21e-6;
    n.Nd = 1e23;
    Device dev(FlatBandInput({p, i, n}, 300.0));
    DefectSpec acceptor;
    acceptor.levels = {LevelSpec{DEFLEVTYPE_0_MIN, 1e-19, 3e-19, 0.5}};
    AddDefect(*dev.input, 0, acceptor);
    DefectSpec neutral;
    neutral.levels = {LevelSpec{DEFLEVTYPE_NEUTRAL, 1e-18, 2e-19, 0.6}};
    AddDefect(*dev.input, 1, neutral);
    DefectSpec donor;
    donor.type = DEFTYPE_DONOR;
    donor.levels = {LevelSpec{DEFLEVTYPE_PLUS_0, 2e-19, 1e-19, 0.7}};
    donor.Nt = 3e21;
    AddDefect(*dev.input, 2, donor);
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    eerste_schatting(cv);
    for (int k = 0; k < cv.mesh.N; ++k) {
        cv.u[k] = 1e2 * (1.0 + 1e6 * cv.mesh.x[k]) * (k % 3 == 0 ? 1e-3 : 1.0);
        cv.v[k] = 3e1 * (2.0 - 1e6 * cv.mesh.x[k]);
    }
    update_psivar(cv);
    for (int l = 0; l < 3; ++l) {
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        // Holes all but absent at two nodes of the layer: their capture rate lies far below 2^-200.
        cv.exp_min_psi[nodes.first + 5] = 1e-250;
        cv.exp_min_psi[nodes.first + nodes.count / 2] = 1e-250;
    }
    for (int l = 0; l < 3; ++l) {
        SCOPED_TRACE(l);
        const LayerNodes nodes = NodesOfLayer(cv.mesh, l);
        auto single = std::make_unique<DCTerms>();
        auto blocks = std::make_unique<DCTerms>();
        {
            const DefectTermsNodeByNode nodeByNode;
            ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, l, 0, 0, *single), 1);
        }
        const RecData& r = cv.rdata[l][0][0][0];
        const std::vector<double> occupied = r.f_t, empty = r.een_min_f_t;
        ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(cv, l, 0, 0, *blocks), 1);
        for (auto m : {&DCTerms::rho, &DCTerms::drho_dpsi, &DCTerms::drho_du, &DCTerms::drho_dv, &DCTerms::rec,
                       &DCTerms::drec_dpsi, &DCTerms::drec_du, &DCTerms::drec_dv})
            EXPECT_EQ(std::memcmp(((*single).*m).data() + nodes.first, ((*blocks).*m).data() + nodes.first,
                                  nodes.count * sizeof(double)),
                      0);
        EXPECT_EQ(std::memcmp(occupied.data(), r.f_t.data(), occupied.size() * sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(empty.data(), r.een_min_f_t.data(), empty.size() * sizeof(double)), 0);
        EXPECT_NE(blocks->rec[nodes.first + 1], 0.0);
        if (l != 1) {
            EXPECT_NE(blocks->rho[nodes.first + 1], 0.0);
        }
    }
}

}  // namespace
