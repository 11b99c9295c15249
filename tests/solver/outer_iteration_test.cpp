// The node block of a state: saved, restored and averaged without the rest of the state; and the
// MIS form of the continuity equations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/startup.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/outer_iteration.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

class NodeBlock : public ::testing::Test {
protected:
  void SetUp() override
  {
    dev = JunctionInEquilibrium(0.0);
    ASSERT_NE(dev, nullptr);
  }
  std::unique_ptr<Device> dev;
};

TEST_F(NodeBlock, AveragingIsHalfwayAndKeepsTheInvariants)
{
  CalculationVariables& cv = *dev->cv;
  auto saved = std::make_unique<NodeVariables>();
  SaveNodeVariables(cv, *saved);
  volgende_schatting(&cv, 0.2, 0.2);
  const int N = cv.mesh.N;
  const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
  const std::vector<double> EFn(cv.EFn.begin(), cv.EFn.begin() + N);
  AverageDynamicVariables(*saved, cv);
  for (int i = 0; i < N; ++i) {
    EXPECT_DOUBLE_EQ(cv.psi[i], 0.5 * psi[i] + 0.5 * saved->psi[i]) << i;
    EXPECT_DOUBLE_EQ(cv.EFn[i], 0.5 * EFn[i] + 0.5 * saved->EFn[i]) << i;
    EXPECT_NEAR(cv.u[i] + cv.an, std::exp(cv.EFn[i]), 1e-12 * std::exp(cv.EFn[i])) << i;
    EXPECT_DOUBLE_EQ(cv.exp_psi[i], std::exp(cv.psi[i])) << i;
  }
  // Restoring gives the saved block back, the mesh untouched.
  const int meshNodes = cv.mesh.N;
  RestoreNodeVariables(*saved, cv);
  EXPECT_EQ(cv.psi, saved->psi);
  EXPECT_EQ(cv.u, saved->u);
  EXPECT_EQ(cv.Va, saved->Va);
  EXPECT_EQ(cv.mesh.N, meshNodes);
}

// MIS form: an insulating first layer; the carriers follow the right contact through the rest.
TEST_F(NodeBlock, MISFormIsZeroForRegionConstantCarriers)
{
  CalculationVariables& cv = *dev->cv;
  dev->calc->insulator[0] = 1;
  MIS_mode = 1;
  ASSERT_TRUE(IsMISModeAllowed(*dev->calc));
  const int N = cv.mesh.N;
  const int l0 = cv.mesh.lastPoint[0];
  cv.exp_Va = std::exp(0.3 / 0.0259);
  for (int k = 0; k < N; ++k) cv.u[k] = (k <= l0 ? 1.0 : cv.exp_Va) - cv.an;
  std::vector<double> F(N, 5.0);
  calculate_dc_residue_u(cv, F);
  for (int k = 0; k < N; ++k) EXPECT_EQ(F[k], 0.0) << k;
  trimatrix J(N);
  calculate_dc_jacobian_u(cv, J);
  EXPECT_EQ(J[0], (std::array<double, 3>{0.0, 1.0, 0.0}));
  EXPECT_EQ(J[3], (std::array<double, 3>{-1.0, 1.0, 0.0}));
  EXPECT_EQ(J[l0 + 3], (std::array<double, 3>{0.0, 1.0, -1.0}));
  EXPECT_EQ(J[N - 1], (std::array<double, 3>{0.0, 1.0, 0.0}));
  // Both layers insulating: the normal form, whatever the switch.
  dev->calc->insulator[1] = 1;
  EXPECT_FALSE(IsMISModeAllowed(*dev->calc));
  MIS_mode = 0;
  dev->calc->insulator[0] = dev->calc->insulator[1] = 0;
}

}  // namespace
