// The 2x2 and 3x3 block-tridiagonal solves against dense elimination, with interface blocks,
// and their failures on singular or non-finite systems.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "model/mesh.h"
#include "solver/block_tridiagonal.h"
#include "tests/support/dense_solve.h"

namespace {

using Dense = std::vector<std::vector<double>>;

using densetest::DenseSolve;

// A mesh of `layers` layers of `n` nodes each (only the layer table is used).
MeshData Layers(int layers, int n) {
    // Layers lie end to end and lastPoint is inclusive: Layers(3, 7) gives first nodes 0, 7, 14,
    // last nodes 6, 13, 20 and N = 21. The solves depend on this numbering having no gaps.
    MeshData m;
    m.numberOfLayers = layers;
    for (int l = 0; l < layers; ++l) {
        m.firstPoint[l] = l * n;
        m.lastPoint[l] = l * n + n - 1;
        m.pointsInLayer[l] = n;
    }
    m.N = layers * n;
    return m;
}

// A random block system, the blocks full, made block-diagonally dominant; in the 3x3 case the
// interface rows carry an (0, 0) coupling to node lastPoint + 2, as the Poisson interface row does.
template <int S>
struct BlockSystem {
    using Block = std::array<std::array<double, S>, S>;
    // Row k couples to node k - 1 through B[k], to itself through D[k] and to node k + 1 through
    // U[k]; F[k] is its right-hand side.
    std::vector<Block> D, B, U;
    std::vector<std::array<double, S>> F;
    // One block per layer: E[i] belongs to the row of node lastPoint[i]. The entry of the last
    // layer stays zero, as no layer follows it.
    std::vector<Block> E;

    // The generator is seeded explicitly and the draws follow a fixed order, so a seed names one
    // system and a failing case can be repeated. Changing the order of the draws changes every
    // system.
    BlockSystem(const MeshData& m, unsigned seed, bool withInterfaces) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> r(-1.0, 1.0);
        const int N = m.N;
        D.resize(N);
        B.resize(N);
        U.resize(N);
        F.resize(N);
        E.assign(std::max(m.numberOfLayers, 1), Block{});
        for (int k = 0; k < N; ++k) {
            for (int a = 0; a < S; ++a) {
                for (int c = 0; c < S; ++c) {
                    D[k][a][c] = r(rng);
                    // B of the first node and U of the last would point outside the mesh; they are
                    // zero and take no draw from the generator.
                    B[k][a][c] = k > 0 ? r(rng) : 0.0;
                    U[k][a][c] = k < N - 1 ? r(rng) : 0.0;
                }
                // Overwrites the random diagonal entry. For S = 2 it is 10 in magnitude against at
                // most 5 other entries below 1 in the row, for S = 3 it is 14 against 8, so the
                // system cannot be singular. The alternating sign keeps the blocks from being
                // definite.
                D[k][a][a] = (a % 2 ? -1.0 : 1.0) * (4.0 * S + 2.0);
                F[k][a] = 10.0 * r(rng);
            }
        }
        if (withInterfaces)
            for (int i = 0; i + 1 < m.numberOfLayers; ++i) {
                // Differs per interface (0.7, 0.8, 0.9), so that a solve using the block of the
                // wrong interface gives a wrong result. It must not be zero: ReferenceElimination
                // takes a zero here as no interface coupling.
                E[i][0][0] = 0.7 + 0.1 * i;
                U[m.lastPoint[i]] = Block{};  // the interface row couples to lastPoint + 2 instead
                // With E, component 0 of this row reaches both of the next two nodes, while its
                // other components have no coupling forward.
                U[m.lastPoint[i]][0][0] = -1.0;
            }
    }

    // Spreads the blocks over a full matrix in which component a of node k is unknown k * S + a,
    // and solves that without using the band structure. For S = 3, node 2 holds unknowns 6 to 8.
    std::vector<double> Solve(const MeshData& m) const {
        const int n = m.N * S;
        Dense A(n, std::vector<double>(n, 0.0));
        std::vector<double> b(n);
        for (int k = 0; k < m.N; ++k)
            for (int a = 0; a < S; ++a) {
                b[k * S + a] = F[k][a];
                for (int c = 0; c < S; ++c) {
                    A[k * S + a][k * S + c] = D[k][a][c];
                    if (k > 0) A[k * S + a][(k - 1) * S + c] = B[k][a][c];
                    if (k < m.N - 1) A[k * S + a][(k + 1) * S + c] = U[k][a][c];
                }
            }
        // Column lastPoint + 2 lies outside the three block diagonals, so these entries are still
        // zero before the sum. The layer after an interface needs at least two nodes for that
        // column to exist within it. Without interfaces E is zero and the loop changes nothing.
        for (int i = 0; i + 1 < m.numberOfLayers; ++i) {
            const int l = m.lastPoint[i];
            for (int a = 0; a < S; ++a)
                for (int c = 0; c < S; ++c) A[l * S + a][(l + 2) * S + c] += E[i][a][c];
        }
        return DenseSolve(A, b);
    }
};

