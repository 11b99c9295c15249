// Dark and light J(V) sweeps of three cells built in code, each on the program's default mesh and on
// a mesh whose neighbouring steps differ by at most a factor 1.1 (steps from 0.5 nm at every layer
// edge up to a fortieth of the layer), fixed during the sweep:
//   thin film: absorber 2.5 um (Eg 1.15 eV, NA 1e16 cm^-3), buffer 50 nm (2.4 eV, ND 1e17), window
//     200 nm (3.3 eV, ND 1e18), one neutral midgap level per layer (1e14 cm^-3, 1e-15 cm2); under
//     light a G(x) table of 900 positions (G = 2e21 exp(-depth / 1 um) cm^-3 s^-1 from the front)
//     taken onto the mesh by linear interpolation;
//   p-i-n: 100 nm p (NA 1e18), 1 um intrinsic with a neutral midgap level (1e14, 1e-15 cm2), 100 nm n
//     (ND 1e18), Eg 1.12 eV throughout, radiative recombination everywhere (1e-10 cm3/s), uniform
//     G = 1e21 cm^-3 s^-1 under light;
//   radiative diode: 0.5 um n (ND 1e18) on 69.5 um p (NA 1e16), Eg 1.12 eV, radiative recombination
//     only, uniform G = 2e19 cm^-3 s^-1 under light.
// Each sweep has 54 points from -0.2 V in steps of 0.02 V, each reached from the one before. Prints
// per sweep the points per second, the Newton steps (coupled and separate) and outer iterations per
// point, and, per cell and mesh, the process time of the whole light calculation (equilibrium, light,
// sweep) against that of the dark one. Last the time per coupled Newton step on 1000 nodes and the
// peak memory of the process.
//
// `--dump FILE` writes the current of every point and the state after each sweep (and after the
// timed steps) to FILE as exact hexadecimal floats, for comparing two builds byte for byte.
//
// Run by hand: build-release/bench/cells_bench [--scheme 11|12|13|14] [--dump FILE]
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cells.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "grading/mesh_properties.h"
#include "model/diagnostics.h"
#include "model/error_log.h"
#include "model/workpoint.h"
#include "solver/current_extraction.h"
#include "solver/solver_state.h"
#include "ui/format.h"

