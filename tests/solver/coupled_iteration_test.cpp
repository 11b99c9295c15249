// The coupled Newton iterations: the assembled 3x3 Newton matrix against central differences of
// the three residues, the schemes 12, 13 and 14 against the Gummel scheme 11 on a fixed mesh, the
// line search on or off, and the limit and failure records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/diagnostics.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "physics/interface_terms.h"
#include "solver/backtracking.h"
#include "solver/continuity.h"
#include "solver/coupled_iteration.h"
#include "solver/cross_derivatives.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/poisson.h"
#include "solver/reference_densities.h"
#include "solver/solver_counters.h"
#include "solver/solver_state.h"
#include "tests/solver/newton_matrix.h"
#include "tests/support/defect_fixture.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

// A layer with radiative recombination K 1e-10 cm3/s and the given mobility (m2/Vs) for both
// carriers, or the fixture's when mu is 0.
LayerSpec Silicon(double d, double Nd, double Na, double mu = 0.0) {
    LayerSpec s;
    s.d = d;
    s.Nd = Nd;
    s.Na = Na;
    s.K = 1e-16;
    if (mu > 0.0) s.mu_n = s.mu_p = mu;
    return s;
}

int LayerOf(const MeshData& m, int k) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (k >= m.firstPoint[l] && k <= m.lastPoint[l]) return l;
    return -1;
}

// A uniform generation G (m^-3 s^-1) on the state's generation record, in the layers' units.
void UniformGeneration(Device& dev, double G) {
    CalculationVariables& cv = *dev.cv;
    cv.gp = dev.gen.get();
    for (int k = 0; k < cv.mesh.N; ++k)
        dev.gen->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[LayerOf(cv.mesh, k)]);
}

// The settings of the comparisons: the scheme, a fixed mesh, terminations 1e-8 kT, the line search
// on or off.
void TightOnFixedMesh(ConvergenceParameters& s, int scheme, int backtracking) {
    s.couplingscheme = scheme;
    s.recalculate_mesh = 0;
    s.termination_psi = s.termination_Fn = s.termination_Fp = 1e-8;
    s.termination_J_rel = 1e-10;
    s.termination_J_abs = 1e-14;
    s.maxiter_beforecoupling = 3;
    s.usebacktracking = backtracking;
}

// A pn cell (p 1 um NA 1e16 cm^-3, n 1 um ND 1e17 cm^-3, radiative recombination), optionally
// under a uniform generation, solved to `V` by the scheme given, on a fixed mesh.
struct Cell {
    explicit Cell(int scheme, double G = 0.0, int backtracking = 0) {
        TightOnFixedMesh(dev.input->convParas, scheme, backtracking);
        EXPECT_EQ(dev.Build(), 0);
        equilibrium(*dev.cv);
        EXPECT_GE(dev.cv->iter_all, 0);
        UniformGeneration(dev, G);
    }
    // Steps to V in sub-steps of 0.01 V at most.
    bool SolveAt(double V) {
        const int substeps = 1 + static_cast<int>(std::ceil(std::fabs(V - dev.cv->Va) / 0.01 - 1e-9));
        volgende_iv_punt(dev.cv.get(), dev.cv->Va, V, substeps);
        if (CONVERGENTIEFALING != 0) return false;
        extraheer_stroom(dev.cv.get(), -2);
        return true;
    }
    Device dev{FlatBandInput({Silicon(1e-6, 0.0, 1e22), Silicon(1e-6, 1e23, 0.0)}, 300.0)};
};

struct SchemeCase {
    const char* name;
    int scheme;
    double G;  // m^-3 s^-1
    int backtracking;
};

class SameAnswers : public ::testing::TestWithParam<SchemeCase> {};

