// Cost of a curve fit, split into the calculations and the run's own work (the search, the writes
// into the problem and the panels, the saved and restored states, the curve comparisons):
//
// 1. With the real solver: the radiative diode (p 1 um NA 1e16 cm^-3 / n 1 um ND 1e17 cm^-3,
//    K 1e-10 cm3/s, selective contacts) under a uniform generation of 1e21 cm^-3 s^-1, behind a
//    series resistance of 1 Ohm cm2; its lit I-V curve from -0.2 to 0.7 V in 46 points is the
//    measurement. A fit of K1 (the first layer's radiative coefficient, logarithmic, 1e-11 to 1e-9
//    cm3/s) and Rs (linear, 0 to 4 Ohm cm2) from (1.3e-10, 0.7). Printed: every trial's values,
//    total chi-square and times, then the best trial and the means.
// 2. On the fake diode solver (the closed-form diode behind the solve hook, so that a calculation
//    costs little): three measurements of 501 points (lit, lit compared on a logarithmic scale,
//    and lit at half the light through a fixed parameter) against simulated curves of 2001 points.
//    Printed: the run's own work per trial (aim: under 2 ms), the best of three runs.
//
// Run by hand: build-release/bench/fit_bench [--real | --fake] (one of the two parts only)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "app/fit_setup_services.h"
#include "app/panel_loading.h"
#include "bench/bench_cells.h"
#include "control/calculate.h"
#include "control/requests.h"
#include "datafiles/workpoint_files.h"
#include "editor/flatband_contacts.h"
#include "fitting/curve_fitter.h"
#include "fitting/master_slave.h"
#include "fitting/run.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/curve_fitter.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_numericalpanel.h"
#include "model/input_set.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "optics/model_table_panel.h"
#include "tests/support/fake_diode_solver.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// The radiative diode under the constant generation model (1e21 cm^-3 s^-1 over its 2 um), the
// series resistance on at 1 Ohm cm2, an I-V sweep from -0.2 to 0.7 V in `points` points.
void SetProblem(int points) {
    bench::LoadRadiativeDiode();

    ActualModelParameters[ModelNumberToActualParametersIndex(21)].values[0] = 2e17;
    const int a = actiepanelhandle;
    ui::SetCtrlVal(a, ACTIEPANEL_DARK, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODE, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_SOURCE, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_GENERATION_MODEL, 21);
    ui::SetCtrlVal(a, ACTIEPANEL_ATTENUATION, 100.0);
    wp.generationfromfile = 0;
    ui::SetCtrlVal(a, ACTIEPANEL_IDEAL_CURRENT, 32.04);
    ui::SetCtrlVal(a, ACTIEPANEL_VOLTAGE, 0.0);
    ui::SetCtrlVal(a, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
    ui::SetCtrlVal(a, ACTIEPANEL_PAUSE, 0);
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 0);
    for (int c : {ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON}) ui::SetCtrlVal(a, c, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_ON, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_START, -0.2);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_STOP, 0.7);
    ui::SetCtrlVal(a, ACTIEPANEL_IV_INCREMENT, 0.9 / (points - 1));
    ui::SetCtrlVal(a, ACTIEPANEL_IV_POINTS, points);
    ui::SetCtrlVal(a, ACTIEPANEL_RS_ON, 1);
    ui::SetCtrlVal(a, ACTIEPANEL_RS, 1.0);
}

// The fit of K1 and Rs from (1.3e-10, 0.7), its measurements filled in by the caller.
void SetUpFit(int nmeasurements) {
    CurveFitter& cf = theCurveFitter;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = cf.nindependent = 2;
    cf.independent[0] = 0;
    cf.independent[1] = 1;
    cf.BP_constant[0] = {0, 21, -1, -1};
    cf.BP_constant[1] = {19, -1, -1, -1};
    cf.minimum = {1e-11, 0.0};
    cf.maximum = {1e-9, 4.0};
    cf.logarithmic = {1, 0};
    cf.nmeasurements = nmeasurements;
    cf.maxsteps = 60;
    for (int m = 0; m < nmeasurements; ++m) {
        CurveFitMeasurement& meas = cf.measurement[At(m)];
        meas.type = 2;
        meas.illumination = 1;
        meas.weight = 1.0;
        meas.file = "measured" + std::to_string(m) + ".iv";
    }
}

void StartValues() {
    ResetCurveFitHistories(theCurveFitter, {1.3e-10, 0.7});
    bench::Uniform(zonnecel.layer[0].material.K_rad, 1e-10);  // cm3/s, as the cell is edited
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_RS, 1.0);
    pointer_naar_eerste.reset();
    pointer_naar_huidige = nullptr;
}

