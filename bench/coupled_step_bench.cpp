// Cost of one fully coupled Newton step (potential, u and v together, 3x3 blocks) on a fixed mesh of
// 100 to 1000 nodes: the three-layer cell of sweep_bench (absorber 2 um, buffer 50 nm, window 50 nm),
// solved at 0.5 V in the dark and under light, then one step after another from that state, each
// a complete call of the coupled iteration limited to one step. Prints the median and the fastest
// microseconds per step and nanoseconds per node.
//
// `--dump FILE` writes each state at 0.5 V and after its steps to FILE as exact hexadecimal floats,
// for comparing two builds byte for byte.
//
// Run by hand: build-release/bench/coupled_step_bench [repeats] [--dump FILE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_cells.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"

namespace {

// The state's potential and Slotboom variables, exactly.
void DumpState(std::FILE* dump, const CalculationVariables& cv, const char* title, int light) {
    if (dump == nullptr) return;
    std::fprintf(dump, "%s, %d nodes, %s\n", title, cv.mesh.N, light ? "light" : "dark");
    for (int i = 0; i < cv.mesh.N; ++i) std::fprintf(dump, "%a %a %a\n", cv.psi[i], cv.u[i], cv.v[i]);
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 201;
    std::FILE* dump = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            dump = std::fopen(argv[++i], "w");
            if (dump == nullptr) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        } else {
            repeats = std::max(1, std::atoi(argv[i]));
        }
    }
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
        if (!bench::SetUpCoupledCell(layers, {N - 2 * (N / 5), N / 5, N / 5}, *calc, *cv, *gp)) return 1;
        for (int light : {0, 1}) {
            const bool ok = bench::SolveAtHalfAVolt(*cv, *gp, light);
            if (!ok) {
                std::printf("%6d %8s  (the state at 0.5 V did not converge)\n", cv->mesh.N, light ? "light" : "dark");
                continue;
            }
            DumpState(dump, *cv, "at 0.5 V", light);
            const bench::StepTimes t = bench::CoupledStepTimes(*cv, repeats);
            DumpState(dump, *cv, "after the timed steps", light);
            std::printf("%6d %8s %12.1f %12.1f %10.1f%s\n", cv->mesh.N, light ? "light" : "dark", t.median, t.fastest,
                        1e3 * t.median / cv->mesh.N, t.failed ? "  (a step failed)" : "");
        }
    }
    if (dump != nullptr) std::fclose(dump);
    return 0;
}
