// The curve-fitting run on the fake diode: a two-parameter fit of an ideal diode behind a series
// resistance recovers the parameters of the measured curve, each measurement is calculated with
// its own light and fixed parameter, the user's stops end the run with the trial under way left
// partial, a calculation without a result gives its measurement the penalty chi-square, and the
// calculate button of the action panel puts the problem and the panel back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "characteristics/curve_names.h"
#include "control/simulate.h"
#include "fitting/curve_fitter.h"
#include "fitting/curve_fitter_panel.h"
#include "fitting/master_slave.h"
#include "fitting/master_slave_panel.h"
#include "fitting/measurements.h"
#include "fitting/measurements_panel.h"
#include "fitting/run.h"
#include "fitting/setup_panel.h"
#include "model/directories.h"
#include "model/ids_acpanel.h"
#include "model/ids_curvefitplotpanel.h"
#include "model/ids_curvefittingpanel.h"
#include "model/ids_curvefittingselectmeasurementtypepanel.h"
#include "model/ids_ebpanel.h"
#include "model/light_settings.h"
#include "model/measurement.h"
#include "model/profile.h"
#include "model/run_flags.h"
#include "model/run_hooks.h"
#include "model/workpoint.h"
#include "script/interpreter.h"
#include "script/math_routines.h"
#include "tests/control/calculation_fixture.h"
#include "tests/fitting/measurement_fixture.h"

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Thermal voltage of the fake diode (V) and its light current at full generation (mA/cm2).
constexpr double kVt = 0.0259;
constexpr double kJL = 32.04;

// The saturation current of the fake for a radiative coefficient K1 of the first layer: the
// radiative dark current of the cell, q ni^2 (K1 W1 + K2 W2) with K2 = 1e-10 cm3/s and equal
// widths, is proportional to K1 + K2.
double J0Of(double K1) { return 0.5 * 1.54733e-10 * (1.0 + K1 / 1e-10); }

double UniformValue(const Profile& p) { return p.dependence == 1 ? p.left : p.pureA; }

// The model histories of these fits, from the search rules written out afresh in
// tests/fitting/fit_model.py: {K1, Rs, total, {chi-square of measurement 0, of measurement 1}}
// of every trial run.
struct ModelTrial {
    double K1, Rs, total;
    std::array<double, 2> chi;
};
#include "tests/fitting/fit_model_cases.inc"

// The model and the run compute the same curves in a different order of operations.
constexpr double kModelTolerance = 1e-6;  // relative

void ExpectNearModel(double model, double actual, const std::string& what) {
    EXPECT_NEAR(model, actual, kModelTolerance * std::fabs(model)) << what;
}

// The ideal diode behind a series resistance Rs (Ohm cm2) under light scale g: 46 points of the
// junction voltage from -0.2 to 0.7 V, the terminal voltage V + Rs J (J in A/cm2).
struct Curve {
    std::vector<double> v, j;
};
Curve Diode(double K1, double Rs, double g) {
    Curve c;
    for (int k = 0; k < 46; ++k) {
        const double V = -0.2 + 0.02 * k;
        const double J = J0Of(K1) * (std::exp(V / kVt) - 1.0) - g * kJL;
        c.v.push_back(V + 1e-3 * J * Rs);
        c.j.push_back(J);
    }
    return c;
}

// The fake whose saturation current follows the first layer's radiative coefficient, and which
// notes the trial and measurement under way at each solve.
class CellDiode : public controltest::NotingFake {
public:
    std::vector<std::pair<int, int>> runAt;  // (iteration, measurement) of every solve
    int failAtIteration = -1;                // the equilibrium of this trial fails
    int PotentialSolve(CalculationVariables& cv, int equilibrium, int* steps) override {
        failPotential = failAtIteration >= 0 && theCurveFitter.running.iteration == failAtIteration;
        runAt.emplace_back(theCurveFitter.running.iteration, theCurveFitter.running.currentmeasurement);
        return NotingFake::PotentialSolve(cv, equilibrium, steps);
    }
    int SteadyStateSolve(CalculationVariables& cv) override {
        J0 = J0Of(UniformValue(zonnecel.layer[0].material.K_rad));
        runAt.emplace_back(theCurveFitter.running.iteration, theCurveFitter.running.currentmeasurement);
        return NotingFake::SteadyStateSolve(cv);
    }
};

