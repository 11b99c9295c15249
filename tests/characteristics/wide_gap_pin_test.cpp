// A thin wide-gap p-i-n photodiode (n 20 nm / i 300 nm / p 10 nm, NC = NV = 2e20 cm^-3, doped
// layers at 1e19 cm^-3) under uniform generation, stepped with the default settings from 0 V to
// 0.8 V in 0.02 V steps, the polarity in which the i layer is swept out ever harder. The field
// collects every pair generated in the i layer, and the thin doped layers lose at most what they
// generate (their minorities reach the ohmic contact as easily as the junction): the current lies
// between q G W_i and q G W at every point, and once the i layer is depleted it barely moves
// (saturated photocurrent). No point may be lost.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/current_extraction.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

constexpr double kQ = 1.602e-19;

LayerSpec WideGap(double d, double Nd, double Na) {
    LayerSpec s;
    s.d = d;
    s.Eg = 1.75;
    s.chi = 4.0;
    s.eps = 11.9;
    s.Nc = s.Nv = 2e26;
    s.mu_n = 2e-3;
    s.mu_p = 5e-4;
    s.Nd = Nd;
    s.Na = Na;
    s.K = 1e-17;
    return s;
}

int LayerOf(const MeshData& m, int k) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
    return -1;
}

class WideGapPin : public ::testing::TestWithParam<int> {};

TEST_P(WideGapPin, PhotocurrentHoldsAcrossTheSweep) {
    Device dev(FlatBandInput({WideGap(2e-8, 1e25, 0.0), WideGap(3e-7, 0.0, 0.0), WideGap(1e-8, 0.0, 1e25)}, 300.0));
    dev.input->convParas.couplingscheme = GetParam();
    ASSERT_EQ(dev.Build(), 0);
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    // Uniform generation set by hand: the mesh is held fixed so that no refinement recomputes it.
    CalculationVariables& cv = *dev.cv;
    cv.gp = dev.gen.get();
    cv.calcParas->convParas.recalculate_mesh = 0;
    const double G = 1e28;  // m^-3 s^-1
    for (int k = 0; k < cv.mesh.N; ++k)
        dev.gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
    ASSERT_EQ(onder_belichting(&cv), 0);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    const double qGWi = kQ * G * 3e-7 * 0.1;  // mA/cm2
    const double qGW = kQ * G * 3.3e-7 * 0.1;
    extraheer_stroom(&cv, -2);
    const double J0 = std::fabs(cv.J_median);
    EXPECT_GT(J0, qGWi);
    EXPECT_LT(J0, qGW);
    for (int i = 1; i <= 40; ++i) {
        const double V = 0.02 * i;
        volgende_iv_punt(&cv, cv.Va, V, 2);
        ASSERT_EQ(CONVERGENTIEFALING, 0) << V;
        extraheer_stroom(&cv, -2);
        const double J = std::fabs(cv.J_median);
        EXPECT_GT(J, qGWi) << V;
        EXPECT_LT(J, qGW) << V;
        EXPECT_NEAR(J / J0, 1.0, 5e-3) << V;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, WideGapPin, ::testing::Values(11, 13),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scheme" + std::to_string(i.param); });

}  // namespace
