// Cost of one fully coupled Newton step (potential, u and v together, 3x3 blocks) on a fixed mesh of
// 100 to 1000 nodes: the three-layer cell of sweep_bench (absorber 2 um, buffer 50 nm, window 50 nm),
// solved at 0.5 V in the dark and under light, then one step after another from that state, each
// a complete call of the coupled iteration limited to one step. Prints the median and the fastest
// microseconds per step and nanoseconds per node.
//
// Run by hand: build-release/bench/coupled_step_bench [repeats]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_cells.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "solver/solver_state.h"

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 201;
    ErrorMessageMode = 1;  // no popups from a run by hand
    SetDefaultValues();
    const std::vector<bench::Layer> layers = {
        {2e-6, 1.15, 4.5, 0.0, 1e22}, {50e-9, 2.4, 4.2, 1e23, 0.0}, {50e-9, 3.3, 4.4, 1e24, 0.0}};
    auto calc = std::make_unique<CalculationParameters>();
    auto cv = std::make_unique<CalculationVariables>();
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    InitialiseCalculationVariables(cv.get());
    std::printf("Fully coupled Newton step (scheme 13, fixed mesh) at 0.5 V, %d steps per row\n", repeats);
    std::printf("%6s %8s %12s %12s %10s\n", "nodes", "light", "median us", "fastest us", "ns/node");
    for (int N : {100, 300, 1000}) {
        bench::SetCell(parameterset1, layers);
        parameterset1.convParas.couplingscheme = 13;
        parameterset1.convParas.recalculate_mesh = 0;
        if (parameterset1_to_3(&parameterset1, calc.get(), 300.0, nullptr, 0) != 0) return 1;
        cv->calcParas = calc.get();
        bench::BuildMesh(*cv, layers, {N - 2 * (N / 5), N / 5, N / 5});
        if (Full_x_Dependence(*cv) != 0) return 1;
        CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 0, 1);
        cv->gp = gp.get();
        for (int light : {0, 1}) {
            bench::SetGeneration(*cv, *gp,
                                 [light](double x) { return light * 2e27 * std::exp(-(schaal.length - x) / 1e-6); });
            equilibrium(*cv);
            bool ok = CONVERGENTIEFALING == 0;
            if (ok && light == 1) {
                calc->convParas.couplingscheme = 11;  // the light is switched on by the Gummel scheme
                onder_belichting(cv.get());
                calc->convParas.couplingscheme = 13;
                ok = CONVERGENTIEFALING == 0;
            }
            if (ok) {
                volgende_iv_punt(cv.get(), cv->Va, 0.5, 51);
                ok = CONVERGENTIEFALING == 0;
            }
            if (!ok) {
                std::printf("%6d %8s  (the state at 0.5 V did not converge)\n", cv->mesh.N, light ? "light" : "dark");
                continue;
            }
            const bench::StepTimes t = bench::CoupledStepTimes(*cv, repeats);
            std::printf("%6d %8s %12.1f %12.1f %10.1f%s\n", cv->mesh.N, light ? "light" : "dark", t.median, t.fastest,
                        1e3 * t.median / cv->mesh.N, t.failed ? "  (a step failed)" : "");
        }
    }
    return 0;
}