class FitRunTest : public controltest::CalculationTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CalculationTest::SetUp());
        installed.reset();
        cell = std::make_unique<fakesolver::FakeDiodeSolver::Installed>(diode);
        diode.n = 1.0;
        diode.JL = kJL;
        diode.Gfull = fake.Gfull;
        fitRunServices.chiSquare = Chi_square;
        fitRunServices.chiSquareLog = Chi_square_log;
        zonnecel.layer[0].material.K_rad.law = LAW_UNIFORM;
        zonnecel.layer[0].material.K_rad.dependence = 2;
        zonnecel.layer[0].material.K_rad.pureA = zonnecel.layer[0].material.K_rad.left = 1e-10;
        SetI(actiepanelhandle, ACTIEPANEL_RS_ON, 1);
        Set(actiepanelhandle, ACTIEPANEL_RS, 1.0);
        Lit(0.0);
        RequestIV(-0.2, 0.7, 0.02);
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
        SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);  // one solve under the light
        pauseStopsBefore = pauseStops;
        generationMode = Generation_Mode;
        registeredHooks = curveFitRunHooks;
    }
    void TearDown() override {
        cell.reset();
        Generation_Mode = generationMode;
        fitRunServices = FitRunServices{};
        runHooks.pause = nullptr;
        curveFitRunHooks = registeredHooks;
        pausestatus = 0;
        ui::Headless()->setShiftDown(false);
        CalculationTest::TearDown();
    }

    // A fit of K1 (logarithmic, 1e-11 to 1e-9) and Rs (linear, 0 to 4) from (1.3e-10, 0.7) against
    // the measurements given, each an illuminated I-V curve.
    void SetUpFit(const std::vector<Curve>& curves, const std::vector<double>& weights, int maxsteps) {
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
        cf.nmeasurements = static_cast<int>(curves.size());
        for (std::size_t m = 0; m < curves.size(); ++m) {
            CurveFitMeasurement& meas = cf.measurement[m];
            meas.type = 2;
            meas.illumination = 1;
            meas.file = "/tmp/measured" + std::to_string(m) + ".iv";
            meas.xdata = curves[m].v;
            meas.ydata = curves[m].j;
            meas.npoints = static_cast<int>(curves[m].v.size());
            meas.weight = weights[m];
        }
        cf.maxsteps = maxsteps;
        ResetCurveFitHistories(cf, {1.3e-10, 0.7});
    }
    static const CurveFitRunState& Run() { return theCurveFitter.running; }
    static double Param(int p, int i) { return Run().parameter[At(p)][At(i)]; }
    // Simulation records made by the fit.
    static int FitRecords() {
        int n = 0;
        for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
            n += r->fitstepnumber >= 0 && r->measurementindex >= 0 ? 1 : 0;
        return n;
    }
    // The strongest light of the solves of each calculation, by (trial, measurement).
    std::map<std::pair<int, int>, double> LightOfEachCalculation() const {
        std::map<std::pair<int, int>, double> light;
        EXPECT_EQ(diode.log.size(), diode.runAt.size());
        for (std::size_t s = 0; s < std::min(diode.log.size(), diode.runAt.size()); ++s) {
            if (diode.log[s].potentialOnly) continue;
            auto [it, added] = light.emplace(diode.runAt[s], diode.log[s].g);
            if (!added) it->second = std::max(it->second, diode.log[s].g);
        }
        return light;
    }
    static std::vector<std::string> Messages() { return ui::Headless()->transcript(); }
    // The run's histories against the model's, trial by trial: the parameter values, the
    // chi-square of each measurement and the total.
    template <std::size_t N>
    static void ExpectModelHistories(const ModelTrial (&model)[N], int measurements) {
        ASSERT_EQ(static_cast<int>(N) - 1, Run().iteration);
        for (std::size_t i = 0; i < N; ++i) {
            const std::string trial = "trial " + std::to_string(i);
            ExpectNearModel(model[i].K1, Param(0, static_cast<int>(i)), "K1, " + trial);
            ExpectNearModel(model[i].Rs, Param(1, static_cast<int>(i)), "Rs, " + trial);
            for (int m = 0; m < measurements; ++m)
                ExpectNearModel(model[i].chi[At(m)], Run().ChiSq[At(m)][i],
                                "chi-square " + std::to_string(m) + ", " + trial);
            ExpectNearModel(model[i].total, Run().ChiSqTotal[i], "total, " + trial);
        }
    }
    // The short names of the records labelled as fit results, in the order made.
    static std::vector<std::string> FitRecordNames() {
        std::vector<std::string> names;
        for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get()) {
            const std::string name = MakeShortcurvename(*r);
            if (name.rfind("CurveFit ", 0) == 0) names.push_back(name);
        }
        return names;
    }
    // The first trial whose K1 and Rs both lie within 1 % of the values of the measured curve.
    static int FirstTrialWithinOnePercent() {
        for (int i = 0; i <= Run().iteration; ++i)
            if (std::fabs(Param(0, i) / 1e-10 - 1.0) <= 0.01 && std::fabs(Param(1, i) - 1.0) <= 0.01) return i;
        return -1;
    }

    CellDiode diode;
    std::unique_ptr<fakesolver::FakeDiodeSolver::Installed> cell;
    int pauseStopsBefore = 0;
    int generationMode = 0;
    CurveFitRunHooks registeredHooks;
};

