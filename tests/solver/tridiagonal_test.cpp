// The scalar tridiagonal solves against dense elimination, their row scaling and their failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "solver/tridiagonal.h"
#include "tests/support/dense_solve.h"

namespace {

// A state whose mesh has the given layers of `n` nodes each (only the layer table matters).
struct Layout {
    std::unique_ptr<CalculationParameters> calc = std::make_unique<CalculationParameters>();
    std::unique_ptr<CalculationVariables> cv = std::make_unique<CalculationVariables>();
    Layout(int layers, int n) {
        calc->numberoflayers = layers;
        cv->calcParas = calc.get();
        cv->mesh.numberOfLayers = layers;
        for (int l = 0; l < layers; ++l) {
            cv->mesh.firstPoint[l] = l * n;
            cv->mesh.lastPoint[l] = l * n + n - 1;
        }
        cv->mesh.N = layers * n;
    }
};

using densetest::DenseSolve;

// A diagonally dominant system with rows of very different sizes, the Poisson pattern (unit
// rows at the contacts, continuity rows at the first nodes of layers, one interface coefficient
// per interface, no super-diagonal in interface rows).
struct System {
    trimatrix J;
    std::vector<double> extra, F;
    System(const Layout& lay) : J(lay.cv->mesh.N), extra(lay.calc->numberoflayers, 0.0), F(lay.cv->mesh.N) {
        const MeshData& m = lay.cv->mesh;
        const int N = m.N;
        for (int k = 0; k < N; ++k) {
            const double size = std::pow(10.0, (k * 7) % 13 - 6);
            J[k] = {-size * (1.0 + 0.1 * (k % 3)), size * (4.0 + 0.3 * (k % 5)), -size * (1.5 - 0.1 * (k % 4))};
            F[k] = size * std::sin(0.3 * k);
        }
        J[0] = {0.0, 1.0, 0.0};
        F[0] = 0.0;
        J[N - 1] = {0.0, 1.0, 0.0};
        F[N - 1] = 0.0;
        for (int l = 0; l + 1 < m.numberOfLayers; ++l) {
            const int f = m.firstPoint[l + 1];
            J[f] = {-1.0, 1.0, 0.0};
            F[f] = 0.1 * (l + 1);
            J[f - 1][2] = 0.0;
            extra[l] = J[f - 1][0] * 0.8;
        }
    }
    std::vector<std::vector<double>> Dense(const Layout& lay) const {
        const MeshData& m = lay.cv->mesh;
        const int N = m.N;
        std::vector<std::vector<double>> A(N, std::vector<double>(N, 0.0));
        for (int k = 0; k < N; ++k) {
            if (k > 0) A[k][k - 1] = J[k][0];
            A[k][k] = J[k][1];
            if (k + 1 < N) A[k][k + 1] = J[k][2];
        }
        for (int l = 0; l + 1 < m.numberOfLayers; ++l) A[m.lastPoint[l]][m.lastPoint[l] + 2] = extra[l];
        return A;
    }
};

TEST(TridiagonalSolve, PotentialSystemMatchesDenseElimination) {
    Layout lay(3, 20);
    System s(lay);
    const std::vector<double> expected = DenseSolve(s.Dense(lay), s.F);
    std::vector<double> delta(lay.cv->mesh.N);
    ASSERT_EQ(calculate_dc_delta_psi(*lay.cv, s.J, s.extra, s.F, delta), 0);
    for (int k = 0; k < lay.cv->mesh.N; ++k)
        EXPECT_NEAR(delta[k], expected[k], 1e-10 * (1.0 + std::fabs(expected[k]))) << k;
}

// Layers of unequal node counts, one to five of them: the potential's solve is the dense one, and
// every row (the interface rows with their interface coefficient) is left with 1 as its largest
// magnitude.
TEST(TridiagonalSolve, PotentialSystemOfUnequalLayersMatchesDenseEliminationAndIsScaled) {
    const int sizes[] = {3, 7, 4, 9, 5};
    for (int layers = 1; layers <= 5; ++layers) {
        Layout lay(layers, 1);
        int first = 0;
        for (int l = 0; l < layers; ++l) {
            lay.cv->mesh.firstPoint[l] = first;
            lay.cv->mesh.lastPoint[l] = first + sizes[l] - 1;
            first += sizes[l];
        }
        lay.cv->mesh.N = first;
        const int N = first;
        System s(lay);
        const std::vector<double> expected = DenseSolve(s.Dense(lay), s.F);
        std::vector<double> delta(N);
        ASSERT_EQ(calculate_dc_delta_psi(*lay.cv, s.J, s.extra, s.F, delta), 0) << layers;
        for (int k = 0; k < N; ++k)
            EXPECT_NEAR(delta[k], expected[k], 1e-10 * (1.0 + std::fabs(expected[k]))) << layers << " " << k;
        for (int k = 0; k < N; ++k) {
            double largest =
                std::max({std::fabs(s.J[k][0]), std::fabs(s.J[k][1]), std::fabs(s.J[k][2]), std::fabs(s.F[k])});
            for (int l = 0; l + 1 < layers; ++l)
                if (k == lay.cv->mesh.lastPoint[l]) largest = std::max(largest, std::fabs(s.extra[l]));
            EXPECT_DOUBLE_EQ(largest, 1.0) << layers << " " << k;
        }
    }
}

TEST(TridiagonalSolve, ScalingARowChangesNothing) {
    Layout lay(2, 15);
    System a(lay), b(lay);
    for (int k : {3, 14, 21}) {
        for (double& e : b.J[k]) e *= 1e9;
        b.F[k] *= 1e9;
        if (k == 14) b.extra[0] *= 1e9;
    }
    std::vector<double> da(30), db(30);
    ASSERT_EQ(calculate_dc_delta_psi(*lay.cv, a.J, a.extra, a.F, da), 0);
    ASSERT_EQ(calculate_dc_delta_psi(*lay.cv, b.J, b.extra, b.F, db), 0);
    for (int k = 0; k < 30; ++k) EXPECT_NEAR(da[k], db[k], 1e-12 * (1.0 + std::fabs(da[k]))) << k;
    // The caller's system is left scaled: every row's largest entry is 1.
    for (int k = 0; k < 30; ++k) {
        double largest =
            std::max({std::fabs(b.J[k][0]), std::fabs(b.J[k][1]), std::fabs(b.J[k][2]), std::fabs(b.F[k])});
        if (k == 14) largest = std::max(largest, std::fabs(b.extra[0]));
        EXPECT_DOUBLE_EQ(largest, 1.0) << k;
    }
}

// The carrier system's rows are scaled entry by entry by their largest magnitude (the residue
// included): an empty row is left as it is, a row with an entry that is not a number becomes not a
// number, and every other row is the exact quotient (infinities of both signs in one row included),
// at any row count.
TEST(TridiagonalSolve, CarrierRowsAreEachDividedByTheirLargestMagnitude) {
    struct Case {
        int nanAt;  // entry of row 6 made not a number (3: the residue), or -1
    };
    const double inf = std::numeric_limits<double>::infinity();
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const Case c : {Case{-1}, Case{0}, Case{1}, Case{2}, Case{3}}) {
        Layout lay(1, 11);
        System s(lay);
        s.J[4] = {0.0, 0.0, 0.0};
        s.F[4] = 0.0;
        s.J[8] = {-3.0, -7.5, 2.0};  // the largest entry negative
        s.J[2] = {inf, 1.0, -inf};    // a sum that is not a number, with no entry that is not one
        if (c.nanAt >= 0 && c.nanAt < 3) s.J[6][c.nanAt] = std::nan("");
        if (c.nanAt == 3) s.F[6] = std::nan("");
        const trimatrix J = s.J;
        const std::vector<double> F = s.F;
        std::vector<double> delta(11);
        calculate_dc_delta_u_or_v(*lay.cv, s.J, s.F, delta);
        for (int k = 0; k < 11; ++k) {
            const double scale = std::max({std::fabs(J[k][0]), std::fabs(J[k][1]), std::fabs(J[k][2]), std::fabs(F[k])});
            for (int e = 0; e < 4; ++e) {
                const double before = e < 3 ? J[k][e] : F[k];
                const double after = e < 3 ? s.J[k][e] : s.F[k];
                if (k == 6 && c.nanAt >= 0)
                    EXPECT_TRUE(std::isnan(after)) << c.nanAt << " " << e;
                else if (k == 4)
                    EXPECT_EQ(after, 0.0) << e;
                else
                    EXPECT_TRUE(same(after, before / scale)) << c.nanAt << " row " << k << " entry " << e;
            }
        }
    }
}

