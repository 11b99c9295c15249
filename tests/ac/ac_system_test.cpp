// The assembled small-signal system and its block solve: the rows of contacts, interfaces and
// MIS insulators, the right-hand side of the excitation, the variants of the system, the block
// solve against a dense complex LU solve, singular blocks, and the driver's refusals and warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ac/ac_jacobian.h"
#include "ac/ac_solve.h"
#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "ac/small_signal.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/run_flags.h"
#include "tests/ac/ac_fixture.h"
#include "tests/ac/ac_test_support.h"
#include "tests/support/defect_fixture.h"

using namespace actest;
using namespace acsystem;
using devicetest::ContactSpec;
using devicetest::Doped;
using devicetest::FlatBandInput;
using devicetest::LayerSpec;

namespace {

// The term records of the tests, made once.
ACTerms bulk;
InterfaceACTerms interfaceTerms;

// A cell of `layers` solved to `V`.
std::unique_ptr<SolvedCell> Cell(const std::vector<LayerSpec>& layers, double V) {
    auto input = FlatBandInput(layers, 300.0);
    auto cell = std::make_unique<SolvedCell>(std::move(input));
    if (!cell->ok || !cell->MoveTo(V)) return nullptr;
    return cell;
}

// p / lightly doped n / n with three permittivities and radiative recombination, at 0.2 V. The
// layers are 4 nm thin, so that the mesh has the fewest nodes (40 a layer) and a dense solve of the
// system stays small.
std::unique_ptr<SolvedCell> ThreeLayers() {
    LayerSpec p = Doped(4e-9, 0.0, 1e25, 1e-16), i = Doped(4e-9, 1e22, 0.0, 1e-16), n = Doped(4e-9, 1e25, 0.0, 1e-16);
    i.eps = 9.0;
    n.eps = 13.0;
    return Cell({p, i, n}, 0.2);
}

// The system as assembled, before the solve normalises it.
struct System {
    int N = 0, L = 0;
    std::vector<ComplexMatrix3x3> a, b, c, d;
    std::vector<ComplexVector3> R;
};

System Assemble(CalculationVariables& cv, double f, const ACTerms& terms = bulk) {
    amplitude = 1.0;
    omega_us = 2.0 * kPi * f;
    omega = omega_us * schaal.time;
    clear_ac();
    ifracnulbijdrage(interfaceTerms, MAX_NUM_LAYERS);
    calculate_ac_jacobian(cv, terms, interfaceTerms);
    System s;
    s.N = cv.mesh.N;
    s.L = cv.calcParas->numberoflayers;
    s.a.assign(acsystem::a.begin(), acsystem::a.begin() + s.N);
    s.b.assign(acsystem::b.begin(), acsystem::b.begin() + s.N);
    s.c.assign(acsystem::c.begin(), acsystem::c.begin() + s.N);
    s.d.assign(acsystem::d.begin(), acsystem::d.end());
    s.R.assign(acsystem::R.begin(), acsystem::R.begin() + s.N);
    return s;
}

System AssembleWithBulkTerms(CalculationVariables& cv, double f) {
    totale_acr_bijdrage_multilevel(cv, bulk);
    return Assemble(cv, f);
}

// The system as one dense matrix, row by row, 3N x 3N.
std::vector<Complex> Dense(const System& s, const MeshData& m) {
    const int n = 3 * s.N;
    std::vector<Complex> A(static_cast<size_t>(n) * n);
    const auto put = [&](int row, int col, const ComplexMatrix3x3& B) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                Complex& e = A[static_cast<size_t>(3 * row + r) * n + 3 * col + k];
                e = cplus(e, B.m[r][k]);
            }
    };
    for (int i = 0; i < s.N; ++i) {
        if (i > 0) put(i, i - 1, s.b[i]);
        put(i, i, s.a[i]);
        if (i < s.N - 1) put(i, i + 1, s.c[i]);
    }
    for (int l = 0; l + 1 < s.L; ++l) put(m.lastPoint[l], m.lastPoint[l] + 2, s.d[l]);
    return A;
}

