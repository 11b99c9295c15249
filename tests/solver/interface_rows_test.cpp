// The rows of the interface nodes with interface defects: the continuity Jacobians and the 3x3
// Newton blocks against central differences of the residues, and the coupled schemes against the
// Gummel scheme on a cell whose current is interface recombination.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "solver/continuity.h"
#include "solver/cross_derivatives.h"
#include "solver/current_extraction.h"
#include "solver/poisson.h"
#include "tests/solver/newton_matrix.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

// What is at the junction and around it.
struct Junction {
    const char* name;
    int type = DEFTYPE_ACCEPTOR;
    int distribution = ENERGYDISTR_SINGLE;
    int tunnelling = 0;  // carriers tunnel to the traps
    double G = 0.0;      // uniform generation, m^-3 s^-1
};

// p 1 um (NA 1e16 cm^-3) / n 1 um (ND 1e17) with a level (or a band of levels) at the junction
// capturing from both sides with four different cross sections, on a fixed mesh, solved by
// `scheme` to `V`.
struct Cell {
    explicit Cell(int scheme, const Junction& j = Junction{"dark"}) {
        LayerSpec p, n;
        p.Na = 1e22;
        n.Nd = 1e23;
        dev =
            std::make_unique<Device>(FlatBandInput({p, n}, 300.0, ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0}));
        InterfaceDefectSpec d = UnevenCaptureLevel(j.type, 3e15, 0.05);
        d.distribution = j.distribution;
        d.Ekar = 0.15;
        if (j.distribution != ENERGYDISTR_SINGLE) d.N = 2e16;  // m^-2 eV^-1
        d.tunnelling = j.tunnelling;
        AddInterfaceDefect(*dev->input, 0, d);
        ConvergenceParameters& s = dev->input->convParas;
        s.Tunneliface_allowed = j.tunnelling;
        s.couplingscheme = scheme;
        s.recalculate_mesh = 0;
        s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
        s.termination_J_rel = 1e-10;
        s.termination_J_abs = 1e-14;
        s.maxiter_beforecoupling = 3;
        EXPECT_EQ(dev->Build(), 0);
        equilibrium(*dev->cv);
        EXPECT_GE(dev->cv->iter_all, 0);
        CalculationVariables& cv = *dev->cv;
        cv.gp = dev->gen.get();
        for (int k = 0; k < cv.mesh.N; ++k) {
            const int layer = k <= cv.mesh.lastPoint[0] ? 0 : 1;
            dev->gen->G[k] = j.G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[layer]);
        }
    }
    bool SolveAt(double V) {
        const int substeps = 1 + static_cast<int>(std::ceil(std::fabs(V - dev->cv->Va) / 0.01 - 1e-9));
        volgende_iv_punt(dev->cv.get(), dev->cv->Va, V, substeps);
        if (CONVERGENTIEFALING != 0) return false;
        extraheer_stroom(dev->cv.get(), -2);
        return true;
    }
    std::unique_ptr<Device> dev;
};

