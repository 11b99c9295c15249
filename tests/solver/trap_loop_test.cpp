// The trap-occupation loop of the optical defect model on a lit slab with one level that captures
// light: self-consistency of occupations and optical rates at its end, its pass limits and the
// cases in which it does nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "model/light_settings.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "physics/defect_terms.h"
#include "physics/optical_emission.h"
#include "solver/trap_loop.h"
#include "tests/optics/optics_fixture.h"

namespace {

using opticstest::At;

constexpr double PHI0 = 1e21;  // photons / (m2 s) per wavelength
constexpr int N = 41;

class TrapLoop : public opticstest::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        BuildMesh({1e-6}, {N});
        SetGrid({450.0, 500.0, 550.0, 600.0}, {1.0, 1.0, 1.0, 1.0});
        SetAlfa({2e6, 1e6, 5e5, 1e5});
        gp->side = -1;
        gp->incomingFlux_us = {PHI0, PHI0, PHI0, PHI0};
        IPV_Mode = 1;
        Generation_Mode = 0;
        calc->convParas.maxiter_Ft = 50;
        calc->convParas.termination_Ft = 1e-9;
        calc->n0_x.fill(1.0);
        calc->p0_x.fill(1.0);
        cv->exp_psi.fill(1.0);
        cv->exp_min_psi.fill(1.0);
        cv->an = cv->ap = 0.5;
        cv->u.fill(0.5);
        cv->v.fill(0.5);

        // A neutral level absorbing from 500 nm (electrons) and up to 500 nm (holes), 1e24 m^-3.
        const double s = schaal.sigma[0];
        electrons.sigmas = {3e-19 / s, 1e-19 / s};
        electrons.npoints = 2;
        electrons.firstIndex = 1;
        holes.sigmas = {2e-19 / s, 1e-19 / s};
        holes.npoints = 2;
        holes.firstIndex = 0;
        calc->srhteller[0] = 1;
        calc->srh[0][0][0].numberoflevels = 1;
        RecData rec;
        rec.numberoflevels = 1;
        for (int k = 0; k < N; ++k) {
            rec.Ntx[At(k)] = 1e24 / schaal.density[0];
            rec.cn[At(k)] = rec.cp[At(k)] = 1e-7;
            rec.en[At(k)] = rec.ep[At(k)] = 1e-8;
        }
        rec.f_t.assign(N, 0.5);
        rec.een_min_f_t.assign(N, 0.5);
        rec.g_n_max.assign(N, 0.0);
        rec.g_p_max.assign(N, 0.0);
        rec.optCaptElectrons = &electrons;
        rec.optCaptHoles = &holes;
        cv->rdata[0][0][0].push_back(rec);
        ASSERT_EQ(CalculateFluxes(cv.get(), gp.get(), 0), 4);
        CalculateGeneration(cv.get(), gp.get());
    }
    void TearDown() override {
        cv->rdata[0][0][0].clear();
        MeshTest::TearDown();
    }
    RecData& Rec() { return cv->rdata[0][0][0][0]; }
    double Flux(int w, int k) const { return gp->flux[At(w) * N + At(k)]; }

    OpticalCaptureProperties electrons, holes;
};

TEST_F(TrapLoop, EndsWithOccupationsAndRatesThatAgree) {
    ASSERT_EQ(IterateFt(*cv), 1);
    EXPECT_GE(cv->iter_Ft, 2);
    EXPECT_LT(cv->iter_Ft, 50);
    const RecData& r = Rec();
    // The rates are the sums of cross section times the final flux.
    for (int k = 0; k < N; ++k) {
        const double gn = electrons.sigmas[0] * Flux(1, k) + electrons.sigmas[1] * Flux(2, k);
        const double gp_ = holes.sigmas[0] * Flux(0, k) + holes.sigmas[1] * Flux(1, k);
        EXPECT_NEAR(r.g_n_max[At(k)], gn, 1e-12 * gn) << k;
        EXPECT_NEAR(r.g_p_max[At(k)], gp_, 1e-12 * gp_) << k;
        EXPECT_GT(gn, 0.0);
    }
    // The occupations are those of the level routine for these rates.
    const std::vector<double> f = r.f_t;
    DCTerms scratch;
    ASSERT_EQ(rdcbijdrage_een_niveau_multilevel(*cv, 0, 0, 0, scratch), 1);
    for (int k = 0; k < N; ++k) {
        EXPECT_NEAR(Rec().f_t[At(k)], f[At(k)], 1e-8 * f[At(k)]) << k;
        EXPECT_NEAR(Rec().f_t[At(k)] + Rec().een_min_f_t[At(k)], 1.0, 1e-14);
    }
    EXPECT_GT(std::fabs(f[0] - 0.5), 1e-3);  // the light moves the occupation
    // The fluxes are attenuated by the level as occupied: a fresh flux computation agrees.
    const std::vector<double> flux = gp->flux;
    ASSERT_EQ(CalculateFluxes(cv.get(), gp.get(), 0), 4);
    for (std::size_t i = 0; i < flux.size(); ++i) EXPECT_NEAR(gp->flux[i], flux[i], 1e-8 * flux[i]);
    // The work arrays are released.
    EXPECT_TRUE(Rec().f_tOld.empty());
}