double Modulus(Complex z) { return std::sqrt(c_norm(z)); }

class BlockSolve : public ::testing::TestWithParam<double> {};

TEST_P(BlockSolve, AgreesWithTheDenseSolveAcrossTheInterfaces) {
    const double f = GetParam();
    auto cell = ThreeLayers();
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const System s = AssembleWithBulkTerms(cv, f);
    ASSERT_LE(s.N, 160) << "the coarse mesh";
    for (int l = 0; l < 2; ++l) ASSERT_NE(0.0, s.d[l].m[0][0].re);  // the interface blocks are in use

    std::vector<Complex> A = Dense(s, cv.mesh);
    const int n = 3 * s.N;
    std::vector<Complex> x(n);
    for (int i = 0; i < s.N; ++i)
        for (int r = 0; r < 3; ++r) x[3 * i + r] = s.R[i].v[r];
    std::vector<int> perm;
    ASSERT_EQ(1, PLUdecompositie_complex(A, n, perm));
    solvePLU_complex(A, n, perm, x);

    ASSERT_EQ(0, calculate_small_signal_ac_delta_phiuv(cv));
    double largest = 0.0, difference = 0.0;
    for (int i = 0; i < s.N; ++i)
        for (int r = 0; r < 3; ++r) {
            largest = std::max(largest, Modulus(x[3 * i + r]));
            difference = std::max(difference, Modulus(cmin(x[3 * i + r], KLEIN_X[i].v[r])));
        }
    EXPECT_LT(difference, 1e-12 * largest);

    // Residual of the assembled system with the block solution, row by row against the size of
    // the row's terms (its right-hand side and its coefficients times the solution): the rows of
    // the thin layers carry coefficients of 1e6 and more, whose rounding no solve goes below.
    const std::vector<Complex> D = Dense(s, cv.mesh);
    double worst = 0.0;
    for (int row = 0; row < n; ++row) {
        const Complex rhs = s.R[row / 3].v[row % 3];
        Complex sum = cmin({0.0, 0.0}, rhs);
        double size = Modulus(rhs);
        for (int col = 0; col < n; ++col) {
            const Complex term = cproduct(D[static_cast<size_t>(row) * n + col], KLEIN_X[col / 3].v[col % 3]);
            sum = cplus(sum, term);
            size += Modulus(term);
        }
        if (size > 0.0) worst = std::max(worst, Modulus(sum) / size);
    }
    EXPECT_LT(worst, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, BlockSolve, ::testing::Values(1.0, 1e6, 1e9),
                         [](const auto& i) { return "f1e" + std::to_string(static_cast<int>(std::log10(i.param))); });

TEST(BlockSolve, IdentitySystemReturnsTheRightHandSide) {
    auto cell = Cell({Doped(1e-6, 1e22, 0.0)}, 0.0);
    ASSERT_NE(nullptr, cell);
    const int N = cell->cv().mesh.N;
    NoteBlocksWritten(N);
    for (int i = 0; i < N; ++i) {
        acsystem::a[i] = IdentityBlock();
        acsystem::b[i] = acsystem::c[i] = ComplexMatrix3x3{};
        for (int r = 0; r < 3; ++r) acsystem::R[i].v[r] = {1.0 + i, -0.5 * r};
    }
    ASSERT_EQ(0, calculate_small_signal_ac_delta_phiuv(cell->cv()));
    for (int i = 0; i < N; ++i)
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(1.0 + i, KLEIN_X[i].v[r].re);
            EXPECT_EQ(-0.5 * r, KLEIN_X[i].v[r].im);
        }
}

TEST(BlockSolve, SingularBlockIsReportedWithABeep) {
    auto cell = Cell({Doped(1e-6, 1e22, 0.0)}, 0.0);
    ASSERT_NE(nullptr, cell);
    nul3x3xn(bulk);
    Assemble(cell->cv(), 1e3);
    const int k = cell->cv().mesh.N / 2;
    for (auto& z : acsystem::a[k].m[1]) z = {0.0, 0.0};  // a zero row
    BeepCounter counter;
    EXPECT_EQ(-1, calculate_small_signal_ac_delta_phiuv(cell->cv()));
    EXPECT_EQ(1, counter.beeps());
}