TEST_F(FitRunTest, RecoversTheDiodeAndItsSeriesResistance) {
    SetUpFit({Diode(1e-10, 1.0, 1.0)}, {1.0}, 60);
    EXPECT_EQ(0, DoCurveFittingCalculations(&theCurveFitter));
    const int last = Run().iteration;
    ASSERT_GE(last, 2);
    ASSERT_LT(last, 59) << "the run should stop by its criteria, not by the trial limit";
    EXPECT_EQ(last, Run().lastcomplete);
    // Stopped by the chi-square criterion: the last trial met it.
    EXPECT_LE(Run().ChiSqTotal[At(last)], theCurveFitter.chisqstop);
    const int best = BestCurveFitIteration(theCurveFitter);
    EXPECT_NEAR(1e-10, Param(0, best), 1e-12);
    EXPECT_NEAR(1.0, Param(1, best), 0.01);
    // One record per trial, each labelled with its trial; the start values are those given.
    EXPECT_EQ(last + 1, FitRecords());
    // The model's course: the chi-square stop after trial 23, whose set is the best (K1
    // 1.001501e-10, Rs 0.997690); trial 3 is the reflection of trial 1 through the middle of
    // trials 0 and 2 (K1 8.202445e-11, Rs 1.1).
    EXPECT_EQ(23, last);
    ExpectModelHistories(kTwoParameters, 1);
    EXPECT_EQ(23, best);
    const std::vector<std::string> names = FitRecordNames();
    ASSERT_EQ(24u, names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string step = ": step " + std::to_string(i + 1) + "/60";
        EXPECT_EQ(names[i].size() - step.size(), names[i].rfind(step)) << names[i];
    }
    // The run's time, trial by trial: its calculation and its own work.
    ASSERT_EQ(At(last + 1), lastFitRunTimes.calculation.size());
    ASSERT_EQ(At(last + 1), lastFitRunTimes.own.size());
    for (int i = 0; i <= last; ++i) {
        EXPECT_GT(lastFitRunTimes.calculation[At(i)], 0.0) << i;
        EXPECT_GE(lastFitRunTimes.own[At(i)], 0.0) << i;
    }
    EXPECT_EQ(1.3e-10, Param(0, 0));
    EXPECT_EQ(0.7, Param(1, 0));
    // Every calculation of the fit ended under the full light.
    for (const auto& [at, g] : LightOfEachCalculation()) EXPECT_NEAR(1.0, g, 1e-9) << at.first;
    // The parameter names carry the values of the last trial; the problem holds them.
    EXPECT_NE(std::string::npos, theCurveFitter.parametername[1].find(":")) << theCurveFitter.parametername[1];
    EXPECT_EQ(Param(0, last), UniformValue(zonnecel.layer[0].material.K_rad));
    EXPECT_DOUBLE_EQ(Param(1, last), Dbl(actiepanelhandle, ACTIEPANEL_RS));
    // The status boxes are hidden at the end.
    int visible = 1;
    ui::GetCtrlAttributeInt(ebpanelhandle, EBPANEL_BATCH_STEP, ui::ATTR_VISIBLE, visible);
    EXPECT_EQ(0, visible);
}

TEST_F(FitRunTest, EachMeasurementRunsWithItsOwnLightAndFixedParameter) {
    // The second measurement is the same cell with half the light through the attenuation filter.
    SetUpFit({Diode(1e-10, 1.0, 1.0), Diode(1e-10, 1.0, 0.5)}, {1.0, 1.0}, 60);
    CurveFitMeasurement& half = theCurveFitter.measurement[1];
    half.fixed = 1;
    half.fixedBP_constant = {20, 306, -1, -1};
    half.fixedtype = 2;
    half.fixeddouble = 50.0;
    // The generation from the constant model, which the attenuation scales; its full value at 100 %.
    Generation_Mode = 1;
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 0);
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODEL, 21);
    Set(actiepanelhandle, ACTIEPANEL_ATTENUATION, 100.0);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    diode.Gfull = generatieparameters.G[0];
    ASSERT_GT(diode.Gfull, 0.0);
    diode.log.clear();
    diode.runAt.clear();
    diode.onSolve = [this] {
        // The filter is set only while measurement 1 is calculated.
        const int m = theCurveFitter.running.currentmeasurement;
        EXPECT_DOUBLE_EQ(m == 1 ? 50.0 : 100.0, Dbl(actiepanelhandle, ACTIEPANEL_ATTENUATION)) << m;
    };
    EXPECT_EQ(0, DoCurveFittingCalculations(&theCurveFitter));
    // The light ramps up in each calculation to the measurement's own light.
    const auto light = LightOfEachCalculation();
    EXPECT_EQ(2u * static_cast<std::size_t>(Run().iteration + 1), light.size());
    for (const auto& [at, g] : light) EXPECT_NEAR(at.second == 1 ? 0.5 : 1.0, g, 1e-9) << at.first << " " << at.second;
    EXPECT_DOUBLE_EQ(100.0, Dbl(actiepanelhandle, ACTIEPANEL_ATTENUATION));
    for (int m = 0; m < 2; ++m) EXPECT_GT(Run().ChiSq[At(m)][0], 0.0);
    // The histories hold only the two fit parameters.
    EXPECT_EQ(2u, std::count_if(Run().parameter.begin(), Run().parameter.end(),
                                [&](const std::vector<double>& h) { return !h.empty() && h[0] != 0.0; }));
    // The model's course: both parameters within 1 % from trial 25, the chi-square stop after
    // trial 34 (K1 9.964683e-11, Rs 0.997494).
    ExpectModelHistories(kFixedParameter, 2);
    EXPECT_EQ(25, FirstTrialWithinOnePercent());
    EXPECT_EQ(34, BestCurveFitIteration(theCurveFitter));
    EXPECT_EQ(70u, FitRecordNames().size());
}

