// Radiative and Auger recombination in the solver's variables against K (np - ni^2) and
// (Cn n + Cp p)(np - ni^2), their derivatives against central differences, and the totals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "characteristics/equilibrium.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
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

}  // namespace
