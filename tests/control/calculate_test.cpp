#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "characteristics/cv_sweep.h"
#include "characteristics/iv_sweep.h"
#include "characteristics/last_tries.h"
#include "control/calculate.h"
#include "control/requests.h"
#include "control/run_controls.h"
#include "model/ids_acpanel.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_numericalpanel.h"
#include "solver/outer_iteration.h"
#include "solver/potential_damping.h"
#include "tests/characteristics/iv_expect.h"
#include "tests/control/calculation_fixture.h"
#include "tests/support/rescues_since.h"

namespace {

using controltest::CalculationTest;

// The fake diode's current, mA/cm2.
double Diode(double V, double g) { return 1e-7 * (std::exp(V / (1.5 * 0.0259)) - 1.0) - 30.0 * g; }

void ExpectSequence(const std::vector<double>& expected, const std::vector<double>& actual, double relative) {
    ASSERT_EQ(expected.size(), actual.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], relative * std::fabs(expected[i]) + 1e-12) << i;
}

// Notes the energy-band panel's state line whenever a pause is answered with continue there.
std::vector<std::string> linesAtPauses;
int NoteStateLine(int panel, int control, int event, void*, int, int) {
    (void)control;
    if (event == ui::EVENT_COMMIT) {
        std::string s;
        ui::GetCtrlVal(panel, EBPANEL_POINT_STATUS, s);
        linesAtPauses.push_back(controltest::Trimmed(s));
    }
    return 0;
}

TEST_F(CalculationTest, LitWorkingPointRampsTheLightAndWalksToIt) {
    Lit(0.6);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    linesAtPauses.clear();
    ui::InstallCtrlCallback(ebpanelhandle, EBPANEL_CONTINUE, NoteStateLine, nullptr);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    EXPECT_EQ(1, PotentialSolves());
    const std::vector<double> g = SolvedScales();
    const std::vector<double> V = SolvedVoltages();
    ASSERT_EQ(9u, V.size()) << ::testing::PrintToString(V);
    ExpectSequence({1e-10, 3.162e-8, 1e-5, 3.162e-3, 1.0}, {g.begin(), g.begin() + 5}, 1e-3);
    ExpectSequence({0.0, 0.0, 0.0, 0.0, 0.0, 0.15, 0.30, 0.45, 0.60}, V, 1e-12);
    EXPECT_EQ((std::vector<std::string>{"equilibrium V = 0.000 Volt", "short circuit V = 0.000 Volt"}), linesAtPauses);
    EXPECT_EQ("working point V = 0.600 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    EXPECT_EQ("working point V = 0.600 Volt", StateLine(acpanelhandle, ACPANEL_POINT_STATUS));
    EXPECT_NEAR(-30.00, JShortCircuit, 0.005);
    EXPECT_NEAR(-29.49, JWorkingPoint, 0.005);
    EXPECT_NEAR(Diode(0.6, 1.0), JWorkingPoint, 1e-9);
    EXPECT_NEAR(0.6, werkpuntcv.Va, 1e-12);
    EXPECT_TRUE(ui::Headless()->scriptEmpty());
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
    EXPECT_EQ(1, Dimmed(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM));
}

TEST_F(CalculationTest, AdaptiveMeshSolvesTheShortCircuitOnce) {
    Lit(0.0);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    ExpectSequence({1.0}, SolvedScales(), 1e-12);
}

TEST_F(CalculationTest, LitAtZeroVoltsTheShortCircuitIsTheWorkingPoint) {
    Lit(0.0);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);  // the short circuit's pause; a second would stop
    werkpuntcv.J_median = 123.0;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    EXPECT_EQ(5u, SolvedVoltages().size());
    EXPECT_EQ(JShortCircuit, JWorkingPoint);
    EXPECT_EQ(JShortCircuit, werkpuntcv.J_median);
    EXPECT_EQ("short circuit V = 0.000 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
}

TEST_F(CalculationTest, DarkAtZeroVoltsReportsTheEquilibriumOnly) {
    Dark(0.0);
    JShortCircuit = 5.0;
    ui::SetCtrlAttribute(actiepanelhandle, 64, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(ivpanelhandle, 53, ui::ATTR_DIMMED, 1);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, 64));  // the controls that need a solved state
    EXPECT_EQ(0, Dimmed(ivpanelhandle, 53));
    EXPECT_TRUE(SolvedVoltages().empty());
    EXPECT_EQ(1, fake.evaluations);  // the one report's redraw
    EXPECT_EQ(0.0, JShortCircuit);
    EXPECT_EQ("equilibrium V = 0.000 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
}

TEST_F(CalculationTest, DarkWorkingPointIsReachedFromTheEquilibrium) {
    Dark(0.45);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    ExpectSequence({0.1125, 0.225, 0.3375, 0.45}, SolvedVoltages(), 1e-12);
    EXPECT_NEAR(0.01073, JWorkingPoint, 0.000005);
    EXPECT_NEAR(Diode(0.45, 0.0), JWorkingPoint, 1e-12);
}

TEST_F(CalculationTest, ContinuingBatchStepWalksThePreviousWorkingPointInOneStep) {
    Lit(0.6);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    fake.log.clear();
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.65);
    workpointFromPreviousBatch = 1;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    ExpectSequence({0.65}, SolvedVoltages(), 1e-12);
    EXPECT_EQ(0, PotentialSolves());
    EXPECT_NEAR(-28.15, JWorkingPoint, 0.005);

    fake.log.clear();
    Set(actiepanelhandle, ACTIEPANEL_VOLTAGE, 0.65 + 5e-10);
    workpointFromPreviousBatch = 1;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    EXPECT_TRUE(fake.log.empty());
    EXPECT_NEAR(-28.15, JWorkingPoint, 0.005);
}