// F must already have N rows. E is not carried over, so the system has to be built without
// interfaces for Solve to describe the same equations.
uv_trimatrix Fill2(const BlockSystem<2>& s, uv_row& F) {
    const int N = static_cast<int>(s.D.size());
    uv_trimatrix J(N);
    for (int k = 0; k < N; ++k) {
        J.diagonal[k] = s.D[k];
        J.lower[k] = s.B[k];
        J.upper[k] = s.U[k];
        F.row[k] = s.F[k];
    }
    return J;
}

// As Fill2, but the interface blocks stay in s.E, which the callers hand to the solve as a
// separate argument.
Phiuv_trimatrix Fill3(const BlockSystem<3>& s, Phiuv_row& F) {
    const int N = static_cast<int>(s.D.size());
    Phiuv_trimatrix J(N);
    for (int k = 0; k < N; ++k) {
        J.diagonal[k] = s.D[k];
        J.lower[k] = s.B[k];
        J.upper[k] = s.U[k];
        F.row[k] = s.F[k];
    }
    return J;
}

TEST(BlockTridiagonal, TwoByTwoEqualsDenseElimination) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const MeshData m = Layers(3, 7);
        const BlockSystem<2> s(m, seed, false);
        uv_row F(m.N), X(m.N);
        const uv_trimatrix J = Fill2(s, F);
        ASSERT_EQ(tridiagonal_2x2(J, F, X, m.N), 0);
        const std::vector<double> ref = s.Solve(m);
        for (int k = 0; k < m.N; ++k)
            for (int a = 0; a < 2; ++a)
                EXPECT_NEAR(X.row[k][a], ref[k * 2 + a], 1e-12 * (1 + std::fabs(ref[k * 2 + a])));
    }
}

TEST(BlockTridiagonal, ThreeByThreeWithInterfaceBlocksEqualsDenseElimination) {
    // One layer has no interface, two have one, and four have three, so that interface blocks also
    // follow one another in one elimination.
    for (int layers : {1, 2, 4}) {
        const MeshData m = Layers(layers, 6);
        const BlockSystem<3> s(m, 10u + static_cast<unsigned>(layers), true);
        Phiuv_row F(m.N), X(m.N);
        const Phiuv_trimatrix J = Fill3(s, F);
        ASSERT_EQ(tridiagonal_3x3(J, s.E, F, X, m), 0) << layers;
        const std::vector<double> ref = s.Solve(m);
        for (int k = 0; k < m.N; ++k)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(X.row[k][a], ref[k * 3 + a], 1e-12 * (1 + std::fabs(ref[k * 3 + a]))) << layers << " " << k;
    }
}

// The block elimination written with the small-matrix operations one by one: the solve must give
// the same numbers to the last bit (every product summed in the same order), with interface blocks.
std::vector<vector_3x1> ReferenceElimination(const Phiuv_trimatrix& J, const row_of_3x3_matrices& E, const Phiuv_row& F,
                                             const MeshData& m) {
    const int N = m.N, L = m.numberOfLayers;
    // After the forward sweep, row k - 1 reads x[k-1] + G[k] x[k] = X[k-1], with H[i] x[k+1] added
    // on the left where k - 1 is lastPoint[i].
    std::vector<matrix_3x3> G(N), H(L);
    std::vector<bool> hasH(L, false);
    std::vector<vector_3x1> X(N);
    matrix_3x3 inv = invert_3x3(J.diagonal[0], determinant_3x3(J.diagonal[0]));
    X[0] = multiply_3matrix_x_3vector(inv, F.row[0]);
    for (int i = 0; i < L; ++i)
        for (int k = std::max(m.firstPoint[i], 1); k <= m.lastPoint[i]; ++k) {
            G[k] = multiply_3matrix_x_3matrix(inv, J.upper[k - 1]);
            // Eliminating an interface node from the row after it alters that row's upper block.
            // With 6 nodes per layer, node 5 reaches node 7 through H[0], so removing it from row
            // 6 turns U[6] into U[6] - B[6] H[0]. That enters G[7], at k = 7 = firstPoint + 1.
            if (i > 0 && k == m.firstPoint[i] + 1 && hasH[i - 1])
                G[k] = subtract_3x3(
                    G[k], multiply_3matrix_x_3matrix(multiply_3matrix_x_3matrix(inv, J.lower[k - 1]), H[i - 1]));
            const matrix_3x3 beta = subtract_3x3(J.diagonal[k], multiply_3matrix_x_3matrix(J.lower[k], G[k]));
            // From here inv belongs to node k; G[k] above needed the inverse of node k - 1, so the
            // two steps cannot be swapped.
            inv = invert_3x3(beta, determinant_3x3(beta));
            X[k] = multiply_3matrix_x_3vector(inv,
                                              subtract_3x1(F.row[k], multiply_3matrix_x_3vector(J.lower[k], X[k - 1])));
            if (k == m.lastPoint[i] && i < L - 1 && E[i][0][0] != 0.0) {
                H[i] = multiply_3matrix_x_3matrix(inv, E[i]);
                hasH[i] = true;
            }
        }
    // Runs downwards so that X[k + 1] and X[k + 2] are already final solutions when row k uses
    // them. The G term is subtracted before the H term, an order that affects the last bit.
    for (int k = N - 2; k >= 0; --k) {
        X[k] = subtract_3x1(X[k], multiply_3matrix_x_3vector(G[k + 1], X[k + 1]));
        for (int i = 0; i < L - 1; ++i)
            if (hasH[i] && k == m.lastPoint[i] && k + 2 < N)
                X[k] = subtract_3x1(X[k], multiply_3matrix_x_3vector(H[i], X[k + 2]));
    }
    return X;
}

