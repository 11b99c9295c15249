// Switching the light on under the fully coupled scheme: one p layer (8.85 um, NA 5.3e16 cm^-3)
// with a flat-band back contact and a front contact whose work function leaves a hole barrier of
// 0.44 eV, lit from the front. The Newton iteration of the coupled system does not reach the lit
// state from the dark equilibrium; the solve must still converge, to the state the Gummel scheme
// finds: the same terminal current, and the photocurrent within what the light generates.
#include <gtest/gtest.h>

#include <cmath>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/current_extraction.h"
#include "solver/solver_state.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

constexpr double kQ = 1.602e-19;
constexpr double kAbsorption = 1e6;      // 1/m
constexpr double kPhotonFlux = 2.75e21;  // 1/(m2 s)

LayerSpec Absorber() {
    LayerSpec s;
    s.d = 8.85e-6;
    s.Eg = 1.027;
    s.chi = 4.085;
    s.eps = 9.99;
    s.Nc = 1.079e24;
    s.Nv = 7.228e24;
    s.mu_n = 3.262e-4;
    s.mu_p = 1.69e-5;
    s.Na = 5.263e22;
    return s;
}

// The lit state's terminal current (mA/cm2) under `scheme`, from the dark equilibrium.
double LitCurrent(int scheme, double& generated) {
    auto input = FlatBandInput({Absorber()}, 300.0, ContactSpec{0.0, 7.7e4, 7.7e4}, ContactSpec{0.0, 919.5, 7.235e4});
    input->cellParas.rightContact.flatband = 0;
    input->cellParas.rightContact.Fi_m = 4.67;
    Device dev(std::move(input));
    dev.input->convParas.couplingscheme = scheme;
    dev.input->convParas.recalculate_mesh = 0;  // the generation below is set by hand on this mesh
    EXPECT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    equilibrium(cv);
    EXPECT_GE(cv.iter_all, 0);
    cv.gp = dev.gen.get();
    const double L = cv.mesh.x_m[cv.mesh.N - 1];
    generated = 0.0;
    for (int k = 0; k < cv.mesh.N; ++k) {
        const double G = kPhotonFlux * kAbsorption * std::exp(-kAbsorption * (L - cv.mesh.x_m[k]));
        dev.gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[0]);
    }
    generated = 0.1 * kQ * kPhotonFlux * (1.0 - std::exp(-kAbsorption * L));  // mA/cm2
    EXPECT_EQ(onder_belichting(&cv), 0);
    EXPECT_EQ(CONVERGENTIEFALING, 0) << "scheme " << scheme;
    if (CONVERGENTIEFALING != 0) return std::nan("");
    extraheer_stroom(&cv, -2);
    return cv.J_median;
}

TEST(CoupledSchemeUnderLight, ConvergesToTheGummelState) {
    double generated = 0.0;
    const double gummel = LitCurrent(11, generated);
    const double coupled = LitCurrent(13, generated);
    ASSERT_TRUE(std::isfinite(gummel));
    ASSERT_TRUE(std::isfinite(coupled));
    EXPECT_GT(std::fabs(gummel), 0.1 * generated);
    EXPECT_LE(std::fabs(gummel), generated);
    EXPECT_NEAR(coupled, gummel, 1e-4 * std::fabs(gummel));
}

}  // namespace
