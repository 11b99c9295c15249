// Cost of the scalar solves of a carrier's Newton step with off-band tunnelling elements, 1000
// nodes: the plain tridiagonal solve, the envelope factorisation without and with 20 profile rows
// 100 columns wide, and the band-preconditioned Krylov iteration on the same matrix. Prints the
// median microseconds per solve beside the aims.
//
// Run by hand: build/bench/envelope_solve_bench
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/bench_support.h"
#include "model/calculation_variables.h"
#include "solver/envelope_solve.h"
#include "solver/off_band_solve.h"
#include "solver/sparse_elements.h"
#include "solver/tridiagonal.h"

int main() {
    const int N = 1000;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> r(-1.0, 1.0);
    trimatrix J(N);
    std::vector<double> F(N), delta(N);
    OffBandElements none, off;
    // 20 profile rows, each coupled to the node 100 before it, and their mirrors.
    for (int p = 0; p < 20; ++p) {
        const int R = 120 + 44 * p, s = R - 100;
        for (const std::array<int, 2> q : {std::array<int, 2>{R, s}, std::array<int, 2>{s, R}}) {
            off.pairs.push_back(q);
            off.values.push_back(0.3 * r(rng));
        }
    }
    off.count = static_cast<int>(off.values.size());
    for (int k = 0; k < N; ++k) {
        J[k] = {k > 0 ? r(rng) : 0.0, 4.0, k + 1 < N ? r(rng) : 0.0};
        F[k] = r(rng);
    }
    auto cv = std::make_unique<CalculationVariables>();
    cv->mesh.N = N;
    EnvelopeWork work;
    const int repeats = 2001;
    const double plain = bench::MedianMicroseconds(
        [&] {
            trimatrix Jc = J;
            std::vector<double> Fc = F;
            calculate_dc_delta_u_or_v(*cv, Jc, Fc, delta);
        },
        repeats);
    const double copy = bench::MedianMicroseconds(
        [&] {
            trimatrix Jc = J;
            std::vector<double> Fc = F;
            delta[0] += Fc[0] * Jc[0][1] * 1e-300;
        },
        repeats);
    const double band = bench::MedianMicroseconds([&] { SolveEnvelope(J, F, none, delta, N, work); }, repeats);
    const double envelope = bench::MedianMicroseconds([&] { SolveEnvelope(J, F, off, delta, N, work); }, repeats);
    const double krylov = bench::MedianMicroseconds([&] { SolveScalarWithOffBand(J, F, off, delta, N); }, repeats);
    std::printf("1000 nodes, median microseconds per solve\n");
    std::printf("%-44s %10.2f\n", "tridiagonal solve (copies of J, F taken out)", plain - copy);
    std::printf("%-44s %10.2f  ratio %.2f\n", "envelope, no profile row", band, band / (plain - copy));
    std::printf("%-44s %10.2f\n", "envelope, 20 profile rows 100 wide", envelope);
    std::printf("%-44s %10.2f  (%d Krylov steps)\n", "band-preconditioned GMRES, same matrix", krylov,
                LastOffBandSolveSteps());
    std::printf(
        "aims: envelope with 20 rows 100 wide under 200 us; without profile rows within 1.5x of the "
        "tridiagonal solve\n");
    return 0;
}
