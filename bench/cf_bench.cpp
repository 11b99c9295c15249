// Cost of a C-f sweep: 41 frequencies from 1e2 to 1e6 Hz around the dark equilibrium of an n+/p
// junction (n+ 0.05 um ND 1e19 cm^-3, p 2 um NA 1e16 cm^-3, Eg 1.2 eV), with and without a hole
// trap in the p layer (acceptor at EV + 0.30 eV, 2e15 cm^-3, cross sections 1e-15 cm2), on meshes
// of 100, 300 and 1000 nodes built directly; display suppressed. Prints the frequency points per
// second beside the aims (without the trap: >= 3000 at 100 nodes, >= 500 at 1000) and the share of
// the sweep's time spent in the small-signal solves. A cell the small-signal solve refuses is
// named and skipped.
// Then the QE sweep of the cell that collects every absorbed photon (p 1 um NA 1e16 cm^-3 / n 1 um
// ND 1e17 cm^-3, no recombination, selective contacts, alpha = 1e7 exp(-(lambda - 400 nm) / 80 nm)
// /m) on 1000 nodes under the AM1.5G spectrum as bias light: a sweep of 21 wavelengths from 400
// to 1000 nm in processor time, per wavelength its steady-state solve and its optics (timed alone),
// and what the sweep spends once; aim: the optics of a wavelength take no longer than its solve.
//
// Run by hand: build-release/bench/cf_bench
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <cmath>
#include <fstream>
#include <string>

#include "ac/ac_state.h"
#include "ac/small_signal.h"
#include "bench/bench_cells.h"
#include "characteristics/bias_steps.h"
#include "characteristics/cf_sweep.h"
#include "characteristics/equilibrium.h"
#include "characteristics/qe_probe.h"
#include "characteristics/qe_sweep.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "optics/filters.h"
#include "optics/fluxes.h"
#include "optics/generation.h"
#include "optics/layer_alpha.h"
#include "optics/spectrum.h"
#include "physics/bernoulli.h"
#include "solver/current_extraction.h"
#include "solver/mesh_refinement.h"
#include "solver/outer_iteration.h"
#include "solver/poisson_iteration.h"
#include "solver/solve_hook.h"
#include "solver/solved_state.h"
#include "solver/solver_state.h"
#include "ui/files.h"

namespace {

// Processor time of this process in seconds: the QE split compares parts of one sweep, which the
// load of other programs on the machine would blur in wall-clock time.
double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The solver itself, its steady-state solves and the evaluation of their states timed: what a QE
// point spends beside them is the optics of its light.
class TimedSolves : public SolveHook {
public:
    TimedSolves() { solveHook = this; }
    ~TimedSolves() override { solveHook = nullptr; }
    TimedSolves(const TimedSolves&) = delete;
    TimedSolves& operator=(const TimedSolves&) = delete;
    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        return Timed([&] { return dc_Gummel_iteration_psi(cv, equilibrium, steps); });
    }
    int SteadyStateSolve(CalculationVariables& cv) override {
        return Timed([&] { return dc_Gummel_iteration_all(cv); });
    }
    void EvaluateSolvedState(CalculationVariables& cv) override {
        Timed([&] {
            RefreshSolvedStateTerms(&cv);
            extraheer_stroom(&cv, -2);
            return 0;
        });
    }
    double seconds = 0.0;

private:
    template <class F>
    int Timed(F f) {
        solveHook = nullptr;
        const double a = ProcessSeconds();
        const int r = f();
        seconds += ProcessSeconds() - a;
        solveHook = this;
        return r;
    }
};