// The same at every row count from 1 to 11 with the special row at every place (rows are scaled
// four at a time, the rest one by one): an empty row, one whose largest entry is the residue, one
// with infinities of both signs, one with an entry that is not a number.
TEST(TridiagonalSolve, CarrierRowsAreScaledAsTheirOwnAtEveryPlaceAndCount) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (int n = 1; n <= 11; ++n) {
        Layout lay(1, n);
        for (int at = 0; at < n; ++at) {
            for (int kind = 0; kind < 4; ++kind) {
                trimatrix J(n);
                std::vector<double> F(n), delta(n);
                for (int k = 0; k < n; ++k) {
                    const double size = std::pow(10.0, (k * 7) % 13 - 6);
                    J[k] = {-size * (1.0 + 0.1 * (k % 3)), size * (4.0 + 0.3 * (k % 5)), -size * 1.5};
                    F[k] = size * std::sin(0.3 * k + 0.1);
                }
                if (kind == 0) J[at] = {0.0, 0.0, 0.0}, F[at] = 0.0;
                if (kind == 1) F[at] = -9.0 * std::fabs(J[at][1]);
                if (kind == 2) J[at] = {inf, 1.0, -inf};
                if (kind == 3) J[at][1] = nan;
                const trimatrix J0 = J;
                const std::vector<double> F0 = F;
                calculate_dc_delta_u_or_v(*lay.cv, J, F, delta);
                for (int k = 0; k < n; ++k) {
                    const double scale =
                        std::max({std::fabs(J0[k][0]), std::fabs(J0[k][1]), std::fabs(J0[k][2]), std::fabs(F0[k])});
                    for (int e = 0; e < 4; ++e) {
                        const double before = e < 3 ? J0[k][e] : F0[k];
                        const double after = e < 3 ? J[k][e] : F[k];
                        if (kind == 3 && k == at)
                            EXPECT_TRUE(std::isnan(after)) << n << " " << at << " " << e;
                        else if (kind == 0 && k == at)
                            EXPECT_EQ(after, 0.0) << n << " " << at << " " << e;
                        else
                            EXPECT_TRUE(same(after, before / scale))
                                << n << " " << at << " kind " << kind << " row " << k << " entry " << e;
                    }
                }
            }
        }
    }
}