TEST_F(CalculationTest, SixteenCalculationsCycleTheColours) {
    Lit(0.0);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
    std::vector<int> seen;
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
        seen.push_back(kleurindex);
        EXPECT_EQ(kleur[static_cast<std::size_t>(kleurindex)], kl);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1}), seen);
}

// Failures.

TEST_F(CalculationTest, FailedEquilibriumEndsTheCalculation) {
    Lit(0.6);
    RequestIV(0.0, 0.1, 0.05);
    fake.failPotential = true;
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    EXPECT_EQ(
        (std::vector<std::string>{"Calculating equilibrium...: Convergence failure calculating for V = 0.000 Volt"}),
        Popups());
    EXPECT_EQ("No equilibrium calculated (convergence failure)", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    EXPECT_EQ("No equilibrium calculated (convergence failure)", StateLine(acpanelhandle, ACPANEL_POINT_STATUS));
    EXPECT_EQ("calculation stopped", Status());
    EXPECT_EQ(nullptr, pointer_naar_eerste);
    EXPECT_TRUE(SolvedVoltages().empty());
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_SET_PROBLEM));
    EXPECT_EQ(1, Dimmed(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM));
}

TEST_F(CalculationTest, FailureWithDisplaySuppressedIsReportedButLinesStay) {
    Lit(0.6);
    fake.failPotential = true;
    WriteStateLines("before");
    SuppressDisplayUpdating = 1;
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    SuppressDisplayUpdating = 0;
    EXPECT_EQ(1u, Popups().size());
    EXPECT_EQ("before", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    EXPECT_EQ("before", StateLine(acpanelhandle, ACPANEL_POINT_STATUS));
}

struct RampFailure {
    const char* name;
    fakesolver::FakeDiodeSolver::FailureKind kind;
};

class FailingRamp : public CalculationTest, public ::testing::WithParamInterface<RampFailure> {
protected:
    std::size_t PotentialSolves() const {
        std::size_t n = 0;
        for (const auto& s : fake.log) n += s.potentialOnly ? 1 : 0;
        return n;
    }
    // The light scale of the k-th steady-state solve.
    double SteadyLight(int k) const {
        int seen = 0;
        for (const auto& s : fake.log)
            if (!s.potentialOnly && seen++ == k) return s.g;
        return -1.0;
    }
};

// The third step of the ramp (1e-7.5 to 1e-5 of the light) fails, and so do its halves down to 1/16
// of the step. The damped potential update under the chosen scheme is not tried: the first ramp's
// Gummel iterations (these solves) never reversed their potential update, so the damped ramp would
// make the same solves again. The light is switched on once more from the equilibrium, from 1e-10
// of the whole light again, under the coupled iteration with the damping (solves 7 on), which tries
// each step in more than one way, and fails from the same step on; then as under the coupled scheme,
// its own ramp without the damping (solves 24 on), failing so as well. No damped ramp follows: the
// damped update under either scheme is tried already or would repeat a first try step for step. The
// calculation ends with the profile of the last half tried.
TEST_P(FailingRamp, EndsTheCalculationWithTheProfileOfTheFailedStep) {
    Lit(0.6);
    for (int call = 2; call <= 6; ++call) fake.FailAtCall(call, GetParam().kind);
    for (int call = 9; call <= 23; ++call) fake.FailAtCall(call, GetParam().kind);
    for (int call = 26; call <= 40; ++call) fake.FailAtCall(call, GetParam().kind);
    // A further ramp would find these calls failing too.
    for (int call = 43; call <= 57; ++call) fake.FailAtCall(call, GetParam().kind);
    kortsluitcv.J_median = 123.0;
    JShortCircuit = 5.0;
    const long reversals = UndampedPotentialReversals();
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    EXPECT_EQ(reversals, UndampedPotentialReversals());
    const std::size_t solves = fake.log.size() - PotentialSolves();
    ASSERT_EQ(41u, solves);
    const double exponents[] = {-10.0, -7.5, -5.0, -6.25, -6.875, -7.1875, -7.34375};
    // The first ramp: the steps and halves.
    for (int k = 0; k < 7; ++k)
        EXPECT_NEAR(std::pow(10.0, exponents[k]), SteadyLight(k), 1e-12 * SteadyLight(k)) << k;
    // The two coupled ramps: the first two steps, then the failed step and its halves, in that order,
    // down to the last half.
    for (const int first : {7, 24}) {
        EXPECT_NEAR(std::pow(10.0, -10.0), SteadyLight(first), 1e-12 * SteadyLight(first));
        EXPECT_NEAR(std::pow(10.0, -7.5), SteadyLight(first + 1), 1e-12 * SteadyLight(first + 1));
        int half = 2;
        for (int k = first + 2; k < first + 17; ++k) {
            while (half < 6 && std::fabs(SteadyLight(k) / std::pow(10.0, exponents[half]) - 1.0) > 1e-12) ++half;
            EXPECT_NEAR(std::pow(10.0, exponents[half]), SteadyLight(k), 1e-12 * SteadyLight(k)) << k;
        }
        EXPECT_EQ(6, half);
    }
    EXPECT_EQ(11, parameterset1.convParas.couplingscheme);
    EXPECT_EQ(0.0, JShortCircuit);
    EXPECT_EQ(123.0, kortsluitcv.J_median);
    EXPECT_NEAR(std::pow(10.0, -7.34375), generatieparameters.G[0] / fake.Gfull, 1e-12);
    EXPECT_EQ(
        (std::vector<std::string>{"Calculating short circuit...: Convergence failure calculating for V = 0.000 Volt"}),
        Popups());
    EXPECT_EQ("No short circuit calculated (convergence failure)", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailingRamp,
    ::testing::Values(RampFailure{"CountMinusOne", fakesolver::FakeDiodeSolver::COUNT_MINUS_ONE},
                      RampFailure{"ResultMinusOne", fakesolver::FakeDiodeSolver::RESULT_MINUS_ONE}),
    [](const ::testing::TestParamInfo<RampFailure>& info) { return std::string(info.param.name); });

TEST_F(CalculationTest, FailedWorkingPointNamesTheVoltageWhereItStopped) {
    Lit(0.6);
    fake.FailAtVoltage(0.45);
    werkpuntcv.J_median = 123.0;
    JWorkingPoint = 5.0;
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    EXPECT_EQ(
        (std::vector<std::string>{"Calculating working point...: Convergence failure calculating for V = 0.450 Volt"}),
        Popups());
    EXPECT_EQ("No working point calculated (convergence failure)", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    EXPECT_EQ(0.0, JWorkingPoint);
    EXPECT_EQ(123.0, werkpuntcv.J_median);
}

TEST_F(CalculationTest, WorkingPointTextsShowTheDisplaySign) {
    ShowReferences(true);
    SetI(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, 1);
    SetI(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, 1);
    Lit(-0.6);  // the panel's voltage: internally 0.6 V
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    ASSERT_EQ(-1, zonnecel.signV);
    EXPECT_NEAR(0.6, wp.V, 1e-12);
    EXPECT_EQ("working point V = -0.600 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
}

// A failure at 0 V under a display sign of -1 names the voltage as 0.000, not as the -0.000 that the
// product of a zero and the sign prints.
TEST_F(CalculationTest, FailureAtZeroVoltsUnderTheDisplaySignNamesNoNegativeZero) {
    ShowReferences(true);
    SetI(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, 1);
    SetI(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, 1);
    Lit(-0.6);
    fake.FailAtVoltage(0.0);
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    ASSERT_EQ(-1, zonnecel.signV);
    const std::vector<std::string> popups = Popups();
    ASSERT_FALSE(popups.empty());
    EXPECT_NE(std::string::npos, popups[0].find("Convergence failure calculating for V = 0.000 Volt")) << popups[0];
}

TEST_F(CalculationTest, GenerationThatCannotBeTakenEndsTheCalculation) {
    Lit(0.6);
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_MODE, 1);
    SetI(actiepanelhandle, ACTIEPANEL_GENERATION_SOURCE, 1);
    wp.generationfile = "no such generation file.gen";
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    EXPECT_TRUE(SolvedVoltages().empty());
    EXPECT_FALSE(Popups().empty());
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
}

TEST_F(CalculationTest, SpectrumWithoutWavelengthsEndsTheCalculation) {
    Lit(0.6);
    // A spectrum file that holds no wavelength.
    const std::string path = (std::filesystem::temp_directory_path() / "veldo_calculate_empty.spe").string();
    std::ofstream(path) << "no numbers here\n";
    SetI(actiepanelhandle, ACTIEPANEL_SPECTRUM_SOURCE, 1);
    wp.spectrumfile = path;
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    std::filesystem::remove(path);
    EXPECT_EQ(0, PotentialSolves());
    EXPECT_TRUE(SolvedVoltages().empty());
    EXPECT_FALSE(Popups().empty());
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CALCULATE_SINGLE_SHOT));
}

// Pause.

TEST_F(CalculationTest, StopAtTheFirstCheckpoint) {
    Lit(0.6);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM);
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    EXPECT_TRUE(SolvedVoltages().empty());
    EXPECT_EQ("OK", Status());
    EXPECT_EQ(1, Dimmed(actiepanelhandle, ACTIEPANEL_AFTER_SET_PROBLEM));
    EXPECT_EQ(1, Dimmed(actiepanelhandle, ACTIEPANEL_CONTINUE));
}