// Every scheme solves the same discrete equations: the same current and the same potential and
// quasi-Fermi levels at every node as the Gummel scheme.
TEST_P(SameAnswers, AsTheGummelScheme) {
    const SchemeCase c = GetParam();
    Cell reference(11, c.G);
    Cell coupled(c.scheme, c.G, c.backtracking);
    for (double V : {0.2, 0.45}) {
        ASSERT_TRUE(reference.SolveAt(V)) << V;
        ASSERT_TRUE(coupled.SolveAt(V)) << V;
        const CalculationVariables& a = *reference.dev.cv;
        const CalculationVariables& b = *coupled.dev.cv;
        ASSERT_EQ(a.mesh.N, b.mesh.N);
        EXPECT_NEAR(b.J_median / a.J_median, 1.0, 1e-6) << V;
        for (int k = 0; k < a.mesh.N; ++k) {
            EXPECT_NEAR(b.psi[k], a.psi[k], 1e-6) << V << " node " << k;
            EXPECT_NEAR(b.EFn[k], a.EFn[k], 1e-6) << V << " node " << k;
            EXPECT_NEAR(b.EFp[k], a.EFp[k], 1e-6) << V << " node " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SameAnswers,
                         ::testing::Values(SchemeCase{"LumpedDark", 12, 0.0, 0}, SchemeCase{"CoupledDark", 13, 0.0, 0},
                                           SchemeCase{"HybridDark", 14, 0.0, 0}, SchemeCase{"LumpedLit", 12, 1e26, 0},
                                           SchemeCase{"CoupledLit", 13, 1e26, 0}, SchemeCase{"HybridLit", 14, 1e26, 0},
                                           SchemeCase{"CoupledLitWithLineSearch", 13, 1e26, 1},
                                           SchemeCase{"GummelLitWithLineSearch", 11, 1e26, 1}),
                         [](const ::testing::TestParamInfo<SchemeCase>& i) { return std::string(i.param.name); });

// Cells for the check of the assembled Newton matrix: R1 (selective contacts) lit at 0.5 V, an
// isotype n+/n junction with a 0.3 eV conduction-band spike in the dark at -0.05 V (holes an
// extreme minority on both sides of band offsets), the long diode R2 at 0.4 V and the heterojunction of the sweep bench (absorber, buffer, window with
// band offsets) lit at 0.5 V; all with radiative recombination, so that the half boxes of the
// boundary rows carry rates. Then R1 and the bench cell with charged interface defects (single
// levels, Gaussian and uniform bands), whose rates and charge depend on the potential and the
// carriers of both interface nodes.
struct JacobianCase {
    const char* name;
    std::vector<LayerSpec> layers;
    ContactSpec left, right;
    double G;  // m^-3 s^-1
    double V;
    std::vector<std::pair<int, InterfaceDefectSpec>> defects{};  // (interface, defect)
};

InterfaceDefectSpec ChargedLevel(int type, double Et) { return UnevenCaptureLevel(type, 3e15, Et); }

InterfaceDefectSpec ChargedBand(int type, int distribution, double Et) {
    InterfaceDefectSpec d = ChargedLevel(type, Et);
    d.distribution = distribution;
    d.Ekar = 0.15;
    d.N = 2e16;  // m^-2 eV^-1
    return d;
}

void PrintTo(const JacobianCase& c, std::ostream* os) { *os << c.name; }

LayerSpec Hetero(double d, double Eg, double chi, double Nd, double Na) {
    LayerSpec s = Silicon(d, Nd, Na);
    s.Eg = Eg;
    s.chi = chi;
    return s;
}

// `s` with the electron affinity `chi`: an n+ layer of affinity 4.35 eV before an n layer of the
// default one forms a 0.3 eV conduction-band spike, its valence band as far below.
LayerSpec Affinity(LayerSpec s, double chi) {
    s.chi = chi;
    return s;
}

LayerSpec LongDiodeLayer(double Nd, double Na) {
    LayerSpec s = Silicon(20e-6, Nd, Na, 0.01);
    s.K = 1e-15;
    return s;
}

class CoupledJacobian : public ::testing::TestWithParam<JacobianCase> {};

// The assembled Newton matrix of the fully coupled step, with its interface blocks, is minus the
// derivative of the three residues (u and v moved through their quasi-Fermi levels), row by row:
// interior, contact and interface rows alike (the fixed potential of the contacts has an equation
// of its own).
TEST_P(CoupledJacobian, IsMinusTheDerivativeOfTheResidues) {
    const JacobianCase& jc = GetParam();
    Device dev{FlatBandInput(jc.layers, 300.0, jc.left, jc.right)};
    for (const auto& [face, defect] : jc.defects) AddInterfaceDefect(*dev.input, face, defect);
    ConvergenceParameters& s = dev.input->convParas;
    s.couplingscheme = 11;
    s.recalculate_mesh = 0;
    ASSERT_EQ(dev.Build(), 0);
    ASSERT_EQ(dev.calc->convParas.useinterfacecharge, 1);
    equilibrium(*dev.cv);
    ASSERT_GE(dev.cv->iter_all, 0);
    UniformGeneration(dev, jc.G);
    CalculationVariables& cv = *dev.cv;
    volgende_iv_punt(&cv, cv.Va, jc.V, 1 + static_cast<int>(std::ceil(std::fabs(jc.V) / 0.01 - 1e-9)));
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    // Off the solution, so that every flux carries a difference.
    for (int k = 0; k < cv.mesh.N; ++k) {
        cv.EFn[k] += 0.05 * std::sin(9.0 * cv.mesh.x[k]);
        cv.EFp[k] -= 0.04 * std::cos(7.0 * cv.mesh.x[k]);
        cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
        cv.v[k] = std::exp(-cv.EFp[k]) - cv.ap;
    }
    const int N = cv.mesh.N;
    const MeshData& m = cv.mesh;
    const int L = m.numberOfLayers;
    auto refresh = [&] {
        update_psivar(cv);
        totale_rdcbijdrage_multilevel(cv);
        totale_ifrdcbijdrage(cv);
    };
    refresh();
    for (const auto& fd : jc.defects) ASSERT_NE(cv.dc_interface.rho_if[fd.first], 0.0);
    const Phiuv_trimatrix T = solvertest::AssembledNewtonMatrix(cv);
    trimatrix Jpsi(N);
    std::vector<double> Vif(MAX_NUM_LAYERS);
    calculate_dc_jacobian_psi(cv, Jpsi, Vif);  // for the potential entries of the interface blocks
    row_of_3x3_matrices E(MAX_NUM_LAYERS);
    for (int i = 0; i + 1 < L; ++i) E[i][0][0] = Vif[i];
    AddInterfaceCarrierDerivatives3x3(cv, E);
    // The entry of row j, equation `row`, at variable `col` of node k.
    auto entry = [&](int j, int row, int k, int col) {
        if (k == j) return T.diagonal[j][row][col];
        if (k == j - 1) return T.lower[j][row][col];
        if (k == j + 1) return T.upper[j][row][col];
        for (int i = 0; i + 1 < L; ++i)
            if (j == m.lastPoint[i] && k == j + 2) return E[i][row][col];
        return 0.0;
    };

    auto residues = [&](std::vector<std::vector<double>>& F) {
        refresh();
        calculate_dc_residue_psi(cv, F[0]);
        calculate_dc_residue_u(cv, F[1]);
        calculate_dc_residue_v(cv, F[2]);
    };
    auto interfaceRow = [&](int j) {
        for (int i = 0; i + 1 < L; ++i)
            if (j == m.lastPoint[i]) return true;
        return false;
    };
    std::vector<double> folded(N), foldedTolerance(N);
    std::vector<std::vector<double>> Fp(3, std::vector<double>(N)), Fm(3, std::vector<double>(N));
    int compared = 0;
    for (int col = 0; col < 3; ++col) {
        for (int k = 0; k < N; ++k) {
            const double step = 1e-4;  // in kT of psi, EFn or EFp
            auto move = [&](double d) {
                if (col == 0) {
                    cv.psi[k] += d;
                } else if (col == 1) {
                    cv.EFn[k] += d;
                    cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
                } else {
                    cv.EFp[k] -= d;
                    cv.v[k] = std::exp(-cv.EFp[k]) - cv.ap;
                }
            };
            // The change of the variable itself (u and v change by (u + an) d to first order).
            auto size = [&](int node, int c) {
                return c == 0 ? 1.0 : (c == 1 ? cv.u[node] + cv.an : cv.v[node] + cv.ap);
            };
            const double w = size(k, col);
            const double saved[] = {cv.psi[k], cv.EFn[k], cv.u[k], cv.EFp[k], cv.v[k]};
            move(step);
            residues(Fp);
            cv.psi[k] = saved[0], cv.EFn[k] = saved[1], cv.u[k] = saved[2], cv.EFp[k] = saved[3], cv.v[k] = saved[4];
            move(-step);
            residues(Fm);
            cv.psi[k] = saved[0], cv.EFn[k] = saved[1], cv.u[k] = saved[2], cv.EFp[k] = saved[3], cv.v[k] = saved[4];
            for (int j = std::max(0, k - 2); j <= std::min(N - 1, k + 2); ++j) {
                for (int row = 0; row < 3; ++row) {
                    if (row == 0 && (j == 0 || j == N - 1)) continue;  // the fixed contact potential
                    const double expected = -(Fp[row][j] - Fm[row][j]) / (2.0 * step * w);
                    // Relative to the entries of the column in this row (the flux terms of one entry can
                    // nearly cancel), with a floor for the rounding of the residue over the step.
                    double column = 0.0, rowSize = 0.0;
                    for (int node = std::max(0, j - 1); node <= std::min(N - 1, j + 2); ++node)
                        for (int c = 0; c < 3; ++c) {
                            rowSize += std::fabs(entry(j, row, node, c)) * size(node, c);
                            if (c == col) column += std::fabs(entry(j, row, node, c));
                        }
                    const double floor = 1e-12 * rowSize / (step * w);
                    if (row == 0 && col == 0 && interfaceRow(j) && (k == j || k == j + 1)) {
                        folded[j] += expected;
                        foldedTolerance[j] = std::max(foldedTolerance[j], 1e-6 * column + floor);
                        continue;
                    }
                    EXPECT_NEAR(entry(j, row, k, col), expected, 1e-6 * column + floor)
                        << "row " << j << " eq " << row << " node " << k << " var " << col;
                    ++compared;
                }
            }
        }
    }
    // The interface Poisson row holds the potential derivatives of both interface nodes at its own
    // node: the row of the next node ties the two potentials together.
    for (int i = 0; i + 1 < L; ++i) {
        const int l = m.lastPoint[i];
        EXPECT_EQ(entry(l, 0, l + 1, 0), 0.0);
        EXPECT_NEAR(entry(l, 0, l, 0), folded[l], foldedTolerance[l]) << "interface row " << l;
    }
    refresh();
    EXPECT_GT(compared, 1000);
    // The lumped step's matrix is the carrier part of the same matrix, so the check above holds it.
    const uv_trimatrix T2 = solvertest::AssembledLumpedMatrix(cv);
    for (int k = 0; k < N; ++k)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) {
                EXPECT_EQ(T2.lower[k][r][c], T.lower[k][r + 1][c + 1]) << "node " << k;
                EXPECT_EQ(T2.diagonal[k][r][c], T.diagonal[k][r + 1][c + 1]) << "node " << k;
                EXPECT_EQ(T2.upper[k][r][c], T.upper[k][r + 1][c + 1]) << "node " << k;
            }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CoupledJacobian,
    ::testing::Values(JacobianCase{"R1LitAt0V5",
                                   {Silicon(1e-6, 0.0, 1e22), Silicon(1e-6, 1e23, 0.0)},
                                   ContactSpec{0, 0.0, 1e5},
                                   ContactSpec{0, 1e5, 0.0},
                                   1e26,
                                   0.5},
                      JacobianCase{"IsotypeSpikeDarkAtMinus0V05",
                                   {Affinity(Doped(50e-9, 1e24, 0.0), 4.35), Doped(200e-9, 1e23, 0.0)},
                                   {},
                                   {},
                                   0.0,
                                   -0.05},
                      JacobianCase{"R2At0V4", {LongDiodeLayer(0.0, 1e23), LongDiodeLayer(1e23, 0.0)}, {}, {}, 0.0, 0.4},
                      JacobianCase{"BenchCellLitAt0V5",
                                   {Hetero(2e-6, 1.15, 4.5, 0.0, 1e22), Hetero(50e-9, 2.4, 4.2, 1e23, 0.0),
                                    Hetero(50e-9, 3.3, 4.4, 1e24, 0.0)},
                                   {},
                                   {},
                                   1e27,
                                   0.5},
                      JacobianCase{"R1ChargedInterfaceLevelLitAt0V5",
                                   {Silicon(1e-6, 0.0, 1e22), Silicon(1e-6, 1e23, 0.0)},
                                   ContactSpec{0, 0.0, 1e5},
                                   ContactSpec{0, 1e5, 0.0},
                                   1e26,
                                   0.5,
                                   {{0, ChargedLevel(DEFTYPE_ACCEPTOR, 0.05)}}},
                      JacobianCase{"R1ChargedInterfaceLevelDarkAtMinus0V3",
                                   {Silicon(1e-6, 0.0, 1e22), Silicon(1e-6, 1e23, 0.0)},
                                   {},
                                   {},
                                   0.0,
                                   -0.3,
                                   {{0, ChargedLevel(DEFTYPE_DONOR, -0.1)}}},
                      JacobianCase{"BenchCellInterfaceBandsLitAt0V5",
                                   {Hetero(2e-6, 1.15, 4.5, 0.0, 1e22), Hetero(50e-9, 2.4, 4.2, 1e23, 0.0),
                                    Hetero(50e-9, 3.3, 4.4, 1e24, 0.0)},
                                   {},
                                   {},
                                   1e27,
                                   0.5,
                                   {{0, ChargedBand(DEFTYPE_ACCEPTOR, ENERGYDISTR_GAUSS, 0.1)},
                                    {0, ChargedLevel(DEFTYPE_DONOR, -0.2)},
                                    {1, ChargedBand(DEFTYPE_DONOR, ENERGYDISTR_UNIFORM, 0.0)}}}),
    [](const ::testing::TestParamInfo<JacobianCase>& i) { return std::string(i.param.name); });

// From the estimate of a 0.1 V step the pure Newton iteration runs away on this cell (its first
// potential updates overshoot); it fails within its limit and the state stays finite, and the voltage
// step then reaches 0.1 V by starting again with Gummel iterations. In 0.01 V steps the coupled
// iteration converges in a few steps, and the hybrid scheme copes with 0.05 V.
TEST(CoupledIteration, RunsAwayFromAFarEstimateAndFailsFinite) {
    Cell coupled(13);
    CalculationVariables& cv = *coupled.dev.cv;
    cv.calcParas->convParas.maxiter_psi = 60;
    volgende_schatting(&cv, 0.1, 0.1);
    EXPECT_EQ(dc_Gummel_iteration_all(cv), -1);
    for (int k = 0; k < cv.mesh.N; ++k) {
        ASSERT_TRUE(std::isfinite(cv.psi[k])) << k;
        ASSERT_TRUE(std::isfinite(cv.u[k])) << k;
        ASSERT_TRUE(std::isfinite(cv.v[k])) << k;
    }
    // The voltage step goes on from there: it is made again from its start with Gummel iterations
    // before the coupling.
    Cell stepped(13);
    stepped.dev.cv->calcParas->convParas.maxiter_psi = 60;
    volgende_iv_punt(stepped.dev.cv.get(), 0.0, 0.1, 2);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    Cell small(13);
    const long before = solverCounters.newtonSteps;
    volgende_iv_punt(small.dev.cv.get(), 0.0, 0.05, 6);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
    EXPECT_LE(solverCounters.newtonSteps - before, 5 * 8);  // five 0.01 V points, a confirming step each
    Cell hybrid(14);
    volgende_iv_punt(hybrid.dev.cv.get(), 0.0, 0.05, 2);
    EXPECT_EQ(CONVERGENTIEFALING, 0);
}

TEST(CoupledIteration, SolvedStateConvergesInStepZero) {
    Cell cell(11);
    ASSERT_TRUE(cell.SolveAt(0.3));
    CalculationVariables& cv = *cell.dev.cv;
    int steps = 0;
    EXPECT_EQ(fully_coupled_iteration(cv, &steps), 0);
    EXPECT_EQ(cv.iter_psi, 0);
    EXPECT_EQ(cv.iter_u, 0);
    EXPECT_EQ(cv.iter_v, 0);
    EXPECT_EQ(dc_Gummel_iteration_uv(cv, &steps), 0);
    EXPECT_EQ(cv.iter_u, 0);
    EXPECT_EQ(cv.iter_v, 0);
}

// A block system that cannot be solved fails at once and keeps the last finite iterate.
TEST(CoupledIteration, NonFiniteStepFailsAndKeepsTheState) {
    Cell cell(11);
    ASSERT_TRUE(cell.SolveAt(0.3));
    CalculationVariables& cv = *cell.dev.cv;
    const auto psi = cv.psi;
    const auto u = cv.u;
    cv.calcParas->Dn_x[cv.mesh.N / 3] = std::numeric_limits<double>::quiet_NaN();
    int steps = 0;
    EXPECT_EQ(fully_coupled_iteration(cv, &steps), -1);
    EXPECT_EQ(cv.iter_psi, -1);
    EXPECT_EQ(cv.iter_u, -1);
    EXPECT_EQ(cv.psi, psi);
    EXPECT_EQ(cv.u, u);
    EXPECT_EQ(dc_Gummel_iteration_uv(cv, &steps), -1);
    EXPECT_EQ(cv.iter_u, -1);
    EXPECT_EQ(cv.u, u);
}

struct LimitCase {
    const char* name;
    int mode;
    int result;
    int record;  // -1, or -2 for the limit + 1
};

class CoupledLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CoupledLimit, ActsByTheFailureMode) {
    const LimitCase c = GetParam();
    Cell cell(11);
    CalculationVariables& cv = *cell.dev.cv;
    volgende_schatting(&cv, 0.4, 0.4);
    cv.calcParas->convParas.maxiter_psi = 0;
    cv.calcParas->convParas.maxiter_n = 0;
    cv.calcParas->convParas.exceed_psi = c.mode;
    cv.calcParas->convParas.exceed_n = c.mode;
    int steps = 0;
    EXPECT_EQ(fully_coupled_iteration(cv, &steps), c.result);
    EXPECT_EQ(cv.iter_psi, c.record == -2 ? 1 : -1);
    volgende_schatting(&cv, 0.5, 0.1);
    EXPECT_EQ(dc_Gummel_iteration_uv(cv, &steps), c.result);
    EXPECT_EQ(cv.iter_u, c.record == -2 ? 1 : -1);
    EXPECT_EQ(cv.iter_v, cv.iter_u);
}