TEST(TridiagonalSolve, CarrierSystemMatchesDenseElimination) {
    Layout lay(1, 40);
    System s(lay);
    for (int k = 1; k < 39; ++k) s.J[k][2] = -0.7 * std::fabs(s.J[k][1]) / 4.0;
    const std::vector<double> expected = DenseSolve(s.Dense(lay), s.F);
    std::vector<double> delta(40);
    ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, s.J, s.F, delta), 0);
    for (int k = 0; k < 40; ++k) EXPECT_NEAR(delta[k], expected[k], 1e-10 * (1.0 + std::fabs(expected[k]))) << k;
}

TEST(TridiagonalSolve, ZeroPivotsFailWithTheirText) {
    Layout lay(2, 10);
    {
        System s(lay);
        s.J[0] = {0.0, 0.0, 1.0};
        std::vector<double> delta(20);
        EXPECT_EQ(calculate_dc_delta_psi(*lay.cv, s.J, s.extra, s.F, delta), -1);
        EXPECT_EQ(LastLinearSolveDiagnostic(),
                  "calculate_dc_delta_psi: main[0] = 0 at left contact, at start algorithm");
    }
    {
        System s(lay);
        // Row 13 (layer 1) becomes a copy of the eliminated form of its predecessor: zero pivot.
        s.J[13] = {0.0, 0.0, 0.0};
        s.F[13] = 1.0;
        std::vector<double> delta(20);
        EXPECT_EQ(calculate_dc_delta_psi(*lay.cv, s.J, s.extra, s.F, delta), -1);
        EXPECT_EQ(LastLinearSolveDiagnostic(),
                  "calculate_dc_delta_psi: alpha = 0 during forward substitution, meshpoint i = 13, layer j = 1");
    }
    {
        System s(lay);
        s.J[0] = {0.0, 0.0, 0.0};
        s.F[0] = 0.0;
        std::vector<double> delta(20);
        EXPECT_EQ(calculate_dc_delta_u_or_v(*lay.cv, s.J, s.F, delta), -1);
        EXPECT_EQ(LastLinearSolveDiagnostic(),
                  "calculate_dc_delta_u_or_v: main[0] = 0 at left contact, at start algorithm");
        System t(lay);
        t.J[7] = {0.0, 0.0, 0.0};
        t.F[7] = 2.0;
        EXPECT_EQ(calculate_dc_delta_u_or_v(*lay.cv, t.J, t.F, delta), -1);
        EXPECT_EQ(LastLinearSolveDiagnostic(),
                  "calculate_dc_delta_u_or_v: alpha = 0 during forward substitution, meshpoint i = 7 ");
    }
}