TEST_F(CalculationTest, ContinueOnTheActionPanelShowsTheBandPanel) {
    Lit(0.0);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(actiepanelhandle, ACTIEPANEL_CONTINUE);
    ui::DisplayPanel(actiepanelhandle);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    int actionShown = -1, bandShown = -1;
    ui::Value v;
    ui::GetPanelAttribute(actiepanelhandle, ui::PATTR_VISIBLE, v);
    actionShown = std::get<int>(v);
    ui::GetPanelAttribute(ebpanelhandle, ui::PATTR_VISIBLE, v);
    bandShown = std::get<int>(v);
    EXPECT_EQ(0, actionShown);
    EXPECT_EQ(1, bandShown);
    EXPECT_EQ(1, Dimmed(ebpanelhandle, EBPANEL_CONTINUE));
    EXPECT_EQ(1, Dimmed(acpanelhandle, ACPANEL_CONTINUE));
    EXPECT_EQ(1, Dimmed(actiepanelhandle, ACTIEPANEL_CONTINUE));
}

TEST_F(CalculationTest, QuitInTheSweepEndsTheCalculationAndTheProgram) {
    Lit(0.0);
    RequestIV(0.0, 0.1, 0.05);
    SetI(actiepanelhandle, ACTIEPANEL_PAUSE, 1);
    Answer(ebpanelhandle, EBPANEL_CONTINUE);    // short circuit
    Answer(ebpanelhandle, EBPANEL_CONTINUE);    // starting point
    Answer(actiepanelhandle, ACTIEPANEL_QUIT);  // first point
    ASSERT_EQ(-1, calculate(nullptr, nullptr, 0));
    EXPECT_TRUE(ui::Headless()->quitRequested());
    EXPECT_EQ(0, ui::Headless()->quitCode());
    EXPECT_EQ(1, pointer_naar_huidige->requests[REQUEST_IV].ndone == 0 ? 1 : 0);
}