// u and v move with their quasi-Fermi levels (the differences across a node pair read both).
TEST(InterfaceRows, CarrierEntriesAreMinusTheDerivativesOfTheResidues) {
    Cell cell(11);
    ASSERT_TRUE(cell.SolveAt(0.4));
    CalculationVariables& cv = *cell.dev->cv;
    const int N = cv.mesh.N;
    for (int k = 0; k < N; ++k) {
        cv.EFn[k] += 0.05 * std::sin(9.0 * cv.mesh.x[k]);
        cv.EFp[k] -= 0.04 * std::cos(7.0 * cv.mesh.x[k]);
        cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
        cv.v[k] = std::exp(-cv.EFp[k]) - cv.ap;
    }
    auto refresh = [&] {
        update_psivar(cv);
        totale_rdcbijdrage_multilevel(cv);
        totale_ifrdcbijdrage(cv);
    };
    refresh();
    ASSERT_NE(cv.dc_interface.dUn_left_du_right[0], 0.0);
    ASSERT_NE(cv.dc_interface.dUp_right_du_left[0], 0.0);
    const Phiuv_trimatrix T = solvertest::AssembledNewtonMatrix(cv);

    const int l = cv.mesh.lastPoint[0], r = cv.mesh.firstPoint[1];
    std::vector<double> Fup(N), Fum(N), Fvp(N), Fvm(N);
    int compared = 0;
    for (int col = 1; col <= 2; ++col) {
        for (int k = l - 1; k <= r + 1; ++k) {
            const double step = 1e-6;  // kT of EFn or EFp
            auto move = [&](double d) {
                if (col == 1) {
                    cv.EFn[k] += d;
                    cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
                } else {
                    cv.EFp[k] -= d;
                    cv.v[k] = std::exp(-cv.EFp[k]) - cv.ap;
                }
            };
            const double h = step * (col == 1 ? cv.u[k] + cv.an : cv.v[k] + cv.ap);
            const double saved[] = {cv.EFn[k], cv.u[k], cv.EFp[k], cv.v[k]};
            auto restore = [&] { cv.EFn[k] = saved[0], cv.u[k] = saved[1], cv.EFp[k] = saved[2], cv.v[k] = saved[3]; };
            move(step);
            refresh();
            calculate_dc_residue_u(cv, Fup);
            calculate_dc_residue_v(cv, Fvp);
            restore();
            move(-step);
            refresh();
            calculate_dc_residue_u(cv, Fum);
            calculate_dc_residue_v(cv, Fvm);
            restore();
            for (int j : {l, r}) {
                if (k < j - 1 || k > j + 1) continue;
                const auto& block = k == j ? T.diagonal[j] : (k == j - 1 ? T.lower[j] : T.upper[j]);
                for (int row = 1; row <= 2; ++row) {
                    const auto& Fp = row == 1 ? Fup : Fvp;
                    const auto& Fm = row == 1 ? Fum : Fvm;
                    const double expected = -(Fp[j] - Fm[j]) / (2.0 * h);
                    double size = 0.0;
                    for (const auto* blocks : {&T.lower, &T.diagonal, &T.upper})
                        size += std::fabs((*blocks)[j][row][col]);
                    const double floor = 1e-9 * std::fabs(T.diagonal[j][row][row]);
                    EXPECT_NEAR(block[row][col], expected, 1e-6 * size + floor)
                        << "row " << j << " eq " << row << " node " << k << " var " << col;
                    ++compared;
                }
            }
        }
    }
    refresh();
    EXPECT_EQ(compared, 24);
}

class CoupledSchemes : public ::testing::TestWithParam<Junction> {};

// Every scheme solves the same discrete equations, the interface terms included: the same current
// and the same potential and quasi-Fermi levels at every node, dark and lit, at 0.4 V.
TEST_P(CoupledSchemes, GiveTheGummelAnswer) {
    const Junction& j = GetParam();
    Cell reference(11, j);
    ASSERT_TRUE(reference.SolveAt(0.4));
    for (int scheme : {12, 13, 14}) {
        Cell coupled(scheme, j);
        ASSERT_TRUE(coupled.SolveAt(0.4)) << scheme;
        const CalculationVariables &a = *reference.dev->cv, &b = *coupled.dev->cv;
        EXPECT_NEAR(b.J_median / a.J_median, 1.0, 1e-6) << scheme;
        for (int k = 0; k < a.mesh.N; ++k) {
            EXPECT_NEAR(b.psi[k], a.psi[k], 1e-6) << scheme << " node " << k;
            EXPECT_NEAR(b.EFn[k], a.EFn[k], 1e-6) << scheme << " node " << k;
            EXPECT_NEAR(b.EFp[k], a.EFp[k], 1e-6) << scheme << " node " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InterfaceRows, CoupledSchemes,
                         ::testing::Values(Junction{"AcceptorLevelDark"},
                                           Junction{"AcceptorLevelLit", DEFTYPE_ACCEPTOR, ENERGYDISTR_SINGLE, 0, 1e26},
                                           Junction{"DonorGaussianLit", DEFTYPE_DONOR, ENERGYDISTR_GAUSS, 0, 1e26},
                                           Junction{"AcceptorLevelTunnellingLit", DEFTYPE_ACCEPTOR, ENERGYDISTR_SINGLE,
                                                    1, 1e26}),
                         [](const ::testing::TestParamInfo<Junction>& i) { return std::string(i.param.name); });

}  // namespace
