// Cost of the points of a C-V sweep: a p/n junction (p 0.5 um NA 1e17 cm^-3 on n 3 um ND 1e16)
// on fixed meshes of 100, 300 and 1000 nodes built directly, 51 points from -3 to 0 V, the display
// suppressed. Per point the median microseconds of the steady-state step from the point before,
// of the terms and current extraction of the solved state, and of the small-signal solve with the
// medians of its current; then a whole sweep through calccv, per point. Aims at 1000 nodes: at
// most 5 ms a point, 2 ms of it small-signal; at 100 nodes at most 1 ms a point.
//
// Run by hand, on one core: taskset -c 0 build-release/bench/cv_bench
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "bench/bench_cells.h"
#include "characteristics/cv_sweep.h"
#include "characteristics/iv_sweep.h"
#include "model/defaults.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "solver/reference_densities.h"
#include "solver/solved_state.h"
#include "ui/analysis.h"

namespace {

using Clock = std::chrono::steady_clock;

double Microseconds(Clock::time_point since) {
    return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

double Median(std::vector<double> t) {
    if (t.empty()) return 0.0;
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

}  // namespace

int main() {
    // The cell takes its convergence settings from the defaults, which exist only after this.
    SetDefaultValues();
    SuppressDisplayUpdating = 1;
    wp.f = 1e6;
    const std::vector<bench::Layer> layers = {{0.5e-6, 1.12, 4.05, 0.0, 1e23}, {3e-6, 1.12, 4.05, 1e22, 0.0}};
    std::printf("%6s %10s %12s %14s %12s %12s\n", "nodes", "DC us", "extract us", "small-sig us", "point us",
                "sweep us/pt");
    for (int N : {100, 300, 1000}) {
        CalculationParameters calc;
        CalculationVariables cv;
        GenerationParameters gp;
        InitialiseCalculationVariables(&cv);
        if (!bench::SetUpCoupledCell(layers, {N / 4, N - N / 4}, calc, cv, gp)) {
            std::printf("%6d  the cell could not be set up\n", N);
            continue;
        }
        // The default coupling scheme of the program for the steps.
        calc.convParas.couplingscheme = DefaultParameters.convergence.couplingscheme;
        calc.convParas.uv_style = UV_NEW_STYLE;
        equilibrium(cv);
        const int equilibriumFailed = CONVERGENTIEFALING;
        volgende_iv_punt(&cv, 0.0, -3.0, 31);
        if (CONVERGENTIEFALING != 0) {
            std::printf("%6d  no solution at -3 V (equilibrium %s, last at %g V)\n", N,
                        equilibriumFailed ? "failed" : "solved", cv.Va);
            continue;
        }
        amplitude = 1.0;
        omega_us = 6.283185307179586 * wp.f;
        omega = omega_us * schaal.time;
        const std::array<double, MAX_NUM_LAYERS> factors = CurrentFactors(calc.numberoflayers);
        std::vector<double> work(MAX_NUM_MESHPOINTS), dc, extract, ac;
        int failures = 0;
        for (int i = 1; i < 51; ++i) {
            const double from = -3.0 + 0.06 * (i - 1), to = -3.0 + 0.06 * i;
            auto t = Clock::now();
            volgende_iv_punt(&cv, from, to, 2);
            dc.push_back(Microseconds(t));
            failures += CONVERGENTIEFALING != 0;
            t = Clock::now();
            RedrawSolvedState(&cv, 0);
            const IVPointValues p = ExtractIVPoint(cv, to, factors);
            extract.push_back(Microseconds(t));
            t = Clock::now();
            failures += calculate_small_signal_ac(cv, 0) != 0;
            double re = 0.0, im = 0.0;
            ui::Median(del_j_tot_re.data(), cv.mesh.N, re, work.data());
            ui::Median(del_j_tot_im.data(), cv.mesh.N, im, work.data());
            ac.push_back(Microseconds(t));
            failures += (p.current != p.current) || (im != im);
        }
        // The whole sweep back from -3 V, through the sweep itself.
        volgende_iv_punt(&cv, 0.0, -3.0, 31);
        SimulationRecord record;
        pointer_naar_huidige = &record;
        MeasurementRequests requests{};
        requests[REQUEST_CV] = MeasurementRequest{1, -3.0, 0.0, 51, 0};
        const auto t = Clock::now();
        failures += calccv(&cv, requests, START_AT_FIRST_VOLTAGE) != 1 || requests[REQUEST_CV].ndone != 51;
        const double sweep = Microseconds(t) / 51.0;
        pointer_naar_huidige = nullptr;
        const double point = Median(dc) + Median(extract) + Median(ac);
        std::printf("%6d %10.1f %12.1f %14.1f %12.1f %12.1f%s\n", cv.mesh.N, Median(dc), Median(extract), Median(ac),
                    point, sweep, failures ? "  (a point failed)" : "");
    }
    return 0;
}
