// Cost of one single-shot calculation with the real solver: the radiative diode (p 1 um NA 1e16
// cm^-3 / n 1 um ND 1e17 cm^-3, K 1e-10 cm3/s, selective contacts) under a uniform generation of
// 1e20 cm^-3 s^-1, working point 0.5 V reached from the short circuit (light ramp of 5 steps), and
// an I-V sweep from -0.2 to 0.7 V in 46 points. Prints, per stage, the DC solves and the time they
// took, the time of the whole calculation (median of the runs), and, for the I-V sweep of the last
// run, each point's voltage, DC iterations and solve time.
//
// Run by hand: build-release/bench/calculation_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "bench/bench_cells.h"
#include "control/calculate.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "control/workpoint_panel.h"
#include "datafiles/workpoint_files.h"
#include "editor/flatband_contacts.h"
#include "graphs/eb_panel.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/model_table_panel.h"
#include "solver/outer_iteration.h"
#include "solver/poisson_iteration.h"
#include "solver/solve_hook.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

using Clock = std::chrono::steady_clock;

// The stage a solve belongs to, from the progress text on the state line.
std::string Stage() {
    std::string line;
    ui::GetCtrlVal(ebpanelhandle, EBPANEL_POINT_STATUS, line);
    if (line.rfind("calculating equilibrium", 0) == 0) return "equilibrium";
    if (line.rfind("calculating short circuit", 0) == 0) return "short circuit";
    if (line.rfind("calculating working point", 0) == 0) return "working point";
    if (line.rfind("I(V): from actual", 0) == 0) return "starting point";
    return "I-V sweep";
}

// Counts and times the real solves by stage: each solve is made by the solver itself, with the
// hook lifted for its duration.
class CountingSolves : public SolveHook {
public:
    struct Tally {
        int solves = 0;
        double seconds = 0.0;
    };
    std::map<std::string, Tally> tally;
    struct Point {
        double V = 0.0;
        int iterations = 0;
        double seconds = 0.0;
    };
    std::vector<Point> sweep;  // the I-V sweep's solves, in the order made

    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        return Timed([&] { return dc_Gummel_iteration_psi(cv, equilibrium, steps); });
    }
    int SteadyStateSolve(CalculationVariables& cv) override {
        const int result = Timed([&] { return dc_Gummel_iteration_all(cv); });
        if (lastStage == "I-V sweep") sweep.push_back({cv.Va, cv.iter_all, lastSeconds});
        return result;
    }
    void EvaluateSolvedState(CalculationVariables& cv) override {
        solveHook = nullptr;
        update_eb_panel(&cv, -2);
        solveHook = this;
    }

private:
    template <typename Solve>
    int Timed(Solve solve) {
        const std::string stage = Stage();
        solveHook = nullptr;
        const auto t0 = Clock::now();
        const int result = solve();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        solveHook = this;
        Tally& t = tally[stage];
        ++t.solves;
        t.seconds += s;
        lastStage = stage;
        lastSeconds = s;
        return result;
    }
    std::string lastStage;
    double lastSeconds = 0.0;
};

void SetProblem() {
    bench::LoadRadiativeDiode();

    ActualModelParameters[ModelNumberToActualParametersIndex(21)].values[0] = 2e16;  // 1e20 cm^-3 s^-1 over 2 um
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_DARK, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_SOURCE, 0);
    wp.generationfromfile = 0;
    ui::SetCtrlVal(a, ACTIEPANEL_IDEAL_CURRENT, 3.204);
    ui::SetCtrlVal(a, ACTIEPANEL_VOLTAGE, 0.5);
    ui::SetCtrlVal(a, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
    ui::SetCtrlVal(a, ACTIEPANEL_PAUSE, 0);
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_ON, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_START, -0.2);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP, 0.7);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_INCREMENT, 0.02);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_POINTS, 46);
}

}  // namespace

int main() {
    ui::ResetModel();
    ui::SetProjectDirForTests(VELDO_BENCH_DATA_DIR);
    SetVELDODirectories(VELDO_BENCH_DATA_DIR);
    InitialisePanels();
    SetDefaultValues();
    InitialiseModelParameters();
    FillStartUpModelRings();
    wp = WorkPoint{};
    InitialiseWorkPoint(&wp);
    ErrorMessageMode = 2;  // messages to the log only
    SetProblem();

    constexpr int runs = 5;
    std::vector<double> totals;
    CountingSolves counter;
    for (int run = 0; run < runs; ++run) {
        counter.tally.clear();
        counter.sweep.clear();
        workpointFromPreviousBatch = 0;  // a single shot never continues from the previous one
        solveHook = &counter;
        const auto t0 = Clock::now();
        const int result = calculate(nullptr, nullptr, 0);
        totals.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        solveHook = nullptr;
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        if (result != 0) {
            std::printf("calculation failed\n");
            return 1;
        }
    }
    std::sort(totals.begin(), totals.end());
    std::printf("single shot, radiative diode, working point 0.5 V, I-V -0.2..0.7 V in 46 points\n");
    std::printf("%-16s %8s %12s\n", "stage", "solves", "time (ms)");
    for (const char* stage : {"equilibrium", "short circuit", "working point", "starting point", "I-V sweep"}) {
        const auto& t = counter.tally[stage];
        std::printf("%-16s %8d %12.3f\n", stage, t.solves, 1e3 * t.seconds);
    }
    std::printf("%-16s %8s %12.3f  (median of %d)\n", "whole", "", 1e3 * totals[runs / 2], runs);
    std::printf("\nI-V sweep, last run: per point in the order solved\n");
    std::printf("%8s %10s %12s\n", "V (V)", "DC iter", "time (ms)");
    int iterations = 0;
    double seconds = 0.0;
    for (const auto& p : counter.sweep) {
        std::printf("%8.3f %10d %12.3f\n", p.V, p.iterations, 1e3 * p.seconds);
        iterations += p.iterations;
        seconds += p.seconds;
    }
    if (!counter.sweep.empty()) {
        const double n = static_cast<double>(counter.sweep.size());
        std::printf("%8s %10.1f %12.3f  (mean of %zu points)\n", "mean", iterations / n, 1e3 * seconds / n,
                    counter.sweep.size());
    }
    return 0;
}