// The driver on a state whose electron row is empty at one node: -1, a beep, and the response and
// current arrays as they were, free of NaN.
TEST(SmallSignalDriver, SingularSystemLeavesTheStateAsItWas) {
    auto cell = Cell({Doped(1e-6, 1e22, 0.0)}, 0.0);
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const int k = cv.mesh.N / 2;
    cv.calcParas->n0_x[k] = 0.0;
    for (ACNodeArray* r : {&del_Psi_re, &del_Psi_im, &del_u_re, &del_u_im, &del_v_re, &del_v_im, &del_j_tot_re})
        r->fill(0.25);
    BeepCounter counter;
    EXPECT_EQ(-1, SmallSignalPoint(cv, 1e3).result);
    EXPECT_GE(counter.beeps(), 1);
    for (ACNodeArray* r : {&del_Psi_re, &del_Psi_im, &del_u_re, &del_u_im, &del_v_re, &del_v_im, &del_j_tot_re})
        for (double x : *r) ASSERT_EQ(0.25, x);
}

TEST(SmallSignalDriver, ResponsesAreTheSolutionAndRepeatable) {
    auto cell = Cell({Doped(0.3e-6, 0.0, 1e23), Doped(1e-6, 1e22, 0.0)}, -0.5);
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const int N = cv.mesh.N;
    del_Psi_re[N] = del_v_im[999] = 7.0;
    ASSERT_EQ(0, SmallSignalPoint(cv, 1e5).result);
    const ACNodeArray first = del_j_tot_im;
    for (int i = 0; i < N; ++i) {
        EXPECT_EQ(KLEIN_X[i].v[0].re, del_Psi_re[i]);
        EXPECT_EQ(KLEIN_X[i].v[1].im, del_u_im[i]);
        EXPECT_EQ(KLEIN_X[i].v[2].re, del_v_re[i]);
    }
    EXPECT_EQ(7.0, del_Psi_re[N]);
    EXPECT_EQ(7.0, del_v_im[999]);
    ASSERT_EQ(0, SmallSignalPoint(cv, 1e5).result);
    for (int i = 0; i < N; ++i) EXPECT_EQ(first[i], del_j_tot_im[i]);
    EXPECT_EQ(0.0, del_Psi_re[0]);  // the left contact holds the potential
    EXPECT_NEAR(-1.0, del_Psi_re[N - 1], 1e-14);
}

// A point whose currents cannot be extracted fails as a whole: the responses stay as they were.
TEST(SmallSignalDriver, FailedExtractionLeavesTheResponses) {
    auto cell = Cell({Doped(1e-6, 1e22, 0.0)}, 0.0);
    ASSERT_NE(nullptr, cell);
    ErrorMessageMode = 0;
    del_Psi_re.fill(0.125);
    del_u_im.fill(0.125);
    VersieJac = 1;
    EXPECT_EQ(-1, SmallSignalPoint(cell->cv(), 1e3).result);
    VersieJac = 0;
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i) {
        ASSERT_EQ(0.125, del_Psi_re[i]);
        ASSERT_EQ(0.125, del_u_im[i]);
    }
    EXPECT_EQ(0, SmallSignalPoint(cell->cv(), 1e3).result);
    EXPECT_NE(0.125, del_Psi_re[1]);
}

// ---------------------------------------------------------------------------------------------
// Rows of the system.

double ColumnSum(const System& s, int i, int r) { return s.b[i].m[r][1].re + s.a[i].m[r][1].re + s.c[i].m[r][1].re; }

