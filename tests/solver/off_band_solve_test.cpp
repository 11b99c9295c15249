// The linear solves with off-band tunnelling elements against dense elimination of the same matrix:
// scalar, lumped (u, v) and fully coupled (psi, u, v) systems, rows of very different size, few
// and many off-band columns (more than one Krylov cycle), and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/calculation_variables.h"
#include "solver/block_tridiagonal.h"
#include "solver/off_band_solve.h"
#include "solver/sparse_elements.h"
#include "tests/support/dense_solve.h"

namespace {

// A reproducible number in [-1, 1).
double Noise(int i) { return std::sin(12.9898 * i + 78.233 * std::sin(0.37 * i)); }

// Off-band elements at the given (row, column) positions with their mirrors, each value `size`
// times a number in [0.5, 1.5).
OffBandElements Pattern(const std::vector<std::array<int, 2>>& positions, double size) {
    OffBandElements off;
    for (const auto& p : positions)
        for (const std::array<int, 2> q : {p, std::array<int, 2>{p[1], p[0]}}) {
            off.pairs.push_back(q);
            off.values.push_back(size * (1.0 + 0.5 * Noise(q[0] * 31 + q[1])));
        }
    off.count = static_cast<int>(off.values.size());
    return off;
}

double MaxRelativeError(const std::vector<double>& x, const std::vector<double>& ref) {
    double scale = 0.0, error = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        scale = std::max(scale, std::fabs(ref[i]));
        error = std::max(error, std::fabs(x[i] - ref[i]));
    }
    return error / scale;
}

struct ScalarCase {
    std::string name;
    int N;
    std::vector<std::array<int, 2>> positions;
    double size;      // of the off-band elements, against a diagonal of about 2
    double rowSpread; // decades between the largest and the smallest row
};

// Contact-like paths from node 1 to a node deep in the cell, a spike's paths from one source node
// to several, every node coupled to the one 5 further on (more columns than one Krylov cycle holds).
class ScalarOffBand : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(ScalarOffBand, MatchesDenseElimination) {
    const ScalarCase& c = GetParam();
    const int N = c.N;
    trimatrix J(N);
    std::vector<double> F(N), delta(N, 0.0);
    std::vector<std::vector<double>> A(N, std::vector<double>(N, 0.0));
    const OffBandElements off = Pattern(c.positions, c.size);
    std::vector<double> rowScale(N);
    for (int k = 0; k < N; ++k) rowScale[k] = std::pow(10.0, c.rowSpread * (0.5 + 0.5 * Noise(7 * k + 3)));
    for (int k = 0; k < N; ++k) {
        J[k] = {k > 0 ? -1.0 + 0.2 * Noise(k) : 0.0, 2.5 + 0.3 * Noise(k + 100), k + 1 < N ? -1.0 : 0.0};
        F[k] = Noise(k + 500);
    }
    std::vector<OffBandElements> scaled(1, off);
    for (int i = 0; i < off.count; ++i) scaled[0].values[i] *= rowScale[off.pairs[i][0]];
    for (int k = 0; k < N; ++k) {
        for (double& e : J[k]) e *= rowScale[k];
        F[k] *= rowScale[k];
        for (int d = -1; d <= 1; ++d)
            if (k + d >= 0 && k + d < N) A[k][k + d] = J[k][d + 1];
    }
    for (int i = 0; i < off.count; ++i) A[off.pairs[i][0]][off.pairs[i][1]] += scaled[0].values[i];
    const trimatrix band = J;
    const std::vector<double> rhs = F;
    ASSERT_EQ(SolveScalarWithOffBand(J, F, scaled[0], delta, N), 0);
    EXPECT_LT(MaxRelativeError(delta, densetest::DenseSolve(A, F)), 1e-10);
    // Nothing handed in is changed.
    for (int k = 0; k < N; ++k) {
        EXPECT_EQ(J[k], band[k]);
        EXPECT_EQ(F[k], rhs[k]);
    }
}

std::vector<std::array<int, 2>> EveryFifth(int N) {
    std::vector<std::array<int, 2>> p;
    for (int k = 0; k + 5 < N; ++k) p.push_back({k, k + 5});
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, ScalarOffBand,
    ::testing::Values(ScalarCase{"ContactPath", 40, {{30, 1}}, 3.0, 0.0},
                      ScalarCase{"ContactPathsFromFarRows", 60, {{20, 1}, {35, 1}, {50, 2}}, 40.0, 12.0},
                      ScalarCase{"SpikeFan", 50, {{10, 14}, {10, 20}, {10, 31}, {11, 25}}, 0.8, 6.0},
                      ScalarCase{"ManyColumns", 200, EveryFifth(200), 0.3, 8.0}),
    [](const ::testing::TestParamInfo<ScalarCase>& i) { return i.param.name; });

