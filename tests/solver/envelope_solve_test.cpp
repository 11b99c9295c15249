// The envelope LU solve of a tridiagonal matrix with off-band elements against dense elimination of
// the same matrix: random diagonally dominant systems with nested, overlapping and consecutive
// envelopes, the small patterns whose fill-in or neighbouring envelopes test one rule each, and the
// failures, which leave the solution as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "solver/envelope_solve.h"
#include "solver/sparse_elements.h"
#include "solver/tridiagonal.h"
#include "tests/support/dense_solve.h"

namespace {

double MaxRelativeError(const std::vector<double>& x, const std::vector<double>& ref) {
    double scale = 0.0, error = 0.0;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        scale = std::max(scale, std::fabs(ref[i]));
        error = std::max(error, std::fabs(x[i] - ref[i]));
    }
    return error / scale;
}

// A system: band, off-band elements (both positions of every pair), right-hand side, and the same
// matrix in dense form.
struct System {
    int N;
    trimatrix J;
    OffBandElements off;
    std::vector<double> F;
    std::vector<std::vector<double>> A;

    explicit System(int n) : N(n), J(n), F(n), A(n, std::vector<double>(n, 0.0)) {}

    void Band(std::mt19937& rng) {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (int k = 0; k < N; ++k) J[k] = {k > 0 ? u(rng) : 0.0, 0.0, k + 1 < N ? u(rng) : 0.0};
        for (int k = 0; k < N; ++k) F[k] = u(rng);
    }
    // Adds the pair (r, s), (s, r) with random values.
    void Pair(int r, int s, std::mt19937& rng) {
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (const std::array<int, 2> q : {std::array<int, 2>{r, s}, std::array<int, 2>{s, r}}) {
            off.pairs.push_back(q);
            off.values.push_back(u(rng));
        }
        off.count = static_cast<int>(off.values.size());
    }
    // Diagonal dominance by rows, then the dense copy.
    void Finish(std::mt19937& rng) {
        std::vector<double> sum(N, 0.0);
        for (int k = 0; k < N; ++k) sum[k] = std::fabs(J[k][0]) + std::fabs(J[k][2]);
        for (int i = 0; i < off.count; ++i) sum[off.pairs[i][0]] += std::fabs(off.values[i]);
        std::uniform_real_distribution<double> u(1.1, 2.0);
        for (int k = 0; k < N; ++k) J[k][1] = (k % 2 == 0 ? 1.0 : -1.0) * (sum[k] * u(rng) + 0.1);
        for (int k = 0; k < N; ++k)
            for (int d = -1; d <= 1; ++d)
                if (k + d >= 0 && k + d < N) A[k][k + d] += J[k][d + 1];
        for (int i = 0; i < off.count; ++i) A[off.pairs[i][0]][off.pairs[i][1]] += off.values[i];
    }
};

// Random systems: profile rows at random places with envelopes of random width, and the forms
// that stress the factorisation in particular: envelopes inside each other, crossing each other,
// and profile rows one after the other.
TEST(EnvelopeSolve, RandomSystemsMatchDenseElimination) {
    std::mt19937 rng(20260613);
    struct Case {
        std::string name;
        int N;
        int rows;
        int width;
    };
    for (const Case& c : {Case{"few narrow", 40, 4, 5}, Case{"many wide", 300, 50, 120}, Case{"largest", 1000, 50, 200},
                          Case{"wide on small", 120, 30, 100}}) {
        SCOPED_TRACE(c.name);
        for (int trial = 0; trial < 3; ++trial) {
            System s(c.N);
            s.Band(rng);
            std::uniform_int_distribution<int> row(2, c.N - 1);
            for (int p = 0; p < c.rows; ++p) {
                const int R = row(rng);
                std::uniform_int_distribution<int> w(2, std::min(c.width, R));
                const int F = R - w(rng);
                s.Pair(R, F, rng);
                // Sometimes a second element inside the envelope, and a neighbouring profile row.
                if (p % 3 == 0 && R - F > 3) s.Pair(R, F + 2, rng);
                if (p % 4 == 1 && R + 1 < c.N) s.Pair(R + 1, std::max(0, F - 3), rng);
            }
            // Nested, overlapping and consecutive envelopes at fixed places.
            const int m = c.N / 2;
            s.Pair(m, m - 20 < 0 ? 0 : m - 20, rng);
            s.Pair(m - 5, m - 10, rng);
            s.Pair(m + 5, m - 15 < 0 ? 0 : m - 15, rng);
            s.Pair(m + 6, m + 2, rng);
            s.Pair(m + 7, m + 4, rng);
            s.Finish(rng);
            std::vector<double> delta(c.N, 0.0);
            EnvelopeWork work;
            ASSERT_EQ(SolveEnvelope(s.J, s.F, s.off, delta, c.N, work), 0);
            EXPECT_LT(MaxRelativeError(delta, densetest::DenseSolve(s.A, s.F)), 1e-12);
        }
    }
}

