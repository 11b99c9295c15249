// Cost of one small-signal point on a two-layer state whose mesh is built directly with 100 to
// 1000 nodes: the block solve alone (assembled anew outside the timing), and the whole point
// (bulk terms, assembly, solve and current extraction, no defects). Prints the median microseconds
// and nanoseconds per node, and the allocations made during all timed points (0 expected).
//
// Then the same state with a 7-point Gaussian defect in each layer and three 7-point Gaussian
// defects at the interface: the whole point, the share of its time spent in the defect terms (the
// bulk terms, formed once for the assembly and the current extraction, and the interface terms),
// and the allocations. Aim: a point at 1000 nodes within 10 ms.
//
// Run by hand, on one core: taskset -c 0 build-release/bench/small_signal_bench
// `--points N` only repeats the point without defects at N nodes 101 times (for a profiler).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "../tests/results/hand_state.h"
#include "ac/ac_jacobian.h"
#include "ac/ac_solve.h"
#include "ac/ac_state.h"
#include "ac/ac_terms.h"
#include "ac/bulk_ac_terms.h"
#include "ac/interface_ac_terms.h"
#include "ac/small_signal.h"
#include "bench/bench_support.h"
#include "model/defect.h"
#include "model/energy_grid.h"
#include "model/recombination_data.h"
#include "model/run_flags.h"

namespace {

std::atomic<long> allocations{0};
bool counting = false;

}  // namespace

// Kept out of line: inlined into the standard containers, the compiler would pair their
// new-expressions with the free below and warn of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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

constexpr int kPoints = 7;

// A 7-point Gaussian acceptor level in each layer and three 7-point Gaussian interface acceptors,
// their records filled by hand with the steady occupations of the state.
void AddDefects(handstate::HandState& s) {
    CalculationParameters& c = *s.calc;
    CalculationVariables& cv = *s.cv;
    c.defectdiscretisations = kPoints;
    c.widthgauss = 4.0;
    c.widthtail = 4.0;
    for (int i = 0; i < cv.mesh.N; ++i) c.vthn_x[i] = c.vthp_x[i] = 1.0;
    EnergyDistribution gauss;
    gauss.type = ENERGYDISTR_GAUSS;
    gauss.Ekar = 0.05;
    gauss.Et = 0.5;
    for (int l = 0; l < 2; ++l) {
        c.srhteller[l] = 1;
        c.srh[l][0][0].energydistribution = gauss;
        c.energyaxis[l][0][0] = bereken_energie_as(gauss, kPoints, c.widthtail, c.widthgauss);
        cv.nenergies[l][0][0] = kPoints;
        const int first = cv.mesh.firstPoint[l], last = cv.mesh.lastPoint[l];
        std::vector<RecData>& records = cv.rdata[l][0][0];
        records.assign(kPoints, RecData{});
        for (int e = 0; e < kPoints; ++e) {
            RecData& r = records[e];
            r.aard = DEFLEVTYPE_0_MIN;
            r.numberoflevels = 1;
            const std::size_t count = static_cast<std::size_t>(last - first + 1);
            r.f_t.assign(count, 0.0);
            r.een_min_f_t.assign(count, 0.0);
            r.g_n_max.assign(count, 0.0);
            r.g_p_max.assign(count, 0.0);
            const double emission = std::exp(-3.0 - e);
            for (int i = first; i <= last; ++i) {
                r.Ntx[i] = 1e-3;
                r.cn[i] = r.cp[i] = 1e-2;
                r.en[i] = emission;
                r.ep[i] = 1e-2 * 1e-2 * c.n0_x[i] * c.p0_x[i] / emission;
                const double n = c.n0_x[i] * cv.exp_psi[i] * (cv.u[i] + cv.an);
                const double p = c.p0_x[i] * cv.exp_min_psi[i] * (cv.v[i] + cv.ap);
                const double a = r.cn[i] * n + r.ep[i], b = r.cp[i] * p + r.en[i];
                r.f_t[i - first] = a / (a + b);
                r.een_min_f_t[i - first] = b / (a + b);
            }
        }
    }
    c.numberofIFdefects[0] = 3;
    for (int j = 0; j < 3; ++j) {
        InterfaceRecombinationParameters& d = c.IFdefect[0][j];
        d.interfacenumber = 0;
        d.defectnumber = j;
        d.defecttype = DEFTYPE_ACCEPTOR;
        d.sigma_nleft = d.sigma_nright = d.sigma_pleft = d.sigma_pright = 1e-2;
        d.N = 1e-3;
        d.energydistribution = gauss;
        d.energydistribution.Et = 0.1 * (j - 1);
        d.energydistribution.reference = EREF_ABOVE_EI_LEFT;
        c.IFenergyaxis[0][j] = bereken_energie_as(d.energydistribution, kPoints, c.widthtail, c.widthgauss);
        cv.nIFenergies[0][j] = kPoints;
        cv.ifrdata[0][j].assign(kPoints, IFRecData{});
    }
}

}  // namespace

int main(int argc, char** argv) {
    SuppressDisplayUpdating = 1;
    amplitude = 1.0;
    if (argc == 3 && std::string(argv[1]) == "--points") {
        handstate::HandState s = TwoLayers(std::atoi(argv[2]));
        omega_us = 2.0 * 3.141592653589793 * 1e5;
        omega = omega_us * schaal.time;
        int failures = 0;
        for (int r = 0; r < 101; ++r) failures += calculate_small_signal_ac(*s.cv, 0) != 0;
        return failures == 0 ? 0 : 1;
    }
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

    std::printf("\nwith a 7-point Gaussian defect in each layer and three at the interface\n");
    std::printf("%6s %12s %10s %14s %12s\n", "nodes", "point us", "ns/node", "defect share %", "allocations");
    for (int N : {100, 300, 550, 1000}) {
        handstate::HandState s = TwoLayers(N);
        AddDefects(s);
        CalculationVariables& cv = *s.cv;
        omega_us = 2.0 * 3.141592653589793 * 1e5;
        omega = omega_us * schaal.time;
        static ACTerms bulk;
        static InterfaceACTerms interfaces;
        int failures = 0;
        allocations = 0;
        const double point = bench::MedianMicroseconds(
            [&] {
                counting = true;
                failures += calculate_small_signal_ac(cv, 0) != 0;
                counting = false;
            },
            101);
        const double bulkUs = bench::MedianMicroseconds([&] { totale_acr_bijdrage_multilevel(cv, bulk); }, 101);
        const double interfaceUs = bench::MedianMicroseconds([&] { totale_ifracbijdrage(cv, interfaces); }, 101);
        std::printf("%6d %12.1f %10.1f %14.1f %12ld%s\n", N, point, 1e3 * point / N,
                    100.0 * (bulkUs + interfaceUs) / point, allocations.load(),
                    failures ? "  (a point failed)" : "");
    }
    return 0;
}
