// The discretised continuity equations: zero residue in equilibrium, Jacobians against central
// differences of the residues.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "characteristics/equilibrium.h"
#include "physics/bernoulli.h"
#include "physics/bulk_terms.h"
#include "solver/carrier_difference.h"
#include "solver/clamping.h"
#include "solver/continuity.h"
#include "solver/cross_derivatives.h"
#include "solver/poisson.h"
#include "solver/term_updates.h"
#include "solver/tridiagonal.h"
#include "tests/support/device_fixture.h"

using namespace devicetest;

namespace {

LayerSpec Material(double d, double Nd, double Na, double K) {
    LayerSpec s;
    s.d = d;
    s.Nd = Nd;
    s.Na = Na;
    s.K = K;
    s.Cn = 1e-43;
    s.Cp = 2e-43;
    return s;
}

LayerSpec Hetero(double d, double Eg, double chi, double Nd, double Na, double K) {
    LayerSpec s = Material(d, Nd, Na, K);
    s.Cn = s.Cp = 0.0;
    s.Eg = Eg;
    s.chi = chi;
    return s;
}

// The cells: three silicon layers with Auger terms; the radiative diode with selective contacts;
// the long diode; the window/buffer/absorber cell of the sweep bench (two heterointerfaces).
struct CellCase {
    const char* name;
    std::vector<LayerSpec> layers;
    ContactSpec left, right;
};

std::ostream& operator<<(std::ostream& os, const CellCase& c) { return os << c.name; }

CellCase LongDiode() {
    LayerSpec p = Material(20e-6, 0.0, 1e23, 1e-15), n = Material(20e-6, 1e23, 0.0, 1e-15);
    p.Cn = p.Cp = n.Cn = n.Cp = 0.0;
    p.mu_n = p.mu_p = n.mu_n = n.mu_p = 0.01;
    return {"LongDiode", {p, n}, {}, {}};
}

const CellCase kCells[] = {
    {"ThreeLayers",
     {Material(0.5e-6, 0.0, 1e22, 1e-16), Material(0.3e-6, 3e22, 0.0, 2e-16), Material(1e-6, 1e23, 0.0, 1e-16)},
     ContactSpec{0, 1e3, 1e4},
     ContactSpec{0, 1e5, 1e2}},
    {"SelectiveContacts",
     {Hetero(1e-6, 1.12, 4.05, 0.0, 1e22, 1e-16), Hetero(1e-6, 1.12, 4.05, 1e23, 0.0, 1e-16)},
     ContactSpec{0, 0.0, 1e5},
     ContactSpec{0, 1e5, 0.0}},
    LongDiode(),
    {"BenchCell",
     {Hetero(50e-9, 3.3, 4.4, 1e24, 0.0, 1e-16), Hetero(50e-9, 2.4, 4.2, 1e23, 0.0, 1e-16),
      Hetero(2e-6, 1.15, 4.5, 0.0, 1e22, 1e-16)},
     {},
     {}},
};

class Continuity : public ::testing::TestWithParam<CellCase> {
protected:
    void SetUp() override {
        const CellCase& c = GetParam();
        dev = std::make_unique<Device>(FlatBandInput(c.layers, 300.0, c.left, c.right));
        ASSERT_EQ(dev->Build(), 0);
        equilibrium(*dev->cv);
        ASSERT_GE(dev->cv->iter_all, 0);
    }
    std::vector<double> Residue(int kind) {
        CalculationVariables& cv = *dev->cv;
        UpdateAllRecombination(cv, kind);
        std::vector<double> F(cv.mesh.N);
        if (kind == KIND_ELECTRONS)
            calculate_dc_residue_u(cv, F);
        else
            calculate_dc_residue_v(cv, F);
        return F;
    }
    // Moves the carrier variable of node k to w, keeping its quasi-Fermi level in step.
    void SetCarrier(int kind, int k, double w) {
        CalculationVariables& cv = *dev->cv;
        if (kind == KIND_ELECTRONS) {
            cv.u[k] = w;
            cv.EFn[k] = std::log(w + cv.an);
        } else {
            cv.v[k] = w;
            cv.EFp[k] = -std::log(w + cv.ap);
        }
    }
    // Away from equilibrium: both quasi-Fermi levels bent smoothly along the cell.
    void BendBothLevels() {
        CalculationVariables& cv = *dev->cv;
        for (int k = 0; k < cv.mesh.N; ++k) {
            SetCarrier(KIND_ELECTRONS, k, std::exp(0.3 * std::sin(3.0 * cv.mesh.x[k])) - cv.an);
            SetCarrier(KIND_HOLES, k, std::exp(-0.2 * std::cos(2.0 * cv.mesh.x[k])) - cv.ap);
        }
    }
    std::unique_ptr<Device> dev;
};

TEST_P(Continuity, EquilibriumGivesZeroResidues) {
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        const std::vector<double> F = Residue(kind);
        for (int k = 0; k < dev->cv->mesh.N; ++k) EXPECT_EQ(F[k], 0.0) << kind << " " << k;
    }
}