TEST_F(FitRunTest, TotalIsTheWeightedMeanOfTheMeasurements) {
    struct Case {
        double w0, w1;
        int maxsteps;
    };
    for (const Case c : {Case{3.0, 1.0, 2}, Case{0.0, 0.0, 5}}) {
        SetUpFit({Diode(1e-10, 1.0, 1.0), Diode(2e-10, 1.5, 1.0)}, {c.w0, c.w1}, c.maxsteps);
        EXPECT_EQ(0, DoCurveFittingCalculations(&theCurveFitter));
        const auto& chi = Run().ChiSq;
        if (c.w0 + c.w1 > 0.0) {
            for (int i = 0; i <= Run().iteration; ++i)
                EXPECT_DOUBLE_EQ((c.w0 * chi[0][At(i)] + c.w1 * chi[1][At(i)]) / (c.w0 + c.w1),
                                 Run().ChiSqTotal[At(i)]);
        } else {
            // All weights 0: every total is 0, so the chi-square criterion ends the run after one trial.
            EXPECT_EQ(0, Run().iteration);
            EXPECT_EQ(0.0, Run().ChiSqTotal[0]);
        }
    }
}

TEST_F(FitRunTest, ShiftStopsTheRunOnlyWhenConfirmed) {
    for (const int answer : {1, 0}) {
        SetUpFit({Diode(1e-10, 1.0, 1.0), Diode(1e-10, 1.0, 0.0)}, {0.01, 1.0}, 4);
        theCurveFitter.measurement[1].illumination = 0;
        pointer_naar_eerste.reset();
        pointer_naar_huidige = nullptr;
        // SHIFT held after measurement 0 of trial 1.
        diode.onSolve = [] {
            ui::Headless()->setShiftDown(theCurveFitter.running.iteration == 1 &&
                                         theCurveFitter.running.currentmeasurement == 0);
        };
        ui::Headless()->pushConfirm(answer);
        const int result = DoCurveFittingCalculations(&theCurveFitter);
        diode.onSolve = nullptr;
        ui::Headless()->setShiftDown(false);
        if (answer == 1) {
            EXPECT_EQ(-1, result);
            EXPECT_EQ(1, Run().iteration);
            EXPECT_EQ(0, Run().lastcomplete);
            // The partial total: measurement 0's weighted chi-square alone, not divided.
            EXPECT_DOUBLE_EQ(0.01 * Run().ChiSq[0][1], Run().ChiSqTotal[1]);
            EXPECT_EQ(0, BestCurveFitIteration(theCurveFitter));
            EXPECT_EQ(3, FitRecords());  // trial 0 twice, trial 1 once
            // The model's numbers: trial 1's partial total 2.1927e-4.
            ExpectModelHistories(kShiftStop, 2);
            // The best set is trial 0's, the only complete one, not the partial trial 1's.
            ASSERT_NO_FATAL_FAILURE(Set(actiepanelhandle, ACTIEPANEL_RS, 3.0));
            zonnecel.layer[0].material.K_rad.pureA = 5e-10;
            ui::SetCtrlAttribute(curvefitplotpanelhandle, CURVEFITPLOTPANEL_BEST_SET, ui::ATTR_DIMMED, 0);
            SaveBestParameterSetInCellDefinition(curvefitplotpanelhandle, CURVEFITPLOTPANEL_BEST_SET, ui::EVENT_COMMIT,
                                                 nullptr, 0, 0);
            EXPECT_EQ(1.3e-10, UniformValue(zonnecel.layer[0].material.K_rad));
            EXPECT_EQ(0.7, Dbl(actiepanelhandle, ACTIEPANEL_RS));
        } else {
            EXPECT_EQ(0, result);
            EXPECT_EQ(3, Run().iteration);
            EXPECT_EQ(3, Run().lastcomplete);
            EXPECT_EQ(8, FitRecords());
        }
    }
}