// Small patterns, each with its own rule: no off-band element (the plain LU of the band), one node,
// a single envelope, two one-column envelopes, consecutive profile rows, fill-in inside the
// envelope, an element within the band handed in the list.
TEST(EnvelopeSolve, SmallPatternsMatchDenseElimination) {
    struct Case {
        std::string name;
        int N;
        std::vector<std::array<int, 2>> pairs;
    };
    const Case cases[] = {
        {"no off-band element", 8, {}},
        {"one node", 1, {}},
        {"one envelope (5, 2)", 7, {{5, 2}}},
        {"two one-column envelopes", 9, {{3, 1}, {7, 5}}},
        {"row R - 1 a profile row too", 9, {{5, 2}, {6, 3}}},
        {"fill-in of (4, 1)", 6, {{4, 1}}},
        {"nested", 10, {{8, 1}, {6, 3}}},
        {"element on the band", 6, {{3, 2}, {5, 1}}},
        {"row 0 in an envelope", 6, {{5, 0}}},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System s(c.N);
        s.Band(rng);
        for (const auto& p : c.pairs) s.Pair(p[0], p[1], rng);
        s.Finish(rng);
        const std::vector<double> ref = densetest::DenseSolve(s.A, s.F);
        std::vector<double> delta(c.N, 0.0);
        EnvelopeWork work;
        ASSERT_EQ(SolveEnvelope(s.J, s.F, s.off, delta, c.N, work), 0);
        EXPECT_LT(MaxRelativeError(delta, ref), 1e-14);
        if (c.N == 1) {
            EXPECT_EQ(delta[0], s.F[0] / s.J[0][1]);
        }
    }
}

// The same work object serves systems of any size in turn, and gives the same results as fresh
// ones.
TEST(EnvelopeSolve, ReusedWorkGivesTheSameSolution) {
    std::mt19937 rng(11);
    EnvelopeWork shared;
    for (int n : {50, 200, 30, 200}) {
        System s(n);
        s.Band(rng);
        s.Pair(n - 1, 3, rng);
        s.Pair(n / 2, n / 2 - 7, rng);
        s.Finish(rng);
        std::vector<double> a(n, 0.0), b(n, 0.0);
        EnvelopeWork fresh;
        ASSERT_EQ(SolveEnvelope(s.J, s.F, s.off, a, n, shared), 0);
        ASSERT_EQ(SolveEnvelope(s.J, s.F, s.off, b, n, fresh), 0);
        EXPECT_EQ(a, b);
    }
}

// No system, a zero pivot inside the factorisation and at the last row, a pivot that is not a
// number, a pair outside the matrix: -1, and the solution keeps what it held.
TEST(EnvelopeSolve, FailuresLeaveTheSolutionUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::string name;
        int N;
        int row;       // row whose band is set to make its pivot zero (-1: none)
        double value;  // diagonal of row 0 when not 1
        std::array<int, 2> pair;
    };
    const Case cases[] = {
        {"no system", 0, -1, 1.0, {0, 0}},
        {"zero pivot inside", 8, 3, 1.0, {6, 1}},
        {"zero pivot in the last row", 8, 7, 1.0, {6, 1}},
        {"zero first pivot", 8, -1, 0.0, {6, 1}},
        {"pivot not a number", 8, -1, nan, {6, 1}},
        {"pair outside", 8, -1, 1.0, {9, 1}},
        {"band alone, zero pivot inside", 8, 3, 1.0, {-1, -1}},
        {"band alone, pivot not a number", 8, -1, nan, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = std::max(c.N, 1);
        trimatrix J(n);
        for (int k = 0; k < n; ++k) J[k] = {k > 0 ? 0.5 : 0.0, 4.0, k + 1 < n ? 0.5 : 0.0};
        J[0][1] = c.value;
        if (c.row > 0) {
            // U[row][row] = b - L U = b - (a / U[row-1][row-1]) c: zero for b = a c / pivot.
            J[c.row - 1] = {c.row - 1 > 0 ? 0.0 : 0.0, 1.0, 1.0};
            if (c.row - 1 > 0) J[c.row - 2][2] = 0.0;
            J[c.row] = {1.0, 1.0, c.row + 1 < n ? 0.5 : 0.0};
        }
        OffBandElements off;
        off.pairs = {c.pair, {c.pair[1], c.pair[0]}};
        off.values = {0.0, 0.0};
        off.count = c.N > 0 && c.pair[0] >= 0 ? 2 : 0;
        std::vector<double> F(n, 1.0), delta(n, 42.0);
        EnvelopeWork work;
        EXPECT_EQ(SolveEnvelope(J, F, off, delta, c.N, work), -1);
        EXPECT_EQ(delta, std::vector<double>(n, 42.0));
    }
}

}  // namespace