// The optics of one wavelength of a QE sweep of n points, as the sweep lays them out: the probe's
// fluxes and generation, and the combined light's fluxes at the probe's wavelength with the
// generation they change. Milliseconds of processor time per wavelength.
double OpticsPerWavelength(CalculationVariables* cv, GenerationParameters* bias, int n) {
    GenerationParameters probe, total;
    InitialiseGenerationParameters(&probe, bias);
    probe.nlambda = n;
    probe.lambda.resize(n);
    for (int i = 0; i < n; ++i) probe.lambda[i] = 400.0 + 600.0 * i / (n - 1);
    probe.watt_lambda.assign(n, 0.0);
    probe.incomingFlux_us.assign(n, 0.0);
    InitialiseGenerationParameters(&total, bias);
    AddSpectra(bias, &probe, &total);
    for (int j = 0; j < total.nlambda; ++j) total.watt_lambda[j] = 0.0;
    bepaal_alfa(cv, &total);
    bepaal_alfa(cv, &probe);
    BerekenFilterSpectra(&total, &parameterset1);
    BerekenFilterSpectra(&probe, &parameterset1);
    AddIncomingFluxes(bias, &probe, &total);
    CalculateFluxes(cv, &total, 0);
    CalculateGeneration(cv, &total);
    const int N = cv->mesh.N;
    const double a = ProcessSeconds();
    for (int i = 0; i < n; ++i) {
        const double lambda = probe.lambda[i];
        AddPower(&probe, lambda, 1.0);
        CalculateIncomingFluxes(cv, &probe, PHOTON_CONVERSION, INCOMING_QE_PROBE);
        CalculateFluxes(cv, &probe, 0);
        CalculateGeneration(cv, &probe);
        const int j = static_cast<int>(std::lower_bound(total.lambda.begin(), total.lambda.end(), lambda) -
                                       total.lambda.begin());
        total.incomingFlux_us[j] += probe.incomingFlux_us[i];
        CalculateFluxesEverywhere(cv, &total, j, 0);
        for (int k = 0; k < N; ++k) total.G[k] += total.alfa[k][j] * total.flux[j * N + k];
        AddPower(&probe, lambda, -1.0);
    }
    const double ms = 1e3 * (ProcessSeconds() - a) / n;
    FreeGenerationParameters(&probe);
    FreeGenerationParameters(&total);
    return ms;
}