TEST_F(CalculationTest, PauseSwitchedOffNeverPauses) {
    Lit(0.6);
    RequestIV(0.0, 0.1, 0.05);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    for (const std::string& s : fake.statuses) EXPECT_NE("PAUSE", s);
    EXPECT_EQ(3, actie[REQUEST_IV].ndone);
}

// Sweep stage.

TEST_F(CalculationTest, SweepStageStoresTheIVCurveWithItsParameters) {
    Lit(0.0);
    RequestIV(-0.1, 0.8, 0.025);
    SingleShotSimulationNumber = 1;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    ASSERT_NE(nullptr, pointer_naar_huidige);
    EXPECT_EQ(pointer_naar_eerste.get(), pointer_naar_huidige);
    EXPECT_EQ(0, FirstIVPointConvergenceFailure);
    const SimulationRecord& r = *pointer_naar_huidige;
    EXPECT_EQ(37, r.requests[REQUEST_IV].ndone);
    // Started inside the range from the short circuit: the first sweep point is the one above 0 V.
    const std::vector<double> V = SolvedVoltages();
    ASSERT_GT(V.size(), 6u);
    EXPECT_NEAR(0.025, V[5], 1e-12);
    const double Pin = r.workpoint.P_incident;
    ASSERT_GT(Pin, 0.0);
    ivexpect::ExpectParameters({30.00, 0.7579, 0.6468, 28.30, 80.51, 0.6468 * 28.30 * 1000.0 / Pin}, r.ivparameters);
    std::string label;
    ui::GetLabelFromIndex(ivpanelhandle, 36, 0, label);
    EXPECT_EQ("Singleshot 1", label);
    std::string line;
    ui::GetTextBoxLine(ivpanelhandle, 2, 2, line);
    EXPECT_EQ("simulation done on: 5-6-2018 at 9:7:2", controltest::Trimmed(line));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, 62));
    EXPECT_EQ(0, Dimmed(actiepanelhandle, ACTIEPANEL_CLEAR));
    EXPECT_EQ(0, workpointFromPreviousBatch);
}