double Mean(const std::vector<double>& v) {
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

void RealSolverFit() {
    std::printf("1. Two-parameter fit with the real solver (46 measured points)\n");
    SetProblem(46);
    workpointFromPreviousBatch = 0;
    if (calculate(nullptr, nullptr, 0) != 0 || pointer_naar_huidige == nullptr ||
        pointer_naar_huidige->requests[REQUEST_IV].ndone != 46) {
        std::printf("   the measured curve could not be calculated\n");
        return;
    }
    SetUpFit(1);
    CurveFitMeasurement& meas = theCurveFitter.measurement[0];
    meas.xdata = pointer_naar_huidige->iv_as;
    meas.ydata = pointer_naar_huidige->ivcurrent;
    meas.xdata.resize(46);
    meas.ydata.resize(46);
    meas.npoints = 46;
    StartValues();
    const auto t0 = std::chrono::steady_clock::now();
    const int result = DoCurveFittingCalculations(&theCurveFitter);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const CurveFitRunState& run = theCurveFitter.running;
    const FitRunTimes& t = lastFitRunTimes;
    std::printf("   %5s %14s %10s %14s %12s %12s\n", "trial", "K1 (cm3/s)", "Rs", "chi-square", "calc (ms)",
                "own (ms)");
    for (int i = 0; i <= run.iteration && At(i) < t.own.size(); ++i)
        std::printf("   %5d %14.6e %10.6f %14.6e %12.3f %12.4f\n", i, run.parameter[0][At(i)], run.parameter[1][At(i)],
                    run.ChiSqTotal[At(i)], 1e3 * t.calculation[At(i)], 1e3 * t.own[At(i)]);
    const int best = BestCurveFitIteration(theCurveFitter);
    std::printf("   result %d, %d trials in %.2f s; best trial %d: K1 %.6e cm3/s, Rs %.6f Ohm cm2, chi-square %.3e\n",
                result, run.iteration + 1, seconds, best, best >= 0 ? run.parameter[0][At(best)] : 0.0,
                best >= 0 ? run.parameter[1][At(best)] : 0.0, best >= 0 ? run.ChiSqTotal[At(best)] : 0.0);
    std::printf("   per trial: calculation %.2f ms, the run's own work %.3f ms\n\n", 1e3 * Mean(t.calculation),
                1e3 * Mean(t.own));
}

// The fake diode whose saturation current follows the first layer's radiative coefficient: the
// radiative dark current q ni^2 (K1 W1 + K2 W2) with K2 = 1e-10 cm3/s and equal widths.
class CellDiode : public fakesolver::FakeDiodeSolver {
public:
    int SteadyStateSolve(CalculationVariables& cv) override {
        const Profile& K1 = zonnecel.layer[0].material.K_rad;
        J0 = 0.5 * 1.54733e-10 * (1.0 + (K1.dependence == 1 ? K1.left : K1.pureA) / 1e-10);
        return FakeDiodeSolver::SteadyStateSolve(cv);
    }
};

// The closed-form curve of 501 points: junction voltages -0.2 to 0.7 V, K1 1e-10 cm3/s,
// Rs 1 Ohm cm2, light scale g.
void ClosedFormCurve(CurveFitMeasurement& meas, double g) {
    meas.xdata.clear();
    meas.ydata.clear();
    const double J0 = 1.54733e-10;
    for (int k = 0; k < 501; ++k) {
        const double V = -0.2 + 0.9 * k / 500.0;
        const double J = J0 * std::expm1(V / 0.0259) - g * 32.04;
        meas.xdata.push_back(V + 1e-3 * J);
        meas.ydata.push_back(J);
    }
    meas.npoints = 501;
}

void FakeSeamFit() {
    std::printf(
        "2. The run's own work on the fake diode solver: 3 measurements of 501 points, simulated curves\n"
        "   of 2001 points\n");
    SetProblem(2001);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_START, -0.25);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_STOP, 0.75);
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_INCREMENT, 1.0 / 2000);
    CellDiode fake;
    fake.n = 1.0;
    fake.JL = 32.04;
    fakesolver::FakeDiodeSolver::Installed installed(fake);
    // The full generation of the constant model, against which the fake scales its light.
    ui::SetCtrlVal(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
    workpointFromPreviousBatch = 0;
    if (calculate(nullptr, nullptr, 0) != 0) {
        std::printf("   the calculation under full light failed\n");
        return;
    }
    fake.Gfull = generatieparameters.G[0];
    SetUpFit(3);
    CurveFitter& cf = theCurveFitter;
    ClosedFormCurve(cf.measurement[0], 1.0);
    ClosedFormCurve(cf.measurement[1], 1.0);
    cf.measurement[1].linlog = 1;
    ClosedFormCurve(cf.measurement[2], 0.5);
    CurveFitMeasurement& half = cf.measurement[2];
    half.fixed = 1;
    half.fixedBP_constant = {20, 306, -1, -1};  // the attenuation filter, %
    half.fixedtype = 2;
    half.fixeddouble = 50.0;

    double bestOwn = 1e300;
    for (int round = 0; round < 3; ++round) {
        StartValues();
        const int result = DoCurveFittingCalculations(&cf);
        const CurveFitRunState& run = cf.running;
        const FitRunTimes& t = lastFitRunTimes;
        const int best = BestCurveFitIteration(cf);
        std::printf(
            "   run %d: result %d, %d trials, best trial %d (K1 %.4e, Rs %.4f, chi-square %.2e); per trial "
            "calculation %.2f ms, own work %.3f ms\n",
            round + 1, result, run.iteration + 1, best, best >= 0 ? run.parameter[0][At(best)] : 0.0,
            best >= 0 ? run.parameter[1][At(best)] : 0.0, best >= 0 ? run.ChiSqTotal[At(best)] : 0.0,
            1e3 * Mean(t.calculation), 1e3 * Mean(t.own));
        bestOwn = std::min(bestOwn, Mean(t.own));
    }
    std::printf("   the run's own work per trial, best of 3: %.3f ms (aim: under 2 ms)\n", 1e3 * bestOwn);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each line as it is printed: the runs take a while
    ui::ResetModel();
    ui::SetProjectDirForTests(VELDO_BENCH_DATA_DIR);
    SetVELDODirectories(VELDO_BENCH_DATA_DIR);
    InitialisePanels();
    SetDefaultValues();
    InitialiseModelParameters();
    FillStartUpModelRings();
    RegisterFitSetupServices();
    wp = WorkPoint{};
    InitialiseWorkPoint(&wp);
    ErrorMessageMode = 2;  // messages to the log only
    if (only != "--fake") RealSolverFit();
    if (only != "--real") FakeSeamFit();
    return 0;
}