// A pivot that is not zero but makes the solution overflow, or a term that is not a number, gives
// no finite update: the solve fails instead of handing it on.
TEST(TridiagonalSolve, NonFiniteSolutionFails) {
    Layout lay(1, 10);
    {
        // After scaling by its right-hand side the pivot is 1e-310: not zero, but the update overflows.
        System s(lay);
        s.J[4] = {0.0, 1e-300, 0.0};
        s.F[4] = 1e10;
        std::vector<double> delta(10);
        EXPECT_EQ(calculate_dc_delta_u_or_v(*lay.cv, s.J, s.F, delta), -1);
        EXPECT_EQ(LastLinearSolveDiagnostic(), "calculate_dc_delta_u_or_v: no finite solution at meshpoint i = 0 ");
    }
    {
        System s(lay);
        s.F[6] = std::nan("");
        std::vector<double> delta(10);
        EXPECT_EQ(calculate_dc_delta_u_or_v(*lay.cv, s.J, s.F, delta), -1);
        System t(lay);
        t.F[6] = std::nan("");
        std::vector<double> e(1, 0.0);
        EXPECT_EQ(calculate_dc_delta_psi(*lay.cv, t.J, e, t.F, delta), -1);
    }
}

// The scans of a carrier solve find the first entry that is not finite, and the first row whose
// plain pivot has lost the one-sign pivot's tie (a relative difference above 1e-6), wherever it
// stands, at any count (lanes of four and the entries left over); a later one changes nothing.
TEST(TridiagonalSolve, ScansFindTheFirstNonFiniteEntryAndTheFirstLostTieAtEveryPlace) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    for (int N = 0; N <= 11; ++N) {
        std::vector<double> x(N), plain(N), tied(N);
        for (int k = 0; k < N; ++k) {
            x[k] = (k % 2 == 0 ? 1.0 : -1.0) * std::pow(10.0, 3 * k - 15);
            tied[k] = x[k];
            plain[k] = tied[k] * (1.0 + 0.5e-6);  // within the rounding allowed
        }
        EXPECT_EQ(FirstNonFinite(x.data(), N), -1) << N;
        EXPECT_EQ(FirstLostTie(plain.data(), tied.data(), N), -1) << N;
        for (int at = 0; at < N; ++at) {
            for (const double bad : {inf, -inf, nan}) {
                std::vector<double> y = x;
                y[at] = bad;
                if (at + 2 < N) y[at + 2] = nan;
                EXPECT_EQ(FirstNonFinite(y.data(), N), at) << N << " " << at;
            }
            std::vector<double> p = plain;
            p[at] = tied[at] * (1.0 - 2e-6);
            if (at + 1 < N) p[at + 1] = -tied[at + 1];
            EXPECT_EQ(FirstLostTie(p.data(), tied.data(), N), at) << N << " " << at;
            std::vector<double> q = plain;
            q[at] = nan;  // a pivot that is not a number differs from none
            EXPECT_EQ(FirstLostTie(q.data(), tied.data(), N), -1) << N << " " << at;
        }
    }
}