TEST_F(CalculationTest, SweepStageSetsThePreviousWorkingPointPermission) {
    Lit(0.0);
    SetI(numericalpanelhandle, NUMERICALPANEL_PREVIOUS_WORKPOINT, 1);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    EXPECT_EQ(1, workpointFromPreviousBatch);
    EXPECT_EQ(nullptr, pointer_naar_eerste);  // nothing requested: no record
}

TEST_F(CalculationTest, SweepCutOnItsFirstBranchKeepsTheOtherAndIsReported) {
    Lit(0.0);
    RequestIV(-0.1, 0.8, 0.025);
    fake.FailAtVoltage(0.5);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    EXPECT_EQ("I(V) stopped at V = 0.500 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    const SimulationRecord& r = *pointer_naar_huidige;
    // 0.025 ... 0.475 V upward, then 0 ... -0.1 V from the short circuit.
    ASSERT_EQ(24, r.requests[REQUEST_IV].ndone);
    EXPECT_EQ(37, r.requests[REQUEST_IV].npoints);
    for (int i = 0; i < 24; ++i) {
        EXPECT_NEAR(-0.1 + 0.025 * i, r.iv_as[i], 1e-12) << i;
        EXPECT_NEAR(Diode(r.iv_as[i], 1.0), r.ivcurrent[i], 1e-9) << i;
    }
    EXPECT_NEAR(30.0, r.ivparameters.Jsc, 1e-6);
    EXPECT_EQ(1, RequestedSweepIncomplete);
    ASSERT_EQ(1u, Popups().size());
    EXPECT_NE(std::string::npos, Popups()[0].find("goes on with the other branch, from V = 0.000000 Volt"));
}

TEST_F(CalculationTest, CutSweepOfACellBiasedAtItsRightContactNamesTheFilesVoltages) {
    ShowReferences(true);
    SetI(cellpanelhandle, CELLPANEL_VOLTAGE_APPLIED_TO, 1);
    SetI(cellpanelhandle, CELLPANEL_REFERENCE_SYSTEM, 1);
    Lit(0.0);
    RequestIV(-0.8, 0.1, 0.025);  // the panel's voltages: internally -0.1 ... 0.8 V
    fake.FailAtVoltage(0.5);      // internally
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    ASSERT_EQ(-1, zonnecel.signV);
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(
        "While calculating I(V) ...: Convergence failure at V = -0.500000 Volt.\nI(V) calculation cut at V = "
        "-0.475000 Volt.\nThe I(V) calculation goes on with the other branch, from V = 0.000000 Volt.",
        Popups()[0]);
    EXPECT_EQ("I(V) stopped at V = -0.500 Volt", StateLine(ebpanelhandle, EBPANEL_POINT_STATUS));
    // The voltage where the branch was cut is the last one of the file on that side.
    const SimulationRecord& r = *pointer_naar_huidige;
    const int done = r.requests[REQUEST_IV].ndone;
    ASSERT_EQ(24, done);
    double lowest = 0.0;
    for (int i = 0; i < done; ++i) lowest = std::min(lowest, r.iv_as[i]);
    EXPECT_NEAR(-0.475, lowest, 1e-12);
}

TEST_F(CalculationTest, IncompleteSweepsAreNoted) {
    struct Case {
        const char* what;
        double start, stop, failAt;  // failAt 0: no failure
        int stopAfterVoc, cf, incomplete;
    };
    for (const Case& c :
         {Case{"cut on its first branch", -0.1, 0.8, 0.5, 0, 0, 1}, Case{"complete", -0.1, 0.8, 0.0, 0, 0, 0},
          Case{"cut on its second branch", -0.1, 0.8, -0.05, 0, 0, 1}, Case{"ended after Voc", -0.1, 0.8, 0.0, 1, 0, 0},
          Case{"starting point not reached", 0.2, 0.5, 0.2, 0, 0, 1},
          Case{"a C(f) request refused", -0.1, 0.8, 0.0, 0, 1, 1}}) {
        SCOPED_TRACE(c.what);
        Lit(0.0);
        RequestIV(c.start, c.stop, 0.025);
        SetI(actiepanelhandle, ACTIEPANEL_IV_STOP_AFTER_VOC, c.stopAfterVoc);
        SetI(actiepanelhandle, ACTIEPANEL_CF_ON, c.cf);
        Set(actiepanelhandle, ACTIEPANEL_CF_START, 0.0);  // a C(f) request that cannot be swept
        fake.failures.clear();
        if (c.failAt != 0.0) fake.FailAtVoltage(c.failAt);
        ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
        EXPECT_EQ(c.incomplete, RequestedSweepIncomplete);
    }
}

TEST_F(CalculationTest, RefusedSweepIsReportedAndTheIVCurveStored) {
    Lit(0.0);
    RequestIV(-0.1, 0.8, 0.025);
    SetI(actiepanelhandle, ACTIEPANEL_CF_ON, 1);
    Set(actiepanelhandle, ACTIEPANEL_CF_START, 0.0);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    ASSERT_EQ(1u, Popups().size());
    EXPECT_EQ(0u, Popups()[0].rfind("While calculating C(f)...: ", 0)) << Popups()[0];
    EXPECT_EQ(37, pointer_naar_huidige->requests[REQUEST_IV].ndone);
}

// A C-V request runs the C-V sweep after the I-V sweep: its points in the record, merged into the
// I-V curve, and nothing reported as not available.
TEST_F(CalculationTest, CVRequestIsCalculatedAfterTheIVSweep) {
    Lit(0.0);
    RequestIV(0.0, 0.4, 0.1);
    SetI(actiepanelhandle, ACTIEPANEL_CV_ON, 1);
    Set(actiepanelhandle, ACTIEPANEL_CV_START, -0.2);
    Set(actiepanelhandle, ACTIEPANEL_CV_STOP, 0.05);
    SetI(actiepanelhandle, ACTIEPANEL_CV_POINTS, 6);
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0));
    for (const std::string& p : Popups()) EXPECT_EQ(std::string::npos, p.find("not available")) << p;
    const SimulationRecord& r = *pointer_naar_huidige;
    EXPECT_EQ(0, FirstCVPointConvergenceFailure);
    EXPECT_EQ(6, r.requests[REQUEST_CV].ndone);
    ASSERT_EQ(6u, r.cv_as.size());
    // I-V 0 .. 0.4 V in 5 points and C-V -0.2 .. 0.05 V: 0 V once; -0.2, -0.15, -0.1, -0.05 and 0.05 V
    // join them.
    EXPECT_EQ(10, r.requests[REQUEST_IV].ndone);
    ASSERT_EQ(10u, r.iv_as.size());
    for (std::size_t k = 1; k < r.iv_as.size(); ++k) EXPECT_LT(r.iv_as[k - 1], r.iv_as[k]);
}

