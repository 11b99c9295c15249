// Cost of one small-signal point on a two-layer state whose mesh is built directly with 100 to
// 1000 nodes: the block solve alone (assembled anew outside the timing), and the whole point
// (bulk terms, assembly, solve and current extraction, no defects). Prints the median microseconds
// and nanoseconds per node, and the allocations made during all timed points (0 expected).
//
// Run by hand, on one core: taskset -c 0 build-release/bench/small_signal_bench
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "../tests/results/hand_state.h"
#include "ac/ac_jacobian.h"
#include "ac/ac_solve.h"
#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "ac/small_signal.h"
#include "bench/bench_support.h"
#include "model/run_flags.h"

namespace {

std::atomic<long> allocations{0};
bool counting = false;

}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A p layer on an n layer, N nodes in all, with a potential step and constant quasi-Fermi levels
// (a state at 0.2 V forward), radiative and Auger recombination.
handstate::HandState TwoLayers(int N) {
    handstate::HandState s = handstate::Build({{0.5e-6, N / 2}, {1.5e-6, N - N / 2}});
    CalculationParameters& c = *s.calc;
    CalculationVariables& cv = *s.cv;
    for (int l = 0; l < 2; ++l) schaal.poisson[l] = 1e-4;
    c.Sn_left = c.Sp_left = c.Sn_right = c.Sp_right = 10.0;
    c.vthermionic_n[0] = c.vthermionic_p[0] = 10.0;
    cv.exp_Va = std::exp(0.2 / handstate::kTq);
    const int first = cv.mesh.firstPoint[1];
    for (int i = 0; i < cv.mesh.N; ++i) {
        c.Radrec_x[i] = 1e-3;
        c.Augn_x[i] = c.Augp_x[i] = 1e-6;
        cv.psi[i] = i < first ? 0.0 : 20.0;
        s.SetElectrons(i, i < first ? 1e12 : 1e22);
        s.SetHoles(i, i < first ? 1e22 : 1e12);
    }
    s.Finish();
    return s;
}

}  // namespace

int main() {
    SuppressDisplayUpdating = 1;
    amplitude = 1.0;
    std::printf("%6s %12s %10s %12s %10s %12s\n", "nodes", "solve us", "ns/node", "point us", "ns/node", "allocations");
    for (int N : {100, 300, 550, 1000}) {
        handstate::HandState s = TwoLayers(N);
        CalculationVariables& cv = *s.cv;
        omega_us = 2.0 * 3.141592653589793 * 1e5;
        omega = omega_us * schaal.time;
        static ACTerms bulk;
        static InterfaceACTerms interfaces;
        int failures = 0;
        // The solve alone: the assembly is redone before every solve, outside the timing.
        std::vector<double> t;
        for (int r = 0; r < 101; ++r) {
            clear_ac();
            totale_acr_bijdrage_multilevel(cv, bulk);
            calculate_ac_jacobian(cv, bulk, interfaces);
            const auto start = std::chrono::steady_clock::now();
            failures += calculate_small_signal_ac_delta_phiuv(cv) != 0;
            t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        std::nth_element(t.begin(), t.begin() + 50, t.end());
        const double solveUs = t[50];
        allocations = 0;
        const double point = bench::MedianMicroseconds(
            [&] {
                counting = true;
                failures += calculate_small_signal_ac(cv, 0) != 0;
                counting = false;
            },
            101);
        std::printf("%6d %12.1f %10.1f %12.1f %10.1f %12ld%s\n", N, solveUs, 1e3 * solveUs / N, point, 1e3 * point / N,
                    allocations.load(), failures ? "  (a point failed)" : "");
    }
    return 0;
}