// A closed box (no contact recombination) whose rows sum to zero: singular, but a zero residue has
// the zero update.
TEST(TridiagonalSolve, ZeroResidueOfASingularCarrierSystemGivesZeroUpdate) {
    Layout lay(1, 12);
    trimatrix J(12);
    std::vector<double> F(12, 0.0), delta(12, 7.0);
    for (int k = 0; k < 12; ++k)
        J[k] = {k > 0 ? -1.0 : 0.0, (k > 0 ? 1.0 : 0.0) + (k < 11 ? 1.0 : 0.0), k < 11 ? -1.0 : 0.0};
    EXPECT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0);
    for (double d : delta) EXPECT_EQ(d, 0.0);
    F[3] = 1.0;  // a residue it cannot take up
    EXPECT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), -1);
}

// A chain of nodes tied to the rest of the cell only at its first node, through a tie far weaker
// than the couplings between its last nodes (carriers in a thin layer behind a depleted zone), with
// a unit source at its last node. Every link carries the source's flux: x0 = 1 / g and
// x(k+1) = x(k) + 1 / c(k). The plain elimination forms the pivots of the last rows as differences
// of near-equal numbers; the solve keeps the weak tie.
TEST(TridiagonalSolve, WeaklyTiedChainKeepsItsTie) {
    constexpr int n = 40;
    for (const double strongest : {1e13, 1e15, 1e18}) {
        for (const double sign : {1.0, -1.0}) {
            Layout lay(1, n);
            trimatrix J(n);
            std::vector<double> F(n, 0.0), delta(n), c(n - 1);
            const double g = 1.0;
            for (int k = 0; k + 1 < n; ++k) c[k] = std::pow(strongest, static_cast<double>(k) / (n - 2));
            for (int k = 0; k < n; ++k) {
                const double left = k > 0 ? c[k - 1] : 0.0, right = k + 1 < n ? c[k] : 0.0;
                J[k] = {-sign * left, sign * (left + right + (k == 0 ? g : 0.0)), -sign * right};
            }
            F[n - 1] = sign;
            std::vector<double> expected(n);
            expected[0] = 1.0 / g;
            for (int k = 0; k + 1 < n; ++k) expected[k + 1] = expected[k] + 1.0 / c[k];
            ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0) << strongest;
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR(delta[k], expected[k], 1e-12 * expected[k]) << strongest << " " << sign << " " << k;
        }
    }
}