TEST(SmallSignalSystem, ContactRowsAndTheRightHandSideOfOneLayer) {
    auto cell = Cell({Doped(1e-6, 1e22, 0.0)}, 0.2);
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const CalculationParameters& calc = *cv.calcParas;
    for (auto& block : acsystem::d) block.m[0][0] = {5.0, 5.0};
    nul3x3xn(bulk);
    for (double f : {0.0, 1e4}) {
        SCOPED_TRACE(f);
        const System s = Assemble(cv, f);
        const int N = s.N;
        EXPECT_EQ(5.0, acsystem::d[0].m[0][0].re);  // no interface: d is not written
        EXPECT_EQ(1.0, s.a[0].m[0][0].re);
        EXPECT_EQ(0.0, s.R[0].v[0].re);
        EXPECT_EQ(1.0, s.a[N - 1].m[0][0].re);
        // The right contact: the potential moves by -1 kT/q, the hole row keeps the change of the
        // contact's equilibrium hole density.
        EXPECT_EQ(-1.0, s.R[N - 1].v[0].re);
        EXPECT_EQ(0.0, s.R[N - 1].v[1].re);
        const double pEq = calc.p0_x[N - 1] * cv.exp_min_psi[N - 1] / cv.exp_Va;
        EXPECT_DOUBLE_EQ(calc.Sp_right * pEq, s.R[N - 1].v[2].re);
        for (int i = 1; i < N - 1; ++i) {
            const double n = calc.n0_x[i] * cv.exp_psi[i] * (cv.u[i] + cv.an);
            EXPECT_DOUBLE_EQ(n, s.R[i].v[0].re) << i;
            EXPECT_EQ(0.0, s.R[i].v[2].re) << i;
            const double sum = ColumnSum(s, i, 1);
            EXPECT_NEAR(-sum, s.R[i].v[1].re, 1e-9 * std::fabs(s.a[i].m[1][1].re)) << i;
            EXPECT_DOUBLE_EQ(f == 0.0 ? 0.0 : -s.a[i].m[1][1].im, s.R[i].v[1].im) << i;
        }
        EXPECT_EQ(0.0, s.R[0].v[2].re);
        for (int i = 0; i < N; ++i)
            for (int r = 0; r < 3; ++r)
                for (int k = 0; k < 3; ++k)
                    if (f == 0.0) {
                        ASSERT_EQ(0.0, s.a[i].m[r][k].im + s.b[i].m[r][k].im + s.c[i].m[r][k].im);
                    }
    }
    for (auto& block : acsystem::d) block = ComplexMatrix3x3{};
}

TEST(SmallSignalSystem, InterfaceRowsAndBulkTermsOnlyInside) {
    auto cell = ThreeLayers();
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const MeshData& m = cv.mesh;
    const CalculationParameters& calc = *cv.calcParas;
    acsystem::d[2].m[0][0] = {5.0, 0.0};
    nul3x3xn(bulk);
    const System plain = Assemble(cv, 1e3);
    EXPECT_EQ(5.0, acsystem::d[2].m[0][0].re);  // only interfaces 0 and 1 are written
    acsystem::d[2] = ComplexMatrix3x3{};
    for (int j = 0; j < 2; ++j) {
        const int l = m.lastPoint[j], f = l + 1;
        EXPECT_EQ(-1.0, plain.b[f].m[0][0].re);
        EXPECT_EQ(1.0, plain.a[f].m[0][0].re);
        EXPECT_EQ(0.0, plain.R[f].v[0].re);
        EXPECT_EQ(calc.Eps_x[f] / m.h[f], plain.d[j].m[0][0].re);
        EXPECT_EQ(calc.Eps_x[l] / m.h[l - 1], plain.b[l].m[0][0].re);
    }
    // A bulk block at every node enters the regular interior nodes only.
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i)
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) bulk[i].m[r][k] = {1.0 + r, 2.0 + k};
    const System with = Assemble(cv, 1e3);
    nul3x3xn(bulk);
    for (int i = 0; i < plain.N; ++i) {
        bool inside = false;
        for (int l = 0; l < plain.L; ++l) inside = inside || (i > m.firstPoint[l] && i < m.lastPoint[l]);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(plain.a[i].m[r][k].re + (inside ? 1.0 + r : 0.0), with.a[i].m[r][k].re) << i;
                EXPECT_EQ(plain.a[i].m[r][k].im + (inside ? 2.0 + k : 0.0), with.a[i].m[r][k].im) << i;
            }
    }
}