INSTANTIATE_TEST_SUITE_P(Table, CoupledLimit,
                         ::testing::Values(LimitCase{"FailWithMessage", 1, -1, -1},
                                           LimitCase{"FailSilently", 2, -1, -1},
                                           LimitCase{"AcceptWithMessage", 3, 0, -2},
                                           LimitCase{"AcceptSilently", 4, 0, -2},
                                           LimitCase{"UnknownModeFails", 5, -1, -1}),
                         [](const ::testing::TestParamInfo<LimitCase>& i) { return std::string(i.param.name); });

// The line search of a fully coupled step: from a solved state moved off by delta in all three
// variables, the step -4 delta overshoots the solution, which lies at length 0.25. The search
// shortens the three changes by one length near 0.25 (so close to the solution the merit is
// nearly quadratic along the step), scales the three records alike and leaves the state as at entry.
TEST(CoupledLineSearch, ShortensTheThreeChangesTogether) {
    Cell cell(11, 1e26, 1);
    ASSERT_TRUE(cell.SolveAt(0.3));
    CalculationVariables& cv = *cell.dev.cv;
    const int N = cv.mesh.N;
    std::vector<double> dpsi(N, 0.0), dEFn(N, 0.0), dEFp(N, 0.0);
    for (int k = 1; k + 1 < N; ++k) {
        const double x = cv.mesh.x[k];
        const double delta[3] = {0.01 * std::sin(5.0 * x), 0.01 * std::cos(3.0 * x), -0.01 * std::sin(4.0 * x)};
        cv.psi[k] += delta[0];
        cv.EFn[k] += delta[1];
        cv.EFp[k] += delta[2];
        cv.u[k] = std::exp(cv.EFn[k]) - cv.an;
        cv.v[k] = std::exp(-cv.EFp[k]) - cv.ap;
        dpsi[k] = -4.0 * delta[0];
        dEFn[k] = -4.0 * delta[1];
        dEFp[k] = -4.0 * delta[2];
    }
    update_psivar(cv);
    totale_rdcbijdrage_multilevel(cv);
    totale_ifrdcbijdrage(cv);
    const auto psi = cv.psi, EFn = cv.EFn, EFp = cv.EFp, u = cv.u, v = cv.v, exp_psi = cv.exp_psi;
    const auto rec = cv.dc_total.rec;
    const std::vector<double> a = dpsi, b = dEFn, c = dEFp;
    cv.max_dpsi = cv.max_dEFn = cv.max_dEFp = 0.04;
    int steps = 0;
    const double lambda = BacktrackingCoupledStep(dpsi.data(), dEFn.data(), dEFp.data(), cv, &steps);
    EXPECT_NEAR(lambda, 0.25, 0.02);
    EXPECT_GE(steps, 2);
    for (int k = 0; k < N; ++k) {
        EXPECT_EQ(dpsi[k], a[k] * lambda) << k;
        EXPECT_EQ(dEFn[k], b[k] * lambda) << k;
        EXPECT_EQ(dEFp[k], c[k] * lambda) << k;
    }
    EXPECT_DOUBLE_EQ(cv.max_dpsi, 0.04 * lambda);
    EXPECT_DOUBLE_EQ(cv.max_dEFn, 0.04 * lambda);
    EXPECT_DOUBLE_EQ(cv.max_dEFp, 0.04 * lambda);
    EXPECT_EQ(cv.psi, psi);
    EXPECT_EQ(cv.exp_psi, exp_psi);
    EXPECT_EQ(cv.EFn, EFn);
    EXPECT_EQ(cv.EFp, EFp);
    EXPECT_EQ(cv.u, u);
    EXPECT_EQ(cv.v, v);
    EXPECT_EQ(cv.dc_total.rec, rec);
}

}  // namespace

