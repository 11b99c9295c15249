// The discretised Poisson equation: its Jacobian against central differences of its residue, the
// contact and interface rows, and a zero residue where the discrete equation holds.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "characteristics/equilibrium.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "solver/poisson.h"
#include "solver/tridiagonal.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

LayerSpec Material(double d, double Nd, double Na, double eps) {
    LayerSpec s;
    s.d = d;
    s.eps = eps;
    s.Nd = Nd;
    s.Na = Na;
    return s;
}

// Three layers of different permittivity and doping, with a potential that is not a solution.
struct Unsolved : public ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(dev.Build(), 0);
        eerste_schatting(*dev.cv);
        CalculationVariables& cv = *dev.cv;
        for (int k = 0; k < cv.mesh.N; ++k) {
            cv.psi[k] += 0.8 * std::sin(7.0 * cv.mesh.x[k]);
            cv.u[k] = 0.3 + 0.1 * std::cos(5.0 * cv.mesh.x[k]);
            cv.v[k] = 0.2;
        }
        // Keep the interface pairs at one potential: the equations tie them.
        for (int l = 0; l + 1 < cv.mesh.numberOfLayers; ++l)
            cv.psi[cv.mesh.firstPoint[l + 1]] = cv.psi[cv.mesh.lastPoint[l]];
        update_psivar(cv);
        totale_ifrdcbijdrage(cv);
        totale_rdcbijdrage_multilevel(cv);
    }
    std::vector<double> Residue() {
        update_psivar(*dev.cv);
        std::vector<double> F(dev.cv->mesh.N);
        calculate_dc_residue_psi(*dev.cv, F);
        return F;
    }
    Device dev{{Material(0.3e-6, 1e24, 0.0, 9.0), Material(0.5e-6, 0.0, 1e22, 12.0), Material(1e-6, 3e21, 0.0, 6.0)}};
};

// J holds minus the derivative of the residue: checked column by column, the interface
// coefficient outside the bands included, with and without the half boxes of the interface nodes.
TEST_F(Unsolved, JacobianIsMinusTheDerivativeOfTheResidue) {
    CalculationVariables& cv = *dev.cv;
    const int N = cv.mesh.N;
    for (int halfBoxes : {1, 0}) {
        SCOPED_TRACE(halfBoxes);
        dev.calc->convParas.useinterfacecharge = halfBoxes;
        trimatrix J(N);
        std::vector<double> extra(3, 0.0);
        update_psivar(cv);
        calculate_dc_jacobian_psi(cv, J, extra);
        // Dense numerical derivative dF_j / dpsi_k.
        auto entry = [&](int j, int k) {
            const double keep = cv.psi[k];
            const double d = 1e-6 * std::max(1.0, std::fabs(keep));
            cv.psi[k] = keep + d;
            const double up = Residue()[j];
            cv.psi[k] = keep - d;
            const double down = Residue()[j];
            cv.psi[k] = keep;
            return (up - down) / (2.0 * d);
        };
        // The contact rows are unit rows over a zero residue (the contact potentials are held).
        for (int j = 1; j < N - 1; ++j) {
            const double scale = std::fabs(J[j][1]);
            ASSERT_GT(scale, 0.0) << j;
            EXPECT_NEAR(J[j][0], -entry(j, j - 1), 1e-6 * scale) << "row " << j;
            EXPECT_NEAR(J[j][1], -entry(j, j), 1e-6 * scale) << "row " << j;
            EXPECT_NEAR(J[j][2], -entry(j, j + 1), 1e-6 * scale) << "row " << j;
        }
        for (int i = 0; i < 2; ++i) {
            const int l = cv.mesh.lastPoint[i];
            EXPECT_NEAR(extra[i], -entry(l, l + 2), 1e-6 * std::fabs(J[l][1])) << "interface " << i;
            EXPECT_NE(extra[i], 0.0);
        }
    }
}