namespace {

using bench::Layer;

struct Cell {
    const char* name;
    std::vector<Layer> layers;
    std::vector<int> levelInLayer;    // 1: a neutral midgap level in that layer
    std::function<double(double)> G;  // m^-3 s^-1 at x (m)
};

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct SweepFigures {
    double pointsPerSecond = 0.0;
    double newtonPerPoint = 0.0;
    double gummelPerPoint = 0.0;
    double outerPerPoint = 0.0;
    double processSeconds = 0.0;  // the whole calculation: equilibrium, light, sweep
    std::string failure;          // where it stopped
};

// Where `--dump` writes, or nullptr.
std::FILE* dump = nullptr;

// The state's potential and Slotboom variables, exactly.
void DumpState(const CalculationVariables& cv, const char* title) {
    if (dump == nullptr) return;
    std::fprintf(dump, "state %s, %d nodes, Va %a\n", title, cv.mesh.N, cv.Va);
    for (int i = 0; i < cv.mesh.N; ++i) std::fprintf(dump, "%a %a %a\n", cv.psi[i], cv.u[i], cv.v[i]);
}

constexpr int kPoints = 54;
constexpr double kStart = -0.2;
constexpr double kStep = 0.02;

// Solves the equilibrium, switches the light on (by the Gummel scheme, as the light at 0 V is
// reached from the dark state) and sweeps.
SweepFigures Calculate(CalculationVariables& cv, bool light, int scheme) {
    SweepFigures f;
    const double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    equilibrium(cv);
    if (CONVERGENTIEFALING != 0) f.failure = "equilibrium";
    if (f.failure.empty() && light) {
        cv.calcParas->convParas.couplingscheme = 11;
        onder_belichting(&cv);
        cv.calcParas->convParas.couplingscheme = scheme;
        if (CONVERGENTIEFALING != 0) f.failure = "light at 0 V";
    }
    if (f.failure.empty()) {
        volgende_iv_punt(&cv, cv.Va, kStart, 21);
        if (CONVERGENTIEFALING != 0) f.failure = "start voltage";
    }
    if (!f.failure.empty()) return f;
    const SolverCounters before = solverCounters;
    long outer = 0;
    const double wall0 = Seconds(CLOCK_MONOTONIC);
    for (int i = 1; i < kPoints; ++i) {
        volgende_iv_punt(&cv, kStart + kStep * (i - 1), kStart + kStep * i, 2);
        if (CONVERGENTIEFALING != 0) {
            f.failure = "not converged at " + std::to_string(kStart + kStep * i) + " V";
            break;
        }
        outer += cv.iter_all;
        extraheer_stroom(&cv, -2);
        if (dump != nullptr) std::fprintf(dump, "%a %a\n", cv.Va, cv.J_median);
    }
    const double wall = Seconds(CLOCK_MONOTONIC) - wall0;
    f.processSeconds = Seconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    f.pointsPerSecond = (kPoints - 1) / wall;
    f.newtonPerPoint = static_cast<double>(solverCounters.newtonSteps - before.newtonSteps) / (kPoints - 1);
    f.gummelPerPoint = static_cast<double>(solverCounters.gummelSteps - before.gummelSteps) / (kPoints - 1);
    f.outerPerPoint = static_cast<double>(outer) / (kPoints - 1);
    return f;
}

// Sets up the cell with the program's mesh (graded = false) or the mesh of ratio 1.1.
bool SetUp(const Cell& c, bool graded, int scheme, CalculationParameters& calc, CalculationVariables& cv,
           GenerationParameters& gp) {
    bench::SetCell(parameterset1, c.layers);
    for (std::size_t l = 0; l < c.layers.size(); ++l)
        if (c.levelInLayer[l] == 1)
            bench::AddNeutralLevel(parameterset1.cellParas.layer[l], c.layers[l].Eg / 2.0, 1e20, 1e-19);
    parameterset1.convParas.couplingscheme = scheme;
    parameterset1.convParas.recalculate_mesh = 0;
    wp.dark = 1;  // the default mesh is not bound by an absorption length
    wp.generationspecified = 0;
    if (parameterset1_to_3(&parameterset1, &calc, 300.0, nullptr, 0) != 0) return false;
    cv.calcParas = &calc;
    if (graded) {
        std::vector<std::vector<double>> x;
        for (const Layer& l : c.layers) x.push_back(bench::GradedLayer(l.d, 0.5e-9, l.d / 40.0, 1.1));
        bench::SetMesh(cv, x);
        if (Full_x_Dependence(cv) != 0) return false;
        if (CreateCalculationVariables(&cv, &gp, &calc, 0, 1) != 0) return false;
    } else if (CreateCalculationVariables(&cv, &gp, &calc, 1, 1) != 0) {
        return false;
    }
    cv.gp = &gp;
    return true;
}

// The thin film's G(x) table: 900 positions across the cell, interpolated linearly.
std::function<double(double)> TabulatedGeneration(double thickness) {
    auto table = std::make_shared<std::vector<double>>();
    const int n = 900;
    for (int j = 0; j < n; ++j) table->push_back(2e27 * std::exp(-(thickness - thickness * j / (n - 1)) / 1e-6));
    return [table, thickness, n](double x) {
        const double s = std::clamp(x / thickness, 0.0, 1.0) * (n - 1);
        const int j = std::min(static_cast<int>(s), n - 2);
        return (*table)[j] + (s - j) * ((*table)[j + 1] - (*table)[j]);
    };
}

}  // namespace

