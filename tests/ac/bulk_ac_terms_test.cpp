// The bulk small-signal terms of radiative and Auger recombination: the form of their blocks, and
// their values against the derivatives of the steady-state rates that the DC solver computes on
// its own.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "tests/ac/ac_fixture.h"
#include "tests/ac/ac_test_support.h"

using namespace actest;
using devicetest::Doped;
using devicetest::FlatBandInput;
using devicetest::LayerSpec;

namespace {

ACTerms terms;
ACTerms part;

// A p-n junction at 0.3 V with radiative and Auger recombination in both layers.
std::unique_ptr<SolvedCell> RecombiningJunction() {
    LayerSpec p = Doped(0.5e-6, 0.0, 1e23, 1e-16), n = Doped(0.5e-6, 1e23, 0.0, 1e-16);
    p.Cn = n.Cn = 2.8e-43;
    p.Cp = n.Cp = 9.9e-44;
    auto cell = std::make_unique<SolvedCell>(FlatBandInput({p, n}, 300.0));
    if (!cell->ok || !cell->MoveTo(0.3)) return nullptr;
    return cell;
}

bool Interior(const MeshData& m, int i) {
    for (int l = 0; l < m.numberOfLayers; ++l)
        if (i > m.firstPoint[l] && i < m.lastPoint[l]) return true;
    return false;
}

TEST(BulkACTerms, RadiativeAndAugerBlocksHaveTheirForm) {
    auto cell = RecombiningJunction();
    ASSERT_NE(nullptr, cell);
    const CalculationVariables& cv = cell->cv();
    const MeshData& m = cv.mesh;
    for (auto kind : {acr_bijdrage_radiative, acr_bijdrage_auger}) {
        for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) part[i].m[0][0] = {9.0, 9.0};  // left alone outside
        kind(cv, part);
        for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) {
            const ComplexMatrix3x3& B = part[i];
            if (!(i < m.N && Interior(m, i))) {
                ASSERT_EQ(9.0, B.m[0][0].re) << i;
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(0.0, B.m[0][c].re) << i;
                ASSERT_EQ(B.m[1][c].re, B.m[2][c].re) << i;
                for (int r = 0; r < 3; ++r) ASSERT_EQ(0.0, B.m[r][c].im) << i;
            }
            ASSERT_LT(B.m[1][1].re, 0.0) << i;  // more electrons: more recombination, out of the box
            ASSERT_GT(B.m[1][2].re, 0.0) << i;
        }
    }
}

// The total against the DC terms of the same state: column psi is -box dR/dpsi, column u is
// -box U dR/du, column v is box V dR/dv.
TEST(BulkACTerms, TotalIsTheLinearisationOfTheSteadyRates) {
    auto cell = RecombiningJunction();
    ASSERT_NE(nullptr, cell);
    const CalculationVariables& cv = cell->cv();
    const MeshData& m = cv.mesh;
    EXPECT_EQ(1, totale_acr_bijdrage_multilevel(cv, terms));
    const DCTerms& dc = cv.dc_total;
    int compared = 0;
    for (int i = 0; i < m.N; ++i) {
        if (!Interior(m, i)) {
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) ASSERT_EQ(0.0, terms[i].m[r][c].re) << i;
            continue;
        }
        const double box = -0.5 * (m.h[i - 1] + m.h[i]);
        const double U = cv.u[i] + cv.an, V = cv.v[i] + cv.ap;
        const double expected[3] = {box * dc.drec_dpsi[i], box * U * dc.drec_du[i], -box * V * dc.drec_dv[i]};
        for (int c = 0; c < 3; ++c) {
            const double tol = 1e-9 * std::fabs(expected[c]) + 1e-12 * std::fabs(expected[1]);
            EXPECT_NEAR(expected[c], terms[i].m[1][c].re, tol) << i << " column " << c;
        }
        ++compared;
    }
    EXPECT_GT(compared, 100);
    for (int i = m.N; i < MAX_NUM_MESHPOINTS; ++i) ASSERT_EQ(0.0, terms[i].m[1][1].re);
}

// Without defects the total is written block by block: the radiative and then the Auger record
// added to an emptied record, to the bit (a +0 and a -0 count as different), every block beyond the
// mesh empty whatever it held.
TEST(BulkACTerms, TotalWithoutDefectsIsTheSumOfTheTwoRecordsToTheBit) {
    auto cell = RecombiningJunction();
    ASSERT_NE(nullptr, cell);
    const CalculationVariables& cv = cell->cv();
    ASSERT_EQ(cv.calcParas->srhteller[0] + cv.calcParas->srhteller[1], 0);
    static ACTerms radiative, auger, sum;
    nul3x3xn(radiative);
    nul3x3xn(auger);
    nul3x3xn(sum);
    acr_bijdrage_radiative(cv, radiative);
    acr_bijdrage_auger(cv, auger);
    cplus3x3xn(sum, radiative, sum, MAX_NUM_MESHPOINTS);
    cplus3x3xn(sum, auger, sum, MAX_NUM_MESHPOINTS);
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) terms[i].m[1][2] = {std::nan(""), -0.0};
    totale_acr_bijdrage_multilevel(cv, terms);
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(bits(terms[i].m[r][c].re), bits(sum[i].m[r][c].re)) << i << " " << r << c;
                ASSERT_EQ(bits(terms[i].m[r][c].im), bits(sum[i].m[r][c].im)) << i << " " << r << c;
            }
}

TEST(BulkACTerms, NothingToRecombineGivesZeroBlocks) {
    auto cell = std::make_unique<SolvedCell>(FlatBandInput({Doped(1e-6, 1e22, 0.0)}, 300.0));
    ASSERT_TRUE(cell->ok);
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) terms[i].m[2][2] = {1.0, 1.0};
    totale_acr_bijdrage_multilevel(cell->cv(), terms);
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) ASSERT_EQ(0.0, terms[i].m[r][c].re + terms[i].m[r][c].im) << i;
}

// The dense oracle of the block-solve tests on its own.
TEST(DenseComplexLU, SolvesAndRefusesSingularMatrices) {
    std::vector<Complex> A = {{2, 1}, {1, 0}, {0, 0}, {1, -1}, {3, 0}, {1, 1}, {0, 2}, {1, 0}, {4, -1}};
    const std::vector<Complex> original = A;
    const std::vector<Complex> x = {{1, 2}, {-1, 0.5}, {0.25, -3}};
    std::vector<Complex> b(3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) b[r] = cplus(b[r], cproduct(original[3 * r + c], x[c]));
    std::vector<int> perm;
    ASSERT_EQ(1, PLUdecompositie_complex(A, 3, perm));
    solvePLU_complex(A, 3, perm, b);
    for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(x[r].re, b[r].re, 1e-14);
        EXPECT_NEAR(x[r].im, b[r].im, 1e-14);
    }
    std::vector<Complex> zeroRow = original;
    for (int c = 0; c < 3; ++c) zeroRow[3 + c] = {0, 0};
    EXPECT_EQ(-1, PLUdecompositie_complex(zeroRow, 3, perm));
    std::vector<Complex> dependent = original;
    for (int c = 0; c < 3; ++c) dependent[6 + c] = cplus(original[c], original[3 + c]);
    dependent[8] = cplus(original[2], original[5]);
    const int result = PLUdecompositie_complex(dependent, 3, perm);
    EXPECT_EQ(-1, result);
}

}  // namespace