TEST_F(Unsolved, ContactAndLayerStartRows) {
    CalculationVariables& cv = *dev.cv;
    const int N = cv.mesh.N;
    const int f1 = cv.mesh.firstPoint[1];
    cv.psi[f1] += 0.25;  // a jump across the first interface
    const std::vector<double> F = Residue();
    EXPECT_EQ(F[0], 0.0);
    EXPECT_EQ(F[N - 1], 0.0);
    EXPECT_EQ(F[f1], cv.psi[f1 - 1] - cv.psi[f1]);
    trimatrix J(N);
    std::vector<double> extra(3, 0.0);
    calculate_dc_jacobian_psi(cv, J, extra);
    EXPECT_EQ(J[0], (std::array<double, 3>{0.0, 1.0, 0.0}));
    EXPECT_EQ(J[N - 1], (std::array<double, 3>{0.0, 1.0, 0.0}));
    EXPECT_EQ(J[f1], (std::array<double, 3>{-1.0, 1.0, 0.0}));
    EXPECT_EQ(J[cv.mesh.lastPoint[0]][2], 0.0);
    EXPECT_EQ(extra[2], 0.0);  // the last layer has no interface

    // The Newton update puts both nodes of the pair at one potential whatever the other rows hold.
    std::vector<double> delta(N);
    std::vector<double> Fs = F;
    ASSERT_EQ(calculate_dc_delta_psi(cv, J, extra, Fs, delta), 0);
    EXPECT_NEAR(cv.psi[f1] + delta[f1], cv.psi[f1 - 1] + delta[f1 - 1], 1e-12);
}

// The one-pass system gives the residue and the matrix of the two routines alone, to the bit (the
// coupled step takes it, the tests above check those two), with the interface coefficients.
TEST_F(Unsolved, OnePassSystemEqualsResidueAndMatrixAlone) {
    CalculationVariables& cv = *dev.cv;
    const int N = cv.mesh.N;
    const int L = cv.mesh.numberOfLayers;
    std::vector<double> F(N, 7.0), F1(N, -7.0), extra(L, 7.0), extra1(L, -7.0);
    trimatrix J(N), J1(N);
    calculate_dc_residue_psi(cv, F);
    calculate_dc_jacobian_psi(cv, J, extra);
    calculate_dc_system_psi(cv, J1, extra1, F1);
    for (int k = 0; k < N; ++k) {
        EXPECT_EQ(F1[k], F[k]) << k;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(J1[k][c], J[k][c]) << k << " " << c;
    }
    for (int i = 0; i + 1 < L; ++i) EXPECT_EQ(extra1[i], extra[i]) << i;
}

// The assembly writes every entry of every row and of the residue, the solve every entry of the
// update: a run's work is kept from the run before and not cleared, so work that held NaN
// everywhere gives the same system and update to the bit as cleared work.
TEST_F(Unsolved, TheSystemAndItsSolveWriteEveryEntry) {
    CalculationVariables& cv = *dev.cv;
    const int N = cv.mesh.N;
    const int L = cv.mesh.numberOfLayers;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> F(N), Fkept(N, nan), extra(L), extraKept(L, nan);
    trimatrix J(N), kept(N);
    for (int k = 0; k < N; ++k) kept[k] = {nan, nan, nan};
    calculate_dc_system_psi(cv, J, extra, F);
    calculate_dc_system_psi(cv, kept, extraKept, Fkept);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int k = 0; k < N; ++k) {
        EXPECT_EQ(bits(Fkept[k]), bits(F[k])) << k;
        for (int c = 0; c < 3; ++c) EXPECT_EQ(bits(kept[k][c]), bits(J[k][c])) << k << " " << c;
    }
    for (int i = 0; i + 1 < L; ++i) EXPECT_EQ(bits(extraKept[i]), bits(extra[i])) << "interface " << i;
    // The interface coefficients beyond the interfaces are not written: a run clears them.
    extraKept[L - 1] = extra[L - 1];
    std::vector<double> update(N), updateKept(N, nan);
    ASSERT_EQ(calculate_dc_delta_psi(cv, J, extra, F, update), 0);
    ASSERT_EQ(calculate_dc_delta_psi(cv, kept, extraKept, Fkept, updateKept), 0);
    for (int k = 0; k < N; ++k) EXPECT_EQ(bits(updateKept[k]), bits(update[k])) << k;
}