TEST_F(FitRunTest, PauseAnsweredStopEndsTheRun) {
    SetUpFit({Diode(1e-10, 1.0, 1.0)}, {1.0}, 6);
    // The pause is switched on during trial 2, and the user answers it with stop.
    ui::HeadlessBackend::UserAction stop;
    stop.panel = actiepanelhandle;
    stop.control = ACTIEPANEL_AFTER_SET_PROBLEM;
    ui::Headless()->pushUserAction(stop);
    diode.onSolve = [] {
        if (theCurveFitter.running.iteration == 2) pausestatus = 1;
    };
    EXPECT_EQ(-1, DoCurveFittingCalculations(&theCurveFitter));
    EXPECT_EQ(2, Run().iteration);
    EXPECT_EQ(1, Run().lastcomplete);
    EXPECT_EQ(pauseStopsBefore + 1, pauseStops);
    EXPECT_LE(BestCurveFitIteration(theCurveFitter), 1);
}

TEST_F(FitRunTest, CalculationWithoutResultGivesThePenaltyAndTheRunGoesOn) {
    SetUpFit({Diode(1e-10, 1.0, 1.0)}, {1.0}, 60);
    // The equilibrium of trial 2 fails: its calculation appends no record.
    diode.failAtIteration = 2;
    EXPECT_EQ(0, DoCurveFittingCalculations(&theCurveFitter));
    ASSERT_GE(Run().iteration, 3);
    // The model's course: both within 1 % from trial 30, the chi-square stop after trial 34 (K1
    // 9.965694e-11, Rs 0.996063); one record fewer than trials.
    ExpectModelHistories(kNoRecordInTrial2, 1);
    EXPECT_EQ(30, FirstTrialWithinOnePercent());
    EXPECT_EQ(34, BestCurveFitIteration(theCurveFitter));
    EXPECT_EQ(34u, FitRecordNames().size());
    EXPECT_EQ(CF_CHISQ_NOT_COMPUTED, Run().ChiSq[0][2]);
    EXPECT_EQ(CF_CHISQ_NOT_COMPUTED, Run().ChiSqTotal[2]);
    for (int i : {0, 1, 3}) EXPECT_LT(Run().ChiSq[0][At(i)], 1.0) << i;
    int named = 0;
    for (const std::string& m : Messages())
        named += m.find("Trial 3") != std::string::npos && m.find("measurement 1") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, named);
}

TEST_F(FitRunTest, CalculateButtonPutsTheProblemBackUnlessTheLastStateIsKept) {
    // The action panel's state is kept in a file of the program's directory: one of this process.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veldo_fitrun_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetVELDODirectories(dir.string());
    curveFitRunHooks.reset = [] { ResetCurveFitRunTime(theCurveFitter); };
    curveFitRunHooks.run = [] { return DoCurveFittingCalculations(&theCurveFitter); };
    struct Case {
        int keep, maxsteps;
    };
    for (const Case c : {Case{0, 3}, Case{1, 3}, Case{0, 1}}) {
        SCOPED_TRACE(c.keep * 10 + c.maxsteps);
        SetUpFit({Diode(1e-10, 1.0, 1.0)}, {1.0}, c.maxsteps);
        const std::array<double, 2> start{1.3e-10, 0.7};
        for (int p = 0; p < 2; ++p)
            ui::SetCtrlVal(curvefittingpanelhandle, CurveFitParameterControls[At(p)][CFPAR_START], start[At(p)]);
        SetI(curvefittingpanelhandle, CURVEFITTINGPANEL_KEEP_LAST_STATE, c.keep);
        zonnecel.layer[0].material.K_rad.pureA = 1e-10;
        Set(actiepanelhandle, ACTIEPANEL_RS, 1.0);
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
        SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
        SetI(actiepanelhandle, ACTIEPANEL_FITRESULTS, 0);
        ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_FITRESULTS, ui::ATTR_DIMMED, 1);
        Simulate(actiepanelhandle, ACTIEPANEL_CALCULATE_CURVEFIT, ui::EVENT_COMMIT, nullptr, 0, 0);
        const int last = c.maxsteps - 1;
        ASSERT_EQ(last, Run().iteration);
        EXPECT_EQ(last, Run().lastcomplete);
        EXPECT_EQ(0, lastSimulateResult);
        // The problem: the user's own, or that of the last trial when it is kept.
        EXPECT_EQ(c.keep == 1 ? Param(0, last) : 1e-10, UniformValue(zonnecel.layer[0].material.K_rad));
        // The action panel as it was before the fit, but for the kept state's series resistance.
        if (c.keep == 1)
            EXPECT_DOUBLE_EQ(wp.Rs * 1e4, Dbl(actiepanelhandle, ACTIEPANEL_RS));
        else
            EXPECT_EQ(1.0, Dbl(actiepanelhandle, ACTIEPANEL_RS));
        EXPECT_EQ(0, Int(actiepanelhandle, ACTIEPANEL_IV_ON));
        EXPECT_EQ(1, Int(actiepanelhandle, ACTIEPANEL_DARK));
        // Boxes hidden and empty; the results usable even after a single trial.
        int visible = 1, dimmed = 1;
        std::string text = "x";
        ui::GetCtrlAttributeInt(acpanelhandle, ACPANEL_BATCH_STEP, ui::ATTR_VISIBLE, visible);
        ui::GetCtrlVal(acpanelhandle, ACPANEL_BATCH_STEP, text);
        ui::GetCtrlAttributeInt(actiepanelhandle, ACTIEPANEL_FITRESULTS, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(0, visible);
        EXPECT_EQ("", text);
        EXPECT_EQ(0, dimmed);
    }
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    std::filesystem::remove_all(dir);
}