// A band that cannot be factored is refused; so is a system with no node.
TEST(ScalarOffBand, SingularBandIsRefused) {
    const int N = 6;
    trimatrix J(N);
    std::vector<double> F(N, 1.0), delta(N, 7.0);
    for (int k = 0; k < N; ++k) J[k] = {0.0, k == 0 ? 0.0 : 1.0, 0.0};
    const OffBandElements off = Pattern({{4, 1}}, 1.0);
    EXPECT_EQ(SolveScalarWithOffBand(J, F, off, delta, N), -1);
    EXPECT_EQ(delta[3], 7.0);
    EXPECT_EQ(SolveScalarWithOffBand(J, F, off, delta, 0), -1);
}

// A mesh record of consecutive layers with the node counts given.
MeshData MeshOfLayers(std::initializer_list<int> layers) {
    MeshData mesh;
    int k = 0, l = 0;
    for (const int count : layers) {
        mesh.firstPoint[l] = k;
        k += count;
        mesh.lastPoint[l] = k - 1;
        mesh.pointsInLayer[l] = count;
        ++l;
    }
    mesh.N = k;
    mesh.numberOfLayers = l;
    return mesh;
}

// The coupled system of three layers with interface blocks, electron paths from the first layer to
// the third and hole paths within the second, against dense elimination.
TEST(CoupledOffBand, MatchesDenseElimination) {
    const MeshData mesh = MeshOfLayers({12, 15, 13});
    const int N = mesh.N, n = 3 * N;
    Phiuv_trimatrix J(N);
    row_of_3x3_matrices E(3);
    Phiuv_row F(N), X(N);
    std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
    int seed = 1;
    for (int i = 0; i < N; ++i) {
        const double rows[3] = {1.0, 1e8, 1e-5};  // psi, u and v rows in very different units
        for (int a = 0; a < 3; ++a) {
            for (int c = 0; c < 3; ++c) {
                const double coupling = a == c ? 1.0 : 0.2;
                J.lower[i][a][c] = i > 0 ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.upper[i][a][c] = i + 1 < N ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.diagonal[i][a][c] = rows[a] * (a == c ? 3.0 + 0.2 * Noise(seed++) : 0.2 * Noise(seed++));
            }
            F.row[i][a] = rows[a] * Noise(seed++);
        }
    }
    // Interface blocks: the potential row of a layer's last node couples to the node two further on.
    for (int l = 0; l < 2; ++l) {
        E[l] = matrix_3x3{};
        E[l][0][0] = 0.4;
        E[l][0][1] = 0.1;
    }
    const OffBandElements electrons = Pattern({{20, 3}, {33, 2}}, 5e8);
    const OffBandElements holes = Pattern({{14, 22}, {15, 25}}, 2e-5);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c) {
                A[3 * i + a][3 * i + c] += J.diagonal[i][a][c];
                if (i > 0) A[3 * i + a][3 * (i - 1) + c] += J.lower[i][a][c];
                if (i + 1 < N) A[3 * i + a][3 * (i + 1) + c] += J.upper[i][a][c];
            }
    for (int l = 0; l < 2; ++l)
        for (int a = 0; a < 3; ++a)
            for (int c = 0; c < 3; ++c) A[3 * mesh.lastPoint[l] + a][3 * (mesh.lastPoint[l] + 2) + c] += E[l][a][c];
    for (int i = 0; i < electrons.count; ++i)
        A[3 * electrons.pairs[i][0] + 1][3 * electrons.pairs[i][1] + 1] += electrons.values[i];
    for (int i = 0; i < holes.count; ++i)
        A[3 * holes.pairs[i][0] + 2][3 * holes.pairs[i][1] + 2] += holes.values[i];
    std::vector<double> b(n);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) b[3 * i + a] = F.row[i][a];
    const std::vector<double> ref = densetest::DenseSolve(A, b);

    ASSERT_EQ(SolveCoupledWithOffBand(J, E, F, electrons, holes, X, mesh), 0);
    for (int a = 0; a < 3; ++a) {  // each variable against its own size
        std::vector<double> x, r;
        for (int i = 0; i < N; ++i) {
            x.push_back(X.row[i][a]);
            r.push_back(ref[3 * i + a]);
        }
        EXPECT_LT(MaxRelativeError(x, r), 1e-9) << "variable " << a;
    }
    // Without off-band elements the answer is the block solve's.
    const OffBandElements none;
    Phiuv_row Y(N);
    ASSERT_EQ(tridiagonal_3x3(J, E, F, Y, mesh), 0);
    ASSERT_EQ(SolveCoupledWithOffBand(J, E, F, none, none, X, mesh), 0);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(X.row[i][a], Y.row[i][a], 1e-12 * (std::fabs(Y.row[i][a]) + 1e-300));
}

