// The discretised continuity equations: zero residue in equilibrium, Jacobians against central
// differences of the residues.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characteristics/equilibrium.h"
#include "physics/bulk_terms.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/term_updates.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

LayerSpec Material(double d, double Nd, double Na, double K)
{
  LayerSpec s;
  s.d = d;
  s.Nd = Nd;
  s.Na = Na;
  s.K = K;
  s.Cn = 1e-43;
  s.Cp = 2e-43;
  return s;
}

class Continuity : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(dev.Build(), 0);
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
  }
  std::vector<double> Residue(int kind)
  {
    CalculationVariables& cv = *dev.cv;
    UpdateAllRecombination(cv, kind);
    std::vector<double> F(cv.mesh.N);
    if (kind == KIND_ELECTRONS)
      calculate_dc_residue_u(cv, F);
    else
      calculate_dc_residue_v(cv, F);
    return F;
  }
  // Moves the carrier variable of node k to w, keeping its quasi-Fermi level in step.
  void SetCarrier(int kind, int k, double w)
  {
    CalculationVariables& cv = *dev.cv;
    if (kind == KIND_ELECTRONS) {
      cv.u[k] = w;
      cv.EFn[k] = std::log(w + cv.an);
    } else {
      cv.v[k] = w;
      cv.EFp[k] = -std::log(w + cv.ap);
    }
  }
  Device dev{FlatBandInput({Material(0.5e-6, 0.0, 1e22, 1e-16), Material(0.3e-6, 3e22, 0.0, 2e-16),
                            Material(1e-6, 1e23, 0.0, 1e-16)},
                           300.0, ContactSpec{0, 1e3, 1e4}, ContactSpec{0, 1e5, 1e2})};
};

TEST_F(Continuity, EquilibriumGivesZeroResidues)
{
  for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
    const std::vector<double> F = Residue(kind);
    for (int k = 0; k < dev.cv->mesh.N; ++k) EXPECT_EQ(F[k], 0.0) << kind << " " << k;
  }
}

TEST_F(Continuity, JacobiansAreMinusTheDerivativesOfTheResidues)
{
  CalculationVariables& cv = *dev.cv;
  const int N = cv.mesh.N;
  // Away from equilibrium: both levels bent.
  for (int k = 0; k < N; ++k) {
    SetCarrier(KIND_ELECTRONS, k, std::exp(0.3 * std::sin(3.0 * cv.mesh.x[k])) - cv.an);
    SetCarrier(KIND_HOLES, k, std::exp(-0.2 * std::cos(2.0 * cv.mesh.x[k])) - cv.ap);
  }
  for (int halfBoxes : {1, 0})
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
      SCOPED_TRACE(kind);
      SCOPED_TRACE(halfBoxes);
      dev.calc->convParas.useinterfacecharge = halfBoxes;
      UpdateAllRecombination(cv, kind);
      trimatrix J(N);
      if (kind == KIND_ELECTRONS)
        calculate_dc_jacobian_u(cv, J);
      else
        calculate_dc_jacobian_v(cv, J);
      const auto& w = kind == KIND_ELECTRONS ? cv.u : cv.v;
      for (int k = 0; k < N; ++k) {
        const double keep = w[k];
        const double h = 1e-6 * std::max(1e-3, std::fabs(keep + (kind == KIND_ELECTRONS ? cv.an : cv.ap)));
        SetCarrier(kind, k, keep + h);
        const std::vector<double> up = Residue(kind);
        SetCarrier(kind, k, keep - h);
        const std::vector<double> down = Residue(kind);
        SetCarrier(kind, k, keep);
        for (int j = std::max(0, k - 1); j <= std::min(N - 1, k + 1); ++j) {
          const double numeric = -(up[j] - down[j]) / (2.0 * h);
          const double entry = J[j][k - j + 1];
          const double scale = std::fabs(J[j][0]) + std::fabs(J[j][1]) + std::fabs(J[j][2]);
          EXPECT_NEAR(entry, numeric, 1e-6 * scale) << "row " << j << " column " << k;
        }
      }
    }
}

}  // namespace