// A closed box of six nodes (no tie of its own, nothing on its left) tied to the rest of the cell
// only through a coupling of 1e-21 of its rows at its last node, the rest tied to a contact at its
// last node; the box's neighbour sees the box strongly in its own row (carriers behind a large band
// step, rows weighted by their own densities). The box's net flux is the sum of its rows' residues:
// - residues 0.1, 0.2 and -0.3, whose sum is the rounding of those numbers: the net flux carries no
//   information, and the box's level follows its neighbour; the update stays of the size of the
//   residues over the couplings, and every other row holds;
// - one residue of 1e-6 alone, a net flux far above rounding: the update is the system's solution,
//   the box's level moved by that flux over the weak tie.
TEST(TridiagonalSolve, RegionBehindAWeakTieMovesOnlyByANetFluxAboveRounding) {
    constexpr int n = 12, last = 5;
    constexpr double weak = 1e-21;
    Layout lay(1, n);
    trimatrix J(n), J0(n);
    for (int k = 0; k < n; ++k) {
        const double left = k == 0 ? 0.0 : k == last + 1 ? 0.5 : 1.0;
        const double right = k == n - 1 ? 0.0 : k == last ? weak : 1.0;
        J0[k] = {-left, left + right + (k == n - 1 ? 1.0 : 0.0), -right};
    }
    const auto holds = [&](const std::vector<double>& F, const std::vector<double>& delta, int k) {
        const double lhs =
            J0[k][1] * delta[k] + (k > 0 ? J0[k][0] * delta[k - 1] : 0.0) + (k + 1 < n ? J0[k][2] * delta[k + 1] : 0.0);
        const double size = std::fabs(J0[k][1] * delta[k]) + (k > 0 ? std::fabs(J0[k][0] * delta[k - 1]) : 0.0) +
                            (k + 1 < n ? std::fabs(J0[k][2] * delta[k + 1]) : 0.0) + std::fabs(F[k]);
        return std::fabs(lhs - F[k]) <= 1e-12 * size;
    };
    {
        std::vector<double> F(n, 0.0), delta(n);
        F[1] = 0.1;
        F[2] = 0.2;
        F[3] = -0.3;
        ASSERT_NE(F[1] + F[2] + F[3], 0.0);  // the premise: a sum of rounding size
        const std::vector<double> given = F;
        J = J0;
        ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0);
        for (int k = 0; k < n; ++k) EXPECT_LT(std::fabs(delta[k]), 1.0) << k;
        for (int k = 0; k < n; ++k) {
            if (k != last) {
                EXPECT_TRUE(holds(given, delta, k)) << k;
            }
        }
    }
    {
        std::vector<double> F(n, 0.0), delta(n);
        F[3] = 1e-6;
        const std::vector<double> given = F;
        J = J0;
        ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0);
        EXPECT_GT(delta[0] - delta[last + 1], 0.5e-6 / weak);
        for (int k = 0; k < n; ++k) EXPECT_TRUE(holds(given, delta, k)) << k;
    }
}

// A region tied to a contact through a chain whose couplings grow to 1e18 of the contact's tie (the
// absorber's holes, held by their contact) and are uniform over its last links, seen by the next
// region's first node through a coupling
// L while it sees that node only through 1e-25 of its own (a large valence-band step), and that node's
// own tie negative (an interface level whose capture from one side falls as the other side's density
// rises): -t. A unit source at that node flows to the far contact h through the couplings U and, over
// the step, into the first region: with R = 1/g + sum 1/c(k) and RB = 1/h + (nB - 1) / U the node's
// update is X = 1 / (1/RB + L / (1 + w R) - t), the first region's last node X w R / (1 + w R). The
// plain elimination loses the first region's tie (its last pivot is zero), and the row's negative
// tie must not keep the one-sign form from the system, since the tie passed on to that row outweighs
// it (by 1e11, 1e3 and 4 times).
TEST(TridiagonalSolve, NegativeTieOutweighedByTheTieBehindIt) {
    constexpr int nA = 30, nB = 10, n = nA + nB;
    constexpr double g = 1.0, w = 1e-25 * 1e18, L = 1e-3 * 1e18, U = 1e18, h = 1e15;
    for (const double t : {1e-11 * L, 1e-3 * L, 0.25 * L}) {
        for (const double sign : {1.0, -1.0}) {
            Layout lay(1, n);
            trimatrix J(n);
            std::vector<double> F(n, 0.0), delta(n), c(nA - 1);
            // The last links equal (a uniform fine mesh at the step): the plain elimination's pivot
            // at the first region's last node comes out exactly zero.
            for (int k = 0; k + 1 < nA; ++k) c[k] = std::pow(1e18, std::min(k, nA - 5) / (nA - 5.0));
            double R = 1.0 / g;
            for (const double ck : c) R += 1.0 / ck;
            const double RB = 1.0 / h + (nB - 1) / U;
            for (int k = 0; k < nA; ++k) {
                const double left = k > 0 ? c[k - 1] : 0.0, right = k + 1 < nA ? c[k] : w;
                J[k] = {-sign * left, sign * (left + right + (k == 0 ? g : 0.0)), -sign * right};
            }
            J[nA] = {-sign * L, sign * (L + U - t), -sign * U};
            for (int k = nA + 1; k < n; ++k) {
                const double right = k + 1 < n ? U : 0.0;
                J[k] = {-sign * U, sign * (U + right + (k == n - 1 ? h : 0.0)), -sign * right};
            }
            F[nA] = sign;
            const double X = 1.0 / (1.0 / RB + L / (1.0 + w * R) - t);
            std::vector<double> expected(n);
            expected[nA - 1] = X * w * R / (1.0 + w * R);
            const double phi = expected[nA - 1] / R;  // the flux over the step into the first region
            expected[0] = phi / g;
            for (int k = 0; k + 1 < nA - 1; ++k) expected[k + 1] = expected[k] + phi / c[k];
            const double psi = X / RB;  // the flux to the far contact
            expected[n - 1] = psi / h;
            for (int k = n - 2; k >= nA; --k) expected[k] = expected[k + 1] + psi / U;
            ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0) << t << " " << sign;
            for (int k = 0; k < n; ++k)
                EXPECT_NEAR(delta[k], expected[k], 1e-12 * std::fabs(expected[k])) << t << " " << sign << " " << k;
        }
    }
}

}  // namespace