// The lumped (u, v) system with electron paths against dense elimination.
TEST(LumpedOffBand, MatchesDenseElimination) {
    const int N = 30, n = 60;
    uv_trimatrix J(N);
    uv_row F(N), X(N);
    std::vector<std::vector<double>> A(n, std::vector<double>(n, 0.0));
    int seed = 3;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) {
            for (int c = 0; c < 2; ++c) {
                const double coupling = a == c ? 1.0 : 0.1;
                J.lower[i][a][c] = i > 0 ? coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.upper[i][a][c] = i + 1 < N ? coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.diagonal[i][a][c] = a == c ? 2.6 + 0.2 * Noise(seed++) : 0.1 * Noise(seed++);
            }
            F.row[i][a] = Noise(seed++);
        }
    const OffBandElements electrons = Pattern({{25, 1}, {18, 2}}, 4.0);
    const OffBandElements none;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a)
            for (int c = 0; c < 2; ++c) {
                A[2 * i + a][2 * i + c] += J.diagonal[i][a][c];
                if (i > 0) A[2 * i + a][2 * (i - 1) + c] += J.lower[i][a][c];
                if (i + 1 < N) A[2 * i + a][2 * (i + 1) + c] += J.upper[i][a][c];
            }
    for (int i = 0; i < electrons.count; ++i)
        A[2 * electrons.pairs[i][0]][2 * electrons.pairs[i][1]] += electrons.values[i];
    std::vector<double> b(n);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) b[2 * i + a] = F.row[i][a];
    const std::vector<double> ref = densetest::DenseSolve(A, b);
    ASSERT_EQ(SolveLumpedWithOffBand(J, F, electrons, none, X, N), 0);
    std::vector<double> x;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) x.push_back(X.row[i][a]);
    EXPECT_LT(MaxRelativeError(x, ref), 1e-10);
}

// Elements joining one carrier's rows to the other carrier's variable at far nodes, as the two ends
// of a tunnel path do: u row i to v at node i + 6 and v row i + 6 to u at node i, over a stretch
// of nodes, beside the electron off-band elements. Against dense elimination, for elements as small
// as the band's and for elements ten thousand times its diagonal (one-way rates against the net
// rate of a tunnel junction). Within their reach the system is eliminated directly: no Krylov step.
class CrossOffBand : public ::testing::TestWithParam<double> {};

// The rows of block system J (block size B, N nodes) as a dense matrix.
template <class Blocks>
std::vector<std::vector<double>> DenseOf(const Blocks& J, int N, int B) {
    std::vector<std::vector<double>> A(B * N, std::vector<double>(B * N, 0.0));
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < B; ++a)
            for (int c = 0; c < B; ++c) {
                A[B * i + a][B * i + c] += J.diagonal[i][a][c];
                if (i > 0) A[B * i + a][B * (i - 1) + c] += J.lower[i][a][c];
                if (i + 1 < N) A[B * i + a][B * (i + 1) + c] += J.upper[i][a][c];
            }
    return A;
}

// Path ends between the u and v places of a block system (block size B) over nodes first..last.
CrossElements PathEnds(int first, int last, int reach, int B, int uPlace, int vPlace, double size) {
    CrossElements cross;
    for (int i = first; i <= last; ++i) {
        const int j = i + reach;
        cross.Add(B * i + uPlace, B * j + vPlace, size * (1.0 + 0.5 * Noise(13 * i + 1)));
        cross.Add(B * j + vPlace, B * i + uPlace, size * (1.0 + 0.5 * Noise(17 * i + 5)));
    }
    return cross;
}

TEST_P(CrossOffBand, CoupledMatchesDenseElimination) {
    const double size = GetParam();
    const MeshData mesh = MeshOfLayers({20, 22});
    const int N = mesh.N, n = 3 * N;
    Phiuv_trimatrix J(N);
    row_of_3x3_matrices E(2);
    Phiuv_row F(N), X(N);
    int seed = 11;
    const double rows[3] = {1.0, 1e6, 1e-4};
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) {
            for (int c = 0; c < 3; ++c) {
                const double coupling = a == c ? 1.0 : 0.2;
                J.lower[i][a][c] = i > 0 ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.upper[i][a][c] = i + 1 < N ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.diagonal[i][a][c] = rows[a] * (a == c ? 3.0 + 0.2 * Noise(seed++) : 0.2 * Noise(seed++));
            }
            F.row[i][a] = rows[a] * Noise(seed++);
        }
    E[0] = matrix_3x3{};
    E[0][0][0] = 0.4;
    E[0][0][2] = 0.1;
    const OffBandElements electrons = Pattern({{30, 2}}, 2e6);
    const OffBandElements none;
    // u rows in units of 1e6, v rows of 1e-4: each path end in its row's units.
    CrossElements cross = PathEnds(12, 26, 6, 3, 1, 2, size);
    for (int q = 0; q < cross.count; ++q) cross.values[q] *= rows[cross.pairs[q][0] % 3];
    std::vector<std::vector<double>> A = DenseOf(J, N, 3);
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) A[3 * mesh.lastPoint[0] + a][3 * (mesh.lastPoint[0] + 2) + c] += E[0][a][c];
    for (int i = 0; i < electrons.count; ++i)
        A[3 * electrons.pairs[i][0] + 1][3 * electrons.pairs[i][1] + 1] += electrons.values[i];
    for (int q = 0; q < cross.count; ++q) A[cross.pairs[q][0]][cross.pairs[q][1]] += cross.values[q];
    std::vector<double> b(n);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) b[3 * i + a] = F.row[i][a];
    const std::vector<double> ref = densetest::DenseSolve(A, b);
    const Phiuv_trimatrix band = J;
    ASSERT_EQ(SolveCoupledWithCross(J, E, F, electrons, none, cross, X, mesh), 0);
    EXPECT_EQ(LastOffBandSolveSteps(), 0);
    for (int a = 0; a < 3; ++a) {
        std::vector<double> x, r;
        for (int i = 0; i < N; ++i) {
            x.push_back(X.row[i][a]);
            r.push_back(ref[3 * i + a]);
        }
        EXPECT_LT(MaxRelativeError(x, r), 1e-9) << "variable " << a;
    }
    for (int i = 0; i < N; ++i) EXPECT_EQ(J.diagonal[i], band.diagonal[i]);
    // Without cross elements the answer is that of the solve without them.
    Phiuv_row Y(N);
    ASSERT_EQ(SolveCoupledWithOffBand(J, E, F, electrons, none, Y, mesh), 0);
    ASSERT_EQ(SolveCoupledWithCross(J, E, F, electrons, none, CrossElements{}, X, mesh), 0);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) EXPECT_NEAR(X.row[i][a], Y.row[i][a], 1e-10 * (std::fabs(Y.row[i][a]) + 1e-300));
}

