// Cost of the block-tridiagonal solves of the coupled Newton steps: 2x2 (lumped electron-hole)
// and 3x3 (fully coupled, three layers with their interface blocks) for 100 to 1000 nodes.
// Prints the median microseconds per solve and nanoseconds per node.
//
// Run by hand: build-release/bench/block_solve_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "model/mesh.h"
#include "solver/block_tridiagonal.h"

namespace {

using Clock = std::chrono::steady_clock;

// Off-diagonal entries stay within -1 to 1, so a row's other entries sum to at most 3 * size - 1
// in magnitude, below the diagonal's 4 * size: 5 against 8 for 2x2 blocks, 8 against 12 for 3x3.
// This keeps the random system well away from singular.
template <typename Blocks>
void FillDominant(Blocks& T, int size, std::mt19937& rng) {
    std::uniform_real_distribution<double> r(-1.0, 1.0);
    const int N = static_cast<int>(T.diagonal.size());
    for (int k = 0; k < N; ++k)
        for (int a = 0; a < size; ++a)
            for (int c = 0; c < size; ++c) {
                T.diagonal[k][a][c] = a == c ? 4.0 * size : r(rng);
                T.lower[k][a][c] = r(rng);
                T.upper[k][a][c] = r(rng);
            }
}

// Each of the 51 samples averages 20 consecutive solves, so that clock resolution and call
// overhead weigh little on a solve of microseconds.
template <typename Solve>
double MedianMicroseconds(Solve&& solve) {
    std::vector<double> t;
    for (int rep = 0; rep < 51; ++rep) {
        const auto start = Clock::now();
        for (int k = 0; k < 20; ++k) solve();
        t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / 20.0);
    }
    // Only the middle element (index 25 of 51) has to be in place, so a full sort is not needed.
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    // The fixed seed gives the same matrices on every run of a build, so timings can be compared.
    std::mt19937 rng(1);
    std::printf("%6s %12s %10s %12s %10s\n", "nodes", "2x2 us", "ns/node", "3x3 us", "ns/node");
    for (int N = 100; N <= 1000; N += 150) {
        uv_trimatrix T2(N);
        uv_row F2(N), X2(N);
        FillDominant(T2, 2, rng);
        for (auto& f : F2.row) f = {1.0, -1.0};
        Phiuv_trimatrix T3(N);
        Phiuv_row F3(N), X3(N);
        FillDominant(T3, 3, rng);
        for (auto& f : F3.row) f = {1.0, -1.0, 0.5};
        MeshData m;
        m.N = N;
        m.numberOfLayers = 3;
        // Contiguous layers; the last takes the remainder: N = 100 gives nodes 0-32, 33-65 and
        // 66-99.
        m.firstPoint = {0, N / 3, 2 * N / 3};
        m.lastPoint = {N / 3 - 1, 2 * N / 3 - 1, N - 1};
        row_of_3x3_matrices E(3);
        E[0][0][0] = E[1][0][0] = -1.0;
        // Counted afresh per size; a nonzero count marks the printed row without stopping the run.
        int failures = 0;
        const double t2 = MedianMicroseconds([&] { failures += tridiagonal_2x2(T2, F2, X2, N) != 0; });
        const double t3 = MedianMicroseconds([&] { failures += tridiagonal_3x3(T3, E, F3, X3, m) != 0; });
        std::printf("%6d %12.2f %10.1f %12.2f %10.1f%s\n", N, t2, 1e3 * t2 / N, t3, 1e3 * t3 / N,
                    failures ? "  (a solve failed)" : "");
    }
    return 0;
}