TEST_P(Continuity, JacobiansAreMinusTheDerivativesOfTheResidues) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    BendBothLevels();
    for (int halfBoxes : {1, 0})
        for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
            SCOPED_TRACE(kind);
            SCOPED_TRACE(halfBoxes);
            dev->calc->convParas.useinterfacecharge = halfBoxes;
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

// The one-pass evaluation of the coupled step: the same rows as the separate calls, the
// coefficients it hands on as the node-by-node routines form them, and the exact sign change of a
// carrier difference with the order of its nodes, on which the one difference per interval relies.
TEST_P(Continuity, OnePassGivesTheSeparateResults) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    BendBothLevels();
    UpdateAllRecombination(cv, 2);
    auto rows = std::make_unique<ContinuityRows>();
    auto expected = std::make_unique<ContinuityRows>();
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        SCOPED_TRACE(kind);
        const bool electrons = kind == KIND_ELECTRONS;
        trimatrix J(N), Jone(N);
        std::vector<double> F(N), Fone(N), weights(N);
        if (electrons) {
            calculate_dc_jacobian_u(cv, J);
            calculate_dc_residue_u(cv, F);
            calculate_dc_system_u(cv, Jone, Fone, *rows);
        } else {
            calculate_dc_jacobian_v(cv, J);
            calculate_dc_residue_v(cv, F);
            calculate_dc_system_v(cv, Jone, Fone, *rows);
        }
        ContinuityRowsOf(cv, kind, *expected);
        ContinuityRowWeights(cv, kind, weights.data());
        for (int k = 0; k < N; ++k) {
            EXPECT_EQ(Fone[k], F[k]) << "node " << k;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(Jone[k][c], J[k][c]) << "node " << k << " column " << c;
            EXPECT_EQ(weights[k], ContinuityRowWeight(cv, kind, k)) << "node " << k;
            EXPECT_EQ(rows->weight[k], weights[k]) << "node " << k;
            EXPECT_EQ(rows->lower[k], expected->lower[k]) << "node " << k;
            EXPECT_EQ(rows->upper[k], expected->upper[k]) << "node " << k;
            if (k > 0) {
                const double forward = electrons ? u_difference(&cv, k - 1, k) : v_difference(&cv, k - 1, k);
                const double backward = electrons ? u_difference(&cv, k, k - 1) : v_difference(&cv, k, k - 1);
                EXPECT_EQ(backward, -forward) << "interval " << k;
            }
        }
    }
}

// The residue with the Jacobian in one pass (four interior nodes at a time) gives every residue and
// Jacobian entry of the separate calls to the bit (a +0 and a -0 count as different), with a
// generation and intraband tunnel currents in the rows.
TEST_P(Continuity, ResidueWithJacobianIsTheSeparateResultsToTheBit) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    BendBothLevels();
    UpdateAllRecombination(cv, 2);
    if (cv.gp == nullptr) cv.gp = dev->gen.get();
    for (int k = 0; k < N; ++k) {
        cv.gp->G[k] = 0.5 * std::fabs(cv.dc_total.rec[k]) * (1.0 + std::sin(0.7 * k));
        if (k + 1 < N) {
            cv.Jn_tunnel[k] = 1e-3 * std::sin(1.3 * k);
            cv.Jp_tunnel[k] = 1e-3 * std::cos(0.9 * k);
        }
    }
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        SCOPED_TRACE(kind);
        trimatrix J(N), Jone(N);
        std::vector<double> F(N), Fone(N);
        if (kind == KIND_ELECTRONS) {
            calculate_dc_jacobian_u(cv, J);
            calculate_dc_residue_u(cv, F);
            calculate_dc_jacobian_and_residue_u(cv, Jone, Fone);
        } else {
            calculate_dc_jacobian_v(cv, J);
            calculate_dc_residue_v(cv, F);
            calculate_dc_jacobian_and_residue_v(cv, Jone, Fone);
        }
        for (int k = 0; k < N; ++k) {
            EXPECT_EQ(bits(Fone[k]), bits(F[k])) << "node " << k;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(bits(Jone[k][c]), bits(J[k][c])) << "node " << k << " column " << c;
        }
    }
}