// The band solution stands as the answer exactly when its scaled residue in the whole system,
// relative to the scaled right-hand side, is within the tolerance of 1e-12; else the answer is
// completed until it is. One weak far element (and its empty mirror) in a u row is sized so that
// the ratio lands just below or just above the tolerance, or far from it; the potential rows are
// of ordinary size or so small that their row scale is below 2^-1000. With an interface, the far
// element lies in the u row of the first layer's last node, whose interface block entry sets that
// row's scale.
struct ThresholdCase {
    double ratio;      // of the band solution's scaled residue to the scaled right-hand side, in 1e-12
    double potential;  // size of the potential rows
    bool interface = false;
};

class CoupledOffBandThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(CoupledOffBandThreshold, BandSolutionStandsExactlyWithinTheTolerance) {
    const ThresholdCase c = GetParam();
    const MeshData mesh = c.interface ? MeshOfLayers({7, 7}) : MeshOfLayers({14});
    const int N = mesh.N, n = 3 * N;
    Phiuv_trimatrix J(N);
    row_of_3x3_matrices E(2);
    Phiuv_row F(N), X(N), band(N);
    int seed = 5;
    const double rows[3] = {c.potential, 1e8, 1e-5};
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) {
            for (int q = 0; q < 3; ++q) {
                const double coupling = a == q ? 1.0 : 0.2;
                J.lower[i][a][q] = i > 0 ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.upper[i][a][q] = i + 1 < N ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.diagonal[i][a][q] = rows[a] * (a == q ? 3.0 + 0.2 * Noise(seed++) : 0.2 * Noise(seed++));
            }
            F.row[i][a] = rows[a] * Noise(seed++);
        }
    E[0] = E[1] = matrix_3x3{};
    const int k = mesh.lastPoint[0];
    if (c.interface) {
        E[0][0][0] = 0.4 * rows[0];
        E[0][1][2] = 20.0 * rows[1];
    }
    ASSERT_EQ(tridiagonal_3x3(J, E, F, band, mesh), 0);
    // Row scales: the largest entry of each row (the far element is far smaller).
    std::vector<long double> s(n);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) {
            double m = 0.0;
            for (int q = 0; q < 3; ++q)
                m = std::max({m, std::fabs(J.lower[i][a][q]), std::fabs(J.diagonal[i][a][q]),
                              std::fabs(J.upper[i][a][q])});
            if (c.interface && i == k)
                for (int q = 0; q < 3; ++q) m = std::max(m, std::fabs(E[0][a][q]));
            s[3 * i + a] = m;
        }
    long double fnorm = 0.0L;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) fnorm += std::pow(F.row[i][a] / s[3 * i + a], 2.0L);
    fnorm = std::sqrt(fnorm);
    const int row = c.interface ? k : 9, column = 2;
    OffBandElements electrons;
    electrons.count = 2;
    electrons.pairs = {{column, row}, {row, column}};
    const double value = static_cast<double>(c.ratio * 1e-12L * s[3 * row + 1] * fnorm /
                                             std::fabs(static_cast<long double>(band.row[column][1])));
    electrons.values = {0.0, value};
    ASSERT_LT(std::fabs(value), 1e-6 * s[3 * row + 1]);
    const OffBandElements none;
    ASSERT_EQ(SolveCoupledWithOffBand(J, E, F, electrons, none, X, mesh), 0);
    // The scaled residue of the answer in the whole system.
    std::vector<std::vector<double>> A = DenseOf(J, N, 3);
    A[3 * row + 1][3 * column + 1] += value;
    if (c.interface)
        for (int a = 0; a < 3; ++a)
            for (int q = 0; q < 3; ++q) A[3 * k + a][3 * (k + 2) + q] += E[0][a][q];
    long double residue = 0.0L;
    for (int k = 0; k < n; ++k) {
        long double r = F.row[k / 3][k % 3];
        for (int q = 0; q < n; ++q) r -= static_cast<long double>(A[k][q]) * X.row[q / 3][q % 3];
        residue += std::pow(r / s[k], 2.0L);
    }
    residue = std::sqrt(residue);
    EXPECT_LE(residue, 1e-12L * fnorm);
    bool same = true;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) same = same && X.row[i][a] == band.row[i][a];
    EXPECT_EQ(same, c.ratio < 1.0) << "residue / tolerance of the answer " << residue / (1e-12L * fnorm);
}