// The flux coefficients of an interior row, (eps[j-1] + eps[j]) / (4 mean) (h[j-1] + h[j]) / h[j-1]
// to the left and the same with the interval to the right, follow a permittivity or a step changed
// between two calls (what depends on the mesh and the permittivities alone is kept from call to
// call), and going back to the former values gives the former matrix to the bit.
TEST_F(Unsolved, CoefficientsFollowChangedPermittivitiesAndSteps) {
    CalculationVariables& cv = *dev.cv;
    CalculationParameters& calc = *dev.calc;
    const int N = cv.mesh.N;
    const int L = cv.mesh.numberOfLayers;
    const auto matrix = [&] {
        trimatrix J(N);
        std::vector<double> extra(L, 0.0);
        calculate_dc_jacobian_psi(cv, J, extra);
        return J;
    };
    const trimatrix J0 = matrix();
    // An interior node of the middle layer, away from its first and last node (which set the mean).
    const int a = (cv.mesh.firstPoint[1] + cv.mesh.lastPoint[1]) / 2;
    ASSERT_GT(a, cv.mesh.firstPoint[1] + 2);
    ASSERT_LT(a, cv.mesh.lastPoint[1] - 3);
    const double eps = calc.Eps_x[a];
    calc.Eps_x[a] = 3.0 * eps;
    const trimatrix J1 = matrix();
    const double left = (calc.Eps_x[a - 1] + 3.0 * eps) / (calc.Eps_x[a - 1] + eps);
    const double right = (3.0 * eps + calc.Eps_x[a + 1]) / (eps + calc.Eps_x[a + 1]);
    EXPECT_NEAR(J1[a][0] / J0[a][0], left, 1e-14 * left);
    EXPECT_NEAR(J1[a - 1][2] / J0[a - 1][2], left, 1e-14 * left);
    EXPECT_NEAR(J1[a][2] / J0[a][2], right, 1e-14 * right);
    EXPECT_NEAR(J1[a + 1][0] / J0[a + 1][0], right, 1e-14 * right);
    EXPECT_EQ(J1[a + 3], J0[a + 3]);
    calc.Eps_x[a] = eps;
    // A step of the same layer made longer: the coefficient over it scales as (h[s-1] + h[s]) / h[s].
    const int s = a + 2;
    const double h = cv.mesh.h[s];
    cv.mesh.h[s] = 1.25 * h;
    const trimatrix J2 = matrix();
    const double before = (cv.mesh.h[s - 1] + h) / h;
    const double after = (cv.mesh.h[s - 1] + 1.25 * h) / (1.25 * h);
    EXPECT_NEAR(J2[s][2] / J0[s][2], after / before, 1e-14);
    cv.mesh.h[s] = h;
    const trimatrix J3 = matrix();
    for (int k = 0; k < N; ++k) EXPECT_EQ(J3[k], J0[k]) << k;
}

// A uniform layer between its flat-band contacts, neutral at constant potential: every row holds.
TEST(PoissonResidue, ZeroForANeutralLayerAtConstantPotential) {
    const LayerSpec n = Material(2e-6, 1e22, 0.0, 11.9);
    Device dev(FlatBandInput({n}, 300.0));
    ASSERT_EQ(dev.Build(), 0);
    eerste_schatting(*dev.cv);
    totale_rdcbijdrage_multilevel(*dev.cv);
    totale_ifrdcbijdrage(*dev.cv);
    const int N = dev.cv->mesh.N;
    std::vector<double> F(N, 1.0);
    calculate_dc_residue_psi(*dev.cv, F);
    trimatrix J(N);
    std::vector<double> extra(1, 0.0);
    calculate_dc_jacobian_psi(*dev.cv, J, extra);
    // Zero to the rounding of the densities (the flat-band work function passes through a logarithm
    // and an exponential), relative to the charge terms, whose size the diagonal carries.
    for (int k = 0; k < N; ++k) EXPECT_NEAR(F[k], 0.0, 1e-12 * std::fabs(J[k][1])) << k;
}

}  // namespace