// The one-pass assembly writes every entry of every row and of the residue, and the solve every
// entry of the update: a run's work is kept from the run before and not cleared, so work that held
// NaN everywhere gives the same rows and update to the bit as cleared work, with the tunnelling
// elements added on the bands.
TEST_P(Continuity, AssemblyWritesEveryEntryOfItsRows) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    BendBothLevels();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int kind : {KIND_ELECTRONS, KIND_HOLES}) {
        SCOPED_TRACE(kind);
        UpdateAllRecombination(cv, kind);
        trimatrix J(N), kept(N);
        for (int k = 0; k < N; ++k) kept[k] = {nan, nan, nan};
        std::vector<double> F(N), Fkept(N, nan);
        const int carrier = kind == KIND_ELECTRONS ? CARRIER_ELECTRONS : CARRIER_HOLES;
        UpdateAllTunneling(cv, carrier, J, nullptr, &F);
        UpdateAllRecombination(cv, kind);
        UpdateAllTunneling(cv, carrier, kept, nullptr, &Fkept);
        for (int k = 0; k < N; ++k) {
            EXPECT_EQ(bits(Fkept[k]), bits(F[k])) << "node " << k;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(bits(kept[k][c]), bits(J[k][c])) << "node " << k << " column " << c;
        }
        std::vector<double> D(N), Dkept(N, nan);
        ASSERT_EQ(calculate_dc_delta_u_or_v(cv, J, F, D), calculate_dc_delta_u_or_v(cv, kept, Fkept, Dkept));
        for (int k = 0; k < N; ++k) EXPECT_EQ(bits(Dkept[k]), bits(D[k])) << "node " << k;
    }
}

// Both carriers in one call: every residue, Jacobian entry and handed-on coefficient is the one the
// single-carrier call forms, to the bit (a +0 and a -0 count as different), with and without the
// half-box terms of the boundary rows.
TEST_P(Continuity, BothCarriersAtOnceGiveTheOneCarrierResultsToTheBit) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    for (int k = 0; k < N; ++k) {
        SetCarrier(KIND_ELECTRONS, k, std::exp(0.4 * std::sin(5.0 * cv.mesh.x[k] + 1.0)) - cv.an);
        SetCarrier(KIND_HOLES, k, std::exp(-0.3 * std::cos(4.0 * cv.mesh.x[k])) - cv.ap);
    }
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int halfBoxes : {1, 0}) {
        SCOPED_TRACE(halfBoxes);
        cv.calcParas->convParas.useinterfacecharge = halfBoxes;
        UpdateAllRecombination(cv, 2);
        auto rowsN = std::make_unique<ContinuityRows>(), rowsP = std::make_unique<ContinuityRows>();
        auto oneN = std::make_unique<ContinuityRows>(), oneP = std::make_unique<ContinuityRows>();
        trimatrix Jn(N), Jp(N), JnOne(N), JpOne(N);
        std::vector<double> Fn(N, 7.0), Fp(N, 7.0), FnOne(N), FpOne(N);
        calculate_dc_system_u(cv, JnOne, FnOne, *oneN);
        calculate_dc_system_v(cv, JpOne, FpOne, *oneP);
        calculate_dc_system_uv(cv, Jn, Fn, *rowsN, Jp, Fp, *rowsP);
        for (int k = 0; k < N; ++k) {
            EXPECT_EQ(bits(Fn[k]), bits(FnOne[k])) << "node " << k;
            EXPECT_EQ(bits(Fp[k]), bits(FpOne[k])) << "node " << k;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(bits(Jn[k][c]), bits(JnOne[k][c])) << "node " << k << " column " << c;
                EXPECT_EQ(bits(Jp[k][c]), bits(JpOne[k][c])) << "node " << k << " column " << c;
            }
            for (const auto& [both, one] : {std::pair{rowsN.get(), oneN.get()}, std::pair{rowsP.get(), oneP.get()}}) {
                EXPECT_EQ(bits(both->weight[k]), bits(one->weight[k])) << "node " << k;
                EXPECT_EQ(bits(both->lower[k]), bits(one->lower[k])) << "node " << k;
                EXPECT_EQ(bits(both->upper[k]), bits(one->upper[k])) << "node " << k;
            }
        }
    }
}