INSTANTIATE_TEST_SUITE_P(Ratios, CoupledOffBandThreshold,
                         ::testing::Values(ThresholdCase{0.001, 1.0}, ThresholdCase{0.2, 1.0},
                                           ThresholdCase{0.9, 1.0}, ThresholdCase{0.99, 1.0},
                                           ThresholdCase{1.01, 1.0}, ThresholdCase{1.1, 1.0},
                                           ThresholdCase{3.0, 1.0}, ThresholdCase{5.0, 1.0},
                                           ThresholdCase{1000.0, 1.0}, ThresholdCase{0.9, 1e-303},
                                           ThresholdCase{1.1, 1e-303}, ThresholdCase{0.9, 1.0, true},
                                           ThresholdCase{1.1, 1.0, true}));

// A diagonally dominant lumped system of N nodes with weak couplings between the carriers.
void FillLumpedSystem(uv_trimatrix& J, uv_row& F, int N, int seed) {
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) {
            for (int c = 0; c < 2; ++c) {
                const double coupling = a == c ? 1.0 : 0.1;
                J.lower[i][a][c] = i > 0 ? coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.upper[i][a][c] = i + 1 < N ? coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.diagonal[i][a][c] = a == c ? 2.6 + 0.2 * Noise(seed++) : 0.1 * Noise(seed++);
            }
            F.row[i][a] = Noise(seed++);
        }
}

// The solution of the lumped system with the cross elements added, by dense elimination.
std::vector<double> DenseLumpedSolution(const uv_trimatrix& J, const uv_row& F, const CrossElements& cross, int N) {
    const int n = 2 * N;
    std::vector<std::vector<double>> A = DenseOf(J, N, 2);
    for (int q = 0; q < cross.count; ++q) A[cross.pairs[q][0]][cross.pairs[q][1]] += cross.values[q];
    std::vector<double> b(n);
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) b[2 * i + a] = F.row[i][a];
    return densetest::DenseSolve(A, b);
}

TEST_P(CrossOffBand, LumpedMatchesDenseElimination) {
    const double size = GetParam();
    const int N = 40;
    uv_trimatrix J(N);
    uv_row F(N), X(N);
    FillLumpedSystem(J, F, N, 5);
    const OffBandElements none;
    const CrossElements cross = PathEnds(10, 25, 5, 2, 0, 1, size);
    const std::vector<double> ref = DenseLumpedSolution(J, F, cross, N);
    ASSERT_EQ(SolveLumpedWithCross(J, F, none, none, cross, X, N), 0);
    EXPECT_EQ(LastOffBandSolveSteps(), 0);
    std::vector<double> x;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) x.push_back(X.row[i][a]);
    EXPECT_LT(MaxRelativeError(x, ref), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrossOffBand, ::testing::Values(0.5, 1e4), [](const ::testing::TestParamInfo<double>& i) {
    return i.param < 1.0 ? std::string("LikeTheBand") : std::string("FarAboveTheBand");
});

// Path ends farther apart than the direct elimination's reach (here 230 nodes, 460 unknowns) go
// through the Krylov iteration preconditioned by the band and the exact update of their columns:
// with elements of the band's size it ends at once, and matches dense elimination.
TEST(CrossOffBand, FarReachGoesThroughTheUpdate) {
    const int N = 250;
    uv_trimatrix J(N);
    uv_row F(N), X(N);
    FillLumpedSystem(J, F, N, 9);
    const OffBandElements none;
    const CrossElements cross = PathEnds(5, 14, 230, 2, 0, 1, 0.5);
    const std::vector<double> ref = DenseLumpedSolution(J, F, cross, N);
    ASSERT_EQ(SolveLumpedWithCross(J, F, none, none, cross, X, N), 0);
    EXPECT_LE(LastOffBandSolveSteps(), 2);
    std::vector<double> x;
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 2; ++a) x.push_back(X.row[i][a]);
    EXPECT_LT(MaxRelativeError(x, ref), 1e-10);
}

// Tunnelling to a contact joins the contact's row to every node where a slice emerges: one row
// with many columns, completed by zero mirror elements. Electrons at the left contact (u row of
// node 0), holes at the right (v row of the last node), elements up to ten times the diagonal, in
// the coupled, lumped and scalar systems: the band solution completed by the update of those two
// rows is the solution (no Krylov step), against dense elimination.
OffBandElements ContactRow(int contact, int from, int to, double size) {
    OffBandElements off;
    const int step = to >= from ? 1 : -1;
    for (int m = from; m != to + step; m += step) {
        off.pairs.push_back({contact, m});
        off.values.push_back(size * (1.0 + 0.5 * Noise(41 * m + contact)));
        off.pairs.push_back({m, contact});
        off.values.push_back(0.0);
    }
    off.count = static_cast<int>(off.values.size());
    return off;
}