TEST(BlockTridiagonal, ThreeByThreeIsTheBlockEliminationToTheBit) {
    for (int layers : {1, 3}) {
        const MeshData m = Layers(layers, 9);
        const BlockSystem<3> s(m, 40u + static_cast<unsigned>(layers), true);
        Phiuv_row F(m.N), X(m.N);
        Phiuv_trimatrix J = Fill3(s, F);
        // Off-diagonal couplings of either sign of zero and of widely different sizes, as a Jacobian
        // has them: the sign of a zero sum and every rounding depend on the order of the sums.
        std::mt19937 rng(5u + static_cast<unsigned>(layers));
        std::uniform_real_distribution<double> exponent(-12.0, 12.0);
        for (int k = 0; k < m.N; ++k)
            for (int a = 0; a < 3; ++a)
                for (int c = 0; c < 3; ++c) {
                    // The entries on each block's own diagonal keep their size, so the pivots are
                    // not scaled away.
                    if (a == c) continue;
                    // The factor runs from 1e-12 to 1e12. Positive zeros are there already, in the
                    // cleared blocks at the interfaces and the ends of the mesh.
                    J.lower[k][a][c] = (k + a + c) % 3 == 0 ? -0.0 : J.lower[k][a][c] * std::pow(10.0, exponent(rng));
                    J.upper[k][a][c] = (k + a) % 4 == 0 ? -0.0 : J.upper[k][a][c];
                    J.diagonal[k][a][c] *= std::pow(10.0, exponent(rng) / 4);
                }
        ASSERT_EQ(tridiagonal_3x3(J, s.E, F, X, m), 0) << layers;
        const std::vector<vector_3x1> ref = ReferenceElimination(J, s.E, F, m);
        // The bytes are compared because == would accept -0.0 for 0.0.
        for (int k = 0; k < m.N; ++k)
            EXPECT_EQ(std::memcmp(X.row[k].data(), ref[k].data(), sizeof(vector_3x1)), 0)
                << layers << " layers, node " << k << ": " << X.row[k][0] << " " << X.row[k][1] << " " << X.row[k][2];
    }
}

TEST(BlockTridiagonal, InputsAreLeftUnchanged) {
    const MeshData m = Layers(2, 5);
    const BlockSystem<3> s(m, 7u, true);
    Phiuv_row F(m.N), X(m.N);
    const Phiuv_trimatrix J = Fill3(s, F);
    // Copies taken before the solve, the only record of what the inputs held.
    const Phiuv_trimatrix J0 = J;
    const Phiuv_row F0 = F;
    const row_of_3x3_matrices E0 = s.E;
    ASSERT_EQ(tridiagonal_3x3(J, s.E, F, X, m), 0);
    EXPECT_EQ(J.diagonal, J0.diagonal);
    EXPECT_EQ(J.lower, J0.lower);
    EXPECT_EQ(J.upper, J0.upper);
    EXPECT_EQ(F.row, F0.row);
    EXPECT_EQ(s.E, E0);
}

