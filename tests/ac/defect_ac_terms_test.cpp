// The small-signal terms of defects on the records of a state: bulk defects of one to four levels
// at low frequency against central differences of their steady-state terms, interface defects
// against their closed forms, central differences of their steady-state terms and the balance of
// the trapped charge, and distributions against the single level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "ac/interface_ac_terms.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/dc_terms.h"
#include "model/recombination_data.h"
#include "physics/bernoulli.h"
#include "physics/defect_terms.h"
#include "physics/interface_terms.h"
#include "physics/recombination_input.h"
#include "tests/support/defect_fixture.h"

using namespace devicetest;

namespace {

using cd = std::complex<double>;
cd Z(Complex c) { return {c.re, c.im}; }

// Shared by the tests below and reset by none of them, so a test has to gather its terms before it
// reads them. The two AC records hold a block for each of MAX_NUM_MESHPOINTS points.
ACTerms terms;
ACTerms other;
DCTerms dc;

// A built state without a solution: the potential 0 everywhere, its exponentials made.
void ZeroPotential(CalculationVariables& cv) {
    std::fill_n(cv.psi.begin(), cv.mesh.N, 0.0);
    // Must follow the fill: the densities in these tests are built from exp_psi and exp_min_psi,
    // not from psi. Move later shifts the exponentials alone and leaves psi at 0.
    update_psivar(cv);
}

// Sets the carrier variables of node i to U = u + an and V = v + ap.
void SetCarriers(CalculationVariables& cv, int i, double U, double V) {
    // The electron density is n0_x * exp_psi * (u + an), so at zero potential U = 1 gives n0_x and
    // U = 1e3 a thousand times that. V does the same for the holes with p0_x and exp_min_psi.
    cv.u[i] = U - cv.an;
    cv.v[i] = V - cv.ap;
}

// Moves variable x (0 potential, 1 EFn, 2 EFp) of node i by d (kT/q).
void Move(CalculationVariables& cv, int i, int x, double d) {
    // With u and v kept, a higher potential multiplies the electrons by exp(d) and the holes by
    // exp(-d). Both exponentials have to move together, or they would no longer be each other's
    // reciprocal.
    if (x == 0) {
        cv.exp_psi[i] *= std::exp(d);
        cv.exp_min_psi[i] *= std::exp(-d);
    } else if (x == 1) {
        // The density goes with u + an, not with u, so the constant is added before the scaling
        // and taken off after it.
        cv.u[i] = (cv.u[i] + cv.an) * std::exp(d) - cv.an;
    } else {
        // A higher EFp means fewer holes, hence exp(-d). Moves of h, -2h and h in a row lead back
        // to the start up to rounding.
        cv.v[i] = (cv.v[i] + cv.ap) * std::exp(-d) - cv.ap;
    }
}

// ---------------------------------------------------------------------------------------------
// Bulk defects of one to four levels in an n layer, at three carrier states.
struct BulkCase {
    const char* name;
    std::vector<LevelSpec> levels;
    int degeneracyOne;
};

// The other fields keep the defaults of LevelSpec; the distribution test sets distribution and
// Ekar on top.
LevelSpec Level(int kind, double Et, double sn, double sp) {
    LevelSpec l;
    l.kind = kind;
    l.Et = Et;
    l.sigma_n = sn;
    l.sigma_p = sp;
    return l;
}

std::vector<BulkCase> BulkCases() {
    // The energies rise from a to d, and the ratio of the two cross sections differs from level to
    // level (10 to 3, 1 to 5, 5 to 4, 10 to 1), so swapped levels or carriers would show in the
    // terms.
    const LevelSpec a = Level(DEFLEVTYPE_PLUS_0, 0.35, 1e-19, 3e-20), b = Level(DEFLEVTYPE_0_MIN, 0.55, 2e-20, 1e-19),
                    c = Level(DEFLEVTYPE_0_MIN, 0.75, 5e-20, 4e-20), d = Level(DEFLEVTYPE_0_MIN, 0.95, 1e-19, 1e-20);
    return {{"OneLevel", {b}, 0},
            {"TwoLevels", {a, b}, 0},
            {"TwoLevelsDegenerate", {a, b}, 1},
            {"ThreeLevels", {a, b, c}, 0},
            {"FourLevels", {a, b, c, d}, 0},
            {"FourLevelsDegenerate", {a, b, c, d}, 1},
            {"Neutral", {Level(DEFLEVTYPE_NEUTRAL, 0.56, 1e-19, 1e-19)}, 0}};
}

class BulkDefectAtLowFrequency : public ::testing::TestWithParam<BulkCase> {};

// Far below the rates the occupations follow without lag, so the complex block must equal the
// derivative of the steady terms. Row 0 is the change of the charge, rows 1 and 2 that of the
// recombination in the node's box; the columns are the variables of Move. For each carrier state
// the test runs the steady terms, gathers the block, then moves one variable at a time.
TEST_P(BulkDefectAtLowFrequency, IsTheLinearisationOfTheSteadyTerms) {
    const BulkCase& c = GetParam();
    auto input = MakeInput({Doped(0.1e-6, 1e22, 0.0)});
    DefectSpec defect;
    defect.levels = c.levels;
    defect.degeneracyOne = c.degeneracyOne;
    AddDefect(*input, 0, defect);
    Device dev(std::move(input));
    ASSERT_EQ(0, dev.Build());
    CalculationVariables& cv = *dev.cv;
    ZeroPotential(cv);
    const MeshData& m = cv.mesh;
    const int first = m.firstPoint[0], last = m.lastPoint[0];
    const int N = static_cast<int>(c.levels.size());
    const bool neutral = c.levels[0].kind == DEFLEVTYPE_NEUTRAL;

    // Carrier states along the layer: equilibrium, electrons raised, both raised (high injection).
    const double states[3][2] = {{1.0, 1.0}, {1e3, 1e-2}, {1e8, 1e8}};
    // U V is the product n p relative to equilibrium: 1, then 10, then 1e16.
    for (const auto& st : states) {
        SCOPED_TRACE(::testing::Message() << "U " << st[0] << ", V " << st[1]);
        for (int i = first; i <= last; ++i) SetCarriers(cv, i, st[0], st[1]);
        // The steady terms leave the occupations from which the small-signal terms start, so this
        // run comes after the carriers are set and before the gathering.
        ASSERT_EQ(1, rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, dc));
        // The smallest rate of any level at any node sets the low frequency.
        double slowest = HUGE_VAL;
        for (int i = first + 1; i < last; ++i)
            for (int k = 0; k < N; ++k) {
                const RecData& r = cv.rdata[0][0][k][0];
                const double n = cv.calcParas->n0_x[i] * cv.exp_psi[i] * (cv.u[i] + cv.an);
                const double p = cv.calcParas->p0_x[i] * cv.exp_min_psi[i] * (cv.v[i] + cv.ap);
                // A level fills at the rate cn n + ep and empties at cp p + en. The smallest of
                // these over the levels and inner nodes is the one that stops following first as
                // omega rises.
                slowest = std::min({slowest, r.cn[i] * n + r.ep[i], r.cp[i] * p + r.en[i]});
            }
        // A zero rate would make omega 0 and leave the limit untested.
        ASSERT_GT(slowest, 0.0);

        // The neutral level runs at both ratios: it holds no charge, so its block must remain the
        // steady derivative even a thousand times above its slowest rate.
        for (const double ratio : {1e-6, 1e3}) {
            if (!neutral && ratio > 1.0) continue;  // a charged defect follows only below its rates
            // The gathering gets omega as a shared variable and not as an argument, so it has to
            // be set before the call, and it keeps its value into the next test.
            omega = ratio * slowest;
            acr_bijdrage_een_niveau_multilevel(cv, 0, 0, 0, terms);
            // A node costs seven steady runs, two for each of three variables and one to restore,
            // so every seventh inner node is sampled. The end nodes stay out because the box needs
            // a spacing on both sides.
            for (int i = first + 1; i < last; i += 7) {
                // Half of each neighbouring spacing. It turns the recombination per volume in
                // dc.rec into that of the node, as rows 1 and 2 hold it.
                const double box = 0.5 * (m.h[i - 1] + m.h[i]);
                double drho[3], drec[3];
                // For an exponential the central difference is off by h * h / 6, about 2e-9 of the
                // derivative, and rounding adds about 1e-16 / 1e-4 = 1e-12. Both lie well below
                // the bound of 1e-6.
                const double h = 1e-4;
                for (int x = 0; x < 3; ++x) {
                    Move(cv, i, x, h);
                    rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, dc);
                    // The next steady run overwrites dc, so the values of the plus side are kept
                    // here.
                    const double rho1 = dc.rho[i], rec1 = dc.rec[i];
                    Move(cv, i, x, -2.0 * h);
                    rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, dc);
                    // The carriers are back, but the stored occupations are still those of the
                    // minus side until the steady run after this loop. Without that run the next
                    // ratio would start from a shifted state.
                    Move(cv, i, x, h);
                    drho[x] = (rho1 - dc.rho[i]) / (2.0 * h);
                    drec[x] = (rec1 - dc.rec[i]) / (2.0 * h);
                }
                rdcbijdrage_een_niveau_multilevel(cv, 0, 0, 0, dc);  // the stored occupations again
                const ComplexMatrix3x3& b = terms[i];
                // A zero derivative would let the comparisons below pass on zeros.
                ASSERT_GT(std::fabs(drec[1]), 0.0);
                if (!neutral) {
                    ASSERT_GT(std::fabs(drho[1]), 0.0);
                }
                // The largest column of a row sets its bound, since a column in which electrons
                // and holes nearly cancel has few good digits of its own.
                const double rhoScale = std::max({std::fabs(drho[0]), std::fabs(drho[1]), std::fabs(drho[2])});
                const double recScale = box * std::max({std::fabs(drec[0]), std::fabs(drec[1]), std::fabs(drec[2])});
                for (int x = 0; x < 3; ++x) {
                    SCOPED_TRACE(::testing::Message() << "node " << i << ", column " << x << ", omega/rate " << ratio);
                    if (neutral) {
                        EXPECT_EQ(0.0, std::abs(Z(b.m[0][x])));
                        EXPECT_EQ(0.0, b.m[1][x].im);
                        EXPECT_EQ(0.0, b.m[2][x].im);
                    } else {
                        EXPECT_NEAR(drho[x], b.m[0][x].re, 1e-6 * rhoScale);
                        // With omega at 1e-6 of the slowest rate the part out of phase is of about
                        // that order, hence the bound of 1e-5.
                        EXPECT_LE(std::fabs(b.m[0][x].im), 1e-5 * rhoScale);
                    }
                    for (int row : {1, 2}) {
                        // In this limit electrons and holes are captured at the same net rate, so
                        // both rows have the same expected value.
                        EXPECT_NEAR(-box * drec[x], b.m[row][x].re, 1e-6 * recScale) << row;
                        EXPECT_LE(std::fabs(b.m[row][x].im), 1e-5 * recScale) << row;
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BulkDefectAtLowFrequency, ::testing::ValuesIn(BulkCases()),
                         [](const auto& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------------------------
// Interface defects: a p layer on an n layer with one level at the interface.
struct InterfaceCell {
    // Owns the device and keeps its two nodes at the interface: L is the last of the p layer, R
    // the first of the n layer. An empty dev means that the build failed.
    std::unique_ptr<Device> dev;
    int L = 0, R = 0;
};

// A fatal gtest assertion cannot stand in a function that returns a value, so a failed build comes
// back as an empty cell, which the caller must check before it uses cv.
InterfaceCell MakeInterfaceCell(const InterfaceDefectSpec& spec) {
    auto input = MakeInput({Doped(0.1e-6, 0.0, 1e22), Doped(0.1e-6, 1e22, 0.0)});
    AddInterfaceDefect(*input, 0, spec);
    InterfaceCell c;
    c.dev = std::make_unique<Device>(std::move(input));
    if (c.dev->Build() != 0) return {};
    ZeroPotential(*c.dev->cv);
    c.L = c.dev->cv->mesh.lastPoint[0];
    c.R = c.dev->cv->mesh.firstPoint[1];
    return c;
}

// The small-signal terms of the point, in the order of the record, as complex numbers.
std::array<std::array<cd, 5>, 5> Rows(const InterfaceACTerms& t) {
    std::array<std::array<cd, 5>, 5> r{};
    // The table lists the members row by row: k = 7 is row 1, column 2. The rows are charge,
    // electrons left and right, holes left and right; the columns are potential, EFn left and
    // right, EFp left and right. Index 0 is the one interface of the cell.
    for (int k = 0; k < 25; ++k) r[k / 5][k % 5] = Z((t.*kInterfaceACTermMembers[k])[0]);
    return r;
}

struct InterfaceState {
    double UL, VL, UR, VR;
    double ratio;  // omega / D
};

// The ratios run from static over slow, equal and fast to a trap that cannot follow. The
// low-frequency test takes the carriers from here but sets its own omega.
const InterfaceState kInterfaceStates[] = {{1.0, 1.0, 1.0, 1.0, 0.0},
                                           {1e4, 1e-3, 1e2, 1e-1, 1e-6},
                                           {1e-3, 1e5, 1e3, 1.0, 1.0},
                                           {1e7, 1e7, 1e6, 1e6, 30.0},
                                           {1e2, 1e2, 1e-2, 1e4, 1e12}};

// Rebuilds the linearised trap from the rates at the two nodes and compares the 25 terms with it.
// The balance is then formed from the returned terms themselves, which ties the charge row to the
// four rate rows.
TEST(InterfaceDefectTerms, ClosedFormsAndTheBalanceOfTheTrappedCharge) {
    InterfaceCell cell = MakeInterfaceCell(UnevenCaptureLevel(DEFTYPE_ACCEPTOR, 1e15, 0.1));
    ASSERT_NE(nullptr, cell.dev);
    CalculationVariables& cv = *cell.dev->cv;
    const CalculationParameters& calc = *cv.calcParas;
    // A copy, because ifr_input_energie takes a pointer to a record it may change and calc is
    // const. The pt it fills serves all the carrier states below.
    InterfaceRecombinationParameters def = calc.IFdefect[0][0];
    IFRecData pt;
    ifr_input_energie(&cv, def.energydistribution.Et, &def, &pt);
    // Negative, because one more trapped electron lowers the charge.
    const double Q = -1.602e-19 * schaal.length / (8.854e-12 * calc.kTq);
    // Each side's rates are scaled with the density of its own layer, so the balance below divides
    // these factors out before it adds the two sides.
    const double sL = 1.0 / (schaal.length * schaal.density[0]), sR = 1.0 / (schaal.length * schaal.density[1]);
    InterfaceACTerms t;
    for (const InterfaceState& st : kInterfaceStates) {
        SCOPED_TRACE(::testing::Message() << st.UL << " " << st.VL << " " << st.UR << " " << st.VR << " " << st.ratio);
        SetCarriers(cv, cell.L, st.UL, st.VL);
        SetCarriers(cv, cell.R, st.UR, st.VR);
        const double nL = calc.n0_x[cell.L] * cv.exp_psi[cell.L] * st.UL;
        const double pL = calc.p0_x[cell.L] * cv.exp_min_psi[cell.L] * st.VL;
        const double nR = calc.n0_x[cell.R] * cv.exp_psi[cell.R] * st.UR;
        const double pR = calc.p0_x[cell.R] * cv.exp_min_psi[cell.R] * st.VR;
        // Each side's capture and emission; the occupation relaxes with 1 / (D + i omega).
        const double cn[2] = {pt.cn_left, pt.cn_right}, cp[2] = {pt.cp_left, pt.cp_right};
        const double n[2] = {nL, nR}, p[2] = {pL, pR};
        const double en[2] = {cn[0] * pt.n1_left, cn[1] * pt.n1_right};
        const double ep[2] = {cp[0] * pt.p1_left, cp[1] * pt.p1_right};
        double D = 0.0, fill = 0.0;
        for (int s = 0; s < 2; ++s) {
            // D sums the four processes of both sides, fill the two that leave an electron on the
            // trap: electron capture and hole emission. With all eight rates equal to 1, D = 8 and
            // fill = 4, a trap half full.
            D += cn[s] * n[s] + en[s] + cp[s] * p[s] + ep[s];
            fill += cn[s] * n[s] + ep[s];
        }
        const double nt = pt.Nt_E * fill / D, ptEmpty = pt.Nt_E - nt;
        omega = st.ratio * D;
        // At ratio 1 this is (1 - i) / (2 D): half the static response in phase and an equal part
        // lagging. In g the potential column is the sum of the other four, since the potential
        // moves both carriers on both sides.
        const cd Y = 1.0 / cd{D, omega};
        // Change of the occupied density per variable: psi, EFn L, EFn R, EFp L, EFp R.
        const double g[5] = {cn[0] * n[0] * ptEmpty + cn[1] * n[1] * ptEmpty + cp[0] * p[0] * nt + cp[1] * p[1] * nt,
                             cn[0] * n[0] * ptEmpty, cn[1] * n[1] * ptEmpty, cp[0] * p[0] * nt, cp[1] * p[1] * nt};
        ifracbijdrage_een_niveau(cv, pt, t);
        const auto rows = Rows(t);
        for (int col = 0; col < 5; ++col) {
            SCOPED_TRACE(col);
            const cd dnt = g[col] * Y;
            // Net electron and hole capture from each side, R = c n pt - e nt and c p nt - e pt,
            // with the densities of the variable's side moved.
            const double dn[2] = {col == 0 || col == 1 ? n[0] : 0.0, col == 0 || col == 2 ? n[1] : 0.0};
            // A higher potential or EFp lowers the hole density, hence the minus. In g the same
            // moves count as positive, because fewer holes empty fewer traps.
            const double dp[2] = {col == 0 || col == 3 ? -p[0] : 0.0, col == 0 || col == 4 ? -p[1] : 0.0};
            cd dRn[2], dRp[2];
            double sizeN[2], sizeP[2];  // the sizes of the terms that make up each rate
            for (int s = 0; s < 2; ++s) {
                // The moved density acts at once on the empty states. The second part is the
                // answer of the occupation: each electron more leaves one empty state less and
                // adds to the emission. For holes the occupation works the other way, hence the
                // plus.
                dRn[s] = cn[s] * dn[s] * ptEmpty - (cn[s] * n[s] + en[s]) * dnt;
                dRp[s] = cp[s] * dp[s] * nt + (cp[s] * p[s] + ep[s]) * dnt;
                // The two parts of a rate can nearly cancel, so the error is measured against the
                // sum of their sizes and not against the result.
                sizeN[s] = std::fabs(cn[s] * dn[s] * ptEmpty) + (cn[s] * n[s] + en[s]) * std::abs(dnt);
                sizeP[s] = std::fabs(cp[s] * dp[s] * nt) + (cp[s] * p[s] + ep[s]) * std::abs(dnt);
            }
            // The electron row of the right side has a plus, the other three rate rows a minus;
            // electronsIn and holesIn below undo these signs.
            const cd expected[5] = {Q * dnt, -sL * dRn[0], sR * dRn[1], -sL * dRp[0], -sR * dRp[1]};
            const double size[5] = {std::abs(Q * dnt), sL * sizeN[0], sR * sizeN[1], sL * sizeP[0], sR * sizeP[1]};
            for (int row = 0; row < 5; ++row)
                EXPECT_LE(std::abs(rows[row][col] - expected[row]), 1e-12 * size[row])
                    << row << " " << rows[row][col] << " " << expected[row];
            // The trap's balance: what the two sides give in electrons and take in holes is the
            // change of its electrons.
            const cd electronsIn = -rows[1][col] / sL + rows[2][col] / sR;
            const cd holesIn = -rows[3][col] / sL - rows[4][col] / sR;
            // Summed over the sides, dRn - dRp = (D + i omega) dnt - D dnt = i omega dnt, with dnt
            // read back as row 0 over Q.
            const cd balance = electronsIn - holesIn - cd{0.0, omega} * rows[0][col] / Q;
            EXPECT_LE(std::abs(balance), 1e-12 * (sizeN[0] + sizeN[1] + sizeP[0] + sizeP[1]));
            // Y is real at omega 0, so the imaginary parts must be exactly zero and not merely
            // small.
            if (st.ratio == 0.0) {
                for (int row = 0; row < 5; ++row) EXPECT_EQ(0.0, rows[row][col].imag());
            }
            if (st.ratio >= 1e12) {
                // The occupation stands still: no charge, only the direct capture.
                EXPECT_LE(std::abs(rows[0][col]), 1.0000001 * std::abs(Q * g[col]) / omega);
                // Here dnt is about -i g / omega, with a real part of only D / omega = 1e-12 of
                // its size. The bound therefore holds even in columns that move no density on the
                // left, where the expected value is 0.
                EXPECT_NEAR(-sL * cn[0] * dn[0] * ptEmpty, rows[1][col].real(), 1e-10 * std::abs(sL * dRn[0]));
                EXPECT_NEAR(-sL * cp[0] * dp[0] * nt, rows[3][col].real(), 1e-10 * std::abs(sL * dRp[0]));
            }
        }
    }
}

TEST(InterfaceDefectTerms, AcceptorAndDonorAlikeNeutralWithoutChargeNoCaptureNothing) {
    InterfaceACTerms acceptor, donor, neutral;
    omega = 0.0;
    std::array<std::array<std::array<cd, 5>, 5>, 3> rows;
    const int types[3] = {DEFTYPE_ACCEPTOR, DEFTYPE_DONOR, DEFTYPE_NEUTRAL};
    for (int k = 0; k < 3; ++k) {
        InterfaceCell cell = MakeInterfaceCell(UnevenCaptureLevel(types[k], 1e15, 0.1));
        ASSERT_NE(nullptr, cell.dev);
        CalculationVariables& cv = *cell.dev->cv;
        SetCarriers(cv, cell.L, 1e3, 1e-1);
        SetCarriers(cv, cell.R, 1e1, 1e2);
        omega = 1e-3;
        totale_ifracbijdrage(cv, acceptor);
        rows[k] = Rows(acceptor);
        if (k == 0) {
            // Without capture on either side the level adds nothing.
            cv.calcParas->IFdefect[0][0].sigma_nleft = cv.calcParas->IFdefect[0][0].sigma_nright = 0.0;
            // The capture is removed after rows[k] has been stored, and on a device that ends with
            // this pass, so the comparison of the three types is not touched.
            cv.calcParas->IFdefect[0][0].sigma_pleft = cv.calcParas->IFdefect[0][0].sigma_pright = 0.0;
            totale_ifracbijdrage(cv, neutral);
            // Without any rate the occupation fill / D would be 0 / 0. A NaN fails this equality,
            // so the terms have to be real zeros.
            for (const auto& row : Rows(neutral))
                for (const cd& z : row) EXPECT_EQ(0.0, std::abs(z));
        }
    }
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
            // The charge of an acceptor, -nt, and that of a donor, Nt - nt, differ by a constant,
            // so their derivatives are the same.
            EXPECT_EQ(rows[0][row][col], rows[1][row][col]) << row << col;
            if (row == 0) {
                EXPECT_EQ(0.0, std::abs(rows[2][row][col]));
            } else {
                // The type decides the charge alone; capture and emission do not depend on it.
                EXPECT_EQ(rows[0][row][col], rows[2][row][col]) << row << col;
            }
        }
    // Keeps the equalities above from passing on records of zeros.
    EXPECT_NE(0.0, std::abs(rows[0][0][0]));
    EXPECT_NE(0.0, std::abs(rows[2][1][1]));
}

TEST(InterfaceDefectTerms, LowFrequencyIsTheLinearisationOfTheSteadyTerms) {
    for (const int type : {DEFTYPE_ACCEPTOR, DEFTYPE_NEUTRAL}) {
        InterfaceCell cell = MakeInterfaceCell(UnevenCaptureLevel(type, 1e15, -0.05));
        ASSERT_NE(nullptr, cell.dev);
        CalculationVariables& cv = *cell.dev->cv;
        const CalculationParameters& calc = *cv.calcParas;
        // Holds no elementary charge and no sign, unlike Q in the closed forms: rho_if brings
        // both.
        const double toPoisson = schaal.length / (8.854e-12 * calc.kTq);
        for (const InterfaceState& st : kInterfaceStates) {
            SCOPED_TRACE(::testing::Message() << type << ": " << st.UL << " " << st.VL << " " << st.UR << " " << st.VR);
            SetCarriers(cv, cell.L, st.UL, st.VL);
            SetCarriers(cv, cell.R, st.UR, st.VR);
            // The slowest total rate D of the level sets the low frequency.
            InterfaceRecombinationParameters def = calc.IFdefect[0][0];
            IFRecData pt;
            ifr_input_energie(&cv, def.energydistribution.Et, &def, &pt);
            const double nL = calc.n0_x[cell.L] * cv.exp_psi[cell.L] * st.UL;
            const double pL = calc.p0_x[cell.L] * cv.exp_min_psi[cell.L] * st.VL;
            const double nR = calc.n0_x[cell.R] * cv.exp_psi[cell.R] * st.UR;
            const double pR = calc.p0_x[cell.R] * cv.exp_min_psi[cell.R] * st.VR;
            // The D of the closed forms, with the emission written out as cn n1 and cp p1.
            const double D = pt.cn_left * (nL + pt.n1_left) + pt.cn_right * (nR + pt.n1_right) +
                             pt.cp_left * (pL + pt.p1_left) + pt.cp_right * (pR + pt.p1_right);
            // The real part of 1 / (D + i omega) then differs from 1 / D by about 1e-12 of it, far
            // below the bound of 1e-6.
            omega = 1e-6 * D;
            InterfaceACTerms t;
            totale_ifracbijdrage(cv, t);
            const auto rows = Rows(t);
            // Central differences of the steady terms: the potential moves both nodes of the
            // interface, each quasi-Fermi level its own node.
            const struct { int node, x; } moves[5] = {{-1, 0}, {cell.L, 1}, {cell.R, 1}, {cell.L, 2}, {cell.R, 2}};
            for (int col = 0; col < 5; ++col) {
                // Node -1 stands for the potential, which shifts both nodes of the interface at
                // once; the other columns move a single node.
                const auto move = [&](double d) {
                    if (moves[col].node < 0) {
                        Move(cv, cell.L, 0, d);
                        Move(cv, cell.R, 0, d);
                    } else {
                        Move(cv, moves[col].node, moves[col].x, d);
                    }
                };
                const double h = 1e-4;
                double plus[5], minus[5];
                for (int side = 0; side < 2; ++side) {
                    // First from the centre to +h, then by -2h to the other side; the move after
                    // the loop returns to the centre for the next column.
                    move(side == 0 ? h : -2.0 * h);
                    totale_ifrdcbijdrage(cv);
                    // A reference into cv, which the next steady run overwrites, so the five
                    // values are copied out on each side.
                    const InterfaceDCTerms& d = cv.dc_interface;
                    double* out = side == 0 ? plus : minus;
                    out[0] = d.rho_if[0];
                    out[1] = d.Un_left[0];
                    out[2] = d.Un_right[0];
                    out[3] = d.Up_left[0];
                    out[4] = d.Up_right[0];
                }
                move(h);
                double cdiff[5];
                for (int r = 0; r < 5; ++r) cdiff[r] = (plus[r] - minus[r]) / (2.0 * h);
                const double expected[5] = {toPoisson * cdiff[0], -cdiff[1], cdiff[2], -cdiff[3], -cdiff[4]};
                for (int row = 0; row < 5; ++row) {
                    double scale = 0.0;  // the size of the row
                    for (int c = 0; c < 5; ++c) scale = std::max(scale, std::abs(rows[row][c]));
                    // In the charge row of the neutral level the scale is 0, so there both values
                    // must be equal.
                    EXPECT_NEAR(expected[row], rows[row][col].real(), 1e-6 * scale) << row << " " << col;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Distributions: one energy point is the single level at its energy with its whole density.
TEST(DefectDistributions, OneEnergyPointIsTheSingleLevel) {
    for (const int distribution : {ENERGYDISTR_UNIFORM, ENERGYDISTR_GAUSS}) {
        SCOPED_TRACE(distribution);
        // The single level goes into terms and the distribution into other, so that both outlive
        // their devices for the comparison.
        ACTerms* results[2] = {&terms, &other};
        InterfaceACTerms ifResults[2];
        for (int variant = 0; variant < 2; ++variant) {
            auto input = MakeInput({Doped(0.1e-6, 0.0, 1e22), Doped(0.1e-6, 1e22, 0.0)});
            input->convParas.defectdiscretisations = 1;
            DefectSpec defect;
            defect.levels = {Level(DEFLEVTYPE_0_MIN, 0.6, 1e-19, 1e-19)};
            InterfaceDefectSpec face = UnevenCaptureLevel(DEFTYPE_DONOR, 1e15, 0.05);
            if (variant == 1) {
                defect.levels[0].distribution = distribution;
                defect.levels[0].Ekar = 0.05;
                face.distribution = distribution;
                face.Ekar = 0.05;
                // The same whole density: a distribution is given by its peak density per eV.
                EnergyDistribution e;
                e.type = distribution;
                e.Ekar = face.Ekar;
                DeterminePeakToTotal(&e);
                // Multiplies the whole density by peaktototal to get the peak density that a
                // distribution expects; type and Ekar must be set before the ratio is determined.
                // The density of the bulk defect is left as it is.
                face.N *= e.peaktototal;
            }
            AddDefect(*input, 1, defect);
            AddInterfaceDefect(*input, 0, face);
            Device dev(std::move(input));
            ASSERT_EQ(0, dev.Build());
            CalculationVariables& cv = *dev.cv;
            ZeroPotential(cv);
            for (int i = 0; i < cv.mesh.N; ++i) SetCarriers(cv, i, 1e2, 1e-1);
            ASSERT_EQ(1, rdcbijdrage_een_niveau_multilevel(cv, 1, 0, 0, dc));
            omega = 1e3;
            const CalculationParameters& calc = *cv.calcParas;
            // Both variants go through the summation over the distribution, the single level too,
            // so a difference can only come from how the input was set up.
            EXPECT_EQ(1, acr_bijdrage_distributie_multilevel(cv, 1, 0, calc.energyaxis[1][0][0], distribution,
                                                             *results[variant]));
            ifracbijdrage_distributie(cv, calc.IFdefect[0][0], ifResults[variant]);
        }
        bool any = false;
        // Compares the whole record, with the points beyond the mesh and those of the layer
        // without a defect.
        for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(Z(terms[i].m[r][c]), Z(other[i].m[r][c])) << i << r << c;
                    any = any || std::abs(Z(terms[i].m[r][c])) > 0.0;
                }
        EXPECT_TRUE(any);
        // The interface density goes through the peak density per eV and back.
        const auto a = Rows(ifResults[0]), b = Rows(ifResults[1]);
        // Multiplying by the peak ratio and dividing again may round, hence a relative bound here
        // where the bulk terms must be equal. A term that is 0 in one must be 0 in the other.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) EXPECT_LE(std::abs(a[r][c] - b[r][c]), 1e-15 * std::abs(a[r][c])) << r << c;
        EXPECT_NE(0.0, std::abs(a[0][0]));
    }
}

}  // namespace

namespace {

// The current extraction gathers the bulk terms a second time on the same state: the same record.
TEST(DefectTotals, TheSecondGatheringGivesTheSameRecord) {
    auto input = MakeInput({Doped(0.1e-6, 0.0, 1e22), Doped(0.1e-6, 1e22, 0.0)});
    input->convParas.defectdiscretisations = 5;
    DefectSpec defect;
    defect.levels = {Level(DEFLEVTYPE_PLUS_0, 0.4, 1e-19, 2e-19), Level(DEFLEVTYPE_0_MIN, 0.7, 1e-19, 1e-19)};
    defect.levels[0].distribution = ENERGYDISTR_GAUSS;
    defect.levels[0].Ekar = 0.05;
    AddDefect(*input, 0, defect);
    AddDefect(*input, 1, defect);
    Device dev(std::move(input));
    ASSERT_EQ(0, dev.Build());
    CalculationVariables& cv = *dev.cv;
    ZeroPotential(cv);
    for (int i = 0; i < cv.mesh.N; ++i) SetCarriers(cv, i, 1e3, 1e-2);
    for (int l = 0; l < 2; ++l)
        for (int e = 0; e < 5; ++e) ASSERT_EQ(1, rdcbijdrage_een_niveau_multilevel(cv, l, 0, e, dc));
    omega = 10.0;
    totale_acr_bijdrage_multilevel(cv, terms);
    // Nothing changes the state between the two calls, so a difference would mean that the first
    // one altered something the gathering reads, or that a record depends on what it held before.
    totale_acr_bijdrage_multilevel(cv, other);
    bool any = false;
    for (int i = 0; i < MAX_NUM_MESHPOINTS; ++i)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(Z(terms[i].m[r][c]), Z(other[i].m[r][c])) << i;
                // Asks for an imaginary part in the charge row, which shows that the compared
                // records hold a response to omega and not just zeros.
                any = any || terms[i].m[0][c].im != 0.0;
            }
    EXPECT_TRUE(any);
}

}  // namespace