using testsupport::RescuesSince;

}  // namespace

// Under Gummel iterations before the coupling (14), where the whole light fails on the adaptive
// mesh, the light is switched on in steps, each from the state solved a little away: the Gummel
// iterations would first leave that state, so the steps take the coupled iteration at once. Here
// every solve under 14 fails (as those first iterations do, away from the state) while the coupled
// iteration converges: the light in steps must reach the short circuit, with no retry of the
// light's table (before, the steps ran under 14 too and only the damped Gummel scheme found it,
// which for real cells cost the bulk of a minute), and 14 must be the scheme again afterwards.
TEST_F(CalculationTest, LightInStepsUnderGummelThenCoupledTakesTheCoupledIterationAtOnce) {
    Lit(0.0);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
    parameterset1.convParas.couplingscheme = 14;
    std::vector<int> schemes;
    fake.onSolve = [&]() {
        const int scheme = currentCalcVars.calcParas->convParas.couplingscheme;
        schemes.push_back(scheme);
        if (scheme == 14) fake.FailAtCall(fake.steadyCalls);
    };
    const RescuesSince rescues;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    fake.onSolve = nullptr;
    EXPECT_EQ(1, rescues(LastTry::LightInSteps));
    EXPECT_EQ(0, rescues(LastTry::DampedPotentialUpdate));
    EXPECT_EQ(0, rescues(LastTry::DampedUpdateUnderOtherFamily));
    ASSERT_FALSE(schemes.empty());
    EXPECT_EQ(14, schemes.front());  // the whole light, under the chosen scheme
    EXPECT_EQ(0, std::count(schemes.begin(), schemes.end(), 11)) << ::testing::PrintToString(schemes);
    EXPECT_EQ(13, schemes.back());
    EXPECT_NEAR(Diode(0.0, 1.0), JShortCircuit, 1e-9);
    EXPECT_EQ(14, parameterset1.convParas.couplingscheme);
}