TEST(ContactRowOffBand, BandCompletedByTheRowUpdateIsTheSolution) {
    const MeshData mesh = MeshOfLayers({20, 25, 15});
    const int N = mesh.N;
    const OffBandElements electrons = ContactRow(0, 2, 35, -30.0);
    const OffBandElements holes = ContactRow(N - 1, N - 3, N - 40, -3e-4);
    // Coupled (psi, u, v) with interface blocks.
    {
        const int n = 3 * N;
        Phiuv_trimatrix J(N);
        row_of_3x3_matrices E(3);
        Phiuv_row F(N), X(N);
        int seed = 11;
        for (int i = 0; i < N; ++i) {
            const double rows[3] = {1.0, 1.0, 1e-5};
            for (int a = 0; a < 3; ++a) {
                for (int c = 0; c < 3; ++c) {
                    const double coupling = a == c ? 1.0 : 0.2;
                    J.lower[i][a][c] = i > 0 ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                    J.upper[i][a][c] = i + 1 < N ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                    J.diagonal[i][a][c] = rows[a] * (a == c ? 3.0 + 0.2 * Noise(seed++) : 0.2 * Noise(seed++));
                }
                F.row[i][a] = rows[a] * Noise(seed++);
            }
        }
        for (int l = 0; l < 2; ++l) {
            E[l] = matrix_3x3{};
            E[l][0][0] = 0.4;
        }
        std::vector<std::vector<double>> A = DenseOf(J, N, 3);
        for (int l = 0; l < 2; ++l) A[3 * mesh.lastPoint[l]][3 * (mesh.lastPoint[l] + 2)] += E[l][0][0];
        for (int i = 0; i < electrons.count; ++i)
            A[3 * electrons.pairs[i][0] + 1][3 * electrons.pairs[i][1] + 1] += electrons.values[i];
        for (int i = 0; i < holes.count; ++i)
            A[3 * holes.pairs[i][0] + 2][3 * holes.pairs[i][1] + 2] += holes.values[i];
        std::vector<double> b(n);
        for (int i = 0; i < N; ++i)
            for (int a = 0; a < 3; ++a) b[3 * i + a] = F.row[i][a];
        const std::vector<double> ref = densetest::DenseSolve(A, b);
        ASSERT_EQ(SolveCoupledWithOffBand(J, E, F, electrons, holes, X, mesh), 0);
        EXPECT_EQ(LastOffBandSolveSteps(), 0);
        for (int a = 0; a < 3; ++a) {
            std::vector<double> x, r;
            for (int i = 0; i < N; ++i) {
                x.push_back(X.row[i][a]);
                r.push_back(ref[3 * i + a]);
            }
            EXPECT_LT(MaxRelativeError(x, r), 1e-10) << "variable " << a;
        }
        // The band alone is far from it: the contact rows matter.
        Phiuv_row Y(N);
        ASSERT_EQ(tridiagonal_3x3(J, E, F, Y, mesh), 0);
        std::vector<double> y, r;
        for (int i = 0; i < N; ++i) {
            y.push_back(Y.row[i][1]);
            r.push_back(ref[3 * i + 1]);
        }
        EXPECT_GT(MaxRelativeError(y, r), 1e-2);
    }
    // Lumped (u, v).
    {
        uv_trimatrix J(N);
        uv_row F(N), X(N);
        int seed = 5;
        for (int i = 0; i < N; ++i)
            for (int a = 0; a < 2; ++a) {
                for (int c = 0; c < 2; ++c) {
                    const double coupling = a == c ? 1.0 : 0.1;
                    J.lower[i][a][c] = i > 0 ? coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                    J.upper[i][a][c] = i + 1 < N ? coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                    J.diagonal[i][a][c] = a == c ? 2.6 + 0.2 * Noise(seed++) : 0.1 * Noise(seed++);
                }
                F.row[i][a] = Noise(seed++);
            }
        std::vector<std::vector<double>> A = DenseOf(J, N, 2);
        for (int i = 0; i < electrons.count; ++i)
            A[2 * electrons.pairs[i][0]][2 * electrons.pairs[i][1]] += electrons.values[i];
        for (int i = 0; i < holes.count; ++i)
            A[2 * holes.pairs[i][0] + 1][2 * holes.pairs[i][1] + 1] += holes.values[i];
        std::vector<double> b(2 * N);
        for (int i = 0; i < N; ++i)
            for (int a = 0; a < 2; ++a) b[2 * i + a] = F.row[i][a];
        const std::vector<double> ref = densetest::DenseSolve(A, b);
        ASSERT_EQ(SolveLumpedWithOffBand(J, F, electrons, holes, X, N), 0);
        EXPECT_EQ(LastOffBandSolveSteps(), 0);
        std::vector<double> x;
        for (int i = 0; i < N; ++i)
            for (int a = 0; a < 2; ++a) x.push_back(X.row[i][a]);
        EXPECT_LT(MaxRelativeError(x, ref), 1e-10);
    }
    // Scalar, the electrons' row alone.
    {
        trimatrix J(N);
        std::vector<double> F(N), delta(N, 0.0);
        std::vector<std::vector<double>> A(N, std::vector<double>(N, 0.0));
        for (int k = 0; k < N; ++k) {
            J[k] = {k > 0 ? -1.0 + 0.2 * Noise(k) : 0.0, 2.5 + 0.3 * Noise(k + 100), k + 1 < N ? -1.0 : 0.0};
            F[k] = Noise(k + 500);
            for (int d = -1; d <= 1; ++d)
                if (k + d >= 0 && k + d < N) A[k][k + d] = J[k][d + 1];
        }
        for (int i = 0; i < electrons.count; ++i) A[electrons.pairs[i][0]][electrons.pairs[i][1]] += electrons.values[i];
        ASSERT_EQ(SolveScalarWithOffBand(J, F, electrons, delta, N), 0);
        EXPECT_EQ(LastOffBandSolveSteps(), 0);
        EXPECT_LT(MaxRelativeError(delta, densetest::DenseSolve(A, F)), 1e-10);
    }
}