TEST(BlockTridiagonal, DiagonalBlocksGiveTheScalarSolvesComponentByComponent) {
    // With diagonal blocks only, each component is its own scalar tridiagonal system.
    const int N = 9;
    uv_trimatrix J(N);
    uv_row F(N), X(N);
    for (int k = 0; k < N; ++k) {
        // The two components have diagonals of opposite sign and different size, so mixing them up
        // would show.
        J.diagonal[k] = {{{4.0, 0.0}, {0.0, -3.0}}};
        if (k > 0) J.lower[k] = {{{-1.0, 0.0}, {0.0, 1.0}}};
        if (k < N - 1) J.upper[k] = {{{-1.0, 0.0}, {0.0, 1.0}}};
        F.row[k] = {1.0 + k, 2.0 - k};
    }
    ASSERT_EQ(tridiagonal_2x2(J, F, X, N), 0);
    for (int c = 0; c < 2; ++c) {
        Dense A(N, std::vector<double>(N, 0.0));
        std::vector<double> b(N);
        for (int k = 0; k < N; ++k) {
            A[k][k] = J.diagonal[k][c][c];
            if (k > 0) A[k][k - 1] = J.lower[k][c][c];
            if (k < N - 1) A[k][k + 1] = J.upper[k][c][c];
            b[k] = F.row[k][c];
        }
        const std::vector<double> ref = DenseSolve(A, b);
        for (int k = 0; k < N; ++k) EXPECT_NEAR(X.row[k][c], ref[k], 1e-13);
    }
}

struct FailureCase {
    const char* name;
    int node;      // node whose main block is spoiled
    double value;  // put into every entry of its main block (a singular or non-finite block)
};

class BlockSolveFailures : public ::testing::TestWithParam<FailureCase> {};

// Both block sizes are tried on the same spoiled node. Each part fills its own J, and only the
// main block is changed, so the rest of the system is still sound.
TEST_P(BlockSolveFailures, ReturnMinusOne) {
    const FailureCase c = GetParam();
    const MeshData m = Layers(2, 5);
    {
        const BlockSystem<2> s(m, 3u, false);
        uv_row F(m.N), X(m.N);
        uv_trimatrix J = Fill2(s, F);
        for (auto& r : J.diagonal[c.node]) r.fill(c.value);
        EXPECT_EQ(tridiagonal_2x2(J, F, X, m.N), -1);
    }
    {
        const BlockSystem<3> s(m, 3u, true);
        Phiuv_row F(m.N), X(m.N);
        Phiuv_trimatrix J = Fill3(s, F);
        for (auto& r : J.diagonal[c.node]) r.fill(c.value);
        EXPECT_EQ(tridiagonal_3x3(J, s.E, F, X, m), -1);
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The zero block is used only at node 0, where the pivot is the main block itself; further on, the
// pivot is D - B G, which a zero D need not make singular. Nodes run from 0 to 9, and node 6 is
// the second of layer 1, where the interface coupling enters the elimination.
INSTANTIATE_TEST_SUITE_P(Cases, BlockSolveFailures,
                         ::testing::Values(FailureCase{"SingularFirstBlock", 0, 0.0},
                                           FailureCase{"NaNFirstBlock", 0, kNaN},
                                           FailureCase{"NaNInteriorBlock", 3, kNaN},
                                           FailureCase{"InfiniteInteriorBlock", 6, kInf},
                                           FailureCase{"NaNLastBlock", 9, kNaN}),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST(BlockTridiagonal, NaNRightHandSideFails) {
    const MeshData m = Layers(1, 6);
    const BlockSystem<3> s(m, 5u, false);
    Phiuv_row F(m.N), X(m.N);
    const Phiuv_trimatrix J = Fill3(s, F);
    // The matrix stays finite and regular, so its pivots give no reason to fail; only the
    // right-hand side does.
    F.row[4][2] = kNaN;
    EXPECT_EQ(tridiagonal_3x3(J, s.E, F, X, m), -1);
}

TEST(BlockTridiagonal, SingularPivotLaterInTheEliminationFails) {
    // D_1 - B_1 D_0^-1 U_0 = 0 although no main block is singular itself.
    uv_trimatrix J(2);
    uv_row F(2), X(2);
    J.diagonal[0] = {{{1.0, 0.0}, {0.0, 1.0}}};
    J.upper[0] = {{{1.0, 0.0}, {0.0, 1.0}}};
    J.lower[1] = {{{2.0, 0.0}, {0.0, 2.0}}};
    // The first pivot is the identity, so the second is 2 - 2 * 1 * 1 = 0 on the diagonal, exact
    // in floating point.
    J.diagonal[1] = {{{2.0, 0.0}, {0.0, 2.0}}};
    F.row = {{1.0, 1.0}, {1.0, 1.0}};
    EXPECT_EQ(tridiagonal_2x2(J, F, X, 2), -1);
}

}  // namespace
