// The coupling entries of the 2x2 and 3x3 Newton blocks: the carrier derivatives of the Poisson
// rows against central differences of the Poisson residue, and the continuity entries against
// their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characteristics/equilibrium.h"
#include "physics/bernoulli.h"
#include "solver/cross_derivatives.h"
#include "solver/poisson.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

LayerSpec Material(double d, double Nd, double Na, double eps, double mu_n) {
    LayerSpec s;
    s.d = d;
    s.eps = eps;
    s.Nd = Nd;
    s.Na = Na;
    s.mu_n = mu_n;
    return s;
}

struct Coupling : public ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        CalculationVariables& cv = *dev.cv;
        eerste_schatting(cv);
        for (int k = 0; k < cv.mesh.N; ++k) {
            cv.psi[k] += 0.8 * std::sin(7.0 * cv.mesh.x[k]);
            cv.u[k] = 0.3 + 0.1 * std::cos(5.0 * cv.mesh.x[k]);
            cv.v[k] = 0.2 + 0.05 * std::sin(3.0 * cv.mesh.x[k]);
        }
        for (int l = 0; l + 1 < cv.mesh.numberOfLayers; ++l)
            cv.psi[cv.mesh.firstPoint[l + 1]] = cv.psi[cv.mesh.lastPoint[l]];
        update_psivar(cv);
        cv.dc_total = DCTerms{};
        cv.dc_interface = InterfaceDCTerms{};
    }
    std::vector<double> PoissonResidue() {
        std::vector<double> F(dev.cv->mesh.N);
        calculate_dc_residue_psi(*dev.cv, F);
        return F;
    }
    Device dev{{Material(0.3e-6, 1e24, 0.0, 9.0, 0.1), Material(0.5e-6, 0.0, 1e22, 12.0, 0.02),
                Material(1e-6, 3e21, 0.0, 6.0, 0.05)}};
};

// The Poisson rows: minus the derivative of the residue to u and to v of the nodes of each block;
// the interface rows leave out the term of the node after the first node of the next layer.
TEST_F(Coupling, PoissonCarrierEntriesAreMinusTheDerivativesOfTheResidue) {
    CalculationVariables& cv = *dev.cv;
    for (int halfBoxes : {1, 0}) {
        cv.calcParas->convParas.useinterfacecharge = halfBoxes;
        const int N = cv.mesh.N;
        Phiuv_trimatrix T(N);
        AddCrossDerivativesToJacobian3x3(cv, T);
        for (int col = 1; col <= 2; ++col) {
            auto& w = col == 1 ? cv.u : cv.v;
            for (int k = 0; k < N; ++k) {
                const double step = 1e-6 * std::max(1.0, std::fabs(w[k]));
                const double saved = w[k];
                w[k] = saved + step;
                const std::vector<double> Fp = PoissonResidue();
                w[k] = saved - step;
                const std::vector<double> Fm = PoissonResidue();
                w[k] = saved;
                for (int j = std::max(0, k - 1); j <= std::min(N - 1, k + 1); ++j) {
                    const double expected = -(Fp[j] - Fm[j]) / (2.0 * step);
                    const auto& block = k == j ? T.diagonal[j] : (k == j - 1 ? T.lower[j] : T.upper[j]);
                    EXPECT_NEAR(block[0][col], expected, 1e-6 * std::fabs(expected) + 1e-9 * std::fabs(Fp[j]) + 1e-12)
                        << "row " << j << " column node " << k << " variable " << col << " half boxes " << halfBoxes;
                }
            }
        }
    }
}

TEST_F(Coupling, WithoutRecombinationTheCarrierCouplingIsZeroAndOtherEntriesStay) {
    CalculationVariables& cv = *dev.cv;
    const int N = cv.mesh.N;
    uv_trimatrix T(N);
    for (auto* row : {&T.diagonal, &T.lower, &T.upper})
        for (auto& b : *row) b = {{{7.0, 7.0}, {7.0, 7.0}}};
    AddCrossDerivativesToJacobian2x2(cv, T);
    const MeshData& m = cv.mesh;
    for (int k = 0; k < N; ++k) {
        EXPECT_EQ(T.diagonal[k][0][0], 7.0);
        EXPECT_EQ(T.diagonal[k][1][1], 7.0);
        const bool interior = k > 0 && k < N - 1;
        EXPECT_EQ(T.diagonal[k][0][1], interior ? 0.0 : 7.0) << k;
        EXPECT_EQ(T.diagonal[k][1][0], interior ? 0.0 : 7.0) << k;
    }
    // Only interface rows touch their off-diagonal blocks.
    EXPECT_EQ(T.lower[m.firstPoint[1]][0][1], 0.0);
    EXPECT_EQ(T.upper[m.lastPoint[0]][1][0], 0.0);
    EXPECT_EQ(T.lower[m.firstPoint[1] + 1][0][1], 7.0);
}