// The measured curve made as a user makes one: a script sets the cell and the working point,
// calculates and saves the I-V result file. The fit chooses that file on the set-up panel for row 0
// as an illuminated I-V curve, so it reaches the fit through the measurement list, and runs from
// the action panel's calculate button.
TEST_F(FitRunTest, BatchPanelDisplaySuppressionHoldsDuringAFit) {
    // With the batch panel's "display suppressed" on, a fit runs with the display updating
    // suppressed and the band and ac panels saying so; afterwards both are back.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veldo_fitshow_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetVELDODirectories(dir.string());
    const CurveFitRunHooks registered = curveFitRunHooks;
    static int during;
    static std::string status;
    during = -1;
    curveFitRunHooks.reset = [] {};
    curveFitRunHooks.run = [] {
        during = SuppressDisplayUpdating;
        ui::GetCtrlVal(ebpanelhandle, EBPANEL_STATUS, status);
        return 0;
    };
    for (const int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        BatchDisplayMode = mode;
        SuppressDisplayUpdating = 0;
        ui::SetCtrlVal(ebpanelhandle, EBPANEL_STATUS, "OK");
        Simulate(actiepanelhandle, ACTIEPANEL_CALCULATE_CURVEFIT, ui::EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(mode, during);
        EXPECT_EQ(mode == 1 ? "executing a curvefitting calculation" : "OK", status);
        EXPECT_EQ(0, SuppressDisplayUpdating);
        std::string after;
        ui::GetCtrlVal(ebpanelhandle, EBPANEL_STATUS, after);
        EXPECT_EQ("OK", after);
    }
    BatchDisplayMode = 0;
    curveFitRunHooks = registered;
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    std::filesystem::remove_all(dir);
}

TEST_F(FitRunTest, CurveMeasuredByAScriptIsFittedFromItsFile) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veldo_fitfile_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    for (const char* sub : {"script", "results", "measurements"}) std::filesystem::create_directories(dir / sub);
    SetVELDODirectories(dir.string());
    ui::SetProjectDirForTests(dir.string());
    for (const int button : {ACTIEPANEL_CALCULATE_SINGLE_SHOT, ACTIEPANEL_CALCULATE_CURVEFIT})
        ui::InstallCtrlCallback(actiepanelhandle, button, Simulate, nullptr);
    curveFitRunHooks.reset = [] { ResetCurveFitRunTime(theCurveFitter); };
    curveFitRunHooks.run = [] { return DoCurveFittingCalculations(&theCurveFitter); };
    meastest::EmptyMeasurementList();

    // Other values than those of the measured cell, so that the script has to set them.
    Profile& K1 = zonnecel.layer[0].material.K_rad;
    K1.pureA = K1.left = 3e-10;
    SetI(actiepanelhandle, ACTIEPANEL_RS_ON, 0);
    Set(actiepanelhandle, ACTIEPANEL_RS, 2.0);
    SetI(actiepanelhandle, ACTIEPANEL_DARK, 1);
    Set(actiepanelhandle, ACTIEPANEL_IV_START, 0.0);
    SetI(actiepanelhandle, ACTIEPANEL_IV_POINTS, 10);
    std::ofstream(dir / "script" / "measure.script", std::ios::binary)
        << "set layer1.radiative 1e-10\nset external.Rs 1\naction light\naction iv.startV -0.2\n"
           "action iv.stopV 0.7\naction iv.points 46\naction iv.doiv\ncalculate\nsave result.iv measured.iv\n";
    std::string script = "measure.script";
    int running = 1;
    const int failed = RunScriptFile(script, &running);
    for (const std::string& m : Messages()) ADD_FAILURE() << m;
    ASSERT_EQ(0, failed);
    const std::string measured = (dir / "results" / "measured.iv").string();
    ASSERT_TRUE(std::filesystem::exists(measured));

    // The fit of K1 and Rs from (1.3e-10, 0.7), its start values on the set-up panel; row 0 added
    // and its file chosen there: the type asked (2, illuminated I-V), then the file.
    SetUpFit({}, {}, 60);
    const std::array<double, 2> start{1.3e-10, 0.7};
    for (int p = 0; p < 2; ++p)
        ui::SetCtrlVal(curvefittingpanelhandle, CurveFitParameterControls[At(p)][CFPAR_START], start[At(p)]);
    const MeasurementDisplayHooks hooks = measurementDisplayHooks;
    RegisterMeasurementCallbacks();  // the file dialog of the fitter's rows
    AddEmptyCurvefitMeasurement(0);
    const int rowButton = CurveFitMeasurementControls[0][CFMEAS_BUTTON];
    ASSERT_EQ(0, AddCurveFitMeasurement(curvefittingpanelhandle, rowButton, ui::EVENT_COMMIT, nullptr, 0, 0));
    ASSERT_EQ(1, theCurveFitter.nmeasurements);
    ui::SetCtrlVal(curvefittingselectmeasurementtypepanelhandle, CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_TYPE, 2);
    ui::HeadlessBackend::UserAction accept;
    accept.panel = curvefittingselectmeasurementtypepanelhandle;
    accept.control = CURVEFITTINGSELECTMEASUREMENTTYPEPANEL_ACCEPT;
    ui::Headless()->pushUserAction(accept);
    ui::Headless()->pushFile(ui::FILE_EXISTING, measured);
    EXPECT_EQ(0, SelectCurveFitMeasurement(curvefittingpanelhandle, CurveFitMeasurementControls[0][CFMEAS_SELECT],
                                           ui::EVENT_COMMIT, nullptr, 0, 0));
    selectCurveFitMeasurementFile = nullptr;
    measurementDisplayHooks = hooks;
    const CurveFitMeasurement& row = theCurveFitter.measurement[0];
    EXPECT_EQ(2, row.type);
    EXPECT_EQ(1, row.illumination);
    EXPECT_EQ(measured, row.file);
    ASSERT_EQ(46, row.npoints);
    EXPECT_EQ(0, eerstemeting.listindex);
    EXPECT_EQ(measured, eerstemeting.filename);

    // The problem and the action panel before the fit.
    const Profile K1before = K1;
    const std::string panelBefore = (dir / "panel_before").string(), panelAfter = (dir / "panel_after").string();
    ui::SetCtrlVal(curvefittingpanelhandle, CURVEFITTINGPANEL_KEEP_LAST_STATE, 0);
    ui::SavePanelState(actiepanelhandle, panelBefore, 0);
    ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_CALCULATE_CURVEFIT, ui::EVENT_COMMIT);
    EXPECT_EQ(0, lastSimulateResult);
    // The model's course on the curve as its file keeps it: the chi-square stop after trial 23,
    // the best set trial 23's (K1 1.001501e-10, Rs 0.997690), one "CurveFit" record per trial.
    ExpectModelHistories(kTwoParametersFromFile, 1);
    EXPECT_EQ(23, BestCurveFitIteration(theCurveFitter));
    EXPECT_EQ(24u, FitRecordNames().size());
    // The cell and the action panel as they were.
    EXPECT_EQ(K1before.law, K1.law);
    EXPECT_EQ(K1before.dependence, K1.dependence);
    for (const auto field : {&Profile::pureA, &Profile::pureB, &Profile::left, &Profile::right})
        EXPECT_EQ(K1before.*field, K1.*field);
    ui::SavePanelState(actiepanelhandle, panelAfter, 0);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_FALSE(bytes(panelBefore).empty());
    EXPECT_EQ(bytes(panelBefore), bytes(panelAfter));

    // The best-set command writes trial 23's values into the problem.
    SaveBestParameterSetInCellDefinition(curvefitplotpanelhandle, CURVEFITPLOTPANEL_BEST_SET, ui::EVENT_COMMIT, nullptr,
                                         0, 0);
    EXPECT_EQ(Param(0, 23), UniformValue(K1));
    EXPECT_EQ(Param(1, 23), Dbl(actiepanelhandle, ACTIEPANEL_RS));

    // With the last state kept, the problem holds trial 23's values: the cell its K1, the working
    // point its Rs, which the action panel shows (the rest of the panel is given back its state from
    // before the fit).
    K1.pureA = K1.left = 1e-10;
    Set(actiepanelhandle, ACTIEPANEL_RS, 1.0);
    ui::SetCtrlVal(curvefittingpanelhandle, CURVEFITTINGPANEL_KEEP_LAST_STATE, 1);
    ui::DispatchControlEvent(actiepanelhandle, ACTIEPANEL_CALCULATE_CURVEFIT, ui::EVENT_COMMIT);
    ExpectModelHistories(kTwoParametersFromFile, 1);
    EXPECT_EQ(Param(0, 23), UniformValue(K1));
    EXPECT_DOUBLE_EQ(Param(1, 23) * 1e-4, wp.Rs);  // Ohm m2
    EXPECT_DOUBLE_EQ(Param(1, 23), Dbl(actiepanelhandle, ACTIEPANEL_RS));

    meastest::EmptyMeasurementList();
    ui::SetCtrlVal(curvefittingpanelhandle, CURVEFITTINGPANEL_KEEP_LAST_STATE, 0);
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    ui::SetProjectDirForTests(VELDO_TEST_BIN_DIR);
    std::filesystem::remove_all(dir);
}