// A closed box of six nodes whose only tie, 1e-21 of its rows, is lost to rounding in the plain
// elimination (an exact zero pivot), in a system with one row whose couplings outweigh its diagonal
// by 1e-6 of it (an interface level's capture from one side falling as the other side's density
// rises). Neither elimination can solve it alone; the update is the solution of the system with that
// row's diagonal raised to the sum of its couplings: every other row holds, and that row misses its
// residue by exactly the raise times its update.
TEST(TridiagonalSolve, RowOutweighedByItsCouplingsBesideALostTie) {
    constexpr int n = 14, last = 5, outweighed = 10;
    constexpr double weak = 1e-21, excess = 1e-6;
    Layout lay(1, n);
    trimatrix J0(n);
    for (int k = 0; k < n; ++k) {
        const double left = k == 0 ? 0.0 : 1.0;
        const double right = k == n - 1 ? 0.0 : k == last ? weak : 1.0;
        J0[k] = {-left, left + right + (k == n - 1 ? 1.0 : 0.0), -right};
    }
    J0[outweighed][1] -= excess * J0[outweighed][1];
    std::vector<double> F(n, 0.0), delta(n);
    F[2] = 1e-3;
    F[outweighed] = 0.5;
    F[n - 2] = -0.25;
    const std::vector<double> given = F;
    trimatrix J = J0;
    ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0) << LastLinearSolveDiagnostic();
    const double raise = -(J0[outweighed][0] + J0[outweighed][1] + J0[outweighed][2]);
    ASSERT_GT(raise, 0.0);
    for (int k = 0; k < n; ++k) {
        ASSERT_TRUE(std::isfinite(delta[k])) << k;
        const double lhs = J0[k][1] * delta[k] + (k > 0 ? J0[k][0] * delta[k - 1] : 0.0) +
                           (k + 1 < n ? J0[k][2] * delta[k + 1] : 0.0);
        const double size = std::fabs(J0[k][1] * delta[k]) + (k > 0 ? std::fabs(J0[k][0] * delta[k - 1]) : 0.0) +
                            (k + 1 < n ? std::fabs(J0[k][2] * delta[k + 1]) : 0.0) + std::fabs(given[k]);
        const double expected = k == outweighed ? given[k] - raise * delta[k] : given[k];
        EXPECT_NEAR(lhs, expected, 1e-12 * size) << k;
    }
}