namespace {

class AdaptiveMeshDiode : public ::testing::TestWithParam<int> {};

// R1 (p 1 um NA 1e16 cm^-3 / n 1 um ND 1e17, K 1e-10 cm3/s, selective contacts) on the adaptive
// mesh, the default: every scheme meets the diode law J = q K ni^2 W (e^(V/kT) - 1) within 2%, and
// the refinement has nothing left to change on the final state.
TEST_P(AdaptiveMeshDiode, MeetsTheDiodeLaw) {
    LayerSpec p = Silicon(1e-6, 0.0, 1e22), n = Silicon(1e-6, 1e23, 0.0);
    Device dev{FlatBandInput({p, n}, 300.0, ContactSpec{0, 0.0, 1e5}, ContactSpec{0, 1e5, 0.0})};
    dev.input->convParas.couplingscheme = GetParam();
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    ASSERT_EQ(cv.calcParas->convParas.recalculate_mesh, 1);
    const int initialNodes = cv.mesh.N;  // the mesh as built (the equilibrium refines it already)
    equilibrium(cv);
    cv.gp = dev.gen.get();
    volgende_iv_punt(&cv, 0.0, 0.5, 51);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    extraheer_stroom(&cv, -2);
    EXPECT_NEAR(std::fabs(cv.J_median) / 3.74667e-2, 1.0, 0.02);
    EXPECT_GT(cv.mesh.N, initialNodes);  // the junction has been refined
    EXPECT_EQ(RecalculateIntervals(cv), 0);
}

INSTANTIATE_TEST_SUITE_P(Schemes, AdaptiveMeshDiode, ::testing::Values(11, 12, 13, 14),
                         [](const ::testing::TestParamInfo<int>& i) { return "Scheme" + std::to_string(i.param); });

}  // namespace