TEST_F(FitRunTest, BestSetCommandWritesTheBestCompleteTrialOfTheLastFit) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("veldo_fitbest_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetVELDODirectories(dir.string());
    curveFitRunHooks.reset = [] { ResetCurveFitRunTime(theCurveFitter); };
    curveFitRunHooks.run = [] { return DoCurveFittingCalculations(&theCurveFitter); };
    // A fit of 8 trials, then one that the user stops in a pause during trial 2, whose partial trial
    // must not count.
    struct Case {
        int stopAtTrial;  // -1: no stop
        int result, lastcomplete;
    };
    for (const Case c : {Case{-1, 0, 7}, Case{2, -1, 1}}) {
        SCOPED_TRACE(c.stopAtTrial);
        SetUpFit({Diode(1e-10, 1.0, 1.0)}, {1.0}, 8);
        const std::array<double, 2> start{1.3e-10, 0.7};
        for (int p = 0; p < 2; ++p)
            ui::SetCtrlVal(curvefittingpanelhandle, CurveFitParameterControls[At(p)][CFPAR_START], start[At(p)]);
        SetI(curvefittingpanelhandle, CURVEFITTINGPANEL_KEEP_LAST_STATE, 0);
        // The user's own values, away from those of any trial.
        zonnecel.layer[0].material.K_rad.pureA = zonnecel.layer[0].material.K_rad.left = 5e-10;
        Set(actiepanelhandle, ACTIEPANEL_RS, 2.5);
        SetI(actiepanelhandle, ACTIEPANEL_IV_ON, 0);
        if (c.stopAtTrial >= 0) {
            ui::HeadlessBackend::UserAction stop;
            stop.panel = actiepanelhandle;
            stop.control = ACTIEPANEL_AFTER_SET_PROBLEM;
            ui::Headless()->pushUserAction(stop);
            diode.onSolve = [c] {
                if (theCurveFitter.running.iteration == c.stopAtTrial) pausestatus = 1;
            };
        }
        Simulate(actiepanelhandle, ACTIEPANEL_CALCULATE_CURVEFIT, ui::EVENT_COMMIT, nullptr, 0, 0);
        diode.onSolve = nullptr;
        pausestatus = 0;
        ASSERT_EQ(c.result, lastSimulateResult);
        const int lastcomplete = c.lastcomplete;
        ASSERT_EQ(lastcomplete, Run().lastcomplete);
        // The fit left the problem as the user had it.
        ASSERT_EQ(5e-10, UniformValue(zonnecel.layer[0].material.K_rad));
        ASSERT_EQ(2.5, Dbl(actiepanelhandle, ACTIEPANEL_RS));
        // The best trial: the lowest total among the complete ones, the earliest of equal totals.
        int best = 0;
        for (int i = 1; i <= lastcomplete; ++i)
            if (Run().ChiSqTotal[At(i)] < Run().ChiSqTotal[At(best)]) best = i;
        ASSERT_NE(Param(0, best), 5e-10);
        // The command, pressed as the user does: usable after every fit, dimmed after its use.
        const int panel = curvefitplotpanelhandle;
        int dimmed = -1;
        ui::GetCtrlAttributeInt(panel, CURVEFITPLOTPANEL_BEST_SET, ui::ATTR_DIMMED, dimmed);
        ASSERT_EQ(0, dimmed);
        EXPECT_EQ(0, SaveBestParameterSetInCellDefinition(panel, CURVEFITPLOTPANEL_BEST_SET, ui::EVENT_COMMIT, nullptr,
                                                          0, 0));
        ui::GetCtrlAttributeInt(panel, CURVEFITPLOTPANEL_BEST_SET, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(1, dimmed);
        EXPECT_EQ(Param(0, best), UniformValue(zonnecel.layer[0].material.K_rad));
        EXPECT_DOUBLE_EQ(Param(1, best), Dbl(actiepanelhandle, ACTIEPANEL_RS));
    }
    SetVELDODirectories(VELDO_TEST_BIN_DIR);
    std::filesystem::remove_all(dir);
}

TEST(FitRunText, StatusNamesTrialMeasurementAndValues) {
    CurveFitter cf;
    InitialiseCurveFitterRecord(cf);
    cf.nparameters = 2;
    cf.nmeasurements = 2;
    cf.maxsteps = 25;
    ResetCurveFitHistories(cf, {1.3e-10, 0.7});
    cf.running.parameter[0][1] = 8.202445e-11;
    cf.running.parameter[1][1] = 1.1;
    EXPECT_EQ(
        "Curve fitting: parameterset 2/25 ; measurement # 1/2\ncurve fitting parameter value(s):\n"
        "    8.20e-11;     1.10e+00; ",
        CurveFitStatusText(cf, 1, 0));
}

}  // namespace
