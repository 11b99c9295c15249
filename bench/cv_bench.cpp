// Cost of the points of a C-V sweep: a p/n junction (p 0.5 um NA 1e17 cm^-3 on n 3 um ND 1e16)
// on fixed meshes of 100, 300 and 1000 nodes built directly, 51 points from -3 to 0 V, the display
// suppressed. Per point the median microseconds of the steady-state step from the point before,
// of the terms and current extraction of the solved state, and of the small-signal solve with the
// medians of its current; then a whole sweep through calccv, per point: the median of the times
// between its points (each the whole work of a point of the sweep) and the whole sweep over its
// points. Each figure is given in wall time and in the processor time of the thread, which a
// loaded machine does not inflate. Aims at 1000 nodes: at most 5 ms a point, 2 ms of it
// small-signal; at 100 nodes at most 1 ms a point; a point of the sweep within 2 times its
// steady-state step.
//
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "bench/bench_cells.h"
#include "characteristics/cv_sweep.h"
#include "characteristics/iv_sweep.h"
#include "model/defaults.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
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

// Processor time of this thread, in microseconds.
double ThreadMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return 1e6 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_nsec);
}

// A stopwatch of wall and thread time.
struct Stopwatch {
    Clock::time_point wall = Clock::now();
    double cpu = ThreadMicroseconds();
    void Record(std::vector<double>& wallTimes, std::vector<double>& cpuTimes) {
        const Clock::time_point w = Clock::now();
        const double c = ThreadMicroseconds();
        wallTimes.push_back(std::chrono::duration<double, std::micro>(w - wall).count());
        cpuTimes.push_back(c - cpu);
        wall = w;
        cpu = c;
    }
};

// The times between the points of the sweep, taken by its point hook.
Stopwatch sweepWatch;
std::vector<double> sweepWall, sweepCpu;
void OnCVPoint(int, double, double, double) { sweepWatch.Record(sweepWall, sweepCpu); }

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
    std::printf("wall time (processor time of the thread in brackets), microseconds\n");
    std::printf("%6s %18s %16s %18s %18s %18s %18s\n", "nodes", "DC step", "extraction", "small-signal", "point",
                "sweep point", "sweep/points");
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
        std::vector<double> work(MAX_NUM_MESHPOINTS), dc, extract, ac, dcCpu, extractCpu, acCpu;
        int failures = 0;
        for (int i = 1; i < 51; ++i) {
            const double from = -3.0 + 0.06 * (i - 1), to = -3.0 + 0.06 * i;
            Stopwatch watch;
            volgende_iv_punt(&cv, from, to, 2);
            watch.Record(dc, dcCpu);
            failures += CONVERGENTIEFALING != 0;
            RedrawSolvedState(&cv, 0);
            const IVPointValues p = ExtractIVPoint(cv, to, factors);
            watch.Record(extract, extractCpu);
            failures += calculate_small_signal_ac(cv, 0) != 0;
            double re = 0.0, im = 0.0;
            ui::Median(del_j_tot_re.data(), cv.mesh.N, re, work.data());
            ui::Median(del_j_tot_im.data(), cv.mesh.N, im, work.data());
            watch.Record(ac, acCpu);
            failures += (p.current != p.current) || (im != im);
        }
        // The whole sweep back from -3 V, through the sweep itself.
        volgende_iv_punt(&cv, 0.0, -3.0, 31);
        SimulationRecord record;
        pointer_naar_huidige = &record;
        MeasurementRequests requests{};
        requests[REQUEST_CV] = MeasurementRequest{1, -3.0, 0.0, 51, 0};
        sweepWall.clear();
        sweepCpu.clear();
        runHooks.cvPoint = OnCVPoint;
        const Stopwatch whole;
        sweepWatch = whole;
        failures += calccv(&cv, requests, START_AT_FIRST_VOLTAGE) != 1 || requests[REQUEST_CV].ndone != 51;
        const double sweep = Microseconds(whole.wall) / 51.0;
        const double sweepThread = (ThreadMicroseconds() - whole.cpu) / 51.0;
        runHooks.cvPoint = nullptr;
        pointer_naar_huidige = nullptr;
        // The first point of the sweep has no steady-state step: the median is of the others.
        if (!sweepWall.empty()) {
            sweepWall.erase(sweepWall.begin());
            sweepCpu.erase(sweepCpu.begin());
        }
        const double point = Median(dc) + Median(extract) + Median(ac);
        const double pointCpu = Median(dcCpu) + Median(extractCpu) + Median(acCpu);
        auto pair = [](double wall, double cpu) {
            static char text[4][40];
            static int k = 0;
            k = (k + 1) % 4;
            std::snprintf(text[k], sizeof text[k], "%.1f (%.1f)", wall, cpu);
            return text[k];
        };
        std::printf("%6d %18s %16s %18s", cv.mesh.N, pair(Median(dc), Median(dcCpu)),
                    pair(Median(extract), Median(extractCpu)), pair(Median(ac), Median(acCpu)));
        std::printf(" %18s %18s %18s%s\n", pair(point, pointCpu), pair(Median(sweepWall), Median(sweepCpu)),
                    pair(sweep, sweepThread), failures ? "  (a point failed)" : "");
    }
    return 0;
}