namespace {

// The hard case: a slow intrinsic layer (mobilities 0.01 cm2/Vs) between two thin doped layers,
// with midgap recombination everywhere and strong uniform light. The photocarrier space charge
// screens the field of the i layer, so the Gummel scheme contracts slowly while the coupled
// Newton schemes converge in a few steps. All schemes must agree.
// p+ 0.1 um (NA 1e18 cm^-3) / i 1 um (ND 1e13) / n+ 0.1 um (ND 1e18); in every layer a neutral
// midgap level, sigma 1e-15 cm2 and Nt 1e14 cm^-3 (tau 1 us); default (flat-band) contacts; uniform
// G 1e22 cm^-3 s^-1; fixed mesh, terminations 1e-8 kT. Solved lit at 0 V by the Gummel scheme.
std::unique_ptr<InputParameters> HardInput() {
    // Flat-band contacts with the program's default recombination velocities.
    auto input = FlatBandInput(
        {Silicon(0.1e-6, 0.0, 1e24, 1e-6), Silicon(1e-6, 1e19, 0.0, 1e-6), Silicon(0.1e-6, 1e24, 0.0, 1e-6)}, 300.0,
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
    return input;
}

struct HardCell {
    explicit HardCell(int scheme) {
        dev = std::make_unique<Device>(HardInput());
        EXPECT_EQ(dev->Build(), 0);
        CalculationVariables& cv = *dev->cv;
        equilibrium(cv);
        EXPECT_GE(cv.iter_all, 0);
        UniformGeneration(*dev, 1e28);
        EXPECT_EQ(onder_belichting(&cv), 0);
        EXPECT_EQ(CONVERGENTIEFALING, 0);
        cv.calcParas->convParas.couplingscheme = scheme;
    }
    double J() {
        extraheer_stroom(dev->cv.get(), -2);
        return dev->cv->J_median;
    }
    std::unique_ptr<Device> dev;
};

TEST(HardCase, CoupledSchemesAgreeWithGummelAndTheModel) {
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
        long newtonSteps = 0;
        for (HardCell* c : {&coupled, &hybrid}) {
            const long before = solverCounters.newtonSteps;
            volgende_iv_punt(c->dev->cv.get(), c->dev->cv->Va, V, 1);
            ASSERT_EQ(CONVERGENTIEFALING, 0);
            if (c == &coupled) newtonSteps = solverCounters.newtonSteps - before;
        }
        EXPECT_LE(newtonSteps, 8);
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

// The solution a cell ends at: the current and the three variables at every node.
struct Answer {
    bool solved = false;
    double J = 0.0;
    std::vector<double> psi, EFn, EFp;
};

Answer AnswerOf(CalculationVariables& cv) {
    Answer a;
    extraheer_stroom(&cv, -2);
    a.solved = true;
    a.J = cv.J_median;
    a.psi.assign(cv.psi.begin(), cv.psi.begin() + cv.mesh.N);
    a.EFn.assign(cv.EFn.begin(), cv.EFn.begin() + cv.mesh.N);
    a.EFp.assign(cv.EFp.begin(), cv.EFp.begin() + cv.mesh.N);
    return a;
}

void ExpectSameAnswer(const Answer& b, const Answer& a) {
    ASSERT_TRUE(a.solved);
    ASSERT_TRUE(b.solved);
    EXPECT_NEAR(b.J / a.J, 1.0, 1e-6);
    ASSERT_EQ(b.psi.size(), a.psi.size());
    for (size_t k = 0; k < a.psi.size(); ++k) {
        EXPECT_NEAR(b.psi[k], a.psi[k], 1e-6) << "node " << k;
        EXPECT_NEAR(b.EFn[k], a.EFn[k], 1e-6) << "node " << k;
        EXPECT_NEAR(b.EFp[k], a.EFp[k], 1e-6) << "node " << k;
    }
}

enum class OnOffCell { R1, R2, H };

struct OnOffCase {
    const char* name;
    OnOffCell cell;
    int scheme;
};

void PrintTo(const OnOffCase& c, std::ostream* os) { *os << c.name; }

// The cell solved by the scheme, with the line search on or off, on a fixed mesh to 1e-8 kT:
// R1 (selective contacts) lit by G 1e26 m^-3 s^-1 at 0.4 V and R2 (the long diode, new-style
// offsets) dark at 0.4 V, both in 0.01 V steps; H lit at 0 V, then to 0.1 V in 0.05 V steps.
Answer SolveWithLineSearch(const OnOffCase& c, int backtracking) {
    if (c.cell == OnOffCell::H) {
        HardCell h(c.scheme);
        CalculationVariables& cv = *h.dev->cv;
        cv.calcParas->convParas.usebacktracking = backtracking;
        for (int step = 1; step <= 2; ++step) {
            volgende_iv_punt(&cv, cv.Va, 0.05 * step, 1);
            if (CONVERGENTIEFALING != 0) return {};
        }
        return AnswerOf(cv);
    }
    const bool r1 = c.cell == OnOffCell::R1;
    std::unique_ptr<InputParameters> input =
        r1 ? FlatBandInput({Silicon(1e-6, 0.0, 1e22), Silicon(1e-6, 1e23, 0.0)}, 300.0, ContactSpec{0, 0.0, 1e5},
                           ContactSpec{0, 1e5, 0.0})
           : FlatBandInput({LongDiodeLayer(0.0, 1e23), LongDiodeLayer(1e23, 0.0)}, 300.0);
    TightOnFixedMesh(input->convParas, c.scheme, backtracking);
    if (!r1) input->convParas.uv_style = UV_NEW_STYLE;
    Device dev{std::move(input)};
    if (dev.Build() != 0) return {};
    CalculationVariables& cv = *dev.cv;
    equilibrium(cv);
    if (cv.iter_all < 0) return {};
    UniformGeneration(dev, r1 ? 1e26 : 0.0);
    volgende_iv_punt(&cv, 0.0, 0.4, 41);
    if (CONVERGENTIEFALING != 0) return {};
    return AnswerOf(cv);
}

class LineSearchOnOrOff : public ::testing::TestWithParam<OnOffCase> {};

// The line search changes the path to a solution, never the solution: every scheme ends at the
// same current, potential and quasi-Fermi levels with the search on as with it off.
TEST_P(LineSearchOnOrOff, SameAnswer) {
    const Answer off = SolveWithLineSearch(GetParam(), 0);
    const Answer on = SolveWithLineSearch(GetParam(), 1);
    ExpectSameAnswer(on, off);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, LineSearchOnOrOff,
    ::testing::Values(OnOffCase{"R1Gummel", OnOffCell::R1, 11}, OnOffCase{"R1Lumped", OnOffCell::R1, 12},
                      OnOffCase{"R1Coupled", OnOffCell::R1, 13}, OnOffCase{"R1Hybrid", OnOffCell::R1, 14},
                      OnOffCase{"R2Gummel", OnOffCell::R2, 11}, OnOffCase{"R2Lumped", OnOffCell::R2, 12},
                      OnOffCase{"R2Coupled", OnOffCell::R2, 13}, OnOffCase{"R2Hybrid", OnOffCell::R2, 14},
                      OnOffCase{"HGummel", OnOffCell::H, 11}, OnOffCase{"HLumped", OnOffCell::H, 12},
                      OnOffCase{"HCoupled", OnOffCell::H, 13}, OnOffCase{"HHybrid", OnOffCell::H, 14}),
    [](const ::testing::TestParamInfo<OnOffCase>& i) { return std::string(i.param.name); });

// The hard case from the dark state straight to full light at 0 V. The Gummel scheme gets there
// and its answer does not depend on the path: stepped to 0.05 V and back it ends at the same
// state. A pure Newton step from the dark state may run away: the fully coupled scheme then fails
// (-1) with every node value finite, or it converges to the same answer.
TEST(HardCase, FromTheDarkStraightToFullLight) {
    HardCell gummel(11);  // lit straight from the dark state by the Gummel scheme
    CalculationVariables& g = *gummel.dev->cv;
    const Answer straight = AnswerOf(g);
    EXPECT_NEAR(straight.J / -97.35, 1.0, 0.01);
    volgende_iv_punt(&g, 0.0, 0.05, 2);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    volgende_iv_punt(&g, 0.05, 0.0, 2);
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    ExpectSameAnswer(AnswerOf(g), straight);

    // The same cell, built and solved in the dark, then lit at once under the coupled scheme.
    auto input = HardInput();
    input->convParas.couplingscheme = 13;
    input->convParas.maxiter_psi = 200;
    Device dev{std::move(input)};
    ASSERT_EQ(dev.Build(), 0);
    CalculationVariables& cv = *dev.cv;
    equilibrium(cv);
    ASSERT_GE(cv.iter_all, 0);
    UniformGeneration(dev, 1e28);
    const int r = dc_Gummel_iteration_all(cv);
    if (r == 0 && cv.iter_all >= 0) {
        ExpectSameAnswer(AnswerOf(cv), straight);
    } else {
        EXPECT_EQ(r, -1);
        for (int k = 0; k < cv.mesh.N; ++k) {
            ASSERT_TRUE(std::isfinite(cv.psi[k])) << k;
            ASSERT_TRUE(std::isfinite(cv.u[k])) << k;
            ASSERT_TRUE(std::isfinite(cv.v[k])) << k;
            ASSERT_TRUE(std::isfinite(cv.EFn[k])) << k;
            ASSERT_TRUE(std::isfinite(cv.EFp[k])) << k;
        }
    }
}

}  // namespace

namespace {

// The heterojunction of the sweep bench (absorber 2 um, buffer 50 nm, window 50 nm, band offsets)
// in the dark, on a mesh even within each layer with 3/5, 1/5 and 1/5 of the nodes, solved in
// equilibrium by the scheme given on that fixed mesh, with the line search on or off.
struct BenchHeterojunction {
    BenchHeterojunction(int scheme, int N, double termination, int backtracking = 0) {
        ConvergenceParameters& s = dev.input->convParas;
        s.couplingscheme = scheme;
        s.recalculate_mesh = 0;
        s.termination_psi = s.termination_Fn = s.termination_Fp = termination;
        s.usebacktracking = backtracking;
        built = dev.Build() == 0;
        if (!built) return;
        CalculationVariables& cv = *dev.cv;
        MeshData& m = cv.mesh;
        const int counts[3] = {N - 2 * (N / 5), N / 5, N / 5};
        int next = 0;
        double start = 0.0;
        for (int l = 0; l < 3; ++l) {
            m.firstPoint[l] = next;
            m.lastPoint[l] = next + counts[l] - 1;
            m.pointsInLayer[l] = counts[l];
            for (int j = 0; j < counts[l]; ++j) m.x_m[next + j] = start + layers[l].d * j / (counts[l] - 1);
            start += layers[l].d;
            next += counts[l];
        }
        m.N = next;
        for (int k = 0; k < m.N; ++k) {
            m.x[k] = m.x_m[k] / schaal.length;
            m.x_um[k] = 1e6 * m.x_m[k];
            if (k > 0) m.h[k - 1] = m.x[k] - m.x[k - 1];
        }
        m.x[0] = m.x_m[0] = m.x_um[0] = 0.0;
        cv.initialMesh = m;
        built = Full_x_Dependence(cv) == 0;
        if (!built) return;
        CreateCalculationVariables(&cv, dev.gen.get(), dev.calc.get(), 0, 1);
        cv.gp = dev.gen.get();
        equilibrium(cv);
    }
    static LayerSpec Layer(double d, double Eg, double chi, double Nd, double Na) {
        LayerSpec s = Hetero(d, Eg, chi, Nd, Na);
        s.eps = 10.0;
        s.Nc = 2.2e24;
        s.Nv = 1.8e25;
        s.mu_n = 0.01;
        s.mu_p = 0.0025;
        return s;
    }
    std::vector<LayerSpec> layers = {Layer(2e-6, 1.15, 4.5, 0.0, 1e22), Layer(50e-9, 2.4, 4.2, 1e23, 0.0),
                                     Layer(50e-9, 3.3, 4.4, 1e24, 0.0)};
    Device dev{FlatBandInput(layers, 300.0, ContactSpec{4.6, 1e5, 1e5}, ContactSpec{4.6, 1e5, 1e5})};
    bool built = false;
};

}  // namespace

// The bench heterojunction on an even 300-node mesh, dark, in 0.01 V steps under the fully coupled
// scheme. Where the potential at the absorber/buffer interface rises by about 1 kT in a step, a
// linear carrier update nearly empties the electron variable there and the variable-by-variable
// clamping let the iteration run away from 0.4 V on; the whole sweep to 0.6 V must converge and end
// at the Gummel scheme's answer. So must it with the line search on: there the equilibrium
// potential's clamped steps go uphill on the merit and carrier steps shortened apart from the
// potential left the coupled direction (it stopped at 0.38 V on the sweep bench's mesh).
TEST(CoupledIteration, CarriesTheBenchHeterojunctionAlongTheSweep) {
    auto solve = [&](int scheme, int backtracking, double& J, std::vector<double>& psi) {
        BenchHeterojunction cell(scheme, 300, 1e-8, backtracking);
        if (!cell.built) return false;
        CalculationVariables& cv = *cell.dev.cv;
        volgende_iv_punt(&cv, 0.0, 0.6, 61);
        if (CONVERGENTIEFALING != 0) return false;
        extraheer_stroom(&cv, -2);
        J = cv.J_median;
        psi.assign(cv.psi.begin(), cv.psi.begin() + cv.mesh.N);
        return true;
    };
    double J11 = 0.0;
    std::vector<double> psi11;
    ASSERT_TRUE(solve(11, 0, J11, psi11));
    for (int backtracking : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "line search " << backtracking);
        double J13 = 0.0;
        std::vector<double> psi13;
        ASSERT_TRUE(solve(13, backtracking, J13, psi13));
        EXPECT_NEAR(J13, J11, 1e-6 * std::fabs(J11));
        ASSERT_EQ(psi13.size(), psi11.size());
        for (size_t k = 0; k < psi11.size(); ++k) EXPECT_NEAR(psi13[k], psi11[k], 1e-6) << k;
    }
}

namespace {

struct StepCase {
    const char* name;
    int estimate;  // variant of the next-voltage estimate
    int N;
    double from, to;  // V
    double meanSteps, maxSteps;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class NewtonStepsPerPoint : public ::testing::TestWithParam<StepCase> {};

// A dark sweep in 0.01 V steps on a fixed mesh at the default tolerances: each point costs a few
// Newton steps. The Newton step is taken as it stands when it keeps at least half of each carrier
// variable; near the solution that converges quadratically (largest updates about 0.3, 0.04 and
// 1e-3 kT from the estimate that leaves the holes' level in place; the default estimate ramps it
// too, which costs the 1000-node mesh about one step more). A second coupled iteration then
// converges at its first step.
TEST_P(NewtonStepsPerPoint, StaysWithinTheBound) {
    const StepCase c = GetParam();
    struct Restore {
        int saved = versieschatting;
        ~Restore() { versieschatting = saved; }
    } restore;
    versieschatting = c.estimate;
    BenchHeterojunction cell(13, c.N, 1e-3);
    ASSERT_TRUE(cell.built);
    CalculationVariables& cv = *cell.dev.cv;
    volgende_iv_punt(&cv, 0.0, c.from, 1 + static_cast<int>(std::lround(c.from / 0.01)));
    ASSERT_EQ(CONVERGENTIEFALING, 0);
    const int points = static_cast<int>(std::lround((c.to - c.from) / 0.01));
    int total = 0, most = 0;
    for (int i = 1; i <= points; ++i) {
        const double V = c.from + 0.01 * i;
        const long before = solverCounters.newtonSteps;
        volgende_iv_punt(&cv, cv.Va, V, 2);
        ASSERT_EQ(CONVERGENTIEFALING, 0) << V;
        // The second coupled iteration converges at its first step.
        ASSERT_EQ(cv.iter_all, 2) << V;
        ASSERT_EQ(cv.iter_psi, 0) << V;
        const int steps = static_cast<int>(solverCounters.newtonSteps - before);
        total += steps;
        most = std::max(most, steps);
    }
    EXPECT_LE(static_cast<double>(total) / points, c.meanSteps);
    EXPECT_LE(most, c.maxSteps);
}

INSTANTIATE_TEST_SUITE_P(BenchHeterojunction, NewtonStepsPerPoint,
                         ::testing::Values(StepCase{"DefaultEstimate1000Nodes", 0, 1000, 0.1, 0.3, 6.0, 6.0},
                                           StepCase{"HoleLevelKept100Nodes", 20, 100, 0.0, 0.6, 4.5, 5.0},
                                           StepCase{"HoleLevelKept300Nodes", 20, 300, 0.0, 0.6, 4.5, 5.0}),
                         [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

}  // namespace

// The long diode R2 (and its mirror, layers reversed, swept to negative voltages) under the fully
// coupled scheme in 0.01 V sub-steps from equilibrium: three Newton steps per point reach the default
// tolerances (largest updates about 0.2, 0.04 and 2e-4 kT), and a second coupled iteration
// converges at its first step. From the default estimate of one 0.05 V step the iteration runs
// away on this 40 um cell and fails with a finite state.
TEST(CoupledIteration, LongDiodeTakesThreeUpdatesPerHundredthVolt) {
    for (int mirror : {0, 1}) {
        SCOPED_TRACE(mirror ? "mirror" : "R2");
        const std::vector<LayerSpec> layers =
            mirror ? std::vector<LayerSpec>{LongDiodeLayer(1e23, 0.0), LongDiodeLayer(0.0, 1e23)}
                   : std::vector<LayerSpec>{LongDiodeLayer(0.0, 1e23), LongDiodeLayer(1e23, 0.0)};
        const double sign = mirror ? -1.0 : 1.0;
        auto build = [&](Device& dev) {
            ConvergenceParameters& s = dev.input->convParas;
            s.couplingscheme = 13;
            s.recalculate_mesh = 0;
            s.maxiter_psi = 60;
            ASSERT_EQ(dev.Build(), 0);
            equilibrium(*dev.cv);
            ASSERT_GE(dev.cv->iter_all, 0);
        };
        Device dev{FlatBandInput(layers, 300.0)};
        build(dev);
        CalculationVariables& cv = *dev.cv;
        int total = 0, most = 0;
        const int points = 60;
        for (int i = 1; i <= points; ++i) {
            const long before = solverCounters.newtonSteps;
            volgende_iv_punt(&cv, cv.Va, sign * 0.01 * i, 2);
            ASSERT_EQ(CONVERGENTIEFALING, 0) << i;
            const int steps = static_cast<int>(solverCounters.newtonSteps - before);
            total += steps;
            most = std::max(most, steps);
        }
        EXPECT_LE(static_cast<double>(total) / points, 4.2);
        EXPECT_LE(most, 5);

        // From the far estimate the step factor collapses after the first update and stays tiny: the
        // coupled iteration fails long before its limit (the default, 1000 steps), with the failed
        // records.
        Device far{FlatBandInput(layers, 300.0)};
        build(far);
        far.cv->calcParas->convParas.maxiter_psi = 1000;
        const long before = solverCounters.newtonSteps;
        volgende_schatting(far.cv.get(), sign * 0.05, sign * 0.05);
        EXPECT_EQ(dc_Gummel_iteration_all(*far.cv), -1);
        EXPECT_EQ(far.cv->iter_psi, -1);
        EXPECT_EQ(far.cv->iter_u, -1);
        EXPECT_EQ(far.cv->iter_v, -1);
        EXPECT_LE(solverCounters.newtonSteps - before, 220);
        for (int k = 0; k < far.cv->mesh.N; ++k) {
            ASSERT_TRUE(std::isfinite(far.cv->psi[k])) << k;
            ASSERT_TRUE(std::isfinite(far.cv->u[k])) << k;
            ASSERT_TRUE(std::isfinite(far.cv->v[k])) << k;
        }
    }
}