// Both carriers in one call after the mesh steps and the mobilities changed between calls (the
// factors that depend on them alone are kept from call to call): each call still gives what the
// single-carrier calls form for the present values, to the bit, and going back to the former values
// gives the former rows again.
TEST_P(Continuity, BothCarriersAtOnceFollowChangedStepsAndMobilities) {
    CalculationVariables& cv = *dev->cv;
    CalculationParameters& calc = *cv.calcParas;
    const int N = cv.mesh.N;
    for (int k = 0; k < N; ++k) {
        SetCarrier(KIND_ELECTRONS, k, std::exp(0.4 * std::sin(5.0 * cv.mesh.x[k] + 1.0)) - cv.an);
        SetCarrier(KIND_HOLES, k, std::exp(-0.3 * std::cos(4.0 * cv.mesh.x[k])) - cv.ap);
    }
    UpdateAllRecombination(cv, 2);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    // One call of each kind; returns the residues and Jacobians of both carriers in one call, after
    // checking them and the handed-on coefficients against the single-carrier calls.
    const auto both = [&](const char* what) {
        SCOPED_TRACE(what);
        auto rowsN = std::make_unique<ContinuityRows>(), rowsP = std::make_unique<ContinuityRows>();
        auto oneN = std::make_unique<ContinuityRows>(), oneP = std::make_unique<ContinuityRows>();
        trimatrix Jn(N), Jp(N), JnOne(N), JpOne(N);
        std::vector<double> Fn(N, 7.0), Fp(N, 7.0), FnOne(N), FpOne(N);
        calculate_dc_system_uv(cv, Jn, Fn, *rowsN, Jp, Fp, *rowsP);
        calculate_dc_system_u(cv, JnOne, FnOne, *oneN);
        calculate_dc_system_v(cv, JpOne, FpOne, *oneP);
        for (int k = 0; k < N; ++k) {
            EXPECT_EQ(bits(Fn[k]), bits(FnOne[k])) << "node " << k;
            EXPECT_EQ(bits(Fp[k]), bits(FpOne[k])) << "node " << k;
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(bits(Jn[k][c]), bits(JnOne[k][c])) << "node " << k << " column " << c;
                EXPECT_EQ(bits(Jp[k][c]), bits(JpOne[k][c])) << "node " << k << " column " << c;
            }
            EXPECT_EQ(bits(rowsN->lower[k]), bits(oneN->lower[k])) << "node " << k;
            EXPECT_EQ(bits(rowsN->upper[k]), bits(oneN->upper[k])) << "node " << k;
            EXPECT_EQ(bits(rowsP->lower[k]), bits(oneP->lower[k])) << "node " << k;
            EXPECT_EQ(bits(rowsP->upper[k]), bits(oneP->upper[k])) << "node " << k;
        }
        return std::tuple{Jn, Jp, Fn, Fp};
    };
    const auto before = both("as built");
    // An interior node of the first layer, its first node (which enters the layer's mean mobility)
    // and an interval of the last layer.
    const int a = (cv.mesh.firstPoint[0] + cv.mesh.lastPoint[0]) / 2;
    const int f = cv.mesh.firstPoint[0];
    const int L = cv.mesh.numberOfLayers;
    const int s = (cv.mesh.firstPoint[L - 1] + cv.mesh.lastPoint[L - 1]) / 2;
    ASSERT_GT(a, f + 1);
    const double Dn = calc.Dn_x[a], Dp = calc.Dp_x[f], h = cv.mesh.h[s];
    calc.Dn_x[a] = 3.0 * Dn;
    both("an electron mobility changed");
    calc.Dp_x[f] = 0.5 * Dp;
    both("a hole mobility changed");
    cv.mesh.h[s] = 1.25 * h;
    const auto changed = both("a step changed");
    calc.Dn_x[a] = Dn;
    calc.Dp_x[f] = Dp;
    cv.mesh.h[s] = h;
    const auto after = both("as built again");
    const auto& [Jn0, Jp0, Fn0, Fp0] = before;
    const auto& [Jn1, Jp1, Fn1, Fp1] = after;
    const auto& [Jn2, Jp2, Fn2, Fp2] = changed;
    for (int k = 0; k < N; ++k) {
        EXPECT_EQ(bits(Fn1[k]), bits(Fn0[k])) << "node " << k;
        EXPECT_EQ(bits(Fp1[k]), bits(Fp0[k])) << "node " << k;
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(bits(Jn1[k][c]), bits(Jn0[k][c])) << "node " << k << " column " << c;
            EXPECT_EQ(bits(Jp1[k][c]), bits(Jp0[k][c])) << "node " << k << " column " << c;
        }
    }
    // The changes did reach the rows: the changed electron mobility the rows beside it, the step
    // the rows of its two nodes.
    EXPECT_NE(bits(Jn2[a][0]), bits(Jn0[a][0]));
    EXPECT_NE(bits(Jn2[a + 1][0]), bits(Jn0[a + 1][0]));
    EXPECT_NE(bits(Jp2[s][2]), bits(Jp0[s][2]));
    EXPECT_NE(bits(Jp2[s + 1][0]), bits(Jp0[s + 1][0]));
}