TEST_F(TrapLoop, ConsistentStateTakesOnePass) {
    ASSERT_EQ(IterateFt(*cv), 1);
    ASSERT_EQ(IterateFt(*cv), 1);
    EXPECT_EQ(cv->iter_Ft, 1);
}

struct NoLoopCase {
    const char* name;
    int ipv;
    int generationMode;
    int maxiter;
    double termination;
    int result;
    bool generationRecomputed;
};

class TrapLoopWithoutPasses : public TrapLoop, public ::testing::WithParamInterface<NoLoopCase> {};

TEST_P(TrapLoopWithoutPasses, LeavesOccupationsAndCountsNoPass) {
    const NoLoopCase c = GetParam();
    IPV_Mode = c.ipv;
    Generation_Mode = c.generationMode;
    calc->convParas.maxiter_Ft = c.maxiter;
    calc->convParas.termination_Ft = c.termination;
    gp->G.fill(-7.0);
    const std::vector<double> flux = gp->flux;
    cv->iter_Ft = 9;
    EXPECT_EQ(IterateFt(*cv), c.result);
    EXPECT_EQ(cv->iter_Ft, 0);
    EXPECT_EQ(gp->flux, flux);
    EXPECT_EQ(Rec().f_t[0], 0.5);
    EXPECT_EQ(Rec().g_n_max[0], 0.0);
    EXPECT_EQ(gp->G[0] != -7.0, c.generationRecomputed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrapLoopWithoutPasses,
                         ::testing::Values(NoLoopCase{"OpticalCaptureOff", 0, 0, 50, 1e-9, 1, false},
                                           NoLoopCase{"GenerationFromFile", 1, 1, 50, 1e-9, 1, false},
                                           NoLoopCase{"NoPassAllowed", 1, 0, 0, 1e-9, 0, true},
                                           NoLoopCase{"ToleranceOfOne", 1, 0, 50, 1.0, 1, true}),
                         [](const ::testing::TestParamInfo<NoLoopCase>& i) { return std::string(i.param.name); });

TEST_F(TrapLoop, ChangeThatIsNotANumberIsNotConvergence) {
    calc->convParas.maxiter_Ft = 4;
    gp->incomingFlux_us[1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(IterateFt(*cv), 0);
    EXPECT_EQ(cv->iter_Ft, 4);
}

TEST_F(TrapLoop, StillChangingAtTheLimitReturnsZero) {
    calc->convParas.maxiter_Ft = 1;
    EXPECT_EQ(IterateFt(*cv), 0);
    EXPECT_EQ(cv->iter_Ft, 1);
}

TEST_F(TrapLoop, OpticalRatesOfARangeOfWavelengths) {
    RecData& r = Rec();
    // No wavelength: zeros.
    r.g_n_max.assign(N, 5.0);
    CalculateGnpMax(*cv, 0, 0, r);
    for (int k = 0; k < N; ++k) EXPECT_EQ(r.g_n_max[At(k)], 0.0);
    // Only wavelength 1: the electron table's first entry and the hole table's second.
    CalculateGnpMax(*cv, 1, 1, r);
    for (int k = 0; k < N; ++k) {
        EXPECT_DOUBLE_EQ(r.g_n_max[At(k)], electrons.sigmas[0] * Flux(1, k));
        EXPECT_DOUBLE_EQ(r.g_p_max[At(k)], holes.sigmas[1] * Flux(1, k));
    }
    // A range beyond the grid adds nothing more.
    CalculateGnpMax(*cv, 10, 3, r);
    for (int k = 0; k < N; ++k) EXPECT_EQ(r.g_n_max[At(k)], 0.0);
    // Two empty tables: zeros whatever the light.
    electrons.npoints = holes.npoints = 0;
    CalculateGnpMax(*cv, 4, 0, r);
    for (int k = 0; k < N; ++k) EXPECT_EQ(r.g_n_max[At(k)] + r.g_p_max[At(k)], 0.0);
    electrons.npoints = holes.npoints = 2;
    CalculateGnpMax(*cv, 4, 0, r);
    EXPECT_GT(r.g_p_max[0], 0.0);
    // Dark: zeros.
    std::fill(gp->flux.begin(), gp->flux.end(), 0.0);
    CalculateGnpMax(*cv, 4, 0, r);
    for (int k = 0; k < N; ++k) EXPECT_EQ(r.g_p_max[At(k)], 0.0);
}

}  // namespace
