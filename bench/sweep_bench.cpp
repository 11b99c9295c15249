// Cost of a J(V) sweep: 100 points from -0.2 to 0.8 V, each reached from the one before with the
// voltage stepping, in the dark and under light, on meshes of 100, 300 and 1000 nodes built
// directly. Cell: absorber 2 um (Eg 1.15 eV, chi 4.5 eV, NA 1e16 cm^-3), buffer 50 nm (2.4 eV,
// 4.2 eV, ND 1e17), window 50 nm (3.3 eV, 4.4 eV, ND 1e18) at the front (right) contact, K 1e-10
// cm3/s; light G = 2e21 exp(-depth / 1 um) cm^-3 s^-1 from the front. Prints points per second and
// outer iterations per point beside the aims, the Newton steps of the separate potential and
// carrier iterations (Gummel) and of the coupled iterations, and the mesh changes per point. Then,
// on 100 nodes with the fully coupled scheme and a fixed mesh, the same dark sweep with three
// Gaussian interface defects (7 energy points each) at both interfaces, tunnelling to their traps
// off and on, and the share of the time per point that the interface defects add. Then the time of
// one fully coupled Newton step on 1000 nodes (fixed mesh, from the state at 0.5 V, dark and lit).
// Last a Schottky contact (0.4 eV) on a 3 nm window whose conduction band drops 0.2 eV onto a 0.2 um
// absorber, 300 and 1000 nodes, every tunnelling path on or every one off: the time of one fully
// coupled Newton step in equilibrium (every path has its elements there, its current is zero) and
// the allocations of the steps after the first, the time of the tunnelling terms of one step alone,
// and whether the fully coupled sweep from equilibrium reaches -0.2 V. With --band-to-band: two p-n
// cells stacked through an n+/p+ tunnel junction, band-to-band tunnelling on or off, the time of one
// fully coupled Newton step in equilibrium and of the band-to-band terms alone.
//
// Run by hand: build-release/bench/sweep_bench [--scheme 11|12|13|14] [--adaptive] [--estimate 0|1|20]
//   [--backtracking] [--tunnelling] [--band-to-band] [--no-sweep] [--dump FILE] [--nodes 300|1000]
// --tunnelling runs the Schottky-window steps only, --band-to-band the tunnel-junction steps only.
// --estimate picks the variant of the next-voltage estimate (the diagnostic switch; 0 the default).
// --backtracking switches the line search of the Newton updates on.
// --no-sweep leaves out the Schottky-window sweeps (a quicker run, under a profiler for instance).
// --nodes runs the Schottky-window cell of that many nodes only (a profile of one size).
// --dump FILE writes, for the Schottky-window cells, the tunnelling terms of the equilibrium state
// and of the sweep's last point (contact totals, interval currents, the elements of both lists) and
// that point's state, every number in hexadecimal: two builds that compute the same give the same file.
// With --adaptive the meshes built directly are the starting meshes of the refinement; the light
// rows are left out then (a refinement recomputes G from the working point, which is dark here).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bench/bench_cells.h"
#include "characteristics/bias_steps.h"
#include "characteristics/equilibrium.h"
#include "editor/flatband_contacts.h"
#include "grading/mesh_properties.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/defaults.h"
#include "model/diagnostics.h"
#include "model/energy_grid.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/sparse_list.h"
#include "model/interface.h"
#include "physics/band_to_band_tunnelling.h"
#include "physics/intraband_tunnelling.h"
#include "solver/coupled_iteration.h"
#include "solver/current_extraction.h"
#include "solver/solver_counters.h"
#include "solver/solver_state.h"
#include "solver/term_updates.h"
#include "ui/format.h"

namespace {

std::atomic<long> allocations{0};
bool counting = false;
bool skipSweeps = false;  // --no-sweep: the Schottky-window steps without their sweeps (for profiling)
int onlyNodes = 0;        // --nodes: the Schottky-window cell of that size only (0: both)
std::FILE* dump = nullptr;  // --dump: where the Schottky-window terms and states go, or nullptr

}  // namespace

// Kept out of line: inlined into a caller, the compiler pairs the free below with the allocation of
// the replaced operator new and warns of a mismatch that is none.
[[gnu::noinline]] void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using bench::BuildMesh;
using bench::Layer;
using bench::SetCell;

