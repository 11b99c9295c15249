// Stepping a solved state between voltages: refusal, the 1e-9 V threshold, one-point steps, the
// next estimates.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "tests/support/device_fixture.h"
#include "tests/support/program_fixture.h"
#include "app/panels.h"

using namespace devicetest;

namespace {

class Stepping : public ::testing::Test {
protected:
  void SetUp() override
  {
    dev = JunctionInEquilibrium(1e-16);
    ASSERT_NE(dev, nullptr);
    versieschatting = 0;
  }
  std::unique_ptr<Device> dev;
};

TEST_F(Stepping, RefusedStateIsNotTouched)
{
  CalculationVariables& cv = *dev->cv;
  cv.iter_all = -1;
  const double psi = cv.psi[10];
  volgende_iv_punt(&cv, 0.0, 0.3, 4);
  EXPECT_EQ(CONVERGENTIEFALING, 1);
  EXPECT_EQ(cv.psi[10], psi);
  EXPECT_EQ(cv.Va, 0.0);
  EXPECT_EQ(onder_belichting(&cv), -1);
  EXPECT_EQ(CONVERGENTIEFALING, 1);
}

TEST_F(Stepping, SameVoltageWithinOneNanovoltIsNotSolved)
{
  CalculationVariables& cv = *dev->cv;
  CONVERGENTIEFALING = 1;
  cv.iter_all = 7;
  volgende_iv_punt(&cv, 0.0, 0.5e-9, 2);
  EXPECT_EQ(CONVERGENTIEFALING, 0);
  EXPECT_EQ(cv.iter_all, 7);
  EXPECT_EQ(cv.Va, 0.0);
}

// One point between two different voltages steps once, straight to the second.
TEST_F(Stepping, OnePointStepsToTheSecondVoltage)
{
  for (int n : {1, 0, -3}) {
    SCOPED_TRACE(n);
    CalculationVariables& cv = *dev->cv;
    const double target = cv.Va + 0.1;
    volgende_iv_punt(&cv, cv.Va, target, n);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_DOUBLE_EQ(cv.Va, target);
    EXPECT_GE(cv.iter_all, 1);
  }
}

TEST_F(Stepping, FivePointsFromZeroTo04)
{
  CalculationVariables& cv = *dev->cv;
  volgende_iv_punt(&cv, 0.0, 0.4, 5);
  EXPECT_EQ(CONVERGENTIEFALING, 0);
  EXPECT_DOUBLE_EQ(cv.Va, 0.4);
  const int N = cv.mesh.N;
  // The majority levels at the contacts: holes at 0 on the left (p side), electrons at V/kT on the
  // right (n side), up to the small surface-recombination drop.
  EXPECT_NEAR(cv.EFp[0], 0.0, 1e-3);
  EXPECT_NEAR(cv.EFn[N - 1], 0.4 / 0.0259, 1e-3);
  const CalculationParameters& c = *dev->calc;
  EXPECT_NEAR(cv.psi[N - 1], (c.Fi_m_left - c.Fi_m_right - 0.4) / c.kT, 1e-12);
}

TEST_F(Stepping, DefaultEstimateRampsOverPosition)
{
  CalculationVariables& cv = *dev->cv;
  const MeshData& m = cv.mesh;
  const int N = m.N;
  const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
  const std::vector<double> EFn(cv.EFn.begin(), cv.EFn.begin() + N);
  volgende_schatting(&cv, 0.1, 0.1);
  const double d = 0.1 / 0.0259;
  for (int i = 1; i + 1 < N; ++i) {
    const double r = d * (m.x[i] - m.x[0]) / (m.x[N - 1] - m.x[0]);
    EXPECT_NEAR(cv.psi[i], psi[i] - r, 1e-12) << i;
    EXPECT_NEAR(cv.EFn[i], EFn[i] + r, 1e-12) << i;
    EXPECT_NEAR(cv.u[i] + cv.an, std::exp(cv.EFn[i]), 1e-9 * std::exp(cv.EFn[i])) << i;
    EXPECT_NEAR(cv.v[i] + cv.ap, std::exp(-cv.EFp[i]), 1e-9 * std::exp(-cv.EFp[i])) << i;
  }
  EXPECT_NEAR(cv.EFn[N - 1], EFn[N - 1] + d, 1e-12);
  EXPECT_EQ(cv.psi[0], 0.0);
  EXPECT_DOUBLE_EQ(cv.an, std::exp(d));  // traditional style, defaults
  EXPECT_EQ(cv.ap, 1.0);
}

TEST_F(Stepping, VariantOneMovesTheElectronLevelBySignRule)
{
  versieschatting = 2;  // any value but 0 and 20
  CalculationVariables& cv = *dev->cv;
  const int N = cv.mesh.N;
  for (int i = 0; i < N; ++i) {
    cv.EFn[i] = (i % 2 == 0 ? 1.0 : 10.0);
    cv.u[i] = std::exp(cv.EFn[i]) - cv.an;
  }
  const std::vector<double> EFp(cv.EFp.begin(), cv.EFp.begin() + N);
  const std::vector<double> psi(cv.psi.begin(), cv.psi.begin() + N);
  volgende_schatting(&cv, 0.2, 0.1);  // |EFn| below 0.2/kT = 7.7 moves by 0.1/kT
  const double d = 0.1 / 0.0259;
  EXPECT_NEAR(cv.EFn[4], 1.0 + d, 1e-12);
  EXPECT_NEAR(cv.EFn[5], 10.0, 1e-12);
  EXPECT_NEAR(cv.u[4] + cv.an, std::exp(cv.EFn[4]), 1e-9 * std::exp(cv.EFn[4]));
  EXPECT_EQ(cv.EFp[7], EFp[7]);
  EXPECT_EQ(cv.psi[7], psi[7]);
  versieschatting = 0;
}

}  // namespace

// The controls a solved state makes usable.

namespace {

class SolvedStateControls : public programtest::ProgramTest {};

TEST_F(SolvedStateControls, StartDimmedAndAreEnabled)
{
  const std::pair<int, int> controls[] = {{ebpanelhandle, 43},  {ivpanelhandle, 53},    {ivpanelhandle, 51},
                                          {cvpanelhandle, 25},  {cvpanelhandle, 14},    {cfpanelhandle, 16},
                                          {cfpanelhandle, 14},  {qepanelhandle, 12},    {qepanelhandle, 10},
                                          {acpanelhandle, 34},  {acpanelhandle, 32},    {actiepanelhandle, 64},
                                          {actiepanelhandle, 59}, {generationpanelhandle, 34}};
  for (const auto& [panel, control] : controls) {
    int dimmed = 0;
    ASSERT_EQ(ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, dimmed), 0) << panel << " " << control;
    EXPECT_EQ(dimmed, 1);
  }
  EnableSolvedStateControls();
  for (const auto& [panel, control] : controls) {
    int dimmed = 1;
    ui::GetCtrlAttributeInt(panel, control, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0) << panel << " " << control;
  }
}

}  // namespace