// The coupled solve puts the band solution straight into its result and checks it there, unless the
// result is the right-hand side itself: then it copies the right-hand side first and checks the
// copies. Both ways must give the same answer to the bit (the signs of zeros too), the same return
// and the same Krylov steps, however the check ends: the band solution stands, the update of the
// contact rows completes it, the Krylov iteration does (more rows than the update takes), or the
// band cannot be solved. The cases take potential rows whose scale lies below 2^-1000, a zero
// right-hand side, elements outside the matrix, zero elements at the head and inside a row's run,
// a row whose elements come in two runs, one and two nodes, and a NaN or an infinity where no
// product reads it.
enum class Ending { Stands, RowUpdate, Krylov, Fails };

struct InPlaceCase {
    std::string name;
    std::vector<int> layers;
    double potential;  // size of the potential rows
    // 'c' contact rows, 'm' every node to the one 5 further on, 'i' irregular, 'j' irregular after 'm'
    char elements;
    double size;       // of the electron elements (the hole elements 1e-5 of it)
    bool zeroRightHandSide;
    // 'u' a NaN in the last node's upper block (which no product reads), 'i' an infinity in the first
    // node's lower block (unread too; its row's scale then counts as 1), 'd' a NaN in a diagonal block
    char unusual;
    Ending ending;
};

class CoupledOffBandInPlace : public ::testing::TestWithParam<InPlaceCase> {};

// Elements of no particular order: rows outside the matrix (below 0 and beyond N - 1), columns
// outside it (the one in row 7 far larger than its row's band entries: it sets the row's scale),
// zeros at the head of a run and inside one, and row 5 in two runs.
OffBandElements Irregular(int N, double size) {
    OffBandElements off;
    const std::vector<std::array<int, 2>> pairs = {{5, 0},  {5, 9},  {5, 12},    {2, 7},  {2, 9},  {5, 20},
                                                   {N + 3, 1}, {-1, 4}, {7, N + 5}, {8, -2}, {N - 1, 3}};
    const std::vector<double> factors = {1.0, 0.0, -0.7, 0.0, 1.3, 0.4, 2.0, 2.0, 40.0, 3.0, -0.2};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        off.pairs.push_back(pairs[i]);
        off.values.push_back(size * factors[i]);
    }
    off.count = static_cast<int>(pairs.size());
    return off;
}