// The weakly tied chain above (x0 = 1 / g, x(k+1) = x(k) + 1 / c(k), a unit source at its last node)
// followed by one row that reads the chain's last node and has a negative tie (its coupling to the
// chain outweighs its diagonal, an interface level past a large band step), the chain's last row
// not reading it: the one-sign elimination stops at that row, and the plain one has lost the
// chain's tie before it. With the one-sign elimination past negative ties the chain keeps its
// closed form, and the row, taken as tied to nothing, has its diagonal raised to its coupling
// (x = (F + L x(n-1)) / L, an approximate Jacobian's update); without it the plain update stands
// and the chain's nodes are far from their closed form. Each such solve is counted.
TEST(TridiagonalSolve, ChainLostBeforeANegativeTieKeepsItsTieWithTheOneSignForm) {
    constexpr int n = 40;
    for (const double strongest : {1e13, 1e15}) {
        Layout lay(1, n + 1);
        trimatrix J(n + 1);
        std::vector<double> F(n + 1, 0.0), c(n - 1), expected(n + 1);
        const double g = 1.0, L = 3.0 * strongest, D = strongest;
        for (int k = 0; k + 1 < n; ++k) c[k] = std::pow(strongest, static_cast<double>(k) / (n - 2));
        for (int k = 0; k < n; ++k) {
            const double left = k > 0 ? c[k - 1] : 0.0, right = k + 1 < n ? c[k] : 0.0;
            J[k] = {-left, left + right + (k == 0 ? g : 0.0), -right};
        }
        J[n] = {-L, D, 0.0};
        F[n - 1] = 1.0;
        F[n] = 0.5 * strongest;
        expected[0] = 1.0 / g;
        for (int k = 0; k + 1 < n; ++k) expected[k + 1] = expected[k] + 1.0 / c[k];
        expected[n] = (F[n] + L * expected[n - 1]) / std::max(D, L);

        const auto solve = [&](std::vector<double>& delta) {
            trimatrix A = J;
            std::vector<double> b = F;
            delta.assign(n + 1, 0.0);
            return calculate_dc_delta_u_or_v(*lay.cv, A, b, delta);
        };
        std::vector<double> plain, oneSign;
        const long before = SolvesLostTieBeforeNegativeTie();
        ASSERT_EQ(solve(plain), 0) << strongest;
        EXPECT_EQ(SolvesLostTieBeforeNegativeTie(), before + 1) << strongest;
        double worst = 0.0;
        for (int k = 0; k < n; ++k) worst = std::max(worst, std::fabs(plain[k] - expected[k]) / expected[k]);
        EXPECT_GT(worst, 1e-3) << strongest;
        {
            const OneSignPastNegativeTies form;
            ASSERT_EQ(solve(oneSign), 0) << strongest;
        }
        for (int k = 0; k <= n; ++k)
            EXPECT_NEAR(oneSign[k], expected[k], 1e-12 * std::fabs(expected[k])) << strongest << " " << k;
        // The form ends with its scope.
        std::vector<double> again;
        ASSERT_EQ(solve(again), 0);
        EXPECT_EQ(again, plain) << strongest;
    }
}

// A chain of equal, strong ties (no tie for rounding to lose) ending in a row with a negative tie,
// at every length: the one-sign elimination stops at that last row and the plain one has lost
// nothing before it, so the solve is not counted as a lost tie before a negative one, and the
// update is the plain elimination's, which solves the system.
TEST(TridiagonalSolve, NegativeTieAfterAChainThatLostNothingIsNotCounted) {
    for (int n = 2; n <= 9; ++n) {
        Layout lay(1, n);
        trimatrix J0(n);
        for (int k = 0; k + 1 < n; ++k) {
            const double left = k > 0 ? 1.0 : 0.0;
            J0[k] = {-left, left + 1.0 + (k == 0 ? 1.0 : 0.0), -1.0};
        }
        J0[n - 1] = {-3.0, 1.0, 0.0};  // its coupling outweighs its diagonal
        std::vector<double> F(n, 0.0), delta(n, 0.0);
        F[0] = 1.0;
        F[n - 1] = -0.5;
        const std::vector<double> given = F;
        trimatrix J = J0;
        const long before = SolvesLostTieBeforeNegativeTie();
        ASSERT_EQ(calculate_dc_delta_u_or_v(*lay.cv, J, F, delta), 0) << n;
        EXPECT_EQ(SolvesLostTieBeforeNegativeTie(), before) << n;
        for (int k = 0; k < n; ++k) {
            const double lhs = J0[k][1] * delta[k] + (k > 0 ? J0[k][0] * delta[k - 1] : 0.0) +
                               (k + 1 < n ? J0[k][2] * delta[k + 1] : 0.0);
            EXPECT_NEAR(lhs, given[k], 1e-12 * (1.0 + std::fabs(delta[k]) * 4.0)) << n << " " << k;
        }
    }
}