TEST(SmallSignalSystem, InterfaceTermsLandInTheirEntries) {
    auto cell = ThreeLayers();
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    nul3x3xn(bulk);
    const System plain = Assemble(cv, 1e3);
    InterfaceACTerms t;
    int k = 0;
    for (auto member : kInterfaceACTermMembers) (t.*member)[1] = {1.0 + k++, 0.5};
    clear_ac();
    calculate_ac_jacobian(cv, bulk, t);
    const int l = cv.mesh.lastPoint[1], f = l + 1;
    const auto added = [&](const Blocks& now, const std::vector<ComplexMatrix3x3>& before, int i, int r, int col) {
        return now[i].m[r][col].re - before[i].m[r][col].re;
    };
    // Member k is group k / 5 (the Poisson row of l, the electron rows of l and f, the hole rows
    // of l and f) and variable k % 5 (psi of l, u of l, u of f, v of l, v of f).
    struct Entry {
        int member;
        const Blocks* blocks;
        const std::vector<ComplexMatrix3x3>* before;
        int node, row, col;
    };
    for (const Entry& e : {Entry{0, &acsystem::a, &plain.a, l, 0, 0}, Entry{2, &acsystem::c, &plain.c, l, 0, 1},
                           Entry{8, &acsystem::a, &plain.a, l, 1, 2}, Entry{10, &acsystem::b, &plain.b, f, 1, 0},
                           Entry{12, &acsystem::a, &plain.a, f, 1, 1}, Entry{19, &acsystem::c, &plain.c, l, 2, 2},
                           Entry{21, &acsystem::b, &plain.b, f, 2, 1}, Entry{24, &acsystem::a, &plain.a, f, 2, 2}}) {
        SCOPED_TRACE(e.member);
        EXPECT_DOUBLE_EQ(1.0 + e.member, added(*e.blocks, *e.before, e.node, e.row, e.col));
    }
    EXPECT_EQ(plain.a[f].m[0][0].re, acsystem::a[f].m[0][0].re);  // nothing in the Poisson row of f
    // The electron right-hand sides take the real parts of their two electron terms.
    EXPECT_NEAR(plain.R[l].v[1].re - (7.0 + 8.0), acsystem::R[l].v[1].re, 1e-9 * std::fabs(plain.R[l].v[1].re) + 1e-12);
    EXPECT_NEAR(plain.R[f].v[1].re - (12.0 + 13.0), acsystem::R[f].v[1].re,
                1e-9 * std::fabs(plain.R[f].v[1].re) + 1e-12);
}

TEST(SmallSignalSystem, AlternativeFormDiffersInFourEntriesOnly) {
    auto cell = ThreeLayers();
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const MeshData& m = cv.mesh;
    totale_acr_bijdrage_multilevel(cv, bulk);
    ASSERT_EQ(1, VersieKD);
    const System one = Assemble(cv, 1e3);
    VersieKD = 0;
    const System zero = Assemble(cv, 1e3);
    ASSERT_EQ(0, calculate_small_signal_ac_delta_phiuv(cv));
    const Complex psi0 = KLEIN_X[0].v[0];
    VersieKD = 1;
    for (int i = 0; i < one.N; ++i) {
        bool inside = false;
        for (int l = 0; l < one.L; ++l) inside = inside || (i > m.firstPoint[l] && i < m.lastPoint[l]);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                const bool variant =
                    (i == 0 && ((r == 1 && k == 0) || (r == 2 && (k == 0 || k == 2)))) || (inside && r == 2 && k == 2);
                if (!variant) {
                    ASSERT_EQ(one.a[i].m[r][k].re, zero.a[i].m[r][k].re) << i << r << k;
                    ASSERT_EQ(one.a[i].m[r][k].im, zero.a[i].m[r][k].im) << i << r << k;
                } else if (i == 0) {
                    EXPECT_NE(one.a[i].m[r][k].re, zero.a[i].m[r][k].re) << r << k;
                }
                ASSERT_EQ(one.b[i].m[r][k].re, zero.b[i].m[r][k].re);
                ASSERT_EQ(one.c[i].m[r][k].re, zero.c[i].m[r][k].re);
            }
        for (int r = 0; r < 3; ++r)
            if (r != 2 || !inside) {
                ASSERT_EQ(one.R[i].v[r].re, zero.R[i].v[r].re) << i;
            }
    }
    EXPECT_EQ(0.0, psi0.re);
    EXPECT_EQ(0.0, psi0.im);
}