TEST_F(Coupling, InteriorRecombinationCouplesTheCarriersOverTheBox) {
    CalculationVariables& cv = *dev.cv;
    const MeshData& m = cv.mesh;
    const int j = m.firstPoint[1] + 5;
    cv.dc_total.drec_dv[j] = 2.0;
    cv.dc_total.drec_du[j] = 3.0;
    uv_trimatrix T2(m.N);
    Phiuv_trimatrix T3(m.N);
    AddCrossDerivativesToJacobian2x2(cv, T2);
    AddCrossDerivativesToJacobian3x3(cv, T3);
    const CalculationParameters& c = *cv.calcParas;
    const double b = m.h[j - 1] + m.h[j];
    const double Dn = 0.5 * (c.Dn_x[m.firstPoint[1]] + c.Dn_x[m.lastPoint[1]]);
    const double Dp = 0.5 * (c.Dp_x[m.firstPoint[1]] + c.Dp_x[m.lastPoint[1]]);
    const double Kn = c.n0_x[j] * cv.exp_psi[j];
    const double Kp = c.p0_x[j] * cv.exp_min_psi[j];
    EXPECT_NEAR(T2.diagonal[j][0][1], b * b / (4.0 * Dn * Kn) * 2.0, 1e-12 * T2.diagonal[j][0][1]);
    EXPECT_NEAR(T2.diagonal[j][1][0], b * b / (4.0 * Dp * Kp) * 3.0, 1e-12 * T2.diagonal[j][1][0]);
    EXPECT_EQ(T3.diagonal[j][1][2], T2.diagonal[j][0][1]);
    EXPECT_EQ(T3.diagonal[j][2][1], T2.diagonal[j][1][0]);
}

// Constant carrier variables around an interior node: the Bernoulli parts vanish and the
// potential entries are the derivative of the row weight times the volume term.
TEST_F(Coupling, ConstantCarriersLeaveOnlyTheRowWeightDerivative) {
    CalculationVariables& cv = *dev.cv;
    const MeshData& m = cv.mesh;
    const int j = m.firstPoint[2] + 7;
    for (int k = j - 1; k <= j + 1; ++k) {
        cv.u[k] = 0.4;
        cv.v[k] = 0.6;
    }
    cv.dc_total.rec[j] = 5.0;
    Phiuv_trimatrix T(m.N);
    AddCrossDerivativesToJacobian3x3(cv, T);
    const CalculationParameters& c = *cv.calcParas;
    const double b = m.h[j - 1] + m.h[j];
    const double V = -0.5 * b * 5.0;
    const double wn = b / (2.0 * 0.5 * (c.Dn_x[m.firstPoint[2]] + c.Dn_x[m.lastPoint[2]]) * c.n0_x[j] * cv.exp_psi[j]);
    const double wp =
        b / (2.0 * 0.5 * (c.Dp_x[m.firstPoint[2]] + c.Dp_x[m.lastPoint[2]]) * c.p0_x[j] * cv.exp_min_psi[j]);
    EXPECT_EQ(T.lower[j][1][0], 0.0);
    EXPECT_EQ(T.upper[j][1][0], 0.0);
    EXPECT_EQ(T.lower[j][2][0], 0.0);
    EXPECT_EQ(T.upper[j][2][0], 0.0);
    EXPECT_NEAR(T.diagonal[j][1][0], wn * V, 1e-12 * std::fabs(wn * V));
    EXPECT_NEAR(T.diagonal[j][2][0], -wp * V, 1e-12 * std::fabs(wp * V));
}

// At a flat band every Bernoulli derivative is -1/2: the contact rows carry -1/2 of the carrier
// difference.
TEST_F(Coupling, FlatBandContactRows) {
    CalculationVariables& cv = *dev.cv;
    cv.psi.fill(0.3);
    update_psivar(cv);
    const int N = cv.mesh.N;
    Phiuv_trimatrix T(N);
    AddCrossDerivativesToJacobian3x3(cv, T);
    const double du = cv.u[0] - cv.u[1];
    const double dv = cv.v[0] - cv.v[1];
    EXPECT_NEAR(T.diagonal[0][1][0], -0.5 * du, 1e-15);
    EXPECT_NEAR(T.upper[0][1][0], 0.5 * du, 1e-15);
    EXPECT_NEAR(T.diagonal[0][2][0], 0.5 * dv, 1e-15);
    EXPECT_NEAR(T.upper[0][2][0], -0.5 * dv, 1e-15);
    EXPECT_NEAR(T.diagonal[N - 1][1][0], 0.5 * (cv.u[N - 2] - cv.u[N - 1]), 1e-15);
    EXPECT_EQ(T.diagonal[0][0][1], 0.0);  // the contact rows of the potential have no carrier entry
    EXPECT_EQ(T.diagonal[N - 1][0][2], 0.0);
}

}  // namespace