// The QE part; returns 1 when the cell cannot be set up.
int QEBench() {
    const std::string data = VELDO_BENCH_DATA_DIR;
    ui::SetProjectDirForTests(data);
    SetVELDODirectories(data);
    const std::string alpha = "/tmp/cf_bench_alpha.abs";
    {
        std::ofstream out(alpha);
        for (int l = 400; l <= 1000; l += 10) out << l << "\t" << 1e7 * std::exp(-(l - 400.0) / 80.0) << "\n";
    }
    const std::vector<bench::Layer> layers = {{1e-6, 1.12, 4.05, 0.0, 1e22}, {1e-6, 1.12, 4.05, 1e23, 0.0}};
    bench::SetCell(parameterset1, layers);
    CellDefinition& cell = parameterset1.cellParas;
    for (int l = 0; l < 2; ++l) {
        bench::Uniform(cell.layer[l].material.K_rad, 0.0);
        cell.layer[l].material.absorption.absorptionsourceA = 1;
        cell.layer[l].material.absorption.absorptionfileA = alpha;
    }
    cell.leftContact.Sn = 0.0;
    cell.rightContact.Sp = 0.0;
    cell.rightContact.opticalFilter = 1;
    cell.rightContact.wavelengthIndependent = 1;
    cell.rightContact.transmission = 1;
    cell.rightContact.filterValue = 0.9;
    parameterset1.convParas.recalculate_mesh = 0;
    wp = WorkPoint{};
    wp.dark = 0;
    wp.spectrumfromfile = 1;
    wp.spectrumfile = data + "/spectrum/AM1_5G 1 sun.spe";
    auto calc = std::make_unique<CalculationParameters>();
    auto cv = std::make_unique<CalculationVariables>();
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    InitialiseCalculationVariables(cv.get());
    gp->side = 1;
    gp->nlambda = bepaal_spectrum(&wp, gp->lambda, gp->watt_lambda);
    if (gp->nlambda < 2) return 1;
    BerekenFilterSpectra(gp.get(), &parameterset1);
    if (parameterset1_to_3(&parameterset1, calc.get(), 300.0, gp->lambda.data(), gp->nlambda) != 0) return 1;
    CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 1, 1);
    bench::BuildMesh(*cv, layers, {500, 500});
    if (Full_x_Dependence(*cv) != 0) return 1;
    CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 0, 1);
    cv->gp = cv->gpBias = gp.get();
    equilibrium(*cv);
    if (bepaal_alfa(cv.get(), gp.get()) < 0) return 1;
    CalculateIncomingFluxes(cv.get(), gp.get(), PHOTON_CONVERSION, INCOMING_WORKING_POINT);
    CalculateFluxes(cv.get(), gp.get(), 0);
    CalculateGeneration(cv.get(), gp.get());
    const std::array<double, MAX_NUM_MESHPOINTS> full = gp->G;
    for (int k = 0; k < 5; ++k) {  // the light raised from 1e-10 of its generation
        for (int i = 0; i < cv->mesh.N; ++i) gp->G[i] = full[i] * std::pow(10.0, -10.0 + 2.5 * k);
        onder_belichting(cv.get());
    }
    if (CONVERGENTIEFALING != 0) return 1;
    CopyCalculationVariables(&werkpuntcv, cv.get());
    CopyCalculationVariables(&currentCalcVars, cv.get());
    RedrawSolvedState(cv.get(), -2);
    const double Jwp = cv->J_median;
    pointer_naar_eerste = std::make_unique<SimulationRecord>();
    pointer_naar_huidige = pointer_naar_eerste.get();
    // A first sweep is not counted: it pays for the first touch of the memory.
    double total = 0.0, solves = 0.0;
    int done = 0;
    for (int s = 0; s < 2; ++s) {
        MeasurementRequest r;
        r.start = 400.0;
        r.stop = 1000.0;
        r.npoints = 21;
        TimedSolves timed;
        const double a = ProcessSeconds();
        calcqe(&currentCalcVars, r, 1, Jwp);
        total = 1e3 * (ProcessSeconds() - a);
        solves = 1e3 * timed.seconds;
        done = r.ndone;
    }
    const double solve = solves / 21.0, optics = OpticsPerWavelength(cv.get(), gp.get(), 21);
    std::printf(
        "\nQE, AM1.5G bias (%d wavelengths), 1000 nodes, %d of 21 points in %.1f ms: per wavelength the solve "
        "%.2f ms and its optics %.3f ms (aim: optics <= solve); once per sweep (the combined light laid out) "
        "%.1f ms\n",
        gp->nlambda, done, total, solve, optics, total - 21.0 * (solve + optics));
    pointer_naar_huidige = nullptr;
    pointer_naar_eerste.reset();
    std::remove(alpha.c_str());
    return 0;
}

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
            // The best of three sweeps in processor time: the first pays for the first touch of
            // the memory, and other programs on the machine do not count.
            double sweep = 1e300;
            for (int repeat = 0; repeat < 3; ++repeat) {
                const double a = ProcessSeconds();
                calccf(cv.get(), r);
                sweep = std::min(sweep, ProcessSeconds() - a);
            }
            if (r[REQUEST_CF].ndone < 41) {
                std::printf("%-10s %6d   refused by the small-signal solve\n", trap ? "trap" : "no trap", N);
                continue;
            }
            // The small-signal solves alone, at the same frequencies.
            amplitude = 1.0;
            double solves = 1e300;
            for (int repeat = 0; repeat < 3; ++repeat) {
                const double c = ProcessSeconds();
                for (int i = 0; i < 41; ++i) {
                    omega_us = 6.283185307179586 * CfFrequency(1e2, 1e6, i, 41);
                    omega = omega_us * schaal.time;
                    calculate_small_signal_ac(*cv, 1);
                }
                solves = std::min(solves, ProcessSeconds() - c);
            }
            const double rate = 41.0 / sweep;
            const char* aim = trap ? "-" : N <= 100 ? ">= 3000" : N >= 1000 ? ">= 500" : "-";
            std::printf("%-10s %6d %12.0f %8s %16.1f\n", trap ? "trap" : "no trap", N, rate, aim,
                        100.0 * solves / sweep);
            pointer_naar_huidige = nullptr;
            pointer_naar_eerste.reset();
        }
    if (QEBench() != 0) std::printf("\nQE: the cell could not be set up\n");
    return 0;
}