// ---------------------------------------------------------------------------------------------
// MIS mode: the continuity rows of an insulating first or last layer, of the interface beside it
// and of its contact are plain rows.
struct MISCase {
    const char* name;
    int insulating;  // layer index
};

class MISRows : public ::testing::TestWithParam<MISCase> {};

TEST_P(MISRows, InsulatorNodesGetPlainRows) {
    const MISCase& c = GetParam();
    auto cell = Cell({Doped(0.5e-6, 0.0, 1e22), Doped(0.5e-6, 1e22, 0.0)}, 0.0);
    ASSERT_NE(nullptr, cell);
    CalculationVariables& cv = cell->cv();
    const MeshData& m = cv.mesh;
    nul3x3xn(bulk);
    const System regular = Assemble(cv, 1e3);
    cv.calcParas->insulator[c.insulating] = 1;
    const System ignored = Assemble(cv, 1e3);  // MIS mode off: the flags are not read
    MIS_mode = 1;
    InterfaceACTerms t;
    t.dQ_dpsi[0] = t.dRnL_duL[0] = {3.0, 3.0};
    clear_ac();
    calculate_ac_jacobian(cv, bulk, t);
    MIS_mode = 0;
    cv.calcParas->insulator[c.insulating] = 0;
    const int N = m.N, l = m.lastPoint[0], f = l + 1;
    const auto U = [&](int i) { return cv.u[i] + cv.an; };
    const auto V = [&](int i) { return cv.v[i] + cv.ap; };
    for (int i = 0; i < N; ++i) {
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) ASSERT_EQ(regular.a[i].m[r][k].re, ignored.a[i].m[r][k].re);
        const bool plain = c.insulating == 0 ? i <= f : i >= l;
        // The Poisson rows stay as they were, without the interface charge.
        EXPECT_EQ(regular.a[i].m[0][0].re, acsystem::a[i].m[0][0].re) << i;
        EXPECT_EQ(regular.b[i].m[0][0].re, acsystem::b[i].m[0][0].re) << i;
        if (!plain) {
            EXPECT_EQ(regular.a[i].m[1][1].re, acsystem::a[i].m[1][1].re) << i;
            continue;
        }
        EXPECT_EQ(0.0, acsystem::R[i].v[1].re) << i;
        EXPECT_EQ(0.0, acsystem::R[i].v[1].im) << i;
        EXPECT_EQ(0.0, acsystem::a[i].m[1][0].re) << i;
        EXPECT_EQ(0.0, acsystem::a[i].m[1][1].im) << i;
        // Which neighbour a node is tied to: the chain runs from the insulator's contact, and the
        // semiconductor's interface node is tied into the semiconductor.
        int tie = 0;
        if (i == 0 || i == N - 1)
            tie = 0;
        else if (i == l)
            tie = -1;
        else if (i == f)
            tie = +1;
        else
            tie = c.insulating == 0 ? -1 : +1;
        if (tie == 0) {
            EXPECT_EQ(U(i), acsystem::a[i].m[1][1].re) << i;
            EXPECT_EQ(i == 0 ? -V(i) : V(i), acsystem::a[i].m[2][2].re) << i;
        } else {
            EXPECT_EQ(-U(i), acsystem::a[i].m[1][1].re) << i;
            EXPECT_EQ(-V(i), acsystem::a[i].m[2][2].re) << i;
            const Blocks& neighbour = tie < 0 ? acsystem::b : acsystem::c;
            EXPECT_EQ(U(i + tie), neighbour[i].m[1][1].re) << i;
            EXPECT_EQ(V(i + tie), neighbour[i].m[2][2].re) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MISRows,
                         ::testing::Values(MISCase{"InsulatingFirstLayer", 0}, MISCase{"InsulatingLastLayer", 1}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Refusals and warnings of the driver.
class DriverMessages : public ::testing::Test {
protected:
    void SetUp() override {
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
    }
    void TearDown() override {
        MIS_mode = 0;
        issueSmallSignalTunnellingWarning = 1;
    }
    static std::vector<std::string> Popups() { return ui::Headless()->transcript(); }
};

TEST_F(DriverMessages, InsulatingMiddleLayerIsRefusedByName) {
    auto cell = ThreeLayers();
    ASSERT_NE(nullptr, cell);
    ui::Headless()->clearTranscript();
    CalculationVariables& cv = cell->cv();
    cv.calcParas->insulator[1] = 1;
    MIS_mode = 1;
    del_j_tot_re.fill(0.5);
    EXPECT_EQ(-1, SmallSignalPoint(cv, 1e3).result);
    cv.calcParas->insulator[1] = 0;
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(0u, Popups()[0].rfind("Small-signal calculation: Layer 2 ", 0)) << Popups()[0];
    EXPECT_EQ(0.5, del_j_tot_re[3]);
}

TEST_F(DriverMessages, CellsWithBulkAndInterfaceDefectsAreCalculated) {
    auto input = FlatBandInput({Doped(0.3e-6, 0.0, 1e23), Doped(1e-6, 1e22, 0.0)}, 300.0);
    devicetest::AddDefect(*input, 1, devicetest::DefectSpec{});
    devicetest::AddInterfaceDefect(*input, 0, devicetest::UnevenCaptureLevel(DEFTYPE_ACCEPTOR, 1e14, 0.0));
    SolvedCell cell(std::move(input));
    ASSERT_TRUE(cell.ok);
    ui::Headless()->clearTranscript();
    const Admittance y = SmallSignalPoint(cell.cv(), 1e3);
    EXPECT_EQ(0, y.result);
    EXPECT_TRUE(std::isfinite(y.G) && std::isfinite(y.C));
    EXPECT_GT(y.C, 0.0);
    EXPECT_TRUE(Popups().empty());
    // Tunnelling from the bands to the interface trap has no small-signal terms: warned by name, once
    // per calculation, and only where it is allowed.
    cell.cv().calcParas->IFdefect[0][0].tunnelingToTrap = 1;
    issueSmallSignalTunnellingWarning = 1;
    EXPECT_EQ(0, SmallSignalPoint(cell.cv(), 1e3).result);
    EXPECT_TRUE(Popups().empty());
    cell.cv().calcParas->convParas.Tunneliface_allowed = 1;
    EXPECT_EQ(0, SmallSignalPoint(cell.cv(), 1e3).result);
    EXPECT_EQ(0, SmallSignalPoint(cell.cv(), 1e4).result);
    cell.cv().calcParas->convParas.Tunneliface_allowed = 0;
    cell.cv().calcParas->IFdefect[0][0].tunnelingToTrap = 0;
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "Small-signal calculation: The small-signal (C-V, C-f) calculation leaves out tunnelling to interface traps",
        Popups()[0]);
}

// Tunnelling to a contact has small-signal terms: no warning.
TEST_F(DriverMessages, ContactTunnellingIsNotWarned) {
    auto cell = Cell({Doped(1e-6, 1e22, 0.0)}, 0.0);
    ASSERT_NE(nullptr, cell);
    ui::Headless()->clearTranscript();
    CalculationVariables& cv = cell->cv();
    const int saved = parameterset1.cellParas.rightContact.tunnelingToContact;
    parameterset1.cellParas.rightContact.tunnelingToContact = 1;
    issueSmallSignalTunnellingWarning = 1;  // a calculation starts
    EXPECT_EQ(0, SmallSignalPoint(cv, 1e3).result);
    parameterset1.cellParas.rightContact.tunnelingToContact = saved;
    EXPECT_TRUE(Popups().empty());
}

}  // namespace
