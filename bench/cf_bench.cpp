// Cost of a C-f sweep: 41 frequencies from 1e2 to 1e6 Hz around the dark equilibrium of an n+/p
// junction (n+ 0.05 um ND 1e19 cm^-3, p 2 um NA 1e16 cm^-3, Eg 1.2 eV), with and without a hole
// trap in the p layer (acceptor at EV + 0.30 eV, 2e15 cm^-3, cross sections 1e-15 cm2), on meshes
// of 100, 300 and 1000 nodes built directly; display suppressed. Prints the frequency points per
// second beside the aims (without the trap: >= 3000 at 100 nodes, >= 500 at 1000) and the share of
// the sweep's time spent in the small-signal solves. A cell the small-signal solve refuses is
// named and skipped.
//
// Run by hand: build-release/bench/cf_bench
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "bench/bench_cells.h"
#include "characteristics/cf_sweep.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "solver/solver_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main() {
    SetDefaultValues();
    ErrorMessageMode = 1;
    SuppressDisplayUpdating = 1;
    const std::vector<bench::Layer> layers = {{0.05e-6, 1.2, 4.05, 1e25, 0.0}, {2e-6, 1.2, 4.05, 0.0, 1e22}};
    std::printf("%-10s %6s %12s %8s %16s\n", "cell", "nodes", "points/s", "aim", "small-signal %");
    for (int trap = 0; trap < 2; ++trap)
        for (int N : {100, 300, 1000}) {
            auto calc = std::make_unique<CalculationParameters>();
            auto cv = std::make_unique<CalculationVariables>();
            auto gp = std::make_unique<GenerationParameters>();
            InitialiseGenerationParameters(gp.get(), nullptr);
            InitialiseCalculationVariables(cv.get());
            bench::SetCell(parameterset1, layers);
            if (trap == 1) {
                bench::AddNeutralLevel(parameterset1.cellParas.layer[1], 0.30, 2e21, 1e-19);
                parameterset1.cellParas.layer[1].srh[0][0].defecttype = DEFTYPE_ACCEPTOR;
            }
            if (parameterset1_to_3(&parameterset1, calc.get(), 300.0, nullptr, 0) != 0) return 1;
            CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 1, 1);
            const int front = N / 10;
            bench::BuildMesh(*cv, layers, {front, N - front});
            if (Full_x_Dependence(*cv) != 0) return 1;
            CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 0, 1);
            cv->gp = cv->gpBias = gp.get();
            equilibrium(*cv);
            if (cv->iter_all < 0) {
                std::printf("%-10s %6d   equilibrium did not converge\n", trap ? "trap" : "no trap", N);
                continue;
            }
            MeasurementRequests r{};
            r[REQUEST_CF].start = 1e2;
            r[REQUEST_CF].stop = 1e6;
            r[REQUEST_CF].npoints = 41;
            pointer_naar_eerste = std::make_unique<SimulationRecord>();
            pointer_naar_huidige = pointer_naar_eerste.get();
            const Clock::time_point a = Clock::now();
            calccf(cv.get(), r);
            const Clock::time_point b = Clock::now();
            if (r[REQUEST_CF].ndone < 41) {
                std::printf("%-10s %6d   refused by the small-signal solve\n", trap ? "trap" : "no trap", N);
                continue;
            }
            // The small-signal solves alone, at the same frequencies.
            amplitude = 1.0;
            const Clock::time_point c = Clock::now();
            for (int i = 0; i < 41; ++i) {
                omega_us = 6.283185307179586 * CfFrequency(1e2, 1e6, i, 41);
                omega = omega_us * schaal.time;
                calculate_small_signal_ac(*cv, 1);
            }
            const Clock::time_point d = Clock::now();
            const double rate = 41.0 / Seconds(a, b);
            const char* aim = trap ? "-" : N <= 100 ? ">= 3000" : N >= 1000 ? ">= 500" : "-";
            std::printf("%-10s %6d %12.0f %8s %16.1f\n", trap ? "trap" : "no trap", N, rate, aim,
                        100.0 * Seconds(c, d) / Seconds(a, b));
            pointer_naar_huidige = nullptr;
            pointer_naar_eerste.reset();
        }
    return 0;
}