// The blocks of a state two ways: the scalar rows on zero blocks with the cross derivatives added
// (`expected`), and as the coupled step writes them whole (`written`, every entry 7 before).
void FormBlocks(CalculationVariables& cv, Phiuv_trimatrix& expected, Phiuv_trimatrix& written) {
    const int N = cv.mesh.N;
    auto rowsN = std::make_unique<ContinuityRows>(), rowsP = std::make_unique<ContinuityRows>();
    trimatrix Jpsi(N), Ju(N), Jv(N);
    std::vector<double> Vif(MAX_NUM_LAYERS), Fpsi(N), Fn(N), Fp(N);
    calculate_dc_system_psi(cv, Jpsi, Vif, Fpsi);
    calculate_dc_system_uv(cv, Ju, Fn, *rowsN, Jv, Fp, *rowsP);
    for (int k = 0; k < N; ++k) {
        expected.lower[k] = {{{Jpsi[k][0], 0.0, 0.0}, {0.0, Ju[k][0], 0.0}, {0.0, 0.0, Jv[k][0]}}};
        expected.diagonal[k] = {{{Jpsi[k][1], 0.0, 0.0}, {0.0, Ju[k][1], 0.0}, {0.0, 0.0, Jv[k][1]}}};
        expected.upper[k] = {{{Jpsi[k][2], 0.0, 0.0}, {0.0, Ju[k][2], 0.0}, {0.0, 0.0, Jv[k][2]}}};
        for (auto* block : {&written.lower[k], &written.diagonal[k], &written.upper[k]})
            for (auto& row : *block) row.fill(7.0);
    }
    AddCrossDerivativesToJacobian3x3(cv, expected, *rowsN, *rowsP);
    CoupledBlocks3x3(cv, Jpsi, Ju, Jv, written, *rowsN, *rowsP);
}