// Where the damped update under a scheme of the other family switched the light on (here the
// coupled scheme, the Gummel scheme being chosen, for a short circuit that only it reaches), the lit
// sweep goes on under that scheme, which carried the light: its branches start under it. (Those of a
// light that a retry under the Gummel scheme switched on, for its carrier runs, start under the
// chosen coupled scheme: see BranchesStartUnder.)
TEST_F(CalculationTest, LitSweepAfterTheDampedUpdateUnderTheOtherFamilyGoesOnUnderIt) {
    Lit(0.0);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
    RequestIV(-0.2, 0.2, 0.1);
    parameterset1.convParas.couplingscheme = 11;
    std::vector<int> pointSchemes;  // of the solves away from the short circuit
    fake.onSolve = [&]() {
        const int scheme = currentCalcVars.calcParas->convParas.couplingscheme;
        const bool shortCircuit = std::fabs(currentCalcVars.Va) < 1e-9;
        if (!shortCircuit) pointSchemes.push_back(scheme);
        if (shortCircuit && (scheme != 13 || !OuterPotentialDamped())) fake.FailAtCall(fake.steadyCalls);
    };
    const RescuesSince rescues;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    fake.onSolve = nullptr;
    EXPECT_EQ(1, rescues(LastTry::DampedUpdateUnderOtherFamily));
    EXPECT_NEAR(Diode(0.0, 1.0), JShortCircuit, 1e-9);
    EXPECT_EQ(5, pointer_naar_huidige->requests[REQUEST_IV].ndone);
    ASSERT_FALSE(pointSchemes.empty());
    EXPECT_EQ(pointSchemes, std::vector<int>(pointSchemes.size(), 13)) << ::testing::PrintToString(pointSchemes);
    EXPECT_EQ(11, parameterset1.convParas.couplingscheme);
}