// Three Gaussian interface defects (acceptor, neutral, donor at Ei - 0.2, Ei, Ei + 0.2 eV of the
// left layer) at every interface, with or without tunnelling to their traps.
void AddInterfaceDefects(InputParameters& input, int tunnelling) {
    CellDefinition& cell = input.cellParas;
    input.convParas.Tunneliface_allowed = tunnelling;
    for (int i = 0; i + 1 < cell.numberoflayers; ++i) {
        InterfaceParameters& face = cell.interface[i];
        face.numberofIFdefects = 3;
        const int types[3] = {DEFTYPE_ACCEPTOR, DEFTYPE_NEUTRAL, DEFTYPE_DONOR};
        for (int j = 0; j < 3; ++j) {
            InterfaceRecombinationParameters& d = face.IFdefect[j];
            InitialiseInterfaceRecombinationParameters(&d, i, j);
            d.defecttype = types[j];
            d.sigma_nleft = d.sigma_nright = d.sigma_pleft = d.sigma_pright = 1e-19;
            d.N = 1e15;  // m^-2 eV^-1
            d.tunnelingToTrap = tunnelling;
            d.me = d.mh = 0.2;
            EnergyDistribution& e = d.energydistribution;
            e.type = ENERGYDISTR_GAUSS;
            e.Ekar = 0.05;
            e.Et = -0.2 + 0.2 * j;
            e.reference = EREF_ABOVE_EI_LEFT;
            DeterminePeakToTotal(&e);
            d.Ntotal = d.N / e.peaktototal;
        }
    }
}

struct SweepFigures {
    double pointsPerSecond = 0.0;
    double outerPerPoint = 0.0;
    double gummelPerPoint = 0.0;
    double newtonPerPoint = 0.0;
    double meshChangesPerPoint = 0.0;
    bool converged = true;
    double failedAt = 0.0;  // the voltage the sweep did not reach
};