// The blocks of the coupled step written whole: the same to the bit as the scalar rows on zero blocks
// with the cross derivatives added, every block of every node written (none keeps what it held), with
// and without the half-box terms of the boundary rows.
TEST_P(Continuity, CoupledBlocksAreTheScalarRowsWithTheCrossDerivativesToTheBit) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    for (int k = 0; k < N; ++k) {
        cv.psi[k] += 0.2 * std::sin(6.0 * cv.mesh.x[k]);
        SetCarrier(KIND_ELECTRONS, k, std::exp(0.4 * std::sin(5.0 * cv.mesh.x[k] + 1.0)) - cv.an);
        SetCarrier(KIND_HOLES, k, std::exp(-0.3 * std::cos(4.0 * cv.mesh.x[k])) - cv.ap);
    }
    update_psivar(cv);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int halfBoxes : {1, 0}) {
        SCOPED_TRACE(halfBoxes);
        cv.calcParas->convParas.useinterfacecharge = halfBoxes;
        UpdateAllRecombination(cv, 2);
        Phiuv_trimatrix expected(N), T(N);
        FormBlocks(cv, expected, T);
        int nonzero = 0;
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 3; ++a)
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(bits(T.lower[k][a][c]), bits(expected.lower[k][a][c])) << k << " " << a << " " << c;
                    EXPECT_EQ(bits(T.diagonal[k][a][c]), bits(expected.diagonal[k][a][c])) << k << " " << a << " " << c;
                    EXPECT_EQ(bits(T.upper[k][a][c]), bits(expected.upper[k][a][c])) << k << " " << a << " " << c;
                    nonzero += a != c && expected.diagonal[k][a][c] != 0.0 ? 1 : 0;
                }
        EXPECT_GT(nonzero, 4 * N);  // the cross derivatives are there to compare
    }
}

// The coupled blocks keep the charge factors of the interior Poisson rows over the steps of a fixed
// mesh: after a layer's Poisson scale or a step changed they are still the scalar rows with the cross
// derivatives to the bit, and back at the former values the former blocks.
TEST_P(Continuity, CoupledBlocksFollowAChangedPoissonScaleAndStep) {
    CalculationVariables& cv = *dev->cv;
    const int N = cv.mesh.N;
    const int L = cv.mesh.numberOfLayers;
    for (int k = 0; k < N; ++k) {
        cv.psi[k] += 0.2 * std::sin(6.0 * cv.mesh.x[k]);
        SetCarrier(KIND_ELECTRONS, k, std::exp(0.4 * std::sin(5.0 * cv.mesh.x[k] + 1.0)) - cv.an);
        SetCarrier(KIND_HOLES, k, std::exp(-0.3 * std::cos(4.0 * cv.mesh.x[k])) - cv.ap);
    }
    update_psivar(cv);
    UpdateAllRecombination(cv, 2);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    // The blocks of the present state, checked against the scalar rows with the cross derivatives.
    const auto blocks = [&](const char* what) {
        SCOPED_TRACE(what);
        Phiuv_trimatrix expected(N), T(N);
        FormBlocks(cv, expected, T);
        for (int k = 0; k < N; ++k)
            for (int a = 0; a < 3; ++a)
                for (int c = 0; c < 3; ++c)
                    EXPECT_EQ(bits(T.diagonal[k][a][c]), bits(expected.diagonal[k][a][c])) << k << " " << a << " " << c;
        return T.diagonal;
    };
    const auto before = blocks("as built");
    // A node inside the last layer and one of its steps.
    const int s = (cv.mesh.firstPoint[L - 1] + cv.mesh.lastPoint[L - 1]) / 2;
    ASSERT_GT(s, cv.mesh.firstPoint[L - 1] + 1);
    const double lambda = schaal.poisson[L - 1], h = cv.mesh.h[s];
    schaal.poisson[L - 1] = 2.0 * lambda;
    const auto scaled = blocks("a Poisson scale changed");
    cv.mesh.h[s] = 1.25 * h;
    const auto stepped = blocks("a step changed");
    schaal.poisson[L - 1] = lambda;
    cv.mesh.h[s] = h;
    const auto after = blocks("as built again");
    for (int k = 0; k < N; ++k)
        for (int c = 1; c < 3; ++c) EXPECT_EQ(bits(after[k][0][c]), bits(before[k][0][c])) << k << " " << c;
    // The changes did reach the charge entries: twice the scale halves them, a longer step grows them.
    EXPECT_NE(before[s - 1][0][1], 0.0);
    EXPECT_EQ(scaled[s - 1][0][1], 0.5 * before[s - 1][0][1]);
    EXPECT_GT(std::fabs(stepped[s][0][1]), std::fabs(scaled[s][0][1]));
}

INSTANTIATE_TEST_SUITE_P(Cells, Continuity, ::testing::ValuesIn(kCells),
                         [](const ::testing::TestParamInfo<CellCase>& i) { return std::string(i.param.name); });

}  // namespace