// Each step of the light's ramp starts from the last one's state, as a sweep's walks do: where the
// coupled iteration failed a step that the Gummel iterations before the coupling carried, the next
// steps take those first, and the coupled iteration comes first again only now and then (after 4,
// then 8 and 16 steps so carried). Before, each of the 21 steps tried it first and failed (for a real
// cell each such failure costs the coupled iteration's whole limit of Newton steps).
TEST_F(CalculationTest, LightRampStepsTakeFirstTheGummelIterationsThatCarriedTheLastStep) {
    int& chosen = currentCalcVars.calcParas->convParas.couplingscheme;
    chosen = 13;
    std::vector<int> schemes;
    fake.onSolve = [&]() {
        schemes.push_back(chosen);
        if (chosen == 13) fake.FailAtCall(fake.steadyCalls);
    };
    CONVERGENTIEFALING = 0;
    RampUpTheLight(&currentCalcVars, 21);
    fake.onSolve = nullptr;
    EXPECT_EQ(0, CONVERGENTIEFALING);
    EXPECT_EQ(21, std::count(schemes.begin(), schemes.end(), 14)) << ::testing::PrintToString(schemes);
    EXPECT_LE(std::count(schemes.begin(), schemes.end(), 13), 3) << ::testing::PrintToString(schemes);
    EXPECT_NEAR(1.0, generatieparameters.G[0] / fake.Gfull, 1e-12);
    EXPECT_EQ(13, chosen);
}

// Under the Gummel scheme (11), where only the other family's scheme carries the light, and only
// undamped (here the fully coupled iteration without a damped potential update: every try of the
// chosen scheme fails, and so does the damped update under the coupled scheme, its retry), the light
// is switched on as under the coupled scheme: its own first try carries it, counted as that stage's
// rescue. The lit sweep goes on under it, and the chosen scheme is back at the end. Before, the
// light was lost and the calculation ended without a short circuit.
TEST_F(CalculationTest, LightCarriedOnlyByTheOtherFamilysOwnTryIsSwitchedOnAsUnderIt) {
    Lit(0.0);
    SetI(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 1);
    RequestIV(0.0, 0.2, 0.1);
    parameterset1.convParas.couplingscheme = 11;
    std::vector<int> schemes;
    std::vector<bool> damped;
    fake.onSolve = [&]() {
        const int scheme = currentCalcVars.calcParas->convParas.couplingscheme;
        schemes.push_back(scheme);
        damped.push_back(OuterPotentialDamped());
        if (scheme != 13 || OuterPotentialDamped()) fake.FailAtCall(fake.steadyCalls);
    };
    const RescuesSince rescues;
    ASSERT_EQ(0, calculate(nullptr, nullptr, 0)) << ::testing::PrintToString(Popups());
    fake.onSolve = nullptr;
    EXPECT_EQ(1, rescues(LastTry::LightAsUnderOtherFamily));
    EXPECT_EQ(0, rescues(LastTry::DampedUpdateUnderOtherFamily));
    ASSERT_FALSE(schemes.empty());
    EXPECT_EQ(11, schemes.front());
    // The damped update under the coupled scheme was tried, and it is not tried again as a retry of
    // the light as under that scheme: one run of damped coupled tries only.
    const auto firstDamped = std::find(damped.begin(), damped.end(), true);
    ASSERT_NE(damped.end(), firstDamped);
    EXPECT_EQ(13, schemes[static_cast<std::size_t>(firstDamped - damped.begin())]);
    const auto undampedAfter = std::find(firstDamped, damped.end(), false);
    EXPECT_EQ(damped.end(), std::find(undampedAfter, damped.end(), true));
    EXPECT_NEAR(Diode(0.0, 1.0), JShortCircuit, 1e-9);
    EXPECT_EQ(3, pointer_naar_huidige->requests[REQUEST_IV].ndone);
    EXPECT_EQ(11, parameterset1.convParas.couplingscheme);
}