int main(int argc, char** argv) {
    int scheme = 13;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--scheme") == 0 && i + 1 < argc) {
            scheme = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            dump = std::fopen(argv[++i], "w");
            if (dump == nullptr) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        }
    ErrorMessageMode = 1;  // no popups from a run by hand
    SetDefaultValues();
    const std::vector<Cell> cells = {
        {"thin film",
         {{2.5e-6, 1.15, 4.5, 0.0, 1e22}, {50e-9, 2.4, 4.2, 1e23, 0.0}, {200e-9, 3.3, 4.4, 1e24, 0.0}},
         {1, 1, 1},
         TabulatedGeneration(2.75e-6)},
        {"p-i-n",
         {{100e-9, 1.12, 4.05, 0.0, 1e24}, {1e-6, 1.12, 4.05, 0.0, 0.0}, {100e-9, 1.12, 4.05, 1e24, 0.0}},
         {0, 1, 0},
         [](double) { return 1e27; }},
        {"radiative diode",
         {{0.5e-6, 1.12, 4.05, 1e24, 0.0}, {69.5e-6, 1.12, 4.05, 0.0, 1e22}},
         {0, 0},
         [](double) { return 2e25; }},
    };
    auto calc = std::make_unique<CalculationParameters>();
    auto cv = std::make_unique<CalculationVariables>();
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    InitialiseCalculationVariables(cv.get());
    std::printf("J(V) sweeps of %d points from %.2f V by %.2f V, one core, scheme %d, fixed mesh\n", kPoints, kStart,
                kStep, scheme);
    std::printf("%-16s %-9s %6s %6s %10s %10s %10s %10s %12s\n", "cell", "mesh", "nodes", "light", "points/s",
                "coupled/pt", "Gummel/pt", "outer/pt", "light/dark");
    for (const Cell& c : cells) {
        for (bool graded : {false, true}) {
            double dark = 0.0;
            for (bool light : {false, true}) {
                if (!SetUp(c, graded, scheme, *calc, *cv, *gp)) {
                    std::printf("%-16s %-9s  (set-up failed)\n", c.name, graded ? "ratio 1.1" : "default");
                    continue;
                }
                bench::SetGeneration(
                    *cv, *gp, light ? c.G : [](double) { return 0.0; });
                const SweepFigures f = Calculate(*cv, light, scheme);
                DumpState(
                    *cv, (std::string(c.name) + (graded ? ", ratio 1.1" : ", default") + (light ? ", light" : ", dark"))
                             .c_str());
                if (!light) dark = f.processSeconds;
                std::printf("%-16s %-9s %6d %6s %10.1f %10.2f %10.2f %10.2f %12s%s\n", c.name,
                            graded ? "ratio 1.1" : "default", cv->mesh.N, light ? "light" : "dark", f.pointsPerSecond,
                            f.newtonPerPoint, f.gummelPerPoint, f.outerPerPoint,
                            light && dark > 0.0 ? ui::Format("%f[p2]", f.processSeconds / dark).c_str() : "",
                            f.failure.empty() ? "" : ("  (" + f.failure + ")").c_str());
            }
        }
    }
    std::printf("light/dark: process time of the light calculation over the dark one (equilibrium, light, sweep)\n");

    // The coupled Newton step alone on 1000 nodes: the thin film, evenly meshed, lit, at 0.5 V.
    const Cell& film = cells[0];
    SetUp(film, false, 13, *calc, *cv, *gp);
    bench::BuildMesh(*cv, film.layers, {600, 200, 200});
    if (Full_x_Dependence(*cv) != 0 || CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 0, 1) != 0) return 1;
    cv->gp = gp.get();
    bench::SetGeneration(*cv, *gp, film.G);
    SweepFigures f = Calculate(*cv, true, 13);
    if (f.failure.empty()) {
        volgende_iv_punt(cv.get(), cv->Va, 0.5, 19);
        if (CONVERGENTIEFALING != 0) f.failure = "0.5 V";
    }
    if (!f.failure.empty()) {
        std::printf("coupled step, 1000 nodes: no state to step from (%s)\n", f.failure.c_str());
    } else {
        const bench::StepTimes t = bench::CoupledStepTimes(*cv, 201);
        DumpState(*cv, "thin film, 1000 nodes, after the timed steps");
        std::printf(
            "coupled Newton step (scheme 13), thin film lit at %.2f V, 1000 nodes: median %.1f us, fastest "
            "%.1f us; %d of 201 steps within the tolerances%s\n",
            cv->Va, t.median, t.fastest, t.converged, t.failed ? "  (a step failed)" : "");
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (resident): %.1f MB\n", usage.ru_maxrss / 1024.0);
    if (dump != nullptr) std::fclose(dump);
    return 0;
}