TEST_P(CoupledOffBandInPlace, SameBitsWhetherTheResultIsTheRightHandSideOrNot) {
    const InPlaceCase c = GetParam();
    MeshData mesh;
    {
        int k = 0, l = 0;
        for (const int count : c.layers) {
            mesh.firstPoint[l] = k;
            k += count;
            mesh.lastPoint[l] = k - 1;
            mesh.pointsInLayer[l] = count;
            ++l;
        }
        mesh.N = k;
        mesh.numberOfLayers = l;
    }
    const int N = mesh.N, L = mesh.numberOfLayers;
    Phiuv_trimatrix J(N);
    row_of_3x3_matrices E(L);
    Phiuv_row F(N), X(N);
    int seed = 23;
    const double rows[3] = {c.potential, 1.0, 1e-5};
    for (int i = 0; i < N; ++i)
        for (int a = 0; a < 3; ++a) {
            for (int q = 0; q < 3; ++q) {
                const double coupling = a == q ? 1.0 : 0.2;
                J.lower[i][a][q] = i > 0 ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.upper[i][a][q] = i + 1 < N ? rows[a] * coupling * (-1.0 + 0.1 * Noise(seed++)) : 0.0;
                J.diagonal[i][a][q] = rows[a] * (a == q ? 3.0 + 0.2 * Noise(seed++) : 0.2 * Noise(seed++));
            }
            F.row[i][a] = c.zeroRightHandSide ? 0.0 : rows[a] * Noise(seed++);
        }
    for (int l = 0; l < L; ++l) {
        E[l] = matrix_3x3{};
        if (l + 1 < L) {
            E[l][0][0] = 0.4 * c.potential;
            E[l][0][2] = 6.0 * c.potential;  // beyond its row's band entries: it sets the row's scale
        }
    }
    if (c.unusual == 'u') J.upper[N - 1][1][2] = std::nan("");
    if (c.unusual == 'i') J.lower[0][1][2] = INFINITY;
    if (c.unusual == 'd') J.diagonal[N / 2][2][2] = std::nan("");
    OffBandElements electrons, holes;
    if (c.elements == 'c') {
        electrons = ContactRow(0, 2, std::min(35, N - 1), c.size);
        holes = ContactRow(N - 1, N - 3, std::max(N - 40, 0), 1e-5 * c.size);
    } else if (c.elements == 'm') {
        electrons = Pattern(EveryFifth(N), c.size);
    } else {
        electrons = c.elements == 'j' ? Pattern(EveryFifth(N), c.size) : OffBandElements{};
        holes = OffBandElements{};
        for (const auto& [all, size] : {std::pair{&electrons, c.size}, std::pair{&holes, 1e-5 * c.size}}) {
            const OffBandElements more = Irregular(N, size);
            all->values.insert(all->values.begin() + all->count, more.values.begin(), more.values.begin() + more.count);
            all->pairs.insert(all->pairs.begin() + all->count, more.pairs.begin(), more.pairs.begin() + more.count);
            all->count += more.count;
        }
    }
    Phiuv_row band(N);
    const int bandSolved = tridiagonal_3x3(J, E, F, band, mesh);

    const int result = SolveCoupledWithOffBand(J, E, F, electrons, holes, X, mesh);
    const int steps = LastOffBandSolveSteps();
    Phiuv_row G = F;
    const int inPlace = SolveCoupledWithOffBand(J, E, G, electrons, holes, G, mesh);
    EXPECT_EQ(inPlace, result);
    EXPECT_EQ(LastOffBandSolveSteps(), steps);
    if (result == 0) {
        for (int i = 0; i < N; ++i)
            EXPECT_EQ(std::memcmp(X.row[i].data(), G.row[i].data(), sizeof X.row[i]), 0) << "node " << i;
    }

    // The case ends as it is meant to.
    bool isBand = bandSolved == 0;
    for (int i = 0; i < N && isBand; ++i)
        isBand = std::memcmp(X.row[i].data(), band.row[i].data(), sizeof X.row[i]) == 0;
    switch (c.ending) {
        case Ending::Stands:
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(isBand);
            break;
        case Ending::RowUpdate:
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(isBand);
            EXPECT_EQ(steps, 0);
            break;
        case Ending::Krylov:
            EXPECT_EQ(result, 0);
            EXPECT_GT(steps, 0);
            break;
        case Ending::Fails:
            EXPECT_EQ(result, -1);
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoupledOffBandInPlace,
    ::testing::Values(InPlaceCase{"ContactRowsStand", {20, 25, 15}, 1.0, 'c', 1e-15, false, ' ', Ending::Stands},
                      InPlaceCase{"ContactRowsUpdated", {20, 25, 15}, 1.0, 'c', -30.0, false, ' ', Ending::RowUpdate},
                      InPlaceCase{"ManyRowsIterated", {30, 20}, 1.0, 'm', 0.5, false, ' ', Ending::Krylov},
                      InPlaceCase{"TinyPotentialRows", {20, 25}, 1e-303, 'c', -30.0, false, ' ', Ending::RowUpdate},
                      InPlaceCase{"ZeroRightHandSide", {20, 25}, 1.0, 'c', -30.0, true, ' ', Ending::Stands},
                      InPlaceCase{"IrregularElements", {12, 14}, 1.0, 'i', 0.3, false, ' ', Ending::RowUpdate},
                      InPlaceCase{"IrregularIterated", {30, 20}, 1.0, 'j', 0.3, false, ' ', Ending::Krylov},
                      InPlaceCase{"OneNode", {1}, 1.0, 'i', 0.3, false, ' ', Ending::Stands},
                      InPlaceCase{"TwoNodes", {2}, 1.0, 'i', 0.3, false, ' ', Ending::Stands},
                      InPlaceCase{"UnreadNaN", {20, 25, 15}, 1.0, 'c', -30.0, false, 'u', Ending::RowUpdate},
                      InPlaceCase{"UnreadInfinity", {30, 20}, 1.0, 'm', 0.5, false, 'i', Ending::Krylov},
                      InPlaceCase{"NaNInTheBand", {20, 25}, 1.0, 'c', -30.0, false, 'd', Ending::Fails}),
    [](const ::testing::TestParamInfo<InPlaceCase>& i) { return i.param.name; });

}  // namespace