SweepFigures Sweep(CalculationVariables& cv) {
    SweepFigures f;
    volgende_iv_punt(&cv, cv.Va, -0.2, 21);  // in steps of 0.01 V, as the sweep goes on
    if (CONVERGENTIEFALING != 0) {
        f.converged = false;
        f.failedAt = -0.2;
        return f;
    }
    long outer = 0;
    const SolverCounters before = solverCounters;
    const int points = 100;
    const auto t0 = Clock::now();
    double V = -0.2;
    for (int i = 1; i < points; ++i) {
        const double next = -0.2 + 1.0 * i / (points - 1);
        volgende_iv_punt(&cv, V, next, 2);
        V = next;
        if (CONVERGENTIEFALING != 0) {
            f.converged = false;
            f.failedAt = next;
            break;
        }
        outer += cv.iter_all;
        extraheer_stroom(&cv, -2);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    f.pointsPerSecond = (points - 1) / seconds;
    f.outerPerPoint = static_cast<double>(outer) / (points - 1);
    f.gummelPerPoint = static_cast<double>(solverCounters.gummelSteps - before.gummelSteps) / (points - 1);
    f.newtonPerPoint = static_cast<double>(solverCounters.newtonSteps - before.newtonSteps) / (points - 1);
    f.meshChangesPerPoint = static_cast<double>(solverCounters.meshChanges - before.meshChanges) / (points - 1);
    return f;
}

// The calculation set of the problem in `parameterset1` on a mesh of `counts` nodes per layer of
// `layers`, dark, in equilibrium: -1 when the set or the mesh cannot be made, 0 without an
// equilibrium, 1 with one.
int EquilibriumOnMesh(CalculationParameters& calc, CalculationVariables& cv, GenerationParameters& gp,
                      const std::vector<Layer>& layers, const std::vector<int>& counts) {
    if (parameterset1_to_3(&parameterset1, &calc, 300.0, nullptr, 0) != 0) return -1;
    cv.calcParas = &calc;
    BuildMesh(cv, layers, counts);
    if (Full_x_Dependence(cv) != 0) return -1;
    CreateCalculationVariables(&cv, &gp, &calc, 0, 1);
    cv.gp = &gp;
    for (int k = 0; k < cv.mesh.N; ++k) gp.G[k] = 0.0;
    equilibrium(cv);
    return CONVERGENTIEFALING == 0 ? 1 : 0;
}

// 101 fully coupled steps timed after a first one (which may size the work storage), with the
// allocations they make counted.
bench::StepTimes CountedStepTimes(CalculationVariables& cv) {
    bench::CoupledStepTimes(cv, 1);
    allocations = 0;
    counting = true;
    const bench::StepTimes t = bench::CoupledStepTimes(cv, 101);
    counting = false;
    return t;
}

// The tunnelling terms of the present state into the dump: contact totals, interval currents and
// both lists' elements.
void DumpTunnelTerms(const CalculationVariables& cv, const char* title) {
    if (dump == nullptr) return;
    std::fprintf(dump, "terms %s, %d nodes\n", title, cv.mesh.N);
    std::fprintf(dump, "contacts %a %a %a %a\n", cv.Jn_tunnel_contact[0], cv.Jn_tunnel_contact[1],
                 cv.Jp_tunnel_contact[0], cv.Jp_tunnel_contact[1]);
    for (int i = 0; i + 1 < cv.mesh.N; ++i) std::fprintf(dump, "%a %a\n", cv.Jn_tunnel[i], cv.Jp_tunnel[i]);
    for (const SparseList* list : {&cv.sparse_n, &cv.sparse_p}) {
        std::fprintf(dump, "list of %d\n", DetermineStackLength(list));
        for (const SparseElement* e = list; e != nullptr && e->row >= 0; e = e->next)
            std::fprintf(dump, "%d %d %a\n", e->row, e->column, e->value);
    }
}

// The state and current into the dump.
void DumpState(const CalculationVariables& cv, const char* title) {
    if (dump == nullptr) return;
    std::fprintf(dump, "state %s, %d nodes, Va %a, J %a\n", title, cv.mesh.N, cv.Va, cv.J_median);
    for (int i = 0; i < cv.mesh.N; ++i) std::fprintf(dump, "%a %a %a\n", cv.psi[i], cv.u[i], cv.v[i]);
}

// The Schottky-window steps with every tunnelling path on and off (see the top of the file).
int SchottkyWindowSteps(CalculationParameters& calc, CalculationVariables& cv, GenerationParameters& gp) {
    std::printf("\nSchottky contact on a 3 nm window, fully coupled Newton step in equilibrium, fixed mesh\n");
    std::printf("%6s %12s %12s %12s %14s %12s %12s %14s\n", "nodes", "tunnelling", "median us", "fastest us",
                "ratio to off", "allocations", "kernels us", "sweep to -0.2");
    const std::vector<Layer> schottky = {{3e-9, 1.12, 4.05, 1e24, 0.0}, {0.2e-6, 1.12, 4.25, 1e23, 0.0}};
    for (int N : {300, 1000}) {
        if (onlyNodes != 0 && N != onlyNodes) continue;
        double off = 0.0;
        for (int tunnelling : {0, 1}) {
            SetCell(parameterset1, schottky);
            CellDefinition& cell = parameterset1.cellParas;
            cell.leftContact.flatband = 0;
            cell.leftContact.Fi_m = 4.05 + 0.4;
            ConvergenceParameters& conv = parameterset1.convParas;
            conv.couplingscheme = 13;
            conv.recalculate_mesh = 0;
            conv.Tunnelcontact_allowed = conv.Tunnelintraband_allowed = tunnelling;
            for (auto* c : {&cell.leftContact, &cell.rightContact}) {
                c->tunnelingToContact = tunnelling;
                c->me = c->mh = 0.1;
            }
            for (int i = 0; i + 1 < cell.numberoflayers; ++i) {
                cell.interface[i].IBtunneling = tunnelling;
                cell.interface[i].me = cell.interface[i].mh = 0.1;
            }
            for (int l = 0; l < cell.numberoflayers; ++l) cell.layer[l].material.TunnelingInLayer = tunnelling;
            const int ready = EquilibriumOnMesh(calc, cv, gp, schottky, {N * 3 / 10, N - N * 3 / 10});
            if (ready < 0) return 1;
            if (ready == 0) {
                std::printf("%6d %12s  (no equilibrium)\n", N, tunnelling ? "on" : "off");
                continue;
            }
            const bench::StepTimes t = CountedStepTimes(cv);
            // The timing keeps its own list of times: 101 entries pushed, one allocation per growth.
            if (tunnelling == 0) off = t.median;
            // The tunnelling terms of one step alone (both carriers, both contacts), fastest of 101.
            double kernels = 0.0;
            if (tunnelling == 1) {
                kernels = 1e30;
                for (int r = 0; r < 101; ++r) {
                    const auto start = Clock::now();
                    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
                    CarrierTunnelling(cv, 1, &cv.sparse_n);
                    CarrierTunnelling(cv, 0, &cv.sparse_p);
                    kernels = std::min(kernels,
                                       std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                }
                DumpTunnelTerms(cv, "in equilibrium");
            }
            // From equilibrium to -0.2 V in steps of 0.01 V under the fully coupled scheme.
            cv.gp = &gp;
            if (!skipSweeps) volgende_iv_punt(&cv, 0.0, -0.2, 21);
            const bool reached = !skipSweeps && CONVERGENTIEFALING == 0;
            if (!skipSweeps) DumpState(cv, tunnelling ? "tunnelling on, sweep's end" : "tunnelling off, sweep's end");
            if (!skipSweeps && tunnelling == 1 && dump != nullptr) {
                InitialiseTunnelCurrent(cv, CARRIER_BOTH);
                CarrierTunnelling(cv, 1, &cv.sparse_n);
                CarrierTunnelling(cv, 0, &cv.sparse_p);
                DumpTunnelTerms(cv, "at the sweep's end");
            }
            std::printf("%6d %12s %12.1f %12.1f %14.2f %12ld %12.1f %14s%s\n", cv.mesh.N, tunnelling ? "on" : "off",
                        t.median, t.fastest, off > 0.0 ? t.median / off : 0.0, allocations.load(), kernels,
                        skipSweeps ? "-" : reached ? "reached" : "failed", t.failed ? "  (a step failed)" : "");
        }
    }
    std::printf("aims: a step with tunnelling within 2x of one without; no allocation per step beyond the timing's "
                "own list (the same count on and off)\n");
    return 0;
}

// Two p-n cells (p 0.3 um NA 1e16 cm^-3, n 0.1 um ND 1e18) stacked through an n+/p+ tunnel junction
// (20 nm each, 1e20 cm^-3), band-to-band tunnelling in every layer on or off (masses 0.2): the
// time of one fully coupled Newton step in equilibrium (every path has its terms and slopes there,
// its rate is zero), the band-to-band terms of one step alone, and the allocations of the steps
// after the first.
int TunnelJunctionSteps(CalculationParameters& calc, CalculationVariables& cv, GenerationParameters& gp) {
    std::printf("\nTwo p-n cells stacked through an n+/p+ tunnel junction, fully coupled Newton step in equilibrium, "
                "fixed mesh\n");
    std::printf("%6s %14s %12s %12s %14s %12s %12s\n", "nodes", "band to band", "median us", "fastest us",
                "ratio to off", "allocations", "kernel us");
    const std::vector<Layer> stack = {{0.3e-6, 1.12, 4.05, 0.0, 1e22},  {0.1e-6, 1.12, 4.05, 1e24, 0.0},
                                      {20e-9, 1.12, 4.05, 1e26, 0.0},   {20e-9, 1.12, 4.05, 0.0, 1e26},
                                      {0.3e-6, 1.12, 4.05, 0.0, 1e22},  {0.1e-6, 1.12, 4.05, 1e24, 0.0}};
    for (int N : {300, 1000}) {
        double off = 0.0;
        for (int on : {0, 1}) {
            SetCell(parameterset1, stack);
            CellDefinition& cell = parameterset1.cellParas;
            ConvergenceParameters& conv = parameterset1.convParas;
            conv.couplingscheme = 13;
            conv.recalculate_mesh = 0;
            conv.TunnelBtoB_allowed = on;
            conv.Tunnelcontact_allowed = conv.Tunnelintraband_allowed = 0;
            for (int l = 0; l < cell.numberoflayers; ++l) {
                MaterialParameters& m = cell.layer[l].material;
                m.TunnelingInLayer = on;
                bench::Uniform(m.Massn, 0.2);
                bench::Uniform(m.Massp, 0.2);
            }
            // A tenth of the nodes in each junction layer, the rest by thickness.
            const int ready = EquilibriumOnMesh(calc, cv, gp, stack,
                                                {N * 3 / 10, N / 10, N / 10, N / 10, N * 3 / 10, N - N * 9 / 10});
            if (ready < 0) return 1;
            if (ready == 0) {
                std::printf("%6d %14s  (no equilibrium)\n", N, on ? "on" : "off");
                continue;
            }
            const bench::StepTimes t = CountedStepTimes(cv);
            if (on == 0) off = t.median;
            double kernel = 0.0;
            if (on == 1) {
                kernel = 1e30;
                for (int r = 0; r < 101; ++r) {
                    const auto start = Clock::now();
                    InitialiseTunnelCurrent(cv, CARRIER_BOTH);
                    BandToBandTunneling(cv);
                    kernel = std::min(kernel, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                }
            }
            std::printf("%6d %14s %12.1f %12.1f %14.2f %12ld %12.1f%s\n", cv.mesh.N, on ? "on" : "off", t.median,
                        t.fastest, off > 0.0 ? t.median / off : 0.0, allocations.load(), kernel,
                        t.failed ? "  (a step failed)" : "");
        }
    }
    std::printf("aim: band-to-band tunnelling adds at most 50 %% to a step (ratio at most 1.5)\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int scheme = 11;
    int adaptive = 0;
    int backtracking = 0;
    bool tunnellingOnly = false;
    bool bandToBandOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tunnelling") == 0) tunnellingOnly = true;
        if (std::strcmp(argv[i], "--band-to-band") == 0) bandToBandOnly = true;
        if (std::strcmp(argv[i], "--scheme") == 0 && i + 1 < argc) scheme = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--adaptive") == 0) adaptive = 1;
        if (std::strcmp(argv[i], "--estimate") == 0 && i + 1 < argc) versieschatting = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--backtracking") == 0) backtracking = 1;
        if (std::strcmp(argv[i], "--no-sweep") == 0) skipSweeps = true;
        if (std::strcmp(argv[i], "--nodes") == 0 && i + 1 < argc) onlyNodes = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) {
            dump = std::fopen(argv[++i], "w");
            if (dump == nullptr) {
                std::fprintf(stderr, "cannot write %s\n", argv[i]);
                return 1;
            }
        }
    }
    ErrorMessageMode = 1;  // no popups from a run by hand
    SetDefaultValues();
    const std::vector<Layer> layers = {
        {2e-6, 1.15, 4.5, 0.0, 1e22}, {50e-9, 2.4, 4.2, 1e23, 0.0}, {50e-9, 3.3, 4.4, 1e24, 0.0}};
    auto calc = std::make_unique<CalculationParameters>();
    auto cv = std::make_unique<CalculationVariables>();
    auto gp = std::make_unique<GenerationParameters>();
    InitialiseGenerationParameters(gp.get(), nullptr);
    InitialiseCalculationVariables(cv.get());
    if (tunnellingOnly) return SchottkyWindowSteps(*calc, *cv, *gp);
    if (bandToBandOnly) return TunnelJunctionSteps(*calc, *cv, *gp);
    std::printf("J(V) sweep, 100 points from -0.2 to 0.8 V, one core, scheme %d, %s mesh, estimate variant %d%s\n",
                scheme, adaptive ? "adaptive" : "fixed", versieschatting, backtracking ? ", line search on" : "");
    std::printf("%6s %8s %12s %12s %12s %12s %12s %14s\n", "nodes", "light", "points/s", "outer/pt", "Gummel/pt",
                "coupled/pt", "mesh/pt", "aim points/s");
    for (int N : {100, 300, 1000}) {
        SetCell(parameterset1, layers);
        parameterset1.convParas.couplingscheme = scheme;
        parameterset1.convParas.recalculate_mesh = adaptive;
        parameterset1.convParas.usebacktracking = backtracking;
        if (parameterset1_to_3(&parameterset1, calc.get(), 300.0, nullptr, 0) != 0) return 1;
        cv->calcParas = calc.get();
        const int window = N / 5, buffer = N / 5;
        BuildMesh(*cv, layers, {N - window - buffer, buffer, window});
        if (Full_x_Dependence(*cv) != 0) return 1;
        CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 0, 1);
        cv->gp = gp.get();
        const double aim = N <= 100 ? 1000.0 : (N >= 1000 ? 200.0 : 1000.0 * 100.0 / N);
        for (int light : {0, 1}) {
            if (adaptive && light == 1) continue;
            for (int k = 0; k < cv->mesh.N; ++k) {
                int layer = 0;
                while (layer < 2 && k > cv->mesh.lastPoint[layer]) ++layer;
                const double depth = schaal.length * (1.0 - cv->mesh.x[k]);
                const double G = light == 1 ? 2e27 * std::exp(-depth / 1e-6) : 0.0;
                gp->G[k] = G * schaal.length * schaal.length / (schaal.diffusion * schaal.density[layer]);
            }
            equilibrium(*cv);
            const char* before = CONVERGENTIEFALING != 0 ? "equilibrium" : nullptr;
            if (light == 1 && before == nullptr) {
                // The light is switched on by the Gummel scheme: a Newton step from the dark state straight
                // to full light runs away.
                calc->convParas.couplingscheme = 11;
                onder_belichting(cv.get());
                calc->convParas.couplingscheme = scheme;
                if (CONVERGENTIEFALING != 0) before = "light at 0 V";
            }
            if (before != nullptr) {
                std::printf("%6d %8s  (%s not converged)\n", cv->mesh.N, light == 1 ? "light" : "dark", before);
                continue;
            }
            const SweepFigures f = Sweep(*cv);
            std::printf("%6d %8s %12.1f %12.2f %12.2f %12.2f %12.2f %14.0f%s\n", cv->mesh.N,
                        light == 1 ? "light" : "dark", f.pointsPerSecond, f.outerPerPoint, f.gummelPerPoint,
                        f.newtonPerPoint, f.meshChangesPerPoint, light == 1 ? aim / 2.0 : aim,
                        f.converged ? "" : ui::Format("  (not converged at %f[p2] V)", f.failedAt).c_str());
        }
    }
    std::printf("aims: 1000 points/s at 100 nodes, 200 at 1000 nodes in the dark, illuminated within a factor 2\n");

    std::printf("\nInterface defects, 100 nodes, fully coupled scheme, dark sweep\n");
    std::printf("%-34s %12s %12s %12s %14s\n", "interfaces", "points/s", "outer/pt", "Newton/pt", "share of time");
    double plain = 0.0;
    const char* const names[] = {"no defects", "3 Gaussian each, no tunnelling", "3 Gaussian each, tunnelling"};
    for (int variant = 0; variant < 3; ++variant) {
        SetCell(parameterset1, layers);
        if (variant > 0) AddInterfaceDefects(parameterset1, variant == 2 ? 1 : 0);
        parameterset1.convParas.couplingscheme = 13;
        parameterset1.convParas.recalculate_mesh = 0;
        parameterset1.convParas.usebacktracking = backtracking;
        if (parameterset1_to_3(&parameterset1, calc.get(), 300.0, nullptr, 0) != 0) return 1;
        cv->calcParas = calc.get();
        BuildMesh(*cv, layers, {60, 20, 20});
        if (Full_x_Dependence(*cv) != 0) return 1;
        CreateCalculationVariables(cv.get(), gp.get(), calc.get(), 0, 1);
        cv->gp = gp.get();
        for (int k = 0; k < cv->mesh.N; ++k) gp->G[k] = 0.0;
        // The fastest of five sweeps: the others share the machine.
        SweepFigures f;
        for (int repeat = 0; repeat < 5; ++repeat) {
            equilibrium(*cv);
            const SweepFigures r = Sweep(*cv);
            if (repeat == 0 || r.pointsPerSecond > f.pointsPerSecond) f = r;
        }
        const double perPoint = 1.0 / f.pointsPerSecond;
        if (variant == 0) plain = perPoint;
        std::printf("%-34s %12.1f %12.2f %12.2f %13.1f%%%s\n", names[variant], f.pointsPerSecond, f.outerPerPoint,
                    f.newtonPerPoint, variant == 0 ? 0.0 : 100.0 * (perPoint - plain) / perPoint,
                    f.converged ? "" : "  (not converged)");
    }
    std::printf("share of time: the time per point the interface defects add; aim without tunnelling under 15%%\n");

    // The coupled Newton step alone: 1000 nodes, scheme 13, fixed mesh, from the state at 0.5 V.
    std::printf("\nFully coupled Newton step, 1000 nodes, fixed mesh, at 0.5 V (aim: at most 120 us)\n");
    std::printf("%8s %12s %12s\n", "light", "median us", "fastest us");
    if (!bench::SetUpCoupledCell(layers, {600, 200, 200}, *calc, *cv, *gp)) return 1;
    for (int light : {0, 1}) {
        const bool ok = bench::SolveAtHalfAVolt(*cv, *gp, light);
        if (!ok) {
            std::printf("%8s  (no state at 0.5 V)\n", light == 1 ? "light" : "dark");
            continue;
        }
        const bench::StepTimes t = bench::CoupledStepTimes(*cv, 201);
        std::printf("%8s %12.1f %12.1f%s\n", light == 1 ? "light" : "dark", t.median, t.fastest,
                    t.failed ? "  (a step failed)" : "");
    }

    return SchottkyWindowSteps(*calc, *cv, *gp);
}
