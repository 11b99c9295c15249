// A cell where potential and carriers are tightly coupled: a slow intrinsic layer between two
// thin doped layers, with midgap recombination everywhere and strong uniform light. The
// photocarrier space charge screens the field of the i layer, so the Gummel scheme contracts
// slowly while the coupled Newton schemes converge in a few steps. All schemes must agree.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "results/current_extraction.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

LayerSpec Slow(double d, double Nd, double Na)
{
  LayerSpec s;
  s.d = d;
  s.Nd = Nd;
  s.Na = Na;
  s.mu_n = s.mu_p = 1e-6;  // 0.01 cm2/Vs
  s.K = 1e-16;
  return s;
}

int LayerOf(const MeshData& m, int k)
{
  for (int l = 0; l < m.numberOfLayers; ++l)
    if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
  return -1;
}

// p+ 0.1 um (NA 1e18 cm^-3) / i 1 um (ND 1e13) / n+ 0.1 um (ND 1e18); in every layer a neutral
// midgap level, sigma 1e-15 cm2 and Nt 1e14 cm^-3 (tau 1 us); default (flat-band) contacts; uniform
// G 1e22 cm^-3 s^-1; fixed mesh, terminations 1e-8 kT. Solved lit at 0 V by the Gummel scheme.
struct HardCell {
  explicit HardCell(int scheme)
  {
    // Flat-band contacts with the program's default recombination velocities.
    auto input = FlatBandInput({Slow(0.1e-6, 0.0, 1e24), Slow(1e-6, 1e19, 0.0), Slow(0.1e-6, 1e24, 0.0)}, 300.0,
                               ContactSpec{0.0, 1e3, 1e5}, ContactSpec{0.0, 1e5, 1e3});
    DefectSpec midgap;
    midgap.type = DEFTYPE_NEUTRAL;
    midgap.levels = {LevelSpec{DEFLEVTYPE_NEUTRAL, 1e-19, 1e-19, 0.56}};
    midgap.Nt = 1e20;
    for (int l = 0; l < 3; ++l) AddDefect(*input, l, midgap);
    ConvergenceParameters& s = input->convParas;
    s.recalculate_mesh = 0;
    s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
    s.termination_J_rel = 1e-10;
    s.termination_J_abs = 1e-14;
    s.maxiter = 5000;
    s.couplingscheme = 11;
    dev = std::make_unique<Device>(std::move(input));
    EXPECT_EQ(dev->Build(), 0);
    CalculationVariables& cv = *dev->cv;
    equilibrium(cv);
    EXPECT_GE(cv.iter_all, 0);
    cv.gp = dev->gen.get();
    for (int k = 0; k < cv.mesh.N; ++k)
      dev->gen->G[k] = 1e28 * schaal.length * schaal.length / (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
    EXPECT_EQ(onder_belichting(&cv), 0);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    cv.calcParas->convParas.couplingscheme = scheme;
  }
  double J()
  {
    extraheer_stroom(dev->cv.get(), -2);
    return dev->cv->J_median;
  }
  std::unique_ptr<Device> dev;
};

TEST(HardCase, CoupledSchemesAgreeWithGummelAndTheModel)
{
  HardCell gummel(11), coupled(13), hybrid(14);
  EXPECT_NEAR(gummel.J() / -97.35, 1.0, 0.01);
  struct Model {
    double V, J;
  };
  const Model model[] = {{0.4, -59.35}, {0.7, -5.794}};
  double previousJ = gummel.J();
  double Voc = -1.0;
  for (int step = 1; step <= 16; ++step) {
    const double V = 0.05 * step;
    SCOPED_TRACE(testing::Message() << "V " << V);
    volgende_iv_punt(gummel.dev->cv.get(), gummel.dev->cv->Va, V, 1);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    for (HardCell* c : {&coupled, &hybrid}) {
      volgende_iv_punt(c->dev->cv.get(), c->dev->cv->Va, V, 1);
      ASSERT_EQ(CONVERGENTIEFALING, 0);
    }
    EXPECT_LE(coupled.dev->cv->iter_psi, 8);
    const double J = gummel.J();
    EXPECT_NEAR(coupled.J() / J, 1.0, 1e-6);
    EXPECT_NEAR(hybrid.J() / J, 1.0, 1e-6);
    for (const Model& m : model)
      if (std::fabs(m.V - V) < 1e-9) {
        EXPECT_NEAR(J / m.J, 1.0, 0.01);
      }
    if (previousJ < 0.0 && J >= 0.0) Voc = V - 0.05 * J / (J - previousJ);
    previousJ = J;
  }
  EXPECT_NEAR(Voc, 0.7245, 0.005);  // linear between the two points around it
}

}  // namespace
